// The insured cost windows over stays the test charged itself: the shares
// up to a moment, the cost monitor's ceiling and averages, the stays over
// the limits; every figure counted from the test's own lines.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTabBar>
#include <QTimeEdit>
#include <gtest/gtest.h>

#include "core/rights/form_registry.h"
#include "core/session/session_state.h"
#include "core/widgets/input_controls.h"
#include "reports/statistics/insured_charge_query.h"
#include "reports/statistics/insured_charge_shares.h"
#include "reports/statistics/insured_cost_monitor.h"
#include "reports/statistics/insured_over_limit.h"
#include "reports/statistics/tests/stay_statistics_support.h"
#include "testing/test_paths.h"

namespace his::statistics {
namespace {

using namespace testing_support;

// The anchor day of the data: SetUp places the admissions, discharges and documents at offsets
// from it. Several tests spell the days out as text, such as "20210310" for this day and
// "20210309" for offset -1, so moving it means moving those texts too.
const QDate kDay(2021, 3, 10);

// A stay of the test: its patient's and its own category, ward, state and
// documents (day offset from kDay, time, lines with their self-paid cents).
struct Line {
  schema::DemoLine line;
  // The self-paid part of the whole line, not of one unit. The cephalosporin line of stay 601 is
  // 1280 cents times 10, so 12800, and its 2560 makes 20 percent self-paid.
  qint64 selfPaidCents;
};
// A charge document as SetUp writes it. The order within a stay matters: the monitor tests pick
// the one with the lowest number as the first and mark it settled.
struct Document {
  int day;
  const char* time;
  QList<Line> lines;
};
// The category here goes on both the stay's row and the patient's row. State "4" also gives the
// stay a discharge day, two days before kDay; the other states leave it open.
struct CostStay {
  qint64 stay;
  const char* category;
  int ward;
  const char* state;
  QList<Document> documents;
};

// T1 city (ceiling 1000.00), T2 provincial (no ceiling), TN rural
// (ceiling 500.00), TX a category IC_YBBRLB does not have.
const CostStay kStays[] = {
    // Drugs partly self-paid; a document later that day and one the day after.
    {601, "T1", 301, "2",
     {{-1, "10:00:00", {{{1, "普通床位费", "日", 3000, 10}, 0}, {{28, "头孢曲松钠", "支", 1280, 10}, 2560}}},
      {0, "10:00:00", {{{9, "头颅CT平扫", "次", 20000, 1}, 2000}}},
      {1, "08:00:00", {{{10, "血常规", "次", 2000, 1}, 0}}}}},
    // No drugs.
    {602, "T1", 302, "2", {{-1, "10:00:00", {{{1, "普通床位费", "日", 3000, 5}, 0}}}}},
    // Charges that come to nothing.
    {603, "T2", 301, "2", {{-1, "10:00:00", {{{10, "血常规", "次", 2000, 1}, 0}, {{10, "血常规", "次", 2000, -1}, 0}}}}},
    // Rural, its drug wholly self-paid.
    {604, "TN", 302, "2",
     {{-1, "10:00:00", {{{1, "普通床位费", "日", 3000, 10}, 0}, {{30, "复方丹参滴丸", "盒", 2800, 5}, 14000}}}}},
    // A category without its IC_YBBRLB row.
    {605, "TX", 301, "2", {{-1, "10:00:00", {{{1, "普通床位费", "日", 3000, 2}, 0}}}}},
    // Discharged.
    {606, "T1", 301, "4", {{-3, "10:00:00", {{{9, "头颅CT平扫", "次", 20000, 10}, 0}}}}},
    // At the city ceiling, a cent below it, above it (two accounts).
    {611, "T1", 301, "2", {{-1, "10:00:00", {{{9, "头颅CT平扫", "次", 20000, 5}, 0}}}}},
    {612, "T1", 302, "2", {{-1, "10:00:00", {{{9, "头颅CT平扫", "次", 20000, 4}, 0}, {{12, "肝功能", "次", 19999, 1}, 0}}}}},
    {613, "T1", 302, "2", {{-1, "10:00:00", {{{9, "头颅CT平扫", "次", 20000, 7}, 0}, {{12, "肝功能", "次", 10000, 1}, 0}}}}},
};

// Charges all of kStays before each test. The expected figures further down are worked out by hand
// from that table, so a changed price, quantity, ward or category there has to be carried into the
// tests' totals, averages and lists. OverLimitTest below builds on the same data.
class InsuredCostsTest : public StayStatisticsTest {
 protected:
  void SetUp() override {
    StayStatisticsTest::SetUp();
    // A skip raised in the base SetUp only returns from that function, so this one has to stop by
    // itself before it touches a database that may not be there.
    if (IsSkipped()) return;
    // The three categories differ in two values. YBZXLB ties each to its row in the next table: T1
    // and T2 to their own names, TN to '@'. SFXNH0 is '1' for TN alone, which is the rural one. TX
    // gets no row in either table.
    db().exec("insert into IC_YBBRLB (YBLB00, FBBH00, YBMC00, YBZXLB, SFXNH0, YBBHSB) values"
              " ('T1', 3, '测试市保', 'T1', '0', ''), ('T2', 3, '测试省保', 'T2', '0', ''), ('TN', 3, '测试农合', '@', '1', '')");
    // ZYZFSX is the ceiling in whole currency units, while the lines of kStays are in cents: 1000
    // here is met by stay 611's five scans of 20000 cents. The 0 of T2 stands for no ceiling.
    db().exec("insert into BM_YBBRLB (YBZXLB, YBBRLB, YBBRMC, BRLBMC, FBBH00, ZYZFSX) values"
              " ('T1', 'C1', '测试市保', '测试市保', 3, 1000), ('T2', 'C1', '测试省保', '测试省保', 3, 0),"
              " ('@', 'C1', '测试农合', '测试农合', 3, 500)");
    for (const CostStay& s : kStays) {
      // Admission is ten days before kDay, ahead of the earliest document at offset -3. Stay 606,
      // the one in state "4", leaves at offset -2, so its document also falls before its
      // discharge.
      admit(s.stay, s.state, kDay.addDays(-10), QString::fromLatin1(s.state) == QLatin1String("4") ? kDay.addDays(-2) : QDate(),
            s.ward, "", true);
      db().exec("update ZY_BRXXB0 set YBLB00 = :lb where ZYID00 = :z",
                {{":lb", QString::fromLatin1(s.category)}, {":z", s.stay}});
      // Patient numbers are 90000 plus the stay number, which is why the account rows below name
      // patient 90613 for stay 613. The class 'C1' together with the category's YBZXLB leads to
      // the ceiling row inserted above.
      db().exec("update BM_BRXXB0 set YBLB00 = :lb, YBBRLB = 'C1' where BRID00 = :b",
                {{":lb", QString::fromLatin1(s.category)}, {":b", 90000 + s.stay}});
      for (const Document& d : s.documents) {
        QList<schema::DemoLine> lines;
        for (const Line& l : d.lines) lines << l.line;
        charge(s.stay, kDay.addDays(d.day), lines);
        // The document just charged is found again as the stay's highest number. This has to run
        // right after its charge() call: once a further document of the stay is written, the
        // highest number is that one's, and the time and self-paid amounts would land on the wrong
        // document.
        const qint64 document = db().scalar("select max(DJH000) from ZY_BRFY00 where ZYID00 = :z", {{":z", s.stay}}).toLongLong();
        db().exec("update ZY_BRFY00 set CZSJ00 = :t where DJH000 = :d", {{":t", QString::fromLatin1(d.time)}, {":d", document}});
        // A line is recognised by its item and its amount. Stay 603 has item 10 twice in one
        // document, once at 20.00 and once at -20.00, and only the amount tells them apart. Two
        // lines alike in both would end up with the self-paid amount of the later one.
        for (const Line& l : d.lines)
          db().exec("update ZY_FYMX00 set ZFJE00 = :zf where DJH000 = :d and XMBH00 = :x and HJJE00 = :je",
                    {{":zf", Money::fromCents(l.selfPaidCents).toVariant()}, {":d", document}, {":x", l.line.item},
                     {":je", Money::fromCents(l.line.priceCents * l.line.qty).toVariant()}});
      }
    }
    // A second account for the same patient could double the stay's row wherever accounts are
    // joined in. The monitor test counts T613 exactly once and divides by five stays, so a doubled
    // row shows up there.
    db().exec("insert into ZY_BRZHXX (BRID00, JFLBID, ZYE000) values (90613, 1, 0)");
    db().exec("insert into ZY_BRZHXX (BRID00, JFLBID, ZYE000) values (90613, 2, 0)");
    db().commit();
  }

  // Ends the transaction the read opened. The rows are already held in the returned set, so they
  // stay usable after the rollback.
  GridRowSet shares(InsuredShareQuery q) {
    GridRowSet rows = InsuredChargeShares(db(), q);
    db().rollback();
    return rows;
  }
  // The row of a stay ("T" + its number), its fields as texts; empty when not listed.
  static QHash<QString, QString> rowOf(const GridRowSet& rows, qint64 stay) {
    QHash<QString, QString> out;
    const int number = rows.fieldIndex(QStringLiteral("ZYH000"));
    // Fields of a second row for the same stay would overwrite those of the first, so a doubled
    // stay goes unnoticed here. stays() keeps duplicates and is the one to use for checking which
    // rows are listed.
    for (int r = 0; r < rows.rowCount(); ++r)
      if (rows.text(r, number) == QStringLiteral("T%1").arg(stay))
        for (int f = 0; f < rows.fieldCount(); ++f) out.insert(rows.field(f).name, rows.text(r, f));
    return out;
  }
  // Keeps the numbers that start with "T", so stays already in the database under other numbers do
  // not disturb the comparison. Sorting makes the expected lists independent of the order of the
  // rows, and a stay listed twice stays in twice and fails the test.
  static QStringList stays(const GridRowSet& rows) {
    QStringList out;
    const int number = rows.fieldIndex(QStringLiteral("ZYH000"));
    for (int r = 0; r < rows.rowCount(); ++r)
      if (rows.text(r, number).startsWith(QLatin1Char('T'))) out << rows.text(r, number);
    out.sort();
    return out;
  }
};

// ---- the shares up to a moment ---------------------------------------------------------------------------------

TEST_P(InsuredCostsTest, TheSharesUpToAMomentCountTheDocumentsDatedUpToIt) {
  // Stay 601's lines: bed 300.00, drug 128.00 (25.60 self-paid) the day
  // before; CT 200.00 (20.00 self-paid) at 10:00; 20.00 the next day.
  const struct {
    const char* day;
    const char* time;
    const char* all;
    const char* drugs;
    const char* drugsPaid;
    // The self-paid part of whatever is not a drug, here the 20.00 of the CT. It is 0 in the two
    // cases that end before the CT document at 10:00.
    const char* otherPaid;
    const char* shares;  // ZFBL00 YPZFBL YBBL00 YPYBBL YPFYBL
  } cases[] = {
      {"20210310", "23:59:59", "628", "128", "25.6", "20", "7.26% 20.00% 92.74% 80.00% 20.38%"},
      // The CT at 10:00 left out by its time, then by its date.
      {"20210310", "09:59:59", "428", "128", "25.6", "0", "5.98% 20.00% 94.02% 80.00% 29.91%"},
      {"20210309", "23:59:59", "428", "128", "25.6", "0", "5.98% 20.00% 94.02% 80.00% 29.91%"},
      {"20210311", "08:00:00", "648", "128", "25.6", "20", "7.04% 20.00% 92.96% 80.00% 19.75%"},
  };
  // The last case sets the moment to 08:00:00 on the next day, the very time of that day's
  // document, and expects its 20.00 in the total of 648. The comparison therefore includes the
  // moment itself.
  for (const auto& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(c.day), QLatin1String(c.time)).toStdString());
    InsuredShareQuery q;
    q.endDay = QString::fromLatin1(c.day);
    q.endTime = QString::fromLatin1(c.time);
    const auto row = rowOf(shares(q), 601);
    ASSERT_FALSE(row.isEmpty());
    // Amounts are compared as Money rather than as text, so "628" in the table matches however
    // many decimals the row shows. The parse results are dereferenced unchecked, so each amount in
    // the table has to be a valid number.
    const Money all = *Money::parse(QString::fromLatin1(c.all)), drugs = *Money::parse(QString::fromLatin1(c.drugs)),
                drugsPaid = *Money::parse(QString::fromLatin1(c.drugsPaid)),
                otherPaid = *Money::parse(QString::fromLatin1(c.otherPaid));
    EXPECT_EQ(Money::parse(row["FYZJE0"]), all);
    EXPECT_EQ(Money::parse(row["YPZJE0"]), drugs);
    EXPECT_EQ(Money::parse(row["YPZFJE"]), drugsPaid);
    EXPECT_EQ(Money::parse(row["FYZFJE"]), otherPaid);
    EXPECT_EQ(Money::parse(row["ZFJE00"]), drugsPaid + otherPaid);
    // The insured amount of the charges other than drugs: for the first case 628 - 20 - 128 =
    // 480.00. The drugs have their own insured amount in the next check, 128 - 25.60 = 102.40.
    EXPECT_EQ(Money::parse(row["FYYBJE"]), all - otherPaid - drugs);
    EXPECT_EQ(Money::parse(row["YPYBJE"]), drugs - drugsPaid);
    // For the first case the self-paid share is (25.60 + 20.00) / 628 = 7.26% and its complement
    // 92.74%. Within the drugs it is 25.60 / 128 = 20.00% and 80.00%, and the drugs make up 128 /
    // 628 = 20.38% of the charges.
    EXPECT_EQ(QStringList({row["ZFBL00"], row["YPZFBL"], row["YBBL00"], row["YPYBBL"], row["YPFYBL"]}).join(' '),
              QString::fromLatin1(c.shares));
    EXPECT_EQ(row["YBZXMC"], QStringLiteral("测试市保"));
    EXPECT_EQ(row["BQMC00"].isEmpty(), false);
  }
}

TEST_P(InsuredCostsTest, AZeroDivisorCountsAsOne) {
  InsuredShareQuery q;
  q.endDay = QStringLiteral("20210310");
  q.endTime = QStringLiteral("23:59:59");
  const GridRowSet rows = shares(q);
  // No drugs: both drug shares 0; nothing charged at all: every share 0.
  const auto noDrugs = rowOf(rows, 602);
  // With no drugs the division is 0 / 1, so the self-paid and the insured drug share are both
  // 0.00% and do not add up to 100%. The share over all charges still has a real divisor, 150.00,
  // and comes to 100.00%.
  EXPECT_EQ(noDrugs["YPZFBL"], "0.00%");
  EXPECT_EQ(noDrugs["YPYBBL"], "0.00%");
  EXPECT_EQ(noDrugs["YBBL00"], "100.00%");
  const auto nothing = rowOf(rows, 603);
  // Stay 603's two lines cancel out to 0.00, yet the stay has to be listed. Being listed depends
  // on having charges up to the moment, not on their sum; the end of the next test covers a stay
  // without such charges.
  ASSERT_FALSE(nothing.isEmpty());
  EXPECT_EQ(Money::parse(nothing["FYZJE0"]), Money());
  for (const char* f : {"ZFBL00", "YPZFBL", "YBBL00", "YPYBBL", "YPFYBL"}) EXPECT_EQ(nothing[f], "0.00%") << f;
  // The rural drug wholly self-paid.
  const auto rural = rowOf(rows, 604);
  EXPECT_EQ(rural["YPZFBL"], "100.00%");
  EXPECT_EQ(rural["YPYBBL"], "0.00%");
  EXPECT_EQ(SharePercent(Money::fromCents(1), Money::fromCents(3)), "33.33%");
  EXPECT_EQ(SharePercent(Money::fromCents(2), Money::fromCents(3)), "66.67%");
  // A negative share is rounded by its size: -2 / 3 gives -66.67%, the mirror of the positive
  // case, and not -66.66%.
  EXPECT_EQ(SharePercent(-Money::fromCents(2), Money::fromCents(3)), "-66.67%");
}

TEST_P(InsuredCostsTest, TheStaysAskedFor) {
  const struct {
    InsuredScheme scheme;
    // Ward 0 asks for all wards. For the category both an empty text and "-1" mean no restriction,
    // and for the number an empty text and "0"; the "-1" and the ward's 0 are also the values the
    // window's lists start with.
    qint64 ward;
    const char* category;
    const char* number;
    QStringList expected;
  } cases[] = {
      // The discharged stay never; the category missing from IC_YBBRLB only under all.
      {InsuredScheme::All, 0, "", "", {"T601", "T602", "T603", "T604", "T605", "T611", "T612", "T613"}},
      {InsuredScheme::Ordinary, 0, "", "", {"T601", "T602", "T603", "T611", "T612", "T613"}},
      {InsuredScheme::Rural, 0, "", "", {"T604"}},
      {InsuredScheme::All, 302, "-1", "0", {"T602", "T604", "T612", "T613"}},
      {InsuredScheme::All, 0, "T2", "", {"T603"}},
      {InsuredScheme::All, 0, "", "T611", {"T611"}},
      {InsuredScheme::All, 0, "", "T606", {}},
      {InsuredScheme::All, 0, "", "NOSUCH", {}},
  };
  for (const auto& c : cases) {
    // The braces fill the query by position: day, time, ward, category, scheme, number. The case
    // table has the scheme first, so the two orders must not be mixed up. The day lies after all
    // documents of the test, so the moment leaves none of them out.
    InsuredShareQuery q{QStringLiteral("20210312"), QStringLiteral("23:59:59"), c.ward, QString::fromLatin1(c.category),
                        c.scheme, QString::fromLatin1(c.number)};
    EXPECT_EQ(stays(shares(q)), c.expected) << int(c.scheme) << ' ' << c.ward << ' ' << c.category << ' ' << c.number;
  }
  // Nothing charged up to the moment: not listed.
  InsuredShareQuery early;
  // Before the earliest document of the test, which is stay 606's at three days before kDay.
  early.endDay = QStringLiteral("20210301");
  early.endTime = QStringLiteral("23:59:59");
  EXPECT_EQ(stays(shares(early)), QStringList());
}

TEST_P(InsuredCostsTest, TheChargeQueryWindowAsksAndPrints) {
  TfrmZYSF_ZYYBBRFYCX w(db());
  // The window lives on the stack, so closing it must not delete it.
  w.setAttribute(Qt::WA_DeleteOnClose, false);
  w.show();
  EXPECT_EQ(w.EcbBQMC->currentText(), "所有病区");
  EXPECT_EQ(w.EcbBQMC->currentValue(), "0");
  EXPECT_EQ(w.EcbYBZX->currentValue(), "-1");
  EXPECT_TRUE(w.EcbYBZX->findText(QStringLiteral("测试农合")) > 0);
  EXPECT_FALSE(w.DtpKSRQ->isVisible());
  EXPECT_EQ(w.DtpJZSJ->time(), QTime(23, 59, 59));
  EXPECT_FALSE(w.BtnPrint->isEnabled());
  // Together with the preset time 23:59:59 this is the first moment of the shares test, so stay
  // 601 shows the same 628.00 and 7.26% further down.
  w.DtpJZRQ->setDate(kDay);
  w.RBNH->setChecked(true);
  w.BtnQueryClick();
  EXPECT_EQ(column(w, "ZYH000"), QStringList{"T604"});
  EXPECT_EQ(column(w, "YPZFBL"), QStringList{"100.00%"});
  // Printing follows the result: disabled before the first query, enabled once rows are there, and
  // disabled again after the query that finds nothing at the end.
  EXPECT_TRUE(w.BtnPrint->isEnabled());
  // Enter through the inputs; in the centre list it runs the query.
  w.RBquanbu->setChecked(true);
  w.edZYH->setText(QStringLiteral("T601"));
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  // sendEvent handles the key before it returns, so the result can be checked on the next line. No
  // button is clicked here; the rows change from T604 to T601 only if the key itself runs the
  // query. The scheme was set back to all first, because stay 601 is not rural.
  QApplication::sendEvent(w.EcbYBZX, &enter);
  EXPECT_EQ(column(w, "ZYH000"), QStringList{"T601"});
  EXPECT_EQ(footer(w, "FYZJE0"), "628.00");
  // No template: said. With it, the preview of the rows and the row of what was asked.
  w.BtnFR3Click();
  EXPECT_EQ(messages.texts(), QStringList{"医保病人费用查询.fr3模板文件不存在，请和管理员联系！"});
  messages.clear();
  // The test's program directory has no template at first, which is what the message above relies
  // on. The shipped one is copied in afterwards, so the second click gets past that check.
  QDir().mkpath(programDir() + "/layouts");
  ASSERT_TRUE(QFile::copy(his::testing::SourceDir() + "/layouts/医保病人费用查询.layout",
                          programDir() + "/layouts/医保病人费用查询.layout"));
  printing::TFormRpPreview* preview = nullptr;
  w.BtnFR3Click();
  const QStringList printed = printedList(&preview);
  ASSERT_NE(preview, nullptr) << messages.texts().join('|').toStdString();
  const QString all = printed.join('|');
  EXPECT_TRUE(all.contains(QStringLiteral("T601"))) << all.toStdString();
  EXPECT_TRUE(all.contains(QStringLiteral("7.26%")));
  EXPECT_TRUE(all.contains(QStringLiteral("所有病区")));
  EXPECT_TRUE(all.contains(QStringLiteral("20210310 23:59:59")));
  EXPECT_TRUE(all.contains(Session().OperatorName));
  preview->close();
  // An inpatient number no stay has: nothing, and no print.
  w.edZYH->setText(QStringLiteral("NOSUCH"));
  w.BtnQueryClick();
  EXPECT_EQ(w.Result->rowCount(), 0);
  EXPECT_FALSE(w.BtnPrint->isEnabled());
  EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('|').toStdString();
}

// ---- the cost monitor ------------------------------------------------------------------------------------------

TEST_P(InsuredCostsTest, TheCostMonitorMarksThePatientsAtTheCeiling) {
  // 601's first document settled: only the later ones are unsettled.
  db().exec("update ZY_BRFY00 set JZDH00 = 99601 where DJH000 = (select min(DJH000) from ZY_BRFY00 where ZYID00 = 601)");
  db().commit();
  TfrmZYSF_YBBRFYJK w(db());
  w.setAttribute(Qt::WA_DeleteOnClose, false);
  w.show();
  EXPECT_EQ(w.edYBZXMC->currentIndex(), -1);
  // Before a category is chosen the panel shows a preset ceiling. The query replaces it with the
  // one of the chosen category, 1000.00 and later 0.00.
  EXPECT_EQ(w.StatusPanel[1]->text(), "40000.00");
  EXPECT_EQ(w.PageControl1->currentIndex(), TfrmZYSF_YBBRFYJK::kPatients);
  // No category: said, nothing read.
  w.BtnQueryClick();
  EXPECT_TRUE(messages.sawText(QStringLiteral("请先输入医保类别名称!")));
  messages.clear();
  w.edYBZXMC->setCurrentIndex(w.edYBZXMC->findText(QStringLiteral("测试市保")));
  w.BtnQueryClick();
  ASSERT_TRUE(messages.shown.isEmpty()) << messages.texts().join('|').toStdString();
  EXPECT_EQ(w.StatusPanel[1]->text(), "1000.00");
  // One row a stay (613's patient has two accounts); unsettled charges.
  const QStringList numbers = column(w, "ZYH000");
  EXPECT_EQ(numbers.size(), 5);
  EXPECT_EQ(numbers.count(QStringLiteral("T613")), 1);
  // The five stays of category T1 still in hospital; stay 606 is discharged and left out. Rows are
  // looked up by number, so their order does not matter.
  const QHash<QString, Money> unsettled{{"T601", Money::fromCents(22000)}, {"T602", Money::fromCents(15000)},
                                        {"T611", Money::fromCents(100000)}, {"T612", Money::fromCents(99999)},
                                        {"T613", Money::fromCents(150000)}};
  Money sum;
  for (const Money& m : unsettled) sum += m;
  const QStringList charges = column(w, "WJSJE0");
  for (int r = 0; r < numbers.size(); ++r) {
    EXPECT_EQ(Money::parse(charges[r]), unsettled.value(numbers[r])) << numbers[r].toStdString();
    // Reaching the ceiling is enough to be marked: 611 at exactly 1000.00 is red, 612 at 999.99 is
    // not.
    const bool red = numbers[r] == QLatin1String("T611") || numbers[r] == QLatin1String("T613");
    EXPECT_EQ(w.Marked(*w.Result, r), red) << numbers[r].toStdString();
  }
  // The sum is 3869.99, a fifth of it 773.998, shown as 774.00. The division runs on Money's whole
  // units and the rounding to cents comes after it.
  const Money average = Money::fromUnits(sum.units() / 5).rounded(2);
  EXPECT_EQ(w.StatusPanel[2]->text(), QStringLiteral("该类别的医保病人平均费用: ") + average.toString(2));
  // The wards' averages.
  w.ShowPage(TfrmZYSF_YBBRFYJK::kWards);
  EXPECT_EQ(w.Result->rowCount(), 2);
  QHash<QString, Money> averages;
  for (int r = 0; r < w.Result->rowCount(); ++r) averages.insert(column(w, "BMMC00")[r], *Money::parse(column(w, "JE0000")[r]));
  const QString name301 = db().scalar("select BMMC00 from BM_BMBM00 where BMBH00 = 301").toString();
  const QString name302 = db().scalar("select BMMC00 from BM_BMBM00 where BMBH00 = 302").toString();
  db().rollback();
  // Ward 301 averages (220.00 + 1000.00) / 2 = 610.00. Stays 603 and 605 lie in the same ward but
  // belong to other categories and do not count.
  EXPECT_EQ(averages.value(name301), Money::fromUnits((Money::fromCents(22000) + Money::fromCents(100000)).units() / 2));
  // Ward 302 comes to (150.00 + 999.99 + 1500.00) / 3 = 883.33.
  EXPECT_EQ(averages.value(name302),
            Money::fromUnits((Money::fromCents(15000) + Money::fromCents(99999) + Money::fromCents(150000)).units() / 3)
                .rounded(4));
  // A category whose class has no ceiling marks nobody; one without patients averages 0.00.
  w.ShowPage(TfrmZYSF_YBBRFYJK::kPatients);
  w.edYBZXMC->setCurrentIndex(w.edYBZXMC->findText(QStringLiteral("测试省保")));
  w.BtnQueryClick();
  EXPECT_EQ(w.StatusPanel[1]->text(), "0.00");
  ASSERT_EQ(column(w, "ZYH000"), QStringList{"T603"});
  // Stay 603 has 0.00 unsettled, which equals the ceiling of 0. It stays unmarked, so a ceiling of
  // 0 switches the marking off instead of being compared.
  EXPECT_FALSE(w.Marked(*w.Result, 0));
  // Stay 604 is the one stay of the rural category. Without it the average has no stays to divide
  // by and must come out as 0.00.
  db().exec("delete from ZY_BRXXB0 where ZYID00 = 604");
  db().commit();
  w.edYBZXMC->setCurrentIndex(w.edYBZXMC->findText(QStringLiteral("测试农合")));
  w.BtnQueryClick();
  EXPECT_EQ(w.StatusPanel[2]->text(), QStringLiteral("该类别的医保病人平均费用: 0.00"));
  EXPECT_EQ(w.Result->rowCount(), 0);
}

// ---- the stays over the limits ---------------------------------------------------------------------------------

class OverLimitTest : public InsuredCostsTest {
 protected:
  // The two limits are stored before the window is built, since it fills its limit fields from
  // these parameters. The old rows are deleted first, so that no earlier value stands beside the
  // new one.
  std::unique_ptr<TFrmZYSF_YBBRFYCJCX> window(const char* ordinary = "0", const char* rural = "0") {
    db().exec("delete from XT_XTCS00 where NAME00 in ('ZS_YBBRFYTSJE', 'ZS_NBBRFYTSJE')");
    db().exec("insert into XT_XTCS00 (NAME00, VALUE0, SYXT00, YYID00) values ('ZS_YBBRFYTSJE', :a, '5', '0'),"
              " ('ZS_NBBRFYTSJE', :b, '5', '0')",
              {{":a", QString::fromLatin1(ordinary)}, {":b", QString::fromLatin1(rural)}});
    db().commit();
    auto w = std::make_unique<TFrmZYSF_YBBRFYCJCX>(db());
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    return w;
  }
  static QStringList listed(const TFrmZYSF_YBBRFYCJCX& w) {
    QStringList out;
    for (const QString& n : column(w, "ZYH000"))
      if (n.startsWith(QLatin1Char('T'))) out << n;
    out.sort();
    return out;
  }
};

TEST_P(OverLimitTest, EachStayAgainstItsOwnSchemesLimit) {
  // Totals: 601 648.00, 602 150.00, 603 0, 604 440.00 (rural), 611 1000.00,
  // 612 999.99, 613 1500.00; 605's category and 606 (discharged) aside.
  const struct {
    const char* ordinary;
    const char* rural;
    bool ordinaryOn, ruralOn;
    QStringList expected;
  } cases[] = {
      {"0", "0", true, true, {"T601", "T602", "T603", "T604", "T611", "T612", "T613"}},
      {"1000", "100", true, true, {"T604", "T611", "T613"}},
      {"1000.01", "440", true, true, {"T604", "T613"}},
      // A rural stay over the ordinary limit but under its own.
      {"100", "1000", true, true, {"T601", "T602", "T611", "T612", "T613"}},
      {"99999", "1000", false, true, {"T601", "T602", "T603", "T611", "T612", "T613"}},
      {"1000", "99999", true, false, {"T604", "T611", "T613"}},
  };
  auto w = window("5000", "3000");
  EXPECT_EQ(w->EdtYBFYZE->text(), "5000");
  EXPECT_EQ(w->EdtNBFYZE->text(), "3000");
  // The limits are inclusive: 1000 lists stay 611 and 1000.01 drops it, while 440 still lists the
  // rural 604. Unticking a box lifts that scheme's limit rather than hiding its stays: with the
  // ordinary box off, 603 is listed at 0.00 although the field says 99999.
  for (const auto& c : cases) {
    w->EdtYBFYZE->setText(QString::fromLatin1(c.ordinary));
    w->EdtNBFYZE->setText(QString::fromLatin1(c.rural));
    w->chkYBFYZE->setChecked(c.ordinaryOn);
    w->chkNBFYZE->setChecked(c.ruralOn);
    messages.clear();
    w->BtnQueryClick();
    EXPECT_EQ(listed(*w), c.expected) << c.ordinary << ' ' << c.rural << ' ' << c.ordinaryOn << c.ruralOn << ' '
                                      << messages.texts().join('|').toStdString();
  }
  // Days and age: never below 1, the age from the birth date.
  w->EdtYBFYZE->setText(QStringLiteral("0"));
  w->EdtNBFYZE->setText(QStringLiteral("0"));
  w->chkYBFYZE->setChecked(true);
  w->chkNBFYZE->setChecked(true);
  w->BtnQueryClick();
  for (const QString& d : column(*w, "ZYTS00")) EXPECT_GE(d.toInt(), 1);
  EXPECT_TRUE(column(*w, "BRNL00").first().endsWith(QStringLiteral("岁")));
  // A title click re-reads in that order: by total, descending.
  const int total = w->Result->columnOfField(QStringLiteral("HJJE00"));
  // Setting the marker alone leaves the rows as they are; SortByTitles reads them again in the
  // marked order. The count of seven at the end shows that the limits still hold and no stay is
  // lost on the way.
  w->Result->setSortMarker(total, SortMarker::Descending);
  w->SortByTitles();
  QStringList totals = column(*w, "HJJE00");
  ASSERT_FALSE(totals.isEmpty());
  for (int r = 1; r < totals.size(); ++r) EXPECT_GE(totals[r - 1].toDouble(), totals[r].toDouble());
  EXPECT_EQ(listed(*w).size(), 7);
}

TEST_P(OverLimitTest, ANumberABedOrAPeriodListsDischargedStaysToo) {
  auto w = window();
  // Stay 606 is discharged and missing from the lists of the previous test. Asking for its number
  // brings it in without any period being ticked.
  w->edtZYH->setText(QStringLiteral("T606"));
  w->BtnQueryClick();
  EXPECT_EQ(listed(*w), QStringList{"T606"});
  // The dashes are removed so that the shown date can be compared with the plain form Day() gives.
  EXPECT_EQ(column(*w, "CYRQ00").value(0).remove('-'), Day(kDay.addDays(-2)));
  // The discharge day as a one-day period: that day counts.
  w->edtZYH->clear();
  w->chkCYRQ->setChecked(true);
  w->QSRQ->setDate(kDay.addDays(-2));
  w->ZZRQ->setDate(kDay.addDays(-2));
  w->BtnQueryClick();
  EXPECT_EQ(listed(*w), QStringList{"T606"});
  // Ticking the admission box unticks the discharge box; a change closes the result.
  w->chkRYRQ->setChecked(true);
  // The two boxes share one pair of date fields, so one of them at a time decides whether the
  // period means admission or discharge.
  EXPECT_FALSE(w->chkCYRQ->isChecked());
  EXPECT_EQ(w->Result->rowCount(), 0);
  // Nothing found: said.
  w->QSRQ->setDate(QDate(2000, 1, 1));
  w->ZZRQ->setDate(QDate(2000, 1, 1));
  messages.clear();
  w->BtnQueryClick();
  EXPECT_TRUE(messages.sawText(QStringLiteral("查询条件下查无记录,请重新确认！")));
}

TEST_P(OverLimitTest, TheChecksBeforeARun) {
  auto w = window("abc", "");
  EXPECT_EQ(w->EdtYBFYZE->text(), "0");  // not a number: "0"
  const struct {
    const char* ordinary;
    const char* rural;
    bool period;
    const char* ward;
    const char* said;
  } cases[] = {
      {"12a", "0", false, "所有病区", "医保费用总额一栏非有效金额！"},
      {"0", "x", false, "所有病区", "农保费用总额一栏非有效金额！"},
      {"0", "0", true, "所有病区", "起日期不能大于止日期!请重新选择日期"},
      {"0", "0", false, "没有这个病区", "请从病区列表中选择病区名称！"},
  };
  // Each round sets all the inputs again, so exactly one of them is wrong at a time. The end day
  // goes before the start day only in the round that ticks the period. Comparing the whole list of
  // messages also shows that a failed check speaks once and stops the run.
  for (const auto& c : cases) {
    w->EdtYBFYZE->setText(QString::fromLatin1(c.ordinary));
    w->EdtNBFYZE->setText(QString::fromLatin1(c.rural));
    w->chkRYRQ->setChecked(c.period);
    w->QSRQ->setDate(kDay);
    w->ZZRQ->setDate(c.period ? kDay.addDays(-1) : kDay);
    w->EcbBQMC->setEditText(QString::fromUtf8(c.ward));
    messages.clear();
    w->BtnQueryClick();
    EXPECT_EQ(messages.texts(), QStringList{QString::fromUtf8(c.said)});
    EXPECT_EQ(w->Result->rowCount(), 0);
  }
  // A ward typed as the list has it is taken.
  const QString ward302 = db().scalar("select BMMC00 from BM_BMBM00 where BMBH00 = 302").toString().trimmed();
  db().rollback();
  w->EdtNBFYZE->setText(QStringLiteral("0"));
  w->EcbBQMC->setEditText(ward302);
  messages.clear();
  w->BtnQueryClick();
  EXPECT_EQ(listed(*w), (QStringList{"T602", "T604", "T612", "T613"})) << messages.texts().join('|').toStdString();
  // A quote in the number is only a value.
  w->EcbBQMC->setCurrentIndex(0);
  w->EdtYBFYZE->setText(QStringLiteral("0"));
  w->edtZYH->setText(QStringLiteral("T6' or '1'='1"));
  messages.clear();
  w->BtnQueryClick();
  EXPECT_TRUE(messages.sawText(QStringLiteral("查询条件下查无记录,请重新确认！")));
}

TEST_P(OverLimitTest, ADoubleClickOpensTheOrderQueryOnTheStay) {
  auto w = window("1500");
  w->BtnQueryClick();
  ASSERT_EQ(listed(*w), (QStringList{"T604", "T613"}));
  // The double click works on the current row. The last one is taken because stay 613 stands there
  // after 604, and T613 is the number expected in the opened form.
  w->DBGridEh1->setCurrentIndex(w->Result->index(w->Result->rowCount() - 1, 0));
  // Only for an operator holding the order query's command.
  messages.clear();
  w->DBGridEh1DblClick();
  EXPECT_EQ(messages.texts(), QStringList{"您没有使用住院病人医嘱查询的权限！"});
  // Three rows grant the command together: the module itself, the operator as a member of group
  // YZCX, and that group's right to the module. The refusal above is what comes without them.
  db().exec("insert into XT_XTMK00 (MKDM00, XTDM00, MKNBMC, MKWBMC, BZ0000)"
            " values ('5YZCX', :xt, 'Action_CX_BRFYLSCX', '住院病人医嘱查询', '1')",
            {{":xt", Session().SystemCode}});
  db().exec("insert into XT_YHZB00 (YGBH00, ZBDM00) values (:op, 'YZCX')", {{":op", Session().OperatorId}});
  db().exec("insert into XT_ZBQX00 (ZBDM00, XTDM00, MKDM00) values ('YZCX', :xt, '5YZCX')", {{":xt", Session().SystemCode}});
  db().commit();
  messages.clear();
  // None registered: the core's box, nothing else.
  UnregisterForm(QStringLiteral("TfrmBQ_CYBRFYLSCX"));
  w->DBGridEh1DblClick();
  EXPECT_EQ(messages.texts(), QStringList{"frmBQ_CYBRFYLSCX没有注册,请在TfrmMain.FormShow中注册! "});
  // Registered: opened on the stay, its query run.
  QString asked;
  RegisterForm(QStringLiteral("TfrmBQ_CYBRFYLSCX"), [&asked] {
    auto* f = new QWidget;
    auto* number = new QLineEdit(f);
    number->setObjectName(QStringLiteral("EditZYH"));
    auto* query = new QPushButton(QStringLiteral("查询(&Q)"), f);
    query->setObjectName(QStringLiteral("BtnQuery"));
    QObject::connect(query, &QPushButton::clicked, f, [&asked, number] { asked = number->text(); });
    return f;
  });
  messages.clear();
  w->DBGridEh1DblClick();
  UnregisterForm(QStringLiteral("TfrmBQ_CYBRFYLSCX"));
  EXPECT_EQ(asked, w->CurrentValue(QStringLiteral("ZYH000")));
  EXPECT_EQ(asked, QStringLiteral("T613"));
  EXPECT_TRUE(messages.shown.isEmpty());
  // The opened form is a window of its own and would outlive the test, so it is looked up by its
  // number field and closed.
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->findChild<QLineEdit*>(QStringLiteral("EditZYH"))) top->close();
  // The special print's subtitle in its order.
  w->edtZYH->setText(QStringLiteral("T613"));
  w->BtnQueryClick();
  EXPECT_EQ(w->Subtitle(), QStringLiteral(" 统计条件:  病区名称: 所有病区 住院号: T613 医保费用总额>=1500 农保费用总额>=0"));
  // No query runs after this choice, yet the subtitle names the category: it is put together from
  // the inputs as they stand, not from the last result.
  w->edYBZXMC->setCurrentIndex(w->edYBZXMC->findText(QStringLiteral("测试市保")));
  EXPECT_TRUE(w->Subtitle().contains(QStringLiteral("\n 医保中心:测试市保(按大中心)")));
}

// One stay's charges are one figure wherever they show: the charge query
// past every document, the over-limit query's total, the monitor's
// unsettled charges and the account statistics' in-hospital view.
TEST_P(OverLimitTest, TheSameChargesInEveryWindowThatShowsThem) {
  db().exec("update ZY_BRFY00 set JZDH00 = 99601 where DJH000 = (select min(DJH000) from ZY_BRFY00 where ZYID00 = 601)");
  db().commit();
  InsuredShareQuery late;
  late.endDay = QStringLiteral("20991231");
  late.endTime = QStringLiteral("23:59:59");
  const GridRowSet shares = InsuredChargeShares(db(), late);
  db().rollback();
  auto over = window();
  over->BtnQueryClick();
  TfrmZYSF_YBBRFYJK monitor(db());
  monitor.setAttribute(Qt::WA_DeleteOnClose, false);
  monitor.show();
  // The monitor shows one category at a time, so the comparison below is limited to the stays of
  // T1 that are in hospital.
  monitor.edYBZXMC->setCurrentIndex(monitor.edYBZXMC->findText(QStringLiteral("测试市保")));
  monitor.BtnQueryClick();
  const QStringList overNumbers = column(*over, "ZYH000"), overTotals = column(*over, "HJJE00");
  const QStringList monitorNumbers = column(monitor, "ZYH000"), monitorUnsettled = column(monitor, "WJSJE0");
  int compared = 0;
  for (qint64 stay : {601, 602, 611, 612, 613}) {
    const QString number = QStringLiteral("T%1").arg(stay);
    const auto charged = Money::parse(rowOf(shares, stay)["FYZJE0"]);
    ASSERT_TRUE(charged) << stay;
    // A stay missing from a list gives index -1, for which value() returns an empty text instead
    // of reading outside the list.
    EXPECT_EQ(Money::parse(overTotals.value(overNumbers.indexOf(number))), charged) << stay;
    // The view's first figure is all that was charged, the second what is left after the settled
    // part. For stay 601 these are 648.00 and 648.00 - 428.00 = 220.00; the first is held against
    // the charge query, the second against the monitor.
    QSqlQuery q = db().select("select WJSJE0, WJSJE0 - JZJE00 from VW_ZY_ZHXXTJ where ZYID00 = :z", {{":z", stay}});
    ASSERT_TRUE(q.next()) << stay;
    EXPECT_EQ(Money::fromVariant(q.value(0)), *charged) << stay;
    EXPECT_EQ(Money::parse(monitorUnsettled.value(monitorNumbers.indexOf(number))), Money::fromVariant(q.value(1))) << stay;
    // The select is closed before the rollback, so no open result stands across the end of the
    // transaction.
    q.finish();
    db().rollback();
    ++compared;
  }
  EXPECT_EQ(compared, 5);
  // 601's settled first document counts in its charges, not in its unsettled ones.
  EXPECT_EQ(Money::parse(monitorUnsettled.value(monitorNumbers.indexOf(QStringLiteral("T601")))), Money::fromCents(22000));
}

HIS_INSTANTIATE_DB_TEST(InsuredCostsTest);
// Deriving from InsuredCostsTest does not bring its instantiation along: a parameterised suite
// runs only when it is instantiated under its own name.
HIS_INSTANTIATE_DB_TEST(OverLimitTest);

}  // namespace
}  // namespace his::statistics
