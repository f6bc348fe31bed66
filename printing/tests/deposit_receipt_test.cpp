// Deposit and refund receipts on both engines: what the entry finds for a
// stay, every receipt format collection and refund (direct and preview), the
// preview window's overprint, and receipts that fail to print.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QPrinterInfo>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QSqlQuery>
#include <gtest/gtest.h>

#include "cashier/receipt_number_service.h"
#include "core/base/text_helpers.h"
#include "core/devices/printer_switch.h"
#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "printing/deposit_receipt.h"
#include "printing/deposit_receipt_layouts.h"
#include "printing/receipt_library.h"
#include "printing/receipt_template.h"
#include "printing/rp_preview_form.h"
#include "printing/tests/printing_test_support.h"
#include "printing/tests/template_test_support.h"
#include "testing/dialog_answerer.h"
#include "testing/db_fixture.h"

namespace his::printing {
namespace {

// Runs the collection and refund entries against a seeded database and looks at what comes out at
// the far end. The fixture replaces the clock and the printer, so a direct print lands as prepared
// pages in a vector, a preview as an open window, and library and template calls in their own
// records. checkFormat drives one format code through a direct print and a preview and compares
// these outlets; the other tests vary one setting, failure or receipt number at a time. Session,
// parameters and the last-receipt record are global, so SetUp has to put them in a known state
// before anything prints.
const QString kFailure = QStringLiteral("打印预交金票据失败，请补打预交金票据！");

QString caps(const char* amount) { return FormatAmountCapitals(*Money::parse(QString::fromLatin1(amount))); }
// Format 4 pads between words and figure with a fixed run, 16 blanks on a collection and 8 on a
// refund; a count reads more surely than a literal of blanks.
QString blanks(int n) { return QString(n, QLatin1Char(' ')); }

// The ways a format code can end. checkFormat picks its checks by this value, and in the cases
// below a template number above zero goes with Template whatever the code is, as with code 6 and
// template 2.
enum class Outcome { Layout, Library, Template, Refused };

// One row of a format table. The heights and field lists are read for Layout rows alone, so the
// other rows carry zeros and empty lists. An empty preview list still has the height and the bill
// kind checked. The bill kind defaults to the collection's 4, and refund layout rows have to give
// 5.
struct FormatCase {
  const char* code;
  int templateNo;
  Outcome outcome;
  double directHeight, previewHeight;  // the layout's paper length, mm
  std::vector<std::pair<const char*, QString>> direct, preview;
  const char* previewKind = "4";
};

// Owns the state the receipts depend on. SetUp saves the global session and parameters before it
// changes them, fills in one operator and one hospital, turns templates off and selects format 0;
// TearDown puts the saved values back. A test then needs to set just what it varies.
class DepositReceiptTest : public his::testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (IsSkipped()) return;
    // Installed anew for every test, because the failure test deletes layout files from the
    // program folder.
    testing::InstallShippedLayouts(programDir());
    // The copies have to be taken before the assignments below, or TearDown would restore this
    // test's own values.
    session_ = Session();
    params_ = Params();
    SessionState& s = Session();
    s.OperatorId = 1001;
    s.OperatorName = QStringLiteral("张收费");
    s.OperatorBadge = QStringLiteral("0123");
    s.LoginUser = QStringLiteral("zsf");
    s.HospitalName = QStringLiteral("示范医院");
    s.HospitalShortName = QStringLiteral("示范");
    s.MoneyFormat = QStringLiteral("0.00");
    SystemParamValues& p = Params();
    p.YJJReceiptPrintMode = QString();
    p.ParamYJJDJGS = QStringLiteral("0");
    p.ParamPRINTYJJPJZDY = 0;
    p.ParamPRINTYJJPJTKZDY = 0;
    p.ParamYJJGS0_SFDYYE = QStringLiteral("N");
    p.ParamYJJDSFTD = QStringLiteral("Y");
    p.ParamYJJTKDSFTD = QStringLiteral("Y");
    // One margin of 10 on all four sides gives the margin test a known base: its expected shifts
    // are the new setting minus 10.
    p.YJJReceiptTop = p.YJJReceiptLeft = p.YJJRefundReceiptTop = p.YJJRefundReceiptLeft = 10;
    // The last receipt and the flags are globals that a previous test may have left filled; the
    // tests read them back, so they start blank and at N.
    LastDepositReceipt() = {};
    DepositReprintFlag() = RefundReprintFlag() = ReceiptAuditFlag() = QStringLiteral("N");
    ClearReceiptLibraryCalls();
    ClearReceiptTemplateCalls();
    // A fixed moment, so the dates the layouts print can be compared with literals such as
    // 2026-03-05.
    SetReceiptClock([] { return QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9)); });
    // Takes the place of the printer. An empty result means the page was printed; the failure test
    // returns a text instead, and the entry then reports a failure.
    SetReceiptPrintSink([this](const PreparedReport& r) {
      printed.push_back(r);
      return QString();
    });
    seed();
  }
  void TearDown() override {
    // After a skip SetUp never reached the saving step, so session_ and params_ hold defaults that
    // must not be copied over the globals.
    if (!IsSkipped()) {
      // The windows go first, while the sink, the clock and the parameters they were opened with
      // are still in place.
      closePreviews();
      SetReceiptPrintSink(nullptr);
      SetReceiptClock(nullptr);
      SetReceiptLibrary(nullptr);
      Session() = session_;
      Params() = params_;
    }
    DbTest::TearDown();
  }

  // Ward 9501; patient 990001 (M0001, case BL77, card C12345) with a
  // discharged stay 9001 (bed A01) and the open, insured stay 9002 (bed A12);
  // patient 990002 (M0002) with a discharged stay 9003 only. Stay 9002 holds
  // two deposit receipts and a refund receipt, stay 9001 one deposit receipt.
  void seed() {
    // The receipt templates the hospital laid out: the caller's row, by field.
    for (const int id : {1, 2, 3}) {
      // Three templates with the same fields, so a test can ask for id 1, 2 or 3 and still find
      // the same names on the page. The id itself is checked through the recorded template call.
      testing::TemplateSeed t(db(), id);
      t.header(QStringLiteral("预交金收据"), QString(), 1, 0, 0, 0, 0, 2100, 930);
      int seq = 0;
      for (const char* f : {"BRXM00", "PJXH00", "ZYH000", "JFJE01", "BRYE01", "SFY001", "SFBD00"})
        t.label(++seq, QString(), QString::fromLatin1(f), 100, 100 + 60 * seq);
    }
    db().exec(QStringLiteral("insert into BM_BMBM00 (BMBH00, BMMC00) values (9501, '内科一病区')"));
    for (const auto& [id, mrn] : {std::pair{990001, "M0001"}, std::pair{990002, "M0002"}})
      db().exec(QStringLiteral("insert into BM_BRXXB0 (BRID00, MRN000, BRBLH0, BRXM00) values (:id, :m, :c, '王小明')"),
                {{QStringLiteral(":id"), id}, {QStringLiteral(":m"), QString::fromLatin1(mrn)},
                 {QStringLiteral(":c"), id == 990001 ? QStringLiteral("BL77") : QStringLiteral("BL78")}});
    db().exec(QStringLiteral("insert into IC_YHXX00 (ICKH00, BRID00) values ('C12345', 990001)"));
    struct Stay { int id, patient; const char *mrn, *bed, *out; int fb; };
    // A null discharge date marks the open stay and is bound as a typed null rather than an empty
    // string. Patient 990001 has both a closed and an open stay, which lets the lookup by stay id
    // and the lookup by record number give different beds, A01 and A12.
    for (const Stay& s : {Stay{9001, 990001, "M0001", "A01", "20260101", 1}, Stay{9002, 990001, "M0001", "A12", nullptr, 3},
                          Stay{9003, 990002, "M0002", "B07", "20260201", 1}})
      db().exec(QStringLiteral("insert into ZY_BRXXB0 (ZYID00, BRID00, MRN000, ZYH000, XM0000, RYCWH0, DQBQ00, CYRQ00, FBBH00, BRZT00) "
                               "values (:id, :p, :m, :m, '王小明', :b, 9501, :o, :f, '2')"),
                {{QStringLiteral(":id"), s.id}, {QStringLiteral(":p"), s.patient},
                 {QStringLiteral(":m"), QString::fromLatin1(s.mrn)}, {QStringLiteral(":b"), QString::fromLatin1(s.bed)},
                 {QStringLiteral(":o"), s.out ? QVariant(QString::fromLatin1(s.out)) : QVariant(QMetaType(QMetaType::QString))},
                 {QStringLiteral(":f"), s.fb}});
    // Kind 8 is counted as a deposit receipt and kind 4 is not, so stay 9002 with papers 97001,
    // 97002 and 97003 counts 2. The paper number doubles as the printed number in PJXH00, which
    // differs from the receipt number in texts() and so shows where a template took its value
    // from.
    struct Payment { int doc, stay, paper, kind; };
    for (const Payment& p : {Payment{95001, 9002, 97001, 8}, Payment{95002, 9002, 97002, 8}, Payment{95003, 9002, 97003, 4},
                             Payment{95004, 9001, 97004, 8}}) {
      db().exec(QStringLiteral("insert into ZY_PJSYQK (PJH000, PLBH00, PJXH00) values (:p, :k, :x)"),
                {{QStringLiteral(":p"), p.paper}, {QStringLiteral(":k"), p.kind}, {QStringLiteral(":x"), QString::number(p.paper)}});
      db().exec(QStringLiteral("insert into ZY_BRJFB0 (DJH000, BRID00, ZYID00, JFLBID, PJH000, JFRQ00, ZFFSMC, JFJE00, CZYXM0) "
                               "values (:d, 990001, :z, 1, :p, '20260305', '现金', :j, '张收费')"),
                {{QStringLiteral(":d"), p.doc}, {QStringLiteral(":z"), p.stay}, {QStringLiteral(":p"), p.paper},
                 {QStringLiteral(":j"), QStringLiteral("1200.5")}});
    }
    // Differs on purpose from the balance of 800 in texts(): a template that prints 2400.25 has
    // read the account row and not the caller's text.
    db().exec(QStringLiteral("insert into ZY_BRZHXX (BRID00, JFLBID, ZYE000) values (990001, 1, 2400.25)"));
    // Committed so that the rollback in the failure test cannot remove the seed, and so that a
    // second connection can see it.
    db().commit();
  }

  // Values are chosen so that mixed-up sources show. The record number M0001 and the inpatient
  // number Z0001 differ, the receipt number carries outer blanks that have to be trimmed, and
  // document 95001 is a seeded payment of stay 9002, which the template path needs.
  static DepositReceiptTexts texts() {
    DepositReceiptTexts t;
    t.payMethod = QStringLiteral("现金");
    t.patientName = QStringLiteral("王小明");
    t.recordNo = QStringLiteral("M0001");
    t.amount = QStringLiteral("1200.5");
    t.transferUnit = QStringLiteral("某某公司");
    t.bank = QStringLiteral("工商银行");
    t.accountNo = QStringLiteral("6222001");
    t.documentNo = QStringLiteral("95001");
    t.receiptNo = QStringLiteral(" 0000123 ");
    t.balance = QStringLiteral("800");
    t.inpatientNo = QStringLiteral("Z0001");
    t.stayId = 9002;
    return t;
  }
  // A refund comes in as a negative amount; the voucher prints it as ￥350.50, while format 4 keeps
  // the sign and prints -350.50. The inpatient number is cleared because the refund tests expect
  // the record number in its place.
  static DepositReceiptTexts refundTexts() {
    DepositReceiptTexts t = texts();
    t.amount = QStringLiteral("-350.5");
    t.inpatientNo.clear();
    return t;
  }

  static std::vector<TFormRpPreview*> previews() { return testing::OpenPreviews(); }
  static void closePreviews() { testing::CloseAllPreviews(); }
  // The text of a field of the last direct print (nullopt: not on the page).
  std::optional<QString> printedField(const QString& name) const {
    // Nothing printed and a page without the field both give nullopt, so a comparison with an
    // empty text fails unless the field really is on the page.
    if (printed.empty() || printed.back().pages.empty()) return std::nullopt;
    const PreparedItem* i = printed.back().pages.front().find(name);
    return i ? std::optional<QString>(i->text) : std::nullopt;
  }


  // Prints one receipt directly and once through the preview, and checks the
  // layout (by its paper), the library kind or the template used, and the fields.
  void checkFormat(bool refund, const FormatCase& c, const std::function<void()>& print) {
    // Sets the format code and the template number of the direction under test and zeroes the
    // other direction's number. A receipt that consulted the wrong parameter would then end in the
    // wrong outcome.
    Params().ParamYJJDJGS = QString::fromLatin1(c.code);
    Params().ParamPRINTYJJPJZDY = refund ? 0 : c.templateNo;
    Params().ParamPRINTYJJPJTKZDY = refund ? c.templateNo : 0;
    // Direct print first, then preview. The records are emptied on each round, since the checks
    // below count exactly one call, one page set or one window.
    for (const bool preview : {false, true}) {
      const std::string what = std::string(refund ? "refund " : "collection ") + c.code + "/" +
                               std::to_string(c.templateNo) + (preview ? " preview" : " direct");
      SCOPED_TRACE(what);
      answerer.answer({});
      printed.clear();
      messages.clear();
      ClearReceiptLibraryCalls();
      ClearReceiptTemplateCalls();
      // Y prints straight away and N opens the preview.
      Params().YJJReceiptPrintMode = preview ? QStringLiteral("N") : QStringLiteral("Y");
      print();
      const std::vector<TFormRpPreview*> windows = previews();
      // A refused format has to fail with a single message that holds both the general failure
      // sentence and the format code in quotes. There is no window to close, so the loop can go
      // straight on.
      if (c.outcome == Outcome::Refused) {
        EXPECT_TRUE(printed.empty());
        EXPECT_TRUE(windows.empty());
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_TRUE(messages.sawText(kFailure));
        EXPECT_TRUE(messages.sawText(QStringLiteral("\"%1\"").arg(QString::fromLatin1(c.code))));
        continue;
      }
      EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('|').toStdString();
      // A preview opens one window and prints nothing; a direct print the reverse.
      // A template shows its own preview ("打印预览", closed by the answerer).
      const bool stored = c.outcome == Outcome::Template;
      // Reads as (preview and not stored) ? 1 : 0. A library preview counts as a window here just
      // as a layout preview does.
      EXPECT_EQ(windows.size(), preview && !stored ? 1u : 0u);
      EXPECT_EQ(printed.size(), preview ? 0u : 1u);
      if (stored && preview) EXPECT_TRUE(answerer.titles.contains(QStringLiteral("打印预览")));
      if (c.outcome == Outcome::Library) {
        // These assertions return from checkFormat only, so the calling test goes on with its next
        // format; windows left open by such a return are closed in TearDown at the latest.
        ASSERT_EQ(ReceiptLibraryCalls().size(), 1u);
        const ReceiptLibraryCall& call = ReceiptLibraryCalls().back();
        EXPECT_EQ(call.kind, QString::fromLatin1(c.code).toInt());
        EXPECT_EQ(call.refundFlag, refund ? 1 : 0);
        EXPECT_EQ(call.previewFlag, preview ? 1 : 0);
        // Index 5 is the library's sixth position, the patient name in the kinds' text tables.
        EXPECT_EQ(call.texts.at(5), QStringLiteral("王小明"));
        EXPECT_TRUE(ReceiptTemplateCalls().empty());
      } else if (c.outcome == Outcome::Template) {
        ASSERT_EQ(ReceiptTemplateCalls().size(), 1u);
        const ReceiptTemplateCall& call = ReceiptTemplateCalls().back();
        EXPECT_EQ(call.documentNo, QStringLiteral("95001"));
        // The template call takes 0 for a preview and 1 for a direct print, and its kind is 0 for
        // a collection and 1 for a refund.
        EXPECT_EQ(call.mode, preview ? QStringLiteral("0") : QStringLiteral("1"));
        EXPECT_EQ(call.kind, refund ? QStringLiteral("1") : QStringLiteral("0"));
        EXPECT_EQ(call.templateNo, c.templateNo);
        EXPECT_TRUE(ReceiptLibraryCalls().empty());
      } else {
        EXPECT_TRUE(ReceiptLibraryCalls().empty());
        EXPECT_TRUE(ReceiptTemplateCalls().empty());
        // The same page checks serve both rounds: the pages come from the window in a preview and
        // from the sink in a direct print. If neither is there the pointer is null and the next
        // assertion stops before it is used.
        const PreparedReport* report = preview ? (windows.empty() ? nullptr : &windows.back()->Pages())
                                               : (printed.empty() ? nullptr : &printed.back());
        ASSERT_NE(report, nullptr);
        ASSERT_FALSE(report->pages.empty());
        const PreparedPage& page = report->pages.front();
        // The paper length tells which layout was chosen: format 1 is 92.3 mm direct and 118.8 mm
        // in the preview. Where both are 99.7, as in format 0, the fields have to tell them apart.
        EXPECT_NEAR(page.size.height(), preview ? c.previewHeight : c.directHeight, 0.01);
        for (const auto& [name, text] : preview ? c.preview : c.direct) {
          const PreparedItem* item = page.find(QString::fromLatin1(name));
          ASSERT_NE(item, nullptr) << name;
          EXPECT_EQ(item->text, text) << name;
        }
        if (preview) {
          EXPECT_EQ(windows.back()->BillKind(), QString::fromLatin1(c.previewKind));
        }
      }
      // Closed before the next round, which counts open windows from zero.
      closePreviews();
    }
  }

  std::vector<PreparedReport> printed;
  // The answerer's timer needs the application made first.
  struct AppFirst {
    // Members are built in the order they are declared, so appFirst_ has to stay above the
    // answerer.
    AppFirst() { his::testing::ensureApplication(); }
  } appFirst_;
  his::testing::DialogAnswerer answerer;
  SessionState session_;
  SystemParamValues params_;
};

// ---- the entry: what it finds for the stay --------------------------------------

TEST_P(DepositReceiptTest, TheEntryFindsWardBedCaseNumberAndDepositReceiptCountOfTheStay) {
  struct Case { double stayId; const char* recordNo; const char *ward, *bed, *caseNo, *count; };
  const Case cases[] = {
      {9002, "M0001", "内科一病区", "A12", "BL77", "2"},  // the refund receipt does not count
      {9001, "M0001", "内科一病区", "A01", "BL77", "1"},  // a stay id finds a discharged stay too
      {0, "M0001", "内科一病区", "A12", "BL77", "2"},     // without one: the stay not yet discharged
      {0, "M0002", "", "", "", "0"},                      // discharged: no current stay
      {0, "M0009", "", "", "", "0"},
  };
  // Each row prints with the same texts apart from the stay id and record number, so a difference
  // in ward, bed, case number or count can only come from the lookup.
  for (const Case& c : cases) {
    DepositReceiptTexts t = texts();
    t.stayId = c.stayId;
    t.recordNo = QString::fromLatin1(c.recordNo);
    PrintYJJReceipt(db(), t);
    const LastDepositReceiptRecord& r = LastDepositReceipt();
    const std::string what = std::to_string(c.stayId) + " " + c.recordNo;
    EXPECT_EQ(r.WardName, QString::fromUtf8(c.ward)) << what;
    EXPECT_EQ(r.BedNo, QString::fromUtf8(c.bed)) << what;
    EXPECT_EQ(r.CaseNo, QString::fromUtf8(c.caseNo)) << what;
    EXPECT_EQ(r.ReceiptCount, QString::fromUtf8(c.count)) << what;
    EXPECT_EQ(r.RecordNo, t.recordNo) << what;
    EXPECT_EQ(r.InpatientNo, QStringLiteral("Z0001")) << what;
    // The receipt prints with what was found.
    EXPECT_EQ(printedField(QStringLiteral("qrlbBQMC00")), QString::fromUtf8(c.ward)) << what;
    EXPECT_EQ(printedField(QStringLiteral("qrlbCWH000")), QString::fromUtf8(c.bed)) << what;
  }
  // The two rows that found no stay still printed: a failed lookup leaves the fields empty and
  // does not hold back the receipt.
  EXPECT_EQ(printed.size(), std::size(cases));
  EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_P(DepositReceiptTest, TheRefundEntryFindsTheStayByRecordNumberAloneAndWritesOnlyItsFields) {
  // A collection goes first so that the record holds a case number, a count and an inpatient
  // number that the refund could wrongly overwrite.
  PrintYJJReceipt(db(), texts());
  DepositReceiptTexts t = refundTexts();
  t.recordNo = QStringLiteral("M0002");  // discharged: still found
  t.stayId = 9002;                       // not used by a refund
  PrintYJJRefundReceipt(db(), t);
  LastDepositReceiptRecord r = LastDepositReceipt();
  EXPECT_EQ(r.BedNo, QStringLiteral("B07"));
  EXPECT_EQ(r.Amount, QStringLiteral("-350.5"));
  EXPECT_EQ(r.InpatientNo, QStringLiteral("Z0001"));  // the collection's, untouched
  // Still the count of stay 9002 from the collection; the refund's own lookup went to the stay of
  // M0002, whose bed B07 did replace A12.
  EXPECT_EQ(r.ReceiptCount, QStringLiteral("2"));
  EXPECT_EQ(r.CaseNo, QStringLiteral("BL77"));
  t.recordNo = QStringLiteral("M0009");
  PrintYJJRefundReceipt(db(), t);
  EXPECT_EQ(LastDepositReceipt().WardName, QString());
  EXPECT_EQ(LastDepositReceipt().BedNo, QString());
  // An empty text and not a missing field: after a lookup that finds nothing the old ward B07 was
  // in must not stay on the page, but the field itself is still drawn.
  EXPECT_EQ(printedField(QStringLiteral("qrlbBQMC00")), QString());
  EXPECT_EQ(printed.size(), 3u);
}

// Blanks alone count as no amount. Both entries return without a message, and the second patient's
// name must not reach the record, or a later reader of it would see a receipt that was not
// printed.
TEST_P(DepositReceiptTest, ABlankAmountPrintsNothingAndKeepsTheLastReceipt) {
  PrintYJJReceipt(db(), texts());
  DepositReceiptTexts t = texts();
  t.amount = QStringLiteral("   ");
  t.patientName = QStringLiteral("李四");
  PrintYJJReceipt(db(), t);
  PrintYJJRefundReceipt(db(), t);
  EXPECT_EQ(printed.size(), 1u);
  EXPECT_EQ(LastDepositReceipt().PatientName, QStringLiteral("王小明"));
  EXPECT_EQ(LastDepositReceipt().WardName, QStringLiteral("内科一病区"));
  // The collection entry starts by forgetting the case number and count.
  EXPECT_EQ(LastDepositReceipt().CaseNo, QString());
  EXPECT_EQ(LastDepositReceipt().ReceiptCount, QStringLiteral("0"));
  EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_P(DepositReceiptTest, ADirectReceiptCarriesTheNumberDrawnFromTheCashiersStock) {
  DepositReceiptTexts t = texts();
  // Drawn through the cashier's own service for the logged-in operator, so this test ties the
  // number stock to the printed page. The page shows the number without outer blanks, hence the
  // trimmed comparison.
  t.receiptNo = cashier::GetCurrentPJH(db(), cashier::ReceiptKind::DepositReceipt, Session().OperatorId);
  ASSERT_NE(t.receiptNo.trimmed(), QStringLiteral("0"));
  PrintYJJReceipt(db(), t);
  EXPECT_EQ(printedField(QStringLiteral("qrlbXH0000")), t.receiptNo.trimmed());
  // The refund draws from its own receipt kind, and its number has to appear on the refund
  // layout's field of the same name.
  DepositReceiptTexts r = refundTexts();
  r.receiptNo = cashier::GetCurrentPJH(db(), cashier::ReceiptKind::RefundReceipt, Session().OperatorId);
  PrintYJJRefundReceipt(db(), r);
  EXPECT_EQ(printedField(QStringLiteral("qrlbXH0000")), r.receiptNo.trimmed());
  EXPECT_TRUE(previews().empty());
}

// ---- every format ---------------------------------------------------------------

TEST_P(DepositReceiptTest, EveryCollectionFormatPrintsOnItsLayoutLibraryKindOrTemplate) {
  const QString c = caps("1200.5");
  // Direct and preview lists differ where the two layouts do. Format 0 prints M0001 directly but
  // Z0001 in the preview; format 1 prints 1200.50 directly but the raw 1200.5 in the preview;
  // format 12 leaves the receipt number empty in both. A change to one side must not be copied to
  // the other without looking at its list.
  const std::vector<FormatCase> cases = {
      {"0", 0, Outcome::Layout, 99.7, 99.7,
       {{"qrlbXH0000", "0000123"}, {"qrlbMZH000", "M0001"}, {"qrlbJKJE00", "￥1200.50"}, {"qrlbJKDXJE", c},
        {"qrlbJKFS00", "现金"}, {"qrlbSFY000", "张收费"}, {"qrlbCZRQ00", "2026-03-05"}, {"qrlbBQMC00", "内科一病区"}},
       {{"qrlbYYPJMC", "示范住院预缴金收款凭据"}, {"qrlbPJH000", "95001"}, {"qrlbMZH000", "Z0001"}, {"qrlbXH0000", "0000123"}}},
      {"12", 0, Outcome::Layout, 99.7, 99.7, {{"qrlbXH0000", ""}, {"qrlbMZH000", "M0001"}},
       {{"qrlbPJH000", ""}, {"qrlbXH0000", ""}, {"qrlbMZH000", "M0001"}}},
      {"17", 0, Outcome::Layout, 99.7, 99.7,
       {{"qrlbXH0000_vqko", "0000123"}, {"qrlbJKDXJE_vqko", c + "(￥1200.50)"}, {"qrlbMZH000_vqko", "M0001"}},
       {{"qrlbYYPJMC_vqko", "示范住院预缴金收款凭据"}, {"qrlbCWH000_vqko", "A12"}}},
      {"21", 0, Outcome::Layout, 99.7, 99.7,
       {{"qrlbBLH000_xwrb", "BL77"}, {"qrlbJKJE00_xwrb", "￥1200.50"}, {"qrlbXH0000_xwrb", "0000123"}, {"qrlbJKDXJE_xwrb", c}},
       {{"qrlbPJH000_xwrb", "95001"}}},
      {"1", 0, Outcome::Layout, 92.3, 118.8,
       {{"qrlbJKJE00", "1200.50"}, {"qrlbJKXS00", c}, {"qrlbBRXM00", "王小明(内科一病区)"}, {"qrlbICKH00", "C12345"},
        {"qrlbMZH000", "Z0001"}, {"qrlbZH0000", "6222001"}, {"qrlbJKDW00", "某某公司"}},
       {{"qrlbJKJE00", "1200.5"}, {"qrlbPJH000", "95001"}}},
      {"2", 0, Outcome::Layout, 90.0, 92.9,
       {{"qrlbJKJE00", "1200.50元"}, {"qrlbJKJE00_1", "1200.50元"}, {"qrlbBRXM00", "王小明(内科一病区)"},
        {"qrlbBRXM00_1", "王小明"}, {"qrlbCZRQ00", "2026   03     05"}, {"qrlbJKXS00", "现金"}, {"qrlbKHYH00_1", "工商银行"}},
       {{"qrlbCZRQ00_1", "2026年 03月 05"}}},
      {"3", 0, Outcome::Layout, 80.7, 99.7, {{"qrlbJKDXJE", c + " （￥1200.50）"}, {"qrlbJKFS00", "现金"}, {"qrlbPJH000", ""}},
       {{"qrlbPJH000", "95001"}}},
      {"4", 0, Outcome::Layout, 93.7, 93.0,
       {{"qrlbJKDXJE", "(收款)" + c + blanks(16) + "1200.50"}, {"qrlbJKDXJE01", "(收款)" + c + blanks(16) + "1200.50 "},
        {"qrlbCZRQ01", "2026 03 05"}, {"qrlbPJH000", ""}, {"qrlbXH0001", "0000123"}},
       {{"qrlbJKDXJE", "(收款)" + c + "￥1200.50"}, {"qrlbYYPJMC01", "示范预交金收据"}, {"qrlbCZRQ01", "2026-03-05"}}},
      {"13", 0, Outcome::Layout, 106.1, 99.7,
       {{"qrlbJKJE00", "1200.50"}, {"qrlbCZRQ00", "2026     03    05"}, {"qrlbJKDXJE", c}},
       {{"qrlbJKJE00", "￥1200.50"}, {"qrlbCZRQ00", "2026年03月05日"}, {"qrlbYYPJMC", "示范住院预缴金收据"}, {"qrlbPJH000", ""}}},
      {"5", 0, Outcome::Library, 0, 0, {}, {}},   {"6", 0, Outcome::Library, 0, 0, {}, {}},
      {"7", 0, Outcome::Library, 0, 0, {}, {}},   {"8", 0, Outcome::Library, 0, 0, {}, {}},
      {"9", 0, Outcome::Library, 0, 0, {}, {}},   {"11", 0, Outcome::Library, 0, 0, {}, {}},
      {"14", 0, Outcome::Library, 0, 0, {}, {}},  {"15", 0, Outcome::Library, 0, 0, {}, {}},
      {"16", 0, Outcome::Library, 0, 0, {}, {}},  {"20", 0, Outcome::Library, 0, 0, {}, {}},
      {"0", 1, Outcome::Template, 0, 0, {}, {}},  {"6", 2, Outcome::Template, 0, 0, {}, {}},
      {"10", 0, Outcome::Refused, 0, 0, {}, {}},  {"18", 0, Outcome::Refused, 0, 0, {}, {}},
      {"19", 0, Outcome::Refused, 0, 0, {}, {}},
  };
  for (const FormatCase& fc : cases)
    checkFormat(false, fc, [this] { PrintYJJReceipt(db(), texts()); });
}

TEST_P(DepositReceiptTest, EveryRefundFormatPrintsOnItsLayoutLibraryKindOrTemplate) {
  // Taken from the positive amount: the refund of -350.5 is put into words without its sign.
  const QString c = caps("350.5");
  // The refund voucher's fields, shared by format 0 and by the codes that fall back to it, so that
  // a fallback is held to the same page as the voucher itself.
  const std::vector<std::pair<const char*, QString>> voucherD = {
      {"qrlbJKJE00", c + " (￥350.50)"}, {"qrlbXH0000", "0000123"}, {"qrlbZFFS00", "现金"}, {"qrlbJKDW00", "某某公司"},
      {"qrlbMZH000", "M0001"}, {"qrlbBQMC00", "内科一病区"}, {"qrlbSFY000", "张收费"}, {"qrlbPJXH_OLD", "0000088"}};
  const std::vector<std::pair<const char*, QString>> voucherP = {{"qrlbPJH000", "95001"}, {"qrlbJKJE00", c + " (￥350.50)"}};
  std::vector<FormatCase> cases = {
      {"0", 0, Outcome::Layout, 105.0, 110.3, voucherD, voucherP, "5"},
      {"0", 3, Outcome::Template, 0, 0, {}, {}},
      {"4", 0, Outcome::Layout, 93.7, 93.0,
       {{"qrlbJKDXJE", "(退款)" + c + blanks(8) + "-350.50"}, {"qrlbJKDXJE01", "(退款)" + c + blanks(8) + "-350.50 "},
        {"qrlbCZRQ00", "2026 03 05"}},
       {{"qrlbJKDXJE", "(退款)" + c + "￥-350.50"}, {"qrlbPJH000", "95001"}}, "5"},
      {"12", 0, Outcome::Layout, 105.0, 110.3, {{"qrlbXH0000", ""}, {"qrlbJKJE00", c + " (￥350.50)"}}, {{"qrlbPJH000", ""}}, "5"},
      {"17", 0, Outcome::Layout, 105.0, 110.3,
       {{"qrlbXH0000_vqko", "0000123"}, {"qrlbTKJE00_vqko", c + " (￥350.50)"}, {"qrlbPJXH_OLD_vqko", ""}}, {}, "5"},
  };
  // Two kinds fewer than for collections: 14 and 20 go to the library for a collection but print
  // the voucher for a refund.
  for (const char* code : {"5", "6", "7", "8", "9", "11", "15", "16"}) cases.push_back({code, 0, Outcome::Library, 0, 0, {}, {}});
  // Formats without a refund layout print the refund voucher.
  for (const char* code : {"1", "2", "3", "13", "14", "20", "21", "99"})
    cases.push_back({code, 0, Outcome::Layout, 105.0, 110.3, voucherD, voucherP, "5"});
  // Set once ahead of all the cases, so it also checks that a refund print leaves the original
  // receipt number alone: each later voucher still has to show 0000088.
  LastDepositReceipt().OriginalReceiptNo = QStringLiteral("0000088");
  for (const FormatCase& fc : cases)
    checkFormat(true, fc, [this] { PrintYJJRefundReceipt(db(), refundTexts()); });
}

TEST_P(DepositReceiptTest, ReprintMarkBalanceLineAndMarginsFollowTheirSettings) {
  // "补打:" on format 17 while the receipt query reprints.
  Params().ParamYJJDJGS = QStringLiteral("17");
  // Both flags get the same value, and each direction is then printed once. The prefix is joined
  // to the trimmed number, with no blank between them.
  for (const auto& [flag, serial] : {std::pair{"Y", "补打:0000123"}, std::pair{"N", "0000123"}}) {
    DepositReprintFlag() = QString::fromLatin1(flag);
    RefundReprintFlag() = QString::fromLatin1(flag);
    PrintYJJReceipt(db(), texts());
    EXPECT_EQ(printedField(QStringLiteral("qrlbXH0000_vqko")), QString::fromUtf8(serial)) << flag;
    PrintYJJRefundReceipt(db(), refundTexts());
    EXPECT_EQ(printedField(QStringLiteral("qrlbXH0000_vqko")), QString::fromUtf8(serial)) << flag;
  }
  // The balance beside the payment method only when switched on and given.
  struct BalanceCase { const char *code, *field, *setting, *balance, *shown; };
  // The amount is shown without a leading zero, so 0.5 becomes ￥.50. With the setting on, an empty
  // balance still gives the bare payment method, and format 3 does not take part in the setting at
  // all.
  const BalanceCase balances[] = {
      {"0", "qrlbJKFS00", "Y", "800", "现金         余额：￥800.00"}, {"0", "qrlbJKFS00", "Y", "", "现金"},
      {"0", "qrlbJKFS00", "N", "800", "现金"}, {"17", "qrlbJKFS00_vqko", "Y", "0.5", "现金         余额：￥.50"},
      {"21", "qrlbJKFS00_xwrb", "Y", "800", "现金         余额：￥800.00"}, {"3", "qrlbJKFS00", "Y", "800", "现金"}};
  for (const BalanceCase& b : balances) {
    Params().ParamYJJDJGS = QString::fromLatin1(b.code);
    Params().ParamYJJGS0_SFDYYE = QString::fromLatin1(b.setting);
    DepositReceiptTexts t = texts();
    t.balance = QString::fromLatin1(b.balance);
    PrintYJJReceipt(db(), t);
    EXPECT_EQ(printedField(QString::fromLatin1(b.field)), QString::fromUtf8(b.shown)) << b.code << b.setting << b.balance;
  }
  // Margins: the collection's from ZY_YJJDTOPLEFT, the refund's from ZY_YJJTKDTOPLEFT.
  Params().ParamYJJDJGS = QStringLiteral("0");
  // Prints one receipt and returns where its number field landed. Both directions have a field of
  // this name in format 0, so one helper measures both.
  auto position = [&](bool refund) {
    refund ? PrintYJJRefundReceipt(db(), refundTexts()) : PrintYJJReceipt(db(), texts());
    return printed.back().pages.front().find(QStringLiteral("qrlbXH0000"))->rect.topLeft();
  };
  // Measured while all margins are still 10; the four assignments that follow must come after it.
  const QPointF collection = position(false), refund = position(true);
  Params().YJJReceiptTop = 15;
  Params().YJJReceiptLeft = 22;
  Params().YJJRefundReceiptTop = 4;
  Params().YJJRefundReceiptLeft = 7;
  // Left moves x and top moves y. The collection goes from 10 to 22 and 15, a shift of 12 and 5;
  // the refund goes from 10 to 7 and 4, a shift of -3 and -6. Unequal numbers expose a swap of top
  // and left or of the two directions.
  EXPECT_NEAR(position(false).x() - collection.x(), 12, 0.001);
  EXPECT_NEAR(position(false).y() - collection.y(), 5, 0.001);
  EXPECT_NEAR(position(true).x() - refund.x(), -3, 0.001);
  EXPECT_NEAR(position(true).y() - refund.y(), -6, 0.001);
  EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_P(DepositReceiptTest, ThePreviewWindowOverprintsItsOwnReceiptOnTheDirectLayout) {
  Params().YJJReceiptPrintMode = QStringLiteral("N");
  PrintYJJReceipt(db(), texts());
  ASSERT_EQ(previews().size(), 1u);
  TFormRpPreview* first = previews().front();
  EXPECT_EQ(first->BillKind(), QStringLiteral("4"));
  EXPECT_TRUE(first->cdPrintPart->isEnabled());
  EXPECT_TRUE(first->cdPrintPart->isChecked());  // ZY_YJJDSFTD
  // A second receipt previewed meanwhile, for another patient.
  DepositReceiptTexts other = texts();
  // The second receipt replaces the global last-receipt record while the first window is still
  // open. If that window printed from the record, 李四 would come out on 王小明's receipt.
  other.patientName = QStringLiteral("李四");
  other.receiptNo = QStringLiteral("0000124");
  PrintYJJReceipt(db(), other);
  ASSERT_EQ(previews().size(), 2u);
  EXPECT_EQ(LastDepositReceipt().PatientName, QStringLiteral("李四"));
  EXPECT_TRUE(printed.empty());
  first->BtnPrintClick();
  ASSERT_EQ(printed.size(), 1u);
  const PreparedPage& page = printed.back().pages.front();
  EXPECT_NEAR(page.size.height(), 99.7, 0.01);
  EXPECT_EQ(page.find(QStringLiteral("qrlbBRXM00"))->text, QStringLiteral("王小明"));
  EXPECT_EQ(page.find(QStringLiteral("qrlbXH0000"))->text, QStringLiteral("0000123"));
  // Both pages of format 0 are 99.7 mm long, so the height does not prove which layout was used.
  // The record number does: the preview shows Z0001 and the direct layout M0001.
  EXPECT_EQ(page.find(QStringLiteral("qrlbMZH000"))->text, QStringLiteral("M0001"));
  // The direct layout draws no captions.
  EXPECT_FALSE(page.texts().contains(QStringLiteral("交款金额")));

  // A refund previews as bill kind "5"; the two-copy layout too.
  closePreviews();
  // Format 4 shares one layout between collection and refund, so the bill kind has to follow the
  // receipt being previewed, first 5 and later 4.
  Params().ParamYJJDJGS = QStringLiteral("4");
  PrintYJJRefundReceipt(db(), refundTexts());
  ASSERT_EQ(previews().size(), 1u);
  EXPECT_EQ(previews().front()->BillKind(), QStringLiteral("5"));
  EXPECT_EQ(YJJD004PreviewKind(), QStringLiteral("5"));
  previews().front()->BtnPrintClick();
  ASSERT_EQ(printed.size(), 2u);
  // The first four characters are the two brackets and the two words between them, which shows
  // that the overprint stayed a refund.
  EXPECT_EQ(printed.back().pages.front().find(QStringLiteral("qrlbJKDXJE"))->text.left(4), QStringLiteral("(退款)"));
  PrintYJJReceipt(db(), texts());
  // No window was closed by hand here, yet just one is expected, so the refund's preview must be
  // gone by the time the collection's is open.
  ASSERT_EQ(previews().size(), 1u);
  EXPECT_EQ(previews().front()->BillKind(), QStringLiteral("4"));

  // Printed from a query view, the two-part voucher offers no overprint.
  closePreviews();
  Params().ParamYJJDJGS = QStringLiteral("2");
  DepositReceiptTexts query = texts();
  // This text stands in the receipt number's place and marks a call from a query view; it is not a
  // number to print.
  query.receiptNo = QStringLiteral("查询浏览");
  PrintYJJReceipt(db(), query);
  ASSERT_EQ(previews().size(), 1u);
  // Brings the window's controls up to date before they are read; the box must then be both
  // disabled and unchecked.
  previews().front()->RefreshStatus();
  EXPECT_FALSE(previews().front()->cdPrintPart->isEnabled());
  EXPECT_FALSE(previews().front()->cdPrintPart->isChecked());
  closePreviews();
  // The same format with an ordinary number offers the overprint again, so the lock belongs to
  // that one receipt and does not stick.
  PrintYJJReceipt(db(), texts());
  ASSERT_EQ(previews().size(), 1u);
  EXPECT_TRUE(previews().front()->cdPrintPart->isEnabled());
  EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_P(DepositReceiptTest, AReceiptThatDoesNotPrintSaysSoAndTheBookedPaymentStays) {
  // Counts the payments of stay 9002, three from the seed, and is compared after each failed
  // print.
  auto payments = [&] { return db().scalar(QStringLiteral("select count(*) from ZY_BRJFB0 where ZYID00 = 9002")).toInt(); };
  const int before = payments();
  // The arrange step breaks one thing, and the code and direction pick the path that depends on
  // it. The rows cover both directions.
  struct Case { const char* what; std::function<void()> arrange; const char* code; bool refund; };
  const Case cases[] = {
      {"missing layout", [&] { QFile::remove(programDir() + QStringLiteral("/layouts/TfrmZYSF_YJJSheet_Print.layout")); }, "0", false},
      {"missing layout of format 1", [&] { QFile::remove(programDir() + QStringLiteral("/layouts/TfrmZYSF_PrintYJJ_KDWH.layout")); }, "1", false},
      {"printer fails", [&] { SetReceiptPrintSink([](const PreparedReport&) { return QStringLiteral("打印机不可用: P1"); }); }, "3", false},
      {"library not loadable", [&] { setLoginIni(QStringLiteral("PJDY"), QStringLiteral("LIBRARY"), QStringLiteral("PJDY.DLL")); }, "8", false},
      {"template row missing", [&] { Params().ParamPRINTYJJPJZDY = 1; }, "6", false},
      {"refund voucher printer fails", [&] { SetReceiptPrintSink([](const PreparedReport&) { return QStringLiteral("打印机不可用: P1"); }); }, "12", true},
      {"refund fallback layout missing", [&] { QFile::remove(programDir() + QStringLiteral("/layouts/TfrmZYSF_PrintYJJSheet_TK.layout")); }, "99", true},
      {"refund library not loadable", [&] { setLoginIni(QStringLiteral("PJDY"), QStringLiteral("LIBRARY"), QStringLiteral("PJDY.DLL")); }, "9", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The previous row may have left a layout deleted, the library set or the sink failing. All of
    // it is put back before the next row breaks its own part, so that a failure has one cause.
    testing::InstallShippedLayouts(programDir());
    setLoginIni(QStringLiteral("PJDY"), QStringLiteral("LIBRARY"), QString());
    SetReceiptPrintSink([this](const PreparedReport& r) {
      printed.push_back(r);
      return QString();
    });
    Params().ParamPRINTYJJPJZDY = 0;
    Params().ParamYJJDJGS = QString::fromLatin1(c.code);
    messages.clear();
    printed.clear();
    // Has to run after the resets above, which would otherwise undo it.
    c.arrange();
    DepositReceiptTexts t = c.refund ? refundTexts() : texts();
    // This is what makes the template row fail: template 1 is seeded, but no payment has this
    // document number.
    t.documentNo = QStringLiteral("123456");  // no such payment row
    c.refund ? PrintYJJRefundReceipt(db(), t) : PrintYJJReceipt(db(), t);
    EXPECT_TRUE(printed.empty());
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.sawText(kFailure));
    // Drops whatever the failed print left uncommitted; the count has to be the same afterwards
    // because the payments were committed beforehand.
    db().rollback();
    EXPECT_EQ(payments(), before);
  }
  // A failure after the audit mark was asked for takes the mark back.
  Params().ParamYJJDJGS = QStringLiteral("0");
  Params().ParamPRINTYJJPJZDY = 1;
  DepositReceiptTexts t = texts();
  t.documentNo = QStringLiteral("123456");
  t.receiptNo = QStringLiteral("查询浏览");
  PrintYJJReceipt(db(), t);
  EXPECT_EQ(ReceiptAuditFlag(), QStringLiteral("N"));
}

TEST_P(DepositReceiptTest, TheTemplatePrintsThePaymentRowWithTheAuditMarkOnce) {
  Params().ParamYJJDJGS = QStringLiteral("0");
  Params().ParamPRINTYJJPJZDY = 2;
  // With this switch on, the mark depends on the receipt number and the mode. A query view gets it
  // in a direct print, while a number starting with 补打 gets it in the preview only. No mark is one
  // blank, not an empty text.
  Params().ParamPJJHYJJSFXSCXLL = QStringLiteral("Y");
  struct Case { const char* receiptNo; bool preview; const char* mark; };
  const Case cases[] = {
      {"查询浏览", false, "(稽核)"}, {"0000123", false, " "},   {"补打0000123", false, " "},
      {"补打0000123", true, "(稽核)"}, {"0000123稽核", true, "(稽核)"}, {"0000123", true, " "},
  };
  for (const Case& c : cases) {
    Params().YJJReceiptPrintMode = c.preview ? QStringLiteral("N") : QStringLiteral("Y");
    ClearReceiptTemplateCalls();
    answerer.answer({});
    printed.clear();
    DepositReceiptTexts t = texts();
    t.receiptNo = QString::fromUtf8(c.receiptNo);
    PrintYJJReceipt(db(), t);
    ASSERT_EQ(ReceiptTemplateCalls().size(), 1u) << c.receiptNo;
    const ReceiptTemplateCall& call = ReceiptTemplateCalls().back();
    EXPECT_EQ(call.SFBD00, QString::fromUtf8(c.mark)) << c.receiptNo << c.preview;
    // Words and figure in one field, both taken from the seeded amount of 1200.5.
    EXPECT_EQ(call.JFJE01, caps("1200.5") + QStringLiteral("(￥1200.50)"));
    EXPECT_EQ(call.BRYE01, QStringLiteral("(￥2400.25)"));
    EXPECT_EQ(call.JFRQ01, QStringLiteral("2026-03-05"));
    EXPECT_EQ(call.SFY001, QStringLiteral("张收费/zsf"));
    // The flag must be back at N after each print, or the mark would carry over to the next
    // receipt; the rows after a marked one depend on it.
    EXPECT_EQ(ReceiptAuditFlag(), QStringLiteral("N"));
    if (!c.preview) {
      ASSERT_EQ(printed.size(), 1u);
      EXPECT_EQ(printed.back().pages.front().find(QStringLiteral("BRXM00"))->text, QStringLiteral("王小明"));
      // The number comes from the payment's paper row and not from the receipt number passed in,
      // which in these rows is a different text.
      EXPECT_EQ(printed.back().pages.front().find(QStringLiteral("PJXH00"))->text, QStringLiteral("97001"));
    }
    closePreviews();
  }
  // Without the switch no mark, even from a query view.
  Params().ParamPJJHYJJSFXSCXLL = QStringLiteral("N");
  // The last row of the table left the preview mode on, so direct printing has to be chosen again.
  Params().YJJReceiptPrintMode = QStringLiteral("Y");
  DepositReceiptTexts t = texts();
  t.receiptNo = QStringLiteral("查询浏览");
  PrintYJJReceipt(db(), t);
  EXPECT_EQ(ReceiptTemplateCalls().back().SFBD00, QStringLiteral(" "));
  EXPECT_TRUE(messages.shown.isEmpty());
}

// A text that cannot be read as a number still prints, as zero. The comma in 1,200 makes it
// unreadable, while outer blanks do no harm. A negative amount keeps its sign in the figure but
// not in the words: -0.5 gives ￥-.50 beside the words for 0.5.
TEST_P(DepositReceiptTest, AmountTextsThatAreNoNumberPrintAsZero) {
  struct Case { const char *amount, *words, *money; };
  const Case cases[] = {{"abc", "0", "￥.00"}, {"1,200", "0", "￥.00"}, {" 0.5 ", "0.5", "￥.50"}, {"-0.5", "0.5", "￥-.50"}};
  for (const Case& c : cases) {
    DepositReceiptTexts t = texts();
    t.amount = QString::fromLatin1(c.amount);
    PrintYJJReceipt(db(), t);
    EXPECT_EQ(printedField(QStringLiteral("qrlbJKDXJE")), caps(c.words)) << c.amount;
    EXPECT_EQ(printedField(QStringLiteral("qrlbJKJE00")), QString::fromUtf8(c.money)) << c.amount;
  }
}

TEST_P(DepositReceiptTest, WithoutASinkTheReceiptReachesTheCurrentPrinter) {
  if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) GTEST_SKIP() << "poppler-utils missing";
  const QString saved = CurrentPrinterName();
  auto out = testing::CleanTempDir();
  // A printer name starting with pdf: and followed by a folder writes each job there as a file, so
  // the whole path to paper can run without a device.
  SetDefaultPrinter(QStringLiteral("pdf:") + out->path(), true);
  // Without a sink the entries use the current printer instead of the fixture's vector.
  SetReceiptPrintSink(nullptr);
  PrintYJJReceipt(db(), texts());
  PrintYJJRefundReceipt(db(), refundTexts());
  // Put back before the assertions, so that one that ends the test early cannot leave the folder
  // as the current printer.
  if (!saved.isEmpty()) SetDefaultPrinter(saved, true);
  EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('|').toStdString();
  // Jobs are numbered in print order, so the collection is the first file and the refund the
  // second. Each is looked up by an amount the other does not carry.
  for (const auto& [file, text] : {std::pair{"job-0001.pdf", "￥1200.50"}, std::pair{"job-0002.pdf", "(￥350.50)"}}) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {out->filePath(QString::fromLatin1(file)), QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString pdf = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(pdf.contains(QStringLiteral("王小明"))) << file;
    EXPECT_TRUE(pdf.contains(QString::fromUtf8(text))) << file << pdf.toStdString();
  }
}

// A hospital's receipt template prints straight to the current printer (a
// PDF here) with the payment row's fields; a template id the tables do not
// hold prints nothing, says so and leaves the paper unprinted.
TEST_P(DepositReceiptTest, AStoredReceiptTemplatePrintsToThePrinterAndAMissingOneSaysSo) {
  if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) GTEST_SKIP() << "poppler-utils missing";
  const QString saved = CurrentPrinterName();
  auto out = testing::CleanTempDir();
  SetDefaultPrinter(QStringLiteral("pdf:") + out->path(), true);
  SetReceiptPrintSink(nullptr);
  Params().YJJReceiptPrintMode = QStringLiteral("Y");
  Params().ParamPJJHYJJSFXSCXLL = QStringLiteral("Y");
  // Reads the printed mark of paper 97001, which belongs to payment 95001, the document number in
  // texts().
  const auto mark = [&] {
    const QString v = db().scalar(QStringLiteral("select SFDY00 from ZY_PJSYQK where PJH000 = 97001")).toString();
    return v;
  };
  // Starts from a known N. The update has no condition, so every paper is reset.
  db().exec(QStringLiteral("update ZY_PJSYQK set SFDY00 = 'N'"));
  db().commit();
  Params().ParamPRINTYJJPJZDY = 2;
  DepositReceiptTexts t = texts();
  t.receiptNo = QStringLiteral("查询浏览");  // a print from a query view carries the audit mark
  PrintYJJReceipt(db(), t);
  EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('|').toStdString();
  const QStringList pdfs = QDir(out->path()).entryList({QStringLiteral("*.pdf")}, QDir::Files);
  ASSERT_EQ(pdfs.size(), 1);
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {out->filePath(pdfs.front()), QStringLiteral("-")});
  ASSERT_TRUE(p.waitForFinished(30000));
  const QString pdf = QString::fromUtf8(p.readAllStandardOutput());
  EXPECT_TRUE(pdf.contains(QStringLiteral("王小明"))) << pdf.toStdString();
  EXPECT_TRUE(pdf.contains(QStringLiteral("(￥1200.50)"))) << pdf.toStdString();
  EXPECT_TRUE(pdf.contains(QStringLiteral("(稽核)"))) << pdf.toStdString();
  EXPECT_EQ(ReceiptAuditFlag(), QStringLiteral("N"));

  // Template 99 is not in the tables: nothing printed, the failure said.
  db().exec(QStringLiteral("update ZY_PJSYQK set SFDY00 = 'N'"));
  db().commit();
  // The folder is emptied and made again so that the check for no file sees the second attempt
  // alone and not the file of the first.
  QDir(out->path()).removeRecursively();
  QDir().mkpath(out->path());
  // The payment exists this time and the template does not, the reverse of the template row in the
  // failure test.
  Params().ParamPRINTYJJPJZDY = 99;
  PrintYJJReceipt(db(), texts());
  EXPECT_TRUE(messages.sawText(kFailure)) << messages.texts().join('|').toStdString();
  EXPECT_TRUE(QDir(out->path()).entryList({QStringLiteral("*.pdf")}, QDir::Files).isEmpty());
  EXPECT_EQ(mark(), QStringLiteral("N"));
  if (!saved.isEmpty()) SetDefaultPrinter(saved, true);
}

// A receipt printed straight away goes to the workstation's printer of the
// other papers (Login.INI [Printer] QTPrint) while switching is on, as the
// wristband goes to its own; its paper counts as printed (SFDY00 'Y') only
// once the page came out there.
TEST_P(DepositReceiptTest, AReceiptPrintsOnTheOtherPapersPrinterAndIsMarkedPrintedOnlyWhenItCameOut) {
  // Two of the cases expect that nothing can be printed, and a default printer on the machine
  // could take those jobs.
  if (!QPrinterInfo::defaultPrinterName().isEmpty()) GTEST_SKIP() << "this machine has a default printer";
  const QString saved = CurrentPrinterName();
  // With no current printer and none in the session, a job can only come out through the printer
  // that the switching selects.
  RestoreCurrentPrinter(QString());
  Session().DefaultPrinterName.clear();
  auto out = testing::CleanTempDir();
  SetReceiptPrintSink(nullptr);
  Params().YJJReceiptPrintMode = QStringLiteral("Y");
  // An empty folder stands for a print that has to fail. The second row gives a relative folder,
  // which has to be found under the program folder and not under the working directory. The last
  // row names a valid printer but turns switching off, so the name must be ignored.
  struct Case {
    const char* what;
    QString otherPrinter;
    const char* switching;  // ZY_SFYDDYJ
    QString folder;         // where the job lands; empty: nowhere
  } cases[] = {
      {"a pdf folder", QStringLiteral("pdf:") + out->filePath(QStringLiteral("desk")), "Y", out->filePath(QStringLiteral("desk"))},
      {"a folder of the program folder", QStringLiteral("pdf:prints"), "Y", programDir() + QStringLiteral("/prints")},
      {"no printer named", QString(), "Y", QString()},
      {"switching off, no printer at all", QStringLiteral("pdf:") + out->filePath(QStringLiteral("off")), "N", QString()},
  };
  // Read by another workstation: only what was committed counts.
  auto reader = openSecondConnection(QStringLiteral("mark_reader"));
  const auto mark = [&reader](int paper) {
    const QString v =
        reader->scalar(QStringLiteral("select SFDY00 from ZY_PJSYQK where PJH000 = :p"), {{QStringLiteral(":p"), paper}})
            .toString();
    // Ends the reader's transaction, so that the next call sees what has been committed since and
    // holds nothing open in the meantime.
    reader->rollback();
    return v;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages.clear();
    db().exec(QStringLiteral("update ZY_PJSYQK set SFDY00 = 'N'"));
    // Delete and insert leave exactly one row for the setting, whatever the table held before.
    db().exec(QStringLiteral("delete from XT_XTCS00 where NAME00 = 'ZY_SFYDDYJ'"));
    db().exec(QStringLiteral("insert into XT_XTCS00 (NAME00, VALUE0) values ('ZY_SFYDDYJ', :v)"),
              {{QStringLiteral(":v"), QString::fromLatin1(c.switching)}});
    db().commit();
    // Made again for each case, after the commit, so that the new switching value is what the
    // print finds.
    SysParams = std::make_unique<Tparameter>(Session().SystemCode);
    Session().OtherPrinter = c.otherPrinter;
    PrintYJJReceipt(db(), texts());
    PrintYJJRefundReceipt(db(), [] {
      DepositReceiptTexts t = refundTexts();
      // Payment 95003 stands on the refund paper 97003, so the two prints of a case mark two
      // different papers and each mark can be checked by itself.
      t.documentNo = QStringLiteral("95003");
      return t;
    }());
    // Hides the fixture's vector of the same name, which stays empty here because no sink is set.
    const bool printed = !c.folder.isEmpty();
    EXPECT_EQ(QDir(c.folder).entryList({QStringLiteral("*.pdf")}, QDir::Files).size(), printed ? 2 : 0);
    EXPECT_EQ(messages.sawText(kFailure), !printed) << messages.texts().join('|').toStdString();
    EXPECT_EQ(mark(97001), printed ? "Y" : "N");
    EXPECT_EQ(mark(97003), printed ? "Y" : "N");
    // Paper 97002 belongs to the same stay but was not printed, so the mark has to go by paper and
    // not by stay.
    EXPECT_EQ(mark(97002), "N");  // another receipt of the stay
    // The switch lasted for the print only.
    EXPECT_EQ(CurrentPrinterName(), QString());
    // Clears the files so that they cannot be counted for another case.
    if (printed) QDir(c.folder).removeRecursively();
  }
  // The parameter object is global and was made by this test, so it is dropped here, and the
  // printer saved at the start is put back.
  SysParams.reset();
  RestoreCurrentPrinter(saved);
}

// The tests above are parameterized and need this instantiation to run at all; a new TEST_P on
// this fixture is picked up by it without further registration.
HIS_INSTANTIATE_DB_TEST(DepositReceiptTest);

}  // namespace
}  // namespace his::printing
