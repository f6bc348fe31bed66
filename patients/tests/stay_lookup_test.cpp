// The stay lookups both admission desks share: the doctor behind a doctor
// lookup's choice, the diagnosis code behind what the diagnosis edit shows
// (catalogue row, admission request, catalogue name, free text), Ctrl+R
// switching the diagnosis edit to free text and back, and the activation step
// of a desk run each time it becomes the cashier's window.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QVBoxLayout>

#include "core/params/system_params.h"
#include "core/widgets/lookup_edit.h"
#include "core/widgets/lookup_popup.h"
#include "patients/form_activation.h"
#include "patients/stay_lookup_form.h"
#include "lookup_typing.h"
#include "testing/db_fixture.h"

namespace his::patients {
namespace {

using testing_support::CommitText;
using testing_support::PickInLookup;
using testing_support::Settle;

// The choice counts only while the trimmed text still equals the name in the chosen row: with
// blanks around it 王主治 gives 11, while 王主 gives id 0 and an empty name. No database is involved.
TEST(StayLookup, TheDoctorIsTheChosenRowWhileTheEditShowsIt) {
  // The name is the first field and the employee number the sixth. row.mid(0, 5) below therefore
  // cuts off just the number, and a number that does not parse is treated like a missing one.
  const QStringList row{"王主治", "D11", "WZZ", "WYW", "内科", "11"};
  struct Case {
    const char* what;
    QStringList row;
    QString shown;
    int id;
    QString name;
  } cases[] = {
      {"the chosen row", row, QStringLiteral("王主治"), 11, QStringLiteral("王主治")},
      {"blanks around the name", row, QStringLiteral(" 王主治 "), 11, QStringLiteral("王主治")},
      {"the text changed after the choice", row, QStringLiteral("王主"), 0, ""},
      {"nothing chosen", {}, QStringLiteral("王主治"), 0, ""},
      {"a row without the employee number", row.mid(0, 5), QStringLiteral("王主治"), 0, ""},
      {"an employee number that is not one", {"王主治", "D11", "", "", "", "x"}, QStringLiteral("王主治"), 0, ""},
      {"an empty edit", row, "", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Doctor d = DoctorOfChoice(c.row, c.shown);
    EXPECT_EQ(d.id, c.id);
    EXPECT_EQ(d.name, c.name);
  }
}

class StayLookupDbTest : public testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // A skip or fatal failure in the base SetUp returns from that function only, so it has to be
    // checked here before db() is used.
    if (IsSkipped() || HasFatalFailure()) return;
    testing::ensureApplication();
    // The entries overlap on purpose: 高血压 begins 高血压病, and GXY begins GXYB. A lookup that matched
    // by prefix where the whole name is required would return the wrong code.
    for (const auto& [code, name, py] : {std::tuple{"J18.9", "肺炎", "FY"}, std::tuple{"I10", "高血压", "GXY"},
                                         std::tuple{"I10.1", "高血压病", "GXYB"}})
      db().exec("insert into ZS_ICD900 (ICD900, JBMC00, PYSM00, WBSM00) values (:c, :n, :p, '')",
                {{":c", QString(code)}, {":n", QString::fromUtf8(name)}, {":p", QString(py)}});
    for (const auto& [no, name, py] : {std::tuple{11, "王主治", "WZZ"}, std::tuple{12, "李主任", "LZR"}})
      db().exec("insert into BM_YGBM00 (YGBH00, XKH000, XM0000, PYSM00, BMBH00, CZBZ00) values (:n, :b, :m, :p, 201, '1')",
                {{":n", no}, {":b", QString("D%1").arg(no)}, {":m", QString::fromUtf8(name)}, {":p", QString(py)}});
    db().commit();
    // The whole set of parameters is copied before one is changed, so TearDown can put back the
    // shared values for other tests.
    saved = Params();
    Params().LookupCodeKind = 2;  // pinyin
  }
  void TearDown() override {
    // The form goes before the base class tears down the database, because its lookups reach db()
    // through the fixture. Its child fields go with it, and a test that opened no form deletes a
    // null pointer, which is harmless.
    delete form;
    Params() = saved;
    DbTest::TearDown();
  }

  // A desk with a doctor lookup, a diagnosis edit and a field after them.
  void Open(const QString& catalogue) {
    form = new QWidget;
    auto* l = new QVBoxLayout(form);
    // The lookups receive a function that fetches the database when called. It captures the
    // fixture, so the widgets must not outlive it.
    const auto source = [this]() -> Database& { return db(); };
    doctor = NewDoctorLookup(form, "edZZYSXM", source);
    diagnosis = NewDiagnosisEdit(form, "edRYZD00", catalogue, form, source);
    after = new QLineEdit(form);
    for (QWidget* w : {static_cast<QWidget*>(doctor), static_cast<QWidget*>(diagnosis), static_cast<QWidget*>(after)})
      l->addWidget(w);
    form->show();
    form->activateWindow();
    // Typed keys and focus changes depend on the window being active, and activation arrives later
    // as an event, so it is waited for.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
  }

  SystemParamValues saved;
  QWidget* form = nullptr;
  TInputEditBDE* doctor = nullptr;
  TInputEditBDE* diagnosis = nullptr;
  QLineEdit* after = nullptr;
};

TEST_P(StayLookupDbTest, TheDiagnosisCodeFollowsWhereTheTextCameFrom) {
  const QStringList chosen{"高血压", "I10", "GXY", ""};
  // The fields are the chosen catalogue row, then the text the admission request brought, then
  // that request's code.
  const DiagnosisSource request{{}, QStringLiteral("肺炎"), "J18.9"};
  // The sources are tried in turn: the chosen row if its name is still shown, the request if its
  // text is, then an exact name in the catalogue, else no code. With 高血压 chosen but 高血压病 shown,
  // the row no longer fits and the catalogue gives I10.1. J18.0 is returned although the catalogue
  // lacks it.
  struct Case {
    const char* what;
    QString catalogue, shown;
    DiagnosisSource source;
    QString code;
  } cases[] = {
      {"the chosen row", kDiagnosisView, QStringLiteral("高血压"), {chosen, {}, {}}, "I10"},
      {"the request's diagnosis", kDiagnosisCatalogue, QStringLiteral("肺炎"), request, "J18.9"},
      {"the request's code even when the catalogue has none", kDiagnosisView, QStringLiteral("肺炎"),
       {{}, QStringLiteral("肺炎"), "J18.0"}, "J18.0"},
      {"text changed after the choice: the catalogue name's code", kDiagnosisView, QStringLiteral("高血压病"),
       {chosen, {}, {}}, "I10.1"},
      {"text changed after the request", kDiagnosisCatalogue, QStringLiteral("高血压"), request, "I10"},
      {"a name of the system's catalogue", kDiagnosisCatalogue, QStringLiteral(" 高血压病 "), {}, "I10.1"},
      {"free text", kDiagnosisView, QStringLiteral("头痛待查"), request, ""},
      {"a name only starting like an entry", kDiagnosisView, QStringLiteral("高血"), {}, ""},
      {"a quote is only a character", kDiagnosisView, QStringLiteral("高血压' or '1'='1"), {}, ""},
      {"an empty edit", kDiagnosisCatalogue, "  ", request, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DiagnosisCodeOf(db(), c.catalogue, c.shown, c.source), c.code);
  }
  // A table name cannot be bound like a value, so an unknown catalogue must raise an error. An
  // empty code would look the same as ordinary free text.
  EXPECT_THROW(DiagnosisCodeOf(db(), "ZS_ICD900 x; drop table ZS_ICD900", QStringLiteral("肺炎"), {}), DbError);
}

TEST_P(StayLookupDbTest, DoctorAndDiagnosisArePickedFromTheirLists) {
  Open(kDiagnosisCatalogue);
  PickInLookup(doctor, "lzr");
  EXPECT_EQ(doctor->text(), QStringLiteral("李主任"));
  const Doctor d = ChosenDoctor(doctor);
  EXPECT_EQ(d.id, 12);
  EXPECT_EQ(d.name, QStringLiteral("李主任"));
  PickInLookup(diagnosis, "gxyb");
  EXPECT_EQ(diagnosis->text(), QStringLiteral("高血压病"));
  DiagnosisPicker* picker = DiagnosisPicker::Of(diagnosis);
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->Code(), "I10.1");
  EXPECT_EQ(diagnosis->toolTip(), QStringLiteral("按Ctrl+R可转换选择录入还是直接录入"));
  // A plain edit has neither a doctor nor a picker.
  EXPECT_EQ(ChosenDoctor(after).id, 0);
  EXPECT_EQ(DiagnosisPicker::Of(after), nullptr);

  // The request's diagnosis shows with its code until the cashier picks another.
  picker->SetRequestDiagnosis(QStringLiteral(" 肺炎 "), "J18.9 ");
  // Both the text and the code are passed with blanks around them and must come out trimmed, or
  // the shown text would not match the request later.
  EXPECT_EQ(diagnosis->text(), QStringLiteral("肺炎"));
  EXPECT_EQ(picker->Code(), "J18.9");
  // What is typed also begins GXYB, so this checks that I10 is taken and not I10.1, and that a new
  // choice overrides the request's code.
  PickInLookup(diagnosis, "gxy");
  EXPECT_EQ(picker->Code(), "I10");
}

TEST_P(StayLookupDbTest, CtrlRSwitchesTheDiagnosisBetweenListAndFreeText) {
  Open(kDiagnosisView);
  DiagnosisPicker* picker = DiagnosisPicker::Of(diagnosis);
  // Remembered before the first switch, so the end of the loop can prove that the original colour
  // returns and not merely some other one.
  const QColor lookupBase = diagnosis->palette().color(QPalette::Base);
  // The steps build on each other: the first turns free text on, the second must leave it on
  // because the focus is elsewhere, the third turns it off.
  struct Step {
    const char* what;
    QWidget* focus;
    bool freeAfter;
  } steps[] = {
      {"Ctrl+R in the diagnosis: free text", diagnosis, true},
      {"Ctrl+R elsewhere changes nothing", after, true},
      {"Ctrl+R in the diagnosis again: the list", diagnosis, false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.focus->setFocus();
    Settle();
    QTest::keyClick(s.focus, Qt::Key_R, Qt::ControlModifier);
    Settle();
    EXPECT_EQ(picker->FreeText(), s.freeAfter);
    EXPECT_EQ(diagnosis->ActAsEdit(), s.freeAfter);
    // Compares two truth values, so the marking colour must be present in free text and absent in
    // list mode.
    EXPECT_EQ(diagnosis->palette().color(QPalette::Base) == QColor(0, 128, 128), s.freeAfter);
  }
  EXPECT_EQ(diagnosis->palette().color(QPalette::Base), lookupBase);

  // Free text takes what is typed, Chinese included, and looks nothing up.
  picker->SetFreeText(true);
  diagnosis->setFocus();
  CommitText(diagnosis, QStringLiteral("头痛待查"));
  Settle();
  EXPECT_FALSE(diagnosis->Popup()->isVisible());
  EXPECT_EQ(diagnosis->text(), QStringLiteral("头痛待查"));
  EXPECT_EQ(picker->Code(), "");
  // Back in the list, Chinese typed into the edit itself is dropped.
  picker->SetFreeText(false);
  // The text from free mode is removed first, so that an empty edit afterwards can only mean the
  // typed Chinese was not taken.
  diagnosis->clear();
  CommitText(diagnosis, QStringLiteral("肺炎"));
  Settle();
  EXPECT_EQ(diagnosis->text(), "");
}

HIS_INSTANTIATE_DB_TEST(StayLookupDbTest);

// ---- activation -----------------------------------------------------------

bool Activate(QWidget* w) {
  // Asking for activation does not make the window active at once. The wait returns false if it
  // does not happen in time, which the callers assert where they depend on it.
  w->activateWindow();
  return QTest::qWaitForWindowActive(w);
}

TEST(FormActivation, AWindowOfItsOwnRunsTheStepAtEachActivation) {
  testing::ensureApplication();
  QWidget form, other;
  int runs = 0;
  new FormActivation(&form, [&runs] { ++runs; });
  form.show();
  ASSERT_TRUE(Activate(&form));
  Settle();
  EXPECT_EQ(runs, 1) << "the first activation after it opens";
  other.show();
  // The form is already active, so another window must take the activation away before coming back
  // can count as a new one.
  ASSERT_TRUE(Activate(&other));
  ASSERT_TRUE(Activate(&form));
  Settle();
  EXPECT_EQ(runs, 2) << "each later activation";
}

TEST(FormActivation, ABoxOfTheStepDoesNotRunItAgain) {
  testing::ensureApplication();
  QWidget form, box;
  int runs = 0;
  new FormActivation(&form, [&] {
    ++runs;
    // The step's box takes the activation and gives it back when it closes.
    box.show();
    // Waiting here makes both changes of activation happen while the step is still running. If
    // they counted, the step would start itself again and runs would pass 1.
    Activate(&box);
    box.hide();
    Activate(&form);
  });
  form.show();
  ASSERT_TRUE(Activate(&form));
  Settle();
  EXPECT_EQ(runs, 1);
  QWidget other;
  other.show();
  ASSERT_TRUE(Activate(&other));
  ASSERT_TRUE(Activate(&form));
  Settle();
  // Shows that ignoring activations ends with the step, and does not silence the form for good.
  EXPECT_EQ(runs, 2) << "a real activation after the box still runs it";
}

TEST(FormActivation, AChildWindowRunsTheStepWhenItBecomesTheActiveOne) {
  testing::ensureApplication();
  QMdiArea area;
  area.resize(600, 400);
  // Created with new because the area takes over the widgets added to it and deletes them with its
  // child windows.
  auto* form = new QWidget;
  auto* other = new QWidget;
  int runs = 0;
  new FormActivation(form, [&runs] { ++runs; });
  QMdiSubWindow* formSub = area.addSubWindow(form);
  QMdiSubWindow* otherSub = area.addSubWindow(other);
  area.show();
  ASSERT_TRUE(Activate(&area));
  formSub->show();
  otherSub->show();
  area.setActiveSubWindow(otherSub);
  Settle();
  // Showing the windows may already have run the step, so the checks count from here, with the
  // other child active, instead of from zero.
  const int before = runs;
  area.setActiveSubWindow(formSub);
  Settle();
  EXPECT_EQ(runs, before + 1) << "it became the active child window";
  area.setActiveSubWindow(formSub);
  Settle();
  EXPECT_EQ(runs, before + 1) << "already the active one";
  area.setActiveSubWindow(otherSub);
  area.setActiveSubWindow(formSub);
  Settle();
  EXPECT_EQ(runs, before + 2) << "back from the other child window";
  // The program coming back to the front is not a new activation of the child.
  QWidget elsewhere;
  elsewhere.show();
  ASSERT_TRUE(Activate(&elsewhere));
  ASSERT_TRUE(Activate(&area));
  Settle();
  // The area keeps its active child while another top-level window is in front, so returning to it
  // changes nothing for the child and the count must stay.
  EXPECT_EQ(area.activeSubWindow(), formSub);
  EXPECT_EQ(runs, before + 2);
}

}  // namespace
}  // namespace his::patients
