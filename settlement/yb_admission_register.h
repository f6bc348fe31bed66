#pragma once
// The insurer's admission registered again at the front end ("[rydj]"), as
// the settlement and the re-settlement windows do before settling through
// the third folder: the request written to the folder of the patient's
// scheme (the third folder for kind "3" when it is set), the wait form shown
// until the front end answers.
#include <QString>

#include "settlement/settle_kind.h"

namespace his::settlement {

// True when the front end confirmed; its stay serial then in *serial. A
// folder that cannot be made is shown ("提示") and answers false; a wait
// not confirmed answers false without a message (the wait form told).
bool RegisterStayYBAdmission(const QString& kind, const YBAdmissionStay& stay, const QString& identityNo,
                             QString* serial);

}  // namespace his::settlement
