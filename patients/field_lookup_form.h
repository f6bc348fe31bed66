#pragma once
// A plain edit of a form that is filled from a list: Space in the edit shows
// a hidden lookup edit over it; leaving the lookup with a chosen row copies
// one column of that row into the edit (nothing when the lookup was left
// empty), hides the lookup and gives the focus back to the edit. The
// new-patient desk's service range and the contact's relation work this way.
#include <QObject>

#include "patients/admission_fields_service.h"

class QLineEdit;

namespace his {
class TInputEditBDE;
}

namespace his::patients {

// Makes the lookup search that list.
void ConfigureLookup(TInputEditBDE* lookup, const PopupList& list);

class FieldLookup : public QObject {
 public:
  // Takes over the lookup (its list, hidden) for the edit; `column` is the
  // index of the column copied.
  FieldLookup(TInputEditBDE* lookup, QLineEdit* edit, const PopupList& list, int column, QObject* parent = nullptr);

  TInputEditBDE* Lookup() const { return lookup_; }
  void Open();
  void Finish();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TInputEditBDE* lookup_;
  QLineEdit* edit_;
  int column_;
  bool open_ = false;
};

}  // namespace his::patients
