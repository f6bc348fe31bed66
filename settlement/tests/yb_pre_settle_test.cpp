// The pre-settlement of insured stays: the exact request of each kind of
// stay, the checks that stop one, and whole runs with the insurance client
// simulator as a separate process and the real wait window.
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QSqlQuery>
#include <QStringDecoder>
#include <gtest/gtest.h>

#include "core/db/stored_proc.h"
#include "core/session/session_state.h"
#include "insurance/tests/yb_test_support.h"
#include "insurance/yb_exchange.h"
#include "insurance/yb_wait_form.h"
#include "settlement/tests/settle_test_support.h"
#include "settlement/yb_group_dialog_service.h"
#include "settlement/yb_pre_settle_service.h"
#include "testing/insurance_sim_process.h"
#include "testing/test_paths.h"

namespace his::settlement {
namespace {

using his::settlement::testing::Document;
using his::settlement::testing::Line;
using his::settlement::testing::SettleStaySpec;

// Fixture whose hooks stand in for the screen: log lines collect in logged, and warnings, errors,
// boxes and questions in shown with a prefix for their kind, so a run needs no user and a test can
// compare the exact text.
class PreSettleTest : public insurance::testing::ExchangeFixture {
 protected:
  void SetUp() override {
    ExchangeFixture::SetUp();
    // A skip in the base SetUp ends just that function, so this one has to check for it and return
    // before it does more.
    if (IsSkipped()) return;
    hooks.log = [this](const QString& l) { logged << l; };
    hooks.warning = [this](const QString& t) { shown << "warning:" + t; };
    hooks.errorBox = [this](const QString& t) { shown << "error:" + t; };
    hooks.box = [this](const QString& c, const QString& t) { shown << "box:" + c + "|" + t; };
    // Answers yes to whatever is asked and keeps the question, so no run here stops at a
    // confirmation.
    hooks.askYesNo = [this](const QString& t, const QString&) {
      shown << "ask:" + t;
      return true;
    };
    // A fixed code makes the bqbm00 line predictable; it also has to turn up in values.YBDiagCode
    // after a request is written.
    hooks.defaultDiseaseCode = [](qint64, qint64) { return QStringLiteral("J18.900"); };
  }

  // Gives stay n three documents numbered stay * 10 + 1 to + 3, worth 30 x 2 = 60, 20 and 15,
  // together 95. The tests rely on both: they change the bed document by its number and expect
  // 9500 cents. The caller commits where its test needs that.
  PreSettleStay Seed(qint64 n) {
    const SettleStaySpec s = testing::NthStay(n, "Y");
    testing::SeedSettleStay(db(), s);
    testing::SeedDocument(db(), s, Document{s.stay * 10 + 1, "20261202", {Line{1, "普通床位费", Money::fromCents(3000), 2, {}}}});
    testing::SeedDocument(db(), s, Document{s.stay * 10 + 2, "20261203", {Line{10, "血常规", Money::fromCents(2000), 1, {}}}});
    testing::SeedDocument(db(), s, Document{s.stay * 10 + 3, "20261204", {Line{31, "伙食费", Money::fromCents(1500), 1, {}}}});
    return {s.stay, s.patient, s.insuranceStayNo, s.inpatientNo};
  }

  // Returns the request's lines decoded from GBK, or an empty list when nothing could be read,
  // which is how a test shows that a folder got no request. The closing line break is checked and
  // then cut off, since split would otherwise add an empty last line.
  QStringList File(const QString& folder) {
    const QByteArray bytes = Read(folder + "/request.txt");
    if (bytes.isEmpty()) return {};
    QString text = QStringDecoder("GBK")(bytes);
    EXPECT_TRUE(text.endsWith("\r\n"));
    text.chop(2);
    return text.split("\r\n");
  }

  PreSettleParams params;
  PreSettleHooks hooks;
  QStringList logged, shown;
};

// The item lines that follow the last section heading, eight per charge and in document order. The
// fifth to eighth are price, quantity, amount and document date, as in 30, 2, 60, 20261202; the
// amounts 60, 20 and 15 give the 95 expected in DetailSum.
const QStringList kItems{"SF001", "普通床位费", "无", "次", "30", "2", "60", "20261202",
                         "SF010", "血常规",     "无", "次", "20", "1", "20", "20261203",
                         "SF031", "伙食费",     "无", "次", "15", "1", "15", "20261204"};

// Builds one request per case on a stay of its own and compares the whole file, order included.
// The cases differ in the section names, the identity lines and whether a summary by charge group
// is present, while the item lines stay the same.
TEST_P(PreSettleTest, EachKindOfStaySendsItsRequest) {
  struct Case {
    const char* name;
    std::function<void(PreSettleParams&, qint64 patient)> setup;
    bool railway;
    bool rural;
    QStringList lines;  // before the item lines
  };
  // The header lines shared by the three cases that are not rural. cfxms0 is 3 because Seed makes
  // three charge lines, and both bed day counts are 0.
  const QStringList card{"[zysfyjs]", "request=TRUE", "cardno=K0001", "zylsh0=YB0001", "bqbm00=J18.900", "dbzbm0=",
                         "ptbcts=0", "crbcts=0", "cfxms0=3"};
  // The same 95 split by group: 20 and 60 under the first heading, 15 under the second. The
  // railway case must leave this part out.
  const QStringList summary{"[yb0000]", "化验费=20", "床位费=60", "[fyb000]", "伙食费=15"};
  const std::vector<Case> cases = {
      {"card-insured", [](auto&, qint64) {}, false, false, card + summary + QStringList{"[zysfyjsmx]"}},
      {"the newer detail interface", [](auto& p, qint64) { p.ZYYBYJSXJKSFQY = "Y"; }, false, false,
       card + summary + QStringList{"[zysfmx]"}},
      {"railway: no summary, the ordinary detail section", [](auto&, qint64) {}, true, false,
       card + QStringList{"[zysfmx]"}},
      {"rural under the newer interface",
       [this](auto& p, qint64 patient) {
         // The number written here has to come back as id0000, which shows that the rural request
         // takes its id from YBKH00 of the patient row.
         p.XNHBRYJSSFSYXJKBZ = "Y";
         db().exec("update BM_BRXXB0 set YBKH00 = 'I0001' where BRID00 = :b", {{":b", patient}});
       },
       false, true,
       QStringList{"[zysf]", "request=TRUE", "id0000=I0001", "sfyjs0=Y", "zylsh0=YB0001", "bqbm00=J18.900",
                   "dbzbm0=", "ptbcts=0", "crbcts=0", "cfxms0=3", "[nh0000]", "化验费=20", "床位费=60", "[fnh000]",
                   "伙食费=15", "[zysfmx]"}},
      {"rural sending the card, older interface",
       [this](auto& p, qint64 patient) {
         // With this flag the number I0001 is sent twice, as cardno and as id0000. The sections
         // keep the names of the card request, yet the file still belongs in the rural folder.
         p.XNHBRSFCSICKH = "Y";
         db().exec("update BM_BRXXB0 set YBKH00 = 'I0001' where BRID00 = :b", {{":b", patient}});
       },
       false, true,
       QStringList{"[zysfyjs]", "request=TRUE", "cardno=I0001", "id0000=I0001", "yy_xming0=林秀", "yy_djlsh0=",
                   "zylsh0=YB0001", "bqbm00=J18.900", "dbzbm0=", "ptbcts=0", "crbcts=0", "cfxms0=3"} +
           summary + QStringList{"[zysfyjsmx]"}},
  };
  qint64 n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PreSettleStay stay = Seed(++n);
    // Start from default parameters, or a flag set by one case would still hold in the next.
    params = {};
    c.setup(params, stay.BRID00);
    db().commit();
    // Cleared so that the diagnosis code checked below can come from this run alone.
    values = {};
    auto svc = service();
    PreSettleRun run(db(), svc, settings, values, params, hooks);
    // Set on the run object after construction because it is no part of params; it has to be in
    // place before WriteRequest picks the sections.
    run.IsRailwayYB = c.railway;
    ASSERT_TRUE(run.WriteRequest(stay)) << shown.join("\n").toStdString();
    db().commit();
    EXPECT_EQ(File(c.rural ? nhDir : ybDir), c.lines + kItems);
    // The other folder must hold no request. The first three cases write to ybDir and the fourth
    // expects it empty, so a file left by an earlier case would fail here too.
    EXPECT_TRUE(File(c.rural ? ybDir : nhDir).isEmpty());
    EXPECT_EQ(run.DetailSum, Money::fromCents(9500));
    EXPECT_EQ(values.YBDiagCode, "J18.900");
  }
}

// Pins the tolerance between the sum of the charge lines and the sum of the document totals. The
// lines may exceed the documents by less than 0.02; documents larger than their lines do not stop
// the stay.
TEST_P(PreSettleTest, LinesAddingUpToMoreThanTheirDocumentsStopTheStay) {
  struct Case {
    const char* name;
    int documentShortUnits;  // how much less the document says than its line
    bool written;
  };
  const std::vector<Case> cases = {
      {"0.015 over passes", 150, true}, {"0.019 over passes", 190, true}, {"0.02 over fails", 200, false},
      {"below the total passes", -500, true}};
  qint64 n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PreSettleStay stay = Seed(++n);
    // The amounts are in units of a ten-thousandth: 150 is 0.015 and 200 is 0.02. The negative
    // case raises the total, since subtracting -500 adds 0.05.
    db().exec("update ZY_BRFY00 set HJJE00 = HJJE00 - :d where DJH000 = :dj",
              {{":d", Money::fromUnits(c.documentShortUnits).toVariant()}, {":dj", stay.ZYID00 * 10 + 1}});
    // Commit the seeded stay first, so that the rollback after the run drops just what the run
    // itself wrote.
    db().commit();
    logged.clear();
    auto svc = service();
    PreSettleRun run(db(), svc, settings, values, params, hooks);
    EXPECT_EQ(run.WriteRequest(stay), c.written);
    db().rollback();
    if (c.written) {
      EXPECT_TRUE(logged.isEmpty());
    } else {
      ASSERT_EQ(logged.size(), 1);
      // For 200 units the bed document falls from 60 to 59.98, so the documents give 94.98 against
      // 95 from the lines, and the message must show both sums and the difference.
      EXPECT_EQ(logged[0], "●×失败! 医保接口文件生成失败!住院ID号:" + QString::number(stay.ZYID00) +
                               "原因:接口文件生成的明细金额与费用总金额不一致!明细金额与总金额差额:95-94.98=0.02");
    }
  }
}

// The parameter is a list of codes, and each code becomes a numbered bind. "1,3," gives two binds
// and no empty third one, while "N" or text that is not a list of codes gives no clause at all.
TEST_P(PreSettleTest, TheSchemeFilterBindsOnlyCodes) {
  struct Case {
    QString param, text;
    QStringList values;
  };
  const std::vector<Case> cases = {
      {"N", "", {}},
      {"1", "  AND b.SFXNH0 not in (:lvBFS0) ", {"1"}},
      {"1,3,", "  AND b.SFXNH0 not in (:lvBFS0, :lvBFS1) ", {"1", "3"}},
      {"1') or ('1'='1", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.param.toStdString());
    const BoundClause f = PreSettleSchemeFilter(c.param, "b.SFXNH0");
    EXPECT_EQ(f.text, c.text);
    QStringList bound;
    for (const auto& [k, v] : f.binds) bound << v.toString();
    EXPECT_EQ(bound, c.values);
  }
  // The rural demo stays are left out by default and taken with "N".
  const PreSettleStay stay = Seed(1);
  // Moves the stay to the rural scheme, the one that code 1 filters out in the checks below.
  db().exec("update ZY_BRXXB0 set YBLB00 = 'NH' where ZYID00 = :z", {{":z", stay.ZYID00}});
  db().commit();
  // Looks for the stay by its id instead of counting rows, so other stays in the database cannot
  // change the outcome.
  auto has = [&](const std::vector<PreSettleStay>& l) {
    return std::any_of(l.begin(), l.end(), [&](const PreSettleStay& s) { return s.ZYID00 == stay.ZYID00; });
  };
  params.YBYJSBFS = "1";
  EXPECT_FALSE(has(HospitalPreSettleStays(db(), params)));
  // Nothing but the parameter differs from the call above, so the stay's return is the filter's
  // doing.
  params.YBYJSBFS = "N";
  EXPECT_TRUE(has(HospitalPreSettleStays(db(), params)));
}

// Checks the choice lists, then turns choices into a condition and gives it to both the list on
// screen and the stays to pre-settle. The two must agree on the seeded stay, or the run would
// cover other patients than the dialog shows.
TEST_P(PreSettleTest, TheGroupDialogsChoicesBecomeBoundClauses) {
  const PreSettleStay stay = Seed(1);
  const GroupLists lists = LoadGroupLists(db());
  ASSERT_FALSE(lists.wards.isEmpty());
  // The entries meaning no restriction come first, and the one for other regions closes the list
  // of centres.
  EXPECT_EQ(lists.wards.first(), kAllWards);
  EXPECT_EQ(lists.centres.front().text, kAllPatients);
  EXPECT_EQ(lists.centres.back().text, kOtherRegion);
  EXPECT_EQ(lists.branches.front().text, kAllBranches);
  struct Case {
    const char* name;
    QString ward;
    GroupChoice centre, branch;
    QString text;
    bool listsStay;
  };
  // The texts use the aliases B and D, so a query that takes such a clause must define them. The
  // ward name never appears in the text: a name with a quote gives the same clause as an ordinary
  // ward and simply matches no stay.
  const std::vector<Case> cases = {
      {"nothing chosen", kAllWards, {kAllPatients, "-1"}, {kAllBranches, "0"}, "", true},
      {"the stay's ward", "内科", {kAllPatients, "-1"}, {kAllBranches, "0"}, " and B.BMMC00 like :lvBMMC00", true},
      {"another region", kAllWards, {kOtherRegion, kOtherRegion}, {kAllBranches, "0"}, " and D.SFXNH0 = :lvSFXNH0 ", false},
      {"a ward named with a quote", "内' or '1'='1", {kAllPatients, "-1"}, {kAllBranches, "0"},
       " and B.BMMC00 like :lvBMMC00", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const BoundClause cond = GroupCondition(c.ward, c.centre, c.branch);
    EXPECT_EQ(cond.text, c.text);
    const auto rows = ListGroup(db(), cond, true);
    const bool listed =
        std::any_of(rows.begin(), rows.end(), [&](const GroupRow& r) { return r.inpatientNo == stay.ZYH000; });
    EXPECT_EQ(listed, c.listsStay);
    const auto stays = GroupPreSettleStays(db(), params, cond);
    EXPECT_EQ(std::any_of(stays.begin(), stays.end(), [&](const PreSettleStay& s) { return s.ZYID00 == stay.ZYID00; }),
              c.listsStay);
  }
}

// The mode decides what an unapproved item does to its stay: 0 ignores it, 1 reports it with
// result 1 and 2 reports it with result 2. An approved item gives 0 with no warning even in mode
// 2.
TEST_P(PreSettleTest, TheApprovalModeWarnsOrSkips) {
  struct Case {
    const char* name;
    QString mode;
    bool approved;
    int result;
    bool warned;
  };
  const std::vector<Case> cases = {
      {"mode 0 never lists items", "0", false, 0, false},
      {"mode 1 warns and pre-settles", "1", false, 1, true},
      {"mode 2 warns and skips", "2", false, 2, true},
      {"an approved item passes", "2", true, 0, false},
  };
  qint64 n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PreSettleStay stay = Seed(++n);
    // Remove the row before inserting it, so that one value for the mode exists, whatever the
    // database or the previous case held.
    db().exec("delete from XT_XTCS00 where NAME00 in ('ZY_SFXYYBSP')");
    db().exec("insert into XT_XTCS00 (NAME00, VALUE0) values ('ZY_SFXYYBSP', :v)", {{":v", c.mode}});
    // The blood test needs the insurer's approval from 10 yuan up.
    db().exec("update BM_YYSFXM set JSXM00 = '2' where SFXMID = 10");
    // The approval names this stay and item 10, with dates far ahead so that it has not run out;
    // adding n keeps LSH000 different in each case.
    if (c.approved)
      db().exec("insert into YK_YBMLSP (LSH000, ZYID00, SFXMID, ZFRQ00, JSSYRQ) values (:l, :z, 10, '20991231', '20991231')",
                {{":l", 7700 + n}, {":z", stay.ZYID00}});
    db().commit();
    const PreSettleApprovals a = CheckPreSettleApprovals(db(), stay.ZYID00, "10");
    EXPECT_EQ(a.result(), c.result);
    EXPECT_EQ(!a.unapproved.isEmpty(), c.warned);
    // The warning names just the blood test, at 20 above the limit of 10. The bed at 30 is above
    // it as well, but its JSXM00 is not set here and it is not listed.
    if (c.warned) EXPECT_EQ(a.warning("10"), "存在如下单价超10元的项目未审批:\r血常规");
  }
}

// Runs with the simulator and the real wait window.
class PreSettleRunTest : public PreSettleTest {
 protected:
  void SetUp() override {
    PreSettleTest::SetUp();
    if (IsSkipped()) return;
    // The wait window is a real widget, and Qt needs an application object before a widget can be
    // made.
    his::testing::ensureApplication();
    // Session() is shared by the whole process; keep a copy before the folders are redirected, for
    // TearDown to put back.
    saved = Session();
    Session().YBExchangeDir = ybDir;
    Session().YBExchangeDirOrig = ybDir;
    Session().NHExchangeDir = nhDir;
    Session().BJExchangeDir.clear();
    Session().YBInterfaceKind.clear();
    // These values are shared as well, and RunAll works on them, so what an earlier test left must
    // go.
    insurance::YB() = insurance::YBExchangeValues{};
    hooks.wait = [](const insurance::YBWaitOptions& o) {
      return insurance::WaitForYBReply(QStringLiteral("Timer_ZYSFYJS"), o);
    };
    sim = std::make_unique<his::testing::InsuranceSimProcess>(his::testing::InsuranceSimProgram(),
                                                              root.path() + "/script.txt");
  }
  void TearDown() override {
    // End the simulator before the base class tears down what it set up, as the simulator works in
    // the fixture's folders.
    sim.reset();
    // After a skip nothing was saved, and assigning the empty copy would wipe the real session.
    if (!IsSkipped()) Session() = saved;
    PreSettleTest::TearDown();
  }
  // Runs the stays on the shared insurance::YB() values, not on the fixture's own values as the
  // request tests do, with the hooks of SetUp and so the real wait window.
  void RunAll(const std::vector<PreSettleStay>& stays) {
    auto svc = insurance::YBExchangeService(db(), settings, insurance::YB(), asker);
    PreSettleRun run(db(), svc, settings, insurance::YB(), params, hooks);
    run.RunStays(stays, "0");
  }
  QString Ward() { return db().scalar("select BMMC00 from BM_BMBM00 where BMBH00 = 301").toString().trimmed(); }

  SessionState saved;
  std::unique_ptr<his::testing::InsuranceSimProcess> sim;
};

TEST_P(PreSettleRunTest, OneStaysAnswerLandsInTheAccountAndTheRecord) {
  sim->Start({ybDir, nhDir}, {"* ok"});
  const PreSettleStay stay = Seed(1);
  testing::SeedDeposit(db(), testing::NthStay(1, "Y"), 88001, Money::fromCents(10000));
  RunAll({stay});
  EXPECT_EQ(sim->Requests(), QStringList{"[zysfyjs]"});
  const QString line = "◆√" + Ward() + ",A01床,姓名:林秀,住院号:" + stay.ZYH000 +
                       "总预交金:100.00总费用:95,其中个人现金支付:19.00元,大病现金支付:4.75余额:76.25";
  EXPECT_EQ(logged, QStringList{line});
  QSqlQuery a = db().select("select YBYJS0, YBYZF0 from ZY_BRZHXX where BRID00 = :b and JFLBID = 2",
                            {{":b", stay.BRID00}});
  ASSERT_TRUE(a.next());
  EXPECT_EQ(Money::fromVariant(a.value(0)), Money::fromCents(9500));
  EXPECT_EQ(Money::fromVariant(a.value(1)), Money::fromCents(7125));
  QSqlQuery r = db().select("select YJJ000, HJJE00, GRZFJE, DBXJZF, YE0000, BZ0000 from ZY_YBYJS0 where ZYID00 = :z",
                            {{":z", stay.ZYID00}});
  ASSERT_TRUE(r.next());
  EXPECT_EQ(Money::fromVariant(r.value(0)), Money::fromCents(10000));
  EXPECT_EQ(Money::fromVariant(r.value(1)), Money::fromCents(9500));
  EXPECT_EQ(Money::fromVariant(r.value(2)), Money::fromCents(1900));
  EXPECT_EQ(Money::fromVariant(r.value(3)), Money::fromCents(475));
  EXPECT_EQ(Money::fromVariant(r.value(4)), Money::fromCents(7625));
  EXPECT_EQ(r.value(5).toString(), line);
  // One row per stay is expected; a second one would mean the result was stored twice.
  EXPECT_FALSE(r.next());
  // The run has to finish its own transaction and leave no writes open.
  EXPECT_FALSE(db().holdsWrites());
}

// Four stays meet a good answer, a refusal, an incomplete answer and a failed check of their own.
// Each gets one log line in order, and no failure stops the stays after it.
TEST_P(PreSettleRunTest, AWholeRunLogsEveryStayAndGoesOn) {
  sim->Start({ybDir, nhDir}, {"next ok", "next error 无此住院登记", "next garbled short", "next ok"});
  std::vector<PreSettleStay> stays;
  for (int n = 1; n <= 4; ++n) stays.push_back(Seed(n));
  // The fourth stay's lines add up to more than its documents: no exchange.
  db().exec("update ZY_BRFY00 set HJJE00 = HJJE00 - 1 where DJH000 = :d", {{":d", stays[3].ZYID00 * 10 + 1}});
  db().commit();
  RunAll(stays);
  // Three requests for four stays: the last one fails before anything is sent, so the fourth
  // scripted answer is not used.
  EXPECT_EQ(sim->Requests(), (QStringList{"[zysfyjs]", "[zysfyjs]", "[zysfyjs]"}));
  ASSERT_EQ(logged.size(), 4);
  EXPECT_TRUE(logged[0].startsWith("◆√")) << logged[0].toStdString();
  EXPECT_EQ(logged[1], "●×失败! 住院号: " + stays[1].ZYH000 + "医保病人预结算操作失败! 原因： 无此住院登记");
  EXPECT_EQ(logged[2], "●×失败! 住院号: " + stays[2].ZYH000 + "医保病人预结算操作失败! 原因： 医保接口返回的预结算结果缺少bcbxf0");
  EXPECT_TRUE(logged[3].startsWith("●×失败! 医保接口文件生成失败!住院ID号:")) << logged[3].toStdString();
  // The two stays that failed at the insurer still get a record. Its remark is the reason cut from
  // the log line after the first separator, with a prefix, and their account shows no pre-settled
  // amount.
  for (int i = 1; i <= 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(db().scalar("select BZ0000 from ZY_YBYJS0 where ZYID00 = :z", {{":z", stays[i].ZYID00}}).toString(),
              logged[i].section("原因： ", 1).prepend("预结算失败:"));
    EXPECT_EQ(Money::fromVariant(db().scalar("select YBYJS0 from ZY_BRZHXX where BRID00 = :b and JFLBID = 2",
                                             {{":b", stays[i].BRID00}})),
              Money());
  }
  EXPECT_FALSE(db().holdsWrites());
}

// The first request is never answered, so its wait can end only through F5 and the supervisor's
// dialog. RunAll blocks meanwhile, so timers firing inside the windows' own event loops do the
// typing.
TEST_P(PreSettleRunTest, AHangingWaitEndedBySupervisorSkipsItsStay) {
  sim->Start({ybDir, nhDir}, {"next never", "next ok"});
  const std::vector<PreSettleStay> stays{Seed(1), Seed(2)};
  bool dialog = false;
  // Answers the supervisor's dialog once it is open.
  std::function<void()> answer = [&] {
    // The cast gives null while no window or another one is in front; the function then queues
    // itself again in 100 ms.
    auto* d = qobject_cast<insurance::TfrmZYSF_CZYHD0*>(QApplication::activeModalWidget());
    if (!d) {
      QTimer::singleShot(100, qApp, answer);
      return;
    }
    // Shows afterwards that the wait really ended through the dialog and not in some other way.
    dialog = true;
    d->edtUser->setText("admin");
    d->edtPasswd->setText("Admin@2026");
    d->btnOK->click();
  };
  // Presses F5 once the first stay's wait window is open.
  std::function<void()> pressF5 = [&] {
    auto* splash = qobject_cast<insurance::TfrmZYSF_Splash*>(QApplication::activeModalWidget());
    if (!splash) {
      QTimer::singleShot(100, qApp, pressF5);
      return;
    }
    // Queue the answer before the key press: keyClick delivers the key at once, and a dialog
    // opened by it may hold up this function until it is closed.
    QTimer::singleShot(100, qApp, answer);
    QTest::keyClick(splash, Qt::Key_F5);
  };
  // Has to be queued before RunAll, which returns only after both stays are done.
  QTimer::singleShot(100, qApp, pressF5);
  RunAll(stays);
  EXPECT_TRUE(dialog);
  EXPECT_EQ(sim->Requests(), (QStringList{"[zysfyjs]", "[zysfyjs]"}));
  // The skipped stay leaves neither a log line nor a record, though its request was sent; the
  // single line belongs to the second stay.
  ASSERT_EQ(logged.size(), 1);
  EXPECT_TRUE(logged[0].contains(stays[1].ZYH000)) << logged[0].toStdString();
  EXPECT_EQ(db().scalar("select count(*) from ZY_YBYJS0 where ZYID00 = :z", {{":z", stays[0].ZYID00}}).toInt(), 0);
  EXPECT_FALSE(db().holdsWrites());
}

HIS_INSTANTIATE_DB_TEST(PreSettleTest);
// A parameterized suite runs only when it is instantiated, and the derived fixture is a suite of
// its own that needs its own line.
HIS_INSTANTIATE_DB_TEST(PreSettleRunTest);

}  // namespace
}  // namespace his::settlement
