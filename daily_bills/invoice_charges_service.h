#pragma once
// TfrmZYSF_PJQDCX "住院票据费用查询": service half. The printed inpatient
// invoices found by exact matches (each bound), and the charges behind one
// over its whole settlement chain, on the summary layout or the template
// "ZYFPFYHZQD.fr3".
// No widgets, no session globals; database errors reach the caller as DbError.
#include <QString>

#include "daily_bills/bill_detail_print.h"
#include "daily_bills/bill_query_service.h"

namespace his::daily_bills {

struct ReceiptQueryInput {
  QString serial;       // Edit_pjh: the receipt serial PJXH00
  QString inpatientNo;  // edZYH
  QString name;         // edXM
  QString ward;         // EcombBQ's name, empty for <全部>
  QString bed;          // EdtCH
  QString bedPrefix;    // the chosen ward's prefix, put before the bed
};
// At least one condition given.
bool ReceiptQueryGiven(const ReceiptQueryInput& input);
// BuildWhereClause: exact matches over VW_ZY_FPPJQD A.
BillWhere BuildReceiptWhere(const ReceiptQueryInput& input);
// QueryReceipts' statement: the receipt columns with BRXM00 the patient's
// name, XM0000 the baby's for a baby's invoice and YEXM00 the baby's name
// (empty for the mother's), ordered by inpatient number and receipt number
// descending.
BillListingSql ReceiptsSql(const BillWhere& where);
// The receipt of that number as the list reads it (BRXX of the template).
printing::DataSet ReceiptRow(Database& db, qint64 receiptNo);

// The part of the charges an invoice stands for, by its BDBZ00: "8" the
// insured items (kind "Y"), "9" the others (kind "N"), else every line.
enum class InvoicePart { Every, Insured, Other };
InvoicePart InvoicePartOf(const QString& bdbz);

// The chosen invoice row as the prints read it.
struct InvoiceRow {
  qint64 stayId = 0;
  qint64 settlementNo = 0;  // JZDH00
  QString serial;           // PJXH00
  QString name;             // XM0000 (the baby's for a baby's invoice)
  QString inpatientNo, ward, bed, department;
  QString part;             // BDBZ00
};
// The summary list's lines: the chain's lines of the part summed per item,
// by national code, with the line's ratio ZFBL00 and YBZFBL the centre's
// ratio (the line's own without a centre), and ZFJE_RATIO the self-paid
// amount of the ratio the column shows.
printing::DataSet InvoiceChargeLines(Database& db, const InvoiceRow& row, InvoicePart part, const QString& centre,
                                     bool insuranceRatio);
// PrintSummaryQR on the summary layout.
FilledBill FillInvoiceChargesQR(Database& db, const BillPrintSettings& settings, const InvoiceRow& row,
                                const QString& centre);
// PrintSummaryFR on "ZYFPFYHZQD.fr3": BRXX the receipt row, QDMX the lines
// per item (with a centre and ZY_QDDYGJBMXSFS other than "1", its item codes
// and ratios); `order` ZY_HZRQDDYMXYXAGJBMPX.
inline const QString kInvoiceChargesTemplate = QStringLiteral("ZYFPFYHZQD.fr3");
inline const QString kInvoiceChargesTemplateMissing =
    QStringLiteral("住院发票费用汇总清单打印模板[ZYFPFYHZQD.fr3]不存在，请和管理员联系！");
struct InvoiceTemplateRequest {
  QString centre;
  bool centreCodes = true;  // ZY_QDDYGJBMXSFS other than "1"
  QString order = QStringLiteral("Y");
  printing::DataSet receipt;  // BRXX: the chosen row
};
FilledBill FillInvoiceChargesFR(Database& db, const BillPrintSettings& settings, const InvoiceRow& row,
                                const InvoiceTemplateRequest& request);

}  // namespace his::daily_bills
