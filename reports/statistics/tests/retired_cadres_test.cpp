// The retired cadres' charges by invoice item, by stay and by ward, over
// stays the test charged itself and counted from its own lines.
#include <QComboBox>
#include <QDir>
#include <gtest/gtest.h>

#include "core/devices/printer_switch.h"
#include "core/session/session_state.h"
#include "core/widgets/input_controls.h"
#include "printing/print_grid_form.h"
#include "printing/tests/printing_test_support.h"
#include "reports/statistics/retired_cadres.h"
#include "reports/statistics/tests/stay_statistics_support.h"
#include "testing/dialog_answerer.h"
#include "testing/pdf_words.h"

namespace his::statistics {
namespace {

using namespace testing_support;
using report_framework::Control;

// The charges: a stay, its working status, its ward, the day, the items
// (SFXMID, price in cents, quantity) and their invoice items.
struct Charged {
  // The number from which SetUp derives the patient, 90000 + stay; the grid shows it as T and the
  // number, 771 as T771.
  qint64 stay;
  // Working status in UTF-8, written to the patient's record. expected() leaves out a text that
  // begins with 退 and counts the others, so 离休 and 离休人员 both belong.
  const char* work;
  int ward;
  QDate day;
  QList<schema::DemoLine> lines;
};
// Each row tests one rule. 771's second row falls on 5 August, after the period; 773 is 退休 and
// belongs in no result; 772 carries item 32, whose invoice item SetUp puts out of use. Rows of one
// stay must agree in status and ward, since SetUp takes both from the first.
const Charged kCharged[] = {
    {771, "离休", 301, {2020, 8, 2}, {{1, "普通床位费", "日", 3000, 2}, {26, "氯化钠注射液", "瓶", 420, 5}}},
    {771, "离休", 301, {2020, 8, 5}, {{10, "血常规", "次", 2000, 1}}},
    {772, "离休人员", 302, {2020, 8, 3}, {{1, "普通床位费", "日", 3000, 1}, {32, "取暖费", "日", 800, 1}}},
    {773, "退休", 301, {2020, 8, 2}, {{1, "普通床位费", "日", 3000, 3}}},
};
const QDate kFrom(2020, 8, 1), kTo(2020, 8, 4);

// The fixture writes kCharged to the database and sums the same rows in expected(), so a new row
// in the table changes both sides of the comparison.
class RetiredCadresTest : public StayStatisticsTest {
 protected:
  void SetUp() override {
    StayStatisticsTest::SetUp();
    // A skip raised in the base SetUp returns only from that function, so it has to be tested here
    // before the database is touched.
    if (IsSkipped()) return;
    // One admission per stay: 771 has two rows in kCharged but must be admitted once.
    for (qint64 stay : {771, 772, 773}) {
      const Charged* first = nullptr;
      for (const Charged& c : kCharged)
        if (c.stay == stay && !first) first = &c;
      admit(stay, "2", QDate(2020, 7, 30), {}, first->ward);
      // The status belongs to the patient and not to the stay, hence the key 90000 + stay.
      db().exec("update BM_BRXXB0 set BRZTQK = :zt where BRID00 = :b", {{":zt", QString::fromUtf8(first->work)}, {":b", 90000 + stay}});
    }
    for (const Charged& c : kCharged) charge(c.stay, c.day, c.lines);
    // 其他费 is out of use: its column is hidden, its amount still in the total.
    db().exec("update BM_FPXM00 set SYBZ00 = '1' where BH0000 = '12'");
    db().commit();
  }
  // The retired cadres' amount of the period: of an invoice item (its
  // items: 01 beds 1, 09 western drugs 26, 12 other 32; "" every item), of a
  // stay or ward (0 every one).
  static Money expected(const char* invoice, qint64 stay = 0, int ward = 0) {
    // An item missing from this map counts in the grand total but under no invoice item, so a new
    // item in kCharged needs its entry here.
    const QHash<int, QString> invoiceOf{{1, "01"}, {26, "09"}, {10, "04"}, {32, "12"}};
    qint64 cents = 0;
    for (const Charged& c : kCharged) {
      // The period is inclusive at both ends. What remains is 771 with 2 x 30.00 + 5 x 4.20 =
      // 81.00 and 772 with 30.00 + 8.00 = 38.00, together 119.00.
      if (QByteArray(c.work).startsWith("退") || c.day < kFrom || c.day > kTo) continue;
      if ((stay && c.stay != stay) || (ward && c.ward != ward)) continue;
      for (const schema::DemoLine& l : c.lines)
        if (!*invoice || invoiceOf.value(l.item) == QLatin1String(invoice)) cents += l.priceCents * l.qty;
    }
    return Money::fromCents(cents);
  }
  // The unique_ptr owns the window, so deletion on close is switched off; otherwise closing would
  // delete it a second time. The times span whole days, from the start of 1 August to the end of 4
  // August.
  template <class W>
  std::unique_ptr<W> window() {
    auto w = std::make_unique<W>(db());
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    w->edFromDate->setDate(kFrom);
    w->edToDate->setDate(kTo);
    w->edFromTime->setTime(QTime(0, 0, 0));
    w->edToTime->setTime(QTime(23, 59, 59));
    return w;
  }
  // Drops the thousands separators before parsing. Unreadable or empty text becomes a default
  // Money, so an empty cell passes where nothing was charged, as with 772's western drugs.
  static Money money(const QString& text) { return Money::parse(QString(text).remove(',')).value_or(Money()); }
};

TEST_P(RetiredCadresTest, ByStayEachRetiredStaysItemsAndTotal) {
  auto w = window<TFrmZYSF_TJ_BYLXBRTJBR>();
  EXPECT_EQ(Control<QComboBox>(*w, "edBQMC00")->currentText(), QStringLiteral("所有病区"));
  EXPECT_FALSE(w->BtnPrint->isEnabled());
  w->BtnQueryClick();
  const QStringList numbers = column(*w, "ZYH000");
  // 771 and 772; the 退休 stay 773 must not appear.
  ASSERT_EQ(numbers.size(), 2);
  for (qint64 stay : {771, 772}) {
    // The row is looked up by its number, so the test doesn't depend on the order of the stays.
    const int r = int(numbers.indexOf(QStringLiteral("T%1").arg(stay)));
    ASSERT_GE(r, 0) << stay;
    EXPECT_EQ(money(column(*w, "XMHJ00").value(r)), expected("", stay));
    EXPECT_EQ(money(column(*w, "SFXM01").value(r)), expected("01", stay));
    EXPECT_EQ(money(column(*w, "SFXM09").value(r)), expected("09", stay));
  }
  // Gives an empty text for a missing column as well as for a hidden one, so the empty
  // expectations below accept either.
  const auto caption = [&](const char* f) {
    const int c = w->Result->columnOfField(QString::fromLatin1(f));
    return c >= 0 && w->Result->column(c).visible ? w->Result->column(c).caption : QString();
  };
  EXPECT_EQ(caption("SFXM01"), QStringLiteral("床位费"));
  EXPECT_EQ(caption("XMHJ00"), QStringLiteral("合 计"));
  EXPECT_EQ(caption("SFXM12"), QString()) << "an item out of use";
  EXPECT_EQ(caption("YPHJ00"), QString());
  EXPECT_EQ(w->ItemCaption(QStringLiteral("SFXM09")), QStringLiteral("西药费"));
  // One ward: its stays alone.
  auto* ward = Control<TExpandComboBox>(*w, "edBQMC00");
  ward->setCurrentIndex(ward->findText(QStringLiteral("外科病区")));
  w->BtnQueryClick();
  EXPECT_EQ(column(*w, "ZYH000"), QStringList{QStringLiteral("T772")});
  // The grid printer: the title, the period and the signatures.
  EXPECT_TRUE(w->BtnPrint->isEnabled());
  {
    // The answerer must exist before the click, because click() runs the print handler before it
    // returns.
    his::testing::DialogAnswerer answerer;
    answerer.answer({});
    w->BtnPrint->click();
  }
  EXPECT_EQ(printing::PrintGridData().title, Session().HospitalShortName.trimmed() + QStringLiteral("本院住院离休病人统计（按病人）"));
  EXPECT_EQ(printing::PrintGridData().subtitle, QStringLiteral("统计时间:2020-08-01 00:00:00 至 2020-08-04 23:59:59"));
  EXPECT_TRUE(printing::PrintGridData().footer1.startsWith(QStringLiteral("分管院长:")));
  // A changed time stops printing until the next run.
  w->edToTime->setTime(QTime(23, 0, 0));
  EXPECT_FALSE(w->BtnPrint->isEnabled());
}

TEST_P(RetiredCadresTest, ByWardTheSheetTurnsTheWardsIntoColumns) {
  auto w = window<TFrmZYSF_TJ_BYLXBRTJBQ>();
  EXPECT_EQ(w->Sheet().text(1, 1), QStringLiteral("本院离休病人统计（按病区）"));
  w->BtnQueryClick();
  const printing::Workbook& s = w->Sheet();
  // Two wards and the total row: the total once, as column 2.
  EXPECT_EQ(w->resultRows(), 3);
  EXPECT_EQ(s.text(3, 1), QStringLiteral("发票项目"));
  EXPECT_EQ(s.text(3, 2), QStringLiteral("合 计"));
  EXPECT_EQ(s.text(3, 3), QStringLiteral("内科病区"));
  EXPECT_EQ(s.text(3, 4), QStringLiteral("外科病区"));
  EXPECT_EQ(s.text(3, 5), QString());
  // The item names, the total and two wards make four columns.
  EXPECT_EQ(s.maxCol, 4);
  EXPECT_EQ(s.maxRow, w->listedColumns() + 2);
  EXPECT_TRUE(s.text(w->listedColumns() + 2, 1).contains(QStringLiteral("分管院长:")));
  int found = 0;
  // Items fill row 4 up to the row before the signatures, which stand in row listedColumns() + 2.
  for (int r = 4; r < w->listedColumns() + 2; ++r) {
    const QString item = s.text(r, 1);
    // Turns the caption back into the code expected() takes: empty for the total, null for items
    // this test doesn't compare.
    const char* code = item == QStringLiteral("合 计") ? "" : item == QStringLiteral("床位费") ? "01"
                     : item == QStringLiteral("西药费") ? "09" : nullptr;
    if (!code) continue;
    ++found;
    EXPECT_EQ(money(s.text(r, 2)), expected(code)) << item.toStdString();
    EXPECT_EQ(money(s.text(r, 3)), expected(code, 0, 301)) << item.toStdString();
    EXPECT_EQ(money(s.text(r, 4)), expected(code, 0, 302)) << item.toStdString();
  }
  QStringList items;
  for (int r = 1; r <= s.maxRow; ++r) items << s.text(r, 1) + "=" + s.text(r, 2);
  // Without this count the loop would pass even if no caption matched. The three are the total,
  // the beds and the western drugs.
  EXPECT_EQ(found, 3) << items.join('|').toStdString();
  // Printed at once, the range from row 3 to the signatures.
  auto printer = printing::testing::CleanTempDir();
  // The printer choice outlives this test, so it is saved here and restored before the first
  // ASSERT that could leave the function early.
  const QString saved = CurrentPrinterName();
  SetDefaultPrinter(QStringLiteral("pdf:") + printer->path(), true);
  EXPECT_EQ(w->PrintSheet(), QString());
  RestoreCurrentPrinter(saved);
  const QStringList pdfs = QDir(printer->path()).entryList({"*.pdf"}, QDir::Files);
  ASSERT_EQ(pdfs.size(), 1);
  if (his::testing::HavePdfTools()) {
    QStringList words;
    for (const auto& word : his::testing::PdfWords(QDir(printer->path()).filePath(pdfs.front()))) words << word.text;
    const QString text = words.join(' ');
    EXPECT_TRUE(text.contains(QStringLiteral("发票项目"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("外科病区"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("本院离休病人统计"))) << "rows 1 and 2 lie outside the range";
  }
}

HIS_INSTANTIATE_DB_TEST(RetiredCadresTest);

}  // namespace
}  // namespace his::statistics
