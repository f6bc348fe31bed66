// The cashier office's hand-in reports: SP_ZY_SFYJK0_RBB000 over seeded
// slips (each column's sum of its payments, a slip without payments, the
// period's bounds, the outpatient slips and the cashier filter, a malformed
// period refused), and the two windows on the report shape: the slips listed
// with their captions, a slip's document shown again, the buttons only with
// rows; the day report of all cashiers for a blank choice, its hidden
// columns, and no batch left behind.
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QDateEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTimeEdit>
#include <gtest/gtest.h>

#include "cashier/hand_in_print_routines.h"
#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "core/session/session_state.h"
#include "core/widgets/lookup_edit.h"
#include "report_framework/cashier_office_reports.h"
#include "testing/db_fixture.h"

namespace his::report_framework {
namespace {

// Fixture for the hand-in reports. SetUp commits four slips and their payments on 2031-01-05;
// `slips` calls the procedure directly, while the window tests go through the same rows by way of
// the forms.
class CashierOfficeReportsTest : public his::testing::DbTest {
 protected:
  // Seeds nothing when the base fixture has skipped or failed, and keeps a copy of the session for
  // TearDown.
  void SetUp() override {
    DbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    his::testing::ensureApplication();
    session_ = Session();
    // Slips of a day no demo data reaches: 9001 with payments of every kind,
    // 9002 without any, 9003 a second late, 9004 an outpatient slip.
    struct Slip {
      int number;
      const char* cashier;
      const char* time;
      int inpatient;
    };
    // The times are set against the period 08:00:00 to 18:00:00 used below. Only 9001 carries the
    // two account amounts, 11.11 and 22.22, which come back as one column of 33.33.
    for (const Slip& s : {Slip{9001, "张三", "10:00:00", 1}, Slip{9002, "李四", "11:00:00", 1},
                          Slip{9003, "张三", "18:00:01", 1}, Slip{9004, "张三", "10:30:00", 0}})
      db().exec("insert into BM_JKB000 (JKDH00, JKRQ00, JKSJ00, SFY000, SFYXM0, MZBZ00, GRZHZF, TJJJZF) values"
                " (:n, '20310105', :t, 1001, :c, :m, :a, :f)",
                {{":n", s.number}, {":t", QString::fromLatin1(s.time)}, {":c", QString::fromUtf8(s.cashier)},
                 {":m", s.inpatient}, {":a", s.number == 9001 ? 11.11 : 0}, {":f", s.number == 9001 ? 22.22 : 0}});
    struct Payment {
      int kind, method;
      const char* amount;
      const char* time;
      int slip;
    };
    int id = 880000;
    // The first eight payments belong to 9001, the last to 9003. The 66.60 of 09:00 stands after
    // the -12.50 of 09:30 on purpose for the expected period: it must end at the latest time, not
    // at the last row inserted.
    for (const Payment& p : {Payment{2, 1, "100.00", "08:00:00", 9001}, Payment{2, 8, "-20.00", "08:10:00", 9001},
                             Payment{0, 2, "50.00", "08:20:00", 9001}, Payment{0, 9, "30.00", "08:30:00", 9001},
                             Payment{2, 30, "15.00", "08:40:00", 9001}, Payment{2, 3, "40.00", "08:50:00", 9001},
                             Payment{2, 2, "-12.50", "09:30:00", 9001}, Payment{2, 8, "66.60", "09:00:00", 9001},
                             Payment{2, 1, "999.00", "10:00:00", 9003}})
      db().exec("insert into ZY_BRJFB0 (DJH000, BRID00, JFLBID, ZFFS00, JFBZ00, JFJE00, JFRQ00, JFSJ00, JFCZY0, JKBID0)"
                " values (:id, 990001, :k, :m, '0', :a, '20310105', :t, 1001, :s)",
                {{":id", ++id}, {":k", p.kind}, {":m", p.method}, {":a", QString::fromLatin1(p.amount).toDouble()},
                 {":t", QString::fromLatin1(p.time)}, {":s", p.slip}});
    // Committed, because `slips` rolls back after each call and the seeds have to survive that.
    db().commit();
  }
  void TearDown() override {
    Session() = session_;
    DbTest::TearDown();
  }
  // The procedure's rows, a slip a line: number, cashier, then the amounts and the period.
  QStringList slips(const QString& cashier, const QString& from = "08:00:00", const QString& to = "18:00:00",
                    QString* failure = nullptr) {
    // Runs the procedure for the fixed day and turns its result rows into text. A refusal gives an
    // empty list, with the message in `failure` if the caller asked for it.
    StoredProc p(db(), "SP_ZY_SFYJK0_RBB000");
    p.set("AS_KSRQ00", "20310105").set("AS_KSSJ00", from).set("AS_JSRQ00", "20310105").set("AS_JSSJ00", to);
    p.set("AS_YGXM00", cashier);
    p.exec();
    QStringList out;
    if (!p.succeeded()) {
      if (failure) *failure = p.userMessage();
      db().rollback();
      return out;
    }
    // The procedure leaves its rows in a work table under a batch number that it returns; reading
    // by that number keeps other batches out.
    QSqlQuery q = db().select(
        "select GHKS04, GHRQ00, GHKS01, GHKS02, GHKS03, XMHJ00, GHKS09, GHKS10, GHKS11, GHKS12, GHKS13, GHKS14,"
        " GHKS15, GHKS16, GHKS17, BEIZHU from BM_GHKSTJ where ID0000 = :id order by GHKS04",
        {{":id", p.get("AD_ID0000")}});
    while (q.next()) {
      QStringList line{QString::number(qint64(q.value(0).toDouble())), q.value(1).toString().trimmed()};
      // Positions 2 to 14 are the thirteen amounts, formatted as money; 15 is the period text.
      for (int i = 2; i <= 14; ++i) line << Money::fromVariant(q.value(i)).toString();
      line << q.value(15).toString();
      out << line.join(' ');
    }
    // Drops the batch just read, so that calls do not pile up rows.
    db().rollback();
    return out;
  }
  SessionState session_;
};

// Checks the sums of slip 9001. The first column is the deposits, 100 + 15 + 40 + 66.60 = 221.60,
// the second the refunds, 20 + 12.50 = 32.50, and the third the other payments, 50 + 30 = 80. The
// total is 221.60 - 32.50 + 80 = 269.10.
TEST_P(CashierOfficeReportsTest, EachSlipSumsItsPaymentsByColumn) {
  //                     01     02    03    XMHJ   09    10     11     12    13    14    15    16    17
  const QString full = QStringLiteral(
      "9001 张三 221.60 32.50 80.00 269.10 50.00 33.33 100.00 12.50 15.00 40.00 66.60 30.00 20.00 "
      "20310105 08:00:00至20310105 09:30:00");
  // The space at the end belongs there: a slip without payments has an empty period, and the join
  // still puts a separator before it.
  const QString empty = QStringLiteral("9002 李四 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 ");
  struct Case {
    const char* cashier;
    const char *from, *to;
    QStringList expected;
  };
  // The slip's own time decides, not that of its payments. The last case starts at 10:00:01 and
  // still lists 9003 with its payment of 10:00:00. The case from 10:00:00 to 10:59:59 has the
  // outpatient slip 9004 inside its bounds and leaves it out.
  const Case cases[] = {
      {"0", "08:00:00", "18:00:00", {full, empty}},   // every cashier; 9003 a second late, 9004 outpatient
      {"", "08:00:00", "18:00:00", {full, empty}},    // blank: every cashier too
      {"张三", "08:00:00", "18:00:00", {full}},
      {"王五", "08:00:00", "18:00:00", {}},
      {"0", "10:00:00", "10:59:59", {full}},          // bounds included
      {"0", "10:00:01", "18:00:01", {empty, QStringLiteral("9003 张三 999.00 0.00 0.00 999.00 0.00 0.00 999.00 0.00 0.00 0.00 0.00 0.00 0.00 20310105 10:00:00至20310105 10:00:00")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.cashier) + " " + c.from + "-" + c.to);
    EXPECT_EQ(slips(QString::fromUtf8(c.cashier), QString::fromLatin1(c.from), QString::fromLatin1(c.to)), c.expected);
  }
  QString failure;
  // An hour of one digit does not have the form hh:mm:ss, and the procedure must say so instead of
  // returning an empty result.
  EXPECT_TRUE(slips("0", "8:00", "18:00:00", &failure).isEmpty());
  EXPECT_EQ(failure, QStringLiteral("统计时间不正确!"));
}

TEST_P(CashierOfficeReportsTest, TheSlipStatisticsListShowsAndReprintsASlip) {
  TfrmReportWindow* w = NewHandInSlipStatistics(db());
  // Holds the window in case a fatal check ends the test early; at the end it is handed over to
  // the window's own deletion.
  std::unique_ptr<TfrmReportWindow> owner(w);
  w->show();
  EXPECT_EQ(w->windowTitle(), QStringLiteral("住院收费员缴款统计"));
  ASSERT_NE(w->RowButton("btnDetail"), nullptr);
  // Nothing has been queried yet, so there is no slip to show.
  EXPECT_FALSE(w->RowButton("btnDetail")->isEnabled());
  EXPECT_EQ(w->btnShow->text(), QStringLiteral("选项(&O)"));
  w->edFromDate->setDate(QDate(2031, 1, 5));
  w->edToDate->setDate(QDate(2031, 1, 5));
  w->edFromTime->setTime(QTime(8, 0, 0));
  w->edToTime->setTime(QTime(18, 0, 0));
  w->BtnQueryClick();
  EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('|').toStdString();
  ASSERT_EQ(w->Result->rowCount(), 2);  // a blank operator: every cashier
  EXPECT_TRUE(w->RowButton("btnDetail")->isEnabled());
  EXPECT_TRUE(w->BtnPrint->isEnabled());
  const int cashier = w->Result->columnOfField("GHRQ00");
  ASSERT_GE(cashier, 0);
  EXPECT_EQ(w->Result->column(cashier).caption, QStringLiteral("收费员"));
  EXPECT_TRUE(w->Result->column(cashier).visible);
  const int period = w->Result->columnOfField("BEIZHU");
  EXPECT_EQ(w->Result->column(period).caption, QStringLiteral("收费起止时间"));
  const int slip = w->Result->columnOfField("GHKS04");
  // The order of the two rows is not taken for granted; with two rows, 1 - row9001 is the other
  // one.
  const int row9001 = w->Result->displayText(0, slip) == QLatin1String("9001") ? 0 : 1;
  EXPECT_EQ(w->Result->displayText(row9001, slip), QStringLiteral("9001"));
  EXPECT_EQ(w->Result->displayText(1 - row9001, w->Result->columnOfField("GHKS01")), QStringLiteral(".00"));  // "#,###.00"
  EXPECT_EQ(w->Result->displayText(row9001, w->Result->columnOfField("GHKS01")), QStringLiteral("221.60"));

  // The slip's document again, as a browse copy.
  QStringList shown;
  // A recorder stands in for the shared print routine during the click and is taken out again
  // before `shown` goes out of scope.
  cashier::HandInPrintRoutines saved = cashier::HandInPrinters();
  cashier::HandInPrinters().printSFYDailyReport = [&](const QString& slip, const QString& no) { shown << slip + "/" + no; };
  // The button works on the grid's current row, so the slip is chosen first.
  w->DBGridEh1->setCurrentIndex(w->Result->index(row9001, 0));
  w->RowButton("btnDetail")->click();
  cashier::HandInPrinters() = saved;
  EXPECT_EQ(shown, (QStringList{QStringLiteral("9001/查询浏览")}));

  // An empty period: the buttons off again; the earlier batch is gone.
  const qint64 first = w->batch();
  w->edFromDate->setDate(QDate(2031, 2, 1));
  w->edToDate->setDate(QDate(2031, 2, 1));
  w->BtnQueryClick();
  EXPECT_EQ(w->Result->rowCount(), 0);
  EXPECT_FALSE(w->RowButton("btnDetail")->isEnabled());
  EXPECT_FALSE(w->BtnTSDY->isEnabled());
  // Each run has a batch number of its own. Both are noted while the window still exists, to look
  // for leftovers after it is gone.
  const qint64 second = w->batch();
  owner->close();
  owner.release();  // deletes itself on close
  // Closing only schedules the deletion, and no event loop runs here to carry it out. The owner
  // must have let go before this line, or the window would be deleted twice.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // Neither the replaced batch nor the last one may remain in the work table.
  EXPECT_EQ(db().scalar("select count(*) from BM_GHKSTJ where ID0000 in (:a, :b)", {{":a", first}, {":b", second}}).toInt(), 0);
  db().rollback();
}

// Runs the day report for a blank, a known and an unknown choice, and checks what the combo holds
// afterwards.
TEST_P(CashierOfficeReportsTest, TheCashHandInReportTakesAllCashiersForABlankChoice) {
  // The combo proposes the session's operator as name_badge, so both parts are set before the
  // window is created.
  Session().OperatorName = QStringLiteral("王收费");
  Session().OperatorBadge = QStringLiteral("1001");
  TfrmReportWindow* w = NewCashHandInReport(db());
  std::unique_ptr<TfrmReportWindow> owner(w);
  w->show();
  ASSERT_NE(w->edCZY000, nullptr);
  EXPECT_EQ(w->edCZY000->currentText(), QStringLiteral("王收费_1001"));
  w->edFromDate->setDate(QDate(2031, 1, 5));
  w->edToDate->setDate(QDate(2031, 1, 5));
  w->edFromTime->setTime(QTime(8, 0, 0));
  w->edToTime->setTime(QTime(18, 0, 0));
  struct Case {
    const char* choice;
    const char* sent;  // what the combo holds afterwards
    bool refused;
  };
  // A blank is replaced by "所有收费员", a known choice stays as it is. An unknown one also stays in
  // the field but brings the failure message, and the grid checks are skipped for it.
  for (const Case& c : {Case{"", "所有收费员", false}, Case{"王收费_1001", "王收费_1001", false},
                        Case{"没有这人_0", "没有这人_0", true}}) {
    SCOPED_TRACE(c.choice);
    messages.clear();
    w->edCZY000->setEditText(QString::fromUtf8(c.choice));
    w->BtnQueryClick();
    EXPECT_EQ(w->edCZY000->currentText(), QString::fromUtf8(c.sent));
    EXPECT_EQ(!messages.shown.isEmpty(), c.refused) << messages.texts().join('|').toStdString();
    if (c.refused) {
      EXPECT_EQ(messages.shown.front().caption, QStringLiteral("住院收费员交款日报表统计失败!"));
      continue;
    }
    ASSERT_GT(w->Result->rowCount(), 0);
    // The total row last, its amount the payments' sum; the item columns hidden.
    const int name = w->Result->columnOfField("XMMC00");
    EXPECT_EQ(w->Result->column(name).caption, QStringLiteral("项目"));
    EXPECT_EQ(w->Result->displayText(w->Result->rowCount() - 1, name), QStringLiteral("合计"));
    // The total is 269.10 from slip 9001 and 999.00 from 9003, 1,268.10 together. Slip 9003 was
    // made after the period, but its payment of 10:00:00 lies within it. Both accepted choices
    // give the same sum, as every payment was taken by operator 1001.
    EXPECT_EQ(w->Result->displayText(w->Result->rowCount() - 1, w->Result->columnOfField("XMBH01")),
              QStringLiteral("1,268.10"));
    EXPECT_FALSE(w->Result->column(w->Result->columnOfField("XMHJ00")).visible);
    EXPECT_FALSE(w->Result->column(w->Result->columnOfField("SFY020")).visible);
    EXPECT_TRUE(w->Result->column(w->Result->columnOfField("FJXMMC")).visible);
    EXPECT_TRUE(w->BtnPrint->isEnabled());
  }
  // A changed period turns the prints off until the next run.
  w->BtnQueryClick();
  w->edToTime->setTime(QTime(17, 0, 0));
  EXPECT_FALSE(w->BtnPrint->isEnabled());
}

// Instantiates the parameterised tests above; GoogleTest does not run them without it.
HIS_INSTANTIATE_DB_TEST(CashierOfficeReportsTest);

}  // namespace
}  // namespace his::report_framework
