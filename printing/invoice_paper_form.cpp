/*
 * Edits the width and height of the invoice paper held in the session parameters. Saving runs in a
 * fixed order: check the entries, record them in a transaction, commit, and only then change the
 * session values. InvoicePaperSetup reads those values each time it is called, so the next layout
 * to apply its paper gets the new size. A refusal or error at any step leaves the session values
 * as they were and the dialog open.
 */
#include "printing/invoice_paper_form.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/db/transaction_guard.h"
#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/data_module.h"
#include "printing/invoice_paper_service.h"

namespace his::printing {

TfrmMZSF_FPPageSetup::TfrmMZSF_FPPageSetup(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmMZSF_FPPageSetup"));
  setWindowTitle(QStringLiteral("套打纸张设置"));
  // Closing destroys the window, so it must be created with new.
  setAttribute(Qt::WA_DeleteOnClose);
  auto* outer = new QVBoxLayout(this);
  auto* group = new QGroupBox(QStringLiteral("住院票据大小设置"), this);
  auto* grid = new QGridLayout(group);
  // Fifteen significant digits keep the stored value intact in the edit box; the default of six
  // would show 1234.567 as 1234.57, and a save would then write the rounded figure back.
  edWidth = new QLineEdit(QString::number(Params().ParamFPWidth, 'g', 15), group);
  edWidth->setObjectName(QStringLiteral("edWidth"));
  edHeight = new QLineEdit(QString::number(Params().ParamFPHeigh, 'g', 15), group);
  edHeight->setObjectName(QStringLiteral("edHeight"));
  grid->addWidget(new QLabel(QStringLiteral("宽:"), group), 0, 0);
  grid->addWidget(edWidth, 0, 1);
  // The values are millimetres, as every layout reads them.
  grid->addWidget(new QLabel(QStringLiteral("毫米"), group), 0, 2);
  grid->addWidget(new QLabel(QStringLiteral("高:"), group), 1, 0);
  grid->addWidget(edHeight, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("毫米"), group), 1, 2);
  outer->addWidget(group);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  BtnConfirm = new QPushButton(QStringLiteral("保存(&Q)"), this);
  BtnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
  buttons->addWidget(BtnConfirm);
  buttons->addWidget(BtnCancel);
  outer->addLayout(buttons);
  connect(BtnConfirm, &QPushButton::clicked, this, &TfrmMZSF_FPPageSetup::BtnConfirmClick);
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::close);
}

void TfrmMZSF_FPPageSetup::BtnConfirmClick() {
  const QString width = edWidth->text();
  const QString height = edHeight->text();
  // Checked as typed text, before any transaction begins. A blank entry moves the focus to its own
  // box; NotNumber does not say which entry is wrong, so the focus is left alone.
  switch (CheckInvoicePaper(width, height)) {
    case PaperRefusal::WidthBlank:
      ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("请输入发票的宽度!"), BoxInfo);
      edWidth->setFocus();
      return;
    case PaperRefusal::HeightBlank:
      ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("请输入发票的高度!"), BoxInfo);
      edHeight->setFocus();
      return;
    case PaperRefusal::NotNumber:
      ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("请输入有效的数值!"), BoxInfo);
      return;
    case PaperRefusal::None:
      break;
  }
  try {
    // The guard lives inside the try block, so an exception unwinds it before the handler shows
    // its box.
    TransactionGuard tx(HisDb());
    const PaperSaveResult r = RecordInvoicePaper(HisDb(), width, height);
    if (!r.ok()) {
      // The guard rolls back whatever the procedure had begun.
      ShowMessageDialog(QStringLiteral("操作失败"), r.userMessage, r.systemMessage);
      return;
    }
    // A commit that fails throws past the assignments below, so the session does not take on a
    // size the database refused.
    tx.commit();
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QString(), e.text());
    return;
  }
  // The conversion needs no test of its own, because CheckInvoicePaper has already turned away
  // text that is not a number. Blanks are trimmed, so " 210 " becomes 210. The margins are not
  // edited here and keep their session values.
  Params().ParamFPWidth = width.trimmed().toDouble();
  Params().ParamFPHeigh = height.trimmed().toDouble();
  close();
}

}  // namespace his::printing
