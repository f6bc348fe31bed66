/*
 * Moves the program to the production or query database by rewriting SERVERNAME in Login.INI and
 * starting a new instance. The dialog's buttons go through runSwitch, which closes the dialog when
 * a switch is possible, calls SwitchDatabase and quits only if the restart was launched. The new
 * instance waits for this process to end, so launching comes first and quitting last.
 */
#include "core/shell/database_switch.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QProcess>
#include <QThread>

#include "core/session/app_control.h"
#include "core/base/app_paths.h"
#include "core/session/data_module.h"
#include "core/base/ini_file.h"
#include "core/messages/messages.h"
#include "core/session/session_logs.h"
#include "core/session/session_state.h"

namespace his {

namespace {
// Null selects DefaultRestartLauncher.
RestartLauncher g_launcher = nullptr;
}

void SetRestartLauncher(RestartLauncher launcher) { g_launcher = launcher; }

// True means that the waiting shell was started, not that the program itself is already running.
bool DefaultRestartLauncher(const QString& program, qint64 waitForPid) {
  if (!QFileInfo(program).isExecutable()) return false;
  // A small shell waits for this instance to end, then starts the new one.
  const QString script = "while kill -0 \"$1\" 2>/dev/null; do sleep 0.2; done; exec \"$0\"";
  // With "sh -c", the first argument after the script becomes $0 and the next $1: the program and
  // the process id. "kill -0" sends no signal and only tests whether the process exists, and exec
  // then replaces the shell with the program.
  return QProcess::startDetached("/bin/sh", {"-c", script, program, QString::number(waitForPid)},
                                 QFileInfo(program).absolutePath());
}

SwitchResult SwitchDatabase(SwitchTarget target) {
  SessionState& s = Session();
  const bool prod = target == SwitchTarget::Production;
  const QString alias = prod ? s.ProdServerName : s.QueryServerName;
  // An alias of "N" marks a database that isn't configured.
  if (alias.trimmed() == "N") {
    ShowErrorBox(prod ? "您没有定义正式库，无法切换!" : "您没有定义查询库，无法切换!");
    return SwitchResult::NotDefined;
  }
  if (s.ServerName == alias) {
    ShowErrorBox(prod ? "您当前使用的已经是正式库，无需切换!" : "您当前使用的已经是查询库，无需切换!");
    return SwitchResult::AlreadyInUse;
  }
  // Rolls back before showing the message, and ignores a rollback error so that the original cause
  // is what the user sees.
  auto fail = [](const QString& text) {
    try {
      if (frmDB) frmDB->DBHis.rollback();
    } catch (const DbError&) {
    }
    ShowMessageDialog("错误", text);
    return SwitchResult::Failed;
  };
  try {
    // Comes before Login.INI is touched, so a failure here leaves the configured database
    // unchanged.
    WriteExitStamp();
  } catch (const DbError& e) {
    RequestTerminate();
    return fail(e.text());
  } catch (const std::exception& e) {
    RequestTerminate();
    return fail(QString::fromUtf8(e.what()));
  }
  RequestTerminate();

  // The file is put back byte for byte when the new instance cannot start.
  const QString iniPath = programFile("Login.INI");
  QByteArray before;
  {
    QFile f(iniPath);
    if (f.open(QIODevice::ReadOnly)) before = f.readAll();
  }
  if (!IniFile::writeValue(iniPath, "MAIN", "SERVERNAME", alias)) return fail("Login.INI 无法写入！");
  const QString program = QCoreApplication::applicationFilePath();
  // Launched after Login.INI is written, because the new instance is meant to start with the new
  // alias.
  RestartLauncher launch = g_launcher ? g_launcher : DefaultRestartLauncher;
  if (!launch(program, QCoreApplication::applicationPid())) {
    QFile f(iniPath + ".restore");
    // The old contents go to a side file first, and Login.INI is removed only once every byte is
    // written there, so a full disk can't cost the original. The removal is needed because
    // QFile::rename doesn't overwrite.
    if (f.open(QIODevice::WriteOnly) && f.write(before) == before.size() && f.flush()) {
      f.close();
      QFile::remove(iniPath);
      QFile::rename(iniPath + ".restore", iniPath);
    }
    ShowErrorBox("缺少" + program + "文件,请拷贝该文件到应用程序目录下！");
    return SwitchResult::Failed;
  }
  QThread::msleep(100);
  return SwitchResult::Restarting;
}

void ShowDatabaseSwitch(QWidget* mainWindow) {
  TFrmZSKYCXKQH dlg(mainWindow);
  dlg.exec();
}

TFrmZSKYCXKQH::TFrmZSKYCXKQH(QWidget* parent) : QDialog(parent) {
  setObjectName("FrmZSKYCXKQH");
  setWindowTitle("正式库与查询库切换");
  BitBtn1 = new QPushButton("切换正式库", this);
  BitBtn2 = new QPushButton("切换查询库", this);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(BitBtn1);
  layout->addWidget(BitBtn2);
  connect(BitBtn1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(BitBtn2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

namespace {
void runSwitch(QDialog* dlg, SwitchTarget target) {
  const SessionState& s = Session();
  const QString alias = target == SwitchTarget::Production ? s.ProdServerName : s.QueryServerName;
  // The dialog closes before the switch starts; the refusals keep it open.
  if (alias.trimmed() != "N" && s.ServerName != alias) dlg->accept();
  // Quitting is what lets the waiting launcher go on; after any other result the event loop is
  // left running.
  if (SwitchDatabase(target) == SwitchResult::Restarting) QCoreApplication::quit();
}
}  // namespace

void TFrmZSKYCXKQH::Button1Click() { runSwitch(this, SwitchTarget::Production); }
void TFrmZSKYCXKQH::Button2Click() { runSwitch(this, SwitchTarget::Query); }

}  // namespace his
