#pragma once
// The insurer's side of an insured stay's refund of settled charges: the old
// settlement taken back at the insurer ("[zysfcx]") and what remains of it
// charged again ("[zysf]"), then the refund booked with the insurer's answer
// for the new settlement.
//
// Nothing waits on the insurer or on the cashier while a write is open. The
// run first books the refund in work taken back at once, to read what the
// new settlement will hold (the insurer's document to take back, the lines
// to charge again); the cashier's inputs, the reversal and the re-charge
// follow, each confirmed answer kept at once (BM_YBJS00) so that a retry
// reuses it instead of asking the insurer twice; then one transaction books
// the refund and the insurer's answer and commits. When that booking fails
// after the insurer charged, its charge is taken back and the cashier told
// whether it confirmed; a confirmed reversal of the old settlement stays
// kept for the retry (a reversal cannot be taken back).
#include <QString>
#include <QStringList>
#include <vector>

#include "core/db/database.h"
#include "core/db/money.h"
#include "settlement/refund_service.h"
#include "settlement/settle_run.h"

namespace his::settlement {

// The kept answers of a refund's insurer road (BM_YBJS00.CZLBMC).
inline const QString kRefundReversalCategory = QStringLiteral("住院退款_住院收费_住院收费冲销");
inline const QString kRefundChargeCategory = QStringLiteral("住院退款_住院收费_住院收费");

// One line of the batch the insurer is charged with (BM_ZYCFMX_TEMP00).
struct RechargeLine {
  QString XMBH00, SFYB00, FPXMMC, XMMC00, XMGG00, XMDW00;
  QString XMDJ00, XMSL00, XMJE00, YSXM00, YPYL00, YPTS00, YPPL00, YSZJHM;
};

// What the re-charge request is made of.
struct RechargeRequestInput {
  QString sectionPrefix;              // GetYBSectionPrefix of the stay
  QString insuredId, cardNo, stayNo;  // id0000, cardno, zylsh0
  QString diseaseCode;                // bqbm00
  QString ordinaryBedDays = QStringLiteral("0"), infectiousBedDays = QStringLiteral("0");
  bool sendDept = false;              // SF_YBSFFSGHKSBM "Y"
  QString deptCode, doctorIdNo;
  bool rural = false;                 // the card is the insured number, or SFXNH0 "1"
  std::vector<std::pair<QString, QString>> mainTotals, otherTotals;  // BM_ZYCF00_TEMP00 'Y' / 'N'
  std::vector<RechargeLine> lines;
  bool centreListed = false;          // the centre is covered by ZY_YBSFFSYYTS
  bool itemsFirstDosage = false;      // ZY_SFXMYBJK "Y"
};

// The request lines of the re-charge, in the order the insurer reads them.
QStringList RechargeRequestLines(const RechargeRequestInput& in);

// Runs an insured stay's refund; true when committed (run.newSettlement,
// run.cash). False: stopped, the cashier told why through `prompts` (a
// refusal of a refund procedure is left in run.message for the caller).
bool ExecuteInsuredRefund(Database& db, RefundRun& run, SettlePrompts& prompts);

}  // namespace his::settlement
