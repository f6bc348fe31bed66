// The spreadsheet reports defined in the database: a report read by its
// name, its parameters (a number outside the slots refused), its template
// written as a bare file name only, and the rendering: rows from the first
// data row and column with the data row's formats, "[名称]" replaced in the
// title rows (left of the data kept; a parameter hiding a built-in name),
// the footnotes moved below the data and merged, the shown columns, no rows,
// "临时医嘱单"'s beds and order groups, and a second rendering identical.
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/session/session_state.h"
#include "report_framework/database_report_form.h"
#include "report_framework/database_report_service.h"
#include "testing/db_fixture.h"
#include "testing/hostile_sql.h"

namespace his::report_framework {
namespace {

using printing::BorderStyle;
using printing::Workbook;

class DatabaseReportTest : public his::testing::DbTest {
 protected:
  // Titles in rows 1 to 3, the data row 4 from column 2, footnotes between the markers.
  static Workbook Template() {
    Workbook t;
    t.cell(1, 1).text = QStringLiteral("[医院名称]");
    t.cell(1, 2).text = QStringLiteral("[医院名称]在院病人");
    t.cell(2, 2).text = QStringLiteral("日期:[开始日期] 制表:[制表人]");
    t.cell(3, 2).text = QStringLiteral("病区");
    t.cell(3, 3).text = QStringLiteral("人数");
    printing::Cell& ward = t.cell(4, 2);
    ward.left = ward.right = ward.top = ward.bottom = BorderStyle::Thin;
    printing::Cell& count = t.cell(4, 3);
    count.format.bold = true;
    count.format.hAlign = printing::CellHAlign::Right;
    t.setRowHeight(4, 360);
    t.cell(5, 2).text = QStringLiteral("{起始注脚}");
    t.cell(6, 2).text = QStringLiteral("注: 截至[报表日期]");
    t.setRowHeight(6, 420);
    t.cell(7, 2).text = QStringLiteral("{结束注脚}");
    t.maxRow = 7;
    t.maxCol = 3;
    return t;
  }
  static GridRowSet Rows() {
    return GridRowSet::FromTexts({"BMMC00", "RS", "BZ"}, {GridValueType::Text, GridValueType::Integer, GridValueType::Text},
                                 {{"内科病区", "12", "甲"}, {"外科病区", "8", "乙"}});
  }
  static std::vector<TConstParam> Placeholders(const QString& hospitalParam = {}) {
    ReportParamTable params;
    params[0] = {0, 0, QStringLiteral("开始日期"), QStringLiteral("DATETIME"), QStringLiteral("2026.12.01")};
    if (!hospitalParam.isEmpty()) params[1] = {1, 0, QStringLiteral("医院名称"), QStringLiteral("CHAR"), hospitalParam};
    return PlaceholderList(params, {{QStringLiteral("[医院名称]"), QStringLiteral("示范医院")},
                                    {QStringLiteral("[报表日期]"), QStringLiteral("2026.12.15")},
                                    {QStringLiteral("[制表人]"), QStringLiteral("张收费")}});
  }
};

TEST_P(DatabaseReportTest, RowsFillTheTemplateWithTitlesAndFootnotes) {
  const RenderOutcome out = RenderDatabaseReport(Template(), Rows(), QStringLiteral("在院病人"), 4, 2, 0, Placeholders());
  ASSERT_TRUE(out.error.isEmpty()) << out.error.toStdString();
  const Workbook& b = out.book;
  EXPECT_EQ(b.text(1, 1), QStringLiteral("[医院名称]"));  // left of the data: kept
  EXPECT_EQ(b.text(1, 2), QStringLiteral("示范医院在院病人"));
  EXPECT_EQ(b.text(2, 2), QStringLiteral("日期:2026.12.01 制表:张收费"));
  EXPECT_EQ(b.text(4, 2), QStringLiteral("内科病区"));
  EXPECT_EQ(b.text(5, 3), QStringLiteral("8"));
  EXPECT_TRUE(b.find(5, 3)->number);
  EXPECT_TRUE(b.find(5, 3)->format.bold);             // the data row's format on every record
  EXPECT_EQ(b.find(5, 2)->left, BorderStyle::Thin);  // and its borders
  EXPECT_EQ(b.text(4, 4), QStringLiteral("甲"));  // XSLS00 0: every field
  EXPECT_EQ(b.maxCol, 4);
  // The footnote below the data, in column 1, its placeholders replaced, merged across the data.
  EXPECT_EQ(out.lastRow, 6);
  EXPECT_EQ(b.text(6, 1), QStringLiteral("注: 截至2026.12.15"));
  EXPECT_EQ(b.rowHeight(6), 420);
  ASSERT_TRUE(b.mergedAt(6, 3).has_value());
  EXPECT_EQ(b.fixedRows, 3);
  EXPECT_EQ(b.printArea.row2, 6);
  // Rendering again gives the same sheet.
  const RenderOutcome again = RenderDatabaseReport(Template(), Rows(), QStringLiteral("在院病人"), 4, 2, 0, Placeholders());
  for (int r = 1; r <= 7; ++r)
    for (int c = 1; c <= 4; ++c) EXPECT_EQ(again.book.text(r, c), b.text(r, c)) << r << "," << c;
}

TEST_P(DatabaseReportTest, ColumnsShownNoRowsAndAParameterHidingABuiltIn) {
  struct Case {
    int shown, maxCol;
  };
  for (const Case& c : {Case{0, 4}, Case{2, 3}, Case{5, 4}}) {
    const RenderOutcome out = RenderDatabaseReport(Template(), Rows(), QStringLiteral("在院病人"), 4, 2, c.shown, Placeholders());
    EXPECT_EQ(out.book.maxCol, c.maxCol) << c.shown;
  }
  const RenderOutcome hidden =
      RenderDatabaseReport(Template(), Rows(), QStringLiteral("在院病人"), 4, 2, 2, Placeholders(QStringLiteral("第二分院")));
  EXPECT_EQ(hidden.book.text(1, 2), QStringLiteral("第二分院在院病人"));
  const GridRowSet none = GridRowSet::FromTexts({"BMMC00"}, {GridValueType::Text}, {});
  const RenderOutcome empty = RenderDatabaseReport(Template(), none, QStringLiteral("在院病人"), 4, 2, 0, Placeholders());
  EXPECT_EQ(empty.error, QStringLiteral("没有您要的统计结果！"));
  EXPECT_EQ(empty.book.text(1, 2), QStringLiteral("[医院名称]在院病人"));  // the template as loaded
  // Past column 50: refused naming the report.
  const RenderOutcome wide = RenderDatabaseReport(Template(), Rows(), QStringLiteral("在院病人"), 4, 49, 0, Placeholders());
  EXPECT_TRUE(wide.error.contains(QStringLiteral("在院病人"))) << wide.error.toStdString();
}

TEST_P(DatabaseReportTest, TemporaryOrdersShowABedOnceAndRuleEachGroup) {
  Workbook t;
  t.cell(1, 1).text = QStringLiteral("临时医嘱单");
  const GridRowSet rows = GridRowSet::FromTexts(
      {"CWH000", "XM0000", "ID0000", "YZNR00", "YZNR01"}, std::vector<GridValueType>(5, GridValueType::Text),
      {{"01", "王小明", "7", "血常规", "st"}, {"01", "王小明", "7", "尿常规", "st"}, {"02", "李红", "8", "胸片", "st"}});
  const RenderOutcome out = RenderDatabaseReport(t, rows, QStringLiteral("临时医嘱单"), 2, 1, 0, {});
  ASSERT_TRUE(out.error.isEmpty());
  const Workbook& b = out.book;
  EXPECT_EQ(b.text(2, 1), QStringLiteral("01"));
  EXPECT_EQ(b.text(3, 1), QString());  // the same bed: bed and name once
  EXPECT_EQ(b.text(3, 2), QString());
  EXPECT_EQ(b.text(4, 2), QStringLiteral("李红"));
  EXPECT_EQ(b.find(2, 4)->top, BorderStyle::Thin);  // a new order group
  EXPECT_EQ(b.find(3, 4)->top, BorderStyle::None);
  EXPECT_EQ(b.find(4, 5)->top, BorderStyle::Thin);
  EXPECT_EQ(b.find(3, 4)->left, BorderStyle::Thin);
  EXPECT_EQ(b.find(3, 5)->right, BorderStyle::Thin);
  EXPECT_EQ(b.find(3, 5)->left, BorderStyle::None);
}

TEST_P(DatabaseReportTest, AReportByNameItsParametersAndItsTemplateFile) {
  db().exec("insert into XT_BBMC00 (BBXH00, BBMC00, BBMB00, MBMC00, XSSJY0, QSHS00, QSLS00, XSLS00, SYBZ00)"
            " values (7, '在院病人  ', :b, 'TEST.VTS', 'select 1 from DUAL', 4, 2, 0, '1')",
            {{":b", QByteArray("VTS-bytes")}});
  db().exec("insert into XT_BBCS00 (BBXH00, BBCSXH, CSMC00, CSLX00, MRZ000) values (7, 1, '开始日期', 'DATETIME', '')");
  db().commit();
  const auto report = ReadDatabaseReport(db(), QStringLiteral("在院病人"));
  ASSERT_TRUE(report.has_value());
  EXPECT_EQ(report->number, 7);
  EXPECT_EQ(report->firstRow, 4);
  EXPECT_FALSE(ReadDatabaseReport(db(), QStringLiteral("在院病人' or '1'='1")).has_value());
  ASSERT_EQ(ReadReportParams(db(), 7, report->name).size(), 1u);
  db().exec("insert into XT_BBCS00 (BBXH00, BBCSXH, CSMC00, CSLX00) values (7, 21, '多余', 'CHAR')");
  db().commit();
  EXPECT_THROW(ReadReportParams(db(), 7, report->name), std::invalid_argument);

  QTemporaryDir dir;
  QString why;
  const auto path = WriteReportTemplate(dir.path(), *report, &why);
  ASSERT_TRUE(path.has_value()) << why.toStdString();
  EXPECT_TRUE(path->endsWith(QStringLiteral("Templet/TEST.VTS")));
  QFile written(*path);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.readAll(), QByteArray("VTS-bytes"));
  for (const char* bad : {"../TEST.VTS", "sub/TEST.VTS", "C:TEST.VTS", ""}) {
    DatabaseReport r = *report;
    r.templateFile = QString::fromLatin1(bad);
    EXPECT_FALSE(WriteReportTemplate(dir.path(), r, &why).has_value()) << bad;
  }
  // The built-ins take the server's date.
  InitReportSession(db(), QStringLiteral("示范医院"), QStringLiteral("张收费"));
  ASSERT_EQ(ConstParams().size(), 4u);
  EXPECT_EQ(ConstParams()[1].value, db().serverNow().toString(QStringLiteral("yyyy.MM.dd")));
}

HIS_INSTANTIATE_DB_TEST(DatabaseReportTest);

}  // namespace
}  // namespace his::report_framework

namespace his::report_framework {
namespace {

// The parameter form and the viewer on a stored report: dates normalised and
// checked, numbers refused unless digits, the list's default, 确定 twice
// showing the report twice; the viewer rendering the stored template with
// the slots' values and again identically; an unknown name refused.
class DatabaseReportWindowsTest : public his::testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    his::testing::ensureApplication();
    Workbook t;
    t.cell(1, 1).text = QStringLiteral("科室一览 [开始日期]");
    t.cell(2, 1).text = QStringLiteral("名称");
    t.cell(2, 2).text = QStringLiteral("编号");
    t.cell(4, 1).text = QStringLiteral("{起始注脚}");
    t.cell(5, 1).text = QStringLiteral("制表人:[制表人]");
    t.cell(6, 1).text = QStringLiteral("{结束注脚}");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.VTS"));
    ASSERT_TRUE(t.save(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    db().exec("insert into XT_BBMC00 (BBXH00, BBMC00, BBMB00, MBMC00, XSSJY0, QSHS00, QSLS00, XSLS00, SYBZ00)"
              " values (9, '科室一览', :b, 'KSYL.VTS', 'select BMMC00, BMBH00 from BM_BMBM00 order by BMBH00', 3, 1, 0, '1')",
              {{":b", f.readAll()}});
    // A date type stored in lower case is still a date edit, and checked as one.
    db().exec("insert into XT_BBCS00 (BBXH00, BBCSXH, CSMC00, CSLX00, MRZ000) values (9, 1, '开始日期', 'datetime', '')");
    db().exec("insert into XT_BBCS00 (BBXH00, BBCSXH, CSMC00, CSLX00, MRZ000) values (9, 2, '数量', 'NUMBER', '5')");
    db().exec("insert into XT_BBCS00 (BBXH00, BBCSXH, CSMC00, CSLX00, MRZ000, SFGL00, XSZDDM, SJLY00) values"
              " (9, 3, '科室', 'CHAR', '没有的科室', '1', 'BMMC00', 'select BMMC00 from BM_BMBM00 order by BMBH00')");
    db().commit();
    Session().OperatorName = QStringLiteral("张收费");
  }
};

TEST_P(DatabaseReportWindowsTest, TheParameterFormChecksAndTheViewerRenders) {
  InitReportSession(db(), QStringLiteral("示范医院"), QStringLiteral("张收费"));
  ReportParams() = ReportParamTable();
  TfrmParamForm form(db(), QStringLiteral("科室一览"));
  QStringList shown;
  form.SetViewer([&](const QString& name) { shown << name; });
  ASSERT_TRUE(form.LoadReport());
  auto* date = qobject_cast<QLineEdit*>(form.Control(1));
  auto* number = qobject_cast<QLineEdit*>(form.Control(2));
  auto* list = qobject_cast<QComboBox*>(form.Control(3));
  ASSERT_TRUE(date && number && list);
  EXPECT_EQ(date->objectName(), QStringLiteral("DATETIME_1"));
  EXPECT_EQ(list->currentIndex(), 0);  // the default is not among the items: the first
  struct Case {
    const char *date, *number;
    bool accepted;
    const char* message;
  };
  for (const Case& c : {Case{"2026.1.5", "1.5", false, "数量输入非法数字！"}, Case{"2026.1.5", "-1", false, "数量输入非法数字！"},
                        Case{"2026.1.5", "", false, "数量输入非法数字！"}, Case{"2026.13.40", "3", false, "开始日期输入有误(非法日期)！"},
                        Case{"2026.1.5", "3", true, nullptr}}) {
    messages.clear();
    date->setText(QString::fromLatin1(c.date));
    number->setText(QString::fromLatin1(c.number));
    const int before = shown.size();
    form.btnYesClick();
    EXPECT_EQ(shown.size() > before, c.accepted) << c.date << "/" << c.number;
    if (c.message) EXPECT_TRUE(messages.sawText(QString::fromUtf8(c.message))) << messages.texts().join('|').toStdString();
  }
  EXPECT_EQ(ReportParams()[1].value, QStringLiteral("2026.01.05"));
  form.btnYesClick();
  EXPECT_EQ(shown.size(), 2);  // shown again, the form still open

  // The viewer: the template with the rows from row 3, the slots' values and the built-ins.
  ReportInfo().name = QStringLiteral("科室一览");
  TfrmShowReport viewer(db());
  viewer.BuildWorkbook();
  const Workbook first = viewer.Book();
  EXPECT_EQ(first.text(1, 1), QStringLiteral("科室一览 2026.01.05"));
  const QString firstWard = db().scalar("select BMMC00 from BM_BMBM00 order by BMBH00").toString().trimmed();
  EXPECT_EQ(first.text(3, 1), firstWard);
  const int wards = db().scalar("select count(*) from BM_BMBM00").toInt();
  EXPECT_EQ(first.text(3 + wards, 1), QStringLiteral("制表人:张收费"));
  viewer.BuildWorkbook();  // 重新统计
  for (int r = 1; r <= first.maxRow; ++r)
    for (int c = 1; c <= first.maxCol; ++c) EXPECT_EQ(viewer.Book().text(r, c), first.text(r, c));
  EXPECT_TRUE(messages.shown.isEmpty() || !messages.sawText(QStringLiteral("出错")));

  messages.clear();
  EXPECT_FALSE(OpenReportByName(db(), QStringLiteral("没有这张报表")));
  EXPECT_TRUE(messages.sawText(QStringLiteral("无此报表，请退出！")));
}

// The report's stored SQL reads and nothing else: the viewer fills no rows
// from a hostile text and leaves no trace.
TEST_P(DatabaseReportWindowsTest, TheViewersStoredSqlCanOnlyRead) {
  InitReportSession(db(), QStringLiteral("示范医院"), QStringLiteral("张收费"));
  ReportParams() = ReportParamTable();
  const QString before = his::testing::HostileTraces(db());
  for (const his::testing::HostileSql& c : his::testing::HostileStoredSql(engine())) {
    SCOPED_TRACE(c.name);
    db().exec("update XT_BBMC00 set XSSJY0 = :s where BBXH00 = 9", {{":s", c.sql}});
    db().commit();
    ReportInfo().name = QStringLiteral("科室一览");
    TfrmShowReport viewer(db());
    viewer.BuildWorkbook();
    EXPECT_EQ(his::testing::HostileTraces(db()).toStdString(), before.toStdString());
  }
}

HIS_INSTANTIATE_DB_TEST(DatabaseReportWindowsTest);

}  // namespace
}  // namespace his::report_framework
