#pragma once
// TfrmZYSF_DBQX00 "住院费用担保设置" / "住院费用欠费设置": who may stand
// guarantor (mode "担保") or approve allowed arrears ("欠费"), up to which
// amount, with which password. The password field starts empty on every row:
// a blank password keeps the stored one, which is never read back.
#include <QString>

#include "core/db/database.h"
#include "core/widgets/base_forms.h"
#include "deposits/payment_list_service.h"

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace his {
class TInputEditBDE;
}

namespace his::deposits {

class TfrmZYSF_DBQX00 : public TfrmOperateModel {
  Q_OBJECT
 public:
  explicit TfrmZYSF_DBQX00(QWidget* parent = nullptr);

  void setDatabase(Database* db) { db_ = db; }
  void SetMode(const QString& mode);
  void LoadRights();
  QString editState() const { return state_; }
  const Rows& rows() const { return rows_; }

  QTableWidget* DBGrid1;
  TInputEditBDE* edXKH000;
  QLineEdit *edXM0000, *edBMMC00, *edDBJE00, *edDBMM00;
  QPushButton *btnAdd, *btnDel, *btnSave, *SpeedButton4, *SpeedButton5;

 public slots:
  void btnAddClick();
  void btnSaveClick();
  void btnDelClick();
  void edXKH000Exit();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Database& database() const;
  void showRow(int row);
  void run(const QString& action);

  Database* db_ = nullptr;
  QString kind_ = QStringLiteral("1");
  QString state_ = QStringLiteral("2");
  int employee_ = -1;
  Rows rows_;
};

}  // namespace his::deposits
