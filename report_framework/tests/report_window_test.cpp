// The report window shape on a test report: the period defaults (P1, P2 with
// and without a hand-in cut-off, P3), the filters turned into what a run
// sends, a report procedure's batch read back with its captions (an item
// nobody set up hidden), one batch a window kept and deleted, a failing
// procedure keeping the grid, R1b leaving nothing, R2's bound period and
// branch with the empty check, the print buttons following the rows, and
// the print routes (L, G, S with its narrow fallback, F missing).
#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTimeEdit>
#include <gtest/gtest.h>

#include "core/db/stored_proc.h"
#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "core/widgets/input_controls.h"
#include "printing/layout.h"
#include "printing/layout_form.h"
#include "printing/print_grid_form.h"
#include "printing/rp_preview_form.h"
#include "report_framework/report_window.h"
#include "testing/db_fixture.h"
#include "testing/dialog_answerer.h"

namespace his::report_framework {
namespace {

using his::testing::DialogAnswerer;

// What the test procedure was last given, and whether it refuses.
struct ProcCalls {
  QVariantMap last;
  QString refuse;
} calls;

// A report procedure of the test: two rows under a new batch (ward 1 and the
// totals key) with item columns 1, 7 and 99, and a column map under a second
// batch that names items 1 and 7 only.
void RegisterTestProcedure() {
  static bool done = false;
  if (done) return;
  done = true;
  procs::registerProcedure({QStringLiteral("SP_TEST_REPORT_WINDOW"), [](ProcCall& c) {
                              calls.last.clear();
                              for (const char* n : {"AS_KSRQ00", "AS_KSSJ00", "AS_JSRQ00", "AS_JSSJ00", "AS_SFYB00",
                                                    "AS_SFZY00", "AS_BQMC00", "AS_JZLB00", "AS_YYID00"})
                                if (c.has(QString::fromLatin1(n)))
                                  calls.last.insert(QString::fromLatin1(n), c.rawText(QString::fromLatin1(n)));
                              if (!calls.refuse.isEmpty()) return c.fail(calls.refuse, QStringLiteral("SP_TEST detail"));
                              Database& db = c.db();
                              const qint64 batch = db.nextVal(QStringLiteral("SQ_BM_YYSFTJ_ID0000"));
                              const qint64 map = db.nextVal(QStringLiteral("SQ_BM_GHKSTJ_ID0000"));
                              for (const auto& [key, amount] : {std::pair{qint64(1), 10.5}, std::pair{qint64(999999999), 10.5}})
                                db.exec(QStringLiteral("insert into BM_YYSFTJ (ID0000, BMBH00, SFXM01, SFXM07, SFXM99, XMHJ00)"
                                                       " values (:id, :k, :a, 2, 3, :a)"),
                                        {{QStringLiteral(":id"), batch}, {QStringLiteral(":k"), key}, {QStringLiteral(":a"), amount}});
                              for (const auto& [column, code] : {std::pair{"1", "01"}, std::pair{"7", "07"}})
                                db.exec(QStringLiteral("insert into BM_GHKSTJ_KSDY00 (ID0000, BH0000, GHKSBH, GHKSMC)"
                                                       " values (:id, :bh, :n, :c)"),
                                        {{QStringLiteral(":id"), map},
                                         {QStringLiteral(":bh"), QString::fromLatin1(column).rightJustified(2, '0')},
                                         {QStringLiteral(":n"), QString::fromLatin1(column)},
                                         {QStringLiteral(":c"), QString::fromLatin1(code)}});
                              c.set(QStringLiteral("AD_ID0000"), batch);
                              c.set(QStringLiteral("AD_ID0001"), map);
                            }});
}

ReportSpec TestReport(RunKind run = RunKind::R1) {
  ReportSpec s;
  s.caption = QStringLiteral("测试收入报表");
  s.failureCaption = QStringLiteral("测试收入报表统计失败!");
  s.period = PeriodDefault::P1;
  s.ward = ReportSpec::Ward::Wards;
  s.branch = true;
  s.amountPart = true;
  s.insuredPair = s.inHospitalPair = true;
  s.hasSpecial = s.hasShow = s.hasExcel = true;
  s.run = run;
  s.procedure = QStringLiteral("SP_TEST_REPORT_WINDOW");
  s.inputs = [](const TfrmReportWindow& w) {
    return std::vector<ProcInput>{{QStringLiteral("AS_BQMC00"), w.wardText()},
                                  {QStringLiteral("AS_JZLB00"), w.as_jzlb00()},
                                  {QStringLiteral("AS_SFYB00"), w.as_SFYB00()},
                                  {QStringLiteral("AS_SFZY00"), w.as_SFZY00()}};
  };
  s.select = QStringLiteral(
      "select A.ID0000, A.BMBH00, A.SFXM01, A.SFXM02, A.SFXM07, A.SFXM99, A.SFXM101, A.XMHJ00,"
      " NVL(B.BMMC00, ' 总 计') BMMC00 from BM_YYSFTJ A left join BM_BMBM00 B on B.BMBH00 = A.BMBH00"
      " where A.ID0000 = :lvID0000 order by A.BMBH00");
  s.mapTables = {QStringLiteral("BM_GHKSTJ_KSDY00")};
  s.captions.named = {{QStringLiteral("BMMC00"), QStringLiteral("病区"), 12}, {QStringLiteral("XMHJ00"), QStringLiteral("合计"), 14}};
  s.captions.items = ItemCaptions::FirstLevelMap;
  return s;
}

class ReportWindowTest : public his::testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    his::testing::ensureApplication();
    RegisterTestProcedure();
    calls = {};
    session_ = Session();
    params_ = Params();
    Session().OperatorName = QStringLiteral("张收费");
    Session().HospitalShortName = QStringLiteral("示范");
  }
  void TearDown() override {
    answerer.stop();
    SetSplitPrintSink({});
    Session() = session_;
    Params() = params_;
    DbTest::TearDown();
  }
  int batchRows(qint64 batch) {
    auto other = openSecondConnection(QStringLiteral("batch_reader"));
    const int n = other->scalar(QStringLiteral("select count(*) from BM_YYSFTJ where ID0000 = :id"), {{":id", batch}}).toInt();
    other->rollback();
    return n;
  }
  static int column(const TfrmReportWindow& w, const char* field) {
    return w.Result->columnOfField(QString::fromLatin1(field));
  }

  struct AppFirst {
    AppFirst() { his::testing::ensureApplication(); }
  } appFirst_;
  DialogAnswerer answerer;
  SessionState session_;
  SystemParamValues params_;
};

TEST_P(ReportWindowTest, PeriodDefaultsFollowTheirKind) {
  const QDate monday(2026, 12, 14);
  ASSERT_EQ(monday.dayOfWeek(), 1);
  // P1: the configured statistics times, their defaults when none is set.
  ReportPeriod p = DefaultPeriod(db(), PeriodDefault::P1, monday, QStringLiteral("08:00:00"), QString(), QStringLiteral("0"));
  EXPECT_EQ(p.fromDate, monday);
  EXPECT_EQ(p.fromTime, QTime(8, 0, 0));
  EXPECT_EQ(p.toTime, QTime(23, 59, 59));
  p = DefaultPeriod(db(), PeriodDefault::P1, monday, QString(), QStringLiteral("bad"), QStringLiteral("0"));
  EXPECT_EQ(p.fromTime, QTime(0, 0, 1));
  EXPECT_EQ(p.toTime, QTime(23, 59, 59));
  // P3: whole days.
  p = DefaultPeriod(db(), PeriodDefault::P3, monday, {}, {}, QStringLiteral("0"));
  EXPECT_FALSE(p.withTimes);
  EXPECT_EQ(PeriodText(QStringLiteral("统计时间"), p), QStringLiteral("统计时间:2026-12-14 至 2026-12-14"));
  // P2 without a cut-off: today, the design times.
  db().exec("delete from XT_MRJKSJ");
  db().commit();
  p = DefaultPeriod(db(), PeriodDefault::P2, monday, {}, {}, QStringLiteral("0"), QTime(7, 0), QTime(19, 0));
  EXPECT_EQ(p.fromDate, monday);
  EXPECT_EQ(p.fromTime, QTime(7, 0));
  EXPECT_EQ(p.toTime, QTime(19, 0));
  // P2 with cut-offs: Monday's period starts one second after Sunday's.
  for (int day = 1; day <= 7; ++day)
    db().exec("insert into XT_MRJKSJ (XQXH00, MZZYBZ, MRJKSJ, YYID00) values (:d, '1', :t, '0')",
              {{":d", day}, {":t", day == 7 ? QStringLiteral("16:30:00") : QStringLiteral("17:00:00")}});
  db().commit();
  p = DefaultPeriod(db(), PeriodDefault::P2, monday, {}, {}, QStringLiteral("0"));
  EXPECT_EQ(p.fromDate, QDate(2026, 12, 13));
  EXPECT_EQ(p.fromTime, QTime(16, 30, 1));
  EXPECT_EQ(p.toDate, monday);
  EXPECT_EQ(p.toTime, QTime(17, 0, 0));
  EXPECT_EQ(PeriodText(QStringLiteral("记账时间"), p), QStringLiteral("记账时间:2026-12-13 16:30:01 至 2026-12-14 17:00:00"));
  EXPECT_EQ(ReportFooter(QStringLiteral("张收费"), monday),
            QStringLiteral("审核人:_________    制表人: 张收费   制表时间:2026-12-14"));
}

TEST_P(ReportWindowTest, ARunShowsItsBatchCaptionedAndTheWindowKeepsOneBatch) {
  TfrmReportWindow w(db(), TestReport());
  w.show();
  EXPECT_FALSE(w.BtnPrint->isEnabled());
  // The options as the operator left them: both pairs cleared, the ward text empty.
  w.cbYB->setChecked(false);
  w.cbFYB->setChecked(false);
  w.cbZY->setChecked(false);
  w.cbCY->setChecked(true);
  w.edZXKSMC->setEditText(QString());
  w.RadioGroup1Items->button(2)->setChecked(true);
  w.BtnQueryClick();
  EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('|').toStdString();
  EXPECT_EQ(calls.last.value("AS_SFYB00").toString(), QStringLiteral("0"));
  EXPECT_TRUE(w.cbYB->isChecked() && w.cbFYB->isChecked());
  EXPECT_EQ(calls.last.value("AS_SFZY00").toString(), QStringLiteral("2"));
  EXPECT_EQ(calls.last.value("AS_BQMC00").toString(), QStringLiteral("所有病区"));
  EXPECT_EQ(calls.last.value("AS_JZLB00").toString(), QStringLiteral("2"));
  EXPECT_EQ(calls.last.value("AS_YYID00").toString(), QStringLiteral("0"));
  EXPECT_EQ(calls.last.value("AS_KSRQ00").toString(), QDate::currentDate().toString("yyyyMMdd"));
  EXPECT_EQ(w.Title(), QStringLiteral("示范(全部)测试收入报表 记账"));

  ASSERT_EQ(w.Result->shownRowCount(), 2);
  EXPECT_TRUE(w.BtnPrint->isEnabled() && w.BtnTSDY->isEnabled() && w.btnShow->isEnabled() && w.btnExcel->isEnabled());
  struct Col {
    const char* field;
    bool visible;
    const char* caption;
  };
  // Item 1 and 7 are in the run's column map, 2 and 99 are not; keys are hidden.
  for (const Col& c : {Col{"ID0000", false, nullptr}, Col{"BMBH00", false, nullptr}, Col{"SFXM01", true, "床位"},
                       Col{"SFXM07", true, "护理"}, Col{"SFXM02", false, nullptr}, Col{"SFXM99", false, nullptr},
                       Col{"SFXM101", false, nullptr},
                       Col{"BMMC00", true, "病区"}, Col{"XMHJ00", true, "合计"}}) {
    const int i = column(w, c.field);
    ASSERT_GE(i, 0) << c.field;
    EXPECT_EQ(w.Result->column(i).visible, c.visible) << c.field;
    if (c.caption) EXPECT_EQ(w.Result->column(i).caption, QString::fromUtf8(c.caption)) << c.field;
  }
  EXPECT_EQ(w.Result->displayText(0, column(w, "XMHJ00")), QStringLiteral("10.50"));
  EXPECT_EQ(w.Result->displayText(1, column(w, "BMMC00")).trimmed(), QStringLiteral("总 计"));

  // Committed: another workstation sees the batch; the next run replaces it.
  const qint64 first = w.batch();
  EXPECT_EQ(batchRows(first), 2);
  w.BtnQueryClick();
  const qint64 second = w.batch();
  EXPECT_NE(second, first);
  EXPECT_EQ(batchRows(first), 0);
  EXPECT_EQ(batchRows(second), 2);

  // A refusing procedure: its message, the grid and the batch as they were.
  calls.refuse = QStringLiteral("没有统计数据");
  w.BtnQueryClick();
  ASSERT_EQ(messages.shown.size(), 1);
  EXPECT_EQ(messages.shown.front().caption, QStringLiteral("测试收入报表统计失败!"));
  EXPECT_TRUE(messages.sawText(QStringLiteral("没有统计数据")));
  EXPECT_EQ(w.Result->shownRowCount(), 2);
  EXPECT_EQ(w.batch(), second);
  EXPECT_EQ(batchRows(second), 2);
  calls.refuse.clear();

  // A new period disables printing until the next run.
  w.edFromDate->setDate(w.edFromDate->date().addDays(-1));
  EXPECT_FALSE(w.BtnPrint->isEnabled());
  w.BtnQueryClick();
  EXPECT_TRUE(w.BtnPrint->isEnabled());

  // Closing takes the window's batch away.
  const qint64 last = w.batch();
  w.setAttribute(Qt::WA_DeleteOnClose, false);
  w.close();
  EXPECT_EQ(batchRows(last), 0);
  EXPECT_EQ(db().scalar("select count(*) from BM_GHKSTJ_KSDY00 where ID0000 = :id", {{":id", w.mapBatch()}}).toInt(), 0);
}

// Two workstations running one report: each its own batch and rows, and a
// new run or a close takes only the window's own batch away.
TEST_P(ReportWindowTest, TwoWorkstationsKeepTheirOwnBatches) {
  auto second = openSecondConnection(QStringLiteral("second_desk"));
  TfrmReportWindow one(db(), TestReport());
  TfrmReportWindow two(*second, TestReport());
  one.setAttribute(Qt::WA_DeleteOnClose, false);
  two.setAttribute(Qt::WA_DeleteOnClose, false);
  one.show();
  two.show();
  one.BtnQueryClick();
  two.BtnQueryClick();
  const qint64 a = one.batch(), b = two.batch();
  ASSERT_NE(a, 0);
  EXPECT_NE(a, b);
  EXPECT_EQ(one.Result->shownRowCount(), 2);
  EXPECT_EQ(two.Result->shownRowCount(), 2);
  one.BtnQueryClick();
  EXPECT_EQ(batchRows(a), 0);
  EXPECT_EQ(batchRows(b), 2);
  EXPECT_EQ(batchRows(one.batch()), 2);
  two.close();
  EXPECT_EQ(batchRows(b), 0);
  EXPECT_EQ(batchRows(one.batch()), 2);
  EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('|').toStdString();
}

TEST_P(ReportWindowTest, R1bShowsItsRowsAndLeavesNothing) {
  TfrmReportWindow w(db(), TestReport(RunKind::R1b));
  w.show();
  const int before = db().scalar("select count(*) from BM_YYSFTJ").toInt();
  w.BtnQueryClick();
  EXPECT_EQ(w.Result->shownRowCount(), 2);
  // The captions were read while the run's column map was there.
  EXPECT_TRUE(w.Result->column(column(w, "SFXM07")).visible);
  EXPECT_EQ(w.batch(), 0);
  EXPECT_EQ(db().scalar("select count(*) from BM_YYSFTJ").toInt(), before);
}

TEST_P(ReportWindowTest, ComposedSelectsBindPeriodAndBranchAndSayWhenEmpty) {
  db().exec("create table TST_PAY (JFRQ00 varchar(8), JFSJ00 varchar(8), YYID00 varchar(6), JFJE00 numeric(12, 2))");
  for (const char* row : {"20261213|16:30:00|1|1.00", "20261213|16:30:01|1|2.00", "20261214|17:00:00|1|4.00",
                          "20261214|17:00:01|1|8.00", "20261214|09:00:00|2|16.00"}) {
    const QStringList f = QString::fromLatin1(row).split('|');
    db().exec("insert into TST_PAY values (:d, :t, :b, :a)", {{":d", f[0]}, {":t", f[1]}, {":b", f[2]}, {":a", f[3]}});
  }
  db().exec("insert into XT_YYXX00 (YYID00, YYMC00, YYJC00) values ('1', '一院', '一院') ");
  db().commit();
  ReportSpec s = TestReport(RunKind::R2);
  s.checkEmpty = true;
  s.captions = {};
  s.compose = [](const TfrmReportWindow& w, QString& sql, Binds& binds) {
    sql = QStringLiteral("select A.JFRQ00, A.JFSJ00, A.JFJE00 from TST_PAY A where 1 = 1");
    AddPeriodConditions(sql, binds, QStringLiteral("A.JFRQ00"), QStringLiteral("A.JFSJ00"), QStringLiteral("JFRQ"), w.period());
    AddBranchCondition(sql, binds, QStringLiteral("A.YYID00"), w.as_YYID00());
    sql += QStringLiteral(" order by A.JFRQ00, A.JFSJ00");
  };
  TfrmReportWindow w(db(), s);
  w.show();
  w.edFromDate->setDate(QDate(2026, 12, 13));
  w.edFromTime->setTime(QTime(16, 30, 1));
  w.edToDate->setDate(QDate(2026, 12, 14));
  w.edToTime->setTime(QTime(17, 0, 0));
  w.BtnQueryClick();
  // The exact times cut: 2 and 4 and the other branch's 16; then branch 1 only.
  ASSERT_EQ(w.Result->shownRowCount(), 3);
  EXPECT_TRUE(messages.shown.isEmpty());
  const int branch = w.edYYJC00->findText(QStringLiteral("一院"));
  ASSERT_GT(branch, 0);
  w.edYYJC00->setCurrentIndex(branch);
  EXPECT_EQ(w.Result->shownRowCount(), 0);  // another branch empties the grid
  w.BtnQueryClick();
  EXPECT_EQ(w.Result->shownRowCount(), 2);
  EXPECT_EQ(w.Title(), QStringLiteral("一院测试收入报表"));
  // Nothing found: the check says so and the buttons stay off.
  w.edFromDate->setDate(QDate(2020, 1, 1));
  w.edToDate->setDate(QDate(2020, 1, 2));
  w.BtnQueryClick();
  EXPECT_EQ(w.Result->shownRowCount(), 0);
  EXPECT_TRUE(messages.sawText(QStringLiteral("系统查找不到满足条件的记录!")));
  EXPECT_FALSE(w.BtnPrint->isEnabled());
}

TEST_P(ReportWindowTest, PrintRoutesTakeTheGridWithItsTitles) {
  ReportSpec s = TestReport();
  s.specialRoute = PrintRoute::S;
  s.split = {3, 1, 1, true, true};  // a sheet: the ward column and two more, one row
  s.templateFile = QStringLiteral("测试收入报表.fr3");
  s.missingTemplateText = QStringLiteral("测试收入报表.fr3 打印模板不存在，请和管理员联系！");
  TfrmReportWindow w(db(), s);
  w.show();
  w.BtnQueryClick();
  ASSERT_EQ(w.Result->shownRowCount(), 2);

  // L: the list report previewed with the title and the period line.
  w.BtnPrintClick();
  QString listed;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* p = qobject_cast<printing::TFormRpPreview*>(top); p && p->isVisible()) {
      for (const auto& page : p->Pages().pages) listed += page.texts().join('|');
      p->close();
    }
  EXPECT_TRUE(listed.contains(w.Title())) << listed.toStdString();
  EXPECT_TRUE(listed.contains(w.PeriodText())) << listed.toStdString();
  EXPECT_TRUE(listed.contains(QStringLiteral("床位")));

  // G: the grid printer with the title, the period and the footer.
  answerer.answer({DialogAnswerer::reject});
  w.btnExcelClick();
  answerer.stop();
  ASSERT_TRUE(printing::PrintGridData().grid.has_value());
  EXPECT_EQ(printing::PrintGridData().title, w.Title());
  EXPECT_EQ(printing::PrintGridData().subtitle, w.PeriodText());
  EXPECT_TRUE(printing::PrintGridData().footer1.startsWith(QStringLiteral("审核人:_________    制表人: 张收费")));

  // S: blocks of title, page, captions, a row and the footer.
  std::vector<printing::Workbook> sheets;
  SetSplitPrintSink([&](const printing::Workbook& b) {
    sheets.push_back(b);
    return QString();
  });
  w.BtnTSDYClick();
  ASSERT_EQ(sheets.size(), 1u);
  const printing::Workbook& b = sheets.front();
  // Shown: SFXM01, SFXM07, XMHJ00, BMMC00; SFXM01 repeated and two more a
  // sheet: two column pages by two row pages.
  EXPECT_EQ(b.maxRow, 4 * 5);
  EXPECT_EQ(b.text(1, 1), w.Title());
  EXPECT_EQ(b.text(2, 1), w.PeriodText() + QStringLiteral("  第1页,共4页"));
  EXPECT_EQ(b.text(3, 1), QStringLiteral("床位"));
  EXPECT_EQ(b.text(3, 2), QStringLiteral("护理"));
  EXPECT_EQ(b.text(3, 3), QStringLiteral("合计"));
  EXPECT_EQ(b.text(4, 3), QStringLiteral("10.50"));
  EXPECT_EQ(b.text(5 + 3, 1), QStringLiteral("床位"));  // the second column page
  EXPECT_EQ(b.text(5 + 3, 2), QStringLiteral("病区"));
  EXPECT_EQ(b.text(5, 1), w.Footer());
  EXPECT_EQ(b.text(10 + 2, 1), w.PeriodText() + QStringLiteral("  第3页,共4页"));
  EXPECT_TRUE(messages.shown.isEmpty());
  // A failed split print says so.
  SetSplitPrintSink([](const printing::Workbook&) { return QStringLiteral("no printer"); });
  w.BtnTSDYClick();
  EXPECT_TRUE(messages.sawText(QStringLiteral("拆分打印失败!")));
  // Narrower than a sheet: the grid printer instead.
  messages.shown.clear();
  for (int c = 0; c < w.Result->columnCount(); ++c)
    if (w.Result->column(c).field != QLatin1String("SFXM01")) w.Result->setColumnVisible(c, false);
  sheets.clear();
  SetSplitPrintSink([&](const printing::Workbook& book) {
    sheets.push_back(book);
    return QString();
  });
  answerer.answer({DialogAnswerer::reject});
  w.BtnTSDYClick();
  answerer.stop();
  EXPECT_TRUE(sheets.empty());
  EXPECT_EQ(answerer.titles.size(), 1);

  // F without its layout, and Ctrl+F12 likewise: the report's message.
  w.FormKeyDown(Qt::Key_F12, Qt::ControlModifier);
  EXPECT_TRUE(messages.sawText(QStringLiteral("测试收入报表.fr3 打印模板不存在，请和管理员联系！")));
  messages.shown.clear();
  ReportSpec f = s;
  f.printRoute = PrintRoute::F;
  TfrmReportWindow wf(db(), f);
  wf.show();
  wf.BtnQueryClick();
  wf.BtnPrintClick();
  EXPECT_TRUE(messages.sawText(QStringLiteral("打印模板不存在")));

  // With its layout: the report's memos filled and previewed; Ctrl+F12 opens it in the designer.
  const QString path = printing::LayoutFilePath(printing::TemplateLayoutName(f.templateFile));
  QDir().mkpath(QFileInfo(path).path());
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("layout 测试收入报表 caption=\"测试收入报表\"\n"
               "page main width=210 height=297\n"
               "field Title x=10 y=10 w=150 h=8\n"
               "band detail height=6\n"
               "field BMMC00 x=10 y=0 w=50 h=5 data=BMMC00\n");
  }
  f.fillTemplate = [](const TfrmReportWindow& window, printing::LayoutForm& form) {
    form.SetValue(QStringLiteral("Title"), window.Title());
    form.SetData(QStringLiteral("main"), printing::DataSet{{QStringLiteral("BMMC00")}, {{QStringLiteral("内科病区")}}});
    return QStringLiteral("main");
  };
  messages.shown.clear();
  TfrmReportWindow wl(db(), f);
  QString opened;
  wl.SetTemplateEditor([&](const QString& p) {
    opened = p;
    return true;
  });
  wl.show();
  wl.BtnQueryClick();
  wl.BtnPrintClick();
  QString previewed;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* p = qobject_cast<printing::TFormRpPreview*>(top); p && p->isVisible()) {
      for (const auto& page : p->Pages().pages) previewed += page.texts().join('|');
      p->close();
    }
  EXPECT_TRUE(previewed.contains(wl.Title())) << previewed.toStdString();
  EXPECT_TRUE(previewed.contains(QStringLiteral("内科病区")));
  wl.FormKeyDown(Qt::Key_F12, Qt::ControlModifier);
  EXPECT_EQ(opened, path);
  EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('|').toStdString();
  QFile::remove(path);
}

// The split sheet's pages: column pages by the columns a sheet holds (the
// repeated ones counted in or not), two row pages of 30 rows at 25, the
// page line with its page and total, the fixed columns on every page, the
// rows blank past the last, every cell at the configured size.
TEST(SplitSheet, ColumnAndRowPagesFollowTheSheetsSize) {
  struct Case {
    int columns, repeated;
    bool counted;
    int columnPages;
  };
  for (const Case& c : {Case{18, 2, true, 3}, Case{17, 1, false, 2}, Case{9, 1, false, 1}}) {
    SCOPED_TRACE(std::to_string(c.columns));
    printing::GridSnapshot grid;
    for (int k = 0; k < c.columns; ++k) {
      printing::GridColumn gc;
      gc.title = QStringLiteral("C%1").arg(k);
      grid.columns.push_back(gc);
    }
    for (int r = 0; r < 30; ++r) {
      QStringList row;
      for (int k = 0; k < c.columns; ++k) row << QStringLiteral("%1.%2").arg(r).arg(k);
      grid.rows.push_back(row);
    }
    SplitSpec spec;
    spec.columnsPerSheet = 8;
    spec.rowsPerSheet = 25;
    spec.repeatedColumns = c.repeated;
    spec.columnsCountRepeated = c.counted;
    spec.pageTotal = true;
    spec.fontSize = 9;
    ASSERT_TRUE(TakesSplitPrint(spec, c.columns));
    const printing::Workbook b = BuildSplitSheet(grid, spec, "T", "P", "F");
    const int pages = 2 * c.columnPages, further = c.counted ? 8 - c.repeated : 8;
    EXPECT_EQ(b.maxRow, pages * 29);
    EXPECT_EQ(b.maxCol, c.repeated + further);
    for (int n = 1; n <= pages; ++n) {
      const int top = (n - 1) * 29 + 1;
      EXPECT_EQ(b.text(top, 1), QStringLiteral("T"));
      EXPECT_EQ(b.text(top + 1, 1), QStringLiteral("P  第%1页,共%2页").arg(n).arg(pages));
      for (int k = 0; k < c.repeated; ++k) EXPECT_EQ(b.text(top + 2, k + 1), QStringLiteral("C%1").arg(k)) << n;
      const int j = (n - 1) % c.columnPages;  // the column page
      EXPECT_EQ(b.text(top + 2, c.repeated + 1), QStringLiteral("C%1").arg(c.repeated + j * further)) << n;
      const int firstRow = (n - 1) / c.columnPages * 25;
      EXPECT_EQ(b.text(top + 3, 1), QStringLiteral("%1.0").arg(firstRow)) << n;
      EXPECT_EQ(b.text(top + 28, 1), QStringLiteral("F"));
      EXPECT_EQ(b.format(top + 3, 1).fontSize, 9);
      EXPECT_EQ(b.format(top, 1).fontSize, 9);
    }
    // The second row page holds rows 25 to 29, then blanks.
    const int last = (pages - 1) * 29 + 1;
    EXPECT_EQ(b.text(last + 3 + 4, 1), QStringLiteral("29.0"));
    EXPECT_TRUE(b.text(last + 3 + 5, 1).isEmpty());
    EXPECT_TRUE(b.text(last + 3 + 24, 1).isEmpty());
  }
}

// Where a site pages the repeated column too, the column pages are all the
// shown columns over the page's: 18 columns at 8 a page still 3 pages, 17
// now 3 as well, 9 now 2.
TEST(SplitSheet, PagingTheRepeatedColumnTooCountsItsPages) {
  for (const auto& [columns, pages] : {std::pair{18, 3}, std::pair{17, 3}, std::pair{9, 2}}) {
    printing::GridSnapshot grid;
    for (int k = 0; k < columns; ++k) {
      printing::GridColumn gc;
      gc.title = QStringLiteral("C%1").arg(k);
      grid.columns.push_back(gc);
    }
    grid.rows.push_back(QStringList(columns, QStringLiteral("1")));
    SplitSpec spec;
    spec.columnsPerSheet = 8;
    spec.rowsPerSheet = 25;
    spec.columnsCountRepeated = false;
    spec.pageRepeatedToo = true;
    EXPECT_EQ(BuildSplitSheet(grid, spec, "T", "P", "F").maxRow, pages * 29) << columns;
    spec.pageRepeatedToo = false;
    EXPECT_EQ(BuildSplitSheet(grid, spec, "T", "P", "F").maxRow, (columns - 1 + 7) / 8 * 29) << columns;
  }
}

HIS_INSTANTIATE_DB_TEST(ReportWindowTest);

}  // namespace
}  // namespace his::report_framework
