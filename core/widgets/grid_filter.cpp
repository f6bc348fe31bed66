/*
 * Narrows a grid to the rows that meet the operator's conditions. ShowFilterDialog() offers the
 * current cell's value in a dialog, which checks and orders the bounds; addCondition() then stores
 * them and calls apply(). A row must meet all stored conditions to be shown. A GridModel drops the
 * other rows itself, using tests prepared once for each condition, while for other models the view
 * hides them by FilterAccepts(). The two ways must agree on what a condition means. Conditions
 * stay until ClearFilter() and are applied again when the rows change.
 */
#include "core/widgets/grid_filter.h"

#include <QAbstractItemModel>
#include <QDateEdit>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <memory>
#include <optional>

#include "core/messages/messages.h"
#include "core/widgets/grid_model.h"

namespace his {
namespace {

const char* const kDateTimeFormat = "yyyy-MM-dd HH:mm:ss";

std::optional<QDateTime> ParseCellDate(const QString& text) { return ParseGridDateTime(text); }
std::optional<double> ParseCellNumber(const QString& text) { return ParseGridNumber(text); }

// "12.5" passes as Float but not as Int; blanks around the number do not matter.
bool IsNumberOfKind(const QString& text, FilterKind kind) {
  bool ok = false;
  if (kind == FilterKind::Int)
    text.trimmed().toLongLong(&ok);
  else
    text.trimmed().toDouble(&ok);
  return ok;
}

}  // namespace

// Judges one cell by its displayed text, for grids without a GridModel. In a range both bounds
// count as inside, and a cell or bound that cannot be read as a number or date fails the
// condition. Accepts() is the counterpart for a GridModel, so a change here belongs there too.
bool FilterAccepts(const FilterCondition& c, const QString& cellText) {
  switch (c.kind) {
    case FilterKind::String:
      // Only the lower bound carries the keyword; upper and lower case are treated alike.
      return cellText.trimmed().toLower().contains(c.lower.toLower());
    case FilterKind::Int:
    case FilterKind::Float: {
      const auto v = ParseCellNumber(cellText);
      const auto lo = ParseCellNumber(c.lower);
      const auto hi = ParseCellNumber(c.upper);
      return v && lo && hi && *lo <= *v && *v <= *hi;
    }
    case FilterKind::Date: {
      const auto v = ParseCellDate(cellText);
      const auto lo = ParseCellDate(c.lower);
      const auto hi = ParseCellDate(c.upper);
      // An empty or unreadable date is left out. With an upper bound on the 5th, the limit below
      // is midnight of the 6th: 23:59:59 on the 5th is in, 00:00:00 on the 6th is out.
      if (!v || !lo || !hi) return false;
      // The upper day runs to its last second; the next midnight is the
      // next day's.
      return *lo <= *v && *v < QDateTime(hi->date().addDays(1), QTime(0, 0));
    }
    case FilterKind::None:
      break;
  }
  return false;
}

QString FilterTypeMessage(const QString& lower, const QString& upper, const QString& field) {
  return QStringLiteral("[") + lower + QStringLiteral("] 或 [") + upper + QStringLiteral("]不符合 ") + field +
         QStringLiteral(" 数据类型！");
}

// Builds the dialog for one column. The caption goes into the labels and the field name only into
// the error message. The kind decides whether the range has date or text edits; the other pair is
// not created, so code using them must go by the kind or test the pointer.
TFrmLookFor_GridEh::TFrmLookFor_GridEh(const QString& caption, const QString& field, FilterKind kind,
                                       const QString& proposal, QWidget* parent)
    : QDialog(parent), field_(field), kind_(kind) {
  setObjectName("FrmLookFor_GridEh");
  setWindowTitle(QStringLiteral("查询条件"));
  auto* root = new QVBoxLayout(this);
  // Page 0 asks for a keyword, page 1 for a range; both are built and the kind picks one below.
  panels_ = new QStackedWidget(this);

  auto* keywordPanel = new QWidget(panels_);
  auto* kl = new QVBoxLayout(keywordPanel);
  lblKeyword = new QLabel(QStringLiteral("输入在\"") + caption + QStringLiteral("\"字段中查找的关键字符:"), keywordPanel);
  edKeyword = new QLineEdit(keywordPanel);
  edKeyword->setObjectName("edKeyword");
  kl->addWidget(lblKeyword);
  kl->addWidget(edKeyword);
  panels_->addWidget(keywordPanel);

  auto* rangePanel = new QWidget(panels_);
  auto* rl = new QGridLayout(rangePanel);
  lblRange = new QLabel(QStringLiteral("请输入您要查找的  ") + caption + QStringLiteral("  范围:"), rangePanel);
  rl->addWidget(lblRange, 0, 0, 1, 2);
  rl->addWidget(new QLabel(QStringLiteral("自:"), rangePanel), 1, 0);
  rl->addWidget(new QLabel(QStringLiteral("止:"), rangePanel), 2, 0);
  if (kind == FilterKind::Date) {
    dtFrom = new QDateEdit(rangePanel);
    dtTo = new QDateEdit(rangePanel);
    dtFrom->setObjectName("dtFrom");
    dtTo->setObjectName("dtTo");
    for (QDateEdit* d : {dtFrom, dtTo}) {
      d->setCalendarPopup(true);
      d->setDisplayFormat("yyyy-MM-dd");
    }
    rl->addWidget(dtFrom, 1, 1);
    rl->addWidget(dtTo, 2, 1);
  } else {
    edFrom = new QLineEdit(rangePanel);
    edTo = new QLineEdit(rangePanel);
    edFrom->setObjectName("edFrom");
    edTo->setObjectName("edTo");
    rl->addWidget(edFrom, 1, 1);
    rl->addWidget(edTo, 2, 1);
  }
  panels_->addWidget(rangePanel);
  root->addWidget(panels_);

  auto* buttons = new QHBoxLayout;
  btnOK = new QPushButton(QStringLiteral("确定(&Q)"), this);
  btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
  // Keeps QDialog from pressing a button when Enter is hit in a field; eventFilter() decides what
  // Enter does there.
  btnOK->setAutoDefault(false);
  btnCancel->setAutoDefault(false);
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  root->addLayout(buttons);
  connect(btnOK, &QPushButton::clicked, this, &TFrmLookFor_GridEh::btnOKClick);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

  if (kind == FilterKind::String) {
    panels_->setCurrentIndex(0);
    edKeyword->setText(proposal.trimmed());
    edKeyword->installEventFilter(this);
    edKeyword->setFocus();
  } else if (kind == FilterKind::Date) {
    panels_->setCurrentIndex(1);
    // Takes only the date part, so a cell with a time after it works too. The form with dashes is
    // tried on ten characters first, then eight plain digits.
    const QDate proposed = QDate::fromString(proposal.left(10), "yyyy-MM-dd").isValid()
                               ? QDate::fromString(proposal.left(10), "yyyy-MM-dd")
                               : QDate::fromString(proposal.left(8), "yyyyMMdd");
    const bool usable = !proposal.trimmed().isEmpty() && proposed.isValid();
    // Without a usable date in the cell the range runs from 30 days ago to today.
    dtFrom->setDate(usable ? proposed : QDate::currentDate().addDays(-30));
    dtTo->setDate(usable ? proposed : QDate::currentDate());
    dtFrom->installEventFilter(this);
    dtTo->installEventFilter(this);
    dtFrom->setFocus();
  } else {
    panels_->setCurrentIndex(1);
    // Both ends start with the cell's value, so confirming at once finds the rows equal to it.
    edFrom->setText(proposal);
    edTo->setText(proposal);
    edFrom->installEventFilter(this);
    edTo->installEventFilter(this);
    edFrom->setFocus();
  }
}

// Makes Enter walk through the dialog: from the first bound to the second, from there to OK. In
// the keyword field it confirms at once or goes to OK, as enterConfirmsKeyword_ says. Returning
// true ends the key press here.
bool TFrmLookFor_GridEh::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      if (watched == edKeyword) {
        if (enterConfirmsKeyword_) btnOKClick();
        else btnOK->setFocus();
      } else if (watched == edFrom || watched == dtFrom) {
        (edTo ? static_cast<QWidget*>(edTo) : dtTo)->setFocus();
      } else {
        btnOK->setFocus();
      }
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Reads the fields, checks them and puts the bounds in order. lower_ and upper_ are set only just
// before accept(), so a refused entry leaves them untouched.
void TFrmLookFor_GridEh::btnOKClick() {
  QString lower;
  QString upper;
  if (kind_ == FilterKind::String) {
    lower = upper = edKeyword->text();
  } else if (kind_ == FilterKind::Date) {
    QDate a = dtFrom->date();
    QDate b = dtTo->date();
    // A range entered backwards is turned round; otherwise no row could lie inside it.
    if (b < a) std::swap(a, b);
    lower = a.toString("yyyy-MM-dd");
    upper = b.toString("yyyy-MM-dd");
  } else {
    lower = edFrom->text();
    upper = edTo->text();
  }
  // A missing bound counts as cancelling, so no condition comes of it.
  if (lower.isEmpty() || upper.isEmpty()) return reject();
  if (kind_ == FilterKind::Float || kind_ == FilterKind::Int) {
    if (!IsNumberOfKind(lower, kind_) || !IsNumberOfKind(upper, kind_)) {
      ShowMessageBox(FilterTypeMessage(lower, upper, field_), BoxPlain);
      edFrom->setFocus();
      // The dialog stays open with the entry in place, ready for correction.
      return;
    }
    // Compares as numbers, since as text "10" would come before "9". Equal bounds are swapped too,
    // which changes nothing in value.
    if (lower.trimmed().toDouble() >= upper.trimmed().toDouble()) std::swap(lower, upper);
  }
  lower_ = lower;
  upper_ = upper;
  accept();
}

TFrmLookFor::TFrmLookFor(const QString& caption, const QString& field, FilterKind kind, const QString& proposal,
                         QWidget* parent)
    : TFrmLookFor_GridEh(caption, field, kind, proposal, parent) {
  setObjectName("FrmLookFor");
  // The event filter reads this at the key press, so setting it after the base constructor is
  // early enough. Enter in the keyword field then only moves to OK.
  enterConfirmsKeyword_ = false;
}

// Connects to the model the grid has at this moment, so the model must be set before the filter is
// made. A GridModel reports a refetch with one signal and is filtered within it; other models
// report single changes, which scheduleApply() gathers.
TDbGridEhFilter::TDbGridEhFilter(QTableView* grid) : QObject(grid), grid_(grid) {
  QAbstractItemModel* model = grid->model();
  if (!model) return;
  if (GridModel* m = GridModelOf(grid)) {
    // A refetch puts all rows back; the conditions narrow them again at once.
    connect(m, &GridModel::rowsReplaced, this, [this] {
      if (!conditions_.isEmpty()) apply();
    });
    return;
  }
  // A grid refilled under a filter shows only its rows again, as a filtered
  // data set does after a refetch.
  connect(model, &QAbstractItemModel::rowsInserted, this, &TDbGridEhFilter::scheduleApply);
  connect(model, &QAbstractItemModel::modelReset, this, &TDbGridEhFilter::scheduleApply);
  connect(model, &QAbstractItemModel::dataChanged, this, &TDbGridEhFilter::scheduleApply);
  connect(model, &QAbstractItemModel::layoutChanged, this, &TDbGridEhFilter::scheduleApply);
}

// The kind is always replaced, but an empty field name keeps the one set before.
void TDbGridEhFilter::setColumnKind(int column, FilterKind kind, const QString& field) {
  kinds_[column] = kind;
  if (!field.isEmpty()) fields_[column] = field;
}

// A kind set by hand wins, then the type of the GridModel's field, and String is the fallback for
// what is left.
FilterKind TDbGridEhFilter::columnKind(int column) const {
  if (kinds_.contains(column)) return kinds_.value(column);
  if (const GridModel* m = GridModelOf(grid_); m && column >= 0 && column < m->columnCount()) {
    const int f = m->fieldOf(column);
    // A column without a field behind it has no values to test; None keeps ShowFilterDialog() from
    // opening.
    if (f < 0) return FilterKind::None;
    switch (m->rows().field(f).type) {
      case GridValueType::Text:
        return FilterKind::String;
      case GridValueType::Integer:
        return FilterKind::Int;
      case GridValueType::Real:
      case GridValueType::Money:
        return FilterKind::Float;
      case GridValueType::DateTime:
        return FilterKind::Date;
    }
  }
  return FilterKind::String;
}

// Differs from the base only in two settings: a limit on the number of conditions, and the dialog
// in which Enter does not confirm the keyword.
TDbGridFilter::TDbGridFilter(QTableView* grid) : TDbGridEhFilter(grid) {
  maxConditions_ = kMaxConditions;
  plainDialog_ = true;
}

// Works on the column of the current cell and does nothing without one. The cell's edit value
// becomes the proposal; only an accepted, non-blank entry becomes a condition.
void TDbGridEhFilter::ShowFilterDialog() {
  if (!grid_ || !grid_->model()) return;
  QAbstractItemModel* model = grid_->model();
  const QModelIndex current = grid_->currentIndex();
  const int column = current.isValid() ? current.column() : -1;
  if (column < 0 || column >= model->columnCount()) return;
  const FilterKind kind = columnKind(column);
  if (kind == FilterKind::None) return;
  const GridModel* gm = GridModelOf(grid_);
  const QString caption = gm ? gm->column(column).caption : model->headerData(column, Qt::Horizontal).toString();
  // A name given to setColumnKind() comes first, then the model's field name, then the caption.
  const QString field = fields_.value(column, gm ? gm->column(column).field : caption);
  const QString proposal = model->data(current, Qt::EditRole).toString();

  // The grid's window is the parent, but the pointer owns the dialog and frees it on each return
  // below; otherwise dialogs would pile up until the window closes.
  std::unique_ptr<TFrmLookFor_GridEh> dialog(
      plainDialog_ ? new TFrmLookFor(caption, field, kind, proposal, grid_->window())
                   : new TFrmLookFor_GridEh(caption, field, kind, proposal, grid_->window()));
  if (dialog->exec() != QDialog::Accepted) return;
  // The dialog refuses only an empty keyword; one made of blanks is stopped here.
  if (dialog->lower().trimmed().isEmpty()) return;
  FilterCondition c;
  c.column = column;
  c.field = field;
  c.kind = kind;
  c.lower = dialog->lower();
  c.upper = dialog->upper();
  if (kind == FilterKind::Date) {
    // The dialog returns bare dates. The upper one also gets midnight, because the tests use only
    // its date and add a day themselves.
    c.lower += QStringLiteral(" 00:00:00");
    c.upper += QStringLiteral(" 00:00:00");
  }
  addCondition(c);
}

// With no conditions left, apply() brings the hidden rows back in both kinds of grid.
void TDbGridEhFilter::ClearFilter() {
  conditions_.clear();
  apply();
}

// Returns false and changes nothing when the limit is reached: with a limit of 3 the fourth
// condition is refused. A limit of 0 means none.
bool TDbGridEhFilter::addCondition(const FilterCondition& condition) {
  if (maxConditions_ > 0 && conditions_.size() >= maxConditions_) {
    ShowWarningBox(QStringLiteral("最多只能设置%1个查询条件,请先清除查询条件!").arg(maxConditions_));
    return false;
  }
  conditions_ << condition;
  apply();
  return true;
}

// Gathers a burst of model signals into one pass: 500 rows inserted singly cause one apply(), not
// 500. It runs from the event loop, after the code filling the grid has returned, and is dropped
// if the filter is deleted first.
void TDbGridEhFilter::scheduleApply() {
  if (conditions_.isEmpty() || pending_) return;
  pending_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        // Cleared before apply(), so a change reported while it runs is scheduled again and not
        // lost.
        pending_ = false;
        apply();
      },
      Qt::QueuedConnection);
}

// Brings the grid into line with the stored conditions and then emits filtered(). Calling it again
// without a change gives the same rows.
void TDbGridEhFilter::apply() {
  if (!grid_ || !grid_->model()) return;
  if (GridModel* m = GridModelOf(grid_)) {
    const QModelIndex current = grid_->currentIndex();
    // Row numbers shift with the filter, so the source row is remembered: source row 7 may be row
    // 7 before and row 2 after.
    const int before = current.isValid() ? m->sourceRow(current.row()) : -1;
    applyToModel(m);
    // The row acted on stays current when it is still shown, else the first.
    if (before >= 0 && m->rowCount() > 0) {
      int at = 0;
      for (int r = 0; r < m->rowCount(); ++r)
        if (m->sourceRow(r) == before) {
          at = r;
          break;
        }
      grid_->setCurrentIndex(m->index(at, std::max(0, current.column())));
      grid_->selectRow(at);
    }
    emit filtered();
    return;
  }
  QAbstractItemModel* model = grid_->model();
  const int rows = model->rowCount();
  for (int r = 0; r < rows; ++r) {
    bool shown = true;
    for (const FilterCondition& c : conditions_) {
      // A condition on a column the model no longer has hides the row, as a value that does not
      // match would.
      if (c.column >= model->columnCount() || !FilterAccepts(c, model->data(model->index(r, c.column)).toString())) {
        shown = false;
        break;
      }
    }
    // Set for shown rows as well, which is what brings back rows hidden by an earlier pass.
    grid_->setRowHidden(r, !shown);
  }
  keepCurrentRowShown();
  emit filtered();
}

namespace {

// One condition made ready for the rows of a model: bounds parsed once.
struct ModelTest {
  // Index of the field in the row set, not of the column; -1 when there is none.
  int field = -1;
  FilterKind kind = FilterKind::String;
  QString keyword;
  double lo = 0, hi = 0;
  qint64 from = 0, until = 0;  // ms; `until` excluded
  // False makes applyToModel() turn down each row, so an unreadable bound shows nothing instead of
  // being ignored.
  bool valid = true;
};

// Parses the bounds and finds the field before the rows are gone through, so that work is done
// once for a condition and not once for a row.
ModelTest Prepare(const GridModel& m, const FilterCondition& c) {
  ModelTest t;
  t.kind = c.kind;
  t.field = c.column >= 0 && c.column < m.columnCount() ? m.fieldOf(c.column) : -1;
  if (t.field < 0) t.valid = false;
  switch (c.kind) {
    case FilterKind::String:
      t.keyword = c.lower;
      break;
    case FilterKind::Int:
    case FilterKind::Float: {
      const auto lo = ParseCellNumber(c.lower), hi = ParseCellNumber(c.upper);
      if (!lo || !hi) t.valid = false;
      else t.lo = *lo, t.hi = *hi;
      break;
    }
    case FilterKind::Date: {
      const auto lo = ParseCellDate(c.lower), hi = ParseCellDate(c.upper);
      if (!lo || !hi) t.valid = false;
      else {
        t.from = lo->toMSecsSinceEpoch();
        // The same end as in FilterAccepts(): midnight after the upper day, itself excluded.
        t.until = QDateTime(hi->date().addDays(1), QTime(0, 0)).toMSecsSinceEpoch();
      }
      break;
    }
    case FilterKind::None:
      t.valid = false;
  }
  return t;
}

// Tests row r of the row set, counted without regard to the filter. The test must be valid,
// because its field is used as an index without a check.
bool Accepts(const GridRowSet& rows, const ModelTest& t, int r) {
  const GridRowSet::Field& f = rows.field(t.field);
  switch (t.kind) {
    case FilterKind::String: {
      // Text fields are compared in place, without building a string for each row; other types go
      // through their text form.
      if (f.type == GridValueType::Text)
        return QStringView(f.texts[size_t(r)]).trimmed().contains(t.keyword, Qt::CaseInsensitive);
      return rows.text(r, t.field).contains(t.keyword, Qt::CaseInsensitive);
    }
    case FilterKind::Int:
    case FilterKind::Float: {
      const auto v = rows.number(r, t.field);
      // A row without a number yields no value and fails the range.
      return v && t.lo <= *v && *v <= t.hi;
    }
    case FilterKind::Date: {
      // Comes before the stored number is read, so that a missing date is not compared as if it
      // were one.
      if (f.nulls[size_t(r)]) return false;
      if (f.type == GridValueType::DateTime) {
        const qint64 v = f.whole[size_t(r)];
        return t.from <= v && v < t.until;
      }
      const auto v = rows.dateTime(r, t.field);
      return v && t.from <= v->toMSecsSinceEpoch() && v->toMSecsSinceEpoch() < t.until;
    }
    case FilterKind::None:
      break;
  }
  return false;
}

}  // namespace

void TDbGridEhFilter::applyToModel(GridModel* model) {
  if (conditions_.isEmpty()) {
    // An empty filter, not one that accepts each row, stands for showing everything.
    model->setRowFilter({});
    return;
  }
  std::vector<ModelTest> tests;
  for (const FilterCondition& c : conditions_) tests.push_back(Prepare(*model, c));
  const GridRowSet& rows = model->rows();
  // The function refers to the local tests and rows, so it is usable only until this method
  // returns; setRowFilter() must have finished with it by then.
  model->setRowFilter([&](int r) {
    for (const ModelTest& t : tests)
      if (!t.valid || !Accepts(rows, t, r)) return false;
    return true;
  });
}

// Called after rows were hidden in the view. If the current row is among them, the first shown row
// is selected; if none is shown, selection and current cell are cleared, so nothing acts on a
// hidden row. Without a current row none is chosen.
void TDbGridEhFilter::keepCurrentRowShown() {
  const QModelIndex current = grid_->currentIndex();
  if (!current.isValid() || grid_->isRowHidden(current.row())) {
    const QList<int> visible = VisibleRows(grid_);
    if (visible.isEmpty()) {
      grid_->selectionModel()->clear();
      grid_->setCurrentIndex(QModelIndex());
    } else if (current.isValid()) {
      grid_->selectRow(visible.first());
    }
  }
}

// Returns the model's row numbers, in order, that the view does not hide; without a grid or model
// the list is empty.
QList<int> VisibleRows(const QTableView* grid) {
  QList<int> out;
  if (!grid || !grid->model()) return out;
  const int rows = grid->model()->rowCount();
  for (int r = 0; r < rows; ++r)
    if (!grid->isRowHidden(r)) out << r;
  return out;
}

}  // namespace his
