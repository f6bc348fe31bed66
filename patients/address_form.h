#pragma once
// The address edits of the admission forms (TfrmMZSF_BuyCardInfo and
// TfrmZYSF_BRRYDJ) picked from the address dictionary: Space in a level edit
// shows the form's dictionary lookup (EditZCMC1, or EditZCMC for the
// birthplace and the area) over the edit, limited to that level under the
// entry chosen above it; leaving the lookup puts the chosen name into the
// edit, keeps its id for the level below and moves to the next level. The
// full address follows the levels. A form creates one AddressPicker per
// lookup edit and adds its chains of level edits; it keeps no state itself.
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QLineEdit;

namespace his {
class TInputEditBDE;
}

namespace his::patients {

class AddressPicker : public QObject {
  Q_OBJECT
 public:
  // How a chain's levels are limited.
  enum class ChainKind {
    // province, city or county, town, village; the village's id is not kept
    Levels,
    // birthplace (a province) and area (a city of the birthplace); a new
    // birthplace empties the area
    BirthplaceArea,
  };

  // Takes over the lookup: its columns (name, pinyin, wubi, id) and its
  // searched fields; hides it until a level edit asks for it.
  explicit AddressPicker(TInputEditBDE* lookup, QObject* parent = nullptr);

  // Adds level edits (top level first) and the edit of the full address
  // (none: nullptr); returns the chain's number.
  int AddChain(const QList<QLineEdit*>& levels, QLineEdit* fullAddress, ChainKind kind = ChainKind::Levels);

  // The id chosen for a level of a chain ("0" = none).
  QString Id(int chain, int position) const;
  void SetId(int chain, int position, const QString& id);
  // Every id back to "0" (a new patient).
  void ResetIds();

  TInputEditBDE* Lookup() const { return lookup_; }

  // Space in a level edit: the lookup over it with the level's filter.
  void OpenFor(int chain, int position);
  // Leaving the lookup: the choice into the level edit, then the next level.
  void FinishLookup();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Chain {
    QList<QLineEdit*> levels;
    QLineEdit* fullAddress = nullptr;
    ChainKind kind = ChainKind::Levels;
    QStringList ids;
  };
  void LevelChanged(int chain, int position);

  TInputEditBDE* lookup_;
  QList<Chain> chains_;
  int openChain_ = -1;
  int openPosition_ = -1;
};

}  // namespace his::patients
