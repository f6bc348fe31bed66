// The demo hospital at a small scale: the loaded data is exactly what the
// generator makes for the seed (so both engines hold the same), it keeps
// the procedures' invariants, and charge entry works on top of it.
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <map>

#include "charges/charge_entry_service.h"
#include "schema/seed/demo_scale.h"
#include "testing/db_fixture.h"

namespace his::charges {
namespace {

class DemoScaleTest : public his::testing::DbTest {};

TEST_P(DemoScaleTest, OneSeedGivesTheGeneratedDataAndItsInvariantsHold) {
  schema::ScaleOptions o;
  o.scale = 0.01;
  o.seed = 7;
  const QByteArray expected = schema::DigestOfGeneration(o);
  EXPECT_EQ(schema::DigestOfGeneration(o), expected);
  schema::ScaleOptions other = o;
  other.seed = 8;
  EXPECT_NE(schema::DigestOfGeneration(other), expected);

  schema::LoadScaleData(db(), o);
  EXPECT_FALSE(db().inTransaction());
  EXPECT_EQ(schema::DigestOfDatabase(db()), expected);

  auto count = [&](const QString& sql) { return db().scalar(sql).toLongLong(); };
  EXPECT_EQ(count("select count(*) from ZY_BRXXB0 where ZYID00 >= 2000000"), 300);
  EXPECT_GE(count("select count(*) from ZY_FYMX00"), 80000);
  EXPECT_EQ(count("select count(*) from ZY_BRXXB0 where ZYID00 >= 2000000 and CYRQ00 is null and BRZT00 in ('2', '3')"), 15);
  // Document totals are the sums of their lines.
  // (Compared to the fen: SQLite sums its numbers as doubles.)
  EXPECT_EQ(count("select count(*) from ZY_BRFY00 d where round(d.HJJE00, 2) <> round((select sum(m.HJJE00) "
                  "from ZY_FYMX00 m where m.DJH000 = d.DJH000), 2) or round(d.ZFJE00, 2) <> round((select "
                  "sum(m.ZFJE00) from ZY_FYMX00 m where m.DJH000 = d.DJH000), 2)"),
            0);
  // Balances are the open payments; the pre-deducted balance that less the unsettled self-paid charges.
  EXPECT_EQ(count("select count(*) from ZY_BRZHXX a where a.BRID00 >= 1000000 and round(a.ZYE000, 2) <> "
                  "round((select coalesce(sum(p.JFJE00), 0) from ZY_BRJFB0 p where p.BRID00 = a.BRID00 "
                  "and p.JZDH00 = 0), 2)"),
            0);
  EXPECT_EQ(count("select count(*) from ZY_BRZHXX a where a.BRID00 >= 1000000 and round(a.YKZYE0, 2) <> "
                  "round(a.ZYE000 - (select coalesce(sum(d.ZFJE00), 0) from ZY_BRFY00 d where d.BRID00 = a.BRID00 "
                  "and d.JZDH00 = 0), 2)"),
            0);
  // Every deposit has its receipt (what an insurance account paid has none).
  EXPECT_EQ(count("select count(*) from ZY_BRJFB0 p where p.DJH000 >= 10000000 and p.JFLBID = 2 and not exists "
                  "(select 1 from ZY_PJSYQK q where q.PJH000 = p.PJH000 and q.PLBH00 = 8)"),
            0);
  // A settlement's amounts by invoice item are the sums of its lines, and its
  // invoice paper is there; one settled stay carries as many lines as a big one.
  EXPECT_EQ(count("select count(*) from ZY_JZB000 j where j.JZDH00 >= 10000000 and round(j.BRZJE0, 2) <> "
                  "round((select coalesce(sum(x.XMJE00), 0) from ZY_JZMX00 x where x.JZDH00 = j.JZDH00), 2)"),
            0);
  EXPECT_EQ(count("select count(*) from ZY_JZB000 j where j.JZDH00 >= 10000000 and not exists "
                  "(select 1 from ZY_PJSYQK q where q.PJH000 = j.PJH000 and q.PLBH00 = 3 and q.JZDH00 = j.JZDH00)"),
            0);
  EXPECT_EQ(count("select count(*) from ZY_FYMX00 m join ZY_JZB000 j on j.JZDH00 = m.JZDH00 "
                  "where j.ZYID00 = 2000000"),
            200);
  // The sequences stand beyond every number used.
  EXPECT_GT(db().nextVal("SQ_ZY_BRJFB0_DJH000"), count("select max(DJH000) from ZY_BRFY00"));
  EXPECT_GT(db().nextVal("SQ_ZY_FYMX00_MXID00"), count("select max(MXID00) from ZY_FYMX00"));
  EXPECT_GT(db().nextVal("SQ_ZY_BRXXB0_ZYID00"), count("select max(ZYID00) from ZY_BRXXB0"));
  db().rollback();

  // A stay in hospital of the demo takes a new charge.
  const qint64 stay = count("select max(ZYID00) from ZY_BRXXB0 where CYRQ00 is null and BRZT00 = '2'");
  const qint64 patient = count("select BRID00 from ZY_BRXXB0 where ZYID00 = " + QString::number(stay));
  const Money before = Money::fromVariant(
      db().scalar("select YKZYE0 from ZY_BRZHXX where BRID00 = :b and JFLBID = 2", {{":b", patient}}));
  SaveRequest r;
  r.stay = stay;
  r.patient = patient;
  r.categoryName = QStringLiteral("住院预交金");
  ChargeRow row;
  row.itemId = "1";
  row.itemName = "普通床位费";
  row.price = "30";
  row.quantity = "1";
  row.deptName = "内科";
  row.doctorName = "李明";
  r.rows = {row};
  RecalcGrid(r.rows, false);
  const SaveResult saved = SaveCharges(db(), r);
  ASSERT_EQ(saved.status, SaveStatus::Saved) << saved.message.toStdString() << saved.detail.toStdString();
  EXPECT_EQ(Money::fromVariant(db().scalar("select YKZYE0 from ZY_BRZHXX where BRID00 = :b and JFLBID = 2",
                                           {{":b", patient}})),
            before - Money::fromCents(3000));
}

// The cashiers of the rota take the payments, papers and settlements of
// their shifts, nothing is dated after the data's last day, and each hands in
// every day of his but the last: a generated payment or paper of an earlier
// day is in the hand-in of its own day and cashier, whose slip (from his own
// book), kinds, lines and totals are those of its rows; each one's last day
// stays open. The hand-ins are the same on both engines.
TEST_P(DemoScaleTest, EveryDayButTheLastIsHandedInWithItsOwnRows) {
  schema::ScaleOptions o;
  o.scale = 0.002;
  o.seed = 11;
  schema::LoadScaleData(db(), o);
  EXPECT_FALSE(db().inTransaction());
  EXPECT_EQ(schema::DigestOfDatabase(db()), schema::DigestOfGeneration(o));

  auto count = [&](const QString& sql) { return db().scalar(sql).toLongLong(); };
  // The generated rows of each cashier and their last day.
  // (The insurance accounts' payments are the insurer link's, operator 0.)
  const QString payments = "(select DJH000, JFCZY0 as SFY, JFRQ00 as DAY, JKBID0 as JK, JFJE00, ZFFS00 "
                           "from ZY_BRJFB0 where DJH000 >= 10000000 and JFCZY0 <> 0)";
  const QString papers = "(select PJH000, PLBH00, CZY000 as SFY, DYRQ00 as DAY, JKDID0 as JK "
                         "from ZY_PJSYQK where PJH000 >= 10000000 and PLBH00 <> 6)";
  const QString last = "(select SFY, max(DAY) as DAY from (select SFY, DAY from " + payments +
                       " p union select SFY, DAY from " + papers + " q) d group by SFY)";
  for (const QString& rows : {payments, papers}) {
    SCOPED_TRACE(rows.toStdString());
    EXPECT_GT(count("select count(*) from " + rows + " r join " + last + " l on l.SFY = r.SFY where r.DAY < l.DAY"), 0);
    EXPECT_EQ(count("select count(*) from " + rows + " r join " + last +
                    " l on l.SFY = r.SFY where (r.DAY < l.DAY) <> (r.JK <> 0)"),
              0);
    EXPECT_EQ(count("select count(*) from " + rows + " r join BM_JKB000 h on h.JKDH00 = r.JK "
                    "where h.JKRQ00 <> r.DAY or h.SFY000 <> r.SFY or h.JKSJ00 <> '23:59:59'"),
              0);
    EXPECT_EQ(count("select count(*) from " + rows + " r where r.JK <> 0 and not exists "
                    "(select 1 from BM_JKB000 h where h.JKDH00 = r.JK)"),
              0);
  }
  // Every cashier of the rota took payments, papers and settlements, handed in
  // and has a day open; the demo's own cashier is one of them.
  for (const QString& by : {QString("select JFCZY0 as c from ZY_BRJFB0 where DJH000 >= 10000000 and JFCZY0 <> 0"),
                            QString("select CZY000 as c from ZY_PJSYQK where PJH000 >= 10000000 and PLBH00 = 8"),
                            QString("select CZY000 as c from ZY_PJSYQK where PJH000 >= 10000000 and PLBH00 = 3"),
                            QString("select JZY000 as c from ZY_JZB000 where JZDH00 >= 10000000"),
                            QString("select SFY000 as c from BM_JKB000"),
                            QString("select JFCZY0 as c from ZY_BRJFB0 where DJH000 >= 10000000 and JKBID0 = 0 "
                                    "and JFCZY0 <> 0 union all "
                                    "select CZY000 from ZY_PJSYQK where PJH000 >= 10000000 and PLBH00 <> 6 "
                                    "and JKDID0 = 0")}) {
    SCOPED_TRACE(by.toStdString());
    EXPECT_EQ(count("select count(distinct c) from (" + by + ") t where c in (1001, 1002, 1003, 1004)"), 4);
    EXPECT_EQ(count("select count(*) from (" + by + ") t where c not in (1001, 1002, 1003, 1004)"), 0);
  }
  // Nothing is paid, printed or settled after the data's last day.
  EXPECT_EQ(count("select count(*) from ZY_BRJFB0 where DJH000 >= 10000000 and JFRQ00 > '20261214'") +
                count("select count(*) from ZY_PJSYQK where PJH000 >= 10000000 and PLBH00 <> 6 and DYRQ00 > '20261214'") +
                count("select count(*) from ZY_JZB000 where JZDH00 >= 10000000 and JZRQ00 > '20261214'"),
            0);
  // One hand-in per cashier and earlier day, each on its own slip of that day.
  EXPECT_EQ(count("select count(*) from BM_JKB000"),
            count("select count(*) from (select SFY, DAY from " + payments + " p union select SFY, DAY from " +
                  papers + " q) d where DAY < (select l.DAY from " + last + " l where l.SFY = d.SFY)"));
  EXPECT_EQ(count("select count(*) from BM_JKB000 h where not exists (select 1 from ZY_PJSYQK s where "
                  "s.PJH000 = h.PJH000 and s.PLBH00 = 6 and s.JKDID0 = h.JKDH00 and s.PJXH00 = h.PJXH00 "
                  "and s.DYRQ00 = h.JKRQ00)"),
            0);
  EXPECT_EQ(count("select count(*) from ZY_PJSYQK where PLBH00 = 6"), count("select count(*) from BM_JKB000"));
  EXPECT_EQ(count("select count(*) from BM_JKB000 h where not exists (select 1 from BM_PJLYQK b where "
                  "b.PJLXBM = 6 and b.PJSYR0 = h.SFY000 and h.PJXH00 between b.PJQSH0 and b.PJZZH0)"),
            0);
  // Totals are the rows': the demo pays in cash, so cash, the lines by way of
  // payment and the amount due are the payments' sum. Kinds are the papers'.
  const QString taken = "round(coalesce((select sum(p.JFJE00) from ZY_BRJFB0 p where p.JKBID0 = h.JKDH00), 0), 2)";
  for (const QString& total :
       {QString("round(h.XJJE00 + h.ZZJE00 + h.YHKJE0 + h.WXZF00 + h.ZFBZF0, 2)"),
        QString("round(coalesce((select sum(m.XMJE00) from BM_JKMXB0 m where m.JKDH00 = h.JKDH00), 0), 2)"),
        QString("round((select k.XMJE00 from BM_JKKJMX k where k.JKDH00 = h.JKDH00 and k.XMBH00 = '24'), 2)")}) {
    SCOPED_TRACE(total.toStdString());
    EXPECT_EQ(count("select count(*) from BM_JKB000 h where " + total + " <> " + taken), 0);
  }
  EXPECT_GT(count("select count(*) from BM_JKMXB0"), 0);
  EXPECT_EQ(count("select count(*) from BM_JKPJMX"),
            count("select count(*) from (select distinct JKDID0, PLBH00 from ZY_PJSYQK where JKDID0 <> 0) k"));

  // The hand-ins in the order of their days, as text: the same on both engines.
  QStringList text;
  QSqlQuery h = db().select("select h.JKDH00, h.JKRQ00, h.SFY000, h.PJXH00, h.XJJE00, "
                            "(select count(*) from ZY_BRJFB0 p where p.JKBID0 = h.JKDH00), "
                            "(select count(*) from ZY_PJSYQK q where q.JKDID0 = h.JKDH00) "
                            "from BM_JKB000 h order by h.JKRQ00, h.SFY000");
  while (h.next()) {
    QStringList row{h.value(1).toString().trimmed(), h.value(2).toString(), h.value(3).toString().trimmed(),
                    Money::fromVariant(h.value(4)).toString(2), h.value(5).toString(), h.value(6).toString()};
    QSqlQuery k = db().select("select XMBH00, XMJE00, BEIZHU from BM_JKKJMX where JKDH00 = :jk order by XMXH00",
                              {{":jk", h.value(0)}});
    while (k.next())
      row << k.value(0).toString().trimmed() + "=" + Money::fromVariant(k.value(1)).toString(2) + ":" +
                 k.value(2).toString().trimmed();
    text << row.join(',');
  }
  ASSERT_FALSE(text.isEmpty());
  static std::map<Engine, QStringList> byEngine;
  byEngine[engine()] = text;
  for (const auto& [other, its] : byEngine) EXPECT_EQ(its, text) << "differs from the other engine's";
}

// Nothing is paid, printed or settled after the data's last day, whatever
// the seed: a stay admitted the day before asked for its third payment the
// day after, on a day no cashier works.
TEST(DemoScaleGeneration, NothingIsDatedAfterTheLastDay) {
  struct LastDates : schema::ScaleSink {
    std::map<int, int> dateColumn;  // table -> its date column
    std::map<QString, QString> latest;
    LastDates() {
      const QList<schema::ScaleTable>& tables = schema::ScaleTables();
      for (int t = 0; t < tables.size(); ++t)
        for (const char* column : {"JFRQ00", "DYRQ00", "JZRQ00"})
          if (tables[t].columns.contains(column)) dateColumn[t] = int(tables[t].columns.indexOf(column));
    }
    void row(int table, const QVariantList& values) override {
      const auto c = dateColumn.find(table);
      if (c == dateColumn.end()) return;
      QString& last = latest[schema::ScaleTables()[table].name];
      last = std::max(last, values[c->second].toString());
    }
  };
  for (quint64 seed = 1; seed <= 10; ++seed) {
    SCOPED_TRACE(seed);
    schema::ScaleOptions o;
    o.scale = 0.02;
    o.seed = seed;
    LastDates sink;
    schema::GenerateScaleData(o, sink);
    ASSERT_EQ(sink.latest.size(), 3u);
    for (const auto& [table, day] : sink.latest) EXPECT_LE(day.toStdString(), "20261214") << table.toStdString();
  }
}

HIS_INSTANTIATE_DB_TEST(DemoScaleTest);

}  // namespace
}  // namespace his::charges
