#pragma once
// TfrmZYSF_InputTS "输入框": the ordinary and infectious-disease bed days a
// settlement-charge request carries (ptbcts, crbcts). Both start at "0";
// OK takes whole numbers of 0 or more, Cancel leaves both "0".

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace his::insurance {

class TfrmZYSF_InputTS : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmZYSF_InputTS(QWidget* parent = nullptr);

  QLineEdit* edPTBCTS;
  QLineEdit* edCLBCTS;
  QPushButton* btnOK;
  QPushButton* BitBtn2;

 public slots:
  void btnOKClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// Sets YBReplyPtbcts and YBReplyCrbcts of the reply set to "0", shows the
// dialog modally and, after OK, stores the two bed-day counts.
struct BedDays {
  QString ordinary = "0";
  QString infectious = "0";
};
BedDays AskYBBedDays();

}  // namespace his::insurance
