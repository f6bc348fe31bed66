/*
 * Answers rights questions by SQL on the caller's Database and copies session values for plug-ins.
 * The module lists share one row reader; HoldsCommand searches the list from GrantedModules for an
 * action's rights key, while HasModuleRight runs the group query on HisDb() with the session's
 * operator and system. Nothing is cached, so each call queries again.
 */
#include "core/rights/rights.h"

#include "core/session/data_module.h"
#include "core/session/session_state.h"

namespace his {

Tallvar PluginVars;

// A snapshot: later session changes reach PluginVars only when this runs again.
void FillPluginVars() {
  const SessionState& s = Session();
  PluginVars.operatorName = s.OperatorName;
  PluginVars.operatorBadge = s.OperatorBadge;
  PluginVars.operatorId = s.OperatorId;
  PluginVars.hospitalName = s.HospitalName;
  PluginVars.deptName = s.DeptName;
  PluginVars.deptId = s.DeptId;
}

namespace {

// Reads by position, so every select passed here must list code, internal name and caption in that
// order. The caption keeps its blanks.
QList<ModuleRow> moduleRows(QSqlQuery& q) {
  QList<ModuleRow> rows;
  while (q.next())
    rows.append({q.value(0).toString().trimmed(), q.value(1).toString().trimmed(), q.value(2).toString()});
  return rows;
}

}  // namespace

QList<ModuleRow> GrantedModules(Database& db, int operatorId, const QString& systemCode) {
  QSqlQuery q = db.select(
      " select MKDM00,MKNBMC,MKWBMC from XT_XTMK00 A where XTDM00=:xt1 and (( :op1 = 0) or (BZ0000<>'0'"
      " and exists(select 1 from VW_XT_YHMKQX where MKDM00=A.MKDM00 and YGBH00=:op2 and XTDM00=:xt2))) ",
      {{":xt1", systemCode}, {":op1", operatorId}, {":op2", operatorId}, {":xt2", systemCode}});
  return moduleRows(q);
}

QString RightKeyOfAction(const QString& actionName) {
  // The bracket wins even when an ampersand stands earlier: "A&B(C" gives "A&B", while "A&B" alone
  // gives "A". A name with neither is returned whole.
  int cut = actionName.indexOf('(');
  if (cut < 0) cut = actionName.indexOf('&');
  return cut < 0 ? actionName : actionName.left(cut);
}

bool HoldsCommand(Database& db, const QString& actionName) {
  const QString key = RightKeyOfAction(actionName).toUpper();
  for (const ModuleRow& r : GrantedModules(db, Session().OperatorId, Session().SystemCode))
    if (r.internal.toUpper() == key) return true;
  return false;
}

// Operator 0 gets no exemption here, unlike in GrantedModules: he too needs a group that holds the
// module.
bool HoldsModuleRight(Database& db, const QString& systemCode, int operatorId, const QString& moduleCode) {
  QSqlQuery q = db.select(
      " select MKDM00,MKNBMC from XT_XTMK00 where XTDM00=:xt1 and MKDM00=:code and ( "
      " (BZ0000<>'0' and MKDM00 in (select MKDM00 from XT_ZBQX00 "
      " where XTDM00=:xt2 and ZBDM00 in ( select ZBDM00 from "
      " VW_XT_YHZB00 where YGBH00=:op))))",
      {{":xt1", systemCode}, {":code", moduleCode}, {":xt2", systemCode}, {":op", operatorId}});
  return q.next();
}

bool HasModuleRight(const QString& moduleCode) {
  return HoldsModuleRight(HisDb(), Session().SystemCode, Session().OperatorId, moduleCode);
}

QList<TemplateRow> TemplateReports(Database& db, const QString& systemCode) {
  QList<TemplateRow> rows;
  // For system "5" the pattern is "5$%", and template "12" matches module code "5$12"; the trims
  // let codes padded with blanks still match.
  QSqlQuery q = db.select(
      "select A.MKDM00,A.MKWBMC,C.F_TYPENAME from XT_XTMK00 A,T_CTLTEMP B,T_TEMPTYPE C where A.MKDM00 like :p1"
      " and A.XTDM00=:p2 and trim(A.MKDM00)=:p3||trim(B.F_TEMPID) AND TRIM(A.XTDM00)=TRIM(B.F_SYSID)"
      " AND B.F_TEMPTYPE=C.F_TYPEID AND B.F_SYSID=C.F_SYSID AND BZ0000<>'0' ORDER BY B.F_TEMPTYPE,A.MKDM00",
      {{":p1", systemCode + "$%"}, {":p2", systemCode}, {":p3", systemCode + "$"}});
  while (q.next())
    rows.append({q.value(0).toString().trimmed(), q.value(1).toString(), q.value(2).toString().trimmed()});
  return rows;
}

int CountIntegratedReports(Database& db, int operatorId) {
  // The grant is tested with exists, not a join, so several grant rows for one module still count
  // it once.
  return db
      .scalar("select count(*) from XT_XTMK00 A,BB_FR3BB0 B,BB_MBLX00 C where A.XTDM00='0'"
              " and trim(A.MKDM00)='0@'||trim(B.BBID00) AND B.ZT0000='0' AND B.MBLX00=C.MBLX00"
              " AND ((:op1 = 0) or (BZ0000<>'0' and exists(select 1 from VW_XT_YHMKQX"
              " where MKDM00=A.MKDM00 and YGBH00=:op2 and XTDM00='0'))) ",
              {{":op1", operatorId}, {":op2", operatorId}})
      .toInt();
}

// Neither the switch-off flag nor the operator is tested here, so switched-off modules are listed
// too.
QList<ModuleRow> PublicModules(Database& db) {
  QSqlQuery q = db.select(" select MKDM00,MKNBMC,MKWBMC from XT_XTMK00 where XTDM00='+' ");
  return moduleRows(q);
}

QList<ModuleRow> GrantedPublicModules(Database& db, int operatorId) {
  QSqlQuery q = db.select(
      " select MKDM00,MKNBMC,MKWBMC from XT_XTMK00 A where XTDM00='+' and (( :op1 = 0) or (BZ0000<>'0'"
      " and exists(select 1 from VW_XT_YHMKQX where MKDM00=A.MKDM00 and YGBH00=:op2 and XTDM00='+'))) ",
      {{":op1", operatorId}, {":op2", operatorId}});
  return moduleRows(q);
}

}  // namespace his
