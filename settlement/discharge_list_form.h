#pragma once
// TfrmZYSF_ChuYuanJieSuan "住院病人出院结算": the discharge list every
// discharge settlement starts from. It lists the stays the wards discharged
// (in the annual mode the insured stays in hospital), narrowed by ward,
// inpatient number, card, the desk's ward and arrears, and guards the way
// into the settlement form with a fixed series of checks; in the audit mode
// it audits the discharge itself. Open orders send the cashier to the
// charge correction instead.
#include <QString>
#include <QVariantMap>

#include "core/pickers/pick_list_service.h"
#include "core/widgets/base_forms.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;
class QWidget;

namespace his::settlement {

class TfrmZYSF_FYJS00;

class TfrmZYSF_ChuYuanJieSuan : public TfrmOperateModel {
  Q_OBJECT
 public:
  explicit TfrmZYSF_ChuYuanJieSuan(QWidget* parent = nullptr);

  void SetCYJSMode(const QString& mode);
  const QString& Mode() const { return mode_; }
  void LoadPatientList();
  void ApplyAnnualSettleRule(qint64 stay);
  void ShowPatientInfo(const QVariantMap& row);
  // The gate; the settlement form it opened (nullptr when it stopped).
  TfrmZYSF_FYJS00* btnOKClick();
  void btnBtnTSDYClick();
  const QString& AnnualSettleFlag() const { return annualFlag_; }

  // The selected row of the list (empty without one).
  QVariantMap CurrentRow() const;
  void SelectRow(int index);
  int RowCount() const { return rows_.size(); }

  QGroupBox* GroupBox1;
  QComboBox* edBQMC00;
  QLineEdit *edZYH000, *edICKH00;
  QPushButton *SpeedButton1, *BtnRefresh;
  QLabel* Label4;
  QPushButton *btnOK, *BtnExit, *btnBtnTSDY;
  QCheckBox* CKNDYBQZCY;
  QWidget* PanelZJ;
  QDateEdit* edJSZZRQ;
  QComboBox* ECBox_qfbz;
  QTableView* DBGrid1;
  QLabel* Pnl_Zhzf;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void RowChanged();
  void CellClicked();
  void FillGrid();
  bool Gate(const QVariantMap& row);
  TfrmZYSF_FYJS00* HandOver(const QVariantMap& row);
  void OpenCorrection(const QVariantMap& row);
  bool PaymentPanelOn() const;

  QString mode_;
  QString annualFlag_;
  bool shown_ = false;
  PickRows rows_;
  QStandardItemModel* model_ = nullptr;
};

}  // namespace his::settlement
