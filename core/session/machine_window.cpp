/*
 * Matches the workstation with its registration and claims a cashier window at login.
 * CheckMachineWindow finds the address, looks up the machine number, applies the registration
 * switch, marks the machine as used, picks a window, claims it and may release the one held
 * before. Results go into the shared SessionState, which later steps and the exit routines read.
 * Each change of state is committed by itself, and once the registration check is passed a
 * database error no longer stops the login.
 */
#include "core/session/machine_window.h"

#include <QHostInfo>

#include "core/session/data_module.h"
#include "core/messages/messages.h"
#include "core/session/session_state.h"
#include "core/session/sql_routines.h"

namespace his {

namespace {

QString g_addressOverride;


}  // namespace

void SetHostAddressOverride(const QString& address) { g_addressOverride = address; }

void GetHostAddress(QString& address) {
  if (!g_addressOverride.isEmpty()) {
    address = g_addressOverride;
    return;
  }
  const QString ip = GetLocalIPAddress();
  // A failed lookup leaves the caller's value, so a repeated login keeps the MachineIP found
  // earlier.
  if (!ip.isEmpty()) address = ip;
}

QString GetLocalIP() {
  QString ip;
  GetHostAddress(ip);
  return ip;
}

QString GetLocalComputerName() { return QHostInfo::localHostName().left(15); }

// Runs its own commit or rollback on the session's connection, so callers commit their change of
// state first; otherwise a failure here would undo it.
void LogCashierWindowState(const QString& windowNo, const QString& oldState, const QString& newState) {
  const SessionState& s = Session();
  const QString text = "XTDM:" + s.SystemCode + " " + "操作员:" + s.OperatorName + " " + "操作员机器ip:" +
                       s.MachineIP + " " + "操作内容：" + "窗口" + windowNo + "状态" + oldState + "->" + newState;
  try {
    const qint64 id = GetSequenceNextVal("SQ_XT_XTCZRZ_ID0000");
    ExecSql("insert into XT_XTCZRZ(CZID00,CZTable,CZLX00,CZRYBM,CZNR00,DATAID,CZRQ00,CZSJ00) "
            " values(:id,'BM_CKBM00',1,:op,:text,:data,SERVER_DATE(),SERVER_TIME())",
            {{":id", id}, {":op", s.OperatorId}, {":text", text}, {":data", MachineWindowNumber(windowNo)}});
    ExecSql("Commit");
  } catch (const DbError&) {
    RollbackQuietly();
  }
}

qint64 MachineWindowNumber(const QString& text) {
  bool ok = false;
  const qint64 v = text.trimmed().toLongLong(&ok);
  // " 012 " gives 12; "A1" and an empty text give -1.
  return ok ? v : -1;
}

bool CheckMachineWindow() {
  SessionState& s = Session();
  bool result = true;
  GetHostAddress(s.MachineIP);

  // Kept apart from "no row": a missing row is an answer, a failed read is not, and which of them
  // refuses the login depends on the switch read next.
  bool lookupFailed = false;
  try {
    QSqlQuery q = HisDb().select(" Select JQBH00 from XT_SQIPDZ where IP0000=:ip", {{":ip", s.MachineIP.trimmed()}});
    if (q.next()) {
      s.MachineNo = q.value(0).toString().trimmed();
    } else {
      // "0" stands for an unregistered machine and skips the update of XT_SQIPDZ below.
      s.MachineNo = "0";
      result = false;
    }
  } catch (const DbError&) {
    lookupFailed = true;
    s.MachineNo = "0";
  }

  // Stays empty when the parameter has no row; anything but "Y" lets an unregistered machine in.
  QString registrationSwitch;
  try {
    QSqlQuery q = HisDb().select(
        " select NAME00,VALUE0 from XT_XTCS00 where NAME00 in ('YF_CKJRZTXG','XT_SQIPDZ')");
    while (q.next()) {
      const QString name = q.value(0).toString().trimmed();
      if (name == "XT_SQIPDZ") registrationSwitch = q.value(1).toString().trimmed();
      else if (name == "YF_CKJRZTXG") s.ParamCKJRZTXG = q.value(1).toString().trimmed();
    }
  } catch (const DbError& e) {
    // Without the switch nobody can tell whether this machine may log in.
    ShowErrorBox("无法读取本机注册的系统参数，不能登录！" + e.text());
    return false;
  }
  if (lookupFailed) {
    if (registrationSwitch == "Y") {
      ShowErrorBox("无法核对本机" + s.MachineIP.trimmed() + "的注册信息，不能登录！");
      return false;
    }
    return true;  // no registration required: the login goes on, nothing claimed
  }
  if (registrationSwitch == "Y" && !result) {
    ShowErrorBox("本机" + s.MachineIP.trimmed() + "无权在该部门操作该系统！");
    return false;
  }
  // An unregistered machine that got this far is allowed, so the earlier false must not reach the
  // return after a failed window query.
  result = true;
  if (s.MachineNo != "0") {
    try {
      ExecSql(" update XT_SQIPDZ set ZT0000='1' where JQBH00=:jq", {{":jq", MachineWindowNumber(s.MachineNo)}});
      ExecSql("Commit");
    } catch (const DbError&) {
      RollbackQuietly();
    }
  }

  // The query below overwrites these fields; the old values are needed for the question, for
  // putting them back and for releasing the old window.
  const QString prevNo = s.CashierWindowNo;
  const QString prevName = s.CashierWindowName;
  const QString prevState = s.CashierWindowState;
  const QString prevForOrder = prevNo.isEmpty() ? QStringLiteral("0") : prevNo;

  try {
    // The configured default window comes first, then the one held before, then one tied to this
    // machine, then the highest ZT0000 and lowest number. With default 5 and previous window 3 in
    // the department, 5 is taken; without a match for the default, 3 is. The condition like '%'
    // passes every FLAG00 that is not NULL.
    QSqlQuery q = HisDb().select(
        "select CKBH00,CKMC00,ZT0000 from BM_CKBM00 where BMBH00=:dept and FLAG00 like '%'"
        " order by case when CKBH00=:def then 0 else 1 end, case when CKBH00=:prev then 0 else 1 end,"
        " case when JQBH00=:jq then 0 else 1 end, ZT0000 desc, CKBH00",
        {{":dept", s.DeptId},
         {":def", MachineWindowNumber(s.DefaultCashierWindowNo)},
         {":prev", MachineWindowNumber(prevForOrder)},
         {":jq", MachineWindowNumber(s.MachineNo)}});
    if (q.next()) {
      s.CashierWindowNo = q.value(0).toString().trimmed();
      s.CashierWindowName = q.value(1).toString().trimmed();
      s.CashierWindowState = q.value(2).toString().trimmed();
    } else {
      s.CashierWindowNo.clear();
      s.CashierWindowName.clear();
      s.CashierWindowState = "3";
    }
  } catch (const DbError&) {
    // The window fields keep their former values and the login goes on.
    return result;
  }

  // Asked only when the choice moves away from a window this session held in state "0". A "no"
  // restores all three fields and refuses the login before any window is claimed.
  if (!prevNo.isEmpty() && prevNo != s.CashierWindowNo && prevState == "0") {
    if (!AskYesNo("请确认该窗口已退出工作！", prevName + "可能还在工作中！")) {
      s.CashierWindowNo = prevNo;
      s.CashierWindowName = prevName;
      s.CashierWindowState = prevState;
      return false;
    }
  }

  if (!s.CashierWindowNo.isEmpty() && s.CashierWindowState != "0") {
    const QString mode = s.ParamCKJRZTXG.trimmed();
    // "Y" claims the window and records the operator in czy000, "M" claims it without the
    // operator; any other mode leaves the window's row alone.
    if (mode == "Y" || mode == "M") {
      try {
        if (mode == "Y")
          ExecSql("update BM_CKBM00 set ZT0000='0' ,czy000=:op where CKBH00=:ck",
                  {{":op", s.OperatorId}, {":ck", MachineWindowNumber(s.CashierWindowNo)}});
        else
          ExecSql("update BM_CKBM00 set ZT0000='0' where CKBH00=:ck", {{":ck", MachineWindowNumber(s.CashierWindowNo)}});
        ExecSql("Commit");
        // Logged before the field changes, because the old state is read from it. The field turns
        // "0" only after the commit, so a failed claim keeps the state that was read.
        LogCashierWindowState(s.CashierWindowNo, s.CashierWindowState, "0");
        s.CashierWindowState = "0";
      } catch (const DbError&) {
        RollbackQuietly();
      }
    }
  }

  // The window left behind goes to "2" whether or not the new one could be claimed.
  if (s.ReleaseWindowAtExit == "Y" && !prevNo.isEmpty() && prevNo != s.CashierWindowNo) {
    try {
      ExecSql(" update BM_CKBM00 set ZT0000='2' where CKBH00=:ck", {{":ck", MachineWindowNumber(prevNo)}});
      ExecSql("Commit");
      LogCashierWindowState(prevNo, prevState, "2");
    } catch (const DbError&) {
      RollbackQuietly();
    }
  }
  return true;
}

}  // namespace his
