#!/usr/bin/python3
# Makes tests/data/workbooks/builtin_durations.xlsx and .xls: 1.5 and 0.5 days
# in the built-in formats 46 ([h]:mm:ss), 45 (mm:ss) and 47 (mm:ss.0), written
# by the id alone, with no format entry of their own, as openpyxl (".xlsx")
# and xlwt (".xls") write them. openpyxl knows 47 by a code of its own, so in
# the ".xlsx" the last cell carries "mm:ss.0" as a custom format.
# Run by hand; the modules are no dependencies of the project:
#   apt-get install python3-openpyxl python3-xlwt
import os
import sys

import openpyxl
import xlwt

out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "workbooks")
header = ["46", "46", "45", "47"]
cells = [(1.5, "[h]:mm:ss"), (0.5, "[h]:mm:ss"), (1.5, "mm:ss"), (1.5, "mm:ss.0")]

book = openpyxl.Workbook()
sheet = book.active
sheet.title = "cells"
sheet.append(header)
for col, (value, code) in enumerate(cells, 1):
    sheet.cell(row=2, column=col, value=value).number_format = code
book.save(os.path.join(out, "builtin_durations.xlsx"))

book = xlwt.Workbook()
sheet = book.add_sheet("cells")
for col, text in enumerate(header):
    sheet.write(0, col, text)
for col, (value, code) in enumerate(cells):
    style = xlwt.XFStyle()
    style.num_format_str = code
    sheet.write(1, col, value, style)
book.save(os.path.join(out, "builtin_durations.xls"))
print("written to", os.path.normpath(out), file=sys.stderr)
