#pragma once
// The grids of the charge lists and queries: the extended grid over a model
// of its own, its columns described by field and caption, its rows put in
// whole with the first one current, and its footer line (the captions'
// fixed texts and the sums of the columns that sum) shown under it.
#include <QString>
#include <QVariant>
#include <vector>

#include "core/widgets/grid_model.h"

class QLabel;
class QWidget;

namespace his::charges {

GridColumnSpec ListColumn(const char* field, const char* caption, int width = 80,
                          GridFooter footer = GridFooter::None, const char* footerText = "");

// A grid under `parent` named as the form names it, reading whole rows.
TDBGridEh* NewListGrid(QWidget* parent, const char* name, std::vector<GridColumnSpec> columns);
// New rows; the first becomes current (none without rows).
void SetListRows(TDBGridEh* grid, GridRowSet rows);
void ClearListRows(TDBGridEh* grid);
int ListRowCount(const TDBGridEh* grid);
// A field of the current row (of a row shown); a null value without one.
QVariant ListValue(const TDBGridEh* grid, const QString& field);
QVariant ListValueAt(const TDBGridEh* grid, int row, const QString& field);
// "caption: value" of every column with a footer, over the rows shown.
QString ListFooter(const TDBGridEh* grid);
// A label under the grid that follows its rows' footer.
QLabel* NewFooterLabel(QWidget* parent, const char* name, TDBGridEh* grid);

}  // namespace his::charges
