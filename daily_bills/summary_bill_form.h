#pragma once
// TfrmZYSF_SelectHZZYRQDNo "选择汇总打印的清单号": the modal dialog in which
// the cashier ticks the daily bills of a stay that one summary bill adds up;
// "确定(&S)" prints it on the bill family's layout (PrintHZQD) or on the
// two-column template (print mode "1", PrintHZQDNew) and closes. The daily-bill
// summary window opens it; it frees itself when closed.

#include <QDialog>
#include <vector>

#include "daily_bills/summary_bill_service.h"

class QListWidget;
class QPushButton;

namespace his::daily_bills {

class TfrmZYSF_SelectHZZYRQDNo : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmZYSF_SelectHZZYRQDNo(QWidget* parent = nullptr);

  QListWidget* CKListBox;    // "QDH000_ZYH000", one item per offered bill
  QPushButton* btnSelectOK;  // 确定(&S)
  QPushButton* BitBtn2;      // 取消(&Q)
  QPushButton* Button1;      // 全选
  QPushButton* Button2;      // 全弃

  void SetTitleSuffix(const QString& suffix) { request.titleSuffix = suffix; }
  void SetWJSOnly(const QString& flag) { request.unsettledOnly = flag == QLatin1String("Y"); }
  void SetByYBZX(const QString& flag) { byYBZX_ = flag == QLatin1String("Y"); }
  void SetPrintMode(const QString& mode) { printMode_ = mode; }
  // The offered bills, in the order shown.
  void SetOfferedBills(const std::vector<OfferedBill>& bills);

  SummaryRequest request;
  // Built by "确定(&S)".
  SummarySelection selection;
  QString SortByGJBM;

  void FormShow();
  void Button1Click();
  void Button2Click();
  void btnSelectOKClick();
  void PrintHZQD();
  void PrintHZQDNew();

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  std::vector<OfferedBill> offered_;
  bool byYBZX_ = false;
  QString printMode_;
};

}  // namespace his::daily_bills
