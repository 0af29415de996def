#include "automation/server/UPrintServer.h"

#include "automation/kit/UMainLink.h"
#include "automation/server/UPathItemList.h"
#include "automation/kit/UVecIntegerEdit.h"
#include "label/settings/UGSet.h"
#include "label/UHelperPub.h"
#include "platform/Platform.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTcpSocket>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

// The name of the autostart entry (the value name the program has always used).
const QString kAutoRunName = QStringLiteral("Talvane");
// How long the start-up probe waits for a listener on the port.
constexpr int kProbeMs = 1000;
// Lines the log view keeps; the log file keeps them all. The view wraps its
// lines at its width: a view that does not wrap tracks its widest line, and
// dropping that line from a full view measures every line it holds again
// (a tenth of a second at this many lines, on every step of the server).
constexpr int kMaxLogLines = 100000;
// Characters of one line the log view shows (a request may be a megabyte on
// one line, which the view would take a second to lay out); the log file
// keeps the whole line.
constexpr qsizetype kMaxViewLineChars = 2000;

// A log line as the view shows it: "hh:mm:ss", a blank and the text, cut
// after kMaxViewLineChars characters.
QString ViewLine(const QString &time, const QString &s)
{
    if (s.size() <= kMaxViewLineChars)
        return time + u' ' + s;
    qsizetype cut = kMaxViewLineChars;
    if (s.at(cut - 1).isHighSurrogate())
        --cut; // not half a character
    return time + u' ' + s.left(cut) + u'…';
}

QToolButton *ActionButton(QToolBar *bar, QAction *action, const char *name)
{
    auto *b = new QToolButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setDefaultAction(action);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->addWidget(b);
    return b;
}

} // namespace

TFmPrintServer::TFmPrintServer(bool HasFilePara, QWidget *parent)
    : TVoskForm(parent), FServer(std::make_unique<TPrintServerEngine>())
{
    setObjectName(QStringLiteral("FmPrintServer"));
    setWindowTitle(QStringLiteral("打印服务器"));
    setWindowIcon(kit::Icon(QStringLiteral("network-server")));
    resize(720, 480);

    auto action = [this](const char *name, const char *icon, const QString &text) {
        auto *a = new QAction(kit::Icon(QString::fromLatin1(icon)), text, this);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    ActStart = action("ActStart", "media-playback-start", QStringLiteral("开始"));
    ActStop = action("ActStop", "media-playback-stop", QStringLiteral("结束"));
    ActSetting = action("ActSetting", "view-list-details", QStringLiteral("文件简称列表"));
    toolBar = new QToolBar(this);
    btStart = ActionButton(toolBar, ActStart, "btStart");
    btStop = ActionButton(toolBar, ActStop, "btStop");
    toolBar->addSeparator();
    lblPort = new QLabel(QStringLiteral("端口号:"), toolBar);
    toolBar->addWidget(lblPort);
    txtPort = new TVecIntegerEdit(toolBar);
    txtPort->setObjectName(QStringLiteral("txtPort"));
    txtPort->setMaximumWidth(90);
    toolBar->addWidget(txtPort);
    toolBar->addSeparator();
    btList = ActionButton(toolBar, ActSetting, "btList");

    cbAutoRun = new QCheckBox(QStringLiteral("开机自动启动服务"), this);
    cbAutoRun->setObjectName(QStringLiteral("cbAutoRun"));
    cbAllInterfaces = new QCheckBox(QStringLiteral("允许其他电脑连接(监听所有网络接口)"), this);
    cbAllInterfaces->setObjectName(QStringLiteral("cbAllInterfaces"));
    lblAllowedClients = new QLabel(QStringLiteral("只允许这些客户端地址(用;分隔,留空则不限):"), this);
    txtAllowedClients = new kit::TCommitEdit(this);
    txtAllowedClients->setObjectName(QStringLiteral("txtAllowedClients"));
    txtAllowedClients->setPlaceholderText(QStringLiteral("192.168.1.20;192.168.1.0/24"));
    txtRec = new QPlainTextEdit(this);
    txtRec->setObjectName(QStringLiteral("txtRec"));
    txtRec->setReadOnly(true);
    txtRec->setMaximumBlockCount(kMaxLogLines);
    txtRec->setLineWrapMode(QPlainTextEdit::WidgetWidth);

    auto *options = new QHBoxLayout;
    options->addWidget(cbAutoRun);
    options->addSpacing(16);
    options->addWidget(cbAllInterfaces);
    options->addStretch();
    auto *clients = new QHBoxLayout;
    clients->addWidget(lblAllowedClients);
    clients->addWidget(txtAllowedClients, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolBar);
    auto *settings = new QVBoxLayout;
    settings->setContentsMargins(8, 0, 8, 0);
    settings->addLayout(options);
    settings->addLayout(clients);
    layout->addLayout(settings);
    layout->addWidget(txtRec, 1);

    FUpdate = new kit::TUpdateTimer([this] { UpdateState(); }, this);
    connect(ActStart, &QAction::triggered, this, kit::Guarded([this] { ActStartExecute(); }));
    connect(ActStop, &QAction::triggered, this, kit::Guarded([this] { ActStopExecute(); }));
    connect(ActSetting, &QAction::triggered, this, kit::Guarded([this] { ActSettingExecute(); }));
    connect(FServer.get(), &TPrintServerEngine::LoggedLines, this,
            kit::Guarded([this](const QStringList &lines) { LogLines_self(lines); }));
    FormCreate(HasFilePara);
    kit::TrackLanguage(this, [this] { UpdateMsg(); });
}

TFmPrintServer::~TFmPrintServer()
{
    // a request the server stops on its way out logs no more into this window
    QObject::disconnect(FServer.get(), nullptr, this, nullptr);
}

void TFmPrintServer::FormCreate(bool HasFilePara)
{
    const TGSET *set = GSet();
    txtPort->SetShown(QString::number(set ? set->SvrPort : 10086));
    // the boxes show the settings before their handlers are attached: nothing is written now
    cbAutoRun->setChecked(set && set->AutoRun == QLatin1String("1"));
    cbAllInterfaces->setChecked(set && set->SvrAllInterfaces);
    txtAllowedClients->SetShown(set ? set->SvrAllowedClients : QString());
    connect(txtPort, &kit::TCommitEdit::Committed, this,
            kit::Guarded([this] { txtPortPropertiesEditValueChanged(); }));
    connect(cbAutoRun, &QCheckBox::clicked, this, kit::Guarded([this] { cbAutoRunClick(); }));
    connect(cbAllInterfaces, &QCheckBox::clicked, this, kit::Guarded([this] { cbAllInterfacesClick(); }));
    connect(txtAllowedClients, &kit::TCommitEdit::Committed, this,
            kit::Guarded([this] { txtAllowedClientsChanged(); }));
    UpdateMsg();
    UpdateState();

    if (!set || set->AutoRun != QLatin1String("1"))
        return;
    // another process may serve the port already (a second copy of the program)
    bool listened = false;
    if (set->SvrPort > 0 && set->SvrPort <= 65535) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, quint16(set->SvrPort));
        listened = probe.waitForConnected(kProbeMs);
        probe.abort();
    }
    if (!listened)
        plat::Guard([this] { ActStartExecute(); });
    if (FServer->IsActive() && !HasFilePara)
        if (TMainLink *main = MainLink())
            main->HideToTray();
}

void TFmPrintServer::UpdateMsg()
{
    const TLangSection s("FmPrintServer");
    s.Caption(this, "Title", QStringLiteral("打印服务器"));
    lblPort->setText(s.Text("Port", QStringLiteral("端口号")) + u':');
    s.Caption(ActStart, "ActionStart", QStringLiteral("开始"));
    s.Caption(ActStop, "ActionStop", QStringLiteral("结束"));
    s.Caption(ActSetting, "ActionSetting", QStringLiteral("文件简称列表"));
    s.Caption(cbAutoRun, "AutoRun", QStringLiteral("开机自动启动服务"));
    s.Caption(cbAllInterfaces, "AllInterfaces", QStringLiteral("允许其他电脑连接(监听所有网络接口)"));
    s.Caption(lblAllowedClients, "AllowedClients",
              QStringLiteral("只允许这些客户端地址(用;分隔,留空则不限):"));
    s.Hint(txtAllowedClients, "AllowedClientsHint",
           QStringLiteral("IP地址或网段,例如 192.168.1.20;192.168.1.0/24"));
    FServer->Texts().UpdateMsg();
    FUpdate->Request();
}

int TFmPrintServer::PortValue() const
{
    return StrToIntDef(txtPort->text().trimmed(), 10086);
}

void TFmPrintServer::ActStartExecute()
{
    const TPrintServerTexts &t = FServer->Texts();
    const int port = PortValue();
    if (port < kSvrMinPort)
        throw Exception(t.sMsgPort1000);
    if (port > 65535)
        throw Exception(t.sMsgPort65535);
    // a port typed but not yet committed is the one started and kept
    if (TGSET *set = GSet(); set && set->SvrPort != port) {
        set->SvrPort = port;
        set->WriteSetting();
    }
    const TGSET *set = GSet();
    try {
        FServer->Start(quint16(port), set && set->SvrAllInterfaces, set ? set->SvrAllowedClients : QString());
    } catch (...) {
        UpdateState();
        throw;
    }
    UpdateState();
}

void TFmPrintServer::ActStopExecute()
{
    FServer->Stop();
    UpdateState();
}

void TFmPrintServer::ActSettingExecute()
{
    TGSET *set = GSet();
    if (!FPathItemList)
        FPathItemList = std::make_unique<TFmPathItemList>(this);
    FPathItemList->SetList(set ? &set->PathItems : nullptr);
    kit::ExecDialog(*FPathItemList);
}

void TFmPrintServer::UpdateState()
{
    const bool active = FServer->IsActive();
    // who may connect and on which port is settled while stopped
    txtPort->setEnabled(!active);
    ActStart->setEnabled(!active);
    cbAllInterfaces->setEnabled(!active);
    txtAllowedClients->setEnabled(!active);
    ActStop->setEnabled(active);
}

void TFmPrintServer::LogMsg_self(const QString &sMsg)
{
    LogLines_self(QStringList{sMsg});
}

void TFmPrintServer::LogLines_self(const QStringList &lines)
{
    if (lines.isEmpty())
        return;
    const QString time = plat::Now().toString(QStringLiteral("hh:mm:ss"));
    // one append for them all: the view lays out and trims its lines once
    QString text;
    for (const QString &s : lines) {
        if (!text.isEmpty())
            text += u'\n';
        text += ViewLine(time, s);
    }
    txtRec->appendPlainText(text);
}

void TFmPrintServer::txtPortPropertiesEditValueChanged()
{
    TGSET *set = GSet();
    if (!set)
        return;
    set->SvrPort = PortValue();
    set->WriteSetting();
}

void TFmPrintServer::cbAutoRunClick()
{
    const bool on = cbAutoRun->isChecked();
    if (TGSET *set = GSet()) {
        set->AutoRun = BoolToFlagStr(on);
        set->WriteSetting();
    }
    SetAutoRun(kAutoRunName, DesktopExecLine(QCoreApplication::applicationFilePath()), on);
}

void TFmPrintServer::cbAllInterfacesClick()
{
    if (TGSET *set = GSet()) {
        set->SvrAllInterfaces = cbAllInterfaces->isChecked();
        set->WriteSetting();
    }
}

void TFmPrintServer::txtAllowedClientsChanged()
{
    const QString text = txtAllowedClients->text().trimmed();
    ParseAllowedClients(text, FServer->Texts()); // a bad entry is refused here, not at the next start
    if (TGSET *set = GSet()) {
        set->SvrAllowedClients = text;
        set->WriteSetting();
    }
}

QString TFmPrintServer::DesktopExecLine(const QString &program)
{
    // inside double quotes ", `, $ and \ take a backslash; the value as a
    // whole is a string whose backslashes are doubled; % is written %%
    QString quoted;
    for (const QChar c : program) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    QString line = u'"' + quoted + u'"';
    line.replace(u'\\', QStringLiteral("\\\\"));
    line.replace(u'%', QStringLiteral("%%"));
    return line;
}
