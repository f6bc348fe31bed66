// The reply reader, line parser, readiness test, clearing and logs.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QThread>

#include "insurance/tests/yb_test_support.h"

namespace his::insurance {
namespace {

using testing::ExchangeFixture;

// Drives the reply side of the exchange service: a test writes a reply file into the fixture's
// folders, lets the service read it, and compares what landed in the shared `values`. The
// `settings` in force at the call decide which section header, keys and folders count, so they are
// set before the read. Nothing resets `values` between two reads of one test, so a later read also
// shows what the service itself clears. Swipe replies go on to the card table IC_YBHMD0, which is
// why the tests run on the database fixture.
class ReplyReaderTest : public ExchangeFixture {};

// `interfaceKind` goes into the settings before the reply is read; `success` and `error` are the
// exact texts expected afterwards, so an accepted reply must also leave the error empty.
struct ReadCase {
  const char* what;
  QString operation;
  QString interfaceKind;
  QStringList reply;
  QString success;
  QString error;
};

// The expected section follows from the operation plus the interface kind. Without a kind,
// 住院登记_住院登记 takes both [rydj] and [syrydj]; with "abc" it takes [abcrydj] and refuses [syrydj].
// 住院病案首页 keeps its plain [zybasy] even when a kind is set.
TEST_P(ReplyReaderTest, SectionsTheReaderAccepts) {
  const QList<ReadCase> cases = {
      {"own section", "住院登记_住院登记", "", {"[rydj]", "reply=TRUE", "success=TRUE"}, "TRUE", ""},
      {"maternity section read as ordinary", "住院登记_住院登记", "", {"[syrydj]", "reply=TRUE", "success=TRUE"}, "TRUE", ""},
      {"interface kind expected", "住院登记_住院登记", "abc", {"[abcrydj]", "reply=TRUE", "success=TRUE"}, "TRUE", ""},
      {"interface kind: sy stays", "住院登记_住院登记", "abc", {"[syrydj]", "reply=TRUE", "success=TRUE"}, "FALSE",
       "医保接口文件类型不对！"},
      {"wrong section", "住院登记_刷卡", "", {"[zysf]", "reply=TRUE", "success=TRUE"}, "FALSE", "医保接口文件类型不对！"},
      {"fixed section of a caller's request", "住院病案首页", "abc", {"[zybasy]", "reply=TRUE", "success=TRUE"}, "TRUE", ""},
      {"work-injury registration", "工伤住院登记", "", {"[gsrydj]", "reply=TRUE", "success=TRUE"}, "TRUE", ""},
      {"section with blanks around it", "住院收费_住院收费", "", {" [zysf] ", "reply=TRUE", "success=TRUE"}, "TRUE", ""},
  };
  // `values` carries over from case to case. The accepted case that follows the two refused ones
  // therefore passes only if the read itself removes the earlier error text.
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.what);
    settings.interfaceKind = c.interfaceKind;
    WriteReply(c.reply);
    service().ReadYBReplyFile(c.operation, "");
    EXPECT_EQ(values.YBReplySuccess, c.success);
    EXPECT_EQ(values.YBReplyError, c.error);
  }
}

// One reply covers the line rules together. Keys match without regard to case (FYBFY0, and ZFY003
// against the configured zfy003), blanks around key and value are dropped, a line without an
// equals sign is passed over, and the first empty line ends the head, so the error and the
// jjzfe0=99 after it have no effect.
TEST_P(ReplyReaderTest, KeysAndValues) {
  settings.amountKeys[3] = "zfy003";
  settings.amountKeys[50] = "";
  settings.remarkKeys[2] = " Bz02 ";
  settings.amountKeys[4] = "GRZFE0";  // a fixed key may also be configured
  // Some values are changed on the way in: each ? in the name becomes *, 0830 becomes 08:30:00,
  // and amounts become cents, so 12.50 is 1250 and a bare 3 is 300.
  WriteReply({"[rydj]", "reply=TRUE", " success = TRUE ", "cardno=", "id0000= 3301 ", "xming0=王?华?",
              "gsjjzf=12.50", "FYBFY0=3", "ZFY003=7.25", "grzfe0=", "bz02=备注", "sfsj00=0830",
              "no equals sign", "", "error=after the empty line", "jjzfe0=99"});
  service().ReadYBReplyFile("住院登记_住院登记", "");
  EXPECT_EQ(values.YBReplySuccess, "TRUE");
  EXPECT_EQ(values.YBReplyName, "王*华*");
  EXPECT_EQ(values.YBReplyId, "3301");
  EXPECT_EQ(values.YBReplyCardNo, "3301");  // the id when no card number came
  EXPECT_EQ(values.YBReplyGsjjzf, Money::fromCents(1250));
  EXPECT_EQ(values.YBReplyFybfy, Money::fromCents(300));
  EXPECT_EQ(values.YBReplyAmounts[3], Money::fromCents(725));
  EXPECT_EQ(values.YBReplyGrzfe, Money());  // blank is nothing
  EXPECT_EQ(values.YBReplyAmounts[4], Money());
  EXPECT_EQ(values.YBRemarks[2], "备注");
  EXPECT_EQ(values.YBReplySfsj, "08:30:00");
  EXPECT_EQ(values.YBReplyError, "");
  EXPECT_EQ(values.YBReplyJjzfe, Money());
  // The reply has no zylsh0 line; the field then holds "0", not an empty text.
  EXPECT_EQ(values.YBReplyZylsh, "0");
}

TEST_P(ReplyReaderTest, AnAmountThatIsNoNumberFailsTheReplyNamingItsKey) {
  settings.amountKeys[7] = "zfy007";
  struct Case {
    QString line;
    QString key;  // empty: the reply stands
  };
  const QList<Case> cases = {
      {"grzfe0=12,5x", "grzfe0"},
      {"jjzfe0=1e309", "jjzfe0"},
      {"zhzfe0=12345678901234567890", "zhzfe0"},
      {"bcbxf0=1,5", "bcbxf0"},
      {"GSJJZF=0x10", "GSJJZF"},
      {"grzhye=abc", "grzhye"},
      {"zfy007=12.5.1", "zfy007"},
      {"grzhye=10000000000", "grzhye"},
      {"grzfe0=12.50", ""},
      {"grzfe0=-3", ""},
      {"grzfe0=.5", ""},
      {"grzhye=", ""},
      {"zfy007=9999999999.99", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line.toStdString());
    // The bad value comes before success=TRUE: a later line does not make it good.
    WriteReply({"[rydj]", "reply=TRUE", c.line, "success=TRUE", "error=", "valid0=TRUE", "zylsh0=ZY01"});
    service().ReadYBReplyFile("住院登记_住院登记", "");
    if (c.key.isEmpty()) {
      EXPECT_EQ(values.YBReplySuccess, "TRUE");
      EXPECT_EQ(values.YBReplyError, "");
    } else {
      EXPECT_EQ(values.YBReplySuccess, "FALSE");
      // The message repeats the key as the reply spelled it: for the line GSJJZF=0x10 it must
      // contain 金额GSJJZF=, in capitals.
      EXPECT_TRUE(values.YBReplyError.contains("金额" + c.key + "=")) << values.YBReplyError.toStdString();
    }
  }
}

// The amounts a reply itself carried are known by their keys, so a reply
// without any can be told from one that says 0.
TEST_P(ReplyReaderTest, TheAmountsGivenAreKnownByTheirKeys) {
  WriteReply({"[zysf]", "reply=TRUE", "success=TRUE", "djlsh0=JS01", "jjzfe0=0.00", "grzfe0=951.80"});
  service().ReadYBReplyFile("住院收费_住院收费", "");
  EXPECT_EQ(values.YBReplyAmountsGiven, (QStringList{"jjzfe0", "grzfe0"}));
  // The second read starts from the same `values`. If the list were not emptied by the read, the
  // keys of JS01 would pass for amounts of JS02.
  WriteReply({"[zysf]", "reply=TRUE", "success=TRUE", "djlsh0=JS02"});
  service().ReadYBReplyFile("住院收费_住院收费", "");
  EXPECT_TRUE(values.YBReplyAmountsGiven.isEmpty());
}

// Lines are fed one at a time, and what they set accumulates in `values`. The defaults appear only
// once the card number equals the id: after id0000=NH1 alone the work status is still empty, and
// cardno=NH1 completes the pair.
TEST_P(ReplyReaderTest, RuralReplyDefaults) {
  settings.hospitalId = "4301";
  service().ParseYBReplyLine("id0000=NH1");
  EXPECT_EQ(values.YBReplyWorkStatus, "");  // card and id differ yet
  service().ParseYBReplyLine("cardno=NH1");
  EXPECT_EQ(values.YBReplyWorkStatus, "在职");
  EXPECT_EQ(values.YBReplyCardState, "有效");
  EXPECT_EQ(values.YBReplyBranchCentre, "Tolvane新农合");
  EXPECT_EQ(values.YBReplyBckbcs, "1");
  // Fresh values and another hospital id separate the two kinds of default: the card state is
  // filled in again, while the branch centre text depends on hospital 4301 and stays empty here.
  values = YBExchangeValues{};
  settings.hospitalId = "1001";
  service().ParseYBReplyLine("cardno=");
  EXPECT_EQ(values.YBReplyBranchCentre, "");
  EXPECT_EQ(values.YBReplyCardState, "有效");
}

// Totals are built from item blocks after the head. An item is eleven lines, of which this test
// varies three: the name is the third, the amount the ninth, the ratio the eleventh.
TEST_P(ReplyReaderTest, ItemBlockTotals) {
  settings.paramSFHHXMMX = true;
  auto item = [](const QString& name, const QString& amount, const QString& ratio) {
    return QStringList{"1", "X", name, "", "", "", "", "", amount, "", ratio};
  };
  // cfxms0=2 holds for each [zysfmx] block, so this reply has four items. A ratio of 1 counts with
  // the full amount: 10.00 gives 1000 cents. A lower ratio multiplies it: 200.00 × 0.2 gives 4000
  // cents. The blank fourth item repeats 5.00 × 0.5, so the two make 2.50 + 2.50, or 500 cents.
  QStringList reply{"[zysf]", "reply=TRUE", "success=TRUE", "cfxms0=2", "", "[zysfmx]"};
  reply << item("西药片", "10.00", "1") << item("CT检查", "200.00", "0.2");
  reply << "[zysfmx]" << item("中药饮片", "5.00", "0.5") << item("", "", "");  // empties keep the previous item
  WriteReply(reply);
  service().ReadYBReplyFile("住院收费_住院收费", "");
  EXPECT_EQ(values.YBReplySuccess, "TRUE");
  EXPECT_EQ(values.YBReplyYpwqzf, Money::fromCents(1000));
  EXPECT_EQ(values.YBReplyXmbfzf, Money::fromCents(4000));
  EXPECT_EQ(values.YBReplyYpbfzf, Money::fromCents(500));  // two items of 5.00 × 0.5
  EXPECT_EQ(values.YBReplyXmwqzf, Money());

  // The item count must be a whole number. 1.5 turns a reply that says success=TRUE into a failed
  // one, and the message quotes the line.
  WriteReply({"[zysf]", "reply=TRUE", "success=TRUE", "cfxms0=1.5", "", "[zysfmx]"});
  service().ReadYBReplyFile("住院收费_住院收费", "");
  EXPECT_EQ(values.YBReplySuccess, "FALSE");
  EXPECT_TRUE(values.YBReplyError.contains("cfxms0=1.5"));

  settings.interfaceKind = "abc";  // blocks only with the plain section
  // cfxms0=x would fail as a count, so the success shows that the item blocks are not evaluated at
  // all here.
  WriteReply({"[abczysf]", "reply=TRUE", "success=TRUE", "cfxms0=x", "", "[zysfmx]"});
  service().ReadYBReplyFile("住院收费_住院收费", "");
  EXPECT_EQ(values.YBReplySuccess, "TRUE");
}

// The names do not tell what survives clearing: YBReplyGsjjzf, YBReplyCxlsh, YBReplyFsrq and
// YBReplyJspc stay although other YBReply fields are emptied. A caller that needs a cleared field
// after this call has to save it first.
TEST_P(ReplyReaderTest, ClearingKeepsWhatTheExchangeKeeps) {
  values.YBReplyCardNo = "C";
  values.YBReplyCxlsh = "CX";
  values.YBReplyFsrq = "20261201";
  values.YBReplyJspc = "PC";
  values.WorkInjuryRegNo = "GS";
  values.YBReplyGsjjzf = Money::fromCents(1);
  values.YBRemarks[1] = "R";
  values.YBDiagCode = "J18";
  values.YBRequestSfzhao = "SFZ";
  values.YBReplyAmounts[7] = Money::fromCents(9);
  values.YBReplyYpwqzf = Money::fromCents(9);
  values.YBReplyBjjbie = "01";
  service().ClearYBReplyFields();
  EXPECT_EQ(values.YBReplyCardNo, "");
  EXPECT_EQ(values.YBDiagCode, "");
  EXPECT_EQ(values.YBReplyAmounts[7], Money());
  EXPECT_EQ(values.YBReplyYpwqzf, Money());
  // This field goes back to a default of "04" instead of to an empty text.
  EXPECT_EQ(values.YBReplyBjjbie, "04");
  EXPECT_EQ(values.YBReplyCxlsh, "CX");
  EXPECT_EQ(values.YBReplyFsrq, "20261201");
  EXPECT_EQ(values.YBReplyJspc, "PC");
  EXPECT_EQ(values.WorkInjuryRegNo, "GS");
  EXPECT_EQ(values.YBReplyGsjjzf, Money::fromCents(1));
  EXPECT_EQ(values.YBRemarks[1], "R");
  EXPECT_EQ(values.YBRequestSfzhao, "SFZ");
}

// Readiness hangs on the second line: the text after its equals sign, without blanks, must be TRUE
// in capitals, and the line must be finished by a line break. The key itself does not matter, as
// x= TRUE shows.
TEST_P(ReplyReaderTest, Readiness) {
  struct Case {
    const char* what;
    QByteArray bytes;
    bool ready;
  };
  const QList<Case> cases = {
      {"complete", Gbk({"[rydjsk]", "reply=TRUE", "success=TRUE"}), true},
      {"readiness line with blanks", Gbk({"[rydjsk]", "x= TRUE "}), true},
      {"lower-case true", Gbk({"[rydjsk]", "reply=true"}), false},
      {"not yet", Gbk({"[rydjsk]", "reply=FALSE"}), false},
      {"half-written line", "[rydjsk]\r\nreply=TR", false},
      {"readiness line without its end", "[rydjsk]\r\nreply=TRUE", false},
      {"only the section", "[rydjsk]\r\n", false},
      {"empty", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write(ybDir + "/reply.txt", c.bytes);
    EXPECT_EQ(service().IsYBReplyReady("住院登记_刷卡", ""), c.ready);
  }
  QFile::remove(ybDir + "/reply.txt");
  EXPECT_FALSE(service().IsYBReplyReady("住院登记_刷卡", ""));
  Write(nhDir + "/REPLY.TXT", Gbk({"[rydjsk]", "reply=TRUE"}));  // any case, the rural folder next
  EXPECT_TRUE(service().IsYBReplyReady("住院登记_刷卡", ""));
  EXPECT_FALSE(service().IsYBReplyReady("住院登记_刷卡", "3"));  // kind 3 reads the third folder only
}

// A file that exists but is not ready yields no failure text until replyWaitMs has passed; after
// that the text says what is wrong with it. A well-formed reply=FALSE runs out in the same way.
TEST_P(ReplyReaderTest, AReplyFileThatCanNeverBeReadFailsOnceItsWaitIsOver) {
  struct Case {
    const char* what;
    QByteArray bytes;
    const char* failure;  // nullptr: still waited for
  };
  // The binary case gives its length of 9 explicitly, because its first byte is zero and a length
  // taken from the C string would be 0.
  const QList<Case> cases = {
      {"empty", "", "是空的"},
      {"only the section", "[rydjsk]\r\n", "不完整"},
      {"cut in the readiness line", "[rydjsk]\r\nreply=TR", "不完整"},
      {"binary", QByteArray("\x00\x01\x02\xff\r\n\x00\r\n", 9), "不是文本"},
      {"not yet", Gbk({"[rydjsk]", "reply=FALSE"}), "没有完成(reply=FALSE)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write(ybDir + "/reply.txt", c.bytes);
    // However long it stays so, a file the peer may still be writing is waited for.
    settings.replyWaitMs = 3600 * 1000;
    EXPECT_EQ(service().UnreadableYBReply(""), "");
    // A wait of 0 is over at once, so the test reaches the failure without sleeping.
    settings.replyWaitMs = 0;
    const QString failure = service().UnreadableYBReply("");
    if (c.failure)
      EXPECT_TRUE(failure.contains(QString::fromUtf8(c.failure))) << failure.toStdString();
    else
      EXPECT_EQ(failure, "");
  }
  // A complete reply is read, never failed for its age.
  Write(ybDir + "/reply.txt", Gbk({"[rydjsk]", "reply=TRUE", "success=TRUE"}));
  EXPECT_TRUE(service().IsYBReplyReady("住院登记_刷卡", ""));
  // With no file there is nothing to call unreadable, even though the wait is still 0.
  QFile::remove(ybDir + "/reply.txt");
  EXPECT_EQ(service().UnreadableYBReply(""), "");
}

// Age is judged by file time. Renaming keeps the time of writing, so keep.txt is older than the
// request although it turns up as reply.txt afterwards. The pauses keep the file times apart;
// without them two writes could share one time stamp.
TEST_P(ReplyReaderTest, AReplyOlderThanTheRequestIsNeverRead) {
  Write(ybDir + "/keep.txt", Gbk({"[rydjsk]", "reply=TRUE", "success=TRUE", "xming0=旧"}));
  QThread::msleep(20);
  ASSERT_TRUE(service().SaveRequest({"[rydjsk]", "request=TRUE"}, ybDir));
  // An earlier cycle's reply put back after the request was written.
  QFile::rename(ybDir + "/keep.txt", ybDir + "/reply.txt");
  EXPECT_FALSE(service().IsYBReplyReady("住院登记_刷卡", ""));
  QThread::msleep(20);
  WriteReply({"[rydjsk]", "reply=TRUE", "success=TRUE", "xming0=新"});
  EXPECT_TRUE(service().IsYBReplyReady("住院登记_刷卡", ""));
}

// Quotes and path parts in a reply are plain text to the database and to the log. The region code
// x' or '1'='1 matches its BM_DQFZX0 row only as one whole value; the centre name found there,
// 城西分中心, then leads to category 9 in IC_YBBRLB.
TEST_P(ReplyReaderTest, HostileReplyValuesAreStoredAndLoggedHarmlessly) {
  settings.paramYBBRCYJSSFBCWJ = "Y";
  settings.paramXNHFZXMC = "Y";
  db().exec("insert into BM_DQFZX0 (XZQH00, DQMC00, FZXMC0) values (:x, 'q', '城西分中心')",
            {{":x", "x' or '1'='1"}});
  db().exec("insert into IC_YBBRLB (YBLB00, YBMC00, SFXNH0) values ('9', '城西分中心', '0')");
  const int categories = db().scalar("select count(*) from IC_YBBRLB").toInt();
  ASSERT_TRUE(service().SaveRequest({"[rydjsk]", "request=TRUE"}, ybDir));
  QThread::msleep(10);
  WriteReply({"[rydjsk]", "reply=TRUE", "success=TRUE", "cardno=../x", "id0000=x' or '1'='1", "xming0=../../张三",
              "gzztmc=农民", "xzqh00=x' or '1'='1", "icztmc=有效"});
  service().ReadYBReplyFile("住院登记_刷卡", "");
  EXPECT_EQ(values.YBReplySuccess, "TRUE");
  EXPECT_EQ(values.YBReplyBranchCentre, "城西分中心");
  const QVariant row = db().scalar("select YBZXLB || '|' || YBID00 || '|' || XM0000 from IC_YBHMD0 where YBKH00 = '../x'");
  EXPECT_EQ(row.toString(), "9|x' or '1'='1|../../张三");
  EXPECT_EQ(db().scalar("select count(*) from IC_YBBRLB").toInt(), categories);
  // The log copy stays inside the log folder.
  int logs = 0;
  // The whole root is searched, not just the log folder, so a copy written elsewhere below it
  // would be found and fail the path check.
  for (QDirIterator it(root.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
    const QString f = it.next();
    if (!f.endsWith("Reply.txt")) continue;
    ++logs;
    EXPECT_TRUE(QFileInfo(f).absolutePath().endsWith("医保文件交换日志")) << f.toStdString();
  }
  EXPECT_EQ(logs, 1);
}

// The error leaves the read as a DbError naming the column, its 40 characters and the 5000
// received. The caller has to roll back; the count afterwards confirms that no card row remains.
TEST_P(ReplyReaderTest, AReplyValueLongerThanItsColumnIsRefusedNamingIt) {
  WriteReply({"[rydjsk]", "reply=TRUE", "success=TRUE", "cardno=" + QString(5000, 'C'), "id0000=I1", "icztmc=有效"});
  try {
    service().ReadYBReplyFile("住院登记_刷卡", "");
    ADD_FAILURE() << "stored";
  } catch (const DbError& e) {
    EXPECT_EQ(e.text(), tooLongText("YBKH00", 40, 5000));
  }
  db().rollback();
  EXPECT_EQ(db().scalar("select count(*) from IC_YBHMD0").toInt(), 0);
}

// The reply itself says TRUE, yet region 999 has no branch centre, so the read turns it into a
// failure. The user sees the same text as the error field, and no card row is stored.
TEST_P(ReplyReaderTest, AFarmerWithoutBranchCentreFails) {
  settings.paramXNHFZXMC = "Y";
  WriteReply({"[zysfsk]", "reply=TRUE", "success=TRUE", "cardno=C", "id0000=I", "gzztmc=农民", "xzqh00=999"});
  service().ReadYBReplyFile("住院收费_刷卡", "");
  EXPECT_EQ(values.YBReplySuccess, "FALSE");
  const QString text = "医保接口返回值行政区号:[XZQH00=999]在表BM_DQFZX0中找不到所对应的分中心名称,请与系统管理员联系!";
  EXPECT_EQ(values.YBReplyError, text);
  EXPECT_EQ(notices.value(0), "提示:" + text);
  EXPECT_EQ(db().scalar("select count(*) from IC_YBHMD0").toInt(), 0);
}

// The same card is swiped four times, each time with another state. Three states map to code 1 and
// 挂失 to 3, and the final count of 1 shows that later swipes update the row of the first.
TEST_P(ReplyReaderTest, CardStateRecordOfASwipe) {
  const QList<std::pair<QString, QString>> cases = {{"有效", "1"}, {"正常", "1"}, {"统筹冻结", "1"}, {"挂失", "3"}};
  for (const auto& [state, code] : cases) {
    WriteReply({"[rydjsk]", "reply=TRUE", "success=TRUE", "cardno=C1", "id0000=I1", "xming0=甲", "icztmc=" + state});
    service().ReadYBReplyFile("住院登记_刷卡", "");
    EXPECT_EQ(db().scalar("select ZT0000 from IC_YBHMD0 where YBKH00 = 'C1'").toString(), code) << state.toStdString();
  }
  EXPECT_EQ(db().scalar("select count(*) from IC_YBHMD0").toInt(), 1);
}

HIS_INSTANTIATE_DB_TEST(ReplyReaderTest);

}  // namespace
}  // namespace his::insurance
