#pragma once
// TfrmZYSF_SHOWYJJXX "病人未结算的预交金列表": before a settlement that takes
// back deposits, the cashier confirms which of the patient's open deposit
// receipts are collected from the patient. The caller may disable the list
// before LoadYJJList to lock the choice (all ticked), shows the dialog
// modally and reads YJJList ("0" and "," + each chosen document) after OK.
// With ZY_SFTSDYZSFP "Y" the cashier is asked whether a formal invoice is
// printed; No is stored for this system and hospital at once, on a
// connection of its own, and kept for later starts.
#include <QDialog>
#include <QString>

class QLabel;
class QListWidget;
class QPushButton;

namespace his::settlement {

class TfrmZYSF_SHOWYJJXX : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmZYSF_SHOWYJJXX(QWidget* parent = nullptr);

  void LoadYJJList(qint64 patient);
  void SetYEXM00(const QString& owner) { owner_ = owner; }
  void BtnConfirmClick();

  QString YJJList;
  QListWidget* CLBox_YJJ000;
  QLabel* PL_YJJ;
  QPushButton *BtnConfirm, *BtnExit;

 private:
  QString owner_;
};

}  // namespace his::settlement
