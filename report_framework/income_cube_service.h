#pragma once
// A cube of our own and its pivots, for the statistics windows that analyse
// income by dimensions: rows of keys, one per named dimension, with a count
// and an amount, pivoted with one dimension down (or two, the inner nested
// in the outer with a subtotal after each outer key) and one (or none)
// across, the count ("数量") or the amount ("金额", "#.00") in the cells,
// "Sum" totals on the right and at the bottom. A pivot of more than
// 1,000,000 cells is refused.
//
// TfrmZYSF_SRCUBE_FX0000 "住院动态分析查询" loads the department income of a
// period (VW_ZY_KSSRFX: charge lines by operation date, department and
// doctor).
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "core/db/database.h"
#include "core/db/money.h"

namespace his::report_framework {

enum class CubeDimension { Date = 0, Department = 1, Doctor = 2 };
enum class CubeSummary { Count = 0, Amount = 1 };

// "操作日期", "科室", "医生"; "数量", "金额".
QString CubeDimensionCaption(CubeDimension d);
QString CubeSummaryCaption(CubeSummary s);

struct CubeRow {
  QStringList keys;  // one per dimension of the cube, in its order
  qint64 count = 0;
  Money amount;
};
struct IncomeCube {
  QStringList dimensions;  // the dimensions' names
  std::vector<CubeRow> rows;
};

// The period's rows grouped by day, department and doctor (dates bound).
// A period whose start lies after its end is empty. Throws DbError.
IncomeCube LoadIncomeCube(Database& db, const QDate& from, const QDate& to);

constexpr qint64 kMaxCubeCells = 1000000;

struct CubePivot {
  QString rowCaption, columnCaption;  // columnCaption empty: no dimension across
  QStringList rowKeys, columnKeys;    // in order; the totals come after them
  // A nested pivot: the inner dimension's name, and each row's outer and
  // inner key ("Sum" in the inner on a subtotal row, in the outer on the
  // last); rowKeys then stays empty.
  QString innerCaption;
  std::vector<QStringList> rowLabels;
  // values[r][c] over rowKeys × columnKeys, then the "Sum" column; the last
  // row is the "Sum" row.
  std::vector<std::vector<Money>> values;
  CubeSummary summary = CubeSummary::Amount;
  QString cellText(size_t r, size_t c) const;  // "#.00" for amounts, whole numbers for counts
};

// Nullopt (and the reason) when the pivot would hold more than kMaxCubeCells
// cells. Dimensions by their place in the cube.
std::optional<CubePivot> PivotCube(const IncomeCube& cube, int down, std::optional<int> across, CubeSummary summary,
                                   QString* refusal = nullptr);
inline std::optional<CubePivot> PivotCube(const IncomeCube& cube, CubeDimension down, std::optional<CubeDimension> across,
                                          CubeSummary summary, QString* refusal = nullptr) {
  return PivotCube(cube, int(down), across ? std::optional<int>(int(*across)) : std::nullopt, summary, refusal);
}
// The inner dimension nested in the outer down, each outer key's rows
// followed by its subtotal, the grand total last.
std::optional<CubePivot> NestedPivot(const IncomeCube& cube, int outer, int inner, std::optional<int> across,
                                     CubeSummary summary, QString* refusal = nullptr);

// The pivot as the cells of a cross table, heading row and column included,
// "Sum" where the totals stand (the grid printer's cross-table kind).
std::vector<QStringList> CrossTableCells(const CubePivot& pivot);

}  // namespace his::report_framework
