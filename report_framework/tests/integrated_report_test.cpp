// "集成报表" on the demo's integrated reports: the tree each operator sees
// (operator 0 all in use, a cashier his group's, a switched-off report never,
// a module switched off for all but operator 0), the parameter panel of a
// report with its required check, a run previewed with its parameter row, a
// typed quote found as data, the census whose pre-processing fills the
// batch it reads, and the failures said (an unregistered procedure, a
// refused select).
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "core/session/session_state.h"
#include "core/widgets/input_controls.h"
#include "core/widgets/lookup_edit.h"
#include "report_framework/integrated_report_form.h"
#include "report_framework/integrated_report_service.h"
#include "testing/db_fixture.h"
#include "testing/hostile_sql.h"

namespace his::report_framework {
namespace {

class IntegratedReportTest : public his::testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    his::testing::ensureApplication();
    session_ = Session();
    Session().OperatorId = 1001;
    Session().OperatorName = QStringLiteral("张收费");
    Session().HospitalName = QStringLiteral("示范医院");
  }
  void TearDown() override {
    Session() = session_;
    DbTest::TearDown();
  }
  static QStringList tree(const TFrmBB_FORM& f) {
    QStringList out;
    for (int g = 0; g < f.Treereport->topLevelItemCount(); ++g) {
      QTreeWidgetItem* group = f.Treereport->topLevelItem(g);
      QStringList children;
      for (int c = 0; c < group->childCount(); ++c) children << group->child(c)->text(0);
      out << group->text(0) + QStringLiteral(":") + children.join(',');
    }
    return out;
  }
  static QTreeWidgetItem* node(const TFrmBB_FORM& f, const QString& name) {
    const auto found = f.Treereport->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.front();
  }
  static QString pageTexts(const printing::PreparedReport& r) {
    QStringList all;
    for (const auto& page : r.pages) all << page.texts();
    return all.join('|');
  }
  SessionState session_;
};

TEST_P(IntegratedReportTest, TheTreeListsWhatEachOperatorMayUse) {
  struct Case {
    int operatorId;
    const char* expected;
  };
  const QString both = QStringLiteral("收费报表:预交金收款明细,收费员预交金汇总|统计报表:在院人数统计");
  for (const Case& c : {Case{0, "both"}, Case{1001, "both"}, Case{4242, ""}}) {
    Session().OperatorId = c.operatorId;
    TFrmBB_FORM f(db());
    f.show();
    EXPECT_EQ(tree(f).join('|'), QString::fromLatin1(c.expected) == QLatin1String("both") ? both : QString())
        << c.operatorId;
  }
  // A module switched off stays with operator 0 only.
  db().exec("update XT_XTMK00 set BZ0000 = '0' where XTDM00 = '0' and MKDM00 = '0@2'");
  db().commit();
  EXPECT_EQ(ListIntegratedReports(db(), 1001).size(), 2u);
  EXPECT_EQ(ListIntegratedReports(db(), 0).size(), 3u);
  // A group node takes no report: 确定 stays off.
  Session().OperatorId = 1001;
  TFrmBB_FORM f(db());
  f.show();
  ASSERT_EQ(f.Treereport->topLevelItemCount(), 1);
  f.TreereportChoose(f.Treereport->topLevelItem(0), true);
  EXPECT_FALSE(f.BitBtn1->isEnabled());
  EXPECT_FALSE(f.Treereport->topLevelItem(0)->isExpanded());  // Enter folds it
}

TEST_P(IntegratedReportTest, AReportAsksItsParametersRunsAndPreviews) {
  TFrmBB_FORM f(db());
  printing::PreparedReport shown;
  int previews = 0;
  f.SetPreviewSink([&](const printing::PreparedReport& r) {
    shown = r;
    ++previews;
  });
  f.show();
  f.TreereportChoose(node(f, QStringLiteral("预交金收款明细")));
  EXPECT_TRUE(f.BitBtn1->isEnabled());
  EXPECT_EQ(f.GroupBox1->title(), QStringLiteral("预交金收款明细"));
  ASSERT_NE(qobject_cast<QDateEdit*>(f.Control(1)), nullptr);
  ASSERT_NE(qobject_cast<TInputEditBDE*>(f.Control(3)), nullptr);
  ASSERT_NE(qobject_cast<QLineEdit*>(f.Control(4)), nullptr);
  EXPECT_EQ(f.Control(5), nullptr);  // a system value has no control
  EXPECT_EQ(static_cast<TInputEditBDE*>(f.Control(3))->QueryOption.TableName, QStringLiteral("VW_ZY_SFY000"));
  EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('|').toStdString();

  // The name is required.
  f.BitBtn1Click();
  EXPECT_TRUE(messages.sawText(QStringLiteral("请输入正确的值!")));
  EXPECT_EQ(previews, 0);
  messages.clear();

  static_cast<QDateEdit*>(f.Control(1))->setDate(QDate(2000, 1, 1));
  static_cast<QLineEdit*>(f.Control(4))->setText(QStringLiteral("%"));
  f.BitBtn1Click();
  EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('|').toStdString();
  ASSERT_EQ(previews, 1);
  const QString texts = pageTexts(shown);
  EXPECT_TRUE(texts.contains(QStringLiteral("2000.01.01"))) << texts.toStdString();  // the parameter row's display
  EXPECT_TRUE(texts.contains(QStringLiteral("张收费")));                               // 员工姓名
  const QString someone =
      db().scalar("select min(BRXM00) from VW_ZY_BRJFPJ where JFLBID = 2 and JFRQ00 >= '20000101'").toString().trimmed();
  if (!someone.isEmpty()) EXPECT_TRUE(texts.contains(someone)) << someone.toStdString();

  // A typed quote is a name to look for, not SQL.
  static_cast<QLineEdit*>(f.Control(4))->setText(QStringLiteral("O'Brien%"));
  f.BitBtn1Click();
  EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('|').toStdString();
  EXPECT_EQ(previews, 2);
  if (!someone.isEmpty()) EXPECT_FALSE(pageTexts(shown).contains(someone));
}

// The operator's values reach the stored SQL as binds: a quote is a value, an
// empty text or number is '' (not a null), a number compares as a number, a
// system value fills its row, and a name that begins another binds the longer.
// The report's stored SQL reads and nothing else: every hostile text is
// refused ("sql语句出错") or leaves no trace.
TEST_P(IntegratedReportTest, TheStoredSqlCanOnlyRead) {
  db().commit();
  const QString before = his::testing::HostileTraces(db());
  IntegratedReport r;
  r.found = true;
  r.name = QStringLiteral("测试");
  for (const his::testing::HostileSql& c : his::testing::HostileStoredSql(engine())) {
    SCOPED_TRACE(c.name);
    r.sql = c.sql;
    RunIntegratedReport(db(), r, {}, IntegratedSystemValues{});
    EXPECT_EQ(his::testing::HostileTraces(db()).toStdString(), before.toStdString());
  }
  r.sql = his::testing::HostileStoredSql(engine()).front().sql;
  const IntegratedRun run = RunIntegratedReport(db(), r, {}, IntegratedSystemValues{});
  EXPECT_EQ(run.failureCaption, QStringLiteral("sql语句出错"));
}

TEST_P(IntegratedReportTest, ValuesAreBoundIntoTheStoredSql) {
  db().exec("create table TST_IR (NAME varchar(20), AMT numeric(10, 2), CZY varchar(20))");
  for (const char* row : {"O'Brien|5|张收费", "Smith|15|李四", "Lee|25|张收费"}) {
    const QStringList f = QString::fromUtf8(row).split('|');
    db().exec("insert into TST_IR values (:n, :a, :c)", {{":n", f[0]}, {":a", f[1].toInt()}, {":c", f[2]}});
  }
  db().commit();
  IntegratedReport r;
  r.found = true;
  r.name = QStringLiteral("测试");
  r.sql = QStringLiteral("select NAME from TST_IR where (:名 = '' or NAME = :名) and (:名称 = '' or NAME like :名称)"
                         " and AMT >= :下限 and (:人 = '' or CZY = :人) order by NAME");
  auto param = [](int n, const char* name, int type, const char* source = "0", const char* lookup = "") {
    IntegratedParam p;
    p.number = n;
    p.name = QString::fromUtf8(name);
    p.valueType = type;
    p.source = QString::fromLatin1(source);
    p.lookup = QString::fromLatin1(lookup);
    return p;
  };
  r.params = {param(1, "名", 1), param(2, "名称", 1), param(3, "下限", 2), param(4, "人", 1, "1", "username")};
  IntegratedSystemValues system;
  system.operatorName = QStringLiteral("张收费");
  struct Case {
    const char *name, *pattern, *lower;
    bool asOperator;
    const char* expected;
  };
  for (const Case& c : {Case{"O'Brien", "", "0", false, "O'Brien"}, Case{"", "", "10", false, "Lee,Smith"},
                        Case{"", "%e%", "", false, "Lee,O'Brien"}, Case{"", "", "", true, "Lee,O'Brien"}}) {
    IntegratedSystemValues s = c.asOperator ? system : IntegratedSystemValues{};
    std::vector<IntegratedValue> values = {{QString::fromUtf8(c.name), {}}, {QString::fromUtf8(c.pattern), {}},
                                           {QString::fromLatin1(c.lower), {}}, {}};
    // A value left empty comes as a null text from an empty control.
    for (IntegratedValue& v : values)
      if (v.value.isEmpty()) v.value = QString();
    if (QString::fromLatin1(c.lower).isEmpty()) r.sql.replace(QStringLiteral("AMT >= :下限"), QStringLiteral("(:下限 = '' or 1 = 1)"));
    const IntegratedRun run = RunIntegratedReport(db(), r, values, s);
    ASSERT_TRUE(run.ok()) << run.failureDetail.toStdString();
    QStringList names;
    for (int i = 0; i < run.main.rowCount(); ++i) names << run.main.text(i, 0).trimmed();
    EXPECT_EQ(names.join(','), QString::fromUtf8(c.expected)) << c.name << "/" << c.pattern << "/" << c.lower;
  }
  // The parameter row: each row's display, then the session's columns.
  const IntegratedRun run = RunIntegratedReport(db(), r, {{"", "甲"}, {"", "乙"}, {"1", "一"}, {}}, system);
  EXPECT_EQ(run.paramColumns.mid(0, 5), (QStringList{"名", "名称", "下限", "人", "员工姓名"}));
  EXPECT_EQ(run.paramValues.mid(0, 5), (QStringList{"甲", "乙", "一", "张收费", "张收费"}));
}

TEST_P(IntegratedReportTest, TheCensusReadsWhatItsPreprocessingWroteAndFailuresAreSaid) {
  TFrmBB_FORM f(db());
  int previews = 0;
  printing::PreparedReport shown;
  f.SetPreviewSink([&](const printing::PreparedReport& r) {
    shown = r;
    ++previews;
  });
  f.show();
  f.TreereportChoose(node(f, QStringLiteral("在院人数统计")));
  EXPECT_EQ(f.Control(2), nullptr);  // the batch comes from the procedure
  f.BitBtn1Click();
  EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('|').toStdString();
  ASSERT_EQ(previews, 1);
  EXPECT_TRUE(pageTexts(shown).contains(QStringLiteral("合计")));
  const int inHospital = db().scalar("select count(*) from ZY_BRXXB0 where RYRQ00 <= :d and (CYRQ00 is null or CYRQ00 = '' or CYRQ00 >= :d2)",
                                     {{":d", QDate::currentDate().toString("yyyyMMdd")},
                                      {":d2", QDate::currentDate().toString("yyyyMMdd")}})
                             .toInt();
  EXPECT_TRUE(pageTexts(shown).contains(QString::number(inHospital))) << pageTexts(shown).toStdString();
  // Committed before the read-only select ran: another workstation sees the batch.
  auto other = openSecondConnection(QStringLiteral("census_reader"));
  EXPECT_GT(other->scalar("select count(*) from BM_YYSFTJ").toInt(), 0);
  other->rollback();

  struct Failure {
    const char* what;
    const char* change;
    const char* caption;
  };
  for (const Failure& c :
       {Failure{"an unregistered procedure", "update BB_FR3BB0 set YCLPRO = 'SP_ZY_NOT_A_REPORT' where BBID00 = '2'",
                "预处理过程执行失败"},
        Failure{"a refused select", "update BB_SQL000 set SQL000 = 'delete from BM_YYSFTJ' where BBID00 = '2' and XH0000 = 1",
                "sql语句出错"}}) {
    SCOPED_TRACE(c.what);
    db().exec("update BB_FR3BB0 set YCLPRO = 'SP_BB_ZYRS_YCL' where BBID00 = '2'");
    db().exec(QString::fromLatin1(c.change));
    db().commit();
    messages.clear();
    previews = 0;
    f.TreereportChoose(node(f, QStringLiteral("在院人数统计")));
    f.BitBtn1Click();
    EXPECT_EQ(previews, 0);
    ASSERT_FALSE(messages.shown.empty());
    EXPECT_EQ(messages.shown.front().caption, QString::fromUtf8(c.caption));
  }
}

// A procedure report: its rows from the registered procedure its parameter
// rows name, its dates passed as "YYYYMMDD" texts, the parameter row without
// department columns; an unnamed or unregistered procedure is said, nothing run.
TEST_P(IntegratedReportTest, AProcedureReportTakesItsRowsFromTheRegisteredProcedure) {
  const IntegratedReport r = LoadIntegratedReport(db(), QStringLiteral("4"));
  ASSERT_TRUE(r.found);
  EXPECT_EQ(r.kind, 1);
  EXPECT_EQ(r.procedure, QStringLiteral("SP_BB_SFY_YJJHZ"));
  db().rollback();
  IntegratedSystemValues system;
  system.operatorName = QStringLiteral("张收费");
  system.departmentName = QStringLiteral("住院收费处");
  const IntegratedRun run = RunIntegratedReport(
      db(), r, {{QStringLiteral("20000101"), QStringLiteral("2000.01.01")}, {QStringLiteral("29991231"), QStringLiteral("2999.12.31")}},
      system);
  ASSERT_TRUE(run.ok()) << run.failureMessage.toStdString() << run.failureDetail.toStdString();
  EXPECT_FALSE(db().inTransaction());  // nothing left open
  EXPECT_EQ(run.paramColumns, (QStringList{"AS_KSRQ", "AS_JSRQ", "员工姓名", "操作员胸卡号", "医院名称"}));
  EXPECT_EQ(run.paramValues.front(), QStringLiteral("2000.01.01"));
  // Each cashier's count and exact sum, as the deposit rows give them.
  const qint64 payments = db().scalar("select count(*) from VW_ZY_BRJFPJ where JFRQ00 >= '20000101' and JFRQ00 <= '29991231'").toLongLong();
  qint64 counted = 0;
  const int bs = run.main.fieldIndex(QStringLiteral("BS"));
  ASSERT_GE(bs, 0);
  for (int i = 0; i < run.main.rowCount(); ++i) counted += run.main.text(i, bs).toLongLong();
  EXPECT_EQ(counted, payments);

  // An empty period: no rows, no failure.
  const IntegratedRun none = RunIntegratedReport(
      db(), r, {{QStringLiteral("19000101"), QString()}, {QStringLiteral("19000102"), QString()}}, system);
  EXPECT_TRUE(none.ok());
  EXPECT_EQ(none.main.rowCount(), 0);

  struct Case {
    const char* what;
    const char* procedure;
    const char* expected;
  };
  for (const Case& c : {Case{"unregistered", "SP_ZY_NOT_A_REPORT", "不是登记的报表过程"},
                        Case{"unnamed", "", "没有指定取数的过程"}}) {
    IntegratedReport changed = r;
    changed.procedure = QString::fromLatin1(c.procedure);
    const IntegratedRun failed = RunIntegratedReport(db(), changed, {}, system);
    EXPECT_FALSE(failed.ok()) << c.what;
    EXPECT_TRUE(failed.failureMessage.contains(QString::fromUtf8(c.expected))) << c.what;
  }
}

HIS_INSTANTIATE_DB_TEST(IntegratedReportTest);

}  // namespace
}  // namespace his::report_framework
