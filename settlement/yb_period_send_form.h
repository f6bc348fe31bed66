#pragma once
// TfrmZYSF_ZYYBZDFYFS "医保指定日期费用发送": the cashier finds a rural-scheme
// stay's charges of a chosen period, checks its lines if wanted, and sends
// them to the scheme's client program (发送医保).
#include <QString>
#include <functional>
#include <vector>

#include "core/widgets/base_forms.h"
#include "core/widgets/grid_sort.h"
#include "settlement/yb_charge_list_service.h"
#include "settlement/yb_period_send_service.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTimeEdit;
class QWidget;

namespace his {
class TInputEditBDE;
}

namespace his::settlement {

class TfrmZYSF_ZYYBZDFYFS : public TfrmOperateModel {
  Q_OBJECT
 public:
  explicit TfrmZYSF_ZYYBZDFYFS(QWidget* parent = nullptr);

  void BtnQueryClick();
  void btnPrintZYRQDClick();
  void CBShowDetailClick();
  const std::vector<PeriodStay>& Stays() const { return stays_; }
  const std::vector<PeriodLine>& Lines() const { return lines_; }
  PeriodSearch Search() const;

  QLineEdit *edZYH, *edXM, *edCWH;
  TInputEditBDE *edBQMC, *edKSMC, *edCZYXM;
  QDateEdit *edFromCZRQ, *edEndCZRQ;
  QTimeEdit *edFromTime, *edToTime;
  QComboBox* EXP_BRLB;
  QCheckBox* CBShowDetail;
  QPushButton *BtnQuery, *btnPrintZYRQD, *BtnExit;
  QTableWidget *DBGridEh2, *DBGridDetail;
  QWidget* PLShowDetailInfo;
  QLabel *lblStayFooter, *lblDetailFooter;
  // The send's dialogs and wait (a test may answer them instead).
  ChargeListHooks hooks;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Fill();
  void StayChanged();
  void LoadDetails();

  std::vector<PeriodStay> stays_;
  std::vector<PeriodLine> lines_;
  PeriodSearch listed_;
  TitleSortMarks sort_;
  int shownRow_ = -1;
};

}  // namespace his::settlement
