#pragma once
// TfrmZYSF_BRJSCX "住院病人结算查询": the inpatient settlements of a period by
// cashier, fee category, insurance centre and patient class, with their sums
// by payer on two pages ("结算情况表", "结算情况明细表"), printed through the
// report form or the grid printer; the invoice items of the selected
// settlement; the paper invoices taken back from patients, ticked and saved
// for the cashier's own settlements only (red rows); and the insured
// person's statement of the selected settlement ("参保人员费用结算表").
#include <QPointer>
#include <vector>

#include "core/widgets/base_forms.h"
#include "core/widgets/grid_model.h"
#include "settlement/settle_list_widgets.h"
#include "settlement/settle_query_service.h"

class QCheckBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTimeEdit;

namespace his {
class TDbGridEhFilter;
class TDBgridEhAgent;
class TExpandComboBox;
class TInputEditBDE;
}  // namespace his

namespace his::printing {
class TFormRpPreview;
}

namespace his::settlement {

// A listing's grid model whose 回收 column is a check box over the flags
// the form keeps (one per fetched row, shared by both pages); a row whose
// flag is "1" is drawn red.
class TakenBackModel : public GridModel {
  Q_OBJECT
 public:
  TakenBackModel(std::vector<QString>* flags, QObject* parent);
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

 signals:
  void ticked();

 private:
  std::vector<QString>* flags_;
};

class TfrmZYSF_BRJSCX : public TfrmOperateModel {
  Q_OBJECT
 public:
  explicit TfrmZYSF_BRJSCX(QWidget* parent = nullptr);
  ~TfrmZYSF_BRJSCX() override;

  QDateEdit* edBeginDate;
  QTimeEdit* edBeginTime;
  QDateEdit* edEndDate;
  QTimeEdit* edEndTime;
  TInputEditBDE* edCZY000;
  TExpandComboBox* edBRFB;
  TExpandComboBox* edYBZXMC;
  TExpandComboBox* edYBBRLB;
  QPushButton* BtnQuery;    // 查询(&U)
  QPushButton* BtnFilter;   // 过滤(&F)
  QPushButton* btnShow;     // 显示设置(&O)
  QPushButton* BitBtn1;     // 保存(&S)
  QPushButton* BtnPrint;    // 打印(&P)
  QPushButton* BtnTSDY;     // 特殊打印(&T)
  QPushButton* BitBtn2;     // 参保人员费用结算表
  QPushButton* BtnExit;     // 退出(&X)
  QCheckBox* CheckBox1;     // 显示发票明细
  QTabWidget* PageControl1;
  TDBGridEh* DBGridEhGetJZQK;
  TDBGridEh* DBGridEhGetJZQKMX;
  QTableWidget* StringGrid;
  QLabel* lblLegend;
  TDbGridEhFilter* FilterJZQK;
  TDbGridEhFilter* FilterJZQKMX;
  TDBgridEhAgent* GridAgent;

  void FormShow();
  void edBRFBChange();
  void edYBZXMCChange();
  void BtnQueryClick();
  void PageControl1Change();
  void SortMarkingChanged(TDBGridEh* grid);
  void BtnFilterClick();
  void btnShowClick();
  void CheckBox1Click();
  void BitBtn1Click();
  void BtnPrintClick();
  void BtnTSDYClick();
  void BitBtn2Click();

  // The grid of the page shown, and the filter bound to it.
  TDBGridEh* ShownGrid() const;
  TDbGridEhFilter* ShownFilter() const;
  const QString& TitleSuffix() const { return suffix_; }
  const ListingSql& Listing() const { return listing_; }
  int RowCount() const;
  // A value of the current row of the shown page (null without one).
  QVariant CurrentValue(const QString& field) const;
  // The flag a row (shown on the first page) carries now.
  QString FlagAt(int row) const;
  void SetTicked(int row, bool on);
  bool SelectSerial(const QString& serial);
  QString PeriodText() const;
  // The report preview "打印(&P)" opened last.
  QWidget* ListPreview() const { return listPreview_; }
  void FillItemPanel();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  SettleQueryFilter CurrentFilter() const;
  void RunListing();
  void PutRows(GridRowSet rows);
  void followRows(bool on);

  TakenBackModel* modelJZQK_ = nullptr;
  TakenBackModel* modelJZQKMX_ = nullptr;
  std::vector<QString> flags_;
  ListingSql listing_;
  QString suffix_;
  PeriodBoxes period_;
  bool shownOnce_ = false;
  bool following_ = false;
  QPointer<QWidget> listPreview_;
};

}  // namespace his::settlement
