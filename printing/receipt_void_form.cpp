/*
 * Builds the dialog in which a cashier voids a receipt serial and carries the void through. A
 * change of kind reloads the operator's current serial and decides whether the fiscal box is
 * offered. Confirming gathers the kind, the operator and both service settings into one
 * SerialVoid, runs the checks that may refuse it, asks the cashier, and only then hands that
 * record to VoidSerial. Since the question stands between the checks and the void, answering no
 * leaves the serial as it was. Database errors are shown here and leave the dialog open for
 * another try.
 */
#include "printing/receipt_void_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSqlQuery>

#include "cashier/receipt_number_service.h"
#include "cashier/receipt_void_service.h"
#include "core/messages/messages.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"
#include "printing/invoice_checks.h"

namespace his::printing {

namespace {
// Either service is enough, and the settings are asked for again at each kind change rather than
// kept.
bool servicesOn() {
  return cashier::SessionEBillSettings().on() || cashier::SessionNonTaxSettings().on();
}
}  // namespace

TfrmZYSF_PJZF00_REG000::TfrmZYSF_PJZF00_REG000(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmZYSF_PJZF00_REG000"));
  setWindowTitle(QStringLiteral("当前票据序号作废"));
  auto* grid = new QGridLayout(this);
  edHHPJLX = new QComboBox(this);
  edHHPJLX->setObjectName(QStringLiteral("edHHPJLX"));
  edPJXH00_1 = new QLineEdit(this);
  edPJXH00_1->setObjectName(QStringLiteral("edPJXH00_1"));
  edPJXH00_1->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edPJXH00_1));
  CBZFDQPJ = new QCheckBox(QStringLiteral("是否作废院内当前票据号"), this);
  CBZFDQPJ->setObjectName(QStringLiteral("CBZFDQPJ"));
  CB_SFZFCZPJ = new QCheckBox(QStringLiteral("是否作废财政当前票据号"), this);
  CB_SFZFCZPJ->setObjectName(QStringLiteral("CB_SFZFCZPJ"));
  grid->addWidget(new QLabel(QStringLiteral("作废票据类型:"), this), 0, 0);
  grid->addWidget(edHHPJLX, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("作废票据序号:"), this), 1, 0);
  grid->addWidget(edPJXH00_1, 1, 1);
  grid->addWidget(CBZFDQPJ, 2, 1);
  grid->addWidget(CB_SFZFCZPJ, 3, 1);
  BtnConfirm = new QPushButton(QStringLiteral("确定(&Q)"), this);
  BtnConfirm->setObjectName(QStringLiteral("BtnConfirm"));
  BtnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
  BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BtnConfirm);
  buttons->addWidget(BtnCancel);
  grid->addLayout(buttons, 4, 0, 1, 2);

  try {
    // The kind number travels as item data and becomes the ReceiptKind of the lookup and the kind
    // of the void; the trimmed name is what the invoice rules compare.
    QSqlQuery q = HisDb().select(
        QStringLiteral("select PLBH00, PLMC00 from VW_BM_PJLXB0 where PLBH00 in (3, 4, 6, 8, 10) order by PLMC00"));
    while (q.next()) edHHPJLX->addItem(q.value(1).toString().trimmed(), q.value(0).toInt());
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("错误"), QStringLiteral("读取票据类型出错."), e.text());
  }
  // Connected after the list is filled, so adding the first kind does not start KindChanged; the
  // call at the end of the constructor sets up that kind once.
  connect(edHHPJLX, &QComboBox::currentIndexChanged, this, [this] { KindChanged(); });
  // clicked answers the user only, so the setChecked in UpdateFiscalOption does not come through
  // here. While CBZFDQPJ is ticked the field is locked on the current serial; unticking unlocks it
  // and leaves the number standing.
  for (QCheckBox* box : {CBZFDQPJ, CB_SFZFCZPJ})
    connect(box, &QCheckBox::clicked, this, [this] {
      edPJXH00_1->setReadOnly(CBZFDQPJ->isChecked());
      if (CBZFDQPJ->isChecked()) showCurrent();
    });
  connect(BtnConfirm, &QPushButton::clicked, this, &TfrmZYSF_PJZF00_REG000::BtnConfirmClick);
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  KindChanged();
}

QString TfrmZYSF_PJZF00_REG000::kindName() const { return edHHPJLX->currentText().trimmed(); }

void TfrmZYSF_PJZF00_REG000::showCurrent() {
  try {
    edPJXH00_1->setText(cashier::GetCurrentPJXH(HisDb(), static_cast<cashier::ReceiptKind>(edHHPJLX->currentData().toInt()),
                                                Session().OperatorId)
                            .trimmed());
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("错误"), QStringLiteral("读取当前票据序号出错."), e.text());
  }
}

void TfrmZYSF_PJZF00_REG000::KindChanged() {
  showCurrent();
  UpdateFiscalOption();
}

// Hiding the box also unticks it, so a tick from the invoice kind cannot carry over to another
// kind. Returning to the invoice ticks it again, even if the cashier had cleared it.
void TfrmZYSF_PJZF00_REG000::UpdateFiscalOption() {
  const bool show = servicesOn() && kindName() == cashier::kInvoiceKindName;
  CB_SFZFCZPJ->setVisible(show);
  CB_SFZFCZPJ->setChecked(show);
}

void TfrmZYSF_PJZF00_REG000::BtnConfirmClick() {
  Database& db = HisDb();
  cashier::SerialVoid v;
  v.kind = edHHPJLX->currentData().toInt();
  v.kindName = kindName();
  v.operatorId = Session().OperatorId;
  v.operatorName = Session().OperatorName;
  v.fiscal = CB_SFZFCZPJ->isVisible() && CB_SFZFCZPJ->isChecked();
  v.eBill = cashier::SessionEBillSettings();
  v.nonTax = cashier::SessionNonTaxSettings();
  try {
    v.eBillState = cashier::GetEBillState(db, v.eBill);
    // State 2 stops only an invoice void that includes the fiscal bill; with the box unticked the
    // same serial goes on to the next checks.
    if (v.eBillState == 2 && v.kindName == cashier::kInvoiceKindName && v.fiscal)
      return ShowCaptionedBox(QStringLiteral("错误"), QStringLiteral("新财政发票远程连接失败,无法作废票据！"), BoxError);
    if (v.nonTax.on()) {
      const QString refusal =
          CheckFPPrint(db, v.kindName, Session().OperatorId, v.nonTax.NonTaxBillOn, v.eBill.ZY_SFQYXPJJK).trimmed();
      if (!refusal.isEmpty()) return ShowMessageBox(refusal, BoxPlain);
    }
    v.serial = cashier::CheckSerialToVoid(db, v.kind, v.operatorId, edPJXH00_1->text(), CBZFDQPJ->isChecked());
    // What was read must not hold the stock open while the cashier answers.
    if (db.inTransaction() && !db.holdsWrites()) db.commit();
  } catch (const DbError& e) {
    return ShowDbError(QStringLiteral("错误"), QStringLiteral("票据作废失败!"), e.text());
  }
  // A refused number is replaced by the current serial the check returned, ready for another
  // confirm.
  if (!v.serial.refusal.isEmpty()) {
    ShowMessageBox(v.serial.refusal, BoxWarning);
    edPJXH00_1->setText(v.serial.current);
    return;
  }
  v.shown = edPJXH00_1->text();
  if (!AskYesNo(QStringLiteral("确定要将") + v.kindName + QStringLiteral("当前序号: ") + v.shown.trimmed() +
                    QStringLiteral(" 进行作废吗?"),
                QStringLiteral("确认")))
    return;
  cashier::StockOutcome o;
  try {
    o = cashier::VoidSerial(db, v);
  } catch (const DbError& e) {
    return ShowDbError(QStringLiteral("票据作废失败!"), QStringLiteral("票据作废失败!"), e.text());
  }
  // An outcome marked said ends without a further box; of the rest, only the one with this caption
  // has its detail shown.
  if (!o.ok()) {
    if (o.said) return;
    if (o.caption == QStringLiteral("票据作废失败!")) return ShowMessageDialog(o.caption, o.message, o.detail);
    return ShowMessageBox(o.message, BoxWarning);
  }
  if (AskYesNo(QStringLiteral("恭喜，您已成功作废票据序号！是否同时作废其他票据？"), QStringLiteral("提示"))) {
    // setCurrentIndex gives no signal when the first kind is already chosen, so KindChanged is
    // called outright; otherwise the field would still show the serial just voided.
    edHHPJLX->setCurrentIndex(0);
    KindChanged();
    return;
  }
  accept();
}

}  // namespace his::printing
