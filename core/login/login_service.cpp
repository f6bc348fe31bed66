/*
 * Builds and runs the selects behind the login checks, turning rows into small structs, with
 * nullopt, false, zero or an empty text where nothing is found. Values go in as named binds; only
 * fixed SQL pieces and bind names are joined into the text. Where a query starts from a badge, it
 * finds the active employee through the same subselect, so the department list and the system
 * right agree on who the operator is. The functions keep no state and may be called in any order.
 */
#include "core/login/login_service.h"

namespace his {

namespace {

// The active operator of a badge, compared upper-cased.
const char kOperatorOfBadge[] = "(select YGBH00 from BM_YGBM00 where CZBZ00='1' and Upper(XKH000)=%1)";

// The caller names the bind, so a statement that needs the operator twice can use :u1 and :u2 and
// bind both. The value bound must already be upper-cased, since only the column side is converted
// here.
QString operatorOfBadge(const char* bind) { return QString::fromLatin1(kOperatorOfBadge).arg(QLatin1String(bind)); }

}  // namespace

QString ReadDatabaseVersion(Database& db) {
  return db.scalar("SELECT DBBB00 FROM XT_DBMS00 limit 1").toString();
}

std::optional<SystemRow> ReadSystemRow(Database& db, const QString& systemCode) {
  QSqlQuery q = db.select(" Select XTBB00,BBXH00,BMXZ00 from XT_YYXT00 where XTDM00=:xt", {{":xt", systemCode}});
  if (!q.next()) return std::nullopt;
  // Column 1, BBXH00, is skipped; a change to the select list must keep these positions in step.
  return SystemRow{q.value(0).toString(), q.value(2).toString().trimmed()};
}

// Works in two modes. With department kinds, the operator's granted departments are joined in and
// narrowed by kind and by the two Login.INI lists; without them, just the department on the
// operator's own employee row is left and those lists play no part.
std::vector<LoginDept> LoadLoginDepartments(Database& db, const LoginDeptFilter& f) {
  const QString u = f.badge.trimmed().toUpper();
  Binds binds;
  QString sql = " Select a.BMMC00,a.BMBH00 from BM_BMBM00 a  ";
  const bool kinds = !f.deptKinds.isEmpty();
  if (kinds) {
    sql += ",(Select BMBH00,PLXH00 from VW_XT_YHBMQX where XTDM00=:xt1 and YGBH00=" + operatorOfBadge(":u1") + ") b";
    binds.push_back({":xt1", f.systemCode});
    binds.push_back({":u1", u});
  }
  sql += " where a.FLAG00='1'  ";
  if (kinds) {
    sql += " and a.BMBH00=b.BMBH00 and  a.BMXZ00 in (";
    // One bind per character: kinds "13" give "in (:k0,:k1)" with "1" and "3". The list cannot be
    // empty here, which would be invalid SQL, because kinds is false then.
    for (int i = 0; i < f.deptKinds.size(); ++i) {
      const QString name = ":k" + QString::number(i);
      sql += (i ? "," : "") + name;
      binds.push_back({name, QString(f.deptKinds.at(i))});
    }
    sql += ")";
    if (!f.loginDeptLimit.trimmed().isEmpty()) {
      // The commas around both sides make it match whole numbers: in "12,30" department 12 is
      // found as ",12,", but department 2 is not. A blank after a comma in the list would prevent
      // the match.
      sql += " and instr(','||:lim||',',','||a.BMBH00||',')>0";
      binds.push_back({":lim", f.loginDeptLimit.trimmed()});
    }
    sql += " and a.BMBH00 in (Select BMBH00 from VW_XT_YHBMQX where XTDM00=:xt2 and YGBH00=" + operatorOfBadge(":u2") +
           ")";
    binds.push_back({":xt2", f.systemCode});
    binds.push_back({":u2", u});
    // Only "0" lifts this limit; any other text is taken as a list of department numbers.
    if (f.deptOnly != "0") {
      sql += " and instr(','||:only||',',','||a.BMBH00||',')>0";
      binds.push_back({":only", f.deptOnly});
    }
  } else {
    sql += " and a.BMBH00=(select BMBH00 from BM_YGBM00 where CZBZ00='1' and Upper(XKH000)=:u3)";
    binds.push_back({":u3", u});
  }
  if (!f.localHospitalId.isEmpty()) {
    sql += " AND a.YYID00=:yy ";
    binds.push_back({":yy", f.localHospitalId});
  }
  // PLXH00 comes from the joined view b, which is in the statement only when kinds is true.
  sql += kinds ? " order by b.PLXH00,a.BH0000" : " order by a.BH0000";
  std::vector<LoginDept> out;
  QSqlQuery q = db.select(sql, binds);
  while (q.next()) out.push_back({q.value(0).toString(), q.value(1).toInt()});
  return out;
}

// The two halves of the union are the group rights and the module rights, so one row from either
// is enough. An unknown or inactive badge makes the subselect empty, matches nothing and gives
// false.
bool HoldsSystemRight(Database& db, const QString& systemCode, const QString& badge) {
  const QString u = badge.trimmed().toUpper();
  QSqlQuery q = db.select(" Select XTDM00 from XT_ZBQX00 where XTDM00=:xt1 and ZBDM00 in ("
                          " Select ZBDM00 from VW_XT_YHZB00 where YGBH00=" +
                              operatorOfBadge(":u1") +
                              ")"
                              " union "
                              " select XTDM00 from VW_XT_YHMKQX A where XTDM00=:xt2 and YGBH00=" +
                              operatorOfBadge(":u2") + " ",
                          {{":xt1", systemCode}, {":u1", u}, {":xt2", systemCode}, {":u2", u}});
  return q.next();
}

std::optional<OperatorNames> ReadOperatorNames(Database& db, int employeeId) {
  QSqlQuery q = db.select("select ZWXM00,XKH000 from BM_YGBM00 where YGBH00=:id", {{":id", employeeId}});
  if (!q.next()) return std::nullopt;
  return OperatorNames{q.value(0).toString().trimmed(), q.value(1).toString().trimmed()};
}

std::optional<QString> ReadEmployeeBadge(Database& db, int employeeId) {
  const QVariant v = db.scalar(" Select XKH000 from BM_YGBM00 where YGBH00=:ygbh", {{":ygbh", employeeId}});
  // A null XKH000 is treated like a missing row, while a blank one comes back as an empty text.
  if (v.isNull()) return std::nullopt;
  return v.toString().trimmed();
}

std::optional<HospitalRow> ReadHospitalRow(Database& db) {
  // Descending order puts a row with FLAG00 '1' before one with '0', so '0' is used only when no
  // '1' exists. Fields are read by name, as "*" fixes no column order.
  QSqlQuery q = db.select(" Select * From XT_YYXX00 where FLAG00 in ('0','1') order by FLAG00 desc");
  if (!q.next()) return std::nullopt;
  return HospitalRow{q.value("YYQC00").toString().trimmed(), q.value("YYID00").toString().trimmed(),
                     q.value("YYJC00").toString().trimmed(), q.value("YYBZ10").toString().trimmed(),
                     q.value("YYBZ20").toString().trimmed()};
}

QString ReadGroupLevel(Database& db, const QString& groupCode) {
  return db.scalar(" Select distinct ZBJB00 from XT_XTZB00 where ZBDM00 =:zb", {{":zb", groupCode}}).toString().trimmed();
}

QString ReadDeptHospitalId(Database& db, int deptNo) {
  return db.scalar("SELECT YYID00 FROM BM_BMBM00 WHERE BMBH00 = :n", {{":n", deptNo}}).toString().trimmed();
}

bool HospitalExists(Database& db, const QString& hospitalId) {
  return db.scalar("SELECT COUNT(1) FROM XT_YYXX00 WHERE YYID00 IN (:id) ", {{":id", hospitalId}}).toInt() > 0;
}

// Joins the log to the live sessions, so a row left open by a program that ended abnormally stops
// counting once its session is gone. A session whose login row is older than seven days is not
// counted even if it is alive.
int CountLiveLogins(Database& db, int operatorId, const QString& systemCode) {
  return db
      .scalar("select count(1) from XT_XTRZ00 r where YGBH00 = :yg and DLRQ00 >= ADD_DAYS(SERVER_DATE(), -7)"
              " and XTDM00 = :xt and exists (select 1 from VW_XT_LIVESESSION v where v.AUDSID = trim(r.JCID00))",
              {{":yg", operatorId}, {":xt", systemCode}})
      .toInt();
}

}  // namespace his
