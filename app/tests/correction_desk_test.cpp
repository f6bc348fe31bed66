// The correction of unsettled charges and the refund of settled ones on the
// demo as shipped, reached from the main window as a cashier reaches them:
// 宋雨's own bed line and then every returned prescription corrected from
// 费用更正处理, the reversals still pending listed by 待变动的项目查询, and
// 钟敏's reversed dressing refunded in cash from 费用退款处理, and 方静's,
// insured, through the insurance client.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QTabBar>
#include <QTabWidget>

#include "app/tests/cashier_desks.h"
#include "core/db/money.h"

namespace his::acceptance {
namespace {

class CorrectionDesk : public CashierDesks {
 protected:
  int counterLines() { return value("select count(*) from ZY_FYMX00 where ZYID00 = 515 and CXBZ00 = '-'").toInt(); }
  static Step<> showTab(Cashier& c, QTabWidget* tabs, int page) {
    HIS_STEP(c.clickAt(tabs->tabBar(), tabs->tabBar()->tabRect(page).center()));
  }
  // The finder of a command, the stay found on its inpatient-number tab and
  // chosen with Enter, until the desk `form` is in front.
  static Step<> findStay(Cashier& c, const char* action, QString number, QString form) {
    HIS_STEP(openDesk(c, action, "frmZYSF_FYXX00_Search"));
    HIS_STEP(c.key(Qt::Key_P, Qt::AltModifier));
    HIS_STEP(fill(c, "edZYH000", number));
    HIS_STEP(c.key(Qt::Key_Return));
    HIS_STEP(c.until("the stay in the finder's list", [] {
      auto* list = desk("frmZYSF_FYXX00_Search")->findChild<QAbstractItemView*>("DBGrid1");
      QWidget* f = QApplication::focusWidget();
      return list && list->model() && list->model()->rowCount() > 0 && f &&
             (f == list || f->objectName() == "btnSelect");
    }));
    HIS_STEP(c.key(Qt::Key_Return));
    HIS_STEP(c.until(form, [form] { return desk(form) || Cashier::activeModal(); }));
    if (!desk(form)) throw ScenarioStopped{"a box instead of " + form + ": " + Cashier::read(Cashier::activeModal()).text};
  }
  // 费用退款处理 on a settled stay: its reversed dressing approved from the
  // orders' tab and refunded from the approved tab; what the cashier was told.
  QStringList refundTheDressing(const char* number, qint64 stay) {
    QStringList said;
    const int code = runProgram([&](Cashier& c) -> Step<> {
      HIS_STEP(logIn(c));
      HIS_STEP(findStay(c, "Action_FY_TK", QString::fromLatin1(number), "frmZYSF_FYXX00_TuiKuan"));
      QWidget* form = desk("frmZYSF_FYXX00_TuiKuan");
      EXPECT_EQ(form->windowTitle(), "病人费用退款处理");
      auto* tabs = part<QTabWidget>(form, "PageControl1");
      HIS_STEP(showTab(c, tabs, 1));
      HIS_STEP(c.doubleClick(part<QAbstractItemView>(form, "DBGridEh2"), 0));
      HIS_STEP(showTab(c, tabs, 4));
      HIS_STEP(c.click(part<QAbstractButton>(form, "btnOK")));
      auto refund_step = boxesUntil(c, "the refund", [this, stay] {
        return value("select count(*) from ZY_JZB000 where ZYID00 = :z", {{":z", stay}}).toInt() == 2 &&
               !desk("frmZYSF_FYXX00_TuiKuan") && !Cashier::activeModal();
      });
      said = co_await refund_step;
      HIS_STEP(exitProgram(c));
    });
    EXPECT_EQ(code, 0);
    return said;
  }
};

TEST_P(CorrectionDesk, TheDesksLineAndTheReturnedPrescriptionAreCorrected) {
  const Money before = Money::fromVariant(value("select YKZYE0 from ZY_BRZHXX where BRID00 = 90015"));
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    HIS_STEP(openDesk(c, "Action_TJ_WQRBGXM", "frmZYSF_WSFXM0_Cir000"));
    QWidget* pending = desk("frmZYSF_WSFXM0_Cir000");
    HIS_STEP(c.click(part<QAbstractButton>(pending, "BtnQuery")));
    // Today's reversals only: the demo's were raised in March.
    EXPECT_EQ(part<QAbstractItemView>(pending, "DBGridGZYJD")->model()->rowCount(), 0);
    HIS_STEP(c.click(part<QAbstractButton>(pending, "BtnExit")));

    HIS_STEP(findStay(c, "Action_FY_TF", "0000000115", "frmZYSF_FYXX00_TuiFei"));
    QWidget* form = desk("frmZYSF_FYXX00_TuiFei");
    EXPECT_EQ(form->windowTitle(), "病人费用更正处理");
    auto* tabs = part<QTabWidget>(form, "PageControl1");

    // The desk's bed line: the first row of its tab.
    HIS_STEP(showTab(c, tabs, 2));
    auto* lines = part<QAbstractItemView>(form, "DBGridEh3");
    HIS_STEP(c.clickAt(lines->viewport(), lines->visualRect(lines->model()->index(0, 1)).center()));
    HIS_STEP(c.click(part<QAbstractButton>(form, "btnOK")));
    auto line_step = boxesUntil(c, "the desk's line to be corrected", [this] { return counterLines() == 1 && !Cashier::activeModal(); });
    const QStringList saidLine = co_await line_step;
    EXPECT_TRUE(saidLine.contains("未结算的费用更正操作成功!")) << saidLine.join(" | ").toStdString();

    // Every returned prescription at once (是 to "是否全部更正").
    HIS_STEP(showTab(c, tabs, 0));
    HIS_STEP(c.click(part<QAbstractButton>(form, "btnOK")));
    auto rx_step = boxesUntil(c, "the prescription to be corrected", [this] { return counterLines() == 2 && !Cashier::activeModal(); });
    const QStringList saidRx = co_await rx_step;
    EXPECT_TRUE(saidRx.contains("处方更正操作成功!")) << saidRx.join(" | ").toStdString();
    EXPECT_EQ(part<QAbstractItemView>(form, "DBGridEh1")->model()->rowCount(), 0);
    EXPECT_FALSE(part<QAbstractButton>(form, "btnOK")->isEnabled());
    HIS_STEP(c.click(part<QAbstractButton>(form, "BitBtn2")));
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(value("select CFZT00 from YF_ZYCF00 where CFLSH0 = 5150002").toString(), "1");
  EXPECT_EQ(value("select CXPJR0 from ZY_FYMX00 where ZYID00 = 515 and CXBZ00 = '1' and XMMC00 = '普通床位费'").toString(),
            "王收费");
  EXPECT_EQ(Money::fromVariant(value("select YKZYE0 from ZY_BRZHXX where BRID00 = 90015")) - before,
            Money::fromCents(3420));
}

// 费用退款处理 on 钟敏: the reversed dressing approved, 退款 from the approved
// tab, the approval prompt and the cash to hand back, the new invoice a PDF
// of the demo's printer.
TEST_P(CorrectionDesk, ASettledDressingIsRefundedInCash) {
  const int before = printed();
  const QStringList said = refundTheDressing("0000000116", 516);
  EXPECT_TRUE(said.contains("退款操作成功,请退还多收的病人现金:15.00元! 同时请病人在票据上签字! ")) << said.join(" | ").toStdString();
  EXPECT_EQ(printed(), before + 1);
  EXPECT_EQ(value("select count(*) from ZY_JZB000 where ZYID00 = 516 and QXBZ00 = '1'").toInt(), 1);
  EXPECT_EQ(Money::fromVariant(value("select JFJE00 from ZY_BRJFB0 where DJH000 = (select XJDJH0 from ZY_JZB000 "
                                     "where JZDH00 = (select max(JZDH00) from ZY_JZB000 where ZYID00 = 516))")),
            Money::fromCents(-1500));
}

// 费用退款处理 on 方静, insured, with the insurance client running as
// run-demo.sh starts it: her reversed dressing approved and refunded, the
// insurer's settlement taken back and the rest charged there again on the
// way (the bed days asked for its request), the self-paid part of the
// dressing handed back; the insured's invoice is the insurer's to print.
TEST_P(CorrectionDesk, AnInsuredStaysRefundIsTakenBackAndChargedAgainAtTheInsurer) {
  startInsuranceClient();
  if (HasFatalFailure()) return;
  const int before = printed();
  const QStringList said = refundTheDressing("0000000118", 518);
  // 15.00 refunded, 20% of it self-paid.
  EXPECT_TRUE(said.contains("退款操作成功,请退还多收的病人现金:3.00元! 同时请病人在票据上签字! ")) << said.join(" | ").toStdString();
  EXPECT_EQ(said.count("普通病床天数\n传染病床天数"), 1) << said.join(" | ").toStdString();
  EXPECT_EQ(printed(), before);
  const auto settled = rows("select JZDH00, BRZJE0, YBDJH0, CXJZDH from ZY_JZB000 where ZYID00 = 518 "
                            "and coalesce(QXBZ00, '0') = '0'");
  ASSERT_EQ(settled.size(), 1u);
  EXPECT_EQ(QString::number(settled[0].value("BRZJE0").toDouble(), 'f', 2), "107.60");
  EXPECT_TRUE(settled[0].value("YBDJH0").toString().startsWith("JS"));
  EXPECT_NE(settled[0].value("YBDJH0").toString().trimmed(), "JS2026051801");
  EXPECT_EQ(value("select count(*) from BM_YBJS00 where BRID00 = 90018 and JSZT00 = '2'").toInt(), 2);
}

HIS_INSTANTIATE_DB_TEST(CorrectionDesk);

}  // namespace
}  // namespace his::acceptance
