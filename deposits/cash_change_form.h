#pragma once
// TfrmMZSF_CASH00 "现金找零": the change for the cash a patient hands over after
// a deposit posting. The caller sets the amount due and the amount tendered;
// the window shows the change, Enter in the tendered amount announces it and
// closes with OK, Esc closes.
#include <QDialog>

class QLineEdit;
class QPushButton;

namespace his::deposits {

class TfrmMZSF_CASH00 : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmMZSF_CASH00(QWidget* parent = nullptr);

  QLineEdit* edYSXJ00;  // 应收病人现金
  QLineEdit* edSSXJ00;  // 实收病人现金
  QLineEdit* edXJZL00;  // 现金找零
  QPushButton* BtnExit;

  void FormShow();
  void edSSXJ00Change();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // What the customer display is told: the due amount once shown, the
  // tendered amount and the change when Enter closes the window. The charge
  // desk's window tells the change on every close instead.
  virtual void AnnounceDue();
  virtual void EnterPressed();
  QString ChangeText() const;

 private:
  bool shown_ = false;
};

}  // namespace his::deposits
