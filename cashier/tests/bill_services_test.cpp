// The electronic-bill service and the non-tax platform through their
// stand-ins: the service's state, its results kept on the papers and ranges,
// the field mapping's checks, the uploads; the platform's call with its
// short texts, the monitor caption, the window's accounts, ranges, item codes
// and log, the keeper's right and the synchronisation.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "cashier/ebill_records_service.h"
#include "cashier/ebill_service.h"
#include "cashier/nontax_service.h"
#include "core/base/crypto.h"
#include "core/base/ini_file.h"
#include "core/devices/peer_library.h"
#include "core/session/session_state.h"
#include "testing/db_fixture.h"

using namespace his;
using namespace his::cashier;

namespace {

class BillServicesTest : public his::testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // A skip raised in the base set-up returns from that function alone, so without this check the
    // set-up would go on without a usable database.
    if (IsSkipped()) return;
    // What these calls set is not part of the fixture object and would outlive a test, so both
    // libraries are cleared here and again in TearDown.
    SetEBillLibrary(nullptr);
    SetNonTaxLibrary(nullptr);
    setLoginIni("EBILL", "STANDIN", "ebill.ini");
    setLoginIni("NONTAX", "STANDIN", "nontax.ini");
    // E00000001 is the number the invoice test later expects as the paper's serial; the "0"
    // results stand for success.
    script("ebill.ini", {{"CONNECT", "RESULT", "0"}, {"CALL", "RESULT", "0"}, {"CALL", "BILLNO", "E00000001"},
                         {"BATCH", "RESULT", "0"}});
    script("nontax.ini", {{"SEND", "RESULT", "0"}, {"SEND", "BILLNO", "N00000001"}});
    e.ZY_SFQYXPJJK = "Y";
    e.operatorId = 1001;
    e.billingPoint = "一楼窗口";
    n.NonTaxBillOn = "Y";
    n.operatorId = 1001;
    // The rows hang together by their ids: patient 880001 has stay 880001, which has settlement
    // 8801, which has paper 8801 with serial 0000123. The tests pass these same ids to the
    // services.
    db().exec("insert into BM_BRXXB0 (BRID00, BRXM00) values (880001, '周测试')");
    db().exec("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, XM0000) values (880001, 880001, '0000880001', '周测试')");
    db().exec("insert into ZY_JZB000 (JZDH00, ZYID00, BRID00, XM0000, ZFJE00, PJH000) "
              "values (8801, 880001, 880001, '周测试', 88.5, 8801)");
    db().exec("insert into ZY_PJSYQK (PJH000, PLBH00, PJXH00, JZDH00, PJZT00, FSJKBZ) "
              "values (8801, 3, '0000123', 8801, '0', '0')");
    // The demo cashier's invoice range in use.
    range = db().scalar("select PJLYID from BM_PJLYQK where PJLXBM = 3 and PJSYR0 = 1001 and SYBZ00 = 'Y'").toLongLong();
    db().exec("update BM_PJLYQK set FSJKBZ = '0' where PJLYID = :r", {{":r", range}});
    // Committed so that a rollback inside a test undoes the test's own work and not these rows,
    // and so that a later check for an open transaction sees what the tested call left.
    db().commit();
  }
  void TearDown() override {
    SetEBillLibrary(nullptr);
    SetNonTaxLibrary(nullptr);
    DbTest::TearDown();
  }
  // Each triple is section, key and value. A test changes one answer midway by writing just that
  // triple.
  void script(const QString& file, const std::vector<std::array<QString, 3>>& values) {
    for (const auto& v : values) IniFile::writeValue(QDir(programDir()).filePath(file), v[0], v[1], v[2]);
  }
  // Returns the whole log, or an empty text when the file cannot be opened. A check that a call is
  // absent therefore also passes when no call was ever logged.
  QString calls(const QString& file) const {
    QFile f(QDir(programDir()).filePath(file));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
  QString paper(const char* column) {
    // A column name cannot be a bound value, so it is put into the statement itself; the tests
    // pass literals here.
    return db().scalar(QString("select %1 from ZY_PJSYQK where PJH000 = 8801").arg(column)).toString();
  }

  EBillSettings e;
  NonTaxSettings n;
  qint64 range = 0;
};

// The switch decides first: "N" or empty gives -1 whatever the connection does. "Y" in either case
// and "M" both give 0 once connected, and differ on failure, where "Y" gives 1 and "M" gives 2.
TEST_P(BillServicesTest, TheServicesStateByItsSwitchAndConnection) {
  struct Case {
    const char* flag;
    const char* connect;  // nullptr: no library
    int state;
  };
  const Case cases[] = {{"N", "0", -1}, {"", "0", -1}, {"Y", "0", 0},    {"y", "0", 0},    {"M", "0", 0},
                        {"Y", "5", 1},  {"M", "5", 2}, {"Y", nullptr, 1}, {"M", nullptr, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.flag) + "/" + (c.connect ? c.connect : "missing"));
    // Cleared for each case, so that a missing-library text left by an earlier one cannot satisfy
    // the check below.
    messages.clear();
    setLoginIni("EBILL", "STANDIN", c.connect ? "ebill.ini" : "");
    if (c.connect) script("ebill.ini", {{"CONNECT", "RESULT", c.connect}});
    e.ZY_SFQYXPJJK = c.flag;
    EXPECT_EQ(GetEBillState(db(), e), c.state);
    // The text is due when the library is missing and the switch is on. A refused connection must
    // not claim that the file is absent.
    EXPECT_EQ(messages.texts().contains(QStringLiteral("未找到HisCallBillPrint.dll，请拷贝该文件到应用程序目录下！")),
              c.connect == nullptr && c.state != -1);
  }
  // The last case's settings still hold here, "M" with no library, so the call ends in -1.
  EXPECT_EQ(CallEBillService(db(), e, "0", 0, 880001, 8801, 8801, 0), -1);
}

// A call leaves the service's record in the caller's work; the result is
// stored on the paper by kind.
TEST_P(BillServicesTest, AnInvoiceTakesTheServicesBillNumber) {
  // The number is passed with blanks around it and appears in the log as a bare 0.
  EXPECT_EQ(CallEBillService(db(), e, " 0 ", kEBillInvoice, 880001, 8801, 8801, 0), 0);
  EXPECT_TRUE(calls("ebill_calls.txt").contains("PCallBillService||一楼窗口|0|1|1001|880001|8801|8801|0|0"));
  // The number given is "0", yet the paper ends up with E00000001, so the serial comes from the
  // record that the call before it left in the same transaction.
  EXPECT_EQ(SaveEBillResult(db(), "0", "N", kEBillInvoice, 880001, 8801, 8801, 0), 1);
  EXPECT_TRUE(db().inTransaction());  // "N": the caller commits
  db().commit();
  EXPECT_EQ(paper("PJXH00"), "E00000001");
  EXPECT_EQ(paper("FSJKBZ"), "1");
  EXPECT_EQ(db().scalar("select count(*) from ZY_PJFSFP").toInt(), 0);  // the paper has no item lines

  // A refusal is the caller's to undo: the service's row goes with it.
  script("ebill.ini", {{"CALL", "RESULT", "3"}, {"CALL", "ERROR", "票据已作废"}});
  EXPECT_EQ(CallEBillService(db(), e, "E00000001", kEBillVoid, 880001, 8801, 8801, 0), 3);
  db().rollback();
  // The one row left is that of the first call, committed above; the refused call's row went with
  // the rollback.
  EXPECT_EQ(db().scalar("select count(*) from ZY_PJFSXX").toInt(), 1);
}

TEST_P(BillServicesTest, SavingTheResultByKind) {
  // Stands for a service record whose returned number is E77, so the cases can tell a serial taken
  // from it from the paper's own 0000123.
  db().exec("insert into ZY_PJFSXX (ID0000, JKLXBH, FSZT00, BRID00, JZDH00, PJH000, FHPJH0) "
            "values (1, '0', '1', 880001, 8801, 8801, 'E77')");
  db().commit();
  // The last three members are the expected outcome: the paper's serial, then FSJKBZ on the paper
  // and on the range.
  struct Case {
    int kind;
    const char* number;
    const char* serial;
    const char* paperFlag;
    const char* rangeFlag;
  };
  // A settled invoice with number "0" takes E77 from the record, while one with its own number
  // keeps 0000123; both set the paper's flag to 1. An emergency invoice sets 3 and a void sets 2.
  // Issuing or recalling a range leaves the paper alone and sets the range's flag to 1 or 2. The
  // blank and emergency voids change neither.
  const Case cases[] = {
      {kEBillInvoice, "0", "E77", "1", "0"},          {kEBillInvoice, "0000123", "0000123", "1", "0"},
      {kEBillEmergencyInvoice, "0", "E77", "3", "0"}, {kEBillReprint, "0000123", "0000123", "1", "0"},
      {kEBillVoid, "0000123", "0000123", "2", "0"},   {kEBillIssueRange, "", "0000123", "0", "1"},
      {kEBillRecallRange, "", "0000123", "0", "2"},   {kEBillBlankVoid, "0000123", "0000123", "0", "0"},
      {kEBillEmergencyVoid, "0", "0000123", "0", "0"}, {kEBillEmergencyBlankVoid, "0", "0000123", "0", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // Each case starts from the same serial and flags, as the one before may have changed them.
    db().exec("update ZY_PJSYQK set PJXH00 = '0000123', FSJKBZ = '0' where PJH000 = 8801");
    db().exec("update BM_PJLYQK set FSJKBZ = '0' where PJLYID = :r", {{":r", range}});
    db().commit();
    SaveEBillResult(db(), c.number, "Y", c.kind, 880001, 8801, 8801, range);
    // "Y" makes the function commit by itself, where "N" in the test above left that to the
    // caller.
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(paper("PJXH00"), c.serial);
    EXPECT_EQ(paper("FSJKBZ"), c.paperFlag);
    EXPECT_EQ(db().scalar("select FSJKBZ from BM_PJLYQK where PJLYID = :r", {{":r", range}}).toString(), c.rangeFlag);
  }
  // No bill number from the service yet: the paper stays as it is.
  db().exec("update ZY_PJFSXX set FHPJH0 = ' ' where ID0000 = 1");
  db().exec("update ZY_PJSYQK set FSJKBZ = '0' where PJH000 = 8801");
  db().commit();
  SaveEBillResult(db(), "0", "Y", kEBillInvoice, 880001, 8801, 8801, 0);
  EXPECT_EQ(paper("FSJKBZ"), "0");
}

TEST_P(BillServicesTest, TheMappingIsCheckedInOrderAndKept) {
  // A complete mapping with id 0, which saving treats as new. Each case copies it and blanks
  // something.
  const EBillFieldMapping full{0, "chrgDetail", "payer", "交款人", "数字型", "VW_SF_FP0000", false, "3"};
  struct Case {
    std::function<void(EBillFieldMapping&)> blank;
    const char* refusal;
  };
  // Some cases blank two fields at once to fix the order of the checks: with section and field
  // both missing, the section's text is the one returned. A field holding blanks alone counts as
  // missing too.
  const Case cases[] = {
      {[](EBillFieldMapping& m) { m.section = " "; m.field.clear(); }, "票据编号不能为空！"},
      {[](EBillFieldMapping& m) { m.field = " "; m.order.clear(); }, "字段编号不能为空！"},
      {[](EBillFieldMapping& m) { m.name.clear(); m.source.clear(); }, "字段名称不能为空！"},
      {[](EBillFieldMapping& m) { m.typeName.clear(); }, "字段类型不能为空！"},
      {[](EBillFieldMapping& m) { m.source = "  "; }, "字段来源不能为空！"},
      {[](EBillFieldMapping& m) { m.order = " "; }, "排序序号不能为空！"},
      {[](EBillFieldMapping&) {}, ""},
  };
  for (const Case& c : cases) {
    EBillFieldMapping m = full;
    c.blank(m);
    EXPECT_EQ(EBillMappingRefusal(m), QString::fromUtf8(c.refusal));
  }
  // The returned id is needed later to change and delete the same row. The list shows names beside
  // the stored codes, such as 否 for a mapping that is not sent.
  const qint64 id = SaveEBillMapping(db(), full);
  QList<QVariantMap> rows = EBillMappings(db());
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0].value("PJMC00").toString(), "收费项目明细内容");
  EXPECT_EQ(rows[0].value("ZDLXMC").toString(), "数字型");
  EXPECT_EQ(rows[0].value("SFFSMC").toString(), "否");
  EBillFieldMapping changed = full;
  // With the id set, saving changes the existing row, so the list still has one entry. The type
  // name 字符型 is stored as code "0".
  changed.id = id;
  changed.sent = true;
  changed.typeName = "字符型";
  SaveEBillMapping(db(), changed);
  rows = EBillMappings(db());
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0].value("SFFS00").toString(), "1");
  EXPECT_EQ(rows[0].value("ZDLX00").toString(), "0");
  // The source names a view and nothing else.
  changed.source = "VW_SF_FP0000 where 1=1";
  EXPECT_THROW(SaveEBillMapping(db(), changed), DbError);
  // Deleting this one id empties the list, which also shows that the refused save added no row.
  DeleteEBillMapping(db(), id);
  EXPECT_TRUE(EBillMappings(db()).isEmpty());
}

TEST_P(BillServicesTest, EmergencyBillsAreUploadedInListOrder) {
  // Records 11 to 13 carry interface "1" and record 14 carries "12", so a filter on "1" must leave
  // 14 out.
  for (int id : {11, 12, 13, 14})
    db().exec("insert into ZY_PJFSXX (ID0000, JKLXBH, FSZT00, BRID00, JZDH00, PJH000, CZRQ00, CZYXM0) "
              "values (:id, :k, '1', 880001, 8801, 8801, '20261215', '王收费')",
              {{":id", id}, {":k", id == 14 ? "12" : "1"}});
  db().commit();
  EBillRecordFilter f{"20261215", "20261215", "王收费", "1"};
  QList<qint64> ids;
  for (const QVariantMap& m : EBillSendRecords(db(), f)) ids << m.value("ID0000").toLongLong();
  // Asserted, as the rest of the test uploads exactly these ids in this order.
  ASSERT_EQ(ids, (QList<qint64>{11, 12, 13}));
  // An empty operator name and an empty interface put no limit on the list, so record 14 is
  // counted as well.
  EXPECT_EQ(EBillSendRecords(db(), {"20261215", "20261215", "", ""}).size(), 4);

  // The service unreachable: refused, nothing sent.
  script("ebill.ini", {{"CONNECT", "RESULT", "9"}});
  EXPECT_TRUE(UploadEBills(db(), e, ids, "1").refused);
  EXPECT_FALSE(calls("ebill_calls.txt").contains("PBatchCallBillService"));
  // State 1 is the one that switch "Y" gives when the connection fails; the refusal happens before
  // any batch call is logged.
  EXPECT_EQ(CallBillInfo().BillState, 1);

  script("ebill.ini", {{"CONNECT", "RESULT", "0"}});
  const EBillUpload up = UploadEBills(db(), e, ids, "1");
  EXPECT_FALSE(up.refused);
  EXPECT_EQ(up.result, 0);
  // The ids go out as one comma-separated text in the order of the list.
  EXPECT_TRUE(calls("ebill_calls.txt").contains("PBatchCallBillService||一楼窗口|4|1|1001|11,12,13"));
  // The same filter found three records before the upload, so records sent with success drop out
  // of the list.
  EXPECT_TRUE(EBillSendRecords(db(), f).isEmpty());
  EXPECT_EQ(EBillUploadKind("12"), 6);
  EXPECT_EQ(EBillUploadKind("13"), 7);
}

// --- the non-tax platform ---------------------------------------------------------------

TEST_P(BillServicesTest, ThePlatformsCallAndItsShortTexts) {
  // The bar inside the text is part of it: the part after it, 0000123, is what the view shows as
  // FPXH00 once the call is committed.
  NonTaxCallRecord call;
  call.Code = kNonTaxPrintY;
  call.Text = "正常结算打印|0000123";
  call.StayId = 880001;
  call.SettlementNo = 8801;
  EXPECT_EQ(SendNonTaxBill(db(), n, call), 0);
  EXPECT_EQ(call.Reply1, "N00000001");
  db().commit();
  EXPECT_TRUE(calls("nontax_calls.txt").contains("His_NonTax_Send_ZY|1001|0|880001|8801|100048|正常结算打印|0000123|Y"));
  EXPECT_EQ(db().scalar("select FPXH00 from VW_ZY_FSFP00 where JKLXMC = '住院票据打印'").toString(), "0000123");

  // Long texts are cut between characters at 255 bytes; a text the code page
  // cannot carry is refused.
  call.Text = QString(200, QChar(0x4E2D));
  EXPECT_EQ(SendNonTaxBill(db(), n, call), 0);
  db().commit();
  // At two bytes a character, 127 of them take 254 bytes and one more would make 256, so 127 of
  // the 200 remain.
  EXPECT_TRUE(calls("nontax_calls.txt").contains("|" + QString(127, QChar(0x4E2D)) + "|Y\n"));
  call.Text = QString::fromUtf8("作废|\xF0\x9F\x98\x80");
  // The emoji has no place in the code page, so the call ends in -1 with a message instead of
  // sending an altered text.
  EXPECT_EQ(SendNonTaxBill(db(), n, call), -1);
  EXPECT_FALSE(messages.texts().isEmpty());

  script("nontax.ini", {{"SEND", "RESULT", "7"}, {"SEND", "ERROR", "票据号不存在"}});
  call.Text = "取消结算作废|0000123";
  call.Code = kNonTaxVoid;
  // The platform's own result code is passed through unchanged, and its text is kept in the record
  // that was handed in.
  EXPECT_EQ(SendNonTaxBill(db(), n, call), 7);
  EXPECT_EQ(call.ErrorText, "票据号不存在");
  // Drops the refused call's work before the next part of the test.
  db().rollback();

  // With no script file the library counts as missing: the call ends in -1, as for an unsendable
  // text, but with its own message.
  setLoginIni("NONTAX", "STANDIN", "");
  EXPECT_EQ(SendNonTaxBill(db(), n, call), -1);
  EXPECT_TRUE(messages.texts().contains("未找到HisQtwNonTax.dll请拷贝该文件到应用程序目录下！"));
}

// Switch "N" or empty leaves the caption as it is. With "Y" or "M" the monitor's state is
// appended, depending on whether its process is found.
TEST_P(BillServicesTest, TheMonitorCaption) {
  EXPECT_EQ(GetNonTaxMonitorText("结算", "N"), "结算");
  EXPECT_EQ(GetNonTaxMonitorText("结算", ""), "结算");
  EXPECT_EQ(GetNonTaxMonitorText("结算", "Y"), "结算-->非税医疗票据监管系统[未启动]");
  // Started under a full path, its name in another case: it runs.
  QTemporaryDir dir;
  const QString program = QDir(dir.path()).filePath("医疗票据监管系统.EXE");
  // A copy of the system's sleep program serves as the monitor, since what matters is the name of
  // the running file. Its extension is in capitals to show that case is ignored.
  ASSERT_TRUE(QFile::copy("/bin/sleep", program));
  QProcess monitor;
  monitor.start(program, {"30"});
  // The caption depends on a live process, so the test waits for it to start before asking.
  ASSERT_TRUE(monitor.waitForStarted());
  EXPECT_EQ(GetNonTaxMonitorText("结算", "M"), "结算-->非税医疗票据监管系统[启动]");
  // The program is ended and waited for while its directory still exists; the temporary directory
  // is removed when the test leaves its scope.
  monitor.kill();
  monitor.waitForFinished();
}

TEST_P(BillServicesTest, TheWindowsPagesKeepAccountsRangesAndCodes) {
  // Accounts: the password stored enciphered, never listed; empty keeps it.
  EXPECT_EQ(NonTaxAccounts(db(), false, 1001).size(), 1);
  // The flag widens the list from the operator's own account to those of others as well.
  EXPECT_GT(NonTaxAccounts(db(), true, 1001).size(), 1);
  SaveNonTaxAccount(db(), 1001, " fs1001 ", "platform-pass-3");
  const QString stored = db().scalar("select FPPWD0 from BM_YGBM00 where YGBH00 = 1001").toString();
  EXPECT_NE(stored, "platform-pass-3");
  // Asserted because the next line reads the decoded value, which would not exist if decoding
  // failed.
  ASSERT_TRUE(DecodeStoredValue(stored));
  EXPECT_EQ(DecodeStoredValue(stored)->text, "platform-pass-3");
  const QVariantMap row = NonTaxAccounts(db(), false, 1001).value(0);
  // The user name was saved with blanks around it and comes back trimmed. FPMMBZ tells that a
  // password is held without the list carrying the password column.
  EXPECT_EQ(row.value("FPUSER").toString(), "fs1001");
  EXPECT_EQ(row.value("FPMMBZ").toString(), "Y");
  EXPECT_FALSE(row.contains("FPPWD0"));
  SaveNonTaxAccount(db(), 1001, "fs1001b", "");
  // Compared with the stored text itself, so even enciphering the same password anew would have to
  // give an identical value to pass.
  EXPECT_EQ(db().scalar("select FPPWD0 from BM_YGBM00 where YGBH00 = 1001").toString(), stored);

  // Ranges and item codes.
  ASSERT_EQ(NonTaxRanges(db(), false, 1001).size(), 1);
  // Here range is still the fixture's id; the variable declared on the next line hides it for the
  // rest of the test.
  SaveNonTaxRange(db(), range, " 01 ", " 医疗票据 ", " REG-9 ");
  const QVariantMap range = NonTaxRanges(db(), false, 1001).value(0);
  EXPECT_EQ(range.value("FSZCH0").toString(), "REG-9");
  EXPECT_TRUE(NonTaxRanges(db(), false, 4242).isEmpty());
  const qint64 item = NonTaxInvoiceItems(db()).value(0).value("FPXMID").toLongLong();
  SaveNonTaxItemCode(db(), item, " ABC ");
  // " ABC " is stored as "abc": the code is trimmed and put in lower case.
  EXPECT_EQ(db().scalar("select KPXMMC from BM_FPXM00 where FPXMID = :i", {{":i", item}}).toString(), "abc");

  // The log: a typed "%" stays a wildcard; the interface by its name.
  NonTaxCallRecord call;
  call.Code = kNonTaxPrintY;
  call.Text = "正常结算打印|0000123";
  call.StayId = 880001;
  call.SettlementNo = 8801;
  SendNonTaxBill(db(), n, call);
  call.Code = kNonTaxVoid;
  call.Text = "取消结算作废|0000123";
  SendNonTaxBill(db(), n, call);
  // The log now holds two calls, one print and one void, which the counts below rest on.
  db().commit();
  // The day is asked of the database, so the filter does not depend on the clock of the machine
  // running the test.
  const QString today = db().scalar("select SERVER_DATE() from DUAL").toString();
  struct Case {
    const char* name;
    const char* interfaceName;
    int rows;
  };
  // An empty name with 全部 finds both calls, and so does 周%试, as the sign matches the character
  // between. 李 finds none. The interface for voiding used papers finds the one void, and the one
  // for blank papers finds nothing.
  for (const Case& c : {Case{"", "全部", 2}, Case{"周", "全部", 2}, Case{"周%试", "全部", 2}, Case{"李", "全部", 0},
                        Case{"", "已使用票据作废", 1}, Case{"", "空白票据作废", 0}}) {
    SCOPED_TRACE(c.name);
    NonTaxLogFilter f{c.name, today, today, "", c.interfaceName};
    EXPECT_EQ(NonTaxLog(db(), f).size(), c.rows);
  }
  const qint64 id = NonTaxLog(db(), {"", today, today, "", "全部"}).value(0).value("ID0000").toLongLong();
  EXPECT_EQ(NonTaxLogDetails(db(), id).size(), 3);
}

TEST_P(BillServicesTest, EveryCashierNeedsTheKeepersRight) {
  // Checked before the grant, so that the true result at the end can be put down to the inserted
  // row.
  EXPECT_FALSE(HoldsNonTaxKeeperRight(db(), "5", 1001));
  const QString module = db().scalar("select MKDM00 from XT_XTMK00 where XTDM00 = '5' and MKNBMC = 'Action_XT_PJGL00'")
                             .toString();
  // An empty module code would make the insert below grant nothing, and the last check would fail
  // for an unrelated reason.
  ASSERT_FALSE(module.isEmpty());
  // The grant names '02' and not the operator, so operator 1001 gets the right through it and not
  // through a row of their own.
  db().exec("insert into XT_ZBQX00 (ZBDM00, XTDM00, MKDM00) values ('02', '5', :m)", {{":m", module}});
  db().commit();
  EXPECT_TRUE(HoldsNonTaxKeeperRight(db(), "5", 1001));
}

// The synchronisation is kept only when the platform confirms it.
TEST_P(BillServicesTest, TheSyncCommitsOnSuccessOnly) {
  // Unlike SendNonTaxBill, whose callers commit themselves, the synchronisation ends its own
  // transaction.
  EXPECT_EQ(SyncNonTaxRegistrations(db(), n, QString::number(range)), 0);
  EXPECT_FALSE(db().inTransaction());
  EXPECT_EQ(db().scalar("select count(*) from ZY_FSFP00 where JKLXBH = '100020' and PJLYID = :r", {{":r", range}}).toInt(), 1);
  script("nontax.ini", {{"SEND", "RESULT", "2"}, {"SEND", "ERROR", "平台维护中"}});
  EXPECT_EQ(SyncNonTaxRegistrations(db(), n, ""), 2);
  EXPECT_EQ(NonTaxCallInfo().ErrorText, "平台维护中");
  // Still the one row of the first run: the record of the refused run was undone.
  EXPECT_EQ(db().scalar("select count(*) from ZY_FSFP00").toInt(), 1);
  // The second run passed an empty range id, seen as the empty field before "Y". The request did
  // reach the platform, though its record was not kept.
  EXPECT_TRUE(calls("nontax_calls.txt").endsWith("|100020||Y\n"));
}


// A service that keeps the caller's open work waiting is given up after
// PEERWAIT: said, and the caller's rollback leaves nothing of the call.
TEST_P(BillServicesTest, AServiceThatDoesNotAnswerWithinTheWaitIsGivenUp) {
  setLoginIni("MAIN", "PEERWAIT", "1");
  script("ebill.ini", {{"CALL", "WAIT", "2"}});
  script("nontax.ini", {{"SEND", "WAIT", "2"}});
  db().exec("update ZY_PJSYQK set FSJKBZ = '0' where PJH000 = 8801");  // the caller's open work
  EXPECT_EQ(CallEBillService(db(), e, "0", kEBillVoid, 880001, 8801, 8801, 0), kPeerNoAnswer);
  EXPECT_TRUE(messages.sawText("新财政发票服务在1秒内没有应答"));
  // This call is made while the caller's update is still open, just as the one before it was.
  NonTaxCallRecord call;
  call.Code = kNonTaxVoid;
  call.Text = "取消结算作废|0000123";
  EXPECT_EQ(SendNonTaxBill(db(), n, call), kPeerNoAnswer);
  EXPECT_TRUE(call.ErrorText.startsWith("非税平台在1秒内没有应答"));
  db().rollback();
  // Zero rows after the rollback in both tables show that neither unanswered call had committed
  // its record apart from the caller's work.
  EXPECT_EQ(db().scalar("select count(*) from ZY_PJFSXX").toInt(), 0);
  EXPECT_EQ(db().scalar("select count(*) from ZY_FSFP00").toInt(), 0);
}

// Tests written with TEST_P run for the parameters an instantiation supplies; without this line
// none of the bodies above would run.
HIS_INSTANTIATE_DB_TEST(BillServicesTest);

}  // namespace
