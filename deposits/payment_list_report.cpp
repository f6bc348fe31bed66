/*
 * Lays out a table widget as a paged report of positioned text items. ReportPaper turns the paper
 * settings into a size of the kind that ListReportHead carries, and BuildPaymentListReport derives
 * the column width, the rows per page and the page count from it. Each page repeats the title, the
 * column heads and the foot.
 */
#include "deposits/payment_list_report.h"

#include <QTableWidget>

#include "core/widgets/grid_filter.h"
#include <algorithm>

namespace his::deposits {

namespace {

// These lengths are millimetres, the unit of head.paper.
constexpr double kMargin = 10;
constexpr double kRowHeight = 5;
constexpr double kTop = 28;      // first row below the title and the head
constexpr double kBottom = 18;   // room for the foot

printing::PreparedItem textAt(const QRectF& r, const QString& text, double size = 9, bool bold = false,
                              int align = Qt::AlignLeft | Qt::AlignVCenter) {
  printing::PreparedItem i;
  i.kind = printing::PreparedKind::Text;
  i.rect = r;
  i.text = text;
  i.size = size;
  i.bold = bold;
  i.align = align;
  i.value = true;
  return i;
}

}  // namespace

// One unusable value replaces both: "80" with an empty height gives 210 by 297. The larger side is
// then placed by orientation, so the order of the two settings does not matter, and an empty
// orientation counts as landscape.
QSizeF ReportPaper(const QString& width, const QString& height, const QString& orientation) {
  bool okW = false, okH = false;
  double w = width.trimmed().toDouble(&okW), h = height.trimmed().toDouble(&okH);
  if (!okW || !okH || w <= 0 || h <= 0) {
    w = 210;
    h = 297;
  }
  const bool landscape = orientation.trimmed() != "0";
  return landscape ? QSizeF(std::max(w, h), std::min(w, h)) : QSizeF(std::min(w, h), std::max(w, h));
}

printing::PreparedReport BuildPaymentListReport(const QTableWidget* grid, const ListReportHead& head) {
  printing::PreparedReport report;
  report.title = head.title;
  const int columns = grid->columnCount();
  // A filtered grid prints the rows it shows.
  const QList<int> shown = VisibleRows(grid);
  const int rows = int(shown.size());
  // The columns share the printable width equally; the lower bound of 1 avoids a division by zero
  // for a grid without columns.
  const double width = (head.paper.width() - 2 * kMargin) / std::max(1, columns);
  // On 297 by 210 paper, 210 - 28 - 18 leaves 164, which holds 32 rows of 5. At least one row per
  // page is kept, so the division below is valid on very small paper.
  const int perPage = std::max(1, int((head.paper.height() - kTop - kBottom) / kRowHeight));
  // Rounds up: 33 rows at 32 per page give 2 pages. An empty list still gives one page with title,
  // heads and foot.
  const int pages = std::max(1, (rows + perPage - 1) / perPage);
  for (int p = 0; p < pages; ++p) {
    printing::PreparedPage page;
    page.size = head.paper;
    page.items.push_back(textAt(QRectF(kMargin, 8, head.paper.width() - 2 * kMargin, 8), head.title, 14, true,
                                Qt::AlignHCenter | Qt::AlignVCenter));
    for (int c = 0; c < columns; ++c) {
      const QTableWidgetItem* h = grid->horizontalHeaderItem(c);
      page.items.push_back(textAt(QRectF(kMargin + c * width, kTop - kRowHeight, width, kRowHeight),
                                  h ? h->text() : QString(), 9, true));
    }
    // r counts the visible rows, so the cell has to be fetched through shown[r], not r.
    for (int r = p * perPage; r < std::min(rows, (p + 1) * perPage); ++r) {
      const double y = kTop + (r - p * perPage) * kRowHeight;
      for (int c = 0; c < columns; ++c) {
        const QTableWidgetItem* item = grid->item(shown[r], c);
        page.items.push_back(textAt(QRectF(kMargin + c * width, y, width, kRowHeight), item ? item->text() : QString()));
      }
    }
    const double foot = head.paper.height() - kBottom + 4;
    // The total has a line of its own above the operator line, so that line keeps its place on
    // pages without a total.
    if (p == pages - 1) page.items.push_back(textAt(QRectF(kMargin, foot, 120, kRowHeight), head.total));
    page.items.push_back(textAt(QRectF(kMargin, foot + kRowHeight, 60, kRowHeight), QStringLiteral("制表人:") + head.operatorName));
    page.items.push_back(textAt(QRectF(kMargin + 60, foot + kRowHeight, 70, kRowHeight), head.period));
    page.items.push_back(textAt(QRectF(head.paper.width() - kMargin - 40, foot + kRowHeight, 40, kRowHeight),
                                QString("第%1页 共%2页").arg(p + 1).arg(pages), 9, false,
                                Qt::AlignRight | Qt::AlignVCenter));
    report.pages.push_back(std::move(page));
  }
  return report;
}

}  // namespace his::deposits
