// The finance office's audits of income, hand-ins and charges over seeded
// lines of one day: departments blank or named, methods 1, 2 and 8 only, the
// handed-in payments with their totals by way (a deposit given back to a
// card counted as cash, a way that sums to 0 still named) and a cashier of
// blanks matching nobody; the charge items summed apart by reduction mark,
// their lines, and the changes of each kind (a short inpatient number found,
// the pending reductions whatever the days and operator).
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimeEdit>
#include <QApplication>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "cashier/hand_in_print_routines.h"
#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "core/widgets/grid_model.h"
#include "core/widgets/lookup_edit.h"
#include "report_framework/audit_reports.h"
#include "report_framework/charge_audit_forms.h"
#include "report_framework/receipt_audit_form.h"
#include "core/widgets/grid_filter.h"
#include "testing/db_fixture.h"

// GoogleTest finds this overload through the argument's type, so a failed comparison prints the
// text in quotes as UTF-8. It has to stay in the global namespace, where QString itself lives.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace his::report_framework {
namespace {

// Fixture for the audit windows. SetUp commits one small set of patients, documents, charge lines
// and payments dated 2031-01-09, and each test opens its windows over it. The expected counts and
// sums below are worked out from these rows, so a changed or added seed line shifts several tests
// at once.
class AuditReportsTest : public his::testing::DbTest {
 protected:
  // The base fixture goes first, since it may skip the test or fail; nothing is seeded then. The
  // session is copied before a test can change it, so that TearDown can put it back.
  void SetUp() override {
    DbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    his::testing::ensureApplication();
    session_ = Session();
    // One patient has a number of ten digits, the other the short "1234" that the change audit
    // must find as it is kept. Each lies in a ward of his own, 301 and 302.
    for (auto [zyid, number, name, ward] : {std::tuple{990101, "0000009901", "稽核甲", 301}, std::tuple{990102, "1234", "稽核乙", 302}})
      db().exec("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, XM0000, BRZT00, DQBQ00, RYBQ00, RYCWH0) values"
                " (:z, :z, :n, :x, '2', :w, :w, '01')",
                {{":z", zyid}, {":n", QString::fromLatin1(number)}, {":x", QString::fromUtf8(name)}, {":w", ward}});
    // The two executing departments. The income audit is queried by the first one's name.
    for (auto [id, name] : {std::pair{9601, "稽核检验科"}, std::pair{9602, "稽核功能科"}})
      db().exec("insert into BM_BMBM00 (BMBH00, BMMC00, BMXZ00, YYID00) values (:id, :n, '4', '1001')",
                {{":id", id}, {":n", QString::fromUtf8(name)}});
    // One charge document for each patient, each by a different cashier. The lines below take
    // their patient and operator from the document they belong to.
    for (auto [doc, zyid, who] : {std::tuple{8801, 990101, "王收费"}, std::tuple{8802, 990102, "赵收费"}})
      db().exec("insert into ZY_BRFY00 (DJH000, ZYID00, BRID00, CZRQ00, CZSJ00, CZYXM0, JZDH00) values"
                " (:d, :z, :z, '20310109', '10:00:00', :o, 0)",
                {{":d", doc}, {":z", zyid}, {":o", QString::fromUtf8(who)}});
    // A line's amount is not stored here but computed as price times count at the insert. The
    // approver and the reason each fill two columns, the reduction's and the correction's, so one
    // pair serves both kinds of change.
    struct Line {
      int id, doc, ward, exec;
      const char* name;
      double price, count;
      const char *reduction, *correction, *approver, *reason;
    };
    // The marks decide where a line turns up. Correction "-" is a correction and "#" a refund;
    // reduction "2" is a preference, "1" a reduction and "3" the invoice item reduction already
    // charged. Six lines belong to ward 301 and one to 302; three are executed by department 9601.
    for (const Line& l : {Line{88011, 8801, 301, 9601, "血常规", 20, 1, "0", "Z", "", ""},
                          Line{88012, 8801, 301, 9601, "血常规", 20, 1, "2", "Z", "张主任", "优待"},
                          Line{88013, 8801, 301, 201, "一级护理", 30, 2, "1", "Z", "张主任", "困难"},
                          Line{88014, 8801, 301, 201, "一级护理", -30, 1, "0", "-", "李主任", "录错"},
                          Line{88015, 8801, 301, 9601, "血常规", -20, 1, "0", "#", "李主任", "退费"},
                          Line{88016, 8801, 301, 201, "床位费减免", -10, 1, "3", "Z", "", ""},
                          Line{88021, 8802, 302, 9602, "心电图", 25, 1, "0", "Z", "", ""}})
      db().exec("insert into ZY_FYMX00 (MXID00, DJH000, ZYID00, BRID00, XMBH00, XMMC00, XMDJ00, XMSL00, HJJE00, KDBQ00, KDKS00,"
                " ZXKS00, JMBZ00, CXBZ00, JMSHR0, JMYY00, CXPJR0, CXYY00, CZRQ00, CZSJ00, CZYXM0) values"
                " (:id, :d, 0, 0, 1, :n, :p, :c, :a, :w, 201, :x, :j, :cx, :s, :r, :s, :r, '20310109', '10:00:00', :o)",
                {{":id", l.id}, {":d", l.doc}, {":n", QString::fromUtf8(l.name)}, {":p", l.price}, {":c", l.count},
                 {":a", l.price * l.count}, {":w", l.ward}, {":x", l.exec}, {":j", QString::fromLatin1(l.reduction)},
                 {":cx", QString::fromLatin1(l.correction)}, {":s", QString::fromUtf8(l.approver)},
                 {":r", QString::fromUtf8(l.reason)}, {":o", l.doc == 8801 ? QStringLiteral("王收费") : QStringLiteral("赵收费")}});
    // The lines went in with patient 0 and get the real one from their document here. The range of
    // ids keeps the update to the seeded lines, 88011 to 88021.
    db().exec("update ZY_FYMX00 set ZYID00 = (select ZYID00 from ZY_BRFY00 where DJH000 = ZY_FYMX00.DJH000) where MXID00 > 88000 and MXID00 < 88100");
    // The slip ends up in JKBID0; 0 means the payment has not been handed in.
    struct Payment {
      int kind, method;
      const char* name;
      double amount;
      int slip;
    };
    int id = 880100;
    // Six payments are on slip 7701 and the last 10 on none. The two cheques cancel out, 5 - 5 =
    // 0, to show that such a way is still named, and the -20 is the deposit given back to a card.
    for (const Payment& p : {Payment{2, 1, "现金", 100, 7701}, Payment{0, 2, "转账", 50, 7701}, Payment{2, 8, "银行卡", -20, 7701},
                             Payment{2, 3, "支票", 5, 7701}, Payment{2, 3, "支票", -5, 7701}, Payment{0, 5, "医保", 30, 7701},
                             Payment{2, 1, "现金", 10, 0}})
      db().exec("insert into ZY_BRJFB0 (DJH000, BRID00, ZYID00, JFLBID, ZFFS00, ZFFSMC, JFBZ00, JFJE00, JFRQ00, JFSJ00, JFCZY0,"
                " CZYXM0, JKBID0) values (:id, 990101, 990101, :k, :m, :n, '0', :a, '20310109', '09:00:00', 1001, '王收费', :s)",
                {{":id", ++id}, {":k", p.kind}, {":m", p.method}, {":n", QString::fromUtf8(p.name)}, {":a", p.amount},
                 {":s", p.slip}});
    db().exec("insert into BM_JKB000 (JKDH00, JKRQ00, JKSJ00, SFY000, SFYXM0, CZYXM0, MZBZ00) values"
              " (7701, '20310109', '12:00:00', 1001, '王收费', '王收费', 1)");
    // The seeds must be committed, because some tests roll back between cases and would lose them
    // otherwise.
    db().commit();
  }
  // Session and SysParams are global, so a test's operator name or parameter object would leak
  // into the next test. Both are put back before the base fixture closes down.
  void TearDown() override {
    Session() = session_;
    SysParams.reset();
    DbTest::TearDown();
  }
  // Sets the whole seeded day, from 00:00:00 to 23:59:59. A window may have no time fields, hence
  // the null checks.
  static void onDay(TfrmReportWindow& w) {
    w.edFromDate->setDate(QDate(2031, 1, 9));
    w.edToDate->setDate(QDate(2031, 1, 9));
    if (w.edFromTime) w.edFromTime->setTime(QTime(0, 0, 0));
    if (w.edToTime) w.edToTime->setTime(QTime(23, 59, 59));
  }
  // Collects the texts as the grid shows them, not the raw values, in row order. A comparison with
  // it therefore checks the number format and the sorting as well.
  static QStringList column(const GridModel& m, const char* field) {
    QStringList out;
    const int c = m.columnOfField(QString::fromLatin1(field));
    for (int r = 0; r < m.rowCount(); ++r) out << m.displayText(r, c);
    return out;
  }
  SessionState session_;
};

// Counts the rows of the department income audit by department, then checks which ways of payment
// the cash audit lets through.
TEST_P(AuditReportsTest, IncomeAuditsListTheirRowsAndSayWhenThereAreNone) {
  std::unique_ptr<TfrmReportWindow> d(NewDepartmentIncomeAudit(db()));
  d->show();
  onDay(*d);
  auto* department = d->findChild<QComboBox*>("edZXKSMC");
  struct Case {
    const char* department;
    int rows;
  };
  // A blank and "所有科室" both mean no restriction and give all seven lines. "稽核检验科" has 88011, 88012
  // and 88015. An unknown name is not refused but finds nothing, which brings the message.
  for (const Case& c : {Case{"", 7}, Case{"所有科室", 7}, Case{"稽核检验科", 3}, Case{"没有的科室", 0}}) {
    SCOPED_TRACE(c.department);
    // Emptied for each case, so that the texts compared below come from this query alone.
    messages.clear();
    department->setEditText(QString::fromUtf8(c.department));
    d->BtnQueryClick();
    EXPECT_EQ(d->Result->rowCount(), c.rows);
    EXPECT_EQ(messages.texts(), c.rows ? QStringList() : QStringList{QStringLiteral("系统查找不到符合条件的信息！")});
  }
  department->setEditText(QString());
  d->BtnQueryClick();
  // The marks in line order. Only "2" and "1" have a word; "0" and also the "3" of 88016 show as a
  // single space.
  EXPECT_EQ(column(*d->Result, "JMBZ00").join(','), QStringLiteral(" ,优惠,减免, , , , "));

  std::unique_ptr<TfrmReportWindow> cash(NewCashTakingsAudit(db()));
  cash->show();
  onDay(*cash);
  cash->BtnQueryClick();
  // Cash, transfers and cards: the cheques (3) and the insurer's 30 (5) left out.
  EXPECT_EQ(column(*cash->Result, "JFJE00").join(','), QStringLiteral("100.00,50.00,-20.00,10.00"));
  // The way's code is loaded with the rows but its column is hidden.
  EXPECT_FALSE(cash->Result->column(cash->Result->columnOfField("ZFFS00")).visible);
  messages.clear();
  // Every seeded payment was taken by 王收费, so another cashier's name must end in the message.
  cash->edSFY000->setText(QStringLiteral("赵收费"));
  cash->BtnQueryClick();
  EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("系统查找不到满足条件的记录!")});
}

// Runs the audit under both values of the parameter that says whether card refunds count as cash,
// then checks the slip below the list and its reprint.
TEST_P(AuditReportsTest, HandedInPaymentsTotalEachWayAndShowTheirSlip) {
  Session().OperatorName = QStringLiteral("王收费");
  struct Case {
    const char* cardAsCash;
    const char* total;
  };
  // With "Y" the card's -20 goes into cash, 100 - 20 = 80, and no card entry remains. With "N"
  // cash stays 100 and the card has its own -20. The 10 not handed in would make cash 90 or 110 if
  // it were counted.
  for (const Case& c : {Case{"Y", "合计:医保:30.00元  支票:0.00元  现金:80.00元  转账:50.00元  "},
                        Case{"N", "合计:医保:30.00元  支票:0.00元  现金:100.00元  转账:50.00元  银行卡:-20.00元  "}}) {
    SCOPED_TRACE(c.cardAsCash);
    // The parameter is deleted first, so that the second pass replaces the first one's row instead
    // of adding another of the same name.
    db().exec("delete from XT_XTCS00 where NAME00 = 'ZY_YJJYHKTCSFYXJTC'");
    db().exec("insert into XT_XTCS00 (NAME00, VALUE0, SYXT00, YYID00) values ('ZY_YJJYHKTCSFYXJTC', :v, '999', '0')",
              {{":v", QString::fromLatin1(c.cardAsCash)}});
    db().commit();
    // A new parameter object for each case, built after the commit and before the window, so that
    // nothing held for the earlier case is used again.
    SysParams = std::make_unique<Tparameter>("5");
    std::unique_ptr<TfrmReportWindow> w(NewHandedInPaymentsAudit(db()));
    w->show();
    // The window proposes the operator of the session, which the first line of the test set.
    EXPECT_EQ(w->edSFY000->text(), QStringLiteral("王收费"));
    onDay(*w);
    w->BtnQueryClick();
    EXPECT_EQ(w->Result->rowCount(), 6);  // the payment not handed in is left out
    EXPECT_EQ(w->findChild<QLabel*>("lblTotal")->text(), QString::fromUtf8(c.total));
  }
  std::unique_ptr<TfrmReportWindow> w(NewHandedInPaymentsAudit(db()));
  w->show();
  onDay(*w);
  w->BtnQueryClick();
  // The current row's slip below, and shown again as a browse copy.
  auto* slip = w->findChild<GridModel*>("SlipDetail");
  // Fatal, because the next line goes through the pointer.
  ASSERT_NE(slip, nullptr);
  EXPECT_EQ(slip->rowCount(), 1);
  QStringList shown;
  // The print routines are shared by the whole program. The one needed is replaced by a recorder,
  // so the click prints nothing, and the saved set returns at once, since the recorder refers to
  // the local list `shown`.
  cashier::HandInPrintRoutines saved = cashier::HandInPrinters();
  cashier::HandInPrinters().printSFYDailyReport = [&](const QString& s, const QString& no) { shown << s + "/" + no; };
  w->RowButton("btnSlip")->click();
  cashier::HandInPrinters() = saved;
  // The second argument is the text "查询浏览" in place of a document number, which marks the copy as
  // one for browsing.
  EXPECT_EQ(shown, QStringList{QStringLiteral("7701/查询浏览")});
  // A cashier of blanks is taken as typed and matches nobody.
  messages.clear();
  w->edSFY000->setText(QStringLiteral("   "));
  w->BtnQueryClick();
  EXPECT_EQ(w->Result->rowCount(), 0);
  EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("系统查找不到收费员的收费记录！")});
  // With no rows the label falls back to its bare heading, so no total of the earlier run is left
  // standing.
  EXPECT_EQ(w->findChild<QLabel*>("lblTotal")->text(), QStringLiteral("合计:"));
}

// Checks that one query fills both grids, the sums by item and mark and the single lines, and that
// ward and operator narrow them alike.
TEST_P(AuditReportsTest, ChargeItemsSumApartByReductionMark) {
  TfrmZYSF_YLXM00_JH0000 w(db());
  // The window is a local variable; were it to delete itself on close, it would be destroyed
  // twice.
  w.setAttribute(Qt::WA_DeleteOnClose, false);
  w.show();
  w.edFromDate->setDate(QDate(2031, 1, 9));
  w.edToDate->setDate(QDate(2031, 1, 9));
  w.edFromTime->setTime(QTime(0, 0, 0));
  w.edToTime->setTime(QTime(23, 59, 59));
  // Each summary text is item=mark:amount, put together from the displayed cells. `lines` is the
  // row count of the detail grid.
  struct Case {
    const char *ward, *who;
    QStringList summary;
    int lines;
  };
  // 血常规 shows why the mark matters: the unmarked lines give 20 - 20 = 0, shown as ".00", while the
  // preferred 20 stands apart. Summed together they would give 20. The ward case loses only 心电图,
  // the one line of ward 302.
  const Case cases[] = {
      {"", "", {"一级护理= :-30.00", "一级护理=减免:60.00", "床位费减免= :-10.00", "心电图= :25.00", "血常规= :.00", "血常规=优惠:20.00"}, 7},
      {"内科病区", "", {"一级护理= :-30.00", "一级护理=减免:60.00", "床位费减免= :-10.00", "血常规= :.00", "血常规=优惠:20.00"}, 6},
      {"", "赵收费", {"心电图= :25.00"}, 1},
      {"", "没有这人", {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.ward) + "/" + c.who);
    messages.clear();
    w.edBQMC00->setEditText(QString::fromUtf8(c.ward));
    w.edCZYXM0->setText(QString::fromUtf8(c.who));
    w.BtnQueryClick();
    QStringList summary;
    for (int r = 0; r < w.Summary->rowCount(); ++r)
      summary << w.Summary->displayText(r, w.Summary->columnOfField("XMMC00")) + "=" +
                     w.Summary->displayText(r, w.Summary->columnOfField("JMBZ00")) + ":" +
                     w.Summary->displayText(r, w.Summary->columnOfField("HJJE00"));
    // Sorted so that the grid's own order does not count; the expected lists above must be written
    // in this same order.
    summary.sort();
    EXPECT_EQ(summary, c.summary);
    EXPECT_EQ(w.Detail->rowCount(), c.lines);
    // Printing is possible only while the last query found lines.
    EXPECT_EQ(w.BtnPrint->isEnabled(), c.lines > 0);
    EXPECT_EQ(messages.texts(), c.lines ? QStringList() : QStringList{QStringLiteral("系统查找不到满足条件的信息!")});
  }
  EXPECT_EQ(w.edBQMC00->currentText(), QStringLiteral("所有病区"));  // a blank ward is named
}

// Goes through the kinds of change one by one. Four kinds are read from the marks of the charged
// lines, a fifth from the charged reduction item, and the pending kind from an order made here.
TEST_P(AuditReportsTest, ChargeChangesListByKind) {
  // A pending reduction of a medical-tech item the demo has ordered and not charged.
  db().exec("insert into BM_YYSFXM (SFXMID, BH0000, XMMC00, SFJE00, ZYFPID) values (99880001, '99880001', '尿常规', 10, 993)");
  db().exec("insert into BM_YYSFXM (SFXMID, BH0000, XMMC00, SFJE00, ZYFPID) values (9999999950, '9999999950', '检查费减免', 0, 993)");
  db().exec("insert into BM_JMXMSX (SFXMID, JMYXSX) values (9999999950, 50)");
  // The order is dated 2030-01-01, outside the queried day, and its charge document is 0, not
  // charged yet. It must be listed all the same.
  db().exec("insert into YJ_YW0000 (YJDJH0, ZYID00, BRID00, XMMC00, ZJE000, SFDJH0, KDRQ00, KDSJ00, XMZT00) values"
            " (99880001, 990101, 990101, '尿常规', 10, 0, '20300101', '08:00:00', '1')");
  // The line's reduction of 6 is the amount the pending case expects; with the remaining price of
  // 4 it makes up the order's 10.
  db().exec("insert into YJ_YWMX00 (YJMXID, YJDJH0, SFXMID, XMDJ00, XMSL00, JMJE00) values (99880001, 99880001, 99880001, 4, 1, 6)");
  db().commit();
  std::unique_ptr<TfrmReportWindow> w(NewChargeChangeAudit(db()));
  w->show();
  onDay(*w);
  auto* kind = w->findChild<QComboBox*>("edBDYY00");
  auto* number = w->findChild<QLineEdit*>("edZYH000");
  messages.clear();
  // No kind has been chosen yet, so the query must be refused with the message instead of running
  // over everything.
  w->BtnQueryClick();
  EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("请先输入变动原因后再进行查询!")});
  struct Case {
    const char *kind, *number, *who;
    QStringList amounts;
  };
  // Each kind matches exactly one seeded line, for example 费用减免 the 30 x 2 = 60 marked "1".
  // Patient "1234" has no correction at this point, so that case is empty.
  const Case cases[] = {
      {"费用更正", "", "", {"-30.00"}},
      {"费用退款", "", "", {"-20.00"}},
      {"费用优惠", "", "", {"20.00"}},
      {"费用减免", "", "", {"60.00"}},
      {"已记账发票项目减免", "", "", {"-10.00"}},
      {"费用更正", "1234", "", {}},
      {"费用更正", "0000009901", "王收费", {"-30.00"}},
      {"未记账发票项目减免", "", "没有这人", {"6.00"}},  // neither days nor operator count
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.number);
    messages.clear();
    kind->setCurrentText(QString::fromUtf8(c.kind));
    number->setText(QString::fromLatin1(c.number));
    w->edSFY000->setText(QString::fromUtf8(c.who));
    w->BtnQueryClick();
    EXPECT_EQ(column(*w->Result, "HJJE00"), c.amounts);
    if (c.amounts.isEmpty())
      EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("没有满足条件的信息,请重新输入查询条件进行统计!")});
  }
  // The loop ended on the pending kind, which ignores the days and therefore locks the date.
  // Choosing another kind unlocks it at once, without a query.
  EXPECT_FALSE(w->edFromDate->isEnabled());
  kind->setCurrentText(QStringLiteral("费用减免"));
  EXPECT_TRUE(w->edFromDate->isEnabled());
  // A short inpatient number is found as it is kept.
  db().exec("update ZY_FYMX00 set CXBZ00 = '-' where MXID00 = 88021");
  db().commit();
  kind->setCurrentText(QStringLiteral("费用更正"));
  number->setText(QStringLiteral("1234"));
  // The last case left an unknown operator in the field, and for corrections the operator counts,
  // so it has to be cleared.
  w->edSFY000->setText(QString());
  w->BtnQueryClick();
  EXPECT_EQ(column(*w->Result, "ZYH000"), QStringList{QStringLiteral("1234")});
}

// Whom each audit's operator field finds: the change audit and the receipt
// audit any employee, the charge-item and cash audits only the cashiers.
TEST_P(AuditReportsTest, OperatorFieldsFindTheirOwnStaff) {
  // The two employees differ in kind, "2" and "3"; this alone decides whether a cashiers' field
  // finds them.
  for (auto [id, badge, name, kind] : {std::tuple{9901, "N9901", "稽核护士", "2"}, std::tuple{9902, "C9902", "稽核收费", "3"}})
    db().exec("insert into BM_YGBM00 (YGBH00, XKH000, XM0000, ZWXM00, YGXZ00, CZBZ00) values (:id, :b, :n, :n, :k, '1')",
              {{":id", id}, {":b", QString::fromLatin1(badge)}, {":n", QString::fromUtf8(name)}, {":k", QString::fromLatin1(kind)}});
  db().commit();
  std::unique_ptr<TfrmReportWindow> changes(NewChargeChangeAudit(db()));
  std::unique_ptr<TfrmReportWindow> cash(NewCashTakingsAudit(db()));
  TfrmZYSF_YLXM00_JH0000 items(db());
  items.setAttribute(Qt::WA_DeleteOnClose, false);
  TfrmZYSF_PJ0000_JH0000 papers(db());
  papers.setAttribute(Qt::WA_DeleteOnClose, false);
  // `edit` points into the windows created above, which must outlive the table of cases.
  struct Case {
    const char* window;
    TInputEditBDE* edit;
    const char* badge;
    const char* found;  // the name taken, "" none
  };
  const Case cases[] = {
      {"changes", changes->edSFY000, "N9901", "稽核护士"}, {"changes", changes->edSFY000, "C9902", "稽核收费"},
      {"papers", papers.edCZYXM0, "N9901", "稽核护士"},    {"cash", cash->edSFY000, "N9901", ""},
      {"cash", cash->edSFY000, "C9902", "稽核收费"},       {"items", items.edCZYXM0, "N9901", ""},
      {"items", items.edCZYXM0, "C9902", "稽核收费"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.window) + " " + c.badge);
    ASSERT_NE(c.edit, nullptr);
    c.edit->setDatabase(&db());
    c.edit->EnterBh = true;
    // Some fields are used by two cases; clearing the text keeps a name found earlier from passing
    // for this one's.
    c.edit->setText(QString());
    const bool found = c.edit->LookupUnique(QString::fromLatin1(c.badge));
    EXPECT_EQ(found, *c.found != 0);
    if (found) EXPECT_EQ(c.edit->text(), QString::fromUtf8(c.found));
    // Ends the transaction of this lookup before the next case; the employees are committed and
    // stay.
    db().rollback();
  }
}

// Enter in an audit's from date moves on to the next input, as Tab does.
TEST_P(AuditReportsTest, EnterMovesOnInEveryAudit) {
  std::vector<std::unique_ptr<QWidget>> windows;
  windows.emplace_back(NewDepartmentIncomeAudit(db()));
  windows.emplace_back(NewCashTakingsAudit(db()));
  windows.emplace_back(NewHandedInPaymentsAudit(db()));
  windows.emplace_back(NewChargeChangeAudit(db()));
  windows.emplace_back(new TfrmZYSF_YLXM00_JH0000(db()));
  windows.emplace_back(new TfrmZYSF_PJ0000_JH0000(db()));
  for (const auto& w : windows) {
    SCOPED_TRACE(w->windowTitle().toStdString());
    // The vector owns the windows; the close at the end of each round must not delete them as
    // well.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    // Qt reports a focus widget only for the active window, and the key is sent to that widget.
    QApplication::setActiveWindow(w.get());
    auto* from = w->findChild<QDateEdit*>("edFromDate");
    ASSERT_NE(from, nullptr);
    from->setFocus();
    ASSERT_TRUE(from->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == from);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QWidget* now = QApplication::focusWidget();
    // The focus must have left the date field and its inner parts but still be inside the same
    // window.
    EXPECT_TRUE(now && now != from && !from->isAncestorOf(now) && w->isAncestorOf(now));
    w->close();
    db().rollback();
  }
}

// 刷新 shows every row of the run again after the filter narrowed it.
TEST_P(AuditReportsTest, RefreshShowsEveryChangeAgain) {
  // Makes 88021 a correction too, so that the run has two rows, one for each patient, and a filter
  // can take one away.
  db().exec("update ZY_FYMX00 set CXBZ00 = '-' where MXID00 = 88021");
  db().commit();
  std::unique_ptr<TfrmReportWindow> w(NewChargeChangeAudit(db()));
  w->show();
  onDay(*w);
  w->findChild<QComboBox*>("edBDYY00")->setCurrentText(QStringLiteral("费用更正"));
  w->BtnQueryClick();
  ASSERT_EQ(w->Result->rowCount(), 2);
  // Narrows the rows shown without a new query; only patient "1234" is left.
  w->DbGridEhFilter1->addCondition({w->Result->columnOfField("ZYH000"), {}, FilterKind::String, "1234", "1234"});
  EXPECT_EQ(column(*w->Result, "ZYH000"), QStringList{QStringLiteral("1234")});
  auto* refresh = w->findChild<QPushButton*>("btnRefresh");
  ASSERT_NE(refresh, nullptr);
  refresh->click();
  EXPECT_EQ(w->Result->rowCount(), 2);
}

// Parameterised tests run only once they are instantiated, so this line must stay for any test
// above to run.
HIS_INSTANTIATE_DB_TEST(AuditReportsTest);

}  // namespace
}  // namespace his::report_framework
