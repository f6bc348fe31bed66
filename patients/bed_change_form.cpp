/*
 * Runs the window that moves a ward's patient to another bed, reserves an extra bed or releases
 * one. Choosing a ward goes through Reload, which reads the bed number prefix, then the patients
 * and free beds, and fills both grids. Picking a row or pressing Enter in a bed edit brings grid
 * and edits together, and the buttons act on the bed numbers in the edits. The edits hold numbers
 * without the ward's prefix, while the row sets and database calls use full ones. After a
 * successful change AfterChange reads both lists again.
 */
#include "patients/bed_change_form.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "core/messages/messages.h"
#include "core/session/data_module.h"
#include "core/session/db_lookups.h"
#include "core/session/session_state.h"
#include "core/widgets/input_controls.h"
#include "core/widgets/lookup_edit.h"
#include "core/widgets/mnemonics.h"
#include "patients/ward_admission_form.h"

namespace his::patients {

namespace {

// One grid column: the field to read from a PickRows row and its UTF-8 header caption. The
// position in the array is also the grid's column number, which the sort handlers receive.
struct GridColumn {
  const char* field;
  const char* caption;
};
const GridColumn kPatientColumns[] = {{"XM0000", "姓名"},     {"RYCWH0", "床 号"},   {"ZYH000", "住院号"},
                                      {"BCBZ00", "包床"},     {"XB0000", "性别"},    {"RYZD00", "入院诊断"},
                                      {"RYSQK0", "入院情况"}};
const GridColumn kFreeBedColumns[] = {{"CH0000", "床   号"}, {"FJH000", "房间号"},   {"CWDJMC", "床位分类"},
                                      {"CWF000", "床位费"},   {"CWXZ00", "编制"},     {"ZRHSXM", "责任护士"},
                                      {"ZYYSXM", "主治医生"}, {"ZZYSXM", "主治医生"}, {"ZRYSXM", "主任医生"}};

// The column count N is deduced from the array, so the model's headers cannot get out of step with
// the column table.
template <size_t N>
QStandardItemModel* GridModel(QObject* parent, const GridColumn (&columns)[N]) {
  auto* m = new QStandardItemModel(0, int(N), parent);
  for (size_t i = 0; i < N; ++i) m->setHeaderData(int(i), Qt::Horizontal, QString::fromUtf8(columns[i].caption));
  return m;
}

// Model row r is always row r of the PickRows, and the handlers rely on this when they use a grid
// row to index patients_ or freeBeds_. Sorting therefore reruns the query instead of reordering
// the view.
template <size_t N>
void FillModel(QStandardItemModel* m, const PickRows& rows, const GridColumn (&columns)[N]) {
  // removeRows keeps the header captions set by GridModel; clear() would drop them too.
  m->removeRows(0, m->rowCount());
  for (int r = 0; r < rows.size(); ++r) {
    QList<QStandardItem*> items;
    for (size_t c = 0; c < N; ++c) {
      auto* item = new QStandardItem(rows.value(r, QString::fromLatin1(columns[c].field)).toString().trimmed());
      item->setEditable(false);
      items << item;
    }
    m->appendRow(items);
  }
}

QTableView* Grid(QWidget* parent, const char* name, QStandardItemModel* model) {
  auto* g = new QTableView(parent);
  g->setObjectName(QString::fromLatin1(name));
  g->setModel(model);
  g->setSelectionBehavior(QAbstractItemView::SelectRows);
  g->setSelectionMode(QAbstractItemView::SingleSelection);
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g->horizontalHeader()->setSectionsClickable(true);
  g->horizontalHeader()->setSortIndicatorShown(true);
  // Section -1 shows no sort arrow until the first click on a header.
  g->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  return g;
}

QLineEdit* Field(QWidget* parent, const char* name, bool readOnly) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  e->setReadOnly(readOnly);
  // Tab passes over a read-only field, but a click still lets its text be selected and copied.
  if (readOnly) e->setFocusPolicy(Qt::ClickFocus);
  return e;
}

QPushButton* Tool(QWidget* parent, const char* name, const QString& caption) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QString::fromLatin1(name));
  // In a dialog an auto-default button would be pressed by Enter, which the bed edits use for
  // their lookup.
  b->setAutoDefault(false);
  return b;
}

bool IsEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// Returns the first row whose trimmed column equals value, or -1. The value itself is not trimmed,
// so callers pass it in its final form, with the prefix already added by FullBedNo.
int Find(const PickRows& rows, const QString& column, const QString& value) {
  for (int r = 0; r < rows.size(); ++r)
    if (rows.value(r, column).toString().trimmed() == value) return r;
  return -1;
}

}  // namespace

TfrmBQ_Hcbccl::TfrmBQ_Hcbccl(QWidget* parent) : TfrmRootModel(parent) {
  setObjectName(QStringLiteral("frmBQ_Hcbccl"));
  setWindowTitle(QStringLiteral("病人换床/包床"));
  // These texts hold the current sort order. The sort handlers replace them, so a later Reload or
  // ReopenLists keeps the order the user chose.
  patientsSql_ = WardPatientsSql();
  freeBedsSql_ = FreeBedsSql();

  TBtnHc = Tool(this, "TBtnHc", QStringLiteral("换床(&A)"));
  TbtnBc = Tool(this, "TbtnBc", QStringLiteral("包床(&C)"));
  TBtnTc = Tool(this, "TBtnTc", QStringLiteral("退床(&T)"));
  TBtnRefresh = Tool(this, "TBtnRefresh", QStringLiteral("刷新(&R)"));
  TBtnExit = Tool(this, "TBtnExit", QStringLiteral("退出(&X)"));
  TBtnHelp = Tool(this, "TBtnHelp", QStringLiteral("帮助(&H)"));
  auto* tools = new QHBoxLayout;
  for (QPushButton* b : {TBtnHc, TbtnBc, TBtnTc, TBtnRefresh, TBtnExit, TBtnHelp}) tools->addWidget(b);
  tools->addStretch();

  edRZBQMC = new TExpandComboBox(this);
  edRZBQMC->setObjectName(QStringLiteral("edRZBQMC"));
  EdtJch = Field(this, "EdtJch", false);
  EdtXch = Field(this, "EdtXch", false);
  EdtXm = Field(this, "EdtXm", true);
  EdtXb = Field(this, "EdtXb", true);
  EdtRyqk = Field(this, "EdtRyqk", true);
  EdtFb = Field(this, "EdtFb", true);
  EdtKyje = Field(this, "EdtKyje", true);
  EdtZyys = Field(this, "EdtZyys", true);
  EdtZzys = Field(this, "EdtZzys", true);
  EdtZrys = Field(this, "EdtZrys", true);
  auto* header = new QGridLayout;
  struct Placed { const char* caption; QWidget* w; int row, column; };
  const Placed placed[] = {{"病区选择：", edRZBQMC, 0, 0}, {"现 床 号:", EdtJch, 0, 1},    {"新床号：", EdtXch, 0, 2},
                           {"病人姓名:", EdtXm, 1, 0},     {"性  别：", EdtXb, 1, 1},     {"入院情况：", EdtRyqk, 1, 2},
                           {"费    别：", EdtFb, 2, 0},    {"可用金额：", EdtKyje, 2, 1}, {"住院医生：", EdtZyys, 2, 2},
                           {"主治医生：", EdtZzys, 3, 0},  {"主任医生：", EdtZrys, 3, 1}};
  for (const Placed& p : placed) {
    auto* l = new QLabel(QString::fromUtf8(p.caption), this);
    l->setBuddy(p.w);
    // Each field takes two grid columns, label then widget: logical column 2 puts its label in 4
    // and its edit in 5.
    header->addWidget(l, p.row, p.column * 2);
    header->addWidget(p.w, p.row, p.column * 2 + 1);
  }

  patientModel_ = GridModel(this, kPatientColumns);
  freeBedModel_ = GridModel(this, kFreeBedColumns);
  DBGridEhZybr = Grid(this, "DBGridEhZybr", patientModel_);
  DBGridEhYxcw = Grid(this, "DBGridEhYxcw", freeBedModel_);
  auto* lists = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  left->addWidget(new QLabel(QStringLiteral("在院病人："), this));
  left->addWidget(DBGridEhZybr);
  auto* right = new QVBoxLayout;
  right->addWidget(new QLabel(QStringLiteral("病区可用床位："), this));
  right->addWidget(DBGridEhYxcw);
  lists->addLayout(left, 1);
  lists->addLayout(right, 1);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(tools);
  layout->addLayout(header);
  layout->addLayout(lists, 1);
  resize(1000, 600);
  // A window of its own: its Alt letters are its own.
  KeepOwnMnemonics(this);

  connect(TBtnHc, &QPushButton::clicked, this, &TfrmBQ_Hcbccl::TBtnHcClick);
  connect(TbtnBc, &QPushButton::clicked, this, &TfrmBQ_Hcbccl::TbtnBcClick);
  connect(TBtnTc, &QPushButton::clicked, this, &TfrmBQ_Hcbccl::TBtnTcClick);
  connect(TBtnRefresh, &QPushButton::clicked, this, &TfrmBQ_Hcbccl::Reload);
  connect(TBtnExit, &QPushButton::clicked, this, [this] { close(); });
  connect(edRZBQMC, &QComboBox::currentIndexChanged, this, [this] {
    if (!filling_) Reload();
  });
  // Details belong to the bed number shown, so any change of it empties them. For this reason
  // ShowDetails sets EdtJch before it fills the other fields.
  connect(EdtJch, &QLineEdit::textChanged, this, [this] {
    for (QLineEdit* e : {EdtXm, EdtXb, EdtRyqk, EdtFb, EdtKyje, EdtZyys, EdtZzys, EdtZrys}) e->clear();
  });
  // Connected after Grid has set the model, because setModel gives the view a new selection model
  // and a connection to the old one would be lost. The focus test limits this to moves made in the
  // grid itself; code that selects a row calls ShowDetails where it wants the details.
  connect(DBGridEhZybr->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
    if (!filling_ && DBGridEhZybr->hasFocus() && patients_.size() > 0) ShowDetails();
  });
  connect(DBGridEhYxcw->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& at) {
            if (filling_ || freeBeds_.size() == 0 || !at.isValid()) return;
            EdtXch->setText(CutBedPrefix(freeBeds_.value(at.row(), "CH0000").toString(), prefix_));
          });
  connect(DBGridEhZybr->horizontalHeader(), &QHeaderView::sectionClicked, this, &TfrmBQ_Hcbccl::SortPatients);
  connect(DBGridEhYxcw->horizontalHeader(), &QHeaderView::sectionClicked, this, &TfrmBQ_Hcbccl::SortFreeBeds);
  for (QObject* o : {static_cast<QObject*>(EdtJch), static_cast<QObject*>(EdtXch),
                     static_cast<QObject*>(DBGridEhZybr), static_cast<QObject*>(DBGridEhYxcw)})
    o->installEventFilter(this);
}

// Uses the database given to this form when there is one, otherwise the shared HisDb().
Database& TfrmBQ_Hcbccl::database() const { return db_ ? *db_ : HisDb(); }

// The ward value as a number; toInt gives 0 for a text that is not a number.
int TfrmBQ_Hcbccl::Ward() const { return edRZBQMC->currentValue().toInt(); }

// Falls back to row 0 when the grid has no current row, and gives -1 only when there are no
// patients at all.
int TfrmBQ_Hcbccl::PatientRow() const {
  const QModelIndex at = DBGridEhZybr->currentIndex();
  return at.isValid() ? at.row() : (patients_.size() > 0 ? 0 : -1);
}

void TfrmBQ_Hcbccl::showEvent(QShowEvent* event) {
  TfrmRootModel::showEvent(event);
  // The wards are read on the first show only; showing the window again keeps the ward and lists
  // as they were.
  if (shown_) return;
  shown_ = true;
  // The first item added to an empty combo box becomes current and signals a change. filling_
  // holds back the Reload this would start until the names and their values are both in place; one
  // explicit Reload follows below.
  filling_ = true;
  edRZBQMC->clear();
  QStringList values;
  try {
    for (const CodeChoice& w : LoadWardChoices(database())) {
      edRZBQMC->addItem(w.name);
      values << w.value;
    }
  } catch (const DbError& e) {
    ShowDbError(windowTitle(), QStringLiteral("读取病区失败"), e.text());
  }
  edRZBQMC->setValues(values);
  edRZBQMC->setCurrentIndex(values.isEmpty() ? -1 : 0);
  filling_ = false;
  Reload();
  edRZBQMC->setFocus();
}

// Selects the first patient without showing the details, since filling_ silences the row handler.
// Callers that want them call ShowDetails afterwards.
void TfrmBQ_Hcbccl::FillPatients() {
  filling_ = true;
  FillModel(patientModel_, patients_, kPatientColumns);
  if (patients_.size() > 0) DBGridEhZybr->setCurrentIndex(patientModel_->index(0, 0));
  filling_ = false;
}

void TfrmBQ_Hcbccl::FillFreeBeds() {
  filling_ = true;
  FillModel(freeBedModel_, freeBeds_, kFreeBedColumns);
  if (freeBeds_.size() > 0) DBGridEhYxcw->setCurrentIndex(freeBedModel_->index(0, 0));
  filling_ = false;
  // The list opens on its first bed, which becomes the new bed.
  if (freeBeds_.size() > 0) EdtXch->setText(CutBedPrefix(freeBeds_.value(0, "CH0000").toString(), prefix_));
}

// Both grids are refilled even after a failed read, from whatever patients_ and freeBeds_ then
// hold, so the model rows keep matching the row sets.
void TfrmBQ_Hcbccl::ReopenLists() {
  try {
    patients_ = LoadWardPatients(database(), Ward(), patientsSql_);
    freeBeds_ = LoadFreeBeds(database(), Ward(), freeBedsSql_);
  } catch (const DbError& e) {
    ShowDbError(windowTitle(), QStringLiteral("读取病人和床位失败"), e.text());
  }
  FillPatients();
  FillFreeBeds();
}

void TfrmBQ_Hcbccl::ClearBedFields() {
  EdtJch->clear();
  EdtXch->clear();
}

// The order matters: the prefix must be known before the lists open, because FillFreeBeds and
// ShowDetails cut it from the bed numbers they show. Clearing comes first, as FillFreeBeds then
// puts the first free bed into EdtXch.
void TfrmBQ_Hcbccl::Reload() {
  ClearBedFields();
  try {
    LoadBedNoPrefix(QString(), edRZBQMC->currentValue());
    // LoadBedNoPrefix leaves its result in the session; the form works with its own copy from here
    // on.
    prefix_ = Session().BedNoPrefix;
  } catch (const DbError& e) {
    // A prefix left from the ward chosen before would be wrong for this one.
    prefix_.clear();
    ShowDbError(windowTitle(), QStringLiteral("读取床位前缀失败"), e.text());
  }
  ReopenLists();
  if (patients_.size() > 0) ShowDetails();
}

// Shows the patient of the current row and keeps what the buttons need later: rowDoctors_ and
// ownBed_ stay those of the last patient shown here. The scheme and available money take a
// separate query, so a failure there leaves the fields from the row in place.
void TfrmBQ_Hcbccl::ShowDetails() {
  const int r = PatientRow();
  if (r < 0) return;
  EdtJch->setText(CutBedPrefix(patients_.value(r, "RYCWH0").toString(), prefix_));
  EdtXm->setText(patients_.value(r, "XM0000").toString().trimmed());
  EdtXb->setText(patients_.value(r, "XB0000").toString().trimmed());
  EdtRyqk->setText(patients_.value(r, "RYSQK0").toString().trimmed());
  EdtZyys->setText(patients_.value(r, "SXYSXM").toString().trimmed());
  EdtZzys->setText(patients_.value(r, "ZZYSXM").toString().trimmed());
  EdtZrys->setText(patients_.value(r, "ZRYSXM").toString().trimmed());
  // The order is attending, director, resident, the same as in the ChangeBed call that follows the
  // placement dialog.
  rowDoctors_ = {patients_.value(r, "ZZYS00").toLongLong(), patients_.value(r, "ZRYS00").toLongLong(),
                 patients_.value(r, "SXYS00").toLongLong()};
  // A flag of 1 marks the patient's own bed. Other rows are reserved beds, and only those can be
  // released with TBtnTc.
  ownBed_ = patients_.value(r, "BCBZ00").toInt() == 1;
  TBtnTc->setEnabled(!ownBed_);
  try {
    const PatientSummary s = GetPatientSummary(database(), patients_.value(r, "ZYH000").toString());
    EdtFb->setText(s.scheme);
    EdtKyje->setText(s.available);
  } catch (const DbError& e) {
    ShowDbError(windowTitle(), QStringLiteral("读取病人信息失败"), e.text());
  }
}

// Looks up the typed present bed among the patients. With prefix "A" and "12" typed, for example,
// FullBedNo supplies the full number that is compared with RYCWH0. An empty edit or list is passed
// over without a message.
void TfrmBQ_Hcbccl::EdtJchEnter() {
  const QString bed = EdtJch->text().trimmed();
  if (bed.isEmpty() || patients_.size() == 0) return;
  const int r = Find(patients_, "RYCWH0", FullBedNo(prefix_, bed));
  if (r < 0) {
    ShowWarningBox(QStringLiteral("床号不正确"));
    EdtJch->selectAll();
    return;
  }
  // The row handler is silenced so that the details are read once, by the call below.
  filling_ = true;
  DBGridEhZybr->setCurrentIndex(patientModel_->index(r, 0));
  filling_ = false;
  ShowDetails();
}

// Looks for the typed bed among the free beds first, then among the beds of the ward's patients.
// Only a number found in neither list is refused.
void TfrmBQ_Hcbccl::EdtXchEnter() {
  const QString bed = EdtXch->text().trimmed();
  if (bed.isEmpty() || freeBeds_.size() == 0) return;
  const QString full = FullBedNo(prefix_, bed);
  if (const int r = Find(freeBeds_, "CH0000", full); r >= 0) {
    DBGridEhYxcw->setCurrentIndex(freeBedModel_->index(r, 0));
    return;
  }
  if (const int r = Find(patients_, "RYCWH0", full); r >= 0) {
    // An occupied bed only moves the patient grid to its row. The present bed and the details
    // shown stay as they are.
    filling_ = true;
    DBGridEhZybr->setCurrentIndex(patientModel_->index(r, 0));
    filling_ = false;
    return;
  }
  ShowWarningBox(QStringLiteral("新/包床号不正确"));
  EdtXch->selectAll();
}

// The header has already turned its sort indicator when sectionClicked arrives, so the order read
// here is the new one. The column number indexes WardPatientColumns directly, so that list must
// follow the order of kPatientColumns.
void TfrmBQ_Hcbccl::SortPatients(int column) {
  const GridSortColumns known = WardPatientColumns();
  const bool descending = DBGridEhZybr->horizontalHeader()->sortIndicatorOrder() == Qt::DescendingOrder;
  const QString sql = SortQueryByGridTitle(patientsSql_, known, known.at(column), descending);
  // An unchanged query text means there is no new order to load, and the grid keeps its rows and
  // selection.
  if (sql == patientsSql_) return;
  patientsSql_ = sql;
  try {
    patients_ = LoadWardPatients(database(), Ward(), patientsSql_);
  } catch (const DbError& e) {
    ShowDbError(windowTitle(), QStringLiteral("读取病人失败"), e.text());
  }
  FillPatients();
}

// Works as SortPatients does, but FillFreeBeds also puts the first bed of the new order into
// EdtXch, replacing the one that was there.
void TfrmBQ_Hcbccl::SortFreeBeds(int column) {
  const GridSortColumns known = FreeBedColumns();
  const bool descending = DBGridEhYxcw->horizontalHeader()->sortIndicatorOrder() == Qt::DescendingOrder;
  const QString sql = SortQueryByGridTitle(freeBedsSql_, known, known.at(column), descending);
  if (sql == freeBedsSql_) return;
  freeBedsSql_ = sql;
  try {
    freeBeds_ = LoadFreeBeds(database(), Ward(), freeBedsSql_);
  } catch (const DbError& e) {
    ShowDbError(windowTitle(), QStringLiteral("读取床位失败"), e.text());
  }
  FillFreeBeds();
}

// The common end of a successful change. The lists are read again before the message, so the grids
// behind the box already show the result.
void TfrmBQ_Hcbccl::AfterChange(const QString& said, bool showDetails) {
  ReopenLists();
  ShowInfoBox(said);
  // The box gone, the cashier goes on in this window, not in the main one
  // behind it (which the closing box may hand the keyboard to first).
  QTimer::singleShot(0, this, [this] {
    raise();
    activateWindow();
  });
  // Clearing comes after ReopenLists because FillFreeBeds has just put a bed into EdtXch. The new
  // bed thus stays blank until one is picked, and a second click on a button cannot reuse the last
  // one. With showDetails the first patient of the list is shown again.
  ClearBedFields();
  if (showDetails) ShowDetails();
}

// Moves the patient by one of two ways. A reserved bed is changed at once with the doctors from
// rowDoctors_; the patient's own bed goes through the placement dialog, where bed and doctors can
// be altered before ChangeBed runs.
void TfrmBQ_Hcbccl::TBtnHcClick() {
  const QString present = EdtJch->text().trimmed(), target = EdtXch->text().trimmed();
  if (present.isEmpty() || target.isEmpty()) {
    ShowWarningBox(QStringLiteral("新床号和现床号必须填写！"));
    return;
  }
  // Both texts are without prefix and trimmed, so equal texts mean the same bed.
  if (present == target) {
    ShowWarningBox(QStringLiteral("新床号和现床号一样，换床无效！"));
    return;
  }
  if (!AskYesNo(QStringLiteral("确定要换床吗？"), windowTitle())) return;
  if (!ownBed_) {
    // A reserved bed moves with the patient's own doctors; nothing is asked.
    try {
      ChangeBed(database(), FullBedNo(prefix_, present), FullBedNo(prefix_, target), rowDoctors_, Session().OperatorId);
    } catch (const DbError& e) {
      ShowDbError(QStringLiteral("操作失败"), QStringLiteral("系统操作失败!"), e.text());
      return;
    }
    AfterChange(QStringLiteral("病人换床成功"), true);
    return;
  }
  // The dialog gets the same ward and db_, and is filled in with the selected free bed and the
  // present doctors before it opens.
  TfrmBQ_Szys placement(this, db_);
  placement.WardNo = edRZBQMC->currentValue();
  placement.SetBedFilter(Ward());
  const QModelIndex free = DBGridEhYxcw->currentIndex();
  if (free.isValid() && free.row() < freeBeds_.size())
    placement.Preset(placement.InpEdtCh, {freeBeds_.value(free.row(), "CH0000").toString().trimmed(), "", "", ""});
  const int r = PatientRow();
  // Builds a lookup row with the name first, three blanks, and the doctor's number at index 4; a
  // resident adds the department at index 5. A number of 0 or less means no doctor, and the lookup
  // is left empty.
  auto preset = [&](TInputEditBDE* lookup, const char* nameField, qint64 doctor, bool resident) {
    if (doctor <= 0 || r < 0) return;
    QStringList row = {patients_.value(r, QString::fromLatin1(nameField)).toString().trimmed(), "", "", "",
                       QString::number(doctor)};
    // The resident given carries his department, as a resident chosen does.
    if (resident) row << ResidentDepartment(database(), doctor);
    placement.Preset(lookup, row);
  };
  // The try block is needed because ResidentDepartment reads the database. On failure the dialog
  // is not opened and nothing has been changed.
  try {
    preset(placement.InpEdtZyys, "SXYSXM", rowDoctors_.resident, true);
    preset(placement.InpEdtZzys, "ZZYSXM", rowDoctors_.attending, false);
    preset(placement.InpEdtZrys, "ZRYSXM", rowDoctors_.director, false);
  } catch (const DbError& e) {
    ShowDbError(windowTitle(), QStringLiteral("读取医生失败"), e.text());
    return;
  }
  if (placement.exec() != QDialog::Accepted) return;
  // Accepted with neither a resident nor a bed counts as no change.
  if (placement.SzysResidentNo <= 0 && placement.SzysBedNo.isEmpty()) return;
  // The bed the placement chose is the bed the patient moves to.
  const QString newBed = placement.SzysBedNo.isEmpty() ? FullBedNo(prefix_, target) : placement.SzysBedNo;
  try {
    ChangeBed(database(), FullBedNo(prefix_, present), newBed,
              {placement.SzysAttendingNo, placement.SzysDirectorNo, placement.SzysResidentNo}, Session().OperatorId);
  } catch (const DbError& e) {
    ShowDbError(windowTitle(), QStringLiteral("病人换床失败"), e.text());
    return;
  }
  AfterChange(QStringLiteral("病人换床成功"), false);
}

// Reserves the bed in EdtXch in addition to the one in EdtJch, which identifies the patient.
// Nothing is written before the user confirms.
void TfrmBQ_Hcbccl::TbtnBcClick() {
  const QString present = EdtJch->text().trimmed(), target = EdtXch->text().trimmed();
  if (present.isEmpty() || target.isEmpty()) {
    ShowWarningBox(QStringLiteral("床号不能为空！"));
    return;
  }
  if (!AskYesNo(QStringLiteral("确定要包床吗？"), windowTitle())) return;
  try {
    ReserveBed(database(), FullBedNo(prefix_, present), FullBedNo(prefix_, target), Session().OperatorId);
  } catch (const DbError& e) {
    ShowDbError(windowTitle(), QStringLiteral("病人包床失败"), e.text());
    return;
  }
  AfterChange(QStringLiteral("病人包床成功"), true);
}

// Releases the bed in EdtJch; EdtXch plays no part. ShowDetails disables the button while the
// patient's own bed is shown.
void TfrmBQ_Hcbccl::TBtnTcClick() {
  if (patients_.size() == 0) return;
  const QString bed = EdtJch->text().trimmed();
  if (bed.isEmpty()) {
    ShowWarningBox(QStringLiteral("床号不能为空！"));
    return;
  }
  if (!AskYesNo(QStringLiteral("确定要退床吗？"), windowTitle())) return;
  try {
    ReleaseBed(database(), FullBedNo(prefix_, bed), Session().OperatorId);
  } catch (const DbError& e) {
    ShowDbError(windowTitle(), QStringLiteral("病人退床失败"), e.text());
    return;
  }
  AfterChange(QStringLiteral("病人退床成功"), true);
}

bool TfrmBQ_Hcbccl::eventFilter(QObject* watched, QEvent* event) {
  // Return and the keypad's Enter both count. Returning true consumes the key, so it does not go
  // on to the edit or the window.
  if (event->type() == QEvent::KeyPress && IsEnter(static_cast<QKeyEvent*>(event)->key())) {
    if (watched == EdtJch) {
      EdtJchEnter();
      return true;
    }
    if (watched == EdtXch) {
      EdtXchEnter();
      return true;
    }
  }
  if (event->type() == QEvent::FocusIn) {
    // A single row is already current, so no row change can ever fire for it. Giving the grid the
    // focus stands in for picking that row.
    if (watched == DBGridEhZybr && patients_.size() == 1) ShowDetails();
    if (watched == DBGridEhYxcw && freeBeds_.size() == 1)
      EdtXch->setText(CutBedPrefix(freeBeds_.value(0, "CH0000").toString(), prefix_));
  }
  return TfrmRootModel::eventFilter(watched, event);
}

}  // namespace his::patients
