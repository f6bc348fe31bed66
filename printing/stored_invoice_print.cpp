#include "printing/stored_invoice_print.h"

#include <QSqlQuery>

#include "core/base/text_helpers.h"
#include "core/db/money.h"
#include "printing/invoice_checks.h"
#include "printing/invoice_layouts.h"
#include "printing/printer_roles_service.h"
#include "printing/settlement_invoice_data.h"

namespace his::printing {

namespace {

QString amountText(const QVariant& v) { return Money::fromVariant(v).toString(2); }

// Fills the invoice page from the record; the item lines come back (empty:
// nothing to print).
std::vector<InvoiceLine> fillStoredPage(Database& db, LayoutForm& f, const InvoiceSettings& s, const QString& serialText,
                                        qint64 record, bool preview) {
  f.ClearValues();
  const bool audit = serialText.contains(QStringLiteral("NO:"));
  if (preview && audit) {
    f.SetValue(QStringLiteral("qrlbJI"), QStringLiteral("稽"));
    f.SetValue(QStringLiteral("qrlbHE"), QStringLiteral("核"));
    f.SetValue(QStringLiteral("qrlbLIAN"), QStringLiteral("联"));
  }
  if (preview) f.SetValue(QStringLiteral("QRLabel29"), GetFPRegisterText(s.registrationText));
  // The serial: as given, or the record's id; in the left or the right field.
  const bool byRecord = s.ZY_FZFPDYPJXHLX.trimmed() == QLatin1String("1");
  const QString base = byRecord ? QString::number(record) : serialText;
  const QString target =
      s.ZY_FPXHSFXSZYSJ.trimmed() == QLatin1String("Y") ? QStringLiteral("qrlbFPXH01") : QStringLiteral("qrlbFPXH00");
  f.SetValue(target, byRecord && audit ? QStringLiteral("NO: ") + base : base);

  QSqlQuery h = db.select(QStringLiteral("select * from BM_DYPJQK where PJH000 = :p"), {{":p", record}});
  const bool found = h.next();
  const auto text = [&](const char* field) { return found ? h.value(field).toString().trimmed() : QString(); };
  const auto money = [&](const char* field) { return found ? amountText(h.value(field)) : QStringLiteral("0.00"); };
  f.SetValue(QStringLiteral("qrlbName"), text("XM0000"));
  f.SetValue(QStringLiteral("qrlbZYH"), text("ZYHGHH"));
  f.SetValue(QStringLiteral("qrlbFPH"), found ? QString::number(record) : QString());
  f.SetValue(QStringLiteral("qrlbbxh"), text("BXH000"));
  f.SetValue(QStringLiteral("qrlbKB"), text("KSMC00"));
  const QString day = text("DYRQ00");
  f.SetValue(QStringLiteral("qrlbYear"), day.mid(0, 4));
  f.SetValue(QStringLiteral("qrlbY"), day.mid(4, 2));
  f.SetValue(QStringLiteral("qrlbR"), day.mid(6, 2));
  for (const char* field : {"YSXJ00", "YSZZ00", "YBXJ00", "YBZZ00", "YTXJ00", "YTZZ00"})
    f.SetValue(QStringLiteral("qrlb") + QString::fromLatin1(field), money(field));
  f.SetValue(QStringLiteral("qrlbGGZHZF"), money("YBZHZF"));
  f.SetValue(QStringLiteral("QRLabel32"), QStringLiteral("个人医疗帐户支付:"));
  f.SetValue(QStringLiteral("qrlbTCJJZF"), money("TCJJZF"));
  f.SetValue(QStringLiteral("qrlbGRXJZF"), money("ZFJE00"));
  f.SetValue(QStringLiteral("qrlbHJJE"), money("HJJE00"));
  f.SetValue(QStringLiteral("qrlbHJDXJE"),
             FormatAmountCapitals(found ? Money::fromVariant(h.value("HJJE00")).abs() : Money()));
  f.SetValue(QStringLiteral("qrlbSFY"), text("CZYXM0"));
  h.finish();

  std::vector<InvoiceLine> lines;
  QSqlQuery q = db.select(QStringLiteral("select XMBH00, XMMC00, XMJE00 from BM_DYPJMX where PJH000 = :p order by XMBH00"),
                          {{":p", record}});
  while (q.next()) {
    InvoiceLine l;
    l.XMBH00 = q.value(0).toString().trimmed();
    l.name = q.value(1).toString().trimmed();
    l.amount = Money::fromVariant(q.value(2));
    l.amountText = l.amount.toString(2);
    lines.push_back(l);
  }
  // More lines than slots: the last slot sums the rest, so the slots add up
  // to the total.
  const std::vector<InvoiceLine> fitted = FitLines(lines, kInvoiceSlots);
  for (size_t i = 0; i < fitted.size(); ++i) {
    f.SetValue(QStringLiteral("qrlbFeeItem_%1").arg(i + 1), fitted[i].name);
    f.SetValue(QStringLiteral("qrlbFeeMoney_%1").arg(i + 1), fitted[i].amountText);
  }
  return lines;
}

template <class Form>
std::unique_ptr<Form> openStoredLayout(QString* failure) {
  try {
    return std::make_unique<Form>();
  } catch (const LayoutError& e) {
    ShowLayoutError(e);
    *failure = e.text();
    return nullptr;
  }
}

}  // namespace

QString PreviewStoredFP(Database& db, const InvoicePrintSettings& settings, const QString& serialText, qint64 record) {
  QString failure;
  PrintWithRolePrinter(settings.templ.invoicePrinter, [&] {
    auto form = openStoredLayout<TfrmZYSF_PreviewZYZhiFeiSheet>(&failure);
    if (!form) return;
    form->FPDocMode = QStringLiteral("3");
    form->ApplyInvoicePage();
    form->SetOverprintRoutine([&db, settings](const PreviewBill& bill) {
      PrintStoredFP(db, settings, bill.serialText, qint64(bill.number));
    });
    if (fillStoredPage(db, *form, settings.templ.invoice, serialText, record, true).empty()) {
      failure = QStringLiteral("查找不到打印的收费项目，发票不打印！！");
      return;
    }
    form->QuickRep1Preview();
  });
  return failure;
}

QString PrintStoredFP(Database& db, const InvoicePrintSettings& settings, const QString& serialText, qint64 record) {
  QString failure;
  PrintWithRolePrinter(settings.templ.invoicePrinter, [&] {
    auto form = openStoredLayout<TfrmZYSF_PrintZYZhiFeiSheet>(&failure);
    if (!form) return;
    form->ApplyInvoicePage();
    if (fillStoredPage(db, *form, settings.templ.invoice, serialText, record, false).empty()) {
      failure = QStringLiteral("查找不到打印的收费项目，发票不打印！");
      return;
    }
    failure = form->Print(QStringLiteral("QuickRepZYFP"), Face::Overprint);
  });
  return failure;
}

}  // namespace his::printing
