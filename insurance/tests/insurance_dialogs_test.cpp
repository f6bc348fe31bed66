// The small dialogs of the exchange, driven offscreen: the certificate
// dialog, the bed-days dialog and the diagnosis-code dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "core/widgets/lookup_edit.h"
#include "insurance/bed_days_form.h"
#include "insurance/choice_input_form.h"
#include "insurance/diagnosis_code_form.h"
#include "insurance/yb_exchange.h"
#include "testing/db_fixture.h"

namespace his::insurance {
namespace {

// Drives modal dialogs offscreen and checks what they hand back. The call that opens a dialog
// blocks until it closes, so each test first queues a timer callback, which runs inside the
// dialog's own event loop, fills the fields and clicks a button. Only then does the blocked call
// return and the test compare the result. A callback that left its dialog open would hang the
// test, so each one ends by closing it.
class InsuranceDialogsTest : public his::testing::DbTest {
 protected:
  // Call this before the blocking call. After 100 ms f gets the active modal widget, and is
  // skipped when that widget is not a Dialog.
  template <typename Dialog>
  static void WhenShown(std::function<void(Dialog*)> f) {
    QTimer::singleShot(100, qApp, [f] {
      if (auto* d = qobject_cast<Dialog*>(QApplication::activeModalWidget())) f(d);
    });
  }
};

TEST_P(InsuranceDialogsTest, CertificateDialog) {
  struct Case {
    const char* what;
    QString typed;
    int option;  // 0 none, 1 first, 2 second
    bool cancel;
    bool ok;
    QString answer;
  };
  // The number is trimmed and joined to the chosen label by a semicolon: " NH001 " with the first
  // option gives "NH001;传明细". An empty number is accepted.
  const QList<Case> cases = {
      {"first option", " NH001 ", 1, false, true, "NH001;传明细"},
      {"second option", "NH002", 2, false, true, "NH002;实时结算"},
      {"empty number", "", 2, false, true, ";实时结算"},
      {"cancel", "NH003", 1, true, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WhenShown<TfrmInputDialog_xz>([c](TfrmInputDialog_xz* d) {
      EXPECT_EQ(d->windowTitle(), "输入框");
      EXPECT_FALSE(d->CheckBox1->isChecked());
      EXPECT_FALSE(d->CheckBox2->isChecked());
      QTest::keyClicks(d->edtInput, c.typed);
      if (c.option == 1) d->CheckBox1->setChecked(true);
      if (c.option == 2) d->CheckBox2->setChecked(true);
      (c.cancel ? d->BtnCancel : d->BtnOK)->click();
    });
    // A value that no case expects, so the cancel case proves that the result is emptied rather
    // than left alone.
    QString result = "unchanged";
    EXPECT_EQ(ShowChoiceInputBox("请输入该合作医疗病人的医疗证号:", "传明细", "实时结算", &result), c.ok);
    EXPECT_EQ(result, c.answer);
  }
}

TEST_P(InsuranceDialogsTest, CertificateDialogWantsAnOption) {
  WhenShown<TfrmInputDialog_xz>([](TfrmInputDialog_xz* d) {
    d->BtnOK->click();  // neither option chosen: a warning, the dialog stays
    EXPECT_TRUE(d->isVisible());
    // The refused OK left the dialog open; Escape ends it as a cancel, so the call returns false
    // with an empty result.
    QTest::keyClick(d, Qt::Key_Escape);
  });
  QString result;
  EXPECT_FALSE(ShowChoiceInputBox("请输入该合作医疗病人的医疗证号:", "传明细", "实时结算", &result));
  EXPECT_EQ(result, "");
  EXPECT_TRUE(messages.sawText("请选择:传明细 或 实时结算"));
}

TEST_P(InsuranceDialogsTest, BedDays) {
  struct Case {
    const char* what;
    QString ordinary, infectious;
    bool cancel;
    QString wantOrdinary, wantInfectious;
  };
  const QList<Case> cases = {
      {"typed", "12", "3", false, "12", "3"},
      {"cancel sends 0", "12", "3", true, "0", "0"},
      {"letters cannot be typed", "1a2", "0", false, "12", "0"},
      {"a minus cannot be typed", "-4", "2", false, "4", "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Plays a leftover from an earlier exchange; cancelling has to replace it with 0, not keep it.
    YB().YBReplyPtbcts = "7";
    WhenShown<TfrmZYSF_InputTS>([c](TfrmZYSF_InputTS* d) {
      EXPECT_EQ(d->edPTBCTS->text(), "0");
      EXPECT_EQ(d->edCLBCTS->text(), "0");
      d->edPTBCTS->clear();
      d->edCLBCTS->clear();
      // Key events pass through the field's input check, which setText would bypass: "1a2" leaves
      // 12 and "-4" leaves 4.
      QTest::keyClicks(d->edPTBCTS, c.ordinary);
      QTest::keyClicks(d->edCLBCTS, c.infectious);
      (c.cancel ? d->BitBtn2 : d->btnOK)->click();
    });
    const BedDays days = AskYBBedDays();
    EXPECT_EQ(days.ordinary, c.wantOrdinary);
    EXPECT_EQ(days.infectious, c.wantInfectious);
    // The answer goes both to the caller and into the shared exchange state, and the two must
    // agree.
    EXPECT_EQ(YB().YBReplyPtbcts, c.wantOrdinary);
    EXPECT_EQ(YB().YBReplyCrbcts, c.wantInfectious);
  }
}

TEST_P(InsuranceDialogsTest, BedDaysNeedANumber) {
  WhenShown<TfrmZYSF_InputTS>([](TfrmZYSF_InputTS* d) {
    d->edPTBCTS->clear();
    d->btnOK->click();  // empty: refused, the dialog stays
    EXPECT_TRUE(d->isVisible());
    d->BitBtn2->click();
  });
  const BedDays days = AskYBBedDays();
  EXPECT_EQ(days.ordinary, "0");
  EXPECT_TRUE(messages.sawText("病床天数必须是不小于0的整数!"));
}

TEST_P(InsuranceDialogsTest, DiagnosisCodeDialog) {
  db().exec("insert into ZS_ICD900 (ICD900, JBMC00, PYSM00, WBSM00) values ('J18.900', '肺炎', 'FY', 'EO')");
  struct Case {
    const char* what;
    QString typed;
    bool pick;
    bool cancel;
    QString code;
  };
  const QList<Case> cases = {
      {"chosen and confirmed", "J18", true, false, "J18.900"},
      {"typed without choosing", "J18", false, false, ""},
      {"chosen and cancelled", "J18", true, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TFrmInputDialog_ZDBM dialog;
    dialog.SetOldCode("K35.900");
    dialog.SetOldName("阑尾炎");
    // The callback runs within exec() below, while dialog and c still exist, so it can capture
    // them by reference.
    QTimer::singleShot(100, qApp, [&] {
      EXPECT_EQ(dialog.ed_zdbm00_ord->text(), "K35.900");
      EXPECT_EQ(dialog.ed_zdmc00_ord->text(), "阑尾炎");
      dialog.ed_zdbm00_new->setText(c.typed);
      // ResultFields stands for the row picked in the lookup, name first and code second; typed
      // text alone leaves it empty, so "J18" yields no code.
      if (c.pick) dialog.ed_zdbm00_new->ResultFields = {"肺炎", "J18.900", "FY", "EO"};
      else dialog.ed_zdbm00_new->ResultFields.clear();
      dialog.LookupLeft();
      if (c.pick) EXPECT_EQ(dialog.ed_zdmc00_new->text(), "肺炎");
      else EXPECT_EQ(dialog.ed_zdmc00_new->text(), "");
      (c.cancel ? dialog.btnCancel : dialog.btnOK)->click();
    });
    dialog.exec();
    EXPECT_EQ(dialog.NewCode(), c.code);
  }
}

HIS_INSTANTIATE_DB_TEST(InsuranceDialogsTest);

}  // namespace
}  // namespace his::insurance
