/*
 * Two modal dialogs correct a stay that has already been registered. The first searches stays,
 * lists them in model_ and writes a new inpatient number for the current row; the second replaces
 * the admitting doctor. A search fills the model, whose reset signal enables the save and doctor
 * buttons. Saving asks CheckRenumber first and calls RenumberStay when the answer allows it. The
 * stay passes to the doctor dialog through AdmittingDoctorStayId, which has to be set before that
 * dialog is constructed, because its constructor copies the value.
 */
#include "patients/stay_number_form.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/messages/messages.h"
#include "core/session/data_module.h"
#include "core/widgets/input_controls.h"
#include "core/widgets/lookup_edit.h"
#include "insurance/devices/card_reading_service.h"
#include "patients/desk_widgets.h"
#include "patients/stay_corrections_service.h"

namespace his::patients {

namespace {

// Title and field of the grid columns. The stay's key ZYID00 has no column, yet btnSaveClick and
// sbtnXGSZYSClick read it from the records, so the search has to deliver it all the same.
const QList<RecordListColumn> kStayColumns = {
    {"病案号", "MRN000"},   {"住院号", "ZYH000"},   {"姓名", "XM0000"},     {"性别", "XB0000"},
    {"出生日期", "CSRQ00"}, {"费别名称", "FBMC00"}, {"证件编号", "BRZJBH"}, {"医保住院号", "YBZYH0"},
};


}  // namespace

// One value for the whole program, 0 until an opener assigns through the returned reference. A
// dialog already constructed keeps its own copy, so a later assignment does not move it to another
// stay.
qint64& AdmittingDoctorStayId() {
  static qint64 stay = 0;
  return stay;
}

// ---------------------------------------------------------------- TfrmZYSF_ZYHEDIT

TfrmZYSF_ZYHEDIT::TfrmZYSF_ZYHEDIT(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmZYSF_ZYHEDIT"));
  setWindowTitle(QStringLiteral("住院病人住院号修改"));
  auto* root = new QVBoxLayout(this);
  auto* search = new QGroupBox(QStringLiteral("查询在院病人信息"), this);
  auto* grid = new QGridLayout(search);
  edICKH00 = NamedEdit(search, "edICKH00");
  edICKH00->setReadOnly(true);
  SpeedButton1 = NamedButton(search, "SpeedButton1", "读卡(&R)");
  edMRN000 = NamedEdit(search, "edMRN000");
  edBRXM00 = NamedEdit(search, "edBRXM00");
  edBRXB00 = new QComboBox(search);
  edBRXB00->setObjectName(QStringLiteral("edBRXB00"));
  edBRXB00->addItems({QString(), QStringLiteral("男"), QStringLiteral("女")});
  edZYH000 = NamedEdit(search, "edZYH000");
  BtnQuery = NamedButton(search, "BtnQuery", "查询(&U)");
  grid->addWidget(new QLabel(QStringLiteral("就诊卡号"), search), 0, 0);
  grid->addWidget(edICKH00, 0, 1);
  grid->addWidget(SpeedButton1, 0, 2);
  grid->addWidget(new QLabel(QStringLiteral("病 案 号"), search), 0, 3);
  grid->addWidget(edMRN000, 0, 4);
  grid->addWidget(new QLabel(QStringLiteral("姓  名"), search), 1, 0);
  grid->addWidget(edBRXM00, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("性 别"), search), 1, 3);
  grid->addWidget(edBRXB00, 1, 4);
  grid->addWidget(new QLabel(QStringLiteral("住院号"), search), 2, 0);
  grid->addWidget(edZYH000, 2, 1);
  grid->addWidget(BtnQuery, 2, 4);
  root->addWidget(search);

  model_ = new RecordListModel(kStayColumns, this);
  DBGrid1 = NewRecordGrid(this, "DBGrid1", model_);
  root->addWidget(DBGrid1, 1);

  auto* bottom = new QHBoxLayout;
  newzyh = NamedEdit(this, "newzyh");
  SpeedButton2 = NamedButton(this, "SpeedButton2", "新住院号(&N)");
  sbtnXGSZYS = NamedButton(this, "sbtnXGSZYS", "修改收治医生(&G)");
  BtnSave = NamedButton(this, "BtnSave", "保存(&S)");
  BtnCancel = NamedButton(this, "BtnCancel", "取消(&C)");
  // QDialog makes its push buttons auto-default, so Enter would press one of them; switched off
  // because Enter moves the focus in this form.
  for (QPushButton* b : {SpeedButton2, sbtnXGSZYS, BtnSave, BtnCancel}) b->setAutoDefault(false);
  bottom->addWidget(SpeedButton2);
  bottom->addWidget(newzyh);
  bottom->addStretch();
  bottom->addWidget(sbtnXGSZYS);
  bottom->addWidget(BtnSave);
  bottom->addWidget(BtnCancel);
  root->addLayout(bottom);
  sbtnXGSZYS->setEnabled(false);
  BtnSave->setEnabled(false);
  for (QPushButton* b : {SpeedButton1, BtnQuery}) b->setAutoDefault(false);

  connect(SpeedButton1, &QPushButton::clicked, this, &TfrmZYSF_ZYHEDIT::SpeedButton1Click);
  connect(BtnQuery, &QPushButton::clicked, this, &TfrmZYSF_ZYHEDIT::BtnQueryClick);
  // This button hands out no number; it puts the cursor where the user types one.
  connect(SpeedButton2, &QPushButton::clicked, this, [this] { newzyh->setFocus(); });
  connect(BtnSave, &QPushButton::clicked, this, &TfrmZYSF_ZYHEDIT::btnSaveClick);
  connect(sbtnXGSZYS, &QPushButton::clicked, this, &TfrmZYSF_ZYHEDIT::sbtnXGSZYSClick);
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  // The buttons follow the model instead of the search, so a reload with no rows turns them off
  // again.
  connect(model_, &QAbstractItemModel::modelReset, this, &TfrmZYSF_ZYHEDIT::srcGetBRXX00DataChange);
  for (QWidget* w : std::initializer_list<QWidget*>{edICKH00, edMRN000, edBRXM00, edBRXB00, edZYH000, newzyh})
    w->installEventFilter(this);
}

// Resolved at each call, so setDatabase also works after construction; null means the session's
// connection.
Database& TfrmZYSF_ZYHEDIT::database() const { return db_ ? *db_ : HisDb(); }

void TfrmZYSF_ZYHEDIT::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Qt sends a show event each time the dialog is shown again; the guard keeps a later one from
  // clearing a number already typed.
  if (shownOnce_) return;
  shownOnce_ = true;
  SetupCardNoEdit(SpeedButton1, edICKH00);
  newzyh->clear();
}

bool TfrmZYSF_ZYHEDIT::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  const int key = static_cast<QKeyEvent*>(event)->key();
  // The card box sees the key before the Enter rule, so a key CardBoxKey handles moves no focus
  // here.
  if (watched == edICKH00 && CardBoxKey(edICKH00, key)) return true;
  if (IsEnterKey(key)) {
    MoveFocusInForm(this, false);
    return true;
  }
  return false;
}

void TfrmZYSF_ZYHEDIT::SpeedButton1Click() {
  const QString card = cardReader_ ? cardReader_() : insurance::ReadPatientCard(QStringLiteral("1"));
  edICKH00->setText(card.trimmed());
  // A blank read empties the card box, so an earlier card does not stay in it, but starts no
  // search.
  if (!card.trimmed().isEmpty()) SearchStays();
}

void TfrmZYSF_ZYHEDIT::BtnQueryClick() { SearchStays(); }

void TfrmZYSF_ZYHEDIT::SearchStays() {
  StaySearch s;
  s.cardNo = edICKH00->text();
  s.recordNo = edMRN000->text();
  s.name = edBRXM00->text();
  s.sex = edBRXB00->currentText();
  s.inpatientNo = edZYH000->text();
  PickRows rows;
  try {
    // Qualified because the member of the same name hides the free function; unqualified, the call
    // would not compile.
    rows = patients::SearchStays(database(), s);
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("查询在院病人信息失败!"), e.text());
    return;
  }
  // Set before the count is tested, so a search without a match also removes the old rows.
  model_->setRecords(std::move(rows));
  if (model_->rowCount() == 0) {
    ShowCaptionedBox(QStringLiteral("信息提示"), QStringLiteral("没有满足条件的住院病人信息!"), BoxInfo);
    edICKH00->setFocus();
    return;
  }
  DBGrid1->selectRow(0);
  newzyh->setFocus();
}

void TfrmZYSF_ZYHEDIT::srcGetBRXX00DataChange() {
  const bool any = model_->rowCount() > 0;
  BtnSave->setEnabled(any);
  sbtnXGSZYS->setEnabled(any);
}

int TfrmZYSF_ZYHEDIT::currentRow() const {
  const QModelIndex i = DBGrid1->currentIndex();
  // Maps the grid's current row through sourceRow to an index into records(). With no current cell
  // it falls back to record 0, and to -1 when the list is empty.
  return i.isValid() ? model_->sourceRow(i.row()) : (model_->rowCount() > 0 ? 0 : -1);
}

void TfrmZYSF_ZYHEDIT::btnSaveClick() {
  const QString number = newzyh->text().trimmed();
  if (number.isEmpty()) {
    ShowCaptionedBox(QStringLiteral("信息提示"), QStringLiteral("请先输入病人的新住院号!"), BoxInfo);
    newzyh->setFocus();
    return;
  }
  const int row = currentRow();
  if (row < 0) {
    ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("没有可修改的病人信息,请重新选择病人!"), BoxInfo);
    BtnQuery->setFocus();
    return;
  }
  const qint64 stay = model_->records().value(row, "ZYID00").toLongLong();
  // Read before the write: the old number goes into the check and into the success message.
  const QString old = model_->records().value(row, "ZYH000").toString().trimmed();
  try {
    const RenumberQuestion q = CheckRenumber(database(), stay, old, number);
    // Go and a confirmed AskSamePatient lead on to the write; the other answers return with the
    // dialog open and nothing written.
    switch (q.check) {
      case RenumberCheck::Go: break;
      // An empty number was refused with a message above, so nothing is shown.
      case RenumberCheck::Blank: return;
      case RenumberCheck::SameNumber:
        ShowCaptionedBox(QStringLiteral("提示"),
                         QStringLiteral("该病人的住院号已是正确的,请重新输入该病人新的住院号!"), BoxInfo);
        newzyh->setFocus();
        return;
      case RenumberCheck::OtherPatient:
        ShowCaptionedBox(QStringLiteral("提示"), OtherPatientNumberText(number, q.holder), BoxWarning);
        newzyh->setFocus();
        return;
      case RenumberCheck::AskSamePatient:
        if (!AskYesNo(QStringLiteral("已存在该住院号病人：") + q.holder + QStringLiteral("请核对！是否继续保存？"),
                      QStringLiteral("提示"))) {
          newzyh->setFocus();
          return;
        }
        break;
    }
    // Failure comes back in two ways, as an outcome that is not ok or as a DbError; both keep the
    // dialog open for another try.
    const CorrectionOutcome out = RenumberStay(database(), stay, number);
    if (!out.ok()) {
      ShowMessageDialog(QStringLiteral("操作失败"), out.message, out.detail);
      return;
    }
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("住院号修改失败!"), e.text());
    return;
  }
  ShowCaptionedBox(QStringLiteral("修改成功"), QStringLiteral("恭喜,在院病人") + old + QStringLiteral("的住院号修改成功!"),
                   BoxInfo);
  accept();
}

void TfrmZYSF_ZYHEDIT::sbtnXGSZYSClick() {
  const int row = currentRow();
  if (row < 0) return;
  AdmittingDoctorStayId() = model_->records().value(row, "ZYID00").toLongLong();
  TfrmZYSF_SZYSEDIT dialog(this);
  dialog.setDatabase(db_);
  dialog.exec();
}

// ---------------------------------------------------------------- TfrmZYSF_SZYSEDIT

TfrmZYSF_SZYSEDIT::TfrmZYSF_SZYSEDIT(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmZYSF_SZYSEDIT"));
  setWindowTitle(QStringLiteral("修改收治医生"));
  auto* grid = new QGridLayout(this);
  old_SZYSXM = NamedEdit(this, "old_SZYSXM");
  old_SZYSXM->setReadOnly(true);
  edSZYSXM = new TInputEditBDE(this);
  edSZYSXM->setObjectName(QStringLiteral("edSZYSXM"));
  // A callback rather than a fixed connection, because setDatabase is called after this
  // constructor has run.
  edSZYSXM->setDatabaseSource([this]() -> Database& { return database(); });
  // Each column takes four strings: field, title, width and whether it is shown. The employee
  // number is the sixth column, of width 0 and hidden, which puts it at index 5 of ResultFields,
  // where BtnConfirmClick reads it.
  edSZYSXM->QueryOption =
      TQueryOption::Over("VW_ZY_YSXX00",
                         {"ZWXM00", "姓名", "70", "是", "XKH000", "胸卡号", "60", "是", "PYSM00", "拼音编码", "60",
                          "是", "WBSM00", "五笔编码", "60", "是", "BMMC00", "所在部门", "90", "是", "YGBH00",
                          "员工编号", "0", "否"},
                         "XKH000", "ZWXM00", "PYSM00", "WBSM00");
  edSZYSXM_ID = NamedEdit(this, "edSZYSXM_ID");
  edSZYSXM_ID->hide();
  BtnConfirm = NamedButton(this, "BtnConfirm", "确定(&Q)");
  BtnExit = NamedButton(this, "BtnExit", "取消(&X)");
  BtnConfirm->setEnabled(false);
  BtnConfirm->setAutoDefault(false);
  BtnExit->setAutoDefault(false);
  grid->addWidget(new QLabel(QStringLiteral("原收治医生："), this), 0, 0);
  grid->addWidget(old_SZYSXM, 0, 1, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("新收治医生："), this), 1, 0);
  grid->addWidget(edSZYSXM, 1, 1, 1, 2);
  grid->addWidget(BtnConfirm, 2, 1);
  grid->addWidget(BtnExit, 2, 2);
  // Any text that is not blank enables the button; whether it stands for a doctor is decided in
  // BtnConfirmClick.
  connect(edSZYSXM, &QLineEdit::textChanged, this,
          [this] { BtnConfirm->setEnabled(!edSZYSXM->text().trimmed().isEmpty()); });
  connect(BtnConfirm, &QPushButton::clicked, this, &TfrmZYSF_SZYSEDIT::BtnConfirmClick);
  connect(BtnExit, &QPushButton::clicked, this, &QDialog::reject);
  edSZYSXM->installEventFilter(this);
  stayId_ = AdmittingDoctorStayId();
}

Database& TfrmZYSF_SZYSEDIT::database() const { return db_ ? *db_ : HisDb(); }

void TfrmZYSF_SZYSEDIT::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormShow();
}

void TfrmZYSF_SZYSEDIT::FormShow() {
  ApplySessionLookupDefaults(this);
  try {
    const StayDoctor d = CurrentAdmittingDoctor(database(), stayId_);
    oldDoctor_ = d.id;
    old_SZYSXM->setText(d.name);
  } catch (const DbError&) {
    // A failed read leaves the old doctor blank and sets 0, which no accepted choice can equal, so
    // a new doctor can still be entered.
    oldDoctor_ = 0;
    old_SZYSXM->clear();
  }
  edSZYSXM->setFocus();
}

bool TfrmZYSF_SZYSEDIT::eventFilter(QObject* watched, QEvent* event) {
  // Enter moves on to the confirm button once there is text; the event itself is still passed on.
  if (watched == edSZYSXM && event->type() == QEvent::KeyPress && IsEnterKey(static_cast<QKeyEvent*>(event)->key()) &&
      BtnConfirm->isEnabled())
    BtnConfirm->setFocus();
  return QDialog::eventFilter(watched, event);
}

void TfrmZYSF_SZYSEDIT::BtnConfirmClick() {
  if (edSZYSXM->text().trimmed().isEmpty()) {
    ShowCaptionedBox(QStringLiteral("警告"), QStringLiteral("请输入新的收治医生！"), BoxWarning);
    return;
  }
  if (edSZYSXM->ResultFields.size() > 5) edSZYSXM_ID->setText(edSZYSXM->ResultFields.at(5));
  bool chosen = false;
  // toInt gives 0 and clears chosen for blank or non-numeric text, so such input ends in the
  // warning below.
  const int doctor = edSZYSXM_ID->text().trimmed().toInt(&chosen);
  // A name typed without choosing a row names no doctor: nothing is written.
  if (!chosen || doctor <= 0) {
    ShowCaptionedBox(QStringLiteral("警告"), QStringLiteral("请从医生列表中选择新的收治医生！"), BoxWarning);
    edSZYSXM->setFocus();
    return;
  }
  if (doctor == oldDoctor_) {
    ShowCaptionedBox(QStringLiteral("警告"), QStringLiteral("输入的新收治医生与原来是同一个医生！"), BoxWarning);
    edSZYSXM->setFocus();
    return;
  }
  try {
    ChangeAdmittingDoctor(database(), stayId_, doctor);
    ShowCaptionedBox(QStringLiteral("成功"), QStringLiteral("修改成功！"), BoxPlain);
  } catch (const DbError&) {
    ShowCaptionedBox(QStringLiteral("失败"), QStringLiteral("修改失败，请与系统管理员联系"), BoxError);
  }
  accept();
}

}  // namespace his::patients
