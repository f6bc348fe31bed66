// The grid printer: the workbook built from a list's grid (rows by title and
// subtitle, hidden columns, alignment by grid kind, sums and footers, the
// failures), the ".VTS" file, the printed pages and the window's commands.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <memory>

#include "core/messages/messages.h"
#include "printing/print_grid_form.h"
#include "printing/print_grid_service.h"
#include "testing/db_fixture.h"
#include "testing/recording_presenter.h"

namespace his::printing {
namespace {

// Builds a shown 80-pixel column in a 10-point font unless the caller says otherwise. Tests count
// on these defaults, so changing them moves the expected widths and alignments.
GridColumn Col(const QString& title, int width = 80, bool visible = true) {
  GridColumn c;
  c.title = title;
  c.widthPx = width;
  c.visible = visible;
  c.fontSize = 10;
  return c;
}

// Takes the grid by value: passing a named snapshot copies it, so a test can alter that snapshot
// afterwards and build from it again.
GridData Data(GridSnapshot grid, const QString& title = {}, const QString& subtitle = {},
              const QString& footer1 = {}, const QString& footer2 = {}) {
  GridData d;
  d.grid = std::move(grid);
  d.title = title;
  d.subtitle = subtitle;
  d.footer1 = footer1;
  d.footer2 = footer2;
  return d;
}

// Record i holds 病人i and i times 10, so the second record reads 病人2 and 20. With 0 rows only the
// headings remain, which is the no-records case.
GridSnapshot TwoColumns(int rows) {
  GridSnapshot g;
  g.columns = {Col("姓名"), Col("金额")};
  for (int i = 1; i <= rows; ++i) g.rows.push_back({QString("病人%1").arg(i), QString::number(i * 10)});
  return g;
}

// Title and subtitle take a row each only when they have text, and the rest moves up. With both,
// the heading is row 3 and the two records are rows 4 and 5; with neither, the heading is row 1.
TEST(GridPrinterBuild, HeadingRowFollowsTitleAndSubtitle) {
  struct Case {
    const char* name;
    QString title, subtitle;
    int heading;
  };
  const Case cases[] = {
      {"title and subtitle", "演示医院收费表", "统计时间:2026-03-01 至 2026-03-05", 3},
      {"title only", "演示医院收费表", "", 2},
      {"neither", "", "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Workbook book;
    ASSERT_EQ(BuildWorkbook(Data(TwoColumns(2), c.title, c.subtitle), &book, {}).status, BuildStatus::Built);
    EXPECT_EQ(book.text(c.heading, 1), "姓名");
    EXPECT_TRUE(book.format(c.heading, 1).bold);
    EXPECT_EQ(book.text(c.heading + 1, 1), "病人1");
    EXPECT_EQ(book.text(c.heading + 2, 2), "20");
    // The rows down to the heading are both frozen on screen and repeated in print, so these two
    // values must move together with the heading row.
    EXPECT_EQ(book.fixedRows, c.heading);
    EXPECT_EQ(book.printTitleLast, c.heading);
    // One spare row, 2 twips high, after the last record.
    EXPECT_EQ(book.maxRow, c.heading + 3);
    EXPECT_EQ(book.rowHeight(book.maxRow), 2);
    EXPECT_EQ(book.maxCol, 2);
    if (!c.title.isEmpty()) {
      EXPECT_EQ(book.text(1, 1), c.title);
      EXPECT_EQ(book.format(1, 1).fontSize, 16);
      // Cell (1, 2) belonging to a merge shows that the title spans both columns.
      ASSERT_TRUE(book.mergedAt(1, 2));
    }
    if (!c.subtitle.isEmpty()) {
      EXPECT_EQ(book.text(2, 1), c.subtitle);
      EXPECT_EQ(book.format(2, 1).hAlign, CellHAlign::Left);
    }
  }
}

// A hidden column keeps its number, so 姓名 is still column 3, but neither its heading nor its
// values are copied into the workbook. That keeps the hidden values out of the printed pages too.
TEST(GridPrinterBuild, HiddenColumnsKeepTheirPlaceWithWidthZero) {
  GridSnapshot g;
  g.columns = {Col("住院号", 100), Col("内部号", 60, false), Col("姓名", 50)};
  g.rows = {{"A1", "secret-9", "张三"}};
  Workbook book;
  ASSERT_EQ(BuildWorkbook(Data(g, "标题"), &book, {}).status, BuildStatus::Built);
  // Widths are converted at 38 units a pixel: 100 pixels give 3800 and 50 give 1900. The hidden
  // column's 60 pixels would give 2280, but it gets 0.
  EXPECT_EQ(book.colWidth(1), 3800);
  EXPECT_EQ(book.colWidth(2), 0);
  EXPECT_EQ(book.colWidth(3), 1900);
  EXPECT_EQ(book.text(2, 2), "");
  EXPECT_EQ(book.text(3, 2), "");
  EXPECT_EQ(book.text(3, 3), "张三");
  // The page size is in millimetres, here A4 upright.
  const PreparedReport pages = LayOutWorkbook(book, QSizeF(210, 297));
  ASSERT_EQ(pages.pages.size(), 1u);
  const QStringList texts = pages.pages[0].texts();
  EXPECT_TRUE(texts.contains("张三"));
  EXPECT_FALSE(texts.contains("secret-9"));
  EXPECT_FALSE(texts.contains("内部号"));
}

TEST(GridPrinterBuild, NumbersAlignRightOnlyInAnExtendedGrid) {
  // The flag says whether the text counts as numeric. The test is looser than parsing a number:
  // "1-2" and an empty text count, while a comma or a letter rules the text out.
  const std::pair<QString, bool> texts[] = {{"12.50", true}, {"-3", true},     {"1-2", true},
                                            {"", true},      {"12,50", false}, {"abc", false}};
  for (GridKind kind : {GridKind::Extended, GridKind::Plain}) {
    GridSnapshot g;
    g.kind = kind;
    g.columns = {Col("值")};
    // The padding checks that values are trimmed before they are stored and before their alignment
    // is chosen.
    for (const auto& t : texts) g.rows.push_back({"  " + t.first + " "});
    Workbook book;
    ASSERT_EQ(BuildWorkbook(Data(g), &book, {}).status, BuildStatus::Built);
    // Without title and subtitle the heading is row 1, so records start at row 2.
    int row = 2;
    for (const auto& [text, numeric] : texts) {
      SCOPED_TRACE(text.toStdString());
      EXPECT_EQ(book.text(row, 1), text);  // trimmed
      const bool right = kind == GridKind::Extended && numeric;
      EXPECT_EQ(book.format(row, 1).hAlign, right ? CellHAlign::Right : CellHAlign::Left);
      ++row;
    }
  }
}

// The sums row follows each column's footer kind: a static text is copied, Sum and Count take
// their figures from the grid's sums, and a field value leaves the cell empty.
TEST(GridPrinterBuild, SumsRowThenNonBlankFootersAndNeverTheFurtherTexts) {
  GridSnapshot g;
  g.columns = {Col("名称"), Col("金额"), Col("笔数"), Col("备注")};
  g.columns[0].footer = FooterKind::StaticText;
  g.columns[0].footerText = "合计";
  g.columns[1].footer = FooterKind::Sum;
  g.columns[2].footer = FooterKind::Count;
  g.columns[3].footer = FooterKind::FieldValue;
  g.rows = {{"a", "100.25", "1", "x"}, {"b", "200.30", "1", "y"}};
  g.sumListActive = true;
  // There are two entries for four columns, because only the Sum and Count columns use one, in
  // column order. They agree with the records: 100.25 + 200.30 = 300.55, and 2 records.
  g.sums = {"300.55", "2"};
  GridData d = Data(g, "标题", "", "   ", "制表人: 王收费");
  d.text6 = "第六个";
  d.text7 = "第七个";
  Workbook book;
  ASSERT_EQ(BuildWorkbook(d, &book, {}).status, BuildStatus::Built);
  // Heading row 2, records 3 and 4, sums 5; the blank first footer is left out.
  EXPECT_EQ(book.text(5, 1), "合计");
  EXPECT_EQ(book.text(5, 2), "300.55");
  EXPECT_EQ(book.text(5, 3), "2");
  EXPECT_EQ(book.text(5, 4), "");
  for (int c = 1; c <= 4; ++c) EXPECT_EQ(book.format(5, c).hAlign, CellHAlign::Right);
  EXPECT_EQ(book.text(6, 1), "制表人: 王收费");
  // The footer is merged as far as the last column, 4.
  ASSERT_TRUE(book.mergedAt(6, 4));
  // Footer row 6 plus the spare row below it.
  EXPECT_EQ(book.maxRow, 7);
  // Searches the whole sheet, because text6 and text7 travel with the data but must not be printed
  // in any cell.
  for (int r = 1; r <= book.maxRow; ++r)
    for (int c = 1; c <= book.maxCol; ++c) {
      EXPECT_NE(book.text(r, c), "第六个");
      EXPECT_NE(book.text(r, c), "第七个");
    }
  // A plain grid has no sums row even with a sum list.
  g.kind = GridKind::Plain;
  Workbook plain;
  BuildWorkbook(Data(g, "标题", "", "制表人: 王收费"), &plain, {});
  // Title 1, heading 2 and records 3 and 4 put the footer at row 5; a sums row would have pushed
  // it to 6.
  EXPECT_EQ(plain.text(5, 1), "制表人: 王收费");
}

TEST(GridPrinterBuild, WhatStopsTheBuild) {
  Workbook book;
  // A leftover cell shows that the build empties the workbook it is given even when it then stops
  // for want of a grid.
  book.cell(9, 9).text = "stale";
  GridData none;
  EXPECT_EQ(BuildWorkbook(none, &book, {}).status, BuildStatus::NoGrid);
  EXPECT_EQ(book.maxRow, 0);
  EXPECT_EQ(book.text(9, 9), "");

  GridSnapshot other = TwoColumns(1);
  other.kind = GridKind::Other;
  EXPECT_EQ(BuildWorkbook(Data(other, "标题"), &book, {}).status, BuildStatus::UnknownGrid);

  // No records: title and heading are built, nothing below.
  EXPECT_EQ(BuildWorkbook(Data(TwoColumns(0), "标题", "副标题"), &book, {}).status, BuildStatus::NoRows);
  EXPECT_EQ(book.text(1, 1), "标题");
  EXPECT_EQ(book.text(3, 2), "金额");
  // Title, subtitle and heading are the three rows. The spare row is added only when there are
  // records.
  EXPECT_EQ(book.maxRow, 3);

  QTemporaryDir dir;
  QFile broken(dir.filePath("F1Book.vts"));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("not a workbook");
  // Closing flushes the text to disk, so the build that follows reads the damaged template and not
  // an empty file.
  broken.close();
  // The third argument is the directory in which F1Book.vts is looked for. A template that is
  // there but cannot be read stops the build with an error text.
  const BuildResult r = BuildWorkbook(Data(TwoColumns(1), "标题"), &book, dir.path());
  EXPECT_EQ(r.status, BuildStatus::TemplateFailed);
  EXPECT_FALSE(r.error.isEmpty());

  // A readable template is the start of the workbook: what the build does
  // not set (here italics) stays as the template has it.
  Workbook templ;
  // Row 3 is the first record, below title and heading. Only column 1 is made italic, so column 2
  // serves as the comparison.
  templ.cell(3, 1).format.italic = true;
  ASSERT_TRUE(templ.save(dir.filePath("F1Book.vts")));
  ASSERT_EQ(BuildWorkbook(Data(TwoColumns(1), "标题"), &book, dir.path()).status, BuildStatus::Built);
  EXPECT_TRUE(book.format(3, 1).italic);
  EXPECT_FALSE(book.format(3, 2).italic);
  EXPECT_EQ(book.text(3, 1), "病人1");
}

// Removing the spare row must be repeatable: if the second call cut another row, the footer would
// be missing from the second file.
TEST(GridPrinterBuild, SavingTwiceDropsTheSpareRowOnce) {
  QTemporaryDir dir;
  Workbook book;
  BuildWorkbook(Data(TwoColumns(2), "标题", "", "制表人: 王收费"), &book, {});
  // Title 1, heading 2, records 3 and 4, then the footer; the spare row is 6 until it is removed.
  const int footerRow = 5;
  ASSERT_EQ(book.text(footerRow, 1), "制表人: 王收费");
  ASSERT_EQ(book.maxRow, footerRow + 1);
  book.removeSpareRow();
  ASSERT_TRUE(book.save(dir.filePath("a.VTS")));
  book.removeSpareRow();
  ASSERT_TRUE(book.save(dir.filePath("b.VTS")));
  QString error;
  const std::optional<Workbook> loaded = Workbook::load(dir.filePath("b.VTS"), &error);
  ASSERT_TRUE(loaded) << error.toStdString();
  EXPECT_EQ(loaded->maxRow, footerRow);
  EXPECT_EQ(loaded->text(footerRow, 1), "制表人: 王收费");
  EXPECT_EQ(loaded->rowHeight(footerRow), book.rowHeight(footerRow));
  EXPECT_TRUE(loaded->mergedAt(1, 2));
  // Borders, like merges and row heights, have to survive the round trip through the file.
  EXPECT_EQ(loaded->find(3, 1)->left, BorderStyle::Thin);
  // The error argument may be left out; a missing file then simply gives an empty result.
  EXPECT_FALSE(Workbook::load(dir.filePath("missing.VTS")));
}

TEST(GridPrinterPages, TitleAndHeadingOnEveryPageEachRecordOnce) {
  Workbook book;
  BuildWorkbook(Data(TwoColumns(150), "演示医院收费表", "统计时间:2026-03-05", "制表人: 王收费"), &book, {});
  const PreparedReport report = LayOutWorkbook(book, QSizeF(210, 297));
  ASSERT_GT(report.pages.size(), 1u);
  QStringList all;
  for (const PreparedPage& page : report.pages) {
    const QStringList texts = page.texts();
    EXPECT_TRUE(texts.contains("演示医院收费表"));
    EXPECT_TRUE(texts.contains("姓名"));
    all << texts;
  }
  // The list counts whole entries, so 病人1 is not also found in 病人10. A count of 1 rules out both a
  // record lost at a page break and one printed on two pages.
  for (int i = 1; i <= 150; ++i) EXPECT_EQ(all.count(QString("病人%1").arg(i)), 1) << i;
  EXPECT_EQ(all.count("制表人: 王收费"), 1);
}

// Thirty columns of 120 pixels make 3600 pixels, far more than the page takes, so the layout has
// to shrink them instead of letting them run off the right.
TEST(GridPrinterPages, AWideGridIsScaledToThePage) {
  GridSnapshot g;
  for (int i = 0; i < 30; ++i) g.columns.push_back(Col(QString("列%1").arg(i), 120));
  g.rows.push_back(QStringList());
  for (int i = 0; i < 30; ++i) g.rows[0] << QString::number(i);
  Workbook book;
  BuildWorkbook(Data(g), &book, {});
  const PreparedReport report = LayOutWorkbook(book, QSizeF(210, 297));
  ASSERT_FALSE(report.pages.empty());
  // Items must end by 200 mm on the 210 mm page; the extra 0.01 allows for rounding.
  for (const PreparedItem& item : report.pages[0].items) EXPECT_LE(item.rect.right(), 200.01);
}

TEST(GridPrinterCommands, BordersOfARange) {
  Workbook book;
  // Top, left, bottom, right: rows 2 to 3 and columns 2 to 4. Cell (2, 2) is thus the top left
  // corner and (3, 4) the bottom right.
  const CellRange r{2, 2, 3, 4};
  // The first style goes to the outline and the second to the edges between cells, so the right
  // side of (2, 2) is an inner edge and gets the thin line.
  SetBorders(book, r, BorderStyle::Double, BorderStyle::Thin);
  EXPECT_EQ(book.find(2, 2)->left, BorderStyle::Double);
  EXPECT_EQ(book.find(2, 2)->top, BorderStyle::Double);
  EXPECT_EQ(book.find(2, 2)->right, BorderStyle::Thin);
  EXPECT_EQ(book.find(3, 4)->bottom, BorderStyle::Double);
  EXPECT_EQ(book.find(3, 3)->top, BorderStyle::Thin);
  // The outline alone leaves the inner edges as they are.
  SetBorders(book, r, BorderStyle::Thin, std::nullopt);
  EXPECT_EQ(book.find(2, 2)->left, BorderStyle::Thin);
  EXPECT_EQ(book.find(2, 2)->right, BorderStyle::Thin);
  // None is a style to be written and clears the inner edges, whereas nullopt means leave alone,
  // so the outline keeps its thin line.
  SetBorders(book, r, std::nullopt, BorderStyle::None);
  EXPECT_EQ(book.find(2, 3)->left, BorderStyle::None);
  EXPECT_EQ(book.find(2, 2)->left, BorderStyle::Thin);
  SetBorders(book, r, BorderStyle::None, BorderStyle::None);
  EXPECT_EQ(book.find(3, 4)->bottom, BorderStyle::None);
}

// The format acts when the text is displayed and the stored text stays as it was. So each case
// starts from 1234.5 again, and formats do not pile up from one pass to the next.
TEST(GridPrinterCommands, NumberFormatsChangeOnlyHowNumbersShow) {
  Workbook book;
  book.cell(1, 1).text = "1234.5";
  book.cell(1, 2).text = "-0.25";
  book.cell(1, 3).text = "张三";
  // Percent multiplies by 100 and groups no thousands: 1234.5 shows as 123450.00%. Currency puts
  // the minus before the sign, and a text that is no number shows unchanged in each format.
  const std::pair<CellNumberFormat, QStringList> cases[] = {
      {CellNumberFormat::General, {"1234.5", "-0.25", "张三"}},
      {CellNumberFormat::Currency, {"¥1,234.50", "-¥0.25", "张三"}},
      {CellNumberFormat::Fixed, {"1,234.50", "-0.25", "张三"}},
      {CellNumberFormat::Percent, {"123450.00%", "-25.00%", "张三"}},
  };
  for (const auto& [format, shown] : cases) {
    ChangeFormat(book, {1, 1, 1, 3}, [&](CellFormat& f) { f.number = format; });
    EXPECT_EQ(QStringList({book.displayText(1, 1), book.displayText(1, 2), book.displayText(1, 3)}), shown);
    EXPECT_EQ(book.text(1, 1), "1234.5");
  }
}

// Drives the real window over a three-column list whose middle column is hidden. Messages go to a
// recorder, so a notice is noted for the test to check.
class GridPrinterWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    his::testing::ensureApplication();
    SetMessagePresenter(&messages);
    view = std::make_unique<QTableView>();
    model.setHorizontalHeaderLabels({"住院号", "内部号", "金额"});
    view->setModel(&model);
    view->setColumnHidden(1, true);
  }
  // The presenter is a member of this fixture, so it has to be unregistered before the fixture
  // goes away, or later messages would reach a destroyed object.
  void TearDown() override {
    view.reset();
    SetMessagePresenter(nullptr);
  }
  void addRow(const QString& a, const QString& b, const QString& c) {
    model.appendRow({new QStandardItem(a), new QStandardItem(b), new QStandardItem(c)});
  }
  // Runs PrintGrid and hands the open window to `check`, then closes it.
  void printAndCheck(const std::function<void(TfrmPrintGrid&)>& check) {
    bool seen = false;
    // PrintGrid does not return while its window is open, so the check is queued beforehand and
    // runs from the window's own event loop.
    QTimer::singleShot(0, [&] {
      auto* w = qobject_cast<TfrmPrintGrid*>(QApplication::activeModalWidget());
      ASSERT_NE(w, nullptr);
      seen = true;
      check(*w);
      // Closing the window ends the modal loop and lets PrintGrid return; without it the test
      // would hang.
      w->ToolBtnExit->click();
    });
    PrintGrid(view.get(), "演示医院收费表", "统计时间:2026-03-05", "制表人: 王收费", {}, "六", "七");
    // Catches a PrintGrid that returned without opening its window, in which case the checks would
    // silently not have run.
    EXPECT_TRUE(seen);
  }
  his::testing::RecordingPresenter messages;
  QStandardItemModel model;
  std::unique_ptr<QTableView> view;  // made once the application exists
};

TEST_F(GridPrinterWindowTest, ShowsTheListAndFormatsTheSelection) {
  addRow("A1", "x", "12.50");
  addRow("A2", "y", "abc");
  printAndCheck([&](TfrmPrintGrid& w) {
    EXPECT_TRUE(w.windowTitle().isEmpty());
    EXPECT_EQ(w.Book().text(1, 1), "演示医院收费表");
    EXPECT_EQ(w.Book().text(3, 3), "金额");
    EXPECT_EQ(w.Book().text(4, 3), "12.50");
    // The list taken from a table view follows the extended grid's rule: 12.50 is set to the
    // right.
    EXPECT_EQ(w.Book().format(4, 3).hAlign, CellHAlign::Right);
    EXPECT_EQ(w.Book().text(4, 2), "");
    EXPECT_TRUE(w.F1Book1->isColumnHidden(1));
    // The workbook counts from 1 and the Qt model from 0, so workbook cell (4, 3) is index (3, 2).
    EXPECT_EQ(w.F1Book1->model()->index(3, 2).data().toString(), "12.50");
    // The title spans three columns, the hidden one included.
    EXPECT_EQ(w.F1Book1->columnSpan(0, 0), 3);
    // Tool bar alignment: wrap on, bottom.
    w.SelectRange({4, 1, 5, 3});
    w.ToolBtnCenter->click();
    EXPECT_EQ(w.Book().format(5, 3).hAlign, CellHAlign::Center);
    EXPECT_EQ(w.Book().format(5, 3).vAlign, CellVAlign::Bottom);
    EXPECT_TRUE(w.Book().format(5, 3).wrap);
    // Menu alignment keeps the other direction.
    w.AlignVertical(CellVAlign::Top);
    EXPECT_EQ(w.Book().format(5, 3).hAlign, CellHAlign::Center);
    EXPECT_EQ(w.Book().format(5, 3).vAlign, CellVAlign::Top);
    w.ToolBtnCurrency->click();
    EXPECT_EQ(w.F1Book1->model()->index(3, 2).data().toString(), "¥12.50");
    w.ToolBtnFillBorder->click();
    // Row 4 is the top of the selection, so its upper edge is outline and double; the edge towards
    // row 5 is inner and thin.
    EXPECT_EQ(w.Book().find(4, 1)->top, BorderStyle::Double);
    EXPECT_EQ(w.Book().find(4, 1)->bottom, BorderStyle::Thin);
    w.cmbScale->setCurrentText("200");
    // Setting the text in code does not emit activated, which Qt keeps for a user's choice, so the
    // signal is sent by hand.
    emit w.cmbScale->activated(w.cmbScale->currentIndex());
    EXPECT_EQ(w.Book().viewScale, 200);
    // Building again starts from the grid: the formats are gone.
    w.ToolBtnReply->click();
    EXPECT_EQ(w.Book().format(5, 3).hAlign, CellHAlign::Left);
    EXPECT_EQ(w.Book().format(4, 3).number, CellNumberFormat::General);
  });
  // The data of the last print can still be read after its window has closed.
  EXPECT_EQ(PrintGridData().text6, "六");
  EXPECT_EQ(PrintGridData().text7, "七");
  EXPECT_TRUE(messages.shown.isEmpty());
}

// A grid sized to its own font is narrower than its texts in the sheet's: the
// sheet still shows every heading and value whole, at any zoom.
TEST_F(GridPrinterWindowTest, EveryCellShowsItsTextWholeAtEachZoom) {
  addRow("0000000172", "x", "123456.78");
  addRow("市第一人民医院住院部", "y", "-317.40");
  // 24 pixels are too narrow for these texts, so the sheet must widen its columns and not take
  // over the list's widths.
  for (int c = 0; c < 3; ++c) view->setColumnWidth(c, 24);
  printAndCheck([&](TfrmPrintGrid& w) {
    // Qt's item delegate keeps this margin on both sides of a cell's text, so it has to come off
    // the column width.
    const int margin = w.F1Book1->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, w.F1Book1) + 1;
    for (int zoom : {100, 50, 200}) {
      w.SetScale(zoom);
      // Rows 3 to 5 are the heading and both records; column 2 is hidden and has no width to
      // measure.
      for (int r = 3; r <= 5; ++r)
        for (int c : {1, 3}) {
          const QModelIndex at = w.F1Book1->model()->index(r - 1, c - 1);
          const QString text = at.data().toString();
          const QFontMetrics metrics(at.data(Qt::FontRole).value<QFont>());
          const int room = w.F1Book1->columnWidth(c - 1) - 2 * margin;
          // elidedText returns the text unchanged only when it fits the room, so equality means
          // nothing was cut off.
          EXPECT_EQ(metrics.elidedText(text, Qt::ElideRight, room), text)
              << zoom << "% " << text.toStdString() << " in " << room << " px";
        }
    }
  });
}

TEST_F(GridPrinterWindowTest, AnEmptyListSaysSoAndKeepsTheHeading) {
  printAndCheck([&](TfrmPrintGrid& w) {
    EXPECT_EQ(messages.texts(), QStringList{"没有您要的统计结果！"});
    EXPECT_EQ(w.Book().text(3, 1), "住院号");
    // Title, subtitle and heading only: the footer handed to PrintGrid is left out when there are
    // no records.
    EXPECT_EQ(w.F1Book1->model()->rowCount(), 3);
  });
}

}  // namespace
}  // namespace his::printing
