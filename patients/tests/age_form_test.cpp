/*
 * Drives the link between a birth date edit and three age edits through focus changes and key
 * presses. The fixture builds a small window with those four fields and a neutral fifth one, hands
 * the four to AgeEdits and fixes its clock, so the expected ages do not depend on the day of the
 * run. Setting the date refills the ages, and typing ages moves the date. Focus decides which way
 * the values flow, so the window must be active before a test begins.
 */
#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

#include "patients/age_form.h"
#include "testing/db_fixture.h"

namespace his::patients {
namespace {

class AgeFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::ensureApplication();
    form = std::make_unique<QWidget>();
    auto* l = new QVBoxLayout(form.get());
    edBRCSRQ = new QDateEdit(form.get());
    edBRLL00_2 = new QLineEdit(form.get());
    edBRYY00_2 = new QLineEdit(form.get());
    edBRTT00_2 = new QLineEdit(form.get());
    other = new QLineEdit(form.get());
    for (QWidget* w : std::initializer_list<QWidget*>{edBRCSRQ, edBRLL00_2, edBRYY00_2, edBRTT00_2, other})
      l->addWidget(w);
    ages = std::make_unique<AgeEdits>(edBRCSRQ, edBRLL00_2, edBRYY00_2, edBRTT00_2);
    // Noon on 2026-03-14 is the present for these tests; the expected values are counted from it.
    ages->SetClock([] { return QDateTime(QDate(2026, 3, 14), QTime(12, 0)); });
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    other->setFocus();
  }
  void TearDown() override {
    // Released before the form, whose child widgets it was given pointers to.
    ages.reset();
    form.reset();
  }
  QString Shown() const { return edBRLL00_2->text() + "/" + edBRYY00_2->text() + "/" + edBRTT00_2->text(); }
  void Type(QLineEdit* e, const char* text) {
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, text);
  }
  void LeaveBirthDate(const QDate& d) {
    edBRCSRQ->setFocus();
    edBRCSRQ->setDate(d);
    other->setFocus();
    QApplication::processEvents();
  }

  std::unique_ptr<QWidget> form;
  QDateEdit* edBRCSRQ;
  QLineEdit *edBRLL00_2, *edBRYY00_2, *edBRTT00_2, *other;
  std::unique_ptr<AgeEdits> ages;
};

TEST_F(AgeFormTest, TheBirthDateRefillsTheAgesUnlessTheyAreBeingTyped) {
  edBRCSRQ->setDate(QDate(2000, 3, 15));
  // From 15 March 2000, 25 years and 11 months reach 15 February 2026; 28 - 15 days left in
  // February plus 14 give 27.
  EXPECT_EQ(Shown(), "25/11/27");
  edBRYY00_2->setFocus();
  edBRCSRQ->setDate(QDate(2010, 1, 1));
  EXPECT_EQ(Shown(), "25/11/27") << "an age edit has the focus";
}

TEST_F(AgeFormTest, TypedAgesSetTheBirthDateAndTakeDigitsOnly) {
  edBRCSRQ->setDate(QDate(2026, 3, 14));
  Type(edBRLL00_2, "0");
  Type(edBRYY00_2, "0");
  Type(edBRTT00_2, "5");
  EXPECT_EQ(edBRCSRQ->date(), QDate(2026, 3, 9)) << "five days back";
  Type(edBRTT00_2, "x-2");
  EXPECT_EQ(edBRTT00_2->text(), "2");
  EXPECT_EQ(edBRCSRQ->date(), QDate(2026, 3, 12));
  // Months 0 and days 2 are still in place, so 30 years lead from 12 March 2026 to 12 March 1996.
  Type(edBRLL00_2, "30");
  EXPECT_EQ(edBRCSRQ->date(), QDate(1996, 3, 12));
  EXPECT_EQ(edBRLL00_2->text(), "30") << "the typed years stay as typed";
}

TEST_F(AgeFormTest, EqualYearsGiveBackTheCardDateOrTheLastLeftDate) {
  LeaveBirthDate(QDate(1990, 1, 1));
  EXPECT_EQ(ages->dtptemp(), QDate(1990, 1, 1));
  // The birthday in January has passed, so 2026 - 1990 = 36 equals the years of the date last
  // left.
  Type(edBRLL00_2, "36");
  EXPECT_EQ(edBRCSRQ->date(), QDate(1990, 1, 1)) << "dtptemp, not a computed date";
  Type(edBRLL00_2, "35");
  EXPECT_NE(edBRCSRQ->date(), QDate(1990, 1, 1));

  ages->SetCardBirthDate(QDate(1980, 5, 20));
  // Born on 20 May 1980, the patient is still 45 on 14 March 2026.
  Type(edBRLL00_2, "45");
  EXPECT_EQ(edBRCSRQ->date(), QDate(1980, 5, 20)) << "the card's date first";

  // While the insured first visit is chosen, leaving the field keeps dtptemp.
  ages->SetInsuredFirstVisit([] { return true; });
  LeaveBirthDate(QDate(1970, 7, 7));
  EXPECT_EQ(ages->dtptemp(), QDate(1990, 1, 1));
}

}  // namespace
}  // namespace his::patients
