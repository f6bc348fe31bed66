/*
 * Replaces a stay's work-injury declaration at the fund after its settlement is corrected, and
 * builds the request text that a first declaration uses too. The correction is first tried in a
 * transaction that is rolled back, which yields the new item lines and shows refusals while the
 * fund still holds the old declaration. Then the fund cancels the old one, the cancel is committed
 * here, the new one is sent, and the correction is booked for good. The fund's steps cannot be
 * rolled back with the database, so this order decides what each failure leaves behind.
 */
#include "settlement/work_injury_redeclaration.h"

#include <QSqlQuery>

#include "core/db/stored_proc.h"
#include "core/db/transaction_guard.h"
#include "core/messages/messages.h"
#include "core/session/session_state.h"
#include "core/session/stay_money_lock.h"
#include "insurance/yb_field_map.h"
#include "insurance/yb_rules_service.h"
#include "insurance/yb_session.h"

namespace his::settlement {

namespace ins = insurance;

// The item section follows the header fields and appears only when there are items. With a count
// of 0 and itemCountAlways set, the count and total are still written, but no section.
insurance::YBRequestFile WorkInjuryDeclarationRequest(const WorkInjuryDeclaration& d) {
  ins::YBRequestFile f(QStringLiteral("[gszyfysb]"));
  f.add(QStringLiteral("error"), QString())
      .add(QStringLiteral("cardno"), d.cardNo)
      .add(QStringLiteral("gsdjh0"), d.registrationNo.trimmed())
      .add(QStringLiteral("zylsh0"), d.insurerStayNo)
      .add(QStringLiteral("bqbm00"), d.diseaseCode)
      .add(QStringLiteral("ptbcts"), d.ordinaryBedDays)
      .add(QStringLiteral("crbcts"), d.infectiousBedDays);
  if (d.departmentLines) {
    if (d.doctorLines) f.add(QStringLiteral("Yyksbm"), d.deptCode).add(QStringLiteral("Yszjhm"), d.doctorIdNo);
    f.add(QStringLiteral("ksbm00"), d.deptCode);
  }
  if (d.itemCountAlways || d.count >= 1) {
    f.add(QStringLiteral("cfxms0"), QString::number(d.count)).add(QStringLiteral("fpzje0"), d.amount.toString(2));
    if (d.count > 0) {
      f.addSection(QStringLiteral("[gszyfysbmx]"));
      for (const QString& line : d.itemLines) f.addLine(line);
    }
  }
  return f;
}

// A standing row wins over a cancelled one even if it is older: one declared on the 3rd and still
// standing comes before one declared on the 5th and cancelled. With no row, found stays false and
// the texts empty.
WorkInjuryDeclarationRow ReadWorkInjuryDeclaration(Database& db, qint64 stay) {
  // The stay's latest declaration: one standing, else the last cancelled.
  QSqlQuery q = db.select("select DJLSH0, CXSBRQ, CARDNO, GSDJH0, ZYLSH0 from ZY_GSSBDJ where ZYID00 = :lvZYID00"
                          " order by case when coalesce(CXSBRQ, '') = '' then 0 else 1 end, FYSBRQ desc",
                          {{":lvZYID00", stay}});
  WorkInjuryDeclarationRow r;
  if (q.next()) {
    r.found = true;
    r.serial = q.value(0).toString().trimmed();
    r.cancelledOn = q.value(1).toString().trimmed();
    r.cardNo = q.value(2).toString().trimmed();
    r.registrationNo = q.value(3).toString().trimmed();
    r.insurerStayNo = q.value(4).toString().trimmed();
  }
  return r;
}

namespace {

// Closes a transaction that only reads have opened, so none is held during prompts or waits. One
// that holds writes is left alone, since committing it would keep unfinished work.
void EndReads(Database& db) {
  if (db.inTransaction() && !db.holdsWrites()) db.commit();
}

// The fund's cancel of declaration `serial`; true when it confirmed.
bool CancelAtFund(const SettlementRun& run, const QString& cardNo, const QString& serial) {
  ins::YBExchangeValues& yb = ins::YB();
  // The clear comes first; after the assignments it could wipe the inputs of the cancel request.
  ins::ClearYBReplyFields();
  yb.YBReplyCxdjh = serial;
  yb.YBReplyCardNo = cardNo;
  yb.WorkInjuryRegNo = run.GSDJH0.trimmed();
  return ins::WriteYBRequestFile(QStringLiteral("工伤住院费用申报_撤消"), QString::number(run.ZYID00), QString(),
                                 QString()) &&
         ins::WaitForYBReply(QStringLiteral("Timer_gszyfysbcx")) == ins::YBWaitResult::Ok;
}

}  // namespace

// Returns true only when the fund's side and the local booking are both done. False covers a
// refusal that changed nothing as well as a stop after the fund's cancel, when the old declaration
// is already gone.
bool RedeclareWorkInjury(Database& db, const ResettleChoice& c, SettlePrompts& prompts) {
  const WorkInjuryDeclarationRow declared = ReadWorkInjuryDeclaration(db, c.stay);
  EndReads(db);
  // No declaration, or one without a usable serial, gives false without a message: there is
  // nothing the fund could be asked to cancel.
  if (!declared.found || declared.serial.isEmpty() || declared.serial == QLatin1String("0")) return false;
  if (!declared.cancelledOn.isEmpty()) {
    prompts.Box(QStringLiteral("提示"), QStringLiteral("费用申报已撤消,操作失败!"), BoxWarning);
    return false;
  }
  std::optional<SettlementRun> run = PreparedResettlement(db, c, prompts);
  if (!run) return false;
  QString refused;
  // The reason "出院登记" declares again without refunds or a reversal.
  const bool refunds = c.reason != QStringLiteral("出院登记");
  ins::YBExchangeValues& yb = ins::YB();
  yb.YBSendKind = ins::GetYBSendType(db, run->YBMC00, run->BRID00);
  EndReads(db);
  // Asked before the trial transaction opens, so it does not wait on typing; the bed days used
  // below come from these answers.
  prompts.AskRequestInputs(*run);

  // The items of the corrected charges, read in work taken back.
  WorkInjuryDeclaration d;
  // The card the declaration was made with goes first; the stay's present card is used only when
  // none was stored.
  d.cardNo = declared.cardNo.isEmpty() ? run->YBKH00 : declared.cardNo;
  d.registrationNo = run->GSDJH0;
  d.insurerStayNo = run->YBZYH0;
  d.ordinaryBedDays = run->request.OrdinaryBedDays;
  d.infectiousBedDays = run->request.InfectiousBedDays;
  ins::YBBatchLines items;
  try {
    d.diseaseCode = ins::GetYBDiseaseCode(db, yb.YBDiagCode, QStringLiteral("0"), run->BRID00);
    TransactionGuard probe(db);
    // A trial of the same rebook that is repeated for good at the end. A refusal here stops the
    // run while the fund's declaration is untouched.
    if (refunds) refused = run->rebook(db);
    if (refused.isEmpty()) {
      // Spans the open charges and those of the settlement being corrected, so the range fits both
      // with and without refunds.
      QSqlQuery r = db.select("select min(DJH000), max(DJH000) from ZY_BRFY00 where ZYID00 = :lvZYID00"
                              " and (JZDH00 = 0 or JZDH00 = :lvJZDH00)",
                              {{":lvZYID00", c.stay}, {":lvJZDH00", c.settlement}});
      r.next();
      const qint64 first = r.value(0).toLongLong(), last = r.value(1).toLongLong();
      r.finish();
      StoredProc b(db, QStringLiteral("SP_ZY_ZYSF00_YBJK01"));
      // With refunds the batch is asked for settlement 0, the number open charges carry; without
      // them, for the charges still under the old settlement.
      b.set("AD_QSDJH0", first).set("AD_ZZDJH0", last).set("AD_JZDH00", refunds ? 0 : c.settlement);
      b.set("AS_YBMC00", run->YBMC00.trimmed()).set("ad_YEXM00", QString()).set("ad_DBZBM0", QString());
      b.exec();
      if (!b.succeeded()) {
        // Rolled back before the dialog, so the trial's work is not held open while the message is
        // read.
        probe.rollback();
        prompts.Dialog(QStringLiteral("医保病人住院收费冲销接口生成失败"), b.userMessage(), b.systemMessage());
        return false;
      }
      const qint64 batch = b.get("AD_ID0000").toLongLong();
      QSqlQuery n = db.select("select count(*), coalesce(sum(XMJE00), 0) from BM_ZYCFMX_TEMP00"
                              " where XMJE00 <> 0 and ID0000 = :lvID0000",
                              {{":lvID0000", batch}});
      if (n.next()) {
        d.count = n.value(0).toInt();
        d.amount = Money::fromVariant(n.value(1));
      }
      n.finish();
      if (d.count > 0) items = ins::ReadYBBatchLines(db, batch, yb.YBSendKind, false);
    }
    // The trial's bookings go; the count, amount and item lines stay in memory for the new
    // request.
    probe.rollback();
  } catch (const DbError& e) {
    db.rollback();
    prompts.DbErrorDialog(QStringLiteral("操作失败"), QStringLiteral("系统操作失败!"), e.text());
    return false;
  }
  if (!refused.isEmpty()) {
    prompts.Dialog(QStringLiteral("操作失败"), refused, QString());
    return false;
  }
  if (!items.refusal.isEmpty()) {
    prompts.Dialog(QStringLiteral("社保工伤记帐收费接口文件生成失败!"), items.refusal, items.refusal);
    return false;
  }
  d.itemLines = items.lines;

  // The fund cancels the declaration; its answer is kept at once.
  if (!CancelAtFund(*run, d.cardNo, declared.serial)) {
    prompts.Box(QStringLiteral("提示"), QStringLiteral("社保工伤费用申报撤消未成功,操作失败!"), BoxWarning);
    return false;
  }
  // Taken from the database server's clock. It also serves as the new declaration's day when the
  // fund's reply has none.
  const QString cancelDay = db.serverNow().date().toString(QStringLiteral("yyyyMMdd"));
  const auto keepCancel = [&](Database& w) {
    w.exec("update ZY_GSSBDJ set CXSBRQ = :lvCXSBRQ where ZYID00 = :lvZYID00 and DJLSH0 = :lvDJLSH0",
           {{":lvCXSBRQ", cancelDay}, {":lvZYID00", c.stay}, {":lvDJLSH0", declared.serial}});
  };
  // Committed on its own, apart from the booking below, because a later rollback must not lose a
  // cancel the fund has already made. If a later step fails, the row stays marked cancelled and
  // another call stops at the cancelledOn test.
  try {
    TransactionGuard tx(db);
    keepCancel(db);
    tx.commit();
  } catch (const DbError& e) {
    db.rollback();
    prompts.DbErrorDialog(QStringLiteral("提示"), QStringLiteral("社保工伤费用申报撤消记录保存失败!"), e.text());
    return false;
  }

  // Nothing to declare: the fund holds no declaration; the refunds and the
  // reversal are booked with the cancel.
  QString serial, day;
  // The total decides, not the count: lines of 50 and -50 give a count of 2 but an amount of 0, so
  // nothing is sent. The empty serial then skips the row's update and selects the closing message.
  if (d.amount.isZero()) {
    serial.clear();
  } else {
    if (!ins::SaveYBRequest(WorkInjuryDeclarationRequest(d), ins::YBExchangeDir())) {
      prompts.Box(QStringLiteral("医保接口"), QStringLiteral("社保工伤记帐收费接口文件生成失败!"), BoxWarning);
      return false;
    }
    Session().CardPortInUse = QStringLiteral("1");
    // Stopping here leaves the cancel recorded but the refunds and reversal not booked, as the
    // real rebook comes later.
    if (ins::WaitForYBReply(QStringLiteral("Timer_gszyfysb")) != ins::YBWaitResult::Ok) {
      prompts.Box(QStringLiteral("提示"), QStringLiteral("社保工伤费用申报已撤消,重新申报未成功,请在结算窗口重新申报!"),
                  BoxWarning);
      return false;
    }
    // Copied out of the shared values, because a cancel further down clears them.
    serial = yb.YBReplyDjlsh.trimmed();
    day = yb.YBReplySfrq.trimmed();
  }
  QString failed, detail;
  try {
    TransactionGuard tx(db);
    // Locked before the rebook, so the stay's money is worked on under the lock.
    LockStayMoney(db, c.stay);
    if (refunds) failed = run->rebook(db);
    // The row is found by the old serial, which it still carries: if 881 was cancelled and the
    // fund answered 902, row 881 becomes 902 and its cancel day is emptied.
    if (failed.isEmpty() && !serial.isEmpty()) {
      // The declaration stands again under the fund's new serial.
      db.exec("update ZY_GSSBDJ set DJLSH0 = :lvNEW, FYSBRQ = :lvFYSBRQ, CXSBRQ = null"
              " where ZYID00 = :lvZYID00 and DJLSH0 = :lvDJLSH0",
              {{":lvNEW", serial}, {":lvFYSBRQ", day.isEmpty() ? cancelDay : day}, {":lvZYID00", c.stay},
               {":lvDJLSH0", declared.serial}});
    }
    // A refusal skips the commit, so the correction and the new serial are kept together or not at
    // all.
    if (failed.isEmpty()) tx.commit();
  } catch (const DbError& e) {
    db.rollback();
    failed = QStringLiteral("系统操作失败!");
    detail = e.text();
  }
  if (!failed.isEmpty()) {
    // The fund has accepted a declaration that was not booked here, so it is asked to cancel that
    // one as well. The row still shows the first cancel, which agrees with the fund once it
    // confirms; otherwise the message tells the cashier to check with the fund.
    if (!serial.isEmpty())
      failed += CancelAtFund(*run, d.cardNo, serial) ? QStringLiteral("\n工伤基金已撤消本次重新申报。")
                                                     : QStringLiteral("\n工伤基金撤消本次重新申报未确认,请与工伤基金核对!");
    prompts.Dialog(QStringLiteral("操作失败"), failed, detail);
    return false;
  }
  prompts.Box(QStringLiteral("提示"),
              serial.isEmpty() ? QStringLiteral("社保工伤费用申报已撤消,没有需要重新申报的费用!")
                               : QStringLiteral("社保工伤费用重新申报成功!"),
              BoxInfo);
  return true;
}

}  // namespace his::settlement
