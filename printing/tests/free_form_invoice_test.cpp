// The invoice written by hand: the checks before it is stored (exact to the
// cent), the recalculation the form shows, the invoice stored on the next
// paper of the stock and written off there (items of no amount left out, the
// serial the stock's, nothing stored without a range or when the direct
// print fails), two desks of one cashier drawing distinct serials, the
// stored-record invoice on the preview and the stock (serial, audit marks,
// no items, more lines than slots) and the form from entry to the list.
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <gtest/gtest.h>
#include <thread>

#include "printing/free_form_invoice_form.h"
#include "printing/free_form_invoice_service.h"
#include "printing/preview_state.h"
#include "printing/stored_invoice_print.h"
#include "printing/tests/admission_print_test_support.h"
#include "testing/recording_presenter.h"
#include "testing/workstations.h"

using namespace his;
using namespace his::printing;
using namespace his::printing::testing;

namespace {

FreeFormInvoice invoice(std::vector<std::pair<QString, QString>> items, std::array<const char*, kPaymentCount> pay,
                        QString name = "王自定", QString stay = "0000000999") {
  FreeFormInvoice inv;
  inv.name = name;
  inv.stayNo = stay;
  inv.dept = "内科";
  inv.items = std::move(items);
  for (int i = 0; i < kPaymentCount; ++i) inv.payments[i] = QString::fromUtf8(pay[size_t(i)]);
  return inv;
}

// 0.10 and 0.20 of items, 0.30 received in cash and self-paid.
FreeFormInvoice balanced() {
  return invoice({{"西药费", "0.10"}, {"检查费", "0.20"}, {"化验费", ""}, {"治疗费", "0"}},
                 {"0.30", "0", "0", "0", "0", "0", "0", "0", "0.30"});
}

TEST(FreeFormChecks, TheAmountsBalanceToTheCent) {
  struct Case {
    FreeFormInvoice inv;
    const char* refusal;
  } cases[] = {
      {balanced(), ""},
      {invoice({}, {"0", "0", "0", "0", "0", "0", "0", "0", "0"}), ""},
      {invoice({{"西药费", "1"}}, {"1", "", "", "", "", "", "", "", "1"}, " "), "姓名不能为空"},
      {invoice({{"西药费", "1"}}, {"1", "", "", "", "", "", "", "", "1"}, "王", ""), "住院号不能为空"},
      {invoice({{"西药费", "10"}}, {"6", "2", "0", "1", "1", "0", "4", "5", "1"}), ""},
      {invoice({{"西药费", "10"}}, {"9", "0", "1", "2", "0", "0", "0", "0", "10"}), ""},
      {invoice({{"西药费", "10"}}, {"9.99", "0", "0", "0", "0", "0", "0", "0", "10"}),
       "现金与转账的金额相加(预收款+应补交-应退还)不等于合计金额，打印失败！"},
      {invoice({{"西药费", "10"}}, {"10", "0", "0", "0", "0", "0", "3", "3", "3"}),
       "支付的金额相加(个人账户支付+统筹基金支付-自付)不等于合计金额，打印失败！"},
      {invoice({{"西药费", "1.2.3"}}, {"0", "0", "0", "0", "0", "0", "0", "0", "0"}), "[西药费]的金额[1.2.3]不是有效的金额!"},
      {invoice({{"西药费", "0.001"}}, {"0", "0", "0", "0", "0", "0", "0", "0", "0"}), "[西药费]的金额[0.001]不是有效的金额!"},
      {invoice({{"西药费", "1"}}, {"1", "0", "0", "0", "0", "0", "0", "0", "x"}), "[x]不是有效的金额!"},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckFreeForm(c.inv), QString::fromUtf8(c.refusal)) << c.refusal;

  // The form's figures: total, words, cash received and self-paid worked out.
  const FreeFormFigures f =
      RecalculateFreeForm(invoice({{"西药费", "12.50"}, {"检查费", "7.5"}}, {"?", "5", "1", "2", "0", "3", "4", "6", ""}));
  EXPECT_EQ(f.totalText, "￥20.00");
  EXPECT_EQ(f.capitals, "贰拾元整");
  EXPECT_EQ(f.cashReceived, "17.00");
  EXPECT_EQ(f.selfPaid, "10.00");
}

class FreeFormInvoiceTest : public AdmissionPrintTest {
 protected:
  void SetUp() override {
    AdmissionPrintTest::SetUp();
    if (IsSkipped()) return;
    db().exec("delete from BM_FPXM00");
    // The write-offs are this test's own (the demo has one of its own).
    db().exec("delete from BM_PJHXMX");
    int id = 1;
    for (const char* name : {"西药费", "检查费", "化验费", "治疗费"})
      db().exec("insert into BM_FPXM00 (FPXMID, BH0000, XMMC00) values (:i, :b, :n)",
                {{":i", id}, {":b", QString("%1").arg(id, 2, 10, QChar('0'))}, {":n", QString::fromUtf8(name)}}), ++id;
    db().exec("insert into BM_PJLYQK (PJLYID, PJLXBM, PJSYR0, PJQZMC, PJQSH0, PJZZH0, PJDQH0, SYBZ00, CZY000, FSJKBZ) "
              "values (77, 3, 7, 'ZY', '00000001', '00000100', '00000010', 'Y', 0, '0')");
    db().commit();
    StoreParams({{"ZY_PJHSC0", "1"}, {"ZY_SFYDDYJ", "Y"}});
    settings.templ.invoicePrinter = PdfPrinter("invoice");
    settings.ZYFP00 = "N";
  }
  void TearDown() override {
    CloseAllPreviews();
    AdmissionPrintTest::TearDown();
  }
  FreeFormContext context(const QString& serial = "00000010") {
    return {7, QStringLiteral("张收费"), serial, true};
  }
  QString stockNumber() { return db().scalar("select PJDQH0 from BM_PJLYQK where PJLYID = 77").toString().trimmed(); }
  static QString drawn(TFormRpPreview* w, const QString& name) {
    if (!w || w->Pages().pages.empty()) return "<no preview>";
    const PreparedItem* i = w->Pages().pages.front().find(name);
    return i ? i->text : "<not drawn>";
  }
  // A stored record of n lines of 1.00 each.
  qint64 storeLines(int n) {
    const qint64 id = 900 + n;
    for (int i = 0; i < n; ++i)
      db().exec("insert into BM_DYPJMX (PJH000, XMBH00, XMMC00, XMJE00) values (:p, :b, :n, 1)",
                {{":p", id}, {":b", QString("%1").arg(i, 2, 10, QChar('0'))}, {":n", QString("项目%1").arg(i)}});
    db().exec("insert into BM_DYPJQK (PJH000, XM0000, ZYHGHH, KSMC00, HJJE00, YSXJ00, ZFJE00, CZYXM0, DYRQ00) "
              "values (:p, '王自定', '0000000999', '内科', :t, :t2, :t3, '张收费', '20261215')",
              {{":p", id}, {":t", n}, {":t2", n}, {":t3", n}});
    db().commit();
    return id;
  }
  InvoicePrintSettings settings;
};

TEST_P(FreeFormInvoiceTest, TheInvoiceIsStoredOnTheNextPaperAndWrittenOff) {
  // The form showed an older number: the stock's current one is taken.
  const FreeFormResult out = StoreFreeFormInvoice(db(), balanced(), context("00000007"), {});
  ASSERT_TRUE(out.ok) << out.message.toStdString();
  EXPECT_EQ(out.serial, "00000010");
  EXPECT_FALSE(db().inTransaction());
  EXPECT_EQ(stockNumber(), "00000011");
  const Binds p{{":p", out.record}};
  EXPECT_EQ(db().scalar("select PJXH00 from BM_DYPJQK where PJH000 = :p", p).toString().trimmed(), "00000010");
  EXPECT_EQ(Money::fromVariant(db().scalar("select HJJE00 from BM_DYPJQK where PJH000 = :p", p)).toString(2), "0.30");
  EXPECT_EQ(db().scalar("select PLMC00 from BM_DYPJQK where PJH000 = :p", p).toString().trimmed(), "住院发票");
  // Only the items with an amount, under their invoice item's code.
  QStringList lines;
  QSqlQuery q = db().select("select XMBH00, XMMC00, XMJE00 from BM_DYPJMX where PJH000 = :p order by XMBH00", p);
  while (q.next())
    lines << q.value(0).toString().trimmed() + " " + q.value(1).toString() + " " +
                 Money::fromVariant(q.value(2)).toString(2);
  EXPECT_EQ(lines, QStringList({"1 西药费 0.10", "2 检查费 0.20"}));
  // The paper on the stock, and its write-off.
  EXPECT_EQ(db().scalar("select PJXH00 from ZY_PJSYQK where PJH000 = :p", p).toString().trimmed(), "00000010");
  QSqlQuery w = db().select("select PJQZMC, PJQSH0, PJZZH0, PJZS00, ZJE000, YXPJZS, PJSYR0, PJLXBM from BM_PJHXMX");
  ASSERT_TRUE(w.next());
  EXPECT_EQ(w.value(0).toString().trimmed(), "ZY");
  EXPECT_EQ(w.value(1).toString().trimmed(), "00000010");
  EXPECT_EQ(w.value(2).toString().trimmed(), "00000010");
  EXPECT_EQ(w.value(3).toInt(), 1);
  EXPECT_EQ(Money::fromVariant(w.value(4)).toString(2), "0.30");
  EXPECT_EQ(w.value(5).toInt(), 1);
  EXPECT_EQ(w.value(6).toInt(), 7);
  EXPECT_EQ(w.value(7).toInt(), 3);
  w.finish();
  // The list of the cashier's stored invoices.
  const FreeFormRows rows = LoadFreeFormInvoices(db(), "张收费", "20000101", "29991231");
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0].value("PJH000").toLongLong(), out.record);
  EXPECT_TRUE(LoadFreeFormInvoices(db(), "李收费", "20000101", "29991231").isEmpty());
  // An invoice of no items at all, balancing at 0, is stored too.
  EXPECT_TRUE(StoreFreeFormInvoice(db(), invoice({}, {"0", "0", "0", "0", "0", "0", "0", "0", "0"}), context("00000011"),
                                   {})
                  .ok);
}

TEST_P(FreeFormInvoiceTest, NothingIsStoredWithoutARangeOrWhenThePrintFails) {
  const auto nothing = [&] {
    EXPECT_EQ(Count("select count(*) from BM_DYPJQK"), 0);
    EXPECT_EQ(Count("select count(*) from BM_DYPJMX"), 0);
    EXPECT_EQ(Count("select count(*) from BM_PJHXMX"), 0);
    EXPECT_EQ(Count("select count(*) from ZY_PJSYQK"), 0);
    EXPECT_EQ(stockNumber(), "00000010");
  };
  FreeFormContext other = context();
  other.operatorId = 8;
  const FreeFormResult none = StoreFreeFormInvoice(db(), balanced(), other, {});
  EXPECT_FALSE(none.ok);
  EXPECT_EQ(none.message, "没有发现有效票据号！无法打印");
  EXPECT_FALSE(db().inTransaction());
  nothing();
  const FreeFormResult failed =
      StoreFreeFormInvoice(db(), balanced(), context(), [](qint64, const QString&) { return QStringLiteral("缺纸"); });
  EXPECT_FALSE(failed.ok);
  EXPECT_EQ(failed.message, "缺纸");
  EXPECT_FALSE(db().inTransaction());
  nothing();
  // A hospital that takes no numbers from the stock: the serial as typed,
  // nothing written off.
  StoreParams({{"ZY_PJHSC0", "0"}});
  FreeFormContext typed = context(" A123 ");
  typed.fromStock = false;
  const FreeFormResult out = StoreFreeFormInvoice(db(), balanced(), typed, {});
  ASSERT_TRUE(out.ok) << out.message.toStdString();
  EXPECT_EQ(out.serial, "A123");
  EXPECT_EQ(Count("select count(*) from BM_PJHXMX"), 0);
  EXPECT_EQ(stockNumber(), "00000010");
}

// One cashier writing invoices on two desks at once: distinct serials, none skipped.
TEST_P(FreeFormInvoiceTest, TwoDesksOfOneCashierDrawDistinctSerials) {
  if (GetParam() != Engine::PostgreSQL) GTEST_SKIP() << "two workstations need the server";
  const ConnectionSettings s = db().settings();
  FreeFormResult a, b;
  db().select("select PJDQH0 from BM_PJLYQK where PJLYID = 77 for update").finish();
  std::thread one([&] {
    his::testing::OnWorkstation(s, "desk_a", [&](Database& d) { a = StoreFreeFormInvoice(d, balanced(), context(), {}); });
  });
  std::thread two([&] {
    his::testing::OnWorkstation(s, "desk_b", [&](Database& d) { b = StoreFreeFormInvoice(d, balanced(), context(), {}); });
  });
  EXPECT_TRUE(his::testing::WorkstationsWaitOnALock(s, db().sessionId(), 2, 10000));
  db().rollback();
  one.join();
  two.join();
  ASSERT_TRUE(a.ok && b.ok) << a.message.toStdString() << b.message.toStdString();
  QStringList serials{a.serial, b.serial};
  serials.sort();
  EXPECT_EQ(serials, QStringList({"00000010", "00000011"}));
  EXPECT_EQ(stockNumber(), "00000012");
}

// The stored-record invoice: where its serial goes, the audit marks of a
// preview, the two texts without items, more lines than slots.
TEST_P(FreeFormInvoiceTest, TheStoredRecordPrints) {
  const qint64 record = storeLines(3);
  struct Case {
    const char* serialText;
    const char* byRecord;  // ZY_FZFPDYPJXHLX
    const char* right;     // ZY_FPXHSFXSZYSJ
    QString left, rightField, marks;
  } cases[] = {
      {"00000010", "0", "N", "00000010", "", ""},
      {"NO: 00000010", "0", "N", "NO: 00000010", "", "稽"},
      {"NO: 00000010", "1", "N", "NO: 903", "", "稽"},
      {"00000010", "1", "N", "903", "", ""},
      {"00000010", "0", "Y", "", "00000010", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.serialText + QString(" ") + c.byRecord + c.right).toStdString());
    settings.templ.invoice.ZY_FZFPDYPJXHLX = c.byRecord;
    settings.templ.invoice.ZY_FPXHSFXSZYSJ = c.right;
    StoreParams({{"ZY_PJHSC0", "1"}, {"ZY_FPXHSFXSZYSJ", c.right}});
    EXPECT_EQ(PreviewStoredFP(db(), settings, c.serialText, record), "");
    auto windows = OpenPreviews();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0]->BillKind(), "2-1");
    EXPECT_EQ(drawn(windows[0], "qrlbFPXH00").remove("<not drawn>").trimmed(), c.left);
    if (!c.rightField.isEmpty()) EXPECT_EQ(drawn(windows[0], "qrlbFPXH01"), c.rightField);
    EXPECT_EQ(drawn(windows[0], "qrlbJI") == "稽", !c.marks.isEmpty());
    EXPECT_EQ(drawn(windows[0], "qrlbName"), "王自定");
    EXPECT_EQ(drawn(windows[0], "qrlbHJJE"), "3.00");
    CloseAllPreviews();
  }
  // The direct print never draws the audit marks.
  settings.templ.invoice.ZY_FZFPDYPJXHLX = "0";
  settings.templ.invoice.ZY_FPXHSFXSZYSJ = "N";
  EXPECT_EQ(PrintStoredFP(db(), settings, "NO: 00000010", record), "");
  ASSERT_EQ(PdfJobs("invoice").size(), 1);
  const QString stock = PdfText(PdfJobs("invoice").front());
  EXPECT_TRUE(stock.contains("王自定")) << stock.toStdString();
  EXPECT_FALSE(stock.contains("稽"));
  // No item rows: nothing shown or printed, and the two texts.
  const qint64 empty = storeLines(0);
  EXPECT_EQ(PreviewStoredFP(db(), settings, "1", empty), "查找不到打印的收费项目，发票不打印！！");
  EXPECT_EQ(PrintStoredFP(db(), settings, "1", empty), "查找不到打印的收费项目，发票不打印！");
  EXPECT_TRUE(OpenPreviews().empty());
  EXPECT_EQ(PdfJobs("invoice").size(), 1);
  // Twenty lines: the eighteenth slot sums the last three as "其他".
  const qint64 twenty = storeLines(20);
  EXPECT_EQ(PreviewStoredFP(db(), settings, "1", twenty), "");
  ASSERT_EQ(OpenPreviews().size(), 1u);
  EXPECT_EQ(drawn(OpenPreviews()[0], "qrlbFeeItem_17"), "项目16");
  EXPECT_EQ(drawn(OpenPreviews()[0], "qrlbFeeItem_18"), "其他");
  EXPECT_EQ(drawn(OpenPreviews()[0], "qrlbFeeMoney_18"), "3.00");
}

// The form: 新增, the amounts typed, the figures worked out, 打印 storing
// and previewing it, the list showing it; an unbalanced invoice stays typed.
TEST_P(FreeFormInvoiceTest, TheFormStoresAndListsTheInvoice) {
  StoreParams({{"ZY_PJHSC0", "1"}});
  Params().InvoicePrintMode = "N";
  his::testing::RecordingPresenter said;
  QPointer<TfrmZYSF_PrintZYFP_ZDY> form = new TfrmZYSF_PrintZYFP_ZDY;
  TfrmZYSF_PrintZYFP_ZDY& f = *form;
  f.show();
  EXPECT_FALSE(f.EntryMode());
  EXPECT_FALSE(f.BtnPrint->isEnabled());
  f.btnAddClick();
  ASSERT_TRUE(f.EntryMode());
  EXPECT_EQ(f.edFPXH00->text(), "00000010");
  EXPECT_EQ(f.tsGrid1->rowCount(), 2);
  f.edXM0000->setText("王自定");
  f.edZYHGHH->setText("0000000999");
  ASSERT_TRUE(f.SetItemAmount("西药费", "0.10"));
  ASSERT_TRUE(f.SetItemAmount("治疗费", "0.20"));
  EXPECT_EQ(f.lb_HJJE00->text(), "￥0.30");
  EXPECT_EQ(f.payments[kCashReceived]->text(), "0.30");
  EXPECT_EQ(f.payments[kSelfPaid]->text(), "0.30");
  // The account typed after the figures: the payers no longer balance.
  f.payments[kAccount]->setText("0.10");
  f.BtnPrintClick();
  EXPECT_TRUE(f.EntryMode());
  EXPECT_EQ(said.texts().last(), "支付的金额相加(个人账户支付+统筹基金支付-自付)不等于合计金额，打印失败！");
  EXPECT_EQ(Count("select count(*) from BM_DYPJQK"), 0);
  f.payments[kAccount]->setText("0");
  said.clear();
  f.BtnPrintClick();
  EXPECT_FALSE(f.EntryMode());
  EXPECT_EQ(said.texts().value(0), "请确认在打印机中已放好发票? 共打印一张发票");
  EXPECT_EQ(Count("select count(*) from BM_DYPJQK"), 1);
  EXPECT_EQ(OpenPreviews().size(), 1u);
  EXPECT_EQ(f.edFPXH00->text(), "00000011");
  ASSERT_EQ(f.Rows().size(), 1);
  EXPECT_EQ(f.lb_PJXH00->text(), "NO: 00000010");
  EXPECT_EQ(f.edXM0000->text(), "王自定");
  EXPECT_EQ(f.tsGrid1->item(0, 0)->text(), "西药费");
  EXPECT_EQ(f.tsGrid1->item(0, 3)->text(), "0.20");
  f.close();
}

HIS_INSTANTIATE_DB_TEST(FreeFormInvoiceTest);

}  // namespace
