// The admission desk's windows the settlement desks open: "病人详情信息" of
// the settlement form opens the patient detail window on the stay being
// settled (the header the form hands over, the stay's own data and its open
// charges), and the discharge list sends a patient without an identity
// number to the inpatient information form, filled from its row.
#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include "core/params/system_params.h"
#include "core/rights/form_registry.h"
#include "patients/patient_detail_form.h"
#include "patients/patient_info_form.h"
#include "settlement/discharge_list_form.h"
#include "settlement/tests/settle_test_support.h"

namespace his::settlement {
// Declared by hand for the second test, which calls it before asking CreateRegisteredForm for the
// discharge list by name.
void RegisterSettlementForms();

namespace {

using testing::SeedDocument;
using testing::SeedSettleStay;
using testing::SettleStaySpec;

class PatientDetailsFlowTest : public testing::SettleFormDbTest {};

TEST_P(PatientDetailsFlowTest, TheSettlementFormOpensTheDetailWindowOnItsStay) {
  // The settlement form opens the window by its registered name, so the test's own factory is
  // where the window gets the test database. The lambda holds this fixture, which is why the name
  // is unregistered at the end.
  RegisterForm("TfrmMZSF_BRXX00_ZHXX00", [this] {
    auto* w = new patients::TfrmMZSF_BRXX00_ZHXX00;
    w->setDatabase(&db());
    return w;
  });
  SettleStaySpec s;
  SeedSettleStay(db(), s);
  // One document, 9701, with one line of 3000 cents (30.00): the detail window must show exactly
  // one row in each of its two lists.
  SeedDocument(db(), s, {9701, "20261205", {{1, "普通床位费", Money::fromCents(3000), 1, Money()}}});
  db().commit();
  {
    auto f = testing::OpenSettleForm(s);
    ASSERT_TRUE(f->BitBtn2->isVisible());
    f->edBRXM00->setText(s.name);
    f->BitBtn2->click();
  }
  patients::TfrmMZSF_BRXX00_ZHXX00* opened = nullptr;
  // click() returns nothing, so the opened window is looked up among the application's top-level
  // widgets by its type.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<patients::TfrmMZSF_BRXX00_ZHXX00*>(w)) opened = d;
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->edBRXM00->text(), s.name);
  // isHidden() tells a field hidden on purpose from one that merely sits in a window not shown;
  // isVisible() would mix the two.
  EXPECT_TRUE(opened->edBRCSRQ->isHidden());
  EXPECT_TRUE(opened->Label3->isHidden());
  EXPECT_EQ(opened->stayId(), s.stay);
  EXPECT_EQ(opened->edZYH000->text(), s.inpatientNo);
  EXPECT_EQ(opened->edBRZT00->text(), QStringLiteral("在院"));
  ASSERT_EQ(opened->openDocuments->rowCount(), 1);
  EXPECT_EQ(opened->openDocuments->records().value(0, "DJH000").toLongLong(), 9701);
  EXPECT_EQ(opened->openLines->rowCount(), 1);
  // Left alive, this window could be found by the same search in a later run.
  delete opened;
  UnregisterForm("TfrmMZSF_BRXX00_ZHXX00");
}

TEST_P(PatientDetailsFlowTest, TheDischargeListFillsTheInformationFormFromItsRow) {
  RegisterSettlementForms();
  RegisterForm("TfrmMZSF_ShowPsnInfo", [] { return new patients::TfrmMZSF_ShowPsnInfo; });
  SettleStaySpec s;
  SeedSettleStay(db(), s);
  db().exec("update ZY_BRXXB0 set BRZT00 = '3', CYDJRQ = '20261210', CYDJSJ = '08:00:00' where ZYID00 = :z",
            {{":z", s.stay}});
  // The missing identity number is what brings the refusal; the birth date is set to a known value
  // so that 19800505 can be checked as 5 May 1980 in the information form.
  db().exec("update BM_BRXXB0 set BRZJBH = null, BRCSRQ = '19800505' where BRID00 = :b", {{":b", s.patient}});
  testing::SetSystemParam(db(), "ZY_XSWDJSFZHBRBYXCY", "Y");
  db().commit();
  SysParams = std::make_unique<Tparameter>(Session().SystemCode);
  QWidget* w = CreateRegisteredForm(QStringLiteral("TfrmZYSF_ChuYuanJieSuan"));
  SetFormMode(QStringLiteral("TfrmZYSF_ChuYuanJieSuan"), w, QStringLiteral("出院结算"));
  auto* list = qobject_cast<TfrmZYSF_ChuYuanJieSuan*>(w);
  // Keeps the list alive if it closes itself, since the test still reads it and deletes it
  // explicitly at the end.
  list->setAttribute(Qt::WA_DeleteOnClose, false);
  list->show();
  list->edZYH000->setText(s.inpatientNo);
  list->LoadPatientList();
  ASSERT_EQ(list->RowCount(), 1);
  // A null result means no settlement form was opened; the message and the information form come
  // instead.
  EXPECT_EQ(list->btnOKClick(), nullptr);
  EXPECT_TRUE(messages.sawText("病人身份证信息未完整，不允许出院结算！"));
  patients::TfrmMZSF_ShowPsnInfo* info = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* f = qobject_cast<patients::TfrmMZSF_ShowPsnInfo*>(top)) info = f;
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->patientId(), s.patient);
  EXPECT_EQ(info->edBRXM00->text(), s.name);
  EXPECT_EQ(info->edMRN000->text(), QStringLiteral("M") + s.inpatientNo);
  EXPECT_EQ(info->edBRCSRQ->date(), QDate(1980, 5, 5));
  EXPECT_EQ(info->edYBZXMC->text(), QStringLiteral("市医保"));
  EXPECT_EQ(info->stayId(), s.stay);
  delete info;
  delete list;
  UnregisterForm("TfrmMZSF_ShowPsnInfo");
  // SysParams is global, so it is dropped here to keep this test's switch out of the next one.
  SysParams.reset();
}

HIS_INSTANTIATE_DB_TEST(PatientDetailsFlowTest);

}  // namespace
}  // namespace his::settlement
