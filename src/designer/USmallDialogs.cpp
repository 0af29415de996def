#include "designer/USmallDialogs.h"

#include "automation/kit/UVecCurrenceEdit.h"
#include "automation/kit/UWinKit.h"
#include "label/settings/UGSet.h"
#include "label/print/UHelperPrint.h"
#include "label/document/ULabelPrint.h"
#include "platform/Platform.h"
#include "platform/PlatformAssoc.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QColorDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolBar>
#include <QFileInfo>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>

namespace {

bool ChineseInterface() { return !GSet() || GSet()->Language == QLatin1String("CHINESE"); }

QStringList AboutLines()
{
    const char *const heading[] = {"Talvane软件特点：", "常用快捷键："};
    const char *const lines[] = {
        "Talvane软件特点：",
        "1. 精确控制打印元素（条码，文字等）的位置和大小，精确至0.0001毫米",
        "2. 可导入文本或Excel表格数据直接打印，数据显示融为一体，数据变化直观可见",
        "3. 支持条码打印机和普通打印机（可打印A4标签纸）",
        "4. 支持整体旋转180度打印",
        "5. 图片可作为背景图片，用于给其它元素定位，实际不进行打印（如打印快递单）",
        "常用快捷键：",
        "1. 多选：Ctrl/Shift + 鼠标单击",
        "2. 全选：Ctrl + A",
        "3.上一元素：M",
        "4.下一元素：N",
        "5. 移动：上下左右键(移动距离1mm，按住Alt移动距离0.1mm)",
        "6. 改变大小：Ctrl/Shift + 上下左右键",
        "7: 复制：Ctrl + C",
        "8: 删除：Del",
        "9: + 增加字体大小 -减少字体大小",
        "10: Ctrl + Z 回撤 Ctrl + R 重做",
    };
    QStringList out;
    for (const char *l : lines) {
        const bool isHeading = qstrcmp(l, heading[0]) == 0 || qstrcmp(l, heading[1]) == 0;
        out << QString(isHeading ? 4 : 8, QLatin1Char(' ')) + QString::fromUtf8(l);
    }
    return out;
}

// The maker line of the about box and where it leads.
const char kMakerLine[] = "barlabel — Talvane";

} // namespace

// ---- about -------------------------------------------------------------------

TFmAbout::TFmAbout(QWidget *parent) : TVoskForm(parent)
{
    setObjectName(QStringLiteral("FmAbout"));
    setWindowTitle(QString::fromUtf8("关于"));
    auto *layout = new QVBoxLayout(this);
    auto *icon = new QLabel(this);
    icon->setPixmap(kit::Icon(QStringLiteral("bl-program")).pixmap(64, 64));
    lab2 = new QLabel(this);
    lab2->setObjectName(QStringLiteral("lab2"));
    QFont f = lab2->font();
    f.setPointSizeF(f.pointSizeF() * 1.4);
    f.setBold(true);
    lab2->setFont(f);
    lab3 = new QLabel(QString::fromUtf8(kMakerLine), this);
    lab3->setObjectName(QStringLiteral("lab3"));
    lab3->setCursor(Qt::PointingHandCursor);
    lab3->installEventFilter(this);
    mmo1 = new QPlainTextEdit(this);
    mmo1->setObjectName(QStringLiteral("mmo1"));
    mmo1->setReadOnly(true);
    mmo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    mmo1->setPlainText(AboutLines().join(QLatin1Char('\n')));
    btOK = new QPushButton(QStringLiteral("OK"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    connect(btOK, &QPushButton::clicked, this, kit::Guarded([this] { accept(); }));
    auto *top = new QHBoxLayout;
    top->addWidget(icon);
    auto *names = new QVBoxLayout;
    names->addWidget(lab2);
    names->addWidget(lab3);
    top->addLayout(names, 1);
    layout->addLayout(top);
    layout->addWidget(mmo1, 1);
    layout->addWidget(btOK, 0, Qt::AlignRight);
    resize(620, 460);
    strVersion = QStringLiteral(" V2.11.16");
    UpdateMsg();
    kit::TrackLanguage(this, [this] { UpdateMsg(); });
}

void TFmAbout::UpdateMsg()
{
    const TLangSection sec("FmAbout");
    lab2->setText(QStringLiteral("Talvane ") + sec.Text("SoftName", QString::fromUtf8("条码打印软件")) + strVersion);
    if (!sec.Exists())
        return;
    sec.Caption(this, "Caption", QString::fromUtf8("关于"));
    const QStringList items = sec.Items("Item", {});
    if (!items.isEmpty())
        mmo1->setPlainText(items.join(QLatin1Char('\n')));
}

void TFmAbout::lab3Click() { kit::OpenOnDesktop(QUrl::fromLocalFile(plat::ExecutableFolder()).toString()); }

bool TFmAbout::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == lab3 && e->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton &&
        lab3->rect().contains(static_cast<QMouseEvent *>(e)->position().toPoint())) {
        plat::Guard([this] { lab3Click(); });
        return true;
    }
    return TVoskForm::eventFilter(watched, e);
}

// ---- file association --------------------------------------------------------

TFmFileLink::TFmFileLink(QWidget *parent) : TVoskForm(parent)
{
    setObjectName(QStringLiteral("FmFileLink"));
    setWindowTitle(QString::fromUtf8("关联文件类型"));
    auto *layout = new QVBoxLayout(this);
    btLink = new QPushButton(QString::fromUtf8("关联 *.mpt 类型文件到Talvane"), this);
    btLink->setObjectName(QStringLiteral("btLink"));
    btUnlink = new QPushButton(QString::fromUtf8("取消 *.mpt 类型文件的打开方式"), this);
    btUnlink->setObjectName(QStringLiteral("btUnlink"));
    layout->addWidget(btLink);
    layout->addWidget(btUnlink);
    connect(btLink, &QPushButton::clicked, this, kit::Guarded([this] { btLinkClick(); }));
    connect(btUnlink, &QPushButton::clicked, this, kit::Guarded([this] { btUnlinkClick(); }));
    UpdateMsg();
    kit::TrackLanguage(this, [this] { UpdateMsg(); });
}

void TFmFileLink::UpdateMsg()
{
    const bool zh = ChineseInterface();
    sMsgLinkOK = zh ? QString::fromUtf8("关联完成") : QStringLiteral("Association Complete");
    sMsgLink = zh ? QString::fromUtf8("文件关联") : QStringLiteral("File association");
    sMsgCancelOK = zh ? QString::fromUtf8("取消完成") : QStringLiteral("Cancel complete");
    const TLangSection sec("FmFileLink");
    if (!sec.Exists())
        return;
    sec.Caption(this, "Caption", QString::fromUtf8("关联文件类型"));
    sec.Caption(btLink, "btLink", QString::fromUtf8("关联 *.mpt 类型文件到Talvane"));
    sec.Caption(btUnlink, "btUnlink", QString::fromUtf8("取消 *.mpt 类型文件的打开方式"));
}

void TFmFileLink::btLinkClick()
{
    plat::RemoveLabelFileAssociation();
    plat::AssociateLabelFiles(QApplication::applicationFilePath());
    plat::MessageBox(sMsgLinkOK, sMsgLink, plat::mbOK, plat::miInformation);
}

void TFmFileLink::btUnlinkClick()
{
    plat::RemoveLabelFileAssociation();
    plat::MessageBox(sMsgCancelOK, sMsgLink, plat::mbOK, plat::miInformation);
}

// ---- spacing -----------------------------------------------------------------

TFmInputSpace::TFmInputSpace(QWidget *parent) : TVoskForm(parent)
{
    setObjectName(QStringLiteral("FmInputSpace"));
    setWindowTitle(QString::fromUtf8("提示"));
    auto *layout = new QVBoxLayout(this);
    LabelGap = new QLabel(QString::fromUtf8("请输入间距(毫米)"), this);
    LabelGap->setObjectName(QStringLiteral("LabelGap"));
    txtSpace = new TVecCurrenceEdit(this);
    txtSpace->setObjectName(QStringLiteral("txtSpace"));
    txtSpace->setText(QStringLiteral("1"));
    btOK = new QPushButton(QString::fromUtf8("确定"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btCancel = new QPushButton(QString::fromUtf8("取消"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    connect(btOK, &QPushButton::clicked, this, kit::Guarded([this] { accept(); }));
    connect(btCancel, &QPushButton::clicked, this, kit::Guarded([this] { reject(); }));
    layout->addWidget(LabelGap);
    layout->addWidget(txtSpace);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btOK);
    buttons->addWidget(btCancel);
    layout->addLayout(buttons);
    // Enter and Escape from any control.
    for (QWidget *w : {static_cast<QWidget *>(txtSpace), static_cast<QWidget *>(btOK),
                       static_cast<QWidget *>(btCancel)})
        w->installEventFilter(this);
    UpdateMsg();
    kit::TrackLanguage(this, [this] { UpdateMsg(); });
}

void TFmInputSpace::UpdateMsg()
{
    const TLangSection sec("FmInputSpace");
    if (!sec.Exists())
        return;
    sec.Caption(this, "Caption", QString::fromUtf8("间距"));
    sec.Caption(LabelGap, "LabelGap", QString::fromUtf8("请输入间距(mm)"));
    sec.Caption(btOK, "btOK", QString::fromUtf8("确定"));
    sec.Caption(btCancel, "btCancel", QString::fromUtf8("取消"));
}

QString TFmInputSpace::SpaceText() const { return txtSpace->text(); }

void TFmInputSpace::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        accept();
    else if (e->key() == Qt::Key_Escape)
        reject();
    else
        TVoskForm::keyPressEvent(e);
}

bool TFmInputSpace::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            accept();
            return true;
        }
        if (key == Qt::Key_Escape) {
            reject();
            return true;
        }
    }
    return TVoskForm::eventFilter(watched, e);
}

// ---- picture export ----------------------------------------------------------

TFmSaveToPic::TFmSaveToPic(TLabelPrint *doc, double zoom, QWidget *parent)
    : TVoskForm(parent), FDoc(doc), FZoom(zoom)
{
    setObjectName(QStringLiteral("FmSaveToPic"));
    setWindowTitle(QString::fromUtf8("图片边框"));
    BorderColor = palette().color(QPalette::Button);
    auto *layout = new QVBoxLayout(this);
    auto *row1 = new QHBoxLayout;
    auto *labWidth = new QLabel(QString::fromUtf8("边框宽度"), this);
    labWidth->setObjectName(QStringLiteral("labBorderWidth"));
    txtWidth = new QSpinBox(this);
    txtWidth->setObjectName(QStringLiteral("txtWidth"));
    txtWidth->setRange(0, 1000);
    row1->addWidget(labWidth);
    row1->addWidget(txtWidth, 1);
    auto *row2 = new QHBoxLayout;
    auto *labColor = new QLabel(QString::fromUtf8("边框颜色"), this);
    labColor->setObjectName(QStringLiteral("labColorCaption"));
    labBorderColor = new QLabel(this);
    labBorderColor->setObjectName(QStringLiteral("labBorderColor"));
    labBorderColor->setMinimumSize(60, 20);
    labBorderColor->setAutoFillBackground(true);
    btColor = new QPushButton(QStringLiteral("..."), this);
    btColor->setObjectName(QStringLiteral("ActionSelectColorBorder"));
    row2->addWidget(labColor);
    row2->addWidget(labBorderColor, 1);
    row2->addWidget(btColor);
    btOK = new QPushButton(QStringLiteral("OK"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btCancel = new QPushButton(QString::fromUtf8("取消"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btOK);
    buttons->addWidget(btCancel);
    layout->addLayout(row1);
    layout->addLayout(row2);
    layout->addLayout(buttons);
    QPalette pal = labBorderColor->palette();
    pal.setColor(QPalette::Window, BorderColor);
    labBorderColor->setPalette(pal);
    connect(btColor, &QPushButton::clicked, this, kit::Guarded([this] { ActionSelectColorBorderExecute(); }));
    connect(btOK, &QPushButton::clicked, this, kit::Guarded([this] { btOKClick(); }));
    connect(btCancel, &QPushButton::clicked, this, kit::Guarded([this] { reject(); }));
    UpdateMsg();
    kit::TrackLanguage(this, [this] { UpdateMsg(); });
}

void TFmSaveToPic::UpdateMsg()
{
    const bool zh = ChineseInterface();
    sMsgSaveComplete = zh ? QString::fromUtf8("保存完成") : QStringLiteral("Save Complete");
    sMsgSaveAsImage = zh ? QString::fromUtf8("保存为图片") : QStringLiteral("Save as image");
    const TLangSection sec("FmSaveToPic");
    if (!sec.Exists())
        return;
    sec.Caption(this, "Caption", QString::fromUtf8("图片边框"));
    sec.Caption(findChild<QLabel *>(QStringLiteral("labBorderWidth")), "BorderWidth", QString::fromUtf8("边框宽度"));
    sec.Caption(findChild<QLabel *>(QStringLiteral("labColorCaption")), "BorderColor", QString::fromUtf8("边框颜色"));
    sec.Caption(btOK, "btOK", QStringLiteral("OK"));
    sec.Caption(btCancel, "btCancel", QString::fromUtf8("取消"));
}

void TFmSaveToPic::ActionSelectColorBorderExecute()
{
    QColorDialog dlg(BorderColor, this);
    if (kit::ExecDialog(dlg) != QDialog::Accepted)
        return;
    BorderColor = dlg.currentColor();
    QPalette pal = labBorderColor->palette();
    pal.setColor(QPalette::Window, BorderColor);
    labBorderColor->setPalette(pal);
}

QImage TFmSaveToPic::Render(TLabelPrint &doc, double zoom, int border, const QColor &borderColor)
{
    const double k = doc.DPI() / 25.4 * zoom;
    const int w = std::max(1, int(std::nearbyint(doc.Width() / double(kLengthPerMm) * k)));
    const int h = std::max(1, int(std::nearbyint(doc.Height() / double(kLengthPerMm) * k)));
    // The whole picture is white before the label is drawn.
    QImage label(w, h, QImage::Format_RGB32);
    label.fill(Qt::white);
    {
        QPainter p(&label);
        doc.DrawSelf2Bit(&p, zoom);
    }
    if (border <= 0)
        return label;
    QImage framed(w + 2 * border, h + 2 * border, QImage::Format_RGB32);
    framed.fill(borderColor);
    QPainter p(&framed);
    p.drawImage(border, border, label);
    return framed;
}

void TFmSaveToPic::btOKClick()
{
    if (!FDoc) {
        reject();
        return;
    }
    QString name = kit::GetSaveFileName(this, QString(), QString(), QStringLiteral("JPEG Image File (*.jpg)"));
    if (name.isEmpty()) {
        reject();
        return;
    }
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".jpg");
    const QImage image = Render(*FDoc, FZoom, txtWidth->value(), BorderColor);
    QImageWriter writer(name, "jpeg");
    if (!writer.write(image))
        throw EFOpenError(QStringLiteral("%1: %2").arg(name, writer.errorString()));
    plat::MessageBox(sMsgSaveComplete, sMsgSaveAsImage, plat::mbOK, plat::miInformation);
    accept();
}

// ---- settings ----------------------------------------------------------------

TFmBasePara::TFmBasePara(QWidget *parent) : QDialog(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    toolBar = new QToolBar(this);
    ActSave = toolBar->addAction(kit::Icon(QStringLiteral("document-save")), QString::fromUtf8("保存"));
    ActSave->setObjectName(QStringLiteral("ActSave"));
    ActCancel = toolBar->addAction(kit::Icon(QStringLiteral("edit-undo")), QString::fromUtf8("取消"));
    ActCancel->setObjectName(QStringLiteral("ActCancel"));
    ActExit = toolBar->addAction(kit::Icon(QStringLiteral("application-exit")), QString::fromUtf8("关闭"));
    ActExit->setObjectName(QStringLiteral("ActExit"));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    content = new QWidget(this);
    layout->addWidget(toolBar);
    layout->addWidget(content, 1);
    connect(ActSave, &QAction::triggered, this, kit::Guarded([this] { SaveSetting(); }));
    connect(ActCancel, &QAction::triggered, this, kit::Guarded([this] { ReadSetting(); }));
    connect(ActExit, &QAction::triggered, this, kit::Guarded([this] { close(); }));
}

void TFmBasePara::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape)
        close();
    else
        QDialog::keyPressEvent(e);
}

TFmSysPara::TFmSysPara(QWidget *parent) : TFmBasePara(parent)
{
    setObjectName(QStringLiteral("FmSysPara"));
    setWindowTitle(QString::fromUtf8("设置"));
    auto *layout = new QVBoxLayout(content);
    GroupBox_Data = new QGroupBox(QString::fromUtf8("数据"), content);
    GroupBox_Data->setObjectName(QStringLiteral("GroupBox_Data"));
    Check_ShareData = new QCheckBox(QString::fromUtf8("所有模板数据共享"), GroupBox_Data);
    Check_ShareData->setObjectName(QStringLiteral("Check_ShareData"));
    auto *inner = new QVBoxLayout(GroupBox_Data);
    inner->addWidget(Check_ShareData);
    layout->addWidget(GroupBox_Data);
    GroupBox_Pdf = new QGroupBox(QString::fromUtf8("PDF打印机"), content);
    GroupBox_Pdf->setObjectName(QStringLiteral("GroupBox_Pdf"));
    Label_PdfFolder = new QLabel(QString::fromUtf8("文件保存到"), GroupBox_Pdf);
    Label_PdfFolder->setObjectName(QStringLiteral("Label_PdfFolder"));
    Edit_PdfFolder = new QLineEdit(GroupBox_Pdf);
    Edit_PdfFolder->setObjectName(QStringLiteral("Edit_PdfFolder"));
    // Empty stands for the default folder, shown greyed.
    Edit_PdfFolder->setPlaceholderText(QDir::toNativeSeparators(plat::DataPath(QStringLiteral("PDF"))));
    Label_PdfFolder->setBuddy(Edit_PdfFolder);
    btPdfFolder = new QPushButton(QString::fromUtf8("浏览..."), GroupBox_Pdf);
    btPdfFolder->setObjectName(QStringLiteral("btPdfFolder"));
    auto *pdfRow = new QHBoxLayout;
    pdfRow->addWidget(Edit_PdfFolder, 1);
    pdfRow->addWidget(btPdfFolder);
    auto *pdfInner = new QVBoxLayout(GroupBox_Pdf);
    pdfInner->addWidget(Label_PdfFolder);
    pdfInner->addLayout(pdfRow);
    layout->addWidget(GroupBox_Pdf);
    layout->addStretch();
    connect(btPdfFolder, &QPushButton::clicked, this, kit::Guarded([this] {
                const QString start = Edit_PdfFolder->text().isEmpty() ? TPrinter::PdfFolder() : Edit_PdfFolder->text();
                const QString folder = kit::GetExistingDirectory(this, GroupBox_Pdf->title(), start);
                if (!folder.isEmpty())
                    Edit_PdfFolder->setText(QDir::toNativeSeparators(folder));
            }));
    resize(480, 260);
    ReadSetting();
    UpdateMsg();
    kit::TrackLanguage(this, [this] { UpdateMsg(); });
}

void TFmSysPara::ReadSetting()
{
    if (!GSet())
        return;
    Check_ShareData->setChecked(GSet()->ShareData);
    Edit_PdfFolder->setText(QDir::toNativeSeparators(GSet()->PdfFolder));
}

void TFmSysPara::SaveSetting()
{
    if (!GSet())
        return;
    GSet()->ShareData = Check_ShareData->isChecked();
    GSet()->PdfFolder = QDir::fromNativeSeparators(Edit_PdfFolder->text().trimmed());
    GSet()->WriteSetting();
    TPrinter::SetPdfOptions(GSet()->PdfFolder, TPrinter::PdfDpi());
}

void TFmSysPara::UpdateMsg()
{
    const TLangSection sec("FmSysPara");
    if (!sec.Exists())
        return;
    sec.Caption(this, "Caption", QString::fromUtf8("设置"));
    sec.Caption(ActSave, "ActionSave", QString::fromUtf8("保存"));
    sec.Caption(ActCancel, "ActionCancel", QString::fromUtf8("取消"));
    sec.Caption(ActExit, "ActionExit", QString::fromUtf8("关闭"));
    sec.Caption(GroupBox_Data, "GroupBox_Data", QString::fromUtf8("数据"));
    sec.Caption(Check_ShareData, "Check_ShareData", QString::fromUtf8("所有模板数据共享"));
    sec.Caption(GroupBox_Pdf, "GroupBox_Pdf", QString::fromUtf8("PDF打印机"));
    sec.Caption(Label_PdfFolder, "Label_PdfFolder", QString::fromUtf8("文件保存到"));
    sec.Caption(btPdfFolder, "btPdfFolder", QString::fromUtf8("浏览..."));
}
