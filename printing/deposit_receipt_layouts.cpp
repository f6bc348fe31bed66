/*
 * Turns one deposit collection or refund into a printed or previewed receipt.
 * RunCollectionReceipt() and RunRefundReceipt() gather settings, amounts and lookups into one
 * Values, and the format code then picks a stored template, a layout form or the receipt library.
 * Layout formats go through runLayout(), which takes a fill function for the field values. The
 * overprint of a preview comes back into the same two entries with preview off. Failures travel up
 * as exceptions and are shown there. The audit, reprint and preview-kind flags live outside a run
 * and carry over from one to the next.
 */
#include "printing/deposit_receipt_layouts.h"

#include <functional>
#include <stdexcept>

#include "core/base/text_helpers.h"
#include "core/session/session_state.h"
#include "printing/deposit_receipt_service.h"
#include "printing/layout_form.h"
#include "printing/printer_roles_service.h"
#include "printing/receipt_library.h"
#include "printing/receipt_template.h"

namespace his::printing {

namespace {

const QString kSharp = QStringLiteral("#.00");

QString picture(const Money& m, const QString& pic) { return FormatMoneyPicture(m, pic); }

// Everything a fill function may read, collected once per run so that all fields of a receipt come
// from the same settings and the same parsed amount. valuesOf() leaves cardNo and insured empty;
// the entries look them up afterwards, and a refund does not look up insured.
struct Values {
  ReceiptJob job;
  ReceiptSettings s;
  ReceiptAmounts am;
  QString cardNo, insured;
  bool preview = false;

  const DepositReceiptTexts& t() const { return job.texts; }
  QString day(const QString& format) const { return s.today.toString(format); }
  QString dashDate() const { return day(QStringLiteral("yyyy-MM-dd")); }
  QString receiptNo() const { return t().receiptNo.trimmed(); }
  // Tests the text and not the amount: a balance of "0" counts as present, a blank one does not.
  bool hasBalance() const { return !t().balance.trimmed().isEmpty(); }
  Money balance() const { return AmountOfText(t().balance); }
  // With the parameter on and a balance of "50", the pay method is followed by nine blanks, "余额：￥"
  // and the figures of 50. With the parameter off or a blank balance the pay method stands alone.
  QString methodWithBalance() const {
    if (s.showBalance && hasBalance())
      return t().payMethod + QStringLiteral("         余额：￥") + picture(balance(), kSharp);
    return t().payMethod;
  }
  QString title(const char* suffix) const { return s.hospitalShortName + QString::fromUtf8(suffix); }
};

using Fill = std::function<void(LayoutForm&)>;

// The routine may run long after this function has returned, so it holds its own copy of the job.
// The database is held by reference and must outlive the preview. With stay id 0 the lookups of
// the second run go by record number instead.
OverprintRoutine overprintOf(Database& db, ReceiptJob job, bool refund) {
  // The window prints its own receipt again, as the overprint of a previewed
  // receipt does: no stay id, no balance.
  job.texts.stayId = 0;
  // A blank text makes hasBalance() false, so the overprint shows the pay method alone even where
  // the balance parameter is on.
  job.texts.balance.clear();
  return [&db, job, refund](const PreviewBill&) {
    if (refund)
      RunRefundReceipt(db, job, false);
    else
      RunCollectionReceipt(db, job, false);
  };
}

// Says where a format prints. The constants and calls below initialise it by position, so a new
// field belongs at the end or each of those lists has to change with it.
struct LayoutRun {
  QString previewLayout, directLayout, page;
  // "4" for collections and "5" for refunds; it reaches the preview request only.
  QString billKind;
  bool refund = false;
  bool lockOverprintBox = false;
};

// Creates the layout, sets its margins, fills it and previews or prints it.
// Throws on any failure.
void runLayout(Database& db, const Values& v, const LayoutRun& run, const Fill& fill) {
  LayoutForm form(v.preview ? run.previewLayout : run.directLayout);
  // Several fills leave fields unset depending on preview or format, so the form starts out
  // cleared.
  form.ClearValues();
  PageSetup margins;
  // Refunds have margins of their own, chosen by run.refund and not by the bill kind.
  margins.top = run.refund ? v.s.refundTop : v.s.top;
  margins.left = run.refund ? v.s.refundLeft : v.s.left;
  form.SetPageSetup(run.page, margins);
  fill(form);
  if (!v.preview) {
    // An empty text means the print succeeded. Any other text becomes an exception, so the failure
    // ends up in the operator's message.
    const QString error = PrintReceiptReport(form.Prepare(run.page));
    if (!error.isEmpty()) throw std::runtime_error(error.toStdString());
    return;
  }
  BillPreviewRequest r;
  r.kind = run.billKind;
  // Both texts are read back from the form and not taken from the job, so fill() has to run first.
  // Format "12", for instance, blanks these fields and the request follows suit.
  r.numberText = form.Value(QStringLiteral("qrlbPJH000"));
  r.serialText = form.Value(QStringLiteral("qrlbXH0000"));
  r.lockOverprintBox = run.lockOverprintBox;
  r.routine = overprintOf(db, v.job, run.refund);
  form.Preview(run.page, r);
}

void set(LayoutForm& f, const char* name, const QString& text) { f.SetValue(QString::fromLatin1(name), text); }

// ---- collections --------------------------------------------------------

// "0" and "12" on QuickRep1 of the voucher forms.
void voucher0(LayoutForm& f, const Values& v, bool plain) {
  // plain is format "12": it blanks the document and receipt numbers and identifies the patient by
  // record number. Format "0" previews the inpatient number instead, while the direct layout gets
  // the record number for both.
  if (v.preview) {
    set(f, "qrlbYYPJMC", v.title("住院预缴金收款凭据"));
    set(f, "qrlbPJH000", plain ? QString() : v.t().documentNo);
    set(f, "qrlbMZH000", plain ? v.t().recordNo : v.t().inpatientNo);
  } else {
    set(f, "qrlbMZH000", v.t().recordNo);
  }
  set(f, "qrlbCZRQ00", v.dashDate());
  set(f, "qrlbXH0000", plain ? QString() : v.receiptNo());
  set(f, "qrlbBQMC00", v.job.ward);
  set(f, "qrlbCWH000", v.job.bed);
  set(f, "qrlbBRXM00", v.t().patientName);
  set(f, "qrlbJKFS00", v.methodWithBalance());
  set(f, "qrlbJKDXJE", v.am.capitals);
  set(f, "qrlbJKJE00", QStringLiteral("￥") + v.am.money);
  set(f, "qrlbSFY000", v.s.operatorName);
}

// Fills the QuickRep_vqko page for collections and, through refundVoucher17(), the part of it that
// refunds share. Field names on this page carry the page's suffix.
void voucher17(LayoutForm& f, const Values& v, bool refund) {
  if (v.preview && !refund) set(f, "qrlbYYPJMC_vqko", v.title("住院预缴金收款凭据"));
  set(f, "qrlbCZRQ00_vqko", v.dashDate());
  set(f, "qrlbBQMC00_vqko", v.job.ward);
  set(f, "qrlbMZH000_vqko", v.t().recordNo);
  set(f, "qrlbBRXM00_vqko", v.t().patientName);
  // Collections and refunds have separate reprint flags. While the matching one is "Y", receipt
  // number 1001 prints as "补打:1001".
  const QString& flag = refund ? RefundReprintFlag() : DepositReprintFlag();
  set(f, "qrlbXH0000_vqko", (flag == QLatin1String("Y") ? QStringLiteral("补打:") : QString()) + v.receiptNo());
  set(f, "qrlbSFY000_vqko", v.s.operatorName);
  // Bed, pay method and amount below belong to collections; refundVoucher17() sets its own pay
  // method and amount fields after this returns.
  if (refund) return;
  set(f, "qrlbCWH000_vqko", v.job.bed);
  set(f, "qrlbJKFS00_vqko", v.methodWithBalance());
  set(f, "qrlbJKDXJE_vqko", v.am.capitals + QStringLiteral("(￥") + v.am.money + QStringLiteral(")"));
}

// The one fill that prints the case number, so job.caseNo matters for format "21" alone.
void voucher21(LayoutForm& f, const Values& v) {
  if (v.preview) {
    set(f, "qrlbYYPJMC_xwrb", v.title("住院预缴金收款凭据"));
    set(f, "qrlbPJH000_xwrb", v.t().documentNo);
  }
  set(f, "qrlbCZRQ00_xwrb", v.dashDate());
  set(f, "qrlbXH0000_xwrb", v.receiptNo());
  set(f, "qrlbBQMC00_xwrb", v.job.ward);
  set(f, "qrlbMZH000_xwrb", v.t().recordNo);
  set(f, "qrlbBLH000_xwrb", v.job.caseNo);
  set(f, "qrlbBRXM00_xwrb", v.t().patientName);
  set(f, "qrlbJKFS00_xwrb", v.methodWithBalance());
  set(f, "qrlbJKDXJE_xwrb", v.am.capitals);
  set(f, "qrlbJKJE00_xwrb", QStringLiteral("￥") + v.am.money);
  set(f, "qrlbSFY000_xwrb", v.s.operatorName);
}

void voucher1(LayoutForm& f, const Values& v) {
  // The preview shows the amount exactly as the desk typed it, with the words of the parsed
  // amount. The direct layout prints the amount in the configured money format.
  if (v.preview) {
    set(f, "qrlbYYPJMC", v.title("住院预缴金收款凭据"));
    set(f, "qrlbJKJE00", v.t().amount);
    set(f, "qrlbJKXS00", v.am.capitals);
  } else {
    // The formatted text is parsed back for the words, so words and figures agree after rounding.
    // This needs a money format without grouping commas, because AmountOfText() reads a text with
    // a comma as zero.
    const QString shown = FormatMoney(v.am.a, v.s.moneyFormat);
    set(f, "qrlbJKJE00", shown);
    set(f, "qrlbJKXS00", FormatAmountCapitals(AmountOfText(shown)));
  }
  set(f, "qrlbICKH00", v.cardNo);
  set(f, "qrlbPJH000", v.t().documentNo);
  set(f, "qrlbXH0000", v.receiptNo());
  set(f, "qrlbCZRQ00", v.dashDate());
  set(f, "qrlbBRXM00", v.t().patientName + QStringLiteral("(") + v.job.ward + QStringLiteral(")"));
  set(f, "qrlbMZH000", v.t().inpatientNo);
  set(f, "qrlbJKDW00", v.t().transferUnit);
  set(f, "qrlbKHYH00", v.t().bank);
  set(f, "qrlbZH0000", v.t().accountNo);
  set(f, "qrlbSFY000", v.s.operatorName);
}

void voucher2(LayoutForm& f, const Values& v) {
  // The date comes from the program's clock kept from the server, whereas the other fills use the
  // workstation's. On the direct layout it carries blanks in place of the characters for year and
  // month.
  const QString date = v.s.clock.toString(v.preview ? QStringLiteral("yyyy年 MM月 dd") : QStringLiteral("yyyy   MM     dd"));
  // The sheet has two copies whose field names differ by "_1", so each pass writes one copy:
  // qrlbPJH000 first, then qrlbPJH000_1.
  for (const QString& s : {QString(), QStringLiteral("_1")}) {
    auto put = [&](const char* name, const QString& text) { f.SetValue(QString::fromLatin1(name) + s, text); };
    put("qrlbPJH000", v.t().documentNo);
    put("qrlbXH0000", v.receiptNo());
    put("qrlbCZRQ00", date);
    put("qrlbMZH000", v.t().recordNo);
    put("qrlbJKJE00", picture(v.am.a, QStringLiteral("0.00")) + QStringLiteral("元"));
    put("qrlbJKXS00", v.t().payMethod);
    put("qrlbJKDW00", v.t().transferUnit);
    put("qrlbKHYH00", v.t().bank);
    put("qrlbZH0000", v.t().accountNo);
    put("qrlbSFY000", v.s.operatorName);
  }
  set(f, "qrlbBRXM00", v.t().patientName + QStringLiteral("(") + v.job.ward + QStringLiteral(")"));
  set(f, "qrlbBRXM00_1", v.t().patientName);
}

// Prints the pay method without the balance, whatever the balance parameter says, and joins words
// and figures of the amount in one field.
void voucher3(LayoutForm& f, const Values& v) {
  if (v.preview) {
    set(f, "qrlbYYPJMC", v.title("住院预缴金收款凭据"));
    set(f, "qrlbPJH000", v.t().documentNo);
  }
  set(f, "qrlbCZRQ00", v.dashDate());
  set(f, "qrlbXH0000", v.receiptNo());
  set(f, "qrlbBQMC00", v.job.ward);
  set(f, "qrlbMZH000", v.t().recordNo);
  set(f, "qrlbCWH000", v.job.bed);
  set(f, "qrlbBRXM00", v.t().patientName);
  set(f, "qrlbJKFS00", v.t().payMethod);
  set(f, "qrlbJKDXJE", v.am.capitals + QStringLiteral(" （￥") + v.am.money + QStringLiteral("）"));
  set(f, "qrlbSFY000", v.s.operatorName);
}

// "4": two copies; mark "(收款)" or "(退款)", blanks between words and figures
// on the direct layout.
void twoCopies(LayoutForm& f, const Values& v, const QString& mark, int blanks) {
  if (v.preview) {
    set(f, "qrlbYYPJMC", v.title("预交金收据"));
    set(f, "qrlbYYPJMC01", v.title("预交金收据"));
    set(f, "qrlbPJH000", v.t().documentNo);
  }
  // The direct date is spaced out, as in "2024 05 01", where the preview writes "2024-05-01".
  const QString date = v.day(v.preview ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("yyyy MM dd"));
  // A table and not a computed suffix, because the names do not follow one rule: most go from 00
  // to 01, but qrlbJKDXJE becomes qrlbJKDXJE01. Both rows must keep the order of the struct's
  // members.
  const struct { const char *date, *serial, *ward, *record, *bed, *name, *amount, *cashier; } copies[] = {
      {"qrlbCZRQ00", "qrlbXH0000", "qrlbBQMC00", "qrlbMZH000", "qrlbCWH000", "qrlbBRXM00", "qrlbJKDXJE", "qrlbSFY000"},
      {"qrlbCZRQ01", "qrlbXH0001", "qrlbBQMC01", "qrlbMZH001", "qrlbCWH001", "qrlbBRXM01", "qrlbJKDXJE01", "qrlbSFY001"}};
  bool second = false;
  for (const auto& c : copies) {
    set(f, c.date, date);
    set(f, c.serial, v.receiptNo());
    set(f, c.ward, v.job.ward);
    set(f, c.record, v.t().recordNo);
    set(f, c.bed, v.job.bed);
    set(f, c.name, v.t().patientName);
    set(f, c.cashier, v.s.operatorName);
    // The preview separates words and figures with "￥". The direct layout uses the given number of
    // blanks, 16 for a collection and 8 for a refund, and the second copy's picture ends in one
    // more blank.
    const QString amount = v.preview ? mark + v.am.capitals + QStringLiteral("￥") + v.am.money
                                     : mark + v.am.capitals + QString(blanks, QLatin1Char(' ')) +
                                           picture(v.am.a, second ? QStringLiteral("#.00 ") : kSharp);
    set(f, c.amount, amount);
    second = true;
  }
}

void voucher13(LayoutForm& f, const Values& v) {
  // The title appears in the preview alone. Likewise the characters for year, month and day and
  // the "￥" before the amount are left out on the direct layout.
  if (v.preview) set(f, "qrlbYYPJMC", v.title("住院预缴金收据"));
  set(f, "qrlbCZRQ00", v.day(v.preview ? QStringLiteral("yyyy年MM月dd日") : QStringLiteral("yyyy     MM    dd")));
  set(f, "qrlbXH0000", v.receiptNo());
  set(f, "qrlbBQMC00", v.job.ward);
  set(f, "qrlbMZH000", v.t().recordNo);
  set(f, "qrlbCWH000", v.job.bed);
  set(f, "qrlbBRXM00", v.t().patientName);
  set(f, "qrlbJKDXJE", v.am.capitals);
  set(f, "qrlbJKJE00", v.preview ? QStringLiteral("￥") + v.am.money : v.am.money);
  set(f, "qrlbSFY000", v.s.operatorName);
}

// ---- refunds ----------------------------------------------------------------

// The refund amount in words and figures: "壹佰元整 (￥100.00)".
QString refundAmountText(const Values& v) {
  // The sign is dropped, so "-100" and "100" give the same text. The words come from the formatted
  // figures, which keeps the two in step after rounding; as in voucher1(), the money format must
  // not yield grouping commas.
  const QString m = FormatMoney(v.am.a.abs(), v.s.moneyFormat);
  return FormatAmountCapitals(AmountOfText(m)) + QStringLiteral(" (￥") + m + QStringLiteral(")");
}

// plain is format "12", which blanks the document and receipt numbers here just as it does on the
// collection voucher.
void refundVoucher(LayoutForm& f, const Values& v, bool plain) {
  set(f, "qrlbZFFS00", v.t().payMethod);
  // The document number is needed for the preview only, where runLayout() reads it back for its
  // request.
  if (v.preview) set(f, "qrlbPJH000", plain ? QString() : v.t().documentNo);
  set(f, "qrlbXH0000", plain ? QString() : v.receiptNo());
  set(f, "qrlbCZRQ00", v.dashDate());
  set(f, "qrlbBQMC00", v.job.ward);
  set(f, "qrlbBRXM00", v.t().patientName);
  set(f, "qrlbMZH000", v.t().recordNo);
  set(f, "qrlbJKJE00", refundAmountText(v));
  set(f, "qrlbJKDW00", v.t().transferUnit);
  set(f, "qrlbPJXH_OLD", v.job.originalReceiptNo);
  set(f, "qrlbSFY000", v.s.operatorName);
}

// Lets voucher17() fill the shared fields first and then adds the refund's own. The old receipt
// number stays blank on this page, while refundVoucher() prints it.
void refundVoucher17(LayoutForm& f, const Values& v) {
  voucher17(f, v, true);
  set(f, "qrlbZFFS00_vqko", v.t().payMethod);
  set(f, "qrlbTKJE00_vqko", refundAmountText(v));
  set(f, "qrlbTKDW00_vqko", v.t().transferUnit);
  set(f, "qrlbPJXH_OLD_vqko", QString());
}

// Compares whole codes, so "1" does not match "11". Callers list numeric codes only, which is why
// their toInt() afterwards cannot fail.
bool isOneOf(const QString& code, std::initializer_list<const char*> codes) {
  for (const char* c : codes)
    if (code == QLatin1String(c)) return true;
  return false;
}

// Reads the settings anew for each run, so an overprint uses the settings in force when it is
// started and not those of its preview.
Values valuesOf(const ReceiptJob& job, bool preview) {
  Values v;
  v.job = job;
  v.s = CurrentReceiptSettings();
  v.am = AmountsOf(job.texts.amount);
  v.preview = preview;
  return v;
}

const LayoutRun kVoucher{QStringLiteral("TfrmZYSF_YJJSheet_Preview"), QStringLiteral("TfrmZYSF_YJJSheet_Print"),
                         QStringLiteral("QuickRep1"), QStringLiteral("4")};

// Works on a copy of the layout run, so the shared kVoucher keeps its own page.
LayoutRun on(LayoutRun run, const QString& page) {
  run.page = page;
  return run;
}

// Picks the output for a collection. The branches with a template number must stay ahead of the
// plain ones: "0" with template 1 goes to the stored template, and with template 0 it falls
// through to the voucher.
void runCollection(Database& db, const Values& v) {
  const QString& code = v.s.format;
  const bool preview = v.preview;
  auto layout = [&](const LayoutRun& run, const Fill& fill) { runLayout(db, v, run, fill); };
  if (code == QLatin1String("0") && v.s.templateNo >= 1) {
    const QString no = v.t().receiptNo.trimmed();
    // The receipt number may hold a marker text instead of a number. "查询浏览" at the start raises
    // the audit flag for previews and prints alike; "稽核" anywhere or "补打" at the start raises it
    // for previews only.
    const bool query = no.startsWith(QStringLiteral("查询浏览"));
    if (query || (preview && (no.contains(QStringLiteral("稽核")) || no.startsWith(QStringLiteral("补打")))))
      ReceiptAuditFlag() = QStringLiteral("Y");
    // The first flag is "0" for a preview and "1" for a print; the second is "0" for a collection,
    // and runRefund() passes "1" there.
    PrintYJJReceiptByTemplate(db, v.t().documentNo, preview ? QStringLiteral("0") : QStringLiteral("1"), QStringLiteral("0"));
  } else if (code == QLatin1String("0") || code == QLatin1String("12")) {
    layout(kVoucher, [&](LayoutForm& f) { voucher0(f, v, code == QLatin1String("12")); });
  } else if (code == QLatin1String("17")) {
    layout(on(kVoucher, QStringLiteral("QuickRep_vqko")), [&](LayoutForm& f) { voucher17(f, v, false); });
  } else if (code == QLatin1String("21")) {
    layout(on(kVoucher, QStringLiteral("QuickRep_xwrb")), [&](LayoutForm& f) { voucher21(f, v); });
  } else if (code == QLatin1String("1")) {
    layout({QStringLiteral("TfrmZYSF_PringYJJSheet_KDWH"), QStringLiteral("TfrmZYSF_PrintYJJ_KDWH"), QStringLiteral("QuickRep1"),
            QStringLiteral("4")},
           [&](LayoutForm& f) { voucher1(f, v); });
  } else if (code == QLatin1String("2")) {
    // Preview and direct layout use different page names here, so the page depends on the mode as
    // well.
    LayoutRun run{QStringLiteral("TfrmZYSF_PrintYJJSheet"), QStringLiteral("TfrmZYSF_PrintYJJ00"),
                  preview ? QStringLiteral("QuickRep1") : QStringLiteral("QuickRep_JKD000"), QStringLiteral("4")};
    // Locks the box only when the whole trimmed text is the marker; the audit check above is
    // content with a matching start.
    run.lockOverprintBox = v.receiptNo() == QStringLiteral("查询浏览");
    layout(run, [&](LayoutForm& f) { voucher2(f, v); });
  } else if (code == QLatin1String("3")) {
    layout({QStringLiteral("TfrmZYSF_YJJD003_Preview"), QStringLiteral("TfrmZYSF_YJJD003_Print"), QStringLiteral("QuickRep1"),
            QStringLiteral("4")},
           [&](LayoutForm& f) { voucher3(f, v); });
  } else if (code == QLatin1String("4")) {
    // The kind is kept between runs. A preview sets it before it is read, so its bill kind is "4"
    // here; a direct print leaves it alone, and runLayout() does not use the bill kind then.
    if (preview) YJJD004PreviewKind() = QStringLiteral("4");
    const QString kind = YJJD004PreviewKind() == QLatin1String("4") ? QStringLiteral("4") : QStringLiteral("5");
    layout({QStringLiteral("TfrmZYSF_YJJD004_Preview"), QStringLiteral("TfrmZYSF_YJJD004_Print"), QStringLiteral("QuickRep1"), kind},
           [&](LayoutForm& f) { twoCopies(f, v, QStringLiteral("(收款)"), 16); });
  } else if (code == QLatin1String("13")) {
    layout({QStringLiteral("TfrmZYSF_YJJD005_Preview"), QStringLiteral("TfrmZYSF_YJJD005_Print"), QStringLiteral("QuickRep1"),
            QStringLiteral("4")},
           [&](LayoutForm& f) { voucher13(f, v); });
  } else if (code == QLatin1String("6") && v.s.templateNo >= 1) {
    // Must come before the library branch, whose list also contains "6" and would otherwise take
    // it.
    PrintYJJReceiptByTemplate(db, v.t().documentNo, preview ? QStringLiteral("0") : QStringLiteral("1"), QStringLiteral("0"));
  } else if (isOneOf(code, {"5", "6", "7", "8", "9", "11", "14", "15", "16", "20"})) {
    // The same kind chooses the library's receipt and the order of its thirteen texts, so both
    // calls have to get the same number.
    const int kind = code.toInt();
    CallReceiptLibrary(kind, false, preview, LibraryTexts(kind, false, preview, v.job, v.s, v.cardNo, v.insured));
  } else {
    // Caught in RunCollectionReceipt(), which shows the text with the unknown code to the
    // operator.
    throw std::runtime_error(QStringLiteral("预交金票据格式 ZY_YJJDJGS=\"%1\" 不存在").arg(code).toStdString());
  }
}

// Picks the output for a refund. Unlike a collection, a code without a branch of its own is no
// error: "1", "2", "3", "13", "14", "20" and "21" all print on the refund voucher.
void runRefund(Database& db, const Values& v) {
  const QString& code = v.s.format;
  const bool preview = v.preview;
  // The last value marks the run as a refund, which selects the refund margins and makes the
  // overprint return through RunRefundReceipt().
  LayoutRun voucher{QStringLiteral("TfrmZYSF_PrintYJJTKSheet"), QStringLiteral("TfrmZYSF_PrintYJJSheet_TK"),
                    QStringLiteral("QuickRepYJJTK"), QStringLiteral("5"), true};
  auto layout = [&](const LayoutRun& run, const Fill& fill) { runLayout(db, v, run, fill); };
  if (code == QLatin1String("0") && v.s.refundTemplateNo >= 1) {
    PrintYJJReceiptByTemplate(db, v.t().documentNo, preview ? QStringLiteral("0") : QStringLiteral("1"), QStringLiteral("1"));
  } else if (code == QLatin1String("4")) {
    // The two-copy layout is shared with collections, so a refund preview stores "5" to replace a
    // "4" left by an earlier collection preview.
    if (preview) YJJD004PreviewKind() = QStringLiteral("5");
    const QString kind = YJJD004PreviewKind() == QLatin1String("4") ? QStringLiteral("4") : QStringLiteral("5");
    layout({QStringLiteral("TfrmZYSF_YJJD004_Preview"), QStringLiteral("TfrmZYSF_YJJD004_Print"), QStringLiteral("QuickRep1"), kind,
            true},
           [&](LayoutForm& f) { twoCopies(f, v, QStringLiteral("(退款)"), 8); });
  } else if (isOneOf(code, {"5", "6", "7", "8", "9", "11", "15", "16"})) {
    const int kind = code.toInt();
    CallReceiptLibrary(kind, true, preview, LibraryTexts(kind, true, preview, v.job, v.s, v.cardNo, v.insured));
  } else if (code == QLatin1String("17")) {
    layout(on(voucher, QStringLiteral("QuickRep_vqko")), [&](LayoutForm& f) { refundVoucher17(f, v); });
  } else {
    // The refund voucher also serves "0" without a refund template number and "12" in its plain
    // form.
    layout(voucher, [&](LayoutForm& f) { refundVoucher(f, v, code == QLatin1String("12")); });
  }
}

}  // namespace

Money AmountOfText(const QString& text) {
  const QString t = text.trimmed();
  // A number as the desk typed it; grouping commas make no number.
  if (t.contains(QLatin1Char(','))) return Money();
  // A text that does not parse becomes zero and raises no error. Callers that must tell blank from
  // zero test the text themselves, as hasBalance() and RunRefundReceipt() do.
  return Money::parse(t).value_or(Money());
}

// Words and figures come from a single parse, so they describe the same amount. The figures keep
// the sign of a negative amount; the words do not show it.
ReceiptAmounts AmountsOf(const QString& amountText) {
  ReceiptAmounts r;
  r.a = AmountOfText(amountText);
  r.capitals = FormatAmountCapitals(r.a);
  r.money = picture(r.a, kSharp);
  return r;
}

namespace {

// A receipt printed straight away goes to the printer of the other papers and
// counts as printed once the page reached it; a preview prints nothing yet
// (its overprint comes back here to print).
void printOrPreview(Database& db, const Values& v, const std::function<void()>& run) {
  if (v.preview) {
    run();
    return;
  }
  PrintWithRolePrinter(Session().OtherPrinter, run);
  // Goes by document number; if that text is no whole number, MarkReceiptPrinted() returns without
  // writing.
  MarkReceiptPrinted(db, v.t().documentNo);
}

}  // namespace

void RunCollectionReceipt(Database& db, const ReceiptJob& job, bool preview) {
  Values v = valuesOf(job, preview);
  // The lookups sit inside the try as well, so a failing query is reported the same way as a
  // failing print.
  try {
    v.cardNo = FindCardNo(db, job.texts.recordNo);
    v.insured = FindInsuredMarker(db, job.texts.stayId, job.texts.recordNo);
    printOrPreview(db, v, [&] { runCollection(db, v); });
  } catch (const std::exception& e) {
    // runCollection() may have raised the audit flag for a format "0" template before the failure,
    // so it is put back to "N". After a success it keeps its value.
    if (v.s.format == QLatin1String("0")) ReceiptAuditFlag() = QStringLiteral("N");
    // The exception texts were made with toStdString(), which writes UTF-8, so they are read back
    // as UTF-8 to keep the Chinese intact.
    ShowReceiptPrintFailure(QString::fromUtf8(e.what()));
  }
}

void RunRefundReceipt(Database& db, const ReceiptJob& job, bool preview) {
  Values v = valuesOf(job, preview);
  try {
    v.cardNo = FindCardNo(db, job.texts.recordNo);
    // A blank amount ends the refund quietly, with neither print nor message. An amount of "0" is
    // not blank and goes on.
    if (job.texts.amount.trimmed().isEmpty()) return;
    printOrPreview(db, v, [&] { runRefund(db, v); });
  } catch (const std::exception& e) {
    ShowReceiptPrintFailure(QString::fromUtf8(e.what()));
  }
}

// ---- the receipt library's texts ------------------------------------------------

QStringList LibraryTexts(int kind, bool refund, bool preview, const ReceiptJob& job, const ReceiptSettings& s,
                         const QString& cardNo, const QString& insuredMarker) {
  const DepositReceiptTexts& t = job.texts;
  const ReceiptAmounts am = AmountsOf(t.amount);
  const bool hasBalance = !t.balance.trimmed().isEmpty();
  const QString balanceMoney = picture(AmountOfText(t.balance), kSharp);
  const QString balanceText = QStringLiteral("结存数：(￥") + balanceMoney + QStringLiteral(")");
  // The words come from the job's amount, the figures from the argument. That lets a refund flip
  // the sign of the figures: for "-100" the caller passes 100 and the words stay as they are.
  auto capMoney = [&](const Money& m) { return am.capitals + QStringLiteral("(￥") + picture(m, kSharp) + QStringLiteral(" )"); };
  // Drops the whole text when there is no balance, including anything joined to it such as the
  // document number in kinds 6 and 14.
  auto withBalance = [&](const QString& text) { return hasBalance ? text : QString(); };
  auto day = [&](const char* format) { return s.today.toString(QString::fromLatin1(format)); };
  const QString date = day("yyyy-MM-dd");
  const QString dateTime = day("yyyy-MM-dd HH:mm");
  const QString date8 = s.today.toString(QStringLiteral("yyyy年 MM月dd日"));
  const QString opLogin = s.operatorName + QStringLiteral("/") + s.loginUser;
  const QString joint = preview ? QStringLiteral("    ") : QStringLiteral("   ");
  const QString rno = t.receiptNo.trimmed();
  const QString top = QString::number(s.top), left = QString::number(s.left);

  // Positions count from 1 to 13 as the library numbers them, and those a kind does not set stay
  // empty. The list keeps its length of 13 for each kind.
  QStringList x(13);
  auto put = [&](int position, const QString& text) { x[position - 1] = text; };
  switch (kind) {
    case 5:
      put(3, date);
      put(4, opLogin);
      put(5, t.recordNo);
      put(6, t.patientName);
      put(7, capMoney(refund ? -am.a : am.a));
      put(8, withBalance(balanceText));
      put(9, QStringLiteral("病  区:  ") + job.ward);
      break;
    case 6:
      // A refund of this kind prints the date without the time and the balance without the
      // document number.
      put(3, refund ? date : dateTime);
      put(4, opLogin);
      put(5, t.recordNo);
      put(6, t.patientName);
      put(7, capMoney(refund ? -am.a : am.a));
      put(8, withBalance(refund ? balanceText : balanceText + joint + QStringLiteral("流水号:") + t.documentNo));
      break;
    case 7:
      put(3, day("yyyy   MM   dd   "));
      put(4, s.operatorName);
      put(5, t.recordNo);
      put(6, t.patientName);
      put(7, capMoney(am.a));
      put(8, job.ward);
      put(9, job.bed);
      put(10, t.payMethod);
      put(11, t.transferUnit);
      put(12, t.bank);
      put(13, t.accountNo);
      break;
    case 8:
      put(1, s.hospitalName + QStringLiteral("预交金收据"));
      // The badge appears only on a collection printed directly; a preview or a refund leaves the
      // position empty.
      put(2, preview || refund ? QString() : s.operatorBadge);
      put(3, date8);
      put(5, t.recordNo);
      put(6, t.patientName);
      put(7, capMoney(am.a));
      put(8, QStringLiteral("收款员：") + s.operatorName + QStringLiteral("/") + s.operatorBadge);
      // Kind 8 prints the balance line unconditionally, so a blank balance shows as a zero amount.
      put(9, balanceText);
      break;
    case 9:
      put(3, day("yyyy    MM    dd"));
      put(4, s.operatorBadge);
      put(5, t.recordNo);
      put(6, t.patientName);
      // Three captions: collection, previewed refund and printed refund. The two refund captions
      // differ only in their blanks, one of which is full-width in the printed one.
      put(8, (!refund ? QStringLiteral("现金   ￥")
                      : preview ? QStringLiteral("现金 (退)   ￥")
                                : QStringLiteral("现金 (退)  　￥")) +
                 am.money + QStringLiteral("元"));
      put(9, am.capitals);
      put(10, t.documentNo);
      if (!refund) {
        put(12, QStringLiteral("ZY"));
        put(13, s.topLeftText);
      }
      break;
    case 11:
      put(1, t.bank);
      put(2, t.accountNo);
      put(3, date8);
      put(4, s.operatorName);
      put(5, t.recordNo);
      put(6, t.patientName);
      put(7, QStringLiteral("￥") + am.money + QStringLiteral("元"));
      put(8, am.capitals);
      put(9, t.transferUnit);
      // A refund establishes no receipt count of its own.
      put(10, refund ? QString() : job.receiptCount + QStringLiteral(" 次"));
      // Of all kinds only 11 carries the card number, which is empty when the patient has no card.
      put(11, cardNo);
      put(12, job.bed);
      break;
    case 14:
      put(1, s.hospitalName + QStringLiteral("住院预交金收据"));
      put(2, QStringLiteral("注：此据病人出院结算用，切勿丢失。(不做报销凭证)"));
      put(3, dateTime);
      put(4, opLogin);
      put(5, t.recordNo);
      put(6, t.patientName);
      put(7, capMoney(am.a));
      put(8, withBalance(balanceText + joint + QStringLiteral("单据号:") + t.documentNo));
      put(10, withBalance(QStringLiteral("票据序号:") + t.receiptNo));
      break;
    case 15:
      put(3, dateTime);
      put(4, opLogin);
      put(5, t.recordNo);
      put(6, t.patientName);
      put(7, am.money);
      put(8, am.capitals);
      put(9, withBalance(QStringLiteral("结存数：") + balanceMoney));
      put(10, rno);
      put(11, top + QStringLiteral(",") + left);
      // Both margins share one position here: the defaults give "10,10". Kind 20 sends them
      // separately in positions 12 and 13.
      break;
    case 16:
      put(3, day("yyyyMMdd"));
      put(4, opLogin);
      put(5, t.recordNo);
      put(6, t.patientName);
      put(7, am.money);
      put(8, am.capitals);
      put(9, job.ward);
      put(10, rno);
      break;
    case 20:
      put(1, s.hospitalName + QStringLiteral("住院预交金收据"));
      put(3, day("yyyyMMdd"));
      put(4, opLogin);
      // The marker is either "(医保)" or empty; the blank before it is written in both cases.
      put(5, QStringLiteral("住院号:") + t.recordNo + QStringLiteral(" ") + insuredMarker);
      put(6, t.patientName);
      put(7, am.money);
      put(8, am.capitals);
      put(9, job.ward);
      put(10, QStringLiteral("单据号:") + rno);
      put(11, job.bed);
      put(12, top);
      put(13, left);
      break;
    default:
      // A new kind needs a case here as well as its code in the lists of runCollection() or
      // runRefund(); otherwise the operator gets this message instead of a receipt.
      throw std::invalid_argument("no receipt library kind " + std::to_string(kind));
  }
  return x;
}

}  // namespace his::printing
