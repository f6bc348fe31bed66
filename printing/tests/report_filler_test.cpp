// Filling layouts: banded reports over data sets (page breaks, repeated
// headers, exact group and summary sums, page numbers) and the invoice
// layouts on the session's invoice paper, on both faces.
#include <algorithm>

#include <gtest/gtest.h>

#include "core/params/system_params.h"
#include "printing/invoice_layouts.h"
#include "printing/report_filler.h"
#include "printing/tests/printing_test_support.h"

namespace his::printing {
namespace {

using testing::ProgramDirTest;

// Fills small layouts written as text, and the shipped invoice layouts, then checks the prepared
// pages item by item. The band tests parse a layout, hand FillPage the field values, data rows,
// page set-up and face, and read texts and millimetre places back. The invoice tests work through
// form objects: the session's paper settings must stand before ApplyInvoicePage, and that comes
// before Prepare. Several tests share the layout below; its page footer starts at 100 - 10 - 5 =
// 85, which leaves room for ten 5 mm bands on the first page and twelve on later ones.
const char* kBandReport = R"(layout Bands caption="分组报表"
page Main width=150 height=100 top=10 bottom=10 left=5 data=rows
band pageheader height=10
  text x=0 y=0 w=40 h=5 text="第 {page} 页"
  field qrlbZGYS x=100 y=0 w=40 h=5 text="共 {pages} 页"
band title height=10
  field qrlbTitle x=0 y=0 w=140 h=8 text="标题"
band columnheader height=5
  text x=0 y=0 w=40 h=5 text="科室"
band groupheader height=5 group=DEPT
  field ghDept x=0 y=0 w=40 h=5 data=DEPT
band detail height=5
  field dbName x=0 y=0 w=40 h=5 data=NAME
  field dbAmt x=50 y=0 w=40 h=5 data=AMT format=0.00
band groupfooter height=5 group=DEPT
  field gfSum x=50 y=0 w=40 h=5 sum=AMT
band summary height=10
  text x=0 y=0 w=40 h=5 text="合计"
  field smSum x=50 y=0 w=40 h=5 sum=AMT
band pagefooter height=5
  text x=0 y=0 w=40 h=5 text="页脚"
)";

// Builds 8 + 9 + 6 = 23 rows, each department's rows together. The column names are lower case
// while the layout asks for DEPT, NAME and AMT, so the tests using them also rely on a lookup that
// ignores case. Changing the row counts moves the page breaks the tests expect.
DataSet groupedRows() {
  DataSet d;
  d.columns = {QStringLiteral("dept"), QStringLiteral("name"), QStringLiteral("amt")};
  auto add = [&](const char* dept, int n, const char* amt) {
    for (int i = 0; i < n; ++i)
      d.rows.push_back({QString::fromLatin1(dept), QStringLiteral("%1-%2").arg(QLatin1String(dept)).arg(i), QString::fromLatin1(amt)});
  };
  add("A", 8, "0.10");
  add("B", 9, "1.01");
  add("C", 6, "3.33");
  return d;
}

// Counts items whose whole text equals `text`; an item that merely contains it does not count.
int countText(const PreparedPage& p, const QString& text) { return int(p.texts().count(text)); }

// The application-fed detail loop: the detail band prints once per request
// answered with more data, on the values the handler set; a handler that
// answers nothing prints it once; the summary reads what the last request
// left, and groups and the page's rows play no part.
TEST(BandReportTest, TheDetailBandRunsOnTheNeedDataAnswers) {
  const Layout l = ParseLayout(QStringLiteral(R"(layout Fed
page Main width=100 height=60 top=5 bottom=5 left=10 right=10 data=rows
band title height=5
  field ttl x=0 y=0 w=40 h=5 text="标题"
band detail height=5
  field slot x=0 y=0 w=40 h=5 data=NAME
band summary height=5
  field last x=0 y=0 w=40 h=5
)"),
                                QStringLiteral("Fed.layout"));
  DataSet rows;
  rows.columns = {QStringLiteral("NAME")};
  // The page names a data set and the slot names its NAME column, yet this value must not show:
  // with a handler present, the slot prints what the handler set.
  rows.rows = {{QStringLiteral("不读")}};
  FieldValues values;
  values.set(QStringLiteral("last"), QStringLiteral("设定"));
  struct Case {
    const char* what;
    // Requests count from 0. A handler that leaves `more` alone still gets the band printed at
    // request 0, but ends the loop at a later request; setting it false at request 0 prints no
    // band at all.
    NeedData handler;
    QStringList printed;
    const char* last;
  } cases[] = {
      {"answers nothing", [](int, FieldValues& v, bool&) { v.set(QStringLiteral("slot"), QStringLiteral("一次")); },
       {"一次"}, "设定"},
      {"three rows", [](int request, FieldValues& v, bool& more) {
         // Request 3 sets nothing, so `last` still holds 末3 from request 2 when the summary
         // prints.
         if (request >= 3) return;  // no more
         more = true;
         v.set(QStringLiteral("slot"), QStringLiteral("行%1").arg(request + 1));
         v.set(QStringLiteral("last"), QStringLiteral("末%1").arg(request + 1));
       }, {"行1", "行2", "行3"}, "末3"},
      {"no rows", [](int, FieldValues&, bool& more) { more = false; }, {}, "设定"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FillInput in{&values, &rows, {}, Face::Preview, nullptr, c.handler};
    const PreparedReport r = FillPage(l.pages[0], in);
    ASSERT_EQ(r.pages.size(), 1u);
    QStringList printed;
    for (const PreparedItem& i : r.pages[0].items)
      if (i.name == QLatin1String("slot")) printed << i.text;
    EXPECT_EQ(printed, c.printed);
    EXPECT_EQ(r.pages[0].find(QStringLiteral("last"))->text, QString::fromUtf8(c.last));
    // The handlers wrote `slot` and `last`, but not into this object, so the same `values` can
    // serve the next case with 设定 intact.
    EXPECT_EQ(values.get(QStringLiteral("last")), "设定") << "the print routine's values stay as they were";
  }
}

// A sub-detail with columns puts its rows of one master row side by side,
// across then down, each column the printable width divided by the count; a
// master's odd row leaves the right column empty, and the next master starts
// on a line of its own.
TEST(BandReportTest, SubDetailRowsStandSideBySideInTheirColumns) {
  const Layout l = ParseLayout(QStringLiteral(R"(layout Cols
page Main width=120 height=60 top=5 bottom=5 left=10 right=10 data=bills
band detail height=5
  field dbBill x=0 y=0 w=40 h=5 data=K
band subdetail height=5 data=lines link=K columns=2
  field dbName x=0 y=0 w=30 h=5 data=NAME
  field dbAmt x=30 y=0 w=20 h=5 data=AMT format=0.00
band summary height=5
  field smSum x=0 y=0 w=40 h=5 sum=AMT
)"),
                                QStringLiteral("Cols.layout"));
  DataSet bills;
  bills.columns = {QStringLiteral("K")};
  bills.rows = {{QStringLiteral("A")}, {QStringLiteral("B")}};
  DataSet lines;
  lines.columns = {QStringLiteral("K"), QStringLiteral("NAME"), QStringLiteral("AMT")};
  for (const char* n : {"a1", "a2", "a3", "a4", "a5"}) lines.rows.push_back({QStringLiteral("A"), QString::fromLatin1(n), 1});
  for (const char* n : {"b1", "b2"}) lines.rows.push_back({QStringLiteral("B"), QString::fromLatin1(n), 2});
  // The key is the name the layout gives in data=lines; link=K then picks, for each bill, the
  // lines with the same K.
  const QHash<QString, DataSet> subData{{QStringLiteral("lines"), lines}};
  FieldValues none;
  FillInput in{&none, &bills, {}, Face::Preview, &subData};
  const PreparedReport r = FillPage(l.pages[0], in);
  ASSERT_EQ(r.pages.size(), 1u);
  // Keyed by text, so a repeated text keeps only its last place. The amounts repeat, which is why
  // they are counted further down instead of being placed.
  QHash<QString, QPointF> at;
  for (const PreparedItem& i : r.pages[0].items) at.insert(i.text, i.rect.topLeft());
  // The printable width is 120 - 10 - 10 = 100, so a column is 50 wide and the second starts at 10
  // + 50 = 60. Bill A stands at y 5, its five rows take the lines at 10, 15 and 20, and B follows
  // at 25. The summary at 35 reads 0.00, not 9.00: its sum runs over the bills, which have no AMT,
  // and leaves the sub-detail amounts out.
  struct Place {
    const char* text;
    double x, y;
  } places[] = {{"A", 10, 5},   {"a1", 10, 10}, {"a2", 60, 10}, {"a3", 10, 15}, {"a4", 60, 15},
                {"a5", 10, 20},  {"B", 10, 25},  {"b1", 10, 30}, {"b2", 60, 30}, {"0.00", 10, 35}};
  for (const Place& p : places) {
    ASSERT_TRUE(at.contains(QString::fromLatin1(p.text))) << p.text;
    EXPECT_EQ(at.value(QString::fromLatin1(p.text)), QPointF(p.x, p.y)) << p.text;
  }
  EXPECT_EQ(r.pages[0].texts().count(QStringLiteral("1.00")), 5) << "each row's amount once";
  EXPECT_EQ(r.pages[0].texts().count(QStringLiteral("2.00")), 2);
}

TEST(BandReportTest, ThreePagesWithGroupsRepeatHeadersSumExactlyAndSplitNoBand) {
  // On page one the page header runs from 10 to 20, the title to 30 and the captions to 35; group
  // A's header, eight rows and footer then fill 35 to 85 exactly. Page two starts its bands at 25
  // and takes B's eleven plus C's header. Page three holds C's six rows, its footer and the
  // summary.
  const Layout l = ParseLayout(QString::fromUtf8(kBandReport), QStringLiteral("Bands.layout"));
  const DataSet data = groupedRows();
  FieldValues none;
  const PreparedReport r = FillPage(l.pages[0], {&none, &data, {}, Face::Preview});
  ASSERT_EQ(r.pages.size(), 3u);
  for (size_t i = 0; i < r.pages.size(); ++i) {
    SCOPED_TRACE(i);
    const PreparedPage& p = r.pages[i];
    EXPECT_EQ(countText(p, QStringLiteral("第 %1 页").arg(i + 1)), 1);
    // Page one already needs the final count here, which is known only once the last page has been
    // broken off.
    EXPECT_EQ(countText(p, QStringLiteral("共 3 页")), 1);
    EXPECT_EQ(countText(p, QStringLiteral("科室")), 1);
    EXPECT_EQ(countText(p, QStringLiteral("页脚")), 1);
    EXPECT_EQ(countText(p, QStringLiteral("标题")), i == 0 ? 1 : 0);
    // No band crosses into the page footer or off the paper.
    for (const PreparedItem& it : p.items) {
      // The page footer is left out because it stands below the limit of 85 that holds for the
      // other bands. The 1e-9 allows for rounding in added-up positions.
      if (it.text != QStringLiteral("页脚")) {
        EXPECT_LE(it.rect.bottom(), 100 - 10 - 5 + 1e-9) << it.text.toStdString();
      }
    }
  }
  // Group sums of 8 x 0.10, 9 x 1.01 and 6 x 3.33, and the whole, to the fen.
  QStringList sums;
  for (const PreparedPage& p : r.pages)
    for (const PreparedItem& it : p.items)
      if (it.name == QStringLiteral("gfSum") || it.name == QStringLiteral("smSum")) sums << it.text;
  // Each group's sum starts afresh, so 9.09 is B alone, while the last figure is the summary: 0.80
  // + 9.09 + 19.98 = 29.87.
  EXPECT_EQ(sums, (QStringList{"0.80", "9.09", "19.98", "29.87"}));
  // Every row printed once, in order, under its group header.
  QStringList names;
  for (const PreparedPage& p : r.pages)
    for (const PreparedItem& it : p.items)
      if (it.name == QStringLiteral("dbName")) names << it.text;
  ASSERT_EQ(names.size(), 23);
  EXPECT_EQ(names.front(), QStringLiteral("A-0"));
  EXPECT_EQ(names.back(), QStringLiteral("C-5"));
  // The first page reads page header, title, column captions, rows, top
  // down; the others have no title.
  auto top = [&](size_t page, const QString& text) {
    for (const PreparedItem& it : r.pages[page].items)
      if (it.text == text) return it.rect.top();
    return -1.0;
  };
  EXPECT_LT(top(0, QStringLiteral("第 1 页")), top(0, QStringLiteral("标题")));
  EXPECT_LT(top(0, QStringLiteral("标题")), top(0, QStringLiteral("科室")));
  EXPECT_LT(top(0, QStringLiteral("科室")), top(0, QStringLiteral("A")));
  EXPECT_LT(top(1, QStringLiteral("第 2 页")), top(1, QStringLiteral("科室")));
  // The summary comes last, on the last page.
  EXPECT_EQ(r.pages[2].items.back().text, QStringLiteral("页脚"));
  EXPECT_EQ(countText(r.pages[2], QStringLiteral("合计")), 1);
}

// A group header marked `repeat` heads every page its group runs on to,
// with the group's value; the page's first row reads under it.
TEST(BandReportTest, ARepeatedGroupHeaderHeadsEveryPageOfItsGroup) {
  // Whether every page with rows shows its first row's group header above it.
  auto headed = [](const PreparedReport& r) {
    std::vector<bool> out;
    for (const PreparedPage& p : r.pages) {
      // Empty again for each page, so a header left on the page before does not count; it must
      // stand ahead of the first row on this one.
      QString header;
      for (const PreparedItem& it : p.items) {
        if (it.name == QStringLiteral("ghDept")) header = it.text;
        if (it.name == QStringLiteral("dbName")) {
          // Row names begin with their department, so header C fits C-0. Only the first row of a
          // page is judged, and a page without rows adds no entry.
          out.push_back(it.text.startsWith(header + QLatin1Char('-')) && !header.isEmpty());
          break;
        }
      }
    }
    return out;
  };
  const DataSet data = groupedRows();
  FieldValues none;
  const Layout plain = ParseLayout(QString::fromUtf8(kBandReport), QStringLiteral("Bands.layout"));
  // C's header closes page two and C-0 opens page three, so the plain layout gives true, true,
  // false.
  const std::vector<bool> without = headed(FillPage(plain.pages[0], {&none, &data, {}, Face::Preview}));
  ASSERT_EQ(without.size(), 3u);
  EXPECT_TRUE(std::count(without.begin(), without.end(), false) > 0) << "a page starts inside a group";

  QString text = QString::fromUtf8(kBandReport);
  // The added word is the only change to the layout, so a different result comes from it alone.
  text.replace(QStringLiteral("band groupheader height=5 group=DEPT"), QStringLiteral("band groupheader height=5 group=DEPT repeat"));
  const Layout repeated = ParseLayout(text, QStringLiteral("Bands.layout"));
  const PreparedReport r = FillPage(repeated.pages[0], {&none, &data, {}, Face::Preview});
  // Measuring against the page count also demands at least one row on each page.
  EXPECT_EQ(headed(r), std::vector<bool>(r.pages.size(), true));
  // Still every row once and the group sums untouched.
  QStringList names, sums;
  for (const PreparedPage& p : r.pages)
    for (const PreparedItem& it : p.items) {
      if (it.name == QStringLiteral("dbName")) names << it.text;
      if (it.name == QStringLiteral("gfSum") || it.name == QStringLiteral("smSum")) sums << it.text;
    }
  EXPECT_EQ(names.size(), 23);
  // A repeated header must not restart its group's sum: C still gives 6 x 3.33 = 19.98.
  EXPECT_EQ(sums, (QStringList{"0.80", "9.09", "19.98", "29.87"}));
}

TEST(BandReportTest, AnEmptyDataSetPrintsTitleAndSummaryOnOnePage) {
  const Layout l = ParseLayout(QString::fromUtf8(kBandReport), QStringLiteral("Bands.layout"));
  DataSet empty;
  empty.columns = {QStringLiteral("DEPT"), QStringLiteral("NAME"), QStringLiteral("AMT")};
  FieldValues values;
  // The layout spells this field qrlbTitle and gives it the text 标题. The value must reach it
  // whatever the case of the name, and replace that text.
  values.set(QStringLiteral("QRLBTITLE"), QStringLiteral("空报表"));
  const PreparedReport r = FillPage(l.pages[0], {&values, &empty, {}, Face::Preview});
  ASSERT_EQ(r.pages.size(), 1u);
  const QStringList t = r.pages[0].texts();
  EXPECT_TRUE(t.contains(QStringLiteral("空报表")));
  EXPECT_TRUE(t.contains(QStringLiteral("合计")));
  // A sum over no rows prints as zero in its mask, not as a blank.
  EXPECT_TRUE(t.contains(QStringLiteral("0.00")));
  EXPECT_TRUE(t.contains(QStringLiteral("共 1 页")));
  EXPECT_FALSE(t.contains(QStringLiteral("9.09")));
}

TEST(BandReportTest, ABandTooTallForWhatIsLeftStartsTheNextPageWhole) {
  const Layout l = ParseLayout(QStringLiteral("layout T\npage P width=50 height=40 data=d\n"
                                              "band detail height=15\n field a x=0 y=0 w=10 h=15 data=N\n"),
                               QStringLiteral("T.layout"));
  DataSet d;
  d.columns = {QStringLiteral("N")};
  for (int i = 0; i < 5; ++i) d.rows.push_back({i});
  // The page holds only a data field, so no field values are passed and the first pointer is null.
  const PreparedReport r = FillPage(l.pages[0], {nullptr, &d, {}, Face::Preview});
  // Two 15 mm bands fit on 40 mm; the third goes over whole.
  ASSERT_EQ(r.pages.size(), 3u);
  // Two bands use 30 of the 40 mm and the 10 left cannot take a third, so five rows split into 2,
  // 2 and 1.
  EXPECT_EQ(r.pages[0].texts(), (QStringList{"0", "1"}));
  EXPECT_EQ(r.pages[2].texts(), (QStringList{"4"}));
}

TEST(BandReportTest, MasksShapeNumbersOnlyAndTheSetUpTurnsAndMarginsThePage) {
  const Layout l = ParseLayout(QStringLiteral("layout T\npage P width=100 height=150 top=5 left=5 right=5 bottom=5 data=d\n"
                                              "band detail height=10\n field price x=0 y=0 w=40 h=5 data=P format=0.0000\n"
                                              "band pagefooter height=5\n text x=0 y=0 w=10 h=5 text=\"F\"\n"),
                               QStringLiteral("T.layout"));
  DataSet d;
  d.columns = {QStringLiteral("P")};
  // 8.5 is a number and takes the mask. 8.50[20%] is not a number as a whole, so it passes
  // unchanged. The null still yields an item, with empty text, which is why the expected list has
  // four entries.
  d.rows = {{QStringLiteral("8.5")}, {QStringLiteral("8.50[20%]")}, {QVariant()}};
  PageSetup setup;
  setup.bottom = 20;
  setup.landscape = true;
  // The footer text carries no field name, so the empty name finds it below. On the turned page
  // its top is 100 - 20 - 5 = 75, clear of the three 10 mm rows that start at 5.
  const PreparedReport r = FillPage(l.pages[0], {nullptr, &d, setup, Face::Preview});
  ASSERT_EQ(r.pages.size(), 1u);
  EXPECT_EQ(r.pages[0].texts(), (QStringList{"8.5000", "8.50[20%]", "", "F"})) << "an empty value stays empty";
  EXPECT_EQ(r.pages[0].size, QSizeF(150, 100)) << "landscape lays the long side across";
  // The footer stands above the 20 mm bottom margin.
  EXPECT_DOUBLE_EQ(r.pages[0].find(QString())->rect.top(), 100 - 20 - 5);
  // Starts from a blank set-up so that the 20 mm margin and the turn do not carry over. The page
  // is already upright, so landscape = false leaves its width at 100.
  setup = {};
  setup.right = 30;
  setup.landscape = false;
  EXPECT_EQ(ApplyPageSetup(l.pages[0], setup).right, 30);
  EXPECT_EQ(ApplyPageSetup(l.pages[0], setup).width, 100);
}

// Gives each test invoice paper of 200 x 100 with a top margin of 12 and a left margin of 7.5. The
// session parameters are global, so the whole set is copied first and put back afterwards.
class InvoiceFillTest : public ProgramDirTest {
 protected:
  void SetUp() override {
    ProgramDirTest::SetUp();
    // A skip or fatal failure in the base set-up only returns from that function, so it has to be
    // tested here before going on.
    if (IsSkipped() || HasFatalFailure()) return;
    saved_ = Params();
    Params().ParamFPWidth = 200;
    Params().ParamFPHeigh = 100;
    Params().ParamFPTOP = 12;
    Params().ParamFPLEFT = 7.5;
  }
  void TearDown() override {
    Params() = saved_;
    ProgramDirTest::TearDown();
  }
  SystemParamValues saved_;
};

TEST_F(InvoiceFillTest, EachValueLandsAtItsLayoutPlaceOnTheInvoicePaperAndTheOverprintHoldsOnlyValues) {
  TfrmZYSF_PrintZYZhiFeiSheet form;
  form.ClearValues();
  // Takes the paper size and margins from the session parameters, so it must run after the fixture
  // has set them and before Prepare.
  form.ApplyInvoicePage();
  form.SetValue(QStringLiteral("qrlbName"), QStringLiteral("张三"));
  form.SetValue(QStringLiteral("qrlbFeeItem_1"), QStringLiteral("床位费"));
  form.SetValue(QStringLiteral("qrlbFeeMoney_1"), QStringLiteral("120.00"));
  form.SetValue(QStringLiteral("qrlbHJDXJE"), QStringLiteral("壹佰贰拾元整"));
  const PreparedReport r = form.Prepare(QStringLiteral("QuickRepZYFP"), Face::Overprint);
  ASSERT_EQ(r.pages.size(), 1u);
  EXPECT_EQ(r.pages[0].size, QSizeF(200, 100));
  // The expected places come from the form's own layout, so moving a field there does not break
  // the test; what is checked is that the margins are added once and the width is kept.
  const LayoutPage& page = *form.layout().page(QStringLiteral("QuickRepZYFP"));
  for (const char* name : {"qrlbName", "qrlbFeeItem_1", "qrlbFeeMoney_1", "qrlbHJDXJE"}) {
    SCOPED_TRACE(name);
    const LayoutItem* li = page.item(QString::fromLatin1(name));
    const PreparedItem* pi = r.pages[0].find(QString::fromLatin1(name));
    ASSERT_TRUE(li && pi);
    // Band items sit from the top margin down; the left margin moves them right.
    EXPECT_DOUBLE_EQ(pi->rect.x(), 7.5 + li->x);
    EXPECT_DOUBLE_EQ(pi->rect.y(), 12 + li->y);
    EXPECT_DOUBLE_EQ(pi->rect.width(), li->w);
  }
  EXPECT_EQ(r.pages[0].find(QStringLiteral("qrlbName"))->text, QStringLiteral("张三"));
  // Looks at every item, not just the four filled ones, so a caption or ruling that slipped onto
  // this face would show up here.
  for (const PreparedItem& i : r.pages[0].items) {
    EXPECT_TRUE(i.value) << i.text.toStdString();
    EXPECT_EQ(i.kind, PreparedKind::Text);
  }
}

TEST_F(InvoiceFillTest, ThePreviewFaceDrawsCaptionsAndRulingsAndThePaperSettingsMoveEverything) {
  TfrmZYSF_PreviewZYZhiFeiSheet form;
  form.ApplyInvoicePage();
  // Prepared before the parameters change, so it stays as the baseline on the first paper.
  const PreparedReport a = form.Prepare(QStringLiteral("QuickRep1"));
  const QStringList texts = a.pages[0].texts();
  EXPECT_TRUE(texts.contains(QStringLiteral("Varnesh省医疗机构住院收费票据")));
  EXPECT_TRUE(texts.contains(QStringLiteral("(未经收费单位盖章无效)")));
  EXPECT_TRUE(std::any_of(a.pages[0].items.begin(), a.pages[0].items.end(),
                          [](const PreparedItem& i) { return i.kind == PreparedKind::Line; }));
  // Another paper: every item moves by the margin change, the page takes the new size.
  Params().ParamFPTOP = 20;
  Params().ParamFPLEFT = 2.25;
  Params().ParamFPWidth = 210.5;
  Params().ParamFPHeigh = 110;
  // The form applied the old paper earlier; this second call hands it the new one.
  form.ApplyInvoicePage();
  const PreparedReport b = form.Prepare(QStringLiteral("QuickRep1"));
  EXPECT_EQ(b.pages[0].size, QSizeF(210.5, 110));
  // Items are compared by index, so the counts must agree first. Each one then moves by 2.25 - 7.5
  // = -5.25 across and 20 - 12 = 8 down.
  ASSERT_EQ(a.pages[0].items.size(), b.pages[0].items.size());
  for (size_t i = 0; i < a.pages[0].items.size(); ++i) {
    EXPECT_DOUBLE_EQ(b.pages[0].items[i].rect.x() - a.pages[0].items[i].rect.x(), 2.25 - 7.5);
    EXPECT_DOUBLE_EQ(b.pages[0].items[i].rect.y() - a.pages[0].items[i].rect.y(), 20 - 12);
  }
}

TEST_F(InvoiceFillTest, TheInsuranceSplitPrintKeepsItsMarginsAndTakesOnlyThePaperSize) {
  TfrmZYSF_PrintZYZhiFeiSheet_GQ form;
  form.ApplyInvoicePage();
  const PreparedReport r = form.Prepare(QStringLiteral("QuickRepZYFP"), Face::Overprint);
  EXPECT_EQ(r.pages[0].size, QSizeF(200, 100));
  const LayoutPage& page = *form.layout().page(QStringLiteral("QuickRepZYFP"));
  const PreparedItem* name = r.pages[0].find(QStringLiteral("qrlbName"));
  ASSERT_NE(name, nullptr);
  // Measured from the layout's own left margin, not from the 7.5 in the session parameters, though
  // the page size above did come from them.
  EXPECT_DOUBLE_EQ(name->rect.x(), page.left + page.item(QStringLiteral("qrlbName"))->x);
}

TEST(FormatNumberTest, PicturesRoundExactly) {
  // As a double, 2.675 lies just below the half and would round to 2.67; worked on as decimal text
  // it gives 2.68.
  EXPECT_EQ(FormatNumber(QStringLiteral("2.675"), QStringLiteral("0.00")), QStringLiteral("2.68"));
  // The double nearest to -1.005 also falls just short of the half, so -1.01 needs the rounding to
  // work on its short decimal form, with halves going away from zero.
  EXPECT_EQ(FormatNumber(-1.005, QStringLiteral("0.00")), QStringLiteral("-1.01"));
  EXPECT_EQ(FormatNumber(QStringLiteral("12.5"), QStringLiteral("0.0000")), QStringLiteral("12.5000"));
  // A null formats as zero here, whereas a null data field on a filled page prints as empty text,
  // as the mask test above expects.
  EXPECT_EQ(FormatNumber(QVariant(), QStringLiteral("0.00")), QStringLiteral("0.00"));
}

}  // namespace
}  // namespace his::printing
