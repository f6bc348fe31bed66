#pragma once
// The receipt usage reports on the report window shape:
// TfrmZYSF_ZYPJQK_RBB000 "住院票据使用情况日报表" (per kind, cashier and run
// of serials, the papers printed and voided with their amounts, from
// SP_ZY_PJSYQK_RBB000) and its detail TfrmZYSF_ZYPJQK_RBB0MX
// "住院票据使用情况日报表明细" (the papers behind one row), opened by a double
// click on a row.
#include <QWidget>

#include "core/db/database.h"
#include "report_framework/receipt_usage_detail_service.h"
#include "report_framework/report_window.h"

class QPushButton;

namespace his {
class GridModel;
class TDBGridEh;
class TDbGridEhFilter;
}  // namespace his

namespace his::report_framework {

ReportSpec ReceiptUsageReportSpec();
TfrmReportWindow* NewReceiptUsageReport(Database& db);

// The usage row under the cursor as the detail reads it.
UsageRowKey CurrentUsageRow(const TfrmReportWindow& w);

class TfrmZYSF_ZYPJQK_RBB0MX : public QWidget {
  Q_OBJECT
 public:
  TfrmZYSF_ZYPJQK_RBB0MX(Database& db, UsageRowKey key, QWidget* parent = nullptr);

  TDBGridEh* DBGrid1 = nullptr;
  GridModel* Result = nullptr;
  TDbGridEhFilter* Filter = nullptr;
  QPushButton *BtnPrint = nullptr, *BtnTSDY = nullptr, *BtnExit = nullptr;

  void FormShow();
  void BtnPrintClick();
  void BtnTSDYClick();
  void DBGrid1DblClick();
  void BtnExitClick();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Database& db_;
  UsageRowKey key_;
  bool shown_ = false;
};

}  // namespace his::report_framework
