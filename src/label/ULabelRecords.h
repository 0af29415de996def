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
    void SaveCur() { ValueCur_o = ValueCur; }
    void LoadCur() { ValueCur = ValueCur_o; }
    bool IsEnd();
    void NextValue(int nCnt);
    bool CheckSNValue(const QString &sCur);
    // The alphabet of the counter's style (CharsUsed for the custom style).
    QString Alphabet() const;

private:
    QString ValueCur_o;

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

// The default password of a new SQL data source (a setting, not a constant of
// the code; see TLabelSql).
QString DefaultSqlPassword();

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
    bool DoCheck(QString &sErr);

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
