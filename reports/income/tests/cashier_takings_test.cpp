// The cashiers' takings on a set counted by hand, over 2031-07-01 08:00:00 to
// 18:00:00:
//   王收费 (1001)  deposits: 500.00 cash, 300.00 transfer, 200.00 bank card;
//                 a cash refund of 100.00; a settlement's 50.00 in cash and
//                 40.00 left owing; a voided cash deposit of 80.00 and its
//                 counter-row; 70.00 cash at 18:00:01, after the end.
//                 Settlements: 10:00 bed 60.00 and saline 30.00, insurance
//                 10.00 account, 30.00 fund, 5.00 and 6.00 commercial;
//                 11:00 an ECG 25.00, 4.00 from the account, cancelled by
//                 夜班收费 at 15:00
//   夜班收费 (9998, no employee row)  a 120.00 cheque
// By way: 王收费 cash 450.00, other 500.00, insurance 14.00 / 30.00 / 5.00 /
// 6.00, 1,005.00 in all; 夜班收费 other 120.00, the cancelled account part
// −4.00, 116.00. By invoice item: 王收费 01 60.00, 03 25.00, 09 30.00;
// 夜班收费 03 −25.00; in all 90.00.
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QSqlQuery>
#include <QTimeEdit>
#include <gtest/gtest.h>
#include <memory>

#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "core/session/session_state.h"
#include "core/widgets/lookup_edit.h"
#include "core/base/app_paths.h"
#include "printing/print_grid_form.h"
#include "printing/tests/printing_test_support.h"
#include "printing/rp_preview_form.h"
#include "reports/income/cashier_takings_report.h"
#include "testing/db_fixture.h"
#include "testing/dialog_answerer.h"

// Runs three report windows and two stored procedures over payments and settlements planted at
// fixed times, and compares grids, captions, print-outs and batch rows with sums worked out
// beforehand. SetUp plants the rows through pay and settle and commits them. A window test gets
// its report from open with the period set, adds its filter, runs BtnQueryClick and reads the grid
// back through rows and shownCaptions. The last two tests call the procedures directly and roll
// their batches back. Session() outlives a single test, so its state is saved before it is changed
// and restored in TearDown. PrintTo lets a failed comparison show a QString as readable text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace his::income {
namespace {

using report_framework::TfrmReportWindow;

class CashierTakingsTest : public his::testing::DbTest {
 protected:
  // Ends with a commit, which a second connection needs in order to see the rows. A test that
  // wants other facts updates these rows and commits again before it queries.
  void SetUp() override {
    DbTest::SetUp();
    // A skip or fatal failure in the base SetUp returns from that function alone, so it has to be
    // checked here before the inserts use the database.
    if (IsSkipped() || HasFatalFailure()) return;
    his::testing::ensureApplication();
    session_ = Session();
    Session().HospitalShortName = QStringLiteral("市一院");
    Session().OperatorName = QStringLiteral("王收费");
    // The third argument is 2 for a deposit and 0 for money paid at a settlement; the fourth is
    // the way of payment: 1 cash, 2 transfer, 3 cheque, 8 bank card, 9 left owing. Cash inside the
    // period comes to 500 - 100 + 50 + 80 - 80 = 450, and transfer with bank card to 500. The 40
    // left owing enters neither sum.
    pay(1001, "王收费", 2, 1, "500", "09:00:00");
    pay(1001, "王收费", 2, 2, "300", "09:10:00");
    pay(1001, "王收费", 2, 8, "200", "09:20:00");
    pay(1001, "王收费", 2, 1, "-100", "09:30:00");
    pay(1001, "王收费", 0, 1, "50", "10:00:00");
    pay(1001, "王收费", 0, 9, "40", "10:00:00");
    pay(1001, "王收费", 2, 1, "80", "12:00:00");
    pay(1001, "王收费", 2, 1, "-80", "12:05:00");
    pay(1001, "王收费", 2, 1, "70", "18:00:01");
    pay(9998, "夜班收费", 2, 3, "120", "16:00:00");
    settle(9701, "10:00:00", {{1, "60"}, {26, "30"}}, "10", "30", "5", "6");
    settle(9702, "11:00:00", {{6, "25"}}, "4", "0", "0", "0");
    // The cancellation is put down to the one who cancels, at the time of cancelling. The 4.00
    // account part and the 25.00 ECG therefore stay with 1001 at 11:00 and come off 9998 at 15:00,
    // both inside the period.
    db().exec("update ZY_JZB000 set QXBZ00 = '1', QXRQ00 = '20310701', QXSJ00 = '15:00:00', QXCZY0 = 9998 where JZDH00 = 9702");
    db().commit();
  }
  void TearDown() override {
    Session() = session_;
    DbTest::TearDown();
  }
  // Inserts one payment row, numbered from the sequence, for patient 9701 on 2031-07-01. JKBID0 0
  // means it is not yet on a handed-in slip; the slip test fills that in later. Amounts go in as
  // text, so no binary floating point touches the money.
  void pay(int cashier, const char* name, int kind, int way, const char* amount, const char* time) {
    db().exec("insert into ZY_BRJFB0 (DJH000, BRID00, ZYID00, JFLBID, PJH000, JFRQ00, JFSJ00, ZFFS00, ZFFSMC, JFJE00, JFBZ00,"
              " JFCZY0, CZYXM0, CZYKS0, JKBID0, JZDH00, CZRQ00, CZSJ00) values (:d, 9701, 9701, :k, 0, '20310701', :t, :w, '',"
              " :a, '0', :op, :name, 101, 0, 0, '20310701', :t2)",
              {{":d", db().nextVal("SQ_ZY_BRJFB0_DJH000")}, {":k", kind}, {":t", QString::fromLatin1(time)}, {":w", way},
               {":a", QString::fromLatin1(amount)}, {":op", cashier}, {":name", QString::fromUtf8(name)},
               {":t2", QString::fromLatin1(time)}});
  }
  // One charged item of a settlement: the item number and its amount as decimal text.
  struct Line {
    int item;
    const char* amount;
  };
  // Writes the item lines and then the settlement itself, joined by the number n, always with
  // cashier 1001 and not cancelled. The four money arguments are the insurance parts in the order
  // of the report's columns: medical account, medical fund, commercial account, commercial fund.
  void settle(qint64 n, const char* time, const std::vector<Line>& lines, const char* account, const char* fund, const char* sb,
              const char* sbFund) {
    // The item number is not the invoice column: in the by-item test item 1 comes out under
    // SFXM01, item 6 under SFXM03 and item 26 under SFXM09.
    for (const Line& l : lines)
      db().exec("insert into ZY_JZSRMX (JZDH00, XMBH00, KDKS00, KDBQ00, ZXKS00, KDYS00, HJJE00, ZFJE00, JZJE00, GFJE00, JMJE00)"
                " values (:n, :i, 201, 301, 0, 0, :a, :a2, 0, 0, 0)",
                {{":n", n}, {":i", l.item}, {":a", QString::fromLatin1(l.amount)}, {":a2", QString::fromLatin1(l.amount)}});
    db().exec("insert into ZY_JZB000 (JZDH00, ZYID00, BRID00, FBBH00, JZRQ00, JZSJ00, JZY000, QXBZ00, GRZHZF, TCJJZF, SBGRZH, SBTCJJ)"
              " values (:n, 9701, 9701, 3, '20310701', :t, 1001, '0', :g, :tc, :sb, :sbt)",
              {{":n", n}, {":t", QString::fromLatin1(time)}, {":g", QString::fromLatin1(account)}, {":tc", QString::fromLatin1(fund)},
               {":sb", QString::fromLatin1(sb)}, {":sbt", QString::fromLatin1(sbFund)}});
  }
  // Takes one of the New... functions, builds its window on the test's database and sets the
  // period without querying, so that a test can set filters first. It needs a report that has time
  // fields, as edFromTime and edToTime are used unchecked.
  template <class Make>
  std::unique_ptr<TfrmReportWindow> open(Make make) {
    std::unique_ptr<TfrmReportWindow> w(make(db()));
    w->show();
    w->edFromDate->setDate(QDate(2031, 7, 1));
    w->edFromTime->setTime(QTime(8, 0, 0));
    w->edToDate->setDate(QDate(2031, 7, 1));
    // The end second is the boundary under test: a payment at 18:00:01 must stay out.
    w->edToTime->setTime(QTime(18, 0, 0));
    return w;
  }
  // Gives each shown row as its displayed cells joined by one space. An empty cell leaves its
  // separator behind, so the expected strings hold runs of spaces that must be kept exactly.
  static QStringList rows(const GridModel* m, const QStringList& fields) {
    QStringList out;
    for (int r = 0; r < m->shownRowCount(); ++r) {
      QStringList row;
      for (const QString& f : fields) row << m->displayText(r, m->columnOfField(f));
      out << row.join(' ');
    }
    return out;
  }
  static QStringList shownCaptions(const GridModel* m) {
    QStringList out;
    for (int c = 0; c < m->columnCount(); ++c)
      if (m->column(c).visible) out << m->column(c).caption;
    return out;
  }
  SessionState session_;
};

TEST_P(CashierTakingsTest, EachCashiersTakingsByWayOfPayment) {
  auto w = open(NewTakingsByWay);
  // There is no result to print until a query has run.
  EXPECT_FALSE(w->BtnPrint->isEnabled());
  w->BtnQueryClick();
  const QStringList fields{"GHRQ00", "XMHJ00", "GHKS01", "GHKS02", "GHKS03", "GHKS04", "GHKS05", "GHKS06"};
  // The total is the sum of the six columns: 450 + 500 + 14 + 30 + 5 + 6 = 1,005. The account
  // column adds 10 from the first settlement and 4 from the second, whose reversal shows as -4 in
  // the other row: 120 - 4 = 116.
  EXPECT_EQ(rows(w->Result, fields),
            (QStringList{"夜班收费 116.00 .00 120.00 -4.00 .00 .00 .00", "王收费 1,005.00 450.00 500.00 14.00 30.00 5.00 6.00"}));
  // The part of a caption before the bar is the shared upper heading; 医疗保险 is looked for on its
  // own in the print-out below.
  EXPECT_EQ(shownCaptions(w->Result), (QStringList{"收费员", "合计金额", "现金支付", "转账支付", "医疗保险|账户支付", "医疗保险|统筹基金",
                                                   "商业保险|账户支付", "商业保险|商保基金"}));
  // One cashier by name; a name nobody bears: nothing to print.
  auto* cashier = w->findChild<TInputEditBDE*>(QStringLiteral("edCZY000"));
  ASSERT_TRUE(cashier);
  cashier->setText(QStringLiteral("夜班收费"));
  w->BtnQueryClick();
  EXPECT_EQ(rows(w->Result, {"GHRQ00", "XMHJ00"}), QStringList{"夜班收费 116.00"});
  cashier->setText(QStringLiteral("无此人"));
  w->BtnQueryClick();
  EXPECT_EQ(w->Result->rowCount(), 0);
  EXPECT_FALSE(w->BtnPrint->isEnabled());
  // The layout: the title, the period, the boxed heads and the rows.
  printing::testing::InstallShippedLayouts(programDir());
  // Clears the name filter so that the print covers both cashiers again.
  cashier->setText(QString());
  w->BtnQueryClick();
  w->BtnPrint->click();
  QString printed;
  // The preview is a top-level window of its own, so it is found among the visible ones. Closing
  // it keeps a later search from reading the same pages again.
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* p = qobject_cast<printing::TFormRpPreview*>(top); p && p->isVisible()) {
      for (const auto& page : p->Pages().pages) printed += page.texts().join('|');
      p->close();
    }
  // The printed total has no thousands separator, unlike the grid's 1,005.00.
  for (const char* text : {"市一院收费员分支付方式统计表", "统计时间:2031-07-01 08:00:00 至 2031-07-01 18:00:00", "单位:元",
                           "医疗保险", "商保基金", "1005.00", "450.00", "王收费"})
    EXPECT_TRUE(printed.contains(QString::fromUtf8(text))) << text << " in " << printed.toStdString();
}

TEST_P(CashierTakingsTest, EachCashiersTakingsByInvoiceItem) {
  auto w = open(NewTakingsByItem);
  w->BtnQueryClick();
  EXPECT_EQ(shownCaptions(w->Result).mid(0, 2), (QStringList{"收费员", "合计"}));
  EXPECT_TRUE(shownCaptions(w->Result).contains(QStringLiteral("检查费")));
  // The total row comes first: 115 - 25 = 90, with the ECG column at 25 - 25 = 0. The second row's
  // name cell is blank, for the cashier without an employee row, and so are the item columns he
  // has nothing in.
  EXPECT_EQ(rows(w->Result, {"ZWXM00", "XMHJ00", "SFXM01", "SFXM03", "SFXM09"}),
            (QStringList{" 合计  90.00 60.00 .00 30.00", " -25.00  -25.00 ", "王收费 115.00 60.00 25.00 30.00"}));
  // The list and the grid printer.
  w->BtnPrint->click();
  QString printed;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* p = qobject_cast<printing::TFormRpPreview*>(top); p && p->isVisible()) {
      for (const auto& page : p->Pages().pages) printed += page.texts().join('|');
      p->close();
    }
  EXPECT_TRUE(printed.contains(QStringLiteral("市一院收费员分会计科目统计表"))) << printed.toStdString();
  {
    his::testing::DialogAnswerer answerer;
    answerer.answer({});
    w->BtnTSDY->click();
  }
  // The grid printer's title and subtitle stay readable in PrintGridData after the dialog has been
  // answered.
  EXPECT_EQ(printing::PrintGridData().title, QStringLiteral("市一院收费员分会计科目统计表"));
  EXPECT_EQ(printing::PrintGridData().subtitle, QStringLiteral("统计时间:2031-07-01 08:00:00 至 2031-07-01 18:00:00"));
}

// The insured settlements alone, by payer and item: the 10:00 settlement
// made insured under 市医保中心 (39.00 paid by the patient); the cancelled ECG
// stays self-pay and out.
TEST_P(CashierTakingsTest, TheInsuredSettlementsByPayerAndItem) {
  // Clears both codes first, so that the two centres inserted next are the sole rows under them.
  db().exec("delete from IC_YBBRLB where YBLB00 in ('71', '72')");
  db().exec("insert into IC_YBBRLB (YBLB00, YBMC00, FBBH00, YBZXLB) values ('71', '市医保中心', 3, '71')");
  db().exec("insert into IC_YBBRLB (YBLB00, YBMC00, FBBH00, YBZXLB) values ('72', '省医保中心', 3, '72')");
  // The patient's 39 completes the bill: 39 + 10 + 30 + 5 + 6 = 90, equal to the items 60 + 30.
  db().exec("update ZY_JZB000 set YBLB00 = '71', ZFJE00 = 39, BJZFE0 = 0, SYBXZF = 0 where JZDH00 = 9701");
  db().commit();
  auto w = open(NewInsuredTakings);
  auto* centre = w->findChild<QComboBox*>(QStringLiteral("edYBZXMC"));
  // The first entry is blank and stands for every centre, which the first case below relies on.
  EXPECT_EQ(centre->itemText(0), QString());
  EXPECT_GE(centre->findText(QStringLiteral("市医保中心")), 1);
  const QStringList fields{"ZWXM00", "XMHJ00", "SFXM01", "SFXM09", "SFXM78", "SFXM79", "SFXM80", "SFXM81", "SFXM82"};
  struct Case {
    const char* centre;
    // A centre without settlements still yields the total row, with .00 as its sum and seven empty
    // cells after it.
    QStringList rows;
  } cases[] = {
      {"", {" 合计  90.00 60.00 30.00 39.00 10.00 30.00 5.00 6.00", "王收费 90.00 60.00 30.00 39.00 10.00 30.00 5.00 6.00"}},
      {"市医保中心", {" 合计  90.00 60.00 30.00 39.00 10.00 30.00 5.00 6.00", "王收费 90.00 60.00 30.00 39.00 10.00 30.00 5.00 6.00"}},
      {"省医保中心", {" 合计  .00       "}},
  };
  for (const Case& c : cases) {
    centre->setCurrentIndex(centre->findText(QString::fromUtf8(c.centre)));
    w->BtnQueryClick();
    EXPECT_EQ(rows(w->Result, fields), c.rows) << c.centre;
  }
  const QStringList captions = shownCaptions(w->Result);
  EXPECT_EQ(captions.mid(0, 9), (QStringList{"收费员", "现金支付", "账户支付", "统筹支付", "商保个人帐户", "商保统筹基金", "保健基金支付",
                                             "商业保险支付", "合计"}));
  centre->setCurrentIndex(centre->findText(QStringLiteral("市医保中心")));
  w->BtnQueryClick();
  {
    his::testing::DialogAnswerer answerer;
    answerer.answer({});
    w->BtnTSDY->click();
  }
  EXPECT_EQ(printing::PrintGridData().title, QStringLiteral("市一院市医保中心医保收费分收费员统计表"));
}

// Two workstations running the takings by way at once each read their own
// batch: the other's stays unseen until it is committed.
TEST_P(CashierTakingsTest, TwoConnectionsRunningTheTakingsKeepTheirOwnBatch) {
  // The test needs two write transactions open at the same time.
  if (engine() != Engine::PostgreSQL) GTEST_SKIP() << "one connection writes at a time on SQLite";
  std::unique_ptr<Database> other = openSecondConnection(QStringLiteral("takings_second"));
  // Runs the procedure for all cashiers and returns the batch number, leaving the transaction
  // open. The check inside is an EXPECT because a fatal ASSERT cannot be used in a function that
  // returns a value.
  const auto start = [](Database& db) {
    StoredProc p(db, "SP_ZY_SFYSF0_RBB000");
    p.set("as_KSRQ00", "20310701").set("as_KSSJ00", "08:00:00").set("as_JSRQ00", "20310701").set("as_JSSJ00", "18:00:00");
    p.set("as_CZYXM0", "0").set("as_TJBZ00", "0");
    p.exec();
    EXPECT_TRUE(p.succeeded()) << p.userMessage().toStdString();
    return p.get("ad_ID0000").toLongLong();
  };
  const qint64 mine = start(db());
  const qint64 theirs = start(*other);
  ASSERT_NE(mine, theirs);
  EXPECT_EQ(db().scalar("select count(*) from BM_GHKSTJ where ID0000 = :b", {{":b", theirs}}).toInt(), 0);
  // Two rows, one per cashier, show that the batch exists on its own connection, so the 0 above
  // comes from isolation and not from an empty run.
  EXPECT_EQ(other->scalar("select count(*) from BM_GHKSTJ where ID0000 = :b", {{":b", theirs}}).toInt(), 2);
  EXPECT_EQ(db().scalar("select count(*) from BM_GHKSTJ where ID0000 = :b", {{":b", mine}}).toInt(), 2);
  db().rollback();
  other->rollback();
}

// A cashier's takings of a handed-in stretch are what his slip took: its
// cash and all its money less what was left owing or put on account.
TEST_P(CashierTakingsTest, TheTakingsAreWhatTheSlipTook) {
  db().exec("insert into BM_JKB000 (JKDH00, JKRQ00, JKSJ00, SFY000, SFYXM0, CZY000, CZYXM0, MZBZ00) values"
            " (97001, '20310701', '18:30:00', 1001, '王收费', 1001, '王收费', 1)");
  // Times are zero-padded text, so comparing them as strings follows the clock; the 18:00:01
  // payment stays off the slip.
  db().exec("update ZY_BRJFB0 set JKBID0 = 97001 where JFCZY0 = 1001 and JFSJ00 <= '18:00:00'");
  db().commit();
  const auto batch = [&](const char* procedure, std::initializer_list<std::pair<const char*, const char*>> more, const char* end) {
    StoredProc p(db(), procedure);
    // The parameter names are upper case here and partly lower case in the test above, for the
    // same procedure; either is accepted.
    p.set("AS_KSRQ00", "20310701").set("AS_KSSJ00", "08:00:00").set("AS_JSRQ00", "20310701").set("AS_JSSJ00", end);
    for (const auto& [k, v] : more) p.set(k, v);
    p.exec();
    EXPECT_TRUE(p.succeeded()) << p.userMessage().toStdString();
    return p.get("AD_ID0000").toLongLong();
  };
  // The slip is timed 18:30:00, so its period has to run past 18:00:00 while the takings stop
  // there.
  const qint64 slip = batch("SP_ZY_SFYJK0_RBB000", {{"AS_YGXM00", "王收费"}}, "23:59:59");
  const qint64 takings = batch("SP_ZY_SFYSF0_RBB000", {{"as_CZYXM0", "王收费"}, {"as_TJBZ00", "0"}}, "18:00:00");
  // Reads a single value, which works because both batches are narrowed to one cashier.
  const auto money = [&](const char* sql, qint64 b) { return Money::fromVariant(db().scalar(QString::fromLatin1(sql), {{":b", b}})); };
  EXPECT_EQ(money("select GHKS01 from BM_GHKSTJ where ID0000 = :b", takings), money("select GHKS11 from BM_GHKSTJ where ID0000 = :b", slip));
  // Cash and other money make 450 + 500 = 950 on the takings side; the insurance columns are left
  // out of the comparison.
  EXPECT_EQ(money("select GHKS01 + GHKS02 from BM_GHKSTJ where ID0000 = :b", takings),
            money("select XMHJ00 - GHKS16 from BM_GHKSTJ where ID0000 = :b", slip));
  db().rollback();
  // Another kind is refused.
  StoredProc p(db(), "SP_ZY_SFYSF0_RBB000");
  p.set("AS_KSRQ00", "20310701").set("AS_KSSJ00", "08:00:00").set("AS_JSRQ00", "20310701").set("AS_JSSJ00", "18:00:00");
  // Apart from asking for every cashier, the kind is what differs from the accepted run above, so
  // the refusal rests on it.
  p.set("as_CZYXM0", "0").set("as_TJBZ00", "1");
  p.exec();
  EXPECT_FALSE(p.succeeded());
  db().rollback();
}

// TEST_P bodies run just for the parameters instantiated here; without this line the tests above
// would not run.
HIS_INSTANTIATE_DB_TEST(CashierTakingsTest);

}  // namespace
}  // namespace his::income
