#pragma once
// Page setup: printer and resolution, paper and label sizes, margins, the
// labels across and down the sheet, rotation and four switches, with the
// user's paper presets and the built-in ones, and a picture of the sheet.

#include "automation/kit/UVoskForm.h"
#include "platform/PlatformUnits.h"

#include <QDialog>
#include <QString>
#include <vector>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class TLabelPrint;
class TVecCurrenceEdit;
class TVecIntegerEdit;
namespace kit {
class TCloseUpComboBox;
}

// A built-in paper preset.
struct TBuiltInPaper {
    const char *NameChinese;
    const char *NameEnglish;
    double PaperWidth, PaperHeight, Width, Height, Left, Top;
    int ColumnCount, RowCount;
    double ColumnMargin, RowMargin;
    bool AutoWidth, AutoHeight;
};

// The special printer whose presets are the second built-in list.
inline constexpr char kBrindlePrinter[] = "BrindlePrinter";
// The built-in presets: 27 for ordinary printers, 12 for the special one.
const std::vector<TBuiltInPaper> &OrdinaryPapers();
const std::vector<TBuiltInPaper> &BrindlePapers();

class TFmPaperName : public TVoskForm {
    Q_OBJECT
public:
    explicit TFmPaperName(QWidget *parent = nullptr);
    void UpdateMsg();
    QLineEdit *Edit_Name = nullptr;
    QPushButton *btOK = nullptr;
    QPushButton *btCancel = nullptr;
};

class TFmPaperProperty : public QDialog {
    Q_OBJECT
public:
    explicit TFmPaperProperty(QWidget *parent = nullptr);
    ~TFmPaperProperty() override;

    void SetLabel(TLabelPrint *_aLabel);
    // The name typed in the name dialog, blanks removed; false for Cancel.
    static bool InputPaperName(QWidget *parent, QString &name);
    void UpdateMsg();

    void ComboPrinterChange();
    void btSyncDPIClick();
    void Action_PrinterPropertyExecute();
    void ComboPaperChange();
    void ActionAdd2UserPaperExecute();
    void ActionDeleteUserPaperExecute();
    void ActionOKExecute();
    void DrawPaper();
    void AddPapersToCombo(const QString &printerName);

    kit::TCloseUpComboBox *ComboPrinter = nullptr;
    TVecIntegerEdit *Edit_DPI = nullptr;
    QPushButton *btSyncDPI = nullptr;
    QPushButton *btPrinterProperty = nullptr;
    kit::TCloseUpComboBox *ComboPaper = nullptr;
    QPushButton *btAddToUser = nullptr;
    QPushButton *btDeleteUser = nullptr;
    TVecCurrenceEdit *Edit_PaperWidth = nullptr, *Edit_PaperHeight = nullptr, *Edit_Width = nullptr,
                     *Edit_Height = nullptr, *Edit_Left = nullptr, *Edit_Top = nullptr,
                     *Edit_ColumnMargin = nullptr, *Edit_RowMargin = nullptr;
    QSpinBox *Edit_ColumnCount = nullptr, *Edit_RowCount = nullptr;
    QRadioButton *Radio_RotateAngle[4] = {};
    QCheckBox *Check_PrintRect = nullptr, *Check_IsLock = nullptr, *Check_AutoWidth = nullptr,
              *Check_AutoHeight = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *Edit_PaperSize = nullptr;
    QLabel *Edit_LabelSize = nullptr;
    QPushButton *btOK = nullptr;
    QPushButton *btCancel = nullptr;
    QTabWidget *tabs = nullptr;
    QString OldPrinterName;
    QString Msg_mm;

private:
    // The chosen preset by what it is, so refilling the list never moves
    // the choice to another preset.
    struct TChoice {
        bool User = false;
        QString UserName;
        int BuiltIn = -1;
    };
    TChoice ChoiceAt(int index) const;
    int IndexOf(const TChoice &choice) const;
    bool IsBrindle(const QString &printerName) const;
    QString SelectedPrinterName() const;
    void SelectPrinterOfList();
    void ApplyPreset(int index);

    TLabelPrint *aLabel = nullptr;
    QString FPrinterBefore;
    bool FAccepted = false;
    QString FListPrinter;
};
