/*
 * Asks for two bed-day counts in a small modal dialog and puts them into the shared YB() state as
 * text. AskYBBedDays resets that state, runs the dialog, and copies the edits only after OK. The
 * validators limit typing, and btnOKClick catches what they let through.
 */
#include "insurance/bed_days_form.h"

#include <QGridLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/messages/messages.h"
#include "insurance/yb_exchange.h"

namespace his::insurance {

TfrmZYSF_InputTS::TfrmZYSF_InputTS(QWidget* parent) : QDialog(parent) {
  setWindowTitle("输入框");
  // CustomizeWindowHint with only a title leaves out the close button.
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint);
  edPTBCTS = new QLineEdit("0", this);
  edCLBCTS = new QLineEdit("0", this);
  // Bed days are whole numbers of 0 or more: nothing else can be typed.
  for (QLineEdit* e : {edPTBCTS, edCLBCTS}) {
    e->setValidator(new QIntValidator(0, 99999, e));
    e->installEventFilter(this);
  }
  btnOK = new QPushButton("确定(&Q)", this);
  BitBtn2 = new QPushButton("放弃(&C)", this);
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel("普通病床天数", this), 0, 0);
  grid->addWidget(edPTBCTS, 0, 1);
  grid->addWidget(new QLabel("传染病床天数", this), 1, 0);
  grid->addWidget(edCLBCTS, 1, 1);
  grid->addWidget(btnOK, 2, 0);
  grid->addWidget(BitBtn2, 2, 1);
  connect(btnOK, &QPushButton::clicked, this, &TfrmZYSF_InputTS::btnOKClick);
  connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

// A validator still lets an edit be left empty, so both are tested again here; the first bad one
// gets the focus and the dialog stays open.
void TfrmZYSF_InputTS::btnOKClick() {
  for (QLineEdit* e : {edPTBCTS, edCLBCTS}) {
    if (!e->hasAcceptableInput()) {
      ShowWarningBox("病床天数必须是不小于0的整数!");
      e->setFocus();
      return;
    }
  }
  accept();
}

// Enter moves from the first edit to the second and then to OK, and is consumed so that it cannot
// confirm the dialog early.
bool TfrmZYSF_InputTS::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      if (watched == edPTBCTS) edCLBCTS->setFocus();
      else if (watched == edCLBCTS) btnOK->setFocus();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

BedDays AskYBBedDays() {
  // Reset before the dialog opens, so that a cancel cannot leave the counts of an earlier call
  // behind.
  YB().YBReplyPtbcts = "0";
  YB().YBReplyCrbcts = "0";
  TfrmZYSF_InputTS dialog;
  BedDays days;
  if (dialog.exec() == QDialog::Accepted) {
    // The trip through a number drops leading zeros: 007 becomes 7.
    days.ordinary = QString::number(dialog.edPTBCTS->text().trimmed().toInt());
    days.infectious = QString::number(dialog.edCLBCTS->text().trimmed().toInt());
    YB().YBReplyPtbcts = days.ordinary;
    YB().YBReplyCrbcts = days.infectious;
  }
  return days;
}

}  // namespace his::insurance
