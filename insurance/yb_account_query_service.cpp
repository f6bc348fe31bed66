/*
 * Runs the insurance card swipe and brings the hospital's patient record in line with what it
 * returned. QueryYBAccount asks its questions, writes a request and waits through the YBCycle it
 * is given, then gathers the reply from the shared YBExchangeValues into a view.
 * SyncPatientWithYBAccount compares such a view with the stored record, translates the centre and
 * work status names into the hospital's codes, and writes after a confirmation. Each early return
 * comes before its output is touched: the view in the first, the database in the second.
 */
#include "insurance/yb_account_query_service.h"

#include <QSqlQuery>

#include "core/db/transaction_guard.h"
#include "insurance/yb_rules_service.h"

namespace his::insurance {

namespace {
// A null column becomes an empty string, so null and blank count as equal in the comparisons
// below.
QString T(const QVariant& v) { return v.toString().trimmed(); }
}  // namespace

bool QueryYBAccount(YBExchangeValues& v, const YBCycle& c, AccountQuerySettings& s, const QString& swipeOperation,
                    YBAccountView* view) {
  if (!c.ask(QStringLiteral("确认已将医保病人的医保卡放入医保读卡器中,确认吗?"), QStringLiteral("读卡确认")))
    return false;
  // This comes before WorkInjuryRegNo is set and before a request is written, so whatever is
  // cleared belongs to an earlier swipe.
  c.clear();
  YBWaitResult result;
  // The question is put only when the setting is on; a "no" falls through to the ordinary swipe.
  // Cancelling the number or leaving it blank ends the query before a request is written.
  if (s.askWorkInjury && c.ask(QStringLiteral("是否社保工伤记帐收费病人,确认吗?"), QStringLiteral("类型确认"))) {
    QString regNo;
    if (!c.input(QStringLiteral("请输入该病人的工伤登记号:"), &regNo) || regNo.trimmed().isEmpty()) return false;
    v.WorkInjuryRegNo = regNo;
    if (!c.write(QStringLiteral("工伤住院费用申报_刷卡"), QString(), QString(), QString())) {
      c.notice(QStringLiteral("提示"), QStringLiteral("社保工伤计帐收费接口文件生成不成功,操作失败!"));
      return false;
    }
    result = c.wait(QStringLiteral("Timer_gszyfysbsk"));
  } else {
    if (s.hasRailwayYB) {
      s.railway = c.ask(QStringLiteral("是否铁路医保病人,确认吗?"), QStringLiteral("类型确认"));
      // Called for a "no" as well, so that a railway choice made for the previous patient does not
      // carry over to this one.
      c.pointRailway(s.railway);
    }
    const QString operation = swipeOperation == kOutpatientSwipe ? kOutpatientSwipe : kInpatientSwipe;
    if (!c.write(operation, QString(), QString(), QString())) {
      c.notice(QStringLiteral("提示"), QStringLiteral("医保接口文件生成失败,医保操作失败!"));
      return false;
    }
    // The outpatient and the inpatient swipe share this wait name; the work-injury swipe waits
    // under its own.
    result = c.wait(QStringLiteral("Timer_SFSK"));
  }
  if (result != YBWaitResult::Ok) return false;
  YBAccountView w;
  w.cardNo = v.YBReplyCardNo.trimmed();
  w.insuredNo = v.YBReplyId.trimmed();
  w.centre = v.YBReplyBranchCentre.trimmed();
  w.name = v.YBReplyName.trimmed();
  w.age = v.YBReplyAge.trimmed();
  w.employer = v.YBReplyEmployer.trimmed();
  w.workStatus = v.YBReplyWorkStatus.trimmed();
  w.region = v.YBReplyDqmc.trimmed();
  w.valid = v.YBReplyValid.trimmed();
  w.cardState = v.YBReplyCardState.trimmed();
  w.balance = v.YBReplyAccountBalance.trimmed();
  // The sex is worked out last because it depends on the railway answer and on the card and
  // insured numbers already trimmed into w.
  w.sex = YBReplySexName(s.railway, v.YBReplySex.trimmed(), w.cardNo, w.insuredNo, s.maleCode, s.ruralMaleCode);
  *view = w;
  return true;
}

AccountSyncResult SyncPatientWithYBAccount(Database& db, qint64 patientId, const YBAccountView& view,
                                           const std::function<bool(const QString& question)>& confirm) {
  const QString hint = QStringLiteral("提示");
  QString cardNo, name, category, feeCategory, workStatus, patientClass;
  {
    QSqlQuery q = db.select(
        "select A.YBKH00, A.BRXM00, A.YBLB00, A.FBBH00, A.BRZTQK, A.YBBRLB, B.YBQFBZ, B.BRLBMC, C.YBMC00, C.YBZXLB "
        "from BM_BRXXB0 A, BM_YBBRLB B, IC_YBBRLB C "
        "where A.YBLB00 = C.YBLB00 and C.YBZXLB = B.YBZXLB and A.YBBRLB = B.YBBRLB and A.FBBH00 = C.FBBH00 "
        "and B.FBBH00 = C.FBBH00 and A.BRID00 = :lvBRID00",
        {{":lvBRID00", patientId}});
    // The joins are inner ones, so a patient whose categories have no match in the code tables
    // also ends here, with an empty result and no message.
    if (!q.next()) return {};
    cardNo = T(q.value(0));
    name = T(q.value(1));
    category = T(q.value(2));
    feeCategory = T(q.value(3));
    workStatus = T(q.value(4));
    patientClass = T(q.value(5));
  }
  // Guards against two different people's cards: with unequal names nothing is compared further or
  // written.
  if (name != view.name) return {hint, QStringLiteral("该病人本院卡姓名与医保返回姓名不一致，不能同步！")};
  QString newCategory, centreClass;
  {
    // A centre name is looked up within the patient's own fee category, giving both the new
    // category and the centre class that the next lookup needs.
    QSqlQuery q = db.select("select YBLB00, YBZXLB from IC_YBBRLB where YBMC00 = :lvYBMC00 and FBBH00 = :lvFBBH00",
                            {{":lvYBMC00", view.centre}, {":lvFBBH00", feeCategory.toInt()}});
    if (q.next()) {
      newCategory = T(q.value(0));
      centreClass = T(q.value(1));
    }
  }
  if (newCategory.isEmpty() || centreClass.isEmpty())
    return {hint, QStringLiteral("根据医保返回的信息,在表中没有找到对应的医保中心类别")};
  const QString found = T(db.scalar("select YBBRLB from BM_YBBRLB where BRLBMC = :lvBRLBMC and YBZXLB = :lvYBZXLB",
                                    {{":lvBRLBMC", view.workStatus}, {":lvYBZXLB", centreClass}}));
  // A work status without a class at this centre keeps the patient's present class. The update can
  // still go ahead for a changed card number, category or status text.
  const QString newClass = found.isEmpty() ? patientClass : found;
  if (view.cardNo == cardNo && newClass == patientClass && newCategory == category && view.workStatus == workStatus)
    return {hint, QStringLiteral("该病人本院卡信息与医保返回信息一致，无需同步！")};
  const QString breaks = QStringLiteral("\n\r\n\r");
  const QString question = QStringLiteral("该病人本院卡信息为: ") + breaks + QStringLiteral("姓名:") + name +
                           QStringLiteral("  医保卡号:") + view.cardNo + QStringLiteral(" 医保病人类别:") + newClass +
                           breaks + QStringLiteral(" 与医保返回卡号信息不一致,确定要改为一致吗？");
  if (!confirm(question)) return {};
  // The transaction opens after the answer, so none is held while the cashier reads the question.
  TransactionGuard tx(db);
  db.exec("update BM_BRXXB0 set YBKH00 = :lvYBKH00, YBBRLB = :lvYBBRLB, YBLB00 = :lvYBLB00, BRZTQK = :lvBRZTQK "
          "where BRID00 = :lvBRID00",
          {{":lvYBKH00", view.cardNo}, {":lvYBBRLB", newClass}, {":lvYBLB00", newCategory},
           {":lvBRZTQK", view.workStatus}, {":lvBRID00", patientId}});
  tx.commit();
  return {QString(), QStringLiteral("数据同步成功！"), true};
}

}  // namespace his::insurance
