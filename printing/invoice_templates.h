#pragma once
// The settlement invoice, a paper of a split invoice set and the meal-fee
// receipt printed through report templates: layouts of the program's
// layouts/ folder (named as the sites know the templates, without ".fr3")
// whose fields carry the names the program fills. The site edits them; no
// script runs. A template is previewed in the bill preview window without
// its overprint box, or printed on the invoice printer without a dialog.
//
// A missing template, or one lacking a field the print fills, is reported
// and nothing prints. The invoice printer is current only during the print.

#include <QString>
#include <functional>
#include <optional>

#include "core/db/database.h"
#include "printing/layout_form.h"
#include "printing/settlement_invoice_data.h"

namespace his::printing {

struct TemplateSettings {
  InvoiceSettings invoice;
  QString ZY_MZFPXZYYIDWH;  // the sites that choose the format
  QString siteId;
  QString operatorName;
  QString invoicePrinter;
};
// The session's: ZY_MZFPXZYYIDWH defaults to the badge site of
// Login.INI [ZYSF] FPSFYSITES.
TemplateSettings SessionTemplateSettings(Database& db);

// The template files the three format buttons stand for, by caption;
// nullopt for a caption of no button.
std::optional<QString> InvoiceTemplateOfChoice(const QString& choice);
inline const QString kProvincialInvoiceTemplate = QStringLiteral("省财政厅住院发票");

// How a listed site picks the format; ChooseInvoiceFormat unless replaced
// (nullptr puts it back).
using InvoiceFormatChooser = std::function<bool(const QString& prompt, QString* choice)>;
void SetInvoiceFormatChooser(InvoiceFormatChooser chooser);

// What a fill decided: print (or preview) the filled template, or nothing,
// after a refusal to show or silently (a paper that is no inpatient invoice).
struct TemplateFill {
  bool output = false;
  std::optional<InvoiceRefusal> refusal;
};

// Fills an invoice template for settlement `settlement` (serial text as the
// caller prints it, paper 0 for a new invoice).
TemplateFill FillFPTemplate(Database& db, LayoutForm& form, const TemplateSettings& settings, const QString& serial,
                            qint64 settlement, qint64 paper, bool listedSite);

// The settlement invoice through its template: preview or print.
void PrintFPByTemplate(Database& db, const TemplateSettings& settings, const QString& serial, bool preview,
                       qint64 settlement, qint64 paper);

// One paper of a split set: fills the template of paper number `paperNo`
// (1 the insurance-items template). mark "0" for none.
void FillSplitFPTemplate(Database& db, LayoutForm& form, const TemplateSettings& settings, qint64 settlement,
                         qint64 paper, int paperNo, const QString& mark);
QString SplitFPTemplateOf(int paperNo);
// print mode "N" previews, any other prints.
void PrintSplitFP(Database& db, const TemplateSettings& settings, const QString& settlement, const QString& paper,
                  const QString& serial, const QString& printMode, int paperNo, const QString& mark);

// The fifteen texts of the meal-fee receipt, each into the field of its name.
struct HSFReceipt {
  QString JZRQ00, ZYH000, SKR000, BRXM00, BFH000, CWH000, XMBT00, XMFY00, XMBT01, XMFY01, JEDX00, JEXX00, YJJHJ0,
      YJXJ00, YTJE00;
};
// The receipt as the invoice's second receipt says it.
HSFReceipt HSFReceiptOf(const SettlementInvoice& invoice);
void FillHSFReceipt(LayoutForm& form, const HSFReceipt& receipt);
// No printer switch here: the caller prints the invoice on the invoice
// printer around it.
void PrintHSFReceipt(const HSFReceipt& receipt, bool preview);

// The fields each template must hold.
QStringList InvoiceTemplateMemos();
QStringList SplitTemplateMemos();
QStringList HSFReceiptMemos();

}  // namespace his::printing
