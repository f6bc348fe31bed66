#pragma once
// TFrmZYSF_XYBRXX "病人血液信息登记": the blood donations made for an
// inpatient's stay, by the patient or by relatives and friends. The patient
// finder (mode "病人献血信息登记") hands it the patient and his latest stay
// through the setters, the inpatient number last, and shows it modally.
// Modes: 0 browse, 1 adding, 2 changing the selected row. A refused or failed
// save keeps the typed values and the mode.
#include <QDialog>
#include <QString>

#include "core/db/database.h"
#include "core/pickers/pick_list_service.h"

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace his::patients {

class TFrmZYSF_XYBRXX : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmZYSF_XYBRXX(QWidget* parent = nullptr);

  void SetPatientId(qint64 patientId) { patientId_ = patientId; }
  void SetPatientName(const QString& name) { patientName_ = name; }
  void SetIdNumber(const QString& idNumber) { idNumber_ = idNumber; }
  void SetPhone(const QString& phone) { phone_ = phone; }
  void SetStayId(qint64 stayId) { stayId_ = stayId; }
  // Shows the number in Ed_ZYH000 and loads its donations.
  void SetInpatientNo(const QString& inpatientNo);

  void SetEditMode(int mode);
  int EditMode() const { return mode_; }
  void LoadDonations(const QString& inpatientNo);
  // The connection used; the session's by default.
  void setDatabase(Database* db) { db_ = db; }

  void TBtnAddClick();
  void TBtnEditClick();
  void TBtnCancelClick();
  void TBtnSaveClick();
  void TBtnRefreshClick();
  void Cb_BRJSGXChange();

  QPushButton* TBtnAdd = nullptr;
  QPushButton* TBtnEdit = nullptr;
  QPushButton* TBtnSave = nullptr;
  QPushButton* TBtnCancel = nullptr;
  QPushButton* TBtnRefresh = nullptr;
  QPushButton* TBtnExit = nullptr;
  QGroupBox* GBXXXG = nullptr;
  QLineEdit* ED_BRXM00 = nullptr;
  QLineEdit* Ed_BRZJBH = nullptr;
  QLineEdit* Ed_BRLXDH = nullptr;
  QComboBox* Cb_BRJSGX = nullptr;
  QLineEdit* Ed_XXSL00 = nullptr;
  QComboBox* CB_XXDW00 = nullptr;
  QDateEdit* Dp_XXRQ00 = nullptr;
  QLineEdit* Ed_ZYH000 = nullptr;
  QTableView* DBGridEh1 = nullptr;

  const PickRows& Rows() const { return rows_; }

 private:
  Database& database() const;
  int currentRow() const;
  void clearEntry();

  Database* db_ = nullptr;
  qint64 patientId_ = 0;
  qint64 stayId_ = 0;
  QString patientName_, idNumber_, phone_;
  QString inpatientNo_;
  int mode_ = 0;
  qint64 editedId_ = 0;
  bool filling_ = false;
  PickRows rows_;
  QStandardItemModel* model_ = nullptr;
};

}  // namespace his::patients
