// The elective operations' pre-operative days over operations the test
// recorded itself: the rows, the department subtotals, the summary print
// and the special print, counted from the test's own table.
#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <gtest/gtest.h>

#include "core/session/session_state.h"
#include "printing/print_grid_form.h"
#include "core/devices/printer_switch.h"
#include "printing/tests/printing_test_support.h"
#include "reports/statistics/elective_operations.h"
#include "reports/statistics/tests/stay_statistics_support.h"
#include "testing/dialog_answerer.h"
#include "testing/pdf_words.h"

namespace his::statistics {
namespace {

using namespace testing_support;
using report_framework::Control;
using Elective = TfrmZYSF_ZQSSPJSQZYTS;

const QDate kFrom(2020, 7, 1), kTo(2020, 7, 31);

// An operation of a stay admitted on a day into a ward: its start and end
// day, whether urgent, finished, or with a temporary charge line.
struct Operation {
  qint64 stay;
  int ward;
  QDate admitted, start, end;
  bool urgent = false, finished = true, temporary = false;
};
const Operation kOperations[] = {
    {751, 301, {2020, 7, 1}, {2020, 7, 4}, {2020, 7, 5}},  {752, 301, {2020, 7, 2}, {2020, 7, 3}, {2020, 7, 3}},
    {753, 302, {2020, 7, 1}, {2020, 7, 6}, {2020, 7, 8}},  {754, 302, {2020, 7, 1}, {2020, 7, 2}, {2020, 7, 2}, true},
    {755, 302, {2020, 7, 1}, {2020, 7, 2}, {2020, 7, 2}, false, true, true},
    {756, 301, {2020, 7, 1}, {2020, 7, 2}, {2020, 7, 2}, false, false},
    {757, 302, {2020, 7, 20}, {2020, 7, 31}, {2020, 8, 1}},
};

class ElectiveOperationsTest : public StayStatisticsTest {
 protected:
  void SetUp() override {
    StayStatisticsTest::SetUp();
    if (IsSkipped()) return;
    for (const Operation& o : kOperations) {
      admit(o.stay, "2", o.admitted, {}, o.ward);
      const QString number = QStringLiteral("SS%1").arg(o.stay);
      db().exec("insert into SS_YW0000 (SSDH00, BRID00, ZYGHID, MZZYBZ, SSZT00, SSMC00, MZMC00, SSQSRQ, SSJSRQ, SQBQ00, JZBZ00,"
                " SSYSXM, MZYSXM, YHDJMC, QKDJMC) values (:n, :b, :z, '1', :zt, '阑尾切除术', '全麻', :s, :e, :w, :jz, '刘刀',"
                " '赵麻', '甲', 'Ⅱ')",
                {{":n", number}, {":b", 90000 + o.stay}, {":z", o.stay}, {":zt", o.finished ? "4" : "2"},
                 {":s", Day(o.start)}, {":e", Day(o.end)}, {":w", o.ward}, {":jz", o.urgent ? "Y" : "N"}});
      db().exec("insert into SS_YWMX00 (SSDH00, XH0000, SSXMJC) values (:n, 1, :mc)",
                {{":n", number}, {":mc", o.temporary ? QStringLiteral("临时费用[描述]缝线") : QStringLiteral("阑尾切除术")}});
    }
    db().commit();
  }
  // The days before the operation each counted operation lay in hospital,
  // by ward, the period on the start or the end day.
  static std::map<int, std::vector<qint64>> expected(bool byEnd) {
    std::map<int, std::vector<qint64>> out;
    for (const Operation& o : kOperations) {
      const QDate d = byEnd ? o.end : o.start;
      if (o.urgent || !o.finished || o.temporary || d < kFrom || d > kTo) continue;
      out[o.ward].push_back(o.admitted.daysTo(d));
    }
    return out;
  }
  std::unique_ptr<Elective> window() {
    auto w = std::make_unique<Elective>(db());
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    w->edFromDate->setDate(kFrom);
    w->edToDate->setDate(kTo);
    return w;
  }
};

TEST_P(ElectiveOperationsTest, EachDepartmentsOperationsThenItsSubtotal) {
  auto w = window();
  EXPECT_EQ(w->dayColumn(), QStringLiteral("SSQSRQ"));
  for (const bool byEnd : {false, true}) {
    SCOPED_TRACE(byEnd);
    // Unticking the one ticked ticks the other.
    if (byEnd) Control<QCheckBox>(*w, "chk_SQRQ")->click();
    EXPECT_EQ(Control<QCheckBox>(*w, "chk_SHRQ")->isChecked(), byEnd);
    EXPECT_EQ(w->dayColumn(), byEnd ? QStringLiteral("SSJSRQ") : QStringLiteral("SSQSRQ"));
    w->BtnQueryClick();
    const QStringList days = column(*w, "SQTS00"), names = column(*w, "XM0000"), wards = column(*w, "SQBQ00"),
                      counts = column(*w, "SSRS00"), averages = column(*w, "PJZYTS");
    int r = 0;
    for (const auto& [ward, its] : expected(byEnd)) {
      std::vector<qint64> sorted = its;
      std::sort(sorted.begin(), sorted.end());
      qint64 sum = 0;
      for (qint64 d : sorted) {
        EXPECT_FALSE(names.value(r).isEmpty()) << r;
        EXPECT_EQ(days.value(r++), QString::number(d));
        sum += d;
      }
      // The subtotal row after its department's operations.
      EXPECT_TRUE(names.value(r).isEmpty());
      EXPECT_EQ(wards.value(r), QString::number(ward));
      EXPECT_EQ(days.value(r), QString::number(sum));
      EXPECT_EQ(counts.value(r), QString::number(its.size()));
      EXPECT_EQ(averages.value(r), QuotientText(Money::fromCents(sum * 100), Money::fromCents(qint64(its.size()) * 100)));
      ++r;
    }
    EXPECT_EQ(r, w->Result->rowCount());
  }
}

TEST_P(ElectiveOperationsTest, TheSummaryPrintsAtOnceAndTheListOnTheGridPrinter) {
  auto w = window();
  // Nothing before a query.
  auto printer = printing::testing::CleanTempDir();
  const QString saved = CurrentPrinterName();
  SetDefaultPrinter(QStringLiteral("pdf:") + printer->path(), true);
  w->BtnTJClick();
  EXPECT_TRUE(QDir(printer->path()).entryList({"*.pdf"}, QDir::Files).isEmpty());
  w->BtnQueryClick();
  // The summary by the start day: 内科 2 operations of 4 days, 外科 2 of 16;
  // the whole 20 days over 4 operations, 5.00 (not the averages averaged).
  printing::DataSet total;
  const printing::DataSet summary = w->Summary(&total);
  db().rollback();
  ASSERT_EQ(summary.rows.size(), 2u);
  EXPECT_EQ(summary.value(0, QStringLiteral("PJZYTS")).toString(), QStringLiteral("2.00"));
  EXPECT_EQ(summary.value(1, QStringLiteral("PJZYTS")).toString(), QStringLiteral("8.00"));
  EXPECT_EQ(total.value(0, QStringLiteral("PJZYTS")).toString(), QStringLiteral("5.00"));
  // Without the layout: the message and no print.
  const QString layout = QDir(programDir()).filePath(QStringLiteral("layouts/择期手术平均术前住院天数.layout"));
  QFile::remove(layout);
  w->BtnTJClick();
  EXPECT_TRUE(messages.sawText(QStringLiteral("择期手术平均术前住院天数.fr3 打印模板不存在，请和管理员联系！")));
  EXPECT_TRUE(QDir(printer->path()).entryList({"*.pdf"}, QDir::Files).isEmpty());
  // With it: printed at once, no dialog.
  printing::testing::InstallShippedLayouts(programDir());
  w->BtnTJClick();
  const QStringList pdfs = QDir(printer->path()).entryList({"*.pdf"}, QDir::Files);
  ASSERT_EQ(pdfs.size(), 1);
  if (his::testing::HavePdfTools()) {
    QStringList words;
    for (const auto& word : his::testing::PdfWords(QDir(printer->path()).filePath(pdfs.front()))) words << word.text;
    const QString text = words.join(' ');
    for (const char* part : {"择期手术平均术前住院天数", "2020-07-01至2020-07-31", "内科病区", "5.00", "16"})
      EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << text.toStdString();
  }
  RestoreCurrentPrinter(saved);
  // The special print: the hospital's full name, the conditions, the footer.
  {
    his::testing::DialogAnswerer answerer;
    answerer.answer({});
    w->BtnTSDY->click();
  }
  EXPECT_EQ(printing::PrintGridData().title, Session().HospitalName + QStringLiteral("择期手术平均术前住院天数一览表"));
  EXPECT_EQ(printing::PrintGridData().subtitle, QStringLiteral("统计条件:2020-07-01至2020-07-31"));
  EXPECT_TRUE(printing::PrintGridData().footer1.startsWith(QStringLiteral("制表人:") + Session().OperatorName));
}

HIS_INSTANTIATE_DB_TEST(ElectiveOperationsTest);

}  // namespace
}  // namespace his::statistics
