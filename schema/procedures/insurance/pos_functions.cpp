// Functions of the bank-terminal ledger.
//
// SF_SF_GetPosSKJECS(type, name): the hospital's limit for a terminal
// transaction, kept as the system parameter of that name (for refunds
// "ZY_POSSKTKJE"); 0 (no limit) when the parameter is missing or no number.
#include "core/db/stored_proc.h"
#include "schema/procedures/procedures.h"

namespace his::schema::procedures {

namespace {

QVariant posLimit(Database& db, const QVariantList& args) {
  const QString name = args.value(1).toString().trimmed();
  const QVariant v = db.scalar("select VALUE0 from XT_XTCS00 where NAME00 = :name limit 1", {{":name", name}});
  const auto m = Money::parse(v.toString().trimmed());
  return (m ? *m : Money()).toVariant();
}

}  // namespace

void registerPosFunctions() { procs::registerFunction({"SF_SF_GetPosSKJECS", posLimit}); }

}  // namespace his::schema::procedures
