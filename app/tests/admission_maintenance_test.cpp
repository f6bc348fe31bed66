// The admission-maintenance desks on the demo as shipped, reached from the
// main window as a cashier reaches them: 取消病人入院登记 finds 郑立, whom
// the admission desk registered this morning, and cancels his admission,
// paying his 500.00 back on her refund paper.
#include <QAbstractButton>
#include <QAction>
#include <QLineEdit>

#include "app/tests/cashier_desks.h"
#include "patients/admission_cancel_form.h"

namespace his::acceptance {
namespace {

class AdmissionMaintenance : public CashierDesks {};

TEST_P(AdmissionMaintenance, ARegisteredAdmissionIsCancelledAndItsDepositPaidBack) {
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    HIS_STEP(c.pick(frmMain->action("Action_ZY_QXRY00")));
    HIS_STEP(c.until("the cancel desk", [] { return desk("frmZYSF_RYDJ00_Cancel") != nullptr; }));
    auto* form = static_cast<patients::TfrmZYSF_RYDJ00_Cancel*>(desk("frmZYSF_RYDJ00_Cancel"));
    HIS_STEP(fill(c, "edZYH000", "0000000131"));
    HIS_STEP(c.key(Qt::Key_Return));
    HIS_STEP(c.until("郑立 listed", [form] { return form->RowCount() == 1; }));
    EXPECT_EQ(form->edXJYE00->text(), "500.00");
    HIS_STEP(c.click(form->btnOK));
    auto ask_step = c.answer("是");
    const BoxSeen ask = co_await ask_step;
    EXPECT_TRUE(ask.text.startsWith("确定取消病人入院登记吗?")) << ask.text.toStdString();
    auto done_step = boxesUntil(c, "the desk to close", [] { return desk("frmZYSF_RYDJ00_Cancel") == nullptr; });
    const QStringList done = co_await done_step;
    EXPECT_TRUE(done.contains("请换入预交金退款单!")) << done.join(" | ").toStdString();
    EXPECT_EQ(value("select BRZT00 from ZY_BRXXB0 where ZYID00 = 531").toString().trimmed(), "9");
    EXPECT_EQ(money("select JFJE00 from ZY_BRJFB0 where ZYID00 = :z and JFBZ00 = '1' and JFCZY0 = 1001", 531), "-500.00");
    EXPECT_EQ(money("select ZYE000 from ZY_BRZHXX where BRID00 = :b and JFLBID = 2", {{":b", 90301}}), "0.00");
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0);
}

HIS_INSTANTIATE_DB_TEST(AdmissionMaintenance);

}  // namespace
}  // namespace his::acceptance
