#pragma once
// The small windows of the main window: the about box, the label-file
// association, the spacing input, the picture export and the system
// settings with their base.

#include "automation/kit/UVoskForm.h"

#include <QColor>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QToolBar;
class QAction;
class TLabelPrint;
class TVecCurrenceEdit;

class TFmAbout : public TVoskForm {
    Q_OBJECT
public:
    explicit TFmAbout(QWidget *parent = nullptr);
    void UpdateMsg();
    void lab3Click();

    QString strVersion;
    QLabel *lab2 = nullptr;
    QLabel *lab3 = nullptr;
    QPlainTextEdit *mmo1 = nullptr;
    QPushButton *btOK = nullptr;

protected:
    // A click on the maker line opens its link.
    bool eventFilter(QObject *watched, QEvent *e) override;
};

class TFmFileLink : public TVoskForm {
    Q_OBJECT
public:
    explicit TFmFileLink(QWidget *parent = nullptr);
    void UpdateMsg();
    void btLinkClick();
    void btUnlinkClick();

    QPushButton *btLink = nullptr;
    QPushButton *btUnlink = nullptr;
    QString sMsgLinkOK, sMsgLink, sMsgCancelOK;
};

class TFmInputSpace : public TVoskForm {
    Q_OBJECT
public:
    explicit TFmInputSpace(QWidget *parent = nullptr);
    void UpdateMsg();
    // The distance typed, in millimetres as text.
    QString SpaceText() const;

    QLabel *LabelGap = nullptr;
    TVecCurrenceEdit *txtSpace = nullptr;
    QPushButton *btOK = nullptr;
    QPushButton *btCancel = nullptr;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
};

class TFmSaveToPic : public TVoskForm {
    Q_OBJECT
public:
    TFmSaveToPic(TLabelPrint *doc, double zoom, QWidget *parent = nullptr);
    void UpdateMsg();
    void ActionSelectColorBorderExecute();
    void btOKClick();
    // The picture of the label at the zoom, framed by a border of b pixels.
    static QImage Render(TLabelPrint &doc, double zoom, int border, const QColor &borderColor);

    QSpinBox *txtWidth = nullptr;
    QLabel *labBorderColor = nullptr;
    QPushButton *btColor = nullptr;
    QPushButton *btOK = nullptr;
    QPushButton *btCancel = nullptr;
    QColor BorderColor;
    QString sMsgSaveComplete, sMsgSaveAsImage;

private:
    TLabelPrint *FDoc;
    double FZoom;
};

// A settings window: Save stores, Cancel shows the stored values again,
// Close (or Escape) closes.
class TFmBasePara : public QDialog {
    Q_OBJECT
public:
    explicit TFmBasePara(QWidget *parent = nullptr);
    virtual void ReadSetting() {}
    virtual void SaveSetting() {}

    QToolBar *toolBar = nullptr;
    QAction *ActSave = nullptr;
    QAction *ActCancel = nullptr;
    QAction *ActExit = nullptr;
    QWidget *content = nullptr;

protected:
    void keyPressEvent(QKeyEvent *e) override;
};

class TFmSysPara : public TFmBasePara {
    Q_OBJECT
public:
    explicit TFmSysPara(QWidget *parent = nullptr);
    void ReadSetting() override;
    void SaveSetting() override;
    void UpdateMsg();

    QGroupBox *GroupBox_Data = nullptr;
    QCheckBox *Check_ShareData = nullptr;
    // The folder the "PDF" printer writes into; empty for the default.
    QGroupBox *GroupBox_Pdf = nullptr;
    QLabel *Label_PdfFolder = nullptr;
    QLineEdit *Edit_PdfFolder = nullptr;
    QPushButton *btPdfFolder = nullptr;
};
