#pragma once
// The grid printer's workbook written as an ".xlsx" file a spreadsheet
// program opens: cell texts, numbers as numbers with their display format,
// merged ranges, fonts, alignment, borders, row heights and column widths
// (a width of 0 hides the column), the frozen rows, the print area and the
// rows repeated on every page. Rows are streamed to the file one by one, so
// a list of a year's lines needs no more memory than one row.
#include <QString>

#include "printing/print_grid_service.h"

namespace his::printing {

// Writes the workbook; false with the reason when the file cannot be written.
bool SaveWorkbookXlsx(const Workbook& book, const QString& path, QString* error = nullptr);

// A number the sheet keeps as a number: an optional "-", digits without a
// leading zero (a code such as "007" stays text), an optional decimal part,
// at most 15 significant digits.
bool IsSheetNumber(const QString& text);

}  // namespace his::printing
