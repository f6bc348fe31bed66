/*
 * Takes the money due back through three stages: asking how it is split, booking the split, and
 * paying it out. The choice from ChooseMoneyDueBack goes into BookMoneyDueBack, whose outcome
 * carries the amounts and document numbers that FinishMoneyDueBack needs. Booking commits nothing
 * itself and tells its procedures not to, so the caller decides on commit or rollback from the
 * outcome. Finishing must come after that commit, since it sends refunds to the terminal and
 * commits as it goes. It also corrects the outcome when the terminal declines, before any slip is
 * printed.
 */
#include "settlement/refund_split_step.h"

#include "cashier/receipt_number_service.h"
#include "core/db/stored_proc.h"
#include "core/messages/messages.h"
#include "deposits/deposit_desk_service.h"
#include "insurance/devices/bank_pos_terminal.h"
#include "settlement/refund_split_form.h"

namespace his::settlement {

namespace {

// Marks the outcome as failed but leaves fields set earlier, such as the chosen ways, as they are.
// A failed card refund passes enable as true, a failed deposit as false.
Money Fail(DueBackOutcome& out, const QString& caption, const QString& message, const QString& detail, bool enable) {
  out.ok = false;
  out.caption = caption;
  out.message = message;
  out.detail = detail;
  out.enableConfirm = enable;
  return {};
}

// Drops trailing zeros only while a decimal point remains: "100.5000" becomes "100.5", and
// "100.0000" becomes "100" and keeps its own zeros.
QString PlainNumber(const Money& m) {
  QString t = m.toString(4);
  while (t.contains(QLatin1Char('.')) && (t.endsWith(QLatin1Char('0')) || t.endsWith(QLatin1Char('.')))) t.chop(1);
  return t;
}

}  // namespace

// Only the cash refund is open to a split; transferRefund is not passed on. With no cash due back
// no dialog appears, and the result reads as not chosen, meaning everything in cash.
RefundChoice ChooseMoneyDueBack(QWidget* parent, Database& db, const DueBackRequest& r) {
  RefundChoice none;
  if (r.cashRefund <= Money()) return none;
  RefundWaysRequest ask;
  ask.mode = r.mode;
  ask.stay = r.stay;
  ask.patient = r.patient;
  ask.settlement = r.settlement;
  ask.charges = r.charges;
  ask.refund = r.cashRefund;
  ask.cashDocument = r.cashDocument;
  ask.deposits = r.deposits;
  ask.today = r.today;
  return ChooseJSRefundWays(parent, db, r.params, ask);
}

// Runs inside the settlement's open work. A failure in the second procedure leaves the first one's
// bookings pending, so a caller that gets ok false has to roll back.
DueBackOutcome BookMoneyDueBack(Database& db, const DueBackRequest& r, const RefundChoice& ways) {
  DueBackOutcome out;
  out.ways = ways;
  const Money nonCash = out.ways.chosen ? out.ways.nonCash() : Money();
  // FinishMoneyDueBack subtracts this amount from the cash part without looking at chosen, so a
  // leftover value would make the cash too small.
  if (!out.ways.chosen) out.ways.transfer = Money();
  if (nonCash > Money()) {
    // Of 1000 due back with 300 to cards and 100 by transfer, nonCash is 400 and out.card 300; the
    // remaining 600 stays on the cash document.
    out.card = nonCash - out.ways.transfer;
    StoredProc sp(db, QStringLiteral("SP_ZY_YKHTK0"));
    sp.set("ad_ZYID00", r.stay)
        .set("ad_BRID00", r.patient)
        .set("ad_JFLBID", r.account)
        .set("ad_JZY000", r.operatorId)
        .set("as_JZYXM0", r.operatorName)
        .set("ad_JZDH00", r.settlement)
        .set("ad_XJDJH0", r.cashDocument)
        .set("ad_YTHZE0", r.cashRefund.toVariant())
        .set("ad_YTHYHK", out.card.toVariant())
        .set("ad_JYLSH0", out.ways.posSerial)
        .set("ad_YHKMC0", out.ways.cardBankName)
        .set("ad_COMMIT", QStringLiteral("N"))
        .set("ad_ID0000", 0)
        .set("ad_ZZJE00", out.ways.transfer.toVariant())
        .set("ad_ZZYH00", out.ways.transferBank)
        .set("ad_ZZJYH0", out.ways.transferSerial);
    sp.exec();
    if (!sp.succeeded()) {
      Fail(out, QStringLiteral("操作失败"), sp.userMessage(), sp.systemMessage(), true);
      return out;
    }
    // Both numbers are needed after the commit: the card document for the ledger rows, and each of
    // them as the condition for its slip.
    out.cardDocument = sp.get("ad_YHKDJH").toLongLong();
    out.bankTransferDocument = sp.get("ad_ZZDJH0").toLongLong();
  }
  const Money backAsDeposit = r.transferRefund + r.cashRefund;
  // In this case the patient gets no money in hand: the sum is paid in again as a new deposit. A
  // transfer refund of 200 and a cash refund of 300 make one deposit of 500.
  if (r.refundsFollowDeposits && r.account == 2 && r.mode == QLatin1String("0") && backAsDeposit > Money()) {
    // Read before the procedure runs because it is passed in, and kept in the outcome for the
    // printed receipt.
    out.depositSerial = cashier::GetCurrentPJXH(db, cashier::ReceiptKind::DepositReceipt, r.operatorId).trimmed();
    StoredProc sp(db, QStringLiteral("SP_ZY_BRZHXX"));
    sp.set("AD_BRID00", r.patient)
        .set("AD_CZY000", r.operatorId)
        .set("AS_CZYXM0", r.operatorName)
        .set("AS_JFLBMC", QStringLiteral("住院预交金"))
        .set("AD_XJYE00", backAsDeposit.toVariant())
        .set("AD_ZZYE00", 0)
        .set("AD_BJJE00", 0)
        .set("AD_TYJE00", 0)
        .set("AD_YXQFJE", 0)
        .set("AS_ZFFSMC", QStringLiteral("现金"))
        .set("AS_ZPH000", QString())
        .set("AS_ZPKHYH", QString())
        .set("AS_ZPDWMC", QString())
        .set("AS_YJJXH0", out.depositSerial)
        .set("AS_PJLX00", QStringLiteral("0"))
        .set("AS_CZBZ00", QStringLiteral("0"))
        .set("AD_JZDH00", 0)
        .set("AS_COMMIT", QStringLiteral("N"));
    sp.exec();
    if (!sp.succeeded()) {
      Fail(out, QStringLiteral("住院病人预交金操作失败"), sp.userMessage(), sp.systemMessage(), false);
      return out;
    }
    // A paper id other than 0 also tells FinishMoneyDueBack that a deposit was made: it then
    // prints the receipt and does not ask for cash to be handed back.
    out.depositPaperId = sp.get("AD_PJH000").toLongLong();
    // The settlement knows the deposit, so that its cancel takes it back.
    db.exec("update ZY_JZB000 set YJJDJH = :lvDJH000 where JZDH00 = :lvJZDH00",
            {{":lvDJH000", deposits::PaymentOfPaper(db, out.depositPaperId)}, {":lvJZDH00", r.settlement}});
    // The money due back never left the desk: it is the new cash deposit.
    // The transfer part goes into it as cash too, so the settlement's
    // documents pay it out in cash and the deposit takes it in again.
    if (!r.transferRefund.isZero() && r.transferDocument != 0) {
      // With a cash document at -300 and a transfer refund of 200, the cash document goes to -500
      // and the transfer document to 0, so the total paid out stays 500 and matches the new
      // deposit.
      db.exec("update ZY_BRJFB0 set JFJE00 = JFJE00 - :lvJE, JFBZ00 = '1' where DJH000 = :lvDJH000",
              {{":lvJE", r.transferRefund.toVariant()}, {":lvDJH000", r.cashDocument}});
      db.exec("update ZY_BRJFB0 set JFJE00 = 0, JFBZ00 = '0' where DJH000 = :lvDJH000",
              {{":lvDJH000", r.transferDocument}});
    }
  }
  return out;
}

// Terminal refunds come first, then the move of declined amounts to cash, then the slips. The
// order matters because the slips print the amounts as they stand after the terminal has answered.
CardRefundRun FinishMoneyDueBack(QWidget* parent, Database& db, const DueBackRequest& r, DueBackOutcome& out,
                                 const DueBackPatient& patient, const TerminalCall& terminal, const SlipPrinter& printer) {
  Q_UNUSED(parent);
  CardRefundRun run;
  // A batch alone is not enough: without a booked card amount nothing is sent.
  if (out.ways.batch > 0 && out.card > Money()) {
    CardRefundOwner owner;
    owner.patient = r.patient;
    owner.stay = r.stay;
    owner.settlement = r.settlement;
    owner.inpatientNo = patient.inpatientNo.trimmed();
    owner.name = patient.name;
    owner.operatorId = r.operatorId;
    owner.operatorName = r.operatorName;
    owner.desk = patient.desk;
    owner.cardDocument = out.cardDocument;
    owner.cashDocument = r.cashDocument;
    // A terminal passed by the caller replaces the real device.
    const TerminalCall call = terminal ? terminal : TerminalCall([](insurance::POSRecord& rec) { insurance::CallBankPos(rec); });
    run = SendCardRefunds(
        db, owner, out.ways.batch,
        [&](insurance::POSRecord& rec) {
          call(rec);
          const QString code = rec.responseCode();
          const QString error = rec.field(QStringLiteral("CWSM00"));
          // A decline without an error text shows no box here; its amount still appears in the
          // summary after the run.
          if (code != QLatin1String("00") && !error.isEmpty())
            ShowCaptionedBox(QStringLiteral("pos刷卡交易失败"), QStringLiteral("POS刷卡错误原因:") + error, 0);
        },
        [](const RefundBatchRow& row, int n) {
          ShowInfoBox(QStringLiteral("第【") + QString::number(n) + QStringLiteral("】笔") + QStringLiteral("Pos退款金额:") +
                      row.amount.toString(2) + QStringLiteral(" 发卡行:") + row.bank + QStringLiteral(" 卡号:") + row.card +
                      QStringLiteral(" 交易号:") + row.reference);
        });
    // The refund itself can't be taken back, so the operator is told the amount and asked to enter
    // the missing ledger row later.
    for (const CardRefundAnswer& a : run.answers)
      if (a.approved && a.ledgerNo == 0)
        ShowMessageDialog(QStringLiteral("保存pos交易流水帐错误!"),
                          QStringLiteral("POS已退款") + a.amount.toString(2) + QStringLiteral("元,但交易流水未能保存,请记录后补登!"),
                          a.ledgerError);
    if (run.declined > Money()) {
      FallDeclinedToCash(db, owner, run.declined);
      // Keeps the outcome in step with the books just changed. With 500 on cards and 300 declined,
      // card falls to 200 and the cash part worked out below grows by 300.
      out.card -= run.declined;
      out.ways.card -= run.declined;
      out.ways.cash += run.declined;
      ShowCaptionedBox(QStringLiteral("提示"),
                       QStringLiteral("银行卡退款未成功") + run.declined.toString(2) + QStringLiteral("元,请以现金退还病人!"), 0);
    }
  }
  // The slips: refunds of this account type only.
  const Money dueBack = r.cashRefund + r.transferRefund;
  // Slips print for account 2 only, in mode "0" when refunds follow deposits and in mode "1" when
  // discharge slips are switched on.
  const bool slips = ((r.refundsFollowDeposits && r.mode == QLatin1String("0")) ||
                      (r.dischargeSlips == QLatin1String("Y") && r.mode == QLatin1String("1"))) &&
                     r.account == 2 && dueBack > Money();
  // The default printer can be empty as well, which is why print is tested again before each use.
  const SlipPrinter print = printer ? printer : SlipPrinter(deposits::DefaultDepositReceiptPrinter());
  auto slip = [&](const QString& box, const QString& kind, const Money& amount, qint64 document, bool refund) {
    ShowCaptionedBox(QStringLiteral("打印提示"), box, 0);
    if (!print) return;
    deposits::DepositReceipt d;
    d.refund = refund;
    d.method = kind;
    d.patientName = patient.name;
    d.number = patient.inpatientNo;
    d.amount = PlainNumber(amount);
    d.documentNo = QString::number(document);
    // The settlement is committed by now, so a printing error is only reported and the remaining
    // slips still get their turn.
    try {
      print(d);
    } catch (const std::exception& e) {
      ShowMessageDialog(QStringLiteral("打印失败"), QStringLiteral("打印退款单失败，请补打！"), QString::fromUtf8(e.what()));
    }
  };
  // What is left after cards and transfer, taken from the corrected card amount: 1000 due back
  // with 200 on cards and 100 by transfer leaves 700. The booking's transferRefund is a separate
  // sum and is not part of it.
  const Money cashPart = r.cashRefund - out.card - out.ways.transfer;
  if (slips) {
    if (cashPart > Money())
      slip(QStringLiteral("请放入住院退预交金票据!打印现金退款单"), QStringLiteral("现金"), cashPart, r.cashDocument, true);
    if (r.transferRefund > Money())
      slip(QStringLiteral("请放入住院退预交金票据!打印转账退款单"), QStringLiteral("转账"), r.transferRefund, r.transferDocument,
           true);
    // The card and bank transfer slips also need a document number, since the slip prints it.
    if (out.card > Money() && out.cardDocument > 0)
      slip(QStringLiteral("请放入住院退预交金票据!打印银行卡退款单"), QStringLiteral("应退还POS"), out.card, out.cardDocument, true);
    if (out.ways.transfer > Money() && out.bankTransferDocument > 0)
      slip(QStringLiteral("请放入住院退预交金票据!打印银行卡退款单"), QStringLiteral("应退还POS转账"), out.ways.transfer,
           out.bankTransferDocument, true);
  }
  // Cash handed back without a slip (an interim settlement's surplus, an
  // account that prints none) is said, as the slip says it where one prints.
  if (!slips && cashPart > Money() && out.depositPaperId == 0)
    ShowCaptionedBox(QStringLiteral("结算提示"),
                     QStringLiteral("结算成功,请退还病人现金:") + cashPart.toString(2) + QStringLiteral("元!"), 0);
  // Comes after the refund slips, because the deposit takes in what they pay out. It prints
  // dueBack, the same sum BookMoneyDueBack paid in as the deposit.
  if (out.depositPaperId != 0 && r.mode == QLatin1String("0") && print) {
    ShowCaptionedBox(QStringLiteral("打印提示"), QStringLiteral("请放入住院预交金票据!"), 0);
    deposits::DepositReceipt d;
    d.method = QStringLiteral("现金");
    d.patientName = patient.name;
    d.number = patient.inpatientNo;
    d.stayNo = patient.inpatientNo.trimmed();
    d.serial = out.depositSerial;
    d.paperNo = QString::number(out.depositPaperId);
    d.amount = PlainNumber(dueBack);
    try {
      print(d);
    } catch (const std::exception& e) {
      ShowMessageDialog(QStringLiteral("打印失败"), QStringLiteral("打印预交金票据失败，请补打预交金票据！"),
                        QString::fromUtf8(e.what()));
    }
  }
  return run;
}

}  // namespace his::settlement
