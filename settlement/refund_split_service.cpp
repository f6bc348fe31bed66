/*
 * Holds the database work of a refund split, from working out what the cards can take back to
 * moving declined refunds into cash. Asked with settlement 0, its queries look at payments not yet
 * booked and narrow themselves to the deposit list. In terminal mode a batch number ties the steps
 * together: FillRefundBatch returns it, ChooseRefundRows sets the flags on its rows, and
 * SendCardRefunds reads the flagged rows back. SendCardRefunds and FallDeclinedToCash end their
 * own transactions, so they must run after the settlement's commit. ChooseRefundRows writes
 * without a commit and leaves that to its caller.
 */
#include "settlement/refund_split_service.h"

#include <QSqlQuery>

#include "core/db/deposit_takeback.h"
#include "core/db/stored_proc.h"
#include "core/params/system_params.h"
#include "core/session/data_module.h"
#include "deposits/terminal_ledger_service.h"

namespace his::settlement {

// Both settings must agree: "M,30" with "Y" gives terminal mode, "N,1" or a POS setting of "N"
// does not.
bool RefundSplitParams::terminalMode() const {
  return cardRefund.startsWith(QLatin1Char('M')) && posInterface == QLatin1String("Y");
}
// Needs the POS setting "N" where terminalMode needs "Y", so the two can't hold together.
bool RefundSplitParams::transferPanel() const {
  return transferWay == QLatin1String("M") && posInterface == QLatin1String("N");
}
bool RefundSplitParams::liftCardLimit() const {
  return transferWay == QLatin1String("Y") || transferWay == QLatin1String("M");
}

// Only transferWay is raised to upper case. The comparisons on cardRefund and posInterface stay
// case-sensitive, so "m,30" is not terminal mode.
RefundSplitParams LoadRefundSplitParams() {
  RefundSplitParams p;
  p.cardRefund = StoreParam("ZY_CYJSYHKTC", "N,1").trimmed();
  p.posInterface = StoreParam("ZY_SFQYPOSJK", "N").trimmed();
  p.transferWay = StoreParam("ZY_CYJSXZTFZFFS", "N").trimmed().toUpper();
  p.registration = StoreParam("ZY_YHKTKYXCSSZ", "0").trimmed();
  return p;
}

int CardRefundDaysBack(const QString& cardRefundParam) {
  bool ok = false;
  // Skips the mode letter and the comma: "M,30" gives 30 and "N,1" gives 1. A bare "M" leaves an
  // empty text, the conversion fails and the result is 0.
  const int days = cardRefundParam.mid(2, 5).trimmed().toInt(&ok);
  return ok && days > 0 ? days : 0;
}

Money CardRefundable(Database& db, qint64 stay, qint64 patient, qint64 settlement, const QString& deposits) {
  QVariantList args{stay, patient, settlement};
  // The deposit list goes along as a fourth argument only before the booking; a booked settlement
  // is found by its number alone.
  if (settlement == 0 && !deposits.isEmpty()) args << deposits;
  return Money::fromVariant(callFunction(db, QStringLiteral("SF_ZY_YHKTKJE"), args));
}

bool RefundSplitOpens(const RefundSplitParams& p, const QString& mode, const Money& refund, const Money& cardRefundable) {
  if (refund <= Money()) return false;
  if (cardRefundable > Money()) return true;
  // With nothing to return to a card, the dialog is still worth opening when the card limit is
  // lifted, no POS interface is used and this is a discharge. A refund of 500 with 0 refundable,
  // transferWay "M" and posInterface "N" opens in mode "1" but not in mode "0".
  return p.liftCardLimit() && p.posInterface == QLatin1String("N") && mode == QLatin1String("1");
}

namespace {

// Reads by position, so both payment queries must keep the column order document, date, time, way,
// reference, amount.
SettlementPayment PaymentOf(const QSqlQuery& q) {
  SettlementPayment p;
  p.document = q.value(0).toLongLong();
  p.date = q.value(1).toString().trimmed();
  p.time = q.value(2).toString().trimmed();
  p.way = q.value(3).toString().trimmed();
  p.reference = q.value(4).toString().trimmed();
  p.amount = Money::fromVariant(q.value(5));
  return p;
}

// Before the booking (settlement 0): only the listed deposits it takes back.
QString ListedOnly(qint64 settlement, const QString& deposits, const QString& column, Binds& binds) {
  // An empty result leaves the query unrestricted, so without a list the patient's payments with
  // settlement 0 all qualify. The text is appended straight after the last condition, and the
  // binds are passed by reference so that the list's values can join them.
  if (settlement != 0 || deposits.isEmpty()) return {};
  return ParseDepositList(deposits).condition(column, binds);
}

}  // namespace

std::vector<SettlementPayment> CardPaymentsOfSettlement(Database& db, qint64 patient, qint64 settlement,
                                                        const QString& from, const QString& to, bool terminalMode,
                                                        const QString& deposits) {
  // The period includes both its first and its last day.
  Binds binds{{":lvbrid00", patient}, {":lvJZDH00", settlement}, {":Lvksrq00", from}, {":lvjsrq00", to}};
  QString sql =
      "select a.DJH000, a.JFRQ00, a.JFSJ00, a.ZFFSMC, a.ZPH000, a.JFJE00 from zy_brjfb0 a where a.brid00 = :lvbrid00 "
      "and a.ZFFS00 = 8 and a.JFBZ00 = '0' and a.JZDH00 = :lvJZDH00 and a.JFRQ00 >= :Lvksrq00 and a.jfrq00 <= :lvjsrq00" +
      ListedOnly(settlement, deposits, QStringLiteral("a.DJH000"), binds) + " ";
  // A payment qualifies here only with a matching ledger row for the same patient and document.
  // Using exists rather than a join keeps a payment to one line even if several ledger rows match.
  if (terminalMode)
    sql += "and exists (select 1 from ZY_POSLSZ b where b.brid00 = a.brid00 and b.DJH000 = a.djh000 "
           "and b.JYLX00 = '00' and b.ZT0000 = '1') order by a.jfrq00 desc, a.JFSJ00 desc";
  else
    sql += "order by a.jfrq00, a.JFSJ00";
  QSqlQuery q = db.select(sql, binds);
  std::vector<SettlementPayment> out;
  while (q.next()) out.push_back(PaymentOf(q));
  return out;
}

// Payments of zero and those without a matching zy_pjsyqk row are left out. The cash refund
// document is excluded because it is the settlement's own pay-out, not money the patient paid in.
std::vector<SettlementPayment> PaymentsOfSettlement(Database& db, qint64 patient, qint64 settlement,
                                                    qint64 cashRefundDocument, const QString& deposits) {
  Binds binds{{":lvbrid00", patient}, {":lvJZDH00", settlement}, {":LVDJH000", cashRefundDocument}};
  QSqlQuery q = db.select(
      "select A.DJH000, A.JFRQ00, A.JFSJ00, A.ZFFSMC, A.ZPH000, A.JFJE00 from zy_brjfb0 A, zy_pjsyqk C "
      "where A.PJH000 = C.PJH000 and A.JFJE00 <> 0 and A.brid00 = :lvbrid00 and A.JZDH00 = :lvJZDH00 "
      "and A.DJH000 <> :LVDJH000" +
          ListedOnly(settlement, deposits, QStringLiteral("A.DJH000"), binds) +
          " order by A.jfrq00 desc, A.JFSJ00 desc",
      binds);
  std::vector<SettlementPayment> out;
  while (q.next()) out.push_back(PaymentOf(q));
  return out;
}

// An unknown stay gives two empty texts, not an error.
StayName ReadStayName(Database& db, qint64 stay) {
  QSqlQuery q = db.select("select ZYH000, XM0000 from zy_brxxb0 where zyid00 = :lvzyid00", {{":lvzyid00", stay}});
  StayName s;
  if (q.next()) {
    s.inpatientNo = q.value(0).toString().trimmed();
    s.name = q.value(1).toString().trimmed();
  }
  return s;
}

MoneyDueBack DueBackBeforeBooking(Database& db, qint64 patient, qint64 account, const QString& deposits,
                                  const Money& topUp, const QString& topUpMethod, const Money& patientPart) {
  constexpr int kCashMethod = 1;
  Binds binds{{":lvBRID00", patient}, {":lvJFLBID", account}};
  QSqlQuery q = db.select("select ZFFS00, JFJE00 from ZY_BRJFB0 where BRID00 = :lvBRID00 and JFLBID = :lvJFLBID "
                          "and JZDH00 = 0 and JFBZ00 <> '2'" +
                              ParseDepositList(deposits).condition(QStringLiteral("DJH000"), binds),
                          binds);
  // Whatever is not paid by the cash method counts as transfer, card payments included. Open
  // deposits of 300 in cash and 200 by card with a cash top-up of 100 reach SplitDueBack as cash
  // 400 and transfer 200.
  Money cash, transfer;
  while (q.next()) (q.value(0).toInt() == kCashMethod ? cash : transfer) += Money::fromVariant(q.value(1));
  // Ends the read before the next query runs on the same database.
  q.finish();
  if (!topUp.isZero()) {
    // The top-up carries a method name, so its number is looked up first. A null result converts
    // to 0, which is not the cash method, and the top-up lands on the transfer side.
    const QVariant method =
        db.scalar("select ZFFSBH from vw_bm_brzffs where ZFFSMC = :lvZFFSMC", {{":lvZFFSMC", topUpMethod.trimmed()}});
    (method.toInt() == kCashMethod ? cash : transfer) += topUp;
  }
  return SplitDueBack(cash, transfer, patientPart);
}

// The checks run in order and the first one that fails supplies the text. With total 500 and card
// payments of 300, a card part of 400 is refused unless the limit is lifted; a card part of 600 is
// refused either way, since lifting the limit never lets it pass the total.
QString CheckRefundSplit(const RefundSplitParams& p, const Money& total, const Money& cardTotal, const Money& card,
                         const Money& cash, const Money& transfer) {
  if (card < Money()) return QStringLiteral("实际应退还银行卡金额错误！");
  if (cash < Money()) return QStringLiteral("实际应退还现金金额错误！");
  if (card > cardTotal && !p.liftCardLimit()) return QStringLiteral("实际应退还银行卡不能大于银行卡交款总额！");
  if (cash > total) return QStringLiteral("实际应退还现金不能大于应退还总金额！");
  if (card > total) return QStringLiteral("实际应退POS不能大于应退还总金额！");
  return {};
}

bool AuditorListed(const QString& allowed, int employee) {
  // Commas around both sides make the match a whole number: "12,345" becomes ",12,345,", which
  // contains ",12," but not ",34,". A space inside the list, as in "12, 345", keeps 345 from
  // matching.
  return (QStringLiteral(",") + allowed.trimmed() + QStringLiteral(","))
      .contains(QStringLiteral(",") + QString::number(employee) + QStringLiteral(","));
}

// Checks the badge, then the password, then the permission, and stops at the first refusal of the
// first two. The focus tells the dialog which field to return to.
AuditorCheck CheckAuditor(Database& db, const QString& systemCode, const QString& badge, const QString& password,
                          const QString& allowed) {
  AuditorCheck out;
  const QString b = badge.trimmed();
  if (b.isEmpty()) {
    out.refusal = QStringLiteral("请输入用户名（胸卡号）！");
    out.focus = AuditorCheck::Badge;
    return out;
  }
  QSqlQuery q = db.select("select YGBH00 from BM_YGBM00 where UPPER(XKH000) = UPPER(:lvXKH000)", {{":lvXKH000", b}});
  if (!q.next()) {
    out.refusal = QStringLiteral("胸卡号错误，请重新输入");
    out.focus = AuditorCheck::Badge;
    return out;
  }
  const int employee = q.value(0).toInt();
  q.finish();
  // The result must equal the employee found by the badge, so a password accepted for someone else
  // does not pass.
  if (VerifyUser(db, systemCode, b, QString(), password.trimmed()) != employee) {
    out.refusal = QStringLiteral("密码错误,请重新输入！");
    out.focus = AuditorCheck::Password;
    return out;
  }
  out.employee = employee;
  // The employee number is already set when the permission is refused. Callers must therefore test
  // refusal, not only employee.
  if (!AuditorListed(allowed, employee)) out.refusal = QStringLiteral("该工号无权限审核！");
  return out;
}

qint64 FillRefundBatch(Database& db, qint64 stay, qint64 settlement, const QString& from, const QString& to,
                       const Money& cardAmount, const QString& deposits) {
  StoredProc sp(db, QStringLiteral("SP_ZY_CYJS00_POSYHK"));
  sp.set("PZYID00", stay).set("PJZDH00", settlement).set("PKSRQ00", from).set("PJSRQ00", to).set("PYHTKJE",
                                                                                                   cardAmount.toVariant());
  if (settlement == 0 && !deposits.isEmpty()) sp.set("PJFDJHS", deposits);
  sp.exec();
  // A null id converts to 0, which SendCardRefunds takes as nothing to send.
  return sp.get("PID0000").toLongLong();
}

// All rows are copied to memory before returning, so callers can update the same table and commit
// while they loop over them.
std::vector<RefundBatchRow> RefundBatchRows(Database& db, qint64 batch, bool chosenOnly) {
  QString sql =
      "select DYID00, DJH000, GHRQ00, BEIZH1, BEIZH2, BEIZH3, BEIZH4, BEIZH5, BEIZH6, XMHJ00, GHKS01, GHKS03, GHKS02 "
      "from BM_GHKSTJ where ID0000 = :LvID0000";
  if (chosenOnly) sql += " and GHKS02 = 1";
  sql += " order by DYID00 desc";
  QSqlQuery q = db.select(sql, {{":LvID0000", batch}});
  std::vector<RefundBatchRow> out;
  while (q.next()) {
    RefundBatchRow r;
    r.row = q.value(0).toInt();
    r.document = q.value(1).toLongLong();
    r.date = q.value(2).toString().trimmed();
    r.tradeDate = q.value(3).toString().trimmed();
    r.mis = q.value(4).toString().trimmed();
    r.reference = q.value(5).toString().trimmed();
    r.bank = q.value(6).toString().trimmed();
    r.card = q.value(7).toString().trimmed();
    r.ledgerRef = q.value(8).toString().trimmed();
    // From here the fields follow the select list, where GHKS03 comes before GHKS02: index 11 is
    // the refunded amount and index 12 the chosen flag.
    r.amount = Money::fromVariant(q.value(9));
    r.paid = Money::fromVariant(q.value(10));
    r.refunded = Money::fromVariant(q.value(11));
    // The flag is stored as 1, and 10000 units make 1.0000 in Money.
    r.chosen = Money::fromVariant(q.value(12)) == Money::fromUnits(10000);
    out.push_back(r);
  }
  return out;
}

// Writes only rows whose flag changes. With rows 3 and 1 chosen and {2, 1} wanted, row 3 is
// cleared, row 2 is set and row 1 is left alone. An empty list clears every chosen row.
void ChooseRefundRows(Database& db, qint64 batch, const QList<int>& rows) {
  for (const RefundBatchRow& r : RefundBatchRows(db, batch)) {
    const bool keep = rows.contains(r.row);
    if (keep == r.chosen) continue;
    db.exec("update BM_GHKSTJ set GHKS02 = :lvGHKS02 where ID0000 = :LvID0000 and DYID00 = :lvDYID00",
            {{":lvGHKS02", keep ? 1 : 0}, {":LvID0000", batch}, {":lvDYID00", r.row}});
  }
}

Money ChosenRefundTotal(Database& db, qint64 batch) {
  return Money::fromVariant(db.scalar("select coalesce(sum(XMHJ00), 0) from BM_GHKSTJ where ID0000 = :LvID0000 and GHKS02 = 1",
                                      {{":LvID0000", batch}}));
}

Money RefundedOnBatch(Database& db, qint64 stay, qint64 batch) {
  return Money::fromVariant(callFunction(db, QStringLiteral("SF_ZY_YHTKZE"), {stay, batch, QStringLiteral("Y")}));
}

// Handles each row completely, from request to ledger, before the next one is sent. With rows of
// 200 approved and 300 declined, the run ends with refunded 200 and declined 300; the caller
// passes the latter to FallDeclinedToCash.
CardRefundRun SendCardRefunds(Database& db, const CardRefundOwner& owner, qint64 batch, const TerminalCall& call,
                              const std::function<void(const RefundBatchRow&, int n)>& announce) {
  CardRefundRun run;
  if (batch <= 0) return run;
  int n = 0;
  for (const RefundBatchRow& row : RefundBatchRows(db, batch, true)) {
    // Rows without a positive amount are neither announced nor sent, and they appear in neither
    // total.
    if (row.amount <= Money()) continue;
    if (announce) announce(row, ++n);
    CardRefundAnswer answer;
    answer.row = row.row;
    answer.amount = row.amount;
    // A fresh record each time: no field of an earlier answer can be read
    // as this one's.
    insurance::POSRecord record;
    insurance::POSRequest request;
    request.type = QStringLiteral("02");
    request.amount = insurance::FormatPOSAmount(row.amount.toString(2));
    request.mis = row.mis;
    request.date = row.tradeDate;
    request.reference = row.reference;
    request.operatorId = QString::number(owner.operatorId);
    request.desk = owner.desk;
    insurance::FillPOSRequest(record, request);
    call(record);
    QString fileError;
    // The record is written out before the answer is judged, so declined transactions are recorded
    // too.
    deposits::WriteTerminalRecord(record, {owner.name, QString::number(owner.patient), owner.inpatientNo, owner.operatorName},
                                  &fileError);
    answer.code = record.responseCode();
    answer.error = record.field(QStringLiteral("CWSM00"));
    // Only "00" is an approval; an empty code from a silent terminal counts as declined.
    answer.approved = answer.code == QLatin1String("00");
    if (!answer.approved) {
      run.declined += row.amount;
      run.answers.push_back(answer);
      continue;
    }
    // The terminal paid it: the ledger row and the row's refunded amount are
    // committed at once, whatever comes after.
    deposits::LedgerOwner ledger;
    ledger.patientId = owner.patient;
    ledger.stayId = owner.stay;
    ledger.stayNo = owner.inpatientNo;
    ledger.patientName = owner.name;
    ledger.operatorId = owner.operatorId;
    ledger.operatorName = owner.operatorName;
    ledger.kind = QStringLiteral("1");
    // The terminal's own amount is preferred; the requested amount stands in when the answer holds
    // no readable one.
    const Money paidBack = Money::parse(insurance::ParsePOSAmount(record.field(QStringLiteral("JYJE00")))).value_or(row.amount);
    try {
      const deposits::LedgerOutcome written = deposits::WriteTerminalLedger(db, record, ledger);
      if (!written.ok()) {
        // A refused ledger write is undone and noted, but the refund stays approved and the loop
        // goes on.
        db.rollback();
        answer.ledgerError = written.message;
      } else {
        answer.ledgerNo = written.ledgerNo;
        // Links the new ledger row to the settlement and its card document. This and the batch
        // update share one commit with the ledger write, so the three are kept or dropped
        // together.
        db.exec("update ZY_POSLSZ set JZDH00 = :lvJZDH00, DJH000 = :lvDJH000, ZT0000 = '1' where XTGZH0 = :lvXTGZH0",
                {{":lvJZDH00", owner.settlement}, {":lvDJH000", owner.cardDocument}, {":lvXTGZH0", answer.ledgerNo}});
        db.exec("update BM_GHKSTJ set GHKS03 = :lvYTJE00 where ID0000 = :LvID0000 and DYID00 = :lvDYID00",
                {{":lvYTJE00", paidBack.toVariant()}, {":LvID0000", batch}, {":lvDYID00", row.row}});
        db.commit();
        run.ledgerNos += (run.ledgerNos.isEmpty() ? QString() : QStringLiteral(",")) + QString::number(answer.ledgerNo);
      }
    } catch (const DbError& e) {
      db.rollback();
      answer.ledgerError = e.text();
    }
    // Counted even when the ledger write failed, because the money has already left through the
    // terminal. Treating it as declined would pay the patient a second time in cash.
    run.refunded += paidBack;
    run.answers.push_back(answer);
  }
  return run;
}

// The three updates shift one amount and must stay together. With a card refund of 500, a cash
// refund of 100 and 300 declined, YHKTKJ drops to 200, the card document goes from -500 to -200
// and the cash document from -100 to -400. If one update throws, nothing has been committed here
// and the rollback is the caller's.
void FallDeclinedToCash(Database& db, const CardRefundOwner& owner, const Money& declined) {
  if (declined <= Money()) return;
  db.exec("update ZY_JZB000 set YHKTKJ = YHKTKJ - :lvJE where JZDH00 = :lvJZDH00",
          {{":lvJE", declined.toVariant()}, {":lvJZDH00", owner.settlement}});
  // The settlement's money documents follow: the card document pays out
  // less, the cash document the rest.
  db.exec("update ZY_BRJFB0 set JFJE00 = JFJE00 + :lvJE where DJH000 = "
          "(select YHKDJH from ZY_JZB000 where JZDH00 = :lvJZDH00) and DJH000 <> 0",
          {{":lvJE", declined.toVariant()}, {":lvJZDH00", owner.settlement}});
  // The amount is subtracted because a pay-out is stored as a negative sum. The flag is set along
  // with it, as BookMoneyDueBack does when it raises the cash document.
  db.exec("update ZY_BRJFB0 set JFJE00 = JFJE00 - :lvJE, JFBZ00 = '1' where DJH000 = "
          "(select XJDJH0 from ZY_JZB000 where JZDH00 = :lvJZDH00) and DJH000 <> 0",
          {{":lvJE", declined.toVariant()}, {":lvJZDH00", owner.settlement}});
  db.commit();
}

}  // namespace his::settlement
