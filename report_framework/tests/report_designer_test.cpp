// "报表设计" on the demo's database-defined report: the tree by system (an
// unbound report under the system "6"), a definition saved or refused whole
// (blank and bad numbers, bad parameter values, a taken number), renumbered,
// deleted; two designers saving one report at once; and the window: the
// template drawn through the edit box with its placeholders, rows inserted
// with the warning, print titles, stored and read back by the viewer, the
// preview, the failures said, and the maintenance page adding and deleting.
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <thread>

#include "core/session/session_state.h"
#include "report_framework/database_report_form.h"
#include "report_framework/report_designer_form.h"
#include "report_framework/report_designer_service.h"
#include "testing/db_fixture.h"

namespace his::report_framework {
namespace {

using printing::Workbook;

class ReportDesignerTest : public his::testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    his::testing::ensureApplication();
    session_ = Session();
    Session().OperatorName = QStringLiteral("张收费");
    Session().HospitalName = QStringLiteral("示范医院");
  }
  void TearDown() override {
    Session() = session_;
    DbTest::TearDown();
  }
  QStringList tree() {
    QStringList out;
    for (const DesignerSystem& s : ReportTreeBySystem(db())) {
      QStringList names;
      for (const DesignerReportNode& r : s.reports) names << r.name;
      out << s.code + QStringLiteral(":") + names.join(',');
    }
    db().rollback();
    return out;
  }
  QString definition(qint64 number) {
    QStringList out;
    QSqlQuery q = db().select("select BBMC00, QSHS00 from XT_BBMC00 where BBXH00 = :n", {{":n", number}});
    while (q.next()) out << q.value(0).toString().trimmed() + QStringLiteral("/") + q.value(1).toString();
    QSqlQuery p = db().select("select BBCSXH, CSMC00, CSLX00 from XT_BBCS00 where BBXH00 = :n order by BBCSXH", {{":n", number}});
    while (p.next()) out << p.value(0).toString() + QStringLiteral(":") + p.value(1).toString().trimmed() + QStringLiteral(":") + p.value(2).toString().trimmed();
    db().rollback();
    return out.join('|');
  }
  static ReportParamDefinition Param(const char* number, const char* caption, const char* type) {
    ReportParamDefinition p;
    p.number = QString::fromLatin1(number);
    p.procedureNumber = p.number;
    p.caption = QString::fromUtf8(caption);
    p.type = QString::fromLatin1(type);
    return p;
  }
  static ReportDefinition Named(const char* number, const char* name) {
    ReportDefinition d = NewReportDefinition();
    d.number = QString::fromLatin1(number);
    d.name = QString::fromUtf8(name);
    return d;
  }
  SessionState session_;
};

TEST_P(ReportDesignerTest, TheTreeListsReportsBySystemAndUnboundOnesUnderSix) {
  EXPECT_EQ(tree(), (QStringList{QStringLiteral("5:在院病人一览")}));
  SaveReportDefinition(db(), std::nullopt, Named("50", "未归属报表"), {});
  EXPECT_EQ(tree(), (QStringList{QStringLiteral("5:在院病人一览")}));  // no system "6" yet
  db().exec("insert into XT_YYXT00 (XTDM00, XTMC00) values ('6', '报表系统')");
  db().commit();
  EXPECT_EQ(tree(), (QStringList{QStringLiteral("5:在院病人一览"), QStringLiteral("6:未归属报表")}));
  // Bound to a system that is not in the list: unbound as far as the tree goes.
  db().exec("insert into XT_XTMK00 (MKDM00, XTDM00, MKNBMC, BBXH00) values ('9R', '9', 'X', 50)");
  db().commit();
  EXPECT_EQ(tree(), (QStringList{QStringLiteral("5:在院病人一览"), QStringLiteral("6:未归属报表")}));
}

TEST_P(ReportDesignerTest, ADefinitionIsSavedWholeOrNotAtAll) {
  struct Refusal {
    const char* what;
    ReportDefinition report;
    std::vector<ReportParamDefinition> params;
    const char* message;  // nullptr: the database refuses
  };
  ReportDefinition badRow = Named("60", "坏行");
  badRow.firstRow = QStringLiteral("六");
  const Refusal refusals[] = {
      {"a blank number", Named(" ", "无号"), {}, "请输入报表序号。"},
      {"a number that is not one", Named("6x", "坏号"), {}, "不是整数"},
      {"a layout number that is not one", badRow, {}, "数据起始行数"},
      {"a parameter number that is not one", Named("60", "坏参数"), {Param("a", "甲", "CHAR")}, "报表参数序号输入有误!"},
      {"an unknown parameter type", Named("60", "坏类型"), {Param("1", "甲", "DATE")}, "参数类型输入有误!"},
      {"two parameters of one number", Named("60", "重号"), {Param("1", "甲", "CHAR"), Param("1", "乙", "CHAR")}, nullptr},
      {"the number of another report", Named("1", "重复"), {}, nullptr},
  };
  for (const Refusal& c : refusals) {
    SCOPED_TRACE(c.what);
    bool refused = false;
    try {
      SaveReportDefinition(db(), std::nullopt, c.report, c.params);
    } catch (const ReportDefinitionError& e) {
      refused = c.message && e.text().contains(QString::fromUtf8(c.message));
      EXPECT_TRUE(refused) << e.text().toStdString();
    } catch (const DbError&) {
      db().rollback();
      refused = c.message == nullptr;
    }
    EXPECT_TRUE(refused);
    EXPECT_EQ(definition(60), QString());
    EXPECT_EQ(definition(1), QStringLiteral("在院病人一览/4|0:统计日期:DATETIME|1:备注:CHAR"));
  }

  SaveReportDefinition(db(), std::nullopt, Named("60", "新报表甲"), {Param("1", "开始日期", "datetime"), Param("2", "数量", "NUMBER")});
  EXPECT_EQ(definition(60), QStringLiteral("新报表甲/6|1:开始日期:DATETIME|2:数量:NUMBER"));
  // Renumbered with one parameter fewer: the rows move with the report.
  SaveReportDefinition(db(), 60, Named("61", "新报表乙"), {Param("2", "数量", "NUMBER")});
  EXPECT_EQ(definition(60), QString());
  EXPECT_EQ(definition(61), QStringLiteral("新报表乙/6|2:数量:NUMBER"));
  // A report another designer deleted meanwhile is not written again.
  EXPECT_THROW(SaveReportDefinition(db(), 60, Named("60", "复活"), {}), ReportDefinitionError);
  db().rollback();
  EXPECT_EQ(definition(60), QString());

  DeleteReportParamDefinition(db(), 61, QStringLiteral("2"));
  EXPECT_EQ(definition(61), QStringLiteral("新报表乙/6"));
  SaveReportDefinition(db(), 61, Named("61", "新报表乙"), {Param("3", "科室", "COMBOBOX")});
  DeleteReportDefinition(db(), 61);
  EXPECT_EQ(definition(61), QString());
  EXPECT_EQ(db().scalar("select count(*) from XT_BBCS00 where BBXH00 = 61").toInt(), 0);
}

// Two designers saving one report at once: the second waits for the first
// and replaces its definition whole; no mix of both parameter lists.
TEST_P(ReportDesignerTest, TwoDesignersSavingOneReportLeaveOneWholeDefinition) {
  if (engine() != Engine::PostgreSQL) GTEST_SKIP() << "two writers at once need the server";
  db().commit();
  // The first designer is midway through its save of report 1.
  auto first = openSecondConnection(QStringLiteral("first"));
  first->select("select BBXH00 from XT_BBMC00 where BBXH00 = 1 for update");
  first->exec("update XT_BBMC00 set BBMC00 = '甲的报表' where BBXH00 = 1");
  first->exec("delete from XT_BBCS00 where BBXH00 = 1");
  first->exec("insert into XT_BBCS00 (BBXH00, BBCSXH, CSMC00, CSLX00) values (1, 0, '甲一', 'CHAR')");
  first->exec("insert into XT_BBCS00 (BBXH00, BBCSXH, CSMC00, CSLX00) values (1, 5, '甲五', 'CHAR')");
  QString failure;
  std::thread second([&] {
    Database conn(QStringLiteral("second_designer"));
    conn.connect(db().settings());
    try {
      SaveReportDefinition(conn, 1, Named("1", "乙的报表"), {Param("0", "乙零", "NUMBER"), Param("1", "乙一", "CHAR")});
    } catch (const DbError& e) {
      failure = e.text();
    } catch (const ReportDefinitionError& e) {
      failure = e.text();
    }
    conn.disconnect();
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  first->commit();
  second.join();
  EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
  EXPECT_EQ(definition(1), QStringLiteral("乙的报表/6|0:乙零:NUMBER|1:乙一:CHAR"));
}

TEST_P(ReportDesignerTest, TheDesignerDrawsStoresAndPreviewsATemplate) {
  TfrmReportBuild f(db());
  QStringList previewed;
  f.SetPreview([&](const QString& name) { previewed << name; });
  ASSERT_EQ(f.tvReport->topLevelItemCount(), 1);
  EXPECT_EQ(f.tvReport->topLevelItem(0)->text(0), QStringLiteral("示范医院--报表一览表"));
  QTreeWidgetItem* node = f.ReportNode(QStringLiteral("在院病人一览"));
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->data(0, TfrmReportBuild::kImageRole).toInt(), 1);
  EXPECT_FALSE(f.PageControl1->isTabVisible(2));

  // Not a report: nothing to store, nothing to preview.
  f.ChooseNode(f.tvReport->topLevelItem(0));
  f.StoreTemplate();
  f.PreviewReport();
  EXPECT_TRUE(messages.sawText(QStringLiteral("请选中您要保存的报表名称，然后点击该按钮！")));
  EXPECT_TRUE(messages.sawText(QStringLiteral("请您选择您要显示的报表")));
  EXPECT_TRUE(previewed.isEmpty());
  messages.clear();

  f.ChooseNode(node);
  EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('|').toStdString();
  EXPECT_EQ(f.Sheet->Book().text(1, 1), QStringLiteral("[医院名称]在院病人一览"));
  EXPECT_EQ(f.edtBeginRow->value(), 4);
  EXPECT_EQ(f.cmbParam->count(), 2);
  EXPECT_EQ(f.cmbParam->itemText(0), QStringLiteral("统计日期"));
  EXPECT_EQ(f.PlaceholderItems(), (QStringList{"[医院名称]", "[报表日期]", "[报表时间]", "[制表人]", "{起始注脚}",
                                               "{结束注脚}", "-", "[统计日期]", "[备注]"}));

  // A cell drawn through the edit box; a placeholder put at the caret.
  f.EditCell(2, 2);
  EXPECT_FALSE(f.edtCellEdit->isHidden());
  f.edtCellEdit->setText(QStringLiteral("页:第页"));
  f.edtCellEdit->setCursorPosition(1);
  f.InsertPlaceholder(QStringLiteral("[备注]"));
  EXPECT_EQ(f.edtCellEdit->text(), QStringLiteral("页[备注]:第页"));
  EXPECT_EQ(f.edtCellEdit->cursorPosition(), 7);  // two past the inserted text
  f.FinishCellEdit();
  EXPECT_EQ(f.Sheet->Book().text(2, 2), QStringLiteral("页[备注]:第页"));
  // A second double-click writes the first cell's text before it moves.
  f.EditCell(3, 3);
  f.edtCellEdit->setText(QStringLiteral("姓名:"));
  f.EditCell(5, 5);
  EXPECT_EQ(f.Sheet->Book().text(3, 3), QStringLiteral("姓名:"));
  f.FinishCellEdit();

  // A row inserted and removed again: the data row moves, the number box does not, the designer warns.
  struct RowCase {
    bool insert;
    const char* warning;
    const char* heading;  // the text of (4, 1) afterwards
  };
  for (const RowCase& c : {RowCase{true, "插入行将引起数据起始行数的变化，", "病区"},
                           RowCase{false, "删除行将引起数据起始行数的变化，", ""}}) {
    messages.clear();
    f.Sheet->SelectRange({3, 1, 3, 1});
    f.ChangeRowsOrColumns(true, c.insert);
    EXPECT_TRUE(messages.sawText(QString::fromUtf8(c.warning)));
    EXPECT_EQ(f.Sheet->Book().text(4, 1), QString::fromUtf8(c.heading));
    EXPECT_EQ(f.edtBeginRow->value(), 4);
  }
  EXPECT_EQ(f.Sheet->Book().text(3, 1), QStringLiteral("病区"));  // back where it was
  // Print titles from a selection ending in row 5: rows 1 to 4.
  f.Sheet->SelectRange({2, 1, 5, 2});
  f.SetPrintTitles();
  EXPECT_EQ(f.Sheet->Book().printTitleFirst, 1);
  EXPECT_EQ(f.Sheet->Book().printTitleLast, 4);

  messages.clear();
  f.edtShowCount->setValue(2);
  f.StoreTemplate();
  EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('|').toStdString();
  EXPECT_EQ(node->data(0, TfrmReportBuild::kImageRole).toInt(), 1);
  const QByteArray stored = db().scalar("select BBMB00 from XT_BBMC00 where BBXH00 = 1").toByteArray();
  EXPECT_EQ(db().scalar("select XSLS00 from XT_BBMC00 where BBXH00 = 1").toInt(), 2);
  db().rollback();
  const std::optional<Workbook> book = Workbook::fromBytes(stored);
  ASSERT_TRUE(book.has_value());
  EXPECT_EQ(book->text(2, 2), QStringLiteral("页[备注]:第页"));
  EXPECT_EQ(book->printTitleLast, 4);
  EXPECT_EQ(book->maxRow, 7);  // what was drawn, not the room the sheet shows
  EXPECT_EQ(book->maxCol, 3);

  // The viewer renders what the designer stored.
  InitReportSession(db(), QStringLiteral("示范医院"), QStringLiteral("张收费"));
  ReportParams() = ReportParamTable();
  ReportParams()[1] = {1, 2, QStringLiteral("备注"), QStringLiteral("CHAR"), QStringLiteral("甲")};
  ReportInfo() = TPrivateReportInfo{};
  ReportInfo().name = QStringLiteral("在院病人一览");
  ReportInfo().sql = db().scalar("select XSSJY0 from XT_BBMC00 where BBXH00 = 1").toString();
  ReportInfo().firstRow = 4;
  ReportInfo().firstColumn = 1;
  ReportInfo().columnsShown = 2;
  db().rollback();
  TfrmShowReport viewer(db());
  viewer.BuildWorkbook();
  EXPECT_EQ(viewer.Book().text(2, 2), QStringLiteral("页甲:第页"));
  EXPECT_EQ(viewer.Book().text(1, 1), QStringLiteral("示范医院在院病人一览"));
  EXPECT_EQ(viewer.Book().maxCol, 2);  // two columns shown

  f.PreviewReport();
  EXPECT_EQ(previewed, (QStringList{QStringLiteral("在院病人一览")}));

  // A template name that is not a bare file: refused, the node marked unstored.
  db().exec("update XT_BBMC00 set MBMC00 = '../ZYBRYL.VTS', SYBZ00 = '0' where BBXH00 = 1");
  db().commit();
  messages.clear();
  f.ChooseNode(node);
  EXPECT_TRUE(messages.sawText(QStringLiteral("请设置并保存模板！")));
  f.StoreTemplate();
  EXPECT_TRUE(messages.sawText(QStringLiteral("保存模板时失败!")));
  EXPECT_EQ(node->data(0, TfrmReportBuild::kImageRole).toInt(), 3);
  EXPECT_EQ(db().scalar("select SYBZ00 from XT_BBMC00 where BBXH00 = 1").toString(), QStringLiteral("0"));
  db().rollback();
}

TEST_P(ReportDesignerTest, TheMaintenancePageAddsAndDeletesReportsAndParameters) {
  TfrmReportBuild f(db());
  f.ChooseNode(f.ReportNode(QStringLiteral("在院病人一览")));
  f.btnAdvanced->click();
  EXPECT_TRUE(f.PageControl1->isTabVisible(2));
  EXPECT_EQ(f.edtBBMC00->text(), QStringLiteral("在院病人一览"));
  EXPECT_EQ(f.grdParams->rowCount(), 2);
  EXPECT_EQ(f.grdParams->item(0, 6)->text(), QStringLiteral("否"));
  EXPECT_EQ(f.Mode(), QStringLiteral("BROWSE"));
  EXPECT_TRUE(f.edtBBMC00->isReadOnly());

  f.AdvancedAdd(false);
  EXPECT_EQ(f.Mode(), QStringLiteral("Add"));
  EXPECT_EQ(f.edtBBMC00->text(), QStringLiteral("新报表"));
  EXPECT_EQ(f.edtMBMC00->text(), QStringLiteral("TEST.VTS"));
  EXPECT_FALSE(f.btnAdd->isEnabled());
  f.AdvancedSave();
  EXPECT_TRUE(messages.sawText(QStringLiteral("请输入报表序号。")));
  EXPECT_EQ(f.Mode(), QStringLiteral("Add"));
  f.edtBBXH00->setText(QStringLiteral("70"));
  f.edtBBMC00->setText(QStringLiteral("新加报表"));
  f.AdvancedAdd(true);
  ASSERT_EQ(f.grdParams->rowCount(), 1);
  // A refused value is said and emptied.
  messages.clear();
  f.grdParams->item(0, 0)->setText(QStringLiteral("一"));
  EXPECT_TRUE(messages.sawText(QStringLiteral("报表参数序号输入有误!")));
  EXPECT_EQ(f.grdParams->item(0, 0)->text(), QString());
  f.grdParams->item(0, 0)->setText(QStringLiteral("0"));
  f.grdParams->item(0, 2)->setText(QStringLiteral("开始日期"));
  f.grdParams->item(0, 4)->setText(QStringLiteral("DATETIME"));
  messages.clear();
  f.grdParams->item(0, 6)->setText(QStringLiteral("是"));  // linked, as the grid shows it
  EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('|').toStdString();
  f.AdvancedSave();
  EXPECT_EQ(f.Mode(), QStringLiteral("BROWSE"));
  EXPECT_EQ(definition(70), QStringLiteral("新加报表/6|0:开始日期:DATETIME"));
  EXPECT_EQ(db().scalar("select SFGL00 from XT_BBCS00 where BBXH00 = 70").toString(), QStringLiteral("1"));
  db().rollback();
  EXPECT_EQ(f.edtBBXH00->text(), QStringLiteral("70"));

  // One parameter deleted in BROWSE: at once; the report kept.
  f.grdParams->setCurrentCell(0, 0);
  messages.yesNoAnswers = {true};
  f.AdvancedDelete(true);
  EXPECT_EQ(definition(70), QStringLiteral("新加报表/6"));
  // The whole report: No keeps it, Yes deletes it.
  messages.yesNoAnswers = {false, true};
  f.AdvancedDelete(false);
  EXPECT_EQ(definition(70), QStringLiteral("新加报表/6"));
  f.AdvancedDelete(false);
  EXPECT_EQ(definition(70), QString());
  EXPECT_TRUE(messages.sawText(QStringLiteral("真得要删除整个报表(包括参数信息)吗?")));
  // Another page hides the maintenance tab again.
  f.PageControl1->setCurrentIndex(0);
  EXPECT_FALSE(f.PageControl1->isTabVisible(2));
}

HIS_INSTANTIATE_DB_TEST(ReportDesignerTest);

}  // namespace
}  // namespace his::report_framework
