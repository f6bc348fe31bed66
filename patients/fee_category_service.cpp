/*
 * Finds stays still in hospital, offers fee categories and centres, and changes a stay's category
 * by two routes. The shorter one, between categories 1 and 10, is a single stored procedure call.
 * The fuller one asks the cashier, swipes the card, registers with or cancels at the insurer
 * through the caller's peers, and then books the change with another procedure. Its swipe and
 * registration replies gather in one set of values that later steps send on, so the order of steps
 * matters. Local work is committed last, and a failed booking triggers a cancellation of the new
 * registration.
 */
#include "patients/fee_category_service.h"

#include <QScopeGuard>
#include <QSqlQuery>

#include "core/base/text_helpers.h"
#include "core/db/stored_proc.h"
#include "core/db/transaction_guard.h"
#include "insurance/yb_rules_service.h"
#include "patients/admission_desk_service.h"

namespace his::patients {

namespace {

QString Trimmed(const QVariant& v) { return v.toString().trimmed(); }

// Reads just the first column of each row, so the SQL must put the name there. The order is the
// query's own, and no rows gives an empty list.
QStringList Names(Database& db, const QString& sql, const Binds& binds = {}) {
  QStringList names;
  QSqlQuery q = db.select(sql, binds);
  while (q.next()) names << Trimmed(q.value(0));
  return names;
}

// The values the procedure gets, as the exchanges fill them.
struct ChangeValues {
  // The four "0" defaults are what the procedure receives when no card is swiped, apart from the
  // centre, which then comes from the form. The other values start empty until the stay, the
  // cashier or a reply fills them.
  QString cardNo = "0", insuredNo = "0", centre = "0", serial = "0", patientCategory, visitCount, name, employer,
          region, insurerCategory, insurerCategoryName, workInjuryNo, transferType;
};

// Overwrites every value it takes even when the reply's field is blank, so a "0" default or the
// stay's own name does not survive a reply. The work-injury number and the transfer type are left
// alone. Pass withCentre as false to keep a centre that is already in use.
void TakeReply(ChangeValues& c, const insurance::YBExchangeValues& v, bool withCentre) {
  c.cardNo = v.YBReplyCardNo.trimmed();
  c.insuredNo = v.YBReplyId.trimmed();
  if (withCentre) c.centre = v.YBReplyBranchCentre.trimmed();
  c.visitCount = v.YBReplyBckbcs.trimmed();
  c.patientCategory = v.YBReplyWorkStatus.trimmed();
  c.serial = v.YBReplyZylsh.trimmed();
  c.name = v.YBReplyName.trimmed();
  c.employer = v.YBReplyEmployer.trimmed();
  c.region = v.YBReplyXzqh.trimmed();
  c.insurerCategory = v.YBReplyDblb.trimmed();
  c.insurerCategoryName = v.YBReplyDblbmc.trimmed();
}

}  // namespace

// Lists stays without a discharge date, matching whatever search values are filled; with none
// filled, all such stays come back. The joins are inner, so a stay whose FBBH00 and YBLB00 pair
// has no row in IC_YBBRLB is not listed. A null BRZT00 counts as '0' and is left out too.
PickRows QueryFeeStays(Database& db, const FeeStaySearch& s) {
  QString sql = QStringLiteral(
      "select A.*, B.FBMC00, C.SFXNH0, (select max(D.BRZJBH) from BM_BRXXB0 D where D.BRID00 = A.BRID00) as BRZJBH"
      " from ZY_BRXXB0 A, BM_BRFBB0 B, IC_YBBRLB C where A.FBBH00 = C.FBBH00 and A.YBLB00 = C.YBLB00"
      " and A.FBBH00 = B.FBBH00 and A.CYRQ00 is null and NVL(A.BRZT00, '0') not in ('0', '9')");
  if (s.withoutCategory10) sql += QStringLiteral(" and B.FBBH00 <> 10");
  Binds binds;
  // A blank value adds neither condition nor bind, which keeps the two in step. Typed text goes in
  // through binds; the appended SQL consists of the literals below.
  const auto add = [&](const QString& value, const char* condition, const char* bind) {
    if (value.trimmed().isEmpty()) return;
    sql += QString::fromLatin1(condition);
    binds.emplace_back(QString::fromLatin1(bind), value.trimmed());
  };
  add(s.cardNo, " and A.BRID00 in (select BRID00 from IC_YHXX00 where ICKH00 = :lvICKH00 and ZT0000 = '1')", ":lvICKH00");
  add(s.name, " and A.XM0000 = :lvXM0000", ":lvXM0000");
  add(s.recordNo, " and A.MRN000 = :lvMRN000", ":lvMRN000");
  add(s.inpatientNo, " and A.ZYH000 = :lvZYH000", ":lvZYH000");
  if (!s.bed.trimmed().isEmpty()) {
    // The bed as the cashier sees it, without the ward's prefix.
    const QString prefix =
        s.wardNo.isEmpty() ? QString()
                           : Trimmed(db.scalar("select CHQZ00 from BM_BMBM00 where BMBH00 = :lvBMBH00",
                                               {{":lvBMBH00", s.wardNo.toLongLong()}}));
    // With a ward chosen, the ward's prefix is put before the bed: prefix "A" and bed "05" look
    // for "A05". Without a ward the prefix is empty, so the bed must be typed as it is stored.
    sql += QStringLiteral(" and A.RYCWH0 = :lvRYCWH0");
    binds.emplace_back(":lvRYCWH0", prefix + s.bed.trimmed());
  }
  if (!s.wardNo.isEmpty()) {
    sql += QStringLiteral(" and A.RYBQ00 = :lvRYBQ00");
    binds.emplace_back(":lvRYBQ00", s.wardNo.toLongLong());
  }
  // Zero means no limit. This tests DQBQ00, whereas the chosen ward above tests RYBQ00, so with
  // both set a stay must satisfy both.
  if (s.operWard != 0) {
    sql += QStringLiteral(" and A.DQBQ00 = :lvCZBQBH");
    binds.emplace_back(":lvCZBQBH", s.operWard);
  }
  return ReadPickRows(db, sql + QStringLiteral(" order by A.ZYH000"), binds);
}

QStringList StayWardNames(Database& db) {
  return Names(db, "select distinct b.BMMC00 from BM_BMBM00 b, ZY_BRXXB0 a where b.BMBH00 = a.RYBQ00 order by 1");
}

// Several departments may share a name, so the lowest number that some stay refers to is taken.
// min() yields a null row when nothing matches; that becomes an empty string, which QueryFeeStays
// reads as no ward condition.
QString WardNoOfName(Database& db, const QString& name) {
  const QVariant v = db.scalar("select min(b.BMBH00) from BM_BMBM00 b where b.BMMC00 = :lvBMMC00 and exists"
                               " (select 1 from ZY_BRXXB0 a where a.RYBQ00 = b.BMBH00)",
                               {{":lvBMMC00", name.trimmed()}});
  return v.isNull() ? QString() : QString::number(v.toLongLong());
}

// An allowed list of "-1" means no restriction and reads the view; the exclusion of category 10
// applies to that case. Any other text is split at commas, so "1, 3,x" offers categories 1 and 3.
QStringList FeeCategoryNames(Database& db, const QString& allowed, bool withoutCategory10) {
  if (allowed.trimmed() != QLatin1String("-1")) {
    // The operator's list is numeric codes: anything else in it names nothing.
    QStringList codes;
    for (const QString& part : allowed.split(',')) {
      bool ok = false;
      const int code = part.trimmed().toInt(&ok);
      // Printing the parsed number again, instead of keeping the typed part, is what lets the
      // codes be joined straight into the SQL text without binds.
      if (ok) codes << QString::number(code);
    }
    // An empty list would produce "in ()", which is not valid SQL, so an operator with no usable
    // code is offered nothing.
    if (codes.isEmpty()) return {};
    return Names(db, QStringLiteral("select FBMC00 from BM_BRFBB0 where FBBH00 in (%1) order by XH0000, FBBH00")
                         .arg(codes.join(',')));
  }
  return Names(db, withoutCategory10 ? QStringLiteral("select FBMC00 from VW_BM_BRFBB0 where FBBH00 <> 10")
                                     : QStringLiteral("select FBMC00 from VW_BM_BRFBB0"));
}

// Returns the kinds of open work as text for a message, empty when there is none. With all three
// kinds open it reads "药品医嘱、非药品医嘱及记帐项目". The hasTable tests come first in their conditions so that
// a database lacking one of those tables is not queried for it.
QString OpenWardWork(Database& db, qint64 stayId) {
  const Binds b{{":lvZYID00", stayId}};
  QString list;
  if (db.scalar("select 1 from BQ_YPYZ00 where ZYID00 = :lvZYID00 and YZZT00 in ('0', '1', '2') limit 1", b).isValid())
    list = QStringLiteral("药品医嘱");
  if (db.hasTable(QStringLiteral("BQ_YJYZ00")) &&
      db.scalar("select 1 from BQ_YJYZ00 where ZYID00 = :lvZYID00 and YZZT00 in ('0', '1', '2') limit 1", b).isValid())
    list += list.isEmpty() ? QStringLiteral("非药品医嘱") : QStringLiteral("、非药品医嘱");
  if (db.hasTable(QStringLiteral("BQ_JZXM00")) &&
      db.scalar("select 1 from BQ_JZXM00 where ZYID00 = :lvZYID00 and TZRQ00 is null limit 1", b).isValid())
    list += list.isEmpty() ? QStringLiteral("记帐项目") : QStringLiteral("及记帐项目");
  return list;
}

// The current category is tested by number and the new one by name. Moving from 1 to anything but
// kInsuredCategory gives true; starting from 3 gives false whatever the new category is.
bool NoExchangePossible(int currentFeeNo, const QString& newCategory) {
  return currentFeeNo != 3 && newCategory.trimmed() != kInsuredCategory;
}

// The first rule that fails decides the answer, so the order sets which message the cashier sees;
// a default FeeCheck means the change may go on. The leading numbers tell callers which rule
// failed, so renumbering them affects whoever tests them.
FeeCheck CheckFeeChange(const FeeCheckInput& in) {
  const QString next = in.newCategory.trimmed();
  if (next.isEmpty()) return {1, QStringLiteral("信息提示"), QStringLiteral("请先输入病人的新费别名称!")};
  // A blank centre passes when the card swipe will supply it, which needs both swipeGivesCentre
  // and the insured category as the new one.
  if (in.centre.trimmed().isEmpty() && !(in.swipeGivesCentre && next == kInsuredCategory))
    return {2, QStringLiteral("信息提示"), QStringLiteral("请先输入病人的投保类别!")};
  if (!in.offered.contains(next))
    return {3, QStringLiteral("提示"), QStringLiteral("您所选择的病人的新费别名称不是有效的费别名称,请重新输入!")};
  if (!in.stayChosen) return {4, QStringLiteral("提示"), QStringLiteral("没有可修改的病人信息,请重新选择病人!")};
  if (next == in.currentCategory.trimmed())
    return {5, QStringLiteral("提示"), QStringLiteral("该病人的费别名称已是正确的,请重新选择该病人的新费别名称!")};
  // Fee number 1 is self-pay here. With selfPayFirst set, a stay in category 10 going to the
  // insured category stops with 6 and has to pass through self-pay first.
  if (in.selfPayFirst && in.currentFeeNo != 1 && next == kInsuredCategory)
    return {6, QStringLiteral("提示"), QStringLiteral("不是自费病人，需先转成自费后再转医保！")};
  return {};
}

// An insured change made without sending has no card reply to take the patient category from, so
// it is looked up in two steps: centre name to YBZXLB, then YBZXLB to BRLBMC. In all other cases
// the fallback is returned untouched.
QString PatientCategoryText(Database& db, const QString& newCategory, bool noSend, const QString& centre,
                            const QString& fallback) {
  if (newCategory.trimmed() != kInsuredCategory || !noSend) return fallback;
  const QString scheme =
      Trimmed(db.scalar("select YBZXLB from IC_YBBRLB where YBMC00 = :lvYBMC00", {{":lvYBMC00", centre.trimmed()}}));
  return Trimmed(db.scalar("select BRLBMC from BM_YBBRLB where YBZXLB = :lvYBZXLB", {{":lvYBZXLB", scheme}}));
}

// Compares character by character, which orders dates correctly only while both have the same
// fixed-width form, such as yyyyMMdd.
QString MaxStr(const QString& a, const QString& b) { return a > b ? a : b; }

// Narrower than QueryFeeStays: it takes stays in categories 1 and 10, needs no matching row in
// IC_YBBRLB, and ignores the bed and ward fields of the search.
PickRows SearchSwitchStays(Database& db, const FeeStaySearch& s, const QString& sex) {
  QString sql = QStringLiteral(
      "select A.*, B.FBMC00, (select max(D.BRZJBH) from BM_BRXXB0 D where D.BRID00 = A.BRID00) as BRZJBH"
      " from ZY_BRXXB0 A, BM_BRFBB0 B where A.FBBH00 = B.FBBH00 and A.CYRQ00 is null"
      " and NVL(A.BRZT00, '0') not in ('0', '9') and B.FBBH00 in (1, 10)");
  Binds binds;
  const auto add = [&](const QString& value, const char* condition, const char* bind) {
    if (value.trimmed().isEmpty()) return;
    sql += QString::fromLatin1(condition);
    binds.emplace_back(QString::fromLatin1(bind), value.trimmed());
  };
  add(s.cardNo, " and A.BRID00 in (select BRID00 from IC_YHXX00 where ICKH00 = :lvICKH00 and ZT0000 = '1')", ":lvICKH00");
  add(s.name, " and A.XM0000 = :lvXM0000", ":lvXM0000");
  add(sex, " and A.XB0000 = :lvXB0000", ":lvXB0000");
  add(s.recordNo, " and A.MRN000 = :lvMRN000", ":lvMRN000");
  add(s.inpatientNo, " and A.ZYH000 = :lvZYH000", ":lvZYH000");
  return ReadPickRows(db, sql + QStringLiteral(" order by A.ZYH000"), binds);
}

QStringList SwitchCategoryNames(Database& db) {
  return Names(db, "select FBMC00 from VW_BM_BRFBB0 where FBBH00 in (1, 10) order by FBBH00");
}

QStringList CentresOfCategory(Database& db, const QString& category) {
  return Names(db,
               "select A.YBMC00 from IC_YBBRLB A, BM_BRFBB0 B where A.FBBH00 = B.FBBH00 and B.FBMC00 = :lvFBMC00"
               " order by A.YBLB00 desc",
               {{":lvFBMC00", category.trimmed()}});
}

// Card number, insured number and serial go in as "0", because this route makes no exchange with
// the insurer. An empty outcome means success; otherwise it carries the procedure's user and
// system messages. A DbError is not caught here and reaches the caller.
SwitchOutcome SwitchSelfPayDistrict(Database& db, qint64 patientId, qint64 stayId, const QString& category,
                                    const QString& centre, const QString& stays, const QString& name, int earlierStays,
                                    const Money& paid, const Operator& op) {
  TransactionGuard tx(db);
  StoredProc sp(db, QStringLiteral("SP_ZY_ZFZQYB_EDIT00"));
  sp.set("ad_BRID00", patientId)
      .set("ad_ZYID00", stayId)
      .set("as_FBMC00", category.trimmed())
      .set("as_YBKH00", QStringLiteral("0"))
      .set("as_YBID00", QStringLiteral("0"))
      .set("as_YBLB00", centre.trimmed())
      .set("as_BRZTQK", QString())
      .set("as_BCKBCS", stays)
      .set("as_ZYLSH0", QStringLiteral("0"))
      .set("as_XM0000", name)
      .set("ad_CZY000", op.id)
      .set("as_CZYXM0", op.name)
      .set("ad_YZCS00", earlierStays)
      .set("ad_YZYBJE", paid.toVariant())
      .set("as_commit", QStringLiteral("N"));
  // The procedure is told not to commit, so its work becomes permanent only at tx.commit(), after
  // its own result has been checked.
  sp.exec();
  if (!sp.succeeded()) return {sp.userMessage(), sp.systemMessage()};
  tx.commit();
  return {};
}

// There are three kinds of ending. If the cashier declines a question, out returns with ok false
// and no message; a failure fills caption and message; success sets ok after the commit. The flags
// nameChanged and registered can be true even when ok is false, since those steps take effect
// before the booking.
FeeChangeOutcome ChangeFeeCategory(Database& db, const FeeChangeRequest& r, const FeeChangeSettings& s,
                                   FeeChangePeers& peers, FeeChangePrompts& prompts) {
  FeeChangeOutcome out;
  const FeeStay& stay = r.stay;
  const bool toInsured = r.newCategory.trimmed() == kInsuredCategory;
  const bool fromInsured = stay.currentCategory.trimmed() == kInsuredCategory;
  // Assigns the message afresh, while undoRegistration appends to it. Where both are needed, call
  // this one first, or the cancellation result is lost.
  const auto end = [&out](const QString& caption, const QString& message, const QString& detail = {}) {
    out.caption = caption;
    out.message = message;
    out.detail = detail;
    return out;
  };
  ChangeValues c;
  // The stay's visit count and name stand in when no card is swiped.
  c.visitCount = stay.visitCount;
  c.name = stay.name;
  c.transferType = toInsured ? r.transferType.trimmed() : QString();
  insurance::YBExchangeValues request;  // what the registration sends besides the reply's values
  // The reads before the questions leave no work open while the cashier answers.
  const bool wasOpen = db.inTransaction();
  // Rolls back only a transaction that was not open on entry, so a caller's own transaction
  // survives. The scope guard below repeats this on every way out of the function.
  const auto endReads = [&] {
    if (!wasOpen && db.inTransaction()) db.rollback();
  };
  const auto ended = qScopeGuard(endReads);
  try {
    if (toInsured && r.admissionCategory.trimmed() == QStringLiteral("择日住院")) {
      const auto dates = prompts.scheduledDates(stay.admissionDay);
      const QString today = s.today.toString(QStringLiteral("yyyyMMdd"));
      // If the dates dialog gives no answer, both dates fall back to today and the change carries
      // on.
      request.YBRequestZyqsrq = dates ? dates->first : today;
      request.YBRequestZyjzrq = dates ? dates->second : today;
    }
    if (toInsured) {
      request.YBDeptCode = insurance::GetYBDeptCode(db, 0, stay.stayId);
      request.YBDoctorIdNo = insurance::GetYBDeptCode(db, 1, stay.stayId);
    }
    endReads();
    if (s.askWithDiagnosis == QLatin1String("Y") && toInsured && stay.currentFeeNo == 1) {
      const QString diagnosis =
          stay.diagnosis.trimmed().isEmpty()
              ? QStringLiteral("<无填写>")
              : Trimmed(db.scalar("select JBMC00 from ZS_ICD900 where ICD900 = :lvICD900",
                                  {{":lvICD900", stay.diagnosis.trimmed()}}));
      // The diagnosis lookup may have opened a transaction again, so it is ended once more before
      // the question waits for an answer.
      endReads();
      if (!prompts.askYesNo(QStringLiteral("提示信息"),
                            QStringLiteral("住院号:") + stay.inpatientNo + QStringLiteral(" 姓名:") + stay.name +
                                QStringLiteral("\n\r\n\r入院诊断名称:") + diagnosis +
                                QStringLiteral("\n\r\n\r[是][否]进行费别转化操作吗？")))
        return out;
    }

    // The swipe: read only, before any work is opened.
    const bool registering = toInsured && !r.noSend;
    // With noSend set, an insured change skips both the swipe and the registration, and the centre
    // chosen on the form is used instead.
    if (registering) {
      if (!prompts.askYesNo(QStringLiteral("读卡确认"), QStringLiteral("确认已将医保病人的医保卡放入医保读卡器中,确认吗?")))
        return out;
      if (s.workInjury == QLatin1String("Y") &&
          prompts.askYesNo(QStringLiteral("类型确认"), QStringLiteral("是否社保工伤记帐收费病人,确认吗?"))) {
        // Cancelling the input or leaving it blank abandons the whole change. A number entered
        // here switches the swipe, the registration and its undo to their work-injury operations.
        const std::optional<QString> number = prompts.input(QStringLiteral("请输入工伤登记号:"));
        if (!number || number->trimmed().isEmpty()) return out;
        c.workInjuryNo = number->trimmed();
      } else if (s.hasRailway) {
        // Also reached when the work-injury question was asked and answered no. The answer is
        // handed to the prompts object and not kept here.
        prompts.railwayChosen(prompts.askYesNo(QStringLiteral("类型确认"), QStringLiteral("是否铁路医保,确认吗?")));
      }
      StayExchange swipe;
      swipe.stayId = stay.stayId;
      const bool injury = !c.workInjuryNo.isEmpty();
      swipe.operation = injury ? QStringLiteral("工伤住院登记_刷卡") : QStringLiteral("住院登记_刷卡");
      swipe.timer = injury ? QStringLiteral("Timer_gsrydjsk") : QStringLiteral("Timer_ZYSK");
      // Clearing the values first keeps data left from an earlier exchange out of the swipe
      // request.
      swipe.fill = [&](insurance::YBExchangeValues& v) {
        v = insurance::YBExchangeValues();
        v.WorkInjuryRegNo = c.workInjuryNo;
        v.YBRuralNameDefault = stay.name;
      };
      swipe.take = [&](const insurance::YBExchangeValues& v) { TakeReply(c, v, true); };
      const StayExchangeEnd swiped = peers.exchange(swipe);
      if (swiped.kind == StayExchangeEnd::NotWritten)
        return end(QStringLiteral("提示"), injury ? QStringLiteral("工伤住院登记_刷卡接口文件生成不成功,操作失败!")
                                                  : QStringLiteral("医保接口文件生成不成功,操作失败!"));
      if (!swiped.confirmed()) return end(QStringLiteral("提示"), swiped.message);
      // By now c.name holds the centre's name, not the stay's. A blank reply or a work-injury
      // swipe skips the comparison.
      if (!injury && !c.name.isEmpty() && c.name != stay.name.trimmed()) {
        const QString mismatch = QStringLiteral("病人姓名(") + stay.name.trimmed() +
                                 QStringLiteral(")与医保中心所登记的病人姓名(") + c.name + QStringLiteral(")不符!,");
        if (s.refuseNameMismatch == QLatin1String("Y"))
          return end(QStringLiteral("系统提示"), mismatch + QStringLiteral("费别修改失败"));
        if (!prompts.askYesNo(QStringLiteral("系统提示"), mismatch + QStringLiteral("院内姓名是否修改成跟医保一致?")))
          return out;
        // The name follows the centre at once, whatever the change does.
        TransactionGuard named(db);
        // All three updates go by patient, so the name changes on every stay and fee row of that
        // patient. They commit in their own transaction, before the main one opens, so a later
        // rollback cannot undo them.
        const Binds b{{":lvXM0000", c.name}, {":lvBRID00", stay.patientId}};
        db.exec("update BM_BRXXB0 set BRXM00 = :lvXM0000 where BRID00 = :lvBRID00", b);
        db.exec("update ZY_BRXXB0 set XM0000 = :lvXM0000 where BRID00 = :lvBRID00", b);
        db.exec("update ZY_BRFY00 set XM0000 = :lvXM0000 where BRID00 = :lvBRID00", b);
        named.commit();
        out.nameChanged = true;
      }
    } else {
      c.centre = r.centre.trimmed();
    }

    // From here the work-injury number and the procedure's changes share one transaction, which
    // stays open during the exchanges with the insurer. An early return leaves it uncommitted.
    TransactionGuard tx(db);
    QString ruralFlag;
    if (registering) {
      const bool injury = !c.workInjuryNo.isEmpty();
      // The work-injury number goes on the stay changed, not on the patient's other stays.
      if (injury)
        db.exec("update ZY_BRXXB0 set GSDJH0 = :lvGSDJH0 where ZYID00 = :lvZYID00",
                {{":lvGSDJH0", c.workInjuryNo}, {":lvZYID00", stay.stayId}});
      QSqlQuery scheme = db.select(
          "select A.SFXNH0 from IC_YBBRLB A, BM_BRFBB0 B where A.FBBH00 = B.FBBH00 and B.FBMC00 = :lvFBMC00"
          " and A.YBMC00 = :lvYBMC00",
          {{":lvFBMC00", r.newCategory.trimmed()}, {":lvYBMC00", c.centre}});
      if (scheme.next()) ruralFlag = Trimmed(scheme.value(0));
      scheme.finish();
      const bool deptInfo = insurance::IsYBSchemeInList(peers.yb, c.centre);
      // The transfer type goes out only for a centre whose SFXNH0 is "1"; it is dropped here,
      // before both the registration and the procedure read it.
      if (ruralFlag != QLatin1String("1")) c.transferType.clear();
      QString day, time;
      if (s.admittedToday == QLatin1String("Y")) {
        day = s.today.toString(QStringLiteral("yyyyMMdd"));
        time = s.nowHhmm;
      } else {
        // The later of the admission day and 1 January this year: a stay from 20231220 changed in
        // March 2024 is registered from 20240101. The time loses its separator, "08:30" becoming
        // "0830". Under rural date rule "2" the true admission day is put back.
        day = MaxStr(stay.admissionDay, QString::number(s.today.year()) + QStringLiteral("0101"));
        time = stay.admissionTime.mid(0, 2) + stay.admissionTime.mid(3, 2);
        if (ruralFlag == QLatin1String("1") && s.ruralDateRule == QLatin1String("2")) day = stay.admissionDay;
      }
      // Runs last because a settlement start date, when there is one, overrides every day chosen
      // above, even today's. The time is not altered.
      if (const QString annual = insurance::GetYBAnnualSettleStartDate(db, peers.yb, stay.stayId); !annual.isEmpty())
        day = annual;
      const int deptNo = s.deptFromWard == QLatin1String("Y") ? stay.wardNo : stay.deptNo;
      const QString deptName =
          Trimmed(db.scalar("select BMMC00 from BM_BMBM00 where BMBH00 = :lvbmbh00", {{":lvbmbh00", deptNo}}));
      insurance::YBExchangeValues codes;
      codes.YBReplyId = c.insuredNo;
      codes.YBReplyCardNo = c.cardNo;
      QString category;
      // The order of the tests matters. A parameter other than "N" forces the coded category.
      // Otherwise a centre that receives department details gets the form's text as it stands, and
      // "普通" applies only when the insured number equals the card number. What remains is coded
      // too.
      if (peers.yb.paramRYLBSFFSBM != QLatin1String("N"))
        category = insurance::GetYBAdmissionCategoryCode(db, peers.yb, codes, r.admissionCategory.trimmed());
      else if (deptInfo)
        category = r.admissionCategory.trimmed();
      else if (s.plainRuralCategory == QLatin1String("Y") && c.insuredNo == c.cardNo)
        category = QStringLiteral("普通");
      else
        category = insurance::GetYBAdmissionCategoryCode(db, peers.yb, codes, r.admissionCategory.trimmed());

      StayExchange reg;
      reg.stayId = stay.stayId;
      reg.operation = injury ? QStringLiteral("工伤住院登记") : QStringLiteral("住院登记_住院登记");
      reg.timer = injury ? QStringLiteral("Timer_gsrydj") : QStringLiteral("Timer_RYDJ");
      reg.ruralFlag = injury ? QString() : ruralFlag;
      reg.fill = [&](insurance::YBExchangeValues& v) {
        v.YBReplyCardNo = c.cardNo;
        v.YBReplyId = c.insuredNo;
        v.YBReplyBranchCentre = c.centre;
        v.YBRequestCslx = c.transferType;
        v.YBSendDeptInfo = deptInfo;
        v.YBDeptCode = request.YBDeptCode;
        v.YBDoctorIdNo = request.YBDoctorIdNo;
        v.YBRequestZyqsrq = request.YBRequestZyqsrq;
        v.YBRequestZyjzrq = request.YBRequestZyjzrq;
        v.YBReplyRyrq = day;
        v.YBReplyRysj = time;
        v.YBReplyRyksmc = deptName;
        v.YBDiagCode = stay.diagnosis;
        v.YBReplyRylb = category;
        v.WorkInjuryRegNo = c.workInjuryNo;
      };
      // The centre is not taken again: the swiped one has already chosen the scheme. The serial
      // from this reply is what the procedure stores and what an undo sends.
      reg.take = [&](const insurance::YBExchangeValues& v) { TakeReply(c, v, false); };
      const StayExchangeEnd registered = peers.exchange(reg);
      if (registered.kind == StayExchangeEnd::NotWritten)
        return end(QStringLiteral("提示"), injury ? QStringLiteral("工伤住院登记接口文件生成不成功,操作失败!")
                                                  : QStringLiteral("医保接口文件生成不成功,操作失败!"));
      if (!registered.confirmed()) return end(QStringLiteral("提示"), registered.message);
      // Set only after the centre confirms, because both cancellation paths rely on it to know
      // whether there is something to take back.
      out.registered = true;
    }

    // What the centre now holds is taken back when the booking fails from here on.
    const auto undoRegistration = [&] {
      // Does nothing if no registration was made. Otherwise local work is rolled back before the
      // centre is contacted, and the result is added to the message so the cashier knows whether
      // the centre must be visited.
      if (!out.registered) return;
      if (db.inTransaction()) db.rollback();
      StayExchange cancel;
      cancel.stayId = stay.stayId;
      const bool injury = !c.workInjuryNo.isEmpty();
      cancel.operation = injury ? QStringLiteral("工伤住院登记_取消") : QStringLiteral("住院登记_取消住院登记");
      cancel.timer = injury ? QStringLiteral("Timer_gsrydjcx") : QStringLiteral("Timer_RYQX");
      cancel.ruralFlag = ruralFlag;
      cancel.fill = [&](insurance::YBExchangeValues& v) {
        v.YBReplyCardNo = c.cardNo;
        v.YBReplyId = c.insuredNo;
        v.YBReplyZylsh = c.serial;
        v.WorkInjuryRegNo = c.workInjuryNo;
      };
      out.registrationCancelled = peers.exchange(cancel).confirmed();
      out.message += out.registrationCancelled
                         ? QStringLiteral("\n医保中心的住院登记已取消。")
                         : QStringLiteral("\n医保中心已办理住院登记,取消未成功,请到医保中心取消该病人的住院登记!");
    };

    if (fromInsured && !r.noSend) {
      // Card and insured number come from the patient's record, since the old registration is
      // being cancelled and c describes the new category.
      QSqlQuery p = db.select("select YBKH00, YBID00 from BM_BRXXB0 where BRID00 = :lvBRID00", {{":lvBRID00", stay.patientId}});
      QString card, insured;
      if (p.next()) {
        card = Trimmed(p.value(0));
        insured = Trimmed(p.value(1));
      }
      p.finish();
      // The daily uploads are reversed before the registration is cancelled, and a failure stops
      // the change. A caller that supplies no reverseUploads skips this step.
      if (peers.reverseUploads && !peers.reverseUploads(card, stay.stayId)) {
        end(QStringLiteral("提示框"), QStringLiteral("医保日清单冲消失败!"));
        undoRegistration();
        return out;
      }
      StayExchange cancel;
      cancel.stayId = stay.stayId;
      const bool injury = !stay.workInjuryNo.trimmed().isEmpty();
      cancel.operation = injury ? QStringLiteral("工伤住院登记_取消") : QStringLiteral("住院登记_取消住院登记");
      cancel.timer = injury ? QStringLiteral("Timer_gsrydjcx") : QStringLiteral("Timer_RYQX");
      cancel.ruralFlag = stay.ruralFlag;
      cancel.fill = [&](insurance::YBExchangeValues& v) {
        v.YBReplyCardNo = card;
        v.YBReplyId = insured;
        v.YBReplyZylsh = stay.serial;
        v.WorkInjuryRegNo = stay.workInjuryNo.trimmed();
      };
      const StayExchangeEnd cancelled = peers.exchange(cancel);
      if (!cancelled.confirmed()) {
        end(QStringLiteral("提示"), cancelled.kind == StayExchangeEnd::NotWritten
                                      ? (injury ? QStringLiteral("社保工伤记帐收费接口文件生成不成功,操作失败!")
                                                : QStringLiteral("医保接口文件生成不成功,操作失败!"))
                                      : cancelled.message);
        undoRegistration();
        return out;
      }
    }

    if (toInsured) {
      // Checked before the booking so that a serial the rules reject is never stored. It also runs
      // with noSend, when the serial is still "0".
      if (const QString bad = insurance::GetYBZYHErrorText(peers.yb, c.serial, QStringLiteral("Z")); !bad.isEmpty()) {
        end(QStringLiteral("医保住院号错误提示"), bad);
        undoRegistration();
        return out;
      }
    }
    StoredProc sp(db, QStringLiteral("SP_ZY_BRFB00_EDIT00"));
    // The values come from the last reply where there was one, with the stay's name used if the
    // centre returned none. As with the other procedure, "N" leaves the commit to the guard.
    sp.set("ad_BRID00", stay.patientId)
        .set("ad_ZYID00", stay.stayId)
        .set("as_FBMC00", r.newCategory.trimmed())
        .set("as_YBKH00", c.cardNo)
        .set("as_YBID00", c.insuredNo)
        .set("as_YBLB00", c.centre)
        .set("as_BRZTQK", PatientCategoryText(db, r.newCategory, r.noSend, r.centre, c.patientCategory))
        .set("as_BCKBCS", c.visitCount)
        .set("as_ZYLSH0", c.serial)
        .set("as_XM0000", c.name.isEmpty() ? stay.name : c.name)
        .set("ad_CZY000", r.cashier.id)
        .set("as_CZYXM0", r.cashier.name)
        .set("as_rylb00", r.admissionCategory.trimmed())
        .set("as_tsbz00", r.tsbz)
        .set("as_GSDJH0", c.workInjuryNo)
        .set("as_CSLX00", c.transferType)
        .set("as_DWMC00", c.employer)
        .set("as_XZQH00", c.region)
        .set("as_DBLB00", c.insurerCategory)
        .set("as_DBLBMC", c.insurerCategoryName)
        .set("as_COMMIT", QStringLiteral("N"));
    sp.exec();
    // A refusal by the procedure is an ordinary result with its own messages and is handled here;
    // database errors go to the catch below.
    if (!sp.succeeded()) {
      end(QStringLiteral("操作失败"), sp.userMessage(), sp.systemMessage());
      undoRegistration();
      return out;
    }
    tx.commit();
    // Set after the commit, so a commit that throws leaves ok false and goes through the catch.
    out.ok = true;
    out.centre = c.centre;
    return out;
  } catch (const DbError& e) {
    if (db.inTransaction()) db.rollback();
    end(QStringLiteral("操作失败"), QStringLiteral("费别修改失败!"), e.text());
    if (out.registered) {
      // The centre registered the stay; the booking did not land.
      StayExchange cancel;
      cancel.stayId = stay.stayId;
      cancel.operation = QStringLiteral("住院登记_取消住院登记");
      cancel.timer = QStringLiteral("Timer_RYQX");
      // The lambdas inside the try are out of scope here, so the request is built again from c,
      // which is declared before the try and still holds the centre's reply.
      cancel.fill = [&](insurance::YBExchangeValues& v) {
        v.YBReplyCardNo = c.cardNo;
        v.YBReplyId = c.insuredNo;
        v.YBReplyZylsh = c.serial;
      };
      out.registrationCancelled = peers.exchange(cancel).confirmed();
    }
    return out;
  }
}

}  // namespace his::patients
