/*
 * Builds and runs the query for contracted units in use, adding a prefix condition on one column
 * only when something other than blanks was typed.
 */
#include "patients/unit_picker_service.h"

namespace his::patients {

PickRows SearchContractedUnits(Database& db, const QString& input, UnitSearchField field) {
  QString sql = "select * from BM_TYDWB0 where 1 = 1 and SFYX00 = 'Y'";
  Binds binds;
  const QString typed = input.trimmed();
  if (!typed.isEmpty()) {
    // The column comes from this fixed choice, while the typed text is bound: "12" searches for
    // "12%".
    const char* column = field == UnitSearchField::Code ? "DWBH00" : field == UnitSearchField::Pinyin ? "PY0000" : "WB0000";
    sql += QStringLiteral(" and %1 like :lvInput").arg(QLatin1String(column));
    binds.push_back({":lvInput", typed + "%"});
  }
  return ReadPickRows(db, sql, binds);
}

}  // namespace his::patients
