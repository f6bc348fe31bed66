/*
 * Collects a card number and password in a modal dialog and leaves both in the edits for the
 * caller. Reading a card only sets the number edit; its change signal then decides whether the OK
 * button is enabled, so typed and read numbers follow the same path.
 */
#include "insurance/devices/card_buy_form.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/widgets/mnemonics.h"
#include "insurance/devices/card_reading_service.h"

namespace his::insurance {

TfrmZYSF_CardBuy::TfrmZYSF_CardBuy(QWidget* parent) : QDialog(parent) {
  setObjectName("frmZYSF_CardBuy");
  setWindowTitle("病人购卡操作");
  // The caller reads the edits after the dialog has closed, so closing must not delete it.
  setAttribute(Qt::WA_DeleteOnClose, false);
  auto* grid = new QGridLayout(this);
  edICKH00_1 = new QLineEdit(this);
  edICKH00_1->setObjectName("edICKH00_1");
  edICKH00_1->setEchoMode(QLineEdit::Password);
  edKL0000_1 = new QLineEdit(this);
  edKL0000_1->setObjectName("edKL0000_1");
  // The card's password is never shown.
  edKL0000_1->setEchoMode(QLineEdit::Password);
  grid->addWidget(new QLabel("病人卡号", this), 0, 0);
  grid->addWidget(edICKH00_1, 0, 1);
  grid->addWidget(new QLabel("卡密码", this), 1, 0);
  grid->addWidget(edKL0000_1, 1, 1);
  BitBtn1 = new QPushButton("读卡(&R)", this);
  btnOK = new QPushButton("购卡(&Q)", this);
  BitBtn3 = new QPushButton("取消(&C)", this);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(BitBtn1);
  buttons->addWidget(btnOK);
  buttons->addWidget(BitBtn3);
  grid->addLayout(buttons, 2, 0, 1, 2);
  // No change signal has fired yet for the empty edit, so the button has to start disabled
  // explicitly.
  btnOK->setEnabled(false);
  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
  connect(edICKH00_1, &QLineEdit::textChanged, this, [this] { edICKH00_1Change(); });
  // The password edit would take Alt+letter as a letter of the password.
  KeepOwnMnemonics(this);
}

// An empty result clears the previous number and so disables OK again.
void TfrmZYSF_CardBuy::BitBtn1Click() { edICKH00_1->setText(ReadPatientCardQuiet("1")); }

void TfrmZYSF_CardBuy::edICKH00_1Change() { btnOK->setEnabled(!edICKH00_1->text().trimmed().isEmpty()); }

void TfrmZYSF_CardBuy::btnOKClick() {
  // The handler is public and can be called without the button, so the number is tested again. The
  // password may be empty.
  if (edICKH00_1->text().trimmed().isEmpty()) return;
  accept();
}

void TfrmZYSF_CardBuy::BitBtn3Click() { reject(); }

}  // namespace his::insurance
