#pragma once
// The settlement request on the session: its exchange folders and reply set,
// the loaded parameters, the settlement's program-wide values and the
// message presenter.

#include "settlement/yb_settle_request.h"

namespace his::settlement {

// formCopy: the settlement form's copy of ZY_ZYYBYJSXJKSFQY.
YBSettleRequestParams SessionYBSettleRequestParams(const QString& formCopy = QStringLiteral("N"));
// DBZCode, DBZChosenCode, SpecialDiseaseCodes and BillState of the
// settlement's values, the diagnosis and request values of the reply set,
// the railway switch and ZY_DYYBFP.
YBSettleRequestContext SessionYBSettleRequestContext();

// The writers on the session. After a request is written the batch number
// is CurInpatient's RequestBatchId too, the card port is marked in use and,
// with a single disease chosen, its quota and the hospital's part are the
// settlement's (the quota also reply amount 4).
bool WriteYBSettleRequest(const QString& variant, const QString& settleType, const YBSettleRequestStay& stay,
                          YBSettleRequestState& state, const QString& formCopy = QStringLiteral("N"),
                          YBLedgerRowWriter ledger = {});
bool WriteBJSettleRequest(const QString& variant, const QString& settleType, const YBSettleRequestStay& stay,
                          YBSettleRequestState& state, YBLedgerRowWriter ledger = {});

}  // namespace his::settlement
