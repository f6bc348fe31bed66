#pragma once
// TFrmZYSF_BRSFXMSP "病人收费项目审批" (病人医保收费上限审批): the item
// approvals of a patient's stays, listed by approval day, with or without
// the expired and the voided ones; the office adds rows for the chosen
// patient ("增加(&A)", the patient found by card, by name or number, or
// picked from a list), changes them ("修改(&E)"), saves them in one
// transaction ("保存(&S)"), voids one ("作废(&D)") and prints the list.
#include <QVariantMap>
#include <vector>

#include "core/widgets/base_forms.h"
#include "insurance/yb_approval_service.h"

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace his {
class TDbGridEhFilter;
class TDBgridEhAgent;
class TInputEditBDE;
}  // namespace his

namespace his::insurance {

class TFrmZYSF_BRSFXMSP : public TfrmOperateModel {
  Q_OBJECT
 public:
  explicit TFrmZYSF_BRSFXMSP(QWidget* parent = nullptr);

  // "ADD", "EDIT", "SAVE", "CANCEL", "REFRESH" (any case); another name is
  // refused with "无此状态！" and changes nothing.
  void SetEditState(const QString& state);
  QString EditState() const { return state_; }

  void btnReadCardClick();
  void btnAddClick();
  void btnEditClick();
  void btnSaveClick();
  void btnVoidClick();
  void btnPrintClick();
  void btnOptionsClick();
  void RefreshList();         // "刷新(&R)"; "取消(&C)" runs it too
  void SearchPatientByPrefix();  // SpeedButton1

  // The chosen patient (a row of VW_ZY_SPBRXXB0), empty when none.
  const QVariantMap& ChosenPatient() const { return patient_; }
  const std::vector<ApprovalRow>& Rows() const { return rows_; }
  ApprovalListQuery CurrentQuery() const;
  int ColumnOf(const QString& field) const;
  // Starts the item lookup on the current row as a typed key would.
  void StartItemLookup(const QString& typed);
  void FinishItemLookup(bool take);

  QLineEdit *UMEdtBRXM, *UMEdtZYH;
  QPushButton* SpeedButton1;
  QDateEdit *DTPFrom, *DTPEnd;
  QCheckBox *ChBSFGQ, *ChBSFBHZF;
  QPushButton *btnReadCard, *btnAdd, *btnEdit, *btnCancel, *btnSave, *btnVoid, *btnFind, *btnRefresh, *btnOptions,
      *btnPrint, *btnExit;
  QTableView* DBGridEh2;
  QStandardItemModel* model;
  QLabel* lblFooter;
  TInputEditBDE* IEdtXMMC;
  TDbGridEhFilter* GridFilter;
  TDBgridEhAgent* GridAgent;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowRows();
  void ShowRow(int row);
  void ShowFooter();
  void TakePatient(const QVariantMap& row);
  void ClearPatient() { patient_.clear(); }
  bool ChoosePatientForAdd();
  bool PickPatient(const PickRows& rows, QVariantMap* chosen);
  void AppendRow();
  void CellEdited(int row, int column, const QString& text);
  void EnterWalk();
  void FocusCell(int row, int column);
  bool Editing() const;

  QString state_ = QStringLiteral("REFRESH");
  QVariantMap patient_;
  std::vector<ApprovalRow> rows_;
  bool filling_ = false;
  bool opened_ = false;
  int lookupRow_ = -1;
  QString lookupPrevious_;
};

}  // namespace his::insurance
