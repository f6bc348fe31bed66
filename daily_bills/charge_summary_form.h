#pragma once
// TfrmBQ_BRFYXXCX "病人费用汇总查询" (住院病人费用汇总查询): stays found by
// ward, bed and inpatient number, and the charges of one stay summed by
// invoice item (each broken down by day) and by day (each broken down by
// invoice item), with the lines behind any node; the invoice-item summary
// printed on the two-column layout's item list, and the stay's two marks
// ("传明细" CSLX00, "校对" FYHDBZ) shown and set.
#include <QDate>
#include <QString>
#include <vector>

#include "core/db/money.h"
#include "core/widgets/base_forms.h"
#include "daily_bills/bill_detail_print.h"
#include "daily_bills/bill_query_service.h"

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

struct StaySearch {
  QString ward;         // the ward's name, empty for none
  QString inpatientNo;
  QString bed;          // as typed
  QString bedPrefix;    // the ward's prefix
  bool inHospital = true, discharged = false;
  bool periodChecked = true;
  QDate from, to;
};
// FindPatients' statement: every stay column with BQMC00, KSMC00 and FBMC00,
// ordered by inpatient number.
BillListingSql StaySearchSql(const StaySearch& search);

// The charges' period: both days whole, or none.
struct ChargePeriod {
  bool checked = false;
  QDate from, to;
};
// One total of a list: an invoice item or a day.
struct ChargeTotal {
  QString key;   // FPXMID or the day CZRQ00
  QString name;  // the item's name or the day
  Money amount, selfPaid;
};
struct ChargeTotals {
  std::vector<ChargeTotal> rows;
  Money amount, selfPaid;
  QString firstDay, lastDay;  // the status bar's period
};
// ShowItemTotals' sums per invoice item, ordered by item; only lines whose
// item maps to an invoice item count.
ChargeTotals ItemTotals(Database& db, qint64 stayId, const ChargePeriod& period);
// ShowDayTotals' sums per day, and the period shown: the checked one, else
// the stay's first and last document day.
ChargeTotals DayTotals(Database& db, qint64 stayId, const ChargePeriod& period);
// The list lines of the totals, the grand total last.
QStringList ItemTotalLines(const ChargeTotals& totals);
QStringList DayTotalLines(const ChargeTotals& totals);

// The rows the two trees grow from: one per invoice item and day.
struct ItemDayAmount {
  QString itemId, itemName, itemNo, day;
  Money amount;
};
std::vector<ItemDayAmount> ItemDayAmounts(Database& db, qint64 stayId, const ChargePeriod& period, bool byDay);

// The lines behind a node: of an invoice item and/or a day (empty: any).
// `byOperator` (ZY_ZYBRFYHZCXSFXSXMLRRXX "Y") reads the documents' lines
// with who charged and who entered them, summed per item, day and persons.
BillListingSql NodeLinesSql(qint64 stayId, const ChargePeriod& period, const QString& itemId, const QString& day,
                            bool byOperator);

// The print: the item totals on TfrmZYSF_PreviewZYRQD_DL.QuickRep1.
struct ChargeSummaryHeader {
  QString name, inpatientNo, ward, bed;
};
FilledBill FillChargeSummaryPrint(const BillPrintSettings& settings, const ChargeSummaryHeader& header,
                                  const ChargeTotals& totals);

// A mark written and committed; a failure rolls back and is thrown.
void SetStayMark(Database& db, qint64 stayId, const QString& column, const QString& value);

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
