#pragma once
// TfrmBQ_Hcbccl "病人换床/包床" and TfrmBQ_Szys "填写病人入住病区信息":
// service half. The wards a desk may choose, a ward's patients with their own
// and reserved beds and its free beds, a patient's summary, the three bed
// changes through the ward's procedures, and what the placement dialog
// offers: its settings, the nursing levels and the ward's departments.
//
// Beds carry their ward's prefix: the forms show a bed without it and the
// procedures take it whole (FullBedNo). No widgets, no session globals; each
// bed change is one transaction that its procedure commits, and a refusal
// (a bed no longer free, of another ward, a patient gone) throws DbError
// with nothing written.
#include <QList>
#include <QString>
#include <optional>

#include "core/db/database.h"
#include "core/pickers/pick_list_service.h"
#include "core/widgets/grid_sort.h"

namespace his::patients {

// ---- the bed-change desk -------------------------------------------------

struct CodeChoice {
  QString name;
  QString value;
};

// The wards in use (VW_ZY_BQMC00 of kind '9', CZBZ00 not '2'), in their order.
QList<CodeChoice> LoadWardChoices(Database& db);

// The ward's in-ward patients with their own beds (bcbz00 1) and with each
// bed of the ward a patient reserves (bcbz00 0), by bed; and the ward's free
// beds with their nurse and doctors. Both statements take the ward as
// :lvBQH000 (the first also as :lvBQH001) and end in their order, so that a
// title click may re-sort them (SortQueryByGridTitle over the grid's columns).
QString WardPatientsSql();
QString FreeBedsSql();
GridSortColumns WardPatientColumns();
GridSortColumns FreeBedColumns();
PickRows LoadWardPatients(Database& db, int ward, const QString& sql);
PickRows LoadFreeBeds(Database& db, int ward, const QString& sql);

// A bed as the desk shows it: the text after the ward's prefix (the whole
// text when the prefix does not occur in it); and as the procedures take it.
QString CutBedPrefix(const QString& bed, const QString& prefix);
QString FullBedNo(const QString& prefix, const QString& shown);

// SP_BQ_GETBRXX for an inpatient number: the insurance scheme's name and the
// amount the ward may still spend. Throws DbError.
struct PatientSummary {
  QString scheme;
  QString available;
};
PatientSummary GetPatientSummary(Database& db, const QString& inpatientNo);

// The doctors a patient takes with a bed (0: none).
struct BedDoctors {
  qint64 attending = 0;
  qint64 director = 0;
  qint64 resident = 0;
};
// SP_BQ_BRHC00, SP_BQ_BRBC00, SP_BQ_BRTC00 with full bed numbers, each
// committed by its procedure; throws DbError (and leaves nothing written).
void ChangeBed(Database& db, const QString& presentBed, const QString& newBed, const BedDoctors& doctors,
               int operatorId);
void ReserveBed(Database& db, const QString& presentBed, const QString& bed, int operatorId);
void ReleaseBed(Database& db, const QString& bed, int operatorId);

// ---- the placement dialog ------------------------------------------------

// BQ_SZYS_YSKS, BQ_SZYS_RYZD and BQ_SZYS_RYZDSFXS as the dialog reads them.
struct WardAdmissionSettings {
  bool departmentFollowsResident = false;  // YSKS "Y"
  bool diagnosisRequired = false;          // RYZD "Y"
  bool diagnosisShown = false;             // RYZDSFXS other than "N" (or RYZD "Y")
};
WardAdmissionSettings LoadWardAdmissionSettings(Database& db);
// The nursing levels (vw_bq_hlyzxm) and the ward's departments (BM_BQKS00).
QList<CodeChoice> LoadNursingLevels(Database& db);
QList<CodeChoice> LoadWardDepartments(Database& db, int ward);
// The department (BMBH00) of a doctor the resident lookup lists; empty for none.
QString ResidentDepartment(Database& db, qint64 doctor);

}  // namespace his::patients
