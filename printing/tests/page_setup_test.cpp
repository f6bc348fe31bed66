// "报表纸张设置": the paper choices lock or free the edits, the defaults come
// from the system's paper, a save is committed and the next list report and
// the next log-in take it, a size that is no number is refused, and the
// spread switch holds for the session even when the dialog is cancelled.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "printing/grid_report.h"
#include "printing/page_setup_form.h"
#include "printing/page_setup_service.h"
#include "testing/db_fixture.h"

namespace his::printing {
namespace {

class PageSetupTest : public testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    testing::ensureApplication();
    logIn();
  }
  void TearDown() override {
    ResetSystemParams();
    DbTest::TearDown();
  }
  // What the log-in does: the operator's settings and the paper defaults.
  void logIn() {
    Session().OperatorId = 1001;
    Session().DeptHospitalId = "1001";
    SysParams = std::make_unique<Tparameter>(Session().SystemCode);
    LoadSystemParams();
    SystemParamValues& p = Params();
    if (p.PageWidth.trimmed().isEmpty()) p.PageWidth = QString::number(p.ParamPageWidth);
    if (p.PageHeight.trimmed().isEmpty()) p.PageHeight = QString::number(p.ParamPageHeigh);
    if (p.PageOrientation.trimmed().isEmpty()) p.PageOrientation = p.ParamPageDirect;
  }
  void choose(TfrmZYSF_PageSetup& d, const QString& paper) {
    d.cmbpage->setCurrentIndex(d.cmbpage->findText(paper));
    d.cmbpageChange();
  }
};

TEST_P(PageSetupTest, ThePaperChoicesLockOrFreeTheEdits) {
  TfrmZYSF_PageSetup d;
  EXPECT_EQ(d.cmbpage->currentText(), "自定义纸张");
  EXPECT_EQ(d.edWidth->text(), Params().PageWidth);
  EXPECT_TRUE(d.ckZX->isChecked());
  struct Case {
    const char* paper;
    const char* width;
    const char* height;
    bool locked;
  } cases[] = {{"A4", "210", "290.7", true},
               {"自定义纸张", "210", "290.7", false},  // keeps what the edits hold
               {"B4", "250.7", "360.4", true},
               {"默认纸张大小", "210", "270", true}};
  for (const Case& c : cases) {
    choose(d, QString::fromUtf8(c.paper));
    EXPECT_EQ(d.edWidth->text(), c.width) << c.paper;
    EXPECT_EQ(d.edHeight->text(), c.height) << c.paper;
    EXPECT_EQ(d.edWidth->isReadOnly(), c.locked) << c.paper;
    EXPECT_EQ(d.edHeight->isReadOnly(), c.locked) << c.paper;
  }
  choose(d, "自定义纸张");
  d.ckHX->setChecked(true);
  d.BitBtn1->click();  // the system's paper, portrait, the edits left free
  EXPECT_EQ(d.cmbpage->currentText(), "默认纸张大小");
  EXPECT_TRUE(d.ckZX->isChecked());
  EXPECT_EQ(d.edWidth->text(), QString::number(Params().ParamPageWidth, 'f', 2));
  EXPECT_EQ(d.edHeight->text(), QString::number(Params().ParamPageHeigh, 'f', 2));
  EXPECT_FALSE(d.edWidth->isReadOnly());
}

TEST_P(PageSetupTest, ASaveReachesTheNextReportAndTheNextLogIn) {
  {
    TfrmZYSF_PageSetup d;
    choose(d, "B4");
    d.ckHX->setChecked(true);
    d.BtnConfirm->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
  }
  EXPECT_TRUE(messages.texts().isEmpty());
  EXPECT_FALSE(db().inTransaction());
  EXPECT_EQ(Params().PageWidth, "250.7");
  EXPECT_EQ(Params().PageOrientation, "1");
  // The next list report lies on it.
  TfrmMZSF_PreviewSFRBB report;
  report.SetPaper(Params().PageWidth, Params().PageHeight, Params().PageOrientation);
  EXPECT_EQ(report.paper, QSizeF(360.4, 250.7));
  // Another workstation's next log-in reads it back.
  Params().PageWidth.clear();
  auto other = openSecondConnection("other");
  EXPECT_EQ(other->scalar("select VALUE0 from XT_YHCS00 where YGBH00 = 1001 and NAME00 = 'SF_USER_PageHeigh'")
                .toString(),
            "360.4");
  logIn();
  EXPECT_EQ(Params().PageWidth, "250.7");
  EXPECT_EQ(Params().PageHeight, "360.4");
  EXPECT_EQ(Params().PageOrientation, "1");
}

TEST_P(PageSetupTest, ASizeThatIsNoPositiveNumberIsRefused) {
  for (const char* width : {"abc", "", "0", "-210"}) {
    messages.clear();
    TfrmZYSF_PageSetup d;
    d.edWidth->setText(QString::fromUtf8(width));
    d.BtnConfirm->click();
    EXPECT_NE(d.result(), QDialog::Accepted) << width;
    ASSERT_EQ(messages.shown.size(), 1) << width;
    EXPECT_EQ(messages.shown.front().caption, "操作失败") << width;
    EXPECT_FALSE(db().inTransaction());
    EXPECT_NE(Params().PageWidth, QString::fromUtf8(width));
  }
  EXPECT_EQ(db().scalar("select count(*) from XT_YHCS00 where YGBH00 = 1001 and NAME00 = 'SF_USER_PageWidth'")
                .toInt(),
            0);
}

TEST_P(PageSetupTest, TheSpreadSwitchHoldsForTheSessionEvenAfterCancel) {
  Params().ParamPRINTSCALE = "Y";
  {
    TfrmZYSF_PageSetup d;
    EXPECT_TRUE(d.ckZZZDKZ->isChecked());
    d.ckZZZDKZ->click();
    d.BtnCancel->click();
  }
  EXPECT_EQ(Params().ParamPRINTSCALE, "N");
  // The next report keeps the grid's own widths.
  QTableWidget grid(1, 2);
  grid.setHorizontalHeaderLabels({"A", "B"});
  grid.setColumnWidth(0, 100);
  grid.setColumnWidth(1, 50);
  TfrmMZSF_PreviewSFRBB report;
  BuildQuickRepFromGridEh(&grid, report, "t");
  ASSERT_EQ(report.columns.size(), 2u);
  EXPECT_NEAR(report.columns[0].width, 100 * 25.4 / 96, 0.01);
  EXPECT_EQ(db().scalar("select count(*) from XT_YHCS00 where NAME00 = 'ZY_PRINTSCALE'").toInt(), 0);
}

HIS_INSTANTIATE_DB_TEST(PageSetupTest);

}  // namespace
}  // namespace his::printing
