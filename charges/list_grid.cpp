/*
 * Builds the widgets the charge lists share and moves rows into and out of them. A caller
 * describes the columns, creates a grid that owns its model, then replaces the rows as a whole;
 * values are read back through the same model by field name. Row numbers are those of the rows
 * shown and become stored rows when a value is fetched. A footer label needs a grid that already
 * has its model, because it follows that model's signals and asks it for fresh footer values each
 * time.
 */
#include "charges/list_grid.h"

#include <QDateEdit>
#include <QItemSelectionModel>
#include <QSqlQuery>
#include <QStyledItemDelegate>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/session/data_module.h"

namespace his::charges {

GridColumnSpec ListColumn(const char* field, const char* caption, int width, GridFooter footer, const char* footerText) {
  GridColumnSpec c;
  // The field name is read as Latin-1, captions and footer texts as UTF-8, so the latter two can
  // hold Chinese.
  c.field = QString::fromLatin1(field);
  c.caption = QString::fromUtf8(caption);
  c.width = width;
  c.footer = footer;
  c.footerText = QString::fromUtf8(footerText);
  return c;
}

GridColumnSpec AmountColumn(const char* field, const char* caption, int width, GridFooter footer) {
  GridColumnSpec c = ListColumn(field, caption, width, footer);
  c.displayFormat = QStringLiteral("0.00");
  return c;
}

GridRowSet SelectGridRows(Database& db, const QString& sql, const Binds& binds,
                          const QHash<QString, GridValueType>& types) {
  QSqlQuery q = db.select(sql, binds);
  return GridRowSet::FromQuery(q, types);
}

QDateEdit* RangeDateEdit(QWidget* parent, const char* name) {
  auto* d = new QDateEdit(parent);
  d->setObjectName(QString::fromLatin1(name));
  d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  d->setCalendarPopup(true);
  return d;
}

QPushButton* NamedButton(QWidget* parent, const QString& caption, const char* name) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setAutoDefault(false);
  return b;
}

QWidget* StackedPanel(QWidget* parent, const QString& caption, const QList<QPair<QWidget*, int>>& parts) {
  auto* panel = new QWidget(parent);
  auto* l = new QVBoxLayout(panel);
  l->setContentsMargins(0, 0, 0, 0);
  if (!caption.isEmpty()) l->addWidget(new QLabel(caption, panel));
  for (const auto& [w, stretch] : parts) {
    // A null part is passed over, so a caller can hand in an optional widget that was not created.
    if (!w) continue;
    w->setParent(panel);
    l->addWidget(w, stretch);
  }
  return panel;
}

QDate ServerToday() {
  try {
    return HisDb().serverNow().date();
  } catch (const DbError&) {
    return QDate::currentDate();
  }
}

TDBGridEh* NewListGrid(QWidget* parent, const char* name, std::vector<GridColumnSpec> columns) {
  auto* grid = new TDBGridEh(parent);
  grid->setObjectName(QString::fromLatin1(name));
  auto* model = new GridModel(grid);
  model->setColumns(std::move(columns));
  grid->setGridModel(model);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  // A list is read, not edited: Tab goes on to the next control.
  grid->setTabKeyNavigation(false);
  return grid;
}

void SetListRows(TDBGridEh* grid, GridRowSet rows) {
  grid->gridModel()->setRows(std::move(rows));
  // The current index is set after the rows go in, because a model reset clears the one the view
  // had.
  if (grid->gridModel()->shownRowCount() > 0) grid->setCurrentIndex(grid->gridModel()->index(0, 0));
}

void ClearListRows(TDBGridEh* grid) { grid->gridModel()->setRows(GridRowSet()); }

int ListRowCount(const TDBGridEh* grid) { return grid->gridModel()->shownRowCount(); }

// With ten rows stored and three shown, row 2 is mapped by sourceRow and read, while row 3 gives a
// null value. An unknown field gives null too, so a misspelt name looks like an empty value and
// not like an error.
QVariant ListValueAt(const TDBGridEh* grid, int row, const QString& field) {
  const GridModel* m = grid->gridModel();
  if (row < 0 || row >= m->shownRowCount()) return {};
  const int f = m->rows().fieldIndex(field);
  if (f < 0) return {};
  return m->rows().value(m->sourceRow(row), f);
}

QVariant ListValue(const TDBGridEh* grid, const QString& field) {
  // Without a current row -1 is passed on, which the range check in ListValueAt turns into a null
  // value.
  return ListValueAt(grid, grid->currentIndex().isValid() ? grid->currentIndex().row() : -1, field);
}

QString ListFooter(const TDBGridEh* grid) {
  const GridModel* m = grid->gridModel();
  QStringList parts;
  for (int c = 0; c < m->columnCount(); ++c) {
    const GridColumnSpec& spec = m->column(c);
    // A hidden column shows no footer either.
    if (spec.footer == GridFooter::None || !spec.visible) continue;
    const QString value = m->footerValue(c);
    // A "|" in the caption is dropped: "金额|自付" with 12.50 gives "金额自付：12.50". The replacement
    // works on a copy, so the column keeps its caption; a static text stands without one.
    parts << (spec.footer == GridFooter::StaticText ? value
                                                    : QString(spec.caption).replace('|', QString()) + QStringLiteral("：") + value);
  }
  return parts.join(QStringLiteral("    "));
}

QLabel* NewFooterLabel(QWidget* parent, const char* name, TDBGridEh* grid) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  // The label is the context of both connections, so they end with it. They are tied to the model
  // the grid has now; one attached later would not refresh the label.
  auto follow = [label, grid] { label->setText(ListFooter(grid)); };
  QObject::connect(grid->gridModel(), &QAbstractItemModel::modelReset, label, follow);
  // A column shown or hidden (the column chooser) shows or drops its footer.
  QObject::connect(grid->gridModel(), &GridModel::columnsChanged, label, follow);
  follow();
  return label;
}

namespace {

class RowColourDelegate : public QStyledItemDelegate {
 public:
  RowColourDelegate(QObject* parent, std::function<QColor(int)> colour)
      : QStyledItemDelegate(parent), colour_(std::move(colour)) {}

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    const QColor colour = colour_(index.row());
    if (!colour.isValid()) return;
    // Both roles are set so that a row keeps its colour while selected.
    option->palette.setColor(QPalette::Text, colour);
    option->palette.setColor(QPalette::HighlightedText, colour);
  }

 private:
  std::function<QColor(int)> colour_;
};

}  // namespace

void ColourListRows(TDBGridEh* grid, std::function<QColor(int row)> colour) {
  // setItemDelegate takes no ownership, so the grid is made the delegate's parent. Whatever the
  // colour function refers to must live as long as the grid.
  grid->setItemDelegate(new RowColourDelegate(grid, std::move(colour)));
}

}  // namespace his::charges
