#!/usr/bin/env bash
# Makes the workbooks of tests/data/workbooks from workbook_fixtures.fods (a
# flat OpenDocument sheet written by hand: formula cells of every result
# kind, Booleans, dates past 2100 and 9999-12-31, durations past 24 hours,
# whole numbers up to 2^53), saved by real spreadsheet programs:
#   lo.xls, lo.xlsx              LibreOffice Calc
#   gnumeric.xls, gnumeric.xlsx  Gnumeric (from LibreOffice's .xlsx)
#   gnumeric95.xls               Gnumeric as Excel 95 (BIFF7, a "Book" stream)
# Run by hand when the source changes; the programs are no dependencies of
# the project:  apt-get install libreoffice-calc-nogui gnumeric
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="$here/../data/workbooks"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
cp "$here/workbook_fixtures.fods" "$work/lo.fods"
soffice --headless -env:UserInstallation="file://$work/profile" --convert-to xls --outdir "$work" "$work/lo.fods" >/dev/null
soffice --headless -env:UserInstallation="file://$work/profile" --convert-to xlsx --outdir "$work" "$work/lo.fods" >/dev/null
ssconvert -T Gnumeric_Excel:excel_biff8 "$work/lo.xlsx" "$work/gnumeric.xls" 2>/dev/null
ssconvert -T Gnumeric_Excel:xlsx2 "$work/lo.xlsx" "$work/gnumeric.xlsx" 2>/dev/null
ssconvert -T Gnumeric_Excel:excel_biff7 "$work/lo.xlsx" "$work/gnumeric95.xls" 2>/dev/null
for f in lo.xls lo.xlsx gnumeric.xls gnumeric.xlsx gnumeric95.xls; do
  cp "$work/$f" "$out/$f"
done
ls -l "$out"
