/*
 * Lets the cashier type a prescription or medical-tech number and opens charge entry with that
 * document. The radio buttons decide which of two edits is visible, and NumberField returns the
 * one in use. The OK button runs FindByDocument, which accepts the dialog only after the document
 * has been handed to charge entry; a refusal or a database error leaves it open for another
 * number.
 */
#include "charges/document_finder_form.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "charges/charge_entry_form.h"
#include "charges/charge_finder_service.h"
#include "core/messages/messages.h"
#include "core/session/data_module.h"

namespace his::charges {

TfrmZYSF_SelectDJH000::TfrmZYSF_SelectDJH000(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TfrmZYSF_SelectDJH000"));
  setWindowTitle(QStringLiteral("选择新的单据号"));
  rbCF = new QRadioButton(QStringLiteral("按处方单号(&F)"), this);
  rbYJ = new QRadioButton(QStringLiteral("按医技单号(&Y)"), this);
  // Set before the connect below, so the toggled handler does not run while the edits it uses are
  // still missing.
  rbCF->setChecked(true);
  edCFLSH0 = new QLineEdit(this);
  edCFLSH0->setObjectName(QStringLiteral("edCFLSH0"));
  edYJDJH0 = new QLineEdit(this);
  edYJDJH0->setObjectName(QStringLiteral("edYJDJH0"));
  edYJDJH0->hide();
  btnOK = new QPushButton(QStringLiteral("确定(&Q)"), this);
  btnOK->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
  btnCancel->setAutoDefault(false);
  auto* kinds = new QHBoxLayout;
  kinds->addWidget(rbCF);
  kinds->addWidget(rbYJ);
  auto* number = new QHBoxLayout;
  number->addWidget(new QLabel(QStringLiteral("单据号"), this));
  number->addWidget(edCFLSH0);
  number->addWidget(edYJDJH0);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(kinds);
  layout->addLayout(number);
  layout->addLayout(buttons);
  // The two radio buttons exclude each other, so toggled of rbCF alone reports a switch in either
  // direction.
  connect(rbCF, &QRadioButton::toggled, this, [this] {
    edCFLSH0->setVisible(rbCF->isChecked());
    edYJDJH0->setVisible(!rbCF->isChecked());
    NumberField()->setFocus();
  });
  connect(btnOK, &QPushButton::clicked, this, [this] { FindByDocument(); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QLineEdit* TfrmZYSF_SelectDJH000::NumberField() const { return rbCF->isChecked() ? edCFLSH0 : edYJDJH0; }

void TfrmZYSF_SelectDJH000::FindByDocument() {
  try {
    // The namespace is needed: inside the class the plain name means this method, not the service
    // function.
    const FoundDocument found = charges::FindByDocument(
        HisDb(), rbCF->isChecked() ? DocumentKind::Prescription : DocumentKind::MedicalDocument, NumberField()->text());
    if (!found.found()) {
      ShowCaptionedBox(QStringLiteral("信息提示"), found.message, BoxInfo);
      NumberField()->setFocus();
      return;
    }
    // Charge entry is opened on the stay first, as AddDocument puts the document into that
    // window's grid.
    TfrmZYSF_FYXX00_REG000* entry = OpenChargeEntryForStay(found.stay, kModeCharge, AllowArrearsRight);
    entry->AddDocument(found.number, found.kind);
    entry->raise();
    entry->activateWindow();
    accept();
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("系统操作失败！"), e.text());
    NumberField()->setFocus();
  }
}

}  // namespace his::charges
