// The hand-in registration on the demo hospital at scale: the busiest
// cashier's payments and papers not yet handed in, up to the end of their
// last day, registered by SP_ZY_JKB000_REG000 (slip drawn, kinds, lines and
// accounting lines written, rows marked), against the same grouping by hand
// in the same run: read the rows by way of payment, insert the hand-in and its
// lines, mark the rows taken, one transaction. Each run is rolled back, so
// the kept demo serves again. The registration should stay under twice the
// hand-written one. SQLite always; PostgreSQL as well when HIS_TEST_PG names
// a server.
#include <QSqlError>
#include <QSqlQuery>
#include <map>
#include <benchmark/benchmark.h>

#include "bench/scaled_demo.h"
#include "core/db/database.h"
#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "schema/procedures/cashier/hand_in_registration.h"
#include "schema/schema.h"

namespace {

using his::Database;
using his::Engine;

Database* sqliteDb() { return his::bench::KeptScaledDemoDb(Engine::SQLite); }
Database* pgDb() { return his::bench::KeptScaledDemoDb(Engine::PostgreSQL); }

struct Busiest {
  qint64 cashier = 0;
  QString key, day;
};

// The cashier with the most open payments, and operator 0's slip book.
Busiest busiest(Database& db) {
  Busiest b;
  QSqlQuery q = db.select("select JFCZY0, count(*) from ZY_BRJFB0 where JKBID0 = 0 group by JFCZY0 order by 2 desc");
  if (!q.next()) return b;
  b.cashier = q.value(0).toLongLong();
  q.finish();
  b.key = db.scalar("select ZWXM00 || '_' || XKH000 from BM_YGBM00 where YGBH00 = :c", {{":c", b.cashier}}).toString();
  b.day = db.scalar("select max(JFRQ00) from ZY_BRJFB0 where JFCZY0 = :c and JKBID0 = 0", {{":c", b.cashier}})
              .toString()
              .trimmed();
  if (db.scalar("select count(*) from BM_PJLYQK where PJLXBM = 6 and PJSYR0 = 0 and SYBZ00 = 'Y'").toInt() == 0)
    db.exec("insert into BM_PJLYQK (PJLYID, PJLXBM, PJSYR0, PJQZMC, PJQSH0, PJZZH0, PJDQH0, SYBZ00, PJFFRQ, CZY000) "
            "values (990066, 6, 0, ' ', '000001', '999999', '000001', 'Y', '20260101', 0)");
  db.commit();
  return b;
}

// What one hand-in wrote beside its own row: kinds, lines by way, accounting lines.
void countWritten(benchmark::State& state, Database& db, qint64 handIn) {
  const his::Binds mine{{":jk", handIn}};
  state.counters["kinds"] = db.scalar("select count(*) from BM_JKPJMX where JKDH00 = :jk", mine).toDouble();
  state.counters["ways"] = db.scalar("select count(*) from BM_JKMXB0 where JKDH00 = :jk", mine).toDouble();
  state.counters["accounting"] = db.scalar("select count(*) from BM_JKKJMX where JKDH00 = :jk", mine).toDouble();
  state.counters["papers"] = db.scalar("select count(*) from ZY_PJSYQK where JKDID0 = :jk", mine).toDouble();
}

// What a hand-in wrote, row by row as text, but for its own and its slip's
// numbers and the clock: the floor must write what the registration writes.
QStringList written(Database& db, qint64 handIn) {
  QStringList rows;
  const auto add = [&](const QString& sql, const QList<bool>& money) {
    QSqlQuery q = db.select(sql, {{":jk", handIn}});
    while (q.next()) {
      QStringList cells;
      for (int i = 0; i < money.size(); ++i)
        cells << (money[i] ? his::Money::fromVariant(q.value(i)).toString(4) : q.value(i).toString().trimmed());
      rows << cells.join('|');
    }
  };
  add("select JKRQ00, JKSJ00, SFY000, PJXH00, XJJE00, ZZJE00, YHKJE0, WXZF00, ZFBZF0, GRZHZF, TJJJZF, SBGRZH, SBTCJJ "
      "from BM_JKB000 where JKDH00 = :jk",
      {false, false, false, false, true, true, true, true, true, true, true, true, true});
  add("select PLBH00, PJMC00, PJQSH0, PJZZH0, PJZFH0, PJZFJE, XJJE00, ZZJE00, WXZF00, ZFBZF0, GRZHZF, TJJJZF, SBGRZH, "
      "SBTCJJ from BM_JKPJMX where JKDH00 = :jk order by PLBH00",
      {false, false, false, false, false, true, true, true, true, true, true, true, true, true});
  add("select XMXH00, XMBH00, XMMC00, XMJE00, BZ0000 from BM_JKMXB0 where JKDH00 = :jk order by XMXH00",
      {false, false, false, true, false});
  add("select XMXH00, XMBH00, XMMC00, XMJE00, BEIZHU, BZ0000 from BM_JKKJMX where JKDH00 = :jk order by XMXH00",
      {false, false, false, true, false, false});
  add("select PLBH00, PJXH00 from ZY_PJSYQK where JKDID0 = :jk order by PLBH00, PJXH00", {false, false});
  add("select count(*), sum(JFJE00) from ZY_BRJFB0 where JKBID0 = :jk", {false, true});
  return rows;
}

// The slip's serial as the desk shows it for typing.
QString shownSerial(Database& db) { return his::callFunction(db, "SF_ZY_GETPJXH", {0, 6}).toString().trimmed(); }

// One registration of the busiest cashier's open day, left to roll back.
qint64 registerOpenDay(benchmark::State& state, Database& db, const Busiest& b, const QString& serial) {
  his::StoredProc p(db, "SP_ZY_JKB000_REG000");
  p.set("AS_JSRQ00", b.day).set("AS_JSSJ00", "23:59:59").set("AD_CZY000", 0).set("AS_CZYXM0", "系统管理员");
  p.set("AS_SFY000", b.key).set("AS_YJJXH0", serial).set("AS_COMMIT", "N");
  p.exec();
  if (!p.succeeded()) {
    state.SkipWithError(p.userMessage().toStdString().c_str());
    db.rollback();
    return 0;
  }
  return p.text("AS_JKDH00").toLongLong();
}

void registration(benchmark::State& state, Database* (*open)()) {
  Database* db = his::bench::OpenOrSkip(state, open);
  if (!db) return;
  const Busiest b = busiest(*db);
  qint64 taken = 0;
  for (auto _ : state) {
    // The serial typed is the desk's, not the registration's: not timed.
    state.PauseTiming();
    const QString serial = shownSerial(*db);
    state.ResumeTiming();
    const qint64 jk = registerOpenDay(state, *db, b, serial);
    if (!jk) return;
    // The count read back is the report's: not timed.
    state.PauseTiming();
    taken = db->scalar("select count(*) from ZY_BRJFB0 where JKBID0 = :jk", {{":jk", jk}}).toLongLong();
    countWritten(state, *db, jk);
    state.ResumeTiming();
    db->rollback();
  }
  state.counters["payments"] = double(taken);
}

// "(:jk, :r0_1, ..., :r0_n), (...)" for the rows, their values bound.
QString valueRows(const QList<QVariantList>& rows, his::Binds& binds) {
  QStringList text;
  for (int r = 0; r < rows.size(); ++r) {
    QStringList marks{":jk"};
    for (int v = 0; v < rows[r].size(); ++v) {
      marks << QStringLiteral(":r%1_%2").arg(r).arg(v);
      binds.emplace_back(marks.back(), rows[r][v]);
    }
    text << "(" + marks.join(", ") + ")";
  }
  return text.join(", ");
}

// The same rows in the same tables, by hand: the cashier's open payments and
// papers read once and grouped here, the slip's number moved on and its
// paper inserted, the hand-in, its kinds, its lines by way and its
// accounting lines inserted a statement each, the rows marked.
void plain(benchmark::State& state, Database* (*open)()) {
  using his::Money;
  Database* db = his::bench::OpenOrSkip(state, open);
  if (!db) return;
  const Busiest b = busiest(*db);
  const his::Binds open_{{":c", b.cashier}, {":d", b.day}, {":dt", b.day + "23:59:59"}};
  std::map<int, QString> kindNames;
  QSqlQuery names = db->select("select PLBH00, PLMC00 from BM_PJLXB0");
  while (names.next()) kindNames[names.value(0).toInt()] = names.value(1).toString().trimmed();
  names.finish();
  db->commit();
  // What the registration writes for the day, to hold the floor's against.
  const qint64 registered = registerOpenDay(state, *db, b, shownSerial(*db));
  if (!registered) return;
  const QStringList expected = written(*db, registered);
  db->rollback();
  // Straight through the driver, inside the transaction the numbers open:
  // no savepoint around each statement, as our layer sets outside a procedure.
  const auto sql = [&](const QString& text, const his::Binds& binds = {}) {
    QSqlQuery q(db->qdb());
    q.setForwardOnly(db->engine() == Engine::SQLite);
    if (!q.prepare(text)) throw his::DbError(q.lastError().text(), text);
    for (const auto& [mark, value] : binds) q.bindValue(mark, value);
    if (!q.exec()) throw his::DbError(q.lastError().text(), text);
    return q;
  };
  qint64 lastHandIn = 0;
  for (auto _ : state) {
    const qint64 jk = db->nextVal("SQ_BM_JKB000_JKDH00");
    const qint64 slipId = db->nextVal("SQ_ZY_PJSYQK_PJH000");
    // The papers, with the insurer's parts of their settlements.
    struct Paper { int kind; bool voided; QString serial; };
    struct Kind { QString first, last; QStringList voided; Money voidedAmount, cash, transfer, weChat, alipay, parts[4]; };
    std::map<qint64, Paper> papers;
    std::map<int, Kind> kinds;
    Money parts[4];
    QSqlQuery q = sql("select C.PJH000, C.PLBH00, C.PJZT00, C.PJXH00, J.GRZHZF, J.TCJJZF, J.SBGRZH, J.SBTCJJ "
                             "from ZY_PJSYQK C left join ZY_JZB000 J on J.PJH000 = C.PJH000 where C.JKDID0 = 0 "
                             "and C.CZY000 = :c and C.PLBH00 <> 6 and C.DYRQ00 <= :d and C.DYRQ00 || C.DYSJ00 <= :dt",
                             open_);
    while (q.next()) {
      const QString serial = q.value(3).toString().trimmed();
      const Paper p{q.value(1).toInt(), q.value(2).toString() == "1" || serial.startsWith('-'), serial};
      papers[q.value(0).toLongLong()] = p;
      Kind& k = kinds[p.kind];
      if (p.voided) {
        if (!k.voided.contains(serial)) k.voided << serial;
      } else {
        if (k.first.isEmpty() || serial < k.first) k.first = serial;
        if (serial > k.last) k.last = serial;
      }
      for (int i = 0; i < 4; ++i) {
        k.parts[i] += Money::fromVariant(q.value(4 + i));
        parts[i] += Money::fromVariant(q.value(4 + i));
      }
    }
    q.finish();
    // The payments, by way and by kind of income.
    std::map<int, std::pair<QString, Money>> ways;
    Money collected, voidedDeposits, refunds, other;
    q = sql("select ZFFS00, ZFFSMC, JFJE00, JFLBID, JFBZ00, PJH000 from ZY_BRJFB0 where JKBID0 = 0 "
                   "and JFCZY0 = :c and JFRQ00 <= :d and JFRQ00 || JFSJ00 <= :dt",
                   open_);
    while (q.next()) {
      const int way = q.value(0).toInt();
      const Money amount = Money::fromVariant(q.value(2));
      auto& w = ways[way];
      if (w.first.isEmpty()) w.first = q.value(1).toString().trimmed();
      w.second += amount;
      const QString flag = q.value(4).toString().trimmed();
      if (q.value(3).toInt() != 2) other += amount;
      else if (flag == "0") collected += amount;
      else if (flag == "2") voidedDeposits += amount;
      else if (flag == "1") refunds += amount;
      if (auto p = papers.find(q.value(5).toLongLong()); p != papers.end()) {
        Kind& k = kinds[p->second.kind];
        if (p->second.voided) k.voidedAmount += amount;
        if (way == 1) k.cash += amount;
        if (way == 2 || way == 3) k.transfer += amount;
        if (way == 30) k.weChat += amount;
        if (way == 31) k.alipay += amount;
      }
    }
    q.finish();
    const auto way = [&](std::initializer_list<int> codes) {
      Money sum;
      for (int c : codes)
        if (auto it = ways.find(c); it != ways.end()) sum += it->second.second;
      return sum;
    };
    // The slip: the operator's number moved on, its paper the hand-in's own.
    q = sql("select PJLYID, PJDQH0 from BM_PJLYQK where PJLXBM = 6 and PJSYR0 = 0 and SYBZ00 = 'Y'");
    q.next();
    const qint64 book = q.value(0).toLongLong();
    const QString serial = q.value(1).toString().trimmed();
    q.finish();
    sql("update BM_PJLYQK set PJSCH0 = :s, PJDQH0 = :n where PJLYID = :id",
             {{":s", serial}, {":n", QString::number(serial.toLongLong() + 1).rightJustified(serial.size(), '0')},
              {":id", book}});
    sql("insert into ZY_PJSYQK (PJH000, PLBH00, PLMC00, PJXH00, CZY000, CZYXM0, DYRQ00, DYSJ00, JKDID0, SFDY00, "
             "PJZT00) values (:id, 6, :kn, :xh, 0, '系统管理员', '20261215', '08:00:00', :jk, 'N', '0')",
             {{":id", slipId}, {":kn", kindNames[6]}, {":xh", serial}, {":jk", jk}});
    sql("insert into BM_JKB000 (JKDH00, JKRQ00, JKSJ00, JSRQ00, JSSJ00, SFY000, SFYXM0, CZY000, CZYXM0, MZBZ00, "
             "PJH000, PJXH00, XJJE00, ZZJE00, YHKJE0, WXZF00, ZFBZF0, GRZHZF, TJJJZF, SBGRZH, SBTCJJ) values (:jk, :d, "
             "'23:59:59', '20261215', '08:00:00', :c, :cn, 0, '系统管理员', 1, :p, :xh, :cash, :tr, :card, :wx, :ali, "
             ":ga, :gf, :sa, :sf)",
             {{":jk", jk}, {":d", b.day}, {":c", b.cashier}, {":cn", b.key.section('_', 0, 0)}, {":p", slipId},
              {":xh", serial}, {":cash", way({1}).toVariant()}, {":tr", way({2, 3}).toVariant()},
              {":card", way({8}).toVariant()}, {":wx", way({30}).toVariant()}, {":ali", way({31}).toVariant()},
              {":ga", parts[0].toVariant()}, {":gf", parts[1].toVariant()}, {":sa", parts[2].toVariant()},
              {":sf", parts[3].toVariant()}});
    kinds[6].first = kinds[6].last = serial;  // the slip is among the hand-in's papers
    QList<QVariantList> rows;
    for (const auto& [kind, k] : kinds)
      rows << QVariantList{kind, kindNames[kind], k.first, k.last, k.voided.join(','), k.voidedAmount.toVariant(),
                           k.cash.toVariant(), k.transfer.toVariant(), k.weChat.toVariant(), k.alipay.toVariant(),
                           k.parts[0].toVariant(), k.parts[1].toVariant(), k.parts[2].toVariant(),
                           k.parts[3].toVariant()};
    his::Binds binds{{":jk", jk}};
    sql("insert into BM_JKPJMX (JKDH00, PLBH00, PJMC00, PJQSH0, PJZZH0, PJZFH0, PJZFJE, XJJE00, ZZJE00, WXZF00, "
             "ZFBZF0, GRZHZF, TJJJZF, SBGRZH, SBTCJJ) values " + valueRows(rows, binds),
             binds);
    rows.clear();
    binds = {{":jk", jk}};
    int order = 0;
    for (const auto& [code, w] : ways)
      rows << QVariantList{++order, QString::number(code), w.first, w.second.toVariant(), "1"};
    sql("insert into BM_JKMXB0 (JKDH00, XMXH00, XMBH00, XMMC00, XMJE00, BZ0000) values " + valueRows(rows, binds),
             binds);
    // The accounting lines, each paper range as its note.
    const auto range = [&](std::initializer_list<int> of) {
      QString first, last;
      for (int kind : of)
        if (auto k = kinds.find(kind); k != kinds.end() && !k->second.first.isEmpty()) {
          if (first.isEmpty() || k->second.first < first) first = k->second.first;
          if (k->second.last > last) last = k->second.last;
        }
      return first.isEmpty() ? QVariant() : QVariant(first + "-" + last);
    };
    std::map<QString, Money> amounts{{"01", collected + voidedDeposits}, {"40", collected}, {"41", -voidedDeposits},
                                     {"02", other}, {"13", -refunds}, {"25", way({2, 3})},
                                     {"29", way({18})}, {"54", way({30})}, {"55", way({31})}};
    Money otherWays;
    for (const auto& [code, w] : ways)
      if (code != 1 && code != 2 && code != 3 && code != 8 && code != 18 && code != 30 && code != 31)
        otherWays += w.second;
    amounts["24"] = amounts["01"] + amounts["02"] - amounts["13"];
    amounts["26"] = way({8, 30, 31}) + otherWays;
    amounts["35"] = amounts["24"] - amounts["25"] - amounts["26"] - amounts["29"];
    amounts["36"] = amounts["24"];
    const std::map<QString, QVariant> notes{{"01", range({4, 8})}, {"02", range({3, 10})}};
    rows.clear();
    binds = {{":jk", jk}};
    order = 0;
    for (const auto& line : his::schema::procedures::HandInAccountingLines()) {
      const QString code = QString::fromLatin1(line.code);
      const auto note = notes.find(code);
      rows << QVariantList{++order, code, QString::fromUtf8(line.name), amounts[code].toVariant(),
                           note == notes.end() ? QVariant() : note->second, "1"};
    }
    sql("insert into BM_JKKJMX (JKDH00, XMXH00, XMBH00, XMMC00, XMJE00, BEIZHU, BZ0000) values " +
                 valueRows(rows, binds),
             binds);
    his::Binds mark = open_;
    mark.emplace_back(":jk", jk);
    sql("update ZY_BRJFB0 set JKBID0 = :jk where JKBID0 = 0 and JFCZY0 = :c and JFRQ00 <= :d "
             "and JFRQ00 || JFSJ00 <= :dt",
             mark);
    mark.emplace_back(":slip", slipId);
    sql("update ZY_PJSYQK set JKDID0 = :jk where JKDID0 = 0 and CZY000 = :c and PLBH00 <> 6 and DYRQ00 <= :d "
             "and DYRQ00 || DYSJ00 <= :dt",
             mark);
    state.PauseTiming();
    countWritten(state, *db, jk);
    if (!lastHandIn) {
      const QStringList mine = written(*db, jk);
      for (int i = 0; i < std::max(mine.size(), expected.size()); ++i)
        if (mine.value(i) != expected.value(i)) {
          state.SkipWithError(("the floor wrote " + mine.value(i) + " where the registration wrote " +
                               expected.value(i)).toStdString().c_str());
          db->rollback();
          return;
        }
    }
    lastHandIn = jk;
    state.ResumeTiming();
    db->rollback();
  }
  benchmark::DoNotOptimize(lastHandIn);
}

void registerAll() {
  for (auto [engine, open] : {std::pair<const char*, Database* (*)()>{"sqlite", sqliteDb}, {"pg", pgDb}}) {
    benchmark::RegisterBenchmark((std::string("hand_in_registration/") + engine + "/plain_sql").c_str(),
                                 [open](benchmark::State& st) { plain(st, open); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("hand_in_registration/") + engine + "/busiest_cashier").c_str(),
                                 [open](benchmark::State& st) { registration(st, open); })
        ->Unit(benchmark::kMillisecond);
  }
}

}  // namespace

int main(int argc, char** argv) { return his::bench::RunDeskBenchmarks(argc, argv, registerAll); }
