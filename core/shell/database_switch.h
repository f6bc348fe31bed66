#pragma once
// "正式库与查询库切换": moves the workstation between the production
// database and the query (replica) database named in Login.INI and starts the
// program again on the other one.

#include <QDialog>
#include <QPushButton>
#include <QString>

namespace his {

// Starts the program at `program` once the process `waitForPid` has ended
// (the single-instance rule would refuse it before). False when it cannot be started.
using RestartLauncher = bool (*)(const QString& program, qint64 waitForPid);
void SetRestartLauncher(RestartLauncher launcher);  // nullptr: the default
bool DefaultRestartLauncher(const QString& program, qint64 waitForPid);

enum class SwitchTarget { Production, Query };
enum class SwitchResult { NotDefined, AlreadyInUse, Restarting, Failed };

// The switch itself: checks, the exit stamp, Login.INI and the restart.
SwitchResult SwitchDatabase(SwitchTarget target);

// The menu item: the switch dialog, shown modally.
void ShowDatabaseSwitch(QWidget* mainWindow);

class TFrmZSKYCXKQH : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmZSKYCXKQH(QWidget* parent = nullptr);
  QPushButton* BitBtn1;  // 切换正式库
  QPushButton* BitBtn2;  // 切换查询库
  void Button1Click();
  void Button2Click();
};

}  // namespace his
