#pragma once
// TfrmBQ_Hcbccl "病人换床/包床" (病人换床包床处理, Action_ZY_HCBCCL): a
// window of its own over one ward: its patients with their own and reserved
// beds on the left, its free beds on the right. 换床 moves a patient to a
// free bed (from his own bed after the placement details of TfrmBQ_Szys,
// from a reserved bed with his own doctors), 包床 reserves a free bed for him
// besides his own and 退床 releases a reserved one. Beds are shown and typed
// without the ward's prefix; a title click sorts a list by its column.
#include <QString>

#include "core/pickers/pick_list_service.h"
#include "core/widgets/base_forms.h"
#include "patients/bed_change_service.h"

class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace his {
class TExpandComboBox;
}

namespace his::patients {

class TfrmBQ_Hcbccl : public TfrmRootModel {
  Q_OBJECT
 public:
  explicit TfrmBQ_Hcbccl(QWidget* parent = nullptr);

  void Reload();
  void ShowDetails();
  void TBtnHcClick();
  void TbtnBcClick();
  void TBtnTcClick();

  // The connection used; the session's by default.
  void setDatabase(Database* db) { db_ = db; }

  const PickRows& Patients() const { return patients_; }
  const PickRows& FreeBeds() const { return freeBeds_; }
  QString BedPrefix() const { return prefix_; }
  bool OwnBedSelected() const { return ownBed_; }

  QPushButton* TBtnHc = nullptr;
  QPushButton* TbtnBc = nullptr;
  QPushButton* TBtnTc = nullptr;
  QPushButton* TBtnRefresh = nullptr;
  QPushButton* TBtnExit = nullptr;
  QPushButton* TBtnHelp = nullptr;
  TExpandComboBox* edRZBQMC = nullptr;
  QLineEdit* EdtJch = nullptr;
  QLineEdit* EdtXch = nullptr;
  QLineEdit *EdtXm = nullptr, *EdtXb = nullptr, *EdtRyqk = nullptr, *EdtFb = nullptr, *EdtKyje = nullptr,
            *EdtZyys = nullptr, *EdtZzys = nullptr, *EdtZrys = nullptr;
  QTableView* DBGridEhZybr = nullptr;
  QTableView* DBGridEhYxcw = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Database& database() const;
  int Ward() const;
  int PatientRow() const;
  void ReopenLists();
  void FillPatients();
  void FillFreeBeds();
  void EdtJchEnter();
  void EdtXchEnter();
  void SortPatients(int column);
  void SortFreeBeds(int column);
  void ClearBedFields();
  void AfterChange(const QString& said, bool showDetails);

  Database* db_ = nullptr;
  QString prefix_;
  PickRows patients_;
  PickRows freeBeds_;
  QString patientsSql_;
  QString freeBedsSql_;
  QStandardItemModel* patientModel_ = nullptr;
  QStandardItemModel* freeBedModel_ = nullptr;
  BedDoctors rowDoctors_;
  bool ownBed_ = true;
  bool shown_ = false;
  bool filling_ = false;
};

}  // namespace his::patients
