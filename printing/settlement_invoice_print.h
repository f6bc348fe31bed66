#pragma once
// The invoice of a committed settlement: the one entry every settling desk
// calls (PrintJSFP), the preview of the invoice and its second receipt
// (PreviewJSFP) and the print straight onto the invoice stock
// (PrintJSFPDirect). They print the serial they are given; they draw no
// paper; the only write is the printed mark of the paper PrintJSFP put on
// the stock.
//
// A print that fails after the settlement was committed (no printer, a
// layout error) comes back to the caller as its text, so the desk can say so
// and print the same invoice again on the same serial. Database errors
// reach the caller as DbError.

#include <QString>
#include <functional>
#include <memory>

#include "core/db/database.h"
#include "printing/invoice_templates.h"

namespace his::printing {

// The switches of the invoice road, as the session holds them.
struct InvoicePrintSettings {
  TemplateSettings templ;                          // the invoice data's switches and the invoice printer
  QString ZY_FPGE00;                               // the layout: "1" insurance split, "3" variant, "FR3" template
  QString ZY_BRCYFPDYLX = QStringLiteral("Y");     // "Y" invoice, "M" certificate, other nothing
  QString ZY_KZMZFBBRCFFP = QStringLiteral("-1");  // the fee categories whose invoices are split
  QString ZY_HSFPJGS = QStringLiteral("N");        // "Y": the second receipt through its template
  QString ZY_SFQYCZPJKPJK = QStringLiteral("N");   // the invoicing system installed ...
  QString QYKPXT = QStringLiteral("N");            // ... and used by this operator
  QString ZY_KP_ZYFPDYPLBH;                        // the invoicing system's receipt kind
  int ZY_KP_FPZRDYMS = 1;
  QString ZYFP00;  // the operator's print mode: "N" preview first, "Y" print
  QString ZY_ZYFPSFXSFYBF = QStringLiteral("N");  // "Y": the insurance-split invoice shows the non-insured fees
  QString replyAccountBalance;  // the insurer's reply: the account balance after this settlement
  QString ZY_FPZMBTMC = QStringLiteral("住院收费发票证明");  // the certificate's title
  QString ZY_DYQBFP = QStringLiteral("N");  // not "N": a public-expense stay is offered the full invoice
  bool ZY_SFDYTKTZS = false;                // the refund notice of a transfer refund
  bool ZY_CXJSSFDYDJ = false;               // the re-settlement's collection or refund receipt
  QString ZY_YJJDJGS;                       // "14": the receipt has the receiver's line
  QString hospitalName, operatorName;
  QString ZY_SFQYPOSJK = QStringLiteral("N"), ZY_YHKTKYXCSSZ = QStringLiteral("0");  // both "Y": the POS refund slip
  // Told the stay and patient of a settlement whose certificate is printed
  // (the settling desk keeps them as its current inpatient).
  std::function<void(qint64 stay, qint64 patient)> certificateStay;
};
InvoicePrintSettings SessionInvoicePrintSettings(Database& db);

// The outside invoicing system. Until it is connected the stand-in answers
// "not connected" and nothing is issued.
class InvoicingSystem {
 public:
  virtual ~InvoicingSystem() = default;
  virtual QString GetKPCurrentNumber(const QString& receiptKind) = 0;
  virtual void IssueKPInvoice(const QString& receiptKind, const QString& number, int printMode,
                              qint64 settlement) = 0;
};
// nullptr puts the stand-in back.
void SetInvoicingSystem(std::shared_ptr<InvoicingSystem> system);
InvoicingSystem& CurrentInvoicingSystem();

// Which documents of an invoice a direct print prints. Called for a
// settlement, the paper kind decides (the paper of the invoice or of the
// second receipt, both without a paper); called by a preview window's
// overprint, only the bill that window shows.
enum class DirectPrintPart { ByPaper, Invoice, SecondReceipt };

// Every committed settlement's invoice. numberText: the serial the invoice
// prints ("0" without, "NO:" in it for an audit copy); feeCategory: the
// patient's when the split set is to be considered; parentPaper: the paper
// the split papers are filed under ("0" without); paper: the invoice's paper
// when known. Empty result: printed, or nothing was due; otherwise why the
// print failed (already shown to the operator). A paper printed straight onto
// the stock is marked printed in ZY_PJSYQK, committed on its own; a preview,
// a failure or nothing printed leaves it unprinted.
QString PrintJSFP(Database& db, const InvoicePrintSettings& settings, const QString& numberText,
                  const QString& feeCategory, const QString& parentPaper, qint64 settlement, qint64 paper);

// PrintJSFP at a desk after the settlement's commit: a failed print says
// "打印失败，请重新补打本发票!" and offers the same serial again as often as
// the operator asks; the settlement stays whatever the printer does.
void PrintJSFPAtDesk(Database& db, const QString& numberText, const QString& feeCategory, const QString& parentPaper,
                     qint64 settlement, qint64 paper);

// The invoice and its second receipt in the bill preview window; their
// "套打(&T)" prints the same bill through PrintJSFPDirect. mode "2" gives the
// insurance-split layout the certificate title.
void PreviewJSFP(Database& db, const InvoicePrintSettings& settings, const QString& numberText, const QString& mode,
                 qint64 settlement, qint64 paper);

// The invoice and its second receipt on the invoice stock, on the invoice
// printer, without a dialog. Empty result: printed or nothing was due;
// printed, when given, tells which (the template road cannot tell and says
// false).
QString PrintJSFPDirect(Database& db, const InvoicePrintSettings& settings, const QString& numberText,
                        qint64 settlement, qint64 paper, DirectPrintPart part = DirectPrintPart::ByPaper,
                        bool* printed = nullptr);

// The six deposit texts a certificate on the insurance-split layout shows.
struct CertificateDeposits {
  QString cashReceived, cashToCollect, cashRefund, transferReceived, transferToCollect, transferRefund;
};
// The six texts of a settlement's certificate from VW_ZY_FP0000.
CertificateDeposits CertificateDepositsOf(Database& db, qint64 settlement, qint64* stay = nullptr,
                                          qint64* patient = nullptr);

// The certificate of charges of a settlement under the title ZY_FPZMBTMC:
// always previewed on the standard layout; on the insurance-split layout
// (ZY_FPGE00 "1") previewed under ZYFP00 "N", else printed straight away.
// kind is the layout's document mode ("2"). Empty result: shown or printed,
// or refused with a message.
QString PreviewFPCertificate(Database& db, const InvoicePrintSettings& settings, const QString& serialText,
                             const QString& kind, qint64 settlement, qint64 paper, const CertificateDeposits& deposits);

// A public-expense stay's full invoice on blank paper, every caption drawn,
// when ZY_DYQBFP allows it and the cashier says so; previewed without the
// overprint box under ZYFP00 "N", else printed. Empty result: printed,
// shown or not due.
QString PrintGFFP(Database& db, const InvoicePrintSettings& settings, const QString& serialText, qint64 settlement);

// The invoice of a single-disease part of a settlement (stay, part's
// settlement number). direct "N": issued by the invoicing system when it is
// on, else previewed (previewAllowed "Y") with "套打(&T)" printing it again
// on the stock; any other direct: printed on the stock at once. copyKind
// "2": an audit copy. Empty result: printed, shown or refused with a message.
QString PrintDBZFP(Database& db, const InvoicePrintSettings& settings, const QString& previewAllowed,
                   const QString& copyKind, qint64 stay, qint64 settlement, const QString& direct);

// The deposit block, refund way and serial of a settlement printed onto the
// invoice the insurer's program printed (in the invoice printer again), at
// the layout's own page size; the fee and header fields stay blank. Empty
// result: printed.
QString PrintFPDepositSupplement(Database& db, const InvoicePrintSettings& settings, const QString& serialText,
                                 qint64 settlement);

// The refund notice of a settlement whose transfer on the invoice goes back
// through the bank (ZY_SFDYTKTZS): previewed. Nothing without such a line.
void PrintZZRefundNotice(Database& db, const InvoicePrintSettings& settings, qint64 settlement);

// The re-settlement's collection ("收款收据") or refund ("退款收据") receipt
// of the difference between the settlement it replaced and the new one
// (ZY_CXJSSFDYDJ): previewed; "没有重新结算收退款单可打印！" when there is
// none.
void PrintCXJSReceipt(Database& db, const InvoicePrintSettings& settings, qint64 settlement);

// The bank-card refund slip of a discharge settlement from its template
// (layouts/出院结算银行POS退款单), previewed. mode 0: the first print after the
// settlement (a paper prompt first, nothing without a refund); 1: a reprint
// (says so when there is no refund).
void PrintPOSRefundSlip(Database& db, const InvoicePrintSettings& settings, qint64 stay, qint64 settlement, int mode);

}  // namespace his::printing
