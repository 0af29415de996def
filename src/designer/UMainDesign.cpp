#include "designer/UMainDesign.h"

#include "automation/pickers/UContent.h"
#include "automation/data/UData.h"
#include "automation/data/UDataBrow.h"
#include "automation/data/UDataSql.h"
#include "automation/data/UDataTxt.h"
#include "automation/pickers/UImageStore.h"
#include "automation/kit/UWinKit.h"
#include "designer/surface/ULabelDesign.h"
#include "designer/panels/UPanels.h"
#include "designer/UPaperProperty.h"
#include "designer/panels/UPropBase.h"
#include "designer/surface/UVecRuler.h"
#include "designer/surface/UVecScrollBox.h"
#include "label/store/UDMBar.h"
#include "label/settings/UGLang.h"
#include "label/settings/UGSet.h"
#include "label/settings/ULog.h"
#include "label/print/UHelperPrint.h"
#include "label/document/ULabelPrint.h"
#include "platform/Platform.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QWheelEvent>
#include <cmath>
#include <exception>

namespace {
TFmMainDesign *gMain = nullptr;
const QColor kDesignBack(188, 208, 219);
} // namespace

TFmMainDesign *FmMainDesign() { return gMain; }

// ---- the commands: one table of names, captions, places and handlers --------

struct TFmMainDesign::TActionDef {
    const char *name;
    const char *caption; // built-in caption
    const char *langKey; // key in section "Main"; null: the caption stays
    const char *icon;    // resource icon, or null
    bool lockBlocks;     // does nothing on a locked label (checked in the handler)
};

namespace {
// Actions and their built-in captions, in menu order within each group.
const struct {
    const char *name, *caption, *langKey, *icon;
} kActions[] = {
    // File
    {"ActionNew", "新建", "ActionNew", "document-new"},
    {"ActionOpen", "打开", "ActionOpen", "document-open"},
    {"ActionSave", "保存", "ActionSave", "document-save"},
    {"ActionSaveAs", "另存为...", "ActionSaveAs", "document-save-as"},
    {"ActionSaveToPic", "保存为图片", "ActionSaveToPic", "document-export"},
    {"ActionPrint", "打印", "ActionPrint", "document-print"},
    {"ActionPreview", "预览", "ActionPreview", "document-print-preview"},
    {"ActionSetting", "设置", "ActionSetting", "configure"},
    {"ActionExit", "退出", "ActionExit", "application-exit"},
    // Edit and arrange
    {"ActionAlignLeft", "左", "ActionAlignLeft", "align-horizontal-left"},
    {"ActionAlignCenterH", "中", "ActionAlignCenterH", "align-horizontal-center"},
    {"ActionAlignRight", "右", "ActionAlignRight", "align-horizontal-right"},
    {"ActionAlignTop", "上", "ActionAlignTop", "align-vertical-top"},
    {"ActionAlignCenterV", "中", "ActionAlignCenterV", "align-vertical-center"},
    {"ActionAlignBottom", "下", "ActionAlignBottom", "align-vertical-bottom"},
    {"ActionUp", "上移", "ActionUp", "go-up"},
    {"ActionDown", "下移", "ActionDown", "go-down"},
    {"ActionLeft", "左移", "ActionLeft", "go-previous"},
    {"ActionRight", "右移", "ActionRight", "go-next"},
    {"ActionSpaceH", "水平距", "ActionSpaceH", "distribute-horizontal"},
    {"ActionSpaceV", "垂直距", "ActionSpaceV", "distribute-vertical"},
    {"ActionSameWidth", "等宽", "ActionSameWidth", "object-order-front"},
    {"ActionSameHeight", "等高", "ActionSameHeight", "object-order-back"},
    {"ActionSameFont", "等字", "ActionSameFont", "format-font-size-more"},
    {"ActionDelete", "删除", "ActionDelete", "edit-delete"},
    {"ActionUndo", "撤消", "ActionUndo", "edit-undo"},
    {"ActionReDo", "重做", "ActionRedo", "edit-redo"},
    {"ActionTop", "顶层", "ActionTop", "object-order-raise"},
    {"ActionBottom", "底层", "ActionBottom", "object-order-lower"},
    {"ActionMiddleH", "水平居中", "ActionMiddleH", "align-horizontal-center"},
    {"ActionMiddleV", "垂直居中", "ActionMiddleV", "align-vertical-center"},
    {"ActionLarger", "放大", "ActionLarger", "zoom-in"},
    {"ActionSmall", "缩小", "ActionSmall", "zoom-out"},
    // Items
    {"ActionAddBar", "条码", nullptr, "view-barcode"},
    {"ActionAdd2D", "二维码", nullptr, "view-barcode-qr"},
    {"ActionAddText", "文本", nullptr, "draw-text"},
    {"ActionAddRect", "形状", nullptr, "draw-rectangle"},
    {"ActionAddLine", "直线", nullptr, "draw-line"},
    {"ActionAddPic", "图片", nullptr, "insert-image"},
    {"ActionAddGrid", "表格", nullptr, "insert-table"},
    {"ActionAddCovert", "反显块", nullptr, "bl-inverted"},
    {"ActionAddPdf", "Pdf", nullptr, "application-pdf"},
    // Records and data
    {"ActionParas", "参数", nullptr, "document-edit"},
    {"ActionData", "数据", nullptr, "view-list-details"},
    {"ActionSNs", "序列号", nullptr, "format-font-size-less"},
    {"ActionDB", "数据库", nullptr, "database-index"},
    {"ActionTxtData", "记事本", nullptr, "insert-text"},
    {"ActionExp", "  表达式", "ActionExp", "edit-rename"},
    {"ActionCheck", "数据校验", "ActionCheck", "dialog-ok"},
    {"ActionSaveItem", "保存策略", "ActionSaveItem", "document-save"},
    // Application
    {"ActionScanWork", "扫描打印", "ActionScanWork", "input-keyboard"},
    {"ActionSearchWork", "查询打印", "ActionSearchWork", "edit-find"},
    {"ActionScanStrategy", "扫描策略", "ActionScanStrategy", "configure"},
    {"ActionBrowData", "数据浏览", "ActionBrowData", "view-calendar"},
    {"ActionPrintService", "打印服务", "ActionPrintService", "network-server"},
    // Help
    {"ActionManual", "使用手册", "ActionManual", "help-contents"},
    {"ActionAbout", "关于...", "ActionAbout", "help-about"},
    {"ActionLink", "关联文件类型", "ActionLink", "bl-labelfile"},
    // Languages
    {"ActionChinese", "简体中文", "ActionChinese", nullptr},
    {"ActionTraditional", "繁體中文", "ActionTraditional", nullptr},
    {"ActionEnglish", "英语", "ActionEnglish", nullptr},
    {"ActionPortugal", "葡萄牙语", "ActionPortugal", nullptr},
    {"ActionKorean", "韩语", "ActionKorean", nullptr},
    {"ActionGerman", "Deutsch", "ActionGerman", nullptr},
};

// Captions that differ between the menus and the language file's defaults.
const struct {
    const char *name, *builtIn;
} kLangDefaults[] = {
    {"ActionAlignLeft", "左对齐"},     {"ActionAlignCenterH", "居中对齐"}, {"ActionAlignRight", "右对齐"},
    {"ActionAlignTop", "上对齐"},      {"ActionAlignBottom", "下对齐"},    {"ActionAlignCenterV", "居中对齐"},
    {"ActionTraditional", "繁体中文"}, {"ActionGerman", "德文"},
};

// The language commands and the words they store.
const struct {
    const char *action, *word;
} kLanguageActions[] = {
    {"ActionChinese", "CHINESE"},   {"ActionTraditional", "TRADITIONAL"}, {"ActionEnglish", "ENGLISH"},
    {"ActionPortugal", "PORTUGAL"}, {"ActionKorean", "KOREAN"},           {"ActionGerman", "GERMAN"},
};

// Left-toolbar buttons: the action and the key of its caption (shown with two
// leading blanks). Actions without a key keep their caption.
const struct {
    const char *action, *key, *builtIn;
} kLeftButtons[] = {
    {"ActionAddBar", "ButtonBarcode", "条码"}, {"ActionAdd2D", "Button2D", "二维码"},
    {"ActionAddText", "ButtonText", "文本"},   {"ActionAddRect", "ButtonShape", "形状"},
    {"ActionAddLine", "ButtonLine", "直线"},   {"ActionAddPic", "ButtonImage", "图片"},
    {"ActionAddGrid", "ButtonGrid", "表格"},   {"ActionAddCovert", "ButtonReverse", "反显块"},
    {"ActionAddPdf", nullptr, "Pdf"},          {"ActionParas", "ButtonPara", "参数"},
    {"ActionData", "ButtonData", "数据"},      {"ActionSNs", "ButtonSN", "序列号"},
    {"ActionDB", "ButtonDatabase", "数据库"},  {"ActionTxtData", "ButtonTxt", "记事本"},
    {"ActionExp", nullptr, "  表达式"},
};

const char *const kZoomEntries[] = {"500%", "400%", "300%", "200%", "150%", "120%", "100%", "80%", "60%", "50%"};

const char kWindowTitlePrefix[] = "Talvane";
const char kWindowTitleSuffix[] = " V2.0";
// Status panel 1 names the program and opens its folder of documents.
const char kProgramMark[] = "barlabel";
} // namespace

TFmMainDesign::TFmMainDesign(QWidget *parent) : QMainWindow(parent)
{
    gMain = this;
    setObjectName(QStringLiteral("FmMainDesign"));
    setWindowTitle(QString::fromUtf8("Talvane条码打印软件 V2.0"));
    setWindowIcon(kit::Icon(QStringLiteral("bl-program")));
    resize(1264, 781);
    FUpdateTimer = new kit::TUpdateTimer([this] { UpdateState(); }, this);

    CreateActions();
    CreateMenus();
    CreateToolBars();
    CreateCentral();
    CreateStatusBar();
    // The property panels, then the surface that shows them.
    const TDesignPanels panels = CreatePanels(this);
    CreateDesigner();
    DockPanels(panels, aDesigner, panelHoder);
    // The dock keeps its width whatever the panels would like.
    resizeDocks({panelHoder}, {346}, Qt::Horizontal);
    CreateTray();
    // The label's outside data: the database source, the text file, the
    // printed records.
    SetDialogFactory(QStringLiteral("ActionDB"), [](TFmMainDesign *w) { return NewFmDataSql(w->Document(), w); });
    SetDialogFactory(QStringLiteral("ActionTxtData"), [](TFmMainDesign *w) { return NewFmDataTxt(w->Document(), w); });
    SetDialogFactory(QStringLiteral("ActionBrowData"),
                     [](TFmMainDesign *w) { return NewFmDataBrow(w->Document(), w); });
    SetMainLink(this);
    qApp->installEventFilter(this);
    // The messages hold their texts from the start, before any label.
    UpdateMsg();
}

TFmMainDesign::~TFmMainDesign()
{
    qApp->removeEventFilter(this);
    if (MainLink() == this)
        SetMainLink(nullptr);
    // The data window and the surface let go of the document before it goes.
    if (FData)
        FData->SetaLabelPrint(nullptr);
    if (aDesigner)
        aDesigner->SetLabelPrint(nullptr);
    delete aDesigner;
    aDesigner = nullptr;
    aLabelPrint.reset();
    if (gMain == this)
        gMain = nullptr;
}

QAction *TFmMainDesign::Action(const QString &name) const
{
    const auto it = FActions.find(name);
    return it == FActions.end() ? nullptr : it->second;
}

void TFmMainDesign::CreateActions()
{
    for (const auto &def : kActions) {
        auto *action = new QAction(QString::fromUtf8(def.caption), this);
        action->setObjectName(QString::fromLatin1(def.name));
        if (def.icon)
            action->setIcon(kit::Icon(QString::fromLatin1(def.icon)));
        const QString name = QString::fromLatin1(def.name);
        connect(action, &QAction::triggered, this, kit::Guarded([this, name] { Execute(name); }));
        FActions[name] = action;
    }
    // Ctrl+P is the only key of the window; the surface handles its own.
    Action(QStringLiteral("ActionPrint"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    Action(QStringLiteral("ActionPrint"))->setShortcutContext(Qt::WindowShortcut);
    addAction(Action(QStringLiteral("ActionPrint")));
    Action(QStringLiteral("ActionScanStrategy"))->setVisible(false);

    FLanguageGroup = new QActionGroup(this);
    for (const auto &lang : kLanguageActions) {
        QAction *a = Action(QString::fromLatin1(lang.action));
        a->setCheckable(true);
        FLanguageGroup->addAction(a);
    }
}

void TFmMainDesign::CreateMenus()
{
    auto add = [this](QMenu *menu, std::initializer_list<const char *> names) {
        for (const char *n : names) {
            if (!n)
                menu->addSeparator();
            else
                menu->addAction(Action(QString::fromLatin1(n)));
        }
    };
    menuFile = menuBar()->addMenu(QString::fromUtf8("文件"));
    menuFile->setObjectName(QStringLiteral("BarButtonFile"));
    add(menuFile, {"ActionNew", "ActionOpen"});
    MNReopen = menuFile->addMenu(QString::fromUtf8("重新打开"));
    MNReopen->setObjectName(QStringLiteral("MNReopen"));
    add(menuFile, {nullptr, "ActionSave", "ActionSaveAs", "ActionSaveToPic", nullptr, "ActionPrint", "ActionPreview",
                   nullptr, "ActionSetting", nullptr, "ActionExit"});

    menuEdit = menuBar()->addMenu(QString::fromUtf8("编辑"));
    menuEdit->setObjectName(QStringLiteral("BarButtonEdit"));
    add(menuEdit, {"ActionAlignLeft", "ActionAlignCenterH", "ActionAlignRight",
                   "ActionAlignTop",  "ActionAlignCenterV", "ActionAlignBottom",
                   nullptr,           "ActionUp",           "ActionDown",
                   "ActionLeft",      "ActionRight",        nullptr,
                   "ActionSpaceH",    "ActionSpaceV",       nullptr,
                   "ActionSameWidth", "ActionSameHeight",   "ActionSameFont",
                   nullptr,           "ActionDelete",       nullptr,
                   "ActionUndo",      "ActionReDo"});

    menuLanguage = menuBar()->addMenu(QString::fromUtf8("语言"));
    menuLanguage->setObjectName(QStringLiteral("BarButtonLanguage"));
    add(menuLanguage,
        {"ActionChinese", "ActionTraditional", "ActionEnglish", "ActionPortugal", "ActionKorean", "ActionGerman"});

    menuApplication = menuBar()->addMenu(QString::fromUtf8("应用"));
    menuApplication->setObjectName(QStringLiteral("BarButtonApplication"));
    add(menuApplication, {"ActionScanWork", "ActionSearchWork", nullptr, "ActionScanStrategy", nullptr, "ActionCheck",
                          nullptr, "ActionPrintService", nullptr, "ActionSaveItem", "ActionBrowData"});

    menuHelp = menuBar()->addMenu(QString::fromUtf8("帮助"));
    menuHelp->setObjectName(QStringLiteral("BarButtonHelp"));
    add(menuHelp, {"ActionManual", "ActionAbout", "ActionLink"});
}

void TFmMainDesign::CreateToolBars()
{
    barTop = addToolBar(QStringLiteral("Custom 1"));
    barTop->setObjectName(QStringLiteral("Custom1"));
    barTop->setIconSize(QSize(32, 32));
    barTop->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    static const char *const kTop[] = {"ActionLarger",    "ActionSmall",        nullptr,
                                       "ActionAlignLeft", "ActionAlignCenterH", "ActionAlignRight",
                                       "ActionAlignTop",  "ActionAlignCenterV", "ActionAlignBottom",
                                       nullptr,           "ActionSameWidth",    "ActionSameHeight",
                                       "ActionSameFont",  "ActionSpaceH",       "ActionSpaceV",
                                       nullptr,           "ActionTop",          "ActionBottom",
                                       "ActionMiddleH",   "ActionMiddleV",      nullptr,
                                       "ActionPrint",     "ActionPreview",      nullptr,
                                       "ActionScanWork",  "ActionSearchWork"};
    for (const char *n : kTop) {
        if (!n)
            barTop->addSeparator();
        else
            barTop->addAction(Action(QString::fromLatin1(n)));
    }

    barLeft = new QToolBar(QStringLiteral("Custom 2"), this);
    barLeft->setObjectName(QStringLiteral("Custom2"));
    barLeft->setIconSize(QSize(22, 22));
    barLeft->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    addToolBar(Qt::LeftToolBarArea, barLeft);
    int i = 0;
    for (const auto &b : kLeftButtons) {
        if (i++ == 9)
            barLeft->addSeparator();
        barLeft->addAction(Action(QString::fromLatin1(b.action)));
    }
    for (QAction *a : barLeft->actions()) {
        if (QWidget *w = barLeft->widgetForAction(a))
            w->setMinimumWidth(150);
    }
}

void TFmMainDesign::CreateCentral()
{
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("cxScrollBox1"));
    auto *grid = new QGridLayout(central);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);

    vcrlr1 = new TVecRuler(central);
    vcrlr1->setObjectName(QStringLiteral("vcrlr1"));
    vcrlr1->SetOrientation(Qt::Horizontal);
    vcrlr1->setFixedHeight(32);
    vcrlr2 = new TVecRuler(central);
    vcrlr2->setObjectName(QStringLiteral("vcrlr2"));
    vcrlr2->SetOrientation(Qt::Vertical);
    vcrlr2->setFixedWidth(32);
    auto *corner = new QWidget(central);
    corner->setFixedSize(32, 32);

    pnl3 = new TVecScrollBox(central);
    pnl3->setObjectName(QStringLiteral("pnl3"));
    pnl3->setFrameShape(QFrame::NoFrame);
    QPalette pal = pnl3->palette();
    pal.setColor(QPalette::Window, kDesignBack);
    pnl3->setPalette(pal);
    pnl3->setAutoFillBackground(true);
    pnl3->viewport()->setPalette(pal);
    pnl3->viewport()->setAutoFillBackground(true);
    pnl3->viewport()->installEventFilter(this);

    Panel_CheckResult = new QLabel(central);
    Panel_CheckResult->setObjectName(QStringLiteral("Panel_CheckResult"));
    Panel_CheckResult->setFixedHeight(30);
    QFont f = Panel_CheckResult->font();
    f.setPixelSize(16);
    Panel_CheckResult->setFont(f);
    Panel_CheckResult->setStyleSheet(QStringLiteral("color: red;"));

    grid->addWidget(corner, 0, 0);
    grid->addWidget(vcrlr1, 0, 1);
    grid->addWidget(vcrlr2, 1, 0);
    grid->addWidget(pnl3, 1, 1);
    grid->addWidget(Panel_CheckResult, 2, 0, 1, 2);
    setCentralWidget(central);

    panelHoder = new TPropHolder(this);
    panelHoder->setWindowTitle(QString::fromUtf8("属性"));
    panelHoder->setObjectName(QStringLiteral("panelHoder"));
    panelHoder->setFeatures(QDockWidget::NoDockWidgetFeatures);
    panelHoder->setMinimumWidth(346);
    panelHoder->installEventFilter(this);
    addDockWidget(Qt::RightDockWidgetArea, panelHoder);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    for (const char *entry : kZoomEntries) {
        const QString caption = QString::fromLatin1(entry);
        PopupMenu1->addAction(caption, this, kit::Guarded([this, caption] { NN500Click(caption); }));
    }
}

void TFmMainDesign::CreateStatusBar()
{
    statFile = new QLabel(this);
    statFile->setObjectName(QStringLiteral("stat1_0"));
    statLink = new QLabel(this);
    statLink->setObjectName(QStringLiteral("stat1_1"));
    statLink->setAlignment(Qt::AlignCenter);
    statLink->setText(QStringLiteral("<a href=\"%1\" style=\"color:blue\">%2</a>")
                          .arg(QUrl::fromLocalFile(plat::DataFolder()).toString(), QLatin1String(kProgramMark)));
    statLink->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    connect(statLink, &QLabel::linkActivated, this,
            kit::Guarded([](const QString &link) { kit::OpenOnDesktop(link); }));
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Label1, &QLabel::customContextMenuRequested, this,
            kit::Guarded([this](const QPoint &p) { PopupMenu1->popup(Label1->mapToGlobal(p)); }));
    statusBar()->addWidget(statFile, 3);
    statusBar()->addWidget(statLink, 1);
    statusBar()->addWidget(Label1, 1);
}

void TFmMainDesign::CreateTray()
{
    PopupMenu2 = new QMenu(this);
    N_Show = PopupMenu2->addAction(QString::fromUtf8("显示主界面"));
    N_Show->setObjectName(QStringLiteral("N_Show"));
    N_Exit = PopupMenu2->addAction(QString::fromUtf8("退出程序"));
    N_Exit->setObjectName(QStringLiteral("N_Exit"));
    connect(N_Show, &QAction::triggered, this, kit::Guarded([this] {
                show();
                showNormal();
                raise();
                activateWindow();
            }));
    connect(N_Exit, &QAction::triggered, this, kit::Guarded([this] { ExitFromTray(); }));
    // A tray only where the desktop has one; elsewhere minimising stays a
    // normal minimise.
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        trayIcon = new QSystemTrayIcon(kit::Icon(QStringLiteral("bl-tray")), this);
        trayIcon->setContextMenu(PopupMenu2);
        trayIcon->setToolTip(windowTitle());
        connect(trayIcon, &QSystemTrayIcon::activated, this,
                kit::Guarded([this](QSystemTrayIcon::ActivationReason reason) {
                    if (reason == QSystemTrayIcon::DoubleClick || reason == QSystemTrayIcon::Trigger)
                        N_Show->trigger();
                }));
        trayIcon->show();
    }
}

void TFmMainDesign::CreateDesigner()
{
    aDesigner = new TLabelDesign(pnl3);
    aDesigner->setObjectName(QStringLiteral("aDesigner"));
    pnl3->setWidget(aDesigner);
    pnl3->setWidgetResizable(false);
    aDesigner->SetRulers(vcrlr1, vcrlr2);
    aDesigner->SetCheckResultPanel(Panel_CheckResult);
    aDesigner->SetHolder(panelHoder);
    vcrlr1->SetOffset(32);
    vcrlr2->SetOffset(0);
    vcrlr1->SetScale(1.0);
    vcrlr2->SetScale(1.0);
    // A double-click on empty space opens the page setup.
    aDesigner->SetPageSetupFactory([](TLabelPrint *doc, QWidget *parent) -> std::unique_ptr<QDialog> {
        auto dlg = std::make_unique<TFmPaperProperty>(parent);
        dlg->SetLabel(doc);
        return dlg;
    });
    // A double-click on a text or barcode edits its content.
    aDesigner->SetContentDialogFactory([](TLabelItem *item, QWidget *parent) -> std::unique_ptr<QDialog> {
        auto dlg = std::make_unique<TFmContent>(parent);
        dlg->SetObj(item);
        return dlg;
    });
    // The image store of a picture's double-click is the one of the add road.
    aDesigner->SetImageStore(TImageStoreLink{
        [this](QWidget *) { return ImageStore(); },
        [this] { return FImageStore ? static_cast<TFmImageStore *>(FImageStore.data())->sSvgText : QString(); }});
    connect(aDesigner, &TLabelDesign::SaveRequested, this, kit::Guarded([this] { SaveLabel(); }));
    // The commands follow what the surface selects and changes.
    connect(aDesigner, &TLabelDesign::StateChanged, FUpdateTimer, &kit::TUpdateTimer::Request);
    connect(aDesigner, &TLabelDesign::ZoomInRequested, this, kit::Guarded([this] { ZoomIn(); }));
    connect(aDesigner, &TLabelDesign::ZoomOutRequested, this, kit::Guarded([this] { ZoomOut(); }));
    connect(aDesigner, &TLabelDesign::Zoom100Requested, this, kit::Guarded([this] { Zoom100(); }));
    connect(aDesigner, &TLabelDesign::ZoomFitRequested, this, kit::Guarded([this] { ZoomFit(); }));
    connect(aDesigner, &TLabelDesign::ApplyZoomRequested, this, kit::Guarded([this] { ApplyZoom(); }));
    connect(pnl3, &TVecScrollBox::OnHScroll, this, kit::Guarded([this] {
                const double k = aLabelPrint ? aLabelPrint->DPI() * Zoom() / 25.4 : 0;
                if (k > 0)
                    vcrlr1->SetStart(pnl3->horizontalScrollBar()->value() / k);
            }));
    connect(pnl3, &TVecScrollBox::OnVScroll, this, kit::Guarded([this] {
                const double k = aLabelPrint ? aLabelPrint->DPI() * Zoom() / 25.4 : 0;
                if (k > 0)
                    vcrlr2->SetStart(pnl3->verticalScrollBar()->value() / k);
            }));
}

QString TFmMainDesign::JoinArguments(const QStringList &arguments) { return arguments.join(QLatin1Char(' ')); }

void TFmMainDesign::StartUp(const QStringList &arguments)
{
    // The language comes first, so that a label that cannot be read is told
    // in it. Whatever the label on the command line holds, start-up ends
    // with a document and runs every step; the failure is shown at the end.
    ChangeLang();
    QString missing;
    std::exception_ptr failure;
    FHasFilePara = false;
    if (!arguments.isEmpty()) {
        const QString name = JoinArguments(arguments);
        if (!QFileInfo::exists(name)) {
            missing = name;
        } else {
            try {
                // As Open does, without entering the file in the recent list.
                LoadLabelFile(name);
                FHasFilePara = true;
                FFitToWindow = true;
            } catch (const Exception &e) {
                // The message names the file the user gave (once).
                const QString text = e.Message().contains(QDir::toNativeSeparators(name))
                                         ? e.Message()
                                         : name + QStringLiteral(": ") + e.Message();
                failure = std::make_exception_ptr(Exception(text));
            } catch (...) {
                failure = std::current_exception();
            }
        }
    }
    if (!FHasFilePara)
        ActionNewExecute();
    const Qt::CursorShape cursor = aDesigner->WheelMode() == 1 ? Qt::ArrowCursor : Qt::SizeAllCursor;
    pnl3->viewport()->setCursor(cursor);
    aDesigner->setCursor(cursor);
    Action(QStringLiteral("ActionPrintService"))->setVisible(true);
    CreateSubMenu();
    if (trayIcon)
        trayIcon->setToolTip(windowTitle());
    ChangeLang();
    UpdateMsg();
    if (!missing.isEmpty())
        kit::ShowMsgLang(sMsgFile + missing + sMsgNotExist);
    if (failure)
        plat::Guard([&] { std::rethrow_exception(failure); });
}

void TFmMainDesign::ReplaceDocument(std::unique_ptr<TLabelPrint> doc)
{
    // The surface lets go of the old document before it is freed.
    aDesigner->SetLabelPrint(nullptr);
    aLabelPrint = std::move(doc);
    aDesigner->SetLabelPrint(aLabelPrint.get());
    FChangedOutside.clear();
    FFitToWindow = false;
}

void TFmMainDesign::ShowFileName() { statFile->setText(FFileName); }

void TFmMainDesign::Redraw()
{
    if (aDesigner)
        aDesigner->Invalidate();
}

QSize TFmMainDesign::DesignArea() const { return pnl3->viewport()->size(); }

double TFmMainDesign::Zoom() const { return aDesigner ? aDesigner->Zoom() : 1.0; }

void TFmMainDesign::SetZoom(double fZoom)
{
    aDesigner->SetZoom(fZoom);
    if (!aLabelPrint)
        return;
    const double dpi = aLabelPrint->DPI();
    const double perMm = dpi / 25.4 * fZoom;
    const QSize area = DesignArea();
    int w =
        int(std::nearbyint((aLabelPrint->Left() + aLabelPrint->Width()) / double(kLengthPerMm) * perMm + 50 * perMm));
    int h =
        int(std::nearbyint((aLabelPrint->Top() + aLabelPrint->Height()) / double(kLengthPerMm) * perMm + 50 * perMm));
    w = std::max(w, area.width());
    h = std::max(h, area.height());
    aDesigner->resize(w, h);
    for (TVecRuler *r : {vcrlr1, vcrlr2}) {
        r->SetDPI(aLabelPrint->DPI());
        r->SetScale(fZoom);
    }
    vcrlr1->SetOffset(int(std::nearbyint(fZoom * aLabelPrint->Left() / double(kLengthPerMm) * dpi / 25.4)));
    vcrlr2->SetOffset(int(std::nearbyint(fZoom * aLabelPrint->Top() / double(kLengthPerMm) * dpi / 25.4)));
    FUpdateTimer->Request();
}

double TFmMainDesign::FitZoom(QSize area) const
{
    if (!aLabelPrint)
        return 1.0;
    const double dpi = aLabelPrint->DPI();
    const double w = std::nearbyint((aLabelPrint->Width() + aLabelPrint->Left()) / double(kLengthPerMm) * dpi / 25.4);
    const double h = std::nearbyint((aLabelPrint->Height() + aLabelPrint->Top()) / double(kLengthPerMm) * dpi / 25.4);
    double zoom = 1.0;
    if (w > 0 && h > 0)
        zoom = std::min(1.0, 0.95 * std::min(area.width() / w, area.height() / h));
    // A window too small to show anything still gets a zoom that can be
    // zoomed back from.
    return zoom > 0.01 ? zoom : 0.01;
}

void TFmMainDesign::CacuZoomByLabel()
{
    if (!aLabelPrint)
        return;
    // The whole panel, scroll bars or not: which of them the label shown
    // before needed does not change the fit.
    const double zoom = FitZoom(pnl3->maximumViewportSize());
    SetZoom(zoom);
    aLabelPrint->SetzoomRate(int(std::nearbyint(zoom * 100)));
}

void TFmMainDesign::ZoomIn()
{
    FFitToWindow = false;
    if (!aLabelPrint)
        return;
    const double z = Zoom();
    if (z < 8.0) {
        const double nz = z + 0.01;
        aLabelPrint->SetzoomRate(int(std::nearbyint(nz * 100)));
        SetZoom(nz);
    }
}

void TFmMainDesign::ZoomOut()
{
    FFitToWindow = false;
    if (!aLabelPrint)
        return;
    const double z = Zoom();
    // Counted in hundredths, so 0.2 reached by steps stops as 0.2 typed does.
    if (std::nearbyint(z * 1e6) > std::nearbyint(0.2 * 1e6))
        SetZoom(z - 0.01);
}

void TFmMainDesign::Zoom100()
{
    FFitToWindow = false;
    if (!aLabelPrint)
        return;
    aLabelPrint->SetzoomRate(100);
    SetZoom(1.0);
}

void TFmMainDesign::ZoomFit() { CacuZoomByLabel(); }

void TFmMainDesign::ApplyZoom()
{
    FFitToWindow = false;
    if (!aLabelPrint)
        return;
    aLabelPrint->SetzoomRate(int(std::nearbyint(Zoom() * 100)));
    SetZoom(Zoom());
}

void TFmMainDesign::NN500Click(const QString &caption)
{
    FFitToWindow = false;
    if (!aLabelPrint)
        return;
    bool ok = false;
    int rate = QString(caption).remove(QLatin1Char('%')).toInt(&ok);
    if (!ok)
        rate = 200;
    aLabelPrint->SetzoomRate(rate);
    SetZoom(rate / 100.0);
}

void TFmMainDesign::RefreshValues()
{
    if (!aLabelPrint)
        return;
    // a text sized to its content takes the size of its new value
    aDesigner->FollowCurrentBox([this] {
        aLabelPrint->UpdateTextValue();
        aLabelPrint->UpdateTextSize();
    });
    Redraw();
    aDesigner->UpdateCheckResult();
}

void TFmMainDesign::SaveLabel() { ActionSaveExecute(); }

void TFmMainDesign::HideToTray()
{
    showMinimized();
    if (trayIcon)
        hide();
}

void TFmMainDesign::LabelFileChangedOutside(const QString &fileName)
{
    const QString mine = QFileInfo(FFileName).absoluteFilePath();
    if (!FFileName.isEmpty() && QFileInfo(fileName).absoluteFilePath() == mine && !FChangedOutside.contains(mine))
        FChangedOutside << mine;
}

void TFmMainDesign::CreateSubMenu()
{
    MNReopen->clear();
    if (!GSet())
        return;
    for (const QString &path : GSet()->LastFiles) {
        QAction *a = MNReopen->addAction(path);
        a->setEnabled(QFileInfo::exists(path));
        connect(a, &QAction::triggered, this, kit::Guarded([this, path] { ActionReopenExecute(path); }));
    }
}

void TFmMainDesign::ChangeLang()
{
    const QString language = GSet() ? GSet()->Language : QStringLiteral("CHINESE");
    for (const auto &lang : kLanguageActions) {
        const bool chosen = language == QLatin1String(lang.word);
        Action(QString::fromLatin1(lang.action))->setChecked(chosen);
    }
    if (GLang())
        GLang()->SetLanguage(language);
}

void TFmMainDesign::UpdateMsg()
{
    const TLangSection sec("Main");
    // Without the section the captions keep the window's own texts; the
    // messages take their built-in texts either way.
    const bool captions = sec.Exists();
    if (captions) {
        setWindowTitle(QLatin1String(kWindowTitlePrefix) + sec.Text("FormTitle", QString::fromUtf8("条码打印软件")) +
                       QLatin1String(kWindowTitleSuffix));
        sec.Caption(menuFile, "BarButtonFile", QString::fromUtf8("文件"));
        sec.Caption(menuEdit, "BarButtonEdit", QString::fromUtf8("编辑"));
        sec.Caption(menuLanguage, "BarButtonLanguage", QString::fromUtf8("语言"));
        sec.Caption(menuApplication, "BarButtonApplication", QString::fromUtf8("应用"));
        sec.Caption(menuHelp, "BarButtonHelp", QString::fromUtf8("帮助"));
        MNReopen->setTitle(sec.Text("ActionReopen", QString::fromUtf8("重新打开")));
        for (const auto &def : kActions) {
            if (!def.langKey)
                continue;
            QString builtIn = QString::fromUtf8(def.caption);
            for (const auto &d : kLangDefaults)
                if (qstrcmp(d.name, def.name) == 0)
                    builtIn = QString::fromUtf8(d.builtIn);
            QString text = sec.Text(def.langKey, builtIn.trimmed());
            if (qstrcmp(def.name, "ActionExp") == 0)
                text = QStringLiteral("  ") + text;
            Action(QString::fromLatin1(def.name))->setText(text);
        }
        // The left toolbar's buttons show their own texts with two leading blanks.
        for (const auto &b : kLeftButtons) {
            if (!b.key)
                continue;
            Action(QString::fromLatin1(b.action))
                ->setText(QStringLiteral("  ") + sec.Text(b.key, QString::fromUtf8(b.builtIn)));
        }
        N_Show->setText(sec.Text("N_Show", QString::fromUtf8("显示主界面")));
        N_Exit->setText(sec.Text("N_Exit", QString::fromUtf8("退出程序")));
    }
    sMsgMagnification = sec.Text("Magnification", QString::fromUtf8("放大率"));
    sMsgFileSave = sec.Text("MsgFileSave", QString::fromUtf8("文件保存"));
    sMsgSaveComplete = sec.Text("MsgSaveComplete", QString::fromUtf8("保存完成"));
    sMsgLabelNoCreate = sec.Text("MsgLabelNoCreate", QString::fromUtf8("标签还未创建"));
    sMsgError = sec.Text("MsgError", QString::fromUtf8("错误"));
    sMsgModified = sec.Text("MsgModified", QString::fromUtf8("文件已经修改, 是否保存?"));
    sMsgFile = sec.Text("MsgFile", QString::fromUtf8("文件"));
    sMsgNotExist = sec.Text("MsgNotExist", QString::fromUtf8("不存在"));
    sMsgSureExit = sec.Text("MsgSureExit", QString::fromUtf8("确定要退出吗?"));
    sMsgLabelFile = sec.Text("MsgLabelFile", QString::fromUtf8("Talvane标签文件"));
    sMsgChangedOutside =
        sec.Text("MsgChangedOutside",
                 QString::fromUtf8("打印服务已经更改了这个标签文件(序列号、数据)。保存会覆盖这些更改, 是否保存?"));
    sMsgPdfFile = sec.Text("MsgPdfFile", QString::fromUtf8("PDF文件"));
    sMsgPdfWritten = sec.Text("MsgPdfWritten", QString::fromUtf8("已写入PDF文件"));
    sMsgManualMissing = sec.Text("MsgManualMissing", QString::fromUtf8("找不到用户手册: "));
    if (trayIcon)
        trayIcon->setToolTip(windowTitle());
    aDesigner->UpdateMsg();
    aDesigner->UpdateEditor();
    // Every other live window (panels, data window, print server, dialogs)
    // follows through its own UpdateMsg.
    kit::UpdateAllForms();
    if (dmBar)
        dmBar->UpdateMsg();
    FUpdateTimer->Request();
}

void TFmMainDesign::UpdateState()
{
    TLabelPrint *doc = aLabelPrint.get();
    const int n = doc ? doc->GetSelectCnt() : 0;
    const bool cur = doc && doc->CurPrintItem;
    for (const char *name :
         {"ActionAlignLeft", "ActionAlignCenterH", "ActionAlignRight", "ActionAlignTop", "ActionAlignCenterV",
          "ActionAlignBottom", "ActionSpaceH", "ActionSpaceV", "ActionSameWidth", "ActionSameHeight"})
        Action(QString::fromLatin1(name))->setEnabled(n > 1);
    Action(QStringLiteral("ActionSameFont"))
        ->setEnabled(n > 1 && cur && qstrcmp(doc->CurPrintItem->ClassName(), "TLabelText") == 0);
    for (const char *name : {"ActionTop", "ActionBottom", "ActionDelete"})
        Action(QString::fromLatin1(name))->setEnabled(cur);
    for (const char *name : {"ActionMiddleH", "ActionMiddleV"})
        Action(QString::fromLatin1(name))->setEnabled(n > 0);
    Label1->setText(QStringLiteral("%1: %2%").arg(sMsgMagnification).arg(qint64(std::nearbyint(Zoom() * 100))));
}

bool TFmMainDesign::CloseQuestion()
{
    if (!aLabelPrint || !aLabelPrint->IsModified)
        return true;
    const int answer = plat::MessageBox(sMsgModified, sMsgFileSave, plat::mbYesNoCancel, plat::miQuestion);
    if (answer == plat::idCancel)
        return false;
    if (answer == plat::idYes) {
        bool saved = false;
        plat::Guard([&] { saved = SaveMute(); });
        // A save that was cancelled or failed keeps the window and the work.
        if (!saved)
            return false;
        kit::ShowMsgLang(sMsgSaveComplete);
    }
    return true;
}

void TFmMainDesign::closeEvent(QCloseEvent *e)
{
    if (!FExiting && !CloseQuestion()) {
        e->ignore();
        return;
    }
    e->accept();
    if (trayIcon)
        trayIcon->hide();
    if (FData)
        FData->close();
    if (FServer)
        FServer->close();
    QApplication::quit();
}

void TFmMainDesign::ExitFromTray()
{
    const int answer =
        plat::MessageBox(sMsgSureExit, QApplication::applicationDisplayName(), plat::mbYesNo, plat::miQuestion);
    if (answer != plat::idYes)
        return;
    // The work is not lost on the way out: the save question comes too.
    if (!CloseQuestion())
        return;
    FExiting = true;
    close();
}

void TFmMainDesign::ExitUnattended()
{
    if (FExiting)
        return;
    FExiting = true;
    plat::Guard([this] { KeepUnsavedWork(); });
    close();
}

QString TFmMainDesign::KeepUnsavedWork()
{
    if (!aLabelPrint || !aLabelPrint->IsModified)
        return QString();
    const QString stamp = plat::Now().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    const QFileInfo file(FFileName);
    const QString base = FFileName.isEmpty() ? QStringLiteral("label") : file.completeBaseName();
    QStringList places;
    if (!FFileName.isEmpty())
        places << file.absolutePath() + u'/' + base + QStringLiteral(".recovered-") + stamp + QStringLiteral(".mpt");
    places << plat::DataPath(QStringLiteral("Recovery/")) + base + u'-' + stamp + QStringLiteral(".mpt");
    const QByteArray bytes = aLabelPrint->SaveToBytes();
    for (const QString &place : places) {
        try {
            QDir().mkpath(QFileInfo(place).absolutePath());
            // a new name each time: an earlier copy is never written over
            if (QFileInfo::exists(place))
                continue;
            plat::WriteFileAtomic(place, bytes);
            if (TLog *log = GLog())
                log->WriteString(QStringLiteral("Unsaved label kept in ") + place);
            return place;
        } catch (const Exception &e) {
            if (TLog *log = GLog())
                log->WriteString(e.Message());
        }
    }
    return QString();
}

void TFmMainDesign::changeEvent(QEvent *e)
{
    QMainWindow::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized)) {
        // While the print server listens the designer goes to the tray, where
        // there is one.
        if (trayIcon && FServerListening && FServerListening())
            QTimer::singleShot(0, this, [this] { hide(); });
    } else if (e->type() == QEvent::ActivationChange && isActiveWindow() && aDesigner) {
        aDesigner->setFocus();
        plat::Guard([this] { aDesigner->UpdateTextSize(); });
    }
}

void TFmMainDesign::resizeEvent(QResizeEvent *e)
{
    QMainWindow::resizeEvent(e);
    if (aDesigner)
        plat::Guard([this] {
            SetZoom(Zoom());
            aDesigner->UpdateSize();
        });
}

bool TFmMainDesign::eventFilter(QObject *watched, QEvent *e)
{
    if (FFitToWindow) {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
            FFitToWindow = false;
            break;
        case QEvent::Resize:
            if (watched == pnl3->viewport())
                plat::Guard([this] { CacuZoomByLabel(); });
            break;
        default:
            break;
        }
    }
    if (e->type() == QEvent::Wheel && aDesigner) {
        auto *w = qobject_cast<QWidget *>(watched);
        const auto *wheel = static_cast<QWheelEvent *>(e);
        const int dy = wheel->angleDelta().y();
        if (w && (w == pnl3->viewport() || w == aDesigner || pnl3->viewport()->isAncestorOf(w))) {
            if (aDesigner->WheelMode() == 0) {
                plat::Guard([&] { dy < 0 ? ZoomOut() : ZoomIn(); });
            } else {
                QScrollBar *bar =
                    (wheel->modifiers() & Qt::ShiftModifier) ? pnl3->horizontalScrollBar() : pnl3->verticalScrollBar();
                bar->setValue(bar->value() + (dy < 0 ? bar->singleStep() : -bar->singleStep()));
            }
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, e);
}

void TFmMainDesign::SetDataWindow(TFmData *data)
{
    FData = data;
    SetFmData(data);
    if (FData)
        FData->SetaLabelPrint(aLabelPrint.get());
}

void TFmMainDesign::SetServerWindow(QWidget *server, std::function<bool()> isListening)
{
    FServer = server;
    FServerListening = std::move(isListening);
}

QDialog *TFmMainDesign::ImageStore()
{
    if (!FImageStore)
        FImageStore = new TFmImageStore(this);
    return FImageStore;
}

void TFmMainDesign::SetDialogFactory(const QString &actionName, TDialogFactory factory)
{
    FFactories[actionName] = std::move(factory);
}

TFmData *TFmMainDesign::DataWindow() const { return FData; }
