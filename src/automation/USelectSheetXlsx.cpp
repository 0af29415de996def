// Reading Office Open XML workbooks: the package's relationships lead to the
// workbook part, its sheets, the shared strings and the styles; every part is
// unpacked with minizip with a checksum test. The small parts (workbook,
// relationships, styles) are parsed whole with pugixml under a size limit;
// the sheets and the shared strings are read as streams with
// QXmlStreamReader, piece by piece as they unpack, so what is kept is the
// values, never the XML.
#include "automation/USelectSheetInternal.h"

#include "label/UHelperPub.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QXmlStreamReader>
#include <charconv>
#include <climits>
#include <cstring>
#include <pugixml.hpp>
#include <unzip.h>

namespace {

constexpr unsigned kParseFlags = (pugi::parse_default & ~pugi::parse_eol) | pugi::parse_ws_pcdata_single;

// Element and attribute names compare without their namespace prefix.
const char *LocalName(const char *name)
{
    const char *colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

bool IsNamed(const pugi::xml_node &node, const char *local)
{
    return node.type() == pugi::node_element && std::strcmp(LocalName(node.name()), local) == 0;
}

pugi::xml_node Child(const pugi::xml_node &node, const char *local)
{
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
    qsizetype i = s.indexOf(QLatin1String("_x"));
    if (i < 0)
        return s;
    QString out;
    out.reserve(s.size());
    qsizetype from = 0;
    while (i >= 0 && i + 6 < s.size() + 0) {
        bool ok = false;
        const ushort code = s.mid(i + 2, 4).toUShort(&ok, 16);
        if (ok && s.at(i + 6) == u'_') {
            out += QStringView(s).mid(from, i - from);
            out += QChar(code);
            from = i + 7;
            i = s.indexOf(QLatin1String("_x"), from);
        } else {
            i = s.indexOf(QLatin1String("_x"), i + 1);
        }
    }
    out += QStringView(s).mid(from);
    return out;
}

// "C12" -> row 11, column 2 (from 0); false for anything else.
bool ParseCellRef(QStringView ref, int &row, int &col)
{
    int c = 0, letters = 0;
    qsizetype i = 0;
    for (; i < ref.size() && ref[i] >= u'A' && ref[i] <= u'Z'; ++i, ++letters) {
        c = c * 26 + (ref[i].unicode() - u'A' + 1);
        if (letters > 3)
            return false;
    }
    if (letters == 0 || i == ref.size())
        return false;
    int64_t r = 0;
    for (; i < ref.size(); ++i) {
        if (ref[i] < u'0' || ref[i] > u'9' || r > 100000000)
            return false;
        r = r * 10 + (ref[i].unicode() - u'0');
    }
    if (r < 1)
        return false;
    row = int(r - 1);
    col = c - 1;
    return true;
}

// A whole number of a text of ASCII digits (blanks around it allowed); -1 for anything else.
int64_t WholeNumber(QStringView s)
{
    s = s.trimmed();
    if (s.isEmpty() || s.size() > 12)
        return -1;
    int64_t v = 0;
    for (QChar ch : s) {
        if (ch < u'0' || ch > u'9')
            return -1;
        v = v * 10 + (ch.unicode() - u'0');
    }
    return v;
}

constexpr int kMaxRows = 1048576;
constexpr int kMaxCols = 16384;

struct TRel {
    QString Type, Target;
};

class TXlsxBook final : public TWorkBook {
public:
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
        QByteArray xml = ReadPart(workbookPart, true);
        pugi::xml_document doc;
        Parse(doc, xml, workbookPart);
        const pugi::xml_node workbook = doc.document_element();
        if (!IsNamed(workbook, "workbook"))
            throw wbook::Damaged(QStringLiteral("no workbook part"));
        const QString date1904 = QString::fromUtf8(Attr(Child(workbook, "workbookPr"), "date1904").value());
        FDate1904 = date1904 == QLatin1String("1") || date1904 == QLatin1String("true");

        QHash<QString, TRel> rels;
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
            const TRel rel = rels.value(QString::fromUtf8(Attr(s, "id").value()));
            // chart and dialog sheets hold no cells
            if (!rel.Type.isEmpty() && !rel.Type.endsWith(QLatin1String("/worksheet")))
                continue;
            FNames << QString::fromUtf8(Attr(s, "name").value());
            FSheetParts << rel.Target;
        }
    }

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
        LoadSharedStrings();
        LoadStyles();
        TSheetData data;
        data.SetSharedTexts(FShared, FSharedBytes);
        const int64_t limit = WorkBookPartLimit();
        // where the reader is: in a cell, its value (<v>), its inline text
        // (<is>, its <t> outside phonetic runs)
        int nextRow = 0, row = 0, nextCol = 0;
        int cellRow = -1, cellCol = 0;
        QString cellType;
        int cellStyle = 0;
        bool inValue = false, inText = false;
        int phonetic = 0;
        QString value;
        ReadXml(part, [&](QXmlStreamReader &xml, QXmlStreamReader::TokenType token) {
            switch (token) {
            case QXmlStreamReader::StartElement: {
                const QStringView name = xml.name();
                if (name == u"c") {
                    int cr = row, cc = nextCol;
                    const QXmlStreamAttributes attrs = xml.attributes();
                    const QStringView ref = attrs.value(QLatin1String("r"));
                    if (!ref.isEmpty()) {
                        if (!ParseCellRef(ref, cr, cc) || cr >= kMaxRows || cc >= kMaxCols)
                            throw wbook::Damaged(QStringLiteral("cell reference %1").arg(ref));
                    } else if (cc >= kMaxCols) {
                        throw wbook::Damaged(QStringLiteral("too many cells in row %1").arg(row + 1));
                    }
                    nextCol = cc + 1;
                    cellRow = cr;
                    cellCol = cc;
                    cellType = attrs.value(QLatin1String("t")).toString();
                    const int64_t style = WholeNumber(attrs.value(QLatin1String("s")));
                    cellStyle = style < 0 || style > INT_MAX ? 0 : int(style);
                    value.resize(0);
                } else if (name == u"v" && cellRow >= 0) {
                    inValue = true;
                } else if (name == u"t" && cellRow >= 0) {
                    inText = true;
                } else if (name == u"rPh") {
                    ++phonetic;
                } else if (name == u"row") {
                    row = nextRow;
                    const QStringView r = xml.attributes().value(QLatin1String("r"));
                    if (!r.isEmpty()) {
                        const int64_t n = WholeNumber(r);
                        if (n < 1 || n > kMaxRows)
                            throw wbook::Damaged(QStringLiteral("row number %1").arg(r));
                        row = int(n - 1);
                    }
                    nextRow = row + 1;
                    nextCol = 0;
                }
                break;
            }
            case QXmlStreamReader::Characters:
                if (inValue || (inText && phonetic == 0)) {
                    value += xml.text();
                    if (2 * value.size() > limit) // one cell past the limit is refused as it grows
                        throw wbook::ValuesPastLimit();
                }
                break;
            case QXmlStreamReader::EndElement: {
                const QStringView name = xml.name();
                if (name == u"v") {
                    inValue = false;
                } else if (name == u"t") {
                    inText = false;
                } else if (name == u"rPh") {
                    --phonetic;
                } else if (name == u"c" && cellRow >= 0) {
                    StoreCell(data, cellRow, cellCol, cellType, cellStyle, value);
                    cellRow = -1;
                }
                break;
            }
            default: break;
            }
        });
        data.Finish();
        return data;
    }

private:
    // A part unpacked whole, at most WorkBookPartLimit() bytes, its checksum tested.
    QByteArray ReadPart(const QString &name, bool required)
    {
        if (!required && !HasPart(name))
            return QByteArray();
        TPartReader in(FZip, name);
        const int64_t limit = WorkBookPartLimit();
        QByteArray out;
        for (QByteArrayView piece; !(piece = in.Next()).isEmpty();) {
            if (out.size() + piece.size() > limit)
                throw Exception(QStringLiteral("The workbook part \"%1\" unpacks to more than %2 MB")
                                    .arg(name)
                                    .arg(limit / (1 << 20)));
            out.append(piece);
        }
        in.Close();
        return out;
    }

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
            if (info.flag & 1)
                throw wbook::Encrypted();
            if (unzOpenCurrentFile(zip) != UNZ_OK)
                throw wbook::Damaged(QStringLiteral("part \"%1\" cannot be unpacked").arg(name));
            FOpen = true;
        }
        ~TPartReader()
        {
            if (FOpen)
                unzCloseCurrentFile(FZip);
        }
        TPartReader(const TPartReader &) = delete;
        TPartReader &operator=(const TPartReader &) = delete;

        // The next piece, empty at the end.
        QByteArrayView Next()
        {
            const int n = unzReadCurrentFile(FZip, FBuffer.data(), unsigned(FBuffer.size()));
            if (n < 0)
                throw wbook::Damaged(QStringLiteral("part \"%1\" cannot be unpacked").arg(FName));
            return QByteArrayView(FBuffer.constData(), n);
        }

        // Unpacks what is left and tests the checksum.
        void Close()
        {
            while (!Next().isEmpty()) {
            }
            FOpen = false;
            if (unzCloseCurrentFile(FZip) != UNZ_OK)
                throw wbook::Damaged(QStringLiteral("part \"%1\" fails its checksum").arg(FName));
        }

    private:
        unzFile FZip;
        QString FName;
        QByteArray FBuffer{1 << 18, Qt::Uninitialized};
        bool FOpen = false;
    };

    // Reads a part as a stream of XML tokens, each passed to handle as the
    // part unpacks; a part that is no well-formed XML raises.
    template <class F>
    void ReadXml(const QString &name, F handle)
    {
        TPartReader in(FZip, name);
        QXmlStreamReader xml;
        bool more = true;
        int depth = 0;
        bool rootClosed = false;
        for (;;) {
            const QXmlStreamReader::TokenType token = xml.readNext();
            if (token == QXmlStreamReader::Invalid) {
                if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError && more) {
                    const QByteArrayView piece = in.Next();
                    more = !piece.isEmpty();
                    if (more)
                        xml.addData(piece.toByteArray());
                    continue;
                }
                if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError && rootClosed)
                    break;
                throw wbook::Damaged(QStringLiteral("part \"%1\": %2 at line %3")
                                         .arg(name, xml.errorString())
                                         .arg(xml.lineNumber()));
            }
            if (token == QXmlStreamReader::EndDocument)
                break;
            if (token == QXmlStreamReader::StartElement)
                ++depth;
            else if (token == QXmlStreamReader::EndElement && --depth == 0)
                rootClosed = true;
            handle(xml, token);
        }
        if (!rootClosed)
            throw wbook::Damaged(QStringLiteral("part \"%1\" holds no document").arg(name));
        in.Close();
    }

    static void Parse(pugi::xml_document &doc, QByteArray &xml, const QString &part)
    {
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
        const QString relsPart = folder + QStringLiteral("_rels/") + file + QStringLiteral(".rels");
        QByteArray xml = ReadPart(relsPart, false);
        QList<std::pair<QString, TRel>> rels;
        if (xml.isEmpty())
            return rels;
        pugi::xml_document doc;
        Parse(doc, xml, relsPart);
        for (pugi::xml_node r = doc.document_element().first_child(); r; r = r.next_sibling()) {
            if (!IsNamed(r, "Relationship") ||
                QString::fromUtf8(Attr(r, "TargetMode").value()).compare(QLatin1String("External"), Qt::CaseInsensitive) == 0)
                continue;
            QString target = QString::fromUtf8(Attr(r, "Target").value());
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
        FSharedLoaded = true;
        auto shared = std::make_shared<std::vector<QString>>();
        FShared = shared;
        if (FSharedStringsPart.isEmpty() || !HasPart(FSharedStringsPart))
            return;
        const int64_t limit = WorkBookPartLimit();
        bool inItem = false, inText = false;
        int phonetic = 0;
        QString text;
        ReadXml(FSharedStringsPart, [&](QXmlStreamReader &xml, QXmlStreamReader::TokenType token) {
            switch (token) {
            case QXmlStreamReader::StartElement: {
                const QStringView name = xml.name();
                if (name == u"si") {
                    inItem = true;
                    text.resize(0);
                } else if (name == u"t") {
                    inText = inItem;
                } else if (name == u"rPh") {
                    ++phonetic;
                }
                break;
            }
            case QXmlStreamReader::Characters:
                if (inText && phonetic == 0) {
                    text += xml.text();
                    if (FSharedBytes + 2 * text.size() > limit)
                        throw wbook::ValuesPastLimit();
                }
                break;
            case QXmlStreamReader::EndElement: {
                const QStringView name = xml.name();
                if (name == u"t") {
                    inText = false;
                } else if (name == u"rPh") {
                    --phonetic;
                } else if (name == u"si") {
                    inItem = false;
                    shared->push_back(DecodeEscapes(QString(text)));
                    shared->back().squeeze();
                    FSharedBytes += int64_t(sizeof(QString)) + 2 * shared->back().size();
                    if (FSharedBytes > limit)
                        throw wbook::ValuesPastLimit();
                }
                break;
            }
            default: break;
            }
        });
    }

    void LoadStyles()
    {
        if (FStylesLoaded)
            return;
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
        for (pugi::xml_node xf = Child(styleSheet, "cellXfs").first_child(); xf; xf = xf.next_sibling()) {
            if (!IsNamed(xf, "xf"))
                continue;
            const int id = Attr(xf, "numFmtId").as_int(0);
            FXfKinds.push_back(custom.contains(id) ? custom.value(id) : DateKindOfBuiltinFormat(id));
        }
    }

    // A cell's value as the text a user sees, by its type and style.
    void StoreCell(TSheetData &data, int row, int col, const QString &type, int style, const QString &value) const
    {
        if (type == u"s") {
            const int64_t index = WholeNumber(value);
            if (index < 0 || size_t(index) >= FShared->size())
                throw wbook::Damaged(QStringLiteral("shared string %1").arg(value));
            data.AddShared(row, col, uint32_t(index));
            return;
        }
        if (type == u"inlineStr" || type == u"str" || type == u"e") {
            data.Add(row, col, DecodeEscapes(value));
            return;
        }
        if (type == u"b") {
            const QStringView v = QStringView(value).trimmed();
            data.Add(row, col, v.isEmpty() ? QString() : v == u"1" || v == u"true" ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
            return;
        }
        if (type == u"d") {
            const QDateTime dt = QDateTime::fromString(value, Qt::ISODate);
            if (!dt.isValid())
                data.Add(row, col, value);
            else
                data.Add(row, col,
                         dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("yyyy-MM-dd"))
                                                  : dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            return;
        }
        if (value.isEmpty())
            return;
        // a number: its characters are ASCII
        char buf[64];
        const QStringView v = QStringView(value).trimmed();
        double number = 0;
        bool ok = v.size() > 0 && v.size() < qsizetype(sizeof buf);
        if (ok) {
            for (qsizetype i = 0; i < v.size(); ++i) {
                if (v[i].unicode() > 0x7F) {
                    ok = false;
                    break;
                }
                buf[i] = char(v[i].unicode());
            }
        }
        if (ok) {
            const char *end = buf + v.size();
            const auto res = std::from_chars(buf + (buf[0] == '+' ? 1 : 0), end, number);
            ok = res.ec == std::errc() && res.ptr == end;
        }
        if (!ok) {
            data.Add(row, col, value);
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
    unzFile FZip = nullptr;
    QStringList FNames;
    QStringList FSheetParts;
    QString FSharedStringsPart, FStylesPart;
    bool FDate1904 = false;
    bool FSharedLoaded = false, FStylesLoaded = false;
    std::shared_ptr<const std::vector<QString>> FShared;
    int64_t FSharedBytes = 0;
    std::vector<TDateKind> FXfKinds;
};

} // namespace

std::unique_ptr<TWorkBook> wbook::OpenXlsx(const QString &fileName)
{
    return std::make_unique<TXlsxBook>(fileName);
}
