#include "support/AppKit.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace testkit {

QString LanguageSourceFolder() { return QDir::cleanPath(QStringLiteral(TEST_DATA_DIR "/../../resources/Language")); }

void ExpectLanguageSections(const QStringList &sections)
{
    const QString dir = LanguageSourceFolder() + QLatin1Char('/');
    auto keys = [&](const QString &file, const QString &section) {
        TGLang lang;
        EXPECT_TRUE(lang.LoadFile(dir + file)) << file.toStdString();
        QStringList out;
        for (pugi::xml_node n = lang.FindNode(section.toUtf8().constData()).first_child(); n; n = n.next_sibling()) {
            EXPECT_FALSE(QString::fromUtf8(n.text().get()).trimmed().isEmpty()) << file.toStdString() << " " << n.name();
            out << QString::fromUtf8(n.name());
        }
        return out;
    };
    for (const QString &section : sections) {
        const QStringList chinese = keys(QStringLiteral("chinese.txt"), section);
        EXPECT_FALSE(chinese.isEmpty()) << section.toStdString();
        for (const char *file : {"english.txt", "portugal.txt", "Korean.txt", "Traditional.txt", "German.txt"})
            EXPECT_EQ(keys(QLatin1String(file), section), chinese) << file << " " << section.toStdString();
    }
}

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
