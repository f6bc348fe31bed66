#pragma once
// The password dialogs: the change dialog "修改密码" (main window's command,
// and the login when a typed password is too weak) and the expiry dialog
// "密码确认" that the start-up opens when the password is too old.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace his {

class TfrmChangePasswd : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmChangePasswd(QWidget* parent = nullptr);

  QRadioButton* RBtnDLMM;
  QRadioButton* RBtnPWD2;
  QLineEdit* edtOldPasswd;
  QLineEdit* edtNewPasswd;
  QLineEdit* edtAgainPasswd;
  QLabel* lblMM;
  QLabel* lblMMQD;
  QPushButton* btnYes;
  QPushButton* BtnCancel;

 public slots:
  void FormShow();
  void btnYesClick();
  void BtnCancelClick();
  void edtNewPasswdChange();

 protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  bool shown_ = false;
};

class TFrmConfirmpasswd : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmConfirmpasswd(int mode, QWidget* parent = nullptr);

  QTabWidget* PageControl1;
  QWidget* TabSheet2;
  QLineEdit* edtNewPasswd;
  QLineEdit* edtAgainPasswd;
  QPushButton* Button1;
  QPushButton* Button2;

 public slots:
  void FormActivate();
  void Button1Click();
  void Button2Click();

 protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  int mode_;
};

// The main window's password command.
void ShowChangePassword();
// The expiry dialog (mode 1: a new password is asked for).
void ShowConfirmPassword(int mode);
// After the login: true when the password need not be renewed or was renewed
// in the expiry dialog; false when the operator left it without one. Throws
// std::runtime_error for a setting or date that is not valid.
bool CheckPasswordAge();

}  // namespace his
