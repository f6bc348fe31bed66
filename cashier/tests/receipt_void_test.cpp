// The void of a serial: the current one ticked or typed equal, a later one
// kept aside (and passed over, voided, when the draw reaches it), an earlier
// or already voided one refused, a short typed serial padded to the range's
// width; the blank bill voided at the electronic-bill service and told to
// the non-tax platform in the same commit, a refusing service leaving
// nothing; and a void racing a desk's draw on the server.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <algorithm>
#include <memory>
#include <gtest/gtest.h>
#include <thread>

#include "cashier/receipt_void_service.h"
#include "core/base/ini_file.h"
#include "schema/procedures/cashier/receipt_stock.h"
#include "testing/db_fixture.h"
#include "testing/test_paths.h"
#include "testing/recording_presenter.h"
#include "testing/workstations.h"

using namespace his;
using namespace his::cashier;
using his::schema::procedures::DrawPaper;
using his::schema::procedures::DrawnPaper;
using his::testing::DbTest;

namespace {

constexpr int kLi = 2001, kWangHolder = 2002;

class ReceiptVoidTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    his::testing::ensureApplication();
    db().exec("delete from BM_PJLYQK");
    db().exec("delete from ZY_PJSYQK");
    db().exec("delete from SF_ZFFPXH");
    db().exec("insert into BM_YGBM00 (YGBH00, XKH000, XM0000, ZWXM00, BMBH00, CZBZ00) values (2001, '2001', '李收费', "
              "'李收费', 101, '1')");
    db().exec("insert into BM_PJLYQK (PJLYID, PJLXBM, PJSYR0, PJQZMC, PJQSH0, PJZZH0, PJDQH0, SYBZ00, PJFFRQ, CZY000, "
              "FSJKBZ) values (70, 3, 2001, ' ', '0000100', '0000999', '0000120', 'Y', '20261201', 0, '1')");
    db().commit();
  }
  SerialVoid request(const QString& typed, bool ticked) {
    SerialVoid v;
    v.kind = 3;
    v.kindName = kInvoiceKindName;
    v.operatorId = kLi;
    v.operatorName = "李收费";
    v.serial = CheckSerialToVoid(db(), 3, kLi, typed, ticked);
    v.shown = ticked ? v.serial.current : typed;
    return v;
  }
  QString current71() { return db().scalar("select PJDQH0 from BM_PJLYQK where PJLYID = 71").toString().trimmed(); }
  QString current() { return db().scalar("select PJDQH0 from BM_PJLYQK where PJLYID = 70").toString().trimmed(); }
  QString papers() {
    QStringList out;
    QSqlQuery q = db().select("select PJXH00, PJZT00 from ZY_PJSYQK order by PJXH00");
    while (q.next()) out << q.value(0).toString().trimmed() + ":" + q.value(1).toString().trimmed();
    return out.join(',');
  }
  QString aside() {
    QStringList out;
    QSqlQuery q = db().select("select PJXH00 from SF_ZFFPXH order by PJXH00");
    while (q.next()) out << q.value(0).toString().trimmed();
    return out.join(',');
  }
  QString calls(const char* file) {
    QFile f(QDir(programDir()).filePath(QString::fromLatin1(file)));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
};

// The serial checks and what each void leaves, in the order a cashier
// would meet them on one range.
TEST_P(ReceiptVoidTest, TheCurrentOrALaterSerialIsVoidedAndTheDrawPassesOverIt) {
  struct Case {
    const char* typed;
    bool ticked;
    const char* refusal;
    const char* current;  // the range's current serial after
    const char* papers;   // the papers after, serial:state
    const char* aside;    // serials voided ahead
  } cases[] = {
      {"", true, "", "0000121", "0000120:1", ""},
      {"121", false, "", "0000122", "0000120:1,0000121:1", ""},
      {"0000125", false, "", "0000122", "0000120:1,0000121:1", "0000125"},
      {"123", false, "", "0000122", "0000120:1,0000121:1", "0000123,0000125"},
      {"125", false, "该发票序号已经作废,请重新输入要作废的发票序号!", "0000122", "0000120:1,0000121:1", "0000123,0000125"},
      {"119", false, "发票序号不能小于当前序号,请重新输入要作废的发票序号!", "0000122", "0000120:1,0000121:1",
       "0000123,0000125"},
      {"12a", false, "票据序号[12a]不是数字,请重新输入要作废的发票序号!", "0000122", "0000120:1,0000121:1",
       "0000123,0000125"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + (c.ticked ? " ticked" : ""));
    const SerialVoid v = request(c.typed, c.ticked);
    EXPECT_EQ(v.serial.refusal.toStdString(), std::string(c.refusal));
    if (v.serial.refusal.isEmpty()) {
      const StockOutcome o = VoidSerial(db(), v);
      EXPECT_TRUE(o.ok()) << o.message.toStdString();
    }
    EXPECT_FALSE(db().holdsWrites());
    EXPECT_EQ(current().toStdString(), std::string(c.current));
    EXPECT_EQ(papers().toStdString(), std::string(c.papers));
    EXPECT_EQ(aside().toStdString(), std::string(c.aside));
  }
  // The desk draws on: 122, then 124 (123 voided on the way), then 126.
  QStringList drawn;
  for (int i = 0; i < 3; ++i) {
    const DrawnPaper p = DrawPaper(db(), {3, kLi, QString()});
    ASSERT_TRUE(p.ok()) << p.refusal.toStdString();
    drawn << p.serial;
    db().commit();
  }
  EXPECT_EQ(drawn, (QStringList{"0000122", "0000124", "0000126"}));
  EXPECT_EQ(papers(), "0000120:1,0000121:1,0000122:0,0000123:1,0000124:0,0000125:1,0000126:0");
  EXPECT_EQ(current(), "0000127");

  // A current serial that is no whole number cannot be compared.
  db().exec("update BM_PJLYQK set PJDQH0 = 'A000127' where PJLYID = 70");
  db().commit();
  EXPECT_EQ(request("130", false).serial.refusal, "当前票据序号[A000127]不是数字,不能作废!");
}

// With a bill service on, the blank bill goes with the void, in one commit:
// the electronic-bill service (kind 3, 13 in emergency mode) or the non-tax
// platform ("100013"); a refusal of either leaves the range and the papers
// as they were. Services off: no call at all.
TEST_P(ReceiptVoidTest, TheBlankBillIsVoidedWithThePaperOrNothingIs) {
  const auto script = [&](const char* file, const char* section, const char* key, const char* value) {
    IniFile::writeValue(QDir(programDir()).filePath(QString::fromLatin1(file)), QString::fromLatin1(section),
                        QString::fromLatin1(key), QString::fromUtf8(value));
  };
  his::testing::RecordingPresenter said;
  struct Case {
    const char* what;
    int eBillState;
    const char* callResult;   // the e-bill stand-in's
    const char* nonTax;       // NonTaxBillOn
    const char* nonTaxResult;
    bool voids;
    const char* text;
    const char* callsFile;
    const char* call;
  } cases[] = {
      {"services off", -1, "0", "", "0", true, "", nullptr, nullptr},
      {"the electronic bill voided", 0, "0", "", "0", true, "", "ebill_calls.txt", "|3|1|"},
      {"emergency mode", 1, "0", "", "0", true, "", "ebill_calls.txt", "|13|1|"},
      {"the electronic bill refused", 0, "5", "", "0", false, "", "ebill_calls.txt", "|3|1|"},
      {"the non-tax platform told", -1, "0", "Y", "0", true, "", "nontax_calls.txt", "|100013|空白票据作废|0000120|Y"},
      {"the non-tax platform refusing", -1, "0", "M", "3", false, "空白票据作废接口失败,错误:票据号不存在",
       "nontax_calls.txt", "|100013|"},
  };
  setLoginIni("EBILL", "STANDIN", "ebill.ini");
  setLoginIni("NONTAX", "STANDIN", "nontax.ini");
  script("nontax.ini", "SEND", "ERROR", "票据号不存在");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* f : {"ebill_calls.txt", "nontax_calls.txt"}) QFile::remove(QDir(programDir()).filePath(f));
    script("ebill.ini", "CALL", "RESULT", c.callResult);
    script("nontax.ini", "SEND", "RESULT", c.nonTaxResult);
    SerialVoid v = request("", true);
    v.fiscal = true;
    v.eBillState = c.eBillState;
    v.eBill.ZY_SFQYXPJJK = c.eBillState >= 0 ? "Y" : "N";
    v.nonTax.NonTaxBillOn = QString::fromLatin1(c.nonTax);
    const StockOutcome o = VoidSerial(db(), v);
    EXPECT_EQ(o.ok(), c.voids);
    EXPECT_EQ(o.message.toStdString(), std::string(c.text));
    EXPECT_FALSE(db().holdsWrites());
    EXPECT_EQ(current(), c.voids ? "0000121" : "0000120");
    EXPECT_EQ(papers(), c.voids ? "0000120:1" : "");
    if (c.callsFile) EXPECT_TRUE(calls(c.callsFile).contains(QString::fromUtf8(c.call))) << calls(c.callsFile).toStdString();
    else EXPECT_TRUE(calls("ebill_calls.txt").isEmpty() && calls("nontax_calls.txt").isEmpty());
    db().exec("delete from ZY_PJSYQK");
    db().exec("update BM_PJLYQK set PJDQH0 = '0000120', PJSCH0 = null where PJLYID = 70");
    db().commit();
  }
}

// A void of the current serial while a desk draws from the range: the void
// waits for the desk's paper and takes the next serial; no serial is on two
// papers and none is skipped.
TEST_P(ReceiptVoidTest, AVoidRacingADeskDrawTakesTheNextSerial) {
  if (engine() != Engine::PostgreSQL) GTEST_SKIP() << "two workstations need the server";
  const DrawnPaper desk = DrawPaper(db(), {3, kLi, "0000120"});
  ASSERT_TRUE(desk.ok());
  StockOutcome voided;
  std::thread other([&] {
    his::testing::OnWorkstation(db().settings(), "void_desk", [&](Database& d) {
      SerialVoid v;
      v.kind = 3;
      v.kindName = kInvoiceKindName;
      v.operatorId = kLi;
      v.operatorName = "李收费";
      v.serial.isCurrent = true;
      voided = VoidSerial(d, v);
    });
  });
  EXPECT_TRUE(his::testing::OneWorkstationWaitsOnALock(db().settings(), db().sessionId(), 10000));
  db().commit();
  other.join();
  EXPECT_TRUE(voided.ok()) << voided.message.toStdString();
  EXPECT_EQ(papers(), "0000120:0,0000121:1");
  EXPECT_EQ(current(), "0000122");
}

// Three workstation processes draw deposit receipts from one range while
// this desk voids its current serial, keeps later serials aside and the
// keeper tries to move the range and to issue an overlapping one to another
// cashier: every serial ends on one paper, the range's papers run without a
// gap, the serials kept aside end voided, and no other range takes them.
TEST_P(ReceiptVoidTest, DrawsVoidsAndTheKeeperAtOnceLeaveTheRangeWhole) {
  if (engine() != Engine::PostgreSQL) GTEST_SKIP() << "workstation processes share the server";
  db().exec("insert into BM_YGBM00 (YGBH00, XKH000, XM0000, BMBH00, CZBZ00) values (2002, '2002', '王收费', 101, '1')");
  db().exec("insert into BM_PJLYQK (PJLYID, PJLXBM, PJSYR0, PJQZMC, PJQSH0, PJZZH0, PJDQH0, SYBZ00, PJFFRQ, CZY000) "
            "values (71, 8, 2001, ' ', '0001', '9999', '0001', 'Y', '20261201', 0)");
  db().commit();
  std::vector<std::unique_ptr<QProcess>> workers;
  for (int i = 0; i < 3; ++i) {
    auto p = std::make_unique<QProcess>();
    p->start(his::testing::DrawWorkerProgram(), {"--program-dir", programDir(), "paper", "60", "8", "2001"});
    workers.push_back(std::move(p));
  }
  int voids = 0, aside = 0, keeperRefused = 0;
  for (int round = 0; round < 12; ++round) {
    SerialVoid v;
    v.kind = 8;
    v.kindName = "预交金收据";
    v.operatorId = kLi;
    v.operatorName = "李收费";
    v.serial.isCurrent = true;
    if (VoidSerial(db(), v).ok()) ++voids;
    // A serial well ahead of the draws, kept aside.
    const SerialToVoid later = CheckSerialToVoid(db(), 8, kLi, QString::number(150 + 5 * round), false);
    db().commit();
    if (later.refusal.isEmpty() && !later.isCurrent) {
      v.serial = later;
      if (VoidSerial(db(), v).ok()) ++aside;
    }
    const RangeEdit move{"2", 71, "预交金收据", kLi, "", "0001", "9999", "0500", 0, "20261201"};
    const RangeEdit overlap{"1", 0, "预交金收据", kWangHolder, "", "0100", "0200", "0100", 0, "20261201"};
    if (!SaveRange(db(), move).ok()) ++keeperRefused;
    if (!SaveRange(db(), overlap).ok()) ++keeperRefused;
  }
  QStringList failures;
  for (auto& p : workers) {
    EXPECT_TRUE(p->waitForFinished(600000));
    for (const QString& line : QString::fromUtf8(p->readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
      if (line.startsWith("FAIL")) failures << line;
  }
  EXPECT_TRUE(failures.isEmpty()) << failures.value(0).toStdString();
  EXPECT_EQ(voids, 12);
  EXPECT_EQ(keeperRefused, 24);
  EXPECT_EQ(db().scalar("select count(*) from BM_PJLYQK where PJLXBM = 8 and PJSYR0 = 2002").toInt(), 0);
  // One paper per serial, the serials 1 ... n without a gap, the range at n + 1.
  QSqlQuery q = db().select("select PJXH00, count(*) from ZY_PJSYQK where PLBH00 = 8 group by PJXH00 order by PJXH00");
  int n = 0;
  while (q.next()) {
    ++n;
    EXPECT_EQ(q.value(0).toString().trimmed(), QString::number(n).rightJustified(4, '0'));
    EXPECT_EQ(q.value(1).toInt(), 1) << q.value(0).toString().toStdString();
  }
  q.finish();
  // The draws' papers are valid, every other paper is voided: the current
  // serials voided here and the serials kept aside that the range reached.
  // A current void can fall on a serial kept aside, so the two may share papers.
  const int reachedAside = db().scalar("select count(*) from SF_ZFFPXH where PLBH00 = 8 and PJXH00 <= :n",
                                       {{":n", QString::number(n).rightJustified(4, '0')}}).toInt();
  const int voidedPapers = db().scalar("select count(*) from ZY_PJSYQK where PLBH00 = 8 and PJZT00 = '1'").toInt();
  EXPECT_EQ(db().scalar("select count(*) from ZY_PJSYQK where PLBH00 = 8 and PJZT00 = '0'").toInt(), 3 * 60);
  EXPECT_EQ(n, 3 * 60 + voidedPapers);
  EXPECT_GE(voidedPapers, std::max(voids, reachedAside));
  EXPECT_LE(voidedPapers, voids + reachedAside);
  EXPECT_EQ(current71(), QString::number(n + 1).rightJustified(4, '0'));
  // Every serial kept aside that the draws reached is a voided paper.
  EXPECT_EQ(db().scalar("select count(*) from SF_ZFFPXH F where PLBH00 = 8 and PJXH00 <= :n and not exists (select 1 "
                        "from ZY_PJSYQK P where P.PLBH00 = 8 and P.PJXH00 = F.PJXH00 and P.PJZT00 = '1')",
                        {{":n", QString::number(n).rightJustified(4, '0')}}).toInt(), 0);
  EXPECT_GT(aside, 0);
}

HIS_INSTANTIATE_DB_TEST(ReceiptVoidTest);

}  // namespace
