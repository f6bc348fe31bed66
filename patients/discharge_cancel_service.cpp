/*
 * Finds discharged stays and reverses a discharge both locally and with the insurers. The stored
 * procedure runs first inside an open transaction, then the exchanges the stay calls for are sent
 * one after another, and the commit comes only when each of them is confirmed. A refusal leaves
 * the local change uncommitted, but exchanges already confirmed stay in force at the insurer, so
 * the outcome collects their names for the error message. The log entry for an uninformed insurer
 * is a separate transaction.
 */
#include "patients/discharge_cancel_service.h"

#include <QSqlQuery>

#include "core/db/stored_proc.h"
#include "core/db/transaction_guard.h"
#include "insurance/yb_exchange_service.h"
#include "patients/stay_insurance_ids.h"

namespace his::patients {

namespace {

QString Trimmed(const QVariant& v) { return v.toString().trimmed(); }
}  // namespace

PickRows SearchCancellableDischarges(Database& db, const DischargeSearch& s) {
  // The days are compared in yyyyMMdd form, where text order is date order, and both ends of the
  // range are included.
  QString sql = QStringLiteral("select * from VW_ZY_ZYZH00 where CYRQ00 >= :lvCYRQ00 and CYRQ00 <= :lvCYRQ01");
  Binds binds{{":lvCYRQ00", s.fromDay}, {":lvCYRQ01", s.toDay}};
  if (!s.inpatientNo.trimmed().isEmpty()) {
    sql += QStringLiteral(" and ZYH000 like :lvZYH000");
    // The number is matched from its start: "12" becomes "12%" and finds 12, 120 and 1234.
    binds.emplace_back(":lvZYH000", s.inpatientNo.trimmed() + '%');
  }
  sql += QStringLiteral(" and BRZT00 in ('4', '5')");
  // Ward 0 means no ward filter, so the discharges of all wards are listed.
  if (s.operWard != 0) {
    sql += QStringLiteral(" and DQBQ00 = :lvDQBQ00");
    binds.emplace_back(":lvDQBQ00", s.operWard);
  }
  return ReadPickRows(db, sql + QStringLiteral(" order by CYRQ00, ZYH000"), binds);
}

bool WithinDischargeCancelDays(const QString& dischargeDay, int days, const QDate& today) {
  const QDate day = QDate::fromString(dischargeDay.trimmed(), QStringLiteral("yyyyMMdd"));
  // The limit day itself is included: with 3 days and today 10 March, 7 March passes and 6 March
  // does not. A blank or malformed day is refused.
  return day.isValid() && today.addDays(-days) <= day;
}

DischargeCancelOutcome CancelDischarge(Database& db, const DischargeCancel& run, const StayExchanger& exchange) {
  DischargeCancelOutcome out;
  const auto fail = [&out](const QString& caption, const QString& message, const QString& detail = {}) {
    out.caption = caption;
    out.message = message;
    out.detail = detail;
    // A local rollback cannot take back what an insurer has confirmed. If the first work-injury
    // exchange succeeds and the second fails, the message names the first so that the cashier can
    // have it checked there.
    if (!out.confirmed.isEmpty())
      out.message += QStringLiteral("\n医保中心已确认:%1,本院的取消出院未保存,请到医保中心核对该病人的出院登记!")
                         .arg(out.confirmed.join(QStringLiteral("、")));
    return out;
  };
  try {
    TransactionGuard tx(db);
    // Read before the procedure runs, so the exchanges carry the numbers the stay had before the
    // cancel.
    const StayInsuranceIds stay = ReadStayInsuranceIds(db, run.stayId);
    // as_commit is "N" so that the procedure's changes stay open until the insurers have answered.
    StoredProc sp(db, QStringLiteral("SP_ZY_CANCEL_CYDJ00"));
    sp.set("ad_BRID00", run.patientId)
        .set("ad_ZYID00", run.stayId)
        .set("ad_CZY000", run.cashier.id)
        .set("as_CZYXM0", run.cashier.name)
        .set("as_commit", QStringLiteral("N"));
    sp.exec();
    if (!sp.succeeded()) return fail(QStringLiteral("操作失败"), sp.userMessage(), sp.systemMessage());

    // One exchange; false (the outcome filled) when it did not confirm.
    const auto send = [&](const QString& operation, const QString& timer, const QString& kind, const QString& serial,
                          const QString& interfaceKind, const QString& reversalDoc, bool workInjury) {
      StayExchange x;
      x.operation = operation;
      x.timer = timer;
      x.kind = kind;
      x.ruralFlag = stay.ruralFlag;
      x.interfaceKind = interfaceKind;
      x.stayId = run.stayId;
      x.fill = [&](insurance::YBExchangeValues& v) {
        v.YBReplyId = stay.insuredNo;
        v.YBReplyCardNo = stay.cardNo;
        v.YBReplyZylsh = serial;
        v.WorkInjuryRegNo = stay.workInjuryNo;
        if (!reversalDoc.isEmpty()) v.YBReplyCxdjh = reversalDoc;
      };
      // Without an exchanger the exchange counts as not written, which stops the cancel instead of
      // passing for a confirmation.
      const StayExchangeEnd end = exchange ? exchange(x) : StayExchangeEnd{StayExchangeEnd::NotWritten, {}};
      if (end.confirmed()) {
        out.confirmed << operation;
        return true;
      }
      QString message = end.message;
      // A message from the exchange is appended to the text for an unwritten file, but in the
      // other failures it stands alone, and the general sentence is used only when it is empty.
      if (end.kind == StayExchangeEnd::NotWritten) {
        message = workInjury ? QStringLiteral("社保工伤记帐收费接口文件生成不成功,操作失败!")
                             : QStringLiteral("医保接口文件生成不成功,操作失败!");
        if (!end.message.isEmpty()) message += ' ' + end.message;
      } else if (message.isEmpty()) {
        message = QStringLiteral("医保中心未确认%1!").arg(operation);
      }
      // The copy that fail returns is dropped here; the outcome itself is already filled, and the
      // callers return it when send gives false.
      fail(QStringLiteral("提示"), message);
      return false;
    };

    if (!run.keepInsurer && HoldsSerial(stay.serial)) {
      if (!stay.workInjuryNo.isEmpty()) {
        const QVariant filed = db.scalar("select FYSBRQ from ZY_GSSBDJ where ZYID00 = :lvZYID00 and GSDJH0 = :lvGSDJH0",
                                         {{":lvZYID00", run.stayId}, {":lvGSDJH0", stay.workInjuryNo}});
        // An invalid value skips both the exchanges and the notice, and the cancel goes on.
        if (filed.isValid()) {
          // With today 20240310 and 5 review days the limit is 20240305: a filing of 20240306 is
          // later and gives only the notice, one of 20240305 is sent to the insurer.
          if (run.today.addDays(-run.reviewDays).toString(QStringLiteral("yyyyMMdd")) < Trimmed(filed)) {
            out.notices << QStringLiteral(
                "该社保工伤病人在社保中心还处于待审期,还未办理出院,故接口无需进行取消出院操作!");
          } else {
            if (!send(QStringLiteral("工伤出院登记_取消"), QStringLiteral("Timer_gscydjcx"), QString(), stay.serial,
                      QString(), QString(), true))
              return out;
            // The document is sought only within the highest JZDH00 of the stay, not across all
            // its fees. Without fee rows the null becomes 0, nothing is found and "0" is sent; an
            // empty string would make send leave the field unset.
            const QVariant last =
                db.scalar("select max(JZDH00) from ZY_BRFY00 where ZYID00 = :lvZYID00", {{":lvZYID00", run.stayId}});
            const QString document =
                Trimmed(db.scalar("select max(YBDJH0) from ZY_BRFY00 where ZYID00 = :lvZYID00 and JZDH00 = :lvJZDH00",
                                  {{":lvZYID00", run.stayId}, {":lvJZDH00", last.toLongLong()}}));
            if (!send(QStringLiteral("工伤住院收费_冲销"), QStringLiteral("Timer_gszysfcx"), QString(), stay.serial,
                      QString(), document.isEmpty() ? QStringLiteral("0") : document, true))
              return out;
          }
        }
      } else {
        const QString kind = HoldsSerial(stay.maternitySerial) ? QStringLiteral("1") : QString();
        if (!send(QStringLiteral("出院登记_取消出院登记"), QStringLiteral("Timer_CYQX"), kind, stay.serial,
                  run.interfaceKind, QString(), false))
          return out;
      }
    }
    // The third folder's scheme holds the stay whatever the ordinary one does.
    if (!run.keepInsurer && HoldsSerial(stay.thirdSerial)) {
      if (!send(QStringLiteral("出院登记_取消出院登记"), QStringLiteral("Timer_CYQX"), QStringLiteral("3"),
                stay.thirdSerial, QString(), QString(), false))
        return out;
    }
    // Reached only when no exchange failed. An error in the commit itself still goes to the
    // handler below, which names the confirmed exchanges.
    tx.commit();
    out.ok = true;
    return out;
  } catch (const DbError& e) {
    // The guard has already been destroyed when the handler runs, so a rollback is made only if a
    // transaction is still open.
    if (db.inTransaction()) db.rollback();
    return fail(QStringLiteral("操作失败"), QStringLiteral("取消出院登记失败!"), e.text());
  }
}

void RecordKeptInsurerStay(Database& own, int operatorId, int supervisor, qint64 stayId, const QString& what) {
  TransactionGuard tx(own);
  own.exec("insert into XT_XTCZRZ (CZID00, CZTable, CZLX00, CZRYBM, CZNR00, DATAID, CZRQ00, CZSJ00)"
           " values (:id, 'ZY_BRXXB0', 2, :op, :nr, :z, SERVER_DATE(), SERVER_TIME())",
           {{":id", own.nextVal(QStringLiteral("SQ_XT_XTCZRZ_ID0000"))}, {":op", operatorId},
            {":nr", QStringLiteral("%1,审核人:%2").arg(what).arg(supervisor)}, {":z", stayId}});
  tx.commit();
}

}  // namespace his::patients
