#pragma once
// The operation log (XT_XTCZRZ) the account, guarantee and setting procedures
// write in their own transaction: who changed what, with the old and new
// values in the text.
#include <QString>

#include "core/db/database.h"

namespace his::schema::procedures {

// kind: 1 added, 2 changed, 3 removed.
void WriteOperationLog(Database& db, const QString& table, int kind, qint64 operatorId, const QString& text,
                       qint64 dataId);

void registerAccountProcedures();    // SP_ZY_BRZH00_EDIT00
void registerGuaranteeProcedures();  // SP_ZY_DBQX00, SP_ZY_BRDB00_CANCEL, SP_ZY_BRDB00_CIR000

}  // namespace his::schema::procedures
