// Settling a settled stay again: each case starts from a self-pay stay of
// two charge documents (400.00 and 412.34) settled at its discharge against
// 1000.00 of cash deposits (187.66 paid back), with a reversed prescription,
// a reversed medical-tech order and a ward drug return of its charges. The
// approved items are refunded, the old settlement taken back and the stay
// settled anew over the corrected charges, in one commit; the books hold.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>
#include <QStandardPaths>
#include <atomic>
#include <thread>
#include <gtest/gtest.h>

#include "core/base/ini_file.h"
#include "core/db/transaction_guard.h"
#include "core/devices/printer_switch.h"
#include "core/params/system_params.h"
#include "core/rights/form_registry.h"
#include "core/session/session_state.h"
#include "core/session/stay_money_lock.h"
#include "core/shell/main_services.h"
#include "printing/deposit_receipt.h"
#include "printing/invoicing_link.h"
#include "printing/settlement_invoice_print.h"
#include "printing/tests/printing_test_support.h"
#include "settlement/resettle_form.h"
#include "settlement/resettle_run.h"
#include "settlement/refund_split_service.h"
#include "settlement/resettle_service.h"
#include "settlement/settle_engine.h"
#include "settlement/settle_session.h"
#include "settlement/tests/settle_test_support.h"
#include "testing/dialog_answerer.h"
#include "testing/workstations.h"

namespace his::settlement {

void RegisterSettlementForms();

namespace {

using testing::SettleStaySpec;

Money M(const char* text) { return *Money::parse(QString::fromLatin1(text)); }

// The cashier's answers: the money due back in cash; what is said is kept.
using Answers = testing::RunAnswers;

class ResettleRunTest : public testing::SettleFormDbTest {
 protected:
  void SetUp() override {
    SettleFormDbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    EngineDevices().slips = [](const deposits::DepositReceipt&) {};
    EngineDevices().terminal = {};
    Session().OperatorName = QStringLiteral("王收费");
  }
  void TearDown() override {
    EngineDevices() = {};
    SettleSession() = SettleSessionValues{};
    SettleFormDbTest::TearDown();
  }

  Money MoneyOf(const QString& sql, const Binds& binds) { return Money::fromVariant(db().scalar(sql, binds)); }
  QString TextOf(const QString& sql, const Binds& binds) { return db().scalar(sql, binds).toString().trimmed(); }

  // The stay settled at its discharge; its old settlement's number.
  qint64 SettledStay(const SettleStaySpec& s, qint64 docs) {
    testing::SeedSettleStay(db(), s);
    testing::SeedDocument(db(), s, {docs + 1, "20261203", {{1, "床位费", M("400"), 1, Money()}}});
    testing::SeedDocument(db(), s, {docs + 2, "20261204", {{2, "检查费", M("412.34"), 1, Money()}}});
    testing::SeedDeposit(db(), s, docs + 71, M("1000"));
    db().exec("update ZY_BRZHXX set YKZYE0 = 187.66 where BRID00 = :b", {{":b", s.patient}});
    db().exec("update ZY_BRXXB0 set BRZT00 = '3' where ZYID00 = :z", {{":z", s.stay}});
    db().exec("update ZY_FYMX00 set SFYDJ0 = '1', CXBZ00 = 'Z' where ZYID00 = :z", {{":z", s.stay}});
    // The reversed prescription (charged on the first document) and its
    // two reversals, the reversed order (on the second) and its reversal,
    // the drawn drug (on the first) and its return.
    const char* rx = "insert into YF_ZYCF00 (CFLSH0, ZYID00, BRID00, ZYH000, BRXM00, CFZJE0, CFZT00, BCCFH0, CZY000, "
                     "DJH000, SRRQ00, SRSJ00) values (:cf, :zy, :br, :zyh, :xm, :je, :zt, :bc, 1001, :dj, '20261205', "
                     "'08:00:00')";
    const Binds who{{":zy", s.stay}, {":br", s.patient}, {":zyh", s.inpatientNo}, {":xm", s.name}};
    auto with = [&who](Binds more) {
      Binds b = who;
      b.insert(b.end(), more.begin(), more.end());
      return b;
    };
    db().exec(rx, with({{":cf", docs + 11}, {":je", 40}, {":zt", "1"}, {":bc", QVariant()}, {":dj", docs + 1}}));
    for (qint64 cf : {docs + 12, docs + 13})
      db().exec(rx, with({{":cf", cf}, {":je", -20}, {":zt", "0"}, {":bc", docs + 11}, {":dj", QVariant()}}));
    const char* yj = "insert into YJ_YW0000 (YJDJH0, ZYID00, BRID00, XMMC00, ZJE000, CXDJH0, SFDJH0, KDRQ00, KDSJ00) "
                     "values (:yj, :zy, :br, 'CT', :je, :cx, :sf, '20261205', '10:00:00')";
    db().exec(yj, {{":yj", docs + 21}, {":zy", s.stay}, {":br", s.patient}, {":je", 30}, {":cx", QVariant()},
                   {":sf", docs + 2}});
    db().exec(yj, {{":yj", docs + 22}, {":zy", s.stay}, {":br", s.patient}, {":je", -30}, {":cx", docs + 21}, {":sf", 0}});
    const char* rq = "insert into YF_YZYPSQ (SQID00, ZYID00, ZYH000, BRXM00, YPMC00, YPZSL0, LSDJ00, CXBZ00, QLZT00, "
                     "CZY000, DJH000, YPQLPC, CXPCID, TQDJH0, SRRQ00, SRSJ00) values (:id, :zy, :zyh, :xm, '阿莫西林', "
                     ":sl, 2.5, :cx, :ql, 1001, :dj, :id, :cp, :id, '20261205', '12:00:00')";
    db().exec(rq, with({{":id", docs + 31}, {":sl", 4}, {":cx", "Z"}, {":ql", "1"}, {":dj", docs + 1}, {":cp", QVariant()}}));
    db().exec(rq, with({{":id", docs + 32}, {":sl", -2}, {":cx", "-"}, {":ql", "0"}, {":dj", QVariant()},
                        {":cp", docs + 31}}));
    db().commit();

    SettlementRun run;
    run.ZYID00 = s.stay;
    run.BRID00 = s.patient;
    run.JFLBID = s.account;
    run.inpatientNo = s.inpatientNo;
    run.patientName = s.name;
    run.patientSex = QStringLiteral("女");
    run.mode = run.modeOrig = kModeDischarge;
    run.CZBZ = QStringLiteral("1");
    run.JSZZRQ = QStringLiteral("20261231");
    run.settleType = kSettleSelfPay;
    run.FBBH00 = run.ViewFBBH00 = QString::number(s.fee);
    run.YBLB00 = s.insurance;
    run.YBZYH0 = QStringLiteral("0");
    run.withoutInsurer = true;
    run.depositReceipts = QString::number(docs + 71) + ",0";
    run.invoiceNo = QStringLiteral("0");
    run.PrintFormalInvoice = run.PrintPaperInvoice = QStringLiteral("N");
    Answers first;
    EXPECT_TRUE(ExecuteSettlement(db(), run, first)) << first.said.join(" | ").toStdString();
    // Its inpatient invoice, the paper its charge lines are listed by.
    db().exec("insert into ZY_PJSYQK (PJH000, PLBH00, PJXH00, FZPJH0, PJZT00, ZYID00, JZDH00) values (:pj, 3, :xh, :pj2, "
              "'0', :z, :n)",
              {{":pj", docs + 91}, {":xh", QStringLiteral("FP%1").arg(docs)}, {":pj2", docs + 91}, {":z", s.stay},
               {":n", run.settlementNo}});
    db().exec("update ZY_JZB000 set PJH000 = :pj where JZDH00 = :n", {{":pj", docs + 91}, {":n", run.settlementNo}});
    db().commit();
    return run.settlementNo;
  }

  SettleStaySpec SelfPay(qint64 n) {
    SettleStaySpec s = testing::NthStay(n, QStringLiteral("RS"));
    s.fee = 1;
    s.insurance = QStringLiteral("0");
    s.insuranceStayNo = QStringLiteral("0");
    s.cash = M("1000");
    s.transfer = Money();
    return s;
  }

  ResettleChoice ChoiceOf(const SettleStaySpec& s, qint64 settlement, std::vector<ApprovedItem> items) {
    ResettleChoice c;
    c.patient = s.patient;
    c.stay = s.stay;
    c.settlement = settlement;
    c.reason = QStringLiteral("重新结算");
    c.approver = QStringLiteral("李主任");
    c.items = std::move(items);
    return c;
  }

  // The approvals of the window as the cashier makes them.
  std::vector<ApprovedItem> Approve(const SettleStaySpec& s, const QStringList& kinds) {
    RefundApprovals a(1001, true);
    for (const QString& kind : kinds) {
      if (kind == kKindPrescription) EXPECT_FALSE(a.ApprovePrescription(db(), ReversingPrescriptions(db(), s.stay).row(0)).refused());
      if (kind == kKindOrder) EXPECT_FALSE(a.ApproveOrder(db(), ReversingOrders(db(), s.stay).row(0)).refused());
      if (kind == kKindDrugReturn) EXPECT_FALSE(a.ApproveDrugReturn(db(), WardDrugReturns(db(), s.stay).row(0)).refused());
      if (kind == QStringLiteral("检查费")) {
        const PickRows lines = InvoicedChargeLines(db(), s.patient, s.stay);
        for (int i = 0; i < lines.size(); ++i)
          if (lines.value(i, "XMMC00").toString() == kind) EXPECT_FALSE(a.ApproveCharge(db(), lines.row(i)).refused());
      }
    }
    db().commit();
    return a.items();
  }
};

// The approved items as a table: each re-settlement settles the corrected
// charges once, pays back the difference and leaves the books whole.
TEST_P(ResettleRunTest, ARefundedStayIsSettledAgainOverTheCorrectedCharges) {
  struct Case {
    const char* what;
    QStringList kinds;
    bool confirmFirst;  // approval confirmed as a step of its own
    const char* total;  // of the new settlement
    const char* due;    // paid back by it
    int refundLines;
    int awaitingAfter;  // reversed items still listed for approval
  };
  const std::vector<Case> cases = {
      {"nothing approved", {}, false, "812.34", "187.66", 0, 4},
      {"a charge line", {"检查费"}, false, "400", "600", 1, 4},
      {"a confirmed charge line", {"检查费"}, true, "400", "600", 1, 4},
      {"a prescription, an order and a drug return",
       {kKindPrescription, kKindOrder, kKindDrugReturn}, true, "737.34", "262.66", 4, 0},
  };
  qint64 n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ++n;
    const SettleStaySpec s = SelfPay(n);
    const qint64 old = SettledStay(s, 62000 + n * 100);
    ASSERT_NE(old, 0);
    std::vector<ApprovedItem> items = Approve(s, c.kinds);
    EXPECT_EQ(items.empty(), c.kinds.isEmpty());
    if (c.confirmFirst && !items.empty()) ASSERT_TRUE(ConfirmRefundApprovals(db(), items).isEmpty());
    Answers prompts;
    SettlementRun run;
    ASSERT_TRUE(RunResettlement(db(), ChoiceOf(s, old, items), prompts, &run)) << prompts.said.join(" | ").toStdString();
    EXPECT_FALSE(db().inTransaction());
    const qint64 fresh = run.settlementNo;
    const Binds now{{":n", fresh}};
    EXPECT_EQ(TextOf("select QXBZ00 from ZY_JZB000 where JZDH00 = :n", {{":n", old}}), "1");
    EXPECT_EQ(db().scalar("select CXJZDH from ZY_JZB000 where JZDH00 = :n", now).toLongLong(), old);
    EXPECT_EQ(MoneyOf("select BRZJE0 from ZY_JZB000 where JZDH00 = :n", now), M(c.total));
    EXPECT_EQ(MoneyOf("select XJYE00 + ZZYE00 from ZY_JZB000 where JZDH00 = :n", now), M(c.due));
    // What the cashier is told to pay back: the old settlement's 187.66
    // against the new one's, the counter-row of the old not read as its own.
    EXPECT_EQ(GetSettlementAmount(db(), s.stay, old, 0) - GetSettlementAmount(db(), s.stay, fresh, 1),
              M("187.66") - M(c.due));
    // Another stay's settlement, or another kind, reads nothing.
    EXPECT_EQ(GetSettlementAmount(db(), s.stay + 1000, fresh, 1), Money());
    EXPECT_EQ(GetSettlementAmount(db(), s.stay, fresh, 2), Money());
    EXPECT_EQ(db().scalar("select count(*) from ZY_FYMX00 where JZDH00 = :n and HJJE00 < 0", now).toInt(), c.refundLines);
    // Every approved item is refunded and none awaits a refund any more.
    EXPECT_EQ(ReversingPrescriptions(db(), s.stay).size() + ReversingOrders(db(), s.stay).size() +
                  WardDrugReturns(db(), s.stay).size(),
              c.awaitingAfter);
    // The old invoice is void; the new settlement has no paper of its own
    // here, so none of its lines is listed for refund.
    EXPECT_EQ(TextOf("select PJZT00 from ZY_PJSYQK where JZDH00 = :n", {{":n", old}}), "1");
    EXPECT_EQ(InvoicedChargeLines(db(), s.patient, s.stay).size(), 0);
    EXPECT_EQ(TextOf("select BRZT00 from ZY_BRXXB0 where ZYID00 = :z", {{":z", s.stay}}), "4");
    testing::ExpectBooksAgree(db(), s);
    // The cashier's money of the day: what the old settlement paid back and
    // what the new one pays back, nothing counted twice.
    EXPECT_EQ(-MoneyOf("select coalesce(sum(JFJE00), 0) from ZY_BRJFB0 where BRID00 = :b and JFLBID = 0",
                       {{":b", s.patient}}),
              M(c.due));
  }
}

// A stay whose baby was settled apart: the difference of the two
// settlements goes through the deposit account. The new settlement gives
// back what the old one gave (187.66), so the cashier is told no amount;
// money back is paid out as a deposit refund on its paper or kept in the
// account, money owed is paid in as a deposit on its paper. The books hold
// and the cash that crossed the desk is what the patient got.
TEST_P(ResettleRunTest, TheDifferenceGoesThroughTheDepositAccount) {
  struct Case {
    const char* what;
    const char* keepInAccount;  // ZY_BRCXTHXJSFCRZH
    bool refundLine;            // the 412.34 line approved; else a charge of 50.00 added
    const char* back;           // AD_TCJE00
    int paperKind;              // of the movement's paper; 0 none
    const char* cashOut;        // to the patient over both settlements
    const char* kept;           // left in the account
  };
  const std::vector<Case> cases = {
      {"money back paid out as a deposit refund", "N", true, "412.34", 4, "600", "0"},
      {"money back kept in the account", "Y", true, "412.34", 0, "187.66", "412.34"},
      {"money owed paid in as a deposit", "N", false, "-50", 8, "137.66", "0"},
      {"money owed with the account keeping refunds", "Y", false, "-50", 8, "137.66", "0"},
  };
  qint64 n = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ++n;
    testing::SetSystemParam(db(), "ZY_BRCXTHXJSFCRZH", c.keepInAccount);
    const SettleStaySpec s = SelfPay(n);
    const qint64 docs = 64000 + n * 100;
    const qint64 old = SettledStay(s, docs);
    ASSERT_NE(old, 0);
    EXPECT_FALSE(BabySettledSeparately(db(), s.stay));
    // The baby's own settlement, of nothing here.
    db().exec("insert into ZY_JZB000 (JZDH00, ZYID00, BRID00, JFLBID, YEXM00, QXBZ00, CXJZDH) values (:n, :z, :b, :j,"
              " '孙丽之女', '0', 0)",
              {{":n", docs + 99}, {":z", s.stay}, {":b", s.patient}, {":j", s.account}});
    db().commit();
    EXPECT_TRUE(BabySettledSeparately(db(), s.stay));
    std::vector<ApprovedItem> items;
    if (c.refundLine) {
      items = Approve(s, {"检查费"});
    } else {
      // Charged after the settlement: the pre-deducted balance takes it off
      // as charge entry does.
      testing::SeedDocument(db(), s, {docs + 3, "20261206", {{3, "化验费", M("50"), 1, Money()}}});
      db().exec("update ZY_BRZHXX set YKZYE0 = YKZYE0 - 50 where BRID00 = :b", {{":b", s.patient}});
      db().commit();
    }
    ResettleChoice choice = ChoiceOf(s, old, items);
    choice.refundAsDeposit = true;
    Answers prompts;
    SettlementRun run;
    ResettleDepositReturn returned;
    ASSERT_TRUE(RunResettlement(db(), choice, prompts, &run, &returned)) << prompts.said.join(" | ").toStdString();
    const qint64 fresh = run.settlementNo;
    EXPECT_EQ(returned.amount, M(c.back));
    ASSERT_NE(returned.document, 0);
    // Nothing left to collect or pay back through the settlement.
    EXPECT_EQ(GetSettlementAmount(db(), s.stay, old, 0) - GetSettlementAmount(db(), s.stay, fresh, 1), Money());
    EXPECT_EQ(MoneyOf("select XJYE00 + ZZYE00 from ZY_JZB000 where JZDH00 = :n", {{":n", fresh}}), M("187.66"));
    // The movement's paper, when it crossed the desk.
    const Binds b{{":b", s.patient}};
    EXPECT_EQ(db().scalar("select count(*) from ZY_PJSYQK where BRID00 = :b and PLBH00 in (4, 8)", b).toInt(),
              c.paperKind == 0 ? 0 : 1);
    if (c.paperKind != 0)
      EXPECT_EQ(db().scalar("select C.PLBH00 from ZY_BRJFB0 A, ZY_PJSYQK C where A.PJH000 = C.PJH000 and A.DJH000 = :d",
                            {{":d", returned.document}})
                    .toInt(),
                c.paperKind);
    testing::ExpectBooksAgree(db(), s);
    EXPECT_EQ(MoneyOf("select ZYE000 from ZY_BRZHXX where BRID00 = :b and JFLBID = 2", b), M(c.kept));
    EXPECT_EQ(-MoneyOf("select coalesce(sum(JFJE00), 0) from ZY_BRJFB0 where BRID00 = :b and DJH000 <> :seed",
                       {{":b", s.patient}, {":seed", docs + 71}}),
              M(c.cashOut));
  }
  testing::SetSystemParam(db(), "ZY_BRCXTHXJSFCRZH", "N");
}

// The bill services of the old invoice: its electronic bill is voided in
// the re-settlement's transaction before the new one is issued (a refusal
// books nothing); the non-tax platform is told the old invoice void, then
// the new one printed (a refused void is said and nothing more is sent,
// the re-settlement stays).
TEST_P(ResettleRunTest, TheOldInvoiceIsVoidAtTheBillServicesBeforeTheNewIsIssued) {
  const auto script = [&](const char* file, const char* section, const char* key, const char* value) {
    IniFile::writeValue(QDir(programDir()).filePath(QString::fromLatin1(file)), QString::fromLatin1(section),
                        QString::fromLatin1(key), QString::fromUtf8(value));
  };
  const auto calls = [&](const char* file) {
    QFile f(QDir(programDir()).filePath(QString::fromLatin1(file)));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts) : QStringList();
  };
  struct Case {
    const char* what;
    int billState;         // -1: no electronic bills
    const char* nonTax;    // NonTaxBillOn
    const char* result;    // the service's answer
    bool settled;
    const char* file;
    QStringList sent;      // what each call carries, in order
    const char* said;      // told the cashier; "" nothing asked for
  };
  const std::vector<Case> cases = {
      {"the electronic bill", 0, "", "0", true, "ebill_calls.txt", {"|2|1|", "|0|1|"}, ""},
      {"the electronic bill in emergency mode", 1, "", "0", true, "ebill_calls.txt", {"|12|1|", "|1|1|"}, ""},
      {"the electronic bill's void refused", 0, "", "5", false, "ebill_calls.txt", {"|2|1|"},
       "新财政发票作废失败(返回值5),本次重新结算未保存!"},
      {"the non-tax platform", -1, "Y", "0", true, "nontax_calls.txt", {"|100009|重新结算作废|FP", "|100048|重新结算打印|"}, ""},
      {"the non-tax void refused", -1, "M", "3", true, "nontax_calls.txt", {"|100009|重新结算作废|FP"},
       "重新结算作废发票错误:票据号不存在"},
  };
  qint64 n = 50;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ++n;
    for (const char* f : {"ebill_calls.txt", "nontax_calls.txt"}) QFile::remove(QDir(programDir()).filePath(f));
    const SettleStaySpec s = SelfPay(n);
    const qint64 docs = 65000 + n * 100;
    const qint64 old = SettledStay(s, docs);
    ASSERT_NE(old, 0);
    if (c.billState >= 0) {
      setLoginIni("EBILL", "STANDIN", "ebill.ini");
      script("ebill.ini", "CALL", "RESULT", c.result);
    }
    if (*c.nonTax) {
      Session().NonTaxBillOn = QString::fromLatin1(c.nonTax);
      setLoginIni("NONTAX", "STANDIN", "nontax.ini");
      script("nontax.ini", "SEND", "RESULT", c.result);
      script("nontax.ini", "SEND", "ERROR", "票据号不存在");
    }
    ResettleChoice choice = ChoiceOf(s, old, Approve(s, {"检查费"}));
    choice.billState = c.billState;
    Answers prompts;
    messages.clear();
    EXPECT_EQ(RunResettlement(db(), choice, prompts), c.settled) << prompts.said.join(" | ").toStdString();
    EXPECT_FALSE(db().holdsWrites());
    const QStringList made = calls(c.file);
    ASSERT_EQ(made.size(), c.sent.size()) << made.join("\n").toStdString();
    for (int i = 0; i < made.size(); ++i) EXPECT_TRUE(made[i].contains(c.sent[i])) << made[i].toStdString();
    // The void names the old settlement and its invoice's number.
    EXPECT_TRUE(made[0].contains(QStringLiteral("|%1|").arg(old))) << made[0].toStdString();
    EXPECT_TRUE(made[0].contains(QStringLiteral("FP%1").arg(docs))) << made[0].toStdString();
    if (*c.said)
      EXPECT_TRUE(prompts.said.join("|").contains(QString::fromUtf8(c.said)) || messages.sawText(QString::fromUtf8(c.said)))
          << prompts.said.join(" | ").toStdString() << messages.texts().join(" | ").toStdString();
    EXPECT_EQ(TextOf("select coalesce(QXBZ00, '0') from ZY_JZB000 where JZDH00 = :n", {{":n", old}}),
              c.settled ? "1" : "0");
    testing::ExpectBooksAgree(db(), s);
    Session().NonTaxBillOn.clear();
    for (const char* section : {"EBILL", "NONTAX"}) setLoginIni(section, "STANDIN", "");
  }
}

// 重新结算(&Q) at the window on a stay whose baby was settled apart: the
// cashier is asked whether the money goes through the deposit account,
// unless ZY_BRCXTHXJSFCRZH answers for him. Through it, the deposit paper of
// the money paid back (退预交金) or paid in reaches the PDF printer; else
// the amount to pay out or collect is told. After the commit the invoicing
// system voids the old invoice's number.
TEST_P(ResettleRunTest, TheWindowAsksHowTheDifferenceGoesAndPrintsItsPaper) {
  if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) GTEST_SKIP() << "poppler-utils missing";
  RegisterSettlementForms();
  const SessionState saved = Session();
  const std::unique_ptr<QTemporaryDir> out = printing::testing::CleanTempDir();
  printing::testing::InstallShippedLayouts(programDir());
  printing::SetReceiptPrintSink(nullptr);
  testing::SetSystemParam(db(), "ZY_CXJSSFSPYCXJSFKCL", "Y");
  struct Case {
    const char* what;
    const char* keepInAccount;  // ZY_BRCXTHXJSFCRZH
    bool refundLine;            // the 412.34 line approved; else a charge of 50.00 added
    std::vector<bool> answers;  // to the questions: the invoice number renewed, then the deposit account
    const char* told;           // the amount to pay out or collect; "" none
    const char* printed;        // on the deposit paper; "" none
    bool invoicing;             // the invoicing system on
  };
  const std::vector<Case> cases = {
      {"money back through the deposit account", "N", true, {true}, "", "412.34", false},
      {"money back paid out with the settlement", "N", true, {false}, "请退还病人现金:412.34元", "", false},
      {"money owed, the setting answers", "Y", false, {}, "", "50.00", false},
      {"the invoicing system voids the old number", "N", false, {true, false}, "请向病人补收现金:50.00元", "", true},
  };
  qint64 n = 70;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ++n;
    testing::SetSystemParam(db(), "ZY_BRCXTHXJSFCRZH", c.keepInAccount);
    testing::SetSystemParam(db(), "ZY_SFQYCZPJKPJK", c.invoicing ? "Y" : "N");
    testing::SetSystemParam(db(), "ZY_KP_ZYFPDYPLBH", "3");
    Params().ParamSFQYCZPJKPJK = Params().InvoicingSystemOn = c.invoicing ? QStringLiteral("Y") : QStringLiteral("N");
    QFile::remove(QDir(programDir()).filePath("kpjk_calls.txt"));
    if (c.invoicing) {
      printing::InstallInvoicingLink();
      setLoginIni("KPJK", "STANDIN", "kpjk.ini");
      for (const auto& [section, key, value] : {std::tuple{"CONNECT", "RESULT", "1"}, {"NUMBER", "CURRENT", "00000001"},
                                                {"ISSUE", "REPLY", "开票成功"}, {"VOID", "REPLY", "作废成功"}})
        IniFile::writeValue(QDir(programDir()).filePath("kpjk.ini"), section, key, QString::fromUtf8(value));
    }
    const QString printer = out->filePath(QString::number(n));
    Session().DefaultPrinterName = QStringLiteral("pdf:") + printer;
    SetDefaultPrinter(Session().DefaultPrinterName, true);
    const SettleStaySpec s = SelfPay(n);
    const qint64 docs = 67000 + n * 100;
    const qint64 old = SettledStay(s, docs);
    ASSERT_NE(old, 0);
    db().exec("insert into ZY_JZB000 (JZDH00, ZYID00, BRID00, JFLBID, YEXM00, QXBZ00, CXJZDH) values (:n, :z, :b, :j,"
              " '孙丽之女', '0', 0)",
              {{":n", docs + 99}, {":z", s.stay}, {":b", s.patient}, {":j", s.account}});
    db().commit();
    if (c.refundLine) {
      EXPECT_TRUE(ConfirmRefundApprovals(db(), Approve(s, {"检查费"})).isEmpty());
    } else {
      testing::SeedDocument(db(), s, {docs + 3, "20261206", {{3, "化验费", M("50"), 1, Money()}}});
      db().exec("update ZY_BRZHXX set YKZYE0 = YKZYE0 - 50 where BRID00 = :b", {{":b", s.patient}});
    }
    db().commit();

    auto* f = qobject_cast<TfrmZYSF_FYXX00_CXJS00*>(CreateRegisteredForm("TfrmZYSF_FYXX00_CXJS00"));
    ASSERT_NE(f, nullptr);
    SetFormMode("TfrmZYSF_FYXX00_CXJS00", f, QStringLiteral("重新结算"));
    f->TakeFinderStay({{"ZYID00", s.stay}, {"BRID00", s.patient}, {"ZYH000", s.inpatientNo}, {"XM0000", s.name}});
    f->LoadCXJSPatient(s.patient);
    f->show();
    // Without the invoicing system the hospital's invoice is not asked for;
    // with it, the number typed is renewed to the cashier's next.
    f->edFPH000->setVisible(c.invoicing);
    f->edFPH000->setText(QStringLiteral("00000777"));
    messages.clear();
    messages.yesNoAnswers = {c.answers.begin(), c.answers.end()};
    his::testing::DialogAnswerer answerer;
    answerer.answer({his::testing::DialogAnswerer::accept, [](QDialog* d) {
                       d->findChild<QComboBox*>("edTKYY00")->setCurrentText(QStringLiteral("重新结算"));
                       d->findChild<QLineEdit*>("edTKSHR0")->setText(QStringLiteral("李主任"));
                       d->findChild<QPushButton*>("BtnConfirm")->click();
                     }});
    QPointer<TfrmZYSF_FYXX00_CXJS00> window = f;
    f->btnOKClick();
    answerer.stop();
    EXPECT_TRUE(window.isNull() || !window->isVisible()) << messages.texts().join(" | ").toStdString();
    delete window.data();
    const QStringList said = messages.texts();
    const QString all = said.join(" | ");
    EXPECT_EQ(said.contains(QStringLiteral("是否将病人的退款金额以预交款方式退出!")), *c.keepInAccount == 'N')
        << all.toStdString();
    // The window's own prompt of the deposit paper (the settlement's cash
    // slip says its own).
    EXPECT_EQ(said.count(QStringLiteral("请放入住院退预交金票据!")) + said.count(QStringLiteral("请放入住院预交金票据!")),
              *c.printed ? 1 : 0)
        << all.toStdString();
    if (*c.told)
      EXPECT_TRUE(all.contains(QString::fromUtf8(c.told))) << all.toStdString();
    else
      EXPECT_FALSE(all.contains(QStringLiteral("重新结算操作成功"))) << all.toStdString();
    const qint64 fresh =
        db().scalar("select JZDH00 from ZY_JZB000 where CXJZDH = :o", {{":o", old}}).toLongLong();
    ASSERT_NE(fresh, 0) << all.toStdString();
    testing::ExpectBooksAgree(db(), s);
    const QStringList pdfs = QDir(printer).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    if (c.invoicing) {
      // The new invoice goes to the invoicing system, not to the printer.
      EXPECT_TRUE(pdfs.isEmpty()) << pdfs.join(' ').toStdString();
    } else if (*c.printed) {
      ASSERT_EQ(pdfs.size(), 1) << all.toStdString();
      QProcess p;
      p.start(QStringLiteral("pdftotext"), {QDir(printer).filePath(pdfs[0]), QStringLiteral("-")});
      ASSERT_TRUE(p.waitForFinished(30000));
      const QString pdf = QString::fromUtf8(p.readAllStandardOutput());
      EXPECT_TRUE(pdf.contains(s.name)) << pdf.toStdString();
      EXPECT_TRUE(pdf.contains(QString::fromLatin1(c.printed))) << pdf.toStdString();
    } else {
      EXPECT_TRUE(pdfs.isEmpty()) << pdfs.join(' ').toStdString();
    }
    QFile kp(QDir(programDir()).filePath("kpjk_calls.txt"));
    const QString voided = kp.open(QIODevice::ReadOnly) ? QString::fromUtf8(kp.readAll()) : QString();
    // The old number is void once the new invoice was issued, after the commit.
    const int issued = voided.indexOf(QStringLiteral("PZrPj|"));
    const int voidAt = voided.indexOf(QStringLiteral("PDelPj|票据类型=3|"));
    EXPECT_EQ(voidAt >= 0 && voided.mid(voidAt).section('\n', 0, 0).endsWith(QStringLiteral("FP%1").arg(docs)), c.invoicing)
        << voided.toStdString();
    if (c.invoicing) EXPECT_TRUE(issued >= 0 && issued < voidAt) << voided.toStdString();
    setLoginIni("KPJK", "STANDIN", "");
    printing::SetInvoicingSystem(nullptr);
    Services().invoicingDisconnect = {};
    Services().invoicingStatusText = {};
  }
  Params().ParamSFQYCZPJKPJK = Params().InvoicingSystemOn = QStringLiteral("N");
  Session() = saved;
}

// What refuses a re-settlement stops it before anything is written: the
// settlement settled again already, an item another desk refunded meanwhile.
TEST_P(ResettleRunTest, ARefusedResettlementWritesNothing) {
  const SettleStaySpec s = SelfPay(7);
  const qint64 old = SettledStay(s, 63000);
  const std::vector<ApprovedItem> items = Approve(s, {"检查费"});
  Answers prompts;
  SettlementRun run;
  ASSERT_TRUE(RunResettlement(db(), ChoiceOf(s, old, items), prompts, &run));
  const qint64 fresh = run.settlementNo;
  const auto counts = [&] {
    return QStringList{TextOf("select count(*) from ZY_JZB000 where BRID00 = :b", {{":b", s.patient}}),
                       TextOf("select count(*) from ZY_FYMX00 where ZYID00 = :z", {{":z", s.stay}}),
                       TextOf("select count(*) from ZY_BRJFB0 where BRID00 = :b", {{":b", s.patient}}),
                       TextOf("select QXBZ00 from ZY_JZB000 where JZDH00 = :n", {{":n", fresh}})};
  };
  const QStringList before = counts();

  struct Case {
    const char* what;
    qint64 settlement;
    std::vector<ApprovedItem> items;
    QString said;
  };
  const std::vector<Case> cases = {
      {"the old settlement again", old, {}, "该结算记录已经取消或重新结算,不能再重新结算!"},
      {"a line refunded meanwhile", fresh, items, "该费用明细已退款或不是收费处登记的已结算费用,不能退款!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Answers again;
    EXPECT_FALSE(RunResettlement(db(), ChoiceOf(s, c.settlement, c.items), again));
    ASSERT_FALSE(again.said.isEmpty());
    EXPECT_TRUE(again.said.first().startsWith(c.said)) << again.said.join(" | ").toStdString();
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(counts(), before);
  }
  testing::ExpectBooksAgree(db(), s);
}

// A re-settlement's refund lines come after the stay and its account: with
// the stay held by another desk (a cancel, a refund, a second re-settlement),
// it waits holding neither the account nor a line, so the two queue.
TEST_P(ResettleRunTest, TheRefundLinesOfAResettlementComeAfterTheStayAndItsAccount) {
  if (engine() != Engine::PostgreSQL) GTEST_SKIP() << "row locks between workstations";
  const SettleStaySpec s = SelfPay(9);
  const qint64 old = SettledStay(s, 65000);
  const ResettleChoice choice = ChoiceOf(s, old, Approve(s, {"检查费"}));
  db().commit();
  LockStayMoney(db(), s.stay);
  const QString myPid = db().sessionId();
  std::atomic<bool> finished{false};
  QString refused = QStringLiteral("<not run>");
  std::thread other([&] {
    his::testing::OnWorkstation(db().settings(), "desk2", [&](Database& conn) {
      TransactionGuard tx(conn);
      refused = BookResettlementRefunds(conn, choice, conn.nextVal(QStringLiteral("SQ_ZY_BRJFB0_DJH000")));
      tx.rollback();
    });
    finished = true;
  });
  EXPECT_TRUE(his::testing::OneWorkstationWaitsOnALock(db().settings(), myPid, 20000));
  EXPECT_FALSE(finished.load());
  EXPECT_NO_THROW(db().select("select XJYE00 from ZY_BRZHXX where BRID00 = :b for update nowait", {{":b", s.patient}})
                      .finish());
  EXPECT_NO_THROW(db().select("select MXID00 from ZY_FYMX00 where ZYID00 = :z for update nowait", {{":z", s.stay}})
                      .finish());
  db().rollback();
  other.join();
  EXPECT_EQ(refused, QString());
}

// Two desks on one settlement: the second desk's run was prepared before the
// first re-settled; it is told, and nothing is settled twice.
TEST_P(ResettleRunTest, OfTwoDesksResettlingOneSettlementOneDoes) {
  const SettleStaySpec s = SelfPay(8);
  const qint64 old = SettledStay(s, 64000);
  std::unique_ptr<Database> desk2 = openSecondConnection("resettle_run_desk2");
  QString refused;
  std::optional<SettlementRun> second = ResettlementRun(*desk2, ChoiceOf(s, old, {}), &refused);
  ASSERT_TRUE(second.has_value()) << refused.toStdString();
  Answers first;
  ASSERT_TRUE(RunResettlement(db(), ChoiceOf(s, old, {}), first));
  Answers told;
  EXPECT_FALSE(ExecuteSettlement(*desk2, *second, told));
  EXPECT_TRUE(told.said.join(" | ").contains("该结算记录已经取消或重新结算,不能再重新结算!"))
      << told.said.join(" | ").toStdString();
  EXPECT_FALSE(desk2->inTransaction());
  EXPECT_EQ(db().scalar("select count(*) from ZY_JZB000 where BRID00 = :b and coalesce(QXBZ00, '0') <> '1'",
                        {{":b", s.patient}}).toInt(),
            1);
  testing::ExpectBooksAgree(db(), s);
}

// The booking finds other charges than the run read (a charge written in
// between): it refuses, rolls its work back and the old settlement stands.
TEST_P(ResettleRunTest, ChargesChangedSinceTheRunReadThemStopTheBooking) {
  const SettleStaySpec s = SelfPay(9);
  const qint64 old = SettledStay(s, 65000);
  QString refused;
  std::optional<SettlementRun> run = ResettlementRun(db(), ChoiceOf(s, old, Approve(s, {"检查费"})), &refused);
  ASSERT_TRUE(run.has_value()) << refused.toStdString();
  int calls = 0;
  const auto first = run->rebook;
  run->rebook = [&calls, first, &s](Database& d) {
    const QString r = first(d);
    // A charge entered at another desk before the booking.
    if (++calls == 2) {
      d.exec("insert into ZY_BRFY00 (DJH000, ZYID00, BRID00, ZYH000, XM0000, JFLBID, FBBH00, JZDH00, HJJE00, ZFJE00, "
             "JZJE00, GFJE00, CZRQ00) values (65099, :z, :b, :zyh, :xm, 2, 1, 0, 50, 50, 0, 0, '20261206')",
             {{":z", s.stay}, {":b", s.patient}, {":zyh", s.inpatientNo}, {":xm", s.name}});
      d.exec("insert into ZY_FYMX00 (MXID00, DJH000, ZYID00, BRID00, ZYH000, XMBH00, XMMC00, XMDJ00, XMSL00, HJJE00, "
             "ZFJE00, JZJE00, GFJE00, JZDH00, CZRQ00) values (965099, 65099, :z, :b, :zyh, 1, '床位费', 50, 1, 50, 50, 0, "
             "0, 0, '20261206')",
             {{":z", s.stay}, {":b", s.patient}, {":zyh", s.inpatientNo}});
    }
    return r;
  };
  Answers prompts;
  EXPECT_FALSE(ExecuteSettlement(db(), *run, prompts));
  EXPECT_TRUE(prompts.said.join(" | ").contains("重新结算的费用已发生变化")) << prompts.said.join(" | ").toStdString();
  EXPECT_FALSE(db().inTransaction());
  EXPECT_EQ(TextOf("select coalesce(QXBZ00, '0') from ZY_JZB000 where JZDH00 = :n", {{":n", old}}), "0");
  EXPECT_EQ(db().scalar("select count(*) from ZY_JZB000 where BRID00 = :b", {{":b", s.patient}}).toInt(), 1);
  EXPECT_EQ(TextOf("select CXBZ00 from ZY_FYMX00 where ZYID00 = :z and XMMC00 = '检查费'", {{":z", s.stay}}), "Z");
  testing::ExpectBooksAgree(db(), s);
}

// The run reads the corrected totals over the refunds and the old
// settlement taken back, leaving its charge lines alone: the documents, the
// account and the deposits read the same as over the booking's own work.
TEST_P(ResettleRunTest, TheRunReadsOverTheRefundsWhatTheBookingWillFind) {
  const std::vector<QStringList> approvals = {
      {}, {"检查费"}, {kKindPrescription, kKindOrder, kKindDrugReturn}};
  qint64 n = 20;
  for (const QStringList& kinds : approvals) {
    SCOPED_TRACE(kinds.join(',').toStdString());
    ++n;
    const SettleStaySpec s = SelfPay(n);
    const qint64 old = SettledStay(s, 62000 + n * 100);
    const ResettleChoice choice = ChoiceOf(s, old, Approve(s, kinds));
    QString refused;
    const std::optional<SettlementRun> run = ResettlementRun(db(), choice, &refused);
    ASSERT_TRUE(run.has_value()) << refused.toStdString();
    struct Read {
      SettleTotals totals;
      Money accountCash, accountTotal;
      MoneyDueBack deposits;
      int linesOpen = 0;
    };
    const auto readOver = [&](bool lines) {
      Read r;
      TransactionGuard work(db());
      EXPECT_TRUE(BookResettlementRefunds(db(), choice, 62000 + n * 100 + 50, lines).isEmpty());
      r.totals = SumUnsettledCharges(db(), run->Scope());
      const Binds who{{":b", s.patient}, {":j", s.account}};
      r.accountCash = MoneyOf("select XJYE00 from ZY_BRZHXX where BRID00 = :b and JFLBID = :j", who);
      r.accountTotal = MoneyOf("select ZYE000 from ZY_BRZHXX where BRID00 = :b and JFLBID = :j", who);
      r.deposits = DueBackBeforeBooking(db(), s.patient, s.account, run->depositReceipts, Money(), QString(), Money());
      r.linesOpen = db().scalar("select count(*) from ZY_FYMX00 where ZYID00 = :z and JZDH00 = 0", {{":z", s.stay}}).toInt();
      work.rollback();
      return r;
    };
    const Read full = readOver(true), totalsOnly = readOver(false);
    EXPECT_EQ(totalsOnly.totals.total, full.totals.total);
    EXPECT_EQ(totalsOnly.totals.cash, full.totals.cash);
    EXPECT_EQ(totalsOnly.totals.first, full.totals.first);
    EXPECT_EQ(totalsOnly.totals.last, full.totals.last);
    EXPECT_EQ(totalsOnly.accountCash, full.accountCash);
    EXPECT_EQ(totalsOnly.accountTotal, full.accountTotal);
    EXPECT_EQ(totalsOnly.deposits.cash, full.deposits.cash);
    EXPECT_EQ(totalsOnly.deposits.transfer, full.deposits.transfer);
    // The old settlement's two lines reopened only by the booking's work.
    EXPECT_EQ(full.linesOpen - totalsOnly.linesOpen, 2);
    EXPECT_EQ(TextOf("select coalesce(QXBZ00, '0') from ZY_JZB000 where JZDH00 = :n", {{":n", old}}), "0");
  }
}

HIS_INSTANTIATE_DB_TEST(ResettleRunTest);

}  // namespace
}  // namespace his::settlement
