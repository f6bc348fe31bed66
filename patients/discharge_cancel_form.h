#pragma once
// TfrmZYSF_CYDJ00_Cancel "取消病人出院记录" (menu "取消病人出院记录",
// Action_ZY_QXCY00): lists the stays the office discharged in a range of
// discharge days and takes the chosen one back out of its discharge, within
// the days the hospital allows, the insurers told before anything is kept.
// "不发送医保冲销请求" on an insured stay needs a supervisor. A child window
// that frees itself.
#include <functional>

#include "core/db/database.h"
#include "core/widgets/base_forms.h"
#include "patients/admission_peers.h"
#include "patients/discharge_cancel_service.h"
#include "patients/record_grid.h"

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace his {
class TDBGridEh;
}

namespace his::patients {

class TfrmZYSF_CYDJ00_Cancel : public TfrmOperateModel {
  Q_OBJECT
 public:
  explicit TfrmZYSF_CYDJ00_Cancel(QWidget* parent = nullptr);

  void setDatabase(Database* db) { db_ = db; }
  // The insurers' exchange; the session's by default.
  void setExchanger(std::function<StayExchanger(Database&)> make) { exchanger_ = std::move(make); }
  // The supervisor's leave to keep the insurer uninformed; the check dialog by default.
  void setSupervisor(std::function<bool(qint64 stayId)> allows) { supervisor_ = std::move(allows); }

  void BtnRefreshClick();
  void SearchDischarged();
  void btnOKClick();
  // The cancel of the current row; true when it committed.
  bool CancelDischarge();
  int RowCount() const { return model_->rowCount(); }
  void SelectRow(int row);
  const DischargeCancelOutcome& LastOutcome() const { return last_; }

  QLineEdit* edZYH000 = nullptr;
  QDateEdit* edCYRQ00 = nullptr;
  QDateEdit* edCYRQ00_END = nullptr;
  QPushButton* BtnRefresh = nullptr;
  QPushButton* BtnExit = nullptr;
  TDBGridEh* DBGrid1 = nullptr;
  QPushButton* btnOK = nullptr;
  QCheckBox* cbYBCX = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Database& database() const;
  int currentRow() const;
  QVariant Value(const char* column) const;
  void srcGetCYBRXXDataChange();

  Database* db_ = nullptr;
  std::function<StayExchanger(Database&)> exchanger_;
  std::function<bool(qint64)> supervisor_;
  RecordListModel* model_ = nullptr;
  DischargeCancelOutcome last_;
  bool shownOnce_ = false;
};

}  // namespace his::patients
