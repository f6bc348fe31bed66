// The finance office's confirmation window on seeded hand-ins of two
// cashiers: the default window, the own-hand-ins restriction, confirming,
// the amount paid in and the slip print that confirms first.
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTableWidget>
#include <QTimeEdit>
#include <QtTest/QTest>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

#include "cashier/hand_in_confirmation_form.h"
#include "cashier/hand_in_print_routines.h"
#include "cashier/register.h"
#include "cashier/tests/hand_in_test_support.h"
#include "core/db/money.h"
#include "core/params/system_params.h"
#include "core/rights/form_registry.h"
#include "core/session/session_state.h"
#include "testing/db_fixture.h"

using namespace his;
using namespace his::cashier;

namespace {

// Drives the confirmation window against a real database: its pages for confirming, statistics and
// the amount paid in, and the prints started from them. SetUp stores three hand-ins of two
// cashiers on one day and replaces the slip printer by a recorder; tests then widen a page's
// window, query, press buttons through their handlers and compare table rows, recorded messages
// and recorded prints. Session, SysParams and HandInPrinters() are global state that the tests
// change, so TearDown restores them. Answers to yes/no questions are queued in
// messages.yesNoAnswers before the click that asks.
class HandInConfirmationTest : public his::testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    his::testing::ensureApplication();
    session_ = Session();
    Session().SystemCode = "5";
    // Operator 0 is the administrator, who sees the hand-ins of all cashiers; tests switch to 1001
    // for the restricted view.
    Session().OperatorId = 0;
    Session().OperatorName = "系统管理员";
    Session().DeptHospitalId = "1001";
    db().exec("insert into BM_YGBM00 (YGBH00, XKH000, XM0000, ZWXM00, BMBH00, CZBZ00, YGXZ00) "
              "values (1003, '1003', '李收费', '李收费', 101, '1', '3')");
    db().exec("update BM_YGBM00 set YGXZ00 = '3' where YGBH00 = 1001");
    // Cashier 1001 has two hand-ins and 1003 one, between them in time. With 100 on each, the
    // statistics must give 200, 100 and 300 in total.
    const struct { int no; int cashier; const char* name; const char* time; } handIns[] = {
        {6001, 1001, "王收费", "09:00:00"}, {6002, 1003, "李收费", "10:00:00"}, {6003, 1001, "王收费", "11:00:00"}};
    for (const auto& h : handIns) {
      db().exec("insert into BM_JKB000 (JKDH00, JKRQ00, JKSJ00, SFY000, SFYXM0, CZY000, MZBZ00) "
                "values (:no, '20261214', :t, :c, :n, 0, 1)",
                {{":no", h.no}, {":t", h.time}, {":c", h.cashier}, {":n", h.name}});
      db().exec("insert into BM_JKKJMX (JKDH00, XMXH00, XMBH00, XMMC00, XMJE00) values (:no, 1, '01', '预交金收入', 100)",
                {{":no", h.no}});
      // Code 81 must not show up in the window's line list, so each hand-in has one visible line
      // out of two.
      db().exec("insert into BM_JKKJMX (JKDH00, XMXH00, XMBH00, XMMC00, XMJE00) values (:no, 2, '81', '隐藏', 1)",
                {{":no", h.no}});
    }
    db().exec("commit");
    // Keeps number and slip title as one text, such as "6001/确认界面打印", instead of printing.
    HandInPrinters().printJKD = [this](const QString& handIn, const QString& slip) { printed << handIn + "/" + slip; };
  }
  void TearDown() override {
    if (!IsSkipped()) {
      SysParams.reset();
      Session() = session_;
      // The recorders capture the fixture or local variables of a test, so they must not outlive
      // it.
      HandInPrinters() = {};
    }
    DbTest::TearDown();
  }
  // The cashiers' group holds the own-hand-ins module and the confirmation command.
  void grantCashiers(const char* module) {
    // The module record is inserted just when it is missing, since the confirmation command
    // already has one while the own-hand-ins module may not. The code is bound twice because the
    // statement uses it in two places.
    db().exec("insert into XT_XTMK00 (MKDM00, XTDM00, MKNBMC, MKWBMC, BZ0000) select :m, '5', 'own', 'own', '1' "
              "from dual where not exists (select 1 from XT_XTMK00 where MKDM00 = :m2)",
              {{":m", module}, {":m2", module}});
    // The right is given to group '02', not to a person, so it holds for the cashiers in that
    // group.
    db().exec("insert into XT_ZBQX00 (ZBDM00, XTDM00, MKDM00) values ('02', '5', :m)", {{":m", module}});
    db().exec("commit");
  }
  // Looks the module code up by the command's internal name, so the tests do not depend on the
  // code itself.
  QString confirmModule() {
    return db().scalar("select MKDM00 from XT_XTMK00 where MKNBMC = 'Action_FY_JkQR'").toString();
  }
  // The hand-ins lie on 2026-12-14, whereas a page opens on a window of its own; the whole of
  // December takes them in whatever day the test runs.
  static void widen(TfrmZYSF_BRJKQR_EDIT00::Page& p) {
    p.fromDate->setDate(QDate(2026, 12, 1));
    p.fromTime->setTime(QTime(0, 0, 0));
    p.toDate->setDate(QDate(2026, 12, 31));
    p.toTime->setTime(QTime(23, 59, 59));
  }
  // Takes the numbers from the page's rows in their order, so a comparison checks the sorting as
  // well.
  static QStringList listed(const TfrmZYSF_BRJKQR_EDIT00::Page& p) {
    QStringList out;
    for (const HandInListRow& r : p.rows) out << r.handIn;
    return out;
  }
  // Gives flag and operator as one text: "0/" is unconfirmed, "1/0" confirmed by operator 0. In
  // standard SQL joining NULL to a text gives NULL, so COALESCE keeps the flag readable when no
  // operator is stored.
  QString confirmedBy(int handIn) {
    return db().scalar("select JKQRBZ || '/' || COALESCE(cast(JKQRRY as varchar(10)), '') from BM_JKB000 "
                       "where JKDH00 = :jk", {{":jk", handIn}}).toString();
  }

  SessionState session_;
  QStringList printed;
};

TEST_P(HandInConfirmationTest, TheDefaultWindowRunsFromYesterdaysCutOffToTheEndOfToday) {
  // 2026-12-14 is a Monday (17:30); the Sunday before keeps 12:00.
  ConfirmationPeriod p = DefaultConfirmationPeriod(db(), QDate(2026, 12, 14), "1001");
  // The start is one second after Sunday's cut-off of 12:00:00, so a hand-in made exactly at the
  // cut-off belongs to the day before.
  EXPECT_EQ(p.from, QDateTime(QDate(2026, 12, 13), QTime(12, 0, 1)));
  // To the day's end: an evening's hand-in after the 17:30 cut-off is the day's too.
  EXPECT_EQ(p.to, QDateTime(QDate(2026, 12, 14), QTime(23, 59, 59)));
  // Without any cut-off times the window shrinks to the day itself, from midnight, and does not
  // reach back to yesterday.
  db().exec("delete from XT_MRJKSJ");
  db().exec("commit");
  p = DefaultConfirmationPeriod(db(), QDate(2026, 12, 14), "1001");
  EXPECT_EQ(p.from, QDateTime(QDate(2026, 12, 14), QTime(0, 0, 0)));
  EXPECT_EQ(p.to, QDateTime(QDate(2026, 12, 14), QTime(23, 59, 59)));
}

TEST_P(HandInConfirmationTest, UnderTheOwnModuleACashierSeesOnlyTheirOwnHandIns) {
  // The module is granted before both cases, so the first one also shows that the administrator
  // stays unrestricted when it exists.
  grantCashiers("5JKQR0");
  const struct { const char* who; int operatorId; const char* name; bool own; QStringList shown; } cases[] = {
      {"administrator", 0, "系统管理员", false, {"6001", "6002", "6003"}},
      {"cashier holding the module", 1001, "王收费", true, {"6001", "6003"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.who);
    // The session is set before the form is built, because ownOnly() is checked right after
    // construction.
    Session().OperatorId = c.operatorId;
    Session().OperatorName = c.name;
    TfrmZYSF_BRJKQR_EDIT00 f;
    // The form lives on the stack; were it deleted on close, it would be destroyed twice.
    f.setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_EQ(f.ownOnly(), c.own);
    widen(f.confirmPage);
    f.Query(f.confirmPage);
    EXPECT_EQ(listed(f.confirmPage), c.shown);
  }
}

TEST_P(HandInConfirmationTest, ConfirmingTakesTheHandInOffTheListAndAFailureIsShown) {
  RegisterCashierForms();
  std::unique_ptr<QWidget> w(CreateRegisteredForm("TfrmZYSF_BRJKQR_EDIT00"));
  auto* f = qobject_cast<TfrmZYSF_BRJKQR_EDIT00*>(w.get());
  ASSERT_NE(f, nullptr);
  f->setAttribute(Qt::WA_DeleteOnClose, false);
  EXPECT_EQ(f->edYYJC00->itemText(0), "全 部");
  widen(f->confirmPage);
  f->Query(f->confirmPage);
  ASSERT_TRUE(f->btnConfirm->isEnabled());
  EXPECT_EQ(f->confirmPage.lines->rowCount(), 1);  // line 81 is not shown
  // Answering no must leave the record as it was: flag 0 and no operator.
  messages.yesNoAnswers = {false};
  f->btnConfirmClick();
  EXPECT_EQ(confirmedBy(6001), "0/");
  EXPECT_EQ(messages.shown[0].text, "是否确认(王收费)缴款单");
  // Without the right the procedure's refusal is shown and nothing changes.
  Session().OperatorId = 1001;
  messages.clear();
  messages.yesNoAnswers = {true};
  f->btnConfirmClick();
  // Two messages, the question and then the refusal. The check stops the test on another count, as
  // the next lines index the second one.
  ASSERT_EQ(messages.shown.size(), 2);
  EXPECT_EQ(messages.shown[1].caption, "操作失败");
  EXPECT_EQ(messages.shown[1].text, "您没有收费员缴款确认的权限!");
  EXPECT_EQ(confirmedBy(6001), "0/");
  // The cashiers' group is given the command: confirmed by the cashier.
  grantCashiers(confirmModule().toLatin1().constData());
  messages.clear();
  messages.yesNoAnswers = {true};
  f->btnConfirmClick();
  EXPECT_EQ(confirmedBy(6001), "1/1001");
  // No new query is made here: the form itself reloads the list after confirming, and 6001 drops
  // out of it.
  EXPECT_EQ(listed(f->confirmPage), (QStringList{"6002", "6003"}));
}

TEST_P(HandInConfirmationTest, TheAmountPaidInIsAskedForThenWrittenAsLine80) {
  TfrmZYSF_BRJKQR_EDIT00 f;
  f.setAttribute(Qt::WA_DeleteOnClose, false);
  widen(f.amountPage);
  f.Query(f.amountPage);
  // The field is empty, not zero, as long as the hand-in has no line of code 80.
  EXPECT_EQ(f.edJRJE00->text(), "");
  // With an empty amount the save stops before its question, so the request for an amount is the
  // one message recorded.
  f.btnSaveClick();
  EXPECT_EQ(messages.texts(), QStringList{"请输入今日上交金额！"});
  messages.clear();
  messages.yesNoAnswers = {true};
  f.edJRJE00->setText("88.5");
  f.btnSaveClick();
  EXPECT_EQ(messages.texts(), QStringList{"是否修改(王收费)今日上交金额"});
  // The field is rewritten in the stored form with two decimals after saving, "88.5" becoming
  // "88.50".
  EXPECT_EQ(f.edJRJE00->text(), "88.50");
  // Going through Money gives the same text whatever numeric type the database driver returns.
  EXPECT_EQ(Money::fromVariant(db().scalar("select XMJE00 from BM_JKKJMX where JKDH00 = 6001 and XMBH00 = '80'"))
                .toString(),
            "88.50");
}

TEST_P(HandInConfirmationTest, PrintingUnderTheSettingConfirmsFirstAndRefreshesTheList) {
  db().exec("insert into XT_XTCS00 (NAME00, VALUE0, SYXT00, YYID00) values ('ZY_SFYJKSFQRHCNDY', 'Y', '999', '0')");
  db().exec("commit");
  // The parameter object is built again after the row is inserted, so that the setting is in force
  // when the form runs.
  SysParams = std::make_unique<Tparameter>("5");
  TfrmZYSF_BRJKQR_EDIT00 f;
  f.setAttribute(Qt::WA_DeleteOnClose, false);
  widen(f.confirmPage);
  f.Query(f.confirmPage);
  // Under the setting, refusing the confirmation also cancels the print.
  messages.yesNoAnswers = {false};
  f.btnPrintClick();
  EXPECT_TRUE(printed.isEmpty());
  messages.yesNoAnswers = {true};
  f.btnPrintClick();
  EXPECT_EQ(printed, QStringList{"6001/确认界面打印"});
  // Confirmed by operator 0, the session's administrator; the list is refreshed without another
  // query.
  EXPECT_EQ(confirmedBy(6001), "1/0");
  EXPECT_EQ(listed(f.confirmPage), (QStringList{"6002", "6003"}));
}

// After the slip the deposit lists are offered: a hand-in with deposit
// payments prints its income list and the receipts its cashier took back in
// its period; one without payments prints neither.
TEST_P(HandInConfirmationTest, TheSlipPrintOffersTheDepositListsOfTheHandIn) {
  cashier::testing::SeedHandIn(db());
  cashier::testing::AddDepositPapers(db());
  db().exec("commit");
  Session().HospitalShortName = "市一院";
  // Copies what the checks need out of the report while the print call runs, since the report's
  // grid is a pointer that need not stay valid afterwards.
  struct Printed {
    QString title;
    QStringList labels;
    int rows;
  };
  std::vector<Printed> lists;
  HandInPrinters().printList = [&lists](const HandInListReport& r) -> QWidget* {
    QStringList labels;
    for (const auto& [name, text] : r.labels) labels << name + "=" + text;
    lists.push_back({r.title, labels, r.grid->model()->rowCount()});
    return nullptr;
  };
  // Hand-in 5001 has deposit payments and gives two lists of 5 and 1 rows on yes, none on no.
  // Hand-in 6002 has no such payments and gives none even on yes.
  const struct {
    const char* handIn;
    bool yes;
    std::vector<std::pair<const char*, int>> titlesAndRows;
  } cases[] = {
      {"5001", true, {{"市一院住院预交金收入明细表", 5}, {"市一院住院预交金退出明细表", 1}}},
      {"5001", false, {}},
      {"6002", true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.handIn) + (c.yes ? " yes" : " no"));
    TfrmZYSF_BRJKQR_EDIT00 f;
    f.setAttribute(Qt::WA_DeleteOnClose, false);
    widen(f.confirmPage);
    f.Query(f.confirmPage);
    const int row = int(listed(f.confirmPage).indexOf(c.handIn));
    // indexOf gives -1 for a number not listed, and selecting that row would leave the print
    // without its hand-in.
    ASSERT_GE(row, 0);
    f.confirmPage.list->setCurrentCell(row, 0);
    lists.clear();
    printed.clear();
    messages.clear();
    messages.yesNoAnswers = {c.yes};
    f.btnPrintClick();
    // The slip is printed whatever the answer, as the question concerns the deposit lists alone.
    EXPECT_EQ(printed, QStringList{QString(c.handIn) + "/确认界面打印"});
    // The question comes for 6002 as well, although nothing follows it: it is asked before it
    // matters whether there are payments.
    EXPECT_EQ(messages.texts(), QStringList{"是否要打印预交金的收入、退出明细信息吗?"});
    // The counts must agree before the loop, which uses one index for both vectors.
    ASSERT_EQ(lists.size(), c.titlesAndRows.size());
    for (size_t i = 0; i < lists.size(); ++i) {
      EXPECT_EQ(lists[i].title, c.titlesAndRows[i].first);
      EXPECT_EQ(lists[i].rows, c.titlesAndRows[i].second);
      EXPECT_TRUE(lists[i].labels.contains("lblYY=统计时间范围:20261214 08:00:00--20261214 16:00:00"))
          << lists[i].labels.join("|").toStdString();
      EXPECT_TRUE(lists[i].labels.contains("lblSFY=王收费"));
    }
  }
}

TEST_P(HandInConfirmationTest, TheStatisticsPageSumsLinesPerCashierUnderTheOwnRestriction) {
  grantCashiers("5JKQR0");
  // The total stands before the cashiers' columns. For the restricted cashier it adds up just
  // their own hand-ins, 100 + 100 = 200, and the other cashier has no column.
  const struct { const char* who; int operatorId; const char* name; QStringList titles; QStringList firstRow; } cases[] = {
      {"administrator", 0, "系统管理员", {"项目名称", "合计", "王收费", "李收费"}, {"预交金收入", "300.00", "200.00", "100.00"}},
      {"cashier holding the module", 1001, "王收费", {"项目名称", "合计", "王收费"}, {"预交金收入", "200.00", "200.00"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.who);
    Session().OperatorId = c.operatorId;
    Session().OperatorName = c.name;
    TfrmZYSF_BRJKQR_EDIT00 f;
    f.setAttribute(Qt::WA_DeleteOnClose, false);
    widen(f.statisticsPage);
    f.btnStatisticsClick();
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join("|").toStdString();
    QStringList titles, first;
    for (int col = 0; col < f.DBGrid3->columnCount(); ++col) {
      titles << f.DBGrid3->horizontalHeaderItem(col)->text();
      first << f.DBGrid3->item(0, col)->text();
    }
    EXPECT_EQ(titles, c.titles);
    EXPECT_EQ(first, c.firstRow);
    EXPECT_EQ(f.statisticsPeriod(), "缴款时间:2026-12-01 00:00:00 至 2026-12-31 23:59:59");
    // The statistics go through a scratch table, which must be empty again after a run so that the
    // next one does not count its rows too.
    EXPECT_EQ(db().scalar("select count(*) from BM_GHKSTJ").toInt(), 0);
    // Index 0 is the entry for all branches, so there is something to switch to only when a second
    // entry exists.
    if (f.edYYJC00->count() > 1) {
      f.edYYJC00->setCurrentIndex(1);
      EXPECT_EQ(f.DBGrid3->rowCount(), 0);  // another branch closes the list
      EXPECT_FALSE(f.btnReport->isEnabled());
    }
  }
}

// A hospital listed in ZY_JKTJXQRYYID counts only confirmed hand-ins: an
// unconfirmed one in the window stops the statistics; others run as before.
TEST_P(HandInConfirmationTest, ListedHospitalsRefuseStatisticsWhileHandInsAwaitConfirmation) {
  // The setting is a comma-separated list, and the site stands second in it, so it has to be found
  // inside the list.
  db().exec("insert into XT_XTCS00 (NAME00, VALUE0, SYXT00, YYID00) values ('ZY_JKTJXQRYYID', '7,1001', '999', '0')");
  db().exec("commit");
  SysParams = std::make_unique<Tparameter>("5");
  // The case that confirms the hand-ins must come last: its update stays in the database, and the
  // refusal in the first case needs unconfirmed ones.
  const struct { const char* site; bool confirmAll; bool refused; } cases[] = {
      {"1001", false, true}, {"1002", false, false}, {"1001", true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.site) + (c.confirmAll ? " all confirmed" : ""));
    Session().SiteId = c.site;
    if (c.confirmAll) {
      db().exec("update BM_JKB000 set JKQRBZ = '1'");
      db().exec("commit");
    }
    TfrmZYSF_BRJKQR_EDIT00 f;
    f.setAttribute(Qt::WA_DeleteOnClose, false);
    widen(f.statisticsPage);
    messages.clear();
    f.btnStatisticsClick();
    // A refusal shows its message and leaves the grid empty; otherwise no message appears and rows
    // are listed.
    EXPECT_EQ(messages.texts(), c.refused ? QStringList{"在统计的时间范围内还有未确认的缴款单,请确认后再统计!"} : QStringList{});
    EXPECT_EQ(f.DBGrid3->rowCount() > 0, !c.refused);
  }
}

// The statistics print on the generic report (labels blanked or set as the
// report asks) and on the grid printer, both under the title of the branch
// or of the whole hospital; under ZY_SFYJKDYSFSYFR3 "Y" the site's template
// gets the shown columns with their titles, the rows and the period.
TEST_P(HandInConfirmationTest, TheStatisticsPrintOnTheReportAndTheGridPrinter) {
  Session().HospitalShortName = "市一院";
  TfrmZYSF_BRJKQR_EDIT00 f;
  f.setAttribute(Qt::WA_DeleteOnClose, false);
  widen(f.statisticsPage);
  // Neither print is offered before there is a list to print.
  EXPECT_FALSE(f.btnReport->isEnabled());
  EXPECT_FALSE(f.btnSpecial->isEnabled());
  f.btnStatisticsClick();
  ASSERT_TRUE(f.btnReport->isEnabled());
  ASSERT_TRUE(f.btnSpecial->isEnabled());
  QStringList labels, grid;
  QString title;
  HandInPrinters().printList = [&](const HandInListReport& r) -> QWidget* {
    title = r.title;
    EXPECT_TRUE(r.plainGrid);
    EXPECT_EQ(r.grid, f.DBGrid3);
    for (const auto& [name, text] : r.labels) labels << name + "=" + text;
    return nullptr;
  };
  HandInPrinters().printGrid = [&](QTableView*, const QString& t, const QString& subtitle, const QString& footer) {
    grid = {t, subtitle, footer};
  };
  // Starts empty, so a print that never happened differs from one in portrait.
  std::optional<bool> turned;
  // The recorder set above is copied into the new one before it is replaced, so the call is passed
  // on to it. Reaching it through HandInPrinters() inside the body would call this function again
  // without end.
  HandInPrinters().printList = [&, list = HandInPrinters().printList](const HandInListReport& r) -> QWidget* {
    turned = r.landscape;
    return list(r);
  };
  f.btnReportClick();
  EXPECT_EQ(title, "市一院(全部)住院收费员缴款报表");
  // The list is compared whole and in order. A name followed by nothing is a label that the window
  // blanks on purpose, since the generic report would otherwise keep its own text there.
  EXPECT_EQ(labels, (QStringList{"qrlbHJJE00_L=", "qrlbHJJE00_V=", "lblSFY=", "QRLabel8=", "QRLabel10=", "lblFHY=",
                                 "QRLabel9=制单:______  出纳:______  会计:______  审核:______",
                                 "lblYY=缴款时间:2026-12-01 00:00:00 至 2026-12-31 23:59:59",
                                 "QRLabel7=公式:5=1+2-3-4;7=5-6"}));
  // The page's print setting "打印设置" reaches the print, either way.
  EXPECT_EQ(turned, std::optional<bool>(f.rbLandscape->isChecked()));
  // Tries both choices, so the result cannot come from a fixed default that happens to match.
  for (QRadioButton* choice : {f.rbPortrait, f.rbLandscape}) {
    choice->setChecked(true);
    f.btnReportClick();
    EXPECT_EQ(turned, std::optional<bool>(choice == f.rbLandscape)) << choice->text().toStdString();
  }
  f.btnSpecialClick();
  EXPECT_EQ(grid, (QStringList{"市一院(全部)住院收费员缴款报表", "缴款时间:2026-12-01 00:00:00 至 2026-12-31 23:59:59",
                               "制单:______  出纳:______  会计:______  审核:______   制表时间:" +
                                   QDate::currentDate().toString("yyyy-MM-dd")}));
  db().exec("insert into XT_XTCS00 (NAME00, VALUE0, SYXT00, YYID00) values ('ZY_SFYJKDYSFSYFR3', 'Y', '999', '0')");
  db().exec("commit");
  SysParams = std::make_unique<Tparameter>("5");
  // Cleared so that it shows whether the generic report runs again; it must stay empty, because
  // the template takes its place.
  title.clear();
  messages.clear();
  HandInStatisticsReport onTemplate;
  HandInPrinters().printStatistics = [&](const HandInStatisticsReport& r) -> QWidget* {
    onTemplate = r;
    return nullptr;
  };
  f.btnReportClick();
  EXPECT_TRUE(title.isEmpty());
  EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join("|").toStdString();
  ASSERT_EQ(onTemplate.columns.size(), f.DBGrid3->columnCount());
  // The columns carry field names and the headers the shown titles; the two lists match by
  // position, which is how a template finds the title of a field.
  EXPECT_EQ(onTemplate.columns.mid(0, 2), (QStringList{"GHRQ00", "XMHJ00"}));
  QStringList shownTitles;
  for (int col = 0; col < f.DBGrid3->columnCount(); ++col) shownTitles << f.DBGrid3->horizontalHeaderItem(col)->text();
  EXPECT_EQ(onTemplate.headers, shownTitles);
  ASSERT_EQ(onTemplate.rows.size(), f.DBGrid3->rowCount());
  // The text is compared without outer blanks, so padding in the stored name does not matter.
  EXPECT_EQ(onTemplate.rows.front().value("GHRQ00").toString().trimmed(), "预交金收入");
  EXPECT_EQ(onTemplate.period, "缴款时间:2026-12-01 00:00:00 至 2026-12-31 23:59:59");
  for (QRadioButton* choice : {f.rbPortrait, f.rbLandscape}) {
    choice->setChecked(true);
    f.btnReportClick();
    EXPECT_EQ(onTemplate.landscape, choice == f.rbLandscape) << choice->text().toStdString();
  }
}

// The scratch table holds numbered columns up to GHKS200; with ten cashiers
// each gets one column under its own title and the wider columns (GHKS100,
// whose first digits read "10") stay hidden.
TEST_P(HandInConfirmationTest, TenCashiersTakeOneTitledColumnEach) {
  // A condition that is never true reads no rows; the query is active only if the column exists.
  EXPECT_TRUE(db().select("select GHKS200 from BM_GHKSTJ where 1 = 0").isActive());
  QStringList names{"王收费", "李收费"};
  // Eight more cashiers, 2000 to 2007, with one hand-in each, 7000 to 7007, join the two from
  // SetUp to make ten.
  for (int i = 0; i < 8; ++i) {
    const QString name = QStringLiteral("收费%1").arg(i);
    names << name;
    db().exec("insert into BM_YGBM00 (YGBH00, XKH000, XM0000, ZWXM00, BMBH00, CZBZ00) values (:id, :b, :n, :n2, 101, '1')",
              {{":id", 2000 + i}, {":b", QString::number(2000 + i)}, {":n", name}, {":n2", name}});
    db().exec("insert into BM_JKB000 (JKDH00, JKRQ00, JKSJ00, SFY000, SFYXM0, CZY000, MZBZ00) "
              "values (:no, '20261214', '12:00:00', :c, :n, 0, 1)",
              {{":no", 7000 + i}, {":c", 2000 + i}, {":n", name}});
    db().exec("insert into BM_JKKJMX (JKDH00, XMXH00, XMBH00, XMMC00, XMJE00) values (:no, 1, '01', '预交金收入', 10)",
              {{":no", 7000 + i}});
  }
  db().exec("commit");
  const HandInStatistics s = RunHandInStatistics(db(), QDateTime(QDate(2026, 12, 1), QTime(0, 0, 0)),
                                                 QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)), 0, "0");
  ASSERT_TRUE(s.ok()) << s.userMessage.toStdString();
  QStringList cashiers;
  // Cashier columns are told by their field prefix; the name and total columns have other field
  // names and are skipped.
  for (const StatisticsColumn& c : s.columns)
    if (c.field.startsWith("GHKS")) cashiers << c.title;
  // The count is checked besides the sets, as a set would hide a cashier who got two columns.
  EXPECT_EQ(cashiers.size(), 10);
  EXPECT_EQ(QSet<QString>(cashiers.begin(), cashiers.end()), QSet<QString>(names.begin(), names.end()));
}

// A statistics list of an earlier window is not printed under the window
// shown: moving a time, or a date that has a cut-off, holds "打印报表(&P)"
// until the list (a new run of the same size too) or its cursor moves; the
// grid printer stays.
TEST_P(HandInConfirmationTest, MovingTheStatisticsWindowHoldsTheReportPrintUntilTheListMoves) {
  TfrmZYSF_BRJKQR_EDIT00 f;
  f.setAttribute(Qt::WA_DeleteOnClose, false);
  TfrmZYSF_BRJKQR_EDIT00::Page& p = f.statisticsPage;
  widen(p);
  // The moves work on the same form and database one after another. The last one deletes the
  // cut-off times, so it has to stay at the end, or the date case before it would find none.
  const struct { const char* change; std::function<void()> move; bool held; } cases[] = {
      {"the end time", [&] { p.toTime->setTime(QTime(23, 0, 0)); }, true},
      {"the start time", [&] { p.fromTime->setTime(QTime(0, 0, 1)); }, true},
      {"a date with a cut-off", [&] { p.toDate->setDate(QDate(2026, 12, 30)); }, true},
      {"a date without one", [&] {
         // The times are deleted before the date moves, as the change of date is what makes the
         // form look for a cut-off.
         db().exec("delete from XT_MRJKSJ");
         db().exec("commit");
         p.fromDate->setDate(QDate(2026, 11, 30));
       }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    // A new run lifts the hold left by the previous case, even though the list has the same size
    // as before.
    f.btnStatisticsClick();
    ASSERT_GT(f.DBGrid3->rowCount(), 0);
    ASSERT_TRUE(f.btnReport->isEnabled());
    c.move();
    EXPECT_EQ(f.btnReport->isEnabled(), !c.held);
    EXPECT_TRUE(f.btnSpecial->isEnabled());
    // Picks a column other than the current one, because choosing the current cell again raises no
    // change and would not lift the hold.
    f.DBGrid3->setCurrentCell(0, f.DBGrid3->currentColumn() == 1 ? 0 : 1);
    EXPECT_TRUE(f.btnReport->isEnabled());
  }
}

// The statistics and amount pages open at their first date; Enter in the
// amount page's list goes on to the amount, Enter there to "保存(&S)".
TEST_P(HandInConfirmationTest, TheAmountPageLeadsFromItsListToTheAmountAndOnToSave) {
  TfrmZYSF_BRJKQR_EDIT00 f;
  f.setAttribute(Qt::WA_DeleteOnClose, false);
  f.show();
  f.activateWindow();
  // Qt gives the keyboard focus only to widgets in the active window, so the test waits for
  // activation before it looks at the focus.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
  f.PageControl1->setCurrentIndex(1);
  EXPECT_EQ(f.focusWidget(), f.statisticsPage.fromDate);
  f.PageControl1->setCurrentIndex(2);
  EXPECT_EQ(f.focusWidget(), f.amountPage.fromDate);
  widen(f.amountPage);
  f.Query(f.amountPage);
  // Running the query moves the focus to the list, from where the Enter key leads on.
  ASSERT_EQ(f.focusWidget(), f.amountPage.list);
  QTest::keyClick(f.amountPage.list, Qt::Key_Return);
  EXPECT_EQ(f.focusWidget(), f.edJRJE00);
  // Enter in the amount field moves to the save button without pressing it, so nothing is written
  // at this point.
  QTest::keyClick(f.edJRJE00, Qt::Key_Return);
  EXPECT_EQ(f.focusWidget(), f.btnSave);
}

// Without this instantiation the parameterised tests above would not run.
HIS_INSTANTIATE_DB_TEST(HandInConfirmationTest);

}  // namespace
