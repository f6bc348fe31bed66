// The deposit refund form driven as the cashier drives it, on both engines:
// a whole receipt given back in cash, by transfer or to the card on the
// terminal stand-in, and every way the refund stops with nothing written.
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QComboBox>
#include <QTableWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include "correction_test_support.h"
#include "deposits/deposit_form.h"
#include "deposits/receipt_refund_form.h"
#include "printing/deposit_receipt.h"

namespace his::deposits {
namespace {

using namespace testing_support;

// The tests reach the form through a QPointer, which turns null by itself when the form is
// destroyed, so one pointer serves both to drive the form and to tell that it has closed. A test
// prepares its rows first, then calls open() and search(), queues the answers to the coming
// prompts and clicks.
class RefundFormTest : public CorrectionDbTest {
 protected:
  void TearDown() override {
    // The form goes before the base class tears down, because it was given a pointer to the test's
    // database. After a finished refund the pointer is already null, and deleting null does
    // nothing.
    delete form.data();
    CorrectionDbTest::TearDown();
  }
  // The form has no parent, so it lives until it deletes itself or the test deletes it. Opening a
  // second one without deleting the first would lose the only pointer to the first.
  TfrmZYSF_YJJTK0_REG000* open() {
    auto* f = new TfrmZYSF_YJJTK0_REG000;
    f->setDatabase(&db());
    f->show();
    form = f;
    return f;
  }
  // The dates are set after BitBtn2Click, so they override whatever that handler leaves in them.
  // Starting three days back keeps a receipt moved to yesterday inside the range.
  void search(const QString& stayNo) {
    form->edMRN000->setText(stayNo);
    form->BitBtn2Click();
    form->edFromDate->setDate(QDate::currentDate().addDays(-3));
    form->edToDate->setDate(QDate::currentDate());
    form->LoadReceipts();
  }
  bool closed() {
    // Qt carries out deleteLater() only when deferred deletes are delivered, and no event loop
    // runs between the test's own calls. Without this flush a form that had closed would still
    // look open.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return form.isNull();
  }
  QPointer<TfrmZYSF_YJJTK0_REG000> form;
};

TEST_P(RefundFormTest, ACashReceiptIsRefundedOnTheRefundStockAndItsReceiptPrints) {
  addApprover("fct1");
  // A stock number unlike the receipt's own 0000001, so the two can be told apart on the printed
  // slip, which shows them as 0000050(0000001).
  db().exec("update BM_PJLYQK set PJDQH0 = '0000050' where PJLXBM = 4 and PJSYR0 = 1001");
  db().commit();
  const qint64 doc = pay(kStayNew, "现金", 50000);
  open();
  EXPECT_EQ(form->edYJJPJH->text(), "0000050");
  // Nothing has been searched yet, so there is no receipt to give back.
  EXPECT_FALSE(form->btnOK->isEnabled());
  search("T19002");
  ASSERT_EQ(form->rows().size(), 1) << messages.texts().join('|').toStdString();
  // For this cash receipt the box is ticked and greyed, so the cashier has no other way of refund
  // to choose.
  EXPECT_TRUE(form->CkSFXJTK->isChecked());
  EXPECT_FALSE(form->CkSFXJTK->isEnabled());
  // All answers are queued before the click, because the handler asks its questions and opens the
  // approval dialog before it returns.
  messages.inputAnswers = {{true, "fct1"}};
  messages.yesNoAnswers = {true};
  answerDialogs({accept});
  form->btnOKClick();
  EXPECT_EQ(dialogs.titles, QStringList{"退款审核"});
  EXPECT_TRUE(messages.sawText("确定收回病人李二手中的预交金吗?")) << messages.texts().join('|').toStdString();
  EXPECT_EQ(at("select JZDH00 from ZY_BRJFB0 where DJH000 = :d", {{":d", doc}}), "2");
  // The refund is a row of its own with JFBZ00 '1'. Joining it to the paper stock by PJH000 shows
  // which number it used up and that the paper is flagged 'Y', read as one string.
  EXPECT_EQ(at("select p.PJXH00 || p.SFDY00 from ZY_BRJFB0 a, ZY_PJSYQK p where a.PJH000 = p.PJH000 "
               "and a.JFBZ00 = '1' and p.PLBH00 = 4"),
            "0000050Y");
  // 500.00 paid in and 500.00 given back leave nothing. The second check holds the stored balance
  // against openSum, so an account that drifts from its receipts is caught too.
  EXPECT_EQ(balanceOf(kStayNew), Money());
  EXPECT_EQ(balanceOf(kStayNew), openSum(kStayNew));
  EXPECT_TRUE(drawnTexts().join('|').contains("0000050(0000001)")) << drawnTexts().join('|').toStdString();
  // The slip finds the stay's ward by its record number.
  for (const char* shown : {"MT19002", "测试六病区"})
    EXPECT_TRUE(drawnTexts().contains(shown)) << shown << ": " << drawnTexts().join('|').toStdString();
  // The refunded receipt's serial went with its slip: the next refund slip
  // of the session (a settlement's money due back) names no receipt.
  EXPECT_EQ(printing::LastDepositReceipt().OriginalReceiptNo, "");
  EXPECT_TRUE(closed());
}

// Each row starts from an emptied ledger, pays a fresh receipt, opens a new form and clicks once.
// What the cashier saw, the receipt's state, the rows written, the terminal's ledger and whether
// the form closed are then compared with the row.
TEST_P(RefundFormTest, TheRefundStopsOrGoesOnAsTheCashierAndTheTerminalAnswer) {
  struct Case {
    const char* what;
    const char* terminal;  // ZY_SFQYPOSJK
    // Kept as text so that a value that is no number can be tried. Of the values below, 30 locks a
    // card sale made today, while 0, 31 and x let it go out in cash.
    const char* lockDays;  // ZY_YKHTKJKTS
    const char* kind;      // "cash", "card" (a terminal sale), "unlisted" (a card payment the ledger lacks)
    bool paidYesterday;
    bool tickCash;
    const char* script;  // the terminal's answer to the refund; "": not asked
    QString code;
    // Answers to the yes/no questions in the order they come: {true, false} agrees to the first
    // and turns down the second, the offer to refund in the hospital only.
    std::deque<bool> yes;
    bool promptOk;
    QString serial;  // blank: the one shown
    bool refunded;
    bool onCard;       // the refund's ledger row booked
    // A fragment is enough, as "确定收回病人" is for the longer question that also names the patient.
    const char* text;  // a text the cashier saw
  };
  const Case cases[] = {
      {"cash", "N", "0", "cash", false, true, "", "fct1", {true}, true, "", true, false, "确定收回病人"},
      {"wrong code", "N", "0", "cash", false, true, "", "bad", {true}, true, "", false, false,
       "你所输入的口令不等于授权人所给的口令,请重新确认"},
      {"not confirmed", "N", "0", "cash", false, true, "", "fct1", {false}, true, "", false, false, "确定收回病人"},
      {"prompt cancelled", "N", "0", "cash", false, true, "", "fct1", {true}, false, "", false, false, "确定收回病人"},
      {"the procedure refuses", "N", "0", "cash", false, true, "", "fct1", {true}, true, "0999999", false, false,
       "票据号0999999已被使用"},
      {"card approved", "Y", "0", "card", false, false, "approve", "fct1", {true, true}, true, "", true, true,
       "该笔交易为银行刷卡交易,[是][否]将以银行退款方式退款？发卡行：演示银行"},
      {"card declined", "Y", "0", "card", false, false, "decline", "fct1", {true, true}, true, "", false, false,
       "POS刷卡错误原因:余额不足"},
      {"terminal silent", "Y", "0", "card", false, false, "silent", "fct1", {true, true}, true, "", false, false,
       "POS终端没有返回交易结果,预交金没有退款!"},
      {"sale not found, booked", "Y", "0", "unlisted", false, false, "", "fct1", {true, true}, true, "", true, false,
       "该笔银行卡交款不能在POS终端上退款(未找到该笔交款的POS刷卡交易),是否只在院内退款?"},
      {"sale not found, not booked", "Y", "0", "unlisted", false, false, "", "fct1", {true, false}, true, "", false, false,
       "是否只在院内退款?"},
      {"locked for 30 days", "Y", "30", "card", true, true, "", "fct1", {true, true}, true, "", false, false,
       "该笔交易是银行卡刷卡交款，系统设置在30天之内的银行刷卡交易不能以现金退款！"},
      {"lock off at 0", "Y", "0", "card", true, true, "", "fct1", {true, true}, true, "", true, false,
       "预交金退款成功,退还给病人现金500.00元"},
      {"lock off above 30", "Y", "31", "card", true, true, "", "fct1", {true, true}, true, "", true, false,
       "该病人现在要以现金方式退款，确认?"},
      {"lock off when no number", "Y", "x", "card", true, true, "", "fct1", {true, true}, true, "", true, false,
       "该病人现在要以现金方式退款，确认?"},
  };
  addApprover("fct1");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The counts further down cover whole tables, and one of them expects at most one refund row,
    // so nothing may remain from the row before.
    db().exec("delete from ZY_BRJFB0");
    db().exec("delete from ZY_POSLSZ");
    db().exec("delete from ZY_BRZHXX where BRID00 = :b", {{":b", PatientOf(kStayNew)}});
    db().commit();
    QFile::remove(programDir() + "/pos_journal.txt");
    setParam("ZY_SFQYPOSJK", c.terminal);
    setParam("ZY_YKHTKJKTS", c.lockDays);
    pay(kStayNew, "现金", 100000);  // the cash balance that lets a card refund go to the card
    const QString kind = c.kind;
    // The last branch stores a 银行卡 receipt whose reference NOSALE has no terminal sale behind it,
    // which brings up the question about refunding in the hospital only.
    const qint64 doc = kind == "cash"  ? pay(kStayNew, "现金", 50000)
                       : kind == "card" ? payByCard(kStayNew, 50000)
                                        : pay(kStayNew, "银行卡", 50000, QStringLiteral("NOSALE"));
    // Only the receipt's date moves. The sale's own time in ZY_POSLSZ stays as payByCard left it.
    if (c.paidYesterday) {
      db().exec("update ZY_BRJFB0 set JFRQ00 = :d where DJH000 = :doc",
                {{":d", QDate::currentDate().addDays(-1).toString("yyyyMMdd")}, {":doc", doc}});
      db().commit();
    }
    if (*c.script) scriptTerminal(c.script);
    // Taken before the form opens, so in a refused case opening and searching must write nothing
    // either.
    const int written = rowsWritten();
    const int records = terminalRecords();
    messages.clear();
    open();
    search("T19002");
    // The 1000.00 receipt is listed as well, and the test never picks a row, so it counts on the
    // receipt under test coming first.
    ASSERT_EQ(form->rows().first().value("DJH000").toLongLong(), doc);
    // setChecked also works on a disabled box, so the cash rows may tick it again without harm.
    if (c.tickCash) form->CkSFXJTK->setChecked(true);
    if (!c.serial.isEmpty()) form->edYJJPJH->setText(c.serial);
    messages.inputAnswers = {{true, c.code}};
    messages.yesNoAnswers = c.yes;
    // The explicit std::function gives both branches of the conditional one type.
    answerDialogs({c.promptOk ? std::function<void(QDialog*)>(accept) : [](QDialog* d) { d->reject(); }});
    form->btnOKClick();
    EXPECT_TRUE(messages.sawText(QString::fromUtf8(c.text))) << messages.texts().join('|').toStdString();
    EXPECT_EQ(at("select JZDH00 from ZY_BRJFB0 where DJH000 = :d", {{":d", doc}}), c.refunded ? "2" : "0");
    if (!c.refunded) EXPECT_EQ(rowsWritten(), written);
    EXPECT_EQ(balanceOf(kStayNew), openSum(kStayNew));
    // Ties the terminal's refund row to the refund receipt. With no refund the inner select yields
    // null, which matches nothing, so the count is 0.
    EXPECT_EQ(count("select count(*) from ZY_POSLSZ where JYLX00 = '02' and ZT0000 = '1' and DJH000 = "
                    "(select DJH000 from ZY_BRJFB0 where JFBZ00 = '1')"),
              c.onCard ? 1 : 0);
    // Counted again without the receipt, so that a refund booked under a wrong document, or after
    // a declined or silent answer, shows up.
    EXPECT_EQ(count("select count(*) from ZY_POSLSZ where JYLX00 = '02'"), c.onCard ? 1 : 0);
    // Every transaction the terminal answered (or did not) leaves its record.
    EXPECT_EQ(terminalRecords(), records + (*c.script ? 1 : 0));
    // Only a finished refund closes the form; after a refusal it stays open, and the delete below
    // clears it for the next row.
    EXPECT_EQ(closed(), c.refunded);
    delete form.data();
  }
}

// The cash-refund lock counts the sale's age on the server's clock: a sale
// just under 30 days old is locked, one of 31 days is not, and nothing is
// locked while the cash box is clear.
TEST_P(RefundFormTest, TheCashRefundLockCountsTheSalesAgeOnTheServersClock) {
  setParam("ZY_SFQYPOSJK", "Y");
  setParam("ZY_YKHTKJKTS", "30");
  pay(kStayNew, "现金", 100000);
  const qint64 doc = payByCard(kStayNew, 50000);
  // The receipt's ZPH000 holds the reference that the ledger keeps in XTCKH0, which is how the
  // loop finds the sale to age.
  const QString reference = at("select ZPH000 from ZY_BRJFB0 where DJH000 = :d", {{":d", doc}});
  open();
  search("T19002");
  const QString today = at("select SERVER_DATE() from DUAL");
  // A little after now, on the same day, so that "30 days ago" is just under 30 days.
  const QTime now = QTime::fromString(at("select SERVER_TIME() from DUAL"), "HH:mm:ss");
  // QTime wraps at midnight: 23:59:10 plus 120 seconds is 00:01:10, earlier than now, so 23:59:59
  // is used instead. At 10:00:00 the result is 10:02:00, and a sale of that time 30 days ago is
  // two minutes short of 30 days, while one 31 days ago is past them.
  const QString soon = (now.addSecs(120) < now ? QTime(23, 59, 59) : now.addSecs(120)).toString("HH:mm:ss");
  const QDate day = QDate::fromString(today, "yyyyMMdd");
  struct Case {
    int daysAgo;
    bool cashBox;
    bool locked;
  };
  for (const Case& c : {Case{30, true, true}, Case{31, true, false}, Case{0, false, false}, Case{0, true, true}}) {
    SCOPED_TRACE(::testing::Message() << c.daysAgo << " days, cash box " << c.cashBox);
    db().exec("update ZY_POSLSZ set CZRQ00 = :d, CZSJ00 = :t where XTCKH0 = :r",
              {{":d", day.addDays(-c.daysAgo).toString("yyyyMMdd")}, {":t", soon}, {":r", reference}});
    db().commit();
    form->CkSFXJTK->setChecked(c.cashBox);
    // An empty text means that cash is allowed. The check is called directly and nothing is
    // refunded, so one sale serves all four rows.
    EXPECT_EQ(form->CheckCashRefundLock("8", reference, Money::fromCents(50000), PatientOf(kStayNew)).isEmpty(), !c.locked);
  }
}

TEST_P(RefundFormTest, TheTerminalCommandsFollowTheRightsAndThePartialRefundOpensTheDesk) {
  for (const char* code : {"5POS00", "5POS07"})
    db().exec("insert into XT_XTMK00 (MKDM00, XTDM00, MKNBMC, MKWBMC, BZ0000) values (:c, '5', :c2, :c3, '1')",
              {{":c", QString(code)}, {":c2", QString(code)}, {":c3", QString(code)}});
  // The rights hang on the group, so with operator 1001 in it each row only has to replace the
  // group's entries in XT_ZBQX00.
  db().exec("insert into XT_YHZB00 (YGBH00, ZBDM00) values (1001, 'POSDESK')");
  db().commit();
  struct Case {
    const char* terminal;
    QStringList rights;
    bool signIn, settle, settleEnabled, partial;
  };
  // 5POS00 shows both sign-in and settlement but leaves settlement greyed until 5POS07 is added.
  // The partial refund needs only the terminal switched on, and with it off the rights show
  // nothing.
  const Case cases[] = {
      {"N", {"5POS00", "5POS07"}, false, false, false, false},
      {"Y", {}, false, false, false, true},
      {"Y", {"5POS00"}, true, true, false, true},
      {"Y", {"5POS00", "5POS07"}, true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.terminal + c.rights.join(QLatin1Char(','))).toStdString());
    setParam("ZY_SFQYPOSJK", c.terminal);
    db().exec("delete from XT_ZBQX00 where ZBDM00 = 'POSDESK'");
    for (const QString& code : c.rights)
      db().exec("insert into XT_ZBQX00 (ZBDM00, XTDM00, MKDM00) values ('POSDESK', '5', :c)", {{":c", code}});
    db().commit();
    open();
    EXPECT_EQ(form->bt_pos_qd->isVisible(), c.signIn);
    EXPECT_EQ(form->bt_pos_js->isVisible(), c.settle);
    if (c.settle) EXPECT_EQ(form->bt_pos_js->isEnabled(), c.settleEnabled);
    EXPECT_EQ(form->Bt_yjjbftk->isVisible(), c.partial);
    delete form.data();
  }

  // A settlement the terminal accepts is written to the ledger; a sign-in
  // writes nothing, and neither leaves a text record.
  scriptTerminal("approve,approve");
  // This form runs on what the last row left behind, the terminal on and both rights given, so
  // that row has to stay last.
  open();
  const int records = terminalRecords();
  form->bt_pos_qdClick();
  EXPECT_EQ(count("select count(*) from ZY_POSLSZ"), 0);
  form->bt_pos_jsClick();
  EXPECT_EQ(count("select count(*) from ZY_POSLSZ where JYLX00 = '06'"), 1);
  EXPECT_EQ(terminalRecords(), records);

  // "POS刷卡金额退款" hands the typed stay to the deposit desk in its
  // terminal-refund mode.
  pay(kStayNew, "现金", 10000);
  form->edMRN000->setText("T19002");
  bool seen = false;
  // The click below returns only after the modal desk has closed, so the checks are queued
  // beforehand and run inside the desk's event loop. Closing the desk there lets the click return,
  // and the flag proves that the checks ran at all.
  QTimer::singleShot(0, form, [&] {
    TfrmMZSF_MZYJJ0_Reg000* desk = form->partialRefundDesk();
    ASSERT_NE(desk, nullptr);
    seen = true;
    EXPECT_TRUE(desk->isModal());
    EXPECT_EQ(desk->patientId(), PatientOf(kStayNew));
    EXPECT_EQ(desk->edBRZFFS->currentText(), "银行卡");
    EXPECT_FALSE(desk->edBRZFFS->isEnabled());
    desk->close();
  });
  form->Bt_yjjbftkClick();
  EXPECT_TRUE(seen);
  EXPECT_EQ(form->partialRefundDesk(), nullptr);
}

HIS_INSTANTIATE_DB_TEST(RefundFormTest);

}  // namespace
}  // namespace his::deposits
