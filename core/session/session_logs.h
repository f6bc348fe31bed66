#pragma once
// The login log (XT_XTRZ00): one row per login, stamped at logout and exit.
// The end of a session also gives back the workstation's machine registration
// and, where the workstation is configured so, the cashier window.

#include "core/db/database.h"

namespace his {

// After a successful verification, with the operator and department in the
// session: writes the login row (LoginSerial) and fills DeptHospitalId,
// YYIDFilter, YYIDFilterA and SiteId. A failed insert reports "系统登陆失败！"
// and tells the program to end.
void WriteLoginRecord();
// The hospital conditions YYIDFilter and YYIDFilterA carry the hospital id as
// the bind :lvYYID00, never pasted into their text: a statement using one
// binds these.
Binds HospitalFilterBinds();
// At a logout: stamps the session's login row; silent on errors.
void WriteLogoutStamp();
// At the end of the program: the stamp, the machine registration freed and,
// with [OTHER] CKTCXG "Y", the cashier window released; silent on errors.
void WriteExitStamp();
// When a check of the login refuses the operator after the login row was
// written: the stamp, the machine freed, and the window this login claimed
// released whatever CKTCXG says (the operator never worked at it).
void WriteRefusedLoginStamp();

}  // namespace his
