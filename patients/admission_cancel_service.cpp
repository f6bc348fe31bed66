/*
 * Finds admissions that can still be cancelled and cancels one of them. A caller searches, checks
 * the time limit and the database's own check function, then runs the cancel. The cancel shares
 * one transaction between a stored procedure and, for a stay holding an insurance serial, the
 * insurer's confirmation. The commit comes last, so a refusal by either side leaves the admission
 * as it was. Reads let DbError through, while the cancel turns it into an outcome.
 */
#include "patients/admission_cancel_service.h"

#include <QSqlQuery>

#include "core/db/stored_proc.h"
#include "core/db/transaction_guard.h"
#include "patients/stay_insurance_ids.h"

namespace his::patients {

namespace {

QString Trimmed(const QVariant& v) { return v.toString().trimmed(); }

}  // namespace

PickRows SearchPatients(Database& db, const AdmissionSearch& s) {
  QString sql = QStringLiteral("select * from VW_ZY_BRZY00 where 1 = 1");
  Binds binds;
  // Each condition adds its placeholder and its bind together, so the two stay in step. A typed
  // "0012 " is bound as "0012%".
  if (!s.inpatientNo.trimmed().isEmpty()) {
    sql += QStringLiteral(" and ZYH000 like :lvZYH000");
    binds.emplace_back(":lvZYH000", s.inpatientNo.trimmed() + '%');
  }
  if (!s.cardNo.trimmed().isEmpty()) {
    sql += QStringLiteral(" and BRID00 in (select BRID00 from IC_YHXX00 where ICKH00 = :lvICKH00 and ZT0000 = '1')");
    binds.emplace_back(":lvICKH00", s.cardNo.trimmed());
  }
  sql += QStringLiteral(" and BRZT00 = '1' and CYRQ00 is null");
  if (!s.wardName.trimmed().isEmpty() && s.wardName.trimmed() != kAllWards) {
    sql += QStringLiteral(" and DQBQMC = :lvDQBQMC");
    binds.emplace_back(":lvDQBQMC", s.wardName.trimmed());
  }
  sql += QStringLiteral(" order by ZYH000");
  return ReadPickRows(db, sql, binds);
}

QStringList WardNames(Database& db) {
  QStringList names;
  QSqlQuery q = db.select("select BMMC00 from BM_BMBM00 where BMXZ00 = '9' and FLAG00 = '1'");
  while (q.next()) names << Trimmed(q.value(0));
  return names;
}

QList<AccountBalance> LoadAccounts(Database& db, qint64 patientId) {
  QSqlQuery q = db.select(
      "select B.JFLBMC, A.XJYE00, A.ZZYE00, A.ZYE000 from ZY_BRZHXX A, BM_BRJFLB B"
      " where A.JFLBID = B.JFLBID and A.SFDJ00 = '0' and A.BRID00 = :lvBRID00 order by A.JFLBID",
      {{":lvBRID00", patientId}});
  QList<AccountBalance> accounts;
  // AccountBalance is filled by position: name, cash, transfer, total. The select list and the
  // struct must change together.
  while (q.next())
    accounts << AccountBalance{Trimmed(q.value(0)), Money::fromVariant(q.value(1)), Money::fromVariant(q.value(2)),
                               Money::fromVariant(q.value(3))};
  return accounts;
}

// A day that cannot be read is refused; today or a later day passes. Admitted on 20240309 at
// 14:30:00, the stay can be cancelled on 20240310 up to and including 14:30:00, but not at
// 14:30:01.
bool WithinCancelHours(const QString& admissionDay, const QString& admissionTime, const QDateTime& now) {
  const QDate day = QDate::fromString(admissionDay.trimmed(), QStringLiteral("yyyyMMdd"));
  if (!day.isValid()) return false;
  const QDate today = now.date();
  if (day >= today) return true;
  if (day < today.addDays(-1)) return false;
  // Yesterday: until the same time of day today.
  return now.time().toString(QStringLiteral("HH:mm:ss")) <= admissionTime.trimmed();
}

CancelCheck CheckCancelAdmission(Database& db, qint64 patientId, qint64 stayId) {
  const QString answer = Trimmed(callFunction(db, QStringLiteral("SF_ZY_QXRYDJ_CHECKD"), {patientId, stayId}));
  CancelCheck c;
  // An empty answer keeps the default kind, Clear. Otherwise the first character decides and the
  // second is skipped: "1:No" becomes Refused with the text "No".
  if (answer.isEmpty()) return c;
  c.kind = answer.startsWith('1') ? CancelCheck::Refused : CancelCheck::Question;
  c.text = answer.mid(2, 200);
  return c;
}

QString GetRefundPayWay(Database& db, qint64 patientId, qint64 refundDoc) {
  const QString way = Trimmed(db.scalar("select ZFFSMC from ZY_BRJFB0 where BRID00 = :LvBRID00 and DJH000 = :lvDJH000",
                                        {{":LvBRID00", patientId}, {":lvDJH000", refundDoc}}));
  return way.isEmpty() ? QStringLiteral("现金") : way;
}

AdmissionCancelOutcome CancelAdmission(Database& db, const AdmissionCancel& run, InsuranceRegistrar* insurer) {
  AdmissionCancelOutcome out;
  // Leaves ok false and returns a copy of the outcome. Refund fields may already be filled by
  // then, so a caller must look at ok before using them.
  const auto fail = [&out](const QString& caption, const QString& message, const QString& detail = {}) {
    out.caption = caption;
    out.message = message;
    out.detail = detail;
    return out;
  };
  try {
    // Declared inside the try block, so the guard is already destroyed when the catch handler
    // runs.
    TransactionGuard tx(db);
    StoredProc sp(db, QStringLiteral("SP_ZY_CANCEL_RYDJ00"));
    sp.set("ad_BRID00", run.patientId)
        .set("ad_ZYID00", run.stayId)
        .set("as_BRZT00", QStringLiteral("9"))
        .set("ad_CZY000", run.cashier.id)
        .set("as_CZYXM0", run.cashier.name)
        .set("as_YHKZXJ", run.cardInCash == QLatin1String("N") ? QStringLiteral("N") : QStringLiteral("Y"))
        .set("as_commit", QStringLiteral("N"));
    sp.exec();
    if (!sp.succeeded()) return fail(QStringLiteral("操作失败"), sp.userMessage(), sp.systemMessage());
    out.refundPaper = sp.get("as_TKPJH0").toLongLong();
    out.refundDoc = sp.get("as_TKDJH0").toLongLong();
    if (out.refundPaper != 0) {
      // The sum's sign is turned: payment rows adding up to -500 give a refund of 500.
      out.refunded = Money() - Money::fromVariant(db.scalar(
                                   "select COALESCE(sum(JFJE00), 0) from ZY_BRJFB0 where PJH000 = :lvPJH000 and JFBZ00 = '1'",
                                   {{":lvPJH000", out.refundPaper}}));
      out.refundWay = GetRefundPayWay(db, run.patientId, out.refundDoc);
      out.refundSerial =
          Trimmed(db.scalar("select PJXH00 from ZY_PJSYQK where PJH000 = :lvPJH000", {{":lvPJH000", out.refundPaper}}));
    }

    // The insurer is asked after all local work, since a database rollback cannot take back a
    // cancellation the centre has confirmed.
    const StayInsuranceIds ins = ReadStayInsuranceIds(db, run.stayId);
    if (HoldsSerial(ins.serial)) {
      if (!insurer) return fail(QStringLiteral("提示"), QStringLiteral("医保接口文件生成不成功,操作失败!"));
      InsuredStay stay;
      stay.patientId = run.patientId;
      stay.stayId = run.stayId;
      stay.insuredNo = ins.insuredNo;
      stay.cardNo = ins.cardNo;
      stay.ruralFlag = ins.ruralFlag;
      stay.workInjuryNo = ins.workInjuryNo;
      stay.serial = ins.serial;
      QString message;
      if (!insurer->CancelStay(stay, &message)) {
        const bool notWritten = message.startsWith(QStringLiteral("医保接口文件生成不成功"));
        // For a work-injury stay the general sentence is exchanged for the work-injury one. The
        // replacement needs the full sentence; a message sharing just its beginning stays
        // unchanged.
        if (notWritten && !ins.workInjuryNo.isEmpty())
          message.replace(QStringLiteral("医保接口文件生成不成功,操作失败!"),
                          QStringLiteral("社保工伤记帐收费接口文件生成不成功,操作失败!"));
        return fail(QStringLiteral("提示"), message);
      }
      // Set before the commit, so that a failing commit reaches the handler with the flag on and
      // gets the message about the centre.
      out.insurerCancelled = true;
    }
    tx.commit();
    out.ok = true;
    return out;
  } catch (const DbError& e) {
    if (db.inTransaction()) db.rollback();
    out.ok = false;
    out.caption = QStringLiteral("操作失败");
    out.message = out.insurerCancelled
                      ? QStringLiteral("医保中心已取消该病人的住院登记,但本院的取消入院登记未能保存,病人仍为入院登记状态!"
                                       "请到医保中心重新办理该病人的住院登记,或再次取消入院登记。")
                      : QStringLiteral("取消入院登记失败!");
    out.detail = e.text();
    return out;
  }
}

}  // namespace his::patients
