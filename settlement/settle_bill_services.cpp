/*
 * Calls the electronic-bill service and the non-tax platform for a settlement's invoice. The
 * electronic-bill calls run in the caller's open transaction and commit nothing: a refusal comes
 * back as ok false with a text, and the caller must undo its work. The non-tax report commits by
 * itself and shows its own failures, so it has to follow the caller's commit. Both paths work
 * through a call record that outlives the call, where the last request and its result stay
 * readable.
 */
#include "settlement/settle_bill_services.h"

#include "cashier/nontax_service.h"
#include "core/messages/messages.h"
#include "printing/invoice_checks.h"

namespace his::settlement {

namespace {

// One call of the electronic-bill service for a settlement's paper and
// number, its result kept in the record and, once the service took it, on
// the paper; false when the service refused.
bool CallSettlementEBill(Database& db, cashier::CallBillRecord& bill, int state, int kind, qint64 patient,
                         qint64 settlement, qint64 paper, const QString& number) {
  bill.BillState = state;
  bill.Kind = kind;
  bill.PatientId = patient;
  bill.SettlementNo = settlement;
  bill.ReceiptId = paper;
  bill.BillNo = number;
  bill.RangeId = 0;
  bill.CommitFlag = QStringLiteral("N");
  bill.Result = cashier::CallEBillService(db, cashier::SessionEBillSettings(), bill.BillNo, kind, patient, settlement,
                                          bill.ReceiptId, 0);
  // Nothing is saved on a refusal; the result stays in the record, from which the callers build
  // their message.
  if (bill.Result != 0) return false;
  cashier::SaveEBillResult(db, bill.BillNo, QStringLiteral("N"), kind, patient, settlement, bill.ReceiptId, 0);
  return true;
}

}  // namespace

SettlementBill IssueSettlementEBill(Database& db, cashier::CallBillRecord& bill, int state, qint64 patient,
                                    qint64 settlement, const QString& invoiceNo, QString* printPaperInvoice,
                                    qint64 paper) {
  SettlementBill out;
  // Another state returns ok true without a call and leaves *printPaperInvoice as it was.
  if (state != 0 && state != 1) return out;
  const int kind = state == 0 ? cashier::kEBillInvoice : cashier::kEBillEmergencyInvoice;
  if (!CallSettlementEBill(db, bill, state, kind, patient, settlement,
                           paper != 0 ? paper : printing::GetJSFPPJH(db, patient, settlement), invoiceNo.trimmed())) {
    out.ok = false;
    out.message = QStringLiteral("新财政发票开具失败(返回值%1),本次结算未保存!").arg(bill.Result);
    return out;
  }
  bill.PrintPaperInvoice = state == 0 ? QStringLiteral("N") : QStringLiteral("Y");
  // Reached only after acceptance, so a refused bill leaves the caller's flag untouched.
  if (printPaperInvoice) *printPaperInvoice = bill.PrintPaperInvoice;
  return out;
}

SettlementBill VoidResettledEBill(Database& db, cashier::CallBillRecord& bill, int state, qint64 patient,
                                  qint64 settlement) {
  SettlementBill out;
  if (state != 0 && state != 1) return out;
  const int kind = state == 0 ? cashier::kEBillVoid : cashier::kEBillEmergencyVoid;
  const qint64 paper =
      db.scalar("select coalesce(PJH000, 0) from ZY_JZB000 where JZDH00 = :lvJZDH00", {{":lvJZDH00", settlement}})
          .toLongLong();
  if (!CallSettlementEBill(db, bill, state, kind, patient, settlement, paper, SettlementPaperSerial(db, settlement))) {
    out.ok = false;
    out.message = QStringLiteral("新财政发票作废失败(返回值%1),本次重新结算未保存!").arg(bill.Result);
  }
  return out;
}

QString SettlementPaperSerial(Database& db, qint64 settlement) {
  return db.scalar("select C.PJXH00 from ZY_JZB000 A, ZY_PJSYQK C where C.PJH000 = A.PJH000 and A.JZDH00 = :lvJZDH00",
                   {{":lvJZDH00", settlement}})
      .toString()
      .trimmed();
}

void SendSettlementNonTaxBill(Database& db, qint64 stay, qint64 settlement, const QString& invoiceNo,
                              QString* printPaperInvoice, qint64 replaced) {
  const cashier::NonTaxSettings s = cashier::SessionNonTaxSettings();
  if (!s.on()) return;
  if (printPaperInvoice) *printPaperInvoice = QStringLiteral("N");
  cashier::NonTaxCallRecord& call = cashier::NonTaxCallInfo();
  const auto send = [&](const QString& failed) {
    try {
      call.Result = cashier::SendNonTaxBill(db, s, call);
      db.commit();
    } catch (const DbError& e) {
      // This undoes whatever is open on the connection, the settlement too if the caller had not
      // committed it.
      if (db.inTransaction()) db.rollback();
      call.ErrorText = e.text();
      // A 0 here can mean that the platform accepted and the commit then failed; -1 makes it count
      // as a failure, so the box appears and send returns false.
      if (call.Result == 0) call.Result = -1;
    }
    if (call.Result != 0) ShowInfoBox(failed + call.ErrorText);
    return call.Result == 0;
  };
  if (replaced != 0) {
    // Assigning through the reference resets the shared record itself, so no value of an earlier
    // call is left in it.
    call = cashier::NonTaxCallRecord{};
    call.Code = cashier::kNonTaxVoid;
    call.Text = QStringLiteral("重新结算作废|") + SettlementPaperSerial(db, replaced);
    call.Flag = printing::GetFPVoidState(db, QStringLiteral("Y"), stay, replaced);
    call.StayId = stay;
    call.SettlementNo = replaced;
    if (!send(QStringLiteral("重新结算作废发票错误:"))) return;
  }
  // Reset again after the void, whose result and flag must not carry over into the print.
  call = cashier::NonTaxCallRecord{};
  call.Code = s.printCode();
  call.Text = (replaced != 0 ? QStringLiteral("重新结算打印|") : QStringLiteral("正常结算打印|")) + invoiceNo.trimmed();
  call.Flag = QStringLiteral("Y");
  call.StayId = stay;
  call.SettlementNo = settlement;
  send(replaced != 0 ? QStringLiteral("重新结算打印发票错误:") : QStringLiteral("非税发票打印错误:"));
}

}  // namespace his::settlement
