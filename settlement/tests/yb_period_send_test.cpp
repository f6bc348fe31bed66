// The upload of a rural stay's charges of a chosen period: which stays the
// search lists with which totals, the exact request of each switch, the
// refusals that write nothing, and the send with the insurance client
// simulator as a process.
#include <QSqlQuery>
#include <QStringDecoder>
#include <deque>
#include <gtest/gtest.h>

#include "core/session/session_state.h"
#include "insurance/tests/yb_test_support.h"
#include "insurance/yb_exchange.h"
#include "settlement/tests/settle_test_support.h"
#include "settlement/yb_period_send_service.h"
#include "testing/insurance_sim_process.h"
#include "testing/test_paths.h"

namespace his::settlement {
namespace {

using his::settlement::testing::Document;
using his::settlement::testing::Line;
using his::settlement::testing::SettleStaySpec;

// Sends the charges of a chosen period for seeded stays and compares the request file, the dialogs
// shown and the tables afterwards. Seed() stores a stay with three documents, Listed() fetches it
// through the search, and SendOn() hands that row to PeriodSend, which checks the listed total
// against the lines it writes. The hooks stand in for the dialogs and the wait: they log to
// `shown` and reply from `answers`, `diseases` and `bedDays`, which must be set before the send.
// PeriodSendRunTest replaces the wait hook with the real one and adds the simulator process.
class PeriodSendTest : public insurance::testing::ExchangeFixture {
 protected:
  void SetUp() override {
    ExchangeFixture::SetUp();
    if (IsSkipped()) return;
    hooks.input = [this](const QString& prompt, QString* text) {
      shown << "input:" + prompt;
      // An empty queue plays the user cancelling the prompt; the text is then left untouched.
      if (answers.empty()) return false;
      *text = answers.front();
      answers.pop_front();
      return true;
    };
    hooks.chooseDiseases = [this](const QString& centre, qint64) -> std::optional<QString> {
      shown << "diseases:" + centre;
      return diseases;
    };
    // Not logged in `shown`; its use is seen only in the disease code of the request.
    hooks.defaultDiseaseCode = [](qint64, qint64) { return QStringLiteral("J18.900"); };
    hooks.bedDays = [this]() -> std::optional<std::pair<QString, QString>> {
      shown << "beddays";
      return bedDays;
    };
    // Cancels at once, so a request that was written ends as WaitFailed, and its file can be read
    // without anyone answering it.
    hooks.wait = [this](insurance::YBWaitFailure*) {
      shown << "wait";
      return insurance::YBWaitResult::Cancel;
    };
    hooks.box = [this](const QString& c, const QString& t) { shown << "box:" + c + "|" + t; };
    // The city's ordinary class and the rural scheme's, by their names.
    db().exec("delete from BM_YBBRLB where (YBZXLB = '01' or YBZXLB = '@') and YBBRLB = '0'");
    // Both classes have the code 0 and differ only in centre and name, so a class chosen by name
    // also settles the centre.
    for (const auto& [centre, name] : {std::pair{"01", "市医保普通"}, std::pair{"@", "新农合普通"}})
      db().exec("insert into BM_YBBRLB (YBZXLB, YBBRLB, YBBRMC, BRLBMC, FBBH00) values (:zx, '0', :mc, :mc, 3)",
                {{":zx", QString::fromLatin1(centre)}, {":mc", QString::fromUtf8(name)}});
    db().commit();
  }

  // Charged on the 1st at 10:00 (a bed, two days), the 2nd at 10:00 (a blood
  // test) and the 5th (the meals).
  SettleStaySpec Seed(qint64 n, int fee = 3) {
    // The number picks the stay, so a test can seed several side by side. Document numbers are the
    // stay times ten plus 1 to 3 and cannot clash between stays.
    SettleStaySpec s = testing::NthStay(n, "Q");
    s.fee = fee;
    testing::SeedSettleStay(db(), s);
    // Two days at 30.00 make 60.00; with the blood test's 20.00 the 1st and 2nd come to 80.00, the
    // total most cases expect. The meals of the 5th lie outside that period.
    testing::SeedDocument(db(), s, Document{s.stay * 10 + 1, "20261201", {Line{1, "普通床位费", Money::fromCents(3000), 2, {}}}});
    testing::SeedDocument(db(), s, Document{s.stay * 10 + 2, "20261202", {Line{10, "血常规", Money::fromCents(2000), 1, {}}}});
    testing::SeedDocument(db(), s, Document{s.stay * 10 + 3, "20261205", {Line{31, "伙食费", Money::fromCents(1500), 1, {}}}});
    db().commit();
    return s;
  }
  static PeriodSearch Period(const QString& from, const QString& to) {
    PeriodSearch p;
    p.fromDate = from;
    p.toDate = to;
    return p;
  }
  PeriodStay Listed(const SettleStaySpec& s, const PeriodSearch& p) {
    PeriodSearch by = p;
    by.inpatientNo = s.inpatientNo;
    const auto rows = LoadPeriodStays(db(), by);
    EXPECT_EQ(rows.size(), 1u);
    // An empty result has already failed the check above; the blank stay only avoids reading the
    // front of an empty list.
    return rows.empty() ? PeriodStay{} : rows.front();
  }
  QStringList File(const QString& folder) {
    const QByteArray bytes = Read(folder + "/request.txt");
    if (bytes.isEmpty()) return {};
    QString text = QStringDecoder("GBK")(bytes);
    // Drops the final line end, so the split adds no extra entry. A last line that is itself empty
    // survives: "20", CRLF, CRLF becomes "20" and "".
    text.chop(2);
    return text.split("\r\n");
  }
  int ScratchLines(qint64 batch) {
    return db().scalar("select count(*) from BM_ZYCFMX_TEMP00 where ID0000 = :b", {{":b", batch}}).toInt();
  }
  PeriodSendResult SendOn(const PeriodStay& stay, const QString& cls, const QString& switchValue = "N",
                          bool railway = false, qint64* batch = nullptr) {
    auto svc = service();
    PeriodSend send(db(), svc, settings, values, hooks);
    // The switches are members of the send and must be set before Send() reads them; the batch
    // number is taken afterwards.
    send.XNHBRSFCSICKH = switchValue;
    send.IsRailwayYB = railway;
    const PeriodSendResult r = send.Send(stay, cls);
    if (batch) *batch = send.Batch;
    return r;
  }

  ChargeListHooks hooks;
  std::deque<QString> answers;
  std::optional<QString> diseases = QStringLiteral("M01");
  // The first value goes out as ptbcts and the second as crbcts; no value means that the dialog
  // was cancelled.
  std::optional<std::pair<QString, QString>> bedDays = std::make_pair(QStringLiteral("3"), QStringLiteral("1"));
  QStringList shown;
};

// Must equal the name SetUp() stores for centre 01, because the send is given the class by name.
const QString kCityClass = QStringLiteral("市医保普通");

TEST_P(PeriodSendTest, TheSearchListsTheInsuredStaysChargedInThePeriod) {
  const SettleStaySpec a = Seed(1), b = Seed(2), selfPaid = Seed(3, 1);
  db().exec("update ZY_FYMX00 set CZYXM0 = '张收费' where ZYID00 = :z", {{":z", b.stay}});
  // Moves only the first stay's blood test to 16:30:00. With the period ending at that moment it
  // drops to 60.00, while the second stay, tested at 10:00, keeps 80.00.
  db().exec("update ZY_FYMX00 set CZSJ00 = '16:30:00' where DJH000 = :d", {{":d", a.stay * 10 + 2}});
  // The bed register's number is the ward's prefix and the bed.
  db().exec("insert into BM_CWK000 (CH0000, BQH000, FJH000, CWDJMC, CWF000, CWZT00, ZYID00) "
            "values ('TB07', 301, '11', '普通床位', 30, '1', :z)",
            {{":z", b.stay}});
  const QString ward = db().scalar("select BMMC00 from BM_BMBM00 where BMBH00 = 301").toString().trimmed();
  db().commit();
  struct Case {
    const char* name;
    std::function<void(PeriodSearch&)> set;
    QStringList listed;  // inpatient number and total
  };
  const QString A = a.inpatientNo, B = b.inpatientNo;
  // The times bound the whole period, not each day: from 10:00:01 on the 1st the bed charge of
  // 10:00:00 falls out, but the blood test at 10:00:00 on the 2nd still counts, leaving 20.00. A
  // name must match whole, so the surname alone lists nobody. A bed needs its ward prefix, since
  // the register holds TB07.
  const std::vector<Case> cases = {
      {"the whole of the 1st and 2nd", [](PeriodSearch&) {}, {A + " 80.00", B + " 80.00"}},
      {"from 10:00:01 on the 1st", [](PeriodSearch& p) { p.fromTime = "10:00:01"; },
       {A + " 20.00", B + " 20.00"}},
      {"up to 16:30 of the 2nd, that moment excluded", [](PeriodSearch& p) { p.toTime = "16:30:00"; },
       {A + " 60.00", B + " 80.00"}},
      {"by inpatient number", [&](PeriodSearch& p) { p.inpatientNo = B; }, {B + " 80.00"}},
      {"by name, whole", [](PeriodSearch& p) { p.name = "林"; }, {}},
      {"by operator", [](PeriodSearch& p) { p.operatorName = "张收费"; }, {B + " 80.00"}},
      {"by ward", [&](PeriodSearch& p) { p.ward = ward; }, {A + " 80.00", B + " 80.00"}},
      {"by bed with the ward's prefix", [](PeriodSearch& p) {
         p.bedPrefix = "TB";
         p.bed = "07";
       }, {B + " 80.00"}},
      {"by bed without the prefix", [](PeriodSearch& p) { p.bed = "07"; }, {}},
      {"a typed quote stays a character", [](PeriodSearch& p) { p.name = "林' or '1'='1"; }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PeriodSearch p = Period("20261201", "20261202");
    c.set(p);
    QStringList listed;
    for (const PeriodStay& s : LoadPeriodStays(db(), p)) listed << s.ZYH000 + " " + s.HJJE00.toString(2);
    EXPECT_EQ(listed, c.listed);
  }
  // The first and last documents of the period, and the stay's class.
  const PeriodStay s = Listed(a, Period("20261201", "20261202"));
  // The document of the 5th is outside the period, so the second one is the last.
  EXPECT_EQ(s.QSDJH0, a.stay * 10 + 1);
  EXPECT_EQ(s.ZZDJH0, a.stay * 10 + 2);
  EXPECT_EQ(StayClassName(db(), s), kCityClass);
  EXPECT_TRUE(PatientClassNames(db()).contains(kCityClass));
  // The whole month covers all three documents, so only being self-paid can keep this stay off the
  // list.
  EXPECT_TRUE(LoadPeriodStays(db(), [&] {
                PeriodSearch p = Period("20261201", "20261231");
                p.inpatientNo = selfPaid.inpatientNo;
                return p;
              }()).empty());
  // A day's lines of an item, for the detail panel.
  QStringList lines;
  for (const PeriodLine& l : LoadPeriodLines(db(), s, Period("20261201", "20261202")))
    lines << l.CZRQ00 + " " + l.XMMC00 + " " + l.XMSL00.toString(0) + " " + l.HJJE00.toString(2);
  // The count and the two lookups leave the order of the lines open.
  EXPECT_EQ(lines.size(), 2);
  EXPECT_TRUE(lines.contains("20261201 普通床位费 2 60.00")) << lines.join("|").toStdString();
  EXPECT_TRUE(lines.contains("20261202 血常规 1 20.00")) << lines.join("|").toStdString();
  // The title sort orders by the marked column.
  QStringList byTotal;
  for (const PeriodStay& r :
       LoadPeriodStays(db(), [&] {
         PeriodSearch p = Period("20261201", "20261202");
         // Without this end time both stays would total 80.00 and the sort would show nothing.
         // With 60.00 against 80.00, descending order puts the second stay first, the reverse of
         // the order seen above.
         p.toTime = "16:30:00";
         return p;
       }(), {{8, SortMarker::Descending}}))
    byTotal << r.ZYH000;
  EXPECT_EQ(byTotal, (QStringList{B, A}));
}

TEST_P(PeriodSendTest, EachSwitchWritesItsRequestToTheRuralFolder) {
  struct Case {
    const char* name;
    QString switchValue;
    bool railway;
    bool dialogsCancelled;
    QStringList identity;
  };
  const std::vector<Case> cases = {
      {"the certificate number only", "N", false, false, {"id0000=C77"}},
      {"the certificate as card and number", "Y", false, false,
       {"cardno=C77", "id0000=C77", "yy_xming0=林秀", "yy_djlsh0="}},
      {"railway: no summaries", "N", true, false, {"id0000=C77"}},
      {"dialogs cancelled: the default disease, no bed days", "N", false, true, {"id0000=C77"}},
  };
  qint64 n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new stay for each case keeps the charges and totals of one case out of the next.
    const SettleStaySpec spec = Seed(++n);
    // The blood test has no strength nor unit.
    db().exec("update ZY_FYMX00 set XMDW00 = '' where DJH000 = :d", {{":d", spec.stay * 10 + 2}});
    db().commit();
    const PeriodStay stay = Listed(spec, Period("20261201", "20261202"));
    // Used in the order of the prompts: first the certificate number, then the inpatient serial.
    answers = {"C77", "NH0099"};
    // A cancelled dialog does not stop the send: the disease falls back to the default code and
    // the bed days to 0.
    diseases = c.dialogsCancelled ? std::nullopt : std::optional<QString>("M01");
    if (c.dialogsCancelled) bedDays.reset();
    else bedDays = std::make_pair(QStringLiteral("3"), QStringLiteral("1"));
    shown.clear();
    qint64 batch = 0;
    EXPECT_EQ(SendOn(stay, kCityClass, c.switchValue, c.railway, &batch), PeriodSendResult::WaitFailed);
    // The railway switch changes the file only; the same dialogs come in the same order in each
    // case.
    EXPECT_EQ(shown, (QStringList{"input:请输入该农保病人的医疗证号!", "input:请输入该农保病人的农保住院流水号!",
                                  "diseases:01", "beddays", "wait"}));
    QStringList expected{"[zysf]", "request=TRUE"};
    expected << c.identity << "zylsh0=NH0099"
             << (c.dialogsCancelled ? QStringLiteral("bqbm00=J18.900") : QStringLiteral("bqbm00=M01"))
             << (c.dialogsCancelled ? QStringList{"ptbcts=0", "crbcts=0"} : QStringList{"ptbcts=3", "crbcts=1"})
             << "cfxms0=2";
    // The summaries add up the lines by fee category, 20 and 60, which together make the listed
    // 80.00. A railway stay's request goes straight on to the detail section.
    if (!c.railway) expected << "[nh0000]" << "化验费=20" << "床位费=60";
    // Ten lines per charge, the last one empty. The blood test's unit was blanked above, so its 次
    // is the default filled in by the send.
    expected << "[zysfmx]" << "SF001" << "Y" << "床位费" << "普通床位费" << "次" << "次" << "30" << "2" << "60" << ""
             << "SF010" << "Y" << "化验费" << "血常规" << "次" << "次" << "20" << "1" << "20" << "";
    EXPECT_EQ(File(nhDir), expected);
    // The class belongs to the city's centre, yet the request must go to the rural folder alone.
    EXPECT_TRUE(File(ybDir).isEmpty());
    // The batch is kept as written, the defaults in it too; nothing else.
    EXPECT_FALSE(db().holdsWrites());
    // Both lines of the batch must hold the filled-in values, so the scratch table agrees with the
    // file.
    EXPECT_EQ(db().scalar("select count(*) from BM_ZYCFMX_TEMP00 where ID0000 = :b and XMGG00 = '次'"
                          " and XMDW00 = '次'",
                          {{":b", batch}})
                  .toInt(),
              2);
    // No charge of the stay may carry a send number other than 0 afterwards.
    EXPECT_EQ(db().scalar("select count(*) from ZY_BRFY00 where ZYID00 = :z and YBFSDH <> '0'", {{":z", spec.stay}})
                  .toInt(),
              0);
    EXPECT_EQ(values.YBDiagCode, c.dialogsCancelled ? "J18.900" : "M01");
  }
}

TEST_P(PeriodSendTest, ARequestThatCannotBeWrittenLeavesNothing) {
  struct Case {
    const char* name;
    std::deque<QString> answers;
    // Shifts the total of the listed row only; the charges in the database stay at 80.00, which
    // brings about the mismatch.
    Money listedOff;  // added to the listed total
    QString cls;
    QStringList shownAfterInputs;  // after the inputs asked
    int inputs = 2;
  };
  const QString failed = "box:提示框|医保接口文件生成失败!";
  // The amount in the message is the sum of the written lines, not the listed total, so it reads
  // 80.00 whether the listing is 0.02 above or below.
  auto mismatch = [](const char* amount) {
    return "box:提示|医保接口文件生成错误,原因:接口文件生成的明细费用总额" + QString(amount) + "与病人费用的总额不对！";
  };
  const QStringList dialogs{"diseases:01", "beddays"};
  // With no answers the first prompt is cancelled and the second never comes. A serial of blanks
  // counts as empty and stops the send before the disease dialog. Under the other centre's class
  // none of the charges is taken, so the sum is 0.00 against a listed 80.00.
  const std::vector<Case> cases = {
      {"the certificate cancelled", {}, Money(), kCityClass, {failed}, 1},
      {"the serial left empty", {"C77", "  "}, Money(), kCityClass, {failed}},
      {"the listed total 0.02 above", {"C77", "S1"}, Money::fromCents(2), kCityClass,
       dialogs + QStringList{mismatch("80.00"), failed}},
      {"the listed total 0.02 below", {"C77", "S1"}, Money() - Money::fromCents(2), kCityClass,
       dialogs + QStringList{mismatch("80.00"), failed}},
      {"a class of another centre", {"C77", "S1"}, Money(), QStringLiteral("新农合普通"),
       QStringList{"diseases:@", "beddays", mismatch("0.00"), failed}},
  };
  qint64 n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SettleStaySpec spec = Seed(++n);
    PeriodStay stay = Listed(spec, Period("20261201", "20261202"));
    stay.HJJE00 = stay.HJJE00 + c.listedOff;
    answers = c.answers;
    shown.clear();
    QFile::remove(nhDir + "/request.txt");
    // Counts the whole table, because SendOn() is not asked for the batch here; an equal count
    // afterwards shows that no scratch lines were left.
    const int before = db().scalar("select count(*) from BM_ZYCFMX_TEMP00").toInt();
    EXPECT_EQ(SendOn(stay, c.cls), PeriodSendResult::NotWritten);
    QStringList expected{"input:请输入该农保病人的医疗证号!", "input:请输入该农保病人的农保住院流水号!"};
    // Keeps only as many prompts as the case gets to: one when the certificate is cancelled,
    // otherwise both.
    expected = expected.mid(0, c.inputs);
    EXPECT_EQ(shown, expected + c.shownAfterInputs);
    EXPECT_TRUE(File(nhDir).isEmpty());
    EXPECT_EQ(db().scalar("select count(*) from BM_ZYCFMX_TEMP00").toInt(), before);
    EXPECT_FALSE(db().holdsWrites());
  }
  // Half a cent off the listed total is the same amount.
  const SettleStaySpec spec = Seed(++n);
  PeriodStay stay = Listed(spec, Period("20261201", "20261202"));
  // Listed as 80.005 against lines of 80.00: a difference of 0.005 passes where 0.02 was refused.
  stay.HJJE00 = stay.HJJE00 + Money::parse("0.005").value();
  answers = {"C77", "S1"};
  EXPECT_EQ(SendOn(stay, kCityClass), PeriodSendResult::WaitFailed);
  EXPECT_FALSE(File(nhDir).isEmpty());
}

// The send with the simulator as a process: the insurer's answer is
// awaited and nothing about the send is recorded.
class PeriodSendRunTest : public PeriodSendTest {
 protected:
  void SetUp() override {
    PeriodSendTest::SetUp();
    if (IsSkipped()) return;
    his::testing::ensureApplication();
    // Saved before the folders are changed, as the session is shared with the other tests of the
    // process.
    saved = Session();
    Session().YBExchangeDir = ybDir;
    Session().YBExchangeDirOrig = ybDir;
    Session().NHExchangeDir = nhDir;
    Session().BJExchangeDir.clear();
    Session().YBInterfaceKind.clear();
    // Replaces the cancelling hook with the real wait for the insurer's reply; the other hooks
    // remain the logging ones.
    hooks.wait = [](insurance::YBWaitFailure* held) {
      return insurance::WaitForYBReply(QStringLiteral("Timer_ZYSF"), {}, held);
    };
    // The exchange values are shared too, so what an earlier test left in them is cleared first.
    insurance::YB() = insurance::YBExchangeValues{};
    // Only created here; the test starts it with the answers it needs.
    sim = std::make_unique<his::testing::InsuranceSimProcess>(his::testing::InsuranceSimProgram(),
                                                              root.path() + "/script.txt");
  }
  // The simulator goes first, while the root folder with its script still exists. After a skip
  // nothing was saved, and restoring would overwrite the session with a blank one.
  void TearDown() override {
    sim.reset();
    if (!IsSkipped()) Session() = saved;
    PeriodSendTest::TearDown();
  }
  SessionState saved;
  std::unique_ptr<his::testing::InsuranceSimProcess> sim;
};

TEST_P(PeriodSendRunTest, AnAnsweredSendSaysSoAndRecordsNothing) {
  // The simulator must be running with its answer ready before the send, which waits for the
  // reply.
  sim->Start({ybDir, nhDir}, {"next ok djlsh0=P001"});
  const SettleStaySpec spec = Seed(1);
  const PeriodStay stay = Listed(spec, Period("20261201", "20261202"));
  answers = {"C77", "S1"};
  // The wait hook is handed no values object, so the service and the send are both built on the
  // shared insurance::YB() instead of the fixture's `values` that SendOn() uses.
  auto svc = insurance::YBExchangeService(db(), settings, insurance::YB(), asker);
  PeriodSend send(db(), svc, settings, insurance::YB(), hooks);
  EXPECT_EQ(send.Send(stay, kCityClass), PeriodSendResult::Sent);
  EXPECT_EQ(sim->Requests(), QStringList{"[zysf]"});
  EXPECT_EQ(shown.last(), "box:提示框|医保费用发送成功！!");
  // The scratch lines outlive a successful send. The checks below show that the answer's serial
  // P001 leads to no send record and marks no charge.
  EXPECT_GT(ScratchLines(send.Batch), 0);
  EXPECT_EQ(db().scalar("select count(*) from ZY_YBFS00 where ZYID00 = :z", {{":z", spec.stay}}).toInt(), 0);
  EXPECT_EQ(db().scalar("select count(*) from ZY_BRFY00 where ZYID00 = :z and YBFSDH <> '0'", {{":z", spec.stay}})
                .toInt(),
            0);
  EXPECT_FALSE(db().holdsWrites());
}

HIS_INSTANTIATE_DB_TEST(PeriodSendTest);
// The derived fixture runs only with a line of its own; the base's tests are not repeated under
// it.
HIS_INSTANTIATE_DB_TEST(PeriodSendRunTest);

}  // namespace
}  // namespace his::settlement
