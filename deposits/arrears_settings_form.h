#pragma once
// TfrmZYSF_QFCYGL_Cir "欠费出院病人稽核": the stays that left in arrears, for
// review by ward, inpatient number or card. TfrmZYSF_ZYYJJ0_SETUP0
// "住院预交金设置": each insured-person category's payment ratio and the
// threshold from which its patients' allowed arrears is reckoned.
#include "core/db/database.h"
#include "core/widgets/base_forms.h"
#include "deposits/payment_grid.h"
#include "deposits/payment_list_service.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace his::deposits {

class TfrmZYSF_QFCYGL_Cir : public TfrmOperateModel {
  Q_OBJECT
 public:
  explicit TfrmZYSF_QFCYGL_Cir(QWidget* parent = nullptr);
  void setDatabase(Database* db) { db_ = db; }
  void LoadList();
  const Rows& rows() const { return rows_; }

  QComboBox* edBQMC00;
  QLineEdit* edZYH000;
  QLineEdit* edICKH00;
  QPushButton *SpeedButton1, *BtnRefresh, *BtnExit;
  QTableWidget* DBGrid1;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  Database& database() const;
  Database* db_ = nullptr;
  Rows rows_;
};

class TfrmZYSF_ZYYJJ0_SETUP0 : public TfrmOperateModel {
  Q_OBJECT
 public:
  explicit TfrmZYSF_ZYYJJ0_SETUP0(QWidget* parent = nullptr);
  void setDatabase(Database* db) { db_ = db; }
  void LoadCategories();
  const Rows& rows() const { return rows_; }

  QTableWidget* DBGrid1;
  QLineEdit *edYBZFBL, *edYBQFBZ;
  QPushButton *btnAdd, *btnDel, *btnSave, *SpeedButton4, *SpeedButton5, *btnPrint;

 public slots:
  void btnSaveClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  Database& database() const;
  void showRow(int row);
  Database* db_ = nullptr;
  Rows rows_;
};

}  // namespace his::deposits
