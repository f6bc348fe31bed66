/*
 * Plugs the concrete parts of the core into the registries and hooks that start-up and the main
 * window call through. WireApplication registers dialog factories under class names, fills the
 * start-up hooks and installs the main window factory. The hooks run later and share the main
 * window pointer, which the factory sets and the window's destruction clears.
 */
#include "core/shell/app_wiring.h"

#include "core/shell/about_dialog.h"
#include "core/shell/auto_update.h"
#include "core/shell/database_switch.h"
#include "core/rights/form_registry.h"
#include "core/shell/main_services.h"
#include "core/shell/main_window.h"
#include "core/params/operator_settings_form.h"
#include "core/params/parameter_catalogue.h"
#include "core/rights/rights.h"
#include "core/shell/run_routine.h"
#include "core/session/session_state.h"
#include "core/shell/skins.h"
#include "core/messages/system_message_forms.h"
#include "core/messages/system_messages.h"
#include "core/params/system_params.h"
#include "core/pickers/patient_picker_form.h"
#include "core/widgets/window_bar.h"

namespace his {

namespace {

// Null before the factory has run and again once the window is destroyed.
TfrmMain* g_main = nullptr;

void registerCoreForms() {
  RegisterForm("TFrmXT_Message", [] { return new TFrmXT_Message; });
  RegisterForm("TfrmSetSkin", [] { return new TfrmSetSkin; });
  RegisterForm("TFrmZSKYCXKQH", [] { return new TFrmZSKYCXKQH; });
  // The in-hospital picker is opened from desks of several subsystems, so it
  // lives in the core below all of them.
  RegisterForm("TfrmZYSF_ShowBRXX00", [] { return new TfrmZYSF_ShowBRXX00; });
  RegisterForm("TfrmZYSF_SysParams", [] {
    // The connections belong to this instance and end with it, so each form created here gets its
    // own pair.
    auto* form = new TfrmZYSF_SysParams;
    // Two choices of the form take effect for this session without being saved.
    QObject::connect(form, &TfrmZYSF_SysParams::cardPortChanged,
                     [](const QString& v) { Session().CardPortInUse = v; });
    QObject::connect(form, &TfrmZYSF_SysParams::handInSlipFormatChanged,
                     [](const QString& v) { Params().ParamZYJKDGS0 = v; });
    return form;
  });
}

}  // namespace

// Apart from registering the forms this only stores callables, so it has to run before the
// start-up routine uses the hooks.
void WireApplication() {
  registerCoreForms();
  RunHooks& h = StartupHooks();
  h.checkForUpdates = [](const QString& systemCode) { return CheckForUpdates(systemCode, 1); };
  h.loadSkin = [] { LoadSkin(); };
  h.checkSystemMessages = [](const QString& systemCode) { CheckSystemMessages(systemCode); };
  h.startMessagePolling = [] { StartMessagePolling(nullptr); };
  h.fillPluginVars = [] { FillPluginVars(); };
  SetMainWindowFactory([]() -> QWidget* {
    g_main = CreateAndShowMainWindow();
    // Without this reset the window bar and About hooks could use a deleted window.
    QObject::connect(g_main, &QObject::destroyed, [] { g_main = nullptr; });
    return g_main;
  });
  h.createWindowBar = [] {
    if (g_main) CreateWindowBar(g_main, g_main->mdiArea());
  };
  // An About handler installed earlier is kept. The window pointer is read when the box opens, not
  // now.
  if (!Services().showAbout) Services().showAbout = [] { ShowAbout(g_main); };
}

}  // namespace his
