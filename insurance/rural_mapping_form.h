#pragma once
// TfrmZYSF_HZYLXMWH "合作医疗药品及项目维护" (command Action_ZH_HZYLXMWH,
// "合作医疗项目维护"): the rural cooperative scheme's invoice category,
// insured flag and self-pay ratio of one chargeable item or drug, for the
// scheme's fee category (ZY_HZYL_HZYLBRFB). The item or drug is looked up,
// its current mapping shown; "确定" checks the fields in order and saves
// through SP_ZY_HZYLXMWH in a transaction of its own. With the scheme's
// fee category not configured ("-2") nothing can be saved.
#include <QString>

#include "core/widgets/base_forms.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace his {
class TInputEditBDE;
}

namespace his::insurance {

class TfrmZYSF_HZYLXMWH : public TfrmOperateModel {
  Q_OBJECT
 public:
  explicit TfrmZYSF_HZYLXMWH(QWidget* parent = nullptr);

  void FormShow();
  void SwitchKind();
  // The chosen item's or drug's strength and pack (规格), unit and price and its
  // current mapping (none clears the mapping's fields).
  void LookupLeft();
  void BtnOKClick();

  QRadioButton *RbXM, *RbYP;
  TInputEditBDE *IEdtXMMC, *IEdtYPMC;
  QLineEdit *EditGG, *EditDW, *EditDJ, *EditBL;
  QComboBox *CmbFPMC, *CmbSFBN;
  QPushButton *BtnOK, *BtnCancel;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  TInputEditBDE* Lookup() const;
  void ClearFields();
  QString fee_;
  bool shown_ = false;
};

}  // namespace his::insurance
