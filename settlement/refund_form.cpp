/*
 * Drives the refund window of a settled stay, from reading its charges to printing the new
 * invoice. Loading a patient replaces the approvals and fills the lists, and opening the approved
 * page unlocks the refund button. The click copies the approvals, header edits and session
 * operator into one RefundRun, which the insured or the plain refund service carries out and fills
 * with the new settlement and cash. The steps share approvals_, which is cleared after success but
 * kept after a refusal, so the cashier can try again.
 */
#include "settlement/refund_form.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"
#include "deposits/approval_prompt_form.h"
#include "printing/settlement_invoice_print.h"
#include "settlement/refund_insurer.h"
#include "settlement/refund_service.h"
#include "settlement/yb_settle_inputs.h"

namespace his::settlement {

TfrmZYSF_FYXX00_TuiKuan::TfrmZYSF_FYXX00_TuiKuan(QWidget* parent) : TfrmZYSF_FYXX00_CXJS00(parent) {
  setObjectName(QStringLiteral("frmZYSF_FYXX00_TuiKuan"));
  setWindowTitle(QStringLiteral("病人费用退款处理"));
  // The re-settlement's own controls have no part in a refund.
  Pl_YBJSLX->hide();
  btnSPOK->hide();
  btnGSFYSB->hide();
  lbFPH000->setText(QStringLiteral("发票号:"));
  btnOK->setText(QStringLiteral("退款(&Q)"));
  btnOK->setEnabled(false);
  PageControl1->setTabText(3, QStringLiteral("待审批的医嘱(&Y) "));
  connect(PageControl1, &QTabWidget::currentChanged, this, [this] { TabChanged(); });
  // The button is the re-settlement's: its click runs the refund alone,
  // never the re-settlement's own handler before it.
  disconnect(btnOK, &QPushButton::clicked, this, nullptr);
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  // Qt runs every connected slot, so the inherited one goes first; disconnecting after the connect
  // would drop the new handler too.
  disconnect(BitBtn2, &QPushButton::clicked, this, nullptr);
  connect(BitBtn2, &QPushButton::clicked, this, [this] { ExitClick(); });
}

// A blank number and "0" both mean not insured, so " 0 " gives false.
bool TfrmZYSF_FYXX00_TuiKuan::Insured() const {
  const QString no = YBZYH0.trimmed();
  return !no.isEmpty() && no != QLatin1String("0");
}

bool TfrmZYSF_FYXX00_TuiKuan::LoadBR(qint64 patient) {
  Database& db = HisDb();
  patient_ = patient;
  approvals_ = RefundApprovals(Session().OperatorId,
                               StoreParam(QStringLiteral("ZY_TKPAR0_CZY000"), QStringLiteral("Y")).trimmed().toUpper() ==
                                   QLatin1String("Y"));
  returnsSettledOnly_ = true;
  // Reset before the insured branch, so a patient without insurance keeps nothing from an earlier
  // load.
  YBKH00 = YBID00 = YBLB00 = SFXNH0 = QStringLiteral("0");
  YBMC00.clear();
  try {
    if (Insured()) {
      const QVariantList p = db.firstRowKept("select YBKH00, YBID00, YBLB00 from BM_BRXXB0 where BRID00 = :b", {{":b", patient}});
      if (p.isEmpty()) {
        ShowCaptionedBox(QStringLiteral("操作失败"), QStringLiteral("该医保病人数据不完整,查找不到该医保病人的就诊卡号！"), BoxError);
        close();
        return false;
      }
      YBKH00 = p.value(0).toString().trimmed();
      YBID00 = p.value(1).toString().trimmed();
      YBLB00 = p.value(2).toString().trimmed();
      // The category just read is the key here; both sides are trimmed so that padding cannot hide
      // the row.
      const QVariantList k = db.firstRowKept("select SFXNH0, YBMC00 from IC_YBBRLB where trim(YBLB00) = :lb", {{":lb", YBLB00}});
      if (k.isEmpty()) {
        ShowCaptionedBox(QStringLiteral("操作失败"),
                         QStringLiteral("系统表数据不完整,在IC_YBBRLB表中查找不到该医保病人对应的医保中心名称！"), BoxError);
        close();
        return false;
      }
      SFXNH0 = k.value(0).toString().trimmed();
      YBMC00 = k.value(1).toString().trimmed();
    }
    RefreshLists();
  } catch (const DbError& e) {
    // A failed read is only reported: the window stays open and LoadBR still returns true.
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("读取待退款的项目失败!"), e.text());
  }
  FillApprovedGrid();
  PageControl1Change();
  // currentChanged fires only when the page changes, so the page already showing is checked here.
  TabChanged();
  return true;
}

void TfrmZYSF_FYXX00_TuiKuan::TabChanged() {
  // 退款 waits until the approved items have been looked at.
  if (PageControl1->currentIndex() == 4) btnOK->setEnabled(true);
}

void TfrmZYSF_FYXX00_TuiKuan::btnOKClick() {
  if (approvals_.items().empty()) {
    ShowCaptionedBox(QStringLiteral("系统提示"), QStringLiteral("请先审批项目后,再进行退款操作!"), BoxInfo);
    return;
  }
  const std::optional<deposits::Approval> approval = deposits::AskApproval(this, QStringLiteral("退款"));
  // Without an approval nothing has been booked yet, and the approved items stay.
  if (!approval) return;
  RefundRun run;
  run.stay = stay_;
  run.patient = patient_;
  run.name = edBRXM00->text().trimmed();
  run.sex = edXB0000->text().trimmed();
  run.settlement = approvals_.settlement();
  run.items = approvals_.items();
  run.invoiceText = edFPH000->text();
  run.insured = Insured();
  run.insuranceCategory = run.insured ? YBLB00 : QStringLiteral("0");
  run.operatorId = Session().OperatorId;
  run.operatorDept = Session().DeptId;
  run.operatorName = Session().OperatorName;
  run.approver = approval->approver.trimmed();
  run.reason = approval->reason;
  if (run.insured) {
    // The insurer takes the old settlement back and charges the rest again;
    // the run tells the cashier why it stopped.
    WindowSettlePrompts prompts(this);
    if (!ExecuteInsuredRefund(HisDb(), run, prompts)) return;
  } else {
    try {
      if (!ExecuteRefund(HisDb(), run)) {
        ShowMessageDialog(QStringLiteral("操作失败"), run.message, run.detail);
        return;
      }
    } catch (const DbError& e) {
      // Taken back before the message, so no half-done work stays open while the cashier reads it.
      HisDb().rollback();
      ShowDbError(QStringLiteral("操作失败"), QStringLiteral("系统操作失败!"), e.text());
      return;
    }
  }
  ShowCaptionedBox(QStringLiteral("退款提示"), RefundCashText(run.cash), BoxInfo);
  // The refund already stands here. A failed print is only reported, and the approvals are still
  // cleared, so the same items are not refunded again from this window.
  try {
    const qint64 paper =
        HisDb().scalar("select PJH000 from ZY_JZB000 where JZDH00 = :n", {{":n", run.newSettlement}}).toLongLong();
    // An uninsured refund always prints; an insured one needs the parameter to be exactly "1", and
    // its default "0" skips printing.
    if (!run.insured || StoreParam(QStringLiteral("ZY_DYYBFP"), QStringLiteral("0")) == QLatin1String("1"))
      printing::PrintJSFPAtDesk(HisDb(), run.invoiceText.trimmed(), QString(), QStringLiteral("0"), run.newSettlement,
                                paper);
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("打印发票失败!"), e.text());
  }
  approvals_.Clear();
  close();
}

// With no approved items the question is skipped; otherwise answering no keeps the window and its
// approvals.
void TfrmZYSF_FYXX00_TuiKuan::ExitClick() {
  if (approvals_.items().empty() ||
      AskYesNo(QStringLiteral("确定取消病人费用退款操作吗?若退出,您所审批的项目将自动失效!"), QStringLiteral("退出确认")))
    close();
}

}  // namespace his::settlement
