#pragma once
// The SVG icon lists of the image store: list n (1 ... 22) holds the pictures
// of category n, built into the program. A list gives each picture's SVG text
// and draws it at the list's icon size.

#include <QIcon>
#include <QString>
#include <QStringList>

class TSvgIconImageList {
public:
    // The pictures of the resource folder ":/imagestore/<folder>", in name order.
    TSvgIconImageList(QString name, const QString &folder);

    const QString &Name() const { return FName; }
    int Count() const { return int(FFiles.size()); }
    int Size() const { return FSize; }
    void SetSize(int size) { FSize = size; }
    // The SVG text of a picture; empty for an index outside the list.
    QString SvgText(int index) const;
    // A picture drawn at the list's size.
    QIcon Icon(int index) const;

private:
    QString FName;
    QStringList FFiles;
    int FSize = 16;
};

// The list named "SVGIconImageList" + n, for n = 1 ... 22; none for another n.
TSvgIconImageList *SVGIconImageList(int n);
constexpr int kSvgIconImageLists = 22;
