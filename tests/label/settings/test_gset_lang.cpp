/*
 * Checks TGLang, which holds the program's texts and fills them from an XML language file. A fresh
 * object already carries the texts of chinese.txt. A language name picks a file, an identifier and
 * a locale. SetLanguage loads that file from the data folder and also switches Qt's own
 * translations. A key missing from a file keeps the built-in text, and a file that does not parse
 * leaves the earlier document in place. The tests that switch language copy the shipped files into
 * a ScopedDataFolder first.
 */
#include "label/settings/UGLang.h"
#include "label/UHelperPub.h"
#include "platform/Platform.h"
#include "support/TestKit.h"
#include "label/settings/test_gset_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// The path is resolved from TEST_DATA_DIR into the source tree, and cleanPath collapses the "..".
// The trailing '/' lets a file name be appended directly.
const QString kShippedLanguages = QDir::cleanPath(QStringLiteral(TEST_DATA_DIR "/../../resources/Language")) + '/';

const char *const kShippedFiles[] = {"chinese.txt", "english.txt", "portugal.txt",
                                     "Korean.txt",  "Traditional.txt", "German.txt"};

// The shipped files copied into the test's data folder, where the program
// looks for them first.
void InstallShippedLanguages(const QString &dataFolder)
{
    // QFile::copy does not overwrite an existing target, so each call needs a fresh data folder or
    // the ASSERT fails.
    QDir().mkpath(dataFolder + "Language");
    for (const char *name : kShippedFiles)
        ASSERT_TRUE(QFile::copy(kShippedLanguages + name, dataFolder + "Language/" + name)) << name;
}

} // namespace

TEST(GLang, WithoutAFileTheBuiltInTextsStay)
{
    TGLang lang;
    // Nothing is loaded yet, so no section is found, but UpdateMsg still fills the messages from
    // the built-in texts.
    EXPECT_FALSE(lang.FindNode("GLang"));
    lang.UpdateMsg();
    EXPECT_EQ(lang.sMsgPara, "参数");
    EXPECT_EQ(lang.sMsgFindAndPrintOK, "找到记录, 打印完成。");
    EXPECT_EQ(lang.sMsgNoDataSavePolicy, "该标签未设置数据保存");
    // This is the default identifier, the same one the "CHINESE" case and the fallback cases
    // expect.
    EXPECT_EQ(lang.langID, 2052u);
    // A missing file makes LoadFile return false and leaves the object unloaded.
    EXPECT_FALSE(lang.LoadFile(QStringLiteral("/no/such/file.txt")));
    EXPECT_FALSE(lang.IsLoaded());
}

TEST(GLang, EveryShippedFileParsesAndHasEveryKeyOfTheChineseOne)
{
    pugi::xml_document chinese;
    // chinese.txt is the reference: every section and key in it must appear in each shipped file.
    // Asserting GLang and DmBar first keeps an empty reference from passing unnoticed.
    ASSERT_TRUE(ParseXml(chinese, ReadAll(kShippedLanguages + "chinese.txt")));
    const pugi::xml_node chineseRoot = chinese.document_element();
    ASSERT_TRUE(vecFindNode(chineseRoot, "GLang"));
    ASSERT_TRUE(vecFindNode(chineseRoot, "DmBar"));
    for (const char *name : kShippedFiles) {
        SCOPED_TRACE(name);
        TGLang lang;
        ASSERT_TRUE(lang.LoadFile(kShippedLanguages + name));
        for (pugi::xml_node section = chineseRoot.first_child(); section; section = section.next_sibling()) {
            // FindNode on the loaded file is looked up by the reference's section name.
            const pugi::xml_node own = lang.FindNode(section.name());
            ASSERT_TRUE(own) << section.name();
            for (pugi::xml_node key = section.first_child(); key; key = key.next_sibling()) {
                // A key holding a list ("Item" children) has its entries instead of a text.
                if (key.first_child().type() == pugi::node_element) {
                    const pugi::xml_node list = vecFindNode(own, key.name());
                    EXPECT_TRUE(list && list.first_child().type() == pugi::node_element)
                        << section.name() << "/" << key.name();
                    continue;
                }
                // The key is read with an empty default and trimmed, so an absent key and a blank
                // one both fail.
                EXPECT_FALSE(vecGetSonValue(own, key.name(), QString()).trimmed().isEmpty())
                    << section.name() << "/" << key.name();
            }
        }
    }
}

TEST(GLang, TheBuiltInTextsAreTheChineseFile)
{
    // A fresh object is never loaded, so its texts are the built-in ones. They must match what
    // chinese.txt gives after UpdateMsg, so editing one side alone breaks this test.
    TGLang builtIn;
    TGLang loaded;
    ASSERT_TRUE(loaded.LoadFile(kShippedLanguages + "chinese.txt"));
    loaded.UpdateMsg();
    EXPECT_EQ(loaded.sMsgPara, builtIn.sMsgPara);
    EXPECT_EQ(loaded.sMsgTextFilePrintComplete, builtIn.sMsgTextFilePrintComplete);
    EXPECT_EQ(loaded.sMsgFindAndPrintOK, builtIn.sMsgFindAndPrintOK);
}

TEST(GLang, LanguageSettingsChooseFileAndIdentifier)
{
    // The last two rows show that the name is matched in upper case only. Both lower-case
    // "english" and the empty name fall back to chinese.txt with its identifier and locale.
    const struct {
        const char *language;
        const char *file;
        uint32_t id;
        const char *locale;
    } cases[] = {
        {"ENGLISH", "english.txt", 1033, "en_US"},      {"PORTUGAL", "portugal.txt", 2070, "pt_PT"},
        {"KOREAN", "Korean.txt", 1042, "ko_KR"},        {"TRADITIONAL", "Traditional.txt", 1028, "zh_TW"},
        {"GERMAN", "German.txt", 1031, "de_DE"},        {"CHINESE", "chinese.txt", 2052, "zh_CN"},
        {"english", "chinese.txt", 2052, "zh_CN"},      {"", "chinese.txt", 2052, "zh_CN"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        EXPECT_EQ(TGLang::LangFileName(QString::fromLatin1(c.language)), c.file);
        EXPECT_EQ(TGLang::LangIdOf(QString::fromLatin1(c.language)), c.id);
        // LangLocale takes the identifier, not the name, so the locale is checked through the id
        // column.
        EXPECT_EQ(TGLang::LangLocale(c.id).name(), c.locale);
    }
}

TEST(GLang, SwitchingLanguagesLoadsTheFileAndKeepsTheTextsWhenOneIsMissing)
{
    testkit::ScopedDataFolder folder;
    InstallShippedLanguages(folder.Path());
    TGLang lang;
    lang.SetLanguage(QStringLiteral("ENGLISH"));
    EXPECT_EQ(lang.langID, 1033u);
    EXPECT_EQ(lang.sMsgPara, "Parameter");
    // The two messages are fragments placed around a field name: with "x" they read "Field x does
    // not exist".
    EXPECT_EQ(lang.sMsgField + "x" + lang.sMsgNotExist, "Field x does not exist");
    EXPECT_TRUE(lang.FindNode("dmbar")); // sections are found in any letter case

    lang.SetLanguage(QStringLiteral("GERMAN"));
    EXPECT_EQ(lang.sMsgDefaultPrinter, "Standarddrucker");
    // Qt's own dialogs and buttons follow where Qt ships the language.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Abbrechen");

    // Once Korean.txt is removed, SetLanguage still takes the new identifier but finds no file.
    // The German texts therefore remain.
    QFile::remove(folder.Path() + "Language/Korean.txt");
    lang.SetLanguage(QStringLiteral("KOREAN"));
    EXPECT_EQ(lang.langID, 1042u);
    EXPECT_EQ(lang.sMsgDefaultPrinter, "Standarddrucker"); // the texts loaded before stay

    lang.SetLanguage(QStringLiteral("ENGLISH"));
    // Switching back to English also brings back Qt's untranslated button text.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
}

TEST(GLang, AMissingKeyTakesTheBuiltInTextAndABrokenFileIsNotLoaded)
{
    testkit::ScopedDataFolder folder;
    const QString partial = folder.Path() + "partial.txt";
    // The file starts with a byte order mark and writes the section and key in other letter cases.
    // It has only one key plus an empty Main section.
    WriteRaw(partial, "\xEF\xBB\xBF<Language><glang><SMSGPARA>Param</SMSGPARA></glang><Main/></Language>");
    const QString broken = folder.Path() + "broken.txt";
    // The XML is cut off mid-element, so parsing fails.
    WriteRaw(broken, "<Language><GLang><sMsgPara>Cut");

    TGLang lang;
    ASSERT_TRUE(lang.LoadFile(partial));
    lang.UpdateMsg();
    EXPECT_EQ(lang.sMsgPara, "Param");
    // sMsgField is absent from the partial file, so it keeps its built-in text.
    EXPECT_EQ(lang.sMsgField, "字段");
    EXPECT_TRUE(lang.FindNode("Main"));

    EXPECT_FALSE(lang.LoadFile(broken));
    EXPECT_TRUE(lang.FindNode("Main")); // the previous document stays
}
