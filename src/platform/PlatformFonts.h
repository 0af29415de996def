#pragma once
// The Windows font model the label files speak (cell height, average width,
// escapement, weight, face name) and its one conversion to QFont. Files keep
// the Windows face names; a substitution table maps them to installed faces.

#include <QFont>
#include <QString>

constexpr int DEFAULT_CHARSET = 1;
constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;

// A Windows font description. Heights and widths are in device pixels: a
// negative height is the character (em) height, a positive one the cell
// height (ascent + descent); a width of 0 means the face's own proportions.
// Escapement is in tenths of a degree, counter-clockwise.
struct TLogFont {
    int lfHeight = 0;
    int lfWidth = 0;
    int lfEscapement = 0;
    int lfOrientation = 0;
    int lfWeight = 0;
    bool lfItalic = false;
    bool lfUnderline = false;
    bool lfStrikeOut = false;
    int lfCharSet = 0;
    QString lfFaceName;
};

namespace plat {

// The installed family standing in for a Windows face name; a face with no
// entry is returned unchanged.
QString SubstituteFontFamily(const QString &windowsFace);
// Adds or replaces one substitution (from the settings or a test).
void SetFontSubstitution(const QString &windowsFace, const QString &family);

// The QFont of a Windows font description, sized in device pixels. The
// escapement is not applied: the caller turns the painter.
QFont LogFontToQFont(const TLogFont &lf);
// The same with a character extra: charExtra pixels after every character,
// the last one included, as the text extent of Windows counts them.
QFont LogFontToQFont(const TLogFont &lf, int charExtra);
// The text as the installed fonts can shape it, to be measured and drawn in
// its place: a character of a script that is only shaped with a font's
// OpenType tables (Syriac to Sinhala, Khmer) becomes U+25A1 (a white square,
// what shows in its place anyway) when no installed font carries those
// tables for it. Without this the text engine would search every installed
// font again for each size such a text is measured at, a hundred
// milliseconds or more a size. Length and positions stay; a text without
// such characters comes back as it is.
QString ShapeableText(const QString &text);
// The painter rotation (degrees, clockwise on a y-down surface) that turns
// text by an escapement (tenths of a degree, counter-clockwise).
double EscapementToRotation(int escapement);

} // namespace plat
