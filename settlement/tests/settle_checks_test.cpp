// The settlement form's confirm button up to the engine: a table of stays
// each refused by one check, in the order the checks run, with the text the
// cashier sees; none of them reaches the engine or writes anything. A stay
// that passes every check reaches the engine once.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QDir>
#include <QTemporaryDir>
#include <QFile>
#include <gtest/gtest.h>

#include "core/base/ini_file.h"

#include "core/db/stored_proc.h"
#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "settlement/settle_checks.h"
#include "settlement/settle_form.h"
#include "settlement/tests/settle_test_support.h"

namespace his::settlement {
namespace {

using testing::Document;
using testing::Line;
using testing::NthStay;
using testing::OpenSettleForm;
using testing::SeedDocument;
using testing::SeedSettleStay;
using testing::SetSystemParam;
using testing::SettleStaySpec;

// Seeds stays in a test database, opens the settlement form on them, calls its confirm handler
// directly and then judges the result by the messages shown, the rows stored and the number of
// calls to the engine hooks. The fixture swaps those global hooks for counting stubs; two later
// tests put their own engine in, one of them the real one. Session, parameters and hooks are
// shared by the whole process, so what a test changes there has to be put back before the next
// one. Seeding is committed before the click, and each test takes stay numbers of its own. Two
// table tests call the owner and 24-hour rules without a form or database.
const Line kBed{1, QStringLiteral("床位费"), Money::fromCents(5000), 2, Money()};

// Keeps copies of the global session and hooks from before the test and writes them back
// afterwards, so a test may change either freely. Other globals, such as the loaded parameters or
// EngineDevices(), are not covered by those copies, and a test that changes them has to reset them
// itself.
class SettleChecksTest : public testing::SettleFormDbTest {
 protected:
  void SetUp() override {
    SettleFormDbTest::SetUp();
    // The base fixture may skip or fail, for instance leaving no usable database; returning here
    // keeps the stubs from being installed for a test that will not run.
    if (IsSkipped() || HasFatalFailure()) return;
    saved = Session();
    savedHooks = SettleRun();
    engineRuns = 0;
    // Returning true makes the form carry on as after a successful settlement, although this stub
    // stores nothing. Tests that look at what follows the engine rely on that.
    SettleRun().execute = [this](TfrmZYSF_FYJS00&, const QString&) {
      ++engineRuns;
      return true;
    };
    // Shares one counter with execute, so 0 proves that neither hook was called and 1 that there
    // was a single call across both.
    SettleRun().registerDischarge = [this](TfrmZYSF_FYJS00&, const QString&) { ++engineRuns; };
  }
  void TearDown() override {
    // The stubs capture this fixture, so they must leave the global hooks before it is destroyed;
    // a later click would otherwise call into a dead object.
    SettleRun() = savedHooks;
    // This switch is not saved in SetUp; it goes to false whatever the test left in it.
    RefundsFollowDeposits() = false;
    Session() = saved;
    SettleFormDbTest::TearDown();
  }
  // Binds its second argument to :z whatever column the query compares it with, so some callers
  // pass a patient's number instead of a stay's. Only one value can be bound; a query that needs a
  // second one has to build it into the text.
  int count(const QString& sql, qint64 stay) { return db().scalar(sql, {{":z", stay}}).toInt(); }

  SessionState saved;
  SettleRunHooks savedHooks;
  int engineRuns = 0;
};

// One row of the refusal table. The seed gets the spec by reference because it may change it, as
// the last case does with the admission date, and the form is then opened from the changed spec.
// An empty choose means that the form is confirmed as it opened.
struct RefusalCase {
  const char* name;
  std::function<void(Database&, SettleStaySpec&)> seed;  // before the form opens
  std::function<void(TfrmZYSF_FYJS00&)> choose;           // on the open form
  const char* text;
};

// Runs each case on a stay of its own: seed, open the form, make the choices, click, compare, then
// reset the switches. To reach its own check a case must satisfy the ones before it, which is why
// nearly all of them start from the same charged and discharged stay.
TEST_P(SettleChecksTest, EachRefusalShowsItsTextAndWritesNothing) {
  // The commit matters as much as the state: with the seeding closed, a write still open after the
  // click can only come from the form.
  auto discharged = [](Database& db, const SettleStaySpec& s) {
    db.exec("update ZY_BRXXB0 set BRZT00 = '3' where ZYID00 = :z", {{":z", s.stay}});
    db.commit();
  };
  // Gives the stay one document with a single line at the given price. The document takes the
  // number stay * 10, so for stay 3 it is 30, and cases that add documents use 31 or 32 to avoid a
  // clash.
  auto charged = [&](Database& db, SettleStaySpec& s, const Money& price) {
    SeedSettleStay(db, s);
    SeedDocument(db, s, Document{s.stay * 10, "20261205", {{1, QStringLiteral("床位费"), price, 1, Money()}}});
    discharged(db, s);
  };
  const RefusalCase cases[] = {
      {"the mother before her baby",
       [&](Database& db, SettleStaySpec& s) {
         charged(db, s, Money::fromCents(10000));
         // The second document carries the baby's name, which gives the stay charges under two
         // owners. With the mother's charges alone there would be nothing to settle first.
         SeedDocument(db, s, Document{s.stay * 10 + 1, "20261205", {kBed}, QStringLiteral("孙丽之女")});
       },
       [](TfrmZYSF_FYJS00& f) { f.CBMYXM00->setCurrentIndex(f.CBMYXM00->findText(QStringLiteral("母亲"))); },
       "母亲无法先结算，请先结算婴儿费用！"},
      {"mother and baby together",
       [&](Database& db, SettleStaySpec& s) {
         charged(db, s, Money::fromCents(10000));
         SeedDocument(db, s, Document{s.stay * 10 + 1, "20261205", {kBed}, QStringLiteral("孙丽之女")});
       },
       [](TfrmZYSF_FYJS00& f) {
         f.CBMYXM00->setCurrentIndex(f.CBMYXM00->findText(QStringLiteral("全部")));
         f.CBSFYBJS->setChecked(true);
       },
       "婴儿和母亲费用不能合并一起结算,请先结算婴儿费用！"},
      {"a total below zero", [&](Database& db, SettleStaySpec& s) { charged(db, s, Money::fromCents(-1000)); }, {},
       "合计金额小于零,不能进行结算!"},
      {"no invoice paper",
       [&](Database& db, SettleStaySpec& s) {
         charged(db, s, Money::fromCents(10000));
         SetSystemParam(db, "ZY_PJWLYBNSY", "Y");
         SetSystemParam(db, "ZY_SFTSDYZSFP", "N");
       },
       {}, "未领用票据不能操作系统！"},
      {"an electronic-bill service in mode M that cannot be reached",
       [&](Database& db, SettleStaySpec& s) {
         charged(db, s, Money::fromCents(10000));
         SetSystemParam(db, "ZY_SFQYXPJJK", "M");
       },
       {}, "新财政发票远程连接失败,无法正常打印发票！"},
      {"an invoice range not issued to the electronic-bill service",
       [&](Database& db, SettleStaySpec& s) {
         charged(db, s, Money::fromCents(10000));
         SetSystemParam(db, "ZY_SFQYXPJJK", "Y");
         Params().ReceiptNoMode = "1";  // the number comes from the cashier's range
         setLoginIni("EBILL", "STANDIN", "ebill.ini");
         // The file name must match the one set in the login settings on the line before, since
         // the service's answer is looked up through that setting.
         IniFile::writeValue(QDir(programDir()).filePath("ebill.ini"), "CONNECT", "RESULT", "0");
       },
       {}, "]未下发给开票系统,请在票据领用管理界面把对应的发票下发给开票系统！"},
      {"an invoicing system that cannot be reached",
       [&](Database& db, SettleStaySpec& s) {
         charged(db, s, Money::fromCents(10000));
         SetSystemParam(db, "ZY_SFQYCZPJKPJK", "Y");
         Params().InvoicingSystemOn = "Y";
       },
       {}, "连接开票系统不成功,请检查系统！"},
      {"a non-tax bill checked by the schema on an operator without invoice paper",
       [&](Database& db, SettleStaySpec& s) {
         charged(db, s, Money::fromCents(10000));
         db.exec("delete from BM_PJLYQK where PJLXBM = 3");
         db.commit();
         // This switch lives in the session and not in the parameter table, so it is set directly
         // and put back from the saved session after the case.
         Session().NonTaxBillOn = "M";
       },
       {}, "您没有可用的住院发票，请先领用住院发票！"},
      {"high-price items the insurer has not approved",
       [&](Database& db, SettleStaySpec& s) {
         charged(db, s, Money::fromCents(10000));
         SetSystemParam(db, "ZY_SFXYYBSP", "2");
         SetSystemParam(db, "ZY_CLXMSPDJSX", "500");
         db.exec("update BM_YYSFXM set JSXM00 = '2' where SFXMID in (2, 3)");
         db.commit();
         // Both items are above the limit of 500: the stent at 1200.00 and the lens at 800.00. The
         // bed line from charged(), at 100.00, stays below it and so does not appear in the
         // expected text. Only the lens gets an approval row, so the message has to sort the two
         // into separate lists.
         SeedDocument(db, s, Document{s.stay * 10 + 2, "20261205",
                                      {{2, QStringLiteral("心脏支架"), Money::fromCents(120000), 1, Money()},
                                       {3, QStringLiteral("人工晶体"), Money::fromCents(80000), 1, Money()}}});
         // The insurer approved the lens until the end of 2099.
         db.exec("insert into YK_YBMLSP (LSH000, ZYID00, SFXMID, ZFRQ00, JSSYRQ) values (:z, :z, 3, '20991231', '20991231')",
                 {{":z", s.stay}});
         db.commit();
       },
       {}, "存在如下单价超500元的项目未审批:\r心脏支架\r如下项目已审批:\r人工晶体"},
      {"the stay's state changed",
       [&](Database& db, SettleStaySpec& s) {
         charged(db, s, Money::fromCents(10000));
         // Overwrites the '3' that charged() stored, and does so before the form opens. The
         // refusal therefore comes from the state found in the database at the click, not from a
         // change made while the form was open.
         db.exec("update ZY_BRXXB0 set BRZT00 = '2' where ZYID00 = :z", {{":z", s.stay}});
         db.commit();
       },
       {}, "该病人的状态已发生变化，请退出本窗口稍候再试！"},
      {"loose prescriptions not drawn",
       [&](Database& db, SettleStaySpec& s) {
         charged(db, s, Money::fromCents(10000));
         SetSystemParam(db, "ZY_CZWFYLSCFBNCYJS", "Y");
         // State '1' with SFKSLY 'N' is what this check looks for; the next case uses state '0'
         // under a switch of its own. The stay's number serves as the prescription number, which
         // keeps it unique across the cases.
         db.exec("insert into YF_ZYCF00 (CFLSH0, ZYID00, BRID00, CFZT00, SFKSLY) values (:c, :z, :b, '1', 'N')",
                 {{":c", s.stay}, {":z", s.stay}, {":b", s.patient}});
         db.commit();
       },
       {}, "该病人有零散处方未领取，请到药房领药操作，或者返回病区退费处理。"},
      {"unbilled prescriptions stop the discharge",
       [&](Database& db, SettleStaySpec& s) {
         charged(db, s, Money::fromCents(10000));
         SetSystemParam(db, "ZY_WJZBNCY", "Y");
         db.exec("insert into YF_ZYCF00 (CFLSH0, ZYID00, BRID00, CFZT00) values (:c, :z, :b, '0')",
                 {{":c", s.stay}, {":z", s.stay}, {":b", s.patient}});
         db.commit();
       },
       {}, "该住院病人还有处方单未记账,请先叫病人回病区,将医嘱药品记账或发药后再进行出院结算!"},
      {"several accounts",
       [&](Database& db, SettleStaySpec& s) {
         charged(db, s, Money::fromCents(10000));
         // All balances of the added account are zero, so it is the existence of a second account
         // that refuses the discharge, not money left on it.
         db.exec("insert into ZY_BRZHXX (BRID00, JFLBID, SFDJ00, XJYE00, ZZYE00, ZYE000) values (:b, 3, '0', 0, 0, 0)",
                 {{":b", s.patient}});
         db.commit();
       },
       {}, "病人有多个账户,不能办理出院手续!请将其它账户结清后,再进行本操作！"},
      {"no charges for more than 24 hours",
       [&](Database& db, SettleStaySpec& s) {
         // Has to be set before the stay is seeded. This case goes without charged() because the
         // check applies only to a stay that has no charges at all.
         s.admitted = QStringLiteral("20200101");
         SeedSettleStay(db, s);
         discharged(db, s);
         // With this switch at N the stay is refused outright; without it the cashier is asked
         // whether to cancel the admission, as a later test shows.
         SetSystemParam(db, "ZY_SFYXQXRYDJ", "N");
       },
       {}, "该住院病人已经入院时间超过24小时，不能出院"},
  };
  // Kept by hand because the parameters are not part of the saved session.
  const QString receiptNoMode = Params().ReceiptNoMode;
  int n = 0;
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The table numbers its stays from 1, while the other tests of this fixture start at 50, so
    // there is room for new cases up to 49.
    SettleStaySpec s = NthStay(++n, QStringLiteral("C"));
    s.fee = 3;
    c.seed(db(), s);
    auto form = OpenSettleForm(s);
    if (c.choose) c.choose(*form);
    // Cleared after the form has opened, so that a text shown during opening cannot pass for the
    // refusal.
    messages.clear();
    // Questions asked on the way to the check are answered with yes; a no would end the click
    // early and the expected refusal would never appear.
    messages.defaultYes = true;
    form->BtnConfirmClick();
    EXPECT_TRUE(messages.sawText(QString::fromUtf8(c.text)))
        << messages.texts().join(" | ").toStdString() << (messages.shown.isEmpty() ? "" : messages.shown.last().detail.toStdString());
    EXPECT_EQ(engineRuns, 0);
    EXPECT_FALSE(db().holdsWrites());
    EXPECT_EQ(count("select count(*) from ZY_JZB000 where ZYID00 = :z", s.stay), 0);
    // A charge line that belongs to a settlement carries its number in JZDH00, so a value other
    // than 0 would mean that the refused click had already claimed charges.
    EXPECT_EQ(count("select count(*) from ZY_BRFY00 where ZYID00 = :z and JZDH00 <> 0", s.stay), 0);
    // Put back what a case switched on.
    db().exec("update BM_YYSFXM set JSXM00 = '0' where SFXMID in (2, 3)");
    // The names are deleted after every case, whether or not it wrote them. A new case that uses
    // another switch needs its name in this list, or the switch stays on for the cases after it.
    for (const char* p : {"ZY_SFXYYBSP", "ZY_CLXMSPDJSX", "ZY_PJWLYBNSY", "ZY_SFQYXPJJK", "ZY_SFQYCZPJKPJK", "ZY_CZWFYLSCFBNCYJS", "ZY_WJZBNCY",
                          "ZY_SFYXQXRYDJ"})
      db().exec("delete from XT_XTCS00 where NAME00 = :n", {{":n", QString::fromLatin1(p)}});
    db().commit();
    // Deleting the rows does not change parameters already in memory, so they are loaded again
    // from the table. The settings made directly on Params() follow after this, because a fresh
    // load would replace them.
    SysParams = std::make_unique<Tparameter>(Session().SystemCode);
    Params().InvoicingSystemOn = "N";
    Session().NonTaxBillOn = saved.NonTaxBillOn;
    setLoginIni("EBILL", "STANDIN", "");
    Params().ReceiptNoMode = receiptNoMode;
  }
}

TEST_P(SettleChecksTest, AStayThatPassesEveryCheckReachesTheEngineOnce) {
  SettleStaySpec s = NthStay(50, QStringLiteral("C"));
  SeedSettleStay(db(), s);
  SeedDocument(db(), s, Document{s.stay * 10, "20261205", {kBed}});
  db().exec("update ZY_BRXXB0 set BRZT00 = '3' where ZYID00 = :z", {{":z", s.stay}});
  db().commit();
  auto form = OpenSettleForm(s);
  messages.defaultYes = true;
  form->BtnConfirmClick();
  // Both hooks add to this counter, so 1 also shows that a successful run is not followed by a
  // second call to register the discharge.
  EXPECT_EQ(engineRuns, 1) << messages.texts().join(" | ").toStdString();
  EXPECT_TRUE(messages.sawText(QStringLiteral("确认对病人进行出院结算吗?")));
}

// An empty text means no refusal. Owner "0" is refused once there are two owners, with merging on
// or off, and passes when there is one. Owner "-1" with two owners is refused only when merging is
// "N" and the settlement is not self-pay; changing either of these lets it through. Owner "1"
// passes.
TEST(SettleChecksRulesTest, TheOwnerRefusalsFollowTheOwnerAndTheSwitch) {
  const struct {
    const char *owner, *merge;
    int owners;
    bool selfPay;
    const char* text;
  } cases[] = {
      {"0", "N", 2, false, "母亲无法先结算，请先结算婴儿费用！"},
      {"0", "Y", 2, true, "母亲无法先结算，请先结算婴儿费用！"},
      {"0", "N", 1, false, ""},
      {"-1", "N", 2, false, "婴儿和母亲费用不能合并一起结算,请先结算婴儿费用！"},
      {"-1", "N", 2, true, ""},
      {"-1", "Y", 2, false, ""},
      {"1", "N", 2, false, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(OwnerRefusal(c.owner, c.owners, c.merge, c.selfPay), QString::fromUtf8(c.text)) << c.owner << c.merge;
}

// The limit is strict and counts to the second. Admitted on the 14th at 10:30:00, a stay is older
// on the 15th at 11:20:00 but not at 10:30:00 sharp, which is exactly 24 hours. From the 13th at
// 23:59:59 to the 15th at 00:00:01 is 24 hours and two seconds, just enough.
TEST(SettleChecksRulesTest, AStayWithoutChargesIsOlderThanADayFromThisTimeYesterday) {
  const struct {
    const char *date, *time, *today, *now;
    bool older;
  } cases[] = {
      {"20261214", "10:30:00", "20261215", "11:20:00", true},
      {"20261214", "10:30:00", "20261215", "10:30:00", false},
      {"20261214", "10:30:00", "20261215", "09:00:00", false},
      {"20261213", "23:59:59", "20261215", "00:00:01", true},
      {"20261215", "00:00:01", "20261215", "23:00:00", false},
  };
  for (const auto& c : cases) EXPECT_EQ(OlderThanADay(c.date, c.time, c.today, c.now), c.older) << c.date << c.now;
}

// Parameterized tests are expanded when the program starts, so this one instantiation also covers
// the tests of the fixture further down.
HIS_INSTANTIATE_DB_TEST(SettleChecksTest);

}  // namespace
}  // namespace his::settlement

namespace his::settlement {
namespace {

// After an annual settlement a stay may go on as self-pay: a new stay of the
// patient in the same ward, the patient's insurance columns reset.
TEST_P(SettleChecksTest, AReadmissionAsSelfPayOpensANewStayAndDropsTheInsurance) {
  SettleStaySpec s = NthStay(60, QStringLiteral("C"));
  SeedSettleStay(db(), s);
  // The old stay must be closed before the patient can be admitted again; it ends on the 14th and
  // the new one begins on the 15th.
  db().exec("update ZY_BRXXB0 set CYRQ00 = '20261214', BRZT00 = '6' where ZYID00 = :z", {{":z", s.stay}});
  db().commit();
  ReadmitInput in{s.patient, s.stay, s.inpatientNo, s.name, QStringLiteral("女"), 1001, QStringLiteral("王收费"),
                  QStringLiteral("20261215"), QStringLiteral("09:00:00")};
  const ReadmitResult r = ReadmitAsSelfPay(db(), in);
  ASSERT_TRUE(r.ok()) << r.message.toStdString() << r.detail.toStdString();
  EXPECT_FALSE(db().holdsWrites());
  // Here :z is the patient, and the old stay is written into the query to exclude it. Without that
  // exclusion the count could not tell a new stay from the old one rewritten.
  EXPECT_EQ(count("select count(*) from ZY_BRXXB0 where BRID00 = :z and ZYID00 <> " + QString::number(s.stay) +
                      " and FBBH00 = 1 and RYRQ00 = '20261215' and BRZT00 = '1'",
                  s.patient),
            1);
  EXPECT_EQ(count("select count(*) from BM_BRXXB0 where BRID00 = :z and FBBH00 = 1 and YBLB00 = '0'", s.patient), 1);
}

}  // namespace
}  // namespace his::settlement

namespace his::settlement {
namespace {

// A stay without charges, discharged on the ward by mistake: the cashier
// agrees to cancel the admission; the stay goes back to the ward under an
// empty settlement, committed on its own, and the engine never runs.
TEST_P(SettleChecksTest, AStayWithoutChargesIsClosedWhenTheCashierCancelsItsAdmission) {
  SettleStaySpec s = NthStay(70, QStringLiteral("C"));
  s.fee = 3;
  SeedSettleStay(db(), s);
  // The date is filled in so that the last check of this test, which wants it null, proves that
  // closing the stay cleared it.
  db().exec("update ZY_BRXXB0 set BRZT00 = '3', CYDJRQ = '20261214' where ZYID00 = :z", {{":z", s.stay}});
  db().commit();
  auto form = OpenSettleForm(s);
  messages.defaultYes = true;
  form->BtnConfirmClick();
  EXPECT_TRUE(messages.sawText(QStringLiteral("病人住院期间没有发生费用，不能出院！是否要取消入院？")));
  EXPECT_TRUE(messages.sawText(QStringLiteral("请使用\"取消病人入院登记\"菜单进行取消入院操作")));
  EXPECT_EQ(engineRuns, 0);
  EXPECT_FALSE(db().holdsWrites());
  // The empty settlement is recognised by a total of zero and by -1 in place of a paper number.
  EXPECT_EQ(count("select count(*) from ZY_JZB000 where ZYID00 = :z and PJH000 = -1 and HJJE00 = 0", s.stay), 1);
  EXPECT_EQ(count("select count(*) from ZY_BRXXB0 where ZYID00 = :z and BRZT00 = '1' and CYDJRQ is null", s.stay), 1);
}

}  // namespace
}  // namespace his::settlement

#include "settlement/deposit_receipts_form.h"
#include "settlement/settle_engine.h"
#include "settlement/settle_session.h"
#include "testing/dialog_answerer.h"

namespace his::settlement {
namespace {

// The cashier's click on a self-pay discharge, through the checks and the
// deposits taken back, into the engine: 1000.00 of deposits against 812.34
// of charges come back as 187.66 in cash with its slip, the stay discharged,
// nothing left open.
TEST_P(SettleChecksTest, TheConfirmSettlesASelfPayDischargeThroughTheEngine) {
  SettleStaySpec s = NthStay(90, QStringLiteral("C"));
  s.fee = 1;
  s.insurance = "0";
  s.insuranceStayNo = "0";
  s.cash = Money::fromCents(100000);
  s.transfer = Money();
  SeedSettleStay(db(), s);
  // The two documents come to 400.00 + 412.34 = 812.34, which leaves 187.66 of the 1000.00
  // deposited. The account balance set below must agree with these figures, so change them
  // together.
  SeedDocument(db(), s, {s.stay * 10, "20261203", {{1, "床位费", Money::fromCents(40000), 1, Money()}}});
  SeedDocument(db(), s, {s.stay * 10 + 1, "20261204", {{2, "检查费", Money::fromCents(41234), 1, Money()}}});
  testing::SeedDeposit(db(), s, s.stay * 10 + 5, Money::fromCents(100000));
  db().exec("update ZY_BRZHXX set YKZYE0 = 187.66 where BRID00 = :b", {{":b", s.patient}});
  db().exec("update ZY_BRXXB0 set BRZT00 = '3' where ZYID00 = :z", {{":z", s.stay}});
  db().commit();
  // Replaces the counting stub with the real engine for this test; TearDown puts the original
  // hooks back.
  SettleRun().execute = [](TfrmZYSF_FYJS00& f, const QString& type) { return ExecuteSettlement(f, type); };
  std::vector<deposits::DepositReceipt> slips;
  EngineDevices().slips = [&](const deposits::DepositReceipt& r) { slips.push_back(r); };
  auto form = OpenSettleForm(s);
  SettleSession().PrintFormalInvoice = QStringLiteral("N");
  SettleSession().CallBillInfo.PrintPaperInvoice = QStringLiteral("N");
  // The test calls the click handler directly, which would run even with the button disabled, so
  // whether the cashier could press it is checked separately.
  EXPECT_TRUE(form->BtnConfirm->isEnabled());
  messages.defaultYes = true;
  // The answer has to be in place before the click, because the deposit list opens inside the
  // handler and the test only regains control once it is closed.
  his::testing::DialogAnswerer answerer;
  // The deposit list is locked on a discharge: every receipt taken back.
  answerer.answer({[](QDialog* d) { qobject_cast<TfrmZYSF_SHOWYJJXX*>(d)->BtnConfirmClick(); }});
  form->BtnConfirmClick();
  answerer.stop();
  // The slip callback refers to a local vector and the fixture does not restore the devices, so
  // they are reset here before the vector goes out of scope.
  EngineDevices() = {};
  EXPECT_EQ(answerer.titles, QStringList{QStringLiteral("病人未结算的预交金列表")});
  EXPECT_EQ(form->DischargeRegistered, QStringLiteral("1")) << messages.texts().join(" | ").toStdString();
  EXPECT_FALSE(db().holdsWrites());
  EXPECT_EQ(Money::fromVariant(db().scalar("select XJYE00 from ZY_JZB000 where ZYID00 = :z", {{":z", s.stay}})),
            Money::fromCents(18766));
  EXPECT_EQ(db().scalar("select BRZT00 from ZY_BRXXB0 where ZYID00 = :z", {{":z", s.stay}}).toString(), "4");
  // Stops the test when the count is wrong, since the lines below read the first slip.
  ASSERT_EQ(slips.size(), 1u);
  EXPECT_EQ(slips[0].method, QStringLiteral("现金"));
  EXPECT_EQ(slips[0].amount, QStringLiteral("187.66"));
}

}  // namespace
}  // namespace his::settlement

namespace his::settlement {
namespace {

// An interim settlement whose deposit list the cashier closes without
// choosing runs nothing and writes nothing, and 中途结算 is offered again at
// once: the second click, the list confirmed, reaches the engine.
TEST_P(SettleChecksTest, ClosingTheDepositListLeavesTheConfirmOffered) {
  SettleStaySpec s = NthStay(95, QStringLiteral("D"));
  SeedSettleStay(db(), s);
  SeedDocument(db(), s, {s.stay * 10, "20261203", {kBed}});
  // An unsettled deposit is what gives the cashier a list to close.
  testing::SeedDeposit(db(), s, s.stay * 10 + 5, Money::fromCents(50000));
  db().commit();
  auto form = OpenSettleForm(s);
  form->SetJSMode(kModeInterim);
  form->edBRXM00->setText(s.name);
  messages.defaultYes = true;
  his::testing::DialogAnswerer answerer;
  answerer.answer({his::testing::DialogAnswerer::reject});
  form->BtnConfirmClick();
  answerer.stop();
  EXPECT_EQ(answerer.titles, QStringList{QStringLiteral("病人未结算的预交金列表")});
  // The form must return before either hook when the list is rejected. The same counter ends at 1
  // below, so that single call belongs to the second click.
  EXPECT_EQ(engineRuns, 0);
  EXPECT_FALSE(db().holdsWrites());
  EXPECT_TRUE(form->BtnConfirm->isEnabled());
  answerer.answer({[](QDialog* d) { qobject_cast<TfrmZYSF_SHOWYJJXX*>(d)->BtnConfirmClick(); }});
  form->BtnConfirmClick();
  answerer.stop();
  EXPECT_EQ(engineRuns, 1);
}

// An annual settlement that registered everything turns the insured stay
// into a self-pay one at once; the other modes leave the fee category.
TEST_P(SettleChecksTest, AnAnnualSettlementTurnsTheStayToSelfPay) {
  struct Case {
    const char* name;
    QString mode;
    bool selfPay;
  } cases[] = {{"annual", kModeAnnual, true}, {"interim", kModeInterim, false}};
  // Raised before use, so the two cases get stays 101 and 102.
  qint64 n = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SettleStaySpec s = NthStay(++n, QStringLiteral("A"));
    SeedSettleStay(db(), s);
    SeedDocument(db(), s, {s.stay * 10, "20261203", {kBed}});
    db().commit();
    auto form = OpenSettleForm(s);
    form->SetJSMode(c.mode);
    form->edBRXM00->setText(s.name);  // as the opener fills it
    form->JSZZRQ = QStringLiteral("20261231");
    messages.clear();
    messages.defaultYes = true;
    form->BtnConfirmClick();
    EXPECT_EQ(engineRuns, 1);
    EXPECT_FALSE(db().holdsWrites());
    const QString turned = QStringLiteral("恭喜,在院医保病人“") + s.name + QStringLiteral("”费别成功改为“自费”!");
    EXPECT_EQ(messages.sawText(turned), c.selfPay) << messages.texts().join(" | ").toStdString();
    // The same query serves both modes: an annual settlement must leave one matching row, an
    // interim one none. The patient's own record is checked in the same way below, since stay and
    // patient each hold a fee category.
    EXPECT_EQ(count("select count(*) from ZY_BRXXB0 where ZYID00 = :z and FBBH00 = 1 and YBZYH0 = '0'", s.stay),
              c.selfPay ? 1 : 0);
    EXPECT_EQ(count("select count(*) from BM_BRXXB0 where BRID00 = :z and FBBH00 = 1 and YBKH00 = '0' and YBID00 = '0'",
                    s.patient),
              c.selfPay ? 1 : 0);
    // The counter belongs to the test and not to the case; without the reset the second case would
    // read 2.
    engineRuns = 0;
  }
}

// The rural scheme's data file after a settlement is not written here yet:
// said so only while it is switched on, for the scheme's fee category.
// The rural scheme's data file follows the settlement's commit for the
// scheme's patients while it is switched on; anyone else's settlement
// writes none and says nothing of it.
TEST_P(SettleChecksTest, TheRuralDataFileFollowsTheSettlement) {
  // The file depends on both the switch and the fee category. Each of the two cases without a file
  // changes just one of them from the case that writes it.
  struct Case {
    const char* name;
    const char *on, *fee;
    bool written;
  } cases[] = {{"off", "N", "3", false}, {"on, the scheme's patient", "Y", "3", true}, {"on, another fee", "Y", "2", false}};
  QTemporaryDir files;
  // The scheme's category of the bed (mapped under fee category 3, which the cases give the scheme).
  db().exec("insert into BM_HZYLFP (BH0000, XMMC00) values ('01', '床位费')");
  db().commit();
  qint64 n = 130;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Named before n is raised, so the folder is one behind the stay: the second case uses folder
    // 131 for stay 132. Separate folders keep one case's file from being found by another.
    const QString folder = files.path() + "/" + QString::number(n);
    SetSystemParam(db(), "ZY_PJWLYBNSY", "N");  // no invoice paper drawn for this
    SettleStaySpec s = NthStay(++n, QStringLiteral("H"));
    SeedSettleStay(db(), s);
    SeedDocument(db(), s, {s.stay * 10, "20261203", {kBed}});
    // Removes the mapping of the charged items first, so that the insert below leaves one row for
    // each. Both statements read the charge lines and therefore have to follow the seeding of the
    // document.
    db().exec("delete from BM_YBSFDY where FBBH00 = 3 and SFYP00 = 'N' and SFXMID in "
              "(select XMBH00 from ZY_FYMX00 where ZYID00 = :z)", {{":z", s.stay}});
    // An item charged on several lines is mapped once, thanks to the distinct. The '01' must match
    // the category inserted before the loop.
    db().exec("insert into BM_YBSFDY (SFXMID, SFYP00, FBBH00, YBZYFP, SFYBXM, BZ0000) "
              "select distinct XMBH00, 'N', 3, '01', 'Y', 0.2 from ZY_FYMX00 where ZYID00 = :z", {{":z", s.stay}});
    db().exec("update BM_BRXXB0 set BRGFZH = :c where BRID00 = :b", {{":c", QStringLiteral("HZ%1").arg(n)}, {":b", s.patient}});
    db().commit();
    // The engine books the settlement on paper 00000007 and discharges the stay.
    const qint64 settlement = 9300 + n;
    // Unlike the counting stub, this one stores the rows that the data file is made from, commits
    // them and hands the settlement number to the form through JZDH00. The number also serves as
    // the paper's key, so PJH000 ties the two rows together.
    SettleRun().execute = [&, settlement](TfrmZYSF_FYJS00& f, const QString&) {
      ++engineRuns;
      db().exec("insert into ZY_PJSYQK (PJH000, PLBH00, PJXH00) values (:p, 3, '00000007')", {{":p", settlement}});
      db().exec("insert into ZY_JZB000 (JZDH00, ZYID00, BRID00, PJH000) values (:n, :z, :b, :n)",
                {{":n", settlement}, {":z", s.stay}, {":b", s.patient}});
      db().exec("update ZY_BRXXB0 set CYRQ00 = '20261204' where ZYID00 = :z", {{":z", s.stay}});
      db().commit();
      f.JZDH00 = settlement;
      return true;
    };
    auto form = OpenSettleForm(s);
    form->SetJSMode(kModeInterim);
    form->JSZZRQ = QStringLiteral("20261231");
    // Set in memory after the form has opened and before the click, so no row in the parameter
    // table has to be cleaned up.
    Params().ParamHZYL_SFQYHZYLJK = c.on;
    Params().ParamHZYL_HZYLBRFB = c.fee;
    Params().ParamHZYL_DATAPATH = folder;
    messages.clear();
    messages.defaultYes = true;
    form->BtnConfirmClick();
    EXPECT_EQ(engineRuns, 1);
    EXPECT_EQ(messages.sawText(QStringLiteral("农村合作医疗接口文件生成成功！")), c.written)
        << messages.texts().join(" | ").toStdString();
    EXPECT_FALSE(messages.sawText(QStringLiteral("合作医疗接口提示"))) << messages.texts().join(" | ").toStdString();
    // For the second case, with n at 132, the path is 131/HZ132/HZ132_ followed by the patient's
    // name. The card number stored above thus names both the subfolder and the file.
    EXPECT_EQ(QFile::exists(QStringLiteral("%1/%2/HZ%3/HZ%3_%4.hzyl").arg(files.path()).arg(n - 1).arg(n).arg(s.name)), c.written);
    engineRuns = 0;
  }
}

// The listed hospitals remind the cashier, at a discharge, that a two-fee
// patient outside health care (category 3, kind 4) may still carry the old
// bed fee; the settlement goes on either way.
TEST_P(SettleChecksTest, ListedHospitalsAreRemindedOfTheTwoFeePatientsBedFee) {
  // The first case puts the hospital second in "9,1", which shows that the parameter is read as a
  // list. The others each take away one condition, the kind or the listing, and must stay silent.
  struct Case {
    const char* name;
    QString listed, category, kind;
    bool warned;
  } cases[] = {{"listed, a two-fee patient", "9,1", "3", "4", true},
               {"listed, another kind", "1", "3", "2", false},
               {"not listed", "9", "3", "4", false},
               {"nothing listed", "", "3", "4", false}};
  const QString hospital = Session().HospitalId;
  Session().HospitalId = QStringLiteral("1");
  qint64 n = 140;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetSystemParam(db(), "ZY_LFFBJBRYYID", c.listed);
    SetSystemParam(db(), "ZY_PJWLYBNSY", "N");  // no invoice paper drawn for this
    SettleStaySpec s = NthStay(++n, QStringLiteral("L"));
    SeedSettleStay(db(), s);
    SeedDocument(db(), s, {s.stay * 10, "20261203", {kBed}});
    db().exec("update BM_BRXXB0 set YBLB00 = :c, YBBRLB = :k where BRID00 = :b",
              {{":c", c.category}, {":k", c.kind}, {":b", s.patient}});
    db().exec("update ZY_BRXXB0 set BRZT00 = '3' where ZYID00 = :z", {{":z", s.stay}});
    db().commit();
    auto form = OpenSettleForm(s);
    messages.clear();
    messages.defaultYes = true;
    his::testing::DialogAnswerer answerer;
    // Confirms the deposit list if it opens; the titles are not checked, because this test is only
    // about the reminder.
    answerer.answer({[](QDialog* d) { qobject_cast<TfrmZYSF_SHOWYJJXX*>(d)->BtnConfirmClick(); }});
    form->BtnConfirmClick();
    answerer.stop();
    EXPECT_EQ(messages.sawText(QStringLiteral("该病人是两费非保健病人，请确认床位费是否已经更改!")), c.warned)
        << messages.texts().join(" | ").toStdString();
    EXPECT_EQ(engineRuns, 1) << messages.texts().join(" | ").toStdString();
    engineRuns = 0;
  }
  Session().HospitalId = hospital;
}

// The fee-category procedure refusing: its message is shown, nothing is kept.
TEST_P(SettleChecksTest, ARefusedChangeToSelfPayKeepsTheStayInsured) {
  SettleStaySpec s = NthStay(120, QStringLiteral("A"));
  SeedSettleStay(db(), s);
  db().commit();
  auto form = OpenSettleForm(s);
  form->ZYID00 = s.stay + 1;  // not the patient's stay
  // Called directly, without a settlement before it, so the message and the unchanged rows come
  // from the fee change alone.
  form->ChangeToSelfPay();
  EXPECT_TRUE(messages.sawText(QStringLiteral("病人住院信息不存在,不能修改费别!"))) << messages.texts().join(" | ").toStdString();
  EXPECT_FALSE(db().holdsWrites());
  // The patient still has the seeded category 3, so the refusal left no half-done change behind.
  EXPECT_EQ(count("select count(*) from BM_BRXXB0 where BRID00 = :z and FBBH00 = 3", s.patient), 1);
}

}  // namespace
}  // namespace his::settlement
