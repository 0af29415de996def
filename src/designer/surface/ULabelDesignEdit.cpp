// The design surface's keys, clipboard and double-click roads, and the
// clearing of the busy event.
#include "designer/surface/ULabelDesign.h"

#include "automation/kit/UWinKit.h"
#include "label/settings/UGSet.h"
#include "label/items/ULabelPdf.h"
#include "label/items/ULabelPic.h"
#include "label/document/ULabelPrint.h"
#include "label/items/ULabelText.h"

#include <QClipboard>
#include <QDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <cstring>

// ---- busy event ----------------------------------------------------------------------------

namespace {
// Counts the roads begun; a clearing belongs to the road that was last when it was started.
quint64 gBusyRoads = 0;
} // namespace

// Counting a new road makes any clearing scheduled by an earlier road stale. The busy event is set
// only when the global settings exist.
void TThreadBusy::Begin()
{
    ++gBusyRoads;
    if (TGSET *set = GSet())
        set->BusyEvent().SetEvent();
}

void TThreadBusy::Start(int msecs)
{
    // Example: Begin raises the count to 1, Start captures 1, then Begin raises it to 2. When the
    // first timer fires it sees 1 differ from 2 and leaves the newer road's event set.
    const quint64 road = gBusyRoads;
    QTimer::singleShot(msecs, qApp, [road] {
        if (road != gBusyRoads)
            return;
        if (TGSET *set = GSet())
            set->BusyEvent().ResetEvent();
    });
}

// ---- keys ------------------------------------------------------------------------------------

void TLabelDesign::Redraw()
{
    Invalidate();
    UpdateRuler();
    UpdateEditor();
}

// With no document, op never runs. Otherwise the surface is redrawn after op, whether op returns
// or throws.
void TLabelDesign::EditStep(const std::function<void()> &op, bool properties)
{
    TLabelPrint *doc = FLabelPrint;
    if (!doc)
        return;
    try {
        doc->EditStep(op, properties);
    } catch (...) {
        // what a failing step did is drawn too
        Redraw();
        // The rethrow lets the caller still see the failure after the redraw.
        throw;
    }
    Redraw();
}

void TLabelDesign::UnDoStep(bool redo)
{
    TLabelPrint *doc = FLabelPrint;
    if (!doc)
        return;
    // The page size is captured before the step, so the zoom is re-applied only when an undo or
    // redo changed it.
    const TLabelPrint::TPageSize page = doc->PageSizeNow();
    redo ? doc->ReDo() : doc->UnDo();
    Redraw();
    if (!(page == doc->PageSizeNow()))
        PostApplyZoom();
}

void TLabelDesign::keyPressEvent(QKeyEvent *e)
{
    bool handled = true;
    plat::Guard([&] { handled = KeyDown(e->key(), e->modifiers()); });
    // Only a key that KeyDown declines goes on to QWidget's default handling.
    if (!handled)
        QWidget::keyPressEvent(e);
}

bool TLabelDesign::KeyDown(int key, Qt::KeyboardModifiers mods)
{
    TLabelPrint *doc = FLabelPrint;
    if (!doc)
        return false;
    // With the keypad modifier, the plus and minus keys and Ctrl+0 or Ctrl+9 are not taken as
    // shortcuts.
    const bool keypad = mods & Qt::KeypadModifier;
    // '=' and '_' count as plus and minus, so the key works with or without Shift.
    const bool plusKey = !keypad && (key == Qt::Key_Equal || key == Qt::Key_Plus);
    const bool minusKey = !keypad && (key == Qt::Key_Minus || key == Qt::Key_Underscore);
    // Left and Up give negative steps. A key that is not an arrow leaves both offsets 0 and
    // returns false, so the caller tries other keys. Example: Up with step 10 gives dx 0 and dy
    // -10.
    auto arrow = [key](Length step, Length &dx, Length &dy) {
        dx = key == Qt::Key_Left ? -step : key == Qt::Key_Right ? step : 0;
        dy = key == Qt::Key_Up ? -step : key == Qt::Key_Down ? step : 0;
        return dx != 0 || dy != 0;
    };
    Length dx = 0, dy = 0;

    // Every Ctrl combination listed here returns true; any other Ctrl combination returns false.
    // Ctrl+Left and Ctrl+Right move the right edge by a quarter millimetre, and Ctrl+Up and
    // Ctrl+Down move the bottom edge.
    if (mods & Qt::ControlModifier) {
        constexpr Length kQuarterMm = 2500;
        if (key == Qt::Key_Left || key == Qt::Key_Right) {
            EditStep([&] { doc->SizingRight_d(key == Qt::Key_Left ? -kQuarterMm : kQuarterMm, 0); }, false);
        } else if (key == Qt::Key_Up || key == Qt::Key_Down) {
            EditStep([&] { doc->SizingBottom_d(0, key == Qt::Key_Up ? -kQuarterMm : kQuarterMm); }, false);
        } else if (key == Qt::Key_0 && !keypad) {
            emit Zoom100Requested();
        } else if (key == Qt::Key_9 && !keypad) {
            emit ZoomFitRequested();
        } else if (key == Qt::Key_A) {
            doc->SelectAll();
            SelectionChanged();
        } else if (key == Qt::Key_C) {
            CopyToClipboard();
        } else if (key == Qt::Key_R) {
            // Ctrl+R redoes and Ctrl+Z undoes.
            UnDoStep(true);
        } else if (key == Qt::Key_S) {
            emit SaveRequested();
        } else if (key == Qt::Key_V) {
            PasteFromClipboard();
        } else if (key == Qt::Key_Z) {
            UnDoStep(false);
        } else if (plusKey) {
            emit ZoomInRequested();
        } else if (minusKey) {
            emit ZoomOutRequested();
        } else {
            return false;
        }
        return true;
    }
    // Alt+arrow moves by one printer dot. Example: at 300 DPI a dot is 25.4 / 300 = 0.0847 mm,
    // rounded to whole length units. A DPI of 0 or less declines the key rather than dividing by
    // it.
    if (mods & Qt::AltModifier) {
        // one dot of the label's resolution
        if (doc->DPI() <= 0 || !arrow(RoundHalfEven(25.4 / doc->DPI() * kLengthPerMm), dx, dy))
            return false;
        EditStep([&] { doc->Offset(dx, dy); }, false);
        return true;
    }
    // Plain arrows move the selection by one millimetre.
    if (arrow(kLengthPerMm, dx, dy)) {
        EditStep([&] { doc->Offset(dx, dy); }, false);
    } else if (key == Qt::Key_Delete) {
        // Deleting returns the surface to plain selection mode with the arrow cursor.
        doc->DelSelectedItem();
        OPeratingType = SELECTING;
        setCursor(Qt::ArrowCursor);
        Redraw();
    } else if (key == Qt::Key_M) {
        doc->SelectLast();
        SelectionChanged();
    } else if (key == Qt::Key_N) {
        doc->SelectNext();
        SelectionChanged();
    } else if (plusKey || minusKey) {
        constexpr Length kHalfMm = 5000;
        // Plus and minus without Ctrl move the bottom edge with the font size by half a
        // millimetre.
        EditStep([&] { doc->SizingBottomFont_d(0, plusKey ? kHalfMm : -kHalfMm); });
    } else {
        return false;
    }
    return true;
}

// ---- clipboard ---------------------------------------------------------------------------------

void TLabelDesign::CopyToClipboard()
{
    // If the selection gives no data, the clipboard keeps its earlier contents.
    if (!FLabelPrint || !CurrentItem() || !GVar())
        return;
    const QByteArray data = FLabelPrint->CopySelectedToClipboardData();
    if (data.isEmpty())
        return;
    auto *md = new QMimeData;
    md->setData(GVar()->ftLabelItem, data);
    // The clipboard takes ownership of the mime data.
    QGuiApplication::clipboard()->setMimeData(md);
}

void TLabelDesign::PasteFromClipboard()
{
    if (const QMimeData *md = QGuiApplication::clipboard()->mimeData())
        PasteMime(*md);
}

namespace {

bool IsPictureFile(const QString &suffix)
{
    static const QStringList kPictures = {QStringLiteral("bmp"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                          QStringLiteral("png"), QStringLiteral("gif")};
    return kPictures.contains(suffix);
}

bool IsPastedFile(const QString &fileName)
{
    // QFileInfo::suffix is the text after the last dot; lower-casing makes "A.PNG" count as a
    // picture.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    return IsPictureFile(suffix) || suffix == QLatin1String("pdf");
}

// The local files of the data's file list, in list order.
QStringList LocalFiles(const QMimeData &md)
{
    QStringList files;
    if (!md.hasUrls())
        return files;
    // Links that are not local files are dropped.
    for (const QUrl &url : md.urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    return files;
}

// Whether the text is only the names of the listed files, as file managers
// put beside the file list (paths or file links, one a line).
bool TextNamesFiles(const QString &text, const QStringList &files)
{
    // any stays false for text made only of blank lines, so such text does not count as naming the
    // files. Example: "/tmp/a.png" with files [/tmp/a.png] gives true, while "hello" gives false.
    bool any = false;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        const QUrl url(line);
        // A file link is turned into a path first. The match against the list is exact and
        // case-sensitive.
        const QString path = url.isLocalFile() ? url.toLocalFile() : line;
        if (!files.contains(path))
            return false;
        any = true;
    }
    return any;
}

// The registered clipboard formats of other programs, by the MIME type Qt gives them.
QString WindowsFormat(const char *name)
{
    return QStringLiteral("application/x-qt-windows-mime;value=\"%1\"").arg(QLatin1String(name));
}

} // namespace

void TLabelDesign::PasteMime(const QMimeData &md)
{
    if (!FLabelPrint)
        return;
    const QStringList files = LocalFiles(md);
    QStringList pasted;
    for (const QString &f : files)
        if (IsPastedFile(f))
            pasted << f;
    // Files copied in a file manager come with their names as text (and some
    // with a picture of them): those are the files, added once each below.
    const bool fileManager = !pasted.isEmpty() && (!md.hasText() || TextNamesFiles(md.text(), files));

    // When the data is not a file manager's, its text and its picture can both become items from
    // one paste.
    if (!fileManager && md.hasText() && !md.text().isEmpty())
        PasteText(md.text());
    // PastePicture throws when image formats are offered but none decodes, which ends the paste
    // before any files or label items.
    if (!fileManager)
        PastePicture(md);
    if (!files.isEmpty()) {
        // A file list without a picture or PDF file ends the paste.
        if (pasted.isEmpty())
            return;
        // A picture file that fails to load throws; files added before it stay.
        for (const QString &f : pasted)
            PasteFile(f);
        Invalidate();
        UpdateEditor();
    }
    // Label-item data is pasted last, as its own edit step.
    if (GVar() && md.hasFormat(GVar()->ftLabelItem)) {
        // two bytes a character; an odd last byte is no character
        EditStep([&] { FLabelPrint->PasteFromClipboardData(md.data(GVar()->ftLabelItem)); });
    }
}

void TLabelDesign::PasteText(const QString &text)
{
    auto item = std::make_unique<TLabelText>(FLabelPrint);
    item->SetText(text);
    // The pointer AddItem returns is used as the new text item.
    auto *t = static_cast<TLabelText *>(FLabelPrint->AddItem(std::move(item)));
    t->ChangeSizeByFontSize();
    FLabelPrint->AmendCurState();
    Invalidate();
    UpdateEditor();
}

void TLabelDesign::PastePicture(const QMimeData &md)
{
    // PNG data in the formats that carry it, else the clipboard's bitmap.
    bool offered = false;
    QImage image;
    // The formats are tried in this order, and the first one that decodes as PNG wins. A format
    // that fails still counts as offered, and the next one is tried.
    for (const QString &format : {WindowsFormat("QQ_RichEdit_Format"), WindowsFormat("PNG"), QStringLiteral("image/png")}) {
        if (!md.hasFormat(format))
            continue;
        offered = true;
        if (image.loadFromData(md.data(format), "PNG"))
            break;
    }
    if (image.isNull() && md.hasImage()) {
        offered = true;
        image = qvariant_cast<QImage>(md.imageData());
    }
    // An error is raised only when some image format was offered, so a paste of plain text stays
    // silent.
    if (image.isNull()) {
        for (const QString &format : md.formats())
            if (format.startsWith(QLatin1String("image/")))
                offered = true;
        if (offered)
            throw Exception(sMsgPictureFormat);
        return;
    }
    auto pic = std::make_unique<TLabelPic>(FLabelPrint);
    pic->SetPicture(image);
    pic->SyncWidth();
    pic->UpdateBits();
    FLabelPrint->AddItem(std::move(pic));
    Invalidate();
    UpdateEditor();
}

void TLabelDesign::PasteFile(const QString &fileName)
{
    std::unique_ptr<TLabelPicItem> item;
    // The file type is chosen by suffix alone. A PDF's load result is not checked here, while a
    // picture that fails to load throws with its file name.
    if (QFileInfo(fileName).suffix().toLower() == QLatin1String("pdf")) {
        auto pdf = std::make_unique<TLabelPdf>(FLabelPrint);
        pdf->LoadImageFromFile(fileName);
        item = std::move(pdf);
    } else {
        auto pic = std::make_unique<TLabelPic>(FLabelPrint);
        if (!pic->LoadImageFromFile(fileName))
            throw Exception(sMsgPictureFormat + QStringLiteral(": ") + fileName);
        item = std::move(pic);
    }
    item->SyncWidth();
    item->UpdateBits();
    FLabelPrint->AddItem(std::move(item));
}

// ---- double-click -------------------------------------------------------------------------------

void TLabelDesign::DblClick(Qt::KeyboardModifiers mods)
{
    // The double-click is ignored while busy, while sizing, with Ctrl or Shift held, or with no
    // document.
    if (Busy() || FIsSizing || (mods & (Qt::ControlModifier | Qt::ShiftModifier)) || !FLabelPrint)
        return;
    TLabelItem *item = CurrentItem();
    // A double-click with no current item opens page setup.
    if (!item) {
        PageSetupRoad();
        return;
    }
    // The item is dispatched by its class name; any other class does nothing.
    const char *cls = item->ClassName();
    if (std::strcmp(cls, "TLabelBar1D") == 0 || std::strcmp(cls, "TLabelBar2D") == 0 ||
        std::strcmp(cls, "TLabelText") == 0)
        ContentRoad(item);
    else if (std::strcmp(cls, "TLabelPic") == 0)
        if (auto *pic = dynamic_cast<TLabelPic *>(item))
            PictureRoad(pic);
}

void TLabelDesign::ContentRoad(TLabelItem *item)
{
    if (!FContentDialog)
        return;
    // The dialog is destroyed when this function returns.
    std::unique_ptr<QDialog> dlg = FContentDialog(item, this);
    if (!dlg || kit::ExecDialog(*dlg) != QDialog::Accepted)
        return;
    // After an accepted edit, a text item is resized to its font before the redraw.
    if (std::strcmp(item->ClassName(), "TLabelText") == 0)
        if (auto *t = dynamic_cast<TLabelText *>(item))
            t->ChangeSizeByFontSize();
    Redraw();
}

void TLabelDesign::PictureRoad(TLabelPic *pic)
{
    // The mode returns to selecting before any check, even when no image store is installed.
    OPeratingType = SELECTING;
    if (!FImageStore.Store)
        return;
    QDialog *store = FImageStore.Store(this);
    if (!store)
        return;
    TThreadBusy::Begin();
    // The event is cleared 200 ms after the road ends, however it ends.
    struct Clear {
        // The destructor runs on every way out below, including the early returns and exceptions,
        // so each Begin here is matched by a scheduled clearing.
        ~Clear() { TThreadBusy::Start(); }
    } clear;
    const int result = kit::ExecDialog(*store);
    // An accepted dialog applies its SVG text. The choose-file result opens a file dialog instead,
    // and any other result changes nothing.
    if (result == QDialog::Accepted) {
        if (!FImageStore.SvgText)
            return;
        const QString svg = FImageStore.SvgText();
        EditStep([&] {
            pic->SetSvgText(svg);
            pic->UpdateBits();
        });
    } else if (result == kImageStoreChooseFile) {
        const QString fileName = kit::GetOpenFileName(
            this, QString(), QString(), sMsgPictureFile + QStringLiteral(" (*.bmp *.jpg *.jpeg *.png *.gif *.svg)"));
        if (fileName.isEmpty())
            return;
        EditStep([&] {
            if (!pic->LoadImageFromFile(fileName))
                throw Exception(sMsgPictureFormat + QStringLiteral(": ") + fileName);
            pic->UpdateBits();
        });
    }
}

void TLabelDesign::PageSetupRoad()
{
    if (!FPageSetup)
        return;
    std::unique_ptr<QDialog> dlg = FPageSetup(FLabelPrint, this);
    if (!dlg)
        return;
    bool accepted = false;
    // The dialog runs inside the document's EditStep, and the zoom is re-applied only when the
    // dialog was accepted.
    EditStep([&] { accepted = kit::ExecDialog(*dlg) == QDialog::Accepted; });
    if (accepted)
        PostApplyZoom();
}
