// The bank terminal: the record's layout, the amount conversions, the
// in-process terminal stand-in, the ledger checks of the amount dialog on
// both engines, the transaction record file and the ledger query.
#include <QToolButton>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTimer>

#include "core/base/app_paths.h"
#include "core/base/ini_file.h"
#include "core/session/session_state.h"
#include "insurance/devices/bank_pos_form.h"
#include "insurance/devices/bank_pos_ledger_form.h"
#include "insurance/devices/bank_pos_record.h"
#include "insurance/devices/bank_pos_service.h"
#include "insurance/devices/bank_pos_terminal.h"
#include "printing/print_grid_form.h"
#include "testing/db_fixture.h"

namespace his::insurance {
namespace {

// Formatting yields cents, zero-padded on the left to the width asked for. Decimals past the
// second are dropped, not rounded: "12.345" gives 1234 cents, and a bare trailing point as in
// "12." counts as no decimals.
TEST(POSAmounts, FormatAndParse) {
  const std::pair<QString, QString> formats[] = {
      {"12.3", "000000001230"}, {"12", "000000001200"}, {"0.5", "000000000050"},
      {"12.345", "000000001234"}, {"12.", "000000001200"}, {"300.00", "000000030000"},
  };
  for (const auto& [in, out] : formats) EXPECT_EQ(FormatPOSAmount(in, 12), out) << in.toStdString();
  // Parsing reads the digits as cents whatever their length, so "5" is 0.05 and "1230" equals its
  // padded form. Empty input gives "0", without decimals.
  const std::pair<QString, QString> parses[] = {
      {"", "0"}, {"5", "0.05"}, {"000000001230", "12.30"}, {"000000030000", "300.00"}, {"1230", "12.30"},
  };
  for (const auto& [in, out] : parses) EXPECT_EQ(ParsePOSAmount(in), out) << in.toStdString();
}

// Walks the field table in order, carrying the end of the previous field. Each offset must equal
// that end and the last end must equal the record size, so changing one width means moving every
// later offset.
TEST(POSRecordLayout, FieldsSitAtTheirOffsetsAndEndWithAZeroByte) {
  int end = 0;
  for (const POSField& f : POSFields()) {
    EXPECT_EQ(f.offset, end) << f.name;  // no gaps, no overlaps
    end = f.offset + f.width;
  }
  EXPECT_EQ(end, POSRecord::kSize);

  POSRecord r;
  // Blanks make untouched bytes visible: whatever is no longer a blank afterwards was written by
  // setField.
  r.bytes().fill(' ');
  r.setField("SKLSH0", "12");
  // SKLSH0 covers bytes 14 to 19. The explicit length 3 is needed because a QByteArray made from
  // the bare literal would end before the zero byte.
  EXPECT_EQ(r.bytes().mid(14, 3), QByteArray("12\0", 3));  // shorter: a zero byte after it
  EXPECT_EQ(r.field("SKLSH0"), "12");
  r.setField("SKLSH0", "1234567");                          // cut to the width
  EXPECT_EQ(r.bytes().mid(14, 6), QByteArray("123456"));
  // Byte 20 belongs to the next field. It is still a blank, so a value filling all six bytes gets
  // no zero byte written behind it.
  EXPECT_EQ(r.bytes().at(20), ' ');
  // The name has twelve characters, 24 bytes in GBK. Only the first 16 bytes fit, and reading them
  // back decodes to whole characters.
  r.setField("FKHMC0", "中国工商银行股份有限公司");           // 16 bytes of GBK: eight characters
  EXPECT_EQ(r.field("FKHMC0"), "中国工商银行股份");
  r.setField("CWSM00", "余额不足");
  EXPECT_EQ(r.field("CWSM00"), "余额不足");
  r.clearResponse();
  EXPECT_EQ(r.field("FKHMC0"), "");
  EXPECT_EQ(r.field("SKLSH0"), "123456");  // the request stays
}

TEST(POSRecordLayout, RequestFieldsByType) {
  // All values but the type are filled in, so a field found empty below was left out by
  // FillPOSRequest and not merely given nothing.
  POSRequest q{"", "000000001230", "000101", "000202", "0305", "030500000001", "1001", "10.0.0.8"};
  struct Case {
    QString type;
    QStringList filled;
  };
  const Case cases[] = {
      {"00", {"JYLX00", "SKJE00", "CZY000", "KTH000"}},
      {"01", {"JYLX00", "SKJE00", "SKLSH0", "SKZDH0", "CZY000", "KTH000"}},
      {"02", {"JYLX00", "SKJE00", "SKLSH0", "SKRQ00", "SKCKH0", "CZY000", "KTH000"}},
      {"03", {"JYLX00", "CZY000", "KTH000"}},
      {"04", {"JYLX00", "SKLSH0", "SKZDH0", "CZY000", "KTH000"}},
  };
  for (const Case& c : cases) {
    // A fresh record for each type keeps fields filled for the previous type from counting for
    // this one.
    POSRecord r;
    q.type = c.type;
    FillPOSRequest(r, q);
    // Checks both directions: listed fields must be filled and unlisted ones empty. Type "03", for
    // instance, must leave SKJE00 empty although the request carries an amount.
    for (const char* name : {"JYLX00", "SKJE00", "SKLSH0", "SKZDH0", "SKRQ00", "SKCKH0", "CZY000", "KTH000"})
      EXPECT_EQ(!r.field(name).isEmpty(), c.filled.contains(name)) << c.type.toStdString() << " " << name;
  }
}

// Fixture that sends bank requests to a scripted terminal inside the process. The script sits in a
// temporary folder, so each test writes just the keys it needs, and message boxes are recorded
// instead of shown.
class BankTerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    his::testing::ensureApplication();
    SetMessagePresenter(&messages);
    script = dir.filePath("pos.ini");
    terminal = std::make_unique<StandInBankTerminal>(script);
    // The fixed clock makes the transaction date predictable: 5 March comes back as "0305", which
    // the tests compare and pass on to refunds.
    terminal->clock = [] { return QDateTime(QDate(2026, 3, 5), QTime(10, 20, 30)); };
    // Only the raw pointer is handed over; the fixture keeps ownership, so the pointer must be
    // withdrawn before the fixture is destroyed.
    SetBankTerminal(terminal.get());
  }
  // Runs while the members are still alive. Without it the global terminal and presenter pointers
  // would dangle once the fixture is gone.
  void TearDown() override {
    SetBankTerminal(nullptr);
    SetMessagePresenter(nullptr);
  }
  // Sends one transaction the way the program does: fill the request, then CallBankPos, which puts
  // the answer into the same record. The returned record therefore holds request and response, and
  // a later void or refund can take its numbers from it.
  POSRecord run(const QString& type, const QString& amount, const QString& mis = {}, const QString& trace = {},
                const QString& date = {}, const QString& ref = {}) {
    POSRecord r;
    FillPOSRequest(r, {type, FormatPOSAmount(amount), mis, trace, date, ref, "1001", "10.0.0.8"});
    result = CallBankPos(r);
    return r;
  }
  QTemporaryDir dir;
  QString script;
  std::unique_ptr<StandInBankTerminal> terminal;
  his::testing::RecordingPresenter messages;
  int result = 0;
};

// Follow-up transactions find their sale by the numbers in its response: the void passes MISLSH
// and ZDLSH0, the refund passes MISLSH, the date and XTCKH0.
TEST_F(BankTerminalTest, ApprovedSaleThenVoidAndRefundFindIt) {
  // The card has 19 digits; the response keeps the first six and the last four and puts nine stars
  // between them.
  IniFile::writeValue(script, "SCRIPT", "CARD", "6222021234567890123");
  const POSRecord sale = run("00", "300");
  EXPECT_EQ(sale.responseCode(), "00");
  EXPECT_EQ(ParsePOSAmount(sale.field("JYJE00")), "300.00");
  EXPECT_EQ(sale.field("PBHKH0"), "622202*********0123");  // only the masked number
  EXPECT_EQ(sale.field("JYRQ00"), "0305");
  EXPECT_FALSE(sale.field("XTCKH0").isEmpty());

  // A void one cent off is declined by the terminal too; the exact one passes.
  EXPECT_EQ(run("01", "299.99", sale.field("MISLSH"), sale.field("ZDLSH0")).responseCode(), "64");
  // A second sale is voided so that the first one, whose void was declined, is still open for the
  // refunds below.
  const POSRecord second = run("00", "50");
  const POSRecord voided = run("01", "50", second.field("MISLSH"), second.field("ZDLSH0"));
  EXPECT_EQ(voided.responseCode(), "00");
  EXPECT_EQ(voided.field("YZDLSH"), second.field("ZDLSH0"));

  // Refunds add up against the sale of 300: 250 is accepted, and a further 100 would make 350, so
  // it is declined with "61".
  const POSRecord refund = run("02", "250", sale.field("MISLSH"), {}, sale.field("JYRQ00"), sale.field("XTCKH0"));
  EXPECT_EQ(refund.responseCode(), "00");
  EXPECT_EQ(refund.field("YXTCKH"), sale.field("XTCKH0"));
  const POSRecord tooMuch = run("02", "100", sale.field("MISLSH"), {}, sale.field("JYRQ00"), sale.field("XTCKH0"));
  EXPECT_EQ(tooMuch.responseCode(), "61");
  // No sale carries this reference, so the terminal answers "25" whatever the amount.
  EXPECT_EQ(run("02", "1", "999999", {}, "0305", "nothing").responseCode(), "25");
}

TEST_F(BankTerminalTest, DeclineAndSilence) {
  // NEXT is a queue with one entry used per call, in order. CODE and CWSM00 supply the code and
  // the text of the declined answer.
  IniFile::writeValue(script, "SCRIPT", "NEXT", "decline,approve,silent");
  IniFile::writeValue(script, "SCRIPT", "CODE", "51");
  IniFile::writeValue(script, "SCRIPT", "CWSM00", "余额不足");
  const POSRecord declined = run("00", "10");
  EXPECT_EQ(declined.responseCode(), "51");
  EXPECT_EQ(declined.field("CWSM00"), "余额不足");
  // The same record again, unanswered: its response is empty, never the
  // earlier "00".
  POSRecord r = run("00", "10");
  EXPECT_EQ(r.responseCode(), "00");
  // The record goes out again still holding the approved answer of the call before. If that stayed
  // in place when the terminal is silent, the caller would take an unanswered sale for an approved
  // one.
  CallBankPos(r);
  EXPECT_EQ(r.responseCode(), "");
  // The whole response part, from kResponseOffset to the end of the record, must be zero bytes and
  // not just the response code.
  EXPECT_EQ(r.response(), QByteArray(POSRecord::kSize - POSRecord::kResponseOffset, '\0'));
  // The script is used up: the next one is approved.
  EXPECT_EQ(run("00", "10").responseCode(), "00");
}

TEST_F(BankTerminalTest, MissingLibrary) {
  // With no terminal set, the call depends on the configured library, which this empty folder does
  // not provide.
  SetBankTerminal(nullptr);
  setProgramDir(dir.path());  // a program folder whose Login.INI names no terminal
  POSRecord r;
  // Plants an approval in advance: the failed call must return -1 and also wipe this "00", in case
  // a caller looks only at the response code.
  r.setResponse(QByteArray("00"));
  FillPOSRequest(r, {"00", FormatPOSAmount("10"), {}, {}, {}, {}, "1001", "10.0.0.8"});
  EXPECT_EQ(CallBankPos(r), -1);
  EXPECT_EQ(r.responseCode(), "");
  EXPECT_EQ(messages.texts(), QStringList{"未找到BankPos.dll，请拷贝该文件到应用程序目录下！"});
  // The program folder is shared by the whole process and this one is deleted with the fixture, so
  // the setting must not outlive the test.
  setProgramDir(QString());
}

TEST_F(BankTerminalTest, RecordFileOfASale) {
  const POSRecord sale = run("00", "12.3");
  const QDateTime at(QDate(2026, 3, 5), QTime(10, 20, 30));
  // Records are grouped in one folder per month. In the file name the slash of the patient's name
  // becomes an underscore, since it would otherwise act as a folder separator, and the time uses
  // full-width colons because Windows allows no plain ones.
  const QString path = WritePOSRecordFile(dir.path(), sale, {"张/三", "501", "A1001", "王收费"}, at);
  EXPECT_EQ(path, dir.filePath("2026年03月Pos交易记录/2026-03-05 10：20：30(张_三_消费).txt"));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The file is GBK text with CRLF line ends, so it has to be decoded before it can be split and
  // compared.
  QStringDecoder dec("GBK");
  const QStringList lines = QString(dec(f.readAll())).split("\r\n");
  EXPECT_EQ(lines[0], "交易类型=消费");
  // The value is filled with trailing blanks, which belong to the expected line.
  EXPECT_EQ(lines[3], "住院号=A1001       ");
  // Amounts are written in readable form: the record's 000000001230 appears as 12.30.
  EXPECT_TRUE(lines.contains("SKJE00(刷卡金额)=12.30"));
  EXPECT_TRUE(lines.contains("JYJE00(交易金额)=12.30"));
  EXPECT_TRUE(lines.contains("返回码=00"));
  EXPECT_TRUE(lines.contains("PBHKH0(屏蔽后的卡号)=" + sale.field("PBHKH0")));
  // Another record of the same second keeps the first one.
  const QString again = WritePOSRecordFile(dir.path(), sale, {"张/三", "501", "A1001", "王收费"}, at);
  EXPECT_NE(again, path);
  EXPECT_TRUE(QFile::exists(path));
  // A record of type "03" gets no file, which the empty path reports.
  POSRecord balance;
  balance.setField("JYLX00", "03");
  EXPECT_TRUE(WritePOSRecordFile(dir.path(), balance, {}, at).isEmpty());
}

// --- the ledger checks -----------------------------------------------------------

POSCheckInput check(const QString& type, const QString& amount, const QString& mis = {}, const QString& trace = {},
                    const QString& date = {}, const QString& reference = {}) {
  // The patient is fixed at 501, the same BRID00 that ledgerRow writes, so the checks can find the
  // test's rows.
  POSCheckInput in;
  in.type = type;
  in.patientId = 501;
  in.amount = amount;
  in.mis = mis;
  in.trace = trace;
  in.date = date;
  in.reference = reference;
  return in;
}

// Fixture for everything that reads the ledger table. Its helpers write the rows, system
// parameters and cash balance that the checks look up, so a test states its whole starting
// position itself.
class POSLedgerTest : public his::testing::DbTest {
 protected:
  // Writes one ledger row for patient 501 and stay 9001, with the same amount in JYJE00 and
  // SKJE00. The tests tell rows apart by type ("00" sale, "02" refund) and state: "0" not yet paid
  // in, "1" paid in, "2" voided.
  void ledgerRow(qint64 no, const QString& type, const QString& state, const QString& amount, const QString& mis,
                 const QString& trace, const QString& date, const QString& ref, const QString& skckh = {},
                 const QString& day = "20260305", const QString& time = "10:00:00", const QString& cashier = "王收费") {
    db().exec(
        "insert into ZY_POSLSZ (XTGZH0, BRID00, ZYID00, JYLX00, ZT0000, JYJE00, SKJE00, MISLSH, ZDLSH0, JYRQ00, "
        "XTCKH0, SKCKH0, CZRQ00, CZSJ00, CZYXM0) values (:no, 501, 9001, :t, :s, :a, :a, :m, :z, :d, :r, :sk, :day, :tm, :c)",
        {{":no", no}, {":t", type}, {":s", state}, {":a", amount}, {":m", mis}, {":z", trace}, {":d", date},
         {":r", ref}, {":sk", skckh}, {":day", day}, {":tm", time}, {":c", cashier}});
  }
  // Deletes before inserting so that repeated calls within a test leave one value for the name.
  void setParam(const QString& name, const QString& value) {
    db().exec("delete from XT_XTCS00 where NAME00 = :n", {{":n", name}});
    db().exec("insert into XT_XTCS00 (NAME00, VALUE0) values (:n, :v)", {{":n", name}, {":v", value}});
  }
  // Replaces the patient's balance instead of adding to it, which lets a loop set a new one for
  // each case.
  void cashBalance(const QString& amount) {
    db().exec("delete from ZY_BRZHXX where BRID00 = 501");
    db().exec("insert into ZY_BRZHXX (BRID00, JFLBID, XJYE00) values (501, 2, :a)", {{":a", amount}});
  }
};

TEST_P(POSLedgerTest, SaleLimits) {
  setParam("ZY_YJJFXJZFZDXE", "10");
  setParam("ZY_YJJJKZGXE", "5000");
  // The minimum itself is allowed: 9.99 is refused and 10 passes. Zero gets its own message
  // instead of the one about the minimum.
  const std::pair<QString, QString> cases[] = {
      {"0", "Pos刷卡交易金额错误,请重新输入交易金额!"},
      {"9.99", "Pos刷卡交易金额不能小于系统设置刷卡消费最低金额:10"},
      {"5000.01", "Pos刷卡交易金额不能高于系统设置刷卡消费最高金额:5000"},
      {"10", ""},
  };
  for (const auto& [amount, message] : cases)
    EXPECT_EQ(CheckTransaction(db(), check("00", amount)), message) << amount.toStdString();
  // A limit of 0 means no limit. Taken literally, a maximum of 0 would refuse every sale, yet 0.01
  // must pass here.
  setParam("ZY_YJJFXJZFZDXE", "0");
  setParam("ZY_YJJJKZGXE", "0");
  EXPECT_EQ(CheckTransaction(db(), check("00", "0.01")), "");
}

TEST_P(POSLedgerTest, VoidsOnlyAnOpenSaleOfTheSameAmount) {
  // All four rows carry the same amount, so a refusal of the later ones can only come from their
  // state or type. Row 1 is the one sale that may be voided.
  ledgerRow(1, "00", "0", "300", "000001", "000001", "0305", "R1");
  ledgerRow(2, "00", "1", "300", "000002", "000002", "0305", "R2");
  ledgerRow(3, "00", "2", "300", "000003", "000003", "0305", "R3");
  ledgerRow(4, "02", "0", "300", "000004", "000004", "0305", "R4");
  struct Case {
    QString amount, mis, trace, message;
  };
  // Both serials must match: "000009" with the valid trace "000001" finds nothing. The amount must
  // agree to the cent.
  const Case cases[] = {
      {"300", "000001", "000001", ""},
      {"299.99", "000001", "000001", "撤销的金额和刷卡消费的金额不一致,请重新输入金额!"},
      {"300", "000009", "000001", "在pos交易流水账表中(ZY_POSLSZ)未找到数据,无法做撤销操作!"},
      {"300", "000002", "000002", "该笔交易已缴费无法做撤销操作！"},
      {"300", "000003", "000003", "该笔交易已撤销无法撤销操作！"},
      {"300", "000004", "000004", "该笔交易为退款记录无法操作！"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CheckTransaction(db(), check("01", c.amount, c.mis, c.trace)), c.message) << c.mis.toStdString();
}

TEST_P(POSLedgerTest, RefundsWithinBalanceLimitAndWhatIsLeft) {
  // The refund in row 2 names its sale through SKCKH0 = "R1". Of the 300 sold, 250 is gone, so
  // refunding 50 passes while 100 fails, as 100 + 250 = 350 exceeds 300.
  ledgerRow(1, "00", "1", "300", "000001", "000001", "0305", "R1");
  ledgerRow(2, "02", "1", "250", "000002", "000002", "0305", "R2", "R1");  // already refunded against R1
  ledgerRow(3, "00", "0", "80", "000003", "000003", "0305", "R3");
  ledgerRow(4, "00", "2", "80", "000004", "000004", "0305", "R4");
  cashBalance("1000");
  struct Case {
    const char* name;
    QString amount, mis, ref, limit, balance, message;
  };
  // In the balance and limit cases the 50 would still fit within the sale, so only the condition
  // named can refuse it. The messages show amounts with two decimals, 20.5 as 20.50.
  const Case cases[] = {
      {"the rest", "50", "000001", "R1", "0", "1000", ""},
      {"more than the rest", "100", "000001", "R1", "0", "1000",
       "退款总金额: 本次要退款金额:100.00+已退款金额:250.00 不能高于原刷卡消费的金额:300.00"},
      {"over the cash balance", "50", "000001", "R1", "0", "20.5", "病人账户余额不足,无法做退款操作!账户余额:20.50"},
      {"over the limit", "50", "000001", "R1", "40", "1000", "Pos刷卡交易金额不能高于系统设置退款上限金额:40.00"},
      {"a limit of 0 is none", "50", "000001", "R1", "0", "1000", ""},
      {"a sale not yet paid in", "10", "000003", "R3", "0", "1000", "该笔交易未缴费无法操作,请先缴费后再做退款操作！"},
      {"a voided sale", "10", "000004", "R4", "0", "1000", "该笔交易已撤销无法做退款操作！"},
      {"no such sale", "10", "000001", "R9", "0", "1000", "在pos交易流水账表中(ZY_POSLSZ)未找到数据,无法做退款操作!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Limit and balance are set again for every case, so no case depends on what the one before
    // left behind.
    setParam("ZY_POSSKTKJE", c.limit);
    cashBalance(c.balance);
    EXPECT_EQ(CheckTransaction(db(), check("02", c.amount, c.mis, {}, "0305", c.ref)), c.message);
  }
}

// A reprint is checked by the MIS serial alone; amount and trace stay empty and must not cause a
// refusal.
TEST_P(POSLedgerTest, ReprintNeedsTheSerial) {
  ledgerRow(1, "00", "1", "300", "000001", "000001", "0305", "R1");
  EXPECT_EQ(CheckTransaction(db(), check("04", {}, "000001")), "");
  EXPECT_EQ(CheckTransaction(db(), check("04", {}, "000002")),
            "在pos交易流水账表中(ZY_POSLSZ)未找到数据,无法重打印刷卡单据!");
}

TEST_P(POSLedgerTest, StayTotalOfBookedPaymentsUpToTheLimit) {
  // A stay without ledger rows totals zero; it is not an error.
  EXPECT_EQ(GetStayPOSTotal(db(), Money::fromCents(10000), 9001), Money());
  ledgerRow(1, "00", "1", "300", "000001", "000001", "0305", "R1");
  ledgerRow(2, "00", "1", "0.55", "000002", "000002", "0305", "R2");
  ledgerRow(3, "00", "0", "80", "000003", "000003", "0305", "R3");
  // Only paid-in rows count: 300 + 0.55 = 300.55, without the 80 in state "0". The second argument
  // caps the result, so a limit of 1000.00 leaves 300.55 and a limit of 100.00 returns 100.00.
  EXPECT_EQ(GetStayPOSTotal(db(), Money::fromCents(100000), 9001), Money::fromCents(30055));
  EXPECT_EQ(GetStayPOSTotal(db(), Money::fromCents(10000), 9001), Money::fromCents(10000));
}

TEST_P(POSLedgerTest, LedgerQueryByKindCashierAndTime) {
  // Rows 1 to 5 cover the combinations of type and state that the kinds tell apart. Row 6 adds a
  // voided refund by another cashier and row 7 a sale on the day before.
  ledgerRow(1, "00", "1", "1", "000001", "000001", "0305", "R1", {}, "20260305", "09:00:00");
  ledgerRow(2, "00", "0", "2", "000002", "000002", "0305", "R2", {}, "20260305", "10:00:00");
  ledgerRow(3, "02", "1", "3", "000003", "000003", "0305", "R3", {}, "20260305", "11:00:00");
  ledgerRow(4, "02", "0", "4", "000004", "000004", "0305", "R4", {}, "20260305", "12:00:00");
  ledgerRow(5, "00", "2", "5", "000005", "000005", "0305", "R5", {}, "20260305", "13:00:00");
  ledgerRow(6, "02", "2", "6", "000006", "000006", "0305", "R6", {}, "20260305", "14:00:00", "李收费");
  ledgerRow(7, "00", "1", "7", "000007", "000007", "0304", "R7", {}, "20260304", "23:00:00");
  // Returns the row numbers in the order of the query, so the comparisons check the sorting along
  // with the selection.
  auto rows = [&](POSLedgerFilter f) {
    QStringList out;
    QSqlQuery q = QueryPOSLedger(db(), f);
    while (q.next()) out << q.value("XTGZH0").toString();
    return out;
  };
  POSLedgerFilter all{"20260305", "20260305", "00:00:00", "23:59:59", "", "全部"};
  EXPECT_EQ(rows(all), QStringList({"6", "5", "4", "3", "2", "1"}));  // newest first
  // Each kind is a pair of type and state, except "已撤销", which takes state "2" of either type and
  // so returns refund 6 along with sale 5.
  const std::pair<QString, QStringList> kinds[] = {
      {"已交款", {"1"}}, {"未交款", {"2"}}, {"已退款", {"3"}}, {"未退款", {"4"}}, {"已撤销", {"6", "5"}},
  };
  for (const auto& [kind, expected] : kinds) {
    POSLedgerFilter f = all;
    f.kind = kind;
    EXPECT_EQ(rows(f), expected) << kind.toStdString();
  }
  POSLedgerFilter cashier = all;
  cashier.cashierName = "李收费";
  EXPECT_EQ(rows(cashier), QStringList{"6"});
  // Date and time act together as one moment, from the 4th 22:00 to the 5th 10:30. Row 7 at 23:00
  // on the 4th is inside although 23:00 is later than 10:30, while row 3 at 11:00 on the 5th is
  // outside.
  POSLedgerFilter window{"20260304", "20260305", "22:00:00", "10:30:00", "", "全部"};
  EXPECT_EQ(rows(window), QStringList({"2", "1", "7"}));
  // A typed name is a value, never SQL.
  cashier.cashierName = "x' or '1'='1";
  EXPECT_TRUE(rows(cashier).isEmpty());
}

TEST_P(POSLedgerTest, DialogRefusesUntilTheLedgerAgrees) {
  ledgerRow(1, "00", "0", "300", "000001", "000001", "0305", "R1");
  TFrmMZSF_POS dlg;
  dlg.SetYJJMode("POS撤销");
  dlg.SetBRID00(501);
  // An empty default amount shows as "0" in the edit, which the first click then refuses.
  dlg.SetDefaultAmount("");
  dlg.SetTransType("01");
  EXPECT_EQ(dlg.windowTitle(), "请输入撤销交易金额");
  EXPECT_EQ(dlg.edAmount->text(), "0");
  dlg.btokClick();
  // A zero amount is refused under the caption of the transaction, whereas the refusal that comes
  // from the ledger check appears under "操作提示".
  EXPECT_EQ(messages.texts(), QStringList{"撤销金额输入错误,请重新输入！"});
  EXPECT_EQ(messages.shown.last().caption, "刷卡撤销交易");
  // Takes the serials from a ledger row as the query delivers it. The amount is then overtyped one
  // cent low, so that only the amount disagrees with the ledger.
  dlg.FillFromLedgerRow({{"JYJE00", QVariant("300.0000")}, {"MISLSH", "000001"}, {"ZDLSH0", "000001"}});
  dlg.edAmount->setText("299.99");
  messages.clear();
  dlg.btokClick();
  // A refused click must leave the dialog unaccepted, since the caller goes on to the terminal
  // only with an accepted result.
  EXPECT_EQ(dlg.result(), QDialog::Rejected);
  EXPECT_EQ(messages.texts(), QStringList{"撤销的金额和刷卡消费的金额不一致,请重新输入金额!"});
  EXPECT_EQ(messages.shown.last().caption, "操作提示");
  dlg.edAmount->setText("300");
  messages.clear();
  dlg.btokClick();
  EXPECT_TRUE(messages.shown.isEmpty());
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  // The accepted 300 leaves the dialog as twelve digits of cents, the form in which the request
  // record carries it.
  EXPECT_EQ(dlg.POSRequestAmount, "000000030000");
  EXPECT_EQ(dlg.POSRequestMIS, "000001");
  EXPECT_EQ(dlg.POSRequestPrior, "000001");
}

TEST_P(POSLedgerTest, DialogLayoutAndReprintOutputs) {
  ledgerRow(1, "00", "1", "300", "000001", "000007", "0305", "R1");
  TFrmMZSF_POS dlg;
  dlg.SetBRID00(501);
  dlg.SetDefaultAmount("12.5");
  const std::tuple<QString, QString, int, bool> layouts[] = {
      {"00", "请输入交款刷卡交易金额", 150, false},
      {"01", "请输入撤销交易金额", 240, true},
      {"02", "请输入退款交易金额", 280, true},
      {"04", "重打印pos交易单据", 200, true},
  };
  // One dialog goes through all the types in turn, so each SetTransType must also undo what the
  // previous type hid, enabled or resized.
  for (const auto& [type, caption, height, info] : layouts) {
    dlg.SetTransType(type);
    EXPECT_EQ(dlg.windowTitle(), caption);
    EXPECT_EQ(dlg.height(), height);
    EXPECT_EQ(dlg.btnJYXX->isEnabled(), info);
    // The dialog is never shown, so isVisible would be false for every field; isHidden reports
    // what SetTransType itself has hidden.
    EXPECT_EQ(dlg.edAmount->isHidden(), type == "04");
    EXPECT_EQ(dlg.edReference->isHidden(), type != "02");
  }
  dlg.SetTransType("04");
  dlg.edMIS->setText("000001");
  dlg.edTrace->setText("000007");
  dlg.btokClick();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  // For a reprint the outputs move along by one: POSRequestAmount carries the MIS serial and
  // POSRequestMIS the trace. The two different serials make a mix-up visible.
  EXPECT_EQ(dlg.POSRequestAmount, "000001");
  EXPECT_EQ(dlg.POSRequestMIS, "000007");
}

TEST_P(POSLedgerTest, LedgerWindowLooksUpCashiersAndPrintsThroughTheGridPrinter) {
  his::testing::ensureApplication();
  // The window opens on the current day, so the rows need today's date to appear in it.
  const QDate today = QDate::currentDate();
  const QString day = today.toString("yyyyMMdd");
  ledgerRow(1, "00", "1", "300", "000001", "000001", "0305", "R1", {}, day, "09:00:00");
  ledgerRow(2, "00", "2", "55.5", "000002", "000002", "0305", "R2", {}, day, "10:00:00");
  ledgerRow(3, "00", "0", "80", "000003", "000003", "0305", "R3", {}, day, "11:00:00", "李收费");
  // The session must be filled before the window is created, because the cashier field starts with
  // the operator's name. That filter hides row 3 and leaves two rows.
  Session().OperatorName = "王收费";
  Session().HospitalShortName = "演示医院";
  TFrmMZSF_POSJYCX w;
  w.show();
  EXPECT_EQ(w.edCZY->text(), "王收费");
  EXPECT_EQ(w.model->rowCount(), 2);
  ASSERT_TRUE(w.btnPrint->isEnabled());

  // The cashier field finds cashiers by badge and leaves the name; a doctor is no cashier.
  w.edCZY->InputFieldIndex = svBM;
  EXPECT_TRUE(w.edCZY->LookupUnique("1001"));
  EXPECT_EQ(w.edCZY->text(), "王收费");
  EXPECT_FALSE(w.edCZY->LookupUnique("D3001"));

  const QString date = today.toString("yyyy-MM-dd");
  bool printed = false;
  // The print preview is modal, so click() below does not return until it closes. The checks are
  // queued beforehand and run inside the preview's own event loop.
  QTimer::singleShot(0, [&] {
    auto* grid = qobject_cast<printing::TfrmPrintGrid*>(QApplication::activeModalWidget());
    // Inside a lambda a failed ASSERT leaves only the lambda, so "printed" stays false and the
    // test also fails at the end.
    ASSERT_NE(grid, nullptr);
    printed = true;
    const printing::Workbook& book = grid->Book();
    // Row 1 of the sheet is the title, row 2 the filter and row 3 the headings. The two data rows
    // follow, and the footer comes directly after them in row 6.
    EXPECT_EQ(book.text(1, 1), "演示医院收费员预交金交款POS流水帐");
    EXPECT_EQ(book.text(2, 1), "交费时间:" + date + " 00:00:00 至 " + date + " 23:59:59收费员:王收费");
    EXPECT_EQ(book.text(3, 1), "状态");
    EXPECT_EQ(book.text(4, 5), "55.50");  // newest first: the voided sale
    EXPECT_EQ(book.text(5, 5), "300.00");
    EXPECT_EQ(book.text(6, 1), "审核人:                制表人: 王收费                       制表时间:" + date);
    // Closes the preview, which ends its event loop; otherwise the click that opened it would
    // never return.
    grid->ToolBtnExit->click();
  });
  w.btnPrint->click();
  EXPECT_TRUE(printed);
}

// TEST_P bodies run only through this instantiation.
HIS_INSTANTIATE_DB_TEST(POSLedgerTest);

}  // namespace
}  // namespace his::insurance
