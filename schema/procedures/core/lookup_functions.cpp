// The schema's small functions behind the shared lookups, and the procedure
// that records service-evaluation events.
#include <QSqlQuery>
#include <QStringList>
#include <stdexcept>

#include "core/db/stored_proc.h"
#include "core/base/text_helpers.h"
#include "schema/procedures/procedures.h"

namespace his::schema::procedures {

namespace {

QString arg(const QVariantList& a, int i) { return i < a.size() && !a[i].isNull() ? a[i].toString() : QString(); }

double numberArg(const QVariantList& a, int i) {
  bool ok = false;
  const double d = arg(a, i).trimmed().toDouble(&ok);
  return ok ? d : 0.0;
}

// SF_ZY_YGXZZF(operator, kind): "Y" when the operator may use every payment
// method of the kind, else the allowed codes, quoted, for an IN list.
QVariant operatorPayLimit(Database& db, const QVariantList& a) {
  const qint64 op = static_cast<qint64>(numberArg(a, 0));
  const qint64 kind = static_cast<qint64>(numberArg(a, 1));
  // One code per read: an open multi-row result does not survive the next
  // statement on a PostgreSQL session.
  QStringList codes;
  QString last = QStringLiteral("");
  for (;;) {
    const QVariant v = db.scalar(
        "select ZFFSBH from BM_YGZFFS where YGBH00 = :yg and FHLX00 = :lx and ZFFSBH > :last "
        "order by ZFFSBH limit 1",
        {{":yg", op}, {":lx", kind}, {":last", last}});
    if (v.isNull()) break;
    last = v.toString();
    codes << "'" + last.trimmed().replace('\'', "''") + "'";
  }
  return codes.isEmpty() ? QStringLiteral("Y") : codes.join(',');
}

// SF_ZY_GETTWOCS(first-level value, parameter, default).
QVariant twoLevelParam(Database& db, const QVariantList& a) {
  const QVariant v = db.scalar("select VALUE0 from XT_XTCSEJ where NAME00 = :n and YJCSZ0 = :v",
                               {{":n", arg(a, 1).trimmed()}, {":v", arg(a, 0).trimmed()}});
  const QString value = v.isNull() ? QString() : v.toString().trimmed();
  return value.isEmpty() ? arg(a, 2) : value;
}

// SF_SF_TYZD00(list, code): the name of the valid entry; empty without one.
QVariant dictValue(Database& db, const QVariantList& a) {
  const QVariant v = db.scalar(
      "select MC0000 from BM_TYZD00 where ZDMC00 = :z and trim(BH0000) = :b and YXBZ00 = '1' order by NBBH00",
      {{":z", arg(a, 0).trimmed()}, {":b", arg(a, 1).trimmed()}});
  return v.isNull() ? QString() : v.toString().trimmed();
}

// SF_BQ_CSRQTONL(birth date, reference date): the age on the reference date
// (today when empty): "N岁", "N月" or "N天".
QVariant ageOnDate(Database& db, const QVariantList& a) {
  const QString birth = arg(a, 0).trimmed();
  if (birth.isEmpty()) return QVariant();
  const QString refText = arg(a, 1).trimmed();
  const QDate ref = refText.isEmpty() ? db.serverNow().date() : QDate::fromString(refText, "yyyyMMdd");
  if (!ref.isValid() || birth.size() != 8)
    throw DbError("ORA-01861: literal does not match format string");
  try {
    return GetAgeTextOn(birth, ref);
  } catch (const std::invalid_argument&) {
    throw DbError("ORA-01847: day of month must be between 1 and last day of month");
  }
}

// SF_ZY_GETZDJKSJ(hospital): the hospital's automatic hand-in time.
QVariant autoHandInTime(Database& db, const QVariantList& a) {
  const QVariant v = db.scalar("select ZDJKSJ from XT_YYXX00 where YYID00 = :id", {{":id", arg(a, 0).trimmed()}});
  return v.isNull() ? QVariant() : QVariant(v.toString().trimmed());
}

// SP_SF_PJXTSJ: one evaluation event for the desk's evaluation terminal.
// Refusals are checked before anything is written. The commit belongs to the
// caller.
void recordEvaluation(ProcCall& c) {
  auto refuse = [&c](const QString& message, const QString& detail) {
    c.set("PZXCGBZ", 0);
    c.set("PTSXX00", message);
    c.set("PXXXX00", detail);
  };
  const QString address = c.text("PIPDZ00");
  const QString kind = c.text("PCZLX00");
  const qint64 op = c.integer("PCZY000");
  if (kind.isEmpty()) return refuse("操作类型不能为空!", "SP_SF_PJXTSJ: PCZLX00 is empty");
  if (address.isEmpty()) return refuse("机器地址不能为空!", "SP_SF_PJXTSJ: PIPDZ00 is empty");
  Database& db = c.db();
  if (db.scalar("select count(*) from BM_YGBM00 where YGBH00 = :yg", {{":yg", op}}).toInt() == 0)
    return refuse("操作员不存在!", "SP_SF_PJXTSJ: no employee " + QString::number(op));
  const qint64 id = db.nextVal("SQ_SF_PJXTSJ_ID0000");
  db.exec("insert into SF_PJXTSJ (ID0000, IPDZ00, BRID00, CZY000, CZLX00, CZDJH0, CZRQ00, CZSJ00, CLBZ00) "
          "values (:id, :ip, :br, :op, :lx, :dj, SERVER_DATE(), SERVER_TIME(), '0')",
          {{":id", id}, {":ip", address}, {":br", c.integer("PBRID00")}, {":op", op}, {":lx", kind},
           {":dj", c.integer("PCZDJH0")}});
  c.set("PZXCGBZ", 1);
  c.set("PTSXX00", QString());
  c.set("PXXXX00", QString());
}

}  // namespace

void registerLookupProcedures() {
  procs::registerFunction({"SF_ZY_YGXZZF", operatorPayLimit});
  procs::registerFunction({"SF_ZY_GETTWOCS", twoLevelParam});
  procs::registerFunction({"SF_SF_TYZD00", dictValue});
  procs::registerFunction({"SF_BQ_CSRQTONL", ageOnDate});
  procs::registerFunction({"SF_ZY_GETZDJKSJ", autoHandInTime});
  // Written on a connection of its own on PostgreSQL, so that recording an
  // event never ends the business transaction of the form that asked for it.
  procs::registerProcedure({"SP_SF_PJXTSJ", recordEvaluation, false, true});
}

}  // namespace his::schema::procedures
