#pragma once
// Answers the program's modal dialogs and file dialogs in tests: set the
// answer before the action, the action runs without blocking.

#include "automation/kit/UWinKit.h"

#include <QDialog>
#include <QStringList>
#include <functional>
#include <vector>

namespace testkit {

// Rejects every modal dialog and cancels every file dialog: what a test gets
// when it set no answer (the test main installs it; the scoped answers below
// put it back when they end).
void InstallDefaultDialogAnswers();

// Every modal dialog is handed to the function; its return is the dialog's
// result. The class names of the dialogs shown are recorded.
class ScopedDialogs {
public:
    explicit ScopedDialogs(std::function<int(QDialog &)> answer);
    // Answers every dialog with a fixed result without touching it.
    explicit ScopedDialogs(int result = QDialog::Rejected);
    ~ScopedDialogs();
    QStringList Shown;

private:
    std::function<int(QDialog &)> FAnswer;
};

// Answers file dialogs with the given paths in turn (empty: Cancel) and
// records the requests.
class ScopedFileDialogs {
public:
    explicit ScopedFileDialogs(QStringList answers);
    ~ScopedFileDialogs();
    std::vector<kit::FileDialogRequest> Requests;
    // The filters chosen in the dialogs, in turn (none: the list's first).
    QStringList Filters;

private:
    QStringList FAnswers;
};

} // namespace testkit
