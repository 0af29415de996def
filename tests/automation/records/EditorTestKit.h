#pragma once
// Small helpers of the record-editor tests: the messages that reach the
// application-wide handler, a main window that counts refreshes, dialogs
// answered step by step, and finding controls by object name.

#include "automation/kit/UMainLink.h"
#include "label/document/ULabelPrint.h"
#include "platform/PlatformErrors.h"
#include "support/WinKit.h"

#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace edkit {

// Records the texts of the exceptions the guards hand on (the messages the
// user would see).
struct Messages {
    QStringList Seen;
    Messages()
    {
        plat::SetExceptionHandler([this](const Exception &e) { Seen << e.Message(); });
    }
    ~Messages() { plat::SetExceptionHandler(nullptr); }
    // The messages so far, emptied.
    QStringList Take()
    {
        QStringList s = Seen;
        Seen.clear();
        return s;
    }
};

// The main window as the dialogs see it: counts the refreshes.
class FakeMainLink : public TMainLink {
public:
    explicit FakeMainLink(TLabelPrint *doc = nullptr) : Doc(doc) { SetMainLink(this); }
    ~FakeMainLink() override { SetMainLink(nullptr); }
    TLabelPrint *Document() override { return Doc; }
    double DesignZoom() const override { return 1.0; }
    QWidget *MainWidget() override { return nullptr; }
    void RefreshValues() override { ++Refreshes; }
    void SaveLabel() override {}
    void ApplyZoom() override {}
    void ZoomIn() override {}
    void ZoomOut() override {}
    void Zoom100() override {}
    void ZoomFit() override {}
    void HideToTray() override {}
    void LabelFileChangedOutside(const QString &) override {}

    TLabelPrint *Doc;
    int Refreshes = 0;
};

// Answers the modal dialogs in the order they come, one step each; a dialog
// past the last step is rejected. The class names shown are in Shown.
class Answers {
public:
    using Step = std::function<int(QDialog &)>;
    explicit Answers(std::vector<Step> steps)
        : FSteps(std::make_shared<std::deque<Step>>(steps.begin(), steps.end())),
          FDialogs([q = FSteps](QDialog &dlg) {
              if (q->empty())
                  return int(QDialog::Rejected);
              Step step = q->front();
              q->pop_front();
              return step(dlg);
          })
    {
    }
    const QStringList &Shown() const { return FDialogs.Shown; }
    bool Done() const { return FSteps->empty(); }

private:
    std::shared_ptr<std::deque<Step>> FSteps;
    testkit::ScopedDialogs FDialogs;
};

template <class T> T *Find(QObject &parent, const char *name)
{
    T *child = parent.findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// Clicks a button of the dialog and answers with the dialog's result (OK
// when the click accepted it, else Rejected: the user then cancels).
inline int Click(QDialog &dlg, const char *button)
{
    if (auto *b = Find<QAbstractButton>(dlg, button))
        b->click();
    return dlg.result();
}

inline int Trigger(QDialog &dlg, const char *action)
{
    if (auto *a = Find<QAction>(dlg, action))
        a->trigger();
    return dlg.result();
}

} // namespace edkit
