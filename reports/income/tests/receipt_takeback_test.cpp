// Receipts taken back, voided receipts and the void log, on what the desks
// book today through their services: deposits of 王收费 (1001) in cash,
// transfer and bank card, a reprint, a void, a voided serial ahead of the
// draw and the void of the current one; beside them, rows of the papers
// table for what no desk here does (another operator's take-back, a
// replacement of no row).
#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTimeEdit>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "core/widgets/input_controls.h"
#include "core/widgets/lookup_edit.h"
#include "deposits/deposit_correction_service.h"
#include "deposits/deposit_desk_service.h"
#include "deposits/tests/deposit_test_support.h"
#include "printing/print_grid_form.h"
#include "printing/rp_preview_form.h"
#include "reports/income/receipt_takeback_report.h"
#include "testing/dialog_answerer.h"

// GoogleTest also uses this for the elements of a QStringList, so a mismatch in the row
// comparisons below shows the joined rows as text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace his::income {
namespace {

using namespace deposits;
using namespace deposits::testing_support;
using report_framework::TfrmReportWindow;

class ReceiptTakeBackTest : public DepositDbTest {
 protected:
  // Posts one deposit by kCashier and returns its document number. The amount also forms the
  // payment number, so 50000 cents give "ZP50000". The result is checked with EXPECT because a
  // fatal assertion cannot be used in a function that returns a value.
  qint64 post(int stay, const char* method, qint64 cents) {
    DepositPosting p;
    p.patientId = PatientOf(stay);
    p.operatorId = kCashier;
    p.operatorName = QStringLiteral("王收费");
    p.category = kDepositCategoryName;
    p.method = QString::fromUtf8(method);
    p.amount = Money::fromCents(cents);
    p.number = QStringLiteral("ZP%1").arg(cents);
    p.operation = QStringLiteral("0");
    // The serial is read at the moment of posting, so consecutive calls, and calls after a voided
    // serial, take whatever is current then.
    p.serial = stockAt(8);
    const PostingResult r = PostDeposit(db(), p);
    EXPECT_TRUE(r.ok) << r.message.toStdString() << r.detail.toStdString();
    // The new document is taken to be the patient's highest number, so this must run before
    // anything else is booked for that patient.
    const qint64 doc = db().scalar("select max(DJH000) from ZY_BRJFB0 where BRID00 = :b", {{":b", PatientOf(stay)}}).toLongLong();
    // Ends the transaction the read was made in; the helpers below do the same after their reads.
    db().rollback();
    return doc;
  }
  // Leads from a payment document to its paper number, the key that serialOf and ReceiptReprint
  // need.
  qint64 paperOf(qint64 doc) {
    const qint64 p = db().scalar("select PJH000 from ZY_BRJFB0 where DJH000 = :d", {{":d", doc}}).toLongLong();
    db().rollback();
    return p;
  }
  // Looks the serial up by paper number, so after a reprint the old paper still gives its own old
  // serial. Trimming keeps column padding out of the comparisons.
  QString serialOf(qint64 paper) {
    const QString s = db().scalar("select PJXH00 from ZY_PJSYQK where PJH000 = :p", {{":p", paper}}).toString().trimmed();
    db().rollback();
    return s;
  }
  // The void desk's procedure: the current serial, or one ahead of it.
  void voidSerial(bool current, const QString& serial = {}) {
    StoredProc p(db(), QStringLiteral("SP_ZY_PJZF00_REG000"));
    p.set("AD_CZY000", kCashier).set("AD_PJBH00", 8).set("ad_FPXH00", serial).set("as_ZFDQXH", current ? "Y" : "N");
    p.set("AS_CZYXM0", QStringLiteral("王收费")).set("as_commit", "Y");
    p.exec();
    ASSERT_TRUE(p.succeeded()) << p.userMessage().toStdString();
    db().commit();
  }
  // Takes any factory that builds a report window from the connection, so both reports share the
  // same setup: today from 00:00:00 to 23:59:59, not yet queried. The caller owns the window.
  template <class Make>
  std::unique_ptr<TfrmReportWindow> open(Make make) {
    std::unique_ptr<TfrmReportWindow> w(make(db()));
    w->show();
    w->edFromDate->setDate(QDate::currentDate());
    w->edFromTime->setTime(QTime(0, 0, 0));
    w->edToDate->setDate(QDate::currentDate());
    w->edToTime->setTime(QTime(23, 59, 59));
    return w;
  }
  // Joins the formatted cells of the shown rows with single spaces. An empty cell still adds its
  // separator, so three empty cells in a row appear as four spaces in the expected text.
  static QStringList rows(const GridModel* m, const QStringList& fields) {
    QStringList out;
    for (int r = 0; r < m->shownRowCount(); ++r) {
      QStringList row;
      for (const QString& f : fields) row << m->displayText(r, m->columnOfField(f));
      out << row.join(' ');
    }
    return out;
  }
  // Collects the text of the visible print previews and closes them, so a later call does not pick
  // up an earlier print. The texts of a page are joined with '|', so a phrase looked for must lie
  // within a single text.
  static QString printedList() {
    QString printed;
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* p = qobject_cast<printing::TFormRpPreview*>(top); p && p->isVisible()) {
        for (const auto& page : p->Pages().pages) printed += page.texts().join('|');
        p->close();
      }
    return printed;
  }
};

TEST_P(ReceiptTakeBackTest, AReprintedReceiptIsListedBesideItsReplacement) {
  const qint64 doc = post(kStayCash, "现金", 50000);
  const qint64 old = paperOf(doc);
  // Read after the posting has used its serial and before the reprint, so this is the next free
  // serial, the one the replacement receives.
  const QString oldSerial = serialOf(old), newSerial = stockAt(8);
  ReceiptReprint r;
  r.paper = old;
  r.serial = newSerial;
  r.operatorId = kCashier;
  r.operatorName = QStringLiteral("王收费");
  const CorrectionResult out = ReprintDepositReceipt(db(), r);
  ASSERT_TRUE(out.ok) << out.message.toStdString();
  // Beside it: a receipt another operator took back, and one whose
  // replacement has no row.
  db().exec("insert into ZY_PJSYQK (PJH000, PLBH00, PLMC00, PJXH00, CZY000, CZYXM0, DYRQ00, XJJE00, NEWPJH, PJZT00, HSRQ00, HSSJ00,"
            " HSCZXM) values (88001, 3, '住院发票', 'F1', 1009, '周收费', '20260101', 30, 88002, '1', SERVER_DATE(), '09:00:00', '王收费')");
  // The replacement's amount is the sum of its two parts, 20 + 15 = 35.00. Against the 30.00 of F1
  // that makes the expected difference of 5.00.
  db().exec("insert into ZY_PJSYQK (PJH000, PLBH00, PLMC00, PJXH00, CZY000, CZYXM0, DYRQ00, XJJE00, ZZJE00) values"
            " (88002, 3, '住院发票', 'F2', 1001, '王收费', '20260101', 20, 15)");
  // A negative amount is listed without its sign, as 12.50. Paper 88999 has no row, so the
  // replacement's serial, its amount and the difference stay empty.
  db().exec("insert into ZY_PJSYQK (PJH000, PLBH00, PLMC00, PJXH00, CZY000, CZYXM0, DYRQ00, XJJE00, NEWPJH, PJZT00, HSRQ00, HSSJ00,"
            " HSCZXM) values (88003, 3, '住院发票', 'F3', 1001, '王收费', '20260101', -12.5, 88999, '1', SERVER_DATE(), '09:00:00', '王收费')");
  db().commit();

  auto w = open(NewReceiptTakeBacks);
  EXPECT_EQ(w->windowTitle(), QStringLiteral("住院票据回收明细报表"));
  w->BtnQueryClick();
  QStringList got = rows(w->Result, {"JPJXH0", "JJE000", "XPJXH0", "XPJJE0", "CE0000", "BZ0000", "HSCZXM"});
  // Both lists are sorted because this test does not fix the order of the report.
  got.sort();
  QStringList expected{"F1 30.00 F2 35.00 5.00 回收 王收费", "F3 12.50    回收 王收费",
                       oldSerial + " 500.00 " + newSerial + " 500.00 .00 作废 王收费"};
  expected.sort();
  EXPECT_EQ(got, expected);
  const GridModel* m = w->Result;
  EXPECT_EQ(m->footerValue(m->columnOfField("JCZY00")), QStringLiteral("3"));
  // The differences are 5.00 for F1, none for F3 and zero for the reprint, so the footer totals
  // 5.00.
  EXPECT_EQ(Money::parse(m->footerValue(m->columnOfField("CE0000"))).value_or(Money()), Money::fromCents(500));
  EXPECT_EQ(m->footerValue(m->columnOfField("PLMC00")), QStringLiteral("票据张数"));

  // The kind, the operator (trimmed) and another period narrow it.
  struct Case {
    const char *kind, *who;
    int rows;
  } cases[] = {{"住院发票", "", 2}, {"", " 王收费 ", 3}, {"", "周收费", 0}};
  // The name filter goes by who took the receipt back, not by whose receipt it was: F1 belongs to
  // 周收费 but was taken back by 王收费, so the first name finds 0 rows and the second all 3.
  for (const Case& c : cases) {
    auto* kind = w->findChild<TExpandComboBox*>(QStringLiteral("edPJLXMC"));
    kind->setCurrentIndex(kind->findText(QString::fromUtf8(c.kind)));
    w->findChild<TInputEditBDE*>(QStringLiteral("edCZY000"))->setText(QString::fromUtf8(c.who));
    w->BtnQueryClick();
    EXPECT_EQ(w->Result->rowCount(), c.rows) << c.kind << c.who;
  }
  // The last case left an empty result, so the filters are cleared and the query repeated before
  // printing.
  w->findChild<TExpandComboBox*>(QStringLiteral("edPJLXMC"))->setCurrentIndex(0);
  w->findChild<TInputEditBDE*>(QStringLiteral("edCZY000"))->setText(QString());
  w->BtnQueryClick();
  w->BtnPrint->click();
  const QString printed = printedList();
  EXPECT_TRUE(printed.contains(QStringLiteral("共3张、合计差额:5.00元"))) << printed.toStdString();
  {
    his::testing::DialogAnswerer answerer;
    answerer.answer({});
    w->BtnTSDY->click();
  }
  // Only the end of the title is compared; whatever stands before the report's name is left open.
  EXPECT_TRUE(printing::PrintGridData().title.endsWith(QStringLiteral("住院票据回收明细报表")));

  // The take-backs are all dated today, so a period moved to tomorrow must find none. The print
  // button is checked between the date change and the new query, while the old rows no longer fit
  // the period.
  w->edFromDate->setDate(QDate::currentDate().addDays(1));
  w->edToDate->setDate(QDate::currentDate().addDays(1));
  EXPECT_FALSE(w->BtnPrint->isEnabled()) << "a changed period closes the result";
  w->BtnQueryClick();
  EXPECT_EQ(w->Result->rowCount(), 0);
}

TEST_P(ReceiptTakeBackTest, TheVoidsListTheDaysVoidedPaymentsAndReceiptsAndTheirTotals) {
  const qint64 cash = post(kStayCash, "现金", 50000);
  const qint64 card = post(kStayCard, "银行卡", 20000);
  const qint64 transfer = post(kStayCash, "转账", 30000);
  post(kStayCash, "现金", 7000);  // kept
  // A reprinted receipt counts as voided paper.
  const qint64 reprinted = post(kStayNew, "现金", 4000);
  ReceiptReprint r;
  // The paper number is fetched before the reprint and kept in r, so that the serial read
  // afterwards is that of the replaced receipt.
  r.paper = paperOf(reprinted);
  r.serial = stockAt(8);
  r.operatorId = kCashier;
  r.operatorName = QStringLiteral("王收费");
  ASSERT_TRUE(ReprintDepositReceipt(db(), r).ok);
  const QString reprintedSerial = serialOf(r.paper);
  // The 70.00 cash payment is left out of this loop; if it showed up in the report, both the row
  // list and the total would be wrong.
  for (qint64 doc : {cash, card, transfer}) {
    const CorrectionResult v = VoidDepositPayment(db(), doc, {QStringLiteral("收错"), QStringLiteral("主任"), QStringLiteral("2026-01-01")});
    ASSERT_TRUE(v.ok) << v.message.toStdString();
  }
  // The test's own sums of what it voided.
  const Money total = Money::fromCents(50000 + 20000 + 30000 + 4000);

  auto w = open(NewVoidedReceipts);
  // The mode is set before the query, and the window title checked next depends on it.
  TfrmZYSF_PJZFMX_BB::SetMode(*w, QStringLiteral("5"));
  EXPECT_EQ(w->windowTitle(), QStringLiteral("发票作废日报表"));
  w->BtnQueryClick();
  QStringList got = rows(w->Result, {"PJXH00", "JFJE00", "ZFFSMC"});
  got.sort();
  QStringList expected{serialOf(paperOf(cash)) + " 500.00 现金", serialOf(paperOf(card)) + " 200.00 银行卡",
                       serialOf(paperOf(transfer)) + " 300.00 转账", reprintedSerial + " 40.00 现金"};
  expected.sort();
  EXPECT_EQ(got, expected) << "each voided payment once, on its void's row";
  auto* status = w->findChild<QLabel*>(QStringLiteral("StatusPanel0"));
  EXPECT_EQ(status->text(), QStringLiteral("合计:%1元").arg(total.toString(2)));

  // With the deposit receipts' kind named "门诊预交金票据" the line splits:
  // transfers and voided receipts count in the total alone.
  db().exec("update BM_PJLXB0 set PLMC00 = '门诊预交金票据' where PLBH00 = 8");
  // The kind's name is stored in the kind table and again on the papers, so both are renamed. The
  // second window is opened after the commit, so that it works with the new name.
  db().exec("update ZY_PJSYQK set PLMC00 = '门诊预交金票据' where PLBH00 = 8");
  db().commit();
  auto split = open(NewVoidedReceipts);
  auto* kind = split->findChild<TExpandComboBox*>(QStringLiteral("edPJLXMC"));
  kind->setCurrentIndex(kind->findText(QStringLiteral("门诊预交金票据")));
  split->BtnQueryClick();
  EXPECT_EQ(split->Result->rowCount(), 4);
  // Cash 500.00 and card 200.00 make 700.00. The remaining 340.00 of the 1040.00 are the transfer
  // of 300.00 and the reprinted receipt of 40.00, which does not enter the cash figure although it
  // was paid in cash.
  EXPECT_EQ(split->findChild<QLabel*>(QStringLiteral("StatusPanel0"))->text(),
            QStringLiteral("合计:1040.00 元(其中现金:500.00 元,银行卡:200.00元,电子钱包:0.00元)"));
  split->BtnPrint->click();
  const QString printed = printedList();
  EXPECT_TRUE(printed.contains(QStringLiteral("合计:1040.00 元(其中现金:500.00 元"))) << printed.toStdString();
  EXPECT_TRUE(printed.contains(QStringLiteral("票据作废明细报表")));

  // Another cashier finds nothing.
  split->findChild<TInputEditBDE*>(QStringLiteral("edCZY000"))->setText(QStringLiteral("周收费"));
  split->BtnQueryClick();
  EXPECT_EQ(split->Result->rowCount(), 0);
  // With no rows the split line stays, with every figure at 0.00, because the chosen kind has not
  // changed.
  EXPECT_EQ(split->findChild<QLabel*>(QStringLiteral("StatusPanel0"))->text(),
            QStringLiteral("合计:0.00 元(其中现金:0.00 元,银行卡:0.00元,电子钱包:0.00元)"));
}

TEST_P(ReceiptTakeBackTest, TheVoidLogListsEveryVoidedSerialNewestFirst) {
  // The current serial voided, then one ahead that the next posting passes.
  const QString first = stockAt(8);
  // Uses up the serial just read into first, so the stock moves on to the one after it.
  voidSerial(true);
  // One past the serial that is now current, hence two past first: if first were 0100, the current
  // one is 0101 and this is 0102. Converting to a number drops leading zeros, so the text is
  // padded back to its former length.
  const QString ahead = QString::number(stockAt(8).toLongLong() + 1).rightJustified(first.size(), QLatin1Char('0'));
  voidSerial(false, ahead);
  // Takes the serial just before the voided one, so the next posting has to step over it.
  post(kStayCash, "现金", 1000);
  post(kStayCash, "现金", 1000);  // takes the serial after the voided one
  // Both voids can fall within the same second. Moving the first to midnight makes it clearly the
  // older, so the newest-first order can be checked.
  db().exec("update ZY_PJSYQK set DYSJ00 = '00:00:00' where PJXH00 = :x and PLBH00 = 8", {{":x", first}});
  db().commit();

  TFrmZYSF_PJZFCZCX log(db());
  log.show();
  EXPECT_EQ(log.windowTitle(), QStringLiteral("票据作废操作日志查询"));
  EXPECT_FALSE(log.chk_czrq->isChecked());
  log.BtnQueryClick();
  QStringList got;
  for (int r = 0; r < log.Result->rowCount(); ++r) got << log.Result->displayText(r, log.Result->columnOfField("PJXH00"));
  // The two postings used serials as well, but the log holds the voided ones alone.
  EXPECT_EQ(got, (QStringList{ahead, first})) << "newest first";

  struct Case {
    const char* what;
    // Sets one filter. The lambdas hold log and first by reference and run inside the loop, while
    // both still exist.
    std::function<void()> set;
    int rows;
  } cases[] = {
      {"the serial", [&] { log.edtPJXH->setText(first); }, 1},
      {"a serial with a quote, found as data", [&] { log.edtPJXH->setText(QStringLiteral("1' or '1'='1")); }, 0},
      {"another operator", [&] { log.edCZY000->setText(QStringLiteral("周收费")); }, 0},
      {"the operator", [&] { log.edCZY000->setText(QStringLiteral("王收费")); }, 2},
      {"yesterday only",
       [&] {
         log.chk_czrq->setChecked(true);
         log.dtp_from->setDate(QDate::currentDate().addDays(-1));
         log.dtp_end->setDate(QDate::currentDate().addDays(-1));
       },
       0},
  };
  // The filters are cleared before set() runs, so each case tests its filter alone. The dates need
  // no reset, since unticking the box switches the period off.
  for (const Case& c : cases) {
    log.edtPJXH->clear();
    log.edCZY000->setText(QString());
    log.chk_czrq->setChecked(false);
    c.set();
    log.BtnQueryClick();
    EXPECT_EQ(log.Result->rowCount(), c.rows) << c.what;
  }
}

// Runs the three tests above; as TEST_P bodies they do not run without an instantiation.
HIS_INSTANTIATE_DB_TEST(ReceiptTakeBackTest);

}  // namespace
}  // namespace his::income
