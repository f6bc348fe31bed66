/*
 * Lets the cashier search inpatients by many criteria and work on the stays found. The first
 * window gathers its fields into a PatientCondition, hands it to a new list window and closes once
 * that window has rows to show. There each change of the current row, or of the rows themselves,
 * runs RowChanged, which refills the detail panel, decides which buttons are enabled and, if the
 * account pages are shown, reloads them. The condition is kept, so a change of the insurance kind
 * can run the same search again. The ledgers are printed from hidden grids filled on demand.
 */
#include "settlement/patient_query_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "charges/list_grid.h"
#include "core/base/text_helpers.h"
#include "core/db/stored_proc.h"
#include "core/devices/print_routines.h"
#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/rights/form_registry.h"
#include "core/session/data_module.h"
#include "core/session/db_lookups.h"
#include "core/session/session_state.h"
#include "core/shell/main_window.h"
#include "core/widgets/column_chooser.h"
#include "core/widgets/grid_filter.h"
#include "core/widgets/grid_model.h"
#include "core/widgets/input_controls.h"
#include "core/widgets/lookup_edit.h"
#include "insurance/devices/card_reading_service.h"
#include "printing/print_grid_form.h"
#include "printing/templates/template_print.h"
#include "settlement/settle_dialogs_service.h"
#include "settlement/settle_lookups.h"
#include "settlement/settlement_record_form.h"

namespace his::settlement {

using charges::AmountColumn;
using charges::ListColumn;
using charges::ListValue;

namespace {

// The detail window is created by this registered name and not by its type, so the text has to
// match the registration exactly.
const char* const kPatientDetailForm = "TfrmMZSF_BRXX00_ZHXX00";
// Legend for the row colours, shown as the grid's tooltip and in the label below it. The colours
// themselves are set in StayRowDelegate, so a change there needs one here too.
const QString kHint = QStringLiteral("红色:已传送病案首页  灰色:未录入主要诊断  紫色:未传送病案首页");

// Qt reports the main Enter key as Key_Return and the one on the numeric keypad as Key_Enter; both
// have to count.
bool IsEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// Adding items to an empty combo box makes Qt select the first one. An editable box is therefore
// set back to no selection, or its first entry would become a search criterion unasked; a fixed
// list keeps its first entry as the default.
QComboBox* Combo(QWidget* parent, const char* name, const QStringList& items, bool editable = true) {
  auto* c = new QComboBox(parent);
  c->setObjectName(QString::fromLatin1(name));
  c->setEditable(editable);
  c->addItems(items);
  if (editable) c->setCurrentIndex(-1);
  return c;
}

// The check box gets the picker's name with "_check" added, such as "DtpRyQsrq_check", so both can
// be found by object name.
CheckedDate Picker(QWidget* parent, const char* name) {
  CheckedDate p;
  p.check = new QCheckBox(parent);
  p.check->setObjectName(QString::fromLatin1(name) + QStringLiteral("_check"));
  p.date = new QDateEdit(parent);
  p.date->setObjectName(QString::fromLatin1(name));
  p.date->setCalendarPopup(true);
  p.date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  return p;
}

// Only the start's check box decides whether the range applies, which is enough because
// LinkPickers keeps both boxes equal. The dates are filled in either way, as eight digits: 5 March
// 2024 gives "20240305", so whoever uses the range must look at its on flag first.
DateRange RangeOf(const CheckedDate& from, const CheckedDate& to) {
  DateRange r;
  r.on = from.checked();
  r.from = from.date->date().toString(QStringLiteral("yyyyMMdd"));
  r.to = to.date->date().toString(QStringLiteral("yyyyMMdd"));
  return r;
}

}  // namespace

bool CheckedDate::checked() const { return check->isChecked(); }
void CheckedDate::setChecked(bool on) const { check->setChecked(on); }

// Builds the criteria window without querying the fee names and wards, which wait for the first
// showEvent. The order matters towards the end: the pickers get their dates and links once they
// exist, and the event filter goes on last, when all the inputs have been created.
TfrmMZSF_BRXXB0::TfrmMZSF_BRXXB0(QWidget* parent) : TfrmOperateModel(parent) {
  setObjectName(QStringLiteral("frmMZSF_BRXXB0"));
  setWindowTitle(QStringLiteral("请输入病人基本信息"));
  resize(760, 520);
  auto edit = [this](const char* name) { return NamedLineEdit(this, name); };
  edMRN000 = edit("edMRN000");
  edZYH000 = edit("edZYH000");
  edICKH00 = edit("edICKH00");
  EdtCH = edit("EdtCH");
  edBRXM00 = edit("edBRXM00");
  edBRCSRQ = edit("edBRCSRQ");
  edBRCSRQ->setToolTip(QStringLiteral("请输入日期格式如:20000101"));
  edBRZJBH = edit("edBRZJBH");
  edBRLX00 = edit("edBRLX00");
  edBRDH00 = edit("edBRDH00");
  edBRDYFW = edit("edBRDYFW");
  edBRJKQK = edit("edBRJKQK");
  edBRZY00 = edit("edBRZY00");
  edBRMZ00 = edit("edBRMZ00");
  edBRJTDZ = edit("edBRJTDZ");
  edBRYB00 = edit("edBRYB00");
  edBRXX00 = edit("edBRXX00");
  edTYDWMC = edit("edTYDWMC");
  edBRZTQK = edit("edBRZTQK");
  edBRGJ00 = edit("edBRGJ00");
  edBRLXXM = edit("edBRLXXM");
  edBRLXDH = edit("edBRLXDH");
  edBRLXGX = edit("edBRLXGX");
  edBRFBMC = Combo(this, "edBRFBMC", {});
  EcombBQ = Combo(this, "EcombBQ", {}, false);
  edBRXB00 = Combo(this, "edBRXB00", {QStringLiteral("男"), QStringLiteral("女")});
  edBRHYZK = Combo(this, "edBRHYZK", {QStringLiteral("已婚"), QStringLiteral("未婚")});
  edBRZJLX = Combo(this, "edBRZJLX", {QStringLiteral("身份证"), QStringLiteral("军官证"), QStringLiteral("学生证")});
  cbbYBFS = Combo(this, "cbbYBFS", {QStringLiteral("全部"), QStringLiteral("未发送")}, false);
  DtpRyQsrq = Picker(this, "DtpRyQsrq");
  DtpRyJsrq = Picker(this, "DtpRyJsrq");
  DtpCyQsrq = Picker(this, "DtpCyQsrq");
  DtpCyJsrq = Picker(this, "DtpCyJsrq");
  DtpCyDjQsrq = Picker(this, "DtpCyDjQsrq");
  DtpCyDjJsrq = Picker(this, "DtpCyDjJsrq");
  DtpRkQsrq = Picker(this, "DtpRkQsrq");
  DtpRkJsrq = Picker(this, "DtpRkJsrq");
  btnReadCard = charges::NamedButton(this, QStringLiteral("读卡(&R)"), "btnReadCard");
  btnQuery = charges::NamedButton(this, QStringLiteral("查询(&U)"), "btnQuery");
  btnExit = charges::NamedButton(this, QStringLiteral("退出(&X)"), "btnExit");
  SetupCardNoEdit(btnReadCard, edICKH00);
  edBRXM00->setToolTip(QStringLiteral("按空格键可选择病人"));
  // Patients carry no pinyin or wubi codes here, so those modes search the
  // name too.
  edBRXM00_1 = new TInputEditBDE(this);
  edBRXM00_1->setObjectName(QStringLiteral("edBRXM00_1"));
  edBRXM00_1->QueryOption = TQueryOption::Over(
      QStringLiteral("VW_ZY_BRZY00"),
      {"XM0000", "姓名", "80", "是", "MRN000", "病案号", "90", "是", "ZYH000", "住院号", "90", "是"},
      QStringLiteral("MRN000"), QStringLiteral("XM0000"), QStringLiteral("XM0000"), QStringLiteral("XM0000"));
  TakeSessionLookupDefaults(edBRXM00_1);
  edBRXM00_1->EnterBh = true;
  // The lookup edit is in no layout. It stays hidden until ShowNameLookup lays it over the plain
  // name edit.
  edBRXM00_1->hide();

  auto* grid = new QGridLayout;
  const std::pair<const char*, QWidget*> fields[] = {
      {"病 案 号", edMRN000},  {"住 院 号", edZYH000}, {"病人卡号", edICKH00},  {"费    别", edBRFBMC},
      {"病    区", EcombBQ},   {"床    号", EdtCH},    {"姓    名", edBRXM00},  {"性    别", edBRXB00},
      {"出生日期", edBRCSRQ},  {"婚姻状况", edBRHYZK}, {"证件类型", edBRZJLX},  {"证件号码", edBRZJBH},
      {"病人类型", edBRLX00},  {"家庭电话", edBRDH00}, {"地域范围", edBRDYFW},  {"健康状况", edBRJKQK},
      {"职    业", edBRZY00},  {"民族", edBRMZ00},     {"家庭地址", edBRJTDZ},  {"邮    编", edBRYB00},
      {"血型", edBRXX00},      {"单位名称", edTYDWMC}, {"职退情况", edBRZTQK},  {"国籍", edBRGJ00},
      {"联 系 人", edBRLXXM},  {"联系电话", edBRLXDH}, {"联系人关系", edBRLXGX}, {"病案发送状态", cbbYBFS}};
  int i = 0;
  for (const auto& [caption, w] : fields) {
    // Two fields share a row, each taking three grid columns: field 5 lands in row 2 at column 3,
    // field 2 in row 1 at column 0.
    const int row = i / 2, col = (i % 2) * 3;
    grid->addWidget(BuddyLabel(this, QString::fromUtf8(caption), w), row, col);
    // The card number spans one column and leaves the third for its read button; the other inputs
    // span two, so the right edges line up.
    grid->addWidget(w, row, col + 1, 1, w == edICKH00 ? 1 : 2);
    if (w == edICKH00) grid->addWidget(btnReadCard, row, col + 2);
    ++i;
  }
  // First free row below the fields, rounded up so that an odd last field keeps its row: 28 fields
  // give (28 + 1) / 2 = 14.
  int row = (i + 1) / 2;
  const std::tuple<const char*, CheckedDate*, CheckedDate*> ranges[] = {
      {"入 院 日 期", &DtpRyQsrq, &DtpRyJsrq},
      {"出 院 日 期", &DtpCyQsrq, &DtpCyJsrq},
      {"出院登记日期", &DtpCyDjQsrq, &DtpCyDjJsrq},
      {"入 科 日 期", &DtpRkQsrq, &DtpRkJsrq}};
  for (const auto& [caption, from, to] : ranges) {
    auto* line = new QHBoxLayout;
    line->addWidget(new QLabel(QString::fromUtf8(caption), this));
    line->addWidget(from->check);
    line->addWidget(from->date);
    line->addWidget(new QLabel(QStringLiteral("至"), this));
    line->addWidget(to->check);
    line->addWidget(to->date);
    line->addStretch();
    grid->addLayout(line, row++, 0, 1, 6);
  }
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnQuery);
  buttons->addWidget(btnExit);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addStretch();
  layout->addLayout(buttons);

  // Each range starts a month back and ends today, unchecked.
  const QDate today = charges::ServerToday();
  // The step is thirty days and not a calendar month: from 31 March 2024 it leads to 1 March.
  for (const CheckedDate* p : {&DtpRyQsrq, &DtpCyQsrq, &DtpCyDjQsrq, &DtpRkQsrq}) p->date->setDate(today.addDays(-30));
  for (const CheckedDate* p : {&DtpRyJsrq, &DtpCyJsrq, &DtpCyDjJsrq, &DtpRkJsrq}) p->date->setDate(today);
  LinkPickers();

  connect(btnQuery, &QPushButton::clicked, this, [this] { OpenDetailWindow(); });
  connect(btnExit, &QPushButton::clicked, this, &QWidget::close);
  connect(btnReadCard, &QPushButton::clicked, this, [this] {
    QString card;
    insurance::ReadPatientCard(QStringLiteral("1"), &card);
    // The edit takes whatever the reader call left in card, so a read that fills in nothing
    // empties the field and an earlier number can't be mistaken for the new one.
    edICKH00->setText(card);
  });
  // findChildren looks through the whole widget tree as it is now. An input created after this
  // loop would miss the filter, and Enter would not move the focus on from it.
  for (QWidget* w : findChildren<QWidget*>())
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QDateEdit*>(w) ||
        qobject_cast<QCheckBox*>(w))
      w->installEventFilter(this);
  // The lookup handles its own keys: Enter takes the row the list offers,
  // then moves on to 性别.
  connect(edBRXM00_1, &QLineEdit::returnPressed, this, [this] { TakeLookedUpName(edBRXB00); });
}

// The old text and the old pick are both cleared, since TakeLookedUpName prefers the pick and
// would otherwise bring back the previous patient. The geometry is copied at each call, so the
// overlay fits after the window was resized too.
void TfrmMZSF_BRXXB0::ShowNameLookup() {
  edBRXM00_1->clear();
  edBRXM00_1->ResultFields.clear();
  edBRXM00_1->setGeometry(edBRXM00->geometry());
  edBRXM00_1->show();
  edBRXM00_1->raise();
  edBRXM00_1->setFocus();
}

// Prefers the first field of the chosen row and falls back to the typed text. With neither, the
// name edit keeps what it had, so opening the lookup and leaving it empty loses nothing.
void TfrmMZSF_BRXXB0::TakeLookedUpName(QWidget* next) {
  if (!edBRXM00_1->text().trimmed().isEmpty() || !edBRXM00_1->ResultFields.isEmpty())
    edBRXM00->setText(edBRXM00_1->ResultFields.value(0, edBRXM00_1->text().trimmed()));
  // Hidden before the focus moves on: the deferred check in eventFilter tests visibility and so
  // does not take the name a second time.
  edBRXM00_1->hide();
  next->setFocus();
}

void TfrmMZSF_BRXXB0::LinkPickers() {
  // A start and its end are checked together: changing either one sets the other.
  const std::pair<CheckedDate*, CheckedDate*> pairs[] = {
      {&DtpRyQsrq, &DtpRyJsrq}, {&DtpCyQsrq, &DtpCyJsrq}, {&DtpCyDjQsrq, &DtpCyDjJsrq}, {&DtpRkQsrq, &DtpRkJsrq}};
  for (const auto& [from, to] : pairs) {
    QCheckBox* a = from->check;
    QCheckBox* b = to->check;
    // The two connections don't loop, because toggled is emitted only on a real change. Checking
    // the start sets the end, whose signal sets the start to the value it already has, and there
    // it stops.
    connect(a, &QCheckBox::toggled, b, [b](bool on) { b->setChecked(on); });
    connect(b, &QCheckBox::toggled, a, [a](bool on) { a->setChecked(on); });
  }
}

void TfrmMZSF_BRXXB0::showEvent(QShowEvent* event) {
  TfrmOperateModel::showEvent(event);
  if (filled_) return;
  // Set before the queries, so showing the window again never adds the items twice. It also means
  // that a failed read is not repeated by a later show of the same window.
  filled_ = true;
  try {
    edBRFBMC->addItems(QueryFeeNames(HisDb()));
    // The first item added to the empty box was selected by Qt; without this reset the search
    // would be limited to that fee class.
    edBRFBMC->setCurrentIndex(-1);
    // The entry for all wards sits at index 0. Criteria tests for an index above 0, so the -1
    // stored here is never sent as a ward number.
    EcombBQ->addItem(QStringLiteral("<全部>"), qint64(-1));
    for (const auto& [name, no] : QueryWards(HisDb())) EcombBQ->addItem(name, no);
    EcombBQ->setCurrentIndex(0);
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("错误"), QStringLiteral("读取病区和费别出错."), e.text());
  }
  cbbYBFS->setCurrentIndex(0);
}

// Does three things: it finishes the name lookup when the focus leaves it, opens it on Space in
// the name edit, and makes Enter step through the inputs or start the search. Returning true
// swallows the key; the rest goes to the base class.
bool TfrmMZSF_BRXXB0::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edBRXM00_1) {
    // Leaving the lookup for another control (not for its own list) takes
    // the name once the edit has looked its text up.
    const auto* f = static_cast<QFocusEvent*>(event);
    // The type test has to stay first: f points to a real focus event only if it holds, and the
    // reasons are read through f. The two excluded reasons are the edit's own popup opening and a
    // switch to another window, neither of which ends the lookup.
    if (event->type() == QEvent::FocusOut && edBRXM00_1->isVisible() && f->reason() != Qt::PopupFocusReason &&
        f->reason() != Qt::ActiveWindowFocusReason)
      QTimer::singleShot(0, this, [this] {
        // Looked at again because Enter may have taken the name and hidden the edit between the
        // focus change and this deferred call.
        if (edBRXM00_1->isVisible()) TakeLookedUpName(edBRXM00);
      });
    return TfrmOperateModel::eventFilter(watched, event);
  }
  if (event->type() != QEvent::KeyPress) return TfrmOperateModel::eventFilter(watched, event);
  const int key = static_cast<QKeyEvent*>(event)->key();
  // The key is swallowed, so the space that opens the lookup does not end up in the name.
  if (watched == edBRXM00 && key == Qt::Key_Space) {
    ShowNameLookup();
    return true;
  }
  if (!IsEnter(key)) return TfrmOperateModel::eventFilter(watched, event);
  if (watched == edICKH00) {
    // A card that can't be read empties the edit, and the next line then keeps the focus there for
    // another try. With a number in the edit, control falls through to the focus step at the end.
    if (!insurance::ReadMagneticCardOnEnter(QStringLiteral("1"), QStringLiteral("1"), edICKH00, key)) edICKH00->clear();
    if (edICKH00->text().trimmed().isEmpty()) return true;
  } else if ((watched == edMRN000 && !edMRN000->text().trimmed().isEmpty()) ||
             (watched == edZYH000 && !edZYH000->text().trimmed().isEmpty())) {
    // A record or inpatient number that is filled in is enough to search at once. If the field is
    // blank, Enter just moves on like in the other inputs.
    OpenDetailWindow();
    return true;
  }
  focusNextChild();
  return true;
}

// Copies the inputs as typed, without trimming or checking them. Although const, it changes the
// session's bed number prefix, and the ward lookup can throw DbError, which OpenDetailWindow
// handles.
PatientCriteria TfrmMZSF_BRXXB0::Criteria() const {
  PatientCriteria c;
  c.recordNo = edMRN000->text();
  c.inpatientNo = edZYH000->text();
  c.cardNo = edICKH00->text();
  c.feeName = edBRFBMC->currentText();
  c.bed = EdtCH->text();
  c.name = edBRXM00->text();
  c.sex = edBRXB00->currentText();
  c.birthDate = edBRCSRQ->text();
  c.marital = edBRHYZK->currentText();
  c.idType = edBRZJLX->currentText();
  c.idNo = edBRZJBH->text();
  c.patientType = edBRLX00->text();
  c.phone = edBRDH00->text();
  c.region = edBRDYFW->text();
  c.health = edBRJKQK->text();
  c.occupation = edBRZY00->text();
  c.nation = edBRMZ00->text();
  c.address = edBRJTDZ->text();
  c.postcode = edBRYB00->text();
  c.bloodType = edBRXX00->text();
  c.unitName = edTYDWMC->text();
  c.retirement = edBRZTQK->text();
  c.nationality = edBRGJ00->text();
  c.contact = edBRLXXM->text();
  c.contactPhone = edBRLXDH->text();
  c.contactRelation = edBRLXGX->text();
  // LoadBedNoPrefix delivers its result through the session, so the old value is cleared first; a
  // search over all wards then leaves no prefix of an earlier ward behind.
  Session().BedNoPrefix.clear();
  if (EcombBQ->currentIndex() > 0) {
    c.ward = EcombBQ->currentData().toLongLong();
    LoadBedNoPrefix(QString(), QString::number(c.ward));
    c.bedPrefix = Session().BedNoPrefix;
  }
  c.admitted = RangeOf(DtpRyQsrq, DtpRyJsrq);
  c.discharged = RangeOf(DtpCyQsrq, DtpCyJsrq);
  c.dischargeRegistered = RangeOf(DtpCyDjQsrq, DtpCyDjJsrq);
  c.wardEntered = RangeOf(DtpRkQsrq, DtpRkJsrq);
  // The index itself is the criterion: 0 for all, 1 for not sent. No selection, which Qt reports
  // as -1, counts as all.
  c.sendState = cbbYBFS->currentIndex() < 0 ? 0 : cbbYBFS->currentIndex();
  // Only an exact "N" switches this off; the default "Y", an empty value or any other text leaves
  // it on.
  c.ruralWithUnsent = StoreParam(QStringLiteral("ZY_ZYBRXXWFSBASFBHXNH"), QStringLiteral("Y")).trimmed() != "N";
  return c;
}

PatientCondition TfrmMZSF_BRXXB0::BuildCondition() const { return BuildPatientCondition(Criteria()); }

// Returns the window shown, or null when the prefix could not be read, the query failed or nothing
// was found. In those cases this window stays open with its criteria, so the cashier can correct
// them.
TfrmMZSF_ShowDetailBRXX00* TfrmMZSF_BRXXB0::OpenDetailWindow() {
  PatientCondition condition;
  try {
    condition = BuildCondition();
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("错误"), QStringLiteral("读取床号前缀出错."), e.text());
    return nullptr;
  }
  // Guarded by a QPointer because QueryPatients closes the window when it finds nothing, and with
  // WA_DeleteOnClose a close leads to deletion. The check before delete covers both outcomes, and
  // a failed query, which doesn't close it, is cleaned up as well.
  QPointer<TfrmMZSF_ShowDetailBRXX00> w = new TfrmMZSF_ShowDetailBRXX00;
  w->setAttribute(Qt::WA_DeleteOnClose);
  if (!w->QueryPatients(condition)) {
    if (w) delete w.data();
    return nullptr;
  }
  ShowChildForm(w);
  close();
  return w;
}

// The base class fills the option from the model first; colours set before that call could be
// overwritten. A row of the Default colour returns early and keeps the normal palette.
void StayRowDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  if (!colourOf) return;
  QColor colour;
  switch (colourOf(index.row())) {
    case StayRowColour::Purple: colour = QColor(128, 0, 128); break;
    case StayRowColour::Red: colour = Qt::red; break;
    case StayRowColour::Grey: colour = Qt::gray; break;
    case StayRowColour::Default: return;
  }
  option->palette.setColor(QPalette::Text, colour);
  // Set along with the normal text colour so that a selected row still shows its state.
  option->palette.setColor(QPalette::HighlightedText, colour);
}

// Builds the stay list, the detail panel, the account pages and two hidden grids used for
// printing. The signals are connected once the widgets they touch exist, and a final RowChanged
// puts the buttons into the state for an empty list.
TfrmMZSF_ShowDetailBRXX00::TfrmMZSF_ShowDetailBRXX00(QWidget* parent) : TfrmOperateModel(parent) {
  setObjectName(QStringLiteral("frmMZSF_ShowDetailBRXX00"));
  setWindowTitle(QStringLiteral("显示病人详细信息"));
  resize(1100, 700);
  DBGrid1 = charges::NewListGrid(
      this, "DBGrid1",
      {ListColumn("ZYH000", "住院号"),        ListColumn("MRN000", "病案号"),        ListColumn("YBZYH0", "医保住院号"),
       ListColumn("BRXM00", "姓名"),          ListColumn("BRXB00", "性别", 40),      ListColumn("BRCSRQ", "出生年月"),
       ListColumn("RYRQ00", "入院日期"),      ListColumn("SJRYRQ", "入科日期"),      ListColumn("CYDJRQ", "出院登记日期"),
       ListColumn("DBZDJ0", "单病种登记"),    ListColumn("GSDJH0", "工伤登记号"),    ListColumn("DQBQMC", "病区名称"),
       ListColumn("RYBQMC", "入院病区"),      ListColumn("RYFBMC", "费别"),          ListColumn("YBMC00", "医保中心"),
       ListColumn("RYLB00", "入院类别"),      ListColumn("RYCWH0", "床位号"),        ListColumn("CYRQ00", "出院日期"),
       ListColumn("CYSJ00", "出院时间"),      ListColumn("RYSJ00", "入院时间"),      ListColumn("CYDJSJ", "出院登记时间"),
       ListColumn("YZCS00", "已住院次数"),    AmountColumn("YZYBJE", "医保已统筹支付"), ListColumn("BJJBIE", "保健级别"),
       ListColumn("DBZBM0", "单病种编码")});
  DBGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  DBGrid1->setToolTip(kHint);
  delegate_ = new StayRowDelegate(DBGrid1);
  // Called while the rows are painted, so it has to stay cheap: RowColour takes its three fields
  // from the rows already loaded.
  delegate_->colourOf = [this](int row) { return RowColour(row); };
  DBGrid1->setItemDelegate(delegate_);
  filter_ = new TDbGridEhFilter(DBGrid1);
  chooser_ = new TDBgridEhAgent(this);
  chooser_->Source = DBGrid1;

  cbbNB = Combo(this, "cbbNB",
                {QStringLiteral("全部"), QStringLiteral("农保"), QStringLiteral("医保"), QStringLiteral("自费")}, false);
  cbbNB->setCurrentIndex(0);
  cbShowAccounts = new QCheckBox(QStringLiteral("显示病人账目信息(&V)"), this);
  cbShowAccounts->setObjectName(QStringLiteral("cbShowAccounts"));
  btnDetail = charges::NamedButton(this, QStringLiteral("详细(&I)"), "btnDetail");
  btnPrint = charges::NamedButton(this, QStringLiteral("打印(&P)"), "btnPrint");
  btnFilter = charges::NamedButton(this, QStringLiteral("过滤(&F)"), "btnFilter");
  btnRefresh = charges::NamedButton(this, QStringLiteral("刷新(&R)"), "btnRefresh");
  btnOptions = charges::NamedButton(this, QStringLiteral("选项(&O)"), "btnOptions");
  btnExit = charges::NamedButton(this, QStringLiteral("退出(&X)"), "btnExit");
  btnReprintBASY = charges::NamedButton(this, QStringLiteral("补打病案首页"), "btnReprintBASY");
  // Tests only the first letter, so "Y" and "Yes" both show the button. RowChanged later asks
  // whether it was hidden here before enabling it.
  btnReprintBASY->setVisible(StoreParam(QStringLiteral("ZY_SFDYBASY"), QStringLiteral("N")).trimmed().startsWith('Y'));
  btnPrintYSYLK = charges::NamedButton(this, QStringLiteral("打印预收医疗款"), "btnPrintYSYLK");
  btnPrintYYFYMXZ = charges::NamedButton(this, QStringLiteral("打印医药明细账"), "btnPrintYYFYMXZ");
  std::vector<GridColumnSpec> prepaid = {ListColumn("JFRQ00", "交款日期"),       ListColumn("PJXH00", "预交金票据号", 100),
                                         ListColumn("CZYXM0", "摘  要", 100),   AmountColumn("JFJE00", "借方"),
                                         AmountColumn("DFJE00", "贷方"),         AmountColumn("YE0000", "余额")};
  dbgPrepaidLedger = charges::NewListGrid(this, "dbgPrepaidLedger", prepaid);
  dbgPrepaidLedger->hide();
  std::vector<GridColumnSpec> ledger = {ListColumn("BMBH00", "日  期", 80), ListColumn("ZAIYAO", "摘  要", 100),
                                        AmountColumn("XMHJ00", "借  方", 100), AmountColumn("YPHJ00", "贷  方", 100),
                                        AmountColumn("SFXM98", "余  额", 100)};
  for (int i = 1; i <= 40; ++i) {
    GridColumnSpec c = AmountColumn("SFXM01", "", 100);
    // The number is padded to two digits, giving SFXM01 to SFXM40. The balance column SFXM98 above
    // lies outside that run. Captions stay empty here, since PrintChargeLedger sets them from the
    // ledger it has read.
    c.field = QStringLiteral("SFXM%1").arg(i, 2, 10, QLatin1Char('0'));
    ledger.push_back(c);
  }
  // The date and summary columns are text; all the others are amounts and get thousands separators
  // with two decimals, so 1234.5 prints as 1,234.50.
  for (GridColumnSpec& c : ledger)
    if (c.field != QLatin1String("BMBH00") && c.field != QLatin1String("ZAIYAO")) c.displayFormat = QStringLiteral("#,##0.00");
  dbgChargeLedger = charges::NewListGrid(this, "dbgChargeLedger", ledger);
  dbgChargeLedger->hide();
  btnDownload = charges::NamedButton(this, QStringLiteral("收费明细下载"), "btnDownload");
  btnEstimate = charges::NamedButton(this, QStringLiteral("住院测算"), "btnEstimate");
  btnEstimateReversal = charges::NamedButton(this, QStringLiteral("费用测算冲销"), "btnEstimateReversal");
  btnSendBASY = charges::NamedButton(this, QStringLiteral("传送病案首页"), "btnSendBASY");
  btnSendAllBASY = charges::NamedButton(this, QStringLiteral("一键发送病案首页"), "btnSendAllBASY");
  btnReverseBASY = charges::NamedButton(this, QStringLiteral("病案首页冲销"), "btnReverseBASY");
  BTDBZDJ = charges::NamedButton(this, QStringLiteral("单病种登记"), "BTDBZDJ");
  BTDBZQX = charges::NamedButton(this, QStringLiteral("单病种取消"), "BTDBZQX");
  // The caption set here is also the mode switch: RowChanged and both click handlers compare the
  // button text to choose between work injury and single disease. Changing the wording means
  // changing those comparisons as well.
  if (StoreParam(QStringLiteral("ZY_SFXMYBJK"), QStringLiteral("N")).trimmed() == QLatin1String("Y")) {
    BTDBZDJ->setText(QStringLiteral("工伤登记"));
    BTDBZQX->setText(QStringLiteral("工伤取消"));
  }
  lblHint = new QLabel(kHint, this);

  // The detail panel follows the current row.
  auto* detail = new QGridLayout;
  const std::pair<const char*, const char*> fields[] = {
      {"联系人姓名", "BRLXXM"}, {"关系", "BRLXGX"},     {"联系地址", "BRLXDZ"}, {"联系电话", "BRLXDH"},
      {"国籍", "BRGJ00"},       {"家庭地址", "BRJTDZ"}, {"特约单位", "TYDWMC"}, {"电话号码", "BRDH00"},
      {"健康状况", "BRJKQK"},   {"病人类型", "BRLX00"}, {"职业", "BRZY00"},     {"职退情况", "BRZTQK"},
      {"婚姻状况", "BRHYZK"},   {"地域范围", "BRDYFW"}, {"血型", "BRXX00"},     {"民族", "BRMZ00"},
      {"证件编号", "BRZJBH"},   {"证件类型", "BRZJLX"}, {"病人姓名", "BRXM00"}, {"医保ID", "YBID00"},
      {"医保卡号", "YBKH00"},   {"医保中心", "YBMC00"}, {"门诊号", "BRBLH0"},   {"病案号", "MRN000"},
      {"入院诊断", "RYZDMC"},   {"治疗类别", "ZLLB00"}, {"入院途径", "RYTJ00"}, {"病种名称", "DBZMC0"},
      {"病种登记", "DBZDJ0"},   {"住院号", "ZYH000"},   {"病种定额", "DBZDE0"}, {"病种编码", "DBZBM0"}};
  int i = 0;
  for (const auto& [caption, field] : fields) {
    // DetailEdit also records the pair for RowChanged, so a new entry in the table above is enough
    // to have it follow the current row. Four pairs go in a row: entry 5 lands in row 1 at column
    // 2.
    QLineEdit* e = DetailEdit(field);
    detail->addWidget(BuddyLabel(this, QString::fromUtf8(caption), e), i / 4, (i % 4) * 2);
    detail->addWidget(e, i / 4, (i % 4) * 2 + 1);
    ++i;
  }

  const auto pageGrid = [this](const char* name, std::vector<GridColumnSpec> columns) {
    return charges::NewListGrid(this, name, std::move(columns));
  };
  dbgAccounts = pageGrid("dbgAccounts",
                         {ListColumn("BRXM00", "病人姓名"), ListColumn("JFLBMC", "账户名称", 100),
                          AmountColumn("ZYE000", "总余额"), AmountColumn("XJYE00", "现金余额"),
                          AmountColumn("ZZYE00", "转账余额"), AmountColumn("YXQFJE", "允许欠费金额"),
                          AmountColumn("BJJE00", "报警金额"), AmountColumn("TYJE00", "停用金额"),
                          ListColumn("KHRQ00", "开户日期"), ListColumn("KHSJ00", "开户时间"),
                          ListColumn("CZYXM0", "操作员")});
  dbgPayments = pageGrid("dbgPayments",
                         {ListColumn("JFLBMC", "账户名称", 100), ListColumn("JFBZMC", "标志", 50),
                          ListColumn("DJH000", "单据号"), ListColumn("ZFFSMC", "支付方式"),
                          AmountColumn("JFJE00", "交费金额"), AmountColumn("BRYE00", "病人余额"),
                          ListColumn("JFRQ00", "交费日期"), ListColumn("JFSJ00", "交费时间"),
                          ListColumn("CZYXM0", "操作员"), ListColumn("ZPH000", "支票号"),
                          ListColumn("ZPKHYH", "支票开户银行"), ListColumn("ZPDWMC", "支票单位名称")});
  dbgDocuments = pageGrid("dbgDocuments",
                          {ListColumn("ZYZHMC", "账户名称", 100), ListColumn("ZYH000", "住院号"),
                           ListColumn("DJH000", "单据号"), AmountColumn("HJJE00", "合计金额"),
                           AmountColumn("ZFJE00", "现金支付"), AmountColumn("JZJE00", "记账金额"),
                           AmountColumn("GFJE00", "其它支付"), AmountColumn("BRYE00", "病人余额"),
                           ListColumn("CZYXM0", "操作员"), ListColumn("CZRQ00", "操作日期"),
                           ListColumn("CZSJ00", "操作时间"), ListColumn("CXDJH0", "冲销单号"),
                           ListColumn("CXPJR0", "冲销批准人"), ListColumn("CXYY00", "冲销原因")});
  dbgLines = pageGrid("dbgLines",
                      {ListColumn("DJH000", "单据号"), ListColumn("XMMC00", "名称", 140), ListColumn("XMGG00", "规格"),
                       ListColumn("XMDW00", "单位", 50), AmountColumn("XMDJ00", "单价"), ListColumn("XMSL00", "数量", 60),
                       AmountColumn("HJJE00", "合计金额"), AmountColumn("ZFJE00", "现金支付"),
                       AmountColumn("JMJE00", "减免金额"), AmountColumn("JZJE00", "记账金额"),
                       AmountColumn("GFJE00", "其它支付"), ListColumn("JMSHR0", "减免审核人"),
                       ListColumn("JMYY00", "减免原因", 120)});
  dbgStays = pageGrid("dbgStays",
                      {ListColumn("ZYH000", "住院号"), ListColumn("XM0000", "姓名"), ListColumn("RYRQ00", "入院日期"),
                       ListColumn("RYSJ00", "入院时间"), ListColumn("DQBQMC", "病区名称", 100),
                       ListColumn("RCYFH0", "床号"), ListColumn("CYRQ00", "出院日期"), ListColumn("CYSJ00", "出院时间"),
                       ListColumn("BRRYCS", "入院次数")});
  pcAccounts = new QTabWidget(this);
  pcAccounts->setObjectName(QStringLiteral("pcAccounts"));
  pcAccounts->addTab(dbgAccounts, QStringLiteral("病人账户信息(&Z) "));
  pcAccounts->addTab(dbgPayments, QStringLiteral("病人交费信息(&G) "));
  auto* charges = new QWidget(this);
  auto* chargesLayout = new QVBoxLayout(charges);
  chargesLayout->setContentsMargins(0, 0, 0, 0);
  chargesLayout->addWidget(dbgDocuments, 1);
  chargesLayout->addWidget(dbgLines, 1);
  pcAccounts->addTab(charges, QStringLiteral("病人费用信息(&F) "));
  pcAccounts->addTab(dbgStays, QStringLiteral("病人住院信息(&Z) "));
  pcAccounts->setVisible(false);

  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("病人类别"), this));
  top->addWidget(cbbNB);
  top->addWidget(cbShowAccounts);
  top->addStretch();
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {btnDetail, btnPrint, btnFilter, btnRefresh, btnOptions, btnReprintBASY, btnPrintYSYLK,
                         btnPrintYYFYMXZ})
    buttons->addWidget(b);
  auto* exchanges = new QHBoxLayout;
  for (QPushButton* b : {btnSendBASY, btnSendAllBASY, btnReverseBASY, btnDownload, btnEstimate, btnEstimateReversal,
                         BTDBZDJ, BTDBZQX})
    exchanges->addWidget(b);
  exchanges->addStretch();
  buttons->addStretch();
  buttons->addWidget(btnExit);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(exchanges);
  layout->addWidget(DBGrid1, 3);
  layout->addLayout(detail);
  layout->addWidget(pcAccounts, 2);
  layout->addWidget(lblHint);
  layout->addLayout(buttons);

  connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { RowChanged(); });
  // A query swaps the rows underneath the current position, so the panel and buttons are refreshed
  // on that signal too and not just when the cashier moves to another row.
  connect(DBGrid1->gridModel(), &GridModel::rowsReplaced, this, [this] { RowChanged(); });
  connect(dbgDocuments->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { DocumentChanged(); });
  connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] {
    // A double click bypasses the button, so its enabled state is checked here to keep both ways
    // under the same condition.
    if (btnDetail->isEnabled()) OpenPatientDetail();
  });
  connect(cbShowAccounts, &QCheckBox::toggled, this, [this](bool on) {
    // The pages are loaded when they are switched on; while they are hidden, RowChanged skips
    // their queries and moving through the list stays quick.
    pcAccounts->setVisible(on);
    if (on) OpenAccountPages();
  });
  connect(cbbNB, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int i) { KindChanged(i); });
  connect(btnDetail, &QPushButton::clicked, this, [this] { OpenPatientDetail(); });
  connect(btnFilter, &QPushButton::clicked, this, [this] { filter_->ShowFilterDialog(); });
  // Clears the filter on the rows already loaded; it does not query the database again.
  connect(btnRefresh, &QPushButton::clicked, this, [this] { filter_->ClearFilter(); });
  connect(btnOptions, &QPushButton::clicked, this, [this] {
    chooser_->AgentCreate();
    chooser_->ShowOptions();
  });
  connect(btnPrint, &QPushButton::clicked, this,
          [this] { printing::PrintGrid(DBGrid1, QStringLiteral("病人信息清单"), {}, {}, {}, {}, {}); });
  connect(btnPrintYSYLK, &QPushButton::clicked, this, [this] { PrintPrepaidLedger(); });
  connect(btnPrintYYFYMXZ, &QPushButton::clicked, this, [this] { PrintChargeLedger(); });
  connect(btnReprintBASY, &QPushButton::clicked, this, [this] {
    ReprintFrontPage();
  });
  connect(btnSendBASY, &QPushButton::clicked, this, [this] { SendFrontPages(); });
  connect(btnSendAllBASY, &QPushButton::clicked, this, [this] { SendAllFrontPages(); });
  connect(btnReverseBASY, &QPushButton::clicked, this, [this] { ReverseFrontPage(); });
  connect(btnDownload, &QPushButton::clicked, this, [this] { DownloadCharges(); });
  connect(btnEstimate, &QPushButton::clicked, this, [this] { EstimateCost(); });
  connect(btnEstimateReversal, &QPushButton::clicked, this, [this] { ReverseEstimate(); });
  connect(BTDBZDJ, &QPushButton::clicked, this, [this] {
    if (BTDBZDJ->text() == QStringLiteral("工伤登记")) ExchangeWorkInjury(QStringLiteral("1"));
    else ExchangeSingleDisease(QStringLiteral("zydbzdj"), ListValue(DBGrid1, QStringLiteral("ZYID00")).toLongLong());
  });
  connect(BTDBZQX, &QPushButton::clicked, this, [this] {
    if (BTDBZQX->text() == QStringLiteral("工伤取消")) ExchangeWorkInjury(QStringLiteral("0"));
    else ExchangeSingleDisease(QStringLiteral("zydbzcx"), ListValue(DBGrid1, QStringLiteral("ZYID00")).toLongLong());
  });
  connect(btnExit, &QPushButton::clicked, this, &QWidget::close);
  // No row signal has come yet, so this call sets the first state of the buttons and the panel.
  RowChanged();
}

TfrmMZSF_ShowDetailBRXX00::~TfrmMZSF_ShowDetailBRXX00() { filter_->ClearFilter(); }

// Names the edit "dbe" plus the field, such as "dbeBRXM00", and adds it to detail_, the list
// RowChanged walks. The field text must be a column of the stay rows, DBZDE0 excepted, which
// RowChanged fills from a function.
QLineEdit* TfrmMZSF_ShowDetailBRXX00::DetailEdit(const char* field) {
  QLineEdit* e = ReadOnlyLineEdit(this, (std::string("dbe") + field).c_str());
  detail_.push_back({QString::fromLatin1(field), e});
  return e;
}

// Keeps the condition for KindChanged before it queries. False means a database error or, on the
// first search, no rows, and in that second case the window has closed itself. After a change of
// kind an empty list is a valid answer.
bool TfrmMZSF_ShowDetailBRXX00::QueryPatients(const PatientCondition& condition) {
  LastCondition = condition;
  GridRowSet rows;
  try {
    rows = QueryPatientRows(HisDb(), condition, InsuranceKindFilterText);
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("错误"), QStringLiteral("查询病人信息出错."), e.text());
    return false;
  }
  const int f = rows.fieldIndex(QStringLiteral("CYRQ00"));
  // Taken from the first row only. On a first search with rows but no discharge date there,
  // today's server date in the same eight-digit form stands in below.
  BASYDischargeDate = rows.rowCount() > 0 && f >= 0 ? rows.text(0, f).trimmed() : QString();
  // Noted before the rows are moved into the grid, after which rows can no longer be asked.
  const bool empty = rows.rowCount() == 0;
  charges::SetListRows(DBGrid1, std::move(rows));
  // KindChanged sets "1", so choosing a kind without patients leaves an empty list on screen where
  // the cashier can pick another kind.
  if (ConditionRequery != QLatin1String("1")) {
    if (empty) {
      ShowCaptionedBox(QStringLiteral("记录未找到"), QStringLiteral("系统查找不到满足条件的记录,请重新输入条件进行查询！"),
                       BoxInfo);
      close();
      return false;
    }
    if (BASYDischargeDate.isEmpty()) BASYDischargeDate = charges::ServerToday().toString(QStringLiteral("yyyyMMdd"));
  }
  return true;
}

// The whole list is replaced by what is read for this one stay, so it shows the stored state after
// an exchange. LastCondition is not touched, and choosing a kind runs the original search again.
void TfrmMZSF_ShowDetailBRXX00::RequeryStay(qint64 stay) {
  try {
    charges::SetListRows(DBGrid1, QueryStayRow(HisDb(), stay));
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("错误"), QStringLiteral("查询病人信息出错."), e.text());
  }
}

StayRowColour TfrmMZSF_ShowDetailBRXX00::RowColour(int row) const {
  const auto value = [&](const char* field) {
    return charges::ListValueAt(DBGrid1, row, QString::fromLatin1(field)).toString();
  };
  return RowColourOf(value("FBBH00"), value("BAFSBZ"), value("ZDLRBZ"));
}

// The filter text and the requery mark must both be set before the query: the first limits the
// rows, the second keeps an empty result from closing the window. The mark is not reset
// afterwards.
void TfrmMZSF_ShowDetailBRXX00::KindChanged(int index) {
  InsuranceKindFilterText = InsuranceKindFilter(index);
  ConditionRequery = QStringLiteral("1");
  QueryPatients(LastCondition);
}

// The one place where the state of the buttons is worked out from the current row. It runs for an
// empty list as well, where any is false and switches them off.
void TfrmMZSF_ShowDetailBRXX00::RowChanged() {
  const bool any = charges::ListRowCount(DBGrid1) > 0;
  const qint64 stay = ListValue(DBGrid1, QStringLiteral("ZYID00")).toLongLong();
  // Cleared first, so that a failed read or an empty list doesn't leave the flag of the previous
  // patient in force.
  DBZInterfaceFlag.clear();
  QString quota;
  if (any) {
    try {
      DBZInterfaceFlag = GetDBZInterfaceFlag(HisDb(), stay);
      // The quota text is read for the current row only, not for every row listed.
      quota = CutToGbkBytes(callFunction(HisDb(), QStringLiteral("SF_ZY_GETDBZXX"), {stay, QStringLiteral("1")})
                                .toString()
                                .trimmed(),
                            50);
    } catch (const DbError& e) {
      ShowDbError(QStringLiteral("错误"), QStringLiteral("查询病人信息出错."), e.text());
    }
  }
  // The quota is the one field not taken from the row; it comes from the function result read
  // above and is empty if that read failed.
  for (const auto& [field, edit] : detail_)
    edit->setText(field == QLatin1String("DBZDE0") ? quota : ListValue(DBGrid1, field).toString());
  for (QPushButton* b : {btnDetail, btnPrint, btnFilter, btnRefresh, btnOptions}) b->setEnabled(any);
  // isHidden is true only for a button hidden explicitly. isVisible would not do, as it is false
  // for every child while the window has not been shown, which is the case when the constructor
  // calls this.
  btnReprintBASY->setEnabled(any && !btnReprintBASY->isHidden());
  // Both ledgers are offered only for a stay in state "4".
  const bool settled = any && ListValue(DBGrid1, QStringLiteral("BRZT00")).toString().trimmed() == QLatin1String("4");
  btnPrintYSYLK->setEnabled(settled);
  for (QPushButton* b : {btnDownload, btnEstimate, btnEstimateReversal}) b->setEnabled(any);
  const bool insured = any && ListValue(DBGrid1, QStringLiteral("FBBH00")).toString().trimmed() == QLatin1String("3");
  const bool selfPayPages = StoreParam(QStringLiteral("ZY_ZFBRFSBASY"), QStringLiteral("N")).trimmed() == QLatin1String("Y") &&
                            ListValue(DBGrid1, QStringLiteral("FBBH00")).toString().trimmed() == QLatin1String("1");
  // Fee class "3" may always send its front page, class "1" only where the parameter is "Y"; other
  // classes can't.
  btnSendBASY->setEnabled(any && (selfPayPages || insured));
  btnSendAllBASY->setEnabled(any);
  btnReverseBASY->setEnabled(any && ListValue(DBGrid1, QStringLiteral("BAFSBZ")).toString().trimmed() == QLatin1String("1"));
  const bool workInjury = BTDBZDJ->text() == QStringLiteral("工伤登记");
  for (QPushButton* b : {BTDBZDJ, BTDBZQX})
    b->setEnabled(workInjury ? insured : any && DBZInterfaceFlag != QLatin1String("-1"));
  btnPrintYYFYMXZ->setEnabled(settled);
  if (cbShowAccounts->isChecked()) OpenAccountPages();
}

// Keyed by the patient and not by the stay, so the pages cover whatever belongs to the patient
// across admissions.
void TfrmMZSF_ShowDetailBRXX00::OpenAccountPages() {
  const qint64 patient = ListValue(DBGrid1, QStringLiteral("BRID00")).toLongLong();
  try {
    charges::SetListRows(dbgAccounts, PatientAccountRows(HisDb(), patient));
    charges::SetListRows(dbgPayments, PatientPaymentRows(HisDb(), patient));
    charges::SetListRows(dbgDocuments, PatientChargeDocumentRows(HisDb(), patient));
    charges::SetListRows(dbgStays, PatientStayRows(HisDb(), patient));
    // Called directly so that the lines match the documents just loaded, even if the replacement
    // brought no change of the current row.
    DocumentChanged();
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("错误"), QStringLiteral("查询病人账目信息出错."), e.text());
  }
}

void TfrmMZSF_ShowDetailBRXX00::DocumentChanged() {
  const qint64 document = ListValue(dbgDocuments, QStringLiteral("DJH000")).toLongLong();
  try {
    charges::SetListRows(dbgLines, ChargeDocumentLineRows(HisDb(), document));
  } catch (const DbError& e) {
    // The lines of the document shown before are removed on failure; left in place they would
    // appear to belong to the newly chosen one.
    charges::ClearListRows(dbgLines);
    ShowDbError(QStringLiteral("错误"), QStringLiteral("查询病人账目信息出错."), e.text());
  }
}

// Knows the other window only by names: the edits are found by object name, and one that is absent
// is skipped. Null means an empty list or a form that could not be created.
QWidget* TfrmMZSF_ShowDetailBRXX00::OpenPatientDetail() {
  if (charges::ListRowCount(DBGrid1) == 0) return nullptr;
  QWidget* w = CreateRegisteredForm(QString::fromLatin1(kPatientDetailForm));
  if (!w) return nullptr;
  const std::pair<const char*, QString> edits[] = {
      {"edBRXM00", ListValue(DBGrid1, QStringLiteral("BRXM00")).toString()},
      {"edBRXB00", ListValue(DBGrid1, QStringLiteral("BRXB00")).toString()},
      {"edMRN000", ListValue(DBGrid1, QStringLiteral("MRN000")).toString()},
      {"edBRCSRQ", FormatDateCn(ListValue(DBGrid1, QStringLiteral("BRCSRQ")).toString())}};
  for (const auto& [name, value] : edits)
    if (auto* e = w->findChild<QLineEdit*>(QString::fromLatin1(name))) e->setText(value);
  // Set before LoadBR is invoked, so the stay number is already there while the patient is being
  // loaded.
  w->setProperty("ZYID00", ListValue(DBGrid1, QStringLiteral("ZYID00")).toLongLong());
  // The call goes by name through Qt's meta-object system, so LoadBR must be invokable and take a
  // double, or it is not called at all. A double holds whole numbers exactly up to 2^53. The
  // direct connection finishes the load before the window is shown.
  QMetaObject::invokeMethod(w, "LoadBR", Qt::DirectConnection,
                            Q_ARG(double, double(ListValue(DBGrid1, QStringLiteral("BRID00")).toLongLong())));
  ShowChildForm(w);
  return w;
}

}  // namespace his::settlement

namespace his::settlement {

// Shared by both ledgers and by the template print. The values come from the current row at the
// time of the call, so it has to be the stay the ledger was read for.
QString TfrmMZSF_ShowDetailBRXX00::LedgerSubtitle() const {
  const auto v = [this](const char* field) { return ListValue(DBGrid1, QString::fromLatin1(field)).toString().trimmed(); };
  return QStringLiteral("姓名：") + v("BRXM00") + QStringLiteral("  住院号：") + v("ZYH000") + QStringLiteral(" ") +
         v("DQBQMC") + v("RYCWH0") + QStringLiteral("床") + QStringLiteral("   住院起止日期:") + v("RYRQ00") +
         QStringLiteral("--") + v("CYRQ00") + QStringLiteral("    金额单位：元");
}

// Returns the reason for a failed template print, already shown to the cashier. An empty text also
// comes back for an empty list and for the route without a template, so it does not prove that
// something was printed.
QString TfrmMZSF_ShowDetailBRXX00::ReprintFrontPage() {
  if (charges::ListRowCount(DBGrid1) == 0) return {};
  const qint64 stay = ListValue(DBGrid1, QStringLiteral("ZYID00")).toLongLong();
  if (Params().ParamPRINTBASYZDY == 0) {
    PrintBASYPatientInfo(stay);
    return {};
  }
  QString why;
  try {
    why = printing::PrintBASYByTemplate(HisDb(), stay);
  } catch (const DbError& e) {
    // A database error joins the same path as a reason returned by the template print, and one box
    // below shows either.
    why = e.text();
  }
  if (!why.isEmpty()) ShowCaptionedBox(QStringLiteral("提示"), why, BoxWarning);
  return why;
}

bool TfrmMZSF_ShowDetailBRXX00::PrintPrepaidLedger() {
  if (charges::ListRowCount(DBGrid1) == 0) return false;
  StayLedger ledger;
  try {
    ledger = ReadPrepaidLedger(HisDb(), ListValue(DBGrid1, QStringLiteral("ZYID00")).toLongLong());
  } catch (const DbError& e) {
    ShowMessageDialog(QStringLiteral("生成病人预收医疗款明细数据失败!"), e.text());
    return false;
  }
  // The read can fail without an exception: a user message in the result means there is no ledger
  // to print, and the system message goes along as the detail.
  if (!ledger.userMessage.isEmpty()) {
    ShowMessageDialog(QStringLiteral("生成病人预收医疗款明细数据失败!"), ledger.userMessage, ledger.systemMessage);
    return false;
  }
  // The hidden grid serves only as the source for PrintGrid, which takes its columns and rows from
  // a grid.
  charges::SetListRows(dbgPrepaidLedger, std::move(ledger.rows));
  printing::PrintGrid(dbgPrepaidLedger, Session().HospitalShortName + QStringLiteral("预收医疗款明细账"),
                      LedgerSubtitle(), {}, {}, {}, {});
  return true;
}

// Prints through a template when the parameter is 1 or more, otherwise through the hidden grid.
// The choice is made before reading because ReadChargeLedger is told of it, and the template route
// then works from the batch instead of the rows.
bool TfrmMZSF_ShowDetailBRXX00::PrintChargeLedger() {
  if (charges::ListRowCount(DBGrid1) == 0) return false;
  StayLedger ledger;
  const bool byTemplate = Params().ParamPRINTYYFYMXZZDY >= 1;
  try {
    ledger = ReadChargeLedger(HisDb(), ListValue(DBGrid1, QStringLiteral("ZYID00")).toLongLong(), byTemplate);
  } catch (const DbError& e) {
    ShowMessageDialog(QStringLiteral("生成病人医院费用明细账数据失败!"), e.text());
    return false;
  }
  if (!ledger.userMessage.isEmpty()) {
    ShowMessageDialog(QStringLiteral("生成病人医院费用明细账数据失败!"), ledger.userMessage, ledger.systemMessage);
    return false;
  }
  if (byTemplate) {
    QString why;
    try {
      why = printing::PrintYYFYMXZByTemplate(HisDb(), LedgerSubtitle(), ledger.batch);
      // Must come after the print, which is given the same batch to work from.
      DropChargeLedger(HisDb(), ledger.batch);
    } catch (const DbError& e) {
      why = e.text();
    }
    if (!why.isEmpty()) ShowCaptionedBox(QStringLiteral("提示"), why, BoxWarning);
    return why.isEmpty();
  }
  GridModel* model = dbgChargeLedger->gridModel();
  std::vector<GridColumnSpec> columns = model->columns();
  for (GridColumnSpec& c : columns) {
    // Leaves the date, summary, totals and the balance SFXM98 as they are. Of the numbered
    // columns, those with a caption in this ledger are shown and the rest hidden; visibility is
    // set both ways each time, so a column hidden for one patient can return for the next.
    if (!c.field.startsWith(QLatin1String("SFXM")) || c.field == QLatin1String("SFXM98")) continue;
    c.caption = ledger.captions.value(c.field);
    c.visible = !c.caption.isEmpty();
  }
  model->setColumns(std::move(columns));
  charges::SetListRows(dbgChargeLedger, std::move(ledger.rows));
  printing::PrintGrid(dbgChargeLedger, Session().HospitalShortName + QStringLiteral("病人医院费用明细账"),
                      LedgerSubtitle(), {}, {}, {}, {});
  return true;
}

}  // namespace his::settlement
