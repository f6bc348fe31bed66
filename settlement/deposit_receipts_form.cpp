/*
 * Builds a modal dialog in which deposit receipts are ticked, and turns the ticks into a
 * comma-separated string of document numbers. LoadYJJList must run before the dialog is shown,
 * because it fills the list and the total. BtnConfirmClick then reads the ticks back, writes the
 * result to YJJList and the print choice to the settlement session, and closes the dialog with
 * accept.
 */
#include "settlement/deposit_receipts_form.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"
#include "insurance/yb_session.h"
#include "settlement/settle_dialogs_service.h"
#include "settlement/settle_session.h"

namespace his::settlement {

TfrmZYSF_SHOWYJJXX::TfrmZYSF_SHOWYJJXX(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmZYSF_SHOWYJJXX"));
  setWindowTitle(QStringLiteral("病人未结算的预交金列表"));
  setModal(true);
  CLBox_YJJ000 = new QListWidget(this);
  CLBox_YJJ000->setObjectName(QStringLiteral("CLBox_YJJ000"));
  PL_YJJ = new QLabel(this);
  BtnConfirm = new QPushButton(QStringLiteral("确定"), this);
  BtnConfirm->setDefault(true);
  BtnExit = new QPushButton(QStringLiteral("退出(&X)"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(PL_YJJ, 1);
  buttons->addWidget(BtnConfirm);
  buttons->addWidget(BtnExit);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("确认从病人手中收回如下的预交金票据:"), this));
  layout->addWidget(CLBox_YJJ000, 1);
  layout->addLayout(buttons);
  resize(560, 360);
  connect(BtnConfirm, &QPushButton::clicked, this, [this] { BtnConfirmClick(); });
  connect(BtnExit, &QPushButton::clicked, this, [this] { reject(); });
}

// A failed read is reported and leaves rows empty, so the label then shows 0 receipts and
// confirming is refused.
void TfrmZYSF_SHOWYJJXX::LoadYJJList(qint64 patient) {
  CLBox_YJJ000->clear();
  std::vector<OpenDeposit> rows;
  try {
    rows = OpenDepositReceipts(HisDb(), patient);
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("读取预交金票据失败！"), e.text());
  }
  Money sum;
  // The lock is read here because the list is enabled again after the loop, when the item flags
  // take over. A caller must disable the list before each load that is to be locked.
  const bool locked = !CLBox_YJJ000->isEnabled();
  for (const OpenDeposit& d : rows) {
    auto* item = new QListWidgetItem(DepositItemText(d), CLBox_YJJ000);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Checked);
    // A locked choice still scrolls, but no tick can be changed.
    if (locked) item->setFlags(item->flags() & ~Qt::ItemIsEnabled & ~Qt::ItemIsUserCheckable);
    sum += d.amount;
  }
  if (locked) CLBox_YJJ000->setEnabled(true);
  PL_YJJ->setText(QStringLiteral("共: %1 张, 合计金额: %2 元").arg(rows.size()).arg(PlainAmountText(sum)));
  CLBox_YJJ000->setFocus();
}

void TfrmZYSF_SHOWYJJXX::BtnConfirmClick() {
  // The leading "0" lets each document follow with its own comma: ticking 812 and 815 gives
  // "0,812,815".
  YJJList = QStringLiteral("0");
  QStringList chosen;
  for (int i = 0; i < CLBox_YJJ000->count(); ++i) {
    const QListWidgetItem* item = CLBox_YJJ000->item(i);
    // The number is parsed back out of the displayed text, so DepositItemText and
    // DepositItemDocument must keep to one format.
    if (item->checkState() == Qt::Checked) chosen << DepositItemDocument(item->text());
  }
  if (chosen.isEmpty()) {
    ShowCaptionedBox(QStringLiteral("重新选择票据"),
                     QStringLiteral("病人费用结算时,至少要选择一个预交金票据进行结算!"), BoxInfo);
    if (CLBox_YJJ000->isEnabled()) CLBox_YJJ000->setFocus();
    return;
  }
  QString print = QStringLiteral("Y");
  if (Params().ParamSFTSDYZSFP == QLatin1String("Y")) {
    Params().ParamPJWLYBNSY = 'N';
    print = AskYesNo(QStringLiteral("是否打印正式发票!"), QStringLiteral("发票打印")) ? QStringLiteral("Y")
                                                                                    : QStringLiteral("N");
  }
  for (const QString& document : chosen) YJJList += ',' + document;
  // Set before the store below, so a failed store still leaves the choice in force for this
  // settlement.
  SettleSession().PrintFormalInvoice = print;
  if (print == QLatin1String("N")) {
    // Stored apart from the settlement's own work, which is not committed here.
    try {
      StoreNoFormalInvoice(insurance::SupervisorRecordConnection(), Session().OperatorId, Session().SystemCode,
                           Session().DeptHospitalId);
    } catch (const DbError& e) {
      ShowDbError(QStringLiteral("操作失败"), QStringLiteral("保存不打印正式发票的设置失败！"), e.text());
    }
  }
  accept();
}

}  // namespace his::settlement
