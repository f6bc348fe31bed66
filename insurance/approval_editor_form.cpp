/*
 * Edits the approval of one charge line: showing the dialog loads a draft from the inputs, the
 * user types an amount or remark, and approving or voiding stores the result. The inputs must be
 * set before the dialog is shown, because Load reads them then. draft_ keeps what was loaded,
 * while Draft lays the typed text over a copy of it. The dialog is accepted only after a store or
 * void went through; on a refusal or a caught database error it stays open with the typed text
 * intact.
 */
#include "insurance/approval_editor_form.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/messages/messages.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"
#include "core/widgets/picker_keys.h"

namespace his::insurance {

// The refusal is looked at before the error, so at most one box appears. False tells the caller to
// keep its dialog open.
bool TellApprovalOutcome(const ApprovalSaveOutcome& out) {
  if (!out.refusal.isEmpty()) {
    ShowWarningBox(out.refusal);
    return false;
  }
  if (!out.error.isEmpty()) {
    // Nothing of it was kept.
    ShowMessageDialog(QStringLiteral("错误"), out.error);
    return false;
  }
  return true;
}

TfrmYK_BRYBMLSPBJ::TfrmYK_BRYBMLSPBJ(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmYK_BRYBMLSPBJ"));
  setWindowTitle(QStringLiteral("病人医保目录审批编辑"));
  mmo1 = new QLabel(this);
  mmo1->setObjectName(QStringLiteral("mmo1"));
  lblEntry = new QLabel(QStringLiteral("药  品："), this);
  IEdtYPMC = new QLineEdit(this);
  IEdtYPMC->setObjectName(QStringLiteral("IEdtYPMC"));
  IEdtYPMC->setEnabled(false);
  Label4 = new QLabel(this);
  Label4->setObjectName(QStringLiteral("Label4"));
  EditSPJE = new QLineEdit(this);
  EditSPJE->setObjectName(QStringLiteral("EditSPJE"));
  EdtBZ = new QLineEdit(this);
  EdtBZ->setObjectName(QStringLiteral("EdtBZ"));
  btnApprove = new QPushButton(QStringLiteral("审批(&S)"), this);
  btnVoid = new QPushButton(QStringLiteral("作废(&C)"), this);
  btnExit = new QPushButton(QStringLiteral("退出(&X)"), this);
  auto* grid = new QGridLayout;
  grid->addWidget(lblEntry, 0, 0);
  grid->addWidget(IEdtYPMC, 0, 1);
  grid->addWidget(Label4, 0, 2);
  grid->addWidget(new QLabel(QStringLiteral("金  额"), this), 1, 0);
  grid->addWidget(EditSPJE, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("备  注"), this), 2, 0);
  grid->addWidget(EdtBZ, 2, 1, 1, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (QPushButton* b : {btnApprove, btnVoid, btnExit}) {
    // In a QDialog, Enter would otherwise press an auto-default button. Here Enter moves between
    // the fields, so it must not trigger an approval by accident.
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  auto* root = new QVBoxLayout(this);
  root->addWidget(mmo1);
  root->addLayout(grid);
  root->addLayout(buttons);
  // Only the two editable fields are watched; the entry's name is display only.
  for (QLineEdit* e : {EditSPJE, EdtBZ}) e->installEventFilter(this);
  connect(btnApprove, &QPushButton::clicked, this, &TfrmYK_BRYBMLSPBJ::btnApproveClick);
  connect(btnVoid, &QPushButton::clicked, this, &TfrmYK_BRYBMLSPBJ::btnVoidClick);
  connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmYK_BRYBMLSPBJ::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  Load();
}

// Runs on showing and overwrites both the fields and draft_, so a dialog shown again starts from
// stored data rather than from earlier typing.
void TfrmYK_BRYBMLSPBJ::Load() {
  const Tbrxx& p = ApprovalPatient();
  mmo1->setText(p.BRXM00 + " " + p.BRXB00 + " " + p.BRNL00 + " " + p.FBMC00 + "(" + p.YBMC00 + ")");
  // Voiding needs an approval that already exists; for a new one the button stays grey.
  btnVoid->setEnabled(inputs_.existing());
  try {
    draft_ = LoadApprovalDraft(HisDb(), inputs_, p);
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("错误"), QStringLiteral("读取审批信息出错!"), e.text());
    // A failed read leaves an empty draft, but the drug flag is still set from the inputs because
    // the label, the amount field and the focus below depend on it.
    draft_ = ApprovalDraft{};
    draft_.drug = !inputs_.itemMode();
  }
  lblEntry->setText(draft_.drug ? QStringLiteral("药  品：") : QStringLiteral("项  目："));
  IEdtYPMC->setText(draft_.entryName());
  Label4->setText(draft_.unit());
  EditSPJE->setText(draft_.amount);
  // A drug's approval carries no amount; an item's is typed.
  EditSPJE->setEnabled(!draft_.drug);
  // Focus goes to the first field that can be typed in. This comes after the enabling above, as a
  // disabled field cannot take focus.
  if (draft_.drug) EdtBZ->setFocus();
  else EditSPJE->setFocus();
}

// Everything except amount and remark comes unchanged from the loaded draft, and draft_ itself is
// not touched.
ApprovalDraft TfrmYK_BRYBMLSPBJ::Draft() const {
  ApprovalDraft d = draft_;
  d.amount = EditSPJE->text().trimmed();
  d.remark = EdtBZ->text().trimmed();
  return d;
}

// Enter walks from amount to remark to the approve button and is swallowed, so the dialog does not
// handle it too. Keys that produce no text, such as the arrows, pass the amount check, as does
// Backspace.
bool TfrmYK_BRYBMLSPBJ::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(event);
    if (IsEnterKey(k->key())) {
      if (watched == EditSPJE) EdtBZ->setFocus();
      else if (watched == EdtBZ) btnApprove->setFocus();
      return true;
    }
    // The amount takes digits and the point only.
    if (watched == EditSPJE && k->key() != Qt::Key_Backspace && !k->text().isEmpty() &&
        !(k->text().at(0).isDigit() || k->text() == QLatin1String(".")))
      return true;
  }
  return QDialog::eventFilter(watched, event);
}

void TfrmYK_BRYBMLSPBJ::btnApproveClick() {
  ApprovalDraft d = Draft();
  QString refusal;
  try {
    // Checked against the server's time rather than this machine's clock. The call can fail like
    // any query, and then nothing has been stored yet.
    refusal = CheckApprovalDraft(d, HisDb().serverNow());
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("错误"), QStringLiteral("审批出错!"), e.text());
    return;
  }
  // These two input mistakes get a plain box, other refusals a warning. They are recognised by
  // their exact wording, so a text changed in CheckApprovalDraft has to be changed here too, or it
  // falls through to the warning.
  if (refusal == QStringLiteral("请先输入药品") || refusal == QStringLiteral("请输入有效数字!")) {
    ShowMessageBox(refusal, BoxPlain);
    return;
  }
  if (!refusal.isEmpty()) {
    ShowWarningBox(refusal);
    return;
  }
  // TellApprovalOutcome shows any problem itself; the dialog closes only when it returns true.
  if (TellApprovalOutcome(
          StoreApproval(HisDb(), inputs_, ApprovalPatient(), d, Session().DeptId, Session().OperatorId)))
    accept();
}

// Works from the approval number in the inputs alone; typed amount and remark play no part.
void TfrmYK_BRYBMLSPBJ::btnVoidClick() {
  try {
    VoidApproval(HisDb(), inputs_.no.trimmed().toLongLong(), Session().OperatorId);
  } catch (const DbError& e) {
    // Nothing was voided: the dialog stays, so the caller is not told otherwise.
    ShowMessageDialog(QStringLiteral("错误"), e.text());
    return;
  }
  accept();
}

}  // namespace his::insurance
