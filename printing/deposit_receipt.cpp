/*
 * Takes a booked deposit or refund, records it as the last receipt of the program run and sends it
 * to preview or direct printing. The two entries look up the stay, fill the record and then call
 * one of four thin routines, which build a job from the texts and the record and pass it to the
 * collection or refund runner. The record, the reprint and audit flags, the sink and the clock are
 * process-wide statics handed out by reference, so a change made by one caller is seen by the
 * next. The record has to be filled before a job is built.
 */
#include "printing/deposit_receipt.h"

#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "printing/deposit_receipt_layouts.h"
#include "printing/deposit_receipt_service.h"
#include "printing/print_job.h"

namespace his::printing {

namespace {

ReceiptPrintSink& sink() {
  static ReceiptPrintSink s;
  return s;
}

std::function<QDateTime()>& clock() {
  static std::function<QDateTime()> c;
  return c;
}

// Only the exact value "N" opens the preview; any other setting, a blank one included, prints
// directly.
bool preview() { return Params().YJJReceiptPrintMode == QLatin1String("N"); }

// Ward, bed, case number, receipt count and original receipt number come from the last-receipt
// record, not from the texts, so the record must already describe this receipt.
ReceiptJob jobOf(const DepositReceiptTexts& texts) {
  const LastDepositReceiptRecord& last = LastDepositReceipt();
  return {texts, last.WardName, last.BedNo, last.CaseNo, last.ReceiptCount, last.OriginalReceiptNo};
}

// Writes just what collections and refunds have in common. InpatientNo, CaseNo and ReceiptCount
// are set by PrintYJJReceipt alone, and OriginalReceiptNo is not touched here, so a number set
// before a refund survives until jobOf reads it.
void writeCommonTexts(const DepositReceiptTexts& t, const ReceiptStay& stay) {
  LastDepositReceiptRecord& r = LastDepositReceipt();
  r.PayMethod = t.payMethod;
  r.PatientName = t.patientName;
  r.RecordNo = t.recordNo;
  r.Amount = t.amount;
  r.IdNumber = t.idNumber;
  r.TransferUnit = t.transferUnit;
  r.Bank = t.bank;
  r.AccountNo = t.accountNo;
  r.DocumentNo = t.documentNo;
  r.ReceiptNo = t.receiptNo;
  r.WardName = stay.wardName;
  r.BedNo = stay.bedNo;
}

}  // namespace

LastDepositReceiptRecord& LastDepositReceipt() {
  static LastDepositReceiptRecord r;
  return r;
}

QString& DepositReprintFlag() {
  static QString f = QStringLiteral("N");
  return f;
}

QString& RefundReprintFlag() {
  static QString f = QStringLiteral("N");
  return f;
}

QString& ReceiptAuditFlag() {
  static QString f = QStringLiteral("N");
  return f;
}

QString& YJJD004PreviewKind() {
  static QString k = QStringLiteral("4");
  return k;
}

void SetReceiptPrintSink(ReceiptPrintSink s) { sink() = std::move(s); }
void SetReceiptClock(std::function<QDateTime()> c) { clock() = std::move(c); }

// An installed sink replaces the printer completely, and its result is passed on unchanged.
QString PrintReceiptReport(const PreparedReport& report) {
  return sink() ? sink()(report) : PrintOnCurrentPrinter(report);
}

QDateTime ReceiptNow() { return clock() ? clock()() : QDateTime::currentDateTime(); }

void ShowReceiptPrintFailure(const QString& reason) {
  // A reprint that fails is reprinted again, not "补打" for the first time.
  const bool reprinting = DepositReprintFlag() == QLatin1String("Y") || RefundReprintFlag() == QLatin1String("Y");
  QString text = reprinting ? QStringLiteral("预交金票据补打失败,请重新补打!") : QStringLiteral("打印预交金票据失败，请补打预交金票据！");
  if (!reason.trimmed().isEmpty()) text += QStringLiteral("\n") + reason.trimmed();
  ShowCaptionedBox(reprinting ? QStringLiteral("信息提示") : QStringLiteral("提示"), text, BoxInfo);
}

ReceiptSettings CurrentReceiptSettings() {
  const SystemParamValues& p = Params();
  const SessionState& s = Session();
  ReceiptSettings r;
  r.format = p.ParamYJJDJGS.trimmed();
  r.templateNo = p.ParamPRINTYJJPJZDY;
  r.refundTemplateNo = p.ParamPRINTYJJPJTKZDY;
  r.showBalance = p.ParamYJJGS0_SFDYYE.trimmed() == QLatin1String("Y");
  r.moneyFormat = s.MoneyFormat;
  r.topLeftText = p.ParamYJJDTOPLEFT;
  r.top = p.YJJReceiptTop;
  r.left = p.YJJReceiptLeft;
  r.refundTop = p.YJJRefundReceiptTop;
  r.refundLeft = p.YJJRefundReceiptLeft;
  r.operatorName = s.OperatorName;
  r.operatorBadge = s.OperatorBadge;
  r.loginUser = s.LoginUser;
  r.hospitalName = s.HospitalName;
  r.hospitalShortName = s.HospitalShortName;
  r.today = ReceiptNow();
  // An installed clock overrides the session's time, so both times on a receipt then agree.
  // Without one, the session's time is used if it is valid, else the value just read for today.
  r.clock = clock() || !s.CurrentDateTime.isValid() ? r.today : s.CurrentDateTime;
  return r;
}

// The case number and count are reset before the amount is checked, so neither a blank amount nor
// a failing look-up leaves the previous patient's values there. With a blank amount the other
// fields keep the previous receipt.
void PrintYJJReceipt(Database& db, const DepositReceiptTexts& texts) {
  LastDepositReceiptRecord& last = LastDepositReceipt();
  last.CaseNo.clear();
  last.ReceiptCount = QStringLiteral("0");
  if (texts.amount.trimmed().isEmpty()) return;
  const ReceiptStay stay = FindCollectionStay(db, texts.stayId, texts.recordNo);
  last.CaseNo = FindCaseNo(db, stay.patientId);
  last.ReceiptCount = CountDepositReceipts(db, texts.stayId, texts.recordNo);
  writeCommonTexts(texts, stay);
  last.InpatientNo = texts.inpatientNo;
  if (preview())
    PreviewYJJReceipt(db, texts);
  else
    PrintYJJReceiptDirect(db, texts);
}

// Unlike a collection, a blank amount returns before the record is touched. The stay is looked up
// by record number alone; the stay id in the texts is not used for it.
void PrintYJJRefundReceipt(Database& db, const DepositReceiptTexts& texts) {
  if (texts.amount.trimmed().isEmpty()) return;
  writeCommonTexts(texts, FindRefundStay(db, texts.recordNo));
  if (preview())
    PreviewYJJRefund(db, texts);
  else
    PrintYJJRefundDirect(db, texts);
}

// These four do no look-up and do not update the record, so a direct call prints with the ward,
// bed and counts of the last entry. The final argument chooses preview (true) or direct print
// (false).
void PreviewYJJReceipt(Database& db, const DepositReceiptTexts& texts) { RunCollectionReceipt(db, jobOf(texts), true); }
void PrintYJJReceiptDirect(Database& db, const DepositReceiptTexts& texts) { RunCollectionReceipt(db, jobOf(texts), false); }
void PreviewYJJRefund(Database& db, const DepositReceiptTexts& texts) { RunRefundReceipt(db, jobOf(texts), true); }
void PrintYJJRefundDirect(Database& db, const DepositReceiptTexts& texts) { RunRefundReceipt(db, jobOf(texts), false); }

}  // namespace his::printing
