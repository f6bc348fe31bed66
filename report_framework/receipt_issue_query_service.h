#pragma once
// TFrmMZSF_MZPJLYCX "住院票据领用查询": service half. The receipt number
// ranges issued to holders (VW_BM_PJLYQK, the inpatient kinds 3, 6, 4, 8 and
// 10) filtered by kind, branch, holder, state and current number; every
// value is bound.
#include <QString>
#include <optional>

#include "core/db/database.h"
#include "core/widgets/grid_model.h"

namespace his::report_framework {

struct ReceiptIssueFilter {
  QString kind = QStringLiteral("-1");    // PJLXBM, "-1" every kind
  QString branch = QStringLiteral("-1");  // YYID00 of the holder's department, "-1" every branch
  QString holder;                         // SYRXM0, empty: every holder
  QString state;                          // "所有" (or empty), "已用", "在用", "未用"
  qint64 start = 0, end = 0;              // the current number's range; both 0: no number filter
};

// "票据终止号不能小于起始号,请重新输入" for an end below the start; nullopt otherwise.
std::optional<QString> CheckIssueRange(const ReceiptIssueFilter& filter);

// The ranges by kind and issue date. Throws DbError.
GridRowSet QueryIssues(Database& db, const ReceiptIssueFilter& filter);

}  // namespace his::report_framework
