/*
 * Runs the desk where a cashier admits a patient: the constructor builds and wires the fields, the
 * first show fills lists, defaults and a drawn inpatient number, and 确定 checks the entry in stages
 * before handing a NewPatient and an Admission to the admission service. Typing, the patient card,
 * the insurance swipe, the social-security card and the identity card write the same widgets; what
 * widgets cannot hold, such as patientId_, insuredFlag_, identitySource_ and baseNo_, is kept in
 * members beside them. While filling_ is up, the change handlers that test it ignore what code
 * writes. A drawn number belongs to the desk until an admission settles it or closing gives it
 * back.
 */
#include "patients/admission_form.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <functional>
#include <type_traits>
#include <variant>
#include <utility>

#include "core/widgets/input_controls.h"
#include "core/base/trace_log.h"
#include "core/base/crypto.h"
#include "core/devices/print_routines.h"
#include "core/devices/voice_show.h"
#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/data_module.h"
#include "core/session/db_lookups.h"
#include "core/session/machine_window.h"
#include "core/session/session_state.h"
#include "core/session/sql_routines.h"
#include "deposits/account_service.h"
#include "deposits/deposit_desk_service.h"
#include "deposits/deposit_entry_checks.h"
#include "deposits/guarantee_entry_form.h"
#include "deposits/pay_method_combo.h"
#include "insurance/devices/card_buy_form.h"
#include "insurance/devices/card_reading_service.h"
#include "insurance/devices/id_card_reader.h"
#include "insurance/devices/payer_libraries.h"
#include "insurance/newborn_insurance_service.h"
#include "insurance/yb_exchange.h"
#include "insurance/yb_rules_service.h"
#include "insurance/yb_sequences.h"
#include "patients/admission_numbers_service.h"
#include "patients/age_form.h"
#include "patients/blacklist_form.h"
#include "patients/desk_keys.h"
#include "patients/field_rules_form.h"
#include "patients/identity_service.h"
#include "patients/other_admission_data_form.h"
#include "patients/registration_steps_service.h"
#include "patients/insured_stays_service.h"
#include "patients/patient_finder_form.h"
#include "patients/stay_lookup_form.h"
#include "core/rights/form_registry.h"
#include "printing/deposit_receipt.h"

namespace his::patients {

namespace {

// SetMode compares its argument with kInsuredMode alone, so this text, like any other, gives the
// ordinary desk.
const QString kNewPatientMode = QStringLiteral("住院病人购卡");
const QString kInsuredMode = QStringLiteral("医保购卡");
const QString kTraceKind = QStringLiteral("入院登记");
// Switches tested against this text are on only for exactly "Y"; a lower-case "y" or "1" counts as
// off.
const QString kYes = QStringLiteral("Y");
constexpr int kNameLength = 40;

// The name is read as Latin-1 and the default as UTF-8, so a default may hold Chinese text while a
// parameter name has to stay plain ASCII.
QString P(const char* name, const char* def) { return StoreParam(QString::fromLatin1(name), QString::fromUtf8(def)); }

// The object name is more than a label: focusOn finds the field of a refusal by it, so renaming a
// field here means renaming it in the checks that report it.
QLineEdit* lineEdit(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  return e;
}

// A field that other code fills with setEditText must be created editable, because Qt ignores that
// call on a fixed list.
QComboBox* combo(QWidget* parent, const char* name, const QStringList& items = {}, bool editable = false) {
  auto* c = new QComboBox(parent);
  c->setObjectName(QString::fromLatin1(name));
  c->setEditable(editable);
  c->addItems(items);
  return c;
}

// Chooses an entry by its exact trimmed text. In a fixed list a text that is not offered changes
// nothing, so the earlier choice stays; an editable list takes it as free text. "女 " selects 女,
// while an unknown sex leaves the sex as it was.
void selectText(QComboBox* c, const QString& text) {
  const int i = c->findText(text.trimmed());
  if (i >= 0)
    c->setCurrentIndex(i);
  else if (c->isEditable())
    c->setEditText(text.trimmed());
}

// One captioned field of a group: the form's member it creates, its object
// name and, for a list, its items. Fields are created in the table's order,
// which is also the order Tab walks them.
struct FieldRow {
  // Read as UTF-8, unlike the object name, which is read as Latin-1.
  const char* caption;
  // The pointer's type decides which widget is built, and the member it points to receives the
  // widget. A further kind of field needs an entry here and, unless it takes a display format as
  // the date and time edits do, a branch in AddFieldRows.
  std::variant<QLineEdit**, QComboBox**, QDateEdit**, QTimeEdit**, TInputEditBDE**> field;
  const char* name;
  QStringList items = {};
  // Looked at for combo boxes only, as are the items; on the other kinds both are ignored.
  bool editable = false;
  QLabel** captionLabel = nullptr;  // kept when the form relabels the caption
  // Makes a lookup field (its table and columns) in the group.
  std::function<TInputEditBDE*(QWidget* box, const char* name)> makeLookup = {};
};

// Creates the fields and lays them out four captioned fields a row from `cell` on.
void AddFieldRows(QWidget* box, QGridLayout* grid, int& cell, std::initializer_list<FieldRow> rows) {
  for (const FieldRow& r : rows) {
    // W is the widget type behind the double pointer: &edBRXB00 is a QComboBox**, so W becomes
    // QComboBox and only the combo branch is compiled for that row.
    QWidget* w = std::visit(
        [&](auto** member) -> QWidget* {
          using W = std::remove_pointer_t<std::remove_pointer_t<decltype(member)>>;
          W* made = nullptr;
          if constexpr (std::is_same_v<W, QLineEdit>) {
            made = lineEdit(box, r.name);
          } else if constexpr (std::is_same_v<W, QComboBox>) {
            made = combo(box, r.name, r.items, r.editable);
          } else if constexpr (std::is_same_v<W, TInputEditBDE>) {
            // A row for a lookup field must bring its makeLookup, since calling an empty
            // std::function throws std::bad_function_call.
            made = r.makeLookup(box, r.name);
          } else {
            // Date and time edits end up here; both have setDisplayFormat, which the other widget
            // kinds lack.
            made = new W(box);
            made->setObjectName(QString::fromLatin1(r.name));
            made->setDisplayFormat(std::is_same_v<W, QTimeEdit> ? QStringLiteral("HH:mm:ss") : QStringLiteral("yyyy.MM.dd"));
          }
          *member = made;
          return made;
        },
        r.field);
    QLabel* label = BuddyLabel(box, QString::fromUtf8(r.caption), w);
    if (r.captionLabel) *r.captionLabel = label;
    // Each cell takes two grid columns, caption then field. Cell 5 lies in row 5 / 4 = 1, with its
    // caption in column (5 % 4) * 2 = 2 and its field in column 3.
    grid->addWidget(label, cell / 4, (cell % 4) * 2);
    grid->addWidget(w, cell / 4, (cell % 4) * 2 + 1);
    // The count goes back to the caller through the reference, so a later call for the same grid
    // carries on behind this field.
    ++cell;
  }
}

// The age in one cell: years, months and days, each followed by its unit, so
// that the years edit can take the whole cell when it is shown alone.
struct AgePart {
  QLineEdit** edit;
  const char* name;
  const char* unit;
};
// Puts several small edits into one grid cell by way of a panel of their own. It counts as a
// single cell, so the fields added afterwards keep their four-a-row places.
void AddAgeCell(QWidget* box, QGridLayout* grid, int& cell, std::initializer_list<AgePart> parts) {
  auto* ages = new QWidget(box);
  ages->setObjectName(QStringLiteral("pnlBRNL00"));
  auto* row = new QHBoxLayout(ages);
  row->setContentsMargins(0, 0, 0, 0);
  for (const AgePart& part : parts) {
    *part.edit = lineEdit(ages, part.name);
    // Wide enough for three digits.
    (*part.edit)->setMaximumWidth((*part.edit)->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 16);
    row->addWidget(*part.edit);
    row->addWidget(new QLabel(QString::fromUtf8(part.unit), ages));
  }
  // The cell keeps its length whichever parts show.
  ages->setFixedWidth(ages->sizeHint().width());
  grid->addWidget(new QLabel(QStringLiteral("年    龄"), box), cell / 4, (cell % 4) * 2);
  grid->addWidget(ages, cell / 4, (cell % 4) * 2 + 1);
  ++cell;
}

}  // namespace

// Builds the widgets group by group in Tab order, gives them their first values and only then
// connects the desk's own handlers, so that those first values do not set the handlers off. Lists
// that come from the database are left to the first showEvent, when a connection can have been
// set.
TfrmMZSF_BuyCardInfo::TfrmMZSF_BuyCardInfo(QWidget* parent) : TfrmOperateModel(parent) {
  setObjectName("frmMZSF_BuyCardInfo");
  setWindowTitle(QStringLiteral("病人入院登记"));
  // Closing also destroys the desk once control is back in the event loop, so whoever opens it
  // must not keep using the pointer after it has closed.
  setAttribute(Qt::WA_DeleteOnClose);
  auto* root = new QVBoxLayout(this);

  // First-visit kind, or the card-driven panel.
  Panel12 = new QWidget(this);
  auto* p12 = new QHBoxLayout(Panel12);
  // Radio buttons with the same parent exclude one another. Because all three sit on Panel12,
  // checking ckFYBCZ in backToSelfPay is enough to clear the other two.
  ckFYBCZ = new QRadioButton(QStringLiteral("非医保初诊病人(&C)"), Panel12);
  ckYBCZBR = new QRadioButton(QStringLiteral("医保初诊病人(&G)"), Panel12);
  ckFZBR = new QRadioButton(QStringLiteral("复诊病人(&V)"), Panel12);
  btZRZY00 = new QPushButton(QStringLiteral("择日住院"), Panel12);
  btnYBZHCX = new QPushButton(QStringLiteral("医保账户查询"), Panel12);
  for (QWidget* w : {static_cast<QWidget*>(ckFYBCZ), static_cast<QWidget*>(ckYBCZBR), static_cast<QWidget*>(ckFZBR),
                     static_cast<QWidget*>(btZRZY00), static_cast<QWidget*>(btnYBZHCX)})
    p12->addWidget(w);
  ckFYBCZ->setChecked(true);
  Panel18 = new QWidget(this);
  auto* p18 = new QHBoxLayout(Panel18);
  CB_LSTD = new QCheckBox(QStringLiteral("绿色通道"), Panel18);
  BtnFZ = new QPushButton(QStringLiteral("复诊"), Panel18);
  RzBitBtn1 = new QPushButton(QStringLiteral("医保账户查询"), Panel18);
  p18->addWidget(CB_LSTD);
  p18->addWidget(BtnFZ);
  p18->addWidget(RzBitBtn1);
  TBtnReadICK = new QPushButton(QStringLiteral("读卡"), this);
  TBtnReadICK->setShortcut(QKeySequence(QStringLiteral("Alt+I")));
  btnEDZ = new QPushButton(QStringLiteral("二代证"), this);
  btnEDZ->setObjectName("btnEDZ");
  auto* top = new QHBoxLayout;
  top->addWidget(Panel12);
  top->addWidget(Panel18);
  top->addWidget(TBtnReadICK);
  top->addWidget(btnEDZ);
  root->addLayout(top);

  // Patient
  auto* patient = new QGroupBox(QStringLiteral("病人基本信息(&B)"), this);
  auto* pg = new QGridLayout(patient);
  int cell = 0;
  // 身份证 has to stay first: ClearPatientFields returns to index 0, and the birth date comparison at
  // confirm runs only when the kind reads exactly 身份证.
  const QStringList documentKinds{QStringLiteral("身份证"), QStringLiteral("军官证"), QStringLiteral("学生证"),
                                  QStringLiteral("监护人"), QStringLiteral("护照"),   QStringLiteral("其他")};
  // The empty first entry means that no blood type is given; ClearPatientFields goes back to it by
  // index.
  const QStringList bloodTypes{QString(), QStringLiteral("A型"), QStringLiteral("B型"), QStringLiteral("O型"),
                               QStringLiteral("AB型")};
  AddFieldRows(patient, pg, cell, {
      {"姓    名", &edBRXM00, "edBRXM00"}, {"性    别", &edBRXB00, "edBRXB00", {QStringLiteral("男"), QStringLiteral("女")}},
      {"出生日期", &edBRCSRQ, "edBRCSRQ"},
  });
  // The three calls share cell: name, sex and birth date took cells 0 to 2, so the age fills cell
  // 3, the last one of the first row, and the nation starts the second row.
  AddAgeCell(patient, pg, cell, {{&edBRLL00_2, "edBRLL00_2", "岁"}, {&edBRYY00_2, "edBRYY00_2", "月"},
                                 {&edBRTT00_2, "edBRTT00_2", "天"}});
  AddFieldRows(patient, pg, cell, {
      {"民    族", &edBRMZ00, "edBRMZ00", {QStringLiteral("汉族")}, true},
      {"婚姻状况", &edBRHYZK, "edBRHYZK", {QStringLiteral("已婚"), QStringLiteral("未婚")}, true},
      {"证件类型", &edBRZJLX, "edBRZJLX", documentKinds, true}, {"证件号码", &edBRZJBH, "edBRZJBH"},
      {"病 历 号", &edBRBLH0, "edBRBLH0"}, {"职    业", &edBRZY00, "edBRZY00"},
      {"血    型", &edBRXX00, "edBRXX00", bloodTypes}, {"国    籍", &edBRGJ00, "edBRGJ00"},
      {"费    别", &edBRFBMC, "edBRFBMC"}, {"职退情况", &edBRZTQK, "edBRZTQK"},
      {"出 生 地", &edBRDYFW, "edBRDYFW"}, {"健康状况", &edBRJKQK, "edBRJKQK"},
      {"联系电话", &edBRLXDH, "edBRLXDH"}, {"家庭电话", &edBRDH00, "edBRDH00"},
      {"单位电话", &edtdwdh, "edtdwdh"}, {"本人电话", &edtbrdh, "edtbrdh"},
      {"家庭地址", &edBRJTDZ, "edBRJTDZ"}, {"联 系 人", &edBRLXXM, "edBRLXXM"},
      {"关    系", &edBRLXGX, "edBRLXGX"}, {"邮    编", &edBRYB00, "edBRYB00"},
      {"邮    编", &edBRYB01, "edBRYB01"}, {"工作单位", &edTYDWMC, "edTYDWMC"},
      {"联系地址", &edBRLXDZ, "edBRLXDZ"},
      {"病人类型", &edBRLX00, "edBRLX00", {QStringLiteral("初诊"), QStringLiteral("复诊")}},
      {"医保卡号", &edYBICKH, "edYBICKH"}, {"医 保 号", &edYBH000, "edYBH000"},
      {"投保中心", &edYBZXMC, "edYBZXMC", {}, true}, {"公费证号", &edBRGFZH, "edBRGFZH"},
      {"工伤登记号", &edGSDJH0, "edGSDJH0"}, {"服务半径", &edBRFWBJ, "edBRFWBJ"},
      {"地    市", &edDQ0000, "edDQ0000"}, {"籍    贯", &edJG0000, "edJG0000"},
      {"省", &edBRDZSF, "edBRDZSF"}, {"市县", &edBRDZS0, "edBRDZS0"}, {"镇", &edBRDZZ0, "edBRDZZ0"},
      {"村", &edBRDZC0, "edBRDZC0"}, {"现住省", &edXZZSF0, "edXZZSF0"}, {"现住市县", &edXZZS00, "edXZZS00"},
      {"现住镇", &edXZZZ00, "edXZZZ00"}, {"现住村", &edXZZC00, "edXZZC00"}, {"现 住 址", &edBRXZZ0, "edBRXZZ0"},
      {"入院途径", &edBRRYTJ, "edBRRYTJ"}, {"治疗类别", &edBRZLLB, "edBRZLLB"},
      {"卡 状 态", &ed_icztmc, "ed_icztmc"}, {"特殊类别", &edTSSXLB, "edTSSXLB", {}, true},
      {"合作单位", &edHZDWMC, "edHZDWMC"},
  });
  // The same start date as in ClearPatientFields, which derives the years of age from the year
  // 2000; change the two together.
  edBRCSRQ->setDate(QDate(2000, 1, 1));
  edBRGJ00->setText(QStringLiteral("中国"));
  ed_icztmc->setReadOnly(true);
  // The unit number travels with the unit name and is never typed.
  edTYDWID = lineEdit(patient, "edTYDWID");
  edTYDWID->setVisible(false);
  CBHMDBR = new QCheckBox(QStringLiteral("黑名单病人"), patient);
  pg->addWidget(CBHMDBR, cell / 4 + 1, 0);
  root->addWidget(patient);

  // Account and deposit
  GBoxYJJ = new QGroupBox(QStringLiteral("病人住院交预交金信息(&Z)"), this);
  auto* ag = new QGridLayout(GBoxYJJ);
  int acell = 0;
  AddFieldRows(GBoxYJJ, ag, acell, {
      {"账户类型", &edJFLBMC, "edJFLBMC"}, {"报警金额", &edBJJE00, "edBJJE00"},
      {"停药金额", &edTYJE00, "edTYJE00"}, {"允许欠费", &edYXQFJE, "edYXQFJE"},
      {"预交金额", &edYJJE00, "edYJJE00"}, {"支付方式", &edBRZFFS, "edBRZFFS"},
      {"交 易 号", &edZPH000, "edZPH000", {}, false, &Label37}, {"开户银行", &edZPYH00, "edZPYH00"},
      {"转账单位", &edZZDW00, "edZZDW00"},
  });
  for (QLineEdit* e : {edBJJE00, edTYJE00, edYXQFJE}) e->setText("0");
  ckBuyCard = new QCheckBox(QStringLiteral("分配病人新卡号(&B)"), GBoxYJJ);
  ag->addWidget(ckBuyCard, acell / 4 + 1, 0);
  // Moves the count to the second cell of the check box's row. Nine fields leave acell at 9, the
  // box goes to row 9 / 4 + 1 = 3, and acell becomes 3 * 4 + 1 = 13, so the card number and the
  // password follow in row 3 beside the box.
  acell = (acell / 4 + 1) * 4 + 1;
  AddFieldRows(GBoxYJJ, ag, acell, {{"卡    号", &edICKH00, "edICKH00"}, {"密    码", &edKL0000, "edKL0000"}});
  edKL0000->setEchoMode(QLineEdit::Password);
  root->addWidget(GBoxYJJ);

  // The stay
  auto* stay = new QGroupBox(QStringLiteral("病人住院信息(&R)"), this);
  auto* sg = new QGridLayout(stay);
  int scell = 0;
  // The doctors are looked up among the doctors, the diagnosis in the
  // catalogue (Ctrl+R: free text), on the connection the desk is given.
  const auto source = [this]() -> Database& { return database(); };
  // The lookups receive a function and not a connection, so that database() can be asked at the
  // time of a lookup; no caller can have set db_ while the constructor still runs.
  const auto doctor = [source](QWidget* box, const char* name) { return NewDoctorLookup(box, name, source); };
  const auto diagnosis = [this, source](QWidget* box, const char* name) {
    return NewDiagnosisEdit(box, name, kDiagnosisView, this, source);
  };
  AddFieldRows(stay, sg, scell, {
      {"住 院 号", &edZYH000, "edZYH000"}, {"病 案 号", &edMRN000, "edMRN000"},
      {"入院日期", &edRYRQ00, "edRYRQ00"}, {"入院时间", &edRYSJ00, "edRYSJ00"},
      {"入院情况", &edRYSQK0, "edRYSQK0", {QStringLiteral("一般"), QStringLiteral("急"), QStringLiteral("危")}},
      {"入院类别", &edRYLB00, "edRYLB00"}, {"入院病区", &edRZBQMC, "edRZBQMC"},
      {"入院科室", &edRZKSMC, "edRZKSMC"}, {"床 位 号", &edZYCH00, "edZYCH00", {}, true},
      {"主任医生", &edZRYSXM, "edZRYSXM", {}, false, nullptr, doctor},
      {"主治医生", &edZZYSXM, "edZZYSXM", {}, false, nullptr, doctor},
      {"住院医生", &edZYYSXM, "edZYYSXM", {}, false, nullptr, doctor},
      {"收治医生", &edSZYSXM, "edSZYSXM", {}, false, nullptr, doctor},
      {"入院诊断", &edRYZD00, "edRYZD00", {}, false, nullptr, diagnosis},
      {"传送类型", &CB_CSLX00, "CB_CSLX00", {}, false, &LB_CSLX00},
  });
  // The code in the item data is what goes out, not the shown text. "-1" marks no choice, and
  // ExecBRSYDEAndRYDJ then leaves the transfer type unset.
  CB_CSLX00->addItem(QString(), QStringLiteral("-1"));
  CB_CSLX00->addItem(QStringLiteral("实时结算"), QStringLiteral("S"));
  CB_CSLX00->addItem(QStringLiteral("传送明细"), QStringLiteral("M"));
  root->addWidget(stay);

  // Bottom
  auto* bottom = new QHBoxLayout;
  // Hidden until showEvent has read the parameter that decides whether this desk keeps the
  // blacklist.
  CBHMDBR->setVisible(false);
  edYJJPJH = lineEdit(this, "edYJJPJH");
  edYJJPJH->setToolTip(QStringLiteral("预交金票据的号码"));
  // 确定 needs a receipt number that is not empty; "0" satisfies that where the hospital does not
  // use the cashier's running serial.
  edYJJPJH->setText("0");
  lblHJJE00 = new QLabel(QStringLiteral("金额:"), this);
  edHJJE00 = lineEdit(this, "edHJJE00");
  edHJJE00->setReadOnly(true);
  edBRDBJE = lineEdit(this, "edBRDBJE");
  edBRQFJE = lineEdit(this, "edBRQFJE");
  edBRDBJE->setVisible(false);
  edBRQFJE->setVisible(false);
  btnDB = new QPushButton(QStringLiteral("担保(&D)"), this);
  btnQF = new QPushButton(QStringLiteral("欠费(&F)"), this);
  BtnConfirm = new QPushButton(QStringLiteral("确定(&Q)"), this);
  BtnExit = new QPushButton(QStringLiteral("退出(&X)"), this);
  bottom->addWidget(BuddyLabel(this, QStringLiteral("票据号"), edYJJPJH));
  bottom->addWidget(edYJJPJH);
  bottom->addWidget(btnDB);
  bottom->addWidget(btnQF);
  bottom->addWidget(lblHJJE00);
  bottom->addWidget(edHJJE00);
  bottom->addStretch();
  bottom->addWidget(BtnConfirm);
  bottom->addWidget(BtnExit);
  root->addLayout(bottom);
  // Stays off until UpdateConfirmEnabled finds the needed fields filled.
  BtnConfirm->setEnabled(false);

  // The session's insurance card swipe, its reply read from the exchange state.
  swipe_ = [](YBReplyPerson* r) {
    // After a failed swipe *r is left unwritten, so callers test the result before they use the
    // reply. As swipe_ is a member function object, another source of replies can be put in its
    // place.
    if (!insurance::SwipeYBCardForAdmission()) return false;
    // The exchange state belongs to the session, so the reply is copied out of it at once. The
    // values go in by position: their order must match the members of YBReplyPerson, and two
    // swapped values of one type would still compile.
    const insurance::YBExchangeValues& v = insurance::YB();
    *r = YBReplyPerson{v.YBReplyCardNo, v.YBReplyId,        v.YBReplyName,   v.YBReplySex,     v.YBReplyCsrq,
                       v.YBReplyAge,    v.YBReplyBranchCentre, v.YBReplyEmployer, v.YBReplyWorkStatus, v.YBReplyDqmc,
                       v.YBReplyCardState, v.YBReplyBjjbie, v.YBReplyXzqh, v.YBReplyAccountBalance};
    return true;
  };
  age_ = new AgeEdits(edBRCSRQ, edBRLL00_2, edBRYY00_2, edBRTT00_2, this);
  // Passed as a question and not as a value, because the cashier can change the kind of patient at
  // any time after this line.
  age_->SetInsuredFirstVisit([this] { return ckYBCZBR->isChecked(); });

  connect(BtnConfirm, &QPushButton::clicked, this, &TfrmMZSF_BuyCardInfo::BtnConfirmClick);
  connect(BtnExit, &QPushButton::clicked, this, &QWidget::close);
  connect(btnDB, &QPushButton::clicked, this, &TfrmMZSF_BuyCardInfo::btnDBClick);
  connect(btnQF, &QPushButton::clicked, this, &TfrmMZSF_BuyCardInfo::btnQFClick);
  connect(TBtnReadICK, &QPushButton::clicked, this, &TfrmMZSF_BuyCardInfo::TBtnReadICKClick);
  // The signal is clicked and not toggled: only the user causes it, so the setChecked in
  // backToSelfPay does not enter ckYBCZBRClick a second time.
  for (QRadioButton* r : {ckFYBCZ, ckYBCZBR, ckFZBR})
    connect(r, &QRadioButton::clicked, this, &TfrmMZSF_BuyCardInfo::ckYBCZBRClick);
  connect(CB_LSTD, &QCheckBox::clicked, this, &TfrmMZSF_BuyCardInfo::CB_LSTDClick);
  connect(btnEDZ, &QPushButton::clicked, this, &TfrmMZSF_BuyCardInfo::btnEDZClick);
  connect(BtnFZ, &QPushButton::clicked, this, &TfrmMZSF_BuyCardInfo::BtnFZClick);
  connect(btZRZY00, &QPushButton::clicked, this, &TfrmMZSF_BuyCardInfo::btZRZY00Click);
  // currentTextChanged also fires when code changes the list or the choice. That is why the
  // handlers of these lists test filling_ and why bulk filling has to raise it first.
  connect(edBRFBMC, &QComboBox::currentTextChanged, this, &TfrmMZSF_BuyCardInfo::edBRFBMCChange);
  connect(edRZBQMC, &QComboBox::currentTextChanged, this, &TfrmMZSF_BuyCardInfo::edRZBQMCChange);
  connect(edRZKSMC, &QComboBox::currentTextChanged, this, &TfrmMZSF_BuyCardInfo::edRZKSMCChange);
  connect(edBRZFFS, &QComboBox::currentTextChanged, this, &TfrmMZSF_BuyCardInfo::edBRZFFSChange);
  for (QLineEdit* e : {edBRXM00, edMRN000, edYJJPJH, edYJJE00, edBRBLH0})
    connect(e, &QLineEdit::textChanged, this, &TfrmMZSF_BuyCardInfo::UpdateConfirmEnabled);
  connect(edBRXB00, &QComboBox::currentTextChanged, this, &TfrmMZSF_BuyCardInfo::UpdateConfirmEnabled);
  // What 确定 waits for, and the inpatient number the admission refuses to go without.
  for (QWidget* f : std::initializer_list<QWidget*>{edBRXM00, edBRXB00, edMRN000, edBRFBMC, edYJJPJH, edZYH000})
    MarkRequiredField(f);
  MarkRuleRequiredFields(this, FieldRules::LoadFromProgramDir());
  // Telephone numbers: digits and what writes them (+86, 0571-, extensions).
  for (QLineEdit* phone : {edBRLXDH, edBRDH00})
    phone->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9+\\-() /,，转]*")), phone));
  connect(edZYH000, &QLineEdit::textChanged, this, &TfrmMZSF_BuyCardInfo::edZYH000Change);
  connect(edTYDWID, &QLineEdit::textChanged, this, [this](const QString& unit) {
    // A group admission's patients pay no personal deposit.
    const bool group = !unit.trimmed().isEmpty() && unit.trimmed() != "0" &&
                       deposits::GetTTZYFlag(database(), unit.trimmed(), "0", 0) == 1;
    // The amount is zeroed before the field is locked; otherwise a sum typed before the unit was
    // chosen would stay in a field the cashier can no longer change.
    if (group) edYJJE00->setText("0");
    edYJJE00->setEnabled(!group);
  });
  // The date and the time edit share only the base class QDateTimeEdit, whose dateTimeChanged
  // reports a change of either.
  for (QDateTimeEdit* e : {static_cast<QDateTimeEdit*>(edRYRQ00), static_cast<QDateTimeEdit*>(edRYSJ00)})
    connect(e, &QDateTimeEdit::dateTimeChanged, this, [this] {
      // Remembers that the cashier set the admission time himself, after which BtnConfirmClick no
      // longer replaces it with the server's. Times written by code under filling_ do not count as
      // his.
      if (!filling_) admissionTimeTyped_ = true;
    });
  // The stored name has 40 characters of room.
  edBRXM00->setMaxLength(kNameLength);
  SetUpFieldBehaviours();
  keys_ = new DeskKeys(this);
}

TfrmMZSF_BuyCardInfo::~TfrmMZSF_BuyCardInfo() {
  // The fields' event filter calls into this form: it goes first, so the
  // events of the form's own taking apart never reach a form half gone.
  delete findChild<QObject*>(QStringLiteral("FieldEvents"), Qt::FindDirectChildrenOnly);
}

// A connection set on the desk takes precedence over the session's. Desk code should come through
// here, because a direct call of HisDb() would work on a different connection whenever db_ is set.
Database& TfrmMZSF_BuyCardInfo::database() const { return db_ ? *db_ : HisDb(); }

// Does two things as the inpatient number changes: it turns a single letter into that letter's
// next number, and it lets the record number follow where the hospital wants that. Numbers written
// under filling_ skip both, so code that fills the field must set the record number itself.
void TfrmMZSF_BuyCardInfo::edZYH000Change(const QString& zyh) {
  if (filling_) return;
  const bool baseRule = P("ZY_RYDJZYHSEGZ", "N") == kYes;
  const QString typed = zyh.trimmed();
  const QChar first = typed.isEmpty() ? QChar() : typed[0].toUpper();
  // Only a lone letter asks for a number, and toUpper lets "a" count as A. With "A1" in the field
  // a number is already being typed, so nothing is looked up.
  if (typed.size() == 1 && first >= 'A' && first <= 'Z') {
    // A letter stands for the letter's next number; the admission checks it
    // again under the letter's lock, as another desk may take it meanwhile.
    const LetterInpatientNumber next = InpatientNoForLetter(database(), typed, baseRule);
    // Both members are set before the text, because setText calls this handler again. That inner
    // call cuts the record number from baseNo_ and keeps letterBase_ only if the new text begins
    // with it; the outer call then has nothing left to do.
    letterBase_ = baseNo_ = next.baseNo;
    edZYH000->setText(next.inpatientNo);
    return;
  }
  // Once the text no longer starts with the letter's base, the number is an ordinary one. With a
  // base of "A0012", "A001201" keeps it, while "B5" clears it and the admission is then sent no
  // letter.
  if (!letterBase_.isEmpty() && !typed.startsWith(letterBase_)) letterBase_.clear();
  // The record number follows the inpatient number when the hospital numbers both alike.
  if (RecordNoFollowsInpatientNo()) edMRN000->setText(MRNFromZYH(zyh, baseNo_, baseRule).recordNo);
}

// Rules "1" and "2" both make the record number follow. They differ only in showEvent, where "1"
// also locks the record number and "2" leaves it open to the cashier.
bool TfrmMZSF_BuyCardInfo::RecordNoFollowsInpatientNo() const {
  const QString rule = P("ZY_MRNZYH", "0");
  return rule == "1" || rule == "2";
}

// Adds the patient's name to the text, which is why the messages passed in end in 姓名=.
void TfrmMZSF_BuyCardInfo::Trace(const QString& text, const QString& error) {
  try {
    WriteTraceLog(text + edBRXM00->text(), error, kTraceKind);
  } catch (const std::exception&) {
    // A trace that cannot be written never stops an admission.
  }
}

// An unknown name or a disabled field leaves the focus where it is. A field inside a disabled
// group box counts as disabled too.
void TfrmMZSF_BuyCardInfo::focusOn(const QString& objectName) {
  if (auto* w = findChild<QWidget*>(objectName); w && w->isEnabled()) w->setFocus();
}

// Returns every entry, blank ones included; readEntry strips the blanks that the ward and bed
// lists start with.
QStringList TfrmMZSF_BuyCardInfo::itemsOf(const QComboBox* c) {
  QStringList out;
  for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
  return out;
}

// Prepares the desk once, on its first show; shown_ keeps later shows, such as coming back from
// minimised, from drawing another number or filling the lists twice. Lists and defaults go in
// under filling_, then the handlers held back by it are called by hand.
void TfrmMZSF_BuyCardInfo::showEvent(QShowEvent* event) {
  TfrmOperateModel::showEvent(event);
  if (shown_) return;
  shown_ = true;
  // Without this, setting today's date would count as typed by the cashier, and each list would
  // run its handler while the lists it depends on are still empty.
  filling_ = true;
  Database& db = database();
  SendVoiceShowRequest("2", QString());
  // The date and the time come from one reading of the server clock, so they belong to the same
  // moment and do not depend on this computer's clock.
  const QDateTime now = db.serverNow();
  edRYRQ00->setDate(now.date());
  edRYSJ00->setTime(now.time());
  // The same switch chooses more than a panel: SwipeBeforeAdmission swipes only when it is on, and
  // CheckIdentityNumber checks only while Panel12 is visible.
  const bool cardPanel = P("ZY_RYDJSFBFYBFYB", "N") == kYes;
  Panel12->setVisible(!cardPanel);
  Panel18->setVisible(cardPanel);
  if (P("ZY_ZYHSFZDSC", "N") == kYes || Params().ParamZYHSFZDSC) {
    // drawHolder_ belongs with the number from here on; both are handed to the admission, to the
    // finder and, on closing, to GiveBackDrawnNumber.
    drawnZYH_ = DrawNumber(db, "ZYH000", drawHolder_);
    baseNo_ = drawnZYH_;
    edZYH000->setText(drawnZYH_);
  }
  const QString mrnRule = P("ZY_MRNZYH", "0");
  // The copy is made here because edZYH000Change does nothing while filling_ is up. Rule "1" fixes
  // the copied number, "2" lets the cashier alter it, and other values neither copy nor lock.
  if (mrnRule == "1" || mrnRule == "2") {
    edMRN000->setText(edZYH000->text());
    edMRN000->setEnabled(mrnRule == "2");
  }
  edBRBLH0->setEnabled(P("ZY_ZYDJBLHPB", "N") != kYes);
  edBJJE00->setText(P("SF_ZHBJJE", "0"));
  edTYJE00->setText(P("SF_ZHTYJE", "0"));
  const QString hospital = P("ZY_BQSFQFFY", "N") == kYes ? Session().DeptHospitalId : QString();
  // The blank ward in front is a real choice: with it the patient is registered without being
  // admitted to a ward.
  edRZBQMC->addItem(QString());
  edRZBQMC->addItems(ListAdmissionWards(db, int(Session().OperWardNo), hospital));
  insurance::FillYBAdmissionCategoryCombo(db, edRYLB00, "0");
  if (edRYLB00->count() > 0) edRYLB00->setCurrentIndex(0);
  edBRFBMC->addItems(ListFeeCategories(db, GetTwoLevelParam(Session().OperatorBadge, "ZY_BRFBBHXSKZ", "-1")));
  edJFLBMC->addItems(ListAccountTypes(db));
  // If the list has no 住院预交金, selectText changes nothing and the first account type stays
  // selected.
  selectText(edJFLBMC, QStringLiteral("住院预交金"));
  if (P("ZY_HZYL_SFQYHZYLJK", "N") == kYes) coopCategory_ = P("ZY_HZYL_HZYLBRFB", "-2");
  edBRRYTJ->addItems(ListDictionary(db, QStringLiteral("入院途径")));
  edBRZLLB->addItems(ListDictionary(db, QStringLiteral("治疗类别")));
  edZZDW00->addItems(ListDictionary(db, QStringLiteral("预交金转账单位维护")));
  CBHMDBR->setVisible(P("SF_BRJKSFQYHMD", "N") == kYes);
  btnEDZ->setVisible(Session().IDCardReaderOn == kYes);
  // Starting values for an unknown patient. FillFromCard replaces the stay count, and the readers
  // replace the identity source: "1" goes with the insurance card, "2" with a number taken from
  // the social-security card, "3" with the identity card.
  stayCount_ = 1;
  identitySource_ = "0";
  LB_CSLX00->setVisible(false);
  CB_CSLX00->setVisible(false);
  payLimit_ = GetOperatorPayLimit(Session().OperatorId, 2);
  // A cashier whose limit is "N" may take no deposits. The whole group is locked, the account
  // type, payment method and card purchase included, and the amount is fixed at 0.
  if (payLimit_ == "N") {
    GBoxYJJ->setEnabled(false);
    edYJJE00->setText("0");
  }
  deposits::FillZFFSCombo(edBRZFFS, 2, db, Session().OperatorId);
  filling_ = false;
  // These two were held back while the lists were filled, so each is run once now to match the
  // centre and the payment fields to the entries chosen first.
  edBRFBMCChange();
  edBRZFFSChange();
  // The desk's default ward and department, when they are in the lists.
  if (const int ward = P("ZYSF_RYDJMRBQ", "0").toInt(); ward != 0) {
    const QString name = DepartmentName(db, ward);
    if (!name.isEmpty() && edRZBQMC->findText(name) >= 0) edRZBQMC->setCurrentText(name);
    // The ward has to be selected first: its handler, active again by now, refills the department
    // list that is searched here. A default department outside that ward is passed over.
    if (const int dept = P("ZYSF_RYDJMRKS", "0").toInt(); dept != 0) {
      const QString deptName = DepartmentName(db, dept);
      if (!deptName.isEmpty() && edRZKSMC->findText(deptName) >= 0) edRZKSMC->setCurrentText(deptName);
    }
  }
  // The admission's statements are prepared while the cashier is still
  // typing, not at the first confirm. Preparing ahead only saves time: a
  // statement it cannot prepare fails, with its text, the admission that
  // runs it.
  try {
    PrepareAdmissionStatements(db);
  } catch (const DbError&) {
  }
  ShowFieldDefaults();
  // A mode set by the opener before the first show is kept.
  if (mode_.isEmpty()) SetMode(kNewPatientMode);
  UpdateConfirmEnabled();
  // The cashier starts with the name (or the card, when the name comes from it).
  if (!edBRXM00->isReadOnly())
    edBRXM00->setFocus(Qt::OtherFocusReason);
  else if (TBtnReadICK->isEnabled())
    TBtnReadICK->setFocus(Qt::OtherFocusReason);
}

// Resets what depends on the mode and, in insured mode, fills the desk from lastReply_. The caller
// must have stored lastReply_ and raised haveReply_ beforehand, otherwise insured mode changes
// little more than the title. If the card's centre is not maintained here, the desk is locked and
// no receipt number is fetched.
void TfrmMZSF_BuyCardInfo::SetMode(const QString& mode) {
  mode_ = mode;
  setWindowTitle(mode == kInsuredMode ? QStringLiteral("医保病人首页登记") : QStringLiteral("住院病人首页登记"));
  cardStateWarning_.clear();
  insuredFlag_ = "N";
  const bool guarantees = P("ZY_SYDJKYDBQF", "N") == kYes;
  for (QWidget* w : {static_cast<QWidget*>(btnDB), static_cast<QWidget*>(btnQF), static_cast<QWidget*>(lblHJJE00),
                     static_cast<QWidget*>(edHJJE00)})
    w->setVisible(guarantees);
  if (guarantees) edHJJE00->setText("0");
  edYJJPJH->setMinimumWidth(guarantees ? 89 : 120);
  const QString sex = P("ZY_ZFBRXB", "0");
  // "0" preselects the first entry, 男, and "1" the second, 女. Any other value selects none, which
  // keeps 确定 disabled until the cashier chooses a sex.
  edBRXB00->setCurrentIndex(sex == "0" ? 0 : sex == "1" ? 1 : -1);
  bool maintained = true;
  if (mode == kInsuredMode && haveReply_) {
    // Both the number and the name must agree with the swiped card. What the social-security card
    // had filled in is removed before FillFromYBReply runs, and socialIdNo_ with it, so that the
    // other person's identity number cannot serve as a fallback there.
    if (P("ZY_SFDQSBKSFZ", "N") != "N" &&
        !(socialCardNo_ == lastReply_.cardNo.trimmed() && socialName_ == lastReply_.name.trimmed())) {
      // The social-security card read first was another person's.
      socialCardNo_.clear();
      socialName_.clear();
      socialIdNo_.clear();
      for (QLineEdit* e : {edBRZJBH, edBRLXDH, edBRDH00, edBRLXDZ, edTYDWMC}) e->clear();
      edBRCSRQ->setDate(database().serverNow().date());
    }
    // true leaves the identity number, the birth date and the age open for correction, since this
    // is a first visit with no stored record to rely on.
    FillFromYBReply(lastReply_, true);
    // The warning is kept as well as shown in red: BtnConfirmClick puts it in place of its last
    // question, so the cashier has to accept it before anything is stored.
    cardStateWarning_ = insurance::CheckYBCardState(database(), lastReply_.cardState, 0);
    ed_icztmc->setText(lastReply_.cardState);
    ed_icztmc->setStyleSheet(cardStateWarning_.isEmpty() ? QString() : QStringLiteral("color: red"));
    if (!RuralFlag(database(), lastReply_.branchCentre.trimmed())) {
      // Until the centre is maintained this patient cannot be admitted here.
      maintained = false;
      ShowMessageBox(QStringLiteral("该医保病人所属医保中心名称[%1]在本院未维护!").arg(lastReply_.branchCentre.trimmed()),
                     BoxPlain);
      // Disabling the ward does more than block that list: UpdateConfirmEnabled refuses an insured
      // patient whose ward field is disabled, so 确定 stays off even when the cashier edits other
      // fields afterwards.
      for (QWidget* w : {static_cast<QWidget*>(BtnConfirm), static_cast<QWidget*>(edRZBQMC),
                         static_cast<QWidget*>(edRZKSMC), static_cast<QWidget*>(edRYLB00),
                         static_cast<QWidget*>(edJFLBMC), static_cast<QWidget*>(edYJJE00)})
        w->setEnabled(false);
    }
  }
  if (maintained) SetReceiptSerial();
}

// Leaves "0" unless the hospital uses running serials; then it shows this cashier's current number
// and locks the field. The number can move on while the desk is open, so BtnConfirmClick fetches
// it again.
void TfrmMZSF_BuyCardInfo::SetReceiptSerial() {
  edYJJPJH->setText("0");
  if (P("ZY_PJHSC0", "0") == "1") {
    edYJJPJH->setReadOnly(true);
    edYJJPJH->setText(CurrentDepositSerial(database(), Session().OperatorId));
  }
}

// Decides whether 确定 may be pressed and, if not, explains why in its tooltip. It does nothing
// during filling, so code that fills fields must call it after lowering filling_.
void TfrmMZSF_BuyCardInfo::UpdateConfirmEnabled() {
  if (filling_ || !BtnConfirm) return;
  const QString record = sender() == edBRFBMC ? edBRBLH0->text() : edMRN000->text();
  BtnConfirm->setEnabled(!edBRXM00->text().trimmed().isEmpty() && !edBRXB00->currentText().isEmpty() &&
                         !record.trimmed().isEmpty() && !edBRFBMC->currentText().isEmpty() &&
                         !edYJJPJH->text().trimmed().isEmpty() && !(insuredFlag_ == kYes && !edRZBQMC->isEnabled()));
  BtnConfirm->setToolTip(BtnConfirm->isEnabled() ? QString() : ConfirmHint());
}

// Names the empty fields in a fixed order: with the name and the fee category missing it returns
// "请先输入: 姓名、费别". When none of them is empty the text is empty as well.
QString TfrmMZSF_BuyCardInfo::ConfirmHint() const {
  QStringList missing;
  const std::pair<bool, const char*> entries[] = {
      {edBRXM00->text().trimmed().isEmpty(), "姓名"},         {edBRXB00->currentText().isEmpty(), "性别"},
      {edMRN000->text().trimmed().isEmpty(), "病案号"},       {edBRFBMC->currentText().isEmpty(), "费别"},
      {edYJJPJH->text().trimmed().isEmpty(), "票据号"},
  };
  for (const auto& [empty, caption] : entries)
    if (empty) missing << QString::fromUtf8(caption);
  return missing.isEmpty() ? QString() : QStringLiteral("请先输入: ") + missing.join(QStringLiteral("、"));
}

void TfrmMZSF_BuyCardInfo::edBRFBMCChange() {
  if (filling_) return;
  const QString fee = edBRFBMC->currentText();
  // Every category other than 自费 and 医保 counts as public here, one with an unfamiliar name
  // included.
  const bool publicFee = fee != QStringLiteral("自费") && fee != QStringLiteral("医保");
  edTYDWMC->setReadOnly(publicFee && P("SF_GFBRJKBXSRDW", "N") == kYes);
  // For a swiped patient the centre came from the card, and the category's default must not
  // replace it.
  if (insuredFlag_ != kYes) {
    edYBZXMC->clear();
    const QString centre = DefaultCentreOfCategory(database(), fee);
    edYBZXMC->setEditText(centre);
  }
  UpdateConfirmEnabled();
}

// Rebuilds the department and bed lists for the chosen ward. Both are emptied first, so a blank
// ward leaves nothing behind from the one chosen before.
void TfrmMZSF_BuyCardInfo::edRZBQMCChange() {
  if (filling_) return;
  edRZKSMC->clear();
  edZYCH00->clear();
  const QString ward = edRZBQMC->currentText().trimmed();
  if (ward.isEmpty()) return;
  edRZKSMC->addItems(DepartmentsOfWard(database(), ward));
  // The blank entry goes in front so that no bed is taken until the cashier picks one.
  edZYCH00->addItem(QString());
  edZYCH00->addItems(FreeBedsOfWard(database(), ward));
  edZYCH00->setCurrentIndex(0);
  // Called directly because the signal comes only when the shown text changes; the doctor filter
  // is thus also set when the ward has no departments.
  edRZKSMCChange();
}

void TfrmMZSF_BuyCardInfo::edRZKSMCChange() {
  if (filling_) return;
  // The switch works the other way round from most: "N" narrows the admitting doctors to the
  // department, while the default "Y" offers them unfiltered.
  const QString dept = edRZKSMC->currentText().trimmed();
  // The admitting doctors of the chosen department, when it has any.
  const DoctorFilter own =
      P("ZY_RYDJSZYSSFQBXS", "Y") == "N" ? AdmittingDoctorFilter(database(), dept) : DoctorFilter{};
  // The text and its binds belong together and are always replaced as a pair. The empty pair is
  // assigned too, because it removes the filter left by the previous department.
  edSZYSXM->QueryOption.FilterStr = own.text;
  edSZYSXM->QueryOption.FilterBinds = own.binds;
}

// Opens only the details the payment method needs: none for 现金, the trade number alone for 微信支付
// and 支付宝支付, and all three for 转账 and any other method. A disabled transfer unit is also what the
// admission and the receipt read as having no payer.
void TfrmMZSF_BuyCardInfo::edBRZFFSChange() {
  const QString m = edBRZFFS->currentText();
  if (m == QStringLiteral("现金")) {
    Label37->setText(QStringLiteral("交 易 号"));
    edZPH000->setReadOnly(true);
    edZPYH00->setReadOnly(true);
    edZZDW00->setEnabled(false);
  } else if (m == QStringLiteral("转账")) {
    Label37->setText(QStringLiteral("转 账 号"));
    edZPH000->setReadOnly(false);
    edZPYH00->setReadOnly(false);
    edZZDW00->setEnabled(true);
  } else if (m == QStringLiteral("微信支付") || m == QStringLiteral("支付宝支付")) {
    Label37->setText(QStringLiteral("交 易 号"));
    edZPH000->setReadOnly(false);
    edZPYH00->setReadOnly(true);
    edZZDW00->setEnabled(false);
  } else {
    Label37->setText(QStringLiteral("交 易 号"));
    edZPH000->setReadOnly(false);
    edZPYH00->setReadOnly(false);
    edZZDW00->setEnabled(true);
  }
}

// The levels go in by position, province, city or county, town and village, the order their
// captions show on the form.
QString TfrmMZSF_BuyCardInfo::composedHomeAddress() const {
  return ComposedAddress(edBRJTDZ->text(),
                         AddressLevels{edBRDZSF->text(), edBRDZS0->text(), edBRDZZ0->text(), edBRDZC0->text()});
}

QString TfrmMZSF_BuyCardInfo::composedCurrentAddress() const {
  return ComposedAddress(edBRXZZ0->text(),
                         AddressLevels{edXZZSF0->text(), edXZZS00->text(), edXZZZ00->text(), edXZZC00->text()});
}

// Takes a snapshot of what the checks need, so that they work on plain texts and lists instead of
// widgets. It does not follow later changes: after altering a field, read it again.
ConfirmEntry TfrmMZSF_BuyCardInfo::readEntry() const {
  ConfirmEntry e;
  e.serverDate = database().serverNow().date().toString("yyyyMMdd");
  e.admissionDate = edRYRQ00->date().toString("yyyyMMdd");
  e.serviceRange = edBRFWBJ->text();
  e.centre = edYBZXMC->currentText();
  e.recordNo = edMRN000->text();
  e.feeCategory = edBRFBMC->currentText();
  e.unitName = edTYDWMC->text();
  e.unitId = edTYDWID->text();
  e.certificateNo = edBRGFZH->text();
  e.residentDoctor = edZYYSXM->text();
  e.wardName = edRZBQMC->currentText();
  e.deptName = edRZKSMC->currentText();
  e.bed = edZYCH00->currentText();
  e.inpatientNo = edZYH000->text();
  e.wards = itemsOf(edRZBQMC);
  // Without this the blank first entry would be handed to the checks as if it were a ward.
  e.wards.removeAll(QString());
  e.depts = itemsOf(edRZKSMC);
  e.beds = itemsOf(edZYCH00);
  e.beds.removeAll(QString());
  e.depositText = edYJJE00->text();
  return e;
}

// Goes from silent checks to questions and only then to the registration; each refusal returns
// with the desk open and, where a field is named, the focus on it. Database errors from any stage
// are shown at the end and also leave the desk open. The desk closes only after ExecBRSYDEAndRYDJ
// has succeeded.
void TfrmMZSF_BuyCardInfo::BtnConfirmClick() {
  const auto refuse = [this](const ConfirmRefusal& r) {
    if (r.plain)
      ShowMessageBox(r.text, BoxPlain);
    else
      ShowCaptionedBox(r.caption, r.text, BoxInfo);
    focusOn(r.field);
  };
  try {
    Trace(QStringLiteral("确定-->开始 姓名="));
    if (!admissionTimeTyped_) {
      // Untouched, the admission is when the cashier confirms it, not when the desk opened.
      const QDateTime now = database().serverNow();
      // Raised so that this update does not count as the cashier's own entry. Otherwise a confirm
      // refused at 9:00 would fix that time, and a second one at 9:20 would still store 9:00.
      filling_ = true;
      edRYRQ00->setDate(now.date());
      edRYSJ00->setTime(now.time());
      filling_ = false;
    }
    Trace(QStringLiteral("确定-->家庭地址赋值 姓名="));
    Trace(QStringLiteral("确定-->镇地址赋值 姓名="));
    Database& db = database();
    ConfirmSwitches sw;
    sw.admissionDelayDays = P("ZY_RYDJTCTS", "0").toInt();
    sw.checkServiceRange = P("ZY_JKDYFWSFYZTYZDZ", "N") == kYes;
    sw.publicFeeNeedsUnit = P("SF_GFBRJKBXSRDW", "N") == kYes;
    sw.coopScheme = P("ZY_HZYL_SFQYHZYLJK", "N") == kYes;
    sw.coopCategory = coopCategory_;
    sw.residentDoctorRequired = P("ZY_RYDJZYYSSFYSR", "N") == kYes;
    if (sw.checkServiceRange)
      Trace(QStringLiteral("执行SELECT Count(*) sl FROM VW_BM_FWBJ00 WHERE qtlbmc=-->开始 姓名="));
    ConfirmEntry entry = readEntry();
    // Steps before the receipt question: admission date and service range.
    {
      // Only the two switches wanted this early are copied; the rest keep their defaults, and the
      // full set is applied in the second check.
      ConfirmSwitches early;
      early.admissionDelayDays = sw.admissionDelayDays;
      early.checkServiceRange = sw.checkServiceRange;
      ConfirmEntry probe = entry;
      // The dash keeps an empty centre or record number from being refused in this early pass.
      // Only the copy is changed; the check further down sees the real texts.
      probe.centre = probe.recordNo = QStringLiteral("-");
      if (auto r = CheckEntryFields(db, probe, early); !r.ok()) return refuse(r);
    }
    if (!deposits::AdoptCurrentReceiptSerial(edYJJPJH, CurrentDepositSerial(db, Session().OperatorId))) return;
    if (edBRZJLX->currentText().trimmed().isEmpty()) edBRZJLX->setEditText(QStringLiteral("身份证"));
    if (sw.coopScheme && edBRGFZH->text().trimmed().isEmpty()) edBRGFZH->setText("0");
    // Read again because the certificate number may just have been set to "0", which the first
    // snapshot does not contain.
    entry = readEntry();
    Trace(QStringLiteral("判断某个项目是否为空值-->开始 姓名="));
    if (auto r = CheckEntryFields(db, entry, sw); !r.ok()) return refuse(r);
    const QString missing = CheckRequiredFields(this, FieldRules::LoadFromProgramDir());
    if (!missing.isEmpty()) {
      ShowMessageBox(missing + kRequiredFieldsSuffix, BoxPlain);
      return;
    }
    // A missing ward is allowed. Yes takes the cashier back to choose one; No goes on and
    // registers the patient without an admission.
    if (entry.wardName.trimmed().isEmpty()) {
      if (AskYesNo(QStringLiteral("病人尚未入院登记,是否将该病人进行入院登记吗?"), QStringLiteral("入院确认"))) {
        focusOn("edRZBQMC");
        return;
      }
    } else if (auto r = CheckWardChoice(entry); !r.ok()) {
      return refuse(r);
    }
    // An amount that can never be booked (no number, below 0, past the cent)
    // is said before the cashier confirms anything, not after.
    if (const ConfirmRefusal r = CheckRegistrationDeposit(edYJJE00->text(), false).refusal; !r.ok()) return refuse(r);
    // Looks at the amount together with the rest of the entry; when it reports zeroAmount, the
    // field is put back to "0" before the refusal is shown.
    const DepositCheck deposit = CheckDeposit(db, entry);
    if (!deposit.refusal.ok()) {
      if (deposit.zeroAmount) edYJJE00->setText("0");
      return refuse(deposit.refusal);
    }
    Trace(QStringLiteral("判断住院登记指定科室是否允许身份证为空-->开始 姓名="));
    const QString birth = edBRCSRQ->date().toString("yyyyMMdd");
    const QString idNo = edBRZJBH->text().trimmed();
    // The question comes last in the chain, so it is asked only for a filled in, valid 身份证 number
    // whose date differs. With 20000101 on the desk and 19850312 in the number, Yes changes the
    // birth date to 1985-03-12 and No keeps the typed one.
    if (P("ZY_SFJXCSRQJY", "N") == kYes && edBRZJLX->currentText() == QStringLiteral("身份证") && !idNo.isEmpty() &&
        CheckSFZHCode(db, idNo) == SfzhValid && !BirthDateInIdentityNo(birth, idNo) &&
        AskYesNo(QStringLiteral("病人的出生日期与身份证上的出生日期不一致，是否替换?"), QStringLiteral("确认")))
      edBRCSRQ->setDate(QDate::fromString(BirthDateFromIdentityNo(idNo), "yyyyMMdd"));
    Trace(QStringLiteral("判断住院登记指定科室是否允许身份证为空-->结束 姓名="));
    if (!AskYesNo(QStringLiteral("  请确认您输入的信息是否正确?       \r\r  病案号: ") + edMRN000->text() + "   \r",
                  QStringLiteral("确认提示"))) {
      // Where the record number is locked it follows the inpatient number, so that is the field
      // the cashier has to correct.
      focusOn(edMRN000->isEnabled() ? "edMRN000" : "edZYH000");
      return;
    }
    SendVoiceShowRequest("1", edBRXM00->text() + " " + edBRXB00->currentText() + " " + edBRFBMC->currentText());
    const QString amount = edYJJE00->text().trimmed();
    if (!amount.isEmpty() && amount != "0") SendVoiceShowRequest("4", amount);
    // A warning about the insurance card's state takes the place of the ordinary question, so
    // going on means accepting it.
    const QString last = cardStateWarning_.isEmpty() ? QStringLiteral("请确认您所输入的信息是否正确?") : cardStateWarning_;
    if (!AskYesNo(last, QStringLiteral("确认"))) return;
    // A false result has already been explained to the cashier; the desk stays open with the entry
    // intact.
    if (!ExecBRSYDEAndRYDJ()) return;
    const qint64 stayId = admittedStayId_;
    if (stayId > 0 && P("ZYSF_SFDYBRSFBS", "N") == kYes && CheckBRBSPrint(QString::number(stayId)) == "1")
      PrintBRBSCode(QString::number(stayId), QString(), "1");
    if (IsEvaluationModuleOn("21"))
      LogEvaluationEvent(GetLocalIP(), QStringLiteral("住院入院登记"), double(patientId_), Session().OperatorId, 0);
    Trace(QStringLiteral("确定-->结束 姓名="));
    // Has to come before close(), because closeEvent asks MayClose and ignores the event when the
    // answer is no.
    keys_->SetDone();
    if (stayId > 0) ShowAdmittedNumbers();
    close();
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("系统操作失败!"), e.text());
  }
}

// The registration's own checks and dialogs, in their order, before anything
// is written: the child's contact, the lists, the limits, the insured fee
// category, the deposit, the payment details, the patient card sold now and
// the other admission data. Every refusal leaves the form open on its field.
bool TfrmMZSF_BuyCardInfo::RunRegistrationSteps() {
  Database& db = database();
  // Returns false so that a step can show its refusal and leave the method in a single statement.
  const auto refuse = [this](const ConfirmRefusal& r) {
    ShowCaptionedBox(r.caption, r.text, BoxInfo);
    focusOn(r.field);
    return false;
  };
  // 1. The registrar decides afresh whether the department goes to the insurer.
  insurance::YB().YBSendDeptInfo = false;
  // 2.
  if (P("ZY_SFQZSRLXR", "N") == kYes)
    if (auto r = CheckChildContact(edBRCSRQ->date(), db.serverNow(), edBRLXXM->text()); !r.ok()) return refuse(r);
  // 3.
  if (edYJJPJH->text().trimmed().isEmpty()) edYJJPJH->setText("0");
  if (edBRZJLX->currentText().trimmed().isEmpty()) edBRZJLX->setEditText(QStringLiteral("身份证"));
  // 4.
  if (edBRFBMC->findText(edBRFBMC->currentText()) < 0 || edBRFBMC->currentText().isEmpty())
    return refuse({QStringLiteral("请所输入的费别不是有效的费别,请重新输入!"), QStringLiteral("提示"), "edBRFBMC"});
  if (edJFLBMC->findText(edJFLBMC->currentText()) < 0 || edJFLBMC->currentText().isEmpty())
    return refuse({QStringLiteral("请所输入的不是有效的账户类别,请重新输入!"), QStringLiteral("提示"), "edJFLBMC"});
  // 5.
  for (QLineEdit* e : {edBJJE00, edTYJE00, edYXQFJE})
    if (e->text().trimmed().isEmpty()) e->setText("0");
  // 6.
  if (edBRFBMC->currentText() == QStringLiteral("医保") && edYBICKH->text().trimmed().isEmpty())
    return refuse({QStringLiteral("病人费别输入非法,您所输入的是医保类别,但没有医保卡号相对应!"), QStringLiteral("提示"),
                   "edYBICKH"});
  // 7.
  const QString unit = edTYDWID->text().trimmed();
  const bool group = !unit.isEmpty() && unit != "0" && deposits::GetTTZYFlag(db, unit, "0", 0) == 1;
  // The second argument allows the question about a missing deposit. A group patient and a cashier
  // with limit "N" cannot enter an amount, so they are not asked; BtnConfirmClick passes false to
  // test the amount alone.
  const RegistrationDeposit deposit = CheckRegistrationDeposit(edYJJE00->text(), payLimit_ != "N" && !group);
  // Yes stops here and returns to the amount; No goes on without a deposit.
  if (deposit.ask && AskYesNo(QStringLiteral("该病人尚未交预交金额,是否先交预交金后再办理入院登记?"),
                              QStringLiteral("预交金提示"))) {
    focusOn("edYJJE00");
    return false;
  }
  if (!deposit.refusal.ok()) return refuse(deposit.refusal);
  // 8.
  if (auto r = CheckPaymentDetails(edBRZFFS->currentText(), edZPH000->text(), edZPYH00->text(),
                                   edZZDW00->currentText());
      !r.ok())
    return refuse(r);
  // 9. A card is issued only when one is sold now.
  edICKH00->setText("0");
  // "0" in the card number stands for no card, and ExecBRSYDEAndRYDJ encodes a password only for
  // another value. Cancelling the sale therefore restores "0", clears the password and stops the
  // registration.
  if (ckBuyCard->isChecked()) {
    insurance::TfrmZYSF_CardBuy dialog(this);
    if (dialog.exec() != QDialog::Accepted) {
      edICKH00->setText("0");
      edKL0000->clear();
      return false;
    }
    edICKH00->setText(dialog.edICKH00_1->text().trimmed());
    edKL0000->setText(dialog.edKL0000_1->text());
  }
  // 10.
  otherStays_ = otherPaid_ = QStringLiteral("0");
  if (AsksOtherAdmissionData(db, edBRFBMC->currentText(), edYBZXMC->currentText())) {
    const OtherAdmissionData other = AskOtherAdmissionData(this);
    otherStays_ = other.stays.trimmed();
    otherPaid_ = other.paidByInsurance.trimmed();
  }
  // 11.
  for (QLineEdit* e : {edICKH00, edBRBLH0, edYBICKH, edYBH000})
    if (e->text().trimmed().isEmpty()) e->setText("0");
  // An empty centre is passed on as "0", in the same way as the numbers just above.
  if (edYBZXMC->currentText().trimmed().isEmpty()) edYBZXMC->setEditText("0");
  // 12. A notice only; the registration goes on.
  const QString card = edYBICKH->text().trimmed();
  // Relies on the step before, which turned an empty card number into "0"; without it, patients
  // who have no card would be looked up under an empty number.
  if (P("ZY_YBBRZCRYDJTS", "N") == kYes && edBRFBMC->currentText() == QStringLiteral("医保") &&
      edBRFBMC->currentText() != coopCategory_ && card != "0")
    if (const QString notice = InsuredStaysThisYearNotice(db, 0, card); !notice.isEmpty())
      ShowMessageBox(notice, BoxPlain);
  return true;
}

// Runs the remaining checks, gathers the widgets and members into NewPatient and Admission, and
// calls the service function of the same name. The order matters: the swipe and the dialogs may
// still change fields, so nothing is gathered before they are done. False means the patient was
// not registered and the desk stays open.
bool TfrmMZSF_BuyCardInfo::ExecBRSYDEAndRYDJ() {
  Trace(QStringLiteral("执行内部函数ExecBRSYDEAndRYDJ-->开始 姓名="));
  if (!RunRegistrationSteps()) return false;
  Trace(QStringLiteral("执行内部函数ExecBRSYDEAndRYDJ数据是否为空校验-->结束 姓名="));
  Database& db = database();
  const bool admit = !edRZBQMC->currentText().trimmed().isEmpty();
  // insuredFlag_ is already "Y" when a card was swiped at this desk, so the patient is not asked
  // for it twice. Without a ward neither the swipe nor the identity check applies.
  if (admit && insuredFlag_ != kYes && !SwipeBeforeAdmission()) return false;
  if (admit && !CheckIdentityNumber()) return false;
  NewPatient p;
  // Not 0 when a patient card was read or an existing insured patient was linked; the admission
  // then gets that patient's id instead of registering him anew.
  p.knownPatientId = patientId_;
  p.cardNo = edICKH00->text().trimmed();
  // The password is encoded before it leaves the desk, and only when a card goes with it.
  if (p.cardNo != "0") p.cardPassword = EncodePassword(edKL0000->text());
  p.recordNo = edMRN000->text();
  p.caseNo = edBRBLH0->text();
  p.name = edBRXM00->text().trimmed();
  p.sex = edBRXB00->currentText();
  p.bloodType = edBRXX00->currentText();
  p.birthDate = edBRCSRQ->date().toString("yyyyMMdd");
  p.maritalState = edBRHYZK->currentText();
  p.occupation = occupationText();
  p.nation = edBRMZ00->currentText().trimmed();
  p.nationality = edBRGJ00->text().trimmed();
  p.documentKind = edBRZJLX->currentText();
  p.identityNo = edBRZJBH->text().trimmed();
  p.feeCategory = edBRFBMC->currentText();
  p.birthplace = edBRDYFW->text();
  p.phone = edBRDH00->text().trimmed();
  p.homeAddress = composedHomeAddress();
  p.postcode = edBRYB00->text();
  p.postcode2 = edBRYB01->text();
  p.certificateNo = edBRGFZH->text();
  p.unitId = edTYDWID->text();
  p.unitName = edTYDWMC->text().trimmed();
  p.contactRelation = edBRLXGX->text();
  p.contactName = edBRLXXM->text().trimmed();
  p.contactAddress = edBRLXDZ->text();
  p.contactPhone = edBRLXDH->text();
  p.workStatus = edBRZTQK->text();
  p.health = edBRJKQK->text();
  p.visitKind = edBRLX00->currentText();
  p.accountType = edJFLBMC->currentText();
  // A limit that cannot be read as money counts as zero, here and in the two lines below.
  p.alarmLimit = Money::parse(edBJJE00->text()).value_or(Money());
  p.stopLimit = Money::parse(edTYJE00->text()).value_or(Money());
  p.allowedArrears = Money::parse(edYXQFJE->text()).value_or(Money());
  // Turns an empty number into "0" and trims the rest: " 123 " becomes "123" and a blank text
  // becomes "0".
  const auto given = [](const QString& v) { return v.trimmed().isEmpty() ? QStringLiteral("0") : v.trimmed(); };
  p.insuranceCardNo = given(edYBICKH->text());
  p.insuredNo = given(edYBH000->text());
  p.centreName = edYBZXMC->currentText().trimmed();
  p.insuredFlag = insuredFlag_;
  // The level and the region have no field on the desk; they come from the last reply that
  // FillFromYBReply took over.
  p.insurerLevel = level_;
  p.regionCode = region_;
  p.serviceRange = edBRFWBJ->text();
  p.nativePlace = edJG0000->text();
  p.otherAttribute = edTSSXLB->currentText();
  p.workUnitPhone = edtdwdh->text().trimmed();
  p.ownPhone = edtbrdh->text().trimmed();
  p.cooperatingUnit = edHZDWMC->text();

  Admission a;
  a.inpatientNo = edZYH000->text();
  // Sent beside the number in the field, because the cashier may have typed another one over the
  // drawn number.
  a.drawnInpatientNo = drawnZYH_;
  a.drawHolder = drawHolder_;
  a.baseInpatientNo = baseNo_;
  if (RecordNoFollowsInpatientNo() && P("ZY_RYDJZYHSEGZ", "N") == kYes) {
    // The base the record number was cut from is the one the stay keeps.
    const QString working = MRNFromZYH(a.inpatientNo, baseNo_, true).workingBase;
    if (!working.isEmpty()) a.baseInpatientNo = working;
  }
  // Only the letter is sent: a base of "A0012" gives "A". letterBase_ is empty unless the number
  // in the field still starts with the one fetched for a letter.
  if (!letterBase_.isEmpty()) a.inpatientLetter = letterBase_.left(1);
  a.stayCount = stayCount_;
  a.wardName = edRZBQMC->currentText().trimmed();
  a.deptName = edRZKSMC->currentText().trimmed();
  a.bed = edZYCH00->currentText().trimmed();
  a.attending = ChosenDoctor(edZZYSXM);
  a.chief = ChosenDoctor(edZRYSXM);
  a.resident = ChosenDoctor(edZYYSXM);
  a.admitting = ChosenDoctor(edSZYSXM);
  a.diagnosisName = edRYZD00->text().trimmed();
  a.diagnosisCode = DiagnosisPicker::Of(edRYZD00)->Code();
  a.condition = edRYSQK0->currentText();
  a.category = edRYLB00->currentText();
  a.route = edBRRYTJ->currentText().trimmed();
  a.treatmentCategory = edBRZLLB->currentText().trimmed();
  a.admissionDate = edRYRQ00->date().toString("yyyyMMdd");
  a.admissionTime = edRYSJ00->time().toString("HH:mm:ss");
  a.contactPhone = edBRLXDH->text();
  a.currentAddress = composedCurrentAddress();
  a.home = AddressLevels{edBRDZSF->text(), edBRDZS0->text(), edBRDZZ0->text(), edBRDZC0->text()};
  a.current = AddressLevels{edXZZSF0->text(), edXZZS00->text(), edXZZZ00->text(), edXZZC00->text()};
  a.deposit = Money::parse(edYJJE00->text()).value_or(Money());
  a.payMethod = edBRZFFS->currentText().trimmed();
  a.chequeNo = edZPH000->text();
  a.bank = edZPYH00->text();
  // Cash has no transfer unit: the list's first entry is no payer.
  a.payerUnit = edZZDW00->isEnabled() ? edZZDW00->currentText() : QString();
  a.receiptSerial = edYJJPJH->text().trimmed();
  a.workInjuryNo = edGSDJH0->text().trimmed();
  // The list counts only while it is shown. When it is hidden, or the blank "-1" entry is chosen,
  // transferType keeps its default.
  if (CB_CSLX00->isVisible() && CB_CSLX00->currentData().toString() != "-1")
    a.transferType = CB_CSLX00->currentData().toString();
  a.identitySource = identitySource_;
  // Both texts come from the dialog for other admission data, or are "0" when it was not asked
  // for; a text that cannot be read counts as zero.
  a.otherCount = Money::parse(otherStays_).value_or(Money());
  a.otherAmount = Money::parse(otherPaid_).value_or(Money());
  a.guarantee = guarantee_;
  a.arrears = arrears_;

  Operator op{Session().OperatorId, Session().OperatorName, Session().DeptId};
  AdmissionSettings settings;
  settings.autoGuaranteeAmount = Money::fromDouble(Params().ParamRYDJZDCSDBJE);
  settings.baseNumberRule = P("ZY_RYDJZYHSEGZ", "N") == kYes;
  settings.wardAsInsuranceDept = P("ZY_YBFSRYKSSFSYBQ", "N") == kYes;
  settings.recordNoFromInpatientNo = RecordNoFollowsInpatientNo();
  // Without a factory the admission gets default-constructed peers; setting one lets other
  // counterparts be supplied for the same connection.
  const AdmissionPeers peers = peersFactory_ ? peersFactory_(db) : AdmissionPeers{};

  settings.trace = [this](const QString& line, const QString& error) { Trace(line, error); };
  Trace(QStringLiteral("执行内部函数ExecBRSYDEAndRYDJ判断该病人的病案号是否有重复-->开始 姓名="));
  // The namespace is needed: the bare name would find this method and not the service function.
  const AdmissionOutcome out = patients::ExecBRSYDEAndRYDJ(db, p, a, op, settings, peers);
  // On failure drawnZYH_ is kept, so the cashier can correct the entry and confirm again, or
  // closeEvent gives the number back.
  if (!out.ok) {
    QString detail = out.detail;
    // The insurer may already hold a registration that the failed admission left behind. The
    // cashier is told whether it was cancelled there, and if that was not confirmed he is asked to
    // cancel it himself, with the insurer's message attached.
    if (out.insuranceRegistered)
      detail += (detail.isEmpty() ? QString() : QStringLiteral("\n")) +
                (out.insuranceCancelled ? QStringLiteral("医保中心已取消该病人的住院登记。")
                                        : QStringLiteral("医保中心未确认取消住院登记,请在医保管理端取消该病人的住院登记! ") +
                                              out.insuranceCancelMessage);
    ShowMessageDialog(out.caption.isEmpty() ? QStringLiteral("操作失败") : out.caption, out.message, detail);
    return false;
  }
  // The numbers are settled by the admission; nothing is given back at close.
  drawnZYH_.clear();
  if (!out.inpatientNo.isEmpty() && out.inpatientNo != edZYH000->text().trimmed()) {
    // A letter number taken meanwhile moved on: the receipt shows the numbers kept.
    filling_ = true;
    // Under filling_ edZYH000Change does not work out a record number of its own, so the field
    // shows the one the admission returned.
    edZYH000->setText(out.inpatientNo);
    edMRN000->setText(out.recordNo);
    filling_ = false;
  }
  patientId_ = out.patientId;
  admittedStayId_ = out.stayId;
  // Built after the fields were corrected above, so the text names the numbers that were kept and
  // not the ones first typed.
  admittedText_ = AdmittedText(p.name, edZYH000->text(), !a.deposit.isZero(), edYJJPJH->text(), out.receiptId);
  // Waits until after the admission because the entry needs the patient's id, which a new patient
  // has only now.
  if (P("SF_BRJKSFQYHMD", "N") == kYes && CBHMDBR->isChecked())
    SetBlacklistEntry(db, QString::number(out.patientId), p.name, p.sex, "1");
  if (out.stayId > 0) {
    if (!a.deposit.isZero()) PrintDepositReceipt(out);
    // Tests the first letter only, so a longer value that begins with "Y" switches the printing on
    // as well.
    if (P("ZY_SFDYBASY", "N").startsWith(kYes)) PrintBASYPatientInfo(out.stayId);
  }
  return true;
}

void TfrmMZSF_BuyCardInfo::ShowAdmittedNumbers() {
  if (!admittedText_.isEmpty()) ShowCaptionedBox(QStringLiteral("入院成功"), admittedText_, BoxInfo);
}

// Takes most texts from the fields, so it must run after the inpatient and record numbers kept by
// the admission have been put back into them. It reports its own failures and lets none through,
// because the caller would present them as a failed admission.
void TfrmMZSF_BuyCardInfo::PrintDepositReceipt(const AdmissionOutcome& out) {
  printing::DepositReceiptTexts t;
  t.payMethod = edBRZFFS->currentText().trimmed();
  t.patientName = edBRXM00->text().trimmed();
  t.recordNo = edMRN000->text().trimmed();
  t.stayId = 0;  // the receipt finds the stay by the record number
  t.inpatientNo = edZYH000->text().trimmed();
  t.amount = edYJJE00->text().trimmed();
  t.balance = t.amount;
  t.receiptNo = edYJJPJH->text().trimmed();
  t.accountNo = edZPH000->text();
  t.bank = edZPYH00->text();
  t.transferUnit = edZZDW00->isEnabled() ? edZZDW00->currentText() : QString();
  try {
    // Inside the try along with the printing, since this lookup also runs when the admission is
    // already stored.
    t.documentNo = QString::number(deposits::PaymentOfPaper(database(), out.receiptId));
    if (receiptPrinter_)
      receiptPrinter_(t);
    else
      printing::PrintYJJReceipt(database(), t);
  } catch (const std::exception& e) {
    // The admission is committed; the cashier reprints the receipt.
    ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("打印预交金票据失败，请补打预交金票据！") + e.what(), BoxError);
  }
}

// Asks for the insurance card again when a known patient is admitted on the card panel with an
// insurance number or the category 医保. True means go on, also when no swipe was needed; declining
// the question, a failed swipe or another person's card gives false and stops the admission.
bool TfrmMZSF_BuyCardInfo::SwipeBeforeAdmission() {
  const QString insured = edYBH000->text().trimmed();
  const bool wanted = P("ZY_RYDJSFBFYBFYB", "N") == kYes && patientId_ > 0 &&
                      ((!insured.isEmpty() && insured != "0") || edBRFBMC->currentText() == QStringLiteral("医保"));
  if (!wanted) return true;
  if (!AskYesNo(QStringLiteral("确认已将医保病人的医保卡放入医保读卡器中,确认吗?"), QStringLiteral("读卡确认")))
    return false;
  YBReplyPerson r;
  if (!swipe_ || !swipe_(&r)) return false;
  YBSexSettings sx{insurance::RailwayYBConfirmed(), P("SF_YBBRXB", "1"), P("ZY_NBBRXB", "1")};
  // A card that carries no sex gives an empty text and not a translated default, so the comparison
  // is not fed a value the card never stated.
  const QString ybSex = r.sexCode.trimmed().isEmpty() ? QString() : YBSexText(r, sx);
  const QString ybBirth = YBBirthDate(database(), r);
  const QString question = SwipeMismatchQuestion(
      edBRXM00->text().trimmed(), edBRXB00->currentText(), edBRCSRQ->date().toString("yyyyMMdd"),
      edBRZJBH->text().trimmed(), r.name.trimmed(), ybSex, ybBirth, NormalizeBRZJBH(database(), r.insuredId));
  // Yes takes over the card's data; No keeps what is on the desk and goes on to the card number.
  if (!question.isEmpty() && AskYesNo(question, QStringLiteral("系统提示"))) {
    FillFromYBReply(r, false);
    edBRXM00->setText(r.name.trimmed());
  }
  // Compared after the question on purpose: if the card's data was taken over, the field already
  // holds the swiped number; if not, the number on the desk has to match the card.
  if (const QString wrong = WrongCardText(edYBICKH->text().trimmed(), r.cardNo.trimmed()); !wrong.isEmpty()) {
    ShowCaptionedBox(QStringLiteral("提示"), wrong, BoxInfo);
    return false;
  }
  return true;
}

// Writes an insurance reply into the desk and marks the patient as insured. swipeMode is true for
// a first visit, where the identity number, birth date and age stay open for correction; it is
// false when the reply completes a patient already on the desk, and they are then locked. The
// deposit is set back to 0 in both cases.
void TfrmMZSF_BuyCardInfo::FillFromYBReply(const YBReplyPerson& r, bool swipeMode) {
  YBSexSettings sx{insurance::RailwayYBConfirmed(), P("SF_YBBRXB", "1"), P("ZY_NBBRXB", "1")};
  const YBFill f = patients::FillFromYBReply(database(), r, edBRZJBH->text(), sx);
  filling_ = true;
  edYBZXMC->setEnabled(false);
  balance_ = f.balance;
  edYBICKH->setText(f.cardNo);
  edYBH000->setText(f.insuredNo);
  edYBZXMC->setEditText(f.centre);
  edBRXM00->setText(f.name);
  edBRXM00->setReadOnly(true);
  edGSDJH0->setReadOnly(true);
  if (!f.identityNo.isEmpty()) {
    edBRZJBH->setText(f.identityNo);
    edBRZJBH->setReadOnly(!swipeMode);
    identitySource_ = f.identitySource;
  } else if (swipeMode && !socialIdNo_.isEmpty() && CheckSFZHCode(database(), r.insuredId) != SfzhValid) {
    // A fallback for a first visit: the insurance reply gave no identity number and its insured
    // number is not a valid one, so the number read from the social-security card is used and
    // marked as source "2".
    edBRZJBH->setText(socialIdNo_);
    identitySource_ = "2";
  }
  selectText(edBRXB00, f.sex);
  // The sex is locked only when the card supplied one; otherwise the cashier must still be able to
  // choose it.
  edBRXB00->setEnabled(f.sex.isEmpty());
  const QDate birth = QDate::fromString(f.birthDate, "yyyyMMdd");
  // An unreadable date leaves the birth date on the desk unchanged.
  if (birth.isValid()) {
    edBRCSRQ->setDate(birth);
    age_->SetCardBirthDate(birth);
  }
  edBRCSRQ->setEnabled(swipeMode);
  for (QLineEdit* e : {edBRLL00_2, edBRYY00_2, edBRTT00_2}) e->setReadOnly(!swipeMode);
  edTYDWMC->setText(f.unit);
  edTYDWMC->setReadOnly(true);
  edBRZTQK->setText(f.workStatus);
  edBRZTQK->setEnabled(false);
  edDQ0000->setText(f.area);
  edDQ0000->setReadOnly(true);
  filling_ = false;
  // filling_ is down again, so a change of category runs edBRFBMCChange with its other effects.
  selectText(edBRFBMC, f.feeCategory);
  edBRFBMC->setEnabled(false);
  // Written a second time because the category change above may have put the category's default
  // centre here; on a first swipe insuredFlag_ is not yet "Y" at that moment.
  edYBZXMC->setEditText(f.centre);
  insuredFlag_ = kYes;
  level_ = f.level;
  region_ = f.region;
  edYJJE00->setText("0");
  UpdateConfirmEnabled();
}

// Returns the patient's part of the desk to its starting state. The inpatient number, ward,
// doctors and deposit are left alone, so a drawn number survives a change of patient.
void TfrmMZSF_BuyCardInfo::ClearPatientFields() {
  filling_ = true;
  for (QLineEdit* e : {edBRXM00, edBRBLH0, edBRZJBH, edBRDYFW, edBRJKQK, edBRZTQK, edBRJTDZ, edBRLXDH,
                       edBRDH00, edtdwdh, edtbrdh, edBRYB00, edBRLXXM, edBRLXGX, edBRLXDZ, edTYDWMC, edTYDWID,
                       edYBICKH, edYBH000, ed_icztmc, edGSDJH0})
    e->clear();
  SetOccupation(QString());
  edTSSXLB->setCurrentIndex(edTSSXLB->count() > 0 ? 0 : -1);
  cardStateWarning_.clear();
  ed_icztmc->setStyleSheet(QString());
  edBRHYZK->setCurrentIndex(-1);
  edBRXX00->setCurrentIndex(0);
  selectText(edBRXB00, QStringLiteral("男"));
  edBRCSRQ->setDate(QDate(2000, 1, 1));
  edBRMZ00->setEditText(QStringLiteral("汉"));
  edBRZJLX->setCurrentIndex(0);
  edBRGJ00->setText(QStringLiteral("中国"));
  edBRLX00->setCurrentIndex(0);
  for (QComboBox* c : {edRYLB00, edBRRYTJ, edBRZLLB})
    if (c->count() > 0) c->setCurrentIndex(0);
  edBRXM00->setReadOnly(false);
  // Matches the birth date set above: counted from 1 January the birthday has always passed, so
  // the difference of the years is the exact age, 30 on any day of 2030.
  edBRLL00_2->setText(QString::number(QDate::currentDate().year() - 2000));
  filling_ = false;
  selectText(edBRFBMC, QStringLiteral("自费"));
  // Set directly because edBRFBMCChange leaves the centre alone while insuredFlag_ is still "Y"
  // from an earlier swipe.
  edYBZXMC->setEditText(QStringLiteral("自费"));
  edBRFBMC->setEnabled(true);
  edYBZXMC->setEnabled(true);
  // Without this reset the next patient typed in would be admitted under the id of the one cleared
  // away.
  patientId_ = 0;
  insuredFlag_ = "N";
}

// Fills the desk from the stored record of a patient whose card was read. filling_ keeps the
// inpatient number from rewriting the record number; the category is chosen after it is lowered,
// so that its handler runs.
void TfrmMZSF_BuyCardInfo::FillFromCard(const CardPatient& c) {
  const auto v = [&c](const char* col) { return c.row.value(QString::fromLatin1(col)); };
  filling_ = true;
  patientId_ = c.patientId;
  edBRXM00->setText(v("BRXM00"));
  const QDate birth = QDate::fromString(v("BRCSRQ"), "yyyyMMdd");
  // A missing or malformed stored date leaves the one on the desk.
  if (birth.isValid()) edBRCSRQ->setDate(birth);
  selectText(edBRXB00, v("BRXB00"));
  edBRZJLX->setEditText(v("BRZJLX"));
  selectText(edBRHYZK, v("BRHYZK"));
  SetOccupation(v("BRZY00"));
  edBRDYFW->setText(v("BRDYFW"));
  edTYDWMC->setText(v("TYDWMC"));
  edBRZTQK->setText(v("BRZTQK"));
  edBRZJBH->setText(v("BRZJBH"));
  edBRMZ00->setEditText(v("BRMZ00"));
  edBRLXDH->setText(v("BRLXDH"));
  edYBICKH->setText(v("YBKH00"));
  edYBH000->setText(v("YBID00"));
  edBRLXXM->setText(v("BRLXXM"));
  edBRGJ00->setText(v("BRGJ00"));
  edBRDZSF->setText(v("BRSZSF"));
  edBRDZS0->setText(v("BRSZS0"));
  edBRDZZ0->setText(v("BRSZZ0"));
  edBRDZC0->setText(v("BRSZC0"));
  edBRJTDZ->setText(v("BRJTDZ"));  // after the levels, which rewrite it
  selectText(edTSSXLB, v("TSSXMC"));
  edBRDH00->setText(v("BRDH00"));
  edtdwdh->setText(v("GZDWDH"));
  edtbrdh->setText(v("BRGRDH"));
  edDQ0000->setText(v("BRSZS0"));
  edBRYB00->setText(v("BRYB00"));
  edBRLXGX->setText(v("BRLXGX"));
  edBRLXDZ->setText(v("BRLXDZ"));
  edMRN000->setText(v("MRN000"));
  edYJJE00->setText("0");
  // Records without a source are treated as source "0", the value a new desk starts with.
  identitySource_ = v("ZJXXLY").isEmpty() ? QStringLiteral("0") : v("ZJXXLY");
  stayCount_ = c.stayCount;
  // If the lookup returned no number, the one drawn for this desk stays; the same goes for the
  // base number below.
  if (!c.inpatientNo.isEmpty()) edZYH000->setText(c.inpatientNo);
  if (!c.baseNo.isEmpty()) baseNo_ = c.baseNo;
  filling_ = false;
  const int fee = v("FBBH00").toInt();
  const QString feeName = database()
                              .scalar("select FBMC00 from BM_BRFBB0 where FBBH00 = :f", {{":f", fee}})
                              .toString()
                              .trimmed();
  selectText(edBRFBMC, feeName);
  // Comes after the category, whose handler writes that category's default centre over the field.
  if (!c.centre.isEmpty()) edYBZXMC->setEditText(c.centre);
  UpdateConfirmEnabled();
}

// Reads the card before the insurance swipe and fills the personal fields from it. The three
// remembered values are emptied first, so that after a failed read nothing of an earlier person is
// left to compare with the swipe.
void TfrmMZSF_BuyCardInfo::ReadSocialSecurityCard() {
  socialCardNo_.clear();
  socialName_.clear();
  socialIdNo_.clear();
  // A text in this parameter is parsed in place of a reply from the reader, with status 0; the
  // reader is called only when it is empty.
  QString text = P("SF_YDSBKBRMNDK", "");
  int status = 0;
  if (text.isEmpty()) {
    int length = 0;
    status = insurance::CallSBKICGetInfo(Session().HospitalId, 3, &text, &length);
  }
  insurance::SBKCardInfo card;
  // A card that cannot be read leaves the fields as they are.
  if (insurance::ParseSBKCardInfo(text, status, &card) != 0 || text.trimmed().isEmpty()) return;
  // Kept for the swipe that follows: SetMode compares the number and the name with the insurance
  // card, and FillFromYBReply may fall back on the identity number.
  socialCardNo_ = card.cardNo;
  socialName_ = card.name;
  socialIdNo_ = card.idNo;
  edBRZJBH->setText(card.idNo);
  selectText(edBRXB00, card.sex);
  const QDate birth = QDate::fromString(card.birth, "yyyyMMdd");
  if (birth.isValid()) {
    edBRCSRQ->setDate(birth);
    age_->SetCardBirthDate(birth);
  }
  edBRLXDH->setText(card.phone);
  edBRDH00->setText(card.phone);
  edBRLXDZ->setText(card.address);
  edTYDWMC->setText(card.employer);
}

// Looks for a patient already stored under this insured number and name and completes the desk
// from his record. It has to run after SetMode has filled in the card's data; if nobody is found,
// the patient goes on as a new one.
void TfrmMZSF_BuyCardInfo::LinkExistingInsuredPatient(const QString& insuredNo, const QString& name) {
  const std::optional<CardPatient> found = FindInsuredPatient(database(), insuredNo, name);
  if (!found) return;
  ShowMessageBox(QStringLiteral("该医保病人在本院已经存在账户基本信息。现关联该信息来办理入院登记!"), BoxPlain);
  const auto v = [&found](const char* col) { return found->row.value(QString::fromLatin1(col)); };
  // The message promises the existing patient: he is admitted, not registered twice.
  patientId_ = found->patientId;
  // Name, sex, birth date, insurance card and fee category are not written below, so they keep
  // what the swipe supplied; the stored record adds the rest.
  filling_ = true;
  edMRN000->setText(v("MRN000"));
  edBRZJLX->setEditText(v("BRZJLX"));
  // An empty stored number must not wipe out the one the card supplied.
  if (!v("BRZJBH").isEmpty()) edBRZJBH->setText(v("BRZJBH"));
  if (P("ZY_RYDJSFPDSFZTSFZRY", "N") == kYes && !edBRZJBH->text().trimmed().isEmpty()) CheckSameIdentityNumber();
  edBRMZ00->setEditText(v("BRMZ00"));
  edBRGJ00->setText(v("BRGJ00"));
  // Depends on the list order from the constructor, 已婚 at 0 and 未婚 at 1; any other stored state
  // selects nothing.
  edBRHYZK->setCurrentIndex(v("BRHYZK") == QStringLiteral("已婚") ? 0 : v("BRHYZK") == QStringLiteral("未婚") ? 1 : -1);
  SetOccupation(v("BRZY00"));
  edBRDYFW->setText(v("BRDYFW"));
  edBRDH00->setText(v("BRDH00"));
  edtdwdh->setText(v("GZDWDH"));
  edtbrdh->setText(v("BRGRDH"));
  edDQ0000->setText(v("BRSZS0"));
  edBRDZS0->setText(v("BRSZS0"));
  edBRDZZ0->setText(v("BRSZZ0"));
  edBRDZSF->setText(v("BRSZSF"));
  edBRDZC0->setText(v("BRSZC0"));
  edBRJTDZ->setText(v("BRJTDZ"));  // after the levels, which rewrite it
  edBRYB00->setText(v("BRYB00"));
  edTYDWMC->setText(v("TYDWMC"));
  edBRLXGX->setText(v("BRLXGX"));
  edBRLXXM->setText(v("BRLXXM"));
  edBRLXDZ->setText(v("BRLXDZ"));
  edBRLXDH->setText(v("BRLXDH"));
  filling_ = false;
  UpdateConfirmEnabled();
}

// Checks the identity number by the hospital's rule, just before the patient's data is gathered.
// False stops the admission with the focus on the number.
bool TfrmMZSF_BuyCardInfo::CheckIdentityNumber() {
  // Only first visits on the radio button panel are checked, self-paying ones as 1 and insured
  // ones as 3. With the card panel showing, or a returning patient chosen, the value is 0 and the
  // check is passed.
  const int scenario = ckFYBCZ->isChecked() && Panel12->isVisible()   ? 1
                       : ckYBCZBR->isChecked() && Panel12->isVisible() ? 3
                                                                       : 0;
  if (scenario == 0) return true;
  const SfzhValidation v = ValidateSFZH(database(), P("ZY_JSSFZJYXZTS", "0,N"), edBRZJBH->text().trimmed(),
                                        edBRZJLX->currentText().trimmed(), scenario, edRZKSMC->currentText().trimmed());
  // "Y" refuses outright and "M" lets the cashier decide; another reaction, or one without a
  // message, lets the number through.
  if (v.reaction == "Y" && !v.message.isEmpty()) {
    ShowCaptionedBox(QStringLiteral("身份证校验失败"), v.message + QStringLiteral("入院登记失败!"), BoxError);
    focusOn("edBRZJBH");
    return false;
  }
  if (v.reaction == "M" && !v.message.isEmpty() &&
      !AskYesNo(v.message + QStringLiteral(" 确认对病人进行入院登记吗? "), QStringLiteral("确认提示"))) {
    focusOn("edBRZJBH");
    return false;
  }
  return true;
}

// Looks up a patient by his card and fills the desk from the record found. Depending on category
// and panel an insurance swipe follows at once, and its reply then overrides the stored values.
void TfrmMZSF_BuyCardInfo::TBtnReadICKClick() {
  edICKH00->clear();
  CB_CSLX00->setCurrentIndex(0);
  // cardReader_ takes the place of the session's reader when it is set; an empty text from either
  // counts as a failed read.
  const QString card = cardReader_ ? cardReader_() : insurance::ReadPatientCard("1");
  if (card.trimmed().isEmpty()) {
    if (P("ZY_RYDJSFBFYBFYB", "N") == kYes)
      ShowCaptionedBox(QStringLiteral("入院登记提示"),
                       QStringLiteral("读卡失败，该卡还未本院注册,请先到门诊建档后再做入院登记!"), BoxError);
    else
      UpdateIDCardButton("2");
    return;
  }
  const QString hospital = P("ZY_SFAFYRYDJ", "N") == kYes ? Session().DeptHospitalId : QString();
  const CardPatient c = LookupPatientCard(database(), card, P("ZY_RYDJZYHSEGZ", "N") == kYes, baseNo_,
                                          edZYH000->text(), hospital);
  if (!c.refusal.isEmpty()) {
    // If the card's owner is known but may not be admitted, the desk is cleared as well, so that
    // nothing on it is admitted in his place. An unknown card leaves the typed fields alone.
    if (c.patientId > 0) {
      ShowWarningBox(c.refusal);
      ClearPatientFields();
    } else {
      ShowMessageBox(c.refusal, BoxPlain);
    }
    return;
  }
  FillFromCard(c);
  // On the ordinary panel category 3 is swiped right away; a failed swipe leaves the stored data
  // in place. On the card panel the swipe waits for SwipeBeforeAdmission.
  if (c.row.value("FBBH00") == "3" && P("ZY_RYDJSFBFYBFYB", "N") == "N") {
    YBReplyPerson r;
    if (swipe_ && swipe_(&r)) {
      FillFromYBReply(r, false);
      identitySource_ = "1";
    }
  }
  GBoxYJJ->setEnabled(payLimit_ != "N");
  AskScheduledAdmission();
  UpdateIDCardButton("2");
}

// Starts a new patient of the chosen kind; one handler serves all three radio buttons. An insured
// patient goes through the social-security card if required, the question, the swipe, SetMode and
// the link to an existing record, in that order. If the swipe is declined or fails, the desk
// returns to self-pay.
void TfrmMZSF_BuyCardInfo::ckYBCZBRClick() {
  CB_CSLX00->setCurrentIndex(0);
  socialCardNo_.clear();
  socialName_.clear();
  socialIdNo_.clear();
  identitySource_ = ckYBCZBR->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
  ClearPatientFields();
  // setChecked causes no clicked signal, so the reading button and the transfer type have to be
  // put right here by hand.
  const auto backToSelfPay = [this] {
    ckFYBCZ->setChecked(true);
    ckFYBCZ->setFocus();
    TBtnReadICK->setEnabled(P("ZY_FYBBRRYDJSFQBDK", "N") == kYes);
    LB_CSLX00->setVisible(false);
    CB_CSLX00->setVisible(false);
  };
  if (ckFYBCZ->isChecked()) {
    if (P("ZY_FYBBRRYDJSFQBDK", "N") == kYes) TBtnReadICK->setEnabled(true);
    return;
  }
  if (ckYBCZBR->isChecked()) {
    TBtnReadICK->setEnabled(false);
    // Must come before the swipe, because SetMode compares the two cards and discards this one's
    // data if they belong to different people.
    if (P("ZY_SFDQSBKSFZ", "N") == kYes) ReadSocialSecurityCard();
    if (!AskYesNo(QStringLiteral("确认已将医保病人的医保卡放入医保读卡器中,确认吗?"), QStringLiteral("读卡确认")))
      return backToSelfPay();
    YBReplyPerson r;
    if (!swipe_ || !swipe_(&r)) {
      // Removes what the social-security card may already have written, since the patient goes on
      // as self-paying.
      ClearPatientFields();
      return backToSelfPay();
    }
    // Both are set before SetMode, which reads them and takes no argument for the reply.
    lastReply_ = r;
    haveReply_ = true;
    SetMode(kInsuredMode);
    // The transfer type the cashier chose while the swipe request was written.
    const int transfer = CB_CSLX00->findData(insurance::YB().YBRequestCslx.trimmed());
    // findData returns -1 for a type that is not listed; the blank entry is then chosen, and with
    // it no transfer type is sent.
    CB_CSLX00->setCurrentIndex(transfer >= 0 ? transfer : 0);
    ShowTransferTypeBox("1");
    // Runs last so that the stored record completes the card's data instead of being overwritten
    // by it.
    if (P("SF_MZZYBRXXSFYZ", "N") == kYes) LinkExistingInsuredPatient(r.insuredId, r.name);
    return;
  }
  // A returning patient is admitted through the patient finder.
  if (!OpenPatientFinder(false)) backToSelfPay();
}

// Hands the admission of a known patient to the finder and waits for its answer. True means the
// patient was taken on there and this desk has been closed, so callers must not go on filling it;
// false leaves this desk in use.
bool TfrmMZSF_BuyCardInfo::OpenPatientFinder(bool scheduled, const PickRows* rows) {
  const QString finderClass = QStringLiteral("TfrmMZSF_SearchPerson");
  QWidget* w = CreateRegisteredForm(finderClass);
  // The form is created by its class name, so its type is checked at run time; without a dialog
  // the method gives up and callers treat that like a cancelled search.
  auto* finder = qobject_cast<QDialog*>(w);
  if (!finder) {
    delete w;
    return false;
  }
  SetFormMode(finderClass, finder, QStringLiteral("入院登记"));
  if (auto* own = qobject_cast<TfrmMZSF_SearchPerson*>(finder); own && rows) own->ShowPatients(*rows);
  // The finder reserves this desk's drawn number and schedules the admission when asked.
  finder->setProperty("ReservedZYH", drawnZYH_);
  // Properties work with any dialog registered under that name, but they have to be set before
  // exec, which returns only when the finder is finished.
  finder->setProperty("ReservedZYHHolder", drawHolder_);
  finder->setProperty("ZRZYFlag", scheduled ? QStringLiteral("Y") : QStringLiteral("N"));
  const bool chosen = finder->exec() == QDialog::Accepted;
  delete finder;
  if (chosen) {
    // The patient is admitted at the known-patient desk the finder opened.
    keys_->SetDone();
    close();
  } else if (!drawnZYH_.isEmpty()) {
    // The finder gave the number back on closing: the desk holds one again.
    const QString again = DrawNumber(database(), "ZYH000", drawHolder_);
    // The old number is kept for comparison, so that only fields still showing it are changed. If
    // 1001 was drawn before and 1002 now, a field with 1001 becomes 1002, while a number the
    // cashier typed himself stays.
    const QString before = std::exchange(drawnZYH_, again);
    if (baseNo_ == before) baseNo_ = again;
    if (edZYH000->text().trimmed() == before) edZYH000->setText(again);
  }
  return chosen;
}

void TfrmMZSF_BuyCardInfo::BtnFZClick() { OpenPatientFinder(false); }

void TfrmMZSF_BuyCardInfo::btZRZY00Click() { OpenPatientFinder(true); }

// Switches between typing and reading: ticked, the name is open and the card button is off;
// unticked, the name is read-only and has to come from a card. The patient on the desk is cleared
// either way.
void TfrmMZSF_BuyCardInfo::CB_LSTDClick() {
  ClearPatientFields();
  const bool ticked = CB_LSTD->isChecked();
  edBRXM00->setReadOnly(!ticked);
  TBtnReadICK->setEnabled(!ticked);
  // Under the base number rule a ticked box appends "01" to the base, so "12345" becomes
  // "1234501", and unticking restores the base. An empty number field is left empty.
  if (P("ZY_RYDJZYHSEGZ", "N") == kYes && !edZYH000->text().trimmed().isEmpty())
    edZYH000->setText(ticked ? baseNo_ + "01" : baseNo_);
  UpdateIDCardButton("1");
}

// Fills the patient from his identity card. How much is taken depends on the kind of patient, and
// the reader's fields are cleared on every way out.
void TfrmMZSF_BuyCardInfo::btnEDZClick() {
  if (!insurance::ReadIDCard(Session().IDCardReaderPort)) {
    if (!insurance::IDCardInfo().error.isEmpty()) ShowWarningBox(insurance::IDCardInfo().error);
    insurance::ClearIDCardFields();
    return;
  }
  // A copy of its own, so the fields being filled do not depend on the reader's shared state,
  // which is cleared at the end.
  const insurance::TIcdInfo card = insurance::IDCardInfo();
  const QString typed = edBRXM00->text().trimmed();
  // The cashier's answer decides whether a card with another name is this patient's.
  const bool take = typed.isEmpty() || typed == card.name.trimmed() ||
                    AskYesNo(QStringLiteral("身份证姓名跟输入姓名不一致，身份证是否是该病人的?"),
                             QStringLiteral("身份证读卡确认"));
  // For an insured first visit the name, sex, birth date and identity number belong to the
  // insurance card, so only the nation and the address are taken from this one.
  if (take && ckYBCZBR->isChecked() && Panel12->isVisible()) {
    edBRMZ00->setEditText(card.nation);
    edBRJTDZ->setText(card.address);
  } else if (take) {
    edBRXM00->setText(card.name.trimmed());
    selectText(edBRXB00, card.sex);
    const QDate birth = QDate::fromString(card.birth, "yyyyMMdd");
    if (birth.isValid()) {
      edBRCSRQ->setDate(birth);
      age_->SetCardBirthDate(birth);
    }
    edBRMZ00->setEditText(card.nation);
    edBRZJBH->setText(card.idNo.trimmed());
    if (P("ZY_RYDJSFPDSFZTSFZRY", "N") == kYes) CheckSameIdentityNumber();
    edBRJTDZ->setText(card.address);
    identitySource_ = "3";
    edBRFBMC->setFocus();
  }
  // Runs even when the cashier said the card is not this patient's, so that its data does not turn
  // up for the next one.
  insurance::ClearIDCardFields();
}

// Serves both buttons: the mode 担保 edits guarantee_ and any other mode edits arrears_. An amount
// already entered is replaced only after a question, and nothing reaches the database here; both
// choices go out with the admission.
void TfrmMZSF_BuyCardInfo::GuaranteeClick(const QString& mode) {
  const bool guarantee = mode == QStringLiteral("担保");
  GuaranteeChoice& target = guarantee ? guarantee_ : arrears_;
  if (target.amount > Money() && !AskYesNo(QStringLiteral("确定重新进行操作吗?"), QStringLiteral("确认"))) return;
  GuaranteeChoice choice;
  bool ok = false;
  // guaranteeDialog_ stands in for the built-in dialog when it is set; it fills the choice itself
  // and returns whether it was accepted.
  if (guaranteeDialog_) {
    ok = guaranteeDialog_(mode, &choice);
  } else {
    deposits::TfrmZYSF_BRDBQF_SETUP0 dialog(database(), this);
    dialog.SetMode(mode);
    if (dialog.exec() == QDialog::Accepted) {
      ok = true;
      choice.amount = Money::parse(dialog.amountText()).value_or(Money());
      choice.guarantor = dialog.guarantorNo();
      choice.endDate = dialog.endDateText();
      choice.endTime = dialog.endTimeText();
    }
  }
  if (!ok) return;
  // Assigned only after the dialog was accepted, so cancelling keeps the earlier amount, guarantor
  // and end date.
  target = choice;
  edBRDBJE->setText(guarantee_.amount.toString(2));
  edBRQFJE->setText(arrears_.amount.toString(2));
  // Shows both sums together: a guarantee of 500 and arrears of 200 give 700.
  edHJJE00->setText((guarantee_.amount + arrears_.amount).toString(2));
}

// Every way of closing the desk comes through here, the exit button and the window's own close
// included. keys_ may refuse; otherwise a number still held is given back before the window goes.
void TfrmMZSF_BuyCardInfo::closeEvent(QCloseEvent* event) {
  if (keys_ && !keys_->MayClose()) {
    event->ignore();
    return;
  }
  if (!drawnZYH_.isEmpty()) {
    try {
      GiveBackDrawnNumber(database(), "ZYH000", drawnZYH_, drawHolder_);
    } catch (const DbError&) {
      // The counter keeps the number; a later draw skips it.
    }
    // Emptied even when giving it back failed, so that a repeated close event does not try the
    // same number again.
    drawnZYH_.clear();
  }
  TfrmOperateModel::closeEvent(event);
}

}  // namespace his::patients
