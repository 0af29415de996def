#pragma once
// Image routines the picture and PDF items share: quarter turns and flips of a
// bitmap, the embedded forms of pictures and SVG drawings in label files, and
// the black-and-white reduction.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <cstdint>
#include <memory>

class QSvgRenderer;

// A raster picture as an item keeps it: the file's bytes in their own format
// (what the label file embeds) and the decoded image (null when the bytes
// could not be decoded; the bytes are kept so that saving loses nothing).
struct TPicImage {
    QByteArray Data;
    QImage Image;
    // The embedded form the picture was read from (empty when it was not
    // read from one), and the one PictureToText made of Data, kept once made:
    // a picture is compressed at most once however often it is written.
    QString ReadText;
    bool WasRead = false;
    mutable QString MadeText;
    mutable bool Made = false;
    bool IsEmpty() const { return Data.isEmpty(); }
};

// An SVG drawing: its text and, when the text is a valid drawing, its renderer.
struct TSvgImage {
    TSvgImage();
    ~TSvgImage();
    TSvgImage(TSvgImage &&) noexcept;
    TSvgImage &operator=(TSvgImage &&) noexcept;
    QString Text;
    std::unique_ptr<QSvgRenderer> Renderer;
    bool IsValid() const;
};

// Largest picture or PDF file, and largest inflated embedded picture, taken.
constexpr qsizetype kMaxPictureBytes = qsizetype(256) * 1024 * 1024;

// Turns or flips the bitmap in place. Kind 0 leaves it alone; 1 is a quarter
// turn counter-clockwise, 2 a half turn, 3 a quarter turn clockwise, 4 a mirror
// left to right, 5 a mirror top to bottom; any other kind leaves it alone.
// The result is 32 bits per pixel.
void RotateBitmapQuarter(QImage &bitmap, int kind);

// The picture's bytes in a zlib stream (default level) as Base64, 76
// characters a line, lines separated by CR LF. An empty picture gives the
// stream of no bytes.
QString PictureToText(const TPicImage &picture);
// How many times PictureToText has compressed a picture since the program started.
int64_t PicturesCompressed();
// The picture as an undo point keeps it: the form it was read from, else
// PictureToText's. Either reads back as the same picture.
QString PictureStateText(const TPicImage &picture);
// Fills the picture from such a text. The decoder follows the content; the
// file type ("jpg", "png", ...) is only the fallback for content that names no
// format. Text that is no Base64 or no zlib stream gives an empty picture;
// bytes no decoder takes are kept with a null image.
void TextToPicture(TPicImage &picture, const QString &text, const QString &fileType);
// Decodes picture bytes by their content (the file type as fallback); a null
// image when no decoder takes them.
QImage DecodePicture(const QByteArray &bytes, const QString &fileType);

QString SvgToText(const TSvgImage &svg);
// Sets the drawing from the text; a text that is no SVG drawing is kept
// without a renderer.
void TextToSvg(TSvgImage &svg, const QString &text);
// The text of SVG bytes (UTF-8 unless a byte-order mark says otherwise);
// false when the bytes are no SVG drawing.
bool SvgBytesToText(const QByteArray &bytes, QString &text);

// Bytes as Base64, 76 characters a line, lines separated by CR LF.
// The reverse; blanks and line breaks are passed over. ok is false (and the
// result empty) for text that is no Base64.
QByteArray Base64LinesToBytes(const QString &text, bool *ok);

// Every pixel becomes black or white: black where its grey value is below 128.
void ReduceToBlackWhite(QImage &bitmap);
// Pure white pixels become transparent.
void MakeWhiteTransparent(QImage &bitmap);
