#pragma once
// The checks of the login dialog, apart from the window: versions, the
// department list, the operator's right to this system, the session values of
// the operator, the department's hospital, simultaneous logins and the
// password-strength rule at login.

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

#include "core/login/login_service.h"

namespace his {

// The program's version; the first three fields must match the schema's.
inline constexpr const char* kProgramVersion = "05.00.170716.000";
QString RequiredVersion();  // "05.00.170716"

struct CheckResult {
  bool ok = true;
  QString message;  // what the operator reads when refused
};

// XT_DBMS00.DBBB00 against the program; a select that fails is a database
// without version control.
CheckResult CheckDatabaseVersion();
// XT_YYXT00.XTBB00 against the program. Reads BMXZ00 into deptKinds and
// XTBB00 into SystemVersionInDb; may change TestBuildFlag.
CheckResult CheckProgramVersion(QString* deptKinds);
// The log file of a program-version refusal: ".\error" + local time + ".log".
QString WriteVersionErrorLog(const QString& text, const QDateTime& now);

// The department kinds of this system (XT_YYXT00.BMXZ00); "" when unread.
QString LoadDeptKinds();
// The departments the operator may log in to, with the workstation's limits.
// Throws DbError.
std::vector<LoginDept> LoadLoginDepartments(const QString& badge, const QString& deptKinds);
// True when the operator holds this system through a group or a module right;
// a failed select refuses.
bool CheckSystemRight(const QString& badge);
// The operator's names, the chosen department (the first entry when the text
// is not in the list) and the group values of the session. Throws DbError.
void SetOperatorAndDept(const QString& deptText, const std::vector<LoginDept>& depts);
// The login's part: the above, the hospital values, and the new operator
// handed to the customer display. Throws DbError.
void SetSessionOperator(const QString& deptText, const std::vector<LoginDept>& depts);
// The login department's hospital must be a row of XT_YYXX00; a failed
// select refuses too.
CheckResult CheckDeptHospitalExists();
// The same for a department chosen in the lock or log-out dialog.
CheckResult CheckChosenDeptHospital(int deptNo);
// The badge of the employee a card names; "" without a row or on a failed read.
QString BadgeOfCardOwner(int employeeId);
// The limit of simultaneous logins (XT_SFKQXZDLCS); a failed count refuses.
CheckResult CheckSimultaneousLogins();
// Whether the typed password forces a change (XT_SFKQMMQDYZ and the
// operator's creation date); a failed read forces it.
bool PasswordChangeForced(const QString& typedPassword);
// The main window's start check: the department's hospital against Login.INI
// [other] YYID00 when ZY_YYIDPDDLKS is not "N".
bool CheckLoginDeptHospital();

// What the badge-"0" probe of a login or lock dialog tells it: the login
// mode (LoginType), whether the badge is typed or comes from the card, and
// whether the card poll goes on.
struct BadgeProbe {
  bool connected = true;  // false: the connection failed, probe again later
  bool cardMode = false;  // the badge comes from an employee card
  bool focusBadge = false;
  bool goOn = false;      // the poll continues to the card reading
};
// Applies a probe's result (a VerifyUser code) to LoginType.
BadgeProbe InterpretBadgeProbe(int verifyCode);

}  // namespace his
