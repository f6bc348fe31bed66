#pragma once
// The admission card swipe and the reversal of a stay's open uploads on the
// session: its exchange folders, connection, questions and wait window.

#include <QString>

namespace his::insurance {

// True unless the swipe's wait ended with Cancel.
bool SwipeYBCardForAdmission();
// True when every open upload of the stay was reversed; the caller commits.
bool ReverseYBUploads(const QString& cardNo, qint64 settlementNo, qint64 stayId);
// IsRailwayYB: the current patient was confirmed as a railway-insurance patient.
bool& RailwayYBConfirmed();

}  // namespace his::insurance
