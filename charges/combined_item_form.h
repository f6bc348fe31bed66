#pragma once
// TfrmMZSF_ZHXMMCInput "组合项目输入": the modal picker of a predefined
// combination of items, opened with Ctrl in charge entry's grid. The upper
// list shows the combinations, the lower one the lines of the combination
// under the cursor with their total; the cashier also names the executing
// department and doctor. After OK the caller reads Lines(), the department
// (edZHKSID, edZXKSMC) and the doctor (edZXYS00 with DoctorNo()).
#include <QDialog>
#include <QVariantMap>

#include "charges/picker_lists_service.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace his {
class TInputEditBDE;
}

namespace his::charges {

class PickGrid;

class TfrmMZSF_ZHXMMCInput : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmMZSF_ZHXMMCInput(QWidget* parent = nullptr);

  // Stores the centre category, checks the operator's search kind and opens the list.
  void SetYBZXLB(const QString& centre);
  void Search();

  QString SearchKindSetting;  // FZSRF0
  QString MatchModeSetting;   // IPTDRT

  const PickRows& Lines() const;
  // The doctor's number when the look-up's chosen row is complete; else empty.
  QString DoctorNo() const;

  PickGrid* DBGrid1 = nullptr;
  PickGrid* DBGrid2 = nullptr;
  QLabel* Label6 = nullptr;
  TInputEditBDE* edZXKSMC = nullptr;
  QLineEdit* edZHKSID = nullptr;
  TInputEditBDE* edZXYS00 = nullptr;
  QLineEdit* edSRM = nullptr;
  QRadioButton* CKBM = nullptr;
  QRadioButton* CKPYM = nullptr;
  QRadioButton* CKWBM = nullptr;
  QPushButton* btnSelectZHXM = nullptr;
  QPushButton* BitBtn2 = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CombinationChanged();
  void Choose();
  QString centre_ = QStringLiteral("0");
};

}  // namespace his::charges
