/*
 * Holds the interface language's texts. Each common message field starts with the built-in text
 * from a table that pairs it with its key, and UpdateMsg replaces it from the loaded language
 * file's "GLang" section. A second table maps a "Language" setting to its file, Windows language
 * identifier and Qt locale, and its last row is the fallback for anything not listed. SetLanguage
 * runs these in a fixed order: identifier, file, Qt's own translations, then messages.
 */
#include "label/settings/UGLang.h"

#include "label/UHelperPub.h"
#include "label/settings/ULog.h"
#include "platform/PlatformPaths.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QTranslator>
#include <iterator>

namespace {

// Binds one message field, through a pointer to member, to its key in the "GLang" section and to
// its built-in text. The constructor, UpdateMsg and CommonMsg all walk this one table, so a row
// here is all they need for a new message.
struct CommonMessage {
    const char *key;
    QString TGLang::*field;
    const char *builtIn;
};

// Section "GLang": the key is the field's name.
const CommonMessage kCommonMessages[] = {
    {"sMsgPara", &TGLang::sMsgPara, "参数"},
    {"sMsgField", &TGLang::sMsgField, "字段"},
    {"sMsgNotExist", &TGLang::sMsgNotExist, "不存在"},
    {"sMsgFileNotExist", &TGLang::sMsgFileNotExist, "文件不存在"},
    {"sMsgRecPrinted", &TGLang::sMsgRecPrinted, "该笔记录已打印"},
    {"sMsgSnEnd", &TGLang::sMsgSnEnd, "序列号已到达终点"},
    {"sMsgTextFileNameCannotEmpty", &TGLang::sMsgTextFileNameCannotEmpty, "记事本文件名不能为空"},
    {"sMsgTextFileNotExist", &TGLang::sMsgTextFileNotExist, "记事本文件不存在"},
    {"sMsgTextFileNameIsEmpty", &TGLang::sMsgTextFileNameIsEmpty, "记事本文件为空"},
    {"sMsgTextFilePrintComplete", &TGLang::sMsgTextFilePrintComplete, "记事本已打印完成"},
    {"sMsgConnectToSqlError", &TGLang::sMsgConnectToSqlError, "无法和数据库建立连接"},
    {"sMsgSqlDataIsEmpty", &TGLang::sMsgSqlDataIsEmpty, "数据库数据为空"},
    {"sMsgPrinterNotExist", &TGLang::sMsgPrinterNotExist, "指定的打印机不存在"},
    {"sMsgBarcodeContentError", &TGLang::sMsgBarcodeContentError, "条码内容错误"},
    {"sMsgFromCannot0", &TGLang::sMsgFromCannot0, "请输入读取位置"},
    {"sMsgStartPrint", &TGLang::sMsgStartPrint, "开始打印"},
    {"sMsgNoData", &TGLang::sMsgNoData, "数据为空"},
    {"sMsgDefaultPrinter", &TGLang::sMsgDefaultPrinter, "默认打印机"},
    {"sMsgTableNameCannotEmpty", &TGLang::sMsgTableNameCannotEmpty, "表名不能为空"},
    {"sMsgTableExist", &TGLang::sMsgTableExist, "表已存在"},
    {"sMsgFindAndPrintOK", &TGLang::sMsgFindAndPrintOK, "找到记录, 打印完成。"},
    {"sMsgNoDataSavePolicy", &TGLang::sMsgNoDataSavePolicy, "该标签未设置数据保存"},
    {"sMsgLabelFileDamaged", &TGLang::sMsgLabelFileDamaged, "标签文件已损坏，无法读取"},
    {"sMsgFileIsNoLabel", &TGLang::sMsgFileIsNoLabel, "不是标签文件"},
    {"sMsgContentTooComplex", &TGLang::sMsgContentTooComplex, "内容中的占位符过多或嵌套过深，无法计算"},
    {"sMsgLabelTooLarge", &TGLang::sMsgLabelTooLarge, "标签尺寸超出标签打印机的打印范围"},
    {"sMsgPrintOutOfMemory", &TGLang::sMsgPrintOutOfMemory, "内存不足，无法打印标签"},
    {"sMsgPrintJobNotSent", &TGLang::sMsgPrintJobNotSent, "打印任务未能送到打印机"},
    {"sMsgPrintCannotStart", &TGLang::sMsgPrintCannotStart, "无法开始打印"},
    {"sMsgPdfCannotOpen", &TGLang::sMsgPdfCannotOpen, "无法打开PDF文件"},
    {"sMsgPdfTooLarge", &TGLang::sMsgPdfTooLarge, "PDF文件太大"},
    {"sMsgPdfCannotRead", &TGLang::sMsgPdfCannotRead, "无法读取PDF文件"},
    {"sMsgPdfNotShown", &TGLang::sMsgPdfNotShown, "该文件无法显示为PDF页面"},
    {"sMsgNoProgramOpens", &TGLang::sMsgNoProgramOpens, "本机没有能打开它的程序"},
};

// One row per supported setting. EntryOf matches on language and LangLocale on langId, and both
// fall back to the last row when nothing matches.
struct LanguageEntry {
    const char *language; // the "Language" setting
    const char *file;     // in "Language/"
    uint32_t langId;      // Windows language identifier
    QLocale::Language qtLanguage;
    QLocale::Script script;
    QLocale::Territory territory;
};

// The last row stands for every other setting.
const LanguageEntry kLanguages[] = {
    {"ENGLISH", "english.txt", 1033, QLocale::English, QLocale::LatinScript, QLocale::UnitedStates},
    {"PORTUGAL", "portugal.txt", 2070, QLocale::Portuguese, QLocale::LatinScript, QLocale::Portugal},
    {"KOREAN", "Korean.txt", 1042, QLocale::Korean, QLocale::KoreanScript, QLocale::SouthKorea},
    {"TRADITIONAL", "Traditional.txt", 1028, QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::Taiwan},
    {"GERMAN", "German.txt", 1031, QLocale::German, QLocale::LatinScript, QLocale::Germany},
    {"CHINESE", "chinese.txt", 2052, QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China},
};

// The comparison is exact and case-sensitive, so "english" matches no row and gets the last row,
// the Simplified Chinese one.
const LanguageEntry &EntryOf(const QString &language)
{
    for (const LanguageEntry &e : kLanguages)
        if (language == QLatin1String(e.language))
            return e;
    return kLanguages[std::size(kLanguages) - 1];
}

} // namespace

QString CommonMsg(QString TGLang::*field)
{
    // While a TGLang exists, its current text is returned, in whatever language it holds. Only
    // without one is the table searched, and a field missing from the table gives an empty string.
    if (const TGLang *lang = GLang())
        return lang->*field;
    for (const CommonMessage &m : kCommonMessages)
        if (m.field == field)
            return QString::fromUtf8(m.builtIn);
    return QString();
}

TGLang::TGLang()
{
    for (const CommonMessage &m : kCommonMessages)
        this->*m.field = QString::fromUtf8(m.builtIn);
    MakeCurrent(this);
}

TGLang::~TGLang()
{
    // The translator is removed from the application only while the application still exists; the
    // unique_ptr deletes it either way.
    if (FQtTranslator && QCoreApplication::instance())
        QCoreApplication::removeTranslator(FQtTranslator.get());
}

bool TGLang::LoadFile(const QString &sFileName)
{
    QFile f(sFileName);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // The file is parsed into a new document, which is moved into xml only on success, so a failed
    // load keeps the previous one. A file that cannot be opened returns false without a log entry;
    // a parse failure or a document without a root element is logged.
    auto doc = std::make_unique<pugi::xml_document>();
    if (!ParseXml(*doc, f.readAll()) || !doc->document_element()) {
        if (TLog *log = GLog())
            log->WriteString(QStringLiteral("Language file not loaded"), sFileName);
        return false;
    }
    xml = std::move(doc);
    return true;
}

pugi::xml_node TGLang::FindNode(const char *name) const
{
    if (!xml)
        return {};
    return vecFindNode(xml->document_element(), name);
}

void TGLang::UpdateMsg()
{
    const pugi::xml_node section = FindNode("GLang");
    // Without the section, every field keeps what it held, which after an earlier language is that
    // language's text, not the built-in one. With the section, each key missing from it falls back
    // to the built-in text.
    if (!section)
        return;
    for (const CommonMessage &m : kCommonMessages)
        this->*m.field = vecGetSonValue(section, m.key, QString::fromUtf8(m.builtIn));
}

QString TGLang::LangFileName(const QString &language) { return QString::fromLatin1(EntryOf(language).file); }

uint32_t TGLang::LangIdOf(const QString &language) { return EntryOf(language).langId; }

QLocale TGLang::LangLocale(uint32_t langId)
{
    // Starts at the last row, so an unknown identifier gives Simplified Chinese. The loop does not
    // stop at a match, so if identifiers were duplicated the last matching row would win.
    const LanguageEntry *entry = &kLanguages[std::size(kLanguages) - 1];
    for (const LanguageEntry &e : kLanguages)
        if (e.langId == langId)
            entry = &e;
    return QLocale(entry->qtLanguage, entry->script, entry->territory);
}

void TGLang::SetLanguage(const QString &language)
{
    // langID is set first because InstallQtTranslations reads it. When the file is missing, xml
    // keeps the previous language's document and UpdateMsg reads its texts again.
    langID = LangIdOf(language);
    const QString file = plat::FindResource(QStringLiteral("Language/") + LangFileName(language));
    if (QFile::exists(file))
        LoadFile(file);
    InstallQtTranslations();
    UpdateMsg();
}

void TGLang::InstallQtTranslations()
{
    if (!QCoreApplication::instance())
        return;
    // The previous translator is taken out before a new one is tried, so at most one of these is
    // installed at a time.
    if (FQtTranslator)
        QCoreApplication::removeTranslator(FQtTranslator.get());
    auto translator = std::make_unique<QTranslator>();
    // "qt_<locale>.qm" pulls in the catalogues of Qt's modules, the standard
    // buttons' texts among them.
    if (translator->load(LangLocale(langID), QStringLiteral("qt"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // The translator is installed while the local pointer still owns it, then kept in
        // FQtTranslator so it stays alive as long as it is installed.
        QCoreApplication::installTranslator(translator.get());
        FQtTranslator = std::move(translator);
    } else {
        // A failed load leaves no Qt translator installed and deletes the one removed above, so
        // Qt's standard dialogs show their untranslated texts.
        FQtTranslator.reset();
    }
}
