// The deposit balance report on a small set of payments whose figures are
// counted by hand, over the period 2031-02-01 08:00:00 to 2031-02-02
// 17:00:00:
//   patient 8001 (stay 8001, 内科病区), booked to the cashiers' office:
//     01-31 10:00  +500                      opening
//     01-31 11:00  +400, taken back by a settlement 02-02 10:00
//     02-01 08:00:00 +300 (the start second), 12:00 -100 (a refund)
//     02-01 10:00  +70 paid another way (3)
//     02-02 09:00  +1000 voided, with its counter-row
//     02-02 11:00  +50 on a receipt whose serial begins with "-"
//     02-02 17:00:00 +200 (the end second)
//   patient 8002 (stay 8002, 外科病区): 01-20 +100, nothing in the period
//   patient 8003, two stays (8003 in 内科病区, his latest 8004 in 外科病区):
//     02-01 09:00 +600, booked to the department of its cashier 7777
//   patient 8005 (stay 8005, 外科病区): 02-01 +100 and -100, all his figures 0
// Per patient: 8001 opening 900, received 470 (570 collected, -100
// refunded), taken back 400, closing 970; 8002 100 / 0 / 0 / 100; 8003 0 /
// 600 / 0 / 600.
#include <QComboBox>
#include <QDateEdit>
#include <QTimeEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <memory>

#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "core/widgets/input_controls.h"
#include "reports/income/deposit_balance_report.h"
#include "reports/income/deposit_ledger.h"
#include "reports/income/deposit_movements.h"
#include "reports/income/deposit_lists.h"
#include "reports/income/deposit_summary.h"
#include "reports/income/deposit_ward_report.h"
#include "core/widgets/lookup_edit.h"
#include "printing/rp_preview_form.h"
#include "printing/tests/printing_test_support.h"
#include "core/base/app_paths.h"
#include <QApplication>
#include <QMenu>
#include <QRadioButton>
#include <QLineEdit>
#include <QStatusBar>
#include "testing/db_fixture.h"

// GoogleTest finds a PrintTo by the argument's own namespace, so this one has to stand in the
// global namespace beside QString and not inside his::income. It also prints the elements of a
// QStringList, which lets a failed row comparison show readable Chinese text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace his::income {
namespace {

// Gives each test the same committed payments, then lets it drive a real report window: build it
// with a New... function on db(), set the period, run the query and read the grid back by field
// name. The expected figures in the tests are sums over the payments made in SetUp, so a row added
// there moves the figures of nearly all of them. A test that needs extra rows adds and commits
// them itself.
class DepositReportsTest : public his::testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // A skip or a fatal failure inside DbTest::SetUp only returns from that function, so it has to
    // be checked here before anything touches the database.
    if (IsSkipped() || HasFatalFailure()) return;
    his::testing::ensureApplication();
    // Copied before the hospital name is set below, and the parameters with it, because tests
    // change both shared objects: a title variant in Params(), the hospital number in Session().
    // TearDown puts the copies back for the next test.
    session_ = Session();
    params_ = Params();
    Session().HospitalShortName = QStringLiteral("市一院");
    // Payments by cashier 7777 are written with CZYKS0 0, so their department has to come from
    // this employee row: 102.
    db().exec("insert into BM_YGBM00 (YGBH00, XKH000, XM0000, BMBH00) values (7777, '7777', '测试员', 102)");
    stay(8001, 8001, 301);
    stay(8002, 8002, 302);
    // Stay 8003 carries the patient's own number and so creates patient 8003. The next call adds
    // only the second stay, 8004, in ward 302, which makes it his latest.
    stay(8003, 8003, 301);
    stay(8004, 8003, 302);
    stay(8005, 8005, 302);
    pay(8001, "20310131", "10:00:00", "500");
    pay(8001, "20310131", "11:00:00", "400", 9001, "20310202", "10:00:00");
    pay(8001, "20310201", "08:00:00", "300");
    pay(8001, "20310201", "12:00:00", "-100", 2);
    pay(8001, "20310201", "10:00:00", "70", 0, nullptr, nullptr, 3);
    // A void takes two rows, both with settlement 1: the payment marked as taken back at 09:30,
    // and a -1000 counter-row at that same time which has no take-back of its own.
    pay(8001, "20310202", "09:00:00", "1000", 1, "20310202", "09:30:00");
    pay(8001, "20310202", "09:30:00", "-1000", 1);
    pay(8001, "20310202", "11:00:00", "50", 0, nullptr, nullptr, 1, "-0001");
    // Together with the 08:00:00 payment this pins both ends of the period as inclusive. Losing
    // either second would turn the 470 received by 8001 (300 - 100 + 70 + 200) into 170 or 270.
    pay(8001, "20310202", "17:00:00", "200");
    pay(8002, "20310120", "10:00:00", "100");
    pay(8003, "20310201", "09:00:00", "600", 0, nullptr, nullptr, 1, nullptr, 7777);
    pay(8005, "20310201", "14:00:00", "100");
    // Patient 8005 nets to 0. The per-patient view drops him, but the per-day and summary views
    // still count his 100 and -100 in their collected and refunded columns, so those gross figures
    // differ between views while the net ones agree.
    pay(8005, "20310201", "15:00:00", "-100", 2);
    // Committed so that a second connection can see the rows too, and so that a rollback inside a
    // test discards only that test's own work.
    db().commit();
  }
  void TearDown() override {
    Session() = session_;
    Params() = params_;
    DbTest::TearDown();
  }

  void stay(qint64 id, qint64 patient, int ward) {
    // The patient row is written only for the stay whose number equals the patient's, so that stay
    // must be entered for each patient and a further stay doesn't insert him twice.
    if (id == patient)
      db().exec("insert into BM_BRXXB0 (BRID00, MRN000, BRXM00) values (:b, :mrn, :name)",
                {{":b", patient}, {":mrn", QStringLiteral("M%1").arg(patient)}, {":name", QStringLiteral("病人%1").arg(patient)}});
    // The stay gets no discharge day and state '2'. The bed is the number's last two digits
    // without padding, so stay 8004 lies in bed "4".
    db().exec("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, XM0000, RYRQ00, DQBQ00, RYCWH0, BRZT00) values"
              " (:z, :b, :no, :name, '20310101', :w, :bed, '2')",
              {{":z", id}, {":b", patient}, {":no", QString::number(id)}, {":name", QStringLiteral("病人%1").arg(patient)},
               {":w", ward}, {":bed", QStringLiteral("%1").arg(id % 100)}});
  }
  // A payment on its own receipt; `settlement` above 2 with the day and time
  // the receipt was taken back; `cashier` 0 books it to the cashiers' office.
  void pay(qint64 patient, const char* day, const char* time, const char* amount, qint64 settlement = 0,
           const char* backDay = nullptr, const char* backTime = nullptr, int way = 1, const char* serial = nullptr,
           int cashier = 0) {
    // The receipt number and the payment number each draw their own sequence value, so they're
    // never the same number for one payment. Default serials are "A" plus the receipt number and
    // so rise in the order of the pay() calls, which the expected order by serial relies on.
    const qint64 paper = db().nextVal("SQ_ZY_BRJFB0_DJH000") + 500000;
    // The take-back's day, time and name go both on the receipt here and on the payment below.
    // Without a take-back they are bound as nulls typed as text, not as empty strings.
    db().exec("insert into ZY_PJSYQK (PJH000, PLBH00, PJXH00, SFDY00, HSRQ00, HSSJ00, HSCZXM) values (:p, 4, :serial, 'Y', :d, :t,"
              " :hn)",
              {{":p", paper},
               {":serial", serial ? QString::fromLatin1(serial) : QStringLiteral("A%1").arg(paper)},
               {":d", backDay ? QVariant(QString::fromLatin1(backDay)) : QVariant(QMetaType(QMetaType::QString))},
               {":t", backTime ? QVariant(QString::fromLatin1(backTime)) : QVariant(QMetaType(QMetaType::QString))},
               {":hn", backDay ? QVariant(QStringLiteral("结算员")) : QVariant(QMetaType(QMetaType::QString))}});
    // The stay is bound to the patient's number as well, so the 600 of patient 8003 hangs on stay
    // 8003 and never on 8004. A report that shows it under 8004 has to get there through the
    // patient.
    db().exec("insert into ZY_BRJFB0 (DJH000, BRID00, ZYID00, JFLBID, PJH000, JFRQ00, JFSJ00, ZFFS00, ZFFSMC, JFJE00, JFCZY0,"
              " CZYXM0, CZYKS0, JZDH00, HSRQ00, HSSJ00, HSCZXM) values (:d, :b, :z, 0, :p, :day, :time, :way, :wayName, :amount,"
              " :c, :name, :k, :jz, :hd, :ht, :hn)",
              {{":d", db().nextVal("SQ_ZY_BRJFB0_DJH000")}, {":b", patient}, {":z", patient}, {":p", paper},
               {":wayName", way == 1 ? QStringLiteral("现金") : QStringLiteral("其他")},
               {":hd", backDay ? QVariant(QString::fromLatin1(backDay)) : QVariant(QMetaType(QMetaType::QString))},
               {":ht", backTime ? QVariant(QString::fromLatin1(backTime)) : QVariant(QMetaType(QMetaType::QString))},
               {":hn", backDay ? QVariant(QStringLiteral("结算员")) : QVariant(QMetaType(QMetaType::QString))},
               {":day", QString::fromLatin1(day)}, {":time", QString::fromLatin1(time)}, {":way", way},
               {":amount", QString::fromLatin1(amount)}, {":c", cashier ? cashier : 1001},
               {":name", cashier ? QStringLiteral("测试员") : QStringLiteral("王收费")}, {":k", cashier ? 0 : 101},
               {":jz", settlement}});
  }

  // Returns a shown window with the period filled in but no query run. The caller owns it and
  // either calls BtnQueryClick or changes the kind in edTJLB00, which runs the query at once.
  std::unique_ptr<report_framework::TfrmReportWindow> window() {
    std::unique_ptr<report_framework::TfrmReportWindow> w(NewDepositBalanceReport(db()));
    w->show();
    w->edFromDate->setDate(QDate(2031, 2, 1));
    w->edFromTime->setTime(QTime(8, 0, 0));
    w->edToDate->setDate(QDate(2031, 2, 2));
    w->edToTime->setTime(QTime(17, 0, 0));
    return w;
  }
  // The shown rows: "name zyh opening received collected refunded taken closing".
  static QStringList rows(const GridModel* m) {
    QStringList out;
    for (int r = 0; r < m->shownRowCount(); ++r) {
      QStringList row{m->editText(r, m->columnOfField("BMMC00")), m->editText(r, m->columnOfField("ZYH000"))};
      // Amounts go through Money so that the grid's number format doesn't matter. A cell that
      // can't be parsed counts as zero, so a blank and a 0 both read "0.00" here.
      for (const char* f : {"SQJS00", "BQSR00", "YJJSR0", "YJJTC0", "BQTC00", "BQJC00"})
        row << Money::parse(m->editText(r, m->columnOfField(f))).value_or(Money()).toString();
      out << row.join(' ');
    }
    return out;
  }

  SessionState session_;
  SystemParamValues params_;
};

TEST_P(DepositReportsTest, ThePatientsBalancesFollowTheirDepositsRefundsAndTakeBacks) {
  auto w = window();
  w->BtnQueryClick();
  // The 70 paid another way counts here, unlike in the cashiers' view. The 50 on the "-" serial
  // and the voided pair don't. The 600 paid on stay 8003 appears under 8004.
  const QStringList expected{"内科病区 8001 900.00 470.00 570.00 -100.00 400.00 970.00",
                             "外科病区 8002 100.00 0.00 0.00 0.00 0.00 100.00",
                             "外科病区 8004 0.00 600.00 600.00 0.00 0.00 600.00"};
  EXPECT_EQ(rows(w->Result), expected) << "a patient once, by his latest stay; all-zero patients left out";
  // The footer row's totals, closing = opening + received - taken back.
  const GridModel* m = w->Result;
  // The totals add up the three shown rows: 900 + 100 opening, 470 + 600 received, 970 + 100 + 600
  // closing. Under the inpatient number the footer holds a count of the rows instead of a sum.
  EXPECT_EQ(m->footerValue(m->columnOfField("SQJS00")), QStringLiteral("1000.00"));
  EXPECT_EQ(m->footerValue(m->columnOfField("BQSR00")), QStringLiteral("1070.00"));
  EXPECT_EQ(m->footerValue(m->columnOfField("BQTC00")), QStringLiteral("400.00"));
  EXPECT_EQ(m->footerValue(m->columnOfField("BQJC00")), QStringLiteral("1670.00"));
  EXPECT_EQ(m->footerValue(m->columnOfField("ZYH000")), QStringLiteral("3"));
  EXPECT_EQ(m->column(m->columnOfField("BQSR00")).caption, QStringLiteral("本期收入|小计"));
  EXPECT_TRUE(w->BtnPrint->isEnabled());
  EXPECT_FALSE(w->edYYJC00->isEnabled());

  // A one-character ward prefix; a typed quote is only data.
  auto* ward = w->findChild<QComboBox*>("edBQMC00");
  ward->setEditText(QStringLiteral("外"));
  w->BtnQueryClick();
  // Only the first expected row belongs to the medical ward, so dropping it leaves the two
  // surgical patients.
  EXPECT_EQ(rows(w->Result), expected.mid(1));
  ward->setEditText(QStringLiteral("外'"));
  w->BtnQueryClick();
  // No ward name starts with the two typed characters, so the result is empty. Had the quote
  // reached the statement as syntax, the query would have failed or matched something else.
  EXPECT_TRUE(rows(w->Result).isEmpty());
  ward->setEditText(QString());

  // The variant with the total row first, and the patients with movement.
  Params().ParamYJJYEMXBTITLE = QStringLiteral("Y");
  // The parameter was changed with the window already open, so this also shows that each run reads
  // it afresh.
  w->BtnQueryClick();
  // The total takes row 0 and pushes the patients down by one. Its number column holds the count
  // of patients, and the name column the unit that goes with it. Collected is 570 + 600 = 1170,
  // without the 100 of patient 8005.
  EXPECT_EQ(rows(w->Result), QStringList{"合计 3 1000.00 1070.00 1170.00 -100.00 400.00 1670.00"} + expected);
  EXPECT_EQ(w->Result->editText(0, w->Result->columnOfField("XM0000")), QStringLiteral("人"));
  auto* kind = w->findChild<TExpandComboBox*>("edTJLB00");
  kind->setCurrentIndex(2);  // runs at once
  // Patient 8002 has an opening but no movement, so he drops out and takes his 100 with him:
  // opening 1000 becomes 900, closing 1670 becomes 1570.
  EXPECT_EQ(rows(w->Result), (QStringList{"合计 2 900.00 1070.00 1170.00 -100.00 400.00 1570.00", expected.at(0), expected.at(2)}));
  EXPECT_EQ(w->spec().titleOf(*w), QStringLiteral("市一院住院预交金余额明细报表本期预交金结算明细"));
  // A deposit a settlement took is out of the account, its receipt printed or not.
  db().exec("update ZY_PJSYQK set SFDY00 = 'N' where PJH000 in (select PJH000 from ZY_BRJFB0 where JZDH00 = 9001)");
  db().commit();
  w->BtnQueryClick();
  // Row 0 is the total, so 8001 is row 1. If the changed receipt flag cancelled the take-back, his
  // closing would be 900 + 470 = 1370.
  EXPECT_EQ(w->Result->editText(1, w->Result->columnOfField("BQJC00")).toDouble(), 970.0);
}

TEST_P(DepositReportsTest, TheDaysBalancesRunOnFromTheOpening) {
  auto w = window();
  // Choosing the kind runs the query, so no click follows.
  w->findChild<TExpandComboBox*>("edTJLB00")->setCurrentIndex(1);
  const GridModel* m = w->Result;
  ASSERT_EQ(m->rowCount(), 2);
  QStringList days;
  for (int r = 0; r < m->rowCount(); ++r) {
    QStringList row{m->editText(r, m->columnOfField("GHRQ00"))};
    for (const char* f : {"GHKS09", "GHKS03", "GHKS04", "GHKS05", "GHKS06", "GHKS10"})
      row << Money::parse(m->editText(r, m->columnOfField(f))).value_or(Money()).toString();
    days << row.join(' ');
  }
  // Each day's closing is the next day's opening: 1000 + 870 = 1870, then 1870 + 200 - 400 = 1670.
  // The first day's 870 is 270 from patient 8001, 600 from 8003 and 0 from 8005, whose 100 and
  // -100 do show in the 1070 collected and -200 refunded.
  EXPECT_EQ(days, (QStringList{"2031-02-01 1000.00 870.00 1070.00 -200.00 0.00 1870.00",
                               "2031-02-02 1870.00 200.00 200.00 0.00 400.00 1670.00"}));
  EXPECT_EQ(m->footerValue(m->columnOfField("GHKS03")), QStringLiteral("1070.00"));
  EXPECT_FALSE(m->column(m->columnOfField("GHKS01")).visible);
  // One ward's patients: the surgical ward's (8002 and 8003 by his latest stay).
  StoredProc p(db(), "SP_ZY_YJJYE0_RQ0000");
  p.set("AS_KSRQ00", "20310201").set("AS_KSSJ00", "08:00:00").set("AS_JSRQ00", "20310202").set("AS_JSSJ00", "17:00:00");
  p.set("AS_YYID00", "0").set("AS_BQMC00", "外科");
  p.exec();
  ASSERT_TRUE(p.succeeded()) << p.userMessage().toStdString();
  // The procedure leaves its rows in a shared table under a batch number and returns that number,
  // so the select has to filter by it. It must also run before the rollback, which removes the
  // batch.
  QSqlQuery q = db().select("select GHKS09, GHKS03, GHKS10 from BM_GHKSTJ where ID0000 = :id order by GHRQ00",
                            {{":id", p.get("AD_ID0000")}});
  QStringList ward;
  while (q.next()) ward << QStringList{Money::fromVariant(q.value(0)).toString(), Money::fromVariant(q.value(1)).toString(),
                                       Money::fromVariant(q.value(2)).toString()}.join(' ');
  db().rollback();
  // Opening 100 is patient 8002's and the 600 is patient 8003's, paid on stay 8003 but counted in
  // the ward of stay 8004. Nothing happens on the second day, yet it still gets a row.
  EXPECT_EQ(ward, (QStringList{"100.00 600.00 700.00", "700.00 0.00 700.00"}));
  StoredProc bad(db(), "SP_ZY_YJJYE0_RQ0000");
  // The start day lies after the end day, which the procedure has to refuse. The rollback
  // afterwards ends the failed transaction so that the connection can be used again.
  bad.set("AS_KSRQ00", "20310203").set("AS_KSSJ00", "08:00:00").set("AS_JSRQ00", "20310202").set("AS_JSSJ00", "17:00:00");
  bad.set("AS_YYID00", "0").set("AS_BQMC00", "0");
  bad.exec();
  EXPECT_FALSE(bad.succeeded());
  db().rollback();
}

TEST_P(DepositReportsTest, TheCashiersCollectionsLeaveOutVoidsAndOtherWays) {
  auto w = window();
  w->findChild<TExpandComboBox*>("edTJLB00")->setCurrentIndex(3);
  const GridModel* m = w->Result;
  QStringList cashiers;
  for (int r = 0; r < m->rowCount(); ++r)
    cashiers << m->editText(r, m->columnOfField("CZYXM0")) + " " +
                    Money::parse(m->editText(r, m->columnOfField("HJJE00"))).value_or(Money()).toString();
  // The 400 is 300 - 100 + 200 from patient 8001 and 100 - 100 from 8005. The settled 400 is not
  // part of it, as it was paid on 01-31, before the period.
  EXPECT_EQ(cashiers, (QStringList{"测试员 600.00", "王收费 400.00"}));
  EXPECT_EQ(m->footerValue(m->columnOfField("HJJE00")), QStringLiteral("1000.00"));
  EXPECT_FALSE(w->BtnPrint->isEnabled()) << "the cashiers' view prints on the grid printer only";
  EXPECT_TRUE(w->BtnTSDY->isEnabled());
  EXPECT_EQ(w->spec().titleOf(*w), QStringLiteral("市一院(全部)预交金明细按收费员显示"));
  EXPECT_EQ(w->spec().gridSubtitle(*w), QStringLiteral("统计日期:20310201 08:00:00至20310202 17:00:00"));
  // The ward text matches the department the deposit is booked to.
  w->findChild<QComboBox*>("edBQMC00")->setEditText(QStringLiteral("财务"));
  // The text is compared with the cashier's department and not the patient's ward. The other
  // cashier's payments carry department 101, while 7777 belongs to 102 through his employee row,
  // so he alone is left.
  w->BtnQueryClick();
  ASSERT_EQ(w->Result->rowCount(), 1);
  EXPECT_EQ(w->Result->editText(0, w->Result->columnOfField("CZYXM0")), QStringLiteral("测试员"));
}

// The ledger: every movement of the patient's account by any of his
// inpatient numbers, in time order, a take-back out on its day.
TEST_P(DepositReportsTest, TheLedgerListsEveryMovementOfThePatientsAccount) {
  std::unique_ptr<report_framework::TfrmReportWindow> w(NewDepositLedger(db()));
  w->show();
  w->BtnQueryClick();
  // Running without an inpatient number gives the message and leaves the grid empty instead of
  // listing every patient.
  EXPECT_TRUE(messages.sawText(QStringLiteral("请先输入住院号后再进行统计!")));
  EXPECT_EQ(w->Result->rowCount(), 0);
  RunDepositLedger(*w, QStringLiteral("8001"));
  const GridModel* m = w->Result;
  QStringList rows;
  for (int r = 0; r < m->rowCount(); ++r)
    rows << QStringList{m->editText(r, m->columnOfField("CZRQ00")), m->editText(r, m->columnOfField("CZSJ00")),
                        m->editText(r, m->columnOfField("ZAIYAO")),
                        Money::parse(m->editText(r, m->columnOfField("SRJE00"))).value_or(Money()).toString(),
                        Money::parse(m->editText(r, m->columnOfField("TCJE00"))).value_or(Money()).toString(),
                        Money::parse(m->editText(r, m->columnOfField("BRYE00"))).value_or(Money()).toString()}
                .join(' ');
  // Nine payments make ten lines, because the settled 400 comes in on 01-31 and goes out again as
  // a line of its own on 02-02. The void leaves only through its counter-row, not a second time as
  // a take-back. Each balance is the one before plus in less out, as in 1270 - 100 = 1170. The
  // last, 1020, is 50 above the balance report's 970, since the "-" serial counts here.
  EXPECT_EQ(rows, (QStringList{"20310131 10:00:00 交预交金 500.00 0.00 500.00", "20310131 11:00:00 交预交金 400.00 0.00 900.00",
                               "20310201 08:00:00 交预交金 300.00 0.00 1200.00", "20310201 10:00:00 交预交金 70.00 0.00 1270.00",
                               "20310201 12:00:00 退预交金 0.00 100.00 1170.00", "20310202 09:00:00 交预交金 1000.00 0.00 2170.00",
                               "20310202 09:30:00 退预交金 0.00 1000.00 1170.00", "20310202 10:00:00 结算冲抵 0.00 400.00 770.00",
                               "20310202 11:00:00 交预交金 50.00 0.00 820.00", "20310202 17:00:00 交预交金 200.00 0.00 1020.00"}));
  // In less out, 2520 - 1500, gives the last line's balance of 1020.
  EXPECT_EQ(m->footerValue(m->columnOfField("SRJE00")), QStringLiteral("2520.00"));
  EXPECT_EQ(m->footerValue(m->columnOfField("TCJE00")), QStringLiteral("1500.00"));
  EXPECT_FALSE(m->column(m->columnOfField("BRYE00")).visible);
  // The stay has no discharge day, so nothing stands after 至. The comparison stops before the
  // number of days.
  EXPECT_TRUE(w->findChild<QStatusBar*>("StatusBar1")->currentMessage().startsWith(
      QStringLiteral("病区名称:内科病区、住院号:8001、病人:病人8001、入出院时间:20310101至 、住院天数:")));
  // Two stays of one patient: his older number finds the movements of both.
  RunDepositLedger(*w, QStringLiteral("8003"));
  ASSERT_EQ(w->Result->rowCount(), 1);
  EXPECT_EQ(Money::parse(w->Result->editText(0, w->Result->columnOfField("SRJE00"))), Money::fromCents(60000));
  EXPECT_FALSE(w->edFromDate->isVisibleTo(w.get())) << "the ledger has no period";
}

// The account movements: patients in hospital (state "2…") by their latest
// stay, by ward, bed (the ward's prefix before it) or number; the
// discharged in a period; and the discharged stays' summary.
TEST_P(DepositReportsTest, TheAccountMovementsFindPatientsByWardBedAndNumber) {
  // These changes leave 8001 and 8004 as the stays in hospital: 8005 loses its state "2" and 8002
  // is discharged on 02-03. Ward 302 gets the bed prefix W, and its bed W12 goes to stay 8004.
  db().exec("update ZY_BRXXB0 set BRZT00 = '1' where ZYID00 = 8005");
  db().exec("update BM_BMBM00 set CHQZ00 = 'W' where BMBH00 = 302");
  db().exec("insert into BM_CWK000 (CH0000, BQH000, ZYID00) values ('W12', 302, 8004)");
  db().exec("update ZY_BRXXB0 set CYRQ00 = '20310203', BRZT00 = '4' where ZYID00 = 8002");
  db().commit();
  std::unique_ptr<report_framework::TfrmReportWindow> w(NewAccountMovements(db()));
  w->show();
  EXPECT_FALSE(w->edFromDate->isVisibleTo(w.get()));
  // A run can rewrite the ward field, so all three fields are set anew each time. A patient has
  // one row per movement, so the numbers are listed once each, followed by the footer's in and out
  // totals.
  const auto run = [&](const char* ward, const char* no, const char* bedNo) {
    w->edZXKSMC->setEditText(QString::fromUtf8(ward));
    w->findChild<QLineEdit*>("edZYH000")->setText(QString::fromLatin1(no));
    w->findChild<QLineEdit*>("EdtCH")->setText(QString::fromLatin1(bedNo));
    w->BtnQueryClick();
    QStringList patients;
    for (int r = 0; r < w->Result->rowCount(); ++r) {
      const QString zyh = w->Result->editText(r, w->Result->columnOfField("ZYH000"));
      if (!patients.contains(zyh)) patients << zyh;
    }
    return QStringList{patients.join(','), w->Result->footerValue(w->Result->columnOfField("SRJE00")),
                       w->Result->footerValue(w->Result->columnOfField("TCJE00"))};
  };
  struct Case {
    const char *what, *ward, *no, *bed;
    QStringList expected;
  };
  // The first case adds both accounts: 2520 + 600 = 3120 in, 1500 out. With a ward chosen, bed
  // "12" becomes "W12" by the prefix. Without one the bed must be typed in full.
  const Case cases[] = {
      {"every ward: in hospital, each by his latest stay", "", "", "", {"8001,8004", "3120.00", "1500.00"}},
      {"one ward", "外科病区", "", "", {"8004", "600.00", "0.00"}},
      {"the ward's prefix before the bed", "外科病区", "", "12", {"8004", "600.00", "0.00"}},
      {"a bed without a ward: no prefix", "所有病区", "", "W12", {"8004", "600.00", "0.00"}},
      {"a number", "所有病区", "8001", "", {"8001", "2520.00", "1500.00"}},
  };
  // The case by number has to stay last, since the check below reads the ward that its run left in
  // the field.
  for (const Case& c : cases) EXPECT_EQ(run(c.ward, c.no, c.bed), c.expected) << c.what;
  EXPECT_EQ(w->edZXKSMC->currentText(), QStringLiteral("内科病区")) << "the number's ward shown after the run";
  // The discharged of a period.
  w->findChild<QRadioButton*>("RadioButton2")->setChecked(true);
  EXPECT_TRUE(w->edFromDate->isVisibleTo(w.get()));
  w->edFromDate->setDate(QDate(2031, 2, 3));
  w->edToDate->setDate(QDate(2031, 2, 3));
  EXPECT_EQ(run("所有病区", "", ""), (QStringList{"8002", "100.00", "0.00"}));

  std::unique_ptr<report_framework::TfrmReportWindow> d(NewDischargedDeposits(db()));
  d->show();
  d->edFromDate->setDate(QDate(2031, 2, 3));
  d->edToDate->setDate(QDate(2031, 2, 3));
  d->BtnQueryClick();
  QStringList rows;
  for (int r = 0; r < d->Result->rowCount(); ++r) {
    QStringList row{d->Result->editText(r, d->Result->columnOfField("ZYH000")).trimmed(),
                    d->Result->editText(r, d->Result->columnOfField("XM0000"))};
    for (const char* f : {"JFJE00", "ZFJE00", "TFJE00"})
      row << Money::parse(d->Result->editText(r, d->Result->columnOfField(f))).value_or(Money()).toString();
    rows << row.join(' ');
  }
  // The total comes first here. Its number column is blank once trimmed, which is where the
  // leading space before 合计 comes from.
  EXPECT_EQ(rows, (QStringList{" 合计 100.00 0.00 0.00", "8002 病人8002 100.00 0.00 0.00"}));
  EXPECT_TRUE(d->BtnPrint->isEnabled());
  d->edFromDate->setDate(QDate(2031, 3, 1));
  d->edToDate->setDate(QDate(2031, 3, 1));
  d->BtnQueryClick();
  ASSERT_EQ(d->Result->rowCount(), 1) << "the total row alone";
  // The total row counts as a result, so printing stays possible even when nobody was discharged.
  EXPECT_TRUE(d->BtnPrint->isEnabled());
}

// The payments one by one: the collections of the period (no other way, no
// "-" serial, no void), the take-backs by their receipt's day, the voids;
// by operator; in the order picked from the right-button menu.
TEST_P(DepositReportsTest, TheCollectionsTakeBacksAndVoidsListTheirPayments) {
  const auto listed = [](const report_framework::TfrmReportWindow& w) {
    QStringList out;
    const GridModel* m = w.Result;
    for (int r = 0; r < m->rowCount(); ++r)
      out << m->editText(r, m->columnOfField("BRXM00")) + " " +
                 Money::parse(m->editText(r, m->columnOfField("JFJE00"))).value_or(Money()).toString();
    return out;
  };
  const auto open = [&](DepositList kind) {
    std::unique_ptr<report_framework::TfrmReportWindow> w(NewDepositList(db(), kind));
    w->show();
    w->edFromDate->setDate(QDate(2031, 2, 1));
    w->edFromTime->setTime(QTime(8, 0, 0));
    w->edToDate->setDate(QDate(2031, 2, 2));
    w->edToTime->setTime(QTime(17, 0, 0));
    return w;
  };
  auto in = open(DepositList::Collections);
  in->BtnQueryClick();
  // Cashier 7777's single payment sorts ahead of the other cashier's five, which then follow by
  // day and time. The 70, the 50 and the void pair are absent, which leaves 1000.
  EXPECT_EQ(listed(*in), (QStringList{"病人8003 600.00", "病人8001 300.00", "病人8001 -100.00", "病人8005 100.00",
                                      "病人8005 -100.00", "病人8001 200.00"}))
      << "by cashier, then the payment's time";
  EXPECT_EQ(in->Result->footerValue(in->Result->columnOfField("JFJE00")), QStringLiteral("1000.00"));
  EXPECT_EQ(in->Result->column(0).field.toUpper(), QStringLiteral("DJH000"));
  // The order by receipt serial, picked from the menu.
  auto* menu = in->findChild<QMenu*>("PopupMenu1");
  ASSERT_TRUE(menu);
  // Picking an order takes effect without another query click. Serials rise in the order SetUp
  // made the payments, so the rows come back in that order.
  menu->actions().at(1)->trigger();
  EXPECT_EQ(listed(*in), (QStringList{"病人8001 300.00", "病人8001 -100.00", "病人8001 200.00", "病人8003 600.00",
                                      "病人8005 100.00", "病人8005 -100.00"}));
  EXPECT_TRUE(menu->actions().at(1)->isChecked());
  EXPECT_FALSE(menu->actions().at(0)->isChecked());
  in->edSFY000->setText(QStringLiteral("王收费"));
  in->BtnQueryClick();
  // Five receipts remain, 300 - 100 + 200 + 100 - 100 = 400. These are the count and the sum the
  // print has to show further down.
  EXPECT_EQ(in->Result->footerValue(in->Result->columnOfField("JFJE00")), QStringLiteral("400.00"));
  // The list print: the count and the sum, the reviewer.
  in->BtnPrint->click();
  QString printed;
  // Printing opens a preview as a top-level window of its own, so it is looked for among the
  // application's windows. It's closed once its text is taken, so that it doesn't stay open for
  // later steps.
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* p = qobject_cast<printing::TFormRpPreview*>(top); p && p->isVisible()) {
      for (const auto& page : p->Pages().pages) printed += page.texts().join('|');
      p->close();
    }
  EXPECT_TRUE(printed.contains(QStringLiteral("张数:5、合计金额:"))) << printed.toStdString();
  EXPECT_TRUE(printed.contains(QStringLiteral("400元"))) << printed.toStdString();
  EXPECT_TRUE(printed.contains(QStringLiteral("市一院(全部)住院病人预交金收入统计表")));
  // Nobody by that name: the empty result says so.
  in->edSFY000->setText(QStringLiteral("无此人"));
  in->BtnQueryClick();
  EXPECT_TRUE(messages.sawText(QStringLiteral("系统查找不到满足条件的记录!")));
  EXPECT_FALSE(in->BtnPrint->isEnabled());

  auto back = open(DepositList::TakeBacks);
  // In this list the name filters on who took the receipt back, not on the cashier who collected
  // the money. The trailing spaces must not stop it from matching.
  back->edSFY000->setText(QStringLiteral("结算员  "));  // trimmed
  back->BtnQueryClick();
  // The payment dates from 01-31, before the period, and is listed because its take-back falls
  // inside it. The voided 1000 also carries a take-back time but belongs to the voids list.
  EXPECT_EQ(listed(*back), QStringList{"病人8001 400.00"});
  EXPECT_EQ(back->Result->editText(0, back->Result->columnOfField("BZ0000")), QStringLiteral("结算回收"));
  EXPECT_EQ(back->Result->editText(0, back->Result->columnOfField("HSRQ00")), QStringLiteral("20310202"));

  auto voids = open(DepositList::Voids);
  EXPECT_EQ(voids->edYYJC00, nullptr) << "the voids have no branch";
  voids->edSFY000->setText(QStringLiteral("结算员"));  // compared trimmed, never padded
  voids->BtnQueryClick();
  EXPECT_EQ(listed(*voids), QStringList{"病人8001 1000.00"});
  EXPECT_EQ(voids->Result->column(voids->Result->columnOfField("HSCZXM")).caption, QStringLiteral("作废员"));
}

// Each sort of the three lists orders its rows by its keys, the one picked
// marked alone; the take-backs without a pick by their take-back instant.
// Two more take-backs, of other patients and cashiers, give the orders
// something to tell apart.
TEST_P(DepositReportsTest, EachSortOfTheListsOrdersItsRowsByItsKeys) {
  // The three take-backs now differ by every order: entered as 400, 250, 80, paid as 400, 80, 250,
  // and taken back as 80, 400, 250. A list that kept the wrong order would therefore be noticed.
  pay(8003, "20310201", "13:00:00", "250", 9002, "20310202", "16:00:00", 1, nullptr, 7777);
  pay(8005, "20310201", "07:00:00", "80", 9003, "20310201", "16:30:00");
  db().commit();
  struct Case {
    DepositList kind;
    const char* caption;  // "" the order before any pick
    QStringList keys;
  };
  // The keys are field names, the most significant first. They state the order that the rows must
  // follow once the entry with that caption is picked.
  const Case cases[] = {
      {DepositList::Collections, "按收费员", {"CZYXM0", "JFRQ00", "JFSJ00"}},
      {DepositList::Collections, "按票据序号", {"PJXH00"}},
      {DepositList::Collections, "按病案号", {"MRN000", "JFRQ00"}},
      {DepositList::Collections, "按交款日期", {"JFRQ00"}},
      {DepositList::TakeBacks, "", {"HSRQ00", "HSSJ00"}},
      {DepositList::TakeBacks, "按票据序号", {"PJXH00"}},
      {DepositList::TakeBacks, "按病案号", {"MRN000", "JFRQ00"}},
      {DepositList::TakeBacks, "按交款日期", {"JFRQ00"}},
      {DepositList::TakeBacks, "按姓名收费员交缴日期", {"BRXM00", "CZYXM0", "JFRQ00", "JFSJ00"}},
      {DepositList::TakeBacks, "按姓名交缴日期收费员", {"BRXM00", "JFRQ00", "JFSJ00", "CZYXM0"}},
      {DepositList::Voids, "按票据序号", {"PJXH00"}},
      {DepositList::Voids, "按病案号", {"MRN000", "JFRQ00"}},
      {DepositList::Voids, "按交款日期", {"JFRQ00"}},
  };
  for (const Case& c : cases) {
    // Names the case in a failure message, since all of them share the assertions below.
    SCOPED_TRACE(std::string(c.caption) + " of list " + std::to_string(int(c.kind)));
    std::unique_ptr<report_framework::TfrmReportWindow> w(NewDepositList(db(), c.kind));
    w->show();
    // Wide enough to take in every payment and take-back of the data, so that the lists are as
    // long as they can be.
    w->edFromDate->setDate(QDate(2031, 1, 1));
    w->edFromTime->setTime(QTime(0, 0, 0));
    w->edToDate->setDate(QDate(2031, 2, 28));
    w->edToTime->setTime(QTime(23, 59, 59));
    auto* menu = w->findChild<QMenu*>("PopupMenu1");
    ASSERT_TRUE(menu);
    w->BtnQueryClick();
    if (*c.caption) {
      QAction* picked = nullptr;
      for (QAction* a : menu->actions())
        if (a->text() == QString::fromUtf8(c.caption)) picked = a;
      // Stops the test if the caption is missing, before the null pointer would be used.
      ASSERT_TRUE(picked);
      picked->trigger();
      for (QAction* a : menu->actions()) EXPECT_EQ(a->isChecked(), a == picked) << a->text().toStdString();
    }
    const GridModel* m = w->Result;
    // An order can't be checked on an empty list. There is one void in the data, so for that list
    // the case rests on the menu entries and the key columns being there.
    ASSERT_GE(m->rowCount(), c.kind == DepositList::Voids ? 1 : 3);
    QStringList seen;
    for (int r = 0; r < m->rowCount(); ++r) {
      QStringList key;
      for (const QString& f : c.keys) {
        ASSERT_GE(m->columnOfField(f), 0) << f.toStdString();
        key << m->editText(r, m->columnOfField(f));
      }
      seen << key.join('|');
    }
    QStringList sorted = seen;
    // Sorting a copy and comparing it with the original proves the order. The keys are split apart
    // again because joined text would misplace a name that begins another: "AB|1" sorts before
    // "A|2", as '|' comes after 'B'. The sort is stable, so rows with equal keys keep the grid's
    // order and can't cause a failure. Names compare by character code, not by a language's rules.
    std::stable_sort(sorted.begin(), sorted.end(), [&](const QString& a, const QString& b) {
      const QStringList x = a.split('|'), y = b.split('|');
      for (int i = 0; i < x.size(); ++i)
        if (x[i] != y[i]) return x[i] < y[i];
      return false;
    });
    EXPECT_EQ(seen, sorted);
  }
}

// The deposit position by way of payment and as one row: every row's
// closing is its opening and increase less its decrease; another way than
// 1, 2 and 8 is cash; collections and refunds apart.
TEST_P(DepositReportsTest, TheSummaryAndTheCheckAddUpByWayOfPayment) {
  const auto figures = [](const GridModel* m) {
    QStringList out;
    for (int r = 0; r < m->rowCount(); ++r) {
      QStringList row{m->editText(r, m->columnOfField("XMMC00"))};
      for (const char* f : {"QQJC00", "BQZJ00", "YJJSR0", "YJJTC0", "BQJS00", "BQJC00", "BQYE00"})
        row << Money::parse(m->editText(r, m->columnOfField(f))).value_or(Money()).toString();
      out << row.join(' ');
    }
    return out;
  };
  const auto open = [&](const char* title) {
    std::unique_ptr<report_framework::TfrmReportWindow> w(NewDepositSummary(db()));
    // The title chooses between the table by way of payment and the single check row, and is set
    // before the window is shown and run.
    TfrmZYSF_YJJYEHDB_TJ0000::SetMode(*w, QString::fromUtf8(title));
    w->show();
    w->edFromDate->setDate(QDate(2031, 2, 1));
    w->edFromTime->setTime(QTime(8, 0, 0));
    w->edToDate->setDate(QDate(2031, 2, 2));
    w->edToTime->setTime(QTime(17, 0, 0));
    w->BtnQueryClick();
    return w;
  };
  // Closing is 1000 + 1070 - 400 = 1670, and the last figure is the period's difference, 1070 -
  // 400 = 670. Collected 1270 and refunded -200 include patient 8005's 100 and -100.
  const QString all = QStringLiteral("1000.00 1070.00 1270.00 -200.00 400.00 1670.00 670.00");
  auto summary = open("住院预交金余额汇总报表");
  EXPECT_EQ(summary->windowTitle(), QStringLiteral("住院预交金余额汇总报表"));
  // The 70 paid by way 3 falls under cash, so the cash row equals the total and the two other ways
  // are zero.
  EXPECT_EQ(figures(summary->Result), (QStringList{"现  金 " + all, "支票转帐 0.00 0.00 0.00 0.00 0.00 0.00 0.00",
                                                    "银行卡 0.00 0.00 0.00 0.00 0.00 0.00 0.00", "合  计 " + all}));
  QStringList captions;
  for (int c = 0; c < summary->Result->columnCount(); ++c)
    if (summary->Result->column(c).visible) captions << summary->Result->column(c).caption;
  EXPECT_EQ(captions, (QStringList{"项目", "前期结存", "本期增加|小计", "本期增加|收预交金", "本期增加|退预交金", "本期减少",
                                   "本期结存", "本期差额"}));
  auto check = open("住院预交金余额核对报表");
  EXPECT_EQ(figures(check->Result), QStringList{"预交金 " + all});
  // A site that shows the difference in the decrease's place.
  Session().HospitalId = QStringLiteral("1001");
  setLoginIni(QStringLiteral("SWITCHES"), QStringLiteral("YJJYEHDB_BQCE"), QStringLiteral("1001"));
  // The switch names the hospital it applies to, so it works only together with the hospital
  // number set in the session above. A new query on the open window is enough to swap the column.
  check->BtnQueryClick();
  EXPECT_EQ(check->Result->column(5).field.toUpper(), QStringLiteral("BQYE00"));
  EXPECT_EQ(check->Result->column(5).caption, QStringLiteral("本期差额"));
}

// The deposits by ward, from the start day's hand-in to the end day's: each
// patient in the ward of his latest stay, the total last.
TEST_P(DepositReportsTest, TheWardBalancesRunFromHandInToHandIn) {
  printing::testing::InstallShippedLayouts(programDir());
  // These two instants are where the period's times come from: the user enters only days, and the
  // query fills the hidden time fields, as the checks after it show. They match the other reports'
  // period, so the figures can be compared with theirs.
  db().exec("insert into ZY_MRJKSJ (JKRQ00, JKSJ00) values ('20310201', '08:00:00')");
  db().exec("insert into ZY_MRJKSJ (JKRQ00, JKSJ00) values ('20310202', '17:00:00')");
  db().commit();
  std::unique_ptr<report_framework::TfrmReportWindow> w(NewWardBalanceReport(db()));
  TfrmZYSF_BQYJHZ_RBB000::SetMode(*w, QStringLiteral("住院预交金余额分区报表"));
  w->show();
  EXPECT_FALSE(w->edFromTime->isVisibleTo(w.get()));
  EXPECT_FALSE(w->edYYJC00->isEnabled());
  w->edFromDate->setDate(QDate(2031, 2, 1));
  w->edToDate->setDate(QDate(2031, 2, 2));
  w->BtnQueryClick();
  EXPECT_EQ(w->edFromTime->time(), QTime(8, 0, 0));
  EXPECT_EQ(w->edToTime->time(), QTime(17, 0, 0));
  QStringList rows;
  const GridModel* m = w->Result;
  for (int r = 0; r < m->rowCount(); ++r) {
    QStringList row{m->editText(r, m->columnOfField("BMMC00"))};
    for (const char* f : {"SQJS00", "SQJS01", "SQJS02", "BQSR00", "BQTC00", "BQJC00"})
      row << Money::parse(m->editText(r, m->columnOfField(f))).value_or(Money()).toString();
    rows << row.join(' ');
  }
  // The surgical ward joins patient 8002's 100 and patient 8003's 600 into 700. The wards'
  // closings, 970 + 700, give the same 1670 as the per-patient report.
  EXPECT_EQ(rows, (QStringList{"内科病区 900.00 900.00 0.00 470.00 400.00 970.00", "外科病区 100.00 100.00 0.00 600.00 0.00 700.00",
                               "合计 1000.00 1000.00 0.00 1070.00 400.00 1670.00"}));
  EXPECT_EQ(m->column(m->columnOfField("SQJS02")).caption, QStringLiteral("上期结存|转入"));
  // The layout print lists the same rows.
  w->BtnPrint->click();
  QString printed;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* p = qobject_cast<printing::TFormRpPreview*>(top); p && p->isVisible()) {
      for (const auto& page : p->Pages().pages) printed += page.texts().join('|');
      p->close();
    }
  EXPECT_TRUE(printed.contains(QStringLiteral("住院预交金余额分区报表"))) << printed.toStdString();
  EXPECT_TRUE(printed.contains(QStringLiteral("统计时间:20310201 08:00:00 至 20310202 17:00:00"))) << printed.toStdString();
  EXPECT_TRUE(printed.contains(QStringLiteral("1670.00"))) << printed.toStdString();
  // The receivables' title runs the receivables.
  TfrmZYSF_BQYJHZ_RBB000::SetMode(*w, QStringLiteral("应收住院病人费用分区报表"));
  // The mode is changed on the window already in use, so this run must replace the deposit rows
  // and not add to them.
  w->BtnQueryClick();
  ASSERT_EQ(w->Result->rowCount(), 1) << "no charges here: the total alone";
  EXPECT_EQ(w->Result->editText(0, w->Result->columnOfField("BMMC00")), QStringLiteral("合计"));
}

// Two workstations run the per-day balance at once on the server: each reads
// only its own batch, before and after both commit.
TEST_P(DepositReportsTest, TwoConnectionsRunningTheDaysBalanceEachSeeTheirOwnBatch) {
  if (engine() != Engine::PostgreSQL) GTEST_SKIP() << "one connection writes at a time on SQLite";
  std::unique_ptr<Database> other = openSecondConnection(QStringLiteral("deposit_days_second"));
  // Returns the batch number and leaves the transaction open, so that the two runs overlap and the
  // caller decides when their rows become visible.
  const auto run = [](Database& on, const char* ward) {
    StoredProc p(on, "SP_ZY_YJJYE0_RQ0000");
    p.set("AS_KSRQ00", "20310201").set("AS_KSSJ00", "08:00:00").set("AS_JSRQ00", "20310202").set("AS_JSSJ00", "17:00:00");
    p.set("AS_YYID00", "0").set("AS_BQMC00", QString::fromUtf8(ward));
    p.exec();
    return p.get("AD_ID0000").toLongLong();
  };
  // Takes the batch's last day, whose closing covers the whole period. "none" means this
  // connection sees no row of that batch.
  const auto closing = [](Database& on, qint64 batch) {
    QSqlQuery q = on.select("select GHKS10 from BM_GHKSTJ where ID0000 = :id order by GHRQ00 desc", {{":id", batch}});
    return q.next() ? Money::fromVariant(q.value(0)).toString() : QStringLiteral("none");
  };
  const qint64 mine = run(db(), "内科");
  const qint64 theirs = run(*other, "外科");
  EXPECT_NE(mine, theirs);
  EXPECT_EQ(closing(db(), mine), "970.00");
  EXPECT_EQ(closing(*other, theirs), "700.00");
  // PostgreSQL doesn't show one transaction the uncommitted rows of another, so the second batch
  // can't be seen here before its commit.
  EXPECT_EQ(closing(db(), theirs), "none") << "the other's batch is not yet there";
  db().commit();
  other->commit();
  // After both commits the rows of the two batches stand in the same table, and only the batch
  // number keeps them apart.
  EXPECT_EQ(closing(db(), mine), "970.00");
  EXPECT_EQ(closing(*other, theirs), "700.00");
  // Ends the transactions that the last reads opened. The committed batches are not undone by it.
  db().rollback();
  other->rollback();
}

// TEST_P only declares parameterised tests. Without this line, none of those above would run.
HIS_INSTANTIATE_DB_TEST(DepositReportsTest);

}  // namespace
}  // namespace his::income
