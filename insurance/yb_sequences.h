#pragma once
// The admission card swipe and the reversal of a stay's open uploads on the
// session: its exchange folders, connection, questions and wait window.

#include <QString>
#include <optional>

#include "insurance/yb_exchange.h"
#include "insurance/yb_sequences_service.h"

namespace his::insurance {

// One exchange cycle on the session: its folders and reply set, its message
// boxes for the questions and the modal wait window with these options.
YBCycle SessionYBCycle(const YBWaitOptions& waitOptions = {});
// True unless the swipe's wait ended with Cancel. `railwayPatient` set: the
// railway folder is chosen by it instead of asking the cashier.
bool SwipeYBCardForAdmission(std::optional<bool> railwayPatient = std::nullopt);
// True when every open upload of the stay was reversed; the caller commits.
bool ReverseYBUploads(const QString& cardNo, qint64 settlementNo, qint64 stayId);
// IsRailwayYB: the current patient was confirmed as a railway-insurance patient.
bool& RailwayYBConfirmed();
// The session's exchange folder for the patient at hand: the railway
// client's (TLExchangeDir) for a railway-insurance patient, the ordinary one
// otherwise; it stays so until the next patient's is chosen.
void PointRailwayYB(bool railway);

}  // namespace his::insurance
