// The generic list report: the paper from the operator's settings, the
// columns the builders lay out from a grid (hidden ones left out, widths
// spread or kept, amounts right-aligned, the sums row), the rows the grid
// shows spread over pages with the headings on each and the summary after the
// last row, and a failure shown.
#include <gtest/gtest.h>

#include <QFile>
#include <QTableWidget>
#include <algorithm>
#include <optional>
#include <stdexcept>

#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "cashier/hand_in_audit_sheet.h"
#include "cashier/hand_in_print_routines.h"
#include "printing/grid_report.h"
#include "printing/hand_in_print.h"
#include "printing/page_painter.h"
#include "printing/rp_preview_form.h"
#include "printing/tests/printing_test_support.h"
#include "testing/db_fixture.h"
#include "testing/pdf_words.h"
#include "testing/recording_presenter.h"

namespace his::printing {
namespace {

// Millimetres in one screen pixel at 96 per inch, about 0.2646. Grid column widths are set in
// pixels and report columns are measured in millimetres, so a grid column of 100 pixels is
// expected as 26.46 mm on paper.
constexpr double kPx = 25.4 / 96;

// Joins the texts of the pages in page order. A match tells that a text is printed somewhere in
// the report, not on which page, so checks that depend on the page read the PreparedPage itself.
QStringList AllTexts(const PreparedReport& r) {
  QStringList out;
  for (const PreparedPage& p : r.pages) out << p.texts();
  return out;
}

// Number, name (hidden later), patient, amount.
std::unique_ptr<QTableWidget> Grid(int rows) {
  // The amounts grow by 100.00 a row, so Grid(3) holds 100.00, 200.00 and 300.00, and a 600.00 on
  // paper can only come from a sums row. The table owns its items and frees them when the returned
  // pointer lets it go.
  auto g = std::make_unique<QTableWidget>(rows, 4);
  g->setHorizontalHeaderLabels({QStringLiteral("单据号"), QStringLiteral("内部"), QStringLiteral("姓名"),
                                QStringLiteral("金额")});
  for (int r = 0; r < rows; ++r) {
    // Padded to six digits with no decimal point, as in "000001". The layout test relies on this
    // form: the column has to count as a code and stay left-aligned, while the two decimals of the
    // last column make it an amount.
    g->setItem(r, 0, new QTableWidgetItem(QString("%1").arg(r + 1, 6, 10, QChar('0'))));
    g->setItem(r, 1, new QTableWidgetItem(QStringLiteral("secret")));
    g->setItem(r, 2, new QTableWidgetItem(QStringLiteral("病人%1").arg(r + 1)));
    g->setItem(r, 3, new QTableWidgetItem(QString::number(100.0 * (r + 1), 'f', 2)));
  }
  // The hidden column keeps its heading and its texts, so a builder that failed to skip it would
  // put "secret" on the paper, where the layout test looks for it.
  g->setColumnHidden(1, true);
  g->setColumnWidth(0, 80);
  g->setColumnWidth(2, 120);
  g->setColumnWidth(3, 100);
  return g;
}

// Params() is shared by the whole process and these tests write the page size, orientation and
// scale into it. The values are copied before each test and put back after it, so no setting leaks
// into the next one. The application object has to exist before a table widget is made.
class GridReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    his::testing::ensureApplication();
    saved_ = Params();
  }
  void TearDown() override { Params() = saved_; }
  SystemParamValues saved_;
};

TEST_F(GridReportTest, ThePaperFollowsTheOperatorsSettings) {
  // The orientation decides which side is the width, not the order in which the sides were
  // entered: 297 by 210 with "0" still gives an upright 210 by 297, and "1" lays the same sheet on
  // its side. Sides that are not numbers fall back to 210.08 by 270, and an empty orientation lies
  // on its side like "1".
  struct Case {
    const char *width, *height, *orientation;
    QSizeF expected;
  } cases[] = {
      {"210", "297", "0", {210, 297}},   {"210", "297", "1", {297, 210}}, {"297", "210", "0", {210, 297}},
      {"", "x", "0", {210.08, 270}},     {"", "x", "", {270, 210.08}},
  };
  for (const Case& c : cases) {
    TfrmMZSF_PreviewSFRBB form;
    form.SetPaper(c.width, c.height, c.orientation);
    EXPECT_EQ(form.paper, c.expected) << c.width << "x" << c.height << " " << c.orientation;
  }
}

TEST_F(GridReportTest, TheBuildersLayOutTheShownColumnsOverTheBand) {
  auto grid = Grid(3);
  struct Case {
    const char* scale;
    bool sums;
  } cases[] = {{"Y", false}, {"N", false}, {"Y", true}};
  for (const Case& c : cases) {
    // The builder reads the scale while it lays out, so it is set before the build. "Y" stretches
    // the columns over the band, "N" keeps the widths they have in the grid.
    Params().ParamPRINTSCALE = c.scale;
    TfrmMZSF_PreviewSFRBB form;
    form.SetPaper("210", "297", "0");
    if (c.sums)
      BuildQuickRepFromGridEhWithSums(grid.get(), form, QStringLiteral("标题"), {"3", "", "", "600.00"});
    else
      BuildQuickRepFromGridEh(grid.get(), form, QStringLiteral("标题"));
    SCOPED_TRACE(std::string(c.scale) + (c.sums ? " sums" : ""));
    EXPECT_EQ(form.QRLabel1, "标题");
    ASSERT_EQ(form.columns.size(), 3u);  // the hidden column stays out
    EXPECT_EQ(form.columns[1].title, "姓名");
    EXPECT_FALSE(form.columns[0].rightAligned);  // digits without a point are a code
    EXPECT_TRUE(form.columns[2].rightAligned);
    // On a 210 mm sheet with 10 mm margins the band is 190 mm. Spread columns end one pixel beyond
    // it, the width of a frame line; with kept widths the last column is its 100 grid pixels,
    // 26.46 mm.
    const GridReportColumn& last = form.columns.back();
    if (QString(c.scale) == "Y")
      EXPECT_NEAR(last.left + last.width, 190 + kPx, 1e-6);
    else
      EXPECT_NEAR(last.width, 100 * kPx, 1e-6);
    // Neighbouring frames share their line.
    EXPECT_NEAR(form.columns[1].left, form.columns[0].width - kPx, 1e-6);
    const QStringList texts = AllTexts(form.Prepare());
    EXPECT_TRUE(texts.contains("病人2"));
    EXPECT_TRUE(texts.contains("300.00"));
    EXPECT_FALSE(texts.contains("secret"));
    EXPECT_FALSE(texts.contains("内部"));
    // The three rows hold no 600.00 of their own, so this finds the sums row when it was asked for
    // and proves that the plain builder adds none.
    EXPECT_EQ(texts.contains("600.00"), c.sums);
  }
}

TEST_F(GridReportTest, AnAmountPrintsRightAlignedAndItsHeadingFollowsExceptOverSums) {
  auto grid = Grid(1);
  for (bool sums : {false, true}) {
    TfrmMZSF_PreviewSFRBB form;
    // An empty list of sums is accepted, and the headings are still laid out as for a report with
    // sums. The heading alignment depends on which builder ran, not on whether there is a sum to
    // print.
    if (sums)
      BuildQuickRepFromGridEhWithSums(grid.get(), form, "t", {});
    else
      BuildQuickRepFromGridEh(grid.get(), form, "t");
    const PreparedPage page = form.Prepare().pages.at(0);
    // Zero means that the text was not met on the page. A missing amount therefore fails the
    // right-alignment check below instead of passing unnoticed.
    int valueAlign = 0, headingAlign = 0;
    for (const PreparedItem& i : page.items) {
      if (i.text == "100.00") valueAlign = i.align;
      if (i.text == "金额") headingAlign = i.align;
    }
    EXPECT_TRUE(valueAlign & Qt::AlignRight);
    EXPECT_EQ(bool(headingAlign & Qt::AlignRight), !sums) << sums;
  }
}

TEST_F(GridReportTest, RowsSpreadOverPagesWithHeadingsOnEachAndTheSummaryAfterTheLast) {
  auto grid = Grid(90);
  grid->setRowHidden(4, true);  // a filtered grid prints the rows it shows
  TfrmMZSF_PreviewSFRBB form;
  form.SetPaper("210", "297", "0");
  form.lblSFY = QStringLiteral("王收费");
  form.qrlbHJJE00_V = QStringLiteral("40950.00元");
  BuildQuickRepFromGrid(grid.get(), form, QStringLiteral("市一院收费员缴款报表"));
  Params().PageWidth = "210";
  // The total page count is printed on each page but is known only after the rows have been
  // spread. The report is prepared once to count the pages, the count is written into the label,
  // and the second preparation prints it.
  const PreparedReport first = form.Prepare();
  ASSERT_GE(first.pages.size(), 2u);
  form.qrlbZGYS = QString::number(first.pages.size());
  const PreparedReport report = form.Prepare();
  int rows = 0;
  for (size_t p = 0; p < report.pages.size(); ++p) {
    const PreparedPage& page = report.pages[p];
    const QStringList texts = page.texts();
    EXPECT_TRUE(texts.contains("市一院收费员缴款报表")) << p;
    EXPECT_TRUE(texts.contains("单据号")) << p;
    ASSERT_NE(page.find("qrlbZGYS"), nullptr);
    EXPECT_EQ(page.find("qrlbZGYS")->text, QString::number(report.pages.size()));
    EXPECT_EQ(page.find("PageNumber")->text, QString::number(p + 1));
    const bool last = p + 1 == report.pages.size();
    EXPECT_EQ(page.find("lblSFY") != nullptr, last) << p;
    EXPECT_EQ(texts.contains("40950.00元"), last) << p;
    for (const PreparedItem& i : page.items) {
      // Each shown row has exactly one text that starts this way and the heading does not, so the
      // count over the pages equals the number of rows printed. A row lost or doubled at a page
      // break changes it.
      if (i.text.startsWith(QStringLiteral("病人"))) ++rows;
      // Nothing may reach into the 10 mm bottom margin: on an upright sheet of 297 mm each text
      // has to end by 287 mm. The small allowance covers rounding only.
      EXPECT_LE(i.rect.bottom(), page.size.height() - 10 + 1e-6) << i.text.toStdString();
    }
    EXPECT_EQ(page.find("QRLabel1")->family, QString());
  }
  // Ninety rows less the hidden one. Row index 4 is patient 5, and the list compares whole texts,
  // so patients 50 to 59 do not count as a match for him.
  EXPECT_EQ(rows, 89);
  EXPECT_FALSE(AllTexts(report).contains("病人5"));
  // The plain grid prints in its own font.
  for (const PreparedItem& i : report.pages[0].items)
    if (i.text == "病人1") EXPECT_EQ(i.family, "TrueType");
  // Where a person would look.
  auto out = testing::CleanTempDir();
  EXPECT_TRUE(WritePdf(report, out->filePath("grid_report.pdf")));
}

// A settlement list's columns at the narrow widths a grid gives them: the
// texts are wider than the grid's columns, and nineteen of them are wider
// than any paper. Printed, every text shows whole and none lies over another.
std::unique_ptr<QTableWidget> WideGrid(int columns, int rows) {
  // The texts are distinct, which lets the test count single ones in the PDF. Each third column
  // has a long text carrying its row and column; the others hold 12345.67 times the row number
  // plus the column index, so row 39, column 1 reads 493827.80. At 40 pixels, about 10.6 mm, the
  // columns are narrower than their texts.
  auto g = std::make_unique<QTableWidget>(rows, columns);
  QStringList headings;
  for (int c = 0; c < columns; ++c) headings << QStringLiteral("结算项目金额%1").arg(c + 1);
  g->setHorizontalHeaderLabels(headings);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c)
      g->setItem(r, c, new QTableWidgetItem(c % 3 == 0 ? QStringLiteral("市第一人民医院住院部%1-%2").arg(r).arg(c)
                                                       : QString::number(12345.67 * (r + 1) + c, 'f', 2)));
  for (int c = 0; c < columns; ++c) g->setColumnWidth(c, 40);
  return g;
}

TEST_F(GridReportTest, AListWiderThanThePaperTurnsItOrGoesOnOverColumnPagesAndEveryTextShowsWhole) {
  if (!his::testing::HavePdfTools()) GTEST_SKIP() << "pdftotext missing";
  // Three columns fit the upright sheet, seven need it turned, and nineteen are too wide even then
  // and go on over further column pages. The scale setting does not change that outcome for three
  // or nineteen columns.
  struct Case {
    int columns;
    const char* scale;
    bool landscape;
    bool columnPages;
  } cases[] = {{3, "Y", false, false}, {3, "N", false, false}, {7, "Y", true, false},
               {19, "Y", true, true},  {19, "N", true, true}};
  auto out = testing::CleanTempDir();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + " columns, scale " + c.scale);
    Params().ParamPRINTSCALE = c.scale;
    auto grid = WideGrid(c.columns, 40);
    QStringList sums;
    for (int col = 0; col < c.columns; ++col) sums << QStringLiteral("合计%1").arg(col + 1);
    TfrmMZSF_PreviewSFRBB form;
    // The sheet starts upright in each case, so a landscape paper after the build was turned by
    // the builder because of the widths. The band is therefore measured from form.paper only after
    // the build.
    form.SetPaper("210", "297", "0");
    form.lblSFY = QStringLiteral("王收费");
    BuildQuickRepFromGridEhWithSums(grid.get(), form, QStringLiteral("市一院住院病人结算情况表"), sums);
    EXPECT_EQ(form.paper.width() > form.paper.height(), c.landscape);
    // The part numbers the column page a column falls on, starting at 0. A last column with a part
    // above 0 means that the list did not fit across one sheet.
    EXPECT_EQ(form.columns.back().part > 0, c.columnPages);
    const double band = form.paper.width() - 20;
    // The left edge counts from the start of the column's own page, so even the nineteenth column
    // has to end inside one band: 277 mm on a turned sheet. The 1 mm allowance leaves room for the
    // shared frame line.
    for (const GridReportColumn& col : form.columns) EXPECT_LE(col.left + col.width, band + 1) << col.title.toStdString();
    form.qrlbZGYS = QString::number(form.Prepare().pages.size());
    const PreparedReport report = form.Prepare();
    const QString pdf = out->filePath(QStringLiteral("wide-%1-%2.pdf").arg(c.columns).arg(c.scale));
    ASSERT_TRUE(WritePdf(report, pdf));
    const QList<his::testing::PdfWord> words = his::testing::PdfWords(pdf);
    // The words are read back from the written PDF, so this judges the positions that really reach
    // the paper and not only the rectangles of the layout.
    const QStringList overlaps = his::testing::OverlappingWords(words);
    EXPECT_TRUE(overlaps.isEmpty()) << overlaps.mid(0, 5).join(" | ").toStdString();
    QStringList read;
    for (const his::testing::PdfWord& w : words) read << w.text;
    // Every value, heading and sum once (each column page repeats only the title lines).
    for (int col = 0; col < c.columns; ++col) {
      // A heading returns on each page that carries its column, so it is expected as often as
      // there are such pages. A heading cut short or broken over two lines would not be read as
      // one whole word and would make the count fall short.
      EXPECT_EQ(read.count(QStringLiteral("结算项目金额%1").arg(col + 1)),
                std::count_if(report.pages.begin(), report.pages.end(), [&](const PreparedPage& p) {
                  return p.texts().contains(QStringLiteral("结算项目金额%1").arg(col + 1));
                }));
      EXPECT_EQ(read.count(QStringLiteral("合计%1").arg(col + 1)), 1);
      // Row 39 is the last of the forty. Finding each of its values exactly once shows that the
      // rows run to the end on every column page and that none is repeated.
      EXPECT_EQ(read.count(grid->item(39, col)->text()), 1) << col;
    }
    EXPECT_EQ(read.count(QStringLiteral("王收费")), 1);
    EXPECT_EQ(report.pages.back().find("qrlbZGYS")->text, QString::number(report.pages.size()));
  }
}

TEST_F(GridReportTest, NothingIsLaidOutWithoutColumnsAndAFailureIsShown) {
  // A table without columns leaves the form as it was: the title passed in is not taken and the
  // default one stays.
  QTableWidget empty;
  TfrmMZSF_PreviewSFRBB form;
  BuildQuickRepFromGridEh(&empty, form, QStringLiteral("不变"));
  EXPECT_EQ(form.QRLabel1, "医院收入日统计表");
  EXPECT_TRUE(form.columns.empty());

  his::testing::RecordingPresenter presenter;
  // The exception thrown while the report is filled does not leave PrintGridReport. The caller
  // gets a null pointer and the user a general message; the exception's own text, "layout", is not
  // shown.
  EXPECT_EQ(PrintGridReport([](TfrmMZSF_PreviewSFRBB&) { throw std::runtime_error("layout"); }), nullptr);
  ASSERT_EQ(presenter.shown.size(), 1);
  EXPECT_EQ(presenter.shown[0].caption, "警告");
  EXPECT_EQ(presenter.shown[0].text, "系统出现故障!请稍后重试!");

  auto grid = Grid(2);
  Params().PageWidth = "210";
  Params().PageHeight = "297";
  Params().PageOrientation = "1";
  // The callback sets only labels and columns. The turned 297 by 210 paper comes from Params(),
  // and the page total is filled in by PrintGridReport itself, so callers of this route need not
  // prepare the report twice.
  TFormRpPreview* preview = PrintGridReport([&](TfrmMZSF_PreviewSFRBB& f) {
    f.lblYY = QStringLiteral("统计时间:2026-12-01 00:00:00 至 2026-12-15 23:59:59");
    BuildQuickRepFromGridEh(grid.get(), f, QStringLiteral("列表"));
  });
  ASSERT_NE(preview, nullptr);
  ASSERT_EQ(preview->Pages().pages.size(), 1u);
  const PreparedPage& page = preview->Pages().pages[0];
  EXPECT_EQ(page.size, QSizeF(297, 210));
  EXPECT_EQ(page.find("qrlbZGYS")->text, "1");
  EXPECT_TRUE(page.texts().contains("统计时间:2026-12-01 00:00:00 至 2026-12-15 23:59:59"));
  delete preview;
}

// The hand-in forms reach the report through their print routine: the labels
// by name, the builder of their grid; a label the form lacks is a failure
// shown, not a silent blank.
TEST_F(GridReportTest, TheHandInListRoutineSetsTheLabelsAndPreviews) {
  // Fills the process-wide HandInPrinters() through which the cashier's print calls reach the
  // report. It has to run before the first PrintListReport, and the test empties the table again
  // at its end.
  InstallHandInPrintRoutines();
  auto grid = Grid(2);
  Params().PageWidth = "210";
  Params().PageHeight = "297";
  Params().PageOrientation = "0";
  cashier::HandInListReport list;
  // The report holds a plain pointer to the table and is printed several times below, so the grid
  // has to live until the last call.
  list.grid = grid.get();
  list.title = QStringLiteral("市一院住院预交金收入明细表");
  // Each entry names a label of the form and the text it gets. An empty text, as for QRLabel8,
  // leaves that label off the page altogether.
  list.labels = {{"qrlbHJJE00_L", QStringLiteral("张数:2、合计金额:")}, {"qrlbHJJE00_V", QStringLiteral("300.00元")},
                 {"QRLabel10", QStringLiteral("操作员:")}, {"lblSFY", QStringLiteral("王收费_1001")},
                 {"QRLabel8", QString()}};
  auto* preview = qobject_cast<TFormRpPreview*>(cashier::PrintListReport(list));
  ASSERT_NE(preview, nullptr);
  const PreparedPage& page = preview->Pages().pages.at(0);
  for (const char* t : {"市一院住院预交金收入明细表", "张数:2、合计金额:", "300.00元", "操作员:", "王收费_1001", "病人2"})
    EXPECT_TRUE(page.texts().contains(QString::fromUtf8(t))) << t;
  EXPECT_EQ(page.find("QRLabel8"), nullptr);
  EXPECT_FALSE(page.texts().contains(QStringLiteral("复核员签名:")));
  delete preview;

  // A form's own print setting turns the operator's paper; unset, his orientation stands.
  const struct {
    std::optional<bool> landscape;
    QSizeF size;
  } turns[] = {{std::nullopt, {210, 297}}, {true, {297, 210}}, {false, {210, 297}}};
  for (const auto& t : turns) {
    list.landscape = t.landscape;
    auto* turned = qobject_cast<TFormRpPreview*>(cashier::PrintListReport(list));
    ASSERT_NE(turned, nullptr);
    EXPECT_EQ(turned->Pages().pages.at(0).size, t.size) << (t.landscape ? int(*t.landscape) : -1);
    delete turned;
  }
  // The other direction of the override: the operator's setting now lies on its side, and the
  // form's own false still brings the sheet upright. Unset and false are therefore different
  // values, and only unset follows the operator.
  Params().PageOrientation = "1";
  list.landscape = false;
  auto* portrait = qobject_cast<TFormRpPreview*>(cashier::PrintListReport(list));
  ASSERT_NE(portrait, nullptr);
  EXPECT_EQ(portrait->Pages().pages.at(0).size, QSizeF(210, 297));
  delete portrait;

  his::testing::RecordingPresenter presenter;
  list.labels = {{"lblNoSuch", "x"}};
  EXPECT_EQ(cashier::PrintListReport(list), nullptr);
  ASSERT_EQ(presenter.shown.size(), 1);
  EXPECT_EQ(presenter.shown[0].text, "系统出现故障!请稍后重试!");
  cashier::HandInPrinters() = {};
}

}  // namespace
}  // namespace his::printing

namespace his::printing {
namespace {

// The audit sheet on either shipped template, every field the sheet writes
// on it: without insurance, with the city scheme line heading the others,
// and a cashier's first hand-in (no earlier one, the period only "至 ...");
// a template the program folder lacks is said, nothing shown.
class AuditSheetPrintTest : public testing::ProgramDirTest {};

TEST_F(AuditSheetPrintTest, BothShippedTemplatesShowTheSheetAndAMissingOneIsSaid) {
  InstallHandInPrintRoutines();
  struct Case {
    const char* name;
    bool itemInsurance;
    // Serves twice: as the fields handed to the sheet and as the texts expected on it. A field
    // that the chosen template does not draw would fail the case.
    QMap<QString, QString> values;
  };
  const QMap<QString, QString> common{{"qrlbRPName", QStringLiteral("市一院住院现金收入审核表")},
                                      {"qrlbJKXH00", QStringLiteral("查询浏览")},
                                      {"qrlb_SFY000", QStringLiteral("王收费")},
                                      {"qrlbYJJSR", "1000"},
                                      {"M_WXZF00", "12.5"}};
  // Adds the common fields to a case's own. An insert into the map replaces an equal key, so a
  // common value would win over the case's; the cases here share no key with it.
  const auto with = [&common](QMap<QString, QString> extra) {
    for (auto it = common.begin(); it != common.end(); ++it) extra.insert(it.key(), it.value());
    return extra;
  };
  const std::vector<Case> cases{
      {"no insurance, plain template", false,
       with({{"QRRichText1", QStringLiteral("其中：医保结算:0.00元")},
             {"qrlbCZRQ00", QStringLiteral("20261213 17:30:01至 20261214 17:30:00")}})},
      {"first hand-in, plain template", false,
       with({{"QRRichText1", QStringLiteral("省医保 50.50元")}, {"qrlbCZRQ00", QStringLiteral("至 20261214 17:30:00")}})},
      {"no insurance, item-insurance template", true,
       with({{"QRRichText1", QStringLiteral("其中：医保结算:0.00元")},
             {"qrlbCZRQ00", QStringLiteral("至 20261214 17:30:00")}})},
      {"city line, item-insurance template", true,
       with({{"QRRichText1", QStringLiteral("Kelduin市社保中心:107.00元 省医保 50.50元")},
             {"qrlbCZRQ00", QStringLiteral("20261213 17:30:01至 20261214 17:30:00")},
             {"M_FPNBPFJE", "7"},
             {"M_NBPFJE", "3.25"}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* preview =
        qobject_cast<TFormRpPreview*>(cashier::PrintAuditSheet(cashier::AuditSheetTemplate(c.itemInsurance), c.values));
    ASSERT_NE(preview, nullptr);
    const QStringList texts = preview->Pages().pages.at(0).texts();
    for (const QString& v : c.values) EXPECT_TRUE(texts.contains(v)) << v.toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("A、移动支付一")));  // neutral captions of codes 54, 55
    EXPECT_EQ(texts.contains(QStringLiteral("内部分配金额")), c.itemInsurance);
    delete preview;
  }

  // The caller asks for a name ending in .fr3 while the file looked up is the .layout of the same
  // base name. Removing that file makes the template missing, and the message repeats the name as
  // it was asked for.
  ASSERT_TRUE(QFile::remove(programDir() + QStringLiteral("/layouts/住院收费员缴款单信息(Quessan中医院).layout")));
  his::testing::RecordingPresenter presenter;
  EXPECT_EQ(cashier::PrintAuditSheet(QStringLiteral("住院收费员缴款单信息(Quessan中医院).fr3"), common), nullptr);
  EXPECT_EQ(presenter.texts(),
            QStringList{QStringLiteral("[住院收费员缴款单信息(Quessan中医院).fr3]打印模板不存在，请和管理员联系！")});
  cashier::HandInPrinters() = {};
}

// A site's audit sheet template may list the hand-in's audit lines in a band
// of its own: the lines offered reach it in order, beside the fields.
TEST_F(AuditSheetPrintTest, ASitesTemplateListsTheAuditLinesItIsOffered) {
  InstallHandInPrintRoutines();
  QFile site(programDir() + QStringLiteral("/layouts/住院收费员缴款单信息.layout"));
  ASSERT_TRUE(site.open(QIODevice::WriteOnly | QIODevice::Truncate));
  // The detail band is repeated for each line offered, and data= names the key whose value a field
  // shows. XMBH00 is bound to no field, so the codes do not appear on the sheet.
  site.write(QStringLiteral("layout 住院收费员缴款单信息 caption=\"住院现金收入审核表\"\n\n"
                            "page Page1 width=210 height=297 top=8 bottom=8 left=8 right=8\n"
                            "band title height=10\n"
                            "  field qrlbRPName x=0 y=0 w=190 h=8\n"
                            "band detail height=5\n"
                            "  field lineName x=0 y=0 w=60 h=5 data=XMMC00\n"
                            "  field lineAmount x=60 y=0 w=30 h=5 data=XMJE00\n")
                 .toUtf8());
  // Closing writes out the buffered text, so that the whole template is on disk before the print
  // call reads it.
  site.close();
  const QList<QVariantMap> lines{{{"XMBH00", "01"}, {"XMMC00", QStringLiteral("预交金收入")}, {"XMJE00", "1000"}},
                                 {{"XMBH00", "35"}, {"XMMC00", QStringLiteral("实交现金")}, {"XMJE00", "600.25"}}};
  auto* preview = qobject_cast<TFormRpPreview*>(cashier::PrintAuditSheet(
      cashier::AuditSheetTemplate(false), {{"qrlbRPName", QStringLiteral("市一院住院现金收入审核表")}}, lines));
  ASSERT_NE(preview, nullptr);
  ASSERT_EQ(preview->Pages().pages.size(), 1u);
  const QStringList texts = preview->Pages().pages.at(0).texts();
  // Collects the line texts in the order they lie on the page, so the comparison below also fails
  // when lines are swapped or an amount stands before its name. The amounts appear as given: 1000
  // stays "1000".
  QStringList listed;
  for (const QString& t : texts)
    if (t.contains(QStringLiteral("预交金收入")) || t.contains(QStringLiteral("实交现金")) || t == "1000" ||
        t == "600.25")
      listed << t;
  EXPECT_EQ(listed, (QStringList{QStringLiteral("预交金收入"), "1000", QStringLiteral("实交现金"), "600.25"}));
  EXPECT_TRUE(texts.contains(QStringLiteral("市一院住院现金收入审核表")));
  delete preview;
  // The shipped template, without a band for them, stays one sheet.
  auto* shipped = qobject_cast<TFormRpPreview*>(cashier::PrintAuditSheet(cashier::AuditSheetTemplate(true), {}, lines));
  ASSERT_NE(shipped, nullptr);
  EXPECT_EQ(shipped->Pages().pages.size(), 1u);
  delete shipped;
  cashier::HandInPrinters() = {};
}

// The hand-in statistics on the shipped site template: the header row's
// titles (a blank one stays blank), each row's amounts with two decimals,
// the period; a missing template is said, nothing shown.
TEST_F(AuditSheetPrintTest, TheStatisticsTemplateDrawsTitlesRowsAndPeriod) {
  InstallHandInPrintRoutines();
  cashier::HandInStatisticsReport report;
  // The headers match the columns by position, and each row is looked up by column name. The
  // fourth header is only spaces, and its column name must not be printed in its place, while its
  // amounts 100.50 and 0.00 still are.
  report.columns = QStringList{"GHRQ00", "XMHJ00", "GHKS01", "GHKS02"};
  report.headers = QStringList{QStringLiteral("项目名称"), QStringLiteral("合计"), QStringLiteral("王收费"), "   "};
  report.rows = {QVariantMap{{"GHRQ00", QStringLiteral("预交金收入")}, {"XMHJ00", 300.5}, {"GHKS01", 200}, {"GHKS02", 100.5}},
                 QVariantMap{{"GHRQ00", QStringLiteral("出院收款")}, {"XMHJ00", 12}, {"GHKS01", 12}, {"GHKS02", 0}}};
  report.period = QStringLiteral("缴款时间:2026-12-01 00:00:00 至 2026-12-31 23:59:59");
  auto* preview = qobject_cast<TFormRpPreview*>(cashier::PrintStatisticsReport(report));
  ASSERT_NE(preview, nullptr);
  const QStringList texts = preview->Pages().pages.at(0).texts();
  for (const char* t : {"Grelmoor住院收费员缴款报表", "缴款时间:2026-12-01 00:00:00 至 2026-12-31 23:59:59", "项目名称",
                        "合计", "王收费", "预交金收入", "300.50", "200.00", "100.50", "出院收款", "12.00", "0.00",
                        "公式:5=1+2-3-4;7=5-6"})
    EXPECT_TRUE(texts.contains(QString::fromUtf8(t))) << t;
  EXPECT_FALSE(texts.contains("GHKS02"));
  delete preview;
  // The page lies as the print setting says.
  for (bool landscape : {true, false}) {
    report.landscape = landscape;
    auto* turned = qobject_cast<TFormRpPreview*>(cashier::PrintStatisticsReport(report));
    ASSERT_NE(turned, nullptr);
    const QSizeF size = turned->Pages().pages.at(0).size;
    EXPECT_EQ(size.width() > size.height(), landscape) << size.width() << "x" << size.height();
    delete turned;
  }

  ASSERT_TRUE(QFile::remove(programDir() + QStringLiteral("/layouts/住院收费员缴款单.layout")));
  his::testing::RecordingPresenter presenter;
  EXPECT_EQ(cashier::PrintStatisticsReport(report), nullptr);
  EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("住院收费员缴款单.FR3打印模板不存在，请和管理员联系！")});
  // Takes the installed routines out of the process-wide table again, so that a later test starts
  // without them and has to install its own.
  cashier::HandInPrinters() = {};
}

}  // namespace
}  // namespace his::printing
