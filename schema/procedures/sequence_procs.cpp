// Named counters: inpatient numbers, record numbers and the like.
//
// SP_XT_SEQ000 hands out the next number of a counter; a number given back
// with SP_XT_CANSEQ flag "0" is handed out again first (the smallest), so that
// a cancelled admission leaves no gap. Flag "1" confirms a number as used.
#include "core/db/stored_proc.h"
#include "schema/procedures/procedures.h"

namespace his::schema::procedures {

namespace {

QString formatNumber(qint64 value, int width, const QString& prefix) {
  QString digits = QString::number(value);
  if (width > 0 && digits.size() < width) digits = digits.rightJustified(width, '0');
  return prefix + digits;
}

void seqNext(ProcCall& c) {
  Database& db = c.db();
  const QString name = c.text("P_NAME00").toUpper();
  if (name.isEmpty()) throw procedureError("SP_XT_SEQ000", "counter name missing");
  // A number given back earlier comes first.
  QSqlQuery back = db.select(
      "select VALUE0 from XT_SEQHS0 where NAME00 = :n order by length(VALUE0), VALUE0", {{":n", name}});
  if (back.next()) {
    const QString v = back.value(0).toString();
    back.finish();
    db.exec("delete from XT_SEQHS0 where NAME00 = :n and VALUE0 = :v", {{":n", name}, {":v", v}});
    c.set("P_VALUE0", v);
    return;
  }
  back.finish();
  // The update takes the row lock first, so two workstations never draw the same number.
  db.exec("update XT_SEQ000 set VALUE0 = VALUE0 + 1 where NAME00 = :n", {{":n", name}});
  QSqlQuery q = db.select("select VALUE0, CDDU00, QZ0000 from XT_SEQ000 where NAME00 = :n", {{":n", name}});
  if (!q.next()) throw procedureError("SP_XT_SEQ000", "counter " + name + " does not exist");
  c.set("P_VALUE0", formatNumber(q.value(0).toLongLong(), q.value(1).toInt(), q.value(2).toString().trimmed()));
}

void seqCancel(ProcCall& c) {
  Database& db = c.db();
  const QString name = c.text("P_NAME00").toUpper();
  const QString value = c.text("P_VALUE0");
  const QString flag = c.text("P_FLAG00");
  if (name.isEmpty() || value.isEmpty()) return;
  if (flag == "0") {
    if (db.scalar("select count(*) from XT_SEQHS0 where NAME00 = :n and VALUE0 = :v",
                  {{":n", name}, {":v", value}}).toInt() == 0)
      db.exec("insert into XT_SEQHS0 (NAME00, VALUE0) values (:n, :v)", {{":n", name}, {":v", value}});
  } else {
    db.exec("delete from XT_SEQHS0 where NAME00 = :n and VALUE0 = :v", {{":n", name}, {":v", value}});
  }
}

}  // namespace

void registerSequenceProcedures() {
  procs::registerProcedure({"SP_XT_SEQ000", seqNext, false, true});
  procs::registerProcedure({"SP_XT_CANSEQ", seqCancel, false, true});
}

}  // namespace his::schema::procedures
