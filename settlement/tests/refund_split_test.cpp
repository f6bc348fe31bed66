// The refund split of a discharge settlement: the split dialog's checks and
// results over a table of cases, the terminal mode's choice of card payments
// (nothing is sent while choosing), the card refunds sent after the
// settlement stands (declined ones fall to cash, every approved one in the
// ledger as in the terminal's journal), and the schema's answers behind it.
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <set>

#include "core/base/crypto.h"
#include "core/base/ini_file.h"
#include "core/db/stored_proc.h"
#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "deposits/terminal_ledger_service.h"
#include "insurance/devices/bank_pos_terminal.h"
#include "settlement/refund_split_form.h"
#include "settlement/refund_split_service.h"
#include "settlement/refund_split_step.h"
#include "settlement/tests/settle_test_support.h"
#include "testing/db_fixture.h"
#include "testing/dialog_answerer.h"

namespace his::settlement {
namespace {

using testing::SeedSettleStay;
using testing::SettleStaySpec;

constexpr qint64 kSettlement = 9001;
constexpr qint64 kCashRefundDoc = 7100;

class RefundSplitTest : public his::testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    his::testing::ensureApplication();
    Session().OperatorId = 1001;
    Session().OperatorName = QStringLiteral("王收费");
    stay.fee = 1;
    SeedSettleStay(db(), stay);
    today = db().scalar("select SERVER_DATE() from DUAL").toString().trimmed();
    script = scriptDir.filePath("pos.ini");
    IniFile::writeValue(script, "SCRIPT", "CARD", "6222021234567890123");
    terminal = std::make_unique<insurance::StandInBankTerminal>(script);
    // Two card deposits paid through the terminal and taken back by the
    // settlement, and one cash deposit.
    CardDeposit(7001, Money::fromCents(3000));
    CardDeposit(7002, Money::fromCents(5000));
    Payment(7003, 1, QStringLiteral("现金"), Money::fromCents(90000));
    Payment(kCashRefundDoc, 1, QStringLiteral("现金"), Money::fromCents(-18766));
    db().commit();
  }
  void TearDown() override {
    SysParams.reset();
    ResetSystemParams();
    DbTest::TearDown();
  }
  void setParam(const QString& name, const QString& value) { testing::SetSystemParam(db(), name, value); }
  void Payment(qint64 doc, int way, const QString& wayName, const Money& amount, const QString& reference = {},
               qint64 settlement = kSettlement) {
    db().exec("insert into ZY_PJSYQK (PJH000, PLBH00, PJXH00, PJZT00) values (:pj, 8, :xh, '0')",
              {{":pj", doc + 5000000}, {":xh", QStringLiteral("X%1").arg(doc)}});
    db().exec("insert into ZY_BRJFB0 (DJH000, BRID00, ZYID00, JFLBID, PJH000, JFRQ00, JFSJ00, ZFFS00, ZFFSMC, JFJE00, "
              "JFBZ00, JZDH00, ZPH000) values (:dj, :br, :zy, 2, :pj, :rq, '09:00:00', :fs, :fsmc, :je, '0', :jz, :ref)",
              {{":dj", doc}, {":br", stay.patient}, {":zy", stay.stay}, {":pj", doc + 5000000}, {":rq", today},
               {":fs", way}, {":fsmc", wayName}, {":je", amount.toVariant()}, {":jz", settlement}, {":ref", reference}});
  }
  // A sale on the terminal, its ledger row, and the card payment it booked.
  void CardDeposit(qint64 doc, const Money& amount, qint64 settlement = kSettlement) {
    testing::SeedCardDeposit(db(), stay, *terminal, doc, amount, settlement);
  }
  int count(const QString& sql) { return db().scalar(sql).toInt(); }
  // The refunds the terminal's journal holds.
  int journalRefunds() const { return testing::TerminalJournalRefunds(script); }
  RefundWaysRequest request(const Money& refund) {
    RefundWaysRequest r;
    r.mode = "1";
    r.stay = stay.stay;
    r.patient = stay.patient;
    r.settlement = kSettlement;
    r.charges = Money::fromCents(81234);
    r.refund = refund;
    r.cashDocument = kCashRefundDoc;
    r.today = today;
    return r;
  }
  void prepare(TFrmZYSF_YTYHK& d, const RefundSplitParams& p, const Money& total) {
    d.setDatabase(&db());
    d.setParams(p);
    d.SetYTKZE0(total);
    d.SetYHKZE0(CardRefundable(db(), stay.stay, stay.patient, kSettlement));
    d.SetHJJE00(Money::fromCents(81234));
    d.SetJZDH00(kSettlement);
    d.SetXJDJH0(kCashRefundDoc);
    d.SetZYID00(stay.stay);
    d.SetPOSStartDate(today);
    d.SetPOSEndDate(today);
    d.LoadRefundSources(stay.patient);
  }

  SettleStaySpec stay;
  QString today;
  QTemporaryDir scriptDir;
  QString script;
  std::unique_ptr<insurance::StandInBankTerminal> terminal;
  his::testing::DialogAnswerer answerer;
};

TEST(RefundSplitParamsTest, DaysBackComeFromTheThirdToTheSeventhCharacter) {
  const struct {
    const char* param;
    int days;
  } cases[] = {{"N,1", 1}, {"M,7", 7}, {"M,-3", 0}, {"M,abc", 0}, {"N", 0}, {"M,30  ", 30}};
  for (const auto& c : cases) EXPECT_EQ(CardRefundDaysBack(QString::fromLatin1(c.param)), c.days) << c.param;
}

TEST_P(RefundSplitTest, TheCardsCanTakeBackWhatTheyPaidLessWhatTheTerminalReturned) {
  EXPECT_EQ(CardRefundable(db(), stay.stay, stay.patient, kSettlement), Money::fromCents(8000));
  db().exec("update ZY_POSLSZ set TKJE00 = 12.5 where DJH000 = 7002");
  db().commit();
  EXPECT_EQ(CardRefundable(db(), stay.stay, stay.patient, kSettlement), Money::fromCents(6750));
  // Before the settlement is booked: the open card payments it will take.
  EXPECT_EQ(CardRefundable(db(), stay.stay, stay.patient, 0), Money());
  db().exec("update ZY_BRJFB0 set JZDH00 = 0 where DJH000 = 7002");
  db().commit();
  EXPECT_EQ(CardRefundable(db(), stay.stay, stay.patient, 0), Money::fromCents(3750));
}

// Before the booking the card payments are those among the deposits the
// settlement is about to take back, still open: a listed one of another
// settlement, an open one not listed and a malformed list count for nothing.
TEST_P(RefundSplitTest, BeforeTheBookingOnlyTheListedOpenDepositsAreRefundable) {
  db().exec("update ZY_BRJFB0 set JZDH00 = 0 where DJH000 in (7001, 7002)");
  CardDeposit(7004, Money::fromCents(2000), 0);
  CardDeposit(7005, Money::fromCents(4000), 5);
  db().commit();
  struct Case {
    const char* listed;
    Money refundable;
    std::vector<qint64> batch;  // the payments the batch holds, newest first
  } cases[] = {
      {"7001,7002,0", Money::fromCents(8000), {7002, 7001}},
      {"7002", Money::fromCents(5000), {7002}},
      {"7005,7003,0", Money(), {}},
      {"0", Money(), {}},
      {"7001,x", Money(), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.listed);
    EXPECT_EQ(CardRefundable(db(), stay.stay, stay.patient, 0, c.listed), c.refundable);
    const qint64 batch = FillRefundBatch(db(), stay.stay, 0, today, today, Money::fromCents(100000), c.listed);
    std::vector<qint64> held;
    for (const RefundBatchRow& r : RefundBatchRows(db(), batch)) held.insert(held.begin(), r.document);
    EXPECT_EQ(held, c.batch);
    // The dialog lists the same payments (paid at one time: in either order).
    std::set<qint64> shown;
    for (const SettlementPayment& p : CardPaymentsOfSettlement(db(), stay.patient, 0, today, today, true, c.listed))
      shown.insert(p.document);
    EXPECT_EQ(shown, std::set<qint64>(c.batch.begin(), c.batch.end()));
  }
  // Without a list every open card payment of the patient counts.
  EXPECT_EQ(CardRefundable(db(), stay.stay, stay.patient, 0), Money::fromCents(10000));
}

TEST_P(RefundSplitTest, TheBatchSpreadsTheCardAmountOverThePaymentsNewestFirst) {
  // Both paid today; the later document counts as the newer.
  const qint64 batch = FillRefundBatch(db(), stay.stay, kSettlement, today, today, Money::fromCents(6000));
  ASSERT_GT(batch, 0);
  const auto rows = RefundBatchRows(db(), batch);
  ASSERT_EQ(rows.size(), 2u);
  // The last row first: the older payment gets what the newer leaves.
  EXPECT_EQ(rows[0].document, 7001);
  EXPECT_EQ(rows[0].amount, Money::fromCents(1000));
  EXPECT_EQ(rows[1].document, 7002);
  EXPECT_EQ(rows[1].amount, Money::fromCents(5000));
  EXPECT_TRUE(rows[0].chosen && rows[1].chosen);
  // Outside the period nothing is found.
  EXPECT_EQ(FillRefundBatch(db(), stay.stay, kSettlement, "20000101", "20000102", Money::fromCents(6000)), 0);
}

// The split dialog's confirm over a table of typed splits (plain mode, or
// with the transfer part): the texts shown and what the settlement gets.
TEST_P(RefundSplitTest, TheSplitIsCheckedAndReturnedAsTyped) {
  struct Case {
    const char* name;
    const char* transferWay;
    const char* card;
    const char* transfer;
    const char* cash;
    const char* auditors;   // ZY_YHKTHSHY
    const char* badge;      // typed into the auditor's dialog ("" no dialog expected)
    const char* password;
    bool accepted;
    const char* shownText;  // the last text shown, a fragment
  };
  const Case cases[] = {
      {"30 card, 20 transfer, the rest cash", "M", "30", "20", "137.66", "0", "", "", true,
       "你输入的实际应退Pos金额为:30元,退转账金额为:20元[是][否]继续!"},
      {"off by a cent", "N", "30", "0", "157.65", "0", "", "", false, "应退还总金额<>实际应退还银行卡+实际应退还现金！"},
      {"more to the cards than they paid", "N", "90", "0", "97.66", "0", "", "", false,
       "实际应退还银行卡不能大于银行卡交款总额！"},
      {"more to the cards than they paid, transfers allowed", "Y", "90", "0", "97.66", "0", "", "", true,
       "你输入的实际应退Pos金额为:90元,[是][否]继续!"},
      {"negative cash", "N", "30", "0", "-1", "0", "", "", false, "实际应退还现金金额错误！"},
      {"cash above the total", "N", "0", "0", "200", "0", "", "", false, "实际应退还现金不能大于应退还总金额！"},
      {"auditor listed", "N", "30", "0", "157.66", "1001", "1001", "Zysf@1001", true, "你输入的实际应退Pos金额为:30元"},
      {"auditor not listed", "N", "30", "0", "157.66", "1002,1003", "1001", "Zysf@1001", false,
       "银行卡退还审核员密码错误，无法以银行卡退款！"},
      {"auditor's password wrong", "N", "30", "0", "157.66", "1001", "1001", "nope", false,
       "银行卡退还审核员密码错误，无法以银行卡退款！"},
      {"no card part asks no auditor", "N", "0", "0", "187.66", "1001", "", "", true, "你输入的实际应退Pos金额为:0元"},
  };
  db().exec("update BM_YGBM00 set YHKL00 = :d where YGBH00 = 1001", {{":d", MakePasswordDigest(1001, "Zysf@1001")}});
  db().exec("update BM_YGBM00 set XKH000 = '1001' where YGBH00 = 1001");
  db().commit();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setParam("ZY_YHKTHSHY", c.auditors);
    RefundSplitParams p;
    p.transferWay = c.transferWay;
    TFrmZYSF_YTYHK d;
    prepare(d, p, Money::fromCents(18766));
    d.edSJYHK->setText(c.card);
    d.ed_ZZJE00->setText(c.transfer);
    d.edSJXJJE->setText(c.cash);
    messages.clear();
    messages.yesNoAnswers = {true};
    QStringList auditorTexts;
    if (*c.badge)
      answerer.answer({[&](QDialog* dlg) {
        auto* a = qobject_cast<TfrmMZSF_MMHD*>(dlg);
        ASSERT_NE(a, nullptr);
        a->edtUser->setText(c.badge);
        a->edtPasswd->setText(c.password);
        a->btnOKClick();
        if (a->isVisible()) a->reject();
      }});
    d.BtnConfirmClick();
    answerer.stop();
    EXPECT_EQ(d.result() == QDialog::Accepted, c.accepted);
    EXPECT_EQ(d.Result().chosen, c.accepted);
    ASSERT_FALSE(messages.texts().isEmpty());
    EXPECT_TRUE(messages.sawText(QString::fromUtf8(c.shownText))) << messages.texts().join(" | ").toStdString();
    if (c.accepted) {
      EXPECT_EQ(d.Result().card, *Money::parse(c.card));
      EXPECT_EQ(d.Result().transfer, *Money::parse(c.transfer));
      EXPECT_EQ(d.Result().cash, *Money::parse(c.cash));
      EXPECT_EQ(d.Result().batch, 0);
    }
  }
  // Choosing sends nothing to a terminal.
  EXPECT_EQ(journalRefunds(), 0);
}

TEST_P(RefundSplitTest, TheAuditorsDialogSaysWhyABadgeIsRefused) {
  db().exec("update BM_YGBM00 set YHKL00 = :d where YGBH00 = 1001", {{":d", MakePasswordDigest(1001, "Zysf@1001")}});
  db().exec("update BM_YGBM00 set XKH000 = '1001' where YGBH00 = 1001");
  db().commit();
  const struct {
    const char* badge;
    const char* password;
    const char* allowed;
    int employee;
    const char* refusal;
  } cases[] = {
      {"", "x", "1001", 0, "请输入用户名（胸卡号）！"},
      {"NOBODY", "x", "1001", 0, "胸卡号错误，请重新输入"},
      {"1001", "wrong", "1001", 0, "密码错误,请重新输入！"},
      // A badge spelled to break out of the query is just an unknown badge.
      {"1001' or '1'='1", "x", "1001", 0, "胸卡号错误，请重新输入"},
      {"1001", "Zysf@1001", "1002", 1001, "该工号无权限审核！"},
      {"1001", "Zysf@1001", "1002,1001", 1001, ""},
  };
  for (const auto& c : cases) {
    const AuditorCheck r = CheckAuditor(db(), Session().SystemCode, c.badge, c.password, c.allowed);
    EXPECT_EQ(r.employee, c.employee) << c.badge;
    EXPECT_EQ(r.refusal, QString::fromUtf8(c.refusal)) << c.badge;
  }
}

// Terminal mode: the cashier ticks card payments; nothing goes to the
// terminal until the settlement stands.
TEST_P(RefundSplitTest, TheTerminalModeChoosesRowsAndSendsNothing) {
  RefundSplitParams p;
  p.cardRefund = "M,1";
  p.posInterface = "Y";
  struct Case {
    const char* name;
    std::function<void(QDialog*)> pick;
    Money card, cash;
    bool batchKept;
  };
  const Case cases[] = {
      {"both rows", his::testing::DialogAnswerer::accept, Money::fromCents(8000), Money::fromCents(10766), true},
      {"the newer row only",
       [](QDialog* dlg) {
         auto* pick = qobject_cast<TFrmZYSF_YTYHK_POS*>(dlg);
         pick->DBGrid1->item(0, 0)->setCheckState(Qt::Unchecked);  // the last row (7001, 30.00)
         pick->bt_okClick();
       },
       Money::fromCents(5000), Money::fromCents(13766), true},
      {"cancelled", his::testing::DialogAnswerer::reject, Money(), Money::fromCents(18766), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFrmZYSF_YTYHK d;
    prepare(d, p, Money::fromCents(18766));
    EXPECT_TRUE(d.CBPOSJHSJ->isChecked());
    EXPECT_EQ(d.BtnConfirm->text(), QStringLiteral("POS退款(&Q)"));
    EXPECT_EQ(d.edSJYHK->text(), "80.00");
    EXPECT_EQ(d.edSJXJJE->text(), "107.66");
    messages.yesNoAnswers = {true};
    answerer.answer({c.pick});
    d.BtnConfirmClick();
    answerer.stop();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.Result().card, c.card);
    EXPECT_EQ(d.Result().cash, c.cash);
    EXPECT_EQ(d.Result().batch > 0, c.batchKept);
  }
  EXPECT_EQ(journalRefunds(), 0);
  EXPECT_EQ(count("select count(*) from ZY_POSLSZ where JYLX00 = '02'"), 0);
}

TEST_P(RefundSplitTest, ASelectionWithoutATickIsRefusedAndUnticksTheBatch) {
  const qint64 batch = FillRefundBatch(db(), stay.stay, kSettlement, today, today, Money::fromCents(8000));
  TFrmZYSF_YTYHK_POS pick;
  pick.setDatabase(&db());
  pick.SetYTKPOS_ID0000(batch);
  for (int i = 0; i < pick.DBGrid1->rowCount(); ++i) pick.DBGrid1->item(i, 0)->setCheckState(Qt::Unchecked);
  pick.bt_okClick();
  EXPECT_NE(pick.result(), QDialog::Accepted);
  EXPECT_TRUE(messages.sawText(QStringLiteral("最少要选择一条退款记录！")));
  EXPECT_EQ(ChosenRefundTotal(db(), batch), Money());
}

// After the commit: each chosen row one refund on the terminal; approved
// ones in the ledger (as many as the journal holds), declined and silent ones
// paid in cash.
TEST_P(RefundSplitTest, CardRefundsAfterTheCommitFallToCashWhenDeclined) {
  struct Case {
    const char* name;
    const char* answers;  // the terminal's answers, the last row (7001) first
    Money refunded, declined;
    int ledgerRefunds;
  };
  const Case cases[] = {
      {"both approved", "approve,approve", Money::fromCents(8000), Money(), 2},
      {"one declined", "decline,approve", Money::fromCents(5000), Money::fromCents(3000), 1},
      {"one silent", "approve,silent", Money::fromCents(3000), Money::fromCents(5000), 1},
  };
  int ledgerBefore = 0;
  qint64 settlement = 9100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case refunds sales of its own settlement.
    ++settlement;
    CardDeposit(settlement * 10 + 1, Money::fromCents(3000), settlement);
    CardDeposit(settlement * 10 + 2, Money::fromCents(5000), settlement);
    IniFile::writeValue(script, "SCRIPT", "NEXT", c.answers);
    const qint64 batch = FillRefundBatch(db(), stay.stay, settlement, "20000101", today, Money::fromCents(8000));
    db().commit();
    CardRefundOwner owner;
    owner.patient = stay.patient;
    owner.stay = stay.stay;
    owner.settlement = settlement;
    owner.inpatientNo = stay.inpatientNo;
    owner.name = stay.name;
    owner.operatorId = 1001;
    owner.operatorName = "王收费";
    owner.desk = "127.0.0.1";
    owner.cardDocument = 7200;
    int calls = 0;
    const CardRefundRun run = SendCardRefunds(db(), owner, batch, [&](insurance::POSRecord& r) {
      // Every transaction starts from a zero-filled record.
      EXPECT_EQ(r.response(), QByteArray(insurance::POSRecord::kSize - insurance::POSRecord::kResponseOffset, '\0'));
      ++calls;
      QByteArray response;
      terminal->bankcbc(r.request(), &response);
      r.setResponse(response);
    });
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(run.refunded, c.refunded);
    EXPECT_EQ(run.declined, c.declined);
    const int ledger = count("select count(*) from ZY_POSLSZ where JYLX00 = '02'");
    EXPECT_EQ(ledger - ledgerBefore, c.ledgerRefunds);
    ledgerBefore = ledger;
    EXPECT_EQ(ledger, journalRefunds());
    EXPECT_EQ(RefundedOnBatch(db(), stay.stay, batch), c.refunded);
    EXPECT_EQ(Money::fromVariant(callFunction(db(), "SF_ZY_YHTKZE", {stay.stay, settlement, "P"})), c.refunded);
    EXPECT_EQ(count("select count(*) from ZY_POSLSZ where JYLX00 = '02' and DJH000 <> 7200"), 0);
    EXPECT_EQ(CardRefundable(db(), stay.stay, stay.patient, settlement), Money::fromCents(8000) - c.refunded);
  }
}

// The money due back of a booked discharge settlement: the split booked with
// the settlement (SP_ZY_YKHTK0), then after the commit the card refunds and
// the slips; a declined card refund is paid in cash and the settlement's
// card part follows, the ledger as the terminal's journal.
TEST_P(RefundSplitTest, TheMoneyDueBackGoesOutAsSplitAndDeclinedCardRefundsFallToCash) {
  struct Case {
    const char* name;
    RefundSplitParams params;
    std::function<void(QDialog*)> split;  // the split dialog's answer
    const char* terminal;                 // the terminal's answers
    Money card, transfer;                 // booked before the commit
    Money cardAfter;                      // the settlement's card part after the refunds
    Money terminalRefunded;               // what the terminal's ledger holds for the settlement
    QStringList slips;                    // kind and amount of each slip
    int ledgerRefunds;
  };
  RefundSplitParams plainWithTransfer;
  plainWithTransfer.transferWay = "M";
  RefundSplitParams terminalMode;
  terminalMode.cardRefund = "M,1";
  terminalMode.posInterface = "Y";
  auto typed = [](const char* card, const char* transfer, const char* cash) {
    return [=](QDialog* d) {
      auto* split = qobject_cast<TFrmZYSF_YTYHK*>(d);
      split->edSJYHK->setText(card);
      split->ed_ZZJE00->setText(transfer);
      split->edSJXJJE->setText(cash);
      split->BtnConfirmClick();
    };
  };
  auto pickAll = [](QDialog* d) {
    // Confirmed once this answer has returned, so that the selection
    // dialog it opens is answered in turn.
    auto* split = qobject_cast<TFrmZYSF_YTYHK*>(d);
    QTimer::singleShot(0, split, [split] { split->BtnConfirmClick(); });
  };
  const Case cases[] = {
      {"30 card, 20 transfer, the rest cash", plainWithTransfer, typed("30", "20", "137.66"), "", Money::fromCents(3000),
       Money::fromCents(2000), Money::fromCents(3000), Money(),
       {"现金 137.66", "应退还POS 30", "应退还POS转账 20"}, 0},
      {"everything in cash", plainWithTransfer, his::testing::DialogAnswerer::reject, "", Money(), Money(), Money(), Money(),
       {"现金 187.66"}, 0},
      {"both card refunds approved", terminalMode, pickAll, "approve,approve", Money::fromCents(8000), Money(),
       Money::fromCents(8000), Money::fromCents(8000), {"现金 107.66", "应退还POS 80"}, 2},
      {"one card refund declined", terminalMode, pickAll, "decline,approve", Money::fromCents(8000), Money(),
       Money::fromCents(5000), Money::fromCents(5000), {"现金 137.66", "应退还POS 50"}, 1},
  };
  int ledgerBefore = 0;
  qint64 settlement = 9200;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ++settlement;
    CardDeposit(settlement * 10 + 1, Money::fromCents(3000), settlement);
    CardDeposit(settlement * 10 + 2, Money::fromCents(5000), settlement);
    const qint64 cashDoc = settlement * 10 + 9;
    db().exec("insert into ZY_JZB000 (JZDH00, BRID00, ZYID00, XJDJH0, XJYE00, ZZYE00) values (:n, :b, :z, :d, 187.66, 0)",
              {{":n", settlement}, {":b", stay.patient}, {":z", stay.stay}, {":d", cashDoc}});
    db().commit();
    IniFile::writeValue(script, "SCRIPT", "NEXT", c.terminal);
    DueBackRequest r;
    r.mode = "1";
    r.stay = stay.stay;
    r.patient = stay.patient;
    r.account = 2;
    r.settlement = settlement;
    r.charges = Money::fromCents(81234);
    r.cashRefund = Money::fromCents(18766);
    r.cashDocument = cashDoc;
    r.operatorId = 1001;
    r.operatorName = "王收费";
    r.today = today;
    r.params = c.params;
    messages.clear();
    messages.defaultYes = true;
    answerer.answer({c.split, his::testing::DialogAnswerer::accept});
    DueBackOutcome out = BookMoneyDueBack(db(), r, ChooseMoneyDueBack(nullptr, db(), r));
    answerer.stop();
    ASSERT_TRUE(out.ok) << out.message.toStdString();
    // Nothing has gone to the terminal while the settlement is open.
    EXPECT_EQ(count("select count(*) from ZY_POSLSZ where JYLX00 = '02'"), ledgerBefore);
    db().commit();
    const auto booked = [&](const char* column) {
      return Money::fromVariant(db().scalar(QStringLiteral("select %1 from ZY_JZB000 where JZDH00 = :n").arg(column),
                                            {{":n", settlement}}));
    };
    EXPECT_EQ(booked("YHKTKJ"), c.card);
    EXPECT_EQ(booked("YHZZJE"), c.transfer);
    QStringList slips;
    const CardRefundRun run = FinishMoneyDueBack(
        nullptr, db(), r, out, {stay.name, stay.inpatientNo, "127.0.0.1"},
        [&](insurance::POSRecord& rec) {
          QByteArray response;
          terminal->bankcbc(rec.request(), &response);
          rec.setResponse(response);
        },
        [&](const deposits::DepositReceipt& d) { slips << d.method + " " + d.amount; });
    EXPECT_EQ(slips, c.slips);
    EXPECT_EQ(booked("YHKTKJ"), c.cardAfter);
    const int ledger = count("select count(*) from ZY_POSLSZ where JYLX00 = '02'");
    EXPECT_EQ(ledger - ledgerBefore, c.ledgerRefunds);
    ledgerBefore = ledger;
    EXPECT_EQ(ledger, journalRefunds());
    EXPECT_EQ(Money::fromVariant(callFunction(db(), "SF_ZY_YHTKZE", {stay.stay, settlement, "P"})), c.terminalRefunded);
    if (run.declined > Money())
      EXPECT_TRUE(messages.sawText(QStringLiteral("银行卡退款未成功") + run.declined.toString(2)));
  }
}

// Chosen before the settlement's work begins (its card payments still open):
// the choice leaves no work open behind the cashier's answers.
TEST_P(RefundSplitTest, AChoiceBeforeTheBookingLeavesNoWorkOpen) {
  db().exec("update ZY_BRJFB0 set JZDH00 = 0 where BRID00 = :b", {{":b", stay.patient}});
  db().commit();
  DueBackRequest r;
  r.mode = "1";
  r.stay = stay.stay;
  r.patient = stay.patient;
  r.account = 2;
  r.charges = Money::fromCents(81234);
  r.cashRefund = Money::fromCents(18766);
  r.today = today;
  r.params.cardRefund = "M,1";
  r.params.posInterface = "Y";
  messages.defaultYes = true;
  answerer.answer({[](QDialog* d) {
                     auto* split = qobject_cast<TFrmZYSF_YTYHK*>(d);
                     QTimer::singleShot(0, split, [split] { split->BtnConfirmClick(); });
                   },
                   [](QDialog* d) {
                     auto* pick = qobject_cast<TFrmZYSF_YTYHK_POS*>(d);
                     pick->DBGrid1->item(0, 0)->setCheckState(Qt::Unchecked);
                     pick->bt_okClick();
                   }});
  const RefundChoice choice = ChooseMoneyDueBack(nullptr, db(), r);
  answerer.stop();
  ASSERT_TRUE(choice.chosen);
  EXPECT_EQ(choice.card, Money::fromCents(5000));
  EXPECT_EQ(choice.cash, Money::fromCents(13766));
  EXPECT_GT(choice.batch, 0);
  EXPECT_FALSE(db().holdsWrites());
  EXPECT_EQ(ChosenRefundTotal(db(), choice.batch), Money::fromCents(5000));
}

HIS_INSTANTIATE_DB_TEST(RefundSplitTest);

}  // namespace
}  // namespace his::settlement
