#pragma once
// Workstation and cashier-window registration: at every login the workstation
// is matched with the registered machines and one of the department's cashier
// windows is claimed; every change of a window's state goes to the operation log.

#include <QString>

namespace his {

// True when the login may go on. Fills MachineIP, MachineNo and the cashier
// window of the session; may ask whether a window still in use was left.
bool CheckMachineWindow();
// One row of the operation log for a window's change of state; errors are ignored.
void LogCashierWindowState(const QString& windowNo, const QString& oldState, const QString& newState);

// The first address of the local host name; `address` is left as it was when
// the name does not resolve.
void GetHostAddress(QString& address);
// The local host's first address, or "" when the host name does not resolve.
QString GetLocalIP();
// The computer name (at most 15 characters); "" when there is none.
QString GetLocalComputerName();

// Tests pin the workstation's address (empty: the platform's lookup).
void SetHostAddressOverride(const QString& address);

// A machine or window number as the number it is stored as; -1 (which
// matches nothing) for a text that is no number.
qint64 MachineWindowNumber(const QString& text);

}  // namespace his
