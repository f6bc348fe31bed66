// The pharmacy's returns a re-settlement runs before it lists a stay's
// reversed charges (what each marks is written down in the migration that
// gives the ward requests their pharmacy and ward). Inside the caller's
// transaction; every value bound.
#include "core/db/stored_proc.h"
#include "schema/procedures/procedures.h"

namespace his::schema::procedures {

namespace {

void returnUndrawnPrescription(ProcCall& c) {
  Database& db = c.db();
  const qint64 prescription = c.rawText("P_CFLSH0").trimmed().toLongLong();
  if (prescription == 0) throw procedureError(QStringLiteral("SP_YF_ZYCFTY"), QStringLiteral("处方号不能为空!"));
  db.exec(QStringLiteral("update YF_ZYCF00 set CFZT00 = '5', FYR000 = :op, FYRQ00 = :d where CFLSH0 = :cf "
                         "and CFZT00 = '0' and BCCFH0 is not null"),
          {{":op", c.integer("P_CZYBH0")}, {":d", db.serverNow().date().toString(QStringLiteral("yyyyMMdd"))},
           {":cf", prescription}});
}

void confirmWardReturns(ProcCall& c) {
  Database& db = c.db();
  const QString stayNo = c.rawText("P_ZYH000").trimmed();
  if (stayNo.isEmpty()) throw procedureError(QStringLiteral("SP_YF_BQTYSQQR"), QStringLiteral("住院号不能为空!"));
  db.exec(QStringLiteral("update YF_YZYPSQ set QLZT00 = '5' where ZYH000 = :zyh and QLZT00 = '0' and CXBZ00 = '-' "
                         "and coalesce(YFBMBH, 0) = :yf and coalesce(BQBMBH, 0) = :bq"),
          {{":zyh", stayNo}, {":yf", c.integer("P_YFBMBH")}, {":bq", c.integer("P_BQBMBH")}});
}

}  // namespace

void registerWardReturnProcedures() {
  procs::registerProcedure({QStringLiteral("SP_YF_ZYCFTY"), returnUndrawnPrescription, false, false});
  procs::registerProcedure({QStringLiteral("SP_YF_BQTYSQQR"), confirmWardReturns, false, false});
}

}  // namespace his::schema::procedures
