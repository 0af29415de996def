#include "support/AppKit.h"

#include <QDir>
#include <QFile>

namespace testkit {

QString LanguageSourceFolder() { return QDir::cleanPath(QStringLiteral(TEST_DATA_DIR "/../../resources/Language")); }

ScopedApp::ScopedApp(const QString &language)
{
    QDir().mkpath(FFolder.Path() + QStringLiteral("Language"));
    const QDir source(LanguageSourceFolder());
    for (const QString &name : source.entryList(QDir::Files))
        QFile::copy(source.filePath(name), FFolder.Path() + QStringLiteral("Language/") + name);
    FSet = std::make_unique<TGSET>(FFolder.Path() + QStringLiteral("Setting.ini"));
    FSet->Language = language;
    FSet->WriteSetting();
    FPaper = std::make_unique<TGPaper>(FFolder.Path() + QStringLiteral("Paper.ini"));
    FLang = std::make_unique<TGLang>();
    FLang->SetLanguage(language);
    FPreviousBar = dmBar;
    FBar = std::make_unique<TdmBar>(FFolder.Path() + QStringLiteral("vosk.db3"));
    dmBar = FBar.get();
}

ScopedApp::~ScopedApp()
{
    dmBar = FPreviousBar;
    FBar.reset();
    FLang.reset();
    FPaper.reset();
    FSet.reset();
}

} // namespace testkit
