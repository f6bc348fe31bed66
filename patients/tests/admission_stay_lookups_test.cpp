// The new-patient desk's doctor lookups where this desk differs from the
// returning patient's: the admitting doctors narrowed to the department
// chosen, Enter walking on from a lookup (with the doctor kept), and the
// reception mode that locks the chief and admitting doctors.
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QTest>
#include <functional>
#include <tuple>
#include <QSqlQuery>
#include <gtest/gtest.h>

#include "core/params/system_params.h"
#include "core/widgets/lookup_edit.h"
#include "core/widgets/lookup_popup.h"
#include "patients/admission_form.h"
#include "patients/stay_lookup_form.h"
#include "patients/stay_lookup_service.h"
#include "patients/tests/desk_test_support.h"
#include "patients/tests/lookup_typing.h"
#include "testing/db_fixture.h"

namespace his::patients {
namespace {

using testing_support::PickInLookup;
using testing_support::Settle;

// Each case runs on a form of its own: SetUp adds three doctors to the demo data, open() builds a
// form that is shown and active, and TearDown removes it before the parameters and the base
// fixture's state go back.
class AdmissionStayLookupsTest : public testing::DeskTest {
 protected:
  void SetUp() override {
    DeskTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // Kept before the two changes below, because TearDown puts this copy back for the tests that
    // follow.
    params_ = Params();
    Params().LookupCodeKind = 2;  // the cashier types pinyin
    Params().LookupRowLimit = 50;  // every employee of the demo fits one list
    // Two doctors go to department 201 and one to 202, so narrowing to 202 gives a list that
    // differs from the full one. The letters in PYSM00 are what the Enter test types to pick 11
    // and 13.
    for (const auto& [no, name, py, dept] :
         {std::tuple{11, "王主治", "WZZ", 201}, std::tuple{13, "张住院", "ZZY", 201}, std::tuple{15, "钱外科", "QWK", 202}})
      db().exec("insert into BM_YGBM00 (YGBH00, XKH000, XM0000, PYSM00, BMBH00, CZBZ00) values (:n, :b, :m, :p, :d, '1')",
                {{":n", no}, {":b", QString("D%1").arg(no)}, {":m", QString::fromUtf8(name)}, {":p", QString(py)},
                 {":d", dept}});
    db().commit();
  }
  void TearDown() override {
    // The form goes first, while the parameters and the database it was given still stand. When a
    // test has already deleted it, the QPointer is null and the delete does nothing.
    delete form.data();
    Params() = params_;
    DeskTest::TearDown();
  }

  TfrmMZSF_BuyCardInfo* open() {
    auto* f = new TfrmMZSF_BuyCardInfo;
    // Stored at once, so TearDown frees the form even when the test ends early.
    form = f;
    f->setDatabase(&db());
    f->SetMode(QStringLiteral("住院病人购卡"));
    f->show();
    f->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(f));
    Settle();
    return f;
  }

  // The department chosen as the cashier chooses it (a name the ward's list
  // lacks is added to it first).
  static void chooseDepartment(TfrmMZSF_BuyCardInfo* f, const QString& name) {
    // An empty name is not added. When the list has no such entry, findText gives -1 and
    // setCurrentIndex(-1) clears the choice, which is the state the case without a department
    // needs.
    if (!name.isEmpty() && f->edRZKSMC->findText(name) < 0) f->edRZKSMC->addItem(name);
    f->edRZKSMC->setCurrentIndex(f->edRZKSMC->findText(name));
  }

  QPointer<TfrmMZSF_BuyCardInfo> form;
  SystemParamValues params_;
};

TEST_P(AdmissionStayLookupsTest, TheAdmittingDoctorsAreTheChosenDepartmentsWhenItHasAny) {
  // Both expected lists are read from the view, so doctors the demo data already holds are counted
  // too. They are sorted here because the queries ask for no order.
  QStringList everyone;
  {
    QSqlQuery q = db().select("select ZWXM00 from VW_ZY_YSXX00");
    while (q.next()) everyone << q.value(0).toString().trimmed();
    everyone.sort();
  }
  QStringList surgery;
  {
    QSqlQuery q = db().select("select ZWXM00 from VW_ZY_YSXX00 where BMBH00 = 202");
    while (q.next()) surgery << q.value(0).toString().trimmed();
    surgery.sort();
  }
  ASSERT_TRUE(surgery.contains(QStringLiteral("钱外科")));
  // If the two lists were equal, a lookup that ignored the department would pass every case.
  ASSERT_LT(surgery.size(), everyone.size());
  struct Case {
    const char* what;
    const char* everyDept;  // ZY_RYDJSZYSSFQBXS
    QString dept;
    QStringList offered;
  } cases[] = {
      {"one department's doctors", "N", QStringLiteral("外科"), surgery},
      {"a department without doctors: everyone", "N", QStringLiteral("财务科"), everyone},
      {"every department's doctors by the parameter", "Y", QStringLiteral("外科"), everyone},
      {"no department chosen", "N", QString(), everyone},
      {"a quote in the name is only a name", "N", QStringLiteral("外科' or '1'='1"), everyone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Set before the form opens; the form is deleted at the end of the case, so the next one
    // starts without this department or parameter.
    setParam("ZY_RYDJSZYSSFQBXS", c.everyDept);
    auto* f = open();
    chooseDepartment(f, QStringLiteral("外科"));  // a narrower list first: the next choice must widen it again
    chooseDepartment(f, c.dept);
    EXPECT_EQ(testing::OfferedNames(db(), f->edSZYSXM), c.offered);
    // Only the admitting doctor follows the department.
    EXPECT_EQ(testing::OfferedNames(db(), f->edZZYSXM), everyone);
    delete form.data();
  }
}

TEST_P(AdmissionStayLookupsTest, EnterLeavesADoctorLookupForTheNextFieldKeepingTheDoctor) {
  struct Case {
    const char* what;
    // Functions rather than widget pointers, because each case opens a new form and its fields
    // exist only from then on.
    std::function<TInputEditBDE*(TfrmMZSF_BuyCardInfo*)> from;
    const char* typed;  // "" nothing picked
    std::function<QWidget*(TfrmMZSF_BuyCardInfo*)> to;
    int doctor;
  } cases[] = {
      {"a picked doctor", [](auto* f) { return f->edZZYSXM; }, "wzz", [](auto* f) { return f->edZYYSXM; }, 11},
      {"nothing picked", [](auto* f) { return f->edZRYSXM; }, "", [](auto* f) { return f->edZZYSXM; }, 0},
      {"the last doctor to the diagnosis", [](auto* f) { return f->edSZYSXM; }, "zzy",
       [](auto* f) { return f->edRYZD00; }, 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* f = open();
    TInputEditBDE* from = c.from(f);
    // An empty text skips the pick, and the lookup must then still report id 0 after Enter. With
    // "wzz" the pick is 王主治, id 11.
    if (*c.typed) PickInLookup(from, c.typed);
    from->setFocus();
    Settle();
    // Sent to the widget that holds the focus rather than to the lookup by name, as a real key
    // press would be.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    Settle();
    EXPECT_EQ(QApplication::focusWidget(), c.to(f))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
    EXPECT_EQ(ChosenDoctor(from).id, c.doctor);
    EXPECT_FALSE(from->Popup()->isVisible());
    delete form.data();
  }
}

TEST_P(AdmissionStayLookupsTest, TheReceptionModeLocksTheChiefAndAdmittingDoctorsOnly) {
  for (const char* mode : {"1", "0"}) {
    SCOPED_TRACE(mode);
    setParam("ZYSF_RYDJMS", mode);
    auto* f = open();
    // Mode 1 expects the two fields disabled, mode 0 expects all four enabled, so a field that is
    // disabled whatever the mode is noticed.
    const bool locked = QString(mode) == "1";
    EXPECT_EQ(f->edZRYSXM->isEnabled(), !locked);
    EXPECT_EQ(f->edSZYSXM->isEnabled(), !locked);
    EXPECT_TRUE(f->edZZYSXM->isEnabled());
    EXPECT_TRUE(f->edZYYSXM->isEnabled());
    delete form.data();
  }
}

HIS_INSTANTIATE_DB_TEST(AdmissionStayLookupsTest);

}  // namespace
}  // namespace his::patients
