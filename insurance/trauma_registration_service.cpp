/*
 * Lists insured stays with their trauma registration and writes the injury texts to ZY_RYDJB0,
 * where kind '1' marks such a row. QueryTraumaStays builds one select from the filter. The two
 * save functions each run a list of texts inside one transaction and stop at the first failure,
 * returning before the commit. Length is not checked in them: callers use TraumaLengthRefusal
 * beforehand.
 */
#include "insurance/trauma_registration_service.h"

#include <QSqlQuery>
#include <QStringEncoder>

#include "core/base/text_helpers.h"
#include "core/db/transaction_guard.h"
#include "core/session/stay_money_lock.h"

namespace his::insurance {

namespace {

QString Trimmed(const QVariant& v) { return v.toString().trimmed(); }

// A birth date that GetAgeTextOn rejects gives an empty age, so one bad record does not stop the
// whole list.
QString AgeOn(const QString& birth, const QDate& today) {
  try {
    return GetAgeTextOn(birth, today);
  } catch (const std::invalid_argument&) {
    return {};
  }
}

}  // namespace

// Chinese characters in GBK take two bytes and ASCII one: "左手A" is 2 + 2 + 1 = 5. QString::size()
// would give 3.
int GbkByteLength(const QString& text) {
  QStringEncoder gbk("GBK");
  return int(QByteArray(gbk(text)).size());
}

QString TraumaCounterText(const QString& text) {
  const int n = GbkByteLength(text);
  // The remainder goes negative for a text over the limit: 205 bytes show -5 left.
  return QStringLiteral("已使用 %1 字节,剩余 %2 字节！").arg(n).arg(kTraumaTextBytes - n);
}

QString TraumaLengthRefusal(const QString& text) {
  const int n = GbkByteLength(text);
  // Exactly 200 bytes still pass; 201 are refused.
  if (n <= kTraumaTextBytes) return {};
  return QStringLiteral("字节长度为%1,超过200字节,无法保存！").arg(n);
}

std::vector<TraumaStay> QueryTraumaStays(Database& db, const TraumaQuery& q) {
  QString sql =
      "select a.ZYID00, a.ZYH000, a.BRXM00, a.BRXB00, a.BRCSRQ, a.BQMC00, a.RYRQ00, "
      "case when a.CYRQ00 = '20991231' then '' else a.CYRQ00 end CYRQ00, a.TSJCJG, a.XGR000, "
      "case when exists (select 1 from ZY_RYDJB0 r where r.ZYID00 = a.ZYID00 and r.JLLB00 = '1') "
      "then 'Y' else 'N' end SFDJ00 "
      "from VW_ZS_RYDJXX a join BM_BMBM00 b on a.DQBQ00 = b.BMBH00 where a.FBBH00 = 3";
  Binds binds;
  // Both days are included. Written as yyyyMMdd, the bounds sort as text in date order: 1 to 5
  // March 2024 becomes '20240301' to '20240305'.
  if (q.byAdmission) {
    sql += " and a.RYRQ00 >= :QSRQ00 and a.RYRQ00 <= :JSRQ00";
    binds.push_back({":QSRQ00", q.from.toString("yyyyMMdd")});
    binds.push_back({":JSRQ00", q.to.toString("yyyyMMdd")});
  }
  if (!q.inpatientNo.trimmed().isEmpty()) {
    sql += " and a.ZYH000 = :ZYH000";
    binds.push_back({":ZYH000", q.inpatientNo.trimmed()});
  }
  if (q.listed == TraumaListed::Registered)
    sql += " and exists (select 1 from ZY_RYDJB0 where ZYID00 = a.ZYID00 and JLLB00 = '1')";
  else if (q.listed == TraumaListed::Unregistered)
    sql += " and not exists (select 1 from ZY_RYDJB0 where ZYID00 = a.ZYID00 and JLLB00 = '1')";
  sql += " order by a.ZYH000";
  // Taken once, so all ages in the list are counted on the same day.
  const QDate today = db.serverNow().date();
  std::vector<TraumaStay> out;
  QSqlQuery r = db.select(sql, binds);
  // Columns are read by position, 0 to 10, so a change to the select list has to be repeated here.
  while (r.next()) {
    TraumaStay s;
    s.stay = r.value(0).toLongLong();
    s.number = Trimmed(r.value(1));
    s.name = Trimmed(r.value(2));
    s.sex = Trimmed(r.value(3));
    s.birth = Trimmed(r.value(4));
    s.age = AgeOn(s.birth, today);
    s.ward = Trimmed(r.value(5));
    s.admitted = Trimmed(r.value(6));
    s.discharged = Trimmed(r.value(7));
    // Not trimmed, unlike the other texts, so the editor shows it as stored.
    s.text = r.value(8).toString();
    s.changedBy = Trimmed(r.value(9));
    s.registered = Trimmed(r.value(10)) == QLatin1String("Y");
    out.push_back(s);
  }
  return out;
}

TraumaSaveOutcome RegisterTraumaTexts(Database& db, const std::vector<TraumaText>& texts, int operatorId) {
  TraumaSaveOutcome out;
  TransactionGuard tx(db);
  for (const TraumaText& t : texts) {
    if (t.text.trimmed().isEmpty()) continue;
    try {
      // Another desk may have registered the stay since it was listed: the
      // stay's row is taken first, so of two desks the second sees the first's.
      LockStayMoney(db, t.stay);
      // Counted after the lock, since a count taken before it could already be out of date. The
      // exception is caught just below and reported like a database failure, with the stay's
      // number.
      if (db.scalar("select count(*) from ZY_RYDJB0 where ZYID00 = :z and JLLB00 = '1'", {{":z", t.stay}}).toInt() > 0)
        throw DbError(QStringLiteral("该病人已做外伤登记,不能重复登记!"));
      db.exec("insert into ZY_RYDJB0 (ZYID00, TSJCJG, DJR000, DJRQ00, DJSJ00, JLLB00) "
              "values (:ZYID00, :TSJCJG, :DJR000, SERVER_DATE(), SERVER_TIME(), '1')",
              {{":ZYID00", t.stay}, {":TSJCJG", t.text}, {":DJR000", operatorId}});
      ++out.written;
    } catch (const DbError& e) {
      out.failedNumber = t.number;
      out.error = e.text();
      // Rows written before the failure are not kept: if the third text fails, the count goes from
      // 2 back to 0.
      out.written = 0;
      return out;
    }
  }
  try {
    tx.commit();
  } catch (const DbError& e) {
    // A failed commit belongs to no single stay, so failedNumber stays empty and the window shows
    // the error alone.
    out.error = e.text();
    out.written = 0;
  }
  return out;
}

// Follows the same pattern as RegisterTraumaTexts, but a blank text is written too.
TraumaSaveOutcome ChangeTraumaTexts(Database& db, const std::vector<TraumaText>& texts, int operatorId) {
  TraumaSaveOutcome out;
  TransactionGuard tx(db);
  for (const TraumaText& t : texts) {
    try {
      db.exec("update ZY_RYDJB0 set TSJCJG = :TSJCJG, XGR000 = :XGR000, XGRQ00 = SERVER_DATE(), "
              "XGSJ00 = SERVER_TIME() where ZYID00 = :ZYID00 and JLLB00 = '1'",
              {{":TSJCJG", t.text}, {":XGR000", operatorId}, {":ZYID00", t.stay}});
      ++out.written;
    } catch (const DbError& e) {
      out.failedNumber = t.number;
      out.error = e.text();
      out.written = 0;
      return out;
    }
  }
  try {
    tx.commit();
  } catch (const DbError& e) {
    out.error = e.text();
    out.written = 0;
  }
  return out;
}

}  // namespace his::insurance
