// his_replay_day on a small day of the demo hospital (four workstations on
// the server, one on SQLite, each followed by its one-workstation pass) in a ward
// of its own: the day runs through the desks' services, its insured
// patients through each workstation's own insurance client, and its books
// balance; a payment row deleted afterwards, or an insured settlement's
// parts or serial changed, breaks them, and the check names the rows; a
// database without the demo is refused.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <numeric>
#include <set>
#include <tuple>

#include "core/db/money.h"
#include "printing/tests/printing_test_support.h"
#include "testing/db_fixture.h"
#include "testing/test_paths.h"

namespace his {
namespace {

struct ReplayRun {
  int code = -1;
  QString out, err;
};

class ReplayDayTest : public testing::DbTest {
 protected:
  int Workstations() const { return engine() == Engine::PostgreSQL ? 4 : 1; }

  // A ward's day: 8 admissions, their deposits, charges, corrections and
  // settlements, then every desk's hand-in.
  ReplayRun Replay(const QStringList& more = {}) {
    printing::testing::InstallShippedLayouts(programDir());  // the daily bills print on them
    db().commit();
    QProcess p;
    p.start(testing::ReplayDayProgram(),
            QStringList{"--program-dir", programDir(), "--workstations", QString::number(Workstations()), "--seed", "7",
                        "--admissions", "8", "--deposits", "16", "--charge-documents", "24", "--lines", "3",
                        "--settlements", "6", "--corrections", "4"}
                << more);
    ReplayRun r;
    if (!p.waitForFinished(300000)) return r;
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
  }

  // The report's CSV rows by action (its insured stays' row and a ward's
  // bills with it): count and refused.
  std::map<QString, std::pair<int, int>> ReportCounts() {
    QFile f(QDir(programDir()).filePath("replay-report/report.csv"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    std::map<QString, std::pair<int, int>> rows;
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    for (const QString& line : lines.mid(1)) {
      const QStringList c = line.split(',');
      if (c.size() != 15) continue;
      // An action's insured stays have a row of their own.
      auto& row = rows[c[0].section(QStringLiteral(" ("), 0, 0)];
      row.first += c[1].toInt();
      row.second += c[11].toInt();
    }
    return rows;
  }
};

TEST_P(ReplayDayTest, ASmallDayRunsThroughTheDesksAndItsBooksBalance) {
  const ReplayRun r = Replay();
  ASSERT_EQ(r.code, 0) << r.out.toStdString() << r.err.toStdString();
  EXPECT_TRUE(r.out.contains(QStringLiteral("the day's books balance"))) << r.out.toStdString();
  const auto counts = ReportCounts();
  // Every operation of the plan was reported once; none of these desks said no.
  const struct {
    const char* action;
    int count;
  } expected[] = {{"admission", 8},           {"deposit", 16},          {"charge", 24},
                  {"interim settlement", 2}, {"discharge settlement", 4}, {"settlement cancel", 1},
                  {"re-settlement", 1},      {"daily bills", 3},
                  {"hand-in", 0}};
  for (const auto& e : expected) {
    SCOPED_TRACE(e.action);
    const auto it = counts.find(QString::fromLatin1(e.action));
    ASSERT_NE(it, counts.end());
    EXPECT_EQ(it->second.first, e.count == 0 ? Workstations() : e.count);
    EXPECT_EQ(it->second.second, 0);
  }
  EXPECT_EQ(counts.at("deposit refund").first + counts.at("deposit void").first, 4);
  // The day's work is in the books: its stays, settlements and hand-ins.
  EXPECT_EQ(db().scalar("select count(*) from ZY_BRXXB0 where ZYH000 like 'R007%'").toInt(), 8);
  // In a ward of their own, each in a bed of the day's 20: none shares the
  // demo's wards or beds.
  EXPECT_EQ(db().scalar("select count(*) from ZY_BRXXB0 b join BM_BMBM00 w on w.BMBH00 = b.DQBQ00 "
                        "join BM_CWK000 c on c.CH0000 = b.RYCWH0 and c.BQH000 = b.DQBQ00 "
                        "where b.ZYH000 like 'R007%' and w.BMMC00 = '回放病区' and b.RYCWH0 = 'H' || substr(b.ZYH000, 2)")
                .toInt(),
            8);
  EXPECT_EQ(db().scalar("select count(*) from BM_CWK000 where CH0000 like 'H007%'").toInt(), 20);
  // Half the charges went to the demo's own stays in hospital.
  EXPECT_GT(db().scalar("select count(*) from ZY_BRFY00 f join ZY_BRXXB0 b on b.ZYID00 = f.ZYID00 "
                        "where f.CZY000 >= 1101 and f.CZY000 < 1200 and b.ZYH000 not like 'R%'")
                .toInt(),
            0);
  // The ward's daily bills of the day, printed to a PDF: each charged
  // patient's of the day.
  const QString bills = QDir(programDir()).filePath(QStringLiteral("prints/replay-7/回放病区.pdf"));
  ASSERT_TRUE(QFile::exists(bills));
  QStringList charged;
  QSqlQuery q = db().select("select distinct b.ZYH000 from ZY_BRXXB0 b join ZY_BRFY00 f on f.ZYID00 = b.ZYID00 "
                            "where b.ZYH000 like 'R007%' order by 1");
  while (q.next()) charged << q.value(0).toString().trimmed();
  q.finish();
  EXPECT_FALSE(charged.isEmpty());
  QProcess text;
  text.start(QStringLiteral("pdftotext"), {bills, QStringLiteral("-")});
  if (text.waitForFinished(60000)) {
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    for (const QString& n : charged) EXPECT_TRUE(printed.contains(n)) << n.toStdString() << ": " << printed.toStdString();
  }
  EXPECT_EQ(db().scalar("select count(*) from ZY_BRXXB0 b join BM_BMBM00 w on w.BMBH00 = b.DQBQ00 "
                        "where w.BMMC00 = '回放病区' and b.ZYH000 not like 'R007%' and b.ZYH000 not like 'R507%'")
                .toInt(),
            0);
  EXPECT_EQ(db().scalar("select count(*) from ZY_JZB000 j join ZY_BRXXB0 b on b.ZYID00 = j.ZYID00 "
                        "where b.ZYH000 like 'R007%'")
                .toInt(),
            7);
  // The self-paying stay's interim settlement cancelled and done again (the
  // insured one's stays with the insurer).
  EXPECT_EQ(db().scalar("select count(*) from ZY_JZB000 j join ZY_BRXXB0 b on b.ZYID00 = j.ZYID00 "
                        "where b.ZYH000 like 'R007%' and j.QXBZ00 = '1'")
                .toInt(),
            1);
  // Every third patient insured (the day's third and sixth): registered with
  // the insurer and settled with it, each through the insurance client of
  // the workstation that did it (whose serials carry its number), the
  // fund's and the insured account's parts with the patient's making up the
  // settlement.
  EXPECT_EQ(db().scalar("select count(*) from ZY_BRXXB0 where ZYH000 like 'R007%' and FBBH00 = 3 "
                        "and YBZYH0 like 'ZYD%'")
                .toInt(),
            2);
  QSqlQuery insured = db().select(
      "select j.JZDH00, trim(j.YBDJH0), j.JZY000, j.TCJJZF, j.GRZHZF, j.ZFJE00, j.BRZJE0 from ZY_JZB000 j "
      "join ZY_BRXXB0 b on b.ZYID00 = j.ZYID00 where b.ZYH000 like 'R007%' and b.FBBH00 = 3 order by j.JZDH00");
  int insuredSettlements = 0;
  while (insured.next()) {
    ++insuredSettlements;
    const int desk = insured.value(2).toInt() - 1101;
    EXPECT_TRUE(insured.value(1).toString().startsWith(QStringLiteral("JSD%1").arg(desk, 2, 10, QLatin1Char('0'))))
        << insured.value(1).toString().toStdString() << " by desk " << desk;
    const Money fund = Money::fromVariant(insured.value(3)), account = Money::fromVariant(insured.value(4));
    EXPECT_GT(fund, Money());
    EXPECT_GT(account, Money());
    EXPECT_EQ(fund + account + Money::fromVariant(insured.value(5)), Money::fromVariant(insured.value(6)));
  }
  insured.finish();
  EXPECT_GT(insuredSettlements, 0);
  EXPECT_EQ(db().scalar("select count(*) from ZY_JZB000 j join ZY_BRXXB0 b on b.ZYID00 = j.ZYID00 "
                        "where b.ZYH000 like 'R007%' and b.FBBH00 <> 3 and coalesce(j.YBDJH0, '0') <> '0'")
                .toInt(),
            0);
  // The one-workstation pass after the day hands in on its own.
  EXPECT_EQ(db().scalar("select count(*) from BM_JKB000 where CZY000 >= 1101 and CZY000 < 1200").toInt(),
            Workstations() + 1);
  EXPECT_EQ(db().scalar("select count(*) from ZY_BRXXB0 where ZYH000 like 'R507%'").toInt(), 4);
  db().commit();
}

TEST_P(ReplayDayTest, RowsChangedAfterTheDayBreakTheBooksAndTheCheckNamesThem) {
  // This day runs on its own clock, compressed into six seconds: each
  // workstation waits for its operations' times, and its books balance too.
  const ReplayRun day = Replay({"--day-minutes", "0.1"});
  ASSERT_EQ(day.code, 0) << day.out.toStdString() << day.err.toStdString();
  QFile report(QDir(programDir()).filePath("replay-report/report.md"));
  ASSERT_TRUE(report.open(QIODevice::ReadOnly));
  const QString reported = QString::fromUtf8(report.readAll());
  EXPECT_TRUE(reported.contains("compressed into 0.1 minutes"));
  EXPECT_TRUE(reported.contains("| p95 / back-to-back |")) << reported.toStdString();
  // Every timed operation of each pass is kept, with its place among its
  // workstation's: the day's as many of each action as the report counts,
  // each workstation's numbered from 1 without a gap, a time on the clock
  // for the passes that ran on one only.
  QFile ops(QDir(programDir()).filePath("replay-report/operations.csv"));
  ASSERT_TRUE(ops.open(QIODevice::ReadOnly));
  const QStringList opLines = QString::fromUtf8(ops.readAll()).split('\n', Qt::SkipEmptyParts);
  ASSERT_FALSE(opLines.isEmpty());
  EXPECT_EQ(opLines[0], "pass,workstation,action,seq,planned_ms,started_ms,ms,lock_wait_ms");
  std::map<QString, int> dayCounts;
  std::map<std::pair<QString, int>, std::vector<int>> places;
  std::map<QString, std::set<bool>> planned;  // by pass: whether its operations had a time on the clock
  for (const QString& line : opLines.mid(1)) {
    const QStringList c = line.split(',');
    ASSERT_EQ(c.size(), 8) << line.toStdString();
    if (c[0] == "day") ++dayCounts[c[2].section(QStringLiteral(" ("), 0, 0)];
    places[{c[0], c[1].toInt()}].push_back(c[3].toInt());
    planned[c[0]].insert(!c[4].isEmpty());
  }
  for (const auto& [action, counted] : ReportCounts()) EXPECT_EQ(dayCounts[action], counted.first) << action.toStdString();
  for (const auto& [desk, seen] : places) {
    std::vector<int> inOrder(seen.size());
    std::iota(inOrder.begin(), inOrder.end(), 1);
    EXPECT_EQ(seen, inOrder) << desk.first.toStdString() << " workstation " << desk.second;
  }
  const struct {
    const char* pass;
    bool onClock;
  } clocks[] = {{"day", true}, {"paced", true}, {"alone", false}, {"bills", false}};
  for (const auto& k : clocks) EXPECT_EQ(planned[k.pass], std::set<bool>{k.onClock}) << k.pass;
  // One workstation worked a day of its own at the day's pace besides the
  // one as fast as it goes, each with its stays and its hand-in.
  for (const char* stays : {"R257%", "R507%"})
    EXPECT_EQ(db().scalar("select count(*) from ZY_BRXXB0 where ZYH000 like :n", {{":n", stays}}).toInt(), 4) << stays;
  EXPECT_EQ(db().scalar("select count(*) from BM_JKB000 where CZY000 >= 1101 and CZY000 < 1200").toInt(),
            Workstations() + 2);
  // An open deposit of a stay the day did not settle, on its receipt; one
  // of the paced workstation's stays too, whose books are checked as well.
  const auto openDeposit = [this](const char* stays) {
    QSqlQuery q = db().select("select j.DJH000, j.BRID00, j.PJH000 from ZY_BRJFB0 j join ZY_BRXXB0 b on b.ZYID00 = j.ZYID00 "
                              "where b.ZYH000 like :n and j.JZDH00 = 0 and j.JFLBID = 2 and j.JFJE00 > 0 "
                              "and j.PJH000 > 0 order by j.DJH000",
                              {{":n", stays}});
    std::tuple<qint64, qint64, qint64> found{};
    if (q.next()) found = {q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toLongLong()};
    q.finish();
    return found;
  };
  const auto [payment, patient, paper] = openDeposit("R007%");
  const auto [pacedPayment, pacedPatient, pacedPaper] = openDeposit("R257%");
  ASSERT_NE(payment, 0);
  ASSERT_NE(pacedPayment, 0);
  // Two insured settlements of the day: one whose fund part is a cent more
  // than its client paid, one whose serial no client gave.
  QSqlQuery s = db().select("select j.JZDH00, trim(j.YBDJH0) from ZY_JZB000 j join ZY_BRXXB0 b on b.ZYID00 = j.ZYID00 "
                            "where b.ZYH000 like 'R007%' and coalesce(j.YBDJH0, '0') <> '0' order by j.JZDH00");
  std::vector<std::pair<qint64, QString>> insured;
  while (s.next()) insured.push_back({s.value(0).toLongLong(), s.value(1).toString()});
  s.finish();
  ASSERT_GE(insured.size(), 2u);
  for (const qint64 p : {payment, pacedPayment}) db().exec("delete from ZY_BRJFB0 where DJH000 = :d", {{":d", p}});
  db().exec("update ZY_JZB000 set TCJJZF = TCJJZF + 0.01 where JZDH00 = :n", {{":n", insured[0].first}});
  db().exec("update ZY_JZB000 set YBDJH0 = 'JSX0001' where JZDH00 = :n", {{":n", insured[1].first}});
  db().commit();

  const ReplayRun check = Replay({"--check-only"});
  EXPECT_EQ(check.code, 3) << check.out.toStdString() << check.err.toStdString();
  // The same seed is not replayed again on the demo that holds its day.
  const ReplayRun again = Replay();
  EXPECT_EQ(again.code, 1);
  EXPECT_TRUE(again.err.contains(QStringLiteral("already holds a replayed day"))) << again.err.toStdString();
  const struct {
    const char* what;
    QString named;
  } breaks[] = {
      {"the account of the deleted payment", QStringLiteral("ZY_BRZHXX BRID00=%1 ").arg(patient)},
      {"the receipt of the deleted payment", QStringLiteral("ZY_PJSYQK PJH000=%1 ").arg(paper)},
      {"the account of the paced workstation's deleted payment", QStringLiteral("ZY_BRZHXX BRID00=%1 ").arg(pacedPatient)},
      {"the receipt of the paced workstation's deleted payment", QStringLiteral("ZY_PJSYQK PJH000=%1 ").arg(pacedPaper)},
      {"the fund part changed", QStringLiteral("ZY_JZB000 JZDH00=%1 ").arg(insured[0].first)},
      {"the fund part changed: the parts no longer make up the total",
       QStringLiteral("do not make up its total\n  ZY_JZB000 JZDH00=%1 ").arg(insured[0].first)},
      {"a serial no client gave", QStringLiteral("no client gave\n  ZY_JZB000 JZDH00=%1 ").arg(insured[1].first)},
      {"the client's settlement left unbooked", QStringLiteral("settled %1").arg(insured[1].second)},
  };
  for (const auto& b : breaks) EXPECT_TRUE(check.out.contains(b.named)) << b.what << "\n" << check.out.toStdString();
}

TEST_P(ReplayDayTest, ADatabaseWithoutTheDemoIsRefused) {
  db().exec("update XT_YYXX00 set YYMC00 = '某医院' where YYID00 = '1001'");
  db().commit();
  const ReplayRun r = Replay();
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(r.err.contains(QStringLiteral("does not hold the demo hospital"))) << r.err.toStdString();
  EXPECT_EQ(db().scalar("select count(*) from ZY_BRXXB0 where ZYH000 like 'R007%'").toInt(), 0);
  db().commit();
}

HIS_INSTANTIATE_DB_TEST(ReplayDayTest);

}  // namespace
}  // namespace his
