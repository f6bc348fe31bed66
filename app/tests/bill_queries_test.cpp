// The daily bills' charge queries, special prints and reprints on the demo
// as shipped, reached from the 查询 and 费用管理 menus as a cashier reaches
// them; every print is a PDF of the demo's printer folder, read back field
// by field, and the charge list a file of the exchange folder.
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QLineEdit>
#include <QPushButton>

#include "app/tests/cashier_desks.h"
#include "charges/list_grid.h"
#include "core/base/text_helpers.h"
#include "daily_bills/charge_summary_form.h"
#include "daily_bills/department_detail_form.h"
#include "daily_bills/insured_summary_form.h"
#include "daily_bills/invoice_charges_form.h"
#include "daily_bills/slip_reprint_form.h"
#include "daily_bills/class_summary_form.h"

namespace his::acceptance {
namespace {

class BillQueries : public CashierDesks {
 protected:
  // A date set as the cashier sets it: Tab to the field, then its year,
  // month and day stepped with the arrow keys, Tab from one to the next.
  static Step<> setDate(Cashier& c, QDateEdit* date, QDate to) {
    HIS_STEP(c.walkTo(date->objectName(), [date](QWidget* w) { return w == date || w->parentWidget() == date; }));
    const QDateTimeEdit::Section sections[] = {QDateTimeEdit::YearSection, QDateTimeEdit::MonthSection,
                                               QDateTimeEdit::DaySection};
    for (QDateTimeEdit::Section s : sections) {
      for (int i = 0; i < 3 && date->currentSection() != s; ++i) HIS_STEP(c.key(Qt::Key_Tab));
      if (date->currentSection() != s) throw ScenarioStopped{"the date " + date->objectName() + " keeps its section"};
      auto part = [&] {
        return s == QDateTimeEdit::YearSection ? date->date().year() - to.year()
               : s == QDateTimeEdit::MonthSection ? date->date().month() - to.month()
                                                  : date->date().day() - to.day();
      };
      for (int guard = 0; part() != 0 && guard < 40; ++guard) HIS_STEP(c.key(part() > 0 ? Qt::Key_Down : Qt::Key_Up));
    }
    if (date->date() != to) throw ScenarioStopped{"the date " + date->objectName() + " shows " + date->date().toString()};
  }
  // The last PDF printed, as its text.
  QString lastPrint() const {
    const QStringList jobs = QDir(programDir() + "/prints").entryList({"job-*.pdf"}, QDir::Files, QDir::Name);
    return jobs.isEmpty() ? QString() : pdfText(jobs.last());
  }
};

// 住院日清单汇总特殊打印: 孙丽's bills since her admission, found by her
// number, printed for her class 市医保在职 on the demo's coded layout (bill
// family "YN"): one summary, her newborn's lines included, 178.40 in all.
TEST_P(BillQueries, TheSpecialSummaryPrintsAStaysBillsForItsClass) {
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    HIS_STEP(openDesk(c, "Action_CX_ZYRQDHZTSDY", "frmZYSF_PrinttsRQD"));
    auto* d = static_cast<daily_bills::TfrmZYSF_PrinttsRQD*>(desk("frmZYSF_PrinttsRQD"));
    HIS_STEP(fill(c, "edZYH", "0000000106"));
    HIS_STEP(setDate(c, d->edFromCZRQ, QDate(2026, 3, 1)));
    HIS_STEP(c.key(Qt::Key_U, Qt::AltModifier));
    auto listed_step = boxesUntil(c, "孙丽's stay", [d] { return d->RowCount() > 0; });
    const QStringList listed = co_await listed_step;
    EXPECT_TRUE(listed.isEmpty()) << listed.join(" | ").toStdString();
    EXPECT_EQ(Money::fromVariant(charges::ListValue(d->DBGrid2, "HJJE00")).toString(2), "178.40");
    // Her class, two entries down the list.
    HIS_STEP(tabTo(c, "ComboBox1"));
    for (int i = 0; i < 5 && d->ComboBox1->currentText() != "市医保在职"; ++i) HIS_STEP(c.key(Qt::Key_Down));
    EXPECT_EQ(d->ComboBox1->currentText(), "市医保在职");
    const int before = printed();
    HIS_STEP(c.key(Qt::Key_V, Qt::AltModifier));
    auto printed_step = boxesUntil(c, "the special summary to be printed", [&] { return printed() > before; });
    const QStringList said = co_await printed_step;
    EXPECT_TRUE(said.isEmpty()) << said.join(" | ").toStdString();
    const QString pdf = lastPrint();
    for (const char* shown : {"演示市第一人民医院住院费用汇总清单", "孙丽", "0000000106", "2026-03-01~", "NK04床", "内科",
                              "普通床位费", "一级护理", "血常规", "氯化钠注射液", "178.40", "王收费"})
      EXPECT_TRUE(pdf.contains(QString::fromUtf8(shown))) << shown << ": " << pdf.toStdString();
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0);
}

// 住院病人费用明细查询: 孙丽's bills since her admission, found by her
// number's prefix; the first bill's lines with their departments shown, and
// that bill printed grouped by invoice item and executing department.
TEST_P(BillQueries, TheDetailByDepartmentListsAndPrintsABill) {
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    HIS_STEP(openDesk(c, "Action_CX_ZYFYMXXX", "frmZYSF_ZYRiQingDanCir_KS"));
    auto* d = static_cast<daily_bills::TfrmZYSF_ZYRiQingDanCir_KS*>(desk("frmZYSF_ZYRiQingDanCir_KS"));
    HIS_STEP(fill(c, "edZYH", "000000010"));
    HIS_STEP(fill(c, "edXM", "孙"));
    HIS_STEP(setDate(c, d->edFromCZRQ, QDate(2026, 3, 1)));
    HIS_STEP(c.key(Qt::Key_U, Qt::AltModifier));
    auto listed_step = boxesUntil(c, "孙丽's bills", [d] { return d->RowCount() > 0; });
    const QStringList listed = co_await listed_step;
    EXPECT_TRUE(listed.isEmpty()) << listed.join(" | ").toStdString();
    EXPECT_EQ(charges::ListValue(d->DBGridEh2, "ZYH000").toString(), "0000000106");
    HIS_STEP(c.key(Qt::Key_S, Qt::AltModifier));
    HIS_STEP(c.until("the bill's lines", [d] { return d->LineCount() > 0; }));
    const QString day = charges::ListValue(d->DBGridEh2, "QDH000").toString();
    const int before = printed();
    HIS_STEP(c.key(Qt::Key_V, Qt::AltModifier));
    auto printed_step = boxesUntil(c, "the bill by department to be printed", [&] { return printed() > before; });
    const QStringList said = co_await printed_step;
    EXPECT_TRUE(said.isEmpty()) << said.join(" | ").toStdString();
    const QString pdf = lastPrint();
    for (const QString& shown : {QString("住院病人费用明细信息"), QString("孙丽"), QString("0000000106"), FormatDateCn(day),
                                 QString("内科"), QString("开单科室"), QString("执行科室"), QString("王收费")})
      EXPECT_TRUE(pdf.contains(shown)) << shown.toStdString() << ": " << pdf.toStdString();
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0);
}

// 住院病人记帐单补打: 孙丽's charge documents since her admission, found by
// her number; the first one's treatment slips printed again.
TEST_P(BillQueries, TheChargeSlipReprintPrintsADocumentsSlips) {
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    HIS_STEP(openDesk(c, "Action_FYGL_BDJZD", "frmZYSF_PrintJZD"));
    auto* d = static_cast<daily_bills::TfrmZYSF_PrintJZD*>(desk("frmZYSF_PrintJZD"));
    HIS_STEP(fill(c, "edZYH", "0000000106"));
    HIS_STEP(setDate(c, d->edFromCZRQ, QDate(2026, 3, 1)));
    HIS_STEP(c.key(Qt::Key_U, Qt::AltModifier));
    auto listed_step = boxesUntil(c, "孙丽's documents", [d] { return d->RowCount() > 0; });
    const QStringList listed = co_await listed_step;
    EXPECT_TRUE(listed.isEmpty()) << listed.join(" | ").toStdString();
    EXPECT_EQ(charges::ListValue(d->DBGrid2, "XM0000").toString(), "孙丽");
    const int before = printed();
    HIS_STEP(c.key(Qt::Key_P, Qt::AltModifier));
    auto printed_step = boxesUntil(c, "the slips to be printed", [&] { return printed() > before; });
    const QStringList said = co_await printed_step;
    EXPECT_TRUE(!said.isEmpty() && said[0].startsWith("请准备好打印机,放入诊疗单打印( 共")) << said.join(" | ").toStdString();
    const QString pdf = lastPrint();
    for (const char* shown : {"孙丽", "0000000106"})
      EXPECT_TRUE(pdf.contains(QString::fromUtf8(shown))) << shown << ": " << pdf.toStdString();
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0);
}

// 住院发票明细清单打印: 林晓's invoice of her insured items (00008801), whose
// settlement replaced two before it: the insured part of the whole chain's
// charges, without a self-paid total.
TEST_P(BillQueries, TheChargesBehindAnInvoicePrintOverItsChain) {
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    HIS_STEP(openDesk(c, "Action_CX_ZYPJQD", "frmZYSF_PJQDCX"));
    auto* d = static_cast<daily_bills::TfrmZYSF_PJQDCX*>(desk("frmZYSF_PJQDCX"));
    HIS_STEP(fill(c, "Edit_pjh", "00008801"));
    HIS_STEP(c.key(Qt::Key_U, Qt::AltModifier));
    auto listed_step = boxesUntil(c, "林晓's invoice", [d] { return d->RowCount() > 0; });
    const QStringList listed = co_await listed_step;
    EXPECT_TRUE(listed.isEmpty()) << listed.join(" | ").toStdString();
    EXPECT_EQ(charges::ListValue(d->DBGrid2, "BRXM00").toString(), "林晓");
    const int before = printed();
    HIS_STEP(c.click(d->btnPrintZYRQD));
    auto printed_step = boxesUntil(c, "the invoice's charges to be printed", [&] { return printed() > before; });
    const QStringList said = co_await printed_step;
    EXPECT_TRUE(said.isEmpty()) << said.join(" | ").toStdString();
    const QString pdf = lastPrint();
    // The chain's insured amounts: the bed 60.00, the blood test's none, the
    // nursing 40.00 - 8.00, the saline none, the ceftriaxone 25.60 - 7.68, the
    // dressing 15.00.
    for (const char* shown : {"费用汇总清单", "票据号:", "00008801", "林晓", "0000000113", "普通床位费", "一级护理", "头孢曲松钠",
                              "换药", "60.00", "32.00", "17.92", "15.00", "124.92", "王收费"})
      EXPECT_TRUE(pdf.contains(QString::fromUtf8(shown))) << shown << ": " << pdf.toStdString();
    EXPECT_FALSE(pdf.contains(QString::fromUtf8("自付金额:"))) << pdf.toStdString();
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0);
}

// 住院病人费用汇总查询: 孙丽 found by her number (Enter), her whole stay
// loaded (the period unticked) by Enter in the list, her totals by invoice
// item printed.
TEST_P(BillQueries, TheChargeSummaryTotalsAStayAndPrintsIt) {
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    HIS_STEP(openDesk(c, "Action_CX_ZYFYHZ", "frmBQ_BRFYXXCX"));
    auto* d = static_cast<daily_bills::TfrmBQ_BRFYXXCX*>(desk("frmBQ_BRFYXXCX"));
    HIS_STEP(c.click(d->ckFromDate));
    EXPECT_FALSE(d->ckToDate->isChecked());
    HIS_STEP(fill(c, "edZYH000", "0000000106"));
    HIS_STEP(c.key(Qt::Key_Return));
    auto listed_step = boxesUntil(c, "孙丽's stay", [d] { return d->StayCount() > 0; });
    const QStringList listed = co_await listed_step;
    EXPECT_TRUE(listed.isEmpty()) << listed.join(" | ").toStdString();
    HIS_STEP(tabTo(c, "DBGrid1"));
    HIS_STEP(c.key(Qt::Key_Return));
    HIS_STEP(c.until("her totals", [d] { return d->ListViewFYMX->count() > 1; }));
    const QString total = d->ListViewFYMX->item(d->ListViewFYMX->count() - 1)->text();
    EXPECT_TRUE(total.startsWith("总计金额:178.40元")) << total.toStdString();
    const int before = printed();
    HIS_STEP(c.click(d->btnprint));
    auto printed_step = boxesUntil(c, "her totals to be printed", [&] { return printed() > before; });
    const QStringList said = co_await printed_step;
    EXPECT_TRUE(said.isEmpty()) << said.join(" | ").toStdString();
    const QString pdf = lastPrint();
    for (const char* shown : {"孙丽", "0000000106", "床位费", "护理费", "178.40 元", "王收费"})
      EXPECT_TRUE(pdf.contains(QString::fromUtf8(shown))) << shown << ": " << pdf.toStdString();
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0);
}

// 医保病人汇总清单打印: 孙丽 (市医保在职, self-pay limit 50.00) found by her
// number; her 178.40 is over the limit, so the summary prints as two lists
// that add up to it; then her charge list goes to the insurer's folder.
TEST_P(BillQueries, TheInsuredSummarySplitsAtTheLimitAndExportsTheChargeList) {
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    HIS_STEP(openDesk(c, "Action_CX_YBBRQDHZ", "frmZYSF_PrintYbbrQD"));
    auto* d = static_cast<daily_bills::TfrmZYSF_PrintYbbrQD*>(desk("frmZYSF_PrintYbbrQD"));
    HIS_STEP(fill(c, "edZYH", "0000000106"));
    HIS_STEP(c.key(Qt::Key_Return));
    HIS_STEP(c.key(Qt::Key_U, Qt::AltModifier));
    auto listed_step = boxesUntil(c, "孙丽's bills", [d] { return d->RowCount() > 0; });
    const QStringList listed = co_await listed_step;
    EXPECT_TRUE(listed.isEmpty()) << listed.join(" | ").toStdString();
    const int before = printed();
    HIS_STEP(c.key(Qt::Key_M, Qt::AltModifier));
    auto printed_step = boxesUntil(c, "the two lists to be printed", [&] { return printed() >= before + 2; });
    const QStringList said = co_await printed_step;
    EXPECT_TRUE(said.isEmpty()) << said.join(" | ").toStdString();
    const QStringList pdfs = printedSince(before);
    EXPECT_EQ(pdfs.size(), 2);
    Money total;
    for (const QString& pdf : pdfs) {
      EXPECT_TRUE(pdf.contains("孙丽") && pdf.contains("0000000106")) << pdf.toStdString();
      const QRegularExpressionMatch m = QRegularExpression("(\\d+\\.\\d\\d) 元").match(pdf);
      EXPECT_TRUE(m.hasMatch()) << pdf.toStdString();
      total += Money::fromVariant(m.captured(1));
    }
    EXPECT_EQ(total.toString(2), "178.40");
    HIS_STEP(c.key(Qt::Key_C, Qt::AltModifier));
    const QDir folder(programDir() + "/exchange/费用清单");
    auto export_step = boxesUntil(c, "the charge list to go out", [&] {
      return !folder.entryList({"*0000000106*.txt"}, QDir::Files).isEmpty() && !Cashier::activeModal();
    });
    const QStringList exported = co_await export_step;
    EXPECT_EQ(exported, QStringList({"该病人费用清单已传出!"}));
    const QStringList files = QDir(programDir() + "/exchange/费用清单").entryList({"*0000000106*.txt"}, QDir::Files);
    EXPECT_EQ(files.size(), 1) << folder.entryList().join(",").toStdString();
    QFile f(folder.filePath(files.value(0)));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QStringDecoder("GBK")(f.readAll());
    EXPECT_TRUE(text.contains("|I|0000000106|")) << text.toStdString();
    EXPECT_TRUE(text.contains("|李明|")) << text.toStdString();
    EXPECT_TRUE(text.endsWith("|\r\n")) << text.toStdString();
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0);
}

HIS_INSTANTIATE_DB_TEST(BillQueries);

}  // namespace
}  // namespace his::acceptance
