#include "printing/settlement_invoice_print.h"

#include <QSqlQuery>
#include <optional>

#include "core/base/text_helpers.h"

#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "printing/invoice_layouts.h"
#include "printing/printer_roles_service.h"

namespace his::printing {

namespace {

const QString kPicture = QStringLiteral("0.00");

// The stand-in until the invoicing system is connected: nothing is issued.
class UnconnectedInvoicingSystem : public InvoicingSystem {
 public:
  QString GetKPCurrentNumber(const QString&) override { return QString(); }
  void IssueKPInvoice(const QString&, const QString&, int, qint64) override {
    ShowCaptionedBox(QStringLiteral("操作失败"), QStringLiteral("开票系统未连接,转入开票终止!"), BoxError);
  }
};

std::shared_ptr<InvoicingSystem>& invoicingSystem() {
  static std::shared_ptr<InvoicingSystem> s;
  return s;
}

// An amount in its shortest decimal form (12.5, not 12.50).
QString shortest(const Money& m) {
  QString t = m.toString(4);
  if (t.contains(QLatin1Char('.'))) {
    while (t.endsWith(QLatin1Char('0'))) t.chop(1);
    if (t.endsWith(QLatin1Char('.'))) t.chop(1);
  }
  return t;
}

// Creates a layout; a layout that cannot be read is shown and its text
// comes back in *failure.
template <class Form>
std::unique_ptr<Form> openLayout(QString* failure) {
  try {
    return std::make_unique<Form>();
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
  f.ClearValues();
  f.SetValue(QStringLiteral("qrlbFPXH00"), inv.numberLeft);
  f.SetValue(QStringLiteral("qrlbFPXH01"), inv.numberRight);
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
  f.SetValue(QStringLiteral("qrlbFPH"), inv.serial.isEmpty() ? QString::number(settlement) : inv.serial);
  f.SetValue(QStringLiteral("qrlbbxh"), inv.insuranceNo);
  f.SetValue(QStringLiteral("qrlbKB"), inv.ward);
  f.SetValue(QStringLiteral("qrlbybye"), inv.balanceLine);
  f.SetValue(QStringLiteral("qrlbYear"), inv.year);
  f.SetValue(QStringLiteral("qrlbY"), inv.month);
  f.SetValue(QStringLiteral("qrlbR"), inv.day);
  f.SetValue(QStringLiteral("qrlbSFY"), inv.cashier);

  QString cashCollect = inv.cashToCollect, transferCollect = inv.transferToCollect;
  if (stock) {
    if (!inv.cashCollect.isZero()) cashCollect = inv.collectMark + shortest(inv.cashCollect);
    if (!inv.transferCollect.isZero()) transferCollect = inv.collectMark + shortest(inv.transferCollect);
  }
  const std::pair<const char*, QString> deposits[] = {
      {"qrlbYSXJ00", inv.cashReceived},     {"qrlbYBXJ00", cashCollect},     {"qrlbYTXJ00", inv.cashRefund},
      {"qrlbYSZZ00", inv.transferReceived}, {"qrlbYBZZ00", transferCollect}, {"qrlbYTZZ00", inv.transferRefund}};
  for (const auto& [field, value] : deposits)
    f.SetValue(QString::fromLatin1(field), stock && value.isEmpty() ? kPicture : value);

  f.SetValue(QStringLiteral("qrlbTCJJZF"), inv.fundCell);
  const bool billed = inv.accountCaption == QLatin1String("记帐金额:");
  f.SetValue(QStringLiteral("QRLabel32"), stock && !billed ? QString() : inv.accountCaption);
  f.SetValue(QStringLiteral("qrlbGGZHZF"), inv.accountCell);
  f.SetValue(QStringLiteral("qrlbSBTCJJ"), inv.insuranceLine);
  f.SetValue(QStringLiteral("qrlbGRXJZF"), inv.selfPay);
  f.SetValue(QStringLiteral("qrlbHJJE"), inv.totalFigures);
  f.SetValue(QStringLiteral("qrlbHJDXJE"), inv.totalCapitals);
  for (size_t i = 0; i < inv.itemSlots.size() && i < size_t(kInvoiceSlots); ++i) {
    f.SetValue(QStringLiteral("qrlbFeeItem_%1").arg(i + 1), inv.itemSlots[i].name);
    f.SetValue(QStringLiteral("qrlbFeeMoney_%1").arg(i + 1), inv.itemSlots[i].amountText);
  }
}

// The second receipt, every value into both copies; the stock carries the
// date's words.
void fillSecondReceipt(LayoutForm& f, const SettlementInvoice& inv, bool stock) {
  const SecondReceipt& r = *inv.secondReceipt;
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
  for (const auto& [fields, value] : values) {
    f.SetValue(QString::fromLatin1(fields.first), value);
    f.SetValue(QString::fromLatin1(fields.second), value);
  }
}

// The preview window's "套打(&T)": the same invoice on the stock, on the
// serial it was previewed with, only the bill that window shows.
OverprintRoutine overprintOf(Database& db, const InvoicePrintSettings& settings, const QString& numberText,
                             qint64 settlement) {
  return [&db, settings, numberText, settlement](const PreviewBill& bill) {
    const DirectPrintPart part =
        bill.kind == QLatin1String("6") ? DirectPrintPart::SecondReceipt : DirectPrintPart::Invoice;
    try {
      PrintJSFPDirect(db, settings, numberText, settlement, 0, part);
    } catch (const DbError& e) {
      ShowDbError(QStringLiteral("打印住院发票"), QStringLiteral("发票打印失败!"), e.text());
    }
  };
}

bool splitSetDue(const InvoicePrintSettings& s, const QString& feeCategory) {
  const QString list = s.ZY_KZMZFBBRCFFP.trimmed();
  return list != QLatin1String("-1") && ListHolds(list, feeCategory.trimmed());
}

// The hospital variant's invoice: the number always on the left, the
// account balance for every insured stay, the settlement's own date and
// cashier, no marks, and the medical total as it stands.
InvoiceSettings variantSettings(const InvoiceSettings& is) {
  InvoiceSettings v = is;
  v.ZY_FPXHSFXSZYSJ = QStringLiteral("N");
  v.ZY_XNHBRSFXSYBZHJE = QStringLiteral("N");
  v.ZY_FPRQDYSFXSDYRQ = QStringLiteral("N");
  v.ZY_FPTHBJXX.clear();
  v.SF_SFSYSFXMZMYHJM = QStringLiteral("N");
  v.hospitalId.clear();
  return v;
}

void adjustForVariant(Database& db, const InvoiceSettings& is, SettlementInvoice& inv, qint64 settlement) {
  inv.ward = QStringLiteral("眼科");
  const Money total = MedicalTotal(db, settlement, is.SF_SFCFFP == QLatin1String("Y"));
  inv.total = total;
  inv.totalFigures = FormatMoneyPicture(total, kPicture);
  inv.totalCapitals = FormatAmountCapitals(total.abs());
  if (total < Money::fromUnits(1)) inv.totalCapitals += QStringLiteral("(退款)");
  if (inv.slot17Widened) inv.itemSlots[16].amountText.clear();
  if (inv.secondReceipt) {
    inv.secondReceipt->date.clear();
    inv.secondReceipt->depositsText = kPicture;
  }
}

// The invoice as the chosen layout says it, or the refusal already shown.
std::optional<SettlementInvoice> buildFor(Database& db, const InvoicePrintSettings& s, bool variant, bool stock,
                                          const QString& numberText, qint64 settlement, qint64 paper) {
  InvoiceSettings is = variant ? variantSettings(s.templ.invoice) : s.templ.invoice;
  // The stock's cashier field knows the badge site only.
  if (stock) is.pinyinSite.clear();
  InvoiceBuild b = BuildSettlementInvoice(db, is, numberText, settlement, paper);
  if (b.refusal) {
    InvoiceRefusal r = *b.refusal;
    if (!r.questionIcon)
      r.text = stock ? QStringLiteral("查找不到打印的收费项目，系统自动不打印发票！")
                     : variant ? QStringLiteral("查找不到打印的收费目项，发票不打印！") : r.text;
    ShowInvoiceRefusal(r);
    return std::nullopt;
  }
  if (variant) adjustForVariant(db, is, *b.invoice, settlement);
  return std::move(*b.invoice);
}

template <class PreviewForm>
void previewOn(Database& db, const InvoicePrintSettings& settings, bool variant, const QString& numberText,
               qint64 settlement, qint64 paper) {
  PrintWithRolePrinter(settings.templ.invoicePrinter, [&] {
    QString failure;
    auto form = openLayout<PreviewForm>(&failure);
    if (!form) return;
    const std::optional<SettlementInvoice> inv = buildFor(db, settings, variant, false, numberText, settlement, paper);
    if (!inv) return;
    form->FPJZDH00 = double(settlement);
    form->ApplyInvoicePage();
    form->SetOverprintRoutine(overprintOf(db, settings, numberText, settlement));
    fillInvoicePage(*form, *inv, settlement, false);
    if (paper == 0 || inv->paperKind == 3) form->QuickRep1Preview();
    if (inv->secondReceipt && (paper == 0 || inv->paperKind == 10)) {
      if (!variant && settings.ZY_HSFPJGS.trimmed() == QLatin1String("Y")) {
        PrintHSFReceipt(HSFReceiptOf(*inv), true);
      } else {
        fillSecondReceipt(*form, *inv, false);
        form->QuickRep2Preview();
      }
    }
  });
}

template <class PrintForm>
QString printOn(Database& db, const InvoicePrintSettings& settings, bool variant, const QString& numberText,
                qint64 settlement, qint64 paper, DirectPrintPart part) {
  QString failure;
  PrintWithRolePrinter(settings.templ.invoicePrinter, [&] {
    const std::optional<SettlementInvoice> inv = buildFor(db, settings, variant, true, numberText, settlement, paper);
    if (!inv) return;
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
    if (failure.isEmpty() && receiptDue) {
      fillSecondReceipt(*form, *inv, true);
      failure = form->Print(QStringLiteral("QuickRep2"), Face::Overprint);
    }
  });
  return failure;
}

}  // namespace

InvoicePrintSettings SessionInvoicePrintSettings(Database& db) {
  InvoicePrintSettings s;
  s.templ = SessionTemplateSettings(db);
  const SystemParamValues& p = Params();
  s.ZY_FPGE00 = p.ParamFPGE00.trimmed();
  s.ZY_BRCYFPDYLX = p.ParamBRCYFPDYLX;
  s.ZY_KZMZFBBRCFFP = p.ParamKZMZFBBRCFFP;
  s.ZY_HSFPJGS = p.ParamHSFPJGS;
  s.ZY_SFQYCZPJKPJK = p.ParamSFQYCZPJKPJK;
  s.QYKPXT = p.InvoicingSystemOn;
  s.ZY_KP_ZYFPDYPLBH = p.ParamKP_ZYFPDYPLBH;
  s.ZY_KP_FPZRDYMS = p.ParamKP_FPZRDYMS;
  s.ZYFP00 = p.InvoicePrintMode;
  return s;
}

void SetInvoicingSystem(std::shared_ptr<InvoicingSystem> system) { invoicingSystem() = std::move(system); }

InvoicingSystem& CurrentInvoicingSystem() {
  static UnconnectedInvoicingSystem standIn;
  return invoicingSystem() ? *invoicingSystem() : standIn;
}

void PreviewJSFP(Database& db, const InvoicePrintSettings& settings, const QString& numberText, const QString& mode,
                 qint64 settlement, qint64 paper) {
  Q_UNUSED(mode);
  if (settings.ZY_FPGE00 == QLatin1String("FR3")) {
    PrintFPByTemplate(db, settings.templ, numberText, true, settlement, paper);
  } else if (settings.ZY_FPGE00 == QLatin1String("3")) {
    previewOn<TfrmZYSf_PreviewZYZhiFeiSheet_1>(db, settings, true, numberText, settlement, paper);
  } else {
    previewOn<TfrmZYSF_PreviewZYZhiFeiSheet>(db, settings, false, numberText, settlement, paper);
  }
}

QString PrintJSFPDirect(Database& db, const InvoicePrintSettings& settings, const QString& numberText,
                        qint64 settlement, qint64 paper, DirectPrintPart part) {
  if (settings.ZY_FPGE00 == QLatin1String("FR3")) {
    PrintFPByTemplate(db, settings.templ, numberText, false, settlement, paper);
    return QString();
  }
  if (settings.ZY_FPGE00 == QLatin1String("3"))
    return printOn<TfrmZYSf_PrintZYZhiFeiSheet_1>(db, settings, true, numberText, settlement, paper, part);
  return printOn<TfrmZYSF_PrintZYZhiFeiSheet>(db, settings, false, numberText, settlement, paper, part);
}

QString PrintJSFP(Database& db, const InvoicePrintSettings& s, const QString& numberText, const QString& feeCategory,
                  const QString& parentPaper, qint64 settlement, qint64 paper) {
  QString failure;
  // The printer current before is back at the end of every branch, also
  // when a step throws.
  PrintWithRolePrinter(QString(), [&] {
    if (s.ZY_SFQYCZPJKPJK == QLatin1String("Y") && s.QYKPXT == QLatin1String("Y")) {
      InvoicingSystem& kp = CurrentInvoicingSystem();
      const QString kind = s.ZY_KP_ZYFPDYPLBH.trimmed();
      kp.IssueKPInvoice(kind, kp.GetKPCurrentNumber(kind), s.ZY_KP_FPZRDYMS, settlement);
    } else {
      std::vector<qint64> papers;
      bool parentGiven = false;
      const qint64 parent = parentPaper.trimmed().toLongLong(&parentGiven);
      if (parentGiven && splitSetDue(s, feeCategory)) {
        QSqlQuery q = db.select(QStringLiteral("select PJH000 from ZY_PJSYQK where PLBH00 = 3 and PJZT00 <> '1' "
                                               "and FZPJH0 = :lvFZPJH0 order by PJH000"),
                                {{QStringLiteral(":lvFZPJH0"), parent}});
        while (q.next()) papers.push_back(q.value(0).toLongLong());
      }
      if (papers.size() > 1) {
        for (size_t n = 0; n < papers.size(); ++n) {
          const QString text = QStringLiteral("请确认在打印机中已放好发票? 正准备打印第【%1】张发票,共【%2】张发票")
                                   .arg(n + 1)
                                   .arg(papers.size());
          // Holds the print until the cashier has loaded the paper.
          ShowCaptionedBox(QStringLiteral("打印提示"), text, BoxInfo);
          PrintSplitFP(db, s.templ, QString::number(settlement), QString::number(papers[n]), numberText, s.ZYFP00,
                       int(n) + 1, QStringLiteral("0"));
        }
      } else if (s.ZY_BRCYFPDYLX.trimmed() == QLatin1String("Y")) {
        if (s.ZYFP00 == QLatin1String("N"))
          PreviewJSFP(db, s, numberText, QStringLiteral("0"), settlement, paper);
        else
          failure = PrintJSFPDirect(db, s, numberText, settlement, paper);
      } else {
        // Neither the invoice nor its follow-on documents.
        return;
      }
    }
  });
  return failure;
}

}  // namespace his::printing
