// The stored procedures and functions of the report framework subsystem register here.
#include <QSqlQuery>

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

// The deposits each cashier took in a period for the integrated report
// 收费员预交金汇总: AS_KSRQ and AS_JSRQ ("YYYYMMDD"), one row a cashier
// with the count and the sum of his deposit payments.
GridRowSet depositsByCashier(Database& db, const Binds& params) {
  QString from, to;
  for (const auto& [name, value] : params) {
    if (name.compare(QLatin1String("AS_KSRQ"), Qt::CaseInsensitive) == 0) from = value.toString();
    if (name.compare(QLatin1String("AS_JSRQ"), Qt::CaseInsensitive) == 0) to = value.toString();
  }
  QSqlQuery q = db.select(QStringLiteral("select NVL(B.XM0000, A.CZYXM0) SFYXM0, count(*) BS, round(sum(A.JFJE00), 2) JE"
                                         " from VW_ZY_BRJFPJ A left join BM_YGBM00 B on B.YGBH00 = A.JFCZY0"
                                         " where A.JFRQ00 >= :f and A.JFRQ00 <= :t"
                                         " group by NVL(B.XM0000, A.CZYXM0) order by 1"),
                          {{QStringLiteral(":f"), from}, {QStringLiteral(":t"), to}});
  return GridRowSet::FromQuery(q, {{QStringLiteral("BS"), GridValueType::Integer}, {QStringLiteral("JE"), GridValueType::Money}});
}

}  // namespace

void registerReportFrameworkProcedures() {
  report_framework::RegisterReportRowProcedure(QStringLiteral("SP_BB_SFY_YJJHZ"), depositsByCashier);
  procs::registerProcedure({QStringLiteral("SP_BB_ZYRS_YCL"), censusByWard});
  report_framework::RegisterReportProcedure(QStringLiteral("SP_BB_ZYRS_YCL"));
}

}  // namespace his::schema::procedures
