#pragma once
// TfrmZYSF_PJGL00 "住院票据领用管理": service half. The receipt keeper's list
// of the ranges issued to cashiers (BM_PJLYQK through VW_BM_PJLYQK), the
// range's save through SP_SF_PJLYQK_EDIT00, putting a range in or out of use,
// its void (stop), the papers used from it, the holder's confirmation by
// password and the hand-over of an invoice range to the electronic-bill
// service and its recall. Every write takes the kind's row, then the range's,
// as the draw and the procedure do, and commits or rolls back at once.
// No widgets and no session globals. Database errors reach the caller as
// DbError.
#include <QList>
#include <QString>
#include <QVariantMap>

#include "cashier/ebill_service.h"
#include "core/db/database.h"
#include "core/widgets/grid_model.h"

namespace his::cashier {

using StockRows = QList<QVariantMap>;

// The kinds the inpatient side issues (MZZYBZ '2' or '3'): PLBH00, PLMC00.
StockRows InpatientReceiptKinds(Database& db);

inline const QString kRangesAll = QStringLiteral("所有");
inline const QString kRangesStopped = QStringLiteral("已用");
inline const QString kRangesInUse = QStringLiteral("在用");
inline const QString kRangesNotInUse = QStringLiteral("未用");

struct RangeFilter {
  QString state = kRangesInUse;  // 所有, 已用, 在用, 未用 (blank: 所有)
  QString kindName, holderName, keeperName;  // names; blank: any
  QString from, to;                           // issue days, yyyymmdd, inclusive
};
// The ranges, in kind, first number and holder order (VW_BM_PJLYQK's columns).
StockRows LoadRanges(Database& db, const RangeFilter& f);

// How a range's row is drawn: not in use blue, stopped red.
enum class RangeColour { Plain, NotInUse, Stopped };
RangeColour RangeRowColour(const QVariantMap& range);

// The papers used from the range: the holder's papers of its kind whose
// serials lie between its first and last number (compared as numbers),
// printed on or after its issue day, highest serial first: the list's
// columns (PLMC00, PJXH00, CZYXM0, DYRQ00, DYSJ00, XM0000, XB0000, XJJE00,
// ZZJE00, YHKJE0, JKDID0) with PJH000 and PJZT00.
GridRowSet RangeUsage(Database& db, const QVariantMap& range);

// An outcome: a refusal's caption and text, or a database failure's detail.
struct StockOutcome {
  QString caption, message, detail;
  bool said = false;  // refused by a peer that told the operator itself
  bool ok() const { return message.isEmpty() && !said; }
};

// Puts the range in use ('Y') or out of it; a stopped range is refused, and
// a second range in use of the kind and holder ("数据重复,…").
StockOutcome SetRangeInUse(Database& db, qint64 rangeId, bool inUse);
// Stops the range for good (PJTZRQ today, out of use); a stopped one is refused.
StockOutcome VoidRange(Database& db, qint64 rangeId);

// What the range dialog saves.
struct RangeEdit {
  QString operation;  // "1" add, "2" change, "3" delete
  qint64 rangeId = 0;
  QString kindName;
  qint64 holder = 0;
  QString prefix, first, last, current;
  int keeper = 0;
  QString issueDate;  // yyyymmdd
};
// SP_SF_PJLYQK_EDIT00, committed on success; the refusal otherwise. The new
// range's id comes back in *created.
StockOutcome SaveRange(Database& db, const RangeEdit& e, qint64* created = nullptr);

// Whether the typed password is the employee's: checked against the digest
// (YHKL00) when there is one, else the typed text encoded against DLMM00.
// The stored password is never decoded.
bool HolderPasswordMatches(Database& db, qint64 employee, const QString& typed);

// Hands the invoice range to the electronic-bill service (issue) or takes it
// back: kind 8 or 9 through the service, the range marked, committed; the
// service's refusal rolls back and leaves the range as it was. An
// unreachable service (state 1 or 2) is said before any call.
StockOutcome SendRangeToEBill(Database& db, const EBillSettings& s, qint64 rangeId, bool issue);

}  // namespace his::cashier
