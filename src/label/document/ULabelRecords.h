#pragma once
// The small records a label document owns besides its items: parameters,
// serial counters, expressions, value checks, the fields of the printed-label
// record, and the settings of the data sources, of scanning and of the batch
// generator. Each writes and reads itself as child elements of a node.

#include <QString>
#include <QStringList>
#include <memory>
#include <pugixml.hpp>
#include <vector>

// ---- choices the record editors offer --------------------------------------

// Counter styles 0..4: "十进制(0-9)" ... "自定义".
const QStringList &SNStyleCaptions();
// The alphabet of counter styles 0..3; the empty text for any other style
// (the custom style takes the counter's CharsUsed).
QString SNStyleAlphabet(int style);
// Orders two serial texts by their digits in the alphabet, leading zero
// digits aside, exactly at any length (no 64-bit limit, no collation): -1, 0
// or 1. An alphabet of fewer than two characters, or a character outside it,
// raises the illegal-character error.
int CompareSNDigits(const QString &a, const QString &b, const QString &alphabet);
// End actions 0 "停止打印", 1 "重置为开始值".
const QStringList &SNActionEndCaptions();
// SQL drivers 0 "MS SQL Server", 1 "FireBird", 2 "MySQL".
const QStringList &SqlDriverNames();
// Start row 0 "从第一笔记录开始打印", 1 "从当前记录开始打印".
const QStringList &BeginPosCaptions();
// Row step: index 0 is the step 1 "打印一笔向下移动一行", index 1 the step 0 "不移动".
const QStringList &RecStepCaptions();
// Text-file delimiters 0..3: "逗号[ , ]", "TAB", "分号[ ; ]", "竖线[ | ]".
const QStringList &TxtDelimiterCaptions();
// Split of a scanned code: 0 "按分隔符拆分", 1 "按长度拆分".
const QStringList &DivideStyleCaptions();
// Separators 0 "逗号(,)", 1 "TAB(0x09)", 2 "分号(;)".
const QStringList &DivideSeparatorCaptions();
// "COM1" .. "COM24".
const QStringList &ComPortNames();
// "115200", "57600", "38400", "19200", "9600".
const QStringList &ComBaudRates();

// ---- check characters of the expressions and checks ------------------------

// Weights 3, 1, 3, ... from the last character; characters other than "0".."9"
// count 0. "0" for the empty text.
QString Mod10CheckDigit(const QString &s);
// Over "0123456789ABCDEFGHJKLMNPQRSTUVWXYZ"; "error" when a character is not in it.
QString Mod34CheckChar(const QString &s);
// The length as decimal text below 18 characters; else a letter from the
// digits of the first 18 characters.
QString KeskCheckChar(const QString &s);

class TLabelPara {
public:
    TLabelPara(const QString &aName = QString(), const QString &aValue = QString(), int aIdx = 0)
        : Name(aName), Value(aValue), Idx(aIdx) {}
    void Save2Node(pugi::xml_node node) const;
    void Load4Node(const pugi::xml_node &node);

    QString Name;
    QString Value;
    int Idx = 0;
};

class TLabelSN {
public:
    explicit TLabelSN(const QString &aName = QString()) : Name(aName) {}
    void Save2Node(pugi::xml_node node) const;
    void Load4Node(const pugi::xml_node &node);
    void SaveCur();
    void LoadCur();
    // Whether the counter has passed ValueLast and its end action stops printing.
    bool IsEnd();
    // Advances ValueCur by nCnt steps, once more when LastJump4 is set and the
    // value ends in "4"; with ActionEnd 1 the text ValueLast goes back to
    // ValueFirst. A down counter stops at zero.
    void NextValue(int nCnt);
    // Whether sCur is a value this counter may take: only characters of its
    // alphabet, within its bounds in digit order, at most SNLen characters.
    bool CheckSNValue(const QString &sCur) const;
    // The alphabet of the counter's style: the style's own for 0..3, CharsUsed
    // for 4, empty for any other style.
    QString Alphabet() const;

private:
    // Sets CharsUsed for styles 0..3 and returns the alphabet counting uses;
    // one of fewer than two characters raises the illegal-character error.
    QString CountingAlphabet();

    QString ValueCur_o;
    // A down step that would have gone below zero stopped at zero: the counter
    // has passed any last value, "0" included.
    bool FPastZero = false;
    bool FPastZero_o = false;

public:
    QString Name;
    QString Prefix;
    QString Suffix;
    int SNLen = 5;
    QString ValueFirst = QStringLiteral("1");
    int ValueStep = 1;
    QString ValueLast = QStringLiteral("999");
    QString ValueCur = QStringLiteral("1");
    int ActionEnd = 0;
    bool LastJump4 = false;
    int Style = 0;
    QString CharsUsed;
    int IsUsed = 0;
};

class TLabelScanSet {
public:
    void Save2Node(pugi::xml_node node) const;
    void Load4Node(const pugi::xml_node &node);

    QString ParaName;
    int EnableCom = 0;
    int ComPort = 0;
    int ComBaud = 0;
    int RepeatCnt = 1;
    QString Prefix;
    QString Suffix;
    int IsSave = 0;
    QString FileName;
    int Len = 0;
    int BatchCnt = 1;
};

class TLabelSearchSet {
public:
    void Save2Node(pugi::xml_node node) const;
    void Load4Node(const pugi::xml_node &node);

    int TableIndex = 0;
    QString FieldName;
    int EnableCom = 0;
    int ComPort = 0;
    int ComBaud = 0;
    int RepeatCnt = 1;
};

// The password a new SQL data source starts with, and the one a label file
// without a "Password" element reads: the setting "SqlPassword" of the
// settings (TGSET) when they exist, else the same default. Setting it
// changes the setting (saved with the settings' next WriteSetting).
QString DefaultSqlPassword();
void SetDefaultSqlPassword(const QString &password);

class TLabelSql {
public:
    TLabelSql();
    void Save2Node(pugi::xml_node node) const;
    void Load4Node(const pugi::xml_node &node);

    int DriverID = 0;
    QString Server = QStringLiteral("127.0.0.1");
    QString Database = QStringLiteral("NorthWind");
    QString UserName = QStringLiteral("sa");
    QString Password;
    int BeginPos = 0;
    int RecNo = 0;
    int RecStep = 1;
    int EnableWrite = 0;
    QStringList SqlRead;
    QStringList SqlWrite;
    int FailTime = 0;
};

class TLabelTxtData {
public:
    void Save2Node(pugi::xml_node node) const;
    void Load4Node(const pugi::xml_node &node);
    void SavePos() { OldPos = CurPos; }
    void LoadPos() { CurPos = OldPos; }
    // ',' for 0 and for any index outside 1..3, TAB for 1, ';' for 2, '|' for 3.
    QChar DelimiterChar() const;
    // The records of FileName, one text each: with the comma delimiter those
    // of comma-separated text with quoting (a quoted value may span lines),
    // with any other its lines. An unreadable file raises.
    QStringList ReadRecords() const;
    // Value n (from 0) of one of those records: comma-separated with quoting
    // for the comma, else split at the delimiter with empty values kept. A
    // value past the record's end is the empty text.
    QString FieldOf(const QString &record, qsizetype n) const;

    QString FileName;
    int Delimeter = 0;
    int BeginPos = 0;
    int RecStep = 1;
    int CurPos = 0;
    int OldPos = 0;
};

class TLabelBatchGenNoRepeat {
public:
    void Save2Node(pugi::xml_node node) const;
    void Load4Node(const pugi::xml_node &node);

    int FieldIndex = 0;
    QString Prefix1, Prefix2, Prefix3;
    QString Suffix1, Suffix2, Suffix3;
    int IsDate1 = 0, IsDate2 = 0;
    int DateFmt1 = 0, DateFmt2 = 0;
    int SNLen = 5;
    QString ValueFirst = QStringLiteral("1");
    int ValueStep = 1;
    int Count = 100;
    int Style = 0;
    QString CharsUsed;
};

class TLabelSaveItem {
public:
    TLabelSaveItem(const QString &aFieldName = QString(), const QString &aCaption = QString(),
                   const QString &aText = QString())
        : FieldName(aFieldName), Caption(aCaption), Text(aText) {}
    void Save2Node(pugi::xml_node node) const;
    void Load4Node(const pugi::xml_node &node);

    QString FieldName;
    QString Caption;
    QString Text;
    QString Value;
};

class TLabelExp {
public:
    void Save2Node(pugi::xml_node node) const;
    void Load4Node(const pugi::xml_node &node);
    void DoAction();

    QString Name;
    QString CacuAction;
    QString ParaA, ParaB, ParaC;
    QString ParaA_Value, ParaB_Value, ParaC_Value;
    QString Value;
    QString SonExps;
};

class TLabelCheck {
public:
    void Save2Node(pugi::xml_node node) const;
    void Load4Node(const pugi::xml_node &node);
    bool DoCheck(QString &sErr) const;

    QString Name;
    QString CheckAction;
    QString ParaA;
    QString MinV;
    QString MaxV;
    QString ParaA_Value;
};

class TLabelScanStrategyItem {
public:
    TLabelScanStrategyItem(int aIdx = 0, int aLen = 0, const QString &aParaName = QString())
        : Idx(aIdx), Len(aLen), ParaName(aParaName) {}
    void Save2Node(pugi::xml_node node) const;
    void Load4Node(const pugi::xml_node &node);

    int Idx = 0;
    int Len = 0;
    QString ParaName;
};

class TLabelScanStrategy {
public:
    void Save2Node(pugi::xml_node node) const;
    void Load4Node(const pugi::xml_node &node);

    bool Enable = false;
    int DivideCnt = 1;
    int DivideStyle = 0;
    int DivideSeparator = 0;
    std::vector<std::unique_ptr<TLabelScanStrategyItem>> StrategyItems;
};
