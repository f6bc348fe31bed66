// The cash journal and the charge lines on sets counted by hand, over
// 2031-08-01 08:00:00 to 18:00:00.
// Payments: 王收费 (1001) a 500.00 cash deposit and a 300.00 transfer, each
// on its receipt; 系统管理员 (0, badge ADMIN) 100.00 cash; a 0.00 payment, one
// whose receipt has no row and one at 18:00:01 are never listed.
// Charge lines: 内科病区's stay, by 王收费, bed 30.00 ordered by 内科 (201)
// and an ECG 25.00 done by 外科 (202); 外科病区's stay, by 系统管理员, a blood
// count 20.00 ordered by 外科.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QTimeEdit>
#include <gtest/gtest.h>
#include <memory>

#include "core/db/money.h"
#include "core/session/session_state.h"
#include "core/widgets/lookup_edit.h"
#include "printing/print_grid_form.h"
#include "printing/rp_preview_form.h"
#include "reports/income/cashier_journal_report.h"
#include "testing/db_fixture.h"
#include "testing/dialog_answerer.h"

// Lets gtest print a QString as text in failure messages. It stands in the global namespace, where
// QString is declared, because gtest finds it through the argument's type.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace his::income {
namespace {

using report_framework::TfrmReportWindow;

// Each test starts from the same payments, stays and charge lines, written by SetUp through the
// helpers below; the tests then open a window with open and compare its grid through rows.
class CashierJournalTest : public his::testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that function, so it has to be
    // checked here before the database is used.
    if (IsSkipped() || HasFatalFailure()) return;
    his::testing::ensureApplication();
    // The session is shared by the whole program; it is kept here before the test's names are
    // written, and TearDown puts it back.
    session_ = Session();
    Session().HospitalShortName = QStringLiteral("市一院");
    Session().OperatorName = QStringLiteral("王收费");
    Session().OperatorBadge = QStringLiteral("1001");
    db().exec("insert into BM_BRXXB0 (BRID00, BRXM00, BRXB00, FBBH00, MRN000) values (9801, '甲', '男', 1, 'M9801')");
    db().exec("insert into BM_BRXXB0 (BRID00, BRXM00, BRXB00, FBBH00, MRN000) values (9802, '乙', '女', 1, 'M9802')");
    // The arguments after the time are the receipt and the patient: receipt 1 gets PJH000 98001
    // and the printed number Y1.
    pay(1001, "王收费", 1, "现金", "500", "09:00:00", 1, 9801);
    pay(1001, "王收费", 2, "转账", "300", "10:00:00", 2, 9801);
    pay(0, "系统管理员", 1, "现金", "100", "11:00:00", 3, 9802);
    pay(1001, "王收费", 1, "现金", "0", "11:30:00", 4, 9801);
    pay(1001, "王收费", 1, "现金", "40", "12:00:00", 0, 9801);
    // One second past the end of the period, to show that the end counts to the second.
    pay(1001, "王收费", 1, "现金", "70", "18:00:01", 5, 9801);
    stay(9801, 301, "0000009801");
    stay(9802, 302, "0000009802");
    charge(98011, 9801, "0000009801", "王收费", {{"普通床位费", "30", 201, 0}, {"心电图检查", "25", 201, 202}});
    charge(98021, 9802, "0000009802", "系统管理员", {{"血常规", "20", 202, 0}});
    db().commit();
  }
  void TearDown() override {
    Session() = session_;
    DbTest::TearDown();
  }
  // A payment on the receipt `paper` (0: a receipt of no row).
  void pay(int cashier, const char* name, int way, const char* wayName, const char* amount, const char* time, int paper,
           qint64 patient) {
    // Receipt 987654 is given no row in ZY_PJSYQK, so a payment on it has no receipt number to be
    // listed with.
    const qint64 pjh = paper == 0 ? 987654 : 98000 + paper;
    if (paper != 0)
      db().exec("insert into ZY_PJSYQK (PJH000, PLBH00, PJXH00, PJZT00, XM0000) values (:p, 8, :xh, '0', :xm)",
                {{":p", pjh}, {":xh", QStringLiteral("Y%1").arg(paper)}, {":xm", patient == 9801 ? QStringLiteral("甲") : QStringLiteral("乙")}});
    // The patient's number also serves as the stay's, here and in stay and charge, so one id ties
    // all the rows of a person together.
    db().exec("insert into ZY_BRJFB0 (DJH000, BRID00, ZYID00, JFLBID, PJH000, JFRQ00, JFSJ00, ZFFS00, ZFFSMC, JFJE00, JFBZ00,"
              " JFCZY0, CZYXM0, CZYKS0, JKBID0, JZDH00, CZRQ00, CZSJ00) values (:d, :b, :b2, 2, :p, '20310801', :t, :w, :wn, :a,"
              " '0', :op, :name, 101, 0, 0, '20310801', :t2)",
              {{":d", db().nextVal("SQ_ZY_BRJFB0_DJH000")}, {":b", patient}, {":b2", patient}, {":p", pjh},
               {":t", QString::fromLatin1(time)}, {":w", way}, {":wn", QString::fromUtf8(wayName)}, {":a", QString::fromLatin1(amount)},
               {":op", cashier}, {":name", QString::fromUtf8(name)}, {":t2", QString::fromLatin1(time)}});
  }
  void stay(qint64 id, int ward, const char* number) {
    db().exec("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, XM0000, DQBQ00, FBBH00, RYCWH0, BRZT00) values (:z, :z2, :no, :name,"
              " :w, 1, 'C1', '2')",
              {{":z", id}, {":z2", id}, {":no", QString::fromLatin1(number)}, {":name", QStringLiteral("病人%1").arg(id)}, {":w", ward}});
  }
  // `executing` is 0 for a line that no department carried out separately, such as the bed.
  struct Line {
    const char* name;
    const char* amount;
    int ordering, executing;
  };
  // The cashier, date and time stand on the document, while the amounts stand on its lines; the
  // document's own totals are left at 0. Each line has quantity 1, so its price, total and
  // patient's part are the same figure.
  void charge(qint64 document, qint64 stay, const char* number, const char* cashier, const std::vector<Line>& lines) {
    db().exec("insert into ZY_BRFY00 (DJH000, ZYID00, BRID00, ZYH000, JFLBID, FBBH00, JZDH00, HJJE00, ZFJE00, CZRQ00, CZSJ00, CZYXM0)"
              " values (:d, :z, :z2, :no, 2, 1, 0, 0, 0, '20310801', '09:30:00', :c)",
              {{":d", document}, {":z", stay}, {":z2", stay}, {":no", QString::fromLatin1(number)}, {":c", QString::fromUtf8(cashier)}});
    for (const Line& l : lines)
      db().exec("insert into ZY_FYMX00 (MXID00, DJH000, ZYID00, BRID00, XMBH00, XMMC00, XMDJ00, XMSL00, HJJE00, ZFJE00, KDKS00, ZXKS00,"
                " JZDH00) values (:id, :d, :z, :z2, 1, :n, :a, 1, :a2, :a3, :k, :x, 0)",
                {{":id", db().nextVal("SQ_ZY_FYMX00_MXID00")}, {":d", document}, {":z", stay}, {":z2", stay},
                 {":n", QString::fromUtf8(l.name)}, {":a", QString::fromLatin1(l.amount)}, {":a2", QString::fromLatin1(l.amount)},
                 {":a3", QString::fromLatin1(l.amount)}, {":k", l.ordering}, {":x", l.executing}});
  }
  // Takes any of the factories and owns the window it returns. The period is set after show, so it
  // replaces whatever dates the window starts with.
  template <class Make>
  std::unique_ptr<TfrmReportWindow> open(Make make) {
    std::unique_ptr<TfrmReportWindow> w(make(db()));
    w->show();
    w->edFromDate->setDate(QDate(2031, 8, 1));
    w->edFromTime->setTime(QTime(8, 0, 0));
    w->edToDate->setDate(QDate(2031, 8, 1));
    w->edToTime->setTime(QTime(18, 0, 0));
    return w;
  }
  // Gives each shown row as one line of display texts. The lines are sorted, so a test does not
  // depend on the grid's order, but its expected list must be written in sorted order: 心电图检查 comes
  // before 普通床位费.
  static QStringList rows(const GridModel* m, const QStringList& fields) {
    QStringList out;
    for (int r = 0; r < m->shownRowCount(); ++r) {
      QStringList row;
      for (const QString& f : fields) row << m->displayText(r, m->columnOfField(f));
      out << row.join(' ');
    }
    out.sort();
    return out;
  }
  // Collects the texts of the previews still open and closes them, so the next call sees only a
  // newer one. The result is empty when no preview was opened.
  static QString printedPreview() {
    QString printed;
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* p = qobject_cast<printing::TFormRpPreview*>(top); p && p->isVisible()) {
        for (const auto& page : p->Pages().pages) printed += page.texts().join('|');
        p->close();
      }
    return printed;
  }
  SessionState session_;
};

TEST_P(CashierJournalTest, TheJournalListsACashiersPaymentsByTheBeginningOfHisBadge) {
  auto w = open(NewCashJournal);
  auto* cashier = w->findChild<QComboBox*>(QStringLiteral("edSFYXM0"));
  ASSERT_TRUE(cashier);
  // The combo starts on the session's operator, as name, underscore and badge.
  EXPECT_EQ(cashier->currentText(), QStringLiteral("王收费_1001"));
  w->BtnQueryClick();
  const QStringList fields{"MRN000", "XM0000", "PJXH00", "JFJE00", "ZFFSMC", "CZYXM0"};
  // Cash alone is listed at first, so the transfer on Y2 is absent.
  EXPECT_EQ(rows(w->Result, fields), QStringList{"M9801 甲 Y1 500.00 现金 王收费"});
  // "现金支付" off runs again at once: every way.
  w->findChild<QCheckBox*>(QStringLiteral("ckXJXX"))->click();
  EXPECT_EQ(rows(w->Result, fields), (QStringList{"M9801 甲 Y1 500.00 现金 王收费", "M9801 甲 Y2 300.00 转账 王收费"}));
  // The footer under the time counts the payments.
  EXPECT_EQ(w->Result->footerValue(w->Result->columnOfField("JFSJ00")), QStringLiteral("2"));
  // Every cashier for a blank combo; a badge typed without "_" as its beginning.
  const struct {
    // The part after "_" is compared with the beginning of the badge: "10" finds 1001, "AD" finds
    // ADMIN and "_9" finds nobody. In "x'%" the quote and the per cent sign must count as plain
    // characters, giving an empty list and no failed query.
    const char* typed;
    QStringList expected;
  } cases[] = {
      {"", {"M9801 甲 Y1 500.00 现金 王收费", "M9801 甲 Y2 300.00 转账 王收费", "M9802 乙 Y3 100.00 现金 系统管理员"}},
      {"10", {"M9801 甲 Y1 500.00 现金 王收费", "M9801 甲 Y2 300.00 转账 王收费"}},
      {"系统管理员_AD", {"M9802 乙 Y3 100.00 现金 系统管理员"}},
      {"_9", {}},
      {"x'%", {}},
  };
  for (const auto& c : cases) {
    cashier->setEditText(QString::fromUtf8(c.typed));
    w->BtnQueryClick();
    EXPECT_EQ(rows(w->Result, fields), c.expected) << c.typed;
  }
  // A typed text that finds nobody stays in the combo after the run.
  EXPECT_EQ(cashier->currentText(), QStringLiteral("x'%"));
  // The list with the takings' total; the grid printer.
  cashier->setEditText(QString());
  w->BtnQueryClick();
  // A blank, by contrast, is replaced after the run by the words for every cashier.
  EXPECT_EQ(cashier->currentText(), QStringLiteral("所有收费员"));
  w->BtnPrint->click();
  const QString printed = printedPreview();
  EXPECT_TRUE(printed.contains(QStringLiteral("交款合计:"))) << printed.toStdString();
  // 500 + 300 + 100 = 900; the payments of 40 and 70 left out of the list must not reach the total
  // either.
  EXPECT_TRUE(printed.contains(QStringLiteral("900.00元"))) << printed.toStdString();
  EXPECT_TRUE(printed.contains(QStringLiteral("市一院收费员现金日记账")));
  {
    // The block keeps the answerer alive for this one click.
    his::testing::DialogAnswerer answerer;
    answerer.answer({});
    w->BtnTSDY->click();
  }
  // The data handed to the grid printer can still be read after its form has closed.
  EXPECT_EQ(printing::PrintGridData().title, QStringLiteral("市一院收费员现金日记账"));
  EXPECT_EQ(printing::PrintGridData().subtitle, QStringLiteral("统计时间:2031-08-01 08:00:00 至 2031-08-01 18:00:00"));
}

// The filters are changed one after another on the same window and stay set, so each expectation
// below rests on the choices made before it.
TEST_P(CashierJournalTest, TheChargeLinesByWardCashierAndDepartments) {
  auto w = open(NewChargeLines);
  w->BtnQueryClick();
  const QStringList fields{"DQBQMC", "XMMC00", "HJJE00", "CZYXM0"};
  EXPECT_EQ(rows(w->Result, fields),
            (QStringList{"内科病区 心电图检查 25.00 王收费", "内科病区 普通床位费 30.00 王收费", "外科病区 血常规 20.00 系统管理员"}));
  // 30 + 25 + 20 = 75.00, or 7500 cents. Comparing as Money leaves the footer's number format out
  // of the test; a footer that cannot be parsed becomes zero and fails.
  EXPECT_EQ(Money::parse(w->Result->footerValue(w->Result->columnOfField("HJJE00"))).value_or(Money()), Money::fromCents(7500));
  auto* ward = w->findChild<QComboBox*>(QStringLiteral("edBQMC00"));
  auto* ordering = w->findChild<TInputEditBDE*>(QStringLiteral("edKDKSMC"));
  auto* executing = w->findChild<TInputEditBDE*>(QStringLiteral("edZXKSMC"));
  ASSERT_TRUE(ward && ordering && executing);
  ward->setCurrentIndex(ward->findText(QStringLiteral("外科病区")));
  w->BtnQueryClick();
  EXPECT_EQ(rows(w->Result, fields), QStringList{"外科病区 血常规 20.00 系统管理员"});
  // Index 0 lifts the ward filter again before the cashier is tried.
  ward->setCurrentIndex(0);
  w->edSFY000->setText(QStringLiteral("王收费"));
  // The ordering department by its chosen row; a text alone adds nothing.
  ordering->setText(QStringLiteral("外科"));
  w->BtnQueryClick();
  // Both of 王收费's lines were ordered by 内科 (201). Had the text 外科 been used as a filter, none
  // would be left.
  EXPECT_EQ(rows(w->Result, fields).size(), 2);
  executing->setText(QStringLiteral("外科"));
  // Filling ResultFields stands for picking a row of the lookup. Department 202 carried out the
  // ECG only, so the bed line drops out.
  executing->ResultFields = {QStringLiteral("外科"), QStringLiteral("202"), QStringLiteral("WK"), QStringLiteral("QT"),
                             QStringLiteral("202")};
  w->BtnQueryClick();
  EXPECT_EQ(rows(w->Result, fields), QStringList{"内科病区 心电图检查 25.00 王收费"});
  w->BtnPrint->click();
  const QString printed = printedPreview();
  // The printed title begins with the cashier, who is still entered at this point.
  EXPECT_TRUE(printed.contains(QStringLiteral("王收费分收费项目统计表"))) << printed.toStdString();
  // A ward nobody lies in: said, nothing to print.
  ward->setEditText(QStringLiteral("无此病区"));
  w->BtnQueryClick();
  EXPECT_TRUE(messages.sawText(QStringLiteral("系统查找不到符合条件的信息!")));
  // The run before had rows and could be printed, so this also shows that an empty run turns the
  // button off.
  EXPECT_FALSE(w->BtnPrint->isEnabled());
}

// The tests are parameterized and would not run without being instantiated here.
HIS_INSTANTIATE_DB_TEST(CashierJournalTest);

}  // namespace
}  // namespace his::income
