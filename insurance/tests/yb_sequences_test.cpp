// The admission card swipe and the reversal of a stay's open uploads, with
// the cycle's steps scripted.
#include <gtest/gtest.h>

#include <deque>

#include "insurance/yb_sequences_service.h"
#include "testing/db_fixture.h"

namespace his::insurance {
namespace {

// The fixture stands in for the exchange partner. Its YBCycle callbacks append to log and take
// their results from replies and answers, so the real sequence code runs without message files or
// dialogs. The values v are shared: the code under test reads them and the scripted wait writes
// into them.
class YBSequencesTest : public his::testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // A skip or fatal failure inside DbTest::SetUp returns only from that function, so this
    // override has to check for it and stop as well.
    if (IsSkipped() || HasFatalFailure()) return;
    cycle.write = [this](const QString& op, const QString& stay, const QString& flag, const QString& kind) {
      // The reply number is logged as it stands at the moment of writing, which shows whether it
      // was set before the request went out. "61|1||U2" is stay 61, flag 1, an empty kind and
      // number U2; a swipe leaves all four fields empty, hence "||||".
      log << "write " + op + "|" + stay + "|" + flag + "|" + kind + "|" + v.YBReplyCxdjh;
      return writeOk;
    };
    cycle.wait = [this](const QString& timer) {
      log << "wait " + timer;
      // A wait beyond the script counts as cancelled; calling front() on an empty deque would be
      // undefined.
      if (replies.empty()) return YBWaitResult::Cancel;
      auto [result, cxdjh] = replies.front();
      replies.pop_front();
      v.YBReplyCxdjh = cxdjh;  // what the reply named
      return result;
    };
    cycle.clear = [this] { log << "clear"; };
    cycle.ask = [this](const QString& text, const QString& caption) {
      log << "ask " + caption;
      // A question without a scripted answer is taken as No.
      if (answers.empty()) return false;
      const bool a = answers.front();
      answers.pop_front();
      return a;
    };
    cycle.input = [this](const QString& prompt, QString* text) {
      log << "input " + prompt;
      *text = typed;
      // The input always reports success, so a missing registration number is tested through blank
      // text, not through a cancelled dialog.
      return true;
    };
    cycle.notice = [this](const QString& caption, const QString& text) { log << "notice " + text; };
    cycle.pointRailway = [this](bool railway) { log << (railway ? "railway" : "ordinary"); };
  }

  YBExchangeValues v;
  YBCycle cycle;
  QStringList log;
  bool writeOk = true;
  std::deque<std::pair<YBWaitResult, QString>> replies;
  std::deque<bool> answers;
  QString typed;
};

// Each case compares the whole log, so a missing, extra or reordered step fails it just as a wrong
// result does.
TEST_P(YBSequencesTest, AdmissionSwipe) {
  struct Case {
    const char* what;
    QString injuryParam;
    bool railway;
    std::deque<bool> answers;
    QString typed;
    bool writeOk;
    std::deque<std::pair<YBWaitResult, QString>> replies;
    bool result;
    QStringList log;
    // An empty optional means the category is unknown and the cashier has to be asked; true or
    // false decides the railway choice without a question.
    std::optional<bool> railwayPatient = std::nullopt;  // known from the patient's category
  };
  // The expected logs fix the order of steps. For "railway patient" the question comes first, then
  // the switch to railway, and only then the clearing, the request and the wait on Timer_ZYSK. The
  // work injury path logs no "clear" and waits on Timer_gsrydjsk; answering No to it falls back to
  // the ordinary swipe. A request that cannot be written ends in a notice with no wait after it.
  const QList<Case> cases = {
      {"ordinary swipe", "N", false, {}, "", true, {{YBWaitResult::Ok, ""}}, true,
       {"clear", "write 住院登记_刷卡||||", "wait Timer_ZYSK"}},
      {"ordinary swipe cancelled", "N", false, {}, "", true, {{YBWaitResult::Cancel, ""}}, false,
       {"clear", "write 住院登记_刷卡||||", "wait Timer_ZYSK"}},
      {"railway patient", "N", true, {true}, "", true, {{YBWaitResult::Ok, ""}}, true,
       {"ask 类型确认", "railway", "clear", "write 住院登记_刷卡||||", "wait Timer_ZYSK"}},
      {"not railway", "N", true, {false}, "", true, {{YBWaitResult::Ok, ""}}, true,
       {"ask 类型确认", "ordinary", "clear", "write 住院登记_刷卡||||", "wait Timer_ZYSK"}},
      {"request not written", "N", false, {}, "", false, {}, false,
       {"clear", "write 住院登记_刷卡||||", "notice 医保接口文件生成不成功,操作失败!"}},
      {"work injury", "Y", false, {true}, "GS7", true, {{YBWaitResult::Ok, ""}}, true,
       {"ask 类型确认", "input 请输入工伤登记号:", "write 工伤住院登记_刷卡||||", "wait Timer_gsrydjsk"}},
      {"work injury without a number", "Y", false, {true}, "  ", true, {}, false,
       {"ask 类型确认", "input 请输入工伤登记号:"}},
      {"work injury not written", "Y", false, {true}, "GS7", false, {}, false,
       {"ask 类型确认", "input 请输入工伤登记号:", "write 工伤住院登记_刷卡||||",
        "notice 社保工伤计帐收费接口文件生成不成功,操作失败!"}},
      {"answered No to work injury", "Y", false, {false}, "", true, {{YBWaitResult::Ok, ""}}, true,
       {"ask 类型确认", "clear", "write 住院登记_刷卡||||", "wait Timer_ZYSK"}},
      {"railway patient by his category: not asked", "N", true, {}, "", true, {{YBWaitResult::Ok, ""}}, true,
       {"railway", "clear", "write 住院登记_刷卡||||", "wait Timer_ZYSK"}, true},
      {"ordinary patient by his category", "N", true, {}, "", true, {{YBWaitResult::Ok, ""}}, true,
       {"ordinary", "clear", "write 住院登记_刷卡||||", "wait Timer_ZYSK"}, false},
      {"no railway category: the patient's category changes nothing", "N", false, {}, "", true,
       {{YBWaitResult::Ok, ""}}, true, {"clear", "write 住院登记_刷卡||||", "wait Timer_ZYSK"}, true},
      {"work injury goes first whatever the category", "Y", true, {true}, "GS8", true, {{YBWaitResult::Ok, ""}},
       true, {"ask 类型确认", "input 请输入工伤登记号:", "write 工伤住院登记_刷卡||||", "wait Timer_gsrydjsk"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The fixture's members outlive a loop turn, so values, log and scripts are all replaced here;
    // otherwise a reply left over from one case would answer the next.
    v = YBExchangeValues{};
    log.clear();
    answers = c.answers;
    typed = c.typed;
    writeOk = c.writeOk;
    replies = c.replies;
    SwipeSettings s;
    s.paramSFXMYBJK = c.injuryParam;
    s.hasRailwayYB = c.railway;
    s.railwayPatient = c.railwayPatient;
    EXPECT_EQ(SwipeYBCardForAdmission(v, cycle, s), c.result);
    EXPECT_EQ(log, c.log);
  }
}

// Runs the reversal against real rows and checks two things per case: which requests were written,
// in which order, and which uploads carry CXBZ00 '1' afterwards.
TEST_P(YBSequencesTest, ReversalOfOpenUploads) {
  // Stay 61 belongs to the insurance category N1 and gets the uploads; stay 62 has neither a
  // category nor uploads and covers the case with nothing to do.
  db().exec("insert into IC_YBBRLB (YBLB00, YBMC00, SFXNH0, FBBH00) values ('N1', '新农合', '1', 3)");
  db().exec("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, XM0000, FBBH00, YBLB00) values (61, 1061, '61', '甲', 3, 'N1')");
  db().exec("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, XM0000) values (62, 1062, '62', '乙')");
  // Uploads U1 and U2 cover unsettled charges, U3 a settled one, U4 was reversed.
  const QList<std::tuple<QString, qint64, QString>> uploads = {{"U1", 0, "0"}, {"U2", 0, "0"}, {"U3", 77, "0"}, {"U4", 0, "1"}};
  // Gives each charge row its own DJH000, 1 to 4, while YBFSDH ties the row to its upload.
  qint64 doc = 0;
  for (const auto& [no, settlement, reversed] : uploads) {
    db().exec("insert into ZY_YBFS00 (YBFSDH, ZYID00, CXBZ00) values (:n, 61, :r)", {{":n", no}, {":r", reversed}});
    db().exec("insert into ZY_BRFY00 (DJH000, ZYID00, JZDH00, YBFSDH) values (:d, 61, :j, :n)",
              {{":d", ++doc}, {":j", settlement}, {":n", no}});
  }
  // Committed so that a rollback during a case cannot take the seeded rows away.
  db().exec("Commit");
  // Reads the flags back from the table in a fixed order, so the result can be compared with a
  // literal list.
  auto reversed = [&] {
    QStringList l;
    QSqlQuery q = db().select("select YBFSDH from ZY_YBFS00 where CXBZ00 = '1' order by YBFSDH");
    while (q.next()) l << q.value(0).toString();
    return l;
  };
  struct Case {
    const char* what;
    qint64 stay, settlement;
    bool writeOk;
    std::deque<std::pair<YBWaitResult, QString>> replies;
    std::deque<bool> answers;
    bool result;
    QStringList writes;
    QStringList reversedAfter;
  };
  // Requests are expected from the highest number down: U2 before U1, and U3 ahead of both when
  // settlement 77 is passed. U4 is in each reversedAfter because it starts out reversed. In
  // "refused, confirmed, named" both requests are refused and both questions answered Yes, but
  // only the first reply names an upload, so U2 is marked, U1 stays open and the result is still
  // true.
  const QList<Case> cases = {
      {"a stay without uploads", 62, 0, true, {}, {}, true, {}, {"U4"}},
      {"both answered", 61, 0, true, {{YBWaitResult::Ok, "U2"}, {YBWaitResult::Ok, "U1"}}, {}, true,
       {"write 住院收费_住院收费冲销|61|1||U2", "write 住院收费_住院收费冲销|61|1||U1"}, {"U1", "U2", "U4"}},
      {"with the settlement's upload", 61, 77, true,
       {{YBWaitResult::Ok, "U3"}, {YBWaitResult::Ok, "U2"}, {YBWaitResult::Ok, "U1"}}, {}, true,
       {"write 住院收费_住院收费冲销|61|1||U3", "write 住院收费_住院收费冲销|61|1||U2",
        "write 住院收费_住院收费冲销|61|1||U1"},
       {"U1", "U2", "U3", "U4"}},
      {"refused, confirmed, named", 61, 0, true, {{YBWaitResult::Cancel, "U2"}, {YBWaitResult::Cancel, ""}},
       {true, true}, true, {"write 住院收费_住院收费冲销|61|1||U2", "write 住院收费_住院收费冲销|61|1||U1"},
       {"U2", "U4"}},
      {"refused and not confirmed", 61, 0, true, {{YBWaitResult::Cancel, ""}}, {false}, false,
       {"write 住院收费_住院收费冲销|61|1||U2"}, {"U4"}},
      {"request not written", 61, 0, false, {}, {}, false, {"write 住院收费_住院收费冲销|61|1||U2"}, {"U4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Reopens U1 to U3, which an earlier case may have marked; U4 keeps its reversed state.
    db().exec("update ZY_YBFS00 set CXBZ00 = '0' where YBFSDH <> 'U4'");
    db().exec("Commit");
    v = YBExchangeValues{};
    log.clear();
    writeOk = c.writeOk;
    replies = c.replies;
    answers = c.answers;
    EXPECT_EQ(ReverseYBUploads(db(), v, cycle, "CARD", c.settlement, c.stay), c.result);
    // Waits and questions are in the log too, but this test compares only the requests.
    QStringList writes;
    for (const QString& l : log)
      if (l.startsWith("write")) writes << l;
    EXPECT_EQ(writes, c.writes);
    EXPECT_EQ(reversed(), c.reversedAfter);
    // A successful run must leave no reply number behind in the shared values.
    if (c.result) {
      EXPECT_EQ(v.YBReplyCxdjh, "");
    }
    if (!c.writeOk) {
      EXPECT_TRUE(log.contains("notice 向医保中心请求冲销时，生成医保接口请求文件失败!"));
    }
    // Ends the transaction the case may have left open before the next one resets the flags.
    db().exec("Commit");
  }
}

// The TEST_P bodies above do not run until their suite is instantiated.
HIS_INSTANTIATE_DB_TEST(YBSequencesTest);

}  // namespace
}  // namespace his::insurance
