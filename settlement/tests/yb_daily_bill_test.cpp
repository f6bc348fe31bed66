// The daily bill of insured stays sent to the insurer: the exact request,
// the stays that stop before or after the exchange, and whole runs with the
// insurance client simulator as a separate process and the real wait window.
#include <QDate>
#include <QSqlQuery>
#include <QStringDecoder>
#include <gtest/gtest.h>

#include "core/db/stored_proc.h"
#include "core/session/session_state.h"
#include "insurance/tests/yb_test_support.h"
#include "insurance/yb_exchange.h"
#include "settlement/tests/settle_test_support.h"
#include "settlement/yb_daily_bill_service.h"
#include "settlement/yb_group_dialog_service.h"
#include "testing/insurance_sim_process.h"
#include "testing/test_paths.h"

namespace his::settlement {
namespace {

using his::settlement::testing::Document;
using his::settlement::testing::Line;
using his::settlement::testing::SettleStaySpec;

// Drives DailyBillRun over stays seeded in a test database. A run writes a stay's request.txt,
// calls hooks.wait, reads the reply from the shared exchange values, logs one line through
// hooks.log and records an accepted bill in BM_RQDFS0. DailyBillTest fills those values from a
// stub, while DailyBillRunTest installs the real wait and uses the process-wide values and
// session. Both need their seeded rows in place before a run starts. Today() gives the yyyyMMdd
// day shared by the seeded charges, the request and the record.
QString Today() { return QDate::currentDate().toString("yyyyMMdd"); }

class DailyBillTest : public insurance::testing::ExchangeFixture {
 protected:
  void SetUp() override {
    ExchangeFixture::SetUp();
    // A skip in the base SetUp returns from that function alone, so the derived one must stop here
    // before it uses a fixture that was not set up.
    if (IsSkipped()) return;
    hooks.log = [this](const QString& l) { logged << l; };
    // Stands in for the exchange by copying the prepared reply into values before returning the
    // result. The congratulation text is set even when the batch or send time is empty, so the
    // failure cases show that this text alone does not make a bill count as sent.
    hooks.wait = [this](const insurance::YBWaitOptions& o) {
      waited << o.inpatientNo;
      values.YBReplyFsrq = reply.fsrq;
      values.YBReplyFssj = reply.fssj;
      values.YBReplyJspc = reply.jspc;
      values.YBFailText = "◆√ 恭喜! 住院号: " + o.inpatientNo + "医保病人日清单发送成功!";
      return reply.result;
    };
  }

  // A stay with two lines charged today and one the day before.
  PreSettleStay Seed(qint64 n) {
    // Document numbers are the stay number times ten plus 1 to 3, so a stay 7 would own 71, 72 and
    // 73 and seeded stays do not share a document.
    const SettleStaySpec s = testing::NthStay(n, "R");
    testing::SeedSettleStay(db(), s);
    // This charge has a fixed date instead of Today(). The expected request has two items, so it
    // must be left out.
    testing::SeedDocument(db(), s, Document{s.stay * 10 + 1, "20261130", {Line{31, "伙食费", Money::fromCents(1500), 1, {}}}});
    testing::SeedDocument(db(), s, Document{s.stay * 10 + 2, Today(), {Line{1, "普通床位费", Money::fromCents(3000), 2, {}}}});
    testing::SeedDocument(db(), s, Document{s.stay * 10 + 3, Today(), {Line{10, "血常规", Money::fromCents(2000), 1, {}}}});
    return {s.stay, s.patient, s.insuranceStayNo, s.inpatientNo};
  }

  // Returns the request as lines decoded from GBK, or an empty list when there is no content. The
  // closing CRLF is checked and cut off first, since split would otherwise add an empty last line.
  QStringList File(const QString& folder) {
    const QByteArray bytes = Read(folder + "/request.txt");
    if (bytes.isEmpty()) return {};
    QString text = QStringDecoder("GBK")(bytes);
    EXPECT_TRUE(text.endsWith("\r\n"));
    text.chop(2);
    return text.split("\r\n");
  }

  // Counts rows instead of answering yes or no, so a day recorded twice would show up as 2.
  int Recorded(qint64 stay) {
    return db().scalar("select count(*) from BM_RQDFS0 where ZYID00 = :z and QDRQ00 = :d", {{":z", stay}, {":d", Today()}})
        .toInt();
  }

  // The defaults describe an accepted bill. A case spoils one field, and assigning {} brings the
  // accepted reply back.
  struct Reply {
    insurance::YBWaitResult result = insurance::YBWaitResult::Ok;
    QString fsrq = "20261216", fssj = "10:20:30", jspc = "PC0001";
  } reply;
  DailyBillHooks hooks;
  QStringList logged, waited;
};

TEST_P(DailyBillTest, TheRequestCarriesTheDaysLinesByTheFieldMap) {
  const PreSettleStay stay = Seed(1);
  auto svc = service();
  DailyBillRun run(db(), svc, settings, values, false, hooks);
  // WriteRequest is called directly here, so the day is set by hand; the tests that go through
  // RunStays leave BillDate alone.
  run.BillDate = Today();
  ASSERT_TRUE(run.WriteRequest(stay)) << logged.join("\n").toStdString();
  db().commit();
  // The item count rqdxms is 2 for today's two charges, and the [rqdmx] section then holds eight
  // lines per item, 16 in all.
  const QStringList head{"[rqdfs]", "request=TRUE", "id0000=I0001", "cardno=K0001", "zylsh0=YB0001", "ksbm00=" + values.YBDeptCode,
                         "rqdxms=2", "[rqdmx]"};
  // Amounts are written in yuan without trailing zeros: 3000 fen at a count of 2 becomes 30, 2 and
  // 60.
  const QStringList items{"SF001", "普通床位费", "无", "次", "30", "2", "60", Today(),
                          "SF010", "血常规",     "无", "次", "20", "1", "20", Today()};
  EXPECT_EQ(File(ybDir), head + items);
  EXPECT_TRUE(File(nhDir).isEmpty());
  EXPECT_FALSE(db().holdsWrites());
}

TEST_P(DailyBillTest, EachStayEndsWithItsOwnLineAndRecord) {
  struct Case {
    const char* name;
    std::function<void(const PreSettleStay&)> setup;
    QString line;   // after "住院号: " + the inpatient number; empty: no line
    int recorded;
    bool requested;  // a request was written
    bool rural = false;
  };
  const std::vector<Case> cases = {
      {"accepted", [](const PreSettleStay&) {}, "医保病人日清单发送成功!", 1, true},
      {"card 0",
       [this](const PreSettleStay& s) {
         // A card number of 0 counts as no card, so the stay stops before a request is written.
         db().exec("update BM_BRXXB0 set YBKH00 = '0' where BRID00 = :b", {{":b", s.BRID00}});
       },
       ",该病人的医保卡号无法得到!", 0, false},
      {"no insurer's serial",
       [this](const PreSettleStay& s) {
         // An empty serial ends with the same message as a missing card. It reaches the run
         // because the loop reads YBZYH0 again after the setup.
         db().exec("update ZY_BRXXB0 set YBZYH0 = '' where ZYID00 = :z", {{":z", s.ZYID00}});
       },
       ",该病人的医保卡号无法得到!", 0, false},
      {"the preparation refuses an unknown stay",
       [this](const PreSettleStay& s) {
         // Only the stay's key moves. The inpatient number still finds the serial, so the run gets
         // past the card check and fails in the preparation.
         db().exec("update ZY_BRXXB0 set ZYID00 = ZYID00 + 500 where ZYID00 = :z", {{":z", s.ZYID00}});
       },
       ",医保接口文件生成失败!该病人的住院信息不存在!", 0, false},
      {"nothing charged today",
       [this](const PreSettleStay& s) {
         db().exec("update ZY_BRFY00 set CZRQ00 = '20261129' where ZYID00 = :z", {{":z", s.ZYID00}});
       },
       ",系统查找不到该病人的本日未发送的费用!", 0, false},
      {"no receiving batch", [this](const PreSettleStay&) { reply.jspc.clear(); },
       "医保接口返回错误! 无法得到对应的日清单的接收批次!", 0, true},
      {"no send time", [this](const PreSettleStay&) { reply.fssj.clear(); },
       "医保接口返回错误! 无法得到对应的日清单的接收批次!", 0, true},
      {"a cancelled wait", [this](const PreSettleStay&) { reply.result = insurance::YBWaitResult::Cancel; }, "", 0,
       true},
      {"a rural stay goes to the rural folder",
       [this](const PreSettleStay& s) {
         // A card number equal to YBID00 is what makes the stay rural here, and its request is
         // expected in nhDir instead of ybDir.
         db().exec("update BM_BRXXB0 set YBKH00 = YBID00 where BRID00 = :b", {{":b", s.BRID00}});
       },
       "医保病人日清单发送成功!", 1, true, true},
  };
  qint64 n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PreSettleStay stay = Seed(++n);
    // Must come before the setup, because some setups change the reply themselves.
    reply = {};
    c.setup(stay);
    db().commit();
    // Looks the stay up by inpatient number because one setup changes ZYID00.
    stay.YBZYH0 = db().scalar("select YBZYH0 from ZY_BRXXB0 where ZYH000 = :h", {{":h", stay.ZYH000}}).toString();
    logged.clear();
    waited.clear();
    // A request left by the previous case would otherwise be taken for this one's, above all in
    // cases that must not write any.
    QFile::remove(ybDir + "/request.txt");
    QFile::remove(nhDir + "/request.txt");
    auto svc = service();
    DailyBillRun run(db(), svc, settings, values, false, hooks);
    run.RunStays({stay});
    // A cancelled wait is silent: it leaves neither a log line nor a record, although the request
    // was written.
    if (c.line.isEmpty()) {
      EXPECT_TRUE(logged.isEmpty()) << logged.join("\n").toStdString();
    } else {
      const QString prefix = c.recorded ? "◆√ 恭喜! 住院号: " : "●×失败! 住院号: ";
      EXPECT_EQ(logged, QStringList{prefix + stay.ZYH000 + c.line});
    }
    EXPECT_EQ(waited.size(), c.requested ? 1 : 0);
    EXPECT_EQ(!File(ybDir).isEmpty(), c.requested && !c.rural);
    EXPECT_EQ(!File(nhDir).isEmpty(), c.requested && c.rural);
    EXPECT_EQ(Recorded(stay.ZYID00), c.recorded);
    // The setup was committed before the run and nothing is committed after it, so RunStays itself
    // has to close its writes.
    EXPECT_FALSE(db().holdsWrites());
  }
  // Only the accepted stay's own reply counts: the next stay's reply
  // without a batch is not recorded under the one before.
  const PreSettleStay a = Seed(++n), b = Seed(++n);
  db().commit();
  logged.clear();
  int replies = 0;
  // The second call answers Ok but leaves values untouched. If the run did not clear the reply
  // between stays, PC0009 from the first would be taken as the batch of the second.
  hooks.wait = [&](const insurance::YBWaitOptions&) {
    if (replies++ == 0) {
      values.YBReplyFsrq = "20261216";
      values.YBReplyFssj = "10:20:30";
      values.YBReplyJspc = "PC0009";
    }
    return insurance::YBWaitResult::Ok;
  };
  auto svc = service();
  DailyBillRun run(db(), svc, settings, values, false, hooks);
  run.RunStays({a, b});
  EXPECT_EQ(Recorded(a.ZYID00), 1);
  EXPECT_EQ(Recorded(b.ZYID00), 0);
  ASSERT_EQ(logged.size(), 2);
  EXPECT_EQ(logged[1], "●×失败! 住院号: " + b.ZYH000 + "医保接口返回错误! 无法得到对应的日清单的接收批次!");
}

TEST_P(DailyBillTest, ADayIsRecordedOnceAndNotPreparedAgain) {
  const PreSettleStay stay = Seed(1);
  // Records the day under the given batch and returns the procedure's user message, which is empty
  // when the record was accepted.
  auto call = [&](const QString& batch) {
    StoredProc r(db(), "SP_ZY_RQDFS0_YBJG00");
    r.set("ad_ZYID00", stay.ZYID00).set("as_QDRQ00", Today()).set("as_JSPC00", batch);
    r.set("as_FSRQ00", "20261216").set("as_FSSJ00", "10:00:00").set("as_YHMSG0", QString()).set("as_SYSMSG", QString());
    r.exec();
    return r.userMessage();
  };
  EXPECT_EQ(call("PC1"), "");
  db().commit();
  EXPECT_EQ(call("PC2"), "该病人" + Today() + "的日清单已经发送过!");
  // The first record was committed, so this drops just the refused call's work and PC1 must still
  // be there.
  db().rollback();
  EXPECT_EQ(db().scalar("select JSPC00 from BM_RQDFS0 where ZYID00 = :z", {{":z", stay.ZYID00}}).toString(), "PC1");
  // The recorded day prepares nothing, and the whole-hospital run leaves
  // the stay out.
  StoredProc p(db(), "SP_ZY_ZYSFYB_RQDFS0");
  // ad_ID0000 goes in as 0 and is read back after exec as the key of the prepared rows, which is
  // how the count below finds this call's batch.
  p.set("ad_ZYID00", stay.ZYID00).set("as_RQDRQ0", Today()).set("ad_ID0000", 0).set("as_YHMSG0", QString());
  p.set("as_SYSMSG", QString());
  p.exec();
  EXPECT_EQ(db().scalar("select count(*) from BM_ZYCFMX_TEMP00 where ID0000 = :b", {{":b", p.get("ad_ID0000")}}).toInt(), 0);
  db().rollback();
  const auto stays = HospitalDailyBillStays(db(), Today());
  EXPECT_FALSE(std::any_of(stays.begin(), stays.end(), [&](const PreSettleStay& s) { return s.ZYID00 == stay.ZYID00; }));
}

TEST_P(DailyBillTest, TheGroupsClausesAreBound) {
  const PreSettleStay stay = Seed(1);
  struct Case {
    const char* name;
    QString ward;
    bool listed;
  };
  // The two cases differ in the ward alone. Pasted into the SQL, the quoted name would close the
  // literal and make the condition true for every stay; as a bound value it matches no ward.
  const std::vector<Case> cases = {{"the stay's ward", "内科", true}, {"a ward named with a quote", "内' or '1'='1", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto stays = GroupDailyBillStays(db(), GroupCondition(c.ward, {kAllPatients, "-1"}, {kAllBranches, "0"}));
    EXPECT_EQ(std::any_of(stays.begin(), stays.end(), [&](const PreSettleStay& s) { return s.ZYID00 == stay.ZYID00; }),
              c.listed);
  }
}

// Whole runs with the simulator and the real wait window.
class DailyBillRunTest : public DailyBillTest {
 protected:
  void SetUp() override {
    DailyBillTest::SetUp();
    if (IsSkipped()) return;
    // The wait window is a Qt widget, which needs an application object to exist first.
    his::testing::ensureApplication();
    saved = Session();
    Session().YBExchangeDir = ybDir;
    Session().YBExchangeDirOrig = ybDir;
    Session().NHExchangeDir = nhDir;
    Session().BJExchangeDir.clear();
    Session().YBInterfaceKind.clear();
    // RunAll works on these process-wide values instead of the fixture's own, so a reply left by
    // an earlier test must be cleared.
    insurance::YB() = insurance::YBExchangeValues{};
    // Replaces the stub that the base SetUp installed, so it has to come after that call.
    hooks.wait = [](const insurance::YBWaitOptions& o) {
      return insurance::WaitForYBReply(QStringLiteral("Timer_ZYRQDFS"), o);
    };
    sim = std::make_unique<his::testing::InsuranceSimProcess>(his::testing::InsuranceSimProgram(),
                                                              root.path() + "/script.txt");
  }
  void TearDown() override {
    sim.reset();
    // After a skip nothing was saved, and restoring would overwrite the session with a default
    // one.
    if (!IsSkipped()) Session() = saved;
    DailyBillTest::TearDown();
  }
  void RunAll(const std::vector<PreSettleStay>& stays) {
    auto svc = insurance::YBExchangeService(db(), settings, insurance::YB(), asker);
    DailyBillRun run(db(), svc, settings, insurance::YB(), false, hooks);
    run.RunStays(stays);
  }
  // The hospital query is not limited to this test's stays, so the result is narrowed to inpatient
  // numbers starting with R, the prefix given in Seed.
  std::vector<PreSettleStay> Mine(const std::vector<PreSettleStay>& all) {
    std::vector<PreSettleStay> mine;
    for (const PreSettleStay& s : all)
      if (s.ZYH000.startsWith('R')) mine.push_back(s);
    return mine;
  }

  SessionState saved;
  std::unique_ptr<his::testing::InsuranceSimProcess> sim;
};

TEST_P(DailyBillRunTest, AWholeHospitalRunSendsEachStayOnceADay) {
  // The next entries answer one request each in order, and the * entry answers what follows: stay
  // 1 is accepted, 2 refused, 3 accepted without a batch, and 4 accepted by the *.
  sim->Start({ybDir, nhDir}, {"next ok", "next error 无此住院登记", "next ok jspc00=", "* ok"});
  std::vector<PreSettleStay> stays;
  for (int n = 1; n <= 4; ++n) stays.push_back(Seed(n));
  RunAll(Mine(HospitalDailyBillStays(db(), Today())));
  EXPECT_EQ(sim->Requests(), QStringList(4, "[rqdfs]"));
  ASSERT_EQ(logged.size(), 4);
  EXPECT_EQ(logged[0], "◆√ 恭喜! 住院号: " + stays[0].ZYH000 + "医保病人日清单发送成功!");
  for (int i : {1, 2})
    EXPECT_EQ(logged[i], "●×失败! 住院号: " + stays[i].ZYH000 + "医保接口返回错误! 无法得到对应的日清单的接收批次!");
  EXPECT_EQ(logged[3], "◆√ 恭喜! 住院号: " + stays[3].ZYH000 + "医保病人日清单发送成功!");
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Recorded(stays[i].ZYID00), i == 0 || i == 3 ? 1 : 0) << i;
  EXPECT_FALSE(db().holdsWrites());
  // The second run takes only the two that failed.
  logged.clear();
  RunAll(Mine(HospitalDailyBillStays(db(), Today())));
  // Requests() gives what arrived since the last call, so the two here are the second run's and
  // not part of a total of six.
  EXPECT_EQ(sim->Requests(), QStringList(2, "[rqdfs]"));
  ASSERT_EQ(logged.size(), 2);
  EXPECT_TRUE(logged[0].contains(stays[1].ZYH000) && logged[0].startsWith("◆√")) << logged[0].toStdString();
  EXPECT_TRUE(logged[1].contains(stays[2].ZYH000) && logged[1].startsWith("◆√")) << logged[1].toStdString();
  // A group run of a sent stay finds nothing left of its day.
  logged.clear();
  // Passing the stay directly bypasses the hospital query that would have left it out, so the
  // preparation has to find that nothing remains.
  RunAll({stays[0]});
  EXPECT_EQ(logged, QStringList{"●×失败! 住院号: " + stays[0].ZYH000 + ",系统查找不到该病人的本日未发送的费用!"});
  EXPECT_TRUE(sim->Requests().isEmpty());
}

HIS_INSTANTIATE_DB_TEST(DailyBillTest);
// The derived fixture needs its own instantiation; this does not repeat the tests written for
// DailyBillTest.
HIS_INSTANTIATE_DB_TEST(DailyBillRunTest);

}  // namespace
}  // namespace his::settlement
