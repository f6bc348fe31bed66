// 病人费用汇总查询 over the fixture's ward: stays found by ward, bed and
// number in or out of hospital, a stay's totals by invoice item and by day,
// the trees and the lines behind their nodes, the print, and the two marks
// (a failing update rolls back and the box shows the stored mark again).
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "charges/list_grid.h"
#include "daily_bills/bill_detail_form.h"
#include "daily_bills/charge_summary_form.h"
#include "daily_bills/tests/bill_query_fixture.h"
#include "printing/layout_form.h"
#include "printing/prepared_report.h"

using namespace his;
using namespace his::daily_bills;

namespace {

// Each test drives the real window against the fixture's database and compares what it shows with
// sums known from the seeded lines. SetUp spreads the charges of stay Z97501 over two documents on
// two days, so totals by item and totals by day differ. The tests then go through window() or
// loaded(), and stored() reads the marks straight from the table, past the window.
class ChargeSummaryTest : public bill_tests::BillPrintFixture {
 protected:
  void SetUp() override {
    BillPrintFixture::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that function, so it has to be
    // asked for here. Without this the statements below would run against a database that was
    // never prepared.
    if (IsSkipped() || HasFatalFailure()) return;
    exec("update ZY_BRFY00 set CZRQ00 = '20261201' where DJH000 = 97601");
    exec("insert into ZY_BRFY00 (DJH000, ZYID00, BRID00, ZYH000, JZDH00, CZRQ00) values (97611, 97501, 97401, 'Z97501', 0, "
         "'20261202')");
    // Moving two lines to the new document gives the stay its second day: 120.00 stays on
    // 20261201, while 120.00 and 15.00 fall on 20261202.
    exec("update ZY_FYMX00 set DJH000 = 97611 where MXID00 in (9770002, 9770003)");
    // The one self-paid amount sits on a line of the second day, so a period of the first day
    // alone must show 0.00 self-paid.
    exec("update ZY_FYMX00 set ZFJE00 = 24 where MXID00 = 9770002");
    // 李四 came in without a charge yet.
    stay(97506, 97402, "Z97506", "李四", 97103, "A6", "", 1, "");
    // Committed, so that a later rollback in the window cannot take the seeded rows with it.
    db().commit();
  }
  std::unique_ptr<TfrmBQ_BRFYXXCX> window() {
    auto w = std::make_unique<TfrmBQ_BRFYXXCX>();
    // The unique_ptr owns the window; if closing deleted it too, it would be freed twice.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    return w;
  }
  // The window on one stay, loaded, the period unchecked.
  std::unique_ptr<TfrmBQ_BRFYXXCX> loaded(const QString& no) {
    auto w = window();
    // The period goes off before the search, so neither the stay nor its charges are cut by
    // whatever dates the edits hold.
    w->ckFromDate->setChecked(false);
    w->edZYH000->setText(no);
    w->ckZY->setChecked(false);
    // The search comes first because the charges are loaded for a stay it has found.
    w->FindPatients();
    w->LoadStayCharges();
    return w;
  }
  static QStringList lines(QListWidget* l) {
    QStringList out;
    for (int i = 0; i < l->count(); ++i) out << l->item(i)->text();
    return out;
  }
  // Keeps the grid's row order, so the expected lists in the cases are compared by order as well
  // as by content.
  static QStringList found(TfrmBQ_BRFYXXCX& w) {
    QStringList out;
    // The fixture's stays (the base data holds others).
    for (int r = 0; r < w.StayCount(); ++r)
      if (const QString no = charges::ListValueAt(w.DBGrid1, r, "ZYH000").toString(); no.startsWith("Z975")) out << no;
    return out;
  }
  // A null column and an empty one both come back as "", so a cleared mark compares equal either
  // way. The column name is put into the SQL as text and has to be a literal from the test.
  QString stored(const char* column) {
    return db().scalar(QString("select %1 from ZY_BRXXB0 where ZYID00 = 97501").arg(column)).toString();
  }
};

TEST_P(ChargeSummaryTest, StaysByWardBedAndNumberInOrOutOfHospital) {
  struct Case {
    const char* what;
    bool inHospital, discharged, period;
    const char* ward;
    // Typed without the ward's letter: "2" with the ward finds bed A2. The same stay is found by
    // "7", its admission bed, when both boxes are checked.
    const char* bed;
    QStringList found;
  } cases[] = {
      {"in hospital", true, false, true, "", "", {"Z97501", "Z97502", "Z97504", "Z97506"}},
      {"in bed A2 of the register", true, false, true, "外科三病区", "2", {"Z97502"}},
      {"admitted to bed A7, both boxes", true, true, true, "外科三病区", "7", {"Z97502"}},
      {"discharged in the period", false, true, true, "", "", {"Z97503"}},
      {"discharged, no period", false, true, false, "", "", {"Z97503"}},
      {"discharged, a period before", false, true, true, "", "", {}},
      {"neither box", false, false, true, "", "", {"Z97501", "Z97502", "Z97503", "Z97504", "Z97506"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    auto w = window();
    w->ckZY->setChecked(c.inHospital);
    w->ckCY->setChecked(c.discharged);
    w->edBQMC00->setCurrentText(c.ward);
    w->EdtCH->setText(c.bed);
    // The case is picked by position: the sixth gets 1 November, before the discharge, and the
    // others 3 December. Adding or moving a case above it means changing this number.
    const QDate day = ++n == 6 ? QDate(2026, 11, 1) : QDate(2026, 12, 3);
    w->edFromDate->setDate(day);
    w->edToDate->setDate(day);
    w->ckFromDate->setChecked(c.period);
    messages.clear();
    w->FindPatients();
    EXPECT_EQ(found(*w), c.found) << c.what;
    // StayCount() covers the base data's stays too, so an empty found() does not by itself call
    // for the message; only a wholly empty grid does.
    if (w->StayCount() == 0) EXPECT_EQ(messages.texts(), QStringList({"系统查找不到满足条件的住院病人信息!"})) << c.what;
  }
}

TEST_P(ChargeSummaryTest, TotalsByItemAndDayAndTheirTrees) {
  auto w = loaded("Z97501");
  // 检查费 is 120.00 on each of two days, 24.00 of it self-paid; with the meal's 15.00 the total is
  // 255.00.
  EXPECT_EQ(lines(w->ListViewFYMX), QStringList({"检查费合计金额:240.00元  自付金额:24.00元",
                                                 "伙食费合计金额:15.00元  自付金额:0.00元",
                                                 "总计金额:255.00元  自付金额:24.00元"}));
  EXPECT_EQ(lines(w->ListViewZMXX), QStringList({"20261201合计金额:120.00元", "20261202合计金额:135.00元",
                                                 "总计金额:255.00元"}));
  // No period: the stay's first and last document days.
  EXPECT_EQ(w->StatusBar1->currentMessage(), "费用发生日期:20261201 至 20261202");
  // This tree runs patient, invoice item, day; BuildTreeByDay below swaps the last two levels.
  // Both put the amount in the node's text.
  w->BuildTreeByItem();
  QTreeWidgetItem* root = w->TrVwBRFPRQ->topLevelItem(0);
  EXPECT_EQ(root->text(0), "张一");
  ASSERT_EQ(root->childCount(), 2);
  EXPECT_EQ(root->child(0)->text(0), "检查费(240.00元)");
  ASSERT_EQ(root->child(0)->childCount(), 2);
  EXPECT_EQ(root->child(0)->child(1)->text(0), "20261202(120.00元)");
  // The first item selected: its lines in the grid.
  EXPECT_EQ(charges::ListRowCount(w->DBGridEh1), 2);
  // Going from the item down to one of its days narrows the grid from two lines to one.
  w->TrVwBRFPRQ->setCurrentItem(root->child(0)->child(1));
  EXPECT_EQ(charges::ListRowCount(w->DBGridEh1), 1);
  // Enter walks the grid's columns, Shift+Tab back.
  w->DBGridEh1->setCurrentIndex(w->DBGridEh1->model()->index(0, 0));
  QTest::keyClick(w->DBGridEh1, Qt::Key_Return);
  EXPECT_EQ(w->DBGridEh1->currentIndex().column(), 1);
  QTest::keyClick(w->DBGridEh1, Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(w->DBGridEh1->currentIndex().column(), 0);
  w->BuildTreeByDay();
  QTreeWidgetItem* days = w->TrVwBRRQFP->topLevelItem(0);
  ASSERT_EQ(days->childCount(), 2);
  EXPECT_EQ(days->child(1)->text(0), "20261202(135.00元)");
  EXPECT_EQ(days->child(1)->child(1)->text(0), "伙食费(15.00元)");
  // A day node lists the lines of all its items, here the 120.00 examination and the 15.00 meal.
  w->TrVwBRRQFP->setCurrentItem(days->child(1));
  EXPECT_EQ(charges::ListRowCount(w->DBGridEh2), 2);
  // Back at the root: the totals list again.
  w->TrVwBRRQFP->setCurrentItem(days);
  EXPECT_EQ(w->daySide->currentWidget(), w->ListViewZMXX);

  // A period of the first day alone.
  w->ckFromDate->setChecked(true);
  EXPECT_TRUE(w->ckToDate->isChecked()) << "one date box sets the other";
  w->edFromDate->setDate(QDate(2026, 12, 1));
  w->edToDate->setDate(QDate(2026, 12, 1));
  // The lists follow the date edits without another LoadStayCharges(). Only the first day's 120.00
  // is left, and the 24.00 self-paid belongs to the second day.
  EXPECT_EQ(lines(w->ListViewFYMX).last(), "总计金额:120.00元  自付金额:0.00元");
  EXPECT_EQ(w->StatusBar1->currentMessage(), "费用发生日期:20261201 至 20261201");
  w->ckToDate->setChecked(false);
  EXPECT_FALSE(w->ckFromDate->isChecked()) << "unchecking one unchecks the other";
  EXPECT_EQ(lines(w->ListViewFYMX).last(), "总计金额:255.00元  自付金额:24.00元");
}

TEST_P(ChargeSummaryTest, AStayWithoutChargesAndThePrint) {
  auto empty = loaded("Z97506");
  // The total row is there even with no items above it, with zeros instead of an empty list.
  EXPECT_EQ(lines(empty->ListViewFYMX), QStringList({"总计金额:0.00元  自付金额:0.00元"}));
  EXPECT_EQ(lines(empty->ListViewZMXX), QStringList({"总计金额:0.00元"}));

  auto w = loaded("Z97501");
  // The print is filled from the item totals the window has already loaded, so loaded() has to run
  // before it.
  const FilledBill bill = FillChargeSummaryPrint(SessionBillPrintSettings(), {"张一", "Z97501", "外科三病区", "A1"},
                                                 w->ItemTotalsShown);
  ASSERT_TRUE(bill.form);
  const QString t = bill.form->Prepare(bill.page).pages[0].texts().join("|");
  for (const char* shown : {"张一", "Z97501", "检查费", "240.00", "伙食费", "15.00", "255.00 元", "24.00 元", "李收费", "示范医院"})
    EXPECT_TRUE(t.contains(QString::fromUtf8(shown))) << shown << ": " << t.toStdString();
  w->btnprintClick();
  EXPECT_EQ(printing::testing::OpenPreviews().size(), 1u);
}

TEST_P(ChargeSummaryTest, BothMarksAndAFailingUpdate) {
  auto w = loaded("Z97501");
  EXPECT_FALSE(w->CheckBox1->isChecked());
  EXPECT_FALSE(w->CheckBox2->isChecked()) << "FYHDBZ '0'";
  // click() emits clicked() as a user's press does; setChecked() would change the box without that
  // signal.
  w->CheckBox1->click();
  EXPECT_EQ(stored("CSLX00"), "M");
  w->CheckBox2->click();
  EXPECT_EQ(stored("FYHDBZ"), "1");
  w->CheckBox1->click();
  EXPECT_EQ(stored("CSLX00"), "");
  // 单病种 only shows.
  w->CheckBox3->click();
  EXPECT_FALSE(w->CheckBox3->isChecked());

  // The two engines write triggers differently, PostgreSQL needing a function to raise the error.
  // Both name FYHDBZ alone, so updates of CSLX00 still pass and can be tried after the failure.
  if (engine() == Engine::SQLite) {
    exec("create trigger ZY_BRXXB0_LOCKED before update of FYHDBZ on ZY_BRXXB0 begin select raise(abort, 'locked'); end");
  } else {
    exec("create function stay_locked() returns trigger language plpgsql as $f$ begin raise exception 'locked'; end $f$");
    exec("create trigger ZY_BRXXB0_LOCKED before update of FYHDBZ on ZY_BRXXB0 for each row execute function stay_locked()");
  }
  // Trigger creation is transactional in both engines; committing it first keeps the rollback of
  // the failing update from removing the trigger.
  db().commit();
  messages.clear();
  w->CheckBox2->click();
  EXPECT_EQ(messages.texts(), QStringList({"更新病人费用核对标志失败！"}));
  // The click tried to clear a mark stored as "1", so both the table and the box have to be back
  // at set.
  EXPECT_EQ(stored("FYHDBZ"), "1");
  EXPECT_TRUE(w->CheckBox2->isChecked()) << "the box shows the stored mark again";
  // Nothing of the failed update is left open: another mark still commits.
  w->CheckBox1->click();
  EXPECT_EQ(stored("CSLX00"), "M");
}

// TEST_P bodies run only when their suite is instantiated; without this line the tests above would
// not be executed.
HIS_INSTANTIATE_DB_TEST(ChargeSummaryTest);

}  // namespace
