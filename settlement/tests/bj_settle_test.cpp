// The health-care settlement (type "3") on the settlement form with the
// insurance client simulator on the ordinary and the health-care scheme's
// folders, both engines: the ordinary insurer settles, the scheme registers
// the stay (once) and settles what the first left, and the sum is booked in
// one transaction; a failure after the first stage takes back what the
// insurers settled, the scheme's first, and leaves nothing here.
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <deque>
#include <gtest/gtest.h>
#include <thread>

#include "cashier/ebill_service.h"
#include "cashier/nontax_service.h"
#include "core/db/stored_proc.h"
#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "insurance/devices/bank_pos_terminal.h"
#include "insurance/devices/payer_libraries.h"
#include "insurance/yb_exchange.h"
#include "insurance/yb_wait_form.h"
#include "settlement/bj_settle_stage.h"
#include "settlement/settle_engine.h"
#include "settlement/refund_split_form.h"
#include "settlement/resettle_run.h"
#include "settlement/settle_form.h"
#include "settlement/settle_session.h"
#include "settlement/tests/settle_test_support.h"
#include "testing/dialog_answerer.h"
#include "testing/insurance_sim_process.h"
#include "testing/test_paths.h"
#include "testing/workstations.h"

namespace his::settlement {
namespace {

using testing::SettleStaySpec;

Money M(const char* text) { return *Money::parse(QString::fromLatin1(text)); }

class HealthCareSettleTest : public testing::SettleFormDbTest {
 protected:
  void SetUp() override {
    SettleFormDbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    saved = Session();
    // The bill state a case sets stays with the program's settlement
    // session: put back, or a later test finds the bill service in use.
    savedBill = SettleSession().CallBillInfo;
    ybDir = root.path() + "/yb";
    nhDir = root.path() + "/nh";
    bjDir = root.path() + "/bj";
    for (const QString& d : {ybDir, nhDir, bjDir}) QDir().mkpath(d);
    Session().YBExchangeDir = ybDir;
    Session().YBExchangeDirOrig = ybDir;
    Session().NHExchangeDir = nhDir;
    Session().BJExchangeDir = bjDir;
    Session().YBInterfaceKind.clear();
    insurance::YB() = insurance::YBExchangeValues{};
    insurance::XFBXReplyValues() = insurance::XFBXReply{};
    testing::SetSystemParam(db(), "ZY_SFBCYBJKRZ", "Y");
    sim = std::make_unique<his::testing::InsuranceSimProcess>(his::testing::InsuranceSimProgram(),
                                                              root.path() + "/script.txt");
  }
  void TearDown() override {
    answerer.stop();
    sim.reset();
    if (!IsSkipped()) {
      Session() = saved;
      SettleSession().CallBillInfo = savedBill;
    }
    SettleFormDbTest::TearDown();
  }
  void StartSim(const QStringList& script) { sim->Start({ybDir, nhDir}, script, 120, {bjDir}); }

  // An insured stay of 812.34 in two documents with 1000.00 of cash
  // deposits, the ward's discharge notice given; `bj` its serial with the
  // scheme ("" none yet).
  // `card` of the 1000.00 paid on a bank card through the terminal (deposit
  // 73500 + n).
  SettleStaySpec Stay(qint64 n, const QString& bj = QString(), const Money& card = Money()) {
    SettleStaySpec s = testing::NthStay(n, "BJ");
    s.cash = M("1000") - card;
    s.transfer = card;
    testing::SeedSettleStay(db(), s);
    const qint64 docs = 63000 + n * 10;
    testing::SeedDocument(db(), s, {docs + 1, "20261203", {{1, "床位费", M("400"), 1, Money()}}});
    testing::SeedDocument(db(), s, {docs + 2, "20261204", {{2, "检查费", M("412.34"), 1, Money()}}});
    testing::SeedDeposit(db(), s, 73000 + n, s.cash);
    if (!card.isZero()) {
      terminal = std::make_unique<insurance::StandInBankTerminal>(root.path() + "/pos.ini");
      testing::SeedCardDeposit(db(), s, *terminal, 73500 + n, card);
    }
    db().exec("update ZY_BRZHXX set YKZYE0 = 187.66 where BRID00 = :b", {{":b", s.patient}});
    db().exec("update ZY_BRXXB0 set BRZT00 = '3', BJZYH0 = :bj where ZYID00 = :z",
              {{":z", s.stay}, {":bj", bj.isEmpty() ? QVariant() : QVariant(bj)}});
    db().exec("update BM_BRXXB0 set SFBJ00 = '1' where BRID00 = :b", {{":b", s.patient}});
    db().commit();
    return s;
  }

  // The health-care settlement on the form, the cashier's inputs before the
  // request cancelled, the wait windows running.
  // `answers`: the dialogs' answers in place of those (a wait window must be
  // left to run); `type` the settlement type.
  bool Settle(const SettleStaySpec& s, std::deque<his::testing::DialogAnswerer::Answer> answers = {},
              const QString& type = kSettleHealthCare) {
    auto f = testing::OpenSettleForm(s);
    SettleSession().PrintFormalInvoice = QStringLiteral("N");
    SettleSession().CallBillInfo.PrintPaperInvoice = QStringLiteral("N");
    SettleSession().CallBillInfo.BillState = billState;
    const qint64 n = s.stay - 800001;
    f->YJJReceipts = QString::number(73000 + n) + (terminal ? "," + QString::number(73500 + n) : QString()) + ",0";
    const his::testing::DialogAnswerer::Answer leave = [](QDialog*) {};
    if (answers.empty())
      answers = {his::testing::DialogAnswerer::reject, his::testing::DialogAnswerer::reject, leave, leave, leave,
                 leave, leave};
    answerer.answer(answers);
    const bool settled = f->ExecuteSettlement(type);
    answerer.stop();
    EXPECT_FALSE(db().inTransaction()) << "a transaction is left open after the run";
    settlement = f->JZDH00;
    formBJZYH0 = f->BJZYH0;
    confirmAgain = f->BtnConfirm->isEnabled();
    return settled;
  }

  // The requests the simulator took, each as "folder section".
  QStringList Taken() {
    QStringList out;
    for (const auto& t : sim->TakenRequests()) {
      const QString dir = QDir(t.dir).dirName();
      out << dir + " " + t.lines.value(0);
    }
    return out;
  }
  Money MoneyOf(const QString& sql, const Binds& binds = {}) { return Money::fromVariant(db().scalar(sql, binds)); }
  int Count(const QString& sql, const Binds& binds = {}) { return db().scalar(sql, binds).toInt(); }

  QTemporaryDir root;
  QString ybDir, nhDir, bjDir;
  SessionState saved;
  his::testing::DialogAnswerer answerer;
  std::unique_ptr<his::testing::InsuranceSimProcess> sim;
  qint64 settlement = 0;
  QString formBJZYH0;
  bool confirmAgain = false;
  int billState = -1;
  CallBillRecord savedBill;
  std::unique_ptr<insurance::StandInBankTerminal> terminal;
};

// The ordinary insurer pays 600 from its fund, the scheme 150 of the 212.34
// it left: one settlement books the fund's 750, the scheme's 150 as YBYL27
// and the patient's 62.34, with a reply row of each insurer in the ledger.
TEST_P(HealthCareSettleTest, BothInsurersSettleAndTheSumIsBookedOnce) {
  StartSim({"next ok jjzfe0=600.00 zhzfe0=0.00 grzfe0=212.34 bcbxf0=600.00",
            "next ok",  // the scheme's registration
            "next ok jjzfe0=150.00 zhzfe0=0.00 grzfe0=62.34 bcbxf0=150.00", "* ok"});
  const SettleStaySpec s = Stay(1);
  ASSERT_TRUE(Settle(s)) << messages.texts().join('\n').toStdString();
  EXPECT_EQ(Taken(), (QStringList{"yb [zysf]", "bj [rydj]", "bj [zysf]", "yb [cydj]"}));
  const Binds jz{{":n", settlement}};
  EXPECT_EQ(Count("select count(*) from ZY_JZB000 where BRID00 = :b", {{":b", s.patient}}), 1);
  EXPECT_EQ(MoneyOf("select TCJJZF from ZY_JZB000 where JZDH00 = :n", jz), M("750"));
  EXPECT_EQ(MoneyOf("select YBYL27 from ZY_JZB000 where JZDH00 = :n", jz), M("150"));
  EXPECT_EQ(MoneyOf("select ZFJE00 from ZY_JZB000 where JZDH00 = :n", jz), M("62.34"));
  EXPECT_EQ(MoneyOf("select XJYE00 from ZY_JZB000 where JZDH00 = :n", jz), M("937.66"));
  // The booking knows the settlement for a health-care one.
  EXPECT_EQ(db().scalar("select YBJKLX from ZY_JZB000 where JZDH00 = :n", jz).toString().trimmed(), kSettleHealthCare);
  // One reply row of each insurer, and the settled row of type "3".
  QSqlQuery rows = db().select("select YBJSLX, YBJSZT from ZY_YBLSZ0 where ZYID00 = :z order by ID0000", {{":z", s.stay}});
  QStringList kinds;
  while (rows.next()) kinds << rows.value(0).toString().trimmed() + rows.value(1).toString().trimmed();
  rows.finish();
  EXPECT_EQ(kinds.count("01"), 1) << kinds.join(',').toStdString();
  EXPECT_EQ(kinds.count("31"), 1) << kinds.join(',').toStdString();
  EXPECT_EQ(kinds.count("32"), 1) << kinds.join(',').toStdString();
  // The scheme's serial is the stay's from now on.
  const QString bj = db().scalar("select BJZYH0 from ZY_BRXXB0 where ZYID00 = :z", {{":z", s.stay}}).toString().trimmed();
  EXPECT_FALSE(bj.isEmpty());
  EXPECT_EQ(formBJZYH0, bj);
  EXPECT_EQ(db().scalar("select BRZT00 from ZY_BRXXB0 where ZYID00 = :z", {{":z", s.stay}}).toString(), "4");
  testing::ExpectBooksAgree(db(), s);
}

// A health-care settlement settled again on the re-settlement window as a
// health-care one: both insurers take the old settlement back (each kept at
// once), then both settle the charges again, and one booking replaces the
// old settlement with the same shares.
TEST_P(HealthCareSettleTest, AHealthCareSettlementIsSettledAgainWithBothInsurers) {
  StartSim({"* ok"});
  const SettleStaySpec s = Stay(31, QStringLiteral("BJ0031"));
  ASSERT_TRUE(Settle(s)) << messages.texts().join('\n').toStdString();
  const qint64 old = settlement;
  ASSERT_NE(old, 0);
  sim->TakenRequests();
  ResettleChoice c;
  c.patient = s.patient;
  c.stay = s.stay;
  c.settlement = old;
  c.reason = QStringLiteral("重新结算");
  c.approver = QStringLiteral("李主任");
  c.settleType = kSettleHealthCare;
  testing::RunAnswers prompts;
  SettlementRun run;
  ASSERT_TRUE(RunResettlement(db(), c, prompts, &run)) << prompts.all().toStdString();
  EXPECT_EQ(Taken(), (QStringList{"yb [zysfcx]", "bj [zysfcx]", "yb [zysf]", "bj [zysf]"}));
  const Binds was{{":n", old}}, now{{":n", run.settlementNo}};
  EXPECT_EQ(db().scalar("select QXBZ00 from ZY_JZB000 where JZDH00 = :n", was).toString().trimmed(), "1");
  EXPECT_EQ(db().scalar("select CXJZDH from ZY_JZB000 where JZDH00 = :n", now).toLongLong(), old);
  for (const char* column : {"BRZJE0", "TCJJZF", "YBYL27", "ZFJE00", "XJYE00"})
    EXPECT_EQ(MoneyOf(QStringLiteral("select %1 from ZY_JZB000 where JZDH00 = :n").arg(column), now),
              MoneyOf(QStringLiteral("select %1 from ZY_JZB000 where JZDH00 = :n").arg(column), was))
        << column;
  EXPECT_GT(MoneyOf("select YBYL27 from ZY_JZB000 where JZDH00 = :n", now), Money());
  testing::ExpectBooksAgree(db(), s);
}

// A stay the scheme knows already goes straight to its settlement; with the
// simulator's own amounts the scheme pays a fifth of the stay.
TEST_P(HealthCareSettleTest, AKnownSchemeSerialSkipsTheRegistration) {
  StartSim({"* ok"});
  const SettleStaySpec s = Stay(2, "BJZY0002");
  ASSERT_TRUE(Settle(s)) << messages.texts().join('\n').toStdString();
  const QList<his::testing::InsuranceSimProcess::Taken> taken = sim->TakenRequests();
  ASSERT_EQ(taken.size(), 3);
  EXPECT_EQ(taken[1].lines.value(0), "[zysf]");
  EXPECT_TRUE(taken[1].lines.contains("zylsh0=BJZY0002")) << taken[1].lines.join('|').toStdString();
  // 487.40 + 162.46 from the funds, 81.23 from the account.
  EXPECT_EQ(MoneyOf("select TCJJZF from ZY_JZB000 where JZDH00 = :n", {{":n", settlement}}), M("649.86"));
  EXPECT_EQ(MoneyOf("select ZFJE00 from ZY_JZB000 where JZDH00 = :n", {{":n", settlement}}), M("81.25"));
  testing::ExpectBooksAgree(db(), s);
}

// A reply the ordinary insurer gave earlier, kept pending, is settled with
// its amounts alone: no exchange with either insurer.
TEST_P(HealthCareSettleTest, APendingReplySkipsBothStages) {
  StartSim({"* ok"});
  const SettleStaySpec s = Stay(3);
  db().exec("insert into BM_YBJS00 (ID0000, BRID00, MZZYBZ, CZLBMC, JSZT00, YBDJH0, QSDJH0, JSDJH0, ZFJE00, TCJJZF, "
            "GRZHZF, MXZJE0, CZRQ00, CZSJ00) values (990003, :b, '1', '住院结算_住院收费_住院收费', '1', 'JS-KEPT', "
            "63031, 63032, 62.34, 750, 0, 812.34, SERVER_DATE(), '10:00:00')",
            {{":b", s.patient}});
  db().commit();
  ASSERT_TRUE(Settle(s)) << messages.texts().join('\n').toStdString();
  EXPECT_EQ(Taken(), QStringList{"yb [cydj]"});
  EXPECT_EQ(MoneyOf("select TCJJZF from ZY_JZB000 where JZDH00 = :n", {{":n", settlement}}), M("750"));
  EXPECT_EQ(db().scalar("select JSZT00 from BM_YBJS00 where ID0000 = 990003").toString(), QStringLiteral("2"));
  testing::ExpectBooksAgree(db(), s);
}

// A desk stopped after it kept the ordinary insurer's settlement and before
// it kept the scheme's: the next run goes on with the scheme's stage,
// taking the scheme's answer to that desk from the third folder when the
// scheme gave one (no request sent), and books the two stages' sum with
// both documents.
TEST_P(HealthCareSettleTest, AStoppedDesksSchemeStageIsTakenUpByTheNextRun) {
  const struct {
    const char* name;
    bool answered;  // the scheme answered the stopped desk
    QStringList requests;
  } cases[] = {{"the scheme answered it", true, {"yb [cydj]"}}, {"never asked", false, {"bj [zysf]", "yb [cydj]"}}};
  StartSim({"* ok"});
  qint64 n = 50;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString bj = QStringLiteral("BJZY%1").arg(n);
    const SettleStaySpec s = Stay(n, bj);
    const qint64 docs = 63000 + n * 10;
    db().exec("insert into BM_YBJS00 (ID0000, BRID00, MZZYBZ, CZLBMC, JSZT00, YBDJH0, QSDJH0, JSDJH0, ZFJE00, TCJJZF, "
              "GRZHZF, BCBXF0, MXZJE0, BJDJH0, CZRQ00, CZSJ00) values (:id, :b, '1', '住院结算_住院收费_住院收费', '1', "
              ":yb, :q, :j, 212.34, 600, 0, 600, 812.34, '0', SERVER_DATE(), '10:00:00')",
              {{":id", 990000 + n}, {":b", s.patient}, {":yb", QStringLiteral("JS-ONE%1").arg(n)}, {":q", docs + 1},
               {":j", docs + 2}});
    db().commit();
    sim->SetScript({"next ok jjzfe0=150.00 zhzfe0=0.00 grzfe0=62.34 bcbxf0=150.00", "* ok"});
    QThread::msleep(60);
    sim->TakenRequests();
    QString document = QStringLiteral("BJ-DOC%1").arg(n);
    QFile::remove(bjDir + "/reply.txt");
    if (c.answered) {
      QFile reply(bjDir + "/reply.txt");
      ASSERT_TRUE(reply.open(QIODevice::WriteOnly));
      reply.write(QStringLiteral("[zysf]\r\nreply=TRUE\r\nsuccess=TRUE\r\nerror=\r\ndjlsh0=%1\r\nzylsh0=%2\r\n"
                                 "jjzfe0=150.00\r\nzhzfe0=0.00\r\ngrzfe0=62.34\r\nbcbxf0=150.00\r\nmxzje0=812.34\r\n")
                      .arg(document, bj)
                      .toLatin1());
    }
    messages.clear();
    ASSERT_TRUE(Settle(s)) << messages.texts().join('\n').toStdString();
    EXPECT_EQ(Taken(), c.requests);
    if (!c.answered) document = sim->Serials("settled").value(0);
    const Binds jz{{":n", settlement}};
    EXPECT_EQ(db().scalar("select YBDJH0 from ZY_JZB000 where JZDH00 = :n", jz).toString().trimmed(),
              QStringLiteral("JS-ONE%1").arg(n));
    EXPECT_EQ(db().scalar("select BJLSH0 from ZY_JZB000 where JZDH00 = :n", jz).toString().trimmed(), document);
    EXPECT_EQ(MoneyOf("select TCJJZF from ZY_JZB000 where JZDH00 = :n", jz), M("750"));
    EXPECT_EQ(MoneyOf("select YBYL27 from ZY_JZB000 where JZDH00 = :n", jz), M("150"));
    EXPECT_EQ(MoneyOf("select ZFJE00 from ZY_JZB000 where JZDH00 = :n", jz), M("62.34"));
    EXPECT_EQ(Count("select count(*) from BM_YBJS00 where BRID00 = :b and JSZT00 = '1'", {{":b", s.patient}}), 0);
    testing::ExpectBooksAgree(db(), s);
    ++n;
  }
}

// The failures before and after the insurers settled: what stops the run
// before the ordinary insurer settled leaves nothing to take back; after it,
// what the insurers settled is taken back (the scheme's first) and logged.
// Each is told, nothing is booked, no reply is left pending, the stay, its
// charges, deposits and serial with the scheme stay as they were, and the
// cashier may confirm again.
TEST_P(HealthCareSettleTest, EachFailureTakesBackExactlyWhatTheInsurersSettled) {
  const ProcInfo savedReplyRow = *procs::findProcedure("SP_ZY_YBREPLY_REG000");
  const bool regional = Params().ParamVKYBCYJSXSYBZHZF;
  const QString missing = root.path() + "/missing";
  // The pending reply is written once after the ordinary insurer's answer
  // and once more as the two stages' sum; the second is refused.
  auto rows = std::make_shared<int>(0);
  const auto refuseTheSum = [&](const SettleStaySpec&) {
    *rows = 0;
    procs::registerProcedure({"SP_ZY_YBREPLY_REG000",
                              [rows, body = savedReplyRow.body](ProcCall& c) {
                                if (++*rows == 2) return c.fail("返回记录登记失败", "test");
                                body(c);
                              },
                              savedReplyRow.takesCommitFlag, savedReplyRow.autonomous});
  };
  // The deposit goes to another settlement while the insurers answer.
  const auto depositTaken = [&](const SettleStaySpec& s) {
    db().exec("update ZY_BRJFB0 set JZDH00 = 5 where DJH000 = :d", {{":d", 73000 + (s.stay - 800001)}});
    db().commit();
  };
  const auto nothing = [](const SettleStaySpec&) {};
  struct Case {
    const char* name;
    std::function<void(const SettleStaySpec&)> setUp;
    QStringList script;
    QString bj;  // the stay's serial with the scheme ("" none yet)
    QString told;
    QString caption;  // of the dialog telling it ("" not a dialog)
    QStringList requests;
    int reversed;  // the documents the simulator took back
    int logged;    // the reversals in the ledger (the discharge's cancel too)
  } cases[] = {
      {"the upload refused", [](const SettleStaySpec&) { Params().ParamVKYBCYJSXSYBZHZF = true; },
       {"* error 无此住院登记"}, "BJZY0030", "无此住院登记", "", {"yb [zysf]"}, 0, 0},
      {"stage one not written", [&](const SettleStaySpec&) { Session().YBExchangeDir = Session().YBExchangeDirOrig = missing; },
       {"* ok"}, "BJZY0031", "医保接口文件生成失败!", "", {}, 0, 0},
      {"stage one refused", nothing, {"zysf error 医保拒付", "* ok"}, "BJZY0032", "医保拒付", "", {"yb [zysf]"}, 0, 0},
      {"the scheme refuses the registration", nothing, {"rydj error 不在保健名单", "* ok"}, "", "保健入院登记失败", "",
       {"yb [zysf]", "bj [rydj]", "yb [zysfcx]"}, 1, 1},
      {"the scheme refuses the settlement", nothing, {"next ok", "zysf error 保健拒付", "* ok"}, "BJZY0034",
       "保健结算未完成", "", {"yb [zysf]", "bj [zysf]", "yb [zysfcx]"}, 1, 1},
      {"stage two not written", [&](const SettleStaySpec&) { Session().BJExchangeDir = missing; }, {"* ok"}, "BJZY0035",
       "保健接口文件生成失败", "", {"yb [zysf]", "yb [zysfcx]"}, 1, 1},
      {"the sum's reply row refused", refuseTheSum, {"* ok"}, "BJZY0036", "返回记录登记失败", "医保接口返回记录保存失败",
       {"yb [zysf]", "bj [zysf]", "bj [zysfcx]", "yb [zysfcx]"}, 2, 2},
      {"the booking fails after both", depositTaken, {"* ok"}, "BJZY0037", "保健结算已冲销", "",
       {"yb [zysf]", "bj [zysf]", "yb [cydj]", "yb [cydjcx]", "bj [zysfcx]", "yb [zysfcx]"}, 2, 3},
  };
  StartSim({"* ok"});
  qint64 n = 30;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QThread::msleep(20);
    sim->SetScript(c.script);
    QThread::msleep(60);
    sim->TakenRequests();
    const int reversedBefore = sim->Serials("reversed").size();
    messages.clear();
    const SettleStaySpec s = Stay(n++, c.bj);
    c.setUp(s);
    const Binds b{{":b", s.patient}}, z{{":z", s.stay}};
    // What the failure must leave as it found it.
    const auto footprint = [&] {
      return QStringList{
          QString::number(Count("select count(*) from ZY_JZB000 where BRID00 = :b", b)),
          QString::number(Count("select count(*) from BM_YBJS00 where BRID00 = :b", b)),
          QString::number(Count("select count(*) from ZY_BRJFB0 where BRID00 = :b and JZDH00 <> 0", b)),
          QString::number(Count("select count(*) from ZY_BRFY00 where ZYID00 = :z and JZDH00 <> 0", z)),
          db().scalar("select BRZT00 from ZY_BRXXB0 where ZYID00 = :z", z).toString().trimmed(),
          db().scalar("select coalesce(BJZYH0, '') from ZY_BRXXB0 where ZYID00 = :z", z).toString().trimmed()};
    };
    const QStringList before = footprint();
    if (db().inTransaction()) db().commit();
    EXPECT_FALSE(Settle(s));
    procs::registerProcedure(savedReplyRow);
    Params().ParamVKYBCYJSXSYBZHZF = regional;
    Session().YBExchangeDir = Session().YBExchangeDirOrig = ybDir;
    Session().BJExchangeDir = bjDir;
    EXPECT_EQ(Taken(), c.requests);
    EXPECT_EQ(sim->Serials("reversed").size() - reversedBefore, c.reversed);
    EXPECT_TRUE(messages.sawText(c.told)) << messages.texts().join('\n').toStdString();
    if (!c.caption.isEmpty()) {
      bool captioned = false;
      for (const auto& shown : messages.shown) captioned |= shown.caption == c.caption && shown.text.contains(c.told);
      EXPECT_TRUE(captioned) << messages.texts().join('\n').toStdString();
    }
    EXPECT_EQ(messages.sawText(QStringLiteral("医保结算已冲销")), c.reversed > 0);
    EXPECT_EQ(messages.sawText(QStringLiteral("保健结算已冲销")), c.reversed > 1);
    EXPECT_EQ(footprint(), before);
    EXPECT_EQ(Count("select count(*) from ZY_JZB000 where BRID00 = :b", b), 0);
    EXPECT_EQ(Count("select count(*) from BM_YBJS00 where BRID00 = :b", b), 0);
    // Each reversal confirmed is in the ledger.
    EXPECT_EQ(Count("select count(*) from ZY_YBLSZ0 where ZYID00 = :z and YBJSZT = '4'", z), c.logged);
    EXPECT_TRUE(confirmAgain);
    EXPECT_FALSE(db().holdsWrites());
  }
}

// Two desks settle one health-care stay on the server. The other desk books
// it while this one waits for the scheme: this desk's booking is refused,
// both insurers' settlements of it are taken back (the scheme's first) and
// logged, and the books hold the other desk's settlement alone. The other
// desk queued behind this one's booking: this one books both insurers' sum
// and the other is refused.
TEST_P(HealthCareSettleTest, OfTwoDesksSettlingOneStayOneBooksAndTheOthersInsurersAreTakenBack) {
  if (engine() != Engine::PostgreSQL) GTEST_SKIP() << "two writers at once need the server";
  const struct {
    const char* name;
    bool oursFirst;
    QStringList requests;
    int reversed;
  } cases[] = {
      {"the other desk books while the scheme answers", false,
       {"yb [zysf]", "bj [zysf]", "yb [cydj]", "yb [cydjcx]", "bj [zysfcx]", "yb [zysfcx]"}, 2},
      {"the other desk waits behind this one", true, {"yb [zysf]", "bj [zysf]", "yb [cydj]"}, 0},
  };
  StartSim({"* ok"});
  qint64 n = 60;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const SettleStaySpec s = Stay(n, QStringLiteral("BJZY%1").arg(n));
    const qint64 first = 63000 + n * 10 + 1;
    const QString deposits = QStringLiteral("%1,0").arg(73000 + n);
    ++n;
    sim->TakenRequests();
    const int reversedBefore = sim->Serials("reversed").size();
    messages.clear();
    // The other desk's booking of the stay's charges on a connection of its own.
    bool theirsBooked = false;
    QString theirRefusal;
    const auto otherDesk = [&](Database& conn) {
      StoredProc p(conn, "SP_ZY_BRFY00_JS0000");
      p.set("AS_QSDJH0", first).set("AS_ZZDJH0", first + 1).set("AS_YBDJH0", "0").set("AS_ZYH000", s.inpatientNo);
      p.set("AD_ZYID00", s.stay).set("AD_BRID00", s.patient).set("AD_JFLBID", 2).set("AD_BRZJE0", "812.34");
      p.set("AD_HJJE00", "812.34").set("AD_ZFJE00", "812.34").set("AD_JZY000", 1001).set("AS_CZBZ00", "1");
      p.set("AS_JFDJHS", deposits).set("ad_YEXM00", "全部").set("AS_YJJXH0", "0");
      p.exec();
      theirsBooked = p.succeeded();
      theirRefusal = p.userMessage();
      if (theirsBooked) conn.commit();
      else conn.rollback();
    };
    std::atomic<bool> held{false};
    QString ward;
    std::thread holder, desk2;
    std::deque<his::testing::DialogAnswerer::Answer> answers;
    int waits = 0;  // the insurers' wait windows up to now
    if (c.oursFirst) {
      // A ward's session holds the stay until this desk and then the other
      // wait on it, in that order.
      holder = std::thread([&] {
        his::testing::OnWorkstation(db().settings(), "ward", [&](Database& conn) {
          QSqlQuery q = conn.select("select BRZT00 from ZY_BRXXB0 where ZYID00 = :z for update", {{":z", s.stay}});
          q.next();
          q.finish();
          ward = conn.sessionId();
          held = true;
          his::testing::WorkstationsWaitOnALock(db().settings(), ward, 2, 30000);
          conn.commit();
        });
      });
      while (!held) QThread::msleep(5);
      desk2 = std::thread([&] {
        his::testing::WorkstationsWaitOnALock(db().settings(), ward, 1, 30000);
        his::testing::OnWorkstation(db().settings(), "desk2", otherDesk);
      });
    } else {
      // The scheme's wait window: the other desk books meanwhile.
      const his::testing::DialogAnswerer::Answer answer = [&](QDialog* d) {
        auto* wait = qobject_cast<insurance::TfrmZYSF_Splash*>(d);
        if (!wait) return d->reject();
        if (wait->EnabledTimer() == QLatin1String("Timer_ZYSF") && ++waits == 2)
          his::testing::OnWorkstation(db().settings(), "desk2", otherDesk);
      };
      answers.assign(10, answer);
    }
    const bool oursSettled = Settle(s, answers);
    if (holder.joinable()) holder.join();
    if (desk2.joinable()) desk2.join();
    EXPECT_EQ(oursSettled, c.oursFirst) << messages.texts().join('\n').toStdString();
    EXPECT_EQ(theirsBooked, !c.oursFirst) << theirRefusal.toStdString();
    EXPECT_EQ(Taken(), c.requests);
    EXPECT_EQ(sim->Serials("reversed").size() - reversedBefore, c.reversed);
    const Binds b{{":b", s.patient}};
    EXPECT_EQ(Count("select count(*) from ZY_JZB000 where BRID00 = :b", b), 1);
    EXPECT_EQ(Count("select count(*) from BM_YBJS00 where BRID00 = :b and JSZT00 = '1'", b), 0);
    // Each reversal confirmed is in the ledger, the discharge's cancel too.
    EXPECT_EQ(Count("select count(*) from ZY_YBLSZ0 where ZYID00 = :z and YBJSZT = '4'", {{":z", s.stay}}),
              c.reversed == 0 ? 0 : c.reversed + 1);
    if (c.oursFirst) {
      EXPECT_EQ(theirRefusal, QStringLiteral("该病人已办理出院,不能再结算!"));
      EXPECT_EQ(MoneyOf("select TCJJZF from ZY_JZB000 where BRID00 = :b", b), M("649.86"));
      EXPECT_FALSE(db().scalar("select BJLSH0 from ZY_JZB000 where BRID00 = :b", b).toString().trimmed().isEmpty());
    } else {
      EXPECT_TRUE(messages.sawText(QStringLiteral("保健结算已冲销"))) << messages.texts().join('\n').toStdString();
      EXPECT_TRUE(messages.sawText(QStringLiteral("医保结算已冲销"))) << messages.texts().join('\n').toStdString();
      EXPECT_TRUE(confirmAgain);
    }
    testing::ExpectBooksAgree(db(), s);
  }
}

// The money due back goes back as the cashier splits it: 30.00 to the bank
// card and 20.00 by transfer are booked apart, each with a slip of its own,
// the rest in cash.
TEST_P(HealthCareSettleTest, ACardAndATransferRefundAreBookedApartEachWithItsSlip) {
  testing::SetSystemParam(db(), "ZY_CYJSXZTFZFFS", "M");
  StartSim({"next ok jjzfe0=600.00 zhzfe0=0.00 grzfe0=212.34 bcbxf0=600.00",
            "next ok jjzfe0=150.00 zhzfe0=0.00 grzfe0=62.34 bcbxf0=150.00", "* ok"});
  const SettleStaySpec s = Stay(4, "BJZY0004", M("50"));
  std::vector<deposits::DepositReceipt> slips;
  EngineDevices().slips = [&slips](const deposits::DepositReceipt& r) { slips.push_back(r); };
  int splits = 0;
  const his::testing::DialogAnswerer::Answer answer = [&splits](QDialog* d) {
    if (qobject_cast<insurance::TfrmZYSF_Splash*>(d)) return;
    auto* split = qobject_cast<TFrmZYSF_YTYHK*>(d);
    if (!split) return d->reject();
    ++splits;
    split->edSJYHK->setText("30");
    split->ed_ZZJE00->setText("20");
    split->edSJXJJE->setText("887.66");
    QTimer::singleShot(0, split, [split] {
      split->BtnConfirmClick();
      if (split->isVisible()) split->reject();
    });
  };
  messages.defaultYes = true;
  const bool settled = Settle(s, std::deque<his::testing::DialogAnswerer::Answer>(12, answer));
  EngineDevices().slips = {};
  ASSERT_TRUE(settled) << messages.texts().join('\n').toStdString();
  EXPECT_EQ(splits, 1);
  const Binds jz{{":n", settlement}};
  EXPECT_EQ(MoneyOf("select XJYE00 from ZY_JZB000 where JZDH00 = :n", jz), M("937.66"));
  EXPECT_EQ(MoneyOf("select coalesce(YHKTKJ, 0) from ZY_JZB000 where JZDH00 = :n", jz), M("30"));
  EXPECT_EQ(MoneyOf("select coalesce(YHZZJE, 0) from ZY_JZB000 where JZDH00 = :n", jz), M("20"));
  QStringList printed;
  for (const deposits::DepositReceipt& r : slips) printed << r.method + " " + r.amount;
  EXPECT_EQ(printed, (QStringList{"现金 887.66", "应退还POS 30", "应退还POS转账 20"}));
  testing::ExpectBooksAgree(db(), s);
}

// The bill services as they answer, each call recorded.
class RecordingEBill : public cashier::EBillLibrary {
 public:
  int PConnectCallBillService(Database&) override { return 0; }
  int PCallBillService(Database&, const QString&, const QString&, int kind, int, int, double, double settlement,
                       double, const QString&, double, int) override {
    calls << QStringLiteral("ebill %1 %2").arg(kind).arg(qint64(settlement));
    return 0;
  }
  int PBatchCallBillService(Database&, const QString&, const QString&, int, int, int, const QString&, int) override {
    return 0;
  }
  QStringList calls;
};
class RecordingNonTax : public cashier::NonTaxLibrary {
 public:
  explicit RecordingNonTax(QStringList& calls) : calls_(calls) {}
  int His_NonTax_Send_ZY(Database&, double, double, double, double settlement, const QByteArray& code,
                         const QByteArray&, const QByteArray&, QByteArray*, QByteArray*, QByteArray*, QByteArray*,
                         int) override {
    calls_ << QStringLiteral("nontax %1 %2").arg(QString::fromLatin1(code)).arg(qint64(settlement));
    return 0;
  }

 private:
  QStringList& calls_;
};

// With the electronic-bill service and the non-tax platform both switched
// on, an insurance settlement's bill is the platform's alone; a health-care
// settlement knows no non-tax bill and goes to the electronic bill.
TEST_P(HealthCareSettleTest, AHealthCareSettlementsBillIsTheElectronicBillWhateverTheNonTaxPlatformHolds) {
  auto ebill = std::make_shared<RecordingEBill>();
  cashier::SetEBillLibrary(ebill);
  cashier::SetNonTaxLibrary(std::make_shared<RecordingNonTax>(ebill->calls));
  Session().NonTaxBillOn = QStringLiteral("Y");
  billState = 0;
  StartSim({"* ok"});
  const struct {
    QString type;
    const char* bill;
  } cases[] = {{kSettleHealthCare, "ebill 0"}, {kSettleInsurance, "nontax 100048"}};
  qint64 n = 40;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type.toStdString());
    ebill->calls.clear();
    const SettleStaySpec s = Stay(n++, "BJZY0040");
    const bool settled = Settle(s, {}, c.type);
    EXPECT_TRUE(settled) << messages.texts().join('\n').toStdString();
    EXPECT_EQ(ebill->calls, QStringList{QStringLiteral("%1 %2").arg(QString::fromLatin1(c.bill)).arg(settlement)});
    testing::ExpectBooksAgree(db(), s);
  }
  cashier::SetEBillLibrary(nullptr);
  cashier::SetNonTaxLibrary(nullptr);
}

TEST(HealthCareStages, TheSecondReplyIsAddedMemberByMember) {
  insurance::YBExchangeValues one, two;
  one.YBReplyJjzfe = M("600");
  one.YBReplyZhzfe = M("80");
  one.YBReplyDbgrzf = M("5");
  one.YBReplyAmounts[1] = M("1");
  one.YBReplyAmounts[26] = M("2");
  one.YBReplyAmounts[5] = M("9");
  one.YBReplyGrzfe = M("132.34");
  two.YBReplyJjzfe = M("150");
  two.YBReplyDbgrzf = M("3");
  two.YBReplyAmounts[1] = M("10");
  two.YBReplyAmounts[26] = M("20");
  two.YBReplyGrzfe = M("62.34");
  insurance::YBExchangeValues r = two;
  CombineBJStages(r, TakeBJStageAmounts(one), TakeBJStageAmounts(two));
  EXPECT_EQ(r.YBReplyJjzfe, M("750"));
  EXPECT_EQ(r.YBReplyZhzfe, M("80"));
  EXPECT_EQ(r.YBReplyDbgrzf, M("8"));
  EXPECT_EQ(r.YBReplyAmounts[1], M("11"));
  EXPECT_EQ(r.YBReplyAmounts[26], M("22"));
  // What the stages do not add up stays the second reply's.
  EXPECT_EQ(r.YBReplyAmounts[5], Money());
  EXPECT_EQ(r.YBReplyGrzfe, M("62.34"));
}

HIS_INSTANTIATE_DB_TEST(HealthCareSettleTest);

}  // namespace
}  // namespace his::settlement
