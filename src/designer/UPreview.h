#pragma once
// The print preview: the pages a print of the label would produce, one at a
// time, at a chosen zoom, with paging and printing. Rendering leaves the
// label's counters and data positions as they were; closing without printing
// leaves the process's printer as it was too.

#include <QDialog>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class QWidget;
class TLabelPrint;
class TVecScrollBox;

class TFmPreview : public QDialog {
    Q_OBJECT
public:
    explicit TFmPreview(QWidget *parent = nullptr);
    ~TFmPreview() override;

    // Binds the window to a document and the counts; the data sources are
    // opened here, and their errors reach the caller before the window shows.
    void SetLabel(TLabelPrint *aLabel, int nRepeat, int nCnt);
    void DrawPaper();
    void UpdateMsg();

    void Action_AutoExecute();
    void Action_LargeExecute();
    void Action_SmallExecute();
    void SetPreset(int percent);
    void Action_NextExecute();
    void Action_PrevExecute();
    void Action_PrintExecute();

    int PageCnt() const { return FPageCnt; }
    int idxPage() const { return FIdxPage; }
    int Scale() const { return FScale; }
    bool AutoScale() const { return FAutoScale; }
    int WheelMode() const { return FWheelMode; }
    int nCnt() const { return FCnt; }
    QLabel *PageLabel() const { return Label_PageIdx; }
    QLabel *ScaleLabel() const { return Label_Scale; }
    QLabel *Image() const { return Image1; }
    QAction *Action(const QString &name) const;

    // The lowest zoom the automatic fit gives, in percent.
    static constexpr int kMinAutoScale = 1;

protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void UpdatePaging();
    void ToggleWheelMode();

    TLabelPrint *aLabel = nullptr;
    int FRepeat = 1;
    int FCnt = 1;
    int FPageCnt = 1;
    int FIdxPage = 0;
    int FScale = 100;
    bool FAutoScale = false;
    int FWheelMode = 1;
    bool FPrinted = false;
    QString FPrinterBefore;

    QWidget *Panel_Top = nullptr;
    QWidget *Panel_Client = nullptr;
    QWidget *Panel_Bottom = nullptr;
    TVecScrollBox *ScrollBox1 = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *Label_PageIdx = nullptr;
    QLabel *Label_Scale = nullptr;
    QToolButton *cxButton7 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Action_Print = nullptr, *Action_Close = nullptr, *Action_Large = nullptr, *Action_Small = nullptr,
            *Action_Prev = nullptr, *Action_Next = nullptr, *Action_Auto = nullptr;
};
