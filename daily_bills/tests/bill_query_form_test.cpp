// The daily-bill query window over the fixture's ward: the command opens it,
// the period parameter sets its dates, each listing order, the selection
// default of a bed range, the detail pane, the detail window, no rows, the
// template designer and the pickers' pop-up items.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QSqlQuery>
#include <QTest>
#include <gtest/gtest.h>

#include "core/params/system_params.h"
#include "core/rights/form_registry.h"
#include "core/session/session_state.h"
#include "daily_bills/bill_detail_form.h"
#include "daily_bills/bill_query_form.h"
#include "daily_bills/summary_window_form.h"
#include "core/shell/main_window.h"
#include "core/devices/printer_switch.h"
#include <QDir>
#include <QMdiSubWindow>
#include "daily_bills/tests/bill_query_fixture.h"
#include "printing/tests/printing_test_support.h"

using namespace his;
using namespace his::daily_bills;

namespace his::daily_bills {
// Runs the daily-bill query window through its own edits, buttons and menu items and reads the
// results back from the grids' models, the message list and the printed files. The settings live
// in the shared Session(), Params() and SysParams. A test changes them before it builds the window
// that should obey them; SetUp keeps copies of the first two and TearDown puts these back. The
// window is usually built by open() from the form registry, so the forms must be registered first.
void RegisterDailyBillsForms();
}

namespace {

class BillQueryFormTest : public bill_tests::BillQueryFixture {
 protected:
  void SetUp() override {
    BillQueryFixture::SetUp();
    // A skip or fatal failure in the base SetUp returns from that function alone and control comes
    // back here. Without this check the rest would go on without the ward's rows.
    if (IsSkipped() || HasFatalFailure()) return;
    printing::testing::InstallShippedLayouts(programDir());
    RegisterDailyBillsForms();
    // The copies are taken after the base SetUp and before the test body, so TearDown brings back
    // the values that held before the test's own changes.
    savedParams_ = Params();
    savedSession_ = Session();
  }
  void TearDown() override {
    // The test's unique_ptr holds the query window, not the detail windows that a double-click
    // opens. Those still alive as top-level widgets are deleted here, while the database fixture
    // still stands.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<TfrmZYSF_showRQDDetail*>(w)) delete w;
    Params() = savedParams_;
    Session() = savedSession_;
    // UseParam replaces this store with one read from the test's rows, so it is dropped before the
    // next test can read a switch left at "Y".
    SysParams.reset();
    BillQueryFixture::TearDown();
  }
  // The window as the command opens it, shown, on the ward's two days.
  std::unique_ptr<TfrmZYSF_ZYRiQingDanCir> open() {
    // The cast is unchecked: it relies on the registered name giving exactly this class, and on
    // SetUp having registered the forms.
    std::unique_ptr<TfrmZYSF_ZYRiQingDanCir> w(
        static_cast<TfrmZYSF_ZYRiQingDanCir*>(CreateRegisteredForm("TfrmZYSF_ZYRiQingDanCir")));
    // The unique_ptr owns the window. With delete-on-close left on, closing it would free it once
    // and the pointer would free it again.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    w->edFromCZRQ->setDate(QDate(2026, 12, 1));
    w->edEndCZRQ->setDate(QDate(2026, 12, 2));
    return w;
  }
  // Gives "list number/inpatient number" per row, such as "20261202/Z97504", from columns 2 and 3
  // of the grid's model. It thus tests the displayed text in the displayed order, not the data set
  // behind it.
  static QStringList listed(const TfrmZYSF_ZYRiQingDanCir& w) {
    QStringList out;
    for (int r = 0; r < w.DBGridEh2->model()->rowCount(); ++r)
      out << w.DBGridEh2->model()->index(r, 2).data().toString() + "/" +
                 w.DBGridEh2->model()->index(r, 3).data().toString();
    return out;
  }
  SystemParamValues savedParams_;
  SessionState savedSession_;
};

// The value reads "days back to the end, length of the span". With "1,6" the end is yesterday and
// the start six days before that, so seven days back. A value without a comma is the span, and a
// blank part counts as 0.
TEST_P(BillQueryFormTest, ThePeriodParameterSetsTheDates) {
  const QDate today = QDate::currentDate();
  struct Case {
    const char* value;
    int endBack, span;
  } cases[] = {{"0,0", 0, 0}, {"1,6", 1, 6}, {"5", 0, 5}, {",3", 0, 3}};
  for (const Case& c : cases) {
    UseParam("ZY_ZYRQDCXRQXGTS", c.value);
    // Built directly, because open() would write its own dates over the ones the parameter has
    // just set.
    std::unique_ptr<TfrmZYSF_ZYRiQingDanCir> w(new TfrmZYSF_ZYRiQingDanCir);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    EXPECT_EQ(w->edEndCZRQ->date(), today.addDays(-c.endBack)) << c.value;
    EXPECT_EQ(w->edFromCZRQ->date(), today.addDays(-c.endBack - c.span)) << c.value;
  }
}

// The department's hospital of ZY_QDZHYEYYID opens the window on patients
// in hospital with the ward lookup held to wards (BMXZ00 '9', a bound value);
// elsewhere neither.
TEST_P(BillQueryFormTest, TheWardSiteOpensOnPatientsInHospitalAndWardsOnly) {
  Session().DeptHospitalId = "D7";
  for (const char* site : {"", "D8", "D7"}) {
    Params().ParamQDZHYEYYID = site;
    auto w = open();
    const bool on = QString(site) == "D7";
    EXPECT_EQ(w->CB_ZYBR->isChecked(), on) << site;
    const TQueryOption& o = w->edBQMC->QueryOption;
    EXPECT_EQ(o.FilterStr.contains("BMXZ00"), on) << site;
    // The option's SQL is also run, so that a filter with a badly bound value fails here and not
    // just in the text check above. The ward has BMXZ00 '9' and must be found with the filter and
    // without it.
    const LookupSql sql = BuildLookupSql(o, svMC, pvWQPP, {}, {}, QStringLiteral("外科"), true);
    QSqlQuery q = db().select(sql.sql, sql.binds);
    // The first two columns are joined, so the check holds whichever of them carries the name.
    QStringList names;
    while (q.next()) names << q.value(0).toString() + q.value(1).toString();
    EXPECT_TRUE(names.join('|').contains("外科三病区")) << site << names.join('|').toStdString();
  }
}

TEST_P(BillQueryFormTest, WardAndDayListInEachOrderWithTheDetailPaneAndWindow) {
  struct Case {
    const char* order;
    QStringList expected;
  } cases[] = {
      // 1: department code (KS96 内科 before KS97 外科三), day, bed.
      {"1", {"20261202/Z97504", "20261202/Z97503", "20261202/Z97502", "20261201/Z97501", "20261202/Z97501"}},
      {"2", {"20261201/Z97501", "20261202/Z97501", "20261202/Z97504", "20261202/Z97503", "20261202/Z97502"}},
      {"3", {"20261201/Z97501", "20261202/Z97501", "20261202/Z97504", "20261202/Z97503", "20261202/Z97502"}},
      {"4", {"20261202/Z97503", "20261202/Z97502", "20261201/Z97501", "20261202/Z97501", "20261202/Z97504"}},
      {"9", {"20261201/Z97501", "20261202/Z97501", "20261202/Z97502", "20261202/Z97503", "20261202/Z97504"}},
  };
  for (const Case& c : cases) {
    Params().ParamRQDBRPXFS = c.order;
    auto w = open();
    w->edBQMC->setText("外科三病区");
    EXPECT_FALSE(w->btnPrintZYRQD->isEnabled());
    QTest::mouseClick(w->BtnQuery, Qt::LeftButton);
    EXPECT_EQ(listed(*w), c.expected) << c.order;
    EXPECT_TRUE(w->btnPrintZYRQD->isEnabled());
    EXPECT_TRUE(w->btnAll->isEnabled());
    // Six charge lines make five bills, one per stay and day: 120 and 135 for Z97501, 120 for
    // Z97502, 30 for Z97503 and 120 for Z97504, which is 525.
    EXPECT_EQ(w->lbListFooter->text(), "数量: 5    合计: 525.00");
  }
  // Params() still holds the loop's last order, "9". List number and inpatient number together
  // narrow the two days to one bill.
  auto w = open();
  w->edJSH->setText("20261202");
  w->edZYH->setText("Z97501");
  w->BtnQueryClick();
  ASSERT_EQ(listed(*w), QStringList({"20261202/Z97501"}));
  w->CBShowDetail->setChecked(true);
  EXPECT_TRUE(w->pnlDetail->isVisible());
  ASSERT_EQ(w->DBGridEh1->model()->rowCount(), 2) << "the mother's and the infant's line";
  // The CT at 120 and the infant's meal at 15 belong to the same bill while mother and infant are
  // not listed apart.
  EXPECT_EQ(w->lbDetailFooter->text(), "数量: 2    合计: 135.00");
  // Double-click opens the detail window on the row's bill.
  w->DBGridEh2DblClick();
  ASSERT_NE(w->LastDetailWindow, nullptr);
  EXPECT_EQ(w->LastDetailWindow->edQDH000->text(), "20261202");
  EXPECT_EQ(w->LastDetailWindow->edXM0000->text(), "张一");
  EXPECT_EQ(w->LastDetailWindow->LineCount(), 2);
  // Sorting by the clicked title re-reads the listing in that order.
  w->edZYH->clear();
  w->edJSH->clear();
  w->BtnQueryClick();
  // Column 11 is the amount and true asks for descending order. The two checks below also show
  // that amounts sort as numbers: as text, "30.00" would come before "135.00".
  w->DBGridEh2SortMarkingChanged(11, true);
  EXPECT_TRUE(w->ListingSql().endsWith(" ORDER BY HJJE00 desc"));
  EXPECT_EQ(w->DBGridEh2->model()->index(0, 11).data().toString(), "135.00");
  EXPECT_EQ(w->DBGridEh2->model()->index(4, 11).data().toString(), "30.00");
}

TEST_P(BillQueryFormTest, ABedRangeMarksEveryRowAndTheCheckBoxesExcludeEachOther) {
  Params().ParamRQDBRPXFS = "3";
  auto w = open();
  // The ward picked from the list: its prefix "A" goes before the beds.
  w->edBQMC->setText("外科三病区");
  // Filled by hand as a pick from the lookup would leave it: the ward's name and its BMBH00,
  // 97101, whose row holds the prefix "A". The beds 1 and 5 thus become A1 and A5, and Z97502,
  // billed in A7, drops out.
  w->edBQMC->ResultFields = QStringList{"外科三病区", "97101"};
  w->edCWH->setText("1");
  w->edCWH_End->setText("5");
  w->BtnQueryClick();
  EXPECT_TRUE(w->CB_XZBR->isChecked());
  EXPECT_EQ(Session().BedNoPrefix, "A");
  ASSERT_EQ(listed(*w), QStringList({"20261201/Z97501", "20261202/Z97501", "20261202/Z97504", "20261202/Z97503"}));
  for (int r = 0; r < 4; ++r) EXPECT_TRUE(w->RowTicked(r, "XZ0000")) << r;
  // A typed ward name that was not picked carries no prefix.
  w->edBQMC->ResultFields.clear();
  w->BtnQueryClick();
  EXPECT_EQ(Session().BedNoPrefix, "");
  // Without the prefix the range runs from "1" to "5", and no bed that starts with "A" falls into
  // it.
  EXPECT_TRUE(w->Listing().rows.empty());
  w->edBQMC->clear();
  w->SetRowTicked(2, "XZ0000", false);
  EXPECT_FALSE(w->RowTicked(2, "XZ0000"));
  w->edCWH_End->clear();
  w->BtnQueryClick();
  EXPECT_FALSE(w->CB_XZBR->isChecked());
  EXPECT_FALSE(w->RowTicked(0, "XZ0000"));

  w->CB_ZYBR->setChecked(true);
  // Ticking one box unticks the other, but unticking does not tick its partner. Both may be off at
  // once, which is what the last check below holds.
  w->CB_CYBR->setChecked(true);
  EXPECT_FALSE(w->CB_ZYBR->isChecked());
  w->CB_ZYBR->setChecked(true);
  EXPECT_FALSE(w->CB_CYBR->isChecked());
  w->CB_ZYBR->setChecked(false);
  EXPECT_FALSE(w->CB_CYBR->isChecked());
}

// Inpatient and record numbers, item codes and national codes are texts of
// digits with leading zeros: both windows show them as stored, never as the
// number they would read as; prices and quantities show without trailing zeros.
TEST_P(BillQueryFormTest, NumbersOfDigitsAreShownAsStoredInBothWindows) {
  // The inpatient number is stored in the stay, its account and its charge lines. It is changed in
  // all three, or the stay and its charges would carry different numbers.
  for (const char* table : {"ZY_BRXXB0", "ZY_BRFY00", "ZY_FYMX00"})
    exec(QString("update %1 set ZYH000 = '00000001' where ZYID00 = 97502").arg(table));
  exec("update ZY_BRXXB0 set MRN000 = '0012' where ZYID00 = 97502");
  exec("update BM_FPXM00 set BH0000 = '005' where FPXMID = 9701");
  exec("update BM_YYSFXM set GJBM00 = '0301' where SFXMID = 970001");
  db().commit();
  auto w = open();
  w->edZYH->setText("00000001");
  w->BtnQueryClick();
  ASSERT_EQ(w->Listing().rows.size(), 1u);
  const QAbstractItemModel* list = w->DBGridEh2->model();
  EXPECT_EQ(list->index(0, 3).data().toString(), "00000001");
  EXPECT_EQ(list->index(0, 4).data().toString(), "0012");
  w->CBShowDetail->setChecked(true);
  const QAbstractItemModel* lines = w->DBGridEh1->model();
  ASSERT_EQ(lines->rowCount(), 1);
  EXPECT_EQ(lines->index(0, 1).data().toString(), "005");
  // The price and the quantity drop their trailing zeros here, while the footers keep two
  // decimals, as in "135.00".
  EXPECT_EQ(lines->index(0, 5).data().toString(), "120");
  EXPECT_EQ(lines->index(0, 6).data().toString(), "1");

  // The summary window has its own query and grid, so the same two texts are checked there
  // separately, in columns 1 and 2.
  auto summary = std::make_unique<TfrmZYSF_PrintZYHuiZongRQD>();
  summary->setAttribute(Qt::WA_DeleteOnClose, false);
  summary->show();
  summary->edZYH->setText("00000001");
  summary->edFromCZRQ->setDate(QDate(2026, 12, 1));
  summary->edEndCZRQ->setDate(QDate(2026, 12, 2));
  summary->BtnQueryClick();
  ASSERT_EQ(summary->Listing().rows.size(), 1u);
  const QAbstractItemModel* bills = summary->DBRH_HZQD->model();
  EXPECT_EQ(bills->index(0, 1).data().toString(), "00000001");
  EXPECT_EQ(bills->index(0, 2).data().toString(), "0012");
}

TEST_P(BillQueryFormTest, NoRowsGivesTheMessageAndDisablesPrinting) {
  auto w = open();
  // A query with rows comes first, so the buttons are seen to go from enabled to disabled instead
  // of never having been enabled.
  w->BtnQueryClick();
  ASSERT_TRUE(w->btnAll->isEnabled());
  messages.clear();
  // The quotes must stay part of the name. Read as SQL, '1'='1' would hold for any bill and the
  // listing would not be empty.
  w->edXM->setText("x' or '1'='1");
  w->BtnQueryClick();
  ASSERT_EQ(messages.shown.size(), 1);
  EXPECT_EQ(messages.shown[0].caption, "系统提示");
  EXPECT_EQ(messages.shown[0].text, "系统查找不到满足条件的记录!");
  EXPECT_FALSE(w->btnPrintZYRQD->isEnabled());
  EXPECT_FALSE(w->btnAll->isEnabled());
  // Where the test's window is not active, Qt may report no focus widget at all, so that case
  // passes too.
  EXPECT_TRUE(w->edZYH->hasFocus() || !QApplication::focusWidget());
}

TEST_P(BillQueryFormTest, MotherInfantApartShowsTheChooserAndDoubleClickDoesNothing) {
  // The stored switch is read when UseParam rebuilds SysParams, so this has to come before the
  // window is opened.
  UseParam("ZY_ZYRQDCXSFMYFKCX", "Y");
  auto w = open();
  EXPECT_TRUE(w->ECBMY->isVisible());
  EXPECT_FALSE(w->N1->isVisible());
  EXPECT_EQ(w->ViewName, "VW_ZY_RQD000_MY");
  w->edZYH->setText("Z97501");
  w->edJSH->setText("20261202");
  // Entry 2 asks for infants alone. That day Z97501 has a row for 全部 and one for 张一之子, and the
  // second is left.
  w->ECBMY->setCurrentIndex(2);
  w->BtnQueryClick();
  ASSERT_EQ(w->Listing().rows.size(), 1u);
  EXPECT_EQ(w->Listing().value(0, "YEXM00").toString(), "张一之子");
  w->DBGridEh2DblClick();
  EXPECT_EQ(w->LastDetailWindow, nullptr);
  // BVNRK keeps the ordinary listing whatever the switch says.
  Params().ParamRQDZZ0_SETUP0 = "BVNRK";
  auto v = open();
  EXPECT_FALSE(v->ECBMY->isVisible());
  EXPECT_EQ(v->ViewName, "VW_ZY_RQD000");
}

TEST_P(BillQueryFormTest, CtrlF12OpensTheTemplateOrSaysItIsMissing) {
  auto w = open();
  QStringList opened;
  // The hook takes the place of starting an editor. It records the path and reports success, so
  // the test can compare the exact file.
  w->openInEditor = [&](const QString& path) {
    opened << path;
    return true;
  };
  const QString file = programDir() + "/layouts/ZYFYRQD.layout";
  QFile::remove(file);
  QTest::keyClick(w.get(), Qt::Key_F12, Qt::ControlModifier);
  EXPECT_TRUE(opened.isEmpty());
  ASSERT_EQ(messages.shown.size(), 1);
  EXPECT_EQ(messages.shown[0].caption, "提示");
  EXPECT_EQ(messages.shown[0].text,
            "系统找不到程序目录 " + programDir() + " 下的 ZYFYRQD.fr3 文件，请确认是否存在该文件！");
  // Any content will do, since the window only hands the path on. The same window is used for both
  // key presses, which shows that the file is looked for at the press and not when the window
  // opens.
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("layout");
  f.close();
  QTest::keyClick(w.get(), Qt::Key_F12, Qt::ControlModifier);
  EXPECT_EQ(opened, QStringList({file}));
}

TEST_P(BillQueryFormTest, ThePickersItemsStayHiddenWhileTheyAreNotRegistered) {
  // The form registry outlasts a single test, so both names are taken out first to give a known
  // start.
  UnregisterForm("TfrmZYSF_YFCFXX_ADD000");
  UnregisterForm("TfrmZYSF_YJDJXX_ADD000");
  auto w = open();
  EXPECT_FALSE(w->N3->isVisible());
  EXPECT_FALSE(w->N5->isVisible());
  // A registered picker is offered and opened on the row's patient.
  QString held;
  // A bare widget plays the picker. Its line edit has the object name edZYH000, through which the
  // window must pass the row's inpatient number, and each change of that text is copied to held.
  RegisterForm("TfrmZYSF_YFCFXX_ADD000", [&held] {
    auto* p = new QWidget;
    auto* e = new QLineEdit(p);
    e->setObjectName("edZYH000");
    QObject::connect(e, &QLineEdit::textChanged, [&held](const QString& t) { held = t; });
    return p;
  });
  auto v = open();
  EXPECT_TRUE(v->N3->isVisible());
  v->edZYH->setText("Z97502");
  v->BtnQueryClick();
  v->N3Click();
  EXPECT_EQ(held, "Z97502");
  // The picker has no owner in the test and is found by the title that N3Click gave it. It must go
  // before held does, because its connection writes to that local.
  for (QWidget* t : QApplication::topLevelWidgets())
    if (t->windowTitle() == "处方单信息列表") delete t;
  // The registered factory captures held by reference, so leaving it in the registry would let a
  // later call reach a variable that is gone.
  UnregisterForm("TfrmZYSF_YFCFXX_ADD000");
}

TEST_P(BillQueryFormTest, TheMainWindowsCommandsOpenBothWindowsAndThePrintsReachThePdfPrinter) {
  Session().OperatorId = 0;
  Session().LoginOK = true;
  Session().DeptId = 101;
  Params().ParamRQDBRPXFS = "9";
  Params().DailyBillForm = "Y";
  auto main = std::make_unique<TfrmMain>();
  // Rights are worked out again after the session and parameters are set. The loop below then
  // requires enabled actions, since trigger() on a disabled one does nothing.
  main->refreshRights(true);
  for (const char* command : {"Action_TJ_RQD", "Action_TJ_RQDHZ"}) {
    QAction* a = main->action(command);
    ASSERT_TRUE(a && a->isEnabled()) << command;
  }
  main->action("Action_TJ_RQD")->trigger();
  ASSERT_NE(main->activeChild(), nullptr);
  auto* w = qobject_cast<TfrmZYSF_ZYRiQingDanCir*>(main->activeChild()->widget());
  ASSERT_NE(w, nullptr);
  w->edBQMC->setText("外科三病区");
  w->edFromCZRQ->setDate(QDate(2026, 12, 2));
  w->edEndCZRQ->setDate(QDate(2026, 12, 2));
  QTest::mouseClick(w->BtnQuery, Qt::LeftButton);
  // On the second day alone each of the four stays has one bill.
  ASSERT_EQ(w->Listing().rows.size(), 4u);
  w->CBShowDetail->setChecked(true);
  EXPECT_GT(w->DBGridEh1->model()->rowCount(), 0);
  // The printer choice is shared by the whole process. It is kept here and restored after the two
  // clicks, or later tests would go on printing into this temporary directory.
  const QString saved = CurrentPrinterName();
  auto out = printing::testing::CleanTempDir();
  SetDefaultPrinter("pdf:" + out->path(), true);
  w->logEvaluation = [](qint64) {};
  QTest::mouseClick(w->btnPrintZYRQD, Qt::LeftButton);
  QTest::mouseClick(w->btnAll, Qt::LeftButton);
  RestoreCurrentPrinter(saved);
  // Two clicks must leave exactly two files, so the several bills printed by btnAll do not become
  // a file each.
  EXPECT_EQ(QDir(out->path()).entryList({"*.pdf"}, QDir::Files), QStringList({"job-0001.pdf", "job-0002.pdf"}));
  main->action("Action_TJ_RQDHZ")->trigger();
  ASSERT_NE(main->activeChild(), nullptr);
  EXPECT_NE(qobject_cast<TfrmZYSF_PrintZYHuiZongRQD*>(main->activeChild()->widget()), nullptr);
  for (QWidget* f : main->childForms()) f->close();
  // No event loop runs here, so the deletions that closing the forms has posted are carried out by
  // hand, before the main window and the database fixture go.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

HIS_INSTANTIATE_DB_TEST(BillQueryFormTest);

}  // namespace
