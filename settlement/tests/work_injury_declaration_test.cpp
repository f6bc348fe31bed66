// "工伤申报" with the insurance client simulator as a process: a stay without
// a registration number shows no button and sends nothing; the fund refusing
// keeps nothing; a declaration taken is kept with the discharge, charges
// already uploaded left out; a declaration another desk kept meanwhile
// refuses this one, which is cancelled at the fund.
#include <gtest/gtest.h>

#include <QDir>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <thread>

#include "core/session/session_state.h"
#include "insurance/yb_exchange.h"
#include "core/session/stay_money_lock.h"
#include "settlement/settle_engine.h"
#include "settlement/settle_form.h"
#include "settlement/settle_form_service.h"
#include "settlement/tests/settle_test_support.h"
#include "testing/dialog_answerer.h"
#include "testing/insurance_sim_process.h"
#include "testing/test_paths.h"
#include "testing/workstations.h"

namespace his::settlement {
namespace {

using testing::NthStay;
using testing::SettleStaySpec;

// The parse result is dereferenced unchecked, so the text must be a valid amount.
Money M(const char* text) { return *Money::parse(QString::fromLatin1(text)); }

// The form and the simulator process meet in one exchange directory under root_. A test seeds a
// stay, opens the settle form on it, presses the button through Declare, and then compares the
// requests the simulator took with the rows kept in ZY_GSSBDJ.
class WorkInjuryDeclarationTest : public testing::SettleFormDbTest {
 protected:
  void SetUp() override {
    SettleFormDbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    saved_ = Session();
    const QString yb = root_.path() + "/yb";
    // The directory has to exist before the session points to it and the simulator is started on
    // it.
    QDir().mkpath(yb);
    Session().YBExchangeDir = Session().YBExchangeDirOrig = yb;
    // The other exchange directories and the interface kind are emptied, so settings left in the
    // session cannot send the form elsewhere than to the simulator.
    Session().NHExchangeDir.clear();
    Session().TLExchangeDir.clear();
    Session().BJExchangeDir.clear();
    Session().YBInterfaceKind.clear();
    // These values are shared by the whole process, so what an earlier test's exchange left behind
    // is wiped.
    insurance::YB() = insurance::YBExchangeValues{};
    sim_ = std::make_unique<his::testing::InsuranceSimProcess>(his::testing::InsuranceSimProgram(),
                                                                root_.path() + "/script.txt");
    sim_->Start({yb}, {});
  }
  void TearDown() override {
    answerer_.stop();
    sim_.reset();
    // After a skip SetUp returned before saved_ was filled, and restoring it would overwrite the
    // session with defaults.
    if (!IsSkipped()) Session() = saved_;
    SettleFormDbTest::TearDown();
  }
  // 钱伟's kind of stay: a work-injury registration, 812.34 of charges in two
  // documents, discharged by the ward.
  SettleStaySpec Stay(int n, const QString& number) {
    // n keeps the stays and their documents apart: stay 3 gets documents 60031 with 400.00 and
    // 60032 with 412.34. An empty number makes a stay without a work-injury registration.
    SettleStaySpec s = NthStay(n, "G");
    s.name = "钱伟";
    s.workInjuryNo = number;
    testing::SeedSettleStay(db(), s);
    testing::SeedDocument(db(), s, {60000 + n * 10 + 1, "20261203", {{1, "床位费", M("400"), 1, Money()}}});
    testing::SeedDocument(db(), s, {60000 + n * 10 + 2, "20261204", {{2, "检查费", M("412.34"), 1, Money()}}});
    db().exec("update ZY_BRXXB0 set BRZT00 = '3' where ZYID00 = :z", {{":z", s.stay}});
    db().commit();
    return s;
  }
  // The button pressed, the disease and bed-day dialogs cancelled, the wait
  // windows left to the client.
  void Declare(TfrmZYSF_FYJS00& f) {
    // Does nothing on purpose: a wait window answered this way stays up until the code that opened
    // it closes it.
    const his::testing::DialogAnswerer::Answer leave = [](QDialog*) {};
    answerer_.answer({his::testing::DialogAnswerer::reject, his::testing::DialogAnswerer::reject, leave, leave, leave,
                      leave, leave});
    // Calls the handler directly, so it runs even when the button is hidden and its own checks are
    // tested too.
    f.btnGSFYSBClick();
    answerer_.stop();
  }
  int Declarations(qint64 stay) {
    return db().scalar("select count(*) from ZY_GSSBDJ where ZYID00 = :z", {{":z", stay}}).toInt();
  }
  static QString Value(const QStringList& lines, const QString& key) {
    // Only the first equals sign splits the line, so a value may contain more of them. A key with
    // nothing behind it gives an empty string, which the marker below keeps distinct from a key
    // that was not sent.
    for (const QString& l : lines)
      if (l.section('=', 0, 0) == key) return l.section('=', 1);
    return "<absent>";
  }

  // Declared before sim_ and so destroyed after it: the directory outlives the process that works
  // in it.
  QTemporaryDir root_;
  SessionState saved_;
  std::unique_ptr<his::testing::InsuranceSimProcess> sim_;
  his::testing::DialogAnswerer answerer_;
};

TEST_P(WorkInjuryDeclarationTest, WithoutARegistrationNumberNothingIsDeclared) {
  const SettleStaySpec s = Stay(1, "");
  auto f = testing::OpenSettleForm(s);
  EXPECT_FALSE(f->btnGSFYSB->isVisible());
  // The two buttons stand in for each other: without a registration number the ordinary confirm
  // button shows, with one only the declaration button does.
  EXPECT_TRUE(f->BtnConfirm->isVisible());
  Declare(*f);
  EXPECT_TRUE(sim_->TakenRequests().isEmpty());
  EXPECT_EQ(Declarations(s.stay), 0);
}

TEST_P(WorkInjuryDeclarationTest, TheFundRefusing) {
  QThread::msleep(20);
  sim_->SetScript({"gszyfysb error 工伤认定未通过"});
  // The simulator has been running since SetUp, so it is given a moment with the new script before
  // the form sends its request.
  QThread::msleep(60);
  const SettleStaySpec s = Stay(2, "GS0002");
  auto f = testing::OpenSettleForm(s);
  ASSERT_TRUE(f->btnGSFYSB->isVisible());
  EXPECT_FALSE(f->BtnConfirm->isVisible());
  Declare(*f);
  QStringList sections;
  for (const auto& t : sim_->TakenRequests()) sections << t.lines.value(0);
  // Exactly one request: a refused declaration left nothing at the fund, so no cancellation
  // follows it.
  EXPECT_EQ(sections, QStringList{"[gszyfysb]"});
  EXPECT_EQ(Declarations(s.stay), 0);
  // The button stays usable, so the cashier can declare again after a refusal.
  EXPECT_TRUE(f->btnGSFYSB->isEnabled());
}

TEST_P(WorkInjuryDeclarationTest, ADeclarationTakenIsKeptWithTheDischarge) {
  const SettleStaySpec s = Stay(3, "GS0003");
  // The first document went up with a regional upload already.
  db().exec("update ZY_BRFY00 set YBFSDH = 'UP1' where DJH000 = 60031");
  db().commit();
  auto f = testing::OpenSettleForm(s);
  messages.clear();
  Declare(*f);
  const auto taken = sim_->TakenRequests();
  ASSERT_FALSE(taken.isEmpty());
  const QStringList& request = taken[0].lines;
  EXPECT_EQ(request.mid(0, 6), (QStringList{"[gszyfysb]", "request=TRUE", "error=", "cardno=K0001", "gsdjh0=GS0003",
                                             "zylsh0=YB0001"}));
  EXPECT_EQ(Value(request, "cfxms0"), "1");
  EXPECT_EQ(Value(request, "fpzje0"), "412.34");
  EXPECT_TRUE(request.contains("[gszyfysbmx]"));
  ASSERT_EQ(Declarations(s.stay), 1);
  QSqlQuery q = db().select("select CARDNO, GSDJH0, DJLSH0, FYSBRQ from ZY_GSSBDJ where ZYID00 = :z", {{":z", s.stay}});
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(1).toString(), "GS0003");
  EXPECT_TRUE(q.value(2).toString().startsWith("GS"));
  EXPECT_EQ(q.value(3).toString().size(), 8);
  EXPECT_TRUE(messages.sawText("社保工伤记帐收费费用申报成功！!")) << messages.texts().join('\n').toStdString();
  // Once the declaration is kept the button is disabled, so the same form cannot send it twice.
  EXPECT_FALSE(f->btnGSFYSB->isEnabled());
}

TEST_P(WorkInjuryDeclarationTest, AnotherDesksDeclarationRefusesThisOneAtTheFund) {
  const SettleStaySpec s = Stay(4, "GS0004");
  auto f = testing::OpenSettleForm(s);
  ASSERT_TRUE(f->btnGSFYSB->isVisible());
  // Another desk declared the stay while this form was open.
  db().exec("insert into ZY_GSSBDJ (ZYID00, CARDNO, ZYLSH0, GSDJH0, DJLSH0, FYSBRQ) "
            "values (:z, 'K0001', 'YB0001', 'GS0004', 'OTHER', '20261210')",
            {{":z", s.stay}});
  db().commit();
  messages.clear();
  Declare(*f);
  QStringList sections;
  QString cancelled;
  for (const auto& t : sim_->TakenRequests()) {
    sections << t.lines.value(0);
    // The cancellation names the declaration it takes back, so its number is picked out of that
    // request.
    if (t.lines.value(0) == "[gszyfysbcx]") cancelled = Value(t.lines, "cxdjh0");
  }
  ASSERT_FALSE(sections.isEmpty());
  // The fund accepts first and the local row is tried afterwards; that order is why a clash here
  // has to be undone with a second request.
  EXPECT_EQ(sections.first(), "[gszyfysb]");
  EXPECT_TRUE(sections.contains("[gszyfysbcx]")) << sections.join(' ').toStdString();
  EXPECT_TRUE(cancelled.startsWith("GS"));
  // The other desk's row must survive unchanged, neither replaced nor removed by the refused
  // attempt.
  EXPECT_EQ(db().scalar("select DJLSH0 from ZY_GSSBDJ where ZYID00 = :z", {{":z", s.stay}}).toString(), "OTHER");
  EXPECT_EQ(Declarations(s.stay), 1);
  EXPECT_TRUE(messages.sawText("社保工伤记帐收费费用申报失败!工伤基金已撤消该申报。"))
      << messages.texts().join('\n').toStdString();
}

// Two desks keeping one stay's declaration at once (the server's row locks):
// each keeps it with the discharge under the stay's lock; the second waits
// for the first and, once that one commits, is refused with nothing written.
TEST_P(WorkInjuryDeclarationTest, TwoDesksDeclaringOneStayKeepItOnce) {
  if (engine() != Engine::PostgreSQL) GTEST_SKIP() << "two writers at once need the server";
  const SettleStaySpec s = Stay(5, "GS0005");
  // Answers every prompt without a window and collects the messages instead, because the second
  // desk runs on its own thread and Qt widgets may only be used on the main one.
  class Quiet : public SettlePrompts {
   public:
    void AskRequestInputs(SettlementRun&) override {}
    RQDDiseaseAmounts AskDBZAmounts(const SettlementRun&) override { return {}; }
    TopUpAsked AskTopUp(Database&, const TopUpRequest&) override { return {}; }
    RefundChoice AskRefundWays(Database&, const DueBackRequest&) override { return {}; }
    void Dialog(const QString&, const QString& message, const QString&) override { said << message; }
    void DbErrorDialog(const QString&, const QString& message, const QString&) override { said << message; }
    void Box(const QString&, const QString& text, int) override { said << text; }
    QStringList said;
  };
  const auto declare = [&](Database& d, const QString& document, Quiet& prompts) {
    SettlementRun run;
    run.ZYID00 = s.stay;
    run.BRID00 = s.patient;
    run.JFLBID = s.account;
    run.withoutInsurer = true;  // the fund answered already
    // The declaration is kept by a callback inside the discharge registration, so both are written
    // together or not at all. run.dischargeRegistered tells afterwards whether that worked.
    RegisterDischarge(d, run, prompts, QStringLiteral("工伤费用申报出院登记"), [&](Database& w) {
      return KeepWorkInjuryDeclaration(w, {s.stay, "K0001", "YB0001", "GS0005", document, "20261210"});
    });
    return run.dischargeRegistered;
  };
  // This desk holds the stay's lock with its declaration written.
  LockStayMoney(db(), s.stay);
  ASSERT_EQ(KeepWorkInjuryDeclaration(db(), {s.stay, "K0001", "YB0001", "GS0005", "FIRST", "20261210"}), QString());
  const QString holder = db().sessionId();
  // Starts as true so that the false expected below can only come from the other desk's run.
  bool theirs = true;
  Quiet told;
  std::thread other([&] {
    // The second desk works on a connection of its own; sharing this one would put both in the
    // same transaction and neither would wait.
    his::testing::OnWorkstation(db().settings(), "desk2", [&](Database& conn) { theirs = declare(conn, "SECOND", told); });
  });
  // Waits until some session is really blocked by this one, so the commit cannot come too early.
  // It is an EXPECT because leaving the test here would destroy a thread that was not joined,
  // which ends the whole program.
  EXPECT_TRUE(his::testing::OneWorkstationWaitsOnALock(db().settings(), holder, 20000));
  // Has to come before the join: the other desk waits for the lock this transaction holds, and
  // joining first would leave both waiting for good.
  db().commit();
  other.join();
  EXPECT_FALSE(theirs);
  EXPECT_EQ(told.said, QStringList{"该病人的工伤费用已由其他操作员申报,本次申报未保存!"});
  EXPECT_EQ(Declarations(s.stay), 1);
  EXPECT_EQ(db().scalar("select DJLSH0 from ZY_GSSBDJ where ZYID00 = :z", {{":z", s.stay}}).toString(), "FIRST");
}

HIS_INSTANTIATE_DB_TEST(WorkInjuryDeclarationTest);

}  // namespace
}  // namespace his::settlement
