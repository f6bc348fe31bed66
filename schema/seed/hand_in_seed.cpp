// The demo's daily hand-in cut-off times of the inpatient side: the same set
// for no particular branch ('0') and for the demo hospital, 17:30 on working
// days and noon at the weekend.
#include "schema/schema.h"

namespace his::schema {

void seedHandInDemo(Database& db) {
  const char* const names[] = {"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日"};
  for (const char* branch : {"0", "1001"})
    for (int day = 1; day <= 7; ++day)
      db.exec("insert into XT_MRJKSJ (XQXH00, XQMC00, MZZYBZ, MRJKSJ, YYID00) values (:d, :n, '1', :t, :b)",
              {{":d", day}, {":n", QString::fromUtf8(names[day - 1])},
               {":t", day <= 5 ? QStringLiteral("17:30:00") : QStringLiteral("12:00:00")},
               {":b", QString::fromLatin1(branch)}});
}

}  // namespace his::schema
