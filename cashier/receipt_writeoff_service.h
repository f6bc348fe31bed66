#pragma once
// TFrmZYSF_PJHXGL "票据核销管理" and TFrmZYSF_PJHX00 "票据核销": service half.
// The finance office's write-offs of used books of paper (VW_SF_PJHXJL) and
// their entry, change and delete through SP_SF_PJHX00, committed at once.
// No widgets and no session globals. Database errors reach the caller as
// DbError.
#include <QString>

#include "cashier/receipt_issue_service.h"
#include "core/db/database.h"

namespace his::cashier {

struct WriteOffFilter {
  int kind = 0;        // 0: every inpatient kind
  qint64 cashier = 0;  // 0: every cashier
  QString from, to;    // write-off days, yyyymmdd, inclusive
};
StockRows LoadWriteOffs(Database& db, const WriteOffFilter& f);
// One write-off by its id; empty when there is none.
QVariantMap ReadWriteOff(Database& db, qint64 id);

// What the entry dialog holds, as typed.
struct WriteOffEntry {
  QString mode = QStringLiteral("0");  // "0" add, "1" change, "2" delete
  qint64 rangeId = 0, id = 0;
  int kind = 0;
  QString kindName;
  qint64 cashier = 0;
  QString prefix, first, last, count, total, validCount, validAmount, voidCount, voidAmount;
  QString usedFrom, usedTo;  // yyyymmdd
};
// The entry's checks in order; the first failing one's text, empty when it passes.
QString CheckWriteOff(const WriteOffEntry& e);
// The number of papers from first to last, both counted, as the dialog fills
// it once both are typed; empty when either is no whole number.
QString WriteOffPaperCount(const QString& first, const QString& last);
// SP_SF_PJHX00, committed; a new write-off takes its id from
// SQ_BM_PJHXMX_HXID. The error text on a refusal ("失败!").
StockOutcome SaveWriteOff(Database& db, const WriteOffEntry& e, int operatorId, qint64* id = nullptr);

}  // namespace his::cashier
