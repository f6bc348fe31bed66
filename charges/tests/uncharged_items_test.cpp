// The uncharged-items query from the main window's menu on the demo: each
// tab searched on its own with its details and footers, Enter that only
// moves to 查询, a document charged between two searches, the prescriptions
// never listed (reversing, dispensed, out of the days), and a blank number.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest/QTest>
#include <memory>

#include "charges/list_grid.h"
#include "charges/tests/list_grid_support.h"
#include "charges/uncharged_items_form.h"
#include "core/session/session_state.h"
#include "core/shell/main_window.h"
#include "schema/schema.h"
#include "testing/db_fixture.h"

namespace his::charges {
namespace {

using testing::GridColumn;
using testing::ChargeListTest;

// Fixture for the inpatient query form: it seeds the demo data, opens the form through its menu
// action and searches a tab the way a user does, so each test goes through the button, the
// service's SQL and the grids together.
class UnchargedItemsTest : public ChargeListTest {
 protected:
  void SetUp() override {
    ChargeListTest::SetUp();
    // A fatal assertion or a skip in the base SetUp only returns from that function, so it is
    // checked again here; otherwise the seeding would go on without a usable fixture.
    if (IsSkipped() || HasFatalFailure()) return;
    schema::seedPrescriptionDemo(db());
    schema::seedChargeViewsDemo(db());
    // Taken from the database server's clock, because the form fills its date range from the
    // server's day and a workstation's date could differ from it.
    today_ = db().serverNow().date().toString("yyyyMMdd");
  }

  // 查询 → 住院病人待收费的项目查询 on the main window.
  TfrmZYSF_BRDSFXMCX* Open() { return ChargeListTest::Open<TfrmZYSF_BRDSFXMCX>("Action_CX_BRDSFXMCX"); }
  // The tab has to be current before the click, since the form picks its search by the current tab
  // index.
  static void Search(TfrmZYSF_BRDSFXMCX* f, int tab) {
    f->PageControl1->setCurrentIndex(tab);
    QTest::mouseClick(f->BtnQuery, Qt::LeftButton);
  }
  // A prescription of 刘芳 entered on `day` in `state`, reversing `reverses`.
  void Prescription(qint64 serial, const QString& state, const QString& day, QVariant reverses = {}) {
    // The total 8.4 agrees with the one line inserted below, 2 at 4.2. Left out, `reverses` binds
    // as null, which is what the list demands of a prescription that reverses nothing.
    db().exec("insert into YF_ZYCF00 (CFLSH0, ZYID00, BRID00, ZYH000, CFZJE0, CFZT00, BCCFH0, SRRQ00, SRSJ00, CZY000) "
              "values (:s, 502, 90002, '0000000102', 8.4, :zt, :bc, :rq, '12:00:00', 1001)",
              {{":s", serial}, {":zt", state}, {":bc", reverses}, {":rq", day}});
    // The line's id is the serial plus one, so serials in a test must not be adjacent: 71000 takes
    // line id 71001, and steps of ten keep ids and serials apart.
    db().exec("insert into YF_ZYCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, YPDW00, YPDJ00, YPSL00, YPJE00) "
              "values (:id, :s, 26, '氯化钠注射液', '0.9% 250ml', '瓶', 4.2, 2, 8.4)",
              {{":id", serial + 1}, {":s", serial}});
    db().commit();
  }

  QString today_;
};

TEST_P(UnchargedItemsTest, EachTabIsSearchedOnItsOwn) {
  TfrmZYSF_BRDSFXMCX* f = Open();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->windowTitle(), "住院病人待收费的项目查询");
  EXPECT_EQ(f->edFromDate->date().toString("yyyyMMdd"), today_);
  EXPECT_EQ(f->edToDate->date().toString("yyyyMMdd"), today_);
  EXPECT_EQ(QApplication::focusWidget(), f->Edit_ZYH);
  EXPECT_EQ(f->PageControl1->tabText(0), "未收费的医技单 ");

  // Enter only moves on to 查询.
  QTest::keyClicks(f->Edit_ZYH, "0000000102");
  QTest::keyClick(f->Edit_ZYH, Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), f->BtnQuery);
  // The row count is the real proof that Enter did not search: the number typed has a document
  // that the next click finds.
  EXPECT_EQ(ListRowCount(f->DBGridYJD), 0);

  Search(f, 0);
  EXPECT_EQ(GridColumn(f->DBGridYJD, "YJDJH0"), QStringList{"880010"});
  EXPECT_EQ(GridColumn(f->DBGridYJD, "BRXM00"), QStringList{"刘芳"});
  EXPECT_EQ(GridColumn(f->DBGridYJDMX, "SFXMMC"), QStringList{"胸部X线摄影"});
  // The footer strings the grid's static text together with the title and total of its summed
  // column; the spaces belong to the expected text.
  EXPECT_EQ(f->lblYJD->text(), "  合   计    总金额：60.00");
  EXPECT_EQ(ListRowCount(f->DBGridCF), 0);  // not searched yet

  Search(f, 1);
  EXPECT_EQ(GridColumn(f->DBGridCF, "ZT0000"), QStringList{"已记账未发药"});
  EXPECT_EQ(GridColumn(f->DBGridCFMX, "YPMC00"), (QStringList{"头孢曲松钠", "氯化钠注射液"}));
  EXPECT_EQ(f->lblCF->text(), "  合   计    处方总金额：34.00");
  EXPECT_EQ(ListRowCount(f->DBGridYJD), 1);  // the first tab keeps its rows

  Search(f, 2);
  EXPECT_EQ(GridColumn(f->DBGridYZ, "YPMC00"), (QStringList{"头孢曲松钠", "葡萄糖注射液"}));
  EXPECT_EQ(GridColumn(f->DBGridYZ, "ZT0000"), (QStringList{"未记账", "未记账"}));
  EXPECT_EQ(f->lblYZ->text(), "  合  计    总金额：49.60");
  // Database errors reach the user as messages, so an empty list shows that none of the three
  // searches failed quietly.
  EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join(" | ").toStdString();
}

TEST_P(UnchargedItemsTest, ADocumentChargedBetweenTwoSearchesLeavesTheList) {
  TfrmZYSF_BRDSFXMCX* f = Open();
  ASSERT_NE(f, nullptr);
  f->Edit_ZYH->setText("0000000102");
  Search(f, 0);
  ASSERT_EQ(ListRowCount(f->DBGridYJD), 1);
  // Another desk charges it.
  auto other = openSecondConnection("desk2");
  // The list takes only documents whose SFDJH0 is 0, so any other number removes this one; the
  // commit below makes the change visible to the form's next search.
  other->exec("update YJ_YW0000 set SFDJH0 = 123456 where YJDJH0 = 880010");
  other->commit();
  Search(f, 0);
  EXPECT_EQ(ListRowCount(f->DBGridYJD), 0);
  // With no master row left, the form must clear the details itself; otherwise the lines of the
  // charged document would stay on screen.
  EXPECT_EQ(ListRowCount(f->DBGridYJDMX), 0);
  EXPECT_EQ(f->lblYJD->text(), "  合   计    总金额：0.00");
}

TEST_P(UnchargedItemsTest, OnlyOpenPrescriptionsOfTheDaysAreListed) {
  const QString lastWeek = db().scalar("select ADD_DAYS(SERVER_DATE(), -7) from DUAL").toString();
  // Each of the three rows after this one breaks just one condition of the list (reversal, state,
  // day), so a failure points at the condition that was lost.
  Prescription(71000, "0", today_);                  // not charged: listed
  Prescription(71010, "0", today_, 71000);           // reverses 71000: never
  Prescription(71020, "2", today_);                  // dispensed: never
  Prescription(71030, "0", lastWeek);                // before the first day
  TfrmZYSF_BRDSFXMCX* f = Open();
  ASSERT_NE(f, nullptr);
  // The spaces around the number check that it is trimmed before it is compared.
  f->Edit_ZYH->setText(" 0000000102 ");
  Search(f, 1);
  // Tested by membership, not equality, because the seeded demo already has a prescription of this
  // patient for today.
  EXPECT_EQ(GridColumn(f->DBGridCF, "CFLSH0").contains("71000"), true);
  for (const char* never : {"71010", "71020", "71030"}) EXPECT_FALSE(GridColumn(f->DBGridCF, "CFLSH0").contains(never)) << never;
  // The week back takes the older one in.
  f->edFromDate->setDate(QDate::fromString(lastWeek, "yyyyMMdd"));
  // Widening the range lets in 71030, but 71010 stays out, as its exclusion does not depend on the
  // day.
  Search(f, 1);
  EXPECT_TRUE(GridColumn(f->DBGridCF, "CFLSH0").contains("71030"));
  EXPECT_FALSE(GridColumn(f->DBGridCF, "CFLSH0").contains("71010"));
}

TEST_P(UnchargedItemsTest, ABlankNumberFindsNothing) {
  TfrmZYSF_BRDSFXMCX* f = Open();
  ASSERT_NE(f, nullptr);
  QTest::keyClick(f->Edit_ZYH, Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), f->Edit_ZYH);
  // The button does not refuse a blank number, so all three queries really run and must come back
  // empty without an error message.
  for (int tab : {0, 1, 2}) Search(f, tab);
  EXPECT_EQ(ListRowCount(f->DBGridYJD), 0);
  EXPECT_EQ(ListRowCount(f->DBGridCF), 0);
  EXPECT_EQ(ListRowCount(f->DBGridYZ), 0);
  EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join(" | ").toStdString();
}

// Tests written with TEST_P run only once their suite is instantiated, so this line must stay.
HIS_INSTANTIATE_DB_TEST(UnchargedItemsTest);

}  // namespace
}  // namespace his::charges
