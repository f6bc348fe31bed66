// The stored procedures and functions of the report framework subsystem register here.
#include "core/db/stored_proc.h"
#include "report_framework/integrated_report_service.h"
#include "schema/procedures/procedures.h"

namespace his::schema::procedures {

namespace {

// The in-hospital census of a day for the integrated report 在院人数统计:
// the stays admitted on or before the day (AS_RQ0000, "YYYYMMDD") and not
// discharged before it, by admission ward, as a batch of BM_YYSFTJ (BMBH00
// the ward, SFXM01 the count); the batch number in AD_ID0000.
void censusByWard(ProcCall& c) {
  const QString day = c.text(QStringLiteral("AS_RQ0000"));
  if (day.size() != 8) return c.fail(QStringLiteral("请选择统计日期"), QStringLiteral("AS_RQ0000=") + day);
  Database& db = c.db();
  const qint64 batch = db.nextVal(QStringLiteral("SQ_BM_YYSFTJ_ID0000"));
  db.exec(QStringLiteral("insert into BM_YYSFTJ (ID0000, BMBH00, SFXM01)"
                         " select :id, RYBQ00, count(*) from ZY_BRXXB0"
                         " where RYRQ00 <= :d and (CYRQ00 is null or CYRQ00 = '' or CYRQ00 >= :d2)"
                         " group by RYBQ00"),
          {{QStringLiteral(":id"), batch}, {QStringLiteral(":d"), day}, {QStringLiteral(":d2"), day}});
  c.set(QStringLiteral("AD_ID0000"), batch);
}

}  // namespace

void registerReportFrameworkProcedures() {
  procs::registerProcedure({QStringLiteral("SP_BB_ZYRS_YCL"), censusByWard});
  report_framework::RegisterReportProcedure(QStringLiteral("SP_BB_ZYRS_YCL"));
}

}  // namespace his::schema::procedures
