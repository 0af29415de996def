// Reading Office Open XML workbooks: the package's relationships lead to the
// workbook part, its sheets, the shared strings and the styles; every part is
// unpacked with minizip under a size limit and a checksum test, and parsed
// with pugixml.
#include "automation/USelectSheetInternal.h"

#include "label/UHelperPub.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <charconv>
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

QString NodeText(const pugi::xml_node &node)
{
    return DecodeEscapes(QString::fromUtf8(node.child_value()));
}

// A string item (<si>, <is>): its text, or the texts of its runs; phonetic
// runs are not part of it.
QString RichText(const pugi::xml_node &item)
{
    QString text;
    for (pugi::xml_node c = item.first_child(); c; c = c.next_sibling()) {
        if (IsNamed(c, "t"))
            text += NodeText(c);
        else if (IsNamed(c, "r"))
            text += NodeText(Child(c, "t"));
    }
    return text;
}

// "C12" -> row 11, column 2 (from 0); false for anything else.
bool ParseCellRef(const char *ref, int &row, int &col)
{
    int c = 0, letters = 0;
    const char *p = ref;
    for (; *p >= 'A' && *p <= 'Z'; ++p, ++letters) {
        c = c * 26 + (*p - 'A' + 1);
        if (letters > 3)
            return false;
    }
    if (letters == 0)
        return false;
    int r = 0;
    const auto [end, ec] = std::from_chars(p, p + std::strlen(p), r);
    if (ec != std::errc() || *end != '\0' || r < 1)
        return false;
    row = r - 1;
    col = c - 1;
    return true;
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
        QByteArray xml = ReadPart(part, true);
        pugi::xml_document doc;
        Parse(doc, xml, part);
        TSheetData data;
        const pugi::xml_node sheetData = Child(doc.document_element(), "sheetData");
        int nextRow = 0;
        for (pugi::xml_node row = sheetData.first_child(); row; row = row.next_sibling()) {
            if (!IsNamed(row, "row"))
                continue;
            int r = nextRow;
            if (const pugi::xml_attribute a = Attr(row, "r")) {
                r = a.as_int(0) - 1;
                if (r < 0 || r >= kMaxRows)
                    throw wbook::Damaged(QStringLiteral("row number %1").arg(QString::fromUtf8(a.value())));
            }
            nextRow = r + 1;
            int nextCol = 0;
            for (pugi::xml_node c = row.first_child(); c; c = c.next_sibling()) {
                if (!IsNamed(c, "c"))
                    continue;
                int cr = r, cc = nextCol;
                if (const pugi::xml_attribute a = Attr(c, "r")) {
                    if (!ParseCellRef(a.value(), cr, cc) || cr >= kMaxRows || cc >= kMaxCols)
                        throw wbook::Damaged(QStringLiteral("cell reference %1").arg(QString::fromUtf8(a.value())));
                } else if (cc >= kMaxCols) {
                    throw wbook::Damaged(QStringLiteral("too many cells in row %1").arg(r + 1));
                }
                nextCol = cc + 1;
                data.Add(cr, cc, CellText(c));
            }
        }
        data.Finish();
        return data;
    }

private:
    // A part unpacked whole, at most WorkBookPartLimit() bytes, its checksum tested.
    QByteArray ReadPart(const QString &name, bool required)
    {
        // 2: names compare without case
        if (unzLocateFile(FZip, name.toUtf8().constData(), 2) != UNZ_OK) {
            if (required)
                throw wbook::Damaged(QStringLiteral("part \"%1\" is missing").arg(name));
            return QByteArray();
        }
        const int64_t limit = WorkBookPartLimit();
        unz_file_info64 info = {};
        if (unzGetCurrentFileInfo64(FZip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            throw wbook::Damaged(QStringLiteral("part \"%1\" has no valid header").arg(name));
        if (info.flag & 1)
            throw wbook::Encrypted();
        if (unzOpenCurrentFile(FZip) != UNZ_OK)
            throw wbook::Damaged(QStringLiteral("part \"%1\" cannot be unpacked").arg(name));
        struct Close {
            unzFile z;
            bool open = true;
            ~Close()
            {
                if (open)
                    unzCloseCurrentFile(z);
            }
        } close{FZip};
        QByteArray out;
        out.reserve(qsizetype(std::min<uint64_t>(info.uncompressed_size, uint64_t(limit))));
        char buf[1 << 16];
        for (;;) {
            const int n = unzReadCurrentFile(FZip, buf, sizeof buf);
            if (n < 0)
                throw wbook::Damaged(QStringLiteral("part \"%1\" cannot be unpacked").arg(name));
            if (n == 0)
                break;
            if (out.size() + n > limit)
                throw Exception(QStringLiteral("The workbook part \"%1\" unpacks to more than %2 MB")
                                    .arg(name)
                                    .arg(limit / (1 << 20)));
            out.append(buf, n);
        }
        close.open = false;
        if (unzCloseCurrentFile(FZip) != UNZ_OK)
            throw wbook::Damaged(QStringLiteral("part \"%1\" fails its checksum").arg(name));
        return out;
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
        if (FSharedStringsPart.isEmpty())
            return;
        QByteArray xml = ReadPart(FSharedStringsPart, false);
        if (xml.isEmpty())
            return;
        pugi::xml_document doc;
        Parse(doc, xml, FSharedStringsPart);
        for (pugi::xml_node si = doc.document_element().first_child(); si; si = si.next_sibling())
            if (IsNamed(si, "si"))
                FShared.push_back(RichText(si));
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

    QString CellText(const pugi::xml_node &c) const
    {
        const char *t = Attr(c, "t").value();
        if (std::strcmp(t, "inlineStr") == 0)
            return RichText(Child(c, "is"));
        const pugi::xml_node v = Child(c, "v");
        const char *value = v.child_value();
        if (std::strcmp(t, "s") == 0) {
            int index = -1;
            const auto [end, ec] = std::from_chars(value, value + std::strlen(value), index);
            if (ec != std::errc() || index < 0 || size_t(index) >= FShared.size())
                throw wbook::Damaged(QStringLiteral("shared string %1").arg(QString::fromUtf8(value)));
            return FShared[size_t(index)];
        }
        if (std::strcmp(t, "str") == 0 || std::strcmp(t, "e") == 0)
            return NodeText(v);
        if (std::strcmp(t, "b") == 0)
            return *value == 0 ? QString() : QLatin1String(std::strcmp(value, "1") == 0 ? "TRUE" : "FALSE");
        if (std::strcmp(t, "d") == 0) {
            const QString iso = QString::fromUtf8(value);
            const QDateTime dt = QDateTime::fromString(iso, Qt::ISODate);
            if (!dt.isValid())
                return iso;
            return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("yyyy-MM-dd"))
                                            : dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        }
        if (*value == 0)
            return QString();
        double number = 0;
        const char *begin = value;
        while (*begin == ' ')
            ++begin;
        const auto [end, ec] = std::from_chars(begin, begin + std::strlen(begin), number);
        if (ec != std::errc())
            return QString::fromUtf8(value);
        const int style = Attr(c, "s").as_int(0);
        const TDateKind kind =
            style >= 0 && size_t(style) < FXfKinds.size() ? FXfKinds[size_t(style)] : TDateKind::None;
        return kind == TDateKind::None ? FloatToStr(number) : WorkBookDateText(number, kind, FDate1904);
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
    std::vector<QString> FShared;
    std::vector<TDateKind> FXfKinds;
};

} // namespace

std::unique_ptr<TWorkBook> wbook::OpenXlsx(const QString &fileName)
{
    return std::make_unique<TXlsxBook>(fileName);
}
