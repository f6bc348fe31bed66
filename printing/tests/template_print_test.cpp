// The ways into print templates: the menu route with its parameter dialog
// and preview (page ranges, export), the print routines over a caller's
// rows, the front page and the ledger.
#include <QApplication>
#include <QDate>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "core/widgets/adv_controls.h"
#include "core/widgets/input_controls.h"
#include "core/widgets/lookup_edit.h"
#include "printing/templates/template_param_form.h"
#include "printing/templates/template_preview_form.h"
#include "printing/templates/template_print.h"
#include "printing/tests/template_test_support.h"
#include "printing/tests/xlsx_reader.h"
#include "testing/dialog_answerer.h"
#include "testing/db_fixture.h"

namespace his::printing {
namespace {

using his::testing::DialogAnswerer;
using testing::ColSpec;
using testing::GridSpec;
using testing::TemplateSeed;

// Fixture shared by the tests below. It keeps copies of the process-wide session and parameters,
// catches printed reports in a vector instead of sending them out, and answers modal dialogs from
// a queue, so calls that would wait for a user can run through.
class TemplatePrintTest : public his::testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    his::testing::ensureApplication();
    // Copied before the assignments below and before a test sets parameters, so TearDown can put
    // back exactly what was there.
    session_ = Session();
    params_ = Params();
    Session().OperatorName = QStringLiteral("张收费");
    Session().OperatorId = 1001;
    Session().SystemCode = QStringLiteral("5");
    // The empty string handed back stands for success, the same convention the print routines
    // follow when they return QString().
    SetTemplatePrintSink([this](const PreparedReport& r) {
      printed.push_back(r);
      return QString();
    });
  }
  void TearDown() override {
    answerer.stop();
    // The sink captures this fixture, so it has to go before the fixture is destroyed.
    SetTemplatePrintSink({});
    Session() = session_;
    Params() = params_;
    DbTest::TearDown();
  }
  // A list template of TPL_ROWS: 10 rows a page, a date, a list and a look-up parameter.
  void seedListTemplate(int id, int rows, int menuShow) {
    // The rows must exist before the grid's select can run; rows decides the page count, since
    // each page takes ten.
    testing::CreateTemplateRows(db(), rows);
    TemplateSeed s(db(), id);
    s.header(QStringLiteral("行清单"), QString(), 0, 0, 0, 0, menuShow);
    s.label(1, QStringLiteral("行清单"), QString(), 100, 100, 1000, 80, "1", 16);
    s.label(2, QString(), QStringLiteral("CS_日期"), 100, 250, 600, 50);
    GridSpec g;
    // The :起始 placeholder is filled from the parameter of the same name added below, so the two
    // names have to stay equal.
    g.sql = QStringLiteral("select * from TPL_ROWS where NO >= :起始 order by NO");
    // 60 plus ten rows of 50 gives 560, which is what limits a page to ten rows; changing it
    // shifts every page number the menu test expects.
    g.height = 60 + 10 * 50;
    s.grid(1, g);
    s.col(1, {0, QStringLiteral("序号"), QStringLiteral("NO"), 300, 1, 2, 1, QStringLiteral("行数")});
    s.col(1, {1, QStringLiteral("名称"), QStringLiteral("NAME"), 400});
    s.col(1, {2, QStringLiteral("金额"), QStringLiteral("AMOUNT"), 300, 1, 2, 2, QStringLiteral("金额")});
    s.param(1, 1, QStringLiteral("日期"), 4, 2);
    // Values stand before the double bar and their texts after it, paired by position: 从头 gives 1
    // and 从21起 gives 21. The first is the default, so accepting the dialog untouched selects from
    // row 1.
    s.param(2, 1, QStringLiteral("起始"), 3, 1, QStringLiteral("1|21||从头|从21起"));
    db().commit();
  }
  // Finds the open preview among the modal dialogs.
  static TFrm_Tpl_Preview* preview(QDialog* d) { return qobject_cast<TFrm_Tpl_Preview*>(d); }

  // The answerer's timer needs the application made first.
  struct AppFirst {
    AppFirst() { his::testing::ensureApplication(); }
  } appFirst_;
  // Members are constructed in declaration order, so appFirst_ has to stay above this one. SetUp
  // would be too late, because it runs after the whole fixture is constructed.
  DialogAnswerer answerer;
  // Grows by one entry for each report reaching the sink; a test that prints more than once clears
  // it in between.
  std::vector<PreparedReport> printed;
  SessionState session_;
  SystemParamValues params_;
};

// Runs the menu route twice, first cancelled and then accepted. Most of the second run's work
// happens inside the preview's handler, while ShowTemplateReport is still waiting on that dialog;
// results are stored in locals and checked after it returns.
TEST_P(TemplatePrintTest, MenuTemplateAsksThenPreviewsPrintsRangesAndExports) {
  seedListTemplate(41, 95, 1);  // 95 rows, 10 a page: 10 pages
  // Cancelled parameters: nothing shown.
  answerer.answer({DialogAnswerer::reject});
  EXPECT_FALSE(ShowTemplateReport(db(), 41));
  // A single title shows that the parameter dialog was the only one opened, so no preview followed
  // the cancel.
  EXPECT_EQ(answerer.titles, QStringList{QStringLiteral("行清单_参数")});
  EXPECT_TRUE(messages.shown.isEmpty());

  QTemporaryDir dir;
  const QString xlsx = dir.filePath(QStringLiteral("rows.xlsx"));
  struct Range {
    const char* text;
    int from, to;  // to < from: nothing printed
  };
  // With 10 pages, 5-12 is cut to 5-10, a missing start means page 1, an empty text means all
  // pages, and 0 is raised to 1. The pair 1, 0 is the marker the handler stores when the print
  // count did not move.
  const Range ranges[] = {{"5-12", 5, 10}, {"12-5", 1, 0}, {"-4", 1, 4}, {"", 1, 10}, {"0", 1, 1}, {"3", 3, 3}};
  int pages = 0;
  bool exportShown = false;
  std::vector<std::pair<int, int>> printedRanges;
  // Answers are used in order: the first accepts the parameter dialog with its defaults, the
  // second drives the preview.
  answerer.answer({DialogAnswerer::accept, [&](QDialog* d) {
                     TFrm_Tpl_Preview* w = preview(d);
                     ASSERT_NE(w, nullptr);
                     pages = w->PageCount();
                     exportShown = w->ExportVisible();
                     for (const Range& r : ranges) {
                       // The last printed range keeps its old value when nothing prints, so only a
                       // changed count tells that this range was printed.
                       const int before = w->PrintCount();
                       // The range dialog: choose the range and type it.
                       DialogAnswerer inner;
                       // The range dialog is modal and opens inside actPrintAllExecute, so its
                       // answer must be queued before that call.
                       inner.answer({[&](QDialog* rd) {
                         rd->findChild<QRadioButton*>(QStringLiteral("rbRange"))->setChecked(true);
                         rd->findChild<QLineEdit*>(QStringLiteral("edtPageRange"))->setText(QString::fromUtf8(r.text));
                         rd->accept();
                       }});
                       w->actPrintAllExecute(3);
                       inner.stop();
                       printedRanges.push_back(w->PrintCount() == before ? std::pair{1, 0}
                                                                         : std::pair{w->LastPrintedFrom(), w->LastPrintedTo()});
                     }
                     // No choice marked: nothing printed.
                     const int before = w->PrintCount();
                     DialogAnswerer none;
                     // Accepts the range dialog without touching a radio button.
                     none.answer({DialogAnswerer::accept});
                     w->actPrintAllExecute(3);
                     none.stop();
                     EXPECT_EQ(w->PrintCount(), before);
                     // Typed page numbers: 0 and letters go to page 1, beyond the end to the last.
                     w->EdtPage->setText(QStringLiteral("0"));
                     // With 5 the action goes to the page typed in EdtPage: here 0 becomes 1, and
                     // below 99 becomes 10.
                     w->actFirstExecute(5);
                     EXPECT_EQ(w->CurrentPage(), 1);
                     w->EdtPage->setText(QStringLiteral("99"));
                     w->actFirstExecute(5);
                     EXPECT_EQ(w->CurrentPage(), 10);
                     // Supplies the target path directly, so the export does not open a file
                     // dialog that nobody would answer.
                     w->SetFileChooser([&] { return xlsx; });
                     w->TlBtnExportClick();
                     // Closing the preview lets ShowTemplateReport return. It still returns true,
                     // because the result tells that the report was shown, not how the preview was
                     // closed.
                     d->reject();
                   }});
  EXPECT_TRUE(ShowTemplateReport(db(), 41));
  answerer.stop();
  EXPECT_EQ(pages, 10);
  EXPECT_TRUE(exportShown);
  // Asserted first, because the loop indexes both lists together.
  ASSERT_EQ(printedRanges.size(), std::size(ranges));
  for (size_t i = 0; i < printedRanges.size(); ++i) {
    EXPECT_EQ(printedRanges[i].first, ranges[i].from) << ranges[i].text;
    EXPECT_EQ(printedRanges[i].second, ranges[i].to) << ranges[i].text;
  }
  // The export read back: titles, captions and the rows of every page.
  const testing::XlsxSheet sheet = testing::ReadXlsx(xlsx);
  ASSERT_TRUE(sheet.ok);
  EXPECT_EQ(sheet.text("A1"), QStringLiteral("行清单"));
  // The title is in row 1, the captions are in row 3 and the data starts in row 4.
  EXPECT_EQ(sheet.text("A3"), QStringLiteral("序号"));
  EXPECT_EQ(sheet.text("B4"), QStringLiteral("行1"));
  // Numbers of the rows are numbers in the sheet; texts stay texts.
  EXPECT_TRUE(sheet.cells.value("A4").number);
  EXPECT_FALSE(sheet.cells.value("B4").number);
  EXPECT_TRUE(sheet.cells.value("C4").number) << sheet.text("C4").toStdString();
  EXPECT_EQ(sheet.text("C4").toDouble(), 1.5);
  bool last = false;
  // Row 95 is searched for by text, so the check does not depend on its place in the sheet. It
  // comes from page 10 while B4 comes from page 1, so the export covers more than the page on
  // view.
  for (const testing::XlsxCell& c : sheet.cells) last = last || c.text == QStringLiteral("行95");
  EXPECT_TRUE(last);
  EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('|').toStdString();
}

// Builds the parameter dialog directly, without showing it, to check layout, defaults and the
// values read back. Then it checks the default date against the system parameter and the choice
// among alternative selects.
TEST_P(TemplatePrintTest, ParameterDialogLaysOutDefaultsAndReadsValues) {
  db().exec("create table TPL_LIST (BM varchar(10), MC varchar(20), PY varchar(10), WB varchar(10))");
  db().exec("insert into TPL_LIST values ('01', '内科', 'NK', 'MT')");
  db().commit();
  std::vector<TSqlParamList> params;
  // Each call appends one parameter, and its position is the index later used for Control() and
  // params.
  auto add = [&](const char* name, int edit, int value, const QString& combo = {}) {
    TSqlParamList p;
    p.param.name = QString::fromUtf8(name);
    p.param.editType = edit;
    p.param.valueType = value;
    p.param.comboStr = combo;
    params.push_back(p);
  };
  add("姓名", 0, 0);
  add("金额", 1, 1);
  // This list select gives the code first and the name second; the look-up select further down
  // gives the name first.
  add("科室", 2, 0, QStringLiteral("select BM, MC from TPL_LIST"));
  add("类别", 3, 0, QStringLiteral("1|2||甲|乙"));
  add("日期", 4, 2);
  add("XT_YGMC", 0, 0);  // a variable: no control
  add("时刻", 5, 0);
  add("医生", 6, 0, QStringLiteral("select MC, BM, PY, WB from TPL_LIST"));
  add("坏列表", 2, 0, QStringLiteral("select * from NO_SUCH"));
  // The first dialog is built with no system parameters loaded; the loop further down loads them
  // to test the date default.
  SysParams.reset();
  TFrm_Tpl_ParamValue d(db());
  d.BuildParamControls(params, 12);
  // Six single controls fill the first column; the seventh starts the second at 340.
  const int tops[] = {15, 51, 87, 123, 159, 195};
  // Tops go down in steps of 36 from 15. Index 5 is left out because a variable has no control;
  // the loop covers the first five entries, and index 6 is checked by its left edge.
  const int controls[] = {0, 1, 2, 3, 4, 6};
  for (int i = 0; i < 5; ++i) {
    ASSERT_NE(d.Control(controls[i]), nullptr) << i;
    EXPECT_EQ(d.Control(controls[i])->geometry().top(), tops[i]) << i;
  }
  // Control() is indexed by parameter, not by visible control, so a variable leaves a null at its
  // own place and the later indexes do not shift.
  EXPECT_EQ(d.Control(5), nullptr);
  EXPECT_EQ(d.Control(6)->geometry().left(), 2);  // the date-and-time pair sits 98 to the left of its column
  EXPECT_EQ(d.Control(7)->geometry().left(), 340);
  // A list select that fails is reported in a message and does not throw, so the other controls
  // are still built.
  EXPECT_TRUE(messages.sawText(QStringLiteral("无效的SQL语句：select * from NO_SUCH")));
  // The static casts here rely on the edit type given in add(): 0 and 1 make an edit, 4 a date
  // picker, 6 a look-up.
  static_cast<TCCAdvEdit*>(d.Control(0))->setText(QStringLiteral("O'Brien"));
  static_cast<TCCAdvEdit*>(d.Control(1))->setText(QStringLiteral("12.5"));
  static_cast<TCCAdvDatePicker*>(d.Control(4))->setDate(QDate(2026, 3, 4));
  d.ReadParamValues(params);
  EXPECT_EQ(params[0].param.sqlValue, QStringLiteral("O'Brien"));  // bound as it is: a quote is data
  EXPECT_EQ(params[1].param.sqlValue, QStringLiteral("12.5"));
  // Nobody chose anything in the two lists, so the first entry counts: the name is the display
  // text and the code is the SQL value.
  EXPECT_EQ(params[2].param.displayText, QStringLiteral("内科"));
  EXPECT_EQ(params[2].param.sqlValue, QStringLiteral("01"));
  EXPECT_EQ(params[3].param.sqlValue, QStringLiteral("1"));
  // A date has two forms, a readable one for display and eight digits for the select.
  EXPECT_EQ(params[4].param.displayText, QStringLiteral("2026年03月04日"));
  EXPECT_EQ(params[4].param.sqlValue, QStringLiteral("20260304"));
  EXPECT_TRUE(params[6].param.sqlValue.endsWith(QStringLiteral("00:00:00")));
  EXPECT_EQ(params[7].param.displayText, QString());  // an empty look-up
  // An empty look-up still yields a value to bind, 0, while its display text stays empty.
  EXPECT_EQ(params[7].param.sqlValue, QStringLiteral("0"));
  auto* lookup = static_cast<TInputEditBDE*>(d.Control(7));
  // The look-up's query settings are taken from the parameter's select: the table after from, and
  // PY from the third column.
  EXPECT_EQ(lookup->QueryOption.TableName, QStringLiteral("TPL_LIST"));
  EXPECT_EQ(lookup->QueryOption.InputFieldPYM, QStringLiteral("PY"));

  // Yesterday for a template listed in XT_ZDYBBMRRQWQYTDDBBID ("5" + id), today otherwise.
  struct Listed {
    const char* value;
    int days;
  };
  // The template id is 12 and the system code 5, so the entry sought is 512. 5120 contains those
  // digits but is not that entry, so the date stays today.
  for (const Listed& l : {Listed{"3,512,7", -1}, Listed{"5120", 0}, Listed{"-1", 0}}) {
    // Clears the row left by the previous round, so one value is in force each time.
    db().exec("delete from XT_XTCS00 where NAME00 = 'XT_ZDYBBMRRQWQYTDDBBID'");
    db().exec("insert into XT_XTCS00 (NAME00, VALUE0, SYXT00, YYID00) values "
              "('XT_ZDYBBMRRQWQYTDDBBID', :v, '999', '0')",
              {{":v", QString::fromLatin1(l.value)}});
    db().commit();
    // A fresh object is loaded after the commit, so each round works with the value just inserted.
    SysParams = std::make_unique<Tparameter>();
    SysParams->LoadParameter(QStringLiteral("5"));
    TFrm_Tpl_ParamValue dd(db());
    std::vector<TSqlParamList> one(1);
    one[0].param.name = QStringLiteral("日期");
    one[0].param.editType = 4;
    dd.BuildParamControls(one, 12);
    EXPECT_EQ(static_cast<TCCAdvDatePicker*>(dd.Control(0))->date(), QDate::currentDate().addDays(l.days)) << l.value;
  }
  // SysParams is global, so it is emptied here to keep the last round's setting out of later
  // tests.
  SysParams.reset();

  // The alternative texts: an empty entry, then the names; the empty one keeps the grid's own text.
  TemplateParamRequest request;
  std::vector<TSqlParamList> none;
  // The request only points at this vector, so it must live until the dialog call has returned.
  request.params = &none;
  request.templateName = QStringLiteral("报表");
  request.sqlList = {{QStringLiteral("按科室"), QStringLiteral("select 1 from DUAL")},
                     {QStringLiteral("按医生"), QStringLiteral("select 2 from DUAL")}};
  int items = 0;
  answerer.answer({[&](QDialog* dlg) {
    auto* box = dlg->findChild<TExpandComboBox*>(QStringLiteral("EcmbOtherSQLs"));
    items = box->count();
    // Index 0 is the empty entry, so index 2 is the second select of sqlList.
    box->setCurrentIndex(2);
    dlg->accept();
  }});
  ASSERT_TRUE(ShowTemplateParamDialog(db(), request));
  EXPECT_EQ(items, 3);
  EXPECT_EQ(request.alternativeSql, QStringLiteral("select 2 from DUAL"));
}

// Covers the routines that take the caller's own selects: one report from several master rows, a
// quote in a master value, and the two ways of failing.
TEST_P(TemplatePrintTest, PrintRoutinesDrawTheCallersRowsAndSayWhyNothingPrinted) {
  // Nine rows in three groups: rows 1 to 3 are G0, 4 to 6 are G1 and 7 to 9 are G2.
  testing::CreateTemplateRows(db(), 9, 3);
  TemplateSeed s(db(), 50);
  s.header(QStringLiteral("分组"), QString(), 1);
  s.label(1, QString(), QStringLiteral("XT_PAGE"), 100, 100);
  s.label(2, QString(), QStringLiteral("GRP"), 800, 100);
  GridSpec g;
  // Ties the grid to the master row: of all the detail rows, a page set draws those whose GRP
  // equals the master's.
  g.master = QStringLiteral("GRP");
  s.grid(1, g);
  s.col(1, {0, QStringLiteral("名称"), QStringLiteral("NAME"), 400});
  db().commit();
  // Three master rows: three page sets, each with its own rows, page numbers running on.
  const QString none = PrintMasterDetailByTemplate(
      db(), QStringLiteral("select distinct GRP from TPL_ROWS where GRP <> :x order by GRP"), {{":x", QStringLiteral("Z")}},
      QStringLiteral("select * from TPL_ROWS order by NO"), {}, QStringLiteral("1"), QStringLiteral(" 50 "));
  EXPECT_EQ(none, QString());
  // The three master rows make one report of three pages, not three reports. The blanks around the
  // template number in the call do no harm.
  ASSERT_EQ(printed.size(), 1u);
  ASSERT_EQ(printed[0].pages.size(), 3u);
  for (int p = 0; p < 3; ++p) {
    const QStringList texts = printed[0].pages[size_t(p)].texts();
    EXPECT_TRUE(texts.contains(QStringLiteral("第%1页").arg(p + 1))) << p;
    EXPECT_TRUE(texts.contains(QStringLiteral("G%1").arg(p))) << p;
    EXPECT_TRUE(texts.contains(QStringLiteral("行%1").arg(3 * p + 1))) << p;
    // The first row of the next group, wrapping at the end: 4 for page 0, 7 for page 1 and 1 for
    // page 2. Finding it would mean the detail rows were not filtered by master.
    EXPECT_FALSE(texts.contains(QStringLiteral("行%1").arg((3 * p + 3) % 9 + 1))) << p;
  }
  // A quote in a master value is a value, not a filter's end.
  db().exec("update TPL_ROWS set GRP = 'O''B' where GRP = 'G1'");
  db().commit();
  // The sink appends, so the earlier report must go before the count is checked again.
  printed.clear();
  EXPECT_EQ(PrintMasterDetailByTemplate(db(), QStringLiteral("select 'O''B' GRP from DUAL"), {},
                                        QStringLiteral("select * from TPL_ROWS order by NO"), {}, QStringLiteral("1"),
                                        QStringLiteral("50")),
            QString());
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_TRUE(printed[0].pages[0].texts().contains(QStringLiteral("行4")));

  // Nothing printed, and why: a template not there, no rows, a refused select.
  printed.clear();
  // A template number that is not a number, and below it a select without rows, come back as a
  // non-empty reason and do not throw.
  EXPECT_FALSE(PrintSqlByTemplate(db(), QStringLiteral("select * from TPL_ROWS"), {}, QStringLiteral("1"),
                                  QStringLiteral("abc")).isEmpty());
  EXPECT_FALSE(PrintSqlByTemplate(db(), QStringLiteral("select * from TPL_ROWS where NO < 0"), {}, QStringLiteral("1"),
                                  QStringLiteral("50")).isEmpty());
  EXPECT_TRUE(printed.empty());
  // A select the database refuses is different: it leaves as an exception, so callers must handle
  // both a returned text and a DbError.
  EXPECT_THROW(PrintSqlByTemplate(db(), QStringLiteral("select * from NO_SUCH"), {}, QStringLiteral("0"),
                                  QStringLiteral("50")),
               DbError);
}

// Both routines take their template number from a parameter and open a preview, so the page texts
// are read from the renderer inside the handler.
TEST_P(TemplatePrintTest, FrontPageAndLedgerPrintThroughTheirTemplates) {
  // The ledger: the batch's rows under the patient line.
  db().exec("insert into BM_YYSFTJ (ID0000, BMBH00, SFXM97, SFXM98, SFXM99, XMHJ00, YPHJ00, SFXM01) values "
            "(77, 20260301, 1, 100, 1, 120, 20, 15)");
  db().exec("insert into BM_YYSFTJ (ID0000, BMBH00, SFXM97, SFXM98, SFXM99, XMHJ00, YPHJ00, SFXM01) values "
            "(77, 0, 2, 200, 2, 240, 40, 30)");
  TemplateSeed ledger(db(), 61);
  ledger.header(QStringLiteral("费用明细账"), QString(), 1);
  // This label receives the patient line passed to the print call.
  ledger.label(1, QString(), QStringLiteral("BRXX00"), 100, 100, 1800);
  ledger.grid(1, GridSpec{});
  ledger.col(1, {0, QStringLiteral("日期"), QStringLiteral("BMBH00"), 300});
  ledger.col(1, {1, QStringLiteral("摘要"), QStringLiteral("ZAIYAO"), 300});
  ledger.col(1, {2, QStringLiteral("借方"), QStringLiteral("XMHJ00"), 300, 1});
  db().commit();
  // Must equal the id the ledger template was seeded with, or the routine would look for another
  // template.
  Params().ParamPRINTYYFYMXZZDY = 61;
  QString line;
  answerer.answer({[&](QDialog* d) {
    TFrm_Tpl_Preview* w = preview(d);
    ASSERT_NE(w, nullptr);
    // Copied out while the preview is open; the checks run after it has closed.
    line = w->Renderer().report.pages[0].texts().join('|');
    d->reject();
  }});
  EXPECT_EQ(PrintYYFYMXZByTemplate(db(), QStringLiteral("王小明 Z0001 内科 3床"), 77), QString());
  EXPECT_TRUE(line.contains(QStringLiteral("王小明 Z0001 内科 3床"))) << line.toStdString();
  // Neither this text nor the next is in the inserted rows; the routine supplies them for the
  // ZAIYAO column.
  EXPECT_TRUE(line.contains(QStringLiteral("本日费用")));
  EXPECT_TRUE(line.contains(QStringLiteral("本月合计")));
  EXPECT_TRUE(line.contains(QStringLiteral("20260301")));

  // The front page from a view the parameter names; a name that is no name is refused.
  db().exec("create view VW_TPL_BASY as select ZYID00, 'V' || ZYH000 ZYH000 from ZY_BRXXB0");
  // The minimum over an empty table is null, which the skip below tests for.
  const QVariant stay = db().scalar("select min(ZYID00) from ZY_BRXXB0");
  TemplateSeed basy(db(), 62);
  basy.header(QStringLiteral("病案首页"), QString(), 1);
  basy.label(1, QString(), QStringLiteral("ZYH000"), 100, 100);
  db().commit();
  Params().ParamPRINTBASYZDY = 62;
  Params().ParamBASYDYZDYST = QStringLiteral("VW_TPL_BASY");
  answerer.answer({[&](QDialog* d) {
    line = preview(d)->Renderer().report.pages[0].texts().join('|');
    d->reject();
  }});
  // Leaves the test here, after the ledger has been checked. The answer still queued is dropped by
  // the stop in TearDown.
  if (stay.isNull()) GTEST_SKIP() << "no stay in the seed";
  EXPECT_EQ(PrintBASYByTemplate(db(), stay.toLongLong()), QString());
  EXPECT_TRUE(line.startsWith(QStringLiteral("V"))) << line.toStdString();
  // The whole text is refused as a view name with a DbError.
  Params().ParamBASYDYZDYST = QStringLiteral("VW_TPL_BASY; delete from ZY_BRXXB0");
  EXPECT_THROW(PrintBASYByTemplate(db(), stay.toLongLong()), DbError);
  // Without a view: the stay's own rows with its ward, department and diagnosis.
  db().exec("update t_CtlLabel set F_Field = 'RYKSMC' where F_TEMPID = '62'");
  db().commit();
  // 0 stands for no view, which switches the routine to its own select.
  Params().ParamBASYDYZDYST = QStringLiteral("0");
  const QString dept = db().scalar("select G.BMMC00 from ZY_BRXXB0 B join BM_BMBM00 G on G.BMBH00 = B.RZKS00 "
                                   "where B.ZYID00 = :z", {{":z", stay}}).toString();
  // Emptied so that the text from the view run cannot be taken for this run's result.
  line.clear();
  answerer.answer({[&](QDialog* d) {
    line = preview(d)->Renderer().report.pages[0].texts().join('|');
    d->reject();
  }});
  const QString why = PrintBASYByTemplate(db(), stay.toLongLong());
  // A stay lacking its account or category rows has no front page to print.
  if (why.isEmpty()) EXPECT_EQ(line, dept);
  answerer.stop();
}

// The tests above are parameterised, so without this line none of them would be run.
HIS_INSTANTIATE_DB_TEST(TemplatePrintTest);

}  // namespace
}  // namespace his::printing
