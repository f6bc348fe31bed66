/*
 * Collects what is needed to place a patient in a ward: bed, three doctors, department, nursing
 * level and admission diagnosis. Settings are read on construction, and the lists are filled at
 * the first show, so the caller sets the ward number and bed filter before that. Lookups keep the
 * chosen row beside their text, and both must be present to count as a choice. Confirming checks
 * the fields and copies them into the Szys members for the caller; rejecting resets the bed and
 * doctor numbers.
 */
#include "patients/ward_admission_form.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/messages/messages.h"
#include "core/session/data_module.h"
#include "core/widgets/input_controls.h"
#include "core/widgets/lookup_edit.h"
#include "core/widgets/mnemonics.h"
#include "core/widgets/lookup_popup.h"

namespace his::patients {

namespace {

// Position of the doctor's number and of the resident's department in a
// doctor lookup's row.
constexpr int kDoctorNumber = 4;
// Positions count fields, not strings: DoctorLookup gives four strings per field, so the number is
// the fifth field at index 4 and the department, when asked for, the sixth at index 5.
constexpr int kResidentDept = 5;

TInputEditBDE* Lookup(QWidget* parent, const char* name, const QString& table, const QStringList& fields,
                      const QString& code, const QString& nameField, const QString& pinyin, const QString& wubi) {
  auto* e = new TInputEditBDE(parent);
  e->setObjectName(QString::fromLatin1(name));
  e->QueryOption = TQueryOption::Over(table, fields, code, nameField, pinyin, wubi);
  e->QueryOption.RecordNumber = 30;
  return e;
}

TInputEditBDE* DoctorLookup(QWidget* parent, const char* name, const QString& view, bool withDept) {
  QStringList fields = {"ZWXM00", "医生姓名", "90", "是", "XKH000", "胸卡号", "70", "是",
                        "PYSM00", "拼音首码", "70", "是", "WBSM00", "五笔首码", "70", "是",
                        "YGBH00", "编号", "0", "否"};
  // Must stay last, so that the positions before it are the same with and without the department.
  if (withDept) fields << "BMBH00" << "科室" << "0" << "否";
  return Lookup(parent, name, view, fields, "XKH000", "ZWXM00", "PYSM00", "WBSM00");
}

// Text typed without picking a row does not count, nor does a row whose text has been emptied.
bool Chosen(const TInputEditBDE* e) { return !e->text().trimmed().isEmpty() && !e->ResultFields.isEmpty(); }

// Gives 0 when no doctor is chosen, and also when the number's text does not convert.
qint64 DoctorOf(const TInputEditBDE* e) { return Chosen(e) ? e->ResultFields.value(kDoctorNumber).trimmed().toLongLong() : 0; }

void Fill(TExpandComboBox* box, const QList<CodeChoice>& choices) {
  box->clear();
  QStringList values;
  for (const CodeChoice& c : choices) {
    box->addItem(c.name);
    values << c.value;
  }
  // The values run parallel to the names added above, so an index in one list is the same entry in
  // the other.
  box->setValues(values);
  box->setCurrentIndex(-1);
}

}  // namespace

TfrmBQ_Szys::TfrmBQ_Szys(QWidget* parent, Database* db) : QDialog(parent), db_(db) {
  setObjectName(QStringLiteral("frmBQ_Szys"));
  setWindowTitle(QStringLiteral("填写病人入住病区信息"));
  InpEdtCh = Lookup(this, "InpEdtCh", QStringLiteral("VW_BM_CWK000"),
                    {"CH0000", "床号", "70", "是", "FJH000", "房间号", "60", "是", "CWDJMC", "床位等级", "80", "是",
                     "CWF000", "床位费", "60", "是", "CWYJ00", "押金", "60", "是"},
                    "CH0000", "CH0000", "CH0000", "CH0000");
  InpEdtZyys = DoctorLookup(this, "InpEdtZyys", QStringLiteral("VW_BQ_ZYYS00"), true);
  InpEdtZzys = DoctorLookup(this, "InpEdtZzys", QStringLiteral("VW_BQ_CFYS00"), false);
  InpEdtZrys = DoctorLookup(this, "InpEdtZrys", QStringLiteral("VW_BQ_CFYS00"), false);
  ECmbSZKS = new TExpandComboBox(this);
  ECmbSZKS->setObjectName(QStringLiteral("ECmbSZKS"));
  ECmbHLJB = new TExpandComboBox(this);
  ECmbHLJB->setObjectName(QStringLiteral("ECmbHLJB"));
  EdtZdm000 = new QLineEdit(this);
  EdtZdm000->setObjectName(QStringLiteral("EdtZdm000"));
  IedtZDM000 = Lookup(this, "IedtZDM000", QStringLiteral("XT_ICD900"),
                      {"JBMC00", "疾病名称", "160", "是", "ICD900", "ICD9码", "80", "是", "PYSM00", "拼音首码", "70", "是",
                       "WBSM00", "五笔首码", "70", "是"},
                      "ICD900", "JBMC00", "PYSM00", "WBSM00");
  // Hidden until a space is pressed in the plain diagnosis field, which it then covers.
  IedtZDM000->hide();
  BtnConfirm = new QPushButton(QStringLiteral("确定(&Q)"), this);
  BtnConfirm->setObjectName(QStringLiteral("BtnConfirm"));
  BtnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
  BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
  for (QPushButton* b : {BtnConfirm, BtnCancel}) b->setAutoDefault(false);

  auto* grid = new QGridLayout;
  auto row = [&](int r, const QString& caption, QWidget* w) {
    auto* l = new QLabel(caption, this);
    l->setBuddy(w);
    grid->addWidget(l, r, 0);
    grid->addWidget(w, r, 1);
    return l;
  };
  row(0, QStringLiteral("拟用床号:"), InpEdtCh);
  row(1, QStringLiteral("住院医生:"), InpEdtZyys);
  row(2, QStringLiteral("主治医生:"), InpEdtZzys);
  row(3, QStringLiteral("正付主任医生:"), InpEdtZrys);
  row(4, QStringLiteral("所在科室:"), ECmbSZKS);
  row(5, QStringLiteral("护 理 级 别:"), ECmbHLJB);
  LblZdm000 = row(6, QStringLiteral("入院诊断:"), EdtZdm000);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BtnConfirm);
  buttons->addWidget(BtnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(buttons);

  FormKey1 = new TFormKey(this);
  FormKey1->Active = true;
  // Its own Alt letters (确定(&Q), 取消(&C)) work wherever the focus is in it.
  KeepOwnMnemonics(this);

  connect(BtnConfirm, &QPushButton::clicked, this, &TfrmBQ_Szys::BtnConfirmClick);
  connect(BtnCancel, &QPushButton::clicked, this, &TfrmBQ_Szys::reject);
  // A text emptied forgets the row chosen before it.
  for (TInputEditBDE* e : {InpEdtCh, InpEdtZyys, InpEdtZzys, InpEdtZrys})
    connect(e, &QLineEdit::textChanged, this, [e](const QString& t) {
      if (t.isEmpty()) e->ResultFields.clear();
    });
  // Runs on each change of the text, so the department is dropped as soon as the resident is
  // emptied.
  connect(InpEdtZyys, &QLineEdit::textChanged, this, [this] { FollowResident(); });
  EdtZdm000->installEventFilter(this);
  IedtZDM000->installEventFilter(this);

  // FormCreate: the settings, read once.
  try {
    settings_ = LoadWardAdmissionSettings(database());
  } catch (const DbError& e) {
    ShowDbError(windowTitle(), QStringLiteral("读取参数失败"), e.text());
  }
  // When the department follows the resident it is not open to choice by hand.
  ECmbSZKS->setEnabled(!settings_.departmentFollowsResident);
}

Database& TfrmBQ_Szys::database() const { return db_ ? *db_ : HisDb(); }

void TfrmBQ_Szys::SetBedFilter(int ward) {
  // Offers only beds of the given ward whose state is "0"; both values are bound.
  InpEdtCh->QueryOption.FilterStr = QStringLiteral("BQH000 = :lvBQH000 and CWZT00 = :lvCWZT00");
  InpEdtCh->QueryOption.FilterBinds = {{":lvBQH000", ward}, {":lvCWZT00", QStringLiteral("0")}};
}

void TfrmBQ_Szys::Preset(TInputEditBDE* lookup, const QStringList& row) {
  // The row goes in before the text, because the change signal sent by setText leads to
  // FollowResident, which reads it.
  lookup->ResultFields = row;
  lookup->setText(row.value(0));
  // setText of the same text sends no change: the resident's department follows still.
  if (lookup == InpEdtZyys) FollowResident();
}

void TfrmBQ_Szys::FollowResident() {
  if (!settings_.departmentFollowsResident) return;
  // Without a chosen resident the department is emptied too, so none is left from an earlier
  // choice.
  if (!Chosen(InpEdtZyys)) {
    ECmbSZKS->setCurrentIndex(-1);
    return;
  }
  // Nothing is chosen when the resident's department is none of the ward's.
  ECmbSZKS->setCurrentIndex(int(ECmbSZKS->Values.indexOf(InpEdtZyys->ResultFields.value(kResidentDept).trimmed())));
}

void TfrmBQ_Szys::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A dialog can be shown again after hiding; filling the lists a second time would clear the
  // chosen department and nursing level.
  if (shown_) return;
  shown_ = true;
  for (TInputEditBDE* e : findChildren<TInputEditBDE*>()) TakeSessionLookupDefaults(e);
  LblZdm000->setVisible(settings_.diagnosisShown);
  EdtZdm000->setVisible(settings_.diagnosisShown);
  try {
    Fill(ECmbHLJB, LoadNursingLevels(database()));
    // A ward number that is not numeric converts to 0. The departments must be loaded before
    // FollowResident below, since a resident preset before the show had no list to be found in.
    Fill(ECmbSZKS, LoadWardDepartments(database(), WardNo.trimmed().toInt()));
  } catch (const DbError& e) {
    ShowDbError(windowTitle(), QStringLiteral("读取科室和护理级别失败"), e.text());
  }
  // No department is chosen beforehand, unless it follows a resident given already.
  FollowResident();
  InpEdtZyys->setFocus();
}

// Lays the lookup exactly over the plain field and starts it with the text already there, or a
// single blank when that is empty; the blank is trimmed off when the text is taken back.
void TfrmBQ_Szys::ShowDiagnosisLookup() {
  IedtZDM000->setGeometry(EdtZdm000->geometry());
  IedtZDM000->ResultFields.clear();
  IedtZDM000->setText(EdtZdm000->text().isEmpty() ? QStringLiteral(" ") : EdtZdm000->text());
  IedtZDM000->show();
  IedtZDM000->raise();
  IedtZDM000->setFocus();
  // Leaves the cursor at the end with nothing selected, so further typing extends the text and
  // does not replace it.
  IedtZDM000->deselect();
  IedtZDM000->end(false);
}

bool TfrmBQ_Szys::eventFilter(QObject* watched, QEvent* event) {
  if (watched == EdtZdm000 && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
    ShowDiagnosisLookup();
    return true;
  }
  // The visibility test keeps a focus loss caused by hiding the lookup from being handled a second
  // time.
  if (watched == IedtZDM000 && event->type() == QEvent::FocusOut && IedtZDM000->isVisible()) {
    const Qt::FocusReason r = static_cast<QFocusEvent*>(event)->reason();
    // Opening the lookup's popup or switching to another window also takes the focus, but the
    // entry is not finished then, so the lookup stays.
    if (r != Qt::PopupFocusReason && r != Qt::ActiveWindowFocusReason) {
      IedtZDM000->hide();
      EdtZdm000->setText(IedtZDM000->text().trimmed());
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TfrmBQ_Szys::BtnConfirmClick() {
  // Fields are checked from the top and the first failure ends the click with the focus on the
  // field to correct; no result member has been touched by then.
  if (!Chosen(InpEdtCh)) {
    ShowWarningBox(QStringLiteral("病人的床号不能为空"));
    InpEdtCh->setFocus();
    return;
  }
  if (!Chosen(InpEdtZyys)) {
    ShowWarningBox(QStringLiteral("住院医生不能为空"));
    InpEdtZyys->setFocus();
    return;
  }
  if (ECmbSZKS->currentValue().isEmpty()) {
    // The department box is disabled in this mode, so the focus goes to the resident, whose choice
    // decides the department.
    if (settings_.departmentFollowsResident) {
      ShowWarningBox(QStringLiteral("所在科室不能为空,住院医生所在科室不在此病区!"));
      InpEdtZyys->setFocus();
    } else {
      ShowWarningBox(QStringLiteral("所在科室不能为空!"));
      ECmbSZKS->setFocus();
    }
    return;
  }
  if (settings_.diagnosisRequired && EdtZdm000->text().trimmed().isEmpty()) {
    ShowWarningBox(QStringLiteral("入院诊断不能为空!"));
    EdtZdm000->setFocus();
    return;
  }
  SzysDeptNo = ECmbSZKS->currentValue().toLongLong();
  // Reset first, so a level from an earlier confirmation cannot remain. No value means none was
  // chosen, which is allowed.
  SzysNursingLevel.reset();
  if (!ECmbHLJB->currentValue().isEmpty()) SzysNursingLevel = ECmbHLJB->currentValue().toLongLong();
  SzysResidentNo = DoctorOf(InpEdtZyys);
  // The director and the attending doctor are optional and become 0 when not chosen, unlike the -1
  // that a cancelled dialog leaves.
  SzysDirectorNo = DoctorOf(InpEdtZrys);
  SzysAttendingNo = DoctorOf(InpEdtZzys);
  SzysBedNo = InpEdtCh->ResultFields.value(0).trimmed();
  SzysDiagnosis = EdtZdm000->text().trimmed();
  accept();
}

// The Cancel button and the Escape key both end here, as QDialog sends Escape to reject.
void TfrmBQ_Szys::reject() {
  for (TInputEditBDE* e : {InpEdtCh, InpEdtZyys, InpEdtZzys, InpEdtZrys}) e->ResultFields.clear();
  // Marks all three doctors as cancelled. Department, nursing level and diagnosis keep their
  // values, so a caller must look at the dialog's result before reading them.
  SzysResidentNo = SzysAttendingNo = SzysDirectorNo = -1;
  SzysBedNo.clear();
  QDialog::reject();
}

}  // namespace his::patients
