#pragma once
// One settlement run as a value: what a window that settles a stay fills in
// (the stay, the patient and the owner settled, the mode and type, the
// cut-off, the insurance ids, the deposits ticked, the invoice), what the
// run finds and decides on the way (the unsettled charges, the insurer's
// amounts and serials, the request and ledger state) and what it leaves
// (the settlement number, the money due back, the discharge). The
// settlement engine's steps take this value and the prompts below, never a
// window: the settlement form fills it from its fields and shows it, and a
// window that settles again (re-settlement, the refund of settled charges)
// fills the same value.
//
// SettlePrompts is what a run needs from a person or a device: the cashier's
// inputs and choices, the messages, the voice and the printer. A window
// implements it with its dialogs; a test scripts it.
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/db/database.h"
#include "core/db/money.h"
#include "settlement/refund_split_step.h"
#include "settlement/settle_form_service.h"
#include "settlement/settle_kind.h"
#include "settlement/settle_session.h"
#include "settlement/top_up_step.h"
#include "settlement/yb_daily_upload.h"
#include "settlement/yb_ledger.h"
#include "settlement/yb_settle_request.h"

namespace his::settlement {

// The form's modes, the run's too.
inline const QString kModeInterim = QStringLiteral("中途结算");
inline const QString kModeDischarge = QStringLiteral("出院结算");
inline const QString kModeAbsconded = QStringLiteral("欠费出院登记");
inline const QString kModeAnnual = QStringLiteral("医保病人年度结算");

// The amounts of one run, filled from the insurer's reply and passed to the
// settlement procedures; all 0 (YBDJH0 "0") at the start of every run.
struct SettlementAmounts {
  Money ZFJE00;  // the patient's part: the unsettled cash total, or the reply's self-pay
  Money GRZHZF, TCJJZF, SBGRZH, SBTCJJ;
  Money YPWQZF, XMWQZF, YPBFZF, XMBFZF;
  Money YBQFJE;  // the deductible, at most 700
  Money YBZHYE;
  Money JJZFE0, SYBXZF, GWYBZ0, SBZFE0, BJZFE0;
  Money CFXMS0, BCBXF0;
  Money JMJE00;  // reductions found by the reduction check
  QString YBDJH0 = QStringLiteral("0");
};

// A single-disease stay's split of its charges (settled apart: mode "2").
struct DBZSplit {
  QString mode = QStringLiteral("1");  // "1" together, "2" apart, "0" stopped
  QString docsText = QStringLiteral("0");  // the schema's "disease document,other document"
  qint64 diseaseDoc = 0, otherDoc = 0;
  Money diseaseAmount, otherAmount;
  qint64 diseaseSettlement = 0, otherSettlement = 0;  // the parts' settlements once booked
};

struct SettlementRun {
  // --- filled by the window ---
  // The stay, its patient and account, as shown (the inpatient number, the
  // name and sex as the window holds them).
  qint64 ZYID00 = 0, BRID00 = 0, JFLBID = 0;
  QString inpatientNo, patientName, patientSex;
  // The owner settled: all, the mother or one baby (kOwner*; the value as
  // the owner list holds it, the text its caption).
  QString ownerValue = kOwnerAll, ownerText = kOwnerAllText;
  // The mode, the mode the window was opened in (a baby of a discharge is
  // settled in interim mode), the settlement type ("0" insurance, "1"
  // maternity, "-1" self-pay), CZBZ ("0" interim, "1" discharge), the
  // absconded flag and the cut-off (JSZZRQ) with whether it bounds every
  // mode's charges.
  QString mode = kModeInterim, modeOrig = kModeInterim;
  QString settleType = kSettleSelfPay;
  QString CZBZ = QStringLiteral("0"), AbscondedFlag = QStringLiteral("0");
  QString JSZZRQ;
  QString LimitByCutoff = QStringLiteral("N");
  // The fee category (the patient's and the patient view's) and the
  // insurance ids: the insurer's stay number (YBZYH0 "0": self-pay), card
  // and insured id and the working pair the requests send, category, rural
  // flag, scheme, transfer kind, the work-injury registration and its
  // application, the maternity and third folder's stay numbers.
  QString FBBH00, ViewFBBH00;
  QString YBZYH0 = QStringLiteral("0"), YBKH00, YBID00, CardNo2, InsuredId2, YBLB00, SFXNH0, YBMC00, YBZXLB, CSLX00;
  // A rural patient's typed medical card number, and whether he is a
  // provincial one (the request inputs' answers).
  QString RuralCardNo, ProvincialRural;
  QString GSDJH0, GSDJLSH0 = QStringLiteral("0"), GSCARDNO = QStringLiteral("0");
  QString SYZYH0, BJZYH0;
  // What a registration with the health-care scheme tells it of the stay
  // (a health-care settlement without BJZYH0 registers first), and the
  // patient's identity number it sends.
  YBAdmissionStay admission;
  QString identityNo;
  QString TTLX00, TTBRID;  // the group the patient belongs to
  // The cashier chose to settle without the insurer (CBJSBFSYB).
  bool withoutInsurer = false;
  // The discharge's outcome and diagnosis texts and the bed, as the
  // insurer's discharge carries them.
  QString dischargeOutcome, dischargeDiagnosis, bedNo;
  // The deposit receipts ticked ("0" none), the invoice serial shown, whether
  // the formal invoice and the paper invoice follow.
  QString depositReceipts = QStringLiteral("0");
  QString invoiceNo;
  QString PrintFormalInvoice = QStringLiteral("Y"), PrintPaperInvoice = QStringLiteral("Y");
  int BillState = -1;  // the electronic-bill state of the bill service's record
  // The form's copy of ZY_ZYYBYJSXJKSFQY, and whether the exchange ledger
  // is kept (ZY_SFBCYBJKRZ "Y").
  QString YBPreSettleCheck = QStringLiteral("N");
  bool ledgerOn = false;
  // The blood-fee reimbursement the blood service reported before the run.
  Money bloodFeeRefundable;
  QString bloodFeeOwner;
  // The settlement values (single disease, serials), the request state and
  // the ledger chain the run goes on with.
  SettleRunValues values;
  YBSettleRequestState request;
  YBLogChain ledger;

  // A re-settlement: the settlement it settles again (0 none), and the work
  // that comes first in the booking's transaction (the refunds of the
  // approved items, the old settlement taken back); empty when it went
  // through, else what the cashier is told. Before the booking it is done
  // in work taken back at once, so that the run reads the charges and the
  // deposits as the booking will find them.
  qint64 resettles = 0;
  std::function<QString(Database&)> rebook;
  // Set while the engine reads only the charge documents' totals, the
  // account and the deposits over that work: rebook may then leave out what
  // none of them reads (a long stay's charge lines reopened).
  std::shared_ptr<bool> rebookTotalsOnly;
  // And its last work there, once the new settlement (the number given) and
  // its money due back are booked: empty when it went through.
  std::function<QString(Database&, qint64)> afterBooking;

  // --- found and left by the run ---
  // The unsettled charges of the owner, read once at the start (their first
  // and last document are the run's), and the account as the run saw it.
  SettleTotals totals;
  Money totalShown;  // the total as the cashier sees it (two places)
  std::optional<AccountBalances> account;
  SettlementAmounts amounts;
  DBZSplit split;
  qint64 settlementNo = 0;        // JZDH00 of the booking (kept even when it rolled back)
  bool booked = false;            // the booking gave the money due back below
  Money cashDue, transferDue;     // the money due back the booking gave
  bool dischargeRegistered = false;
  bool ownersLeft = false;        // another owner still has unsettled charges
  bool confirmAgain = false;      // the run stopped where the cashier may confirm again
  QString today;                  // the server's date after a settlement (the next owner's cut-off)

  // The unsettled charges of the run's owner, bounded by the cut-off where
  // the mode or LimitByCutoff asks for it.
  ChargeScope Scope() const;
  // Whether the stay is insured (YBZYH0 given).
  bool Insured() const;
  // The fee category as a number (0 when it is none).
  int Fee() const;
  // Whether a discharge follows the settlement.
  bool DischargeMode() const;
};

// What a step may need from a person or a device. The asks are the window's;
// the rest defaults to the session's message presenter, voice device and
// printer switch.
class SettlePrompts {
 public:
  virtual ~SettlePrompts() = default;
  // The cashier's inputs of an insurance charge request (a rural patient's
  // card number and scheme questions, the disease codes, the bed days), into
  // the run.
  virtual void AskRequestInputs(SettlementRun& run) = 0;
  // The single-disease amounts of the insurer's reply, confirmed or changed.
  virtual RQDDiseaseAmounts AskDBZAmounts(const SettlementRun& run) = 0;
  // The cashier's choice on a single-disease split (run.split): "2" apart,
  // "1" together, "0" or empty not at all. A window without the dialog
  // settles together.
  virtual QString AskDBZSplit(const SettlementRun& run) {
    Q_UNUSED(run);
    return QStringLiteral("1");
  }
  // The top-up of a shortfall, only collected (the run books it).
  virtual TopUpAsked AskTopUp(Database& db, const TopUpRequest& request) = 0;
  // The ways of the money due back.
  virtual RefundChoice AskRefundWays(Database& db, const DueBackRequest& request) = 0;
  // What the window shows of the run: the totals and the account once read,
  // the money due back once booked.
  virtual void ShowRun(const SettlementRun& run) { Q_UNUSED(run); }
  // One owner is settled: the window shows the owners left (run.ownersLeft)
  // before the cashier is told to go on.
  virtual void OwnerSettled(const SettlementRun& run) { Q_UNUSED(run); }

  virtual bool AskYesNo(const QString& text, const QString& caption);
  virtual void Box(const QString& caption, const QString& text, int icon);
  virtual void Info(const QString& text);
  virtual void Dialog(const QString& caption, const QString& message, const QString& detail);
  virtual void DbErrorDialog(const QString& caption, const QString& message, const QString& detail);
  // The voice and display device's announcement of a kind.
  virtual void Announce(const QString& kind, const QString& text);
  // The default printer while the insurer's client works (and back).
  virtual void UsePrinter(const QString& name);
};

}  // namespace his::settlement
