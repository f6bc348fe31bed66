/*
 * Checks which serial may be voided and then voids it. CheckSerialToVoid only reads; its result
 * travels inside SerialVoid to VoidSerial, which runs the stock procedure and, for the invoice
 * kind, the calls to the two services before its single commit. Each service call goes through a
 * shared record, filled before the call and given the result after it.
 */
#include "cashier/receipt_void_service.h"

#include "cashier/receipt_number_service.h"
#include "core/db/stored_proc.h"
#include "core/db/transaction_guard.h"

namespace his::cashier {

namespace {

// Digits only, so a sign or an inner blank fails. Eighteen digits are the most that surely fit a
// qint64; on failure *n is left alone.
bool wholeNumber(const QString& s, qint64* n) {
  if (s.isEmpty() || s.size() > 18) return false;
  for (QChar c : s)
    if (c < '0' || c > '9') return false;
  *n = s.toLongLong();
  return true;
}

}  // namespace

SerialToVoid CheckSerialToVoid(Database& db, int kind, int operatorId, const QString& typed, bool currentTicked) {
  SerialToVoid out;
  out.current = GetCurrentPJXH(db, static_cast<ReceiptKind>(kind), operatorId).trimmed();
  // The ticked current serial needs no number check, so one with letters can be voided this way.
  if (currentTicked) {
    out.isCurrent = true;
    return out;
  }
  qint64 current = 0, wanted = 0;
  if (!wholeNumber(out.current, &current)) {
    out.refusal = QStringLiteral("当前票据序号[%1]不是数字,不能作废!").arg(out.current);
    return out;
  }
  // A blank entry counts as 0 and is then refused as below the current serial, unless that is 0
  // itself.
  const QString text = typed.trimmed().isEmpty() ? QStringLiteral("0") : typed.trimmed();
  if (!wholeNumber(text, &wanted)) {
    out.refusal = QStringLiteral("票据序号[%1]不是数字,请重新输入要作废的发票序号!").arg(text);
    return out;
  }
  if (wanted < current) {
    out.refusal = QStringLiteral("发票序号不能小于当前序号,请重新输入要作废的发票序号!");
    return out;
  }
  // With current "000123" a typed "130" becomes "000130", the form looked up among the voided
  // serials and later given to the procedure. A longer number is not cut.
  out.serial = QString::number(wanted).rightJustified(out.current.size(), QLatin1Char('0'));
  if (db.scalar(QStringLiteral("select count(*) from SF_ZFFPXH where PLBH00 = :k and PJSYR0 = :h and PJXH00 = :x"),
                {{":k", kind}, {":h", operatorId}, {":x", out.serial}})
          .toInt() > 0) {
    out.refusal = QStringLiteral("该发票序号已经作废,请重新输入要作废的发票序号!");
    return out;
  }
  // Typing the current number has the same effect as ticking it, except that serial is filled too.
  out.isCurrent = wanted == current;
  return out;
}

StockOutcome VoidSerial(Database& db, const SerialVoid& v) {
  const bool invoice = v.kindName.trimmed() == kInvoiceKindName;
  TransactionGuard tx(db);
  StoredProc sp(db, QStringLiteral("SP_ZY_PJZF00_REG000"));
  sp.set("AD_CZY000", v.operatorId)
      .set("AS_CZYXM0", v.operatorName)
      .set("AD_PJBH00", v.kind)
      .set("as_PJMC00", v.kindName.trimmed())
      .set("as_ZFDQXH", v.serial.isCurrent ? QStringLiteral("Y") : QStringLiteral("N"))
      .set("ad_FPXH00", v.serial.serial)
      .set("AS_COMMIT", "N")
      .set("AS_YHMSG0", QString())
      .set("AS_SYSMSG", QString());
  sp.exec();
  if (!sp.succeeded()) return {QStringLiteral("票据作废失败!"), sp.userMessage(), sp.systemMessage()};
  const QString shown = v.shown.trimmed();
  // State 0 takes the ordinary blank void and 1 the emergency one; in other states, the default -1
  // among them, the service is not called.
  if (invoice && v.fiscal && (v.eBillState == 0 || v.eBillState == 1)) {
    const int kind = v.eBillState == 0 ? kEBillBlankVoid : kEBillEmergencyBlankVoid;
    CallBillRecord& bill = CallBillInfo();
    bill.BillState = v.eBillState;
    bill.Kind = kind;
    bill.PatientId = bill.SettlementNo = bill.ReceiptId = bill.RangeId = 0;
    bill.BillNo = shown;
    bill.CommitFlag = QStringLiteral("Y");
    bill.Result = CallEBillService(db, v.eBill, shown, kind, 0, 0, 0, 0);
    if (bill.Result != 0) {
      StockOutcome said;
      // The message stays empty and said makes ok() false, so the caller knows of the refusal
      // without a text to show again.
      said.said = true;
      said.detail = QString::number(bill.Result);
      return said;
    }
  }
  if (invoice && v.nonTax.on()) {
    NonTaxCallRecord& call = NonTaxCallInfo();
    // The record is shared between calls, so it is reset first to drop what an earlier call left
    // in it.
    call = NonTaxCallRecord{};
    call.Code = kNonTaxBlankVoid;
    call.Text = QStringLiteral("空白票据作废|") + shown;
    call.Flag = v.fiscal ? QStringLiteral("Y") : QStringLiteral("N");
    call.Result = SendNonTaxBill(db, v.nonTax, call);
    if (call.Result != 0) return {QStringLiteral("提示"), QStringLiteral("空白票据作废接口失败,错误:") + call.ErrorText};
  }
  tx.commit();
  return {};
}

}  // namespace his::cashier
