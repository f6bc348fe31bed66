// Functions the login reads.
//
// SF_SF_GETYYID00: the installation's hospital id: the hospital row in use
// (the highest FLAG00 of '0' and '1'), or the first hospital row.
#include "core/db/stored_proc.h"
#include "schema/procedures/procedures.h"

namespace his::schema::procedures {

namespace {

QVariant siteHospitalId(Database& db, const QVariantList&) {
  const QVariant v = db.scalar(
      "select YYID00 from XT_YYXX00 where FLAG00 in ('0','1') order by FLAG00 desc, YYID00 limit 1");
  if (!v.isNull()) return v.toString().trimmed();
  const QVariant any = db.scalar("select YYID00 from XT_YYXX00 order by YYID00 limit 1");
  return any.isNull() ? QVariant(QString()) : QVariant(any.toString().trimmed());
}

}  // namespace

void registerLoginFunctions() { procs::registerFunction({"SF_SF_GETYYID00", siteHospitalId}); }

}  // namespace his::schema::procedures
