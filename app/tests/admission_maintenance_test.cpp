// The admission-maintenance desks on the demo as shipped, reached from the
// main window as a cashier reaches them: 取消病人入院登记 finds 郑立, whom
// the admission desk registered this morning, and cancels his admission,
// paying his 500.00 back on her refund paper; 发送病人出院通知 finds 钱芳,
// discharged today, and previews her discharge notice; 病人入院信息管理
// accepts 孙悦's reservation for today and opens her admission record;
// 取消病人出院记录 takes 钱芳's discharge of today back; 住院病人费别修改
// moves 陈明 from self-pay to 公费, nothing for the insurer to learn;
// 住院病人自费与区医保互转, on at the demo hospital, moves him to 区医保.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLineEdit>

#include "app/tests/cashier_desks.h"
#include "patients/admission_cancel_form.h"
#include "core/widgets/lookup_edit.h"
#include "patients/admission_records_form.h"
#include "patients/fee_category_form.h"
#include "patients/discharge_notice_form.h"
#include "printing/rp_preview_form.h"

namespace his::acceptance {
namespace {

// Adds nothing to CashierDesks; the TEST_P cases and the instantiation at the end of the file
// refer to this name.
class AdmissionMaintenance : public CashierDesks {};

// The money is followed through the database: the desk shows 500.00, the refund is stored as a
// payment of -500.00, and 500.00 - 500.00 leaves the 0.00 expected of the account. The queries run
// after the desk has closed, when its boxes have been answered.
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
    // This wait ends with the desk gone, so form must not be used after it.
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

// The preview is a top-level window of its own, so the test looks for it among the application's
// windows instead of waiting for a modal one.
TEST_P(AdmissionMaintenance, TheDischargeNoticeOfAStayDischargedTodayIsPreviewed) {
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    HIS_STEP(c.pick(frmMain->action("Action_ZY_FSTZ")));
    HIS_STEP(c.until("the notice desk", [] { return desk("frmZYSF_FSCYTZ") != nullptr; }));
    auto* form = static_cast<patients::TfrmZYSF_FSCYTZ*>(desk("frmZYSF_FSCYTZ"));
    HIS_STEP(fill(c, "edZYH000", "0000000132"));
    HIS_STEP(c.key(Qt::Key_Return));
    // A box in front ends this wait too, so an unexpected message shows up in the expectation
    // below and not after the hang guard's default two minutes.
    HIS_STEP(c.until("钱芳 listed", [form] { return Cashier::activeModal() || form->RowCount() == 1; }));
    // Visible previews alone count, since a closed window can stay among the top-level widgets
    // until it is deleted.
    const auto previews = [] {
      int n = 0;
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<printing::TFormRpPreview*>(w); p && p->isVisible()) ++n;
      return n;
    };
    HIS_STEP(c.key(Qt::Key_P, Qt::AltModifier));
    HIS_STEP(c.until("the notice's preview", [&] { return Cashier::activeModal() || previews() == 1; }));
    EXPECT_EQ(previews(), 1);
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* p = qobject_cast<printing::TFormRpPreview*>(w); p && p->isVisible()) p->close();
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0);
}

// Accepting brings two boxes in a row, a question answered 是 and a message answered 确定; both have
// to be answered, in that order, before the list is used again.
TEST_P(AdmissionMaintenance, TodaysReservationIsAcceptedAndItsRecordOpened) {
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    HIS_STEP(c.pick(frmMain->action("Action_ZY_YYBRGL")));
    HIS_STEP(c.until("the maintenance desk", [] { return desk("frmZYSF_YYBRGL") != nullptr; }));
    auto* form = static_cast<patients::TfrmZYSF_YYBRGL*>(desk("frmZYSF_YYBRGL"));
    HIS_STEP(fill(c, "edZYH000", "0000000133"));
    HIS_STEP(c.key(Qt::Key_Return));
    HIS_STEP(c.until("孙悦 alone", [form] { return Cashier::activeModal() || form->RowCount() == 1; }));
    EXPECT_EQ(form->RowColour(0), QColor(Qt::blue));
    HIS_STEP(c.until("the reservation's buttons", [form] { return form->btnAdd->isVisible(); }));
    HIS_STEP(c.click(form->btnAdd));
    auto ask_step = c.answer("是");
    const BoxSeen ask = co_await ask_step;
    EXPECT_EQ(ask.text, "确认要接收该预约入院的病人吗?");
    auto done_step = c.answer("确定");
    const BoxSeen done = co_await done_step;
    EXPECT_EQ(done.text, "恭喜！预约病人接收成功！");
    EXPECT_EQ(value("select BRZT00 from ZY_BRXXB0 where ZYID00 = 533").toString().trimmed(), "1");
    // The row count is 1 before the acceptance as well as after it, so it proves nothing alone;
    // btnAdd, visible for the reservation, has to be hidden again before the record is opened.
    HIS_STEP(c.until("the list again", [form] { return form->RowCount() == 1 && !form->btnAdd->isVisible(); }));
    HIS_STEP(c.click(form->BtnEdit));
    auto edit_step = c.modal<patients::TfrmZYSF_BRZYXX_EDIT00>("the admission record");
    patients::TfrmZYSF_BRZYXX_EDIT00* edit = co_await edit_step;
    EXPECT_EQ(edit->edZYH000->text(), "0000000133");
    EXPECT_EQ(edit->edRYZD00->text(), "胆囊结石");
    HIS_STEP(c.click(edit->BtnExit));
    HIS_STEP(c.until("the record closed", [] { return Cashier::activeModal() == nullptr; }));
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0);
}

// The desk work is done by cancelTodaysDischarge, which hands back the question it met and the
// messages that followed. An empty said is the expected course; a message there is printed with
// the failure. BRZT00 is then expected to read 3.
TEST_P(AdmissionMaintenance, TodaysDischargeIsCancelled) {
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    auto cancelled_step = cancelTodaysDischarge(c, "0000000132");
    const DischargeCancelled cancelled = co_await cancelled_step;
    EXPECT_EQ(cancelled.asked, "确定对该病人进行取消出院登记吗?");
    EXPECT_TRUE(cancelled.said.isEmpty()) << cancelled.said.join(" | ").toStdString();
    EXPECT_EQ(value("select BRZT00 from ZY_BRXXB0 where ZYID00 = 532").toString().trimmed(), "3");
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0);
}

// This form comes up as a modal window, so it is fetched with c.modal and not with desk(). The
// stored category is read after the form has closed.
TEST_P(AdmissionMaintenance, AStaysFeeCategoryIsChangedFromTheMenu) {
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    HIS_STEP(c.pick(frmMain->action("Action_XT_FBXG01")));
    auto form_step = c.modal<patients::TfrmZYSF_FBEDIT>("the fee-category form");
    patients::TfrmZYSF_FBEDIT* form = co_await form_step;
    EXPECT_EQ(form->windowTitle(), "一般住院病人费别修改");
    HIS_STEP(fill(c, "edZYH000", "0000000101"));
    HIS_STEP(c.key(Qt::Key_Return));
    // The form itself is the active modal here, so the check for a box compares with form; a plain
    // activeModal() test, as at the notice desk, would hold at once and end the wait before the
    // row is there.
    HIS_STEP(c.until("陈明 found", [form] { return Cashier::activeModal() != form || form->RowCount() == 1; }));
    form->edFBMC00_NEW->setCurrentText("公费");
    EXPECT_TRUE(form->CB_SFFSYB->isChecked());
    HIS_STEP(c.click(form->BtnSave));
    auto done_step = c.answer("确定");
    const BoxSeen done = co_await done_step;
    EXPECT_EQ(done.text, "恭喜,在院病人0000000101的费别修改成功！新投保中心:公费");
    HIS_STEP(c.until("the form closed", [] { return Cashier::activeModal() == nullptr; }));
    EXPECT_EQ(value("select FBBH00 from ZY_BRXXB0 where ZYID00 = 501").toInt(), 2);
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0);
}

// Saving brings up a further dialog here, unlike in the fee-category test. It is dismissed with
// Escape, and the save is still expected to end in its message and in FBBH00 reading 10.
TEST_P(AdmissionMaintenance, AStayMovesToTheDistrictInsuranceAtItsHospital) {
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    HIS_STEP(c.pick(frmMain->action("Action_YZ_ZFZQYB")));
    auto form_step = c.modal<patients::TfrmZYSF_ZFZQYB>("the district switch");
    patients::TfrmZYSF_ZFZQYB* form = co_await form_step;
    HIS_STEP(fill(c, "edZYH000", "0000000101"));
    HIS_STEP(c.click(form->BtnQuery));
    HIS_STEP(c.until("陈明 found", [form] { return Cashier::activeModal() != form || form->RowCount() == 1; }));
    form->edFBMC00_NEW->setCurrentText("区医保");
    HIS_STEP(c.click(form->BtnSave));
    // The form is modal too, and a box without an object name may come up, so the wait accepts a
    // named modal other than form; otherwise the Escape could reach the wrong window.
    HIS_STEP(c.until("the other-admission dialog", [form] {
      QWidget* m = Cashier::activeModal();
      return m && m != form && m->objectName() != "";
    }));
    HIS_STEP(c.key(Qt::Key_Escape));
    auto done_step = c.answer("确定");
    const BoxSeen done = co_await done_step;
    EXPECT_EQ(done.text, "恭喜,在院病人0000000101的费用修改成功!");
    HIS_STEP(c.until("the form closed", [] { return Cashier::activeModal() == nullptr; }));
    EXPECT_EQ(value("select FBBH00 from ZY_BRXXB0 where ZYID00 = 501").toInt(), 10);
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0);
}

// GoogleTest runs TEST_P cases through an instantiation such as this one.
HIS_INSTANTIATE_DB_TEST(AdmissionMaintenance);

}  // namespace
}  // namespace his::acceptance
