#pragma once
// TFrm_YBXMFSDY "医保明细项目发送维护": service half. The field map
// ZY_XMFSDY read whole, saved as one transaction (rows added, changed by
// their old key, deleted) and one row deleted as its own transaction. A
// field code must name a column of the prepared upload lines, or the save
// is refused before anything is written.

#include <QString>
#include <optional>
#include <vector>

#include "core/db/database.h"

namespace his::settlement {

struct FieldMapRow {
  QString oldKey;  // the stored key; empty for a row added in the dialog
  int PXXH00 = 0;
  QString ZDBH00, ZDMC00;
  QString MRFS00 = "0", YBFS00 = "0", SYBFS0 = "0", XNHFS0 = "0", TLYB00 = "0";
  QString KZMRZ0, ZDLY00;
  bool operator==(const FieldMapRow&) const = default;
};

std::vector<FieldMapRow> ReadFieldMapRows(Database& db);

// Saves the dialog's rows against the stored ones: empty when saved, else
// the error (nothing was written). An added row left without a field code
// is dropped. Commits on success.
QString SaveFieldMapRows(Database& db, std::vector<FieldMapRow> rows);

// Deletes the row stored under the key and commits; the error or empty.
QString DeleteFieldMapRow(Database& db, const QString& key);

}  // namespace his::settlement
