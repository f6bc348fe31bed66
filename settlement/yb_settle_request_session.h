#pragma once
// The settlement request of a settlement run on the session: its exchange
// folders and reply set, the loaded parameters and the message presenter.

#include "core/db/database.h"
#include "settlement/settle_session.h"
#include "settlement/yb_settle_request.h"

namespace his::settlement {

struct SettlementRun;

// formCopy: the settlement form's copy of ZY_ZYYBYJSXJKSFQY.
YBSettleRequestParams SessionYBSettleRequestParams(const QString& formCopy = QStringLiteral("N"));
// DBZCode, DBZChosenCode, SpecialDiseaseCodes and BillState of the
// settlement's values, the diagnosis and request values of the reply set,
// the railway switch and ZY_DYYBFP.
YBSettleRequestContext SessionYBSettleRequestContext();
// The same of a run's settlement values and bill state.
YBSettleRequestContext YBSettleRequestContextOf(const SettleRunValues& values, int billState);

// The writers for a settlement run: its stay, owner and working card pair,
// its settlement values, request state and ledger chain (the request's row).
// After a request is written the batch number is the values'
// CurInpatient.RequestBatchId too, the card port is marked in use and, with
// a single disease chosen, its quota and the hospital's part are the
// values' (the quota also reply amount 4).
bool WriteYBSettleRequest(Database& db, SettlementRun& run, const QString& variant, const QString& settleType);
bool WriteBJSettleRequest(Database& db, SettlementRun& run, const QString& variant, const QString& settleType);
// One part of the run's split single-disease settlement ("0" the disease's
// document with `code`, "1" the rest with none); the batch number goes into
// the run as for the whole stay's request.
bool WriteDBZSettleRequest(Database& db, SettlementRun& run, const QString& part, const QString& code,
                         qint64 document);
// The stay of a run as the request writer reads it.
YBSettleRequestStay YBRequestStayOf(const SettlementRun& run);

}  // namespace his::settlement
