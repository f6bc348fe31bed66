#pragma once
// TfrmZYSF_RQDFSJL_VKYB "医保日清单发送记录查询": the regional scheme's uploads
// sent in a date range for stays in hospital; 冲销(&C) reverses every open
// upload of the chosen row's stay sent on or after the start date.
#include <QString>
#include <functional>
#include <vector>

#include "core/widgets/base_forms.h"
#include "settlement/yb_charge_list_form.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace his::settlement {

class UploadSearchHeader;

class TfrmZYSF_RQDFSJL_VKYB : public TfrmOperateModel {
  Q_OBJECT
 public:
  explicit TfrmZYSF_RQDFSJL_VKYB(QWidget* parent = nullptr);

  void LoadRecords();
  void BtnCancelClick();
  const std::vector<SentUpload>& Records() const { return rows_; }

  QComboBox* edBQMC00;
  QLineEdit* edSRM;
  QRadioButton *CKPYM, *CKBM, *CKWBM;
  QDateEdit *edFromDate, *edToDate;
  QCheckBox* CBFSYB;
  QPushButton *BtnQuery, *BtnCancel, *BtnExit;
  QTableWidget* DBGrid1;
  // The supervisor's leave to reverse without telling the insurer.
  std::function<bool(qint64 stay)> supervisor;

 private:
  UploadSearchHeader* search_;
  std::vector<SentUpload> rows_;
};

}  // namespace his::settlement
