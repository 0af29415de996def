/*
 * Lists the SVG files of one resource folder, sorted by name, and renders an entry on request as a
 * square icon FSize pixels wide on white. SVGIconImageList(n) creates list n on first use from the
 * folder named by n in two digits, so 3 uses "03", and keeps it for the rest of the program.
 */
#include "automation/kit/USvgIconList.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <array>
#include <memory>

TSvgIconImageList::TSvgIconImageList(QString name, const QString &folder) : FName(std::move(name))
{
    const QDir dir(QStringLiteral(":/imagestore/") + folder);
    for (const QString &f : dir.entryList({QStringLiteral("*.svg")}, QDir::Files, QDir::Name))
        FFiles << dir.filePath(f);
}

QString TSvgIconImageList::SvgText(int index) const
{
    if (index < 0 || index >= Count())
        return QString();
    QFile f(FFiles[index]);
    // Empty when the index is out of range or the file cannot be read.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QIcon TSvgIconImageList::Icon(int index) const
{
    QSvgRenderer renderer(SvgText(index).toUtf8());
    QPixmap pm(FSize, FSize);
    pm.fill(Qt::white);
    // An empty or invalid SVG still gives a plain white square.
    if (renderer.isValid()) {
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        renderer.render(&p, QRectF(0, 0, FSize, FSize));
    }
    return QIcon(pm);
}

TSvgIconImageList *SVGIconImageList(int n)
{
    static std::array<std::unique_ptr<TSvgIconImageList>, kSvgIconImageLists> lists;
    // Lists are numbered from 1, and any other number gives null.
    if (n < 1 || n > kSvgIconImageLists)
        return nullptr;
    auto &list = lists[size_t(n - 1)];
    if (!list)
        list = std::make_unique<TSvgIconImageList>(QStringLiteral("SVGIconImageList%1").arg(n),
                                                   QStringLiteral("%1").arg(n, 2, 10, QChar(u'0')));
    return list.get();
}
