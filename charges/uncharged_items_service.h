#pragma once
// TfrmZYSF_BRDSFXMCX "住院病人待收费的项目查询": service half. What an inpatient
// (by inpatient number) still awaits charging within a range of entry days:
// medical-tech documents not yet charged with their items, prescriptions not
// yet charged or charged and not dispensed (no reversing one) with their
// lines, and the ward's drug requests in the same two states; newest first.
#include <QString>

#include "core/db/database.h"
#include "core/widgets/grid_model.h"

namespace his::charges {

struct UnchargedSearch {
  QString inpatientNo;  // as typed; trimmed here
  QString from, to;     // "YYYYMMDD", both included
};

GridRowSet UnchargedMedTechDocuments(Database& db, const UnchargedSearch& s);
GridRowSet MedTechDocumentLines(Database& db, qint64 document);
// ZT0000 "未记账" (state '0') or "已记账未发药" (state '1').
GridRowSet UnchargedPrescriptions(Database& db, const UnchargedSearch& s);
GridRowSet PrescriptionDrugLines(Database& db, qint64 serial);
// ZJE000 the price times the quantity; ZT0000 as for prescriptions.
GridRowSet UnchargedDrugRequests(Database& db, const UnchargedSearch& s);

}  // namespace his::charges
