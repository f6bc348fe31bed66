// The fee-category change: the stays offered and the categories an operator
// may give, the checks in their order, the ward's open work, and the change
// itself through a scripted insurer: self-pay to insured (swiped and
// registered, or unsent), insured to self-pay (uploads reversed, registration
// cancelled), the centre's name, a work injury, the dates sent, and every
// failure leaving nothing behind but what the centre must be told.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <deque>

#include "core/widgets/lookup_edit.h"
#include "patients/fee_category_form.h"
#include "patients/admission_desk_service.h"
#include "patients/fee_category_service.h"
#include "patients/tests/desk_test_support.h"

namespace his::patients {
namespace {

// Tests the fee-category change from its plain checks up to the two forms, with the insurer and
// the operator's answers scripted. The fixture's Stay seeds and commits a patient with a stay,
// Request reads it back into a change request, and Settings and Peers supply the rest of a
// ChangeFeeCategory call. The scripted insurer and prompts record what they were asked, so a test
// can check the order and content of the steps, while StayFee shows what was stored. Stay has to
// run before Request, which ends with a rollback.
TEST(FeeChecks, TheSixChecksComeInTheirOrder) {
  const QStringList offered = {"自费", "医保"};
  struct Case {
    FeeCheckInput in;
    // The number of the first check that fails, or 0 when none does. The first row shows the
    // order: an empty category is not among those offered either, which is check 3, yet 1 is
    // expected.
    int failed;
  } cases[] = {
      {{"", "市医保", "自费", offered, true, 1, false, false}, 1},
      {{"医保", "", "自费", offered, true, 1, false, false}, 2},
      {{"医保", "", "自费", offered, true, 1, true, false}, 0},  // the swipe gives the centre
      {{"自费", "", "医保", offered, true, 3, true, false}, 2},
      {{"公费", "公费", "自费", offered, true, 1, false, false}, 3},
      {{"医保", "市医保", "", offered, false, 0, false, false}, 4},
      {{"医保", "市医保", "医保", offered, true, 3, false, false}, 5},
      {{"医保", "市医保", "公费", offered, true, 2, false, true}, 6},
      {{"医保", "市医保", "自费", offered, true, 1, false, true}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failed);
    EXPECT_EQ(CheckFeeChange(c.in).failed, c.failed);
  }
  EXPECT_TRUE(NoExchangePossible(1, "公费"));
  EXPECT_FALSE(NoExchangePossible(1, "医保"));
  // Leaving category 3 still calls for an exchange although the new category is self-pay, because
  // the old registration has to be cancelled.
  EXPECT_FALSE(NoExchangePossible(3, "自费"));
  // Days written as yyyymmdd sort as text in calendar order, so the greater string is the later
  // day.
  EXPECT_EQ(MaxStr("20250615", "20260101"), "20260101");
}

// The insurer as the change meets it: each exchange's operation and what it
// sent, answered from a script; a confirmed swipe or registration replies
// with the values given.
struct ScriptedInsurerExchanges {
  // One answer is taken from the front for each exchange; once the script is empty every further
  // exchange is confirmed. {Confirmed, Failed} therefore lets the swipe through and refuses the
  // registration.
  std::deque<StayExchangeEnd::Kind> answers;
  insurance::YBExchangeValues reply;
  QStringList asked;
  // Runs in step with asked: sent[1] holds the values of the operation in asked[1].
  QList<insurance::YBExchangeValues> sent;
  StayExchanger exchanger() {
    // The function keeps a pointer to this object, so the script has to outlive every peer built
    // from it.
    return [this](const StayExchange& x) {
      // Each exchange starts from fresh values, so sent shows what that step filled in and nothing
      // left from the step before.
      insurance::YBExchangeValues v;
      if (x.fill) x.fill(v);
      asked << x.operation;
      sent << v;
      StayExchangeEnd end;
      end.kind = answers.empty() ? StayExchangeEnd::Confirmed : answers.front();
      if (!answers.empty()) answers.pop_front();
      if (end.kind == StayExchangeEnd::Failed) end.message = QStringLiteral("中心拒绝");
      // The reply is handed over on a confirmed exchange alone; after any other end the caller has
      // received no values.
      if (end.confirmed() && x.take) x.take(reply);
      return end;
    };
  }
};

// Answers the operator's questions from a script and keeps their texts. A question beyond the
// script gets Yes, so a test lists answers just up to the No it needs.
struct ScriptedPrompts : FeeChangePrompts {
  std::deque<bool> yesNo;
  QStringList asked;
  // What input returns whatever the prompt; left unset, it means that no value was given.
  std::optional<QString> typed;
  bool askYesNo(const QString&, const QString& text) override {
    asked << text;
    // Empty is tested first because front on an empty deque is undefined.
    const bool a = yesNo.empty() ? true : yesNo.front();
    if (!yesNo.empty()) yesNo.pop_front();
    return a;
  }
  std::optional<QString> input(const QString& prompt) override {
    asked << prompt;
    return typed;
  }
  std::optional<std::pair<QString, QString>> scheduledDates(const QString&) override { return std::nullopt; }
  void railwayChosen(bool) override {}
};

class FeeCategoryTest : public testing::DeskTest {
 protected:
  // Patient 99000 + n, stay 99100 + n in hospital, self-pay or under 市医保.
  void Stay(int n, bool insured, const QString& admitted = "20261201") {
    db().exec("insert into BM_BRXXB0 (BRID00, MRN000, BRXM00, BRXB00, FBBH00, YBLB00, YBKH00, YBID00) values"
              " (:b, :m, '费别', '男', :f, :lb, :kh, :id)",
              {{":b", 99000 + n}, {":m", QString("F%1").arg(n)}, {":f", insured ? 3 : 1}, {":lb", insured ? "01" : "0"},
               {":kh", insured ? "YB99" : "0"}, {":id", insured ? "ID99" : "0"}});
    // Stay(1, true) gives inpatient number FB0001, bed NK91 and the old registration serial
    // ZY-OLD; a self-pay stay has "0" as its serial.
    db().exec("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, MRN000, XM0000, XB0000, FBBH00, YBLB00, YBZYH0, RYRQ00,"
              " RYSJ00, RYBQ00, RZKS00, DQBQ00, DQKS00, RYCWH0, BRZT00, YBZYCS) values (:z, :b, :h, :m, '费别', '男', :f,"
              " :lb, :yb, :d, '08:30:00', 301, 201, 301, 201, :cw, '2', '1')",
              {{":z", 99100 + n}, {":b", 99000 + n}, {":h", QString("FB%1").arg(n, 4, 10, QChar('0'))},
               {":m", QString("F%1").arg(n)}, {":f", insured ? 3 : 1}, {":lb", insured ? "01" : "0"},
               {":yb", insured ? "ZY-OLD" : "0"}, {":d", admitted}, {":cw", QString("NK9%1").arg(n)}});
    // Committed here because the rollback at the end of Request would otherwise remove the rows.
    db().commit();
  }
  QString text(const QString& sql, const Binds& b = {}) { return db().scalar(sql, b).toString().trimmed(); }
  // Fee category, centre, insurer's serial and work injury number in one string: "3/01/ZY-OLD/"
  // for a seeded insured stay, "1/0/0/" for a self-pay one. NVL is there for databases where a
  // null part would make the whole string null.
  QString StayFee(int n) {
    return text("select FBBH00 || '/' || YBLB00 || '/' || NVL(YBZYH0, '') || '/' || NVL(GSDJH0, '') from ZY_BRXXB0"
                " where ZYID00 = :z",
                {{":z", 99100 + n}});
  }
  FeeChangeRequest Request(int n, const QString& next, const QString& centre, bool noSend = false) {
    QSqlQuery q = db().select("select ZYH000, XM0000, FBBH00, RYRQ00, RYSJ00, YBZYCS, YBZYH0 from ZY_BRXXB0 where ZYID00 = :z",
                              {{":z", 99100 + n}});
    q.next();
    FeeChangeRequest r;
    r.stay.patientId = 99000 + n;
    r.stay.stayId = 99100 + n;
    r.stay.inpatientNo = q.value(0).toString().trimmed();
    r.stay.name = q.value(1).toString().trimmed();
    r.stay.currentFeeNo = q.value(2).toInt();
    // Knows the two seeded categories alone: 3 is 医保 and anything else counts as 自费. A stay seeded
    // with another number would need its own name here.
    r.stay.currentCategory = r.stay.currentFeeNo == 3 ? QStringLiteral("医保") : QStringLiteral("自费");
    r.stay.admissionDay = q.value(3).toString().trimmed();
    r.stay.admissionTime = q.value(4).toString().trimmed();
    r.stay.visitCount = q.value(5).toString().trimmed();
    r.stay.serial = q.value(6).toString().trimmed();
    r.stay.deptNo = 201;
    r.stay.wardNo = 301;
    r.stay.ruralFlag = "0";
    // The query is closed first, since a rollback can fail in some Qt drivers while a select is
    // still active.
    q.finish();
    db().rollback();  // the reads leave no work open behind them
    r.newCategory = next;
    r.centre = centre;
    r.admissionCategory = QStringLiteral("普通");
    r.tsbz = "2";
    r.noSend = noSend;
    r.cashier = {1001, QStringLiteral("王收费"), 101};
    return r;
  }
  FeeChangeSettings Settings() {
    FeeChangeSettings s;
    // A fixed day keeps the year-start expectation, 20260101, independent of the clock.
    s.today = QDate(2026, 12, 16);
    s.nowHhmm = "1010";
    return s;
  }
  FeeChangePeers Peers(ScriptedInsurerExchanges& ex, bool reverses = true) {
    FeeChangePeers p;
    p.exchange = ex.exchanger();
    // Counts the call even when it answers false, so reversals means attempts and not successes.
    p.reverseUploads = [this, reverses](const QString&, qint64) {
      ++reversals;
      return reverses;
    };
    return p;
  }
  int reversals = 0;
};

TEST_P(FeeCategoryTest, TheStaysCategoriesAndTheWardsOpenWorkOffered) {
  Stay(1, false);
  Stay(2, true);
  db().exec("update BM_BMBM00 set CHQZ00 = 'NK' where BMBH00 = 301");
  db().exec("insert into BM_BRFBB0 (FBBH00, FBMC00, XH0000, SFYX00) values (10, '区医保', 9, 'Y')");
  db().commit();
  EXPECT_EQ(FeeCategoryNames(db(), "1,3", false), (QStringList{"自费", "医保"}));
  // The part that is not a number is dropped, and the names come back in the same order although
  // the codes are turned round.
  EXPECT_EQ(FeeCategoryNames(db(), "3, x ,1", false), (QStringList{"自费", "医保"})) << "codes only";
  // With "-1" the list is not held to given codes, so the new category 10 appears; with the last
  // argument true it is left out again.
  EXPECT_TRUE(FeeCategoryNames(db(), "-1", false).contains("区医保"));
  EXPECT_FALSE(FeeCategoryNames(db(), "-1", true).contains("区医保"));
  EXPECT_EQ(DefaultCentreOfCategory(db(), "医保"), "市医保");
  EXPECT_EQ(DefaultCentreOfCategory(db(), ""), "");

  const QString ward = WardNoOfName(db(), "内科病区");
  EXPECT_EQ(ward, "301");
  struct Case {
    FeeStaySearch s;
    int rows;
  } cases[] = {
      {{"", "", "", "FB0001", "", "", 0, false}, 1},
      {{"", "", "", "", "91", ward, 0, false}, 1},  // the bed with the ward's prefix
      {{"", "", "", "", "91", "", 0, false}, 0},
      {{"", "费别", "", "", "", "", 0, false}, 2},
      {{"", "", "F2", "", "", "", 302, false}, 0},
  };
  // Bed 91 is stored as NK91, so it is found when the ward supplies the prefix NK and not without
  // a ward. The name 费别 fits both stays, hence 2. Neither stay carries 302 as ward or department,
  // hence 0 in the last row.
  for (const Case& c : cases) EXPECT_EQ(QueryFeeStays(db(), c.s).size(), c.rows);

  EXPECT_EQ(OpenWardWork(db(), 99101), "");
  db().exec("insert into BQ_YPYZ00 (YZID00, ZYID00, YZZT00) values (99901, 99101, '1')");
  EXPECT_EQ(OpenWardWork(db(), 99101), "药品医嘱");
  // An order in state 0 counts as open just like the drug order in state 1, and the kinds are
  // joined with drug orders first.
  db().exec("insert into BQ_YJYZ00 (YZID00, ZYID00, YZZT00) values (99902, 99101, '0')");
  EXPECT_EQ(OpenWardWork(db(), 99101), "药品医嘱、非药品医嘱");
  EXPECT_EQ(OpenWardWork(db(), 99102), "") << "the stay changed, not another";
  // The two orders were never committed; the checks saw them because they ran on the same
  // connection.
  db().rollback();
}

TEST_P(FeeCategoryTest, ASelfPayStayBecomesInsuredThroughTheSwipeAndTheRegistration) {
  // Admitted in 2025 while the settings say 2026, so the day sent has to move up to the start of
  // the year.
  Stay(1, false, "20250615");
  ScriptedInsurerExchanges ex;
  ex.reply.YBReplyCardNo = "YB01";
  ex.reply.YBReplyId = "ID01";
  ex.reply.YBReplyBranchCentre = "市医保";
  ex.reply.YBReplyZylsh = "ZY-NEW";
  ex.reply.YBReplyName = "费别";
  ScriptedPrompts prompts;
  FeeChangePeers peers = Peers(ex);
  const FeeChangeOutcome out = ChangeFeeCategory(db(), Request(1, "医保", "市医保"), Settings(), peers, prompts);
  ASSERT_TRUE(out.ok) << out.message.toStdString();
  EXPECT_FALSE(db().inTransaction());
  EXPECT_EQ(ex.asked, (QStringList{"住院登记_刷卡", "住院登记_住院登记"}));
  EXPECT_EQ(ex.sent[1].YBReplyRyrq, "20260101") << "admitted last year: the year's start";
  // The stored 08:30:00 goes out as hours and minutes without colons.
  EXPECT_EQ(ex.sent[1].YBReplyRysj, "0830");
  EXPECT_EQ(ex.sent[1].YBReplyRyksmc, "内科");
  EXPECT_EQ(out.centre, "市医保");
  // The serial from the centre's reply replaces the "0" of the self-pay stay.
  EXPECT_EQ(StayFee(1), "3/01/ZY-NEW/");
  EXPECT_EQ(prompts.asked.first(), "确认已将医保病人的医保卡放入医保读卡器中,确认吗?");
}

TEST_P(FeeCategoryTest, EveryFailedStepOfTheChangeLeavesTheStayAsItWas) {
  using K = StayExchangeEnd::Kind;
  // Each row breaks one step. The expected exchanges are the exact sequence: a cancellation comes
  // last where the centre had already confirmed the registration and the hospital's side then
  // failed, and is absent where the registration itself was refused.
  struct Case {
    const char* what;
    bool insured;
    QString next, centre;
    bool noSend;
    std::deque<K> answers;
    std::deque<bool> yesNo;
    QString replyName, replySerial, refuseMismatch, serialRule;
    bool reverses;
    QStringList asked;
    // An empty part is contained in any message, so the first two rows check the refusal and the
    // unchanged stay but not the wording.
    QString messagePart;
  } cases[] = {
      {"the card not in the reader", false, "医保", "市医保", false, {}, {false}, "", "ZY1", "N", "Y", true, {}, ""},
      {"the swipe given up", false, "医保", "市医保", false, {K::Abandoned}, {}, "", "ZY1", "N", "Y", true,
       {"住院登记_刷卡"}, ""},
      {"the swipe's request not written", false, "医保", "市医保", false, {K::NotWritten}, {}, "", "ZY1", "N", "Y", true,
       {"住院登记_刷卡"}, "医保接口文件生成不成功,操作失败!"},
      {"another name at the centre, refused", false, "医保", "市医保", false, {}, {}, "别人", "ZY1", "Y", "Y", true,
       {"住院登记_刷卡"}, "与医保中心所登记的病人姓名(别人)不符!,费别修改失败"},
      {"the registration refused", false, "医保", "市医保", false, {K::Confirmed, K::Failed}, {}, "", "ZY1", "N", "Y",
       true, {"住院登记_刷卡", "住院登记_住院登记"}, "中心拒绝"},
      {"no serial under the serial rule", false, "医保", "市医保", false, {}, {}, "", "0", "N", "N", true,
       {"住院登记_刷卡", "住院登记_住院登记", "住院登记_取消住院登记"}, "医保住院号取值有误"},
      {"unsent without serial under the rule", false, "医保", "市医保", true, {}, {}, "", "", "N", "N", true, {},
       "医保住院号取值有误"},
      {"the procedure refuses after the registration", false, "医保", "不存在的中心", false, {}, {}, "", "ZY1", "N", "Y",
       true, {"住院登记_刷卡", "住院登记_住院登记", "住院登记_取消住院登记"}, "医保中心的住院登记已取消"},
      {"the uploads not reversed", true, "自费", "自费", false, {}, {}, "", "", "N", "Y", false, {}, "医保日清单冲消失败!"},
      {"the cancellation refused", true, "自费", "自费", false, {K::Failed}, {}, "", "", "N", "Y", true,
       {"住院登记_取消住院登记"}, "中心拒绝"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new stay for each case, so whatever one case leaves behind cannot affect the next.
    Stay(++n, c.insured);
    const QString before = StayFee(n);
    ScriptedInsurerExchanges ex;
    ex.answers = c.answers;
    // The centre replies with the one asked for, so 不存在的中心 passes the exchanges and is refused
    // later, by the procedure.
    ex.reply.YBReplyBranchCentre = c.centre;
    ex.reply.YBReplyZylsh = c.replySerial;
    ex.reply.YBReplyName = c.replyName;
    ScriptedPrompts prompts;
    prompts.yesNo = c.yesNo;
    FeeChangePeers peers = Peers(ex, c.reverses);
    // "N" is set in the two rows that expect the serial to be refused: in one the centre replies
    // "0", in the other nothing is sent and there is no serial at all.
    peers.yb.paramYBZYHWLXZ = c.serialRule;
    FeeChangeSettings s = Settings();
    s.refuseNameMismatch = c.refuseMismatch;
    const FeeChangeOutcome out = ChangeFeeCategory(db(), Request(n, c.next, c.centre, c.noSend), s, peers, prompts);
    // Tested before StayFee reads the stay, because a read can open a transaction of its own.
    EXPECT_FALSE(db().inTransaction());
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(ex.asked, c.asked);
    EXPECT_TRUE(out.message.contains(c.messagePart)) << out.message.toStdString();
    EXPECT_EQ(StayFee(n), before);
  }
}

TEST_P(FeeCategoryTest, TheCentresNameAWorkInjuryAndTheWayBackToSelfPay) {
  // The centre knows him by another name: Yes takes it, at once and for good.
  Stay(1, false);
  ScriptedInsurerExchanges ex;
  ex.reply.YBReplyBranchCentre = "市医保";
  ex.reply.YBReplyZylsh = "ZY-1";
  ex.reply.YBReplyName = "费别新";
  ScriptedPrompts prompts;
  FeeChangePeers peers = Peers(ex);
  // The prompts have no script, so the question about the differing name is answered Yes and 费别
  // becomes 费别新 in both tables.
  FeeChangeOutcome out = ChangeFeeCategory(db(), Request(1, "医保", "市医保"), Settings(), peers, prompts);
  ASSERT_TRUE(out.ok) << out.message.toStdString();
  EXPECT_TRUE(out.nameChanged);
  EXPECT_EQ(text("select BRXM00 from BM_BRXXB0 where BRID00 = 99001"), "费别新");
  EXPECT_EQ(text("select XM0000 from ZY_BRXXB0 where ZYID00 = 99101"), "费别新");

  // A work injury: the number on this stay only, and gone when the registration fails.
  Stay(2, false);
  // An earlier, finished stay of the same patient, there to show that the injury number is not
  // written to all his stays.
  db().exec("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, XM0000, FBBH00, YBLB00, BRZT00, CYRQ00)"
            " values (99150, 99002, 'FB-OLD', '费别', 1, '0', '4', '20250101')");
  db().commit();
  FeeChangeSettings injury = Settings();
  injury.workInjury = "Y";
  ScriptedInsurerExchanges failing;
  // The swipe succeeds and the registration fails, which is when a number already typed in has to
  // disappear again.
  failing.answers = {StayExchangeEnd::Confirmed, StayExchangeEnd::Failed};
  failing.reply.YBReplyBranchCentre = "市医保";
  failing.reply.YBReplyZylsh = "ZY-2";
  ScriptedPrompts typed;
  typed.typed = "GS-2026";
  FeeChangePeers failingPeers = Peers(failing);
  out = ChangeFeeCategory(db(), Request(2, "医保", "市医保"), injury, failingPeers, typed);
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(failing.asked, (QStringList{"工伤住院登记_刷卡", "工伤住院登记"}));
  EXPECT_EQ(StayFee(2), "1/0/0/");
  ScriptedInsurerExchanges ok;
  ok.reply.YBReplyBranchCentre = "市医保";
  ok.reply.YBReplyZylsh = "ZY-2";
  FeeChangePeers okPeers = Peers(ok);
  // The same stay is tried again, which also shows that the failed attempt left nothing that
  // blocks a later one.
  out = ChangeFeeCategory(db(), Request(2, "医保", "市医保"), injury, okPeers, typed);
  ASSERT_TRUE(out.ok) << out.message.toStdString();
  EXPECT_EQ(StayFee(2), "3/01/ZY-2/GS-2026");
  EXPECT_EQ(text("select NVL(GSDJH0, '') from ZY_BRXXB0 where ZYID00 = 99150"), "") << "the patient's other stay";

  // Back to self-pay: the uploads reversed and the registration cancelled first.
  Stay(3, true);
  ScriptedInsurerExchanges back;
  ScriptedPrompts none;
  FeeChangePeers backPeers = Peers(back);
  // The counter belongs to the whole test, so it is zeroed to count this change alone.
  reversals = 0;
  out = ChangeFeeCategory(db(), Request(3, "自费", "自费"), Settings(), backPeers, none);
  ASSERT_TRUE(out.ok) << out.message.toStdString();
  EXPECT_EQ(reversals, 1);
  EXPECT_EQ(back.asked, QStringList{"住院登记_取消住院登记"});
  EXPECT_EQ(back.sent[0].YBReplyZylsh, "ZY-OLD");
  // The request carries no card number, and YB99 was seeded in the patient's row, so the
  // cancellation gets it from there.
  EXPECT_EQ(back.sent[0].YBReplyCardNo, "YB99");
  EXPECT_EQ(StayFee(3), "1/0/0/");
}

TEST_P(FeeCategoryTest, TheFormOffersTheOperatorsCategoriesAndGuardsTheSave) {
  Stay(1, false);
  // The open drug order is there from the start, but it stops nothing until ZY_FBZHXTYZ is turned
  // on further down.
  db().exec("insert into BQ_YPYZ00 (YZID00, ZYID00, YZZT00) values (99901, 99101, '1')");
  db().commit();
  TfrmZYSF_FBEDIT f;
  f.setDatabase(&db());
  f.SetMode(kAllStaysFeeMode);
  EXPECT_EQ(f.TsbzFlag(), "1");
  EXPECT_EQ(f.windowTitle(), kAllStaysFeeMode);
  f.SetMode("anything");
  EXPECT_EQ(f.TsbzFlag(), "2");
  // Set before show, because showing the form is what starts the query for a preset number.
  f.edZYH000->setText("FB0001");
  f.show();
  ASSERT_EQ(f.RowCount(), 1) << "a preset inpatient number is queried at once";
  EXPECT_TRUE(f.BtnSave->isEnabled());
  // Self-pay to another uninsured category: nothing to send.
  f.edFBMC00_NEW->setCurrentText("公费");
  // The box means an unsent change: it is ticked and hidden where there is no insurer to tell,
  // then cleared and shown once 医保 is chosen.
  EXPECT_TRUE(f.CB_SFFSYB->isChecked());
  EXPECT_FALSE(f.CB_SFFSYB->isVisibleTo(&f));
  f.edFBMC00_NEW->setCurrentText("医保");
  EXPECT_FALSE(f.CB_SFFSYB->isChecked());
  EXPECT_TRUE(f.CB_SFFSYB->isVisibleTo(&f));
  EXPECT_EQ(f.edYBZXMC->text(), "市医保");
  EXPECT_TRUE(f.CB_CSLX00->isEnabled());

  // The present category is refused.
  f.edFBMC00_NEW->setCurrentText("自费");
  // Emptied first so that the comparison of the whole list sees just the messages of this save.
  messages.clear();
  EXPECT_FALSE(f.BtnSaveClick());
  EXPECT_EQ(messages.texts(), QStringList{"该病人的费别名称已是正确的,请重新选择该病人的新费别名称!"});

  // With the open-order check on, the drug order stops the save.
  setParam("ZY_FBZHXTYZ", "Y");
  messages.clear();
  // The query has to run again, since it is the query that looks for open orders and switches the
  // save button.
  f.QueryStays();
  EXPECT_EQ(messages.texts(), QStringList{"该病人存在病区未停的药品医嘱，请先停后才能做费别修改!"});
  EXPECT_FALSE(f.BtnSave->isEnabled());

  // An unsent change to insured needs a supervisor.
  setParam("ZY_FBZHXTYZ", "N");
  f.QueryStays();
  f.edFBMC00_NEW->setCurrentText("医保");
  f.CB_SFFSYB->setChecked(true);
  int asked = 0;
  f.setSupervisor([&](qint64) {
    ++asked;
    return false;
  });
  // The supervisor says no, so the save stops after asking once and the stay keeps its category,
  // as the last check shows.
  EXPECT_FALSE(f.BtnSaveClick());
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(StayFee(1), "1/0/0/");
}

TEST_P(FeeCategoryTest, SelfPayAndTheDistrictInsuranceSwitchAtTheirHospitalOnly) {
  db().exec("insert into BM_BRFBB0 (FBBH00, FBMC00, XH0000, SFYX00) values (10, '区医保', 10, 'Y')");
  // Gives category 10 its centre, QY, which the final check expects on the stay next to the 10.
  db().exec("insert into IC_YBBRLB (YBLB00, FBBH00, YBMC00, YBZXLB, PXH000) values ('QY', 10, '区医保', 'QY', 10)");
  db().commit();
  Stay(1, false);
  Stay(2, true);
  EXPECT_EQ(SwitchCategoryNames(db()), (QStringList{"自费", "区医保"}));
  // Both stays carry the name 费别, but the second is in category 3 and drops out.
  EXPECT_EQ(SearchSwitchStays(db(), {"", "费别", "", "", "", "", 0, false}, "").size(), 1) << "category 1 or 10 only";
  const Operator op{1001, QStringLiteral("王收费"), 101};
  // The procedure moves only between the two.
  EXPECT_EQ(SwitchSelfPayDistrict(db(), 99002, 99102, "区医保", "区医保", "1", "费别", 0, Money(), op).message,
            "只能在自费与区医保之间转换!");
  EXPECT_EQ(StayFee(2), "3/01/ZY-OLD/");

  // The hospital number that the ZFZQYB switch is compared with: an empty switch and 2002 are
  // refused, 1001 is let through.
  Session().HospitalId = "1001";
  TfrmZYSF_ZFZQYB f;
  f.setDatabase(&db());
  int asked = 0;
  f.setEarlierStays([&]() -> std::optional<std::pair<int, Money>> {
    ++asked;
    return std::nullopt;  // the other-admission dialog left
  });
  f.show();
  f.edZYH000->setText("FB0001");
  f.BtnQueryClick();
  ASSERT_EQ(f.RowCount(), 1);
  f.edFBMC00_NEW->setCurrentText("区医保");
  EXPECT_EQ(f.edYBZXMC->currentText(), "区医保");
  struct Case {
    const char* switchId;
    const char* category;
    QString message;
  } refusals[] = {
      {"", "区医保", "本功能只能应用于Brostel医院!"},
      {"2002", "区医保", "本功能只能应用于Brostel医院!"},
      {"1001", "自费", "该病人的费用名称已是正确的,请重新选择该病人的新费别名称!"},
  };
  // The third row has the right hospital and so reaches the category check, where 自费 is refused as
  // the present one. A refused save leaves its button on for another try.
  for (const Case& c : refusals) {
    SCOPED_TRACE(c.switchId);
    setLoginIni("SWITCHES", "ZFZQYB", c.switchId);
    f.edFBMC00_NEW->setCurrentText(c.category);
    messages.clear();
    EXPECT_FALSE(f.btnSaveClick());
    EXPECT_EQ(messages.texts(), QStringList{c.message});
    EXPECT_TRUE(f.BtnSave->isEnabled());
  }
  // The earlier stays are asked for after the checks have passed, so three refusals have not asked
  // once.
  EXPECT_EQ(asked, 0);
  f.edFBMC00_NEW->setCurrentText("区医保");
  messages.clear();
  EXPECT_TRUE(f.btnSaveClick());
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(messages.texts(), QStringList{"恭喜,在院病人FB0001的费用修改成功!"});
  // The stay moves to category 10 and centre QY while the serial stays "0", as no insurer exchange
  // is part of this switch.
  EXPECT_EQ(StayFee(1), "10/QY/0/");
  EXPECT_EQ(text("select YZCS00 || '/' || YZYBJE from ZY_BRZHXX where BRID00 = 99001 and JFLBID = 2"), "");
  // The session outlives the test, so the number is cleared for the tests that follow.
  Session().HospitalId.clear();
}

HIS_INSTANTIATE_DB_TEST(FeeCategoryTest);

}  // namespace
}  // namespace his::patients
