#pragma once
// Column layouts of report grids, kept per operator and department in
// XT_ZDYLXS: order, width, visibility and the title and cell colours.
//
// A grid is a QTableView; a column's field name is the header's
// GridFieldNameRole data, else the field of a QSqlQueryModel, else the
// header's text. Colours are stored as the decimal text of the colour number
// the hospital's other clients use (0x00BBGGRR; negative for the system's
// default colours).

#include <QColor>
#include <QString>

class QTableView;
class QWidget;

namespace his {

constexpr int GridFieldNameRole = Qt::UserRole + 101;

QString GridColumnFieldName(const QTableView* grid, int logicalIndex);

// The display position of the first column whose field name equals the name
// without regard to case; -1 when there is none.
int FindGridColumn(const QTableView* grid, const QString& fieldName);

// Colours an operator gave a column; an invalid colour is the default.
void SetGridTitleColor(QTableView* grid, int logicalIndex, const QColor& colour);
void SetGridCellColor(QTableView* grid, int logicalIndex, const QColor& colour);
QColor GridTitleColor(const QTableView* grid, int logicalIndex);
QColor GridCellColor(const QTableView* grid, int logicalIndex);

// Stored colour numbers.
qint64 ColorToNumber(const QColor& colour, bool title);
QColor NumberToColor(qint64 number);

// Stores the grid's columns for the operator and department of the session
// (scope "0") or for everyone (any other scope), replacing what was stored,
// and commits. A database error rolls back and passes to the caller.
void SaveGridLayout(QTableView* grid, const QString& systemName, const QString& formName, const QString& scope);

// Applies the stored layouts of every grid of the form (matched by object
// name): the everyone layout first, the operator's own last. A layout that no
// longer fits its grid shows "该页面设置已失效，请重新对选项进行设置保存" and is
// left half applied; the other grids are still processed.
void LoadGridLayouts(const QString& systemName, QWidget* form);

// Fits each visible, titled column to its longest title or cell text: font
// points × length × 75 / 100 + 2 pixels, a character outside ASCII counting
// two. Keeps the current cell.
void AutoFitGridColumns(QTableView* grid);

}  // namespace his
