// The payers' libraries: the social-security card text, the blood-fee
// service and its reply file, the record sender, and the card purchase dialog.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "core/base/app_paths.h"
#include "core/base/ini_file.h"
#include "core/devices/card_reader.h"
#include "insurance/devices/card_buy_form.h"
#include "insurance/devices/payer_libraries.h"
#include "insurance/yb_exchange.h"
#include "insurance/yb_wait_service.h"
#include "testing/db_fixture.h"

namespace his::insurance {
namespace {

TEST(SocialSecurityCard, ParseTable) {
  // Passed in as a fixed day, because a birth date that cannot be read, such as 1975-05-05, is
  // replaced by today's.
  const QDate today(2026, 3, 5);
  struct Case {
    const char* name;
    QString text;
    int status;
    QString idNo, sex, birth, nameOut;
  };
  const Case cases[] = {
      {"a valid card", "310000#SB01#2#C001#01#110101198001010010#张三#1#19790101#演示公司#人民路1号#13800000000", 0,
       "110101198001010010", "男", "19800101", "张三"},
      {"a woman", "310000#SB01#2#C002#01#110101198001010010#李四#2#19800101#x#y#z", 0, "110101198001010010", "女",
       "19800101", "李四"},
      {"an invalid ID keeps the card's birth date", "310000#SB01#2#C003#01#110101198001010011#王五#3#19750505#x#y#z",
       0, "", "男", "19750505", "王五"},
      {"an unreadable birth date becomes today", "310000#SB01#2#C004#01#12345#赵六#1#1975-05-05#x#y#z", 0, "",
       "男", "20260305", "赵六"},
      {"a failed read fills nothing", "310000#SB01#2#C005#01#110101198001010010#张三#1#19790101#a#b#c", 3, "", "",
       "", ""},
      {"an empty text fills nothing", "", 0, "", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SBKCardInfo info;
    // An old name must not survive a failed or empty read, which is why those cases expect it to
    // be empty.
    info.name = "stale";
    // The status comes back unchanged, so a caller can still tell a failed read, 3 here, from a
    // good one.
    EXPECT_EQ(ParseSBKCardInfo(c.text, c.status, &info, today), c.status);
    EXPECT_EQ(info.idNo, c.idNo);
    EXPECT_EQ(info.sex, c.sex);
    EXPECT_EQ(info.birth, c.birth);
    EXPECT_EQ(info.name, c.nameOut);
  }
}

TEST(SocialSecurityCard, IdentityNumberCheck) {
  // For the valid number the weighted sum of the first 17 digits is 100, and 100 mod 11 is 1,
  // which calls for a final 0; ending in 1 gives -3. February 30 gives -2 although its last digit
  // is wrong too, so the date is tested first. Seventeen digits give -1, while the old 15-digit
  // form is accepted.
  EXPECT_EQ(CheckSFZHCode("110101198001010010"), 1);
  EXPECT_EQ(CheckSFZHCode("110101198001010011"), -3);
  EXPECT_EQ(CheckSFZHCode("110101198002300011"), -2);
  EXPECT_EQ(CheckSFZHCode("11010119800101001"), -1);
  EXPECT_EQ(CheckSFZHCode("110101800101001"), 1);
}

TEST(BloodFee, ResultTexts) {
  // The code has no meaning without the kind: 1 is a successful query under kind 0 and a
  // successful refund under kind 1.
  const std::tuple<QString, QString, QString> cases[] = {
      {"1", "0", "查询成功"},         {"2", "0", "没有登记报销"},     {"3", "0", "登记报销审核中"},
      {"4", "0", "失败：已成功报销"}, {"5", "0", "失败：未知错误"},   {"9", "0", "失败：未知错误"},
      {"1", "1", "成功报销"},         {"2", "1", "成功冲销"},         {"3", "1", "失败：已成功报销"},
      {"4", "1", "失败：已进行冲销"}, {"5", "1", "未进行成功报销"},   {"x", "1", "失败：未知错误"},
  };
  for (const auto& [code, kind, text] : cases) EXPECT_EQ(GetXFBXResultText(code, kind), text) << code.toStdString();
}

class PayerLibrariesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    his::testing::ensureApplication();
    setProgramDir(dir.path());
    SetMessagePresenter(&messages);
  }
  void TearDown() override {
    // The global presenter pointer must not outlive the messages member it points to.
    SetMessagePresenter(nullptr);
    setProgramDir(QString());
    XFBXReplyValues() = XFBXReply{};
  }
  void loginIni(const QString& s, const QString& k, const QString& v) {
    IniFile::writeValue(dir.filePath("Login.INI"), s, k, v);
  }
  QTemporaryDir dir;
  his::testing::RecordingPresenter messages;
};

TEST_F(PayerLibrariesTest, MissingLibrariesGiveMinusOne) {
  QString text;
  int length = 0;
  EXPECT_EQ(CallSBKICGetInfo("1001", 3, &text, &length), -1);
  EXPECT_EQ(QueryXFBX("A1", "20260301", "20260305", "1", "110101198001010010"), -1);
  EXPECT_EQ(UpdateXFBXState("9", "20260305", "1", "A1"), -1);
  // The calls so far fail silently and leave the message to their caller; the record sender below
  // reports its missing library itself.
  EXPECT_TRUE(messages.shown.isEmpty());
  QString b1, b2, b3;
  EXPECT_EQ(SendHisYBJKInfo("zybasy", "9001", &b1, &b2, &b3), -1);
  EXPECT_EQ(messages.texts(), QStringList{"未找到HisYBJKSendInfo.dll请拷贝该文件到应用程序目录下！"});
  // A card library without the social-security read.
  loginIni("ICK", "STANDIN", "card.ini");
  IniFile::writeValue(dir.filePath("card.ini"), "CARD", "NO", "E1");
  // A configured card library is not enough: without a text for the social-security read the call
  // still returns -1.
  EXPECT_EQ(CallSBKICGetInfo("1001", 3, &text, &length), -1);
  IniFile::writeValue(dir.filePath("card.ini"), "SBK", "TEXT", "310000#SB01#2#C001");
  EXPECT_EQ(CallSBKICGetInfo("1001", 3, &text, &length), 0);
  EXPECT_EQ(text, "310000#SB01#2#C001");
  // Counts the separators as well: 6 + 4 + 1 + 4 characters and three "#" make 18.
  EXPECT_EQ(length, 18);
}

TEST_F(PayerLibrariesTest, BloodFeeReplyReadInTheWait) {
  loginIni("XFBX", "STANDIN", "xfbx.ini");
  const QString f = dir.filePath("xfbx.ini");
  IniFile::writeValue(f, "QUERY", "RESULT", "1");
  IniFile::writeValue(f, "QUERY", "FHID00", "X0001");
  IniFile::writeValue(f, "QUERY", "BXJE00", "120.50");
  IniFile::writeValue(f, "QUERY", "CZJG00", "1");
  EXPECT_FALSE(TimerXFBX());  // nothing yet: the values stay empty
  EXPECT_TRUE(XFBXReplyValues().ownerId.isEmpty());
  // The return value is the RESULT set above, and the call leaves the reply file behind for the
  // timer.
  EXPECT_EQ(QueryXFBX("A1", "20260301", "20260305", "1", "110101198001010010"), 1);
  EXPECT_TRUE(IsXFBXReplyReady());
  EXPECT_TRUE(TimerXFBX());
  EXPECT_EQ(XFBXReplyValues().zyh, "A1");
  EXPECT_EQ(XFBXReplyValues().ownerId, "X0001");
  EXPECT_EQ(XFBXReplyValues().refundable, "120.50");
  EXPECT_EQ(XFBXReplyValues().queryState, "1");
  // A half-written reply is not ready.
  QFile reply(XFBXReplyFile());
  ASSERT_TRUE(reply.open(QIODevice::WriteOnly | QIODevice::Truncate));
  // The file exists and has its key, but the value is still empty, so readiness has to depend on
  // the content and not on the file being there.
  reply.write("[reply]\r\nreply=");
  reply.close();
  EXPECT_FALSE(IsXFBXReplyReady());
}

TEST_F(PayerLibrariesTest, WaitWindowEndsWithTheBloodServicesReply) {
  loginIni("XFBX", "STANDIN", "xfbx.ini");
  const QString f = dir.filePath("xfbx.ini");
  IniFile::writeValue(f, "QUERY", "RESULT", "1");
  IniFile::writeValue(f, "QUERY", "FHID00", "X0002");
  IniFile::writeValue(f, "QUERY", "BXJE00", "35.00");
  IniFile::writeValue(f, "QUERY", "CZJG00", "1");
  // Values of an earlier patient must not survive into this wait.
  XFBXReplyValues().ownerId = "X-OLD";
  XFBXReplyValues().refundable = "999";
  bool clearedWhileWaiting = false;
  // The service answers a while after the window opened.
  QTimer::singleShot(400, [&] {
    // Runs inside the wait's event loop and looks before the query is sent, so empty values can
    // only be the work of the wait itself.
    clearedWhileWaiting = XFBXReplyValues().ownerId.isEmpty() && XFBXReplyValues().refundable.isEmpty();
    QueryXFBX("A7", "20260301", "20260305", "2", "110101198001010010");
  });
  YBWaitOptions options;
  EXPECT_EQ(WaitForYBReply("TimerXFBX", options), YBWaitResult::Ok);
  EXPECT_TRUE(clearedWhileWaiting);
  EXPECT_EQ(XFBXReplyValues().zyh, "A7");
  EXPECT_EQ(XFBXReplyValues().ownerId, "X0002");
  EXPECT_EQ(XFBXReplyValues().refundable, "35.00");
  EXPECT_EQ(XFBXReplyValues().queryState, "1");
  // Not a failing wait: no message, whatever the service answered.
  EXPECT_TRUE(messages.shown.isEmpty());
  const YBTimer* timer = FindYBTimer("TimerXFBX");
  // Has to stop the test here, because the pointer is dereferenced below.
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(YBWaitName(*timer), "TimerXFBX");
  EXPECT_TRUE(SupervisorMayEnd(*timer));
}

TEST_F(PayerLibrariesTest, RecordSenderGetsTheCallAndAnswers) {
  loginIni("YBJKSEND", "STANDIN", "send.ini");
  IniFile::writeValue(dir.filePath("send.ini"), "SEND", "RESULT", "0");
  IniFile::writeValue(dir.filePath("send.ini"), "SEND", "BUF1", "前置机未连接");
  QString b1, b2, b3;
  // No session connection in this test: the call is still recorded.
  EXPECT_EQ(SendHisYBJKInfo("zybasy", "9001", &b1, &b2, &b3), 0);
  // The first buffer carries the library's own text even though the result is 0.
  EXPECT_EQ(b1, "前置机未连接");
  QFile calls(dir.filePath("send_calls.txt"));
  ASSERT_TRUE(calls.open(QIODevice::ReadOnly));
  EXPECT_TRUE(QString::fromUtf8(calls.readAll()).contains("|zybasy|"));
}

TEST_F(PayerLibrariesTest, CardPurchaseNeedsANumber) {
  TfrmZYSF_CardBuy dlg;
  EXPECT_EQ(dlg.windowTitle(), "病人购卡操作");
  EXPECT_FALSE(dlg.btnOK->isEnabled());
  EXPECT_EQ(dlg.edKL0000_1->echoMode(), QLineEdit::Password);
  QTest::keyClicks(dlg.edICKH00_1, "   ");
  // Blanks alone do not count as a card number.
  EXPECT_FALSE(dlg.btnOK->isEnabled());
  // No card on the reader (no library here): the number stays empty.
  dlg.BitBtn1Click();
  // The failed read also replaced the three blanks typed before.
  EXPECT_TRUE(dlg.edICKH00_1->text().isEmpty());
  EXPECT_FALSE(dlg.btnOK->isEnabled());
  QTest::keyClicks(dlg.edICKH00_1, "P0000001");
  EXPECT_TRUE(dlg.btnOK->isEnabled());
  QTest::keyClicks(dlg.edKL0000_1, "123456");
  dlg.btnOK->click();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  // The password stays readable after the dialog closes, which is where a caller would take it
  // from.
  EXPECT_EQ(dlg.edKL0000_1->text(), "123456");
}

// An Alt letter in the dialog is a command: one no button underlines types
// nothing into the password, 购卡(&Q)'s buys.
TEST_F(PayerLibrariesTest, AltLettersInTheCardPurchaseAreCommandsNeverText) {
  TfrmZYSF_CardBuy dlg;
  dlg.show();
  dlg.activateWindow();
  // Shortcuts need an active window, so the test stops here if the dialog does not become one.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
  dlg.edICKH00_1->setFocus();
  QTest::keyClicks(dlg.edICKH00_1, "P0000001");
  dlg.edKL0000_1->setFocus();
  QTest::keyClicks(dlg.edKL0000_1, "12");
  QTest::keyClick(dlg.edKL0000_1, Qt::Key_O, Qt::AltModifier);
  EXPECT_EQ(dlg.edKL0000_1->text(), "12");
  QTest::keyClick(dlg.edKL0000_1, Qt::Key_Q, Qt::AltModifier);
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

// Runs GetUnsettledXFAmount on a real database; its last three arguments are stay, account and
// patient.
class BloodFeeAmountTest : public his::testing::DbTest {};

TEST_P(BloodFeeAmountTest, OffMeansNoQuery) {
  // The charge tables may not exist here: with the switch off nothing is read.
  EXPECT_EQ(GetUnsettledXFAmount(db(), "出院结算", "20260305", "A1", 9001, 2, 501), Money());
}

TEST_P(BloodFeeAmountTest, SwitchOnSumsTheStaysUnsettledBloodCharges) {
  db().exec("delete from XT_XTCS00 where NAME00 = 'ZY_SFQYXYBXJK'");
  // A lower-case y switches the query on as well.
  db().exec("insert into XT_XTCS00 (NAME00, VALUE0) values ('ZY_SFQYXYBXJK', 'y')");
  db().exec("delete from BM_FPXM00 where FPXMID = 18");
  db().exec("insert into BM_FPXM00 (FPXMID, BH0000, XMMC00) values (18, '18', '血费')");
  // An item is blood when its ZYFPID is 18, so 9101 counts and 9102 does not.
  db().exec("insert into BM_YYSFXM (SFXMID, BH0000, XMMC00, ZYFPID) values (9101, 'XF01', '全血', 18)");
  db().exec("insert into BM_YYSFXM (SFXMID, BH0000, XMMC00, ZYFPID) values (9102, 'HL01', '护理', 1)");
  struct Doc {
    qint64 djh, stay, patient, account;
    const char* zyh;
    const char* day;
    qint64 settlement;
    qint64 item;
    const char* amount;
  };
  // Each excluded row has a large amount of its own, so a wrong total shows which condition
  // failed: 2000 too much would be the other account. The rows that count for A1 are 100.00 +
  // 20.50 + 7.25 = 127.75.
  const Doc docs[] = {
      {7001, 9001, 501, 2, "A1", "20260301", 0, 9101, "100.00"},   // counted
      {7001, 9001, 501, 2, "A1", "20260301", 0, 9102, "30.00"},    // not blood
      {7002, 9001, 501, 2, "0", "20260304", 0, 9101, "20.50"},     // no inpatient number yet
      {7003, 9001, 501, 2, "A1", "20260306", 0, 9101, "7.25"},     // after an interim cut-off
      {7004, 9001, 501, 2, "A1", "20260302", 77, 9101, "1000.00"}, // settled
      {7005, 9001, 501, 3, "A1", "20260302", 0, 9101, "2000.00"},  // other account
      {7006, 9002, 501, 2, "A1", "20260302", 0, 9101, "4000.00"},  // other stay
      {7007, 9001, 501, 2, "B2", "20260302", 0, 9101, "8000.00"},  // other inpatient number
  };
  qint64 line = 81000;
  for (const Doc& d : docs) {
    // The head is inserted once per DJH000, since document 7001 has two lines.
    if (db().scalar("select count(*) from ZY_BRFY00 where DJH000 = :d", {{":d", d.djh}}).toInt() == 0)
      db().exec("insert into ZY_BRFY00 (DJH000, ZYID00, BRID00, JFLBID, ZYH000, CZRQ00, JZDH00) "
                "values (:d, :z, :b, :j, :h, :r, :s)",
                {{":d", d.djh}, {":z", d.stay}, {":b", d.patient}, {":j", d.account}, {":h", QString(d.zyh)},
                 {":r", QString(d.day)}, {":s", d.settlement}});
    // The lines carry an inpatient number of their own (which must not confuse the sum).
    db().exec("insert into ZY_FYMX00 (MXID00, DJH000, ZYID00, ZYH000, XMBH00, HJJE00, JZDH00) "
              "values (:m, :d, :z, 'A1', :x, :je, :s)",
              {{":m", ++line}, {":d", d.djh}, {":z", d.stay}, {":x", d.item},
               {":je", Money::parse(d.amount)->toVariant()}, {":s", d.settlement}});
  }
  // An interim settlement takes charges up to and including the cut-off: 20260305 drops the 7.25
  // of the 6th and leaves 120.50, and 20260301 still keeps that day's 100.00. Charges under number
  // "0" count for whichever number is asked, so B2 gives 8000.00 + 20.50. Its 8000.00 line carries
  // A1, which shows that the number is taken from the head.
  const struct {
    const char* mode;
    const char* cutoff;
    const char* inpatientNo;
    const char* expected;
  } cases[] = {
      {"出院结算", "20260305", "A1", "127.75"},  // the cut-off only binds an interim settlement
      {"中途结算", "20260305", "A1", "120.50"},
      {"中途结算", "20260301", "A1", "100.00"},
      {"中途结算", "20260228", "A1", "0.00"},
      {"出院结算", "", "B2", "8020.50"},
      {"出院结算", "", "A1  ", "127.75"},  // an edit's trailing blanks
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + c.cutoff + " " + c.inpatientNo);
    EXPECT_EQ(GetUnsettledXFAmount(db(), QString::fromUtf8(c.mode), c.cutoff, c.inpatientNo, 9001, 2, 501),
              *Money::parse(c.expected));
  }
  // Switched off again: nothing counts.
  db().exec("update XT_XTCS00 set VALUE0 = 'N' where NAME00 = 'ZY_SFQYXYBXJK'");
  // The charges are still in the tables, so the zero comes from the switch.
  EXPECT_EQ(GetUnsettledXFAmount(db(), "出院结算", "", "A1", 9001, 2, 501), Money());
}

HIS_INSTANTIATE_DB_TEST(BloodFeeAmountTest);

}  // namespace
}  // namespace his::insurance
