#pragma once
// TFrmZYSF_SHFYCX "病人需审批费用明细": service half. The stay chosen by name
// or inpatient number among the stays that can have approvals, and the
// stay's charges that need the insurer's approval with their approval state,
// prepared by SF_ZY_ZLBRSPXM into a batch of the reports' scratch table, read
// and removed again at once.
#include <QColor>
#include <QString>
#include <QVariantMap>
#include <optional>

#include "core/db/database.h"
#include "core/pickers/pick_list_service.h"
#include "core/widgets/grid_model.h"

namespace his::charges {

inline const QString kApproved = QStringLiteral("已审批");
inline const QString kNotApproved = QStringLiteral("未审批");

// The charges of the stay needing approval (VW_ZLBRSPXM), by drug and name.
// The batch is removed before this returns, in a transaction of its own when
// the session holds no other work (its commit ends nothing else), else with
// that work. Throws DbError; nothing of the batch stays then either.
GridRowSet ApprovalCharges(Database& db, qint64 stay);

// Whether 审批 may open the editor on a charge: one not approved, or an
// approved item (an approved drug, SFXMID 0 or less, may not).
bool ApprovalOpenable(const QString& state, qint64 item);
// The colour a charge's row is drawn in: teal when approved.
QColor ApprovalRowColour(const QString& state, const QColor& text);

// The stay's row of VW_ZY_SPBRXXB0 (with the patient's age and the name of
// the stay's ward as BQMC00); nothing when the stay is not there.
std::optional<QVariantMap> ApprovalStay(Database& db, qint64 stay);
// The name of the ward the stay lies in now.
QString StayWardName(Database& db, qint64 stay);

}  // namespace his::charges
