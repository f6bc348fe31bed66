/*
 * Fills report-template forms for a settlement invoice, a paper of a split invoice set and a
 * meal-fee receipt, then previews or prints them. Each print opens its layout, checks it against a
 * list of field names, writes texts by field name and outputs the first page. Amounts come from
 * the settlement through ReadInvoiceSource, ReadInvoiceLines and direct queries, and the switches
 * arrive as a TemplateSettings argument. The lists of field names and the fill functions belong
 * together: a field written by a fill must be in the list of its template. The two invoice prints
 * run inside PrintWithRolePrinter, the receipt does not.
 */
#include "printing/invoice_templates.h"

#include <QFileInfo>
#include <QSqlQuery>

#include "core/base/app_paths.h"
#include "core/base/ini_file.h"
#include "core/base/text_helpers.h"
#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/invoice_texts.h"
#include "core/session/session_state.h"
#include "printing/invoice_format_form.h"
#include "printing/printer_roles_service.h"

namespace his::printing {

namespace {

// Doubles as the text of a zero amount: fillDeposits and the split fill write it straight into
// fields, and publicExpenseReduction compares a formatted amount with it.
const QString kPicture = QStringLiteral("0.00");
const QString kMissingTemplate = QStringLiteral(" 打印模板不存在，请和管理员联系！");

QString fmt(const Money& m) { return FormatMoneyPicture(m, kPicture); }
QString yuan(const QString& caption, const Money& m) { return caption + fmt(m) + QStringLiteral("元"); }
// Cuts by position, so it expects YYYYMMDD: characters 0-3, 4-5 and 6-7. An empty date still gives
// the three unit characters "年月日".
QString dateCn(const QString& d) {
  return d.mid(0, 4) + QStringLiteral("年") + d.mid(4, 2) + QStringLiteral("月") + d.mid(6, 2) + QStringLiteral("日");
}

// One chooser for the whole process, held in a function static. An empty function means the
// built-in dialog, which is how PrintFPByTemplate reads it.
InvoiceFormatChooser& chooser() {
  static InvoiceFormatChooser c;
  return c;
}

// Numbers from 1: a count of 2 gives item_1, money_1, item_2, money_2. The names must stay those
// fillSlots writes, or the template check would cover other fields than the fill.
QStringList slotMemos(int count) {
  QStringList m;
  for (int i = 1; i <= count; ++i)
    m << QStringLiteral("qrlbFeeItem_%1").arg(i) << QStringLiteral("qrlbFeeMoney_%1").arg(i);
  return m;
}

// The loop runs over what FitLines returns, so that call alone keeps the index within count. Slots
// past the last line are not touched; the caller must have blanked them before.
void fillSlots(LayoutForm& form, const std::vector<InvoiceLine>& lines, int count) {
  const std::vector<InvoiceLine> fitted = FitLines(lines, count);
  for (size_t i = 0; i < fitted.size(); ++i) {
    form.SetValue(QStringLiteral("qrlbFeeItem_%1").arg(i + 1), fitted[i].name);
    form.SetValue(QStringLiteral("qrlbFeeMoney_%1").arg(i + 1), fitted[i].amountText);
  }
}

// Opens a template of layouts/; nullptr once the operator has been told why
// it cannot print: missing (under the name the site knows it by), unreadable,
// or lacking a field this print fills.
std::unique_ptr<LayoutForm> openTemplate(const QString& name, const QString& missingText, const QStringList& memos) {
  // Tested before opening, so that a missing file gets the caller's wording and not the message of
  // an unreadable one.
  if (!QFileInfo::exists(LayoutFilePath(name))) {
    ShowInfoBox(missingText);
    return nullptr;
  }
  auto form = OpenLayoutForm<LayoutForm>(name);
  // No box here, in contrast to the two other exits: that the operator has been told rests on
  // OpenLayoutForm.
  if (!form) return nullptr;
  if (const QString lacks = TemplateLacks(*form, memos); !lacks.isEmpty()) {
    ShowErrorBox(lacks);
    return nullptr;
  }
  return form;
}

// Needs a layout with at least one page, since front() of an empty list is undefined.
QString firstPage(const LayoutForm& form) { return form.layout().pages.front().name; }

// Shows the filled template in the preview window (no overprint box), or
// prints it on the current printer without a dialog.
void output(const LayoutForm& form, bool preview) {
  if (preview) {
    BillPreviewRequest r;
    r.kind = QStringLiteral("1");
    r.hideOverprintBox = true;
    form.Preview(firstPage(form), r);
  } else {
    form.Print(firstPage(form));
  }
}

// The deposit block of a template: the refunds, the other items on the side
// the cash balance is on, a negative refund moved to the amount to collect.
void fillDeposits(LayoutForm& form, const InvoiceSource& v) {
  // The other items go to the transfer side only when the cash balance is zero. With XJYE00 0,
  // ZZYE00 50 and other items 20, transfer becomes 70; with XJYE00 30 instead, cash becomes 50 and
  // transfer stays 50.
  Money cash = v.XJYE00, transfer = v.ZZYE00;
  (v.XJYE00.isZero() ? transfer : cash) += v.otherItemsTotal;
  form.SetValue(QStringLiteral("qrlbYTXJ00"), fmt(cash));
  form.SetValue(QStringLiteral("qrlbYTZZ00"), fmt(transfer));
  // A cash balance of -12.50 shows as 12.50 to collect, and the refund written just above is
  // overwritten with 0.00, so this must follow that write. For a balance of zero or more the
  // collect field is left as the caller blanked it.
  if (cash < Money()) {
    form.SetValue(QStringLiteral("qrlbYBXJ00"), fmt(cash.abs()));
    form.SetValue(QStringLiteral("qrlbYTXJ00"), kPicture);
  }
  if (transfer < Money()) {
    form.SetValue(QStringLiteral("qrlbYBZZ00"), fmt(transfer.abs()));
    form.SetValue(QStringLiteral("qrlbYTZZ00"), kPicture);
  }
}

// Both fills date through this, so an invoice and a split paper of one settlement follow the same
// rule.
QString invoiceDate(const InvoiceSettings& s, const InvoiceSource& v) {
  return s.ZY_FPRQDYSFXSDYRQ.trimmed() == QLatin1String("Y") ? s.today : v.JZRQ00;
}

void fillDate(LayoutForm& form, const QString& date) {
  form.SetValue(QStringLiteral("qrlbYear"), date.mid(0, 4));
  form.SetValue(QStringLiteral("qrlbY"), date.mid(4, 2));
  form.SetValue(QStringLiteral("qrlbR"), date.mid(6, 2));
}

// Shared by both invoice templates. A field added here has to go into InvoiceTemplateMemos and
// SplitTemplateMemos alike.
void fillPatient(LayoutForm& form, const InvoiceSource& v) {
  form.SetValue(QStringLiteral("qrlbName"), v.XM0000);
  form.SetValue(QStringLiteral("qrlbZYH"), v.ZYH000);
  // A settlement that was not found shows a blank number instead of whatever JZDH00 holds then.
  form.SetValue(QStringLiteral("qrlbFPH"), v.found ? QString::number(v.JZDH00) : QString());
  form.SetValue(QStringLiteral("qrlbbxh"), v.YBID00);
  form.SetValue(QStringLiteral("qrlbKB"), v.DQBQMC);
  form.SetValue(QStringLiteral("qrlbJSRQ00"), QStringLiteral("结算日期：") + v.periodStart + QStringLiteral("至") + v.periodEnd);
  form.SetValue(QStringLiteral("qrlbYSXJ00"), fmt(v.YSZJE0));
  form.SetValue(QStringLiteral("qrlbYSZZ00"), fmt(v.ZZZJE0));
}

// Judged on the printed text and not with isZero, so an amount that would print as 0.00 counts as
// no reduction.
bool publicExpenseReduction(const InvoiceSource& v) { return fmt(v.GFJE00) != kPicture && v.SFJSDW == QLatin1String("Y"); }

// True when JZJE00 is the one non-zero amount of the three. Both fills then derive the account
// amount from JZJE00 and the split switch.
bool billedOnly(const InvoiceSource& v) { return !v.JZJE00.isZero() && v.GRZHZF.isZero() && v.TCJJZF.isZero(); }

}  // namespace

TemplateSettings SessionTemplateSettings(Database& db) {
  TemplateSettings s;
  // Read first, because its badgeSite is the default of the parameter on the next line.
  s.invoice = SessionInvoiceSettings(db);
  s.ZY_MZFPXZYYIDWH = StoreParam(QStringLiteral("ZY_MZFPXZYYIDWH"), s.invoice.badgeSite);
  s.siteId = Session().SiteId;
  s.operatorName = Session().OperatorName;
  s.invoicePrinter = SessionPrinterRoles().invoice;
  return s;
}

// Compares the whole caption after trimming the choice, accelerator mark included, so the captions
// here must match those the chooser returns.
std::optional<QString> InvoiceTemplateOfChoice(const QString& choice) {
  static const std::pair<const char*, const char*> kButtons[] = {
      {"院内非正式(&1)", "院内非正式住院发票"},
      {"Quenhale医疗机构(&2)", "Quenhale医疗机构住院发票"},
      {"省财政厅(&3)", "省财政厅住院发票"},
  };
  for (const auto& [caption, file] : kButtons)
    if (choice.trimmed() == QString::fromUtf8(caption)) return QString::fromUtf8(file);
  return std::nullopt;
}

void SetInvoiceFormatChooser(InvoiceFormatChooser c) { chooser() = std::move(c); }

// Holds the conditional fields too, such as Memo1 and QRLabel80. A template lacking one is turned
// away before the fill starts, even if this invoice would not have used the field.
QStringList InvoiceTemplateMemos() {
  return QStringList{"qrlbFPXH00", "QRLabel80",  "qrlbYHJE00", "qrlbJSRQ00", "Memo1",      "qrlbName",   "qrlbZYH",
                     "qrlbFPH",    "qrlbbxh",    "qrlbybye",   "qrlbYSXJ00", "qrlbYSZZ00", "qrlbYTXJ00", "qrlbYTZZ00",
                     "qrlbYBXJ00", "qrlbYBZZ00", "MemoCZRQ00", "MemoCZYXM0", "qrlbSFY",    "qrlbYear",   "qrlbY",
                     "qrlbR",      "qrlbKB",     "qrlbTCJJZF", "qrlbGGZHZF", "qrlbSBTCJJ", "qrlbSBZFE0", "qrlbBJZFE0",
                     "qrlbHJJE",   "qrlbGRXJZF", "qrlbHJDXJE"} +
         slotMemos(kInvoiceSlots);
}

// Used twice: for the check before the fill, and by FillSplitFPTemplate to blank the form. The 21
// slots must equal the count that function passes to fillSlots.
QStringList SplitTemplateMemos() {
  return QStringList{"qrlbFPH000", "qrlbFPXH00", "qrlbHJJE",   "qrlbHJDXJE", "qrlbSFY",    "qrlbJSRQ00",
                     "qrlbName",   "qrlbZYH",    "qrlbFPH",    "qrlbbxh",    "qrlbYear",   "qrlbY",
                     "qrlbR",      "qrlbKB",     "qrlbYSXJ00", "qrlbYSZZ00", "qrlbYTXJ00", "qrlbYTZZ00",
                     "qrlbYBXJ00", "qrlbYBZZ00", "qrlbybye",   "qrlbSBTCJJ", "qrlbSBZFE0", "qrlbBJZFE0",
                     "qrlbGGZHZF", "qrlbGRXJZF", "qrlbTCJJZF"} +
         slotMemos(21);
}

QStringList HSFReceiptMemos() {
  return {"JZRQ00", "ZYH000", "SKR000", "BRXM00", "BFH000", "CWH000", "XMBT00", "XMFY00",
          "XMBT01", "XMFY01", "JEDX00", "JEXX00", "YJJHJ0", "YJXJ00", "YTJE00"};
}

// May stop half-way: both refusals return after some fields have been written, so a caller must go
// by the returned output flag and not by the state of the form.
TemplateFill FillFPTemplate(Database& db, LayoutForm& form, const TemplateSettings& settings, const QString& serial,
                            qint64 settlement, qint64 paper, bool listedSite) {
  const InvoiceSettings& is = settings.invoice;
  const bool split = is.SF_SFCFFP == QLatin1String("Y");
  // Both calls come before the first SetValue, because several fields below are written only in
  // some cases and get no blank of their own.
  form.BlankFixedTexts();
  form.ClearValues();

  QString number = serial;
  // With "1" the settlement number takes the place of the serial, keeping the prefix if the serial
  // had one: serial "NO:0012" and settlement 5678 give "NO: 5678", serial "0012" gives "5678".
  if (is.ZY_FZFPDYPJXHLX == QLatin1String("1"))
    number = (serial.contains(QLatin1String("NO:")) ? QStringLiteral("NO: ") : QString()) + QString::number(settlement);
  form.SetValue(QStringLiteral("qrlbFPXH00"), number);
  // reprintSerial may be empty, hence the test before the call. No answer, or an answer of "0",
  // leaves the label blank.
  if (is.ZY_SFTSDYZSFP == QLatin1String("Y") && is.reprintSerial) {
    const std::optional<QString> old = is.reprintSerial();
    if (old && old->trimmed() != QLatin1String("0"))
      form.SetValue(QStringLiteral("QRLabel80"), QStringLiteral("票据号") + old->trimmed() + QStringLiteral("已作废"));
  }
  // The sum covers the settlement's fee rows with JMBZ00 '2' and loses its sign in the query. A
  // zero discount leaves the field blank.
  if (listedSite) {
    const Money discount = Money::fromVariant(db.scalar(
        QStringLiteral("select abs(sum(A.HJJE00)) from ZY_FYMX00 A, ZY_BRFY00 B "
                       "where A.DJH000 = B.DJH000 and B.JZDH00 = :lvJZDH00 and A.JMBZ00 = '2'"),
        {{QStringLiteral(":lvJZDH00"), settlement}}));
    if (!discount.isZero()) form.SetValue(QStringLiteral("qrlbYHJE00"), yuan(QStringLiteral("优惠:"), discount));
  }
  const InvoiceSource v = ReadInvoiceSource(db, settlement, paper);

  // A re-settlement says what the settlement it replaced refunded already.
  if (v.CXJZDH != 0 && v.XJYE00 >= Money()) {
    QSqlQuery e = db.select(QStringLiteral("select XJYE00, JZRQ00 from ZY_JZB000 where JZDH00 = :lvJZDH00"),
                            {{QStringLiteral(":lvJZDH00"), v.CXJZDH}});
    if (e.next()) {
      const Money earlier = Money::fromVariant(e.value(0));
      // Never shown below zero: a balance of 100 with 30 refunded earlier leaves 70, with 130
      // refunded earlier it leaves 0.
      Money still = v.XJYE00 - earlier;
      if (still < Money()) still = Money();
      form.SetValue(QStringLiteral("Memo1"), dateCn(e.value(1).toString().trimmed()) + QStringLiteral("已退还金额") +
                                                 fmt(earlier) + QStringLiteral("元,本次结算应退还") + fmt(still) +
                                                 QStringLiteral("元"));
    }
  }

  // Applies only when invoices are split and the fee category is neither 1 nor 3. The output flag
  // of false keeps the partly filled form from being printed.
  if (v.FBBH00 != 1 && v.FBBH00 != 3 && split && v.SJZFJE.isZero())
    return {false, InvoiceRefusal{QStringLiteral("公费病人发票的自付金额为零,系统自动不打印该发票!"), true}};

  fillPatient(form, v);
  // Decided by YBZYH0 and not by the amount, so a zero balance is printed here, while the split
  // fill leaves it blank.
  if (v.YBZYH0 != QLatin1String("0"))
    form.SetValue(QStringLiteral("qrlbybye"), QStringLiteral("医保账户余额:") + fmt(v.YBZHYE));
  fillDeposits(form, v);
  const QString date = invoiceDate(is, v);
  form.SetValue(QStringLiteral("MemoCZRQ00"), dateCn(date));
  form.SetValue(QStringLiteral("MemoCZYXM0"), settings.operatorName);
  // The test for an empty id matters: two unset ids would be equal and select XKH000.
  form.SetValue(QStringLiteral("qrlbSFY"),
                !is.hospitalId.isEmpty() && is.hospitalId == is.badgeSite ? v.XKH000 : v.JZYXM0);
  fillDate(form, date);
  const bool reduction = publicExpenseReduction(v);
  // Chosen by the same flag as the text below, so the fund amount shown is also the one subtracted
  // from the patient's cash.
  const Money fund = reduction ? v.GFJE00 : v.TCJJZF;
  form.SetValue(QStringLiteral("qrlbTCJJZF"), reduction ? fmt(v.GFJE00) + QStringLiteral("(减免)") : fmt(v.TCJJZF));

  const bool scheme14 = ListHolds(v.YBBHSB, QStringLiteral("14"));
  // GRZHZF 100 and SBGRZH 20 give 120, but 100 when YBBHSB holds scheme 14. That scheme also
  // leaves the commercial part out of the cash subtraction below.
  Money account = scheme14 ? v.GRZHZF : v.GRZHZF + v.SBGRZH;
  Money commercial;
  // JZJE00 replaces the account amount here, any SBGRZH included, or zero does when invoices are
  // split. The commercial amount stays zero in this branch, so it cannot lower the cash.
  if (billedOnly(v)) {
    account = split ? Money() : v.JZJE00;
  } else {
    commercial = v.SBTCJJ;
    if (!v.SBTCJJ.isZero()) form.SetValue(QStringLiteral("qrlbSBTCJJ"), yuan(QStringLiteral("商保基金支付:"), v.SBTCJJ));
  }
  form.SetValue(QStringLiteral("qrlbGGZHZF"), fmt(account));
  QString hospital;
  // The second part brings its own leading space as separator. With both amounts zero the field is
  // written empty.
  if (!v.YBYL05.isZero()) hospital = yuan(QStringLiteral("医院支付:"), v.YBYL05);
  if (!v.SBZFE0.isZero()) hospital += yuan(QStringLiteral(" 商保基金:"), v.SBZFE0);
  form.SetValue(QStringLiteral("qrlbSBZFE0"), hospital);
  if (!v.BJZFE0.isZero()) form.SetValue(QStringLiteral("qrlbBJZFE0"), yuan(QStringLiteral("保健基金:"), v.BJZFE0));

  const Money medical = MedicalTotal(db, settlement, split);
  form.SetValue(QStringLiteral("qrlbHJJE"), fmt(medical));
  // The patient's cash is worked out from the amounts themselves, never read
  // back from the texts just written.
  const Money cash = medical - fund - account - (scheme14 ? Money() : commercial);
  // Medical 1000, fund 600, account 150 and commercial 50 leave 200.00; under scheme 14 the
  // commercial 50 is not taken off and 250.00 is shown.
  form.SetValue(QStringLiteral("qrlbGRXJZF"), fmt(cash));
  // The capitals are made from the absolute amount, so the suffix has to mark a refund. The limit
  // is fromUnits(1) and not zero, so a total of zero carries the suffix as well.
  form.SetValue(QStringLiteral("qrlbHJDXJE"), FormatAmountCapitals(medical.abs()) +
                                                  (medical < Money::fromUnits(1) ? QStringLiteral("(退款)") : QString()));

  const std::vector<InvoiceLine> lines = ReadInvoiceLines(db, settlement, false, is.SF_SFCFFP != QLatin1String("N"));
  if (lines.empty()) return {false, InvoiceRefusal{QStringLiteral("查找不到打印的收费项目，发票不打印！"), false}};
  fillSlots(form, lines, kInvoiceSlots);
  // For an existing paper the kind must be 3. Otherwise the result has neither output nor refusal,
  // and PrintFPByTemplate ends without a message.
  return {paper == 0 || v.paperKind == 3, std::nullopt};
}

void PrintFPByTemplate(Database& db, const TemplateSettings& settings, const QString& serial, bool preview,
                       qint64 settlement, qint64 paper) {
  // The whole job sits in the callback, so its early returns leave only the callback and control
  // goes back through PrintWithRolePrinter.
  PrintWithRolePrinter(settings.invoicePrinter, [&] {
    const bool listed = ListHolds(settings.ZY_MZFPXZYYIDWH, settings.siteId);
    QString file = kProvincialInvoiceTemplate;
    QString missing = QStringLiteral("省财政厅住院发票.fr3") + kMissingTemplate;
    if (listed) {
      QString choice;
      const bool chosen = chooser() ? chooser()(QStringLiteral("请选择住院发票格式:"), &choice)
                                    : ChooseInvoiceFormat(QStringLiteral("请选择住院发票格式:"), &choice);
      // A cancelled dialog and a caption that matches no button both end as nullopt and get the
      // same message.
      const std::optional<QString> chosenFile = chosen ? InvoiceTemplateOfChoice(choice) : std::nullopt;
      if (!chosenFile) {
        ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("未选择发票格式！"), BoxInfo);
        return;
      }
      file = *chosenFile;
      missing = file + QStringLiteral(".fr3") + kMissingTemplate;
    }
    std::unique_ptr<LayoutForm> form = openTemplate(file, missing, InvoiceTemplateMemos());
    if (!form) return;
    const TemplateFill fill = FillFPTemplate(db, *form, settings, serial, settlement, paper, listed);
    if (fill.refusal) ShowInvoiceRefusal(*fill.refusal);
    if (fill.output) output(*form, preview);
  });
}

QString SplitFPTemplateOf(int paperNo) {
  return paperNo == 1 ? QStringLiteral("住院病人拆分发票医保项目") : QStringLiteral("住院病人拆分发票");
}

void FillSplitFPTemplate(Database& db, LayoutForm& form, const TemplateSettings& settings, qint64 settlement,
                         qint64 paper, int paperNo, const QString& mark) {
  // Blanks just the listed fields; the template's fixed texts stay, in contrast to FillFPTemplate.
  for (const QString& memo : SplitTemplateMemos()) form.SetValue(memo, QString());
  QSqlQuery p = db.select(QStringLiteral("select PJH000, PJXH00, XJJE00, ZZJE00, CZYXM0 from ZY_PJSYQK "
                                         "where PJH000 = :lvPJH000"),
                          {{QStringLiteral(":lvPJH000"), paper}});
  // Without a paper row these five fields stay blank and the rest of the form is filled all the
  // same.
  if (p.next()) {
    const QString id = p.value(0).toString().trimmed();
    // Paper 12345 with mark "2" reads "12345(2)"; with mark "0" it reads "12345".
    form.SetValue(QStringLiteral("qrlbFPH000"), mark == QLatin1String("0") ? id : id + '(' + mark + ')');
    form.SetValue(QStringLiteral("qrlbFPXH00"), p.value(1).toString().trimmed());
    const Money total = Money::fromVariant(p.value(2)) + Money::fromVariant(p.value(3));
    form.SetValue(QStringLiteral("qrlbHJJE"), fmt(total));
    form.SetValue(QStringLiteral("qrlbHJDXJE"), FormatAmountCapitals(total));
    form.SetValue(QStringLiteral("qrlbSFY"), p.value(4).toString().trimmed());
  }
  // Values from here on belong to the settlement, so the papers of one set repeat them except
  // where paperNo decides.
  const InvoiceSource v = ReadInvoiceSource(db, settlement, 0);
  const InvoiceSettings& is = settings.invoice;
  fillPatient(form, v);
  fillDate(form, invoiceDate(is, v));
  fillDeposits(form, v);
  if (!v.YBZHYE.isZero()) form.SetValue(QStringLiteral("qrlbybye"), QStringLiteral("医保账户余额:") + fmt(v.YBZHYE));
  // The hospital part shares qrlbSBTCJJ with SBTCJJ here, while FillFPTemplate puts it in
  // qrlbSBZFE0 beside SBZFE0. Text moved between the two fills has to change its field.
  QString hospital;
  if (!v.YBYL05.isZero()) hospital = yuan(QStringLiteral("医院支付:"), v.YBYL05);
  if (!v.SBTCJJ.isZero()) hospital += yuan(QStringLiteral(" 商保基金支付:"), v.SBTCJJ);
  form.SetValue(QStringLiteral("qrlbSBTCJJ"), hospital);
  if (!v.SBZFE0.isZero()) form.SetValue(QStringLiteral("qrlbSBZFE0"), yuan(QStringLiteral("商保基金:"), v.SBZFE0));
  if (!v.BJZFE0.isZero()) form.SetValue(QStringLiteral("qrlbBJZFE0"), yuan(QStringLiteral("保健基金:"), v.BJZFE0));
  Money account = v.GRZHZF, cash = v.ZFJE00;
  // With ZFJE00 80 and JZJE00 20: unsplit, paper 1 shows account 20 and cash 0, the others account
  // 0 and cash 80. Split, paper 1 shows 0 and 0, the others account 0 and cash 100.
  if (billedOnly(v)) {
    const bool split = is.SF_SFCFFP == QLatin1String("Y");
    account = split || paperNo != 1 ? Money() : v.JZJE00;
    cash = split ? (paperNo == 1 ? Money() : v.ZFJE00 + v.JZJE00) : (paperNo == 1 ? Money() : v.ZFJE00);
  }
  form.SetValue(QStringLiteral("qrlbGGZHZF"), fmt(account));
  form.SetValue(QStringLiteral("qrlbGRXJZF"), fmt(cash));
  form.SetValue(QStringLiteral("qrlbTCJJZF"),
                publicExpenseReduction(v) ? fmt(v.GFJE00) + QStringLiteral("(减免)")
                                          : GetYBInvoiceText(db, QStringLiteral("1"), QString::number(settlement)));
  // Paper 1 shows no cash. This overwrites what fillPatient, fillDeposits and the cash line wrote,
  // so it has to come after them.
  if (paperNo == 1) {
    for (const char* memo : {"qrlbYSXJ00", "qrlbYBXJ00", "qrlbYTXJ00", "qrlbGRXJZF"})
      form.SetValue(QString::fromLatin1(memo), kPicture);
  }
  std::vector<InvoiceLine> lines;
  QSqlQuery l = db.select(QStringLiteral("select XMBH00, XMMC00, XMJE00 from ZY_PJSYMX where PJH000 = :lvPJH000 "
                                         "and XMJE00 <> 0 order by XMBH00"),
                          {{QStringLiteral(":lvPJH000"), paper}});
  while (l.next()) {
    const Money amount = Money::fromVariant(l.value(2));
    lines.push_back({l.value(0).toString().trimmed(), l.value(1).toString().trimmed(), fmt(amount), amount});
  }
  fillSlots(form, lines, 21);
}

void PrintSplitFP(Database& db, const TemplateSettings& settings, const QString& settlement, const QString& paper,
                  const QString& /*serial: the paper row gives it*/, const QString& printMode, int paperNo,
                  const QString& mark) {
  PrintWithRolePrinter(settings.invoicePrinter, [&] {
    const QString file = SplitFPTemplateOf(paperNo);
    std::unique_ptr<LayoutForm> form = openTemplate(file, file + QStringLiteral(".fr3") + kMissingTemplate,
                                                    SplitTemplateMemos());
    if (!form) return;
    // Text that is not a number becomes 0 here; it does not stop the print.
    FillSplitFPTemplate(db, *form, settings, settlement.trimmed().toLongLong(), paper.trimmed().toLongLong(), paperNo,
                        mark);
    output(*form, printMode == QLatin1String("N"));
  });
}

HSFReceipt HSFReceiptOf(const SettlementInvoice& inv) {
  HSFReceipt h;
  // Without a second receipt the result is fifteen empty texts and no error, so whether to print
  // is for the caller to decide.
  if (!inv.secondReceipt) return h;
  const SecondReceipt& r = *inv.secondReceipt;
  h.JZRQ00 = r.date + QLatin1Char(' ');
  h.ZYH000 = r.inpatientNo;
  h.SKR000 = r.cashier;
  h.BRXM00 = r.name;
  h.BFH000 = r.ward;
  h.CWH000 = r.bed;
  h.XMBT00 = r.item1Name;
  h.XMFY00 = r.item1Amount;
  h.XMBT01 = r.item2Name;
  h.XMFY01 = r.item2Amount;
  h.JEDX00 = r.sumCapitals;
  h.JEXX00 = r.sumFigures;
  h.YJJHJ0 = r.depositsText;
  h.YJXJ00 = r.cashToCollect;
  h.YTJE00 = r.refund;
  return h;
}

void FillHSFReceipt(LayoutForm& form, const HSFReceipt& r) {
  // Pairs each field name with its text by hand. The names must match HSFReceiptMemos, which is
  // what the template is checked against.
  const std::pair<const char*, const QString*> values[] = {
      {"JZRQ00", &r.JZRQ00}, {"ZYH000", &r.ZYH000}, {"SKR000", &r.SKR000}, {"BRXM00", &r.BRXM00},
      {"BFH000", &r.BFH000}, {"CWH000", &r.CWH000}, {"XMBT00", &r.XMBT00}, {"XMFY00", &r.XMFY00},
      {"XMBT01", &r.XMBT01}, {"XMFY01", &r.XMFY01}, {"JEDX00", &r.JEDX00}, {"JEXX00", &r.JEXX00},
      {"YJJHJ0", &r.YJJHJ0}, {"YJXJ00", &r.YJXJ00}, {"YTJE00", &r.YTJE00}};
  for (const auto& [memo, value] : values) form.SetValue(QString::fromLatin1(memo), *value);
}

void PrintHSFReceipt(const HSFReceipt& receipt, bool preview) {
  std::unique_ptr<LayoutForm> form =
      openTemplate(QStringLiteral("伙食费票据"), QStringLiteral("伙食费票据格式 模板不存在，请和管理员联系！"),
                   HSFReceiptMemos());
  if (!form) return;
  FillHSFReceipt(*form, receipt);
  output(*form, preview);
}

}  // namespace his::printing
