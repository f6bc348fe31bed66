// The deposit receipts on a set counted by hand, 2031-09-01 08:00:00 to
// 18:00:00, all of 甲 (M9901) by 王收费 unless said:
//   Y2 500.00 cash 09:00, Y1 300.00 transfer 09:10, Y3 200.00 bank card
//   09:20, Y4 150.00 cheque 09:30, -Y9 50.00 cash (a negative serial), Y5
//   a cash refund of 100.00 at 10:00, Y7 60.00 cash voided (JZDH00 1), Y6
//   400.00 cash a settlement took back at 11:00 by 王收费; 乙 (M9902) Y8
//   70.00 cash by 系统管理员 at 18:00:01, after the end.
// Collections listed: Y1, Y2, Y3, Y5, Y6 (1,300.00: transfer 300.00, bank
// card 200.00, cash 800.00). Taken back: Y6. The summary: collected cash
// 1,010.00 of 4 receipts, transfer 300.00, bank card 200.00, the cheque
// 150.00 under insurance (one receipt), 1,660.00; refunded cash -100.00.
#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QMenu>
#include <QTimeEdit>
#include <gtest/gtest.h>
#include <memory>

#include "core/db/money.h"
#include "core/session/session_state.h"
#include "core/widgets/lookup_edit.h"
#include "printing/print_grid_form.h"
#include "printing/rp_preview_form.h"
#include "reports/income/deposit_collection_report.h"
#include "testing/db_fixture.h"
#include "testing/dialog_answerer.h"

// Checks the deposit receipt list in its two modes and the summary of money collected and refunded
// by way of payment. Every payment is planted with a receipt paper of its own, and what a report
// shows depends on both: the payment gives amount, way and cashier, the paper gives the serial and
// who took it back. Rows are committed in SetUp, open gives a window with the period set, and the
// tests compare the grid, status line, footer and print-out with hand-made sums. The list needs
// SetMode before its query.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace his::income {
namespace {

using report_framework::TfrmReportWindow;

class DepositCollectionTest : public his::testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    his::testing::ensureApplication();
    session_ = Session();
    Session().HospitalShortName = QStringLiteral("市一院");
    Session().OperatorName = QStringLiteral("王收费");
    db().exec("insert into BM_BRXXB0 (BRID00, BRXM00, BRXB00, FBBH00, MRN000) values (9901, '甲', '男', 1, 'M9901')");
    db().exec("insert into BM_BRXXB0 (BRID00, BRXM00, BRXB00, FBBH00, MRN000) values (9902, '乙', '女', 1, 'M9902')");
    // Y2 goes in before Y1 and is also earlier in time, so the list's Y1, Y2 order shows that it
    // sorts by serial.
    pay("Y2", 1, "现金", "500", "09:00:00", "0", 0);
    pay("Y1", 2, "转账", "300", "09:10:00", "0", 0);
    pay("Y3", 8, "银行卡", "200", "09:20:00", "0", 0);
    pay("Y4", 3, "支票", "150", "09:30:00", "0", 0);
    // The negative serial keeps this receipt off the list, yet its 50 is still in the summary's
    // collected cash.
    pay("-Y9", 1, "现金", "50", "09:40:00", "0", 0);
    pay("Y5", 1, "现金", "-100", "10:00:00", "1", 0);
    pay("Y7", 1, "现金", "60", "10:30:00", "2", 1);
    pay("Y6", 1, "现金", "400", "10:40:00", "0", 9001);
    // Marks the paper of Y6 as taken back, at a time inside the period; mode "3" lists it by these
    // fields. The payment row is untouched, so Y6 also stays among the collections.
    db().exec("update ZY_PJSYQK set SFDY00 = 'Y', HSRQ00 = '20310901', HSSJ00 = '11:00:00', HSCZXM = '王收费' where PJXH00 = 'Y6'");
    pay("Y8", 1, "现金", "70", "18:00:01", "0", 0, 9902, 0, "系统管理员");
    db().commit();
  }
  void TearDown() override {
    // Puts back the hospital and operator names that SetUp replaced.
    Session() = session_;
    DbTest::TearDown();
  }
  // Creates the receipt paper, then the payment that points to it through PJH000. The flag is "0"
  // for a collection, "1" for a refund and "2" for the voided one. settlement is 0 while no
  // settlement has used the deposit, and the patient number also serves as the stay.
  void pay(const char* serial, int way, const char* wayName, const char* amount, const char* time, const char* flag, qint64 settlement,
           qint64 patient = 9901, int cashier = 1001, const char* name = "王收费") {
    const qint64 paper = db().nextVal("SQ_ZY_PJSYQK_PJH000");
    db().exec("insert into ZY_PJSYQK (PJH000, PLBH00, PJXH00, PJZT00) values (:p, 8, :xh, '0')",
              {{":p", paper}, {":xh", QString::fromLatin1(serial)}});
    db().exec("insert into ZY_BRJFB0 (DJH000, BRID00, ZYID00, JFLBID, PJH000, JFRQ00, JFSJ00, ZFFS00, ZFFSMC, JFJE00, JFBZ00,"
              " JFCZY0, CZYXM0, CZYKS0, JKBID0, JZDH00, CZRQ00, CZSJ00) values (:d, :b, :b2, 2, :p, '20310901', :t, :w, :wn, :a,"
              " :f, :op, :name, 101, 0, :n, '20310901', :t2)",
              {{":d", db().nextVal("SQ_ZY_BRJFB0_DJH000")}, {":b", patient}, {":b2", patient}, {":p", paper},
               {":t", QString::fromLatin1(time)}, {":w", way}, {":wn", QString::fromUtf8(wayName)}, {":a", QString::fromLatin1(amount)},
               {":f", QString::fromLatin1(flag)}, {":op", cashier}, {":name", QString::fromUtf8(name)}, {":n", settlement},
               {":t2", QString::fromLatin1(time)}});
  }
  // Sets the period and leaves the query to the test, which may first have to choose a mode or a
  // cashier.
  template <class Make>
  std::unique_ptr<TfrmReportWindow> open(Make make) {
    std::unique_ptr<TfrmReportWindow> w(make(db()));
    w->show();
    w->edFromDate->setDate(QDate(2031, 9, 1));
    w->edFromTime->setTime(QTime(8, 0, 0));
    w->edToDate->setDate(QDate(2031, 9, 1));
    w->edToTime->setTime(QTime(18, 0, 0));
    return w;
  }
  // Joins the displayed cells of each shown row with a space, so amounts are compared as
  // formatted, such as 1,660.00.
  static QStringList rows(const GridModel* m, const QStringList& fields) {
    QStringList out;
    for (int r = 0; r < m->shownRowCount(); ++r) {
      QStringList row;
      for (const QString& f : fields) row << m->displayText(r, m->columnOfField(f));
      out << row.join(' ');
    }
    return out;
  }
  static QStringList shownCaptions(const GridModel* m) {
    QStringList out;
    for (int c = 0; c < m->columnCount(); ++c)
      if (m->column(c).visible) out << m->column(c).caption;
    return out;
  }
  SessionState session_;
};

TEST_P(DepositCollectionTest, TheCollectionsAndTheReceiptsTakenBack) {
  auto w = open(NewDepositReceiptList);
  // The mode decides the title and which receipts are listed, so it is set before the query.
  TfrmMZSF_MZYJJSK_BB::SetMode(*w, QStringLiteral("1"));
  EXPECT_EQ(w->windowTitle(), QStringLiteral("住院预交金收入日报表"));
  w->BtnQueryClick();
  EXPECT_EQ(rows(w->Result, {"PJXH00", "MRN000", "ZFFSMC", "JFJE00"}),
            (QStringList{"Y1 M9901 转账 300.00", "Y2 M9901 现金 500.00", "Y3 M9901 银行卡 200.00", "Y5 M9901 现金 -100.00",
                         "Y6 M9901 现金 400.00"}));
  EXPECT_EQ(shownCaptions(w->Result), (QStringList{"票据序号", "姓名", "病案号", "形式", "金额", "收款日期", "收费员"}));
  // The status line sums the listed rows, the rest of transfer and card cash.
  auto* totals = w->findChild<QLabel*>(QStringLiteral("StatusPanel0"));
  // 300 + 500 + 200 - 100 + 400 = 1300; less transfer 300 and bank card 200, cash is 800, with the
  // refund already taken off.
  EXPECT_EQ(totals->text(), QStringLiteral("合计:1300.00元(其中现金:800.00元, 转帐:300.00元, 银行卡:200.00元)"));
  // The right-button menu's orders, each run at once.
  auto* menu = w->findChild<QMenu*>(QStringLiteral("PopupMenu1"));
  ASSERT_TRUE(menu);
  ASSERT_EQ(menu->actions().size(), 3);
  EXPECT_TRUE(menu->actions().at(0)->isChecked());
  // Choosing an order runs the query again: the third entry becomes the checked one, its index is
  // kept in the window's order property, and the same five rows remain.
  menu->actions().at(2)->trigger();
  EXPECT_TRUE(menu->actions().at(2)->isChecked());
  EXPECT_EQ(w->property("order").toInt(), 2);
  EXPECT_EQ(w->Result->rowCount(), 5);
  // Another cashier: nothing; the list printed with the status line.
  auto* cashier = w->findChild<TInputEditBDE*>(QStringLiteral("edCZY000"));
  // His single receipt lies one second past the end, so the list is empty.
  cashier->setText(QStringLiteral("系统管理员"));
  w->BtnQueryClick();
  EXPECT_EQ(w->Result->rowCount(), 0);
  cashier->setText(QStringLiteral("王收费"));
  w->BtnQueryClick();
  w->BtnPrint->click();
  QString printed;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* p = qobject_cast<printing::TFormRpPreview*>(top); p && p->isVisible()) {
      for (const auto& page : p->Pages().pages) printed += page.texts().join('|');
      p->close();
    }
  EXPECT_TRUE(printed.contains(QStringLiteral("合计:1300.00元(其中现金:800.00元"))) << printed.toStdString();
  EXPECT_TRUE(printed.contains(QStringLiteral("市一院住院预交金收入日报表")));

  // Mode "3": the receipts taken back, by who took them back (trimmed).
  auto back = open(NewDepositReceiptList);
  TfrmMZSF_MZYJJSK_BB::SetMode(*back, QStringLiteral("3"));
  EXPECT_EQ(back->windowTitle(), QStringLiteral("住院预交金退出日报表"));
  EXPECT_EQ(back->findChild<QLabel*>(QStringLiteral("lblCZY000"))->text(), QStringLiteral("回收员"));
  // The blanks around the name are deliberate: the filter has to trim them to find Y6.
  back->findChild<TInputEditBDE*>(QStringLiteral("edCZY000"))->setText(QStringLiteral(" 王收费 "));
  back->BtnQueryClick();
  EXPECT_EQ(rows(back->Result, {"PJXH00", "JFJE00", "HSRQ00", "HSCZXM"}), QStringList{"Y6 400.00 20310901 王收费"});
  EXPECT_TRUE(shownCaptions(back->Result).contains(QStringLiteral("回收员")));
}

TEST_P(DepositCollectionTest, TheSummaryCountsCollectionsAndRefundsByWay) {
  auto w = open(NewDepositInOutSummary);
  w->BtnQueryClick();
  // Collected cash is Y2 500 + Y9 50 + Y7 60 + Y6 400 = 1,010 on 4 receipts, so the voided receipt
  // counts here although the list leaves it out. With transfer 300, cheque 150 and bank card 200
  // the row makes 1,660.
  EXPECT_EQ(rows(w->Result, {"XM", "HJ", "XJJE", "XJZS", "YHJE", "YHZS", "YBJE", "YBZS", "KJE", "KZS", "DZQBJE", "DZQBZS"}),
            (QStringList{"收入 1,660.00 1,010.00 4 300.00 1 150.00 1 200.00 1 .00 0", "退出 -100.00 -100.00 1 .00 0 .00 0 .00 0 .00 0"}));
  // The footer nets both rows: 1,660 - 100 = 1,560.00, written in cents.
  EXPECT_EQ(Money::parse(w->Result->footerValue(w->Result->columnOfField("HJ"))).value_or(Money()), Money::fromCents(156000));
  EXPECT_EQ(w->Result->footerValue(w->Result->columnOfField("XM")), QStringLiteral("合计"));
  // Another period closes the result; a period of nothing shows both rows at 0.
  w->edToTime->setTime(QTime(9, 0, 0));
  // Changing the period empties the grid at once and disables printing, so old figures cannot be
  // printed under a new period.
  EXPECT_EQ(w->Result->rowCount(), 0);
  EXPECT_FALSE(w->BtnPrint->isEnabled());
  w->edFromTime->setTime(QTime(8, 0, 0));
  // The first payment is at 09:00:00, so nothing falls between 08:00 and 08:30.
  w->edToTime->setTime(QTime(8, 30, 0));
  w->BtnQueryClick();
  EXPECT_EQ(rows(w->Result, {"XM", "HJ"}), (QStringList{"收入 .00", "退出 .00"}));
  {
    // The full period is set and queried again before printing, because the subtitle below states
    // it.
    w->edToTime->setTime(QTime(18, 0, 0));
    w->BtnQueryClick();
    his::testing::DialogAnswerer answerer;
    answerer.answer({});
    w->BtnTSDY->click();
  }
  // This title is expected without the hospital's name, unlike the printed receipt list above.
  EXPECT_EQ(printing::PrintGridData().title, QStringLiteral("住院预交金收退汇总表"));
  EXPECT_EQ(printing::PrintGridData().subtitle, QStringLiteral("统计日期:2031-09-01 08:00:00至2031-09-01 18:00:00"));
}

HIS_INSTANTIATE_DB_TEST(DepositCollectionTest);

}  // namespace
}  // namespace his::income
