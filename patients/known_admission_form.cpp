/*
 * Runs the admission desk for a patient who already has a record. LoadPatient fills the fields and
 * proposes the record and inpatient numbers; SaveAdmission checks the entries, has the insurance
 * card swiped where needed and hands everything to RegisterAdmission. Between the two, members
 * such as loadedFeeNo_ and loadedCentre_ keep what was loaded, so that the save can tell what has
 * changed. Drawn numbers stay with the desk until an admission succeeds or closeEvent gives them
 * back. While loading_ is set, the handlers that would query or overwrite loaded values do
 * nothing.
 */
#include "patients/known_admission_form.h"

#include "patients/desk_keys.h"
#include "patients/fee_category_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "cashier/receipt_number_service.h"
#include "core/devices/print_routines.h"
#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/data_module.h"
#include "core/session/db_lookups.h"
#include "core/session/session_state.h"
#include "insurance/devices/id_card_reader.h"
#include "insurance/yb_exchange.h"
#include "insurance/yb_rules_service.h"
#include "insurance/yb_sequences.h"
#include "core/widgets/input_controls.h"
#include "core/widgets/lookup_edit.h"
#include "deposits/deposit_desk_service.h"
#include "deposits/deposit_entry_checks.h"
#include "patients/address_form.h"
#include "patients/admission_desk_service.h"
#include "patients/age_service.h"
#include "patients/field_rules_form.h"
#include "patients/form_activation.h"
#include "patients/identity_service.h"
#include "patients/insured_stays_service.h"
#include "patients/known_swipe_service.h"
#include "patients/stay_helpers_service.h"
#include "patients/other_admission_data_form.h"
#include "patients/stay_lookup_form.h"
#include "printing/deposit_receipt.h"

namespace his::patients {

namespace {

const QString kPrompt = QStringLiteral("提示");

// "0" counts as no value, just like blank. SaveAdmission relies on this when it sets the card and
// insured numbers to "0" after a change of centre.
bool Given(const QString& v) { return !v.trimmed().isEmpty() && v.trimmed() != QLatin1String("0"); }

QComboBox* Combo(QWidget* parent, const char* name, bool editable, const QStringList& items = {}) {
  auto* c = new QComboBox(parent);
  c->setObjectName(QString::fromLatin1(name));
  c->setEditable(editable);
  c->addItems(items);
  return c;
}

// Refills a list and keeps the chosen entry if the new list still has it. Otherwise the first
// entry is selected, because Qt selects it when items are added to an empty box.
void SetItems(QComboBox* c, const QStringList& items) {
  const QString keep = c->currentText();
  c->clear();
  c->addItems(items);
  if (!keep.isEmpty() && items.contains(keep)) c->setCurrentText(keep);
}

// Read-only fields carry the menu colour, editable ones the window colour.
void SetEditable(QLineEdit* e, bool editable) {
  e->setReadOnly(!editable);
  QPalette p = e->palette();
  // The colours come from the style's standard palette, not from the field's own, so a field can
  // be switched back and forth and still return to the same colour.
  p.setColor(QPalette::Base, editable ? e->style()->standardPalette().color(QPalette::Base)
                                      : e->style()->standardPalette().color(QPalette::Button));
  e->setPalette(p);
}

// findText matches the whole entry and its case by default, so a typed fragment of a name does not
// pass.
bool InList(const QComboBox* c) { return c->findText(c->currentText().trimmed()) >= 0; }

QString Moneyish(const QString& text) { return text.trimmed().isEmpty() ? QStringLiteral("0") : text.trimmed(); }

}  // namespace

// Builds the three groups of fields first and connects the signals afterwards, so that putting the
// fixed items into the boxes does not start the handlers. The lists that come from the database
// are left to FillLists.
TfrmZYSF_BRRYDJ::TfrmZYSF_BRRYDJ(QWidget* parent) : TfrmOperateModel(parent) {
  // Closing the desk also deletes it. Code that runs on after a close, or after a box during which
  // the desk can be closed, must not count on the object.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("病人入院登记"));
  new CreationOrder(this);
  auto* root = new QVBoxLayout(this);

  auto* person = new QGroupBox(QStringLiteral("病人基本信息(&B)"), this);
  auto* pl = new QGridLayout(person);
  edBRXM00_2 = NamedLineEdit(person, "edBRXM00_2");
  edBRXB00_2 = Combo(person, "edBRXB00_2", false, {QStringLiteral("男"), QStringLiteral("女")});
  edBRCSRQ_2 = NamedLineEdit(person, "edBRCSRQ_2");
  edBRMZ00_2 = NamedLineEdit(person, "edBRMZ00_2");
  edBRZJLX_2 = Combo(person, "edBRZJLX_2", false,
                     {QStringLiteral("身份证"), QStringLiteral("军官证"), QStringLiteral("学生证")});
  edBRZJBH_2 = NamedLineEdit(person, "edBRZJBH_2");
  edTYDWMC_2 = NamedLineEdit(person, "edTYDWMC_2");
  edBRJTDZ_2 = NamedLineEdit(person, "edBRJTDZ_2");
  edMRN000_2 = NamedLineEdit(person, "edMRN000_2");
  edBRFBMC_2 = Combo(person, "edBRFBMC_2", false);
  edYBZXMC = Combo(person, "edYBZXMC", false);
  edBRLXDH = NamedLineEdit(person, "edBRLXDH");
  edBRLXXM = NamedLineEdit(person, "edBRLXXM");
  edBRGJ00 = NamedLineEdit(person, "edBRGJ00");
  edBRXZDZ = NamedLineEdit(person, "edBRXZDZ");
  edBRRYTJ = Combo(person, "edBRRYTJ", false);
  edBRZLLB = Combo(person, "edBRZLLB", false);
  btnEDZ = new QPushButton(QStringLiteral("二代证"), person);
  btnEDZ->setObjectName("btnEDZ");
  edTSSXLB = Combo(person, "edTSSXLB", false, {QStringLiteral("普通")});
  edtdwdh = NamedLineEdit(person, "edtdwdh");
  edtbrdh = NamedLineEdit(person, "edtbrdh");
  const QList<QPair<QString, QWidget*>> personFields = {
      {"姓名", edBRXM00_2},     {"性别", edBRXB00_2},   {"出生日期", edBRCSRQ_2}, {"民族", edBRMZ00_2},
      {"证件类型", edBRZJLX_2}, {"证件号码", edBRZJBH_2}, {"工作单位", edTYDWMC_2}, {"户口地址", edBRJTDZ_2},
      {"病案号", edMRN000_2},   {"费别", edBRFBMC_2},   {"投保中心", edYBZXMC},   {"联系电话", edBRLXDH},
      {"联系人", edBRLXXM},     {"国籍", edBRGJ00},     {"现住址", edBRXZDZ},     {"入院途径", edBRRYTJ},
      {"治疗类别", edBRZLLB},   {"特殊类别", edTSSXLB}, {"单位电话", edtdwdh},    {"本人电话", edtbrdh}};
  for (int i = 0; i < personFields.size(); ++i) {
    // Four pairs of caption and field share a row: field 5 goes to row 1, its caption to column 2
    // and its edit to column 3.
    pl->addWidget(new QLabel(personFields[i].first, person), i / 4, (i % 4) * 2);
    pl->addWidget(personFields[i].second, i / 4, (i % 4) * 2 + 1);
  }
  // The 20 fields take rows 0 to 4 and the button row 6. BuildLookups starts below it, since it
  // asks the grid for its row count.
  pl->addWidget(btnEDZ, personFields.size() / 4 + 1, 0);
  root->addWidget(person);

  auto* stay = new QGroupBox(QStringLiteral("病人住院信息(&R)"), this);
  auto* sl = new QGridLayout(stay);
  edZYH000 = NamedLineEdit(stay, "edZYH000");
  edRYRQ00 = NamedLineEdit(stay, "edRYRQ00");
  edRYSJ00 = NamedLineEdit(stay, "edRYSJ00");
  edRYSQK0 = Combo(stay, "edRYSQK0", false, {QStringLiteral("一般"), QStringLiteral("急"), QStringLiteral("危")});
  edRYLB00 = Combo(stay, "edRYLB00", false);
  edRZKSMC = Combo(stay, "edRZKSMC", true);
  edRZBQMC = Combo(stay, "edRZBQMC", true);
  edZYCH00 = Combo(stay, "edZYCH00", true);
  // The lookups get a function instead of a reference, so each of their calls uses the database
  // that is set at that moment.
  const auto db = [this]() -> Database& { return database(); };
  edZRYSXM = NewDoctorLookup(stay, "edZRYSXM", db);
  edZZYSXM = NewDoctorLookup(stay, "edZZYSXM", db);
  edZYYSXM = NewDoctorLookup(stay, "edZYYSXM", db);
  edSZYSXM = NewDoctorLookup(stay, "edSZYSXM", db);
  edRYZD00 = NewDiagnosisEdit(stay, "edRYZD00", kDiagnosisCatalogue, this, db);
  diagnosisPicker = DiagnosisPicker::Of(edRYZD00);
  const QList<QPair<QString, QWidget*>> stayFields = {
      {"住院号", edZYH000},   {"入院日期", edRYRQ00}, {"入院时间", edRYSJ00}, {"入院情况", edRYSQK0},
      {"入院类别", edRYLB00}, {"入院病区", edRZBQMC}, {"入院科室", edRZKSMC}, {"床位", edZYCH00},
      {"主任医生", edZRYSXM}, {"主治医生", edZZYSXM}, {"住院医生", edZYYSXM}, {"收治医生", edSZYSXM},
      {"入院诊断", edRYZD00}};
  for (int i = 0; i < stayFields.size(); ++i) {
    sl->addWidget(new QLabel(stayFields[i].first, stay), i / 4, (i % 4) * 2);
    sl->addWidget(stayFields[i].second, i / 4, (i % 4) * 2 + 1);
  }
  root->addWidget(stay);

  GBoxYJJ = new QGroupBox(QStringLiteral("病人账户信息(&Z)"), this);
  GBoxYJJ->setObjectName("GBoxYJJ");
  auto* al = new QGridLayout(GBoxYJJ);
  edBRZFFS = Combo(GBoxYJJ, "edBRZFFS", false);
  edKHYH00 = NamedLineEdit(GBoxYJJ, "edKHYH00");
  edZZDW00 = NamedLineEdit(GBoxYJJ, "edZZDW00");
  edZPHM00 = NamedLineEdit(GBoxYJJ, "edZPHM00");
  edYJJE00 = NamedLineEdit(GBoxYJJ, "edYJJE00");
  edJFLBMC = Combo(GBoxYJJ, "edJFLBMC", true);
  edXJYE00 = NamedLineEdit(GBoxYJJ, "edXJYE00");
  edZZYE00 = NamedLineEdit(GBoxYJJ, "edZZYE00");
  edXJYE00->setReadOnly(true);
  edZZYE00->setReadOnly(true);
  const QList<QPair<QString, QWidget*>> accountFields = {
      {"付款方式", edBRZFFS}, {"开户银行", edKHYH00}, {"转账单位", edZZDW00}, {"支票号码", edZPHM00},
      {"预交金额", edYJJE00}, {"账户类别", edJFLBMC}, {"现金余额", edXJYE00}, {"转账余额", edZZYE00}};
  for (int i = 0; i < accountFields.size(); ++i) {
    al->addWidget(new QLabel(accountFields[i].first, GBoxYJJ), i / 4, (i % 4) * 2);
    al->addWidget(accountFields[i].second, i / 4, (i % 4) * 2 + 1);
  }
  al->addWidget(new QLabel(QStringLiteral("交预交金"), GBoxYJJ), 2, 0);
  root->addWidget(GBoxYJJ);

  auto* bottom = new QHBoxLayout;
  edYJJPJH = NamedLineEdit(this, "edYJJPJH");
  CKFBZH = new QCheckBox(QStringLiteral("费别转换"), this);
  CKFBZH->setObjectName("CKFBZH");
  // After the admission: the stay's fee category changed at once (TfrmZYSF_FBEDIT).
  BtnSave = new QPushButton(QStringLiteral("保存(&S)"), this);
  BtnSave->setObjectName("BtnSave");
  BtnExit = new QPushButton(QStringLiteral("退出(&X)"), this);
  BtnExit->setObjectName("BtnExit");
  bottom->addWidget(new QLabel(QStringLiteral("票据号"), this));
  bottom->addWidget(edYJJPJH);
  bottom->addWidget(CKFBZH);
  bottom->addStretch();
  bottom->addWidget(BtnSave);
  bottom->addWidget(BtnExit);
  root->addLayout(bottom);

  // The person's data starts closed. LoadPatient can open the identity number, and showEvent opens
  // more fields when the parameter allows it.
  for (QLineEdit* e : {edBRXM00_2, edBRCSRQ_2, edBRMZ00_2, edBRZJBH_2, edTYDWMC_2, edBRJTDZ_2, edBRLXDH, edBRLXXM,
                       edBRGJ00})
    SetEditable(e, false);
  edBRCSRQ_2->setEnabled(false);
  edBRXB00_2->setEnabled(false);
  edYBZXMC->setEnabled(false);

  connect(BtnSave, &QPushButton::clicked, this, &TfrmZYSF_BRRYDJ::BtnSaveClick);
  connect(BtnExit, &QPushButton::clicked, this, &QWidget::close);
  connect(btnEDZ, &QPushButton::clicked, this, [this] { ReadIdCard(true); });
  // Without the test, LoadPatient's own setting of the category would run FeeCategoryChanged,
  // which refills the centres and switches loading_ off in the middle of the loading.
  connect(edBRFBMC_2, &QComboBox::currentTextChanged, this, [this] {
    if (!loading_) FeeCategoryChanged();
  });
  // The item data holds the centre's code. loadedCategory_ therefore follows the cashier's choice,
  // and SwipeInsuranceCard later compares it with "Z".
  connect(edYBZXMC, &QComboBox::currentIndexChanged, this, [this] {
    if (!loading_) loadedCategory_ = edYBZXMC->currentData().toString();
  });
  connect(edRZBQMC, &QComboBox::currentTextChanged, this, [this] { WardChanged(); });
  connect(edBRZFFS, &QComboBox::currentTextChanged, this, [this] { PayMethodChanged(); });
  // activated comes only from the user's choice, so the preselection made in FillLists neither
  // shows the box nor queries balances.
  connect(edJFLBMC, &QComboBox::activated, this, [this] {
    if (!InList(edJFLBMC)) {
      ShowCaptionedBox(kPrompt, QStringLiteral("请所选择的账户类别不是有效的账户,请重新输入!"), BoxInfo);
      return;
    }
    ShowBalances();
  });
  for (QLineEdit* e : {edZYH000}) connect(e, &QLineEdit::textChanged, this, [this] { UpdateSaveEnabled(); });
  for (QComboBox* c : {edRYLB00, edRZKSMC, edRZBQMC})
    connect(c, &QComboBox::currentTextChanged, this, [this] { UpdateSaveEnabled(); });
  // Typing a diagnosis drops the remembered one of the request. textEdited is not sent for a text
  // set by code, so filling the field from a program keeps it.
  connect(edRYZD00, &QLineEdit::textEdited, this, [this] {
    requestDiagnosisName_.clear();
    requestDiagnosisCode_.clear();
  });
  // This must be textEdited, not textChanged: RecordNoEdited sets the text of the same field and
  // would otherwise call itself.
  connect(edMRN000_2, &QLineEdit::textEdited, this, &TfrmZYSF_BRRYDJ::RecordNoEdited);
  edMRN000_2->installEventFilter(this);
  BuildLookups(person);
  UpdateSaveEnabled();
  // The stored name has 40 characters of room.
  edBRXM00_2->setMaxLength(40);
  keys_ = new DeskKeys(this);
  // Enter walks the fields, as on the new-patient desk; on a button it presses it.
  FormKeyHandlers h = GetFormKeyHandlers(this);
  // The handler already installed is kept and runs first. It gets the key by reference, so an
  // Enter it has consumed by changing the key goes no further here.
  const auto keyDown = h.onKeyDown;
  h.onKeyDown = [this, keyDown](int& key, Qt::KeyboardModifiers m) {
    if (keyDown) keyDown(key, m);
    if ((key != Qt::Key_Return && key != Qt::Key_Enter) || (m & (Qt::ControlModifier | Qt::AltModifier))) return;
    QWidget* focus = QApplication::focusWidget();
    // Enter is taken only when the focus lies inside this desk and in the same window; a box
    // opened over the desk keeps its own Enter.
    if (!focus || focus->window() != window() || !isAncestorOf(focus)) return;
    key = 0;
    MoveFocusInForm(this, false);
  };
  SetFormKeyHandlers(this, h);
  // The default way to print the deposit receipt: it copies the values into the texts of the print
  // routine. SaveAdmission calls it through the member and prints nothing when the member is
  // empty.
  receiptPrinter_ = [this](const KnownDepositReceipt& r) {
    printing::DepositReceiptTexts t;
    t.payMethod = r.payMethod;
    t.patientName = r.name;
    t.recordNo = r.recordNo;
    t.stayId = 0;  // the receipt finds the stay by the record number
    t.inpatientNo = r.inpatientNo;
    t.balance = r.balance;
    t.receiptNo = r.receiptSerial;
    t.documentNo = r.receiptId;
    t.accountNo = r.chequeNo;
    t.bank = r.bank;
    t.transferUnit = r.payerUnit;
    t.amount = r.amount;
    printing::PrintYJJReceipt(database(), t);
  };
}

TfrmZYSF_BRRYDJ::~TfrmZYSF_BRRYDJ() = default;

// A database set on this form comes first; without one the session's database is used.
Database& TfrmZYSF_BRRYDJ::database() const { return db_ ? *db_ : HisDb(); }

void TfrmZYSF_BRRYDJ::SetPhones(const QString& workUnitPhone, const QString& ownPhone) {
  edtdwdh->setText(workUnitPhone);
  edtbrdh->setText(ownPhone);
}

void TfrmZYSF_BRRYDJ::SetAdmissionRequest(const QString& ward, const QString& dept, const QString& bed,
                                          const QString& diagnosisName, const QString& diagnosisCode, int doctorId,
                                          const QString& doctorName) {
  // The lists must exist before anything is selected. The order after that is ward, department,
  // bed, because setting the ward runs WardChanged, which refills the other two lists and can
  // replace a choice made earlier.
  FillLists();
  if (!ward.trimmed().isEmpty()) edRZBQMC->setCurrentText(ward.trimmed());
  if (!dept.trimmed().isEmpty()) edRZKSMC->setCurrentText(dept.trimmed());
  // The requested bed is offered only while it is free: another stay may
  // have taken it since the ward asked for it.
  if (edZYCH00->findText(bed.trimmed()) >= 0) edZYCH00->setCurrentText(bed.trimmed());
  requestDiagnosisName_ = diagnosisName.trimmed();
  requestDiagnosisCode_ = diagnosisCode.trimmed();
  diagnosisPicker->SetRequestDiagnosis(requestDiagnosisName_, requestDiagnosisCode_);
  // The id is kept apart because the edit receives only the name. SaveAdmission falls back on it
  // when the cashier has chosen no admitting doctor.
  requestDoctorId_ = doctorId;
  if (doctorId != 0) edSZYSXM->setText(doctorName.trimmed());
}

void TfrmZYSF_BRRYDJ::SetScheduledFlag(const QString& flag) { scheduledFlag_ = flag.trimmed(); }

void TfrmZYSF_BRRYDJ::SetMode(const QString& mode) {
  mode_ = mode.trimmed();
  if (mode_ == QStringLiteral("预约入院")) {
    setWindowTitle(QStringLiteral("预约入院登记"));
    stayState_ = "0";
  } else {
    setWindowTitle(QStringLiteral("病人入院登记"));
    stayState_ = "1";
  }
  edZYH000->setFocus();
  // The lists come before the preselection below, since a box that cannot be typed in ignores a
  // text it does not hold. For the same reason SetScheduledFlag has to be called before SetMode,
  // which reads the flag only here.
  FillLists();
  if (scheduledFlag_ == QLatin1String("Y")) edRYLB00->setCurrentText(QStringLiteral("择日住院"));
}

void TfrmZYSF_BRRYDJ::FillLists() {
  // Several entry points call this, and the first one does the work: a filled fee category list
  // means that the lists are loaded. Later calls keep the selections already made.
  if (edBRFBMC_2->count() > 0) return;
  Database& db = database();
  // Holds back WardChanged while the ward list is filled and the default ward chosen; otherwise
  // each step would query departments and beds anew.
  loading_ = true;
  // Where the branches keep their wards apart, only the login branch's wards.
  const DeskLists l = LoadDeskLists(
      db, StoreParam("ZY_BQSFQFFY", "N") == QLatin1String("Y") ? Session().DeptHospitalId : QString());
  SetItems(edBRFBMC_2, l.feeCategories);
  SetItems(edBRRYTJ, l.routes);
  SetItems(edBRZLLB, l.treatmentCategories);
  SetItems(edTSSXLB, l.otherAttributes);
  SetItems(edRZBQMC, l.wards);
  SetItems(edJFLBMC, l.accountTypes);
  // The first deposit goes to the inpatient deposit account unless the cashier picks another.
  if (const int deposit = edJFLBMC->findText(QStringLiteral("住院预交金")); deposit >= 0) edJFLBMC->setCurrentIndex(deposit);
  SetItems(edBRZFFS, l.payMethods);
  edRYLB00->clear();
  edRYLB00->addItems(insurance::YBAdmissionCategoryNames(db, "0"));
  const QString ward = StoreParam("ZYSF_RYDJMRBQ", "0");
  if (Given(ward) && l.wards.contains(ward)) edRZBQMC->setCurrentText(ward);
  // The flag has to fall first, as WardChanged returns at once while it is set. This one call then
  // fetches departments and beds for the final ward, and only after it can the default department
  // be found in its list.
  loading_ = false;
  WardChanged();
  const QString dept = StoreParam("ZYSF_RYDJMRKS", "0");
  if (Given(dept) && edRZKSMC->findText(dept) >= 0) edRZKSMC->setCurrentText(dept);
  PayMethodChanged();
}

void TfrmZYSF_BRRYDJ::LoadPatient(qint64 patientId) {
  FillLists();
  Database& db = database();
  const auto row = LoadKnownPatient(db, patientId);
  if (!row) {
    ShowCaptionedBox(kPrompt, QStringLiteral("系统查找不到病人信息,请核实!"), BoxInfo);
    return;
  }
  loading_ = true;
  patientId_ = row->patientId;
  // Both start equal. FeeCategoryChanged moves only feeNo_, and SaveAdmission reports a changed
  // fee category when the two differ.
  feeNo_ = loadedFeeNo_ = row->feeNo;
  loadedCardNo_ = row->insuranceCardNo;
  loadedInsuredNo_ = row->insuredNo;
  loadedCategory_ = row->insuranceCategory;
  settlesThroughHospital_ = row->settlesThroughHospital;
  edBRXM00_2->setText(row->name);
  edBRCSRQ_2->setText(row->birthDate);
  edBRXB00_2->setCurrentText(row->sex);
  edBRFBMC_2->setCurrentText(row->feeCategory);
  edBRZJBH_2->setText(row->identityNo);
  edBRMZ00_2->setText(row->nation);
  edTYDWMC_2->setText(row->unitName);
  edBRJTDZ_2->setText(row->homeAddress);
  if (!row->documentKind.isEmpty()) edBRZJLX_2->setCurrentText(row->documentKind);
  edBRLXDH->setText(row->contactPhone);
  edBRLXXM->setText(row->contactName);
  // Adding the first centre selects it and sends the index signal. Because loading_ is set, that
  // does not replace the loaded insurance category with the code of the first centre.
  edYBZXMC->clear();
  for (const Centre& c : CentresOfFeeCategory(db, row->feeCategory)) edYBZXMC->addItem(c.name, c.code);
  edYBZXMC->setCurrentText(row->centreName);
  edBRGJ00->setText(row->nationality);
  if (!row->otherAttribute.isEmpty()) edTSSXLB->setCurrentText(row->otherAttribute);
  edBRXZDZ->setText(row->currentAddress);
  ShowAddressLevels(*row);
  // SetPhones may have filled these fields before the patient was loaded; the record fills only
  // what is still blank.
  if (edtdwdh->text().isEmpty()) edtdwdh->setText(row->workUnitPhone);
  if (edtbrdh->text().isEmpty()) edtbrdh->setText(row->ownPhone);
  const QString id = row->identityNo;
  // Read from the box and not from the row: with no stored document kind the box keeps its present
  // entry, which the save will use too.
  const bool resident = edBRZJLX_2->currentText() == kResidentIdKind;
  if ((resident && !id.isEmpty() && CheckSFZHCode(db, id) != 0) || id.isEmpty() || (id.size() == 15 && resident))
    SetEditable(edBRZJBH_2, true);
  identitySource_ = row->identitySource;
  workStatus_ = row->workStatus;
  // Taken from the box, because step 12 of the save compares it with the box again. A difference
  // found there means that the centre was changed after loading.
  loadedCentre_ = edYBZXMC->currentText();
  if (Given(row->insuranceCardNo)) edYJJE00->setText("0");

  // Kept as a member so that proposing numbers, editing the record number, saving and giving
  // numbers back all follow the same rules, even if a parameter changes while the desk is open.
  rules_ = NumberRules{StoreParam("ZY_MRNZYH", "0"), StoreParam("ZY_MRNZYHFZSFYZ", "Y"),
                       StoreParam("ZY_RYDJZYHSEGZ", "N") == QLatin1String("Y")};
  // Where each branch admits its own patients, numbers come from this branch's stays.
  const QString branch = StoreParam("ZY_SFAFYRYDJ", "N") == QLatin1String("Y") ? Session().DeptHospitalId : QString();
  const auto last = LoadLastStay(db, patientId_, branch);
  lastStayState_ = last ? last->state : QString();
  numbers_ = ProposeNumbers(rules_, RecordNoForBranch(*row, branch), last, CounterDrawer(db, drawHolder_));
  // From here on the desk answers for the drawn numbers: closing gives them back unless a
  // successful admission has cleared this flag.
  numbersHeld_ = true;
  // On SQLite a draw joins the session's transaction.
  if (db.inTransaction()) db.commit();
  // setText also resets the field's modified flag, so leaving the field with the proposed number
  // untouched asks nothing.
  edMRN000_2->setText(numbers_.recordNo);
  edZYH000->setText(numbers_.inpatientNo);
  SetEditable(edZYH000, !numbers_.inpatientReadOnly);
  loading_ = false;
  FocusFirstField(this, FieldRules::LoadFromProgramDir(), kKnownPatientFormKey);

  // The question below lets events run, and the desk may be closed and deleted meanwhile. The
  // guarded pointer becomes null then, and close() is not called on a deleted object.
  QPointer<TfrmZYSF_BRRYDJ> self(this);
  const auto balances = LoadAccountBalances(db, patientId_, edJFLBMC->currentText());
  edXJYE00->setText(balances ? balances->cash.toString() : QStringLiteral("0"));
  edZZYE00->setText(balances ? balances->transfer.toString() : QStringLiteral("0"));
  // The question needs both an account row and a last stay in state "5". Without an account the
  // admission goes on unasked. Answering no closes the desk, and closing gives the drawn numbers
  // back.
  if (balances && lastStayState_ == QLatin1String("5") &&
      !AskYesNo(QStringLiteral("该病人是逃跑病人,上次住院的费用还未结算清楚!是否继续进行入院登记吗?"),
                QStringLiteral("严重警戒"))) {
    if (self) close();
  }
}

// Shows the two balances of the account type now chosen; without an account row both fields show
// 0, which the save can still parse.
void TfrmZYSF_BRRYDJ::ShowBalances() {
  const auto balances = LoadAccountBalances(database(), patientId_, edJFLBMC->currentText());
  edXJYE00->setText(balances ? balances->cash.toString() : QStringLiteral("0"));
  edZZYE00->setText(balances ? balances->transfer.toString() : QStringLiteral("0"));
}

void TfrmZYSF_BRRYDJ::FeeCategoryChanged() {
  const QList<Centre> centres = CentresOfFeeCategory(database(), edBRFBMC_2->currentText());
  loading_ = true;
  edYBZXMC->clear();
  for (const Centre& c : centres) edYBZXMC->addItem(c.name, c.code);
  loading_ = false;
  const int number = centres.isEmpty() ? loadedFeeNo_ : centres.first().feeNo;
  if (!centres.isEmpty()) {
    edYBZXMC->setCurrentIndex(0);
    // The first centre was already selected while loading_ was set, so the index does not change
    // here and its handler stays silent. The code has to be taken over by hand.
    loadedCategory_ = centres.first().code;
  }
  if (number != loadedFeeNo_) {
    feeNo_ = number;
  } else {
    feeNo_ = loadedFeeNo_;
    // Back on the loaded fee number the patient's own centre is chosen again in place of the first
    // one, so that the save does not ask about a change of centre. This time the index handler
    // runs if the index moves, and it sets loadedCategory_ to match.
    edYBZXMC->setCurrentText(loadedCentre_);
  }
}

void TfrmZYSF_BRRYDJ::WardChanged() {
  // FillLists and LoadPatient set wards and categories in several steps; FillLists calls this
  // again itself once the ward is settled.
  if (loading_) return;
  const QString keep = edRZKSMC->currentText();
  const QStringList depts = DepartmentsLinkedToWard(database(), edRZBQMC->currentText());
  edRZKSMC->clear();
  edRZKSMC->addItems(depts);
  // The old department stays only if it is linked to the new ward. Otherwise the first linked one
  // is selected, as Qt does when an empty box is filled.
  if (depts.contains(keep)) edRZKSMC->setCurrentText(keep);
  // A bed of the ward left behind is no choice in the new one: it goes,
  // rather than stop the save with "请选择正确的住院床位号!".
  const QString bed = edZYCH00->currentText();
  const QStringList beds = FreeBedsOfWard(database(), edRZBQMC->currentText());
  edZYCH00->clear();
  edZYCH00->addItems(beds);
  // Adding the beds selects the first one. Setting the empty text undoes that, so a stay gets no
  // bed that nobody chose.
  edZYCH00->setCurrentText(beds.contains(bed.trimmed()) ? bed : QString());
  UpdateSaveEnabled();
}

void TfrmZYSF_BRRYDJ::PayMethodChanged() {
  const bool cash = edBRZFFS->currentText().trimmed() == QStringLiteral("现金");
  // Only the right to edit changes; a text typed earlier stays in the field. That is why step 4 of
  // the save still has to refuse a cheque number together with cash.
  for (QLineEdit* e : {edKHYH00, edZZDW00, edZPHM00}) SetEditable(e, !cash);
}

void TfrmZYSF_BRRYDJ::UpdateSaveEnabled() {
  // Tests only that the four entries are filled. Whether ward and department exist in their lists
  // is checked by the save, since both boxes accept typed text.
  BtnSave->setEnabled(!edZYH000->text().trimmed().isEmpty() && !edRYLB00->currentText().trimmed().isEmpty() &&
                      !edRZBQMC->currentText().trimmed().isEmpty() && !edRZKSMC->currentText().trimmed().isEmpty());
}

void TfrmZYSF_BRRYDJ::RecordNoEdited(const QString& text) {
  const QString t = text.trimmed();
  Database& db = database();
  // One letter alone asks for the number belonging to that letter: typing "b" replaces the field
  // with the result for "B" and remembers "B" for the save.
  if (t.size() == 1 && t[0].isLetter()) {
    const LetterRecordNumber l = RecordNoForLetter(db, t.toUpper(), rules_.baseNumberRule);
    recordLetter_ = t.toUpper();
    edMRN000_2->setText(l.recordNo);
    if (rules_.baseNumberRule) numbers_.baseNo = l.baseNo;
  } else if (t.isEmpty() || !t[0].isLetter()) {
    recordLetter_.clear();
  }
  if (rules_.mrnZyh == QLatin1String("1") && rules_.mode != QLatin1String("N")) {
    const QString base = rules_.baseNumberRule && !numbers_.baseNo.isEmpty() ? numbers_.baseNo : edMRN000_2->text();
    // Under the base number rule the count of stays is appended with at least two digits: base
    // 12345 and stay 3 give 1234503, stay 12 gives 1234512. Without the rule the inpatient number
    // equals the record number.
    edZYH000->setText(rules_.baseNumberRule
                          ? base.trimmed() + QString::number(numbers_.stayCount).rightJustified(2, '0')
                          : edMRN000_2->text().trimmed());
  }
}

bool TfrmZYSF_BRRYDJ::ConfirmRecordNo() {
  const QString mrn = edMRN000_2->text().trimmed();
  // A number the desk drew or proposed itself needs no confirmation; any other must be confirmed.
  // A no puts the cursor back into the field with the text selected.
  if (mrn == numbers_.drawnRecordNo.trimmed() || mrn == numbers_.recordNo.trimmed()) return true;
  if (AskYesNo(QStringLiteral("请确认您所输入的病案号: ") + mrn + QStringLiteral(" 正确,输入正确!"),
               QStringLiteral("病案号确认")))
    return true;
  edMRN000_2->setFocus();
  edMRN000_2->selectAll();
  return false;
}

bool TfrmZYSF_BRRYDJ::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edMRN000_2 && event->type() == QEvent::FocusOut && edMRN000_2->isModified()) {
    // The flag is cleared before the question. Otherwise each later loss of focus, also one caused
    // by returning to the field after a no, would ask again about the same text.
    edMRN000_2->setModified(false);
    ConfirmRecordNo();
  }
  return TfrmOperateModel::eventFilter(watched, event);
}

void TfrmZYSF_BRRYDJ::showEvent(QShowEvent* event) {
  TfrmOperateModel::showEvent(event);
  // A show event can come again, for instance when a minimised window is restored. Testing for an
  // empty field keeps a date the cashier has changed. Date and time come from one reading, so they
  // fit together even around midnight.
  if (edRYRQ00->text().isEmpty()) {
    const QDateTime now = database().serverNow();
    edRYRQ00->setText(now.toString("yyyyMMdd"));
    edRYSJ00->setText(now.toString("HH:mm:ss"));
  }
  if (StoreParam("ZY_PJHSC0", "0") == QLatin1String("1")) {
    const QString n = cashier::GetCurrentPJH(database(), cashier::ReceiptKind::DepositReceipt, Session().OperatorId);
    // Without a current receipt number the field shows "0", as it does when the parameter is off;
    // only in this branch is it closed to typing.
    edYJJPJH->setText(n.trimmed().isEmpty() ? QStringLiteral("0") : n.trimmed());
    edYJJPJH->setReadOnly(true);
  } else {
    edYJJPJH->setText("0");
  }
  btnEDZ->setVisible(Session().IDCardReaderOn == QLatin1String("Y"));
  if (StoreParam("ZY_MRNZYHFZSFYZ", "Y") == QLatin1String("YN")) {
    for (QLineEdit* e : {edBRXM00_2, edBRZJBH_2, edBRMZ00_2, edTYDWMC_2, edBRLXXM, edBRLXDH, edBRGJ00, edBRJTDZ_2})
      SetEditable(e, true);
    edYBZXMC->setEnabled(true);
    edBRCSRQ_2->setEnabled(true);
    edBRXB00_2->setEnabled(true);
  }
  payLimit_ = GetOperatorPayLimit(Session().OperatorId, 2);
  // An operator with "N" takes no deposits. The disabled group also tells SaveAdmission to pass a
  // deposit of zero, and step 7 then leaves out its question about a missing deposit.
  if (payLimit_ == QLatin1String("N")) {
    GBoxYJJ->setEnabled(false);
    edYJJE00->setText("0");
  }
}

void TfrmZYSF_BRRYDJ::BuildLookups(QWidget* person) {
  auto* grid = qobject_cast<QGridLayout*>(person->layout());
  // The rows are counted from the grid as the constructor left it, so fields added there push the
  // address levels further down without a change here.
  const int row = grid->rowCount();
  struct Level {
    const char* caption;
    const char* name;
    // Address of the member that receives the new edit; it lets one loop create the eight edits
    // and store each in its own member.
    QLineEdit** edit;
  };
  const Level levels[] = {{"户口省份", "edBRDZSF", &edBRDZSF}, {"户口市县", "edBRDZS0", &edBRDZS0},
                          {"户口乡镇", "edBRDZZ0", &edBRDZZ0}, {"户口村", "edBRDZC0", &edBRDZC0},
                          {"现住省份", "edXZZSF0", &edXZZSF0}, {"现住市县", "edXZZS00", &edXZZS00},
                          {"现住乡镇", "edXZZZ00", &edXZZZ00}, {"现住村", "edXZZC00", &edXZZC00}};
  for (int i = 0; i < 8; ++i) {
    *levels[i].edit = NamedLineEdit(person, levels[i].name);
    grid->addWidget(new QLabel(QString::fromUtf8(levels[i].caption), person), row + i / 4, (i % 4) * 2);
    grid->addWidget(*levels[i].edit, row + i / 4, (i % 4) * 2 + 1);
  }
  // The dictionary lookup shows over the level edit it fills.
  EditZCMC1 = new TInputEditBDE(person);
  EditZCMC1->setObjectName("EditZCMC1");
  EditZCMC1->setDatabaseSource([this]() -> Database& { return database(); });
  addressPicker_ = new AddressPicker(EditZCMC1, this);
  // Each chain runs from province down to village, and its last argument is the field with the
  // full address. Home and current address are kept as two separate chains.
  addressPicker_->AddChain({edBRDZSF, edBRDZS0, edBRDZZ0, edBRDZC0}, edBRJTDZ_2);
  addressPicker_->AddChain({edXZZSF0, edXZZS00, edXZZZ00, edXZZC00}, edBRXZDZ);
  // The ID card is read each time the desk becomes the cashier's window, not only when it opens.
  new FormActivation(this, [this] {
    if (Session().IDCardReaderOn == QLatin1String("Y")) ReadIdCard(false);
  });
}

void TfrmZYSF_BRRYDJ::ShowAddressLevels(const KnownPatientRow& row) {
  edBRDZSF->setText(row.home.province);
  edBRDZS0->setText(row.home.city);
  edBRDZZ0->setText(row.home.town);
  edBRDZC0->setText(row.home.village);
  edXZZSF0->setText(row.current.province);
  edXZZS00->setText(row.current.city);
  edXZZZ00->setText(row.current.town);
  edXZZC00->setText(row.current.village);
  addressPicker_->ResetIds();
  // The levels rewrite the full addresses as they change; the stored ones stay.
  edBRJTDZ_2->setText(row.homeAddress);
  edBRXZDZ->setText(row.currentAddress);
}

AddressLevels TfrmZYSF_BRRYDJ::HomeLevels() const {
  return {edBRDZSF->text(), edBRDZS0->text(), edBRDZZ0->text(), edBRDZC0->text()};
}

AddressLevels TfrmZYSF_BRRYDJ::CurrentLevels() const {
  return {edXZZSF0->text(), edXZZS00->text(), edXZZZ00->text(), edXZZC00->text()};
}

void TfrmZYSF_BRRYDJ::ReadIdCard(bool fromButton) {
  using namespace insurance;
  if (!ReadIDCard(Session().IDCardReaderPort)) {
    // A failed read without an error text passes silently, so that an activation of the desk with
    // no card to read need not disturb the cashier.
    if (!IDCardInfo().error.isEmpty()) ShowCaptionedBox(kPrompt, IDCardInfo().error, BoxInfo);
    ClearIDCardFields();
    return;
  }
  // The card's values are copied before the shared fields are cleared. Clearing them on the
  // failing path as well keeps one patient's card from being taken for the next patient's.
  const TIcdInfo card = IDCardInfo();
  ClearIDCardFields();
  const QString typed = edBRXM00_2->text().trimmed();
  // The card's data belongs to the patient when the names agree or the cashier says so.
  bool patientsCard = typed.isEmpty() || typed == card.name.trimmed();
  if (!patientsCard)
    patientsCard = AskYesNo(QStringLiteral("身份证姓名跟输入姓名不一致，身份证是否是该病人的?"),
                            QStringLiteral("身份证读卡确认"));
  if (!patientsCard) return;
  // A read on activation replaces nation and address and touches nothing else. A read by the
  // button fills only blank fields, but includes name and identity number.
  if (!fromButton) {
    edBRMZ00_2->setText(card.nation.trimmed());
    edBRJTDZ_2->setText(card.address.trimmed());
    return;
  }
  if (edBRXM00_2->text().trimmed().isEmpty()) edBRXM00_2->setText(card.name.trimmed());
  if (edBRZJBH_2->text().trimmed().isEmpty()) {
    edBRZJBH_2->setText(card.idNo.trimmed());
    // Set only when the number itself came from the card; a number already in the field keeps its
    // recorded source.
    identitySource_ = "3";
  }
  if (edBRMZ00_2->text().trimmed().isEmpty()) edBRMZ00_2->setText(card.nation.trimmed());
  if (edBRJTDZ_2->text().trimmed().isEmpty()) edBRJTDZ_2->setText(card.address.trimmed());
  edBRXM00_2->setFocus();
}

// Shows the text, then moves the focus to the field at fault. The result is always false, so a
// checking method can return it directly; SaveAdmission returns nothing and casts it to void.
bool TfrmZYSF_BRRYDJ::Refuse(QWidget* field, const QString& text, const QString& caption) {
  ShowCaptionedBox(caption, text, BoxInfo);
  if (field) field->setFocus();
  return false;
}

// Swipes the card and merges the insurer's reply into the patient and the admission. It returns
// false when the cashier declines, the swipe fails, or the name or the card is refused; p and a
// are unchanged in these cases, because they are written only after the last refusal.
bool TfrmZYSF_BRRYDJ::SwipeInsuranceCard(KnownPatient& p, Admission& a) {
  using namespace insurance;
  if (!AskYesNo(QStringLiteral("确认已将医保病人的医保卡放入医保读卡器中,确认吗?"), QStringLiteral("读卡确认")))
    return false;
  AskScheduledAdmissionDates();
  // A work-injury number of an earlier swipe must not make this stay one.
  YB().WorkInjuryRegNo.clear();
  // A railway patient is known by his insurance category: nobody is asked.
  if (!SwipeYBCardForAdmission(loadedCategory_.trimmed().toUpper() == QLatin1String("Z"))) return false;
  const YBExchangeValues& v = YB();
  // The fields are filled by position. The order here must follow the declaration of
  // YBReplyPerson, since the compiler does not notice two swapped values of the same type.
  const YBReplyPerson reply{v.YBReplyCardNo,  v.YBReplyId,        v.YBReplyName,     v.YBReplySex,
                            v.YBReplyCsrq,    v.YBReplyAge,       v.YBReplyBranchCentre, v.YBReplyEmployer,
                            v.YBReplyWorkStatus, v.YBReplyDqmc,   v.YBReplyCardState, v.YBReplyBjjbie,
                            v.YBReplyXzqh,    v.YBReplyAccountBalance};
  KnownSwipeEntry entry;
  entry.patientId = patientId_;
  entry.name = p.name;
  entry.sex = p.sex;
  entry.birthDate = p.birthDate;
  entry.identityNo = p.identityNo;
  entry.identitySource = identitySource_;
  // SaveAdmission has emptied workStatus_ before the swipe, so no recorded status enters here; it
  // passes the loaded one on only when there is no swipe.
  entry.workStatus = workStatus_;
  entry.unit = p.unitName;
  entry.cardNo = loadedCardNo_;
  entry.insuredNo = loadedInsuredNo_;
  entry.centre = p.centreName;
  entry.centreChanged = p.centreChanged;
  KnownSwipeRules rules;
  rules.sex = YBSexSettings{RailwayYBConfirmed(), StoreParam("SF_YBBRXB", "1"), StoreParam("ZY_NBBRXB", "1")};
  rules.nameMismatchAllowed = StoreParam("ZY_ZYSQRYXMJY", "N") == QLatin1String("Y");
  const KnownSwipeResult t = TakeKnownSwipeReply(database(), entry, reply, rules);
  // A name that differs has two outcomes: when nameAsked is false the admission stops, otherwise
  // the cashier decides. An empty text means that there is nothing to say about the name.
  if (!t.nameText.isEmpty()) {
    if (!t.nameAsked) {
      ShowCaptionedBox(QStringLiteral("系统提示"), t.nameText, BoxError);
      return false;
    }
    if (!AskYesNo(t.nameText, QStringLiteral("系统提示"))) return false;
  }
  if (!t.wrongCardText.isEmpty()) {
    ShowCaptionedBox(kPrompt, t.wrongCardText, BoxInfo);
    return false;
  }
  const KnownSwipeEntry& taken = t.taken;
  // Only after a change of centre are card number, insured number and centre taken from the
  // result. Step 12 has set both numbers to "0" in that case, and the new ones are also remembered
  // as the loaded ones.
  if (p.centreChanged) {
    p.insuranceCardNo = loadedCardNo_ = taken.cardNo;
    p.insuredNo = loadedInsuredNo_ = taken.insuredNo;
    p.centreName = taken.centre;
  }
  p.identityNo = taken.identityNo;
  identitySource_ = taken.identitySource;
  p.sex = taken.sex;
  p.birthDate = taken.birthDate;
  p.unitName = taken.unit;
  workStatus_ = taken.workStatus;
  insurerName_ = t.insurerName;
  insurerEmployer_ = t.employer;
  insurerRegion_ = t.region;
  insurerCategory_ = v.YBReplyWorkStatus.trimmed();
  // The insurer's name replaces the one on the desk. SaveAdmission empties insurerName_ at its
  // start, so a name found here comes from this swipe.
  if (!insurerName_.isEmpty()) p.name = insurerName_;
  // The desk shows the patient as he is admitted.
  edBRXM00_2->setText(p.name);
  edBRZJBH_2->setText(p.identityNo);
  edBRXB00_2->setCurrentText(p.sex);
  edBRCSRQ_2->setText(p.birthDate);
  edTYDWMC_2->setText(p.unitName);
  a.workInjuryNo = v.WorkInjuryRegNo.trimmed();
  a.identitySource = identitySource_;
  return true;
}

void TfrmZYSF_BRRYDJ::AskScheduledAdmissionDates() {
  insurance::YBExchangeValues& v = insurance::YB();
  // Cleared before the category is looked at; otherwise a stay of another category would carry the
  // dates asked for an earlier patient.
  v.YBRequestZyqsrq.clear();
  v.YBRequestZyjzrq.clear();
  if (edRYLB00->currentText() != QStringLiteral("择日住院")) return;
  QString start = database().serverNow().date().toString("yyyyMMdd");
  // For a scheduled patient the registered text takes the place of today's date as the proposed
  // start; if it is blank, today stays.
  if (scheduledFlag_ == QLatin1String("Y")) {
    const QString registered =
        GetZRZYFYText(database(), QString(), QString::number(patientId_), ZrzyfyAdmissionSave).trimmed();
    if (!registered.isEmpty()) start = registered;
  }
  const ScheduledAdmissionDates dates = patients::AskScheduledAdmissionDates(this, start);
  v.YBRequestZyqsrq = dates.from;
  v.YBRequestZyjzrq = dates.to;
}

bool TfrmZYSF_BRRYDJ::ConfirmReceiptSerial() {
  return deposits::AdoptCurrentReceiptSerial(edYJJPJH, CurrentDepositSerial(database(), Session().OperatorId));
}

void TfrmZYSF_BRRYDJ::AskInsuredReadmission() {
  const QString fee = edBRFBMC_2->currentText().trimmed();
  if (fee != QStringLiteral("医保")) return;
  // A centre without the flag gives an empty text and is treated like one that is not rural, so
  // the question is still asked.
  const QString rural = CentreRuralFlag(database(), fee, edYBZXMC->currentText()).value_or(QString());
  if (StoreParam("ZY_YBBRZCRYDJTS", "N") != QLatin1String("M") || rural == QLatin1String("1")) return;
  if (!InsuredStayWithinDays(database(), patientId_, 15)) return;
  // A yes changes the box, and its signal runs FeeCategoryChanged at once. Centres and feeNo_ are
  // therefore already up to date when SaveAdmission reads them after this call.
  if (AskYesNo(QStringLiteral("该医保病人15天之内二次入院，请联系医保办！是否转自费入院。选择 是 为自费入院, 否 "
                              "为继续原费别入院。"),
               QStringLiteral("费别修改确认")))
    edBRFBMC_2->setCurrentText(QStringLiteral("自费"));
}

void TfrmZYSF_BRRYDJ::CheckBirthDateOfIdentityNo(KnownPatient& p) {
  // The parameter and the kind of document are tested first, so the database is asked only when it
  // matters. The number must have passed the check, because the birth date is going to be read out
  // of its digits.
  if (StoreParam("ZY_SFJXCSRQJY", "N") != QLatin1String("Y") || p.documentKind != kResidentIdKind ||
      p.identityNo.isEmpty() || CheckSFZHCode(database(), p.identityNo) != SfzhValid ||
      BirthDateInIdentityNo(p.birthDate, p.identityNo))
    return;
  if (!AskYesNo(QStringLiteral("病人的出生日期与身份证上的出生日期不一致，是否替换?"), QStringLiteral("确认"))) return;
  p.birthDate = BirthDateFromIdentityNo(p.identityNo);
  edBRCSRQ_2->setText(p.birthDate);
}

void TfrmZYSF_BRRYDJ::ShowInsuredStaysThisYear(const KnownPatient& p) {
  // One parameter steers two behaviours: "M" makes AskInsuredReadmission offer a change of
  // category, "Y" shows this notice, which never stops the admission.
  if (StoreParam("ZY_YBBRZCRYDJTS", "N") != QLatin1String("Y") || p.feeCategory != QStringLiteral("医保")) return;
  const QString notice = InsuredStaysThisYearNotice(database(), p.patientId);
  if (!notice.isEmpty()) ShowMessageBox(notice, BoxPlain);
}

void TfrmZYSF_BRRYDJ::BtnSaveClick() {
  // The steps of the save let database errors through, and they all end in this one box.
  // Exceptions of other types are not caught here.
  try {
    SaveAdmission();
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("系统操作失败!"), e.text());
  }
}

// Goes from checks on the fields to questions for the cashier, then fills the patient and the
// admission, swipes the card and calls RegisterAdmission last. A refusal on the way returns and
// leaves the desk open.
void TfrmZYSF_BRRYDJ::SaveAdmission() {
  Database& db = database();
  insurerName_.clear();
  insurerEmployer_.clear();
  insurerRegion_.clear();
  insurerCategory_.clear();
  // An earlier patient's swipe must not speak for this one: only this save's swipe sets them again.
  insurance::YB().YBRequestCslx.clear();
  insurance::YB().YBReplyDblb.clear();
  insurance::YB().YBReplyDblbmc.clear();
  // 1.
  if (edBRZJLX_2->currentText().trimmed().isEmpty()) edBRZJLX_2->setCurrentText(QStringLiteral("身份证"));
  // 2.
  const QString missing = CheckRequiredFieldsFZRY(this, FieldRules::LoadFromProgramDir());
  if (!missing.isEmpty()) {
    ShowMessageBox(missing + kRequiredFieldsSuffix, BoxPlain);
    return;
  }
  // 3.
  if (StoreParam("ZY_SFQZSRLXR", "N") == QLatin1String("Y")) {
    const QDate birth = QDate::fromString(edBRCSRQ_2->text().trimmed(), "yyyyMMdd");
    // Applies up to the day before the fourteenth birthday as YearsForRules counts it. A blank or
    // unreadable birth date skips the check instead of stopping the save.
    if (birth.isValid() && YearsForRules(birth, db.serverNow()) < 14 && edBRLXXM->text().trimmed().isEmpty()) {
      Refuse(edBRLXXM, QStringLiteral("该病人为14岁以下的儿童，必须输入联系人！"));
      return;
    }
  }
  // 4.
  const bool cash = edBRZFFS->currentText().trimmed() == QStringLiteral("现金");
  if (cash && !edZPHM00->text().trimmed().isEmpty()) {
    Refuse(edZPHM00, QStringLiteral("现金预交金，支票号码不允许输入!"));
    return;
  }
  // 5.
  if (!InList(edJFLBMC)) return void(Refuse(edJFLBMC, QStringLiteral("请选择正确的账户类别!")));
  if (!InList(edBRZFFS)) return void(Refuse(edBRZFFS, QStringLiteral("请选择正确的付款方式!")));
  if (!InList(edRZBQMC)) return void(Refuse(edRZBQMC, QStringLiteral("请选择正确的入院病区名称!")));
  if (!InList(edRZKSMC)) return void(Refuse(edRZKSMC, QStringLiteral("请选择正确的入院科室名称!")));
  if (!edZYCH00->currentText().trimmed().isEmpty() && !InList(edZYCH00))
    return void(Refuse(edZYCH00, QStringLiteral("请选择正确的住院床位号!")));
  // 6.
  if (edYJJE00->text().trimmed().isEmpty()) edYJJE00->setText("0");
  const auto amount = Money::parse(edYJJE00->text().trimmed());
  // Three inputs are refused: a text that is no amount, an amount below zero and one too large for
  // the entry. A blank field has already become 0 above.
  if (!amount || *amount < Money() || !amount->fitsEntry()) return void(Refuse(edYJJE00, QStringLiteral("请输入正确的预交金额!"), QStringLiteral("非法操作")));
  // 7.
  const auto cashBalance = Money::parse(Moneyish(edXJYE00->text()));
  const auto transferBalance = Money::parse(Moneyish(edZZYE00->text()));
  if (!cashBalance || !transferBalance) {
    ShowCaptionedBox(kPrompt, QStringLiteral("系统检查病人账户的现金余额,转账余额,预交金额的数值时,错误!程序中止!"),
                     BoxError);
    return;
  }
  // Asks when both balances and the deposit together stay below 0.01. A patient with a balance of
  // 5.00 is not asked although he deposits nothing, nor is anyone asked when the operator may take
  // no deposits.
  if (payLimit_ != QLatin1String("N") && *cashBalance + *transferBalance + *amount < Money::fromCents(1) &&
      !AskYesNo(QStringLiteral("病人入院登记时,没有交预交金,是否继续入院登记?"), QStringLiteral("入院确认")))
    return;
  // 8.
  edBRJTDZ_2->setText(ComposedAddress(edBRJTDZ_2->text(), HomeLevels()));
  edBRXZDZ->setText(ComposedAddress(edBRXZDZ->text(), CurrentLevels()));
  // 9.
  if (!ConfirmReceiptSerial()) return;
  // 10, 11.
  AskInsuredReadmission();

  KnownPatient p;
  p.patientId = patientId_;
  p.recordNo = edMRN000_2->text().trimmed();
  p.name = edBRXM00_2->text().trimmed();
  p.sex = edBRXB00_2->currentText();
  p.birthDate = edBRCSRQ_2->text().trimmed();
  p.documentKind = edBRZJLX_2->currentText();
  p.identityNo = edBRZJBH_2->text().trimmed();
  p.nation = edBRMZ00_2->text();
  p.nationality = edBRGJ00->text();
  p.unitName = edTYDWMC_2->text();
  p.contactName = edBRLXXM->text();
  p.homeAddress = edBRJTDZ_2->text().trimmed();
  p.otherAttribute = edTSSXLB->currentText();
  p.workUnitPhone = edtdwdh->text();
  p.ownPhone = edtbrdh->text();
  p.feeCategory = edBRFBMC_2->currentText().trimmed();
  p.feeNo = feeNo_;
  p.feeChanged = feeNo_ != loadedFeeNo_;
  p.accountType = edJFLBMC->currentText().trimmed();
  p.insuranceCardNo = loadedCardNo_;
  p.insuredNo = loadedInsuredNo_;
  p.centreName = edYBZXMC->currentText().trimmed();
  // 12.
  if (edYBZXMC->currentText().trimmed() != loadedCentre_.trimmed()) {
    if (!AskYesNo(QStringLiteral("确认将该病人的原投保中心“") + loadedCentre_ + QStringLiteral("”改为“") +
                      edYBZXMC->currentText() + QStringLiteral("”,确认吗?"),
                  QStringLiteral("费别修改确认")))
      return;
    p.centreChanged = true;
    // The numbers of the old centre do not hold for the new one. "0" counts as not given, so step
    // 14 then swipes only for the category 医保, and the swipe supplies the new numbers.
    p.insuranceCardNo = "0";
    p.insuredNo = "0";
  }
  // 13.
  const QString loadedWorkStatus = workStatus_;
  workStatus_.clear();
  Admission a;
  a.inpatientNo = edZYH000->text().trimmed();
  // The drawn numbers travel beside the entered ones, because the cashier may have typed another
  // number and the admission must settle both.
  a.drawnInpatientNo = numbers_.drawnInpatientNo;
  a.drawnRecordNo = numbers_.drawnRecordNo;
  a.drawnRecordCounter = numbers_.drawnRecordCounter;
  a.drawHolder = drawHolder_;
  a.stayState = stayState_;
  a.baseInpatientNo = numbers_.baseNo;
  a.stayCount = numbers_.stayCount;
  a.wardName = edRZBQMC->currentText().trimmed();
  a.deptName = edRZKSMC->currentText().trimmed();
  a.bed = edZYCH00->currentText().trimmed();
  a.chief = ChosenDoctor(edZRYSXM);
  a.attending = ChosenDoctor(edZZYSXM);
  a.resident = ChosenDoctor(edZYYSXM);
  a.admitting = ChosenDoctor(edSZYSXM);
  // Without a chosen admitting doctor the request's doctor admits.
  if (a.admitting.id == 0 && requestDoctorId_ != 0) a.admitting = {requestDoctorId_, edSZYSXM->text().trimmed()};
  a.diagnosisCode = diagnosisPicker->Code();
  a.diagnosisName = edRYZD00->text().trimmed();
  a.condition = edRYSQK0->currentText();
  a.category = edRYLB00->currentText();
  a.route = edBRRYTJ->currentText();
  a.treatmentCategory = edBRZLLB->currentText();
  a.admissionDate = edRYRQ00->text().trimmed();
  a.admissionTime = edRYSJ00->text().trimmed();
  a.contactPhone = edBRLXDH->text().trimmed();
  a.currentAddress = edBRXZDZ->text().trimmed();
  a.home = HomeLevels();
  a.current = CurrentLevels();
  // With the group disabled the deposit is zero, whatever the field holds.
  a.deposit = GBoxYJJ->isEnabled() ? *amount : Money();
  a.payMethod = edBRZFFS->currentText().trimmed();
  a.chequeNo = edZPHM00->text().trimmed();
  a.bank = edKHYH00->text().trimmed();
  a.payerUnit = edZZDW00->text().trimmed();
  a.receiptSerial = edYJJPJH->text().trimmed();
  a.identitySource = identitySource_;

  // The inpatient number another patient's stay holds is refused before the centre is asked.
  const QString duplicate = DuplicateInpatientNoText(db, a.inpatientNo, patientId_);
  if (!duplicate.isEmpty()) return void(Refuse(edZYH000, duplicate));
  // 14.
  if (Given(p.insuredNo) || p.feeCategory == QStringLiteral("医保")) {
    if (!SwipeInsuranceCard(p, a)) {
      workStatus_ = loadedWorkStatus;
      return;
    }
    p.workStatus = workStatus_;
    p.insurerName = insurerName_;
    p.insurerEmployer = insurerEmployer_;
    p.insurerRegion = insurerRegion_;
    p.insurerPatientCategory = insurerCategory_;
    // The insurer's id only fills a gap; an insured number already present is not overwritten.
    if (Given(insurance::YB().YBReplyId) && !Given(p.insuredNo)) p.insuredNo = insurance::YB().YBReplyId.trimmed();
  } else {
    p.workStatus = loadedWorkStatus;
    CheckBirthDateOfIdentityNo(p);
  }
  // 15. Identity-number check.
  const SfzhValidation check = ValidateSFZH(db, StoreParam("ZY_JSSFZJYXZTS", "0,N"), p.identityNo, p.documentKind,
                                            feeNo_, a.deptName);
  if (check.reaction == QLatin1String("Y") && !check.message.isEmpty()) {
    ShowCaptionedBox(QStringLiteral("身份证校验失败"), check.message + QStringLiteral("入院登记失败!"), BoxError);
    edBRZJBH_2->setFocus();
    return;
  }
  if (check.reaction == QLatin1String("M") && !check.message.isEmpty() &&
      !AskYesNo(check.message + QStringLiteral(" 确认对病人进行入院登记吗? "), QStringLiteral("身份证校验失败"))) {
    edBRZJBH_2->setFocus();
    return;
  }
  if (settlesThroughHospital_ == QLatin1String("N")) {
    const OtherAdmissionData other = AskOtherAdmissionData(this);
    // An entry that cannot be read as an amount counts as zero and does not stop the admission.
    a.otherCount = Money::parse(other.stays).value_or(Money());
    a.otherAmount = Money::parse(other.paidByInsurance).value_or(Money());
  }
  ShowInsuredStaysThisYear(p);
  a.insurerCategoryCode = insurance::YB().YBReplyDblb;
  a.insurerCategoryName = insurance::YB().YBReplyDblbmc;

  AdmissionSettings settings;
  settings.autoGuaranteeAmount = Money::parse(StoreParam("ZY_RYDJZDCSDBJE", "0")).value_or(Money());
  settings.baseNumberRule = rules_.baseNumberRule;
  settings.wardAsInsuranceDept = StoreParam("ZY_YBFSRYKSSFSYBQ", "N") == QLatin1String("Y");
  KnownAdmissionOptions options;
  options.recordLetter = recordLetter_;
  options.settleDrawnNumbers = rules_.mrnZyh == QLatin1String("1");
  const Operator op{Session().OperatorId, Session().OperatorName, Session().DeptId};
  // Without a factory the admission gets default peers; a factory receives the same database the
  // admission writes to.
  AdmissionPeers peers = peersFactory_ ? peersFactory_(db) : AdmissionPeers();
  const AdmissionOutcome out = RegisterAdmission(db, p, a, op, settings, peers, options);
  if (!out.ok) {
    if (!out.message.isEmpty()) ShowMessageDialog(out.caption, out.message, out.detail);
    // The centre may have accepted the patient although the hospital's own registration failed.
    // The second box tells whether that was withdrawn; if not, the cashier has to cancel it at the
    // centre before trying again, or the patient would be admitted there alone.
    if (out.insuranceRegistered)
      ShowCaptionedBox(kPrompt,
                       out.insuranceCancelled
                           ? QStringLiteral("医保中心的入院登记已取消。")
                           : QStringLiteral("医保住院登记成功，本院登记失败，请取消医保上的入院再重新操作入院！") +
                                 out.insuranceCancelMessage,
                       BoxWarning);
    // numbersHeld_ is still true here, so the numbers go back when the desk is closed after a
    // failed admission.
    return;
  }
  // The admission confirmed or gave back the drawn numbers: nothing to give back on close.
  numbersHeld_ = false;
  admittedStayId_ = out.stayId;
  // Has to happen before close(), since closeEvent asks the same object whether the desk may
  // close.
  keys_->SetDone();
  const QString name = p.name;
  // The numbers the cashier writes on the papers follow the prescribed greeting.
  const QString numbers = AdmittedText(name, out.inpatientNo.isEmpty() ? a.inpatientNo : out.inpatientNo,
                                       !a.deposit.isZero(), a.receiptSerial, out.receiptId)
                              .section('\n', 1);
  // A deposit of up to 1.00 prints no receipt: 1.00 ends with the plain message, 1.01 goes on to
  // the printer.
  if (a.deposit <= Money::fromUnits(1)) {
    ShowCaptionedBox(QStringLiteral("恭喜"),
                     QStringLiteral("病人: ") + name + QStringLiteral(" 成功办理入院登记! ") + "\n" + numbers, BoxInfo);
  } else {
    ShowCaptionedBox(QStringLiteral("入院成功"),
                     QStringLiteral("病人: ") + name +
                         QStringLiteral(" 成功办理入院登记! 确认已在打印机中放入预交金票据,开始打印?") + "\n" +
                         numbers,
                     BoxInfo);
    // The balance on the receipt is the cash balance shown before the admission plus the amount
    // entered: 20.00 and 500.00 give 520.00. Looking up the payment row stands inside the try as
    // well, so a failing query there costs only the receipt.
    try {
      // The receipt names the payment row (its document number), not the paper.
      KnownDepositReceipt r{a.payMethod, name, p.recordNo, a.inpatientNo,
                            (*amount + *cashBalance).toString(), a.receiptSerial,
                            QString::number(deposits::PaymentOfPaper(database(), out.receiptId)), a.chequeNo, a.bank,
                            a.payerUnit, a.deposit.toString()};
      if (receiptPrinter_) receiptPrinter_(r);
    } catch (...) {
      // A receipt that does not print never undoes the admission.
    }
    if (StoreParam("ZY_SFDYBASY", "N").startsWith('Y')) PrintBASYPatientInfo(out.stayId);
  }
  // These values are copied before close(), which marks the desk for deletion. After it, only
  // local variables and the database reference are used, not the desk's fields.
  const qint64 stayId = out.stayId;
  const QString admittedNo = out.inpatientNo.isEmpty() ? a.inpatientNo : out.inpatientNo;
  const bool changeFee = CKFBZH->isChecked();
  close();
  if (changeFee) {
    // Created without a parent, so it does not go down with the closing desk; it deletes itself
    // when it is closed.
    auto* fee = new TfrmZYSF_FBEDIT;
    fee->setAttribute(Qt::WA_DeleteOnClose);
    fee->setDatabase(&db);
    fee->SetMode(kGeneralFeeMode);
    fee->edZYH000->setText(admittedNo);
    fee->show();
  }
  if (StoreParam("ZYSF_SFDYBRSFBS", "N") == QLatin1String("Y") &&
      CheckBRBSPrint(QString::number(stayId)) == QLatin1String("1"))
    PrintBRBSCode(QString::number(stayId), QString(), QStringLiteral("1"));
}

void TfrmZYSF_BRRYDJ::GiveBackNumbers() {
  if (!numbersHeld_) return;
  // Cleared before the attempt, so that neither a failure nor a second close event gives the same
  // numbers back twice.
  numbersHeld_ = false;
  try {
    GiveBackOnClose(database(), rules_, numbers_, drawHolder_);
  } catch (const DbError&) {
    // Counters may skip numbers; closing never fails for it.
  }
}

void TfrmZYSF_BRRYDJ::closeEvent(QCloseEvent* event) {
  // A refused close leaves the desk open and usable, so it must return before the numbers are
  // given back; otherwise the cashier could save with numbers the desk no longer holds.
  if (keys_ && !keys_->MayClose()) {
    event->ignore();
    return;
  }
  GiveBackNumbers();
  TfrmOperateModel::closeEvent(event);
}

}  // namespace his::patients
