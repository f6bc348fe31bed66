// Reductions of charged fees on the demo: 韩雪 (0000000183), whose discharge
// her ward registered, with 90.00 of bed days and 60.00 of nursing not yet
// settled. Reduced by invoice item, ratio and total from the menu, each
// within what the invoice item's charges still come to, and given back per
// reduction item (exactly what was reduced, never more); a stay re-settled
// twice shows the charges of all three settlements of its chain. The
// statement of her charges previews and prints on the invoice layout.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDirIterator>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QPushButton>
#include <QSqlQuery>

#include "charges/charged_reductions_service.h"
#include "charges/list_grid.h"
#include "charges/pending_reductions_form.h"
#include "charges/tests/list_grid_support.h"
#include "core/devices/printer_switch.h"
#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "printing/charge_statement_print.h"
#include "printing/rp_preview_form.h"
#include "printing/tests/printing_test_support.h"
#include "schema/schema.h"
#include "schema/seed/demo_stays.h"

namespace his::charges {
namespace {

using testing::ChargeListTest;
using testing::GridColumn;

// The tests work on two levels: some call the reduction services directly through Reduce, others
// press the form's own button handlers with typed answers queued beforehand. Both then read the
// result back from the database with SQL or from the form's grids and totals. Steps inside a test
// build on each other, so the rows of the case tables cannot be reordered. The last two tests read
// the printed statement from the items of the preview window, which PreviewedItems also closes.
constexpr qint64 kStay = 583;
constexpr qint64 kPatient = 90083;
// Invoice item numbers as Reduce takes them; 0 in their place asks for a reduction of the total
// across the invoice items.
constexpr int kBeds = 1, kNursing = 7;
// Reductions are booked as fee lines under items of their own, not under the item reduced. These
// two ids end in the number of the invoice item they belong to (1 and 7) and do not fit in 32
// bits.
constexpr qint64 kBedReduction = 9999999901LL, kNursingReduction = 9999999907LL;

class ChargedReductionsTest : public ChargeListTest {
 protected:
  void SetUp() override {
    ChargeListTest::SetUp();
    // A skip or fatal failure in the base SetUp only leaves that function, so it has to be asked
    // for here before seeding.
    if (IsSkipped() || HasFatalFailure()) return;
    schema::seedSettlementStays(db());
    schema::seedReductionsDemo(db());
    Session().OperatorName = QStringLiteral("王收费");
  }
  // The sum queries passed in coalesce to 0, so that having no rows reads as zero and not as an
  // SQL null.
  Money At(const QString& sql, const Binds& binds = {}) { return Money::fromVariant(db().scalar(sql, binds)); }
  // Reduction lines carry negative amounts, so the negated sum is what currently stands reduced:
  // lines of -30.00 and -60.00 read as "90.00", and "0.00" again once the amount is given back.
  QString Reduced(qint64 item) {
    return (-At("select coalesce(sum(HJJE00), 0) from ZY_FYMX00 where ZYID00 = :z and XMBH00 = :x",
                {{":z", kStay}, {":x", item}}))
        .toString(2);
  }
  // The defaults aim at the unsettled charges (settlement 0) of the seeded stay. The amount must
  // be text that Money::parse accepts. An accepted reduction comes back with an empty message.
  ReductionRefusal Reduce(int invoiceItem, const char* amount, qint64 settlement = 0, qint64 stay = kStay,
                          qint64 patient = kPatient) {
    return ReduceCharges(db(), patient, stay, settlement, invoiceItem, Money::parse(amount).value(), 1001,
                         QStringLiteral("王收费"), 101);
  }
  // Two rules must survive reductions and undos: a document's total equals the sum of its lines,
  // and the pre-deducted balance YKZYE0 equals the balance ZYE000 less the self-paid part of the
  // unsettled documents. The second check counts this stay only, so the patient may have no
  // unsettled charges on another one.
  void ExpectBooksAgree() {
    QSqlQuery q = db().select("select b.HJJE00, (select sum(HJJE00) from ZY_FYMX00 a where a.DJH000 = b.DJH000) "
                              "from ZY_BRFY00 b where b.ZYID00 = :z",
                              {{":z", kStay}});
    while (q.next()) EXPECT_EQ(Money::fromVariant(q.value(0)), Money::fromVariant(q.value(1)));
    EXPECT_EQ(At("select YKZYE0 from ZY_BRZHXX where BRID00 = :b and JFLBID = 2", {{":b", kPatient}}),
              At("select ZYE000 from ZY_BRZHXX where BRID00 = :b and JFLBID = 2", {{":b", kPatient}}) -
                  At("select coalesce(sum(ZFJE00), 0) from ZY_BRFY00 where ZYID00 = :z and JZDH00 = 0", {{":z", kStay}}));
  }
  // Makes the row with this name current, as a click would. Without a match the current row stays
  // as it was; with several, the last one wins because the loop runs on.
  static void Choose(TDBGridEh* grid, const QString& name) {
    for (int r = 0; r < ListRowCount(grid); ++r)
      if (ListValueAt(grid, r, "XMMC00").toString().trimmed() == name) grid->setCurrentIndex(grid->model()->index(r, 0));
  }
};

TEST_P(ChargedReductionsTest, ReductionsStayWithinEachInvoiceItem) {
  // The beds and nursing fields hold what stands reduced after the step, summed over the steps so
  // far, not what the step itself adds. An empty message means the reduction is accepted.
  struct Case {
    const char* what;
    int invoiceItem;
    const char* amount;
    const char* message;
    const char* beds;
    const char* nursing;
  };
  // Starting from 90.00 and 60.00, the second case leaves 60.00 of beds, so 120.00 in total:
  // 120.01 is refused, while 120 takes the 60.00 of beds first and then the 60.00 of nursing.
  // After that even 0.01 is too much.
  const Case cases[] = {
      {"one cent beyond the beds", kBeds, "90.01", "项目减免金额不能大于该病人该项目的总费用,请重新操作!", "0.00", "0.00"},
      {"30.00 of the beds", kBeds, "30", "", "30.00", "0.00"},
      {"one cent beyond what is left", 0, "120.01", "总额减免金额不能大于该病人的总费用,请重新操作!", "30.00", "0.00"},
      {"the rest, beds first", 0, "120", "", "90.00", "60.00"},
      {"nothing is left", kNursing, "0.01", "项目减免金额不能大于该病人该项目的总费用,请重新操作!", "90.00", "60.00"},
      {"nothing at all", kNursing, "0.001", "减免金额应为大于零的数值,请重新输入!", "90.00", "60.00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Reduce(c.invoiceItem, c.amount).message, QString::fromUtf8(c.message)) << c.what;
    // Checked after refusals too, which must leave both sums as the previous case left them.
    EXPECT_EQ(Reduced(kBedReduction), c.beds) << c.what;
    EXPECT_EQ(Reduced(kNursingReduction), c.nursing) << c.what;
  }
  // Three lines come from two accepted reductions: one for the 30.00 of beds, and two for the
  // 120.00, which is split between beds and nursing. The refused cases add none.
  EXPECT_EQ(db().scalar("select count(*) from ZY_FYMX00 where ZYID00 = :z and JMBZ00 = '3'", {{":z", kStay}}).toInt(), 3);
  // Given back: one cent more than reduced is refused, exactly all of it lands.
  const auto undo = [&](const char* amount) {
    return UndoChargeReduction(db(), kPatient, kStay, kBedReduction, Money::parse(amount).value(), 1001,
                               QStringLiteral("王收费"), 101);
  };
  EXPECT_EQ(undo("90.01").message, "取消减免金额不能大于该发票项目已减免的金额,请重新操作!");
  // The 90.00 was reduced in two steps, 30.00 and 60.00, yet can be given back in one.
  EXPECT_FALSE(undo("90").refused());
  EXPECT_EQ(Reduced(kBedReduction), "0.00");
  ExpectBooksAgree();
}

TEST_P(ChargedReductionsTest, TheFormReducesAndGivesBackFromTheMenu) {
  auto* f = Open<TfrmZYSF_FYJMSP>("Action_FY_BRFYJMSP");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->windowTitle(), "住院病人已记账费用减免审批(事后减免)");
  f->edZYH000->setText("0000000183");
  f->QueryPatients();
  ASSERT_EQ(f->Stay(), kStay) << messages.texts().join("|").toStdString();
  EXPECT_EQ(GridColumn(f->DBGrid2, "XMMC00"), (QStringList{"床位费", "护理费"}));
  // This total shows what can still be reduced, not what was charged: it falls to 0.00 after the
  // prompts below and rises to 90.00 once the beds are given back.
  EXPECT_EQ(f->edHJJE00->text(), "150.00");
  // The handler is held as a member pointer of the base class ReductionApprovalDesk, so one loop
  // can drive the three buttons on the form.
  struct Prompt {
    const char* what;
    void (ReductionApprovalDesk::*button)();
    const char* invoiceItem;
    const char* typed;
    const char* message;
  };
  // The four refusals come first and must change nothing, because the accepted rows count on the
  // full amounts: ratio 1 takes the 60.00 of nursing, which leaves exactly 90.00 of the 150.00 for
  // the total.
  const Prompt prompts[] = {
      {"ratio 0", &ReductionApprovalDesk::btnItemRatioClick, "护理费", "0", "减免比例应该在0~1之间,请重新操作!"},
      {"ratio 1.5", &ReductionApprovalDesk::btnItemRatioClick, "护理费", "1.5", "减免比例应该在0~1之间,请重新操作!"},
      {"item one cent over", &ReductionApprovalDesk::btnItemAmountClick, "床位费", "90.01",
       "项目减免金额不能大于该病人该项目的总费用,请重新操作!"},
      {"total one cent over", &ReductionApprovalDesk::btnTotalClick, "床位费", "150.01",
       "总额减免金额不能大于该病人的总费用,请重新操作!"},
      {"ratio 1 takes the nursing whole", &ReductionApprovalDesk::btnItemRatioClick, "护理费", "1", "费用减免成功！"},
      {"the total equal to what is left", &ReductionApprovalDesk::btnTotalClick, "床位费", "90", "费用减免成功！"},
  };
  for (const Prompt& p : prompts) {
    messages.clear();
    // The row has to be current before the click, since the item buttons take their invoice item
    // from the grid.
    Choose(f->DBGrid2, QString::fromUtf8(p.invoiceItem));
    // The handler asks for its input while it runs, so the answer must be queued before the call.
    messages.inputAnswers.push_back({true, QString::fromUtf8(p.typed)});
    (f->*p.button)();
    EXPECT_TRUE(messages.sawText(QString::fromUtf8(p.message))) << p.what << ": " << messages.texts().join("|").toStdString();
  }
  EXPECT_EQ(GridColumn(f->DBGrid4, "XMMC00"), (QStringList{"床位费减免", "护理费减免"}));
  // 60.00 by ratio and 90.00 by total add up to the whole 150.00.
  EXPECT_EQ(f->edLJJMJE->text(), "150.00");
  EXPECT_EQ(f->edHJJE00->text(), "0.00");
  struct Undo {
    const char* typed;
    const char* message;
  };
  // Empty input gets a message of its own, apart from the one for an amount above the 90.00
  // reduced.
  const Undo undos[] = {{"", "您输入的取消减免金额有误,请重新操作!"},
                        {"90.01", "取消减免金额不能大于该发票项目已减免的金额,请重新操作!"},
                        {"90", "撤消费用减免成功！"}};
  for (const Undo& u : undos) {
    messages.clear();
    Choose(f->DBGrid4, "床位费减免");
    messages.inputAnswers.push_back({true, QString::fromUtf8(u.typed)});
    f->btnUndoClick();
    EXPECT_TRUE(messages.sawText(QString::fromUtf8(u.message))) << u.typed;
  }
  EXPECT_EQ(Reduced(kBedReduction), "0.00");
  // Only the beds came back; the nursing stays reduced, so its 60.00 is not available again.
  EXPECT_EQ(f->edHJJE00->text(), "90.00");
  ExpectBooksAgree();
}

TEST_P(ChargedReductionsTest, AStayReSettledTwiceShowsItsWholeChain) {
  // Three settlements of one stay, each re-settling the one before, each
  // over a document of its own; the last holds the valid invoice.
  const schema::DemoStay s{90084, 584, "0000000184", "许宁", "女", "19860101", 301, "NK01", false};
  schema::SeedDemoStay(db(), s);
  db().exec("insert into ZY_BRZHXX (BRID00, JFLBID, SFDJ00, ZYE000, YKZYE0) values (90084, 2, '0', 0, 0)");
  // Prices are in cents, so the three documents come to 30.00, 20.00 and 20.00, the 70.00 expected
  // below.
  const QList<schema::DemoLine> lines[] = {{{1, "普通床位费", "日", 3000, 1}},
                                           {{21, "一级护理", "日", 2000, 1}},
                                           {{10, "血常规", "次", 2000, 1}}};
  // CXJZDH names the settlement that was re-settled. The first one gets 0, which ends the chain
  // 9502, 9501, 9500.
  qint64 previous = 0;
  for (int i = 0; i < 3; ++i) {
    Money total;
    const qint64 document = schema::SeedDemoDocument(db(), {584, nullptr, "20260301", lines[i]}, &total);
    const qint64 settlement = 9500 + i;
    db().exec("insert into ZY_JZB000 (JZDH00, ZYID00, BRID00, ZYH000, XM0000, JFLBID, FBBH00, HJJE00, PJH000, CXJZDH, "
              "JZRQ00, JZSJ00) values (:n, 584, 90084, '0000000184', :xm, 2, 1, :je, :pj, :cx, '20260305', '10:00:00')",
              {{":n", settlement}, {":xm", QStringLiteral("许宁")}, {":je", total.toVariant()}, {":pj", 95000 + i},
               {":cx", previous}});
    // Ties the document to its settlement; with JZDH00 at 0 it would count as unsettled.
    db().exec("update ZY_BRFY00 set JZDH00 = :n where DJH000 = :d", {{":n", settlement}, {":d", document}});
    previous = settlement;
  }
  // Only 9502 gets an invoice row; 95002 is the PJH000 the loop gave to that settlement.
  db().exec("insert into ZY_PJSYQK (PJH000, PLBH00, PJXH00, FZPJH0, PJZT00, ZYID00, JZDH00) "
            "values (95002, 3, '00009502', 95002, '0', 584, 9502)");
  db().commit();
  ChargedSearch search;
  search.settled = true;
  search.stayPrefix = QStringLiteral("0000000184");
  const GridRowSet settled = ChargedReductionPatients(db(), search);
  ASSERT_EQ(settled.rowCount(), 1);  // the settlements with a valid invoice
  EXPECT_EQ(settled.value(0, settled.fieldIndex("JZDH00")).toLongLong(), 9502);
  const GridRowSet items = ScopeInvoiceItems(db(), 90084, 584, 9502);
  ASSERT_EQ(items.rowCount(), 3);
  EXPECT_EQ(ScopeTotals(db(), 90084, 584, 9502).total.toString(2), "70.00");
  // The chain is followed backwards only: from 9501 it takes in 9500 but not the later 9502.
  EXPECT_EQ(ScopeInvoiceItems(db(), 90084, 584, 9501).rowCount(), 2);  // the middle one's chain
  // A reduction of the settled stay lands on an unsettled document, within
  // its scope.
  EXPECT_EQ(Reduce(0, "70.01", 9502, 584, 90084).message, "总额减免金额不能大于该病人的总费用,请重新操作!");
  EXPECT_FALSE(Reduce(0, "70", 9502, 584, 90084).refused());
  // The settled documents keep their amounts; the -70.00 sits on a document with JZDH00 = 0, which
  // the scope of 9502 must still take into account in the next check.
  EXPECT_EQ(At("select coalesce(sum(b.HJJE00), 0) from ZY_FYMX00 b join ZY_BRFY00 a on a.DJH000 = b.DJH000 "
               "where a.ZYID00 = 584 and a.JZDH00 = 0 and b.JMBZ00 = '3'")
                .toString(2),
            "-70.00");
  // What was reduced since counts against the settled scope.
  EXPECT_EQ(Reduce(kBeds, "0.01", 9502, 584, 90084).message, "项目减免金额不能大于该病人该项目的总费用,请重新操作!");
  // Unticked, the list does without a number; ticked, it asks for one.
  auto* f = Open<TfrmZYSF_FYJMSP>("Action_FY_BRFYJMSP");
  ASSERT_NE(f, nullptr);
  // Ticking the box is enough to start the query, and no number has been entered in this newly
  // opened form.
  f->cbYJS->setChecked(true);
  EXPECT_TRUE(messages.sawText("请输入住院号!"));
}

// The texts of the page a statement opened in the preview window, then the
// window closed; empty when none opened.
std::vector<printing::PreparedItem> PreviewedItems() {
  // Filled by copy, because the preview that owns the pages is deleted below.
  std::vector<printing::PreparedItem> items;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* preview = qobject_cast<printing::TFormRpPreview*>(w)) {
      // Only the first page is read, and a preview without pages leaves the result empty.
      if (!preview->Pages().pages.empty()) items = preview->Pages().pages.front().items;
      // The loop runs over a list returned by value, so deleting a window does not disturb it.
      // Closing the preview here also keeps a later call from finding the same statement again.
      delete preview;
    }
  return items;
}
QStringList Texts(const std::vector<printing::PreparedItem>& items) {
  QStringList out;
  for (const printing::PreparedItem& i : items)
    if (!i.text.isEmpty()) out << i.text;
  return out;
}
// Returns the first match or null. The pointer leads into the vector passed in, so that vector
// must outlive it.
const printing::PreparedItem* Named(const std::vector<printing::PreparedItem>& items, const char* name) {
  for (const printing::PreparedItem& i : items)
    if (i.name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return &i;
  return nullptr;
}
// A missing item and a blank one both give an empty string; use Named where the difference
// matters.
QString TextOf(const std::vector<printing::PreparedItem>& items, const QString& name) {
  const printing::PreparedItem* i = Named(items, name.toLatin1().constData());
  return i ? i->text : QString();
}

TEST_P(ChargedReductionsTest, TheStatementShowsTheChargesPerInvoiceItemWithBothDates) {
  printing::testing::InstallShippedLayouts(programDir());
  // Session() and Params() give access to shared settings that this test overwrites, so copies are
  // kept and put back at the end.
  const SessionState session = Session();
  const SystemParamValues params = Params();
  auto* f = Open<TfrmZYSF_FYJMSP>("Action_FY_BRFYJMSP");
  ASSERT_NE(f, nullptr);
  // No stay chosen: nothing to print.
  f->btnStatementClick();
  EXPECT_TRUE(messages.sawText("查找不到打印的收费项目，发票不打印！"));
  EXPECT_TRUE(PreviewedItems().empty());

  f->edZYH000->setText("0000000183");
  f->QueryPatients();
  ASSERT_EQ(f->Stay(), kStay);
  // With "N" the statement opens in the preview; the "Y" set further down sends it straight to the
  // printer.
  Params().InvoicePrintMode = QStringLiteral("N");
  messages.clear();
  f->btnStatementClick();
  // Must be kept in a variable: the call closes the preview, and Named returns pointers into this
  // vector.
  const auto items = PreviewedItems();
  ASSERT_FALSE(items.empty()) << messages.texts().join("|").toStdString();
  const QStringList texts = Texts(items);
  for (const char* shown : {"出院病人总费用明细表", "韩雪", "0000000183", "病区:", "结算类别:", "入院日期：", "出院日期：",
                            "床位费", "90.00", "护理费", "60.00", "合计人民币:", "150.00"})
    EXPECT_TRUE(texts.contains(QString::fromUtf8(shown))) << shown << ": " << texts.join("|").toStdString();
  // Nothing of an invoice: no payments, cashier or stamp, no capitals.
  for (const char* gone : {"科别", "保险号", "付款方式:", "预收款", "收费员:", "医疗单位收费章:", "(未经收费单位盖章无效)",
                           "合计人民币(大写):", "Varnesh省医疗机构住院收费票据"})
    EXPECT_FALSE(texts.contains(QString::fromUtf8(gone))) << gone;
  // Admitted 2026-03-01, her discharge registered 2026-03-04: one line,
  // the admission date before the discharge date, no part on another.
  struct Part {
    const char* name;
    const char* text;
  };
  // Listed from left to right as they stand on the page, because the loop compares each part with
  // the one before it.
  const Part dates[] = {{"QRLabel81", "入院日期："}, {"qrlbYear", "2026"}, {"QRLabel10", "年"}, {"qrlbY", "03"},
                        {"QRLabel11", "月"},         {"qrlbR", "01"},     {"QRLabel12", "日"}, {"QRLabel82", "出院日期："},
                        {"QRLabel83", "2026"},       {"QRLabel84", "年"}, {"QRLabel85", "03"}, {"QRLabel86", "月"},
                        {"QRLabel87", "04"},         {"QRLabel88", "日"}};
  double right = 0;
  for (const Part& d : dates) {
    const printing::PreparedItem* i = Named(items, d.name);
    ASSERT_NE(i, nullptr) << d.name;
    EXPECT_EQ(i->text, QString::fromUtf8(d.text)) << d.name;
    // An equal top edge puts the part on the same line as the year of admission.
    EXPECT_EQ(i->rect.top(), Named(items, "qrlbYear")->rect.top()) << d.name;
    // A part may touch the right edge of its predecessor but not begin before it.
    EXPECT_GE(i->rect.left(), right) << d.name << " overlaps the part before it";
    right = i->rect.right();
  }

  // Printed straight away on the invoice printer: one PDF with the statement.
  const auto invoices = printing::testing::CleanTempDir();
  const QString printerBefore = CurrentPrinterName();
  // The default and the invoice printer write to separate folders under one temporary directory.
  // The search below covers both, so an extra copy on either would break the count of one.
  Session().DefaultPrinterName = QStringLiteral("pdf:") + invoices->path() + QStringLiteral("/default");
  SetDefaultPrinter(Session().DefaultPrinterName, true);
  Session().InvoicePrinter = QStringLiteral("pdf:") + invoices->path() + QStringLiteral("/invoices");
  Params().InvoicePrintMode = QStringLiteral("Y");
  messages.clear();
  f->btnStatementClick();
  QStringList pdfs;
  for (QDirIterator it(invoices->path(), {QStringLiteral("*.pdf")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
    pdfs << it.next().mid(invoices->path().size());
  ASSERT_EQ(pdfs.size(), 1) << messages.texts().join("|").toStdString();
  // The text of the PDF is checked only where the pdftotext tool is installed; the count above
  // holds without it.
  if (!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
    QProcess p;
    // The stored path is relative to the temporary directory and keeps its leading slash, so it
    // can be appended directly. The "-" makes pdftotext write to standard output.
    p.start(QStringLiteral("pdftotext"), {invoices->path() + pdfs.front(), QStringLiteral("-")});
    p.waitForFinished(60000);
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QStringLiteral("出院病人总费用明细表")) && text.contains(QStringLiteral("护理费")))
        << text.toStdString();
  }
  // Direct printing must not open a preview as well.
  EXPECT_TRUE(PreviewedItems().empty());
  Session() = session;
  Params() = params;
  if (!printerBefore.isEmpty()) SetDefaultPrinter(printerBefore, true);
}

TEST_P(ChargedReductionsTest, AStatementOfMoreItemsThanLinesSumsTheRestOnItsLastLine) {
  printing::testing::InstallShippedLayouts(programDir());
  printing::ChargeStatement s;
  s.name = QStringLiteral("许宁");
  s.admitted = QStringLiteral("20260301");
  Money total;
  // Item i costs i.00, so a line's amount tells which items it holds, and the total is 20 * 21 / 2
  // = 210.00.
  for (int i = 1; i <= 20; ++i) {
    s.items.push_back({QStringLiteral("项目%1").arg(i), Money::fromCents(100 * i)});
    total += Money::fromCents(100 * i);
  }
  s.totalText = total.toString(2);
  // The second argument asks for the preview, which is read next; an empty return text means
  // success.
  ASSERT_EQ(printing::PrintChargeStatement(s, true), QString());
  const auto items = PreviewedItems();
  ASSERT_FALSE(items.empty());
  // Lines 1 to 17 as they are; the 18th carries 18 + 19 + 20.
  EXPECT_EQ(TextOf(items, "qrlbFeeItem_17"), "项目17");
  EXPECT_EQ(TextOf(items, "qrlbFeeMoney_17"), "17.00");
  EXPECT_EQ(TextOf(items, "qrlbFeeItem_18"), "其他");
  EXPECT_EQ(TextOf(items, "qrlbFeeMoney_18"), "57.00");
  Money printed;
  for (int i = 1; i <= 18; ++i)
    printed += Money::parse(TextOf(items, QStringLiteral("qrlbFeeMoney_%1").arg(i))).value_or(Money());
  EXPECT_EQ(printed.toString(2), TextOf(items, "qrlbHJJE"));
  EXPECT_EQ(TextOf(items, "qrlbHJJE"), "210.00");
  // Without a discharge date (a settled stay's row) its parts stay blank.
  EXPECT_EQ(TextOf(items, "QRLabel83"), "");
  // The fixed label still prints, which shows that the date line is there and only its values are
  // blank.
  EXPECT_EQ(TextOf(items, "QRLabel84"), "年");
}

HIS_INSTANTIATE_DB_TEST(ChargedReductionsTest);

}  // namespace
}  // namespace his::charges
