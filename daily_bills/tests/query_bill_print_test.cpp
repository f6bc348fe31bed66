// "补打清单" of the query window over the fixture's bill of 张一 (Z97501,
// 2026-12-02: a CT for the mother, a meal for the infant): every bill family
// on its layout, the balance line, the chosen centre, the price ceilings of
// the patient's own class, equal lines, the restriction and the evaluation
// event.
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "core/db/stored_proc.h"
#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "daily_bills/bill_query_form.h"
#include "daily_bills/query_bill_print.h"
#include "daily_bills/tests/bill_query_fixture.h"
#include "printing/prepared_report.h"
#include "printing/tests/printing_test_support.h"

using namespace his;
using namespace his::daily_bills;

namespace {

class QueryBillPrintTest : public bill_tests::BillPrintFixture {
 protected:
  void SetUp() override {
    BillPrintFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    exec("insert into BM_YBSFDY (SFXMID, SFYP00, FBBH00, YBZXLB, YBLB00, YBBRLB, ZFBL00, SFSX00) "
         "values (970001, 'N', 3, 'C9', '97', '11', 20, 100)");
    exec("insert into BM_YBSFDY (SFXMID, SFYP00, FBBH00, YBZXLB, YBLB00, YBBRLB, ZFBL00, SFSX00) "
         "values (970001, 'N', 3, 'C9', '97', '22', 30, 150)");
    exec("update BM_BRXXB0 set FBBH00 = 3, YBBRLB = '11' where BRID00 = 97401");
    exec("insert into ZY_BRJFB0 (DJH000, BRID00, ZYID00, JFLBID, JFRQ00, JFJE00, JZDH00) "
         "values (97901, 97401, 97501, 2, '20261201', 100, 0)");
    db().commit();
  }
  // The window listing 张一's bill of the second day.
  std::unique_ptr<TfrmZYSF_ZYRiQingDanCir> window() {
    return QueryWindow(QDate(2026, 12, 2), QDate(2026, 12, 2), "Z97501");
  }
  // The bill filled for the current family and the texts of its first page.
  QStringList texts(TfrmZYSF_ZYRiQingDanCir& w, QString* layout = nullptr, QString* page = nullptr) {
    const ListedBill bill = w.ListedBillAt(0);
    FilledBill filled = FillQueryBill(db(), w.PrintContext(bill), bill);
    if (!filled.form) return {};
    if (layout) *layout = filled.form->layout().name;
    if (page) *page = filled.page;
    return filled.form->Prepare(filled.page).pages[0].texts();
  }
  static int count(const QStringList& texts, const QString& text) { return int(texts.count(text)); }
  static bool has(const QStringList& texts, const QString& fragment) {
    for (const QString& t : texts)
      if (t.contains(fragment)) return true;
    return false;
  }
};

TEST_P(QueryBillPrintTest, EveryFamilyPrintsOnItsLayout) {
  struct Case {
    const char* family;
    const char* layout;
    const char* page;
    QStringList shown;
    QStringList absent;
  } cases[] = {
      {"N", "TfrmZYSF_PreviewZYRQD", "QuickRep", {"张一", "Z97501", "2026年12月02日", "135.00 元", "示范医院", "CT检查", "伙食"},
       {"自付金额:"}},
      {"X", "TfrmZYSF_PreviewZYRQD", "QuickRep", {"135.00 元", "CT检查"}, {}},
      {"y", "TfrmZYSF_PreviewZYRQD", "QuickRep", {"135.00 元", "CT检查"}, {}},
      {"x", "TfrmZYSF_PreviewZYRQD", "QuickRep", {"135.00 元"}, {}},
      {"Y", "TfrmZYSF_PreviewZYRQD_DL", "QuickRep", {"张一", "135.00 元", "CT检查", "伙食"}, {"自付金额:"}},
      {"NY", "TfrmZYSF_PreviewZYRQD_DL1", "QuickRep", {"检查费", "伙食费", "小计:", "135.00 元"}, {}},
      {"NYN", "TfrmZYSF_PreviewZYRQD_DL1", "QuickRep2", {"张一", "A1", "20261202", "135.00", "示范医院", "CT检查"}, {}},
      {"YN", "TfrmZYSF_PreviewZYRQD_NEW", "QuickRep", {"示范市人民医院住院费用日清单", "张一", "A1床", "外科三", "135.00"}, {}},
      {"YNNOZFBL", "TfrmZYSF_PreviewZYRQD_NEW", "QuickRep", {"示范市人民医院住院费用日清单", "A1床"}, {"自付(%)"}},
      {"YNN", "TfrmZYSF_PreviewZYRQD_NEW", "QuickRep1", {"示范市人民医院住院费用日清单", "张一", "A1床", "135.00 元"}, {}},
      {"BVNRK", "TfrmZYSF_PreviewZYRQD_NEW", "QuickRep",
       {"2026年12月02日 00:00:00至23:59:59", "A1床", "135.00"}, {}},
      {"WUTREL", "TfrmZYSF_PreviewZYRQD_NEW", "QuickRep2",
       {"Varnesh省示范市人民医院住院费用日清单", "外科三科", "2026年12月15日", "135.00"}, {}},
  };
  for (const Case& c : cases) {
    Params().ParamRQDZZ0_SETUP0 = c.family;
    auto w = window();
    QString layout, page;
    const QStringList t = texts(*w, &layout, &page);
    EXPECT_EQ(layout, c.layout) << c.family;
    EXPECT_EQ(page, c.page) << c.family;
    for (const QString& s : c.shown) EXPECT_TRUE(has(t, s)) << c.family << " lacks " << s.toStdString();
    for (const QString& s : c.absent) EXPECT_FALSE(has(t, s)) << c.family << " shows " << s.toStdString();
  }
}

TEST_P(QueryBillPrintTest, TheBalanceLineOfEachKind) {
  Params().ParamQDXXZHYE = "Y";
  struct Case {
    const char* family;
    const char* kind;
    QStringList shown;
  } cases[] = {
      // Deposits 100, charges up to the day 255: 155 owed.
      {"YN", "2",
       {"截止至20261202 23:59:59, 您的预交金总额累计:100.00元 您的住院费用累计:255.00元, 尚结存-155.00元",
        "您已经欠款,请尽快到收费处缴款,以免影响您的治疗,谢谢!"}},
      {"NYN", "2", {"截止至20261202 23:59:59, 帐户余额-155.00元"}},
      {"YNN", "2", {"  截止至2026-12-02 23:59:59, 您的未结算预交金总额累计:100.00元", "  您的未结算住院费用累计:255.00元, 尚结存-155.00元"}},
      {"WUTREL", "2", {"尚结存-155.00元", "您已经欠款,请尽快到收费处缴款,以免影响您的治疗,谢谢!"}},
      {"YN", "1", {"当日"}},
      // The "Y" family prints the deposits and balance at print time for kind 2.
      {"Y", "2", {"预交总额:100.00元"}},
  };
  for (const Case& c : cases) {
    Params().ParamRQDZZ0_SETUP0 = c.family;
    Params().ParamQDXXZHYE_LX = c.kind;
    auto w = window();
    const QStringList t = texts(*w);
    for (const QString& s : c.shown) EXPECT_TRUE(has(t, s)) << c.family << c.kind << " lacks " << s.toStdString();
  }
}

TEST_P(QueryBillPrintTest, AChosenCentreCeilingsOfTheOwnClassAndEqualLines) {
  // The chosen centre's ratio 20% on the CT: 24.00 self-paid.
  Params().ParamQDZFBLSFYBBL = "Y";
  Params().ParamRQDZZ0_SETUP0 = "N";
  {
    auto w = window();
    w->chk_printbyYBZX->setChecked(true);
    w->Com_ybzx->setCurrentIndex(w->Com_ybzx->Values.indexOf("C9"));
    const ListedBill bill = w->ListedBillAt(0);
    const FilledBill filled = FillQueryBill(db(), w->PrintContext(bill), bill);
    EXPECT_EQ(filled.form->Value("qrlbzfamount"), "24.00 元");
    EXPECT_TRUE(has(filled.form->Prepare(filled.page).pages[0].texts(), "24.00 元"));
  }
  // Price ceilings: only the patient's own class (11) gives its 100, and a
  // second equal CT line prints as a line of its own.
  Params().ParamQDZFBLSFYBBL = "N";
  Params().ParamRQDZZ0_SETUP0 = "YN";
  Params().ParamSFXSXJ = "Y";
  line(50, kS1, "Z97501", 970001, "20261202", "08:00:00", "120", "李收费");
  db().commit();
  auto w = window();
  const QStringList t = texts(*w);
  // The layout wraps names every 12 characters: a 12-character name ends in a blank.
  EXPECT_EQ(count(t, "(限价:100)CT检查 "), 2) << t.join("|").toStdString();
  EXPECT_FALSE(has(t, "限价:150"));
  EXPECT_TRUE(has(t, "伙食")) << "a line without a ceiling keeps its name";
}

TEST_P(QueryBillPrintTest, ARestrictionStopsBeforeAnythingAndAPrintRecordsItsEvent) {
  Params().ParamRQDZZ0_SETUP0 = "N";
  auto w = window();
  int events = 0;
  w->logEvaluation = [&](qint64 stay) {
    EXPECT_EQ(stay, kS1);
    ++events;
  };
  const FunctionInfo saved = *procs::findFunction("SF_ZY_DBZBRJYXZ");
  procs::registerFunction({"SF_ZY_DBZBRJYXZ", [](Database&, const QVariantList&) { return QVariant("单病种病人不能打印"); }});
  messages.clear();
  w->btnPrintZYRQDClick();
  procs::registerFunction(saved);
  EXPECT_EQ(messages.texts(), QStringList({"单病种病人不能打印"}));
  EXPECT_TRUE(printing::testing::OpenPreviews().empty());
  EXPECT_EQ(events, 0);
  w->btnPrintZYRQDClick();
  EXPECT_EQ(printing::testing::OpenPreviews().size(), 1u);
  EXPECT_EQ(events, 1);
}

// The hospital variants follow the ids the installation configured: the
// department's hospital (ZY_QDZHYEYYID) states the balance at the bill day's
// end, the login hospital of ZY_QDYBYETSYYID adds the insured notice, that of
// ZY_QDJGJDYYID prints its price-supervision line; nothing configured, none.
TEST_P(QueryBillPrintTest, TheHospitalVariantsOfTheCodedBills) {
  Params().ParamQDXXZHYE = "Y";
  Params().ParamQDXXZHYE_LX = "0";
  Session().HospitalId = "H7";
  Session().DeptHospitalId = "D7";
  UseParam("ZY_QDJGJDDHNR", "价格监督举报电话:12358");
  const QString dayEnd = "截止到20261202 23:59:59你的账户余额为";
  const QString notice = "医保病人打印时余额不包含需扣除的起付线和分担比例";
  const QString price = "价格监督举报电话:12358";
  struct Case {
    const char* family;
    const char* deptSite;
    const char* insuredSite;
    const char* priceSite;
    QStringList shown;
    QStringList absent;
  } cases[] = {
      {"YN", "", "", "", {"预交总额:100.00元"}, {dayEnd, notice, price}},
      {"YN", "D8", "H8", "H8", {"预交总额:100.00元"}, {dayEnd, notice, price}},
      {"YN", "D7", "", "", {dayEnd + "-155.00(医保病人的余额为预估值，以最后结算为准.)"}, {"预交总额", notice}},
      {"YNNOZFBL", "", "H7", "H7", {"预交总额:100.00元", notice, price}, {dayEnd}},
      // The site's form has the notice only; the per-charge-time bill neither.
      {"WUTREL", "D7", "H7", "", {"预交总额:100.00元", notice}, {dayEnd}},
      {"BVNRK", "D7", "H7", "H7", {"预交总额:100.00元"}, {dayEnd, notice, price}},
  };
  for (const Case& c : cases) {
    Params().ParamRQDZZ0_SETUP0 = c.family;
    Params().ParamQDZHYEYYID = c.deptSite;
    Params().ParamQDYBYETSYYID = c.insuredSite;
    UseParam("ZY_QDJGJDYYID", c.priceSite);
    auto w = window();
    const QStringList t = texts(*w);
    const std::string label = std::string(c.family) + "/" + c.deptSite + c.insuredSite + c.priceSite;
    for (const QString& s : c.shown) EXPECT_TRUE(has(t, s)) << label << " lacks " << s.toStdString();
    for (const QString& s : c.absent) EXPECT_FALSE(has(t, s)) << label << " shows " << s.toStdString();
  }
}

// "YNNOZFBL" prints "YN" without the ratio column, the other columns moved
// to where the design puts them (its pixels, from the page's margin of 10
// mm) and the code column in the room left at the left; "YN" keeps the
// layout's places.
TEST_P(QueryBillPrintTest, WithoutTheRatioColumnTheColumnsMoveAsDesigned) {
  const auto px = [](double pixels) { return 10 + pixels * 25.4 / 96; };
  struct Case {
    const char* family;
    const char* item;
    double left;  // -1: not drawn
  } cases[] = {
      {"YN", "QRDBText1", 10},          {"YN", "QRDBText6", 126},          {"YN", "QRDBText8", 148},
      {"YN", "QRDBText7", 168},         {"YN", "QRLabel17", 148},
      {"YNNOZFBL", "QRDBText7", px(2)}, {"YNNOZFBL", "codeHeading", px(0)}, {"YNNOZFBL", "QRDBText1", px(87)},
      {"YNNOZFBL", "QRLabel5", px(113)}, {"YNNOZFBL", "QRDBText2", px(276)}, {"YNNOZFBL", "QRLabel6", px(327)},
      {"YNNOZFBL", "QRDBText3", px(453)}, {"YNNOZFBL", "QRLabel7", px(451)}, {"YNNOZFBL", "QRDBText4", px(519)},
      {"YNNOZFBL", "QRLabel8", px(522)}, {"YNNOZFBL", "QRDBText5", px(590)}, {"YNNOZFBL", "QRLabel9", px(600)},
      {"YNNOZFBL", "QRDBText6", px(646)}, {"YNNOZFBL", "QRLabel10", px(647)}, {"YNNOZFBL", "QRDBText8", -1},
      {"YNNOZFBL", "QRLabel17", -1},
  };
  for (const char* family : {"YN", "YNNOZFBL"}) {
    Params().ParamRQDZZ0_SETUP0 = family;
    auto w = window();
    const ListedBill bill = w->ListedBillAt(0);
    const FilledBill filled = FillQueryBill(db(), w->PrintContext(bill), bill);
    const printing::PreparedPage page = filled.form->Prepare(filled.page).pages[0];
    for (const Case& c : cases) {
      if (QString(c.family) != family) continue;
      const printing::PreparedItem* item = page.find(c.item);
      if (c.left < 0) {
        EXPECT_TRUE(item == nullptr || item->text.isEmpty()) << family << " draws " << c.item;
        continue;
      }
      ASSERT_NE(item, nullptr) << family << " " << c.item;
      EXPECT_NEAR(item->rect.left(), c.left, 0.01) << family << " " << c.item;
      // Every column stays on the paper's printed width.
      EXPECT_LE(item->rect.right(), 200.01) << family << " " << c.item;
    }
  }
}

// The department's hospital of ZY_QDZHYEYYID reads the coded bill's lines by
// national code, an item without one last; elsewhere by GJBM01 (the national
// code, else the invoice item's code).
TEST_P(QueryBillPrintTest, TheNationalCodeSiteOrdersTheLinesByNationalCode) {
  MealWithoutNationalCode();
  struct Case {
    const char* family;
    const char* site;
    bool ctFirst;
  } cases[] = {{"YN", "", false}, {"YN", "D7", true}, {"YNNOZFBL", "D7", true}, {"WUTREL", "D7", false}};
  for (const Case& c : cases) {
    Params().ParamRQDZZ0_SETUP0 = c.family;
    Params().ParamQDZHYEYYID = c.site;
    auto w = window();
    const QStringList t = texts(*w);
    const auto at = [&](const QString& name) {
      for (int i = 0; i < t.size(); ++i)
        if (t[i].startsWith(name)) return i;
      return -1;
    };
    ASSERT_GE(at("CT检查"), 0) << c.family;
    ASSERT_GE(at("伙食"), 0) << c.family;
    EXPECT_EQ(at("CT检查") < at("伙食"), c.ctFirst) << c.family << "/" << c.site;
  }
}

HIS_INSTANTIATE_DB_TEST(QueryBillPrintTest);

}  // namespace
