/*
 * Lets a desk merge two patient IDs, one found by reading a card and the other by a record number.
 * Each lookup stores its patient in a member and shows the ID in a field; the fields steer the
 * button and the blank test, while the members are what the merge receives. Both lookups must have
 * succeeded before a merge can start. The merge is then checked, confirmed by the user and carried
 * out, in that order, by the functions this form calls.
 */
#include "patients/patient_id_merge_form.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/data_module.h"
#include "core/widgets/input_controls.h"
#include "insurance/devices/card_reading_service.h"
#include "patients/desk_widgets.h"
#include "patients/stay_corrections_service.h"

namespace his::patients {

TFrmZYSF_ChangeBrid::TFrmZYSF_ChangeBrid(QWidget* parent) : TfrmOperateModel(parent) {
  setObjectName(QStringLiteral("FrmZYSF_ChangeBrid"));
  setWindowTitle(QStringLiteral("病人ID转换"));
  // The form deletes itself when closed, so it must be created with new, and callers must not use
  // their pointer after that.
  setAttribute(Qt::WA_DeleteOnClose);
  auto* root = new QVBoxLayout(this);
  auto* current = new QGroupBox(QStringLiteral("当前的ID"), this);
  auto* g1 = new QGridLayout(current);
  edICKH00 = NamedEdit(current, "edICKH00");
  Button1 = NamedButton(current, "Button1", "读卡(&R)");
  edBRID00 = NamedEdit(current, "edBRID00", true);
  g1->addWidget(new QLabel(QStringLiteral("卡号"), current), 0, 0);
  g1->addWidget(edICKH00, 0, 1);
  g1->addWidget(Button1, 0, 2);
  g1->addWidget(new QLabel(QStringLiteral("当前的ID"), current), 1, 0);
  g1->addWidget(edBRID00, 1, 1);
  root->addWidget(current);
  auto* other = new QGroupBox(QStringLiteral("要转换的ID"), this);
  auto* g2 = new QGridLayout(other);
  edMRN000 = NamedEdit(other, "edMRN000");
  BtnQuery = NamedButton(other, "BtnQuery", "查询(&Q)");
  edBRID01 = NamedEdit(other, "edBRID01", true);
  g2->addWidget(new QLabel(QStringLiteral("病案号"), other), 0, 0);
  g2->addWidget(edMRN000, 0, 1);
  g2->addWidget(BtnQuery, 0, 2);
  g2->addWidget(new QLabel(QStringLiteral("转换的ID"), other), 1, 0);
  g2->addWidget(edBRID01, 1, 1);
  root->addWidget(other);
  auto* buttons = new QHBoxLayout;
  btnIDCHANGE = NamedButton(this, "btnIDCHANGE", "转换(&C)");
  btnExit = NamedButton(this, "btnExit", "退出(&Q)");
  // Both ID fields start empty, so there is nothing to merge until a lookup has filled one.
  btnIDCHANGE->setEnabled(false);
  buttons->addStretch();
  buttons->addWidget(btnIDCHANGE);
  buttons->addWidget(btnExit);
  root->addLayout(buttons);
  root->addStretch();
  connect(Button1, &QPushButton::clicked, this, &TFrmZYSF_ChangeBrid::Button1Click);
  connect(BtnQuery, &QPushButton::clicked, this, &TFrmZYSF_ChangeBrid::BtnQueryClick);
  connect(btnIDCHANGE, &QPushButton::clicked, this, &TFrmZYSF_ChangeBrid::btnIDCHANGEClick);
  connect(btnExit, &QPushButton::clicked, this, &QWidget::close);
}

// The choice is made at each call, so a connection set after construction still takes effect;
// without one the shared HisDb() is used.
Database& TFrmZYSF_ChangeBrid::database() const { return db_ ? *db_ : HisDb(); }

void TFrmZYSF_ChangeBrid::showEvent(QShowEvent* event) {
  TfrmOperateModel::showEvent(event);
  // A form can be hidden and shown again, and the card field is to be set up on the first showing
  // only.
  if (shownOnce_) return;
  shownOnce_ = true;
  SetupCardNoEdit(Button1, edICKH00);
}

void TFrmZYSF_ChangeBrid::updateChangeButton() {
  // Compares the texts, so two empty fields or the same ID twice keep the button off. One filled
  // field is enough to turn it on: 1001 against an empty field differs, which is why
  // btnIDCHANGEClick tests for blanks itself.
  btnIDCHANGE->setEnabled(edBRID00->text() != edBRID01->text());
}

void TFrmZYSF_ChangeBrid::Button1Click() {
  // A reader set on the form takes the place of the device. The call stands outside the try, which
  // handles database errors of the lookup only.
  const QString card = cardReader_ ? cardReader_() : insurance::ReadPatientCard(QStringLiteral("1"));
  edICKH00->setText(card.trimmed());
  try {
    if (const auto patient = PatientOfAnyCard(database(), card)) {
      // Member and field are set together; btnIDCHANGEClick relies on a filled field meaning a
      // known patient.
      cardPatient_ = *patient;
      edBRID00->setText(QString::number(cardPatient_));
    } else {
      ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("该病人的卡号不存在,请核对!"), BoxInfo);
    }
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("查找卡号失败!"), e.text());
  }
  // Reached after a hit, a miss and a database error alike, since the catch does not return.
  updateChangeButton();
}

void TFrmZYSF_ChangeBrid::BtnQueryClick() {
  try {
    if (const auto patient = PatientOfRecordNo(database(), edMRN000->text())) {
      recordPatient_ = *patient;
      edBRID01->setText(QString::number(recordPatient_));
    } else {
      ShowMessageBox(QStringLiteral("该病人的病案号不存在,请核对!"), BoxInfo);
    }
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("查找病案号失败!"), e.text());
  }
  updateChangeButton();
}

void TFrmZYSF_ChangeBrid::btnIDCHANGEClick() {
  if (edBRID00->text().trimmed().isEmpty() || edBRID01->text().trimmed().isEmpty()) {
    ShowCaptionedBox(QStringLiteral("提示"), MergeRefusalText(MergeRefusal::NoPatient), BoxInfo);
    return;
  }
  // Only "N" forbids it; an empty or other value allows it. The parameter is read at each click.
  const bool inHospitalAllowed = Params().ParamZYBRSFKYZHBRID.trimmed() != QLatin1String("N");
  try {
    // Checking before asking spares the user a question about a merge that would be refused. The
    // card's patient goes first and the record number's second, here and in MergePatientIds; the
    // two calls must keep the same order and the same flag.
    const MergeRefusal r = CheckPatientMerge(database(), cardPatient_, recordPatient_, inHospitalAllowed);
    if (r != MergeRefusal::None) {
      ShowMessageBox(MergeRefusalText(r), BoxInfo);
      return;
    }
    if (!AskYesNo(QStringLiteral("是否要转换!"), QStringLiteral("提示"))) return;
    const CorrectionOutcome out = MergePatientIds(database(), cardPatient_, recordPatient_, inHospitalAllowed);
    // A merge can fail in two ways, by an outcome that is not ok or by a DbError. Both return, so
    // the success message below appears only after an ok outcome.
    if (!out.ok()) {
      ShowMessageDialog(QStringLiteral("病人ID修改失败!"), out.message, out.detail);
      return;
    }
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("病人ID修改失败!"), QStringLiteral("病人ID修改失败!"), e.text());
    return;
  }
  ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("病人ID修改成功"), BoxInfo);
}

}  // namespace his::patients
