/*
 * Runs a ward form that finds a stay by its number and edits that stay's records in a grid.
 * LoadPatient puts the stay found into stay_, OpenRecords reads its rows into the grid model and
 * notes the stay in opened_, and checks and writes go by opened_. SetEditMode switches between
 * browsing and editing, and a save writes the grid's rows and the remembered deletions in one
 * transaction. Keys from the grid, its cell editors and the lookups laid over cells meet in the
 * same key handlers. The record-specific work is left to hooks such as ReadRecords, CheckRecords,
 * WriteRecords and AfterInsert.
 */
#include "patients/record_editor_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

#include "core/db/transaction_guard.h"
#include "core/messages/messages.h"
#include "core/session/data_module.h"
#include "core/widgets/lookup_edit.h"
#include "core/widgets/lookup_popup.h"

namespace his::patients {

namespace {

const QString kNotFound = QStringLiteral("本病区找不到该病人");
const QString kAddFailed = QStringLiteral("    添加失败！   ");
const QString kEditFailed = QStringLiteral("    修改失败！   ");
const QString kSaveFailed = QStringLiteral("    保存失败！    ");
const QString kNothingToDelete = QStringLiteral("无记录可删除！");
const QString kAskDelete = QStringLiteral("真得要删除记录吗?");
const QString kAskSave = QStringLiteral("记录未保存，要保存吗?");
const QString kConfirm = QStringLiteral("确认");

// Qt reports the main key as Key_Return and the one on the number pad as Key_Enter; both count.
bool IsEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// Leaving a control for another of the form, not for a pop-up or another window.
bool LeavesForTheForm(QEvent* event) {
  // The cast is valid only for focus events, so callers test for FocusOut first.
  const Qt::FocusReason r = static_cast<QFocusEvent*>(event)->reason();
  return r != Qt::PopupFocusReason && r != Qt::ActiveWindowFocusReason;
}

// The grid, with a way to post what its open cell editor holds.
class RecordGridView : public QTableView {
 public:
  using QTableView::QTableView;
  // Passes the open editor's text through the delegate into the model. Code that reads the rows,
  // removes one or ends editing calls this first, because until then the typed text exists only in
  // the editor.
  void commitEditing() {
    if (state() != EditingState) return;
    for (QLineEdit* editor : viewport()->findChildren<QLineEdit*>()) {
      // A closed editor can remain a hidden child until Qt deletes it; its old text must not be
      // posted again.
      if (!editor->isVisible()) continue;
      commitData(editor);
      closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
  }
};

// A cell's editor: Enter, Tab and Shift+Tab post the text and then move as
// they move on the grid itself; a cell takes no more than its field holds.
class CellDelegate : public QStyledItemDelegate {
 public:
  // The callback is how a key typed in a cell editor reaches the form, since the grid's event
  // filter does not see keys sent to the editor.
  CellDelegate(RecordGridModel* model, std::function<void(int, Qt::KeyboardModifiers)> onMove, QObject* parent)
      : QStyledItemDelegate(parent), model_(model), onMove_(std::move(onMove)) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
    auto* editor = new QLineEdit(parent);
    editor->setFrame(false);
    // Only visible columns carry a length, and one of 0 sets no limit.
    if (index.column() < model_->visibleCount() && model_->visibleColumn(index.column()).maxLength > 0)
      editor->setMaxLength(model_->visibleColumn(index.column()).maxLength);
    return editor;
  }

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      const int k = key->key();
      if (IsEnter(k) || k == Qt::Key_Tab || k == Qt::Key_Backtab) {
        auto* editor = qobject_cast<QWidget*>(object);
        // The text is posted and the editor closed before the move, so the value lands in the cell
        // it was typed in and not in the next one.
        emit commitData(editor);
        emit closeEditor(editor, QAbstractItemDelegate::NoHint);
        // Qt sends Shift+Tab as Key_Backtab; it is passed on as Tab with Shift, which GridKeyDown
        // treats as a step back.
        onMove_(k == Qt::Key_Backtab ? int(Qt::Key_Tab) : k,
                k == Qt::Key_Backtab ? (key->modifiers() | Qt::ShiftModifier) : key->modifiers());
        // Consumed here, so the base delegate does not handle the same key and move a second time.
        return true;
      }
    }
    return QStyledItemDelegate::eventFilter(object, event);
  }

 private:
  RecordGridModel* model_;
  std::function<void(int, Qt::KeyboardModifiers)> onMove_;
};

QLineEdit* HeaderEdit(QWidget* parent, const char* name, bool readOnly) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  e->setReadOnly(readOnly);
  // Read-only fields can still be clicked, to copy their text for example, but Tab passes over
  // them.
  if (readOnly) e->setFocusPolicy(Qt::ClickFocus);
  return e;
}

QPushButton* ToolButton(QWidget* parent, const char* name, const QString& caption) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QString::fromLatin1(name));
  // In a dialog, Enter would otherwise press an auto-default button; here Enter is meant for
  // moving through fields and cells.
  b->setAutoDefault(false);
  return b;
}

}  // namespace

// ---- RecordGridModel ------------------------------------------------------

RecordGridModel::RecordGridModel(QList<RecordColumn> visible, QStringList hidden, QObject* parent)
    : QAbstractTableModel(parent), visible_(std::move(visible)), hidden_(std::move(hidden)) {}

// Rows have no children, so a valid parent must give 0, as Qt expects of a flat table.
int RecordGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int RecordGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(visible_.size() + hidden_.size());
}

// Hidden columns are numbered after the visible ones. With three visible and two hidden, column 4
// is the second hidden field, and column 5 gives an empty name.
QString RecordGridModel::fieldOf(int column) const {
  if (column < 0) return {};
  if (column < visible_.size()) return visible_.at(column).field;
  return hidden_.value(column - int(visible_.size()));
}

// Searches hidden columns too, and returns -1 for a field without a column, which callers must
// test before using it as an index.
int RecordGridModel::columnOf(const QString& field) const {
  for (int i = 0; i < columnCount(); ++i)
    if (fieldOf(i) == field) return i;
  return -1;
}

QVariant RecordGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_.size()) return {};
  if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
  // Display and editing get the same text; a field the row does not hold shows as empty.
  return rows_.at(index.row()).values.value(fieldOf(index.column())).toString();
}

QVariant RecordGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Vertical) return section + 1;
  return section < visible_.size() ? visible_.at(section).caption : fieldOf(section);
}

Qt::ItemFlags RecordGridModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = QAbstractTableModel::flags(index);
  // A cell can be edited only when the whole model is open for editing and its own column allows
  // it; hidden columns never are.
  if (editable_ && index.isValid() && index.column() < visible_.size() && visible_.at(index.column()).editable)
    f |= Qt::ItemIsEditable;
  return f;
}

// Goes through setField like the form's own changes, so both ways of writing announce the changed
// cell to the view.
bool RecordGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || !index.isValid() || index.row() >= rows_.size()) return false;
  setField(index.row(), fieldOf(index.column()), value.toString());
  return true;
}

void RecordGridModel::setRows(const QList<RecordRow>& rows) {
  beginResetModel();
  rows_ = rows;
  // The remembered deletions belong to the rows being replaced; kept, they would be written again
  // with the next save.
  deleted_.clear();
  endResetModel();
}

void RecordGridModel::clear() { setRows({}); }

// Returns the new row's index so the caller can make it the current one.
int RecordGridModel::appendRow(const RecordRow& row) {
  const int r = int(rows_.size());
  beginInsertRows({}, r, r);
  rows_.append(row);
  endInsertRows();
  return r;
}

void RecordGridModel::removeRecord(int r) {
  if (r < 0 || r >= rows_.size()) return;
  beginRemoveRows({}, r, r);
  const RecordRow gone = rows_.takeAt(r);
  // Only a row that came from the database needs deleting there; a new one was never written and
  // simply disappears.
  if (!gone.isNew()) deleted_.append(gone);
  endRemoveRows();
}

// A field without a column is still stored in the row, only without a change signal, as there is
// no cell to repaint. An empty field name or a row out of range is ignored.
void RecordGridModel::setField(int r, const QString& field, const QString& value) {
  if (r < 0 || r >= rows_.size() || field.isEmpty()) return;
  rows_[r].values[field] = value;
  const int c = columnOf(field);
  if (c >= 0) emit dataChanged(index(r, c), index(r, c));
}

// ---- WardRecordEditor -----------------------------------------------------

WardRecordEditor::WardRecordEditor(const QString& objectName, const QString& caption, QList<RecordColumn> visible,
                                   QStringList hidden, QWidget* parent)
    : TfrmOperateModel(parent) {
  setObjectName(objectName);
  setWindowTitle(caption);
  // Created before the grid, because the grid, its delegate and the navigator's buttons all work
  // with it.
  model_ = new RecordGridModel(std::move(visible), std::move(hidden), this);

  auto* layout = new QVBoxLayout(this);
  auto* header = new QHBoxLayout;
  edtZYH000 = HeaderEdit(this, "edtZYH000", false);
  edtRYCWH0 = HeaderEdit(this, "edtRYCWH0", true);
  edtName = HeaderEdit(this, "edtName", true);
  edtXB0000 = HeaderEdit(this, "edtXB0000", true);
  auto* zyhLabel = new QLabel(QStringLiteral("住院号（&N）"), this);
  zyhLabel->setBuddy(edtZYH000);
  header->addWidget(zyhLabel);
  header->addWidget(edtZYH000);
  header->addWidget(new QLabel(QStringLiteral("床 位 号"), this));
  header->addWidget(edtRYCWH0);
  header->addWidget(new QLabel(QStringLiteral("病人姓名"), this));
  header->addWidget(edtName);
  header->addWidget(new QLabel(QStringLiteral("性    别"), this));
  header->addWidget(edtXB0000);

  auto* tools = new QHBoxLayout;
  BtnAdd = ToolButton(this, "BtnAdd", QStringLiteral("增加(&A)"));
  BtnDelete = ToolButton(this, "BtnDelete", QStringLiteral("删除(&D)"));
  BtnEdit = ToolButton(this, "BtnEdit", QStringLiteral("修改(&E)"));
  BtnSave = ToolButton(this, "BtnSave", QStringLiteral("保存(&S)"));
  BtnCancel = ToolButton(this, "BtnCancel", QStringLiteral("取消(&C)"));
  BtnRefresh = ToolButton(this, "BtnRefresh", QStringLiteral("刷新(&R)"));
  BtnSearch = ToolButton(this, "BtnSearch", QStringLiteral("查找(&F)"));
  BtnSearch->hide();
  BtnExit = ToolButton(this, "BtnExit", QStringLiteral("退出(&X)"));
  BtnHelp = ToolButton(this, "BtnHelp", QStringLiteral("帮助(&H)"));
  for (QPushButton* b : {BtnAdd, BtnDelete, BtnEdit, BtnSave, BtnCancel, BtnRefresh, BtnSearch, BtnExit, BtnHelp})
    tools->addWidget(b);
  DBNavigator1 = new QWidget(this);
  DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
  auto* nav = new QHBoxLayout(DBNavigator1);
  nav->setContentsMargins(0, 0, 0, 0);
  struct Step { const char* name; const char* arrow; const char* hint; };
  const Step steps[] = {{"nbFirst", "|<", "首记录"}, {"nbPrior", "<", "上一记录"}, {"nbNext", ">", "下一记录"},
                        {"nbLast", ">|", "末记录"}};
  for (int i = 0; i < 4; ++i) {
    auto* b = new QToolButton(DBNavigator1);
    b->setObjectName(QString::fromLatin1(steps[i].name));
    b->setText(QString::fromLatin1(steps[i].arrow));
    b->setToolTip(QString::fromUtf8(steps[i].hint));
    // Clicking these buttons leaves the focus where it is; taking it from the number field would
    // run EdtZYH000Exit and load a stay.
    b->setFocusPolicy(Qt::NoFocus);
    nav->addWidget(b);
    connect(b, &QToolButton::clicked, this, [this, i] {
      const int rows = model_->rowCount();
      if (rows == 0) return;
      const QModelIndex at = DBGrid1->currentIndex();
      const int row = at.isValid() ? at.row() : 0;
      // The target is kept inside the grid: with five rows, "next" on row 4 gives min(4, 5) = 4
      // and stays there. Without a current cell, row 0 is the starting point.
      const int to = i == 0 ? 0 : i == 1 ? qMax(0, row - 1) : i == 2 ? qMin(rows - 1, row + 1) : rows - 1;
      DBGrid1->setCurrentIndex(model_->index(to, at.isValid() ? at.column() : 0));
    });
  }
  tools->addWidget(DBNavigator1);
  tools->addStretch();

  auto* grid = new RecordGridView(this);
  DBGrid1 = grid;
  DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
  DBGrid1->setModel(model_);
  DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
  DBGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
  // While records are open, GridKeyDown handles Tab itself. With none open, this setting lets Tab
  // leave the grid as it would any other control.
  DBGrid1->setTabKeyNavigation(false);
  // Hidden in the view only: their fields can still be found through the model's columnOf and
  // fieldOf.
  for (int c = model_->visibleCount(); c < model_->columnCount(); ++c) DBGrid1->setColumnHidden(c, true);
  DBGrid1->setItemDelegate(new CellDelegate(
      model_, [this](int key, Qt::KeyboardModifiers m) { GridKeyDown(key, m); }, DBGrid1));
  DBGrid1->installEventFilter(this);
  edtZYH000->installEventFilter(this);

  layout->addLayout(header);
  layout->addLayout(tools);
  layout->addWidget(DBGrid1, 1);

  connect(BtnAdd, &QPushButton::clicked, this, &WardRecordEditor::BtnAddClick);
  connect(BtnDelete, &QPushButton::clicked, this, &WardRecordEditor::BtnDeleteClick);
  connect(BtnEdit, &QPushButton::clicked, this, &WardRecordEditor::BtnEditClick);
  connect(BtnSave, &QPushButton::clicked, this, &WardRecordEditor::BtnSaveClick);
  connect(BtnCancel, &QPushButton::clicked, this, &WardRecordEditor::BtnCancelClick);
  connect(BtnRefresh, &QPushButton::clicked, this, &WardRecordEditor::BtnRefreshClick);
  connect(BtnExit, &QPushButton::clicked, this, [this] { close(); });
  // Comes last because it touches the buttons, the grid and the model, which must all exist by
  // now.
  SetEditMode(QStringLiteral("BROWSE"));
  setFocusProxy(edtZYH000);
}

WardRecordEditor::~WardRecordEditor() {
  // The lookups go with the form; their leaving must not reach a half-destroyed form.
  for (TInputEditBDE* l : lookups_) l->removeEventFilter(this);
  DBGrid1->removeEventFilter(this);
  edtZYH000->removeEventFilter(this);
}

// A database set on the form takes precedence over the session's.
Database& WardRecordEditor::database() const { return db_ ? *db_ : HisDb(); }

// The form becomes the parent and so destroys the lookup with itself. The event filter brings the
// lookup's keys and focus changes to this form, and the lookup stays hidden until
// ShowLookupOverCell places it.
void WardRecordEditor::AddLookup(TInputEditBDE* lookup) {
  lookup->setParent(this);
  lookup->hide();
  lookup->installEventFilter(this);
  lookups_ << lookup;
}

void WardRecordEditor::HideLookups() {
  for (TInputEditBDE* l : lookups_) l->hide();
}

void WardRecordEditor::showEvent(QShowEvent* event) {
  TfrmOperateModel::showEvent(event);
  // Done at the first show only, so showing the form again does not move the focus. A lookup added
  // after that moment gets no session defaults here.
  if (lookupDefaultsTaken_) return;
  lookupDefaultsTaken_ = true;
  for (TInputEditBDE* l : lookups_) TakeSessionLookupDefaults(l);
  edtZYH000->setFocus();
}

// Returns true only when stay_ holds the stay just found. A blank number, a database error and an
// unknown number all empty the header and the grid and mark the records as closed. It does not
// read the records of a found stay; callers decide whether to open them or keep the rows being
// edited.
bool WardRecordEditor::LoadPatient() {
  const QString number = edtZYH000->text().trimmed();
  auto closeRecords = [this] {
    edtName->clear();
    edtXB0000->clear();
    edtRYCWH0->clear();
    model_->clear();
    open_ = false;
  };
  if (number.isEmpty()) {
    // A blank number is no error, so the form is emptied without a message.
    closeRecords();
    return false;
  }
  std::optional<WardStay> found;
  try {
    found = FindWardStay(database(), number);
  } catch (const DbError& e) {
    closeRecords();
    ShowDbError(windowTitle(), kNotFound, e.text());
    return false;
  }
  if (!found) {
    closeRecords();
    ShowErrorBox(kNotFound);
    // The focus goes back once the move that left the field is over.
    QTimer::singleShot(0, edtZYH000, [edit = edtZYH000] {
      edit->setFocus();
      edit->selectAll();
    });
    return false;
  }
  stay_ = *found;
  edtName->setText(stay_.name);
  edtXB0000->setText(stay_.sex);
  edtRYCWH0->setText(stay_.bed);
  return true;
}

// On a failed read the grid is emptied and open_ is false, which makes the key handlers ignore the
// grid.
void WardRecordEditor::OpenRecords() {
  try {
    model_->setRows(ReadRecords(database(), stay_.stayId));
    open_ = true;
    // Notes whose rows the grid now shows. LoadPatient can replace stay_ later without reloading
    // them, so checks and writes use this copy.
    opened_ = stay_;
  } catch (const DbError& e) {
    model_->clear();
    open_ = false;
    ShowDbError(windowTitle(), QStringLiteral("读取记录失败"), e.text());
    return;
  }
  if (model_->rowCount() > 0) DBGrid1->setCurrentIndex(model_->index(0, 0));
}

// Meant to be called right after LoadPatient: if the number now names another stay, the ids differ
// and that stay's rows are read.
void WardRecordEditor::ReopenUnlessEditing() {
  // The rows typed since the last save stay while the same stay is edited.
  if (editMode_ && open_ && opened_.stayId == stay_.stayId) return;
  OpenRecords();
}

// Anything but "BROWSE" means editing, so "Add" and "Edit" have the same effect here. Delete stays
// enabled in both modes, because BtnDeleteClick treats them differently.
void WardRecordEditor::SetEditMode(const QString& mode) {
  const bool browse = mode.trimmed().compare(QLatin1String("BROWSE"), Qt::CaseInsensitive) == 0;
  editMode_ = !browse;
  BtnAdd->setEnabled(browse);
  BtnEdit->setEnabled(browse);
  BtnRefresh->setEnabled(browse);
  BtnSave->setEnabled(!browse);
  BtnCancel->setEnabled(!browse);
  BtnDelete->setEnabled(true);
  // An open cell editor is posted before the model and the triggers change, so switching the mode
  // does not lose its text.
  static_cast<RecordGridView*>(DBGrid1)->commitEditing();
  model_->setEditable(!browse);
  DBGrid1->setEditTriggers(browse ? QAbstractItemView::NoEditTriggers
                                  : QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                                        QAbstractItemView::EditKeyPressed);
  HideLookups();
}

// Lays the lookup over the current cell. The cell's position is relative to the viewport, while
// the lookup is a child of the form, so the position is mapped first.
void WardRecordEditor::ShowLookupOverCell(TInputEditBDE* edit) {
  const QModelIndex at = DBGrid1->currentIndex();
  if (!at.isValid()) return;
  const QRect cell = DBGrid1->visualRect(at);
  const QPoint topLeft = DBGrid1->viewport()->mapTo(this, cell.topLeft());
  edit->setGeometry(topLeft.x(), topLeft.y(), cell.width() + 2, cell.height());
  edit->clear();
  // Emptied before use, so LookupExit cannot take a choice left over from an earlier cell.
  edit->ResultFields.clear();
  // Remembered because the current cell may already be another by the time LookupExit hands over
  // the choice.
  lookupRow_ = at.row();
  edit->show();
  edit->raise();
  edit->setFocus(Qt::OtherFocusReason);
}

void WardRecordEditor::FocusColumn(int column) {
  const QModelIndex at = DBGrid1->currentIndex();
  // Without a current cell the first row is used; in an empty grid only the focus moves.
  const int row = at.isValid() ? at.row() : (model_->rowCount() > 0 ? 0 : -1);
  if (row >= 0) DBGrid1->setCurrentIndex(model_->index(row, column));
  DBGrid1->setFocus();
}

// An unknown field or a row out of range leaves the current cell alone, but the grid still gets
// the focus.
void WardRecordEditor::FocusCell(int row, const QString& field) {
  const int column = model_->columnOf(field);
  if (row >= 0 && row < model_->rowCount() && column >= 0) DBGrid1->setCurrentIndex(model_->index(row, column));
  DBGrid1->setFocus();
}

void WardRecordEditor::NextColumn() {
  const QModelIndex at = DBGrid1->currentIndex();
  if (!at.isValid()) return;
  // Wraps to the first column of the same row: with four visible columns, 3 is followed by 0.
  // Hidden columns are never reached.
  const int next = at.column() + 1 >= model_->visibleCount() ? 0 : at.column() + 1;
  DBGrid1->setCurrentIndex(model_->index(at.row(), next));
}

// Compares the row with a freshly made one, so AfterInsert must give equal values on each call; a
// running clock time would make an untouched row look typed into. A row changed further by
// AddDefaults no longer counts as untouched.
bool WardRecordEditor::UntouchedNewRow(int row) const {
  if (row < 0 || row >= model_->rowCount() || !model_->row(row).isNew()) return false;
  RecordRow blank;
  AfterInsert(blank);
  return model_->row(row).values == blank.values;
}

// Returns true when the key is used up. It serves both the grid's event filter, which goes on to
// GridKeyPress after false, and the cell delegate, which ignores the result.
bool WardRecordEditor::GridKeyDown(int key, Qt::KeyboardModifiers modifiers) {
  if (!open_) return false;
  // As in any data grid being edited: Down past the last row appends one,
  // Up leaves a row appended and never typed into and drops it.
  const QModelIndex at = DBGrid1->currentIndex();
  const int last = model_->rowCount() - 1;
  // Also starts an empty grid: there is no current cell, last is -1, and the first row is
  // appended.
  if (editMode_ && key == Qt::Key_Down && modifiers == Qt::NoModifier && (!at.isValid() || at.row() == last)) {
    // A last row that is still untouched is not followed by another blank one, but the key is
    // consumed all the same.
    if (!UntouchedNewRow(last)) {
      RecordRow row;
      AfterInsert(row);
      const int r = model_->appendRow(row);
      DBGrid1->setCurrentIndex(model_->index(r, at.isValid() ? at.column() : 0));
    }
    return true;
  }
  if (editMode_ && key == Qt::Key_Up && modifiers == Qt::NoModifier && at.isValid() && at.row() == last &&
      UntouchedNewRow(last)) {
    model_->removeRecord(last);
    if (last > 0) DBGrid1->setCurrentIndex(model_->index(last - 1, at.column()));
    return true;
  }
  const bool back = key == Qt::Key_Backtab || (key == Qt::Key_Tab && (modifiers & Qt::ShiftModifier));
  if (back) {
    const QModelIndex at = DBGrid1->currentIndex();
    // Going back stops at the first column, unlike the forward move, which wraps.
    if (at.isValid() && at.column() > 0) DBGrid1->setCurrentIndex(model_->index(at.row(), at.column() - 1));
    return true;
  }
  if (IsEnter(key) || key == Qt::Key_Tab) {
    NextColumn();
    return true;
  }
  return false;
}

bool WardRecordEditor::GridKeyPress(QKeyEvent* event) {
  const QModelIndex at = DBGrid1->currentIndex();
  if (at.isValid()) currentColumn_ = at.column();
  const QString text = event->text();
  // Arrows, function keys and other keys without printable text are left to the grid itself.
  if (!editMode_ || !open_ || !at.isValid() || text.isEmpty() || !text.at(0).isPrint()) return false;
  // Combinations with Ctrl or Alt are shortcuts, not the start of typing.
  if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
  bool consumed = false;
  // LookupForKey can answer in three ways: with a lookup to open, by setting consumed to say it
  // has dealt with the key, or with neither, and then the grid starts its ordinary cell editor.
  TInputEditBDE* lookup = LookupForKey(model_->fieldOf(at.column()), text.at(0), &consumed);
  if (lookup) {
    ShowLookupOverCell(lookup);
    // The key typed is the lookup's first: it opens its list with it.
    if (!consumed) {
      QKeyEvent press(QEvent::KeyPress, event->key(), event->modifiers(), text);
      QApplication::sendEvent(lookup, &press);
      QKeyEvent release(QEvent::KeyRelease, event->key(), event->modifiers(), text);
      QApplication::sendEvent(lookup, &release);
    }
    return true;
  }
  return consumed;
}

bool WardRecordEditor::LookupKeyDown(TInputEditBDE* lookup, int key) {
  // Moving the focus to the grid makes the lookup lose it, and that focus-out runs LookupExit,
  // which stores the choice. The row is the one in lookupRow_, so stepping to the next column
  // first does no harm.
  if (IsEnter(key)) {
    NextColumn();
    DBGrid1->setFocus();
    return true;
  }
  // The result and the text are emptied before the lookup is hidden and the focus moves, so a
  // focus-out on the way finds nothing for LookupExit to hand over.
  if (key == Qt::Key_Escape) {
    // Nothing chosen is taken: the row stays as it was.
    lookup->ResultFields.clear();
    lookup->clear();
    HideLookups();
    FocusColumn(0);
    return true;
  }
  return false;
}

// Text typed without choosing a row leaves ResultFields empty and is dropped. The row index is
// tested again because rows may have been removed since the lookup was opened.
void WardRecordEditor::LookupExit(TInputEditBDE* lookup) {
  try {
    if (!lookup->text().trimmed().isEmpty() && !lookup->ResultFields.isEmpty() && lookupRow_ >= 0 &&
        lookupRow_ < model_->rowCount())
      TakeLookupRow(lookup, lookupRow_);
  } catch (const std::exception&) {
    HideLookups();
  }
  lookup->hide();
  lookup->clear();
  lookup->ResultFields.clear();
}

// While editing, leaving the number field loads nothing, so unsaved rows stay. When browsing, a
// stay that is found goes straight into editing.
void WardRecordEditor::EdtZYH000Exit() {
  if (editMode_) return;
  if (!LoadPatient()) return;
  OpenRecords();
  SetEditMode(QStringLiteral("Edit"));
}

bool WardRecordEditor::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edtZYH000) {
    if (event->type() == QEvent::KeyPress && IsEnter(static_cast<QKeyEvent*>(event)->key())) {
      // Moving the focus to the grid causes the focus-out handled below, which is what loads the
      // stay.
      FocusColumn(0);
      return true;
    }
    if (event->type() == QEvent::FocusOut && LeavesForTheForm(event)) EdtZYH000Exit();
    return false;
  }
  if (watched == DBGrid1) {
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Movement keys are tried first; only what is left over can open a lookup.
    if (GridKeyDown(key->key(), key->modifiers())) return true;
    return GridKeyPress(key);
  }
  auto* lookup = qobject_cast<TInputEditBDE*>(watched);
  if (!lookup || !lookups_.contains(lookup)) return false;
  if (event->type() == QEvent::KeyPress) {
    // While the lookup's list is open, Enter and Escape belong to the list and are not used to
    // leave the cell.
    const bool listShown = lookup->Popup() && lookup->Popup()->isVisible();
    return !listShown && LookupKeyDown(lookup, static_cast<QKeyEvent*>(event)->key());
  }
  // A lookup already hidden has been dealt with, so its focus-out is ignored. The event itself is
  // passed on for the widget's own handling.
  if (event->type() == QEvent::FocusOut && lookup->isVisible() && LeavesForTheForm(event)) LookupExit(lookup);
  return false;
}

// Shows every refusal in turn but moves the focus only for the first that names a row, so the user
// ends up at the first cell to correct.
bool WardRecordEditor::ValidateRecords(QList<RecordRow>& rows) {
  const QList<RecordRefusal> refusals = CheckRecords(rows, opened_);
  bool focused = false;
  for (const RecordRefusal& r : refusals) {
    if (r.dialog)
      ShowMessageDialog(QStringLiteral("出错"), r.text);
    else
      ShowErrorBox(r.text);
    if (!focused && r.row >= 0) {
      FocusCell(r.row, r.field);
      focused = true;
    }
  }
  return refusals.isEmpty();
}

void WardRecordEditor::CommitPendingEdit() { static_cast<RecordGridView*>(DBGrid1)->commitEditing(); }

// The stay is looked up again from the number field first, and nothing is added when that fails.
// If a later step throws, BtnCancelClick rereads the rows and returns to browsing.
void WardRecordEditor::BtnAddClick() {
  if (!LoadPatient()) return;
  try {
    ReopenUnlessEditing();
    SetEditMode(QStringLiteral("Add"));
    RecordRow row;
    AfterInsert(row);
    // Comes after AfterInsert, so these defaults build on the values every new row starts with.
    AddDefaults(row);
    const int r = model_->appendRow(row);
    DBGrid1->setCurrentIndex(model_->index(r, 0));
    DBGrid1->setFocus();
  } catch (const std::exception&) {
    ShowErrorBox(kAddFailed);
    BtnCancelClick();
  }
}

void WardRecordEditor::BtnEditClick() {
  if (!LoadPatient()) return;
  try {
    ReopenUnlessEditing();
    SetEditMode(QStringLiteral("Edit"));
    // Keeps the column the user was in, or starts at the first one.
    FocusColumn(DBGrid1->currentIndex().isValid() ? DBGrid1->currentIndex().column() : 0);
  } catch (const std::exception&) {
    ShowErrorBox(kEditFailed);
    BtnCancelClick();
  }
}

// While editing, the row only leaves the grid and the next save deletes it. While browsing, the
// record is deleted at once in a transaction of its own.
void WardRecordEditor::BtnDeleteClick() {
  if (!LoadPatient()) return;
  if (!open_ || model_->rowCount() == 0) {
    ShowWarningBox(kNothingToDelete);
    return;
  }
  if (!AskYesNo(kAskDelete, kConfirm)) return;
  // Closes the cell editor before its row can be removed.
  CommitPendingEdit();
  const QModelIndex at = DBGrid1->currentIndex();
  const int row = at.isValid() ? at.row() : 0;
  if (editMode_) {
    // Written by the next save.
    model_->removeRecord(row);
    return;
  }
  const RecordRow gone = model_->row(row);
  if (!MayDeleteInBrowse(gone)) return;
  try {
    TransactionGuard tx(database());
    // Passes no rows to write and just the one deletion, for the stay whose rows the grid shows.
    WriteRecords(database(), opened_, {}, {gone});
    tx.commit();
  } catch (const RecordsRefused& e) {
    ShowErrorBox(e.text());
  } catch (const std::exception&) {
    ShowErrorBox(kSaveFailed);
  }
  // Reads the rows again after success and failure alike, so the grid shows what the database
  // holds.
  OpenRecords();
  SetEditMode(QStringLiteral("BROWSE"));
}

void WardRecordEditor::BtnSaveClick() {
  // closeEvent reads this flag to learn whether the save went through, so it must be false on each
  // early return below.
  saved_ = false;
  CommitPendingEdit();
  HideLookups();
  // The checks and the writes work on a copy: a refused or failed save
  // leaves the grid as it was.
  QList<RecordRow> rows = model_->rows();
  if (!ValidateRecords(rows)) return;
  try {
    TransactionGuard tx(database());
    WriteRecords(database(), opened_, rows, model_->deleted());
    tx.commit();
  } catch (const RecordsRefused& e) {
    ShowErrorBox(e.text());
    return;
  } catch (const DbError& e) {
    ShowMessageDialog(QStringLiteral("出错"), QStringLiteral("存盘时出错!"), e.text());
    return;
  } catch (const std::exception& e) {
    ShowMessageDialog(QStringLiteral("出错"), QStringLiteral("存盘时出错!"), QString::fromUtf8(e.what()));
    return;
  }
  saved_ = true;
  SetEditMode(QStringLiteral("BROWSE"));
  // The reload replaces new rows with their stored form and clears the remembered deletions, so
  // another save does not repeat them.
  OpenRecords();
}

void WardRecordEditor::BtnCancelClick() {
  // Posted only to close the editor; with records open, the reload below discards this text along
  // with the other unsaved changes.
  CommitPendingEdit();
  HideLookups();
  if (open_) OpenRecords();
  SetEditMode(QStringLiteral("BROWSE"));
}

void WardRecordEditor::BtnRefreshClick() {
  if (LoadPatient()) OpenRecords();
}

void WardRecordEditor::closeEvent(QCloseEvent* event) {
  // These buttons are enabled exactly while editing, so the question is asked even when nothing
  // was changed.
  if (BtnSave->isEnabled() || BtnCancel->isEnabled()) {
    switch (AskYesNoCancel(kAskSave, kConfirm)) {
      case YesNoCancel::Cancel:
        event->ignore();
        return;
      case YesNoCancel::Yes:
        BtnSaveClick();
        // A refused or failed save keeps the window open with the rows still in the grid.
        if (!saved_) {
          event->ignore();
          return;
        }
        break;
      case YesNoCancel::No:
        BtnCancelClick();
        break;
    }
  }
  TfrmOperateModel::closeEvent(event);
}

}  // namespace his::patients
