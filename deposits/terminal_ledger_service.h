#pragma once
// The bank-terminal side of a deposit refund: the terminal sale that paid a
// bank-card receipt, its age on the server's clock, the ledger row a
// terminal transaction leaves (SP_ZY_POSLSZ) and the booking of a refund's
// ledger row once the database refund stands.
// No widgets: the forms pass the record and the patient.
// Database errors reach the caller as DbError.
#include <QString>
#include <optional>

#include "core/db/database.h"
#include "core/db/money.h"
#include "insurance/devices/bank_pos_record.h"

namespace his::deposits {

// The done sale (VW_ZY_POSLSZ, type "00", state "1") of the patient under the
// reference number a bank-card receipt carries.
struct PayingSale {
  QString bank, maskedCard, amount, mis, date, reference;
  QString saleDate, saleTime;  // CZRQ00 "YYYYMMDD", CZSJ00 "HH:MM:SS"
  QString cardText() const;    // "发卡行：" bank " 卡号:" card
};
std::optional<PayingSale> FindPayingSale(Database& db, qint64 patientId, const QString& reference);

// Days from the sale to now on the server's clock, to five decimals.
double SaleAgeDays(Database& db, const PayingSale& sale);

// Who a ledger row belongs to.
struct LedgerOwner {
  qint64 patientId = 0, stayId = 0;
  QString stayNo, patientName;
  int operatorId = 0;
  QString operatorName;
  QString kind;  // CZLX00: "0" collecting, "1" refunding
};
// Writes the ledger row of the record's last transaction; the procedure's
// message (empty on success) and detail. A refusal leaves none of its writes
// and the caller's open work as it was.
struct LedgerOutcome {
  QString message, detail;
  qint64 ledgerNo = 0;  // XTGZH0 of the row written
  bool ok() const { return message.isEmpty(); }
};
LedgerOutcome WriteTerminalLedger(Database& db, const insurance::POSRecord& record, const LedgerOwner& owner);

// Writes the text record of the record's last transaction into the
// program folder (insurance::WritePOSRecordFile); the path written, or the
// reason it could not be written in `error`.
QString WriteTerminalRecord(const insurance::POSRecord& record, const insurance::POSFileContext& context,
                            QString* error);

// Books the refund's ledger row (the patient's, under the refund's reference,
// not yet booked) on the refund document; the rows booked.
int BookTerminalRefund(Database& db, qint64 patientId, const QString& reference, qint64 document, const Money& amount);

}  // namespace his::deposits
