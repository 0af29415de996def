// Batch generation of unique rows: the checks, the alphabets, the run and the
// next start value, dates; the dialog; and runs and imports into the shared
// table of "vosk.db3" with a unique field, in one transaction.
#include "automation/sheets/ImportKit.h"
#include "automation/data/UBatchGenNoRepeat.h"
#include "automation/sheets/USelectSheet.h"
#include "automation/kit/UVecIntegerEdit.h"
#include "label/store/UDMBar.h"
#include "label/settings/UGLang.h"
#include "label/settings/UGSet.h"
#include "label/document/ULabelRecords.h"
#include "label/store/test_stores_kit.h"
#include "platform/Platform.h"
#include "support/TestKit.h"
#include "support/WinKit.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace importkit;

namespace {

struct ScopedHandler {
    QStringList Seen;
    ScopedHandler()
    {
        plat::SetExceptionHandler([this](const Exception &e) { Seen << e.Message(); });
    }
    ~ScopedHandler() { plat::SetExceptionHandler(nullptr); }
};

QStringList Field(const TDataTable &t, int field)
{
    QStringList values;
    for (int r = 0; r < t.Count(); ++r)
        values << t.Value(r, field).AsString();
    return values;
}

TLabelBatchGenNoRepeat Set(int style, const char *start, int len, int step, int count)
{
    TLabelBatchGenNoRepeat s;
    s.Style = style;
    s.ValueFirst = QString::fromLatin1(start);
    s.SNLen = len;
    s.ValueStep = step;
    s.Count = count;
    return s;
}

// A "vosk.db3" whose tb1 holds field1 as a unique column, opened by the data
// module with "ShareData" on.
class SharedVosk {
public:
    SharedVosk()
    {
        SetDmBarSettingsProvider([] { return TdmBarSettings{true}; });
        QString sql = TdmBar::CreateTb1Sql();
        sql.replace(QStringLiteral("field1 VARCHAR(100)"), QStringLiteral("field1 VARCHAR(100) UNIQUE"));
        {
            RawSqlite raw(File());
            raw.Exec(sql);
            raw.Exec(QStringLiteral("insert into tb1 (field1) values ('A00003')"));
        }
        Dm = std::make_unique<TdmBar>(File());
    }
    ~SharedVosk()
    {
        Dm.reset();
        SetDmBarSettingsProvider(nullptr);
    }
    QString File() const { return FDir.filePath(QStringLiteral("vosk.db3")); }
    // SQLite's file change counter (bytes 24 to 27 of the file's header, big
    // endian): one more for every transaction that wrote to the file.
    quint32 FileChangeCounter() const
    {
        QFile f(File());
        if (!f.open(QIODevice::ReadOnly))
            return 0;
        const QByteArray head = f.read(28);
        return head.size() < 28 ? 0 : qFromBigEndian<quint32>(head.constData() + 24);
    }
    QStringList Stored() const
    {
        RawSqlite raw(File());
        return raw.Column(QStringLiteral("select field1 from tb1 order by rowid"));
    }
    QTemporaryDir FDir;
    std::unique_ptr<TdmBar> Dm;
};

} // namespace

TEST(BatchGen, RunsOfTheGenerator)
{
    struct Case {
        const char *name;
        TLabelBatchGenNoRepeat set;
        QStringList expected;
        const char *next;
        int field = 1;
    };
    TLabelBatchGenNoRepeat prefixed = Set(0, "1", 5, 1, 3);
    prefixed.Prefix1 = QStringLiteral("A");
    prefixed.Suffix1 = QStringLiteral("Z");
    TLabelBatchGenNoRepeat all = Set(0, "7", 2, 1, 1);
    all.Prefix1 = QStringLiteral("P1");
    all.Prefix2 = QStringLiteral("P2");
    all.Prefix3 = QStringLiteral("P3");
    all.Suffix1 = QStringLiteral("S1");
    all.Suffix2 = QStringLiteral("S2");
    all.Suffix3 = QStringLiteral("S3");
    all.FieldIndex = 2;
    TLabelBatchGenNoRepeat custom = Set(4, "B", 3, 1, 3);
    custom.CharsUsed = QStringLiteral("CBA");
    const QList<Case> cases = {
        {"decimal with a prefix and a suffix", prefixed, {"A00001Z", "A00002Z", "A00003Z"}, "4"},
        {"hexadecimal", Set(1, "9", 5, 1, 2), {"00009", "0000A"}, "B"},
        {"a value that outgrows the length is written in full", Set(0, "98", 2, 1, 3), {"98", "99", "100"}, "101"},
        {"a step of 5 in base 36", Set(2, "Y", 3, 5, 3), {"00Y", "013", "018"}, "1D"},
        {"a step back", Set(0, "3", 3, -1, 2), {"003", "002"}, "1"},
        {"count 0 appends nothing and keeps the start", Set(0, "42", 5, 1, 0), {}, "42"},
        {"all prefixes and suffixes into field 3", all, {"P1P2P307S1S2S3"}, "8", 3},
        {"a custom alphabet fills with its first character", custom, {"AAB", "AAC", "ABA"}, "BB"},
    };
    for (Case c : cases) {
        BatchGenCheck(c.set);
        TDataTable table;
        const TBatchGenResult r = BatchGenerate(c.set, table);
        EXPECT_TRUE(r.Message.isEmpty()) << c.name << ": " << S(r.Message);
        EXPECT_EQ(r.Appended, c.expected.size()) << c.name;
        EXPECT_EQ(Field(table, c.field), c.expected) << c.name;
        EXPECT_EQ(c.set.ValueFirst, QString::fromLatin1(c.next)) << c.name;
        // the other fields of the rows stay empty
        for (int row = 0; row < table.Count(); ++row)
            EXPECT_TRUE(table.Value(row, c.field == 1 ? 2 : 1).IsNull()) << c.name;
    }
    // base 34 never writes I or O
    TLabelBatchGenNoRepeat b34 = Set(3, "0", 2, 1, 34 * 34 - 1);
    TDataTable table;
    BatchGenerate(b34, table);
    ASSERT_EQ(table.Count(), 34 * 34 - 1);
    for (const QString &v : Field(table, 1))
        ASSERT_FALSE(v.contains(u'I') || v.contains(u'O')) << S(v);
    EXPECT_EQ(Field(table, 1).mid(8, 3), (QStringList{"08", "09", "0A"}));
    EXPECT_EQ(Field(table, 1).at(17), QStringLiteral("0H"));
    EXPECT_EQ(Field(table, 1).at(18), QStringLiteral("0J"));
    EXPECT_EQ(b34.ValueFirst, QStringLiteral("ZZ"));
}

TEST(BatchGen, ChecksInTheirOrder)
{
    const TBatchGenMessages m;
    struct Case {
        const char *name;
        TBatchGenInput input;
        QString message; // empty: passes
        QString shown;
    };
    const QList<Case> cases = {
        {"custom characters must not be empty", {4, QStringLiteral("  "), "1", "1", "5"}, m.CharacterCannotEmpty,
         QStringLiteral("  ")},
        {"one custom character is too few", {4, QStringLiteral("A"), "A", "1", "5"}, m.CharacterNum2, QStringLiteral("A")},
        {"one distinct character is too few", {4, QStringLiteral("AAA"), "A", "1", "5"}, m.CharacterNum2,
         QStringLiteral("A")},
        {"CBA counts in ABC", {4, QStringLiteral("CBA"), "B", "1", "5"}, QString(), QStringLiteral("ABC")},
        {"comma-separated parts are sorted; the comma counts", {4, QStringLiteral("C,B,A"), "B", "1", "5"}, QString(),
         QStringLiteral(",ABC")},
        {"the start must not be empty", {0, QString(), " ", "1", "5"}, m.CurValueCannotEmpty, QString()},
        {"the start must be of the alphabet", {1, QString(), "1G", "1", "5"}, m.CurValueError, QString()},
        {"lower case is no hexadecimal digit", {1, QString(), "a", "1", "5"}, m.CurValueError, QString()},
        {"the step must not be 0", {0, QString(), "1", "0", "5"}, m.StepCannotEmpty, QString()},
        {"an unreadable step is 0", {0, QString(), "1", "x", "5"}, m.StepCannotEmpty, QString()},
        {"the start must not be longer than the length", {0, QString(), "123", "1", "2"}, m.LengthError, QString()},
        {"an unreadable length is 0", {0, QString(), "1", "1", "x"}, m.LengthError, QString()},
        {"a start as long as the length passes", {0, QString(), " 12 ", "1", "2"}, QString(), QString()},
    };
    for (const Case &c : cases) {
        QString shown;
        try {
            BatchGenCheck(c.input, m, &shown);
            EXPECT_TRUE(c.message.isEmpty()) << c.name << ": no error";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), c.message) << c.name;
        }
        EXPECT_EQ(shown, c.shown) << c.name;
    }
}

TEST(BatchGen, DateParts)
{
    const QDateTime day(QDate(2024, 3, 5), QTime(14, 30));
    const QList<std::pair<const char *, const char *>> cases = {
        {"yyyymmdd", "20240305"}, {"mmddyyyy", "03052024"}, {"ddmmyyyy", "05032024"}, {"yymmdd", "240305"},
        {"mmddyy", "030524"},     {"ddmmyy", "050324"},     {"mmdd", "0305"},         {"ddmm", "0503"},
        {"week", "10"},
    };
    EXPECT_EQ(BatchGenDateFormats().size(), cases.size());
    for (const auto &[format, text] : cases)
        EXPECT_EQ(BatchGenDateText(QString::fromLatin1(format), day), QString::fromLatin1(text)) << format;
    // ISO weeks: the first week of the year has two digits, the last days of a
    // year may belong to the next one's first week
    EXPECT_EQ(BatchGenDateText(QStringLiteral("week"), QDateTime(QDate(2021, 1, 4), QTime())), QStringLiteral("01"));
    EXPECT_EQ(BatchGenDateText(QStringLiteral("week"), QDateTime(QDate(2019, 12, 30), QTime())), QStringLiteral("01"));
    EXPECT_EQ(BatchGenDateText(QStringLiteral("week"), QDateTime(QDate(2021, 1, 3), QTime())), QStringLiteral("53"));
}

TEST(BatchGen, ADuplicateStopsTheRunInVoskDb3WithTheRowsBeforeItCommitted)
{
    SharedVosk vosk;
    ASSERT_TRUE(vosk.Dm->ShareData());
    TLabelBatchGenNoRepeat set = Set(0, "1", 5, 1, 10);
    set.Prefix1 = QStringLiteral("A");
    BatchGenCheck(set);
    const TBatchGenResult r = BatchGenerate(set, *vosk.Dm->qrS());
    EXPECT_EQ(r.Message, QStringLiteral("字段1不允许有重复数据"));
    EXPECT_EQ(r.Caption, QStringLiteral("错误"));
    EXPECT_EQ(r.Appended, 2);
    // the next run starts after the refused value
    EXPECT_EQ(set.ValueFirst, QStringLiteral("4"));
    EXPECT_EQ(vosk.Stored(), (QStringList{"A00003", "A00001", "A00002"}));
    // the shared table's rows are read again, the last appended one current
    EXPECT_EQ(vosk.Dm->qrS()->Count(), 3);
    EXPECT_EQ(vosk.Dm->qrS()->FieldByName(QStringLiteral("field1")).AsString(), QStringLiteral("A00002"));
    // the next run goes on from there
    set.Count = 3;
    const TBatchGenResult again = BatchGenerate(set, *vosk.Dm->qrS());
    EXPECT_TRUE(again.Message.isEmpty()) << S(again.Message);
    EXPECT_EQ(vosk.Stored().mid(3), (QStringList{"A00004", "A00005", "A00006"}));
    EXPECT_EQ(set.ValueFirst, QStringLiteral("7"));
}

TEST(BatchGen, TenThousandRowsIntoVoskDb3InOneTransaction)
{
    SharedVosk vosk;
    TLabelBatchGenNoRepeat set = Set(2, "1", 6, 1, 10000);
    set.Prefix1 = QStringLiteral("B");
    BatchGenCheck(set);
    int scrolls = 0;
    vosk.Dm->qrS()->SetAfterScroll([&] { ++scrolls; });
    const quint32 changes = vosk.FileChangeCounter();
    const TBatchGenResult r = BatchGenerate(set, *vosk.Dm->qrS());
    EXPECT_TRUE(r.Message.isEmpty()) << S(r.Message);
    EXPECT_EQ(vosk.Stored().size(), 10001);
    EXPECT_EQ(vosk.Dm->qrS()->Count(), 10001);
    // one notice for the run, not one per row
    EXPECT_EQ(scrolls, 1);
    // row-by-row commits take minutes at this size: the rows went in as one
    // transaction that wrote
    EXPECT_EQ(vosk.FileChangeCounter(), changes + 1);
}

TEST(ImportShared, ADuplicateRowGivesTheDuplicateMessageAndTheRowsBeforeItStay)
{
    SharedVosk vosk;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("dup.xlsx"));
    TXlsxParts p;
    QByteArray rows;
    for (const char *v : {"A00001", "A00002", "A00003", "A00004"})
        rows += "<row><c t=\"inlineStr\"><is><t>" + QByteArray(v) + "</t></is></c></row>";
    p.Sheets.append({QStringLiteral("S"), rows});
    WriteXlsx(file, p);
    testkit::ScopedMessageBoxes boxes;
    ImportDataFile(file, TDataFileKind::Workbook, *vosk.Dm->qrS(), false, false);
    EXPECT_EQ(boxes.Texts, QStringList{QStringLiteral("第 3 行数据重复，无法导入!")});
    EXPECT_EQ(vosk.Stored(), (QStringList{"A00003", "A00001", "A00002"}));
    EXPECT_EQ(vosk.Dm->qrS()->Count(), 3);
    // a text import stops at the duplicate with the database's error; the rows before stay
    const QString txt = dir.filePath(QStringLiteral("dup.txt"));
    WriteAll(txt, "B1\tx\nB2\ty\nA00001\tz\nB3\n");
    EXPECT_THROW(ImportDataFile(txt, TDataFileKind::Text, *vosk.Dm->qrS(), false, false), EDatabaseUniqueError);
    EXPECT_EQ(vosk.Stored().mid(3), (QStringList{"B1", "B2"}));
    EXPECT_EQ(vosk.Dm->qrS()->Count(), 5);
    // a value longer than the field is refused as the in-memory table does
    const QString csv = dir.filePath(QStringLiteral("long.csv"));
    WriteAll(csv, "C1\n" + QByteArray(101, 'y') + "\n");
    EXPECT_THROW(ImportDataFile(csv, TDataFileKind::Csv, *vosk.Dm->qrS(), false, false), EDatabaseError);
    EXPECT_EQ(vosk.Stored().mid(5), (QStringList{"C1"}));
}

TEST(FmBatchGenNoRepeat, OkGeneratesCancelKeepsTheSettings)
{
    ScopedHandler handler;
    TLabelBatchGenNoRepeat set = Set(0, "1", 5, 1, 100);
    set.Prefix1 = QStringLiteral("old");
    TDataTable table;
    // Cancel: the edited settings stay in the record, nothing is appended
    {
        testkit::ScopedDialogs dialogs([](QDialog &d) {
            auto &fm = dynamic_cast<TFmBatchGenNoRepeat &>(d);
            EXPECT_EQ(fm.txtPrefix1->text(), QStringLiteral("old"));
            EXPECT_EQ(fm.txtLen->text(), QStringLiteral("5"));
            fm.txtPrefix1->setText(QStringLiteral(" new "));
            fm.txtCnt->setValue(3);
            fm.cmbStyle->setCurrentIndex(1);
            fm.ActionCancel->trigger();
            return fm.result();
        });
        EXPECT_EQ(ShowBatchGenNoRepeat(set, nullptr, &table), int(QDialog::Rejected));
    }
    EXPECT_EQ(table.Count(), 0);
    EXPECT_EQ(set.Prefix1, QStringLiteral("new"));
    EXPECT_EQ(set.Count, 3);
    EXPECT_EQ(set.Style, 1);
    EXPECT_EQ(set.ValueFirst, QStringLiteral("1"));
    // a failed check keeps the dialog open with its message; OK then runs
    {
        testkit::ScopedDialogs dialogs([&](QDialog &d) {
            auto &fm = dynamic_cast<TFmBatchGenNoRepeat &>(d);
            fm.txtStart->setText(QStringLiteral("G"));
            fm.ActionOK->trigger();
            EXPECT_EQ(handler.Seen, QStringList{QStringLiteral("当前值存在不合法字符")});
            EXPECT_EQ(fm.result(), 0);
            fm.txtStart->setText(QStringLiteral("F"));
            fm.cmbFieldName->setCurrentIndex(1);
            fm.ActionOK->trigger();
            return fm.result();
        });
        EXPECT_EQ(ShowBatchGenNoRepeat(set, nullptr, &table), int(QDialog::Accepted));
    }
    EXPECT_EQ(Field(table, 2), (QStringList{"new0000F", "new00010", "new00011"}));
    EXPECT_EQ(set.ValueFirst, QStringLiteral("12"));
    EXPECT_EQ(set.FieldIndex, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(FmBatchGenNoRepeat, CustomAlphabetDatesAndTheStyleList)
{
    ScopedHandler handler;
    testkit::ScopedClock clock(QDateTime(QDate(2021, 1, 4), QTime(9, 0)));
    TLabelBatchGenNoRepeat set = Set(4, "B", 3, 1, 2);
    set.CharsUsed = QStringLiteral("CBA");
    set.IsDate1 = 1;
    set.DateFmt1 = 8; // week
    set.IsDate2 = 0;
    set.DateFmt2 = 3;
    TDataTable table;
    testkit::ScopedDialogs dialogs([&](QDialog &d) {
        auto &fm = dynamic_cast<TFmBatchGenNoRepeat &>(d);
        EXPECT_EQ(fm.cmbStyle->count(), 5);
        EXPECT_EQ(fm.cmbStyle->itemText(0), QStringLiteral("十进制(0-9)"));
        EXPECT_EQ(fm.cmbStyle->currentIndex(), 4);
        EXPECT_TRUE(fm.ckIsDate1->isChecked());
        fm.btGetDate1->click();
        EXPECT_EQ(fm.txtPrefix2->text(), QStringLiteral("01"));
        // the date goes in only when its box is checked
        fm.btGetDate2->click();
        EXPECT_EQ(fm.txtSuffix2->text(), QString());
        fm.ckIsDate2->setChecked(true);
        fm.btGetDate2->click();
        EXPECT_EQ(fm.txtSuffix2->text(), QStringLiteral("210104"));
        fm.ActionOK->trigger();
        EXPECT_EQ(fm.txtCharsUsed->text(), QStringLiteral("ABC"));
        return fm.result();
    });
    ShowBatchGenNoRepeat(set, nullptr, &table);
    EXPECT_TRUE(handler.Seen.isEmpty()) << S(handler.Seen.join('\n'));
    EXPECT_EQ(Field(table, 1), (QStringList{"01AAB210104", "01AAC210104"}));
    EXPECT_EQ(set.CharsUsed, QStringLiteral("ABC"));
    EXPECT_EQ(set.ValueFirst, QStringLiteral("BA"));
    EXPECT_EQ(set.Prefix2, QStringLiteral("01"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(FmBatchGenNoRepeat, LanguageTextsAndTheStyleListFollowTheLanguage)
{
    testkit::ScopedDataFolder folder;
    TGSET gset(plat::DataPath(QStringLiteral("Setting.ini")));
    gset.Language = QStringLiteral("ENGLISH");
    TGLang lang;
    ASSERT_TRUE(lang.LoadFile(QDir::cleanPath(QStringLiteral(TEST_DATA_DIR "/../../resources/Language/english.txt"))));
    TFmBatchGenNoRepeat fm;
    EXPECT_EQ(fm.windowTitle(), QStringLiteral("Generate data in batch"));
    EXPECT_EQ(fm.findChild<QLabel *>(QStringLiteral("LabelInitValue"))->text(), QStringLiteral("Start value"));
    EXPECT_EQ(fm.cmbFieldName->itemText(19), QStringLiteral("Field20"));
    EXPECT_EQ(fm.cmbStyle->itemText(4), QStringLiteral("User define"));
    EXPECT_EQ(fm.ActionCancel->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(fm.sMsgStepCannotEmpty, QStringLiteral("The step cannot be 0"));
    // every language file has every key of the section
    const QStringList keys{"Caption", "LabelField", "LabelPrefix1", "LabelPrefix2", "LabelPrefix3", "LabelSuffix1",
                           "LabelSuffix2", "LabelSuffix3", "LabelLen", "LabelInitValue", "LabelStep", "LabelRadix",
                           "LabelChars", "LabelNum", "ckIsDate1", "ckIsDate2", "ActionOK", "ActionCancel", "sMsgField",
                           "sMsgCharacterCannotEmpty", "sMsgCharacterNum2", "sMsgCurValueCannotEmpty",
                           "sMsgCurValueError", "sMsgStepCannotEmpty", "sMsgLengthError"};
    for (const char *file : {"chinese", "english", "portugal", "Korean", "Traditional", "German"}) {
        TGLang each;
        ASSERT_TRUE(each.LoadFile(QDir::cleanPath(QStringLiteral(TEST_DATA_DIR "/../../resources/Language/%1.txt").arg(QLatin1String(file)))));
        const TLangSection section("FmBatchGenNoRepeat");
        ASSERT_TRUE(section.Exists()) << file;
        for (const QString &key : keys)
            EXPECT_FALSE(section.Text(key.toUtf8().constData(), QString()).isEmpty()) << file << " " << S(key);
    }
}
