/*
 * Reads single values of master data over the session's connection and records service-evaluation
 * events. The lookups bind their arguments, run one statement or schema function through HisDb()
 * and turn the first value into text, so NULL comes back as empty text. Two of them store their
 * answer in Session() instead of returning it. The evaluation routines first ask the same
 * parameter and do nothing while it is off.
 */
#include "core/session/db_lookups.h"

#include "core/params/system_params.h"

#include <QSqlQuery>
#include <cmath>

#include "core/session/data_module.h"
#include "core/db/stored_proc.h"
#include "core/messages/messages.h"
#include "core/session/session_state.h"

namespace his {

namespace {

QString textOf(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

// A department number as the server reads a number; anything else is the
// server's own refusal.
QVariant deptNumber(const QString& text) {
  bool ok = false;
  const double d = text.toDouble(&ok);
  if (!ok || !std::isfinite(d)) throw DbError(QStringLiteral("ORA-01722: invalid number"));
  if (d == std::trunc(d) && std::fabs(d) < 9e15) return QVariant(static_cast<qint64>(d));
  return QVariant(d);
}

}  // namespace

void LoadBedNoPrefix(const QString& deptName, const QString& deptNo) {
  SessionState& s = Session();
  // Cleared before anything can return or throw, so a failed lookup never leaves the previous
  // department's prefix behind.
  s.BedNoPrefix.clear();
  const QString name = deptName.trimmed();
  const QString no = deptNo.trimmed();
  // With neither condition the statement would match every department and take the prefix of the
  // first.
  if (name.isEmpty() && no.isEmpty()) return;
  QString sql = QStringLiteral("select CHQZ00 from BM_BMBM00 where 1=1 ");
  Binds binds;
  if (!name.isEmpty()) {
    sql += QStringLiteral(" and BMMC00=:lvBMMC00");
    binds.emplace_back(QStringLiteral(":lvBMMC00"), name);
  }
  if (!no.isEmpty()) {
    sql += QStringLiteral(" and BMBH00=:lvBMBH00");
    binds.emplace_back(QStringLiteral(":lvBMBH00"), deptNumber(no));
  }
  // A name may match several departments; the lowest BMBH00 then decides.
  sql += QStringLiteral(" order by BMBH00");
  QSqlQuery q = HisDb().select(sql, binds);
  if (q.next()) s.BedNoPrefix = textOf(q.value(0)).trimmed();
}

QString GetDeptName(double deptNo) {
  return textOf(HisDb().scalar(QStringLiteral(" select BMMC00 from  BM_BMBM00  where BMBH00=:lvBMBH00"),
                               {{QStringLiteral(":lvBMBH00"), deptNo}}));
}

QString GetOperatorPayLimit(double operatorId, double kind) {
  return textOf(callFunction(HisDb(), QStringLiteral("SF_ZY_YGXZZF"), {operatorId, kind}));
}

QString GetTwoLevelParam(const QString& firstValue, const QString& name, const QString& defaultValue) {
  return textOf(callFunction(HisDb(), QStringLiteral("SF_ZY_GETTWOCS"), {firstValue, name, defaultValue}));
}

QString GetDictValue(const QString& dictName, const QString& key) {
  return textOf(callFunction(HisDb(), QStringLiteral("SF_SF_TYZD00"), {dictName, key}));
}

void LoadNonTaxBillFlag() {
  // The flag is assigned after the read, so a DbError leaves its former value.
  Session().NonTaxBillOn = GetDictValue(QStringLiteral("非税收入医疗票据开票接口"), QStringLiteral("Open_ZY"));
}

QString ReadSystemParamByName(const QString& name) {
  return textOf(HisDb().scalar(QStringLiteral("select VALUE0 from XT_XTCS00 where NAME00=:lvNAME00"),
                               {{QStringLiteral(":lvNAME00"), name}}));
}

namespace {
bool evaluationOn() {
  return StoreParam(QStringLiteral("SF_SFKQPJXT"), QStringLiteral("N")).trimmed().toUpper() == QLatin1String("Y");
}
}  // namespace

void LogEvaluationEvent(const QString& address, const QString& kind, double patientId, double operatorId,
                        double documentNo) {
  Database& db = HisDb();
  // Whether the caller has work of its own open: that work is never ended here.
  const bool callerOpen = db.inTransaction();
  if (!evaluationOn()) return;
  StoredProc sp(db, QStringLiteral("SP_SF_PJXTSJ"));
  sp.set("PIPDZ00", address)
      .set("PBRID00", patientId)
      .set("PCZY000", operatorId)
      .set("PCZLX00", kind)
      .set("PCZDJH0", documentNo)
      .set("PCOMMIT", QStringLiteral("N"));
  sp.exec();
  const QString message = sp.text("PTSXX00");
  // On PostgreSQL the procedure ran and ended on its own connection; on
  // SQLite it ran in the session and ends here only when nothing else is open.
  const bool ownsSession = db.engine() == Engine::SQLite && !callerOpen;
  // A text in PTSXX00 is the procedure's refusal; an empty one means the event was taken.
  if (!message.isEmpty()) {
    ShowMessageDialog(QStringLiteral("插入评价数据失败"), message, sp.get("PXXXX00").toString());
    if (ownsSession) db.rollback();
    return;
  }
  if (ownsSession) db.commit();
}

bool IsEvaluationModuleOn(const QString& moduleNo) {
  if (!evaluationOn()) return false;
  const QVariant v = HisDb().scalar(
      QStringLiteral("select YXBZ00 from BM_TYZD00 where ZDMC00='评价系统模块维护' and BH0000=:lvBH0000 "
                     "order by NBBH00"),
      {{QStringLiteral(":lvBH0000"), moduleNo}});
  // Only "1" counts as on; no row, NULL or another value gives false.
  return textOf(v).trimmed() == QLatin1String("1");
}

}  // namespace his
