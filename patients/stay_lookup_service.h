#pragma once
// What the stay lookups of the admission desks give: the doctor behind a
// doctor lookup's choice and the code behind the admission diagnosis, which
// the cashier picks from the catalogue, takes over from the admission
// request, or types as free text.
#include <QString>
#include <QStringList>

#include "core/db/database.h"
#include "patients/admission_service.h"

namespace his::patients {

// The doctors' lookup lists name, badge, pinyin, wubi, department and, in
// this hidden column, the employee number.
inline constexpr int kDoctorIdColumn = 5;
// The diagnosis lookup lists name, code (this column), pinyin and wubi.
inline constexpr int kDiagnosisCodeColumn = 1;

// The diagnosis catalogues: the new-patient desk looks up the view, the
// known-patient desk the system's catalogue (both hold the same entries).
inline const QString kDiagnosisView = QStringLiteral("VW_ZS_ICD900");
inline const QString kDiagnosisCatalogue = QStringLiteral("XT_ICD900");

// The doctor a lookup shows: the chosen row's employee number and name while
// the edit still shows that row's name; none (0, "") otherwise.
Doctor DoctorOfChoice(const QStringList& chosenRow, const QString& shown);

// A condition a doctor lookup adds to its search, with its binds.
struct DoctorFilter {
  QString text;
  Binds binds;
};
// The admitting doctors offered for a department: the department's own when
// it has any, else every doctor (no condition).
DoctorFilter AdmittingDoctorFilter(Database& db, const QString& deptName);

// Where a diagnosis came from: the row chosen in the lookup (empty: none) and
// the admission request's name and code the desk was given (empty: none).
struct DiagnosisSource {
  QStringList chosenRow;
  QString requestName, requestCode;
};

// The code of the diagnosis the edit shows: the chosen row's while it shows
// that row, the request's while it shows the request's name, else the code
// of the catalogue entry of exactly that name; "" for free text and for an
// empty edit.
QString DiagnosisCodeOf(Database& db, const QString& catalogue, const QString& shown, const DiagnosisSource& source);

}  // namespace his::patients
