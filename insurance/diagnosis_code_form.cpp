/*
 * Lets the user replace an old diagnosis with one picked from a lookup, and settles a stay's
 * default disease code around that dialog. GetYBDefaultDiseaseCode takes a decision from
 * DecideYBDefaultDiseaseCode, then shows the dialog, puts the delivery question or returns the
 * decided code. Inside the dialog the row chosen in the lookup fills both new fields through
 * LookupLeft, while the event filter turns Enter into a step to the next control.
 */
#include "insurance/diagnosis_code_form.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/data_module.h"
#include "core/widgets/lookup_edit.h"
#include "insurance/default_disease_service.h"
#include "insurance/yb_session.h"

namespace his::insurance {

TFrmInputDialog_ZDBM::TFrmInputDialog_ZDBM(QWidget* parent) : QDialog(parent) {
  setWindowTitle("诊断输入框");
  ed_zdbm00_ord = new QLineEdit(this);
  ed_zdmc00_ord = new QLineEdit(this);
  ed_zdbm00_ord->setReadOnly(true);
  ed_zdmc00_ord->setReadOnly(true);
  ed_zdbm00_new = new TInputEditBDE(this);
  ed_zdmc00_new = new QLineEdit(this);
  TQueryOption& o = ed_zdbm00_new->QueryOption;
  o.TableName = "vw_zs_icd900";
  o.FieldNumber = 4;
  // Four entries describe each column. The column order matters: LookupLeft reads the chosen row
  // by position, the name at 0 and the code at 1.
  o.FieldList = {"JBMC00", "名称", "150", "是", "ICD900", "编码", "100", "是",
                 "PYSM00", "拼音编码", "100", "是", "WBSM00", "五笔编码", "100", "是"};
  o.InputFieldBM = "ICD900";
  o.InputFieldMC = "JBMC00";
  o.InputFieldPYM = "PYSM00";
  o.InputFieldWBM = "WBSM00";
  auto* oldBox = new QGroupBox("旧诊断编码和名称", this);
  auto* oldGrid = new QGridLayout(oldBox);
  oldGrid->addWidget(new QLabel("诊断编码", oldBox), 0, 0);
  oldGrid->addWidget(ed_zdbm00_ord, 0, 1);
  oldGrid->addWidget(new QLabel("诊断名称", oldBox), 1, 0);
  oldGrid->addWidget(ed_zdmc00_ord, 1, 1);
  auto* newBox = new QGroupBox("新诊断编码和名称", this);
  auto* newGrid = new QGridLayout(newBox);
  newGrid->addWidget(new QLabel("诊断编码", newBox), 0, 0);
  newGrid->addWidget(ed_zdbm00_new, 0, 1);
  newGrid->addWidget(new QLabel("诊断名称", newBox), 1, 0);
  newGrid->addWidget(ed_zdmc00_new, 1, 1);
  btnOK = new QPushButton("确定(&Q)", this);
  btnCancel = new QPushButton("取消(&C)", this);
  auto* grid = new QGridLayout(this);
  grid->addWidget(oldBox, 0, 0, 1, 2);
  grid->addWidget(newBox, 1, 0, 1, 2);
  grid->addWidget(btnOK, 2, 0);
  grid->addWidget(btnCancel, 2, 1);
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  // Qt emits editingFinished on Enter and on loss of focus, so LookupLeft can run more than once
  // for one entry.
  connect(ed_zdbm00_new, &QLineEdit::editingFinished, this, &TFrmInputDialog_ZDBM::LookupLeft);
  ed_zdbm00_new->installEventFilter(this);
  ed_zdmc00_new->installEventFilter(this);
}

void TFrmInputDialog_ZDBM::SetOldCode(const QString& code) { ed_zdbm00_ord->setText(code); }
void TFrmInputDialog_ZDBM::SetOldName(const QString& name) { ed_zdmc00_ord->setText(name); }

QString TFrmInputDialog_ZDBM::NewCode() const {
  // Until accept() has run, result() is not Accepted, so text still being edited is not handed
  // out.
  return result() == QDialog::Accepted ? ed_zdbm00_new->text() : QString();
}

void TFrmInputDialog_ZDBM::LookupLeft() {
  const QStringList& row = ed_zdbm00_new->ResultFields;
  // Typed text without a chosen row is dropped together with the name, so code and name stay a
  // pair.
  if (row.isEmpty()) {
    ed_zdbm00_new->clear();
    ed_zdmc00_new->clear();
    return;
  }
  ed_zdbm00_new->setText(row.value(1));
  ed_zdmc00_new->setText(row.value(0));
}

void TFrmInputDialog_ZDBM::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A row limit of zero or less in the parameters becomes 30.
  ApplyLookupDefaults(this, Params().LookupCodeKind, Params().LookupRowLimit > 0 ? Params().LookupRowLimit : 30,
                      pvXHPP);
  ed_zdbm00_new->setFocus();
}

bool TFrmInputDialog_ZDBM::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      if (watched == ed_zdbm00_new) {
        ed_zdmc00_new->setFocus();
        return false;  // the lookup takes its row first
      }
      if (watched == ed_zdmc00_new) {
        btnOK->setFocus();
        // Swallowing the key keeps Enter from reaching the dialog, which would press its default
        // button. The user needs a second Enter, now on OK.
        return true;
      }
    }
  }
  return QDialog::eventFilter(watched, event);
}

QString GetYBDefaultDiseaseCode(qint64 patientId, qint64 stayId) {
  const DefaultDiseaseDecision d = DecideYBDefaultDiseaseCode(HisDb(), SessionYBSettings(), patientId, stayId);
  // The diagnosis dialog takes precedence over the delivery question; d.code counts only when
  // neither is asked for.
  if (d.askDiagnosis) {
    TFrmInputDialog_ZDBM dialog;
    dialog.SetOldCode(d.oldCode);
    dialog.SetOldName(d.oldName);
    dialog.exec();
    // Read while the dialog still exists; a cancelled dialog yields an empty code, not d.oldCode.
    return dialog.NewCode();
  }
  if (d.askDelivery) return AskYesNo(DeliveryQuestion(), "提示") ? kNormalDeliveryCode : kOtherDeliveryCode;
  return d.code;
}

}  // namespace his::insurance
