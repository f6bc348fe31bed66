/*
 * Prints and previews the invoice of an inpatient settlement, together with the papers that go
 * with it: a second receipt, a certificate, a blank-paper invoice, refund notices and slips.
 * PrintJSFPAtDesk loops over PrintJSFP, which picks a route from InvoicePrintSettings and then
 * runs the follow-on documents. PreviewJSFP and PrintJSFPDirect choose the layout by ZY_FPGE00,
 * and fill functions write database values into the fields of a layout form. The stock flag
 * separates pre-printed paper from a full preview, and a preview hands its window a routine that
 * prints the same bill on the stock. Refusals are shown where they arise and give an empty failure
 * text, so a non-empty return value means that a layout or a print failed.
 */
#include "printing/settlement_invoice_print.h"

#include <QSqlQuery>
#include <optional>

#include "core/base/text_helpers.h"
#include "core/session/invoice_texts.h"
#include "printing/invoice_checks.h"
#include <QDate>
#include <QDateTime>
#include <array>

#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "printing/invoice_layouts.h"
#include "printing/query_data_set.h"
#include "core/db/stored_proc.h"
#include "core/db/transaction_guard.h"
#include <QFileInfo>
#include "printing/preview_state.h"
#include "printing/printer_roles_service.h"

namespace his::printing {

namespace {

// Serves both as the picture handed to FormatMoneyPicture and as the finished text of a zero
// amount. Several places below compare against it or write it straight into a field, so changing
// it changes those tests too.
const QString kPicture = QStringLiteral("0.00");

// The stand-in until the invoicing system is connected: nothing is issued.
class UnconnectedInvoicingSystem : public InvoicingSystem {
 public:
  // The empty number is harmless here because IssueKPInvoice below ignores its arguments and just
  // shows a message.
  QString GetKPCurrentNumber(const QString&) override { return QString(); }
  void IssueKPInvoice(const QString&, const QString&, int, qint64) override {
    ShowCaptionedBox(QStringLiteral("操作失败"), QStringLiteral("开票系统未连接,转入开票终止!"), BoxError);
  }
};

// The pointer is a function-local static, created on first use, so it does not depend on the
// initialization order of other globals. It comes back by reference so that SetInvoicingSystem can
// assign to it; until then it is null, and CurrentInvoicingSystem covers that case.
std::shared_ptr<InvoicingSystem>& invoicingSystem() {
  static std::shared_ptr<InvoicingSystem> s;
  return s;
}

// An amount in its shortest decimal form (12.5, not 12.50).
QString shortest(const Money& m) {
  // Zeros are cut only behind a decimal point. From 12.5000 the loop leaves 12.5, and from
  // 300.0000 it leaves "300." whose point then goes as well. Without the test for a point, a plain
  // 300 would shrink to 3.
  QString t = m.toString(4);
  if (t.contains(QLatin1Char('.'))) {
    while (t.endsWith(QLatin1Char('0'))) t.chop(1);
    if (t.endsWith(QLatin1Char('.'))) t.chop(1);
  }
  return t;
}

// Creates a layout; a layout that cannot be read is shown and its text
// comes back in *failure.
template <class Form, class... Args>
std::unique_ptr<Form> openLayout(QString* failure, Args&&... args) {
  // Just LayoutError is turned into a null form; another exception from the constructor passes on
  // to the caller. The caller must pass a valid failure pointer and test the returned form before
  // using it.
  try {
    return std::make_unique<Form>(std::forward<Args>(args)...);
  } catch (const LayoutError& e) {
    ShowLayoutError(e);
    *failure = e.text();
    return nullptr;
  }
}

// The invoice page of the standard layouts. On the stock only the values
// print: no audit marks, registration or voided note, the deposit cells
// start at "0.00", the amounts to collect are written short after their
// mark, and the stock carries the account caption unless it is the billed
// amount's.
void fillInvoicePage(LayoutForm& f, const SettlementInvoice& inv, qint64 settlement, bool stock) {
  // The clearing has to come before the SetValue calls, since it would otherwise wipe what they
  // wrote. Callers that want to replace a value, such as PreviewFPCertificate, must do so after
  // this function.
  f.ClearValues();
  f.SetValue(QStringLiteral("qrlbFPXH00"), inv.numberLeft);
  f.SetValue(QStringLiteral("qrlbFPXH01"), inv.numberRight);
  // These fields get a value in the preview alone. On the stock they are skipped, so they keep the
  // state that ClearValues gave them.
  if (!stock) {
    f.SetValue(QStringLiteral("qrlbJI"), inv.auditMarks[0]);
    f.SetValue(QStringLiteral("qrlbHE"), inv.auditMarks[1]);
    f.SetValue(QStringLiteral("qrlbLIAN"), inv.auditMarks[2]);
    f.SetValue(QStringLiteral("QRLabel80"), inv.voidedNote);
    f.SetValue(QStringLiteral("QRLabel29"), inv.registration);
  }
  f.SetValue(QStringLiteral("qrlbJSRQ00"), inv.period);
  f.SetValue(QStringLiteral("qrlbName"), inv.name);
  f.SetValue(QStringLiteral("qrlbZYH"), inv.inpatientNo);
  // A settlement without a serial shows its own settlement number instead, so the field is filled
  // either way.
  f.SetValue(QStringLiteral("qrlbFPH"), inv.serial.isEmpty() ? QString::number(settlement) : inv.serial);
  f.SetValue(QStringLiteral("qrlbbxh"), inv.insuranceNo);
  f.SetValue(QStringLiteral("qrlbKB"), inv.ward);
  f.SetValue(QStringLiteral("qrlbybye"), inv.balanceLine);
  f.SetValue(QStringLiteral("qrlbYear"), inv.year);
  f.SetValue(QStringLiteral("qrlbY"), inv.month);
  f.SetValue(QStringLiteral("qrlbR"), inv.day);
  f.SetValue(QStringLiteral("qrlbSFY"), inv.cashier);

  // Starts from the texts the build produced and rewrites them for the stock if the amount is not
  // zero. An amount of 12.50 becomes the mark followed by 12.5; a zero amount keeps the built
  // text, and if that is empty the deposit loop below turns it into "0.00".
  QString cashCollect = inv.cashToCollect, transferCollect = inv.transferToCollect;
  if (stock) {
    if (!inv.cashCollect.isZero()) cashCollect = inv.collectMark + shortest(inv.cashCollect);
    if (!inv.transferCollect.isZero()) transferCollect = inv.collectMark + shortest(inv.transferCollect);
  }
  const std::pair<const char*, QString> deposits[] = {
      {"qrlbYSXJ00", inv.cashReceived},     {"qrlbYBXJ00", cashCollect},     {"qrlbYTXJ00", inv.cashRefund},
      {"qrlbYSZZ00", inv.transferReceived}, {"qrlbYBZZ00", transferCollect}, {"qrlbYTZZ00", inv.transferRefund}};
  // An empty deposit text becomes "0.00" on the stock but stays empty in the preview. The amounts
  // to collect must be settled before the table above is built, because it copies them.
  for (const auto& [field, value] : deposits)
    f.SetValue(QString::fromLatin1(field), stock && value.isEmpty() ? kPicture : value);

  f.SetValue(QStringLiteral("qrlbTCJJZF"), inv.fundCell);
  // The billed case is recognised by the wording of the caption itself. If the text set when the
  // invoice is built changes, this comparison must change with it, or the stock loses the caption.
  const bool billed = inv.accountCaption == QStringLiteral("记帐金额:");
  f.SetValue(QStringLiteral("QRLabel32"), stock && !billed ? QString() : inv.accountCaption);
  f.SetValue(QStringLiteral("qrlbGGZHZF"), inv.accountCell);
  f.SetValue(QStringLiteral("qrlbSBTCJJ"), inv.insuranceLine);
  f.SetValue(QStringLiteral("qrlbGRXJZF"), inv.selfPay);
  f.SetValue(QStringLiteral("qrlbHJJE"), inv.totalFigures);
  f.SetValue(QStringLiteral("qrlbHJDXJE"), inv.totalCapitals);
  // Slots count from 0 and layout fields from 1, so itemSlots[0] goes to qrlbFeeItem_1. The second
  // bound stops at kInvoiceSlots even if the build returned more entries.
  for (size_t i = 0; i < inv.itemSlots.size() && i < size_t(kInvoiceSlots); ++i) {
    f.SetValue(QStringLiteral("qrlbFeeItem_%1").arg(i + 1), inv.itemSlots[i].name);
    f.SetValue(QStringLiteral("qrlbFeeMoney_%1").arg(i + 1), inv.itemSlots[i].amountText);
  }
}

// The second receipt, every value into both copies; the stock carries the
// date's words.
void fillSecondReceipt(LayoutForm& f, const SettlementInvoice& inv, bool stock) {
  // Reads the optional without a test, so a caller must first check that inv.secondReceipt is set,
  // as previewOn and printOn do.
  const SecondReceipt& r = *inv.secondReceipt;
  // On the stock the parts are spaced out to fall between pre-printed words: 2024, 05 and 09 give
  // "2024   05   09". The stock date comes from the invoice and not from r.date, which
  // adjustForVariant empties.
  const QString date = stock ? inv.year + QStringLiteral("   ") + inv.month + QStringLiteral("   ") + inv.day : r.date;
  const std::pair<std::pair<const char*, const char*>, QString> values[] = {
      {{"dyrq01", "dyrq02"}, date},
      {{"hsxm1", "hsxm2"}, r.name},
      {{"hszyh0", "hszyh01"}, r.inpatientNo},
      {{"hsskr", "hsskr1"}, r.cashier},
      {{"hsxm00", "hsxm10"}, r.item1Name},
      {{"hsxmje00", "hsxmje10"}, r.item1Amount},
      {{"hsxm01", "hsxm11"}, r.item2Name},
      {{"hsxmje01", "hsxmje11"}, r.item2Amount},
      {{"hshjje01", "hshjje02"}, r.sumCapitals},
      {{"hshjje11", "hshjje12"}, r.sumFigures},
      {{"hsbf01", "hsbf02"}, r.ward},
      {{"hscw01", "hscw02"}, r.bed},
      {{"hsyjhj", "hsyjhj01"}, r.depositsText},
      {{"hsyjxj", "hsyjxj01"}, r.cashToCollect},
      {{"hsyt00", "hsyt01"}, r.refund},
  };
  // Each table row names the same value's field in the upper and lower element of the pair, so a
  // new value needs both names to appear on both copies.
  for (const auto& [fields, value] : values) {
    f.SetValue(QString::fromLatin1(fields.first), value);
    f.SetValue(QString::fromLatin1(fields.second), value);
  }
}

// The preview window's "套打(&T)": the same invoice on the stock, on the
// serial it was previewed with, only the bill that window shows.
OverprintRoutine overprintOf(Database& db, const InvoicePrintSettings& settings, const QString& numberText,
                             qint64 settlement) {
  // Settings, number and settlement are copied into the routine because it runs later, from the
  // preview window. The database is held by reference and must outlive that window.
  return [&db, settings, numberText, settlement](const PreviewBill& bill) {
    // Kind "6" is the second receipt and other kinds mean the invoice. Because the part is named
    // explicitly, printOn does not consult the paper kind, and the paper argument can be 0.
    const DirectPrintPart part =
        bill.kind == QLatin1String("6") ? DirectPrintPart::SecondReceipt : DirectPrintPart::Invoice;
    // A database error ends in a message here and does not leave the routine, which is called from
    // the preview window and not from the code that opened it.
    try {
      PrintJSFPDirect(db, settings, numberText, settlement, 0, part);
    } catch (const DbError& e) {
      ShowDbError(QStringLiteral("打印住院发票"), QStringLiteral("发票打印失败!"), e.text());
    }
  };
}

// Decides whether PrintJSFP looks for a set of split invoices. The value "-1" switches this off
// for every category; otherwise the trimmed fee category must be found in the configured list.
bool splitSetDue(const InvoicePrintSettings& s, const QString& feeCategory) {
  const QString list = s.ZY_KZMZFBBRCFFP.trimmed();
  return list != QLatin1String("-1") && ListHolds(list, feeCategory.trimmed());
}

// The hospital variant's invoice: the number always on the left, the
// account balance for every insured stay, the settlement's own date and
// cashier, no marks, and the medical total as it stands.
InvoiceSettings variantSettings(const InvoiceSettings& is) {
  // Works on a copy, so the session's settings stay as they are for the other layouts. SF_SFCFFP
  // is left alone, and adjustForVariant later reads it from this copy to choose the medical total.
  InvoiceSettings v = is;
  v.ZY_FPXHSFXSZYSJ = QStringLiteral("N");
  v.ZY_XNHBRSFXSYBZHJE = QStringLiteral("N");
  v.ZY_FPRQDYSFXSDYRQ = QStringLiteral("N");
  v.ZY_FPTHBJXX.clear();
  v.SF_SFSYSFXMZMYHJM = QStringLiteral("N");
  v.hospitalId.clear();
  return v;
}

// Runs after the build and overwrites its results. The total is replaced in three forms, as
// amount, figures and capitals, and these must stay in step.
void adjustForVariant(Database& db, const InvoiceSettings& is, SettlementInvoice& inv, qint64 settlement) {
  inv.ward = QStringLiteral("眼科");
  const Money total = MedicalTotal(db, settlement, is.SF_SFCFFP == QLatin1String("Y"));
  inv.total = total;
  inv.totalFigures = FormatMoneyPicture(total, kPicture);
  // The capitals are made from the absolute amount, so the sign survives only in the refund note
  // added below. A total of -80 gives the words for 80 followed by the note, and a zero total gets
  // the note too because the test is "below fromUnits(1)".
  inv.totalCapitals = FormatAmountCapitals(total.abs());
  if (total < Money::fromUnits(1)) inv.totalCapitals += QStringLiteral("(退款)");
  // Index 16 is slot 17. The access relies on slot17Widened being set only when the build filled
  // at least 17 slots.
  if (inv.slot17Widened) inv.itemSlots[16].amountText.clear();
  if (inv.secondReceipt) {
    // The emptied date shows in the preview. On the stock fillSecondReceipt puts the date together
    // from the invoice's year, month and day, so it is still printed there.
    inv.secondReceipt->date.clear();
    inv.secondReceipt->depositsText = kPicture;
  }
}

// The invoice as the chosen layout says it, or the refusal already shown.
std::optional<SettlementInvoice> buildFor(Database& db, const InvoicePrintSettings& s, bool variant, bool stock,
                                          const QString& numberText, qint64 settlement, qint64 paper) {
  // A copy is needed even for the standard layout, since pinyinSite may be cleared below and the
  // shared settings must not change.
  InvoiceSettings is = variant ? variantSettings(s.templ.invoice) : s.templ.invoice;
  // The stock's cashier field knows the badge site only.
  if (stock) is.pinyinSite.clear();
  InvoiceBuild b = BuildSettlementInvoice(db, is, numberText, settlement, paper);
  if (b.refusal) {
    // A refusal with the question icon keeps its own text. The others are reworded by case: the
    // stock has one sentence, the variant's preview another, and the standard preview keeps the
    // built text.
    InvoiceRefusal r = *b.refusal;
    if (!r.questionIcon)
      r.text = stock ? QStringLiteral("查找不到打印的收费项目，系统自动不打印发票！")
                     : variant ? QStringLiteral("查找不到打印的收费目项，发票不打印！") : r.text;
    ShowInvoiceRefusal(r);
    return std::nullopt;
  }
  // Past the refusal test b.invoice is taken to be set: the build must deliver either a refusal or
  // an invoice. The adjustment gets the variant's own settings, not the session's.
  if (variant) adjustForVariant(db, is, *b.invoice, settlement);
  return std::move(*b.invoice);
}

// Shared preview path of the standard and variant layouts. It opens the layout, builds the
// invoice, fills the page and shows the bills that the paper asks for. The failure text is not
// passed on, because openLayout has already shown it.
template <class PreviewForm>
void previewOn(Database& db, const InvoicePrintSettings& settings, bool variant, const QString& numberText,
               qint64 settlement, qint64 paper) {
  PrintWithRolePrinter(settings.templ.invoicePrinter, [&] {
    QString failure;
    auto form = openLayout<PreviewForm>(&failure);
    if (!form) return;
    const std::optional<SettlementInvoice> inv = buildFor(db, settings, variant, false, numberText, settlement, paper);
    if (!inv) return;
    // The form holds the settlement number as a double, which represents whole numbers exactly up
    // to 2 to the power of 53.
    form->FPJZDH00 = double(settlement);
    form->ApplyInvoicePage();
    // The routine is set before the preview opens, since the preview call is what puts the window
    // with its overprint choice on the screen.
    form->SetOverprintRoutine(overprintOf(db, settings, numberText, settlement));
    fillInvoicePage(*form, *inv, settlement, false);
    // Paper 0 means no particular paper, so both bills are shown. With a given paper its kind
    // decides: 3 shows the invoice alone, 10 the second receipt alone.
    if (paper == 0 || inv->paperKind == 3) form->QuickRep1Preview();
    if (inv->secondReceipt && (paper == 0 || inv->paperKind == 10)) {
      // With this parameter at "Y" the second receipt takes a separate route through
      // PrintHSFReceipt instead of the form's second page. The variant layout keeps to its own
      // page whatever the parameter says.
      if (!variant && settings.ZY_HSFPJGS.trimmed() == QLatin1String("Y")) {
        PrintHSFReceipt(HSFReceiptOf(*inv), true);
      } else {
        fillSecondReceipt(*form, *inv, false);
        form->QuickRep2Preview();
      }
    }
  });
}

// Counterpart of previewOn for the stock. The invoice is built first and the layout opened only if
// a page is due. The result is written through references, so it is complete once
// PrintWithRolePrinter has run the lambda. A refusal returns an empty text and leaves *printed
// untouched.
template <class PrintForm>
QString printOn(Database& db, const InvoicePrintSettings& settings, bool variant, const QString& numberText,
                qint64 settlement, qint64 paper, DirectPrintPart part, bool* printed) {
  QString failure;
  PrintWithRolePrinter(settings.templ.invoicePrinter, [&] {
    const std::optional<SettlementInvoice> inv = buildFor(db, settings, variant, true, numberText, settlement, paper);
    if (!inv) return;
    // ByPaper follows the same rule as the preview: paper 0 prints both bills, kind 3 the invoice,
    // kind 10 the receipt. A part named by the caller wins over the paper kind, so Invoice prints
    // the invoice even for a paper of kind 10.
    const bool invoiceDue = part == DirectPrintPart::ByPaper ? paper == 0 || inv->paperKind == 3
                                                             : part == DirectPrintPart::Invoice;
    const bool receiptDue = inv->secondReceipt && (part == DirectPrintPart::ByPaper
                                                       ? paper == 0 || inv->paperKind == 10
                                                       : part == DirectPrintPart::SecondReceipt);
    if (!invoiceDue && !receiptDue) return;
    auto form = openLayout<PrintForm>(&failure);
    if (!form) return;
    form->FPJZDH00 = double(settlement);
    form->ApplyInvoicePage();
    fillInvoicePage(*form, *inv, settlement, true);
    if (invoiceDue) failure = form->Print(QStringLiteral("QuickRepZYFP"), Face::Overprint);
    // The receipt goes out only if the invoice before it did not fail; otherwise a reprint would
    // produce the receipt twice. The fill waits until here because it touches the receipt's page
    // alone.
    if (failure.isEmpty() && receiptDue) {
      fillSecondReceipt(*form, *inv, true);
      failure = form->Print(QStringLiteral("QuickRep2"), Face::Overprint);
    }
    // Set only after the due pages were attempted, and true only if none failed. PrintJSFP uses
    // this to decide whether the paper counts as printed.
    if (printed) *printed = failure.isEmpty();
  });
  return failure;
}

// --- the insurance-split layout -------------------------------------------

// The fixed slot of an invoice item code on the insurance-split invoice;
// every other code goes into slot 15.
int splitSlotOf(int code) {
  // The pairs are item code and slot: code 17 goes to slot 1, code 6 to slot 2. Codes 4 and 14 are
  // not listed and land in slot 15, as does a code that is not a number, which toInt turns into 0.
  // No code leads to slot 12.
  static const std::pair<int, int> kSlots[] = {{17, 1}, {6, 2},  {11, 3},  {1, 4},  {7, 5},  {12, 6}, {2, 7},
                                               {8, 8},  {13, 9}, {3, 10}, {9, 11}, {5, 13}, {10, 14}};
  for (const auto& [c, slot] : kSlots)
    if (c == code) return slot;
  return 15;
}

// The first and last day of the stay's charges, else of the stay up to the
// settlement.
std::pair<QString, QString> splitPeriod(Database& db, qint64 settlement) {
  // Both queries use aggregates without grouping, so each returns one row even when nothing
  // matches, with nulls in it. That is why the fallback is chosen by empty texts and not by a
  // failing next().
  const Binds b{{QStringLiteral(":lvJZDH00"), settlement}};
  QSqlQuery q = db.select(QStringLiteral("select min(X.RYRQ00), max(F.CZRQ00) from ZY_BRFY00 F, ZY_BRXXB0 X "
                                         "where X.ZYID00 = F.ZYID00 and F.JZDH00 = :lvJZDH00"),
                          b);
  QString k, j;
  if (q.next()) k = q.value(0).toString().trimmed(), j = q.value(1).toString().trimmed();
  // The fallback runs only when both dates are missing. If just one is there, the pair is returned
  // as it is and the other half stays empty.
  if (k.isEmpty() && j.isEmpty()) {
    QSqlQuery s = db.select(QStringLiteral("select min(B.RYRQ00), max(A.JZRQ00) from ZY_JZB000 A, ZY_BRXXB0 B "
                                           "where A.ZYID00 = B.ZYID00 and A.JZDH00 = :lvJZDH00"),
                            b);
    if (s.next()) k = s.value(0).toString().trimmed(), j = s.value(1).toString().trimmed();
  }
  return {k, j};
}

// Fills the insurance-split invoice; false after the refusal was shown.
bool fillInsuranceSplit(Database& db, LayoutForm& f, const InvoicePrintSettings& s, const QString& numberText,
                        const QString& mode, qint64 settlement, bool stock) {
  // Shared by the preview, the stock print and the certificate. The form is cleared first, so
  // after a false return it may hold no values or just a part of them and must not be shown.
  f.ClearValues();
  QSqlQuery r = db.select(QStringLiteral("select * from VW_ZY_FP0000 where JZDH00 = :lvJZDH00"),
                          {{QStringLiteral(":lvJZDH00"), settlement}});
  if (!r.next()) {
    if (stock)
      ShowCaptionedBox(QStringLiteral("发票提示"), QStringLiteral("系统查找不到满足条件的发票的信息!"), BoxInfo);
    else
      ShowInvoiceRefusal({QStringLiteral("系统查找不到满足条件的发票信息!"), true});
    return false;
  }
  // These helpers read columns by name from the current row of r through a reference. The query
  // must stay on this row until the function ends, so do not step it further.
  const auto m = [&r](const char* column) { return Money::fromVariant(r.value(QString::fromLatin1(column))); };
  const auto t = [&r](const char* column) { return r.value(QString::fromLatin1(column)).toString().trimmed(); };
  const auto fmt = [](const Money& v) { return FormatMoneyPicture(v, kPicture); };
  const Money total = m("BRZJE0");
  // A zero total stops the preview but not the stock print, which goes on with "0.00".
  if (!stock && total.isZero()) {
    ShowInvoiceRefusal({QStringLiteral("发票的合计金额为零,系统自动不打印该发票!"), true});
    return false;
  }
  // Sixteen entries let the slot numbers 1 to 15 be used directly as indexes; entry 0 stays
  // unused.
  std::array<Money, 16> slotAmounts{};
  std::array<bool, 16> used{};
  QSqlQuery l = db.select(QStringLiteral("select XMBH00, XMJE00 from ZY_JZMX00 where JZDH00 = :lvJZDH00"),
                          {{QStringLiteral(":lvJZDH00"), settlement}});
  bool anyLine = false;
  // Slot 15 is printed even when no line falls into it, and then reads "0.00". The other slots
  // stay blank unless a line uses them.
  used[15] = true;
  while (l.next()) {
    anyLine = true;
    const int slot = splitSlotOf(l.value(0).toString().trimmed().toInt());
    const Money amount = Money::fromVariant(l.value(1));
    // Slot 15 gathers several codes, so its amounts are added: codes 4 and 14 with 10 and 5 give
    // 15.00. Each other slot belongs to a single code and takes that code's amount directly.
    if (slot == 15)
      slotAmounts[15] += amount;
    else
      slotAmounts[size_t(slot)] = amount, used[size_t(slot)] = true;
  }
  // Having rows is tested apart from the amounts, so a settlement whose lines are all zero still
  // passes.
  if (!anyLine) {
    ShowInvoiceRefusal({QStringLiteral("应用程序查找不到打印的收费项目，发票打印失败！"), false});
    return false;
  }
  for (int i = 1; i <= 15; ++i)
    if (used[size_t(i)]) f.SetValue(QStringLiteral("qrlbFeeMoney_%1").arg(i), fmt(slotAmounts[size_t(i)]));

  const auto [k, j] = splitPeriod(db, settlement);
  if (stock) {
    // Days are the difference between the dates, not counting both ends: 20240301 to 20240305
    // gives 4 and the text "2024 03  01    2024 03 05      4". The spacing places the parts
    // between pre-printed words. If a date cannot be parsed, daysTo returns 0.
    const qint64 days = QDate::fromString(k, QStringLiteral("yyyyMMdd")).daysTo(QDate::fromString(j, QStringLiteral("yyyyMMdd")));
    f.SetValue(QStringLiteral("qrlbJSRQ00"), k.mid(0, 4) + ' ' + k.mid(4, 2) + QStringLiteral("  ") + k.mid(6, 2) +
                                                 QStringLiteral("    ") + j.mid(0, 4) + ' ' + j.mid(4, 2) + ' ' +
                                                 j.mid(6, 2) + QStringLiteral("      ") + QString::number(days));
  } else {
    // Outside mode "2" the title is written back from the layout's own text, and is empty if the
    // layout has no such item. PreviewFPCertificate replaces it afterwards with the configured
    // title.
    const LayoutPage* page = f.layout().page(QStringLiteral("QuickRep1"));
    const LayoutItem* title = page ? page->item(QStringLiteral("QRLabel1")) : nullptr;
    f.SetValue(QStringLiteral("QRLabel1"), mode == QLatin1String("2") ? QStringLiteral("Kelduin市医疗机构住院收费证明")
                                           : title                    ? title->text
                                                                      : QString());
    f.SetValue(QStringLiteral("qrlbFPXH00"), numberText);
    f.SetValue(QStringLiteral("qrlbJSRQ00"), QStringLiteral("自") + k.mid(0, 4) + QStringLiteral("年") + k.mid(4, 2) +
                                                 QStringLiteral("月") + k.mid(6, 2) + QStringLiteral("日至") +
                                                 j.mid(0, 4) + QStringLiteral("年") + j.mid(4, 2) + QStringLiteral("月") +
                                                 j.mid(6, 2) + QStringLiteral("日"));
  }
  f.SetValue(QStringLiteral("qrlbName"), t("XM0000"));
  f.SetValue(QStringLiteral("qrlbZYH"), t("ZYH000"));
  f.SetValue(QStringLiteral("qrlbFPH"), t("JZDH00"));
  f.SetValue(QStringLiteral("qrlbKB"), t("DQBQMC"));
  // The date is cut by position and expects the form yyyyMMdd: 20240509 gives 2024, 05 and 09. An
  // empty date leaves the three fields empty, since mid past the end returns nothing.
  const QString date = t("JZRQ00");
  f.SetValue(QStringLiteral("qrlbYear"), date.mid(0, 4));
  f.SetValue(QStringLiteral("qrlbY"), date.mid(4, 2));
  f.SetValue(QStringLiteral("qrlbR"), date.mid(6, 2));
  f.SetValue(QStringLiteral("qrlbSFY"), t("JZYXM0"));
  f.SetValue(QStringLiteral("qrlbHJJE"), fmt(total));
  // The preview has already refused a zero total, so zero reaches this line on the stock alone.
  // The lower limit there keeps it from being marked as a refund.
  const Money refundBelow = stock ? Money::fromUnits(-1) : Money::fromUnits(1);
  f.SetValue(QStringLiteral("qrlbHJDXJE"),
             FormatAmountCapitals(total.abs()) + (total < refundBelow ? QStringLiteral("(退款)") : QString()));
  f.SetValue(QStringLiteral("qrlbGGZHZF"), fmt(m("GRZHZF") + m("SBGRZH")));
  // A reduction takes the place of the fund amount instead of being added to it. With GFJE00 at 80
  // the cell reads "80.00(减免)" and TCJJZF does not appear.
  f.SetValue(QStringLiteral("qrlbTCJJZF"),
             m("GFJE00").isZero() ? fmt(m("TCJJZF")) : fmt(m("GFJE00")) + QStringLiteral("(减免)"));
  f.SetValue(QStringLiteral("qrlbGRXJZF"), fmt(m("ZFJE00")));
  // A negative amount is shown as 0.00 here, unlike the neighbouring cells, which print their
  // sign.
  f.SetValue(QStringLiteral("qrlbfybfy"), fmt(m("JJZFE0") > Money() ? m("JJZFE0") : Money()));
  f.SetValue(QStringLiteral("qrlbylzfje"), fmt(m("YLZFJE")));
  f.SetValue(QStringLiteral("qrlbcfdxje"), fmt(m("CFDXJE")));
  f.SetValue(QStringLiteral("qrlbgwybz0"), fmt(m("GWYBZ0")));
  if (s.ZY_ZYFPSFXSFYBF.trimmed() == QLatin1String("Y")) {
    // The caption sits in a differently numbered label on the two layouts, while the amount field
    // has the same name on both.
    f.SetValue(stock ? QStringLiteral("QRLabel4") : QStringLiteral("QRLabel31"), QStringLiteral("非医保费:"));
    f.SetValue(QStringLiteral("qrlbfybf00"), fmt(m("FYBJE0")));
  }
  f.SetValue(QStringLiteral("qrlbxjhj"), fmt(m("ZFJE00")));
  const QString balance = s.replyAccountBalance.trimmed();
  // The line is left out when the reply gave no balance, when it is exactly "0.00", or when the
  // insurance number is "0". The comparison is on text, so a zero written another way, such as
  // "0", would be printed.
  if (!balance.isEmpty() && balance != kPicture && t("YBID00") != QLatin1String("0"))
    f.SetValue(QStringLiteral("ybye00"), QStringLiteral("医保账户余额:") + balance);
  if (!m("BCKBCS").isZero())
    f.SetValue(QStringLiteral("qrlbbckbcs"), QStringLiteral("就诊次数:  ") + QString::number(qint64(m("BCKBCS").toDouble())));
  const QDateTime now = QDateTime::currentDateTime();
  f.SetValue(QStringLiteral("dysj00"), QStringLiteral("打印时间:") + now.toString(QStringLiteral("yyyy:MM:dd hh:mm:ss")));
  f.SetValue(QStringLiteral("qrlbSYBX"), QStringLiteral("商业保险:"));
  f.SetValue(QStringLiteral("qrlbSYBXZF"), fmt(m("SYBXZF")));
  f.SetValue(QStringLiteral("qrlbPALP"), QStringLiteral("民政补助:"));
  f.SetValue(QStringLiteral("qrlbPALPJE"), fmt(m("YBYL18")));
  if (stock) {
    // splitSlotOf sends nothing to slot 12, so its field is kept blank on the stock.
    f.SetValue(QStringLiteral("qrlbFeeMoney_12"), QString());
    if (t("YBID00") != QLatin1String("0")) f.SetValue(QStringLiteral("YBKH00"), t("YBID00"));
    f.SetValue(QStringLiteral("QRLNBPFJE"), GetYBInvoiceText(db, QStringLiteral("6"), QString::number(settlement)));
    // The deposits the settlement applied against what the patient paid.
    const Money deposits = Money::fromVariant(GetJSPaymentTotal(db, QStringLiteral("0"), settlement)) +
                           Money::fromVariant(GetJSPaymentTotal(db, QStringLiteral("1"), settlement));
    f.SetValue(QStringLiteral("qrlbYSXJ00"), fmt(deposits));
    // The sign picks the caption and the amount is printed without it. Deposits of 500 against 320
    // paid give a refund of 180.00; deposits of 300 give 20.00 still to pay. An exact match counts
    // as a refund of 0.00.
    const Money d2 = deposits - m("ZFJE00");
    f.SetValue(QStringLiteral("QRLabel28"), d2 >= Money() ? QStringLiteral("应退还") : QStringLiteral("应补交"));
    f.SetValue(QStringLiteral("qrlbYTXJ00"), fmt(d2.abs()));
  } else {
    f.SetValue(QStringLiteral("QR_YBYL11"), fmt(m("YBYL11")));
    f.SetValue(QStringLiteral("QR_YBYL12"), fmt(m("YBYL12")));
    f.SetValue(QStringLiteral("QR_YBYL13"), fmt(m("YBYL13")));
    // Writes three neighbouring fields: received, to collect, to refund. With 200 received and a
    // balance of -12.5, fields 1 to 3 read 200.00, 12.5 and 0.00. The transfer amounts follow in 4
    // to 6, and PreviewFPCertificate relies on this order when it overwrites them.
    const auto pair = [&](const char* received, const char* balanceColumn, int first) {
      const Money b = m(balanceColumn);
      f.SetValue(QStringLiteral("QR_BZ%1").arg(first), fmt(m(received)));
      f.SetValue(QStringLiteral("QR_BZ%1").arg(first + 1), b < Money() ? shortest(b.abs()) : kPicture);
      f.SetValue(QStringLiteral("QR_BZ%1").arg(first + 2), b >= Money() ? fmt(b) : kPicture);
    };
    pair("YSZJE0", "XJYE00", 1);
    pair("ZZZJE0", "ZZYE00", 4);
  }
  return true;
}

// The paper plays no part on this layout, so there is a single page to show. If the fill returns
// false it has already told the user why, and no empty preview opens.
void previewInsuranceSplit(Database& db, const InvoicePrintSettings& settings, const QString& numberText,
                           const QString& mode, qint64 settlement) {
  PrintWithRolePrinter(settings.templ.invoicePrinter, [&] {
    QString failure;
    auto form = openLayout<TfrmZYSF_PreviewZYZhiFeiSheet_GQ>(&failure);
    if (!form) return;
    form->FPJZDH00 = double(settlement);
    form->Mode = mode;
    form->ApplyInvoicePage();
    form->SetOverprintRoutine(overprintOf(db, settings, numberText, settlement));
    if (fillInsuranceSplit(db, *form, settings, numberText, mode, settlement, false)) form->QuickRep1Preview();
  });
}

// Prints whenever the settlement has item rows: the print mode, the bill
// kind and the paper kind do not count here.
QString printInsuranceSplit(Database& db, const InvoicePrintSettings& settings, const QString& numberText,
                            qint64 settlement, bool* printed) {
  // The mode is passed empty because the stock part of fillInsuranceSplit reads neither the mode
  // nor the number text. A refusal leaves the failure text empty and *printed as it was.
  QString failure;
  PrintWithRolePrinter(settings.templ.invoicePrinter, [&] {
    auto form = openLayout<TfrmZYSF_PrintZYZhiFeiSheet_GQ>(&failure);
    if (!form) return;
    form->FPJZDH00 = double(settlement);
    form->ApplyInvoicePage();
    if (fillInsuranceSplit(db, *form, settings, numberText, QString(), settlement, true)) {
      failure = form->Print(QStringLiteral("QuickRepZYFP"), Face::Overprint);
      if (printed) *printed = failure.isEmpty();
    }
  });
  return failure;
}

}  // namespace

// Takes a snapshot of the session parameters, so that one print run works with the same values
// from start to end. The overprint routines later carry a copy of it.
InvoicePrintSettings SessionInvoicePrintSettings(Database& db) {
  InvoicePrintSettings s;
  s.templ = SessionTemplateSettings(db);
  const SystemParamValues& p = Params();
  // Trimmed here because the routing below compares it exactly with "FR3", "1" and "3"; a stray
  // blank would otherwise select the standard layout.
  s.ZY_FPGE00 = p.ParamFPGE00.trimmed();
  s.ZY_BRCYFPDYLX = p.ParamBRCYFPDYLX;
  s.ZY_KZMZFBBRCFFP = p.ParamKZMZFBBRCFFP;
  s.ZY_HSFPJGS = p.ParamHSFPJGS;
  s.ZY_SFQYCZPJKPJK = p.ParamSFQYCZPJKPJK;
  s.QYKPXT = p.InvoicingSystemOn;
  s.ZY_KP_ZYFPDYPLBH = p.ParamKP_ZYFPDYPLBH;
  s.ZY_KP_FPZRDYMS = p.ParamKP_FPZRDYMS;
  s.ZYFP00 = p.InvoicePrintMode;
  s.ZY_ZYFPSFXSFYBF = p.ParamZYFPSFXSFYBF;
  s.ZY_DYQBFP = p.ParamDYQBFP;
  s.ZY_SFDYTKTZS = p.ParamSFDYTKTZS;
  s.ZY_SFQYPOSJK = p.ParamSFQYPOSJK;
  s.ZY_YHKTKYXCSSZ = p.ParamYHKTKYXCSSZ;
  s.ZY_CXJSSFDYDJ = p.ParamCXJSSFDYDJ;
  s.ZY_YJJDJGS = p.ParamYJJDJGS;
  s.hospitalName = Session().HospitalName;
  s.operatorName = Session().OperatorName;
  // An unset or blank parameter leaves the title that the settings structure starts with.
  const QString title = StoreParam(QStringLiteral("ZY_FPZMBTMC"), QString()).trimmed();
  if (!title.isEmpty()) s.ZY_FPZMBTMC = title;
  return s;
}

void SetInvoicingSystem(std::shared_ptr<InvoicingSystem> system) { invoicingSystem() = std::move(system); }

// The reference does not share ownership. Fetch it again for each use and do not keep it across
// SetInvoicingSystem, which may destroy the system it refers to.
InvoicingSystem& CurrentInvoicingSystem() {
  static UnconnectedInvoicingSystem standIn;
  return invoicingSystem() ? *invoicingSystem() : standIn;
}

// Chooses the preview by layout code; a code not named here ends in the standard layout. The mode
// matters only to the insurance-split layout, which in turn ignores the paper. PrintJSFPDirect
// must keep the same order of choices, or the overprint would not match the bill previewed.
void PreviewJSFP(Database& db, const InvoicePrintSettings& settings, const QString& numberText, const QString& mode,
                 qint64 settlement, qint64 paper) {
  if (settings.ZY_FPGE00 == QLatin1String("FR3")) {
    PrintFPByTemplate(db, settings.templ, numberText, true, settlement, paper);
  } else if (settings.ZY_FPGE00 == QLatin1String("1")) {
    previewInsuranceSplit(db, settings, numberText, mode, settlement);
  } else if (settings.ZY_FPGE00 == QLatin1String("3")) {
    previewOn<TfrmZYSf_PreviewZYZhiFeiSheet_1>(db, settings, true, numberText, settlement, paper);
  } else {
    previewOn<TfrmZYSF_PreviewZYZhiFeiSheet>(db, settings, false, numberText, settlement, paper);
  }
}

QString PrintJSFPDirect(Database& db, const InvoicePrintSettings& settings, const QString& numberText,
                        qint64 settlement, qint64 paper, DirectPrintPart part, bool* printed) {
  // Cleared at once because the branches below write it only after an attempted print. A refusal,
  // an unreadable layout and the template route therefore leave it false, and PrintJSFP then does
  // not mark the paper.
  if (printed) *printed = false;
  if (settings.ZY_FPGE00 == QLatin1String("FR3")) {
    PrintFPByTemplate(db, settings.templ, numberText, false, settlement, paper);
    return QString();
  }
  // The part and the paper are dropped here: this layout prints its one page whichever part was
  // asked for.
  if (settings.ZY_FPGE00 == QLatin1String("1")) return printInsuranceSplit(db, settings, numberText, settlement, printed);
  if (settings.ZY_FPGE00 == QLatin1String("3"))
    return printOn<TfrmZYSf_PrintZYZhiFeiSheet_1>(db, settings, true, numberText, settlement, paper, part, printed);
  return printOn<TfrmZYSF_PrintZYZhiFeiSheet>(db, settings, false, numberText, settlement, paper, part, printed);
}

// Collects the deposit texts for the certificate. The stay and patient pointers may be null, and
// they are not written when the settlement has no row, so the caller must set starting values.
CertificateDeposits CertificateDepositsOf(Database& db, qint64 settlement, qint64* stay, qint64* patient) {
  CertificateDeposits d;
  QSqlQuery r = db.select(QStringLiteral("select YSZJE0, XJYE00, ZZZJE0, ZZYE00, ZYID00, BRID00 from VW_ZY_FP0000 "
                                         "where JZDH00 = :lvJZDH00"),
                          {{QStringLiteral(":lvJZDH00"), settlement}});
  // Both start at zero, so a missing row passes through the rules below as a zero balance and
  // yields "0.00" in each text.
  Money cash, transfer;
  if (r.next()) {
    d.cashReceived = FormatMoneyPicture(Money::fromVariant(r.value(0)), kPicture);
    cash = Money::fromVariant(r.value(1));
    d.transferReceived = FormatMoneyPicture(Money::fromVariant(r.value(2)), kPicture);
    transfer = Money::fromVariant(r.value(3));
    if (stay) *stay = r.value(4).toLongLong();
    if (patient) *patient = r.value(5).toLongLong();
  }
  // A negative balance is what the patient still pays, written short.
  d.cashToCollect = cash < Money() ? shortest(cash.abs()) : kPicture;
  // Exactly one of the two texts per kind carries the balance. A cash balance of -12.50 gives 12.5
  // to collect and a refund of 0.00; a balance of 30 gives 0.00 to collect and a refund of 30.00.
  d.cashRefund = cash >= Money() ? FormatMoneyPicture(cash, kPicture) : kPicture;
  d.transferToCollect = transfer < Money() ? shortest(transfer.abs()) : kPicture;
  d.transferRefund = transfer >= Money() ? FormatMoneyPicture(transfer, kPicture) : kPicture;
  for (QString* t : {&d.cashReceived, &d.transferReceived})
    if (t->isEmpty()) *t = kPicture;
  return d;
}

// The certificate has two separate paths. The insurance-split layout uses the deposits passed in
// and can print or preview. Other layout codes use the standard form, take the deposits from the
// built invoice and just preview.
QString PreviewFPCertificate(Database& db, const InvoicePrintSettings& settings, const QString& serialText,
                             const QString& kind, qint64 settlement, qint64 paper, const CertificateDeposits& d) {
  QString failure;
  PrintWithRolePrinter(settings.templ.invoicePrinter, [&] {
    if (settings.ZY_FPGE00 == QLatin1String("1")) {
      auto form = openLayout<TfrmZYSF_PreviewZYZhiFeiSheet_GQ>(&failure);
      if (!form) return;
      form->FPJZDH00 = double(settlement);
      form->Mode = kind;
      form->ApplyInvoicePage();
      if (!fillInsuranceSplit(db, *form, settings, serialText, kind, settlement, false)) return;
      // These writes must follow the fill, which has set the title and the number to its own
      // values.
      form->SetValue(QStringLiteral("QRLabel1"), settings.ZY_FPZMBTMC);
      form->SetValue(QStringLiteral("qrlbFPXH00"), QStringLiteral("NO:") + serialText);
      const QString insured = db.scalar(QStringLiteral("select YBID00 from VW_ZY_FP0000 where JZDH00 = :lvJZDH00"),
                                        {{QStringLiteral(":lvJZDH00"), settlement}})
                                  .toString()
                                  .trimmed();
      // This caption belongs to the layout, so its item is edited instead of setting a value. A
      // layout without the item is left alone.
      if (LayoutItem* caption = form->EditItem(QStringLiteral("QuickRep1"), QStringLiteral("QRLabel5")))
        caption->text = QStringLiteral("保险号:") + insured;
      // The order must match the fields QR_BZ1 to QR_BZ6: received, to collect and refund, first
      // for cash and then for transfers.
      const QString* texts[] = {&d.cashReceived,     &d.cashToCollect,     &d.cashRefund,
                                &d.transferReceived, &d.transferToCollect, &d.transferRefund};
      for (int i = 0; i < 6; ++i) form->SetValue(QStringLiteral("QR_BZ%1").arg(i + 1), texts[i]->trimmed());
      // "N" shows the certificate in the preview window; another print mode sends the page to the
      // printer and reports its result.
      if (settings.ZYFP00 == QLatin1String("N"))
        form->QuickRep1Preview();
      else
        failure = form->Print(QStringLiteral("QuickRep1"));
      return;
    }
    // The standard layout whatever else ZY_FPGE00 says: the medical total
    // as it stands and the settlement's own item lines.
    auto form = openLayout<TfrmZYSF_PreviewZYZhiFeiSheet>(&failure);
    if (!form) return;
    const InvoiceSettings& is = settings.templ.invoice;
    InvoiceBuild b = BuildSettlementInvoice(db, is, serialText, settlement, paper);
    const bool split = is.SF_SFCFFP == QLatin1String("Y");
    std::vector<InvoiceLine> lines;
    // The item lines are read only if the build succeeded, so an earlier refusal keeps its own
    // text and is shown once.
    if (!b.refusal) {
      lines = ReadInvoiceLines(db, settlement, false, is.SF_SFCFFP != QLatin1String("N"));
      if (lines.empty()) b.refusal = InvoiceRefusal{QStringLiteral("查找不到打印的收费项目，发票不打印！"), false};
    }
    if (b.refusal) {
      ShowInvoiceRefusal(*b.refusal);
      return;
    }
    // b.invoice may be read only after the refusal test above. The build supplies names, dates and
    // deposits, while the slots and totals are replaced below.
    SettlementInvoice& inv = *b.invoice;
    inv.itemSlots = FitLines(lines, kInvoiceSlots);
    const Money medical = MedicalTotal(db, settlement, split);
    inv.totalFigures = FormatMoneyPicture(medical, kPicture);
    const Money reduction = ReadInvoiceSource(db, settlement, 0).JMJE00;
    // The reduction is appended to the figures only, not to the capitals. A total of 1000 with a
    // reduction of 50 reads "1000.00(减免:50.00)". Split invoices and a zero reduction go without
    // the note.
    if (!split && is.SF_SFSYSFXMZMYHJM == QLatin1String("Y") && !reduction.isZero())
      inv.totalFigures += QStringLiteral("(减免:") + FormatMoneyPicture(reduction, kPicture) + QLatin1Char(')');
    inv.totalCapitals = FormatAmountCapitals(medical.abs());
    if (medical < Money::fromUnits(1)) inv.totalCapitals += QStringLiteral("(退款)");
    form->FPJZDH00 = double(settlement);
    form->FPDocMode = kind;
    form->ApplyInvoicePage();
    fillInvoicePage(*form, inv, settlement, false);
    if (LayoutItem* title = form->EditItem(QStringLiteral("QuickRep1"), QStringLiteral("QRLabel1")))
      title->text = settings.ZY_FPZMBTMC;
    // The second receipt is not part of the certificate, so a paper of another kind than 3 shows
    // nothing here.
    if (paper == 0 || inv.paperKind == 3) form->QuickRep1Preview();
  });
  return failure;
}

// Offers the whole invoice of a publicly funded patient on blank paper. The checks run from cheap
// to costly, and the question to the user comes last, so nobody is asked about a document that
// would not be printed.
QString PrintGFFP(Database& db, const InvoicePrintSettings& settings, const QString& serialText, qint64 settlement) {
  // The one-shot request holds for this preview only, whichever way out.
  struct OneShot {
    // The flag is set before the checks below, and the destructor clears it on each early return
    // and when an exception passes through.
    OneShot() { FPNoOverprint() = true; }
    ~OneShot() { FPNoOverprint() = false; }
  } noOverprint;
  if (settings.ZY_DYQBFP == QLatin1String("N")) return QString();
  const InvoiceSource v = ReadInvoiceSource(db, settlement, 0);
  if (!v.found) return QString();
  const QVariant category = db.scalar(QStringLiteral("select FBBH00 from ZY_BRXXB0 where ZYID00 = :lvZYID00"),
                                      {{QStringLiteral(":lvZYID00"), v.ZYID00}});
  // A missing category turns into 0 and is not excluded; categories 1 and 3 end the function
  // without a message.
  const int stayCategory = category.toInt();
  if (stayCategory == 1 || stayCategory == 3) return QString();
  if (!AskYesNo(QStringLiteral("是否打印公费病人全部发票(空白纸)?"), QStringLiteral("系统提示"))) return QString();

  QString failure;
  PrintWithRolePrinter(settings.templ.invoicePrinter, [&] {
    auto form = openLayout<TfrmZYSF_PreviewZYZhiFeiSheet>(&failure);
    if (!form) return;
    // Built straight from the source row and not through BuildSettlementInvoice, so the marks,
    // wording and refusals of that build do not apply here.
    const std::vector<InvoiceLine> lines = ReadInvoiceLines(db, settlement, false, false);
    if (lines.empty()) {
      ShowInvoiceRefusal({QStringLiteral("查找不到打印的收费项目，发票不打印！"), false});
      return;
    }
    form->FPJZDH00 = double(settlement);
    form->SetPageSetup(QStringLiteral("QuickRep1"), InvoicePaperSetup(false));
    const auto fmt = [](const Money& m) { return FormatMoneyPicture(m, kPicture); };
    // Only the values are blanked: the title, registration line and every
    // other caption print as designed.
    for (const char* f : {"QRLabel80", "qrlbbxh", "qrlbYBXJ00", "qrlbYBZZ00"}) form->SetValue(QString::fromLatin1(f), QString());
    // Blanked up front because fewer lines than slots may follow; the unused slots would otherwise
    // keep what the layout was designed with.
    for (int i = 1; i <= kInvoiceSlots; ++i) {
      form->SetValue(QStringLiteral("qrlbFeeItem_%1").arg(i), QString());
      form->SetValue(QStringLiteral("qrlbFeeMoney_%1").arg(i), QString());
    }
    form->SetValue(QStringLiteral("qrlbFPXH00"), serialText);
    form->SetValue(QStringLiteral("qrlbJSRQ00"), QStringLiteral("结算日期：") + v.periodStart + QStringLiteral("至") + v.periodEnd);
    form->SetValue(QStringLiteral("qrlbName"), v.XM0000);
    form->SetValue(QStringLiteral("qrlbZYH"), v.ZYH000);
    form->SetValue(QStringLiteral("qrlbFPH"), QString::number(v.JZDH00));
    form->SetValue(QStringLiteral("qrlbYSXJ00"), fmt(v.YSZJE0));
    form->SetValue(QStringLiteral("qrlbYSZZ00"), fmt(v.ZZZJE0));
    // The refund cell is filled in both cases, the collect cell only for a negative balance, as it
    // was blanked above. A balance of -20 gives 0.00 and 20.00; a balance of 15 gives 15.00 and an
    // empty collect cell.
    const auto balance = [&](const Money& b, const char* refund, const char* collect) {
      form->SetValue(QString::fromLatin1(refund), b < Money() ? kPicture : fmt(b));
      if (b < Money()) form->SetValue(QString::fromLatin1(collect), fmt(b.abs()));
    };
    balance(v.XJYE00, "qrlbYTXJ00", "qrlbYBXJ00");
    balance(v.ZZYE00, "qrlbYTZZ00", "qrlbYBZZ00");
    form->SetValue(QStringLiteral("qrlbSFY"), v.JZYXM0);
    // The parameter chooses today's date over the settlement's. Either one is cut by position
    // below and must have the form yyyyMMdd.
    const QString date = settings.templ.invoice.ZY_FPRQDYSFXSDYRQ.trimmed() == QLatin1String("Y")
                             ? settings.templ.invoice.today
                             : v.JZRQ00;
    form->SetValue(QStringLiteral("qrlbYear"), date.mid(0, 4));
    form->SetValue(QStringLiteral("qrlbY"), date.mid(4, 2));
    form->SetValue(QStringLiteral("qrlbR"), date.mid(6, 2));
    form->SetValue(QStringLiteral("qrlbKB"), v.DQBQMC);
    // The amount is tested in its printed form, so a reduction that rounds to 0.00 counts as none.
    // The same flag drives both the text and the amount in fund, which keeps the patient's part in
    // step with the cell shown.
    const bool reduction = fmt(v.GFJE00) != kPicture && v.SFJSDW == QLatin1String("Y");
    const Money fund = reduction ? v.GFJE00 : v.TCJJZF;
    form->SetValue(QStringLiteral("qrlbTCJJZF"), reduction ? fmt(v.GFJE00) + QStringLiteral("(减免)") : fmt(v.TCJJZF));
    // The billed amount takes over the account cell only when it is not zero and neither the
    // account nor the fund paid. Caption and amount depend on this one flag, so they cannot
    // disagree.
    const bool billedOnly = !v.JZJE00.isZero() && v.GRZHZF.isZero() && v.TCJJZF.isZero();
    form->SetValue(QStringLiteral("QRLabel32"), billedOnly ? QStringLiteral("记帐金额:") : QStringLiteral("个人医疗帐户支付:"));
    const Money account = billedOnly ? v.JZJE00 : v.GRZHZF + v.SBGRZH;
    form->SetValue(QStringLiteral("qrlbGGZHZF"), fmt(account));
    const Money medical = MedicalTotal(db, settlement, false);
    form->SetValue(QStringLiteral("qrlbHJJE"), fmt(medical));
    // The patient's part from the amounts themselves, never from the texts.
    form->SetValue(QStringLiteral("qrlbGRXJZF"), fmt(medical - fund - account));
    form->SetValue(QStringLiteral("qrlbHJDXJE"), FormatAmountCapitals(medical.abs()) +
                                                      (medical < Money::fromUnits(1) ? QStringLiteral("(退款)") : QString()));
    const std::vector<InvoiceLine> fitted = FitLines(lines, kInvoiceSlots);
    for (size_t i = 0; i < fitted.size(); ++i) {
      form->SetValue(QStringLiteral("qrlbFeeItem_%1").arg(i + 1), fitted[i].name);
      form->SetValue(QStringLiteral("qrlbFeeMoney_%1").arg(i + 1), fitted[i].amountText);
    }
    if (settings.ZYFP00 == QLatin1String("N"))
      form->QuickRep1Preview();
    else
      failure = form->Print(QStringLiteral("QuickRep1"));
  });
  return failure;
}

namespace {

// Fills a single-disease part's invoice; false after the no-lines refusal.
bool fillSingleDisease(Database& db, LayoutForm& f, const InvoicePrintSettings& s, const QString& copyKind,
                       qint64 stay, qint64 settlement, bool stock) {
  // Fills both the preview and the stock page of a single-disease part. The item lines are read
  // first, so a settlement without them is refused before the form is touched.
  const auto fmt = [](const Money& m) { return FormatMoneyPicture(m, kPicture); };
  std::vector<InvoiceLine> lines;
  // Grouping by code and name merges several rows of one item into a single line, and the order by
  // code gives the slots a fixed sequence.
  QSqlQuery l = db.select(QStringLiteral("select XMBH00, XMMC00, sum(XMJE00) from ZY_JZMX00_DBZ000 "
                                         "where JZDH00 = :lvJZDH00 group by XMBH00, XMMC00 order by XMBH00"),
                          {{QStringLiteral(":lvJZDH00"), settlement}});
  while (l.next()) {
    const Money amount = Money::fromVariant(l.value(2));
    lines.push_back({l.value(0).toString().trimmed(), l.value(1).toString().trimmed(), fmt(amount), amount});
  }
  if (lines.empty()) {
    ShowInvoiceRefusal({QStringLiteral("查找不到打印的收费项目，发票不打印！"), false});
    return false;
  }
  f.ClearValues();
  if (!stock) {
    f.SetValue(QStringLiteral("QRLabel29"), GetFPRegisterText(s.templ.invoice.registrationText));
    f.SetValue(QStringLiteral("QRLabel32"), QStringLiteral("医保账户支付:"));
    // The three audit marks belong to copy kind "2" alone; another copy leaves their fields
    // without a value.
    if (copyKind == QLatin1String("2")) {
      f.SetValue(QStringLiteral("qrlbJI"), QStringLiteral("稽"));
      f.SetValue(QStringLiteral("qrlbHE"), QStringLiteral("核"));
      f.SetValue(QStringLiteral("qrlbLIAN"), QStringLiteral("联"));
    }
  }
  QSqlQuery h = db.select(QStringLiteral("select * from VW_ZY_DBZFP0 where ZYID00 = :lvZYID00 and JZDH00 = :lvJZDH00"),
                          {{QStringLiteral(":lvZYID00"), stay}, {QStringLiteral(":lvJZDH00"), settlement}});
  // A missing header row does not stop the invoice. The helpers below then return empty texts and
  // zero amounts, so the item lines still appear.
  const bool found = h.next();
  const auto t = [&](const char* c) { return found ? h.value(QString::fromLatin1(c)).toString().trimmed() : QString(); };
  const auto m = [&](const char* c) { return found ? Money::fromVariant(h.value(QString::fromLatin1(c))) : Money(); };
  f.SetValue(QStringLiteral("qrlbName"), t("XM0000"));
  f.SetValue(QStringLiteral("qrlbZYH"), t("ZYH000"));
  f.SetValue(QStringLiteral("qrlbFPH"), t("JZDH00"));
  f.SetValue(QStringLiteral("qrlbbxh"), t("YBID00"));
  f.SetValue(QStringLiteral("qrlbSFY"), t("JZYXM0"));
  const QString date = t("JZRQ00");
  f.SetValue(QStringLiteral("qrlbYear"), date.mid(0, 4));
  f.SetValue(QStringLiteral("qrlbY"), date.mid(4, 2));
  f.SetValue(QStringLiteral("qrlbR"), date.mid(6, 2));
  f.SetValue(QStringLiteral("qrlbKB"), t("DQBQMC"));
  f.SetValue(QStringLiteral("qrlbTCJJZF"), fmt(m("TCJJZF")));
  f.SetValue(QStringLiteral("qrlbGGZHZF"), fmt(m("GRZHZF")));
  f.SetValue(QStringLiteral("qrlbSBTCJJ"), t("FPXSXX"));
  f.SetValue(QStringLiteral("qrlbHJJE"), fmt(m("HJJE00")));
  f.SetValue(QStringLiteral("qrlbGRXJZF"), fmt(m("ZFJE00")));
  f.SetValue(QStringLiteral("qrlbHJDXJE"), FormatAmountCapitals(m("HJJE00").abs()));

  const QString disease = t("DBZBM0");
  // Number of the main settlement, to which the deposits belong. It is 0 when the header row is
  // missing, but in that case the disease code is empty as well and the number is not used.
  const qint64 main = found ? h.value(QStringLiteral("ZCJZDH")).toLongLong() : 0;
  // Gives the stock cells a starting value, which the block below replaces if the main settlement
  // is found. In the preview the cells stay blank until then.
  if (stock)
    for (const char* d : {"qrlbYSXJ00", "qrlbYSZZ00", "qrlbYTXJ00", "qrlbYTZZ00", "qrlbYBXJ00", "qrlbYBZZ00"})
      f.SetValue(QString::fromLatin1(d), kPicture);
  if (!disease.isEmpty()) {
    f.SetValue(QStringLiteral("qrlbJSRQ00"), GetYBInvoiceText(db, QStringLiteral("5"), QString::number(main)));
    QSqlQuery d = db.select(QStringLiteral("select YSZJE0, ZZZJE0, XJYE00, ZZYE00 from VW_ZY_FP0000 "
                                           "where ZYID00 = :lvZYID00 and JZDH00 = :lvJZDH00"),
                            {{QStringLiteral(":lvZYID00"), stay}, {QStringLiteral(":lvJZDH00"), main}});
    if (d.next()) {
      f.SetValue(QStringLiteral("qrlbYSXJ00"), fmt(Money::fromVariant(d.value(0))));
      f.SetValue(QStringLiteral("qrlbYSZZ00"), fmt(Money::fromVariant(d.value(1))));
      const auto balance = [&](const Money& b, const char* refund, const char* collect) {
        // The refund mark is written even when nothing is refunded. A balance of 30 gives
        // "(退)30.00" and an empty collect cell; a balance of -12.5 gives "(退)0.00" and "(补)12.5".
        f.SetValue(QString::fromLatin1(refund), QStringLiteral("(退)") + (b >= Money() ? fmt(b) : kPicture));
        f.SetValue(QString::fromLatin1(collect), b < Money() ? QStringLiteral("(补)") + shortest(b.abs()) : QString());
      };
      balance(Money::fromVariant(d.value(2)), "qrlbYTXJ00", "qrlbYBXJ00");
      balance(Money::fromVariant(d.value(3)), "qrlbYTZZ00", "qrlbYBZZ00");
    }
  }

  QString serial = t("PJXH00");
  // With this setting the stock shows the settlement number in place of the stored serial. The
  // prefix is added afterwards, so settlement 1234 on the stock reads "1234" for copy kind "0" and
  // "NO: 1234" for kind "2".
  const bool bySettlement = s.templ.invoice.ZY_FZFPDYPJXHLX == QLatin1String("1");
  if (stock && bySettlement) serial = QString::number(settlement);
  if (bySettlement && copyKind == QLatin1String("2")) serial = QStringLiteral("NO: ") + serial;
  f.SetValue(QStringLiteral("qrlbFPXH00"), serial);
  // More lines than slots: the last slot sums the rest, so the slots add up
  // to the total.
  const std::vector<InvoiceLine> fitted = FitLines(lines, kInvoiceSlots);
  for (size_t i = 0; i < fitted.size(); ++i) {
    f.SetValue(QStringLiteral("qrlbFeeItem_%1").arg(i + 1), fitted[i].name);
    f.SetValue(QStringLiteral("qrlbFeeMoney_%1").arg(i + 1), fitted[i].amountText);
  }
  return true;
}

}  // namespace

// The argument direct chooses the path: "N" issues through the invoicing system or previews,
// another value prints on the stock. In the latter case previewAllowed is not looked at.
QString PrintDBZFP(Database& db, const InvoicePrintSettings& s, const QString& previewAllowed, const QString& copyKind,
                   qint64 stay, qint64 settlement, const QString& direct) {
  QString failure;
  PrintWithRolePrinter(QString(), [&] {
    if (direct == QLatin1String("N")) {
      // Both switches must be "Y". The invoicing system then replaces the preview altogether,
      // which is why the lambda returns straight after the call.
      if (s.ZY_SFQYCZPJKPJK == QLatin1String("Y") && s.QYKPXT == QLatin1String("Y")) {
        InvoicingSystem& kp = CurrentInvoicingSystem();
        const QString kind = s.ZY_KP_ZYFPDYPLBH.trimmed();
        kp.IssueKPInvoice(kind, kp.GetKPCurrentNumber(kind), s.ZY_KP_FPZRDYMS, settlement);
        return;
      }
      PrintWithRolePrinter(s.templ.invoicePrinter, [&] {
        // Without permission to preview the call ends quietly, with an empty failure text.
        if (previewAllowed != QLatin1String("Y")) return;
        auto form = openLayout<TfrmZYSF_PreviewZYZhiFeiSheet>(&failure);
        if (!form) return;
        form->ApplyInvoicePage();
        form->FPJZDH00 = double(settlement);
        // The two arguments travel through the preview window as doubles and come back in the
        // bill: arg2 is the stay and arg1 the settlement. The routine below must read them in the
        // same roles.
        form->SetOverprintArg2(double(stay));
        form->SetOverprintArg1(double(settlement));
        form->SetDBZFlag(QStringLiteral("Y"));
        // Calls this function again with direct set to "Y", which takes the stock path and so
        // opens no further preview. The settings are copied for the later call, while the database
        // must outlive the window.
        form->SetOverprintRoutine([&db, s](const PreviewBill& bill) {
          try {
            PrintDBZFP(db, s, QStringLiteral("Y"), QStringLiteral("0"), qint64(bill.arg2), qint64(bill.arg1),
                       QStringLiteral("Y"));
          } catch (const DbError& e) {
            ShowDbError(QStringLiteral("打印住院发票"), QStringLiteral("发票打印失败!"), e.text());
          }
        });
        if (fillSingleDisease(db, *form, s, copyKind, stay, settlement, false)) form->QuickRep1Preview();
      });
      return;
    }
    // The stock print goes to the invoice printer like every invoice.
    PrintWithRolePrinter(s.templ.invoicePrinter, [&] {
      auto form = openLayout<TfrmZYSF_PrintZYZhiFeiSheet>(&failure);
      if (!form) return;
      form->ApplyInvoicePage();
      form->FPJZDH00 = double(settlement);
      if (fillSingleDisease(db, *form, s, copyKind, stay, settlement, true))
        failure = form->Print(QStringLiteral("QuickRepZYFP"), Face::Overprint);
    });
  });
  return failure;
}

// Adds the deposit amounts and the number to an invoice that the insurer's side has printed. It
// works straight from the settlement's row and does not build an invoice.
QString PrintFPDepositSupplement(Database& db, const InvoicePrintSettings& settings, const QString& serialText,
                                 qint64 settlement) {
  QString failure;
  PrintWithRolePrinter(settings.templ.invoicePrinter, [&] {
    auto form = openLayout<TfrmZYSF_PrintZYZhiFeiSheet>(&failure);
    if (!form) return;
    // Only what the insurer's invoice lacks is written; every other value
    // field stays blank so nothing prints over the insurer's.
    form->ClearValues();
    form->SetValue(QStringLiteral("qrlbFPXH01"), serialText.trimmed());
    // These amounts start at zero, so a settlement without a row prints "0.00" behind whatever
    // mark applies.
    Money cash, transfer, cashReceived, transferReceived;
    QSqlQuery r = db.select(QStringLiteral("select YSZJE0, ZZZJE0, XJYE00, ZZYE00 from VW_ZY_FP0000 where JZDH00 = :lvJZDH00"),
                            {{QStringLiteral(":lvJZDH00"), settlement}});
    if (r.next()) {
      cashReceived = Money::fromVariant(r.value(0));
      transferReceived = Money::fromVariant(r.value(1));
      cash = Money::fromVariant(r.value(2));
      transfer = Money::fromVariant(r.value(3));
    }
    const QString marks = settings.templ.invoice.ZY_FPTHBJXX.trimmed();
    // The parameter is split at its first comma: "退,补" gives 退 for refunds and 补 for amounts to
    // collect. Without a comma both marks stay empty and the amounts print bare.
    const int comma = marks.indexOf(QLatin1Char(','));
    const QString refundMark = comma < 0 ? QString() : marks.left(comma);
    const QString collectMark = comma < 0 ? QString() : marks.mid(comma + 1);
    const auto fmt = [](const Money& m) { return FormatMoneyPicture(m, kPicture); };
    form->SetValue(QStringLiteral("qrlbYSXJ00"), fmt(cashReceived));
    form->SetValue(QStringLiteral("qrlbYSZZ00"), fmt(transferReceived));
    // Here the amount keeps its two decimals: with the marks 退 and 补, a balance of -12.5 prints as
    // "补12.50". Nothing to collect prints "0.00" without the mark.
    form->SetValue(QStringLiteral("qrlbYBXJ00"), cash < Money() ? collectMark + fmt(cash.abs()) : kPicture);
    form->SetValue(QStringLiteral("qrlbYBZZ00"), transfer < Money() ? collectMark + fmt(transfer.abs()) : kPicture);
    // A negative balance is money still owed by the patient, so the refund side shows zero and not
    // the negative amount.
    const Money cashRefund = cash < Money() ? Money() : cash;
    const QString transferRefund = fmt(transfer < Money() ? Money() : transfer);
    form->SetValue(QStringLiteral("qrlbYTXJ00"), refundMark + fmt(cashRefund));
    const QString pos = GetYBInvoiceText(db, QStringLiteral("7"), QString::number(settlement));
    // The transfer refund is handed over as finished text and formatted twice from the same POS
    // text, with the last argument choosing between this line and the refund cell below.
    form->SetValue(QStringLiteral("qrlbSBTCJJ"), FormatRefundWayText(QString(), transferRefund, pos, QStringLiteral("0")));
    form->SetValue(QStringLiteral("qrlbYTZZ00"), FormatRefundWayText(QString(), transferRefund, pos, QStringLiteral("1")));
    failure = form->Print(QStringLiteral("QuickRepZYFP"), Face::Overprint);
  });
  return failure;
}

namespace {
// A report of its own: no overprint.
void previewReport(const LayoutForm& form, const QString& page) {
  // Shared by the notices and slips below, which have no stock version to print on.
  BillPreviewRequest r;
  r.kind = QStringLiteral("9");
  r.hideOverprintBox = true;
  form.Preview(page, r);
}
}  // namespace

// Shows the notice for money returned by transfer. It ends quietly when the parameter is off, when
// the settlement has no matching payment row, or when the amount is zero.
void PrintZZRefundNotice(Database& db, const InvoicePrintSettings& settings, qint64 settlement) {
  if (!settings.ZY_SFDYTKTZS) return;
  const Binds n{{QStringLiteral(":lvJZDH00"), settlement}};
  QSqlQuery t = db.select(QStringLiteral("select A.JFJE00, A.ZPH000, A.ZPDWMC, A.ZPKHYH from ZY_BRJFB0 A, ZY_PJSYQK C "
                                         "where A.PJH000 = C.PJH000 and C.PLBH00 = 3 and A.ZFFS00 = 2 "
                                         "and A.JZDH00 = :lvJZDH00 order by A.DJH000"),
                          n);
  // The query is ordered by DJH000 and only its first row is read, so the notice takes its amount
  // and account details from that one payment.
  if (!t.next()) return;
  const Money transfer = Money::fromVariant(t.value(0));
  if (transfer.isZero()) return;
  QString failure;
  auto form = openLayout<TfrmZYSF_PreviewZYZhiFeiSheet>(&failure);
  if (!form) return;
  form->ClearValues();
  // The sign is turned for the notice: a payment row of -200 is shown as 200.00.
  form->SetValue(QStringLiteral("tzs_yth000"), FormatMoneyPicture(-transfer, kPicture));
  form->SetValue(QStringLiteral("tzs_zh0000"), t.value(1).toString().trimmed());
  form->SetValue(QStringLiteral("tzs_mc0000"), t.value(2).toString().trimmed());
  form->SetValue(QStringLiteral("tzs_kfh000"), t.value(3).toString().trimmed());
  // The aggregates reduce the charge rows to one: max picks a single number and name, while sum
  // adds up the fees.
  QSqlQuery c = db.select(QStringLiteral("select max(ZYH000), max(XM0000), sum(HJJE00) from ZY_BRFY00 "
                                         "where JZDH00 = :lvJZDH00"),
                          n);
  if (c.next()) {
    form->SetValue(QStringLiteral("tzs_xm0000"), c.value(1).toString().trimmed());
    form->SetValue(QStringLiteral("tzs_zyh000"), c.value(0).toString().trimmed());
    form->SetValue(QStringLiteral("tzs_fy0000"), FormatMoneyPicture(Money::fromVariant(c.value(2)), kPicture));
  }
  // The coalesce turns "no matching payments" into 0, so the field reads 0.00 and not blank.
  const Money deposits = Money::fromVariant(
      db.scalar(QStringLiteral("select coalesce(sum(A.JFJE00), 0) from ZY_BRJFB0 A, ZY_PJSYQK C "
                               "where A.PJH000 = C.PJH000 and C.PLBH00 in (4, 8) and A.ZFFS00 = 2 "
                               "and A.JZDH00 = :lvJZDH00"),
                n));
  form->SetValue(QStringLiteral("tzs_zzje00"), FormatMoneyPicture(deposits, kPicture));
  previewReport(*form, QStringLiteral("QuickRep3"));
}

namespace {
// Compares what was left of the deposits under the replaced settlement with what is left under the
// new one, and puts the difference on a receipt. It throws on a database error; PrintCXJSReceipt
// is the caller that handles this.
void printCXJSReceipt(Database& db, const InvoicePrintSettings& settings, qint64 settlement) {
  const QString none = QStringLiteral("没有重新结算收退款单可打印！");
  QSqlQuery r = db.select(QStringLiteral("select A.CXJZDH, B.BRXM00, A.JZRQ00 from ZY_JZB000 A, BM_BRXXB0 B "
                                         "where A.BRID00 = B.BRID00 and A.JZDH00 = :lvJZDH00"),
                          {{QStringLiteral(":lvJZDH00"), settlement}});
  // A null CXJZDH also converts to 0, so a settlement that replaces none ends with the same
  // message as a missing one. The query stays on its row because name and date are read from it
  // later.
  const qint64 replaced = r.next() ? r.value(0).toLongLong() : 0;
  if (replaced == 0) {
    ShowInfoBox(none);
    return;
  }
  // What the patient's deposits left over after a settlement: the personal
  // account counts as paid out of pocket where the insurer's category says
  // it is not settled by the unit. A patient without an insurance category
  // counts too.
  const auto leftOver = [&db](qint64 n, bool withDischargePrepay) {
    // With 500 in deposits, 300 paid and 50 from the personal account, 150 is left over. The
    // account part is subtracted only where SFJSDW is 'N' or missing, and the left join keeps
    // patients without a category in the result.
    return Money::fromVariant(db.scalar(
        QStringLiteral("select coalesce(sum(coalesce(A.YSZJE0, 0) + coalesce(A.ZZZJE0, 0) - coalesce(A.ZFJE00, 0) "
                       "- case when coalesce(C.SFJSDW, 'N') = 'N' then coalesce(A.GRZHZF, 0) else 0 end%1), 0) "
                       "from ZY_JZB000 A join BM_BRXXB0 B on A.BRID00 = B.BRID00 "
                       "left join IC_YBBRLB C on B.YBLB00 = C.YBLB00 and B.FBBH00 = C.FBBH00 "
                       "where A.JZDH00 = :lvJZDH00")
            .arg(withDischargePrepay ? QStringLiteral(" + coalesce(A.CYYSK0, 0)") : QString()),
        {{QStringLiteral(":lvJZDH00"), n}}));
  };
  // If 150 was left over before and 100 is now, the difference of 50 must be collected again; a
  // negative difference is paid back. CYYSK0 is added on the replaced settlement's side only.
  const Money difference = leftOver(replaced, true) - leftOver(settlement, false);
  if (difference.isZero()) {
    ShowInfoBox(none);
    return;
  }
  QString failure;
  auto form = openLayout<LayoutForm>(&failure, QStringLiteral("TfrmZYSF_PrintCYTZD0"));
  if (!form) return;
  const QString date = r.value(2).toString().trimmed();
  form->SetValue(QStringLiteral("qrlbrq"), date.mid(0, 4) + QStringLiteral("年") + date.mid(4, 2) + QStringLiteral("月") +
                                               date.mid(6, 2) + QStringLiteral("日"));
  form->SetValue(QStringLiteral("qrlbbrxm"), r.value(1).toString().trimmed());
  // Looks first for the reversing settlement, recognised by its negative total, and takes the
  // serial of the paper linked to it.
  QVariant serial = db.scalar(QStringLiteral("select B.PJXH00 from ZY_JZB000 A, ZY_PJSYQK B "
                                             "where A.PJH000 = B.FZPJH0 and A.HJJE00 < 0 and A.CXJZDH = :lvCXJZDH"),
                              {{QStringLiteral(":lvCXJZDH"), replaced}});
  // A re-settlement that voided the old invoice without a reversing
  // settlement: the invoice taken back is the replaced settlement's own.
  if (serial.toString().trimmed().isEmpty())
    serial = db.scalar(QStringLiteral("select B.PJXH00 from ZY_JZB000 A join ZY_PJSYQK B on B.PJH000 = A.PJH000 "
                                      "where A.JZDH00 = :lvJZDH00"),
                       {{QStringLiteral(":lvJZDH00"), replaced}});
  form->SetValue(QStringLiteral("prlbpjxh"), QLatin1Char('(') + serial.toString().trimmed() + QLatin1Char(')'));
  form->SetValue(QStringLiteral("QRLBSFY"), QStringLiteral("收费员:") + settings.operatorName);
  // Both amounts are printed without a sign, so the wording chosen by collect below is what tells
  // the direction of the payment.
  form->SetValue(QStringLiteral("qrlbdxrmb"), FormatAmountCapitals(difference.abs()) + QLatin1Char(','));
  form->SetValue(QStringLiteral("qrlbxxrmb"), QStringLiteral("￥") + FormatMoneyPicture(difference.abs(), kPicture) +
                                                  QStringLiteral("。"));
  form->SetValue(QStringLiteral("QRLBLKR"), settings.ZY_YJJDJGS.trimmed() == QLatin1String("14") ? QStringLiteral("领款人：")
                                                                                                 : QString());
  const bool collect = difference > Money();
  form->SetValue(QStringLiteral("qrlbybs"), collect ? QStringLiteral("应补收") : QStringLiteral("应退还"));
  form->SetValue(QStringLiteral("qrlbYYMC"),
                 settings.hospitalName + (collect ? QStringLiteral("收款收据") : QStringLiteral("退款收据")));
  previewReport(*form, QStringLiteral("QuickRep3"));
}
}  // namespace

void PrintCXJSReceipt(Database& db, const InvoicePrintSettings& settings, qint64 settlement) {
  if (!settings.ZY_CXJSSFDYDJ) return;
  // The re-settlement stands whatever happens to its receipt: a failure is
  // said and the caller goes on.
  try {
    printCXJSReceipt(db, settings, settlement);
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("重新结算收退款单"), QStringLiteral("打印失败!"), e.text());
  }
}

// Mode 0 is the print during settlement and first asks for paper to be loaded. Mode 1 is the
// reprint: it says so when there is nothing to print and puts a reprint mark before the number.
void PrintPOSRefundSlip(Database& db, const InvoicePrintSettings& settings, qint64 stay, qint64 settlement, int mode) {
  if (settings.ZY_SFQYPOSJK != QLatin1String("Y") || settings.ZY_YHKTKYXCSSZ != QLatin1String("Y")) return;
  const Money refund = Money::fromVariant(callFunction(db, QStringLiteral("SF_ZY_YHTKZE"), {stay, settlement, QStringLiteral("P")}));
  // A refund of zero or less means there is no slip to print. Outside the reprint this ends
  // silently, so that an ordinary settlement is not interrupted.
  if (refund <= Money()) {
    if (mode == 1) ShowInfoBox(QStringLiteral("未找到异常的银行pos退款信息,无法补打！"));
    return;
  }
  if (mode == 0)
    ShowCaptionedBox(QStringLiteral("打印提示"),
                     QStringLiteral("正准备打印出院结算银行POS退款单,请确认在打印机中已放好打印纸！"), BoxInfo);
  PrintWithRolePrinter(settings.templ.invoicePrinter, [&] {
    const QString name = QStringLiteral("出院结算银行POS退款单");
    // Checked before the layout is opened, so that a missing template gives a message naming it
    // instead of a layout error.
    if (!QFileInfo::exists(LayoutFilePath(name))) {
      ShowInfoBox(name + QStringLiteral(".fr3 打印模板不存在，请和管理员联系！"));
      return;
    }
    QString failure;
    auto form = openLayout<LayoutForm>(&failure, name);
    if (!form) return;
    const Binds b{{QStringLiteral(":lvZYID00"), stay}, {QStringLiteral(":lvJZDH00"), settlement}};
    // Takes the first page of the template whatever its name is; the template must have at least
    // one page for front() to be valid.
    const QString page = form->layout().pages.front().name;
    // Header and detail rows are selected with the same binds, so both belong to the same stay and
    // settlement.
    form->SetData(page, QueryDataSet(db, QStringLiteral("select * from VW_ZY_FP0000 where ZYID00 = :lvZYID00 and JZDH00 = :lvJZDH00"), b));
    form->SetSubData(page, QStringLiteral("QDMXComm"),
                     QueryDataSet(db, QStringLiteral("select * from VW_ZY_POSLSZ where ZYID00 = :lvZYID00 and JZDH00 = :lvJZDH00 "
                                                     "order by XTGZH0"),
                                  b));
    form->SetValue(QStringLiteral("Memo_Title"), settings.hospitalName + QStringLiteral("出院结算POS退款单"));
    form->SetValue(QStringLiteral("Memo_CZY000"), settings.operatorName);
    form->SetValue(QStringLiteral("Memo_DYSJ00"),
                   QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    form->SetValue(QStringLiteral("Memo_NO"), mode == 1 ? QStringLiteral("(补打)NO:") : QString());
    previewReport(*form, page);
  });
}

namespace {

// A drawn invoice paper counts as printed (SFDY00 'Y') once its page reached
// the stock. The settlement was committed before the print, so the mark
// commits alone; work a caller still holds open takes the mark with it.
void markInvoicePrinted(Database& db, qint64 paper) {
  // The restriction on PLBH00 to 3 and 10, the kinds that printOn treats as invoice and second
  // receipt, leaves papers of other kinds unmarked.
  const QString sql = QStringLiteral("update ZY_PJSYQK set SFDY00 = 'Y' where PLBH00 in (3, 10) and PJH000 = :lvPJH000");
  const Binds binds{{QStringLiteral(":lvPJH000"), paper}};
  // With uncommitted work open, a commit here would also commit the caller's unfinished changes.
  // The update therefore joins that work and shares its fate.
  if (db.holdsWrites()) {
    db.exec(sql, binds);
    return;
  }
  TransactionGuard tx(db);
  db.exec(sql, binds);
  tx.commit();
}

}  // namespace

// Prints one settlement: through the invoicing system, as a split set, as a normal invoice or as a
// certificate, and then the follow-on documents. The returned text covers the normal direct print
// and the certificate; refusals and previews leave it empty.
QString PrintJSFP(Database& db, const InvoicePrintSettings& s, const QString& numberText, const QString& feeCategory,
                  const QString& parentPaper, qint64 settlement, qint64 paper) {
  QString failure;
  bool onStock = false;
  // The printer current before is back at the end of every branch, also
  // when a step throws.
  PrintWithRolePrinter(QString(), [&] {
    // With the invoicing system on, nothing is drawn here and the paper is not marked, but the
    // follow-on documents still run.
    if (s.ZY_SFQYCZPJKPJK == QLatin1String("Y") && s.QYKPXT == QLatin1String("Y")) {
      InvoicingSystem& kp = CurrentInvoicingSystem();
      const QString kind = s.ZY_KP_ZYFPDYPLBH.trimmed();
      kp.IssueKPInvoice(kind, kp.GetKPCurrentNumber(kind), s.ZY_KP_FPZRDYMS, settlement);
    } else {
      std::vector<qint64> papers;
      bool parentGiven = false;
      // An empty or non-numeric parent leaves parentGiven false, which skips the search for split
      // papers.
      const qint64 parent = parentPaper.trimmed().toLongLong(&parentGiven);
      if (parentGiven && splitSetDue(s, feeCategory)) {
        QSqlQuery q = db.select(QStringLiteral("select PJH000 from ZY_PJSYQK where PLBH00 = 3 and PJZT00 <> '1' "
                                               "and FZPJH0 = :lvFZPJH0 order by PJH000"),
                                {{QStringLiteral(":lvFZPJH0"), parent}});
        while (q.next()) papers.push_back(q.value(0).toLongLong());
      }
      // A single paper found is not a set and takes the ordinary route below, using the paper
      // passed in by the caller.
      if (papers.size() > 1) {
        for (size_t n = 0; n < papers.size(); ++n) {
          const QString text = QStringLiteral("请确认在打印机中已放好发票? 正准备打印第【%1】张发票,共【%2】张发票")
                                   .arg(n + 1)
                                   .arg(papers.size());
          // Holds the print until the cashier has loaded the paper.
          ShowCaptionedBox(QStringLiteral("打印提示"), text, BoxInfo);
          // Each paper is printed under its own number, with its place in the set counted from 1,
          // right after the prompt for that sheet was closed.
          PrintSplitFP(db, s.templ, QString::number(settlement), QString::number(papers[n]), numberText, s.ZYFP00,
                       int(n) + 1, QStringLiteral("0"));
        }
      } else if (s.ZY_BRCYFPDYLX.trimmed() == QLatin1String("Y")) {
        // Only this direct print receives onStock, so a preview does not count as a printed paper.
        if (s.ZYFP00 == QLatin1String("N"))
          PreviewJSFP(db, s, numberText, QStringLiteral("0"), settlement, paper);
        else
          failure = PrintJSFPDirect(db, s, numberText, settlement, paper, DirectPrintPart::ByPaper, &onStock);
      } else if (s.ZY_BRCYFPDYLX.trimmed() == QLatin1String("M")) {
        qint64 stay = 0, patient = 0;
        const CertificateDeposits d = CertificateDepositsOf(db, settlement, &stay, &patient);
        // The callback is optional. It receives the stay and patient before the certificate opens,
        // and both are 0 if the settlement has no row.
        if (s.certificateStay) s.certificateStay(stay, patient);
        failure = PreviewFPCertificate(db, s, numberText, QStringLiteral("2"), settlement, paper, d);
      } else {
        // Neither the invoice nor its follow-on documents.
        return;
      }
    }
    // The follow-on documents report their own failures and never stop the
    // one after them: the invoice is out already.
    const auto followOn = [](const std::function<void()>& document) {
      // Only database errors are caught, one document at a time, so that a failing first document
      // does not keep the second from being tried.
      try {
        document();
      } catch (const DbError& e) {
        ShowDbError(QStringLiteral("打印住院发票"), QStringLiteral("打印失败!"), e.text());
      }
    };
    followOn([&] { PrintGFFP(db, s, numberText, settlement); });
    followOn([&] { PrintZZRefundNotice(db, s, settlement); });
  });
  // True only after the direct print reported its due pages as done. The return for an unknown
  // print type leaves just the lambda, so control still arrives here, with onStock false. Paper 0
  // stands for no paper and is skipped.
  if (onStock && paper > 0) markInvoicePrinted(db, paper);
  return failure;
}

}  // namespace his::printing

namespace his::printing {

// Repeats the print until it succeeds or the cashier declines. A refusal already shown to the user
// returns an empty text and so ends the loop like a success.
void PrintJSFPAtDesk(Database& db, const QString& numberText, const QString& feeCategory, const QString& parentPaper,
                     qint64 settlement, qint64 paper) {
  for (;;) {
    QString failure;
    try {
      // The settings are read again on each round, so a parameter corrected between two tries
      // takes effect at once.
      failure = PrintJSFP(db, SessionInvoicePrintSettings(db), numberText, feeCategory, parentPaper, settlement, paper);
    } catch (const std::exception& e) {
      failure = QString::fromUtf8(e.what());
    }
    // What the print read must not hold the next desk's work open.
    if (db.inTransaction() && !db.holdsWrites()) db.commit();
    if (failure.isEmpty()) return;
    ShowCaptionedBox(QStringLiteral("打印失败"), QStringLiteral("打印失败，请重新补打本发票!"), BoxError);
    // A yes runs the whole of PrintJSFP again with the same number, including its follow-on
    // documents.
    if (!AskYesNo(QStringLiteral("是否现在用发票号%1重新打印本发票?").arg(numberText), QStringLiteral("打印失败"))) return;
  }
}

}  // namespace his::printing
