/*
 * Checks and prepares database state for the main window: it counts required triggers, fetches one
 * system setting and runs a stored procedure. Each function works on the Database it is handed and
 * keeps nothing between calls. None issues a commit or catches a database error, so both stay with
 * the caller.
 */
#include "core/shell/main_window_service.h"

#include "core/db/stored_proc.h"

namespace his {

const QStringList& RequiredTriggerList() {
  static const QStringList names = {"TR_ZY_ZY_BRFY00_INSERT", "TR_ZY_ZY_BRJFB0_INSERT", "TR_ZY_ZY_BRDB00_UPDATE",
                                    "TR_ZY_ZY_PJSYQK_INSERT", "TR_ZY_ZY_BRJFB0_UPDATE", "TR_ZY_ZY_BRXXB0_INSERT",
                                    "TR_ZY_ZY_PJSYQK_INSERT"};
  return names;
}

// Seven names give seven placeholders, :t0 to :t6, but one name repeats, so a complete schema
// counts six, not the list's size.
int CountEnabledRequiredTriggers(Database& db, QString* sqlText) {
  QStringList holders;
  Binds binds;
  QStringList quoted;
  for (int i = 0; i < RequiredTriggerList().size(); ++i) {
    holders << ":t" + QString::number(i);
    binds.push_back({holders.last(), RequiredTriggerList().at(i)});
    quoted << "'" + RequiredTriggerList().at(i) + "'";
  }
  QString sql;
  if (db.engine() == Engine::SQLite) {
    sql = "select count(*) NUM from sqlite_master where type = 'trigger' and upper(name) in (%1)";
  } else {
    sql = "select count(distinct upper(t.tgname)) NUM from pg_trigger t"
          " join pg_class c on c.oid = t.tgrelid join pg_namespace n on n.oid = c.relnamespace"
          " where n.nspname = current_schema() and not t.tgisinternal and t.tgenabled <> 'D'"
          " and upper(t.tgname) in (%1)";
  }
  // The text handed out carries the names as quoted literals; the executed statement binds them
  // instead.
  if (sqlText) *sqlText = sql.arg(quoted.join(','));
  return db.scalar(sql.arg(holders.join(',')), binds).toInt();
}

QString ReadAutoLockSetting(Database& db) {
  return db.scalar("select VALUE0 from XT_XTCS00 where NAME00 = 'SF_XTZDZXSJJG' ").toString();
}

void ExpireLapsedGuarantees(Database& db) {
  // The schema's lapse, the one the guarantee lists run before each load.
  StoredProc sp(db, "SP_ZY_BRDB00_CIR000");
  sp.set("as_commit", "N").set("AS_YHMSG0", QString()).set("AS_SYSMSG", QString());
  sp.exec();
}

}  // namespace his
