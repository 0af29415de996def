#include "support/WinKit.h"

namespace testkit {

void InstallDefaultDialogAnswers()
{
    kit::SetDialogHook([](QDialog &) { return int(QDialog::Rejected); });
    kit::SetFileDialogHook([](const kit::FileDialogRequest &) { return QString(); });
}

ScopedDialogs::ScopedDialogs(std::function<int(QDialog &)> answer) : FAnswer(std::move(answer))
{
    kit::SetDialogHook([this](QDialog &dlg) {
        Shown << QString::fromLatin1(dlg.metaObject()->className());
        return FAnswer(dlg);
    });
}

ScopedDialogs::ScopedDialogs(int result) : ScopedDialogs([result](QDialog &) { return result; }) {}

ScopedDialogs::~ScopedDialogs() { InstallDefaultDialogAnswers(); }

ScopedFileDialogs::ScopedFileDialogs(QStringList answers) : FAnswers(std::move(answers))
{
    kit::SetFileDialogHook([this](const kit::FileDialogRequest &request) {
        Requests.push_back(request);
        if (!Filters.isEmpty() && request.SelectedFilter)
            *request.SelectedFilter = Filters.takeFirst();
        return FAnswers.isEmpty() ? QString() : FAnswers.takeFirst();
    });
}

ScopedFileDialogs::~ScopedFileDialogs() { InstallDefaultDialogAnswers(); }

} // namespace testkit
