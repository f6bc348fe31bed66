#pragma once
// TFrmMZSF_MZPJLYCX "住院票据领用查询": the receipt number ranges issued to
// holders, by branch, kind, holder, state and current number, printed
// through the grid printer. A window of its own beside the main window.
#include <QWidget>

#include "core/db/database.h"
#include "report_framework/receipt_issue_query_service.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace his {
class GridModel;
class TDBGridEh;
class TExpandComboBox;
class TInputEditBDE;
}  // namespace his

namespace his::report_framework {

class TFrmMZSF_MZPJLYCX : public QWidget {
  Q_OBJECT
 public:
  explicit TFrmMZSF_MZPJLYCX(Database& db, QWidget* parent = nullptr);

  TExpandComboBox *edYYJC00 = nullptr, *edPJLXMC = nullptr;
  QComboBox* edPJZT00 = nullptr;
  TInputEditBDE* edPJSYR0 = nullptr;
  QLineEdit *UMEdtQspjh = nullptr, *UMEdtZzpjh = nullptr;
  QPushButton *BtnQuery = nullptr, *BtnPrint = nullptr, *BtnExit = nullptr;
  TDBGridEh* DBGridEh1 = nullptr;
  GridModel* Result = nullptr;

  void FormShow();
  // QueryIssues on the window's filters; false when the range is refused.
  bool QueryIssues();
  void BtnPrintClick();
  ReceiptIssueFilter Filter() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  Database& db_;
  bool shown_ = false;
};

}  // namespace his::report_framework
