#pragma once
// TfrmZYSF_FYJS00's settlement engine: the unsettled charges of the chosen
// owner of a stay turned into one settlement (ExecuteSettlement), and the
// discharge registered after it (RegisterDischarge).
//
// One settlement is one transaction. Everything the cashier is asked (the
// insurer's exchange and its inputs, the top-up, the ways of the money due
// back) comes before the first write; the booking, the deposits taken back,
// the top-up's deposit, the money due back, the invoice paper, the reply
// marked used, the insurer's discharge answer and the discharge are then
// written and committed once, or rolled back together with the reason
// shown. What goes to a device or a printer (a bank-card refund, the
// invoice, the slips, the top-up's receipt) follows the commit. When the
// insurer settled and the local work failed, the insurer's settlement is
// reversed and the cashier told whether the insurer confirmed it.
#include <QString>
#include <functional>
#include <optional>

#include "core/db/money.h"

namespace his::settlement {

class TfrmZYSF_FYJS00;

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

// The 700 ceiling of the deductible: the self-pay less the four self-paid
// sums, 700 when above.
Money Deductible(const SettlementAmounts& a);

// A deposit the cashier takes to cover a shortfall, booked with the
// settlement (its receipt prints after the commit).
struct TopUpDeposit {
  Money amount;                                  // above 0
  QString method = QStringLiteral("现金");       // ZFFSMC
  QString chequeNo, chequeBank, payer;           // AS_ZPH000, AS_ZPKHYH, AS_ZPDWMC
  QString receiptSerial;                         // AS_YJJXH0
};

// How the money due back in cash goes out besides cash, as the cashier chose
// it before the booking. No terminal has been called yet: the card refunds
// run after the commit.
struct RefundWays {
  Money card;       // to the bank cards the deposits were paid with
  Money transfer;   // by bank transfer
  QString cardBank, transferBank, transferSerial;
};

// What the engine asks through other desks' dialogs. Unset seams answer as
// a desk without them would: no top-up can be taken (the run stops), the
// money due back goes out in cash, the card refunds are not sent, nothing
// prints.
struct SettleEngineSeams {
  // The top-up of a shortfall (a positive amount), with the charge total,
  // the insurer's part and the patient's part; nullopt: cancelled.
  std::function<std::optional<TopUpDeposit>(TfrmZYSF_FYJS00& form, const Money& shortfall, const Money& total,
                                            const Money& insurerPart, const Money& patientPart)>
      askTopUp;
  // The ways of a cash refund above 0 (the whole amount given); the form's
  // interim or discharge kind is on the form.
  std::function<RefundWays(TfrmZYSF_FYJS00& form, const Money& refund)> chooseRefundWays;
  // After the commit: sends the card part of the settlement's refund to the
  // terminal; the amount the terminal refunded (a declined refund gives 0;
  // the rest then goes out in cash).
  std::function<Money(TfrmZYSF_FYJS00& form, qint64 settlement, const Money& card)> sendCardRefunds;
  // After the commit: the invoice of the settlement (PrintJSFP) with the
  // invoice number ("0" for none), the fee category and the split id.
  std::function<void(TfrmZYSF_FYJS00& form, const QString& invoiceNo, const QString& feeCategory,
                     const QString& splitId, qint64 settlement)>
      printInvoice;
  // After the commit: one slip (kind "现金", "转账", "应退还POS", "应退还POS转账" for
  // a refund slip, "预交金" for the top-up's or the re-deposit's receipt)
  // with its document or receipt id and amount.
  std::function<void(TfrmZYSF_FYJS00& form, const QString& kind, qint64 document, const Money& amount)> printSlip;
};
SettleEngineSeams& EngineSeams();

// The engine (settlement types "0" insurance, "1" maternity, "-1" self-pay).
// True: the run settled and nothing is left for this call; false: it failed,
// was stopped, or settled one owner while another still has unsettled
// charges (the cashier is told so and settles again).
bool ExecuteSettlement(TfrmZYSF_FYJS00& form, const QString& settleType);

// The discharge after a settlement or with nothing to settle (owner text,
// or "工伤费用申报出院登记" for the work-injury application's insurer part).
// Commits its own work; form.DischargeRegistered "1" when done.
void RegisterDischarge(TfrmZYSF_FYJS00& form, const QString& ownerText);

}  // namespace his::settlement
