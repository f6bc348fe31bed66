// The reprint of a settlement's invoice: the list of papers (voided ones on
// request), the image as the paper reads, the checks before the question and
// after it, the renumbering (the next paper of the stock, the old one voided
// and pointing to it, the settlement and its split paper moved along, an
// unprinted paper printed on its own serial, refusals that write nothing),
// two desks reprinting one paper, and the form printing the paper it drew.
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>
#include <thread>
#include <tuple>

#include "core/base/ini_file.h"
#include "printing/invoice_reprint_form.h"
#include "printing/invoice_reprint_service.h"
#include "printing/layout.h"
#include "printing/preview_state.h"
#include "printing/settlement_invoice_data.h"
#include "printing/settlement_invoice_print.h"
#include "printing/stored_invoice_print.h"
#include "printing/tests/admission_print_test_support.h"
#include "printing/tests/invoice_test_support.h"
#include "testing/recording_presenter.h"
#include "testing/workstations.h"

using namespace his;
using namespace his::printing;
using namespace his::printing::testing;

namespace {

constexpr qint64 kPaper = 5001;

class InvoiceReprintTest : public AdmissionPrintTest {
 protected:
  void SetUp() override {
    AdmissionPrintTest::SetUp();
    if (IsSkipped()) return;
    SeedInvoiceStay(db());
    // Self-pay: 1000 cash and 200 transfer paid, 62.34 of medical items and
    // 15 of meals; 922.66 cash and 200 transfer come back.
    SeedSettlement(db(), 1, {{"XJYE00", "922.66"}, {"ZZYE00", "200"}, {"YSZJE0", "1000"}, {"ZZZJE0", "200"},
                             {"ZFJE00", "77.34"}, {"BRZJE0", "77.34"}, {"HJJE00", "77.34"}, {"PJH000", kPaper},
                             {"JZY000", 7}, {"JZYXM0", "张收费"}});
    SeedLine(db(), 1, "01", "西药费", "50.00");
    SeedLine(db(), 1, "02", "检查费", "12.34");
    SeedLine(db(), 1, "90", "伙食费", "15.00", "N");
    seedPaper(kPaper, "00000003");
    db().exec("insert into ZY_PJSYMX (PJH000, XMBH00, XMMC00, XMJE00) values (5001, '01', '西药费', 50), "
              "(5001, '02', '检查费', 12.34)");
    // The cashier's invoice range in use, at its tenth paper.
    db().exec("insert into BM_PJLYQK (PJLYID, PJLXBM, PJSYR0, PJQZMC, PJQSH0, PJZZH0, PJDQH0, SYBZ00, CZY000, FSJKBZ) "
              "values (77, 3, 7, ' ', '00000001', '00000100', '00000010', 'Y', 0, '0')");
    db().commit();
    StoreParams({{"ZY_PJHSC0", "1"}});
  }
  void TearDown() override {
    CloseAllPreviews();
    AdmissionPrintTest::TearDown();
  }
  void seedPaper(qint64 id, const QString& serial, const QVariant& parent = QVariant(), const QString& printed = "Y",
                 int kind = 3, const QString& state = "0") {
    db().exec("insert into ZY_PJSYQK (PJH000, PLBH00, PJXH00, JZDH00, ZYID00, BRID00, PJZT00, FZPJH0, XJJE00, SFDY00, "
              "CZY000) values (:id, :k, :x, 1, :z, :b, :s, :p, 77.34, :y, 7)",
              {{":id", id}, {":k", kind}, {":x", serial}, {":z", kStay}, {":b", kPatient}, {":s", state}, {":p", parent},
               {":y", printed}});
  }
  InvoiceRows list(bool voided) {
    InvoiceListFilter f;
    f.showVoided = voided;
    f.from = "20261201";
    f.to = "20261201";
    return LoadInvoiceList(db(), f);
  }
  QString stockNumber() {
    return db().scalar("select PJDQH0 from BM_PJLYQK where PJLYID = 77").toString().trimmed();
  }
  QString col(const QString& sql, const Binds& b = {}) { return db().scalar(sql, b).toString().trimmed(); }
};

TEST_P(InvoiceReprintTest, TheReprintDrawsTheNextPaperAndVoidsTheOld) {
  db().exec("update ZY_PJSYQK set BDBZ00 = '8' where PJH000 = 5001");
  db().commit();
  ASSERT_EQ(list(false).size(), 1);
  EXPECT_EQ(list(false)[0].value("PJXH00_1").toString().trimmed(), "00000003");

  const ReprintOutcome out = ReprintSettlementInvoice(db(), kPaper, "00000010", 7, "张收费");
  ASSERT_TRUE(out.ok) << out.message.toStdString();
  EXPECT_FALSE(out.samePaper);
  EXPECT_EQ(out.serial, "00000010");
  EXPECT_FALSE(db().inTransaction());
  EXPECT_EQ(Committed("select count(*) from ZY_PJSYQK where PJXH00 = '00000010' and PJZT00 = '0'"), 1);
  EXPECT_EQ(stockNumber(), "00000011");
  // The old paper voided and pointing to the new one, which carries what it did.
  EXPECT_EQ(col("select PJZT00 from ZY_PJSYQK where PJH000 = 5001"), "1");
  EXPECT_EQ(db().scalar("select NEWPJH from ZY_PJSYQK where PJH000 = 5001").toLongLong(), out.paper);
  const Binds p{{":p", out.paper}};
  EXPECT_EQ(col("select SFBD00 from ZY_PJSYQK where PJH000 = :p", p), "Y");
  EXPECT_EQ(col("select BDBZ00 from ZY_PJSYQK where PJH000 = :p", p), "8");
  EXPECT_EQ(col("select SFDY00 from ZY_PJSYQK where PJH000 = :p", p), "N");
  EXPECT_EQ(db().scalar("select JZDH00 from ZY_PJSYQK where PJH000 = :p", p).toLongLong(), 1);
  EXPECT_EQ(Money::fromVariant(db().scalar("select XJJE00 from ZY_PJSYQK where PJH000 = :p", p)).toString(2), "77.34");
  EXPECT_EQ(db().scalar("select PJH000 from ZY_JZB000 where JZDH00 = 1").toLongLong(), out.paper);
  EXPECT_EQ(Count("select count(*) from ZY_PJSYMX where PJH000 = :p", p), 2);
  EXPECT_EQ(Count("select count(*) from ZY_PJSYMX where PJH000 = 5001"), 0);

  // The list: the new paper, and with 显示作废发票 the old one too.
  ASSERT_EQ(list(false).size(), 1);
  EXPECT_EQ(list(false)[0].value("PJXH00_1").toString().trimmed(), "00000010");
  const InvoiceRows all = list(true);
  ASSERT_EQ(all.size(), 2);
  EXPECT_EQ(all[1].value("PJXH00_1").toString().trimmed(), "00000003");
  EXPECT_EQ(all[1].value("PJZT00").toString().trimmed(), "1");

  // The old paper cannot be reprinted again.
  const ReprintOutcome again = ReprintSettlementInvoice(db(), kPaper, "00000011", 7, "张收费");
  EXPECT_FALSE(again.ok);
  EXPECT_EQ(again.message, "该发票已作废或已补打,请重新查询后再操作!");
  EXPECT_EQ(stockNumber(), "00000011");
}

// Refusals of the renumbering write nothing: no paper, no stock moved.
TEST_P(InvoiceReprintTest, ARefusedReprintWritesNothing) {
  seedPaper(5002, "D0000001", QVariant(), "Y", 8);
  seedPaper(5003, "00000002", QVariant(), "Y", 3, "1");
  db().exec("insert into ZY_PJSYQK (PJH000, PLBH00, PJXH00, PJZT00, SFDY00) values (5004, 3, '00000004', '0', 'Y')");
  db().commit();
  struct Case {
    qint64 paper;
    int cashier;
    const char* message;
  } cases[] = {
      {9999, 7, "系统中没有票据号为9999的票据,补打失败!"},
      {5004, 7, "该票据不是结算发票,补打失败!"},
      {5002, 7, "票据类型与补打类型不符,补打失败!"},
      {5003, 7, "该发票已作废或已补打,请重新查询后再操作!"},
  };
  const qint64 papers = Count("select count(*) from ZY_PJSYQK");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.paper);
    const ReprintOutcome out = ReprintSettlementInvoice(db(), c.paper, "00000010", c.cashier, "张收费");
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.message, QString::fromUtf8(c.message));
  }
  // A cashier without a range of invoices in use draws nothing.
  const ReprintOutcome noStock = ReprintSettlementInvoice(db(), kPaper, "0", 8, "李收费");
  EXPECT_FALSE(noStock.ok);
  EXPECT_FALSE(noStock.message.isEmpty());
  EXPECT_FALSE(db().inTransaction());
  EXPECT_EQ(Count("select count(*) from ZY_PJSYQK"), papers);
  EXPECT_EQ(col("select PJZT00 from ZY_PJSYQK where PJH000 = 5001"), "0");
  EXPECT_EQ(stockNumber(), "00000010");
}

// A paper drawn and never printed is not replaced: the invoice goes onto it.
TEST_P(InvoiceReprintTest, AnUnprintedPaperIsPrintedOnItsOwnSerial) {
  db().exec("update ZY_PJSYQK set SFDY00 = 'N' where PJH000 = 5001");
  db().commit();
  const ReprintOutcome out = ReprintSettlementInvoice(db(), kPaper, "00000010", 7, "张收费");
  ASSERT_TRUE(out.ok);
  EXPECT_TRUE(out.samePaper);
  EXPECT_EQ(out.paper, kPaper);
  EXPECT_EQ(out.serial, "00000003");
  EXPECT_EQ(stockNumber(), "00000010");
  EXPECT_EQ(col("select PJZT00 from ZY_PJSYQK where PJH000 = 5001"), "0");
}

// A split set: the main paper's reprint takes the second paper along, and
// the second paper's reprint leaves the settlement's invoice where it is.
TEST_P(InvoiceReprintTest, ASplitSetStaysTogether) {
  db().exec("update ZY_PJSYQK set FZPJH0 = 5001 where PJH000 = 5001");
  seedPaper(5005, "00000004", 5001);
  db().exec("update ZY_JZB000 set FZPJH0 = 5001 where JZDH00 = 1");
  db().commit();
  ASSERT_EQ(list(false).size(), 2);
  const ReprintOutcome main = ReprintSettlementInvoice(db(), kPaper, "00000010", 7, "张收费");
  ASSERT_TRUE(main.ok);
  EXPECT_EQ(db().scalar("select FZPJH0 from ZY_JZB000 where JZDH00 = 1").toLongLong(), main.paper);
  EXPECT_EQ(db().scalar("select FZPJH0 from ZY_PJSYQK where PJH000 = 5005").toLongLong(), main.paper);
  EXPECT_EQ(list(false).size(), 2);
  EXPECT_EQ(list(true).size(), 3);
  const ReprintOutcome second = ReprintSettlementInvoice(db(), 5005, "00000011", 7, "张收费");
  ASSERT_TRUE(second.ok);
  EXPECT_EQ(db().scalar("select PJH000 from ZY_JZB000 where JZDH00 = 1").toLongLong(), main.paper);
  EXPECT_EQ(db().scalar("select FZPJH0 from ZY_PJSYQK where PJH000 = :p", {{":p", second.paper}}).toLongLong(),
            main.paper);
  EXPECT_EQ(list(false).size(), 2);
  EXPECT_EQ(list(true).size(), 4);
}

// The checks in the order the reprint makes them, each with its text.
TEST(InvoiceReprintChecks, InOrderWithTheirTexts) {
  const auto row = [](const char* group, const char* groupStay, const char* state, int owner, const char* total) {
    return QVariantMap{{"TTLX00", group}, {"TTZYH0", groupStay}, {"PJZT00", state}, {"JZY000", owner},
                       {"BRZJE0", total}};
  };
  struct Case {
    QVariantMap row;
    bool ownerOnly;
    const char* owner;   // the refusal before the question
    const char* amount;  // the refusal after it
  } cases[] = {
      {row("0", "0000000001", "1", 8, "0"), true, "团体个人不允许打印发票!", "住院发票的合计金额为零,系统不打印该发票!"},
      {row("0", "", "1", 8, "10"), true, "您所选择的发票已作废,系统不能再进行发票补打操作!", ""},
      {row("1", "0000000001", "0", 8, "10"), true, "发票补打应该由该发票的所有人补打,您的身份不合法!!", ""},
      {row("1", "", "0", 8, "10"), false, "", ""},
      {row("1", "", "0", 7, "0.00"), true, "", "住院发票的合计金额为零,系统不打印该发票!"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckReprintOwner(c.row, 7, c.ownerOnly).text, QString::fromUtf8(c.owner));
    EXPECT_EQ(CheckReprintAmount(c.row).text, QString::fromUtf8(c.amount));
  }
  EXPECT_EQ(CheckReprintOwner(cases[0].row, 7, true).caption, "非法操作");
  EXPECT_TRUE(CheckReprintOwner(cases[0].row, 7, true).questionIcon);
}

// The bill services' checks, in order: the electronic-bill service
// unreachable, a serial not handed to it (a serial "0" from no stock passes),
// the invoicing system unreachable unless an electronic bill is at hand.
TEST(InvoiceReprintChecks, TheBillServicesInOrder) {
  const QString notIssued =
      QStringLiteral("票据号[00000010]未下发给开票系统,请在票据领用管理界面把对应的发票下发给开票系统！");
  struct Case {
    int eBill;
    const char* issued;
    const char* serial;
    bool kpInUse, kpConnected;
    QString text;
  } cases[] = {
      {-1, "0", "00000010", false, false, ""},
      {2, "1", "00000010", true, false, "新财政发票远程连接失败,无法正常打印发票！"},
      {0, "0", "00000010", true, false, notIssued},
      {1, "", "00000010", false, false, notIssued},
      {0, "0", "0", false, false, ""},
      {0, "1", "00000010", true, false, ""},
      {-1, "0", "00000010", true, false, "连接开票系统不成功,请检查系统！"},
      {-1, "0", "00000010", true, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.eBill);
    const ReprintRefusal r = CheckReprintServices({c.eBill, c.issued, c.serial, c.kpInUse, c.kpConnected});
    EXPECT_EQ(r.text, c.text);
    if (r.refused()) EXPECT_EQ(r.caption, "错误");
  }
}

// The image of the paper: the deposit block (a negative refund moved to the
// side to collect), the personal account with or without the second
// account, at most 21 items, and an insured-items split paper's own lines.
TEST_P(InvoiceReprintTest, TheImageReadsAsThePaper) {
  InvoiceImageRequest r;
  r.serial = "00000003";
  r.stay = kStay;
  r.settlement = 1;
  r.paper = kPaper;
  InvoiceImage im = BuildInvoiceImage(db(), {}, r);
  EXPECT_EQ(im.serialLine, "NO: 00000003");
  EXPECT_EQ(im.title, "Varnesh省医疗机构住院收费票据");
  EXPECT_EQ(im.name, "李测试");
  EXPECT_EQ(im.settlementNo, "1");
  EXPECT_EQ(im.ward, "测试病区");
  EXPECT_EQ(im.cashier, "张收费");
  EXPECT_EQ(im.date, "2026年12月01日");
  EXPECT_EQ(im.cashReceived, "1000.00");
  EXPECT_EQ(im.cashRefund, "922.66");
  EXPECT_EQ(im.cashToCollect, "0.00");
  EXPECT_EQ(im.transferRefund, "200.00");
  EXPECT_EQ(im.insuranceLine, " 退转账:200.00");
  // The paper's own lines make the total.
  EXPECT_EQ(im.total, "62.34");
  EXPECT_EQ(im.capitals, "陆拾贰元叁角肆分");
  ASSERT_EQ(im.items.size(), 3u);
  EXPECT_EQ(im.items[0], std::make_pair(QString("西药费"), QString("50.00")));

  // A negative cash refund is still to collect; code 14 keeps the second
  // account off the personal account.
  db().exec("update ZY_JZB000 set XJYE00 = -12.5, ZZYE00 = 0, GRZHZF = 10, SBGRZH = 5, YBLB00 = 'T1', FBBH00 = 3 "
            "where JZDH00 = 1");
  for (int i = 0; i < 25; ++i)
    SeedLine(db(), 1, QString("%1").arg(10 + i), QString("项目%1").arg(i), "1.00");
  db().commit();
  im = BuildInvoiceImage(db(), {}, r);
  EXPECT_EQ(im.cashRefund, "0.00");
  EXPECT_EQ(im.cashToCollect, "12.50");
  EXPECT_EQ(im.account, "10.00");
  EXPECT_EQ(im.items.size(), size_t(kImageItems));
  db().exec("update ZY_JZB000 set YBLB00 = 'T2' where JZDH00 = 1");
  db().commit();
  EXPECT_EQ(BuildInvoiceImage(db(), {}, r).account, "15.00");

  // A refund invoice says so in capitals.
  db().exec("delete from ZY_PJSYMX");
  db().exec("delete from ZY_JZMX00");
  SeedLine(db(), 1, "01", "西药费", "-5.00");
  db().commit();
  EXPECT_TRUE(BuildInvoiceImage(db(), {}, r).capitals.endsWith("(退款)"));

  // Marks "8" and "9": the paper's own lines; "8" has no deposit block and
  // shows the billed amount as the account, "9" neither account nor fund.
  db().exec("insert into ZY_PJSYMX (PJH000, XMBH00, XMMC00, XMJE00) values (5001, '03', '化验费', 30), "
            "(5001, '04', '治疗费', 0)");
  db().exec("update ZY_JZB000 set JZJE00 = 30 where JZDH00 = 1");
  db().commit();
  r.reprintMark = "8";
  im = BuildInvoiceImage(db(), {}, r);
  EXPECT_EQ(im.total, "30.00");
  EXPECT_EQ(im.cashToCollect, "0.00");
  EXPECT_EQ(im.account, "30.00");
  ASSERT_EQ(im.items.size(), 1u);
  EXPECT_EQ(im.items[0].first, "化验费");
  r.reprintMark = "9";
  im = BuildInvoiceImage(db(), {}, r);
  EXPECT_EQ(im.account, "0.00");
  EXPECT_EQ(im.fund, "0.00");
  EXPECT_EQ(im.cashToCollect, "12.50");
}

// Two desks reprint one paper at once: one draws, the other is told.
TEST_P(InvoiceReprintTest, TwoDesksReprintOnePaperOnce) {
  if (GetParam() != Engine::PostgreSQL) GTEST_SKIP() << "two workstations need the server";
  const ConnectionSettings settings = db().settings();
  // This test's connection holds the settlement while both others start.
  db().select("select PJH000 from ZY_JZB000 where JZDH00 = 1 for update").finish();
  ReprintOutcome a, b;
  std::thread one([&] {
    his::testing::OnWorkstation(settings, "desk_a",
                                [&](Database& d) { a = ReprintSettlementInvoice(d, kPaper, "00000010", 7, "张收费"); });
  });
  std::thread two([&] {
    his::testing::OnWorkstation(settings, "desk_b",
                                [&](Database& d) { b = ReprintSettlementInvoice(d, kPaper, "00000010", 7, "张收费"); });
  });
  EXPECT_TRUE(his::testing::WorkstationsWaitOnALock(settings, db().sessionId(), 2, 10000));
  db().rollback();
  one.join();
  two.join();
  EXPECT_NE(a.ok, b.ok);
  EXPECT_EQ((a.ok ? b : a).message, "该发票已作废或已补打,请重新查询后再操作!");
  EXPECT_EQ(Count("select count(*) from ZY_PJSYQK where PLBH00 = 3 and PJZT00 = '0'"), 1);
  EXPECT_EQ(stockNumber(), "00000011");
}

// The form: the list of the day, the image of the current paper, and
// "补打票据" asking first, then printing the invoice on the paper drawn.
TEST_P(InvoiceReprintTest, TheFormReprintsOnTheNextPaper) {
  his::testing::RecordingPresenter said;
  said.defaultYes = true;
  QPointer<TfrmZYSF_PrintZYFP> form = new TfrmZYSF_PrintZYFP;
  TfrmZYSF_PrintZYFP& f = *form;
  f.show();
  EXPECT_EQ(f.edFPXH00->text(), "00000010");
  EXPECT_TRUE(f.edFPXH00->isReadOnly());
  f.edCZRQ00->setDate(QDate(2026, 12, 1));
  f.edCZRQ00_End->setDate(QDate(2026, 12, 1));
  f.BtnQueryClick();
  ASSERT_EQ(f.Rows().size(), 1);
  EXPECT_EQ(f.Image->lb_PJXH00->text(), "NO: 00000003");
  EXPECT_EQ(f.Image->lb_HJJE00->text(), "62.34");
  EXPECT_TRUE(f.BtnPrint->isEnabled());
  EXPECT_EQ(CurrentReprintSerial().value_or("<none>"), "00000010");

  // No: nothing written.
  said.yesNoAnswers = {false};
  f.BtnPrintClick();
  EXPECT_EQ(stockNumber(), "00000010");
  EXPECT_TRUE(said.sawText("在补打发票之前,请确认已收回病人手中的旧发票!"));

  said.clear();
  f.BtnPrintClick();
  EXPECT_EQ(stockNumber(), "00000011");
  EXPECT_EQ(f.edFPXH00->text(), "00000011");
  ASSERT_EQ(f.Rows().size(), 1);
  EXPECT_EQ(f.Rows()[0].value("PJXH00_1").toString().trimmed(), "00000010");
  f.cb_XSZFFP->click();
  ASSERT_EQ(f.Rows().size(), 2);
  EXPECT_EQ(f.DBGrid1->item(1, 0)->foreground().color(), QColor(Qt::red));
  // The voided paper is refused before the question.
  said.clear();
  f.SelectRow(1);
  f.BtnPrintClick();
  EXPECT_EQ(said.texts(), QStringList{"您所选择的发票已作废,系统不能再进行发票补打操作!"});
  f.close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(form.isNull());
  EXPECT_FALSE(CurrentReprintSerial().has_value());
}

// The bill services around the reprint: the electronic bill voided and
// issued again (no paper while the service is connected, the paper in
// emergency mode), the non-tax platform told of the void and the new print,
// the invoicing system voiding the old invoice; a refusing service leaves
// the old paper and the stock as they were.
TEST_P(InvoiceReprintTest, TheBillServicesTakePartInTheReprint) {
  const auto script = [&](const char* file, const char* section, const char* key, const char* value) {
    IniFile::writeValue(QDir(programDir()).filePath(QString::fromLatin1(file)), QString::fromLatin1(section),
                        QString::fromLatin1(key), QString::fromUtf8(value));
  };
  const auto calls = [&](const char* file) {
    QFile f(QDir(programDir()).filePath(QString::fromLatin1(file)));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  };
  const auto eBill = [&](const char* mode, const char* connect, const char* call) {
    StoreParams({{"ZY_SFQYXPJJK", mode}});
    setLoginIni("EBILL", "STANDIN", "ebill.ini");
    script("ebill.ini", "CONNECT", "RESULT", connect);
    script("ebill.ini", "CALL", "RESULT", call);
  };
  const auto nonTax = [&](const char* mode, const char* result) {
    Session().NonTaxBillOn = QString::fromLatin1(mode);
    setLoginIni("NONTAX", "STANDIN", "nontax.ini");
    script("nontax.ini", "SEND", "RESULT", result);
    script("nontax.ini", "SEND", "ERROR", "票据号不存在");
  };
  const auto invoicing = [&](const char* voidReply) {
    StoreParams({{"ZY_SFQYCZPJKPJK", "Y"}, {"ZY_KP_ZYFPDYPLBH", "ZY"}});
    Params().ParamSFQYCZPJKPJK = Params().InvoicingSystemOn = QStringLiteral("Y");
    Params().ParamKP_ZYFPDYPLBH = QStringLiteral("ZY");
    setLoginIni("KPJK", "STANDIN", "kpjk.ini");
    script("kpjk.ini", "CONNECT", "RESULT", "1");
    script("kpjk.ini", "VOID", "REPLY", voidReply);
    script("kpjk.ini", "ISSUE", "REPLY", "开票成功");
    InstallInvoicingLink();
  };
  struct Case {
    const char* what;
    std::function<void()> setUp;
    bool voidOld;           // CBBSJK ticked
    bool reprints;
    bool paperPrinted;      // a PDF of the new paper
    const char* used;       // SFDY00 of the new paper (nullptr: not asked)
    const char* text;       // what the cashier is told ("" nothing asked for)
    const char* callsFile;  // the service's calls file and what it holds, in order
    QStringList sent;
  } cases[] = {
      {"the electronic bill voided and issued again", [&] { eBill("Y", "0", "0"); }, true, true, false, "Y", "",
       "ebill_calls.txt", {"|2|1|", "|10|1|"}},
      {"the old electronic bill kept", [&] { eBill("Y", "0", "0"); }, false, true, false, "Y", "", "ebill_calls.txt",
       {"|10|1|"}},
      {"emergency mode prints the paper", [&] { eBill("Y", "4", "0"); }, true, true, true, "Y", "", "ebill_calls.txt",
       {"|12|1|", "|1|1|"}},
      {"the electronic bill refused", [&] { eBill("Y", "0", "5"); }, true, false, false, nullptr, "", "ebill_calls.txt",
       {"|2|1|"}},
      {"the service unreachable in mode M", [&] { eBill("M", "4", "0"); }, true, false, false, nullptr,
       "新财政发票远程连接失败,无法正常打印发票！", nullptr, {}},
      {"the non-tax platform told", [&] { nonTax("Y", "0"); }, true, true, false, "Y", "", "nontax_calls.txt",
       {"|100009|发票补打作废|00000003|Y", "|100048|发票重新打印|00000010|Y"}},
      {"the non-tax platform in mode M", [&] { nonTax("M", "0"); }, false, true, false, "Y", "", "nontax_calls.txt",
       {"|100009|发票补打作废|00000003|N", "|200045|发票重新打印|00000010|Y"}},
      {"the non-tax platform refusing", [&] { nonTax("Y", "3"); }, true, false, false, nullptr,
       "住院发票补打错误:票据号不存在", "nontax_calls.txt", {"|100009|"}},
      {"the invoicing system voids the old invoice", [&] { invoicing("作废成功"); }, false, true, false, nullptr, "",
       "kpjk_calls.txt", {"PDelPj|", "PZrPj|"}},
      {"the invoicing system refusing the void", [&] { invoicing("作废失败"); }, false, false, false, nullptr,
       "开票系统作废票据失败！", "kpjk_calls.txt", {"PDelPj|"}},
      {"no void sent to the invoicing system", [&] { invoicing("作废失败"); }, true, true, false, nullptr, "",
       "kpjk_calls.txt", {"PZrPj|"}},
  };
  db().exec("update BM_PJLYQK set FSJKBZ = '1' where PJLYID = 77");
  db().commit();
  Params().InvoicePrintMode = "Y";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* f : {"ebill_calls.txt", "nontax_calls.txt", "kpjk_calls.txt"})
      QFile::remove(QDir(programDir()).filePath(QString::fromLatin1(f)));
    c.setUp();
    his::testing::RecordingPresenter said;
    said.defaultYes = true;
    QPointer<TfrmZYSF_PrintZYFP> form = new TfrmZYSF_PrintZYFP;
    form->show();
    form->edCZRQ00->setDate(QDate(2026, 12, 1));
    form->edCZRQ00_End->setDate(QDate(2026, 12, 1));
    form->BtnQueryClick();
    ASSERT_EQ(form->Rows().size(), 1);
    form->CBBSJK->setChecked(c.voidOld);
    const int pdfs = int(PdfJobs("default").size());
    form->BtnPrintClick();
    EXPECT_FALSE(db().holdsWrites());
    if (*c.text) EXPECT_TRUE(said.sawText(QString::fromUtf8(c.text))) << said.texts().join('|').toStdString();
    EXPECT_EQ(Committed("select count(*) from ZY_PJSYQK where PJH000 = 5001 and PJZT00 = '1'"), c.reprints ? 1 : 0);
    EXPECT_EQ(stockNumber(), c.reprints ? "00000011" : "00000010");
    EXPECT_EQ(int(PdfJobs("default").size()) > pdfs, c.paperPrinted);
    if (c.used)
      EXPECT_EQ(col("select SFDY00 from ZY_PJSYQK where PJH000 = (select NEWPJH from ZY_PJSYQK where PJH000 = 5001)"),
                c.used);
    if (c.callsFile) {
      const QString log = calls(c.callsFile);
      qsizetype at = 0;
      for (const QString& line : c.sent) {
        at = log.indexOf(line, at);
        EXPECT_GE(at, 0) << line.toStdString() << " in " << log.toStdString();
      }
    }
    delete form.data();
    Session().NonTaxBillOn.clear();
    Params().ParamSFQYCZPJKPJK = Params().InvoicingSystemOn = QStringLiteral("N");
    StoreParams({{"ZY_SFQYXPJJK", "N"}, {"ZY_SFQYCZPJKPJK", "N"}});
    for (const char* section : {"EBILL", "NONTAX", "KPJK"}) setLoginIni(section, "STANDIN", "");
    SetInvoicingSystem(nullptr);
    // Back to the one paper of the day.
    db().exec("delete from ZY_PJSYQK where PJH000 <> 5001");
    db().exec("delete from ZY_PJFSXX");
    db().exec("update ZY_PJSYQK set PJZT00 = '0', NEWPJH = null, FZPJH0 = null, FSJKBZ = null where PJH000 = 5001");
    db().exec("update ZY_JZB000 set PJH000 = 5001 where JZDH00 = 1");
    db().exec("update ZY_PJSYMX set PJH000 = 5001");
    db().exec("update BM_PJLYQK set PJDQH0 = '00000010' where PJLYID = 77");
    db().commit();
  }
}

// The range the new serial comes from not handed to the electronic-bill
// service: refused before anything is written.
TEST_P(InvoiceReprintTest, ASerialNotHandedToTheServiceIsRefused) {
  StoreParams({{"ZY_SFQYXPJJK", "Y"}});
  setLoginIni("EBILL", "STANDIN", "ebill.ini");
  IniFile::writeValue(QDir(programDir()).filePath("ebill.ini"), "CONNECT", "RESULT", "0");
  his::testing::RecordingPresenter said;
  said.defaultYes = true;
  QPointer<TfrmZYSF_PrintZYFP> form = new TfrmZYSF_PrintZYFP;
  form->show();
  form->edCZRQ00->setDate(QDate(2026, 12, 1));
  form->edCZRQ00_End->setDate(QDate(2026, 12, 1));
  form->BtnQueryClick();
  ASSERT_EQ(form->Rows().size(), 1);
  form->BtnPrintClick();
  EXPECT_TRUE(said.sawText("票据号[00000010]未下发给开票系统,请在票据领用管理界面把对应的发票下发给开票系统！"))
      << said.texts().join('|').toStdString();
  EXPECT_EQ(stockNumber(), "00000010");
  EXPECT_EQ(col("select PJZT00 from ZY_PJSYQK where PJH000 = 5001"), "0");
  delete form.data();
}

// An insured-items split paper: its template checked before anything is
// written, and the reprint printed through it, marked as a reprint; a
// settlement with no main paper recorded lists its split papers by number.
TEST_P(InvoiceReprintTest, AnInsuredItemsSplitPaperReprintsThroughItsTemplate) {
  db().exec("update ZY_PJSYQK set BDBZ00 = '8' where PJH000 = 5001");
  db().exec("update ZY_JZB000 set PJH000 = 0 where JZDH00 = 1");
  seedPaper(5007, "00000004");
  db().exec("update ZY_PJSYQK set BDBZ00 = '9' where PJH000 = 5007");
  db().commit();
  ASSERT_EQ(list(false).size(), 2);
  Params().InvoicePrintMode = "N";
  his::testing::RecordingPresenter said;
  said.defaultYes = true;
  QPointer<TfrmZYSF_PrintZYFP> form = new TfrmZYSF_PrintZYFP;
  form->show();
  form->edCZRQ00->setDate(QDate(2026, 12, 1));
  form->edCZRQ00_End->setDate(QDate(2026, 12, 1));
  form->BtnQueryClick();
  ASSERT_EQ(form->Rows().size(), 2);
  const int row = form->Rows()[0].value("PJH001").toLongLong() == 5001 ? 0 : 1;
  form->SelectRow(row);
  const QString layout = LayoutFilePath(QStringLiteral("住院病人拆分发票医保项目"));
  const QString aside = layout + QStringLiteral(".aside");
  ASSERT_TRUE(QFile::rename(layout, aside));
  form->BtnPrintClick();
  EXPECT_TRUE(said.sawText("住院病人拆分发票医保项目.fr3 打印模板不存在，请和管理员联系！")) << said.texts().join('|').toStdString();
  EXPECT_EQ(stockNumber(), "00000010");
  EXPECT_EQ(col("select PJZT00 from ZY_PJSYQK where PJH000 = 5001"), "0");
  ASSERT_TRUE(QFile::rename(aside, layout));
  form->SelectRow(row);
  form->BtnPrintClick();
  EXPECT_EQ(stockNumber(), "00000011");
  const qint64 fresh = db().scalar("select NEWPJH from ZY_PJSYQK where PJH000 = 5001").toLongLong();
  ASSERT_NE(fresh, 0);
  ASSERT_EQ(OpenPreviews().size(), 1u) << said.texts().join('|').toStdString();
  const PreparedItem* id = OpenPreviews()[0]->Pages().pages.front().find("qrlbFPH000");
  ASSERT_TRUE(id);
  EXPECT_EQ(id->text, QString::number(fresh) + "(补打)");
  // The list still holds both papers of the set, the new one in place of the old.
  ASSERT_EQ(form->Rows().size(), 2);
  form->close();
}

// A single-disease settlement's split papers: the group shows them (and
// 补打票据 is off) while the quota settlement is on; a split paper shows as
// its part's invoice and 打印发票 reprints it on the next paper, committed
// before its preview; with the switch off the group stays hidden.
TEST_P(InvoiceReprintTest, ASplitSingleDiseasePaperIsReprintedFromTheGroup) {
  for (const auto& [part, code, amount] : {std::tuple<int, const char*, const char*>{11, "K35.800", "50.00"},
                                           std::tuple<int, const char*, const char*>{12, "", "27.34"}}) {
    db().exec("insert into ZY_JZB000_DBZ000 (JZDH00, ZCJZDH, ZYID00, BRID00, DBZBM0, HJJE00, ZFJE00, GRZHZF, TCJJZF, "
              "JZRQ00, JZY000, FPXSXX) values (:n, 1, :z, :b, :c, :a, :a2, 0, 0, '20261201', 7, '单病种')",
              {{":n", part}, {":z", kStay}, {":b", kPatient}, {":c", code}, {":a", amount}, {":a2", amount}});
    db().exec("insert into ZY_JZMX00_DBZ000 (JZDH00, XMBH00, XMMC00, XMJE00) values (:n, '01', '西药费', :a)",
              {{":n", part}, {":a", amount}});
    seedPaper(5000 + part, QString("000000%1").arg(part));
    db().exec("update ZY_PJSYQK set JZDH00 = :n, XJJE00 = :a where PJH000 = :p",
              {{":n", part}, {":a", amount}, {":p", 5000 + part}});
  }
  db().commit();
  StoreParams({{"ZY_PJHSC0", "1"}, {"ZY_DBZCEFKJS", "Y"}});
  Params().InvoicePrintMode = "N";
  his::testing::RecordingPresenter said;
  said.defaultYes = true;
  QPointer<TfrmZYSF_PrintZYFP> form = new TfrmZYSF_PrintZYFP;
  form->show();
  form->edCZRQ00->setDate(QDate(2026, 12, 1));
  form->edCZRQ00_End->setDate(QDate(2026, 12, 1));
  form->BtnQueryClick();
  ASSERT_EQ(form->Rows().size(), 1);
  EXPECT_TRUE(form->GB_DBZPJCF->isVisible());
  EXPECT_FALSE(form->BtnPrint->isEnabled());
  ASSERT_EQ(form->DBGridEh1->rowCount(), 2);
  EXPECT_EQ(form->DBGridEh1->item(0, 1)->text(), "00000011");
  EXPECT_EQ(form->DBGridEh1->item(0, 2)->text(), "50.00");
  emit form->DBGridEh1->cellDoubleClicked(0, 0);
  EXPECT_EQ(form->Image->Label2->text(), "Varnesh省医疗机构住院收费票据(拆分发票1)");
  EXPECT_EQ(form->Image->lb_FPH000->text(), "11");
  EXPECT_EQ(form->Image->lb_HJJE00->text(), "50.00");
  EXPECT_EQ(form->Image->qrlbSBZFE0->text(), "单病种");
  EXPECT_TRUE(form->Button2->isEnabled());
  emit form->DBGridEh1->cellDoubleClicked(1, 0);
  EXPECT_EQ(form->Image->Label2->text(), "Varnesh省医疗机构住院收费票据(拆分发票2)");
  // 打印清单: the part's daily bill, its lines under its header.
  db().exec("insert into ZY_FYMX00_DBZ000 (MXID00, DJH000, ZYID00, XMMC00, XMDJ00, XMSL00, HJJE00) "
            "values (1, 811, :z, '头孢曲松钠', 12.5, 4, 50)",
            {{":z", kStay}});
  db().exec("update ZY_JZB000_DBZ000 set DJH000 = 811 where JZDH00 = 11");
  db().commit();
  emit form->DBGridEh1->cellDoubleClicked(0, 0);
  EXPECT_TRUE(form->Button3->isEnabled());
  form->Button3Click();
  ASSERT_EQ(OpenPreviews().size(), 1u) << said.texts().join('|').toStdString();
  {
    const PreparedPage& page = OpenPreviews()[0]->Pages().pages.front();
    ASSERT_TRUE(page.find("MemoXMMC00"));
    EXPECT_EQ(page.find("MemoXMMC00")->text, "头孢曲松钠");
    EXPECT_EQ(page.find("MemoHJJE_SUM")->text, "50.00");
    EXPECT_EQ(page.find("MemoCZYXM")->text, "操作员: 张收费");
  }
  CloseAllPreviews();
  emit form->DBGridEh1->cellDoubleClicked(0, 0);
  form->Button2Click();
  EXPECT_EQ(stockNumber(), "00000011");
  EXPECT_EQ(col("select PJZT00 from ZY_PJSYQK where PJH000 = 5011"), "1");
  const qint64 fresh = db().scalar("select NEWPJH from ZY_PJSYQK where PJH000 = 5011").toLongLong();
  EXPECT_EQ(db().scalar("select JZDH00 from ZY_PJSYQK where PJH000 = :p", {{":p", fresh}}).toLongLong(), 11);
  EXPECT_FALSE(db().holdsWrites());
  EXPECT_EQ(OpenPreviews().size(), 1u) << said.texts().join('|').toStdString();
  ASSERT_EQ(form->DBGridEh1->rowCount(), 2);
  // Another cashier's part is refused, nothing written.
  EXPECT_FALSE(ReprintSplitInvoice(db(), 5012, 12, kStay, 8).ok);
  EXPECT_EQ(col("select PJZT00 from ZY_PJSYQK where PJH000 = 5012"), "0");
  // With the quota settlement off, the group stays hidden.
  StoreParams({{"ZY_DBZCEFKJS", "N"}});
  form->BtnQueryClick();
  EXPECT_FALSE(form->GB_DBZPJCF->isVisible());
  EXPECT_TRUE(form->BtnPrint->isEnabled());
  form->close();
}

// A print that fails after the renumbering: the paper drawn stays unprinted,
// and the next 补打票据 prints onto it under its own serial; one new paper in all.
TEST_P(InvoiceReprintTest, APrintFailingAfterTheRenumberingKeepsItsPaper) {
  Params().InvoicePrintMode = "Y";
  StoreParams({{"ZY_PJHSC0", "1"}, {"ZY_SFYDDYJ", "Y"}});
  const QString layout = LayoutFilePath(QStringLiteral("TfrmZYSF_PrintZYZhiFeiSheet"));
  const QString aside = layout + QStringLiteral(".aside");
  ASSERT_TRUE(QFile::rename(layout, aside));
  his::testing::RecordingPresenter said;
  said.defaultYes = true;
  QPointer<TfrmZYSF_PrintZYFP> form = new TfrmZYSF_PrintZYFP;
  form->show();
  form->edCZRQ00->setDate(QDate(2026, 12, 1));
  form->edCZRQ00_End->setDate(QDate(2026, 12, 1));
  form->BtnQueryClick();
  ASSERT_EQ(form->Rows().size(), 1);
  // 是 to the question, 否 to printing again now.
  said.yesNoAnswers = {true, false};
  form->BtnPrintClick();
  EXPECT_TRUE(said.sawText("打印失败，请重新补打本发票!")) << said.texts().join('|').toStdString();
  EXPECT_EQ(stockNumber(), "00000011");
  const qint64 drawn = db().scalar("select NEWPJH from ZY_PJSYQK where PJH000 = 5001").toLongLong();
  EXPECT_EQ(col("select SFDY00 from ZY_PJSYQK where PJH000 = :p", {{":p", drawn}}), "N");
  ASSERT_TRUE(QFile::rename(aside, layout));
  said.clear();
  said.yesNoAnswers = {true};
  ASSERT_EQ(form->Rows().size(), 1);
  form->SelectRow(0);
  form->BtnPrintClick();
  EXPECT_EQ(stockNumber(), "00000011");
  EXPECT_EQ(col("select PJZT00 from ZY_PJSYQK where PJH000 = :p", {{":p", drawn}}), "0");
  EXPECT_EQ(col("select SFDY00 from ZY_PJSYQK where PJH000 = :p", {{":p", drawn}}), "Y");
  EXPECT_EQ(Count("select count(*) from ZY_PJSYQK where PLBH00 = 3"), 2);
  form->close();
}

// The certificate form: valid papers only, the certificate's title and
// insurance number, and a certificate that writes nothing however often it
// is printed.
TEST_P(InvoiceReprintTest, TheCertificateFormPrintsWithoutANumber) {
  seedPaper(5006, "00000002", QVariant(), "Y", 3, "1");
  db().exec("update ZY_PJSYQK set FZPJH0 = 5001 where PJH000 = 5006");
  db().commit();
  StoreParams({{"ZY_PJHSC0", "1"}, {"ZY_FPGE00", "1"}});
  his::testing::RecordingPresenter said;
  QPointer<TfrmZYSF_PrintZYFPZMDY> form = new TfrmZYSF_PrintZYFPZMDY;
  TfrmZYSF_PrintZYFPZMDY& f = *form;
  f.show();
  EXPECT_EQ(f.windowTitle(), "住院病人发票证明打印");
  EXPECT_FALSE(f.cb_XSZFFP->isVisible());
  EXPECT_FALSE(f.edFPXH00->isVisible());
  EXPECT_FALSE(CurrentReprintSerial().has_value());
  f.edCZRQ00->setDate(QDate(2026, 12, 1));
  f.edCZRQ00_End->setDate(QDate(2026, 12, 1));
  f.BtnQueryClick();
  ASSERT_EQ(f.Rows().size(), 1);
  EXPECT_EQ(f.DBGrid1->item(0, 0)->text(), "00000003");
  EXPECT_EQ(f.Image->Label2->text(), "Kelduin市医疗机构住院收费证明");
  EXPECT_EQ(f.Image->Label13->text(), "保险号:I1");
  EXPECT_EQ(f.Image->lb_HJJE00->text(), "62.34");
  EXPECT_EQ(f.BtnPrint->text(), "打印发票证明");
  ASSERT_TRUE(f.BtnPrint->isEnabled());
  const qint64 papers = Count("select count(*) from ZY_PJSYQK");
  for (int i = 0; i < 2; ++i) {
    f.BtnPrintClick();
    EXPECT_EQ(OpenPreviews().size(), size_t(i + 1)) << said.texts().join('|').toStdString();
  }
  EXPECT_EQ(Count("select count(*) from ZY_PJSYQK"), papers);
  EXPECT_EQ(stockNumber(), "00000010");
  EXPECT_FALSE(db().holdsWrites());
  f.close();
}

// The merge: none and one refused; four settlements of one patient, of
// which the third's invoice was voided meanwhile, write nothing; another
// patient's settlement writes nothing; two merged go onto one paper of the
// stock whose invoice carries their sum, and a reprint of it moves both.
TEST_P(InvoiceReprintTest, InvoicesOfOnePatientMergeOntoOnePaper) {
  EXPECT_EQ(CheckMergeCount(0), "非法操作,请先选择要合并打印的发票!");
  EXPECT_EQ(CheckMergeCount(1), "非法操作,合并打印的发票的数量至少要在两张发票以上!");
  for (qint64 n : {2, 3, 4}) {
    SeedSettlement(db(), n, {{"XJYE00", "-10"}, {"YSZJE0", "100"}, {"ZFJE00", "110"}, {"BRZJE0", "110"},
                             {"PJH000", 5100 + n}, {"JZY000", 7}});
    SeedLine(db(), n, "01", "西药费", "100.00");
    SeedLine(db(), n, "03", "化验费", "10.00");
    seedPaper(5100 + n, QString("0000002%1").arg(n));
    db().exec("update ZY_PJSYQK set JZDH00 = :n where PJH000 = :p", {{":n", n}, {":p", 5100 + n}});
  }
  SeedSettlement(db(), 5, {{"BRID00", 900002}, {"PJH000", 5105}, {"JZY000", 7}});
  seedPaper(5105, "00000025");
  db().exec("update ZY_PJSYQK set JZDH00 = 5, BRID00 = 900002 where PJH000 = 5105");
  db().exec("update ZY_PJSYQK set PJZT00 = '1' where PJH000 = 5103");
  db().commit();
  const qint64 papers = Count("select count(*) from ZY_PJSYQK");
  const auto nothingWritten = [&] {
    EXPECT_EQ(Count("select count(*) from ZY_PJSYQK"), papers);
    EXPECT_EQ(Count("select count(*) from ZY_PJSYQK where PJZT00 = '1'"), 1);
    EXPECT_EQ(Count("select count(*) from BM_DYPJQK"), 0);
    EXPECT_EQ(stockNumber(), "00000010");
  };
  ReprintOutcome out = MergeInvoices(db(), {1, 2, 3, 4}, "00000010", 7, "张收费");
  EXPECT_FALSE(out.ok);
  EXPECT_FALSE(db().inTransaction());
  EXPECT_EQ(out.message, "结算单[3]的发票已作废,不能合并打印!");
  nothingWritten();
  out = MergeInvoices(db(), {2, 5}, "00000010", 7, "张收费");
  EXPECT_EQ(out.message, "合并打印的发票必须是同一个病人的!");
  nothingWritten();
  out = MergeInvoices(db(), {2, 4}, "00000010", 8, "李收费");
  EXPECT_FALSE(out.ok);
  nothingWritten();

  out = MergeInvoices(db(), {2, 4}, "00000010", 7, "张收费");
  ASSERT_TRUE(out.ok) << out.message.toStdString();
  EXPECT_EQ(out.serial, "00000010");
  EXPECT_EQ(stockNumber(), "00000011");
  for (qint64 n : {2, 4}) {
    EXPECT_EQ(db().scalar("select PJH000 from ZY_JZB000 where JZDH00 = :n", {{":n", n}}).toLongLong(), out.paper);
    EXPECT_EQ(col("select PJZT00 from ZY_PJSYQK where PJH000 = :p", {{":p", 5100 + n}}), "1");
  }
  const Binds p{{":p", out.paper}};
  EXPECT_EQ(Money::fromVariant(db().scalar("select HJJE00 from BM_DYPJQK where PJH000 = :p", p)).toString(2), "220.00");
  EXPECT_EQ(Money::fromVariant(db().scalar("select YBXJ00 from BM_DYPJQK where PJH000 = :p", p)).toString(2), "20.00");
  EXPECT_EQ(Money::fromVariant(db().scalar("select XMJE00 from BM_DYPJMX where PJH000 = :p and XMBH00 = '01'", p))
                .toString(2),
            "200.00");
  // The merged invoice prints the sum.
  InvoicePrintSettings settings;
  settings.templ.invoicePrinter = PdfPrinter("invoice");
  EXPECT_EQ(PreviewStoredFP(db(), settings, out.serial, out.paper), "");
  ASSERT_EQ(OpenPreviews().size(), 1u);
  const PreparedItem* total = OpenPreviews()[0]->Pages().pages.front().find("qrlbHJJE");
  ASSERT_TRUE(total);
  EXPECT_EQ(total->text, "220.00");
  CloseAllPreviews();
  // Reprinted, the merged paper takes both settlements and its record along.
  db().exec("update ZY_PJSYQK set SFDY00 = 'Y' where PJH000 = :p", p);
  db().commit();
  const ReprintOutcome again = ReprintSettlementInvoice(db(), out.paper, "00000011", 7, "张收费");
  ASSERT_TRUE(again.ok) << again.message.toStdString();
  for (qint64 n : {2, 4})
    EXPECT_EQ(db().scalar("select PJH000 from ZY_JZB000 where JZDH00 = :n", {{":n", n}}).toLongLong(), again.paper);
  EXPECT_EQ(Count("select count(*) from BM_DYPJQK where PJH000 = :p", {{":p", again.paper}}), 1);
  EXPECT_EQ(col("select PJXH00 from BM_DYPJQK where PJH000 = :p", {{":p", again.paper}}), "00000011");
}

HIS_INSTANTIATE_DB_TEST(InvoiceReprintTest);

}  // namespace
