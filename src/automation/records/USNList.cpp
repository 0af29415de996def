/*
 * Lists a label's serial-number counters in an in-memory table. SetList copies the document's list
 * into rows. Add fills a row with defaults and Edit opens the row dialog on the current row. Every
 * posted row must pass memSNBeforePost, which throws the first message whose check fails. Delete
 * refuses a counter whose name the document reports as in use. On close, FormClose rebuilds the
 * document's list from the rows and marks the document modified only when its saved form changed.
 * UpdateMsg sets all texts, including the end-action and style names the grid and the row dialog
 * show.
 */
#include "automation/records/USNList.h"

#include "automation/kit/UMainLink.h"
#include "automation/records/URecordEdit.h"
#include "automation/records/USNEdit.h"
#include "automation/kit/UWinKit.h"
#include "label/UHelperPub.h"

#include <QAction>
#include <QHeaderView>
#include <QLayout>
#include <QScrollBar>
#include <QTableView>

namespace {
const QString kName = QStringLiteral("NAME");
const QString kPrefix = QStringLiteral("Prefix");
const QString kSuffix = QStringLiteral("Suffix");
const QString kSNLen = QStringLiteral("SNLen");
const QString kValueFirst = QStringLiteral("ValueFirst");
const QString kValueStep = QStringLiteral("ValueStep");
const QString kValueLast = QStringLiteral("ValueLast");
const QString kValueCur = QStringLiteral("ValueCur");
const QString kActionEnd = QStringLiteral("ActionEnd");
const QString kLastJump4 = QStringLiteral("LastJump4");
const QString kStyle = QStringLiteral("Style");
const QString kCharUsed = QStringLiteral("CharUsed");

// The built-in texts of the messages sMsg1 .. sMsg20.
const char *const kBuiltInMsg[21] = {
    "",
    "该序号已被使用,无法删除",
    "字符序列不能为空",
    "字符序列字符数量不能小于2",
    "起始值不能为空",
    "起始值存在不合法字符",
    "结束值不能为空",
    "结束值存在不合法字符",
    "当前值不能为空",
    "当前值存在不合法字符",
    "每次增加值不能为0",
    "当每次增加值大于0时, 起始值不能大于结束值",
    "当每次增加值小于0时, 起始值不能小于结束值",
    "当每次增加值大于0时, 当前值不能大于结束值",
    "当每次增加值小于0时, 当前值不能小于结束值",
    "当每次增加值大于0时, 起始值不能大于当前值",
    "当每次增加值小于0时, 起始值不能小于当前值",
    "起始值长度不能大于序列号长度",
    "结束值长度不能大于序列号长度",
    "当前值长度不能大于序列号长度",
    "不能为空",
};

// Before the list first shows, its width takes every column in (the screen
// bounds it when it shows).
void WidenToColumns(QWidget *form, QTableView *grid)
{
    // Only acts before the first show; once visible, the user's size is kept.
    if (form->isVisible())
        return;
    // Activating the layout first gives the grid its real width inside the form, so form width
    // minus grid width is the margin around the grid.
    if (QLayout *layout = form->layout())
        layout->activate();
    // For example: header 900, frame 1, scroll bar 17, form 980 and grid 960 give 900 + 2 + 17 +
    // 20 = 939, which is not above 980, so no resize happens.
    const int need = grid->horizontalHeader()->length() + 2 * grid->frameWidth() +
                     grid->verticalScrollBar()->sizeHint().width() + form->width() - grid->width();
    if (need > form->width())
        form->resize(need, form->height());
}

bool AllIn(const QString &s, const QString &alphabet)
{
    // An empty string passes, which is why the callers check emptiness separately.
    return std::all_of(s.begin(), s.end(), [&](QChar c) { return alphabet.contains(c); });
}
} // namespace

TFmSNList::TFmSNList(QWidget *parent)
    : TMemListForm({kName, kPrefix, kSuffix, kSNLen, kValueFirst, kValueStep, kValueLast, kValueCur, kActionEnd, kLastJump4,
                    kStyle, kCharUsed},
                   "memSN", parent)
{
    setObjectName(QStringLiteral("FmSNList"));
    setWindowTitle(QStringLiteral("序列号"));
    resize(980, 420);

    // memSN is an alias of the base table. The posting checks are attached here, so they run on
    // every post from a row dialog.
    memSN = FMem;
    memSN->SetCheckField(kLastJump4);
    memSN->BeforePost = [this](TMemData &data) { memSNBeforePost(data); };

    ActionClose = AddExitAction("ActionClose");
    FEditOnAnyDoubleClick = true;
    kit::TrackLanguage(this, [this] { UpdateMsg(); });
    UpdateMsg();
    // Columns are fitted after UpdateMsg has set the field captions, so the header texts count
    // toward the widths.
    grid->FitColumns(64);
    WidenToColumns(this, grid);
}

void TFmSNList::SetList(TOwnList<TLabelSN> *alist, TLabelPrint *aLabelPrint)
{
    list = alist;
    m_LabelPrint = aLabelPrint;
    // With a null list, the table stays empty and FormClose writes nothing.
    memSN->Clear();
    if (!list)
        return;
    // loading stores the rows as they are: the posting checks are for edits
    for (const auto &sn : *list)
        memSN->AppendRecord({{kName, sn->Name},
                             {kPrefix, sn->Prefix},
                             {kSuffix, sn->Suffix},
                             {kSNLen, sn->SNLen},
                             {kValueFirst, sn->ValueFirst},
                             {kValueStep, sn->ValueStep},
                             {kValueLast, sn->ValueLast},
                             {kValueCur, sn->ValueCur},
                             {kActionEnd, sn->ActionEnd},
                             {kLastJump4, sn->LastJump4},
                             {kStyle, sn->Style},
                             {kCharUsed, sn->CharsUsed}});
    // Makes the first row in the grid's order current, so Edit and Delete act on it.
    memSN->SetRecNo(memSN->RecordOfRow(0));
    grid->FitColumns(64);
    WidenToColumns(this, grid);
}

void TFmSNList::memSNBeforePost(TMemData &data)
{
    // Runs as each row is posted; a throw refuses the post, and the row dialog stays open showing
    // the message. The order of the checks decides which message appears when several fail.
    auto text = [&](const QString &field) { return data.Field(field).toString(); };
    // 1. the fields that must be filled
    for (const QString &field : {kName, kSNLen, kValueFirst, kValueStep, kValueLast})
        if (text(field).isEmpty())
            throw Exception(memSN->Caption(field) + Msg(20));
    // 2. no current value: the first one
    if (text(kValueCur).isEmpty())
        data.SetField(kValueCur, text(kValueFirst));
    // A missing or unreadable style becomes -1, which is none of 0–4, so it takes neither the
    // custom branch nor, probably, a usable alphabet.
    const int style = MemInt(data.Field(kStyle), -1);
    // 3. the custom character set
    if (style == 4) {
        if (text(kCharUsed).isEmpty())
            throw Exception(Msg(2));
        // The stored set is replaced by its sorted form before its length is checked.
        data.SetField(kCharUsed, SortCsvText(text(kCharUsed)));
        if (text(kCharUsed).size() < 2)
            throw Exception(Msg(3));
    }
    // 4. the alphabet; the custom one reduced to its distinct characters in
    // code order, as the counter counts with it
    QString alphabet = SNStyleAlphabet(style);
    if (style == 4) {
        // Duplicates only count once. For example, "AA" passes the length check above with size 2
        // but reduces to "A" here and fails with message 3.
        alphabet = DistinctSortedChars(text(kCharUsed));
        data.SetField(kCharUsed, alphabet);
        // one distinct character cannot count
        if (alphabet.size() < 2)
            throw Exception(Msg(3));
    }
    // 5. the three values in the alphabet (exact characters)
    const QString first = text(kValueFirst), last = text(kValueLast), cur = text(kValueCur);
    if (first.isEmpty())
        throw Exception(Msg(4));
    if (!AllIn(first, alphabet))
        throw Exception(Msg(5));
    if (last.isEmpty())
        throw Exception(Msg(6));
    if (!AllIn(last, alphabet))
        throw Exception(Msg(7));
    if (cur.isEmpty())
        throw Exception(Msg(8));
    if (!AllIn(cur, alphabet))
        throw Exception(Msg(9));
    // 6. the step
    const int step = MemInt(data.Field(kValueStep), 0);
    if (step == 0)
        throw Exception(Msg(10));
    // 7. the order of the values, by their digits as the counter compares them
    const int firstLast = CompareSNDigits(first, last, alphabet);
    const int curLast = CompareSNDigits(cur, last, alphabet);
    const int firstCur = CompareSNDigits(first, cur, alphabet);
    // Taken together, a positive step requires first ≤ current ≤ last and a negative step requires
    // first ≥ current ≥ last, compared digit by digit in the alphabet. The defaults 1, 1 and 99999
    // with step 1 pass.
    if (step > 0 && firstLast > 0)
        throw Exception(Msg(11));
    if (step < 0 && firstLast < 0)
        throw Exception(Msg(12));
    if (step > 0 && curLast > 0)
        throw Exception(Msg(13));
    if (step < 0 && curLast < 0)
        throw Exception(Msg(14));
    if (step > 0 && firstCur > 0)
        throw Exception(Msg(15));
    if (step < 0 && firstCur < 0)
        throw Exception(Msg(16));
    // 8. the lengths
    const int len = MemInt(data.Field(kSNLen), 0);
    if (len < first.size())
        throw Exception(Msg(17));
    if (len < last.size())
        throw Exception(Msg(18));
    if (len < cur.size())
        throw Exception(Msg(19));
}

void TFmSNList::OpenRow(bool adding)
{
    TFmSNEdit dlg(this);
    // Adding is what enables the name editor, so an existing counter keeps its name in the dialog.
    dlg.SetData(memSN, adding, FEndActions, FStyles, FEndActionCaption, FNumberStyleCaption);
    ExecRow(dlg);
}

void TFmSNList::OpenEdit() { OpenRow(false); }

void TFmSNList::ActionAddExecute()
{
    // The number is taken before Append. With two rows, for example, the new name is FNewName
    // followed by "3".
    const int n = memSN->RecordCount() + 1;
    memSN->Append();
    memSN->SetField(kName, FNewName + QString::number(n));
    memSN->SetField(kPrefix, QString());
    memSN->SetField(kSuffix, QString());
    // The defaults make a decimal counter of length 5 running from 1 to 99999 in steps of 1, with
    // end action 0 and no custom set.
    memSN->SetField(kSNLen, 5);
    memSN->SetField(kValueFirst, QStringLiteral("1"));
    memSN->SetField(kValueStep, 1);
    memSN->SetField(kValueLast, QStringLiteral("99999"));
    memSN->SetField(kValueCur, QStringLiteral("1"));
    memSN->SetField(kActionEnd, 0);
    memSN->SetField(kLastJump4, false);
    memSN->SetField(kStyle, 0);
    memSN->SetField(kCharUsed, QString());
    OpenRow(true);
}

void TFmSNList::ActionDelExecute()
{
    const int rec = memSN->RecNo();
    // Without its own document, the dialog asks the main link's current document whether the name
    // is in use.
    TLabelPrint *doc = m_LabelPrint ? m_LabelPrint : (MainLink() ? MainLink()->Document() : nullptr);
    if (rec >= 0 && doc && doc->IsUseSN(memSN->Value(rec, kName).toString()))
        throw Exception(Msg(1));
    // A negative RecNo means there is no current row, so nothing is deleted.
    if (rec >= 0)
        memSN->Delete();
}

void TFmSNList::FormClose()
{
    if (!list)
        return;
    // Taken before the list is cleared, so the comparison below tells whether closing changed
    // anything.
    const QByteArray before = ListSnapshot(*list);
    list->clear();
    for (int rec = 0; rec < memSN->RecordCount(); ++rec) {
        auto value = [&](const QString &field) { return memSN->Value(rec, field); };
        const QString name = value(kName).toString();
        // Rows without a name are dropped from the written list.
        if (name.isEmpty())
            continue;
        auto sn = std::make_unique<TLabelSN>(name);
        sn->Prefix = value(kPrefix).toString();
        sn->Suffix = value(kSuffix).toString();
        sn->SNLen = MemInt(value(kSNLen));
        sn->ValueFirst = value(kValueFirst).toString();
        sn->ValueStep = MemInt(value(kValueStep));
        sn->ValueLast = value(kValueLast).toString();
        sn->ValueCur = value(kValueCur).toString();
        sn->ActionEnd = MemInt(value(kActionEnd));
        sn->LastJump4 = value(kLastJump4).toBool();
        sn->Style = MemInt(value(kStyle));
        // Styles 0–3 store their fixed alphabet; any other style keeps the row's character set.
        sn->CharsUsed = sn->Style >= 0 && sn->Style <= 3 ? SNStyleAlphabet(sn->Style) : value(kCharUsed).toString();
        list->push_back(std::move(sn));
    }
    // Opening and closing without a change leaves the document's modified flag as it was.
    if (m_LabelPrint && ListSnapshot(*list) != before)
        m_LabelPrint->IsModified = true;
    if (TMainLink *link = MainLink())
        link->RefreshValues();
}

void TFmSNList::UpdateMsg()
{
    const TLangSection sec("SNList");
    LangCaption(sec, this, "Title", QStringLiteral("序列号"));
    LangCaption(sec, ActionAdd, "ActionAdd", QStringLiteral("新增"));
    LangCaption(sec, ActionEdit, "ActionEdit", QStringLiteral("编辑"));
    LangCaption(sec, ActionDel, "ActionDel", QStringLiteral("删除"));
    LangCaption(sec, ActionClose, "ActionExit", QStringLiteral("退出"), QStringLiteral("关闭"));
    const std::pair<QString, const char *> captions[] = {
        {kName, "名称"},        {kPrefix, "前缀"},      {kSuffix, "后缀"},        {kSNLen, "长度"},
        {kValueFirst, "起始值"}, {kValueStep, "增量"},   {kValueLast, "结束值"},   {kValueCur, "当前值"},
        {kActionEnd, "结束动作"}, {kLastJump4, "末位跳4"}, {kStyle, "进制"},         {kCharUsed, "字符序列"},
    };
    for (const auto &[field, builtIn] : captions) {
        // Every field uses its own name as the language key, except NAME, which is looked up as
        // "Name".
        const QString key = field == kName ? QStringLiteral("Name") : field;
        memSN->SetCaption(field, sec.Text(key.toLatin1().constData(), QString::fromUtf8(builtIn)));
    }
    FEndActionCaption = sec.Text("EndAction", QStringLiteral("结束动作"));
    // The order must follow the stored ActionEnd indexes 0 and 1. In FStyles, the fifth entry
    // (index 4) is the custom style that memSNBeforePost and the row dialog treat specially.
    FEndActions = {sec.Text("StopPrint", QStringLiteral("停止打印")), sec.Text("Reset", QStringLiteral("重置为开始值"))};
    FNumberStyleCaption = sec.Text("NumberStyle", QStringLiteral("进制"));
    FStyles = {sec.Text("Style10", QStringLiteral("10进制(0-9)")), sec.Text("Style16", QStringLiteral("16进制(0-9,A-F)")),
               sec.Text("Style36", QStringLiteral("36进制(0-9,A-Z)")),
               sec.Text("Style34", QStringLiteral("34进制(0-9,A-Z,去IO)")),
               sec.Text("StyleUser", QStringLiteral("自定义"))};
    // Gives the grid names for the stored indexes, so a language change also renames what the grid
    // shows.
    memSN->SetDisplayNames(kActionEnd, FEndActions);
    memSN->SetDisplayNames(kStyle, FStyles);
    FNewName = sec.Text("SN", QStringLiteral("序号"));
    // Rebuilt on every language change. Msg uses QStringList::value, so an index outside 0–20
    // gives an empty text.
    FMsg.clear();
    for (int i = 0; i <= 20; ++i)
        FMsg << (i == 0 ? QString()
                        : sec.Text(QStringLiteral("sMsg%1").arg(i).toLatin1().constData(),
                                   QString::fromUtf8(kBuiltInMsg[i])));
}
