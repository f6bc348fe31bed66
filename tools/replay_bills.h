#pragma once
// The day's daily bills of one ward printed to a PDF, as the daily-bill
// query window's "全部打印" prints them on a ward's printer: every bill of
// the ward's stays for the day, one after another on the plain ward layout.
#include <QString>

#include "core/db/database.h"

namespace his::replay {

struct WardBills {
  bool ok = true;
  QString refusal;
  int bills = 0;
};

// `day` "yyyyMMdd"; the PDF is written to `pdf` (its folder made). A ward
// without a bill that day prints nothing and is no refusal. The layouts come
// from the program folder's layouts/.
WardBills PrintWardBills(Database& db, const QString& ward, const QString& day, const QString& operatorName,
                         const QString& pdf);

}  // namespace his::replay
