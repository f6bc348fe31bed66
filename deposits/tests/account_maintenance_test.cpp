// The account maintenance driven as the cashier drives it, on both engines:
// the state and limits written and logged without touching the allowed
// arrears, an account closed with its balances paid back on refund receipts
// in one transaction, and every refusal leaving the account as it was.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>

#include "core/base/crypto.h"
#include "correction_test_support.h"
#include "deposits/account_maintenance_form.h"

namespace his::deposits {
namespace {

using namespace testing_support;

// Holds the open form in a QPointer, which turns null by itself when the form is destroyed. That
// lets one pointer serve both the check that the form closed and the clean-up of a form that
// stayed open.
class AccountMaintenanceTest : public CorrectionDbTest {
 protected:
  void TearDown() override {
    // The form keeps a pointer to the test database, so it goes before the base class tears down.
    // Deleting is harmless when the form has already destroyed itself, as the pointer is null
    // then.
    delete form.data();
    CorrectionDbTest::TearDown();
  }
  TfrmMZSF_MZBRZH_EDIT00* open() {
    auto* f = new TfrmMZSF_MZBRZH_EDIT00;
    f->setDatabase(&db());
    f->show();
    form = f;
    return f;
  }
  // Calls the search directly instead of going through a key or button, so its outcome is there as
  // soon as this returns.
  void find(const QString& stayNo, const QString& password = {}) {
    form->edMRN000_1->setText(stayNo);
    form->edICKMM0->setText(password);
    form->FindPatient();
  }
  bool closed() {
    // A form deleted on close is destroyed by a deferred event, which no running event loop
    // delivers here. Without this flush the pointer would still be set after a successful save.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return form.isNull();
  }
  // The account's state, limits and balances as one text.
  QString accountOf(int stay) {
    // Joining six columns lets one string comparison catch a change in any of them.
    return at("select SFDJ00 || '/' || BJJE00 || '/' || TYJE00 || '/' || YXQFJE || '/' || XJYE00 || '/' || ZZYE00"
              " from ZY_BRZHXX where BRID00 = :b and JFLBID = 2",
              {{":b", PatientOf(stay)}});
  }
  int logRows() { return count("select count(*) from XT_XTCZRZ where CZTable = 'ZY_BRZHXX'"); }
  QPointer<TfrmMZSF_MZBRZH_EDIT00> form;
};

// Changes the state and both limits in one save, while another writer alters the allowed arrears
// behind the form's back.
TEST_P(AccountMaintenanceTest, FreezingAndNewLimitsAreLoggedAndLeaveAnArrearsRaiseStanding) {
  open();
  find("T19001");
  ASSERT_EQ(form->edBRXM00->text(), "张一");
  EXPECT_EQ(form->edJFLBMC->currentText(), kDepositCategoryName);
  EXPECT_EQ(form->edSFDJ00->currentText(), "正常");
  EXPECT_EQ(form->edXJYE00->text(), "200.00");
  // Charge entry raises the allowed arrears while the form shows the old one.
  db().exec("update ZY_BRZHXX set YXQFJE = 700 where BRID00 = :b", {{":b", PatientOf(kStayCash)}});
  // Committed after the search, so the form still holds the earlier figure when it saves.
  db().commit();
  form->edSFDJ00->setCurrentText("冻结");
  form->edBJJE00->setText("80");
  // An emptied limit is saved as zero, which the TYJE00 check below confirms.
  form->edTYJE00->setText("");
  form->btnOK->click();
  EXPECT_TRUE(closed());
  EXPECT_EQ(cashOf(kStayCash), Money::fromCents(20000));
  EXPECT_EQ(moneyAt("select BJJE00 from ZY_BRZHXX where BRID00 = :b", {{":b", PatientOf(kStayCash)}}),
            Money::fromCents(8000));
  EXPECT_EQ(moneyAt("select TYJE00 from ZY_BRZHXX where BRID00 = :b", {{":b", PatientOf(kStayCash)}}), Money());
  // The 700.00 set meanwhile must survive. A save that wrote back every figure the form had loaded
  // would overwrite it.
  EXPECT_EQ(moneyAt("select YXQFJE from ZY_BRZHXX where BRID00 = :b", {{":b", PatientOf(kStayCash)}}),
            Money::fromCents(70000));
  EXPECT_EQ(at("select SFDJ00 from ZY_BRZHXX where BRID00 = :b", {{":b", PatientOf(kStayCash)}}), "1");
  // Three edits in one save make one log row, whose text carries the old and new values, such as
  // 50.00->80.00.
  EXPECT_EQ(logRows(), 1);
  const QString logged = at("select CZNR00 from XT_XTCZRZ where CZTable = 'ZY_BRZHXX'");
  EXPECT_TRUE(logged.contains("0->1") && logged.contains("50.00->80.00")) << logged.toStdString();
  EXPECT_EQ(at("select CZRYBM from XT_XTCZRZ where CZTable = 'ZY_BRZHXX'"), "1001");
}

// Closes an account holding 120.00 in cash and 30.00 in transfers, and follows the money through
// the dialogs, the refund rows, the receipt stock and the printed receipts.
TEST_P(AccountMaintenanceTest, ClosingPaysBothBalancesBackOnConsecutiveRefundReceipts) {
  db().exec("update ZY_BRZHXX set XJYE00 = 120, ZZYE00 = 30, ZYE000 = 150 where BRID00 = :b",
            {{":b", PatientOf(kStayCash)}});
  db().commit();
  // Read before the save, which uses up this number and the next one.
  const QString first = stockAt(4);
  open();
  find("T19001");
  form->CheckBox1->setChecked(true);
  QStringList labels;
  // The cast is unchecked, so this answer may only meet the refund dialog. It notes the balance on
  // offer before confirming, because the dialog is gone afterwards.
  const auto refund = [&labels](QDialog* d) {
    auto* r = static_cast<TfrmZYSF_YJJTK0_EDIT00*>(d);
    labels << r->lbJEMC00->text() + r->edYE0000->text();
    r->btnTK->click();
  };
  // Queued before the click, since the dialogs open while the click is still being handled. One
  // answer is needed per balance.
  answerDialogs({refund, refund});
  form->btnOK->click();
  dialogs.stop();
  // The order counts: cash is refunded first, then transfers.
  EXPECT_EQ(labels, (QStringList{"现金余额:120.00", "转账余额:30.00"}));
  EXPECT_TRUE(closed()) << messages.texts().join('|').toStdString();
  EXPECT_EQ(at("select SFDJ00 from ZY_BRZHXX where BRID00 = :b", {{":b", PatientOf(kStayCash)}}), "2");
  EXPECT_EQ(cashOf(kStayCash) + transferOf(kStayCash), Money());
  const QString refunds = at(
      "select count(*) || '/' || sum(JFJE00) from ZY_BRJFB0 where BRID00 = :b and JFBZ00 = '1'",
      {{":b", PatientOf(kStayCash)}});
  // Only the start is compared, so a sum written as -150 or as -150.00 passes on either engine.
  EXPECT_TRUE(refunds.startsWith("2/-150")) << refunds.toStdString();
  // Joining on the receipt number proves that both refunds took their receipts from stock 4.
  EXPECT_EQ(count("select count(*) from ZY_PJSYQK p join ZY_BRJFB0 j on j.PJH000 = p.PJH000"
                  " where j.BRID00 = :b and p.PLBH00 = 4",
                  {{":b", PatientOf(kStayCash)}}),
            2);
  // Padding keeps the leading zeros, so "0000009" is followed by "0000010".
  const QString second = QString::number(first.toLongLong() + 1).rightJustified(first.size(), '0');
  ASSERT_EQ(printed.size(), 2u);
  const QStringList drawn = drawnTexts();
  EXPECT_TRUE(drawn.join('|').contains(first)) << drawn.join('|').toStdString();
  EXPECT_TRUE(drawn.join('|').contains(second)) << drawn.join('|').toStdString();
  EXPECT_TRUE(drawn.contains("壹佰贰拾元整 (￥120.0)")) << drawn.join('|').toStdString();
  EXPECT_TRUE(drawn.contains("转账")) << drawn.join('|').toStdString();
}

// Interrupts the closing at three points; the account must stay open and unlogged each time, with
// no receipt printed.
TEST_P(AccountMaintenanceTest, ACancelledRefundOrAPostingMeanwhileLeavesTheAccountAsItWas) {
  struct Case {
    const char* what;
    int accepted;          // refund dialogs confirmed
    bool postMeanwhile;    // a desk posts 10.00 after the form read the account
    const char* message;   // shown after the rollback; none for a cancel
  };
  const Case cases[] = {
      {"first dialog cancelled", 0, false, nullptr},
      {"second dialog cancelled", 1, false, nullptr},
      {"a payment landed since the balances were read", 2, true, "请先退还余额再结清账户"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The baselines are read afresh for each case, so the payment posted in one case could not
    // upset another.
    const QString before = accountOf(kStayCash);
    const int written = rowsWritten();
    const QString stock = stockAt(4);
    messages.clear();
    printed.clear();
    open();
    find("T19001");
    form->CheckBox1->setChecked(true);
    // Posted after the search, so the balances on the form are 10.00 short of the account's.
    if (c.postMeanwhile) pay(kStayCash, "现金", 1000);
    // A second baseline that includes the rows of the payment itself, which must outlast the
    // refused closing.
    const int afterPosting = rowsWritten();
    std::deque<his::testing::DialogAnswerer::Answer> answers;
    // One answer is queued per confirmed dialog. With accepted at 1 the second dialog finds none,
    // and the case expects that to count as a cancel.
    for (int i = 0; i < c.accepted; ++i)
      answers.push_back([](QDialog* d) { static_cast<TfrmZYSF_YJJTK0_EDIT00*>(d)->btnTK->click(); });
    answerDialogs(answers);
    // Called directly to get its return value, which a button click would lose.
    EXPECT_FALSE(form->SaveAccount());
    dialogs.stop();
    EXPECT_FALSE(closed());
    if (c.message) EXPECT_TRUE(messages.sawText(QString::fromUtf8(c.message))) << messages.texts().join('|').toStdString();
    // In the second case one refund was already confirmed, so an unchanged row count shows that it
    // was undone together with the cancelled one.
    EXPECT_EQ(rowsWritten(), c.postMeanwhile ? afterPosting : written);
    // The posted payment rightly changes the account and may use stock, so these comparisons hold
    // only without it.
    if (!c.postMeanwhile) {
      EXPECT_EQ(accountOf(kStayCash), before);
      EXPECT_EQ(stockAt(4), stock);
    }
    EXPECT_EQ(at("select SFDJ00 from ZY_BRZHXX where BRID00 = :b", {{":b", PatientOf(kStayCash)}}), "0");
    EXPECT_EQ(logRows(), 0);
    EXPECT_TRUE(printed.empty());
    // A refused save leaves the form open, and the next open() would overwrite the only pointer to
    // it.
    delete form.data();
  }
}

// Covers refusals at two stages: cases without an edit must fail in the search, those with one
// must find the patient and fail in the save.
TEST_P(AccountMaintenanceTest, RefusalsWriteNothing) {
  // Passwords are stored encoded, so the plain "123" typed later matches only if it is encoded
  // here too.
  db().exec("update IC_YHXX00 set ICKMM0 = :p", {{":p", EncodePassword("123")}});
  db().exec("update ZY_BRZHXX set KL0000 = :p where BRID00 = :b",
            {{":p", EncodePassword("123")}, {":b", PatientOf(kStayCard)}});
  db().commit();
  struct Case {
    const char* what;
    const char* stayNo;
    const char* password;
    std::function<void(TfrmMZSF_MZBRZH_EDIT00*)> edit;  // before the save; none: no save
    const char* text;
  };
  const Case cases[] = {
      {"no account", "T19002", "", nullptr, "系统查找不到该病人的账户的信息!"},
      {"no criterion", "", "", nullptr, "系统查找不到该病人的账户的信息!"},
      {"discharged", "T19006", "", nullptr, "系统查找不到该病人的在院信息!"},
      {"card password wrong", "T19005", "124", nullptr, "你所输入的就诊卡的密码不对，请重新输入密码!"},
      {"category not listed", "T19001", "",
       [](TfrmMZSF_MZBRZH_EDIT00* f) { f->edJFLBMC->setCurrentText("不存在的账户"); }, "请先选择正确的账户类别!"},
      {"stopped account", "T19004", "", [](TfrmMZSF_MZBRZH_EDIT00*) {},
       "本处操作不允许病人的账户状态为停用状态,非法操作！"},
      {"state not listed", "T19001", "", [](TfrmMZSF_MZBRZH_EDIT00* f) { f->edSFDJ00->setCurrentText("注销"); },
       "请先选择正确的账户状态!"},
      {"limit not a number", "T19001", "", [](TfrmMZSF_MZBRZH_EDIT00* f) { f->edBJJE00->setText("5x"); },
       "报警限额和停用限额必须是不小于0的金额!"},
      {"negative limit", "T19001", "", [](TfrmMZSF_MZBRZH_EDIT00* f) { f->edTYJE00->setText("-1"); },
       "报警限额和停用限额必须是不小于0的金额!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages.clear();
    open();
    find(QString::fromUtf8(c.stayNo), QString::fromUtf8(c.password));
    // The stopped account has an edit that does nothing: its stored state alone must cause the
    // refusal, but the save still has to be tried.
    if (c.edit) {
      c.edit(form);
      EXPECT_FALSE(form->SaveAccount());
    } else {
      // Passes when the button is disabled or no patient is shown; what must not occur is a named
      // patient ready to be saved.
      EXPECT_FALSE(form->btnOK->isEnabled() && !form->edBRXM00->text().isEmpty());
    }
    EXPECT_TRUE(messages.sawText(QString::fromUtf8(c.text))) << messages.texts().join('|').toStdString();
    EXPECT_EQ(logRows(), 0);
    EXPECT_FALSE(closed());
    delete form.data();
  }
  // The right password finds the card holder's account.
  messages.clear();
  // The counterpart of the wrong-password case, showing that the password and not the card caused
  // that refusal.
  open();
  find("T19005", "123");
  EXPECT_EQ(form->edBRXM00->text(), "钱五");
  EXPECT_EQ(form->edXJYE00->text(), "300.00");
  EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();
}

HIS_INSTANTIATE_DB_TEST(AccountMaintenanceTest);

}  // namespace
}  // namespace his::deposits
