#pragma once
// The common frame of the list pickers: a read-only grid over an in-memory
// dataset, OK and Cancel. OK (the button, its action, Enter or a double click
// on the grid) takes the result from the grid's current row, or an empty
// result when the grid has no rows, and closes with OK; Cancel closes without
// a result.

#include "automation/kit/UMemDataSet.h"
#include "automation/pickers/UPickers.h"
#include "automation/kit/UVoskForm.h"
#include "automation/kit/UWinKit.h"

#include <QString>

class QAction;
class QPushButton;
class QHBoxLayout;
class QVBoxLayout;

class TFmGridPicker : public TVoskForm {
    Q_OBJECT
public:
    explicit TFmGridPicker(QWidget *parent = nullptr);

    TMemDataSet *memData = nullptr;
    TPickerGrid *grid = nullptr;
    QAction *ActionOK = nullptr;
    QAction *ActionCancel = nullptr;
    QPushButton *btOK = nullptr;
    QPushButton *btCancel = nullptr;

    // The value of a field in the grid's current row; empty without rows.
    QString CurrentValue(const QString &field) const;

protected:
    // Stores the result of the current row (row -1: the grid has no rows).
    virtual void TakeResult(int row) = 0;
    // Shows the dataset in the grid and selects its first row.
    void ShowData();
    // Captions of OK and Cancel (button and action alike).
    void CaptionButtons(const TLangSection &sec, const char *okKey, const char *cancelKey);
    QVBoxLayout *MainLayout() const { return FMain; }
    QHBoxLayout *ButtonLayout() const { return FButtons; }

private:
    void OkExecute();
    QVBoxLayout *FMain = nullptr;
    QHBoxLayout *FButtons = nullptr;
};

class TGLang;
// A common message of the interface language; its built-in text without one.
QString LangMsg(QString TGLang::*field, const QString &builtIn);

// The texts of the repeated child elements of one name in a language section,
// in order; none without the section.
QStringList SectionItems(const TLangSection &sec, const char *childName);

// The parent the pickers are shown over: the main window when there is one.
QWidget *PickerParent();

// Shows a picker modally: the result holds the text built from the dialog
// when it closed with OK, and the cancelled flag otherwise.
template <class TForm, class FBuild> TPickResult RunPicker(TForm &form, FBuild build)
{
    TPickResult r;
    if (kit::ExecDialog(form) == QDialog::Accepted) {
        r.Text = build(form);
        r.Cancelled = false;
    }
    return r;
}
