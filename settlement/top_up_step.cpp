#include "settlement/top_up_step.h"

#include "core/base/text_helpers.h"
#include "core/messages/messages.h"
#include "deposits/top_up_form.h"

namespace his::settlement {

Money TopUpShortfall(Database& db, qint64 patient, qint64 account, const Money& chargeTotal, const Money& selfPay,
                     const Money& bloodFeeRefundable) {
  const AccountBalances balances = ReadAccountBalances(db, patient, account);
  return bloodFeeRefundable + (chargeTotal - selfPay + balances.total);
}

TopUpOutcome RunTopUp(QWidget* parent, Database& db, const TopUpRequest& r) {
  TopUpOutcome out;
  if (!r.on) return out;
  const Money charges = Money::parse(r.chargeTotalText.trimmed()).value_or(Money());
  out.shortfall = TopUpShortfall(db, r.patient, r.account, charges, r.selfPay, r.bloodFeeRefundable);
  if (out.shortfall >= Money()) return out;
  const Money least = out.shortfall.abs();
  ShowCaptionedBox(QStringLiteral("系统提示"),
                   QStringLiteral("该病人至少要补交 ") + FormatMoney(least) + QStringLiteral(" 元 ") + QStringLiteral(" !"), 0);
  deposits::TFrmZYSF_YJJBJ0 form(parent);
  form.setDatabase(&db);
  form.SetHJJE(r.chargeTotalText);
  form.SetYBZF(FormatMoney(charges - r.selfPay));
  form.SetGRZF(FormatMoney(r.selfPay));
  form.SetYBJJE(FormatMoney(least));
  form.LoadByZYH(r.inpatientNo.trimmed());
  if (form.exec() != QDialog::Accepted) {
    out.goOn = false;
    return out;
  }
  out.document = form.Document();
  out.paperId = form.PaperId();
  out.receipt = form.Receipt();
  out.balances = ReadAccountBalances(db, r.patient, r.account);
  return out;
}

QString WithTopUpDocument(const QString& receipts, const TopUpOutcome& outcome) {
  if (!outcome.toppedUp()) return receipts;
  return receipts + QStringLiteral(",") + QString::number(outcome.document);
}

bool PrintTopUpReceipt(const TopUpOutcome& outcome) {
  if (!outcome.toppedUp()) return true;
  const deposits::DepositReceiptPrinter print = deposits::DefaultDepositReceiptPrinter();
  if (!print) return true;
  try {
    print(outcome.receipt);
    return true;
  } catch (const std::exception& e) {
    ShowMessageDialog(QStringLiteral("打印失败"), QStringLiteral("打印预交金票据失败，请补打预交金票据！"),
                      QString::fromUtf8(e.what()));
    return false;
  }
}

}  // namespace his::settlement
