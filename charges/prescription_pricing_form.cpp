/*
 * Prices an inpatient's prescription at the charge desk: a stay or prescription number brings up
 * head and lines, the grid edits the lines, and saving can lead on to charge entry. state_
 * (Browsing, Adding, Editing) decides which controls work and changes through SetEditState. lines_
 * is the working copy, loaded_ what cancelling returns to, and loadedIds_ the ids of the lines as
 * loaded. loadedSerial_ and loadedInpatientNo_ hold the numbers the form stands for, and the
 * fields are compared with them before a write. Keys arrive through eventFilter, which opens the
 * drug lookup laid over a name cell.
 */
#include "charges/prescription_pricing_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "charges/charge_entry_form.h"
#include "charges/charge_finder_service.h"
#include "core/base/text_helpers.h"
#include "core/messages/messages.h"
#include "core/params/parameter_catalogue.h"
#include "core/params/system_params.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"
#include "core/shell/main_window.h"
#include "core/widgets/input_controls.h"
#include "core/widgets/picker_keys.h"
#include "core/widgets/lookup_edit.h"
#include "insurance/devices/card_reading_service.h"

namespace his::charges {

namespace {

// The titles stand in the order of Col, and ShowLine fills its cells in that order too, so a new
// column has to be added in all three places.
const QStringList kTitles = {"药品名称", "规格", "单位", "数量", "单价", "金额", "药品类别", "自付比率"};
enum Col { cName = 0, cStrength, cUnit, cQty, cPrice, cAmount, cClass, cRatio, cCount };

// A code without a name here is shown as it is.
QString ClassName(const QString& code) {
  const QString c = code.trimmed();
  if (c == QLatin1String("4")) return QStringLiteral("甲类");
  if (c == QLatin1String("5")) return QStringLiteral("乙类");
  if (c == QLatin1String("6")) return QStringLiteral("民族");
  if (c == QLatin1String("7")) return QStringLiteral("非医保");
  return c;
}


// The pattern also accepts an empty field, so emptiness is checked when the field is left.
QLineEdit* DigitsEdit(QWidget* parent, const char* name) {
  QLineEdit* e = NamedLineEdit(parent, name);
  e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), e));
  return e;
}

// A self-pay ratio as a number with two places ("0.30"); other text as it stands.
QString RatioText(const QString& ratio) {
  // "0.3" is shown as "0.30".
  const std::optional<Money> m = Money::parse(ratio.trimmed());
  return m ? m->toString(2) : ratio.trimmed();
}

}  // namespace

// One counter for the whole process: it keeps its value when the form is closed and is shared by
// forms opened later.
int& UnitKindCounter() {
  static int counter = 0;
  return counter;
}

TfrmYF_ZYLXCFGJ::TfrmYF_ZYLXCFGJ(QWidget* parent) : TfrmOperateModel(parent) {
  setObjectName(QStringLiteral("frmYF_ZYLXCFGJ"));
  setWindowTitle(QStringLiteral("住院处方划价"));
  // Qt deletes the closed form with deleteLater, so a member function may call close() and still
  // return normally.
  setAttribute(Qt::WA_DeleteOnClose);

  TBtnAdd = new QPushButton(QStringLiteral("增加(&A)"), this);
  TBtnEdit = new QPushButton(QStringLiteral("修改(&E)"), this);
  TBtnDelete = new QPushButton(QStringLiteral("删除(&D)"), this);
  TBtnSave = new QPushButton(QStringLiteral("保存(&S)"), this);
  TBtnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
  TBtnExit = new QPushButton(QStringLiteral("退出(&X)"), this);
  SpeedButton1 = new QPushButton(QStringLiteral("读卡(&R)"), this);
  const std::pair<QPushButton*, const char*> buttons[] = {
      {TBtnAdd, "TBtnAdd"},   {TBtnEdit, "TBtnEdit"},     {TBtnDelete, "TBtnDelete"},     {TBtnSave, "TBtnSave"},
      {TBtnCancel, "TBtnCancel"}, {TBtnExit, "TBtnExit"}, {SpeedButton1, "SpeedButton1"}};
  // Without auto-default, Enter in a field does not press a button. Without focus, a clicked
  // button leaves the keyboard where it was, so a click on Save sends no focus-out to an open drug
  // lookup; TBtnSaveClick therefore finishes the lookup itself.
  for (const auto& [b, name] : buttons) {
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
  }

  edBMMC00 = new QComboBox(this);
  edBMMC00->setObjectName(QStringLiteral("edBMMC00"));
  edBMMC00->setEditable(true);
  // Typed text never becomes an entry, so finding a text in the list proves that it names a
  // pharmacy.
  edBMMC00->setInsertPolicy(QComboBox::NoInsert);
  UEdtGHH = DigitsEdit(this, "UEdtGHH");
  UEdtCFH = DigitsEdit(this, "UEdtCFH");
  IEdtYS = new TInputEditBDE(this);
  IEdtYS->setObjectName(QStringLiteral("IEdtYS"));
  {
    // FieldList holds four entries for each field, 24 for the 6 fields in FieldNumber. The order
    // matters beyond display: saving takes the doctor's id from result position 4, which is
    // YGBH00.
    TQueryOption& o = IEdtYS->QueryOption;
    o.TableName = QStringLiteral("VW_YF_CFYS");
    o.FieldNumber = 6;
    o.FieldList = {"ZWXM00", "姓名", "80", "是", "XKH000", "胸卡号", "80", "是", "PYSM00", "拼音", "80", "是",
                   "WBSM00", "五笔", "80", "是", "YGBH00", "YGBH00", "40", "否", "BMBH00", "BMBH00", "40", "否"};
    o.InputFieldBM = "XKH000";
    o.InputFieldMC = "ZWXM00";
    o.InputFieldPYM = "PYSM00";
    o.InputFieldWBM = "WBSM00";
  }
  UEdtTS = DigitsEdit(this, "UEdtTS");
  UEdtTS->setText(QStringLiteral("1"));
  UpDown1 = new QSpinBox(this);
  UpDown1->setObjectName(QStringLiteral("UpDown1"));
  UpDown1->setRange(1, 999);
  UpDown1->setFocusPolicy(Qt::NoFocus);
  UEdtJS = DigitsEdit(this, "UEdtJS");
  UEdtJS->setText(QStringLiteral("0"));
  lblTS = BuddyLabel(this, QStringLiteral("贴数(&4)"), UEdtTS);
  lblJS = new QLabel(QStringLiteral("代煎"), this);
  ckBoxFJF = new QCheckBox(QStringLiteral("附加费"), this);
  ckBoxFJF->setObjectName(QStringLiteral("ckBoxFJF"));
  RBtnXY = new QRadioButton(QStringLiteral("西药(&7)"), this);
  RBtnCY = new QRadioButton(QStringLiteral("成药(&8)"), this);
  RBtnZY = new QRadioButton(QStringLiteral("中药(&9)"), this);
  RBtnXY->setObjectName(QStringLiteral("RBtnXY"));
  RBtnCY->setObjectName(QStringLiteral("RBtnCY"));
  RBtnZY->setObjectName(QStringLiteral("RBtnZY"));
  RBtnXY->setChecked(true);
  EdtXM = ReadOnlyLineEdit(this, "EdtXM");
  EdtXB = ReadOnlyLineEdit(this, "EdtXB");
  EdtNL = ReadOnlyLineEdit(this, "EdtNL");
  EdtKS = ReadOnlyLineEdit(this, "EdtKS");
  edFBMC00 = ReadOnlyLineEdit(this, "edFBMC00");
  EdtCFJE = ReadOnlyLineEdit(this, "EdtCFJE");

  DBGridEh1 = new QTableWidget(0, cCount, this);
  DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
  DBGridEh1->setHorizontalHeaderLabels(kTitles);
  DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);
  DBGridEh1->horizontalHeader()->setSectionResizeMode(cName, QHeaderView::Stretch);
  DBGridEh1->installEventFilter(this);
  lblFooter = new QLabel(this);
  lblFooter->setObjectName(QStringLiteral("lblFooter"));
  // A child of the viewport, because visualRect() gives cell positions in viewport coordinates and
  // the edit is placed by them.
  IEdtYPMC = new TInputEditBDE(DBGridEh1->viewport());
  IEdtYPMC->setObjectName(QStringLiteral("IEdtYPMC"));
  IEdtYPMC->hide();
  IEdtYPMC->installEventFilter(this);
  StatusBar1 = new QLabel(QStringLiteral("Del:删除选中的一条药品、Alt+1:快速移动焦点到挂号号、F4: 切换单位、Ins:添加新药品"), this);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));

  auto* tools = new QHBoxLayout;
  for (QPushButton* b : {TBtnAdd, TBtnEdit, TBtnDelete, TBtnSave, TBtnCancel, TBtnExit}) tools->addWidget(b);
  tools->addStretch();
  auto* head = new QGridLayout;
  head->addWidget(BuddyLabel(this, QStringLiteral("药  房(&5)"), edBMMC00), 0, 0);
  head->addWidget(edBMMC00, 0, 1);
  head->addWidget(BuddyLabel(this, QStringLiteral("住院号(&1)"), UEdtGHH), 0, 2);
  head->addWidget(UEdtGHH, 0, 3);
  head->addWidget(SpeedButton1, 0, 4);
  head->addWidget(BuddyLabel(this, QStringLiteral("处方号"), UEdtCFH), 0, 5);
  head->addWidget(UEdtCFH, 0, 6);
  head->addWidget(BuddyLabel(this, QStringLiteral("姓名"), EdtXM), 1, 0);
  head->addWidget(EdtXM, 1, 1);
  head->addWidget(BuddyLabel(this, QStringLiteral("性别"), EdtXB), 1, 2);
  head->addWidget(EdtXB, 1, 3);
  head->addWidget(BuddyLabel(this, QStringLiteral("年龄"), EdtNL), 1, 5);
  head->addWidget(EdtNL, 1, 6);
  head->addWidget(BuddyLabel(this, QStringLiteral("科室"), EdtKS), 2, 0);
  head->addWidget(EdtKS, 2, 1);
  head->addWidget(BuddyLabel(this, QStringLiteral("费别"), edFBMC00), 2, 2);
  head->addWidget(edFBMC00, 2, 3);
  head->addWidget(BuddyLabel(this, QStringLiteral("医生(&3)"), IEdtYS), 2, 5);
  head->addWidget(IEdtYS, 2, 6);
  auto* kinds = new QHBoxLayout;
  for (QWidget* w : std::initializer_list<QWidget*>{RBtnXY, RBtnCY, RBtnZY, lblTS, UEdtTS, UpDown1, lblJS, UEdtJS, ckBoxFJF})
    kinds->addWidget(w);
  kinds->addStretch();
  kinds->addWidget(new QLabel(QStringLiteral("处方总额"), this));
  kinds->addWidget(EdtCFJE);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(tools);
  layout->addLayout(head);
  layout->addLayout(kinds);
  layout->addWidget(DBGridEh1, 1);
  layout->addWidget(lblFooter);
  layout->addWidget(StatusBar1);
  setTabOrder(edBMMC00, UEdtGHH);
  setTabOrder(UEdtGHH, UEdtCFH);
  setTabOrder(UEdtCFH, IEdtYS);
  setTabOrder(IEdtYS, UEdtTS);
  setTabOrder(UEdtTS, UEdtJS);
  setTabOrder(UEdtJS, DBGridEh1);

  connect(TBtnAdd, &QPushButton::clicked, this, [this] { TBtnAddClick(); });
  connect(TBtnEdit, &QPushButton::clicked, this, [this] { TBtnEditClick(); });
  connect(TBtnDelete, &QPushButton::clicked, this, [this] { TBtnDeleteClick(); });
  connect(TBtnSave, &QPushButton::clicked, this, [this] { TBtnSaveClick(); });
  connect(TBtnCancel, &QPushButton::clicked, this, [this] { TBtnCancelClick(); });
  connect(TBtnExit, &QPushButton::clicked, this, [this] { close(); });
  connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
  // clicked is sent for the user's own action and not for setChecked, so ApplyCategory can set the
  // buttons without coming back here.
  connect(RBtnXY, &QRadioButton::clicked, this, [this] { CategoryClicked(kWesternDrug); });
  connect(RBtnCY, &QRadioButton::clicked, this, [this] { CategoryClicked(kPatentDrug); });
  connect(RBtnZY, &QRadioButton::clicked, this, [this] { CategoryClicked(kHerbalDrug); });
  connect(edBMMC00, &QComboBox::currentTextChanged, this, [this] { PharmacyChosen(); });
  // The spin box only writes into UEdtTS; the checks and the save read the dose count from that
  // field.
  connect(UpDown1, &QSpinBox::valueChanged, this, [this](int v) { UEdtTS->setText(QString::number(v)); });
  for (QWidget* w : std::initializer_list<QWidget*>{edBMMC00, UEdtGHH, UEdtCFH, IEdtYS, UEdtTS, UEdtJS})
    w->installEventFilter(this);
  // In an editable combo box the keyboard events may reach the inner line edit, so both objects
  // are watched and eventFilter treats them alike.
  edBMMC00->lineEdit()->installEventFilter(this);
  ApplySessionLookupDefaults(this);
}

// Qt sends a show event each time the window is shown again; shown_ keeps FormShow from clearing a
// prescription in progress.
void TfrmYF_ZYLXCFGJ::showEvent(QShowEvent* event) {
  TfrmOperateModel::showEvent(event);
  if (shown_) return;
  shown_ = true;
  FormShow();
}

// Line amounts, totals and insured totals each have their own mode and decimals; the patient's
// context_ decides later which total pair applies.
PrescriptionRounding TfrmYF_ZYLXCFGJ::Rounding() const {
  const SystemParamValues& p = Params();
  PrescriptionRounding r;
  r.lineMode = p.ParamCFMXJE_CZFS;
  r.lineDecimals = p.ParamCFMXJE_SRWS;
  r.totalMode = p.ParamCFZJE_CZFS;
  r.totalDecimals = p.ParamCFZJE_SRWS;
  r.insuredTotalMode = p.ParamCFZJE_CZFS_YB;
  r.insuredTotalDecimals = p.ParamCFZJE_SRWS_YB;
  return r;
}

bool TfrmYF_ZYLXCFGJ::HerbalShown() const { return category_ == kHerbalDrug; }

void TfrmYF_ZYLXCFGJ::FormShow() {
  SetupCardNoEdit(SpeedButton1, nullptr);
  ClearStay();
  pharmacy_ = 0;
  pharmacyName_.clear();
  try {
    {
      // Filling the box would otherwise run PharmacyChosen for a half-built list. It is called
      // once afterwards, and the number stored with each name is what it reads back.
      QSignalBlocker b(edBMMC00);
      edBMMC00->clear();
      for (const auto& [name, no] : PharmacyList(HisDb())) edBMMC00->addItem(name, no);
      edBMMC00->setCurrentIndex(edBMMC00->count() > 0 ? 0 : -1);
    }
    PharmacyChosen();
    surcharge_ = SurchargeLine(HisDb(), Params().ParamZYFJF_YPNM00);
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("错误"), QStringLiteral("读取药房信息出错."), e.text());
  }
  // Stands after the catch, so that the controls get a defined state even when reading the
  // pharmacies failed.
  SetEditState(Browsing);
  // The override parameter counts first; blank or "-1" means it is not set, and the stored
  // parameter with default "0" decides. "1" switches off typing the inpatient number and leaves
  // the card reader, which is why the code tests whether UEdtGHH is enabled before giving it the
  // focus.
  QString ident = Params().ParamZYXTSFSYZLKOverride.trimmed();
  if (ident.isEmpty() || ident == QLatin1String("-1")) ident = StoreParam(QStringLiteral("XT_ZYXTSFSYZLK"), QStringLiteral("0"));
  if (ident == QLatin1String("1")) {
    UEdtGHH->setEnabled(false);
    UEdtGHH->setStyleSheet(QStringLiteral("background-color: palette(button)"));
  }
}

// What identifies the prescription (pharmacy, stay, number, category) can change only while
// browsing; doctor, doses and decoctions only while adding or editing.
void TfrmYF_ZYLXCFGJ::SetEditState(int state) {
  state_ = state;
  const bool browsing = state == Browsing;
  TBtnAdd->setEnabled(browsing);
  TBtnEdit->setEnabled(browsing);
  TBtnDelete->setEnabled(browsing);
  TBtnExit->setEnabled(browsing);
  TBtnSave->setEnabled(!browsing);
  TBtnCancel->setEnabled(!browsing);
  // Read-only rather than disabled: the fields keep accepting Enter, which then just moves the
  // focus onward.
  UEdtCFH->setReadOnly(!browsing);
  UEdtGHH->setReadOnly(!browsing);
  edBMMC00->setEnabled(browsing);
  for (QRadioButton* b : {RBtnXY, RBtnCY, RBtnZY}) b->setEnabled(browsing);
  IEdtYS->setEnabled(!browsing);
  UEdtTS->setEnabled(!browsing);
  UpDown1->setEnabled(!browsing);
  UEdtJS->setEnabled(!browsing);
  ApplyCategory(category_, false);
  if (browsing) {
    UEdtCFH->setFocus();
    UEdtCFH->selectAll();
  }
}

// Stores the category and brings the radio buttons, dose fields and surcharge box into line with
// it. A category that is neither herbal nor patent checks the Western button, while category_
// keeps the text it was given. The surcharge tick survives a call with clearSurcharge false as
// long as the category is herbal.
void TfrmYF_ZYLXCFGJ::ApplyCategory(const QString& category, bool clearSurcharge) {
  category_ = category;
  {
    QSignalBlocker a(RBtnXY), b(RBtnCY), c(RBtnZY);
    (category == kHerbalDrug ? RBtnZY : category == kPatentDrug ? RBtnCY : RBtnXY)->setChecked(true);
  }
  const bool herbal = category == kHerbalDrug;
  for (QWidget* w : std::initializer_list<QWidget*>{lblTS, UEdtTS, UpDown1, lblJS, UEdtJS}) w->setVisible(herbal);
  // The surcharge is offered only for herbal prescriptions and only when the parameter names a
  // drug: blank and "0" both mean none.
  ckBoxFJF->setVisible(herbal && Params().ParamZYFJF_YPNM00.trimmed() != QLatin1String("0") &&
                       !Params().ParamZYFJF_YPNM00.trimmed().isEmpty());
  if (clearSurcharge || !herbal) ckBoxFJF->setChecked(false);
}

void TfrmYF_ZYLXCFGJ::CategoryClicked(const QString& category) {
  if (state_ != Browsing) return;
  ApplyCategory(category, true);
}

// Runs on each change of the text, so also on each keystroke. An empty text clears the pharmacy, a
// text that is not in the list leaves the former one in place, and a full match takes its number
// and sets the category that belongs to the pharmacy's name.
void TfrmYF_ZYLXCFGJ::PharmacyChosen() {
  const QString text = edBMMC00->currentText().trimmed();
  if (text.isEmpty()) {
    pharmacy_ = 0;
    pharmacyName_.clear();
    return;
  }
  const int index = edBMMC00->findText(text);
  if (index < 0) return;  // still typing: a text that names no pharmacy is cleared on leaving
  bool ok = false;
  const int no = edBMMC00->itemData(index).toInt(&ok);
  if (!ok) {
    edBMMC00->setFocus();
    return;
  }
  pharmacy_ = no;
  pharmacyName_ = text;
  ApplyCategory(CategoryOfPharmacy(text), false);
}

void TfrmYF_ZYLXCFGJ::PharmacyLeft() {
  const QString text = edBMMC00->currentText().trimmed();
  if (!text.isEmpty() && edBMMC00->findText(text) < 0) {
    edBMMC00->setEditText(QString());
    pharmacy_ = 0;
    pharmacyName_.clear();
  }
}

void TfrmYF_ZYLXCFGJ::ClearStay() {
  stay_ = 0;
  patient_ = 0;
  context_ = PricingContext{};
  for (QLineEdit* e : {EdtXM, EdtXB, EdtNL, EdtKS, edFBMC00}) e->clear();
}

// context_ steers both the drug lookup and the choice of the insured total, so it has to be that
// of the current patient before lines are priced.
void TfrmYF_ZYLXCFGJ::ReadPatient(qint64 patient) {
  context_ = ReadPricingContext(HisDb(), patient);
  edFBMC00->setText(context_.feeName);
}

// Loads the stay and then opens the prescription still open for it at the desk, or starts a new
// one when there is none. Database errors from the reads here pass to the callers, which show them
// with their own text.
void TfrmYF_ZYLXCFGJ::LoadStayByZYH(const QString& inpatientNo) {
  const std::optional<StayForPricing> s = FindStayForPricing(HisDb(), inpatientNo);
  if (!s) {
    ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("该住院号不存！请重新输入！"), BoxInfo);
    UEdtGHH->clear();
    if (UEdtGHH->isEnabled()) UEdtGHH->setFocus();
    return;
  }
  patient_ = s->patient;
  stay_ = s->stay;
  // The number as the database returned it goes into both the member and the field, so the
  // comparison made when saving holds even if it was typed differently.
  loadedInpatientNo_ = s->inpatientNo;
  UEdtGHH->setText(s->inpatientNo);
  EdtXM->setText(s->name);
  EdtXB->setText(s->sex);
  EdtNL->setText(GetAgeText(s->birth));
  ReadPatient(patient_);
  const qint64 open = OpenDeskPrescription(HisDb(), stay_);
  if (open == 0) {
    TBtnAddClick();
    return;
  }
  UEdtCFH->setText(QString::number(open));
  // The patient fields were filled just above, so the head must not load them a second time.
  LoadByNumber(open, true);
}

void TfrmYF_ZYLXCFGJ::SpeedButton1Click() {
  QString card, account, patient;
  int employee = 0;
  if (!insurance::ReadICCardValid(QStringLiteral("1"), &card, &employee, &account, &patient)) return;
  try {
    // The card identifies a patient, not a stay, so the patient's latest inpatient number is
    // looked up and then treated like a typed one.
    LoadStayByZYH(LatestInpatientNo(HisDb(), patient.trimmed().toLongLong()));
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("错误"), QStringLiteral("读卡查找病人出错."), e.text());
  }
}

void TfrmYF_ZYLXCFGJ::ShowHead(const PrescriptionHead& h) {
  pharmacy_ = h.pharmacy;
  pharmacyName_ = h.pharmacyName;
  {
    // Signals are blocked because PharmacyChosen would set the category from the pharmacy's name,
    // while for a stored prescription the category in the head counts.
    QSignalBlocker b(edBMMC00);
    const int index = edBMMC00->findText(h.pharmacyName);
    if (index >= 0) edBMMC00->setCurrentIndex(index);
    else edBMMC00->setEditText(h.pharmacyName);
  }
  EdtKS->setText(h.departmentName);
  IEdtYS->setText(h.doctorName);
  // With no result fields, saving falls back to headDoctor_, so the stored doctor remains unless
  // another is picked.
  IEdtYS->ResultFields.clear();
  headDoctor_ = h.doctor;
  EdtCFJE->setText(QString::asprintf("%1.2f", h.total.toDouble()));
  UEdtTS->setText(QString::number(h.doses));
  UEdtJS->setText(QString::number(h.decoctions));
  ApplyCategory(CategoryOfHeader(h.category), false);
  UEdtGHH->setText(h.inpatientNo);
  loadedInpatientNo_ = h.inpatientNo;
}

void TfrmYF_ZYLXCFGJ::LoadByNumber(qint64 serial, bool keepPatient) {
  const std::optional<PrescriptionHead> h = LoadCFHead(HisDb(), serial);
  if (!h) {
    lines_.clear();
    loaded_.clear();
    loadedIds_.clear();
    ShowLines();
    ShowInfoBox(QStringLiteral("该处方单不存在！"));
    UEdtCFH->setFocus();
    UEdtCFH->selectAll();
    return;
  }
  // Checked before anything is replaced, so a refused prescription leaves the one on screen as it
  // was.
  if (!EnteredAtDesk(h->entry)) {
    ShowWarningBox(QStringLiteral("非收费处输入的处方,收费处不能修改."));
    UEdtCFH->setFocus();
    UEdtCFH->selectAll();
    return;
  }
  loadedSerial_ = QString::number(serial);
  lines_ = LoadCFLines(HisDb(), serial);
  loaded_ = lines_;
  loadedIds_.clear();
  // The ids are kept apart from lines_, because a line deleted in the grid leaves no trace there.
  // The save passes both, the current lines and the ids once loaded.
  for (const PrescriptionLine& l : lines_) loadedIds_ << l.id;
  ShowLines();
  ShowHead(*h);
  if (!keepPatient) {
    patient_ = h->patient;
    stay_ = h->stay;
    EdtXM->setText(h->name);
    EdtXB->setText(h->sex);
    EdtNL->setText(GetAgeText(h->birth));
    ReadPatient(patient_);
  }
}

void TfrmYF_ZYLXCFGJ::LoadPrescription() {
  bool ok = false;
  const qint64 serial = UEdtCFH->text().trimmed().toLongLong(&ok);
  try {
    // A text that is no number is answered like a number that does not exist.
    if (!ok) {
      lines_.clear();
      ShowLines();
      ShowInfoBox(QStringLiteral("该处方单不存在！"));
      UEdtCFH->setFocus();
      UEdtCFH->selectAll();
      return;
    }
    LoadByNumber(serial, false);
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("错误"), QStringLiteral("读取处方出错."), e.text());
  }
}

void TfrmYF_ZYLXCFGJ::TBtnAddClick() {
  if (patient_ == 0) {
    ShowInfoBox(QStringLiteral("请输入住院号."));
    if (UEdtGHH->isEnabled()) {
      UEdtGHH->setFocus();
      UEdtGHH->selectAll();
    }
    return;
  }
  QString number;
  try {
    // The number is fetched before anything changes, so an error leaves the form browsing with its
    // present content.
    number = NewPrescriptionNumber(HisDb());
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("错误"), QStringLiteral("取处方号出错."), e.text());
    return;
  }
  SetEditState(Adding);
  UEdtCFH->setText(number);
  loadedSerial_ = number;
  EdtCFJE->clear();
  lines_.clear();
  // With nothing loaded, cancelling a new prescription empties the grid.
  loaded_.clear();
  loadedIds_.clear();
  headDoctor_ = 0;
  IEdtYS->ResultFields.clear();
  IEdtYS->setFocus();
  IEdtYS->selectAll();
  if (HerbalShown() && ckBoxFJF->isChecked() && surcharge_) {
    lines_.push_back(*surcharge_);
    lines_.push_back(PrescriptionLine{});
    ShowLines();
    FocusCell(1, cName);
    return;
  }
  lines_.push_back(PrescriptionLine{});
  ShowLines();
}

void TfrmYF_ZYLXCFGJ::TBtnEditClick() {
  if (lines_.empty()) return;
  // A number typed without Enter was never loaded; editing it would change the lines of another
  // prescription.
  if (UEdtCFH->text().trimmed() != loadedSerial_) {
    lines_.clear();
    ShowLines();
    ShowInfoBox(QStringLiteral("该处方单不存在！"));
    return;
  }
  try {
    // The lines are read again so that editing starts from what is stored now. If the read throws,
    // lines_ has not been assigned and keeps its content.
    lines_ = LoadCFLines(HisDb(), loadedSerial_.toLongLong());
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("错误"), QStringLiteral("读取处方出错."), e.text());
    return;
  }
  loaded_ = lines_;
  loadedIds_.clear();
  for (const PrescriptionLine& l : lines_) loadedIds_ << l.id;
  ShowLines();
  SetEditState(Editing);
  FocusCell(0, cName);
}

void TfrmYF_ZYLXCFGJ::TBtnCancelClick() {
  if (lookupRow_ >= 0) {
    // Reset before hiding: hiding the edit takes its focus away, and eventFilter fills the line on
    // focus-out only while lookupRow_ is 0 or more.
    lookupRow_ = -1;
    IEdtYPMC->hide();
  }
  lines_ = loaded_;
  ShowLines();
  SetEditState(Browsing);
  edBMMC00->setFocus();
  if (edBMMC00->lineEdit()) edBMMC00->lineEdit()->selectAll();
}

// With loadedSerial_ and the lines empty, editing and deleting have nothing to act on until
// another prescription is loaded or added.
void TfrmYF_ZYLXCFGJ::ResetNumberField() {
  UEdtCFH->clear();
  loadedSerial_.clear();
  lines_.clear();
  loaded_.clear();
  loadedIds_.clear();
  ShowLines();
}

// Finishes an open lookup, compares the fields with the loaded numbers, lets CheckLines judge the
// lines, asks about the dose count and only then writes. A check that fails returns with state_
// unchanged, so the cashier can correct the entry and save again.
void TfrmYF_ZYLXCFGJ::TBtnSaveClick() {
  if (lookupRow_ >= 0) FinishDrugLookup();
  if (edBMMC00->currentText().trimmed().isEmpty() || pharmacy_ == 0) {
    ShowWarningBox(QStringLiteral("药房名称不对！"));
    if (edBMMC00->isEnabled()) edBMMC00->setFocus();
    return;
  }
  if (UEdtGHH->text().trimmed() != loadedInpatientNo_) {
    ShowWarningBox(QStringLiteral("挂号号不对！"));
    UEdtGHH->setText(loadedInpatientNo_);
    return;
  }
  if (UEdtCFH->text().trimmed() != loadedSerial_) {
    ShowWarningBox(QStringLiteral("处方号不对！"));
    UEdtCFH->setText(loadedSerial_);
    return;
  }
  // A blank last line (appended and never filled) is not saved; the grid
  // keeps it for the cashier should the save stop.
  std::vector<PrescriptionLine> lines = lines_;
  if (!lines.empty() && lines.back().blank()) lines.pop_back();
  const bool herbal = HerbalShown();
  CheckInput in;
  in.doctorText = IEdtYS->text();
  in.dosesText = UEdtTS->text();
  in.decoctionsText = UEdtJS->text();
  in.herbal = herbal;
  in.pharmacy = pharmacy_;
  LineCheck check;
  try {
    check = CheckLines(HisDb(), in, lines);
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("错误"), QStringLiteral("检查库存出错."), e.text());
    return;
  }
  if (!check.passed()) {
    ShowWarningBox(check.message);
    // The check names the field at fault, and the focus goes to it; check.line is the row in the
    // grid, since at most the last line was left out of the copy.
    switch (check.field) {
      case CheckField::Doctor: IEdtYS->setFocus(); break;
      case CheckField::Decoctions: UEdtJS->setFocus(); break;
      case CheckField::DrugColumn: FocusCell(check.line, cName); break;
      case CheckField::QuantityColumn: FocusCell(check.line, cQty); break;
      case CheckField::None: break;
    }
    return;
  }
  // Other categories count as one dose, whatever the hidden dose field contains.
  const int doses = herbal ? UEdtTS->text().trimmed().toInt() : 1;
  if (herbal && !AskYesNo(QStringLiteral("确认中药处方的贴数为: ") + UEdtTS->text().trimmed() + QStringLiteral(" 贴"),
                          QStringLiteral("中药贴数确认"))) {
    UEdtTS->setFocus();
    return;
  }
  const PrescriptionRounding rounding = Rounding();
  // The dose count as a Money value: 7 doses become 7 x kUnit, the number 7, by which the line
  // amounts are multiplied.
  const Money factor = Money::fromUnits(std::int64_t(doses) * Money::kUnit);
  const std::optional<Money> linesTotal = SumLineAmounts(lines, factor, rounding);
  if (!linesTotal) ShowErrorBox(QStringLiteral("计算合计金额时出错!"));
  PrescriptionSave save;
  save.change = state_ == Editing;
  save.serial = loadedSerial_.toLongLong();
  save.pharmacy = pharmacy_;
  save.stay = stay_;
  // Result position 4 is filled only when a doctor was picked in the lookup; otherwise the doctor
  // of the loaded head is kept.
  save.doctor = IEdtYS->ResultFields.size() >= 5 ? IEdtYS->ResultFields.at(4).trimmed().toLongLong() : headDoctor_;
  save.category = category_;
  save.doses = doses;
  save.decoctions = herbal ? UEdtJS->text().trimmed().toInt() : 0;
  save.operatorId = Session().OperatorId;
  save.total = PrescriptionTotal(linesTotal.value_or(Money()), context_.insured(), rounding);
  save.factor = factor;
  save.lines = lines;
  save.loadedLines = loadedIds_;
  save.rounding = rounding;
  PrescriptionSaveResult r;
  try {
    r = SavePrescription(HisDb(), save);
  } catch (const DbError& e) {
    // A thrown error becomes a normal outcome, so the switch below is the one place that reports
    // failures.
    r.outcome = SaveOutcome::WriteFailed;
    r.message = e.text();
  }
  switch (r.outcome) {
    case SaveOutcome::ProcedureFailed:
      ShowDbError(QStringLiteral("调用零散处方存储过程出错"), QString(), r.message);
      return;
    case SaveOutcome::WriteFailed:
      ShowDbError(QStringLiteral("错误"), QStringLiteral("保存出错."), r.lineError + QStringLiteral("\n") + r.message);
      return;
    case SaveOutcome::Refused:
      ShowWarningBox(r.message);
      return;
    case SaveOutcome::Emptied:
      ResetNumberField();
      // The pharmacy is cleared only after adding, so state_ has to be tested before SetEditState
      // changes it.
      if (state_ == Adding) {
        pharmacy_ = 0;
        pharmacyName_.clear();
        QSignalBlocker b(edBMMC00);
        edBMMC00->setEditText(QString());
      }
      SetEditState(Browsing);
      return;
    case SaveOutcome::Saved: break;
  }
  // The form goes on from what was handed to SavePrescription, so the blank last line disappears
  // from the grid and a later cancel returns to the saved lines.
  lines_ = save.lines;
  loaded_ = lines_;
  loadedIds_ = save.loadedLines;
  headDoctor_ = save.doctor;
  ShowLines();
  EdtCFJE->setText(QString::asprintf("%1.2f", save.total.toDouble()));
  const QString amount = save.total.toString(2);
  // Both branches need to know what was being done, so state_ goes back to Browsing only after
  // this test.
  if (state_ == Adding) {
    if (AskYesNo(QStringLiteral("恭喜,处方划价保存成功,处方总金额: ") + amount + QStringLiteral(" 元,是否进行收费登记吗?"),
                 QStringLiteral("收费确认"))) {
      SetEditState(Browsing);
      // The form closes only when charge entry has opened for the stay.
      if (HandOver()) close();
      return;
    }
    SetEditState(Browsing);
    edBMMC00->setFocus();
    if (edBMMC00->lineEdit()) edBMMC00->lineEdit()->selectAll();
    return;
  }
  ShowCaptionedBox(QStringLiteral("保存成功"), QStringLiteral("恭喜,处方划价保存成功,处方总金额: ") + amount + QStringLiteral(" 元"),
                   BoxInfo);
  SetEditState(Browsing);
}

bool TfrmYF_ZYLXCFGJ::HandOver() {
  // A hand-over that fails is told; the pricing desk then stays open.
  try {
    const QVariantMap row = StayRow(HisDb(), stay_);
    // Thrown so that a missing stay takes the same path to the user as a database error.
    if (row.isEmpty()) throw DbError(QStringLiteral("病人住院信息不存在!"));
    bool allowArrears = false;
    // Charging in spite of arrears is allowed only if the main window has that action and it is
    // enabled; without the window or the action it stays off.
    if (frmMain) {
      const QAction* right = frmMain->findChild<QAction*>(QStringLiteral("Action_YW_FYDJYXQF"));
      allowArrears = right && right->isEnabled();
    }
    OpenChargeEntryForStay(row, kModeCharge, allowArrears);
    return true;
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("错误"), QStringLiteral("转收费登记出错."), e.text());
  } catch (const std::exception& e) {
    ShowErrorBox(QStringLiteral("转收费登记出错: ") + QString::fromUtf8(e.what()));
  }
  return false;
}

void TfrmYF_ZYLXCFGJ::TBtnDeleteClick() {
  if (!AskYesNo(QStringLiteral("您真的要删除当前处方单吗？"), QStringLiteral("询问"))) return;
  // As with editing, the number on screen must be the loaded one, so a number merely typed cannot
  // delete anything.
  if (loadedSerial_.isEmpty() || UEdtCFH->text().trimmed() != loadedSerial_) {
    ShowInfoBox(QStringLiteral("该处方单不存在！"));
    return;
  }
  DeleteOutcome d;
  try {
    d = DeletePrescription(HisDb(), loadedSerial_.toLongLong());
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("错误"), QStringLiteral("删除出错."), e.text());
    return;
  }
  if (d != DeleteOutcome::Deleted) {
    ShowInfoBox(DeleteRefusalText(d));
    return;
  }
  // Pharmacy, number and lines are cleared, but patient_ and stay_ stay set, so a new prescription
  // for the same stay can be added at once.
  pharmacy_ = 0;
  pharmacyName_.clear();
  {
    QSignalBlocker b(edBMMC00);
    edBMMC00->setEditText(QString());
  }
  ResetNumberField();
  EdtCFJE->clear();
  IEdtYS->clear();
  IEdtYS->ResultFields.clear();
  EdtKS->clear();
}

// --- the grid -------------------------------------------------------------------

void TfrmYF_ZYLXCFGJ::ShowLine(int row) {
  // Recalculates the amount from the line on each call. A blank line shows neither price nor
  // amount, and a line whose amount cannot be worked out shows an empty amount; prices have four
  // decimals, amounts two.
  const PrescriptionLine& l = lines_[size_t(row)];
  const std::optional<Money> amount = LineAmountOf(l, Rounding());
  const QString cells[cCount] = {l.name,
                                 l.strength,
                                 l.unit,
                                 l.quantity,
                                 l.blank() ? QString() : l.price.toString(4),
                                 amount && !l.blank() ? amount->toString(2) : QString(),
                                 ClassName(l.insuranceClass),
                                 RatioText(l.selfRatio)};
  // Each filled line is red unless its insurance class is "7".
  const bool red = !l.blank() && l.insuranceClass.trimmed() != QLatin1String("7");
  for (int c = 0; c < cCount; ++c) {
    auto* item = new QTableWidgetItem(cells[c]);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (red) item->setForeground(Qt::red);
    // The table takes ownership of the new item and deletes the one it replaces.
    DBGridEh1->setItem(row, c, item);
  }
}

// Blank lines and lines without a computable amount add nothing to the sum. The dose factor is not
// applied here, so for a herbal prescription of several doses the footer differs from the saved
// total.
void TfrmYF_ZYLXCFGJ::ShowFooter() {
  Money sum;
  for (const PrescriptionLine& l : lines_)
    if (const auto a = LineAmountOf(l, Rounding()); a && !l.blank()) sum += *a;
  lblFooter->setText(QStringLiteral("合  计    %1 条    金额 %2").arg(lines_.size()).arg(sum.toString(2)));
}

void TfrmYF_ZYLXCFGJ::ShowLines() {
  // The current cell is remembered because changing the number of rows can move it; it is restored
  // only if that row still exists.
  const int row = DBGridEh1->currentRow(), column = DBGridEh1->currentColumn();
  DBGridEh1->setRowCount(int(lines_.size()));
  for (int r = 0; r < int(lines_.size()); ++r) ShowLine(r);
  ShowFooter();
  if (row >= 0 && row < int(lines_.size())) DBGridEh1->setCurrentCell(row, std::max(column, 0));
}

void TfrmYF_ZYLXCFGJ::FocusCell(int row, int column) {
  if (row < 0 || row >= int(lines_.size())) return;
  DBGridEh1->setFocus();
  DBGridEh1->setCurrentCell(row, column);
  // Entering the quantity column marks the quantity as fresh, so the first digit replaces it: over
  // "10", typing 5 gives "5" and a further 0 gives "50".
  freshQuantity_ = column == cQty;
}

void TfrmYF_ZYLXCFGJ::AppendLine() {
  // A blank last line is used again, so repeated calls do not pile up empty lines.
  if (lines_.empty() || !lines_.back().blank()) lines_.push_back(PrescriptionLine{});
  ShowLines();
  FocusCell(int(lines_.size()) - 1, cName);
}

void TfrmYF_ZYLXCFGJ::InsertLine(int row) {
  // Clamped to the list: a row equal to the size appends, and an empty list takes the line at 0.
  lines_.insert(lines_.begin() + std::clamp(row, 0, int(lines_.size())), PrescriptionLine{});
  ShowLines();
  FocusCell(std::clamp(row, 0, int(lines_.size()) - 1), cName);
}

void TfrmYF_ZYLXCFGJ::DeleteLine(int row) {
  if (row < 0 || row >= int(lines_.size())) return;
  lines_.erase(lines_.begin() + row);
  ShowLines();
  // The cursor stays on the row that moved up, or goes to the new last row: deleting row 2 of
  // three lines lands on row 1.
  if (!lines_.empty()) FocusCell(std::min(row, int(lines_.size()) - 1), DBGridEh1->currentColumn());
}

// Enter leads from the name to the quantity and from there to the next line's name. Only adding
// appends a line at the end; editing stays within the lines there are. From the columns behind the
// quantity it goes to the next line's quantity.
void TfrmYF_ZYLXCFGJ::GridEnter(int row, int column) {
  auto nextLine = [&] {
    if (state_ == Adding) {
      AppendLine();
    } else if (row + 1 < int(lines_.size())) {
      FocusCell(row + 1, cName);
    } else {
      FocusCell(row, cName);
    }
  };
  if (column == cName) {
    FocusCell(row, cQty);
  } else if (column == cQty) {
    nextLine();
  } else if (column < cQty) {
    FocusCell(row, cQty);
  } else {
    if (state_ == Adding) {
      AppendLine();
      // AppendLine leaves the cursor on the name, so it is moved to the quantity here.
      FocusCell(int(lines_.size()) - 1, cQty);
    } else {
      FocusCell(std::min(row + 1, int(lines_.size()) - 1), cQty);
    }
  }
}

// The quantity is kept as text while it is typed, so an unfinished entry such as "2." can stand. A
// key other than Backspace must carry a character, since the first one is taken without a check.
// Line and footer are redrawn after each key.
void TfrmYF_ZYLXCFGJ::GridQuantityKey(int row, QKeyEvent* key) {
  PrescriptionLine& l = lines_[size_t(row)];
  if (key->key() == Qt::Key_Backspace) {
    l.quantity.chop(1);
    freshQuantity_ = false;
  } else {
    const QChar c = key->text().at(0);
    if (freshQuantity_) l.quantity.clear();
    freshQuantity_ = false;
    l.quantity += c;
  }
  ShowLine(row);
  ShowFooter();
}

// Points the lookup at the drugs for this patient, category and pharmacy, then lays it over the
// name cell. The character that opened it becomes the start of the search text.
void TfrmYF_ZYLXCFGJ::StartDrugLookup(int row, QKeyEvent* key) {
  const DrugLookup lookup =
      DrugLookupFor(context_, category_, pharmacy_,
                    Params().ParamXYCYTCF.trimmed() == QLatin1String("Y") && category_ != kHerbalDrug);
  TQueryOption& o = IEdtYPMC->QueryOption;
  // Over() builds a fresh option, so the configured number of records is carried across by hand.
  const int rows = o.RecordNumber;
  o = TQueryOption::Over(lookup.table, lookup.fields, QStringLiteral("YPBM00"), QStringLiteral("YPMC00"),
                         QStringLiteral("PYSM00"), QStringLiteral("WBSM00"));
  o.RecordNumber = rows;
  o.FilterStr = lookup.condition;
  o.FilterBinds = lookup.binds;
  TakeSessionLookupDefaults(IEdtYPMC);
  // A single blank marks the line as being looked up; FinishDrugLookup turns it back into an empty
  // name.
  lines_[size_t(row)].name = QStringLiteral(" ");
  lookupRow_ = row;
  const QRect cell = DBGridEh1->visualRect(DBGridEh1->model()->index(row, cName));
  IEdtYPMC->setGeometry(cell.x(), cell.y(), cell.width() + 3, cell.height());
  // Results of an earlier lookup must be gone, or leaving this one without a choice would fill in
  // the previous drug.
  IEdtYPMC->ResultFields.clear();
  IEdtYPMC->setText(key->text());
  IEdtYPMC->show();
  IEdtYPMC->setFocus();
}

// Can be reached by Enter, by a queued focus-out and by saving, so the first call takes lookupRow_
// and later ones find nothing to do. filling_ also keeps it from being entered again while a
// message box is open.
void TfrmYF_ZYLXCFGJ::FinishDrugLookup() {
  if (lookupRow_ < 0 || filling_) return;
  filling_ = true;
  const int row = lookupRow_;
  // Cleared before hide(), whose focus-out would otherwise queue another call.
  lookupRow_ = -1;
  // Copied before the edit is cleared for its next use.
  const QStringList fields = IEdtYPMC->ResultFields;
  IEdtYPMC->hide();
  IEdtYPMC->clear();
  // The queued call may run after the grid has changed, so the row is checked again.
  if (row < int(lines_.size())) {
    PrescriptionLine& l = lines_[size_t(row)];
    if (l.name == QLatin1String(" ")) l.name.clear();
    // Fewer than two fields means that no drug was picked; the line is then just redrawn.
    if (fields.size() >= 2) {
      const DrugRow drug = DrugRowOf(fields);
      // With no pharmacy chosen yet, the drug picked decides it, and with it the category. Signals
      // are blocked because both are set right here.
      if (pharmacy_ == 0 && drug.pharmacy != 0) {
        pharmacy_ = drug.pharmacy;
        pharmacyName_ = drug.pharmacyName;
        QSignalBlocker b(edBMMC00);
        const int index = edBMMC00->findText(drug.pharmacyName);
        if (index >= 0) edBMMC00->setCurrentIndex(index);
        else edBMMC00->setEditText(drug.pharmacyName);
        ApplyCategory(CategoryOfPharmacy(drug.pharmacyName), false);
      }
      // The drug is filled into a copy, so a refusal part-way leaves the line itself untouched.
      PrescriptionLine filled = l;
      switch (FillDrugLine(filled, drug)) {
        case FillRefusal::NoStock:
          ShowCaptionedBox(QStringLiteral("库存不够"), QStringLiteral("您所输入的药品的库存为零,不能进行处方划价!"), BoxInfo);
          ShowLine(row);
          filling_ = false;
          FocusCell(row, cName);
          return;
        case FillRefusal::BadNumber:
          ShowErrorBox(QStringLiteral("系统出错!"));
          ShowLine(row);
          filling_ = false;
          FocusCell(row, cName);
          return;
        case FillRefusal::None: l = filled; break;
      }
    }
    ShowLine(row);
    ShowFooter();
  }
  // Released before the focus moves on to the quantity, so the next lookup can finish normally.
  filling_ = false;
  FocusCell(row, cQty);
}

void TfrmYF_ZYLXCFGJ::SwitchUnitKey() {
  const int row = DBGridEh1->currentRow();
  if (row < 0 || row >= int(lines_.size())) return;
  try {
    // The line is redrawn only when SwitchUnit reports a change.
    if (SwitchUnit(HisDb(), lines_[size_t(row)], UnitKindCounter())) {
      ShowLine(row);
      ShowFooter();
    }
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("错误"), QStringLiteral("切换单位出错."), e.text());
  }
}

// Handles focus-outs first and key presses after them. Returning true consumes a key; returning
// false lets the watched control process it as well.
bool TfrmYF_ZYLXCFGJ::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut && watched == IEdtYPMC && lookupRow_ >= 0) {
    // Leaving the lookup for another control of the form fills the line; its
    // own pop-up taking the keyboard does not.
    auto* f = static_cast<QFocusEvent*>(event);
    // Queued because FinishDrugLookup moves the focus and may open a message box, which has to
    // wait until the present focus change is complete. Switching to another window leaves the
    // lookup open.
    if (f->reason() != Qt::PopupFocusReason && f->reason() != Qt::ActiveWindowFocusReason)
      QMetaObject::invokeMethod(this, [this] { FinishDrugLookup(); }, Qt::QueuedConnection);
    return false;
  }
  if (event->type() == QEvent::FocusOut && (watched == edBMMC00 || watched == edBMMC00->lineEdit())) {
    // Focus passing between the box and its inner edit is not leaving, so the text is judged only
    // when the box has lost it.
    if (!edBMMC00->hasFocus()) PharmacyLeft();
    return false;
  }
  // Doses must be at least 1 and decoctions at least 0. Hidden fields are skipped, so other
  // categories are not held up by them.
  if (event->type() == QEvent::FocusOut && state_ != Browsing && (watched == UEdtTS || watched == UEdtJS)) {
    auto* e = static_cast<QLineEdit*>(watched);
    const bool doses = watched == UEdtTS;
    if (!e->isVisible()) return false;
    QString message;
    if (e->text().trimmed().isEmpty()) message = doses ? QStringLiteral("中药贴数不能为空!") : QStringLiteral("中药代煎数不能为空!");
    else if (doses && e->text().trimmed().toInt() <= 0) message = QStringLiteral("中药贴数必须为大于1的整数!");
    else if (!doses && e->text().trimmed().toInt() < 0) message = QStringLiteral("中药代煎数必须为大于0的整数!");
    if (!message.isEmpty()) {
      // The message waits for the focus change to end, then brings the cashier back to the field.
      // With the form as context, the call is dropped if the form is deleted first.
      QMetaObject::invokeMethod(this, [this, e, message] {
        ShowWarningBox(message);
        e->setFocus();
        e->selectAll();
      }, Qt::QueuedConnection);
    }
    return false;
  }
  if (event->type() != QEvent::KeyPress) return TfrmOperateModel::eventFilter(watched, event);
  auto* k = static_cast<QKeyEvent*>(event);
  const int key = k->key();
  if (watched == IEdtYPMC) {
    if (IsEnterKey(key)) {
      FinishDrugLookup();
      return true;
    }
    return false;
  }
  if (watched == edBMMC00 || watched == edBMMC00->lineEdit()) {
    // Alt+Down is left to the combo box.
    if (key == Qt::Key_Down && !(k->modifiers() & Qt::AltModifier)) {
      edBMMC00->showPopup();
      return true;
    }
    if (IsEnterKey(key)) {
      // In this order: a text that names no pharmacy is cleared first, and then what remains is
      // taken over.
      PharmacyLeft();
      PharmacyChosen();
      if (UEdtGHH->isEnabled()) {
        UEdtGHH->setFocus();
        UEdtGHH->selectAll();
      }
      return true;
    }
    return false;
  }
  if (watched == UEdtGHH && IsEnterKey(key)) {
    if (UEdtGHH->text().trimmed().isEmpty()) return true;
    if (state_ == Browsing) {
      try {
        LoadStayByZYH(UEdtGHH->text().trimmed());
      } catch (const DbError& e) {
        ShowDbError(QStringLiteral("错误"), QStringLiteral("读取病人信息出错."), e.text());
      }
    } else {
      UEdtCFH->setFocus();
    }
    return true;
  }
  if (watched == UEdtCFH && IsEnterKey(key)) {
    if (state_ == Browsing) LoadPrescription();
    else IEdtYS->setFocus();
    return true;
  }
  // Returns false after moving the focus, so that the lookup edit still receives the Enter itself.
  // Herbal prescriptions go by way of the dose fields, others straight to the last line's name.
  if (watched == IEdtYS && IsEnterKey(key) && state_ != Browsing) {
    if (IEdtYS->text().trimmed().isEmpty()) return false;
    if (HerbalShown()) UEdtTS->setFocus();
    else FocusCell(lines_.empty() ? 0 : int(lines_.size()) - 1, cName);
    return false;
  }
  if (watched == UEdtTS && IsEnterKey(key)) {
    UEdtJS->setFocus();
    return true;
  }
  if (watched == UEdtJS && IsEnterKey(key)) {
    FocusCell(lines_.empty() ? 0 : int(lines_.size()) - 1, cName);
    return true;
  }
  if (watched == DBGridEh1) {
    // While browsing, the keys keep their ordinary meaning in the table.
    if (state_ == Browsing) return false;
    const int row = DBGridEh1->currentRow(), column = DBGridEh1->currentColumn();
    if (key == Qt::Key_Insert) {
      InsertLine(std::max(row, 0));
      return true;
    }
    if (row < 0 || row >= int(lines_.size())) {
      // An empty grid takes a first line for Enter, Down or a drug typed.
      const QString typed = k->text();
      const bool drug = !typed.isEmpty() && (typed.at(0).isLetterOrNumber() || typed.at(0) == QLatin1Char(' ')) &&
                        !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
      if (key != Qt::Key_Down && !IsEnterKey(key) && !drug) return false;
      AppendLine();
      // The key that created the line also starts its lookup, so the first character typed is not
      // lost.
      if (drug) StartDrugLookup(int(lines_.size()) - 1, k);
      return true;
    }
    if (key == Qt::Key_Delete) {
      DeleteLine(row);
      return true;
    }
    if (IsEnterKey(key)) {
      GridEnter(row, column);
      return true;
    }
    const QString typed = k->text();
    if (typed.isEmpty() || (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
      if (column == cQty && key == Qt::Key_Backspace) {
        GridQuantityKey(row, k);
        return true;
      }
      return false;
    }
    const QChar c = typed.at(0);
    // A letter, digit or blank on the name opens the lookup; names are never typed into the cell
    // directly.
    if (column == cName && (c.isLetterOrNumber() || c == QLatin1Char(' '))) {
      StartDrugLookup(row, k);
      return true;
    }
    if (column == cQty) {
      if (c.isDigit() || c == QLatin1Char('.')) GridQuantityKey(row, k);
      return true;  // "-", "E" and the like never reach the quantity
    }
    return false;
  }
  return TfrmOperateModel::eventFilter(watched, event);
}

// Setting key to 0 marks it as used. F4 needs the grid itself to have the focus, so it does
// nothing while the drug lookup is open.
void TfrmYF_ZYLXCFGJ::FormKeyDown(int& key, Qt::KeyboardModifiers modifiers) {
  if (key == Qt::Key_F4 && state_ != Browsing && QApplication::focusWidget() == DBGridEh1) {
    SwitchUnitKey();
    key = 0;
    return;
  }
  if (modifiers & Qt::AltModifier) {
    QWidget* target = nullptr;
    // A target has to be enabled, and the dose field also visible, so Alt+4 works only for herbal
    // prescriptions being added or edited.
    if (key == Qt::Key_1 && UEdtGHH->isEnabled()) target = UEdtGHH;
    else if (key == Qt::Key_3 && IEdtYS->isEnabled()) target = IEdtYS;
    else if (key == Qt::Key_4 && UEdtTS->isVisible() && UEdtTS->isEnabled()) target = UEdtTS;
    else if (key == Qt::Key_5 && edBMMC00->isEnabled()) target = edBMMC00;
    if (target) {
      target->setFocus();
      if (auto* e = qobject_cast<QLineEdit*>(target)) e->selectAll();
      key = 0;
    }
  }
}

}  // namespace his::charges
