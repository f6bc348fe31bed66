#pragma once
// The login log (XT_XTRZ00): one row per login, stamped at logout and exit.

namespace his {

void WriteLoginRecord();
void WriteLogoutStamp();
void WriteExitStamp();

}  // namespace his
