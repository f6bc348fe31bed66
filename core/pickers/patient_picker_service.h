#pragma once
// TfrmZYSF_ShowBRXX00 "查询在院病人信息": service half. The wards the picker
// offers and the patients in hospital (stays without discharge date whose
// insurance and fee category have a row in IC_YBBRLB) by ward, inpatient
// number, name or bed.
#include <QString>
#include <QStringList>

#include "core/db/database.h"
#include "core/pickers/pick_list_service.h"

namespace his {

inline const QString kAllWards = QStringLiteral("所有病区");

// The wards in use, trimmed, in their order.
QStringList InHospitalWardNames(Database& db);

enum class PatientSearchField { InpatientNo, Name, Bed };

struct PatientSearch {
  QString input;  // matched as a prefix; a typed "%" or "_" keeps its LIKE meaning
  PatientSearchField field = PatientSearchField::InpatientNo;
  QString ward = kAllWards;  // a prefix of the ward name, or every ward
  bool insuredOnly = false;  // only stays with an insurance stay number
  bool showRural = true;     // rural-cooperative patients too
};

struct SearchSql {
  QString sql;
  Binds binds;
};
SearchSql BuildPatientSearch(const PatientSearch& search);
// The stays found, ordered by bed: the ward name BMMC00 and the stay's
// columns the grid shows and the callers read (ZYID00, BRID00, ZYH000,
// MRN000, YBZYH0, DBZBM0, DBZMC0, RYCWH0, XM0000, XB0000, CSRQ00, RYRQ00,
// RYSJ00).
PickRows SearchInHospitalPatients(Database& db, const PatientSearch& search);

}  // namespace his
