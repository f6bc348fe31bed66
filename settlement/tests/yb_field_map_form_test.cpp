// The field-map dialog and the exchange ledger window: saving, deleting and
// cancelling the field map's edits, the ledger's query and printout.
#include <QApplication>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include "printing/print_grid_form.h"
#include "settlement/yb_field_map_form.h"
#include "settlement/yb_ledger_query_form.h"
#include "testing/db_fixture.h"

namespace his::settlement {
namespace {

// Runs the field-map dialog and the exchange ledger against a test database, clicking the real
// buttons and then comparing what the tables and the grids hold. Keys() reads the stored field map
// and RowOf() searches the dialog's grid, so a test can tell a change on screen from one that was
// saved. The message recorder of the base fixture supplies the yes/no answers and keeps the boxes
// shown. LedgerQueryTest builds on the same fixture and seeds ledger rows for the query and the
// printout.
class FieldMapFormTest : public his::testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // A skip inside DbTest::SetUp() only leaves that function, so it has to be tested again here
    // before going on.
    if (IsSkipped()) return;
    his::testing::ensureApplication();
  }
  QStringList Keys() {
    QSqlQuery q = db().select("select ZDBH00 from ZY_XMFSDY order by PXXH00, ZDBH00");
    QStringList l;
    while (q.next()) l << q.value(0).toString();
    return l;
  }
  // Compares the code column exactly and gives -1 when no row has the key. The rows searched must
  // have an item in column 1, since it is read without a check.
  static int RowOf(TFrm_YBXMFSDY& d, const QString& key) {
    for (int r = 0; r < d.DBGrid1->rowCount(); ++r)
      if (d.DBGrid1->item(r, 1)->text() == key) return r;
    return -1;
  }
};

TEST_P(FieldMapFormTest, SavingTheDialogsEdits) {
  const QStringList stored = Keys();
  ASSERT_TRUE(stored.contains("KSMC00"));
  struct Case {
    const char* name;
    std::function<void(TFrm_YBXMFSDY&)> edit;
    bool saved;
    // The cases share one table and the saved ones change it for those after, so the expected keys
    // are worked out from the keys just before the case, not from a fixed list.
    std::function<QStringList(QStringList)> expected;  // the keys after, from the keys before
  };
  const std::vector<Case> cases = {
      {"an added row left blank is dropped", [](TFrm_YBXMFSDY& d) { d.BtnAddClick(); }, true,
       [](QStringList k) { return k; }},
      {"a changed key updates the row found by the old one",
       [](TFrm_YBXMFSDY& d) {
         d.BtnEditClick();
         d.DBGrid1->item(RowOf(d, "KSMC00"), 1)->setText("YEXM00");
       },
       true, [](QStringList k) { return k.replaceInStrings("KSMC00", "YEXM00"); }},
      {"an added row with a code is inserted",
       [](TFrm_YBXMFSDY& d) {
         d.BtnAddClick();
         const int r = d.DBGrid1->rowCount() - 1;
         // The expected list has the new key last, so the 99 must sort behind the stored rows.
         d.DBGrid1->setItem(r, 0, new QTableWidgetItem("99"));
         // Typed in lower case but expected as CZSJ00: the save turns the code into upper case.
         d.DBGrid1->setItem(r, 1, new QTableWidgetItem("czsj00"));
       },
       true, [](QStringList k) { return k << "CZSJ00"; }},
      {"a code naming no column of the lines is refused",
       [](TFrm_YBXMFSDY& d) {
         d.BtnEditClick();
         d.DBGrid1->item(RowOf(d, "XMGG00"), 1)->setText("XMGG00 || '1'");
       },
       false, [](QStringList k) { return k; }},
      {"two rows with one code are refused",
       [](TFrm_YBXMFSDY& d) {
         d.BtnEditClick();
         d.DBGrid1->item(RowOf(d, "XMGG00"), 1)->setText("XMDW00");
       },
       false, [](QStringList k) { return k; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QStringList before = Keys();
    messages.clear();
    TFrm_YBXMFSDY d;
    c.edit(d);
    // Taken before the save, so that a refusal can be shown to have left the grid as the user
    // typed it.
    const auto edits = d.GridRows();
    d.BtnSaveClick();
    EXPECT_EQ(Keys(), c.expected(before));
    EXPECT_EQ(d.Browsing(), c.saved);
    if (c.saved) {
      EXPECT_TRUE(messages.shown.isEmpty());
      EXPECT_FALSE(db().holdsWrites());
    } else {
      // Stops the test when there is no box, because the next lines index the first one.
      ASSERT_EQ(messages.shown.size(), 1);
      EXPECT_EQ(messages.shown[0].caption, "出错");
      EXPECT_TRUE(messages.shown[0].text.startsWith("保存时失败！")) << messages.shown[0].text.toStdString();
      EXPECT_EQ(d.GridRows(), edits);  // the edits stay for another try
    }
  }
}

// The insert stays uncommitted on the shared connection while the dialog cancels. Cancel must
// therefore restore the grid without rolling the connection back: a rollback would take the other
// window's row along, and the count below would be 0.
TEST_P(FieldMapFormTest, CancelDropsTheDialogsEditsOnly) {
  // Another window's work not yet committed.
  db().exec("insert into XT_XTCS00 (NAME00, VALUE0) values ('YB31_OPEN_WORK', 'Y')");
  TFrm_YBXMFSDY d;
  const auto stored = d.GridRows();
  d.BtnEditClick();
  d.DBGrid1->item(0, 2)->setText("改过的描述");
  d.BtnAddClick();
  d.BtnCancelClick();
  EXPECT_TRUE(d.Browsing());
  EXPECT_EQ(d.GridRows(), stored);
  EXPECT_EQ(db().scalar("select count(*) from XT_XTCS00 where NAME00 = 'YB31_OPEN_WORK'").toInt(), 1);
  db().rollback();
}

TEST_P(FieldMapFormTest, DeletingARowAsksAndCommitsIt) {
  TFrm_YBXMFSDY d;
  const int r = RowOf(d, "KSMC00");
  ASSERT_GE(r, 0);
  d.DBGrid1->setCurrentCell(r, 0);
  // The answers are used in order: the first click is declined and must keep the row, the second
  // is confirmed and must delete it.
  messages.yesNoAnswers = {false, true};
  d.BtnDeleteClick();
  EXPECT_TRUE(Keys().contains("KSMC00"));
  d.BtnDeleteClick();
  EXPECT_FALSE(Keys().contains("KSMC00"));
  EXPECT_FALSE(db().holdsWrites());
  EXPECT_EQ(RowOf(d, "KSMC00"), -1);
}

class LedgerQueryTest : public FieldMapFormTest {
 protected:
  void Row(qint64 id, const QString& date, const QString& time, qint64 patient, int cashier) {
    db().exec("insert into ZY_YBLSZ0 (ID0000, BRID00, CZY000, ZYH000, YBJSLX, YBJSZT, CZRQ00, CZSJ00, HJJE00)"
              " values (:id, :br, :czy, 'L1', '0', '0', :rq, :sj, 10)",
              {{":id", id}, {":br", patient}, {":czy", cashier}, {":rq", date}, {":sj", time}});
  }
};

// Rows 1 and 3 sit exactly on the limits of the day and are expected, so both ends count. Rows 4
// and 5 lie one second outside on either side. The two patients, and likewise the two cashiers,
// need different names, or the filters by name would find more rows.
TEST_P(LedgerQueryTest, TheLedgerOfAPeriodNewestFirst) {
  QSqlQuery p = db().select("select BRID00, BRXM00 from BM_BRXXB0 where BRXM00 is not null order by BRID00 limit 2");
  ASSERT_TRUE(p.next());
  const qint64 a = p.value(0).toLongLong();
  const QString nameA = p.value(1).toString().trimmed();
  ASSERT_TRUE(p.next());
  const qint64 b = p.value(0).toLongLong();
  QSqlQuery c = db().select("select YGBH00, ZWXM00 from VW_SF_SFY000 where ZWXM00 is not null order by YGBH00 limit 2");
  ASSERT_TRUE(c.next());
  const int c1 = c.value(0).toInt();
  const QString cashier1 = c.value(1).toString().trimmed();
  ASSERT_TRUE(c.next());
  const int c2 = c.value(0).toInt();
  const QDate day(2026, 12, 15);
  Row(1, "20261215", "00:00:00", a, c1);
  Row(2, "20261215", "12:00:00", b, c2);
  Row(3, "20261215", "23:59:59", a, c2);
  Row(4, "20261214", "23:59:59", a, c1);
  Row(5, "20261216", "00:00:00", a, c1);
  db().commit();
  struct Case {
    const char* name;
    QTime from, to;
    QString name_, cashier;
    QList<qint64> ids;
  };
  // From 00:00:01 to 12:00:00 row 1 falls out by one second while row 2, at the upper limit
  // itself, stays. Were the quoted name read as SQL, its condition would hold for every row; as
  // plain text it matches nobody.
  const std::vector<Case> cases = {
      {"the whole day", QTime(0, 0, 0), QTime(23, 59, 59), "", "", {3, 2, 1}},
      {"by name", QTime(0, 0, 0), QTime(23, 59, 59), nameA, "", {3, 1}},
      {"by cashier", QTime(0, 0, 0), QTime(23, 59, 59), "", cashier1, {1}},
      {"a part of the day", QTime(0, 0, 1), QTime(12, 0, 0), "", "", {2}},
      {"a quoted name finds nothing", QTime(0, 0, 0), QTime(23, 59, 59), "x' or '1'='1", "", {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    LedgerQuery q;
    q.from = q.to = day;
    q.fromTime = k.from;
    q.toTime = k.to;
    q.name = k.name_;
    q.cashier = k.cashier;
    QList<qint64> ids;
    for (const QVariantList& r : QueryLedger(db(), q)) ids << r[0].toLongLong();
    EXPECT_EQ(ids, k.ids);
  }
}

TEST_P(LedgerQueryTest, ThePrintoutCarriesThePeriodAndTheOperator) {
  LedgerQuery q;
  q.from = QDate(2026, 12, 1);
  q.to = QDate(2026, 12, 15);
  // Only the end time is set; the 00:00:00 in the expected subtitle comes from the query's default
  // start time.
  q.toTime = QTime(18, 30, 0);
  const LedgerPrintTexts t = LedgerPrint("演示医院", "医保接口数据交换流水账查询", q, "王收费", QDate(2026, 12, 15));
  EXPECT_EQ(t.title, "演示医院医保接口数据交换流水账查询");
  EXPECT_EQ(t.subtitle, "统计时间:2026-12-01 00:00:00 至 2026-12-15 18:30:00");
  EXPECT_EQ(t.footer, "审核人:_________    制表人: 王收费   制表时间:2026-12-15");

  // The window is queried with the period it opens with, so the row is dated today.
  Row(7, QDate::currentDate().toString("yyyyMMdd"), "10:00:00", 0, 0);
  db().commit();
  TFrmMZSF_YBLSZ0 w;
  w.BtnQueryClick();
  ASSERT_EQ(w.model->rowCount(), 1);
  EXPECT_EQ(w.model->item(0, 0)->text(), "7");
  QString title;
  // BtnPrintClick() does not return while the modal print window is open, so the check is queued
  // first and runs inside that window's event loop. It has to click the exit button, or the test
  // would hang.
  QTimer::singleShot(0, [&] {
    auto* p = qobject_cast<printing::TfrmPrintGrid*>(QApplication::activeModalWidget());
    ASSERT_NE(p, nullptr);
    title = p->Book().text(1, 1);
    p->ToolBtnExit->click();
  });
  w.BtnPrintClick();
  EXPECT_TRUE(title.endsWith("医保接口数据交换流水账查询")) << title.toStdString();
  EXPECT_TRUE(printing::PrintGridData().subtitle.startsWith("统计时间:"));
}

HIS_INSTANTIATE_DB_TEST(FieldMapFormTest);
// Parameterised tests belong to the fixture they name, so the derived fixture needs its own line
// besides its base's.
HIS_INSTANTIATE_DB_TEST(LedgerQueryTest);

}  // namespace
}  // namespace his::settlement
