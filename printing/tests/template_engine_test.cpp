// The print template model, its variables and expressions, the stored SQL it
// runs read-only with binds, and the pages it draws.
#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "printing/templates/template_model.h"
#include "printing/templates/template_render.h"
#include "printing/templates/template_sql.h"
#include "printing/tests/template_test_support.h"
#include "testing/db_fixture.h"
#include "testing/hostile_sql.h"

namespace his::printing {
namespace {

using testing::ColSpec;
using testing::GridSpec;
using testing::TemplateSeed;

class TemplateEngineTest : public his::testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    his::testing::ensureApplication();
  }
  std::unique_ptr<TPrintTemplate> load(int id, const TemplateParamDialog& dialog = {}) {
    db().commit();
    auto t = std::make_unique<TPrintTemplate>(db());
    t->session = {QStringLiteral("张收费"), QStringLiteral("住院处"), QStringLiteral("Quenhale"), 1001, 12};
    t->today = [] { return QDate(2026, 3, 5); };
    t->paramDialog = dialog;
    loaded = t->LoadTemplate(QStringLiteral("5"), id);
    return t;
  }
  static QStringList allTexts(const PreparedReport& r) {
    QStringList out;
    for (const PreparedPage& p : r.pages) out << p.texts();
    return out;
  }
  static int lines(const PreparedPage& p) {
    return int(std::count_if(p.items.begin(), p.items.end(), [](const PreparedItem& i) { return i.kind == PreparedKind::Line; }));
  }
  bool loaded = false;
};

TEST_P(TemplateEngineTest, VariablesGiveDatesSessionValuesPagesAndChoices) {
  testing::CreateTemplateRows(db(), 41);
  TemplateSeed s(db(), 7);
  s.header("住院日报", "");
  GridSpec g;
  g.sql = "select * from TPL_ROWS order by NO";
  g.height = 20 * 50 + 60;  // twenty rows a page below one caption row
  s.grid(1, g);
  s.col(1, {0, "序号", "NO"});
  s.param(1, 1, "科室", 0, 0);
  auto t = load(7, [](TemplateParamRequest& r) {
    (*r.params)[0].param.displayText = QStringLiteral("内科");
    return true;
  });
  ASSERT_TRUE(loaded) << t->loadError.toStdString();
  EXPECT_EQ(t->rowsPerPage, 20);
  struct Case {
    const char* name;
    const char* value;
  };
  const Case cases[] = {
      {"XT_DAY-1", "2026年03月04日"}, {"XT_DATE+7", "2026.03.12"}, {"XT_DAY+0", ""},     {"XT_DAY+X", ""},
      {"xt_ygmc", "张收费"},         {"XT_YGXM", "张收费"},        {"XT_BMMC", "住院处"}, {"XT_BMBM", "12"},
      {"XT_HOSNAME", "Quenhale"},    {"XT_YGBM", "1001"},         {"cs_科室", "内科"},   {"CS_病区", ""},
      {"XT_TOTALPAGE", "共3页"},     {"XT_", ""},                 {"DY_1", ""},          {"ZZ_DAY", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(t->EvalSystemVariable(QString::fromUtf8(c.name)), QString::fromUtf8(c.value)) << c.name;
  EXPECT_EQ(t->EvalSystemVariable("XT_TIME+1").size(), 8);  // the time now: no day offset for a time
  EXPECT_EQ(t->EvalSystemVariable("XT_PAGE"), QStringLiteral("第1页"));
  EXPECT_EQ(t->EvalSystemVariable("XT_PAGE"), QStringLiteral("第2页"));
  t->printValues = QStringList{QStringLiteral("甲  "), QString()};
  EXPECT_EQ(t->EvalSystemVariable("DY_1"), QStringLiteral("甲"));
  // Without a grid data set there are no pages to count.
  t->gridData.close();
  EXPECT_EQ(t->EvalSystemVariable("XT_TOTALPAGE"), QStringLiteral("共0页"));
}

TEST_P(TemplateEngineTest, ExpressionsHonourOneOperatorKind) {
  TPrintTemplate t(db());
  TemplateDataSet d;
  d.open(GridRowSet::FromTexts({"A", "B", "Z", "T", "W"},
                               {GridValueType::Real, GridValueType::Real, GridValueType::Real, GridValueType::Text,
                                GridValueType::Text},
                               {{"12.5", "2.25", "0", "  王明  ", "   "}}));
  struct Case {
    const char* expression;
    const char* value;
  };
  const Case cases[] = {
      {"A+B", "14.75"},          {"A + B", "0"},  // blanks make the terms name no field
      {"A+B*Z", "12.5"},         {"A-B", "10.25"}, {"-A", "-12.5"},  {"A*B", "28.125"}, {"A/B", "5.56"},
      {"A/Z", "12.5"},           // a zero divisor is skipped
      {"A/T", "12.5"},           // a text divisor counts 1
      {"T||'元'", "王明'元'"},   {"2026/03/05", "1"},  // a date written with slashes is a division
      {"T", "  王明"},           {"W", ""},         {"1", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(t.EvalExpression(d, QString::fromUtf8(c.expression)), QString::fromUtf8(c.value)) << c.expression;
  EXPECT_EQ(RoundTwoEven(0.125), 0.12);
  EXPECT_EQ(RoundTwoEven(0.135), 0.14);
}

TEST_P(TemplateEngineTest, StoredSqlBindsEveryParameterAndRunsReadOnly) {
  testing::CreateTemplateRows(db(), 5);
  db().exec("update TPL_ROWS set NAME = 'O''Brien' where NO = 3");
  db().commit();
  auto param = [](const char* name, int valueType, const QString& value) {
    TSqlParamList p;
    p.param.name = QString::fromUtf8(name);
    p.param.valueType = valueType;
    p.param.sqlValue = value;
    return p;
  };
  // Names that begin one another and Chinese names; a ":name" in a literal stays text.
  const std::vector<TSqlParamList> params = {param("NO", 1, "2"), param("NOMAX", 1, "4"), param("名称", 0, "O'Brien"),
                                             param("组", 2, "G0")};
  const BoundSql b = BindTemplateSql(
      "select NAME, ':NO' T from TPL_ROWS where NO >= :NO and NO <= :NOMAX and GRP = :组 -- :名称\n order by NO", params);
  EXPECT_EQ(b.sql, QStringLiteral("select NAME, ':NO' T from TPL_ROWS where NO >= :tp1 and NO <= :tp2 and GRP = :tp3 -- :名称\n order by NO"));
  ASSERT_EQ(b.binds.size(), 3u);
  EXPECT_EQ(b.binds[0].second.typeId(), QMetaType::LongLong);
  EXPECT_EQ(b.binds[2].second.typeId(), QMetaType::QString);
  EXPECT_EQ(RunStoredSelect(db(), "select NAME from TPL_ROWS where NO >= :NO and NO <= :NOMAX", params).rowCount(), 3);
  // A typed quote is a value to find, not SQL.
  const GridRowSet quoted = RunStoredSelect(db(), "select NO from TPL_ROWS where NAME = :名称", params);
  ASSERT_EQ(quoted.rowCount(), 1);
  EXPECT_EQ(quoted.text(0, 0), QStringLiteral("3"));
  // A number parameter holding no number is refused, naming it.
  try {
    RunStoredSelect(db(), "select * from TPL_ROWS where NO = :NO", {param("NO", 1, "1 or 1=1")});
    ADD_FAILURE() << "a text passed for a number";
  } catch (const TemplateSqlError& e) {
    EXPECT_TRUE(e.text().contains(QStringLiteral("NO"))) << e.text().toStdString();
  }
  // Stored text cannot write, whatever it says: a statement that is no query
  // is refused before it runs, and a query that writes is refused by the
  // connection.
  for (const char* write : {"delete from TPL_ROWS", "update TPL_ROWS set NAME = 'x'", "insert into TPL_ROWS (NO) values (9)"})
    EXPECT_THROW(RunStoredSelect(db(), QString::fromLatin1(write)), TemplateSqlError) << write;
  EXPECT_THROW(RunStoredSelect(db(), "with X as (select 1 N from DUAL) delete from TPL_ROWS"), DbError);
  EXPECT_THROW(RunStoredSelect(db(), " ( with X as (select 1 N from DUAL) update TPL_ROWS set NAME = 'x')"), DbError);
  EXPECT_EQ(db().scalar("select count(*) from TPL_ROWS where NAME <> 'x'").toInt(), 5);
}

// Whatever a stored text says, the read changes nothing: each hostile text is
// refused or runs without a trace, read afterwards on the session's own
// connection; a value that looks like SQL stays a value.
TEST_P(TemplateEngineTest, StoredSqlCanOnlyRead) {
  db().commit();
  const QString before = his::testing::HostileTraces(db());
  for (const his::testing::HostileSql& c : his::testing::HostileStoredSql(engine())) {
    SCOPED_TRACE(c.name);
    try {
      RunStoredSelect(db(), c.sql);
    } catch (const std::exception&) {
    }
    EXPECT_EQ(his::testing::HostileTraces(db()).toStdString(), before.toStdString());
  }
  // The same through a template's main text: refused or read, nothing kept.
  int id = 90;
  for (const his::testing::HostileSql& c : his::testing::HostileStoredSql(engine())) {
    SCOPED_TRACE(std::string("template: ") + c.name);
    TemplateSeed seed(db(), ++id);
    seed.header("敌意语句", c.sql);
    db().commit();
    load(id);
    EXPECT_EQ(his::testing::HostileTraces(db()).toStdString(), before.toStdString());
  }
  // The splitter's reading matches the server's: the first refusal names the text as several.
  try {
    RunStoredSelect(db(), his::testing::HostileStoredSql(engine()).front().sql);
    ADD_FAILURE() << "several statements ran";
  } catch (const DbError& e) {
    EXPECT_TRUE(e.text().contains(QStringLiteral("holds several"))) << e.text().toStdString();
  }
  // Values are parameters: a value holding SQL is compared, never run.
  testing::CreateTemplateRows(db(), 3);
  db().commit();
  TSqlParamList name;
  name.param.name = QStringLiteral("名称");
  name.param.valueType = 0;
  name.param.sqlValue = QStringLiteral("x'; delete from TPL_ROWS; --");
  EXPECT_EQ(RunStoredSelect(db(), "select NO from TPL_ROWS where NAME = :名称 or 1 = 0", {name}).rowCount(), 0);
  // A parameter whose place gives it no type is read as text.
  const GridRowSet bare = RunStoredSelect(db(), "select :名称 as V from DUAL", {name});
  ASSERT_EQ(bare.rowCount(), 1);
  EXPECT_EQ(bare.text(0, 0), name.param.sqlValue);
  // The server nests comments: a name inside a nested one is no parameter.
  if (engine() == Engine::PostgreSQL) {
    EXPECT_EQ(RunStoredSelect(db(), "select NO from TPL_ROWS /* /* */ :名称 */ where NO = 1", {name}).rowCount(), 1);
  }
  EXPECT_EQ(db().scalar("select count(*) from TPL_ROWS").toInt(), 3);
}

TEST_P(TemplateEngineTest, LoadingReadsParametersCaptionsFootersAndRefusesBadColumns) {
  testing::CreateTemplateRows(db(), 3);
  TemplateSeed s(db(), 8);
  s.header("参数表", "select count(*) N from TPL_ROWS where NO <= :上限");
  s.param(2, 1, "上限", 1, 1);
  s.param(1, 5, "上限", 1, 1);  // the same name twice: the least sequence wins
  s.param(3, 1, "XT_DATE", 0, 0);
  GridSpec g;
  g.sql = "select * from TPL_ROWS order by NO";
  s.grid(1, g);
  GridSpec second = g;
  second.sql = "select * from TPL_NOWHERE";  // a later grid's text is never run
  s.grid(2, second);
  s.col(1, {0, "金额|本期", "AMOUNT", 300, 1, 0, 2, "小计|合计|总"});
  s.col(1, {1, "名称", "NAME", 300, 0, 2, 0, "页"});
  int dialogs = 0;
  auto t = load(8, [&](TemplateParamRequest& r) {
    ++dialogs;
    EXPECT_EQ(r.params->size(), 2u);
    EXPECT_EQ(r.params->at(0).sequence, 1);
    EXPECT_EQ(r.params->at(0).paramId, 5);
    (*r.params)[0].param.sqlValue = QStringLiteral("2");
    return true;
  });
  ASSERT_TRUE(loaded) << t->loadError.toStdString();
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(t->params[1].param.sqlValue, QStringLiteral("2026.03.05"));
  ASSERT_TRUE(t->mainData.isOpen());
  EXPECT_EQ(t->mainData.text("N"), QStringLiteral("2"));
  EXPECT_TRUE(t->refusedSql.isEmpty());
  ASSERT_EQ(t->grids.size(), 2u);
  const TxxGrid& grid = t->grids.front();
  ASSERT_EQ(grid.levels(), 2);
  EXPECT_EQ(grid.cols[1].heads[0].text, QStringLiteral("名称"));
  EXPECT_EQ(grid.cols[1].heads[1].text, QStringLiteral("名称"));  // repeated downwards
  EXPECT_EQ(grid.cols[0].page.text, QStringLiteral("小计"));
  EXPECT_EQ(grid.cols[0].total.text, QStringLiteral("合计|总"));
  EXPECT_EQ(grid.cols[1].total.text, QStringLiteral("页"));
  EXPECT_TRUE(grid.hasPageFooter);
  EXPECT_TRUE(grid.hasTotalFooter);

  // Cancelled: no load.
  t = load(8, [](TemplateParamRequest&) { return false; });
  EXPECT_FALSE(loaded);
  EXPECT_TRUE(t->cancelled);

  // Only "XT" names: no dialog; "xt_" in lower case still asks.
  TemplateSeed xt(db(), 9);
  xt.header("系统参数", "select :XT_DATE D from DUAL");
  xt.param(1, 1, "XT_DATE", 0, 0);
  dialogs = 0;
  t = load(9, [&](TemplateParamRequest&) { return ++dialogs > 0; });
  EXPECT_TRUE(loaded);
  EXPECT_EQ(dialogs, 0);
  EXPECT_EQ(t->mainData.text("D"), QStringLiteral("2026.03.05"));
  db().exec("update t_sqlparams set F_ParamName = 'xt_date' where F_TEMPID = '9'");
  load(9, [&](TemplateParamRequest&) { return ++dialogs > 0; });
  EXPECT_EQ(dialogs, 1);

  // A refused main text is said and noted; the load goes on.
  TemplateSeed bad(db(), 10);
  bad.header("坏语句", "select * from NO_SUCH_TABLE");
  t = load(10);
  EXPECT_TRUE(loaded);
  EXPECT_EQ(t->refusedSql.size(), 1);
  EXPECT_TRUE(messages.sawText(QStringLiteral("无效的SQL语句：select * from NO_SUCH_TABLE")));

  // Column ids out of range or repeated refuse the template, naming it.
  for (const int id : {5, 0}) {
    TemplateSeed cols(db(), 11 + id);
    cols.header("列号", "");
    cols.grid(1, g);
    cols.col(1, {0, "甲", "NO"});
    cols.col(1, {id, "乙", "NAME"});
    t = load(11 + id);
    EXPECT_FALSE(loaded);
    EXPECT_TRUE(t->loadError.contains(QString::number(11 + id))) << t->loadError.toStdString();
  }

  // Caller's data: no parameters read, no stored text run.
  TemplateSeed caller(db(), 20);
  caller.header("调用方数据", "select * from NO_SUCH_TABLE", 1);
  caller.param(1, 1, "上限", 1, 1);
  t = load(20, [&](TemplateParamRequest&) { return ++dialogs > 0; });
  EXPECT_TRUE(loaded);
  EXPECT_TRUE(t->params.empty());
  EXPECT_FALSE(t->mainData.isOpen());
  EXPECT_TRUE(t->refusedSql.isEmpty());
}

TEST_P(TemplateEngineTest, GridPagesCarryRowsFootersAndLines) {
  testing::CreateTemplateRows(db(), 30, 4);
  TemplateSeed s(db(), 30);
  s.header("明细", "");
  s.label(1, "明细表", "", 100, 100, 1000, 80, "10", 16);
  s.label(2, "", "XT_PAGE", 1300, 115, 400, 50);  // 15 apart: one title with the name
  s.label(3, "", "XT_DATE", 100, 225, 600, 50);   // 25 further: a title of its own
  GridSpec g;
  g.sql = "select * from TPL_ROWS order by NO";
  g.height = 60 + 12 * 50;
  g.interval = 5;
  s.grid(1, g);
  s.col(1, {0, "分组|打印横线", "GRP", 100, 0, 0, 0, "", "0"});
  s.col(1, {1, "序号", "NO", 300, 1, 2, 1, "行数"});
  s.col(1, {2, "金额", "AMOUNT", 300, 1, 2, 2, "金额"});
  auto t = load(30);
  ASSERT_TRUE(loaded);
  TemplateRenderer r(*t);
  r.exportSheet = true;
  r.RenderTemplate();
  // Twelve rows of a page hold eleven detail rows and the page footer.
  ASSERT_EQ(r.pageCount(), 3);
  const QStringList p1 = r.report.pages[0].texts();
  EXPECT_TRUE(p1.contains(QStringLiteral("行1")) == false);
  EXPECT_TRUE(p1.contains(QStringLiteral("1.5")));
  EXPECT_TRUE(p1.contains(QStringLiteral("第1页")));
  EXPECT_TRUE(r.report.pages[1].texts().contains(QStringLiteral("第2页")));
  // The last page: its rows, the page footer (count and sum of the page), then the totals.
  const QStringList last = r.report.pages.back().texts();
  EXPECT_TRUE(last.contains(QStringLiteral("30.5")));
  EXPECT_TRUE(last.contains(QStringLiteral("480")));  // 1.5 + ... + 30.5
  EXPECT_TRUE(last.contains(QStringLiteral("30")));   // rows in all
  // A column's rule runs down the page as one line, not one a row: on page 1
  // the column rules cover the eleven detail rows without a gap.
  {
    std::vector<QRectF> rules;
    for (const PreparedItem& it : r.report.pages[0].items)
      if (it.kind == PreparedKind::Line && it.rect.left() == it.rect.right())
        rules.push_back(it.rect);
    ASSERT_FALSE(rules.empty());
    double longest = 0;
    for (const QRectF& rule : rules) longest = std::max(longest, rule.height());
    EXPECT_GE(longest * 10, 11 * 50);  // the eleven detail rows at least
  }
  // Titles: the two labels 15 apart are one, the date its own.
  ASSERT_EQ(r.titles.size(), 2u);
  EXPECT_TRUE(r.titles[0].text.startsWith(QStringLiteral("明细表    第")));
  EXPECT_EQ(r.titles[1].text, QStringLiteral("2026.03.05"));
  // The export sheet: per page the titles, the caption row and the rows.
  EXPECT_EQ(r.sheet.text(3, 1), QStringLiteral("序号"));
  EXPECT_EQ(r.sheet.text(4, 2), QStringLiteral("1.5"));
  EXPECT_EQ(r.sheet.text(1, 1).left(3), QStringLiteral("明细表"));
}

// The export sheet filled without painting walks the rows the pages do: the
// same captions, rows (a wrapped one among them), page and total footers and
// titles above and below the grid, page after page and slice after slice.
TEST_P(TemplateEngineTest, SheetWithoutPagesEqualsTheSheetDrawnWithThem) {
  testing::CreateTemplateRows(db(), 30, 4);
  db().exec("update TPL_ROWS set NAME = :n where NO = 7", {{":n", QString(60, QChar(0x957F))}});
  TemplateSeed s(db(), 34);
  s.header("明细", "");
  s.label(1, "明细表", "", 100, 100, 1000, 80, "1", 16);
  s.label(2, "", "XT_PAGE", 1300, 115, 400, 50);
  s.label(3, "制表人", "", 100, 1200, 600, 50);  // under the grid
  GridSpec g;
  g.sql = "select * from TPL_ROWS order by NO";
  g.height = 60 + 12 * 50;
  g.width = 1000;  // the group column goes to a slice of its own
  s.grid(1, g);
  s.col(1, {0, "序号", "NO", 200, 1, 2, 1, "行数", "1", "1"});
  s.col(1, {1, "项目|名称", "NAME", 400, 0, 0, 0, "本页小计|合计"});
  s.col(1, {2, "项目|金额", "AMOUNT", 300, 1, 2, 2, "金额"});
  s.col(1, {3, "分组|打印横线", "GRP", 300});
  QTemporaryDir dir;
  QByteArray files[2];
  for (const bool paint : {true, false}) {
    auto t = load(34);
    ASSERT_TRUE(loaded);
    TemplateRenderer r(*t);
    r.exportSheet = true;
    r.paintPages = paint;
    r.RenderTemplate();
    size_t items = 0;
    for (const PreparedPage& p : r.report.pages) items += p.items.size();
    EXPECT_EQ(items > 0, paint);
    EXPECT_GE(r.pageCount(), 4);  // three bands of rows, each in two slices
    EXPECT_GT(r.sheet.maxRow, 30);
    const QString path = dir.filePath(paint ? "painted.vts" : "sheet.vts");
    ASSERT_TRUE(r.sheet.save(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    files[paint ? 0 : 1] = f.readAll();
  }
  EXPECT_EQ(files[0], files[1]);
}

TEST_P(TemplateEngineTest, IntervalLinesFillAndWrappedCells) {
  testing::CreateTemplateRows(db(), 3);
  db().exec("update TPL_ROWS set NAME = :n where NO = 2", {{":n", QString(60, QChar(0x957F))}});
  TemplateSeed s(db(), 31);
  s.header("填满", "");
  GridSpec g;
  g.sql = "select * from TPL_ROWS order by NO";
  g.height = 60 + 10 * 50;
  g.fillAll = "1";
  g.hline = "1";
  g.vline = "0";
  s.grid(1, g);
  s.col(1, {0, "名称", "NAME", 400});
  auto t = load(31);
  ASSERT_TRUE(loaded);
  TemplateRenderer r(*t);
  r.RenderTemplate();
  ASSERT_EQ(r.pageCount(), 1);
  const PreparedPage& page = r.report.pages[0];
  // The long name wraps: its row is taller than a plain row.
  const PreparedItem* wrapped = nullptr;
  for (const PreparedItem& i : page.items)
    if (i.text.startsWith(QChar(0x957F))) wrapped = &i;
  ASSERT_NE(wrapped, nullptr);
  EXPECT_GT(wrapped->rect.height(), 5.0);
  // Empty ruled rows fill the grid to its bottom: a line under each.
  int across = 0;
  for (const PreparedItem& i : page.items)
    if (i.kind == PreparedKind::Line && i.rect.height() == 0 && i.rect.width() > 30) ++across;
  EXPECT_GE(across, 8);
}

TEST_P(TemplateEngineTest, MultiUpCellsTakeEveryRow) {
  testing::CreateTemplateRows(db(), 30);
  TemplateSeed s(db(), 32);
  s.header("标签", "", 1, 1, 3, 8, 0, 2100, 2960);
  s.edit(1, "NAME", 10, 10, 600, 50);
  db().commit();
  TPrintTemplate t(db());
  {
    QSqlQuery q = db().select("select * from TPL_ROWS order by NO");
    t.mainData.open(GridRowSet::FromQuery(q));
  }
  ASSERT_TRUE(t.LoadTemplate("5", 32));
  TemplateRenderer r(t);
  r.SetupPage();
  r.BeginDoc();
  int col = 0, row = 0;
  for (t.mainData.first(); !t.mainData.eof(); t.mainData.next()) r.DrawRecordPages(col, row);
  ASSERT_EQ(r.pageCount(), 2);
  EXPECT_EQ(r.report.pages[0].texts().size(), 24);
  EXPECT_EQ(r.report.pages[1].texts().size(), 6);
  EXPECT_EQ(r.report.pages[0].texts().at(3), QStringLiteral("行4"));  // row by row: the second cell row begins with 4
  const PreparedItem* fourth = nullptr;
  for (const PreparedItem& i : r.report.pages[0].items)
    if (i.text == QStringLiteral("行4")) fourth = &i;
  ASSERT_NE(fourth, nullptr);
  EXPECT_NEAR(fourth->rect.x(), 1.0, 0.01);
  EXPECT_NEAR(fourth->rect.y(), 296.0 / 8 + 1.0, 0.01);
  EXPECT_EQ(r.report.pages[1].texts().front(), QStringLiteral("行25"));
}

TEST_P(TemplateEngineTest, CaptionsMergeAndWideGridsRepeatRowsOnEverySlice) {
  testing::CreateTemplateRows(db(), 3);
  TemplateSeed s(db(), 33);
  s.header("宽表", "");
  GridSpec g;
  g.sql = "select * from TPL_ROWS order by NO";
  g.width = 900;
  s.grid(1, g);
  s.col(1, {0, "序号", "NO", 200, 0, 0, 0, "", "1", "1"});
  s.col(1, {1, "项目|名称", "NAME", 300});
  s.col(1, {2, "项目|金额", "AMOUNT", 300});
  s.col(1, {3, "分组", "GRP", 300});
  auto t = load(33);
  ASSERT_TRUE(loaded);
  TemplateRenderer r(*t);
  r.RenderTemplate();
  QStringList all = allTexts(r.report);
  // "项目" once, merged over its two columns; the group column on a slice of its own.
  EXPECT_EQ(all.count(QStringLiteral("项目")), 1);
  EXPECT_EQ(r.pageCount(), 2);
  // Every cell is drawn: each row's name, amount and group appear.
  for (const char* v : {"行1", "行2", "行3", "1.5", "2.5", "3.5", "G0"})
    EXPECT_TRUE(all.contains(QString::fromUtf8(v))) << v;
  // The fixed number column repeats with the rows on every slice.
  EXPECT_EQ(all.count(QStringLiteral("1")), r.pageCount());
  EXPECT_GE(r.pageCount(), 2);
}

TEST_P(TemplateEngineTest, FooterExpressionsWorkOnRunningValues) {
  TPrintTemplate t(db());
  TemplateRenderer r(t);
  TxxGrid g;
  TxxGridCol a, b, c;
  a.field = "A";
  a.dataType = 2;
  a.page.sum = 10.005;
  b.field = "B";
  b.dataType = 1;
  b.page.count = 4;
  c.field = "C";
  c.page.text = "  元 ";
  g.cols = {a, b, c};
  EXPECT_EQ(r.EvalFooterExpression(g, "A+B", FooterKind2::Page), QStringLiteral("14"));
  EXPECT_EQ(r.EvalFooterExpression(g, "A/B", FooterKind2::Page), QStringLiteral("2.5"));
  EXPECT_EQ(r.EvalFooterExpression(g, "b||c", FooterKind2::Page), QStringLiteral("4元"));
  EXPECT_EQ(r.EvalFooterExpression(g, "C", FooterKind2::Page), QStringLiteral("  元"));
  EXPECT_EQ(r.EvalFooterExpression(g, "D", FooterKind2::Page), QString());
}

HIS_INSTANTIATE_DB_TEST(TemplateEngineTest);

}  // namespace
}  // namespace his::printing
