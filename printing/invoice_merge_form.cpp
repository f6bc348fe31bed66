/*
 * Collects the ticked settlements, has them merged onto one paper, then prints the result from its
 * stored record. The work falls into two stages with separate error handling: until the merge
 * succeeds, any failure leaves the dialog open with its ticks, and afterwards the dialog closes
 * whatever the printer does. The settlement numbers live only in the list captions, which
 * AddInvoice writes and BtnPrintClick parses.
 */
#include "printing/invoice_merge_form.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"
#include "printing/invoice_reprint_service.h"
#include "printing/settlement_invoice_print.h"
#include "printing/stored_invoice_print.h"

namespace his::printing {

TfrmMZSF_FPHBPrint::TfrmMZSF_FPHBPrint(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FrmMZSF_FPHBPrint"));
  setWindowTitle(QStringLiteral("住院发票合并打印"));
  // The dialog deletes itself when it closes, so it must be created with new and not touched by
  // its opener afterwards.
  setAttribute(Qt::WA_DeleteOnClose);
  CL_ShowFP = new QListWidget(this);
  CL_ShowFP->setObjectName(QStringLiteral("CL_ShowFP"));
  edPJXH00_NEW000 = new QLineEdit(this);
  edPJXH00_NEW000->setObjectName(QStringLiteral("edPJXH00_NEW000"));
  edPJXH00_NEW000->hide();
  BtnPrint = new QPushButton(QStringLiteral("打印(&P)"), this);
  BtnPrint->setObjectName(QStringLiteral("BtnPrint"));
  BtnExit = new QPushButton(QStringLiteral("退出(&X)"), this);
  BtnExit->setObjectName(QStringLiteral("BtnExit"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BtnPrint);
  buttons->addWidget(BtnExit);
  auto* root = new QVBoxLayout(this);
  root->addWidget(CL_ShowFP, 1);
  root->addLayout(buttons);
  connect(BtnPrint, &QPushButton::clicked, this, [this] { BtnPrintClick(); });
  connect(BtnExit, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmMZSF_FPHBPrint::AddInvoice(qint64 settlement, const QString& name) {
  // The number has to stand before the first underscore, because printing reads it back from
  // there: "1203_name" yields 1203. Underscores inside the name do no harm.
  auto* item = new QListWidgetItem(QString::number(settlement) + QStringLiteral("_") + name.trimmed(), CL_ShowFP);
  item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
  item->setCheckState(Qt::Unchecked);
}

void TfrmMZSF_FPHBPrint::BtnPrintClick() {
  QString serial = edPJXH00_NEW000->text().trimmed();
  // A blank serial is handed to the merge as "0", not as an empty string.
  if (serial.isEmpty()) serial = QStringLiteral("0");
  std::vector<qint64> ticked;
  for (int i = 0; i < CL_ShowFP->count(); ++i)
    if (CL_ShowFP->item(i)->checkState() == Qt::Checked)
      ticked.push_back(CL_ShowFP->item(i)->text().section(QLatin1Char('_'), 0, 0).toLongLong());
  // The count is tested before the database is touched; a refusal returns to the list so the
  // cashier can change the ticks.
  if (const QString refusal = CheckMergeCount(int(ticked.size())); !refusal.isEmpty()) {
    ShowCaptionedBox(QStringLiteral("系统提示"), refusal, BoxWarning);
    CL_ShowFP->setFocus();
    return;
  }
  ReprintOutcome out;
  try {
    out = MergeInvoices(HisDb(), ticked, serial, Session().OperatorId, Session().OperatorName);
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("发票合并打印失败!"), e.text());
    return;
  }
  // A merge can also be refused without an exception; its message is shown and the dialog stays
  // open for another try.
  if (!out.ok) {
    ShowMessageDialog(QStringLiteral("操作失败"), out.message, out.detail);
    return;
  }
  // Committed: the merged invoice from its print record.
  QString failure;
  // This second try keeps a printing error apart from a merge error. The merge already stands, so
  // reporting it as failed would invite the cashier to merge the same settlements again.
  try {
    const InvoicePrintSettings settings = SessionInvoicePrintSettings(HisDb());
    // "N" opens a preview and leaves the paper unmarked here. With other values the invoice prints
    // directly, and the paper is marked as printed only when PrintStoredFP returns no failure
    // text.
    if (settings.ZYFP00.trimmed() == QLatin1String("N")) {
      failure = PreviewStoredFP(HisDb(), settings, out.serial, out.paper);
    } else {
      failure = PrintStoredFP(HisDb(), settings, out.serial, out.paper);
      if (failure.isEmpty()) MarkPaperPrinted(HisDb(), out.paper);
    }
  } catch (const DbError& e) {
    failure = e.text();
  }
  // The operator sees a general message; the text held in failure serves only as the signal. The
  // dialog is accepted either way.
  if (!failure.isEmpty()) ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("打印发票操作失败，请稍侯再试!"), BoxInfo);
  accept();
}

}  // namespace his::printing
