#pragma once
// Settling a settled stay again ("重新结算(&Q)"): the approved items refunded,
// the old settlement taken back and the stay settled anew over the corrected
// charges, in one transaction. It is a settlement run (settle_run.h) like
// any other: the refunds and the reversal are its first work, done once in
// work taken back so that the run reads the charges and deposits the booking
// will find, then again at the start of the booking's transaction, which
// commits once. The run's prompts ask the cashier how the money due back
// goes out, before anything is written; the new invoice and the slips
// follow the commit.
#include <QString>
#include <vector>

#include "core/db/database.h"
#include "settlement/resettle_service.h"
#include "settlement/settle_run.h"

namespace his::settlement {

// What the window hands to a re-settlement.
struct ResettleChoice {
  qint64 patient = 0, stay = 0;
  qint64 settlement = 0;                // the settlement settled again
  QString owner = kOwnerAll;            // "-1" all, "0" the mother, "1" a baby
  QString ownerText = kOwnerAllText;    // "全部", "母亲" or the baby's name
  QString reason, approver;             // of the audit prompt
  QString invoiceNo = QStringLiteral("0");
  int billState = -1;                   // the electronic-bill state the checks read
  QString settleType = kSettleSelfPay;  // "-1", "0", "1", "3"
  bool withoutInsurer = false;          // "自费结算" chosen for an insured stay
  bool noReversal = false;              // "不发送医保冲销请求": the insurer keeps the old settlement
  bool refundAsDeposit = false;         // the difference goes through the deposit account
  std::vector<ApprovedItem> items;      // the approved items to refund
};

// The settlement's deposits and the account's open ones, as the deposit
// list of the run ("71001,71002,0").
QString ResettleDeposits(Database& db, qint64 patient, qint64 account, qint64 settlement);

// The refunds of the approved items on the refund document `document`, then
// the old settlement taken back, inside the caller's work; empty when they
// went through, else the refusal. Without `lines` the old settlement's
// charge lines stay under it: only for work read for the documents' totals
// and taken back.
QString BookResettlementRefunds(Database& db, const ResettleChoice& c, qint64 document, bool lines = true);

// The run of a re-settlement: the stay and its patient as the booking needs
// them, the old settlement's kind (a discharge settlement stays one), the
// deposits and the first work. `refused` says why there is none.
std::optional<SettlementRun> ResettlementRun(Database& db, const ResettleChoice& c, QString* refused);

// ResettlementRun with its refusal or failure told; what it read ended.
std::optional<SettlementRun> PreparedResettlement(Database& db, const ResettleChoice& c, SettlePrompts& prompts);

// The insurer's categories of a re-settlement's replies.
inline const QString kResettleReversalCategory = QStringLiteral("住院重新结算_住院收费_住院收费冲销");

// The insurer's document of a settlement (ZY_JZB000.YBDJH0): "0" for one the
// insurer did not settle, empty without the settlement or the document.
QString GetSettlementYBDJH0(Database& db, qint64 settlement);

// The old settlement taken back at the insurer before anything is booked
// (whole, or its single-disease parts, then the health-care scheme's), each
// confirmed reversal kept at once in its own short transaction, as the
// pending reply a retry finds and does not send again. Nothing to take back
// (no insurer document, the cashier's "不发送医保冲销请求", a work-injury stay
// declared again on its own button) passes. False: stopped, the cashier told.
bool ReverseResettledAtInsurer(Database& db, SettlementRun& run, const ResettleChoice& c, SettlePrompts& prompts);

// What a re-settlement put through the deposit account
// (SP_ZY_CXJS00_TCYJJ0): the money back (below 0 what the patient paid in)
// and the deposit document its receipt names, 0 when none.
struct ResettleDepositReturn {
  Money amount;
  qint64 document = 0;
};

// The difference of the new settlement `settlement` and the old one `old`
// put through the deposit account of the patient named, inside the
// booking's transaction; empty when it went through, else the refusal.
QString ReturnIntoDeposits(Database& db, qint64 old, qint64 settlement, const QString& name, const QString& sex,
                           ResettleDepositReturn& out);

// Whether a baby's charges of the stay were settled apart (a settlement of
// the stay names its newborn): the re-settlement then offers its money back
// through the deposit account.
bool BabySettledSeparately(Database& db, qint64 stay);

// The reason "出院登记": the insurer's discharge of the stay settled by
// `c.settlement`, registered alone (settle_engine.h
// RegisterInsurerDischargeOnly); nothing of the settlement changes. A
// settlement the insurer did not settle is refused. True when registered;
// the cashier was told of a refusal or a failure.
bool RegisterResettlementDischarge(Database& db, const ResettleChoice& c, SettlePrompts& prompts);

// A baby's settlement whose charges went up under the mother's card
// (ZY_XSEYBDJ "Y"): that upload taken back at the insurer before anything
// else, each reversal kept at once. False when the insurer keeps one: the
// cashier is told and nothing is booked.
bool TakeBackNewbornUpload(Database& db, const ResettleChoice& c, SettlePrompts& prompts);

// Settles the stay again; true when committed. The cashier was told of a
// refusal or a failure. `returned`: what went through the deposit account.
bool RunResettlement(Database& db, const ResettleChoice& c, SettlePrompts& prompts, SettlementRun* done = nullptr,
                     ResettleDepositReturn* returned = nullptr);

}  // namespace his::settlement
