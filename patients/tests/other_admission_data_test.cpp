/*
 * Drives two small dialogs of the admission desk: one takes the number of earlier stays and the
 * amount the insurance has paid, the other a span of dates for a scheduled admission. Some tests
 * build a dialog and work on its widgets directly; others go through the Ask... functions, which
 * block in a modal dialog. For those, WhenShown has to queue the user's actions before the call.
 * Messages go to a recording presenter, so a refusal can be read as text.
 */
#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include "patients/other_admission_data_form.h"
#include "testing/db_fixture.h"

namespace his::patients {
namespace {

// Runs `act` on the modal dialog once it is up (the test drives it while exec() waits).
template <typename Dialog>
void WhenShown(std::function<void(Dialog*)> act) {
  // A zero timer fires once an event loop runs, here the one inside exec(). The action is captured
  // by value because this function has returned by then.
  QTimer::singleShot(0, [act] {
    auto* d = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    act(d);
  });
}

// Needs no database, so it stands on the plain test class and runs once, not per engine.
class OtherAdmissionDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Qt allows no widget before the application object exists.
    testing::ensureApplication();
    SetMessagePresenter(&messages);
  }
  // The presenter is a member of the fixture; the global pointer must not outlive it.
  void TearDown() override { SetMessagePresenter(nullptr); }
  testing::RecordingPresenter messages;
};

TEST_F(OtherAdmissionDataTest, ConfirmIsEnabledOnlyWithBothEdits) {
  TfrmZYSF_BRRYDJ_ADD000 d;
  EXPECT_EQ(d.windowTitle(), "入院其它登记 ");
  EXPECT_FALSE(d.BtnConfirm->isEnabled());
  d.edYZYCS0->setText("2");
  EXPECT_FALSE(d.BtnConfirm->isEnabled());
  d.edYBZFJE->setText("100.5");
  EXPECT_TRUE(d.BtnConfirm->isEnabled());
  d.edYZYCS0->clear();
  EXPECT_FALSE(d.BtnConfirm->isEnabled());
}

TEST_F(OtherAdmissionDataTest, EnterMovesFromStaysToAmountToConfirm) {
  TfrmZYSF_BRRYDJ_ADD000 d;
  d.show();
  d.activateWindow();
  // Key focus is reported only for an active window, so the focus checks wait for it.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
  d.edYZYCS0->setFocus();
  QTest::keyClicks(d.edYZYCS0, "1");
  QTest::keyClick(d.edYZYCS0, Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), d.edYBZFJE);
  QTest::keyClick(d.edYBZFJE, Qt::Key_Return);  // confirm still disabled: the focus stays
  EXPECT_EQ(QApplication::focusWidget(), d.edYBZFJE);
  QTest::keyClicks(d.edYBZFJE, "30");
  QTest::keyClick(d.edYBZFJE, Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), d.BtnConfirm);
  EXPECT_TRUE(d.isVisible()) << "Enter never confirms by itself";
}

// A refusal empties the offending edit and leaves the other alone: "三次" with "10" ends as "" and
// "10". The stays are checked first, so with "x" and "y" the amount is never reached and keeps its
// "y".
TEST_F(OtherAdmissionDataTest, BlanksConfirmAsZeroAndNonNumbersAreRefusedByTheirLabel) {
  struct Case {
    const char* stays;
    const char* amount;
    bool accepted;
    const char* message;
    const char* staysAfter;
    const char* amountAfter;
  };
  const Case cases[] = {
      {"  ", " ", true, "", "0", "0"},
      {"3", "1200.50", true, "", "3", "1200.50"},
      {"三次", "10", false, "已住院次数必须输入的是数值!", "", "10"},
      {"2", "12元", false, "医保已统筹支付必须输入的是数值!", "2", ""},
      {"x", "y", false, "已住院次数必须输入的是数值!", "", "y"},  // the first refusal stops
  };
  for (const Case& c : cases) {
    // The presenter lives for the whole test, so the texts of the former case are dropped first.
    messages.clear();
    TfrmZYSF_BRRYDJ_ADD000 d;
    d.edYZYCS0->setText(QString::fromUtf8(c.stays));
    d.edYBZFJE->setText(QString::fromUtf8(c.amount));
    // Calls the handler itself, which works without showing the dialog and does not depend on the
    // button being enabled.
    d.BtnConfirmClick();
    EXPECT_EQ(d.result() == QDialog::Accepted, c.accepted) << c.stays;
    // Joined, so that a second message would show up as a difference.
    EXPECT_EQ(messages.texts().join("|"), QString::fromUtf8(c.message)) << c.stays;
    if (!messages.shown.isEmpty()) {
      EXPECT_EQ(messages.shown.first().caption, "提示");
    }
    EXPECT_EQ(d.edYZYCS0->text(), QString::fromUtf8(c.staysAfter));
    EXPECT_EQ(d.edYBZFJE->text(), QString::fromUtf8(c.amountAfter));
  }
}

TEST_F(OtherAdmissionDataTest, TheCallerReadsTheValuesOrZerosAfterCancel) {
  WhenShown<TfrmZYSF_BRRYDJ_ADD000>([](TfrmZYSF_BRRYDJ_ADD000* d) {
    d->edYZYCS0->setText("4");
    d->edYBZFJE->setText("880");
    QTest::mouseClick(d->BtnConfirm, Qt::LeftButton);
  });
  OtherAdmissionData typed = AskOtherAdmissionData(nullptr);
  EXPECT_EQ(typed.stays, "4");
  EXPECT_EQ(typed.paidByInsurance, "880");

  // The same input as above but cancelled: the typed 4 and 880 are dropped and the caller gets "0"
  // for both.
  WhenShown<TfrmZYSF_BRRYDJ_ADD000>([](TfrmZYSF_BRRYDJ_ADD000* d) {
    d->edYZYCS0->setText("4");
    d->edYBZFJE->setText("880");
    QTest::mouseClick(d->BtnCancel, Qt::LeftButton);
  });
  const OtherAdmissionData cancelled = AskOtherAdmissionData(nullptr);
  EXPECT_EQ(cancelled.stays, "0");
  EXPECT_EQ(cancelled.paidByInsurance, "0");
}

// An empty start date leaves the edit as it was. Confirming returns both edits as yyyyMMdd text;
// cancelling returns today twice.
TEST_F(OtherAdmissionDataTest, ScheduledDatesStartTodayAndTakeTheGivenStart) {
  const QDate today = QDate::currentDate();
  TFrmZYSF_ZRRQ00 d;
  EXPECT_EQ(d.windowTitle(), "择日住院日期输入");
  EXPECT_EQ(d.DateKSRQ->date(), today);
  EXPECT_EQ(d.DateJSRQ->date(), today);
  d.SetStartDate("20260105");
  EXPECT_EQ(d.DateKSRQ->date(), QDate(2026, 1, 5));
  EXPECT_EQ(d.DateJSRQ->date(), today);
  EXPECT_EQ(d.StartDateText(), "20260105");
  d.SetStartDate("");  // no date: today stays as the fallback
  EXPECT_EQ(d.DateKSRQ->date(), QDate(2026, 1, 5));

  WhenShown<TFrmZYSF_ZRRQ00>([](TFrmZYSF_ZRRQ00* dlg) {
    dlg->DateJSRQ->setDate(QDate(2026, 1, 20));
    QTest::mouseClick(dlg->Button1, Qt::LeftButton);
  });
  const ScheduledAdmissionDates chosen = AskScheduledAdmissionDates(nullptr, "20260105");
  EXPECT_EQ(chosen.from, "20260105");
  EXPECT_EQ(chosen.to, "20260120");

  WhenShown<TFrmZYSF_ZRRQ00>([](TFrmZYSF_ZRRQ00* dlg) {
    dlg->DateJSRQ->setDate(QDate(2026, 1, 20));
    QTest::mouseClick(dlg->Button2, Qt::LeftButton);
  });
  // The start handed in is dropped as well: although the dialog opened with 20260105, both results
  // are today's date.
  const ScheduledAdmissionDates cancelled = AskScheduledAdmissionDates(nullptr, "20260105");
  EXPECT_EQ(cancelled.from, today.toString("yyyyMMdd"));
  EXPECT_EQ(cancelled.to, today.toString("yyyyMMdd"));
}

}  // namespace
}  // namespace his::patients
