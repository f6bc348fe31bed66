#pragma once
// The lock and log-out dialog: mode 0 locks the session for the operator
// logged in (only the password is asked); mode 1, or "注销(&X)" from the
// lock, lets any operator log in with badge, password and department. The
// dialog closes only after a successful login or when the program ends.

#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <vector>

#include "core/login/login_service.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace his {

class TfrmLogout : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmLogout(int mode, QWidget* parent = nullptr);

  int mode() const { return mode_; }
  int attempts() const { return attempts_; }
  // True once "注销(&X)" turned the lock into the log-out dialog.
  bool switchedToLogout() const { return switched_; }
  // Called when the lock becomes a log-out, before anyone logs in.
  std::function<void()> onSwitchToLogout;

  // The handlers, callable by tests as the operator would trigger them.
  void FormShow();
  void btnZXClick();
  void edtPasswdExit();  // the verification
  void btnOKClick();
  // The employee-card poll (every 2000 ms while the badge field is blank).
  void PollEmployeeCard();

  QLineEdit* edtUser = nullptr;
  QLineEdit* edtPasswd = nullptr;
  QComboBox* cmbDept = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnExit = nullptr;
  QPushButton* btnZX = nullptr;
  QTimer* TimerCheckIC = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 public slots:
  void reject() override;

 private:
  bool CheckSystemRight();
  void LoadDeptKinds();
  bool CheckDeptChosen();
  void SetSessionOperator();
  void setBadgeEditable(bool editable);

  int mode_;
  bool shown_ = false;
  bool switched_ = false;
  bool connected_ = false;
  bool deptListLoaded_ = false;
  bool verifying_ = false;
  int attempts_ = 0;
  // As in the login dialog: one entry is verified and counted once.
  bool entryChanged_ = true;
  bool lastRefused_ = false;
  std::vector<LoginDept> depts_;
  QString deptKinds_;
};

// Shows the dialog modally (mode 0 lock, 1 log-out) and returns the mode.
// After a successful login the pending system messages are checked.
// switched (optional) tells whether a lock was turned into a log-out.
int ShowLogout(int mode, const std::function<void()>& onSwitchToLogout = {}, bool* switched = nullptr);

// True while a lock or log-out dialog is on screen.
bool LogoutDialogShown();

}  // namespace his
