#pragma once
// The settlement's list windows show rows read whole (PickRows) in a plain
// item model: one column per field, titled, texts trimmed.
#include <QString>
#include <vector>

#include "core/pickers/pick_list_service.h"

class QStandardItemModel;

namespace his::settlement {

struct GridColumn {
  const char* field;
  const char* title;
};

// Refills the model; a field the rows lack shows empty. `red`, when set,
// names the rows to draw in red.
void FillRowsModel(QStandardItemModel* model, const PickRows& rows, const std::vector<GridColumn>& columns,
                   bool (*red)(const PickRows&, int) = nullptr);

}  // namespace his::settlement
