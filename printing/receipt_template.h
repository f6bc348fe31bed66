#pragma once
// Deposit receipts printed through a stored print template (receipt formats
// "0" and "6" with ZY_PRINTYJJPJZDY of 1 or more, refunds "0" with
// ZY_PRINTYJJPJTKZDY of 1 or more): the payment row of VW_ZY_BRJFPJ with the
// amount in words and figures (JFJE01), the balance (BRYE01), the print date
// (JFRQ01), the cashier (SFY001) and the audit mark (SFBD00, "(稽核)" when
// ReceiptAuditFlag and ZY_PJJHYJJSFXSCXLL are both "Y"). Every print clears
// ReceiptAuditFlag, so the mark serves one receipt only.
//
// The row is laid out by the stored template (templates/template_print.h);
// a template that cannot be read or draws no page fails the print, so the
// receipt stays unprinted (SFDY00 'N') for a reprint. Each call is recorded.

#include <QString>
#include <memory>
#include <vector>

#include "core/db/database.h"

namespace his::printing {

// What a template receives.
struct ReceiptTemplateCall {
  QString documentNo, mode, kind;
  int templateNo = 0;
  QString JFJE01, BRYE01, JFRQ01, SFY001, SFBD00;
};

class ReceiptTemplatePrinter {
 public:
  virtual ~ReceiptTemplatePrinter() = default;
  // mode "0" previews, any other prints at once. Throws on failure.
  virtual void Print(Database& db, const ReceiptTemplateCall& call) = 0;
};
void SetReceiptTemplatePrinter(std::unique_ptr<ReceiptTemplatePrinter> printer);  // nullptr: the stored template

// document number, mode ("0" preview), kind ("0" collection, any other a
// refund). Throws DbError and print failures; ReceiptAuditFlag is "N" afterwards.
void PrintYJJReceiptByTemplate(Database& db, const QString& documentNo, const QString& mode, const QString& kind);

const std::vector<ReceiptTemplateCall>& ReceiptTemplateCalls();
void ClearReceiptTemplateCalls();

}  // namespace his::printing
