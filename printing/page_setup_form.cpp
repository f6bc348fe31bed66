/*
 * Lets an operator pick a paper size and orientation and keeps two kinds of setting apart. The
 * constructor builds the widgets and FormShow loads them from the session parameters. The slots
 * then move values between the widgets, and BtnConfirmClick stores size and orientation through
 * SavePaperSetting before copying them back into Params(). The column-spreading check box skips
 * that path and writes Params() as soon as it is clicked, so cancelling does not undo it.
 */
#include "printing/page_setup_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/db/transaction_guard.h"
#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"
#include "printing/page_setup_service.h"

namespace his::printing {

TfrmZYSF_PageSetup::TfrmZYSF_PageSetup(QWidget* parent) : QDialog(parent) {
  setObjectName("frmZYSF_PageSetup");
  setWindowTitle(QStringLiteral("报表纸张设置"));
  auto* root = new QVBoxLayout(this);
  auto* tabs = new QTabWidget(this);
  auto* page = new QWidget(tabs);
  tabs->addTab(page, QStringLiteral("页面设置 "));
  auto* grid = new QGridLayout(page);
  cmbpage = new QComboBox(page);
  cmbpage->setObjectName("cmbpage");
  edWidth = new QLineEdit(page);
  edWidth->setObjectName("edWidth");
  edHeight = new QLineEdit(page);
  edHeight->setObjectName("edHeight");
  grid->addWidget(new QLabel(QStringLiteral("纸张类型:"), page), 0, 0);
  grid->addWidget(cmbpage, 0, 1, 1, 3);
  grid->addWidget(new QLabel(QStringLiteral("纸张大小:"), page), 1, 0);
  grid->addWidget(new QLabel(QStringLiteral("宽:"), page), 1, 1);
  grid->addWidget(edWidth, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("毫米"), page), 1, 3);
  grid->addWidget(new QLabel(QStringLiteral("高:"), page), 2, 1);
  grid->addWidget(edHeight, 2, 2);
  grid->addWidget(new QLabel(QStringLiteral("毫米"), page), 2, 3);
  // Radio buttons under one parent exclude each other, so this group box is what makes checking
  // one direction clear the other; saving therefore reads ckHX alone.
  auto* direction = new QGroupBox(QStringLiteral("方向"), page);
  auto* dl = new QHBoxLayout(direction);
  ckZX = new QRadioButton(QStringLiteral("纵向(&T)"), direction);
  ckZX->setObjectName("ckZX");
  ckHX = new QRadioButton(QStringLiteral("横向(&L)"), direction);
  ckHX->setObjectName("ckHX");
  dl->addWidget(ckZX);
  dl->addWidget(ckHX);
  grid->addWidget(direction, 3, 0, 1, 4);
  ckZZZDKZ = new QCheckBox(QStringLiteral("报表打印纸张自动扩展"), page);
  ckZZZDKZ->setObjectName("ckZZZDKZ");
  grid->addWidget(ckZZZDKZ, 4, 0, 1, 4);
  root->addWidget(tabs);
  auto* buttons = new QHBoxLayout;
  BitBtn1 = new QPushButton(QStringLiteral("恢复默认设置(&R)"), this);
  BitBtn1->setObjectName("BitBtn1");
  BtnConfirm = new QPushButton(QStringLiteral("保存(&Q)"), this);
  BtnConfirm->setObjectName("BtnConfirm");
  BtnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
  BtnCancel->setObjectName("BtnCancel");
  buttons->addWidget(BitBtn1);
  buttons->addStretch();
  buttons->addWidget(BtnConfirm);
  buttons->addWidget(BtnCancel);
  root->addLayout(buttons);

  // QComboBox::activated fires on a user's choice and not on setCurrentIndex, so FormShow and
  // BitBtn1Click can move the list without cmbpageChange overwriting the edits. The check box uses
  // clicked for the same reason: setChecked in FormShow does not write the parameter back.
  connect(cmbpage, &QComboBox::activated, this, &TfrmZYSF_PageSetup::cmbpageChange);
  connect(ckZZZDKZ, &QCheckBox::clicked, this, &TfrmZYSF_PageSetup::ckZZZDKZClick);
  connect(BitBtn1, &QPushButton::clicked, this, &TfrmZYSF_PageSetup::BitBtn1Click);
  connect(BtnConfirm, &QPushButton::clicked, this, &TfrmZYSF_PageSetup::BtnConfirmClick);
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  FormShow();
}

// Can run again on the same dialog, because the list is cleared before it is filled. The
// constructor calls it once; showing the dialog a second time does not reload the values by
// itself.
void TfrmZYSF_PageSetup::FormShow() {
  cmbpage->clear();
  cmbpage->addItems(PaperChoices());
  // Exactly "0", ignoring blanks around it, means portrait; any other text, also an empty one,
  // selects landscape.
  const SystemParamValues& p = Params();
  (p.PageOrientation.trimmed() == "0" ? ckZX : ckHX)->setChecked(true);
  // The session holds a size but no paper name, so a stored paper comes up as the custom choice.
  // This relies on PaperChoices() listing that choice first.
  cmbpage->setCurrentIndex(0);  // 自定义纸张
  edWidth->setText(p.PageWidth);
  edHeight->setText(p.PageHeight);
  ckZZZDKZ->setChecked(p.ParamPRINTSCALE.trimmed() == "Y");
}

// A named paper fixes both edits and locks them; the custom paper unlocks them for typing.
void TfrmZYSF_PageSetup::cmbpageChange() {
  const std::optional<PaperSize> size = PaperOfChoice(cmbpage->currentText());
  edWidth->setReadOnly(size.has_value());
  edHeight->setReadOnly(size.has_value());
  if (!size) return;  // a custom paper keeps what the edits hold
  edWidth->setText(size->width);
  edHeight->setText(size->height);
}

void TfrmZYSF_PageSetup::ckZZZDKZClick() {
  // For the rest of the session, saved or not.
  Params().ParamPRINTSCALE = ckZZZDKZ->isChecked() ? QStringLiteral("Y") : QStringLiteral("N");
}

// The default size comes from the session parameters with two decimals (210 shows as "210.00"),
// not from PaperOfChoice. Nothing is stored until the operator saves.
void TfrmZYSF_PageSetup::BitBtn1Click() {
  ckZX->setChecked(true);
  cmbpage->setCurrentIndex(cmbpage->findText(QString::fromUtf8(kDefaultPaper)));
  edWidth->setText(QString::number(Params().ParamPageWidth, 'f', 2));
  edHeight->setText(QString::number(Params().ParamPageHeigh, 'f', 2));
}

// A refusal or a database error shows its message and leaves the dialog open with the typed
// values, so the operator can correct them and save again.
void TfrmZYSF_PageSetup::BtnConfirmClick() {
  const PaperSetting s{Session().OperatorId, ckHX->isChecked(), edWidth->text(), edHeight->text()};
  PaperSaveResult result;
  try {
    // The guard lives inside the try block, so a refused save, which skips commit, has been rolled
    // back before the message box below waits for the operator.
    TransactionGuard tx(HisDb());
    result = SavePaperSetting(HisDb(), s);
    if (result.ok()) tx.commit();
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("保存报表纸张设置失败!"), e.text());
    return;
  }
  if (!result.ok()) {
    ShowMessageDialog(QStringLiteral("操作失败"), result.userMessage, result.systemMessage);
    return;
  }
  // Reached after the commit, so a failed save leaves the session on its old paper. The texts are
  // the ones sent to the procedure, and "1"/"0" is the coding FormShow reads.
  SystemParamValues& p = Params();
  p.PageWidth = s.width;
  p.PageHeight = s.height;
  p.PageOrientation = s.landscape ? QStringLiteral("1") : QStringLiteral("0");
  accept();
}

}  // namespace his::printing
