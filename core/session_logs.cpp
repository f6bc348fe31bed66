/*
 * Gives the three login-log calls empty bodies, so calling them has no effect.
 */
#include "core/session_logs.h"

namespace his {

void WriteLoginRecord() {}
void WriteLogoutStamp() {}
void WriteExitStamp() {}

}  // namespace his
