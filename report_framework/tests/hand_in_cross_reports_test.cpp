// The hand-ins by accounting line with a column per cashier: the cash income
// audit sheet's procedure (its total row and cash row, one cashier's receipt
// notes, cashiers without amounts left out on request, an unknown key
// refused) and the accounting format's (the chosen cashiers parsed as
// numbers, the confirmation time); their windows (columns hidden by caption
// and cash, one cashier's "金额" and "备注", the display width's fallback,
// the finance interface writing nothing, the whole-hospital mode, the
// cashier panel, the weekday's cut-off) and the split print's blocks.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QTimeEdit>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "report_framework/cashier_office_reports.h"
#include "testing/db_fixture.h"

// Readable QString values in the failures of this file.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace his::report_framework {
namespace {

// Fixture for the procedure and window tests. SetUp stores three cashiers with four slips handed
// in on 2031-01-07; the helpers call a procedure, turn its batch into text lines and roll back, so
// the cases of one table all start from the same stored slips.
class HandInCrossReportsTest : public his::testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // A skip or fatal failure in the base SetUp merely returns to here, so without this check the
    // inserts below would run on a database that may not be ready.
    if (IsSkipped() || HasFatalFailure()) return;
    his::testing::ensureApplication();
    // Kept because a test overwrites the operator's name and badge; TearDown writes this copy
    // back.
    session_ = Session();
    // XKH000 is the id as text, so the badge "9201" and the key "甲收费_9201" used by the tests carry
    // the same digits as the id.
    for (auto [id, name, kind] : {std::tuple{9201, "甲收费", "3"}, std::tuple{9202, "乙收费", "13"},
                                  std::tuple{9203, "丙收费", "3"}})
      db().exec("insert into BM_YGBM00 (YGBH00, XKH000, XM0000, ZWXM00, CZBZ00, YGXZ00) values (:id, :x, :n, :n, '1', :k)",
                {{":id", id}, {":x", QString::number(id)}, {":n", QString::fromUtf8(name)}, {":k", QString::fromLatin1(kind)}});
    struct Slip {
      int number, cashier;
      const char *name, *time, *confirmed;
    };
    // Each slip covers one edge. 9103 is handed in at 18:00:01, one second after the period's end,
    // so its 7.00 must stay out of every sum. 9104 lies inside the period but amounts to 0, which
    // gives 丙收费 a column that can be dropped on request. 9101 alone is confirmed, on the following
    // day at 09:00:00; an empty date leaves the confirmation time null.
    for (const Slip& s : {Slip{9101, 9201, "甲收费", "10:00:00", "20310108"}, Slip{9102, 9202, "乙收费", "11:00:00", ""},
                          Slip{9103, 9201, "甲收费", "18:00:01", ""}, Slip{9104, 9203, "丙收费", "12:00:00", ""}})
      db().exec("insert into BM_JKB000 (JKDH00, JKRQ00, JKSJ00, SFY000, SFYXM0, MZBZ00, JKQRRQ, JKQRSJ) values"
                " (:n, '20310107', :t, :c, :nm, 1, :q, :qt)",
                {{":n", s.number}, {":t", QString::fromLatin1(s.time)}, {":c", s.cashier}, {":nm", QString::fromUtf8(s.name)},
                 {":q", QString::fromLatin1(s.confirmed)}, {":qt", *s.confirmed ? QStringLiteral("09:00:00") : QString()}});
    struct Line {
      int slip, order;
      const char *code, *name, *amount, *note, *sheet;
    };
    // The code, not the order number, comes back as DYID00: "35" with order 40 is listed as 35.
    // The 今日上缴金额 line has BZ0000 "0" and is expected in no result; if it were counted, the total
    // of 230.00 would become 310.00.
    for (const Line& l : {Line{9101, 1, "01", "预交金收入", "100.00", "0001-0005", "1"},
                          Line{9101, 4, "02", "住院票据金额", "0", "", "1"},
                          Line{9101, 40, "35", "实交现金", "80.00", "", "1"},
                          Line{9101, 80, "80", "今日上缴金额", "80.00", "", "0"},
                          Line{9102, 1, "01", "预交金收入", "50.00", "", "1"},
                          Line{9102, 40, "35", "实交现金", "0", "", "1"},
                          Line{9103, 1, "01", "预交金收入", "7.00", "", "1"},
                          Line{9104, 1, "01", "预交金收入", "0", "", "1"}})
      db().exec("insert into BM_JKKJMX (JKDH00, XMXH00, XMBH00, XMMC00, XMJE00, BEIZHU, BZ0000) values"
                " (:s, :o, :c, :n, :a, :b, :z)",
                {{":s", l.slip}, {":o", l.order}, {":c", QString::fromLatin1(l.code)}, {":n", QString::fromUtf8(l.name)},
                 {":a", QString::fromLatin1(l.amount).toDouble()}, {":b", QString::fromLatin1(l.note)},
                 {":z", QString::fromLatin1(l.sheet)}});
    // Must be committed, because the helpers below end in a rollback that would otherwise take the
    // slips with it.
    db().commit();
  }
  void TearDown() override {
    Session() = session_;
    SysParams.reset();
    DbTest::TearDown();
  }
  // The batch as lines: the column map, then each row "name total c1 c2 ..." by order.
  QStringList batch(const StoredProc& p) {
    QStringList out;
    // The procedure hands back the id of the batch it wrote. The rows are found by that id, so
    // this has to run before the caller's rollback.
    const QVariant id = p.get("AD_ID0000");
    QSqlQuery m = db().select("select BH0000, GHKSMC from BM_GHKSTJ_KSDY00 where ID0000 = :id order by BH0000", {{":id", id}});
    QStringList map;
    while (m.next()) map << m.value(0).toString() + "=" + m.value(1).toString();
    out << map.join(' ');
    // The total row has DYID00 0 and would come first if sorted by that alone; GHKS80 leads the
    // order, and the expected lists have the total row last.
    QSqlQuery q = db().select("select GHRQ00, XMHJ00, GHKS01, GHKS02, GHKS03, DYID00, BEIZHU from BM_GHKSTJ where ID0000 = :id"
                              " order by GHKS80, DYID00", {{":id", id}});
    while (q.next()) {
      QStringList row{q.value(0).toString(), QString::number(q.value(5).toInt())};
      // Columns 1 to 4 are the total and the first three cashier columns. NULL prints as "-" and
      // zero as "0.00", so a cashier without such a line can be told from one whose line is zero.
      for (int i = 1; i <= 4; ++i) row << (q.value(i).isNull() ? QStringLiteral("-") : Money::fromVariant(q.value(i)).toString());
      if (!q.value(6).toString().isEmpty()) row << q.value(6).toString();
      out << row.join(' ');
    }
    return out;
  }
  // Runs the cash sheet for 08:00:00 to 18:00:00 on the fixture's day. With onlyWithAmounts "1",
  // cashiers whose amounts are all zero get no column.
  QStringList cashSheet(const QString& cashier, const QString& onlyWithAmounts) {
    StoredProc p(db(), "SP_ZY_JKKJXX_TJ0000");
    p.set("AS_KSRQ00", "20310107").set("AS_JSRQ00", "20310107").set("AS_KSSJ00", "08:00:00").set("AS_JSSJ00", "18:00:00");
    p.set("AS_SFY000", cashier).set("AS_YYID00", "0").set("AS_TJFS00", onlyWithAmounts);
    p.exec();
    // A refusal becomes a list with one line, so a case can expect it in the same way as a batch.
    QStringList out = p.succeeded() ? batch(p) : QStringList{"refused: " + p.userMessage()};
    db().rollback();
    return out;
  }
  // Same period and same text form as cashSheet, but the cashiers come as a number list in
  // AS_SFYXZ0, and byConfirmation "1" selects slips by their confirmation date and time instead of
  // the hand-in time.
  QStringList accounting(const QString& chosen, const QString& byConfirmation, const QString& day = "20310107") {
    StoredProc p(db(), "SP_ZY_SFYJK0_TJ0000");
    p.set("AS_KSRQ00", day).set("AS_JSRQ00", day).set("AS_KSSJ00", "08:00:00").set("AS_JSSJ00", "18:00:00");
    p.set("AS_SFY000", 0).set("AS_TJLB00", byConfirmation).set("AS_YYID00", "0").set("AS_SFYXZ0", chosen);
    p.exec();
    QStringList out = p.succeeded() ? batch(p) : QStringList{"refused: " + p.userMessage()};
    db().rollback();
    return out;
  }
  // Deletes before inserting so that the name has a single row. SysParams is replaced after the
  // commit, when the new value is already stored. The commit also makes permanent any change the
  // caller has pending on this connection.
  void setParam(const char* name, const char* value) {
    db().exec("delete from XT_XTCS00 where NAME00 = :n", {{":n", QString::fromLatin1(name)}});
    db().exec("insert into XT_XTCS00 (NAME00, VALUE0, SYXT00, YYID00) values (:n, :v, '999', '0')",
              {{":n", QString::fromLatin1(name)}, {":v", QString::fromLatin1(value)}});
    db().commit();
    SysParams = std::make_unique<Tparameter>("5");
  }
  // Sets the period that holds slips 9101, 9102 and 9104 but not 9103, then presses the query
  // button. It returns the pointer it was given and takes no ownership; callers keep theirs in a
  // unique_ptr.
  TfrmReportWindow* query(TfrmReportWindow* w) {
    w->edFromDate->setDate(QDate(2031, 1, 7));
    w->edToDate->setDate(QDate(2031, 1, 7));
    w->edFromTime->setTime(QTime(8, 0, 0));
    w->edToTime->setTime(QTime(18, 0, 0));
    w->BtnQueryClick();
    return w;
  }
  // The shown columns' captions in order.
  static QStringList shown(const TfrmReportWindow& w) {
    QStringList out;
    for (int c = 0; c < w.Result->columnCount(); ++c)
      if (w.Result->column(c).visible) out << w.Result->column(c).caption;
    return out;
  }
  SessionState session_;
};

TEST_P(HandInCrossReportsTest, TheCashSheetSumsLinesPerCashierWithItsTotalRow) {
  const QString map3 = "01=甲收费 02=乙收费 03=丙收费";
  struct Case {
    const char *label, *cashier, *only;
    QStringList expected;
  };
  // 预交金收入 is 100.00 + 50.00 + 0.00 = 150.00, and the total row adds the lines: 150.00 + 0.00 +
  // 80.00 = 230.00. 丙收费 shows "-" under 实交现金 because slip 9104 has no such line. The receipt range
  // "0001-0005" appears just in the single-cashier case, although the same slip is part of the
  // first two.
  const Case cases[] = {
      {"every cashier", "所有收费员", "0",
       {map3, "预交金收入 1 150.00 100.00 50.00 0.00", "住院票据金额 2 0.00 0.00 - -", "实交现金 35 80.00 80.00 0.00 -",
        "999999 0 230.00 180.00 50.00 0.00"}},
      {"only cashiers with an amount", "所有收费员", "1",
       {"01=甲收费 02=乙收费", "预交金收入 1 150.00 100.00 50.00 -", "住院票据金额 2 0.00 0.00 - -",
        "实交现金 35 80.00 80.00 0.00 -", "999999 0 230.00 180.00 50.00 -"}},
      {"one cashier with the receipt ranges", "甲收费_9201", "0",
       {"01=甲收费", "预交金收入 1 100.00 100.00 - - 0001-0005", "住院票据金额 2 0.00 0.00 - -",
        "实交现金 35 80.00 80.00 - -", "999999 0 180.00 180.00 - -"}},
      {"a key nobody carries", "无此人_0", "0", {"refused: 收费员[无此人_0]不存在!"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(cashSheet(QString::fromUtf8(c.cashier), QString::fromLatin1(c.only)), c.expected);
  }
}

TEST_P(HandInCrossReportsTest, TheAccountingFormatTakesTheChosenCashiersAsNumbers) {
  struct Case {
    const char *label, *chosen, *confirmed, *day;
    QStringList expected;
  };
  // This format has no 999999 row. With 9202 alone, 乙收费 moves to column 01, so column numbers
  // follow the cashiers found and are not fixed per person. The confirmation case asks for the 8th
  // and still finds slip 9101, handed in on the 7th. The list must begin with -1 and hold nothing
  // but numbers, otherwise the call is refused.
  const Case cases[] = {
      {"none chosen: every cashier", "-1", "0", "20310107",
       {"01=甲收费 02=乙收费 03=丙收费", "预交金收入 1 150.00 100.00 50.00 0.00", "住院票据金额 2 0.00 0.00 - -",
        "实交现金 35 80.00 80.00 0.00 -"}},
      {"one chosen", "-1,9202", "0", "20310107", {"01=乙收费", "预交金收入 1 50.00 50.00 - -", "实交现金 35 0.00 0.00 - -"}},
      {"by the confirmation time", "-1", "1", "20310108",
       {"01=甲收费", "预交金收入 1 100.00 100.00 - -", "住院票据金额 2 0.00 0.00 - -", "实交现金 35 80.00 80.00 - -"}},
      {"a text among the numbers", "-1,9202 or 1=1", "0", "20310107", {"refused: 收费员选择不正确!"}},
      {"no leading -1", "9202", "0", "20310107", {"refused: 收费员选择不正确!"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(accounting(QString::fromLatin1(c.chosen), QString::fromLatin1(c.confirmed), QString::fromLatin1(c.day)),
              c.expected);
  }
}

TEST_P(HandInCrossReportsTest, ValueColumnsShowOnlyUnderACaption) {
  // A batch of our own: GHKS01 has a caption, GHKS02 none, GHKS100 lies past the items.
  db().exec("insert into BM_GHKSTJ (ID0000, DYID00, GHRQ00, XMHJ00, GHKS01, GHKS02, GHKS100) values (987001, 35, '现金', 3, 1, 2, 9)");
  db().exec("insert into BM_GHKSTJ (ID0000, DYID00, GHRQ00, XMHJ00, GHKS01, GHKS02) values (987001, 0, '999999', 3, 1, 2)");
  db().exec("insert into BM_GHKSTJ_KSDY00 (ID0000, BH0000, GHKSMC) values (987001, '01', '甲收费')");
  EXPECT_EQ(GetColumnCaption(db(), 987001, "GHKS01"), QStringLiteral("甲收费"));
  EXPECT_EQ(GetColumnCaption(db(), 987001, "GHKS02"), QString());
  EXPECT_EQ(SumColumn(db(), 987001, "GHKS02", 35).toString(), "2.00");
  EXPECT_EQ(SumColumn(db(), 987001, "XMHJ00", 0).toString(), "3.00");
  // No row has DYID00 36; the sum of nothing is zero, not an error.
  EXPECT_EQ(SumColumn(db(), 987001, "GHKS01", 36).toString(), "0.00");
  EXPECT_EQ(SumColumn(db(), 987001, "GHKS01) from BM_YGBM00 --", 0).toString(), "0.00");  // not a column of ours
  QSqlQuery q = db().select("select GHRQ00, XMHJ00, GHKS01, GHKS02, GHKS100 from BM_GHKSTJ where ID0000 = 987001 and DYID00 = 35");
  const GridRowSet rows = GridRowSet::FromQuery(q);
  // The rows are already held in the GridRowSet, so the cursor is closed before the connection is
  // used again and rolled back.
  q.finish();
  CaptionSpec spec;
  spec.items = ItemCaptions::ColumnMap;
  QStringList visible;
  for (const GridColumnSpec& c : ReportColumns(db(), rows, spec, 987001, 0))
    if (c.visible) visible << c.field + "=" + c.caption;
  // GHRQ00 stays hidden, XMHJ00 falls back to its field name as caption, GHKS02 is dropped for
  // want of a caption even though it holds 2, and GHKS100 is dropped as well.
  EXPECT_EQ(visible, (QStringList{"XMHJ00=XMHJ00", "GHKS01=甲收费"}));
  db().rollback();
}

TEST_P(HandInCrossReportsTest, TheCashSheetWindowHidesByCashAndTitlesOneCashier) {
  // Set before the window is created, because the window preselects the operator's own entry,
  // built as name, underscore and badge.
  Session().OperatorName = QStringLiteral("甲收费");
  Session().OperatorBadge = QStringLiteral("9201");
  std::unique_ptr<TfrmReportWindow> w(NewCashIncomeAudit(db()));
  w->show();
  EXPECT_EQ(w->edCZY000->currentText(), QStringLiteral("甲收费_9201"));
  EXPECT_EQ(w->edCZY000->itemText(0), QStringLiteral("所有收费员"));
  auto* cash = w->findChild<QCheckBox*>("rbXSYXJSFY");
  auto* amounts = w->findChild<QCheckBox*>("rbYJESFY");
  auto* width = w->findChild<QLineEdit*>("edtXSKD");
  ASSERT_TRUE(cash && amounts && width);
  struct Case {
    const char* label;
    const char* cashier;
    bool withAmounts, cashOnly;
    QStringList columns;
    int rows;  // the total row is never listed
  };
  // An empty cashier text counts as every cashier. With cash, 甲收费 remains with 80.00, while 乙收费
  // has 0 and 丙收费 has no cash line. For one cashier the total column gives way to 金额 and 备注; 乙收费
  // without cash loses 金额 too, and has 2 rows because slip 9102 has two lines.
  const Case cases[] = {
      {"every cashier", "", false, false, {"项目名称", "合计", "甲收费", "乙收费", "丙收费"}, 3},
      {"with amounts", "所有收费员", true, false, {"项目名称", "合计", "甲收费", "乙收费"}, 3},
      {"with cash", "所有收费员", false, true, {"项目名称", "合计", "甲收费"}, 3},
      {"one cashier", "甲收费_9201", true, false, {"项目名称", "金额", "备注"}, 3},
      {"one cashier without cash", "乙收费_9202", true, true, {"项目名称", "备注"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Messages accumulate, so each case starts from an empty list.
    messages.clear();
    w->edCZY000->setEditText(QString::fromUtf8(c.cashier));
    amounts->setChecked(c.withAmounts);
    cash->setChecked(c.cashOnly);
    query(w.get());
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('|').toStdString();
    EXPECT_EQ(shown(*w), c.columns);
    EXPECT_EQ(w->Result->rowCount(), c.rows);
  }
  // The last single cashier's notes show beside the line.
  w->edCZY000->setEditText(QStringLiteral("甲收费_9201"));
  cash->setChecked(false);
  query(w.get());
  EXPECT_EQ(w->Result->displayText(0, w->Result->columnOfField("BEIZHU")), QStringLiteral("0001-0005"));
  EXPECT_EQ(w->Result->displayText(0, w->Result->columnOfField("GHKS01")), QStringLiteral("100.00"));

  // Both 31 and 0, like an empty text, fall back to 15, while 20 is kept. setText does not emit
  // editingFinished, so the test emits it by hand.
  for (auto [typed, kept] : {std::pair{"31", "15"}, std::pair{"0", "15"}, std::pair{"", "15"}, std::pair{"20", "20"}}) {
    width->setText(QString::fromLatin1(typed));
    emit width->editingFinished();
    EXPECT_EQ(width->text(), QString::fromLatin1(kept)) << typed;
  }
  // No finance software: said so, nothing written.
  messages.clear();
  // The queries above may have left batches in the table, so the count is compared with itself
  // rather than with zero.
  const int before = db().scalar("select count(*) from BM_GHKSTJ").toInt();
  w->RowButton("btnCWJK")->click();
  EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("没有设置财务软件接口,未生成任何数据!")});
  EXPECT_EQ(db().scalar("select count(*) from BM_GHKSTJ").toInt(), before);
  db().rollback();
}

TEST_P(HandInCrossReportsTest, TheAccountingFormatListsTheWholeHospitalOrTheChosenCashiers) {
  std::unique_ptr<TfrmReportWindow> w(NewAccountingFormat(db()));
  // In whole-hospital mode the cashier edit is hidden and the cashier columns are left out,
  // leaving the item and its total. The three rows are all the procedure returns, as this format
  // has no total row.
  SetAllSFYMode(*w, true);
  w->show();
  EXPECT_FALSE(w->findChild<QLineEdit*>("edt_SFY")->isVisible());
  query(w.get());
  EXPECT_EQ(shown(*w), (QStringList{"项目名称", "合计"}));
  ASSERT_EQ(w->Result->rowCount(), 3);

  SetAllSFYMode(*w, false);
  EXPECT_TRUE(w->findChild<QLineEdit*>("edt_SFY")->isVisible());
  // A click on the cashier edit drops the panel down under it; 确定 puts it away.
  auto* panel = w->findChild<QWidget*>("pnlSFY");
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(panel->isVisible());
  // A line edit has no click signal, so a real mouse event is sent to it.
  QTest::mouseClick(w->findChild<QLineEdit*>("edt_SFY"), Qt::LeftButton);
  EXPECT_TRUE(panel->isVisible());
  auto* list = w->findChild<QListWidget*>("lst_SFY");
  ASSERT_NE(list, nullptr);
  QStringList names;
  for (int i = 0; i < list->count(); ++i) names << list->item(i)->text();
  EXPECT_TRUE(names.contains("甲收费") && names.contains("乙收费") && names.contains("丙收费")) << names.join(',').toStdString();
  // Found by name, as the list's order and any further cashiers in it are not assumed.
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->text() == QStringLiteral("乙收费")) list->item(i)->setCheckState(Qt::Checked);
  w->findChild<QPushButton*>("Button1")->click();
  EXPECT_FALSE(panel->isVisible());
  EXPECT_EQ(w->findChild<QLineEdit*>("edt_SFY")->text(), QStringLiteral("乙收费"));
  // The window keeps the choice in the form the procedure demands: a leading -1, then the ids.
  EXPECT_EQ(w->property("selectedCashiers").toString(), QStringLiteral("-1,9202"));
  query(w.get());
  EXPECT_EQ(shown(*w), (QStringList{"项目名称", "合计", "乙收费"}));
  // 全选 ticks every line, a single untick clears it again.
  auto* all = w->findChild<QCheckBox*>("chk_QX");
  all->setChecked(true);
  for (int i = 0; i < list->count(); ++i) EXPECT_EQ(list->item(i)->checkState(), Qt::Checked);
  list->item(0)->setCheckState(Qt::Unchecked);
  EXPECT_FALSE(all->isChecked());
  // Counting by the confirmation time relabels the period.
  w->findChild<QCheckBox*>("chkJksj1")->setChecked(true);
  EXPECT_TRUE(w->PeriodText().startsWith(QStringLiteral("确认时间:"))) << w->PeriodText().toStdString();
}

TEST_P(HandInCrossReportsTest, TheWeekdaysCutOffSetsTheAccountingPeriod) {
  const QDate today = QDate::currentDate();
  // The period starts one second after yesterday's cut-off and ends at today's, so consecutive
  // periods neither overlap nor leave a gap: 17:30:00 gives yesterday 17:30:01 to today 17:30:00.
  // With 23:59:59 the added second falls on midnight, so the start is today at 00:00:00.
  for (auto [cutOff, from, fromTime] : {std::tuple{"17:30:00", today.addDays(-1), QTime(17, 30, 1)},
                                        std::tuple{"23:59:59", today, QTime(0, 0, 0)}}) {
    SCOPED_TRACE(cutOff);
    // Updates every row, so the result does not depend on the weekday the test runs on. The commit
    // inside setParam stores this change as well.
    db().exec("update XT_MRJKSJ set MRJKSJ = :t", {{":t", QString::fromLatin1(cutOff)}});
    setParam("ZY_JKJZSJSZHZ", "Y");
    std::unique_ptr<TfrmReportWindow> w(NewAccountingFormat(db()));
    w->show();
    EXPECT_EQ(w->edFromDate->date(), from);
    EXPECT_EQ(w->edFromTime->time(), fromTime);
    EXPECT_EQ(w->edToDate->date(), today);
    EXPECT_EQ(w->edToTime->time(), QTime::fromString(QString::fromLatin1(cutOff), "HH:mm:ss"));
  }
  // With no cut-off rows left, while the parameter is still "Y" from the loop, showing the window
  // must report the missing setting.
  db().exec("delete from XT_MRJKSJ");
  db().commit();
  messages.clear();
  std::unique_ptr<TfrmReportWindow> w(NewAccountingFormat(db()));
  w->show();
  EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("缴款截止时间未正确设置！")});
}

// Pure layout on a grid in memory, hence a plain TEST without a database. Column C0 repeats on
// each page and is not counted among the 8, so C1 to C19 need three pages across (8 + 8 + 3), and
// 30 rows need two down (25 + 5).
TEST(AccountingSplitPrint, ThirtyRowsOfTwentyColumnsMakeSixBlocks) {
  printing::GridSnapshot grid;
  for (int c = 0; c < 20; ++c) {
    printing::GridColumn gc;
    gc.title = QStringLiteral("C%1").arg(c);
    grid.columns.push_back(gc);
  }
  // Each cell's text is its own row and column, such as "24.8", so a probe shows exactly which
  // source cell landed there.
  for (int r = 0; r < 30; ++r) {
    QStringList row;
    for (int c = 0; c < 20; ++c) row << QStringLiteral("%1.%2").arg(r).arg(c);
    grid.rows.push_back(row);
  }
  SplitSpec spec;
  spec.columnsPerSheet = 8;
  spec.rowsPerSheet = 25;
  spec.repeatedColumns = 1;
  spec.columnsCountRepeated = false;
  EXPECT_FALSE(TakesSplitPrint(spec, 7));  // narrower than a page: the grid printer
  ASSERT_TRUE(TakesSplitPrint(spec, 20));
  const printing::Workbook book = BuildSplitSheet(grid, spec, "T", "P", "F");
  EXPECT_EQ(book.maxCol, 9);
  // A block takes 29 rows: title, period line, captions, 25 data rows and the footer. Short pages
  // keep the full height, which makes each block's start a multiple of 29.
  EXPECT_EQ(book.maxRow, 6 * 29);
  struct Probe {
    int row, col;
    const char* text;
  };
  // Offsets 29, 58 and 87 start pages 2, 3 and 4. Pages run across the columns first, so page 4 is
  // the first to show row 25. Row 29 is its fifth data row, at 87 + 3 + 5 = 87 + 8, and the row
  // after it is blank. On page 3, C19 stands in column 4 and column 5 is empty.
  for (const Probe& p : {Probe{1, 1, "T"}, Probe{2, 1, "P  第1页"}, Probe{3, 1, "C0"}, Probe{3, 2, "C1"}, Probe{3, 9, "C8"},
                         Probe{4, 1, "0.0"}, Probe{28, 9, "24.8"}, Probe{29, 1, "F"},
                         Probe{29 + 2, 1, "P  第2页"}, Probe{29 + 3, 2, "C9"}, Probe{29 + 4, 9, "0.16"},
                         Probe{58 + 3, 2, "C17"}, Probe{58 + 3, 4, "C19"}, Probe{58 + 3, 5, ""},
                         Probe{87 + 2, 1, "P  第4页"}, Probe{87 + 4, 1, "25.0"}, Probe{87 + 8, 2, "29.1"},
                         Probe{87 + 9, 2, ""}}) {
    SCOPED_TRACE(std::to_string(p.row) + "," + std::to_string(p.col));
    EXPECT_EQ(book.text(p.row, p.col), QString::fromUtf8(p.text));
  }
}

HIS_INSTANTIATE_DB_TEST(HandInCrossReportsTest);

}  // namespace
}  // namespace his::report_framework
