/*
 * Lays the visible columns and rows of a table view out as framed report pages in millimetres, and
 * hands them to a preview together with the same content as a text table. Build measures the grid
 * and leaves columns, paper and font flags in the form; Prepare and ExportTable read that state
 * and the grid's model afterwards, so the grid must live until both have run. The paper has to be
 * set before Build, because it decides the column widths, the turn to landscape and the split into
 * column pages. PreviewOnLayout keeps that order for the Print functions and turns a failure into
 * a message box.
 */
#include "printing/grid_report.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDate>
#include <QHeaderView>
#include <QRegularExpression>
#include <QTableView>
#include <algorithm>
#include <exception>
#include <stdexcept>

#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/widgets/grid_filter.h"
#include "printing/page_painter.h"
#include "printing/text_width.h"
#include "printing/rp_preview_form.h"

namespace his::printing {

namespace {

// The layout's sizes are screen pixels; the pages are millimetres.
constexpr double kPx = 25.4 / 96;
constexpr double kMargin = 10;
// At 96 pixels an inch a pixel is about 0.265 mm, so the 50-pixel title band is about 13.2 mm, the
// 24-pixel heading and detail bands 6.35 mm each, and the 89-pixel summary band about 23.5 mm.
constexpr double kTitleBand = 50 * kPx;
constexpr double kHeadingBand = 24 * kPx;
constexpr double kDetailBand = 24 * kPx;
constexpr double kSummaryBand = 89 * kPx;

// Callers pass value as false for fixed captions and column headings and leave it true for the
// texts filled in per report.
PreparedItem Text(const QString& name, const QRectF& r, const QString& text, double size, bool value = true,
                  int align = Qt::AlignLeft | Qt::AlignVCenter, bool bold = false, const QString& family = {}) {
  PreparedItem i;
  i.kind = PreparedKind::Text;
  i.name = name;
  i.rect = r;
  i.text = text;
  i.size = size;
  i.value = value;
  i.align = align;
  i.bold = bold;
  i.family = family;
  return i;
}

PreparedItem Frame(const QRectF& r) {
  PreparedItem i;
  i.kind = PreparedKind::Frame;
  i.rect = r;
  return i;
}

// A float or integer field prints right-aligned. Our grids hold texts, so an
// amount is a column whose shown values all carry decimals (record numbers
// and codes, digits without a point, stay left like the character fields
// they are).
bool NumberColumn(const QTableView* grid, int column, const QList<int>& rows) {
  const QAbstractItemModel* m = grid->model();
  static const QRegularExpression amount(QStringLiteral("^-?[0-9,]*\\.[0-9]+$"));
  // Stays false while only blank cells were seen, so an empty column prints left-aligned.
  bool any = false;
  for (int r : rows) {
    const QModelIndex at = m->index(r, column);
    const QVariant v = m->data(at, Qt::DisplayRole);
    const int type = v.typeId();
    // One numeric or right-aligned cell settles the column at once, whatever the rows below hold.
    // Otherwise texts decide: "1,234.50" and "-3.0" keep the column a candidate, while a single
    // "12" ends it as a text column.
    if (type == QMetaType::Double || type == QMetaType::Int || type == QMetaType::LongLong) return true;
    if (m->data(at, Qt::TextAlignmentRole).toInt() & Qt::AlignRight) return true;
    const QString text = v.toString().trimmed();
    if (text.isEmpty()) continue;
    if (!amount.match(text).hasMatch()) return false;
    any = true;
  }
  return any;
}

// Plain switches the form to the plain grid font; ExtendedWithSums is the one kind that takes the
// footers and prints a sums row.
enum class Builder { Plain, Extended, ExtendedWithSums };

// What a column needs so that its heading, every value and its sum print whole.
double NeededWidth(const QAbstractItemModel* m, int column, const QList<int>& rows, const QString& title,
                   const QString& sum, const QString& family, double size) {
  double widest = TextWidthMm(title, size, family);
  // Two passes spare the font measuring: the first finds the largest WidthUnits of the column, the
  // second measures in millimetres just the texts that MayBeWidest accepts against it.
  int units = 0;
  for (int r : rows) units = std::max(units, WidthUnits(m->data(m->index(r, column)).toString()));
  for (int r : rows) {
    const QString text = m->data(m->index(r, column)).toString();
    if (MayBeWidest(WidthUnits(text), units)) widest = std::max(widest, TextWidthMm(text, size, family));
  }
  widest = std::max(widest, TextWidthMm(sum, size, family));
  // The text's inset on both sides, and a little room for the printer's own rounding.
  return widest + 4 * kPx + 1;
}

void Build(const QTableView* grid, TfrmMZSF_PreviewSFRBB& form, const QString& title, Builder kind,
           const QStringList& footers) {
  // Returning here leaves the form as it was, while the return for a grid with no shown column
  // comes after the title is set and the old columns are cleared.
  if (!grid || !grid->model() || grid->model()->columnCount() == 0) return;
  const QAbstractItemModel* m = grid->model();
  form.QRLabel1 = title;
  form.grid = grid;
  form.columns.clear();
  form.plainGridFont = kind == Builder::Plain;
  form.sumsRow = kind == Builder::ExtendedWithSums;
  QList<int> shown;
  for (int c = 0; c < m->columnCount(); ++c)
    if (!grid->isColumnHidden(c) && grid->columnWidth(c) > 0) shown << c;
  if (shown.isEmpty()) return;
  const QList<int> rows = VisibleRows(grid);
  // Family and size must match what Prepare works out from the same flags; if they differ, the
  // measured widths no longer fit the printed texts.
  const QString family = form.plainGridFont ? QStringLiteral("TrueType") : QString();
  const double size = form.plainGridFont ? 10 : form.fontSize;
  const bool scale = Params().ParamPRINTSCALE.trimmed() == "Y";
  std::vector<double> needed;
  double neededTotal = 0;
  for (int c : shown) {
    GridReportColumn col;
    col.gridColumn = c;
    col.title = m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    col.rightAligned = NumberColumn(grid, c, rows);
    if (form.sumsRow) col.sum = footers.value(c);
    // When scaling, the grid's own width is no lower limit and counts later as a weight only.
    // Otherwise a 100-pixel column asks for 26.46 mm, or more if its texts need it.
    const double own = scale ? 0 : grid->columnWidth(c) * kPx;
    needed.push_back(std::max(own, NeededWidth(m, c, rows, col.title, col.sum, family, size)));
    neededTotal += needed.back();
    form.columns.push_back(col);
  }
  // A list wider than portrait paper turns the paper rather than print its
  // texts over one another.
  if (neededTotal > form.paper.width() - 2 * kMargin && form.paper.width() < form.paper.height())
    form.paper.transpose();
  // Taken after the possible turn: the default paper gives 190.08 mm upright and 250 mm once
  // transposed.
  const double band = form.paper.width() - 2 * kMargin;
  std::vector<double> widths = needed;
  if (scale && neededTotal < band) {
    // Spread over the band by the grid's widths; a column whose share is
    // narrower than its texts keeps what they need and the others share the rest.
    std::vector<bool> fixed(widths.size(), false);
    // Each round shares what the fixed columns leave, and repeats only if it fixed another column,
    // so it ends. With a band of 190 mm, grid widths 100 and 300 and needs of 60 and 80 mm, the
    // first round gives 47.5 and 142.5; the first column is fixed at 60, and the second round
    // gives the other 130.
    for (bool changed = true; changed;) {
      changed = false;
      double room = band, weight = 0;
      for (size_t i = 0; i < widths.size(); ++i)
        if (fixed[i]) room -= needed[i];
        else weight += grid->columnWidth(form.columns[i].gridColumn);
      if (weight <= 0) break;
      for (size_t i = 0; i < widths.size(); ++i) {
        if (fixed[i]) continue;
        widths[i] = room * grid->columnWidth(form.columns[i].gridColumn) / weight;
        if (widths[i] < needed[i]) {
          fixed[i] = changed = true;
          widths[i] = needed[i];
        }
      }
    }
  }
  double x = 0;
  int part = 0;
  for (size_t i = 0; i < form.columns.size(); ++i) {
    GridReportColumn& col = form.columns[i];
    // Neighbouring frames overlap by one pixel so that their lines coincide.
    col.width = widths[i] + (scale ? kPx : 0);
    // Still wider than the paper: the columns go on over further column pages.
    if (x > 0 && x + col.width > band + kPx + 1e-6) {
      ++part;
      x = 0;
    }
    col.part = part;
    // Positions start again from 0 on each column page, so left has a meaning only together with
    // part.
    col.left = x;
    x += col.width - kPx;
  }
}

}  // namespace

TfrmMZSF_PreviewSFRBB::TfrmMZSF_PreviewSFRBB() = default;

void TfrmMZSF_PreviewSFRBB::SetPaper(const QString& width, const QString& height, const QString& orientation) {
  bool okW = false, okH = false;
  const double w = width.trimmed().toDouble(&okW), h = height.trimmed().toDouble(&okH);
  QSizeF size = paper;
  // Width and height count only if both are positive numbers; otherwise the present size stays,
  // but the orientation is still applied to it.
  if (okW && okH && w > 0 && h > 0) size = QSizeF(w, h);
  const bool landscape = orientation.trimmed() != "0";
  // The sides are sorted first, so the order they were entered in doesn't matter: 210 by 297 with
  // "1" gives 297 by 210. A blank orientation is not "0" and so means landscape.
  const double shortSide = std::min(size.width(), size.height()), longSide = std::max(size.width(), size.height());
  paper = landscape ? QSizeF(longSide, shortSide) : QSizeF(shortSide, longSide);
}

void TfrmMZSF_PreviewSFRBB::SetLabel(const QString& name, const QString& text) {
  // The names are matched exactly, case included. Labels that the derived layouts add, such as
  // their footer line or boxed totals, are not in this table and end in the throw.
  const std::pair<const char*, QString*> labels[] = {
      {"QRLabel1", &QRLabel1},   {"lblYY", &lblYY},     {"QRLabel8", &QRLabel8},         {"qrlbZGYS", &qrlbZGYS},
      {"qrlbHJ", &qrlbHJ},       {"QRLabel9", &QRLabel9}, {"lblSFY", &lblSFY},           {"QRLabel10", &QRLabel10},
      {"lblFHY", &lblFHY},       {"qrlbHJJE00_L", &qrlbHJJE00_L}, {"qrlbHJJE00_V", &qrlbHJJE00_V},
      {"QRLabel7", &QRLabel7}};
  for (const auto& [n, label] : labels)
    if (name == QLatin1String(n)) {
      *label = text;
      return;
    }
  throw std::invalid_argument("no report label " + name.toStdString());
}

// Builds one page at a time in the shared locals page and y, which the lambdas below change by
// reference. The form itself is not altered, so it can be called once to count and again to print.
PreparedReport TfrmMZSF_PreviewSFRBB::Prepare() const {
  PreparedReport report;
  report.title = QRLabel1;
  const double contentWidth = paper.width() - 2 * kMargin;
  const double bottom = paper.height() - kMargin;
  const QList<int> rows = grid ? VisibleRows(grid) : QList<int>{};
  const QAbstractItemModel* model = grid ? grid->model() : nullptr;
  const QString family = plainGridFont ? QStringLiteral("TrueType") : QString();
  const double cellSize = plainGridFont ? 10 : fontSize;

  PreparedPage page;
  double y = 0;
  const auto cellText = [&](const GridReportColumn& c, double top, double height, const QString& text,
                            const QString& name, bool value, bool rightAligned) {
    // An empty cell adds no text item; its frame is pushed separately and still prints.
    if (text.isEmpty()) return;
    const int align = (rightAligned ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    page.items.push_back(Text(name, QRectF(kMargin + c.left + 2 * kPx, top, c.width - 4 * kPx, height), text,
                              cellSize, value, align, false, family));
  };
  // Resets page and y, so it must follow endPage, never precede it: the page number is the count
  // of finished pages plus one, and an open page not yet stored would be lost.
  const auto startPage = [&](int part) {
    page = PreparedPage();
    page.size = paper;
    const double top = kMargin;
    page.items.push_back(Text(footerLineOnly_ ? "QrbTitle" : "QRLabel1", QRectF(kMargin, top, contentWidth, 6),
                              QRLabel1, titleSize_, true, Qt::AlignHCenter | Qt::AlignVCenter, true));
    const QRectF line(kMargin, top + 7, contentWidth, 5);
    if (!lblYY.isEmpty()) page.items.push_back(Text("lblYY", line, lblYY, 10));
    // "共 n 页 第 m 页" left of the unit.
    const double indicator = kMargin + contentWidth - 70;
    const QString pageNo = QString::number(report.pages.size() + 1);
    const std::pair<const char*, QString> parts[] = {{"", QStringLiteral("共")}, {"qrlbZGYS", qrlbZGYS},
                                                      {"", QStringLiteral("页")}, {"", QStringLiteral("第")},
                                                      {"PageNumber", pageNo},    {"", QStringLiteral("页")}};
    double px = indicator;
    for (const auto& [name, text] : parts) {
      const double w = QString::fromLatin1(name).isEmpty() ? 4 : 8;
      page.items.push_back(Text(QString::fromLatin1(name), QRectF(px, top + 7, w, 5), text, 9,
                                !QString::fromLatin1(name).isEmpty(), Qt::AlignHCenter | Qt::AlignVCenter));
      px += w;
    }
    if (!QRLabel8.isEmpty())
      page.items.push_back(Text("QRLabel8", QRectF(kMargin + contentWidth - 25, top + 7, 25, 5), QRLabel8, 9, false,
                                Qt::AlignRight | Qt::AlignVCenter));
    y = top + kTitleBand;
    for (const GridReportColumn& c : columns) {
      if (c.part != part) continue;
      page.items.push_back(Frame(QRectF(kMargin + c.left, y, c.width, kHeadingBand + kPx)));
      // With a sums row the headings stay left-aligned even over number columns.
      cellText(c, y, kHeadingBand, c.title, QString(), false, !sumsRow && c.rightAligned);
    }
    y += kHeadingBand;
  };
  const auto endPage = [&] { report.pages.push_back(std::move(page)); };

  // Build numbers the column pages upward, so the last column carries the highest part. With no
  // columns one page is still made for the title and the summary.
  const int parts = columns.empty() ? 1 : columns.back().part + 1;
  for (int part = 0; part < parts; ++part) {
    // The last page of a part stays open until here, so its sums could still be added; the very
    // last one is closed after the signatures.
    if (part > 0) endPage();
    startPage(part);
    for (int r : rows) {
      // On the default paper the rows start at about 29.6 mm and must end by 260 mm, which gives
      // 36 rows a page.
      if (y + kDetailBand > bottom) {
        endPage();
        startPage(part);
      }
      for (const GridReportColumn& c : columns) {
        if (c.part != part) continue;
        // The frame starts 3 pixels above the row and is 26 pixels high for a step of 24, so it
        // overlaps its neighbours and no gap shows between rows.
        page.items.push_back(Frame(QRectF(kMargin + c.left, y - 3 * kPx, c.width, kDetailBand + 2 * kPx)));
        cellText(c, y, kDetailBand, model->data(model->index(r, c.gridColumn)).toString(), QString(), true,
                 c.rightAligned);
      }
      y += kDetailBand;
    }
    // Each column page ends with its own sums; the signatures follow the last.
    const double boxed = boxedRow_.empty() ? 0 : kDetailBand + 2;
    // Space for all that follows is checked at once, so sums and signatures are not torn apart.
    // With sums on the last part this is 6.35 + 23.5, about 29.9 mm; if it doesn't fit, it moves
    // to a new page with its own headings.
    const double after = (sumsRow ? kDetailBand : 0) + (part + 1 == parts ? kSummaryBand + boxed : 0);
    if (y + after > bottom) {
      endPage();
      startPage(part);
    }
    if (sumsRow) {
      for (const GridReportColumn& c : columns) {
        if (c.part != part) continue;
        page.items.push_back(Frame(QRectF(kMargin + c.left, y - 3 * kPx, c.width, kDetailBand + 2 * kPx)));
        cellText(c, y, kDetailBand, c.sum, QStringLiteral("Sum"), true, c.rightAligned);
      }
      y += kDetailBand;
    }
  }
  // Positions are relative to y at the time of the call, so the boxed row pushes the signatures
  // down by advancing y.
  const auto label = [&](const char* name, double left, double top, double width, const QString& text,
                         bool value = true) {
    if (!text.isEmpty())
      page.items.push_back(Text(QString::fromLatin1(name), QRectF(kMargin + left, y + top, width, 5), text, 9, value));
  };
  if (footerLineOnly_) {
    label("QrlFooter", 0, 1, contentWidth, footerLine_);
    endPage();
    return report;
  }
  if (!boxedRow_.empty()) {
    // One box more than there are totals, for the caption: five totals on the default paper make
    // six boxes of 31.68 mm.
    const double box = contentWidth / double(boxedRow_.size() + 1);
    const auto boxed = [&](int i, const QString& name, const QString& text) {
      const QRectF r(kMargin + i * box, y + 1, box, kDetailBand + kPx);
      page.items.push_back(Frame(r));
      page.items.push_back(Text(name, r.adjusted(2 * kPx, 0, -2 * kPx, 0), text, 9, i > 0,
                                (i > 0 ? Qt::AlignRight : Qt::AlignHCenter) | Qt::AlignVCenter));
    };
    boxed(0, QString(), boxedCaption_);
    for (size_t i = 0; i < boxedRow_.size(); ++i)
      boxed(int(i) + 1, QString::fromLatin1(boxedRow_[i].first), *boxedRow_[i].second);
    y += kDetailBand + 2;
  }
  const double third = contentWidth / 3;
  label("qrlbHJ", 0, 1, contentWidth, qrlbHJ);
  label("QRLabel9", 0, 7, 16, QRLabel9, false);
  label("lblSFY", 16, 7, third - 16, lblSFY);
  label("QRLabel10", third, 7, 22, QRLabel10, false);
  label("lblFHY", third + 22, 7, third - 22, lblFHY);
  label("qrlbHJJE00_L", 2 * third, 7, 40, qrlbHJJE00_L, false);
  label("qrlbHJJE00_V", 2 * third + 40, 7, third - 40, qrlbHJJE00_V);
  label("", 2 * third, 13, 18, QStringLiteral("打印时间:"), false);
  label("PrintDate", 2 * third + 18, 13, third - 18, printDate().toString("yyyy-MM-dd"));
  label("QRLabel7", 0, 19, contentWidth, QRLabel7);
  endPage();
  return report;
}

QDate TfrmMZSF_PreviewSFRBB::printDate() const { return QDate::currentDate(); }

ReportTable TfrmMZSF_PreviewSFRBB::ExportTable() const {
  ReportTable t;
  for (const QString& line : {QRLabel1, lblYY})
    if (!line.trimmed().isEmpty()) t.headLines << line;
  // Columns of every part go into one table, so a list split over several column pages is whole
  // again in the file.
  for (const GridReportColumn& c : columns) t.columns << c.title;
  const QAbstractItemModel* model = grid ? grid->model() : nullptr;
  if (model)
    for (int r : VisibleRows(grid)) {
      QStringList row;
      for (const GridReportColumn& c : columns) row << model->data(model->index(r, c.gridColumn)).toString();
      t.rows.push_back(row);
    }
  if (sumsRow)
    for (const GridReportColumn& c : columns) t.sums << c.sum;
  const auto foot = [&](const QString& caption, const QString& value) {
    // A caption without a value is dropped here, whereas the printed page keeps captions such as
    // QRLabel9 with room to sign.
    if (!value.trimmed().isEmpty()) t.footLines << caption + value;
  };
  if (footerLineOnly_) {
    foot({}, footerLine_);
    return t;
  }
  if (!boxedRow_.empty()) {
    QStringList boxes{boxedCaption_};
    for (const auto& [name, text] : boxedRow_) boxes << *text;
    t.footLines << boxes.join(QLatin1Char(' '));
  }
  foot({}, qrlbHJ);
  foot(QRLabel9, lblSFY);
  foot(QRLabel10, lblFHY);
  foot(qrlbHJJE00_L, qrlbHJJE00_V);
  foot(QStringLiteral("打印时间:"), printDate().toString("yyyy-MM-dd"));
  foot({}, QRLabel7);
  return t;
}

TFormRpPreview* TfrmMZSF_PreviewSFRBB::PrepareAndPreview() {
  // The first run serves only to count. Its number sits in a box of fixed width and can't change
  // the pagination, so the second run has the same number of pages and shows the total.
  qrlbZGYS = QString::number(Prepare().pages.size());
  BillPreviewRequest request;
  request.hideOverprintBox = true;
  TFormRpPreview* preview = OpenBillPreview(request, Prepare());
  // Taken now: the list window may refill or close its grid meanwhile.
  preview->SetExportTable(ExportTable());
  return preview;
}

TfrmZYSF_ZYKSSRFCBB_Print::TfrmZYSF_ZYKSSRFCBB_Print() {
  QRLabel1 = QStringLiteral("住院科室收入表");
  titleSize_ = 12;
  footerLineOnly_ = true;
}

TfrmMZSF_PreviewSZCYBR::TfrmMZSF_PreviewSZCYBR() {
  boxedCaption_ = QStringLiteral("合计");
  // The boxes point at this object's own members, so the totals may be filled any time before
  // Prepare. Copying is deleted because a copy's pointers would still lead to the source.
  boxedRow_ = {{"qrlbSL", &qrlbSL}, {"qrlbHJJE", &qrlbHJJE}, {"qrlbJFJE", &qrlbJFJE}, {"qrlbQFJE", &qrlbQFJE},
               {"qrlbYTJE", &qrlbYTJE}};
}

void BuildQuickRepFromGrid(const QTableView* grid, TfrmMZSF_PreviewSFRBB& form, const QString& title) {
  Build(grid, form, title, Builder::Plain, {});
}

// Set fontSize before this call: the widths are measured with it here, and Prepare draws with the
// value it finds later.
void BuildQuickRepFromGridEh(const QTableView* grid, TfrmMZSF_PreviewSFRBB& form, const QString& title) {
  Build(grid, form, title, Builder::Extended, {});
}

void BuildQuickRepFromGridEhWithSums(const QTableView* grid, TfrmMZSF_PreviewSFRBB& form, const QString& title,
                                     const QStringList& footers) {
  Build(grid, form, title, Builder::ExtendedWithSums, footers);
}

namespace {

// The generic print's steps on a layout: the session's paper, the caller's
// labels and columns, one preparation to count the pages, the preview.
TFormRpPreview* PreviewOnLayout(TfrmMZSF_PreviewSFRBB& form,
                                const std::function<void(TfrmMZSF_PreviewSFRBB&)>& fillAndBuild) {
  try {
    const SystemParamValues& p = Params();
    // Must come before fillAndBuild, since Build reads the paper. The callback may still change
    // it, as long as it does so before calling a builder.
    form.SetPaper(p.PageWidth, p.PageHeight, p.PageOrientation);
    fillAndBuild(form);
    return form.PrepareAndPreview();
  } catch (const std::exception&) {
    ShowCaptionedBox(QStringLiteral("警告"), QStringLiteral("系统出现故障!请稍后重试!"), BoxError);
    return nullptr;
  }
}

}  // namespace

TFormRpPreview* PrintGridReportOn(TfrmMZSF_PreviewSFRBB& form,
                                  const std::function<void(TfrmMZSF_PreviewSFRBB&)>& fillAndBuild) {
  return PreviewOnLayout(form, fillAndBuild);
}

TFormRpPreview* PrintGridReport(const std::function<void(TfrmMZSF_PreviewSFRBB&)>& fillAndBuild) {
  // The form ends with this call, so fillAndBuild must not keep the reference it is given.
  TfrmMZSF_PreviewSFRBB form;
  return PreviewOnLayout(form, fillAndBuild);
}

TFormRpPreview* PrintGridOnKSSRLayout(const QTableView* grid, const QString& title, const QString& period,
                                      const QString& footer) {
  TfrmZYSF_ZYKSSRFCBB_Print form;
  return PreviewOnLayout(form, [&](TfrmMZSF_PreviewSFRBB& f) {
    f.lblYY = period;
    // QrlFooter exists only on the derived layout, so it is set through form, the same object that
    // f refers to.
    form.QrlFooter = footer;
    f.QRLabel8.clear();
    BuildQuickRepFromGridEh(grid, f, title);
  });
}

}  // namespace his::printing
