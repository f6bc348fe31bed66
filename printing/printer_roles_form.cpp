/*
 * Lets the operator pick a printer for each of four roles and saves the choice to the session and
 * the database. The constructor builds the boxes from the installed printers, and each show event
 * then overwrites their texts with the session's roles. Confirm and Apply both go through
 * SavePrinters and differ only in whether the window closes afterwards.
 */
#include "printing/printer_roles_form.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/db/transaction_guard.h"
#include "core/messages/messages.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"
#include "printing/print_job.h"
#include "printing/printer_roles_service.h"

namespace his::printing {

TfrmZYSF_SetupPrinters::TfrmZYSF_SetupPrinters(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmZYSF_SetupPrinters"));
  setWindowTitle(QStringLiteral("打印机设置"));
  // Closing deletes the dialog, so it must be created with new, and pointers to it or its boxes
  // are dead after a close.
  setAttribute(Qt::WA_DeleteOnClose);
  auto* outer = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  const QStringList installed = QPrinterInfo::availablePrinterNames();
  const QString current = ActivePrinterName();
  auto combo = [&](const char* name) {
    auto* c = new QComboBox(this);
    c->setObjectName(QLatin1String(name));
    // Editable: a "pdf:<folder>" stand-in is typed, not installed.
    c->setEditable(true);
    c->addItems(installed);
    // Only a starting text: showEvent replaces it before the operator sees the box.
    c->setCurrentText(current);
    c->setMinimumWidth(280);
    return c;
  };
  cbPrinters = combo("cbPrinters");
  lvlPrinter = new QLineEdit(Session().DefaultPrinterName, this);
  lvlPrinter->setObjectName(QStringLiteral("lvlPrinter"));
  lvlPrinter->setReadOnly(true);
  cbPrinters_FP = combo("cbPrinters_FP");
  cbPrinters_YB = combo("cbPrinters_YB");
  cbPrinters_WD = combo("cbPrinters_WD");
  form->addRow(QStringLiteral("默认打印机"), lvlPrinter);
  form->addRow(QStringLiteral("其它打印机"), cbPrinters);
  auto* lbFP = new QLabel(QStringLiteral("发票打印机"), this);
  lbFP->setObjectName(QStringLiteral("lbFP"));
  form->addRow(lbFP, cbPrinters_FP);
  form->addRow(QStringLiteral("医保打印机"), cbPrinters_YB);
  form->addRow(QStringLiteral("腕带打印机"), cbPrinters_WD);
  outer->addLayout(form);
  auto* Label2 = new QLabel(QStringLiteral("提示：选择打印机后,按下确定键,系统将设置该打印机为默认的打印机！"), this);
  Label2->setObjectName(QStringLiteral("Label2"));
  outer->addWidget(Label2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  BtnConfirm = new QPushButton(QStringLiteral("确定(&Q)"), this);
  BtnSave = new QPushButton(QStringLiteral("应用(&A)"), this);
  BtnExit = new QPushButton(QStringLiteral("退出(&X)"), this);
  for (QPushButton* b : {BtnConfirm, BtnSave, BtnExit}) buttons->addWidget(b);
  outer->addLayout(buttons);
  connect(BtnConfirm, &QPushButton::clicked, this, &TfrmZYSF_SetupPrinters::BtnConfirmClick);
  connect(BtnSave, &QPushButton::clicked, this, &TfrmZYSF_SetupPrinters::BtnSaveClick);
  connect(BtnExit, &QPushButton::clicked, this, &TfrmZYSF_SetupPrinters::BtnExitClick);
}

void TfrmZYSF_SetupPrinters::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Reloads at every show event, so edits that were typed but not saved give way to the session's
  // roles.
  const PrinterRoles roles = SessionPrinterRoles();
  // Only this role falls back to the default printer when blank. The other three stay empty on
  // screen, which shows that no printer is set for them. As the boxes are editable, a name that is
  // not among the installed printers still appears.
  cbPrinters->setCurrentText(roles.other.trimmed().isEmpty() ? lvlPrinter->text() : roles.other);
  cbPrinters_FP->setCurrentText(roles.invoice);
  cbPrinters_YB->setCurrentText(roles.insurance);
  cbPrinters_WD->setCurrentText(roles.wristband);
}

bool TfrmZYSF_SetupPrinters::SavePrinters() {
  PrinterRoles roles{cbPrinters->currentText(), cbPrinters_FP->currentText(), cbPrinters_YB->currentText(),
                     cbPrinters_WD->currentText()};
  // The session takes the new roles before the database is tried. When the save below fails, this
  // session goes on with the new roles while later sessions depend on what is stored.
  SetSessionPrinterRoles(roles);
  try {
    // The delete and the inserts share one transaction; a DbError from any of them skips the
    // commit and lands in the handler below.
    TransactionGuard tx(HisDb());
    SavePrinterRows(HisDb(), Session().OperatorId, roles);
    tx.commit();
  } catch (const DbError& e) {
    ShowDbError(windowTitle(), QStringLiteral("打印机设置保存失败!"), e.text());
    return false;
  }
  return true;
}

void TfrmZYSF_SetupPrinters::BtnConfirmClick() {
  // Stays open after a failed save, so the choices are still on screen for another try.
  if (SavePrinters()) close();
}

void TfrmZYSF_SetupPrinters::BtnSaveClick() { SavePrinters(); }

void TfrmZYSF_SetupPrinters::BtnExitClick() { close(); }

}  // namespace his::printing
