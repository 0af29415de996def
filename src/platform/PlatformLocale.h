#pragma once
// The user's locale as the program sees it: decimal separator, language,
// ANSI code page and the clock. Tests pin each of them.

#include <QChar>
#include <QDateTime>
#include <QLocale>
#include <functional>

namespace plat {

// The decimal separator numbers in files and on screen use.
QChar DecimalSeparator();
void SetDecimalSeparator(QChar separator);
void ResetDecimalSeparator();

// The user's locale (first-run language, ANSI code page, collation).
QLocale UserLocale();
void SetUserLocale(const QLocale &locale);
void ResetUserLocale();

// The Windows ANSI code page the user's locale implies: 936 for Simplified
// Chinese, 950 for Traditional Chinese, 949 for Korean, 932 for Japanese,
// 1252 otherwise.
int SystemAnsiCodePage();

// Compares with the user's locale collation (case-sensitive), -1, 0 or 1.
int LocaleCompare(const QString &a, const QString &b);
// Compares with the user's locale collation ignoring case, -1, 0 or 1.
int LocaleCompareText(const QString &a, const QString &b);

// The wall clock; tests inject their own.
QDateTime Now();
void SetClock(std::function<QDateTime()> clock);
void ResetClock();

} // namespace plat
