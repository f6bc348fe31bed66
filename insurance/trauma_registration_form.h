#pragma once
// TfrmZYSF_WSBRDJ "外伤病人登记": the insured stays with their injury
// registration; the cashier registers the injury text (外伤情况) of stays
// without one ("登记(&A)"), changes it for stays with one ("修改(&E)"),
// saves either as one transaction and exports the list ("导出(&D)").
// The edit mode and the filter remembered when a mode starts are the
// window's own.
#include <vector>

#include "core/widgets/base_forms.h"
#include "insurance/trauma_registration_service.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace his {
class TDbGridEhFilter;
}

namespace his::insurance {

class TfrmZYSF_WSBRDJ : public TfrmOperateModel {
  Q_OBJECT
 public:
  explicit TfrmZYSF_WSBRDJ(QWidget* parent = nullptr);

  // 0 view, 1 registering, 2 changing.
  void SetEditMode(int mode);
  int EditMode() const { return mode_; }

  void RefreshList();  // "刷新(&R)" and "查询"
  void btnRegisterClick();
  void btnChangeClick();
  void btnSaveClick();
  void btnCancelClick();
  void btnExportClick();
  // A double click on the list: the editor for the injury text of the
  // current row, when the current column is 外伤情况.
  void EditInjuryText();
  void btnMemoOKClick();
  void btnMemoCancelClick();

  // The stays listed, and the texts as the list holds them now.
  const std::vector<TraumaStay>& Stays() const { return stays_; }
  QString RowText(int row) const;
  bool RowChanged(int row) const;

  QWidget *ToolBar1, *pnlFilter;
  QPushButton *btnQuery, *btnRegister, *btnChange, *btnSave, *btnCancel, *btnFind, *btnRefresh, *btnExport, *btnExit;
  QComboBox* EcombSFDJ;
  QCheckBox* cbRYRQ;
  QDateEdit *edStart, *edEnd;
  QLineEdit* edtZYH;
  QTableView* DBGridEh1;
  QStandardItemModel* model;
  TDbGridEhFilter* GridFilter;
  QFrame* pnlEditor;
  QPlainTextEdit* mmoWSQK;
  QLabel* lblCount;
  QPushButton *btnMemoOK, *btnMemoCancel;

 private:
  TraumaQuery CurrentQuery() const;
  void ShowStays();
  void EnableWork(bool on);
  int TextColumn() const;
  void Remember();

  int mode_ = 0;
  int rememberedFilter_ = 0;
  std::vector<TraumaStay> stays_;
};

}  // namespace his::insurance
