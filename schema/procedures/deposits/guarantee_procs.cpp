// The guarantor and approver rights and the guarantee records' upkeep.
//
// SP_ZY_DBQX00 adds ("1"), changes ("2") or deletes ("3") the right of one
// employee and kind. A blank password keeps the stored one on a change and
// stores the encoding of the empty text on a new right. Nobody changes his
// own right. The right's row is locked before it is read.
//
// SP_ZY_BRDB00_CANCEL cancels one record in force, naming the operator as the
// one who cancelled it; SP_ZY_BRDB00_CIR000 lapses every record in force whose
// end is at or before the server's moment.
//
// Each change leaves an operation-log row with the old and new values.
#include <QSqlQuery>

#include "core/base/crypto.h"
#include "core/db/stored_proc.h"
#include "schema/procedures/deposits/operation_log.h"

namespace his::schema::procedures {

namespace {

QString kindName(const QString& kind) {
  return kind == QLatin1String("1") ? QStringLiteral("担保") : QStringLiteral("欠费");
}

void editRight(ProcCall& c) {
  Database& db = c.db();
  const qint64 employee = c.integer("AD_YGBH00");
  const qint64 oper = c.integer("AD_CZY000");
  const QString kind = c.text("AS_DBBZ00");
  const QString action = c.text("AS_CZBZ00");
  const Money amount = c.money("AD_DBJE00");
  const QString detail = QStringLiteral("SP_ZY_DBQX00: YGBH00=%1 BZ0000=%2 CZBZ00=%3").arg(employee).arg(kind, action);
  if (kind != QLatin1String("1") && kind != QLatin1String("2")) return c.fail(QStringLiteral("权限类别不正确!"), detail);
  if (action != QLatin1String("1") && action != QLatin1String("2") && action != QLatin1String("3"))
    return c.fail(QStringLiteral("操作类别不正确!"), detail);
  if (employee == oper) return c.fail(QStringLiteral("不能修改自己的%1权限!").arg(kindName(kind)), detail);
  if (amount < Money() || !amount.fitsEntry())
    return c.fail(QStringLiteral("金额必须是不小于0的有效金额!"), detail);
  if (db.firstRowKept("select count(*) from BM_YGBM00 where YGBH00 = :y", {{":y", employee}}).value(0).toLongLong() == 0)
    return c.fail(QStringLiteral("系统中没有该员工的信息!"), detail);
  const QVariantList old = db.firstRowKept(
      "select DBJE00 from ZY_DBQXB0 where YGBH00 = :y and BZ0000 = :k for update", {{":y", employee}, {":k", kind}});
  const bool exists = !old.isEmpty();
  const QString oldAmount = exists ? Money::fromVariant(old.value(0)).toString(2) : QStringLiteral("-");
  const QString password = c.text("AS_DBKL00");
  const Binds key{{":y", employee}, {":k", kind}};
  if (action == QLatin1String("1")) {
    if (exists) return c.fail(QStringLiteral("该员工已经有%1权限,请直接修改!").arg(kindName(kind)), detail);
    db.exec("insert into ZY_DBQXB0 (YGBH00, BZ0000, DBJE00, YYJE00, DBKL00) values (:y, :k, :je, 0, :kl)",
            {{":y", employee}, {":k", kind}, {":je", amount.toVariant()},
             {":kl", password.isEmpty() ? EncodePassword(QString()) : password}});
  } else if (!exists) {
    return c.fail(QStringLiteral("该员工没有%1权限!").arg(kindName(kind)), detail);
  } else if (action == QLatin1String("2")) {
    db.exec("update ZY_DBQXB0 set DBJE00 = :je where YGBH00 = :y and BZ0000 = :k",
            {{":je", amount.toVariant()}, {":y", employee}, {":k", kind}});
    if (!password.isEmpty())
      db.exec("update ZY_DBQXB0 set DBKL00 = :kl where YGBH00 = :y and BZ0000 = :k",
              {{":kl", password}, {":y", employee}, {":k", kind}});
  } else {
    db.exec("delete from ZY_DBQXB0 where YGBH00 = :y and BZ0000 = :k", key);
  }
  WriteOperationLog(db, QStringLiteral("ZY_DBQXB0"), action.toInt(), oper,
                    QStringLiteral("%1权限: 员工%2 金额%3->%4%5")
                        .arg(kindName(kind))
                        .arg(employee)
                        .arg(oldAmount, action == QLatin1String("3") ? QStringLiteral("-") : amount.toString(2),
                             password.isEmpty() ? QString() : QStringLiteral(" 口令已改")),
                    employee);
}

void cancelGuarantee(ProcCall& c) {
  Database& db = c.db();
  const qint64 id = c.integer("AD_BRDBID");
  const QString detail = QStringLiteral("SP_ZY_BRDB00_CANCEL: BRDBID=%1").arg(id);
  QSqlQuery q = db.select("select SFYX00, SSLB00, BRID00, DBJE00 from ZY_BRDB00 where DBID00 = :id for update",
                          {{":id", id}});
  if (!q.next()) return c.fail(QStringLiteral("系统查找不到该记录!"), detail);
  const QString valid = q.value(0).toString().trimmed();
  const QString kind = q.value(1).toString().trimmed();
  const qint64 patient = q.value(2).toLongLong();
  const Money amount = Money::fromVariant(q.value(3));
  q.finish();
  if (kind != c.text("AS_SSLB00") || patient != c.integer("AD_BRID00"))
    return c.fail(QStringLiteral("记录与病人不符,操作失败!"), detail);
  if (valid != QLatin1String("Y"))
    return c.fail(kind == QLatin1String("1") ? QStringLiteral("您所选择的担保记录已失效！")
                                             : QStringLiteral("您所选择的设置欠费的记录已失效！"),
                  detail);
  db.exec("update ZY_BRDB00 set SFYX00 = 'N', JSRXM0 = :n where DBID00 = :id",
          {{":n", c.text("AS_CZYXM0")}, {":id", id}});
  WriteOperationLog(db, QStringLiteral("ZY_BRDB00"), 2, c.integer("AD_CZY000"),
                    QStringLiteral("取消%1: 病人%2 金额%3 有效Y->N").arg(kindName(kind)).arg(patient).arg(amount.toString(2)),
                    id);
}

void lapseGuarantees(ProcCall& c) {
  c.db().exec("update ZY_BRDB00 set SFYX00 = 'N' where SFYX00 = 'Y' and DBJSRQ || DBJSSJ <= SERVER_DATE() || SERVER_TIME()");
}

}  // namespace

void registerGuaranteeProcedures() {
  procs::registerProcedure({"SP_ZY_DBQX00", editRight, true});
  procs::registerProcedure({"SP_ZY_BRDB00_CANCEL", cancelGuarantee, true});
  procs::registerProcedure({"SP_ZY_BRDB00_CIR000", lapseGuarantees, true});
}

}  // namespace his::schema::procedures
