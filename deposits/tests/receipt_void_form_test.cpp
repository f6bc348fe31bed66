// The deposit void form driven as the cashier drives it, on both engines:
// each check refuses in its order with nothing written, and a void gives the
// account back what it counted.
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

#include "correction_test_support.h"
#include "deposits/receipt_void_form.h"

namespace his::deposits {
namespace {

using namespace testing_support;

// One form at a time, held by a QPointer so that deleting it is harmless even if it has already
// gone.
class VoidFormTest : public CorrectionDbTest {
 protected:
  void TearDown() override {
    // The form holds a pointer to the test's database, so it has to go before the base class tears
    // down.
    delete form.data();
    CorrectionDbTest::TearDown();
  }
  TfrmZYSF_YJJ000_TSCL00* open() {
    auto* f = new TfrmZYSF_YJJ000_TSCL00;
    f->setDatabase(&db());
    f->show();
    form = f;
    return f;
  }
  QPointer<TfrmZYSF_YJJ000_TSCL00> form;
};

// Every refusing row spoils one condition and leaves the others good, so the message seen belongs
// to that check alone. The last two rows spoil nothing that counts and must go through.
TEST_P(VoidFormTest, EachCheckRefusesInItsOrderAndAVoidMovesTheAccountBack) {
  struct Case {
    const char* what;
    std::function<void(qint64 doc)> before;  // before the list is searched
    bool afterListing;                        // or after: another desk changed it meanwhile
    QString code;
    const char* todayOnly;  // ZY_ZFYJJSFXZDTZF
    std::deque<bool> yes;
    bool promptOk;
    const char* text;  // "" : voided
  };
  // Used twice: a receipt of yesterday is refused when the parameter is Y and voided when it is N,
  // so the parameter alone decides.
  const auto earlier = [this](qint64 doc) {
    db().exec("update ZY_BRJFB0 set JFRQ00 = :d where DJH000 = :doc",
              {{":d", QDate::currentDate().addDays(-1).toString("yyyyMMdd")}, {":doc", doc}});
  };
  const Case cases[] = {
      {"wrong code", {}, false, "bad", "N", {true}, true, "你所输入的口令不等于授权人所给的口令,请重新确认"},
      {"settled at another desk after the search: the procedure's own check under the row lock",
       [this](qint64 d) { db().exec("update ZY_BRJFB0 set JZDH00 = 55 where DJH000 = :d", {{":d", d}}); }, true, "fct1",
       "N", {true}, true, "该预交金已做过结算、退款或作废,系统不允许对该预交金信息进行作废!"},
      {"another cashier", [this](qint64 d) { db().exec("update ZY_BRJFB0 set JFCZY0 = 1002 where DJH000 = :d", {{":d", d}}); },
       false, "fct1", "N", {true}, true, "非法操作,你的身份不合法!预交金作废要求是原操作员,请立刻退出本系统!"},
      {"operator 0", [](qint64) { Session().OperatorId = 0; }, false, "fct1", "N", {true}, true,
       "非法操作,你的身份不合法!预交金作废要求是原操作员,请立刻退出本系统!"},
      {"paper voided",
       [this](qint64 d) {
         // The paper is marked through the receipt's PJH000, while the receipt row itself stays
         // untouched.
         db().exec("update ZY_PJSYQK set PJZT00 = '1' where PJH000 = (select PJH000 from ZY_BRJFB0 where DJH000 = :d)",
                   {{":d", d}});
       },
       false, "fct1", "N", {true}, true, "该预交金对应的票据已作废,非法操作!"},
      {"not today under Y", earlier, false, "fct1", "Y", {true}, true, "此预交金发票不是当天交的预交金发票，不能作废!"},
      {"not confirmed", {}, false, "fct1", "N", {false}, true, "确定作废该预交金票据吗?若确认,请收回病人手中的预交金单据!"},
      {"prompt cancelled", {}, false, "fct1", "N", {true}, false, "确定作废该预交金票据吗?"},
      {"voided", {}, false, "fct1", "N", {true}, true, ""},
      {"an earlier day under N", earlier, false, "fct1", "N", {true}, true, ""},
  };
  addApprover("fct1");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    db().exec("delete from ZY_BRJFB0");
    db().exec("delete from ZY_BRZHXX where BRID00 = :b", {{":b", PatientOf(kStayNew)}});
    db().commit();
    // Puts back the cashier that the "operator 0" row replaced; the session outlives the round,
    // and the next payment is to be made under the right operator.
    Session().OperatorId = kCashier;
    setParam("ZY_ZFYJJSFXZDTZF", c.todayOnly);
    // This 200.00 stays in the account, so voiding the 500.00 transfer must leave exactly 200.00
    // and one listed receipt.
    pay(kStayNew, "现金", 20000);
    const qint64 doc = pay(kStayNew, "转账", 50000, QStringLiteral("ZP1"));
    if (c.before && !c.afterListing) c.before(doc);
    db().commit();
    messages.clear();
    open();
    form->edFromDate->setDate(QDate::currentDate().addDays(-2));
    form->edXM0000->setText("李");
    form->LoadPayments();
    ASSERT_EQ(form->rows().first().value("DJH000").toLongLong(), doc);
    // The button is enabled even for receipts that will be refused, since the checks run on the
    // click.
    EXPECT_TRUE(form->BtnZFYJJ->isEnabled());
    // The list still shows the receipt as open here, so the refusal has to come from the data as
    // it stands at the moment of voiding.
    if (c.before && c.afterListing) {
      c.before(doc);
      db().commit();
    }
    // Taken after the row's own changes, so that only what the click writes can make a difference.
    const int written = rowsWritten();
    const Money balance = balanceOf(kStayNew);
    messages.inputAnswers = {{true, c.code}};
    messages.yesNoAnswers = c.yes;
    answerDialogs({c.promptOk ? std::function<void(QDialog*)>(accept) : [](QDialog* d) { d->reject(); }});
    form->BtnZFYJJClick();
    if (*c.text) {
      EXPECT_TRUE(messages.sawText(QString::fromUtf8(c.text))) << messages.texts().join('|').toStdString();
      EXPECT_EQ(rowsWritten(), written);
      EXPECT_EQ(balanceOf(kStayNew), balance);
      // The balance and row count could match by chance, so the receipt itself is checked for not
      // carrying the void mark.
      EXPECT_NE(at("select JFBZ00 from ZY_BRJFB0 where DJH000 = :d", {{":d", doc}}), "2");
    } else {
      EXPECT_EQ(dialogs.titles, QStringList{"作废审核"});
      // Two columns read as one string: JFBZ00 '2' marks the void and JZDH00 '1' follows it.
      EXPECT_EQ(at("select JFBZ00 || JZDH00 from ZY_BRJFB0 where DJH000 = :d", {{":d", doc}}), "21");
      EXPECT_EQ(balanceOf(kStayNew), Money::fromCents(20000));
      EXPECT_EQ(balanceOf(kStayNew), openSum(kStayNew));
      // The list searched again no longer holds it.
      EXPECT_EQ(form->rows().size(), 1);
    }
    // Needed after every round, refused or voided, because open() replaces the pointer without
    // deleting the old form.
    delete form.data();
  }
}

HIS_INSTANTIATE_DB_TEST(VoidFormTest);

}  // namespace
}  // namespace his::deposits
