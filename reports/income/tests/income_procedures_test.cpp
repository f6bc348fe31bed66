// The income reports' procedures on a small set of charges whose figures are
// counted by hand: the ward income by invoice and accounting items (parts,
// patient kinds, wards with departments, branches, by stay, admissions and
// bed-days, the column map and its levels), the item lists by charge and by
// settlement date (two items a line, one a line, payment kinds, categories,
// the set-up items), the fire-brigade and police list and the set-up check.
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <map>
#include <memory>

#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "reports/income/income_lines.h"
#include "testing/db_fixture.h"

// Calls the inpatient income procedures by name and compares the batches they write with sums
// worked out by hand from five seeded stays. The usual path is the same throughout: fill a map of
// default arguments, apply a case's overrides, execute, read the rows back under the returned
// batch number, format them as text and roll back. Since the runs share that pattern, the seeds
// and a test's own changes have to be committed beforehand. A refused call is returned as a single
// "refused:" row, so failures sit in the same tables as figures. Two tests use a second connection
// and commit, to show that batches stay apart by their number alone.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace his::income {
namespace {

// Seven stays and their charges of 2031-01-07 and 08 (the ward income's and
// the lists' period) and of 2032 (the fire-brigade and police patients):
//   A 7001 medical ward 301, self-pay, admitted 01-05, in hospital
//     01-07 10:00  bed 30.00, saline (western drug) 4.20          dept 201
//     01-08 09:00  ECG 25.00, bed 30.00 of which 10.00 reduced    dept 201
//     01-10 09:00  bed 30.00 (after the period)
//   B 7002 surgical ward 302, city-insured, 01-06 to 01-08, settled 01-08
//     15:00, 11.00 of it paid at the desk
//     01-07 11:00  bed 30.00 (6 self, 24 billed), Danshen pills (patent)
//                  25.00 (5 self, 20 billed)                      dept 202
//   C 7003 medical ward 301, province-insured, admitted 01-01, in hospital
//     01-07 12:00  saline 8.40, ordered by ward 302 and the east branch's
//                  department 299
//   D 7004 fire brigade (14/XF), discharged 2032-01-08
//     2032-01-06   bed 30.00
//   E 7005 police (14/GA), in hospital
//     2032-01-07   ECG 25.00
class IncomeProceduresTest : public his::testing::DbTest {
 protected:
  // Reference data comes first, then stays, then documents, and the settlement of stay 7002 last,
  // because it updates lines that must already exist.
  void SetUp() override {
    DbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    db().exec("insert into XT_YYXX00 (YYID00, YYMC00, YYJC00) values ('1002', '东院', '东院')");
    // Department 299 belongs to branch 1002. The single line ordered by it, 8.40, is what the
    // cases limited to the east branch must find.
    db().exec("insert into BM_BMBM00 (BMBH00, BMMC00, YYID00, BMXZ00) values (299, '东院内科', '1002', '1')");
    db().exec("insert into BM_BRFBB0 (FBBH00, FBMC00, SFYX00) values (14, '消防公安', 'Y')");
    // Fee category 14 is split into two insurance categories, so a run can be limited to the whole
    // category or to one of the two.
    db().exec("insert into IC_YBBRLB (YBLB00, FBBH00, YBMC00, YBZXLB, PXH000) values ('XF', 14, '消防', 'XF', 14)");
    db().exec("insert into IC_YBBRLB (YBLB00, FBBH00, YBMC00, YBZXLB, PXH000) values ('GA', 14, '公安', 'GA', 15)");
    stay(7001, 301, 1, "0", "20310105", "");
    stay(7002, 302, 3, "01", "20310106", "20310108");
    stay(7003, 301, 3, "02", "20310101", "");
    stay(7004, 301, 14, "XF", "20320101", "20320108");
    stay(7005, 302, 14, "GA", "20320101", "");
    document(7001, "20310107", "10:00:00", {{1, "30.00", "30.00", "0", "0", 201, 0}, {26, "4.20", "4.20", "0", "0", 201, 0}});
    // The parts of a line add up to its total: the second bed is 30.00 = 20.00 self-paid + 0
    // billed + 10.00 reduced. The cases by part rely on this.
    document(7001, "20310108", "09:00:00", {{6, "25.00", "25.00", "0", "0", 201, 0}, {1, "30.00", "20.00", "0", "10.00", 201, 0}});
    document(7001, "20310110", "09:00:00", {{1, "30.00", "30.00", "0", "0", 201, 0}});
    document(7002, "20310107", "11:00:00", {{1, "30.00", "6.00", "24.00", "0", 202, 302}, {30, "25.00", "5.00", "20.00", "0", 202, 302}});
    // The ordering ward differs from the ward of the stay: 7003 lies in 301, but the line names
    // 302. This line tells crediting by order apart from crediting by stay.
    document(7003, "20310107", "12:00:00", {{26, "8.40", "8.40", "0", "0", 299, 302}});
    document(7004, "20320106", "10:00:00", {{1, "30.00", "30.00", "0", "0", 201, 0}});
    document(7005, "20320107", "10:00:00", {{6, "25.00", "25.00", "0", "0", 202, 0}});
    // The settlement's 55 is the bed 30.00 plus the pills 25.00. The 11 paid at the desk is the
    // self-paid part, 6.00 + 5.00.
    db().exec("insert into ZY_JZB000 (JZDH00, ZYID00, BRID00, HJJE00, JZRQ00, JZSJ00) values (9002, 7002, 7002, 55,"
              " '20310108', '15:00:00')");
    db().exec("insert into ZY_BRJFB0 (DJH000, BRID00, ZYID00, JFLBID, JFJE00, ZFFS00, JZDH00, JFRQ00, JFSJ00) values"
              " (9003, 7002, 7002, 0, 11, 1, 9002, '20310108', '15:00:00')");
    // Both the lines and their heads are moved from settlement number 0, unsettled, to 9002.
    // Leaving one of them at 0 would make the same charge settled in one table and open in the
    // other.
    db().exec("update ZY_FYMX00 set JZDH00 = 9002 where ZYID00 = 7002");
    db().exec("update ZY_BRFY00 set JZDH00 = 9002 where ZYID00 = 7002");
    // The helpers below end in a rollback; uncommitted seeds would disappear after the first case
    // of a table.
    db().commit();
  }

  // Writes one stay whose stay number and patient number are the same. The department follows from
  // the ward, 201 for ward 301 and 202 otherwise. An empty discharge date gives a null date and
  // time and state "2"; a filled one gives 10:00:00 and state "4".
  void stay(qint64 id, int ward, int fee, const char* category, const char* admitted, const char* discharged) {
    db().exec("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, XM0000, FBBH00, YBLB00, RYRQ00, RYSJ00, CYRQ00, CYSJ00,"
              " RYBQ00, DQBQ00, DQKS00, BRZT00) values (:z, :z2, :no, :name, :fb, :lb, :in, '09:00:00', :out, :outTime, :w, :w2,"
              " :k, :state)",
              {{":z", id}, {":z2", id}, {":no", QString::number(id)}, {":name", QStringLiteral("病人%1").arg(id)},
               {":fb", fee}, {":lb", QString::fromLatin1(category)}, {":in", QString::fromLatin1(admitted)},
               {":out", *discharged ? QVariant(QString::fromLatin1(discharged)) : QVariant(QMetaType(QMetaType::QString))},
               {":outTime", *discharged ? QVariant(QStringLiteral("10:00:00")) : QVariant(QMetaType(QMetaType::QString))},
               {":w", ward}, {":w2", ward}, {":k", ward == 301 ? 201 : 202},
               {":state", *discharged ? QStringLiteral("4") : QStringLiteral("2")}});
  }
  // Money is text, so it reaches the database exactly as written. Total, self, billed and reduced
  // have to be kept consistent by whoever adds a line.
  struct Line {
    int item;
    const char *total, *self, *billed, *reduced;
    int department, ward;  // the ordering department and ward (0: none)
  };
  // Writes the lines first while adding up their totals, then the head with the sum. For the first
  // document of 7001 that is 30.00 + 4.20 = 34.20. Lines and head start unsettled, with settlement
  // number 0.
  void document(qint64 stayId, const char* day, const char* time, const std::vector<Line>& lines) {
    const qint64 doc = db().nextVal("SQ_ZY_BRJFB0_DJH000");
    Money total;
    for (const Line& l : lines) {
      // The parse result is dereferenced unchecked, so an amount in the tables above must be a
      // well-formed number.
      total += *Money::parse(QString::fromLatin1(l.total));
      // An ordering ward of 0 is bound as a typed null. The expected rows then show such a line
      // under the stay's own ward, as with the 89.20 of 7001 under 301.
      db().exec("insert into ZY_FYMX00 (MXID00, DJH000, ZYID00, BRID00, XMBH00, HJJE00, ZFJE00, JZJE00, GFJE00, KDKS00,"
                " KDBQ00, JZDH00, CZRQ00, CZSJ00) values (:m, :d, :z, :z2, :x, :t, :s, :b, :r, :k, :w, 0, :day, :time)",
                {{":m", db().nextVal("SQ_ZY_FYMX00_MXID00")}, {":d", doc}, {":z", stayId}, {":z2", stayId}, {":x", l.item},
                 {":t", QString::fromLatin1(l.total)}, {":s", QString::fromLatin1(l.self)}, {":b", QString::fromLatin1(l.billed)},
                 {":r", QString::fromLatin1(l.reduced)}, {":k", l.department},
                 {":w", l.ward ? QVariant(l.ward) : QVariant(QMetaType(QMetaType::Int))}, {":day", QString::fromLatin1(day)},
                 {":time", QString::fromLatin1(time)}});
    }
    db().exec("insert into ZY_BRFY00 (DJH000, ZYID00, BRID00, HJJE00, JZDH00, CZRQ00, CZSJ00) values (:d, :z, :z2, :t, 0, :day, :time)",
              {{":d", doc}, {":z", stayId}, {":z2", stayId}, {":t", total.toVariant()}, {":day", QString::fromLatin1(day)},
               {":time", QString::fromLatin1(time)}});
  }

  // Null becomes "-" and zero "0.00", so the expected rows separate a column no item uses from an
  // item with nothing to count.
  static QString money(const QVariant& v) { return v.isNull() ? QStringLiteral("-") : Money::fromVariant(v).toString(); }

  // The ward run's rows: "ward[/department] total drugs admissions days
  // item=amount ..." (items with an amount only), the total row last.
  QStringList wardRun(const QString& procedure, std::map<QString, QString> in, QString* map = nullptr) {
    // The defaults describe the plain run: 2031-01-07 to 01-08 by time of charge, without
    // restriction. A case then states just what it changes.
    std::map<QString, QString> args{{"AS_CKBQKS", "N"}, {"AS_KSRQ00", "20310107"}, {"AS_KSSJ00", "00:00:00"},
                                    {"AS_JSRQ00", "20310108"}, {"AS_JSSJ00", "23:59:59"}, {"AS_KSMC00", "所有病区"},
                                    {"AS_SFYB00", "0"}, {"AS_SFZY00", "0"}, {"AS_SFJZSJ", "Y"}, {"AS_JZLB00", "0"},
                                    {"AS_YYID00", "0"}};
    // Assignment by key replaces a default, so an override has to be spelled exactly like it; a
    // different spelling would add a further parameter instead.
    for (auto& [k, v] : in) args[k] = v;
    StoredProc p(db(), procedure);
    for (auto& [k, v] : args) p.set(k, v);
    p.exec();
    // The message becomes the one row returned. The rollback comes first so the next case starts
    // in a fresh transaction even after an error.
    if (!p.succeeded()) {
      db().rollback();
      return {QStringLiteral("refused: ") + p.userMessage()};
    }
    // The two ward procedures keep the drug sum, admissions and bed-days in different columns;
    // this flag selects the columns so both can share the formatting below.
    const bool accounting = procedure == QLatin1String("SP_ZY_ZYHSSR_RBB000");
    if (map) {
      // The column map is written under a second batch number, AD_ID0001, and has to be read
      // before the rollback at the end removes it.
      QSqlQuery m = db().select("select BH0000, GHKSBH, GHKSMC from BM_GHKSTJ_KSDY00 where ID0000 = :id order by BH0000",
                                {{":id", p.get("AD_ID0001")}});
      QStringList cols;
      while (m.next()) cols << m.value(0).toString() + "/" + m.value(1).toString() + "=" + m.value(2).toString();
      *map = cols.join(' ');
    }
    QStringList items;
    // Builds the names SFXM01 to SFXM30; the padding to two digits is needed for the first nine to
    // match the columns.
    for (int n = 1; n <= 30; ++n) items << QStringLiteral("SFXM%1").arg(n, 2, 10, QLatin1Char('0'));
    // Ordering by ward and then department keeps the total, key 999999, at the end. The first six
    // columns are fixed and the item columns follow them.
    QSqlQuery q = db().select(QStringLiteral("select BMBH00, SFXM99, XMHJ00, %1, %2, %3, %4 from BM_YYSFTJ where ID0000 = :id"
                                             " order by BMBH00, SFXM99")
                                  .arg(accounting ? "SFXM111" : "YPHJ00", accounting ? "SFXM101" : "SFXM66",
                                       accounting ? "SFXM102" : "SFXM77", items.join(", ")),
                              {{":id", p.get("AD_ID0000")}});
    QStringList out;
    while (q.next()) {
      QString key = q.value(0).toString();
      // The department is added just when the run splits wards by department, giving "301/201" in
      // place of "301".
      if (!q.value(1).isNull()) key += "/" + QString::number(qRound64(q.value(1).toDouble()));
      QStringList row{key, money(q.value(2)), money(q.value(3)), QString::number(qRound(q.value(4).toDouble())),
                      QString::number(qRound(q.value(5).toDouble()))};
      // Item n sits at position 6 + n because of the six fixed columns: n = 0 reads SFXM01 and
      // prints "01=". Null and zero items are dropped, which keeps thirty columns down to the few
      // in use.
      for (int n = 0; n < items.size(); ++n)
        if (!q.value(6 + n).isNull() && !Money::fromVariant(q.value(6 + n)).isZero())
          row << items.at(n).right(2) + "=" + money(q.value(6 + n));
      out << row.join(' ');
    }
    // Discards the batch so that cases in one table do not add up in the result tables.
    db().rollback();
    return out;
  }

  // A list run's lines: "name1 amount1 | name2 amount2 | deposits cash".
  QStringList listRun(const QString& procedure, std::map<QString, QString> in) {
    std::map<QString, QString> args;
    // The fire-brigade and police procedure takes a different set of parameters and a period in
    // 2032, so it has a complete default map of its own instead of a few changes to the other one.
    if (procedure == QLatin1String("SP_ZY_VORDAXXFGA_TJ0000"))
      args = {{"AS_KSRQ00", "20320107"}, {"AS_JSRQ00", "20320108"}, {"AS_XXLB00", "0"}, {"AS_TJLB00", "0"},
              {"AS_FYFSLB", "0"}, {"AS_YBLB00", "全"}, {"AS_RQTJFS", "0"}, {"AS_BRFB00", "14"}};
    else
      args = {{"AS_KSRQ00", "20310107"}, {"AS_KSSJ00", "00:00:00"}, {"AS_JSRQ00", "20310108"}, {"AS_JSSJ00", "23:59:59"},
              {"AS_HSXMMC", "所有项目"}, {"AS_XXLB00", "0"}, {"AS_TJLB00", "0"}, {"AS_FYFSLB", "0"},
              {"AS_BRFBMC", "所有病人"}, {"AS_YYJC00", "0"}, {"AS_SFDZX0", "N"}};
    // Overrides go in after the branch above, so a case may change a default of either procedure.
    for (auto& [k, v] : in) args[k] = v;
    StoredProc p(db(), procedure);
    for (auto& [k, v] : args) p.set(k, v);
    p.exec();
    if (!p.succeeded()) {
      db().rollback();
      return {QStringLiteral("refused: ") + p.userMessage()};
    }
    // ORDER0 comes first in the sort, and the expected lists end with the total. Without this
    // order the comparison would depend on how the database happens to return rows.
    QSqlQuery q = db().select("select XMMC01, XMJE01, XMMC02, XMJE02, XMJE03, XMJE04 from BM_MZSRTJ where ID0000 = :id"
                              " order by ORDER0, XMBH01, XMBH02",
                              {{":id", p.get("AD_ID0000")}});
    QStringList out;
    while (q.next()) {
      QString line = q.value(0).toString() + " " + money(q.value(1));
      // The second half is printed when it has a name. A line with an odd item left over, or in a
      // list with one item a line, therefore shows one name and amount before the two payment
      // figures.
      if (!q.value(2).toString().isEmpty()) line += " | " + q.value(2).toString() + " " + money(q.value(3));
      line += " | " + money(q.value(4)) + " " + money(q.value(5));
      out << line;
    }
    db().rollback();
    return out;
  }
};

// Changes one filter at a time against the plain run, so a wrong figure points at the filter that
// caused it.
TEST_P(IncomeProceduresTest, TheWardIncomeCountsEachWardsLinesPartsAndStays) {
  struct Case {
    const char* what;
    std::map<QString, QString> in;
    QStringList rows;
  };
  // Plain run: 301 has 30.00 + 4.20 + 25.00 + 30.00 = 89.20. Ward 302 has 55.00 of stay 7002 and
  // the 8.40 it ordered for 7003, so 63.40; together 152.60. The parts must add up to that:
  // self-paid 98.60, billed 44.00 and reduced 10.00. In the one-minute case the document of
  // exactly 11:00:00 is counted, so the end time is inclusive.
  const Case cases[] = {
      {"every line of the period, by ward (a line ordered by another ward counts there)",
       {},
       {"301 89.20 4.20 1 1 01=60.00 03=25.00 09=4.20", "302 63.40 33.40 2 2 01=30.00 09=8.40 10=25.00",
        "999999 152.60 37.60 3 3 01=90.00 03=25.00 09=12.60 10=25.00"}},
      {"the self-paid part", {{"AS_JZLB00", "1"}},
       {"301 79.20 4.20 1 1 01=50.00 03=25.00 09=4.20", "302 19.40 13.40 2 2 01=6.00 09=8.40 10=5.00",
        "999999 98.60 17.60 3 3 01=56.00 03=25.00 09=12.60 10=5.00"}},
      {"the billed part", {{"AS_JZLB00", "2"}},
       {"301 0.00 0.00 1 1", "302 44.00 20.00 2 2 01=24.00 10=20.00", "999999 44.00 20.00 3 3 01=24.00 10=20.00"}},
      {"the reductions", {{"AS_JZLB00", "3"}},
       {"301 10.00 0.00 1 1 01=10.00", "302 0.00 0.00 2 2", "999999 10.00 0.00 3 3 01=10.00"}},
      {"insured stays only", {{"AS_SFYB00", "1"}},
       {"302 63.40 33.40 2 2 01=30.00 09=8.40 10=25.00", "999999 63.40 33.40 2 2 01=30.00 09=8.40 10=25.00"}},
      {"discharged stays only", {{"AS_SFZY00", "2"}},
       {"302 55.00 25.00 1 1 01=30.00 10=25.00", "999999 55.00 25.00 1 1 01=30.00 10=25.00"}},
      {"one ward by name", {{"AS_KSMC00", "外科病区"}},
       {"302 63.40 33.40 2 2 01=30.00 09=8.40 10=25.00", "999999 63.40 33.40 2 2 01=30.00 09=8.40 10=25.00"}},
      {"the east branch: its department's lines", {{"AS_YYID00", "1002"}},
       {"302 8.40 8.40 1 1 09=8.40", "999999 8.40 8.40 1 1 09=8.40"}},
      {"wards with their ordering departments", {{"AS_CKBQKS", "Y"}},
       {"301/201 89.20 4.20 1 1 01=60.00 03=25.00 09=4.20", "302/202 55.00 25.00 1 1 01=30.00 10=25.00",
        "302/299 8.40 8.40 1 1 09=8.40", "999999 152.60 37.60 3 3 01=90.00 03=25.00 09=12.60 10=25.00"}},
      {"by stay: those in hospital at the start, charged up to it (the end unused)",
       {{"AS_SFJZSJ", "N"}, {"AS_KSSJ00", "10:30:00"}, {"AS_JSRQ00", "20990101"}},
       {"301 34.20 4.20 1 2 01=30.00 09=4.20", "999999 34.20 4.20 1 2 01=30.00 09=4.20"}},
      {"a period of one minute cuts at its times", {{"AS_KSSJ00", "10:59:00"}, {"AS_JSRQ00", "20310107"}, {"AS_JSSJ00", "11:00:00"}},
       {"302 55.00 25.00 1 1 01=30.00 10=25.00", "999999 55.00 25.00 1 1 01=30.00 10=25.00"}},
      {"an empty period still has its total row", {{"AS_KSRQ00", "20300101"}, {"AS_JSRQ00", "20300102"}},
       {"999999 - - 0 0"}},
      {"an unknown ward is refused", {{"AS_KSMC00", "无此病区' or '1'='1"}}, {"refused: 病区名称不正确!"}},
      {"a malformed period is refused", {{"AS_KSRQ00", "2031-01-07"}}, {"refused: 统计时间不正确!"}},
  };
  // The by-stay case starts at 10:30 on 01-07. The 10:00 document of 7001 gives 34.20, while those
  // of 11:00 and 12:00 are too late; the end date of 2099 changes nothing. The empty period
  // returns null sums, hence "- -" beside counts of 0. The ward name containing a quote must be
  // refused as an unknown name, not read as part of a condition.
  for (const Case& c : cases) EXPECT_EQ(wardRun("SP_ZY_ZYBQSR_RBB000", c.in), c.rows) << c.what;
}

TEST_P(IncomeProceduresTest, TheWardIncomeByAccountingItemsMapsTheItemsOfEachLevel) {
  // The saline becomes a second-level item under the drugs: level 1 still
  // counts it under "09", level 2 under its own "0901".
  db().exec("insert into BM_YYHSXM (HSXMID, BH0000, HSXMMC) values (90, '0901', '西药')");
  // Moves just the saline, item 26. The pills, item 30, stay directly under "09", so the two
  // levels must give different columns.
  db().exec("update BM_YYSFXM set HSXMID = 90 where SFXMID = 26");
  db().commit();
  QString map;
  // At level 1 the columns are numbered without gaps and the map tells their codes: column 03
  // stands for "09". For ward 302 it holds the saline 8.40 and the pills 25.00, together 33.40.
  EXPECT_EQ(wardRun("SP_ZY_ZYHSSR_RBB000", {{"AS_TJLB00", "1"}}, &map),
            (QStringList{"301 89.20 4.20 1 1 01=60.00 02=25.00 03=4.20", "302 63.40 33.40 2 2 01=30.00 03=33.40",
                         "999999 152.60 37.60 3 3 01=90.00 02=25.00 03=37.60"}));
  EXPECT_EQ(map, "01/1=01 02/2=03 03/3=09");
  // At level 2 the same 33.40 splits into 25.00 left under "09" in column 03 and 8.40 under "0901"
  // in column 04. Row totals and the drug sum do not change with the level.
  EXPECT_EQ(wardRun("SP_ZY_ZYHSSR_RBB000", {{"AS_TJLB00", "2"}}, &map),
            (QStringList{"301 89.20 4.20 1 1 01=60.00 02=25.00 04=4.20", "302 63.40 33.40 2 2 01=30.00 03=25.00 04=8.40",
                         "999999 152.60 37.60 3 3 01=90.00 02=25.00 03=25.00 04=12.60"}));
  EXPECT_EQ(map, "01/1=01 02/2=03 03/3=09 04/4=0901");
  // Levels 1 and 2 are accepted above; 3 must be refused and not quietly treated as one of them.
  EXPECT_EQ(wardRun("SP_ZY_ZYHSSR_RBB000", {{"AS_TJLB00", "3"}}), QStringList{"refused: 统计项目级别不正确!"});
}

// The last two figures of a line are what deposits and cash covered. Unsettled charges appear in
// the amounts but in neither of these.
TEST_P(IncomeProceduresTest, TheIncomeListsPutTwoItemsALineAndSplitWhatWasPaid) {
  struct Case {
    const char* what;
    const char* procedure;
    std::map<QString, QString> in;
    QStringList lines;
  };
  // In the first case bed 90.00 and examination 25.00 share a line whose cash is 30.00, the
  // settled bed of stay 7002. The drugs' line has 12.60 and 25.00 with cash 25.00, so the total is
  // 152.60 with 55.00 paid. The billed run lists one item a line and keeps items whose billed part
  // is 0.00. Ending at 14:59:59 misses the 15:00 settlement and leaves a total of zero.
  const Case cases[] = {
      {"by charge date, two a line; the settled lines' desk payment is cash", "SP_ZY_ZYFPSR_TJ0000", {},
       {"床位费 90.00 | 检查费 25.00 | 0.00 30.00", "西药费 12.60 | 中成药费 25.00 | 0.00 25.00", "合计 152.60 | 0.00 55.00"}},
      {"by settlement date: the settled lines only", "SP_ZY_ZYFPSR_TJJZRQ", {},
       {"床位费 30.00 | 中成药费 25.00 | 0.00 55.00", "合计 55.00 | 0.00 55.00"}},
      {"a settlement outside the period counts nothing", "SP_ZY_ZYFPSR_TJJZRQ", {{"AS_JSSJ00", "14:59:59"}, {"AS_JSRQ00", "20310108"}},
       {"合计 0.00 | 0.00 0.00"}},
      {"the billed part, one item a line", "SP_ZY_ZYFPSR_TJ0000", {{"AS_FYFSLB", "2"}},
       {"床位费 24.00 | 0.00 24.00", "检查费 0.00 | 0.00 0.00", "西药费 0.00 | 0.00 0.00", "中成药费 20.00 | 0.00 20.00",
        "合计 44.00 | 0.00 44.00"}},
      {"paid at the desk only", "SP_ZY_ZYFPSR_TJ0000", {{"AS_TJLB00", "1"}},
       {"床位费 30.00 | 中成药费 25.00 | 0.00 55.00", "合计 55.00 | 0.00 55.00"}},
      {"paid from deposits only", "SP_ZY_ZYFPSR_TJ0000", {{"AS_TJLB00", "2"}}, {"合计 0.00 | 0.00 0.00"}},
      {"one insurance category by name", "SP_ZY_ZYFPSR_TJ0000", {{"AS_BRFBMC", "市医保"}},
       {"床位费 30.00 | 中成药费 25.00 | 0.00 55.00", "合计 55.00 | 0.00 55.00"}},
      {"a typed quote is a name like any other", "SP_ZY_ZYFPSR_TJ0000", {{"AS_BRFBMC", "市医保' or '1'='1"}},
       {"合计 0.00 | 0.00 0.00"}},
      {"the east branch by its short name", "SP_ZY_ZYFPSR_TJ0000", {{"AS_YYJC00", "东院"}},
       {"西药费 8.40 | 0.00 0.00", "合计 8.40 | 0.00 0.00"}},
      {"an unknown short name is refused", "SP_ZY_ZYFPSR_TJ0000", {{"AS_YYJC00", "西院"}}, {"refused: 医院简称不正确!"}},
      {"the set-up's accounting items in their serial order", "SP_ZY_ZYFPSR_TJ0000", {{"AS_XXLB00", "1"}},
       {"床位 90.00 | 检查 25.00 | 0.00 30.00", "药品 37.60 | 0.00 25.00", "合计 152.60 | 0.00 55.00"}},
      {"one set-up item", "SP_ZY_ZYFPSR_TJ0000", {{"AS_XXLB00", "1"}, {"AS_HSXMMC", "药品(09)"}},
       {"药品 37.60 | 0.00 25.00", "合计 37.60 | 0.00 25.00"}},
      {"one set-up item paid at the desk: one a line", "SP_ZY_ZYFPSR_TJ0000",
       {{"AS_XXLB00", "1"}, {"AS_HSXMMC", "床位(01)"}, {"AS_TJLB00", "1"}},
       {"床位 30.00 | 0.00 30.00", "合计 30.00 | 0.00 30.00"}},
      {"the fire brigade and police by charge date", "SP_ZY_VORDAXXFGA_TJ0000", {},
       {"检查费 25.00 | 0.00 0.00", "合计 25.00 | 0.00 0.00"}},
      {"by discharge date: the discharged stay's lines whenever charged", "SP_ZY_VORDAXXFGA_TJ0000", {{"AS_RQTJFS", "1"}},
       {"床位费 30.00 | 0.00 0.00", "合计 30.00 | 0.00 0.00"}},
      {"one insurance category of the fee category", "SP_ZY_VORDAXXFGA_TJ0000", {{"AS_YBLB00", "XF"}},
       {"合计 0.00 | 0.00 0.00"}},
      {"another fee category", "SP_ZY_VORDAXXFGA_TJ0000", {{"AS_BRFB00", "1"}}, {"合计 0.00 | 0.00 0.00"}},
      {"a fee category that is no number is refused", "SP_ZY_VORDAXXFGA_TJ0000", {{"AS_BRFB00", "14 or 1=1"}},
       {"refused: 病人费别不正确!"}},
  };
  // The fire-brigade cases turn on dates. From 2032-01-07 the examination of 7005 counts, while
  // the bed of 7004, charged on 01-06, does not. By discharge date it is the reverse: 7004 left on
  // 01-08, so its bed counts. Category XF by charge date therefore gives 0.00.
  for (const Case& c : cases) EXPECT_EQ(listRun(QString::fromLatin1(c.procedure), c.in), c.lines) << c.what;
}

TEST_P(IncomeProceduresTest, TheSetUpCheckFindsASetUpOutOfStep) {
  // Rolls back after reading the result, so a check leaves no open transaction behind and the next
  // change starts cleanly.
  const auto check = [&] {
    const int v = callFunction(db(), "SF_SF_CHECKHSXM").toInt();
    db().rollback();
    return v;
  };
  EXPECT_EQ(check(), 1) << "the demo's set-up lists every accounting item";
  // The new accounting item is added without touching the set-up, which puts the two out of step
  // by one entry.
  db().exec("insert into BM_YYHSXM (HSXMID, BH0000, HSXMMC) values (90, '0901', '西药')");
  db().commit();
  EXPECT_EQ(check(), 0) << "an item the set-up lacks";
  db().exec("delete from BM_YYHSXM where HSXMID = 90");
  // The extra item is removed just before, so the accounting items are as they were at the first
  // check. The 0 that follows is then due to the emptied parameter table alone.
  db().exec("delete from BM_PARAMS");
  db().commit();
  EXPECT_EQ(check(), 0) << "an empty set-up";
}

// Two workstations run the ward income at once on the server: each reads
// back only its own batch, before and after both commit.
TEST_P(IncomeProceduresTest, TwoConnectionsRunningTheWardIncomeEachSeeTheirOwnBatch) {
  // The test needs two write transactions open at the same time, which the SQLite engine does not
  // allow.
  if (engine() != Engine::PostgreSQL) GTEST_SKIP() << "one connection writes at a time on SQLite";
  std::unique_ptr<Database> other = openSecondConnection(QStringLiteral("income_second"));
  // Unlike the helpers of the fixture, this neither commits nor rolls back. The batch must stay
  // pending in its connection so that visibility can be checked before the commit.
  const auto run = [](Database& on, const char* ward) {
    StoredProc p(on, "SP_ZY_ZYBQSR_RBB000");
    p.set("AS_CKBQKS", "N").set("AS_KSRQ00", "20310107").set("AS_KSSJ00", "00:00:00").set("AS_JSRQ00", "20310108");
    p.set("AS_JSSJ00", "23:59:59").set("AS_KSMC00", QString::fromUtf8(ward)).set("AS_SFYB00", "0").set("AS_SFZY00", "0");
    p.set("AS_SFJZSJ", "Y").set("AS_JZLB00", "0").set("AS_YYID00", "0");
    p.exec();
    return p.get("AD_ID0000").toLongLong();
  };
  // Reads by batch number through a chosen connection, so the same number can be looked up from
  // both sides.
  const auto rows = [](Database& on, qint64 batch) {
    QStringList out;
    QSqlQuery q = on.select("select BMBH00, XMHJ00 from BM_YYSFTJ where ID0000 = :id order by BMBH00", {{":id", batch}});
    while (q.next()) out << q.value(0).toString() + "=" + Money::fromVariant(q.value(1)).toString();
    return out;
  };
  // The wards differ so that mixed batches would show: 89.20 belongs to 301 and 63.40 to 302.
  const qint64 mine = run(db(), "内科病区");
  const qint64 theirs = run(*other, "外科病区");
  // The numbers are handed out to two open transactions, neither of which sees the other's rows,
  // so they must not be derived from what the table already holds.
  EXPECT_NE(mine, theirs);
  EXPECT_EQ(rows(db(), mine), (QStringList{"301=89.20", "999999=89.20"}));
  EXPECT_EQ(rows(*other, theirs), (QStringList{"302=63.40", "999999=63.40"}));
  EXPECT_TRUE(rows(db(), theirs).isEmpty()) << "the other's batch is not yet there";
  db().commit();
  other->commit();
  // After both commits the rows of both runs are visible to either connection, and the batch
  // number is what keeps them apart. This second look would catch a read that had relied on
  // isolation.
  EXPECT_EQ(rows(db(), mine), (QStringList{"301=89.20", "999999=89.20"}));
  EXPECT_EQ(rows(*other, theirs), (QStringList{"302=63.40", "999999=63.40"}));
  // Ends the transactions opened by the reads, so neither connection still holds one when the test
  // finishes.
  db().rollback();
  other->rollback();
}

// The department income sharing and bonus allocation: the lines credited to
// the ward, the ordering department or the ordering doctor's group; the
// bonus leaves out the drugs and the reductions. A's doctor 3001 is in the
// medical group, B's 3002 in the surgical one, C's line names no doctor.
TEST_P(IncomeProceduresTest, TheDepartmentSharingCreditsWardsDepartmentsAndDoctorGroups) {
  db().exec("insert into ZS_YSZ000 (YSZID0, YSZMC0, XSXH00) values (1, '内科组', 1)");
  db().exec("insert into ZS_YSZ000 (YSZID0, YSZMC0, XSXH00) values (2, '外科组', 2)");
  db().exec("insert into ZS_YSZYS0 (YGBH00, YSZID0) values (3001, 1)");
  db().exec("insert into ZS_YSZYS0 (YGBH00, YSZID0) values (3002, 2)");
  // Doctors are put on the lines of 7001 and 7002 alone. The 8.40 of 7003 keeps no doctor and
  // should turn up under group 0.
  db().exec("update ZY_FYMX00 set KDYS00 = 3001 where ZYID00 = 7001");
  db().exec("update ZY_FYMX00 set KDYS00 = 3002 where ZYID00 = 7002");
  db().commit();
  // Arguments are variants here because the department and the doctor group are passed as numbers,
  // with -1 for no restriction, beside the text ones.
  const auto run = [&](std::map<QString, QVariant> in) {
    std::map<QString, QVariant> args{{"AS_KSRQ00", "20310107"}, {"AS_KSSJ00", "00:00:00"}, {"AS_JSRQ00", "20310108"},
                                     {"AS_JSSJ00", "23:59:59"}, {"AS_KSBH00", -1},         {"AS_TJLB00", "0"},
                                     {"AS_BBLB00", "0"},        {"AS_HSLB00", "1"},        {"AS_CXFS00", "0"},
                                     {"AD_YSZID0", -1}};
    for (auto& [k, v] : in) args[k] = v;
    StoredProc p(db(), "SP_ZY_ZYKSSRFCBB");
    for (auto& [k, v] : args) p.set(k, v);
    p.exec();
    if (!p.succeeded()) {
      db().rollback();
      return QStringList{QStringLiteral("refused: ") + p.userMessage()};
    }
    QSqlQuery m = db().select("select GHKSBH, GHKSMC from BM_GHKSTJ_KSDY00 where ID0000 = :id order by BH0000",
                              {{":id", p.get("AD_ID0001")}});
    QStringList map;
    while (m.next()) map << m.value(0).toString() + "=" + m.value(1).toString();
    // The column map is the first output row, so a case checks which accounting code each column
    // holds together with the figures.
    QStringList out{map.join(' ')};
    QSqlQuery q = db().select("select BMBH00, XMHJ00, SFXM01, SFXM02, SFXM03 from BM_YYSFTJ where ID0000 = :id order by BMBH00",
                              {{":id", p.get("AD_ID0000")}});
    while (q.next()) {
      // The key is read as a number and rounded, so both engines print 301 whatever numeric type
      // or decimals they return.
      QStringList row{QString::number(qRound64(q.value(0).toDouble()))};
      for (int i = 1; i <= 4; ++i) row << money(q.value(i));
      out << row.join(' ');
    }
    db().rollback();
    return out;
  };
  struct Case {
    const char* what;
    std::map<QString, QVariant> in;
    QStringList rows;
  };
  // By ward, the 8.40 that 302 ordered for 7003 is under 302. The bonus takes the drugs and
  // reductions off: 301 keeps 89.20 - 4.20 - 10.00 = 75.00, and 302 keeps 55.00 - 25.00 = 30.00,
  // the 8.40 being a drug too; 105.00 in all. For department 202 alone no examination occurs, so
  // "09" moves up to column 2 and column 3 is "-".
  const Case cases[] = {
      {"by the ward the patient lies in", {},
       {"1=01 2=03 3=09", "301 89.20 60.00 25.00 4.20", "302 63.40 30.00 0.00 33.40", "999999999 152.60 90.00 25.00 37.60"}},
      {"by the ordering department", {{"AS_CXFS00", "1"}},
       {"1=01 2=03 3=09", "201 89.20 60.00 25.00 4.20", "202 55.00 30.00 0.00 25.00", "299 8.40 0.00 0.00 8.40",
        "999999999 152.60 90.00 25.00 37.60"}},
      {"by the doctor's group; a line of no group under 0", {{"AS_CXFS00", "2"}},
       {"1=01 2=03 3=09", "0 8.40 0.00 0.00 8.40", "1 89.20 60.00 25.00 4.20", "2 55.00 30.00 0.00 25.00",
        "999999999 152.60 90.00 25.00 37.60"}},
      {"one department", {{"AS_CXFS00", "1"}, {"AS_KSBH00", 202}},
       {"1=01 2=09", "202 55.00 30.00 25.00 -", "999999999 55.00 30.00 25.00 -"}},
      {"one doctor group", {{"AS_CXFS00", "2"}, {"AD_YSZID0", 1}},
       {"1=01 2=03 3=09", "1 89.20 60.00 25.00 4.20", "999999999 89.20 60.00 25.00 4.20"}},
      {"the bonus: no drugs, no reductions", {{"AS_BBLB00", "1"}},
       {"1=01 2=03", "301 75.00 50.00 25.00 -", "302 30.00 30.00 0.00 -", "999999999 105.00 80.00 25.00 -"}},
      {"settled lines by their settlement's time", {{"AS_TJLB00", "1"}},
       {"1=01 2=09", "302 55.00 30.00 25.00 -", "999999999 55.00 30.00 25.00 -"}},
      {"a grouping out of the list", {{"AS_CXFS00", "3"}}, {"refused: 统计条件不正确!"}},
  };
  // A mapped column without lines in a row prints 0.00, as the examination does for 302, while a
  // column with no item prints "-". The difference shows whether the map or the sum is wrong.
  for (const Case& c : cases) EXPECT_EQ(run(c.in), c.rows) << c.what;
}

// The doctors' income: each ordering doctor under his group's row, a line of
// no doctor under "未指定医生" in no group, the total last; by charge or by
// settlement time.
TEST_P(IncomeProceduresTest, TheDoctorsIncomeListsEachDoctorUnderHisGroup) {
  // The groups and doctors are set up again because tests do not share their changes; each one
  // starts from the fixture's seeds.
  db().exec("insert into ZS_YSZ000 (YSZID0, YSZMC0, XSXH00) values (1, '内科组', 1)");
  db().exec("insert into ZS_YSZ000 (YSZID0, YSZMC0, XSXH00) values (2, '外科组', 2)");
  db().exec("insert into ZS_YSZYS0 (YGBH00, YSZID0) values (3001, 1)");
  db().exec("insert into ZS_YSZYS0 (YGBH00, YSZID0) values (3002, 2)");
  db().exec("update ZY_FYMX00 set KDYS00 = 3001 where ZYID00 = 7001");
  db().exec("update ZY_FYMX00 set KDYS00 = 3002 where ZYID00 = 7002");
  db().commit();
  // The basis "1" counts by time of charge and "0" by time of settlement. Level "0" gives the
  // invoice items and "1" the first-level accounting items, as the two column maps below show.
  const auto run = [&](const char* basis, const char* level) {
    StoredProc p(db(), "SP_ZY_YSHSXMSR_BB");
    p.set("AS_KSRQ00", "20310107").set("AS_KSSJ00", "00:00:00").set("AS_JSRQ00", "20310108").set("AS_JSSJ00", "23:59:59");
    p.set("AS_JSJZ00", basis).set("AS_TJLB00", QString::fromLatin1(level).toInt());
    p.exec();
    if (!p.succeeded()) {
      db().rollback();
      return QStringList{QStringLiteral("refused: ") + p.userMessage()};
    }
    QSqlQuery m = db().select("select GHKSMC from BM_GHKSTJ_KSDY00 where ID0000 = :id order by BH0000", {{":id", p.get("AD_ID0001")}});
    QStringList map;
    while (m.next()) map << m.value(0).toString();
    QStringList out{map.join(' ')};
    // BZSM05 holds the group's place as text: "0001", "0002", then "9998" for the ungrouped and
    // "9999" for the total. Within a group the key -1 of the group row sorts before the doctors,
    // and before the 0 of a line with no doctor.
    QSqlQuery q = db().select("select BMBH00, BZSM01, BZSM02, BZSM05, XMHJ00, YPHJ00, SFXM98, SFXM01, SFXM02, SFXM03, SFXM04"
                              " from BM_YYSFTJ where ID0000 = :id order by BZSM05, BMBH00",
                              {{":id", p.get("AD_ID0000")}});
    while (q.next()) {
      QStringList row{QString::number(qRound64(q.value(0).toDouble())), q.value(1).toString(), q.value(2).toString(),
                      q.value(3).toString(), money(q.value(4)), money(q.value(5)), QString::number(qRound(q.value(6).toDouble()))};
      for (int i = 7; i <= 10; ++i) row << money(q.value(i));
      out << row.join(' ');
    }
    db().rollback();
    return out;
  };
  // A group row repeats the sum of its doctors: 89.20 for 3001, 55.00 for 3002 and 8.40 for the
  // line without a doctor, making 152.60. Texts that are empty leave two spaces, as after 内科组,
  // where a doctor's row has his department.
  EXPECT_EQ(run("1", "0"),
            (QStringList{"01 03 09 10",
                         "-1 内科组  0001 89.20 4.20 0 60.00 25.00 4.20 0.00",
                         "3001 李明 内科 0001 89.20 4.20 0 60.00 25.00 4.20 0.00",
                         "-1 外科组  0002 55.00 25.00 1 30.00 0.00 0.00 25.00",
                         "3002 张华 外科 0002 55.00 25.00 1 30.00 0.00 0.00 25.00",
                         "-1 未分组  9998 8.40 8.40 0 0.00 0.00 8.40 0.00",
                         "0 未指定医生  9998 8.40 8.40 0 0.00 0.00 8.40 0.00",
                         "999999999 合计  9999 152.60 37.60 1 90.00 25.00 12.60 25.00"}));
  // With the first-level items there are two columns, bed 30.00 and drugs 25.00, and the two
  // unused ones print "-". The unsettled stays drop out with their doctors and groups.
  EXPECT_EQ(run("0", "1"),
            (QStringList{"01 09", "-1 外科组  0002 55.00 25.00 1 30.00 25.00 - -",
                         "3002 张华 外科 0002 55.00 25.00 1 30.00 25.00 - -", "999999999 合计  9999 55.00 25.00 1 30.00 25.00 - -"}))
      << "by settlement time: the settled stay only";
  EXPECT_EQ(run("2", "0"), QStringList{"refused: 统计条件不正确!"});
}

// The transferred stays: A's ECG ordered by the surgical ward makes his
// stay a transfer, a row for each of his wards; the stays of one ward are
// left out.
TEST_P(IncomeProceduresTest, TheTransferredStaysListEachStaysWards) {
  // The examination of 7001 changes hands from the stay's own ward to 302, so the 89.20 must split
  // into two rows without changing its sum.
  db().exec("update ZY_FYMX00 set KDBQ00 = 302 where ZYID00 = 7001 and XMBH00 = 6");
  db().commit();
  StoredProc p(db(), "SP_ZY_BQHSXMSR_ZQBR00");
  p.set("AS_KSRQ00", "20310107").set("AS_KSSJ00", "00:00:00").set("AS_JSRQ00", "20310108").set("AS_JSSJ00", "23:59:59");
  // Here the level is passed as a number and not as text, unlike the basis beside it.
  p.set("AS_JSJZ00", "1").set("AS_TJLB00", 0);
  p.exec();
  ASSERT_TRUE(p.succeeded()) << p.userMessage().toStdString();
  // Sorting by SFXM99, the ward, brings 301 before 302 and the total's 999999999 to the end.
  QSqlQuery q = db().select("select BMBH00, SFXM99, BZSM01, SFXM100, XMHJ00, YPHJ00, SFXM01, SFXM02, SFXM03 from BM_YYSFTJ"
                            " where ID0000 = :id order by SFXM99, BMBH00",
                            {{":id", p.get("AD_ID0000")}});
  QStringList rows;
  while (q.next()) {
    QStringList row{QString::number(qRound64(q.value(0).toDouble())), QString::number(qRound64(q.value(1).toDouble())),
                    q.value(2).toString(), q.value(3).isNull() ? "-" : QString::number(qRound(q.value(3).toDouble()))};
    for (int i = 4; i <= 8; ++i) row << money(q.value(i));
    rows << row.join(' ');
  }
  db().rollback();
  // Ward 301 keeps two beds and the saline, 60.00 + 4.20 = 64.20, and 302 gets the examination,
  // 25.00. Stay 7003 is absent although it lies in 301 and was charged from 302: its one line
  // names a single ward.
  EXPECT_EQ(rows, (QStringList{"7001 301 在区 3 64.20 4.20 60.00 0.00 4.20", "7001 302 转出 3 25.00 0.00 0.00 25.00 0.00",
                               "0 999999999  - 89.20 4.20 60.00 25.00 4.20"}));
}

// 住院收入分科汇总: by ward, each ward's caption row over the departments
// that ordered under it, the department summary and the total; C's saline,
// ordered by the surgical ward for a patient of the medical ward, is the
// surgical ward's, or the medical ward's when the units are not credited
// (as_TXICU0 "N"). Rows: "order id kind caption total 01 03 09 10".
TEST_P(IncomeProceduresTest, TheIncomeByWardCreditsWardsAndTheirDepartments) {
  // Serves both directions of the report, wards with their departments and departments with their
  // wards; the two procedures differ in a few arguments and share the result tables.
  const auto run = [&](const QString& procedure, std::map<QString, QString> in) {
    std::map<QString, QString> args{{"as_KSRQ00", "20310107"}, {"as_KSSJ00", "00:00:00"}, {"as_JSRQ00", "20310108"},
                                    {"as_JSSJ00", "23:59:59"}, {"as_TJLB00", "0"},        {"as_KSMC00", "所有病区"},
                                    {"as_YBMC00", "所有病人"}, {"as_jzlb00", "0"},        {"as_tjlb01", "0"},
                                    {"AS_YJHSXM", "00"},       {"as_YYID00", "0"},        {"as_TXICU0", "Y"}};
    // The by-department procedure is called without the switch for crediting units and has another
    // word for "no restriction", so the defaults are adjusted before the case's overrides go in.
    if (procedure == QLatin1String("SP_ZY_KSSRMX_RBB000")) {
      args.erase("as_TXICU0");
      args["as_KSMC00"] = "所有科室";
    }
    for (auto& [k, v] : in) args[k] = v;
    StoredProc p(db(), procedure);
    for (auto& [k, v] : args) p.set(k, v);
    p.exec();
    if (!p.succeeded()) {
      db().rollback();
      return QStringList{QStringLiteral("refused: ") + p.userMessage()};
    }
    QSqlQuery m = db().select("select BH0000, GHKSMC from BM_GHKSTJ_KSDY00 where ID0000 = :id order by BH0000",
                              {{":id", p.get("ad_ID0000")}});
    QStringList map;
    while (m.next()) map << m.value(0).toString() + "=" + m.value(1).toString();
    QStringList out{map.join(' ')};
    // BEIZH1 fixes the layout: 1000000 a caption row, 1000002 the rows under it, 1000010 and
    // 1000012 the next block, 2000000 and 2000001 the summary, 9000000 the total. DYID00 then
    // orders rows inside a block.
    QSqlQuery q = db().select("select BEIZH1, DYID00, GHKS99, GHRQ00, XMHJ00, GHKS01, GHKS02, GHKS03, GHKS04 from BM_GHKSTJ"
                              " where ID0000 = :id order by BEIZH1, DYID00",
                              {{":id", p.get("ad_ID0000")}});
    while (q.next()) {
      // Empty texts and null kinds are written as "-" so that the number of fields in a row stays
      // the same and the expected strings line up.
      QStringList row{q.value(0).toString(), QString::number(qRound64(q.value(1).toDouble())),
                      q.value(2).isNull() ? "-" : QString::number(qRound(q.value(2).toDouble())),
                      q.value(3).toString().isEmpty() ? "-" : q.value(3).toString()};
      for (int i = 4; i <= 8; ++i) row << money(q.value(i));
      out << row.join(' ');
    }
    db().rollback();
    return out;
  };
  // Shared by the cases in which the four invoice items occur. Cases with fewer items state their
  // own map, because the columns are renumbered without gaps.
  const QString items = QStringLiteral("01=床位费 02=检查费 03=西药费 04=中成药费");
  struct Case {
    const char* what;
    const char* procedure;
    std::map<QString, QString> in;
    QStringList rows;
  };
  // With units credited, 302 has 55.00 + 8.40 = 63.40. With "N" the 8.40 goes to the stay's ward
  // instead: 301 becomes 89.20 + 8.40 = 97.60 and 302 falls to 55.00. The total remains 152.60 and
  // the department summary is the same in both, since only the ward side changes. For 302's
  // self-paid part the sum is 6.00 + 8.40 + 5.00 = 19.40.
  const Case cases[] = {
      {"by ward",
       "SP_ZY_BQSRMX_RBB000",
       {},
       {items, "1000000 1 - 内科病区 89.20 60.00 25.00 4.20 0.00", "1000002 201 2 - 89.20 60.00 25.00 4.20 0.00",
        "1000010 1 - 外科病区 63.40 30.00 0.00 8.40 25.00", "1000012 202 2 - 55.00 30.00 0.00 0.00 25.00",
        "1000012 299 2 - 8.40 0.00 0.00 8.40 0.00", "2000000 1 3 科室汇总 - - - - -",
        "2000001 201 3 - 89.20 60.00 25.00 4.20 0.00", "2000001 202 3 - 55.00 30.00 0.00 0.00 25.00",
        "2000001 299 3 - 8.40 0.00 0.00 8.40 0.00", "9000000 0 - 合计 152.60 90.00 25.00 12.60 25.00"}},
      {"the units not credited: the stay's ward",
       "SP_ZY_BQSRMX_RBB000",
       {{"as_TXICU0", "N"}},
       {items, "1000000 1 - 内科病区 97.60 60.00 25.00 12.60 0.00", "1000002 201 2 - 89.20 60.00 25.00 4.20 0.00",
        "1000002 299 2 - 8.40 0.00 0.00 8.40 0.00", "1000010 1 - 外科病区 55.00 30.00 0.00 0.00 25.00",
        "1000012 202 2 - 55.00 30.00 0.00 0.00 25.00", "2000000 1 3 科室汇总 - - - - -",
        "2000001 201 3 - 89.20 60.00 25.00 4.20 0.00", "2000001 202 3 - 55.00 30.00 0.00 0.00 25.00",
        "2000001 299 3 - 8.40 0.00 0.00 8.40 0.00", "9000000 0 - 合计 152.60 90.00 25.00 12.60 25.00"}},
      {"one ward by its name, the self-paid part",
       "SP_ZY_BQSRMX_RBB000",
       {{"as_KSMC00", "外科病区"}, {"as_jzlb00", "1"}},
       {"01=床位费 02=西药费 03=中成药费", "1000000 1 - 外科病区 19.40 6.00 8.40 5.00 -",
        "1000002 202 2 - 11.00 6.00 0.00 5.00 -", "1000002 299 2 - 8.40 0.00 8.40 0.00 -",
        "2000000 1 3 科室汇总 - - - - -", "2000001 202 3 - 11.00 6.00 0.00 5.00 -", "2000001 299 3 - 8.40 0.00 8.40 0.00 -",
        "9000000 0 - 合计 19.40 6.00 8.40 5.00 -"}},
      {"settled lines by their settlement's time",
       "SP_ZY_BQSRMX_RBB000",
       {{"as_TJLB00", "1"}},
       {"01=床位费 02=中成药费", "1000000 1 - 外科病区 55.00 30.00 25.00 - -", "1000002 202 2 - 55.00 30.00 25.00 - -",
        "2000000 1 3 科室汇总 - - - - -", "2000001 202 3 - 55.00 30.00 25.00 - -", "9000000 0 - 合计 55.00 30.00 25.00 - -"}},
      {"by department: the wards under each",
       "SP_ZY_KSSRMX_RBB000",
       {},
       {items, "1000000 1 - 内科 89.20 60.00 25.00 4.20 0.00", "1000002 301 2 - 89.20 60.00 25.00 4.20 0.00",
        "1000010 1 - 外科 55.00 30.00 0.00 0.00 25.00", "1000012 302 2 - 55.00 30.00 0.00 0.00 25.00",
        "1000020 1 - 东院内科 8.40 0.00 0.00 8.40 0.00", "1000022 302 2 - 8.40 0.00 0.00 8.40 0.00",
        "9000000 0 - 合计 152.60 90.00 25.00 12.60 25.00"}},
      {"first-level accounting items",
       "SP_ZY_BQSRMX_RBB000",
       {{"as_tjlb01", "1"}},
       {"01=床位 02=检查 03=药品", "1000000 1 - 内科病区 89.20 60.00 25.00 4.20 -", "1000002 201 2 - 89.20 60.00 25.00 4.20 -",
        "1000010 1 - 外科病区 63.40 30.00 0.00 33.40 -", "1000012 202 2 - 55.00 30.00 0.00 25.00 -",
        "1000012 299 2 - 8.40 0.00 0.00 8.40 -", "2000000 1 3 科室汇总 - - - - -",
        "2000001 201 3 - 89.20 60.00 25.00 4.20 -", "2000001 202 3 - 55.00 30.00 0.00 25.00 -",
        "2000001 299 3 - 8.40 0.00 0.00 8.40 -", "9000000 0 - 合计 152.60 90.00 25.00 37.60 -"}},
      {"one first-level item's second-level items (the drugs, one second-level item here)",
       "SP_ZY_BQSRMX_RBB000",
       {{"as_tjlb01", "2"}, {"AS_YJHSXM", "09"}},
       {"01=药品", "1000000 1 - 内科病区 4.20 4.20 - - -", "1000002 201 2 - 4.20 4.20 - - -",
        "1000010 1 - 外科病区 33.40 33.40 - - -", "1000012 202 2 - 25.00 25.00 - - -", "1000012 299 2 - 8.40 8.40 - - -",
        "2000000 1 3 科室汇总 - - - - -", "2000001 201 3 - 4.20 4.20 - - -", "2000001 202 3 - 25.00 25.00 - - -",
        "2000001 299 3 - 8.40 8.40 - - -", "9000000 0 - 合计 37.60 37.60 - - -"}},
      {"a name that is no ward", "SP_ZY_BQSRMX_RBB000", {{"as_KSMC00", "内科"}}, {"refused: 没有这个病区!"}},
      {"a column kind out of the list", "SP_ZY_KSSRMX_RBB000", {{"as_tjlb01", "3"}}, {"refused: 统计条件不正确!"}},
  };
  // The summary of departments appears in the by-ward batches only; by department the same lines
  // are grouped once, with the wards 301 and 302 beneath. Limiting the run to item "09" leaves one
  // column, 37.60 = 4.20 + 25.00 + 8.40.
  for (const Case& c : cases) EXPECT_EQ(run(QString::fromLatin1(c.procedure), c.in), c.rows) << c.what;

  // A ward that ordered its own lines is its own department, "本科室".
  db().exec("update ZY_FYMX00 set KDKS00 = 302 where ZYID00 = 7003");
  // run() rolls back after reading, so the changed department has to be committed before the call.
  db().commit();
  const QStringList own = run(QStringLiteral("SP_ZY_BQSRMX_RBB000"), {{"as_KSMC00", "外科病区"}});
  // The code 1000001 places the ward's own lines ahead of the ordinary departments at 1000002, and
  // 9999999990 stands in for the department number. The 8.40 is in the second column because ward
  // 302 has beds, western and patent drugs but no examination.
  EXPECT_TRUE(own.contains("1000001 9999999990 2 - 8.40 0.00 8.40 0.00 -")) << own.join('\n').toStdString();
  EXPECT_TRUE(own.contains("2000001 302 3 - 8.40 0.00 8.40 0.00 -")) << "the summary names the ward itself";
}

// 住院科室收入报表's list and cross-tab: by ordering department, executing
// department or the ordering doctor's group, each item's departments and
// subtotal, the total last; the cross-tab's rows and total.
TEST_P(IncomeProceduresTest, TheDepartmentIncomeListsItemsByDepartmentAndCrossTabulatesThem) {
  db().exec("insert into ZS_YSZ000 (YSZID0, YSZMC0, XSXH00) values (1, '内科组', 1)");
  // This time just doctor 3001 has a group. The lines of 7002 join those of 7003 in having none,
  // which the cross-tab by group shows as 0.
  db().exec("insert into ZS_YSZYS0 (YGBH00, YSZID0) values (3001, 1)");
  db().exec("update ZY_FYMX00 set KDYS00 = 3001 where ZYID00 = 7001");
  // The examination is the one item given an executing department. The other items have none and
  // must be gathered under 其 它 when the list is grouped that way.
  db().exec("update ZY_FYMX00 set ZXKS00 = 202 where XMBH00 = 6");
  db().commit();
  // Returns the executed call itself, because the callers still need its success, message and
  // batch numbers. Its transaction is left open, so list and cross have to read first and then
  // roll back.
  const auto call = [&](const char* procedure, std::map<QString, QVariant> in) {
    std::map<QString, QVariant> args{{"as_KSRQ00", "20310107"}, {"as_KSSJ00", "00:00:00"}, {"as_JSRQ00", "20310108"},
                                     {"as_JSSJ00", "23:59:59"}, {"as_TJLB00", "0"},        {"as_KSLB00", "0"},
                                     {"as_KSBH00", "-1"},       {"as_YBMC00", "所有病人"}, {"as_JZLB00", "0"},
                                     {"as_YYID00", "0"},        {"ad_YSZID0", -1}};
    for (auto& [k, v] : in) args[k] = v;
    // Held by pointer so the call can be handed out of the lambda with its output values intact.
    auto p = std::make_unique<StoredProc>(db(), procedure);
    for (auto& [k, v] : args) p->set(k, v);
    p->exec();
    return p;
  };
  const auto list = [&](std::map<QString, QVariant> in) {
    auto p = call("SP_ZY_KSSRHZ_RBB000", std::move(in));
    if (!p->succeeded()) {
      db().rollback();
      return QStringList{QStringLiteral("refused: ") + p->userMessage()};
    }
    // XMBH01 keeps an item's rows together and XMBH02 orders the departments inside it, with the
    // subtotal after them.
    QSqlQuery q = db().select("select XMMC01, XMMC02, XMJE01, XMJE02, BZ0000 from BM_MZSRTJ where ID0000 = :id"
                              " order by XMBH01, XMBH02",
                              {{":id", p->get("ad_ID0000")}});
    QStringList out;
    while (q.next())
      out << QStringList{q.value(0).toString(), q.value(1).toString(), money(q.value(2)), money(q.value(3)), q.value(4).toString()}.join('|');
    db().rollback();
    return out;
  };
  // Beds are 60.00 for 内科 and 30.00 for 外科, subtotal 90.00. Western drugs are 4.20 and 8.40,
  // subtotal 12.60. The subtotals 90.00, 25.00, 12.60 and 25.00 make 152.60.
  EXPECT_EQ(list({}), (QStringList{"床位费|内科|60.00|-|N", "床位费|外科|30.00|-|N", "床位费| 小计|90.00|-|N",
                                   "检查费|内科|25.00|-|N", "检查费| 小计|25.00|-|N", "西药费|内科|4.20|-|N",
                                   "西药费|东院内科|8.40|-|N", "西药费| 小计|12.60|-|N", "中成药费|外科|25.00|-|N",
                                   "中成药费| 小计|25.00|-|N", "合 计||152.60|-|N"}))
      << "by ordering department; a department of no code after the others";
  // At the first level the two kinds of drugs merge: 12.60 + 25.00 = 37.60. The examination is
  // under 外科, which carried it out, though 内科 ordered it.
  EXPECT_EQ(list({{"as_KSLB00", "1"}, {"as_TJLB00", "1"}}),
            (QStringList{"床位|其 它|90.00|-|N", "床位| 小计|90.00|-|N", "检查|外科|25.00|-|N", "检查| 小计|25.00|-|N",
                         "药品|其 它|37.60|-|N", "药品| 小计|37.60|-|N", "合 计||152.60|-|N"}))
      << "by executing department, first-level items";
  // The group's one reduction is 10.00 on a bed. Items the group charged without a reduction are
  // still listed at 0.00, while the pills, which it did not charge, do not appear.
  EXPECT_EQ(list({{"as_KSLB00", "2"}, {"ad_YSZID0", 1}, {"as_JZLB00", "3"}}),
            (QStringList{"床位费|内科组|10.00|-|N", "床位费| 小计|10.00|-|N", "检查费|内科组|0.00|-|N", "检查费| 小计|0.00|-|N",
                         "西药费|内科组|0.00|-|N", "西药费| 小计|0.00|-|N", "合 计||10.00|-|N"}))
      << "one doctor group's reductions";
  EXPECT_EQ(list({{"as_KSLB00", "4"}}), QStringList{"refused: 统计条件不正确!"});

  // Uses the same call with another procedure name; this one returns two batches, the figures
  // under ad_ID0000 and the column map under AD_ID0001.
  const auto cross = [&](std::map<QString, QVariant> in) {
    auto p = call("SP_ZY_KSSRHZ_RBB001", std::move(in));
    if (!p->succeeded()) {
      db().rollback();
      return QStringList{QStringLiteral("refused: ") + p->userMessage()};
    }
    QSqlQuery m = db().select("select GHKSBH, GHKSMC from BM_GHKSTJ_KSDY00 where ID0000 = :id order by BH0000",
                              {{":id", p->get("AD_ID0001")}});
    QStringList map;
    while (m.next()) map << m.value(0).toString() + "=" + m.value(1).toString();
    QStringList out{map.join(' ')};
    QSqlQuery q = db().select("select BMBH00, XMHJ00, SFXM01, SFXM02, SFXM03, SFXM04, SFXM100 from BM_YYSFTJ where ID0000 = :id"
                              " order by BMBH00",
                              {{":id", p->get("ad_ID0000")}});
    while (q.next()) {
      QStringList row{QString::number(qRound64(q.value(0).toDouble()))};
      for (int i = 1; i <= 5; ++i) row << money(q.value(i));
      // Printed as a whole number and not as money. In the expected rows it is null for
      // departments and groups and 1 on the total row.
      row << (q.value(6).isNull() ? "-" : QString::number(qRound(q.value(6).toDouble())));
      out << row.join(' ');
    }
    db().rollback();
    return out;
  };
  // Three accounting codes occur in department 201, so the fourth amount column has no item and
  // prints "-" on both rows.
  EXPECT_EQ(cross({{"as_KSBH00", 201}}), (QStringList{"1=01 2=03 3=09", "201 89.20 60.00 25.00 4.20 - -",
                                                      "999999999 89.20 60.00 25.00 4.20 - 1"}))
      << "one ordering department";
  // Group 0 takes 55.00 of stay 7002 and 8.40 of 7003, so 63.40; group 1 has the 89.20 of 7001.
  // Here the patent drugs have column 4, where group 1 shows 0.00 because the column exists.
  EXPECT_EQ(cross({{"as_KSLB00", "2"}}),
            (QStringList{"1=01 2=03 3=09 4=10", "0 63.40 30.00 0.00 8.40 25.00 -", "1 89.20 60.00 25.00 4.20 0.00 -",
                         "999999999 152.60 90.00 25.00 12.60 25.00 1"}))
      << "by doctor group, 0 the lines of no group";
}

// Two workstations run 住院收入分科汇总 at once on the server, each deleting
// its previous batch first: each reads and deletes only its own.
TEST_P(IncomeProceduresTest, TwoConnectionsRunningTheIncomeByWardEachKeepToTheirOwnBatch) {
  // As with the ward income, two uncommitted batches side by side need an engine that accepts two
  // writers.
  if (engine() != Engine::PostgreSQL) GTEST_SKIP() << "one connection writes at a time on SQLite";
  std::unique_ptr<Database> other = openSecondConnection(QStringLiteral("income_by_ward_second"));
  const auto run = [](Database& on, const char* ward) {
    StoredProc p(on, "SP_ZY_BQSRMX_RBB000");
    p.set("as_KSRQ00", "20310107").set("as_KSSJ00", "00:00:00").set("as_JSRQ00", "20310108").set("as_JSSJ00", "23:59:59");
    p.set("as_TJLB00", "0").set("as_KSMC00", QString::fromUtf8(ward)).set("as_YBMC00", "所有病人").set("as_jzlb00", "0");
    p.set("as_tjlb01", "0").set("AS_YJHSXM", "00").set("as_YYID00", "0").set("as_TXICU0", "Y");
    p.exec();
    return p.get("ad_ID0000").toLongLong();
  };
  // The total row has DYID00 = 0. "none" means the batch has no such row for this connection,
  // which is how a deleted or still invisible batch is recognised.
  const auto total = [](Database& on, qint64 batch) {
    QSqlQuery q = on.select("select XMHJ00 from BM_GHKSTJ where ID0000 = :id and DYID00 = 0", {{":id", batch}});
    return q.next() ? Money::fromVariant(q.value(0)).toString() : QStringLiteral("none");
  };
  // A batch lies in two tables under one number, figures and column map, and both have to go or
  // map rows would be left behind. The caller decides when to commit.
  const auto drop = [](Database& on, qint64 batch) {
    on.exec("delete from BM_GHKSTJ where ID0000 = :id", {{":id", batch}});
    on.exec("delete from BM_GHKSTJ_KSDY00 where ID0000 = :id", {{":id", batch}});
  };
  const qint64 mine = run(db(), "内科病区");
  const qint64 theirs = run(*other, "外科病区");
  EXPECT_NE(mine, theirs);
  EXPECT_EQ(total(db(), mine), "89.20");
  EXPECT_EQ(total(*other, theirs), "63.40");
  EXPECT_EQ(total(db(), theirs), "none") << "the other's batch is not yet there";
  // Both first batches have to be committed before the second round, so that each deletion works
  // on stored rows while the other connection's batch is visible too.
  db().commit();
  other->commit();
  // Each runs again, deleting its previous batch first, while the other's stays.
  drop(db(), mine);
  // The wards are exchanged in the second round. A stale batch would show 89.20 where 63.40 is
  // expected, so it could not pass for the new one.
  const qint64 mine2 = run(db(), "外科病区");
  drop(*other, theirs);
  const qint64 theirs2 = run(*other, "内科病区");
  db().commit();
  other->commit();
  // Checked from one connection after both commits: the two old batches are gone and the two new
  // ones are complete, so neither deletion reached the other's rows.
  EXPECT_EQ(total(db(), mine), "none");
  EXPECT_EQ(total(db(), theirs), "none");
  EXPECT_EQ(total(db(), mine2), "63.40");
  EXPECT_EQ(total(*other, theirs2), "89.20");
  db().rollback();
  other->rollback();
}

// The receivable charges by ward on 2031-01-08: what was charged before and
// not settled, charged that day, settled that day (B's stay at 15:00), and
// what stays owed at its end.
TEST_P(IncomeProceduresTest, TheReceivablesByWardFollowChargesAndSettlements) {
  StoredProc p(db(), "SP_ZY_YSBRFY_BQRBB0");
  // A period of one day makes the opening figure everything charged up to the end of 01-07 and
  // keeps the bed of 01-10 out of the result.
  p.set("AS_KSRQ00", "20310108").set("AS_KSSJ00", "00:00:00").set("AS_JSRQ00", "20310108").set("AS_JSSJ00", "23:59:59");
  p.exec();
  ASSERT_TRUE(p.succeeded()) << p.userMessage().toStdString();
  // The first four figures read are the opening balance, what was charged, what was settled and
  // the closing balance, in this order, so that a row can be checked by adding across.
  QSqlQuery q = db().select("select DYID00, GHRQ00, GHKS01, GHKS05, GHKS09, GHKS13, GHKS03, GHKS12 from BM_GHKSTJ where ID0000 = :id"
                            " order by DYID00",
                            {{":id", p.get("AD_ID0000")}});
  QStringList rows;
  while (q.next()) {
    QStringList row{QString::number(qRound64(q.value(0).toDouble())), q.value(1).toString()};
    for (int i = 2; i <= 7; ++i) row << money(q.value(i));
    rows << row.join(' ');
  }
  db().rollback();
  // Ward 301 opens with 34.20, is charged 25.00 + 30.00 and closes at 89.20. Ward 302 opens with
  // 55.00 + 8.40 = 63.40, settles 55.00 and closes at 8.40. In total 97.60 + 55.00 - 55.00 =
  // 97.60: the day's settlements equal its charges.
  EXPECT_EQ(rows, (QStringList{"301 内科病区 34.20 55.00 0.00 89.20 0.00 0.00", "302 外科病区 63.40 0.00 55.00 8.40 0.00 0.00",
                               "999999999 合计 97.60 55.00 55.00 97.60 0.00 0.00"}));
}

// A cross-tab's items take the columns given, in code order; past them they
// share the last one, "*" in the map.
TEST_P(IncomeProceduresTest, ACrossTabsItemsPastItsColumnsShareTheLastOne) {
  Binds binds;
  IncomeScope scope{"20310107", "00:00:00", "20310108", "23:59:59"};
  // Calls the building blocks directly instead of a procedure, because the test needs fewer
  // columns than there are items.
  const IncomeLines lines = ChargedIncome(scope, binds);
  ItemCrossTab t;
  // Figures and map go to different tables, and each has its own number sequence; the two batch
  // numbers need not be equal.
  t.batch = db().nextVal("SQ_BM_YYSFTJ_ID0000");
  t.mapBatch = db().nextVal("SQ_BM_GHKSTJ_ID0000");
  t.from = lines.from + ItemJoin(ItemLevel::Invoice) + lines.where;
  // Copied after ChargedIncome has been given the binds, so that the values belonging to its SQL
  // text travel with it.
  t.binds = binds;
  // A constant key puts the lines into a single row, so the result is that row and the total.
  t.key = "cast(0 as integer)";
  // The numbers need not be adjacent: the second column is SFXM87, and the map names it 87.
  t.columns = {1, 87};
  WriteItemCrossTab(db(), t);
  QSqlQuery m = db().select("select BH0000, GHKSMC from BM_GHKSTJ_KSDY00 where ID0000 = :id order by BH0000", {{":id", t.mapBatch}});
  QStringList map;
  while (m.next()) map << m.value(0).toString() + "=" + m.value(1).toString();
  EXPECT_EQ(map, (QStringList{"01=01", "87=*"}));
  QSqlQuery q = db().select("select BMBH00, SFXM01, SFXM87, XMHJ00 from BM_YYSFTJ where ID0000 = :id order by BMBH00", {{":id", t.batch}});
  QStringList rows;
  while (q.next()) rows << QStringList{QString::number(qRound64(q.value(0).toDouble())), money(q.value(1)), money(q.value(2)), money(q.value(3))}.join(' ');
  // Item 01 takes the first column with 90.00. The remaining 03, 09 and 10 share the last one:
  // 25.00 + 12.60 + 25.00 = 62.60. Nothing is lost, as 90.00 + 62.60 = 152.60.
  EXPECT_EQ(rows, (QStringList{"0 90.00 62.60 152.60", "999999999 90.00 62.60 152.60"}));
  db().rollback();
}

// Supplies the parameters the TEST_P bodies run with; the engine they are given decides whether
// the two-connection tests run or skip.
HIS_INSTANTIATE_DB_TEST(IncomeProceduresTest);

}  // namespace
}  // namespace his::income
