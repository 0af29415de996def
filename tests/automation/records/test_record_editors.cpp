// The save-item, expression, check and scan-strategy editors: the insert
// buttons at the caret, the dependency lists of expressions and the cycles
// they refuse, the lists written back on close, the language texts.
#include "automation/records/EditorTestKit.h"

#include "automation/records/ULabelCheckEdit.h"
#include "automation/records/UParaEdit.h"
#include "automation/records/UParaRename.h"
#include "automation/records/UParas.h"
#include "automation/records/USNEdit.h"
#include "automation/records/USNList.h"
#include "automation/records/ULabelCheckList.h"
#include "automation/records/ULabelExpEdit.h"
#include "automation/records/ULabelExpList.h"
#include "automation/records/URecordEdit.h"
#include "automation/records/USaveItemEdit.h"
#include "automation/records/USaveItems.h"
#include "automation/records/UScanStrategy.h"
#include "automation/kit/UVecIntegerEdit.h"
#include "label/settings/UGLang.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryFile>
#include <QTextCursor>

using edkit::Answers;
using edkit::Click;
using edkit::Find;

namespace {

// Appends an expression owned by the document, with its name, argument and stored dependency list,
// and returns a pointer into the document's list.
TLabelExp *AddExp(TLabelPrint &doc, const QString &name, const QString &paraA, const QString &sons = QString())
{
    auto exp = std::make_unique<TLabelExp>();
    exp->Name = name;
    exp->ParaA = paraA;
    exp->SonExps = sons;
    doc.ExpItems().push_back(std::move(exp));
    return doc.ExpItems().back().get();
}

// The first expression with the given name, or null.
const TLabelExp *ExpNamed(TLabelPrint &doc, const QString &name)
{
    for (const auto &e : doc.ExpItems())
        if (e->Name == name)
            return e.get();
    return nullptr;
}

// One row dialog of the expression list: name (when given), function (when
// given) and argument, then OK.
Answers::Step ExpRow(const QString &name, const QString &paraA, const QString &action = QString())
{
    // A null name leaves the dialog's own name, while an empty but non-null one clears the field;
    // an empty function keeps the combo's choice.
    return [=](QDialog &d) {
        if (!name.isNull())
            Find<QLineEdit>(d, "txtName")->setText(name);
        if (!action.isEmpty()) {
            auto *combo = Find<QComboBox>(d, "cxDBLookupComboBox1");
            combo->setCurrentIndex(combo->findData(action));
        }
        Find<QPlainTextEdit>(d, "txtText")->setPlainText(paraA);
        return Click(d, "ButtonOK");
    };
}

// A language file holding the given sections, loaded for the test's lifetime.
class ScopedLanguage {
public:
    // Wraps the sections in a Language root, writes them to a temporary file and loads that file
    // into FLang.
    explicit ScopedLanguage(const QByteArray &sections)
    {
        EXPECT_TRUE(FFile.open());
        FFile.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Language>" + sections + "</Language>");
        // The file is closed so that LoadFile reads the written bytes; the temporary file keeps
        // its name until it is destroyed.
        FFile.close();
        EXPECT_TRUE(FLang.LoadFile(FFile.fileName()));
    }

private:
    QTemporaryFile FFile;
    // Declared after FFile, so the language is destroyed before its file.
    TGLang FLang;
};

} // namespace

// Inserts through the buttons land at the caret, drop the selection and refresh the preview; a
// cancelled or throwing picker leaves the text as it was.
TEST(RecordEditors, InsertButtonsPutThePickedPlaceholderAtTheCaret)
{
    edkit::Messages messages;
    TLabelPrint doc;
    doc.AddPara(std::make_unique<TLabelPara>("P", "pv", 1));
    TFmSaveItems form;
    form.SetLabelPrint(&doc);
    form.SetList(&doc.SaveItems());
    TLabelPrint *pickedFor = nullptr;
    Answers answers({[&](QDialog &d) {
        auto *memo = Find<QPlainTextEdit>(d, "txtText");
        auto *buttons = d.findChild<TInsertButtons *>();
        auto *preview = Find<QLabel>(d, "panelValue");
        memo->setPlainText(QStringLiteral("AB\nCD"));
        QTextCursor c = memo->textCursor();
        c.setPosition(1);
        // B is selected from 1 to 2, with the caret at 2.
        c.setPosition(2, QTextCursor::KeepAnchor); // "B" selected, caret after it
        memo->setTextCursor(c);
        // The picker replaces the button's chooser and records which label it was handed.
        buttons->SetPicker(QStringLiteral("btInsertPara"), [&](TLabelPrint *doc) {
            pickedFor = doc;
            return TPickResult{false, QStringLiteral("[#%P%#]")};
        });
        Find<QPushButton>(d, "btInsertPara")->click();
        // The placeholder goes in at the caret after "AB"; the selected B is kept, not replaced.
        EXPECT_EQ(memo->toPlainText(), QStringLiteral("AB[#%P%#]\nCD"));
        // Caret 2 plus the 7 characters of "[#%P%#]" gives 9, with no selection left.
        EXPECT_EQ(memo->textCursor().position(), 9);
        EXPECT_FALSE(memo->textCursor().hasSelection());
        // The preview resolves P to its value pv.
        EXPECT_EQ(preview->text(), QStringLiteral("ABpv\nCD"));
        // a cancelled picker and a failing one insert nothing
        buttons->SetPicker(QStringLiteral("btInsertSN"), [](TLabelPrint *) { return TPickResult{}; });
        Find<QPushButton>(d, "btInsertSN")->click();
        buttons->SetPicker(QStringLiteral("btInsertSqlField"),
                           [](TLabelPrint *) -> TPickResult { throw Exception(QStringLiteral("连接失败")); });
        Find<QPushButton>(d, "btInsertSqlField")->click();
        EXPECT_EQ(memo->toPlainText(), QStringLiteral("AB[#%P%#]\nCD"));
        // a new caret in the middle
        c = memo->textCursor();
        c.setPosition(0);
        memo->setTextCursor(c);
        buttons->SetPicker(QStringLiteral("btInsertDate"), [](TLabelPrint *) {
            return TPickResult{false, QStringLiteral("[#@yyyy@#]")};
        });
        Find<QPushButton>(d, "btInsertDate")->click();
        // The 10-character date placeholder inserted at 0 leaves the caret at 10.
        EXPECT_EQ(memo->textCursor().position(), 10);
        auto *field = Find<QComboBox>(d, "cbFieldName");
        field->setCurrentIndex(field->findText(QStringLiteral("SN_200")));
        return Click(d, "ButtonOK");
    }});
    form.ActionAdd->trigger();
    // The picker received the label given through SetLabelPrint.
    EXPECT_EQ(pickedFor, &doc);
    EXPECT_EQ(messages.Take(), QStringList{QStringLiteral("连接失败")});
    form.ActionExit->trigger();
    ASSERT_EQ(doc.SaveItems().size(), 1u);
    EXPECT_EQ(doc.SaveItems()[0]->FieldName, QStringLiteral("SN_200"));
    // The date placeholder comes first, then the earlier text, as stored on Exit.
    EXPECT_EQ(doc.SaveItems()[0]->Text, QStringLiteral("[#@yyyy@#]AB[#%P%#]\nCD"));
}

TEST(RecordEditors, SaveItemsAcceptOneFieldNameTwiceAndKeepTheTableName)
{
    edkit::Messages messages;
    TLabelPrint doc;
    doc.SetSaveTableName(QStringLiteral("old"));
    // A field name the list does not offer and a 400-character text, both to be kept as loaded.
    doc.SaveItems().push_back(std::make_unique<TLabelSaveItem>("custom_col", "c0", QString(400, QChar('t'))));
    TFmSaveItems form;
    form.SetLabelPrint(&doc);
    form.SetList(&doc.SaveItems());
    EXPECT_EQ(form.txtTableName->text(), QStringLiteral("old"));
    auto add = [](const char *field, const char *caption) {
        return [=](QDialog &d) {
            auto *combo = Find<QComboBox>(d, "cbFieldName");
            // The field combo offers 28 names, the last being FIELD_500_02.
            EXPECT_EQ(combo->count(), 28);
            EXPECT_EQ(combo->itemText(27), QStringLiteral("FIELD_500_02"));
            if (field)
                combo->setCurrentIndex(combo->findText(QString::fromLatin1(field)));
            Find<QLineEdit>(d, "txtCaption")->setText(QString::fromUtf8(caption));
            return Click(d, "ButtonOK");
        };
    };
    {
        // The same field is accepted twice; the third add picks no field and is refused; the
        // fourth step answers the edit of the loaded row.
        Answers answers({add("FIELD_50_01", "重量"), add("FIELD_50_01", "批号"), add(nullptr, "无字段"),
                         // the row from the file: a field name the list lacks stays unless chosen
                         [](QDialog &d) {
                             // custom_col is not among the offered names, so nothing is selected,
                             // and OK keeps it.
                             EXPECT_EQ(Find<QComboBox>(d, "cbFieldName")->currentIndex(), -1);
                             Find<QLineEdit>(d, "txtCaption")->setText(QStringLiteral("c1"));
                             return Click(d, "ButtonOK");
                         }});
        form.ActionAdd->trigger();
        form.ActionAdd->trigger();
        form.ActionAdd->trigger();
        form.memItem->SetRecNo(0);
        form.ActionEdit->trigger();
    }
    EXPECT_EQ(messages.Take(), QStringList{QStringLiteral("字段名不能为空")});
    // Blanks around the table name are trimmed when it is written back.
    form.txtTableName->setText(QStringLiteral("  labels_2024 "));
    form.ActionExit->trigger();
    // Three items: the loaded one and the two FIELD_50_01 rows; the refused add left nothing.
    ASSERT_EQ(doc.SaveItems().size(), 3u);
    EXPECT_EQ(doc.SaveItems()[0]->FieldName, QStringLiteral("custom_col"));
    EXPECT_EQ(doc.SaveItems()[0]->Caption, QStringLiteral("c1"));
    EXPECT_EQ(doc.SaveItems()[0]->Text.size(), 400);
    EXPECT_EQ(doc.SaveItems()[1]->FieldName, QStringLiteral("FIELD_50_01"));
    EXPECT_EQ(doc.SaveItems()[2]->FieldName, QStringLiteral("FIELD_50_01"));
    EXPECT_EQ(doc.SaveItems()[2]->Caption, QStringLiteral("批号"));
    EXPECT_EQ(doc.SaveTableName(), QStringLiteral("labels_2024"));
    EXPECT_TRUE(doc.IsModified);
}

TEST(RecordEditors, ExpressionsStoreTheirDependenciesIndirectFirst)
{
    TLabelPrint doc;
    doc.AddPara(std::make_unique<TLabelPara>("P", "400638133393", 1));
    // B's stored list names C, its only dependency.
    AddExp(doc, "B", "[#?C?#]", "C");
    AddExp(doc, "C", "x");
    edkit::FakeMainLink main(&doc);
    TFmLabelExpList form;
    form.SetLabelPrint(&doc);
    form.SetList(&doc.ExpItems());
    {
        Answers answers({[](QDialog &d) {
            // New expressions are named after the count plus one, here 3.
            EXPECT_EQ(Find<QLineEdit>(d, "txtName")->text(), QStringLiteral("表达式3"));
            Find<QLineEdit>(d, "txtName")->setText(QStringLiteral("A"));
            Find<QPlainTextEdit>(d, "txtText")->setPlainText(QStringLiteral("[#?B?#]"));
            auto *combo = Find<QComboBox>(d, "cxDBLookupComboBox1");
            combo->setCurrentIndex(combo->findData(QStringLiteral("CheckSum_Mod10")));
            // the preview resolves the argument and computes the function
            Find<QPlainTextEdit>(d, "txtText")->setPlainText(QStringLiteral("[#%P%#]"));
            EXPECT_EQ(Find<QLabel>(d, "panelValue")->text(), QStringLiteral("400638133393"));
            EXPECT_EQ(Find<QLabel>(d, "labelExpValue")->text(), QStringLiteral("1"));
            // A refers to B directly and to C through B.
            Find<QPlainTextEdit>(d, "txtText")->setPlainText(QStringLiteral("[#?B?#][#%P%#]"));
            return Click(d, "ButtonOK");
        }});
        form.ActionAdd->trigger();
    }
    // written to the document at once, values computed
    const TLabelExp *a = ExpNamed(doc, QStringLiteral("A"));
    ASSERT_NE(a, nullptr);
    // The stored list has C, reached through B, before B itself.
    EXPECT_EQ(a->SonExps, QStringLiteral("C;B"));
    EXPECT_EQ(a->CacuAction, QStringLiteral("CheckSum_Mod10"));
    EXPECT_EQ(a->Value, QStringLiteral("1"));
    // The added row is current and holds the computed value.
    const int rec = form.memItem->Locate("Name", "A");
    EXPECT_EQ(form.memItem->RecNo(), rec);
    EXPECT_EQ(form.memItem->Value(rec, "Value").toString(), QStringLiteral("1"));
    // The main window is refreshed only on Exit, once.
    EXPECT_EQ(main.Refreshes, 0);
    form.ActionExit->trigger();
    EXPECT_EQ(main.Refreshes, 1);
    // Three expressions: B, C and the added A.
    EXPECT_EQ(doc.ExpItems().size(), 3u);
    EXPECT_TRUE(doc.IsModified);
}

TEST(RecordEditors, ExpressionsRefuseEveryCircle)
{
    struct Case {
        const char *what;
        const char *edit;   // the expression edited, or null for a new one
        QString name;       // its (new) name
        QString paraA;
        bool refused;
    };
    // Names compare trimmed and without regard to case, and placeholders nested inside others
    // count. For example, editing C to refer to "a" closes C to A to B to C. Each refused case
    // shows one message.
    const Case cases[] = {
        {"itself", nullptr, "X", "[#?X?#]", true},
        {"itself in another case, blanks around the name", nullptr, " X", "a[#?x ?#]b", true},
        {"through another in another case", "C", "C", "[#?a?#]", true},
        {"nested inside another placeholder", "C", "C", "[#?Z[#?A?#]?#]", true},
        {"no circle", "C", "C", "[#?D?#]", false},
        // A's stored list says only "B", but B refers to C now: the texts are walked
        {"through a changed expression", "D", "D", "[#?A?#]", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        edkit::Messages messages;
        TLabelPrint doc;
        // A depends on B and B on C; C and D depend on nothing.
        AddExp(doc, "A", "[#?B?#]", "B");
        AddExp(doc, "B", "[#?C?#]", "C"); // changed after A was stored
        AddExp(doc, "C", "c");
        AddExp(doc, "D", "d");
        TFmLabelExpList form;
        form.SetLabelPrint(&doc);
        form.SetList(&doc.ExpItems());
        // This case first edits C to refer to D, so the chain A, B, C, D is in place before D is
        // edited.
        if (QByteArray(c.what) == "through a changed expression") {
            // C -> D first, so D -> A closes A -> B -> C -> D -> A
            form.memItem->SetRecNo(form.memItem->Locate("Name", "C"));
            Answers answers({ExpRow(QString(), QStringLiteral("[#?D?#]"))});
            form.ActionEdit->trigger();
            ASSERT_TRUE(messages.Seen.isEmpty());
        }
        // A refused add leaves the row count as it was.
        const int before = form.memItem->RecordCount();
        Answers answers({ExpRow(c.name, c.paraA)});
        if (c.edit) {
            form.memItem->SetRecNo(form.memItem->Locate("Name", QString::fromLatin1(c.edit)));
            form.ActionEdit->trigger();
        } else {
            form.ActionAdd->trigger();
        }
        if (c.refused) {
            EXPECT_EQ(messages.Seen, QStringList{QStringLiteral("不能回环引用")});
            EXPECT_EQ(form.memItem->RecordCount(), before);
        } else {
            EXPECT_TRUE(messages.Seen.isEmpty());
        }
        form.ActionExit->trigger();
        // whatever was refused never reached the document
        for (const auto &e : doc.ExpItems())
            EXPECT_FALSE(e->ParaA == c.paraA && c.refused) << e->Name.toStdString();
    }
}

TEST(RecordEditors, ExpressionNamesMustNotBeEmptyAndDeletesNeedNoQuestion)
{
    edkit::Messages messages;
    TLabelPrint doc;
    AddExp(doc, "A", "1");
    // The expression without a name is dropped when the list loads, so the copy has one row.
    AddExp(doc, "", "dropped: no name");
    TFmLabelExpList form;
    form.SetLabelPrint(&doc);
    form.SetList(&doc.ExpItems());
    EXPECT_EQ(form.memItem->RecordCount(), 1);
    {
        // An empty, non-null name clears the field, so the add is refused.
        Answers answers({ExpRow(QStringLiteral(""), QStringLiteral("x"))});
        form.ActionAdd->trigger();
    }
    EXPECT_EQ(messages.Take(), QStringList{QStringLiteral("名称不能为空")});
    // A is deleted with no question; no answer is queued for a confirmation dialog.
    form.ActionDel->trigger();
    // With no rows left, Edit is disabled.
    EXPECT_FALSE(form.ActionEdit->isEnabled());
    form.ActionExit->trigger();
    // Exit writes the empty copy, so the unnamed expression is gone too.
    EXPECT_TRUE(doc.ExpItems().empty());
}

TEST(RecordEditors, ChecksArePostedWithNameAndArgument)
{
    edkit::Messages messages;
    TLabelPrint doc;
    edkit::FakeMainLink main(&doc);
    TFmLabelCheckList form;
    form.SetLabelPrint(&doc);
    form.SetList(&doc.CheckItems());
    auto row = [](const char *paraA, const char *minV) {
        return [=](QDialog &d) {
            // Both rows open with the name ending in 1, because the first was refused and the list
            // stayed empty.
            EXPECT_EQ(Find<QLineEdit>(d, "txtName")->text(), QStringLiteral("数据校验1"));
            auto *combo = Find<QComboBox>(d, "cbCheckAction");
            // Six check actions are offered.
            EXPECT_EQ(combo->count(), 6);
            combo->setCurrentIndex(combo->findData(QStringLiteral("Check_Length")));
            Find<QPlainTextEdit>(d, "txtText")->setPlainText(QString::fromLatin1(paraA));
            Find<QLineEdit>(d, "txtMinV")->setText(QString::fromLatin1(minV));
            return Click(d, "ButtonOK");
        };
    };
    {
        // The first row has an empty argument and is refused; the second posts.
        Answers answers({row("", "3"), row("[#%P%#]", "3")});
        form.ActionAdd->trigger();
        form.ActionAdd->trigger();
    }
    EXPECT_EQ(messages.Take(), QStringList{QStringLiteral("参数不能为空")});
    form.ActionExit->trigger();
    ASSERT_EQ(doc.CheckItems().size(), 1u);
    const TLabelCheck &check = *doc.CheckItems()[0];
    EXPECT_EQ(check.Name, QStringLiteral("数据校验1"));
    EXPECT_EQ(check.CheckAction, QStringLiteral("Check_Length"));
    EXPECT_EQ(check.ParaA, QStringLiteral("[#%P%#]"));
    EXPECT_EQ(check.MinV, QStringLiteral("3"));
    // MaxV was never typed, so it is stored empty.
    EXPECT_EQ(check.MaxV, QString());
    EXPECT_EQ(main.Refreshes, 1);
}

TEST(RecordEditors, CheckRemarksComeFromTheLanguageFile)
{
    {
        // The section gives a title and four remarks for six actions.
        ScopedLanguage lang("<FmLabelCheckList><Caption>Checks</Caption><memActionREMARK>"
                            "<Item>length</Item><Item>value</Item><Item>digits</Item><Item>letters</Item>"
                            "</memActionREMARK></FmLabelCheckList>");
        TFmLabelCheckList form;
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Checks"));
        // The two actions without a line get empty remarks.
        EXPECT_EQ(form.ActionRemarks(), (QStringList{"length", "value", "digits", "letters", "", ""}));
        // the row dialog shows them beside the actions; a new row is named
        // after the title
        TLabelPrint doc;
        form.SetLabelPrint(&doc);
        form.SetList(&doc.CheckItems());
        Answers answers({[](QDialog &d) {
            EXPECT_EQ(Find<QLineEdit>(d, "txtName")->text(), QStringLiteral("Checks1"));
            auto *combo = Find<QComboBox>(d, "cbCheckAction");
            // Column 1 of the combo's model holds the remark beside each action.
            EXPECT_EQ(combo->model()->index(3, 1).data().toString(), QStringLiteral("letters"));
            EXPECT_EQ(combo->model()->index(4, 1).data().toString(), QString());
            return int(QDialog::Rejected);
        }});
        // The rejected dialog adds nothing.
        form.ActionAdd->trigger();
    }
    // a section without the child keeps the built-in remarks
    ScopedLanguage lang("<FmLabelCheckList><Caption>Checks</Caption></FmLabelCheckList>");
    TFmLabelCheckList form;
    EXPECT_EQ(form.ActionRemarks(), TFmLabelCheckList::BuiltInRemarks());
}

TEST(RecordEditors, ScanStrategyNumbersPartsByTheirPlace)
{
    TLabelPrint doc;
    doc.AddPara(std::make_unique<TLabelPara>("Lot", "", 1));
    doc.AddPara(std::make_unique<TLabelPara>("Qty", "", 2));
    TLabelScanStrategy &s = doc.LabelScanStrategy();
    s.DivideStyle = 1;
    s.DivideSeparator = 7; // from a file: no entry of the list
    // Parts stored with numbers 5 and 9; the second names a parameter the label lacks.
    s.StrategyItems.push_back(std::make_unique<TLabelScanStrategyItem>(5, 3, "Lot"));
    s.StrategyItems.push_back(std::make_unique<TLabelScanStrategyItem>(9, 4, "Gone"));
    {
        // Cancel writes nothing
        TFmScanStrategy form;
        form.SetData(&s, &doc);
        // The add and the checkbox change only the form; Cancel leaves the strategy as it was.
        form.ActionAdd->trigger();
        form.Check_Enable->setChecked(true);
        form.ActionCancel->trigger();
        EXPECT_EQ(form.result(), QDialog::Rejected);
        EXPECT_FALSE(s.Enable);
        EXPECT_EQ(s.StrategyItems.size(), 2u);
    }
    TFmScanStrategy form;
    form.SetData(&s, &doc);
    EXPECT_EQ(form.Combo_DivideStyle->currentIndex(), 1);
    // 7 matches no entry, so nothing is selected, yet the value 7 is written back.
    EXPECT_EQ(form.Combo_DivideSeparator->currentIndex(), -1);
    ASSERT_EQ(form.memItem->RecordCount(), 2);
    EXPECT_EQ(form.memItem->Value(1, "IDX").toInt(), 9);
    form.ActionAdd->trigger();
    // A new part takes the last number plus one, 9 + 1 = 10, and length 10.
    EXPECT_EQ(form.memItem->Value(2, "IDX").toInt(), 10);
    EXPECT_EQ(form.memItem->Value(2, "LEN").toInt(), 10);
    // the parameter of the new part is chosen in its cell
    form.show();
    const QModelIndex cell = form.memItem->index(2, 2);
    form.grid->setCurrentIndex(cell);
    form.grid->edit(cell);
    auto *combo = form.grid->findChild<QComboBox *>(QStringLiteral("cbParaName"));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 3); // none, Lot, Qty
    // Index 2 is Qty.
    combo->setCurrentIndex(2);
    form.Check_Enable->setChecked(true);
    // A count of 0 is stored as 1.
    form.Edit_DivideCnt->setText(QStringLiteral("0"));
    form.ActionSave->trigger(); // the open cell is stored first
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_TRUE(s.Enable);
    EXPECT_EQ(s.DivideCnt, 1);
    EXPECT_EQ(s.DivideStyle, 1);
    EXPECT_EQ(s.DivideSeparator, 7);
    ASSERT_EQ(s.StrategyItems.size(), 3u);
    // Numbers are rewritten by place as 1, 2, 3, while lengths and parameter names, including
    // Gone, are kept.
    const std::tuple<int, int, QString> expected[] = {{1, 3, "Lot"}, {2, 4, "Gone"}, {3, 10, "Qty"}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(s.StrategyItems[i]->Idx, std::get<0>(expected[i]));
        EXPECT_EQ(s.StrategyItems[i]->Len, std::get<1>(expected[i]));
        EXPECT_EQ(s.StrategyItems[i]->ParaName, std::get<2>(expected[i]));
    }
    EXPECT_TRUE(doc.IsModified);
}

TEST(RecordEditors, ScanStrategyListsTakeTheLanguageLines)
{
    // The style list gets one line for its two entries, and the separator list gets four lines for
    // three entries.
    ScopedLanguage lang("<FmScanStrategy><Caption>Scan strategy</Caption>"
                        "<Combo_DivideStyle><Item>By separator</Item></Combo_DivideStyle>"
                        "<Combo_DivideSeparator><Item>Comma</Item><Item>Tab</Item><Item>Semicolon</Item>"
                        "<Item>extra</Item></Combo_DivideSeparator></FmScanStrategy>");
    TLabelPrint doc;
    doc.LabelScanStrategy().DivideStyle = 1;
    TFmScanStrategy form;
    form.SetData(&doc.LabelScanStrategy(), &doc);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Scan strategy"));
    EXPECT_EQ(form.Combo_DivideStyle->itemText(0), QStringLiteral("By separator"));
    // The style entry without a line keeps its built-in text.
    EXPECT_EQ(form.Combo_DivideStyle->itemText(1), QStringLiteral("按长度拆分"));
    EXPECT_EQ(form.Combo_DivideStyle->currentIndex(), 1);
    // The extra separator line is dropped, leaving three entries.
    EXPECT_EQ(form.Combo_DivideSeparator->count(), 3);
    EXPECT_EQ(form.Combo_DivideSeparator->itemText(2), QStringLiteral("Semicolon"));
    // The grid headers are not in the section, so column 2 keeps its built-in header.
    EXPECT_EQ(form.memItem->headerData(2, Qt::Horizontal).toString(), QStringLiteral("对应参数"));
}

namespace {
// Every caption a person sees on the form: title, labels, buttons, actions,
// list entries and grid headers.
QStringList Captions(QWidget &form)
{
    // Preview panels and the computed-value label show values, not captions, so they are left out.
    QStringList texts{form.windowTitle()};
    for (auto *l : form.findChildren<QLabel *>())
        if (!qobject_cast<TPreviewPanel *>(l) && l->objectName() != QLatin1String("labelExpValue"))
            texts << l->text();
    for (auto *b : form.findChildren<QAbstractButton *>())
        texts << b->text();
    for (auto *a : form.findChildren<QAction *>())
        texts << a->text();
    for (auto *c : form.findChildren<QComboBox *>())
        for (int i = 0; i < c->count(); ++i)
            texts << c->itemText(i);
    for (auto *m : form.findChildren<TMemData *>())
        for (int c = 0; c < m->columnCount(); ++c)
            texts << m->headerData(c, Qt::Horizontal).toString();
    return texts;
}

bool HasHan(const QString &s)
{
    // Checks for a character in the CJK Unified Ideographs block, 0x4E00 to 0x9FFF.
    return std::any_of(s.begin(), s.end(), [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; });
}
} // namespace

TEST(RecordEditors, TheEnglishLanguageFileCaptionsEveryEditor)
{
    TGLang lang;
    // Loaded from the resources relative to the test data directory; the language applies while
    // lang lives.
    ASSERT_TRUE(lang.LoadFile(QDir::cleanPath(QStringLiteral(TEST_DATA_DIR "/../../resources/Language/english.txt"))));
    TLabelPrint doc;
    doc.AddPara(std::make_unique<TLabelPara>("P", "1", 1));
    TFmParas paras;
    paras.SetList(&doc, &doc.Paras());
    TFmSNList sns;
    sns.SetList(&doc.SNs(), &doc);
    TFmSaveItems saveItems;
    TFmLabelExpList exps;
    TFmLabelCheckList checks;
    TFmScanStrategy strategy;
    strategy.SetData(&doc.LabelScanStrategy(), &doc);
    std::vector<QWidget *> forms{&paras, &sns, &saveItems, &exps, &checks, &strategy};
    // the row dialogs as their lists open them
    TFmParaEdit paraEdit;
    TFmParaRename paraRename;
    TFmSNEdit snEdit;
    // The counter dialog reads its fields from the current record, so a record is appended for
    // SetData and cancelled afterwards, leaving the list empty.
    sns.memSN->Append();
    snEdit.SetData(sns.memSN, true, sns.EndActionNames(), sns.StyleNames());
    sns.memSN->Cancel();
    TFmSaveItemEdit saveItemEdit;
    TFmLabelExpEdit expEdit;
    TFmLabelCheckEdit checkEdit;
    // The check dialog needs the action names and remarks to fill its combo.
    checkEdit.SetActions(TFmLabelCheckList::ActionNames(), checks.ActionRemarks());
    for (QWidget *w : {static_cast<QWidget *>(&paraEdit), static_cast<QWidget *>(&paraRename),
                       static_cast<QWidget *>(&snEdit), static_cast<QWidget *>(&saveItemEdit),
                       static_cast<QWidget *>(&expEdit), static_cast<QWidget *>(&checkEdit)})
        forms.push_back(w);
    // No caption of any form or row dialog may hold a Han character; a failure names the form's
    // class and the text.
    for (QWidget *form : forms)
        for (const QString &text : Captions(*form))
            EXPECT_FALSE(HasHan(text)) << form->metaObject()->className() << ": " << text.toStdString();
    EXPECT_EQ(paras.windowTitle(), QStringLiteral("Parameters"));
    // The counter dialog has no parameter insert button.
    EXPECT_EQ(snEdit.findChild<QAbstractButton *>("btInsertPara"), nullptr);
    EXPECT_EQ(expEdit.findChild<QPushButton *>("btInsertPara")->text(), QStringLiteral("Parameter"));

    // messages too, and the names of new rows
    edkit::Messages messages;
    // The counter list opens first and is refused for its empty length; the parameter list then
    // offers Parameter2, since one parameter exists.
    Answers answers({[](QDialog &d) {
                         EXPECT_EQ(Find<QLineEdit>(d, "txtName")->text(), QStringLiteral("No.1"));
                         Find<QLineEdit>(d, "txtSNLen")->clear();
                         return Click(d, "btOK");
                     },
                     [](QDialog &d) {
                         EXPECT_EQ(Find<QLineEdit>(d, "txtName")->text(), QStringLiteral("Parameter2"));
                         return int(QDialog::Rejected);
                     }});
    sns.ActionAdd->trigger();
    paras.ActionAdd->trigger();
    // The refusal text also comes from the language file.
    EXPECT_EQ(messages.Take(), QStringList{QStringLiteral("Length cannot be empty")});
}

TEST(RecordEditors, ListsOpenedAndClosedUntouchedGiveTheSameLabel)
{
    TLabelPrint doc;
    // Long texts, CRLF line breaks, out-of-order numbers 4 and 2, an unknown function and blanks
    // around MinV must all survive the round trip.
    const QString longText(700, QChar(u'长'));
    doc.AddPara(std::make_unique<TLabelPara>("P", longText, 4));
    doc.AddPara(std::make_unique<TLabelPara>("Q", "line1\r\nline2", 2));
    auto sn = std::make_unique<TLabelSN>("S");
    sn->Style = 4;
    sn->CharsUsed = QStringLiteral("XYZ");
    sn->ValueFirst = sn->ValueCur = QStringLiteral("X");
    sn->ValueLast = QStringLiteral("ZZ");
    doc.AddSN(std::move(sn));
    doc.SaveItems().push_back(std::make_unique<TLabelSaveItem>("FIELD_200_01", "c", longText + "\r\n[#%P%#]"));
    AddExp(doc, "E", "[#%P%#]", "")->CacuAction = QStringLiteral("Unknown");
    auto check = std::make_unique<TLabelCheck>();
    check->Name = QStringLiteral("K");
    check->CheckAction = QStringLiteral("Check_Value");
    check->ParaA = QStringLiteral("[#%Q%#]");
    check->MinV = QStringLiteral(" a ");
    doc.CheckItems().push_back(std::move(check));
    doc.SetSaveTableName(QStringLiteral("t"));
    // The saved form before any editor opens, compared after each pass.
    const QString before = doc.SaveToString();

    // each list opened twice, as a kept dialog is
    TFmParas paras;
    TFmSNList sns;
    TFmSaveItems saveItems;
    TFmLabelExpList exps;
    TFmLabelCheckList checks;
    // Each list is loaded and closed twice on the same form, as with a dialog kept between uses.
    for (int round = 0; round < 2; ++round) {
        paras.SetList(&doc, &doc.Paras());
        paras.ActionExitExecute();
        sns.SetList(&doc.SNs(), &doc);
        sns.ActionCloseExecute();
        saveItems.SetLabelPrint(&doc);
        saveItems.SetList(&doc.SaveItems());
        saveItems.ActionExitExecute();
        exps.SetLabelPrint(&doc);
        exps.SetList(&doc.ExpItems());
        exps.ActionExitExecute();
        checks.SetLabelPrint(&doc);
        checks.SetList(&doc.CheckItems());
        checks.ActionExitExecute();
    }
    EXPECT_FALSE(doc.IsModified);
    EXPECT_EQ(doc.SaveToString(), before);

    // an OK in a row dialog without a change changes nothing either
    Answers answers({[](QDialog &d) { return Click(d, "ButtonOK"); }, [](QDialog &d) { return Click(d, "btOK"); },
                     [](QDialog &d) { return Click(d, "ButtonOK"); }, [](QDialog &d) { return Click(d, "ButtonOK"); }});
    paras.SetList(&doc, &doc.Paras());
    paras.ActionEdit->trigger();
    paras.ActionExitExecute();
    sns.SetList(&doc.SNs(), &doc);
    sns.ActionEdit->trigger();
    sns.ActionCloseExecute();
    saveItems.SetList(&doc.SaveItems());
    saveItems.ActionEdit->trigger();
    saveItems.ActionExitExecute();
    checks.SetList(&doc.CheckItems());
    checks.ActionEdit->trigger();
    checks.ActionExitExecute();
    // All four answers were used.
    EXPECT_TRUE(answers.Done());
    EXPECT_FALSE(doc.IsModified);
    EXPECT_EQ(doc.SaveToString(), before);
}
