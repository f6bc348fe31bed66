#pragma once
// "重新申报(&B)" of the re-settlement window: a work-injury stay whose
// charges were declared to the work-injury fund has the approved items
// refunded and its settlement taken back, its declaration cancelled at the
// fund and the corrected charges declared again. The fund is asked first:
// the declaration's items are built over the corrected charges in work taken
// back, the cancel is kept at once (the declaration's cancel date, which
// refuses another re-declaration), and the refunds, the reversal and the new
// declaration serial are then booked in one transaction. A new declaration
// the booking cannot keep is cancelled at the fund again.
#include <QString>

#include "core/db/database.h"
#include "core/db/money.h"
#include "insurance/yb_exchange.h"
#include "settlement/resettle_run.h"

namespace his::settlement {

// The fields of a declaration request ("[gszyfysb]"); the settlement form's
// declaration adds the department lines, a re-declaration does not.
struct WorkInjuryDeclaration {
  QString cardNo, registrationNo, insurerStayNo, diseaseCode, ordinaryBedDays, infectiousBedDays;
  bool departmentLines = false;
  QString deptCode, doctorIdNo;
  bool doctorLines = false;  // SF_YBSFFSGHKSBM "Y"
  bool itemCountAlways = false;  // ZY_SFXMYBJK other than "N": the count even without items
  int count = 0;                 // items of a non-zero amount
  Money amount;                  // their total
  QStringList itemLines;         // "[gszyfysbmx]" lines by the scheme's field layout
};
insurance::YBRequestFile WorkInjuryDeclarationRequest(const WorkInjuryDeclaration& d);

// The stay's declaration (ZY_GSSBDJ): its serial and the date it was
// cancelled at the fund (empty while it stands).
struct WorkInjuryDeclarationRow {
  bool found = false;
  QString serial, cancelledOn, cardNo, registrationNo, insurerStayNo;
};
WorkInjuryDeclarationRow ReadWorkInjuryDeclaration(Database& db, qint64 stay);

// The re-declaration of the settlement `c.settlement` (the approved items
// `c.items`, refused for the reason "出院登记" only as to refunds); true when
// the stay's charges stand declared again. The cashier is told of every
// outcome.
bool RedeclareWorkInjury(Database& db, const ResettleChoice& c, SettlePrompts& prompts);

}  // namespace his::settlement
