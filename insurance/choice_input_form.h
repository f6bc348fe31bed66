#pragma once
// TfrmInputDialog_xz "输入框": the certificate-number dialog of a
// rural-cooperative card swipe. The cashier types the medical certificate
// number and chooses one of two options ("传明细" or "实时结算").

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace his::insurance {

class TfrmInputDialog_xz : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmInputDialog_xz(QWidget* parent = nullptr);

  void SetPrompt(const QString& prompt);
  void SetCaptions(const QString& first, const QString& second);
  // The answer: "input;caption" after OK, empty after Cancel.
  const QString& AnswerText() const { return answer_; }
  bool AnswerFlag() const { return flag_; }

  QLabel* LblPrompt;
  QLabel* LblChoose;
  QLineEdit* edtInput;
  QRadioButton* CheckBox1;
  QRadioButton* CheckBox2;
  QPushButton* BtnOK;
  QPushButton* BtnCancel;

 public slots:
  void BtnOKClick();
  void BtnCancelClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void reject() override;

 private:
  QString answer_;
  bool flag_ = false;
};

// Shows the dialog modally; true after OK with "input;caption" in *result,
// false with an empty result after Cancel.
bool ShowChoiceInputBox(const QString& prompt, const QString& first, const QString& second, QString* result);

}  // namespace his::insurance
