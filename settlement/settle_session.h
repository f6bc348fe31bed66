#pragma once
// The values a settlement carries besides the window's fields (the
// single-disease choice and the stay's single disease, the insurer's serials
// and stage amounts: SettleRunValues), and the program's one set of them
// (SettleSessionValues), which adds what holds across windows: the chosen
// settlement type, the bill service's record for the next print and the
// formal-invoice choice of the deposit list. A settlement run works on its
// own copy (SettlementRun::values, settle_run.h); the windows around it (the
// settlement form's load, the disease dialog, the pre-settlement) keep the
// program's set, which the settlement form hands to its run and takes back
// after it. The settlement form clears the set when it is shown
// (ClearSettleSessionValues).

#include <QString>
#include <array>

#include "cashier/ebill_service.h"
#include "core/db/money.h"

namespace his::settlement {

// SettleType values.
inline const QString kSettleInsurance = QStringLiteral("0");
inline const QString kSettleMaternity = QStringLiteral("1");
inline const QString kSettleHealthCare = QStringLiteral("3");
inline const QString kSettleSelfPay = QStringLiteral("-1");
// The single-disease interface flag of a stay that has none.
inline const QString kNoDBZInterface = QStringLiteral("-1");

// The bill service's record of one settlement: the service's own record.
using cashier::CallBillRecord;

// The stay being settled or printed, with its single-disease and request
// members.
struct CurrentInpatient {
  qint64 ZYID00 = 0;
  qint64 BRID00 = 0;
  QString DBZStayCode;    // the stay's registered single-disease code
  QString DBZStayName;
  QString DBZChosenCode;  // the code chosen for this settlement
  QString DBZFlag;        // "Y"/"N" from GetYNFlagByKind
  Money DBZStayAmount;    // the single-disease amount of the one-stay check
  qint64 RequestBatchId = 0;
};

// One insurer's reply amounts in a two-stage health-care settlement: the nine
// payments of the reply, the personal payment and the reimbursement, and six
// of the configurable amounts (17 in all), with the whole table of 30.
struct BJStageAmounts {
  Money jjzfe0, zhzfe0, dbzhzf, dbjjzf, dbgrzf, bjjjzf, gwybz0, sybxzf, sbzfe0, bjzfe0, grzfe0, bcbxf0;
  Money ybyl01, ybyl02, ybyl03, ybyl18, ybyl24, ybyl26;
  std::array<Money, 31> replyAmounts{};  // index 0 unused
};

// What one settlement run carries of the settlement values.
struct SettleRunValues {
  // The single-disease choice, set before an insured settlement.
  QString DBZCode, DBZName;
  QString DBZInterfaceFlag = kNoDBZInterface;
  Money DBZQuotaAmount, DBZHospitalPart;
  bool DBZQuotaSettleOn = false;
  QString DBZRegCode, DBZRegName;
  QString SpecialDiseaseCodes;  // codes joined by ";"
  CurrentInpatient CurInpatient;
  // The insurance category of the patient loaded for settlement.
  QString CurYBLB00;

  // The insurer's serials of this settlement: the ordinary and maternity
  // inpatient and registration serials, the third folder's registration
  // serial, and the reversal serial of each exchange kind.
  QString YBUploadZylsh = QStringLiteral("0");
  QString YBMaternityZylsh = QStringLiteral("0");
  QString YBUploadDjlsh = QStringLiteral("0");
  QString YBMaternityDjlsh = QStringLiteral("0");
  QString YBThirdDjlsh = QStringLiteral("0");
  QString YBReversalDjlsh = QStringLiteral("0");
  QString YBMaternityReversalDjlsh = QStringLiteral("0");
  QString YBThirdReversalDjlsh = QStringLiteral("0");

  BJStageAmounts BJStageOneAmounts, BJStageTwoAmounts;
};

struct SettleSessionValues : SettleRunValues {
  QString SettleType = kSettleSelfPay;
  CallBillRecord CallBillInfo;
  // Whether the deposit choice asked for the formal invoice ("Y") or not
  // ("N").
  QString PrintFormalInvoice = QStringLiteral("Y");
};

// The program's one set.
SettleSessionValues& SettleSession();

// Resets what one settlement leaves behind: the type to self-pay, every
// serial (the third folder's inpatient serial of the reply set too) to "0"
// and the health-care stage amounts to 0. The single-disease choice and the
// bill record are set afresh by the steps that use them.
void ClearSettleSessionValues();

}  // namespace his::settlement
