#pragma once
// TFrmZYSF_YBBRQXCY "医保病人强行出院": an insured stay the insurance centre
// already counts as discharged, while the hospital still has it open, is
// found by the patient's card or the start of its inpatient number and closed
// by force ("强行出院").
#include "core/pickers/pick_list_service.h"
#include "core/widgets/base_forms.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace his::insurance {

class TFrmZYSF_YBBRQXCY : public TfrmOperateModel {
  Q_OBJECT
 public:
  explicit TFrmZYSF_YBBRQXCY(QWidget* parent = nullptr);

  // The lookup: the stays of the card or of the inpatient-number prefix.
  void QueryStay();
  void btnReadCardClick();
  void btnQXCYClick();

  // The stays listed and the current one's values by column (upper case).
  const PickRows& Stays() const { return stays_; }
  QVariantMap CurrentStay() const;

  QLineEdit *edICKH00, *edZYH000;
  QPushButton *btnReadCard, *btnQuery, *btnExit, *btnQXCY;
  QTableView* DBGrid1;
  QStandardItemModel* model;
  QLabel* StatusBar1;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowStays();
  void UpdateButton();

  PickRows stays_;
};

}  // namespace his::insurance
