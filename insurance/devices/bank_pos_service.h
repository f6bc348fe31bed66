#pragma once
// The bank-terminal ledger's rules: whether a sale, void, refund or reprint
// the cashier typed may go to the terminal (checked against the ledger
// VW_ZY_POSLSZ, the patient's cash balance and the hospital's limits), the
// stay's bank-card total, and the ledger query of the cashier office.
// No widgets: the dialogs pass the typed values and show the answers.

#include <QSqlQuery>
#include <QString>

#include "core/db/database.h"
#include "core/db/money.h"

namespace his::insurance {

// What the cashier typed in the terminal amount dialog.
struct POSCheckInput {
  QString type;       // "00", "01", "02", "04"
  qint64 patientId = 0;
  QString amount;     // yuan as typed
  QString mis;        // MIS serial
  QString trace;      // terminal trace number (void, reprint)
  QString date;       // earlier date MMDD (refund)
  QString reference;  // system reference number (refund)
};

// The refusal message, empty when the transaction may go ahead. Throws DbError.
QString CheckTransaction(Database& db, const POSCheckInput& input);

// The patient's cash balance over all accounts (0 when none).
Money GetCashBalance(Database& db, qint64 patientId);
// The hospital's refund limit for the transaction type (0: no limit).
Money GetRefundLimit(Database& db, const QString& type);
// What was already refunded against a reference number.
Money GetRefundedTotal(Database& db, qint64 patientId, const QString& reference);

// The stay's booked bank-card payments, at most `limit` when positive.
Money GetStayPOSTotal(Database& db, const Money& limit, qint64 stayId);

// The ledger query of "POS刷卡流水账查询".
struct POSLedgerFilter {
  QString fromDate, toDate;  // "YYYYMMDD"
  QString fromTime, toTime;  // "HH:NN:SS"
  QString cashierName;       // empty: every cashier
  QString kind;              // "全部", "已交款", "未交款", "已退款", "未退款", "已撤销"
};
QSqlQuery QueryPOSLedger(Database& db, const POSLedgerFilter& filter);

}  // namespace his::insurance
