// Named counters: inpatient numbers, record numbers and the like.
//
// SP_XT_SEQ000 hands out the next number of a counter; a number given back
// with SP_XT_CANSEQ flag "0" is handed out again first (the smallest), so that
// a cancelled admission does not leave its number unused. Flag "1" confirms a
// number as used.
//
// A caller may name the holder of a draw (P_CYZ000, e.g. the desk that shows
// the number): the counter then remembers who holds each number it handed
// out (XT_SEQCY0) and takes a number back only from its holder. A desk that
// gives its number back twice - once on handing it over, once on closing -
// while another desk has drawn it again in between therefore never puts the
// other desk's number back into circulation. Draws without a holder are held
// by "nobody" and given back by callers that name none.
//
// Counters may skip numbers. On PostgreSQL a draw commits at once on the
// session's own connection (no workstation waits for another's open work), so
// a number drawn by a workstation that crashes, or whose transaction is
// rolled back without giving it back, is never handed out again. On SQLite
// the draw belongs to the caller's transaction. Numbers printed on paper
// (receipts, invoices), which must never skip, are not drawn here: they are
// taken inside the transaction that prints them.
//
// SF_YK_GETLSH(counter) is the next number of a counter, drawn as
// SP_XT_SEQ000 draws it. SF_YK_GETDJH(counter, typed) completes a number
// typed in part: digits shorter than the counter's newest number take that
// number's leading digits ("57" after 26000123 is 26000057); anything else
// comes back as typed. A counter named with "_CX" is the look-up of the
// counter without it (ZYYF_ZYCFH_CX completes ZYYF_ZYCFH's numbers).
#include <QSqlQuery>

#include "core/db/stored_proc.h"
#include "schema/procedures/procedures.h"

namespace his::schema::procedures {

namespace {

struct Counter {
  qint64 last = 0;
  int width = 0;
  QString prefix;
};

bool readCounter(Database& db, const QString& name, Counter* c) {
  QSqlQuery q = db.select("select VALUE0, CDDU00, QZ0000 from XT_SEQ000 where NAME00 = :n", {{":n", name}});
  if (!q.next()) return false;
  c->last = q.value(0).toLongLong();
  c->width = q.value(1).toInt();
  c->prefix = q.value(2).toString().trimmed();
  return true;
}

QString formatNumber(qint64 value, const Counter& c) {
  QString digits = QString::number(value);
  if (c.width > 0 && digits.size() < c.width) digits = digits.rightJustified(c.width, '0');
  return c.prefix + digits;
}

// The number a counter's text stands for; 0 when it is not one of its numbers.
qint64 numberOf(const QString& value, const Counter& c) {
  QString digits = value.trimmed();
  if (!c.prefix.isEmpty()) {
    if (!digits.startsWith(c.prefix)) return 0;
    digits = digits.mid(c.prefix.size());
  }
  for (QChar ch : digits)
    if (ch < '0' || ch > '9') return 0;
  bool ok = false;
  const qint64 n = digits.toLongLong(&ok);
  return ok ? n : 0;
}

// The number now belongs to the holder of this draw.
void recordHolder(Database& db, const QString& name, const QString& value, const QString& holder) {
  db.exec("insert into XT_SEQCY0 (NAME00, VALUE0, CYZ000) values (:n, :v, :h)"
          " on conflict (NAME00, VALUE0) do update set CYZ000 = excluded.CYZ000",
          {{":n", name}, {":v", value}, {":h", holder.isNull() ? QStringLiteral("") : holder}});
}

void seqNext(ProcCall& c) {
  Database& db = c.db();
  const QString name = c.text("P_NAME00").toUpper();
  const QString holder = c.text("P_CYZ000");
  if (name.isEmpty()) throw procedureError("SP_XT_SEQ000", "counter name missing");
  // A number given back earlier comes first. Two workstations may see the
  // same one: only the one whose delete takes the row gets it.
  QStringList back;
  {
    QSqlQuery q = db.select(
        "select VALUE0 from XT_SEQHS0 where NAME00 = :n order by length(VALUE0), VALUE0", {{":n", name}});
    while (q.next()) back << q.value(0).toString();
  }
  for (const QString& v : back) {
    QSqlQuery del = db.select("delete from XT_SEQHS0 where NAME00 = :n and VALUE0 = :v", {{":n", name}, {":v", v}});
    const int taken = del.numRowsAffected();
    del.finish();
    if (taken > 0) {
      recordHolder(db, name, v, holder);
      c.set("P_VALUE0", v);
      return;
    }
  }
  // The update takes the row lock first, so two workstations never draw the same number.
  db.exec("update XT_SEQ000 set VALUE0 = VALUE0 + 1 where NAME00 = :n", {{":n", name}});
  Counter counter;
  if (!readCounter(db, name, &counter)) throw procedureError("SP_XT_SEQ000", "counter " + name + " does not exist");
  const QString value = formatNumber(counter.last, counter);
  recordHolder(db, name, value, holder);
  c.set("P_VALUE0", value);
}

void seqCancel(ProcCall& c) {
  Database& db = c.db();
  const QString name = c.text("P_NAME00").toUpper();
  const QString flag = c.text("P_FLAG00");
  Counter counter;
  if (name.isEmpty() || !readCounter(db, name, &counter)) return;
  // Only a number the counter has already issued can come back; anything
  // else would be handed out later and collide with the counter's own.
  const qint64 n = numberOf(c.text("P_VALUE0"), counter);
  if (n <= 0 || n > counter.last) return;
  const QString value = formatNumber(n, counter);
  const Binds key{{":n", name}, {":v", value}};
  if (flag == "0") {
    // Handed out again since this caller had it: not this caller's to give back.
    QSqlQuery h = db.select("select CYZ000 from XT_SEQCY0 where NAME00 = :n and VALUE0 = :v", key);
    const bool held = h.next();
    const QString holder = held ? h.value(0).toString().trimmed() : QString();
    h.finish();
    if (held && holder != c.text("P_CYZ000")) return;
    db.exec("delete from XT_SEQCY0 where NAME00 = :n and VALUE0 = :v", key);
    if (db.scalar("select count(*) from XT_SEQHS0 where NAME00 = :n and VALUE0 = :v",
                  {{":n", name}, {":v", value}}).toInt() == 0)
      db.exec("insert into XT_SEQHS0 (NAME00, VALUE0) values (:n, :v)", {{":n", name}, {":v", value}});
  } else {
    db.exec("delete from XT_SEQCY0 where NAME00 = :n and VALUE0 = :v", key);
    db.exec("delete from XT_SEQHS0 where NAME00 = :n and VALUE0 = :v", key);
  }
}

QVariant nextNumber(Database& db, const QVariantList& args) {
  StoredProc p(db, QStringLiteral("SP_XT_SEQ000"));
  p.set("P_NAME00", args.value(0).toString().trimmed());
  p.exec();
  return p.text("P_VALUE0");
}

QVariant completeNumber(Database& db, const QVariantList& args) {
  QString name = args.value(0).toString().trimmed().toUpper();
  const QString typed = args.value(1).toString().trimmed();
  Counter counter;
  if (!readCounter(db, name, &counter)) {
    if (!name.endsWith(QLatin1String("_CX")) || !readCounter(db, name.chopped(3), &counter)) return typed;
  }
  const QString newest = formatNumber(counter.last, counter);
  const QString digits = counter.prefix.isEmpty() || !typed.startsWith(counter.prefix) ? typed : typed.mid(counter.prefix.size());
  if (digits.isEmpty()) return typed;
  for (QChar ch : digits)
    if (ch < '0' || ch > '9') return typed;
  const QString tail = newest.mid(counter.prefix.size());
  if (digits.size() >= tail.size()) return typed;
  return counter.prefix + tail.left(tail.size() - digits.size()) + digits;
}

}  // namespace

void registerSequenceProcedures() {
  const QStringList tables{"XT_SEQ000", "XT_SEQHS0", "XT_SEQCY0"};
  procs::registerProcedure({"SP_XT_SEQ000", seqNext, false, true, tables});
  procs::registerProcedure({"SP_XT_CANSEQ", seqCancel, false, true, tables});
  procs::registerFunction({"SF_YK_GETLSH", nextNumber});
  procs::registerFunction({"SF_YK_GETDJH", completeNumber});
}

}  // namespace his::schema::procedures
