#pragma once
// TfrmZYSF_ZYHEDIT "住院病人住院号修改" (menu "病人住院号修改",
// Action_XT_ZYHXG0): finds stays still in hospital by card, record number,
// name, sex or inpatient number, gives the chosen stay a new inpatient number
// and opens TfrmZYSF_SZYSEDIT "修改收治医生" for its admitting doctor. Both
// are modal dialogs that free themselves through their caller.
#include <QDialog>
#include <functional>

#include "core/db/database.h"
#include "patients/record_grid.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace his {
class TDBGridEh;
class TInputEditBDE;
}

namespace his::patients {

class TfrmZYSF_ZYHEDIT : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmZYSF_ZYHEDIT(QWidget* parent = nullptr);

  // The connection used; the session's by default.
  void setDatabase(Database* db) { db_ = db; }
  // The patient-card read of "读卡(&R)"; the session's reader by default.
  void setCardReader(std::function<QString()> reader) { cardReader_ = std::move(reader); }

  void SpeedButton1Click();
  void BtnQueryClick();
  void SearchStays();
  void btnSaveClick();
  void sbtnXGSZYSClick();
  const PickRows& Rows() const { return model_->records(); }

  QLineEdit* edICKH00 = nullptr;
  QPushButton* SpeedButton1 = nullptr;
  QLineEdit* edMRN000 = nullptr;
  QLineEdit* edBRXM00 = nullptr;
  QComboBox* edBRXB00 = nullptr;
  QLineEdit* edZYH000 = nullptr;
  QPushButton* BtnQuery = nullptr;
  TDBGridEh* DBGrid1 = nullptr;
  QLineEdit* newzyh = nullptr;
  QPushButton* SpeedButton2 = nullptr;
  QPushButton* sbtnXGSZYS = nullptr;
  QPushButton* BtnSave = nullptr;
  QPushButton* BtnCancel = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Database& database() const;
  int currentRow() const;
  void srcGetBRXX00DataChange();

  Database* db_ = nullptr;
  std::function<QString()> cardReader_;
  RecordListModel* model_ = nullptr;
  bool shownOnce_ = false;
};

class TfrmZYSF_SZYSEDIT : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmZYSF_SZYSEDIT(QWidget* parent = nullptr);

  void setDatabase(Database* db) { db_ = db; }
  void BtnConfirmClick();

  QLineEdit* old_SZYSXM = nullptr;
  TInputEditBDE* edSZYSXM = nullptr;
  QLineEdit* edSZYSXM_ID = nullptr;
  QPushButton* BtnConfirm = nullptr;
  QPushButton* BtnExit = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Database& database() const;
  void FormShow();

  Database* db_ = nullptr;
  qint64 stayId_ = 0;
  int oldDoctor_ = 0;
};

// The stay the admitting-doctor dialog works on, set by its opener before it
// is shown.
qint64& AdmittingDoctorStayId();

}  // namespace his::patients
