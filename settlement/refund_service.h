#pragma once
// TfrmZYSF_FYXX00_TuiKuan "病人费用退款处理": service half of the refund of
// settled charges. One run refunds the approved items of one settlement in
// one transaction: a refund document for every item, then the settlement
// reversed and the rest settled anew under a new number with the desk's
// invoice serial; committed when all of it went through, rolled back
// otherwise. The cash the cashier hands over or takes is the refund's cash
// entry, whichever way it goes.
#include <QMap>
#include <QString>
#include <vector>

#include "core/db/database.h"
#include "core/db/money.h"
#include "settlement/resettle_service.h"

namespace his::settlement {

struct RefundRun {
  qint64 stay = 0, patient = 0;
  QString name, sex;                // the header's, for the new settlement
  qint64 settlement = 0;            // the approved one
  std::vector<ApprovedItem> items;  // the approved list, top to bottom
  QString invoiceText;              // the invoice serial field as it stands
  bool insured = false;
  QString insuranceCategory = QStringLiteral("0");
  int operatorId = 0, operatorDept = 0;
  QString operatorName, approver, reason;
  // Results.
  qint64 newSettlement = 0;
  Money cash;                       // + to collect, - to hand back
  QString message, detail;          // the refusal, rolled back
};

// The distinct keys of one kind of approved entry, in list order.
QList<QString> RefundKeys(const std::vector<ApprovedItem>& items, const QString& kind);

// What booking a refund gave: the new settlement and its documents (the
// refund procedure's outputs by name, upper-cased: AD_ZFDJH0 the cash
// entry, AD_TJDJH0 ... the payer parts of an insured stay).
struct RefundBooked {
  qint64 newSettlement = 0;
  QMap<QString, qint64> documents;
};

// The refund items registered under `document` and the settlement settled
// anew, inside the caller's work; false with the procedure's refusal in
// run.message and run.detail.
bool BookRefund(Database& db, RefundRun& run, qint64 document, RefundBooked& out);

// The net of the new settlement's cash entries: + to collect, - to hand back.
Money RefundCash(Database& db, qint64 newSettlement);

// Runs the refund; false with the procedure's message when one refused (all
// rolled back). A database error rolls back and reaches the caller.
bool ExecuteRefund(Database& db, RefundRun& run);

// "退款操作成功,..." told after the commit, from the net cash.
QString RefundCashText(const Money& cash);

}  // namespace his::settlement
