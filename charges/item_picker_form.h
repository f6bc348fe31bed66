#pragma once
// TfrmMZSF_ShowAllSFXMMC "选择收费项目名称": the modal list from which the
// cashier picks one chargeable item, opened from the item-name column of
// charge entry's grid with the typed character as the search text. The
// caller sets the fee category, the initial text, the insurance patient and
// centre categories (and, under the restricted-use rule, the stay and the
// grid's rows), shows it, and after OK reads ChosenRow().
#include <QDialog>
#include <QVariantMap>
#include <optional>

#include "charges/item_picker_service.h"
#include "core/widgets/picker_keys.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace his::charges {

class PickGrid;

class TfrmMZSF_ShowAllSFXMMC : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmMZSF_ShowAllSFXMMC(QWidget* parent = nullptr);

  QString FBBH00;  // the fee category, set before showing
  void SetInitialText(const QString& text);
  void SetYBBRLB(const QString& category);
  // Checks the radio button of the operator's search kind and opens the first list.
  void SetYBZXLB(const QString& centre);
  // The restricted-use rule's stay and grid rows (with ZY_LSCLSFXZ "Y").
  void SetRestriction(qint64 stay, std::vector<RestrictionEntry> grid);

  // The operator's settings, read from the session when created.
  QString SearchKindSetting;    // FZSRF0
  QString MatchModeSetting;     // IPTDRT
  QString RestrictionSetting;   // ZY_LSCLSFXZ

  void Search();
  QVariantMap ChosenRow() const;
  void setVisible(bool visible) override;
  // Shows the picker modally. The keys typed into the opener's window until
  // the picker is up go on into the search box after the opening character.
  int ExecTypedAhead();

  QComboBox* edSFXMLB = nullptr;
  QLineEdit* edSRM = nullptr;
  QRadioButton* CKBM = nullptr;
  QRadioButton* CKPYM = nullptr;
  QRadioButton* CKWBM = nullptr;
  QRadioButton* CKXH = nullptr;
  QPushButton* BitBtn2 = nullptr;
  PickGrid* DBGrid1 = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  ItemSearch search_;
  bool filling_ = false;
  std::optional<PickerKeys> keys_;
  void ChooseCurrent();
};

}  // namespace his::charges
