#pragma once
// The grids of the charge lists and queries: the extended grid over a model
// of its own, its columns described by field and caption, its rows put in
// whole with the first one current, and its footer line (the captions'
// fixed texts and the sums of the columns that sum) shown under it.
#include <QColor>
#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

#include "core/db/database.h"
#include "core/widgets/grid_model.h"

class QDateEdit;
class QLabel;
class QPushButton;
class QWidget;

namespace his::charges {

GridColumnSpec ListColumn(const char* field, const char* caption, int width = 80,
                          GridFooter footer = GridFooter::None, const char* footerText = "");

// An amount column, shown with two decimals.
GridColumnSpec AmountColumn(const char* field, const char* caption, int width = 80,
                            GridFooter footer = GridFooter::None);
// The rows of a select, typed by field name where the engine's type would not do.
GridRowSet SelectGridRows(Database& db, const QString& sql, const Binds& binds,
                          const QHash<QString, GridValueType>& types);
// A day of a list's range, as the lists show it ("yyyy-MM-dd", a calendar
// to pick from).
QDateEdit* RangeDateEdit(QWidget* parent, const char* name);
// The day a list's range starts from: the server's (the workstation's when
// the server does not answer).
QDate ServerToday();

// A button named as the form names it that Enter on another control never presses.
QPushButton* NamedButton(QWidget* parent, const QString& caption, const char* name);
// A panel of widgets one above the other, each with its stretch, under a
// caption when one is given.
QWidget* StackedPanel(QWidget* parent, const QString& caption, const QList<QPair<QWidget*, int>>& parts);

// A grid under `parent` named as the form names it, reading whole rows.
TDBGridEh* NewListGrid(QWidget* parent, const char* name, std::vector<GridColumnSpec> columns);
// New rows; the first becomes current (none without rows).
void SetListRows(TDBGridEh* grid, GridRowSet rows);
void ClearListRows(TDBGridEh* grid);
int ListRowCount(const TDBGridEh* grid);
// A field of the current row (of a row shown); a null value without one.
QVariant ListValue(const TDBGridEh* grid, const QString& field);
QVariant ListValueAt(const TDBGridEh* grid, int row, const QString& field);
// "caption: value" of every shown column with a footer, over the rows shown.
QString ListFooter(const TDBGridEh* grid);
// Rows drawn in the colour the function gives a row shown (an invalid colour:
// the grid's own).
void ColourListRows(TDBGridEh* grid, std::function<QColor(int row)> colour);
// A label under the grid that follows its rows' footer.
QLabel* NewFooterLabel(QWidget* parent, const char* name, TDBGridEh* grid);

}  // namespace his::charges
