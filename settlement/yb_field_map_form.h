#pragma once
// TFrm_YBXMFSDY "医保明细项目发送维护": the field map of insurance upload
// lines, edited in the dialog and saved in one go; Cancel drops the
// dialog's edits and nothing else.
#include <QDialog>
#include <vector>

#include "settlement/yb_field_map_service.h"

class QPushButton;
class QTableWidget;

namespace his::settlement {

class TFrm_YBXMFSDY : public QDialog {
  Q_OBJECT
 public:
  explicit TFrm_YBXMFSDY(QWidget* parent = nullptr);

  void FormShow();
  void BtnAddClick();
  void BtnEditClick();
  void BtnDeleteClick();
  void BtnSaveClick();
  void BtnCancelClick();
  void BtnRefreshClick();
  bool Browsing() const { return browsing_; }
  // The rows as the grid holds them.
  std::vector<FieldMapRow> GridRows() const;

  QTableWidget* DBGrid1;
  QPushButton *BtnAdd, *BtnDelete, *BtnEdit, *BtnSave, *BtnCancel, *BtnRefresh, *BtnExit;

 private:
  void Reread();
  void Show(const std::vector<FieldMapRow>& rows);
  void SetBrowsing(bool browsing);

  std::vector<FieldMapRow> stored_;
  std::vector<QString> keys_;  // the stored key of each grid row ("" added)
  bool browsing_ = true;
};

}  // namespace his::settlement
