// "全部打印" of the query window over the fixture's ward: each family's ward
// layout, the marked stays (one mark, none, two runs, 1,200 marks), a
// restricted stay left out, and both print buttons on the PDF printer.
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QSet>
#include <gtest/gtest.h>

#include "core/devices/printer_switch.h"
#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "daily_bills/all_bills_print.h"
#include "daily_bills/bill_query_form.h"
#include "daily_bills/bill_text_service.h"
#include "daily_bills/tests/bill_query_fixture.h"
#include "printing/prepared_report.h"
#include "printing/tests/printing_test_support.h"

using namespace his;
using namespace his::daily_bills;

namespace {

class AllBillsPrintTest : public bill_tests::BillPrintFixture {
 protected:
  void SetUp() override {
    BillPrintFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Params().ParamRQDBRPXFS = "9";
  }
  // The window listing the ward's five bills of both days.
  std::unique_ptr<TfrmZYSF_ZYRiQingDanCir> window() { return QueryWindow(QDate(2026, 12, 1), QDate(2026, 12, 2)); }
  static QStringList bills(const AllBills& all) { return all.billList; }
  // Marks only the rows of the given inpatient numbers.
  static void mark(TfrmZYSF_ZYRiQingDanCir& w, const QStringList& inpatientNos) {
    w.CB_XZBR->setChecked(true);
    for (int r = 0; r < int(w.Listing().rows.size()); ++r)
      w.SetRowTicked(r, "XZ0000", inpatientNos.contains(w.Listing().value(size_t(r), "ZYH000").toString()));
  }
};

const QStringList kEveryBill = {"20261201/Z97501", "20261202/Z97501", "20261202/Z97502", "20261202/Z97503",
                                "20261202/Z97504"};

TEST_P(AllBillsPrintTest, EveryFamilyPrintsEveryBillOnItsWardLayout) {
  struct Case {
    const char* family;
    const char* layout;
    QStringList shown;
    const char* page = "QuickRep";
    const char* absent = nullptr;
  } cases[] = {
      {"N", "TfrmBQ_PreviewRQD", {"张一", "O'Brien", "CT检查"}},
      {"X", "TfrmBQ_PreviewRQD", {"张二"}},
      {"NY", "TfrmBQ_PreviewRQD1", {"王三", "检查费", "小计:", "伙食费"}},
      {"NYN", "TfrmBQ_PreviewRQD1", {"王三", "Varnesh省医疗机构住院费用日清单", "示范医院"}, "QuickRep2", "示范市人民医院"},
      {"Y", "TfrmBQ_PreviewRQD_QL", {"张一", "CT检查"}},
      {"YN", "TfrmBQ_PreviewRQD_NEW", {"示范市人民医院住院费用日清单", "张一"}},
      {"YNNOZFBL", "TfrmBQ_PreviewRQD_NEW", {"张一"}},
      {"BVNRK", "TfrmBQ_PreviewRQD_NEW", {"张一", "CT检查"}},
      {"WUTREL", "TfrmBQ_PreviewRQD_NEW", {"Varnesh省示范市人民医院住院费用日清单", "费用项目名称", "张一"}, "QuickRep2"},
      {"YNN", "TfrmBQ_PreviewRQD_NEW", {"示范市人民医院住院费用日清单", "张一", "CT检查"}, "QuickRep1"},
  };
  for (const Case& c : cases) {
    Params().ParamRQDZZ0_SETUP0 = c.family;
    auto w = window();
    const AllBills all = FillAllBills(db(), w->AllBillsRun());
    ASSERT_TRUE(all.bill.form) << c.family;
    EXPECT_EQ(all.bill.form->layout().name, c.layout) << c.family;
    EXPECT_EQ(all.bill.page, c.page) << c.family;
    EXPECT_EQ(all.bills, 5) << c.family;
    if (QString(c.family) != "Y") EXPECT_EQ(bills(all), kEveryBill) << c.family;
    QStringList texts;
    for (const auto& page : all.bill.form->Prepare(all.bill.page).pages) texts += page.texts();
    for (const QString& s : c.shown)
      EXPECT_TRUE(texts.join('|').contains(s)) << c.family << " lacks " << s.toStdString();
    if (c.absent) EXPECT_FALSE(texts.join('|').contains(c.absent)) << c.family << " shows " << c.absent;
  }
}

// Print-all of "YNNOZFBL" drops the ward layout's ratio column and moves the
// others (and their headings and rulings) as the design does, from the
// page's margin (ZY_RQDGSCS's 10 mm); the code column goes to the room left
// at the left.
TEST_P(AllBillsPrintTest, WithoutTheRatioColumnTheWardColumnsMoveAsDesigned) {
  const auto px = [](double pixels) { return 10 + pixels * 25.4 / 96; };
  const std::pair<const char*, double> places[] = {
      {"QRDBText11", px(2)},   {"codeHeading", px(0)},  {"QRDBText7", px(82)},  {"QRLabel5", px(146)},
      {"QRDBText6", px(312)},  {"QRLabel6", px(402)},   {"QRDBText8", px(524)}, {"QRLabel7", px(528)},
      {"QRDBText9", px(564)},  {"QRLabel8", px(573)},   {"QRDBText10", px(611)}, {"QRLabel9", px(618)},
      {"QRDBText14", px(647)}, {"QRLabel10", px(647)},
  };
  Params().ParamRQDZZ0_SETUP0 = "YNNOZFBL";
  auto w = window();
  const AllBills all = FillAllBills(db(), w->AllBillsRun());
  ASSERT_TRUE(all.bill.form);
  const printing::PreparedPage page = all.bill.form->Prepare(all.bill.page).pages[0];
  for (const auto& [name, left] : places) {
    const printing::PreparedItem* item = page.find(name);
    ASSERT_NE(item, nullptr) << name;
    EXPECT_NEAR(item->rect.left(), left, 0.01) << name;
    EXPECT_LE(item->rect.right(), 10 + 185.4 + 0.01) << name;
  }
  for (const char* gone : {"QRDBText5", "QRLabel16"}) {
    const printing::PreparedItem* item = page.find(gone);
    EXPECT_TRUE(item == nullptr || item->text.isEmpty()) << gone;
  }
  // The rulings of the cells follow: the amount's ends at the page's width.
  const auto frame = [&](const QString& name) -> const printing::PreparedItem* {
    for (const printing::PreparedItem& i : page.items)
      if (i.kind == printing::PreparedKind::Frame && i.name == name) return &i;
    return nullptr;
  };
  ASSERT_NE(frame("QRShape6"), nullptr);
  EXPECT_NEAR(frame("QRShape6")->rect.left(), px(644), 0.01);
  EXPECT_NEAR(frame("QRShape6")->rect.right(), px(698), 0.01);
  EXPECT_EQ(frame("QRShape8"), nullptr);
}

// Each bill's lines by national code (an item without one last) for "YNN",
// and for "YN" at the department's hospital of ZY_QDZHYEYYID; otherwise by
// GJBM01 (the national code, else the invoice item's code).
TEST_P(AllBillsPrintTest, TheLinesComeByNationalCodeWhereTheFamilyOrSiteWantsIt) {
  MealWithoutNationalCode();
  struct Case {
    const char* family;
    const char* site;
    bool ctFirst;
  } cases[] = {{"YN", "", false}, {"YN", "D7", true}, {"WUTREL", "D7", false}, {"YNN", "", true}};
  for (const Case& c : cases) {
    Params().ParamRQDZZ0_SETUP0 = c.family;
    Params().ParamQDZHYEYYID = c.site;
    auto w = window();
    w->edZYH->setText("Z97501");
    w->BtnQueryClick();
    const AllBills all = FillAllBills(db(), w->AllBillsRun());
    ASSERT_TRUE(all.bill.form) << c.family;
    QStringList texts;
    for (const auto& page : all.bill.form->Prepare(all.bill.page).pages) texts += page.texts();
    // The second bill (2026-12-02) holds the CT and the meal; the first the CT alone.
    QList<int> ct;
    int meal = -1;
    for (int i = 0; i < texts.size(); ++i) {
      if (texts[i].startsWith("CT检查")) ct << i;
      if (meal < 0 && texts[i].startsWith("伙食")) meal = i;
    }
    ASSERT_EQ(ct.size(), 2) << c.family;
    ASSERT_GE(meal, 0) << c.family;
    EXPECT_EQ(ct[1] < meal, c.ctFirst) << c.family << "/" << c.site;
  }
}

// ZY_RQDSFABRFYDY: each bill on pages of its own, else the bills run on and
// the coded and site reports print no page header.
TEST_P(AllBillsPrintTest, EachBillStartsAPageOnlyWhenAsked) {
  struct Case {
    const char* family;
    const char* page;
    bool header;  // a page header with the page count when the bills run on
  } cases[] = {{"YN", "QuickRep", false}, {"WUTREL", "QuickRep2", false}, {"YNN", "QuickRep1", false},
               {"NYN", "QuickRep2", true}};
  for (const Case& c : cases) {
    for (const bool perPage : {true, false}) {
      SCOPED_TRACE(std::string(c.family) + (perPage ? " per page" : " running on"));
      Params().ParamRQDZZ0_SETUP0 = c.family;
      Params().ParamRQDSFABRFYDY = perPage;
      auto w = window();
      const AllBills all = FillAllBills(db(), w->AllBillsRun());
      ASSERT_TRUE(all.bill.form);
      EXPECT_EQ(all.bill.page, c.page);
      const printing::PreparedReport r = all.bill.form->Prepare(all.bill.page);
      // The bills whose header a page shows, by inpatient number and day.
      int most = 0;
      for (const printing::PreparedPage& p : r.pages) {
        const QStringList t = p.texts();
        QSet<QString> shown;
        QString inpatientNo;
        for (int i = 0; i + 1 < t.size(); ++i) {
          if (t[i] == "住院号:") inpatientNo = t[i + 1];
          if (t[i] == "日期:" || t[i] == "日期：") shown.insert(inpatientNo + "/" + t[i + 1]);
        }
        EXPECT_FALSE(shown.isEmpty()) << "every page under its bill's header";
        most = std::max(most, int(shown.size()));
      }
      if (perPage) EXPECT_EQ(most, 1);
      else EXPECT_GE(most, 2);
      if (!perPage) EXPECT_EQ(r.pages[0].texts().join('|').contains("[第"), c.header);
    }
  }
  Params().ParamRQDSFABRFYDY = false;
}

TEST_P(AllBillsPrintTest, MarkedStaysSelectTheirBillsRunByRun) {
  Params().ParamRQDZZ0_SETUP0 = "N";
  auto w = window();
  // One mark on 张一's first bill prints both of his bills.
  mark(*w, {});
  w->SetRowTicked(0, "XZ0000", true);
  EXPECT_EQ(bills(FillAllBills(db(), w->AllBillsRun())), QStringList({"20261201/Z97501", "20261202/Z97501"}));
  // None marked: an empty report.
  mark(*w, {});
  const AllBills none = FillAllBills(db(), w->AllBillsRun());
  EXPECT_EQ(none.bills, 0);
  EXPECT_EQ(w->SelectedSql.sql, " and 1 = 2");
  // Two runs with different marks: the second prints its own selection only,
  // and the query's conditions keep no trace of the first.
  const QString where = w->WhereSql.sql;
  mark(*w, {"Z97502"});
  EXPECT_EQ(bills(FillAllBills(db(), w->AllBillsRun())), QStringList({"20261202/Z97502"}));
  mark(*w, {"Z97503"});
  EXPECT_EQ(bills(FillAllBills(db(), w->AllBillsRun())), QStringList({"20261202/Z97503"}));
  EXPECT_EQ(w->WhereSql.sql, where);
  // Without "按选中打印" every listed bill prints.
  w->CB_XZBR->setChecked(false);
  EXPECT_EQ(bills(FillAllBills(db(), w->AllBillsRun())), kEveryBill);
}

TEST_P(AllBillsPrintTest, TwelveHundredMarkedStaysAreOneBoundList) {
  Params().ParamRQDZZ0_SETUP0 = "YN";
  auto w = window();
  std::vector<qint64> stays;
  for (qint64 i = 0; i < 1199; ++i) stays.push_back(5000000 + i);
  stays.push_back(kS4);
  AllBillsRequest r = w->AllBillsRun();
  r.selection = MarkedStaysCondition(stays);
  EXPECT_EQ(r.selection.binds.size(), 1200u);
  EXPECT_EQ(bills(FillAllBills(db(), r)), QStringList({"20261202/Z97504"}));
}

TEST_P(AllBillsPrintTest, ARestrictedStayIsLeftOutAndSaid) {
  Params().ParamRQDZZ0_SETUP0 = "N";
  auto w = window();
  // 张二 is registered for a single-disease quota; the others' codes are blank.
  db().exec("update ZY_BRXXB0 set DBZBM0 = 'D01', DBZMC0 = '阑尾炎 ' where ZYID00 = 97502");
  db().exec("update ZY_BRXXB0 set DBZBM0 = '  ' where ZYID00 = 97503");
  const AllBills all = FillAllBills(db(), w->AllBillsRun());
  EXPECT_EQ(all.restricted, QStringList({GetDBZRestriction(db(), 97502, 0, 1)}));
  EXPECT_EQ(all.restricted, QStringList({"该病人已登记单病种[阑尾炎],按单病种定额结算,不能打印费用日清单!"}));
  EXPECT_EQ(bills(all), QStringList({"20261201/Z97501", "20261202/Z97501", "20261202/Z97503", "20261202/Z97504"}));
}

TEST_P(AllBillsPrintTest, BothPrintButtonsPrintOnThePdfPrinter) {
  Params().ParamRQDZZ0_SETUP0 = "N";
  Params().DailyBillForm = "Y";
  const QString saved = CurrentPrinterName();
  auto out = printing::testing::CleanTempDir();
  SetDefaultPrinter("pdf:" + out->path(), true);
  auto w = window();
  int events = 0;
  w->logEvaluation = [&](qint64) { ++events; };
  w->btnPrintZYRQDClick();
  w->btnAllClick();
  RestoreCurrentPrinter(saved);
  EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('|').toStdString();
  EXPECT_EQ(QDir(out->path()).entryList({"*.pdf"}, QDir::Files), QStringList({"job-0001.pdf", "job-0002.pdf"}));
  EXPECT_EQ(events, 2);
}

HIS_INSTANTIATE_DB_TEST(AllBillsPrintTest);

}  // namespace
