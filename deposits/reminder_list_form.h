#pragma once
// TfrmZYSF_YJJCJ0_LIST00 "预交金催交病人列表": the stays in hospital whose
// deposit account fell to its alarm limit by one of four tests, coloured by
// insurance and arrears, and the reminder notices for the current, all or the
// selected rows. The window's scratch batch goes when it closes.
#include <QPointer>

#include "core/db/database.h"
#include "core/widgets/base_forms.h"
#include "deposits/payment_grid.h"
#include "deposits/reminder_service.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace his {
class TDbGridEhFilter;
}

namespace his::deposits {

class TfrmZYSF_YJJCJ0_LIST00 : public TfrmOperateModel {
  Q_OBJECT
 public:
  explicit TfrmZYSF_YJJCJ0_LIST00(QWidget* parent = nullptr);
  ~TfrmZYSF_YJJCJ0_LIST00() override;

  void setDatabase(Database* db) { db_ = db; }
  void Refresh();
  const Rows& rows() const { return rows_; }
  qint64 batch() const { return batch_; }
  // The preview of the last print, if one was opened.
  QWidget* notices() const { return notices_; }

  QCheckBox* chkRQQY;
  QDateEdit *edFromDate, *edToDate;
  QLineEdit* E_brzyh;
  QComboBox* edBQMC00;
  QLineEdit* EdtCH;
  QLineEdit* edZYE0;
  QComboBox* edRYLB00;
  QComboBox* edBRRYTJ;
  QRadioButton *rbSJYECK, *rbKYJECK, *rbXKJE00, *rbyjyzfy;
  QPushButton *BtnRefresh, *BtnPrint, *btnAll, *btnany, *BtnExit;
  QTableWidget* DBGridEh1;
  QAction* N1;

 public slots:
  void BtnPrintClick();
  void btnAllClick();
  void btnanyClick();
  // N1 "显示病人详细信息...": the patient detail window on the current row's patient.
  void N1Click();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  Database& database() const;
  ReminderTest test() const;
  void print(const QList<int>& rows);
  void sortBy(int column);

  Database* db_ = nullptr;
  qint64 batch_ = 0;
  bool configuredHospital_ = false;  // the configured hospital's own way of listing
  Rows rows_;
  QList<GridColumn> columns_;
  TDbGridEhFilter* filter_ = nullptr;
  QString sortColumn_;
  bool sortDescending_ = false;
  QPointer<QWidget> notices_;
};

}  // namespace his::deposits
