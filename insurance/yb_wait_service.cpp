/*
 * Holds the table of waits and the rules that decide what a reply means, apart from the window
 * that polls for it. A wait is found by timer name; its row and the caller's options give the
 * operation to look for, and its check selects the branch in JudgeYBReply. Pre-settlements are
 * judged separately, because their result line needs the stay's deposit from LoadSplashStay. The
 * remaining functions verify a supervisor, test the right to end a wait and record that end.
 */
#include "insurance/yb_wait_service.h"

#include <QSqlQuery>

#include "core/base/crypto.h"
#include "core/base/text_helpers.h"

namespace his::insurance {

namespace {

using C = YBTimerCheck;

const QString kYB = QStringLiteral("医保操作失败");
const QString kGS = QStringLiteral("社保工伤操作失败");
const QString kGSReason = QStringLiteral(",原因:社报工伤记帐收费接口操作失败,");

// Builds a plain row whose message is put together from `what`: "住院登记取消" gives "社保工伤病人住院登记取消操作失败"
// followed by kGSReason, and the reply's error text comes after that when the reply is judged.
YBTimer Gs(const QString& name, const QString& op, const QString& what) {
  return {name, op, kGS, "社保工伤病人" + what + "操作失败" + kGSReason, C::Plain, {}, {}, {}, {}};
}

// Columns: timer name, operation, caption and message prefix of a failed operation, check, caption
// and prefix of a refusal, and the two prefixes for the detail text. The operation is empty where
// it comes from the options or, for the blood fee, where no reply of this kind is read. Being
// static, the list lets FindYBTimer hand out lasting pointers. Names are compared with case, so
// callers must spell them exactly as here.
const QList<YBTimer>& Timers() {
  static const QList<YBTimer> rows = {
      {"Timer_ZYCX", "住院收费_住院收费冲销", kYB, "医保病人住院收费冲销操作失败,原因:医保接口操作失败,", C::Plain, {}, {}, {}, {}},
      {"Timer_CYDJ", "出院登记_出院登记", kYB, "医保病人出院登记操作失败,原因:医保接口操作失败,", C::Plain, {}, {}, {}, {}},
      {"Timer_CYQX", "出院登记_取消出院登记", kYB, "医保病人取消出院登记操作失败,原因:医保接口操作失败,", C::Plain, {}, {}, {}, {}},
      {"Timer_RYQX", "住院登记_取消住院登记", kYB, "医保病人取消住院登记操作失败,原因:医保接口操作失败,", C::Plain, {}, {}, {}, {}},
      {"Timer_SFSK", "", kYB, "医保病人刷卡失败,失败原因:", C::Swipe, {}, {}, {}, {}},
      {"Timer_zybasy", "住院病案首页", kYB, "医保病人病案首页传送操作失败,原因:接口操作失败,", C::Plain, {}, {}, {}, {}},
      {"Timer_zybasycx", "住院病案首页传送撤消", kYB, "医保病人病案首页传送撤消操作失败,原因:接口操作失败,", C::Plain, {}, {}, {}, {}},
      Gs("Timer_gsrydjcx", "工伤住院登记_取消", "住院登记取消"),
      Gs("Timer_gszyfysbsk", "工伤住院费用申报_刷卡", "工伤住院费用申报刷卡"),
      Gs("Timer_gszyfysb", "工伤住院费用申报", "工伤住院费用申报"),
      Gs("Timer_gszyfysbcx", "工伤住院费用申报_撤消", "工伤住院费用申报撤消"),
      Gs("Timer_gszysfsk", "工伤住院收费_刷卡", "工伤住院收费刷卡"),
      Gs("Timer_gszysf", "工伤住院收费", "工伤住院收费"),
      Gs("Timer_gszysfcx", "工伤住院收费_冲销", "工伤住院收费冲销"),
      Gs("Timer_gscydjsk", "工伤出院登记_刷卡", "工伤出院登记刷卡"),
      Gs("Timer_gscydj", "工伤出院登记", "工伤出院登记"),
      Gs("Timer_gscydjcx", "工伤出院登记_取消", "工伤出院登记取消"),
      Gs("Timer_gszybasy", "工伤病案首页", "病案首页传送"),
      Gs("Timer_gszybasycx", "工伤病案首页传送撤消", "病案首页传送撤消"),
      {"tmr_zymxxz", "住院收费_明细下载", "住院收费明细下载操作失败", "住院收费明细下载操作失败,原因:住院收费明细下载接口操作失败,", C::Plain, {}, {}, {}, {}},
      {"tmr_zycssk", "住院费用测算_刷卡", "住院费用测算刷卡操作失败", "住院费用测算刷卡操作失败,原因:住院费用测算刷卡接口操作失败,", C::Plain, {}, {}, {}, {}},
      {"tmr_zyfycs", "住院费用测算", "住院费用测算操作失败", "住院费用测算操作失败,原因:住院费用测算接口操作失败,", C::Plain, {}, {}, {}, {}},
      {"tmr_zyfycx", "住院费用测算冲销", "住院费用测算冲销操作失败", "住院费用测算冲销操作失败,原因:住院费用测算冲销接口操作失败,", C::Plain, {}, {}, {}, {}},
      {"Timer_DBZDJ", "住院单病种登记", "住院单病种登记操作失败", "住院单病种登记作失败,原因:住院单病种登记接口操作失败,", C::Plain, {}, {}, {}, {}},
      {"Timer_DBZQX", "住院单病种冲销", "住院单病种冲销操作失败", "住院单病种冲销操作失败,原因:住院单病种冲销接口操作失败,", C::Plain, {}, {}, {}, {}},
      {"Timer_ZYSF", "住院收费_住院收费", kYB, "医保病人住院收费操作失败,原因:医保接口操作失败,", C::Charge, {}, {}, {}, {}},
      {"Timer_RYDJ", "住院登记_住院登记", kYB, "医保病人住院登记操作失败,原因:医保接口操作失败,", C::Registration,
       kYB, "医保病人住院登记操作失败,原因:", {}, {}},
      {"Timer_gsrydj", "工伤住院登记", kGS, "社保工伤病人住院登记操作失败,原因:社保工伤记帐收费接口操作失败,", C::Registration,
       kGS, "社保工伤病人住院登记操作失败,原因:", {}, {}},
      {"Timer_ZYSK", "住院登记_刷卡", kYB, "医保病人刷卡失败,请保存此信息并与系统管理员联系！医保接口操作失败原因: ",
       C::AdmissionSwipe, "医保病人入院审请失败",
       "医保病人刷卡失败,请保存此信息并与系统管理员联系！医保接口操作失败原因: ", "医保提示信息： ", "医保提示信息： "},
      {"Timer_gsrydjsk", "工伤住院登记_刷卡", "社保工伤计帐操作失败",
       "社保工伤计帐病人刷卡失败,请保存此信息并与系统管理员联系！社保工伤计帐收费接口操作失败原因: ", C::InjurySwipe,
       "社保工伤病人入院审请失败", "社保工伤病人刷卡失败,请保存此信息并与系统管理员联系！社保工伤计帐收费接口操作失败原因: ",
       "社保工伤提示信息： ", "社保工伤提示信息： "},
      {"Timer_ZYRQDFS", "住院收费_住院收费日清单", {}, {}, C::DailyBill, {}, {}, {}, {}},
      {"Timer_ZYSFYJS", "住院收费_住院收费预结算", {}, {}, C::PreSettle, {}, {}, {}, {}},
      {"TimerComn", "", kYB, "原因:医保接口操作失败!", C::Newborn, {}, {}, {}, {}},
      {"TimerXFBX", "", {}, {}, C::BloodFee, {}, {}, {}, {}},
  };
  return rows;
}

// Blanks and case do not matter, so " true " counts; an empty value or "1" does not.
bool IsTrue(const QString& v) { return v.trimmed().toUpper() == "TRUE"; }

YBTickOutcome Fail(const QString& caption, const QString& message, const QString& detail) {
  YBTickOutcome o;
  o.ready = true;
  o.ok = false;
  o.showError = true;
  o.caption = caption;
  o.message = message;
  o.detail = detail;
  return o;
}

YBTickOutcome Pass() {
  YBTickOutcome o;
  o.ready = true;
  o.ok = true;
  return o;
}

}  // namespace

const YBTimer* FindYBTimer(const QString& name) {
  for (const YBTimer& t : Timers())
    if (t.name == name) return &t;
  return nullptr;
}

QString YBTimerOperation(const YBTimer& timer, const YBWaitOptions& options) {
  if (timer.check == C::Swipe) return options.swipeOperation;
  // A rural stay under the newer interface is pre-settled as a charge.
  if (timer.check == C::PreSettle && !options.swipeOperation.isEmpty()) return options.swipeOperation;
  // The code chooses among four operations, the reversal of "0" being "0.0" and that of "1" being
  // "1.1". Any other code gives an empty operation.
  if (timer.check == C::Newborn) {
    if (options.newbornOperation == "0") return "新生儿入出院登记";
    if (options.newbornOperation == "0.0") return "新生儿入出院登记冲销";
    if (options.newbornOperation == "1") return "新生儿住院收费";
    if (options.newbornOperation == "1.1") return "新生儿住院收费冲销";
    return {};
  }
  return timer.operation;
}

// The name under which a supervisor's end is recorded. SupervisorMayEnd searches the same text, so
// a change here can also change which waits F5 may end. A swipe row has no operation of its own
// and gets a fixed name.
QString YBWaitName(const YBTimer& timer) {
  if (timer.check == C::Swipe) return "住院收费_刷卡";
  if (timer.name.startsWith("tmr_") || timer.name == "Timer_DBZDJ" || timer.name == "Timer_DBZQX" ||
      timer.check == C::Newborn || timer.check == C::BloodFee)
    return timer.name;
  return timer.operation;
}

bool SupervisorMayEnd(const YBTimer& timer) {
  if (timer.check == C::Charge) return false;
  // Timer_ZYSK yields "住院登记_刷卡" and is kept from F5; Timer_ZYCX yields "住院收费_住院收费冲销" and may be
  // ended.
  return !YBWaitName(timer).contains("_刷卡");
}

YBTickOutcome JudgeYBReply(const YBTimer& t, YBExchangeValues& v, const YBWaitOptions& options,
                           bool cardStateValid) {
  const bool success = IsTrue(v.YBReplySuccess);
  switch (t.check) {
    case C::Plain:
    case C::Swipe:
      if (!success) return Fail(t.caption, t.prefix + v.YBReplyError, v.YBReplyError);
      return Pass();
    case C::Charge:
      // Stricter than a plain reply: TRUE together with an error text still fails the charge.
      if (!success || !v.YBReplyError.trimmed().isEmpty())
        return Fail(t.caption, t.prefix + v.YBReplyError, v.YBReplyError);
      return Pass();
    case C::Registration:
      if (!success) return Fail(t.caption, t.prefix + v.YBReplyError, v.YBReplyError);
      // The operation worked but the patient was refused. Here the reply must say TRUE, so a blank
      // YBReplyValid is a refusal.
      if (!IsTrue(v.YBReplyValid)) return Fail(t.refusedCaption, t.refusedPrefix + v.YBReplyBndjyy, v.YBReplyBndjyy);
      return Pass();
    case C::AdmissionSwipe:
    case C::InjurySwipe:
      if (!success) return Fail(t.caption, t.prefix + v.YBReplyError, t.failedDetailPrefix + v.YBReplyError);
      // Unlike a registration, a swipe is refused only by an explicit FALSE; a blank YBReplyValid
      // goes on to the next test.
      if (v.YBReplyValid.trimmed().toUpper() == "FALSE")
        return Fail(t.refusedCaption, t.refusedPrefix + v.YBReplyBndjyy, t.refusedDetailPrefix + v.YBReplyBndjyy);
      if (t.check == C::AdmissionSwipe && !cardStateValid) {
        const QString text = "医保病人刷卡失败,原因:医保病人所使用的医保卡不是有效的医保卡:" + v.YBReplyCardState.trimmed();
        return Fail(kYB, text, text);
      }
      return Pass();
    case C::DailyBill:
      // A failed daily bill passes as well; the failure shows only in this line and in
      // YBReplySuccess.
      v.YBFailText = success ? "◆√ 恭喜! 住院号: " + options.inpatientNo + "医保病人日清单发送成功!"
                             : "●×失败! 住院号: " + options.inpatientNo + "医保病人日清单发送失败! 原因： " +
                                   v.YBReplyError;
      return Pass();
    case C::Newborn: {
      if (success) return Pass();
      const QString code = options.newbornOperation;
      // A failed newborn reversal does not fail the wait: it passes with both fields emptied,
      // while codes "0" and "1" fail with the error text.
      if (code == "0.0" || code == "1.1") {
        v.YBReplyCxlsh.clear();
        v.YBReplyDjlsh.clear();
        return Pass();
      }
      return Fail(t.caption, t.prefix + v.YBReplyError, v.YBReplyError);
    }
    case C::BloodFee:
    case C::PreSettle:  // judged with the stay (JudgeYBPreSettleReply)
      return Pass();
  }
  return Pass();
}

SupervisorVerification VerifySupervisor(Database& db, const QString& badge, const QString& password) {
  SupervisorVerification r;
  QSqlQuery q = db.select("select YGBH00, YHKL00 from BM_YGBM00 where UPPER(XKH000)=:lvXKH000",
                          {{":lvXKH000", badge.trimmed().toUpper()}});
  if (!q.next()) return r;
  const int no = q.value(0).toInt();
  const QString digest = q.value(1).toString().trimmed();
  // The digest is made from the employee number and the password, so it fits one employee only. An
  // employee with no stored digest gets WrongPassword whatever was typed.
  if (digest.isEmpty() || MakePasswordDigest(no, password.trimmed()).trimmed() != digest) {
    r.result = SupervisorCheck::WrongPassword;
    return r;
  }
  r.result = SupervisorCheck::Verified;
  r.employeeNo = no;
  return r;
}

// The right exists if the query finds a module row. User 0 needs just that row in the given
// system; another user also needs BZ0000 other than '0' and a group that holds the module.
bool HasYBWaitEndRight(Database& db, const QString& systemCode, int user) {
  return !db.scalar(
              " select MKDM00 from XT_XTMK00 where XTDM00=:lvXTDM00 and MKNBMC='Action_ZY_YBJKJHZZ' and "
              "((:lvUser = 0) or (BZ0000<>'0' and MKDM00 in (select MKDM00 from XT_ZBQX00 where XTDM00=:lvXTDM00 "
              "and ZBDM00 in (select ZBDM00 from VW_XT_YHZB00 where YGBH00=:lvUser))))",
              {{":lvXTDM00", systemCode}, {":lvUser", user}})
              .isNull();
}

// Commits on `own`, which would take any other open work on that connection along; it must
// therefore not be the one the caller's transaction runs on.
void RecordSupervisorEnd(Database& own, const QString& cardNo, const QString& operation, int operatorId,
                         int supervisor) {
  try {
    const qint64 id = own.nextVal("SQ_ZY_QXYBFS_ID0000");
    own.exec(
        "insert into ZY_QXYBFS (ID0000, CARDNO, CZLX00, CZY000, HDR000, CZRQ00, CZSJ00) "
        "values (:lvID0000, :lvCARDNO, :lvCZLX00, :lvCZY000, :lvHDR000, SERVER_DATE(), SERVER_TIME())",
        {{":lvID0000", id},
         {":lvCARDNO", cardNo},
         {":lvCZLX00", operation},
         {":lvCZY000", operatorId},
         {":lvHDR000", supervisor}});
    own.exec("Commit");
  } catch (const DbError&) {
    try {
      own.exec("RollBack");
    } catch (const DbError&) {
    }
    // Rethrows the first error, not one from the rollback, so the caller learns why the record is
    // missing and can keep the wait going.
    throw;
  }
}

QString PreSettleFailureText(const QString& inpatientNo, const QString& error) {
  return "●×失败! 住院号: " + inpatientNo + "医保病人预结算操作失败! 原因： " + error;
}

QString JudgeYBPreSettleReply(YBExchangeValues& v, const QString& inpatientNo, const SplashStay& stay) {
  // A success without the bcbxf0 amount is turned into a failure, since the line below would
  // otherwise show a total the insurer never sent. The changed values stay in `v` for the caller.
  if (IsTrue(v.YBReplySuccess) && !v.YBReplyBcbxfGiven) {
    v.YBReplySuccess = "FALSE";
    v.YBReplyError = QStringLiteral("医保接口返回的预结算结果缺少bcbxf0");
  }
  if (!IsTrue(v.YBReplySuccess)) {
    v.YBFailText = PreSettleFailureText(inpatientNo, v.YBReplyError);
    return "预结算失败:" + v.YBReplyError;
  }
  auto f = [](const Money& m) { return m.toString(2); };
  QString t = "◆√" + stay.wardName + "," + stay.bed + "床," + "姓名:" + stay.patientName + ",住院号:" + inpatientNo +
              "总预交金:" + f(stay.depositTotal) + "总费用:" + FloatToStrSafe(v.YBReplyBcbxf.toDouble(), "0") +
              ",其中个人现金支付:" + f(v.YBReplyGrzfe);
  // The second payment is named and deducted only when above zero. With a deposit of 5000,
  // YBReplyGrzfe 1200 and YBReplyDbgrzf 300 the balance is 3500; with YBReplyDbgrzf 0 it is 3800.
  // It drops below zero when the deposit does not cover the payments.
  if (v.YBReplyDbgrzf > Money())
    t += "元,大病现金支付:" + f(v.YBReplyDbgrzf) + "余额:" + f(stay.depositTotal - v.YBReplyGrzfe - v.YBReplyDbgrzf);
  else
    t += "元,余额:" + f(stay.depositTotal - v.YBReplyGrzfe);
  v.YBFailText = t;
  return {};
}

SplashStay LoadSplashStay(Database& db, qint64 stayId) {
  SplashStay s;
  {
    QSqlQuery q = db.select(
        "select NVL(B.BMMC00, ''), A.RYCWH0, A.XM0000 from ZY_BRXXB0 A left join BM_BMBM00 B on A.DQBQ00 = B.BMBH00 "
        "where A.ZYID00 = :lvZYID00 and NVL(A.BRZT00, '') <> '4'",
        {{":lvZYID00", stayId}});
    // With no matching stay the result goes back without texts and the deposits are not summed. A
    // stay whose ward is not found still counts, thanks to the left join.
    if (!q.next()) return s;
    s.wardName = q.value(0).toString().trimmed();
    s.bed = q.value(1).toString().trimmed();
    s.patientName = q.value(2).toString().trimmed();
  }
  // Sums the deposits not yet tied to a settlement (JZDH00 0) with ZFFS00 1, 2 or 8; NVL makes it
  // 0 when there are none.
  s.depositTotal = Money::fromVariant(db.scalar(
      "select NVL(sum(JFJE00), 0) from ZY_BRJFB0 where ZYID00 = :lvZYID00 and JZDH00+0 = 0 and ZFFS00 in (1, 2, 8)",
      {{":lvZYID00", stayId}}));
  return s;
}

}  // namespace his::insurance
