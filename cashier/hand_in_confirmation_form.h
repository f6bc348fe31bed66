#pragma once
// TfrmZYSF_BRJKQR_EDIT00 "住院收费员缴款确认": the hand-ins awaiting the
// finance office's confirmation; page 1 confirms one and prints its slip,
// page 2 builds the hand-in statistics per cashier, page 3 sets the amount
// paid in today.
#include <QList>

#include "cashier/hand_in_confirmation_service.h"
#include "cashier/hand_in_statement_service.h"
#include "core/widgets/base_forms.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class QTimeEdit;

namespace his::cashier {

class TfrmZYSF_BRJKQR_EDIT00 : public TfrmOperateModel {
  Q_OBJECT
 public:
  explicit TfrmZYSF_BRJKQR_EDIT00(QWidget* parent = nullptr);
  ~TfrmZYSF_BRJKQR_EDIT00() override;

  // One list page: its window, its hand-ins and their accounting lines.
  struct Page {
    QDateEdit* fromDate;
    QTimeEdit* fromTime;
    QDateEdit* toDate;
    QTimeEdit* toTime;
    QPushButton* query;  // "查询(&U)"
    QTableWidget* list;  // 缴款单号, 收费员, 缴款日期, 缴款时间
    QTableWidget* lines;  // 项目, 金额
    QList<HandInListRow> rows;
  };

  QTabWidget* PageControl1;
  QComboBox* edYYJC00;  // "分院简称"
  Page confirmPage;     // "缴款确认"
  Page amountPage;      // "修改今日上缴金额"
  QPushButton* btnConfirm;  // "确认(&D)"
  QPushButton* btnPrint;    // "打印缴款单(&P)"
  QTableWidget* DBGridEh1;  // the printed hand-in's deposit income list (printing only)
  QTableWidget* DBGridEh2;  // its receipts taken back
  QLineEdit* edJRJE00;      // "今日上缴金额:"
  QPushButton* btnSave;     // "保存(&S)"
  QLabel* lblFormula;       // the statistics page's notice
  Page statisticsPage;      // "缴款统计": its window; list and lines unused
  QPushButton* btnStatistics;  // "统计(&U)"
  QPushButton* btnReport;      // "打印报表(&P)"
  QPushButton* btnSpecial;     // "特殊打印(&V)"
  QRadioButton* rbLandscape;   // "打印设置": "横向"
  QRadioButton* rbPortrait;    //             "纵向"
  QTableWidget* DBGrid3;       // the statistics
  QString statisticsPeriod() const { return statisticsPeriod_; }
  void btnStatisticsClick();
  void btnReportClick();
  void btnSpecialClick();
  bool ownOnly() const { return ownOnly_; }

  void FormShow();
  void Query(Page& page);
  void btnConfirmClick();
  void btnSaveClick();
  void btnPrintClick();

 protected:
  void FormKeyDown(int& key, Qt::KeyboardModifiers modifiers) override;

 private:
  void followStatisticsList();
  QString statisticsTitle() const;
  QString statisticsPeriodText() const;

  Page buildPage(QWidget* tab);
  void showLines(Page& page);
  int currentRow(const Page& page) const;
  bool confirm(const HandInListRow& row, const QString& failureCaption);

  bool ownOnly_ = false;
  QString statisticsPeriod_;
  HandInStatistics statistics_;  // what DBGrid3 shows, unformatted, for the site's template
};

}  // namespace his::cashier
