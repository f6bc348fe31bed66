#include "core/shell/run_routine.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLibrary>
#include <QMainWindow>
#include <QPointer>
#include <memory>
#include <stdexcept>

#include "core/session/app_control.h"
#include "core/base/app_paths.h"
#include "core/session/data_module.h"
#include "core/login/login_dialog.h"
#include "core/messages/messages.h"
#include "core/login/password_dialogs.h"
#include "core/session/session_logs.h"
#include "core/session/session_state.h"
#include "core/session/single_instance.h"
#include "core/login/login_checks.h"
#include "core/session/machine_window.h"
#include "core/devices/voice_show.h"
// The main window and its services come from their own module when the build has it.
#if __has_include("core/shell/main_services.h")
#include "core/shell/main_services.h"
#define HIS_HAS_MAIN_SERVICES 1
#endif
#if __has_include("core/shell/main_window.h")
#include "core/shell/main_window.h"
#define HIS_HAS_MAIN_WINDOW 1
#endif

namespace his {

namespace {

MainWindowFactory g_factory;
QString g_instanceName;

// The window shown when the main window is not part of this build.
class PlaceholderMainWindow : public QMainWindow {
 public:
  PlaceholderMainWindow() {
    const SessionState& s = Session();
    setWindowTitle(AppTitle() + " - " + s.HospitalName);
    auto* label = new QLabel(this);
    label->setAlignment(Qt::AlignCenter);
    label->setText("操作员: " + s.OperatorName + " (" + s.OperatorBadge + ")\n部门: " + s.DeptName +
                   "\n收费窗口: " + (s.CashierWindowName.isEmpty() ? QStringLiteral("无") : s.CashierWindowName));
    label->setStyleSheet("font-size: 18px;");
    setCentralWidget(label);
    resize(640, 400);
  }

 protected:
  void closeEvent(QCloseEvent* e) override {
    WriteExitStamp();
    e->accept();
  }
};

}  // namespace

void SetMainWindowFactory(MainWindowFactory factory) { g_factory = std::move(factory); }

void SetSingleInstanceName(const QString& name) { g_instanceName = name; }

RunHooks& StartupHooks() {
  static RunHooks hooks;
  return hooks;
}

// Hands the main window the login's routines it calls after a re-login.
void InstallMainServices() {
#ifdef HIS_HAS_MAIN_SERVICES
  MainServices& sv = Services();
  if (!sv.checkLoginDeptHospital) sv.checkLoginDeptHospital = CheckLoginDeptHospital;
  if (!sv.checkMachineWindow) sv.checkMachineWindow = CheckMachineWindow;
  // After a log-in through the lock or log-out dialog: the new operator's
  // skin, the pending system messages and the one polling timer restarted.
  if (!sv.afterRelogin)
    sv.afterRelogin = [] {
      RunHooks& h = StartupHooks();
      if (h.loadSkin) h.loadSkin();
      if (h.checkSystemMessages) h.checkSystemMessages(Session().SystemCode);
      if (h.startMessagePolling) h.startMessagePolling();
    };
  if (!sv.showChangePassword) sv.showChangePassword = ShowChangePassword;
  if (!sv.sendVoiceShowRequest)
    sv.sendVoiceShowRequest = [](const QString& act, const QString& text) {
      try {
        SendVoiceShowRequest(act, text);
      } catch (const std::exception&) {
      }
    };
#endif
}

namespace {

QWidget* createMainWindow() {
  if (g_factory) return g_factory();
#ifdef HIS_HAS_MAIN_WINDOW
  return CreateAndShowMainWindow();
#else
  return CreatePlaceholderMainWindow();
#endif
}

}  // namespace

QWidget* CreatePlaceholderMainWindow() {
  auto* w = new PlaceholderMainWindow;
  w->setAttribute(Qt::WA_DeleteOnClose);
  w->show();
  return w;
}

void InitAppGlobals() {
  QCoreApplication::setApplicationName("Wardfold");
  QGuiApplication::setApplicationDisplayName("Wardfold");
  Session().SystemCode = "5";
  ReadStartupIni();
}

bool EraseEngineTempFiles(const QString& folder, const QString& patterns) {
  const QString path = QDir(folder).filePath("EraseTempFile.dll");
  if (!QFile::exists(path)) return false;
  QLibrary lib(path);
  if (!lib.load()) throw std::runtime_error("不能加载EraseTempFile.dll，请拷贝该文件到应用程序目录下！");
  using Fn = bool (*)(const char*, const char*);
  auto fn = reinterpret_cast<Fn>(lib.resolve("DelDirFromFileType"));
  if (!fn) {
    const std::string err = lib.errorString().toStdString();
    lib.unload();
    throw std::runtime_error(err);
  }
  const QByteArray f = QDir::toNativeSeparators(folder).toLocal8Bit();
  const QByteArray p = patterns.toLocal8Bit();
  const bool ok = fn(f.constData(), p.constData());
  lib.unload();
  return ok;
}

int RunApplication() {
  SessionState& s = Session();
  RunHooks& hooks = StartupHooks();
  try {
    EraseEngineTempFiles(programDir(), "*.DB;*.MB");
  } catch (const std::exception& e) {
    ShowErrorBox(QString::fromUtf8(e.what()));
    return 1;
  }
  if (hooks.checkForUpdates && hooks.checkForUpdates(s.SystemCode)) return 0;
  InstallMainServices();

  std::unique_ptr<TfrmDB> dm;
  QPointer<QWidget> mainWindow;
  std::unique_ptr<SingleInstanceLock> lock;
  int code = 0;
  try {
    ReadLoginIni();
    // One data module per process (a test may have made it already).
    if (!frmDB) dm = std::make_unique<TfrmDB>();

    lock = std::make_unique<SingleInstanceLock>(g_instanceName.isEmpty() ? AppTitle() : g_instanceName);
    if (!lock->tryLock() && s.AllowMultiInstance != "Y") {
      ShowCaptionedBox("注意", "应用程序正在运行!", BoxInfo);
      lock->activateRunningCopy();
      return 0;
    }

    // A second start calls the running copy to the front: the login dialog
    // while it is open, the main window afterwards.
    QObject::connect(lock.get(), &SingleInstanceLock::activationRequested, lock.get(), [&mainWindow] {
      BringToFront(mainWindow ? mainWindow.data() : QApplication::activeModalWidget());
    });

    s.LoginOK = false;
    {
      TfrmLogin login;
      login.exec();
    }
    if (!s.LoginOK || TerminateRequested()) return TerminateExitCode();

    if (hooks.loadSkin) hooks.loadSkin();
    if (s.AutoLogin != "Y") {
      if (!CheckPasswordAge()) {
        WriteRefusedLoginStamp();
        return 0;
      }
      if (hooks.checkSystemMessages) hooks.checkSystemMessages(s.SystemCode);
    }
    // An automatic login shows no inbox before the main window, but its
    // operator gets the poll like any other (HT_SFQYXTXXTSGN decides).
    if (hooks.startMessagePolling) hooks.startMessagePolling();
    if (hooks.fillPluginVars) hooks.fillPluginVars();
    mainWindow = createMainWindow();
    if (hooks.createWindowBar) hooks.createWindowBar();
    if (!mainWindow || TerminateRequested()) return TerminateExitCode();
    code = QApplication::exec();
    if (TerminateExitCode() != 0) code = TerminateExitCode();
  } catch (const std::exception& e) {
    // An operator already logged in leaves: the login row is closed and the claims given back.
    if (s.LoginOK) WriteRefusedLoginStamp();
    ShowMessageDialog("错误", "初始化失败！" + QString::fromUtf8(e.what()));
    RequestTerminate();
    code = 1;
  }
  delete mainWindow.data();
  return code;
}

}  // namespace his
