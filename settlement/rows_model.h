#pragma once
// The settlement's list windows show rows read whole (PickRows) in a plain
// item model: one column per field, titled, texts trimmed.
#include <QString>
#include <vector>

#include "core/pickers/pick_list_service.h"

class QStandardItemModel;
class QTableView;
class QWidget;

namespace his::settlement {

struct GridColumn {
  const char* field;
  const char* title;
};

// Refills the model; a field the rows lack shows empty. `red`, when set,
// names the rows to draw in red.
void FillRowsModel(QStandardItemModel* model, const PickRows& rows, const std::vector<GridColumn>& columns,
                   bool (*red)(const PickRows&, int) = nullptr);

// A read-only grid of whole rows over `model`, one row selected at a time.
QTableView* RowsGrid(QWidget* parent, const char* name, QStandardItemModel* model);

}  // namespace his::settlement
