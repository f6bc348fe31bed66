/*
 * Two windows over the admission records: an editor for one stay's admission data, and a list that
 * searches stays, accepts or cancels reservations, opens the editor and reprints wristbands. The
 * list runs its search again after a change, and its buttons follow the current row. The editor is
 * used in a fixed order: set the database, LoadStay, then show. LoadStay fills the boxes with the
 * change handlers silenced, and confirming checks the doctors, ward, department and bed before the
 * record is saved. Queries and writes go through free functions, and their database errors are
 * shown here.
 */
#include "patients/admission_records_form.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "core/base/text_helpers.h"
#include "core/devices/print_routines.h"
#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"
#include "core/widgets/input_controls.h"
#include "core/widgets/lookup_edit.h"
#include "insurance/devices/card_reading_service.h"
#include "insurance/yb_rules_service.h"
#include "patients/desk_widgets.h"

namespace his::patients {

namespace {

const QList<RecordListColumn> kColumns = {
    {"住院号", "ZYH000"},   {"病案号", "MRN000"},   {"姓名", "XM0000"},     {"性别", "XB0000"},  {"入院日期", "RYRQ00"},
    {"入院时间", "RYSJ00"}, {"入院科室", "DQKSMC"}, {"入院病区", "DQBQMC"}, {"床位号", "RYCWH0"},
};

// The database is passed as a function, so the box can ask for the connection when it needs it,
// and a setDatabase call made after the constructor still takes effect.
TInputEditBDE* Lookup(QWidget* parent, const char* name, std::function<Database&()> db, TQueryOption option) {
  auto* e = new TInputEditBDE(parent);
  e->setObjectName(QString::fromLatin1(name));
  e->setDatabaseSource(std::move(db));
  e->QueryOption = std::move(option);
  return e;
}

// The column order is relied on: TakeDoctors reads the name, ZWXM00, at index 0 and the staff
// number, YGBH00, at index 5. New columns belong at the end.
TQueryOption DoctorOption() {
  return TQueryOption::Over("VW_ZY_YSXX00",
                            {"ZWXM00", "姓名", "70", "是", "XKH000", "胸卡号", "60", "是", "PYSM00", "拼音编码", "60", "是",
                             "WBSM00", "五笔编码", "60", "是", "BMMC00", "所在部门", "90", "是", "YGBH00", "员工编号", "0",
                             "否"},
                            "XKH000", "ZWXM00", "PYSM00", "WBSM00");
}

QComboBox* Combo(QWidget* parent, const char* name, bool editable) {
  auto* c = new QComboBox(parent);
  c->setObjectName(QString::fromLatin1(name));
  c->setEditable(editable);
  return c;
}

// Swaps a list without running the change handlers. The text is set afterwards because clearing
// wipes it, and it may be one the list lacks, so this serves editable boxes.
void Refill(QComboBox* combo, const QStringList& items, const QString& text) {
  const QSignalBlocker block(combo);
  combo->clear();
  combo->addItems(items);
  combo->setEditText(text);
}

}  // namespace

// ---------------------------------------------------------------- TfrmZYSF_BRZYXX_EDIT00

TfrmZYSF_BRZYXX_EDIT00::TfrmZYSF_BRZYXX_EDIT00(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmZYSF_BRZYXX_EDIT00"));
  setWindowTitle(QStringLiteral("入院登记病人信息修改"));
  auto db = [this]() -> Database& { return database(); };
  auto* grid = new QGridLayout(this);
  edZYH000 = NamedEdit(this, "edZYH000", true);
  edRYRQ00 = new QDateEdit(this);
  edRYRQ00->setObjectName(QStringLiteral("edRYRQ00"));
  edRYRQ00->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  edRYSJ00 = new QTimeEdit(this);
  edRYSJ00->setObjectName(QStringLiteral("edRYSJ00"));
  edRYSJ00->setDisplayFormat(QStringLiteral("HH:mm:ss"));
  edRYZD00 = Lookup(this, "edRYZD00", db,
                    TQueryOption::Over("VW_ZS_ICD900",
                                       {"JBMC00", "名称", "150", "是", "ICD900", "编码", "100", "是", "PYSM00", "拼音编码",
                                        "100", "是", "WBSM00", "五笔编码", "100", "是"},
                                       "ICD900", "JBMC00", "PYSM00", "WBSM00"));
  edRYZD00->setToolTip(QStringLiteral("按Ctrl+R可转换选择录入还是直接录入"));
  edRYSQK0 = Combo(this, "edRYSQK0", false);
  edRYSQK0->addItems({QStringLiteral("危"), QStringLiteral("急"), QStringLiteral("一般")});
  edRYLB00 = Combo(this, "edRYLB00", false);
  edRZBQMC = Combo(this, "edRZBQMC", true);
  edRZKSMC = Combo(this, "edRZKSMC", true);
  edZYCH00 = Combo(this, "edZYCH00", true);
  edZYYSXM = Lookup(this, "edZYYSXM", db, DoctorOption());
  edZZYSXM = Lookup(this, "edZZYSXM", db, DoctorOption());
  edZRYSXM = Lookup(this, "edZRYSXM", db, DoctorOption());
  edSZYSXM = Lookup(this, "edSZYSXM", db, DoctorOption());
  // This order is fixed: LoadStay fills the entries from an array in the same order, and
  // BtnConfirmClick reads them back by index 0 to 3.
  doctors_ = {{edZYYSXM, "住院医生", {}}, {edZZYSXM, "主治医生", {}}, {edZRYSXM, "主任医生", {}}, {edSZYSXM, "收住医生", {}}};
  BtnConfirm = NamedButton(this, "BtnConfirm", "确定(&Q)");
  BtnExit = NamedButton(this, "BtnExit", "退出(&X)");
  BtnConfirm->setEnabled(false);

  const QList<QPair<const char*, QWidget*>> rows = {
      {"住 院 号", edZYH000}, {"入院日期", edRYRQ00}, {"入院时间", edRYSJ00}, {"入院诊断", edRYZD00},
      {"入院情况", edRYSQK0}, {"入院类别", edRYLB00}, {"入院病区", edRZBQMC}, {"入院科室", edRZKSMC},
      {"住院床号", edZYCH00}, {"住院医生", edZYYSXM}, {"主治医生", edZZYSXM}, {"主任医生", edZRYSXM},
      {"收住医生", edSZYSXM}};
  for (int i = 0; i < rows.size(); ++i) {
    // Two label-and-box pairs share a grid row: item 5 lands in row 2, label in column 2 and box
    // in column 3. The 13 items fill rows 0 to 6, which is why the buttons go into row 7.
    grid->addWidget(new QLabel(QString::fromUtf8(rows[i].first), this), i / 2, (i % 2) * 2);
    grid->addWidget(rows[i].second, i / 2, (i % 2) * 2 + 1);
  }
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BtnConfirm);
  buttons->addWidget(BtnExit);
  grid->addLayout(buttons, 7, 0, 1, 4);

  const auto change = [this] { edZYH000Change(); };
  connect(edZYH000, &QLineEdit::textChanged, this, change);
  connect(edRYZD00, &QLineEdit::textChanged, this, change);
  for (TInputEditBDE* d : {edZYYSXM, edZZYSXM, edZRYSXM}) connect(d, &QLineEdit::textChanged, this, change);
  connect(edRYRQ00, &QDateEdit::dateChanged, this, change);
  connect(edRYSJ00, &QTimeEdit::timeChanged, this, change);
  for (QComboBox* c : {edRYSQK0, edRYLB00, edRZKSMC, edZYCH00}) connect(c, &QComboBox::currentTextChanged, this, change);
  // The ward has a slot of its own because a new ward also needs a new department list.
  connect(edRZBQMC, &QComboBox::currentTextChanged, this, &TfrmZYSF_BRZYXX_EDIT00::edRZBQMCChange);
  connect(BtnConfirm, &QPushButton::clicked, this, &TfrmZYSF_BRZYXX_EDIT00::BtnConfirmClick);
  connect(BtnExit, &QPushButton::clicked, this, &QDialog::reject);
  edRYZD00->installEventFilter(this);
  edZYCH00->installEventFilter(this);
}

Database& TfrmZYSF_BRZYXX_EDIT00::database() const { return db_ ? *db_ : HisDb(); }

void TfrmZYSF_BRZYXX_EDIT00::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  ApplySessionLookupDefaults(this);
}

bool TfrmZYSF_BRZYXX_EDIT00::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edRYZD00 && event->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(event);
    if (k->key() == Qt::Key_R && k->modifiers() == Qt::ControlModifier) {
      edRYZD00->setActAsEdit(!edRYZD00->ActAsEdit());
      return true;
    }
  }
  if (watched == edZYCH00 && event->type() == QEvent::FocusIn) edZYCH00Enter();
  return QDialog::eventFilter(watched, event);
}

bool TfrmZYSF_BRZYXX_EDIT00::LoadStay(qint64 stayId) {
  Database& db = database();
  std::optional<StayRecord> r;
  // While this is set the change handlers return at once, so a half-filled form is not judged. The
  // early returns clear it too; left set, the confirm button would no longer follow the boxes.
  loading_ = true;
  try {
    insurance::FillYBAdmissionCategoryCombo(db, edRYLB00, QStringLiteral("0"));
    Refill(edRZBQMC, RecordWardNames(db), QString());
    r = LoadStayRecord(db, stayId);
  } catch (const DbError& e) {
    loading_ = false;
    ShowDbError(QStringLiteral("重大错误"), QStringLiteral("系统查找不到满足条件的住院病人信息,操作失败!"), e.text());
    return false;
  }
  if (!r) {
    loading_ = false;
    ShowMessageDialog(QStringLiteral("重大错误"), QStringLiteral("系统查找不到满足条件的住院病人信息,操作失败!"),
                      QStringLiteral("ZYID00=%1").arg(stayId));
    return false;
  }
  record_ = *r;
  // Kept apart from record_ because the save is given the code as it was before the edit.
  oldDiagnosisCode_ = r->diagnosisCode;
  edZYH000->setText(r->inpatientNo);
  edRYRQ00->setDate(ParseDateYMD(r->day).date());
  edRYSJ00->setTime(QTime::fromString(r->time, QStringLiteral("HH:mm:ss")));
  edRYZD00->setText(r->diagnosisName);
  edRYSQK0->setCurrentText(r->condition);
  // This box is not editable, so it can show list entries only; a category missing from the list
  // is added, or the save would write another one.
  if (edRYLB00->findText(r->category) < 0 && !r->category.isEmpty()) edRYLB00->addItem(r->category);
  edRYLB00->setCurrentText(r->category);
  {
    const QSignalBlocker block(edRZBQMC);
    edRZBQMC->setEditText(r->ward);
  }
  // A failure here is reported but does not stop the load: the lists are a help for choosing, and
  // the stay's own texts are set again below.
  try {
    if (!r->ward.isEmpty()) {
      Refill(edRZKSMC, DepartmentsOfWard(db, r->ward, false), r->dept);
      Refill(edZYCH00, BedsOfWard(db, r->ward, stayId), r->bed);
    }
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("读取病区科室床位失败!"), e.text());
  }
  edRZKSMC->setEditText(r->dept);
  edZYCH00->setEditText(r->bed);
  const StayDoctorRef loaded[] = {r->resident, r->attending, r->chief, r->admitting};
  for (int i = 0; i < doctors_.size(); ++i) {
    doctors_[i].doctor = loaded[i];
    doctors_[i].edit->setText(loaded[i].name);
    // A row chosen for an earlier stay must not stay behind, or TakeDoctors could match it against
    // the new name.
    doctors_[i].edit->ResultFields.clear();
  }
  loading_ = false;
  edZYH000Change();
  return true;
}

void TfrmZYSF_BRZYXX_EDIT00::edZYH000Change() {
  if (loading_) return;
  BtnConfirm->setEnabled(!edZYH000->text().trimmed().isEmpty() && !edRYLB00->currentText().trimmed().isEmpty() &&
                         !edRZBQMC->currentText().trimmed().isEmpty() && !edRZKSMC->currentText().trimmed().isEmpty());
}

void TfrmZYSF_BRZYXX_EDIT00::edRZBQMCChange() {
  if (loading_) return;
  const QString ward = edRZBQMC->currentText().trimmed();
  if (!ward.isEmpty()) {
    try {
      const QStringList depts = DepartmentsOfWard(database(), ward, true);
      // The first department of the ward is proposed; with no departments value(0) gives an empty
      // text, which turns the confirm button off below.
      Refill(edRZKSMC, depts, depts.value(0));
    } catch (const DbError& e) {
      ShowDbError(QStringLiteral("操作失败"), QStringLiteral("读取病区科室失败!"), e.text());
    }
  }
  edZYH000Change();
}

// Reads the beds anew when the box gets focus, because a ward change refills the departments but
// not the beds. The text already there is kept; BtnConfirmClick checks it.
void TfrmZYSF_BRZYXX_EDIT00::edZYCH00Enter() {
  const QString ward = edRZBQMC->currentText().trimmed();
  if (ward.isEmpty() || edRZKSMC->currentText().trimmed().isEmpty()) return;
  try {
    Refill(edZYCH00, BedsOfWard(database(), ward, record_.stayId), edZYCH00->currentText());
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("读取病区床位失败!"), e.text());
  }
}

// Settles the doctor behind each box, or stops at the first name that stands for nobody. Say a box
// was loaded with name A and id 7: leaving A keeps 7, emptying the box clears the doctor, choosing
// B from the list takes the id of B's row, and typing C without choosing is refused.
bool TfrmZYSF_BRZYXX_EDIT00::TakeDoctors() {
  for (DoctorBox& d : doctors_) {
    const QString text = d.edit->text().trimmed();
    const QStringList& row = d.edit->ResultFields;
    // The row may be left from a choice made before the text was changed, so its name must still
    // equal the text; reading index 5 needs at least six fields.
    if (row.size() > 5 && row.at(0).trimmed() == text && !text.isEmpty()) {
      d.doctor = {row.at(5).trimmed().toInt(), text};
    } else if (text.isEmpty()) {
      d.doctor = {};
    } else if (text != d.doctor.name) {
      // A name typed without choosing names nobody: the id under it would be another doctor's.
      ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("请从医生列表中选择%1!").arg(QString::fromUtf8(d.caption)),
                       BoxInfo);
      d.edit->setFocus();
      return false;
    }
  }
  return true;
}

void TfrmZYSF_BRZYXX_EDIT00::BtnConfirmClick() {
  if (!TakeDoctors()) return;
  // A copy is edited: fields without a box keep their loaded values, and a refused save leaves
  // record_ as it was for the next try.
  StayRecord r = record_;
  const QStringList& dx = edRYZD00->ResultFields;
  // The chosen row's code is taken only while the box still shows that row's name. The row holds
  // the name at index 0 and the code at index 1, in the order the constructor lists them.
  if (dx.size() > 1 && dx.at(0).trimmed() == edRYZD00->text().trimmed()) r.diagnosisCode = dx.at(1).trimmed();
  r.diagnosisName = edRYZD00->text().trimmed();
  r.day = edRYRQ00->date().toString(QStringLiteral("yyyyMMdd"));
  r.time = edRYSJ00->time().toString(QStringLiteral("HH:mm:ss"));
  r.condition = edRYSQK0->currentText();
  r.category = edRYLB00->currentText();
  r.ward = edRZBQMC->currentText().trimmed();
  r.dept = edRZKSMC->currentText().trimmed();
  r.bed = edZYCH00->currentText().trimmed();
  r.resident = doctors_[0].doctor;
  r.attending = doctors_[1].doctor;
  r.chief = doctors_[2].doctor;
  r.admitting = doctors_[3].doctor;
  try {
    // Returns nothing, so return refuse(...) leaves the slot with the dialog still open and the
    // cursor in the box to correct.
    const auto refuse = [](QWidget* box, const QString& text) {
      ShowCaptionedBox(QStringLiteral("提示"), text, BoxInfo);
      box->setFocus();
    };
    // Ward, department and bed boxes take free text, so their entries are compared with lists read
    // anew from the database. The ward comes first because the other two lists depend on it; an
    // empty bed is allowed.
    if (!RecordWardNames(database()).contains(r.ward)) return refuse(edRZBQMC, QStringLiteral("请选择正确的入院病区名称!"));
    if (!DepartmentsOfWard(database(), r.ward, false).contains(r.dept))
      return refuse(edRZKSMC, QStringLiteral("请选择正确的入院科室名称!"));
    if (!r.bed.isEmpty() && !BedsOfWard(database(), r.ward, r.stayId).contains(r.bed))
      return refuse(edZYCH00, QStringLiteral("请选择正确的住院床位号!"));
    const RecordOutcome out =
        SaveStayRecord(database(), r, oldDiagnosisCode_, Operator{Session().OperatorId, Session().OperatorName, 0});
    // A refused save keeps the dialog open with the entries; accept, which tells the list to
    // search again, is reached after success alone.
    if (!out.ok()) {
      ShowMessageDialog(QStringLiteral("操作失败"), out.message, out.detail);
      return;
    }
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("保存病人入院信息失败!"), e.text());
    return;
  }
  accept();
}

// ---------------------------------------------------------------- TfrmZYSF_YYBRGL

TfrmZYSF_YYBRGL::TfrmZYSF_YYBRGL(QWidget* parent) : TfrmOperateModel(parent) {
  setObjectName(QStringLiteral("frmZYSF_YYBRGL"));
  setWindowTitle(QStringLiteral("病人入院信息维护"));
  auto* root = new QVBoxLayout(this);
  auto* search = new QGroupBox(QStringLiteral("查询入院登记病人(&S)"), this);
  auto* grid = new QGridLayout(search);
  edFromDate = new QDateEdit(search);
  edFromDate->setObjectName(QStringLiteral("edFromDate"));
  edToDate = new QDateEdit(search);
  edToDate->setObjectName(QStringLiteral("edToDate"));
  for (QDateEdit* d : {edFromDate, edToDate}) d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  edICKH00 = NamedEdit(search, "edICKH00", true);
  SpeedButton1 = NamedButton(search, "SpeedButton1", "读卡(&R)");
  edZYH000 = NamedEdit(search, "edZYH000");
  edMRN000 = NamedEdit(search, "edMRN000");
  BtnQuery = NamedButton(search, "BtnQuery", "查询(&U)");
  BtnExit = NamedButton(search, "BtnExit", "退出(&X)");
  grid->addWidget(new QLabel(QStringLiteral("入院日期"), search), 0, 0);
  grid->addWidget(edFromDate, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("至"), search), 0, 2);
  grid->addWidget(edToDate, 0, 3);
  grid->addWidget(new QLabel(QStringLiteral("就诊卡号"), search), 1, 0);
  grid->addWidget(edICKH00, 1, 1);
  grid->addWidget(SpeedButton1, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("住院号"), search), 2, 0);
  grid->addWidget(edZYH000, 2, 1);
  grid->addWidget(new QLabel(QStringLiteral("病案号"), search), 2, 2);
  grid->addWidget(edMRN000, 2, 3);
  grid->addWidget(BtnQuery, 3, 2);
  grid->addWidget(BtnExit, 3, 3);
  root->addWidget(search);
  root->addWidget(new QLabel(QStringLiteral("入院病人列表:"), this));
  model_ = new RecordListModel(kColumns, this);
  // Reservations in blue.
  model_->setColour([](const PickRows& rows, int row) {
    // An invalid QColor leaves the row in the view's usual colour; RowColour reads the answer back
    // through the model.
    return rows.value(row, "BRZT00").toString().trimmed() == QLatin1String("0") ? QColor(Qt::blue) : QColor();
  });
  DBGrid1 = NewRecordGrid(this, "DBGrid1", model_);
  root->addWidget(DBGrid1, 1);
  auto* buttons = new QHBoxLayout;
  btnAdd = NamedButton(this, "btnAdd", "接收预约入院病人(&A)");
  BtnDelete = NamedButton(this, "BtnDelete", "取消预约入院登记(&D)");
  BtnEdit = NamedButton(this, "BtnEdit", "修改病人入院信息(&E)");
  btnRePrintWD = NamedButton(this, "btnRePrintWD", "补打腕带");
  // These three act on the current row, so they wait for a search; the wristband button works from
  // the typed inpatient number and stays on.
  for (QPushButton* b : {btnAdd, BtnDelete, BtnEdit}) b->setEnabled(false);
  for (QPushButton* b : {btnAdd, BtnDelete, BtnEdit, btnRePrintWD}) buttons->addWidget(b);
  buttons->addStretch();
  root->addLayout(buttons);
  auto* status = new QStatusBar(this);
  auto* hint = new QLabel(QStringLiteral("蓝色: 预约入院登记的病人、其它: 为正常入院登记的病人"), status);
  hint->setAlignment(Qt::AlignCenter);
  status->addWidget(hint, 1);
  root->addWidget(status);

  connect(BtnQuery, &QPushButton::clicked, this, &TfrmZYSF_YYBRGL::BtnQueryClick);
  connect(SpeedButton1, &QPushButton::clicked, this, &TfrmZYSF_YYBRGL::SpeedButton1Click);
  connect(BtnExit, &QPushButton::clicked, this, &QWidget::close);
  connect(btnAdd, &QPushButton::clicked, this, &TfrmZYSF_YYBRGL::btnAddClick);
  connect(BtnDelete, &QPushButton::clicked, this, &TfrmZYSF_YYBRGL::BtnDeleteClick);
  connect(BtnEdit, &QPushButton::clicked, this, &TfrmZYSF_YYBRGL::BtnEditClick);
  connect(btnRePrintWD, &QPushButton::clicked, this, &TfrmZYSF_YYBRGL::btnRePrintWDClick);
  connect(model_, &QAbstractItemModel::modelReset, this, &TfrmZYSF_YYBRGL::srcGetYYBRXXDataChange);
  // The selection model is the one the grid has now. Giving the grid another model later would
  // replace it and cut this connection.
  connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          &TfrmZYSF_YYBRGL::srcGetYYBRXXDataChange);
  for (QWidget* w : std::initializer_list<QWidget*>{edICKH00, edZYH000, edMRN000}) w->installEventFilter(this);
}

Database& TfrmZYSF_YYBRGL::database() const { return db_ ? *db_ : HisDb(); }

void TfrmZYSF_YYBRGL::showEvent(QShowEvent* event) {
  TfrmOperateModel::showEvent(event);
  // The first showing sets both dates to today; later showings keep the range the user chose.
  if (shownOnce_) return;
  shownOnce_ = true;
  SetupCardNoEdit(SpeedButton1, edICKH00);
  const QDate today = QDate::currentDate();
  edFromDate->setDate(today);
  edToDate->setDate(today);
}

bool TfrmZYSF_YYBRGL::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return TfrmOperateModel::eventFilter(watched, event);
  const int key = static_cast<QKeyEvent*>(event)->key();
  // The order decides: the card box sees the key first, then keys other than Enter go on to their
  // widget. Enter searches from a filled number box and otherwise moves the focus on.
  if (watched == edICKH00 && CardBoxKey(edICKH00, key)) return true;
  if (!IsEnterKey(key)) return false;
  if ((watched == edZYH000 || watched == edMRN000) && !static_cast<QLineEdit*>(watched)->text().trimmed().isEmpty()) {
    SearchAdmissions();
    return true;
  }
  MoveFocusInForm(this, false);
  return true;
}

void TfrmZYSF_YYBRGL::BtnQueryClick() { SearchAdmissions(); }

void TfrmZYSF_YYBRGL::SpeedButton1Click() {
  // A reader set on the window takes the place of ReadPatientCard. An empty result empties the box
  // and starts no search, so the listed stays remain.
  const QString card = cardReader_ ? cardReader_() : insurance::ReadPatientCard(QStringLiteral("1"));
  edICKH00->setText(card.trimmed());
  if (!card.trimmed().isEmpty()) SearchAdmissions();
}

void TfrmZYSF_YYBRGL::SearchAdmissions() {
  AdmissionRange r;
  r.fromDay = edFromDate->date().toString(QStringLiteral("yyyyMMdd"));
  r.toDay = edToDate->date().toString(QStringLiteral("yyyyMMdd"));
  r.cardNo = edICKH00->text();
  r.inpatientNo = edZYH000->text();
  r.recordNo = edMRN000->text();
  r.operWard = int(Session().OperWardNo);
  PickRows rows;
  try {
    // The patients:: prefix is needed: the member of the same name hides the free function. When
    // the call throws, the old list stays on the screen.
    rows = patients::SearchAdmissions(database(), r);
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("查询入院病人信息失败!"), e.text());
    return;
  }
  model_->setRecords(std::move(rows));
  if (model_->rowCount() == 0) {
    ShowCaptionedBox(QStringLiteral("信息框"), QStringLiteral("系统没有查找到满足条件的入院病人信息!"), BoxInfo);
    edMRN000->setFocus();
    return;
  }
  SelectRow(0);
}

void TfrmZYSF_YYBRGL::SelectRow(int row) {
  DBGrid1->selectRow(row);
  srcGetYYBRXXDataChange();
}

int TfrmZYSF_YYBRGL::currentRow() const {
  const QModelIndex i = DBGrid1->currentIndex();
  // The grid's row is turned into a record row by sourceRow. Without a current cell the first
  // record stands in; -1 means an empty list, and Value then returns an empty QVariant.
  return i.isValid() ? model_->sourceRow(i.row()) : (model_->rowCount() > 0 ? 0 : -1);
}

QVariant TfrmZYSF_YYBRGL::Value(const char* column) const {
  const int row = currentRow();
  return row < 0 ? QVariant() : model_->records().value(row, QString::fromLatin1(column));
}

QColor TfrmZYSF_YYBRGL::RowColour(int row) const {
  return model_->data(model_->index(row, 0), Qt::ForegroundRole).value<QColor>();
}

void TfrmZYSF_YYBRGL::srcGetYYBRXXDataChange() {
  // Runs on a new result and on a new row. Editing needs a row; accepting and cancelling also need
  // a reservation, BRZT00 equal to 0, and their buttons are hidden for other stays.
  const bool any = model_->rowCount() > 0;
  BtnEdit->setEnabled(any);
  const bool reservation = any && Value("BRZT00").toString().trimmed() == QLatin1String("0");
  for (QPushButton* b : {btnAdd, BtnDelete}) {
    b->setVisible(reservation);
    b->setEnabled(reservation);
  }
}

void TfrmZYSF_YYBRGL::btnAddClick() {
  if (!AskYesNo(QStringLiteral("确认要接收该预约入院的病人吗?"), QStringLiteral("确认"))) return;
  ProcessReservation(kAcceptReservation);
}

void TfrmZYSF_YYBRGL::BtnDeleteClick() {
  // A cancel ends the reservation for good: the cashier confirms it first.
  if (!AskYesNo(QStringLiteral("确认要取消该病人的预约入院登记吗?"), QStringLiteral("确认"))) return;
  ProcessReservation(kCancelReservation);
}

void TfrmZYSF_YYBRGL::ProcessReservation(const QString& mode) {
  // Both reservation buttons end here, and the mode decides the check, the write and the closing
  // message. A mode other than the two constants is refused before the database is touched.
  if (mode != kAcceptReservation && mode != kCancelReservation) {
    ShowCaptionedBox(QStringLiteral("信息框"), QStringLiteral("非法操作,系统无法识别您当前所做的操作!"), BoxInfo);
    return;
  }
  if (currentRow() < 0) return;
  try {
    // The reservation's day is judged on the server's clock, as the procedure judges it.
    const QString today = database().serverNow().date().toString(QStringLiteral("yyyyMMdd"));
    // The day is checked before the write, so the user gets a plain reason and nothing is changed;
    // an empty answer means go on.
    if (const QString no = ReservationDayRefusal(mode, Value("RYRQ00").toString(), today); !no.isEmpty()) {
      ShowCaptionedBox(QStringLiteral("操作失败"), no, BoxError);
      return;
    }
    const RecordOutcome out = patients::ProcessReservation(database(), Value("ZYID00").toLongLong(), mode,
                                                           Operator{Session().OperatorId, Session().OperatorName, 0});
    if (!out.ok()) {
      ShowMessageDialog(QStringLiteral("操作失败"), out.message, out.detail);
      return;
    }
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("系统操作失败!"), e.text());
    return;
  }
  if (mode == kAcceptReservation)
    ShowCaptionedBox(QStringLiteral("恭喜"), QStringLiteral("恭喜！预约病人接收成功！"), BoxPlain);
  else
    ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("预约入院登记已取消！"), BoxPlain);
  SearchAdmissions();
}

void TfrmZYSF_YYBRGL::BtnEditClick() {
  if (currentRow() < 0) return;
  const QString serial = Value("YBZYH0").toString().trimmed();
  // A serial other than 0 marks a stay registered with the insurer. With the parameter at N, a
  // stay with serial 0 may be edited and one with 12345 is refused; with another value both open.
  if (StoreParam(QStringLiteral("ZY_WSZBRSFKYXGRYXX"), QStringLiteral("N")).trimmed() == QLatin1String("N") &&
      serial != QLatin1String("0")) {
    ShowCaptionedBox(QStringLiteral("系统提示"),
                     QStringLiteral("医保病人的住院信息不能直接修改,请先取消入院登记后,再重新入院登记!"), BoxInfo);
    DBGrid1->setFocus();
    return;
  }
  TfrmZYSF_BRZYXX_EDIT00 editor(this);
  // Must come before LoadStay, which reads through this connection; a null db_ makes the editor
  // use the session's.
  editor.setDatabase(db_);
  if (!editor.LoadStay(Value("ZYID00").toLongLong())) return;
  // showEditor_, when set, stands in for the modal exec; the list is searched again only if the
  // editor saved.
  const bool saved = showEditor_ ? showEditor_(editor) : editor.exec() == QDialog::Accepted;
  if (saved) SearchAdmissions();
}

void TfrmZYSF_YYBRGL::btnRePrintWDClick() {
  // The number comes from the box, not from the current row, so a stay that is not listed can be
  // printed too.
  const QString number = edZYH000->text().trimmed();
  if (number.isEmpty()) {
    ShowMessageBox(QStringLiteral("确认是否输入住院号！"), BoxPlain);
    return;
  }
  std::optional<qint64> stay;
  try {
    stay = StayOfInpatientNo(database(), number);
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("查询病人住院信息失败!"), e.text());
    return;
  }
  if (!stay) {
    edZYH000->setFocus();
    edZYH000->selectAll();
    ShowMessageBox(QStringLiteral("没有找到住院号：") + edZYH000->text() + QStringLiteral("对应的病人信息，请确认"), BoxPlain);
    return;
  }
  const QString id = QString::number(*stay);
  // Both conditions are needed: the parameter at Y and a 1 from CheckBRBSPrint. With the parameter
  // off the check is not called.
  if (StoreParam(QStringLiteral("ZYSF_SFDYBRSFBS"), QStringLiteral("N")).trimmed() != QLatin1String("Y") ||
      CheckBRBSPrint(id) != QLatin1String("1")) {
    ShowMessageBox(QStringLiteral("请开启打印病人腕带标示的功能!"), BoxPlain);
    return;
  }
  PrintBRBSCode(id, QString(), QStringLiteral("1"));
}

}  // namespace his::patients
