#pragma once
// The stay lookups of the admission desks (TfrmMZSF_BuyCardInfo "病人入院登记"
// and TfrmZYSF_BRRYDJ "病人入院登记"): the doctor lookups on VW_ZY_YSXX00 and
// the admission diagnosis picked from the catalogue, which Ctrl+R
// (Action_RYZD) turns into a free-text edit and back.
#include <QObject>
#include <QString>
#include <functional>

#include "core/db/database.h"
#include "core/widgets/lookup_edit.h"
#include "patients/stay_lookup_service.h"

class QAction;
class QLineEdit;
class QWidget;

namespace his::patients {

// A lookup edit over the doctors, searching the connection `db` names when
// it searches.
TInputEditBDE* NewDoctorLookup(QWidget* parent, const char* name, std::function<Database&()> db);
// The doctor the lookup shows (none unless a row was chosen).
Doctor ChosenDoctor(const QLineEdit* doctorLookup);

class DiagnosisPicker : public QObject {
  Q_OBJECT
 public:
  // Takes over a lookup edit over the diagnosis catalogue `catalogue` (the
  // edit owns the picker) and puts the Ctrl+R action on `form`.
  DiagnosisPicker(TInputEditBDE* edit, const QString& catalogue, QWidget* form);
  // The picker of a diagnosis edit (none for a plain edit).
  static DiagnosisPicker* Of(const QLineEdit* edit);

  // Lookup (false) or free text (true, teal).
  bool FreeText() const { return freeText_; }
  void SetFreeText(bool on);
  // Ctrl+R: switches the focused diagnosis edit.
  void Toggle();

  // The admission request's diagnosis, shown with its code until changed.
  void SetRequestDiagnosis(const QString& name, const QString& code);
  // The code of what the edit shows (see DiagnosisCodeOf).
  QString Code() const;

  QAction* Action_RYZD = nullptr;

 private:
  TInputEditBDE* edit_;
  QString catalogue_;
  QString requestName_, requestCode_;
  bool freeText_ = false;
};

// A diagnosis edit of the admission desks: the lookup with its picker.
TInputEditBDE* NewDiagnosisEdit(QWidget* parent, const char* name, const QString& catalogue, QWidget* form,
                                std::function<Database&()> db);
}  // namespace his::patients
