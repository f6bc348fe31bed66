#pragma once
// The login dialog "系统友好登陆": badge and password, or an employee card;
// opens the two-stage session, checks versions, the department, the
// operator's right, the workstation and window, the department's hospital,
// simultaneous logins and the password strength, and sets LoginOK.

#include <QDialog>
#include <vector>

#include "core/login/login_checks.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace his {

class TfrmLogin : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmLogin(QWidget* parent = nullptr);

  QLabel* Image2;
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label4;
  QLabel* Label5;
  QLabel* Label6;
  QLabel* Label7;
  QLabel* Label8;
  QLineEdit* edtUser;
  QLineEdit* edtPasswd;
  QComboBox* cmbDept;
  QPushButton* btnOK;
  QPushButton* btnExit;
  QTimer* TimerCheckIC;
  QTimer* Timer1;

  // Form state, readable by tests.
  bool connected() const { return connected_; }
  bool deptListLoaded() const { return deptListLoaded_; }
  int attempts() const { return attempts_; }
  // True once a check has ended the program.
  bool programEnded() const { return ended_; }

 public slots:
  void FormShow();
  void BtnOKClick();
  void btnExitClick();
  void edtUserExit();
  void edtPasswdExit();
  void TimerCheckICTimer();
  void Timer1Timer();
  void reject() override;

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void AfterConnect();
  void ReadInstanceInfo();
  void PollEmployeeCard();
  bool CheckDeptChosen();
  void loadDepartments();
  void reactToVerification(int result);
  void setBadgeEditable(bool editable);
  void endProgram();
  void refuseAndEnd(const QString& text, int kind);

  bool shown_ = false;
  bool connected_ = false;
  bool deptListLoaded_ = false;
  int attempts_ = 0;
  bool ended_ = false;
  // The badge or password changed since the last verification, and whether
  // that verification refused: one entry is verified and counted once.
  bool entryChanged_ = true;
  bool lastRefused_ = false;
  int colourStep_ = 0;
  QString deptKinds_;
  std::vector<LoginDept> depts_;
};

// The auto-login password of Login.INI [LOGIN] AUTOPASS, kept in the stored-
// value format; "" when the value is not in that format.
QString AutoLoginPasswordText();

}  // namespace his
