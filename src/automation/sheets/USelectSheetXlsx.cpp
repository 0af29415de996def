// Reading Office Open XML workbooks: the package's relationships lead to the
// workbook part, its sheets, the shared strings and the styles; every part is
// unpacked with minizip with a checksum test. The small parts (workbook,
// relationships, styles) are parsed whole with pugixml under a size limit;
// the sheets and the shared strings are read as streams (USelectSheetXml.h),
// piece by piece as they unpack, so what is kept is the values, never the XML.
#include "automation/sheets/USelectSheetInternal.h"
#include "automation/sheets/USelectSheetXml.h"

#include "label/UHelperPub.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <charconv>
#include <climits>
#include <cstring>
#include <pugixml.hpp>
#include <unzip.h>

namespace {

// Line ends are kept as they are in the text (no parse_eol), and a text node holding only
// whitespace is kept when it is an element's only child.
constexpr unsigned kParseFlags = (pugi::parse_default & ~pugi::parse_eol) | pugi::parse_ws_pcdata_single;

// Element and attribute names compare without their namespace prefix.
const char *LocalName(const char *name)
{
    // The part after the last colon, so "x:sheet" compares as "sheet".
    const char *colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

bool IsNamed(const pugi::xml_node &node, const char *local)
{
    // Only element nodes match; text and comments never do.
    return node.type() == pugi::node_element && std::strcmp(LocalName(node.name()), local) == 0;
}

pugi::xml_node Child(const pugi::xml_node &node, const char *local)
{
    // Only direct children are searched, and the first match is returned.
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        if (IsNamed(c, local))
            return c;
    return {};
}

pugi::xml_attribute Attr(const pugi::xml_node &node, const char *local)
{
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
        if (std::strcmp(LocalName(a.name()), local) == 0)
            return a;
    return {};
}

// "_xHHHH_" stands for the character HHHH in the texts of a package.
QString DecodeEscapes(QString s)
{
    // For example, "A_x000D_B" becomes "A", the character U+000D, and "B".
    qsizetype i = s.indexOf(QLatin1String("_x"));
    if (i < 0)
        return s;
    QString out;
    out.reserve(s.size());
    qsizetype from = 0;
    // Keeping i + 6 inside the string lets s.at(i + 6) below read the closing underscore without
    // going past the end.
    while (i >= 0 && i + 6 < s.size() + 0) {
        bool ok = false;
        const ushort code = s.mid(i + 2, 4).toUShort(&ok, 16);
        if (ok && s.at(i + 6) == u'_') {
            out += QStringView(s).mid(from, i - from);
            out += QChar(code);
            from = i + 7;
            i = s.indexOf(QLatin1String("_x"), from);
        } else {
            // A candidate without four hex digits and a closing underscore stays as text, and the
            // search goes on one character later.
            i = s.indexOf(QLatin1String("_x"), i + 1);
        }
    }
    out += QStringView(s).mid(from);
    return out;
}

// "C12" -> row 11, column 2 (from 0); false for anything else.
bool ParseCellRef(std::string_view ref, int &row, int &col)
{
    // Only capital letters count as the column: "AA10" gives c = 1 * 26 + 1 = 27, so column 26 and
    // row 9.
    int c = 0, letters = 0;
    size_t i = 0;
    for (; i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z'; ++i, ++letters) {
        c = c * 26 + (ref[i] - 'A' + 1);
        if (letters > 3)
            return false;
    }
    if (letters == 0 || i == ref.size())
        return false;
    int64_t r = 0;
    for (; i < ref.size(); ++i) {
        // The digit bound keeps r from overflowing; the caller checks the real row and column
        // limits.
        if (ref[i] < '0' || ref[i] > '9' || r > 100000000)
            return false;
        r = r * 10 + (ref[i] - '0');
    }
    // Row numbers start at 1, so "A0" is refused.
    if (r < 1)
        return false;
    row = int(r - 1);
    col = c - 1;
    return true;
}

std::string_view Trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// A whole number of a text of ASCII digits (blanks around it allowed); -1 for anything else.
int64_t WholeNumber(std::string_view s)
{
    s = Trimmed(s);
    // At most 12 digits, so the value always fits in int64_t.
    if (s.empty() || s.size() > 12)
        return -1;
    int64_t v = 0;
    for (char ch : s) {
        if (ch < '0' || ch > '9')
            return -1;
        v = v * 10 + (ch - '0');
    }
    return v;
}

QString Utf8(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// The largest row and column counts a sheet may use; any reference beyond them is rejected as
// damage.
constexpr int kMaxRows = 1048576;
constexpr int kMaxCols = 16384;

struct TRel {
    QString Type, Target;
};

class TXlsxBook final : public TWorkBook {
public:
    // The holder is a member set before the body runs, so a throw from the body still closes the
    // package.
    explicit TXlsxBook(const QString &fileName) : FZipHolder(unzOpen64(QFile::encodeName(fileName).constData()))
    {
        FZip = FZipHolder.Zip;
        if (!FZip)
            throw wbook::Damaged(QStringLiteral("the zip package cannot be opened"));
        // the workbook part by the package's relationships
        QString workbookPart = QStringLiteral("xl/workbook.xml");
        for (const TRel &rel : ReadRels(QString()))
            if (rel.Type.endsWith(QLatin1String("/officeDocument")))
                workbookPart = rel.Target;
        // The workbook part is required: if it is missing, ReadPart throws.
        QByteArray xml = ReadPart(workbookPart, true);
        pugi::xml_document doc;
        Parse(doc, xml, workbookPart);
        const pugi::xml_node workbook = doc.document_element();
        if (!IsNamed(workbook, "workbook"))
            throw wbook::Damaged(QStringLiteral("no workbook part"));
        // Only "1" or "true" select the 1904 date system; a missing attribute keeps the 1900
        // system.
        const QString date1904 = QString::fromUtf8(Attr(Child(workbook, "workbookPr"), "date1904").value());
        FDate1904 = date1904 == QLatin1String("1") || date1904 == QLatin1String("true");

        QHash<QString, TRel> rels;
        // The relationships of the workbook part are keyed by id. The sheets refer to them by id,
        // and they also name the shared strings and styles parts.
        const QList<std::pair<QString, TRel>> list = ReadRelsWithIds(workbookPart);
        for (const auto &[id, rel] : list) {
            rels.insert(id, rel);
            if (rel.Type.endsWith(QLatin1String("/sharedStrings")))
                FSharedStringsPart = rel.Target;
            else if (rel.Type.endsWith(QLatin1String("/styles")))
                FStylesPart = rel.Target;
        }
        for (pugi::xml_node s = Child(workbook, "sheets").first_child(); s; s = s.next_sibling()) {
            if (!IsNamed(s, "sheet"))
                continue;
            // The relationship id is matched by local name, whatever its prefix. An unknown id
            // gives an empty TRel, whose sheet is kept with an empty part and refused in
            // ReadSheet.
            const TRel rel = rels.value(QString::fromUtf8(Attr(s, "id").value()));
            // chart and dialog sheets hold no cells
            if (!rel.Type.isEmpty() && !rel.Type.endsWith(QLatin1String("/worksheet")))
                continue;
            FNames << QString::fromUtf8(Attr(s, "name").value());
            // Parallel to FNames.
            FSheetParts << rel.Target;
        }
    }

    // Copying would give two holders of one zip handle, each closing it.
    TXlsxBook(const TXlsxBook &) = delete;
    TXlsxBook &operator=(const TXlsxBook &) = delete;

    QStringList SheetNames() const override { return FNames; }

    TSheetData ReadSheet(int number) override
    {
        if (number < 1 || number > FNames.size())
            throw wbook::NoSheet(number);
        const QString part = FSheetParts.at(number - 1);
        if (part.isEmpty())
            throw wbook::Damaged(QStringLiteral("sheet \"%1\" has no part").arg(FNames.at(number - 1)));
        // The shared strings and the styles are read once, on the first sheet requested, and are
        // kept for later sheets.
        LoadSharedStrings();
        LoadStyles();
        TSheetData data;
        data.SetSharedTexts(FShared);
        TSheetReader reader(*this, data);
        ReadXml(part, reader);
        data.Finish();
        return data;
    }

private:
    // A part unpacked whole, at most WorkBookPartLimit() bytes, its checksum tested.
    QByteArray ReadPart(const QString &name, bool required)
    {
        // An optional part that is absent reads as empty, the same as an empty part.
        if (!required && !HasPart(name))
            return QByteArray();
        TPartReader in(FZip, name);
        const int64_t limit = WorkBookPartLimit();
        QByteArray out;
        for (QByteArrayView piece; !(piece = in.Next()).isEmpty();) {
            // The size is checked before appending, so memory never grows past the limit; the
            // message gives it in whole megabytes.
            if (out.size() + piece.size() > limit)
                throw Exception(QStringLiteral("The workbook part \"%1\" unpacks to more than %2 MB")
                                    .arg(name)
                                    .arg(limit / (1 << 20)));
            out.append(piece);
        }
        // Close runs only after the whole part has been read, so a checksum failure throws even
        // when all the data was read.
        in.Close();
        return out;
    }

    // Locating a part makes it the zip handle's current file, so parts are read one at a time;
    // each user here closes before the next opens.
    bool HasPart(const QString &name) const { return unzLocateFile(FZip, name.toUtf8().constData(), 2) == UNZ_OK; }

    // A part unpacked piece by piece; closing it tests its checksum.
    class TPartReader {
    public:
        TPartReader(unzFile zip, const QString &name) : FZip(zip), FName(name)
        {
            // 2: names compare without case
            if (unzLocateFile(zip, name.toUtf8().constData(), 2) != UNZ_OK)
                throw wbook::Damaged(QStringLiteral("part \"%1\" is missing").arg(name));
            unz_file_info64 info = {};
            if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
                throw wbook::Damaged(QStringLiteral("part \"%1\" has no valid header").arg(name));
            // Bit 0 of the zip entry flags marks an encrypted entry, which is refused before any
            // reading.
            if (info.flag & 1)
                throw wbook::Encrypted();
            if (unzOpenCurrentFile(zip) != UNZ_OK)
                throw wbook::Damaged(QStringLiteral("part \"%1\" cannot be unpacked").arg(name));
            FOpen = true;
        }
        ~TPartReader()
        {
            // Reached when Close was not called, as after a throw; the part is closed without
            // checking its checksum.
            if (FOpen)
                unzCloseCurrentFile(FZip);
        }
        TPartReader(const TPartReader &) = delete;
        TPartReader &operator=(const TPartReader &) = delete;

        // The next piece, empty at the end.
        QByteArrayView Next()
        {
            // A return of 0 means the part has been read to its end, and the empty view says so.
            const int n = unzReadCurrentFile(FZip, FBuffer.data(), unsigned(FBuffer.size()));
            if (n < 0)
                throw wbook::Damaged(QStringLiteral("part \"%1\" cannot be unpacked").arg(FName));
            // The view points into FBuffer, so it holds only until the next call to Next.
            return QByteArrayView(FBuffer.constData(), n);
        }

        // Unpacks what is left and tests the checksum.
        void Close()
        {
            // The rest is drained so that the checksum covers the whole part.
            while (!Next().isEmpty()) {
            }
            FOpen = false;
            if (unzCloseCurrentFile(FZip) != UNZ_OK)
                throw wbook::Damaged(QStringLiteral("part \"%1\" fails its checksum").arg(FName));
        }

    private:
        unzFile FZip;
        QString FName;
        // A buffer of 256 KiB, reused for every piece.
        QByteArray FBuffer{1 << 18, Qt::Uninitialized};
        bool FOpen = false;
    };

    // Reads a part as a stream: its pieces go to the handler as they unpack.
    void ReadXml(const QString &name, wbook::TXmlHandler &handler)
    {
        TPartReader in(FZip, name);
        wbook::TXmlScanner scanner(handler, name);
        for (QByteArrayView piece; !(piece = in.Next()).isEmpty();)
            scanner.Feed(piece);
        // The scanner is finished before the checksum is tested, so an XML error is reported
        // first.
        scanner.Finish();
        in.Close();
    }

    // Where the reader of a sheet is: in a row, in a cell, in its value
    // (<v>) or its inline text (<is>, its <t> outside phonetic runs).
    class TSheetReader final : public wbook::TXmlHandler {
    public:
        // FLimit caps the text of a single cell.
        TSheetReader(const TXlsxBook &book, TSheetData &data) : FBook(book), FData(data), FLimit(WorkBookPartLimit()) {}

        void Start(std::string_view name, const std::vector<wbook::TXmlAttr> &attrs) override
        {
            if (name == "c") {
                // A cell without an r attribute takes the current row and the column after the
                // previous cell.
                int cr = FRow, cc = FNextCol;
                const std::string_view ref = wbook::XmlAttr(attrs, "r");
                if (!ref.empty()) {
                    if (!ParseCellRef(ref, cr, cc) || cr >= kMaxRows || cc >= kMaxCols)
                        throw wbook::Damaged(QStringLiteral("cell reference %1").arg(Utf8(ref)));
                } else if (cc >= kMaxCols) {
                    throw wbook::Damaged(QStringLiteral("too many cells in row %1").arg(FRow + 1));
                }
                // Following cells without a reference continue from here: after "C5", the next
                // cell is D5.
                FNextCol = cc + 1;
                FCellRow = cr;
                FCellCol = cc;
                // The type and the style are copied out of the attributes, since the value comes
                // in later calls.
                FType = wbook::XmlAttr(attrs, "t");
                const int64_t style = WholeNumber(wbook::XmlAttr(attrs, "s"));
                // A missing, non-numeric or too large style falls back to style 0.
                FStyle = style < 0 || style > INT_MAX ? 0 : int(style);
                FValue.clear();
            } else if (name == "v") {
                // A <v> or <t> counts only inside a cell, where FCellRow is at least 0.
                FInValue = FCellRow >= 0;
            } else if (name == "t") {
                FInText = FCellRow >= 0;
            } else if (name == "rPh") {
                ++FPhonetic;
            } else if (name == "row") {
                // A row without r follows the previous one; a row with r moves the position, and
                // cells restart at column 0.
                FRow = FNextRow;
                const std::string_view r = wbook::XmlAttr(attrs, "r");
                if (!r.empty()) {
                    const int64_t n = WholeNumber(r);
                    if (n < 1 || n > kMaxRows)
                        throw wbook::Damaged(QStringLiteral("row number %1").arg(Utf8(r)));
                    FRow = int(n - 1);
                }
                FNextRow = FRow + 1;
                FNextCol = 0;
            }
        }

        void End(std::string_view name) override
        {
            if (name == "v") {
                FInValue = false;
            } else if (name == "t") {
                FInText = false;
            } else if (name == "rPh") {
                --FPhonetic;
            } else if (name == "c" && FCellRow >= 0) {
                // Each cell is stored when it closes, with the text gathered so far; FCellRow = -1
                // then marks that no cell is open.
                FBook.StoreCell(FData, FCellRow, FCellCol, FType, FStyle, FValue);
                FCellRow = -1;
            }
        }

        void Text(std::string_view text) override
        {
            // Text inside a phonetic run is dropped, even inside <t>.
            if (FInValue || (FInText && FPhonetic == 0)) {
                FValue += text;
                if (int64_t(FValue.size()) > FLimit) // one cell past the limit is refused as it grows
                    throw wbook::ValuesPastLimit();
            }
        }

    private:
        const TXlsxBook &FBook;
        TSheetData &FData;
        const int64_t FLimit;
        // FRow is the current row, and FNextRow and FNextCol are where a row or a cell without its
        // own reference goes.
        int FNextRow = 0, FRow = 0, FNextCol = 0;
        int FCellRow = -1, FCellCol = 0, FStyle = 0;
        std::string FType;
        bool FInValue = false, FInText = false;
        int FPhonetic = 0;
        std::string FValue;
    };

    // The shared strings: each <si>'s texts outside phonetic runs.
    class TSharedReader final : public wbook::TXmlHandler {
    public:
        explicit TSharedReader(TTextList &out) : FOut(out), FLimit(WorkBookPartLimit()) {}

        void Start(std::string_view name, const std::vector<wbook::TXmlAttr> &) override
        {
            // Each <si> starts a new item; one is appended at its end, so an empty item still
            // takes its place in the list.
            if (name == "si") {
                FInItem = true;
                FText.clear();
            } else if (name == "t") {
                FInText = FInItem;
            } else if (name == "rPh") {
                ++FPhonetic;
            }
        }

        void End(std::string_view name) override
        {
            if (name == "t") {
                FInText = false;
            } else if (name == "rPh") {
                --FPhonetic;
            } else if (name == "si") {
                FInItem = false;
                // The limit applies to all the shared strings together, not to each one.
                FOut.Append(DecodeEscapes(Utf8(FText)));
                if (FOut.Bytes() > FLimit)
                    throw wbook::ValuesPastLimit();
            }
        }

        void Text(std::string_view text) override
        {
            if (FInText && FPhonetic == 0) {
                FText += text;
                // The text being gathered counts toward the limit before its item is appended, so
                // one huge item is refused as it grows.
                if (FOut.Bytes() + int64_t(FText.size()) > FLimit)
                    throw wbook::ValuesPastLimit();
            }
        }

    private:
        TTextList &FOut;
        const int64_t FLimit;
        bool FInItem = false, FInText = false;
        int FPhonetic = 0;
        std::string FText;
    };

    static void Parse(pugi::xml_document &doc, QByteArray &xml, const QString &part)
    {
        // Parsing in place uses the buffer's memory for the document, so xml must outlive doc;
        // each caller declares xml before doc in the same scope.
        const pugi::xml_parse_result res =
            doc.load_buffer_inplace(xml.data(), size_t(xml.size()), kParseFlags, pugi::encoding_auto);
        if (!res)
            throw wbook::Damaged(QStringLiteral("part \"%1\": %2 at byte %3")
                                     .arg(part, QString::fromUtf8(res.description()))
                                     .arg(res.offset));
    }

    // The relationships of a part (empty: of the package), targets resolved
    // to part names.
    QList<std::pair<QString, TRel>> ReadRelsWithIds(const QString &part)
    {
        const qsizetype slash = part.lastIndexOf(u'/');
        const QString folder = slash < 0 ? QString() : part.left(slash + 1);
        const QString file = slash < 0 ? part : part.mid(slash + 1);
        // For "xl/workbook.xml" this is "xl/_rels/workbook.xml.rels"; for the package, with an
        // empty part, it is "_rels/.rels".
        const QString relsPart = folder + QStringLiteral("_rels/") + file + QStringLiteral(".rels");
        QByteArray xml = ReadPart(relsPart, false);
        QList<std::pair<QString, TRel>> rels;
        // A missing relationships part gives an empty list, not an error.
        if (xml.isEmpty())
            return rels;
        pugi::xml_document doc;
        Parse(doc, xml, relsPart);
        for (pugi::xml_node r = doc.document_element().first_child(); r; r = r.next_sibling()) {
            // External targets are not parts of the package and are left out.
            if (!IsNamed(r, "Relationship") ||
                QString::fromUtf8(Attr(r, "TargetMode").value()).compare(QLatin1String("External"), Qt::CaseInsensitive) == 0)
                continue;
            QString target = QString::fromUtf8(Attr(r, "Target").value());
            // A target starting with "/" names a part from the package root. Any other is relative
            // to the source part's folder: "worksheets/sheet1.xml" from "xl/" gives
            // "xl/worksheets/sheet1.xml", and "../" steps are resolved.
            target = target.startsWith(u'/') ? target.mid(1) : QDir::cleanPath(folder + target);
            rels.append({QString::fromUtf8(Attr(r, "Id").value()),
                         TRel{QString::fromUtf8(Attr(r, "Type").value()), target}});
        }
        return rels;
    }

    QList<TRel> ReadRels(const QString &part)
    {
        QList<TRel> rels;
        for (const auto &p : ReadRelsWithIds(part))
            rels << p.second;
        return rels;
    }

    void LoadSharedStrings()
    {
        if (FSharedLoaded)
            return;
        // The flag is set first and FShared is set to an empty list, so a book without shared
        // strings gets an empty list and is not checked again.
        FSharedLoaded = true;
        auto shared = std::make_shared<TTextList>();
        FShared = shared;
        if (FSharedStringsPart.isEmpty() || !HasPart(FSharedStringsPart))
            return;
        TSharedReader reader(*shared);
        ReadXml(FSharedStringsPart, reader);
    }

    void LoadStyles()
    {
        if (FStylesLoaded)
            return;
        // Set before reading, so the styles are read at most once even when the styles part is
        // missing.
        FStylesLoaded = true;
        if (FStylesPart.isEmpty())
            return;
        QByteArray xml = ReadPart(FStylesPart, false);
        if (xml.isEmpty())
            return;
        pugi::xml_document doc;
        Parse(doc, xml, FStylesPart);
        const pugi::xml_node styleSheet = doc.document_element();
        QHash<int, TDateKind> custom;
        for (pugi::xml_node f = Child(styleSheet, "numFmts").first_child(); f; f = f.next_sibling())
            if (IsNamed(f, "numFmt"))
                custom.insert(Attr(f, "numFmtId").as_int(-1),
                              DateKindOfFormat(QString::fromUtf8(Attr(f, "formatCode").value())));
        // The order of the xf elements gives the style index that a cell's s attribute refers to.
        for (pugi::xml_node xf = Child(styleSheet, "cellXfs").first_child(); xf; xf = xf.next_sibling()) {
            if (!IsNamed(xf, "xf"))
                continue;
            // An xf without a numFmtId takes format 0.
            const int id = Attr(xf, "numFmtId").as_int(0);
            FXfKinds.push_back(custom.contains(id) ? custom.value(id) : DateKindOfBuiltinFormat(id));
        }
    }

    // A cell's value as the text a user sees, by its type and style.
    void StoreCell(TSheetData &data, int row, int col, std::string_view type, int style, std::string_view value) const
    {
        // A shared string index must fall inside the loaded list; anything else is damage.
        if (type == "s") {
            const int64_t index = WholeNumber(value);
            if (index < 0 || size_t(index) >= FShared->Size())
                throw wbook::Damaged(QStringLiteral("shared string %1").arg(Utf8(value)));
            data.AddShared(row, col, uint32_t(index));
            return;
        }
        // These texts are stored as given, after decoding their escapes.
        if (type == "inlineStr" || type == "str" || type == "e") {
            data.Add(row, col, DecodeEscapes(Utf8(value)));
            return;
        }
        if (type == "b") {
            const std::string_view v = Trimmed(value);
            // An empty boolean stores nothing; any value other than "1" or "true" reads as FALSE.
            if (!v.empty())
                data.Add(row, col, v == "1" || v == "true" ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
            return;
        }
        if (type == "d") {
            const QString iso = Utf8(value);
            // Dates stored as ISO text. At midnight only the date is shown; a text that does not
            // parse is kept as it is.
            const QDateTime dt = QDateTime::fromString(iso, Qt::ISODate);
            if (!dt.isValid())
                data.Add(row, col, iso);
            else
                data.Add(row, col,
                         dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("yyyy-MM-dd"))
                                                  : dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            return;
        }
        const std::string_view v = Trimmed(value);
        if (v.empty())
            return;
        double number = 0;
        // A leading '+' is skipped, since from_chars does not accept one.
        const char *begin = v.data() + (v[0] == '+' ? 1 : 0);
        const char *end = v.data() + v.size();
        const auto res = std::from_chars(begin, end, number);
        // A number must take up the whole trimmed text: "12abc" is stored as the text itself.
        if (res.ec != std::errc() || res.ptr != end) {
            data.Add(row, col, Utf8(value));
            return;
        }
        const TDateKind kind =
            style >= 0 && size_t(style) < FXfKinds.size() ? FXfKinds[size_t(style)] : TDateKind::None;
        data.Add(row, col, kind == TDateKind::None ? WorkBookNumberText(number) : WorkBookDateText(number, kind, FDate1904));
    }

    // closes the package however the book ends, a failed constructor included
    struct TZipHolder {
        unzFile Zip;
        ~TZipHolder()
        {
            if (Zip)
                unzClose(Zip);
        }
    } FZipHolder;
    // The handle owned by FZipHolder, used by every reader of the book.
    unzFile FZip = nullptr;
    QStringList FNames;
    QStringList FSheetParts;
    // Taken from the workbook's relationships; empty when the workbook names no such part.
    QString FSharedStringsPart, FStylesPart;
    bool FDate1904 = false;
    bool FSharedLoaded = false, FStylesLoaded = false;
    std::shared_ptr<const TTextList> FShared;
    std::vector<TDateKind> FXfKinds;
};

} // namespace

std::unique_ptr<TWorkBook> wbook::OpenXlsx(const QString &fileName)
{
    // Failing to open the package, or to read its workbook, ends in an exception from the
    // constructor.
    return std::make_unique<TXlsxBook>(fileName);
}
