// 住院病人费用明细信息查询 over the fixture's ward: bills found by bound
// prefixes, the mother-and-baby choices, a bill's lines with their ordering
// and executing departments, its print, and the pickers opened list-only.
#include <QApplication>
#include <QComboBox>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include "charges/list_grid.h"
#include "core/rights/form_registry.h"
#include "daily_bills/bill_detail_form.h"
#include "daily_bills/department_detail_form.h"
#include "daily_bills/tests/bill_query_fixture.h"
#include "printing/layout_form.h"
#include "printing/prepared_report.h"

using namespace his;
using namespace his::daily_bills;

namespace {

// Drives the department bill window against seeded data and reads its grids and printed page back
// as text. Each test opens windows through window(), types into their fields and calls the click
// handlers directly, with no mouse or event loop. The upper grid lists bills and the lower one
// follows its current row, so a query has to run before lines, printing or the detail window mean
// anything. listed() and lines() flatten the grids into slash-joined strings, which makes one
// comparison cover content, order and row count.
class DepartmentDetailTest : public bill_tests::BillPrintFixture {
 protected:
  void SetUp() override {
    BillPrintFixture::SetUp();
    // Returning from the base SetUp() does not end this one, so a skipped or failed base has to be
    // checked for before the updates touch the database.
    if (IsSkipped() || HasFatalFailure()) return;
    // The CT ordered by 外科三 and done by 内科; the meal ordered and served by 外科三.
    exec("update ZY_FYMX00 set KDKS00 = 97102, ZXKS00 = 97103 where XMBH00 = 970001");
    // The CT has two different departments, so swapped ordering and executing columns would show;
    // the meal has the same one twice.
    exec("update ZY_FYMX00 set KDKS00 = 97102, ZXKS00 = 97102 where XMBH00 = 970002");
    db().commit();
  }
  std::unique_ptr<TfrmZYSF_ZYRiQingDanCir_KS> window() {
    auto w = std::make_unique<TfrmZYSF_ZYRiQingDanCir_KS>();
    // The unique_ptr owns the window; with delete-on-close left on, closing it would free it a
    // second time.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    // The range spans both bill days, 20261201 and 20261202, so a day missing from a result is the
    // query's doing.
    w->edFromCZRQ->setDate(QDate(2026, 12, 1));
    w->edEndCZRQ->setDate(QDate(2026, 12, 2));
    return w;
  }
  // Rows come out in grid order as number/list number, for example Z97501/20261202.
  static QStringList listed(TfrmZYSF_ZYRiQingDanCir_KS& w) {
    QStringList out;
    for (int r = 0; r < w.RowCount(); ++r)
      out << charges::ListValueAt(w.DBGridEh2, r, "ZYH000").toString() + "/" +
                 charges::ListValueAt(w.DBGridEh2, r, "QDH000").toString();
    return out;
  }
  static QStringList lines(TfrmZYSF_ZYRiQingDanCir_KS& w) {
    QStringList out;
    for (int r = 0; r < w.LineCount(); ++r)
      out << charges::ListValueAt(w.DBGridEh1, r, "XMMC00").toString() + "/" +
                 charges::ListValueAt(w.DBGridEh1, r, "KDKSMC").toString() + "/" +
                 charges::ListValueAt(w.DBGridEh1, r, "ZXKSMC").toString();
    return out;
  }
};

TEST_P(DepartmentDetailTest, BillsAreFoundByPrefixBound) {
  struct Case {
    const char* what;
    std::function<void(TfrmZYSF_ZYRiQingDanCir_KS&)> type;
    QStringList found;
  } cases[] = {
      {"a number's prefix", [](auto& w) { w.edZYH->setText("Z9750"); },
       {"Z97501/20261201", "Z97501/20261202", "Z97502/20261202", "Z97503/20261202", "Z97504/20261202"}},
      {"a name's prefix", [](auto& w) { w.edXM->setText("张"); }, {"Z97501/20261201", "Z97501/20261202", "Z97502/20261202"}},
      {"a typed % is a wildcard", [](auto& w) { w.edXM->setText("%三"); }, {"Z97503/20261202"}},
      {"a quote is a character", [](auto& w) { w.edXM->setText("O'"); }, {"Z97504/20261202"}},
      {"a quote matching nobody", [](auto& w) { w.edXM->setText("x' or '1'='1"); }, {}},
      {"a bed with the ward's prefix",
       [](auto& w) {
         // The ward's name and its code 97101 are put in ResultFields by hand, as setText() alone
         // supplies just the visible name.
         w.edBQMC->setText("外科三病区");
         w.edBQMC->ResultFields = {"外科三病区", "97101"};
         w.edCWH->setText("4");
       },
       {"Z97504/20261202"}},
      {"the last day whole", [](auto& w) { w.edZYH->setText("Z97504"); }, {"Z97504/20261202"}},
  };
  // A new window for each case keeps one case's typed text from narrowing the next.
  for (const Case& c : cases) {
    auto w = window();
    c.type(*w);
    // Cleared just before the query, so the comparison below sees this query's messages alone.
    messages.clear();
    w->BtnQueryClick();
    EXPECT_EQ(listed(*w), c.found) << c.what;
    EXPECT_EQ(w->btnPrintZYRQD->isEnabled(), !c.found.isEmpty()) << c.what;
    if (c.found.isEmpty()) EXPECT_EQ(messages.texts(), QStringList({"系统查找不到满足条件的记录!"})) << c.what;
  }
}

TEST_P(DepartmentDetailTest, ABillsLinesCarryTheirDepartmentsAndPrint) {
  auto w = window();
  w->edZYH->setText("Z97501");
  w->BtnQueryClick();
  ASSERT_EQ(w->RowCount(), 2);
  // isVisibleTo() tells whether the panel itself has been hidden, whatever the state of the window
  // on screen.
  EXPECT_FALSE(w->pnlDetail->isVisibleTo(w.get()));
  w->CBShowDetail->setChecked(true);
  EXPECT_TRUE(w->pnlDetail->isVisibleTo(w.get()));
  EXPECT_EQ(lines(*w), QStringList({"CT检查/外科三/内科"}));
  // Moving to the second day reloads the lines: the CT and the infant's meal,
  // by invoice item.
  w->DBGridEh2->setCurrentIndex(w->DBGridEh2->model()->index(1, 0));
  EXPECT_EQ(lines(*w), QStringList({"伙食/外科三/外科三", "CT检查/外科三/内科"}));
  // The footer sums the lines of the current bill: 120 for the CT and 15 for the meal.
  EXPECT_EQ(charges::ListFooter(w->DBGridEh1).contains("135.00"), true) << charges::ListFooter(w->DBGridEh1).toStdString();

  // Filling the bill directly from the current row gives access to the page's texts; the button
  // further down is then checked only for opening one preview.
  const FilledBill bill = FillDepartmentDetail(db(), SessionBillPrintSettings(), w->ViewName, *w->CurrentBill());
  ASSERT_TRUE(bill.form);
  const QStringList t = bill.form->Prepare(bill.page).pages[0].texts();
  for (const char* shown : {"张一", "Z97501", "2026年12月02日", "135.00 元", "外科三病区", "A1", "外科三", "内科", "伙食",
                            "李收费", "示范医院"})
    EXPECT_TRUE(t.join("|").contains(QString::fromUtf8(shown))) << shown << ": " << t.join("|").toStdString();
  w->btnPrintZYRQDClick();
  EXPECT_EQ(printing::testing::OpenPreviews().size(), 1u);
}

TEST_P(DepartmentDetailTest, TheMotherAndBabyChoices) {
  UseParam("ZY_ZYRQDCXSFMYFKCX", "Y");
  struct Case {
    // Choice 0 lists mother and baby together, so 20261202 appears twice under one number; 1
    // leaves the mother's bills and 2 the baby's.
    int choice;
    QStringList found;
  } cases[] = {
      {0, {"Z97501/20261201", "Z97501/20261202", "Z97501/20261202"}},
      {1, {"Z97501/20261201", "Z97501/20261202"}},
      {2, {"Z97501/20261202"}},
  };
  for (const Case& c : cases) {
    auto w = window();
    ASSERT_TRUE(w->MotherInfantMode());
    EXPECT_TRUE(w->ECBMY->isVisibleTo(w.get()));
    EXPECT_FALSE(w->N1->isVisible());
    w->edZYH->setText("Z97501");
    w->ECBMY->setCurrentIndex(c.choice);
    w->BtnQueryClick();
    EXPECT_EQ(listed(*w), c.found) << c.choice;
  }
  // The baby's bill holds the meal alone, the mother's of that day the CT.
  auto w = window();
  w->edZYH->setText("Z97501");
  w->ECBMY->setCurrentIndex(2);
  w->BtnQueryClick();
  w->CBShowDetail->setChecked(true);
  EXPECT_EQ(lines(*w), QStringList({"伙食/外科三/外科三"}));
  // No detail window in this mode.
  const int before = int(QApplication::topLevelWidgets().size());
  w->DBGridEh2DblClick();
  // An unchanged number of top-level widgets shows that the double click opened no window.
  EXPECT_EQ(int(QApplication::topLevelWidgets().size()), before);
  // The family "BVNRK" keeps the mode off.
  Params().ParamRQDZZ0_SETUP0 = "BVNRK";
  // The parameter is still "Y" here, so the family alone decides the result.
  EXPECT_FALSE(window()->MotherInfantMode());
}

TEST_P(DepartmentDetailTest, TheDetailWindowAndThePickersListOnly) {
  QString held;
  bool panelHidden = false;
  // A small widget registered under this form name records in held the number it is given, and its
  // Panel1 shows whether the list-only opening hides that panel.
  RegisterForm("TfrmZYSF_YJDJXX_ADD000", [&] {
    auto* p = new QWidget;
    auto* e = new QLineEdit(p);
    e->setObjectName("edZYH000");
    auto* panel = new QWidget(p);
    panel->setObjectName("Panel1");
    QObject::connect(e, &QLineEdit::textChanged, [&held](const QString& t) { held = t; });
    QObject::connect(panel, &QObject::destroyed, [] {});
    panelHidden = false;
    return p;
  });
  auto w = window();
  w->N5Click();
  EXPECT_TRUE(held.isEmpty()) << "nothing before a query";
  w->edZYH->setText("Z97502");
  w->BtnQueryClick();
  w->N5Click();
  EXPECT_EQ(held, "Z97502");
  for (QWidget* t : QApplication::topLevelWidgets())
    if (t->windowTitle() == "医技单信息列表") {
      panelHidden = !t->findChild<QWidget*>("Panel1")->isVisibleTo(t);
      EXPECT_EQ(t->windowModality(), Qt::ApplicationModal);
      // The test deletes the opened form itself, because the form's textChanged handler refers to
      // the local held.
      delete t;
    }
  EXPECT_TRUE(panelHidden);
  // The factory captures locals by reference, so it must not stay registered once this test
  // returns.
  UnregisterForm("TfrmZYSF_YJDJXX_ADD000");

  // The bill's detail window on the row's list number.
  w->DBGridEh2DblClick();
  TfrmZYSF_showRQDDetail* detail = nullptr;
  for (QWidget* t : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<TfrmZYSF_showRQDDetail*>(t)) detail = d;
  // A fatal check, since the lines below dereference the pointer.
  ASSERT_NE(detail, nullptr);
  EXPECT_EQ(detail->edQDH000->text(), "20261202");
  EXPECT_EQ(detail->edZYH000->text(), "Z97502");
  delete detail;
}

// TEST_P bodies run only through an instantiation, which supplies their parameters.
HIS_INSTANTIATE_DB_TEST(DepartmentDetailTest);

}  // namespace
