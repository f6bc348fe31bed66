// 住院日清单特殊打印 over the fixture's ward: the bill-day and class views on
// seeded data, the stays found by prefix (a ward's bed prefix, a typed "%"
// and a quote), the layout each family and switch chooses, an item of three
// days printed once, and what stops a print (a class without its row, a
// single-disease stay).
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include "charges/list_grid.h"
#include "daily_bills/bill_layout_fill.h"
#include "daily_bills/class_summary_form.h"
#include "daily_bills/class_summary_service.h"
#include "daily_bills/tests/bill_query_fixture.h"
#include "printing/layout_form.h"
#include "printing/prepared_report.h"
#include "printing/query_data_set.h"

using namespace his;
using namespace his::daily_bills;

namespace {

// SetUp gives 张一 (stay 97501) charges on three days: the CT at 120.00 each day, a meal of 15.00 on
// the second and a B-scan of 80.00 on the third. That makes 455.00 in all, 72.00 of it self-paid,
// and the tests look for these sums in the views, the grid, the summary lines and the printed
// pages. Most start from zhangYi(), which leaves the window with the stay found and its class
// chosen.
class SpecialSummaryTest : public bill_tests::BillPrintFixture {
 protected:
  void SetUp() override {
    BillPrintFixture::SetUp();
    // Returning from the base SetUp after a skip does not end this one, so the check keeps the
    // inserts off an unprepared database.
    if (IsSkipped() || HasFatalFailure()) return;
    // 张一 is of the class 农合在职 (centre C9 through the stay, class 11);
    // 张二 self-pay of 普通病人 (centre 0 through his insurance category).
    exec("insert into BM_YBBRLB (YBZXLB, YBBRLB, YBBRMC, BRLBMC, FBBH00, ZYZFSX) values ('C9', '11', '农合在职', "
         "'农合在职', 3, 50)");
    exec("update BM_YBBRLB set BRLBMC = '普通病人', FBBH00 = 1 where YBZXLB = '0' and YBBRLB = '0'");
    // The class code goes on the stay alone; its centre C9 is already there, and the two together
    // match the row inserted above.
    exec("update ZY_BRXXB0 set YBBRLB = '11' where ZYID00 = 97501");
    exec("update ZY_BRXXB0 set YBBRLB = '0', YBLB00 = '0' where ZYID00 = 97502");
    // A third day of the CT, and a B-scan whose national code sorts first;
    // the CT is self-paid at 20%.
    exec("insert into BM_YYSFXM (SFXMID, BH0000, XMMC00, ZYFPID, GJBM00) values (970003, 'X03', 'B超', 9701, 'A05')");
    // The third CT day has to be added before the ratio update below, which reaches every CT line
    // of the stay; added later, it would lack its self-paid 24.00.
    line(20, kS1, "Z97501", 970001, "20261203", "09:00:00", "120", "李收费");
    line(21, kS1, "Z97501", 970003, "20261203", "09:30:00", "80", "李收费");
    exec("update ZY_FYMX00 set XMMC00 = 'B超' where XMBH00 = 970003");
    // The amounts agree with the ratio: 20% of 120 is 24 self-paid, leaving 96. Over three days
    // that gives the 72.00 the prints must show.
    exec("update ZY_FYMX00 set ZFBL00 = 0.2, ZFJE00 = 24, JZJE00 = 96 where ZYID00 = 97501 and XMBH00 = 970001");
    db().commit();
  }
  std::unique_ptr<TfrmZYSF_PrinttsRQD> window() {
    auto w = std::make_unique<TfrmZYSF_PrinttsRQD>();
    // The unique_ptr frees the window, so closing it must not.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    // The period spans the first to the last seeded day; a test that needs a shorter one sets its
    // own dates.
    w->edFromCZRQ->setDate(QDate(2026, 12, 1));
    w->edEndCZRQ->setDate(QDate(2026, 12, 3));
    return w;
  }
  // The window on 张一 with his class chosen.
  std::unique_ptr<TfrmZYSF_PrinttsRQD> zhangYi() {
    auto w = window();
    w->edZYH->setText("Z97501");
    // The query fills the grid with the stay; the class is picked afterwards and decides which
    // lines a summary takes.
    w->RunQuery();
    w->ComboBox1->setCurrentText("农合在职");
    return w;
  }
  // Takes every row in grid order, without filtering, so an unexpected stay fails the comparison
  // as well as a missing one.
  QStringList listed(TfrmZYSF_PrinttsRQD& w) {
    QStringList out;
    for (int r = 0; r < w.RowCount(); ++r) out << charges::ListValueAt(w.DBGrid2, r, "ZYH000").toString();
    return out;
  }
  // Matches a fragment inside any one text, so "72.00" is also found in "72.00 元"; a phrase split
  // over two printed texts is not.
  static bool has(const QStringList& texts, const QString& fragment) {
    for (const QString& t : texts)
      if (t.contains(fragment)) return true;
    return false;
  }
};

TEST_P(SpecialSummaryTest, TheBillDayAndClassViewsOnSeededData) {
  // Per stay and day: 张一's second day holds the CT and the infant's meal.
  const printing::DataSet days = printing::QueryDataSet(
      db(), "select CZRQ00, HJJE00, ZFJE00, XM0000, RYCWH0 from VW_ZY_RQDt00 where ZYID00 = 97501 order by CZRQ00");
  // Stops here on a wrong count, since the checks below read rows by index.
  ASSERT_EQ(days.rows.size(), 3u);
  // 120.00 for the CT and 15.00 for the meal; only the CT carries a self-paid part, hence 24.00 in
  // the next check.
  EXPECT_EQ(Money::fromVariant(days.value(1, "HJJE00")).toString(2), "135.00");
  EXPECT_EQ(Money::fromVariant(days.value(1, "ZFJE00")).toString(2), "24.00");
  EXPECT_EQ(days.value(2, "XM0000").toString(), "张一");
  EXPECT_EQ(days.value(2, "RYCWH0").toString(), "A1");
  // The lines carry the stay's class: its own centre, else its category's;
  // the ratio stays a fraction.
  const printing::DataSet lines = printing::QueryDataSet(
      db(), "select ZYID00, FBBH00, YBZXLB, YBBRLB, ZFBL00, QDRQ00 from VW_ZY_RQDMX1_TS "
            "where XMBH00 = 970001 and ZYID00 in (97501, 97502) order by ZYID00, QDRQ00");
  // Three CT days of 97501 come first and one line of 97502 last, so index 3 is the self-pay
  // patient.
  ASSERT_EQ(lines.rows.size(), 4u);
  EXPECT_EQ(lines.value(0, "YBZXLB").toString(), "C9");
  EXPECT_EQ(lines.value(0, "YBBRLB").toString(), "11");
  EXPECT_EQ(Money::fromVariant(lines.value(0, "ZFBL00")).toString(2), "0.20");
  EXPECT_EQ(lines.value(3, "YBZXLB").toString(), "0");
  EXPECT_EQ(lines.value(3, "FBBH00").toInt(), 1);
}

TEST_P(SpecialSummaryTest, StaysAreFoundByPrefixBound) {
  struct Case {
    const char* what;
    // Fills the query fields of a fresh window, so no case sees what an earlier one typed.
    std::function<void(TfrmZYSF_PrinttsRQD&)> type;
    QStringList found;
  } cases[] = {
      {"a number's prefix", [](auto& w) { w.edZYH->setText("Z9750"); }, {"Z97501", "Z97502", "Z97503", "Z97504"}},
      {"a bed with the ward's prefix",
       [](auto& w) {
         w.edBQMC->setText("外科三病区");
         // The ward's code is set beside its name. With it, bed "1" finds A1; the next case types
         // the same "1" without a ward and finds nothing.
         w.edBQMC->ResultFields = {"外科三病区", "97101"};
         w.edCWH->setText("1");
       },
       {"Z97501"}},
      {"a bed without a ward", [](auto& w) { w.edCWH->setText("1"); }, {}},
      {"a bed typed whole without a ward", [](auto& w) { w.edCWH->setText("A4"); }, {"Z97504"}},
      {"a typed % is a wildcard", [](auto& w) { w.edXM->setText("%"); }, {"Z97501", "Z97502", "Z97503", "Z97504"}},
      {"a quote is a character", [](auto& w) { w.edXM->setText("O'B"); }, {"Z97504"}},
      {"a quote that matches nobody", [](auto& w) { w.edXM->setText("x' or '1'='1"); }, {}},
  };
  for (const Case& c : cases) {
    auto w = window();
    c.type(*w);
    messages.clear();
    w->RunQuery();
    EXPECT_EQ(listed(*w), c.found) << c.what;
    // The print button follows the result: enabled with at least one stay, disabled when the list
    // is empty.
    EXPECT_EQ(w->btnPrintZYRQD->isEnabled(), !c.found.isEmpty()) << c.what;
    if (c.found.isEmpty()) {
      EXPECT_EQ(messages.texts(), QStringList({"系统查找不到满足条件的记录!"})) << c.what;
    }
  }
  // The period's last day is whole: 张一's third day counts to his total.
  auto w = zhangYi();
  // The third day's charges were made at 09:00 and 09:30. A period ending at the start of that day
  // would lose their 200.00 and give 255.00.
  EXPECT_EQ(Money::fromVariant(charges::ListValue(w->DBGrid2, "HJJE00")).toString(2), "455.00");
}

TEST_P(SpecialSummaryTest, EachFamilyAndSwitchChoosesItsOutput) {
  using O = SpecialSummaryOutput;
  // The four inputs of the choice. FR3 under FYQD gives the template whether or not site is set,
  // while with "N" the site turns both YN and FYQD to two columns. A lower-case "y" and an empty
  // family end at two columns too, like "N".
  struct Case {
    const char* family;
    bool site;
    const char* fqyy;
    const char* hzqdsfdl;
    O output;
  } cases[] = {
      {"NY", false, "N", "N", O::Narrow},        {"YN", false, "N", "N", O::Coded},
      {"YNNOZFBL", false, "N", "N", O::Coded},   {"YN", false, "Y", "N", O::TwoColumn},
      {"YN", true, "N", "N", O::TwoColumn},      {"FYQD", false, "N", "N", O::Coded},
      {"FYQD", true, "N", "N", O::TwoColumn},    {"FYQD", false, "N", "FR3", O::Template},
      {"FYQD", true, "N", "FR3", O::Template},   {"FYQD", false, "N", "Y", O::TwoColumn},
      {"WUTREL", false, "N", "N", O::Wide},      {"N", false, "N", "N", O::TwoColumn},
      {"y", false, "N", "N", O::TwoColumn},      {"", false, "N", "N", O::TwoColumn},
  };
  for (const Case& c : cases) {
    // The choice depends on the switches alone, so it is tried here without a window or a query.
    SpecialSummarySwitches s{c.family, c.site, c.fqyy, c.hzqdsfdl};
    EXPECT_EQ(ChooseSpecialSummaryOutput(s), c.output) << c.family << c.site << c.fqyy << c.hzqdsfdl;
  }
  // What each output prints for 张一 over the three days.
  struct Print {
    const char* family;
    const char* hzqdsfdl;
    const char* layout;
    // Layout and page are checked separately because one layout can hold several pages: YN and
    // WUTREL share TfrmZYSF_PreviewZYRQD_NEW but print QuickRep and QuickRep2.
    const char* page;
    QStringList shown;
    // Guards against a label from another output: NY must not show the self-paid total that N
    // prints.
    QStringList absent;
  } prints[] = {
      {"NY", "N", "TfrmZYSF_PreviewZYRQD_DL_small", "QuickRep",
       {"Varnesh省医疗机构住院费用汇总清单", "20261201~20261203", "455.00 元", "示范医院"}, {"自付金额:"}},
      {"YN", "N", "TfrmZYSF_PreviewZYRQD_NEW", "QuickRep",
       {"示范市人民医院住院费用汇总清单", "2026-12-01~2026-12-03", "A1床", "20.00", "455.00", "72.00"}, {}},
      {"WUTREL", "N", "TfrmZYSF_PreviewZYRQD_NEW", "QuickRep2",
       {"Varnesh省示范市人民医院住院费用汇总清单", "20261201~20261203", "外科三科", "起止日期:", "455.00 元",
        "2026年12月15日"}, {}},
      {"FYQD", "FR3", "住院日清单汇总特殊打印", "Page1",
       {"示范市人民医院住院费用汇总清单", "2026-12-01~2026-12-03", "A1床", "20.00", "455.00", "72.00"}, {}},
      {"N", "N", "TfrmZYSF_PreviewZYRQD_DL2", "QuickRep",
       {"Varnesh省医疗机构住院费用汇总清单", "20261201~20261203", "自付金额:", "72.00 元", "455.00 元", "G01"}, {}},
  };
  for (const Print& p : prints) {
    // Both settings are given anew for each print, so FR3 from the FYQD row does not carry over to
    // the row after it.
    Params().ParamRQDZZ0_SETUP0 = p.family;
    UseParam("ZY_HZQDSFDL", p.hzqdsfdl);
    auto w = zhangYi();
    FilledBill bill = w->SpecialSummaryBill();
    // The form is used right below, so a refused bill ends the test here and its message tells
    // why.
    ASSERT_TRUE(bill.form) << p.family << " " << bill.message.toStdString();
    EXPECT_EQ(bill.form->layout().name, p.layout) << p.family;
    EXPECT_EQ(bill.page, p.page) << p.family;
    const QStringList t = bill.form->Prepare(bill.page).pages[0].texts();
    for (const QString& s : p.shown) EXPECT_TRUE(has(t, s)) << p.family << " lacks " << s.toStdString() << ": " << t.join("|").toStdString();
    for (const QString& s : p.absent) EXPECT_FALSE(has(t, s)) << p.family << " shows " << s.toStdString();
  }
}

TEST_P(SpecialSummaryTest, AnItemOfThreeDaysPrintsOnceSummedByNationalCode) {
  auto w = zhangYi();
  SpecialSummaryRequest r;
  r.stayId = kS1;
  r.from = QDate(2026, 12, 1);
  r.to = QDate(2026, 12, 3);
  // Dereferenced without a check, which relies on the class row SetUp inserted.
  r.patientClass = *FindPatientClass(db(), "农合在职");
  // The last argument asks for the coded layouts' form, where the ratio 0.2 comes out as 20.00;
  // with false, further down, it stays 0.20.
  const printing::DataSet lines = SpecialSummaryLines(db(), r, true);
  // B超 (A05) before the CT (G01) before the meal (G02); the CT once.
  ASSERT_EQ(lines.rows.size(), 3u);
  EXPECT_EQ(lines.value(0, "XMMC00").toString(), "B超");
  EXPECT_EQ(lines.value(1, "XMMC00").toString(), "CT检查");
  // One CT a day over three days: quantity 3, 3 × 120 = 360.00 and 3 × 24 = 72.00. The ratio is
  // not summed and stays at 20.00.
  EXPECT_EQ(PlainText(lines.value(1, "XMSL00")), "3");
  EXPECT_EQ(Money::fromVariant(lines.value(1, "HJJE00")).toString(2), "360.00");
  EXPECT_EQ(Money::fromVariant(lines.value(1, "ZFJE00")).toString(2), "72.00");
  EXPECT_EQ(Money::fromVariant(lines.value(1, "ZFBL00")).toString(2), "20.00");
  EXPECT_EQ(lines.value(2, "XMMC00").toString(), "伙食");
  // The header and the lines take both dates whole: a period of the middle
  // day alone holds its CT only.
  r.from = r.to = QDate(2026, 12, 2);
  const printing::DataSet middle = SpecialSummaryLines(db(), r, false);
  // The CT and the meal of 2 December; the B-scan belongs to the 3rd and is out.
  ASSERT_EQ(middle.rows.size(), 2u);
  EXPECT_EQ(Money::fromVariant(middle.value(0, "ZFBL00")).toString(2), "0.20") << "as stored off the coded layouts";
  // Another class: none of 张一's lines.
  r.patientClass = *FindPatientClass(db(), "普通病人");
  // The class is a condition on the lines, so a class that is not the stay's gives an empty set
  // and no error.
  EXPECT_TRUE(SpecialSummaryLines(db(), r, true).rows.empty());
}

TEST_P(SpecialSummaryTest, TheRatioAndSelfPaidSwitchesOfTheCodedLayout) {
  Params().ParamRQDZZ0_SETUP0 = "YN";
  // This switch takes the ratio column off the coded layout and the next one the self-paid total;
  // the two checks below look for one label each.
  Params().ParamRQDSFXSZFBL = "N";
  Params().ParamQDSFDYZFJE = "N";
  {
    auto w = zhangYi();
    const FilledBill bill = w->SpecialSummaryBill();
    const QStringList t = bill.form->Prepare(bill.page).pages[0].texts();
    EXPECT_FALSE(has(t, "自付(%)"));
    EXPECT_FALSE(has(t, "自付金额:"));
  }
  // The site that always prints the self-paid total.
  Session().HospitalId = "H9";
  UseParam("ZY_RQDTSDYZFJEYYID", "H9");
  auto w = zhangYi();
  const FilledBill bill = w->SpecialSummaryBill();
  const QStringList t = bill.form->Prepare(bill.page).pages[0].texts();
  EXPECT_TRUE(has(t, "自付金额:"));
  EXPECT_TRUE(has(t, "72.00"));
}

TEST_P(SpecialSummaryTest, AClassWithoutItsRowAndASingleDiseaseStayPrintNothing) {
  Params().ParamRQDZZ0_SETUP0 = "YN";
  // The class is chosen while its row still exists. Deleting it first would test the combo's
  // contents and not the check made at printing.
  auto w = zhangYi();
  // A class the combo offered whose row has gone since.
  exec("delete from BM_YBBRLB where BRLBMC = '农合在职'");
  db().commit();
  messages.clear();
  w->btnPrintZYRQDClick();
  EXPECT_EQ(messages.texts(), QStringList({"病人类别[农合在职]没有登记,不能打印汇总清单!"}));
  // The message alone would not prove the print was stopped, so the open previews are checked too.
  EXPECT_TRUE(printing::testing::OpenPreviews().empty());

  // The class row is still missing, yet the next click must report the single disease: that check
  // comes before the one for the class. The window is not queried again, so the click itself has
  // to pick up the newly stored disease.
  exec("update ZY_BRXXB0 set DBZBM0 = 'K35.800', DBZMC0 = '急性阑尾炎' where ZYID00 = 97501");
  db().commit();
  messages.clear();
  w->btnPrintZYRQDClick();
  EXPECT_EQ(messages.texts(), QStringList({"该病人已登记单病种[急性阑尾炎],按单病种定额结算,不能打印费用日清单!"}));
  EXPECT_TRUE(printing::testing::OpenPreviews().empty());
}

TEST_P(SpecialSummaryTest, TheButtonPreviewsOrPrintsAndAMissingTemplateSaysSo) {
  Params().ParamRQDZZ0_SETUP0 = "N";
  Params().DailyBillForm = "N";
  auto w = zhangYi();
  w->btnPrintZYRQDClick();
  EXPECT_EQ(printing::testing::OpenPreviews().size(), 1u);
  // Closed so that the last check of this test can only see a preview opened by the second click.
  printing::testing::CloseAllPreviews();

  // The window from above is kept, so the changed settings have to be taken up at the click and
  // not when the window was built.
  Params().ParamRQDZZ0_SETUP0 = "FYQD";
  UseParam("ZY_HZQDSFDL", "FR3");
  // The FR3 template is a file read under programDir(). With it gone the click must end in the
  // message, with no preview and no other layout in its place.
  QFile::remove(programDir() + "/layouts/住院日清单汇总特殊打印.layout");
  messages.clear();
  w->btnPrintZYRQDClick();
  EXPECT_EQ(messages.texts(), QStringList({kSpecialSummaryTemplateMissing}));
  EXPECT_TRUE(printing::testing::OpenPreviews().empty());
}

// Instantiates the suite; TEST_P only registers the pattern, and the bodies run once parameters
// are supplied.
HIS_INSTANTIATE_DB_TEST(SpecialSummaryTest);

}  // namespace
