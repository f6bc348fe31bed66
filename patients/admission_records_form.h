#pragma once
// TfrmZYSF_YYBRGL "病人入院信息维护" (menu "病人入院信息管理",
// Action_ZY_YYBRGL): the stays registered or reserved and not yet received
// by a ward, reservations in blue; a reservation accepted on its day or
// cancelled, a row's admission record corrected in TfrmZYSF_BRZYXX_EDIT00
// "入院登记病人信息修改" (a modal dialog), a wristband reprinted by
// inpatient number. A child window that frees itself.
#include <QDialog>
#include <functional>

#include "core/db/database.h"
#include "core/widgets/base_forms.h"
#include "patients/admission_records_service.h"
#include "patients/record_grid.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTimeEdit;

namespace his {
class TDBGridEh;
class TInputEditBDE;
}

namespace his::patients {

class TfrmZYSF_BRZYXX_EDIT00 : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmZYSF_BRZYXX_EDIT00(QWidget* parent = nullptr);

  void setDatabase(Database* db) { db_ = db; }
  // False when the stay cannot be loaded (the cashier was told).
  bool LoadStay(qint64 stayId);
  void BtnConfirmClick();

  QLineEdit* edZYH000 = nullptr;
  QDateEdit* edRYRQ00 = nullptr;
  QTimeEdit* edRYSJ00 = nullptr;
  TInputEditBDE* edRYZD00 = nullptr;
  QComboBox* edRYSQK0 = nullptr;
  QComboBox* edRYLB00 = nullptr;
  QComboBox* edRZBQMC = nullptr;
  QComboBox* edRZKSMC = nullptr;
  QComboBox* edZYCH00 = nullptr;
  TInputEditBDE* edZYYSXM = nullptr;
  TInputEditBDE* edZZYSXM = nullptr;
  TInputEditBDE* edZRYSXM = nullptr;
  TInputEditBDE* edSZYSXM = nullptr;
  QPushButton* BtnConfirm = nullptr;
  QPushButton* BtnExit = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct DoctorBox {
    TInputEditBDE* edit = nullptr;
    const char* caption = nullptr;
    StayDoctorRef doctor;  // the id behind the name shown (loaded or chosen)
  };
  Database& database() const;
  void edZYH000Change();
  void edRZBQMCChange();
  void edZYCH00Enter();
  // The id behind each doctor box; false (the cashier told) when a name was
  // typed without choosing a row.
  bool TakeDoctors();

  Database* db_ = nullptr;
  StayRecord record_;
  QString oldDiagnosisCode_;
  QList<DoctorBox> doctors_;
  bool loading_ = false;
};

class TfrmZYSF_YYBRGL : public TfrmOperateModel {
  Q_OBJECT
 public:
  explicit TfrmZYSF_YYBRGL(QWidget* parent = nullptr);

  void setDatabase(Database* db) { db_ = db; }
  void setCardReader(std::function<QString()> reader) { cardReader_ = std::move(reader); }
  // How a row's record edit is shown; modally by default (true: saved).
  void setRecordEditor(std::function<bool(TfrmZYSF_BRZYXX_EDIT00&)> show) { showEditor_ = std::move(show); }

  void BtnQueryClick();
  void SpeedButton1Click();
  void SearchAdmissions();
  void ProcessReservation(const QString& mode);
  void btnAddClick();
  void BtnDeleteClick();
  void BtnEditClick();
  void btnRePrintWDClick();
  int RowCount() const { return model_->rowCount(); }
  void SelectRow(int row);
  QColor RowColour(int row) const;

  QDateEdit* edFromDate = nullptr;
  QDateEdit* edToDate = nullptr;
  QLineEdit* edICKH00 = nullptr;
  QPushButton* SpeedButton1 = nullptr;
  QLineEdit* edZYH000 = nullptr;
  QLineEdit* edMRN000 = nullptr;
  QPushButton* BtnQuery = nullptr;
  QPushButton* BtnExit = nullptr;
  TDBGridEh* DBGrid1 = nullptr;
  QPushButton* btnAdd = nullptr;
  QPushButton* BtnDelete = nullptr;
  QPushButton* BtnEdit = nullptr;
  QPushButton* btnRePrintWD = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Database& database() const;
  int currentRow() const;
  QVariant Value(const char* column) const;
  void srcGetYYBRXXDataChange();

  Database* db_ = nullptr;
  std::function<QString()> cardReader_;
  std::function<bool(TfrmZYSF_BRZYXX_EDIT00&)> showEditor_;
  RecordListModel* model_ = nullptr;
  bool shownOnce_ = false;
};

}  // namespace his::patients
