// "病人详情信息" of the settlement form opens the admission desk's patient
// detail window on the stay being settled: the header the form hands over,
// the stay's own data and its open charges.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include "core/rights/form_registry.h"
#include "patients/patient_detail_form.h"
#include "settlement/tests/settle_test_support.h"

namespace his::settlement {
namespace {

using testing::SeedDocument;
using testing::SeedSettleStay;
using testing::SettleStaySpec;

class PatientDetailsFlowTest : public testing::SettleFormDbTest {};

TEST_P(PatientDetailsFlowTest, TheSettlementFormOpensTheDetailWindowOnItsStay) {
  RegisterForm("TfrmMZSF_BRXX00_ZHXX00", [this] {
    auto* w = new patients::TfrmMZSF_BRXX00_ZHXX00;
    w->setDatabase(&db());
    return w;
  });
  SettleStaySpec s;
  SeedSettleStay(db(), s);
  SeedDocument(db(), s, {9701, "20261205", {{1, "普通床位费", Money::fromCents(3000), 1, Money()}}});
  db().commit();
  {
    auto f = testing::OpenSettleForm(s);
    ASSERT_TRUE(f->BitBtn2->isVisible());
    f->edBRXM00->setText(s.name);
    f->BitBtn2->click();
  }
  patients::TfrmMZSF_BRXX00_ZHXX00* opened = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<patients::TfrmMZSF_BRXX00_ZHXX00*>(w)) opened = d;
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->edBRXM00->text(), s.name);
  EXPECT_TRUE(opened->edBRCSRQ->isHidden());
  EXPECT_TRUE(opened->Label3->isHidden());
  EXPECT_EQ(opened->stayId(), s.stay);
  EXPECT_EQ(opened->edZYH000->text(), s.inpatientNo);
  EXPECT_EQ(opened->edBRZT00->text(), QStringLiteral("在院"));
  ASSERT_EQ(opened->openDocuments->rowCount(), 1);
  EXPECT_EQ(opened->openDocuments->records().value(0, "DJH000").toLongLong(), 9701);
  EXPECT_EQ(opened->openLines->rowCount(), 1);
  delete opened;
  UnregisterForm("TfrmMZSF_BRXX00_ZHXX00");
}

HIS_INSTANTIATE_DB_TEST(PatientDetailsFlowTest);

}  // namespace
}  // namespace his::settlement
