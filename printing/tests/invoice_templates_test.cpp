// The settlement invoice, the papers of a split set and the meal-fee receipt
// through their templates: what each template draws, the format dialog of a
// listed site, and what happens when a template is missing or incomplete.
#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "core/base/text_helpers.h"
#include "printing/invoice_format_form.h"
#include "printing/invoice_templates.h"
#include "printing/printer_roles_service.h"
#include "printing/tests/admission_print_test_support.h"
#include "printing/tests/invoice_test_support.h"

using namespace his;
using namespace his::printing;
using namespace his::printing::testing;

namespace {

// Closes the format dialog the way `act` says once it is up.
void whenDialogShows(std::function<void(TfrmSelectButton*)> act) {
  // The dialog runs its own event loop, so this has to be queued before the call that opens it;
  // the zero timer then fires inside that loop. A failed ASSERT_NE leaves only the lambda: `act`
  // is not run, and the dialog stays open.
  QTimer::singleShot(0, qApp, [act] {
    auto* d = qobject_cast<TfrmSelectButton*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    act(d);
  });
}

// Walks one dialog through its ways out: Return for the first button, Escape for no choice, and
// clicks on the second and third buttons. The choice handed back is the full button caption
// including its "(&n)", and InvoiceTemplateOfChoice turns that caption into a template name.
TEST(SelectButton, EnterPicksTheFirstFormatAndClosingPicksNone) {
  his::testing::ensureApplication();
  // A value that no button carries, so the later comparison shows that the call really wrote the
  // choice.
  QString choice = "stale";
  whenDialogShows([](TfrmSelectButton* d) {
    EXPECT_EQ(d->windowTitle(), "选择确认框");
    EXPECT_EQ(d->LblPrompt->text(), "请选择住院发票格式:");
    EXPECT_FALSE(d->windowFlags() & Qt::WindowCloseButtonHint);
    QTest::keyClick(d, Qt::Key_Return);
  });
  EXPECT_TRUE(ChooseInvoiceFormat("请选择住院发票格式:", &choice));
  EXPECT_EQ(choice, "院内非正式(&1)");
  EXPECT_EQ(InvoiceTemplateOfChoice(choice), "院内非正式住院发票");

  whenDialogShows([](TfrmSelectButton* d) { QTest::keyClick(d, Qt::Key_Escape); });
  EXPECT_FALSE(ChooseInvoiceFormat("请选择住院发票格式:", &choice));
  // The variable still held the first button's caption before this call, so an empty value shows
  // that a cancelled dialog clears the choice instead of leaving the previous format behind.
  EXPECT_EQ(choice, "");

  whenDialogShows([](TfrmSelectButton* d) { d->Btn2->click(); });
  EXPECT_TRUE(ChooseInvoiceFormat("x", &choice));
  EXPECT_EQ(InvoiceTemplateOfChoice(choice), "Quenhale医疗机构住院发票");
  whenDialogShows([](TfrmSelectButton* d) { d->Btn3->click(); });
  EXPECT_TRUE(ChooseInvoiceFormat("x", &choice));
  EXPECT_EQ(InvoiceTemplateOfChoice(choice), kProvincialInvoiceTemplate);
  // The file comes from the buttons' table, never from cutting a caption.
  EXPECT_FALSE(InvoiceTemplateOfChoice("../../etc/passwd(&1)"));
}

// Site numbers are compared as whole members between commas. "12" is the beginning of "123" but
// not a member of "123,45", and an empty site number is in no list, so a workstation without one
// is not treated as listed.
TEST(InvoiceSites, WholeListMembersOnly) {
  EXPECT_FALSE(ListHolds("123,45", "12"));
  EXPECT_TRUE(ListHolds("123,45", "45"));
  EXPECT_TRUE(ListHolds("123,45", "123"));
  EXPECT_FALSE(ListHolds("123,45", ""));
}

// Runs each test on a database holding the seeded stay, with a PDF printer in the invoice role.
// Tests add their own settlements, print, and read the result back from the open preview windows
// or the PDF jobs. `messages`, from the base fixture, collects the texts shown to the user.
class InvoiceTemplatesTest : public AdmissionPrintTest {
 protected:
  void SetUp() override {
    AdmissionPrintTest::SetUp();
    // A skip in the base SetUp returns only from that function, so without this check the seeding
    // below would still run in a test that was already skipped.
    if (IsSkipped()) return;
    SeedInvoiceStay(db());
    db().commit();
    // Fixed so that the results do not depend on the clock. It differs on purpose from the seeded
    // settlement date 20261201, which makes it visible which of the two dates a field is drawn
    // from.
    settings.invoice.today = "20261215";
    settings.invoicePrinter = PdfPrinter("invoice");
    settings.operatorName = "王操作";
    SetInvoiceFormatChooser(nullptr);
  }
  void TearDown() override {
    // Choosers in the tests capture locals of the test body by reference. One left installed would
    // refer to dead variables in the next test, so it is removed here as well as in SetUp.
    SetInvoiceFormatChooser(nullptr);
    // Preview windows are found through a list that belongs to no fixture object, so one left open
    // would be counted by the next test's size checks.
    closePreviews();
    AdmissionPrintTest::TearDown();
  }
  static std::vector<TFormRpPreview*> previews() { return his::printing::testing::OpenPreviews(); }
  static void closePreviews() { his::printing::testing::CloseAllPreviews(); }
  // The drawn texts of the last preview by field name.
  QString drawn(const QString& name) const {
    // The two marker texts keep three outcomes apart: no window or page at all, a field the page
    // lacks, and a field drawn with an empty text. An expected "" therefore means that the field
    // is on the page and blank. Only the first page of the newest window is searched.
    const auto windows = previews();
    if (windows.empty() || windows.back()->Pages().pages.empty()) return "<no preview>";
    const PreparedItem* i = windows.back()->Pages().pages.front().find(name);
    return i ? i->text : "<not drawn>";
  }
  QString title() const {
    const auto windows = previews();
    return windows.empty() ? QString() : windows.back()->Pages().title;
  }

  TemplateSettings settings;
};

// A settlement whose cash balance is 20 short while its meals cost 5: the
// refund is an amount to collect, the transfer refund stays as it is.
void seedShortSettlement(Database& db, qint64 n) {
  // The expected figures follow from these columns. The cash balance of -20 plus the 5.00 of meals
  // leaves -15, drawn as 15.00 to collect and 0.00 to refund. The account part of the invoice is
  // GRZHZF 10 plus SBGRZH 2, which is 12.00. The transfer balance of 3 is drawn unchanged.
  SeedSettlement(db, n, {{"XJYE00", "-20"}, {"ZZYE00", "3"}, {"YSZJE0", "800"}, {"ZZZJE0", "100"},
                         {"TCJJZF", "30"}, {"GRZHZF", "10"}, {"SBGRZH", "2"}, {"SBTCJJ", "4"}, {"FBBH00", 3},
                         {"YBLB00", "T2"}, {"YBYL05", "6"}, {"SBZFE0", "1.5"}, {"BJZFE0", "0.25"},
                         {"ZFJE00", "9.99"}});
  SeedLine(db, n, "01", "西药费", "50.00");
  SeedLine(db, n, "02", "检查费", "12.34");
  // The "N" keeps this line out of the medical total, which stays 50.00 + 12.34 = 62.34, and out
  // of the invoice's fee slots. It still counts in the cash balance.
  SeedLine(db, n, "90", "伙食费", "5.00", "N");
}

TEST_P(InvoiceTemplatesTest, TheProvincialTemplateDrawsOnlyWhatTheProgramWrites) {
  seedShortSettlement(db(), 1);
  db().commit();
  // The `true` asks for a preview window, where `false` sends the paper to the printer. The 1 is
  // the settlement, and the closing 0 means that no existing paper is being printed again.
  PrintFPByTemplate(db(), settings, "0001234", true, 1, 0);
  // Has to be an ASSERT: with no window open, the texts() line at the end of the test would call
  // back() on an empty vector. The collected messages are printed to show why nothing came up.
  ASSERT_EQ(previews().size(), 1u) << messages.texts().join('|').toStdString();
  EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('|').toStdString();
  EXPECT_EQ(title(), "住院收费票据");
  // Dates come from the settlement: 2026年12月01日 is its JZRQ00, not the pinned `today`. Only two
  // medical lines exist, so fee slots 3 to 18 must be drawn blank and not keep the template's
  // sample text. The amount in words is compared with FormatAmountCapitals, so this row checks the
  // wiring and not the wording.
  struct Memo {
    const char* name;
    QString text;
  } memos[] = {
      {"qrlbFPXH00", "0001234"},
      {"qrlbName", "李测试"},
      {"qrlbZYH", "0000900001"},
      {"qrlbFPH", "1"},
      {"qrlbbxh", "I1"},
      {"qrlbKB", "测试病区"},
      {"qrlbJSRQ00", "结算日期：20261120至20261130"},
      {"qrlbYSXJ00", "800.00"},
      {"qrlbYSZZ00", "100.00"},
      {"qrlbYTXJ00", "0.00"},
      {"qrlbYBXJ00", "15.00"},
      {"qrlbYTZZ00", "3.00"},
      {"qrlbYBZZ00", ""},
      {"qrlbTCJJZF", "30.00"},
      {"qrlbGGZHZF", "12.00"},
      {"qrlbSBTCJJ", "商保基金支付:4.00元"},
      {"qrlbSBZFE0", "医院支付:6.00元 商保基金:1.50元"},
      {"qrlbBJZFE0", "保健基金:0.25元"},
      {"qrlbHJJE", "62.34"},
      // 62.34 - 30 fund - 12 account - 4 commercial fund
      {"qrlbGRXJZF", "16.34"},
      {"qrlbHJDXJE", FormatAmountCapitals(Money::fromCents(6234))},
      {"MemoCZRQ00", "2026年12月01日"},
      {"MemoCZYXM0", "王操作"},
      {"qrlbSFY", "张收费"},
      {"qrlbYear", "2026"},
      {"qrlbY", "12"},
      {"qrlbR", "01"},
      {"qrlbybye", ""},
      {"qrlbYHJE00", ""},
      {"Memo1", ""},
      {"QRLabel80", ""},
      {"qrlbFeeItem_1", "西药费"},
      {"qrlbFeeMoney_1", "50.00"},
      {"qrlbFeeItem_2", "检查费"},
      {"qrlbFeeMoney_2", "12.34"},
      {"qrlbFeeItem_3", ""},
      {"qrlbFeeMoney_18", ""},
  };
  for (const Memo& m : memos) EXPECT_EQ(drawn(m.name), m.text) << m.name;
  // The template's own caption is blanked with the rest.
  const QStringList texts = previews().back()->Pages().pages.front().texts();
  // The caption is still the title of the preview, as checked above, but must not be among the
  // texts drawn on the page.
  EXPECT_FALSE(texts.contains("住院收费票据"));
}

TEST_P(InvoiceTemplatesTest, RefundsDiscountsAndReSettlements) {
  // A medical total of 0 is a refund in words.
  SeedSettlement(db(), 2, {{"XJYE00", "0"}, {"ZZYE00", "0"}});
  // The two medical lines cancel out: 10.00 - 10.00 = 0.00. The amount in words then carries the
  // refund mark. The 7.00 of meals is outside that total and turns up as the transfer refund,
  // because both seeded balances are zero.
  SeedLine(db(), 2, "01", "西药费", "10.00");
  SeedLine(db(), 2, "02", "退药", "-10.00");
  SeedLine(db(), 2, "90", "伙食费", "7.00", "N");
  // A re-settlement of 1 that refunded 30.
  SeedSettlement(db(), 3, {{"XJYE00", "30"}, {"JZRQ00", "20261128"}});
  // CXJZDH names settlement 3 as the one being replaced. Its refund of 30 on 20261128 is quoted in
  // Memo1, and what is still to be refunded is 45.50 - 30.00 = 15.50.
  SeedSettlement(db(), 4, {{"XJYE00", "45.5"}, {"CXJZDH", 3}});
  SeedLine(db(), 4, "01", "西药费", "1.00");
  // Discount lines of the settlement's charge documents.
  db().exec("insert into ZY_BRFY00 (DJH000, ZYID00, JZDH00) values (8801, 900001, 4)");
  // The discount is the sum of the lines marked '2' with its sign turned: -8.8 and -1.2 make
  // 10.00. The third line, 99 with mark '0', is there to show that other lines are left out.
  db().exec("insert into ZY_FYMX00 (MXID00, DJH000, HJJE00, JMBZ00) values (8801, 8801, -8.8, '2')");
  db().exec("insert into ZY_FYMX00 (MXID00, DJH000, HJJE00, JMBZ00) values (8802, 8801, -1.2, '2')");
  db().exec("insert into ZY_FYMX00 (MXID00, DJH000, HJJE00, JMBZ00) values (8803, 8801, 99, '0')");
  db().commit();

  PrintFPByTemplate(db(), settings, "A1", true, 2, 0);
  EXPECT_EQ(drawn("qrlbHJJE"), "0.00");
  EXPECT_EQ(drawn("qrlbHJDXJE"), "零元(退款)");
  EXPECT_EQ(drawn("qrlbYTXJ00"), "0.00");
  EXPECT_EQ(drawn("qrlbYTZZ00"), "7.00") << "a zero cash balance takes the meals on the transfer side";
  closePreviews();

  // The same settlement is printed twice, first for a site that is not listed and then for a
  // listed one. Only the second print may show the discount, although the lines are in the
  // database both times.
  PrintFPByTemplate(db(), settings, "A2", true, 4, 0);
  EXPECT_EQ(drawn("Memo1"), "2026年11月28日已退还金额30.00元,本次结算应退还15.50元");
  EXPECT_EQ(drawn("qrlbYHJE00"), "") << "not a listed site";
  closePreviews();

  settings.ZY_MZFPXZYYIDWH = "123,45";
  settings.siteId = "45";
  // Stands in for the dialog, which would otherwise wait for a user. It picks the provincial
  // format, so this print and the previous one use the same template and differ only in the site.
  SetInvoiceFormatChooser([](const QString&, QString* choice) {
    *choice = "省财政厅(&3)";
    return true;
  });
  PrintFPByTemplate(db(), settings, "A3", true, 4, 0);
  EXPECT_EQ(title(), "住院收费票据");
  EXPECT_EQ(drawn("qrlbYHJE00"), "优惠:10.00元");
}

// An unlisted site goes straight to the provincial template without asking. A listed site is asked
// once per print, and a refused choice stops the print with a message. The site "12" is chosen
// because it is the beginning of the listed "123".
TEST_P(InvoiceTemplatesTest, AListedSiteChoosesTheFormatAndAnUnlistedOneNeverSeesTheDialog) {
  SeedSettlement(db(), 5);
  SeedLine(db(), 5, "01", "西药费", "1.00");
  db().commit();
  int asked = 0;
  QString answer;
  bool answered = false;
  // `answer` and `answered` are captured by reference, so changing them between prints changes the
  // reply without installing a new chooser. `asked` counts the calls, which is how the test knows
  // that the unlisted site was never asked.
  SetInvoiceFormatChooser([&](const QString& prompt, QString* choice) {
    ++asked;
    EXPECT_EQ(prompt, "请选择住院发票格式:");
    *choice = answer;
    return answered;
  });
  settings.ZY_MZFPXZYYIDWH = "123,45";
  settings.siteId = "12";
  PrintFPByTemplate(db(), settings, "B1", true, 5, 0);
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(title(), "住院收费票据");
  closePreviews();

  settings.siteId = "123";
  PrintFPByTemplate(db(), settings, "B2", true, 5, 0);
  EXPECT_EQ(asked, 1);
  // The chooser returned false, so no window may open. The earlier preview was closed above, which
  // is why an empty list is the right expectation.
  EXPECT_TRUE(previews().empty());
  ASSERT_FALSE(messages.shown.empty());
  EXPECT_EQ(messages.shown.back().text, "未选择发票格式！");
  EXPECT_EQ(messages.shown.back().caption, "提示");

  answered = true;
  // Each pair holds a button caption and the title of the preview it leads to. The two differ, so
  // a title cut out of the caption would fail here.
  for (const auto& [button, caption] : std::vector<std::pair<QString, QString>>{
           {"院内非正式(&1)", "院内住院收费凭证"}, {"Quenhale医疗机构(&2)", "Quenhale医疗机构住院收费票据"}}) {
    answer = button;
    PrintFPByTemplate(db(), settings, "B3", true, 5, 0);
    EXPECT_EQ(title(), caption);
    closePreviews();
  }
}

// A last argument other than 0 names an existing paper to print again. Both papers belong to
// settlement 6 and differ only in PLBH00: the one with 8 is passed over without any message, the
// one with 3 is printed.
TEST_P(InvoiceTemplatesTest, OnlyAnInpatientInvoicePaperPrintsAgain) {
  SeedSettlement(db(), 6);
  SeedLine(db(), 6, "01", "西药费", "1.00");
  db().exec("insert into ZY_PJSYQK (PJH000, PLBH00, JZDH00) values (6008, 8, 6)");
  db().exec("insert into ZY_PJSYQK (PJH000, PLBH00, JZDH00) values (6003, 3, 6)");
  db().commit();
  PrintFPByTemplate(db(), settings, "C1", true, 6, 6008);
  EXPECT_TRUE(previews().empty());
  EXPECT_TRUE(messages.shown.isEmpty());
  PrintFPByTemplate(db(), settings, "C1", true, 6, 6003);
  EXPECT_EQ(previews().size(), 1u);
}

// Settlement 7 is refused because, with the split switch on, its self-paid amount in category 5 is
// zero. Settlement 8 is refused because it has no lines. Each leaves exactly one message, in the
// order of the prints, and neither opens a window.
TEST_P(InvoiceTemplatesTest, ARefusedInvoiceShowsItsTextAndPrintsNothing) {
  SeedSettlement(db(), 7, {{"FBBH00", 5}});
  SeedLine(db(), 7, "01", "西药费", "1.00");
  SeedSettlement(db(), 8);
  db().commit();
  settings.invoice.SF_SFCFFP = "Y";
  PrintFPByTemplate(db(), settings, "D1", true, 7, 0);
  PrintFPByTemplate(db(), settings, "D2", true, 8, 0);
  EXPECT_TRUE(previews().empty());
  EXPECT_EQ(messages.texts(), (QStringList{"公费病人发票的自付金额为零,系统自动不打印该发票!", "查找不到打印的收费项目，发票不打印！"}));
}

// The steps depend on each other, because each one changes the layout files the next one reads:
// the provincial template is removed, replaced by an incomplete one, restored, and then two other
// templates are removed. After each stage that uses the invoice printer the default printer must
// be current again, whether or not the print succeeded.
TEST_P(InvoiceTemplatesTest, MissingOrIncompleteTemplatesPrintNothingAndTheDefaultPrinterComesBack) {
  StoreParams({{"ZY_SFYDDYJ", "Y"}});
  SeedSettlement(db(), 9);
  SeedLine(db(), 9, "01", "西药费", "1.00");
  db().commit();
  const QString layouts = programDir() + "/layouts/";
  QFile::remove(layouts + "省财政厅住院发票.layout");
  PrintFPByTemplate(db(), settings, "E1", false, 9, 0);
  EXPECT_EQ(CurrentPrinterName(), Session().DefaultPrinterName);
  ASSERT_EQ(messages.shown.size(), 1);
  // The message names the template with the ending .fr3, although the file removed above ends in
  // .layout. The refusal of an incomplete template further down does name the .layout file.
  EXPECT_EQ(messages.shown.back().text, "省财政厅住院发票.fr3 打印模板不存在，请和管理员联系！");

  // A template without the cash field is refused by name.
  QFile in(layouts + "院内非正式住院发票.layout");
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  QString text = QString::fromUtf8(in.readAll());
  in.close();
  // Renames one field in the copied layout, so qrlbGRXJZF is missing while everything else stays
  // readable. The check below expects the message to name this field.
  text.replace("field qrlbGRXJZF", "field qrlbGRXJZX");
  QFile out(layouts + "省财政厅住院发票.layout");
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  // The copy started as another template, so the name inside its text is changed to match the file
  // it is saved under. That leaves the renamed field as the only fault to be reported.
  out.write(text.replace("院内非正式住院发票", "省财政厅住院发票").toUtf8());
  out.close();
  messages.clear();
  PrintFPByTemplate(db(), settings, "E2", false, 9, 0);
  ASSERT_EQ(messages.shown.size(), 1);
  EXPECT_TRUE(messages.shown.back().text.contains("省财政厅住院发票.layout")) << messages.shown.back().text.toStdString();
  EXPECT_TRUE(messages.shown.back().text.contains("qrlbGRXJZF"));
  // These prints were asked for with preview off, so an empty job list shows that nothing reached
  // the invoice printer before the refusal.
  EXPECT_TRUE(PdfJobs("invoice").isEmpty());
  EXPECT_EQ(CurrentPrinterName(), Session().DefaultPrinterName);

  // The template back: the invoice goes to the invoice printer, and the
  // default printer is current again afterwards.
  QFile::copy(his::testing::SourceDir() + "/layouts/省财政厅住院发票.layout", layouts + "x.tmp");
  // QFile::rename does not overwrite an existing file, so the incomplete template has to go before
  // the good copy can take its name.
  QFile::remove(layouts + "省财政厅住院发票.layout");
  QFile::rename(layouts + "x.tmp", layouts + "省财政厅住院发票.layout");
  messages.clear();
  PrintFPByTemplate(db(), settings, "E3", false, 9, 0);
  EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('|').toStdString();
  EXPECT_EQ(PdfJobs("invoice").size(), 1);
  EXPECT_EQ(CurrentPrinterName(), Session().DefaultPrinterName);

  QFile::remove(layouts + "伙食费票据.layout");
  // An empty receipt is enough here, because the missing template is what ends the print.
  PrintHSFReceipt(HSFReceipt{}, true);
  EXPECT_EQ(messages.shown.back().text, "伙食费票据格式 模板不存在，请和管理员联系！");
  QFile::remove(layouts + "住院病人拆分发票.layout");
  // Paper number 2 uses the template just removed; number 1 has a template of its own. Paper "1"
  // was never seeded, and the message is still the one about the template.
  PrintSplitFP(db(), settings, "9", "1", "", "N", 2, "0");
  EXPECT_EQ(messages.shown.back().text, "住院病人拆分发票.fr3 打印模板不存在，请和管理员联系！");
  EXPECT_TRUE(previews().empty());
  EXPECT_EQ(CurrentPrinterName(), Session().DefaultPrinterName);
}

// Three papers of one settlement, tied together by FZPJH0 9101. Totals, serial and cashier come
// from each paper's own rows, while deposits and fund amounts come from the settlement. Paper 1
// uses the insurance template and shows zeros for deposits, collection and self-paid cash.
TEST_P(InvoiceTemplatesTest, ASplitSetOfThreePrintsPaperByPaper) {
  seedShortSettlement(db(), 10);
  const struct {
    qint64 paper;
    const char* serial;
    const char* cash;
    const char* transfer;
  } papers[] = {{9101, "0000501", "40.00", "0"}, {9102, "0000502", "11.11", "1.23"}, {9103, "0000503", "0", "11.00"}};
  for (const auto& p : papers) {
    db().exec("insert into ZY_PJSYQK (PJH000, PLBH00, PJXH00, JZDH00, XJJE00, ZZJE00, CZYXM0, FZPJH0) "
              "values (:p, 3, :s, 10, :c, :t, '李收费', 9101)",
              {{":p", p.paper}, {":s", p.serial}, {":c", p.cash}, {":t", p.transfer}});
    // Item 01 gets the paper's cash and item 02 its transfer amount, so lines and total agree:
    // paper 2 has 11.11 + 1.23 = 12.34. Papers 1 and 3 each end up with one line of amount 0.
    db().exec("insert into ZY_PJSYMX (PJH000, XMBH00, XMMC00, XMJE00) values (:p, '01', '西药费', :c)",
              {{":p", p.paper}, {":c", p.cash}});
    db().exec("insert into ZY_PJSYMX (PJH000, XMBH00, XMMC00, XMJE00) values (:p, '02', '检查费', :t)",
              {{":p", p.paper}, {":t", p.transfer}});
  }
  db().commit();
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    const auto& p = papers[n - 1];
    // The "ignored" text must not reach the paper: the serial is expected from the paper's own
    // row. The last argument is appended to the paper number in brackets, except for "0", which
    // adds nothing.
    PrintSplitFP(db(), settings, "10", QString::number(p.paper), "ignored", "N", n, n == 2 ? "稽核" : "0");
    EXPECT_EQ(title(), n == 1 ? "住院收费票据(医保项目)" : "住院收费票据");
    EXPECT_EQ(drawn("qrlbFPH000"), n == 2 ? "9102(稽核)" : QString::number(p.paper));
    EXPECT_EQ(drawn("qrlbFPXH00"), p.serial);
    const Money total = *Money::parse(p.cash) + *Money::parse(p.transfer);
    EXPECT_EQ(drawn("qrlbHJJE"), FormatMoneyPicture(total, "0.00"));
    EXPECT_EQ(drawn("qrlbHJDXJE"), FormatAmountCapitals(total));
    EXPECT_EQ(drawn("qrlbSFY"), "李收费");
    EXPECT_EQ(drawn("qrlbYSXJ00"), n == 1 ? "0.00" : "800.00");
    EXPECT_EQ(drawn("qrlbYTXJ00"), "0.00");
    EXPECT_EQ(drawn("qrlbYBXJ00"), n == 1 ? "0.00" : "15.00");
    // From the second paper on this is the settlement's ZFJE00 of 9.99 as stored. It is not worked
    // out from the total as on the invoice, where the same seed gives 16.34.
    EXPECT_EQ(drawn("qrlbGRXJZF"), n == 1 ? "0.00" : "9.99");
    // Only GRZHZF is shown here. The invoice adds the 2 of SBGRZH and draws 12.00 from the same
    // settlement.
    EXPECT_EQ(drawn("qrlbGGZHZF"), "10.00");
    EXPECT_EQ(drawn("qrlbTCJJZF"), "30.00");
    EXPECT_EQ(drawn("qrlbSBTCJJ"), "医院支付:6.00元 商保基金支付:4.00元");
    // Only lines with an amount, in item order.
    const bool cashLine = QString(p.cash) != "0", transferLine = QString(p.transfer) != "0";
    // On paper 3 the zero cash line is dropped, so 检查费 moves up into the first slot and the second
    // stays blank.
    EXPECT_EQ(drawn("qrlbFeeItem_1"), cashLine ? "西药费" : "检查费");
    EXPECT_EQ(drawn("qrlbFeeItem_2"), cashLine && transferLine ? "检查费" : "");
    // The captions of a split template keep their design.
    EXPECT_TRUE(previews().back()->Pages().pages.front().texts().contains("统筹基金支付"));
    closePreviews();
  }
}

// Shows where the billed amount of 70 goes, beside a self-paid 5. With the split switch on, paper
// 2 collects both as 70 + 5 = 75.00 and the account field stays at zero. With it off, paper 1
// carries the 70.00 in the account field and paper 2 only the 5.00.
TEST_P(InvoiceTemplatesTest, BilledOnlySplitPapers) {
  SeedSettlement(db(), 11, {{"JZJE00", "70"}, {"ZFJE00", "5"}});
  db().exec("insert into ZY_PJSYQK (PJH000, PLBH00, JZDH00, XJJE00) values (9201, 3, 11, 5)");
  db().commit();
  struct Case {
    const char* split;
    int paperNo;
    const char* account;
    const char* cash;
  } cases[] = {{"Y", 1, "0.00", "0.00"}, {"Y", 2, "0.00", "75.00"}, {"N", 1, "70.00", "0.00"}, {"N", 2, "0.00", "5.00"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.split) + std::to_string(c.paperNo));
    settings.invoice.SF_SFCFFP = c.split;
    // The form is filled directly, without a printer or a preview, so the field values can be read
    // from it. The template has to match the paper number passed to the fill.
    auto form = std::make_unique<LayoutForm>(SplitFPTemplateOf(c.paperNo));
    FillSplitFPTemplate(db(), *form, settings, 11, 9201, c.paperNo, "0");
    EXPECT_EQ(form->Value("qrlbGGZHZF"), c.account);
    EXPECT_EQ(form->Value("qrlbGRXJZF"), c.cash);
  }
}

// Only the "N" lines reach the receipt: 25.00 + 5.50 = 30.50, while the medical line of 1.00 stays
// out. YJJHJ0 is that sum plus the cash balance, 30.50 + 100 = 130.50. Item 91 is expected in the
// first slot, ahead of item 90.
TEST_P(InvoiceTemplatesTest, TheMealFeeReceiptCarriesItsFifteenTexts) {
  SeedSettlement(db(), 12, {{"XJYE00", "100"}});
  SeedLine(db(), 12, "01", "西药费", "1.00");
  SeedLine(db(), 12, "90", "伙食费", "25.00", "N");
  SeedLine(db(), 12, "91", "陪护费", "5.50", "N");
  db().commit();
  // The receipt has no query of its own in this test: it is derived from the finished settlement
  // invoice, so the invoice must exist before HSFReceiptOf may dereference it.
  const InvoiceBuild b = BuildSettlementInvoice(db(), settings.invoice, "F1", 12, 0);
  ASSERT_TRUE(b.invoice);
  const HSFReceipt r = HSFReceiptOf(*b.invoice);
  PrintHSFReceipt(r, true);
  ASSERT_EQ(previews().size(), 1u);
  const std::pair<const char*, QString> expected[] = {
      {"JZRQ00", "2026 年 12 月 01 日 "}, {"ZYH000", "0000900001"}, {"SKR000", "张收费"},
      {"BRXM00", "李测试"},              {"BFH000", "测试病区"},   {"CWH000", "08"},
      {"XMBT00", "陪护费"},              {"XMFY00", "5.50"},       {"XMBT01", "伙食费"},
      {"XMFY01", "25.00"},               {"JEDX00", FormatAmountCapitals(Money::fromCents(3050))},
      {"JEXX00", "30.50"},               {"YJJHJ0", "130.50"},     {"YJXJ00", "0.00"},
      {"YTJE00", "100.00"}};
  for (const auto& [memo, text] : expected) EXPECT_EQ(drawn(memo), text) << memo;
  EXPECT_TRUE(previews().back()->Pages().pages.front().texts().contains("住院伙食费收据"));
}

// Every shipped template holds every field its print fills.
TEST_P(InvoiceTemplatesTest, ShippedTemplatesHoldTheirFields) {
  // Ties the field lists to the layout files. A name added to InvoiceTemplateMemos has to be added
  // to all three invoice layouts, and one in SplitTemplateMemos to both split layouts, or this
  // test names the template and the field that is missing.
  const std::pair<const char*, QStringList> templates[] = {
      {"省财政厅住院发票", InvoiceTemplateMemos()},       {"院内非正式住院发票", InvoiceTemplateMemos()},
      {"Quenhale医疗机构住院发票", InvoiceTemplateMemos()}, {"住院病人拆分发票医保项目", SplitTemplateMemos()},
      {"住院病人拆分发票", SplitTemplateMemos()},           {"伙食费票据", HSFReceiptMemos()}};
  for (const auto& [name, memos] : templates) {
    LayoutForm form(QString::fromUtf8(name));
    for (const QString& m : memos) EXPECT_TRUE(form.HasField(m)) << name << " " << m.toStdString();
  }
}

}  // namespace

namespace {

// The "-" sends the text to standard output, and -layout keeps it arranged as on the page. If the
// tool fails to start, the result is an empty string, which makes the searches for key texts fail.
QString pdfText(const QString& file) {
  QProcess p;
  p.start("pdftotext", {"-layout", file, "-"});
  p.waitForFinished(30000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

// Every template printed once on the invoice printer: the PDFs hold the key
// texts. HIS_INVOICE_PDF_DIR keeps a copy of them for a look by eye.
TEST_P(InvoiceTemplatesTest, EachTemplatePrintsToPaper) {
  if (QStandardPaths::findExecutable("pdftotext").isEmpty()) GTEST_SKIP() << "poppler-utils missing";
  StoreParams({{"ZY_SFYDDYJ", "Y"}});
  seedShortSettlement(db(), 20);
  db().exec("insert into ZY_PJSYQK (PJH000, PLBH00, PJXH00, JZDH00, XJJE00, ZZJE00, CZYXM0) "
            "values (9301, 3, '0000601', 20, 40, 22.34, '李收费')");
  db().exec("insert into ZY_PJSYMX (PJH000, XMBH00, XMMC00, XMJE00) values (9301, '01', '西药费', 50)");
  db().exec("insert into ZY_PJSYMX (PJH000, XMBH00, XMMC00, XMJE00) values (9301, '02', '检查费', 12.34)");
  db().commit();
  // A listed site is asked for its format, so the chooser below can send each of the three prints
  // to a different template.
  settings.ZY_MZFPXZYYIDWH = "45";
  settings.siteId = "45";
  QString answer;
  SetInvoiceFormatChooser([&](const QString&, QString* choice) {
    *choice = answer;
    return true;
  });
  // The order of these buttons and of the prints after them fixes the order of the jobs, which are
  // matched with `keys` by position further down.
  for (const char* button : {"省财政厅(&3)", "院内非正式(&1)", "Quenhale医疗机构(&2)"}) {
    answer = QString::fromUtf8(button);
    PrintFPByTemplate(db(), settings, "0000600", false, 20, 0);
  }
  PrintSplitFP(db(), settings, "20", "9301", "", "Y", 1, "0");
  PrintSplitFP(db(), settings, "20", "9301", "", "Y", 2, "稽核");
  // The meal-fee receipt relies on its caller for the invoice printer.
  PrintWithRolePrinter(settings.invoicePrinter, [&] {
    // The ASSERT inside this lambda leaves only the lambda. A missing invoice would then also show
    // as a job too few in the count below.
    const InvoiceBuild b = BuildSettlementInvoice(db(), settings.invoice, "0000600", 20, 0);
    ASSERT_TRUE(b.invoice);
    PrintHSFReceipt(HSFReceiptOf(*b.invoice), false);
  });
  EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('|').toStdString();
  const QStringList jobs = PdfJobs("invoice");
  // Three invoices, two split papers and one meal-fee receipt. It is an ASSERT because the loop
  // below uses the job's index to read `keys`, which has six entries.
  ASSERT_EQ(jobs.size(), 6);
  const QStringList keys[] = {
      {"0000600", "李测试", "62.34", "陆拾贰元叁角肆分", "西药费", "15.00", "结算日期：20261120至20261130"},
      {"0000600", "李测试", "62.34", "检查费"},
      {"0000600", "李测试", "62.34", "王操作"},
      {"住院收费票据(医保项目)", "9301", "0000601", "62.34", "统筹基金支付", "李收费"},
      {"9301(稽核)", "62.34", "800.00", "15.00"},
      {"住院伙食费收据", "伙食费", "5.00", "伍元整", "李测试"},
  };
  const QString keep = qEnvironmentVariable("HIS_INVOICE_PDF_DIR");
  for (int i = 0; i < jobs.size(); ++i) {
    const QString text = pdfText(jobs[i]);
    for (const QString& k : keys[i]) EXPECT_TRUE(text.contains(k)) << i << " " << k.toStdString() << "\n" << text.toStdString();
    // QFile::copy does not replace an existing file, so copies from an earlier run stay as they
    // are unless the directory is emptied first.
    if (!keep.isEmpty()) QFile::copy(jobs[i], keep + QStringLiteral("/invoice-%1.pdf").arg(i + 1));
  }
  // An empty extraction cannot slip through here, because the loop above has already required the
  // key texts in this same file.
  EXPECT_FALSE(pdfText(jobs[0]).contains("住院收费票据")) << "the invoice template's own caption is blanked";
  EXPECT_EQ(CurrentPrinterName(), Session().DefaultPrinterName);
}

}  // namespace

namespace {
// Supplies the parameters for the TEST_P cases, which would otherwise not run. The fixture can be
// named from here because all unnamed namespaces of one source file are the same namespace.
HIS_INSTANTIATE_DB_TEST(InvoiceTemplatesTest);
}  // namespace
