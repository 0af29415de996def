#include "automation/data/UBatchGenNoRepeat.h"

#include "automation/kit/UVecIntegerEdit.h"
#include "automation/kit/UWinKit.h"
#include "label/store/UDMAccess.h"
#include "label/store/UDMBar.h"
#include "label/settings/UGSet.h"
#include "label/UHelperPub.h"
#include "label/document/ULabelPrint.h"
#include "label/document/ULabelRecords.h"
#include "platform/PlatformErrors.h"
#include "platform/PlatformLocale.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <climits>

// ---- the generator ------------------------------------------------------------------------

QString BatchGenAlphabet(int style, const QString &charsUsed)
{
    switch (style) {
    case 0: return QStringLiteral("0123456789");
    case 1: return QStringLiteral("0123456789ABCDEF");
    case 2: return QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    case 3: return QStringLiteral("0123456789ABCDEFGHJKLMNPQRSTUVWXYZ");
    case 4: return DistinctSortedChars(charsUsed.trimmed());
    default: return QString();
    }
}

void BatchGenCheck(const TBatchGenInput &input, const TBatchGenMessages &messages, QString *charsShown)
{
    QString shown = input.CharsUsed;
    auto show = [&](const QString &text) {
        shown = text;
        if (charsShown)
            *charsShown = text;
    };
    show(shown);
    if (input.Style == 4) {
        const QString custom = input.CharsUsed.trimmed();
        if (custom.isEmpty())
            throw Exception(messages.CharacterCannotEmpty);
        show(SortCsvText(custom));
        if (shown.size() < 2)
            throw Exception(messages.CharacterNum2);
    }
    const QString alphabet = BatchGenAlphabet(input.Style, shown);
    if (input.Style == 4) {
        show(alphabet);
        // one distinct character cannot count
        if (alphabet.size() < 2)
            throw Exception(messages.CharacterNum2);
    }
    const QString start = input.Start.trimmed();
    if (start.isEmpty())
        throw Exception(messages.CurValueCannotEmpty);
    for (QChar c : start)
        if (!alphabet.contains(c))
            throw Exception(messages.CurValueError);
    if (StrToIntDef(input.Step.trimmed(), 0) == 0)
        throw Exception(messages.StepCannotEmpty);
    if (StrToIntDef(input.Len.trimmed(), 0) < start.size())
        throw Exception(messages.LengthError);
}

void BatchGenCheck(TLabelBatchGenNoRepeat &set, const TBatchGenMessages &messages)
{
    QString shown;
    const TBatchGenInput input{set.Style, set.CharsUsed, set.ValueFirst, QString::number(set.ValueStep),
                               QString::number(set.SNLen)};
    BatchGenCheck(input, messages, &shown);
    if (set.Style == 4)
        set.CharsUsed = shown;
}

TBatchGenResult BatchGenerate(TLabelBatchGenNoRepeat &set, TDataSetRef table)
{
    TBatchGenResult result;
    const QString alphabet = BatchGenAlphabet(set.Style, set.CharsUsed);
    const QChar fill = set.Style > 3 && !set.CharsUsed.isEmpty() ? set.CharsUsed.at(0) : QChar(u'0');
    const QString prefix = set.Prefix1 + set.Prefix2 + set.Prefix3;
    const QString suffix = set.Suffix1 + set.Suffix2 + set.Suffix3;
    // the start value as the checks read it, without blanks around
    QString v = set.ValueFirst.trimmed();
    TTransferDataSet &ds = *table;
    try {
        TTransferRun run(ds);
        const QString fieldName = QStringLiteral("field%1").arg(set.FieldIndex + 1);
        const int field = ds.FieldIndex(fieldName);
        if (field < 0)
            throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(fieldName));
        const std::vector<int> fields{field};
        std::vector<QVariant> values(1);
        for (int i = 0; i < set.Count; ++i) {
            // the counting part, left-filled to the length (a longer value is not cut)
            const QString part = v.size() < set.SNLen ? QString(set.SNLen - v.size(), fill) + v : v;
            values[0] = prefix + part + suffix;
            v = NextSNValue(v, set.ValueStep, alphabet);
            ds.AppendRow(fields, values);
            ++result.Appended;
        }
        run.Finish();
    } catch (const Exception &e) {
        if (dynamic_cast<const EDatabaseUniqueError *>(&e) || e.Message().contains(QLatin1String("UNIQUE constraint"))) {
            result.Message = QStringLiteral("字段%1不允许有重复数据").arg(set.FieldIndex + 1);
            result.Caption = QStringLiteral("错误");
        } else {
            result.Message = e.Message();
        }
    }
    set.ValueFirst = v;
    return result;
}

QStringList BatchGenDateFormats()
{
    return {QStringLiteral("yyyymmdd"), QStringLiteral("mmddyyyy"), QStringLiteral("ddmmyyyy"),
            QStringLiteral("yymmdd"),   QStringLiteral("mmddyy"),   QStringLiteral("ddmmyy"),
            QStringLiteral("mmdd"),     QStringLiteral("ddmm"),     QStringLiteral("week")};
}

QString BatchGenDateText(const QString &format, const QDateTime &now)
{
    if (format == QLatin1String("week"))
        return QStringLiteral("%1").arg(now.date().weekNumber(), 2, 10, QChar(u'0'));
    return TLabelPrint::DateCodeValue(format, now);
}

// ---- the dialog ---------------------------------------------------------------------------

namespace {

QLineEdit *Edit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

QLabel *Caption(QWidget *parent, const char *name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

kit::TCloseUpComboBox *Combo(QWidget *parent, const char *name, const QStringList &items)
{
    auto *c = new kit::TCloseUpComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->addItems(items);
    return c;
}

QSpinBox *Spin(QWidget *parent, const char *name, int min)
{
    auto *s = new QSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(min, INT_MAX);
    kit::PassWheelToParent(s);
    return s;
}

int Clamped(int index, const QComboBox *combo) { return std::clamp(index, 0, std::max(0, combo->count() - 1)); }

} // namespace

TFmBatchGenNoRepeat::TFmBatchGenNoRepeat(QWidget *parent) : TVoskForm(parent)
{
    setObjectName(QStringLiteral("FmBatchGenNoRepeat"));
    setWindowTitle(QStringLiteral("批量生成数据-防重复"));
    sMsgCharacterCannotEmpty = TBatchGenMessages().CharacterCannotEmpty;
    sMsgCharacterNum2 = TBatchGenMessages().CharacterNum2;
    sMsgCurValueCannotEmpty = TBatchGenMessages().CurValueCannotEmpty;
    sMsgCurValueError = TBatchGenMessages().CurValueError;
    sMsgStepCannotEmpty = TBatchGenMessages().StepCannotEmpty;
    sMsgLengthError = TBatchGenMessages().LengthError;

    QStringList fields;
    for (int i = 1; i <= 20; ++i)
        fields << QStringLiteral("字段%1").arg(i);
    LabelField = Caption(this, "LabelField", QStringLiteral("字段"));
    cmbFieldName = Combo(this, "cmbFieldName", fields);
    LabelPrefix1 = Caption(this, "LabelPrefix1", QStringLiteral("前缀1"));
    LabelPrefix2 = Caption(this, "LabelPrefix2", QStringLiteral("前缀2"));
    LabelPrefix3 = Caption(this, "LabelPrefix3", QStringLiteral("前缀3"));
    LabelSuffix1 = Caption(this, "LabelSuffix1", QStringLiteral("后缀1"));
    LabelSuffix2 = Caption(this, "LabelSuffix2", QStringLiteral("后缀2"));
    LabelSuffix3 = Caption(this, "LabelSuffix3", QStringLiteral("后缀3"));
    txtPrefix1 = Edit(this, "txtPrefix1");
    txtPrefix2 = Edit(this, "txtPrefix2");
    txtPrefix3 = Edit(this, "txtPrefix3");
    txtSuffix1 = Edit(this, "txtSuffix1");
    txtSuffix2 = Edit(this, "txtSuffix2");
    txtSuffix3 = Edit(this, "txtSuffix3");
    ckIsDate1 = new QCheckBox(QStringLiteral("日期"), this);
    ckIsDate1->setObjectName(QStringLiteral("ckIsDate1"));
    ckIsDate2 = new QCheckBox(QStringLiteral("日期"), this);
    ckIsDate2->setObjectName(QStringLiteral("ckIsDate2"));
    cmbDateFmt1 = Combo(this, "cmbDateFmt1", BatchGenDateFormats());
    cmbDateFmt2 = Combo(this, "cmbDateFmt2", BatchGenDateFormats());
    btGetDate1 = new QPushButton(kit::Icon(QStringLiteral("view-calendar")), QString(), this);
    btGetDate1->setObjectName(QStringLiteral("btGetDate1"));
    btGetDate2 = new QPushButton(kit::Icon(QStringLiteral("view-calendar")), QString(), this);
    btGetDate2->setObjectName(QStringLiteral("btGetDate2"));
    LabelLen = Caption(this, "LabelLen", QStringLiteral("变化数据长度"));
    txtLen = new TVecIntegerEdit(this);
    txtLen->setObjectName(QStringLiteral("txtLen"));
    LabelInitValue = Caption(this, "LabelInitValue", QStringLiteral("变化数据初始值"));
    txtStart = Edit(this, "txtStart");
    LabelStep = Caption(this, "LabelStep", QStringLiteral("变化增量"));
    txtStep = Spin(this, "txtStep", INT_MIN + 1);
    LabelNum = Caption(this, "LabelNum", QStringLiteral("生成数据笔数"));
    txtCnt = Spin(this, "txtCnt", 0);
    LabelRadix = Caption(this, "LabelRadix", QStringLiteral("进制"));
    cmbStyle = Combo(this, "cmbStyle", {});
    LabelChars = Caption(this, "LabelChars", QStringLiteral("字符序列"));
    txtCharsUsed = Edit(this, "txtCharsUsed");
    FillStyles();

    ActionOK = new QAction(kit::Icon(QStringLiteral("dialog-ok")), QStringLiteral("确定"), this);
    ActionOK->setObjectName(QStringLiteral("ActionOK"));
    ActionCancel = new QAction(kit::Icon(QStringLiteral("dialog-cancel")), QStringLiteral("取消"), this);
    ActionCancel->setObjectName(QStringLiteral("ActionCancel"));
    auto *btOK = new QPushButton(this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setDefault(true);
    auto *btCancel = new QPushButton(this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    // the buttons show their actions' captions and icons
    auto bind = [](QPushButton *b, QAction *a) {
        auto sync = [b, a] {
            b->setText(a->text());
            b->setIcon(a->icon());
        };
        sync();
        connect(a, &QAction::changed, b, sync);
        connect(b, &QPushButton::clicked, a, &QAction::trigger);
    };
    bind(btOK, ActionOK);
    bind(btCancel, ActionCancel);

    auto *grid = new QGridLayout;
    auto row = [&](int r, QLabel *l1, QWidget *w1, QLabel *l2, QWidget *w2) {
        grid->addWidget(l1, r, 0);
        grid->addWidget(w1, r, 1);
        grid->addWidget(l2, r, 2);
        grid->addWidget(w2, r, 3);
    };
    auto dated = [this](QLineEdit *edit, QCheckBox *check, QComboBox *format, QPushButton *button) {
        auto *box = new QWidget(this);
        auto *h = new QHBoxLayout(box);
        h->setContentsMargins(0, 0, 0, 0);
        edit->setMinimumWidth(120);
        h->addWidget(edit, 1);
        h->addWidget(check);
        h->addWidget(format);
        h->addWidget(button);
        return box;
    };
    grid->addWidget(LabelField, 0, 0);
    grid->addWidget(cmbFieldName, 0, 1);
    row(1, LabelPrefix1, txtPrefix1, LabelSuffix1, txtSuffix1);
    row(2, LabelPrefix2, dated(txtPrefix2, ckIsDate1, cmbDateFmt1, btGetDate1), LabelSuffix2,
        dated(txtSuffix2, ckIsDate2, cmbDateFmt2, btGetDate2));
    row(3, LabelPrefix3, txtPrefix3, LabelSuffix3, txtSuffix3);
    row(4, LabelLen, txtLen, LabelInitValue, txtStart);
    row(5, LabelStep, txtStep, LabelNum, txtCnt);
    row(6, LabelRadix, cmbStyle, LabelChars, txtCharsUsed);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btOK);
    buttons->addWidget(btCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    connect(btGetDate1, &QPushButton::clicked, this,
            kit::Guarded([this] { GetDate(ckIsDate1, cmbDateFmt1, txtPrefix2); }));
    connect(btGetDate2, &QPushButton::clicked, this,
            kit::Guarded([this] { GetDate(ckIsDate2, cmbDateFmt2, txtSuffix2); }));
    connect(ActionOK, &QAction::triggered, this, kit::Guarded([this] { ActionOKExecute(); }));
    connect(ActionCancel, &QAction::triggered, this, kit::Guarded([this] { reject(); }));

    UpdateMsg();
    kit::TrackLanguage(this, [this] { UpdateMsg(); });
}

void TFmBatchGenNoRepeat::FillStyles()
{
    const bool chinese = !GSet() || GSet()->Language == QLatin1String("CHINESE");
    const QStringList items =
        chinese ? QStringList{QStringLiteral("十进制(0-9)"), QStringLiteral("十六进制(0-9,A-F)"),
                              QStringLiteral("36进制(0-9,A-Z)"), QStringLiteral("34进制(0-9,A-Z,去IO)"),
                              QStringLiteral("自定义")}
                : QStringList{QStringLiteral("Decimal(0-9)"), QStringLiteral("Hexadecimal(0-9,A-F)"),
                              QStringLiteral("Base 36(0-9,A-Z)"), QStringLiteral("Base 34(0-9,A-Z,去IO)"),
                              QStringLiteral("User define")};
    const int index = cmbStyle->currentIndex();
    cmbStyle->clear();
    cmbStyle->addItems(items);
    cmbStyle->setCurrentIndex(std::max(0, index));
}

void TFmBatchGenNoRepeat::UpdateMsg()
{
    const TLangSection lang("FmBatchGenNoRepeat");
    sMsgCharacterCannotEmpty = lang.Text("sMsgCharacterCannotEmpty", QStringLiteral("字符序列不能为空"));
    sMsgCharacterNum2 = lang.Text("sMsgCharacterNum2", QStringLiteral("字符序列字符数量不能小于2"));
    sMsgCurValueCannotEmpty = lang.Text("sMsgCurValueCannotEmpty", QStringLiteral("当前值不能为空"));
    sMsgCurValueError = lang.Text("sMsgCurValueError", QStringLiteral("当前值存在不合法字符"));
    sMsgStepCannotEmpty = lang.Text("sMsgStepCannotEmpty", QStringLiteral("变化增量不能为0"));
    sMsgLengthError = lang.Text("sMsgLengthError", QStringLiteral("当前值长度不能<序列号长度"));
    FillStyles();
    // without the section the captions keep the dialog's own texts
    if (!lang.Exists())
        return;
    lang.Caption(this, "Caption", QStringLiteral("批量生成数据"));
    lang.Caption(LabelField, "LabelField", QStringLiteral("字段"));
    lang.Caption(LabelPrefix1, "LabelPrefix1", QStringLiteral("前缀1"));
    lang.Caption(LabelPrefix2, "LabelPrefix2", QStringLiteral("前缀2"));
    lang.Caption(LabelPrefix3, "LabelPrefix3", QStringLiteral("前缀3"));
    lang.Caption(LabelSuffix1, "LabelSuffix1", QStringLiteral("后缀1"));
    lang.Caption(LabelSuffix2, "LabelSuffix2", QStringLiteral("后缀2"));
    lang.Caption(LabelSuffix3, "LabelSuffix3", QStringLiteral("后缀3"));
    lang.Caption(LabelLen, "LabelLen", QStringLiteral("变化数据长度"));
    lang.Caption(LabelInitValue, "LabelInitValue", QStringLiteral("变化数据初始值"));
    lang.Caption(LabelStep, "LabelStep", QStringLiteral("变化增量"));
    lang.Caption(LabelRadix, "LabelRadix", QStringLiteral("进制"));
    lang.Caption(LabelChars, "LabelChars", QStringLiteral("字符序列"));
    lang.Caption(LabelNum, "LabelNum", QStringLiteral("生成数据笔数"));
    lang.Caption(ckIsDate1, "ckIsDate1", QStringLiteral("日期"));
    lang.Caption(ckIsDate2, "ckIsDate2", QStringLiteral("日期"));
    lang.Caption(ActionOK, "ActionOK", QStringLiteral("确定"));
    lang.Caption(ActionCancel, "ActionCancel", QStringLiteral("取消"));
    const QString field = lang.Text("sMsgField", QStringLiteral("字段"));
    for (int i = 0; i < cmbFieldName->count(); ++i)
        cmbFieldName->setItemText(i, field + QString::number(i + 1));
}

TBatchGenMessages TFmBatchGenNoRepeat::Messages() const
{
    TBatchGenMessages m;
    m.CharacterCannotEmpty = sMsgCharacterCannotEmpty;
    m.CharacterNum2 = sMsgCharacterNum2;
    m.CurValueCannotEmpty = sMsgCurValueCannotEmpty;
    m.CurValueError = sMsgCurValueError;
    m.StepCannotEmpty = sMsgStepCannotEmpty;
    m.LengthError = sMsgLengthError;
    return m;
}

void TFmBatchGenNoRepeat::SetData(TLabelBatchGenNoRepeat *aLabelBatchGenNoRepeat, TLabelPrint *aLabelPrint)
{
    aSet = aLabelBatchGenNoRepeat;
    aLabel = aLabelPrint;
    ReadSetting();
}

void TFmBatchGenNoRepeat::ReadSetting()
{
    if (!aSet)
        return;
    cmbFieldName->setCurrentIndex(Clamped(aSet->FieldIndex, cmbFieldName));
    txtPrefix1->setText(aSet->Prefix1);
    txtPrefix2->setText(aSet->Prefix2);
    txtPrefix3->setText(aSet->Prefix3);
    txtSuffix1->setText(aSet->Suffix1);
    txtSuffix2->setText(aSet->Suffix2);
    txtSuffix3->setText(aSet->Suffix3);
    ckIsDate1->setChecked(aSet->IsDate1 != 0);
    ckIsDate2->setChecked(aSet->IsDate2 != 0);
    cmbDateFmt1->setCurrentIndex(Clamped(aSet->DateFmt1, cmbDateFmt1));
    cmbDateFmt2->setCurrentIndex(Clamped(aSet->DateFmt2, cmbDateFmt2));
    txtLen->SetShown(QString::number(aSet->SNLen));
    txtStart->setText(aSet->ValueFirst.trimmed());
    txtStep->setValue(aSet->ValueStep);
    txtCnt->setValue(std::max(0, aSet->Count));
    cmbStyle->setCurrentIndex(Clamped(aSet->Style, cmbStyle));
    txtCharsUsed->setText(aSet->CharsUsed);
}

void TFmBatchGenNoRepeat::SaveSetting()
{
    if (!aSet)
        return;
    auto intOr = [](const QString &text, int def) {
        bool ok = false;
        const int v = text.trimmed().toInt(&ok);
        return ok ? v : def;
    };
    aSet->FieldIndex = std::max(0, cmbFieldName->currentIndex());
    aSet->Prefix1 = txtPrefix1->text().trimmed();
    aSet->Prefix2 = txtPrefix2->text().trimmed();
    aSet->Prefix3 = txtPrefix3->text().trimmed();
    aSet->Suffix1 = txtSuffix1->text().trimmed();
    aSet->Suffix2 = txtSuffix2->text().trimmed();
    aSet->Suffix3 = txtSuffix3->text().trimmed();
    aSet->IsDate1 = ckIsDate1->isChecked() ? 1 : 0;
    aSet->IsDate2 = ckIsDate2->isChecked() ? 1 : 0;
    aSet->DateFmt1 = std::max(0, cmbDateFmt1->currentIndex());
    aSet->DateFmt2 = std::max(0, cmbDateFmt2->currentIndex());
    aSet->SNLen = intOr(txtLen->text(), 5);
    aSet->ValueFirst = txtStart->text();
    aSet->ValueStep = intOr(txtStep->text(), 1);
    aSet->Count = intOr(txtCnt->text(), 100);
    aSet->Style = std::max(0, cmbStyle->currentIndex());
    aSet->CharsUsed = txtCharsUsed->text().trimmed();
}

void TFmBatchGenNoRepeat::GetDate(QCheckBox *check, kit::TCloseUpComboBox *format, QLineEdit *target)
{
    SaveSetting();
    if (check->isChecked())
        target->setText(BatchGenDateText(format->currentText(), plat::Now()));
    SaveSetting();
}

void TFmBatchGenNoRepeat::ActionOKExecute()
{
    const TBatchGenInput input{cmbStyle->currentIndex(), txtCharsUsed->text(), txtStart->text(), txtStep->text(),
                               txtLen->text()};
    QString shown;
    try {
        BatchGenCheck(input, Messages(), &shown);
    } catch (...) {
        if (input.Style == 4 && !shown.isNull())
            txtCharsUsed->setText(shown);
        throw;
    }
    if (input.Style == 4)
        txtCharsUsed->setText(shown);
    SaveSetting();
    TDataCursor *table = FTable ? FTable : (dmBar ? dmBar->qrS() : nullptr);
    if (!table)
        throw Exception(QStringLiteral("No data table"));
    const TBatchGenResult result = BatchGenerate(*aSet, *table);
    if (!result.Message.isEmpty())
        ShowMsg(result.Message, result.Caption);
    txtStart->setText(aSet->ValueFirst);
    accept();
}

void TFmBatchGenNoRepeat::done(int result)
{
    // closing by either way stores the controls
    SaveSetting();
    TVoskForm::done(result);
}

int ShowBatchGenNoRepeat(TLabelBatchGenNoRepeat &aSet, TLabelPrint *aLabel, TDataCursor *table)
{
    QPointer<TFmBatchGenNoRepeat> fm = new TFmBatchGenNoRepeat;
    fm->setAttribute(Qt::WA_DeleteOnClose);
    fm->SetTable(table);
    fm->SetData(&aSet, aLabel);
    const int result = kit::ExecDialog(*fm);
    // the dialog frees itself when it closes; one answered without closing goes too
    if (fm)
        fm->deleteLater();
    return result;
}
