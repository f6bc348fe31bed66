#pragma once
// The main window as the insurance office meets it in a widget test: the
// administrator signed in, the session's parameters loaded, the insurance
// forms registered and the main window shown with its start checks passed;
// a command is picked from its menu and its window found.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMdiSubWindow>
#include <gtest/gtest.h>
#include <memory>

#include "core/params/system_params.h"
#include "core/session/app_control.h"
#include "core/session/session_state.h"
#include "core/shell/main_window.h"

namespace his::insurance {
void RegisterInsuranceForms();

namespace testing {

class OfficeMainWindow {
 public:
  OfficeMainWindow() {
    RegisterInsuranceForms();
    Session().OperatorId = 0;
    Session().LoginOK = true;
    Session().DeptId = 101;
    // The workstation's exchange folder is there, so the start asks nothing.
    Session().YBExchangeDir = QDir::tempPath();
    SysParams = std::make_unique<Tparameter>(Session().SystemCode);
    window = std::make_unique<TfrmMain>();
    window->refreshRights(true);
    window->show();
    QApplication::processEvents();
  }
  ~OfficeMainWindow() {
    window.reset();
    SysParams.reset();
    ResetSystemParams();
  }
  // Picks the command from its menu; the window it opened in front, or
  // nullptr with the test failed.
  template <typename Form>
  Form* Open(const char* action) {
    EXPECT_FALSE(TerminateRequested());
    QAction* command = window->action(action);
    EXPECT_TRUE(command && command->isVisible() && command->isEnabled()) << action;
    if (!command) return nullptr;
    command->trigger();
    QApplication::processEvents();
    if (auto* f = window->findChild<Form*>()) return f;
    ADD_FAILURE() << action << " opened no window";
    return nullptr;
  }

  std::unique_ptr<TfrmMain> window;
};

}  // namespace testing
}  // namespace his::insurance
