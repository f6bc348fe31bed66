#pragma once
// TfrmMZSF_ShowTYDWMC "特约单位名称列表": the modal pick list of the
// contracted units that the inpatient-information form, the admission with
// card and the group-account statistics open; after OK the caller reads
// DWID00 and DWMC00 of the chosen unit.
#include <QString>
#include <QVariantMap>
#include <optional>

#include "core/db/database.h"
#include "core/pickers/pick_list_form.h"

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace his::patients {

class TfrmMZSF_ShowTYDWMC : public PickListDialog {
  Q_OBJECT
 public:
  explicit TfrmMZSF_ShowTYDWMC(QWidget* parent = nullptr);

  void setDatabase(Database* db) { db_ = db; }

  QLineEdit* edSRM = nullptr;
  QRadioButton* CKXKH = nullptr;  // 按编码
  QRadioButton* CKPYM = nullptr;  // 按拼音码
  QRadioButton* CKWBM = nullptr;  // 按五笔码
  QPushButton* BitBtn2 = nullptr;

  void Search();

 protected:
  void showEvent(QShowEvent* event) override;
  // The form sees every key first.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Database& database() const;
  Database* db_ = nullptr;
};

// Shows the picker; the chosen unit's row, or nothing after Cancel.
std::optional<QVariantMap> PickContractedUnit(QWidget* parent);

}  // namespace his::patients
