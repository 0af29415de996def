#include "label/print/UPdfTextLayer.h"

#include <QFile>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

bool TPdfTextWriter::newPage()
{
    ++FPage;
    return QPdfWriter::newPage();
}

void TPdfTextWriter::AddLine(TPdfTextLine line)
{
    if (line.Chars.empty())
        return;
    line.Page = FPage;
    FLines.push_back(std::move(line));
}

namespace {
// The second dot of every stand-in: a colour no grey (Qt writes an all-grey
// picture as one of grey levels).
constexpr QRgb kStandInMark = 0x5A17C3;
} // namespace

QImage GlyphStandIn(int index)
{
    QImage img(2, 1, QImage::Format_RGB32);
    img.setPixel(0, 0, 0xFF000000u | (uint(index) & 0xFFFFFFu));
    img.setPixel(1, 0, 0xFF000000u | kStandInMark);
    return img;
}

int GlyphOfStandIn(const QByteArray &rgb)
{
    if (rgb.size() != 6)
        return -1;
    const auto *b = reinterpret_cast<const uchar *>(rgb.constData());
    if (((uint(b[3]) << 16) | (uint(b[4]) << 8) | b[5]) != kStandInMark)
        return -1;
    return int((uint(b[0]) << 16) | (uint(b[1]) << 8) | b[2]);
}

QImage TPdfTextWriter::GlyphImage(const QRawFont &font, quint32 glyph, QRectF *inkBox)
{
    QHash<quint32, TGlyph> &ofFont = FGlyphOf[font];
    auto known = ofFont.constFind(glyph);
    if (known == ofFont.constEnd()) {
        if (FGlyphs.size() >= size_t(kMaxGlyphStandIns))
            return {};
        TPdfGlyphForm form;
        form.Outline = font.pathForGlyph(glyph);
        const int index = int(FGlyphs.size());
        known = ofFont.insert(glyph, {GlyphStandIn(index), form.Outline.boundingRect(), index});
        FGlyphs.push_back(std::move(form));
    }
    if (inkBox)
        *inkBox = known->Ink;
    return known->StandIn;
}

QImage TPdfTextWriter::WordImage(const QRawFont &font, const QList<quint32> &glyphs,
                                 const QList<QPointF> &positions, QRectF *inkBox)
{
    // Words without a stand-in are forgotten past this many (serial numbers
    // and the like never come again), so a job of any length keeps bounded
    // memory.
    constexpr qsizetype kMaxWordsPending = qsizetype(1) << 14;
    const qsizetype n = std::min(glyphs.size(), positions.size());
    if (n == 0)
        return {};
    // the key: each glyph and its place from the first, in 64ths of a dot
    const QPointF origin = positions[0];
    QByteArray key;
    key.reserve(n * 12);
    for (qsizetype i = 0; i < n; ++i) {
        const qint32 item[3] = {qint32(glyphs[i]), qint32(std::lround((positions[i].x() - origin.x()) * 64)),
                                qint32(std::lround((positions[i].y() - origin.y()) * 64))};
        key.append(reinterpret_cast<const char *>(item), sizeof item);
    }
    QHash<QByteArray, TWord> &ofFont = FWordOf[font];
    auto known = ofFont.find(key);
    if (known == ofFont.end()) {
        if (FWordsPending >= kMaxWordsPending) {
            for (auto &words : FWordOf)
                words.removeIf([](const QHash<QByteArray, TWord>::iterator it) { return it->StandIn.isNull(); });
            FWordsPending = 0;
        }
        ofFont.insert(key, {{}, {}, FPage, int(n)});
        ++FWordsPending;
        return {};
    }
    if (known->StandIn.isNull()) {
        if (known->Page != FPage) {
            known->Page = FPage;
            known->Placed = 0;
        }
        if (known->Placed < kWordWorth) {
            known->Placed += int(n);
            return {};
        }
        if (FGlyphs.size() >= size_t(kMaxGlyphStandIns))
            return {};
        // the word's form places its glyphs' forms
        TPdfGlyphForm form;
        form.Parts.reserve(size_t(n));
        QRectF ink;
        for (qsizetype i = 0; i < n; ++i) {
            QRectF box;
            if (GlyphImage(font, glyphs[i], &box).isNull())
                return {};
            const QPointF at = positions[i] - origin;
            form.Parts.push_back({FGlyphOf[font].value(glyphs[i]).Index, at});
            if (!box.isEmpty())
                ink |= box.translated(at);
        }
        known->Ink = ink;
        known->StandIn = GlyphStandIn(int(FGlyphs.size()));
        FGlyphs.push_back(std::move(form));
        --FWordsPending;
    }
    if (inkBox)
        *inkBox = known->Ink;
    return known->StandIn;
}

namespace {

// Characters per font of the layer: one-byte codes.
constexpr int kCodesPerFont = 256;

QByteArray Num(double v)
{
    if (!std::isfinite(v))
        return "0";
    QByteArray s = QByteArray::number(v, 'f', 4);
    while (s.contains('.') && (s.endsWith('0') || s.endsWith('.')))
        s.chop(1);
    return s == "-0" ? QByteArray("0") : s;
}

QByteArray Hex(uint v, int digits) { return QByteArray::number(v, 16).toUpper().rightJustified(digits, '0'); }

// The code point in UTF-16 big-endian hex, as a CMap gives it.
QByteArray Utf16Hex(char32_t c)
{
    if (c < 0x10000)
        return Hex(uint(c), 4);
    const uint v = uint(c) - 0x10000;
    return Hex(0xD800 + (v >> 10), 4) + Hex(0xDC00 + (v & 0x3FF), 4);
}

// A glyph name that tells the code point by itself.
QByteArray GlyphName(char32_t c) { return c < 0x10000 ? "uni" + Hex(uint(c), 4) : "u" + Hex(uint(c), 6); }

// The objects of a PDF file as Qt writes it: a classic cross-reference table
// and trailer, objects "N 0 obj ... endobj".
class TPdfReader
{
public:
    explicit TPdfReader(QFile &f) : F(f) {}

    bool ReadTrailer(QString *why)
    {
        const qint64 size = F.size();
        const qint64 tail = std::min<qint64>(size, 1024);
        if (!F.seek(size - tail))
            return Fail(why, QStringLiteral("cannot read the end of the file"));
        const QByteArray end = F.read(tail);
        static const QRegularExpression startRe(QStringLiteral("startxref\\s+(\\d+)\\s+%%EOF\\s*$"));
        const auto sm = startRe.match(QString::fromLatin1(end));
        if (!sm.hasMatch())
            return Fail(why, QStringLiteral("no startxref"));
        XrefAt = sm.captured(1).toLongLong();
        if (XrefAt <= 0 || XrefAt >= size || !F.seek(XrefAt))
            return Fail(why, QStringLiteral("startxref out of the file"));
        const QByteArray xref = F.read(size - XrefAt);
        const qsizetype trailerAt = xref.indexOf("trailer");
        if (!xref.startsWith("xref") || trailerAt < 0)
            return Fail(why, QStringLiteral("not a cross-reference table"));
        // subsections "first count" and their entries
        const QList<QByteArray> tokens = xref.left(trailerAt).mid(4).simplified().split(' ');
        for (qsizetype i = 0; i + 1 < tokens.size();) {
            bool ok1 = false, ok2 = false;
            const int first = tokens[i].toInt(&ok1), count = tokens[i + 1].toInt(&ok2);
            i += 2;
            if (!ok1 || !ok2 || count < 0 || i + qsizetype(count) * 3 > tokens.size())
                return Fail(why, QStringLiteral("a broken cross-reference table"));
            for (int k = 0; k < count; ++k, i += 3)
                if (tokens[i + 2] == "n")
                    Offsets.insert(first + k, tokens[i].toLongLong());
        }
        const QString trailer = QString::fromLatin1(xref.mid(trailerAt));
        static const QRegularExpression sizeRe(QStringLiteral("/Size\\s+(\\d+)"));
        static const QRegularExpression rootRe(QStringLiteral("/Root\\s+(\\d+)\\s+0\\s+R"));
        static const QRegularExpression infoRe(QStringLiteral("/Info\\s+(\\d+)\\s+0\\s+R"));
        const auto s = sizeRe.match(trailer), r = rootRe.match(trailer), in = infoRe.match(trailer);
        if (!s.hasMatch() || !r.hasMatch())
            return Fail(why, QStringLiteral("a trailer without /Size or /Root"));
        Size = s.captured(1).toInt();
        Root = r.captured(1).toInt();
        Info = in.hasMatch() ? in.captured(1).toInt() : 0;
        return true;
    }

    // The text of object n between "obj" and "endobj".
    bool Object(int n, QByteArray &body, QString *why)
    {
        const auto at = Offsets.constFind(n);
        if (at == Offsets.constEnd() || !F.seek(*at))
            return Fail(why, QStringLiteral("object %1 not found").arg(n));
        QByteArray text;
        qsizetype end = -1;
        while (end < 0 && !F.atEnd() && text.size() < (1 << 20)) {
            text += F.read(4096);
            end = text.indexOf("endobj");
        }
        const QByteArray head = QByteArray::number(n) + " 0 obj";
        if (end < 0 || !text.startsWith(head))
            return Fail(why, QStringLiteral("object %1 is not where the table says").arg(n));
        body = text.mid(head.size(), end - head.size()).trimmed();
        return true;
    }

    // The first bytes of object n (its dictionary, for a stream), without
    // reading the rest; empty when the object is not where the table says.
    QByteArray Head(int n, qint64 bytes)
    {
        const auto at = Offsets.constFind(n);
        if (at == Offsets.constEnd() || !F.seek(*at))
            return {};
        const QByteArray text = F.read(bytes);
        return text.startsWith(QByteArray::number(n) + " 0 obj") ? text : QByteArray();
    }

    static bool Fail(QString *why, const QString &reason)
    {
        if (why)
            *why = reason;
        return false;
    }

    QFile &F;
    QHash<int, qint64> Offsets;
    qint64 XrefAt = 0;
    int Size = 0, Root = 0, Info = 0;
};

// The object "/key n 0 R" of a dictionary refers to, 0 when it names none.
// A plain scan: it runs twice for every page of a job.
int RefOf(const QByteArray &dict, const char *key)
{
    const QByteArray name = '/' + QByteArray(key);
    const auto blank = [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0'; };
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    const qsizetype n = dict.size();
    for (qsizetype at = dict.indexOf(name); at >= 0; at = dict.indexOf(name, at + 1)) {
        qsizetype i = at + name.size();
        const qsizetype afterName = i;
        while (i < n && blank(dict[i]))
            ++i;
        if (i == afterName) // a longer name that begins alike
            continue;
        const qsizetype num = i;
        while (i < n && digit(dict[i]))
            ++i;
        const qsizetype numEnd = i;
        if (numEnd == num || numEnd - num > 9)
            continue;
        const qsizetype gap1 = i;
        while (i < n && blank(dict[i]))
            ++i;
        if (i == gap1 || i >= n || dict[i] != '0')
            continue;
        const qsizetype gap2 = ++i;
        while (i < n && blank(dict[i]))
            ++i;
        if (i == gap2 || i >= n || dict[i] != 'R')
            continue;
        return dict.mid(num, numEnd - num).toInt();
    }
    return 0;
}

// The fonts of the layer: every character gets a one-byte code in one of
// them, in the order first drawn.
struct TLayerFonts {
    QHash<char32_t, int> Index;
    std::vector<char32_t> Codes;
    int Of(char32_t c)
    {
        const auto it = Index.constFind(c);
        if (it != Index.constEnd())
            return *it;
        const int i = int(Codes.size());
        Index.insert(c, i);
        Codes.push_back(c);
        return i;
    }
    int Count() const { return int((Codes.size() + kCodesPerFont - 1) / kCodesPerFont); }
};

QByteArray ToUnicodeCMap(const std::vector<char32_t> &codes, size_t from, size_t to)
{
    QByteArray s = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                   "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                   "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                   "1 begincodespacerange\n<00> <FF>\nendcodespacerange\n";
    for (size_t i = from; i < to; i += 100) {
        const size_t n = std::min<size_t>(100, to - i);
        s += QByteArray::number(qulonglong(n)) + " beginbfchar\n";
        for (size_t k = i; k < i + n; ++k)
            s += '<' + Hex(uint(k - from), 2) + "> <" + Utf16Hex(codes[k]) + ">\n";
        s += "endbfchar\n";
    }
    s += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return s;
}

// The stream object of `data`, compressed; `entries` go into its dictionary.
QByteArray StreamObject(const QByteArray &data, const QByteArray &entries = {})
{
    const QByteArray z = qCompress(data).mid(4); // a zlib stream without Qt's length prefix
    return "<< " + entries + "/Length " + QByteArray::number(z.size()) + " /Filter /FlateDecode >>\nstream\n" + z +
           "\nendstream";
}

// The objects a resource dictionary names under /XObject.
std::vector<int> XObjectsOf(const QByteArray &resources)
{
    std::vector<int> refs;
    const qsizetype at = resources.indexOf("/XObject");
    if (at < 0)
        return refs;
    const qsizetype open = resources.indexOf("<<", at), close = resources.indexOf(">>", at);
    if (open < 0 || close < open)
        return refs;
    static const QRegularExpression refRe(QStringLiteral("/\\S+\\s+(\\d+)\\s+0\\s+R"));
    for (auto it = refRe.globalMatch(QString::fromLatin1(resources.mid(open + 2, close - open - 2))); it.hasNext();)
        refs.push_back(it.next().captured(1).toInt());
    return refs;
}

// The glyph a picture object of Qt's stands in for, -1 when it is another
// picture. Only the head of a picture is read unless it has the stand-ins'
// size.
int StandInGlyph(TPdfReader &pdf, int n)
{
    const QByteArray head = pdf.Head(n, 512);
    const qsizetype streamAt = head.indexOf("stream");
    if (streamAt < 0)
        return -1;
    const QByteArray dict = head.left(streamAt).simplified();
    if (!dict.contains("/Subtype /Image") || !dict.contains("/Width 2 ") || !dict.contains("/Height 1 ") ||
        !dict.contains("/ColorSpace /DeviceRGB") || !dict.contains("/BitsPerComponent 8"))
        return -1;
    qsizetype data = streamAt + 6;
    if (head.mid(data, 2) == "\r\n")
        data += 2;
    else if (data < head.size() && head.at(data) == '\n')
        ++data;
    const qsizetype end = head.indexOf("endstream", data);
    if (end < 0)
        return -1;
    QByteArray bytes = head.mid(data, end - data);
    if (dict.contains("/FlateDecode")) {
        static const QByteArray kSize("\0\0\0\6", 4); // qUncompress's prefix: the size expected
        bytes = qUncompress(kSize + bytes);
    } else {
        bytes.truncate(6);
    }
    return GlyphOfStandIn(bytes);
}

// A glyph's outline as the content of its form: its units are the glyph's,
// y downwards, filled by the non-zero rule in the colour of the moment.
QByteArray GlyphForm(const QPainterPath &outline)
{
    QByteArray s;
    s.reserve(outline.elementCount() * 24);
    bool open = false;
    auto point = [&](const QPainterPath::Element &e) { s += Num(e.x) + ' ' + Num(e.y) + ' '; };
    for (int i = 0; i < outline.elementCount(); ++i) {
        const QPainterPath::Element e = outline.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            if (open)
                s += "h\n";
            point(e);
            s += "m\n";
            open = true;
            break;
        case QPainterPath::LineToElement:
            point(e);
            s += "l\n";
            break;
        case QPainterPath::CurveToElement:
            if (i + 2 >= outline.elementCount())
                return s + "n\n"; // a broken curve: nothing is filled
            point(e);
            point(outline.elementAt(i + 1));
            point(outline.elementAt(i + 2));
            s += "c\n";
            i += 2;
            break;
        default:
            break;
        }
    }
    return s + (open ? "h\nf\n" : "");
}

// The form object of a glyph's outline. Its stand-in fills the unit square
// from its top left corner, y upwards: the form's units are the glyph's.
QByteArray OutlineFormObject(const QPainterPath &outline)
{
    const QRectF ink = outline.controlPointRect().adjusted(-1, -1, 1, 1);
    return StreamObject(GlyphForm(outline), "/Type /XObject /Subtype /Form /BBox [" + Num(ink.left()) + ' ' +
                                                Num(ink.top()) + ' ' + Num(ink.right()) + ' ' + Num(ink.bottom()) +
                                                "] /Matrix [1 0 0 -1 0 1] /Resources << >> ");
}

} // namespace

struct TPdfCompletion::TState {
    TState(const QString &file, std::vector<TPdfTextLine> lines, int dpi, std::vector<TPdfGlyphForm> glyphs)
        : F(file), Pdf(F), Lines(std::move(lines)), Dpi(dpi), Glyphs(std::move(glyphs))
    {
    }

    bool Begin(QString *why);
    bool Page(size_t p, QString *why);
    bool End(QString *why);
    QByteArray WordFormObject(const TPdfGlyphForm &word);
    void Put(int n, const QByteArray &objectBody)
    {
        Written.insert(n, Base + Update.size());
        Update += QByteArray::number(n) + " 0 obj\n" + objectBody + "\nendobj\n";
    }

    QFile F;
    TPdfReader Pdf;
    const std::vector<TPdfTextLine> Lines;
    const int Dpi;
    const std::vector<TPdfGlyphForm> Glyphs;
    std::vector<int> Pages;
    size_t NextPage = 0;
    // the characters of each page, and the fonts they need
    TLayerFonts Fonts;
    QMap<int, std::vector<const TPdfTextLine *>> ByPage;
    qint64 Base = 0;
    QByteArray Update = "\n";
    QMap<int, qint64> Written; // object -> offset
    int Next = 0;
    QByteArray FontRefs;
    int Save = 0;
    QHash<int, bool> ResourcesDone, ResourcesScanned;
    std::set<int> Pictures;
    // the glyphs' forms found among the pictures (index -> object); those
    // the words' forms place, named "/g<index>" in the resources they share
    QHash<int, int> FormOf;
    std::set<int> Placed;
    int Shared = 0;
};

QByteArray TPdfCompletion::TState::WordFormObject(const TPdfGlyphForm &word)
{
    if (Shared == 0)
        Shared = Next++;
    // The word's stand-in fills the unit square from its top left corner,
    // y upwards: the form's units are the word's with y turned, in which
    // a glyph's form (y turned as well) is moved by its offset alone.
    QByteArray content;
    content.reserve(qsizetype(word.Parts.size()) * 32);
    QRectF ink;
    for (const TPdfGlyphForm::TPart &part : word.Parts) {
        if (part.Form < 0 || size_t(part.Form) >= Glyphs.size() || !Glyphs[size_t(part.Form)].Parts.empty())
            continue;
        Placed.insert(part.Form);
        ink |= Glyphs[size_t(part.Form)].Outline.controlPointRect().translated(part.At);
        content += "q 1 0 0 1 " + Num(part.At.x()) + ' ' + Num(-part.At.y()) + " cm /g" +
                   QByteArray::number(part.Form) + " Do Q\n";
    }
    ink.adjust(-1, -1, 1, 1);
    return StreamObject(content, "/Type /XObject /Subtype /Form /BBox [" + Num(ink.left()) + ' ' +
                                     Num(1 - ink.bottom()) + ' ' + Num(ink.right()) + ' ' + Num(1 - ink.top()) +
                                     "] /Resources " + QByteArray::number(Shared) + " 0 R ");
}

bool TPdfCompletion::TState::Begin(QString *why)
{
    if (Dpi <= 0)
        return TPdfReader::Fail(why, QStringLiteral("no resolution"));
    if (!F.open(QIODevice::ReadWrite))
        return TPdfReader::Fail(why, F.errorString());
    if (!Pdf.ReadTrailer(why))
        return false;
    QByteArray body;
    if (!Pdf.Object(Pdf.Root, body, why))
        return false;
    const int pagesRef = RefOf(body, "Pages");
    if (!Pdf.Object(pagesRef, body, why))
        return false;
    static const QRegularExpression kidsRe(QStringLiteral("/Kids\\s*\\[([^\\]]*)\\]"));
    const auto kids = kidsRe.match(QString::fromLatin1(body));
    if (!kids.hasMatch())
        return TPdfReader::Fail(why, QStringLiteral("a page tree without /Kids"));
    static const QRegularExpression refRe(QStringLiteral("(\\d+)\\s+0\\s+R"));
    for (auto it = refRe.globalMatch(kids.captured(1)); it.hasNext();)
        Pages.push_back(it.next().captured(1).toInt());

    for (const TPdfTextLine &l : Lines) {
        if (l.Page < 0 || size_t(l.Page) >= Pages.size())
            return TPdfReader::Fail(why, QStringLiteral("text on page %1 of %2").arg(l.Page + 1).arg(Pages.size()));
        ByPage[l.Page].push_back(&l);
        for (const TPdfTextChar &c : l.Chars)
            Fonts.Of(c.Code);
    }

    Base = F.size();
    Next = Pdf.Size;
    // the fonts: an empty glyph 1000 units wide for every code
    const int glyph = Lines.empty() ? 0 : Next++;
    if (glyph > 0)
        Put(glyph, StreamObject("1000 0 d0\n"));
    for (int k = 0; k < Fonts.Count(); ++k) {
        const size_t from = size_t(k) * kCodesPerFont;
        const size_t to = std::min(Fonts.Codes.size(), from + kCodesPerFont);
        const int cmap = Next++;
        Put(cmap, StreamObject(ToUnicodeCMap(Fonts.Codes, from, to)));
        QByteArray procs, names, widths;
        for (size_t i = from; i < to; ++i) {
            const QByteArray name = GlyphName(Fonts.Codes[i]);
            procs += '/' + name + ' ' + QByteArray::number(glyph) + " 0 R ";
            names += '/' + name + ' ';
            widths += "1000 ";
        }
        const int font = Next++;
        Put(font, "<< /Type /Font /Subtype /Type3 /FontBBox [0 -250 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0]\n"
                  "/CharProcs << " + procs + ">>\n/Encoding << /Type /Encoding /Differences [0 " + names + "] >>\n"
                  "/FirstChar 0 /LastChar " + QByteArray::number(qulonglong(to - from - 1)) +
                  " /Widths [" + widths + "]\n/ToUnicode " + QByteArray::number(cmap) + " 0 R /Resources << >> >>");
        FontRefs += "/BLT" + QByteArray::number(k) + ' ' + QByteArray::number(font) + " 0 R\n";
    }

    // a stream that saves the graphics state before each page's own content
    Save = Lines.empty() ? 0 : Next++;
    if (Save > 0)
        Put(Save, "<< /Length 2 >>\nstream\nq\n\nendstream");
    return true;
}

bool TPdfCompletion::TState::Page(size_t p, QString *why)
{
    const double k = 72.0 / Dpi;
    static const QRegularExpression boxRe(
        QStringLiteral("/MediaBox\\s*\\[\\s*([-\\d.]+)\\s+([-\\d.]+)\\s+([-\\d.]+)\\s+([-\\d.]+)\\s*\\]"));
    const int pageRef = Pages[p];
    QByteArray page;
    if (!Pdf.Object(pageRef, page, why))
        return false;
    const auto box = boxRe.match(QString::fromLatin1(page));
    const int contents = RefOf(page, "Contents"), resources = RefOf(page, "Resources");
    if (!box.hasMatch() || contents <= 0 || resources <= 0)
        return TPdfReader::Fail(why, QStringLiteral("page object %1 is not as expected").arg(pageRef));
    const double left = box.captured(1).toDouble(), bottom = box.captured(2).toDouble();
    const double right = box.captured(3).toDouble(), top = box.captured(4).toDouble();
    // The page in whole dots from its top down: Ghostscript lays its dots
    // out from the page's foot, poppler from its head, and only a page of
    // whole dots puts both grids on the dots the label was drawn on.
    const double dots = std::ceil((top - bottom) / k - 1e-6);
    QString newPage = QString::fromLatin1(page);
    newPage.replace(boxRe, QStringLiteral("/MediaBox [%1 %2 %3 %4]")
                               .arg(QString::fromLatin1(Num(left)), QString::number(top - dots * k, 'f', 6),
                                    QString::fromLatin1(Num(right)), QString::fromLatin1(Num(top))));
    const auto on = ByPage.constFind(int(p));
    if (on != ByPage.constEnd()) {
        // the page's dots to its points, y upwards
        const QTransform toPdf(k, 0, 0, -k, 0, top);
        QByteArray text = "Q\nq\nBT\n3 Tr\n";
        int font = -1;
        double height = -1, scale = -1;
        for (const TPdfTextLine *l : *on) {
            // A character is placed where the one before it ended
            // (each takes its advance through its horizontal scale);
            // the text matrix is set only where a line starts or a
            // character does not follow on.
            double at = std::numeric_limits<double>::quiet_NaN();
            for (const TPdfTextChar &c : l->Chars) {
                const int index = Fonts.Of(c.Code);
                if (index / kCodesPerFont != font || l->Height != height) {
                    font = index / kCodesPerFont;
                    height = l->Height;
                    text += "/BLT" + QByteArray::number(font) + ' ' + Num(height) + " Tf\n";
                }
                if (!(std::abs(c.X - at) < 1e-3)) {
                    // text space: x along the baseline from the character's left edge, y upwards
                    const QTransform m = QTransform(1, 0, 0, -1, c.X, l->Baseline) * l->ToDevice * toPdf;
                    text += Num(m.m11()) + ' ' + Num(m.m12()) + ' ' + Num(m.m21()) + ' ' + Num(m.m22()) + ' ' +
                            Num(m.dx()) + ' ' + Num(m.dy()) + " Tm\n";
                }
                const double z = height > 0 ? std::max(0.01, 100.0 * c.Advance / height) : 100;
                if (z != scale) {
                    scale = z;
                    text += Num(z) + " Tz ";
                }
                text += '<' + Hex(uint(index % kCodesPerFont), 2) + "> Tj\n";
                at = c.X + (height > 0 ? height * scale / 100 : c.Advance);
            }
        }
        text += "ET\nQ\n";
        const int layer = Next++;
        Put(layer, StreamObject(text));
        static const QRegularExpression contentsRe(QStringLiteral("/Contents\\s+\\d+\\s+0\\s+R"));
        newPage.replace(contentsRe,
                        QStringLiteral("/Contents [%1 0 R %2 0 R %3 0 R]").arg(Save).arg(contents).arg(layer));
        if (!ResourcesDone.contains(resources)) {
            ResourcesDone.insert(resources, true);
            QByteArray res;
            if (!Pdf.Object(resources, res, why))
                return false;
            const qsizetype at = res.indexOf("/Font <<");
            if (at >= 0)
                res.insert(at + 8, "\n" + FontRefs);
            else if (res.startsWith("<<"))
                res.insert(2, "\n/Font <<\n" + FontRefs + ">>\n");
            else
                return TPdfReader::Fail(why, QStringLiteral("resources %1 are not a dictionary").arg(resources));
            Put(resources, res);
        }
    }
    Put(pageRef, newPage.toLatin1());
    // the glyphs' stand-ins among the page's pictures become their outlines
    if (!Glyphs.empty() && !ResourcesScanned.contains(resources)) {
        ResourcesScanned.insert(resources, true);
        QByteArray res;
        if (!Pdf.Object(resources, res, why))
            return false;
        for (const int object : XObjectsOf(res)) {
            if (Written.contains(object) || !Pictures.insert(object).second)
                continue;
            const int g = StandInGlyph(Pdf, object);
            if (g < 0 || size_t(g) >= Glyphs.size())
                continue;
            const TPdfGlyphForm &form = Glyphs[size_t(g)];
            if (form.Parts.empty()) {
                FormOf.insert(g, object);
                Put(object, OutlineFormObject(form.Outline));
            } else {
                Put(object, WordFormObject(form));
            }
        }
    }
    return true;
}

bool TPdfCompletion::TState::End(QString *why)
{
    // the glyphs the words' forms place, a form of its own for one no page
    // drew alone
    if (Shared > 0) {
        QByteArray names;
        for (const int g : Placed) {
            auto at = FormOf.constFind(g);
            if (at == FormOf.constEnd()) {
                at = FormOf.insert(g, Next++);
                Put(*at, OutlineFormObject(Glyphs[size_t(g)].Outline));
            }
            names += "/g" + QByteArray::number(g) + ' ' + QByteArray::number(*at) + " 0 R\n";
        }
        Put(Shared, "<< /XObject <<\n" + names + ">> >>");
    }
    // the cross-reference section of the update, in runs of consecutive objects
    const qint64 xrefAt = Base + Update.size();
    Update += "xref\n";
    for (auto it = Written.constBegin(); it != Written.constEnd();) {
        auto run = it;
        int count = 0;
        while (run != Written.constEnd() && run.key() == it.key() + count)
            ++run, ++count;
        Update += QByteArray::number(it.key()) + ' ' + QByteArray::number(count) + '\n';
        for (; it != run; ++it)
            Update += QByteArray::number(*it).rightJustified(10, '0') + " 00000 n \n";
    }
    Update += "trailer\n<< /Size " + QByteArray::number(Next) + " /Root " + QByteArray::number(Pdf.Root) + " 0 R";
    if (Pdf.Info > 0)
        Update += " /Info " + QByteArray::number(Pdf.Info) + " 0 R";
    Update += " /Prev " + QByteArray::number(Pdf.XrefAt) + " >>\nstartxref\n" + QByteArray::number(xrefAt) +
              "\n%%EOF\n";

    if (!F.seek(Base) || F.write(Update) != Update.size() || !F.flush()) {
        const QString reason = F.errorString();
        F.resize(Base);
        return TPdfReader::Fail(why, reason);
    }
    return true;
}

TPdfCompletion::TPdfCompletion(const QString &file, std::vector<TPdfTextLine> lines, int dpi,
                               std::vector<TPdfGlyphForm> glyphs)
    : FState(std::make_unique<TState>(file, std::move(lines), dpi, std::move(glyphs)))
{
}

TPdfCompletion::~TPdfCompletion() = default;

bool TPdfCompletion::Step(int pages)
{
    if (FDone)
        return false;
    TState &s = *FState;
    bool ok = true;
    if (!FBegun) {
        FBegun = true;
        ok = s.Begin(&FWhy);
    }
    for (int n = 0; ok && n < pages && s.NextPage < s.Pages.size(); ++n)
        ok = s.Page(s.NextPage++, &FWhy);
    if (ok && s.NextPage < s.Pages.size())
        return true;
    if (ok)
        ok = s.End(&FWhy);
    FDone = true;
    FFailed = !ok;
    FState.reset(); // the file closed, the update freed
    return false;
}

bool CompletePdfFile(const QString &file, const std::vector<TPdfTextLine> &lines, int dpi, QString *why,
                     const std::vector<TPdfGlyphForm> &glyphs)
{
    TPdfCompletion completion(file, lines, dpi, glyphs);
    while (completion.Step(std::numeric_limits<int>::max())) {
    }
    if (completion.Failed() && why)
        *why = completion.Why();
    return !completion.Failed();
}
