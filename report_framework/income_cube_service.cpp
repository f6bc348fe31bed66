/*
 * Loads income lines grouped by date, department and doctor, and pivots them in memory.
 * LoadIncomeCube fills the cube once; PivotCube or NestedPivot can then arrange it any number of
 * times, and CrossTableCells turns either result into text rows. A dimension's number is both its
 * place in the captions and in each row's keys, so these orders must match. Counts and amounts
 * share one Money grid, with totals kept in the last row and column.
 */
#include "report_framework/income_cube_service.h"

#include <QHash>
#include <algorithm>

namespace his::report_framework {

QString CubeDimensionCaption(CubeDimension d) {
  switch (d) {
    case CubeDimension::Date: return QStringLiteral("操作日期");
    case CubeDimension::Department: return QStringLiteral("科室");
    case CubeDimension::Doctor: return QStringLiteral("医生");
  }
  return {};
}

QString CubeSummaryCaption(CubeSummary s) {
  return s == CubeSummary::Count ? QStringLiteral("数量") : QStringLiteral("金额");
}

// Both dates are included, and from later than to simply yields no rows.
IncomeCube LoadIncomeCube(Database& db, const QDate& from, const QDate& to) {
  IncomeCube cube;
  cube.dimensions = {CubeDimensionCaption(CubeDimension::Date), CubeDimensionCaption(CubeDimension::Department),
                     CubeDimensionCaption(CubeDimension::Doctor)};
  QSqlQuery q = db.select(
      " SELECT CZRQ00, BMMC00, ZWXM00, COUNT( * ), SUM( HJJE00 )  FROM VW_ZY_KSSRFX  where  1 = 1 "
      " and  CZRQ00 >= :lvFrom and  CZRQ00 <= :lvTo GROUP BY CZRQ00, BMMC00, ZWXM00  ",
      {{QStringLiteral(":lvFrom"), from.toString(QStringLiteral("yyyyMMdd"))},
       {QStringLiteral(":lvTo"), to.toString(QStringLiteral("yyyyMMdd"))}});
  while (q.next()) {
    CubeRow r;
    // The keys follow the order of cube.dimensions. Trimming can make two database groups equal;
    // the pivots add them together, so no amount is lost.
    r.keys = {q.value(0).toString().trimmed(), q.value(1).toString().trimmed(), q.value(2).toString().trimmed()};
    r.count = q.value(3).toLongLong();
    r.amount = Money::fromVariant(q.value(4));
    cube.rows.push_back(std::move(r));
  }
  return cube;
}

namespace {

// value() gives an empty string for a dimension out of range, so such a call yields one blank key
// and does not fail.
QString keyOf(const CubeRow& r, int d) { return r.keys.value(d); }

// The distinct keys of a dimension in order, and each key's place.
QStringList keys(const IncomeCube& cube, int d, QHash<QString, int>* index) {
  QStringList out;
  for (const CubeRow& r : cube.rows)
    if (!index->contains(keyOf(r, d))) {
      // The 0 only marks the key as seen; its real place is known after sorting. Keys B, A, B end
      // as A at 0 and B at 1.
      index->insert(keyOf(r, d), 0);
      out << keyOf(r, d);
    }
  std::sort(out.begin(), out.end());
  for (int i = 0; i < out.size(); ++i) (*index)[out[i]] = i;
  return out;
}

}  // namespace

QString CubePivot::cellText(size_t r, size_t c) const {
  const Money& v = values[r][c];
  // Counts are stored scaled by kUnit, see valueOf, so a count of 3 is held as 3 * kUnit and
  // divided back here.
  if (summary == CubeSummary::Count) return QString::number(v.units() / Money::kUnit);
  return v.toString(2);
}

namespace {

bool tooLarge(qint64 cells, QString* refusal) {
  // A table of exactly kMaxCubeCells still passes.
  if (cells <= kMaxCubeCells) return false;
  if (refusal) *refusal = QStringLiteral("分析结果有%1个单元格，超过了%2个，请缩小统计日期范围").arg(cells).arg(kMaxCubeCells);
  return true;
}

Money valueOf(const CubeRow& r, CubeSummary summary) {
  return summary == CubeSummary::Count ? Money::fromUnits(r.count * Money::kUnit) : r.amount;
}

}  // namespace

std::optional<CubePivot> PivotCube(const IncomeCube& cube, int down, std::optional<int> across, CubeSummary summary,
                                   QString* refusal) {
  CubePivot p;
  p.summary = summary;
  p.rowCaption = cube.dimensions.value(down);
  QHash<QString, int> rowIndex, colIndex;
  p.rowKeys = keys(cube, down, &rowIndex);
  if (across) {
    p.columnCaption = cube.dimensions.value(*across);
    p.columnKeys = keys(cube, *across, &colIndex);
  }
  // Checked before the grid is allocated, and multiplied in 64 bits so that the product of two int
  // sizes does not overflow. Two row keys and three column keys give 3 * 4 = 12 cells.
  if (tooLarge(qint64(p.rowKeys.size() + 1) * qint64(p.columnKeys.size() + 1), refusal)) return std::nullopt;
  const size_t nr = size_t(p.rowKeys.size()), nc = size_t(p.columnKeys.size());
  p.values.assign(nr + 1, std::vector<Money>(nc + 1));
  for (const CubeRow& r : cube.rows) {
    const Money v = valueOf(r, summary);
    const size_t ri = size_t(rowIndex.value(keyOf(r, down)));
    // Without a dimension across there is only the total column, and ci is not used.
    const size_t ci = across ? size_t(colIndex.value(keyOf(r, *across))) : 0;
    if (across) {
      p.values[ri][ci] += v;
      p.values[nr][ci] += v;
    }
    // Each line goes into its own cell, the column total, the row total and the grand total, so
    // the totals agree with the cells without a second pass.
    p.values[ri][nc] += v;
    p.values[nr][nc] += v;
  }
  return p;
}

std::optional<CubePivot> NestedPivot(const IncomeCube& cube, int outer, int inner, std::optional<int> across,
                                     CubeSummary summary, QString* refusal) {
  CubePivot p;
  p.summary = summary;
  p.rowCaption = cube.dimensions.value(outer);
  p.innerCaption = cube.dimensions.value(inner);
  QHash<QString, int> outerIndex, colIndex;
  const QStringList outers = keys(cube, outer, &outerIndex);
  if (across) {
    p.columnCaption = cube.dimensions.value(*across);
    p.columnKeys = keys(cube, *across, &colIndex);
  }
  // Each outer key's inner keys in order.
  std::vector<QStringList> inners(size_t(outers.size()));
  std::vector<QHash<QString, int>> innerIndex(size_t(outers.size()));
  for (const CubeRow& r : cube.rows) {
    const size_t o = size_t(outerIndex.value(keyOf(r, outer)));
    // Inner keys are gathered per outer key, so only pairs that occur get a row. As in keys(), 0
    // holds the place until the sort.
    if (!innerIndex[o].contains(keyOf(r, inner))) {
      innerIndex[o].insert(keyOf(r, inner), 0);
      inners[o] << keyOf(r, inner);
    }
  }
  std::vector<size_t> first(size_t(outers.size()));  // each outer key's first row
  size_t rows = 0;
  for (size_t o = 0; o < inners.size(); ++o) {
    std::sort(inners[o].begin(), inners[o].end());
    for (int i = 0; i < inners[o].size(); ++i) innerIndex[o][inners[o][i]] = i;
    first[o] = rows;
    for (const QString& k : inners[o]) p.rowLabels.push_back({outers[int(o)], k});
    p.rowLabels.push_back({outers[int(o)], QStringLiteral("Sum")});
    // One more for the subtotal row. If A has two inner keys and B has one, first is 0 and 3, the
    // subtotals stand in rows 2 and 4, and the grand total in row 5.
    rows += size_t(inners[o].size()) + 1;
  }
  // The empty second label keeps this row as wide as the others.
  p.rowLabels.push_back({QStringLiteral("Sum"), QString()});
  if (tooLarge(qint64(rows + 1) * qint64(p.columnKeys.size() + 1), refusal)) return std::nullopt;
  const size_t nc = size_t(p.columnKeys.size());
  p.values.assign(rows + 1, std::vector<Money>(nc + 1));
  for (const CubeRow& r : cube.rows) {
    const Money v = valueOf(r, summary);
    const size_t o = size_t(outerIndex.value(keyOf(r, outer)));
    const size_t detail = first[o] + size_t(innerIndex[o].value(keyOf(r, inner)));
    const size_t subtotal = first[o] + size_t(inners[o].size());
    // rows is the index of the grand total row, which is why the grid holds rows + 1 lines.
    for (size_t row : {detail, subtotal, rows}) {
      if (across) p.values[row][size_t(colIndex.value(keyOf(r, *across)))] += v;
      p.values[row][nc] += v;
    }
  }
  return p;
}

std::vector<QStringList> CrossTableCells(const CubePivot& p) {
  std::vector<QStringList> out;
  // PivotCube leaves rowLabels empty, while NestedPivot adds at least the grand total label, so
  // this tells the two apart even for an empty cube.
  const bool nested = !p.rowLabels.empty();
  QStringList head{p.rowCaption};
  if (nested) head << p.innerCaption;
  for (const QString& c : p.columnKeys) head << c;
  head << QStringLiteral("Sum");
  out.push_back(head);
  for (size_t r = 0; r < p.values.size(); ++r) {
    // A flat pivot has one more value row than row keys, and that extra row is the total.
    QStringList row = nested ? p.rowLabels[r]
                             : QStringList{r < size_t(p.rowKeys.size()) ? p.rowKeys[int(r)] : QStringLiteral("Sum")};
    for (size_t c = 0; c < p.values[r].size(); ++c) row << p.cellText(r, c);
    out.push_back(row);
  }
  return out;
}

}  // namespace his::report_framework
