// Makes the image store's pictures: black-and-white SVGs a label printer
// prints crisply. Run by hand, not a test:
//
//   gen_image_store <manifest> <output folder>
//
// The manifest (tests/tools/image_store.txt) lists, per category, the pictures
// in order. Glyph pictures are the outlines of the monochrome glyphs of
// Symbola (fonts-symbola), written as paths; some are set into a warning
// triangle, a prohibition circle, a mandatory disc or a safe-condition square.
// Clipart pictures are drawings of openclipart-svg (public domain), rendered,
// reduced to black and white and traced into outlines with potrace. The tool
// writes one folder per category ("01" ... "22", files "001.svg" ...) and
// SOURCES.txt naming each picture's source.
//
// Manifest lines ("#" starts a comment):
//   [NN]                     the category that follows
//   g <code points>          one picture per code point: "1F4C1", "2460-2473",
//                            each filling the picture
//   c <code points>          the same, set as type at one size on one baseline
//   t <text>                 one picture of a short text ("kg", "m²")
//   warn|ban|must|safe <cp>  a glyph in a sign
//   oc <path>                a clipart file below /usr/share/openclipart/svg

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QRawFont>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>
#include <map>

namespace {

const QString kSymbola = QStringLiteral("/usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf");
const QString kClipart = QStringLiteral("/usr/share/openclipart/svg/");
constexpr double kBox = 100; // the pictures' view box: 0 0 100 100

QString Num(double v) { return QString::number(std::round(v * 10) / 10, 'f', 1).remove(QRegularExpression("\\.0$")); }

QString PathData(const QPainterPath &p)
{
    QString d;
    for (int i = 0; i < p.elementCount(); ++i) {
        const QPainterPath::Element e = p.elementAt(i);
        if (e.isMoveTo())
            d += QStringLiteral("M%1 %2").arg(Num(e.x), Num(e.y));
        else if (e.isLineTo())
            d += QStringLiteral("L%1 %2").arg(Num(e.x), Num(e.y));
        else if (e.type == QPainterPath::CurveToElement) {
            const auto c2 = p.elementAt(i + 1), to = p.elementAt(i + 2);
            d += QStringLiteral("C%1 %2 %3 %4 %5 %6")
                     .arg(Num(e.x), Num(e.y), Num(c2.x), Num(c2.y), Num(to.x), Num(to.y));
            i += 2;
        }
    }
    return d;
}

QRawFont &Font()
{
    static QRawFont font(kSymbola, 1000);
    return font;
}

// The outline of a text in Symbola, or an empty path when a character is missing.
QPainterPath TextPath(const QString &text, QString *missing)
{
    QRawFont &f = Font();
    QPainterPath path;
    double x = 0;
    for (uint cp : text.toUcs4()) {
        const QString ch = QString::fromUcs4(reinterpret_cast<const char32_t *>(&cp), 1);
        if (!f.supportsCharacter(cp)) {
            *missing += QStringLiteral("U+%1 ").arg(cp, 4, 16, QChar(u'0')).toUpper();
            continue;
        }
        const QList<quint32> glyphs = f.glyphIndexesForString(ch);
        for (quint32 g : glyphs) {
            path.addPath(f.pathForGlyph(g).translated(x, 0));
            const QList<QPointF> adv = f.advancesForGlyphIndexes({g});
            x += adv.value(0).x();
        }
    }
    return path;
}

// The path scaled into the rectangle, centred, keeping its proportions.
QPainterPath Fit(const QPainterPath &p, const QRectF &into)
{
    const QRectF b = p.boundingRect();
    if (b.isEmpty())
        return p;
    const double s = std::min(into.width() / b.width(), into.height() / b.height());
    QTransform t;
    t.translate(into.center().x(), into.center().y());
    t.scale(s, s);
    t.translate(-b.center().x(), -b.center().y());
    return t.map(p);
}

QString Svg(const QString &body)
{
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" viewBox=\"0 0 100 100\">") +
           body + QStringLiteral("</svg>\n");
}

QString Path(const QPainterPath &p, const char *fill = "#000", bool evenOdd = false)
{
    return QStringLiteral("<path fill=\"%1\"%2 d=\"%3\"/>")
        .arg(QLatin1String(fill), evenOdd ? QStringLiteral(" fill-rule=\"evenodd\"") : QString(), PathData(p));
}

QString GlyphPicture(const QString &text, const QString &kind, QString *missing)
{
    const QPainterPath glyph = TextPath(text, missing);
    if (glyph.isEmpty())
        return QString();
    if (kind == u"g")
        return Svg(Path(Fit(glyph, QRectF(6, 6, 88, 88))));
    if (kind == u"c" || kind == u"t") {
        // set as type: capitals 56 high on a baseline at 78, so superscripts,
        // punctuation and lower case keep their size and place in the line;
        // narrowed about the baseline when too wide
        const double cap = Font().capHeight();
        double s = 56 / cap;
        const QRectF b = glyph.boundingRect();
        const double advance = Font().advancesForGlyphIndexes(Font().glyphIndexesForString(text)).value(0).x();
        const double width = text.toUcs4().size() == 1 ? std::max(advance, b.right()) : b.right();
        if (width * s > 94)
            s = 94 / width;
        QTransform t;
        t.translate(50, 78);
        t.scale(s, s);
        t.translate(-width / 2, 0);
        return Svg(Path(t.map(glyph)));
    }
    if (kind == u"warn") {
        // a triangle with a black border, the glyph inside
        QPainterPath ring;
        ring.moveTo(50, 4);
        ring.lineTo(97, 90);
        ring.lineTo(3, 90);
        ring.closeSubpath();
        ring.moveTo(50, 20);
        ring.lineTo(84, 82);
        ring.lineTo(16, 82);
        ring.closeSubpath();
        return Svg(Path(ring, "#000", true) + Path(Fit(glyph, QRectF(33, 44, 34, 33))));
    }
    if (kind == u"ban") {
        // the glyph under a ring and a slash
        QPainterPath ring;
        ring.addEllipse(QPointF(50, 50), 47, 47);
        ring.addEllipse(QPointF(50, 50), 39, 39);
        QPainterPath bar;
        bar.addRect(QRectF(-40, -4.5, 80, 9));
        bar = QTransform().translate(50, 50).rotate(45).map(bar);
        // a white band each side of the slash keeps the glyph apart from it
        QPainterPath gap;
        gap.addRect(QRectF(-39, -10, 78, 20));
        gap = QTransform().translate(50, 50).rotate(45).map(gap);
        return Svg(Path(Fit(glyph, QRectF(24, 24, 52, 52))) + Path(gap, "#fff") + Path(ring, "#000", true) +
                   Path(bar));
    }
    if (kind == u"must") {
        QPainterPath disc;
        disc.addEllipse(QPointF(50, 50), 47, 47);
        return Svg(Path(disc) + Path(Fit(glyph, QRectF(20, 20, 60, 60)), "#fff"));
    }
    if (kind == u"safe") {
        QPainterPath square;
        square.addRoundedRect(QRectF(3, 3, 94, 94), 8, 8);
        return Svg(Path(square) + Path(Fit(glyph, QRectF(16, 16, 68, 68)), "#fff"));
    }
    return QString();
}

// The creator and title a clipart file names in its metadata.
QString ClipartCredit(const QByteArray &svg)
{
    auto grab = [&](const char *outer) {
        const QRegularExpression re(QStringLiteral("<dc:%1>\\s*<cc:Agent[^>]*>\\s*<dc:title>([^<]*)</dc:title>")
                                        .arg(QLatin1String(outer)));
        return re.match(QString::fromUtf8(svg)).captured(1).trimmed();
    };
    const QRegularExpression titleRe(QStringLiteral("<dc:title>([^<]*)</dc:title>"));
    const QString title = titleRe.match(QString::fromUtf8(svg)).captured(1).trimmed();
    QString creator = grab("creator");
    if (creator.isEmpty())
        creator = grab("publisher");
    return QStringLiteral("\"%1\" by %2").arg(title, creator.isEmpty() ? QStringLiteral("unknown") : creator);
}

// Renders a clipart file, reduces it to black and white and traces it.
QString ClipartPicture(const QString &file, QString *error)
{
    QSvgRenderer renderer(file);
    if (!renderer.isValid()) {
        *error = QStringLiteral("not readable");
        return QString();
    }
    constexpr int size = 480;
    QSizeF s = renderer.defaultSize();
    if (s.isEmpty())
        s = renderer.viewBoxF().size();
    auto render = [&](const QRectF &target) {
        QImage img(size, size, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        renderer.render(&p, target);
        return img;
    };
    // first the whole drawing, then again with its dark part filling the picture
    const double k = size * 0.94 / std::max(s.width(), s.height());
    QRectF target(QPointF((size - s.width() * k) / 2, (size - s.height() * k) / 2), s * k);
    QImage img = render(target);
    QRect ink;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (qGray(img.pixel(x, y)) < 128)
                ink |= QRect(x, y, 1, 1);
    if (ink.isEmpty()) {
        *error = QStringLiteral("nothing dark to trace");
        return QString();
    }
    const double z = size * 0.94 / std::max(ink.width(), ink.height());
    const QPointF inkCentre = QRectF(ink).center();
    target = QRectF((target.left() - inkCentre.x()) * z + size / 2.0, (target.top() - inkCentre.y()) * z + size / 2.0,
                    target.width() * z, target.height() * z);
    img = render(target);
    QTemporaryDir dir;
    const QString pbm = dir.filePath(QStringLiteral("in.pbm")), out = dir.filePath(QStringLiteral("out.svg"));
    // a bitmap for potrace: bit 1 (black) where the drawing is darker than middle grey
    {
        QFile f(pbm);
        f.open(QIODevice::WriteOnly);
        f.write(QStringLiteral("P4\n%1 %1\n").arg(size).toLatin1());
        for (int y = 0; y < size; ++y) {
            QByteArray row((size + 7) / 8, 0);
            for (int x = 0; x < size; ++x)
                if (qGray(img.pixel(x, y)) < 128)
                    row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
            f.write(row);
        }
    }
    QProcess potrace;
    potrace.start(QStringLiteral("potrace"),
                  {QStringLiteral("-s"), QStringLiteral("--flat"), QStringLiteral("-t"), QStringLiteral("8"),
                   QStringLiteral("-O"), QStringLiteral("0.8"), QStringLiteral("-u"), QStringLiteral("1"),
                   QStringLiteral("-o"), out, pbm});
    if (!potrace.waitForFinished(60000) || potrace.exitCode() != 0) {
        *error = QStringLiteral("potrace failed (is it installed?)");
        return QString();
    }
    QFile f(out);
    f.open(QIODevice::ReadOnly);
    const QString traced = QString::fromUtf8(f.readAll());
    const QRegularExpression group(QStringLiteral("<g transform=\"([^\"]*)\"[^>]*>(.*)</g>"),
                                   QRegularExpression::DotMatchesEverythingOption);
    const auto m = group.match(traced);
    if (!m.hasMatch()) {
        *error = QStringLiteral("no traced outline");
        return QString();
    }
    QString paths = m.captured(2);
    paths.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
    // potrace's coordinates are in its own units of the 480-pixel picture
    return Svg(QStringLiteral("<g transform=\"scale(%1) %2\" fill=\"#000\">%3</g>")
                   .arg(QString::number(kBox / size, 'g', 6), m.captured(1), paths.trimmed()));
}

QList<uint> CodePoints(const QString &spec)
{
    QList<uint> out;
    for (const QString &part : spec.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList ends = part.split(u'-');
        const uint a = ends[0].toUInt(nullptr, 16), b = ends.value(1, ends[0]).toUInt(nullptr, 16);
        for (uint cp = a; cp <= b; ++cp)
            out << cp;
    }
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: gen_image_store <manifest> <output folder>\n");
        return 2;
    }
    QFile manifest(QString::fromLocal8Bit(argv[1]));
    if (!manifest.open(QIODevice::ReadOnly | QIODevice::Text) || !Font().isValid()) {
        std::fprintf(stderr, "cannot read the manifest or the Symbola font\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[2]));
    std::map<int, QStringList> pictures, sources;
    int category = 0, failures = 0;
    QTextStream in(&manifest);
    while (!in.atEnd()) {
        QString line = in.readLine();
        line = line.left(line.indexOf(u'#') < 0 ? line.size() : line.indexOf(u'#')).trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith(u'[')) {
            category = line.mid(1, line.indexOf(u']') - 1).toInt();
            continue;
        }
        const QString kind = line.section(u' ', 0, 0), arg = line.section(u' ', 1).trimmed();
        auto add = [&](const QString &svg, const QString &source) {
            pictures[category] << svg;
            sources[category] << source;
        };
        if (kind == u"oc") {
            QString error;
            const QString svg = ClipartPicture(kClipart + arg, &error);
            QFile src(kClipart + arg);
            src.open(QIODevice::ReadOnly);
            if (svg.isEmpty()) {
                std::fprintf(stderr, "[%02d] %s: %s\n", category, qPrintable(arg), qPrintable(error));
                ++failures;
            } else {
                add(svg, QStringLiteral("openclipart-svg %1, %2 (public domain)").arg(arg, ClipartCredit(src.readAll())));
            }
            continue;
        }
        QList<QString> texts;
        if (kind == u"t")
            texts << arg;
        else
            for (uint cp : CodePoints(arg))
                texts << QString::fromUcs4(reinterpret_cast<const char32_t *>(&cp), 1);
        for (const QString &text : texts) {
            QString missing;
            const QString svg = GlyphPicture(text, kind, &missing);
            if (svg.isEmpty() || !missing.isEmpty()) {
                std::fprintf(stderr, "[%02d] %s %s: not in Symbola %s\n", category, qPrintable(kind),
                             qPrintable(text), qPrintable(missing));
                ++failures;
                continue;
            }
            QString cps;
            for (uint cp : text.toUcs4())
                cps += QStringLiteral("U+%1 ").arg(cp, 4, 16, QChar(u'0')).toUpper();
            add(svg, QStringLiteral("Symbola %1%2").arg(cps.trimmed(), kind == u"g" || kind == u"c" || kind == u"t" ? QString() : QStringLiteral(" in a ") + kind + QStringLiteral(" sign")));
        }
    }
    QFile list(out.filePath(QStringLiteral("SOURCES.txt")));
    list.open(QIODevice::WriteOnly | QIODevice::Text);
    QTextStream listOut(&list);
    listOut << "Sources of the image store's pictures (made by tests/tools/gen_image_store from\n"
               "tests/tools/image_store.txt). Licences: LICENSE.txt.\n";
    for (const auto &[cat, svgs] : pictures) {
        const QString folder = QStringLiteral("%1").arg(cat, 2, 10, QChar(u'0'));
        QDir(out.filePath(folder)).removeRecursively();
        out.mkpath(folder);
        for (int i = 0; i < svgs.size(); ++i) {
            const QString name = QStringLiteral("%1/%2.svg").arg(folder).arg(i + 1, 3, 10, QChar(u'0'));
            QFile f(out.filePath(name));
            f.open(QIODevice::WriteOnly);
            f.write(svgs[i].toUtf8());
            listOut << name << '\t' << sources[cat][i] << '\n';
        }
        std::printf("[%s] %lld pictures\n", qPrintable(folder), qlonglong(svgs.size()));
    }
    return failures ? 1 : 0;
}
