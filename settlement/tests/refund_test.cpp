// The refund of settled charges on the demo's 钟敏 (0000000116): his first
// days settled with a 500.00 deposit, then a bottle of saline returned, a
// dressing reversed and his bed lines refundable at the desk. A refund
// writes the refund document, settles the rest anew on the cashier's next
// invoice and pays the difference out in cash; the books add up to the cent
// afterwards. A refusal anywhere leaves nothing; two desks refunding one
// settlement: one lands. The form takes the stay from the finder, refunds
// from its approved tab and asks before it drops approvals.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QComboBox>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

#include "charges/charge_finder_form.h"
#include "core/db/stored_proc.h"
#include "core/params/system_params.h"
#include "core/rights/form_registry.h"
#include "core/session/session_state.h"
#include "core/session/stay_money_lock.h"
#include "deposits/approval_prompt_form.h"
#include "schema/schema.h"
#include "settlement/refund_form.h"
#include "settlement/refund_service.h"
#include "testing/db_fixture.h"
#include "testing/dialog_answerer.h"
#include "testing/recording_presenter.h"
#include "testing/workstations.h"

namespace his::charges {
void RegisterChargesForms();
}

namespace his::settlement {
void RegisterSettlementForms();

namespace {

constexpr qint64 kStay = 516;
constexpr qint64 kPatient = 90016;

class RefundTest : public his::testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    his::testing::ensureApplication();
    charges::RegisterChargesForms();
    RegisterSettlementForms();
    saved_ = Session();
    Session().OperatorId = 1001;
    Session().OperatorName = QStringLiteral("王收费");
    Session().DeptId = 101;
    Session().NonTaxBillOn.clear();
    schema::seedCorrectionDemo(db());
    SysParams = std::make_unique<Tparameter>(Session().SystemCode);
    settlement_ = db().scalar("select JZDH00 from ZY_JZB000 where ZYID00 = 516").toLongLong();
  }
  void TearDown() override {
    dialogs.stop();
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<TfrmZYSF_FYXX00_CXJS00*>(w) || qobject_cast<charges::TfrmZYSF_FYXX00_Search*>(w)) delete w;
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Session() = saved_;
    SysParams.reset();
    DbTest::TearDown();
  }

  Money money(const QString& sql, const Binds& binds = {}) { return Money::fromVariant(db().scalar(sql, binds)); }

  // The approvals of the three kinds the demo offers, as the desk makes them.
  std::vector<ApprovedItem> approveAll(Database& on) {
    RefundApprovals a(1001, true);
    EXPECT_FALSE(a.ApprovePrescription(on, ReversingPrescriptions(on, kStay).row(0)).refused());
    EXPECT_FALSE(a.ApproveOrder(on, ReversingOrders(on, kStay).row(0)).refused());
    const PickRows lines = InvoicedChargeLines(on, kPatient, kStay);
    for (int r = 0; r < lines.size(); ++r)
      if (lines.value(r, "XMMC00").toString().trimmed() == QStringLiteral("普通床位费"))
        EXPECT_FALSE(a.ApproveCharge(on, lines.row(r)).refused());
    EXPECT_EQ(a.settlement(), settlement_);
    return a.items();
  }

  RefundRun runOf(std::vector<ApprovedItem> items) {
    RefundRun r;
    r.stay = kStay;
    r.patient = kPatient;
    r.name = QStringLiteral("钟敏");
    r.sex = QStringLiteral("男");
    r.settlement = settlement_;
    r.items = std::move(items);
    r.invoiceText = db().scalar("select PJDQH0 from BM_PJLYQK where PJLXBM = 3 and PJSYR0 = 1001 and SYBZ00 = 'Y'")
                        .toString()
                        .trimmed();
    r.operatorId = 1001;
    r.operatorDept = 101;
    r.operatorName = QStringLiteral("王收费");
    r.approver = QStringLiteral("李主任");
    r.reason = QStringLiteral("退款");
    return r;
  }

  // The stay's books to the cent after a refund.
  void expectBooksAddUp(qint64 newSettlement) {
    const Binds z{{":z", kStay}};
    const Money balance = money("select ZYE000 from ZY_BRZHXX where BRID00 = 90016 and JFLBID = 2");
    EXPECT_EQ(balance, money("select coalesce(sum(JFJE00), 0) from ZY_BRJFB0 where BRID00 = 90016 and JFLBID = 2 "
                             "and JZDH00 = 0"));
    EXPECT_EQ(money("select YKZYE0 from ZY_BRZHXX where BRID00 = 90016 and JFLBID = 2"),
              balance - money("select coalesce(sum(ZFJE00), 0) from ZY_BRFY00 where ZYID00 = :z and JZDH00 = 0", z));
    QSqlQuery d = db().select("select F.DJH000, F.HJJE00, (select sum(HJJE00) from ZY_FYMX00 M where M.DJH000 = F.DJH000) "
                              "from ZY_BRFY00 F where F.ZYID00 = :z",
                              z);
    while (d.next()) EXPECT_EQ(Money::fromVariant(d.value(1)), Money::fromVariant(d.value(2))) << d.value(0).toLongLong();
    const Binds n{{":n", newSettlement}};
    EXPECT_EQ(money("select BRZJE0 from ZY_JZB000 where JZDH00 = :n", n),
              money("select sum(HJJE00) from ZY_BRFY00 where JZDH00 = :n", n));
    EXPECT_EQ(money("select BRZJE0 from ZY_JZB000 where JZDH00 = :n", n),
              money("select sum(XMJE00) from ZY_JZMX00 where JZDH00 = :n", n));
    EXPECT_EQ(money("select HJJE00 from ZY_JZB000 where JZDH00 = :o", {{":o", settlement_}}) +
                  money("select JFJE00 from ZY_BRJFB0 where DJH000 = (select XJDJH0 from ZY_JZB000 where JZDH00 = :n)", n),
              money("select HJJE00 from ZY_JZB000 where JZDH00 = :n", n));
    // The new settlement stands for all the money of the old one and the
    // refund: what it took back less the patient's part is what it gives
    // back, and its money rows pay exactly that out.
    const Money due = money("select XJYE00 + ZZYE00 from ZY_JZB000 where JZDH00 = :n", n);
    EXPECT_EQ(money("select YSZJE0 + ZZZJE0 - ZFJE00 from ZY_JZB000 where JZDH00 = :n", n), due);
    EXPECT_EQ(-money("select coalesce(sum(JFJE00), 0) from ZY_BRJFB0 where JZDH00 = :n and JFLBID = 0", n), due);
  }

  SessionState saved_;
  qint64 settlement_ = 0;
  his::testing::DialogAnswerer dialogs;
};

// A self-pay refund of a returned bottle, a reversed dressing and the bed
// lines: the refund document, the new settlement on the next invoice, the
// old paper voided, the cash handed back, the items gone from their lists.
TEST_P(RefundTest, ASelfPayRefundSettlesTheRestAnewAndHandsTheDifferenceBack) {
  RefundRun run = runOf(approveAll(db()));
  ASSERT_EQ(run.items.size(), 3u);
  const QString serial = run.invoiceText;
  const qint64 oldPaper = db().scalar("select PJH000 from ZY_JZB000 where JZDH00 = :n", {{":n", settlement_}}).toLongLong();
  ASSERT_TRUE(ExecuteRefund(db(), run)) << run.message.toStdString() << " " << run.detail.toStdString();
  ASSERT_NE(run.newSettlement, 0);
  // Saline 4.20, one dressing 15.00, two bed days 60.00.
  EXPECT_EQ(run.cash, Money::fromCents(-7920));
  EXPECT_EQ(RefundCashText(run.cash), "退款操作成功,请退还多收的病人现金:79.20元! 同时请病人在票据上签字! ");
  const Binds n{{":n", run.newSettlement}};
  EXPECT_EQ(money("select BRZJE0 from ZY_JZB000 where JZDH00 = :n", n), Money::fromCents(12260 - 7920));
  EXPECT_EQ(db().scalar("select CXJZDH from ZY_JZB000 where JZDH00 = :n", n).toLongLong(), settlement_);
  EXPECT_EQ(db().scalar("select QXBZ00 from ZY_JZB000 where JZDH00 = :o", {{":o", settlement_}}).toString(), "1");
  // The refund document holds the three lines of money back, each naming
  // who refunded it, who approved it and why, as the change audit reads it.
  EXPECT_EQ(db().scalar("select count(*) from ZY_FYMX00 where JZDH00 = :n and HJJE00 < 0", n).toInt(), 3);
  EXPECT_EQ(db().scalar("select count(*) from ZY_FYMX00 where JZDH00 = :n and HJJE00 < 0 and CZYXM0 = '王收费' "
                        "and CXPJR0 = '李主任' and CXYY00 = '退款'",
                        n)
                .toInt(),
            3);
  EXPECT_EQ(db().scalar("select count(*) from VW_ZY_BRXMTK where ZYH000 = '0000000116' and HJJE00 < 0 "
                        "and CZRQ00 = SERVER_DATE() and SQCZYM = '王收费' and JMSHR0 = '李主任'")
                .toInt(),
            3);
  EXPECT_EQ(db().scalar("select CFZT00 from YF_ZYCF00 where CFLSH0 = 5160002").toString(), "1");
  EXPECT_NE(db().scalar("select SFDJH0 from YJ_YW0000 where YJDJH0 = 5160102").toLongLong(), 0);
  // The papers: the new one on the shown serial, the old one voided for it,
  // and the cashier's next serial moved on.
  const qint64 paper = db().scalar("select PJH000 from ZY_JZB000 where JZDH00 = :n", n).toLongLong();
  EXPECT_EQ(db().scalar("select PJXH00 from ZY_PJSYQK where PJH000 = :p", {{":p", paper}}).toString().trimmed(), serial);
  EXPECT_EQ(db().scalar("select PJZT00 || '/' || NEWPJH from ZY_PJSYQK where PJH000 = :p", {{":p", oldPaper}}).toString(),
            "1/" + QString::number(paper));
  EXPECT_NE(runOf({}).invoiceText, serial);
  expectBooksAddUp(run.newSettlement);
  // Nothing is left to refund, and the lists say so.
  EXPECT_EQ(ReversingPrescriptions(db(), kStay).size(), 0);
  EXPECT_EQ(ReversingOrders(db(), kStay).size(), 0);
  EXPECT_EQ(InvoicedChargeLines(db(), kPatient, kStay).size(), 1);  // the blood count is still refundable
}

// The refund's new settlement taken back later (取消结算): the charges are
// open again with the refund's lines, the deposit is the account's again
// less the cash the old settlement paid out, and the refund's own cash
// entry goes; the account agrees with its open payments to the cent.
TEST_P(RefundTest, TakingTheNewSettlementBackLeavesTheAccountWithWhatThePatientLeft) {
  RefundRun run = runOf(approveAll(db()));
  ASSERT_TRUE(ExecuteRefund(db(), run)) << run.message.toStdString();
  const qint64 refundCash =
      db().scalar("select XJDJH0 from ZY_JZB000 where JZDH00 = :n", {{":n", run.newSettlement}}).toLongLong();
  StoredProc cancel(db(), "SP_ZY_ZYFYJS_CANCEL");
  cancel.set("AD_JZDH00", run.newSettlement).set("AD_CZY000", 1001).set("AS_CZYXM0", QStringLiteral("王收费"));
  cancel.set("AS_YHMSG0", QString()).set("AS_SYSMSG", QString());
  cancel.exec();
  ASSERT_TRUE(cancel.succeeded()) << cancel.userMessage().toStdString();
  db().commit();
  // 500.00 paid in, 377.40 of it handed back with the first settlement.
  const Money balance = money("select ZYE000 from ZY_BRZHXX where BRID00 = 90016 and JFLBID = 2");
  EXPECT_EQ(balance, Money::fromCents(12260));
  EXPECT_EQ(money("select XJYE00 from ZY_BRZHXX where BRID00 = 90016 and JFLBID = 2"), balance);
  EXPECT_EQ(balance, money("select coalesce(sum(JFJE00), 0) from ZY_BRJFB0 where BRID00 = 90016 and JFLBID = 2 "
                           "and JZDH00 = 0"));
  // The open charges: 122.60 less the 79.20 refunded.
  const Money open = money("select coalesce(sum(ZFJE00), 0) from ZY_BRFY00 where ZYID00 = 516 and JZDH00 = 0");
  EXPECT_EQ(open, Money::fromCents(4340));
  EXPECT_EQ(money("select YKZYE0 from ZY_BRZHXX where BRID00 = 90016 and JFLBID = 2"), balance - open);
  EXPECT_EQ(db().scalar("select count(*) from ZY_BRJFB0 where DJH000 = :d", {{":d", refundCash}}).toInt(), 0);
  EXPECT_EQ(db().scalar("select count(*) from ZY_BRJFB0 where JZDH00 = :n", {{":n", run.newSettlement}}).toInt(), 0);
  QSqlQuery d = db().select("select F.DJH000, F.HJJE00, (select sum(HJJE00) from ZY_FYMX00 M where M.DJH000 = F.DJH000) "
                            "from ZY_BRFY00 F where F.ZYID00 = 516");
  while (d.next()) EXPECT_EQ(Money::fromVariant(d.value(1)), Money::fromVariant(d.value(2))) << d.value(0).toLongLong();
}

// A refusal anywhere in the run rolls everything back: the settlement taken
// back meanwhile, and an item refunded on another desk after it was approved.
TEST_P(RefundTest, ARefusalLeavesNothingBehind) {
  struct Case {
    const char* what;
    std::function<void(Database&)> meanwhile;
    const char* said;
  };
  const Case cases[] = {
      {"the settlement replaced meanwhile",
       [this](Database& other) {
         other.exec("update ZY_JZB000 set QXBZ00 = '1' where JZDH00 = :n", {{":n", settlement_}});
       },
       "该结算已经取消或重新结算,不能退款!"},
      {"the line refunded meanwhile",
       [](Database& other) { other.exec("update ZY_FYMX00 set CXBZ00 = '1' where ZYID00 = 516 and XMMC00 = '普通床位费'"); },
       "该费用明细已退款或不是收费处登记的已结算费用,不能退款!"},
      {"the prescription's return refunded meanwhile",
       [](Database& other) { other.exec("update YF_ZYCF00 set CFZT00 = '1' where CFLSH0 = 5160002"); },
       "该处方没有待退款的冲销处方,不能退款!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RefundRun run = runOf(approveAll(db()));
    db().commit();
    const int lines = db().scalar("select count(*) from ZY_FYMX00").toInt();
    const int payments = db().scalar("select count(*) from ZY_BRJFB0").toInt();
    auto other = openSecondConnection("desk2");
    c.meanwhile(*other);
    other->commit();
    EXPECT_FALSE(ExecuteRefund(db(), run));
    EXPECT_EQ(run.message, QString::fromUtf8(c.said));
    EXPECT_EQ(db().scalar("select count(*) from ZY_FYMX00").toInt(), lines);
    EXPECT_EQ(db().scalar("select count(*) from ZY_BRJFB0").toInt(), payments);
    EXPECT_EQ(db().scalar("select count(*) from ZY_JZB000 where ZYID00 = 516").toInt(), 1);
    EXPECT_EQ(db().scalar("select YJDJH0 from YJ_YW0000 where YJDJH0 = 5160102 and SFDJH0 = 0").toLongLong(), 5160102);
    // Put back for the next case.
    other->exec("update ZY_JZB000 set QXBZ00 = '0' where JZDH00 = :n", {{":n", settlement_}});
    other->exec("update ZY_FYMX00 set CXBZ00 = 'Z' where ZYID00 = 516 and CXBZ00 = '1'");
    other->exec("update YF_ZYCF00 set CFZT00 = '5' where CFLSH0 = 5160002");
    other->commit();
  }
}

// Two desks refund items of one settlement at once: the second waits for the
// first one's locks, then finds the settlement replaced and writes nothing.
TEST_P(RefundTest, TwoDesksOnOneSettlementOnlyOneLands) {
  if (engine() != Engine::PostgreSQL) GTEST_SKIP() << "row locks between workstations";
  RefundRun first = runOf(approveAll(db()));
  RefundRun second = first;
  first.items.resize(1);                   // the prescription
  second.items.erase(second.items.begin());  // the order and the bed lines
  db().commit();
  // The first desk holds its refund open.
  const qint64 doc = db().nextVal("SQ_ZY_BRJFB0_DJH000");
  StoredProc rx(db(), "SP_ZY_TKJZ00_CFREG0");
  rx.set("AS_BCCFH0", "5160001").set("AD_NEWDJH", doc).set("AS_YHMSG0", QString()).set("AS_SYSMSG", QString());
  rx.exec();
  ASSERT_TRUE(rx.succeeded()) << rx.userMessage().toStdString();
  StoredProc reg(db(), "SP_ZY_TKJZ00_REG000");
  reg.set("AD_JZDH00", settlement_).set("AD_NEWDJH", doc).set("AS_SFYB00", "N").set("AS_YJJXH0", first.invoiceText);
  reg.set("AD_CZY000", 1001).set("AS_YHMSG0", QString()).set("AS_SYSMSG", QString());
  reg.exec();
  ASSERT_TRUE(reg.succeeded()) << reg.userMessage().toStdString();
  std::atomic<bool> finished{false};
  bool landed = true;
  const QString myPid = db().sessionId();
  std::thread other([&] {
    his::testing::OnWorkstation(db().settings(), "desk2", [&](Database& conn) { landed = ExecuteRefund(conn, second); });
    finished = true;
  });
  EXPECT_TRUE(his::testing::OneWorkstationWaitsOnALock(db().settings(), myPid, 20000));
  EXPECT_FALSE(finished.load());
  db().commit();
  other.join();
  EXPECT_FALSE(landed);
  EXPECT_EQ(second.message, "该结算已经取消或重新结算,不能退款!");
  EXPECT_EQ(db().scalar("select count(*) from ZY_JZB000 where ZYID00 = 516").toInt(), 2);
  EXPECT_EQ(db().scalar("select count(*) from ZY_FYMX00 where ZYID00 = 516 and HJJE00 < 0").toInt(), 1);
  expectBooksAddUp(reg.get("AD_NEWJZH").toLongLong());
}

// A refund takes the stay and its account before it writes a refund line: a
// cancel of the same settlement holding the stay finds the settlement's lines
// untouched while the refund waits, so the two queue instead of crossing.
TEST_P(RefundTest, ARefundTakesTheStayBeforeItsLines) {
  if (engine() != Engine::PostgreSQL) GTEST_SKIP() << "row locks between workstations";
  RefundRun run = runOf(approveAll(db()));
  db().commit();
  LockStayMoney(db(), 516);
  std::atomic<bool> finished{false};
  bool landed = false;
  const QString myPid = db().sessionId();
  std::thread other([&] {
    his::testing::OnWorkstation(db().settings(), "desk2", [&](Database& conn) { landed = ExecuteRefund(conn, run); });
    finished = true;
  });
  EXPECT_TRUE(his::testing::OneWorkstationWaitsOnALock(db().settings(), myPid, 20000));
  EXPECT_FALSE(finished.load());
  // Waiting, the refund holds none of the settlement's lines.
  EXPECT_NO_THROW(db().select("select MXID00 from ZY_FYMX00 where ZYID00 = 516 for update nowait").finish());
  db().rollback();
  other.join();
  EXPECT_TRUE(landed) << run.message.toStdString();
  expectBooksAddUp(run.newSettlement);
}

// From the finder in its refund mode: the form on the stay, 退款 only once
// the approved tab was shown and with something approved, the approval
// prompt, the cash told; leaving with approvals asks first.
TEST_P(RefundTest, TheFormRefundsFromItsApprovedTab) {
  QWidget* w = CreateRegisteredForm("TfrmZYSF_FYXX00_Search");
  auto* finder = qobject_cast<charges::TfrmZYSF_FYXX00_Search*>(w);
  ASSERT_TRUE(finder);
  ASSERT_TRUE(IsFormModeAvailable("TfrmZYSF_FYXX00_Search", charges::kModeRefund));
  SetFormMode("TfrmZYSF_FYXX00_Search", finder, charges::kModeRefund);
  finder->show();
  finder->PageControl1->setCurrentWidget(finder->TabStay);
  finder->edZYH000->setText("0000000116");
  finder->Search();
  ASSERT_TRUE(finder->OpenSelected()) << messages.texts().join('|').toStdString();
  TfrmZYSF_FYXX00_TuiKuan* f = nullptr;
  for (QWidget* t : QApplication::topLevelWidgets())
    if (auto* r = qobject_cast<TfrmZYSF_FYXX00_TuiKuan*>(t)) f = r;
  ASSERT_TRUE(f);
  EXPECT_EQ(f->windowTitle(), "病人费用退款处理");
  EXPECT_EQ(f->edBRXM00->text(), "钟敏");
  EXPECT_FALSE(f->btnOK->isEnabled());
  EXPECT_EQ(f->ListRowCount(0), 1);
  EXPECT_EQ(f->ListRowCount(1), 1);

  // Nothing approved: 退款 only says so, once; the button runs the refund
  // alone, not the re-settlement the form is built on.
  f->PageControl1->setCurrentIndex(4);
  ASSERT_TRUE(f->btnOK->isEnabled());
  messages.clear();
  f->btnOK->click();
  EXPECT_EQ(messages.texts(), QStringList{"请先审批项目后,再进行退款操作!"});

  // The prescription approved; leaving asks, No keeps the approval.
  f->SelectListRow(0, 0);
  f->ApproveSelected();
  EXPECT_EQ(f->Approvals().items().size(), 1u);
  messages.clear();
  messages.yesNoAnswers = {false};
  f->ExitClick();
  EXPECT_TRUE(messages.sawText("确定取消病人费用退款操作吗?若退出,您所审批的项目将自动失效!"));
  EXPECT_TRUE(f->isVisible());

  // The refund, approved in the prompt.
  f->PageControl1->setCurrentIndex(4);
  messages.clear();
  dialogs.answer({[](QDialog* d) {
    auto* p = qobject_cast<deposits::TfrmZYSF_YJJTK0_TKSH00_REG000*>(d);
    ASSERT_TRUE(p);
    p->edTKSHR0->setText(QStringLiteral("李主任"));
    p->BtnConfirmClick();
  }});
  QPointer<TfrmZYSF_FYXX00_TuiKuan> kept(f);
  f->btnOKClick();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(dialogs.titles, QStringList{"退款审核"});
  EXPECT_TRUE(messages.sawText("退款操作成功,请退还多收的病人现金:4.20元! 同时请病人在票据上签字! "))
      << messages.texts().join('|').toStdString();
  EXPECT_TRUE(kept.isNull() || !kept->isVisible());
  const qint64 newSettlement =
      db().scalar("select JZDH00 from ZY_JZB000 where ZYID00 = 516 and coalesce(QXBZ00, '0') = '0'").toLongLong();
  EXPECT_EQ(db().scalar("select CFZT00 from YF_ZYCF00 where CFLSH0 = 5160002").toString(), "1");
  expectBooksAddUp(newSettlement);
}

HIS_INSTANTIATE_DB_TEST(RefundTest);

}  // namespace
}  // namespace his::settlement
