/*
 * Keeps the approval rows in rows_ and mirrors them in a grid model under the same row numbers;
 * rows_ is what gets checked, saved and voided, and the model only shows it. RefreshList replaces
 * rows_ from the database. Typed cells come back through itemChanged and CellEdited, while the
 * item cell is filled by a separate lookup edit laid over the grid. SetEditState ties the state
 * name to the buttons and the grid's edit triggers. Adding needs a chosen patient in patient_,
 * which any change of the name or number edit empties again.
 */
#include "insurance/approval_register_form.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include "core/db/money.h"
#include "core/messages/messages.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"
#include "core/session/sql_routines.h"
#include "core/widgets/column_chooser.h"
#include "core/widgets/grid_filter.h"
#include "core/widgets/grid_layouts.h"
#include "core/widgets/lookup_edit.h"
#include "core/widgets/picker_keys.h"
#include "insurance/approval_editor_form.h"
#include "insurance/approval_patient_picker_form.h"
#include "insurance/devices/card_reading_service.h"
#include "printing/print_grid_form.h"

namespace his::insurance {

namespace {

// Decides how a cell may be changed. Shown cells are read-only, a Lookup cell is filled only
// through the lookup edit, and the other kinds are typed in place with an editor from
// CellDelegate.
enum class CellKind { Shown, Lookup, Text, Number, Date, Time };

// The member pointer ties a grid column to its ApprovalRow field, so display and write-back both
// go through this one table and need no code per column.
struct Column {
  const char* field;
  const char* caption;
  bool visible;
  CellKind kind;
  QString ApprovalRow::*value;
};
// The position in this table is the model's column number, for hidden columns too. Moving an entry
// moves its column everywhere, so code looks columns up with ColumnOf instead of fixed numbers.
const Column kColumns[] = {
    {"MZZYBZ", "类别", false, CellKind::Shown, &ApprovalRow::MZZYBZ},
    {"BRXM00", "姓名", true, CellKind::Shown, &ApprovalRow::BRXM00},
    {"BRBLH0", "病历号", false, CellKind::Shown, &ApprovalRow::BRBLH0},
    {"FBMC00", "费别", true, CellKind::Shown, &ApprovalRow::FBMC00},
    {"BRNL00", "年龄", true, CellKind::Shown, &ApprovalRow::BRNL00},
    {"ZYH000", "住院号", true, CellKind::Shown, &ApprovalRow::ZYH000},
    {"XMMC00", "项目名称", true, CellKind::Lookup, &ApprovalRow::XMMC00},
    {"SPSL00", "数量", true, CellKind::Number, &ApprovalRow::SPSL00},
    {"SPJE00", "审批单价", true, CellKind::Number, &ApprovalRow::SPJE00},
    {"BZ0000", "备注", true, CellKind::Text, &ApprovalRow::BZ0000},
    {"KSSYRQ", "起日期", true, CellKind::Date, &ApprovalRow::KSSYRQ},
    {"KSSYSJ", "起时间", true, CellKind::Time, &ApprovalRow::KSSYSJ},
    {"JSSYRQ", "止日期", true, CellKind::Date, &ApprovalRow::JSSYRQ},
    {"JSSYSJ", "止时间", true, CellKind::Time, &ApprovalRow::JSSYSJ},
    {"SPJG00", "结果", true, CellKind::Shown, &ApprovalRow::SPJG00},
    {"BMMC00", "审批部门", true, CellKind::Shown, &ApprovalRow::BMMC00},
    {"SPRXM0", "审批人", true, CellKind::Shown, &ApprovalRow::SPRXM0},
    {"SPRQ00", "审批日期", true, CellKind::Shown, &ApprovalRow::SPRQ00},
    {"SPSJ00", "审批时间", true, CellKind::Shown, &ApprovalRow::SPSJ00},
    {"ZFRQ00", "作废日期", true, CellKind::Shown, &ApprovalRow::ZFRQ00},
    {"ZFSJ00", "作废时间", true, CellKind::Shown, &ApprovalRow::ZFSJ00},
    {"ZFRXM0", "作废人", true, CellKind::Shown, &ApprovalRow::ZFRXM0},
};
constexpr int kColumnCount = int(std::size(kColumns));

// Lookup counts as not typed: its cell must not open a plain editor, since an item also brings an
// id and a price.
bool Typed(CellKind k) { return k != CellKind::Shown && k != CellKind::Lookup; }

// Turns the codes of two columns into words and passes every other value through, unknown codes
// included. Both columns are read-only, so the words never travel back into the row in place of
// the codes.
QString Shown(const Column& c, const ApprovalRow& r) {
  const QString v = r.*c.value;
  if (c.value == &ApprovalRow::SPJG00) return v == QLatin1String("1") ? QStringLiteral("通过") : v == QLatin1String("0") ? QStringLiteral("不通过") : v;
  if (c.value == &ApprovalRow::MZZYBZ) return v == QLatin1String("1") ? QStringLiteral("住院") : v == QLatin1String("0") ? QStringLiteral("门诊") : v;
  return v;
}

// The grid's editors: the date and time masks of the approval's period,
// numbers only in the quantity and amount.
class CellDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // The view owns the returned editor through its parent. The column number picks the kind
  // straight from kColumns, which works because the model has the same column order.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    auto* e = new QLineEdit(parent);
    switch (kColumns[index.column()].kind) {
      // In the mask a 9 demands a digit, the points are fixed, and the part after the semicolon
      // makes a space the blank character. The result has the yyyy.MM.dd shape that AppendRow
      // writes.
      case CellKind::Date: e->setInputMask(QStringLiteral("9999.99.99; ")); break;
      // The leading 0 makes the first hour digit optional, while the other five digits are
      // required.
      case CellKind::Time: e->setInputMask(QStringLiteral("09:99:99; ")); break;
      case CellKind::Number:
        // Up to ten digits and up to four decimals: 12.5 passes, -1 and 1.23456 cannot be typed.
        // Empty text also matches, so a cell can be cleared.
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,10}(\\.\\d{0,4})?")), e));
        break;
      default: break;
    }
    Q_UNUSED(option);
    return e;
  }
};

}  // namespace

// Builds the whole window in code but reads no approvals: the list stays empty until the first
// RefreshList.
TFrmZYSF_BRSFXMSP::TFrmZYSF_BRSFXMSP(QWidget* parent) : TfrmOperateModel(parent) {
  setObjectName(QStringLiteral("FrmZYSF_BRSFXMSP"));
  setWindowTitle(QStringLiteral("病人收费项目审批"));
  // The form deletes itself when closed, so it must be created with new, and a pointer to it is
  // dead after the close.
  setAttribute(Qt::WA_DeleteOnClose);

  auto* tools = new QHBoxLayout;
  const std::pair<QPushButton**, const char*> buttons[] = {
      {&btnReadCard, "读卡(&R)"}, {&btnAdd, "增加(&A)"},  {&btnEdit, "修改(&E)"},    {&btnCancel, "取消(&C)"},
      {&btnSave, "保存(&S)"},     {&btnVoid, "作废(&D)"}, {&btnFind, "查找(&L)"},    {&btnRefresh, "刷新(&R)"},
      {&btnOptions, "选项(&O)"},  {&btnPrint, "打印(&P)"}, {&btnExit, "退出(&X)"},
  };
  // Each entry holds the address of a button member, so the loop both creates the button and fills
  // the member. Auto-default is off so that no button becomes a dialog's default and answers
  // Enter, which this form uses to move between fields.
  for (const auto& [button, caption] : buttons) {
    *button = new QPushButton(QString::fromUtf8(caption), this);
    (*button)->setAutoDefault(false);
    tools->addWidget(*button);
  }
  tools->addStretch();

  UMEdtBRXM = new QLineEdit(this);
  UMEdtBRXM->setObjectName(QStringLiteral("UMEdtBRXM"));
  UMEdtZYH = new QLineEdit(this);
  UMEdtZYH->setObjectName(QStringLiteral("UMEdtZYH"));
  SpeedButton1 = new QPushButton(QStringLiteral("..."), this);
  SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
  // A wide range to start with; adding for a patient found by the edits, or reading a card, moves
  // the start to the admission day.
  DTPFrom = new QDateEdit(QDate(2001, 8, 28), this);
  DTPEnd = new QDateEdit(QDate::currentDate(), this);
  for (QDateEdit* d : {DTPFrom, DTPEnd}) {
    d->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
    d->setCalendarPopup(true);
  }
  ChBSFGQ = new QCheckBox(QStringLiteral("含过期"), this);
  ChBSFGQ->setChecked(true);
  ChBSFBHZF = new QCheckBox(QStringLiteral("含作废"), this);
  auto* head = new QHBoxLayout;
  head->addWidget(new QLabel(QStringLiteral("病人姓名"), this));
  head->addWidget(UMEdtBRXM);
  head->addWidget(new QLabel(QStringLiteral("住院号"), this));
  head->addWidget(UMEdtZYH);
  head->addWidget(SpeedButton1);
  head->addWidget(new QLabel(QStringLiteral("审批日期"), this));
  head->addWidget(DTPFrom);
  head->addWidget(new QLabel(QStringLiteral("至"), this));
  head->addWidget(DTPEnd);
  head->addWidget(ChBSFGQ);
  head->addWidget(ChBSFBHZF);
  head->addStretch();

  model = new QStandardItemModel(0, kColumnCount, this);
  for (int c = 0; c < kColumnCount; ++c) {
    model->setHeaderData(c, Qt::Horizontal, QString::fromUtf8(kColumns[c].caption));
    // The header carries the field name beside the caption, under a role of its own, so a column
    // can be identified without its display text.
    model->setHeaderData(c, Qt::Horizontal, QString::fromLatin1(kColumns[c].field), GridFieldNameRole);
  }
  DBGridEh2 = new QTableView(this);
  DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
  DBGridEh2->setModel(model);
  DBGridEh2->setItemDelegate(new CellDelegate(DBGridEh2));
  DBGridEh2->setSelectionMode(QAbstractItemView::SingleSelection);
  DBGridEh2->verticalHeader()->hide();
  // Hidden columns stay in the model, which keeps view, model and kColumns numbering equal.
  for (int c = 0; c < kColumnCount; ++c) DBGridEh2->setColumnHidden(c, !kColumns[c].visible);
  // The filter sees a key before the table does, which lets Enter walk the fields and a typed
  // letter open the item lookup.
  DBGridEh2->installEventFilter(this);
  lblFooter = new QLabel(this);
  lblFooter->setObjectName(QStringLiteral("lblFooter"));
  GridFilter = new TDbGridEhFilter(DBGridEh2);
  GridAgent = new TDBgridEhAgent(this);
  GridAgent->Source = DBGridEh2;

  // A child of the viewport, not of the table, so the rectangle from visualRect can be used as its
  // geometry without conversion.
  IEdtXMMC = new TInputEditBDE(DBGridEh2->viewport());
  IEdtXMMC->setObjectName(QStringLiteral("IEdtXMMC"));
  {
    // Four texts describe each field: name, caption, width and whether it is shown. The order
    // matters, because FinishItemLookup reads the result by position: 0 is the item name, 4 the
    // price and 7 the item id.
    const char* const fields[][4] = {
        {"XMMC00", "项目名称", "200", "是"}, {"BH0000", "编码", "80", "是"},  {"XMGG00", "规格", "80", "是"},
        {"DW0000", "单位", "50", "是"},      {"SFJE00", "单价", "60", "是"},  {"PYSM00", "拼音", "60", "是"},
        {"WBSM00", "五笔", "60", "是"},      {"SFXMID", "项目号", "0", "否"},
    };
    QStringList list;
    for (const auto& f : fields)
      for (const char* part : f) list << QString::fromUtf8(part);
    IEdtXMMC->QueryOption = TQueryOption::Over(QStringLiteral("VW_BM_YYSFXM"), list, QStringLiteral("BH0000"),
                                               QStringLiteral("XMMC00"), QStringLiteral("PYSM00"),
                                               QStringLiteral("WBSM00"));
    IEdtXMMC->QueryOption.FilterStr = QStringLiteral("FLAG00 = :lvFLAG00");
    IEdtXMMC->QueryOption.FilterBinds = {{":lvFLAG00", QStringLiteral("1")}};
  }
  IEdtXMMC->setStyleSheet(QStringLiteral("background-color: palette(tooltip-base);"));
  IEdtXMMC->hide();
  IEdtXMMC->installEventFilter(this);

  auto* root = new QVBoxLayout(this);
  root->addLayout(tools);
  root->addLayout(head);
  root->addWidget(DBGridEh2, 1);
  root->addWidget(lblFooter);

  // Any change of either edit, typed or filled, leaves no patient chosen.
  connect(UMEdtBRXM, &QLineEdit::textChanged, this, [this] { ClearPatient(); });
  connect(UMEdtZYH, &QLineEdit::textChanged, this, [this] { ClearPatient(); });
  UMEdtBRXM->installEventFilter(this);
  UMEdtZYH->installEventFilter(this);
  // itemChanged fires for changes made by code as well as by the user. filling_ is set while the
  // form fills cells, so that only real edits reach CellEdited and mark a row.
  connect(model, &QStandardItemModel::itemChanged, this, [this](QStandardItem* item) {
    if (!filling_) CellEdited(item->row(), item->column(), item->text());
  });
  connect(btnReadCard, &QPushButton::clicked, this, &TFrmZYSF_BRSFXMSP::btnReadCardClick);
  connect(btnAdd, &QPushButton::clicked, this, &TFrmZYSF_BRSFXMSP::btnAddClick);
  connect(btnEdit, &QPushButton::clicked, this, &TFrmZYSF_BRSFXMSP::btnEditClick);
  // Cancel has no undo of its own: reading the list again replaces rows_, which drops added rows
  // and unsaved changes.
  connect(btnCancel, &QPushButton::clicked, this, &TFrmZYSF_BRSFXMSP::RefreshList);
  connect(btnSave, &QPushButton::clicked, this, &TFrmZYSF_BRSFXMSP::btnSaveClick);
  connect(btnVoid, &QPushButton::clicked, this, &TFrmZYSF_BRSFXMSP::btnVoidClick);
  connect(btnFind, &QPushButton::clicked, this, [this] { GridFilter->ShowFilterDialog(); });
  connect(btnRefresh, &QPushButton::clicked, this, &TFrmZYSF_BRSFXMSP::RefreshList);
  connect(btnOptions, &QPushButton::clicked, this, &TFrmZYSF_BRSFXMSP::btnOptionsClick);
  connect(btnPrint, &QPushButton::clicked, this, &TFrmZYSF_BRSFXMSP::btnPrintClick);
  connect(btnExit, &QPushButton::clicked, this, &QWidget::close);
  connect(SpeedButton1, &QPushButton::clicked, this, &TFrmZYSF_BRSFXMSP::SearchPatientByPrefix);

  ApplySessionLookupDefaults(this);
  GridAgent->AgentCreate();
  SetEditState(QStringLiteral("REFRESH"));
  ShowFooter();
}

// Gives the model column of a field, ignoring case, or -1 for an unknown name; XMMC00 gives 6.
int TFrmZYSF_BRSFXMSP::ColumnOf(const QString& field) const {
  for (int c = 0; c < kColumnCount; ++c)
    if (field.compare(QString::fromLatin1(kColumns[c].field), Qt::CaseInsensitive) == 0) return c;
  return -1;
}

bool TFrmZYSF_BRSFXMSP::Editing() const { return state_ == QLatin1String("ADD") || state_ == QLatin1String("EDIT"); }

// Matches the name without regard to case and leaves early on an unknown one, before any state is
// touched. SAVE, CANCEL and REFRESH differ only in the name kept; all three lock the grid. The
// Cancel button is not switched here, so it can be pressed in either mode.
void TFrmZYSF_BRSFXMSP::SetEditState(const QString& state) {
  const QString s = state.toUpper();
  bool editing;
  if (s == QLatin1String("ADD") || s == QLatin1String("EDIT")) {
    editing = true;
  } else if (s == QLatin1String("SAVE") || s == QLatin1String("CANCEL") || s == QLatin1String("REFRESH")) {
    editing = false;
  } else {
    ShowCaptionedBox(windowTitle(), QStringLiteral("无此状态！"), BoxInfo);
    return;
  }
  state_ = s;
  btnSave->setEnabled(editing);
  for (QPushButton* b : {btnAdd, btnEdit, btnVoid, btnRefresh}) b->setEnabled(!editing);
  // The triggers cover only the delegate's editors. The item lookup is opened by the event filter,
  // so StartItemLookup has to test Editing() itself.
  DBGridEh2->setEditTriggers(editing ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                           QAbstractItemView::AnyKeyPressed
                                     : QAbstractItemView::NoEditTriggers);
}

// Reads the controls afresh on every call. The list and the print subtitle both use it, so they
// describe the same criteria; the edits narrow the list even when no patient is chosen.
ApprovalListQuery TFrmZYSF_BRSFXMSP::CurrentQuery() const {
  ApprovalListQuery q;
  q.from = DTPFrom->date();
  q.to = DTPEnd->date();
  q.withExpired = ChBSFGQ->isChecked();
  q.withVoided = ChBSFBHZF->isChecked();
  q.inpatientNo = UMEdtZYH->text().trimmed();
  q.name = UMEdtBRXM->text().trimmed();
  return q;
}

// Reloads the list and ends editing. When the read fails, the old rows and the edit state stay as
// they were.
void TFrmZYSF_BRSFXMSP::RefreshList() {
  // An open lookup points at a row of the present list, so it is abandoned before rows_ is
  // replaced.
  if (lookupRow_ >= 0) FinishItemLookup(false);
  try {
    rows_ = QueryApprovals(HisDb(), CurrentQuery());
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("错误"), QStringLiteral("读取审批记录出错!"), e.text());
    return;
  }
  // Tells btnAddClick that the list has been read at least once.
  opened_ = true;
  ShowRows();
  // The rows were just rebuilt, so the filter has to be applied to them again.
  GridFilter->apply();
  if (UMEdtBRXM->text().trimmed().isEmpty()) ClearPatient();
  SetEditState(QStringLiteral("REFRESH"));
}

// Rebuilds every cell from rows_ with filling_ set throughout; otherwise each new item would be
// taken for a user's edit and mark its row as changed.
void TFrmZYSF_BRSFXMSP::ShowRows() {
  filling_ = true;
  model->removeRows(0, model->rowCount());
  model->setRowCount(int(rows_.size()));
  for (int r = 0; r < int(rows_.size()); ++r) {
    for (int c = 0; c < kColumnCount; ++c) model->setItem(r, c, new QStandardItem);
    ShowRow(r);
  }
  filling_ = false;
  ShowFooter();
}

// Copies one row of rows_ into the model. It restores the earlier value of filling_ instead of
// clearing it, because ShowRows calls it in a loop and must stay guarded until its end.
void TFrmZYSF_BRSFXMSP::ShowRow(int r) {
  const bool was = filling_;
  filling_ = true;
  for (int c = 0; c < kColumnCount; ++c) {
    QStandardItem* item = model->item(r, c);
    // A row made by insertRow has no items yet, so they are created on first use.
    if (!item) model->setItem(r, c, item = new QStandardItem);
    item->setText(Shown(kColumns[c], rows_[size_t(r)]));
    item->setEditable(Typed(kColumns[c].kind));
  }
  filling_ = was;
}

void TFrmZYSF_BRSFXMSP::ShowFooter() {
  lblFooter->setText(QStringLiteral("合计：%1").arg(rows_.size()));
}

// Writes a typed cell back to its row and marks the row. XGBZ00 2 means added here and 3 means
// changed: a listed row goes to 3, but an added row stays 2 however often it is edited, so it
// still counts as new when saved.
void TFrmZYSF_BRSFXMSP::CellEdited(int row, int column, const QString& text) {
  if (row < 0 || row >= int(rows_.size())) return;
  ApprovalRow& r = rows_[size_t(row)];
  r.*kColumns[column].value = text;
  if (r.XGBZ00 != 2) r.XGBZ00 = 3;
}

void TFrmZYSF_BRSFXMSP::TakePatient(const QVariantMap& row) {
  // The edits first: filling them clears the patient.
  UMEdtZYH->setText(row.value("ZYH000").toString().trimmed());
  UMEdtBRXM->setText(row.value("BRXM00").toString().trimmed());
  patient_ = row;
}

// Shows the list modally. Returns false and leaves *chosen untouched when the user picks nothing.
bool TFrmZYSF_BRSFXMSP::PickPatient(const PickRows& rows, QVariantMap* chosen) {
  TFrmZYSF_BRXZ picker(this);
  picker.SetRows(rows);
  picker.exec();
  if (!picker.Chosen()) return false;
  *chosen = picker.CurrentRow();
  return true;
}

// Only sets the patient; unlike ChoosePatientForAdd it neither moves the start date nor reloads
// the list.
void TFrmZYSF_BRSFXMSP::SearchPatientByPrefix() {
  PickRows rows;
  try {
    rows = PrefixApprovalPatients(HisDb(), UMEdtBRXM->text(), UMEdtZYH->text());
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("错误"), QStringLiteral("查找病人出错!"), e.text());
    return;
  }
  QVariantMap chosen;
  if (PickPatient(rows, &chosen)) TakePatient(chosen);
}

// The patient for a new row, found by the edits: a single exact match is
// taken, else the prefix search's list is offered; false when none was.
bool TFrmZYSF_BRSFXMSP::ChoosePatientForAdd() {
  QVariantMap chosen;
  try {
    const PickRows exact = ExactApprovalPatients(HisDb(), UMEdtBRXM->text(), UMEdtZYH->text());
    // Only one match may be taken without asking. With none or several, for instance two patients
    // of the same name, the user has to pick.
    if (exact.size() == 1) {
      chosen = exact.row(0);
    } else if (!PickPatient(PrefixApprovalPatients(HisDb(), UMEdtBRXM->text(), UMEdtZYH->text()), &chosen)) {
      return false;
    }
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("错误"), QStringLiteral("查找病人出错!"), e.text());
    return false;
  }
  // Must come before RefreshList, whose query reads the edits filled here.
  TakePatient(chosen);
  const QDate admitted = QDate::fromString(chosen.value("RYRQ00").toString().trimmed(), "yyyyMMdd");
  // Opens the range at the admission day; a missing or unreadable RYRQ00 leaves the date alone.
  if (admitted.isValid()) DTPFrom->setDate(admitted);
  RefreshList();
  return true;
}

void TFrmZYSF_BRSFXMSP::btnAddClick() {
  // Text in the edits with no patient behind it is searched first. If that search fails or is
  // dismissed, nothing is added.
  if (patient_.isEmpty() && (!UMEdtBRXM->text().trimmed().isEmpty() || !UMEdtZYH->text().trimmed().isEmpty())) {
    if (!ChoosePatientForAdd()) return;
  }
  // Reached with no patient when both edits are blank. A patient without a name is refused as
  // well.
  if (patient_.isEmpty() || UMEdtBRXM->text().trimmed().isEmpty()) {
    ShowMessageBox(QStringLiteral("请先选择病人!"), BoxPlain);
    UMEdtBRXM->setFocus();
    return;
  }
  // Reads the list before the first added row. The ADD state has to be set afterwards, because
  // RefreshList ends in REFRESH and would lock the grid again.
  if (!opened_) RefreshList();
  SetEditState(QStringLiteral("ADD"));
  AppendRow();
}

// Adds a row for the patient in patient_, approved by the current operator and department as of
// now, with a proposed period from the admission to the end of today. Everything but the item,
// quantity, price and remark is filled in.
void TFrmZYSF_BRSFXMSP::AppendRow() {
  ApprovalRow r;
  r.XGBZ00 = 2;
  // A key the patient row lacks gives empty text, not an error.
  auto p = [this](const char* k) { return patient_.value(QString::fromLatin1(k)).toString().trimmed(); };
  r.BRID00 = p("BRID00");
  r.ZYID00 = p("ZYID00");
  r.FBMC00 = p("FBMC00");
  r.BRNL00 = p("BRNL00");
  r.BRBLH0 = p("BRBLH0");
  // The edits still agree with patient_ here, since changing either of them would have emptied it.
  r.BRXM00 = UMEdtBRXM->text().trimmed();
  r.ZYH000 = UMEdtZYH->text().trimmed();
  r.MZZYBZ = QStringLiteral("1");
  r.SPJG00 = QStringLiteral("1");
  r.BMMC00 = Session().DeptName;
  r.SPRXM0 = Session().OperatorName;
  const QDateTime now = QDateTime::currentDateTime();
  // Two date forms live in one row: the approval day has no separators, while the period uses
  // points to fit the cell mask. For 5 March 2024 they are 20240305 and 2024.03.05.
  r.SPRQ00 = now.toString("yyyyMMdd");
  r.SPSJ00 = now.toString("HH:mm:ss");
  const QDate admitted = QDate::fromString(p("RYRQ00"), "yyyyMMdd");
  r.KSSYRQ = admitted.isValid() ? admitted.toString("yyyy.MM.dd") : QString();
  r.KSSYSJ = p("RYSJ00");
  r.JSSYRQ = now.date().toString("yyyy.MM.dd");
  r.JSSYSJ = QStringLiteral("23:59:59");
  // Live from its insert, as the table stores it.
  r.ZFRQ00 = kLiveApproval;
  // The row must be in rows_ before ShowRow, which reads it from there.
  rows_.push_back(r);
  const int row = int(rows_.size()) - 1;
  model->insertRow(row);
  ShowRow(row);
  ShowFooter();
  FocusCell(row, ColumnOf("XMMC00"));
}

// Unlocks the whole list, not one row; a row is marked as changed only when one of its cells is.
void TFrmZYSF_BRSFXMSP::btnEditClick() { SetEditState(QStringLiteral("EDIT")); }

void TFrmZYSF_BRSFXMSP::FocusCell(int row, int column) {
  DBGridEh2->setFocus();
  DBGridEh2->setCurrentIndex(model->index(row, column));
}

// Fills the edits from the card holder's stay and lists its approvals. patient_ stays empty, so a
// following Add looks the patient up by these edits.
void TFrmZYSF_BRSFXMSP::btnReadCardClick() {
  ClearPatient();
  QString card, account, patientId;
  int employee = 0;
  // A failed read leaves the edits' text in place, though the chosen patient is already cleared.
  if (!ReadICCardValid(QStringLiteral("1"), &card, &employee, &account, &patientId)) return;
  UMEdtBRXM->clear();
  UMEdtZYH->clear();
  if (patientId.trimmed().isEmpty()) return;
  PickRows stays;
  try {
    stays = StaysOfPatient(HisDb(), patientId.trimmed().toLongLong());
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("错误"), QStringLiteral("读取病人信息出错!"), e.text());
    return;
  }
  if (stays.size() == 0) return;
  // The last stay is taken as the latest, which relies on StaysOfPatient returning them in
  // ascending order.
  const QVariantMap latest = stays.row(stays.size() - 1);
  UMEdtZYH->setText(latest.value("ZYH000").toString().trimmed());
  UMEdtBRXM->setText(latest.value("XM0000").toString().trimmed());
  const QString admitted = NormalizeDateText(QStringLiteral("YYYY.MM.DD"),
                                             QDate::fromString(latest.value("RYRQ00").toString().trimmed(), "yyyyMMdd")
                                                 .toString("yyyy.MM.dd"));
  // Without a usable admission day the start date stays as it is.
  if (!admitted.isEmpty()) DTPFrom->setDate(QDate::fromString(admitted, "yyyy.MM.dd"));
  RefreshList();
}

// Checks the rows, saves them and reloads only if something was written. On a refusal the grid
// stays in edit mode with its rows.
void TFrmZYSF_BRSFXMSP::btnSaveClick() {
  // A lookup still open is completed first, so that the picked item is in rows_ when the rows are
  // checked.
  if (lookupRow_ >= 0) FinishItemLookup(true);
  QString refusal;
  try {
    // Judged by the database server's clock, not the workstation's.
    refusal = CheckApprovalRows(rows_, HisDb().serverNow());
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("错误"), QStringLiteral("保存审批记录出错!"), e.text());
    return;
  }
  if (!refusal.isEmpty()) {
    ShowWarningBox(refusal);
    return;
  }
  // A refused or failed save keeps nothing; the rows wait in the grid to be
  // saved again.
  const ApprovalSaveOutcome out = SaveApprovalRows(HisDb(), rows_, Session().DeptId, Session().OperatorId);
  // The outcome is reported even when nothing was written. The reload picks up the stored rows and
  // ends editing.
  if (TellApprovalOutcome(out) && out.written > 0) RefreshList();
}

// Voids the current row after VoidRefusal has agreed. The button is disabled while editing, so the
// closing reload cannot drop unsaved rows.
void TFrmZYSF_BRSFXMSP::btnVoidClick() {
  const QModelIndex i = DBGridEh2->currentIndex();
  // A row without LSH000 has no stored record to void, so the click does nothing.
  if (rows_.empty() || !i.isValid() || rows_[size_t(i.row())].LSH000.isEmpty()) return;
  const ApprovalRow row = rows_[size_t(i.row())];
  QString refusal;
  try {
    refusal = VoidRefusal(row, HisDb().serverNow());
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("错误"), QStringLiteral("作废审批记录出错!"), e.text());
    return;
  }
  if (!refusal.isEmpty()) {
    ShowWarningBox(refusal);
    return;
  }
  try {
    VoidApproval(HisDb(), row.LSH000.toLongLong(), Session().OperatorId);
  } catch (const DbError& e) {
    ShowMessageDialog(QStringLiteral("错误"), e.text());
  }
  // Runs after a failed void too, so the grid shows what the database really holds.
  RefreshList();
}

// Reloads first so that the printed rows match the criteria named in the subtitle. An empty list
// prints nothing.
void TFrmZYSF_BRSFXMSP::btnPrintClick() {
  RefreshList();
  if (rows_.empty()) return;
  printing::PrintGrid(DBGridEh2, Session().HospitalName + QStringLiteral("审批记录"),
                      ApprovalPrintSubtitle(CurrentQuery()), {}, {}, {}, {});
}

void TFrmZYSF_BRSFXMSP::btnOptionsClick() {
  GridAgent->ShowOptions();
  try {
    // The layout is saved under objectName(), so the name set in the constructor has to stay the
    // same.
    SaveGridLayout(DBGridEh2, QStringLiteral("Wardfold"), objectName(), QStringLiteral("0"));
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("错误"), QStringLiteral("保存表格设置出错!"), e.text());
  }
}

// Lays the lookup edit over the current row's item cell, starting with the typed text. It keeps
// the row number and the old item name so that FinishItemLookup can write to the right row or put
// the name back.
void TFrmZYSF_BRSFXMSP::StartItemLookup(const QString& typed) {
  const QModelIndex i = DBGridEh2->currentIndex();
  if (!Editing() || !i.isValid()) return;
  const int row = i.row(), column = ColumnOf("XMMC00");
  lookupRow_ = row;
  lookupPrevious_ = rows_[size_t(row)].XMMC00;
  // Blanks the cell beneath the edit for as long as the lookup is open.
  rows_[size_t(row)].XMMC00 = QStringLiteral(" ");
  ShowRow(row);
  const QRect cell = DBGridEh2->visualRect(model->index(row, column));
  IEdtXMMC->setGeometry(cell.x(), cell.y(), cell.width() + 3, cell.height());
  // Results left from an earlier lookup would otherwise be taken as this row's item.
  IEdtXMMC->ResultFields.clear();
  // The event filter swallowed the key that opened the lookup, so its character is put in here.
  IEdtXMMC->setText(typed);
  IEdtXMMC->show();
  IEdtXMMC->setFocus();
}

// Closes the lookup, storing the picked item when take is set and a result exists, else restoring
// the old name. A call with no lookup open does nothing, so a queued second call is harmless.
void TFrmZYSF_BRSFXMSP::FinishItemLookup(bool take) {
  if (lookupRow_ < 0) return;
  const int row = lookupRow_;
  // Reset before hide(), because hiding a focused edit sends FocusOut, and the event filter would
  // then queue another finish.
  lookupRow_ = -1;
  // Copied now, since the results are cleared a few lines below.
  const QStringList fields = IEdtXMMC->ResultFields;
  IEdtXMMC->hide();
  IEdtXMMC->clear();
  IEdtXMMC->ResultFields.clear();
  if (row >= int(rows_.size())) return;
  ApprovalRow& r = rows_[size_t(row)];
  // Position 7 is read, so eight fields are needed; fewer means that no item was picked.
  if (take && fields.size() >= 8) {
    r.SFXMID = fields.at(7).trimmed();
    r.XMMC00 = fields.at(0).trimmed();
    // Each pick starts the quantity at 1 again and takes over the item's price, replacing whatever
    // was typed before.
    r.SPSL00 = QStringLiteral("1");
    const std::optional<Money> price = Money::parse(fields.at(4).trimmed());
    // A price that Money cannot parse is kept as the text it came in.
    r.SPJE00 = price ? price->toString(2) : fields.at(4).trimmed();
    if (r.XGBZ00 != 2) r.XGBZ00 = 3;
  } else {
    // The mark is left alone, so an abandoned lookup does not turn a row into a changed one.
    r.XMMC00 = lookupPrevious_;
  }
  ShowRow(row);
  FocusCell(row, ColumnOf("XMMC00"));
}

// Moves to the next field that can be filled in. From the item in column 6 it steps through 7 to
// 13; the columns after that are read-only, so the next Enter leaves the row.
void TFrmZYSF_BRSFXMSP::EnterWalk() {
  const QModelIndex i = DBGridEh2->currentIndex();
  if (!i.isValid()) return;
  for (int c = i.column() + 1; c < kColumnCount; ++c) {
    // A column may be hidden by the table above or later in the view itself, so both are tested.
    if (kColumns[c].visible && !DBGridEh2->isColumnHidden(c) && kColumns[c].kind != CellKind::Shown) {
      FocusCell(i.row(), c);
      return;
    }
  }
  // Past the last field: on to the next row's item, a new row at the end.
  if (rows_[size_t(i.row())].XMMC00.trimmed().isEmpty()) return;
  // Only reached when this row has an item, which keeps repeated Enter from piling up blank rows.
  if (i.row() + 1 < int(rows_.size())) {
    FocusCell(i.row() + 1, ColumnOf("XMMC00"));
  } else if (Editing() && !patient_.isEmpty()) {
    // The new row is for the same patient, so several items can be entered without leaving the
    // keyboard.
    AppendRow();
  }
}

// Handles the keys and focus changes of the lookup edit, the two patient edits and the grid.
// Returning true stops the key there, so neither the widget nor a parent acts on it as well.
bool TFrmZYSF_BRSFXMSP::eventFilter(QObject* watched, QEvent* event) {
  if (watched == IEdtXMMC) {
    if (event->type() == QEvent::FocusOut && lookupRow_ >= 0) {
      auto* f = static_cast<QFocusEvent*>(event);
      // A popup opening or a switch to another window is not the end of the lookup. Otherwise the
      // finish is queued, so that the edit is not hidden in the middle of its own focus event.
      if (f->reason() != Qt::PopupFocusReason && f->reason() != Qt::ActiveWindowFocusReason)
        QMetaObject::invokeMethod(this, [this] { FinishItemLookup(true); }, Qt::QueuedConnection);
    } else if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      // Enter takes the picked item, Escape puts the old name back.
      if (IsEnterKey(key)) {
        FinishItemLookup(true);
        return true;
      }
      if (key == Qt::Key_Escape) {
        FinishItemLookup(false);
        return true;
      }
    }
    return false;
  }
  if (event->type() == QEvent::FocusOut && watched == UMEdtBRXM && UMEdtBRXM->text().trimmed().isEmpty()) {
    ClearPatient();
    return false;
  }
  if (event->type() != QEvent::KeyPress) return TfrmOperateModel::eventFilter(watched, event);
  auto* k = static_cast<QKeyEvent*>(event);
  // Enter goes back and forth between the name and the number.
  if (watched == UMEdtBRXM && IsEnterKey(k->key())) {
    UMEdtZYH->setFocus();
    return true;
  }
  if (watched == UMEdtZYH && IsEnterKey(k->key())) {
    UMEdtBRXM->setFocus();
    return true;
  }
  if (watched == DBGridEh2) {
    if (IsEnterKey(k->key())) {
      EnterWalk();
      return true;
    }
    const QModelIndex i = DBGridEh2->currentIndex();
    const QString t = k->text();
    // Keys such as arrows carry no text, and Tab or Backspace give control characters, so only a
    // letter, digit or space opens the lookup.
    if (Editing() && i.isValid() && i.column() == ColumnOf("XMMC00") && t.size() == 1 &&
        (t.at(0).isLetterOrNumber() || t.at(0) == QLatin1Char(' '))) {
      StartItemLookup(t);
      return true;
    }
  }
  return TfrmOperateModel::eventFilter(watched, event);
}

}  // namespace his::insurance
