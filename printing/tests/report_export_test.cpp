// A list report taken away as a file: CSV fields quoted as a spreadsheet
// reads them, text in columns, both UTF-8 with a byte-order mark; the
// preview's "保存报表" writes the rows shown as CSV or text and anything else
// as ".QR"; the department-income layout prints its own title and footer.
#include <gtest/gtest.h>

#include <QFile>
#include <QTableWidget>
#include <QTemporaryDir>

#include "core/params/system_params.h"
#include "core/widgets/grid_filter.h"
#include "printing/grid_report.h"
#include "printing/report_export.h"
#include "printing/rp_preview_form.h"
#include "testing/db_fixture.h"
#include "testing/recording_presenter.h"

namespace his::printing {
namespace {

// Checks how a list report becomes a file, first with plain functions on a hand-built table and
// then through a preview window. The table tests compare the exact text of the field, CSV and
// column writers, save to a temporary folder and read the bytes back. The window tests fill a
// grid, print it to a preview, give the preview a file chooser and press its save button, so they
// cover the path from grid cell to disk. Reading returns raw bytes, so callers cut the three-byte
// mark with mid(3) before decoding; a file that does not open reads as empty.
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(ReportExportTest, FieldsAreQuotedOnlyWhenTheyMustBe) {
  const std::pair<const char*, const char*> cases[] = {
      {"张三", "张三"},           {"李,四", "\"李,四\""},       {"5\" 寸", "\"5\"\" 寸\""},
      {"两\n行", "\"两\n行\""},   {"", ""},                     {" 空格 ", " 空格 "}};
  // A comma, a quote or a line break forces quoting, and an inner quote is doubled. Outer blanks
  // force nothing and are kept.
  for (const auto& [in, out] : cases) EXPECT_EQ(CsvField(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;

  ReportTable t;
  t.headLines = {"市一院住院病人预交金信息列表", "统计时间:2026-12-01"};
  t.columns = {"姓名", "金额"};
  // In the text form 李,四 is 2 + 1 + 2 = 5 wide, so with a gap of two the amounts start after 7
  // places; the sums line shows this as seven spaces.
  t.rows = {{"李,四", "300.00"}, {"Wang", "5.00"}};
  t.sums = {"", "305.00"};
  t.footLines = {"制表人:王收费"};
  // Each line ends in CR LF, the last included. The sums go through as an ordinary row, so its
  // empty first cell leaves the bare comma before 305.00.
  EXPECT_EQ(ReportTableCsv(t),
            "市一院住院病人预交金信息列表\r\n统计时间:2026-12-01\r\n姓名,金额\r\n\"李,四\",300.00\r\nWang,5.00\r\n"
            ",305.00\r\n制表人:王收费\r\n");
  // Columns as wide as their widest text, a Chinese character two wide.
  EXPECT_EQ(ReportTableText(t),
            "市一院住院病人预交金信息列表\r\n统计时间:2026-12-01\r\n姓名   金额\r\n李,四  300.00\r\nWang   5.00\r\n"
            "       305.00\r\n制表人:王收费\r\n");
  QTemporaryDir dir;
  ASSERT_TRUE(SaveReportTable(t, dir.filePath("a.csv"), ReportFileKind::Csv));
  // After the mark EF BB BF come E5 B8 82, the UTF-8 bytes of 市, the first character of the first
  // head line.
  EXPECT_TRUE(ReadAll(dir.filePath("a.csv")).startsWith("\xEF\xBB\xBF\xE5\xB8\x82"));
  QString error;
  // A missing folder is not created: the save returns false and leaves a message in the optional
  // last argument.
  EXPECT_FALSE(SaveReportTable(t, dir.filePath("no/such/a.csv"), ReportFileKind::Text, &error));
  EXPECT_FALSE(error.isEmpty());
}

TEST(ReportExportTest, CellsASpreadsheetWouldRunAreWrittenAsTextAndNumbersStayNumbers) {
  const std::pair<const char*, const char*> cases[] = {
      {"=1+2", "'=1+2"},
      {"+1+cmd|' /C calc'!A0", "'+1+cmd|' /C calc'!A0"},
      {"@SUM(1,2)", "\"'@SUM(1,2)\""},
      {"=HYPERLINK(\"http://x\",\"y\")", "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\""},
      {"-2+3", "'-2+3"},
      {"\tA1", "'\tA1"},
      {"\r=1", "\"'\r=1\""},
      {"-", "'-"},
      // Numbers, whatever their sign, stay numbers.
      {"-34.20", "-34.20"},
      {"+5", "+5"},
      {"-1,234.50", "\"-1,234.50\""},
      {"-12%", "-12%"},
      // Only the first character counts.
      {"a=1", "a=1"},
      {"王=1", "王=1"},
  };
  // The apostrophe goes on before the quoting, so @SUM(1,2) ends up with it inside the quotes. The
  // two rules are independent: a leading tab gets only the apostrophe, -1,234.50 only the quotes.
  // A lone minus is no number and gets the apostrophe.
  for (const auto& [in, out] : cases) EXPECT_EQ(CsvField(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;

  // Read back from the saved file, each cell is what was shown behind its apostrophe.
  ReportTable t;
  t.columns = {"姓名", "金额"};
  t.rows = {{"=1+2", "-500.00"}, {"@SUM(1,2)", "12.00"}};
  QTemporaryDir dir;
  ASSERT_TRUE(SaveReportTable(t, dir.filePath("f.csv"), ReportFileKind::Csv));
  // With no head lines, sums or foot lines set, the file holds just the captions and rows, with no
  // blank lines in their place.
  const QString back = QString::fromUtf8(ReadAll(dir.filePath("f.csv")).mid(3));
  EXPECT_EQ(back, QStringLiteral("姓名,金额\r\n'=1+2,-500.00\r\n\"'@SUM(1,2)\",12.00\r\n"));
}

// The session parameters are global, so they are reset before and after each test; otherwise the
// page size set here would reach later tests. The presenter records message texts, which lets a
// test read the outcome of a save.
class ReportExportWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    his::testing::ensureApplication();
    ResetSystemParams();
    Params().PageWidth = "210";
    Params().PageHeight = "297";
    Params().PageOrientation = "0";
    grid = std::make_unique<QTableWidget>(3, 2);
    grid->setHorizontalHeaderLabels({"姓名", "金额"});
    const char* rows[][2] = {{"李,四", "300.00"}, {"张三", "100.00"}, {"王\"五\"", "50.00"}};
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 2; ++c) grid->setItem(r, c, new QTableWidgetItem(QString::fromUtf8(rows[r][c])));
  }
  void TearDown() override { ResetSystemParams(); }
  std::unique_ptr<QTableWidget> grid;
  his::testing::RecordingPresenter presenter;
};

TEST_F(ReportExportWindowTest, ThePreviewSavesTheRowsShownAsCsvTextOrItsOwnFile) {
  TDbGridEhFilter filter(grid.get());
  // Column 1 must lie between 60 and 1000, so 300.00 and 100.00 stay and 50.00 goes.
  filter.addCondition({1, {}, FilterKind::Float, "60", "1000"});  // 王"五" is filtered out
  TFormRpPreview* preview = PrintGridReport([&](TfrmMZSF_PreviewSFRBB& f) {
    f.lblSFY = "王收费";
    f.qrlbHJJE00_L.clear();
    f.qrlbHJJE00_V.clear();
    BuildQuickRepFromGridEh(grid.get(), f, "市一院住院病人预交金信息列表");
  });
  ASSERT_NE(preview, nullptr);
  QTemporaryDir dir;
  QString name;
  // The chooser captures `name` by reference, so a new path assigned before a click sends the same
  // preview to another file.
  preview->SetFileChooser([&](bool) { return name; });
  name = dir.filePath("list.csv");
  preview->SpeedButton1Click();
  const QString csv = QString::fromUtf8(ReadAll(name).mid(3));
  EXPECT_TRUE(csv.startsWith("市一院住院病人预交金信息列表\r\n姓名,金额\r\n\"李,四\",300.00\r\n张三,100.00\r\n")) << csv.toStdString();
  EXPECT_FALSE(csv.contains("五"));
  EXPECT_TRUE(csv.contains("制表人:王收费\r\n"));
  name = dir.filePath("list.txt");
  preview->SpeedButton1Click();
  const QString text = QString::fromUtf8(ReadAll(name).mid(3));
  EXPECT_TRUE(text.contains("李,四  300.00\r\n")) << text.toStdString();
  name = dir.filePath("list");
  preview->SpeedButton1Click();
  // A name without an extension gets ".QR" appended, and the file must load again as a prepared
  // report.
  EXPECT_TRUE(LoadPreparedReport(name + ".QR").has_value());
  EXPECT_EQ(presenter.texts(), (QStringList{"存盘成功!", "存盘成功!", "存盘成功!"}));
  presenter.clear();
  name = dir.filePath("no/such/list.csv");
  preview->SpeedButton1Click();
  EXPECT_EQ(presenter.texts(), QStringList{"存盘失败!请稍后重试!"});
  delete preview;
}

TEST_F(ReportExportWindowTest, TheDepartmentIncomeLayoutPrintsItsTitleAndFooterLine) {
  TFormRpPreview* preview =
      PrintGridOnKSSRLayout(grid.get(), "市一院住院科室收入表", "统计时间:2026-12-01 至 2026-12-15", "制表人: 王收费");
  ASSERT_NE(preview, nullptr);
  const PreparedPage& page = preview->Pages().pages.at(0);
  ASSERT_NE(page.find("QrbTitle"), nullptr);
  EXPECT_EQ(page.find("QrbTitle")->text, "市一院住院科室收入表");
  EXPECT_EQ(page.find("QrbTitle")->size, 12);
  EXPECT_EQ(page.find("QrlFooter")->text, "制表人: 王收费");
  EXPECT_EQ(page.find("lblYY")->text, "统计时间:2026-12-01 至 2026-12-15");
  EXPECT_EQ(page.find("QRLabel8"), nullptr);  // the unit is blanked
  EXPECT_EQ(page.find("qrlbZGYS")->text, "1");
  const QStringList texts = page.texts();
  // The list is searched for a whole text, so the footer "制表人: 王收费" does not count as a match.
  EXPECT_FALSE(texts.contains("制表人:"));  // no signature labels of the generic form
  EXPECT_TRUE(texts.contains("王\"五\""));
  QTemporaryDir dir;
  preview->SetFileChooser([&](bool) { return dir.filePath("kssr.csv"); });
  preview->SpeedButton1Click();
  const QString csv = QString::fromUtf8(ReadAll(dir.filePath("kssr.csv")).mid(3));
  EXPECT_TRUE(csv.contains("\"王\"\"五\"\"\",50.00\r\n")) << csv.toStdString();
  EXPECT_TRUE(csv.endsWith("制表人: 王收费\r\n"));
  EXPECT_EQ(presenter.texts(), QStringList{"存盘成功!"});
  presenter.clear();
  delete preview;
  // A grid without columns gives an empty layout, no failure.
  QTableWidget empty;
  TFormRpPreview* bare = PrintGridOnKSSRLayout(&empty, "t", "", "");
  ASSERT_NE(bare, nullptr);
  EXPECT_TRUE(presenter.texts().isEmpty());
  delete bare;
}

}  // namespace
}  // namespace his::printing
