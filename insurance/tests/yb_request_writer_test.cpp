// The request writer: exact bytes and folder per operation and kind, the
// section prefix, the rural-cooperative question and the refusals that keep
// a request's shape.
#include <gtest/gtest.h>

#include <QStringDecoder>
#include <QStringEncoder>
#include <sys/resource.h>

#include <csignal>
#include <functional>

#include "insurance/tests/yb_test_support.h"

namespace his::insurance {
namespace {

using testing::ExchangeFixture;

// Drives the request side: a test fills `settings` and `values`, names an operation, and compares
// the request.txt that appears in one of three folders (yb, nh, bj). The operation, the kind, the
// interface kind and the patient's category settle the section name; the kind, the rural flag and
// the card and id settle the folder. Stale request and reply files are removed before a new
// request is written, and a request that cannot be written as asked leaves none behind and tells
// the user through `notices`. The dialogs are answered from scripted fixture fields, so those have
// to be filled before the call.
class RequestWriterTest : public ExchangeFixture {};

// `lines` is the whole file in order, without line ends. `setup` runs after settings and values
// were reset, so it lists everything a case depends on.
struct WriterCase {
  const char* what;
  QString operation;
  QString kind;
  QString flag;
  std::function<void(YBExchangeSettings&, YBExchangeValues&)> setup;
  QStringList lines;
  QString folder;  // "yb", "nh" or "bj"
};

// Prefixes are decided in this order: an explicit kind 0, 1 or 2 gives none, sy or gs; otherwise
// the interface kind wins; otherwise a maternity category gives sy, unless a switch turns that
// off. So kind 0 with "abc" writes [zysfcx], and no kind with "abc" writes [abcrydjcx].
TEST_P(RequestWriterTest, EveryOperationWritesItsLinesIntoItsFolder) {
  // Every identifier has a different value, so a line filled from the wrong field shows up in the
  // comparison.
  auto card = [](YBExchangeSettings&, YBExchangeValues& v) {
    v.YBReplyCardNo = "C01";
    v.YBReplyId = "I01";
    v.YBReplyZylsh = "ZL9";
    v.YBReplyCxdjh = "DJ7";
    v.YBRequestSfzhao = "330102198001010011";
    v.WorkInjuryRegNo = "GS5";
    v.YBReplyDjlsh = "LS3";
  };
  // `card` runs first so that a case can override what it set, for example empty the id. Both
  // functions are captured by copy because the returned one outlives this call.
  auto with = [card](std::function<void(YBExchangeSettings&, YBExchangeValues&)> more) {
    return [card, more](YBExchangeSettings& s, YBExchangeValues& v) {
      card(s, v);
      more(s, v);
    };
  };
  const QList<WriterCase> cases = {
      {"admission swipe", "住院登记_刷卡", "", "", card, {"[rydjsk]", "request=TRUE"}, "yb"},
      {"charge swipe, interface kind", "住院收费_刷卡", "", "",
       with([](YBExchangeSettings& s, YBExchangeValues&) { s.interfaceKind = "abc"; }),
       {"[abczysfsk]", "request=TRUE"}, "yb"},
      {"maternity swipe by the reply's category", "住院登记_刷卡", "", "",
       [](YBExchangeSettings&, YBExchangeValues& v) { v.YBReplyRylb = "生育"; },
       {"[syrydjsk]", "request=TRUE"}, "yb"},
      {"codes instead of the sy prefix", "住院登记_刷卡", "", "",
       [](YBExchangeSettings& s, YBExchangeValues& v) {
         v.YBReplyRylb = "工伤";
         s.paramSFQZGSYB = true;
       },
       {"[rydjsk]", "request=TRUE"}, "yb"},
      {"maternity interface switched off", "住院登记_刷卡", "", "",
       [](YBExchangeSettings& s, YBExchangeValues& v) {
         v.YBReplyRylb = "生育";
         s.paramGSSYJKQY = "N";
       },
       {"[rydjsk]", "request=TRUE"}, "yb"},
      {"interface kind wins over sy", "住院登记_刷卡", "", "",
       [](YBExchangeSettings& s, YBExchangeValues& v) {
         v.YBReplyRylb = "生育";
         s.interfaceKind = "abc";
       },
       {"[abcrydjsk]", "request=TRUE"}, "yb"},
      {"cancel admission, maternity kind", "住院登记_取消住院登记", "1", "", card,
       {"[syrydjcx]", "request=TRUE", "cardno=C01", "id0000=I01", "cxlsh0=ZL9"}, "yb"},
      {"cancel admission, third folder", "住院登记_取消住院登记", "3", "", card,
       {"[rydjcx]", "request=TRUE", "sfzhao=330102198001010011", "cardno=C01", "id0000=I01", "cxlsh0=ZL9"}, "bj"},
      {"cancel admission, third folder not configured", "住院登记_取消住院登记", "3", "",
       with([](YBExchangeSettings& s, YBExchangeValues&) { s.bjDir.clear(); }),
       {"[rydjcx]", "request=TRUE", "sfzhao=330102198001010011", "cardno=C01", "id0000=I01", "cxlsh0=ZL9"}, "yb"},
      {"cancel admission, default kind with interface kind", "住院登记_取消住院登记", "", "",
       with([](YBExchangeSettings& s, YBExchangeValues&) { s.interfaceKind = "abc"; }),
       {"[abcrydjcx]", "request=TRUE", "cardno=C01", "id0000=I01", "cxlsh0=ZL9"}, "yb"},
      {"charge reversal, ordinary kind ignores the interface kind", "住院收费_住院收费冲销", "0", "",
       with([](YBExchangeSettings& s, YBExchangeValues&) { s.interfaceKind = "abc"; }),
       {"[zysfcx]", "request=TRUE", "cardno=C01", "id0000=I01", "cxdjh0=DJ7"}, "yb"},
      {"charge reversal, work-injury kind", "住院收费_住院收费冲销", "2", "", card,
       {"[gszysfcx]", "request=TRUE", "cardno=C01", "id0000=I01", "cxdjh0=DJ7"}, "yb"},
      {"charge reversal, maternity kind", "住院收费_住院收费冲销", "1", "", card,
       {"[syzysfcx]", "request=TRUE", "cardno=C01", "id0000=I01", "cxdjh0=DJ7"}, "yb"},
      {"cancel discharge", "出院登记_取消出院登记", "", "", card,
       {"[cydjcx]", "request=TRUE", "cardno=C01", "id0000=I01", "zylsh0=ZL9"}, "yb"},
      {"cost-estimate swipe", "住院费用测算_刷卡", "", "", card, {"[zyfycssk]", "request=TRUE", "cardno=C01"}, "yb"},
      {"work-injury swipe", "工伤住院登记_刷卡", "", "", card, {"[gsrydjsk]", "request=TRUE", "gsdjh0=GS5"}, "yb"},
      {"work-injury registration keeps the whole department name", "工伤住院登记", "", "",
       with([](YBExchangeSettings&, YBExchangeValues& v) {
         v.YBReplyRyrq = "20261214";
         v.YBReplyRysj = "08:30:00";
         v.YBReplyRyksmc = "心血管内科一病区";
         v.YBReplyRylb = "工伤";
       }),
       {"[gsrydj]", "request=TRUE", "success=TRUE", "error=", "cardno=C01", "gsdjh0=GS5", "ryrq00=20261214",
        "rysj00=08:30:00", "ryksmc=心血管内科一病区", "rylb00=工伤"},
       "yb"},
      {"work-injury registration cancel", "工伤住院登记_取消", "", "", card,
       {"[gsrydjcx]", "request=TRUE", "cardno=C01", "cxlsh0=ZL9", "gsdjh0=GS5"}, "yb"},
      {"work-injury charge", "工伤住院收费", "", "",
       with([](YBExchangeSettings&, YBExchangeValues& v) {
         v.YBDeptCode = "K01";
         v.YBDoctorIdNo = "D02";
       }),
       {"[gszysf]", "request=TRUE", "success=TRUE", "error=", "cardno=C01", "gsdjh0=GS5", "djlsh0=LS3",
        "zylsh0=ZL9", "Yyksbm=K01", "yszjhm=D02"},
       "yb"},
      {"work-injury charge swipe", "工伤住院收费_刷卡", "", "", card,
       {"[gszysfsk]", "request=TRUE", "gsdjh0=GS5", "djlsh0=LS3"}, "yb"},
      {"work-injury discharge", "工伤出院登记", "", "",
       with([](YBExchangeSettings&, YBExchangeValues& v) {
         v.YBReplyCyrq = "20261220";
         v.YBReplyCysj = "1030";
       }),
       {"[gscydj]", "request=TRUE", "success=TRUE", "error=", "gsdjh0=GS5", "cardno=C01", "zylsh0=ZL9",
        "cyrq00=20261220", "cysj00=1030"},
       "yb"},
      {"rural flag sends to the rural folder", "住院收费_住院收费冲销", "", "1", card,
       {"[zysfcx]", "request=TRUE", "cardno=C01", "id0000=I01", "cxdjh0=DJ7"}, "nh"},
      {"rural flag without an id stays with the insurer", "住院收费_住院收费冲销", "", "1",
       with([](YBExchangeSettings&, YBExchangeValues& v) { v.YBReplyId = ""; }),
       {"[zysfcx]", "request=TRUE", "cardno=C01", "id0000=", "cxdjh0=DJ7"}, "yb"},
      {"card equal to id is a rural reply", "出院登记_取消出院登记", "", "",
       with([](YBExchangeSettings&, YBExchangeValues& v) { v.YBReplyCardNo = "I01"; }),
       {"[cydjcx]", "request=TRUE", "cardno=I01", "id0000=I01", "zylsh0=ZL9"}, "nh"},
  };
  for (const WriterCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Everything is set back before each case: one case clears the third folder and others set the
    // interface kind, and either would change the cases after it.
    settings = YBExchangeSettings{};
    settings.ybDir = ybDir;
    settings.nhDir = nhDir;
    settings.bjDir = bjDir;
    settings.programDir = root.path();
    values = YBExchangeValues{};
    c.setup(settings, values);
    // All three folders get old files, with the request in capitals, to show that the clean-up is
    // not limited to the target folder and ignores the case of names.
    for (const QString& d : {ybDir, nhDir, bjDir}) {
      Write(d + "/reply.txt", "old");
      Write(d + "/REQUEST.TXT", "old");
    }
    YBExchangeService s = service();
    ASSERT_TRUE(s.WriteYBRequestFile(c.operation, "", c.flag, c.kind));
    const QString folder = c.folder == "yb" ? ybDir : c.folder == "nh" ? nhDir : bjDir;
    EXPECT_EQ(Read(folder + "/request.txt"), Gbk(c.lines));
    // This loop goes over the configured folders, not the fixture's three: in the case where bjDir
    // is cleared the writer does not know that folder, and its old files stay there.
    for (const QString& d : {settings.ybDir, settings.nhDir, settings.bjDir}) {
      if (d.isEmpty()) continue;
      EXPECT_FALSE(QFile::exists(d + "/reply.txt")) << d.toStdString();
      EXPECT_FALSE(QFile::exists(d + "/REQUEST.TXT")) << d.toStdString();
      if (d != folder) {
        EXPECT_FALSE(QFile::exists(d + "/request.txt")) << d.toStdString();
      }
    }
    EXPECT_TRUE(notices.isEmpty()) << notices.join('\n').toStdString();
  }
}

// A Yes sends the request to the rural folder, even when the certificate dialog is cancelled and
// no id line is written. In choice mode one answer holds two parts: NH002;传明细 gives the id NH002
// and the mode M, while 实时结算 gives S.
TEST_P(RequestWriterTest, RuralQuestionOnSwipes) {
  struct Case {
    const char* what;
    QString choiceMode;  // ZY_XNHCSLX
    // With "Y" the typed number is sent twice, as cardno and as id0000, and a second input
    // supplies the name for yy_xming0.
    QString sendsCard;   // ZY_XNHBRSFCSICKH
    bool yes;
    QStringList inputs;
    QString choice;
    QStringList lines;
    QString folder;
    QString cslx;
  };
  const QList<Case> cases = {
      {"answered No: the insurer's folder", "N", "N", false, {}, "", {"[rydjsk]", "request=TRUE"}, "yb", ""},
      {"certificate number typed", "N", "N", true, {"NH001"}, "", {"[rydjsk]", "request=TRUE", "id0000=NH001"}, "nh", ""},
      {"card, id and name sent", "N", "Y", true, {"NH001", "李四"}, "",
       {"[rydjsk]", "request=TRUE", "cardno=NH001", "id0000=NH001", "yy_xming0=李四"}, "nh", ""},
      {"choice of detail upload", "Y", "N", true, {}, "NH002;传明细", {"[rydjsk]", "request=TRUE", "id0000=NH002"},
       "nh", "M"},
      {"choice of real-time settlement", "Y", "N", true, {}, "NH003;实时结算",
       {"[rydjsk]", "request=TRUE", "id0000=NH003"}, "nh", "S"},
      {"certificate dialog cancelled", "Y", "N", true, {}, "", {"[rydjsk]", "request=TRUE"}, "nh", "S"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    values = YBExchangeValues{};
    settings.paramXNHCSLX = c.choiceMode;
    settings.paramXNHBRSFCSICKH = c.sendsCard;
    yesNo = {c.yes};
    inputs.assign(c.inputs.begin(), c.inputs.end());
    choiceAnswer = c.choice;
    asked.clear();
    // Requests of the case before are removed so that they cannot be read as the result of this
    // one.
    for (const QString& d : {ybDir, nhDir}) QFile::remove(d + "/request.txt");
    ASSERT_TRUE(service().WriteYBRequestFile("住院登记_刷卡", "", "", ""));
    EXPECT_EQ(asked.value(0), "询问:是农村合作医疗病人吗？");
    EXPECT_EQ(Read((c.folder == "yb" ? ybDir : nhDir) + "/request.txt"), Gbk(c.lines));
    EXPECT_EQ(values.YBRequestCslx, c.cslx);
  }
}

// Each setup removes one condition for the question on its own: no rural folder, the SFXMYBJK
// switch, or a work-injury registration number already known.
TEST_P(RequestWriterTest, NoRuralQuestionWhenNotAsked) {
  const QList<std::function<void()>> setups = {
      [this] { settings.nhDir.clear(); },
      [this] { settings.paramSFXMYBJK = "Y"; },
      [this] { values.WorkInjuryRegNo = "GS1"; },
  };
  for (const auto& setup : setups) {
    // Put back what the previous setup changed, so that the setup about to run is the only reason
    // for not asking.
    settings.nhDir = nhDir;
    settings.paramSFXMYBJK = "N";
    values = YBExchangeValues{};
    setup();
    asked.clear();
    ASSERT_TRUE(service().WriteYBRequestFile("住院收费_刷卡", "", "", ""));
    EXPECT_TRUE(asked.isEmpty()) << asked.join('|').toStdString();
  }
  asked.clear();
  ASSERT_TRUE(service().WriteYBRequestFile("出院登记_取消出院登记", "", "", ""));
  EXPECT_TRUE(asked.isEmpty());
}

// A line break inside a value would add a line of its own: C01 followed by success=TRUE would
// reach the insurer as two lines. The emoji and the Korean text have no GBK bytes, so they cannot
// be written exactly. In both situations no request file appears.
TEST_P(RequestWriterTest, ValuesThatWouldChangeTheFileAreRefused) {
  const QStringList bad = {"C01\r\nsuccess=TRUE", "C01\nx", "卡😀", "한국"};
  for (const QString& value : bad) {
    SCOPED_TRACE(value.toStdString());
    notices.clear();
    Write(ybDir + "/reply.txt", "old");
    values.YBReplyCardNo = value;
    values.YBReplyId = "I01";
    EXPECT_FALSE(service().WriteYBRequestFile("出院登记_取消出院登记", "", "", ""));
    EXPECT_FALSE(QFile::exists(ybDir + "/request.txt"));
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].startsWith("提示:医保请求的值")) << notices[0].toStdString();
    // The notice is a single line, so only the part of the value before its first break is looked
    // for: C01 in the first two cases, the whole value in the others.
    EXPECT_TRUE(notices[0].contains(value.section('\n', 0, 0).section('\r', 0, 0)));
  }
}

// The obstacle lies in the rural folder although this request would go to the insurer's, since
// card and id differ. An old reply that stays in either folder is enough to stop the request.
TEST_P(RequestWriterTest, AnOldFileThatCannotBeDeletedStopsTheRequest) {
  QDir().mkpath(nhDir + "/Reply.txt/locked");  // a folder in the reply's place
  values.YBReplyCardNo = "C01";
  values.YBReplyId = "I01";
  EXPECT_FALSE(service().WriteYBRequestFile("出院登记_取消出院登记", "", "", ""));
  EXPECT_FALSE(QFile::exists(ybDir + "/request.txt"));
  ASSERT_EQ(notices.size(), 1);
  EXPECT_TRUE(notices[0].contains("无法删除")) << notices[0].toStdString();
}

// Only the last level of a path is created, so a folder with a missing parent is refused by name.
// The insurer's folder is dealt with before the rural one: in the second call it already exists
// when the rural one fails.
TEST_P(RequestWriterTest, FoldersThatCannotBeCreated) {
  settings.ybDir = root.path() + "/missing/yb";
  EXPECT_FALSE(service().WriteYBRequestFile("住院登记_刷卡", "", "", ""));
  EXPECT_EQ(notices.value(0), "提示:医保交换文件的目录" + settings.ybDir + "创建不成功,请与系统管理员联系!");
  notices.clear();
  settings.ybDir = root.path() + "/new-yb";  // one level is created
  settings.nhDir = root.path() + "/missing/nh";
  EXPECT_FALSE(service().WriteYBRequestFile("住院登记_刷卡", "", "", ""));
  EXPECT_TRUE(QDir(settings.ybDir).exists());
  EXPECT_EQ(notices.value(0), "提示:农合医疗交换文件的目录" + settings.nhDir + "创建不成功,请与系统管理员联系!");
}

// The constructor supplies the section and the request=TRUE line; addSection adds a bare header
// without one. Values are written as given, so the blanks around ZL9 stay, and addLine takes a
// line without a key.
TEST_P(RequestWriterTest, SharedFramingForCallersOwnRequests) {
  YBRequestFile r("zysf");
  r.add("cardno", "C01").add("zylsh0", " ZL9 ").addSection("yb0000").add("西药费", "12.30").addLine("20261214");
  ASSERT_TRUE(service().SaveRequest(r.lines(), ybDir));
  EXPECT_EQ(Read(ybDir + "/request.txt"),
            Gbk({"[zysf]", "request=TRUE", "cardno=C01", "zylsh0= ZL9 ", "[yb0000]", "西药费=12.30", "20261214"}));
  // SaveRequest also records when the request was written, for callers that build their own lines
  // as much as for WriteYBRequestFile.
  EXPECT_TRUE(values.requestWrittenAt.isValid());
}

// The disk filling up part way: the file may grow to `room` bytes, and a
// write beyond fails as it would on a full disk.
class FileRoom {
 public:
  // Writing past the limit raises SIGXFSZ, which ends the process by default. It is ignored before
  // the limit goes down, so the write returns an error instead. Only the soft limit is lowered;
  // the hard one stays, which is what allows the destructor to raise it again.
  explicit FileRoom(rlim_t room) {
    oldSignal_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit limited = old_;
    limited.rlim_cur = room;
    setrlimit(RLIMIT_FSIZE, &limited);
  }
  // Undone in reverse order: the limit is lifted while the signal is still ignored, so no write in
  // between can end the process.
  ~FileRoom() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldSignal_);
  }

 private:
  // The full earlier limit, soft and hard, as the destructor hands it back.
  rlimit old_{};
  void (*oldSignal_)(int) = nullptr;
};

// A request is saved whole or not at all. Three sizes let the write fail at the start, among the
// items and in the tail, because an error can surface at different points when data is buffered.
TEST_P(RequestWriterTest, ARequestCutShortLeavesNoFileBehind) {
  // A long stay's request: a head, thousands of item lines, a tail.
  QByteArray items;
  for (int i = 0; i < 3000; ++i) items += "XM" + QByteArray::number(i) + "|12.30|1\r\n";
  const YBRequestParts request{{"[zysf]", "request=TRUE", "cardno=C01"}, items, {"[end]"}};
  const QByteArray whole = Gbk(request.head) + items + Gbk(request.tail);
  // The head takes 34 bytes (8 + 14 + 12 with line ends), so 40 leaves six bytes for items. The
  // tail [end] takes 7, and stopping 3 short of the total cuts it after four.
  const struct {
    const char* what;
    rlim_t room;
  } cases[] = {{"no byte fits", 0}, {"the head fits, the items not", 40}, {"all but the tail fits", rlim_t(whole.size() - 3)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    notices.clear();
    // The earlier request makes the failure stricter: it too must be gone afterwards, or the
    // client could take it for the new one.
    Write(ybDir + "/request.txt", "an earlier request");
    bool saved = true;
    {
      // The limit holds for every file this process writes, so it lives only for this block and is
      // lifted before the checks.
      FileRoom room(c.room);
      saved = service().SaveRequest(request, ybDir);
    }
    EXPECT_FALSE(saved);
    // Neither a part of the request nor the earlier one is left for the
    // insurer's client to take, and nothing else stays in its folder.
    EXPECT_EQ(QDir(ybDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0], "提示:医保交换文件" + QDir::toNativeSeparators(ybDir + "/request.txt") +
                              "写入不成功,医保请求未生成!");
  }
  // With room again the request is written whole, and it is all the folder holds.
  notices.clear();
  ASSERT_TRUE(service().SaveRequest(request, ybDir));
  EXPECT_EQ(QDir(ybDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"request.txt"});
  EXPECT_EQ(Read(ybDir + "/request.txt"), whole);
  EXPECT_TRUE(notices.isEmpty());
}

// Chinese characters take two bytes in GBK. Ten bytes hold five of them, but in a心血管内科 the tenth
// byte would be the first half of 科, so the result stops at nine bytes.
TEST_P(RequestWriterTest, ByteCutsNeverSplitACharacter) {
  const QList<std::pair<QString, QString>> cases = {
      {"心血管内科一病区", "心血管内科"}, {"a心血管内科", "a心血管内"}, {"ICU", "ICU"}, {"", ""}, {"0123456789AB", "0123456789"}};
  for (const auto& [in, out] : cases) EXPECT_EQ(CutToBytes(in, 10, "GBK"), out) << in.toStdString();
}

// These operations take part of their lines from the database by stay number and the rest from
// `values`. The same facts are given different contents in the two places, so the expected lines
// show which source was used.
TEST_P(RequestWriterTest, RegistrationAndDischargeFromTheStay) {
  db().exec("insert into IC_YBBRLB (YBLB00, YBMC00, SFXNH0, FBBH00) values ('N1', '新农合', '1', 3)");
  // Stay number, category and card. 52 is the rural stay, as its card R1 is the one the rural
  // setup uses for both card and id; 51 and 53 differ only in category, which isolates the sy
  // prefix.
  const QList<std::tuple<int, QString, QString>> stays = {{51, "普通", "C01"}, {52, "生育", "R1"}, {53, "生育", "C01"}};
  for (const auto& [stay, category, card] : stays) {
    db().exec("insert into BM_BRXXB0 (BRID00, YBKH00) values (:p, :k)", {{":p", stay + 1000}, {":k", card}});
    // The registered discharge (CYDJRQ, 20261216 09:15) and the actual one (SJCYRQ, 20261215
    // 10:30) differ on purpose: sjcyrq is filled from the latter, cyrq00 from the former only when
    // its switch is on.
    db().exec("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, XM0000, RYLB00, FBBH00, YBLB00, CYDJRQ, CYDJSJ, "
              "SJCYRQ, SJCYSJ) values (:z, :p, :h, '甲', :c, 3, 'N1', '20261216', '09:15:00', '20261215', '10:30:00')",
              {{":z", stay}, {":p", stay + 1000}, {":h", QString::number(stay)}, {":c", category}});
  }
  // Stay 52 was discharged at the insurer once; its newest settlement carried items.
  db().exec("insert into ZY_JZB000 (JZDH00, ZYID00, HJJE00, YBCYRQ, YBZYH0, TCJJZF, BCBXF0, CFXMS0) "
            "values (9001, 52, 100, '20261201', 'ZL1', 60.5, 70.25, 3)");
  // The diagnosis code goes out as bqbm00. Its outcome 2 is not sent as it stands but translated.
  db().exec("insert into BQ_BRZDXX (ID0000, ZYID00, ZDLB00, ZDM000, ZDMC00, ZLXG00) values (7, 52, '3', 'K35.900', '阑尾炎', '2')");
  // The outcome codes of this hospital's insurer, in place of the demo's.
  db().exec("delete from XT_ZLXG00");
  // Outcome 2 maps to the insurer's 22, which is the cyzt00 expected in the rural discharge.
  db().exec("insert into XT_ZLXG00 (DM0000, MC0000, JKBH00) values ('2', '好转', '22')");
  struct Case {
    const char* what;
    QString operation, stay, kind;
    std::function<void(YBExchangeSettings&, YBExchangeValues&)> setup;
    QStringList lines;
    QString folder;
  };
  // The department name is longer than the file allows: admissions write it cut to 心血管内科, ten
  // bytes in GBK.
  auto insured = [](YBExchangeSettings&, YBExchangeValues& v) {
    v.YBReplyCardNo = "C01";
    v.YBReplyId = "I01";
    v.YBReplyRyrq = "20261214";
    v.YBReplyRysj = "08:30:00";
    v.YBReplyRyksmc = "心血管内科一病区";
    v.YBReplyRylb = "普通";
    v.YBReplyZylsh = "ZL9";
    v.YBReplyCyrq = "20261220";
    v.YBReplyCysj = "1100";
    v.YBRequestCyztlx = "X";
    v.YBRequestCyzd = "Y";
    v.YBRequestZycwh = "Z";
  };
  // Starts from `insured` and overrides it. Card and id become equal, which marks a rural patient,
  // and the switches for the optional lines are turned on.
  auto rural = [insured](YBExchangeSettings& s, YBExchangeValues& v) {
    insured(s, v);
    v.YBReplyCardNo = "R1";
    v.YBReplyId = "R1";
    v.YBReplyName = "农民甲";
    v.YBReplyRylb = "生育";
    v.YBSendDeptInfo = true;
    v.YBDeptCode = "K01";
    v.YBRequestZyqsrq = "20261201";
    v.YBRequestZyjzrq = "20261231";
    v.YBRequestCslx = "M";
    v.YBRequestBqbm01 = "A";
    s.paramXNHBRSFCSICKH = "Y";
    s.paramYBSFFSGHKSBM = "Y";
    s.paramRYDJSFFSZDBM = "Y";
  };
  // The prefix follows the category stored with the stay, not the one in `values`: stay 53 gets
  // [syrydj] while its rylb00 line still says 普通. Kind 0 or an interface kind takes precedence
  // over it.
  const QList<Case> cases = {
      {"admission", "住院登记_住院登记", "51", "", insured,
       {"[rydj]", "request=TRUE", "cardno=C01", "ryrq00=20261214", "rysj00=08:30:00", "ryksmc=心血管内科",
        "rylb00=普通"},
       "yb"},
      {"admission of a maternity stay takes sy", "住院登记_住院登记", "53", "", insured,
       {"[syrydj]", "request=TRUE", "cardno=C01", "ryrq00=20261214", "rysj00=08:30:00", "ryksmc=心血管内科",
        "rylb00=普通"},
       "yb"},
      {"ordinary kind keeps the plain section", "住院登记_住院登记", "53", "0", insured,
       {"[rydj]", "request=TRUE", "cardno=C01", "ryrq00=20261214", "rysj00=08:30:00", "ryksmc=心血管内科",
        "rylb00=普通"},
       "yb"},
      {"interface kind wins for a maternity stay", "住院登记_住院登记", "53", "",
       [insured](YBExchangeSettings& s, YBExchangeValues& v) {
         insured(s, v);
         s.interfaceKind = "abc";
       },
       {"[abcrydj]", "request=TRUE", "cardno=C01", "ryrq00=20261214", "rysj00=08:30:00", "ryksmc=心血管内科",
        "rylb00=普通"},
       "yb"},
      {"rural maternity admission with every switch", "住院登记_住院登记", "52", "1", rural,
       {"[syrydj]", "request=TRUE", "cardno=R1", "id0000=R1", "yy_xming0=农民甲", "yy_zylsh0=52_1",
        "ryrq00=20261214", "rysj00=08:30:00", "Yyksbm=K01", "ksbm00=K01", "ryksmc=心血管内科", "rylb00=生育",
        "zyqsrq=20261201", "zyjzrq=20261231", "cslx00=M", "bqbm01=A", "bqbm02=", "bqbm03="},
       "nh"},
      {"discharge", "出院登记_出院登记", "51", "", insured,
       {"[cydj]", "request=TRUE", "cardno=C01", "zylsh0=ZL9", "cyrq00=20261220", "cysj00=1100", "cyztlx=X",
        "cyzd00=Y", "zycwh0=Z", "sjcyrq=20261215", "sjcysj=1030"},
       "yb"},
      {"rural discharge, third folder, the stay's registration date", "出院登记_出院登记", "52", "3",
       [rural](YBExchangeSettings& s, YBExchangeValues& v) {
         // Must run first, because `rural` turns on the card switch that the next line turns off;
         // only id0000 is then sent. The remaining settings make cyrq00 and cysj00 come from the
         // stay (20261216, 0915) instead of 20261220 and 1100, and zylsh0 carry BJ7 instead of
         // ZL9.
         rural(s, v);
         s.paramXNHBRSFCSICKH = "N";
         s.paramXNHCSLX = "Y";
         s.paramNHBRSFFSCYDJRQ = "Y";
         v.YBRequestSfzhao = "SFZ";
         v.YBRequestThirdZylsh = "BJ7";
       },
       {"[cydj]", "request=TRUE", "sfzhao=SFZ", "bqbm00=K35.900", "id0000=R1", "bcbxf0=70.25", "jjzfe0=60.50",
        "cfxms0=3", "zylsh0=BJ7", "cyrq00=20261216", "cysj00=0915", "cyztlx=X", "cyzd00=Y", "zycwh0=Z",
        "Yyksbm=K01", "ksbm00=K01", "cyzt00=22", "sjcyrq=20261215", "sjcysj=1030"},
       "bj"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Switches set by the rural cases would add lines to later ones, so each case begins with
    // default settings and only the folders filled in.
    settings = YBExchangeSettings{};
    settings.ybDir = ybDir;
    settings.nhDir = nhDir;
    settings.bjDir = bjDir;
    settings.programDir = root.path();
    values = YBExchangeValues{};
    c.setup(settings, values);
    ASSERT_TRUE(service().WriteYBRequestFile(c.operation, c.stay, "", c.kind));
    const QString folder = c.folder == "yb" ? ybDir : c.folder == "nh" ? nhDir : bjDir;
    EXPECT_EQ(QString::fromUtf8(Read(folder + "/request.txt")).isEmpty(), false);
    QStringDecoder dec("GBK");
    // The text is compared decoded and split, so a mismatch prints readable lines. The file ends
    // with a line break, which leaves one empty entry after the last line.
    EXPECT_EQ(QString(dec(Read(folder + "/request.txt"))).split("\r\n"), c.lines + QStringList{""});
  }
}

// The parameterised tests above run only through this instantiation; the encoding test below is a
// plain TEST because it needs no database.
HIS_INSTANTIATE_DB_TEST(RequestWriterTest);

// The Chinese code pages are encoded a character at a time: the bytes and
// the refusals must be those of encoding the whole text and reading it back.
TEST(EncodeExactlyTest, CharacterAtATimeGivesTheWholeTextsBytes) {
  // The reference result: encode in one go, then decode and compare. The second step also refuses
  // a character that was encoded without an error but reads back as another one.
  const auto whole = [](const QString& text, const QByteArray& codePage) -> std::optional<QByteArray> {
    QStringEncoder enc(codePage.constData());
    QByteArray bytes = enc(text);
    if (enc.hasError() || QStringDecoder(codePage.constData())(bytes) != text) return std::nullopt;
    return bytes;
  };
  // The texts mix single-byte and wider characters in both orders, and include ones on the edge of
  // ASCII and beyond the basic plane, where a loop over single characters could go wrong.
  const QStringList texts = {"",         "cfxms0=3",     "西药费=12.3\r\n",    "ASCII then 中文 then ASCII",
                             "€·—…‘’“”", "ＡＢＣ１２３", "卡😀",                 "한국",
                             QString(QChar(0x7f)) + QChar(0x80) + "é", "𠀀 outside the basic plane"};
  for (const QByteArray codePage : {QByteArray("GBK"), QByteArray("GB18030"), QByteArray("gb2312")}) {
    for (const QString& text : texts) {
      SCOPED_TRACE(codePage.toStdString() + ": " + text.toStdString());
      // Both sides are optional values, so a refusal must coincide with a refusal just as bytes
      // must equal bytes.
      EXPECT_EQ(EncodeExactly(text, codePage), whole(text, codePage));
    }
  }
}

}  // namespace
}  // namespace his::insurance
