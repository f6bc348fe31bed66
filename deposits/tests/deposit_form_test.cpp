// The deposit desk driven as the cashier drives it: finding the stay,
// collecting and refunding, the refusals before anything is written, and the
// procedure's own refusal.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <gtest/gtest.h>

#include "core/widgets/input_controls.h"
#include "deposits/deposit_form.h"
#include "deposit_test_support.h"

namespace his::deposits {
namespace {

using namespace testing_support;

using DepositFormTest = DepositFormDbTest;

// The found patient's dates read alike: the admission date is written as the
// birth date beside it, not as the stored digits.
TEST_P(DepositFormTest, TheFoundStaysDatesReadInOneFormat) {
  // search() is given no form: it works on the one open() has just made, so the order of these two
  // calls matters.
  auto* f = open(QStringLiteral("收预交金"));
  search("T19001");
  // A stay that was not found would leave the date fields without meaning, so the test stops here
  // instead of reporting two misleading text differences.
  ASSERT_EQ(f->patientId(), PatientOf(kStayCash));
  EXPECT_EQ(f->edBRCSRQ->text(), QStringLiteral("1980年01月01日"));
  EXPECT_EQ(f->edRYRQ00->text(), QStringLiteral("2026年03月01日"));
}

// Runs one account through a collection and a refund, each in its own form. The cash side goes 200
// + 500 = 700, then 700 - 50 = 650, while the transfer side stays at 100.
TEST_P(DepositFormTest, CollectsInCashThenRefundsToTheCent) {
  auto* f = open(QStringLiteral("收预交金"));
  EXPECT_EQ(f->windowTitle(), QStringLiteral("住院病人收预交金"));
  // The number comes from the operator's receipt stock when the form opens, before any patient is
  // searched, and the cashier cannot type over it.
  EXPECT_EQ(f->edYJJPJH->text(), "0000001");
  EXPECT_TRUE(f->edYJJPJH->isReadOnly());
  search("T19001");
  ASSERT_EQ(f->patientId(), PatientOf(kStayCash));
  EXPECT_EQ(f->edBRXM00->text(), QStringLiteral("张一"));
  // This field shows the cash side alone. The account also holds 100 on the transfer side, which
  // appears only in the balance printed on the receipt.
  EXPECT_EQ(f->edXJYE00->text(), "200.00");
  EXPECT_EQ(f->Lbzhzt->text(), QStringLiteral("账户有效"));
  // An account that exists already keeps its own limits, so the limit field is locked; for a new
  // account it is open.
  EXPECT_TRUE(f->edBJJE00->isReadOnly());
  f->edBRZFFS->setCurrentText(QStringLiteral("现金"));
  f->edYJJE00->setText("500");
  ASSERT_TRUE(f->btnOK->isEnabled());
  f->btnOKClick();
  EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('|').toStdString();
  EXPECT_TRUE(closed());
  // The size is asserted because the lines below index into the list; with nothing printed they
  // would read past its end.
  ASSERT_EQ(printed.size(), 1);
  EXPECT_FALSE(printed[0].refund);
  // The receipt carries the collected amount as it was typed, without added decimals.
  EXPECT_EQ(printed[0].amount, "500");
  EXPECT_EQ(printed[0].serial, "0000001");
  EXPECT_EQ(printed[0].balance, "800.00");  // cash 700 + transfer 100, read after the commit
  EXPECT_EQ(printed[0].number, "MT19001");
  EXPECT_EQ(printed[0].stayNo, "T19001");
  EXPECT_EQ(cashOf(kStayCash), Money::fromCents(70000));

  auto* r = open(QStringLiteral("退预交金"));
  EXPECT_EQ(r->btnOK->text(), QStringLiteral("退款(&Q)"));
  // Refunds draw on a separate stock, so this form also starts at 0000001 although the collection
  // has just used that number on its own paper.
  EXPECT_EQ(r->edYJJPJH->text(), "0000001");
  search("T19001");
  r->edBRZFFS->setCurrentText(QStringLiteral("现金"));
  // The cashier types a refund as a positive amount. The form turns the sign: the receipt and the
  // payment row below both carry -50.00.
  r->edYJJE00->setText("50.00");
  r->btnOKClick();
  EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('|').toStdString();
  EXPECT_TRUE(closed());
  ASSERT_EQ(printed.size(), 2);
  EXPECT_TRUE(printed[1].refund);
  EXPECT_EQ(printed[1].amount, "-50.00");
  EXPECT_EQ(printed[1].number, "T19001");
  // Cash 650 plus transfer 100.
  EXPECT_EQ(printed[1].balance, "750.00");
  EXPECT_EQ(cashOf(kStayCash), Money::fromCents(65000));

  // Joins each payment to its paper, oldest payment first, so that the collection is expected
  // before the refund. The kind of paper tells them apart: 8 for a deposit, 4 for a deposit
  // refund.
  QSqlQuery q = db().select(
      "select a.JFJE00, a.JZDH00, p.PLBH00, p.PJXH00 from ZY_BRJFB0 a, ZY_PJSYQK p where a.PJH000 = p.PJH000 "
      "and a.BRID00 = :b order by a.DJH000",
      {{":b", PatientOf(kStayCash)}});
  QStringList rows;
  while (q.next())
    rows << QString("%1/%2/%3/%4").arg(Money::fromVariant(q.value(0)).toString(2)).arg(q.value(1).toLongLong())
                .arg(q.value(2).toInt()).arg(q.value(3).toString().trimmed());
  EXPECT_EQ(rows, (QStringList{"500.00/0/8/0000001", "-50.00/0/4/0000001"}));
  // Each stock has moved on by exactly one number; the refund did not consume a deposit receipt,
  // nor the collection a refund receipt.
  EXPECT_EQ(stockAt(8), "0000002");
  EXPECT_EQ(stockAt(4), "0000002");
}

// Enter on a focused button presses it, as Space does: 交款 takes the payment.
TEST_P(DepositFormTest, EnterOnTheFocusedButtonPressesIt) {
  auto* f = open(QStringLiteral("收预交金"));
  search("T19001");
  f->edBRZFFS->setCurrentText(QStringLiteral("现金"));
  f->edYJJE00->setText("500");
  // The key has to reach the button through Qt's focus handling, so the window must be shown and
  // active first; setFocus on a hidden form would not make the button the application's focus
  // widget.
  f->show();
  f->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(f->window()));
  f->btnOK->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), f->btnOK);
  // A real key event is sent instead of calling btnOKClick(), because the link from the Return key
  // to the click is what is being tested.
  QTest::keyClick(f->btnOK, Qt::Key_Return);
  EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('|').toStdString();
  EXPECT_EQ(cashOf(kStayCash), Money::fromCents(70000));
  // One receipt: the key press posted the payment once, not twice.
  EXPECT_EQ(printed.size(), 1u);
}

TEST_P(DepositFormTest, FindsOnlyStaysTheDeskMayWorkOn) {
  struct Case {
    const char* what;
    const char* mode;
    const char* card;
    const char* stayNo;
    const char* ward;  // nullptr: every ward
    const char* bed;
    // 0 leaves the desk unbound, so it finds stays on any ward; another value restricts the search
    // to that ward.
    double deskWard;
    qint64 expected;  // 0: not found
    const char* message;
  };
  // One text serves every stay that is out of reach, whether unknown, discharged or on another
  // desk's ward, so the message does not tell the cashier which it was.
  const char* notFound = "系统查找不到病人信息,请重新输入查询条件！";
  // Bed 12 exists on two wards and must lead to two different stays, so the ward chosen has to
  // take part in the search. Stay T19001 appears under both bindings: refused to ward 5, found for
  // ward 951.
  const Case cases[] = {
      {"inpatient number", "收预交金", "", "T19001", nullptr, "", 0, PatientOf(kStayCash), nullptr},
      {"inpatient number with blanks", "收预交金", "", " T19002 ", nullptr, "", 0, PatientOf(kStayNew), nullptr},
      {"bed 12 on the ward with prefix A", "收预交金", "", "", "测试五病区", "12", 0, PatientOf(kStayCash), nullptr},
      {"bed 12 on a ward without prefix", "收预交金", "", "", "测试六病区", "12", 0, PatientOf(kStayNew), nullptr},
      {"card", "收预交金", "C19005", "", nullptr, "", 0, PatientOf(kStayCard), nullptr},
      {"discharged", "收预交金", "", "T19006", nullptr, "", 0, 0, notFound},
      {"state 4 without a discharge date", "收预交金", "", "T19007", nullptr, "", 0, 0, notFound},
      {"desk bound to ward 5", "收预交金", "", "T19001", nullptr, "", 5, 0, notFound},
      {"desk bound to the stay's ward", "收预交金", "", "T19001", nullptr, "", 951, PatientOf(kStayCash), nullptr},
      {"card holder by number in refund mode", "退预交金", "", "T19005", nullptr, "", 0, 0,
       "该病人是持卡病人，请输入就诊卡号进行操作!"},
      {"card holder with a wrong password", "退预交金", "C19005", "", nullptr, "", 0, 0,
       "你所输入的就诊卡的密码不对，请重新输入密码!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages.clear();
    // The session outlives the form, so each case sets the ward before opening one; otherwise the
    // 5 or 951 of one case would narrow the next.
    Session().OperWardNo = c.deskWard;
    auto* f = open(QString::fromUtf8(c.mode));
    if (c.ward) f->edBQMC->setCurrentText(QString::fromUtf8(c.ward));
    f->edICKH00->setText(QString::fromUtf8(c.card));
    // The same wrong password is typed in every case. Collecting with card C19005 succeeds
    // regardless, while refunding with that card is refused: the password matters only when money
    // goes out.
    f->edICKMM0->setText("999");
    f->edCH0000->setText(QString::fromUtf8(c.bed));
    f->edMRN000_1->setText(QString::fromUtf8(c.stayNo));
    EXPECT_TRUE(f->BtnConfirm->isEnabled());
    f->BtnConfirmClick();
    EXPECT_EQ(f->patientId(), c.expected);
    EXPECT_EQ(f->BtnStat->isEnabled(), c.expected != 0);
    if (c.message) {
      EXPECT_EQ(messages.texts(), QStringList{QString::fromUtf8(c.message)});
      // A refused search must not leave a patient's name on screen, or the cashier could take it
      // for the one found.
      EXPECT_TRUE(f->edBRXM00->text().isEmpty());
    } else {
      EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('|').toStdString();
    }
    delete f;
  }
}

// A card read that finds nobody leaves no card number behind: the next
// search by inpatient number or bed finds its stay.
TEST_P(DepositFormTest, ACardNumberThatFindsNobodyDoesNotNarrowTheNextSearch) {
  struct Case {
    const char* what;
    const char* stayNo;
    const char* ward;
    const char* bed;
  };
  const Case cases[] = {
      {"then by inpatient number", "T19001", nullptr, ""},
      {"then by bed", "", "测试五病区", "12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages.clear();
    auto* f = open(QStringLiteral("收预交金"));
    f->edICKH00->setText("C99999");  // as a read of a card nobody holds leaves it
    f->BtnConfirmClick();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("系统查找不到病人信息,请重新输入查询条件！")});
    // The emptied field is what frees the next search: a card number left in it would still be a
    // condition, and the stay number or bed typed later would find nobody.
    EXPECT_EQ(f->edICKH00->text(), QString());
    // Drops the expected refusal, so that the check for an empty list below speaks of the second
    // search alone.
    messages.clear();
    if (c.ward) f->edBQMC->setCurrentText(QString::fromUtf8(c.ward));
    f->edCH0000->setText(QString::fromUtf8(c.bed));
    f->edMRN000_1->setText(QString::fromUtf8(c.stayNo));
    f->BtnConfirmClick();
    EXPECT_EQ(f->patientId(), PatientOf(kStayCash));
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('|').toStdString();
    delete f;
  }
}

TEST_P(DepositFormTest, AccountsShowTheirStateAndRefuseDepositsWhenNotValid) {
  struct Case {
    int stay;
    const char* caption;
    const char* message;
  };
  const Case cases[] = {
      {kStayNew, "新增加账户", nullptr},
      {kStayFrozen, "账户已冻结", "病人的账户已冻结,请先将病人的账户设置成有效的状态后,再进行本操作!"},
      {kStayStopped, "账户已停用", "病人的账户已停用,请先将病人的账户设置成有效的状态后,再进行本操作!"},
  };
  for (const Case& c : cases) {
    messages.clear();
    auto* f = open(QStringLiteral("收预交金"));
    // Builds the inpatient number from the stay's id: 91902 - 91900 = 2 gives T19002. This holds
    // only while the last part is a single digit.
    search(QString("T1900%1").arg(c.stay - 91900));
    EXPECT_EQ(f->Lbzhzt->text(), QString::fromUtf8(c.caption));
    // The warning comes with the search itself, before an amount is entered.
    if (c.message) EXPECT_EQ(messages.texts(), QStringList{QString::fromUtf8(c.message)});
    else {
      EXPECT_EQ(f->edXJYE00->text(), "0.00");
      EXPECT_FALSE(f->edBJJE00->isReadOnly());  // a new account takes the limits typed
    }
    delete f;
  }
}

// Each row spoils one thing and keeps the rest acceptable, so the message shows which check
// answered. After every refusal the payments, the cash balance, the form and the printer must be
// as before.
TEST_P(DepositFormTest, RefusalsComeInOrderAndWriteNothing) {
  struct Case {
    const char* what;
    const char* mode;
    int stay;
    const char* method;
    const char* amount;
    const char* number;
    const char* editedStayNo;  // typed after the search; nullptr: unchanged
    const char* serial;        // the serial field; nullptr: the stock's own
    bool answerYes;            // the receipt-serial question
    const char* caption;
    const char* message;       // nullptr: no message
    const char* focus;         // the field the cashier is sent to
    bool buttonAfter;
  };
  const char* invalid = "您所输入的金额不是有效的数值型数据，请重新输入！!";
  // The two refunds of 300 equal the whole account, 200 cash plus 100 transfer, so only a check
  // against the method's own side can refuse them. The transfer of 50 carries a number, so it gets
  // past the cheque check and fails on the minimum of 100.
  const Case cases[] = {
      {"zero", "收预交金", kStayCash, "现金", "0", "", nullptr, nullptr, true, "信息提示", "病人的预交金额不能为零!", "edYJJE00", true},
      {"negative collection", "收预交金", kStayCash, "现金", "-5", "", nullptr, nullptr, true, "系统提示",
       "您所输入的交款金额应该为大于0的值,请重新输入!", "edYJJE00", true},
      {"three decimals", "收预交金", kStayCash, "现金", "12.345", "", nullptr, nullptr, true, "系统提示", invalid, "edYJJE00", true},
      {"not a number", "收预交金", kStayCash, "现金", "abc", "", nullptr, nullptr, true, "系统提示", invalid, "edYJJE00", true},
      // A number beyond the largest single amount is told so, with the largest amount.
      {"beyond the columns", "收预交金", kStayCash, "现金", "123456789012", "", nullptr, nullptr, true, "系统提示",
       "您所输入的金额超过了单笔最大金额99999999.99元，请重新输入！",
       "edYJJE00", true},
      {"refund above the cash", "退预交金", kStayCash, "现金", "300", "", nullptr, nullptr, true, "系统提示",
       "您所输入的退款金额超过病人的现金余额,请重新输入!", "edYJJE00", true},
      {"refund above the transfer", "退预交金", kStayCash, "转账", "300", "X1", nullptr, nullptr, true, "系统提示",
       "您所输入的退款金额超过病人的转账余额,请重新输入!", "edYJJE00", true},
      {"cheque without number", "收预交金", kStayCash, "转账", "500", "", nullptr, nullptr, true, "系统提示",
       "请输入支票号码!", "edZPHM00", true},
      {"below the smallest non-cash amount", "收预交金", kStayCash, "转账", "50", "X1", nullptr, nullptr, true, "系统提示",
       "不能收金额小于系统设定的100的转账金额,请重新输入!", nullptr, true},
      {"frozen account", "收预交金", kStayFrozen, "现金", "50", "", nullptr, nullptr, true, "程序入口不对",
       "该病人的账户的状态不是有效的状态,操作失败", "edMRN000_1", true},
      {"serial question answered No", "收预交金", kStayCash, "现金", "50", "", nullptr, "0000009", false, "票据序号",
       "票据序号的生成发生错误,是否要立刻更改票据序号? 系统票据序号:0000001", nullptr, true},
      {"inpatient number changed after the search", "收预交金", kStayCash, "现金", "50", "", "T19002", nullptr, true,
       "信息提示", "病人实际住院号与前台输入的住院号不一致!前台输入住院号[T19002]实际住院号[T19001]", "edMRN000_1", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* f = open(QString::fromUtf8(c.mode));
    search(QString("T1900%1").arg(c.stay - 91900));
    // A frozen account already warns during the search; that message must go, or it would count as
    // an answer to the click.
    messages.clear();
    messages.yesNoAnswers = {c.answerYes};
    if (c.editedStayNo) {
      // With signals blocked no handler learns of the edit, so the form still holds the stay it
      // found while the field shows another number. That is the mismatch the click has to notice.
      QSignalBlocker b(f->edMRN000_1);
      f->edMRN000_1->setText(QString::fromUtf8(c.editedStayNo));
    }
    // Read-only stops the keyboard, not setText(), so a number that differs from the stock's can
    // be planted here to raise the serial question.
    if (c.serial) f->edYJJPJH->setText(QString::fromUtf8(c.serial));
    f->edBRZFFS->setCurrentText(QString::fromUtf8(c.method));
    f->edZPHM00->setText(QString::fromUtf8(c.number));
    f->edYJJE00->setText(QString::fromUtf8(c.amount));
    // Taken just before the click, so that the comparison covers the click and nothing of the
    // setup.
    const int before = payments();
    const Money cash = cashOf(c.stay);
    f->btnOKClick();
    // last() on an empty list is not allowed, so a missing message ends the test here.
    ASSERT_FALSE(messages.shown.isEmpty());
    EXPECT_EQ(messages.shown.last().text, QString::fromUtf8(c.message));
    EXPECT_EQ(messages.shown.last().caption, QString::fromUtf8(c.caption));
    if (c.focus) {
      ASSERT_NE(f->focusRequest(), nullptr);
      EXPECT_EQ(f->focusRequest()->objectName(), QString::fromUtf8(c.focus));
    }
    // The button stays usable after a refusal, so the cashier can correct the entry and press it
    // again.
    EXPECT_EQ(f->btnOK->isEnabled(), c.buttonAfter);
    EXPECT_EQ(payments(), before);
    EXPECT_EQ(cashOf(c.stay), cash);
    EXPECT_FALSE(closed());
    EXPECT_TRUE(printed.isEmpty());
    delete f;
  }
}

TEST_P(DepositFormTest, AProcedureRefusalIsShownAndLeavesNothing) {
  // The cashier's deposit receipts ran out after the form showed its number.
  auto* f = open(QStringLiteral("收预交金"));
  search("T19001");
  // The number is moved behind the open form's back, after the form read its own, so only the
  // procedure can find the stock used up.
  db().exec("update BM_PJLYQK set PJDQH0 = '0005001' where PJLXBM = 8 and PJSYR0 = 1001");
  db().commit();
  // The field is brought in line with the stock; otherwise the form would ask about the differing
  // serial and the posting would not get as far as the procedure.
  f->edYJJPJH->setText("0005001");
  f->edBRZFFS->setCurrentText(QStringLiteral("现金"));
  f->edYJJE00->setText("80");
  f->btnOKClick();
  ASSERT_EQ(messages.shown.size(), 1);
  // A refusal by the procedure is shown in a dialog and keeps the form open with its button
  // enabled.
  EXPECT_EQ(messages.shown[0].what, "dialog");
  EXPECT_EQ(messages.shown[0].caption, QStringLiteral("住院病人预交金操作失败"));
  EXPECT_TRUE(messages.shown[0].text.contains(QStringLiteral("已用完")));
  EXPECT_TRUE(f->btnOK->isEnabled());
  EXPECT_EQ(payments(), 0);
  EXPECT_EQ(cashOf(kStayCash), Money::fromCents(20000));
  EXPECT_FALSE(closed());
}

TEST_P(DepositFormTest, AFailedPrintIsReportedAfterTheCommit) {
  auto* f = open(QStringLiteral("收预交金"));
  // Replaces the printer with one that throws. The exception must end inside the click handler,
  // because the money has been booked by then.
  f->setReceiptPrinter([](const DepositReceipt&) { throw std::runtime_error("printer offline"); });
  search("T19001");
  f->edBRZFFS->setCurrentText(QStringLiteral("现金"));
  f->edYJJE00->setText("10");
  f->btnOKClick();
  // 200 + 10 = 210: the failed receipt does not take the payment back.
  EXPECT_EQ(cashOf(kStayCash), Money::fromCents(21000));
  ASSERT_EQ(messages.shown.size(), 1);
  EXPECT_TRUE(messages.shown[0].text.contains(QStringLiteral("收据打印失败")));
}

TEST_P(DepositFormTest, PaymentFieldsFollowTheMethod) {
  struct Case {
    const char* method;
    bool bankEnabled;
    bool numberReadOnly;
  };
  // Two separate switches: the bank fields open only for 转账, and the number field is locked only
  // for 现金. The two mobile payments need a number but no bank.
  const Case cases[] = {{"现金", false, true}, {"微信支付", false, false}, {"支付宝支付", false, false}, {"转账", true, false}};
  // One form takes all the methods in turn, so each row also checks that the state left by the row
  // before is changed where needed.
  auto* f = open(QStringLiteral("收预交金"));
  search("T19001");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    f->edBRZFFS->setCurrentText(QString::fromUtf8(c.method));
    EXPECT_EQ(f->edKHYH00->isEnabled(), c.bankEnabled);
    EXPECT_EQ(f->edZZDW00->isEnabled(), c.bankEnabled);
    EXPECT_EQ(f->edZPHM00->isReadOnly(), c.numberReadOnly);
  }
  f->edYJJE00->clear();
  EXPECT_FALSE(f->btnOK->isEnabled());
  // The method is still 转账 and no number is given, which the click would refuse. The button looks
  // only at whether an amount is there; the rest is judged on pressing it.
  f->edYJJE00->setText("1");
  EXPECT_TRUE(f->btnOK->isEnabled());
}

HIS_INSTANTIATE_DB_TEST(DepositFormTest);

}  // namespace
}  // namespace his::deposits
