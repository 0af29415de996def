#pragma once
// What the tests of the data-source dialogs and the record browser share:
// the message boxes the windows showed (answered with a set answer), the
// errors that reached the exception handler, the main window's refreshes,
// and clicks on grid rows.

#include "automation/scan/ScanKit.h"
#include "automation/kit/UMainLink.h"
#include "platform/PlatformErrors.h"
#include "platform/PlatformUi.h"

#include <QAbstractItemModel>
#include <QTableView>
#include <QTest>
#include <vector>

namespace datasrckit {

struct TBox {
    QString Text;
    QString Caption;
    int Buttons = 0;
};

class TUiRecorder {
public:
    TUiRecorder()
    {
        SetMainLink(&Main);
        plat::SetMessageBoxHandler([this](const QString &text, const QString &caption, int buttons, int) {
            Boxes.push_back({text, caption, buttons});
            return Answer;
        });
        plat::SetExceptionHandler([this](const Exception &e) { Errors << e.Message(); });
    }
    ~TUiRecorder()
    {
        SetMainLink(nullptr);
        plat::SetExceptionHandler(nullptr);
        plat::SetMessageBoxHandler([](const QString &, const QString &, int, int) { return int(plat::idOK); });
    }
    TUiRecorder(const TUiRecorder &) = delete;
    TUiRecorder &operator=(const TUiRecorder &) = delete;

    QStringList Texts() const
    {
        QStringList t;
        for (const TBox &b : Boxes)
            t << b.Text;
        return t;
    }
    void Clear()
    {
        Boxes.clear();
        Errors.clear();
    }

    std::vector<TBox> Boxes;
    QStringList Errors;
    // The answer to every message box (Yes to a question).
    int Answer = plat::idYes;
    scankit::TFakeMain Main;
};

// Clicks a cell of a row of a grid, as a person does.
inline void ClickRow(QTableView *view, int row, int column = 1)
{
    const QModelIndex index = view->model()->index(row, column);
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
}

} // namespace datasrckit
