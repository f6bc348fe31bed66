// The weekday hand-in times: the form edits one branch's set and saves it
// whole or not at all, copies a set to a branch once, and GetDailyJKTime
// finds a date's time by weekday number for the session's branch.
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTableWidget>
#include <QTimeEdit>
#include <gtest/gtest.h>
#include <memory>

#include "cashier/cut_off_times_form.h"
#include "cashier/cut_off_times_service.h"
#include "cashier/register.h"
#include "core/rights/form_registry.h"
#include "core/session/session_state.h"
#include "testing/db_fixture.h"

using namespace his;
using namespace his::cashier;

namespace {

// Checks the cut-off times kept per weekday and branch in XT_MRJKSJ, from the typed text through
// the form and the copy service to the lookup by date. The form tests drive the real widgets,
// press the buttons by calling their click handlers, then read the table back and look at the
// recorded messages. The lookup depends on the global session's branch, so the fixture saves the
// session and puts it back. Seed rows are committed before a form works on them, which lets the
// holdsWrites() checks speak of the form's own writes.
class CutOffTimesTest : public his::testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // Qt widgets cannot be created before an application object exists.
    his::testing::ensureApplication();
    // The copy is taken before the first change, as TearDown writes it back.
    session_ = Session();
    Session().SystemCode = "5";
    // Branch 1002 gets a hospital record but no times, so it serves as the empty target of the
    // copy tests.
    db().exec("insert into XT_YYXX00 (YYID00, YYMC00, YYJC00) values ('1002', '演示市第一人民医院东院', '东院')");
    db().commit();
  }
  void TearDown() override {
    if (!IsSkipped()) Session() = session_;
    DbTest::TearDown();
  }
  // Reads the rows with MZZYBZ '1' and defaults to branch "0", the set that the form shows under
  // "无".
  QString storedTime(int weekday, const QString& branch = "0") {
    return db().scalar("select MRJKSJ from XT_MRJKSJ where XQXH00 = :d and MZZYBZ = '1' and YYID00 = :b",
                       {{":d", weekday}, {":b", branch}})
        .toString();
  }
  int rowsOf(const QString& branch) {
    return db().scalar("select count(*) from XT_MRJKSJ where YYID00 = :b", {{":b", branch}}).toInt();
  }
  // Column 2 holds the time. The cell's item must already exist, so the row has to be in the grid
  // before this is called.
  static void type(QTableWidget* grid, int row, const QString& text) { grid->item(row, 2)->setText(text); }
  // Selects by the branch id stored with the entry, not by the shown name; the change of index
  // makes the form load that branch's rows.
  static void chooseBranch(TFormZYSF_JKJZSJSZ& f, const QString& id) {
    f.edYYJC00->setCurrentIndex(f.edYYJC00->findData(id));
  }

  SessionState session_;
};

TEST(CutOffTimeText, OneDigitPartsTakeALeadingZeroAndAnythingElseIsRefused) {
  // A null second text means refusal. Missing digits are filled up ("8:5:0" becomes "08:05:00")
  // and outer blanks dropped, but the whole text must be a time: "1:2:3:4" and a valid time with
  // more text behind it are refused.
  const struct { const char* typed; const char* stored; } cases[] = {
      {"05:00:00", "05:00:00"}, {"8:5:0", "08:05:00"}, {" 23:59:59 ", "23:59:59"}, {"0:0:0", "00:00:00"},
      {"", nullptr},            {"24:00:00", nullptr}, {"12:60:00", nullptr},     {"12:00", nullptr},
      {"abc", nullptr},         {"1:2:3:4", nullptr},  {"-1:00:00", nullptr},     {"05:00:00' or '1'='1", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const auto n = NormalizedTimeText(QString::fromUtf8(c.typed));
    EXPECT_EQ(n.has_value(), c.stored != nullptr);
    if (c.stored) {
      EXPECT_EQ(*n, QString::fromUtf8(c.stored));
    }
  }
}

TEST_P(CutOffTimesTest, TheMainWindowsCommandFindsTheFormAsAModalDialog) {
  RegisterCashierForms();
  // The registry hands the form over to its caller, hence the unique_ptr. The forms must be
  // registered first, or the name would not be found.
  std::unique_ptr<QWidget> f(CreateRegisteredForm("TFormZYSF_JKJZSJSZ"));
  ASSERT_NE(f, nullptr);
  EXPECT_NE(qobject_cast<QDialog*>(f.get()), nullptr);
  EXPECT_EQ(f->windowTitle(), "缴款截至时间设置");
}

TEST_P(CutOffTimesTest, TheFormShowsBranchZeroUnderNoneAndStoresEditedTimesWithTwoDigits) {
  TFormZYSF_JKJZSJSZ f;
  EXPECT_EQ(f.edYYJC00->currentText(), "无");
  EXPECT_EQ(f.edYYJC00->count(), 3);  // 无, the demo hospital, the second branch
  // This has to stop the test on a mismatch, because item() returns null for a row that does not
  // exist and the next lines dereference it.
  ASSERT_EQ(f.StringGrid1->rowCount(), 7);
  EXPECT_EQ(f.StringGrid1->item(0, 1)->text(), "星期一");
  EXPECT_EQ(f.StringGrid1->item(0, 3)->text(), "无");
  EXPECT_TRUE(f.StringGrid1->isColumnHidden(4));
  EXPECT_TRUE(f.StringGrid1->isColumnHidden(5));
  EXPECT_FALSE(f.StringGrid1->item(0, 1)->flags() & Qt::ItemIsEditable);
  EXPECT_TRUE(f.StringGrid1->item(0, 2)->flags() & Qt::ItemIsEditable);

  // Row 0 is weekday 1 and row 6 weekday 7 while the set is complete; the first and the last row
  // show that the whole grid is saved.
  type(f.StringGrid1, 0, "8:5:0");
  type(f.StringGrid1, 6, "23:59:59");
  f.BitBtn1Click();
  EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join("|").toStdString();
  EXPECT_EQ(storedTime(1), "08:05:00");
  EXPECT_EQ(storedTime(7), "23:59:59");
  EXPECT_EQ(storedTime(1, "1001"), "17:30:00");  // another branch's set is not touched
  EXPECT_FALSE(db().holdsWrites());
}

TEST_P(CutOffTimesTest, AnInvalidTimeIsShownWithItsCellSelectedAndNothingIsWritten) {
  TFormZYSF_JKJZSJSZ f;
  // A valid edit stands before the invalid one. Weekday 1 must still read 17:30:00 afterwards,
  // which proves that earlier rows are not written when a later one is refused.
  type(f.StringGrid1, 0, "06:00:00");
  type(f.StringGrid1, 2, "25:00:00");
  f.BitBtn1Click();
  ASSERT_EQ(messages.texts(), QStringList{"填写的时间不正确，格式如:'05:00:00'"});
  EXPECT_EQ(f.StringGrid1->currentRow(), 2);
  EXPECT_EQ(f.StringGrid1->currentColumn(), 2);
  EXPECT_EQ(storedTime(1), "17:30:00");
  EXPECT_FALSE(db().holdsWrites());
}

TEST_P(CutOffTimesTest, AGridRowIsWrittenToItsOwnWeekdayWhenTheBranchLacksOne) {
  // Without Wednesday the grid has six rows and index 2 is weekday 4. A save that took the row
  // index plus one would write to weekday 3 instead.
  db().exec("delete from XT_MRJKSJ where YYID00 = '0' and XQXH00 = 3");
  db().commit();
  TFormZYSF_JKJZSJSZ f;
  ASSERT_EQ(f.StringGrid1->rowCount(), 6);
  type(f.StringGrid1, 2, "09:00:00");  // Thursday, the third row
  f.BitBtn1Click();
  EXPECT_EQ(storedTime(4), "09:00:00");
  EXPECT_EQ(db().scalar("select count(*) from XT_MRJKSJ where YYID00 = '0' and XQXH00 = 3").toInt(), 0);
}

TEST_P(CutOffTimesTest, CopyingToANewBranchTwiceInsertsItsSetOnceWithoutAMessage) {
  TFormZYSF_JKJZSJSZ f;
  chooseBranch(f, "1002");
  EXPECT_EQ(f.StringGrid1->rowCount(), 0);
  f.BtnYYIDCopyClick();
  // The second click finds no missing weekday. That must count as success, not as a failed copy,
  // and must leave seven rows, not fourteen.
  f.BtnYYIDCopyClick();
  EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join("|").toStdString();
  EXPECT_EQ(rowsOf("1002"), 7);
  ASSERT_EQ(f.StringGrid1->rowCount(), 7);
  EXPECT_EQ(f.StringGrid1->item(0, 3)->text(), "东院");
  EXPECT_EQ(storedTime(6, "1002"), "12:00:00");
  EXPECT_FALSE(db().holdsWrites());
}

TEST_P(CutOffTimesTest, ACopyTakesBranchZeroElseTheLowestBranchAndFillsOnlyMissingWeekdays) {
  // Branch 1001 gets a time of its own so that the result shows which source a copy came from:
  // 17:30:00 or 16:00:00.
  db().exec("update XT_MRJKSJ set MRJKSJ = '16:00:00' where YYID00 = '1001'");
  db().exec("insert into XT_MRJKSJ (XQXH00, XQMC00, MZZYBZ, MRJKSJ, YYID00) values (2, '星期二', '1', '08:00:00', '1002')");
  // Six, because weekday 2 is already there and keeps its 08:00:00.
  EXPECT_EQ(CopyCutOffTimes(db(), "1002"), 6);
  EXPECT_EQ(storedTime(1, "1002"), "17:30:00");  // from '0'
  EXPECT_EQ(storedTime(2, "1002"), "08:00:00");  // kept
  db().exec("delete from XT_MRJKSJ where YYID00 in ('0', '1002')");
  EXPECT_EQ(CopyCutOffTimes(db(), "1002"), 7);
  EXPECT_EQ(storedTime(1, "1002"), "16:00:00");  // from '1001'
  db().exec("delete from XT_MRJKSJ");
  // No source at all gives an empty result, which the caller can tell apart from a count of
  // inserted rows.
  EXPECT_EQ(CopyCutOffTimes(db(), "1002"), std::nullopt);
}

TEST_P(CutOffTimesTest, CopyRefusalsAreShown) {
  TFormZYSF_JKJZSJSZ f;
  // The form opens on "无", which is no branch to copy to, so the first click is refused with a
  // request to choose one.
  f.BtnYYIDCopyClick();
  EXPECT_EQ(messages.texts(), QStringList{"请选择分院!"});
  messages.clear();
  db().exec("delete from XT_MRJKSJ");
  db().commit();
  chooseBranch(f, "1002");
  f.BtnYYIDCopyClick();
  EXPECT_EQ(messages.texts(), QStringList{"初始设置失败,请检查此分院是否已经初始了!"});
  EXPECT_EQ(rowsOf("1002"), 0);
}

TEST_P(CutOffTimesTest, GetDailyJKTimeTakesTheSessionsBranchThenBranchZeroByWeekdayNumber) {
  // 2026-12-14 is a Monday, 2026-12-19 a Saturday, 2026-12-20 a Sunday.
  db().exec("update XT_MRJKSJ set MRJKSJ = '08:00:00', XQMC00 = 'monday' where YYID00 = '1001' and XQXH00 = 1");
  // Sunday is removed for all branches; otherwise the lookup would fall back to branch 0 and find
  // a time.
  db().exec("delete from XT_MRJKSJ where XQXH00 = 7");
  db().commit();
  QDateEdit date;
  QDateTimeEdit dateTime;
  QTimeEdit time;
  QComboBox combo;
  QLineEdit edit;
  // The changed weekday name "monday" in the data shows that the name plays no part in the search.
  // Branch 1002 has no rows and gets branch 0's 17:30:00, not the 08:00:00 of 1001.
  const struct {
    const char* what;
    QWidget* control;
    QDate day;
    const char* branch;
    const char* expected;  // nullptr: no time (0)
  } cases[] = {
      {"own branch's Monday", &date, {2026, 12, 14}, "1001", "08:00:00"},
      {"branch without rows: branch 0", &date, {2026, 12, 14}, "1002", "17:30:00"},
      {"branch 0 itself", &date, {2026, 12, 19}, "0", "12:00:00"},
      {"date and time picker", &dateTime, {2026, 12, 19}, "1001", "12:00:00"},
      {"weekday without a row", &date, {2026, 12, 20}, "1001", nullptr},
      {"time picker", &time, {2026, 12, 14}, "1001", nullptr},
      {"combo box", &combo, {}, "1001", nullptr},
      {"edit", &edit, {}, "1001", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // QDateEdit and QTimeEdit both derive from QDateTimeEdit, so the time picker gets a date too
    // and must still yield no time. The combo box and the edit fail the cast and are left alone.
    if (auto* p = qobject_cast<QDateTimeEdit*>(c.control); p && c.day.isValid()) p->setDate(c.day);
    // The branch is not an argument of the lookup; it is read from the session, so it must be set
    // before the call.
    Session().DeptHospitalId = QString::fromLatin1(c.branch);
    const auto t = GetDailyJKTime(c.control);
    EXPECT_EQ(t.has_value(), c.expected != nullptr);
    if (c.expected && t) {
      EXPECT_EQ(t->toString("HH:mm:ss"), QString::fromLatin1(c.expected));
    }
  }
}

HIS_INSTANTIATE_DB_TEST(CutOffTimesTest);

}  // namespace
