// The invoice of a committed settlement: which documents the entry previews
// or prints by the switches, what the preview draws and the stock receives,
// the overprint from the preview, split sets, the invoicing system, and a
// printer that refuses.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "core/db/stored_proc.h"
#include "core/devices/printer_switch.h"
#include "printing/preview_state.h"
#include "printing/settlement_invoice_print.h"
#include "printing/tests/admission_print_test_support.h"
#include "printing/tests/invoice_test_support.h"

using namespace his;
using namespace his::printing;
using namespace his::printing::testing;

namespace {

// A test double that issues nothing. It hands out the fixed number KP0007 and keeps each request
// as one text, such as "31|KP0007|2|1", so a test compares kind, number, mode and settlement at
// once.
class RecordingInvoicingSystem : public InvoicingSystem {
 public:
  QString GetKPCurrentNumber(const QString& kind) override {
    kinds << kind;
    return QStringLiteral("KP0007");
  }
  void IssueKPInvoice(const QString& kind, const QString& number, int mode, qint64 settlement) override {
    issued << QStringLiteral("%1|%2|%3|%4").arg(kind, number).arg(mode).arg(settlement);
  }
  QStringList kinds, issued;
};

// Drives the printing entries over settlement 1 and looks at what comes out: preview windows, PDF
// files in the printer's folder, messages, and the default printer afterwards. A test changes the
// shared settings first and then calls the entry. PDF files pile up within a test, so counts are
// compared before and after, or a job is read by its index.
class SettlementInvoicePrintTest : public AdmissionPrintTest {
 protected:
  void SetUp() override {
    AdmissionPrintTest::SetUp();
    // A skip in the base set-up only returns from that function, so without this line the seeding
    // would go on for a skipped test.
    if (IsSkipped()) return;
    SeedInvoiceStay(db());
    // Self-pay with 1000 cash and 200 transfer deposits, 62.34 of medicine
    // and examinations, 15 of meals; 922.66 cash comes back.
    SeedSettlement(db(), 1, {{"XJYE00", "907.66"}, {"ZZYE00", "200"}, {"YSZJE0", "1000"}, {"ZZZJE0", "200"},
                             {"ZFJE00", "62.34"}});
    // The first two lines make the medical total, 50.00 + 12.34 = 62.34. The N on the third puts
    // the meals on the second receipt, and they are added to the cash balance: 907.66 + 15.00 =
    // 922.66.
    SeedLine(db(), 1, "01", "西药费", "50.00");
    SeedLine(db(), 1, "02", "检查费", "12.34");
    SeedLine(db(), 1, "90", "伙食费", "15.00", "N");
    db().commit();
    StoreParams({{"ZY_SFYDDYJ", "Y"}});
    // Differs from the settlement date of 1 December, so a page that used today by mistake would
    // show it.
    settings.templ.invoice.today = "20261215";
    settings.templ.invoicePrinter = PdfPrinter("invoice");
    // N opens previews and Y prints straight away; tests that need paper switch it.
    settings.ZYFP00 = "N";
    // This kind and the invoicing system outlive a single test, so both are cleared to keep an
    // earlier test from deciding what this one prints.
    PreviewBillKind().clear();
    SetInvoicingSystem(nullptr);
  }
  void TearDown() override {
    SetInvoicingSystem(nullptr);
    CloseAllPreviews();
    AdmissionPrintTest::TearDown();
  }
  // A paper of the settlement.
  void seedPaper(qint64 id, int kind, const QString& serial, qint64 parent = 0) {
    // The paper belongs to settlement 1 and starts in state 0. Its cash and transfer parts, 60 +
    // 2.34, make the settlement's 62.34. A parent of 0 is stored as null: a paper outside a split
    // set.
    db().exec("insert into ZY_PJSYQK (PJH000, PLBH00, PJXH00, JZDH00, PJZT00, FZPJH0, XJJE00, ZZJE00) "
              "values (:id, :k, :x, 1, '0', :p, 60, 2.34)",
              {{":id", id}, {":k", kind}, {":x", serial}, {":p", parent == 0 ? QVariant() : QVariant(parent)}});
    db().commit();
  }
  // Reads a field from the first page only. The two bracketed texts tell a missing window from a
  // field not placed on the page; an empty string means it was drawn empty.
  static QString drawn(TFormRpPreview* w, const QString& name) {
    if (!w || w->Pages().pages.empty()) return "<no preview>";
    const PreparedItem* i = w->Pages().pages.front().find(name);
    return i ? i->text : "<not drawn>";
  }
  // Joins the text of the folder's PDF files, including those of earlier steps in the same test,
  // so a check that something is absent covers them too.
  QString printed(const QString& folder) const {
    QString all;
    for (const QString& pdf : PdfJobs(folder)) all += PdfText(pdf);
    return all;
  }
  // Printing switches to the invoice printer for the job. Whatever the outcome, the session's own
  // default must be current again, or later documents could go to the invoice stock.
  bool defaultPrinterBack() const { return CurrentPrinterName() == Session().DefaultPrinterName; }

  InvoicePrintSettings settings;
};

// The stock carries the account caption of an ordinary settlement; a
// settlement billed to its payer alone has "记帐金额:" printed in its place.
TEST_P(SettlementInvoicePrintTest, TheStockGetsTheBilledCaptionOnly) {
  // Thirty billed and no account payment makes settlement 2 the billed-only kind, whose caption
  // differs from the pre-printed one.
  SeedSettlement(db(), 2, {{"YSZJE0", "100"}, {"XJYE00", "100"}, {"JZJE00", "30"}});
  SeedLine(db(), 2, "01", "西药费", "30.00");
  db().commit();
  settings.ZYFP00 = "Y";
  struct Case {
    qint64 settlement;
    bool billedCaption;
  };
  for (const Case& c : {Case{1, false}, Case{2, true}}) {
    SCOPED_TRACE(c.settlement);
    const int before = PdfJobs("invoice").size();
    EXPECT_EQ(PrintJSFP(db(), settings, "0001236", "", "0", c.settlement, 0), "");
    ASSERT_GT(PdfJobs("invoice").size(), before);
    const QString stock = PdfText(PdfJobs("invoice").back());
    EXPECT_EQ(stock.contains(QStringLiteral("记帐金额")), c.billedCaption) << stock.toStdString();
    EXPECT_FALSE(stock.contains(QStringLiteral("个人医疗帐户支付")));
  }
}

TEST_P(SettlementInvoicePrintTest, PreviewThenOverprintAndTheDirectPrint) {
  // An empty fee category, parent paper 0 and paper 0 ask for the ordinary case: the invoice and,
  // because of the meals, the second receipt.
  PrintJSFP(db(), settings, "0001234", "", "0", 1, 0);
  auto windows = OpenPreviews();
  ASSERT_EQ(windows.size(), 2u) << messages.texts().join('|').toStdString();
  EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('|').toStdString();
  // The swap makes the test independent of the order in which the windows are listed; bill kind 6
  // is the second receipt.
  if (windows[0]->BillKind() == "6") std::swap(windows[0], windows[1]);
  TFormRpPreview* invoice = windows[0];
  TFormRpPreview* receipt = windows[1];
  EXPECT_EQ(invoice->BillKind(), "1");
  EXPECT_EQ(receipt->BillKind(), "6");
  const std::pair<const char*, QString> onInvoice[] = {
      {"qrlbFPXH00", "0001234"}, {"qrlbName", "李测试"},     {"qrlbZYH", "0000900001"}, {"qrlbFPH", "1"},
      {"qrlbKB", "测试病区"},    {"qrlbYSXJ00", "1000.00"},  {"qrlbYSZZ00", "200.00"}, {"qrlbYTXJ00", "922.66"},
      {"qrlbYTZZ00", "200.00"},  {"qrlbHJJE", "62.34"},      {"qrlbSFY", "张收费"},     {"qrlbFeeItem_1", "西药费"},
      {"qrlbFeeMoney_2", "12.34"}, {"qrlbYear", "2026"},    {"qrlbR", "01"},           {"qrlbJI", ""}};
  for (const auto& [field, text] : onInvoice) EXPECT_EQ(drawn(invoice, field), text) << field;
  EXPECT_NE(drawn(invoice, "qrlbJI"), "稽") << "no audit copy";
  EXPECT_EQ(drawn(receipt, "hsxm00"), "伙食费");
  EXPECT_EQ(drawn(receipt, "hshjje11"), "15.00");
  EXPECT_EQ(drawn(receipt, "dyrq01"), "2026 年 12 月 01 日");
  EXPECT_TRUE(PdfJobs("invoice").isEmpty());
  EXPECT_TRUE(defaultPrinterBack());

  // "套打(&T)" on the invoice prints the invoice alone on the stock, on the
  // invoice printer, with the serial it was previewed with.
  EXPECT_TRUE(invoice->cdPrintPart->isChecked());
  // The box should be ticked already; setting it again keeps the rest of the test on the overprint
  // path even if the expectation above fails.
  invoice->cdPrintPart->setChecked(true);
  invoice->BtnPrintClick();
  ASSERT_EQ(PdfJobs("invoice").size(), 1u) << messages.texts().join('|').toStdString();
  const QString stock = printed("invoice");
  EXPECT_TRUE(stock.contains("0001234"));
  EXPECT_TRUE(stock.contains("922.66"));
  EXPECT_FALSE(stock.contains("伙食费")) << "the second receipt is another bill";
  // None of the seeded texts on the invoice contains this character, so it could only come from a
  // caption.
  EXPECT_FALSE(stock.contains("项")) << "the stock carries the captions";
  EXPECT_TRUE(defaultPrinterBack());

  // Printing straight away puts both on the stock.
  CloseAllPreviews();
  settings.ZYFP00 = "Y";
  EXPECT_EQ(PrintJSFP(db(), settings, "0001235", "", "0", 1, 0), "");
  EXPECT_TRUE(OpenPreviews().empty());
  // One file from the overprint and two from the direct print: index 1 is the invoice and index 2
  // the second receipt.
  ASSERT_EQ(PdfJobs("invoice").size(), 3u);
  const QString second = PdfText(PdfJobs("invoice")[2]);
  EXPECT_TRUE(second.contains("伙食费"));
  // On the stock the date is bare numbers with gaps between them, unlike the preview's text with
  // its year, month and day characters, so the pattern allows several blanks.
  EXPECT_TRUE(second.contains(QRegularExpression("2026 +12 +01"))) << second.toStdString();
  EXPECT_TRUE(PdfText(PdfJobs("invoice")[1]).contains("0001235"));
  EXPECT_TRUE(PdfJobs("default").isEmpty());
  EXPECT_TRUE(defaultPrinterBack());
}

TEST_P(SettlementInvoicePrintTest, WhichDocumentsComeOutBySwitchAndPaper) {
  // A paper limits the output to its own document: kind 3 is the invoice and kind 10 the second
  // receipt. Paper 0 gives both.
  seedPaper(5003, 3, "F3");
  seedPaper(5010, 10, "F10");
  // Each row gives the two switches and the paper, then the expected windows and new PDF files.
  // With ZY_BRCYFPDYLX Y, mode N previews and modes Y and X print; with N or X in that switch
  // nothing comes out in the modes tried.
  struct Case {
    const char* kind;  // ZY_BRCYFPDYLX
    const char* mode;  // ZYFP00
    qint64 paper;
    size_t previews, pdfs;
  } cases[] = {
      {"Y", "N", 0, 2, 0},    {"Y", "N", 5003, 1, 0}, {"Y", "N", 5010, 1, 0}, {"Y", "Y", 0, 0, 2},
      {"Y", "Y", 5003, 0, 1}, {"Y", "Y", 5010, 0, 1}, {"Y", "X", 0, 0, 2},    {"N", "N", 0, 0, 0},
      {"N", "Y", 0, 0, 0},    {"X", "Y", 0, 0, 0},
  };
  int before = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.mode + " " + std::to_string(c.paper));
    settings.ZY_BRCYFPDYLX = c.kind;
    settings.ZYFP00 = c.mode;
    EXPECT_EQ(PrintJSFP(db(), settings, "A", "", "0", 1, c.paper), "");
    EXPECT_EQ(OpenPreviews().size(), c.previews);
    EXPECT_EQ(size_t(PdfJobs("invoice").size() - before), c.pdfs);
    before = PdfJobs("invoice").size();
    EXPECT_TRUE(defaultPrinterBack());
    CloseAllPreviews();
  }
  // The paper kind decides a settlement's direct print, never the kind of
  // the last bill previewed.
  settings.ZY_BRCYFPDYLX = "Y";
  settings.ZYFP00 = "X";
  PreviewBillKind() = "4";
  PrintJSFP(db(), settings, "A", "", "0", 1, 0);
  EXPECT_EQ(PdfJobs("invoice").size(), before + 2);
  EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('|').toStdString();
}

TEST_P(SettlementInvoicePrintTest, TheLayoutFollowsZY_FPGE00) {
  // ZY_FPGE00 chooses the layout; empty and 0 preview alike. Layout 3 previews only the invoice
  // but still prints both documents, and FR3 gives the invoice alone in both modes.
  struct Case {
    const char* layout;
    const char* mode;
    size_t previews;  // with the second receipt where the layout shows it
    int pdfs;
    const char* ward;  // drawn on the invoice preview
  } cases[] = {
      {"", "N", 2, 0, "测试病区"}, {"0", "N", 2, 0, "测试病区"}, {"3", "N", 1, 0, "眼科"},
      {"FR3", "N", 1, 0, "测试病区"}, {"", "Y", 0, 2, nullptr}, {"3", "Y", 0, 2, nullptr},
      {"FR3", "Y", 0, 1, nullptr},
  };
  int before = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("ZY_FPGE00 ") + c.layout + " ZYFP00 " + c.mode);
    settings.ZY_FPGE00 = c.layout;
    settings.ZYFP00 = c.mode;
    // With Y the number belongs in the right-hand field, which is qrlbFPXH01 on the standard
    // layout.
    settings.templ.invoice.ZY_FPXHSFXSZYSJ = "Y";
    EXPECT_EQ(PrintJSFP(db(), settings, "V1", "", "0", 1, 0), "");
    auto windows = OpenPreviews();
    ASSERT_EQ(windows.size(), c.previews) << messages.texts().join('|').toStdString();
    EXPECT_EQ(PdfJobs("invoice").size() - before, c.pdfs);
    before = PdfJobs("invoice").size();
    for (TFormRpPreview* w : windows) {
      if (w->BillKind() != "1") continue;
      EXPECT_EQ(drawn(w, "qrlbKB"), c.ward);
      // The variant has one number field; the others follow the switch.
      if (QString(c.layout) == "3") EXPECT_EQ(drawn(w, "qrlbFPXH00"), "V1");
      if (QString(c.layout).isEmpty()) EXPECT_EQ(drawn(w, "qrlbFPXH01"), "V1");
    }
    EXPECT_TRUE(defaultPrinterBack());
    CloseAllPreviews();
  }
  EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('|').toStdString();
}

TEST_P(SettlementInvoicePrintTest, NoItemLinesIsRefusedInEachLayoutsWords) {
  SeedSettlement(db(), 2, {{"XJYE00", "5"}});
  db().commit();
  // The texts are compared exactly. The two preview wordings differ only in the order of two
  // characters, and printing has one wording for both layouts, so unifying them would break this
  // test.
  struct Case {
    const char* layout;
    const char* mode;
    const char* text;
  } cases[] = {
      {"", "N", "查找不到打印的收费项目，发票不打印！"},
      {"3", "N", "查找不到打印的收费目项，发票不打印！"},
      {"", "Y", "查找不到打印的收费项目，系统自动不打印发票！"},
      {"3", "Y", "查找不到打印的收费项目，系统自动不打印发票！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("ZY_FPGE00 ") + c.layout + " ZYFP00 " + c.mode);
    messages.clear();
    settings.ZY_FPGE00 = c.layout;
    settings.ZYFP00 = c.mode;
    // A refusal is shown to the user and still returns an empty text; it does not count as a
    // printer failure.
    EXPECT_EQ(PrintJSFP(db(), settings, "R", "", "0", 2, 0), "");
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].caption, "系统提示");
    EXPECT_EQ(messages.shown[0].text, c.text);
    EXPECT_TRUE(OpenPreviews().empty());
    EXPECT_TRUE(PdfJobs("invoice").isEmpty());
    EXPECT_TRUE(defaultPrinterBack());
  }
}

TEST_P(SettlementInvoicePrintTest, TheInsuranceSplitLayoutPlacesItemsByCodeAndSettlesTheDepositPair) {
  // The lines add up to the total: 2000 + 1000 + 150 + 50.50 = 3200.50. Against deposits of 3000
  // that leaves 200.50 to collect, which is the negative cash balance.
  SeedSettlement(db(), 3, {{"BRZJE0", "3200.5"}, {"ZFJE00", "3200.5"}, {"YSZJE0", "3000"}, {"XJYE00", "-200.5"},
                           {"TCJJZF", "10"}, {"GRZHZF", "1"}, {"SBGRZH", "2"}});
  SeedLine(db(), 3, "01", "西药费", "2000.00");
  SeedLine(db(), 3, "17", "床位费", "1000.00");
  SeedLine(db(), 3, "04", "其他一", "150.00");
  SeedLine(db(), 3, "16", "其他二", "50.50");
  db().commit();
  settings.ZY_FPGE00 = "1";
  // The argument 2 asks for the certificate, which shows as bill kind 1-1 under its own title; 0
  // asks for the invoice itself.
  PreviewJSFP(db(), settings, "G1", "2", 3, 0);
  auto windows = OpenPreviews();
  ASSERT_EQ(windows.size(), 1u) << messages.texts().join('|').toStdString();
  TFormRpPreview* w = windows[0];
  EXPECT_EQ(w->BillKind(), "1-1");
  // Places follow the item code, not the seeding order: code 17 goes to place 1 and code 01 to
  // place 4, while 04 and 16 share place 15, 150.00 + 50.50 = 200.50. The account cell adds both
  // account payments, 1 + 2 = 3.00. QR_BZ2, the sum to collect, is drawn without two fixed
  // decimals.
  const std::pair<const char*, QString> preview[] = {
      {"QRLabel1", "Kelduin市医疗机构住院收费证明"},
      {"qrlbFPXH00", "G1"},
      {"qrlbJSRQ00", "自2026年11月20日至2026年12月01日"},
      {"qrlbFeeMoney_1", "1000.00"},
      {"qrlbFeeMoney_4", "2000.00"},
      {"qrlbFeeMoney_15", "200.50"},
      {"qrlbHJJE", "3200.50"},
      {"qrlbGGZHZF", "3.00"},
      {"qrlbTCJJZF", "10.00"},
      {"QR_BZ1", "3000.00"},
      {"QR_BZ2", "200.5"},
      {"QR_BZ3", "0.00"},
  };
  for (const auto& [field, text] : preview) EXPECT_EQ(drawn(w, field), text) << field;
  EXPECT_NE(drawn(w, "qrlbFeeMoney_12"), "0.00");
  CloseAllPreviews();

  // On the stock: the deposits against the cash paid, the days of the stay.
  settings.ZYFP00 = "Y";
  EXPECT_EQ(PrintJSFP(db(), settings, "G1", "", "0", 3, 0), "");
  ASSERT_EQ(PdfJobs("invoice").size(), 1) << messages.texts().join('|').toStdString();
  const QString stock = printed("invoice");
  // The negative balance selects the wording for money still to be paid.
  EXPECT_TRUE(stock.contains("应补交")) << stock.toStdString();
  // The right-hand column lies inside the paper.
  EXPECT_TRUE(stock.contains(QRegularExpression("(^|\\s)2000\\.00"))) << stock.toStdString();
  EXPECT_TRUE(stock.contains("200.50"));
  // The stay runs from 20 November to 1 December: 10 days to the end of the month and one more
  // make 11.
  EXPECT_TRUE(stock.contains(QRegularExpression("2026 11 +20 +2026 12 01 +11"))) << stock.toStdString();
  EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('|').toStdString();
  EXPECT_TRUE(defaultPrinterBack());
}

TEST_P(SettlementInvoicePrintTest, TheInsuranceSplitLayoutsRefusals) {
  // Settlement 4 has an item but a total of 0, settlement 5 a total of 8 but no items, and 99 does
  // not exist, so each meets a different refusal.
  SeedSettlement(db(), 4, {{"BRZJE0", "0"}});
  SeedLine(db(), 4, "01", "西药费", "1.00");
  SeedSettlement(db(), 5, {{"BRZJE0", "8"}});
  db().commit();
  settings.ZY_FPGE00 = "1";
  // For a settlement not found, both caption and text change with the mode, so the rows list the
  // mode as well.
  struct Case {
    qint64 settlement;
    const char* mode;
    const char* caption;
    const char* text;
  } cases[] = {
      {99, "N", "系统提示", "系统查找不到满足条件的发票信息!"},
      {99, "Y", "发票提示", "系统查找不到满足条件的发票的信息!"},
      {4, "N", "系统提示", "发票的合计金额为零,系统自动不打印该发票!"},
      {5, "N", "系统提示", "应用程序查找不到打印的收费项目，发票打印失败！"},
      {5, "Y", "系统提示", "应用程序查找不到打印的收费项目，发票打印失败！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.settlement) + " " + c.mode);
    messages.clear();
    settings.ZYFP00 = c.mode;
    PrintJSFP(db(), settings, "G", "", "0", c.settlement, 0);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].caption, c.caption);
    EXPECT_EQ(messages.shown[0].text, c.text);
    EXPECT_TRUE(OpenPreviews().empty());
    EXPECT_TRUE(PdfJobs("invoice").isEmpty());
    EXPECT_TRUE(defaultPrinterBack());
  }
  // A zero total prints on the stock.
  settings.ZYFP00 = "Y";
  messages.clear();
  EXPECT_EQ(PrintJSFP(db(), settings, "G", "", "0", 4, 0), "");
  EXPECT_EQ(PdfJobs("invoice").size(), 1);
}

TEST_P(SettlementInvoicePrintTest, TheCertificateTakesTheInvoicesPlaceUnderItsTitle) {
  seedPaper(5010, 10, "F10");
  // Cash 20 paid in and 10 still owed, transfer 5 paid in and 5 to return: the six deposit cells
  // below show paid, to collect and to refund, first for cash and then for transfer.
  SeedSettlement(db(), 3, {{"BRZJE0", "30"}, {"ZFJE00", "30"}, {"YSZJE0", "20"}, {"XJYE00", "-10"},
                           {"ZZZJE0", "5"}, {"ZZYE00", "5"}});
  SeedLine(db(), 3, "01", "西药费", "30.00");
  db().commit();
  settings.ZY_BRCYFPDYLX = "M";
  std::vector<std::pair<qint64, qint64>> stays;
  // The certificate reports its stay and patient through this callback; the list keeps the calls
  // in order.
  settings.certificateStay = [&](qint64 stay, qint64 patient) { stays.push_back({stay, patient}); };
  // On the empty and FR3 layouts the certificate is previewed even in printing mode; layout 1
  // obeys the mode and goes to paper. Paper 5010 belongs to the second receipt, so no certificate
  // comes out for it.
  struct Case {
    const char* layout;
    const char* mode;
    const char* title;  // empty: the default
    qint64 settlement, paper;
    size_t previews;
    int pdfs;
  } cases[] = {
      {"", "N", "", 1, 0, 1, 0},           {"", "Y", "", 1, 0, 1, 0},        {"FR3", "Y", "出院费用证明", 1, 0, 1, 0},
      {"3", "N", "", 1, 0, 1, 0},          {"", "N", "", 1, 5010, 0, 0},     {"1", "N", "出院费用证明", 3, 0, 1, 0},
      {"1", "Y", "", 3, 0, 0, 1},
  };
  int before = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("ZY_FPGE00 ") + c.layout + " ZYFP00 " + c.mode + " paper " + std::to_string(c.paper));
    settings.ZY_FPGE00 = c.layout;
    settings.ZYFP00 = c.mode;
    settings.ZY_FPZMBTMC = *c.title ? QString(c.title) : QString("住院收费发票证明");
    EXPECT_EQ(PrintJSFP(db(), settings, "C9", "", "0", c.settlement, c.paper), "");
    auto windows = OpenPreviews();
    ASSERT_EQ(windows.size(), c.previews) << messages.texts().join('|').toStdString();
    EXPECT_EQ(PdfJobs("invoice").size() - before, c.pdfs);
    before = PdfJobs("invoice").size();
    const QString title = *c.title ? QString(c.title) : QString("住院收费发票证明");
    if (!windows.empty()) {
      TFormRpPreview* w = windows[0];
      EXPECT_EQ(w->BillKind(), "1-1");
      EXPECT_EQ(drawn(w, "QRLabel1"), title);
      if (QString(c.layout) == "1") {
        EXPECT_EQ(drawn(w, "qrlbFPXH00"), "NO:C9");
        EXPECT_EQ(drawn(w, "QRLabel5"), "保险号:I1");
        const char* six[] = {"20.00", "10", "0.00", "5.00", "0.00", "5.00"};
        for (int i = 0; i < 6; ++i) EXPECT_EQ(drawn(w, QString("QR_BZ%1").arg(i + 1)), six[i]) << i;
      } else {
        // The medical total itself on the standard layout, whatever ZY_FPGE00 says.
        EXPECT_EQ(drawn(w, "qrlbHJJE"), "62.34");
        EXPECT_EQ(drawn(w, "qrlbKB"), "测试病区");
      }
    }
    if (c.pdfs) EXPECT_TRUE(printed("invoice").contains(title));
    EXPECT_TRUE(defaultPrinterBack());
    CloseAllPreviews();
  }
  EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('|').toStdString();
  ASSERT_FALSE(stays.empty());
  EXPECT_EQ(stays.front(), std::make_pair(kStay, kPatient));

  // The insurance-split invoice keeps its own title.
  settings.ZY_FPGE00 = "1";
  PreviewJSFP(db(), settings, "C9", "0", 3, 0);
  ASSERT_EQ(OpenPreviews().size(), 1u);
  EXPECT_EQ(drawn(OpenPreviews()[0], "QRLabel1"), "Varnesh省医疗机构住院收费票据");
  EXPECT_EQ(OpenPreviews()[0]->BillKind(), "1");
}

TEST_P(SettlementInvoicePrintTest, APublicExpenseStayIsOfferedItsFullInvoiceOnBlankPaper) {
  // Billed only: 50 on account, no account or fund payment.
  SeedSettlement(db(), 6, {{"JZJE00", "50"}, {"XJYE00", "-12.5"}, {"YSZJE0", "0"}, {"FBBH00", 3}});
  // The item total is made of 50 billed and 12.50 still to pay in cash: 50 + 12.50 = 62.50.
  SeedLine(db(), 6, "01", "西药费", "62.50");
  db().commit();
  // Changes the category on the stay only. Settlement 6 keeps category 3, which shows that the
  // question depends on the stay.
  const auto stayCategory = [&](int c) {
    db().exec("update ZY_BRXXB0 set FBBH00 = :c where ZYID00 = :z", {{":c", c}, {":z", kStay}});
    db().commit();
  };
  // The question comes only for category 2 and when ZY_DYQBFP is not N; an empty switch counts as
  // yes. A yes then previews or prints by the mode, and a no leaves nothing behind.
  struct Case {
    const char* allowed;  // ZY_DYQBFP
    int category;         // the stay's
    const char* mode;     // ZYFP00
    bool answer;
    bool asked;
    size_t previews;
    int pdfs;
  } cases[] = {
      {"N", 2, "N", true, false, 0, 0}, {"Y", 1, "N", true, false, 0, 0}, {"Y", 3, "N", true, false, 0, 0},
      {"Y", 2, "N", false, true, 0, 0}, {"", 2, "N", true, true, 1, 0},   {"Y", 2, "Y", true, true, 0, 1},
  };
  int before = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("ZY_DYQBFP '") + c.allowed + "' category " + std::to_string(c.category) + " " + c.mode);
    stayCategory(c.category);
    messages.clear();
    // Set afresh for each row, because a row that does not ask leaves its answer unused.
    messages.yesNoAnswers = {c.answer};
    settings.ZY_DYQBFP = c.allowed;
    settings.ZYFP00 = c.mode;
    EXPECT_EQ(PrintGFFP(db(), settings, "[稽核]G7", 6), "");
    EXPECT_EQ(messages.sawText("是否打印公费病人全部发票(空白纸)?"), c.asked);
    auto windows = OpenPreviews();
    ASSERT_EQ(windows.size(), c.previews);
    EXPECT_EQ(PdfJobs("invoice").size() - before, c.pdfs);
    before = PdfJobs("invoice").size();
    if (!windows.empty()) {
      TFormRpPreview* w = windows[0];
      EXPECT_EQ(w->BillKind(), "1");
      EXPECT_TRUE(w->cdPrintPart->isHidden()) << "no overprint on blank paper";
      const std::pair<const char*, QString> values[] = {
          {"qrlbFPXH00", "[稽核]G7"}, {"QRLabel32", "记帐金额:"}, {"qrlbGGZHZF", "50.00"}, {"qrlbHJJE", "62.50"},
          {"qrlbGRXJZF", "12.50"},     {"qrlbYBXJ00", "12.50"},     {"qrlbYTXJ00", "0.00"},  {"qrlbFeeItem_1", "西药费"},
          {"QRLabel1", "Varnesh省医疗机构住院收费票据"}};
      for (const auto& [field, text] : values) EXPECT_EQ(drawn(w, field), text) << field;
    }
    if (c.pdfs) EXPECT_TRUE(printed("invoice").contains("记帐金额"));
    // The flag that hides the overprint box is shared state. Left on, it would hide the box on the
    // next ordinary preview.
    EXPECT_FALSE(FPNoOverprint());
    EXPECT_TRUE(defaultPrinterBack());
    CloseAllPreviews();
  }

  // After the blank-paper invoice, the settlement's invoice preview offers
  // the overprint box again; both come from the one entry.
  settings.ZY_DYQBFP = "Y";
  settings.ZYFP00 = "N";
  messages.yesNoAnswers = {true};
  // The stay is still in category 2 from the last row, so this call asks as well and opens the
  // blank-paper invoice beside the ordinary one.
  PrintJSFP(db(), settings, "G8", "", "0", 6, 0);
  auto windows = OpenPreviews();
  ASSERT_EQ(windows.size(), 2u) << messages.texts().join('|').toStdString();
  int boxes = 0;
  for (TFormRpPreview* w : windows) boxes += w->cdPrintPart->isHidden() ? 0 : 1;
  EXPECT_EQ(boxes, 1);
  CloseAllPreviews();
  PreviewJSFP(db(), settings, "G9", "0", 6, 0);
  ASSERT_EQ(OpenPreviews().size(), 1u);
  EXPECT_FALSE(OpenPreviews()[0]->cdPrintPart->isHidden());
  EXPECT_TRUE(OpenPreviews()[0]->cdPrintPart->isChecked());
}

TEST_P(SettlementInvoicePrintTest, ATransferRefundGetsItsNoticeAfterTheInvoice) {
  seedPaper(5003, 3, "F3");
  seedPaper(5008, 8, "Y8");
  // Records a payment tied to a paper. Way 2 is the transfer; the account, payer and bank are the
  // same for each payment and reappear on the notice. The caller commits.
  const auto payment = [&](qint64 id, qint64 paper, int way, const char* amount) {
    db().exec("insert into ZY_BRJFB0 (DJH000, ZYID00, PJH000, ZFFS00, JFJE00, ZPH000, ZPDWMC, ZPKHYH, JZDH00) "
              "values (:id, :z, :p, :w, :a, '6222001', '李测试', '工商银行', 1)",
              {{":id", id}, {":z", kStay}, {":p", paper}, {":w", way}, {":a", amount}});
  };
  payment(8001, 5008, 2, "200");
  // Paid another way, so the 999 must not appear in the transfer deposits of 200.00.
  payment(8002, 5008, 1, "999");
  // The two fee records make the cost on the notice: 62.34 + 15 = 77.34.
  db().exec("insert into ZY_BRFY00 (DJH000, ZYID00, JZDH00, ZYH000, XM0000, HJJE00) values (8101, :z, 1, '0000900001', '李测试', 62.34)",
            {{":z", kStay}});
  db().exec("insert into ZY_BRFY00 (DJH000, ZYID00, JZDH00, ZYH000, XM0000, HJJE00) values (8102, :z, 1, '0000900001', '李测试', 15)",
            {{":z", kStay}});
  db().commit();
  settings.ZYFP00 = "Y";
  settings.ZY_SFDYTKTZS = true;
  // No transfer line on the invoice: no notice.
  PrintJSFP(db(), settings, "T1", "", "0", 1, 0);
  EXPECT_TRUE(OpenPreviews().empty());

  // A negative transfer tied to the invoice paper 5003 is the refund. The notice prints it without
  // the sign, as 150.00.
  payment(8003, 5003, 2, "-150");
  db().commit();
  settings.ZY_SFDYTKTZS = false;
  PrintJSFP(db(), settings, "T1", "", "0", 1, 0);
  EXPECT_TRUE(OpenPreviews().empty()) << "switched off";

  settings.ZY_SFDYTKTZS = true;
  PrintJSFP(db(), settings, "T1", "", "0", 1, 0);
  ASSERT_EQ(OpenPreviews().size(), 1u) << messages.texts().join('|').toStdString();
  TFormRpPreview* w = OpenPreviews()[0];
  EXPECT_TRUE(w->cdPrintPart->isHidden());
  const std::pair<const char*, QString> values[] = {
      {"tzs_xm0000", "李测试"},   {"tzs_zyh000", "0000900001"}, {"tzs_zzje00", "200.00"}, {"tzs_fy0000", "77.34"},
      {"tzs_yth000", "150.00"},  {"tzs_zh0000", "6222001"},    {"tzs_mc0000", "李测试"},  {"tzs_kfh000", "工商银行"}};
  for (const auto& [field, text] : values) EXPECT_EQ(drawn(w, field), text) << field;
  EXPECT_TRUE(w->Pages().pages.front().texts().contains("退款通知书"));
  // Three calls with two files each. The notice itself is only previewed and adds none.
  EXPECT_EQ(PdfJobs("invoice").size(), 6) << "the invoice and receipt came first each time";
}

TEST_P(SettlementInvoicePrintTest, AReSettlementReceiptSaysWhatComesOrGoesBack) {
  settings.hospitalName = "测试医院";
  // Settlement 20 is replaced: its reversal 21 is filed under paper 7100,
  // whose split paper carries the serial shown in brackets.
  SeedSettlement(db(), 20, {{"YSZJE0", "500"}, {"ZFJE00", "300"}, {"CYYSK0", "10"}});
  // CXJZDH points back to the replaced settlement and PJH000 names the paper of the reversal. The
  // receipt needs both to reach the serial in brackets.
  SeedSettlement(db(), 21, {{"CXJZDH", 20}, {"HJJE00", "-300"}, {"PJH000", 7100}});
  seedPaper(7101, 3, "OLD0001", 7100);
  db().commit();
  settings.ZY_CXJSSFDYDJ = true;
  settings.operatorName = "王操作";
  // Before, 500 - 300 + 10 = 210 was left. The new settlement leaves 500 less its own cost, and
  // the receipt is for the difference: a cost of 250 gives 40 back, 350 asks for 60, and 290
  // leaves the same 210, so there is no receipt. Format 14 adds the receiver's label.
  struct Case {
    const char* paid;  // ZFJE00 of the new settlement
    const char* format;  // ZY_YJJDJGS
    const char* title;   // empty: no receipt
    const char* amount;
    const char* receiver;
  } cases[] = {
      {"250", "0", "测试医院退款收据", "￥40.00。", ""},   // 210 left before, 250 now: 40 back
      {"350", "14", "测试医院收款收据", "￥60.00。", "领款人："},  // 150 left now: 60 to collect
      {"290", "0", "", "", ""},
  };
  // Raised before use, so the rows create settlements 31, 32 and 33, clear of the other numbers
  // used here.
  qint64 n = 30;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.paid);
    ++n;
    SeedSettlement(db(), n, {{"YSZJE0", "500"}, {"ZFJE00", c.paid}, {"CXJZDH", 20}, {"JZRQ00", "20261203"}});
    db().commit();
    messages.clear();
    settings.ZY_YJJDJGS = c.format;
    PrintCXJSReceipt(db(), settings, n);
    auto windows = OpenPreviews();
    if (!*c.title) {
      EXPECT_TRUE(windows.empty());
      EXPECT_EQ(messages.texts(), QStringList{"没有重新结算收退款单可打印！"});
      continue;
    }
    ASSERT_EQ(windows.size(), 1u) << messages.texts().join('|').toStdString();
    TFormRpPreview* w = windows[0];
    EXPECT_EQ(drawn(w, "qrlbYYMC"), c.title);
    EXPECT_EQ(drawn(w, "qrlbxxrmb"), c.amount);
    EXPECT_EQ(drawn(w, "QRLBLKR"), c.receiver);
    EXPECT_EQ(drawn(w, "prlbpjxh"), "(OLD0001)");
    EXPECT_EQ(drawn(w, "qrlbrq"), "2026年12月03日");
    EXPECT_EQ(drawn(w, "qrlbbrxm"), "李测试");
    EXPECT_EQ(drawn(w, "QRLBSFY"), "收费员:王操作");
    CloseAllPreviews();
  }
  // A re-settlement that voided the old invoice without a reversal: the
  // invoice taken back is the replaced settlement's own paper.
  SeedSettlement(db(), 22, {{"YSZJE0", "500"}, {"ZFJE00", "300"}, {"PJH000", 7200}});
  seedPaper(7200, 3, "OLD0002", 0);
  SeedSettlement(db(), 40, {{"YSZJE0", "500"}, {"ZFJE00", "250"}, {"CXJZDH", 22}, {"JZRQ00", "20261203"}});
  db().commit();
  PrintCXJSReceipt(db(), settings, 40);
  {
    auto windows = OpenPreviews();
    ASSERT_EQ(windows.size(), 1u) << messages.texts().join('|').toStdString();
    EXPECT_EQ(drawn(windows[0], "prlbpjxh"), "(OLD0002)");
    CloseAllPreviews();
  }
  // Not a re-settlement.
  messages.clear();
  PrintCXJSReceipt(db(), settings, 1);
  EXPECT_EQ(messages.texts(), QStringList{"没有重新结算收退款单可打印！"});
  EXPECT_TRUE(OpenPreviews().empty());
}

TEST_P(SettlementInvoicePrintTest, TheInsurersInvoiceGetsOnlyTheDepositLines) {
  // Settlement 40 returns money both ways, 41 still collects 80 in cash, and 42 returns 300
  // through the terminal.
  SeedSettlement(db(), 40, {{"YSZJE0", "300"}, {"ZZZJE0", "500"}, {"XJYE00", "50"}, {"ZZYE00", "200"}});
  SeedSettlement(db(), 41, {{"YSZJE0", "20"}, {"XJYE00", "-80"}, {"ZZYE00", "0"}});
  SeedSettlement(db(), 42, {{"ZZZJE0", "300"}, {"ZZYE00", "300"}});
  SeedLine(db(), 40, "01", "西药费", "77.77");
  db().exec("insert into ZY_PJSYQK (PJH000, PLBH00, PJXH00, JZDH00, PJZT00, YHTKJE) values (9420, 3, 'P42', 42, '0', 300)");
  db().commit();
  // This page only completes the insurer's invoice, so the item, its amount, the name and the ward
  // are listed as absent. With marks set, the zero cash refund still reads 退0.00, but a zero
  // transfer balance adds no transfer text.
  struct Case {
    qint64 settlement;
    const char* marks;  // ZY_FPTHBJXX
    std::vector<const char*> present, absent;
  } cases[] = {
      {40, "", {"50.00", "200.00", "退转账:200.00", "300.00", "500.00", "S-1"}, {"西药费", "77.77", "李测试", "测试病区"}},
      {41, "退,补", {"补80.00", "退0.00", "20.00"}, {"退转账"}},
      {42, "", {"退POS:300.00", "退转账:300.00"}, {}},
  };
  int before = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settlement);
    settings.templ.invoice.ZY_FPTHBJXX = c.marks;
    EXPECT_EQ(PrintFPDepositSupplement(db(), settings, "  S-1 ", c.settlement), "");
    ASSERT_EQ(PdfJobs("invoice").size(), before + 1);
    const QString text = PdfText(PdfJobs("invoice").back());
    before = PdfJobs("invoice").size();
    for (const char* t : c.present) EXPECT_TRUE(text.contains(QString::fromUtf8(t))) << t << "\n" << text.toStdString();
    for (const char* t : c.absent) EXPECT_FALSE(text.contains(QString::fromUtf8(t))) << t;
    EXPECT_TRUE(defaultPrinterBack());
  }
}

TEST_P(SettlementInvoicePrintTest, ASingleDiseasePartPrintsItsOwnInvoice) {
  // The main settlement refunds 120.50 in cash and collects 30 by transfer.
  SeedSettlement(db(), 60, {{"YSZJE0", "500"}, {"XJYE00", "120.5"}, {"ZZYE00", "-30"}});
  // A part belongs to main settlement 60 through ZCJZDH and has its own sums: 50 in cash, 30 from
  // the account and 130 from the fund make 210. Deposits and refunds come from the main
  // settlement.
  const auto part = [&](qint64 n, const char* disease) {
    db().exec("insert into ZY_JZB000_DBZ000 (JZDH00, ZCJZDH, ZYID00, BRID00, DBZBM0, HJJE00, ZFJE00, GRZHZF, TCJJZF, "
              "JZRQ00, JZY000, FPXSXX) values (:n, 60, :z, :b, :d, 210, 50, 30, 130, '20261201', :c, '统筹基金:130.00元')",
              {{":n", n}, {":z", kStay}, {":b", kPatient}, {":d", disease}, {":c", kCashier}});
  };
  // 5050 has a disease and items, 5051 items but no disease, and 5052 a disease but no items.
  part(5050, "K35.800");
  part(5051, "");
  part(5052, "K35.800");
  // Items worth 1 to 20 add up to 210. Seventeen get a place of their own, and the last place
  // holds the rest: 18 + 19 + 20 = 57.
  for (int i = 1; i <= 20; ++i)
    db().exec("insert into ZY_JZMX00_DBZ000 (JZDH00, XMBH00, XMMC00, XMJE00) values (5050, :c, :m, :a)",
              {{":c", QString("%1").arg(i, 2, 10, QChar('0'))}, {":m", QString("项目%1").arg(i)}, {":a", i}});
  db().exec("insert into ZY_JZMX00_DBZ000 (JZDH00, XMBH00, XMMC00, XMJE00) values (5051, '01', '西药费', 210)");
  db().exec("insert into ZY_PJSYQK (PJH000, PLBH00, PJXH00, JZDH00, PJZT00) values (9050, 3, 'D0050', 5050, '0')");
  db().commit();

  // The invoicing system issues it: no preview, the printer never switched.
  settings.ZY_SFQYCZPJKPJK = "Y";
  settings.QYKPXT = "Y";
  auto kp = std::make_shared<RecordingInvoicingSystem>();
  SetInvoicingSystem(kp);
  EXPECT_EQ(PrintDBZFP(db(), settings, "Y", "0", kStay, 5050, "N"), "");
  EXPECT_EQ(kp->issued.size(), 1);
  EXPECT_TRUE(OpenPreviews().empty());
  EXPECT_TRUE(defaultPrinterBack());
  settings.QYKPXT = "N";

  // With type 1 the preview still shows the paper's serial, D0050, but the stock gets the
  // settlement number, 5050.
  settings.templ.invoice.ZY_FZFPDYPJXHLX = "1";
  EXPECT_EQ(PrintDBZFP(db(), settings, "Y", "0", kStay, 5050, "N"), "");
  ASSERT_EQ(OpenPreviews().size(), 1u) << messages.texts().join('|').toStdString();
  TFormRpPreview* w = OpenPreviews()[0];
  EXPECT_EQ(w->BillKind(), "1");
  // Cash shows 120.50 to refund and nothing to collect; the transfer shows a zero refund and 30 to
  // collect, the latter without decimals.
  const std::pair<const char*, QString> values[] = {
      {"qrlbFPXH00", "D0050"},     {"qrlbYTXJ00", "(退)120.50"},     {"qrlbYBXJ00", ""},
      {"qrlbYTZZ00", "(退)0.00"},  {"qrlbYBZZ00", "(补)30"},         {"qrlbYSXJ00", "500.00"},
      {"qrlbHJJE", "210.00"},      {"qrlbGRXJZF", "50.00"},          {"qrlbGGZHZF", "30.00"},
      {"QRLabel32", "医保账户支付:"}, {"qrlbSBTCJJ", "统筹基金:130.00元"}, {"qrlbName", "李测试"},
      {"qrlbFeeItem_17", "项目17"}, {"qrlbFeeItem_18", "其他"},       {"qrlbFeeMoney_18", "57.00"}};
  for (const auto& [field, text] : values) EXPECT_EQ(drawn(w, field), text) << field;
  // "套打(&T)" prints it on the stock, on the invoice printer, numbered by
  // the settlement.
  w->cdPrintPart->setChecked(true);
  w->BtnPrintClick();
  ASSERT_EQ(PdfJobs("invoice").size(), 1) << messages.texts().join('|').toStdString();
  const QString stock = printed("invoice");
  EXPECT_TRUE(stock.contains("5050"));
  EXPECT_TRUE(stock.contains("(退)120.50"));
  EXPECT_FALSE(stock.contains("D0050"));
  EXPECT_TRUE(PdfJobs("default").isEmpty());
  EXPECT_TRUE(defaultPrinterBack());
  CloseAllPreviews();

  // A part without a disease: no deposits, no settlement text.
  PrintDBZFP(db(), settings, "Y", "2", kStay, 5051, "N");
  ASSERT_EQ(OpenPreviews().size(), 1u);
  EXPECT_EQ(drawn(OpenPreviews()[0], "qrlbYSXJ00"), "");
  // This call passes 2 where the others pass 0, and the page carries the audit mark and a NO:
  // prefix. No paper was seeded for 5051, so nothing follows the prefix.
  EXPECT_EQ(drawn(OpenPreviews()[0], "qrlbJI"), "稽");
  EXPECT_EQ(drawn(OpenPreviews()[0], "qrlbFPXH00"), "NO: ");
  CloseAllPreviews();

  // Preview not allowed, or no lines.
  PrintDBZFP(db(), settings, "N", "0", kStay, 5050, "N");
  EXPECT_TRUE(OpenPreviews().empty());
  EXPECT_TRUE(messages.shown.isEmpty());
  PrintDBZFP(db(), settings, "Y", "0", kStay, 5052, "Y");
  EXPECT_EQ(messages.texts(), QStringList{"查找不到打印的收费项目，发票不打印！"});
  EXPECT_EQ(PdfJobs("invoice").size(), 1);
  EXPECT_TRUE(defaultPrinterBack());
}

TEST_P(SettlementInvoicePrintTest, TheBankCardRefundSlipOfADischargeSettlement) {
  // Type 02 in state 1 is a refund that counts. The voided entry of 50 and the entry of another
  // type must stay out, so the sum is 300.
  const auto ledger = [&](qint64 id, const char* kind, const char* refund, const char* state) {
    db().exec("insert into ZY_POSLSZ (XTGZH0, ZYID00, JZDH00, JYLX00, TKJE00, KTH000, CZRQ00, ZT0000) "
              "values (:id, :z, 1, :k, :r, '6222****1234', '20261201', :s)",
              {{":id", id}, {":z", kStay}, {":k", kind}, {":r", refund}, {":s", state}});
  };
  ledger(1, "02", "300", "1");
  ledger(2, "02", "50", "2");  // voided
  ledger(3, "00", "0", "1");
  db().commit();
  // The stored function and the slip must arrive at the same 300.00. Its last argument selects
  // what is summed, and with X nothing is found.
  EXPECT_EQ(Money::fromVariant(callFunction(db(), "SF_ZY_YHTKZE", {kStay, 1, "P"})), Money::fromCents(30000));
  EXPECT_TRUE(Money::fromVariant(callFunction(db(), "SF_ZY_YHTKZE", {kStay, 1, "X"})).isZero());

  settings.hospitalName = "测试医院";
  settings.operatorName = "王操作";
  PrintPOSRefundSlip(db(), settings, kStay, 1, 0);
  EXPECT_TRUE(OpenPreviews().empty() && messages.shown.isEmpty()) << "switched off";
  settings.ZY_SFQYPOSJK = "Y";
  settings.ZY_YHKTKYXCSSZ = "Y";
  // Mode 0 asks for paper first and says nothing when there is no refund. Mode 1 is a reprint: it
  // skips the prompt, marks the number as reprinted and reports a missing refund.
  struct Case {
    qint64 settlement;
    int mode;
    QStringList said;
    // Empty and null differ: empty means that a slip opens with no number, null that no slip
    // opens.
    const char* no;  // Memo_NO; nullptr: no slip
  } cases[] = {
      {1, 0, {"正准备打印出院结算银行POS退款单,请确认在打印机中已放好打印纸！"}, ""},
      {1, 1, {}, "(补打)NO:"},
      {60, 1, {"未找到异常的银行pos退款信息,无法补打！"}, nullptr},
      {60, 0, {}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.settlement) + " mode " + std::to_string(c.mode));
    messages.clear();
    PrintPOSRefundSlip(db(), settings, kStay, c.settlement, c.mode);
    EXPECT_EQ(messages.texts(), c.said);
    const auto windows = OpenPreviews();
    ASSERT_EQ(windows.size(), c.no ? 1u : 0u);
    if (c.no) {
      EXPECT_EQ(drawn(windows[0], "Memo_NO"), c.no);
      EXPECT_EQ(drawn(windows[0], "Memo_Title"), "测试医院出院结算POS退款单");
      EXPECT_EQ(drawn(windows[0], "Memo_XM0000"), "李测试");
      EXPECT_EQ(drawn(windows[0], "Memo_TKJE00"), "300.00");
      EXPECT_EQ(drawn(windows[0], "Memo_CZY000"), "王操作");
      EXPECT_TRUE(windows[0]->cdPrintPart->isHidden());
    }
    EXPECT_TRUE(defaultPrinterBack());
    CloseAllPreviews();
  }
  // The template missing: the prompt, then what is missing.
  QFile::remove(QDir(programDir()).filePath("layouts/出院结算银行POS退款单.layout"));
  messages.clear();
  PrintPOSRefundSlip(db(), settings, kStay, 1, 0);
  // The paper prompt comes before the template is looked for, so both messages appear, in this
  // order.
  EXPECT_EQ(messages.texts(), (QStringList{"正准备打印出院结算银行POS退款单,请确认在打印机中已放好打印纸！",
                                           "出院结算银行POS退款单.fr3 打印模板不存在，请和管理员联系！"}));
  EXPECT_TRUE(OpenPreviews().empty());
  EXPECT_TRUE(defaultPrinterBack());
}

TEST_P(SettlementInvoicePrintTest, TheInvoicingSystemIssuesInsteadAndTheStandInSaysItIsNotConnected) {
  settings.ZY_SFQYCZPJKPJK = "Y";
  settings.QYKPXT = "N";
  settings.ZYFP00 = "Y";
  PrintJSFP(db(), settings, "A", "", "0", 1, 0);
  EXPECT_EQ(PdfJobs("invoice").size(), 2) << "not this operator's: the layouts print";

  settings.QYKPXT = "Y";
  // The blanks must be trimmed: the recorded kind is plain 31.
  settings.ZY_KP_ZYFPDYPLBH = " 31 ";
  settings.ZY_KP_FPZRDYMS = 2;
  auto kp = std::make_shared<RecordingInvoicingSystem>();
  SetInvoicingSystem(kp);
  PrintJSFP(db(), settings, "A", "", "0", 1, 0);
  // The number is the KP0007 that the invoicing system gave, not the A passed to the entry.
  EXPECT_EQ(kp->issued, QStringList{"31|KP0007|2|1"});
  EXPECT_EQ(PdfJobs("invoice").size(), 2);
  EXPECT_TRUE(defaultPrinterBack());

  // Null puts back the default, which only reports that it is not connected. The layouts must not
  // print in its place, so the file count stays at 2.
  SetInvoicingSystem(nullptr);
  PrintJSFP(db(), settings, "A", "", "0", 1, 0);
  ASSERT_EQ(messages.shown.size(), 1);
  EXPECT_EQ(messages.shown[0].caption, "操作失败");
  EXPECT_EQ(messages.shown[0].text, "开票系统未连接,转入开票终止!");
  EXPECT_EQ(PdfJobs("invoice").size(), 2);
}

TEST_P(SettlementInvoicePrintTest, ASplitSetPromptsPaperByPaperInPaperOrder) {
  // Seeded out of order, 6003 first, so that the pages show the sorting by paper.
  seedPaper(6003, 3, "S3", 6000);
  seedPaper(6001, 3, "S1", 6000);
  seedPaper(6002, 3, "S2", 6000);
  seedPaper(6004, 3, "VOID", 6000);
  // State 1 takes the paper out of the set, which leaves three to print and to count in the
  // prompts.
  db().exec("update ZY_PJSYQK set PJZT00 = '1' where PJH000 = 6004");
  seedPaper(7001, 3, "ALONE", 7000);
  db().commit();
  settings.ZYFP00 = "Y";
  settings.ZY_KZMZFBBRCFFP = "3,5";

  // One paper under its parent, or no parent: the ordinary invoice.
  PrintJSFP(db(), settings, "A", "5", "7000", 1, 0);
  PrintJSFP(db(), settings, "A", "5", "0", 1, 0);
  EXPECT_TRUE(messages.shown.isEmpty());
  EXPECT_EQ(PdfJobs("invoice").size(), 4);

  // Fee category 5 is a member of "3,5": the set prints, paper by paper.
  PrintJSFP(db(), settings, "A", "5", "6000", 1, 0);
  ASSERT_EQ(messages.shown.size(), 3) << messages.texts().join('|').toStdString();
  for (int n = 0; n < 3; ++n) {
    EXPECT_EQ(messages.shown[n].caption, "打印提示");
    EXPECT_EQ(messages.shown[n].text,
              QStringLiteral("请确认在打印机中已放好发票? 正准备打印第【%1】张发票,共【3】张发票").arg(n + 1));
  }
  const QStringList jobs = PdfJobs("invoice");
  // Four files from before and one for each of the three papers; the set brings no second receipt.
  ASSERT_EQ(jobs.size(), 7);
  for (int n = 0; n < 3; ++n) EXPECT_TRUE(PdfText(jobs[4 + n]).contains(QStringLiteral("S%1").arg(n + 1))) << n;

  // A category outside the list, or a list naming no category.
  messages.clear();
  PrintJSFP(db(), settings, "A", "4", "6000", 1, 0);
  settings.ZY_KZMZFBBRCFFP = "-1";
  PrintJSFP(db(), settings, "A", "5", "6000", 1, 0);
  EXPECT_TRUE(messages.shown.isEmpty());
  // Both calls fall back to the ordinary invoice and receipt, so 7 + 4 = 11.
  EXPECT_EQ(PdfJobs("invoice").size(), 11);
}

TEST_P(SettlementInvoicePrintTest, APrinterThatRefusesIsReportedAndTheSameSerialPrintsAgain) {
  // A "printer" folder that cannot be made: a file stands in its place.
  QFile blocker(PdfFolder("blocked"));
  // The parent folder must exist before the blocking file can be created in it. With a file of
  // that name there, the printer cannot make its folder.
  ASSERT_TRUE(QDir().mkpath(QFileInfo(blocker).absolutePath()));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  settings.templ.invoicePrinter = PdfPrinter("blocked");
  settings.ZYFP00 = "Y";
  // The failure comes back as text and leaves the settlement in place, so the caller can report it
  // and try again.
  const QString failure = PrintJSFP(db(), settings, "0004321", "", "0", 1, 0);
  EXPECT_FALSE(failure.isEmpty());
  EXPECT_TRUE(defaultPrinterBack());
  EXPECT_EQ(Count("select count(*) from ZY_JZB000 where JZDH00 = 1"), 1);

  settings.templ.invoicePrinter = PdfPrinter("invoice");
  EXPECT_EQ(PrintJSFP(db(), settings, "0004321", "", "0", 1, 0), "");
  ASSERT_EQ(PdfJobs("invoice").size(), 2);
  // The failed attempt used up nothing: the first file carries the same serial.
  EXPECT_TRUE(PdfText(PdfJobs("invoice")[0]).contains("0004321"));
}

// The settlement's paper counts as printed only once its page reached the
// stock: a preview, a refused printer or a road that prints nothing leave it
// unprinted, so the serial swap and the settlement's paper grid never take
// an unprinted invoice for a printed one.
TEST_P(SettlementInvoicePrintTest, ThePaperIsMarkedPrintedOnlyWhenItReachedTheStock) {
  QFile blocker(PdfFolder("blocked"));
  ASSERT_TRUE(QDir().mkpath(QFileInfo(blocker).absolutePath()));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  // Each row gets a paper of its own, so a mark left by one row cannot pass for the result of
  // another.
  struct Case {
    const char* name;
    const char* kind;  // ZY_BRCYFPDYLX
    const char* mode;  // ZYFP00
    const char* printer;
    qint64 paper;
    bool failed;
    const char* mark;
  } cases[] = {
      {"printed on the stock", "Y", "Y", "invoice", 5003, false, "Y"},
      {"the second receipt's paper", "Y", "Y", "invoice", 5010, false, "Y"},
      {"previewed only", "Y", "N", "invoice", 5103, false, "N"},
      {"the printer refuses", "Y", "Y", "blocked", 5203, true, "N"},
      {"nothing printed by the switch", "X", "Y", "invoice", 5303, false, "N"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only 5010 is seeded as the second receipt's kind; printing that document alone must mark its
    // paper too.
    seedPaper(c.paper, c.paper == 5010 ? 10 : 3, QStringLiteral("F%1").arg(c.paper));
    settings.ZY_BRCYFPDYLX = c.kind;
    settings.ZYFP00 = c.mode;
    settings.templ.invoicePrinter = PdfPrinter(c.printer);
    // The entry returns an empty text unless the printer failed, so printing nothing because of
    // the switch also counts as success.
    EXPECT_EQ(PrintJSFP(db(), settings, "A", "", "0", 1, c.paper).isEmpty(), !c.failed);
    CloseAllPreviews();
    // The entry must commit the mark itself. A write still open here would be undone by the
    // rollback below.
    EXPECT_FALSE(db().holdsWrites());
    // Read on a fresh transaction: the mark was committed, not left open.
    db().rollback();
    EXPECT_EQ(db().scalar("select SFDY00 from ZY_PJSYQK where PJH000 = :p", {{":p", c.paper}}).toString().toStdString(), c.mark);
  }
}

HIS_INSTANTIATE_DB_TEST(SettlementInvoicePrintTest);

}  // namespace
