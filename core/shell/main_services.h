#pragma once
// What the main window and the lock dialog call in other parts of the
// application core and in the working subsystems. Each entry has a default
// that keeps the window usable on its own (a check that passes, a value read
// straight from the parameter tables, nothing shown); the run routine
// installs the real ones as those parts become available.

#include <QList>
#include <QPair>
#include <QString>
#include <functional>

namespace his {

struct MainServices {
  // The login department's hospital check of the start checks (its own message on false).
  std::function<bool()> checkLoginDeptHospital;
  // The workstation and cashier-window claim after a re-login (its own message on false).
  std::function<bool()> checkMachineWindow;
  // Pending system messages and their polling, after a successful lock or log-out dialog.
  std::function<void()> afterRelogin;
  // The voice announcer and customer display (kind, text).
  std::function<void(const QString&, const QString&)> sendVoiceShowRequest;
  // Password change, About box, template report, empty: the command is not offered.
  std::function<void()> showChangePassword;
  std::function<void()> showAbout;
  std::function<void(int)> showTemplateReport;
  // The invoicing system: disconnect, and its status text for the caption.
  std::function<void()> invoicingDisconnect;
  std::function<QString(int)> invoicingStatusText;
  // A session value by its name ("ShowToolbar", "ParamRYDJSFFZ", ...); the
  // default reads the operator setting or system parameter behind it.
  std::function<QString(const QString& name)> sessionValue;
  // Runs when the program is to end, after the request that stops the message loops.
  std::function<void()> endProgram;
};

// The services in use; every empty entry falls back to its default.
MainServices& Services();

// The defaults, used when an entry of Services() is empty.
bool CallCheckLoginDeptHospital();
bool CallCheckMachineWindow();
void CallAfterRelogin();
void CallSendVoiceShowRequest(const QString& kind, const QString& text);
QString SessionValue(const QString& name);
void EndProgram();

}  // namespace his
