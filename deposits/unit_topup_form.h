#pragma once
// TFrmZYSF_TYDWCZ "特约单位预交金充值": the patients of one contracted unit with
// each one's charges and deposit payments; the cashier ticks patients and
// credits them all one amount ("充值"), pays their transfer balances back
// ("余额作废"), takes them out of the unit ("移出") or makes their records
// invalid ("删除"). Nothing is printed.
#include <QDialog>

#include "core/db/database.h"
#include "deposits/payment_grid.h"
#include "deposits/payment_list_service.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace his::deposits {

class TFrmZYSF_TYDWCZ : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmZYSF_TYDWCZ(QWidget* parent = nullptr);

  void setDatabase(Database* db) { db_ = db; }
  // The search; every row starts ticked or not.
  void LoadPatients(bool ticked);
  void LoadChargeLines(qint64 stayId);
  void LoadStayPayments(qint64 stayId);
  const Rows& patients() const { return patients_; }
  // The rows ticked, in list order.
  Rows tickedRows() const;
  void setTicked(int row, bool on);

  QComboBox* Com_dwmc;
  QLineEdit *edBRXM00, *edZYH000, *edCWH000;
  QCheckBox* CBRYRQ;
  QDateEdit *edksrq00, *edJSRQ00;
  QComboBox* CBBRZT00;
  QTableWidget *gridPatients, *gridCharges, *gridPayments;
  QLabel *lblPatients, *lblCharges, *lblPayments;
  QLineEdit* Edit_je;
  QPushButton *BitBtn_cx, *BitBtn6, *BitBtn7, *Bitn_ok, *BitBtn2, *BTYC, *BtSC, *BitBtn_tc;

 public slots:
  void BitBtn_cxClick();
  void Bitn_okClick();
  void BitBtn2Click();
  void BTYCClick();
  void BtSCClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  Database& database() const;
  bool unitChosen();
  void showStay(int row);

  Database* db_ = nullptr;
  Rows patients_;
  bool loaded_ = false;
};

}  // namespace his::deposits
