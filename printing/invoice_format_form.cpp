/*
 * A small modal dialog whose three buttons all end in choose(), which stores the pressed caption
 * and closes the window. ChooseInvoiceFormat clears both result fields, runs the dialog and reads
 * them back once exec returns. The answer travels in Hint and ShowHint, not in the dialog's result
 * code.
 */
#include "printing/invoice_format_form.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace his::printing {

TfrmSelectButton::TfrmSelectButton(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmSelectButton"));
  setWindowTitle(QStringLiteral("选择确认框"));
  // No system menu and no close box: a format is picked by a button.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(347, 72);
  LblPrompt = new QLabel(this);
  LblPrompt->setObjectName(QStringLiteral("LblPrompt"));
  LblPrompt->setStyleSheet(QStringLiteral("color: red; font-size: 15px;"));
  Btn1 = new QPushButton(QStringLiteral("院内非正式(&1)"), this);
  Btn2 = new QPushButton(QStringLiteral("Quenhale医疗机构(&2)"), this);
  Btn3 = new QPushButton(QStringLiteral("省财政厅(&3)"), this);
  Btn1->setObjectName(QStringLiteral("Btn1"));
  Btn2->setObjectName(QStringLiteral("Btn2"));
  Btn3->setObjectName(QStringLiteral("Btn3"));
  Btn1->setDefault(true);
  auto* row = new QHBoxLayout;
  row->addWidget(Btn1);
  row->addWidget(Btn2);
  row->addWidget(Btn3);
  auto* box = new QVBoxLayout(this);
  box->addWidget(LblPrompt);
  box->addLayout(row);
  setTabOrder(Btn1, Btn2);
  setTabOrder(Btn2, Btn3);
  connect(Btn1, &QPushButton::clicked, this, &TfrmSelectButton::Btn1Click);
  connect(Btn2, &QPushButton::clicked, this, &TfrmSelectButton::Btn2Click);
  connect(Btn3, &QPushButton::clicked, this, &TfrmSelectButton::Btn3Click);
  Btn1->setFocus();
}

// close() ends a QDialog as rejected, so exec returns the same code for a button as for Esc.
// ShowHint is what tells them apart and must be set before the window closes.
void TfrmSelectButton::choose(QPushButton* button) {
  Hint = button->text().trimmed();
  ShowHint = true;
  close();
}

bool ChooseInvoiceFormat(const QString& prompt, QString* choice) {
  TfrmSelectButton form;
  form.LblPrompt->setText(prompt);
  form.Hint.clear();
  form.ShowHint = false;
  form.exec();
  // The caller's string is overwritten even when nothing was picked, so an earlier choice does not
  // survive. A null pointer is allowed for callers that want only the yes or no.
  if (choice) *choice = form.Hint;
  return form.ShowHint;
}

}  // namespace his::printing
