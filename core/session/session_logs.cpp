/*
 * Writes the login row and closes it at the end of a session. WriteLoginRecord draws LoginSerial,
 * and the stamps later find the row by that serial, so it must have run before them. The exit and
 * refusal routines share the same steps: stamp, free the machine, then perhaps release the window.
 * Each step commits or rolls back by itself, so a failure in one does not undo another.
 */
#include "core/session/session_logs.h"

#include "core/session/app_control.h"
#include "core/session/data_module.h"
#include "core/db/stored_proc.h"
#include "core/session/machine_window.h"
#include "core/messages/messages.h"
#include "core/session/session_state.h"
#include "core/session/sql_routines.h"

namespace his {

namespace {

void freeMachine() {
  try {
    ExecSql(" update XT_SQIPDZ set ZT0000='0' where JQBH00=:jq", {{":jq", MachineWindowNumber(Session().MachineNo)}});
    ExecSql("Commit");
  } catch (const DbError&) {
    RollbackQuietly();
  }
}

void releaseWindow() {
  SessionState& s = Session();
  if (s.CashierWindowNo.trimmed().isEmpty()) return;
  // Set before the update, so the session shows "2" even when the database refuses the change.
  s.CashierWindowState = "2";
  try {
    ExecSql(" update BM_CKBM00 set ZT0000='2' where CKBH00=:ck", {{":ck", MachineWindowNumber(s.CashierWindowNo)}});
    ExecSql("Commit");
    // The old state is not passed, so the log text reads "状态->2".
    LogCashierWindowState(s.CashierWindowNo, QString(), "2");
  } catch (const DbError&) {
    RollbackQuietly();
  }
}

}  // namespace

void WriteLoginRecord() {
  SessionState& s = Session();
  try {
    Database& db = HisDb();
    const QString sessionId = db.sessionId().trimmed();
    s.LoginSerial = GetSequenceNextVal("SQ_XT_XTRZ00_LSH000");
    QString connection;
    {
      QSqlQuery q = db.select(
          " select trim(NVL(IP0000,''))||'#'||trim(NVL(SID000,''))||':'||trim(NVL(SERIAL,''))||'@'||trim(NVL(PROGRAM,'')) BZ0000"
          " from XT_XTLJ00 where SID000=:sid and SERIAL=:serial",
          {{":sid", sessionId}, {":serial", sessionId}});
      // The text has the form IP#SID:SERIAL@PROGRAM, cut to 100 characters; without a row it stays
      // empty and the login row is still written.
      if (q.next()) connection = q.value(0).toString().left(100).trimmed();
    }
    ExecSql(" Insert into XT_XTRZ00(LSH000,YGBH00,DLJSJ0,XTDM00,JCID00,BZ0000,DLKS00,DLRQ00,DLSJ00) "
            " Values(:lsh,:yg,:host,:xt,:jc,:bz,:dept,SERVER_DATE(),SERVER_TIME())",
            {{":lsh", s.LoginSerial},
             {":yg", s.OperatorId},
             {":host", s.HostName},
             {":xt", s.SystemCode},
             {":jc", sessionId.isEmpty() ? QStringLiteral(" ") : sessionId},
             {":bz", connection},
             {":dept", s.DeptId}});
    ExecSql("Commit");
  } catch (const DbError& e) {
    RollbackQuietly();
    ShowMessageDialog(AppTitle(), "系统登陆失败！" + e.text());
    RequestTerminate();
  }

  // Cleared first, so a lookup without an answer does not leave the hospital of an earlier login.
  s.DeptHospitalId.clear();
  const auto hospital = TryQueryOneValue("select YYID00 from BM_BMBM00 where BMBH00=:d", {{":d", s.DeptId}});
  if (hospital) s.DeptHospitalId = hospital->trimmed();
  // With hospital "2" this passes rows of "2" and rows whose YYID00 is NULL or "0", which belong
  // to no single hospital. The second text is the same for a table aliased a.
  s.YYIDFilter = " (nvl(YYID00,'0')=:lvYYID00 or trim(nvl(YYID00,'0'))='0') ";
  s.YYIDFilterA = " (nvl(a.YYID00,'0')=:lvYYID00 or trim(nvl(a.YYID00,'0'))='0') ";

  try {
    s.SiteId = callFunction(HisDb(), "SF_SF_GETYYID00").toString();
  } catch (const DbError& e) {
    // The login goes on after this message, with SiteId unchanged.
    ShowMessageBox(e.text(), BoxPlain);
  }
}

Binds HospitalFilterBinds() { return {{QStringLiteral(":lvYYID00"), Session().DeptHospitalId}}; }

void WriteLogoutStamp() {
  try {
    // The serial is not cleared, so a second stamp for the same login overwrites the first with
    // the later time.
    ExecSql(" Update XT_XTRZ00 Set TCRQ00=SERVER_DATE(),TCSJ00=SERVER_TIME() where LSH000=:lsh",
            {{":lsh", Session().LoginSerial}});
    ExecSql("Commit");
  } catch (const DbError&) {
    RollbackQuietly();
  }
}

void WriteExitStamp() {
  SessionState& s = Session();
  WriteLogoutStamp();
  freeMachine();
  s.CashierWindowState = "3";
  // releaseWindow replaces the "3" just set with "2" when the session has a window number.
  if (s.ReleaseWindowAtExit == "Y") releaseWindow();
}

void WriteRefusedLoginStamp() {
  SessionState& s = Session();
  // Must be read before the state is set to "3" below; afterwards it would always be false and a
  // window claimed by this login would stay claimed.
  const bool claimedHere = s.CashierWindowState == "0";
  WriteLogoutStamp();
  freeMachine();
  s.CashierWindowState = "3";
  if (claimedHere || s.ReleaseWindowAtExit == "Y") releaseWindow();
}

}  // namespace his
