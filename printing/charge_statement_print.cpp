#include "printing/charge_statement_print.h"

#include "core/base/text_helpers.h"
#include "printing/invoice_layouts.h"
#include "printing/printer_roles_service.h"
#include "printing/settlement_invoice_data.h"

namespace his::printing {

namespace {

const QString kPage = QStringLiteral("QuickRep1");

// The payment, stamp, cashier and validity captions.
const char* const kBlankedCaptions[] = {"QRLabel14", "QRLabel15", "QRLabel16", "QRLabel17", "QRLabel18", "QRLabel19",
                                        "QRLabel20", "QRLabel21", "QRLabel22", "QRLabel23", "QRLabel24"};

void setCaption(LayoutForm& form, const char* name, const QString& text) {
  if (LayoutItem* i = form.EditItem(kPage, QString::fromLatin1(name))) i->text = text;
}

void place(LayoutForm& form, const QString& name, double x, double y, double w) {
  if (LayoutItem* i = form.EditItem(kPage, name)) {
    i->x = x;
    i->y = y;
    if (w > 0) i->w = w;
  }
}

// The date line: "入院日期：" and the admission date, then "出院日期：" and the
// discharge date, where the invoice has its one date. The invoice's own
// year, month and day fields and their captions carry the admission date;
// the free labels carry the two captions and the discharge date.
void layOutDates(LayoutForm& form, const ChargeStatement& s) {
  const LayoutItem* year = form.EditItem(kPage, QStringLiteral("qrlbYear"));
  if (!year) return;
  const double y = year->y;
  const double left = 70;                    // the line's start, clear of the ward
  const double caption = 18, part = 5, unit = 4, yearWidth = 10;
  const double dateWidth = yearWidth + unit + 2 * (part + unit);
  struct Slot {
    const char* name;
    double offset, width;
  };
  // One date after its caption: year, 年, month, 月, day, 日.
  const Slot admission[] = {{"QRLabel81", 0, caption},
                            {"qrlbYear", caption, yearWidth},
                            {"QRLabel10", caption + yearWidth, unit},
                            {"qrlbY", caption + yearWidth + unit, part},
                            {"QRLabel11", caption + yearWidth + unit + part, unit},
                            {"qrlbR", caption + yearWidth + 2 * unit + part, part},
                            {"QRLabel12", caption + yearWidth + 2 * unit + 2 * part, unit}};
  for (const Slot& slot : admission) place(form, QString::fromLatin1(slot.name), left + slot.offset, y, slot.width);
  // The discharge date follows 3 mm after the admission date's 日, each part
  // at the same distance from its admission counterpart.
  const double shift = caption + dateWidth + 3;
  for (int i = 0; i < 7; ++i)
    place(form, QStringLiteral("QRLabel%1").arg(82 + i), left + shift + admission[i].offset, y, admission[i].width);
  // The free labels are fields: their texts are values.
  form.SetValue(QStringLiteral("QRLabel81"), QStringLiteral("入院日期："));
  form.SetValue(QStringLiteral("qrlbYear"), s.admitted.mid(0, 4));
  form.SetValue(QStringLiteral("qrlbY"), s.admitted.mid(4, 2));
  form.SetValue(QStringLiteral("qrlbR"), s.admitted.mid(6, 2));
  form.SetValue(QStringLiteral("QRLabel82"), QStringLiteral("出院日期："));
  const QString out = s.discharged.trimmed();
  const bool hasOut = out.size() >= 8;
  const QString parts[] = {hasOut ? out.mid(0, 4) : QString(), QStringLiteral("年"),
                           hasOut ? out.mid(4, 2) : QString(), QStringLiteral("月"),
                           hasOut ? out.mid(6, 2) : QString(), QStringLiteral("日")};
  for (int i = 0; i < 6; ++i) form.SetValue(QStringLiteral("QRLabel%1").arg(83 + i), parts[i]);
}

}  // namespace

QString PrintChargeStatement(const ChargeStatement& s, bool preview) {
  if (s.items.empty()) {
    const QString text = QStringLiteral("查找不到打印的收费项目，发票不打印！");
    ShowInvoiceRefusal({text, false});
    return text;
  }
  QString failure;
  PrintWithRolePrinter(SessionPrinterRoles().invoice, [&] {
    std::unique_ptr<TfrmZYSF_PreviewZYZhiFeiSheet> form;
    try {
      form = std::make_unique<TfrmZYSF_PreviewZYZhiFeiSheet>();
    } catch (const LayoutError& e) {
      ShowLayoutError(e);
      failure = e.text();
      return;
    }
    // Every value of the invoice blank (serial, number, payments, cashier),
    // then the statement's own.
    form->ClearValues();
    if (LayoutItem* border = form->EditItem(kPage, QStringLiteral("QRShape9"))) border->w = border->h = 0;
    for (const char* c : kBlankedCaptions) setCaption(*form, c, QString());
    form->ApplyInvoicePage();

    form->SetValue(QStringLiteral("qrlbName"), s.name);
    form->SetValue(QStringLiteral("qrlbZYH"), s.inpatientNo);
    setCaption(*form, "QRLabel3", QStringLiteral("病区:"));
    form->SetValue(QStringLiteral("qrlbKB"), s.ward);
    setCaption(*form, "QRLabel5", QStringLiteral("结算类别:"));
    form->SetValue(QStringLiteral("qrlbbxh"), s.feeCategory);
    layOutDates(*form, s);
    setCaption(*form, "QRLabel1", QStringLiteral("出院病人总费用明细表"));

    std::vector<InvoiceLine> lines;
    for (const ChargeStatement::Item& i : s.items)
      lines.push_back({QString(), i.name, FormatMoneyPicture(i.amount, QStringLiteral("0.00")), i.amount});
    const std::vector<InvoiceLine> fitted = FitLines(lines, kInvoiceSlots);
    for (int i = 0; i < kInvoiceSlots; ++i) {
      const bool used = i < int(fitted.size());
      form->SetValue(QStringLiteral("qrlbFeeItem_%1").arg(i + 1), used ? fitted[size_t(i)].name : QString());
      form->SetValue(QStringLiteral("qrlbFeeMoney_%1").arg(i + 1), used ? fitted[size_t(i)].amountText : QString());
    }
    setCaption(*form, "QRLabel13", QStringLiteral("合计人民币:"));
    form->SetValue(QStringLiteral("qrlbHJDXJE"), QString());
    form->SetValue(QStringLiteral("qrlbHJJE"), s.totalText);

    try {
      if (preview) {
        BillPreviewRequest r;
        r.hideOverprintBox = true;  // no number to overprint: the page prints as it is shown
        form->Preview(kPage, r);
      } else {
        failure = form->Print(kPage);
      }
    } catch (const LayoutError& e) {
      ShowLayoutError(e);
      failure = e.text();
    }
  });
  return failure;
}

}  // namespace his::printing
