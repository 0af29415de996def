#pragma once
// The design surface: shows the open document at a zoom, turns mouse gestures
// into selecting, moving and corner sizing of items, handles the editing keys
// and the clipboard, opens the content, picture and page dialogs on
// double-click, brings the property panel of the current item to the front
// and marks the current item's extent on the two rulers.
//
// Drawing: the label is drawn once per change into an image at the label's
// own resolution, and the part on screen is scaled to the zoom once. The
// selection marks, the rubber band and the outlines of items being moved or
// sized are painted over that image, so a mouse move never draws the label
// again; the label is drawn anew when a gesture ends. Whoever changes the
// document calls Invalidate().
//
// Geometry: with k = DPI / 25.4 x Zoom pixels per millimetre, the label's
// origin lies at the page margins (the document's Left and Top) on the
// surface: a pixel px is the Length px / k x 10000 - Left.

#include "label/items/ULabelItem.h"
#include "platform/PlatformUi.h"

#include <QImage>
#include <QSizeF>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <utility>

class QDialog;
class QLabel;
class QMimeData;
class QTimer;
class TFmPropBase;
class TLabelPic;
class TLabelPrint;
class TPropHolder;
class TVecRuler;

// What the left button does (the first six) and which corner a sizing
// gesture drags (the last four).
enum TLabelMouseState {
    SELECTING,
    MS_MOVING,
    MS_SIZING,
    MS_SELECT_MOVING,
    MS_SELECT_CTRL,
    MS_SELECT_SHIFT,
    LEFTTOPSIZING,
    RIGHTTOPSIZING,
    RIGHTBOTTOMSIZING,
    LEFTBOTTOMSIZING
};

// The property panels the surface brings to the front, by the class of the
// current item; an empty slot shows nothing.
struct TDesignPanels {
    TFmPropBase *FmBar = nullptr;
    TFmPropBase *FmBar2D = nullptr;
    TFmPropBase *FmLine = nullptr;
    TFmPropBase *FmRect = nullptr;
    TFmPropBase *FmText = nullptr;
    TFmPropBase *FmPic = nullptr;
    TFmPropBase *FmPdf = nullptr;
    TFmPropBase *FmConvert = nullptr;
    TFmPropBase *FmGrid = nullptr;
    TFmPropBase *FmPaper = nullptr;
};
// The ten slots, in the order above.
inline constexpr TFmPropBase *TDesignPanels::*kDesignPanelSlots[] = {
    &TDesignPanels::FmBar,  &TDesignPanels::FmBar2D, &TDesignPanels::FmLine,    &TDesignPanels::FmRect,
    &TDesignPanels::FmText, &TDesignPanels::FmPic,   &TDesignPanels::FmPdf,     &TDesignPanels::FmConvert,
    &TDesignPanels::FmGrid, &TDesignPanels::FmPaper};

// The dialogs the double-click opens, made by the main window. Each is shown
// through kit::ExecDialog and freed after use.
// The content editor of a text or barcode item (already given the item).
using TContentDialogFactory = std::function<std::unique_ptr<QDialog>(TLabelItem *item, QWidget *parent)>;
// The page setup of the document (already given the document).
using TPageSetupFactory = std::function<std::unique_ptr<QDialog>(TLabelPrint *document, QWidget *parent)>;
// The image store, made once by its owner and kept: OK (QDialog::Accepted)
// chooses the drawing SvgText() gives; kImageStoreChooseFile asks for a
// picture file instead.
struct TImageStoreLink {
    std::function<QDialog *(QWidget *parent)> Store;
    std::function<QString()> SvgText;
};
inline constexpr int kImageStoreChooseFile = plat::idYes;

// The busy event of the picture and PDF roads: set while their dialogs are
// open, cleared 200 ms after they close, meanwhile the surface ignores the
// mouse. A road that begins while an earlier one's clearing is pending keeps
// the event set until its own clearing.
class TThreadBusy {
public:
    // Sets the event (before a road's dialog opens).
    static void Begin();
    // Clears it after msecs, unless another road has begun since.
    static void Start(int msecs = 200);
};

class TLabelDesign : public QWidget {
    Q_OBJECT
public:
    explicit TLabelDesign(QWidget *parent = nullptr);
    ~TLabelDesign() override;

    // ---- what the surface works with (set by the main window) ----
    // The document shown (not owned); none detaches the surface.
    void SetLabelPrint(TLabelPrint *document);
    TLabelPrint *LabelPrint() const { return FLabelPrint; }
    void SetRulers(TVecRuler *horizontal, TVecRuler *vertical);
    void SetCheckResultPanel(QLabel *panel);
    // The panels are not owned; one that is destroyed leaves its slot empty.
    void SetPanels(const TDesignPanels &panels);
    TDesignPanels Panels() const;
    void SetHolder(TPropHolder *aHolder);
    void SetContentDialogFactory(TContentDialogFactory factory) { FContentDialog = std::move(factory); }
    void SetPageSetupFactory(TPageSetupFactory factory) { FPageSetup = std::move(factory); }
    void SetImageStore(TImageStoreLink link) { FImageStore = std::move(link); }

    // ---- zoom and geometry ----
    double Zoom() const { return FZoom; }
    // A factor that is not a positive number is refused.
    void SetZoom(double zoom);
    // Screen pixels per millimetre of the label (k); 0 without a document.
    double PixelsPerMm() const;
    Length PixelToX(double px) const;
    Length PixelToY(double py) const;
    // A pixel rectangle as millimetres of the label (normalised).
    TFloatRect PixelRectToMm(const QRectF &r) const;

    // ---- what the main window, the panels and the page panel call ----
    // The document changed: the label is drawn again before the next paint;
    // a label that changed its size since the surface was sized for it (a
    // label fitted to a PDF page, the undo of that) sizes the surface again.
    void Invalidate();
    // Shows the panel of the current item (the page panel without one).
    void UpdateEditor();
    // Marks the current item's extent on both rulers.
    void UpdateRuler();
    // The rulers' offsets from the page margins.
    void UpdateRulerPos();
    // Sizes the surface to the label plus 50 mm (at least its viewport) and
    // ignores the mouse for the next second, while the sizes settle.
    void UpdateSize();
    // Texts sized to their content are measured again (after a font change).
    void UpdateTextSize();
    // Runs op (which may size items anew, as new values do to texts sized to
    // their content); when it moved or sized the current item, its panel
    // and the rulers show the new box.
    void FollowCurrentBox(const std::function<void()> &op);
    void UpdateCheckResult();
    void UpdateMsg();

    // ---- editing steps ----
    // One step of editing on the document: op, then one undo point when it
    // changed the items or the page layout (also when op fails part way),
    // then the label is drawn again with its rulers and panel. A step that
    // only moves and sizes items compares their positions alone.
    void EditStep(const std::function<void()> &op, bool properties = true);
    // Undo (or redo) of one step; a step of the page layout sizes the surface
    // and the rulers again.
    void UnDoStep(bool redo);

    // ---- selection by pixels ----
    void SelectObj(const QPointF &pt);
    void SelectObj(const QRectF &r);
    void SelectObj_ctrl(const QRectF &r);
    // The rectangle grows by 1 mm on every side first.
    void SelectObj_shift(const QRectF &r);

    // ---- clipboard ----
    // The selected items under the format "TLabelItem"; nothing without a current item.
    void CopyToClipboard();
    void PasteFromClipboard();
    // Adds what the data offers: its text, its picture, its picture and PDF
    // files, its label items.
    void PasteMime(const QMimeData &md);

    // ---- state ----
    TLabelMouseState OperatingType() const { return OPeratingType; }
    TLabelMouseState SizingDirection() const { return SizingDerection; }
    bool IsSizing() const { return FIsSizing; }
    int WheelMode() const { return wheelMode; }
    // How often the label was drawn into the image.
    int RenderCount() const { return FRenderCount; }
    // The rubber band being drawn (empty when none).
    QRectF RubberBand() const;
    // The item the panels and rulers show: the document's current item while
    // it is on the label.
    TLabelItem *CurrentItem() const;
    // The end of the settling time UpdateSize started.
    void SizingTimerDone();

    // Language texts (section "PropertyHolder").
    QString sMsgPropPaper, sMsgPropBarcode, sMsgProp2D, sMsgPropText, sMsgPropShape, sMsgPropLine, sMsgPropGrid,
        sMsgPropImage, sMsgPropPdf, sMsgPropReverse, sMsgPictureFile, sMsgPictureFormat;

    // Attempts to draw a label whose automatic size keeps changing.
    static constexpr int kMaxRedrawRounds = 4;
    // The colour around the label.
    static constexpr QRgb kBackColour = 0xFFBCD0DB; // RGB 188, 208, 219

signals:
    // Messages to the main window. Keys send them at once; ApplyZoomRequested
    // is posted (after a move ends and after the page setup's OK).
    void SaveRequested();
    void ZoomInRequested();
    void ZoomOutRequested();
    void Zoom100Requested();
    void ZoomFitRequested();
    void ApplyZoomRequested();
    // The selection, the current item or the items changed (the commands
    // that depend on them update their state).
    void StateChanged();

protected:
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;

private:
    // Gestures.
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers mods, const QPointF &pt);
    void MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods, const QPointF &pt);
    void MouseUp(Qt::MouseButton button, const QPointF &pt);
    void DblClick(Qt::KeyboardModifiers mods);
    void GetOperatingType(const QPointF &pt, Qt::KeyboardModifiers mods);
    void MouseStartMoving(const QPointF &pt);
    void MouseDoingMoving(const QPointF &pt);
    void MouseStopMoving(const QPointF &pt);
    void MouseStartSizing(const QPointF &pt);
    void MouseDoingSizing(const QPointF &pt);
    void MouseStopSizing();
    // Scrolls the view one line toward where the selection is dragged.
    void AutoScroll(const QPointF &pt);
    bool Busy() const;
    Qt::CursorShape WheelCursor() const;
    void PostApplyZoom();

    // Keys; whether the key was one of the surface's.
    bool KeyDown(int key, Qt::KeyboardModifiers mods);
    // Positions changed: draw again, rulers and panel.
    void Redraw();
    // The selection changed: marks, rulers and panel.
    void SelectionChanged();

    // The double-click roads.
    void ContentRoad(TLabelItem *item);
    void PictureRoad(TLabelPic *pic);
    void PageSetupRoad();

    // Paste sources.
    void PasteText(const QString &text);
    // Adds the picture offered; raises when one is offered that cannot be read.
    void PastePicture(const QMimeData &md);
    void PasteFile(const QString &fileName);

    // Drawing.
    // The image the label is drawn into, in dots of the label's resolution.
    QSizeF LabelImageSize() const;
    // From the image to the surface: the zoom over the image's own scale.
    double ViewScale() const;
    QRect ImageRect() const;
    void RenderLabel();
    void EnsureView(const QRect &need);
    void PaintOverlays(QPainter &p);
    QRect ItemPixelRect(const TLabelItem &item) const;
    // Where the overlays are painted, and a repaint of where they were and are.
    QRect OverlayBounds() const;
    void RefreshOverlay();

    double FZoom = 1.0;
    bool IsMouseDown = false;
    QPointF MovingStartPos, MovingLastPos;
    QPointer<TVecRuler> ruX;
    QPointer<TVecRuler> ruY;
    QPointer<QLabel> Panel_CheckResult;
    QPointer<TFmPropBase> FPanels[std::size(kDesignPanelSlots)];
    QPointer<TPropHolder> holder;
    TLabelPrint *FLabelPrint = nullptr;
    TLabelMouseState OPeratingType = SELECTING;
    TLabelMouseState SizingDerection = RIGHTBOTTOMSIZING;
    bool FIsSizing = false;
    QTimer *timer1;
    int wheelMode = 1;

    TContentDialogFactory FContentDialog;
    TPageSetupFactory FPageSetup;
    TImageStoreLink FImageStore;

    // A left-button gesture is under way, and whether it draws a rubber band.
    bool FLeftGesture = false;
    bool FBandActive = false;

    QImage FDots;          // the label at its own resolution (times FRenderScale)
    double FRenderScale = 1.0;
    bool FDotsValid = false;
    QImage FView;          // FDots at the zoom, for the part FViewRect of the surface
    QRect FViewRect;
    bool FViewValid = false;
    QRect FLastOverlay;
    int FRenderCount = 0;
    // The label's right and bottom edges the surface was last sized for
    // (none until it is sized for the document shown).
    std::optional<std::pair<Length, Length>> FSizedExtent;
};
