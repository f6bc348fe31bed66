#pragma once
// TfrmZYSF_FSCYTZ "发送病人出院通知": service half. The stays whose discharge
// the cashier's office has completed (settled and discharged "4", or
// discharged in arrears "5") and the fields of the discharge notice
// ("住院病人出院通知单", layout TfrmZYSF_PrintCYTZD0) of one of them.
// Reads only; database errors pass to the caller as DbError.
#include <QHash>
#include <QString>
#include <optional>

#include "core/db/database.h"
#include "core/pickers/pick_list_service.h"

namespace his::patients {

// A blank box adds no condition: the card is a valid card's number, the
// inpatient number a prefix (typed wildcards stay wildcards).
PickRows SearchDischarged(Database& db, const QString& cardNo, const QString& inpatientNo);

// The notice's fields (qrlb_ZYH000 ... qrlb_CZYXM0) for the stay; nothing
// when there is no such stay. The operator is the one who settled the stay
// at its discharge (its last settlement), empty when none did.
std::optional<QHash<QString, QString>> DischargeNoticeFields(Database& db, qint64 stayId);

}  // namespace his::patients
