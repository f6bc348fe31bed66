/*
 * Works out whether an insured patient's account still owes money at settlement, takes the missing
 * deposit from the cashier and hands the result back to the settlement. The amount and the form's
 * set-up are shared by two routes. RunTopUp asks and gets a deposit already posted; AskTopUp only
 * collects an entry, which PostAskedTopUp books later. Both routes end in a TopUpOutcome, whose
 * document number then decides whether the receipt list grows and whether a receipt prints.
 */
#include "settlement/top_up_step.h"

#include "core/base/text_helpers.h"
#include "core/messages/messages.h"
#include "deposits/top_up_form.h"

namespace his::settlement {

// With charges of 1000, self-pay of 400, no blood-fee refundable and a balance after charges of
// -700, the result is 600 - 700 = -100: the patient owes 100.
Money TopUpShortfall(Database& db, qint64 patient, qint64 account, const Money& chargeTotal, const Money& selfPay,
                     const Money& bloodFeeRefundable) {
  // Measured on the balance the charges lower: the deposits alone would
  // count the charges being settled as still covered.
  const AccountBalances balances = ReadAccountBalances(db, patient, account);
  return bloodFeeRefundable + (chargeTotal - selfPay + balances.preDeducted);
}

namespace {

// The box and the form, given the settlement's amounts; the form's result.
int ShowTopUpForm(QWidget* parent, Database& db, const TopUpRequest& r, const Money& least, bool collectOnly,
                  deposits::TFrmZYSF_YJJBJ0& form) {
  // Text that does not parse counts as zero charges.
  const Money charges = Money::parse(r.chargeTotalText.trimmed()).value_or(Money());
  ShowCaptionedBox(QStringLiteral("系统提示"),
                   QStringLiteral("该病人至少要补交 ") + FormatMoney(least) + QStringLiteral(" 元 ") + QStringLiteral(" !"), 0);
  form.setDatabase(&db);
  form.SetCollectOnly(collectOnly);
  form.SetHJJE(r.chargeTotalText);
  form.SetYBZF(FormatMoney(charges - r.selfPay));
  form.SetGRZF(FormatMoney(r.selfPay));
  form.SetYBJJE(FormatMoney(least));
  form.LoadByZYH(r.inpatientNo.trimmed());
  Q_UNUSED(parent);
  // Asked before the settlement's work: the reads that filled the form may
  // have left a transaction open, and none stays open while the cashier
  // counts the money.
  if (collectOnly && db.inTransaction() && !db.holdsWrites()) db.commit();
  return form.exec();
}

Money ShortfallOf(Database& db, const TopUpRequest& r) {
  const Money charges = Money::parse(r.chargeTotalText.trimmed()).value_or(Money());
  return TopUpShortfall(db, r.patient, r.account, charges, r.selfPay, r.bloodFeeRefundable);
}

}  // namespace

// With the top-up off or a shortfall of 0 or more, goOn stays true and document 0, so the caller
// goes on without a deposit.
TopUpOutcome RunTopUp(QWidget* parent, Database& db, const TopUpRequest& r) {
  TopUpOutcome out;
  if (!r.on) return out;
  out.shortfall = ShortfallOf(db, r);
  if (out.shortfall >= Money()) return out;
  deposits::TFrmZYSF_YJJBJ0 form(parent);
  if (ShowTopUpForm(parent, db, r, out.shortfall.abs(), false, form) != QDialog::Accepted) {
    out.goOn = false;
    return out;
  }
  out.document = form.Document();
  out.paperId = form.PaperId();
  out.receipt = form.Receipt();
  // Read again because the deposit changed the account; the earlier returns leave balances at its
  // defaults.
  out.balances = ReadAccountBalances(db, r.patient, r.account);
  return out;
}

TopUpAsked AskTopUp(QWidget* parent, Database& db, const TopUpRequest& r) {
  TopUpAsked out;
  if (!r.on) return out;
  out.shortfall = ShortfallOf(db, r);
  if (out.shortfall >= Money()) return out;
  deposits::TFrmZYSF_YJJBJ0 form(parent);
  if (ShowTopUpForm(parent, db, r, out.shortfall.abs(), true, form) != QDialog::Accepted) {
    out.goOn = false;
    return out;
  }
  out.entry = form.Entry();
  return out;
}

// The shortfall is the one the cashier was asked about, not measured again. Nothing is committed
// or rolled back here: that stays with the caller.
TopUpBooked PostAskedTopUp(Database& db, const TopUpRequest& r, const TopUpAsked& asked) {
  TopUpBooked out;
  out.outcome.shortfall = asked.shortfall;
  out.outcome.goOn = asked.goOn;
  // A cancelled question and an absent entry both leave here; the copied goOn tells them apart.
  if (!asked.goOn || !asked.entry) return out;
  const deposits::TopUpEntryPosted posted = deposits::PostTopUpEntry(db, *asked.entry);
  if (!posted.posted.posting.ok) {
    out.outcome.goOn = false;
    out.message = posted.posted.posting.message;
    out.detail = posted.posted.posting.detail;
    return out;
  }
  out.outcome.document = posted.posted.document;
  out.outcome.paperId = posted.posted.posting.paperId;
  out.outcome.receipt = posted.receipt;
  out.outcome.balances = ReadAccountBalances(db, r.patient, r.account);
  return out;
}

// The list "101,102" with document 103 becomes "101,102,103".
QString WithTopUpDocument(const QString& receipts, const TopUpOutcome& outcome) {
  if (!outcome.toppedUp()) return receipts;
  return receipts + QStringLiteral(",") + QString::number(outcome.document);
}

bool PrintTopUpReceipt(const TopUpOutcome& outcome) {
  if (!outcome.toppedUp()) return true;
  const deposits::DepositReceiptPrinter print = deposits::DefaultDepositReceiptPrinter();
  // Having no printer set up counts as nothing to print, not as a failure.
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
