/*
 * The sheet picker is one process-wide dialog, created by Instance on first use and deleted by a
 * post routine. SelectWorkSheet fills its list from a workbook, runs it modally and turns the
 * choice into a 1-based sheet number, or 0. It then calls SetWorkBook(nullptr), so the dialog
 * keeps neither the workbook pointer nor its sheet names between uses.
 */
#include "automation/sheets/USelectSheetForm.h"

#include "automation/sheets/USelectSheet.h"
#include "automation/sheets/USelectSheetBook.h"
#include "automation/kit/UWinKit.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

TFmSelectSheet::TFmSelectSheet(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FmSelectSheet"));
    setWindowTitle(QString());
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(false);
    ComboBox1->setMinimumWidth(220);
    btOK = new QPushButton(kit::Icon(QStringLiteral("dialog-ok")), QString(), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setDefault(true);
    btCancel = new QPushButton(kit::Icon(QStringLiteral("dialog-cancel")), QString(), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    for (QPushButton *b : {btOK, btCancel}) {
        b->setIconSize(QSize(24, 24));
        b->setMinimumWidth(64);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btOK);
    buttons->addWidget(btCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ComboBox1);
    layout->addLayout(buttons);
    connect(btOK, &QPushButton::clicked, this, kit::Guarded([this] { accept(); }));
    connect(btCancel, &QPushButton::clicked, this, kit::Guarded([this] { reject(); }));
}

// The list is cleared on every call, so a null workbook leaves it empty with no item selected.
void TFmSelectSheet::SetWorkBook(TWorkBook *aBook)
{
    Book = aBook;
    ComboBox1->clear();
    if (Book)
        ComboBox1->addItems(Book->SheetNames());
    ComboBox1->setCurrentIndex(ComboBox1->count() > 0 ? 0 : -1);
}

namespace {
// The QPointer becomes null if the dialog is deleted by any other route, and Instance then makes a
// new one.
QPointer<TFmSelectSheet> gFmSelectSheet;
void FreeFmSelectSheet() { delete gFmSelectSheet.data(); }
} // namespace

TFmSelectSheet &TFmSelectSheet::Instance()
{
    if (!gFmSelectSheet) {
        gFmSelectSheet = new TFmSelectSheet;
        gFmSelectSheet->setWindowTitle(QString());
        // freed before the application object goes
        qAddPostRoutine(FreeFmSelectSheet);
    }
    return *gFmSelectSheet;
}

int SelectWorkSheet(TWorkBook &book)
{
    TFmSelectSheet &fm = TFmSelectSheet::Instance();
    fm.SetWorkBook(&book);
    const int result = kit::ExecDialog(fm);
    // The index is read before SetWorkBook(nullptr) clears the list.
    const int index = fm.ComboBox1->currentIndex();
    fm.SetWorkBook(nullptr);
    // For example, accepting with the third sheet selected gives index 2 and returns 3;
    // cancelling, or an empty list (index -1), returns 0.
    return result == QDialog::Accepted && index >= 0 ? index + 1 : 0;
}
