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

IncomeCube LoadIncomeCube(Database& db, const QDate& from, const QDate& to) {
  IncomeCube cube;
  QSqlQuery q = db.select(
      " SELECT CZRQ00, BMMC00, ZWXM00, COUNT( * ), SUM( HJJE00 )  FROM VW_ZY_KSSRFX  where  1 = 1 "
      " and  CZRQ00 >= :lvFrom and  CZRQ00 <= :lvTo GROUP BY CZRQ00, BMMC00, ZWXM00  ",
      {{QStringLiteral(":lvFrom"), from.toString(QStringLiteral("yyyyMMdd"))},
       {QStringLiteral(":lvTo"), to.toString(QStringLiteral("yyyyMMdd"))}});
  while (q.next()) {
    CubeRow r;
    r.date = q.value(0).toString().trimmed();
    r.department = q.value(1).toString().trimmed();
    r.doctor = q.value(2).toString().trimmed();
    r.count = q.value(3).toLongLong();
    r.amount = Money::fromVariant(q.value(4));
    cube.rows.push_back(std::move(r));
  }
  return cube;
}

namespace {

const QString& keyOf(const CubeRow& r, CubeDimension d) {
  switch (d) {
    case CubeDimension::Date: return r.date;
    case CubeDimension::Department: return r.department;
    case CubeDimension::Doctor: return r.doctor;
  }
  return r.date;
}

// The distinct keys of a dimension in order, and each key's place.
QStringList keys(const IncomeCube& cube, CubeDimension d, QHash<QString, int>* index) {
  QStringList out;
  for (const CubeRow& r : cube.rows)
    if (!index->contains(keyOf(r, d))) {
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
  if (summary == CubeSummary::Count) return QString::number(v.units() / Money::kUnit);
  return v.toString(2);
}

std::optional<CubePivot> PivotCube(const IncomeCube& cube, CubeDimension down, std::optional<CubeDimension> across,
                                   CubeSummary summary, QString* refusal) {
  CubePivot p;
  p.summary = summary;
  p.rowCaption = CubeDimensionCaption(down);
  QHash<QString, int> rowIndex, colIndex;
  p.rowKeys = keys(cube, down, &rowIndex);
  if (across) {
    p.columnCaption = CubeDimensionCaption(*across);
    p.columnKeys = keys(cube, *across, &colIndex);
  }
  const qint64 cells = qint64(p.rowKeys.size() + 1) * qint64(p.columnKeys.size() + 1);
  if (cells > kMaxCubeCells) {
    if (refusal)
      *refusal = QStringLiteral("分析结果有%1个单元格，超过了%2个，请缩小统计日期范围").arg(cells).arg(kMaxCubeCells);
    return std::nullopt;
  }
  const size_t nr = size_t(p.rowKeys.size()), nc = size_t(p.columnKeys.size());
  p.values.assign(nr + 1, std::vector<Money>(nc + 1));
  for (const CubeRow& r : cube.rows) {
    const Money v = summary == CubeSummary::Count ? Money::fromUnits(r.count * Money::kUnit) : r.amount;
    const size_t ri = size_t(rowIndex.value(keyOf(r, down)));
    const size_t ci = across ? size_t(colIndex.value(keyOf(r, *across))) : 0;
    if (across) {
      p.values[ri][ci] += v;
      p.values[nr][ci] += v;
    }
    p.values[ri][nc] += v;
    p.values[nr][nc] += v;
  }
  return p;
}

std::vector<QStringList> CrossTableCells(const CubePivot& p) {
  std::vector<QStringList> out;
  QStringList head{p.rowCaption};
  for (const QString& c : p.columnKeys) head << c;
  head << QStringLiteral("Sum");
  out.push_back(head);
  for (size_t r = 0; r < p.values.size(); ++r) {
    QStringList row{r < size_t(p.rowKeys.size()) ? p.rowKeys[int(r)] : QStringLiteral("Sum")};
    for (size_t c = 0; c < p.values[r].size(); ++c) row << p.cellText(r, c);
    out.push_back(row);
  }
  return out;
}

}  // namespace his::report_framework
