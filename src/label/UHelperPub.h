#pragma once
// Small routines every part of the label document calls: flag texts, number
// texts in the user's decimal separator, serial arithmetic over any alphabet,
// the day code, encoding detection, the text codec, and the XML node helpers
// that fix how every value is written as element text.

#include "platform/PlatformUnits.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <pugixml.hpp>

// ---- flags and conversions ---------------------------------------------------

int BoolToInt(bool b);
bool IntToBool(int64_t v);
QString BoolToFlagStr(bool b);
// True only for the exact text "1".
bool FlagStrToBool(const QString &s);

int64_t VarToInt(const QVariant &v);
int64_t VarToIntDef(const QVariant &v, int64_t def);
QString VarToStrEmpty(const QVariant &v);

QString JoinIntList(const QList<int> &list, const QString &separator);
// Millimetres with at most two decimals ("0.##"), the user's decimal separator.
QString JoinCurrList(const QList<Length> &list, const QString &separator);

// "yyyy-MM-dd hh:mm:ss" (time optional) whatever the locale; EConvertError
// when the text is no such date-time.
QDateTime ParseStdDateTime(const QString &s);

bool StrInArray(const QString &s, const QStringList &array);
QString SortCsvText(const QString &s);
// A control-character code: "0X" + hexadecimal digits, or decimal; never negative.
int64_t HexOrDecToInt(const QString &s);
QString DistinctSortedChars(const QString &s);
// Three base-36 digits of 0..46655; values outside are clamped to that range.
QString IntToBase36x3(int64_t n);

enum class TFileEncoding { UTF8, UTF16LE, UTF16BE };
TFileEncoding DetectFileEncoding(const QString &fileName);
// The whole text of a file read in the encoding its byte-order mark gives
// (the mark itself removed); EFOpenError when it cannot be read.
QString ReadTextFileText(const QString &fileName);
// The lines of a text file read in the encoding its byte-order mark gives.
QStringList ReadTextFileLines(const QString &fileName);

// ---- numbers as text -----------------------------------------------------------

// "60", "12.5", "0.0001", "-3.25" (the user's decimal separator).
QString LengthToStr(Length v);
// Reads a Length; ok (when given) is false and the result 0 for text that is
// no number. A number beyond a kilometre either way reads as kMaxLength.
Length StrToLength(const QString &s, bool *ok = nullptr);
// Decimal integer text; ok false for anything else (blanks included).
int64_t StrToInt64(const QString &s, bool *ok = nullptr);
int StrToIntDef(const QString &s, int def);
// The characters (code points) of a text: a surrogate pair counts once.
qsizetype CodePointCount(QStringView s);
// Shortest general decimal text (15 significant digits) and back.
QString FloatToStr(double v);
// The same text when it reads back as v, else the 17 significant digits that do.
QString FloatToStrExact(double v);
double StrToFloatDef(const QString &s, double def, bool *ok = nullptr);
// A date-time as a day count since 1899-12-30 with its fraction, and back.
double DateTimeToDays(const QDateTime &dt);
QDateTime DaysToDateTime(double days);
// The day count written "%.16f" with the user's decimal separator.
QString DateTimeToFloatStr(const QDateTime &dt);

// ---- serial arithmetic -------------------------------------------------------

extern const QString kSNErrIllegalChar; // "GetSNValue, 非法字符"

// Serial text in the alphabet -> value. A character outside the alphabet
// raises the illegal-character error; a value past 64 bits saturates.
uint64_t GetSNValue(const QString &text, const QString &alphabet);
// Value -> serial text; 0 gives the empty text. An alphabet of fewer than two
// characters cannot write a non-zero value and raises the illegal-character error.
QString SNValueToStr(const QString &alphabet, uint64_t value);
// Text of value + step; a step below zero stops at 0, one past 64 bits at the maximum.
QString NextSNValue(const QString &text, int32_t step, const QString &alphabet);
int CompareSNValue(const QString &a, const QString &b, const QString &alphabet);
// base^n - 1, saturating at the 64-bit maximum.
uint64_t MaxSNValue(const QString &alphabet, int digits);
// How many serial numbers remain; a step of 0 never runs out (the maximum).
uint64_t SNLeftCount(const QString &current, const QString &alphabet, int digits, int32_t step, bool skip4);
// Both texts left-padded with pad to equal length, then compared with the
// user's collation: -1, 0 or 1.
int ComparePadded(const QString &a, const QString &b, QChar pad);

// ---- platform routines ---------------------------------------------------------

void ShellOpen(const QString &fileOrLink);
void ShowMsg(const QString &text, const QString &caption);
void ShowMsgLang(const QString &text, const QString &caption, int langId);
// A short beep stands in for the named sound.
void PlayWaveResource(const QString &name);
// Starts the program with the desktop session (enable) or stops doing so.
void SetAutoRun(const QString &valueName, const QString &valueText, bool enable);

// ---- text codec ----------------------------------------------------------------

QString TextCodecEncode(const QString &text, int key);
QString TextCodecEncodeDef(const QString &text);
QString TextCodecDecode(const QString &text);

// ---- XML ---------------------------------------------------------------------

// Parses with the flags every file of the program uses (CR LF and single-blank
// values survive). Returns false when the text is not well-formed; whatever
// could be read stays in the document.
bool ParseXml(pugi::xml_document &doc, const QByteArray &data);
// A new document with the XML declaration (version 1.0, UTF-8) and the root.
pugi::xml_node NewXmlDocument(pugi::xml_document &doc, const char *rootName, bool declaration = true);
// The document as indented UTF-8 text; a lone CR in a value is written "&#13;".
QByteArray XmlToBytes(const pugi::xml_document &doc);

// Element names compare without regard to case.
bool XmlNameIs(const pugi::xml_node &node, const char *name);
pugi::xml_node vecFindNode(const pugi::xml_node &node, const char *name);
// The first node of that name at any depth below node (depth-first, document order).
pugi::xml_node vecFindNodeDeep(const pugi::xml_node &node, const char *name);
QString XmlValue(const pugi::xml_node &node);
void SetXmlValue(pugi::xml_node node, const QString &value);
void SetXmlValue(pugi::xml_node node, QStringView value);

QString vecGetSonValue(const pugi::xml_node &node, const char *name, const QString &def);
void vecSetSonValue(pugi::xml_node node, const char *name, const QString &value);
void vecGetSonStrList(const pugi::xml_node &node, const char *name, QStringList *list);
void vecSetSonStrList(pugi::xml_node node, const char *name, const QStringList *list, int cnt = 0);
void vecGetSonCurrList(const pugi::xml_node &node, const char *name, QList<Length> *list);
void vecSetSonCurrList(pugi::xml_node node, const char *name, const QList<Length> *list);
void vecSetSonStrArray(pugi::xml_node node, const char *name, const QStringList &array);

// Typed forms of the element-text rules.
Length vecGetSonLength(const pugi::xml_node &node, const char *name, const QString &def);
void vecSetSonLength(pugi::xml_node node, const char *name, Length value);
// An integer: missingDef when the element is absent, badDef when its text is no integer.
int vecGetSonInt(const pugi::xml_node &node, const char *name, int missingDef, int badDef);
void vecSetSonInt(pugi::xml_node node, const char *name, int64_t value);
bool vecGetSonBool(const pugi::xml_node &node, const char *name, const char *def);
void vecSetSonBool(pugi::xml_node node, const char *name, bool value);
