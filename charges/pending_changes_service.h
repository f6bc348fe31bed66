#pragma once
// TfrmZYSF_WSFXM0_Cir000 "待变动的项目查询": service half. The reversals the
// wards, the pharmacy and the medical-tech departments raised that the desk
// has not carried out yet, across all stays or for one ward and a range of
// days: against unsettled charges (to correct, as the correction form does)
// and against settled ones (to refund), newest first.
#include <QString>
#include <QStringList>

#include "core/db/database.h"
#include "core/widgets/grid_model.h"

namespace his::charges {

inline const QString kAllWards = QStringLiteral("所有病区");

struct PendingFilter {
  QString ward;      // a ward's name, or kAllWards (a blank one counts as it)
  QString from, to;  // "YYYYMMDD", both included
};

// The wards to choose from, kAllWards first, by their numbering.
QStringList PendingChangeWards(Database& db);

// Medical-tech reversals against unsettled (list 0) or settled (list 2,
// with ZJE000 and the settlement JZDH00) charges: BMMC00, YJDJH0, CXDJH0,
// ZYH000, BRXM00, KDRQ00, KDSJ00, LRXM00, KDKSMC, KDYSXM.
GridRowSet PendingOrderReversals(Database& db, const PendingFilter& f, bool settled);
// Reversing prescriptions against unsettled (list 1: with YSXM00) or
// settled (list 3: with JZDH00) charges: BMMC00, ZYH000, BRXM00, CFLSH0,
// BCCFH0, CFZJE0, SRRQ00, SRSJ00, ZWXM00.
GridRowSet PendingPrescriptionReversalsOf(Database& db, const PendingFilter& f, bool settled);

}  // namespace his::charges
