#pragma once
// The reads that the login dialog and the lock and log-out dialog share: the
// system row, the departments an operator may log in to, the operator's
// right to this system, the operator's names, the hospital row, the group
// level and the department's hospital. Plain reads on the database given:
// no widgets, no session values; the dialogs pass what the session knows.
// Every function throws DbError.

#include <QString>
#include <optional>
#include <vector>

#include "core/db/database.h"

namespace his {

// DBBB00 of XT_DBMS00 (any row; "" without one).
QString ReadDatabaseVersion(Database& db);

// XT_YYXT00 of one system.
struct SystemRow {
  QString version;    // XTBB00
  QString deptKinds;  // BMXZ00, trimmed: each character a department kind that may log in
};
std::optional<SystemRow> ReadSystemRow(Database& db, const QString& systemCode);

struct LoginDept {
  QString name;
  int number = 0;
};
// What narrows the department list besides the operator's own rights.
struct LoginDeptFilter {
  QString systemCode;
  QString badge;            // as typed; compared upper-cased
  QString deptKinds;        // empty: only the operator's own department
  QString loginDeptLimit;   // Login.INI: comma list of departments, empty for all
  QString deptOnly;         // Login.INI: comma list, "0" for all
  QString localHospitalId;  // Login.INI: empty for every hospital
};
// The departments the operator may log in to, in the operator's order.
std::vector<LoginDept> LoadLoginDepartments(Database& db, const LoginDeptFilter& filter);

// True when the active operator of this badge holds the system through one
// of the groups or through a module right.
bool HoldsSystemRight(Database& db, const QString& systemCode, const QString& badge);

// ZWXM00 and XKH000 of an employee, trimmed; nullopt without a row.
struct OperatorNames {
  QString name;
  QString badge;
};
std::optional<OperatorNames> ReadOperatorNames(Database& db, int employeeId);
// XKH000 of an employee, trimmed; nullopt without a row.
std::optional<QString> ReadEmployeeBadge(Database& db, int employeeId);

// The hospital of this installation: the first row of XT_YYXX00 with FLAG00
// '0' or '1', highest FLAG00 first.
struct HospitalRow {
  QString name;       // YYQC00
  QString id;         // YYID00
  QString shortName;  // YYJC00
  QString mark1;      // YYBZ10
  QString mark2;      // YYBZ20
};
std::optional<HospitalRow> ReadHospitalRow(Database& db);

// ZBJB00 of a group ("" without a row).
QString ReadGroupLevel(Database& db, const QString& groupCode);

// YYID00 of a department ("" without a row).
QString ReadDeptHospitalId(Database& db, int deptNo);
// True when XT_YYXX00 holds the hospital.
bool HospitalExists(Database& db, const QString& hospitalId);

// Login records of the operator for this system in the last seven days
// whose database session is still alive (the one just written included).
int CountLiveLogins(Database& db, int operatorId, const QString& systemCode);

}  // namespace his
