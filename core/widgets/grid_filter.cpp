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
#include <optional>

#include "core/messages/messages.h"

namespace his {
namespace {

const char* const kDateTimeFormat = "yyyy-MM-dd HH:mm:ss";

// Grids show dates as the database keeps them ("20261215") or as people write
// them ("2026-12-15"), with or without the time of day.
std::optional<QDateTime> ParseCellDate(const QString& text) {
  const QString t = text.trimmed();
  for (const char* f : {"yyyy-MM-dd HH:mm:ss", "yyyyMMdd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd", "yyyyMMdd",
                        "yyyy/MM/dd", "yyyy/MM/dd HH:mm:ss"}) {
    const QDateTime d = QDateTime::fromString(t, QString::fromLatin1(f));
    if (d.isValid()) return d;
  }
  return std::nullopt;
}

// Amounts are shown grouped by thousands in some grids.
std::optional<double> ParseCellNumber(const QString& text) {
  QString t = text.trimmed();
  t.remove(',');
  bool ok = false;
  const double v = t.toDouble(&ok);
  if (!ok) return std::nullopt;
  return v;
}

bool IsNumberOfKind(const QString& text, FilterKind kind) {
  bool ok = false;
  if (kind == FilterKind::Int)
    text.trimmed().toLongLong(&ok);
  else
    text.trimmed().toDouble(&ok);
  return ok;
}

}  // namespace

bool FilterAccepts(const FilterCondition& c, const QString& cellText) {
  switch (c.kind) {
    case FilterKind::String:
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
      if (!v || !lo || !hi) return false;
      // A value with its time of day runs to the end of the upper bound's day.
      const QDateTime top = cellText.trimmed().size() <= 10 ? *hi : hi->addDays(1);
      return *lo <= *v && *v <= top;
    }
    case FilterKind::None:
      break;
  }
  return false;
}

TFrmLookFor_GridEh::TFrmLookFor_GridEh(const QString& caption, const QString& field, FilterKind kind,
                                       const QString& proposal, QWidget* parent)
    : QDialog(parent), field_(field), kind_(kind) {
  setObjectName("FrmLookFor_GridEh");
  setWindowTitle(QStringLiteral("查询条件"));
  auto* root = new QVBoxLayout(this);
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
    const QDate proposed = QDate::fromString(proposal.left(10), "yyyy-MM-dd").isValid()
                               ? QDate::fromString(proposal.left(10), "yyyy-MM-dd")
                               : QDate::fromString(proposal.left(8), "yyyyMMdd");
    const bool usable = !proposal.trimmed().isEmpty() && proposed.isValid();
    dtFrom->setDate(usable ? proposed : QDate::currentDate().addDays(-30));
    dtTo->setDate(usable ? proposed : QDate::currentDate());
    dtFrom->installEventFilter(this);
    dtTo->installEventFilter(this);
    dtFrom->setFocus();
  } else {
    panels_->setCurrentIndex(1);
    edFrom->setText(proposal);
    edTo->setText(proposal);
    edFrom->installEventFilter(this);
    edTo->installEventFilter(this);
    edFrom->setFocus();
  }
}

bool TFrmLookFor_GridEh::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      if (watched == edKeyword) {
        btnOKClick();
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

void TFrmLookFor_GridEh::btnOKClick() {
  QString lower;
  QString upper;
  if (kind_ == FilterKind::String) {
    lower = upper = edKeyword->text();
  } else if (kind_ == FilterKind::Date) {
    QDate a = dtFrom->date();
    QDate b = dtTo->date();
    if (b < a) std::swap(a, b);
    lower = a.toString("yyyy-MM-dd");
    upper = b.toString("yyyy-MM-dd");
  } else {
    lower = edFrom->text();
    upper = edTo->text();
  }
  if (lower.isEmpty() || upper.isEmpty()) return reject();
  if (kind_ == FilterKind::Float || kind_ == FilterKind::Int) {
    if (!IsNumberOfKind(lower, kind_) || !IsNumberOfKind(upper, kind_)) {
      ShowMessageBox(QStringLiteral("[") + lower + QStringLiteral("] 或 [") + upper + QStringLiteral("]不符合 ") +
                         field_ + QStringLiteral(" 数据类型！"),
                     BoxPlain);
      edFrom->setFocus();
      return;
    }
    if (lower.trimmed().toDouble() >= upper.trimmed().toDouble()) std::swap(lower, upper);
  }
  lower_ = lower;
  upper_ = upper;
  accept();
}

TDbGridEhFilter::TDbGridEhFilter(QTableView* grid) : QObject(grid), grid_(grid) {
  QAbstractItemModel* model = grid->model();
  if (!model) return;
  // A grid refilled under a filter shows only its rows again, as a filtered
  // data set does after a refetch.
  connect(model, &QAbstractItemModel::rowsInserted, this, &TDbGridEhFilter::scheduleApply);
  connect(model, &QAbstractItemModel::modelReset, this, &TDbGridEhFilter::scheduleApply);
  connect(model, &QAbstractItemModel::dataChanged, this, &TDbGridEhFilter::scheduleApply);
  connect(model, &QAbstractItemModel::layoutChanged, this, &TDbGridEhFilter::scheduleApply);
}

void TDbGridEhFilter::setColumnKind(int column, FilterKind kind, const QString& field) {
  kinds_[column] = kind;
  if (!field.isEmpty()) fields_[column] = field;
}

void TDbGridEhFilter::ShowFilterDialog() {
  if (!grid_ || !grid_->model()) return;
  QAbstractItemModel* model = grid_->model();
  const QModelIndex current = grid_->currentIndex();
  const int column = current.isValid() ? current.column() : -1;
  if (column < 0 || column >= model->columnCount()) return;
  const FilterKind kind = columnKind(column);
  if (kind == FilterKind::None) return;
  const QString caption = model->headerData(column, Qt::Horizontal).toString();
  const QString field = fields_.value(column, caption);
  const QString proposal = model->data(current).toString();

  TFrmLookFor_GridEh dialog(caption, field, kind, proposal, grid_->window());
  if (dialog.exec() != QDialog::Accepted) return;
  if (dialog.lower().trimmed().isEmpty()) return;
  FilterCondition c;
  c.column = column;
  c.field = field;
  c.kind = kind;
  c.lower = dialog.lower();
  c.upper = dialog.upper();
  if (kind == FilterKind::Date) {
    c.lower += QStringLiteral(" 00:00:00");
    c.upper += QStringLiteral(" 00:00:00");
  }
  addCondition(c);
}

void TDbGridEhFilter::ClearFilter() {
  conditions_.clear();
  apply();
}

void TDbGridEhFilter::addCondition(const FilterCondition& condition) {
  conditions_ << condition;
  apply();
}

void TDbGridEhFilter::scheduleApply() {
  if (conditions_.isEmpty() || pending_) return;
  pending_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        pending_ = false;
        apply();
      },
      Qt::QueuedConnection);
}

void TDbGridEhFilter::apply() {
  if (!grid_ || !grid_->model()) return;
  QAbstractItemModel* model = grid_->model();
  const int rows = model->rowCount();
  for (int r = 0; r < rows; ++r) {
    bool shown = true;
    for (const FilterCondition& c : conditions_) {
      if (c.column >= model->columnCount() || !FilterAccepts(c, model->data(model->index(r, c.column)).toString())) {
        shown = false;
        break;
      }
    }
    grid_->setRowHidden(r, !shown);
  }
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
  emit filtered();
}

QList<int> VisibleRows(const QTableView* grid) {
  QList<int> out;
  if (!grid || !grid->model()) return out;
  const int rows = grid->model()->rowCount();
  for (int r = 0; r < rows; ++r)
    if (!grid->isRowHidden(r)) out << r;
  return out;
}

}  // namespace his
