#pragma once
// TfrmZYSF_CANCEL_JS0000 "取消病人结算记录": service half of cancelling a
// settlement of an open stay. The settlements of a date range with a valid
// invoice, their items and split parts; the patient's insurance values; the
// insurer's document to reverse; the database cancel (SP_ZY_ZYFYJS_CANCEL);
// the ledger and split marks of the insurer's reversals.
// No widgets, no session globals; nothing here commits: the form's cancel is
// one transaction. Every outside value is bound. Throws DbError.
#include <QString>
#include <vector>

#include "core/db/database.h"
#include "core/pickers/pick_list_service.h"

namespace his::settlement {

// A split part reversed without a request to the insurer.
inline const QString kSplitLocalReversal = QStringLiteral("BDCX");

// Dates 'YYYYMMDD'; the inpatient number a prefix (empty: every stay).
PickRows LoadSettlementsForCancel(Database& db, const QString& from, const QString& to, const QString& inpatientNo);
PickRows SettlementItemRows(Database& db, qint64 settlement);
PickRows SplitSettlementRows(Database& db, qint64 stay, qint64 settlement);

struct CancelPatient {
  QString identityNo, cardNo, insuredId, ruralFlag;  // BRZJBH, YBKH00, YBID00, SFXNH0
};
CancelPatient ReadCancelPatient(Database& db, qint64 patient);

// The insurer's document of the settlement's charges ("0" when none).
QString ReversalDocumentOf(Database& db, qint64 stay, qint64 settlement);

struct ProcMessage {
  QString user, system;
  bool ok() const { return user.trimmed().isEmpty(); }
};
ProcMessage CancelSettlementRecord(Database& db, qint64 settlement, int operatorId, const QString& operatorName);

// The ledger rows of the settlement get the insurer's reversal document:
// the ordinary, maternity and work-injury rows, or the third folder's.
void MarkLedgerReversed(Database& db, qint64 settlement, qint64 stay, const QString& serial, bool thirdFolder);

struct SplitPart {
  qint64 stay = 0, settlement = 0, document = 0;
  QString insurerDocument, diseaseCode;
};
// The split parts still to reverse at the insurer, newest first: every part
// of the settlement (`all`), or the one part numbered `settlement`.
std::vector<SplitPart> SplitPartsToReverse(Database& db, qint64 stay, qint64 settlement, bool all);
// The reply record of a part's reversal (SP_ZY_YBREPLY_REG000).
ProcMessage RegisterSplitReversalReply(Database& db, qint64 patient, const SplitPart& part, const QString& serial,
                                       int operatorId);
void MarkSplitPartReversed(Database& db, qint64 stay, qint64 part, const QString& serial);
// Marks the parts not yet reversed as reversed here only (kSplitLocalReversal).
void MarkSplitPartsLocally(Database& db, qint64 stay, qint64 settlement, bool all);

// Logs in XT_XTCZRZ that `supervisor` let the operator cancel the settlement
// while the insurer keeps its own, committed on `own`: a connection of its
// own, so that nothing of the caller's work is committed with it.
void RecordKeptInsurerSettlement(Database& own, int operatorId, int supervisor, qint64 settlement);

}  // namespace his::settlement
