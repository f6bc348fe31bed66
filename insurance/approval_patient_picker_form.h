#pragma once
// TFrmZYSF_BRXZ "病人选择": the stays a search found, of which the cashier
// chooses one by a double click or Enter (a row with a patient); "取消(&C)"
// and Esc choose none. The approval register and the list of charges that
// need approval open it.
#include "core/pickers/pick_list_form.h"

class QPushButton;

namespace his::insurance {

class TFrmZYSF_BRXZ : public PickListDialog {
  Q_OBJECT
 public:
  explicit TFrmZYSF_BRXZ(QWidget* parent = nullptr);

  // The rows of VW_ZY_SPBRXXB0 to choose from; showing clears the choice.
  void SetRows(PickRows rows);
  // Whether a row was chosen; CurrentRow() is then the chosen one.
  bool Chosen() const { return chosen_; }

  QPushButton* btnCancel;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Choose();
  bool chosen_ = false;
};

}  // namespace his::insurance
