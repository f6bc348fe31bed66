/*
 * Asks the questions that come before a deposit is posted and gathers the fields that postings
 * share. The first three functions stand alone and tell the caller whether to go on; DeskPosting
 * then takes the operator from the session and the limits from the edits.
 */
#include "deposits/deposit_entry_checks.h"

#include <QLineEdit>

#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/session_state.h"

namespace his::deposits {

bool AdoptCurrentReceiptSerial(QLineEdit* shown, const QString& current) {
  if (current == shown->text().trimmed()) return true;
  if (!AskYesNo(QStringLiteral("票据序号的生成发生错误,是否要立刻更改票据序号? 系统票据序号:") + current,
                QStringLiteral("票据序号")))
    return false;
  shown->setText(current);
  return true;
}

QString NonCashLeastRefusal(const QString& method, const Money& amount) {
  const QString leastText = StoreParam("ZY_YJJFXJZFZDXE", "100").trimmed();
  // An unreadable parameter gives a least of zero, which refuses nothing. With 100, an amount of
  // 99.99 is refused and a refund of -100.00 passes.
  const Money least = Money::parse(leastText).value_or(Money());
  if (amount.abs() >= least) return {};
  return QStringLiteral("不能收金额小于系统设定的") + leastText + QStringLiteral("的") + method +
         QStringLiteral("金额,请重新输入!");
}

bool ConfirmAmountAboveLimit(const QString& method, const Money& amount, const QString& amountText) {
  // Zero, a negative or an unreadable value asks nothing. With 5000, 5000.00 passes silently,
  // 5000.01 asks and a negative refund does not.
  const Money confirmAbove = Money::parse(StoreParam("ZY_YJJJKZGXE", "0")).value_or(Money());
  if (confirmAbove <= Money() || amount <= confirmAbove) return true;
  return AskYesNo(QStringLiteral("确定收取病人") + method + QStringLiteral("金额 ") + amountText + QStringLiteral(" 元吗?"),
                  QStringLiteral("提示"));
}

DepositPosting DeskPosting(qint64 patientId, const QString& category, const QString& method, const Money& amount,
                           const QLineEdit* alarm, const QLineEdit* stop, const QLineEdit* arrears) {
  DepositPosting p;
  p.patientId = patientId;
  p.operatorId = Session().OperatorId;
  p.operatorName = Session().OperatorName;
  p.category = category;
  p.method = method;
  p.amount = amount;
  p.alarm = Money::parse(alarm->text()).value_or(Money());
  p.stop = Money::parse(stop->text()).value_or(Money());
  p.arrears = Money::parse(arrears->text()).value_or(Money());
  return p;
}

}  // namespace his::deposits
