#pragma once
// The label document: page layout, items, records, the settings the data
// window keeps in the label, and the run-time state of editing and printing.

#include "label/document/UDataTable.h"
#include "label/items/ULabelItem.h"
#include "label/document/ULabelRecords.h"

class QImage;
class QPainter;
class TPrinter;
#include <QDateTime>
#include <QHash>
#include <QVariant>
#include <QStringList>
#include <functional>
#include <cmath>
#include <exception>
#include <memory>
#include <unordered_map>
#include <vector>

#include <Qt>

// The sizing marks and edges of the current item.
enum TSizingDirection {
    sdNull,
    sdLeft,
    sdTop,
    sdRight,
    sdBottom,
    sdLeftTop,
    sdLeftBottom,
    sdRightTop,
    sdRightBottom
};

// Font heights in millimetres of the font-size list, by index.
extern const double kFontSizeTable[18];

template <class T> using TOwnList = std::vector<std::unique_ptr<T>>;

class TLabelPrint {
public:
    TLabelPrint();
    ~TLabelPrint();
    TLabelPrint(const TLabelPrint &) = delete;
    TLabelPrint &operator=(const TLabelPrint &) = delete;

    // ---- items and records ----
    // Takes the item: numbers, names and places it, selects it alone and makes it current.
    TLabelItem *AddItem(std::unique_ptr<TLabelItem> item);
    // Appends a copy (same name, 5 mm right and down) on top.
    TLabelItem *CopyItem(TLabelItem *item);
    // Moves the item to the removed items (it stays alive).
    void DelItem(TLabelItem *item);
    void DelItemCur();
    void AddPara(std::unique_ptr<TLabelPara> para);
    void AddSN(std::unique_ptr<TLabelSN> sn);
    void DelPara(TLabelPara *para);
    void DelSN(TLabelSN *sn);
    QString GenItemName(TLabelItem *item);
    void GenItemPosition(TLabelItem *item);
    void Sort();
    void ReOrder();
    void LevelTop();
    void LevelBottom();
    void SelectNo();

    // ---- editing: selection ----
    void SelectObj(Length X, Length Y);
    void SelectObj(const TFloatRect &aRectF);
    void SelectObj_ctrl(const TFloatRect &aRectF);
    void SelectObj_shift(const TFloatRect &aRectF);
    void SelectAll();
    void SelectNext();
    void SelectLast();
    void DoSelectingObj(Length X, Length Y);
    void DoSelectingObj_append(Length X, Length Y);

    // ---- editing: alignment, spacing, size ----
    void AlignLeft();
    void AlignRight();
    void AlignTop();
    void AlignBottom();
    void AlignCenterH();
    void AlignCenterV();
    void AlignCenterH_Label();
    void AlignCenterV_Label();
    void SetSpaceH(Length cSpace);
    void SetSpaceV(Length cSpace);
    void SameWidth();
    void SameHeight();

    // ---- editing: moving and sizing the selection ----
    void StartMoving(Length X, Length Y);
    void DoingMoving(Length X, Length Y);
    void StopMoving(Length X, Length Y);
    void StartSizing(Length X, Length Y);
    void SizingLeft(Length X, Length Y);
    void SizingTop(Length X, Length Y);
    void SizingRight(Length X, Length Y);
    void SizingBottom(Length X, Length Y);
    void SizingLeftTop(Length X, Length Y);
    void SizingLeftBottom(Length X, Length Y);
    void SizingRightTop(Length X, Length Y);
    void SizingRightBottom(Length X, Length Y);
    void SizingRight_d(Length X, Length Y);
    void SizingBottom_d(Length X, Length Y);
    void SizingRightFont_d(Length X, Length Y);
    void SizingBottomFont_d(Length X, Length Y);
    void StopSizing();
    void DelSelectedItem();

    // ---- editing: property setters of the selected items ----
    void SetSelectedItemLeft(Length cLeft);
    void SetSelectedItemTop(Length cTop);
    void SetSelectedItemWidth(Length cWidth);
    void SetSelectedItemHeight(Length cHeight);
    void SetSelectedItemIsLock(bool IsLock);
    void SetSelectedItemIsConvert(bool IsConvert);
    // text items (and the human-readable line of one-dimensional barcodes)
    void SetSelectedItemFontName(const QString &FontName);
    void SetSelectedItemFontSize(int FontSizeIndex);
    void SetSelectedItemFontHeight(Length FontHeight);
    void SetSelectedItemFontWidth(Length FontWidth);
    void SetSelectedItemCharSpace(Length CharSpace);
    void SetSelectedItemHAlign(int HAlign);
    void SetSelectedItemFontWeight(bool FontWeight);
    void SetSelectedItemLineSpace(Length LineSpace);
    void SetSelectedItemCharFace(int CharFace);
    void SetSelectedItemVAlign(int VAlign);
    void SetSelectedItemItalic(bool Italic);
    void SetSelectedItemUnderLine(bool UnderLine);
    void SetSelectedItemWordWrap(bool WordWrap);
    void SetSelectedItemAutoWidth(bool bAutoWidth);
    void SetSelectedItemAutoHeight(bool bAutoHeight);
    void SetSelectedItemAutoSmall(bool bAutoSmall);
    void SameFont();

    // ---- editing: setters of the line, shape and ruled-table items ----
    void SetSelectedItemLineWidth(Length LineWidth);
    void SetSelectedItemPenStyle(int PenStyle);
    void SetSelectedItemCapStart(int CapStart);
    void SetSelectedItemCapEnd(int CapEnd);
    void SetSelectedItemCapDash(int CapDash);
    void SetSelectedItemRectShape(int RectShape);
    void SetSelectedItemRadius(Length Radius);
    void SetSelectedItemIsFill(bool IsFill);
    void SetSelectedItemLineWidthBorder(Length LineWidthBorder);
    void SetSelectedItemLineWidthInner(Length LineWidthInner);
    void SetSelectedItemRowCnt(int RowCnt);
    void SetSelectedItemColumnCnt(int ColumnCnt);
    void SetSelectedItemRowHeights(const QString &RowHeights);
    void SetSelectedItemColumnWidths(const QString &ColumnWidths);
    void SetSelectedItemEqualRows();
    void SetSelectedItemEqualCols();
    void SetSelectedItemHasTopLine(bool HasTopLine);
    void SetSelectedItemHasLeftLine(bool HasLeftLine);
    void SetSelectedItemHasRightLine(bool HasRightLine);
    void SetSelectedItemHasBottomLine(bool HasBottomLine);

    // ---- barcode items: content test, symbol export and the setters of the
    // one- and two-dimensional barcode items ----
    // False when some one-dimensional barcode's content cannot be encoded.
    bool CheckBarcodeErr() const;
    // The symbol of the first two-dimensional barcode as an SVG picture
    // (Data Matrix and QR Code only).
    void Draw2D2Meta(const QString &sFile);
    void SetSelectedItemBarcodeType(int BarcodeType);
    void SetSelectedItemRotation(int Rotation);
    void SetSelectedItemPrintBetter(bool PrintBetter);
    void SetSelectedItemShowText(bool ShowText);
    // The one-dimensional barcode half of the font setters that text items
    // share with them (SetSelectedItemFontName and its siblings call these).
    void SetSelectedBar1DFontName(const QString &FontName);
    void SetSelectedBar1DFontSize(int FontSizeIndex);
    void SetSelectedBar1DFontHeight(Length FontHeight);
    void SetSelectedBar1DFontWidth(Length FontWidth);
    void SetSelectedBar1DCharSpace(Length CharSpace);
    void SetSelectedBar1DHAlign(int HAlign);
    void SetSelectedBar1DFontWeight(bool FontWeight);
    void SetSelectedItemIsGS1(bool IsGS1);
    void SetSelectedItemBarcodeType2D(int BarcodeType);
    void SetSelectedItemRotation2D(int Rotation);
    void SetSelectedItemPDFErrorCorrection(int PDFErrorCorrection);
    void SetSelectedItemPDFCodePage(int PDFCodePage);
    void SetSelectedItemPDFCompactionMode(int PDFCompactionMode);
    void SetSelectedItemDMCodePage(int DMCodePage);
    void SetSelectedItemDMSymbolSize(int DMSymbolSize);
    void SetSelectedItemDMEncoding(int DMEncoding);
    void SetSelectedItemQREncoding(int QREncoding);
    void SetSelectedItemQRErrorLevels(int QRErrorLevels);

    // ---- clipboard: "LablePrintItems" text as UTF-16LE code units ----
    QByteArray CopySelectedToClipboardData() const;
    void PasteFromClipboardData(const QByteArray &data);

    // ---- drawing and hit tests ----
    void DrawSelf(QPainter *Canvas, double zoom, double xOff, double yOff);
    void DrawSelectRect(QPainter *Canvas, double zoom, double xOff, double yOff) const;
    void DrawSelf2Bit(QPainter *Canvas, double zoom);
    void IsInSmallRect(Length X, Length Y, bool &bInSmallRect, TSizingDirection &nDirection,
                       Qt::CursorShape &Cursor) const;
    void IsInSelectedItem(Length X, Length Y, bool &bInSelectedItem) const;
    void IsInNotSelectedItem(Length X, Length Y, bool &bInNotSelectedItem) const;

    // ---- queries ----
    TLabelItem *GetFirstSlectedItem() const;
    int GetSelectCnt() const;
    TFloatRect SelectedRect() const;
    TFloatRect MaxItemRect() const;
    void CacuLabelRect(TIntRect &LabelRect, int iRow, int iColumn, double dx, double dy) const;
    // The corner of the label in a column and row of the page (held at the
    // ends of the Length range for counts no paper holds).
    Length LabelOriginX(int iColumn) const;
    Length LabelOriginY(int iRow) const;
    void Offset(Length offsetX, Length offsetY);
    // The index of an item in the item list, -1 when it is not there.
    int IndexOf(const TLabelItem *item) const;

    // ---- pictures and PDF pages ----
    // Every picture and PDF item makes its design bitmap again (after a load).
    void UpdatePicBits();
    // Every picture and PDF item makes its print bitmap for the label's
    // rotation at the printer's resolution (before a print or preview).
    void UpdatePicBitsP();
    // Setters of the selected, unlocked picture and PDF items.
    void SetSelectedItemIsJustShow(bool IsJustShow);
    void SetSelectedItemRotate();
    void SetSelectedItemRotate2();
    void SetSelectedItemIsBlack(bool IsBlack);
    void SetSelectedItemPicPathPara(const QString &PathPara);
    void SetSelectedItemPdfPathPara(const QString &PathPara);

    // ---- placeholders ----
    QString GetTextValue(const QString &text, bool isGS1);
    // The same, made again only when the text, the flag or a value it looked
    // up last time (kept in memo) has changed: a long text whose values did
    // not change is not resolved again.
    QString GetTextValue(const QString &text, bool isGS1, TValueMemo &memo);
    // Resolutions of texts made in full, and those found unchanged by their memo.
    int64_t TextsResolved() const { return FTextsResolved; }
    int64_t TextsFoundUnchanged() const { return FTextsUnchanged; }
    // The work all resolutions of this document have done, counted as their
    // bound counts it.
    int64_t ResolveWorkDone() const { return FResolveWorkDone; }
    // One resolution builds no text more than this many characters longer
    // than the template it resolves (a value no label shows or encodes):
    // values that grow through one another (an expression encoding the one
    // before twice over, say) fail with sMsgContentTooComplex before they
    // take megabytes, as work beyond the bound does. A long template
    // resolves as before.
    static constexpr qsizetype kMaxGrowthChars = qsizetype(1) << 17;
    // The most characters a resolution of this document has built beyond
    // its template.
    qsizetype LargestGrowth() const { return FLargestGrowth; }

    // ---- label file ----
    void SaveToXml(pugi::xml_document &doc);
    void SaveToFile(const QString &_sFIleName);
    QString SaveToString();
    QByteArray SaveToBytes();
    void LoadFromStream(const QByteArray &aStream);
    void LoadFromFile(const QString &_sFIleName);
    void LoadFromString(const QString &sContent);
    void SaveSelectedItemsToXml(pugi::xml_document &doc) const;
    QString SaveSelectedItemsToString() const;
    void LoadItemsFromStream(const QByteArray &aStream);
    void LoadItemsFromString(const QString &sItems);
    void SaveSNs();
    void LoadSNs();

    // ---- print engine ----
    // Prints CntRecord records of CntRepeat copies each on the label's
    // printer; raises with the text shown to the user.
    void Print(int CntRepeat, int CntRecord, bool IsUseSystemCopy, int nTriggerCnt, const QDateTime &label_date,
               bool IsPrintAll);
    // The same print run label by label (below).
    class TPrintRun;
    // Renders page idxPage of the same run into bit, leaving every position
    // and counter as it was.
    void Preview(int CntRepeat, int CntRecord, QImage &bit, int idxPage);
    void LoadAllData(bool &IsData, bool &IsSqlData, bool &IsTxtData);
    // How many records the stepping sources allow (0 with no limit).
    int64_t GetMaxRecordCnt(bool IsData, bool IsSqlData, bool IsTxtData, bool &bHasActiveData);
    void SaveCurPrintPos(int &posData, int &posDataSql);
    void LoadCurPrintPos(bool IsData, bool IsSqlData, bool IsTxtData, int posData, int posDataSql);
    bool CheckValues(QString &sErr);
    void SetSqlWritePara(QStringList &WriteParas);
    void WriteDataToDB(bool IsData, bool IsSqlData, const QStringList &WriteParas);
    void UpdateTextValue();
    void UpdateTextSize();
    // The largest paper and label a print or preview takes: a PDF page holds
    // at most 200 inches (5080 mm), and no label printer prints more.
    static constexpr Length kMaxPrintLength = 5000 * kLengthPerMm;
    // Raises sMsgLabelTooLarge for a paper or label beyond kMaxPrintLength.
    void CheckPrintableSize() const;
    // Pictures made to invert what is drawn on a surface that cannot invert
    // (PDF, printers) are made in bands of at most this many dots (64 MB).
    static constexpr int64_t kRasterBandPixels = int64_t(1) << 24;
    // The design view draws a label in at most this many dots; a surface of
    // more dots at the label's resolution is drawn at the share of it this
    // gives (in hundredths, as the document scales), 1 for one that fits.
    static constexpr double kMaxDesignPixels = 48e6;
    static double DesignScale(double surfaceDots)
    {
        return surfaceDots <= kMaxDesignPixels ? 1.0 : std::floor(std::sqrt(kMaxDesignPixels / surfaceDots) * 100) / 100;
    }
    void PrintLabelRectangle(QPainter *Canvas, Length xOff, Length yOff, int Angle, double dx, double dy);
    // The rows printing walks: the data window's grid (its filter and order);
    // the data table itself until the data window sets it.
    void SetPrintRows(TDataCursor *rows) { FPrintRows = rows; }
    TDataCursor &PrintRows() { return FPrintRows ? *FPrintRows : DataCursor(); }

    // Whether a label file or pasted items are being read.
    bool IsLoading() const { return FLoading; }

    // ---- positions document and undo ----
    QString SavePosToString() const;
    void SavePosToXml(pugi::xml_document &doc) const;
    void LoadPosFromString(const QString &sContent);
    void LoadPosFromStream(const QByteArray &aStream);
    void SaveCurState();
    // The page layout (paper and label size, margins, gaps, labels per page,
    // resolution), which the page panel and a few item steps change.
    struct TPageSize {
        Length PaperWidth = 0, PaperHeight = 0, Width = 0, Height = 0;
        Length Left = 0, Top = 0, ColumnMargin = 0, RowMargin = 0;
        int ColumnCount = 0, RowCount = 0, DPI = 0;
        bool operator==(const TPageSize &) const = default;
    };
    TPageSize PageSizeNow() const
    {
        return {FPaperWidth, FPaperHeight, FWidth,       FHeight,   FLeft, FTop,
                FColumnMargin, FRowMargin, FColumnCount, FRowCount, FDPI};
    }
    void SetPageSizeNow(const TPageSize &size);
    // An undo point after a step that also changed the page layout from
    // `before` to the present one: undoing the step gives that layout back
    // with the positions, redoing it sets the new layout again.
    void SaveCurState(const TPageSize &before);
    // The newest undo point takes the present items, for what finishes the
    // step that took it (a new text fitted to its font); nothing when there
    // is a redo tail.
    void AmendCurState();
    // One item as the label file writes it: its class and each element its
    // Save2Node writes, apart, so that an undo point shares the elements that
    // did not change (a picture's data) with the point before; a value the
    // item keeps apart (a text item's text) is held as the item holds it.
    struct TItemState {
        QByteArray Class;
        QList<QByteArray> Parts;
        QString Kept;
        bool operator==(const TItemState &) const = default;
    };
    // The page layout change of the step that led to an undo point.
    struct TPageStep {
        bool Changed = false;
        TPageSize Before, After;
    };
    // One undo point: every item's whole state, the items it was taken of
    // (in the same order), and the page layout change of its step.
    struct TUndoState {
        std::vector<TLabelItem *> Identity;
        QList<TItemState> Items;
        TPageStep Page;
    };
    // What an editing step of the designer may change, taken before it: every
    // item with all its properties (or, for steps that only move and size
    // items, its position elements), and the page layout.
    struct TEditMark {
        QByteArray Items;
        TPageSize Page;
        quint64 Snapshots = 0;
        bool Properties = true;
    };
    TEditMark EditMark(bool properties = true) const;
    // After the step: one undo point when the items or the page layout differ
    // from the mark, unless the step took its own; whether one was taken.
    bool SaveCurStateSince(const TEditMark &before);
    // Runs op as one editing step: SaveCurStateSince after it, also when it
    // fails part way (the exception goes on). Whether an undo point was taken.
    template <class Op> bool EditStep(Op &&op, bool properties = true)
    {
        const TEditMark before = EditMark(properties);
        try {
            op();
        } catch (...) {
            SaveCurStateSince(before);
            throw;
        }
        return SaveCurStateSince(before);
    }
    // How many undo points were taken so far.
    quint64 SnapshotCount() const { return FSnapshotCount; }
    bool CanUnDo() const { return listPos >= 1; }
    bool CanReDo() const { return listPos < int(listContent.size()) - 1; }
    void UnDo();
    void ReDo();
    void ClearUnDoList();

    // ---- data table ----
    // The label's in-memory table ("Table1" of the file); a document owns one
    // of its own until it is pointed at the designer's.
    TDataTable &MemTable() { return *FMemTable; }
    // The table the data window and printing walk: the in-memory table, or the
    // shared table when the data is shared.
    TDataCursor &DataCursor() { return FDataCursor ? *FDataCursor : *FMemTable; }
    void SetDataTables(TDataTable *memTable, TDataCursor *inUse);

    // ---- properties ----
    int PaperIndex() const { return FPaperIndex; }
    void SetPaperIndex(int v) { FPaperIndex = v; }
    Length PaperWidth() const { return FPaperWidth; }
    void SetPaperWidth(Length v) { FPaperWidth = v; }
    Length PaperHeight() const { return FPaperHeight; }
    void SetPaperHeight(Length v) { FPaperHeight = v; }
    int DPI() const { return FDPI; }
    void SetDPI(int v) { FDPI = v; }
    Length Width() const { return FWidth; }
    void SetWidth(Length v) { FWidth = v; }
    Length Height() const { return FHeight; }
    void SetHeight(Length v) { FHeight = v; }
    bool AutoWidth() const { return FAutoWidth; }
    void SetAutoWidth(bool v) { FAutoWidth = v; }
    bool AutoHeight() const { return FAutoHeight; }
    void SetAutoHeight(bool v) { FAutoHeight = v; }
    Length Left() const { return FLeft; }
    void SetLeft(Length v) { FLeft = v; }
    Length Top() const { return FTop; }
    void SetTop(Length v) { FTop = v; }
    int ColumnCount() const { return FColumnCount; }
    void SetColumnCount(int v) { FColumnCount = v; }
    int RowCount() const { return FRowCount; }
    void SetRowCount(int v) { FRowCount = v; }
    Length ColumnMargin() const { return FColumnMargin; }
    void SetColumnMargin(Length v) { FColumnMargin = v; }
    Length RowMargin() const { return FRowMargin; }
    void SetRowMargin(Length v) { FRowMargin = v; }
    int RotateAngle() const { return FRotateAngle; }
    void SetRotateAngle(int v) { FRotateAngle = v; }
    bool IsDefPrinter() const { return FIsDefPrinter; }
    void SetIsDefPrinter(bool v) { FIsDefPrinter = v; }
    const QString &PrinterName() const { return FPrinterName; }
    void SetPrinterName(const QString &v) { FPrinterName = v; }
    const QString &SaveTableName() const { return FSaveTableName; }
    void SetSaveTableName(const QString &v) { FSaveTableName = v; }
    bool IsLock() const { return FIsLock; }
    void SetIsLock(bool v) { FIsLock = v; }
    bool IsLockRepeatCnt() const { return FIsLockRepeatCnt; }
    void SetIsLockRepeatCnt(bool v) { FIsLockRepeatCnt = v; }
    bool IsPrintRect() const { return FIsPrintRect; }
    void SetIsPrintRect(bool v) { FIsPrintRect = v; }
    int dataPrintPos1() const { return FDataPrintPos1; }
    void SetdataPrintPos1(int v) { FDataPrintPos1 = v; }
    int dataMoveStep1() const { return FDataMoveStep1; }
    void SetdataMoveStep1(int v) { FDataMoveStep1 = v; }
    int dataPrintOnce1() const { return FDataPrintOnce1; }
    void SetdataPrintOnce1(int v) { FDataPrintOnce1 = v; }
    bool dataAutoImport1() const { return FdataAutoImport1; }
    void SetdataAutoImport1(bool v) { FdataAutoImport1 = v; }
    bool dataIgnoreFirsLine1() const { return FdataIgnoreFirsLine1; }
    void SetdataIgnoreFirsLine1(bool v) { FdataIgnoreFirsLine1 = v; }
    const QString &dataImportFile1() const { return FdataImportFile1; }
    void SetdataImportFile1(const QString &v) { FdataImportFile1 = v; }
    double dataLastModiDate1() const { return FdataLastModiDate1; }
    void SetdataLastModiDate1(double v) { FdataLastModiDate1 = v; }
    const QString &dataFilterText() const { return FdataFilterText; }
    void SetdataFilterText(const QString &v) { FdataFilterText = v; }
    int zoomRate() const { return FzoomRate; }
    void SetzoomRate(int v) { FzoomRate = v; }
    bool AllowResetSN() const { return FAllowResetSN; }
    void SetAllowResetSN(bool v) { FAllowResetSN = v; }
    bool SettingChanged() const { return FSettingChanged; }
    void SetSettingChanged(bool v) { FSettingChanged = v; }
    const QString &CheckItemStr() const { return FCheckItemStr; }
    void SetCheckItemStr(const QString &v) { FCheckItemStr = v; }
    const QString &LabelGuid() const { return FLabelGuid; }
    void SetLabelGuid(const QString &v) { FLabelGuid = v; }
    TLabelScanSet &LabelScanSet() { return *FLabelScanSet; }
    TLabelScanStrategy &LabelScanStrategy() { return *FLabelScanStrategy; }
    TLabelSearchSet &LabelSearchSet() { return *FLabelSearchSet; }
    TLabelSql &LabelSql() { return *FLabelSql; }
    TLabelTxtData &LabelTxtData() { return *FLabelTxtData; }
    TLabelBatchGenNoRepeat &LabelBatchGenNoRepeat() { return *FLabelBatchGenNoRepeat; }

    TOwnList<TLabelItem> &Items() { return FItems; }
    const TOwnList<TLabelItem> &Items() const { return FItems; }
    TOwnList<TLabelPara> &Paras() { return FParas; }
    TOwnList<TLabelSN> &SNs() { return FSNs; }
    TOwnList<TLabelSaveItem> &SaveItems() { return FSaveItems; }
    TOwnList<TLabelExp> &ExpItems() { return FExpItems; }
    TOwnList<TLabelCheck> &CheckItems() { return FCheckItems; }

    // ---- run-time state (never stored) ----
    bool IsMoving = false;
    TLabelItem *CurPrintItem = nullptr;
    int listPos = -1;
    QList<TUndoState> listContent;
    TOwnList<TLabelItem> ItemsRemoved;
    bool IsModified = false;
    QStringList listTxtData;
    int gDataCnt = 1, gDataIdx = 1, gRepeatCnt = 1, gRepeatIdx = 1, gPageCnt = 1, gPageIdx = 1;
    bool IsNeedRedraw = false;

    // ==== placeholder values, serial counters, parameters, expressions ====
    // Placeholders are "[#" mark inner-text closing-mark "#]" on one line;
    // names are matched and values substituted literally.

    // The current row of the external SQL source as the placeholders read it.
    // Every operation raises on failure; the document turns failures into
    // empty values and counts them in TLabelSql::FailTime.
    class TSqlRowSource {
    public:
        virtual ~TSqlRowSource() = default;
        // Whether the read query is open.
        virtual bool IsQueryOpen() const = 0;
        // Closes the connection, replaces its parameters with params (one
        // "Key=Value" line each, in order) and opens it.
        virtual void Connect(const QStringList &params) = 0;
        // Closes the read query, makes sqlRead its statement and opens it.
        virtual void OpenQuery(const QStringList &sqlRead) = 0;
        // Whether the open query holds no rows.
        virtual bool IsEmpty() const = 0;
        // The named field (case ignored) of the current row as text; a field
        // the query lacks raises.
        virtual QString FieldText(const QString &name) const = 0;

        // What printing walks and writes back (a source that offers none of
        // it has no rows).
        virtual void Refresh() {}
        virtual int RecordCount() const { return 0; }
        // 1-based; 0 for an empty query.
        virtual int RecNo() const { return 0; }
        virtual void SetRecNo(int) {}
        virtual void First() {}
        virtual void Next() {}
        virtual QStringList FieldNames() const { return {}; }
        virtual QVariant FieldValue(const QString &) const { return {}; }
        // Moves to the first row whose field holds value as a whole text,
        // letter case ignored, and answers whether there is one; when there
        // is none the row stays. A field the query lacks raises. This one
        // visits the rows; a source that reads them in place does better.
        virtual bool Locate(const QString &field, const QString &value);
        // The write-back command: its statement, then one run with the values.
        virtual void PrepareWrite(const QStringList &) {}
        virtual void ExecWrite(const QList<std::pair<QString, QVariant>> &) {}
    };
    // The source the document reads; not owned. Without one every SQL field
    // counts as a failed connection.
    void SetSqlSource(TSqlRowSource *source) { FSqlSource = source; }
    // The source every new document starts with (the data module's).
    static void SetDefaultSqlSource(TSqlRowSource *source);
    TSqlRowSource *SqlSource() const { return FSqlSource; }
    // The connection parameters of a source: the driver lines of DriverID (1
    // Firebird, 2 MySQL, any other SQL Server), then Server, Database,
    // User_Name and Password.
    static QStringList SqlConnParams(const TLabelSql &sql);

    // The path template of a picture or PDF item, read through the unit of
    // those items; until one is set, such items hold no template.
    using TPathParaReader = QString (*)(const TLabelItem &);
    static TPathParaReader SetPathParaReader(TPathParaReader reader);
    // The common messages "sMsgPara" and "sMsgNotExist" of the interface
    // language; until a lookup is set, the built-in texts.
    using TMessageLookup = QString (*)(const char *key, const QString &builtIn);
    static TMessageLookup SetMessageLookup(TMessageLookup lookup);

    // Whether the text holds a placeholder of the kind.
    bool IsUseControlChar(const QString &sTxt) const;
    bool IsUseDateChar(const QString &sTxt) const;
    bool IsUseParaChar(const QString &sTxt) const;
    bool IsUseSNChar(const QString &sTxt) const;
    bool IsUseTableFieldChar(const QString &sTxt) const;
    bool IsUseSqlFieldChar(const QString &sTxt) const;
    bool IsUseSysVarChar(const QString &sTxt) const;
    bool IsUseTxtFieldChar(const QString &sTxt) const;
    bool IsUseAiChar(const QString &sTxt) const;
    // Replace every placeholder of the kind, in the order they stand.
    QString ReplaceControlChar(const QString &sTxt);
    QString ReplaceDateChar(const QString &sTxt);
    QString ReplaceParaChar(const QString &sTxt);
    QString ReplaceSNChar(const QString &sTxt);
    QString ReplaceTableFieldChar(const QString &sTxt);
    QString ReplaceSqlFieldChar(const QString &sTxt);
    QString ReplaceSysVarChar(const QString &sTxt, bool IsGS1);
    QString ReplaceTxtFieldChar(const QString &sTxt);
    QString ReplaceAiChar(const QString &sTxt);
    // Expressions, innermost first.
    QString ReplaceExpChar(const QString &sTxt, bool IsGS1);
    // The value of a date code, or of any other code used as a date-time
    // pattern in the user's locale, at the time now.
    static QString DateCodeValue(const QString &code, const QDateTime &now);

    QString GetParaValue(const QString &ParaName) const;
    QString GetFieldValue(const QString &FieldName);
    QString GetSqlFieldValue(const QString &FieldName);
    QString GetTxtDataFieldValue(int FieldIdx) const;
    QString GetExpValue(const QString &ExpName, bool IsGS1);

    // Counters.
    QString GetSNValue(const QString &SNName) const;
    QString GetSNCur(const QString &SNName) const;
    void SetSNCur(const QString &SNName, const QString &sCur);
    void NextSN(bool &IsEnd, int nCnt = 1);
    bool IsSNOver();
    uint64_t SNGetLeftMin();
    void ResetAllSNCur();

    // What the label's templates use.
    bool IsUseData() const;
    bool IsUseSqlData() const;
    bool IsUseTxtData() const;
    bool IsUseSN(const QString &SNName) const;
    bool IsUseSNAny() const;
    bool IsParaExist(const QString &ParaName) const;
    bool IsUsePara(const QString &ParaName) const;

    // Parameters.
    void SetParaValue(const QString &ParaName, const QString &ParaValue);
    static QString RenamePara(const QString &sTxt, const QString &sOldName, const QString &sNewName);
    void RenameParaAll(const QString &sOldName, const QString &sNewName);

    // Dependencies of expressions.
    void GetSonExps(const QString &sTxt, QStringList &listExp) const;
    void GetSonExpsFromExp(const QString &sExp, QStringList &listExp) const;
    void GetSonExpsFromSon(const QStringList &listSons, QStringList &listExp) const;

    TLabelSaveItem *GetSN200LabelSaveItem() const;
    void NextGUID();

private:
    // The inner texts of the placeholders "[#" mark ... "#]" in the text,
    // left to right, duplicates included.
    static QStringList CollectInner(const QString &sTxt, QChar mark);
    // The templates the use tests examine, in their order.
    QStringList UsedTemplates() const;
    // The counters those templates use, in list order.
    std::vector<TLabelSN *> UsedSNs() const;
    QString SysVarValue(const QString &name, bool IsGS1);

    TSqlRowSource *FSqlSource = nullptr;
    // The expressions being evaluated, outermost first.
    std::vector<const TLabelExp *> FExpInProgress;

    // One resolution (a template with everything its expressions reach) may
    // take this much work, counted in characters read and written plus a
    // share for every template; beyond it the resolution fails with
    // sMsgContentTooComplex instead of running for minutes or exhausting
    // memory.
    // UpdateTextValue is one resolution for all the values it makes.
    static constexpr int64_t kMaxResolveWork = int64_t(1) << 24;
    static constexpr int64_t kResolveCallWork = 512;
    static constexpr int64_t kExpEvaluationWork = 4096;
    struct TResolveScope {
        TLabelPrint &Doc;
        explicit TResolveScope(TLabelPrint &doc);
        ~TResolveScope();
        TResolveScope(const TResolveScope &) = delete;
        TResolveScope &operator=(const TResolveScope &) = delete;
    };
    void ChargeResolveWork(int64_t units);
    // Before a text of `size` characters is built from one of `given`: the
    // template GetTextValue resolves, or `given` outside it.
    void ChargeBuilt(qsizetype size, qsizetype given);
    struct TCharge {
        TLabelPrint *Doc;
        void operator()(qsizetype units) const;
        void Built(qsizetype size, qsizetype given) const;
    };
    TCharge Charger() { return {this}; }
    int FResolveDepth = 0;
    int64_t FResolveWork = 0;
    int64_t FResolveWorkDone = 0;
    qsizetype FTemplateSize = -1; // of the template GetTextValue resolves
    qsizetype FLargestGrowth = 0;

    // While a resolution runs nothing renames a parameter, counter or
    // expression, so lookups by name go through indexes made on first use
    // (the first element of each name), and the value of an expression is
    // kept once evaluated, unless its evaluation was cut short by a circular
    // reference or the depth limit (its value then depends on where it was
    // evaluated).
    struct TNameIndex {
        QHash<QString, int> Map;
        bool Built = false;
    };
    template <class T> T *FindByName(const TOwnList<T> &list, TNameIndex &index, const QString &name) const
    {
        if (FResolveDepth == 0 || list.size() < 8) {
            for (const auto &p : list)
                if (p->Name == name)
                    return p.get();
            return nullptr;
        }
        if (!index.Built) {
            index.Map.clear();
            for (int i = int(list.size()) - 1; i >= 0; --i)
                index.Map.insert(list[size_t(i)]->Name, i);
            index.Built = true;
        }
        const auto it = index.Map.constFind(name);
        return it == index.Map.constEnd() ? nullptr : list[size_t(*it)].get();
    }
    // The value of a placeholder's inner text of the kind mark ("?" for an
    // expression), noted in the memo being made when there is one.
    QString LookupValue(QChar mark, const QString &inner, bool IsGS1);
    QString LookupUnnoted(QChar mark, const QString &inner, bool IsGS1);
    struct TLookupNotes;
    TLookupNotes *FNotes = nullptr;
    int FLookupDepth = 0;
    int64_t FTextsResolved = 0;
    int64_t FTextsUnchanged = 0;
    mutable TNameIndex FParaIndex, FSNIndex, FExpIndex;
    // Each resolution has a number of its own; kept expression values (of
    // items with and without the GS1 flag) of another number are stale. An
    // expression whose evaluation failed keeps its failure, which every
    // later use within the resolution raises again at once.
    struct TKeptValue {
        uint64_t Resolution;
        QString Value;
        std::exception_ptr Failure;
    };
    uint64_t FResolution = 0;
    std::unordered_map<const TLabelExp *, TKeptValue> FExpValues[2];
    uint64_t FExpCutShort = 0;
    // ==== end of placeholder values ====

private:
    // "Table1": writes the data table and its current row; reads them into a
    // function that applies them, so a bad table fails before anything changes.
    void SaveTableToXml(pugi::xml_node table1) const;
    std::function<void()> PrepareTableFromXml(const pugi::xml_node &table1);
    // Runs op on every selected, unlocked item unless the label is locked.
    template <class F> void ForMovable(F op);
    // Runs op on every selected, unlocked item (the property setters).
    template <class F> void ForSelectedUnlocked(F op);
    // Moves an item between the item list and the removed items.
    std::unique_ptr<TLabelItem> TakeItem(TOwnList<TLabelItem> &list, const TLabelItem *item);
    // The positions document, applied by item name.
    void ApplyPositions(const QByteArray &aStream);
    // Gives the items back the state of an undo point.
    void ApplyUndoState(const TUndoState &state);
    // The present items as an undo point, sharing what is unchanged with
    // `previous`.
    TUndoState TakeUndoState(const TUndoState *previous) const;

    int FPaperIndex = 0;
    Length FPaperWidth = 50 * kLengthPerMm;
    Length FPaperHeight = 24 * kLengthPerMm;
    Length FWidth = 50 * kLengthPerMm;
    Length FHeight = 24 * kLengthPerMm;
    int FRowCount = 1;
    int FColumnCount = 1;
    Length FTop = 0;
    Length FLeft = 0;
    Length FColumnMargin = 0;
    Length FRowMargin = 0;
    TOwnList<TLabelItem> FItems;
    TOwnList<TLabelPara> FParas;
    TOwnList<TLabelSN> FSNs;
    int FRotateAngle = 0;
    bool FIsDefPrinter = true;
    QString FPrinterName;
    bool FIsLock = false;
    bool FIsPrintRect = false;
    std::unique_ptr<TLabelSql> FLabelSql;
    std::unique_ptr<TLabelTxtData> FLabelTxtData;
    int FDataPrintOnce1 = 0;
    int FDataMoveStep1 = 1;
    int FDataPrintPos1 = 0;
    QString FdataImportFile1;
    bool FdataAutoImport1 = false;
    bool FdataIgnoreFirsLine1 = false;
    double FdataLastModiDate1 = 0;
    QString FdataFilterText;
    bool FSettingChanged = false;
    std::unique_ptr<TLabelScanSet> FLabelScanSet;
    std::unique_ptr<TLabelSearchSet> FLabelSearchSet;
    QString FCheckItemStr;
    bool FIsLockRepeatCnt = false;
    std::unique_ptr<TLabelBatchGenNoRepeat> FLabelBatchGenNoRepeat;
    QString FLabelGuid;
    bool FAutoHeight = false;
    bool FAutoWidth = false;
    int FDPI = 300;
    int FzoomRate = 100;
    TOwnList<TLabelSaveItem> FSaveItems;
    QString FSaveTableName;
    std::unique_ptr<TLabelScanStrategy> FLabelScanStrategy;
    TOwnList<TLabelExp> FExpItems;
    bool FAllowResetSN = false;
    TOwnList<TLabelCheck> FCheckItems;

    // The value of a record's template; while a label is read, a template
    // that cannot be resolved gives the empty text (logged with the owner's name).
    QString RecordValue(const QString &text, const QString &owner);
    // The sources step to the next record: counters, rows, lines, GUID, values.
    void NextRecord(TDataCursor &rows, bool IsData, bool IsSqlData, bool IsTxtData, bool &IsEnd);
    TDataCursor *FPrintRows = nullptr;
    bool FLoading = false;
    struct TLoadingScope {
        bool &Flag;
        const bool Old;
        explicit TLoadingScope(bool &flag) : Flag(flag), Old(flag) { Flag = true; }
        ~TLoadingScope() { Flag = Old; }
    };
    std::unique_ptr<TDataTable> FOwnTable;
    TDataTable *FMemTable = nullptr;
    TDataCursor *FDataCursor = nullptr;

    quint64 FSnapshotCount = 0;
};

// A print run label by label, so that its caller may keep its event loop
// running between labels (Print runs one to its end at once). Start makes
// every check and opens the job (nothing is printed when it raises); Next
// prints one label and sends the job after the last one; Fail ends a run cut
// short between labels: the labels placed go out, a job with none is
// dropped. A failing label or job fails the run (the labels before it go out)
// and raises. A run dropped while open ends as Fail does. The document and
// the current printer (Printer()) must be the same for every call.
class TLabelPrint::TPrintRun {
public:
    TPrintRun(TLabelPrint &doc, int CntRepeat, int CntRecord, bool IsUseSystemCopy, int nTriggerCnt,
              const QDateTime &label_date, bool IsPrintAll);
    ~TPrintRun();
    TPrintRun(const TPrintRun &) = delete;
    TPrintRun &operator=(const TPrintRun &) = delete;

    void Start();
    // False once the job is sent (or when it holds no label). After the last
    // label the "PDF" printer's file is completed a few pages a call, so no
    // call takes long.
    bool Next();
    void Fail();
    // Between Start and the end of the job.
    bool IsOpen() const { return FOpen; }
    // Labels drawn so far (copies the driver makes not counted).
    int64_t Placed() const { return FPlaced; }

private:
    // One label at the current place, then the step to the next place;
    // whether there is one.
    bool PrintLabel();
    // One step of sending the job; whether more are needed.
    bool Finish();
    void RefreshSql();
    void CheckPrintOnce();
    void CheckBarcodes();

    TLabelPrint &D;
    int FCntRepeat, FCntRecord;
    bool FIsUseSystemCopy;
    int FTriggerCnt;
    QDateTime FLabelDate;
    bool FIsPrintAll;
    bool FStoreRecords = false;
    bool FIsData = false, FIsSqlData = false, FIsTxtData = false;
    QStringList FWriteParas;
    TPrinter *FPrinter = nullptr;
    bool FNoSystemCopies = true;
    int FRows = 1, FCols = 1;
    int64_t FTotal = 0, FCopies = 0, FPlaced = 0;
    int FPage = 0, FRow = 0, FCol = 0;
    bool FIsEnd = false;
    bool FNewPage = false; // the next label begins a page
    double FDx = 1, FDy = 1;
    bool FRaster = false;
    bool FOpen = false, FLocked = false;
    bool FEnding = false; // the labels are drawn, the job is being sent
};

// While it lives, a print job holds its label file: any other document saving
// to that file is refused with the message (the job saves the file when it
// ends, and would put back what was saved meanwhile).
class TLabelFileHold {
public:
    TLabelFileHold(const TLabelPrint &owner, const QString &fileName, const QString &message);
    ~TLabelFileHold();
    TLabelFileHold(const TLabelFileHold &) = delete;
    TLabelFileHold &operator=(const TLabelFileHold &) = delete;
    // Raises the holder's message when another document than doc may not
    // save to fileName now.
    static void Check(const TLabelPrint &doc, const QString &fileName);

private:
    const TLabelPrint *FOwner;
    QString FFile, FMessage;
};

// The positions document of a list of items.
QByteArray SavePositions(const TOwnList<TLabelItem> &items);
