#pragma once
// What the windows of variable data and automation ask of the main window.
// The main window implements it and registers itself; every caller checks
// for none (a test, or the server window before the main window exists).

class TLabelPrint;
class QWidget;
class QString;

class TMainLink {
public:
    virtual ~TMainLink() = default;

    // The document the designer shows (none before the first New/Open).
    virtual TLabelPrint *Document() = 0;
    // The design surface's zoom factor.
    virtual double DesignZoom() const = 0;
    virtual QWidget *MainWidget() = 0;

    // Refresh the values of the label and redraw it.
    virtual void RefreshValues() = 0;
    // Save the label (as Ctrl+S does).
    virtual void SaveLabel() = 0;
    // Save the label without reporting it (a file dialog only when it has no
    // file yet); true when the label is in its file. A main window without a
    // silent save saves as Ctrl+S does.
    virtual bool SaveLabelMute()
    {
        SaveLabel();
        return true;
    }
    // Apply the zoom again after the page changed.
    virtual void ApplyZoom() = 0;
    virtual void ZoomIn() = 0;
    virtual void ZoomOut() = 0;
    virtual void Zoom100() = 0;
    virtual void ZoomFit() = 0;
    // Minimise the main window and hide it (to the tray where one exists).
    virtual void HideToTray() = 0;
    // The print server changed the label file at this path on disk (counters
    // advanced, data saved): a designer holding it open warns before saving
    // over it.
    virtual void LabelFileChangedOutside(const QString &fileName) = 0;
};

// The registered main window, or none.
TMainLink *MainLink();
void SetMainLink(TMainLink *link);
