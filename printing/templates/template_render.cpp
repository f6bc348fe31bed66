/*
 * Lays a loaded template out on report pages and, when exportSheet is set, writes its grid and
 * titles into a spreadsheet in the same pass. Callers run SetupPage, BeginDoc, DrawRecordPages for
 * each record and EndDoc; RenderTemplate does this for a single record. A record is a frame of
 * lines and texts, or a frame with a grid whose rows are spread over as many pages or page cells
 * as they need. Header, body and footers share the grid's row position, the running column totals
 * and the slice of columns now shown, so their order matters. Layout is reckoned in tenths of a
 * millimetre and turned into millimetres when an item is stored.
 */
#include "printing/templates/template_render.h"

#include <QFont>
#include <QFontMetricsF>
#include <algorithm>
#include <cmath>
#include <tuple>

namespace his::printing {

namespace {

constexpr double kUnitsPerMm = 10.0;
// Tenths of a millimetre into the sheet's row heights (twips) and column widths.
constexpr double kRowFactor = 5.63;
// For example, a row 60 units high becomes 338 twips, and a column 200 units wide gets the width
// 2766.
constexpr double kColFactor = 13.83;

// A font of `points` measured in tenths of a millimetre.
QFont unitFont(const QString& name, double points, bool bold, bool italic) {
  // One pixel stands for one layout unit, so font metrics compare directly with box sizes: 12
  // points give 12 * 25.4 / 72 * 10 = 42.3, hence 42 pixels. The lower bound of 1 is there because
  // Qt takes no pixel size of zero.
  QFont f(name);
  f.setPixelSize(std::max(1, int(std::lround(points * 25.4 / 72.0 * kUnitsPerMm))));
  f.setBold(bold);
  f.setItalic(italic);
  return f;
}

// halfWide is half the advance of a full-width character, the width reckoned for one byte as
// localBytes counts them.
struct Metrics {
  double charHeight = 0, halfWide = 0;
};
// Measured once a font: every cell of a grid asks for the same few.
Metrics metrics(const QString& name, double points, bool bold, bool italic) {
  // The map is shared by all renderers, lives as long as the program and has no lock, so drawing
  // has to stay on one thread.
  static std::map<std::tuple<QString, double, bool, bool>, Metrics> known;
  const auto key = std::make_tuple(name, points, bold, italic);
  if (const auto it = known.find(key); it != known.end()) return it->second;
  const QFontMetricsF fm(unitFont(name, points, bold, italic));
  return known[key] = {fm.height(), fm.horizontalAdvance(QStringLiteral("高")) / 2};
}

// A text's length in the local 8-bit code page: a character outside ASCII counts two.
int localBytes(const QString& text) {
  int n = 0;
  for (const QChar c : text) n += c.unicode() < 128 ? 1 : 2;
  return n;
}

int alignFlags(int hAlign, int vAlign) {
  const int h = hAlign == 1 ? Qt::AlignRight : hAlign == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
  const int v = vAlign == 0 ? Qt::AlignTop : vAlign == 1 ? Qt::AlignBottom : Qt::AlignVCenter;
  return h | v;
}

int columnAlign(int align) { return align == 1 ? Qt::AlignRight : align == 2 ? Qt::AlignHCenter : Qt::AlignLeft; }

CellHAlign sheetAlign(int qtAlign) {
  if (qtAlign & Qt::AlignRight) return CellHAlign::Right;
  if (qtAlign & Qt::AlignHCenter) return CellHAlign::Center;
  return CellHAlign::Left;
}

// An interval of 0 means every row, and testing it first keeps the modulo from dividing by zero;
// an interval of 5 picks rows 5, 10 and so on.
bool divides(int interval, int n) { return interval == 0 || (n % interval) == 0; }

}  // namespace

// ---- the page surface ----------------------------------------------------------

void TemplateRenderer::SetupPage() {
  // A missing size falls back to A4. The swap below works both ways: 2100 x 2970 with orientation
  // 1 becomes 2970 x 2100, and a wide sheet with another orientation is set upright.
  double w = t_.paperWidth > 0 ? t_.paperWidth : 2100;
  double h = t_.paperHeight > 0 ? t_.paperHeight : 2970;
  // Landscape turns the paper so that its longer side runs across.
  if ((t_.orientation == 1) != (w > h)) std::swap(w, h);
  // Rounded down so that the cells together do not exceed the sheet: 2100 over 8 columns gives
  // 262. Without a count the cell is the whole sheet.
  cellW_ = t_.modelColCount > 0 ? std::floor(w / t_.modelColCount) : w;
  cellH_ = t_.modelRowCount > 0 ? std::floor(h / t_.modelRowCount) : h;
  report.title = QStringLiteral("Zorvik科技票据打印");
}

void TemplateRenderer::BeginDoc() {
  report.pages.clear();
  NewPage();
}

void TemplateRenderer::NewPage() {
  PreparedPage p;
  double w = t_.paperWidth > 0 ? t_.paperWidth : 2100;
  double h = t_.paperHeight > 0 ? t_.paperHeight : 2970;
  // Must turn the paper as SetupPage does, or the cells would be laid out for a sheet of another
  // shape.
  if ((t_.orientation == 1) != (w > h)) std::swap(w, h);
  p.size = QSizeF(w / kUnitsPerMm, h / kUnitsPerMm);
  report.pages.push_back(std::move(p));
}

// Nothing is left to finish, since items go straight into the report as they are drawn.
void TemplateRenderer::EndDoc() {}

PreparedPage& TemplateRenderer::page() {
  if (report.pages.empty()) NewPage();
  return report.pages.back();
}

void TemplateRenderer::addText(const QString& text, const QRectF& box, const TxxFont& font, int size, int align,
                               bool wrap, const QString& name) {
  // Empty text leaves no item, so a template whose texts are all blank and which has no lines
  // yields an empty page. With paintPages off the page items are left out while the sheet is still
  // written.
  if (text.isEmpty() || !paintPages) return;
  PreparedItem i;
  i.kind = PreparedKind::Text;
  i.name = name;
  i.value = true;
  i.rect = QRectF(box.x() / kUnitsPerMm, box.y() / kUnitsPerMm, box.width() / kUnitsPerMm, box.height() / kUnitsPerMm);
  i.text = text;
  i.family = font.name;
  i.size = size;
  i.bold = font.bold;
  i.italic = font.italic;
  i.align = align;
  i.wrap = wrap;
  page().items.push_back(std::move(i));
}

void TemplateRenderer::addLine(double x1, double y1, double x2, double y2, int color, double width) {
  if (!paintPages) return;
  PreparedPage& p = page();
  // verticals_ holds indexes into the items of the current page, which mean nothing on another
  // page, so a change of page count empties it.
  if (verticalsPage_ != report.pages.size()) {
    verticals_.clear();
    verticalsPage_ = report.pages.size();
  }
  if (x1 == x2 && y2 > y1) {
    // A rule that goes on where the last one at this x ended lengthens it:
    // the same picture with one line in place of one a row.
    const std::pair<qint64, qint64> key{qRound64(x1 * 100), qRound64(width * 100)};
    // With the same x and width, a rule from 300 to 350 followed by one from 350 to 400 becomes a
    // single rule from 300 to 400. A gap between them starts a new item.
    if (const auto it = verticals_.find(key); it != verticals_.end() && it->second < p.items.size()) {
      PreparedItem& last = p.items[it->second];
      if (qAbs(last.rect.bottom() * kUnitsPerMm - y1) < 1e-6) {
        last.rect.setBottom(y2 / kUnitsPerMm);
        return;
      }
    }
    // Noted before the push below, so this is the index the new item is about to get.
    verticals_[key] = p.items.size();
  }
  PreparedItem i;
  i.kind = PreparedKind::Line;
  i.rect = QRectF(QPointF(x1 / kUnitsPerMm, y1 / kUnitsPerMm), QPointF(x2 / kUnitsPerMm, y2 / kUnitsPerMm));
  i.lineWidth = width / kUnitsPerMm;
  (void)color;  // pages print in black
  page().items.push_back(std::move(i));
}

// ---- page sets -----------------------------------------------------------------

void TemplateRenderer::RenderTemplate() {
  SetupPage();
  BeginDoc();
  // The destructor runs EndDoc even when drawing throws.
  struct End {
    TemplateRenderer* r;
    ~End() { r->EndDoc(); }
  } end{this};
  int col = 0, row = 0;
  DrawRecordPages(col, row, false);
}

void TemplateRenderer::DrawRecordPages(int& cellCol, int& cellRow, bool lookAhead) {
  if (cellW_ <= 0) SetupPage();
  TemplateDataSet& main = t_.mainData;
  // Keeps a blank page from trailing the last record: of three rows, those at positions 0 and 1
  // have a successor and the one at position 2 has none.
  auto nextRowFollows = [&] { return lookAhead && main.isOpen() && main.position() + 1 < main.count(); };
  if (t_.model == 0) {
    if (t_.grids.empty())
      DrawPageFrame(0, 0);
    else
      DrawGridPages();
    if (nextRowFollows()) NewPage();
  } else if (t_.model == 1) {
    if (t_.grids.empty()) {
      DrawPageFrame(cellW_ * cellCol, cellH_ * cellRow);
      ++cellCol;
      if (cellCol >= t_.modelColCount) {
        cellCol = 0;
        ++cellRow;
        // Cells fill from left to right, then downwards. On a 2 x 3 sheet the sixth record
        // completes the page, and a new one is opened just when a seventh follows.
        if (nextRowFollows() && cellRow >= t_.modelRowCount) {
          cellRow = 0;
          NewPage();
        }
      }
    } else {
      // No look-ahead is needed here: drawGridUnits turns the page when the next unit asks for a
      // place, not after the last one is drawn.
      DrawGridCells(cellCol, cellRow);
    }
  }
}

void TemplateRenderer::DrawPageFrame(double ox, double oy) {
  // Titles belong to one frame. They are gathered again here for the sheet, which takes them from
  // this list when the grid is drawn.
  titles.clear();
  for (const TxxLine& l : t_.lines) {
    if (!l.visual || !l.print) continue;
    const double x = l.left + ox, y = l.top + oy;
    if (l.direction == 1)
      addLine(x, y, x + l.length, y, l.color, 2);
    else
      addLine(x, y, x, y + l.length, l.color, 2);
  }
  auto element = [&](const TxxLabel& e, const QString& text) {
    const QRectF box(e.left + ox, e.top + oy, e.width, e.height);
    if (e.disperse)
      DrawSpreadText(text, box, e.font, e.vAlign);
    else
      addText(text, box, e.font, e.font.size, alignFlags(e.hAlign, e.vAlign), false,
              e.nameEG.isEmpty() ? e.field : e.nameEG);
    AddTitleText(text, e.font.size, e.font.bold, e.top + int(oy), e.height);
  };
  for (const TxxLabel& l : t_.labels)
    if (l.visual && l.print) element(l, t_.GetLabelText(l));
  for (const TxxEdit& e : t_.edits)
    if (e.visual && e.print) element(e, t_.GetEditText(e));
  std::stable_sort(titles.begin(), titles.end(), [](const Ttitle& a, const Ttitle& b) { return a.top < b.top; });
  // The topmost title's sheet row also takes in the margin above it: top 100 and height 60 give a
  // height of 160.
  if (!titles.empty() && titles.front().aboveGrid) titles.front().height += titles.front().top;
}

void TemplateRenderer::DrawSpreadText(const QString& text, const QRectF& box, const TxxFont& font, int vAlign) {
  if (text.isEmpty() || !paintPages) return;
  // The empty text was turned away above, so there is no division by zero. Three characters in a
  // box 200 wide get slots of 66 at offsets 0, 66 and 132.
  const double slot = std::floor(box.width() / text.size());
  const int v = vAlign == 0 ? Qt::AlignTop : vAlign == 1 ? Qt::AlignBottom : Qt::AlignVCenter;
  for (int i = 0; i < text.size(); ++i)
    addText(text.mid(i, 1), QRectF(box.x() + slot * i, box.y(), slot, box.height()), font, font.size, Qt::AlignHCenter | v,
            false);
}

void TemplateRenderer::AddTitleText(const QString& text, int fontSize, bool bold, int top, int height) {
  // Texts less than 20 units apart in height share one sheet row: tops 100 and 115 are joined, 100
  // and 120 are not. The joined row keeps the font, top and height of its first text, and the
  // order is that of drawing, not of position across the page.
  for (Ttitle& t : titles)
    if (std::abs(t.top - top) < 20) {
      t.text += QStringLiteral("    ") + text;
      return;
    }
  Ttitle n{text, fontSize, bold, top, height, false};
  n.aboveGrid = !t_.grids.empty() && top < t_.grids.front().top;
  titles.push_back(n);
}

// ---- the grid ------------------------------------------------------------------

bool TemplateRenderer::columnShown(const TxxGrid& g, int i) const {
  // Fixed columns repeat in each slice of a grid that is too wide; the others appear within the
  // slice bounds.
  const TxxGridCol& c = g.cols[size_t(i)];
  return c.shown() && (c.fixed || (i >= g.sliceFirst && i <= g.sliceLast));
}

double TemplateRenderer::rowRight(const TxxGrid& g, double x0) const {
  double x = x0;
  for (int i = 0; i < int(g.cols.size()); ++i)
    if (columnShown(g, i)) x += g.cols[size_t(i)].width;
  return x;
}

void TemplateRenderer::FitGridColumns(TxxGrid& g) {
  // Finds how far the slice that starts at sliceFirst reaches. With a box 1000 wide and columns of
  // 400, 300 and 400, the third would make 1100, so the slice ends at index 1 and the next one
  // starts at index 2. Fixed columns take their share of the width in each slice. If all the
  // columns fit, sliceLast stays at the last one.
  int sum = 0;
  g.sliceLast = int(g.cols.size()) - 1;
  for (int i = 0; i < int(g.cols.size()); ++i) {
    const TxxGridCol& c = g.cols[size_t(i)];
    if (!c.shown() || !(c.fixed || i >= g.sliceFirst)) continue;
    if (sum + c.width > g.width) {
      // At least one column of its own, however narrow the box.
      g.sliceLast = std::max(i - 1, g.sliceFirst);
      return;
    }
    sum += c.width;
  }
}

void TemplateRenderer::DrawGridPages() {
  int col = 0, row = 0;
  drawGridUnits(false, col, row);
}

void TemplateRenderer::DrawGridCells(int& cellCol, int& cellRow) { drawGridUnits(true, cellCol, cellRow); }

void TemplateRenderer::drawGridUnits(bool multiUp, int& cellCol, int& cellRow) {
  if (t_.grids.empty()) return;
  TxxGrid& g = t_.grids.front();
  TemplateDataSet& grid = t_.gridData;
  TemplateDataSet& main = t_.mainData;
  if (!grid.isOpen()) return;
  // The grid shows the detail rows of the current master record. The old filter goes first, so
  // that the previous record's value does not linger.
  if (!g.masterField.isEmpty() && main.isOpen() && main.hasField(g.masterField) && grid.hasField(g.masterField)) {
    grid.clearFilter();
    grid.filterEquals(g.masterField, main.text(g.masterField));
  }
  if (!g.visual) return;
  grid.first();
  bool firstUnit = true;
  // Hands out the origin of the next unit. On full pages the first unit uses the page already open
  // and later ones open their own. In page cells the wrap is settled before placing: on a 2 x 2
  // sheet the fifth unit finds both rows used and starts a new page at its first cell.
  auto unit = [&]() -> QPointF {
    if (!multiUp) {
      if (!firstUnit) NewPage();
      firstUnit = false;
      return {0, 0};
    }
    if (cellCol >= t_.modelColCount) {
      cellCol = 0;
      ++cellRow;
      if (cellRow >= t_.modelRowCount) {
        cellRow = 0;
        NewPage();
      }
    }
    const QPointF o(cellW_ * cellCol, cellH_ * cellRow);
    ++cellCol;
    return o;
  };
  auto drawOne = [&](int stopAt) {
    const QPointF o = unit();
    DrawPageFrame(o.x(), o.y());
    // Header and body both go by the slice bounds, so these must be settled before either is
    // drawn.
    FitGridColumns(g);
    if (g.printHeader) DrawGridHeader(g, o.x(), o.y());
    // Without detail rows the position is moved to the end, or the loop over the rows below would
    // not finish.
    if (g.printDetail)
      DrawGridBody(g, o.x(), o.y(), stopAt);
    else
      grid.setPosition(grid.count());
  };
  const int lastCol = int(g.cols.size()) - 1;
  g.sliceFirst = 0;
  while (!grid.eof()) {
    // A band is the run of rows that the first slice fits into its box. All slices of a band are
    // drawn before the rows move on.
    const int bandStart = grid.position();
    // The body adds its rows to the running totals, so a fixed column would count a band once per
    // slice. Each slice therefore starts from the totals before the band: with 100 before and 50
    // in the band, each ends at 150, not at 200 after the second. What each shown column ended
    // with is kept for the next band.
    std::vector<TFooterValue> before;
    for (const TxxGridCol& c : g.cols) before.push_back(c.total);
    std::vector<TFooterValue> after = before;
    drawOne(-1);
    const int bandEnd = grid.position();
    auto keep = [&] {
      for (int i = 0; i < int(g.cols.size()); ++i)
        if (columnShown(g, i)) after[size_t(i)] = g.cols[size_t(i)].total;
    };
    keep();
    // Each further slice shows the same rows as the first, from the column
    // after the last one shown.
    while (g.sliceLast < lastCol) {
      // sliceLast is not below sliceFirst, so the slices move forward and the loop ends.
      g.sliceFirst = g.sliceLast + 1;
      for (int i = 0; i < int(g.cols.size()); ++i) g.cols[size_t(i)].total = before[size_t(i)];
      grid.setPosition(bandStart);
      drawOne(bandEnd);
      keep();
    }
    for (int i = 0; i < int(g.cols.size()); ++i) g.cols[size_t(i)].total = after[size_t(i)];
    g.sliceFirst = 0;
    grid.setPosition(bandEnd);
  }
  // The next record draws the same grid object, so nothing of this one's totals or slice may
  // remain.
  for (TxxGridCol& c : g.cols) {
    c.page.count = c.total.count = 0;
    c.page.sum = c.total.sum = 0;
  }
  g.sliceFirst = 0;
  g.sliceLast = -1;
}

void TemplateRenderer::DrawGridHeader(TxxGrid& g, double ox, double oy) {
  // The marks from the last drawing go first, since another slice merges other cells.
  for (TxxGridCol& c : g.cols)
    for (TGridHead& h : c.heads) h.merged = false;
  const double top = oy + g.top;
  double x = ox + g.left;
  const int levels = g.levels();
  const int n = int(g.cols.size());
  double firstCellHeight = -1;
  int lastAlign = Qt::AlignHCenter;
  std::vector<QString> lastCaption(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    if (!columnShown(g, i)) continue;
    TxxGridCol& col = g.cols[size_t(i)];
    for (int k = 0; k < levels; ++k) {
      if (col.heads[size_t(k)].merged) continue;
      // Equal headings become one cell, first downwards through the levels, then to the right over
      // neighbouring shown columns that match at each of those levels. Two columns headed "Fee"
      // above "Drug" and "Exam" get one wide "Fee" and two cells below; a column with the same
      // text on both levels gets one tall cell. Each column needs a heading for each level.
      int down = 1;
      while (k + down < levels && !col.heads[size_t(k + down)].merged &&
             col.heads[size_t(k + down)].text == col.heads[size_t(k)].text)
        ++down;
      double width = col.width;
      for (int j = i + 1; j < n; ++j) {
        if (!columnShown(g, j)) continue;
        const TxxGridCol& other = g.cols[size_t(j)];
        bool same = true;
        for (int d = 0; d < down && same; ++d)
          same = other.heads[size_t(k + d)].text == col.heads[size_t(k + d)].text && !other.heads[size_t(k + d)].merged;
        if (!same) break;
        for (int d = 0; d < down; ++d) g.cols[size_t(j)].heads[size_t(k + d)].merged = true;
        width += other.width;
      }
      const QRectF cell(x, top + k * g.fixHeight, width, down * g.fixHeight);
      const QRectF inner(cell.x() + 4, cell.y() + 4, cell.width() - 6, cell.height() - 6);
      const int align = g.printVLine ? int(Qt::AlignHCenter) : columnAlign(col.align);
      DrawFittedText(col.heads[size_t(k)].text, inner, g.headFont, align);
      lastAlign = align;
      if (firstCellHeight < 0) firstCellHeight = cell.height();
      if (g.printVLine) addLine(cell.right(), cell.top(), cell.right(), cell.bottom(), g.lineColor, 1);
      if (g.printHLine) addLine(cell.left(), cell.bottom(), cell.right(), cell.bottom(), g.lineColor, 1);
      // The sheet has a single caption row, so the lowest heading that starts at this column wins
      // over those above it.
      lastCaption[size_t(i)] = col.heads[size_t(k)].text;
      for (int d = 1; d < down; ++d) col.heads[size_t(k + d)].merged = true;
    }
    x += col.width;
  }
  const double bottom = top + levels * g.fixHeight;
  const double left = ox + g.left, right = x;
  const double pen = 3 * g.borderStyle + 1;
  if (g.printVLine) {
    addLine(left, top, left, bottom, g.borderColor, pen);
    addLine(right, top, right, bottom, g.borderColor, pen);
  }
  if (g.printHLine) addLine(left, top, right, top, g.borderColor, pen);
  if (g.triggerColumn() >= 0) {
    addLine(left, top, right, top, g.borderColor, pen);
    addLine(left, bottom, right, bottom, g.borderColor, pen);
  }

  if (!exportSheet) return;
  int above = 0;
  for (const Ttitle& t : titles)
    if (t.aboveGrid) ++above;
  // Leaves room for the titles over the grid. With two of them the first caption is in row 3; if
  // an earlier part ended at row 20, the next caption is in row 23.
  captionRow_ = sheetStarted_ ? sheetLast_ + above + 1 : 1 + above;
  sheetStarted_ = true;
  if (firstCellHeight > 0) sheet.setRowHeight(captionRow_, int(std::lround(firstCellHeight * kRowFactor)));
  int sc = 0;
  for (int i = 0; i < n; ++i) {
    if (!columnShown(g, i)) continue;
    ++sc;
    Cell& cell = sheet.cell(captionRow_, sc);
    cell.text = lastCaption[size_t(i)];
    cell.format.hAlign = sheetAlign(lastAlign);
    cell.format.vAlign = CellVAlign::Center;
    cell.format.wrap = true;
    cell.format.fontName = g.headFont.name;
    cell.format.fontSize = g.headFont.size;
    cell.format.bold = g.headFont.bold;
    sheet.setColWidth(sc, int(std::lround(g.cols[size_t(i)].width * kColFactor)));
  }
  exportCols_ = sc;
  sheet.maxCol = std::max(sheet.maxCol, sc);
  // Titles are written upwards from the row above the caption, in reverse, which keeps their
  // order. This comes after maxCol is raised, because a title is merged across that many columns.
  int row = captionRow_ - 1;
  for (auto it = titles.rbegin(); it != titles.rend(); ++it)
    if (it->aboveGrid && row >= 1) WriteExportTitle(row--, it->text, it->fontSize, it->bold, it->height);
  sheetLast_ = std::max(sheetLast_, captionRow_);
  sheet.maxRow = std::max(sheet.maxRow, sheetLast_);
}

bool TemplateRenderer::drawFooterRow(TxxGrid& g, double x0, double y, FooterKind2 kind, int exportRow) {
  const bool page = kind == FooterKind2::Page;
  bool drawn = false;
  double x = x0;
  int sc = 0;
  for (int i = 0; i < int(g.cols.size()); ++i) {
    if (!columnShown(g, i)) continue;
    TxxGridCol& c = g.cols[size_t(i)];
    ++sc;
    const TFooterValue& v = page ? c.page : c.total;
    // pageType 0 puts a column into the page footer, 1 into the total footer and 2 into both. A
    // column that neither counts (dataType 1) nor sums (dataType 2) also needs a footer text.
    const bool fills = (page ? (c.pageType == 0 || c.pageType == 2) : (c.pageType == 1 || c.pageType == 2)) &&
                       (!v.text.isEmpty() || c.dataType == 1 || c.dataType == 2);
    if (fills) {
      // A footer text equal to the column's own field is evaluated as an expression over the
      // columns; other text is printed as it stands.
      QString text;
      if (c.dataType == 1)
        text = QString::number(v.count);
      else if (c.dataType == 2)
        text = TemplateNumberText(v.sum);
      else
        text = v.text == c.field && !c.field.isEmpty() ? EvalFooterExpression(g, v.text, kind) : v.text;
      DrawFittedText(text, QRectF(x + 5, y, c.width - 10, g.detailHeight), g.detailFont, columnAlign(c.align));
      if (exportSheet && exportRow > 0) {
        Cell& cell = sheet.cell(exportRow, sc);
        cell.text = text;
        cell.number = c.dataType == 1 || c.dataType == 2;
      }
      drawn = true;
    }
    x += c.width;
    // Rules begin at the first filled cell, so blank columns before it get none.
    if (drawn && g.printVLine) addLine(x, y, x, y + g.detailHeight, g.lineColor, 1);
  }
  return drawn;
}

void TemplateRenderer::DrawGridBody(TxxGrid& g, double ox, double oy, int stopAt) {
  // With stopAt below 0, rows are drawn until the box is full; otherwise up to that row position
  // whatever the height, so that a later slice shows the same rows as the first. At least one row
  // is drawn before the room is checked, which keeps the caller's loop moving even when the box is
  // too low.
  TemplateDataSet& grid = t_.gridData;
  const double bottom = oy + g.top + g.height;
  const double y0 = oy + g.top + (g.printHeader ? g.levels() * g.fixHeight : 0);
  const double x0 = ox + g.left;
  const double right = rowRight(g, x0);
  const int footerRows = g.hasPageFooter ? 1 : 0;
  const int trigger = g.triggerColumn();
  const double pen = 3 * g.borderStyle + 1;
  double y = y0;
  int n = 0;
  QString lastTrigger;
  double h = g.detailHeight;
  int exportRow = exportSheet ? captionRow_ : 0;
  if (exportSheet && !g.printHeader) {
    captionRow_ = sheetStarted_ ? sheetLast_ : 0;
    exportRow = captionRow_;
    sheetStarted_ = true;
  }
  auto across = [&](double at) { addLine(x0, at, right, at, g.lineColor, 1); };
  auto rowsLeft = [&] { return stopAt >= 0 ? grid.position() < stopAt : !grid.eof(); };
  while (rowsLeft()) {
    ++n;
    h = g.detailHeight;
    // The row's height must be known before its first cell is drawn, as all cells share it. With a
    // detail height of 50 and a text that needs 40 more, the row becomes 50 + 40 + 4 = 94.
    for (int i = 0; i < int(g.cols.size()); ++i) {
      if (!columnShown(g, i)) continue;
      const TxxGridCol& c = g.cols[size_t(i)];
      const QRectF box(0, y, c.width - 10, g.detailHeight);
      const QString text = t_.GetCellText(c.field);
      const double extra = MeasureCellHeight(text, box, g.detailFont);
      if (extra > 0) h = std::max(h, box.height() + extra + 4);
    }
    // Read before grid.next(), so that it can be compared with the following row; a rule is drawn
    // below the row where the value changes or the rows end.
    const QString triggerValue = trigger >= 0 ? t_.GetCellText(g.cols[size_t(trigger)].field) : QString();
    double x = x0;
    if (exportRow > 0) ++exportRow;
    int sc = 0;
    for (int i = 0; i < int(g.cols.size()); ++i) {
      if (!columnShown(g, i)) continue;
      TxxGridCol& c = g.cols[size_t(i)];
      const QString text = t_.GetCellText(c.field);
      DrawFittedText(text, QRectF(x + 5, y, c.width - 10, h), g.detailFont, columnAlign(c.align), c.field);
      if (exportRow > 0) {
        // A number of the rows stays a number in the saved sheet.
        Cell& cell = sheet.cell(exportRow, ++sc);
        cell.text = text;
        cell.number = grid.isNumeric(grid.fieldIndex(c.field));
      }
      if (c.dataType == 1) {
        ++c.page.count;
        ++c.total.count;
      } else if (c.dataType == 2) {
        const double v = TemplateNumber(text);
        c.page.sum += v;
        c.total.sum += v;
      }
      x += c.width;
      if (g.printVLine) addLine(x, y, x, y + h, g.lineColor, 1);
    }
    grid.next();
    y += h;
    lastTrigger = triggerValue;
    if (!triggerValue.isEmpty()) {
      const QString next = grid.eof() ? QString() : t_.GetCellText(g.cols[size_t(trigger)].field);
      if (next != triggerValue) across(y);
    }
    if (g.printHLine && divides(g.interval, n)) across(y);
    const bool left = rowsLeft();
    if (!left || y + footerRows * h > bottom || (stopAt >= 0 && !left)) {
      // At the end of the rows the rest of the box is ruled as empty rows: with bottom 1000, y 800
      // and h 50 there are four. If y is already past the bottom there are none.
      if (!left && grid.eof() && g.fillAll && h > 0) {
        const int empty = int((bottom - y) / h);
        for (int e = 0; e < empty; ++e) {
          if (g.printVLine) {
            double vx = x0;
            for (int i = 0; i < int(g.cols.size()); ++i)
              if (columnShown(g, i)) {
                vx += g.cols[size_t(i)].width;
                addLine(vx, y, vx, y + h, g.lineColor, 1);
              }
          }
          y += h;
          if (g.printHLine) across(y);
        }
      }
      // The sheet row is reserved before the footer writes into it and given back if no column had
      // anything to show.
      if (exportRow > 0 && g.hasPageFooter) ++exportRow;
      const bool drawn = drawFooterRow(g, x0, y, FooterKind2::Page, exportRow);
      if (exportRow > 0 && g.hasPageFooter && !drawn) --exportRow;
      // Page figures start afresh while the totals run on to the next page.
      for (TxxGridCol& c : g.cols) {
        c.page.count = 0;
        c.page.sum = 0;
      }
      if (drawn) {
        y += g.detailHeight;
        if (g.printHLine && divides(g.interval, n)) across(y);
      }
      h = g.detailHeight;
    }
    if (!left) break;
    if (stopAt < 0 && y + h > bottom) break;
  }
  // The total footer waits until the grid's last row has been drawn, so pages before that carry
  // none.
  if (grid.eof() && (stopAt < 0 || grid.position() >= stopAt)) {
    if (exportRow > 0 && g.hasTotalFooter) ++exportRow;
    const bool drawn = drawFooterRow(g, x0, y, FooterKind2::Total, exportRow);
    if (exportRow > 0 && g.hasTotalFooter && !drawn) --exportRow;
    for (TxxGridCol& c : g.cols) {
      c.total.count = 0;
      c.total.sum = 0;
    }
    if (drawn) y += g.detailHeight;
  }
  // The frame comes last because y is known just now.
  if (g.printVLine) {
    addLine(x0, y0, x0, y, g.borderColor, pen);
    addLine(right, y0, right, y, g.borderColor, pen);
  }
  if (g.printHLine) {
    if (!g.printHeader) addLine(x0, y0, right, y0, g.borderColor, pen);
    addLine(x0, y, right, y, g.borderColor, pen);
  }
  if (!lastTrigger.isEmpty()) addLine(x0, y, right, y, g.borderColor, pen);
  if (exportSheet) {
    sheetLast_ = std::max(sheetLast_, exportRow);
    finishExportPage(g, int(h));
  }
}

void TemplateRenderer::finishExportPage(TxxGrid& g, int lastRowHeight) {
  sheet.maxRow = std::max(sheet.maxRow, sheetLast_);
  if (exportCols_ <= 0) {
    for (int i = 0; i < int(g.cols.size()); ++i)
      if (columnShown(g, i)) ++exportCols_;
    sheet.maxCol = std::max(sheet.maxCol, exportCols_);
  }
  if (captionRow_ >= 1 && sheetLast_ >= captionRow_ && exportCols_ > 0)
    SetBorders(sheet, {captionRow_, 1, sheetLast_, exportCols_}, BorderStyle::Thin, BorderStyle::Thin);
  // One height is used for all body rows of this part, the one the caller passes in.
  for (int r = captionRow_ + 1; r <= sheetLast_; ++r) {
    int sc = 0;
    for (int i = 0; i < int(g.cols.size()); ++i) {
      if (!columnShown(g, i)) continue;
      CellFormat& f = sheet.cell(r, ++sc).format;
      const int a = g.cols[size_t(i)].align;
      f.hAlign = a == 0 ? CellHAlign::Left : a == 1 ? CellHAlign::Right : CellHAlign::Center;
      f.vAlign = CellVAlign::Center;
      f.wrap = true;
      f.fontName = g.detailFont.name;
      f.fontSize = g.detailFont.size;
      f.bold = g.detailFont.bold;
    }
    sheet.setRowHeight(r, int(std::lround(lastRowHeight * kRowFactor)));
  }
  // Written after the borders, so titles below the grid stay outside the frame; each moves
  // sheetLast_ on, and the next part starts beneath them.
  for (const Ttitle& t : titles)
    if (!t.aboveGrid) WriteExportTitle(++sheetLast_, t.text, t.fontSize, t.bold, t.height);
  sheet.maxRow = std::max(sheet.maxRow, sheetLast_);
}

void TemplateRenderer::WriteExportTitle(int row, const QString& text, int fontSize, bool bold, int height) {
  const int cols = std::max(1, sheet.maxCol);
  if (cols > 1) sheet.merge({row, 1, row, cols});
  Cell& c = sheet.cell(row, 1);
  c.text = text;
  c.format.hAlign = bold ? CellHAlign::Center : CellHAlign::Left;
  c.format.vAlign = CellVAlign::Center;
  c.format.wrap = true;
  c.format.fontName = QStringLiteral("宋体");
  c.format.fontSize = fontSize;
  c.format.bold = bold;
  sheet.setRowHeight(row, int(std::lround(height * kRowFactor)));
  sheet.maxRow = std::max(sheet.maxRow, row);
}

// ---- texts in boxes ---------------------------------------------------------------

double TemplateRenderer::MeasureCellHeight(const QString& text, const QRectF& box, const TxxFont& font) const {
  // Answers how much height is missing, 0 when nothing is. For example, 30 bytes at 18 each are
  // 540 wide, three lines in a box of 200; at 40 a line they need 120, so a box 50 high lacks 70.
  // A box without width is turned away before the division.
  const Metrics m = metrics(font.name, font.size, font.bold, font.italic);
  const double width = localBytes(text) * m.halfWide;
  if (box.width() <= 0 || width <= box.width()) return 0;
  const double lines = std::ceil(width / box.width());
  return std::max(0.0, lines * m.charHeight - box.height());
}

void TemplateRenderer::DrawFittedText(const QString& text, const QRectF& box, const TxxFont& font, int align,
                                      const QString& name) {
  if (text.isEmpty() || !paintPages) return;
  int size = std::max(1, font.size);
  Metrics m = metrics(font.name, size, font.bold, font.italic);
  double top = box.top();
  bool cut = false;
  for (;;) {
    while (box.height() < m.charHeight && size > 6) m = metrics(font.name, --size, font.bold, font.italic);
    const double width = localBytes(text) * m.halfWide;
    top = box.top();
    if (box.width() > 0 && width > box.width()) {
      const double lines = std::ceil(width / box.width());
      const double need = lines * m.charHeight - box.height();
      // The font shrinks a point at a time until the wrapped lines fit, and then the measuring
      // starts over. This stops at size 6, after which the text is cut, so the loop ends.
      if (need > 0 && size >= 7) {
        m = metrics(font.name, --size, font.bold, font.italic);
        continue;
      }
      if (need > 0)
        cut = true;
      else
        top += std::trunc(-need / 2);
    } else {
      top += std::trunc((box.height() - m.charHeight) / 2);
    }
    break;
  }
  QString shown = text;
  if (cut) {
    // What the box holds, the rest given up for an ellipsis.
    const QFontMetricsF fm(unitFont(font.name, size, font.bold, font.italic));
    // The text may use 95 percent of the lines' joint width, as wrapped lines are seldom filled to
    // the edge: two lines of 200 allow 380.
    const int lines = std::max(1, int(box.height() / m.charHeight));
    shown = fm.elidedText(text, Qt::ElideRight, box.width() * lines * 0.95);
  }
  // The vertical centring is already in top, so the text is aligned to the top of what remains of
  // the box.
  addText(shown, QRectF(box.left(), top, box.width(), box.bottom() - top), font, size,
          (align & Qt::AlignHorizontal_Mask) | Qt::AlignTop, true, name);
}

QString TemplateRenderer::EvalFooterExpression(const TxxGrid& g, const QString& e, FooterKind2 footer) const {
  // The signs are tested in the order + - * / and ||, and the first one found splits the whole
  // expression, so one expression holds one kind of sign. Column names match in any case. In
  // arithmetic, a term that names no column is passed over, a plain number included.
  const bool page = footer == FooterKind2::Page;
  auto column = [&](const QString& term) -> const TxxGridCol* {
    const QString u = term.toUpper();
    for (const TxxGridCol& c : g.cols)
      if (!c.field.isEmpty() && c.field.toUpper() == u) return &c;
    return nullptr;
  };
  auto value = [&](const TxxGridCol& c) -> QString {
    const TFooterValue& v = page ? c.page : c.total;
    if (c.dataType == 1) return QString::number(v.count);
    if (c.dataType == 2) return TemplateNumberText(v.sum);
    return v.text;
  };
  if (e.contains(QLatin1Char('+'))) {
    double sum = 0;
    for (const QString& t : e.split(QLatin1Char('+')))
      if (const TxxGridCol* c = column(t)) sum += TemplateNumber(value(*c));
    return TemplateNumberText(RoundTwoEven(sum));
  }
  if (e.contains(QLatin1Char('-'))) {
    const QStringList ts = e.split(QLatin1Char('-'));
    double v = 0;
    // The first term is the starting value and the rest are taken off: 100, 30 and 20 give 50.
    for (int i = 0; i < ts.size(); ++i)
      if (const TxxGridCol* c = column(ts[i])) v = i == 0 ? TemplateNumber(value(*c)) : v - TemplateNumber(value(*c));
    return TemplateNumberText(RoundTwoEven(v));
  }
  if (e.contains(QLatin1Char('*'))) {
    double v = 1;
    // The product is rounded after each factor, not just at the end, so the order of the factors
    // can change the last digits.
    for (const QString& t : e.split(QLatin1Char('*')))
      if (const TxxGridCol* c = column(t)) v = RoundTwoEven(v * TemplateNumber(value(*c)));
    return TemplateNumberText(RoundTwoEven(v));
  }
  if (e.contains(QLatin1Char('/'))) {
    const QStringList ts = e.split(QLatin1Char('/'));
    double v = 1;
    for (int i = 0; i < ts.size(); ++i) {
      const TxxGridCol* c = column(ts[i]);
      if (!c) continue;
      bool ok = false;
      const double n = TemplateNumber(value(*c), &ok);
      if (i == 0) {
        v = n;
        continue;
      }
      // An unreadable divisor counts as 1 and a zero divisor is skipped; either way the value so
      // far is kept, so 100 over 0 stays 100.
      const double d = ok ? n : 1;
      if (d != 0) v = RoundTwoEven(v / d);
    }
    return TemplateNumberText(RoundTwoEven(v));
  }
  if (e.contains(QLatin1String("||"))) {
    QString out;
    // Here a term that names no column is taken as literal text: with a count of 3 in column A,
    // "A||元" gives "3元".
    for (const QString& t : e.split(QStringLiteral("||"))) {
      const TxxGridCol* c = column(t);
      out += c ? value(*c).trimmed() : t;
    }
    return out;
  }
  if (const TxxGridCol* c = column(e)) {
    QString v = value(*c);
    while (v.endsWith(QLatin1Char(' '))) v.chop(1);
    return v;
  }
  // Text that is neither an expression nor a column prints as nothing.
  return {};
}

}  // namespace his::printing
