// The invoicing system's link through its stand-in: the invoice text of a
// settlement, issuing and voiding with their attempt rows, the number
// written back, the void text, the status captions, the login (whose
// password never leaves memory) and the attempt row committed apart from the
// caller's work.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "core/base/crypto.h"
#include "core/base/ini_file.h"
#include "printing/invoicing_link.h"
#include "printing/retransfer_service.h"
#include "printing/tests/admission_print_test_support.h"
#include "printing/tests/invoice_test_support.h"

using namespace his;
using namespace his::printing;
using namespace his::printing::testing;

namespace {

class InvoicingLinkTest : public AdmissionPrintTest {
 protected:
  void SetUp() override {
    AdmissionPrintTest::SetUp();
    if (IsSkipped()) return;
    // The library and the login outlive a single test, since a login without a row of its own
    // falls back on the values read last. Both are cleared before and after each test so that none
    // inherits another's login.
    SetKpLibrary(nullptr);
    ClearKPLogin();
    SeedInvoiceStay(db());
    // With the admission on 20261120, this discharge date gives the 11 days the invoice text
    // reports.
    db().exec("update ZY_BRXXB0 set CYDJRQ = '20261201', BRRYCS = 2, DQKS00 = 9901 where ZYID00 = 900001");
    // Self-pay: 1000 cash and 200 transfer deposits against 62.34 self-paid.
    SeedSettlement(db(), 1, {{"XJYE00", "907.66"}, {"ZZYE00", "200"}, {"YSZJE0", "1000"}, {"ZZZJE0", "200"},
                             {"ZFJE00", "62.34"}, {"HJJE00", "62.34"}, {"PJH000", 501}});
    // Both papers belong to settlement 1 and start with the same serial, so a number written back
    // for the settlement has to change two rows.
    seedPaper(501, 0, "0001234");
    seedPaper(502, 501, "0001234");
    // Inserted out of code order and with one zero amount on purpose: the invoice text is expected
    // to list 02 before 12 and to leave item 05 out.
    db().exec("insert into ZY_PJSYMX (PJH000, XMBH00, XMMC00, XMJE00) values (501, '12', '西药费', 50)");
    db().exec("insert into ZY_PJSYMX (PJH000, XMBH00, XMMC00, XMJE00) values (501, '02', '检查费', 12.34)");
    db().exec("insert into ZY_PJSYMX (PJH000, XMBH00, XMMC00, XMJE00) values (501, '05', '空项', 0)");
    db().commit();
    setLoginIni("KPJK", "STANDIN", "kpjk.ini");
    script({{"CONNECT", "RESULT", "1"}, {"NUMBER", "CURRENT", "00000101"}, {"CARD", "CARDNO", "KP-CARD-01"},
            {"ISSUE", "REPLY", "开票成功"}, {"VOID", "REPLY", "作废成功"}});
    s.ZY_SFQYCZPJKPJK = s.QYKPXT = "Y";
    s.ZY_KP_ZYFPDYPLBH = "3";
    s.operatorId = 7;
    s.operatorName = "张收费";
    s.operatorBadge = "0007";
  }
  void TearDown() override {
    SetKpLibrary(nullptr);
    ClearKPLogin();
    AdmissionPrintTest::TearDown();
  }
  // A parent of 0 makes the paper its own group head, so FZPJH0 gets the paper's own id. Any other
  // value puts it in that paper's group, as 502 is in the group of 501.
  void seedPaper(qint64 id, qint64 parent, const QString& serial) {
    db().exec("insert into ZY_PJSYQK (PJH000, PLBH00, PJXH00, JZDH00, PJZT00, FZPJH0) values (:id, 3, :x, 1, '0', :p)",
              {{":id", id}, {":x", serial}, {":p", parent == 0 ? id : parent}});
  }
  void script(const std::vector<std::array<QString, 3>>& values) {
    // Writes section, key and value one at a time, so entries not named keep what they had. Tests
    // use this to turn a single reply into a failure halfway through.
    for (const auto& v : values) IniFile::writeValue(QDir(programDir()).filePath("kpjk.ini"), v[0], v[1], v[2]);
  }
  QString calls() const {
    // The log grows over the whole test, so a search finds calls from earlier steps too. Before
    // the first call there is no file, and the result is an empty string.
    QFile f(QDir(programDir()).filePath("kpjk_calls.txt"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
  // The attempt rows as "state|mark|number|note".
  QStringList attempts() {
    QStringList rows;
    // Ordered by the row id, which is why tests can take last() as the newest attempt. State 0
    // stands for an issue and 1 for a void; mark 1 is success, 0 a failure and 2 a row already
    // handled.
    QSqlQuery q = db().select("select PJZT00, CGBZ00, PJXH00, BZ0000, CZYXM0 from ZY_ZRKPQK order by ZRKPID");
    while (q.next())
      rows << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()}
                  .join('|');
    return rows;
  }
  // The value of one field of an invoice text (nullopt when it is absent).
  static std::optional<QString> field(const QString& text, const QString& name) {
    // The name must follow a tab or a closing ">", so a field whose name is only the tail of a
    // longer one is not matched. Of all matches the earliest counts: for 收费项目, which repeats per
    // item, this returns the first item's code.
    const QString key = name + "=";
    int at = -1;
    for (const QString& before : {QStringLiteral("\t"), QStringLiteral(">")}) {
      const int i = text.indexOf(before + key);
      if (i >= 0 && (at < 0 || i + 1 < at)) at = i + 1;
    }
    // Keeps a missing field apart from an empty one: nullopt when the name does not occur, an
    // empty string for "name=" followed directly by a tab. Several cases below depend on that
    // difference.
    if (at < 0) return std::nullopt;
    const int end = text.indexOf('\t', at);
    return text.mid(at + key.size(), end - at - int(key.size()));
  }

  KPSettings s;
};

// Checks the fixed beginning, the item section and the figures of the plain self-pay case. The
// deposit is 1000 + 200 = 1200. Header amounts are expected without padding, as in "200", while
// item amounts carry two decimals, as in "50.00".
TEST_P(InvoicingLinkTest, TheInvoiceTextCarriesTheSettlementInTheSystemsLayout) {
  const QString text = BuildKPInvoiceText(db(), s, 1);
  ASSERT_FALSE(text.isEmpty()) << messages.texts().join('|').toStdString();
  EXPECT_TRUE(text.startsWith("<&票据><&票据头>流水号=1\t姓名=李测试\t住院号=0000900001\t科室=测试病区\t"));
  EXPECT_TRUE(text.endsWith("<&收费项目>收费项目=02\t金额=12.34\t收费项目=12\t金额=50.00\t</&收费项目></&票据>"))
      << text.toStdString();
  const std::pair<const char*, const char*> fields[] = {
      {"ICK状态", "正常"},     {"现金合计", "62.34"},      {"其中:个人自付", "62.34"}, {"预交金额", "1200"},
      {"出院补款", "0"},       {"出院退现金", "907.66"},   {"出院退转款", "200"},      {"住院次数", "2"},
      {"住院起始日期年", "2026"}, {"住院起始日期月", "11"}, {"住院结束日期日", "01"},    {"住院天数", "11"},
      {"站点开票人", "张收费"}, {"结算日期", "20261120至20261130"}, {"是否单病种发票", "N"}};
  for (const auto& [name, value] : fields) EXPECT_EQ(field(text, name), QString::fromUtf8(value)) << name;
  // Rows 11 to 19 only under ZY_FPGE00 "1": straight from 统筹基金 to 现金合计.
  EXPECT_TRUE(text.contains("统筹基金=0\t现金合计=")) << text.toStdString();
  // Checks that the field is absent. An optional holding an empty string would count as true here
  // and fail.
  EXPECT_FALSE(field(text, "公务员补助"));
}

// The cases of the header and the item section, one settlement each.
TEST_P(InvoicingLinkTest, HeaderAndItemRulesByCase) {
  // `prepare` makes the one change a case is about, in the settings or in the database; `field` is
  // then read from the text and compared with `value`.
  struct Case {
    const char* name;
    std::function<void()> prepare;
    const char* field;
    std::optional<QString> value;
  };
  // The item codes follow from the seeded 02: an offset of 100 gives 102, and the leading zero for
  // category 3 makes it 0102. In category 1 the switch alone leaves 02 unchanged. For the short
  // deposits, 62.34 - (20 + 10) = 32.34 is still to be paid, and a negative balance becomes a
  // refund of 0.
  const Case cases[] = {
      {"FPGE00 1 adds the further insurance fields", [&] { s.ZY_FPGE00 = "1"; }, "公务员补助", QString("0")},
      {"FPGE00 1: the agent's deduction is empty", [&] { s.ZY_FPGE00 = "1"; }, "委托代扣", QString("")},
      {"category 3 with the leading zero and the offset",
       [&] {
         s.ZY_CSBSYBFPSFFKCL = "Y";
         s.SF_FPBHCSBSJK = "100";
         db().exec("update BM_BRXXB0 set FBBH00 = 3 where BRID00 = 900001");
       },
       "收费项目", QString("0102")},
      {"the offset alone", [&] { s.SF_FPBHCSBSJK = "100"; }, "收费项目", QString("102")},
      {"the leading zero for category 3 only",
       [&] {
         s.ZY_CSBSYBFPSFFKCL = "Y";
         db().exec("update BM_BRXXB0 set FBBH00 = 1 where BRID00 = 900001");
       },
       "收费项目", QString("02")},
      {"deposits short of the self-paid part",
       [&] { db().exec("update ZY_JZB000 set YSZJE0 = 20, ZZZJE0 = 10 where JZDH00 = 1"); }, "出院补款", QString("32.34")},
      {"a negative cash balance", [&] { db().exec("update ZY_JZB000 set XJYE00 = -5 where JZDH00 = 1"); }, "出院退现金",
       QString("0")},
      {"no discharge date: no days", [&] { db().exec("update ZY_BRXXB0 set CYDJRQ = null where ZYID00 = 900001"); },
       "住院天数", QString("")},
      {"no discharge date: no end year",
       [&] { db().exec("update ZY_BRXXB0 set CYDJRQ = null where ZYID00 = 900001"); }, "住院结束日期年", QString("")},
      {"the bank-card refund", [&] { db().exec("update ZY_PJSYQK set YHTKJE = 30.5 where PJH000 = 501"); }, "退POS",
       QString("30.5")},
      {"the single-disease code", [&] { db().exec("update ZY_JZB000 set DBZBM0 = 'D01' where JZDH00 = 1"); },
       "单病种编码", QString("D01")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh settings for each case, because `prepare` only switches things on. Without this the
    // ZY_FPGE00 of the first case would still apply in the following ones.
    s = KPSettings{};
    s.operatorName = "张收费";
    // Set before `prepare` runs, so a case may overrule it. This also undoes the category 3 of an
    // earlier case.
    db().exec("update BM_BRXXB0 set FBBH00 = 1 where BRID00 = 900001");
    c.prepare();
    db().commit();
    const QString text = BuildKPInvoiceText(db(), s, 1);
    EXPECT_EQ(field(text, c.field), c.value) << text.toStdString();
    // Puts back the columns the cases change in these three tables. EXPECT does not leave the
    // loop, so this runs after a failed case as well. A new case that changes another column needs
    // its reset added here.
    db().exec("update ZY_JZB000 set YSZJE0 = 1000, ZZZJE0 = 200, XJYE00 = 907.66, DBZBM0 = null where JZDH00 = 1");
    db().exec("update ZY_BRXXB0 set CYDJRQ = '20261201' where ZYID00 = 900001");
    db().exec("update ZY_PJSYQK set YHTKJE = 0 where PJH000 = 501");
    db().commit();
  }
}

// Rows in ZY_BZFPMX turn the single-disease flag from N to Y. The item section must then open with
// their mapped DBZ codes, in place of the lines of paper 501.
TEST_P(InvoicingLinkTest, ASingleDiseaseInvoiceMapsItsCodes) {
  for (const char* code : {"YBYL04", "YBYL33", "01"})
    db().exec("insert into ZY_BZFPMX (JZDH00, XMBH00, XMMC00, XMJE00) values (1, :c, 'x', 10)", {{":c", code}});
  db().commit();
  const QString text = BuildKPInvoiceText(db(), s, 1);
  EXPECT_EQ(field(text, "是否单病种发票"), "Y");
  EXPECT_TRUE(text.contains("<&收费项目>收费项目=DBZ03\t金额=10.00\t收费项目=DBZ01\t金额=10.00\t收费项目=DBZ02\t"))
      << text.toStdString();
}

// No invoice, or an invoice without items: nothing is sent, and the attempt
// waits failed with the reason.
TEST_P(InvoicingLinkTest, AnEmptyInvoiceTextIsNotSent) {
  struct Case {
    qint64 settlement;
    const char* reason;
  };
  db().exec("delete from ZY_PJSYMX where PJH000 = 501");
  db().commit();
  for (const Case& c : {Case{99, "系统查找不到满足条件的发票信息"}, Case{1, "系统无法找到该发票对应的项目的信息"}}) {
    SCOPED_TRACE(c.settlement);
    messages.shown.clear();
    EXPECT_EQ(BuildKPInvoiceText(db(), s, c.settlement), "");
    EXPECT_TRUE(messages.texts().join('|').contains(QString::fromUtf8(c.reason)));
    IssueKPInvoice(db(), s, "3", "00000101", 1, c.settlement);
    EXPECT_FALSE(calls().contains("PZrPj"));
    ASSERT_FALSE(attempts().isEmpty());
    // Reads as an issue (0) that failed (0) under the offered number, with the reason as its note.
    // Recording it is what lets the attempt turn up later in the list of failed transfers.
    EXPECT_TRUE(attempts().last().startsWith("0|0|00000101|" + QString::fromUtf8(c.reason))) << attempts().last().toStdString();
  }
  // A paper without lines of its own carries the settlement's lines by item.
  SeedLine(db(), 1, "03", "床位费", "30.00");
  // A second line of the same item, so that the lines have to be added up by code: 30.00 + 12.50 =
  // 42.50 in one entry.
  SeedLine(db(), 1, "03", "床位费", "12.50");
  db().commit();
  EXPECT_TRUE(BuildKPInvoiceText(db(), s, 1).contains("<&收费项目>收费项目=03\t金额=42.50\t</&收费项目>"));
}

// Goes through the three results of an issue. A success is recorded and its number written to the
// papers. A refusal is recorded with the system's reply as note and leaves the papers alone. A
// failed connection gives only a message, without a row.
TEST_P(InvoicingLinkTest, IssuingRecordsEachAttemptAndWritesTheNumberBackOnSuccess) {
  IssueKPInvoice(db(), s, "3", GetKPCurrentNumber("3"), 1, 1);
  EXPECT_EQ(attempts(), QStringList{"0|1|00000101|开票成功"});
  // Two rows, because both papers of the settlement, 501 and its companion 502, take the new
  // number.
  EXPECT_EQ(db().scalar("select count(*) from ZY_PJSYQK where PJXH00 = '00000101'").toInt(), 2);
  EXPECT_TRUE(calls().contains("PZrPj|1|3|<&票据>"));
  // The stand-in moved on to its next number.
  EXPECT_EQ(GetKPCurrentNumber("3"), "00000102");

  // Only the reply is changed; the connection still works. The reply text is what tells success
  // from failure, and it also becomes the message shown.
  script({{"ISSUE", "REPLY", "打印机缺纸"}});
  IssueKPInvoice(db(), s, "3", "00000102", 1, 1);
  EXPECT_EQ(attempts().last(), "0|0|00000102|打印机缺纸");
  EXPECT_TRUE(messages.texts().contains("打印机缺纸"));
  EXPECT_EQ(db().scalar("select count(*) from ZY_PJSYQK where PJXH00 = '00000102'").toInt(), 0);

  // Not connected: said, and nothing is written.
  script({{"CONNECT", "RESULT", "0"}});
  IssueKPInvoice(db(), s, "3", "00000103", 1, 1);
  // Still the two rows from before: the failed connection left no attempt.
  EXPECT_EQ(attempts().size(), 2);
  EXPECT_TRUE(messages.texts().contains("开票系统未连接,转入开票终止!"));
}

// Covers the padding rule, the text sent for a void and the results of voiding. The number is
// padded to eight digits only in the text sent; the attempt row keeps it as given, so "123" goes
// out as 00000123 and is stored as 123.
TEST_P(InvoicingLinkTest, VoidingAndItsText) {
  const std::pair<QString, QString> pads[] = {
      {"123", "00000123"}, {"1234567890", "34567890"}, {"", "00000000"}, {"12345678", "12345678"}};
  // A number that is too long keeps its last eight digits, so 1234567890 becomes 34567890, and an
  // empty one becomes eight zeros.
  for (const auto& [in, out] : pads) EXPECT_EQ(PadLeftZeros(in, 8), out) << in.toStdString();
  // At most 16 zeros are put in front, so a width of 20 yields 17 characters here and not 20.
  EXPECT_EQ(PadLeftZeros("1", 20), QString(16, '0') + "1");
  EXPECT_EQ(BuildKPVoidText("3", "123"), "票据类型=3|票据号=00000123");

  EXPECT_TRUE(VoidKPInvoice(db(), s, "3", "123", 1));
  EXPECT_TRUE(calls().contains("PDelPj|票据类型=3|票据号=00000123"));
  script({{"VOID", "REPLY", "票据不存在"}});
  EXPECT_FALSE(VoidKPInvoice(db(), s, "3", "124", 1));
  EXPECT_EQ(attempts(), (QStringList{"1|1|123|作废成功", "1|0|124|票据不存在"}));

  // Voids switched off: no call and no row.
  s.ZY_KP_CXZRSFZFYFP = "N";
  const QString before = calls();
  EXPECT_TRUE(VoidKPInvoice(db(), s, "3", "125", 1));
  EXPECT_EQ(calls(), before);
  EXPECT_EQ(attempts().size(), 2);

  s.ZY_KP_CXZRSFZFYFP = "Y";
  script({{"CONNECT", "RESULT", "0"}});
  // Unlike the switched-off case, a failed connection returns false, but it leaves no attempt row
  // either.
  EXPECT_FALSE(VoidKPInvoice(db(), s, "3", "126", 1));
  EXPECT_TRUE(messages.texts().contains("开票系统连接未成功,作废发票失败!"));
  EXPECT_EQ(attempts().size(), 2);
}

// Mode 0 gives only the connection state, mode 1 adds the current number and mode 2 the card
// number as well.
TEST_P(InvoicingLinkTest, StatusTextsByMode) {
  EXPECT_EQ(GetKPStatusText(db(), s, 0), "-连接开票系统成功！");
  EXPECT_EQ(GetKPStatusText(db(), s, 1), "-连接开票系统成功!,当前可用票号:00000101");
  EXPECT_EQ(GetKPStatusText(db(), s, 2), "-连接开票系统成功!开票卡号:KP-CARD-01,当前可用票号:00000101");
  // Only 1 is connected for a caption.
  script({{"CONNECT", "RESULT", "2"}});
  EXPECT_EQ(GetKPStatusText(db(), s, 1), "-连接开票系统失败！");
  // ConnectKP hands back the system's own result, here 2, while the caption for the same result
  // reads as a failure. Callers that need a working connection have to compare with 1 and not
  // merely test for a value other than 0.
  EXPECT_EQ(ConnectKP(db(), s), 2);
  // No library on the workstation: the connect fails with its message.
  setLoginIni("KPJK", "STANDIN", "");
  messages.shown.clear();
  // A failed load comes back as 0 with a message, the same value as a refused connection. Asking
  // for the number then gives an empty string, again with a message of its own.
  EXPECT_EQ(ConnectKP(db(), s), 0);
  EXPECT_TRUE(messages.texts().contains("连接开票系统发生错误"));
  EXPECT_EQ(GetKPCurrentNumber("3"), "");
  EXPECT_TRUE(messages.texts().contains("取得开票系统当前票据号时发生错误，当前票据号为空"));
}

// The login: from kpjklogin.ini or by badge from BM_KPYHDY; a badge without
// a row keeps the values read last; the password is deciphered for the
// connect only and reaches no file.
TEST_P(InvoicingLinkTest, TheLoginAndItsPasswordStayInside) {
  // The ini file holds the password in its encoded form. The plain text appears only in this test,
  // which lets the end of the test search the log and the messages for it.
  const QString stored = EncodePassword("kp-secret-9");
  IniFile::writeValue(QDir(programDir()).filePath("kpjklogin.ini"), "MAIN", "User", "u1");
  IniFile::writeValue(QDir(programDir()).filePath("kpjklogin.ini"), "MAIN", "Tzh", "a1");
  IniFile::writeValue(QDir(programDir()).filePath("kpjklogin.ini"), "MAIN", "psd", stored);
  ASSERT_EQ(ConnectKP(db(), s), 1);
  EXPECT_EQ(CurrentKPLogin().user, "u1");
  // What the login keeps in memory is still the encoded form.
  EXPECT_EQ(CurrentKPLogin().storedPassword, stored);
  EXPECT_TRUE(calls().contains("PAdvConnect|u1|a1|password given"));

  // Switches the source of the login from the ini file to BM_KPYHDY, looked up by the operator's
  // badge, which the fixture sets to 0007.
  s.ZY_KP_KPYHDYFS = "1";
  ASSERT_EQ(ConnectKP(db(), s), 1);
  EXPECT_EQ(CurrentKPLogin().user, "u1");  // no row for the badge: the values read last
  db().exec("insert into BM_KPYHDY (XKH000, SYZT00, USER00, TZH000, PWS000) values ('0007', '1', 'u2', 'a2', :p)",
            {{":p", EncodePassword("kp-other-7")}});
  db().commit();
  ASSERT_EQ(ConnectKP(db(), s), 1);
  EXPECT_EQ(CurrentKPLogin().account, "a2");
  // The other way of connecting: the log line is a bare PConnect, with no user and no account.
  s.ZY_KP_LJDLKPXTFS = 1;
  ASSERT_EQ(ConnectKP(db(), s), 1);
  EXPECT_TRUE(calls().endsWith("PConnect\n"));
  for (const char* secret : {"kp-secret-9", "kp-other-7"}) {
    EXPECT_FALSE(calls().contains(secret));
    EXPECT_FALSE(messages.texts().join('|').contains(secret));
  }
}

// The attempt row is committed apart: it survives the caller's rollback and
// does not take the caller's work along.
TEST_P(InvoicingLinkTest, TheAttemptRowOutlivesTheCallersRollback) {
  // Left uncommitted on purpose. It plays the part of the caller's unfinished work, which the
  // attempt row must neither commit nor be lost with.
  db().exec("update ZY_JZB000 set JZYXM0 = '未提交' where JZDH00 = 1");
  RecordKPTransfer(db(), s, "3", "00000101", "0", 1, "0", "打印机缺纸");
  // Only a second connection can show what is really committed. It must see the attempt row and
  // still read the old cashier name. This part runs on PostgreSQL only; the check after the
  // rollback runs on every engine.
  if (engine() == Engine::PostgreSQL) {
    auto other = openSecondConnection("other_desk");
    EXPECT_EQ(other->scalar("select count(*) from ZY_ZRKPQK").toInt(), 1);
    EXPECT_EQ(other->scalar("select JZYXM0 from ZY_JZB000 where JZDH00 = 1").toString(), "张收费");
    // Ends the transaction the two queries opened on the second connection.
    other->rollback();
  }
  db().rollback();
  EXPECT_EQ(attempts(), QStringList{"0|0|00000101|打印机缺纸"});
  EXPECT_EQ(db().scalar("select JZYXM0 from ZY_JZB000 where JZDH00 = 1").toString(), "张收费");
}


// The re-transfer window's list: the operator's failed attempts by state
// and period.
TEST_P(InvoicingLinkTest, TheRetransferListFiltersByStateAndPeriod) {
  // All rows belong to the same operator and settlement, so only state, mark and time decide
  // whether one is listed.
  const auto row = [&](int id, const char* state, const char* mark, const char* day, const char* time) {
    db().exec("insert into ZY_ZRKPQK (ZRKPID, PLBH00, JZDH00, PJXH00, ZRRQ00, ZRSJ00, CZY000, CZYXM0, PJZT00, CGBZ00) "
              "values (:id, '3', 1, 'X', :d, :t, 7, '张收费', :s, :m)",
              {{":id", id}, {":s", state}, {":m", mark}, {":d", day}, {":t", time}});
  };
  // One row per reason to be listed or not: 1 is a failed issue, 2 a failed void, 3 and 4 are
  // closed by their marks, and 5 failed late on the day before.
  row(1, "0", "0", "20261215", "09:00:00");
  row(2, "1", "0", "20261215", "10:00:00");
  row(3, "0", "1", "20261215", "10:30:00");  // succeeded
  row(4, "0", "2", "20261215", "10:40:00");  // handled
  row(5, "0", "0", "20261214", "23:00:00");
  db().commit();
  struct Case {
    const char* name;
    int state;
    QString from, to;
    QList<qint64> ids;
  };
  // A state of -1 takes issues and voids together. The period is compared with date and time
  // joined, so a start at 09:30 drops row 1 from 09:00. A period that ends before it starts gives
  // an empty list and no error.
  const Case cases[] = {
      {"all", -1, "2026-12-15 00:00:00", "2026-12-15 23:59:59", {1, 2}},
      {"failed issues", 0, "2026-12-15 00:00:00", "2026-12-15 23:59:59", {1}},
      {"failed voids", 1, "2026-12-15 00:00:00", "2026-12-15 23:59:59", {2}},
      {"the time of day counts", -1, "2026-12-15 09:30:00", "2026-12-15 23:59:59", {2}},
      {"a range ending before its start", -1, "2026-12-15 12:00:00", "2026-12-15 08:00:00", {}},
      {"two days", -1, "2026-12-14 00:00:00", "2026-12-15 23:59:59", {1, 2, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RetransferFilter f{"张收费", QDateTime::fromString(c.from, "yyyy-MM-dd HH:mm:ss"),
                       QDateTime::fromString(c.to, "yyyy-MM-dd HH:mm:ss"), c.state};
    QList<qint64> ids;
    for (const QVariantMap& m : FailedKPTransfers(db(), f)) ids << m.value("ZRKPID").toLongLong();
    // The comparison includes the order: row 5 is the oldest but is expected last, after 1 and 2.
    EXPECT_EQ(ids, c.ids);
  }
  // An empty operator name finds nothing, even though the period covers all the rows. It does not
  // stand for every operator.
  EXPECT_TRUE(FailedKPTransfers(db(), RetransferFilter{"", QDateTime::fromString("2026-12-14", "yyyy-MM-dd"),
                                                       QDateTime::fromString("2026-12-16", "yyyy-MM-dd"), -1})
                  .isEmpty());
}

// A failed issue is issued again and a failed void voided again; the old row
// is closed only when the retry left an attempt of its own, and a number is
// written back only when a connected system gave one.
TEST_P(InvoicingLinkTest, RetryingIssuesAndVoidsAgain) {
  // Builds one failed issue and one failed void, then retries each: first with the system
  // answering, then with the connection refused, and at last with the invoicing system switched
  // off. The steps share the rows and have to run in this order.
  StoreParams({{"ZY_SFQYCZPJKPJK", "Y"}, {"ZY_KP_ZYFPDYPLBH", "3"}});
  Params().InvoicingSystemOn = "Y";
  Session().OperatorName = "张收费";
  // Installs the link for the whole process, so that the ordinary print reaches the invoicing
  // system. It is taken out again at the end of the test.
  InstallInvoicingLink();
  InvoicePrintSettings print;
  // The print settings carry their own copy of the switches, so they have to agree with those in
  // `s`.
  print.ZY_SFQYCZPJKPJK = print.QYKPXT = "Y";
  print.ZY_KP_ZYFPDYPLBH = "3";
  script({{"ISSUE", "REPLY", "缺纸"}, {"VOID", "REPLY", "网络中断"}});
  IssueKPInvoice(db(), s, "3", "00000101", 1, 1);
  VoidKPInvoice(db(), s, "3", "0001234", 1);
  ASSERT_EQ(attempts(), (QStringList{"0|0|00000101|缺纸", "1|0|0001234|网络中断"}));
  script({{"ISSUE", "REPLY", "开票成功"}, {"VOID", "REPLY", "作废成功"}});
  const auto mark = [&](int id) { return db().scalar("select CGBZ00 from ZY_ZRKPQK where ZRKPID = :id", {{":id", id}}).toString(); };
  // The issue was recorded first and so has the lowest id; the void is taken to be the row right
  // after it.
  const qint64 issueRow = db().scalar("select min(ZRKPID) from ZY_ZRKPQK").toLongLong();

  // The row is given as its id, the settlement, the state and the number. State "0" is issued
  // again. The old row then gets mark 2, and the retry adds a successful attempt of its own.
  EXPECT_EQ(RetransferKPRow(db(), s, print, {issueRow, 1, "0", "00000101"}), RetransferOutcome::Retried);
  EXPECT_EQ(mark(issueRow), "2");
  EXPECT_EQ(attempts().last().left(6), "0|1|00");
  EXPECT_EQ(db().scalar("select PJXH00 from ZY_PJSYQK where PJH000 = 501").toString(), "00000101");

  EXPECT_EQ(RetransferKPRow(db(), s, print, {issueRow + 1, 1, "1", "0001234"}), RetransferOutcome::Retried);
  EXPECT_EQ(mark(issueRow + 1), "2");
  EXPECT_EQ(attempts().last(), "1|1|0001234|作废成功");

  // The system refuses the connection: nothing changes.
  db().exec("update ZY_ZRKPQK set CGBZ00 = '0' where ZRKPID = :id", {{":id", issueRow}});
  db().commit();
  script({{"CONNECT", "RESULT", "0"}});
  const int before = attempts().size();
  // The first retry had closed the row, so its mark was set back to 0 by hand above. Now an
  // unchanged 0 shows that a refused connection leaves the row open for another try, with no new
  // attempt.
  EXPECT_EQ(RetransferKPRow(db(), s, print, {issueRow, 1, "0", "00000101"}), RetransferOutcome::NotConnected);
  EXPECT_TRUE(messages.texts().contains("连接开票系统不成功,请检查系统！"));
  EXPECT_EQ(mark(issueRow), "0");
  EXPECT_EQ(attempts().size(), before);

  // The system not in use: the ordinary print, no attempt, the row kept
  // listed and the serial left as it is.
  s.QYKPXT = print.QYKPXT = "N";
  print.ZY_BRCYFPDYLX = "N";
  // The connection is still scripted to fail, so getting Retried here shows that the system was
  // not asked. No attempt came of it, and so the old row must not be closed.
  EXPECT_EQ(RetransferKPRow(db(), s, print, {issueRow, 1, "0", "00000101"}), RetransferOutcome::Retried);
  EXPECT_EQ(mark(issueRow), "0");
  EXPECT_EQ(db().scalar("select PJXH00 from ZY_PJSYQK where PJH000 = 501").toString(), "00000101");
  EXPECT_EQ(attempts().size(), before);
  // The fixture's TearDown does not remove the installed link, so it is done here to keep it from
  // later tests in the same run.
  SetInvoicingSystem(nullptr);
}

// Without an instantiation the TEST_P cases above would not run. The parameter behind it is also
// what engine() tells apart in the rollback test.
HIS_INSTANTIATE_DB_TEST(InvoicingLinkTest);

}  // namespace
