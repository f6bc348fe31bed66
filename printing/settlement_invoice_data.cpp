/*
 * Collects what one settlement invoice says and works out its texts. Control enters at
 * BuildSettlementInvoice, which reads the figures through ReadInvoiceSource, MedicalTotal and
 * ReadInvoiceLines, applies the switches in InvoiceSettings, and hands back either a finished
 * invoice or a refusal for the caller to show. Amounts are added and compared as Money and become
 * text through one shared picture. The only state kept between calls is the reprint serial source,
 * which SetReprintSerialSource replaces and the settings read through a function, so its answer is
 * fetched while an invoice is being built.
 */
#include "printing/settlement_invoice_data.h"

#include <QSqlQuery>

#include "core/base/app_paths.h"
#include "core/base/ini_file.h"
#include "core/base/text_helpers.h"
#include "core/db/stored_proc.h"
#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/invoice_texts.h"
#include "core/session/session_state.h"
#include "printing/invoice_checks.h"

namespace his::printing {

namespace {

// Also serves as the text of a zero amount: cells are set to it directly and the GFJE00 test
// compares against it, so a new picture changes those places too.
const QString kPicture = QStringLiteral("0.00");

QString fmt(const Money& m) { return FormatMoneyPicture(m, kPicture); }
// Null gives an empty string and padding is trimmed, so comparisons with "Y" or "0" work on the
// bare value.
QString text(const QSqlQuery& q, const char* column) {
  const QVariant v = q.value(QLatin1String(column));
  return v.isNull() ? QString() : v.toString().trimmed();
}
Money money(const QSqlQuery& q, const char* column) { return Money::fromVariant(q.value(QLatin1String(column))); }
// Text that does not parse counts as zero, so an empty or worded cell reads as holding no amount.
Money amountOf(const QString& t) { return Money::parse(t.trimmed()).value_or(Money()); }

// Held as a function-local static and returned by reference, so the setter and the reader work on
// the same object, created on first use.
std::function<std::optional<QString>()>& reprintSource() {
  static std::function<std::optional<QString>()> source;
  return source;
}

}  // namespace

void SetReprintSerialSource(std::function<std::optional<QString>()> source) { reprintSource() = std::move(source); }

// The source is tested first because calling an empty std::function throws; with none installed
// the answer is nothing.
std::optional<QString> CurrentReprintSerial() {
  return reprintSource() ? reprintSource()() : std::nullopt;
}

InvoiceSettings SessionInvoiceSettings(Database& db) {
  InvoiceSettings s;
  s.ZY_FZFPDYPJXHLX = StoreParam(QStringLiteral("ZY_FZFPDYPJXHLX"), QStringLiteral("0"));
  s.ZY_FPXHSFXSZYSJ = StoreParam(QStringLiteral("ZY_FPXHSFXSZYSJ"), QStringLiteral("N"));
  s.ZY_SFTSDYZSFP = StoreParam(QStringLiteral("ZY_SFTSDYZSFP"), QStringLiteral("N"));
  s.SF_SFCFFP = StoreParam(QStringLiteral("SF_SFCFFP"), QStringLiteral("N"));
  s.ZY_XNHBRSFXSYBZHJE = StoreParam(QStringLiteral("ZY_XNHBRSFXSYBZHJE"), QStringLiteral("N"));
  s.ZY_FPRQDYSFXSDYRQ = StoreParam(QStringLiteral("ZY_FPRQDYSFXSDYRQ"), QStringLiteral("N"));
  s.ZY_FPTHBJXX = StoreParam(QStringLiteral("ZY_FPTHBJXX"), QString());
  s.SF_SFSYSFXMZMYHJM = StoreParam(QStringLiteral("SF_SFSYSFXMZMYHJM"), QStringLiteral("N"));
  const IniFile ini(programFile(QStringLiteral("Login.INI")));
  s.registrationText = ini.value(QStringLiteral("OTHER"), QStringLiteral("FPNY"));
  // "3,7" gives badge site 3 and pinyin site 7. A missing part comes back as an empty string,
  // which cashierOf then matches with no hospital.
  const QStringList sites = ini.value(QStringLiteral("ZYSF"), QStringLiteral("FPSFYSITES")).split(',');
  s.badgeSite = sites.value(0).trimmed();
  s.pinyinSite = sites.value(1).trimmed();
  s.hospitalId = Session().HospitalId;
  // Dated by the server, not the workstation, and kept as yyyyMMdd because BuildSettlementInvoice
  // cuts year, month and day out by position.
  s.today = db.serverNow().date().toString(QStringLiteral("yyyyMMdd"));
  // The function itself is stored, not its result, so a reprint form opened after the settings
  // were read still counts.
  s.reprintSerial = CurrentReprintSerial;
  return s;
}

// The added commas make whole entries match: "14" is not found in "114,2", since ",114,2," has no
// ",14,". Spaces count, so an entry written " 14" does not match "14".
bool ListHolds(const QString& list, const QString& member) {
  if (member.trimmed().isEmpty()) return false;
  return (QLatin1Char(',') + list + QLatin1Char(',')).contains(QLatin1Char(',') + member + QLatin1Char(','));
}

// Takes the first row of the view. Without a row, found stays false and the view's amounts keep
// their initial value, but the other items' total, the period and the paper kind are still read
// from their own tables.
InvoiceSource ReadInvoiceSource(Database& db, qint64 settlement, qint64 paper) {
  InvoiceSource s;
  s.JZDH00 = settlement;
  const Binds jz{{QStringLiteral(":lvJZDH00"), settlement}};
  QSqlQuery v = db.select(QStringLiteral("select * from VW_ZY_FP0000 where JZDH00 = :lvJZDH00"), jz);
  if (v.next()) {
    s.found = true;
    s.ZYID00 = v.value(QStringLiteral("ZYID00")).toLongLong();
    s.BRID00 = v.value(QStringLiteral("BRID00")).toLongLong();
    s.CXJZDH = v.value(QStringLiteral("CXJZDH")).toLongLong();
    s.FBBH00 = v.value(QStringLiteral("FBBH00")).toInt();
    s.XM0000 = text(v, "XM0000");
    s.ZYH000 = text(v, "ZYH000");
    s.YBID00 = text(v, "YBID00");
    s.YBZYH0 = text(v, "YBZYH0");
    s.YBBHSB = text(v, "YBBHSB");
    s.SFJSDW = text(v, "SFJSDW");
    s.DQBQMC = text(v, "DQBQMC");
    s.JZRQ00 = text(v, "JZRQ00");
    s.JZYXM0 = text(v, "JZYXM0");
    s.XKH000 = text(v, "XKH000");
    s.BZFPGS = text(v, "BZFPGS");
    s.YBZHYE = money(v, "YBZHYE");
    s.YSZJE0 = money(v, "YSZJE0");
    s.ZZZJE0 = money(v, "ZZZJE0");
    s.XJYE00 = money(v, "XJYE00");
    s.ZZYE00 = money(v, "ZZYE00");
    s.GRZHZF = money(v, "GRZHZF");
    s.SBGRZH = money(v, "SBGRZH");
    s.TCJJZF = money(v, "TCJJZF");
    s.SBTCJJ = money(v, "SBTCJJ");
    s.SBZFE0 = money(v, "SBZFE0");
    s.BJZFE0 = money(v, "BJZFE0");
    s.GFJE00 = money(v, "GFJE00");
    s.JZJE00 = money(v, "JZJE00");
    s.GRXJZF = money(v, "GRXJZF");
    s.ZFJE00 = money(v, "ZFJE00");
    s.SJZFJE = money(v, "SJZFJE");
    s.JMJE00 = money(v, "JMJE00");
    s.BRZJE0 = money(v, "BRZJE0");
    s.BZFPJE = money(v, "BZFPJE");
    s.YBYL05 = money(v, "YBYL05");
  } else {
    // BuildSettlementInvoice takes YBZYH0 "0" as the sign to leave out the insurance balance line;
    // an empty text here would make it print one.
    s.YBID00 = s.YBZYH0 = QStringLiteral("0");
  }
  s.otherItemsTotal = Money::fromVariant(
      db.scalar(QStringLiteral("select sum(XMJE00) from ZY_JZMX00 where JZDH00 = :lvJZDH00 and SFYLXM = 'N'"), jz));
  QSqlQuery p = db.select(QStringLiteral("select min(JZKSRQ) KSRQ, max(JZJSRQ) JSRQ from VW_ZY_JZXX00 "
                                         "where JZDH00 = :lvJZDH00"),
                          jz);
  // An aggregate without grouping returns a row even when nothing matches; the dates are then null
  // and become empty texts.
  if (p.next()) {
    s.periodStart = text(p, "KSRQ");
    s.periodEnd = text(p, "JSRQ");
  }
  if (paper != 0)
    s.paperKind = db.scalar(QStringLiteral("select PLBH00 from ZY_PJSYQK where PJH000 = :lvPJH000"),
                            {{QStringLiteral(":lvPJH000"), paper}})
                      .toInt();
  return s;
}

// substitute takes precedence: when it is true, selfPayOnly has no effect. The three queries
// return the same columns, so one loop serves them all.
std::vector<InvoiceLine> ReadInvoiceLines(Database& db, qint64 settlement, bool substitute, bool selfPayOnly) {
  const QString sql = substitute ? QStringLiteral("select XMBH00, XMMC00, XMJE00 from ZY_BZFPMX where JZDH00 = :lvJZDH00 "
                                                  "order by XMBH00")
                      : selfPayOnly ? QStringLiteral("select XMBH00, XMMC00, XMJE00 from ZY_JZMX00 where SFYLXM = 'Y' "
                                                     "and JZDH00 = :lvJZDH00 and ZFBL00 <> 0 order by XMBH00")
                                    : QStringLiteral("select XMBH00, XMMC00, XMJE00 from ZY_JZMX00 where SFYLXM = 'Y' "
                                                     "and JZDH00 = :lvJZDH00 order by XMBH00");
  std::vector<InvoiceLine> lines;
  QSqlQuery q = db.select(sql, {{QStringLiteral(":lvJZDH00"), settlement}});
  while (q.next()) {
    InvoiceLine l{text(q, "XMBH00"), text(q, "XMMC00"), QString(), money(q, "XMJE00")};
    l.amountText = fmt(l.amount);
    lines.push_back(std::move(l));
  }
  return lines;
}

// Its conditions mirror the two ZY_JZMX00 queries of ReadInvoiceLines; change them together, or
// the total and the printed lines drift apart. A row whose ZFBL00 is null also fails the "<> 0"
// test.
Money MedicalTotal(Database& db, qint64 settlement, bool selfPayOnly) {
  return Money::fromVariant(db.scalar(
      selfPayOnly ? QStringLiteral("select sum(XMJE00) from ZY_JZMX00 where JZDH00 = :lvJZDH00 and SFYLXM = 'Y' "
                                   "and ZFBL00 <> 0")
                  : QStringLiteral("select sum(XMJE00) from ZY_JZMX00 where JZDH00 = :lvJZDH00 and SFYLXM = 'Y'"),
      {{QStringLiteral(":lvJZDH00"), settlement}}));
}

std::vector<InvoiceLine> FitLines(const std::vector<InvoiceLine>& lines, int slotCount) {
  if (int(lines.size()) <= slotCount) return lines;
  std::vector<InvoiceLine> fitted(lines.begin(), lines.begin() + (slotCount - 1));
  InvoiceLine rest{QString(), QStringLiteral("其他"), QString(), Money()};
  for (size_t i = size_t(slotCount - 1); i < lines.size(); ++i) rest.amount += lines[i].amount;
  rest.amountText = fmt(rest.amount);
  fitted.push_back(std::move(rest));
  return fitted;
}

namespace {

// The cashier field: the settling cashier's name, the badge number at the
// badge site, the pinyin of the name at the pinyin site.
QString cashierOf(Database& db, const InvoiceSettings& settings, const InvoiceSource& v) {
  // The empty check keeps an unset hospital from matching an unset site. When both sites name the
  // same hospital, the badge number wins.
  if (!settings.hospitalId.isEmpty() && settings.hospitalId == settings.badgeSite) return v.XKH000;
  if (!settings.hospitalId.isEmpty() && settings.hospitalId == settings.pinyinSite) {
    StoredProc p(db, QStringLiteral("SP_YK_GETPYWB"));
    p.set(QStringLiteral("P_HZ"), v.JZYXM0);
    p.exec();
    return p.text(QStringLiteral("P_PY"));
  }
  return v.JZYXM0;
}

QString shortNumber(qint64 n) { return QString::number(n); }

}  // namespace

// Works from top to bottom, and later steps overwrite cells set earlier: the account cell, the
// transfer refund and the balance line. Either refusal returns at once without an invoice, so a
// caller must test which of the two results is set.
InvoiceBuild BuildSettlementInvoice(Database& db, const InvoiceSettings& settings, const QString& numberText,
                                    qint64 settlement, qint64 paper) {
  const InvoiceSource v = ReadInvoiceSource(db, settlement, paper);
  const bool splitInvoicing = settings.SF_SFCFFP == QLatin1String("Y");
  SettlementInvoice inv;
  // An audit copy is recognised only by "NO:" in the text handed in, so callers must keep that
  // prefix.
  const bool auditCopy = numberText.contains(QLatin1String("NO:"));

  // The number line.
  QString number = numberText;
  // The settlement number replaces the whole text, so the prefix has to be put back: settlement
  // 1205 on an audit copy gives "NO: 1205".
  if (settings.ZY_FZFPDYPJXHLX == QLatin1String("1"))
    number = (auditCopy ? QStringLiteral("NO: ") : QString()) + shortNumber(settlement);
  (settings.ZY_FPXHSFXSZYSJ == QLatin1String("Y") ? inv.numberRight : inv.numberLeft) = number;
  if (auditCopy) inv.auditMarks = {QStringLiteral("稽"), QStringLiteral("核"), QStringLiteral("联")};
  // The reprint source is asked only when the switch is on; no serial, or the serial "0", leaves
  // the note empty.
  if (settings.ZY_SFTSDYZSFP == QLatin1String("Y") && settings.reprintSerial) {
    const std::optional<QString> serial = settings.reprintSerial();
    if (serial && serial->trimmed() != QLatin1String("0"))
      inv.voidedNote = QStringLiteral("票据号") + serial->trimmed() + QStringLiteral("已作废");
  }
  inv.registration = GetFPRegisterText(settings.registrationText);
  inv.paperKind = v.paperKind;
  inv.period = QStringLiteral("结算日期：") + v.periodStart + QStringLiteral("至") + v.periodEnd;
  inv.otherItemsTotal = v.otherItemsTotal;

  // FBBH00 1 and 3 are exempt. A settlement the view does not hold has FBBH00 0 and no SJZFJE, so
  // under split invoicing it ends here as well.
  if (v.FBBH00 != 1 && v.FBBH00 != 3 && splitInvoicing && v.SJZFJE.isZero())
    return {std::nullopt, InvoiceRefusal{QStringLiteral("公费病人发票的自付金额为零,系统自动不打印该发票!"), true}};

  inv.name = v.XM0000;
  inv.inpatientNo = v.ZYH000;
  inv.serial = v.found ? shortNumber(settlement) : QString();
  inv.insuranceNo = v.YBID00;
  inv.ward = v.DQBQMC;
  if (v.YBZYH0 != QLatin1String("0")) {
    bool show = true;
    if (settings.ZY_XNHBRSFXSYBZHJE != QLatin1String("N")) {
      QSqlQuery b = db.select(QStringLiteral("select YBKH00, YBID00 from BM_BRXXB0 where BRID00 = :lvBRID00"),
                              {{QStringLiteral(":lvBRID00"), v.BRID00}});
      // With the switch on, the balance shows only if the patient's row exists and its two numbers
      // differ; a missing row hides it.
      show = b.next() && text(b, "YBKH00") != text(b, "YBID00");
    }
    if (show) inv.balanceLine = QStringLiteral("医保账户余额:") + fmt(v.YBZHYE);
  }
  inv.date = settings.ZY_FPRQDYSFXSDYRQ.trimmed() == QLatin1String("Y") ? settings.today : v.JZRQ00;
  // 20261215 is cut into 2026, 12 and 15. An empty date gives three empty parts.
  inv.year = inv.date.mid(0, 4);
  inv.month = inv.date.mid(4, 2);
  inv.day = inv.date.mid(6, 2);
  inv.cashier = cashierOf(db, settings, v);

  // The deposit block. The refund shown leaves the other items out on the
  // side the patient's balance is on, since the second receipt settles them.
  inv.cashReceived = fmt(v.YSZJE0);
  inv.transferReceived = fmt(v.ZZZJE0);
  Money cashRefund, transferRefund;
  // The balances already have the other items taken off, so they are added back to one side only.
  // A cash balance of 100 with 30 of other items shows 130 here, and the second receipt then takes
  // the 30 and refunds 100.
  if (!v.XJYE00.isZero()) {
    cashRefund = v.XJYE00 + v.otherItemsTotal;
    transferRefund = v.ZZYE00;
  } else {
    cashRefund = v.XJYE00;
    transferRefund = v.ZZYE00 + v.otherItemsTotal;
  }
  inv.transferRefundHeld = transferRefund;
  const QString marks = settings.ZY_FPTHBJXX.trimmed();
  // "R,C" gives refund mark R and collect mark C. Without a comma the whole text is the collect
  // mark and refunds carry none.
  const int comma = marks.indexOf(QLatin1Char(','));
  const QString refundMark = comma < 0 ? QString() : marks.left(comma);
  const QString collectMark = comma < 0 ? marks : marks.mid(comma + 1);

  // Insurance payments.
  const QString settlementText = shortNumber(settlement);
  // Compared as text, so an amount that would print as 0.00 counts as none and the cell falls to
  // the insurer's text.
  if (fmt(v.GFJE00) != kPicture && v.SFJSDW == QLatin1String("Y"))
    inv.fundCell = fmt(v.GFJE00) + QStringLiteral("(减免)");
  else
    inv.fundCell = GetYBInvoiceText(db, QStringLiteral("1"), settlementText);
  inv.accountCell = fmt(ListHolds(v.YBBHSB, QStringLiteral("14")) ? v.GRZHZF : v.GRZHZF + v.SBGRZH);
  inv.accountCaption = QStringLiteral("个人医疗帐户支付:");
  // Replaces the account cell just filled. Under split invoicing it becomes zero under the usual
  // caption; otherwise both caption and amount change to the credited sum.
  if (!v.JZJE00.isZero() && v.GRZHZF.isZero() && v.TCJJZF.isZero()) {
    if (splitInvoicing) {
      inv.accountCell = kPicture;
    } else {
      inv.accountCaption = QStringLiteral("记帐金额:");
      inv.accountCell = fmt(v.JZJE00);
    }
  }
  const QString t2 = GetYBInvoiceText(db, QStringLiteral("2"), settlementText);
  const QString pos = GetYBInvoiceText(db, QStringLiteral("7"), settlementText);
  inv.insuranceLine = FormatRefundWayText(t2, fmt(transferRefund), pos, QStringLiteral("0"));
  // The same texts as the insurance line, with only the last argument different. A negative
  // transfer refund replaces this cell further down.
  inv.transferRefund = FormatRefundWayText(t2, fmt(transferRefund), pos, QStringLiteral("1"));
  inv.selfPay = fmt(v.GRXJZF);

  // A negative refund is an amount to collect; the marks say which is which.
  Money cashCollect, transferCollect;
  inv.cashRefund = fmt(cashRefund);
  // A cash refund of -20 becomes 20.00 to collect behind its mark, and the refund cell shows zero.
  // With nothing to collect, the collect cell stays empty.
  if (cashRefund < Money()) {
    cashCollect = cashRefund.abs();
    inv.cashToCollect = collectMark + fmt(cashCollect);
    inv.cashRefund = kPicture;
  }
  if (transferRefund < Money()) {
    transferCollect = transferRefund.abs();
    inv.transferToCollect = collectMark + fmt(transferCollect);
    inv.transferRefund = kPicture;
  }
  // Added after the sign test so that the mark also stands before a zero refund. The transfer
  // refund gets no mark.
  inv.cashRefund = refundMark + inv.cashRefund;
  inv.cashCollect = cashCollect;
  inv.transferCollect = transferCollect;
  inv.collectMark = collectMark;

  // The total.
  const Money medical = MedicalTotal(db, settlement, splitInvoicing);
  inv.total = GetFPTotalAmount(db, v.BZFPGS, v.ZYID00, settlement, medical, v.BZFPJE);
  inv.totalFigures = fmt(inv.total);
  inv.totalCapitals = FormatAmountCapitals(inv.total.abs());
  // The capitals spell the absolute value, so this suffix is what tells a refund in words. The
  // limit is one unit, so a zero total carries it too.
  if (inv.total < Money::fromUnits(1)) inv.totalCapitals += QStringLiteral("(退款)");
  // Only the printed text grows; inv.total keeps the plain amount for calculations.
  if (!splitInvoicing && settings.SF_SFSYSFXMZMYHJM == QLatin1String("Y") && !v.JMJE00.isZero())
    inv.totalFigures += QStringLiteral("(减免:") + fmt(v.JMJE00) + QLatin1Char(')');

  // The item lines.
  const std::vector<InvoiceLine> lines = ReadInvoiceLines(db, settlement, v.BZFPGS == QLatin1String("Y"),
                                                          settings.SF_SFCFFP != QLatin1String("N"));
  if (lines.empty()) return {std::nullopt, InvoiceRefusal{QStringLiteral("查找不到打印的收费项目，发票不打印！"), false}};
  inv.itemSlots = FitLines(lines, kInvoiceSlots);

  const QString extra = GetYBInvoiceText(db, QStringLiteral("4"), settlementText);
  if (!extra.trimmed().isEmpty()) {
    // Index 16 is slot 17. If it already shows an amount, the extra text takes the balance line
    // instead, replacing what was there.
    if (inv.itemSlots.size() >= 17 && !amountOf(inv.itemSlots[16].amountText).isZero()) {
      inv.balanceLine = extra;
    } else {
      // Five lines grow to 17 slots, with 6 to 16 blank; taking the larger size keeps an 18th line
      // from being cut off. Only the amount text is set, so a name already in the slot remains.
      inv.itemSlots.resize(std::max<size_t>(inv.itemSlots.size(), 17));
      inv.itemSlots[16].amountText = extra;
      inv.slot17Widened = true;
    }
  }

  // The second receipt of the other items.
  QSqlQuery others = db.select(QStringLiteral("select XMMC00, XMJE00 from ZY_JZMX00 where SFYLXM = 'N' "
                                              "and JZDH00 = :lvJZDH00 order by XMBH00"),
                               {{QStringLiteral(":lvJZDH00"), settlement}});
  std::vector<InvoiceLine> rows;
  while (others.next()) rows.push_back({QString(), text(others, "XMMC00"), QString(), money(others, "XMJE00")});
  if (!rows.empty()) {
    SecondReceipt r;
    r.date = inv.year + QStringLiteral(" 年 ") + inv.month + QStringLiteral(" 月 ") + inv.day + QStringLiteral(" 日");
    r.name = inv.name;
    r.inpatientNo = inv.inpatientNo;
    r.cashier = inv.cashier;
    // The receipt has room for two items, filled from the end of the XMBH00 order: of three rows,
    // the third and second are named and the first appears only in the sum.
    r.item1Name = rows.back().name;
    r.item1Amount = fmt(rows.back().amount);
    if (rows.size() > 1) {
      r.item2Name = rows[rows.size() - 2].name;
      r.item2Amount = fmt(rows[rows.size() - 2].amount);
    }
    for (const InvoiceLine& l : rows) r.sum += l.amount;
    r.sumCapitals = FormatAmountCapitals(r.sum);
    r.sumFigures = fmt(r.sum);
    QSqlQuery w = db.select(QStringLiteral("select B.BMMC00, Z.RYCWH0 from ZY_BRXXB0 Z "
                                           "left join BM_BMBM00 B on B.BMBH00 = Z.DQBQ00 where Z.ZYID00 = :lvZYID00"),
                            {{QStringLiteral(":lvZYID00"), v.ZYID00}});
    if (w.next()) {
      r.ward = text(w, "BMMC00");
      r.bed = text(w, "RYCWH0");
    }
    // The balance after the settlement: what is refunded less what is still
    // to collect, each side counted once.
    const Money shownCashRefund = cashRefund < Money() ? Money() : cashRefund;
    const Money shownTransferRefund = transferRefund < Money() ? Money() : transferRefund;
    // At most one of refund and collect is nonzero on each side. A cash refund of 130 gives 130;
    // 20 to collect in cash with no transfer balance gives -20.
    r.deposits = shownCashRefund + shownTransferRefund - cashCollect - transferCollect;
    r.depositsText = fmt(r.deposits);
    // Deposits of 130 against a sum of 30 refund 100. Equal amounts also come here and leave both
    // cells at zero.
    if (r.deposits >= r.sum) {
      r.refund = fmt(r.deposits - r.sum);
      r.cashToCollect = kPicture;
    } else {
      // The sum is added to what the invoice already collects: 20 to collect and other items of 30
      // make 50, the full shortfall of a cash balance of -50.
      r.cashToCollect = fmt(cashCollect + transferCollect + r.sum);
      r.refund = kPicture;
    }
    inv.secondReceipt = std::move(r);
  }
  return {std::move(inv), std::nullopt};
}

// Shows the text alone; questionIcon has no effect here.
void ShowInvoiceRefusal(const InvoiceRefusal& refusal) {
  // The presenter has no question icon of its own: both show as a notice.
  ShowCaptionedBox(QStringLiteral("系统提示"), refusal.text, BoxInfo);
}

}  // namespace his::printing
