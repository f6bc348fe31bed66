// The receipt and invoice usage on a set counted by hand, 2031-10-01
// 08:00:00 to 18:00:00, papers printed by 王收费 (1001, of 住院收费处 101)
// unless said:
//   invoices (kind 3, his range FP 00000001-00000100): 00000001 of 100.00,
//     00000002 voided (50.00), 00000003 of 30.00, 00000150 of no range;
//   deposit receipts (8): 0001, 0002, 0003 and 0005 voided; a refund receipt
//     (4) 0101; 0004 printed at 18:00:01.
// Settlements whose invoice was printed: 00000001 (bed 60.00, ECG 40.00) and
// 00000003 (bed 30.00) by 王收费; one by 东院's clerk 1009 (东院内科 299),
// its invoice 00000009 (bed 20.00).
#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QTest>
#include <QTimeEdit>
#include <gtest/gtest.h>
#include <memory>

#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "core/session/session_state.h"
#include "core/widgets/input_controls.h"
#include "core/widgets/lookup_edit.h"
#include "printing/print_grid_form.h"
#include "reports/income/invoice_usage_report.h"
#include "schema/procedures/reports/income/paper_usage_report.h"
#include "testing/db_fixture.h"
#include "testing/dialog_answerer.h"

// Checks paper usage reporting at three levels: the serial joining function on plain strings,
// three report windows driven as a user would, and the stored procedure run on two connections.
// The fixture seeds and commits papers and settlements; a test then opens a window over the seeded
// period, runs its query and compares the grid as lines of text. Session() and PrintGridData() are
// shared state: the fixture puts the session back, and print data is read right after the click
// that fills it. PrintTo sits in the global namespace beside QString, where gtest finds it by
// argument lookup and shows failing strings as text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace his::income {
namespace {

using report_framework::TfrmReportWindow;

// Input order and repeats do not matter, but width does: 9 and 10 follow each other yet stay
// apart, while 0009 and 0010 join. A serial with a letter, such as A12, stands alone.
TEST(SerialRanges, RunsOfOneWidthAreJoined) {
  const struct {
    QStringList serials;
    const char* expected;
  } cases[] = {
      {{"0003", "0001", "0002", "0007", "A12"}, "0001-0003,0007,A12"},
      {{}, ""},
      {{"9", "10"}, "9,10"},
      {{"0009", "0010", "0010"}, "0009-0010"},
  };
  for (const auto& c : cases) EXPECT_EQ(schema::procedures::SerialRanges(c.serials), QString::fromLatin1(c.expected));
}

class ReceiptUsageTest : public his::testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    his::testing::ensureApplication();
    // Saved before the names below are overwritten, so that TearDown can restore the session for
    // later tests.
    session_ = Session();
    Session().HospitalShortName = QStringLiteral("市一院");
    Session().OperatorName = QStringLiteral("王收费");
    db().exec("insert into XT_YYXX00 (YYID00, YYMC00, YYJC00) values ('1002', '东院', '东院')");
    db().exec("insert into BM_BMBM00 (BMBH00, BMMC00, YYID00, BMXZ00) values (299, '东院内科', '1002', '1')");
    db().exec("insert into BM_YGBM00 (YGBH00, XKH000, XM0000, BMBH00, CZBZ00) values (1009, '1009', '周收费', 299, '1')");
    // Clears the clerk's ranges of kind 3, so that the one inserted next is the only one the
    // cashier test can meet.
    db().exec("delete from BM_PJLYQK where PJLXBM = 3 and PJSYR0 = 1001");
    db().exec("insert into BM_PJLYQK (PJLYID, PJLXBM, PJSYR0, PJQZMC, PJQSH0, PJZZH0, PJDQH0, SYBZ00) values"
              " (9901, 3, 1001, 'FP', '00000001', '00000100', '00000004', 'Y')");
    paper(1, 3, "00000001", "0", "100", "09:00:00");
    paper(2, 3, "00000002", "1", "50", "09:10:00");
    paper(3, 3, "00000003", "0", "30", "09:20:00");
    paper(4, 3, "00000150", "0", "10", "09:30:00");
    paper(5, 8, "0001", "0", "500", "10:00:00");
    paper(6, 8, "0002", "0", "500", "10:01:00");
    paper(7, 8, "0003", "0", "500", "10:02:00");
    paper(8, 8, "0005", "1", "500", "10:03:00");
    paper(9, 4, "0101", "0", "100", "10:04:00");
    // One second past the period's end of 18:00:00, so this serial must be absent from the deposit
    // receipts.
    paper(10, 8, "0004", "0", "500", "18:00:01");
    paper(11, 3, "00000009", "0", "20", "11:00:00", 1009, 299);
    settle(9961, 1, 1001, 101, {{"01", "60"}, {"03", "40"}});
    settle(9963, 3, 1001, 101, {{"01", "30"}});
    // The settlement itself carries department 0, so only the clerk or the paper can tie it to
    // department 299.
    settle(9969, 11, 1009, 0, {{"01", "20"}});
    // Committed so that the rows survive the rollbacks inside tests and can be seen by a second
    // connection.
    db().commit();
  }
  void TearDown() override {
    Session() = session_;
    DbTest::TearDown();
  }
  // Papers get the key 99000 + n, which settle() builds again from its paperNo to link to them. A
  // clerk other than 1001 is stored under the second clerk's name.
  void paper(int n, int kind, const char* serial, const char* state, const char* amount, const char* time, int by = 1001, int dept = 101) {
    db().exec("insert into ZY_PJSYQK (PJH000, PLBH00, PJXH00, PJZT00, CZY000, CZYXM0, CZYKS0, DYRQ00, DYSJ00, XJJE00) values"
              " (:p, :k, :xh, :st, :by, :name, :ks, '20311001', :t, :a)",
              {{":p", 99000 + n}, {":k", kind}, {":xh", QString::fromLatin1(serial)}, {":st", QString::fromLatin1(state)}, {":by", by},
               {":name", by == 1001 ? QStringLiteral("王收费") : QStringLiteral("周收费")}, {":ks", dept},
               {":t", QString::fromLatin1(time)}, {":a", QString::fromLatin1(amount)}});
  }
  struct Item {
    const char* code;
    const char* amount;
  };
  // Writes one settlement row and one detail row per item. For the figures to agree, the items
  // should add up to the paper's amount: 60 + 40 for paper 1, which is 100.
  void settle(qint64 n, int paperNo, int clerk, int dept, const std::vector<Item>& items) {
    db().exec("insert into ZY_JZB000 (JZDH00, ZYID00, BRID00, FBBH00, JZRQ00, JZSJ00, JZY000, JZYKS0, PJH000, QXBZ00) values"
              " (:n, 1, 1, 1, '20311001', '09:00:00', :c, :d, :p, '0')",
              {{":n", n}, {":c", clerk}, {":d", dept}, {":p", 99000 + paperNo}});
    for (const Item& i : items)
      db().exec("insert into ZY_JZMX00 (JZDH00, XMBH00, XMMC00, XMJE00, ZFJE00, ZFBL00, SFYLXM) values (:n, :c, '', :a, :a2, 0, 'Y')",
                {{":n", n}, {":c", QString::fromLatin1(i.code)}, {":a", QString::fromLatin1(i.amount)}, {":a2", QString::fromLatin1(i.amount)}});
  }
  template <class Make>
  std::unique_ptr<TfrmReportWindow> open(Make make) {
    std::unique_ptr<TfrmReportWindow> w(make(db()));
    w->show();
    // A window without time fields keeps the dates it came up with; the others get the period the
    // papers were seeded for.
    if (w->edFromTime) {
      w->edFromDate->setDate(QDate(2031, 10, 1));
      w->edFromTime->setTime(QTime(8, 0, 0));
      w->edToDate->setDate(QDate(2031, 10, 1));
      w->edToTime->setTime(QTime(18, 0, 0));
    }
    return w;
  }
  // Reads displayed text, so amounts compare as formatted, for example 110.00. Cells are joined by
  // one space, so an empty cell shows up as two spaces in a row.
  static QStringList rows(const GridModel* m, const QStringList& fields) {
    QStringList out;
    for (int r = 0; r < m->shownRowCount(); ++r) {
      QStringList row;
      for (const QString& f : fields) row << m->displayText(r, m->columnOfField(f));
      out << row.join(' ');
    }
    return out;
  }
  SessionState session_;
};

TEST_P(ReceiptUsageTest, TheInvoiceAmountsByItemAndTheirCount) {
  auto w = open(NewInvoiceAmounts);
  w->BtnQueryClick();
  // 110.00 is 60 + 30 + 20 over the three settlements, and 40.00 comes from the first alone. The
  // voided invoice and 00000150 have no settlement, which leaves a count of 3.
  EXPECT_EQ(rows(w->Result, {"XMMC00", "JE0000"}), (QStringList{"床位费 110.00", "检查费 40.00"}));
  EXPECT_EQ(w->property("count").toString(), QStringLiteral("3"));
  // One clerk by name; the east branch by the clerk's own department.
  w->findChild<TInputEditBDE*>(QStringLiteral("edCZY000"))->setText(QStringLiteral("王收费"));
  w->BtnQueryClick();
  EXPECT_EQ(rows(w->Result, {"XMMC00", "JE0000"}), (QStringList{"床位费 90.00", "检查费 40.00"}));
  EXPECT_EQ(w->property("count").toString(), QStringLiteral("2"));
  // The clerk's name is cleared first, so that the branch alone narrows the result to the one
  // settlement of 1009.
  w->findChild<TInputEditBDE*>(QStringLiteral("edCZY000"))->clear();
  w->edYYJC00->setCurrentIndex(w->edYYJC00->findText(QStringLiteral("东院")));
  w->BtnQueryClick();
  EXPECT_EQ(rows(w->Result, {"XMMC00", "JE0000"}), QStringList{"床位费 20.00"});
  {
    // The answerer is in place before the click and gone at the end of the block; the checks below
    // then read what printing left behind.
    his::testing::DialogAnswerer answerer;
    answerer.answer({});
    w->BtnTSDY->click();
  }
  EXPECT_EQ(printing::PrintGridData().title, QStringLiteral("东院住院票据金额明细统计"));
  EXPECT_TRUE(printing::PrintGridData().footer1.contains(QStringLiteral("合计金额：20.00元, 合计票据张数：1")))
      << printing::PrintGridData().footer1.toStdString();
}

TEST_P(ReceiptUsageTest, TheInvoicesOfARangeByCashier) {
  auto w = open(NewInvoiceUsage);
  auto* first = w->findChild<QLineEdit*>(QStringLiteral("UMEdtQspjh"));
  auto* last = w->findChild<QLineEdit*>(QStringLiteral("UMEdtZzpjh"));
  // Digits only.
  QTest::keyClicks(first, QStringLiteral("1a-2"));
  EXPECT_EQ(first->text(), QStringLiteral("12"));
  // Short numbers are enough: 1 to 2 finds 00000001 and 00000002, one valid at 100.00 and one
  // voided at 50.00.
  first->setText(QStringLiteral("1"));
  last->setText(QStringLiteral("2"));
  w->BtnQueryClick();
  const QStringList fields{"czyxm0", "qypjxh", "zzpjxh", "yxpjs0", "yxpjje", "zfpjs0", "zfpjje", "zfpjxh"};
  EXPECT_EQ(rows(w->Result, fields), QStringList{"王收费 00000001 00000002 1 100.00 1 50.00 00000002"});
  last->setText(QStringLiteral("200"));
  w->BtnQueryClick();
  // Widening to 200 adds only 00000003, giving 100 + 30 = 130.00. 00000150 lies within the query
  // but beyond the clerk's range, which ends at 00000100, and 00000009 belongs to a clerk the
  // fixture gives no range.
  EXPECT_EQ(rows(w->Result, fields), QStringList{"王收费 00000001 00000003 2 130.00 1 50.00 00000002"});
  // The seeded range carries FP, so another prefix must leave the grid empty even though the
  // numbers still match.
  w->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("XX"));
  w->BtnQueryClick();
  EXPECT_EQ(w->Result->rowCount(), 0);
  // Both blank: serials 0 to 0, nothing.
  w->findChild<QLineEdit*>(QStringLiteral("Edit1"))->clear();
  first->clear();
  last->clear();
  w->BtnQueryClick();
  EXPECT_EQ(w->Result->rowCount(), 0);
}

TEST_P(ReceiptUsageTest, TheDepositReceiptsAndInvoicesUsedAndVoided) {
  auto w = open(NewDepositReceiptUsage);
  // The list does not open with the entry for all branches, so the query runs for a single branch
  // and 00000009 of the other one stays out.
  EXPECT_NE(w->edYYJC00->itemText(0), QStringLiteral("全 部"));
  w->BtnQueryClick();
  // Voided papers are listed apart from valid ones, so 00000002 splits the invoices into single
  // serials. 00000150 does appear here, as this report does not hold invoices to the clerk's
  // range.
  EXPECT_EQ(rows(w->Result, {"BMMC00", "TEMP01", "TEMP02", "TEMP03", "TEMP04", "TEMP05"}),
            QStringList{"王收费 0001-0003 0101 00000001,00000003,00000150 0005 00000002"});
  // The run's scratch rows went with it.
  EXPECT_EQ(db().scalar("select count(*) from BM_ZHTJ00_TEMP00").toInt(), 0);
  db().rollback();
  {
    his::testing::DialogAnswerer answerer;
    answerer.answer({});
    w->BtnTSDY->click();
  }
  // The expected title takes its branch from the window's current choice, so the check does not
  // depend on which branch is listed first.
  EXPECT_EQ(printing::PrintGridData().title, QStringLiteral("预交金发票日统计表(市一院)").replace(QStringLiteral("市一院"), w->edYYJC00->currentText()));
}

// Two PostgreSQL connections running the procedure at once each see only
// their own flag's rows.
TEST_P(ReceiptUsageTest, TwoConnectionsRunningTheDepositReceiptUsageKeepTheirOwnFlags) {
  if (engine() != Engine::PostgreSQL) GTEST_SKIP() << "one connection writes at a time on SQLite";
  std::unique_ptr<Database> other = openSecondConnection(QStringLiteral("receipt_usage_second"));
  // Runs the procedure with pcommit N, which leaves its scratch rows in the caller's open
  // transaction, and returns the flag that marks them.
  const auto start = [](Database& db) {
    StoredProc p(db, "SP_ZY_PJRTJB");
    p.set("PQSRQ00", "20311001").set("PQSSJ00", "08:00:00").set("PJZRQ00", "20311001").set("PJZSJ00", "18:00:00");
    p.set("pcommit", "N").set("pYYID00", "0");
    p.exec();
    EXPECT_TRUE(p.succeeded());
    return p.get("pzxjg00").toString();
  };
  const QString mine = start(db()), theirs = start(*other);
  // Stops the test when the flags are equal, since the counts below would then prove nothing.
  ASSERT_NE(mine, theirs);
  // The second run's rows are uncommitted, so the first connection finds none of them, while the
  // second sees its own two.
  EXPECT_EQ(db().scalar("select count(*) from BM_ZHTJ00_TEMP00 where FLAG00 = :f", {{":f", theirs}}).toInt(), 0);
  EXPECT_EQ(other->scalar("select count(*) from BM_ZHTJ00_TEMP00 where FLAG00 = :f", {{":f", theirs}}).toInt(), 2);
  // Both transactions are still open here; rolling them back removes the scratch rows of both
  // runs.
  other->rollback();
  db().rollback();
}

// TEST_P bodies run only through an instantiation, so the fixture's tests depend on this line; the
// plain SerialRanges test does not.
HIS_INSTANTIATE_DB_TEST(ReceiptUsageTest);

}  // namespace
}  // namespace his::income
