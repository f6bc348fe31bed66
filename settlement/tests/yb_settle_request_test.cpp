// The settlement request to the insurer: exact lines and folder of each kind
// of stay and request, the settlement serial and count, the checks before
// the batch, the one-request-per-click rule and the field map's refusal.
#include <QSqlQuery>
#include <QStringDecoder>
#include <gtest/gtest.h>
#include <algorithm>
#include <map>

#include "core/db/row_cells.h"
#include "core/db/stored_proc.h"
#include "insurance/tests/yb_test_support.h"
#include "settlement/tests/settle_test_support.h"
#include "settlement/yb_settle_request.h"

namespace his::settlement {
namespace {

using his::settlement::testing::Document;
using his::settlement::testing::Line;
using his::settlement::testing::SettleStaySpec;

class YBSettleRequestTest : public insurance::testing::ExchangeFixture {
 protected:
  void SetUp() override {
    ExchangeFixture::SetUp();
    ui.errorBox = [this](const QString& t) { shown << "error:" + t; };
    ui.notice = [this](const QString& t) { shown << "notice:" + t; };
    ui.dialog = [this](const QString& c, const QString& m, const QString& d) { shown << "dialog:" + c + "|" + m + "|" + d; };
  }

  // A stay with two documents: a bed day and a blood test (covered), a meal (not covered).
  void SeedStay(const SettleStaySpec& s) {
    testing::SeedSettleStay(db(), s);
    testing::SeedDocument(db(), s, Document{s.stay * 10 + 1, "20261202",
                                            {Line{1, "普通床位费", Money::fromCents(3000), 2, {}},
                                             Line{10, "血常规", Money::fromCents(2000), 1, {}}}});
    testing::SeedDocument(db(), s, Document{s.stay * 10 + 2, "20261203", {Line{31, "伙食费", Money::fromCents(1500), 1, {}}}});
  }

  YBSettleRequestStay StayOf(const SettleStaySpec& s) {
    YBSettleRequestStay st;
    st.ZYID00 = s.stay;
    st.BRID00 = s.patient;
    st.YBZYH0 = s.insuranceStayNo;
    st.BJZYH0 = "BJ77";
    st.YBKH00 = "K0001";
    st.YBID00 = "I0001";
    st.SFXNH0 = "0";
    st.YBMC00 = "市医保";
    st.FBBH00 = "3";
    st.QSDJH0 = s.stay * 10 + 1;
    st.ZZDJH0 = s.stay * 10 + 2;
    st.inpatientNo = s.inpatientNo;
    st.patientName = s.name;
    return st;
  }

  bool Request(const QString& variant, const QString& type, const YBSettleRequestStay& st) {
    auto svc = service();
    YBSettleRequestWriter w(db(), svc, settings, params, ui, [this](const QString& t) { ledger << t; });
    return w.WriteYBSettleRequest(variant, type, st, ctx, state);
  }

  QStringList File(const QString& folder) {
    const QByteArray bytes = Read(folder + "/request.txt");
    if (bytes.isEmpty()) return {};
    QStringDecoder dec("GBK");
    QString text = dec(bytes);
    EXPECT_TRUE(text.endsWith("\r\n"));
    text.chop(2);
    return text.split("\r\n");
  }

  YBSettleRequestParams params;
  YBSettleRequestContext ctx;
  YBSettleRequestState state;
  YBSettleRequestUi ui;
  QStringList shown, ledger;
};

// The item lines of the stay by the default field map: code, name, strength
// (its default), unit, price, quantity, amount, charge date.
const QStringList kItems{"SF001", "普通床位费", "无", "次", "30", "2", "60", "20261202",
                         "SF010", "血常规",     "无", "次", "20", "1", "20", "20261202",
                         "SF031", "伙食费",     "无", "次", "15", "1", "15", "20261203"};

struct KindCase {
  const char* name;
  std::function<void(YBSettleRequestStay&, YBSettleRequestParams&, YBSettleRequestContext&, YBSettleRequestState&,
                     insurance::YBExchangeSettings&)>
      setup;
  QString type;
  bool rural;  // the request goes to the rural-cooperative folder
  QStringList head;   // the lines up to "zylsh0="
  QStringList middle; // after "crbcts=0" up to the item section line
  QString itemSection;
  QStringList perItemDate;  // a date line after each item (rural date rule)
  QStringList tail;
};

TEST_P(YBSettleRequestTest, EachKindOfStayWritesItsLinesIntoItsFolder) {
  const QStringList summary{"[yb0000]", "化验费=20", "床位费=60", "[fyb000]", "伙食费=15"};
  const QStringList ruralSummary{"[nh0000]", "化验费=20", "床位费=60", "[fnh000]", "伙食费=15"};
  const std::vector<KindCase> cases = {
      {"card-insured settlement",
       [](auto&, auto&, auto&, auto&, auto&) {},
       "0", false, {"[zysf]", "request=TRUE", "cardno=K0001", "yy_djlsh0=%1-0", "zylsh0=YB0001"},
       QStringList{"ksbm00=", "cfxms0=3"} + summary, "[zysfmx]", {}, {}},
      {"card-insured with the interface kind, department codes and electronic bill",
       [](auto&, auto& p, auto& c, auto&, auto& s) {
         s.interfaceKind = "sy";
         p.YBSFFSGHKSBM = "Y";
         c.YBDeptCode = "D01";
         c.YBDoctorIdNo = "110";
         c.BillState = 0;
       },
       "1", false, {"[syzysf]", "request=TRUE", "cardno=K0001", "yy_djlsh0=%1-0", "zylsh0=YB0001"},
       QStringList{"Yyksbm=D01", "Yszjhm=110", "ksbm00=D01", "cfxms0=3"} + summary, "[syzysfmx]", {},
       {"[sfdyfp]", "fpsfdy=N"}},
      {"rural by its scheme: insured id only",
       [](auto& st, auto&, auto&, auto&, auto&) { st.SFXNH0 = "1"; },
       "0", true, {"[zysf]", "request=TRUE", "id0000=I0001", "yy_djlsh0=%1-0", "zylsh0=YB0001"},
       QStringList{"ksbm00=", "cfxms0=3"} + ruralSummary, "[zysfmx]", {}, {}},
      {"rural by equal numbers, card and name sent, transfer kind and dates",
       [](auto& st, auto& p, auto&, auto&, auto&) {
         st.YBKH00 = "I0001";
         st.CSLX00 = "M";
         p.XNHBRSFCSICKH = "Y";
         p.XNHCSLX = "YN";
         p.XNHBRYJSSFSYXJKBZ = "Y";
       },
       "0", true,
       {"[zysf]", "request=TRUE", "cardno=I0001", "id0000=I0001", "yy_xming0=林秀", "yy_djlsh0=%1-0", "cslx00=M",
        "sfyjs0=N", "zylsh0=YB0001"},
       QStringList{"ksbm00=", "cfxms0=3"} + ruralSummary, "[zysfmx]", {"20261202", "20261202", "20261203"}, {}},
      {"rural provincial patient sends no dates",
       [](auto& st, auto& p, auto&, auto&, auto&) {
         st.SFXNH0 = "1";
         st.ProvincialRural = "Y";
         p.XNHCSLX = "Y";
         p.CYJSSFTSSNBBR = "Y";
       },
       "0", true, {"[zysf]", "request=TRUE", "id0000=I0001", "yy_djlsh0=%1-0", "zylsh0=YB0001"},
       QStringList{"ksbm00=", "cfxms0=3"} + ruralSummary, "[zysfmx]", {}, {}},
      {"pre-settlement of a card-insured stay",
       [](auto&, auto&, auto&, auto& state, auto&) { state.PreSettleFlag = "1"; },
       "-1", false, {"[zysfyjs]", "request=TRUE", "cardno=K0001", "yy_djlsh0=%1-0", "zylsh0=YB0001"},
       QStringList{"ksbm00=", "cfxms0=3"} + summary, "[zysfyjsmx]", {}, {}},
      {"pre-settlement with the newer detail interface",
       [](auto&, auto& p, auto&, auto& state, auto&) {
         state.PreSettleFlag = "1";
         p.ZYYBYJSXJKSFQY = "Y";
       },
       "-1", false, {"[zysfyjs]", "request=TRUE", "cardno=K0001", "yy_djlsh0=%1-0", "zylsh0=YB0001"},
       QStringList{"ksbm00=", "cfxms0=3"} + summary, "[zysfmx]", {}, {}},
      {"pre-settlement of a rural stay under the newer interface",
       [](auto& st, auto& p, auto&, auto& state, auto&) {
         state.PreSettleFlag = "1";
         st.SFXNH0 = "1";
         p.XNHBRYJSSFSYXJKBZ = "Y";
       },
       "-1", true,
       {"[zysf]", "request=TRUE", "id0000=I0001", "yy_djlsh0=%1-0", "sfyjs0=Y", "zylsh0=YB0001"},
       QStringList{"ksbm00=", "cfxms0=3"} + ruralSummary, "[zysfmx]", {}, {}},
      {"railway pre-settlement: no summary sections, ordinary detail section",
       [](auto&, auto&, auto& c, auto& state, auto&) {
         state.PreSettleFlag = "1";
         c.IsRailwayYB = true;
       },
       "-1", false, {"[zysfyjs]", "request=TRUE", "cardno=K0001", "yy_djlsh0=%1-0", "zylsh0=YB0001"},
       {"ksbm00=", "cfxms0=3"}, "[zysfmx]", {}, {}},
      {"the insurer's client prints no invoice",
       [](auto&, auto&, auto& c, auto&, auto&) { c.PrintYBInvoice = "1"; },
       "0", false, {"[zysf]", "request=TRUE", "cardno=K0001", "yy_djlsh0=%1-0", "zylsh0=YB0001"},
       QStringList{"ksbm00=", "cfxms0=3"} + summary, "[zysfmx]", {}, {"[sfdyfp]", "fpsfdy=N"}},
  };
  qint64 n = 0;
  for (const KindCase& k : cases) {
    SCOPED_TRACE(k.name);
    const SettleStaySpec s = testing::NthStay(++n, "R");
    SeedStay(s);
    YBSettleRequestStay st = StayOf(s);
    params = {};
    ctx = {};
    ctx.YBDiagCode = "J18.900";
    state = {};
    settings.interfaceKind.clear();
    shown.clear();
    ledger.clear();
    k.setup(st, params, ctx, state, settings);
    ASSERT_TRUE(Request("0", k.type, st)) << shown.join("\n").toStdString();
    QStringList expected;
    for (const QString& h : k.head) expected << QString(h).replace("%1", QString::number(s.stay));
    expected << "bcsfcs=1" << "bqbm00=J18.900" << "dbzbm0=" << "ptbcts=0" << "crbcts=0" << k.middle << k.itemSection;
    for (int i = 0; i < 3; ++i) {
      expected << kItems.mid(i * 8, 8);
      if (!k.perItemDate.isEmpty()) expected << k.perItemDate[i];
    }
    expected << k.tail;
    EXPECT_EQ(File(k.rural ? nhDir : ybDir), expected);
    EXPECT_TRUE(File(k.rural ? ybDir : nhDir).isEmpty());
    EXPECT_EQ(state.SentDetailTotal, Money::fromCents(9500));
    EXPECT_EQ(state.DetailBatchId, QString::number(state.RequestBatchId));
    EXPECT_EQ(state.BQBM00Value, "J18.900");
    EXPECT_EQ(state.RequestCount, 1);
    EXPECT_EQ(ledger, k.type == "-1" ? QStringList{} : QStringList{k.type});
    EXPECT_TRUE(shown.isEmpty()) << shown.join("\n").toStdString();
  }
}

TEST_P(YBSettleRequestTest, SerialAndSettlementNumberCountTheStaysOwnSettlements) {
  struct Case {
    const char* name;
    QList<std::pair<int, QString>> settlements;  // amount in cents, owner
    QString serialEnd, bcsfcs;
  };
  const std::vector<Case> cases = {
      {"first settlement", {}, "-0", "1"},
      {"after one settlement", {{10000, ""}}, "-1", "2"},
      {"after a settlement and its reversal", {{10000, ""}, {-10000, ""}}, "-2", "1"},
      {"the mother's rows count by either name", {{10000, "母亲"}, {5000, "全部"}}, "-2", "3"},
      {"a baby's settlements are not counted", {{10000, "小明"}}, "-0", "1"},
  };
  qint64 n = 0;
  qint64 jzdh = 990000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SettleStaySpec s = testing::NthStay(++n, "C");
    SeedStay(s);
    for (const auto& [cents, owner] : c.settlements)
      db().exec("insert into ZY_JZB000 (JZDH00, ZYID00, BRID00, ZYH000, HJJE00, YEXM00) values (:j, :z, :b, :h, :je, :ye)",
                {{":j", ++jzdh}, {":z", s.stay}, {":b", s.patient}, {":h", s.inpatientNo},
                 {":je", Money::fromCents(cents).toVariant()}, {":ye", owner}});
    db().commit();
    state = {};
    ASSERT_TRUE(Request("0", "0", StayOf(s)));
    EXPECT_EQ(state.RequestSerial, QString::number(s.stay) + c.serialEnd);
    EXPECT_EQ(state.Bcsfcs, c.bcsfcs);
    const QStringList lines = File(ybDir);
    EXPECT_TRUE(lines.contains("yy_djlsh0=" + QString::number(s.stay) + c.serialEnd));
    EXPECT_TRUE(lines.contains("bcsfcs=" + c.bcsfcs));
  }
}

// A stand-in for one procedure while a case runs.
class ProcOverride {
 public:
  ProcOverride(const QString& name, std::function<void(ProcCall&)> body) : name_(name) {
    saved_ = *procs::findProcedure(name);
    procs::registerProcedure({name, std::move(body), false, false});
  }
  ~ProcOverride() { procs::registerProcedure(saved_); }

 private:
  QString name_;
  ProcInfo saved_;
};

TEST_P(YBSettleRequestTest, TheChecksBeforeTheBatchRefuseWarnOrPass) {
  struct Case {
    const char* name;
    int result;
    bool written;
    QString shown;
  };
  const std::vector<Case> cases = {
      {"no finding", 0, true, ""},
      {"a warning is shown and the request written", 1, true, "notice:未审批项目"},
      {"refused", 2, false, "error:未审批项目"},
      {"refused, third code", 3, false, "error:未审批项目"},
  };
  qint64 n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SettleStaySpec s = testing::NthStay(++n, "V");
    SeedStay(s);
    ExchangeFixture::Write(ybDir + "/request.txt", QByteArray("old\r\n"));
    state = {};
    shown.clear();
    ledger.clear();
    ProcOverride check("SP_ZY_WSPYPTS", [&](ProcCall& call) {
      call.set("V_RETURN", c.result);
      call.set("V_ERROR0", QStringLiteral("未审批项目"));
    });
    EXPECT_EQ(Request("0", "0", StayOf(s)), c.written);
    EXPECT_EQ(shown, c.shown.isEmpty() ? QStringList{} : QStringList{c.shown});
    EXPECT_EQ(File(ybDir).value(0), c.written ? "[zysf]" : "old");
    EXPECT_EQ(ledger.size(), c.written ? 1 : 0);
    EXPECT_EQ(state.RequestCount, c.written ? 1 : 0);
  }
}

TEST_P(YBSettleRequestTest, AFailedBatchShowsItsMessagesAndKeepsTheOldFiles) {
  const SettleStaySpec s = testing::NthStay(1, "F");
  SeedStay(s);
  ExchangeFixture::Write(ybDir + "/reply.txt", QByteArray("[zysf]\r\n"));
  ProcOverride batch("SP_ZY_ZYSF00_YBJK01", [](ProcCall& call) { call.fail("批次失败", "detail"); });
  EXPECT_FALSE(Request("0", "0", StayOf(s)));
  EXPECT_EQ(shown, QStringList{"dialog:医保接口文件生成失败!|批次失败|detail"});
  EXPECT_FALSE(Read(ybDir + "/reply.txt").isEmpty());
  EXPECT_TRUE(ledger.isEmpty());
  EXPECT_EQ(state.SentDetailTotal, Money());
}

TEST_P(YBSettleRequestTest, ASecondCallOfOneClickWritesNothing) {
  const SettleStaySpec s = testing::NthStay(1, "T");
  SeedStay(s);
  ASSERT_TRUE(Request("0", "0", StayOf(s)));
  const QByteArray first = Read(ybDir + "/request.txt");
  const qint64 batch = state.RequestBatchId;
  ExchangeFixture::Write(ybDir + "/reply.txt", QByteArray("[zysf]\r\nsuccess=TRUE\r\n"));
  EXPECT_FALSE(Request("0", "0", StayOf(s)));
  EXPECT_EQ(Read(ybDir + "/request.txt"), first);
  EXPECT_FALSE(Read(ybDir + "/reply.txt").isEmpty());
  EXPECT_EQ(state.RequestBatchId, batch);
  EXPECT_EQ(ledger.size(), 1);
}

TEST_P(YBSettleRequestTest, AnEmptyBatchSendsNoItemSection) {
  const SettleStaySpec s = testing::NthStay(1, "E");
  testing::SeedSettleStay(db(), s);
  YBSettleRequestStay st = StayOf(s);
  st.QSDJH0 = 0;
  st.ZZDJH0 = 0;
  ProcOverride batch("SP_ZY_ZYSF00_YBJK01", [](ProcCall& call) { call.set("AD_ID0000", call.db().nextVal("SQ_ZY_TEMP00_ID0000")); });
  ASSERT_TRUE(Request("0", "0", st));
  const QStringList lines = File(ybDir);
  EXPECT_TRUE(lines.contains("cfxms0=0"));
  EXPECT_EQ(lines.last(), "[yb0000]");
  EXPECT_EQ(state.SentDetailTotal, Money());
}

TEST_P(YBSettleRequestTest, WithoutCoveredItemsTheCoveredSectionListsTheOthersAtZero) {
  const SettleStaySpec s = testing::NthStay(1, "N");
  testing::SeedSettleStay(db(), s);
  testing::SeedDocument(db(), s, Document{s.stay * 10 + 1, "20261202",
                                          {Line{31, "伙食费", Money::fromCents(1500), 2, {}},
                                           Line{32, "取暖费", Money::fromCents(800), 1, {}}}});
  YBSettleRequestStay st = StayOf(s);
  st.ZZDJH0 = st.QSDJH0;
  ASSERT_TRUE(Request("0", "0", st));
  const QStringList lines = File(ybDir);
  const int at = lines.indexOf("[yb0000]");
  ASSERT_GE(at, 0);
  EXPECT_EQ(lines.mid(at, 6),
            (QStringList{"[yb0000]", "伙食费=0", "其他费=0", "[fyb000]", "伙食费=30", "其他费=8"}));
}

TEST_P(YBSettleRequestTest, AFieldMapNamingNoColumnStopsTheRequest) {
  const SettleStaySpec s = testing::NthStay(1, "M");
  SeedStay(s);
  db().exec("insert into ZY_XMFSDY (ZDBH00, ZDMC00, PXXH00, MRFS00) values ('XMJE00 from dual --', 'x', 99, '1')");
  db().commit();
  EXPECT_FALSE(Request("0", "0", StayOf(s)));
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown[0].startsWith("error:")) << shown[0].toStdString();
  EXPECT_TRUE(File(ybDir).isEmpty());
  EXPECT_EQ(state.SentDetailTotal, Money());
  EXPECT_TRUE(ledger.isEmpty());
}

// The regional upload reads its range's lines straight from the charges:
// each range, owner and date limit carries the lines and the item totals a
// prepared batch of the range would, in document and line order even where
// the lines' numbers run against the documents' (the later documents are
// entered first here), an item missing from the catalogue under its own
// number and "其他费".
TEST_P(YBSettleRequestTest, TheUploadCarriesItsRangesLinesAndItemTotals) {
  const SettleStaySpec s = testing::NthStay(1, "U");
  testing::SeedSettleStay(db(), s);
  const qint64 d1 = s.stay * 10 + 1, d2 = d1 + 1, d3 = d1 + 2;
  testing::SeedDocument(db(), s, Document{d3, "20261204", {Line{99, "自带药", Money::fromCents(500), 2, {}}}});
  Document baby{d2, "20261203",
                {Line{31, "伙食费", Money::fromCents(1500), 1, {}}, Line{10, "血常规", Money::fromCents(2000), 3, {}}}};
  baby.baby = QStringLiteral("小明");
  testing::SeedDocument(db(), s, baby);
  testing::SeedDocument(db(), s, Document{d1, "20261202",
                                          {Line{1, "普通床位费", Money::fromCents(3000), 2, {}},
                                           Line{10, "血常规", Money::fromCents(2000), 1, {}}}});
  const QStringList bed{"SF001", "普通床位费", "无", "次", "30", "2", "60", "20261202"};
  const QStringList test1{"SF010", "血常规", "无", "次", "20", "1", "20", "20261202"};
  const QStringList meal{"SF031", "伙食费", "无", "次", "15", "1", "15", "20261203"};
  const QStringList test3{"SF010", "血常规", "无", "次", "20", "3", "60", "20261203"};
  const QStringList own{"99", "自带药", "无", "次", "5", "2", "10", "20261204"};
  const struct {
    const char* name;
    QString owner;
    qint64 first, last;
    QString from, to;
    QStringList totals, lines;
    qint64 cents;
  } cases[] = {
      {"the whole stay", "全部", d1, d3, "0", "0",
       {"[yb0000]", "化验费=80", "床位费=60", "[fyb000]", "伙食费=15", "其他费=10"}, bed + test1 + meal + test3 + own,
       16500},
      {"the mother's", "母亲", d1, d3, "0", "0", {"[yb0000]", "化验费=20", "床位费=60", "[fyb000]", "其他费=10"},
       bed + test1 + own, 9000},
      {"the baby's", "小明", d1, d3, "0", "0", {"[yb0000]", "化验费=60", "[fyb000]", "伙食费=15"}, meal + test3, 7500},
      {"charged from the 3rd", "全部", d1, d3, "20261203", "20261204",
       {"[yb0000]", "化验费=60", "[fyb000]", "伙食费=15", "其他费=10"}, meal + test3 + own, 8500},
      {"the first two documents", "全部", d1, d2, "0", "0",
       {"[yb0000]", "化验费=80", "床位费=60", "[fyb000]", "伙食费=15"}, bed + test1 + meal + test3, 15500},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    YBSettleRequestStay st = StayOf(s);
    st.ownerText = c.owner;
    ctx = {};
    state = {};
    state.UploadQSDJH0 = c.first;
    state.UploadZZDJH0 = c.last;
    state.UploadQSRQ00 = c.from;
    state.UploadZZRQ00 = c.to;
    shown.clear();
    ASSERT_TRUE(Request("1", "0", st)) << shown.join("\n").toStdString();
    const QStringList lines = File(ybDir);
    EXPECT_TRUE(lines.contains(QStringLiteral("cfxms0=%1").arg(c.lines.size() / 8)));
    const int at = lines.indexOf("[yb0000]");
    ASSERT_GE(at, 0);
    EXPECT_EQ(lines.mid(at), c.totals + QStringList{"[zysfmx]"} + c.lines);
    EXPECT_EQ(state.SentDetailTotal, Money::fromCents(c.cents));
    EXPECT_EQ(state.DetailBatchId, QString::number(state.RequestBatchId));
    // Nothing reads the upload's lines later: no batch of them is written.
    EXPECT_EQ(db().scalar("select count(*) from BM_ZYCFMX_TEMP00 where ID0000 = :i", {{":i", state.RequestBatchId}})
                  .toInt(),
              0);
  }
}

// The upload reads its lines and their items apart from the batch a
// settlement prepares (on PostgreSQL the items in one read of the
// catalogue): for items of every kind the catalogue holds or lacks, under each
// send type's map, both write the same file, byte for byte.
TEST_P(YBSettleRequestTest, TheUploadWritesTheFileOfTheSettlementsBatch) {
  const SettleStaySpec s = testing::NthStay(1, "C");
  testing::SeedSettleStay(db(), s);
  // Item 1 with a national code, 2 without a code, 3 with a code of blanks,
  // 4 without an invoice item, 5 under an invoice item without a name (and
  // medical), 99 missing from the catalogue; the last line has no item.
  db().exec("update BM_YYSFXM set GJBM00 = ' GJ001 ' where SFXMID = 1");
  db().exec("update BM_YYSFXM set BH0000 = '' where SFXMID = 2");
  db().exec("update BM_YYSFXM set BH0000 = '   ' where SFXMID = 3");
  db().exec("update BM_YYSFXM set ZYFPID = null where SFXMID = 4");
  db().exec("insert into BM_FPXM00 (FPXMID, BH0000, XMMC00, SYBZ00, SFYLXM, KPXMMC, XSXH00) "
            "values (990, '990', '', '0', 'Y', '990', 990)");
  db().exec("update BM_YYSFXM set ZYFPID = 990 where SFXMID = 5");
  const qint64 d1 = s.stay * 10 + 1, d2 = d1 + 1;
  testing::SeedDocument(db(), s, Document{d2, "20261203",
                                          {Line{5, "五", Money::fromCents(123), 1, {}},
                                           Line{99, "自带药", Money::fromCents(500), 2, {}},
                                           Line{1, "无项目", Money::fromCents(100), 1, {}}}});
  testing::SeedDocument(db(), s, Document{d1, "20261202",
                                          {Line{1, "普通床位费", Money::fromCents(3000), 2, {}},
                                           Line{2, "二", Money::fromCents(250), 4, {}},
                                           Line{3, "三", Money::fromCents(75), 3, {}},
                                           Line{4, "四", Money::fromCents(1000), 1, {}}}});
  db().exec("update ZY_FYMX00 set XMBH00 = null where DJH000 = :d and XMMC00 = '无项目'", {{":d", d2}});
  db().commit();
  YBSettleRequestStay st = StayOf(s);
  st.QSDJH0 = d1;
  st.ZZDJH0 = d2;
  for (const char* kind : {"", "1", "2", "3"}) {
    SCOPED_TRACE(std::string("send type ") + kind);
    QByteArray files[2];
    for (const bool upload : {false, true}) {
      ctx = {};
      ctx.YBDiagCode = "J18.900";
      ctx.YBSendKind = QString::fromLatin1(kind);
      state = {};
      state.UploadQSDJH0 = d1;
      state.UploadZZDJH0 = d2;
      state.UploadQSRQ00 = "0";
      state.UploadZZRQ00 = "0";
      shown.clear();
      ASSERT_TRUE(Request(upload ? "1" : "0", "0", st)) << shown.join("\n").toStdString();
      files[upload] = Read(ybDir + "/request.txt");
      EXPECT_EQ(state.SentDetailTotal, Money::fromCents(3000 * 2 + 250 * 4 + 75 * 3 + 1000 + 123 + 500 * 2 + 100));
      db().rollback();
    }
    const QString text = QStringDecoder("GBK").decode(files[1]), batchText = QStringDecoder("GBK").decode(files[0]);
    EXPECT_EQ(text.split("\r\n"), batchText.split("\r\n"));
    EXPECT_TRUE(files[1] == files[0]);
    // The lines carry what the catalogue gives each item, whatever the map.
    EXPECT_TRUE(text.contains("其他费=")) << text.toStdString();
    if (QString::fromLatin1(kind).isEmpty())
      EXPECT_TRUE(text.contains("\r\nSF001\r\n") && text.contains("\r\n2\r\n") && text.contains("\r\n99\r\n"))
          << text.toStdString();
    if (QString::fromLatin1(kind) == "1") EXPECT_TRUE(text.contains("\r\nGJ001\r\n")) << text.toStdString();
  }
}

// An amount as the request carries it, made here apart from the writer:
// at most four decimals, no trailing zeros.
QString Plain(Money m) {
  QString t = m.toString(Money::kScale);
  while (t.endsWith('0')) t.chop(1);
  if (t.endsWith('.')) t.chop(1);
  return t == "-0" ? QStringLiteral("0") : t;
}

// A long stay's upload, its file built here line by line from what was
// charged: hundreds of names, specifications and amounts (more than any
// column's texts are kept for reuse), documents charged out of their
// order, returned lines and an item the catalogue lacks, under the default
// map, the insurer's map and a rural stay's dated lines. The file must be
// exactly these bytes, the same on both engines.
TEST_P(YBSettleRequestTest, ALongStaysUploadWritesEveryLineByteForByte) {
  struct Item {
    QString code, nationalCode, invoiceItem;
    bool covered;
  };
  std::map<int, Item> catalogue;
  {
    QSqlQuery q = db().select(
        "select c.SFXMID, c.BH0000, c.GJBM00, f.XMMC00, f.SFYLXM from BM_YYSFXM c"
        " left join BM_FPXM00 f on f.FPXMID = c.ZYFPID where c.SFXMID < 1000 order by c.SFXMID");
    while (q.next()) {
      const QString code = q.value(1).toString().trimmed(), invoice = q.value(3).toString().trimmed();
      catalogue[q.value(0).toInt()] = {code.isEmpty() ? q.value(0).toString() : code, q.value(2).toString().trimmed(),
                                       invoice.isEmpty() ? QStringLiteral("其他费") : invoice,
                                       q.value(4).toString() == "Y"};
    }
  }
  ASSERT_GE(catalogue.size(), size_t(10));
  std::vector<int> items;
  for (const auto& [id, item] : catalogue) items.push_back(id);
  const int kMissing = 999999;  // no such item: sent by its number under "其他费"
  ASSERT_EQ(catalogue.count(kMissing), 0u);
  items.push_back(kMissing);
  catalogue[kMissing] = {QString::number(kMissing), QString(), QStringLiteral("其他费"), false};

  const SettleStaySpec s = testing::NthStay(1, "L");
  testing::SeedSettleStay(db(), s);
  // Names: Chinese, ASCII, mixed, one with blanks around it; a few carry a
  // strength or another unit.
  auto nameOf = [](int k) {
    switch (k % 4) {
      case 0: return QStringLiteral("药品%1号").arg(k);
      case 1: return QStringLiteral("Vitamin B%1 tablets").arg(k);
      case 2: return QStringLiteral("  注射液（%1ml）\u3000").arg(k);
      default: return QStringLiteral("检查%1-CT").arg(k);
    }
  };
  constexpr int kNames = 150, kDocuments = 40, kPerDocument = 30;
  struct Charged {
    qint64 document;
    QString date;
    int item, name, quantity;
    Money price;
  };
  std::vector<Charged> charged;
  std::vector<int> order(kDocuments);
  for (int j = 0; j < kDocuments; ++j) order[size_t(j)] = (j * 17) % kDocuments;  // out of order
  int n = 0;
  for (const int j : order) {
    Document d{s.stay * 1000 + j + 1, QStringLiteral("202612%1").arg(j % 28 + 1, 2, 10, QLatin1Char('0')), {}};
    for (int i = 0; i < kPerDocument; ++i, ++n) {
      const int k = (n * 7) % kNames;
      const int quantity = n % 23 == 0 ? -1 : 1 + n % 9;
      const Money price = n % 5 == 0 ? Money::fromCents(100 * (1 + n % 40)) : Money::fromUnits(1 + (n * 7919) % 2000000);
      const int item = items[size_t(n) % items.size()];
      d.lines << Line{item, nameOf(k), price, quantity, {}};
      charged.push_back({d.no, d.date, item, k, quantity, price});
    }
    testing::SeedDocument(db(), s, d);
  }
  auto specOf = [](int k) { return k % 4 == 0 ? QStringLiteral(" %1mg×10 ").arg(k) : QString(); };
  auto unitOf = [](int k) { return k % 5 == 0 ? QStringLiteral("盒") : QStringLiteral("次"); };
  for (int k = 0; k < kNames; ++k) {
    if (!specOf(k).isEmpty())
      db().exec("update ZY_FYMX00 set XMGG00 = :g where ZYID00 = :z and XMMC00 = :m",
                {{":g", specOf(k)}, {":z", s.stay}, {":m", nameOf(k)}});
    if (unitOf(k) != "次")
      db().exec("update ZY_FYMX00 set XMDW00 = :u where ZYID00 = :z and XMMC00 = :m",
                {{":u", unitOf(k)}, {":z", s.stay}, {":m", nameOf(k)}});
  }
  db().commit();
  std::stable_sort(charged.begin(), charged.end(),
                   [](const Charged& a, const Charged& b) { return a.document < b.document; });

  const struct {
    const char* name;
    QString sendKind;
    bool rural;
  } cases[] = {{"the default map", "", false}, {"the insurer's map", "1", false}, {"a rural stay's dated lines", "", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    YBSettleRequestStay st = StayOf(s);
    params = {};
    if (c.rural) {
      st.SFXNH0 = "1";
      params.XNHCSLX = "Y";
    }
    ctx = {};
    ctx.YBDiagCode = "J18.900";
    ctx.YBSendKind = c.sendKind;
    state = {};
    state.UploadQSDJH0 = s.stay * 1000 + 1;
    state.UploadZZDJH0 = s.stay * 1000 + kDocuments;
    shown.clear();
    ASSERT_TRUE(Request("1", "0", st)) << shown.join("\n").toStdString();

    QStringList lines;
    Money total;
    std::map<QByteArray, std::pair<QString, Money>> sums[2];  // covered, not; by the name's bytes
    for (const Charged& l : charged) {
      const Item& item = catalogue[l.item];
      const Money amount = l.price * double(l.quantity);
      total += amount;
      auto& sum = sums[item.covered ? 0 : 1][item.invoiceItem.toUtf8()];
      sum.first = item.invoiceItem;
      sum.second += amount;
      const QString spec = specOf(l.name).trimmed().isEmpty() ? QStringLiteral("无") : specOf(l.name).trimmed();
      if (c.sendKind == "1")
        lines << (item.nationalCode.isEmpty() ? QStringLiteral("0") : item.nationalCode) << nameOf(l.name).trimmed()
              << spec << unitOf(l.name) << Plain(l.price) << QString::number(l.quantity) << Plain(amount)
              << item.invoiceItem << QStringLiteral("无") << l.date;
      else
        lines << item.code << nameOf(l.name).trimmed() << spec << unitOf(l.name) << Plain(l.price)
              << QString::number(l.quantity) << Plain(amount) << l.date;
      if (c.rural) lines << l.date;
    }
    QStringList expected{"[zysf]", "request=TRUE"};
    if (c.rural)
      expected << "id0000=I0001";
    else
      expected << "cardno=K0001";
    expected << "yy_djlsh0=" + QString::number(s.stay) + "-0" << "zylsh0=YB0001" << "bcsfcs=1" << "bqbm00=J18.900"
             << "dbzbm0=" << "ptbcts=0" << "crbcts=0" << "ksbm00=" << "cfxms0=" + QString::number(charged.size());
    expected << (c.rural ? "[nh0000]" : "[yb0000]");
    for (const auto& [bytes, sum] : sums[0]) expected << sum.first + "=" + Plain(sum.second);
    if (sums[0].empty())
      for (const auto& [bytes, sum] : sums[1]) expected << sum.first + "=0";
    if (!sums[1].empty()) {
      expected << (c.rural ? "[fnh000]" : "[fyb000]");
      for (const auto& [bytes, sum] : sums[1]) expected << sum.first + "=" + Plain(sum.second);
    }
    expected << "[zysfmx]" << lines;
    const QByteArray file = Read((c.rural ? nhDir : ybDir) + "/request.txt");
    EXPECT_EQ(QString(QStringDecoder("GBK").decode(file)).split("\r\n"), (expected + QStringList{""}));
    EXPECT_TRUE(file == Gbk(expected));
    EXPECT_EQ(state.SentDetailTotal, total);
    db().rollback();
  }
}

// A batch's items read at once give each line the item a join of the
// catalogue gives, whether a few are looked up by key or a long stay's many
// tested as the whole catalogue is read: repeated items share one place, a
// line without an item has none, an item the catalogue lacks stays unknown.
TEST_P(YBSettleRequestTest, ABatchsItemsReadAtOnceMatchTheCatalogue) {
  if (engine() != Engine::PostgreSQL) GTEST_SKIP() << "the lines are joined to the catalogue on SQLite";
  // A catalogue the size of a long stay's items besides the demo's: every
  // third without a code, every fifth without an invoice item.
  db().exec(
      "insert into BM_YYSFXM (SFXMID, BH0000, XMMC00, GJBM00, ZYFPID) select 500000 + i,"
      " case when i % 3 = 0 then '' else ' B' || i || ' ' end, 'item ' || i, 'G' || i,"
      " case when i % 5 = 0 then null else (select min(FPXMID) from BM_FPXM00) end from generate_series(1, 20000) i");
  const qint64 kMissing = 999999999;
  // The rows' items gathered again by the server: none, all of them, or
  // only the odd ones (the even ones' lines gone since the rows were read).
  enum class Again { No, All, Odd };
  const struct {
    const char* name;
    int first, count;
    Again again;
  } cases[] = {{"a few items", 500001, 40, Again::No},
               {"a long stay's many items", 500001, 20000, Again::No},
               {"many items gathered again", 500001, 20000, Again::All},
               {"many items, half of them gone when gathered again", 500001, 20000, Again::Odd}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The connection keeps the items it has read while the catalogue stays
    // as it was: a statement on the catalogue, even one changing no row,
    // makes each case read them from the server again.
    db().exec("update BM_YYSFXM set SFXMID = SFXMID where 1 = 0");
    // Each item twice, a line without one and one the catalogue lacks.
    const QString lines =
        "select x from (select g as x, g as o from generate_series(cast(:a as bigint), cast(:b as bigint)) g union all select g, g + 0.5"
        " from generate_series(cast(:a as bigint), cast(:b as bigint)) g union all select null, 0"
        " union all select cast(:m as bigint), 1) t";
    const Binds binds{{":a", c.first}, {":b", c.first + c.count - 1}, {":m", kMissing}};
    QSqlQuery q = db().select(lines + " order by o", binds);
    RowCells rows(q);
    insurance::YBLineItems items;
    if (c.again == Again::No)
      YBLineItemsOf(db(), rows, 0, items);
    else
      YBLineItemsOf(db(), rows, 0, items, c.again == Again::All ? lines : lines + " where x % 2 = 1", binds);
    ASSERT_EQ(items.ofRow.size(), size_t(2 * c.count + 2));
    ASSERT_EQ(items.ids.size(), size_t(c.count + 1));
    std::map<qint64, insurance::YBLineItem> expected;
    QSqlQuery j = db().select(
        "select c.SFXMID, coalesce(nullif(c.BH0000, ''), cast(c.SFXMID as varchar(40))), c.GJBM00,"
        " coalesce(nullif(f.XMMC00, ''), '其他费'), case when f.SFYLXM = 'Y' then 'Y' else 'N' end"
        " from BM_YYSFXM c left join BM_FPXM00 f on f.FPXMID = c.ZYFPID where c.SFXMID between :a and :b",
        {{":a", c.first}, {":b", c.first + c.count - 1}});
    while (j.next()) {
      insurance::YBLineItem& item = expected[j.value(0).toLongLong()];
      item.code = j.value(1).toString().trimmed();
      item.nationalCode = j.value(2).toString().trimmed();
      item.invoiceItem = j.value(3).toString().trimmed();
      item.covered = j.value(4).toString() == "Y";
    }
    ASSERT_EQ(expected.size(), size_t(c.count));
    int row = 0, mismatches = 0;
    for (rows.rewind(); rows.next(); ++row) {
      const int place = items.ofRow[size_t(row)];
      if (rows.isNull(0)) {
        EXPECT_EQ(place, -1);
        continue;
      }
      ASSERT_GE(place, 0);
      const qint64 id = rows.number(0);
      ASSERT_EQ(items.ids[size_t(place)], id);
      const insurance::YBLineItem& got = items.items[size_t(place)];
      if (id == kMissing) {
        EXPECT_FALSE(got.known);
        continue;
      }
      const insurance::YBLineItem& want = expected[id];
      if (got.known && got.code == want.code && got.nationalCode == want.nationalCode &&
          got.invoiceItem == want.invoiceItem && got.covered == want.covered)
        continue;
      ADD_FAILURE() << "item " << id << ": " << got.code.toStdString() << "|" << got.nationalCode.toStdString()
                      << "|" << got.invoiceItem.toStdString() << " against " << want.code.toStdString() << "|"
                      << want.nationalCode.toStdString() << "|" << want.invoiceItem.toStdString();
      if (++mismatches == 5) break;
    }
  }
  db().rollback();
}

// The items a connection keeps are the catalogue's as it stands at each
// read: another workstation's change, an own change seen before it is
// committed and gone after its rollback (its version never comes back), a
// deleted item, one added, the catalogue emptied; a stay's items partly
// known and partly read, a few by their numbers or many by the server.
TEST_P(YBSettleRequestTest, KeptItemsFollowEveryChangeOfTheCatalogue) {
  if (engine() != Engine::PostgreSQL) GTEST_SKIP() << "the lines are joined to the catalogue on SQLite";
  constexpr int kFirst = 600001, kItems = 10000;
  db().exec(
      "insert into BM_YYSFXM (SFXMID, BH0000, XMMC00, GJBM00, ZYFPID) select :f + i, 'A' || i, 'item ' || i,"
      " 'N' || i, (select min(FPXMID) from BM_FPXM00) from generate_series(0, :n - 1) i",
      {{":f", kFirst}, {":n", kItems}});
  db().commit();
  auto other = openSecondConnection("catalogue_office");
  // Each read's items against a join of the catalogue as this connection
  // sees it at that moment: the number of items that differ.
  auto mismatches = [&](int count) {
    const QString lines = "select g from generate_series(cast(:a as bigint), cast(:b as bigint)) g";
    const Binds binds{{":a", kFirst}, {":b", kFirst + count - 1}};
    QSqlQuery q = db().select(lines, binds);
    RowCells rows(q);
    insurance::YBLineItems items;
    YBLineItemsOf(db(), rows, 0, items, lines, binds);
    std::map<qint64, std::pair<QString, QString>> expected;
    QSqlQuery j = db().select(
        "select SFXMID, BH0000, GJBM00 from BM_YYSFXM where SFXMID between :a and :b", binds);
    while (j.next()) expected[j.value(0).toLongLong()] = {j.value(1).toString(), j.value(2).toString()};
    int wrong = 0;
    for (size_t i = 0; i < items.ids.size(); ++i) {
      const auto want = expected.find(items.ids[i]);
      const insurance::YBLineItem& got = items.items[i];
      const bool same = want == expected.end()
                            ? !got.known
                            : got.known && got.code == want->second.first && got.nationalCode == want->second.second;
      if (!same && ++wrong <= 3)
        ADD_FAILURE() << "item " << items.ids[i] << ": " << got.known << " " << got.code.toStdString() << "|"
                      << got.nationalCode.toStdString();
    }
    return wrong;
  };
  enum class Who { Other, OwnKept, OwnUndone };
  const struct {
    const char* name;
    Who who;
    QString change;
    int read;  // how many of the items, from the first
  } cases[] = {
      {"a few items read by their numbers", Who::Other, "", 40},
      {"the rest of a long stay read by the server", Who::Other, "", kItems},
      {"all of them known", Who::Other, "", kItems},
      {"another workstation's change", Who::Other, "update BM_YYSFXM set BH0000 = 'B1' where SFXMID = 600001", kItems},
      {"an own change not yet committed", Who::OwnKept, "update BM_YYSFXM set BH0000 = 'X2' where SFXMID = 600002", 40},
      {"the same committed by another after the own one was undone", Who::OwnUndone,
       "update BM_YYSFXM set BH0000 = 'X3', GJBM00 = 'X3' where SFXMID = 600003", 40},
      {"an item deleted", Who::Other, "delete from BM_YYSFXM where SFXMID = 600004", 40},
      {"an item added back", Who::Other,
       "insert into BM_YYSFXM (SFXMID, BH0000, XMMC00, GJBM00) values (600004, 'C4', 'again', 'M4')", 40},
      {"the catalogue emptied", Who::Other, "truncate BM_YYSFXM cascade", 40},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.who == Who::Other && !c.change.isEmpty()) {
      other->exec(c.change);
      other->commit();
    } else if (c.who != Who::Other) {
      db().exec(c.change);
    }
    EXPECT_EQ(mismatches(c.read), 0);
    if (c.who == Who::OwnUndone) {
      // Read while the own change stood, then undone; another workstation
      // changes the same item to something else and commits.
      db().rollback();
      other->exec("update BM_YYSFXM set BH0000 = 'Y3' where SFXMID = 600003");
      other->commit();
      EXPECT_EQ(mismatches(c.read), 0);
    }
    db().rollback();
  }
}

// The upload writes its lines in the code page as it reads them; a value
// that would break a line or that the code page lacks still refuses the
// request by name, and one whose break only trails it goes out trimmed.
TEST_P(YBSettleRequestTest, AnUploadedValueTheFileCannotCarryIsRefusedByName) {
  const struct {
    const char* name;
    QString itemName;
    bool written;
    QString notice;  // its start, "提示:" taken off
  } cases[] = {
      {"a line break inside", "血常规\r\n复查", false, "医保请求的值“血常规 复查”含有换行"},
      {"a character the code page lacks", "心电图😀", false, "医保请求的值“心电图😀”含有医保交换文件的字符集(GBK)不能表示的字符"},
      {"a break and a wide blank around it", "\u3000心电图\n", true, ""},
  };
  qint64 n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const SettleStaySpec s = testing::NthStay(++n, "V");
    SeedStay(s);
    testing::SeedDocument(db(), s, Document{s.stay * 10 + 3, "20261204", {Line{10, c.itemName, Money::fromCents(800), 1, {}}}});
    QFile::remove(ybDir + "/request.txt");
    ctx = {};
    state = {};
    state.UploadQSDJH0 = s.stay * 10 + 1;
    state.UploadZZDJH0 = s.stay * 10 + 3;
    notices.clear();
    EXPECT_EQ(Request("1", "0", StayOf(s)), c.written);
    if (c.written) {
      EXPECT_TRUE(notices.isEmpty()) << notices.join("\n").toStdString();
      const QStringList lines = File(ybDir);
      const QStringList last{"SF010", "心电图", "无", "次", "8", "1", "8", "20261204"};
      EXPECT_EQ(lines.mid(lines.size() - 8), last);
    } else {
      ASSERT_EQ(notices.size(), 1);
      EXPECT_TRUE(notices[0].startsWith("提示:" + c.notice)) << notices[0].toStdString();
      EXPECT_FALSE(QFile::exists(ybDir + "/request.txt"));
    }
    db().rollback();
  }
}

TEST_P(YBSettleRequestTest, TheHealthCareRequestGoesToTheThirdFolder) {
  const SettleStaySpec s = testing::NthStay(1, "B");
  SeedStay(s);
  ctx.YBDiagCode = "J18.900";
  ctx.SpecialDiseaseCodes = "I10";
  ctx.YBRequestSfzhao = "110101199001011234";
  state.RequestCount = 5;  // the health-care writer does not look at it
  auto svc = service();
  YBSettleRequestWriter w(db(), svc, settings, params, ui, [this](const QString& t) { ledger << t; });
  ASSERT_TRUE(w.WriteBJSettleRequest("0", "3", StayOf(s), ctx, state));
  QStringList expected{"[zysf]", "request=TRUE", "sfzhao=110101199001011234", "cardno=K0001", "zylsh0=BJ77",
                       "yy_djlsh0=" + QString::number(s.stay) + "-0", "bcsfcs=1", "bqbm00=I10", "dbzbm0=",
                       "ptbcts=0", "crbcts=0", "ksbm00=", "cfxms0=3", "[yb0000]", "化验费=20", "床位费=60",
                       "[fyb000]", "伙食费=15", "[zysfmx]"};
  expected << kItems << "[sfdyfp]" << "fpsfdy=N";
  EXPECT_EQ(File(bjDir), expected);
  EXPECT_EQ(state.RequestCount, 5);
  EXPECT_EQ(ledger, QStringList{"3"});
}

HIS_INSTANTIATE_DB_TEST(YBSettleRequestTest);

}  // namespace
}  // namespace his::settlement
