/*
 * Saves, restores and changes the look of a grid's columns, and can fit their widths to the texts.
 * Saving walks the header in display order and writes one row per column to XT_ZDYLXS; loading
 * reads those rows back in that order and moves, sizes, hides and colours the column with the
 * stored field name. Title colours live in a property of the grid and cell colours in a delegate
 * per column, and saving and loading both reach them through the same few functions.
 * FindGridColumn gives a display position while the colour functions take a logical index, so
 * callers convert between the two.
 */
#include "core/widgets/grid_layouts.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QStyledItemDelegate>
#include <QTableView>
#include <stdexcept>

#include "core/session/data_module.h"
#include "core/messages/messages.h"
#include "core/session/session_state.h"
#include "core/session/sql_routines.h"

namespace his {

namespace {

// The system colours the other clients write for a column left at its
// default: the button face of titles and the window colour of cells.
constexpr qint64 kSysBtnFace = -16777201;
constexpr qint64 kSysWindow = -16777211;

// Dynamic property of the grid that holds a map from logical column index, written as text because
// the map's keys are strings, to the title colour. A column without an entry has the default
// colour.
const char kTitleColors[] = "hisGridTitleColors";

// Paints the cells of one column on the operator's colour.
class ColumnColorDelegate : public QStyledItemDelegate {
 public:
  ColumnColorDelegate(const QColor& c, QObject* parent) : QStyledItemDelegate(parent), colour(c) {}
  // Public so that SetGridCellColor can recolour a column in place; an invalid colour leaves the
  // cell's background as the base class set it.
  QColor colour;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    if (colour.isValid()) option->backgroundBrush = colour;
  }
};

// Thrown by applyStored and parseColour when a stored row cannot be applied, and caught in
// LoadGridLayouts, where it ends that one layout and not the whole load.
struct StaleLayout : std::runtime_error {
  StaleLayout() : std::runtime_error("stale layout") {}
};

qint64 parseColour(const QString& text) {
  bool ok = false;
  const qint64 v = text.trimmed().toLongLong(&ok);
  if (!ok) throw StaleLayout();
  return v;
}

// Applies one stored row. A field the grid no longer has is passed over while both colours are
// empty, but a stored colour for it makes the layout stale. A position outside the header is stale
// too.
void applyStored(QTableView* grid, const QString& field, int pos, const QString& shown, int width,
                 const QString& titleColour, const QString& cellColour) {
  QHeaderView* h = grid->horizontalHeader();
  const int at = FindGridColumn(grid, field);
  if (at >= 0) {
    if (pos < 0 || pos >= h->count()) throw StaleLayout();
    h->moveSection(at, pos);
    const int logical = h->logicalIndex(pos);
    // The section is shown while it is resized, so the width goes to a visible section; hiding it
    // afterwards lets the header bring the same width back when the column is shown again.
    h->setSectionHidden(logical, false);
    h->resizeSection(logical, width);
    h->setSectionHidden(logical, shown.trimmed() == "N");
  }
  if (!titleColour.isEmpty()) {
    if (at < 0) throw StaleLayout();
    // The column is looked up again because moveSection has changed its display position: a column
    // found at 4 and moved to 1 now answers to 1, and the old position names another column.
    SetGridTitleColor(grid, h->logicalIndex(FindGridColumn(grid, field)), NumberToColor(parseColour(titleColour)));
  }
  if (!cellColour.isEmpty()) {
    if (at < 0) throw StaleLayout();
    SetGridCellColor(grid, h->logicalIndex(FindGridColumn(grid, field)), NumberToColor(parseColour(cellColour)));
  }
}

}  // namespace

QString GridColumnFieldName(const QTableView* grid, int logicalIndex) {
  const QAbstractItemModel* m = grid ? grid->model() : nullptr;
  if (!m) return {};
  // GridModel answers this role with the field of the column. The caption is a weaker key, since
  // there it also carries the sort arrow and so changes with a click on the title.
  const QVariant named = m->headerData(logicalIndex, Qt::Horizontal, GridFieldNameRole);
  if (named.isValid() && !named.toString().isEmpty()) return named.toString();
  if (auto* sql = qobject_cast<const QSqlQueryModel*>(m)) {
    const QSqlRecord r = sql->record();
    if (logicalIndex < r.count()) return r.fieldName(logicalIndex);
  }
  return m->headerData(logicalIndex, Qt::Horizontal, Qt::DisplayRole).toString();
}

int FindGridColumn(const QTableView* grid, const QString& fieldName) {
  if (!grid || !grid->model()) return -1;
  const QHeaderView* h = grid->horizontalHeader();
  for (int v = 0; v < h->count(); ++v)
    if (GridColumnFieldName(grid, h->logicalIndex(v)).compare(fieldName.trimmed(), Qt::CaseInsensitive) == 0)
      return v;
  return -1;
}

void SetGridTitleColor(QTableView* grid, int logicalIndex, const QColor& colour) {
  // The property is what GridTitleColor reads, so the colour is remembered for saving whatever the
  // model does with the header data set below.
  QVariantMap map = grid->property(kTitleColors).toMap();
  if (colour.isValid()) map.insert(QString::number(logicalIndex), colour);
  else map.remove(QString::number(logicalIndex));
  grid->setProperty(kTitleColors, map);
  if (grid->model())
    grid->model()->setHeaderData(logicalIndex, Qt::Horizontal, colour.isValid() ? QVariant(QBrush(colour)) : QVariant(),
                                 Qt::BackgroundRole);
}

void SetGridCellColor(QTableView* grid, int logicalIndex, const QColor& colour) {
  // The delegate class has no Q_OBJECT, so dynamic_cast is what recognises it. Any other delegate
  // on the column counts as no colour, and is replaced only when a valid colour is given.
  auto* d = dynamic_cast<ColumnColorDelegate*>(grid->itemDelegateForColumn(logicalIndex));
  if (!d) {
    if (!colour.isValid()) return;
    // A view does not take ownership of a column delegate; the grid as parent is what frees it.
    d = new ColumnColorDelegate(colour, grid);
    grid->setItemDelegateForColumn(logicalIndex, d);
  }
  d->colour = colour;
  grid->viewport()->update();
}

QColor GridTitleColor(const QTableView* grid, int logicalIndex) {
  return grid->property(kTitleColors).toMap().value(QString::number(logicalIndex)).value<QColor>();
}

QColor GridCellColor(const QTableView* grid, int logicalIndex) {
  auto* d = dynamic_cast<ColumnColorDelegate*>(grid->itemDelegateForColumn(logicalIndex));
  return d ? d->colour : QColor();
}

qint64 ColorToNumber(const QColor& colour, bool title) {
  if (!colour.isValid()) return title ? kSysBtnFace : kSysWindow;
  // Red goes into the lowest byte: red 255, green 128, blue 0 gives 255 + 128 * 256 = 33023, which
  // NumberToColor splits back into the same three parts.
  return qint64(colour.red()) | (qint64(colour.green()) << 8) | (qint64(colour.blue()) << 16);
}

QColor NumberToColor(qint64 number) {
  // Numbers outside 24 bits, such as the two negative system colours, become an invalid colour,
  // which the setters take as a return to the default.
  if (number < 0 || number > 0xFFFFFF) return QColor();
  return QColor(int(number & 0xFF), int((number >> 8) & 0xFF), int((number >> 16) & 0xFF));
}

void SaveGridLayout(QTableView* grid, const QString& systemName, const QString& formName, const QString& scope) {
  const bool own = scope == "0";
  // Operator 0 with department 0 is the key of the layout for everyone, so the delete below
  // replaces either that layout or the operator's own and leaves the other alone.
  const int operatorId = own ? Session().OperatorId : 0;
  const int deptId = own ? Session().DeptId : 0;
  const QString sys = systemName.trimmed();
  const QString form = formName.trimmed();
  const QString gridName = grid->objectName().trimmed();
  QHeaderView* h = grid->horizontalHeader();
  try {
    ExecSql("delete from XT_ZDYLXS where YGBH00 = :yg and BMBH00 = :bm and DLXTMC = :sys and CTMC00 = :form "
            "and DBGRIN = :grid",
            {{":yg", operatorId}, {":bm", deptId}, {":sys", sys}, {":form", form}, {":grid", gridName}});
    // The loop counts display positions, not logical indexes, and stores the position in LS0000.
    // That is how the order of moved columns survives.
    for (int pos = 0; pos < h->count(); ++pos) {
      const int logical = h->logicalIndex(pos);
      const bool hidden = h->isSectionHidden(logical);
      int width = h->sectionSize(logical);
      if (hidden) {
        // A hidden section reports no size; its own width comes back when shown.
        const bool blocked = h->blockSignals(true);
        h->showSection(logical);
        width = h->sectionSize(logical);
        h->hideSection(logical);
        h->blockSignals(blocked);
      }
      ExecSql("insert into XT_ZDYLXS (YGBH00, BMBH00, DLXTMC, CTMC00, DBGRIN, LS0000, SFXS00, FLDNME, CPTNNE, WIDTH00, "
              "BTBJYS, WGBJYS) values (:yg, :bm, :sys, :form, :grid, :ls, :xs, :fld, :cap, :w, :bt, :wg)",
              {{":yg", operatorId},
               {":bm", deptId},
               {":sys", sys},
               {":form", form},
               {":grid", gridName},
               {":ls", pos},
               {":xs", hidden ? "N" : "Y"},
               {":fld", GridColumnFieldName(grid, logical)},
               {":cap", grid->model()->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString()},
               {":w", width},
               {":bt", QString::number(ColorToNumber(GridTitleColor(grid, logical), true))},
               {":wg", QString::number(ColorToNumber(GridCellColor(grid, logical), false))}});
    }
    ExecSql("Commit");
  } catch (...) {
    ExecSql("Rollback");
    throw;
  }
  ExecSql("Rollback");
}

void LoadGridLayouts(const QString& systemName, QWidget* form) {
  if (!form) return;
  const QString sys = systemName.trimmed();
  const QString formName = form->objectName().trimmed();
  const int operatorId = Session().OperatorId;
  const int deptId = Session().DeptId;
  struct Stored { QString grid; int owner; };
  // One entry per grid and owner, in ascending owner number, so owner 0 is applied before the
  // operator's own rows, which then override it column by column.
  std::vector<Stored> layouts;
  {
    QSqlQuery q = HisDb().select(
        "select distinct DBGRIN, YGBH00 from XT_ZDYLXS where (YGBH00 = 0 or YGBH00 = :yg) "
        "and (BMBH00 = 0 or BMBH00 = :bm) and DLXTMC = :sys and CTMC00 = :form order by YGBH00",
        {{":yg", operatorId}, {":bm", deptId}, {":sys", sys}, {":form", formName}});
    while (q.next()) layouts.push_back({q.value(0).toString().trimmed(), q.value(1).toInt()});
  }
  const QList<QTableView*> grids = form->findChildren<QTableView*>();
  for (const Stored& s : layouts) {
    for (QTableView* grid : grids) {
      if (grid->objectName() != s.grid || !grid->model()) continue;
      // Rows must arrive by position. Each move settles one column, and later moves only take
      // columns from further right: A, B, C stored as C, A, B becomes C, A, B at the first row,
      // and the next two moves change nothing.
      QSqlQuery q = HisDb().select(
          "select LS0000, SFXS00, FLDNME, CPTNNE, WIDTH00, BTBJYS, WGBJYS from XT_ZDYLXS where YGBH00 = :yg "
          "and (BMBH00 = 0 or BMBH00 = :bm) and DLXTMC = :sys and CTMC00 = :form and DBGRIN = :grid order by LS0000",
          {{":yg", s.owner}, {":bm", deptId}, {":sys", sys}, {":form", formName}, {":grid", s.grid}});
      try {
        while (q.next()) {
          const QString field = q.value(2).toString().trimmed();
          if (field.isEmpty()) continue;
          applyStored(grid, field, q.value(0).toInt(), q.value(1).toString(), q.value(4).toInt(),
                      q.value(5).toString().trimmed(), q.value(6).toString().trimmed());
        }
      } catch (const StaleLayout&) {
        ShowMessageBox(QStringLiteral("该页面设置已失效，请重新对选项进行设置保存"), BoxPlain);
      }
    }
  }
}

namespace {
// The width the text takes in the grid's character cells: a character outside
// ASCII is as wide as two.
int cellLength(const QString& text) {
  int n = 0;
  // Counts UTF-16 units, so two Chinese characters and \"ab\" make 2 * 2 + 2 = 6 cells.
  for (QChar c : text) n += c.unicode() < 0x80 ? 1 : 2;
  return n;
}
}  // namespace

void AutoFitGridColumns(QTableView* grid) {
  if (!grid || !grid->model()) return;
  QAbstractItemModel* model = grid->model();
  const bool updates = grid->updatesEnabled();
  grid->setUpdatesEnabled(false);
  // Kept as a persistent index because fetching the remaining rows below inserts rows into the
  // model; the current cell is set again from it at the end.
  const QPersistentModelIndex bookmark = grid->currentIndex();
  while (model->canFetchMore(QModelIndex())) model->fetchMore(QModelIndex());
  const int columns = model->columnCount();
  std::vector<int> length(columns, -1);  // -1: the column is left alone
  for (int c = 0; c < columns; ++c) {
    if (grid->isColumnHidden(c)) continue;
    const QString title = model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().trimmed();
    if (title.isEmpty()) continue;
    length[c] = cellLength(title);
  }
  const int rows = model->rowCount();
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c)
      if (length[c] >= 0)
        length[c] = std::max(length[c], cellLength(model->data(model->index(r, c), Qt::DisplayRole).toString().trimmed()));
  const QFont font = grid->font();
  // A font sized in pixels reports no point size, and QFontInfo then supplies the one in effect.
  // With 9 points and a longest text of 10 cells the width is 9 * 10 * 75 / 100 + 2 = 69, the
  // division dropping the fraction.
  const int points = qRound(font.pointSizeF() > 0 ? font.pointSizeF() : QFontInfo(font).pointSizeF());
  for (int c = 0; c < columns; ++c)
    if (length[c] >= 0) grid->setColumnWidth(c, points * length[c] * 75 / 100 + 2);
  if (bookmark.isValid()) grid->setCurrentIndex(bookmark);
  // Puts back the state found on entry, so a caller that had switched updates off keeps them off.
  grid->setUpdatesEnabled(updates);
}

}  // namespace his
