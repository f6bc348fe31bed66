#pragma once
// Drawing a loaded print template into prepared pages, in tenths of a
// millimetre from the paper's top-left corner: for each main row one page
// set of lines, labels and edits and, with a grid, its captions, detail rows
// and footer rows over as many pages as the rows need (normal pages, or
// multi-up cells). While drawing it can also fill a spreadsheet of the grid
// pages (title rows, caption row, detail and footer rows per page), which the
// preview exports as ".xlsx".
//
// A grid wider than its box is drawn in horizontal slices; every slice of a
// page band shows the same rows, so no cell is lost.
#include <QRectF>
#include <QString>
#include <map>
#include <vector>

#include "printing/prepared_report.h"
#include "printing/print_grid_service.h"
#include "printing/templates/template_model.h"

namespace his::printing {

// An entry of the title list the export reads.
struct Ttitle {
  QString text;
  int fontSize = 9;
  bool bold = false;
  int top = 0, height = 0;
  bool aboveGrid = false;
};

enum class FooterKind2 { Page, Total };

class TemplateRenderer {
 public:
  explicit TemplateRenderer(TPrintTemplate& tpl) : t_(tpl) {}

  // The pages drawn so far.
  PreparedReport report;
  // Fill the export sheet while drawing (the preview's export button is shown).
  bool exportSheet = false;
  // Off, only the export sheet is filled: the walk over rows, captions,
  // titles and footers is the one the pages take, so the sheet cannot differ
  // from them; nothing is laid out on the pages.
  bool paintPages = true;
  Workbook sheet;
  std::vector<Ttitle> titles;

  void SetupPage();
  void BeginDoc();
  void NewPage();
  void EndDoc();

  // The menu route: the first main row's page set (no empty page after it).
  void RenderTemplate();
  // One main row's page set; the counters run on across rows. With
  // lookAhead a following main row starts on a new page.
  void DrawRecordPages(int& cellCol, int& cellRow, bool lookAhead = true);
  void DrawPageFrame(double ox, double oy);
  void DrawSpreadText(const QString& text, const QRectF& box, const TxxFont& font, int vAlign);
  void AddTitleText(const QString& text, int fontSize, bool bold, int top, int height);
  void DrawGridPages();
  void DrawGridCells(int& cellCol, int& cellRow);
  void FitGridColumns(TxxGrid& g);
  void DrawGridHeader(TxxGrid& g, double ox, double oy);
  // One page of detail rows; with stopAt >= 0 the rows end at that row (a
  // later slice of a band repeats the first slice's rows).
  void DrawGridBody(TxxGrid& g, double ox, double oy, int stopAt = -1);
  // Draws the text fitted into the box (font shrunk down to 6 points, cut
  // with an ellipsis when it still does not fit).
  void DrawFittedText(const QString& text, const QRectF& box, const TxxFont& font, int align, const QString& name = {});
  double MeasureCellHeight(const QString& text, const QRectF& box, const TxxFont& font) const;
  QString EvalFooterExpression(const TxxGrid& g, const QString& expression, FooterKind2 footer) const;
  void WriteExportTitle(int row, const QString& text, int fontSize, bool bold, int height);

  int pageCount() const { return int(report.pages.size()); }

 private:
  PreparedPage& page();
  void addText(const QString& text, const QRectF& box, const TxxFont& font, int size, int align, bool wrap,
               const QString& name = {});
  void addLine(double x1, double y1, double x2, double y2, int color, double width);
  bool columnShown(const TxxGrid& g, int i) const;
  double rowRight(const TxxGrid& g, double x0) const;
  bool drawFooterRow(TxxGrid& g, double x0, double y, FooterKind2 kind, int exportRow);
  void drawGridUnits(bool multiUp, int& cellCol, int& cellRow);
  void finishExportPage(TxxGrid& g, int lastRowHeight);

  TPrintTemplate& t_;
  double cellW_ = 0, cellH_ = 0;
  // Export sheet state: the last row written, the caption row of the page
  // and whether a page has been written yet.
  int sheetLast_ = 0, captionRow_ = 0;
  bool sheetStarted_ = false;
  int exportCols_ = 0;
  // The last vertical line drawn at each x of the current page (by x and pen
  // width), so a column's rule continued row by row stays one line.
  std::map<std::pair<qint64, qint64>, size_t> verticals_;
  size_t verticalsPage_ = 0;
};

}  // namespace his::printing
