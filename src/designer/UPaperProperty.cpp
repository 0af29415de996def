#include "designer/UPaperProperty.h"

#include "automation/kit/UFieldText.h"
#include "automation/kit/UVecCurrenceEdit.h"
#include "automation/kit/UVecIntegerEdit.h"
#include "automation/records/URecordEdit.h"
#include "automation/kit/UWinKit.h"
#include "label/settings/UGLang.h"
#include "label/settings/UGSet.h"
#include "label/print/UHelperPrint.h"
#include "label/document/ULabelPrint.h"
#include "platform/Platform.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>

// Sizes in millimetres, as the presets are printed on their boxes; the names
// are kept exactly as they were given, figures that differ from the values
// included.
const std::vector<TBuiltInPaper> &OrdinaryPapers()
{
    static const std::vector<TBuiltInPaper> papers = {
        {"选择标签规格", "Select", 80, 60, 76, 60, 2, 0, 1, 1, 0, 0, false, false},
        {"卷筒标签 - 23*16 4列", "Roll label - 23*16 4", 102, 16, 23, 16, 2, 0, 4, 1, 2, 0, false, false},
        {"卷筒标签 - 50*50", "Roll label - 50*50", 55, 50, 50, 50, 2.5, 0, 1, 1, 0, 0, false, false},
        {"卷筒标签 - 90*60", "Roll label - 90*60", 95, 60, 90, 60, 2.5, 0, 1, 1, 0, 0, false, false},
        {"卷筒标签 - 30*20 2列", "Roll label - 30*20 2列", 66, 20, 30, 20, 2, 0, 2, 1, 2, 0, false, false},
        {"卷筒标签 - 30*20 3列", "Roll label - 30*20 3列", 98, 20, 30, 20, 2, 0, 3, 1, 2, 0, false, false},
        {"卷筒标签 - 30*20", "Roll label - 30*20", 34, 20, 30, 20, 2, 0, 1, 1, 0, 0, false, false},
        {"卷筒标签 - 60*30", "Roll label - 60*30", 65, 30, 60, 30, 2.5, 0, 1, 1, 0, 0, false, false},
        {"卷筒标签 - 60*40", "Roll label - 60*40", 65, 40, 60, 40, 2.5, 0, 1, 1, 0, 0, false, false},
        {"卷筒标签 - 60*60", "Roll label - 60*60", 65, 60, 60, 60, 2.5, 0, 1, 1, 0, 0, false, false},
        {"卷筒标签 - 60*90", "Roll label - 60*90", 65, 90, 60, 90, 2.5, 0, 1, 1, 0, 0, false, false},
        {"卷筒标签 - 70*50", "Roll label - 70*50", 75, 50, 70, 50, 2.5, 0, 1, 1, 0, 0, false, false},
        {"卷筒标签 - 50*30", "Roll label - 50*30", 55, 30, 50, 50, 2.5, 0, 1, 1, 0, 0, false, false},
        {"卷筒标签 - 75*60", "Roll label - 75*60", 80, 60, 75, 60, 2.5, 0, 1, 1, 0, 0, false, false},
        {"卷筒标签 - 35*25 2列", "Roll label - 35*25 2列", 76, 25, 35, 25, 2, 0, 2, 1, 2, 0, false, false},
        {"------A4纸矩形标签------", "------A4 label------", 210, 297, 210, 297, 0, 0, 1, 1, 0, 0, false, false},
        {"A4纸2枚标签 - 200*145", "A4 1*2 - 200*145", 210, 297, 200, 145, 5, 2.5, 1, 2, 0, 2, false, false},
        {"A4纸4枚标签 - 100*145", "A4 2*2 - 100*145", 210, 297, 100, 145, 4, 2.5, 2, 2, 2, 2, false, false},
        {"A4纸6枚标签 - 100*90", "A4 2*3 - 100*90", 210, 297, 100, 90, 4, 11.5, 2, 3, 2, 2, false, false},
        {"A4纸8枚标签 - 100*70", "A4 2*4 - 100*70", 210, 297, 100, 70, 4, 5.5, 2, 4, 2, 2, false, false},
        {"A4纸10枚标签 - 100*55", "A4 2*5 - 100*55", 210, 297, 100, 55, 4, 7, 2, 5, 2, 2, false, false},
        {"A4纸15枚标签 - 65*55", "A4 3*5 - 65*55", 210, 297, 65, 55, 5.5, 7, 3, 5, 2, 2, false, false},
        {"A4纸18枚标签 - 100*30", "A4 2*9 - 100*30", 210, 297, 100, 30, 4, 5.5, 2, 9, 2, 2, false, false},
        {"A4纸21枚标签 - 65*40", "A4纸 3*7 - 65*40", 210, 297, 65, 40, 5.5, 2.5, 3, 7, 2, 2, false, false},
        {"A4纸28枚标签 - 50*40", "A4 4*7 - 50*40", 210, 297, 50, 40, 2, 2.5, 4, 7, 2, 2, false, false},
        {"A4纸36枚标签 - 50*30", "A4 4*9 - 50*30", 210, 297, 50, 30, 2, 5.5, 4, 9, 2, 2, false, false},
        {"自定义", "Custom", 210, 297, 50, 30, 2, 5.5, 4, 9, 2, 2, false, false},
    };
    return papers;
}

const std::vector<TBuiltInPaper> &BrindlePapers()
{
    static const std::vector<TBuiltInPaper> papers = {
        {"6 mm", "6 mm", 20, 6, 20, 6, 0, 0, 1, 1, 0, 0, true, false},
        {"10 mm", "10 mm", 20, 10, 20, 10, 0, 0, 1, 1, 0, 0, true, false},
        {"12 mm", "12 mm", 20, 12, 20, 12, 0, 0, 1, 1, 0, 0, true, false},
        {"14 mm", "14 mm", 20, 14, 20, 14, 0, 0, 1, 1, 0, 0, true, false},
        {"18 mm", "18 mm", 20, 18, 20, 18, 0, 0, 1, 1, 0, 0, true, false},
        {"24 mm", "24 mm", 20, 24, 20, 24, 0, 0, 1, 1, 0, 0, true, false},
        {"25.4 mm", "25.4 mm", 20, 25.4, 20, 25.4, 0, 0, 1, 1, 0, 0, true, false},
        {"F型 38 * 25 mm", "Type F 38 * 25 mm", 38, 25, 38, 25, 0, 0, 1, 1, 0, 0, false, false},
        {"24mm/24FWK", "24 mm / 24 FWK", 15.5, 10, 15.5, 10, 0, 0, 1, 1, 0, 0, true, false},
        {"模切型 25.4 * 19 mm", "Die cut 25.4 * 57.1 mm", 17.5, 24.5, 17.5, 24.5, 0, 1.3, 1, 1, 0, 0, false, false},
        {"模切型 25 * 50 mm", "Die cut 25 * 50 mm", 50, 25, 50, 25, 0, 1.3, 1, 1, 0, 0, false, false},
        {"模切型 25 * 75 mm", "Die cut 25 * 75 mm", 75, 25, 75, 25, 0, 1.3, 1, 1, 0, 0, false, false},
    };
    return papers;
}

namespace {

Length Mm(double mm) { return Length(std::nearbyint(mm * kLengthPerMm)); }
double ToMm(Length v) { return double(v) / kLengthPerMm; }

} // namespace

// ---- the name dialog -----------------------------------------------------------

TFmPaperName::TFmPaperName(QWidget *parent) : TVoskForm(parent)
{
    setObjectName(QStringLiteral("FmPaperName"));
    setWindowTitle(QString::fromUtf8("自定义纸张名称"));
    auto *layout = new QVBoxLayout(this);
    Edit_Name = new QLineEdit(this);
    Edit_Name->setObjectName(QStringLiteral("Edit_Name"));
    btOK = new QPushButton(QString::fromUtf8("确定"), this);
    btOK->setObjectName(QStringLiteral("ActionOK"));
    btCancel = new QPushButton(QString::fromUtf8("取消"), this);
    btCancel->setObjectName(QStringLiteral("ActionCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btOK);
    buttons->addWidget(btCancel);
    layout->addWidget(Edit_Name);
    layout->addLayout(buttons);
    connect(btOK, &QPushButton::clicked, this, kit::Guarded([this] {
                if (Edit_Name->text().trimmed().isEmpty())
                    throw Exception(QString::fromUtf8("参数名不能为空"));
                accept();
            }));
    connect(btCancel, &QPushButton::clicked, this, kit::Guarded([this] { reject(); }));
    resize(320, 100);
    UpdateMsg();
    kit::TrackLanguage(this, [this] { UpdateMsg(); });
}

void TFmPaperName::UpdateMsg()
{
    const TLangSection sec("FmPaperName");
    if (!sec.Exists())
        return;
    sec.Caption(this, "Caption", QString::fromUtf8("自定义纸张名称"));
    sec.Caption(btOK, "ActionOK", QString::fromUtf8("确定"));
    sec.Caption(btCancel, "ActionCancel", QString::fromUtf8("取消"));
}

bool TFmPaperProperty::InputPaperName(QWidget *parent, QString &name)
{
    TFmPaperName dlg(parent);
    if (kit::ExecDialog(dlg) != QDialog::Accepted)
        return false;
    name = dlg.Edit_Name->text().trimmed();
    return true;
}

// ---- page setup ------------------------------------------------------------------

TFmPaperProperty::TFmPaperProperty(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FmPaperProperty"));
    setWindowTitle(QString::fromUtf8("标签属性"));
    FPrinterBefore = Printer().PrinterName();
    auto *layout = new QHBoxLayout(this);
    tabs = new QTabWidget(this);
    layout->addWidget(tabs, 3);

    // -- tab 1: printer, preset, sizes, layout
    auto *page1 = new QWidget;
    page1->setObjectName(QStringLiteral("TabSheet_Paper"));
    tabs->addTab(page1, QString::fromUtf8("标签设置"));
    auto *v1 = new QVBoxLayout(page1);

    auto *groupPrinter = new QGroupBox(QString::fromUtf8("打印机"), page1);
    groupPrinter->setObjectName(QStringLiteral("Group_Printer"));
    auto *gp = new QGridLayout(groupPrinter);
    auto label = [](const char *name, const char *text, QWidget *parent) {
        auto *l = new QLabel(QString::fromUtf8(text), parent);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    ComboPrinter = new kit::TCloseUpComboBox(groupPrinter);
    ComboPrinter->setObjectName(QStringLiteral("ComboPrinter"));
    Edit_DPI = new TVecIntegerEdit(groupPrinter);
    Edit_DPI->setObjectName(QStringLiteral("Edit_DPI"));
    btSyncDPI = new QPushButton(kit::Icon(QStringLiteral("view-refresh")), QString(), groupPrinter);
    btSyncDPI->setObjectName(QStringLiteral("btSyncDPI"));
    btPrinterProperty = new QPushButton(QString::fromUtf8("打印机属性"), groupPrinter);
    btPrinterProperty->setObjectName(QStringLiteral("Action_PrinterProperty"));
    gp->addWidget(label("Label_Printer", "打印机", groupPrinter), 0, 0);
    gp->addWidget(ComboPrinter, 0, 1, 1, 3);
    gp->addWidget(label("Label_DPI", "DPI", groupPrinter), 1, 0);
    gp->addWidget(Edit_DPI, 1, 1);
    gp->addWidget(btSyncDPI, 1, 2);
    gp->addWidget(btPrinterProperty, 1, 3);
    v1->addWidget(groupPrinter);

    auto *groupPaper = new QGroupBox(QString::fromUtf8("标签规格"), page1);
    groupPaper->setObjectName(QStringLiteral("Group_Paper"));
    auto *gpa = new QGridLayout(groupPaper);
    ComboPaper = new kit::TCloseUpComboBox(groupPaper);
    ComboPaper->setObjectName(QStringLiteral("ComboPaper"));
    btAddToUser = new QPushButton(kit::Icon(QStringLiteral("list-add")), QString(), groupPaper);
    btAddToUser->setObjectName(QStringLiteral("btAddToUser"));
    btDeleteUser = new QPushButton(kit::Icon(QStringLiteral("list-remove")), QString(), groupPaper);
    btDeleteUser->setObjectName(QStringLiteral("ActionDeleteUserPaper"));
    gpa->addWidget(label("Label_Papers", "标签规格库", groupPaper), 0, 0);
    gpa->addWidget(ComboPaper, 0, 1, 1, 3);
    gpa->addWidget(btAddToUser, 0, 4);
    gpa->addWidget(btDeleteUser, 0, 5);
    auto sizeField = [&](const char *editName, const char *labelName, const char *text, int row, int col) {
        auto *e = new TVecCurrenceEdit(groupPaper);
        e->setObjectName(QString::fromLatin1(editName));
        gpa->addWidget(label(labelName, text, groupPaper), row, col * 3);
        gpa->addWidget(e, row, col * 3 + 1);
        auto *unit = new QLabel(QString::fromUtf8("毫米"), groupPaper);
        unit->setProperty("unit", true);
        gpa->addWidget(unit, row, col * 3 + 2);
        return e;
    };
    Edit_PaperWidth = sizeField("Edit_PaperWidth", "Label_PaperWidth", "纸张宽度", 1, 0);
    Edit_PaperHeight = sizeField("Edit_PaperHeight", "Label_PaperHeight", "纸张高度", 1, 1);
    Edit_Width = sizeField("Edit_Width", "Label_LabelWidth", "标签宽度", 2, 0);
    Edit_Height = sizeField("Edit_Height", "Label_LabelHeight", "标签高度", 2, 1);
    Edit_Left = sizeField("Edit_Left", "Label_Left", "左边距", 3, 0);
    Edit_Top = sizeField("Edit_Top", "Label_Top", "上边距", 3, 1);
    v1->addWidget(groupPaper);

    auto *groupLayout = new QGroupBox(QString::fromUtf8("标签布局"), page1);
    groupLayout->setObjectName(QStringLiteral("Group_Layout"));
    auto *gl = new QGridLayout(groupLayout);
    Edit_ColumnCount = new QSpinBox(groupLayout);
    Edit_ColumnCount->setObjectName(QStringLiteral("Edit_ColumnCount"));
    Edit_RowCount = new QSpinBox(groupLayout);
    Edit_RowCount->setObjectName(QStringLiteral("Edit_RowCount"));
    for (QSpinBox *s : {Edit_ColumnCount, Edit_RowCount}) {
        s->setRange(0, 1000);
        kit::PassWheelToParent(s);
    }
    gl->addWidget(label("Label_ColumnCount", "列数", groupLayout), 0, 0);
    gl->addWidget(Edit_ColumnCount, 0, 1);
    gl->addWidget(label("Label_RowCount", "行数", groupLayout), 0, 3);
    gl->addWidget(Edit_RowCount, 0, 4);
    Edit_ColumnMargin = new TVecCurrenceEdit(groupLayout);
    Edit_ColumnMargin->setObjectName(QStringLiteral("Edit_ColumnMargin"));
    Edit_RowMargin = new TVecCurrenceEdit(groupLayout);
    Edit_RowMargin->setObjectName(QStringLiteral("Edit_RowMargin"));
    gl->addWidget(label("Label_ColumnMargin", "列间距", groupLayout), 1, 0);
    gl->addWidget(Edit_ColumnMargin, 1, 1);
    gl->addWidget(label("Label_RowMargin", "行间距", groupLayout), 1, 3);
    gl->addWidget(Edit_RowMargin, 1, 4);
    for (int col : {2, 5}) {
        auto *unit = new QLabel(QString::fromUtf8("毫米"), groupLayout);
        unit->setProperty("unit", true);
        gl->addWidget(unit, 1, col);
    }
    v1->addWidget(groupLayout);
    v1->addStretch();

    // -- tab 2: rotation and switches
    auto *page2 = new QWidget;
    page2->setObjectName(QStringLiteral("TabSheet_Other"));
    tabs->addTab(page2, QString::fromUtf8("其它"));
    auto *v2 = new QVBoxLayout(page2);
    auto *groupOrientation = new QGroupBox(QString::fromUtf8("打印方向"), page2);
    groupOrientation->setObjectName(QStringLiteral("Group_Orientation"));
    auto *go = new QHBoxLayout(groupOrientation);
    const char *const angles[] = {"0°", "90°", "180°", "270°"};
    for (int i = 0; i < 4; ++i) {
        Radio_RotateAngle[i] = new QRadioButton(QString::fromUtf8(angles[i]), groupOrientation);
        Radio_RotateAngle[i]->setObjectName(QStringLiteral("Radio_RotateAngle%1").arg(i));
        go->addWidget(Radio_RotateAngle[i]);
    }
    v2->addWidget(groupOrientation);
    auto *groupOther = new QGroupBox(QString::fromUtf8("其它"), page2);
    groupOther->setObjectName(QStringLiteral("Group_Other"));
    auto *gother = new QVBoxLayout(groupOther);
    auto check = [&](const char *name, const char *text) {
        auto *c = new QCheckBox(QString::fromUtf8(text), groupOther);
        c->setObjectName(QString::fromLatin1(name));
        gother->addWidget(c);
        return c;
    };
    Check_PrintRect = check("Check_PrintRect", "打印标签边框");
    Check_IsLock = check("Check_IsLock", "元素位置锁定");
    Check_AutoWidth = check("Check_AutoWidth", "自动调整标签宽度");
    Check_AutoHeight = check("Check_AutoHeight", "自动调整标签高度");
    v2->addWidget(groupOther);
    v2->addStretch();

    // -- preview and buttons
    auto *right = new QVBoxLayout;
    auto *groupPreview = new QGroupBox(QString::fromUtf8("预览"), this);
    groupPreview->setObjectName(QStringLiteral("GroupPreview"));
    auto *gpv = new QGridLayout(groupPreview);
    Image1 = new QLabel(groupPreview);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(260, 300);
    Image1->setAlignment(Qt::AlignCenter);
    Edit_PaperSize = new QLabel(groupPreview);
    Edit_PaperSize->setObjectName(QStringLiteral("Edit_PaperSize"));
    Edit_LabelSize = new QLabel(groupPreview);
    Edit_LabelSize->setObjectName(QStringLiteral("Edit_LabelSize"));
    gpv->addWidget(Image1, 0, 0, 1, 2);
    gpv->addWidget(label("Label_PaperSize", "纸张大小", groupPreview), 1, 0);
    gpv->addWidget(Edit_PaperSize, 1, 1);
    gpv->addWidget(label("Label_LabelSize", "标签大小", groupPreview), 2, 0);
    gpv->addWidget(Edit_LabelSize, 2, 1);
    right->addWidget(groupPreview);
    right->addStretch();
    btOK = new QPushButton(QString::fromUtf8("确定"), this);
    btOK->setObjectName(QStringLiteral("ActionOK"));
    btCancel = new QPushButton(QString::fromUtf8("取消"), this);
    btCancel->setObjectName(QStringLiteral("ActionCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btOK);
    buttons->addWidget(btCancel);
    right->addLayout(buttons);
    layout->addLayout(right, 2);

    // Printers: the default first, then every installed one.
    ComboPrinter->addItem(GLang() ? GLang()->sMsgDefaultPrinter : QString::fromUtf8("默认打印机"));
    plat::Guard([this] {
        Printer().Refresh();
        ComboPrinter->addItems(Printer().Printers());
    });

    // A preset or a printer is applied when the choice changes, never when a
    // list is only opened and dismissed.
    connect(ComboPrinter, &kit::TCloseUpComboBox::Chosen, this, kit::Guarded([this] { ComboPrinterChange(); }));
    connect(btSyncDPI, &QPushButton::clicked, this, kit::Guarded([this] { btSyncDPIClick(); }));
    connect(btPrinterProperty, &QPushButton::clicked, this,
            kit::Guarded([this] { Action_PrinterPropertyExecute(); }));
    connect(ComboPaper, &kit::TCloseUpComboBox::Chosen, this, kit::Guarded([this] { ComboPaperChange(); }));
    connect(btAddToUser, &QPushButton::clicked, this, kit::Guarded([this] { ActionAdd2UserPaperExecute(); }));
    connect(btDeleteUser, &QPushButton::clicked, this, kit::Guarded([this] { ActionDeleteUserPaperExecute(); }));
    connect(btOK, &QPushButton::clicked, this, kit::Guarded([this] { ActionOKExecute(); }));
    connect(btCancel, &QPushButton::clicked, this, kit::Guarded([this] { reject(); }));
    // Enter in a size or layout field redraws the sheet.
    for (kit::TCommitEdit *e : {static_cast<kit::TCommitEdit *>(Edit_PaperWidth), static_cast<kit::TCommitEdit *>(Edit_PaperHeight),
                                static_cast<kit::TCommitEdit *>(Edit_Width), static_cast<kit::TCommitEdit *>(Edit_Height),
                                static_cast<kit::TCommitEdit *>(Edit_Left), static_cast<kit::TCommitEdit *>(Edit_Top),
                                static_cast<kit::TCommitEdit *>(Edit_ColumnMargin), static_cast<kit::TCommitEdit *>(Edit_RowMargin)})
        connect(e, &kit::TCommitEdit::Committed, this, kit::Guarded([this] { DrawPaper(); }));
    for (QSpinBox *s : {Edit_ColumnCount, Edit_RowCount})
        connect(s, &QSpinBox::editingFinished, this, kit::Guarded([this] { DrawPaper(); }));

    UpdateMsg();
    kit::TrackLanguage(this, [this] { UpdateMsg(); });
}

TFmPaperProperty::~TFmPaperProperty()
{
    // Only OK chooses the printer for the rest of the program.
    if (!FAccepted && Printer().PrinterName() != FPrinterBefore && !FPrinterBefore.isEmpty())
        plat::Guard([this] { Printer().SelectPrinter(FPrinterBefore); });
}

void TFmPaperProperty::UpdateMsg()
{
    const TLangSection sec("FmPaperProperty");
    Msg_mm = sec.Text("Msg_mm", QString::fromUtf8("毫米"));
    if (!sec.Exists())
        return;
    sec.Caption(this, "Caption", QString::fromUtf8("标签属性"));
    static const struct {
        const char *name, *builtIn;
    } kTexts[] = {
        {"GroupPreview", "预览"},       {"Label_PaperSize", "纸张大小"},     {"Label_LabelSize", "标签大小"},
        {"Group_Printer", "打印机"},    {"Label_Printer", "打印机"},         {"Label_DPI", "DPI"},
        {"Action_PrinterProperty", "打印机属性"}, {"Group_Paper", "标签规格"}, {"Label_Papers", "标签规格库"},
        {"Label_PaperWidth", "纸张宽度"}, {"Label_PaperHeight", "纸张高度"}, {"Label_LabelWidth", "标签宽度"},
        {"Label_LabelHeight", "标签高度"}, {"Label_Left", "左边距"},        {"Label_Top", "上边距"},
        {"Group_Layout", "标签布局"},   {"Label_ColumnCount", "列数"},       {"Label_RowCount", "行数"},
        {"Label_ColumnMargin", "列间距"}, {"Label_RowMargin", "行间距"},     {"Group_Orientation", "打印方向"},
        {"Group_Other", "其它"},        {"Check_PrintRect", "打印标签边框"}, {"Check_IsLock", "元素位置锁定"},
        {"Check_AutoWidth", "自动调整宽度"}, {"Check_AutoHeight", "自动调整高度"}, {"ActionOK", "确定"},
        {"ActionCancel", "取消"},
    };
    for (const auto &t : kTexts)
        sec.Caption(findChild<QObject *>(QString::fromLatin1(t.name)), t.name, QString::fromUtf8(t.builtIn));
    tabs->setTabText(0, sec.Text("TabSheet_Paper", QString::fromUtf8("标签设置")));
    tabs->setTabText(1, sec.Text("TabSheet_Other", QString::fromUtf8("其它")));
    for (QLabel *unit : findChildren<QLabel *>())
        if (unit->property("unit").toBool())
            unit->setText(Msg_mm);
}

bool TFmPaperProperty::IsBrindle(const QString &printerName) const
{
    return printerName == QLatin1String(kBrindlePrinter);
}

QString TFmPaperProperty::SelectedPrinterName() const
{
    return ComboPrinter->currentIndex() <= 0 ? QString() : ComboPrinter->currentText();
}

void TFmPaperProperty::AddPapersToCombo(const QString &printerName)
{
    FListPrinter = printerName;
    ComboPaper->clear();
    if (TGPaper *paper = GPaper())
        for (const TPaperItem &item : paper->PaperItems)
            ComboPaper->addItem(item.Name);
    const bool chinese = !GSet() || GSet()->Language == QLatin1String("CHINESE");
    const bool brindle = IsBrindle(printerName);
    // The ordinary presets' names in the interface language, where the
    // language file lists them; otherwise the built-in names.
    const QStringList named = brindle ? QStringList() : LangChildItems(TLangSection("FmPaperProperty"), "PaperNames");
    int i = 0;
    for (const TBuiltInPaper &p : brindle ? BrindlePapers() : OrdinaryPapers()) {
        const QString name = named.value(i++);
        ComboPaper->addItem(!name.isEmpty() ? name : QString::fromUtf8(chinese ? p.NameChinese : p.NameEnglish));
    }
}

TFmPaperProperty::TChoice TFmPaperProperty::ChoiceAt(int index) const
{
    TChoice c;
    const int users = GPaper() ? int(GPaper()->PaperItems.size()) : 0;
    if (index < 0)
        return c;
    if (index < users) {
        c.User = true;
        c.UserName = GPaper()->PaperItems[size_t(index)].Name;
    } else {
        c.BuiltIn = index - users;
    }
    return c;
}

int TFmPaperProperty::IndexOf(const TChoice &choice) const
{
    const int users = GPaper() ? int(GPaper()->PaperItems.size()) : 0;
    if (choice.User) {
        for (int i = 0; i < users; ++i)
            if (GPaper()->PaperItems[size_t(i)].Name == choice.UserName)
                return i;
        return -1;
    }
    return choice.BuiltIn >= 0 && choice.BuiltIn + users < ComboPaper->count() ? choice.BuiltIn + users : -1;
}

void TFmPaperProperty::SetLabel(TLabelPrint *_aLabel)
{
    aLabel = _aLabel;
    if (!aLabel)
        return;
    if (aLabel->IsDefPrinter()) {
        ComboPrinter->setCurrentIndex(0);
    } else {
        const int at = ComboPrinter->findText(aLabel->PrinterName());
        ComboPrinter->setCurrentIndex(at > 0 ? at : -1);
    }
    AddPapersToCombo(aLabel->PrinterName());
    OldPrinterName = aLabel->PrinterName();
    Edit_DPI->SetShown(QString::number(aLabel->DPI()));
    ComboPaper->setCurrentIndex(aLabel->PaperIndex() < ComboPaper->count() ? aLabel->PaperIndex() : -1);
    Edit_PaperWidth->SetShown(kit::LengthField(aLabel->PaperWidth()));
    Edit_PaperHeight->SetShown(kit::LengthField(aLabel->PaperHeight()));
    Edit_Width->SetShown(kit::LengthField(aLabel->Width()));
    Edit_Height->SetShown(kit::LengthField(aLabel->Height()));
    Edit_Left->SetShown(kit::LengthField(aLabel->Left()));
    Edit_Top->SetShown(kit::LengthField(aLabel->Top()));
    Edit_ColumnMargin->SetShown(kit::LengthField(aLabel->ColumnMargin()));
    Edit_RowMargin->SetShown(kit::LengthField(aLabel->RowMargin()));
    Edit_ColumnCount->setValue(aLabel->ColumnCount());
    Edit_RowCount->setValue(aLabel->RowCount());
    const int angle = aLabel->RotateAngle();
    if (angle >= 0 && angle < 4)
        Radio_RotateAngle[angle]->setChecked(true);
    Check_PrintRect->setChecked(aLabel->IsPrintRect());
    Check_IsLock->setChecked(aLabel->IsLock());
    Check_AutoWidth->setChecked(aLabel->AutoWidth());
    Check_AutoHeight->setChecked(aLabel->AutoHeight());
    DrawPaper();
}

namespace {
// A built-in preset in the form of a user preset.
TPaperItem ToPaperItem(const TBuiltInPaper &p)
{
    TPaperItem item;
    item.PaperWidth = Mm(p.PaperWidth);
    item.PaperHeight = Mm(p.PaperHeight);
    item.Width = Mm(p.Width);
    item.Height = Mm(p.Height);
    item.Left = Mm(p.Left);
    item.Top = Mm(p.Top);
    item.ColumnMargin = Mm(p.ColumnMargin);
    item.RowMargin = Mm(p.RowMargin);
    item.ColumnCount = p.ColumnCount;
    item.RowCount = p.RowCount;
    item.AutoWidth = p.AutoWidth;
    item.AutoHeight = p.AutoHeight;
    return item;
}
} // namespace

void TFmPaperProperty::ApplyPreset(int index)
{
    const int users = GPaper() ? int(GPaper()->PaperItems.size()) : 0;
    if (index < 0)
        return;
    TPaperItem p;
    if (index < users) {
        p = GPaper()->PaperItems[size_t(index)];
    } else {
        const auto &list = IsBrindle(ComboPrinter->currentText()) ? BrindlePapers() : OrdinaryPapers();
        const size_t i = size_t(index - users);
        if (i >= list.size())
            return;
        p = ToPaperItem(list[i]);
    }
    Edit_PaperWidth->SetShown(kit::LengthField(p.PaperWidth));
    Edit_PaperHeight->SetShown(kit::LengthField(p.PaperHeight));
    Edit_Width->SetShown(kit::LengthField(p.Width));
    Edit_Height->SetShown(kit::LengthField(p.Height));
    Edit_Left->SetShown(kit::LengthField(p.Left));
    Edit_Top->SetShown(kit::LengthField(p.Top));
    Edit_ColumnMargin->SetShown(kit::LengthField(p.ColumnMargin));
    Edit_RowMargin->SetShown(kit::LengthField(p.RowMargin));
    Edit_ColumnCount->setValue(p.ColumnCount);
    Edit_RowCount->setValue(p.RowCount);
    Check_AutoWidth->setChecked(p.AutoWidth);
    Check_AutoHeight->setChecked(p.AutoHeight);
    DrawPaper();
}

void TFmPaperProperty::ComboPaperChange() { ApplyPreset(ComboPaper->currentIndex()); }

void TFmPaperProperty::SelectPrinterOfList()
{
    TPrinter &printer = Printer();
    printer.Refresh();
    if (ComboPrinter->currentIndex() <= 0)
        printer.SelectDefault();
    else if (!printer.SelectPrinter(ComboPrinter->currentText()))
        printer.SelectDefault();
    Edit_DPI->SetShown(QString::number(printer.DpiX()));
}

void TFmPaperProperty::ComboPrinterChange()
{
    const QString name = SelectedPrinterName();
    if (IsBrindle(name) != IsBrindle(OldPrinterName)) {
        AddPapersToCombo(name);
        ComboPaper->setCurrentIndex(0);
        ApplyPreset(0);
    }
    OldPrinterName = name;
    SelectPrinterOfList();
}

void TFmPaperProperty::btSyncDPIClick() { SelectPrinterOfList(); }

void TFmPaperProperty::Action_PrinterPropertyExecute()
{
    SelectPrinterOfList();
    if (!IsBrindle(ComboPrinter->currentText())) {
        EditPrinterDefaults(this);
        return;
    }
    const QString tool = plat::ExecutableFolder() + QStringLiteral("option/Option Brindle Printer.exe");
    if (!QFileInfo::exists(tool))
        throw EFOpenError((GLang() ? GLang()->sMsgFileNotExist : QString::fromUtf8("文件不存在")) +
                          QStringLiteral(": ") + tool);
    kit::OpenOnDesktop(tool);
}

void TFmPaperProperty::ActionAdd2UserPaperExecute()
{
    QString name;
    if (!InputPaperName(this, name))
        return;
    TPaperItem item;
    item.Name = name;
    item.PaperWidth = kit::FieldLength(Edit_PaperWidth->text());
    item.PaperHeight = kit::FieldLength(Edit_PaperHeight->text());
    item.Width = kit::FieldLength(Edit_Width->text());
    item.Height = kit::FieldLength(Edit_Height->text());
    item.Left = kit::FieldLength(Edit_Left->text());
    item.Top = kit::FieldLength(Edit_Top->text());
    item.ColumnMargin = kit::FieldLength(Edit_ColumnMargin->text());
    item.RowMargin = kit::FieldLength(Edit_RowMargin->text());
    item.ColumnCount = Edit_ColumnCount->value();
    item.RowCount = Edit_RowCount->value();
    item.AutoWidth = Check_AutoWidth->isChecked();
    item.AutoHeight = Check_AutoHeight->isChecked();
    TGPaper *paper = GPaper();
    if (!paper)
        return;
    auto &items = paper->PaperItems;
    items.erase(std::remove_if(items.begin(), items.end(), [&](const TPaperItem &p) { return p.Name == name; }),
                items.end());
    items.push_back(item);
    paper->WriteSetting();
    AddPapersToCombo(SelectedPrinterName());
    // The new preset is the one chosen: what OK stores names it.
    TChoice choice;
    choice.User = true;
    choice.UserName = name;
    ComboPaper->setCurrentIndex(IndexOf(choice));
}

void TFmPaperProperty::ActionDeleteUserPaperExecute()
{
    TGPaper *paper = GPaper();
    const TChoice chosen = ChoiceAt(ComboPaper->currentIndex());
    if (!paper || !chosen.User)
        return;
    auto &items = paper->PaperItems;
    const int at = ComboPaper->currentIndex();
    items.erase(items.begin() + at);
    paper->WriteSetting();
    AddPapersToCombo(SelectedPrinterName());
}

void TFmPaperProperty::DrawPaper()
{
    const double pw = ToMm(kit::FieldLength(Edit_PaperWidth->text()));
    const double ph = ToMm(kit::FieldLength(Edit_PaperHeight->text()));
    if (pw <= 0 || ph <= 0) {
        Image1->setPixmap(QPixmap());
        return;
    }
    const double w = ToMm(kit::FieldLength(Edit_Width->text()));
    const double h = ToMm(kit::FieldLength(Edit_Height->text()));
    const double left = ToMm(kit::FieldLength(Edit_Left->text()));
    const double top = ToMm(kit::FieldLength(Edit_Top->text()));
    const double gapC = ToMm(kit::FieldLength(Edit_ColumnMargin->text()));
    const double gapR = ToMm(kit::FieldLength(Edit_RowMargin->text()));
    // Counts past what a sheet can show are drawn as far as the sheet goes.
    const int cols = std::clamp(Edit_ColumnCount->value(), 0, 1000);
    const int rows = std::clamp(Edit_RowCount->value(), 0, 1000);
    const double s = std::min(Image1->width() / pw, Image1->height() / ph);
    const int bw = std::max(1, int(std::nearbyint(pw * s)));
    const int bh = std::max(1, int(std::nearbyint(ph * s)));
    QImage bitmap(bw, bh, QImage::Format_RGB32);
    bitmap.fill(QColor(0xC0, 0xC0, 0xC0));
    QPainter p(&bitmap);
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    p.drawRect(0, 0, bw - 1, bh - 1);
    p.setBrush(Qt::white);
    auto px = [s](double mm) { return int(std::nearbyint(mm * s)); };
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const int l = px(left + (w + gapC) * c);
            const int t = px(top + (h + gapR) * r);
            const int rt = px(left + w + (w + gapC) * c);
            const int b = px(top + h + (h + gapR) * r);
            p.drawRect(QRect(QPoint(l, t), QPoint(rt - 1, b - 1)));
        }
    }
    p.end();
    Image1->setPixmap(QPixmap::fromImage(bitmap));
    Edit_PaperSize->setText(QString::asprintf("%.2f mm x %.2f mm", pw, ph));
    Edit_LabelSize->setText(QString::asprintf("%.2f mm x %.2f mm", w, h));
}

void TFmPaperProperty::ActionOKExecute()
{
    if (!aLabel) {
        reject();
        return;
    }
    if (ComboPrinter->currentIndex() == 0) {
        aLabel->SetIsDefPrinter(true);
        aLabel->SetPrinterName(QString());
    } else if (ComboPrinter->currentIndex() > 0) {
        aLabel->SetIsDefPrinter(false);
        aLabel->SetPrinterName(ComboPrinter->currentText());
    }
    // A printer that is not installed here (no entry chosen) stays the
    // label's printer.
    bool ok = false;
    const int dpi = kit::FieldInt(Edit_DPI->text(), &ok);
    aLabel->SetDPI(ok ? dpi : 200);
    aLabel->SetPaperIndex(ComboPaper->currentIndex() >= 0 ? ComboPaper->currentIndex() : aLabel->PaperIndex());
    aLabel->SetPaperWidth(kit::FieldLength(Edit_PaperWidth->text()));
    aLabel->SetPaperHeight(kit::FieldLength(Edit_PaperHeight->text()));
    aLabel->SetWidth(kit::FieldLength(Edit_Width->text()));
    aLabel->SetHeight(kit::FieldLength(Edit_Height->text()));
    aLabel->SetLeft(kit::FieldLength(Edit_Left->text()));
    aLabel->SetTop(kit::FieldLength(Edit_Top->text()));
    aLabel->SetColumnMargin(kit::FieldLength(Edit_ColumnMargin->text()));
    aLabel->SetRowMargin(kit::FieldLength(Edit_RowMargin->text()));
    aLabel->SetRowCount(Edit_RowCount->value());
    aLabel->SetColumnCount(Edit_ColumnCount->value());
    for (int i = 0; i < 4; ++i)
        if (Radio_RotateAngle[i]->isChecked())
            aLabel->SetRotateAngle(i);
    aLabel->SetIsPrintRect(Check_PrintRect->isChecked());
    aLabel->SetIsLock(Check_IsLock->isChecked());
    aLabel->SetAutoWidth(Check_AutoWidth->isChecked());
    aLabel->SetAutoHeight(Check_AutoHeight->isChecked());
    aLabel->IsModified = true;
    FAccepted = true;
    accept();
}
