/*
 * Asks for a line of text and one of two options, and returns both joined by a semicolon.
 * ShowChoiceInputBox sets the texts, runs the dialog modally and reads the answer and the flag,
 * which the OK and cancel paths set together.
 */
#include "insurance/choice_input_form.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "core/messages/messages.h"

namespace his::insurance {

TfrmInputDialog_xz::TfrmInputDialog_xz(QWidget* parent) : QDialog(parent) {
  setWindowTitle("输入框");
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  LblPrompt = new QLabel("请输入该合作医疗病人的医疗证号:", this);
  LblChoose = new QLabel("请选择:", this);
  edtInput = new QLineEdit(this);
  CheckBox1 = new QRadioButton(this);
  CheckBox2 = new QRadioButton(this);
  // Neither option is chosen at start.
  auto* group = new QButtonGroup(this);
  // The group makes the two buttons exclusive, so at most one is checked.
  group->addButton(CheckBox1);
  group->addButton(CheckBox2);
  BtnOK = new QPushButton("确定(&Q)", this);
  BtnCancel = new QPushButton("取消(&C)", this);
  BtnOK->setDefault(true);
  auto* grid = new QGridLayout(this);
  grid->addWidget(LblPrompt, 0, 0, 1, 3);
  grid->addWidget(edtInput, 1, 0, 1, 3);
  grid->addWidget(LblChoose, 2, 0);
  grid->addWidget(CheckBox1, 2, 1);
  grid->addWidget(CheckBox2, 2, 2);
  grid->addWidget(BtnOK, 3, 1);
  grid->addWidget(BtnCancel, 3, 2);
  connect(BtnOK, &QPushButton::clicked, this, &TfrmInputDialog_xz::BtnOKClick);
  connect(BtnCancel, &QPushButton::clicked, this, &TfrmInputDialog_xz::BtnCancelClick);
  edtInput->installEventFilter(this);
  edtInput->setFocus();
}

void TfrmInputDialog_xz::SetPrompt(const QString& prompt) { LblPrompt->setText(prompt); }

void TfrmInputDialog_xz::SetCaptions(const QString& first, const QString& second) {
  CheckBox1->setText(first);
  CheckBox2->setText(second);
}

// Insists on an option but not on text. With 123 typed and a second option captioned B, the answer
// is 123;B; with nothing typed it is ;B.
void TfrmInputDialog_xz::BtnOKClick() {
  if (!CheckBox1->isChecked() && !CheckBox2->isChecked()) {
    ShowWarningBox("请选择:" + CheckBox1->text() + " 或 " + CheckBox2->text());
    return;
  }
  answer_ = edtInput->text().trimmed() + ";" + (CheckBox1->isChecked() ? CheckBox1->text() : CheckBox2->text());
  flag_ = true;
  done(QDialog::Accepted);
}

void TfrmInputDialog_xz::BtnCancelClick() {
  answer_.clear();
  flag_ = false;
  // done() does not pass through reject(), so the answer and flag are cleared here as well.
  done(QDialog::Rejected);
}

// Esc and the window's close button count as Cancel.
void TfrmInputDialog_xz::reject() {
  // Cleared before closing, so the caller reads an empty answer and a false flag.
  answer_.clear();
  flag_ = false;
  QDialog::reject();
}

// The first Enter in the edit only moves to OK, although OK is the default button; this leaves the
// user a chance to choose an option before a second Enter confirms.
bool TfrmInputDialog_xz::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edtInput && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      BtnOK->setFocus();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Returns true only after OK. *result is overwritten in either case and is empty after a cancel,
// so it must not be null.
bool ShowChoiceInputBox(const QString& prompt, const QString& first, const QString& second, QString* result) {
  TfrmInputDialog_xz dialog;
  dialog.SetPrompt(prompt);
  dialog.SetCaptions(first, second);
  dialog.exec();
  *result = dialog.AnswerText();
  return dialog.AnswerFlag();
}

}  // namespace his::insurance
