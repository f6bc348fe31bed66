// The settlement form's own handlers: the settlement button of an interim
// settlement follows the line list once the engine handles it, and the
// patient-details button opens that window on the patient.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>

#include "core/rights/form_registry.h"
#include "settlement/settle_form.h"
#include "settlement/tests/settle_test_support.h"

namespace his::settlement {
namespace {

using testing::Document;
using testing::SeedDocument;
using testing::SeedSettleStay;
using testing::SettleStaySpec;

// The patient-details window as far as the settlement form drives it.
class FakePatientDetails : public QWidget {
  Q_OBJECT
 public:
  FakePatientDetails() {
    // The test below finds these children by object name with findChild, so a renamed one would
    // come back null and be dereferenced there.
    for (const char* name : {"edBRXM00", "edBRXB00", "edMRN000", "edBRCSRQ"})
      (new QLineEdit(this))->setObjectName(QString::fromLatin1(name));
    (new QLabel(QStringLiteral("出生日期"), this))->setObjectName(QStringLiteral("Label3"));
  }
  // Q_INVOKABLE lets the method be called by name through the meta-object; the id arrives as a
  // double, and the test casts it back to qint64 to compare.
  Q_INVOKABLE void LoadBR(double patient) { loaded = patient; }
  double loaded = 0;
};

class SettleHandlersTest : public testing::SettleFormDbTest {
 protected:
  void TearDown() override {
    // The factory the second test registers captures a local by reference, so it must not outlive
    // that test. This also runs after the test that registers nothing.
    UnregisterForm("TfrmMZSF_BRXX00_ZHXX00");
    SettleFormDbTest::TearDown();
  }
};

TEST_P(SettleHandlersTest, TheInterimButtonFollowsTheLinesOnceTheEngineHandlesIt) {
  struct Case {
    const char* what;
    QString mode;
    bool lines, engineReady, enabled;
  };
  // Rows one and two differ only in their lines, and the interim button goes off without them;
  // rows four and five differ the same way, and the discharge button stays on. Without the engine
  // both modes leave it off.
  const Case cases[] = {
      {"interim with lines", kModeInterim, true, true, true},
      {"interim without lines", kModeInterim, false, true, false},
      {"interim before the engine", kModeInterim, true, false, false},
      {"discharge: not the lines' business", kModeDischarge, true, true, true},
      {"discharge without lines, once loaded", kModeDischarge, false, true, true},
      {"discharge before the engine", kModeDischarge, true, false, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a stay and a document number of its own, as the cases share one database: the
    // first uses 9601, the third 9603.
    SettleStaySpec s = testing::NthStay(++n, "H");
    SeedSettleStay(db(), s);
    if (c.lines) SeedDocument(db(), s, {9600 + n, "20261205", {{1, "普通床位费", Money::fromCents(3000), 1, Money()}}});
    TfrmZYSF_FYJS00 f;
    // The form lives on the stack, so a close that deleted it would free memory it does not own.
    f.setAttribute(Qt::WA_DeleteOnClose, false);
    f.show();
    // The engine flag, mode, date and ids are in place before LoadJSPatient, since the button is
    // checked right after that call.
    f.SettleEngineReady = c.engineReady;
    f.SetJSMode(c.mode);
    f.JSZZRQ = QStringLiteral("20261210");
    f.edZYH000->setText(s.inpatientNo);
    f.ZYID00 = s.stay;
    f.JFLBID = s.account;
    f.LoadJSPatient(s.patient);
    EXPECT_EQ(f.BtnConfirm->isEnabled(), c.enabled);
  }
}

TEST_P(SettleHandlersTest, PatientDetailsOpenOnThePatientOnceTheirWindowIsThere) {
  SettleStaySpec s;
  SeedSettleStay(db(), s);
  {
    // Nothing is registered yet, so the button stays hidden. The block destroys this form before a
    // second one opens on the same stay.
    auto f = testing::OpenSettleForm(s);
    EXPECT_FALSE(f->BitBtn2->isVisible());
  }
  // A QPointer turns null if the window is deleted, so the later assertion covers both that it was
  // made and that it still exists.
  QPointer<FakePatientDetails> opened;
  RegisterForm("TfrmMZSF_BRXX00_ZHXX00", [&] { return opened = new FakePatientDetails; });
  auto f = testing::OpenSettleForm(s);
  ASSERT_TRUE(f->BitBtn2->isVisible());
  f->edBRXM00->setText(QStringLiteral("林秀"));
  f->edBRXB00->setText(QStringLiteral("女"));
  f->edMRN000->setText(QStringLiteral("MS0001"));
  f->BitBtn2->click();
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->findChild<QLineEdit*>("edBRXM00")->text(), QStringLiteral("林秀"));
  EXPECT_EQ(opened->findChild<QLineEdit*>("edBRXB00")->text(), QStringLiteral("女"));
  EXPECT_EQ(opened->findChild<QLineEdit*>("edMRN000")->text(), QStringLiteral("MS0001"));
  // isHidden() reads the widget's own state, whereas isVisible() would also be false if just the
  // parent window were not shown.
  EXPECT_TRUE(opened->findChild<QWidget*>("Label3")->isHidden());
  EXPECT_TRUE(opened->findChild<QWidget*>("edBRCSRQ")->isHidden());
  // The fake declares no such property, so the value must have been set dynamically; unset, it
  // would read as 0.
  EXPECT_EQ(opened->property("ZYID00").toLongLong(), s.stay);
  EXPECT_EQ(qint64(opened->loaded), s.patient);
  delete opened.data();
}

HIS_INSTANTIATE_DB_TEST(SettleHandlersTest);

}  // namespace
}  // namespace his::settlement

#include "settle_handlers_test.moc"
