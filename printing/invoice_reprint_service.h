#pragma once
// TfrmZYSF_PrintZYFP "补打住院票据": service half. The inpatient invoices a
// cashier issued in a date range (one row per paper of a settlement), the
// on-screen image of one of them as the paper reads, the checks before a
// reprint and the reprint itself: the old paper voided and the settlement's
// invoice moved onto the next paper of the cashier's stock, one transaction
// committed before anything prints.
// No widgets and no session globals: the caller passes the database, the
// operator and the switches. Database errors reach the caller as DbError.
#include <QList>
#include <QString>
#include <QVariantMap>
#include <utility>
#include <vector>

#include "cashier/ebill_service.h"
#include "cashier/nontax_service.h"
#include "core/db/database.h"
#include "core/db/money.h"
#include "printing/invoicing_link.h"

namespace his::printing {

using InvoiceRows = QList<QVariantMap>;

// What the list is narrowed by; every value reaches SQL bound.
struct InvoiceListFilter {
  bool showVoided = false;  // 显示作废发票
  bool validOnly = false;   // the certificate form: valid papers, no box
  QString cashier;          // the settling cashier's name, trimmed; blank: every cashier
  int ward = 0;             // the desk's ward (OperWardNo); 0: every ward
  QString stayNo;           // a prefix of the inpatient number; blank: every one
  QString from, to;         // settlement days, yyyymmdd, both inclusive
};

// One row per paper filed under a settlement's invoice, newest settlement
// first: the settlement's invoice columns (JZDH00, ZYID00, BRID00, ZYH000,
// XM0000, JZRQ00, JZY000, JZYXM0, BRZJE0, HJJE00, PJH000 and PJXH00 of the
// settlement's invoice), the stay's group marks TTLX00 and TTZYH0, and the
// paper's own serial PJXH00_1, state PJZT00, id PJH001, reprint mark
// BDBZ00, kind PLBH00 and the sum of its invoice lines BRZJE1.
InvoiceRows LoadInvoiceList(Database& db, const InvoiceListFilter& filter);

// The valid papers of the parts of a single-disease settlement filed under
// the settlement's receipt: PJH000, PJXH00, XJJE00, JZDH00 (the part), ZYID00,
// PLBH00, DBZBM0 (blank for the part outside the quota).
InvoiceRows LoadSplitInvoices(Database& db, qint64 stay, qint64 receipt);

// The current number of the operator's invoice range in use (kind 3) and
// its issued-to-the-invoicing-system flag; "0" without a range or when the
// hospital takes no numbers from the stock.
struct NextInvoiceSerial {
  QString serial = QStringLiteral("0");
  QString issuedFlag = QStringLiteral("0");  // FSJKBZ
};
NextInvoiceSerial ReadNextInvoiceSerial(Database& db, bool fromStock, int operatorId);

// The switches the image reads.
struct InvoiceImageSettings {
  QString SF_SFCFFP = QStringLiteral("N");
  QString ZY_SFXMYBJK = QStringLiteral("N");
  QString ZY_FPGE00;  // the certificate's title: "1" the city's certificate
};

// Which invoice an image shows.
struct InvoiceImageRequest {
  QString serial;        // the paper's serial, "NO: " goes before it
  QString mode = "1";    // "1" the settlement's invoice, "2" a split part's (settlement: the part)
  qint64 stay = 0, settlement = 0, paper = 0;
  int paperKind = 3;     // PLBH00 of the paper
  QString reprintMark;   // BDBZ00: "8"/"9" an insured-items split paper
  bool certificate = false;  // the certificate form's differences
};

inline constexpr int kImageItems = 21;

// The labels and the fee grid of the on-screen invoice; every amount "0.00".
struct InvoiceImage {
  QString serialLine, title, insuranceNoLine;
  QString name, inpatientNo, settlementNo, ward, cashier, date;
  QString cashReceived, transferReceived, cashRefund, transferRefund, cashToCollect, transferToCollect;
  QString fund, account, insuranceLine, selfPaid;
  QString total, capitals;
  Money totalAmount;
  std::vector<std::pair<QString, QString>> items;  // at most 21, in reading order
};
InvoiceImage BuildInvoiceImage(Database& db, const InvoiceImageSettings& settings, const InvoiceImageRequest& r);

// A check that stops the reprint before anything is written.
struct ReprintRefusal {
  QString text, caption;
  bool questionIcon = false;
  bool focusList = false;
  bool refused() const { return !text.isEmpty(); }
};
// The checks before the question, in order: a group member's invoice, a
// voided paper, another cashier's invoice (ownerOnly: SF_MZFPPDSFXYBR "Y";
// the owner is the settling cashier's id).
ReprintRefusal CheckReprintOwner(const QVariantMap& row, int operatorId, bool ownerOnly);
// The check after the question: an invoice of no amount is not printed.
ReprintRefusal CheckReprintAmount(const QVariantMap& row);
// An insured-items split paper (reprint mark "8" or "9") prints through its
// template: a missing template stops the reprint before anything is written.
ReprintRefusal CheckSplitTemplate(const QString& reprintMark);
// The bill services as the desk finds them before the reprint.
struct ReprintServiceState {
  int eBillState = -1;              // GetEBillState: -1 off, 0 connected, 1 emergency, 2 unreachable
  QString issuedFlag;               // FSJKBZ of the range the new serial comes from ("1" handed to the service)
  QString newSerial;                // edFPXH00
  bool invoicingInUse = false;      // ZY_SFQYCZPJKPJK and QYKPXT
  bool invoicingConnected = false;  // ConnectKP's result, when in use
};
// The checks of the bill services, after the amount's, in order: the
// electronic-bill service unreachable, a new serial not handed to it, the
// invoicing system unreachable with no electronic bill to fall back on.
ReprintRefusal CheckReprintServices(const ReprintServiceState& s);

// The reprint's outcome: the paper the invoice now lies on and its serial,
// or the procedure's refusal (nothing written).
struct ReprintOutcome {
  bool ok = false;
  QString message, detail;
  qint64 paper = 0;
  QString serial;
  bool samePaper = false;  // an unprinted paper, printed on its own serial
  bool printPaper = true;  // the paper invoice follows the commit
  // A bill service's refusal (nothing written): its caption and text, or
  // none when the service said it itself.
  QString failureCaption, failureText;
};
// A paper that belongs to no one settlement (an invoice written by hand, a
// merged invoice) drawn from the operator's stock in the open transaction
// (SP_ZY_ZDYFP0_PJ): its id and serial, or the refusal.
ReprintOutcome DrawLoosePaper(Database& db, int operatorId, const QString& serial);

// A paper printed onto the stock, committed on its own.
void MarkPaperPrinted(Database& db, qint64 paper);

// The merge's count check: none and one ticked invoice are refused.
QString CheckMergeCount(int ticked);
// The ticked settlements' invoices put onto one paper drawn from the
// operator's stock (SP_ZY_FPHBDY for each, in order), all or nothing,
// committed on success; the paper carries the print record of the merged
// invoice.
ReprintOutcome MergeInvoices(Database& db, const std::vector<qint64>& settlements, const QString& serial,
                             int operatorId, const QString& operatorName);

// SP_ZY_FPBD00_DBZ000 for a part's paper, committed on success.
ReprintOutcome ReprintSplitInvoice(Database& db, qint64 paper, qint64 part, qint64 stay, int operatorId);

// What the reprint hands the bill services, beside the renumbering.
struct ReprintRequest {
  qint64 paper = 0;          // PJH001: the paper voided
  QString serial;            // the new serial
  int operatorId = 0;
  QString operatorName;
  // The list row: the patient, the stay, the settlement, and the
  // settlement's invoice as the services know it (PJH000, PJXH00).
  qint64 patient = 0, stay = 0, settlement = 0, oldReceipt = 0;
  QString oldSerial;
  bool voidOld = false;      // CBBSJK: void the old bill (e-bill, non-tax) / send no void (invoicing system)
  int eBillState = -1;
  cashier::EBillSettings eBill;
  cashier::NonTaxSettings nonTax;
  KPSettings kp;
};

// SP_ZY_FPBD00_REG000 operation "1" for the paper and the bill services'
// steps in one transaction, committed only when every step succeeded: the
// old electronic bill voided and the new one issued, or the non-tax
// platform told of both, or the old invoice voided in the invoicing system.
// printPaper says whether the paper invoice follows (not after an electronic
// bill or the non-tax platform, which hold the invoice themselves).
ReprintOutcome ReprintInvoice(Database& db, const ReprintRequest& r);
// The renumbering alone, no bill service on.
ReprintOutcome ReprintSettlementInvoice(Database& db, qint64 paper, const QString& serial, int operatorId,
                                        const QString& operatorName);

}  // namespace his::printing
