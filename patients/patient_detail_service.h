#pragma once
// What the patient detail window (TfrmMZSF_BRXX00_ZHXX00 "病人详细信息")
// reads: the stay's header, the patient's accounts and deposit payments, the
// stay's unsettled and settled charge documents with their lines, the stay's
// settlements, and the receipt-like view of one settlement. It writes nothing.
// No widgets, no session globals; database errors pass to the caller as DbError.
#include <QList>
#include <QPair>
#include <QString>

#include "core/db/database.h"
#include "core/db/money.h"
#include "core/pickers/pick_list_service.h"

namespace his::patients {

// The stay's header (empty for stay 0 or a stay not found).
struct DetailHeader {
  QString inpatientNo, ward, bed, admissionDate, dischargeDate, insuranceCategory;
  QString state;  // "出院", "在院" or ""
};
DetailHeader ReadDetailHeader(Database& db, qint64 stayId);
inline const QString kStateDischarged = QStringLiteral("出院");

// VW_ZY_BRZH00 of the patient.
PickRows PatientAccounts(Database& db, qint64 patientId);
// The patient's deposit payments of every stay (amount not 0), newest
// document first, with the account's name, the operator's, the receipt's
// serial and the kind as a word (JFBZMC); only the open ones when asked.
PickRows PatientPayments(Database& db, qint64 patientId, bool openOnly);
// The stay's charge documents (VW_ZY_BRFYXX), unsettled or settled, newest first.
PickRows StayChargeDocuments(Database& db, qint64 patientId, qint64 stayId, bool settled);
// The lines of a charge document, newest first.
PickRows ChargeDocumentLines(Database& db, qint64 documentNo);
// The stay's settlements (VW_ZY_JZXX00).
PickRows StaySettlements(Database& db, qint64 patientId, qint64 stayId);

// The settlement receipt panel of one settlement, every text as shown.
struct SettlementReceipt {
  QString serial;  // "NO: " and the paper's serial
  bool found = false;  // the settlement's invoice row (VW_ZY_FP0000) was there
  QString name, inpatientNo, dept, number, date, cashier;
  QString advanceCash, advanceTransfer;   // 预收款
  QString refundCash, refundTransfer;     // 应退还
  QString dueCash = QStringLiteral("0.00"), dueTransfer = QStringLiteral("0.00");  // 应补交
  QString personalAccount, fund, selfPaid;
  QString insurerText, transferText, otherText;  // qrlbSBTCJJ, qrlbSBZFE0, qrlbBJZFE0
  QString total, totalCapitals;
  QList<QPair<QString, QString>> items;  // name and amount, in the order read
};
// `countSplitOnly`: the invoice items counted, in the total and among the
// items alike, are those with a ratio (ZFBL00 <> 0) only; the hospital's
// SF_SFCFFP "Y".
SettlementReceipt BuildSettlementReceipt(Database& db, qint64 settlementNo, const QString& paperId,
                                         bool countSplitOnly);

}  // namespace his::patients
