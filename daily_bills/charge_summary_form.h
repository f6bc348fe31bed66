#pragma once
// TfrmBQ_BRFYXXCX "病人费用汇总查询" (住院病人费用汇总查询): stays found by
// ward, bed and inpatient number, and the charges of one stay summed by
// invoice item (each broken down by day) and by day (each broken down by
// invoice item), with the lines behind any node; the invoice-item summary
// printed on the two-column layout's item list, and the stay's two marks
// ("传明细" CSLX00, "校对" FYHDBZ) shown and set.
#include "core/widgets/base_forms.h"
#include "daily_bills/charge_summary_service.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QStatusBar;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace his {
class TDBGridEh;
}

namespace his::daily_bills {

class TfrmBQ_BRFYXXCX : public TfrmOperateModel {
  Q_OBJECT
 public:
  explicit TfrmBQ_BRFYXXCX(QWidget* parent = nullptr);

  QComboBox* edBQMC00;
  QLineEdit* EdtCH;
  QLineEdit* edZYH000;
  QCheckBox* ckZY;
  QCheckBox* ckCY;
  QPushButton* BitBtn2;  // 查询(&U)
  QPushButton* BitBtn1;  // 退出(&X)
  TDBGridEh* DBGrid1;
  QLineEdit *edCWH, *edZYH, *edXM, *edXB, *edRYRQ, *edCYRQ, *edBQ, *edFB, *edKS;
  QDateEdit* edFromDate;
  QDateEdit* edToDate;
  QCheckBox* ckFromDate;
  QCheckBox* ckToDate;
  QCheckBox* CheckBox1;  // 传明细
  QCheckBox* CheckBox2;  // 校对
  QCheckBox* CheckBox3;  // 单病种
  QPushButton* btnprint;
  QStatusBar* StatusBar1;
  QTabWidget* pages;
  QTreeWidget* TrVwBRFPRQ;
  QStackedWidget* itemSide;
  QListWidget* ListViewFYMX;
  TDBGridEh* DBGridEh1;
  QTreeWidget* TrVwBRRQFP;
  QStackedWidget* daySide;
  QListWidget* ListViewZMXX;
  TDBGridEh* DBGridEh2;

  QString CurrentStayId;
  ChargeTotals ItemTotalsShown;

  void FormShow();
  void FindPatients();
  void srcBRZHDataChange();
  void LoadStayCharges();
  void ShowItemTotals();
  void ShowDayTotals();
  void BuildTreeByItem();
  void BuildTreeByDay();
  void TrVwBRFPRQChange();
  void TrVwBRRQFPChange();
  void btnprintClick();
  void CheckBox1Click();
  void CheckBox2Click();
  void edDateChange(QCheckBox* changed);

  int StayCount() const;
  ChargePeriod Period() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* e) override;

 private:
  void showNodeLines(QTreeWidget* tree, QStackedWidget* side, TDBGridEh* grid, QListWidget* list, bool itemTree);
  void setMark(QCheckBox* box, const QString& column, const QString& on, const QString& off, const QString& failed);
  bool shownOnce_ = false;
  bool loadingMarks_ = false;
};

}  // namespace his::daily_bills
