// The commands of the main window's menus and toolbars.
#include "designer/UMainDesign.h"

#include "automation/data/UData.h"
#include "automation/kit/UFieldText.h"
#include "automation/records/ULabelCheckList.h"
#include "automation/records/ULabelExpList.h"
#include "automation/records/UParas.h"
#include "automation/records/USNList.h"
#include "automation/records/USaveItems.h"
#include "automation/records/UScanStrategy.h"
#include "automation/pickers/UImageStore.h"
#include "automation/data/UPrintCountData.h"
#include "automation/scan/UScanWork.h"
#include "automation/scan/USearchWork.h"
#include "automation/kit/UWinKit.h"
#include "designer/surface/ULabelDesign.h"
#include "designer/UPreview.h"
#include "designer/USmallDialogs.h"
#include "label/store/UDMBar.h"
#include "label/settings/UGLang.h"
#include "label/settings/UGSet.h"
#include "label/print/UHelperPrint.h"
#include "label/UHelperPub.h"
#include "label/items/ULabelBar1D.h"
#include "label/items/ULabelBar2D.h"
#include "label/items/ULabelConvert.h"
#include "label/items/ULabelGrid.h"
#include "label/items/ULabelLine.h"
#include "label/items/ULabelPdf.h"
#include "label/items/ULabelPic.h"
#include "label/document/ULabelPrint.h"
#include "label/items/ULabelRect.h"
#include "label/items/ULabelText.h"
#include "platform/Platform.h"

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QStatusBar>
#include <QImageReader>
#include <QThread>
#include <thread>

namespace {

// The picture files the add road offers: the formats read everywhere, and
// "*.emf" only where a reader for it is installed.
QString PictureFilePatterns()
{
    QString patterns = QStringLiteral(" (*.jpg *.jpeg *.png *.bmp *.svg *.gif");
    if (QImageReader::supportedImageFormats().contains("emf"))
        patterns += QStringLiteral(" *.emf");
    return patterns + QLatin1Char(')');
}

// The picture and PDF roads: the surface ignores the mouse while their
// dialogs are open and for 200 ms after.
struct TBusyScope {
    TBusyScope() { TThreadBusy::Begin(); }
    ~TBusyScope() { TThreadBusy::Start(); }
};

} // namespace

// Execute picks one command by its action name, and any name not listed falls through to
// ActionRecordExecute, which also searches the registered dialog factories. Each command that
// returns normally, even one that did nothing, ends at the update timer request. A command that
// throws skips that request and passes the exception on.
void TFmMainDesign::Execute(const QString &name)
{
    TLabelPrint *doc = aLabelPrint.get();
    // The lock is read once, before the command runs, and only the editing helper below uses it.
    const bool locked = doc && doc->IsLock();
    // An arrange command is one undo step, taken when it changed something.
    auto editing = [&](auto op) {
        if (doc && !locked)
            aDesigner->EditStep([&] { op(*doc); });
    };
    if (name == QLatin1String("ActionNew"))
        ActionNewExecute();
    else if (name == QLatin1String("ActionOpen"))
        ActionOpenExecute();
    else if (name == QLatin1String("ActionSave"))
        ActionSaveExecute();
    else if (name == QLatin1String("ActionSaveAs"))
        ActionSaveAsExecute();
    else if (name == QLatin1String("ActionPrint"))
        ActionPrintExecute();
    else if (name == QLatin1String("ActionPreview"))
        ActionPreviewExecute();
    else if (name == QLatin1String("ActionSetting"))
        ActionSettingExecute();
    else if (name == QLatin1String("ActionExit"))
        close();
    else if (name == QLatin1String("ActionUndo") || name == QLatin1String("ActionReDo")) {
        // One undo entry point serves both commands: true asks for redo and false for undo.
        if (doc)
            aDesigner->UnDoStep(name == QLatin1String("ActionReDo"));
    } else if (name == QLatin1String("ActionTop"))
        editing([](TLabelPrint &d) { d.LevelTop(); });
    else if (name == QLatin1String("ActionBottom"))
        editing([](TLabelPrint &d) { d.LevelBottom(); });
    else if (name == QLatin1String("ActionAlignLeft"))
        editing([](TLabelPrint &d) { d.AlignLeft(); });
    else if (name == QLatin1String("ActionAlignRight"))
        editing([](TLabelPrint &d) { d.AlignRight(); });
    else if (name == QLatin1String("ActionAlignTop"))
        editing([](TLabelPrint &d) { d.AlignTop(); });
    else if (name == QLatin1String("ActionAlignBottom"))
        editing([](TLabelPrint &d) { d.AlignBottom(); });
    else if (name == QLatin1String("ActionAlignCenterH"))
        editing([](TLabelPrint &d) { d.AlignCenterH(); });
    else if (name == QLatin1String("ActionAlignCenterV"))
        editing([](TLabelPrint &d) { d.AlignCenterV(); });
    else if (name == QLatin1String("ActionSameWidth"))
        editing([](TLabelPrint &d) { d.SameWidth(); });
    else if (name == QLatin1String("ActionSameHeight"))
        editing([](TLabelPrint &d) { d.SameHeight(); });
    else if (name == QLatin1String("ActionSameFont"))
        editing([](TLabelPrint &d) { d.SameFont(); });
    else if (name == QLatin1String("ActionSpaceH"))
        ActionSpaceExecute(true);
    else if (name == QLatin1String("ActionSpaceV"))
        ActionSpaceExecute(false);
    else if (name == QLatin1String("ActionMiddleH")) {
        // Centring on the label needs a current item; with none selected the command does nothing.
        if (doc && doc->CurPrintItem)
            aDesigner->EditStep([doc] { doc->AlignCenterH_Label(); });
    } else if (name == QLatin1String("ActionMiddleV")) {
        if (doc && doc->CurPrintItem)
            aDesigner->EditStep([doc] { doc->AlignCenterV_Label(); });
    } else if (name == QLatin1String("ActionUp"))
        ActionMoveCurrent(0, -2500);
    else if (name == QLatin1String("ActionDown"))
        ActionMoveCurrent(0, 2500);
    else if (name == QLatin1String("ActionLeft"))
        ActionMoveCurrent(-2500, 0);
    else if (name == QLatin1String("ActionRight"))
        ActionMoveCurrent(2500, 0);
    else if (name == QLatin1String("ActionDelete"))
        ActionDeleteExecute();
    else if (name == QLatin1String("ActionLarger"))
        ZoomIn();
    else if (name == QLatin1String("ActionSmall"))
        ZoomOut();
    else if (name == QLatin1String("ActionAddBar")) {
        // RequireDocument throws when there is no document, so the test after && only has to check
        // the lock.
        if (RequireDocument() && !aLabelPrint->IsLock())
            AddItem(std::make_unique<TLabelBar1D>(aLabelPrint.get()));
    } else if (name == QLatin1String("ActionAdd2D")) {
        if (RequireDocument() && !aLabelPrint->IsLock())
            AddItem(std::make_unique<TLabelBar2D>(aLabelPrint.get()));
    } else if (name == QLatin1String("ActionAddText")) {
        if (RequireDocument() && !aLabelPrint->IsLock())
            AddItem(std::make_unique<TLabelText>(aLabelPrint.get()));
    } else if (name == QLatin1String("ActionAddRect")) {
        if (RequireDocument() && !aLabelPrint->IsLock())
            AddItem(std::make_unique<TLabelRect>(aLabelPrint.get()));
    } else if (name == QLatin1String("ActionAddLine")) {
        if (RequireDocument() && !aLabelPrint->IsLock())
            AddItem(std::make_unique<TLabelLine>(aLabelPrint.get()));
    } else if (name == QLatin1String("ActionAddGrid")) {
        if (RequireDocument() && !aLabelPrint->IsLock())
            AddItem(std::make_unique<TLabelGrid>(aLabelPrint.get()));
    } else if (name == QLatin1String("ActionAddCovert")) {
        if (RequireDocument() && !aLabelPrint->IsLock())
            AddItem(std::make_unique<TLabelConvert>(aLabelPrint.get()));
    } else if (name == QLatin1String("ActionAddPic"))
        ActionAddPicExecute();
    else if (name == QLatin1String("ActionAddPdf"))
        ActionAddPdfExecute();
    else if (name == QLatin1String("ActionSaveToPic")) {
        if (doc) {
            TFmSaveToPic dlg(doc, Zoom(), this);
            kit::ExecDialog(dlg);
        }
    } else if (name == QLatin1String("ActionAbout")) {
        TFmAbout dlg(this);
        kit::ExecDialog(dlg);
    } else if (name == QLatin1String("ActionLink")) {
        // FFileLink is a QPointer to a dialog parented to this window. It is made on first use and
        // reused after that, and it is made again if it has been destroyed.
        if (!FFileLink)
            FFileLink = new TFmFileLink(this);
        kit::ExecDialog(*FFileLink);
    } else if (name == QLatin1String("ActionData")) {
        // The data window is given the current document before it is shown, so it never shows a
        // replaced one. Without a data window the command does nothing.
        if (FData) {
            FData->SetaLabelPrint(doc);
            FData->showNormal();
            FData->raise();
            FData->activateWindow();
        }
    } else if (name == QLatin1String("ActionScanWork")) {
        if (doc) {
            TFmScanWork fm(this);
            // The dialog gets a pointer to the label's own scan settings, so it edits them in
            // place.
            fm.SetData(&doc->LabelScanSet(), doc);
            kit::ExecDialog(fm);
        }
    } else if (name == QLatin1String("ActionSearchWork")) {
        if (doc) {
            TFmSearchWork fm(this);
            fm.SetData(&doc->LabelSearchSet(), doc);
            kit::ExecDialog(fm);
        }
    } else if (name == QLatin1String("ActionBrowData"))
        ActionBrowDataExecute();
    else if (name == QLatin1String("ActionManual"))
        ActionManualExecute();
    else if (name == QLatin1String("ActionChinese"))
        ActionLanguageExecute(QStringLiteral("CHINESE"));
    else if (name == QLatin1String("ActionTraditional"))
        ActionLanguageExecute(QStringLiteral("TRADITIONAL"));
    else if (name == QLatin1String("ActionEnglish"))
        ActionLanguageExecute(QStringLiteral("ENGLISH"));
    else if (name == QLatin1String("ActionPortugal"))
        ActionLanguageExecute(QStringLiteral("PORTUGAL"));
    else if (name == QLatin1String("ActionKorean"))
        ActionLanguageExecute(QStringLiteral("KOREAN"));
    else if (name == QLatin1String("ActionGerman"))
        ActionLanguageExecute(QStringLiteral("GERMAN"));
    else
        ActionRecordExecute(name);
    // The update request follows every command that did not throw.
    FUpdateTimer->Request();
}

// RequireDocument either returns true or throws an Exception with sMsgLabelNoCreate; it never
// returns false.
bool TFmMainDesign::RequireDocument()
{
    if (aLabelPrint)
        return true;
    throw Exception(sMsgLabelNoCreate);
}

// ---- file ---------------------------------------------------------------------

void TFmMainDesign::ActionNewExecute()
{
    // Unsaved work is not thrown away without a word.
    if (!CloseQuestion())
        return;
    // The old document is moved out so its page layout can be copied into the new one. aLabelPrint
    // stays null until ReplaceDocument.
    std::unique_ptr<TLabelPrint> old = std::move(aLabelPrint);
    auto doc = std::make_unique<TLabelPrint>();
    // Without global settings the new label uses the default printer. These two values are
    // overwritten when an old document exists.
    doc->SetIsDefPrinter(GSet() ? GSet()->IsDefPrinter : true);
    doc->SetPrinterName(GSet() ? GSet()->PrinterName : QString());
    int zoomRate = 100;
    if (old) {
        doc->SetPaperIndex(old->PaperIndex());
        doc->SetPaperWidth(old->PaperWidth());
        doc->SetPaperHeight(old->PaperHeight());
        doc->SetWidth(old->Width());
        doc->SetHeight(old->Height());
        doc->SetTop(old->Top());
        doc->SetLeft(old->Left());
        doc->SetColumnCount(old->ColumnCount());
        doc->SetRowCount(old->RowCount());
        doc->SetColumnMargin(old->ColumnMargin());
        doc->SetRowMargin(old->RowMargin());
        doc->SetDPI(old->DPI());
        doc->SetIsDefPrinter(old->IsDefPrinter());
        doc->SetPrinterName(old->PrinterName());
        // A stored zoom rate of 0 means the label is fitted instead (see below).
        zoomRate = old->zoomRate();
    }
    // The printer of the label; its resolution becomes the label's.
    TPrinter &printer = Printer();
    // The printer list is refreshed before choosing. A named printer that cannot be selected falls
    // back to the default printer.
    printer.Refresh();
    if (doc->IsDefPrinter())
        printer.SelectDefault();
    else if (!doc->PrinterName().isEmpty() && !printer.SelectPrinter(doc->PrinterName()))
        printer.SelectDefault();
    // The label's DPI follows the printer only when the printer reports a positive resolution;
    // otherwise the copied or default DPI stays.
    if (printer.DpiX() > 0)
        doc->SetDPI(printer.DpiX());
    if (dmBar)
        doc->SetDataTables(&dmBar->qrData, dmBar->qrS());
    // The surface lets go of the old document before it is freed.
    aDesigner->SetLabelPrint(nullptr);
    // The old document is freed only after the surface has let go of it, and the shared data table
    // is cleared only after that.
    old.reset();
    if (dmBar)
        dmBar->qrData.Clear();
    ReplaceDocument(std::move(doc));
    // A new label has no file name, so the next save asks for one.
    FFileName.clear();
    ShowFileName();
    if (FData)
        FData->SetaLabelPrint(aLabelPrint.get());
    emit DocumentReplaced(aLabelPrint.get());
    // For example, a stored rate of 150 gives SetZoom(1.5); with no old document the rate stays
    // 100 and gives 1.0.
    if (zoomRate != 0)
        SetZoom(zoomRate / 100.0);
    else
        CacuZoomByLabel();
    Redraw();
    aDesigner->UpdateRuler();
    aDesigner->UpdateEditor();
    aDesigner->UpdateSize();
}

void TFmMainDesign::ActionOpenExecute()
{
    if (!CloseQuestion())
        return;
    // Cancelling the dialog gives an empty name and opens nothing. CloseQuestion has already run
    // by then.
    const QString name = kit::GetOpenFileName(this, QString(), QString(), sMsgLabelFile + QStringLiteral("(*.mpt)"));
    if (!name.isEmpty())
        OpenFile(name);
}

// The recent list changes only after LoadLabelFile returns, so a file that fails to load is not
// added. removeAll followed by prepend moves an entry to the front without duplicating it: [a, b,
// c] opening b gives [b, a, c]. Entries are compared as exact strings.
void TFmMainDesign::OpenFile(const QString &sFileName)
{
    LoadLabelFile(sFileName);
    if (TGSET *set = GSet()) {
        set->LastFiles.removeAll(sFileName);
        set->LastFiles.prepend(sFileName);
        set->WriteSetting();
    }
}

void TFmMainDesign::LoadLabelFile(const QString &sFileName)
{
    // The file is read into a new document first: a file that fails to load
    // leaves the open label as it was.
    auto doc = std::make_unique<TLabelPrint>();
    if (dmBar)
        doc->SetDataTables(&dmBar->qrData, dmBar->qrS());
    // The document is bound to the data module's tables before the file is read.
    doc->LoadFromFile(sFileName);
    ReplaceDocument(std::move(doc));
    // An opened label always gets the zoom from CacuZoomByLabel; unlike New, the previous
    // document's zoom rate is not reused.
    CacuZoomByLabel();
    Redraw();
    aDesigner->UpdateRuler();
    aDesigner->UpdateEditor();
    aDesigner->UpdateSize();
    aDesigner->UpdateCheckResult();
    // The file name is stored only after the document is loaded and shown.
    FFileName = sFileName;
    ShowFileName();
    if (FData)
        FData->SetaLabelPrint(aLabelPrint.get());
    emit DocumentReplaced(aLabelPrint.get());
}

void TFmMainDesign::ActionReopenExecute(const QString &path)
{
    // Existence is checked before CloseQuestion, so a recent entry that has vanished is reported
    // without first asking about unsaved work. A fixed text is used when no language is loaded.
    if (!QFileInfo::exists(path))
        throw Exception(GLang() ? GLang()->sMsgNotExist : QString::fromUtf8("不存在"));
    if (!CloseQuestion())
        return;
    OpenFile(path);
}

// SaveMute returns false when there is no document, when the name dialog is cancelled, or when the
// user declines to overwrite outside changes.
bool TFmMainDesign::SaveMute()
{
    if (!aLabelPrint)
        return false;
    if (FFileName.isEmpty()) {
        const QString name =
            kit::GetSaveFileName(this, QString(), QString(), sMsgLabelFile + QStringLiteral("(*.mpt)"));
        if (name.isEmpty())
            return false;
        // ".mpt" is matched case-insensitively: "a.MPT" is kept as it is, and "a" becomes "a.mpt".
        FFileName = name.endsWith(QLatin1String(".mpt"), Qt::CaseInsensitive) ? name : name + QStringLiteral(".mpt");
        ShowFileName();
    } else if (FChangedOutside.contains(QFileInfo(FFileName).absoluteFilePath())) {
        // The print server advanced counters or saved data into this file
        // since the designer loaded it: saving would put them back.
        if (plat::MessageBox(sMsgChangedOutside, sMsgFileSave, plat::mbYesNo, plat::miWarning) != plat::idYes)
            return false;
        // After a Yes the entry is removed, so later saves of this file no longer ask.
        FChangedOutside.removeAll(QFileInfo(FFileName).absoluteFilePath());
    }
    // Sort runs before every save, here and in Save As.
    aLabelPrint->Sort();
    aLabelPrint->SaveToFile(FFileName);
    return true;
}

void TFmMainDesign::ActionSaveExecute()
{
    // The confirmation appears only when SaveMute saved; a cancel stays silent.
    if (SaveMute())
        plat::MessageBox(sMsgSaveComplete, sMsgFileSave, plat::mbOK, plat::miInformation);
}

void TFmMainDesign::ActionSaveAsExecute()
{
    if (!aLabelPrint)
        return;
    // Save As always asks for a name, even when the label already has one.
    QString name = kit::GetSaveFileName(this, QString(), QString(), sMsgLabelFile + QStringLiteral("(*.mpt)"));
    if (name.isEmpty())
        return;
    if (!name.endsWith(QLatin1String(".mpt"), Qt::CaseInsensitive))
        name += QStringLiteral(".mpt");
    aLabelPrint->Sort();
    aLabelPrint->SaveToFile(name);
    FFileName = name;
    ShowFileName();
    // Every entry of the outside-change list is cleared, not only the old file's.
    FChangedOutside.clear();
}

void TFmMainDesign::ActionSettingExecute()
{
    {
        // The settings dialog is closed and destroyed in its own scope before the tables are
        // chosen again.
        TFmSysPara dlg(this);
        kit::ExecDialog(dlg);
    }
    // ShareData decides which table dmBar uses. The document is then rebound to dmBar's tables so
    // it reads the table that was chosen.
    if (dmBar && GSet())
        dmBar->ChooseTable(GSet()->ShareData);
    if (aLabelPrint && dmBar)
        aLabelPrint->SetDataTables(&dmBar->qrData, dmBar->qrS());
    // The data window shows the table now in use.
    if (FData) {
        FData->SetaLabelPrint(aLabelPrint.get());
        FData->RefreshTable();
    }
}

// ---- edit ---------------------------------------------------------------------

void TFmMainDesign::ActionMoveCurrent(Length dx, Length dy)
{
    // Only the current item moves, as one undo step.
    if (!aLabelPrint || !aLabelPrint->CurPrintItem)
        return;
    TLabelItem *item = aLabelPrint->CurPrintItem;
    // item, dx and dy are captured by value for the edit step.
    aDesigner->EditStep([item, dx, dy] { item->Offset(dx, dy); });
}

void TFmMainDesign::ActionDeleteExecute()
{
    if (!aLabelPrint || !aLabelPrint->CurPrintItem || aLabelPrint->IsLock())
        return;
    // Every selected item goes, as with the Delete key.
    aLabelPrint->DelSelectedItem();
    // The current item is cleared because it may have been deleted. The last remaining item then
    // becomes the only selection: with [A, B, C], deleting B leaves C current.
    aLabelPrint->CurPrintItem = nullptr;
    if (!aLabelPrint->Items().empty()) {
        TLabelItem *last = aLabelPrint->Items().back().get();
        aLabelPrint->SelectNo();
        last->SetSelected(true);
        aLabelPrint->CurPrintItem = last;
    }
    Redraw();
    aDesigner->UpdateRuler();
    aDesigner->UpdateEditor();
}

void TFmMainDesign::ActionSpaceExecute(bool horizontal)
{
    if (!aLabelPrint || aLabelPrint->IsLock())
        return;
    // A cancelled dialog leaves the label untouched.
    TFmInputSpace dlg(this);
    if (kit::ExecDialog(dlg) != QDialog::Accepted)
        return;
    // Read as the panels read their fields: the user's separator or ".".
    const Length space = kit::FieldLength(dlg.SpaceText());
    TLabelPrint *doc = aLabelPrint.get();
    // horizontal chooses between the two spacing setters, and either runs as one undo step.
    aDesigner->EditStep([doc, horizontal, space] { horizontal ? doc->SetSpaceH(space) : doc->SetSpaceV(space); });
}

// ---- items --------------------------------------------------------------------

void TFmMainDesign::AddItem(std::unique_ptr<TLabelItem> item)
{
    // The surface takes the focus before the item is added.
    aDesigner->setFocus();
    TLabelItem *added = aLabelPrint->AddItem(std::move(item));
    // Only text items are resized to their font, and after that AmendCurState runs.
    if (auto *text = dynamic_cast<TLabelText *>(added)) {
        text->ChangeSizeByFontSize();
        aLabelPrint->AmendCurState();
    }
    Redraw();
    aDesigner->UpdateEditor();
}

void TFmMainDesign::ActionAddPicExecute()
{
    if (!RequireDocument() || aLabelPrint->IsLock())
        return;
    // The busy scope lasts to the end of the function, so it also covers the file dialog and the
    // loading. Its destructor runs on a throw as well.
    TBusyScope busy;
    // The static_cast relies on ImageStore always creating a TFmImageStore.
    auto *store = static_cast<TFmImageStore *>(ImageStore());
    const int result = kit::ExecDialog(*store);
    std::unique_ptr<TLabelPic> pic;
    // There are three outcomes: Accepted takes the store's SVG text, kImageStoreChooseFile opens a
    // file dialog, and any other result adds nothing.
    if (result == QDialog::Accepted) {
        pic = std::make_unique<TLabelPic>(aLabelPrint.get());
        pic->SetSvgText(store->sSvgText);
    } else if (result == kImageStoreChooseFile) {
        const QString name =
            kit::GetOpenFileName(this, QString(), QString(), aDesigner->sMsgPictureFile + PictureFilePatterns());
        if (!name.isEmpty()) {
            pic = std::make_unique<TLabelPic>(aLabelPrint.get());
            // On a load failure the picture is freed by its unique_ptr while the exception
            // propagates.
            if (!pic->LoadImageFromFile(name))
                throw Exception(aDesigner->sMsgPictureFormat + QStringLiteral(": ") + name);
        }
    }
    // pic is still null when either dialog was cancelled.
    if (!pic)
        return;
    // The width and bitmap are prepared before the picture enters the document.
    pic->SyncWidth();
    pic->UpdateBits();
    aLabelPrint->AddItem(std::move(pic));
    Redraw();
    aDesigner->UpdateEditor();
}

void TFmMainDesign::ActionAddPdfExecute()
{
    if (!RequireDocument() || aLabelPrint->IsLock())
        return;
    TBusyScope busy;
    const QString name = kit::GetOpenFileName(this, QString(), QString(), sMsgPdfFile + QStringLiteral(" (*.pdf)"));
    if (name.isEmpty())
        return;
    auto pdf = std::make_unique<TLabelPdf>(aLabelPrint.get());
    // The PDF item is handled like a picture: loaded, width synced and bitmap updated, then added.
    pdf->LoadImageFromFile(name);
    pdf->SyncWidth();
    pdf->UpdateBits();
    aLabelPrint->AddItem(std::move(pdf));
    Redraw();
    aDesigner->UpdateEditor();
}

// ---- records, data, application ---------------------------------------------------

void TFmMainDesign::ShowFactoryDialog(const QString &actionName)
{
    // An unregistered name does nothing, and so does a factory that returns null.
    auto it = FFactories.find(actionName);
    if (it == FFactories.end())
        return;
    std::unique_ptr<QDialog> dlg = it->second(this);
    if (dlg)
        kit::ExecDialog(*dlg);
}

void TFmMainDesign::ActionRecordExecute(const QString &name)
{
    // These five commands report a missing label with a message box instead of an exception.
    // ActionScanStrategy returns silently without a label, and factory commands run with or
    // without one.
    static const char *const kNeedDocument[] = {"ActionParas", "ActionSNs", "ActionExp", "ActionCheck",
                                                "ActionSaveItem"};
    for (const char *n : kNeedDocument) {
        if (name == QLatin1String(n) && !aLabelPrint) {
            plat::MessageBox(sMsgLabelNoCreate, sMsgError, plat::mbOK, plat::miError);
            return;
        }
    }
    // The dialog is owned here and destroyed when the function returns.
    std::unique_ptr<QDialog> dlg;
    TLabelPrint *doc = aLabelPrint.get();
    if (name == QLatin1String("ActionParas")) {
        auto d = std::make_unique<TFmParas>(this);
        // The dialog is told whether the label is locked.
        d->FIsLock = doc->IsLock();
        d->SetList(doc, &doc->Paras());
        dlg = std::move(d);
    } else if (name == QLatin1String("ActionSNs")) {
        auto d = std::make_unique<TFmSNList>(this);
        d->SetList(&doc->SNs(), doc);
        dlg = std::move(d);
    } else if (name == QLatin1String("ActionExp")) {
        auto d = std::make_unique<TFmLabelExpList>(this);
        d->SetLabelPrint(doc);
        d->SetList(&doc->ExpItems());
        dlg = std::move(d);
    } else if (name == QLatin1String("ActionCheck")) {
        auto d = std::make_unique<TFmLabelCheckList>(this);
        d->SetLabelPrint(doc);
        d->SetList(&doc->CheckItems());
        dlg = std::move(d);
    } else if (name == QLatin1String("ActionSaveItem")) {
        auto d = std::make_unique<TFmSaveItems>(this);
        d->SetLabelPrint(doc);
        d->SetList(&doc->SaveItems());
        dlg = std::move(d);
    } else if (name == QLatin1String("ActionScanStrategy")) {
        if (!doc)
            return;
        auto d = std::make_unique<TFmScanStrategy>(this);
        d->SetData(&doc->LabelScanStrategy(), doc);
        dlg = std::move(d);
    } else {
        auto it = FFactories.find(name);
        if (it == FFactories.end())
            return;
        dlg = it->second(this);
    }
    if (!dlg)
        return; // the factory showed a window of its own (the print server)
    const int result = kit::ExecDialog(*dlg);
    // The document is checked again because factory commands can run without a label.
    if (!aLabelPrint)
        return;
    // What happens after the dialog depends on the command. Paras only marks the label modified.
    // SNs saves whatever the result. DB saves only on Accept but always refreshes the text values.
    // TxtData does nothing unless accepted.
    if (name == QLatin1String("ActionParas")) {
        aLabelPrint->IsModified = true;
        RefreshValues();
    } else if (name == QLatin1String("ActionSNs")) {
        SaveMute();
        RefreshValues();
    } else if (name == QLatin1String("ActionExp") || name == QLatin1String("ActionCheck")) {
        RefreshValues();
    } else if (name == QLatin1String("ActionDB")) {
        if (result == QDialog::Accepted)
            SaveMute();
        aLabelPrint->UpdateTextValue();
        Redraw();
    } else if (name == QLatin1String("ActionTxtData")) {
        if (result != QDialog::Accepted)
            return;
        SaveMute();
        const QString file = aLabelPrint->LabelTxtData().FileName;
        // Records are read again only when a text-data file is named; otherwise listTxtData keeps
        // its earlier records.
        if (!file.isEmpty()) {
            aLabelPrint->listTxtData = aLabelPrint->LabelTxtData().ReadRecords();
        }
        RefreshValues();
    }
}

void TFmMainDesign::ActionBrowDataExecute()
{
    if (!aLabelPrint)
        return;
    // Browsing needs both a save table name and at least one save item.
    if (aLabelPrint->SaveTableName().isEmpty() || aLabelPrint->SaveItems().empty()) {
        plat::MessageBox(GLang() ? GLang()->sMsgNoDataSavePolicy : QString::fromUtf8("该标签未设置数据保存"), sMsgError,
                         plat::mbOK, plat::miError);
        return;
    }
    ShowFactoryDialog(QStringLiteral("ActionBrowData"));
}

QString TFmMainDesign::ManualFileName() { return QString::fromUtf8("Talvane条码打印软件_用户手册V2.pdf"); }

void TFmMainDesign::ActionManualExecute()
{
    // The manual is searched with FindResource. The message names the path beside the executable,
    // whatever folders FindResource searched.
    const QString manual = plat::FindResource(ManualFileName());
    if (manual.isEmpty() || !QFileInfo::exists(manual)) {
        // Named where it is installed, beside the executable.
        kit::ShowMsgLang(sMsgManualMissing +
                         QDir::toNativeSeparators(QDir(plat::ExecutableFolder()).filePath(ManualFileName())));
        return;
    }
    kit::OpenOnDesktop(manual);
}

void TFmMainDesign::ActionLanguageExecute(const QString &word)
{
    // The command does nothing without settings or when the language is unchanged. The choice is
    // written to the settings before the interface is translated.
    if (!GSet() || GSet()->Language == word)
        return;
    GSet()->Language = word;
    GSet()->WriteSetting();
    ChangeLang();
    UpdateMsg();
}

// ---- print and preview ----------------------------------------------------------

void TFmMainDesign::ActionPrintExecute()
{
    if (!aLabelPrint)
        return;
    // The data window writes its settings before the save below, so they reach the file.
    if (FData)
        FData->WriteSetting();
    emit WriteDataSettings();
    // The label is saved before printing only when it was modified or its settings changed.
    if (aLabelPrint->IsModified || aLabelPrint->SettingChanged())
        SaveMute();
    TPrintCount count;
    if (!AskPrintCount(count, false))
        return;
    if (GSet())
        GSet()->IsPrintAll = count.PrintAll;
    // The system's own copy count is used only for a 1×1 layout; for example, 2 columns × 1 row
    // gives false.
    const bool systemCopy = aLabelPrint->ColumnCount() * aLabelPrint->RowCount() == 1;
    // The last PDF path is taken before printing so that a newly written PDF can be detected
    // afterwards.
    const QString pdfBefore = Printer().LastPdfFile();
    bool failed = false;
    try {
        aLabelPrint->Print(count.Repeat, count.Record, systemCopy, 0, plat::Now(), GSet() ? GSet()->IsPrintAll : false);
    } catch (...) {
        failed = true;
        // Serial values, counts and the data table persist whatever happened.
        plat::Guard([this] { SaveMute(); });
        Redraw();
        throw;
    }
    if (!failed) {
        SaveMute();
        Redraw();
        ShowPdfWritten(pdfBefore);
    }
}

void TFmMainDesign::ShowPdfWritten(const QString &pdfBefore)
{
    // The "PDF" printer writes a file: the status bar says which.
    const QString written = Printer().LastPdfFile();
    // The status bar speaks only when the path differs from the one before printing, so writing
    // the same path again shows nothing.
    if (!written.isEmpty() && written != pdfBefore)
        statusBar()->showMessage(sMsgPdfWritten + QStringLiteral(": ") + QDir::toNativeSeparators(written));
}

void TFmMainDesign::ActionPreviewExecute()
{
    if (!aLabelPrint)
        return;
    if (aLabelPrint->IsModified || aLabelPrint->SettingChanged())
        SaveMute();
    TPrintCount count;
    // Preview passes the label's repeat-count lock, while Print always passes false.
    if (!AskPrintCount(count, aLabelPrint->IsLockRepeatCnt()))
        return;
    auto preview = std::make_unique<TFmPreview>(this);
    preview->SetLabel(aLabelPrint.get(), count.Repeat, count.Record);
    const QString pdfBefore = Printer().LastPdfFile();
    // The label is saved, redrawn and checked for a new PDF only when the preview is accepted.
    if (kit::ExecDialog(*preview) == QDialog::Accepted) {
        SaveMute();
        Redraw();
        ShowPdfWritten(pdfBefore);
    }
}

bool TFmMainDesign::AskPrintCount(TPrintCount &count, bool lockRepeat)
{
    // The :: qualifier calls the free function of the same name. The count's fields are passed to
    // it by reference and filled in place.
    return ::AskPrintCount(this, count.Record, count.Repeat, count.PrintAll, lockRepeat);
}
