#pragma once
// The program's start-up, run routine and shut-down: global values, the
// workstation configuration, the clean-up of the engine's temporary files,
// the data module, the single running copy, the login, the operator's
// environment, the main window and its message loop.

#include <QString>
#include <functional>

class QWidget;

namespace his {

// Creates and shows the main window after a successful login. Without one the
// run routine shows a plain window with the operator and the department.
using MainWindowFactory = std::function<QWidget*()>;
void SetMainWindowFactory(MainWindowFactory factory);

// Steps other modules supply; each is skipped while unset.
struct RunHooks {
  // The automatic update check: true when the updater was started.
  std::function<bool(const QString& systemCode)> checkForUpdates;
  std::function<void()> loadSkin;
  std::function<void(const QString& systemCode)> checkSystemMessages;
  std::function<void()> startMessagePolling;
  std::function<void()> fillPluginVars;
  std::function<void()> createWindowBar;
};
RunHooks& StartupHooks();
// Hands the main window's services the login's routines (the workstation
// claim, the password change, the step after a re-login); entries already
// set are kept. The run routine calls it.
void InstallMainServices();

// Title, system code and the first reading of Login.INI.
void InitAppGlobals();
// The run routine; returns the process's exit code.
int RunApplication();

// Calls DelDirFromFileType(folder, patterns) of the clean-up library
// "EraseTempFile.dll" when that file lies in the folder; false without it.
// Throws std::runtime_error when the library cannot be loaded or lacks the call.
bool EraseEngineTempFiles(const QString& folder, const QString& patterns);

// The name of the single-instance lock: the application title unless set
// (tests running side by side take names of their own).
void SetSingleInstanceName(const QString& name);

// The plain main window used when no factory is set.
QWidget* CreatePlaceholderMainWindow();

}  // namespace his
