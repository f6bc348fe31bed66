// The deposit account's maintenance.
//
// SP_ZY_BRZH00_EDIT00 writes the state ("0" normal, "1" frozen) and the alarm
// and stop limits of a patient's account of one category, or with AS_CZBZ00
// "1" closes it (state "2") once its balances were paid back. The allowed
// arrears are never written here: charge entry raises them while a desk may
// hold an older reading, and writing that reading back would undo the raise.
// The account row is locked before it is read; a closing is refused while
// money is left on the account (a posting may have landed since the balances
// were paid back). Every change leaves an operation-log row with the old and
// new values.
#include <QSqlQuery>

#include "core/db/stored_proc.h"
#include "schema/procedures/deposits/deposit_procs.h"
#include "schema/procedures/deposits/operation_log.h"

namespace his::schema::procedures {

void WriteOperationLog(Database& db, const QString& table, int kind, qint64 operatorId, const QString& text,
                       qint64 dataId) {
  db.exec("insert into XT_XTCZRZ (CZID00, CZTable, CZLX00, CZRYBM, CZNR00, DATAID, CZRQ00, CZSJ00) "
          "values (:id, :t, :k, :op, :nr, :data, SERVER_DATE(), SERVER_TIME())",
          {{":id", db.nextVal(QStringLiteral("SQ_XT_XTCZRZ_ID0000"))}, {":t", table}, {":k", kind},
           {":op", operatorId}, {":nr", text.left(500)}, {":data", dataId}});
}

namespace {

void editAccount(ProcCall& c) {
  Database& db = c.db();
  const qint64 patient = c.integer("AD_BRID00");
  const qint64 category = c.integer("AD_JFLBID");
  const QString state = c.text("AS_SFDJ00");
  const bool closing = c.text("AS_CZBZ00") == QLatin1String("1");
  const Money alarm = c.money("AD_BJJE00");
  const Money stop = c.money("AD_TYJE00");
  const QString detail = QStringLiteral("SP_ZY_BRZH00_EDIT00: BRID00=%1 JFLBID=%2").arg(patient).arg(category);
  if (state != QLatin1String("0") && state != QLatin1String("1"))
    return c.fail(QStringLiteral("账户状态只能是正常或冻结!"), detail);
  if (alarm < Money() || stop < Money() || !alarm.fitsColumn() || !stop.fitsColumn())
    return c.fail(QStringLiteral("报警限额和停用限额必须是不小于0的金额!"), detail);

  QSqlQuery q = db.select(
      "select SFDJ00, XJYE00, ZZYE00, BJJE00, TYJE00 from ZY_BRZHXX where BRID00 = :b and JFLBID = :j for update",
      {{":b", patient}, {":j", category}});
  if (!q.next()) return c.fail(QStringLiteral("系统查找不到该病人的账户的信息!"), detail);
  const QString oldState = q.value(0).toString().trimmed();
  const Money balance = Money::fromVariant(q.value(1)) + Money::fromVariant(q.value(2));
  const Money oldAlarm = Money::fromVariant(q.value(3));
  const Money oldStop = Money::fromVariant(q.value(4));
  q.finish();
  if (oldState != QLatin1String("0") && oldState != QLatin1String("1") && !oldState.isEmpty())
    return c.fail(QStringLiteral("本处操作不允许病人的账户状态为停用状态,非法操作！"), detail);
  if (closing && balance > Money())
    return c.fail(QStringLiteral("病人账户尚有余额%1元,请先退还余额再结清账户!").arg(balance.toString(2)), detail);

  const QString newState = closing ? QStringLiteral("2") : state;
  db.exec("update ZY_BRZHXX set SFDJ00 = :s, BJJE00 = :bj, TYJE00 = :ty where BRID00 = :b and JFLBID = :j",
          {{":s", newState}, {":bj", alarm.toVariant()}, {":ty", stop.toVariant()}, {":b", patient},
           {":j", category}});
  WriteOperationLog(db, QStringLiteral("ZY_BRZHXX"), 2, c.integer("AD_CZY000"),
                    QStringLiteral("%1账户维护: 账户类别%2 状态%3->%4 报警限额%5->%6 停用限额%7->%8")
                        .arg(closing ? QStringLiteral("结清") : QString())
                        .arg(category)
                        .arg(oldState, newState, oldAlarm.toString(2), alarm.toString(2), oldStop.toString(2),
                             stop.toString(2)),
                    patient);
}

}  // namespace

void registerAccountProcedures() { procs::registerProcedure({"SP_ZY_BRZH00_EDIT00", editAccount, true}); }

}  // namespace his::schema::procedures
