/*
 * Lets a clerk correct the master data of an inpatient, change the insurance card and link a
 * self-pay account. A caller hands in a finder or settlement row; LoadPatientRow spreads it over
 * the widgets, then LoadYBInfo and loadStayDetails add what depends on the insurance category and
 * the current stay. On confirm, collect() gathers the widgets into one PatientInfo, which is
 * checked, perhaps registered with the insurance centre, and saved. The three steps share
 * patientId_, stayId_, disease_ and identitySource_, so a row must be loaded before a save, card
 * change or link means anything. The flag filling_ keeps values set by code from being treated as
 * user input.
 */
#include "patients/patient_info_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/base/text_helpers.h"
#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"
#include "core/widgets/input_controls.h"
#include "core/widgets/lookup_edit.h"
#include "core/widgets/lookup_popup.h"
#include "insurance/devices/card_reading_service.h"
#include "insurance/yb_exchange.h"
#include "insurance/yb_rules_service.h"
#include "insurance/yb_sequences.h"
#include "insurance/yb_session.h"
#include "patients/admission_desk_service.h"
#include "patients/admission_fields_service.h"
#include "patients/admission_peers.h"
#include "patients/field_lookup_form.h"
#include "patients/identity_service.h"
#include "patients/stay_helpers_service.h"
#include "patients/unit_picker_form.h"

namespace his::patients {

namespace {

// Compared with the row's fee name to hide the self-pay panel, so it must match the text of FBMC00
// exactly.
const QString kSelfPayFee = QStringLiteral("自费");
// Used twice in the card change, in the wait options and as the first argument of write(); both
// places must name the same exchange.
const QString kChargeSwipe = QStringLiteral("住院收费_刷卡");
const QString kSwipeTimer = QStringLiteral("Timer_SFSK");

bool IsEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// A column absent from the row gives an empty string, because QVariantMap::value() returns an
// invalid variant for an unknown key. Rows from different queries can therefore be loaded by the
// same code.
QString Text(const QVariantMap& row, const char* column) {
  return row.value(QString::fromLatin1(column)).toString().trimmed();
}

// A combo box shows a value as its text, offered or not.
void ShowInCombo(QComboBox* combo, const QString& value) {
  // An exact, case-sensitive match is tried first, so a listed value also brings its index and
  // item data with it.
  const int i = combo->findText(value);
  if (i >= 0) {
    combo->setCurrentIndex(i);
  } else if (combo->isEditable()) {
    // Sets the text alone: the list does not grow and the current index stays where it was. Read
    // such a combo through currentText(), not through its index.
    combo->setEditText(value);
  } else if (!value.isEmpty()) {
    // A list-only combo cannot display foreign text, so the value becomes a new item. A second
    // call with the same value finds that item and adds no duplicate.
    combo->addItem(value);
    combo->setCurrentIndex(combo->count() - 1);
  } else {
    combo->setCurrentIndex(-1);
  }
}

// Selection is reset to -1 after filling because Qt selects the first item when items go into an
// empty combo; without the reset a new form would already claim a sex or a blood type.
QComboBox* Combo(QWidget* parent, const char* name, const QStringList& items, bool editable = true) {
  auto* c = new QComboBox(parent);
  c->setObjectName(QString::fromLatin1(name));
  c->setEditable(editable);
  c->addItems(items);
  c->setCurrentIndex(-1);
  return c;
}

}  // namespace

// Builds the widgets, connects them, installs the event filter and then calls prepare(). The order
// matters: the filter reaches children that exist at that moment, so a widget added later needs
// its own installEventFilter() call.
TfrmMZSF_ShowPsnInfo::TfrmMZSF_ShowPsnInfo(QWidget* parent) : TfrmOperateModel(parent) {
  setObjectName(QStringLiteral("frmMZSF_ShowPsnInfo"));
  setWindowTitle(QStringLiteral("修改住院病人信息"));
  // close() therefore also ends the object's life. It must live on the heap, and callers must not
  // keep a plain pointer past closing.
  setAttribute(Qt::WA_DeleteOnClose);
  auto* root = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  root->addLayout(grid);
  int row = 0, col = 0;
  // Lays out label and field pairs on a grid of eight columns. With span 1 a pair takes two
  // columns, so four fit: at col 6 the sum 6+1+1 is 8 and stays, at col 8 it is 10 and a new row
  // starts at column 0.
  const auto place = [&](const char* label, QWidget* w, int span = 1) {
    if (col + 1 + span > 8) {
      ++row;
      col = 0;
    }
    // Labels are Chinese literals and need fromUtf8; the object names are plain ASCII, for which
    // fromLatin1 is enough.
    grid->addWidget(new QLabel(QString::fromUtf8(label), this), row, col);
    grid->addWidget(w, row, col + 1, 1, span);
    col += 1 + span;
  };
  const auto edit = [&](const char* label, const char* name, const QString& initial = {}) {
    auto* e = new QLineEdit(initial, this);
    e->setObjectName(QString::fromLatin1(name));
    place(label, e);
    return e;
  };
  const auto combo = [&](const char* label, const char* name, const QStringList& items, bool editable = true) {
    auto* c = Combo(this, name, items, editable);
    place(label, c);
    return c;
  };
  edBRXM00 = edit("姓    名", "edBRXM00");
  edBRXB00 = combo("性    别", "edBRXB00", {QStringLiteral("男"), QStringLiteral("女")});
  edBRCSRQ = new QDateEdit(this);
  edBRCSRQ->setObjectName(QStringLiteral("edBRCSRQ"));
  edBRCSRQ->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  edBRCSRQ->setCalendarPopup(true);
  place("出生日期", edBRCSRQ);
  auto* age = new QWidget(this);
  auto* ageLayout = new QHBoxLayout(age);
  ageLayout->setContentsMargins(0, 0, 0, 0);
  edBRLL00_2 = new QLineEdit(age);
  edBRLL00_2->setObjectName(QStringLiteral("edBRLL00_2"));
  edBRYY00_2 = new QLineEdit(age);
  edBRYY00_2->setObjectName(QStringLiteral("edBRYY00_2"));
  for (QLineEdit* e : {edBRLL00_2, edBRYY00_2}) e->setMaxLength(2);
  LabelYears = new QLabel(QStringLiteral("岁"), age);
  LabelMonths = new QLabel(QStringLiteral("月"), age);
  ageLayout->addWidget(edBRLL00_2);
  ageLayout->addWidget(LabelYears);
  ageLayout->addWidget(edBRYY00_2);
  ageLayout->addWidget(LabelMonths);
  place("年    龄", age);
  edBRHYZK = combo("婚姻状况", "edBRHYZK", {QStringLiteral("已婚"), QStringLiteral("未婚")});
  edBRZY00 = edit("职    业", "edBRZY00");
  edBRMZ00 = edit("民    族", "edBRMZ00", QStringLiteral("汉"));
  edBRGJ00 = edit("国    籍", "edBRGJ00", QStringLiteral("中国"));
  edBRZJLX = combo("证件类型", "edBRZJLX",
                   {QStringLiteral("身份证"), QStringLiteral("军官证"), QStringLiteral("学生证"), QStringLiteral("护照"),
                    QStringLiteral("其他")});
  edBRZJBH = edit("证件号码", "edBRZJBH");
  // Neither editable nor enabled: the fee category is shown and takes part in the confirm check,
  // but the user cannot change it here. prepare() fills the list.
  edBRFBMC = combo("费    别", "edBRFBMC", {}, false);
  edBRFBMC->setEnabled(false);
  edBRDYFW = edit("出 生 地", "edBRDYFW", QStringLiteral("本市"));
  edBRDH00 = edit("家庭电话", "edBRDH00");
  edBRYB01 = edit("邮    编", "edBRYB01");
  edtdwdh = edit("单位电话", "edtdwdh");
  edtbrdh = edit("本人电话", "edtbrdh");
  edBRJTDZ = edit("户口地址", "edBRJTDZ");
  edBRYB00 = edit("邮    编", "edBRYB00");
  edTYDWMC = edit("工作单位", "edTYDWMC");
  // Holds the id that belongs to the unit name in edTYDWMC. It stays hidden, but the unit picker
  // sets both together and collect() reads both.
  edTYDWID = new QLineEdit(this);
  edTYDWID->setObjectName(QStringLiteral("edTYDWID"));
  edTYDWID->hide();
  edBRLXXM = edit("联 系 人", "edBRLXXM");
  edBRLXGX = edit("关    系", "edBRLXGX");
  edBRLXGX->setToolTip(QStringLiteral("与联系人关系"));
  edBRLXDH = edit("联系电话", "edBRLXDH");
  edBRLXDZ = edit("联系地址", "edBRLXDZ");
  edBRZTQK = combo("职退情况", "edBRZTQK",
                   {QString(), QStringLiteral("在职人员"), QStringLiteral("退休人员"), QStringLiteral("离休人员"),
                    QStringLiteral("在职"), QStringLiteral("退休"), QStringLiteral("下岗"), QStringLiteral("失业"),
                    QStringLiteral("学生"), QStringLiteral("无业"), QStringLiteral("离休")});
  edBRJKQK = edit("健康状况", "edBRJKQK");
  edBRXX00 = combo("血型", "edBRXX00", {QStringLiteral("A型"), QStringLiteral("B型"), QStringLiteral("O型"), QStringLiteral("AB型")});
  edBRLX00 = combo("病人类型", "edBRLX00", {QStringLiteral("初诊"), QStringLiteral("复诊")});
  edMRN000 = edit("病 案 号", "edMRN000");
  edMRN000->setReadOnly(true);
  // Hidden carrier: the value comes from the row and goes back through collect() unchanged. Edgfzh
  // below works the same way.
  edBRBLH0 = new QLineEdit(this);
  edBRBLH0->setObjectName(QStringLiteral("edBRBLH0"));
  edBRBLH0->hide();
  Edgfzh = new QLineEdit(this);
  Edgfzh->setObjectName(QStringLiteral("Edgfzh"));
  Edgfzh->hide();
  edYBICKH = edit("医保卡号", "edYBICKH");
  edYBH000 = edit("医 保 号", "edYBH000");
  edYBZXMC = edit("医保中心", "edYBZXMC");
  // Locked and greyed by default. LoadYBInfo unlocks the card and insured numbers when the stay
  // permits it; the centre name stays locked.
  for (QLineEdit* e : {edYBICKH, edYBH000, edYBZXMC}) {
    e->setReadOnly(true);
    e->setStyleSheet(QStringLiteral("background-color: palette(button)"));
  }
  edJG0000 = edit("籍贯", "edJG0000");
  edTSSXMC = combo("特殊类别", "edTSSXMC", {});
  edHZDWMC = edit("合作单位", "edHZDWMC");
  CB_CSLX00 = Combo(this, "CB_CSLX00", {}, false);
  // The item data holds the code that is stored and the text is for the user. The blank entry lets
  // a stay with code -1 be shown; collect() turns it into an empty string.
  CB_CSLX00->addItem(QString(), QStringLiteral("-1"));
  CB_CSLX00->addItem(QStringLiteral("实时结算"), QStringLiteral("S"));
  CB_CSLX00->addItem(QStringLiteral("传送明细"), QStringLiteral("M"));
  CB_CSLX00->setCurrentIndex(-1);
  place("传送类型", CB_CSLX00);
  edRYLB00 = combo("入院类别", "edRYLB00", {});
  edDQ0000 = edit("地   市", "edDQ0000");
  edBRFWBJ = edit("服务半径", "edBRFWBJ");
  for (QLineEdit* e : {edDQ0000, edBRFWBJ}) e->setReadOnly(true);
  auto* boxes = new QHBoxLayout;
  CBSFSY = new QCheckBox(QStringLiteral("生育"), this);
  CBSFSY->setObjectName(QStringLiteral("CBSFSY"));
  CBSFBJ = new QCheckBox(QStringLiteral("保健"), this);
  CBSFBJ->setObjectName(QStringLiteral("CBSFBJ"));
  CBHMDBR = new QCheckBox(QStringLiteral("是否黑名单病人"), this);
  CBHMDBR->setObjectName(QStringLiteral("CBHMDBR"));
  boxes->addWidget(CBSFSY);
  boxes->addWidget(CBSFBJ);
  boxes->addWidget(CBHMDBR);
  boxes->addStretch();
  root->addLayout(boxes);

  GB_DBZXX = new QGroupBox(QStringLiteral("病种信息"), this);
  GB_DBZXX->setObjectName(QStringLiteral("GB_DBZXX"));
  auto* d = new QHBoxLayout(GB_DBZXX);
  EditDBZMC = new TInputEditBDE(GB_DBZXX);
  EditDBZMC->setObjectName(QStringLiteral("EditDBZMC"));
  // The source is a function rather than a reference, so the lookup follows db_ if it is set after
  // construction.
  EditDBZMC->setDatabaseSource([this]() -> Database& { return database(); });
  EditDBZBM0 = new QLineEdit(GB_DBZXX);
  EditDBZBM0->setObjectName(QStringLiteral("EditDBZBM0"));
  EditDBZDE0 = new QLineEdit(GB_DBZXX);
  EditDBZDE0->setObjectName(QStringLiteral("EditDBZDE0"));
  for (QLineEdit* e : {EditDBZBM0, EditDBZDE0}) e->setReadOnly(true);
  d->addWidget(new QLabel(QStringLiteral("单病种名称"), GB_DBZXX));
  d->addWidget(EditDBZMC, 2);
  d->addWidget(new QLabel(QStringLiteral("单病种编码"), GB_DBZXX));
  d->addWidget(EditDBZBM0);
  d->addWidget(new QLabel(QStringLiteral("定额"), GB_DBZXX));
  d->addWidget(EditDBZDE0);
  root->addWidget(GB_DBZXX);

  // The self-pay panel.
  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  auto* p = new QHBoxLayout(Panel1);
  edICKH00_1 = new QLineEdit(Panel1);
  edICKH00_1->setObjectName(QStringLiteral("edICKH00_1"));
  edICKH00_1->setReadOnly(true);
  BitBtn1 = new QPushButton(QStringLiteral("读卡(&R)"), Panel1);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  BtnZFZHDY = new QPushButton(QStringLiteral("账户对应(&X)"), Panel1);
  BtnZFZHDY->setObjectName(QStringLiteral("BtnZFZHDY"));
  p->addWidget(new QLabel(QStringLiteral("自费卡号"), Panel1));
  p->addWidget(edICKH00_1);
  p->addWidget(BitBtn1);
  p->addWidget(BtnZFZHDY);
  root->addWidget(Panel1);

  edICKH00 = new QLineEdit(this);
  edICKH00->setObjectName(QStringLiteral("edICKH00"));
  edOLDICKH = new QLineEdit(this);
  edOLDICKH->setObjectName(QStringLiteral("edOLDICKH"));
  for (QLineEdit* e : {edICKH00, edOLDICKH}) e->hide();
  edtgxbde = new TInputEditBDE(this);
  edtgxbde->setObjectName(QStringLiteral("edtgxbde"));
  edtgxbde->setDatabaseSource([this]() -> Database& { return database(); });
  relation_ = new FieldLookup(edtgxbde, edBRLXGX, RelationList(), 1, this);

  auto* buttons = new QHBoxLayout;
  btnHK = new QPushButton(QStringLiteral("医保卡更换(&R)"), this);
  btnHK->setObjectName(QStringLiteral("btnHK"));
  BtnConfirm = new QPushButton(QStringLiteral("确定(&Q)"), this);
  BtnConfirm->setObjectName(QStringLiteral("BtnConfirm"));
  BtnCancel = new QPushButton(QStringLiteral("退出(&X)"), this);
  BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
  // Stays off until updateConfirm() finds the four required fields filled.
  BtnConfirm->setEnabled(false);
  buttons->addWidget(btnHK);
  buttons->addStretch();
  buttons->addWidget(BtnConfirm);
  buttons->addWidget(BtnCancel);
  root->addLayout(buttons);
  // Enter moves from field to field in eventFilter(), so no button may claim it as a dialog's
  // automatic default.
  for (QPushButton* b : {btnHK, BtnConfirm, BtnCancel, BitBtn1, BtnZFZHDY}) b->setAutoDefault(false);

  connect(BtnConfirm, &QPushButton::clicked, this, &TfrmMZSF_ShowPsnInfo::BtnConfirmClick);
  connect(BtnCancel, &QPushButton::clicked, this, &QWidget::close);
  connect(btnHK, &QPushButton::clicked, this, &TfrmMZSF_ShowPsnInfo::btnHKClick);
  connect(BitBtn1, &QPushButton::clicked, this, &TfrmMZSF_ShowPsnInfo::BitBtn1Click);
  connect(BtnZFZHDY, &QPushButton::clicked, this, &TfrmMZSF_ShowPsnInfo::BtnZFZHDYClick);
  // dateChanged also fires when code sets the date. While filling_ is set the ages are left alone,
  // because the code that set the date supplies them itself.
  connect(edBRCSRQ, &QDateEdit::dateChanged, this, [this] {
    if (!filling_) BirthDateChanged();
  });
  for (QLineEdit* e : {edBRXM00, edMRN000}) connect(e, &QLineEdit::textChanged, this, [this] { updateConfirm(); });
  for (QComboBox* c : {edBRXB00, edBRFBMC})
    connect(c, &QComboBox::currentTextChanged, this, [this] { updateConfirm(); });
  // Emptying the name also drops code and quota, so that a disease code is not saved without its
  // name. This runs for setText() as well as for typing.
  connect(EditDBZMC, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (text.trimmed().isEmpty()) {
      EditDBZBM0->clear();
      EditDBZDE0->clear();
    }
  });
  // The form sees every key first.
  for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
  prepare();
}

TfrmMZSF_ShowPsnInfo::~TfrmMZSF_ShowPsnInfo() = default;

// A database handed to the form wins; otherwise the program's shared HisDb() is used. Go through
// this method rather than db_, which may be null.
Database& TfrmMZSF_ShowPsnInfo::database() const { return db_ ? *db_ : HisDb(); }

// Reads the system parameters into settings_, adapts the visible widgets to them and fills the
// lists that come from the database. It has to run before a row is loaded, so that ShowInCombo
// finds the offered values and settings_ is ready for LoadYBInfo.
void TfrmMZSF_ShowPsnInfo::prepare() {
  // A missing parameter counts as N, and anything other than a capital Y leaves the switch off.
  const auto yes = [](const QString& name) { return StoreParam(name, QStringLiteral("N")).trimmed() == QLatin1String("Y"); };
  settings_.blacklist = yes(QStringLiteral("SF_BRJKSFQYHMD"));
  settings_.cardEditable = yes(QStringLiteral("ZY_SFYXXGYBKH"));
  settings_.birthCheck = yes(QStringLiteral("ZY_SFJXCSRQJY"));
  settings_.dbzFormat = Params().ParamDBZJSFPDYGS.trimmed();
  settings_.dbzQuotaSettle = Params().ParamDBZCEFKJS.trimmed();
  settings_.dbzSelfPay = Params().ParamDBZZFBRJKQY.trimmed();
  settings_.dbzSplitInterface = Params().ParamYBDBZJSJK.trimmed();
  settings_.dbzControl = Params().ParamDBZDJXTKZ.trimmed();
  // Without the separate month display the years box stands alone and gets double width.
  // eventFilter() tests whether the month box is visible, so Enter then moves on normally instead
  // of going to a hidden field.
  if (!Params().ParamBRNLSFXSDY) {
    edBRYY00_2->hide();
    LabelMonths->hide();
    LabelYears->hide();
    edBRLL00_2->setMinimumWidth(edBRLL00_2->sizeHint().width() * 2);
  }
  CBHMDBR->setVisible(settings_.blacklist);
  // One try covers all the lists: an error skips those not yet filled and is reported, but it does
  // not leave the constructor, so the form still opens.
  try {
    Database& db = database();
    edBRFBMC->addItems(ListFeeCategories(db, QStringLiteral("-1")));
    // Filling the list selects its first entry; -1 undoes that, so no fee category is claimed
    // before a row is loaded.
    edBRFBMC->setCurrentIndex(-1);
    const bool panel = MayLinkSelfPayAccounts(db, Session().SystemCode, Session().OperatorId);
    Panel1->setVisible(panel);
    if (panel) SetupCardNoEdit(BitBtn1, edICKH00_1);
    for (const OtherAttribute& a : OtherAttributes(db)) edTSSXMC->addItem(a.name);
    // Default for rows that do not carry a TSSXMC column; LoadPatientRow leaves it standing in
    // that case.
    ShowInCombo(edTSSXMC, QStringLiteral("普通"));
    insurance::FillYBAdmissionCategoryCombo(db, edRYLB00, QStringLiteral("0"));
    edRYLB00->setCurrentIndex(-1);
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("修改住院病人信息"), QStringLiteral("读取病人信息失败!"), e.text());
  }
  // Remembers whether the panel is available at all, since LoadPatientRow later shows or hides it
  // by fee category. isVisibleTo() is needed because the form itself is not yet on screen and
  // isVisible() would be false.
  Panel1->setProperty("shown", Panel1->isVisibleTo(this));
}

// ------------------------------------------------------------------ loading

void TfrmMZSF_ShowPsnInfo::LoadFinderRow(const QVariantMap& row) { LoadPatientRow(row, false); }

// Differs from the finder row in one point: the years come from GetAgePart(1, ...) instead of
// GetAgeYears().
void TfrmMZSF_ShowPsnInfo::LoadSettlementRow(const QVariantMap& row) { LoadPatientRow(row, true); }

// Copies a row into the widgets; missing columns empty their fields. patientId_ is set first
// because LoadYBInfo, called near the end, queries by it. filling_ is raised meanwhile so that
// setting the birth date does not recompute the ages written here.
void TfrmMZSF_ShowPsnInfo::LoadPatientRow(const QVariantMap& row, bool yearsFromAgeText) {
  filling_ = true;
  patientId_ = row.value("BRID00").toLongLong();
  edBRXM00->setText(Text(row, "BRXM00"));
  ShowInCombo(edBRXB00, Text(row, "BRXB00"));
  const QDate birth = ParseDateYMD(Text(row, "BRCSRQ")).date();
  if (birth.isValid()) edBRCSRQ->setDate(birth);
  // Both age boxes are blank when the row has no valid birth date. Otherwise the flag picks the
  // source of the years, while the months always come from GetAgePart(2, ...).
  edBRLL00_2->setText(!birth.isValid()      ? QString()
                      : yearsFromAgeText    ? GetAgePart(1, birth)
                                            : GetAgeYears(Text(row, "BRCSRQ")));
  edBRYY00_2->setText(birth.isValid() ? GetAgePart(2, birth) : QString());
  edBRBLH0->setText(Text(row, "BRBLH0"));
  ShowInCombo(edBRZJLX, Text(row, "BRZJLX"));
  edBRZJBH->setText(Text(row, "BRZJBH"));
  edMRN000->setText(Text(row, "MRN000"));
  edBRMZ00->setText(Text(row, "BRMZ00"));
  edBRZY00->setText(Text(row, "BRZY00"));
  // The fee combo is list-only, so a name missing from the list is appended and can still satisfy
  // the confirm check.
  ShowInCombo(edBRFBMC, Text(row, "FBMC00"));
  // A self-pay patient does not get the linking panel, others do. The stored property keeps this
  // line from revealing it to an operator for whom prepare() hid it.
  if (Panel1->property("shown").toBool()) Panel1->setVisible(Text(row, "FBMC00") != kSelfPayFee);
  ShowInCombo(edBRHYZK, Text(row, "BRHYZK"));
  ShowInCombo(edBRXX00, Text(row, "BRXX00"));
  edBRGJ00->setText(Text(row, "BRGJ00"));
  edBRDYFW->setText(Text(row, "BRDYFW"));
  edBRJKQK->setText(Text(row, "BRJKQK"));
  ShowInCombo(edBRZTQK, Text(row, "BRZTQK"));
  ShowInCombo(edBRLX00, Text(row, "BRLX00"));
  edTYDWID->setText(Text(row, "TYDWID"));
  edTYDWMC->setText(Text(row, "TYDWMC"));
  Edgfzh->setText(Text(row, "BRGFZH"));
  edYBZXMC->setText(Text(row, "YBMC00"));
  edBRJTDZ->setText(Text(row, "BRJTDZ"));
  edBRYB00->setText(Text(row, "BRYB00"));
  edBRLXXM->setText(Text(row, "BRLXXM"));
  edBRDH00->setText(Text(row, "BRDH00"));
  edtdwdh->setText(Text(row, "GZDWDH"));
  edtbrdh->setText(Text(row, "BRGRDH"));
  edBRLXDH->setText(Text(row, "BRLXDH"));
  edBRLXGX->setText(Text(row, "BRLXGX"));
  edBRLXDZ->setText(Text(row, "BRLXDZ"));
  edYBICKH->setText(Text(row, "YBKH00"));
  edYBH000->setText(Text(row, "YBID00"));
  filling_ = false;
  // Must follow the lines that fill the card number, insured number and centre: it replaces the
  // centre name, and for a category without a centre it clears all three.
  LoadYBInfo(Text(row, "YBLB00"));
  // An empty source is treated as "0". Both card swipes in this form set it to "1" once the reply
  // has filled the fields.
  identitySource_ = Text(row, "ZJXXLY").isEmpty() ? QStringLiteral("0") : Text(row, "ZJXXLY");
  CBSFSY->setChecked(Text(row, "SFSY00") == QLatin1String("1"));
  CBSFBJ->setChecked(Text(row, "SFBJ00") == QLatin1String("1"));
  edJG0000->setText(Text(row, "JG0000"));
  // Tests for the column, not for its value: a row without it keeps the preset, while an empty
  // value is shown as empty.
  if (row.contains("TSSXMC")) ShowInCombo(edTSSXMC, Text(row, "TSSXMC"));
  updateConfirm();
}

// Loads what depends on the insurance category: centre, blacklist mark, stay and disease details.
// A category without a centre blanks the three insurance fields and ends there, so the rest is
// read only for a category that has one.
void TfrmMZSF_ShowPsnInfo::LoadYBInfo(const QString& category) {
  category_ = category.trimmed();
  try {
    Database& db = database();
    const std::optional<QString> centre = CentreOfCategory(db, category_);
    if (!centre) {
      edYBZXMC->clear();
      edYBICKH->clear();
      edYBH000->clear();
      return;
    }
    edYBZXMC->setText(*centre);
    if (settings_.blacklist)
      CBHMDBR->setChecked(GetBlacklistFlag(db, QString::number(patientId_), kBlacklistedNow) != 0);
    // A first guess at the stay. LoadPatientStay may settle on another id, which replaces it, and
    // loadStayDetails must come after that because it reads stayId_.
    stayId_ = GetCurrentZYID(db, QString::number(patientId_));
    if (const auto stay = LoadPatientStay(db, patientId_, stayId_, settings_)) {
      stayId_ = stay->stayId;
      edHZDWMC->setText(stay->partnerUnit);
      if (stay->cardEditable)
        for (QLineEdit* e : {edYBICKH, edYBH000}) {
          e->setReadOnly(false);
          e->setStyleSheet(QString());
        }
      // A code that is not offered gives -1 from findData(), which leaves the combo without a
      // selection.
      CB_CSLX00->setCurrentIndex(CB_CSLX00->findData(stay->transferType));
    }
    loadStayDetails();
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("修改住院病人信息"), QStringLiteral("读取病人医保信息失败!"), e.text());
  }
}

// Shows the disease and admission category of stayId_ and points the disease lookup at the list
// that suits them. It has no catch of its own; a DbError is reported by LoadYBInfo.
void TfrmMZSF_ShowPsnInfo::loadStayDetails() {
  disease_ = LoadStayDisease(database(), stayId_, settings_);
  EditDBZBM0->setText(disease_.code);
  EditDBZMC->setText(disease_.name);
  ShowInCombo(edRYLB00, disease_.admissionCategory);
  // Set after the name on purpose: when setting the name empties that field, its textChanged
  // handler clears the quota box.
  EditDBZDE0->setText(disease_.quota);
  GB_DBZXX->setEnabled(disease_.groupEnabled);
  const DiseaseList list = DiseaseListOf(disease_);
  // takeDisease() reads result field 0 as the code and field 1 as the name, in the order DBZBM0,
  // DBZMC0 used here. Change both places together.
  EditDBZMC->QueryOption =
      TQueryOption::Over(list.table,
                         {"DBZBM0", "单病种编码", "80", "是", "DBZMC0", "单病种名称", "160", "是", "BRLBMC", "病人类别",
                          "80", "是", "YBHDJE", "医保定额", "70", "是"},
                         "DBZBM0", "DBZMC0", "DBZBM0", "DBZBM0");
  EditDBZMC->QueryOption.FilterStr = list.filter;
  // The binds belong to the filter text set just above; both come from the same DiseaseList and
  // must be replaced as a pair.
  EditDBZMC->QueryOption.FilterBinds = list.binds;
  EditDBZMC->InputFieldIndex = svMC;
}

// ------------------------------------------------------------------ field behaviour

void TfrmMZSF_ShowPsnInfo::updateConfirm() {
  // Blanks alone do not count as filled. The constructor connects these four widgets to this
  // method, so a further condition here needs its own connection.
  BtnConfirm->setEnabled(!edBRXM00->text().trimmed().isEmpty() && !edBRXB00->currentText().trimmed().isEmpty() &&
                         !edMRN000->text().trimmed().isEmpty() && !edBRFBMC->currentText().trimmed().isEmpty());
}

// Sets the date without triggering BirthDateChanged(), which would overwrite the age the user has
// just typed. It lowers filling_ at the end, so do not call it while a row is still being loaded.
// Callers that want fresh ages must call BirthDateChanged() themselves.
void TfrmMZSF_ShowPsnInfo::setBirthDate(const QDate& date) {
  filling_ = true;
  edBRCSRQ->setDate(date);
  filling_ = false;
  updateConfirm();
}

// Recomputes both age boxes from the date. GetAgeYears() has precedence, and GetAgePart(1, ...)
// steps in when it returns nothing.
void TfrmMZSF_ShowPsnInfo::BirthDateChanged() {
  const QDate birth = edBRCSRQ->date();
  QString years = GetAgeYears(birth.toString(QStringLiteral("yyyyMMdd")));
  if (years.isEmpty()) years = GetAgePart(1, birth);
  edBRLL00_2->setText(years);
  edBRYY00_2->setText(GetAgePart(2, birth));
  updateConfirm();
}

// Turns a typed age into a birth date. It returns false just for text that is not a whole number,
// and then selects the text and keeps the focus; an empty box is accepted and leaves the date
// alone. Example: years empty and months "15" become months "0", then years "0", and the date is
// worked out from 0 and 0.
bool TfrmMZSF_ShowPsnInfo::AgeEdited(QLineEdit* edit) {
  if (edit->text().trimmed().isEmpty()) return true;
  if (edit == edBRYY00_2) {
    bool ok = false;
    // The limit is inclusive: 12 stays, 13 becomes 0. toInt() runs before ok is read, so text that
    // is not a number falls through to the check below.
    if (edit->text().trimmed().toInt(&ok) > 12 && ok) edit->setText(QStringLiteral("0"));
  }
  bool ok = false;
  edit->text().trimmed().toInt(&ok);
  if (!ok) {
    edit->selectAll();
    edit->setFocus();
    return false;
  }
  QLineEdit* partner = edit == edBRLL00_2 ? edBRYY00_2 : edBRLL00_2;
  // Both texts go into the calculation, so an empty partner is made an explicit zero first.
  if (partner->text().trimmed().isEmpty()) partner->setText(QStringLiteral("0"));
  // Uses the server's date as today, so a wrong workstation clock does not shift the birth date.
  // If no date can be derived, the present one stays.
  const auto birth = BirthDateFromYearsMonths(edBRLL00_2->text(), edBRYY00_2->text(), edBRCSRQ->date(),
                                              database().serverNow().date());
  if (birth) setBirthDate(*birth);
  return true;
}

// Takes over the row chosen in the disease lookup. The code is set first because the quota at the
// end is looked up by it. With fewer than two result fields there was no complete choice, and code
// and name stay as they are.
void TfrmMZSF_ShowPsnInfo::takeDisease() {
  if (EditDBZMC->text().trimmed().isEmpty()) {
    EditDBZBM0->clear();
    EditDBZDE0->clear();
    return;
  }
  if (EditDBZMC->ResultFields.size() >= 2) {
    EditDBZBM0->setText(EditDBZMC->ResultFields.at(0).trimmed());
    EditDBZMC->setText(EditDBZMC->ResultFields.at(1).trimmed());
  }
  EditDBZDE0->setText(DiseaseQuota(database(), disease_, EditDBZBM0->text()));
}

// Sees the events of the child widgets before they do; returning true swallows an event. Focus
// changes are handled first and still passed on, then keys in the order digit filter, Escape,
// Space, Enter. That order counts: a space typed in an age box is already gone before the Space
// branch.
bool TfrmMZSF_ShowPsnInfo::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn && watched == EditDBZMC) TakeSessionLookupDefaults(EditDBZMC);
  // Leaving a field, not opening its pop-up list.
  if (event->type() == QEvent::FocusOut && !filling_ &&
      static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
    // While the pop-up is open the choice is not finished, so the result is not taken yet.
    if (watched == EditDBZMC && !(EditDBZMC->Popup() && EditDBZMC->Popup()->isVisible())) takeDisease();
    if (watched == edBRLL00_2 || watched == edBRYY00_2) AgeEdited(static_cast<QLineEdit*>(watched));
  }
  // Past this line the event is a key press, which makes the cast below valid.
  if (event->type() != QEvent::KeyPress) return TfrmOperateModel::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  if (watched == edBRLL00_2 || watched == edBRYY00_2) {
    // Digits only, and the keys that move or delete.
    const QString t = key->text();
    // Backspace carries a control character and arrow keys carry no text, so both pass; "a", "-"
    // or a space is printable but no digit and is swallowed.
    if (!t.isEmpty() && t.at(0).isPrint() && !t.at(0).isDigit()) return true;
  }
  if (key->key() == Qt::Key_Escape) {
    close();
    return true;
  }
  // In the two unit name boxes Space opens the unit picker instead of typing a blank. The employer
  // takes id and name, the partner unit the name alone. Cancelling the picker changes nothing, and
  // the key is swallowed either way.
  if (key->key() == Qt::Key_Space) {
    const auto pick = [this](bool withId) {
      const std::optional<QVariantMap> unit = unitPicker_ ? unitPicker_() : PickContractedUnit(this);
      if (!unit) return;
      if (withId) {
        edTYDWID->setText(unit->value("DWID00").toString().trimmed());
        edTYDWMC->setText(unit->value("DWMC00").toString().trimmed());
      } else {
        edHZDWMC->setText(unit->value("DWMC00").toString().trimmed());
      }
    };
    if (watched == edTYDWMC || watched == edHZDWMC) {
      pick(watched == edTYDWMC);
      return true;
    }
  }
  // Enter acts like Tab, with two exceptions: the relation lookup edtgxbde handles it itself, and
  // an open disease pop-up needs it to reach its own handling.
  if (IsEnter(key->key()) && watched != edtgxbde && !(EditDBZMC->Popup() && EditDBZMC->Popup()->isVisible())) {
    if (watched == edBRLL00_2 && edBRYY00_2->isVisible()) {
      // Moves on to the months only if the years are a number; otherwise AgeEdited() has already
      // put the focus back on the years.
      if (AgeEdited(edBRLL00_2)) edBRYY00_2->setFocus();
      return true;
    }
    // Returning false lets the button receive the key itself rather than passing focus on.
    if (qobject_cast<QPushButton*>(watched)) return false;
    MoveFocusInForm(this, false);
    return true;
  }
  return TfrmOperateModel::eventFilter(watched, event);
}

// ------------------------------------------------------------------ saving

PatientInfo TfrmMZSF_ShowPsnInfo::collect() const {
  // Snapshot of the widgets with the texts as typed, not trimmed. Fields without a widget come
  // from members: the two ids, the identity source and the department name.
  PatientInfo i;
  i.patientId = patientId_;
  i.stayId = stayId_;
  i.recordNo = edMRN000->text();
  i.outpatientNo = edBRBLH0->text();
  i.publicNo = Edgfzh->text();
  i.name = edBRXM00->text();
  i.sex = edBRXB00->currentText();
  i.bloodType = edBRXX00->currentText();
  // Stored form without separators: 1980-05-03 on screen becomes "19800503".
  i.birthDate = edBRCSRQ->date().toString(QStringLiteral("yyyyMMdd"));
  i.marriage = edBRHYZK->currentText();
  i.occupation = edBRZY00->text();
  i.nation = edBRMZ00->text();
  i.nationality = edBRGJ00->text();
  i.documentKind = edBRZJLX->currentText();
  i.documentNo = edBRZJBH->text();
  i.feeName = edBRFBMC->currentText();
  i.birthPlace = edBRDYFW->text();
  i.homePhone = edBRDH00->text();
  i.unitPhone = edtdwdh->text();
  i.ownPhone = edtbrdh->text();
  i.contactPhone = edBRLXDH->text();
  i.homeAddress = edBRJTDZ->text();
  i.postcode = edBRYB00->text();
  i.postcode2 = edBRYB01->text();
  i.otherAttribute = edTSSXMC->currentText();
  i.unitId = edTYDWID->text();
  i.unitName = edTYDWMC->text();
  i.relation = edBRLXGX->text();
  i.contactName = edBRLXXM->text();
  i.contactAddress = edBRLXDZ->text();
  i.workStatus = edBRZTQK->currentText();
  i.health = edBRJKQK->text();
  i.patientType = edBRLX00->currentText();
  i.cardNo = edYBICKH->text();
  i.insuredNo = edYBH000->text();
  i.centreName = edYBZXMC->text();
  // A blank choice gives an empty string, so the "-1" attached to the blank item does not leave
  // the form.
  i.transferType = CB_CSLX00->currentText().trimmed().isEmpty() ? QString() : CB_CSLX00->currentData().toString();
  i.origin = edJG0000->text();
  i.partnerUnit = edHZDWMC->text();
  i.maternity = CBSFSY->isChecked();
  i.careCadre = CBSFBJ->isChecked();
  i.blacklisted = CBHMDBR->isChecked();
  i.identitySource = identitySource_;
  i.diseaseCode = EditDBZBM0->text();
  i.diseaseName = EditDBZMC->text();
  i.admissionCategory = edRYLB00->currentText();
  i.deptName = disease_.deptName;
  return i;
}

// Checks, optionally corrects the birth date, registers with the insurance centre where needed,
// and saves. Each refusal or error returns with the form open and the input intact; success alone
// reaches close().
void TfrmMZSF_ShowPsnInfo::BtnConfirmClick() {
  PatientInfo info = collect();
  Database& db = database();
  try {
    QString category;
    const InfoRefusal refusal = CheckPatientInfo(db, info, &category);
    // These four fields are written back from info after the check, before a refusal is handled,
    // so that the screen agrees with the values that were checked.
    ShowInCombo(edBRZJLX, info.documentKind);
    edYBICKH->setText(info.cardNo);
    edYBH000->setText(info.insuredNo);
    edYBZXMC->setText(info.centreName);
    if (refusal == InfoRefusal::UnknownCentre) {
      ShowCaptionedBox(QStringLiteral("信息提示"), InfoRefusalText(refusal), BoxInfo);
      return;
    }
    if (refusal == InfoRefusal::NoAdmissionCategory) {
      ShowMessageBox(InfoRefusalText(refusal), BoxInfo);
      edRYLB00->setFocus();
      return;
    }
    // Done after the check and before the decision on registration, so that both registration and
    // saving use the accepted date. Agreeing changes info, not the date box, and the form closes
    // once the save succeeds.
    if (settings_.birthCheck) {
      const QString fromId = BirthDateOfIdNumber(db, info);
      if (!fromId.isEmpty() &&
          AskYesNo(QStringLiteral("病人的出生日期与身份证上的出生日期不一致，是否替换?"), QStringLiteral("确认")))
        info.birthDate = fromId;
    }
    // The insurance peer is created only when a registration is due; otherwise SavePatientInfo
    // receives a null pointer. peers is declared in this scope so that it outlives the call that
    // uses its member.
    const bool registers = NeedsInsuranceRegistration(db, insurance::SessionYBSettings(), info);
    AdmissionPeers peers;
    if (registers) peers = peersFactory_ ? peersFactory_(db) : MakeAdmissionPeers(db);
    const Operator op{Session().OperatorId, Session().OperatorName, Session().DeptId};
    const InfoSaveOutcome out = SavePatientInfo(db, info, category, settings_, op, registers ? peers.insurance : nullptr);
    if (!out.ok) {
      if (out.plainBox) {
        // A plain refusal without text is passed over silently; the form simply stays open.
        if (!out.message.isEmpty()) ShowCaptionedBox(out.caption, out.message, BoxInfo);
      } else {
        ShowMessageDialog(out.caption, out.message, out.detail);
      }
      // The save failed after the centre had already accepted the registration. The user is told
      // separately whether the centre took it back, because an unconfirmed cancellation has to be
      // reversed by hand.
      if (out.registered)
        ShowCaptionedBox(QStringLiteral("提示"),
                         out.cancelled ? QStringLiteral("医保中心已取消该病人的住院登记。")
                                       : QStringLiteral("医保中心未确认取消该病人的住院登记,请在医保管理端冲销后再操作!") +
                                             out.cancelMessage,
                         BoxWarning);
      return;
    }
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("修改病人信息失败!"), e.text());
    return;
  }
  close();
}

// ------------------------------------------------------------------ the card change and the self-pay link

QString TfrmMZSF_ShowPsnInfo::readCard(bool quiet) {
  // A reader handed to the form replaces the device. The result is trimmed on either path, and
  // callers take an empty string to mean that no card was read.
  if (cardReader_) return cardReader_(quiet).trimmed();
  return (quiet ? insurance::ReadPatientCardQuiet(QStringLiteral("1")) : insurance::ReadPatientCard(QStringLiteral("1")))
      .trimmed();
}

// Replaces the patient's insurance card: read the card, register it for the patient, ask the
// insurance interface for the holder's data, then show and store it. Registration precedes the
// exchange, so a card that is refused does not reach the interface.
void TfrmMZSF_ShowPsnInfo::btnHKClick() {
  if (!AskYesNo(QStringLiteral("确认已将医保病人的医保卡放入医保读卡器中,确认吗?"), QStringLiteral("读卡确认"))) return;
  // A reference to shared exchange values, not a copy of a reply. Its reply fields are read
  // further down, after wait() has returned Ok.
  insurance::YBExchangeValues& yb = insurance::YB();
  const insurance::YBCycle exchange =
      exchange_ ? *exchange_ : insurance::SessionYBCycle(insurance::YBWaitOptions{{}, kChargeSwipe, {}, 0, {}});
  // The question appears only where railway insurance is configured, and the answer must be set
  // before the card is read and the request written.
  if (Params().HasRailwayYB)
    exchange.pointRailway(AskYesNo(QStringLiteral("是否铁路医保,确认吗?"), QStringLiteral("确认")));
  const QString card = readCard(true);
  edICKH00->setText(card);
  if (card.isEmpty()) return;
  try {
    const Operator op{Session().OperatorId, Session().OperatorName, Session().DeptId};
    const CardRegistration r = RegisterCardForPatient(database(), card, patientId_, op);
    if (!r.ok()) {
      ShowMessageDialog(QStringLiteral("操作失败"), r.message, r.detail);
      return;
    }
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("更换病人卡失败!"), e.text());
    return;
  }
  exchange.clear();
  if (!exchange.write(kChargeSwipe, QString(), QString(), QString())) {
    ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("医保接口文件生成失败,医保操作失败!"), BoxInfo);
    return;
  }
  // Without a valid reply the three insurance fields are emptied, so the old card's data does not
  // stand beside the new card.
  if (exchange.wait(kSwipeTimer) != insurance::YBWaitResult::Ok) {
    for (QLineEdit* e : {edYBICKH, edYBH000, edYBZXMC}) e->clear();
    return;
  }
  edBRXM00->setText(yb.YBReplyName.trimmed());
  edYBICKH->setText(yb.YBReplyCardNo.trimmed());
  edYBH000->setText(yb.YBReplyId.trimmed());
  edYBZXMC->setText(yb.YBReplyBranchCentre.trimmed());
  identitySource_ = QStringLiteral("1");
  try {
    // Card and insured number are stored at once, without waiting for confirm. The name, centre
    // and identity source from the same reply are merely held in the form until then.
    StoreInsuranceCard(database(), patientId_, edYBICKH->text(), edYBH000->text());
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("保存医保卡号失败!"), e.text());
  }
}

// Finds the self-pay account of a card and keeps it in account_ for BtnZFZHDYClick. An account
// with fee "3" also needs an insurance swipe, whose reply fills and locks personal data; for other
// accounts the focus goes straight to the link button.
void TfrmMZSF_ShowPsnInfo::BitBtn1Click() {
  const QString card = readCard(false);
  edICKH00_1->setText(card);
  if (card.isEmpty()) return;
  std::optional<SelfPayAccount> found;
  try {
    found = FindSelfPayAccount(database(), card);
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("查找自费账户失败!"), e.text());
    return;
  }
  if (!found) {
    ShowCaptionedBox(QStringLiteral("系统提示"),
                     QStringLiteral("系统查找不到该就诊卡对应的病人的账户信息，请重新输入卡号进行查找!"), BoxPlain);
    edICKH00_1->clear();
    // Forgets the account of an earlier card, so that the link button cannot join the patient to
    // it after a failed search.
    account_ = {};
    return;
  }
  account_ = *found;
  if (account_.fee != QLatin1String("3")) {
    BtnZFZHDY->setFocus();
    return;
  }
  if (!(admissionSwipe_ ? admissionSwipe_() : insurance::SwipeYBCardForAdmission())) return;
  const insurance::YBExchangeValues& yb = insurance::YB();
  Database& db = database();
  // Name and document number are overwritten and locked only if the reply contains them, so a
  // blank reply leaves them editable.
  if (!yb.YBReplyName.trimmed().isEmpty()) {
    edBRXM00->setText(yb.YBReplyName.trimmed());
    edBRXM00->setReadOnly(true);
  }
  if (!yb.YBReplyId.trimmed().isEmpty()) {
    edBRZJBH->setText(NormalizeBRZJBH(db, yb.YBReplyId.trimmed()));
    edBRZJBH->setReadOnly(true);
  }
  ShowInCombo(edBRXB00, insurance::YBReplySexName(insurance::RailwayYBConfirmed(), yb.YBReplySex.trimmed(),
                                                  yb.YBReplyCardNo.trimmed(), yb.YBReplyId.trimmed(),
                                                  Params().ParamYBBRXB, Params().ParamNBBRXB));
  // A birth date in the reply wins. Otherwise it is derived from the insured id and the age, with
  // a missing age passed as "0".
  const QDate birth =
      !yb.YBReplyCsrq.trimmed().isEmpty()
          ? ParseDateYMD(yb.YBReplyCsrq.trimmed()).date()
          : ParseDateYMD(insurance::GetYBBirthDate(
                             db, yb.YBReplyId.trimmed(),
                             yb.YBReplyAge.trimmed().isEmpty() ? QStringLiteral("0") : yb.YBReplyAge.trimmed()))
                .date();
  if (birth.isValid()) {
    setBirthDate(birth);
    // Needed explicitly because setBirthDate() suppresses the date handler; without this call the
    // age boxes would keep their old values.
    BirthDateChanged();
  }
  edTYDWMC->setText(yb.YBReplyEmployer.trimmed());
  edTYDWMC->setReadOnly(true);
  ShowInCombo(edBRZTQK, yb.YBReplyWorkStatus.trimmed());
  edBRZTQK->setEnabled(false);
  edDQ0000->setText(yb.YBReplyDqmc.trimmed());
  identitySource_ = QStringLiteral("1");
  BtnZFZHDY->setFocus();
}

// Links the account found by the last card read to the loaded patient. It takes effect immediately
// and does not depend on confirm. A refusal is shown with its reason, while a database error gets
// a general message without the error text.
void TfrmMZSF_ShowPsnInfo::BtnZFZHDYClick() {
  try {
    const LinkRefusal r = LinkSelfPayAccount(database(), patientId_, account_);
    if (r != LinkRefusal::None) {
      ShowWarningBox(LinkRefusalText(r));
      return;
    }
  } catch (const DbError&) {
    ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("自费账户对应失败，请将情况反馈给管理员！"), BoxInfo);
    return;
  }
  ShowInfoBox(QStringLiteral("对应成功！"));
}

}  // namespace his::patients
