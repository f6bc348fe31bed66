// The insurance account query: a swipe through the insurance client
// simulator shown in the window, the query's questions and refusals on a
// scripted exchange, and the patient's record brought in line with the
// insurer's card number and categories.
#include <QPushButton>
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <deque>

#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "insurance/yb_account_query_form.h"
#include "insurance/yb_account_query_service.h"
#include "testing/db_fixture.h"
#include "testing/insurance_sim_process.h"
#include "testing/test_paths.h"

namespace his::insurance {
namespace {

// Checks the account query at three levels: the window against a simulator process that exchanges
// files in a temporary folder, QueryYBAccount against callbacks that answer from a table, and
// SyncPatientWithYBAccount against rows in the database. The window cases depend on process-wide
// state, namely Session(), Params() and YB(), so the fixture points the exchange folder at its own
// directory before a case and puts session and parameters back afterwards. Each table row is one
// exchange, and the rows run in order because they share one simulator script or one patient
// record.
class AccountQueryTest : public his::testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // A skip or a failure in the base set-up returns only from that function, so it has to be
    // asked here before anything more is prepared.
    if (IsSkipped() || HasFatalFailure()) return;
    his::testing::ensureApplication();
    yb = dir.path() + "/yb";
    QDir().mkpath(yb);
    // The session outlives a single case. The other two exchange folders and the interface kind
    // are emptied so that a value left from elsewhere cannot steer the swipe away from this
    // folder.
    Session().YBExchangeDir = yb;
    Session().NHExchangeDir.clear();
    Session().BJExchangeDir.clear();
    Session().YBInterfaceKind.clear();
    // The reply values are shared by the process too; starting from a fresh set keeps an earlier
    // case's name or balance out of the window.
    YB() = YBExchangeValues{};
  }
  void TearDown() override {
    // The simulator goes first, while its folder still exists: dir removes the directory only when
    // the fixture is destroyed.
    sim.Stop();
    Session() = saved;
    Params() = savedParams;
    DbTest::TearDown();
  }

  QTemporaryDir dir;
  QString yb;
  // The initialiser reads dir.path(), so dir must stay declared above it. The script lies beside
  // the exchange folder, not in it.
  his::testing::InsuranceSimProcess sim{his::testing::InsuranceSimProgram(), dir.path() + "/script.txt"};
  // Taken when the fixture is made, so TearDown puts back the process's values
  // for a case that skipped in SetUp as well.
  const SessionState saved = Session();
  const SystemParamValues savedParams = Params();
};

// One simulator serves all the cases while each case opens a new window, so empty fields after a
// failed swipe are the window's own result and not the remains of the case before.
TEST_P(AccountQueryTest, TheWindowShowsWhatTheCentreAnswersToTheSwipe) {
  Params().ParamYBBRXB = "1";
  Params().ParamSFXMYBJK = "N";
  Params().HasRailwayYB = false;
  struct Case {
    const char* what;
    bool cardInReader;
    QString answer;
    // Empty means the swipe must not reach the exchange folder at all.
    QStringList requests;
    QString name, sex, balance;
  } cases[] = {
      {"answered", true, "next ok xbie00=1", {"[zysfsk]"}, QStringLiteral("王建华"), QStringLiteral("男"), "1523.40"},
      {"another sex code", true, "next ok xbie00=2 grzhye=0.50", {"[zysfsk]"}, QStringLiteral("王建华"),
       QStringLiteral("女"), "0.50"},
      {"the swipe failed", true, "next error 卡已挂失", {"[zysfsk]"}, "", "", ""},
      {"no card in the reader", false, "next ok", {}, "", "", ""},
  };
  // One answer for each request, in the cases' order.
  QStringList script;
  // A case that sends no request would use up no answer, so its line is left out: four cases give
  // three script lines, and requests and answers stay in step wherever such a case stands in the
  // table.
  for (const Case& c : cases)
    if (!c.requests.isEmpty()) script << c.answer;
  sim.Start({yb}, script);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages.clear();
    // Sets the reply to the question whether the card is in the reader; with no as the answer the
    // query has to end before it writes a request.
    messages.defaultYes = c.cardInReader;
    TfrmMZSF_YBBRZH_CIR000 w;
    w.setDatabase(&db());
    w.show();
    w.BtnQuery->click();
    // value(0) yields an empty entry when nothing was shown, so a missing question fails the
    // comparison instead of reading past the list.
    EXPECT_EQ(messages.shown.value(0).text, QStringLiteral("确认已将医保病人的医保卡放入医保读卡器中,确认吗?"));
    // Each case expects just its own swipe, not the sum of those before it.
    EXPECT_EQ(sim.Requests(), c.requests);
    EXPECT_EQ(w.edBRXM00->text(), c.name);
    EXPECT_EQ(w.edBRXB00->text(), c.sex);
    EXPECT_EQ(w.edgrzhye->text(), c.balance);
    // The script lines set only the sex code and the balance; card number, insurance number,
    // centre and status come from the simulator's own reply.
    if (!c.name.isEmpty()) {
      EXPECT_EQ(w.edYBICKH->text(), "YB3301000001");
      EXPECT_EQ(w.edYBH000->text(), "330100000001");
      EXPECT_EQ(w.edYBZXMC->text(), QStringLiteral("市医保中心"));
      EXPECT_EQ(w.edicztmc->text(), QStringLiteral("有效"));
      EXPECT_EQ(w.edvalid0->text(), "TRUE");
    }
  }
}

// An exchange that records what is written and answers from a script.
struct ScriptedExchange {
  // Used up from the front, one for each question.
  std::deque<bool> answers;
  QStringList asked, written, notices;
  bool writes = true;
  YBWaitResult waitResult = YBWaitResult::Ok;
  QString typed;
  // Stays unset until pointRailway is called, which tells "not called" apart from "called with
  // false".
  std::optional<bool> railway;

  // The callbacks keep a pointer to this object, so the exchange must outlive the cycle it hands
  // out.
  YBCycle cycle() {
    YBCycle c;
    c.ask = [this](const QString& text, const QString& caption) {
      asked << caption + ":" + text;
      // A question beyond the script is answered no; taking the front of an empty deque would be
      // undefined.
      if (answers.empty()) return false;
      const bool a = answers.front();
      answers.pop_front();
      return a;
    };
    // Acts as an operator who confirms the input box, so a missing number is tried with a blank
    // text and not with a cancel.
    c.input = [this](const QString& prompt, QString* text) {
      asked << prompt;
      *text = typed;
      return true;
    };
    c.clear = [] {};
    // The operation is noted before the result is given, so a failed write still shows up in the
    // list.
    c.write = [this](const QString& op, const QString&, const QString&, const QString&) {
      written << op;
      return writes;
    };
    // Timer names go into the same list as the operations, so one comparison proves that the write
    // came before the wait.
    c.wait = [this](const QString& timer) {
      written << timer;
      return waitResult;
    };
    c.notice = [this](const QString& caption, const QString& text) { notices << caption + ":" + text; };
    c.pointRailway = [this](bool r) { railway = r; };
    return c;
  }
};

// Needs neither database nor simulator. The insurer's reply is laid into the values beforehand,
// and the callbacks only decide how far the query gets before it reads them.
TEST(AccountQueryScripted, QuestionsOperationsAndTheSexRule) {
  struct Case {
    const char* what;
    bool workInjury, hasRailway;
    std::deque<bool> answers;
    QString typed, operation, sexCode;
    bool writes;
    YBWaitResult wait;
    // The expected return value of QueryYBAccount: true only where the account was read into the
    // view.
    bool shown;
    QStringList written;
    QString sex, notice;
  } cases[] = {
      {"outpatient swipe", false, false, {true}, "", kOutpatientSwipe, "1", true, YBWaitResult::Ok, true,
       {kOutpatientSwipe, "Timer_SFSK"}, QStringLiteral("男"), ""},
      {"any other operation: the inpatient swipe", false, false, {true}, "", "", "0", true, YBWaitResult::Ok, true,
       {kInpatientSwipe, "Timer_SFSK"}, QStringLiteral("女"), ""},
      {"railway patient, code 2", false, true, {true, true}, "", kInpatientSwipe, "2", true, YBWaitResult::Ok, true,
       {kInpatientSwipe, "Timer_SFSK"}, QStringLiteral("女"), ""},
      {"railway patient, code 1", false, true, {true, true}, "", kInpatientSwipe, "1", true, YBWaitResult::Ok, true,
       {kInpatientSwipe, "Timer_SFSK"}, QStringLiteral("男"), ""},
      {"no card", false, false, {false}, "", kInpatientSwipe, "1", true, YBWaitResult::Ok, false, {}, "", ""},
      {"work injury", true, false, {true, true}, "GS001", kInpatientSwipe, "1", true, YBWaitResult::Ok, true,
       {QStringLiteral("工伤住院费用申报_刷卡"), "Timer_gszyfysbsk"}, QStringLiteral("男"), ""},
      {"work injury without a number", true, false, {true, true}, " ", kInpatientSwipe, "1", true, YBWaitResult::Ok,
       false, {}, "", ""},
      {"request not written", false, false, {true}, "", kInpatientSwipe, "1", false, YBWaitResult::Ok, false,
       {kInpatientSwipe}, "", QStringLiteral("提示:医保接口文件生成失败,医保操作失败!")},
      {"work-injury request not written", true, false, {true, true}, "GS001", kInpatientSwipe, "1", false,
       YBWaitResult::Ok, false, {QStringLiteral("工伤住院费用申报_刷卡")}, "",
       QStringLiteral("提示:社保工伤计帐收费接口文件生成不成功,操作失败!")},
      {"wait cancelled", false, false, {true}, "", kInpatientSwipe, "1", true, YBWaitResult::Cancel, false,
       {kInpatientSwipe, "Timer_SFSK"}, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedExchange ex;
    ex.answers = c.answers;
    ex.typed = c.typed;
    ex.writes = c.writes;
    ex.waitResult = c.wait;
    YBExchangeValues v;
    v.YBReplyCardNo = "YB9";
    v.YBReplyId = "ID9";
    // The blanks around the name are there to prove that the view receives it trimmed.
    v.YBReplyName = QStringLiteral(" 钱医保 ");
    v.YBReplySex = c.sexCode;
    AccountQuerySettings s;
    s.askWorkInjury = c.workInjury;
    s.hasRailwayYB = c.hasRailway;
    // Only "1" means male in these cases; "0" and "2" both give 女. The rural code differs on
    // purpose, so a query that took the wrong one would turn code 1 into 女.
    s.maleCode = "1";
    s.ruralMaleCode = "9";
    YBAccountView view;
    EXPECT_EQ(QueryYBAccount(v, ex.cycle(), s, c.operation, &view), c.shown);
    EXPECT_EQ(ex.written, c.written);
    EXPECT_EQ(ex.notices, c.notice.isEmpty() ? QStringList{} : QStringList{c.notice});
    EXPECT_EQ(view.sex, c.sex);
    // After a stopped query the view must still be empty, although the reply values do hold a
    // name.
    EXPECT_EQ(view.name, c.shown ? QStringLiteral("钱医保") : QString());
    if (c.hasRailway) {
      // Comparing with a set optional also fails when the exchange was not pointed anywhere.
      EXPECT_EQ(ex.railway, std::optional<bool>(true));
    }
    // The typed number has to be kept in the exchange values for the work-injury case that
    // succeeds.
    if (c.workInjury && c.shown) {
      EXPECT_EQ(v.WorkInjuryRegNo, c.typed);
    }
  }
}

// Runs the synchronisation on a patient record that is rebuilt for every case, so each outcome is
// measured from the same card OLD1, class 1 and status 在职.
TEST_P(AccountQueryTest, SynchronisingBringsTheRecordInLineWithTheInsurer) {
  db().exec("insert into IC_YBBRLB (YBLB00, FBBH00, YBMC00, YBZXLB, SFXNH0, SFJSDW) "
            "values ('61', 3, :mc, '61', '0', 'Y')",
            {{":mc", QStringLiteral("测试医保中心")}});
  // Gives the centre two classes to match a work status by name: 在职 leads to 1 and 退休 to 2. 失业
  // matches neither, which is why that case keeps class 1 while card and status still change.
  for (const auto& [code, name] : {std::pair{"1", "在职"}, std::pair{"2", "退休"}})
    db().exec("insert into BM_YBBRLB (YBZXLB, YBBRLB, YBBRMC, BRLBMC, FBBH00) values ('61', :lb, :mc, :mc, 3)",
              {{":lb", QString(code)}, {":mc", QString::fromUtf8(name)}});
  const auto reset = [this] {
    db().exec("delete from BM_BRXXB0 where BRID00 = 90600");
    db().exec("insert into BM_BRXXB0 (BRID00, MRN000, BRXM00, BRXB00, FBBH00, YBLB00, YBBRLB, YBKH00, BRZTQK) "
              "values (90600, 'M90600', '李同步', '男', 3, '61', '1', 'OLD1', '在职')");
    // Committed, so a rollback inside the synchronisation would fall back to this record and not
    // to none.
    db().commit();
  };
  struct Case {
    const char* what;
    QString card, name, centre, workStatus;
    qint64 patient;
    // Holds one answer for each question expected, so its size doubles as the expected number of
    // questions.
    std::deque<bool> answers;
    QString caption, text;
    QString cardAfter, classAfter, statusAfter;
  } cases[] = {
      {"nothing differs", "OLD1", QStringLiteral("李同步"), QStringLiteral("测试医保中心"), QStringLiteral("在职"), 90600,
       {}, QStringLiteral("提示"), QStringLiteral("该病人本院卡信息与医保返回信息一致，无需同步！"), "OLD1", "1",
       QStringLiteral("在职")},
      {"another name", "NEW1", QStringLiteral("李别人"), QStringLiteral("测试医保中心"), QStringLiteral("在职"), 90600,
       {}, QStringLiteral("提示"), QStringLiteral("该病人本院卡姓名与医保返回姓名不一致，不能同步！"), "OLD1", "1",
       QStringLiteral("在职")},
      {"a centre the hospital lacks", "NEW1", QStringLiteral("李同步"), QStringLiteral("外省中心"),
       QStringLiteral("在职"), 90600, {}, QStringLiteral("提示"),
       QStringLiteral("根据医保返回的信息,在表中没有找到对应的医保中心类别"), "OLD1", "1", QStringLiteral("在职")},
      {"new card and class, agreed", "NEW1", QStringLiteral("李同步"), QStringLiteral("测试医保中心"),
       QStringLiteral("退休"), 90600, {true}, "", QStringLiteral("数据同步成功！"), "NEW1", "2", QStringLiteral("退休")},
      {"new card, refused", "NEW1", QStringLiteral("李同步"), QStringLiteral("测试医保中心"), QStringLiteral("在职"),
       90600, {false}, "", "", "OLD1", "1", QStringLiteral("在职")},
      {"an unknown work status keeps the class", "NEW2", QStringLiteral("李同步"), QStringLiteral("测试医保中心"),
       QStringLiteral("失业"), 90600, {true}, "", QStringLiteral("数据同步成功！"), "NEW2", "1", QStringLiteral("失业")},
      {"a patient without insurance categories", "NEW1", QStringLiteral("陈明"), QStringLiteral("测试医保中心"),
       QStringLiteral("在职"), 90001, {}, "", "", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    std::deque<bool> answers = c.answers;
    QStringList questions;
    YBAccountView view;
    view.cardNo = c.card;
    view.name = c.name;
    view.centre = c.centre;
    view.workStatus = c.workStatus;
    const AccountSyncResult r = SyncPatientWithYBAccount(db(), c.patient, view, [&](const QString& q) {
      questions << q;
      const bool a = !answers.empty() && answers.front();
      if (!answers.empty()) answers.pop_front();
      return a;
    });
    EXPECT_EQ(r.caption, c.caption);
    EXPECT_EQ(r.text, c.text);
    // The cases refused for the name or the centre must end before the operator is asked anything.
    EXPECT_EQ(questions.size(), c.answers.size());
    if (!questions.isEmpty() && c.patient == 90600) {
      EXPECT_TRUE(questions[0].contains(QStringLiteral("\n\r\n\r姓名:李同步  医保卡号:") + c.card)) << questions[0].toStdString();
    }
    // Only patient 90600 is rebuilt and read back; for the other patient the empty result and the
    // absence of a question are the whole check.
    if (c.patient != 90600) continue;
    QSqlQuery row = db().select("select YBKH00, YBBRLB, BRZTQK from BM_BRXXB0 where BRID00 = 90600");
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.value(0).toString().trimmed(), c.cardAfter);
    // Trimmed, so that padding in a fixed-width column does not count as a difference.
    EXPECT_EQ(row.value(1).toString().trimmed(), c.classAfter);
    EXPECT_EQ(row.value(2).toString().trimmed(), c.statusAfter);
  }
  // The window refuses to synchronise before a query.
  TfrmMZSF_YBBRZH_CIR000 w;
  w.setDatabase(&db());
  // The reader does deliver a patient, so the refusal below can only come from the query that has
  // not been made.
  w.setCardReader([] { return qint64(90600); });
  messages.clear();
  w.btnTBKXX->click();
  EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("请先点'医保刷卡查询'按纽读取医保信息!")});
  EXPECT_EQ(messages.shown[0].caption, QStringLiteral("错误"));
}

// Value-parameterised cases run only once they are instantiated; the scripted test above is a
// plain one and runs without a database.
HIS_INSTANTIATE_DB_TEST(AccountQueryTest);

}  // namespace
}  // namespace his::insurance
