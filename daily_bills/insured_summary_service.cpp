/*
 * Prints a stay's charges summed per item, as one list or as two split at the limit of the
 * patient's insured class, and exports the charges as a text file. FillInsuredSummary compares the
 * stay's total with the limit and picks PrintWholeSummary or PrintSplitSummary; both read the
 * header and the lines and leave the layout to ListBill. ExportChargeList is a separate path that
 * encodes the complete list in memory before it opens the file. The functions share no state, and
 * database errors are left to the caller.
 */
#include "daily_bills/insured_summary_service.h"

#include <QDir>
#include <QSaveFile>
#include <QSqlQuery>
#include <algorithm>
#include <functional>

#include "daily_bills/bill_layout_fill.h"
#include "daily_bills/bill_print_frame.h"
#include "daily_bills/bill_text_service.h"
#include "insurance/yb_exchange_service.h"
#include "printing/layout_form.h"
#include "printing/query_data_set.h"

namespace his::daily_bills {

using printing::DataSet;
using printing::LayoutForm;

namespace {

// ListBill addresses both layouts by this page name, so each of them must contain it.
const QString kReport = QStringLiteral("QuickRep");
const QString kTwoColumnTitle = QStringLiteral("Varnesh省医疗机构住院费用汇总清单");

struct StayHeader {
  QString name, inpatientNo, ward, bed, department, firstDay, lastDay;
  Money amount;
};
// An aggregate without group by returns one row even for an unknown stay, with nulls that become
// empty texts. Where the bills differ, max picks one value: beds "03" and "12" give "12". The
// initialiser follows the select order, so the two must change together.
StayHeader ReadStayHeader(Database& db, qint64 stayId) {
  QSqlQuery q = db.select(QStringLiteral("select max(A.XM0000), max(A.ZYH000), max(A.RYBQMC), max(A.RYCWH0), "
                                         "max(A.RZKSMC), min(A.CZRQ00), max(A.CZRQ00), sum(A.HJJE00) from VW_ZY_RQD000 A "
                                         "join ZY_BRXXB0 B on B.ZYID00 = A.ZYID00 where A.ZYID00 = :lvZYID00"),
                          {{QStringLiteral(":lvZYID00"), stayId}});
  StayHeader h;
  if (!q.next()) return h;
  auto text = [&q](int i) { return q.value(i).toString().trimmed(); };
  h = {text(0), text(1), text(2), text(3), text(4), text(5), text(6), Money::fromVariant(q.value(7))};
  return h;
}

// A set without rows gives zero.
Money SumOf(const DataSet& d) {
  Money total;
  const int c = d.column(QStringLiteral("HJJE00"));
  for (const QVariantList& r : d.rows) total += Money::fromVariant(r[c]);
  return total;
}

// Keeps the source order and columns. The test sees only the amount, so rows of equal amount
// cannot be separated.
DataSet Subset(const DataSet& d, const std::function<bool(Money)>& keep) {
  DataSet out;
  out.columns = d.columns;
  const int c = d.column(QStringLiteral("HJJE00"));
  for (const QVariantList& r : d.rows)
    if (keep(Money::fromVariant(r[c]))) out.rows.push_back(r);
  return out;
}

// Codes compare as text, so "10" sorts before "9". Equal codes go by name, and rows equal in both
// keep their earlier order.
void SortByCode(DataSet& d) {
  const int code = d.column(QStringLiteral("BH0000")), name = d.column(QStringLiteral("XMMC00"));
  std::stable_sort(d.rows.begin(), d.rows.end(), [&](const QVariantList& a, const QVariantList& b) {
    const QString ca = a[code].toString(), cb = b[code].toString();
    return ca != cb ? ca < cb : a[name].toString() < b[name].toString();
  });
}

// One list on the summary layout or the two-column layout.
FilledBill ListBill(Database& db, const BillPrintSettings& s, const InsuredSummaryRequest& r, const StayHeader& h,
                    DataSet lines, const Money& total, bool dated) {
  const BillLayoutPage size = PageFromRqdgscs(s.rqdgscs);
  // A page setting that cannot be used yields a bill without a form, carrying the error text.
  if (!size.error.isEmpty()) return {nullptr, {}, size.error, {}, {}};
  FilledBill out{std::make_unique<LayoutForm>(r.twoColumn ? QStringLiteral("TfrmZYSF_PreviewZYRQD_DL")
                                                          : QStringLiteral("TfrmZYSF_PreviewHZZYRQD")),
                 kReport, {}, {}, {}};
  LayoutForm& f = *out.form;
  printing::PageSetup setup = size.setup;
  // The paper comes from rqdgscs but the orientation from its own setting, which overrides
  // whatever the page held.
  setup.landscape = !BillPagePortrait(s.pageOrientation);
  f.SetPageSetup(kReport, setup);
  const QString item = r.itemId.isEmpty() ? QString() : QStringLiteral(" [") + r.itemName + QStringLiteral("]");
  // The summary layout writes "区" after the ward and "科" after the
  // department: a name that ends in it already does not get it twice.
  const auto before = [&](const QString& name, const QString& suffix) {
    // For the summary layout "内科" goes in as "内" and the printed suffix completes it; the
    // two-column layout gets the full name.
    return !r.twoColumn && name.endsWith(suffix) ? name.chopped(suffix.size()) : name;
  };
  const std::pair<const char*, QString> labels[] = {{"qrlbName", h.name},
                                                    {"qrlbMZH", h.inpatientNo},
                                                    {"qrlbCZYXM", s.operatorName},
                                                    {"qrlbYYMC", s.hospitalShortName},
                                                    {"qrlbBQ", before(h.ward, QStringLiteral("区"))},
                                                    {"qrlbCH", h.bed},
                                                    {"qrlbKS", before(h.department, QStringLiteral("科"))}};
  for (const auto& [label, text] : labels) f.SetValue(QLatin1String(label), text);
  // The total is handed in and not summed from the lines, because the second list of a split takes
  // the remainder of the stay total.
  f.SetValue(QStringLiteral("qrlbSumAmount"), BillAmountText(total));
  PlainColumns(lines, {QStringLiteral("XMSL00")});
  if (!r.twoColumn) {
    // Appends to the heading the layout already has. The form is new for each bill, so item names
    // cannot pile up.
    f.SetValue(QStringLiteral("QRLabel1"), f.Value(QStringLiteral("QRLabel1")) + item);
    f.SetValue(QStringLiteral("qrlbDate"), dated ? h.firstDay + QLatin1Char('~') + h.lastDay : QString());
    f.SetValue(QStringLiteral("qrlbzfamount"), QString());
    f.SetValue(QStringLiteral("QRLabel17"), QString());
    f.SetData(kReport, std::move(lines));
    f.SetValue(QStringLiteral("qrlbZGYS"), kPageCount);
    return out;
  }
  f.SetValue(QStringLiteral("QRLabel1"), kTwoColumnTitle + item);
  f.SetValue(QStringLiteral("qrlbDate"), QString());
  TwoColumnBillSwitches sw;
  sw.showRatio = s.showRatio;
  sw.printSelfPaid = false;  // the self-paid figures stay blank
  // The query filters by stay alone, so a bill for one item or for half of a split shows the same
  // totals line.
  if (s.invoiceItemTotals) {
    // The whole stay's totals per invoice item.
    QSqlQuery q = db.select(QStringLiteral("select FPXMMC, sum(FPHJJE) from VW_ZY_RQDFPXMHZ where ZYID00 = :lvZYID00 "
                                           "group by FPXMMC order by min(BH0000)"),
                            {{QStringLiteral(":lvZYID00"), r.stayId}});
    std::vector<std::pair<QString, QVariant>> items;
    while (q.next()) items.push_back({q.value(0).toString(), q.value(1)});
    sw.invoiceLine = InvoiceItemTotalsLine(items);
  }
  TwoColumnBeforePrint(f, kReport, lines, sw);
  // Cleared after TwoColumnBeforePrint, so both labels end up empty whatever that call writes.
  f.SetValue(QStringLiteral("qrlbzfamount"), QString());
  f.SetValue(QStringLiteral("QRLabel23"), QString());
  return out;
}

QString Field(const QVariant& v) { return v.toString().trimmed(); }

}  // namespace

// Goes from the patient's YBLB00 to the centre's class in IC_YBBRLB and from there to the limit
// and name in BM_YBBRLB, with FBBH00 matching throughout. Only the first row is used; with none,
// InsuredClass keeps its initial values.
InsuredClass StayInsuredClass(Database& db, qint64 stayId) {
  QSqlQuery q = db.select(QStringLiteral("select C.ZYZFSX, C.BRLBMC from BM_YBBRLB C, IC_YBBRLB B, ZY_BRXXB0 A "
                                         "where A.YBBRLB = C.YBBRLB and A.FBBH00 = C.FBBH00 and A.YBLB00 = B.YBLB00 "
                                         "and A.FBBH00 = B.FBBH00 and B.YBZXLB = C.YBZXLB and A.ZYID00 = :lvZYID00"),
                          {{QStringLiteral(":lvZYID00"), stayId}});
  InsuredClass c;
  if (q.next()) {
    c.limit = Money::fromVariant(q.value(0));
    c.name = q.value(1).toString().trimmed();
  }
  return c;
}

// Reads the charge table, while the header amount comes from the bill view, so the two need not
// agree. This figure decides on the split and fixes the second list's total.
Money StayChargeTotal(Database& db, qint64 stayId) {
  return Money::fromVariant(db.scalar(QStringLiteral("select sum(HJJE00) from ZY_BRFY00 where ZYID00 = :lvZYID00"),
                                      {{QStringLiteral(":lvZYID00"), stayId}}));
}

// The highest ZYID00 comes first, and the window preselects the first entry.
std::vector<std::pair<qint64, QString>> StaysOfInpatientNo(Database& db, const QString& inpatientNo) {
  std::vector<std::pair<qint64, QString>> stays;
  QSqlQuery q = db.select(QStringLiteral("select ZYID00, RYRQ00 from ZY_BRXXB0 where ZYH000 = :lvZYH000 "
                                         "order by ZYID00 desc"),
                          {{QStringLiteral(":lvZYH000"), inpatientNo.trimmed()}});
  while (q.next()) stays.push_back({q.value(0).toLongLong(), q.value(1).toString().trimmed()});
  return stays;
}

// The window's grid takes its columns by name from this select, and its print handlers also need
// ZYID00.
BillListingSql StayBillsSql(qint64 stayId) {
  return {QStringLiteral("select * from VW_ZY_RQD000 A where ZYID00 = :lvZYID00 order by QDH000"),
          {{QStringLiteral(":lvZYID00"), stayId}}};
}

// Returns one row per item, specification, unit and price, so an item charged at two prices has
// two rows. Pass byAmount for SplitAtLimit, which needs ascending amounts; otherwise rows follow
// the code. An empty itemId means all invoice items.
DataSet InsuredSummaryLines(Database& db, qint64 stayId, const QString& itemId, bool byAmount) {
  Binds binds{{QStringLiteral(":lvZYID00"), stayId}};
  QString where;
  if (!itemId.isEmpty()) {
    where = QStringLiteral(" and FPXMID = :lvFPXMID");
    binds.push_back({QStringLiteral(":lvFPXMID"), itemId.toLongLong()});
  }
  return printing::QueryDataSet(
      db,
      QStringLiteral("select BH0000, BH0000 as GJBM00, XMMC00, XMGG00, XMDW00, XMDJ00, sum(XMSL00) as XMSL00, "
                     "sum(HJJE00) as HJJE00 from VW_ZY_RQDMX0 where ZYID00 = :lvZYID00%1 "
                     "group by BH0000, XMMC00, XMGG00, XMDW00, XMDJ00 order by %2")
          .arg(where, byAmount ? QStringLiteral("sum(HJJE00), BH0000, XMMC00") : QStringLiteral("BH0000, XMMC00, XMDJ00")),
      binds);
}

// Expects rows in ascending order of amount. With a limit of 100 and amounts 10, 20, 30, 50, 50,
// 60 the running total reaches 110 at the first 50, so splitAmount is 50. The two-column split
// puts 10, 20, 30 first and 50, 50, 60 second; the other puts both 50s in the first list and
// leaves 60. Equal amounts thus stay together.
SplitLists SplitAtLimit(const DataSet& byAmount, Money limit, Money stayTotal, bool twoColumn) {
  SplitLists out;
  Money running;
  bool passed = false;
  const int c = byAmount.column(QStringLiteral("HJJE00"));
  for (const QVariantList& r : byAmount.rows) {
    const Money amount = Money::fromVariant(r[c]);
    running += amount;
    // A running total equal to the limit has not passed it.
    if (running > limit) {
      out.splitAmount = amount;
      passed = true;
      break;
    }
  }
  // Reached when the lines add up to no more than the limit, for instance exactly to it. The
  // second list keeps its columns so it can still be printed without rows.
  if (!passed) {
    out.first = byAmount;
    out.second.columns = byAmount.columns;
  } else if (twoColumn) {
    out.first = Subset(byAmount, [&](Money m) { return m < out.splitAmount; });
    out.second = Subset(byAmount, [&](Money m) { return m >= out.splitAmount; });
    // The subset arrives in amount order; only this list is put back into code order.
    SortByCode(out.second);
  } else {
    out.first = Subset(byAmount, [&](Money m) { return m <= out.splitAmount; });
    out.second = Subset(byAmount, [&](Money m) { return m > out.splitAmount; });
  }
  out.firstTotal = SumOf(out.first);
  // Taken as the remainder, so the two printed totals always add up to stayTotal even if the lines
  // sum to something else.
  out.secondTotal = stayTotal - out.firstTotal;
  return out;
}

std::vector<FilledBill> PrintWholeSummary(Database& db, const BillPrintSettings& s, const InsuredSummaryRequest& r) {
  const StayHeader h = ReadStayHeader(db, r.stayId);
  DataSet lines = InsuredSummaryLines(db, r.stayId, r.itemId, false);
  // The header amount covers the whole stay, so a single item needs the sum of its own lines. This
  // must run before the lines are moved into ListBill.
  const Money total = r.itemId.isEmpty() ? h.amount : SumOf(lines);
  std::vector<FilledBill> bills;
  bills.push_back(ListBill(db, s, r, h, std::move(lines), total, true));
  return bills;
}

std::vector<FilledBill> PrintSplitSummary(Database& db, const BillPrintSettings& s, const InsuredSummaryRequest& r,
                                          Money limit, Money stayTotal) {
  // The split takes every invoice item.
  InsuredSummaryRequest whole = r;
  // ListBill adds the item name to the heading when itemId is set, so clearing it also keeps the
  // name off both lists.
  whole.itemId.clear();
  whole.itemName.clear();
  const StayHeader h = ReadStayHeader(db, r.stayId);
  // The lines are read in amount order, as SplitAtLimit requires.
  const SplitLists split = SplitAtLimit(InsuredSummaryLines(db, r.stayId, QString(), true), limit, stayTotal, r.twoColumn);
  std::vector<FilledBill> bills;
  bills.push_back(ListBill(db, s, whole, h, split.first, split.firstTotal, true));
  bills.push_back(ListBill(db, s, whole, h, split.second, split.secondTotal, true));
  return bills;
}

std::vector<FilledBill> FillInsuredSummary(Database& db, const BillPrintSettings& s, const InsuredSummaryRequest& r) {
  const InsuredClass cls = StayInsuredClass(db, r.stayId);
  const Money stayTotal = StayChargeTotal(db, r.stayId);
  // With a limit of 1000.00 a total of 1000.00 is split and 999.99 prints whole. In the split case
  // an item chosen in the request is ignored.
  if (cls.insured() && stayTotal >= cls.limit) return PrintSplitSummary(db, s, r, cls.limit, stayTotal);
  return PrintWholeSummary(db, s, r);
}

// Gives one line per group whose quantities do not cancel out, with 15 fields. The numbers passed
// to q.value are positions in the select list, so reordering the select shifts the exported
// fields.
QStringList ChargeListLines(Database& db, qint64 stayId, const QString& institution) {
  QSqlQuery q = db.select(
      QStringLiteral("select A.XMBH00, A.BH0000, A.XMMC00, A.XMGG00, A.XMDW00, A.XMDJ00, A.BRZJBH, A.ZYH000, A.CZYXM0, "
                     "A.QDH000, A.CZSJ00, B.ZWXM00, sum(A.XMSL00) as XMSL00, sum(A.HJJE00) as HJJE00 "
                     "from VW_ZY_RQDMX_1 A join BM_YGBM00 B on A.ZXYS00 = B.YGBH00 where A.ZYID00 = :lvZYID00 "
                     "group by A.BH0000, A.XMMC00, A.XMGG00, A.XMDW00, A.XMDJ00, A.XMBH00, A.BRZJBH, A.ZYH000, "
                     "A.CZYXM0, A.QDH000, A.CZSJ00, A.ZXYS00, B.ZWXM00 having sum(A.XMSL00) <> 0 "
                     "order by sum(A.HJJE00), A.QDH000, A.CZSJ00, A.XMBH00"),
      {{QStringLiteral(":lvZYID00"), stayId}});
  QStringList lines;
  while (q.next()) {
    // The bill number is followed by the time without its colons, so 08:30:00 adds 083000.
    const QString stamp = Field(q.value(9)) + Field(q.value(10)).remove(QLatin1Char(':'));
    const QStringList fields{institution.trimmed(), QStringLiteral("I"), Field(q.value(7)),
                             Field(q.value(6)) + QLatin1Char(' '), Field(q.value(1)), Field(q.value(0)),
                             Field(q.value(2)), Field(q.value(3)), Field(q.value(4)), PlainText(q.value(5)),
                             PlainText(q.value(12)), PlainText(q.value(13)), Field(q.value(11)), Field(q.value(8)), stamp};
    // The last field is closed by a bar as well, not just separated from its neighbour.
    lines << fields.join(QLatin1Char('|')) + QLatin1Char('|');
  }
  return lines;
}

// Number 20345 is padded to 000000020345; one longer than 12 characters is kept whole. The time
// stops at the minute, so a second export of the stay within that minute has the same name.
QString ChargeListFileName(const QString& institution, const QString& inpatientNo, const QDateTime& now) {
  return institution.trimmed() + inpatientNo.trimmed().rightJustified(12, QLatin1Char('0')) +
         now.toString(QStringLiteral("yyyyMMddHHmm")) + QStringLiteral(".txt");
}

ExportOutcome ExportChargeList(Database& db, qint64 stayId, const ChargeListExport& s) {
  const QString folder = QDir(s.exchangeDir).filePath(QStringLiteral("费用清单"));
  // mkdir fails on a folder that exists, hence the test first. It creates only the last level, so
  // exchangeDir itself must already be there.
  if (!QDir(folder).exists() && !QDir().mkdir(folder))
    return {false, QStringLiteral("提示"),
            QStringLiteral("保存文件的目录") + QDir::toNativeSeparators(folder) + QStringLiteral("创建不成功,请与系统管理员联系!"),
            {}};
  // The stay's own number names the file, not what was typed.
  const QString inpatientNo =
      db.scalar(QStringLiteral("select ZYH000 from ZY_BRXXB0 where ZYID00 = :lvZYID00"), {{QStringLiteral(":lvZYID00"), stayId}})
          .toString()
          .trimmed();
  // Also ends the export when no admission was chosen and the stay is 0.
  if (inpatientNo.isEmpty())
    return {false, QStringLiteral("系统提示"), QStringLiteral("该住院号不存在无法传出数据!"), {}};
  const QStringList lines = ChargeListLines(db, stayId, s.institution);
  if (lines.isEmpty()) return {false, QStringLiteral("系统提示"), QStringLiteral("数据为空不能进行传出数据操作!"), {}};
  QByteArray data;
  // Every line is encoded before the file is opened, so one unsuitable character stops the export
  // with nothing written.
  for (const QString& line : lines) {
    const std::optional<QByteArray> bytes = insurance::EncodeExactly(line, s.codePage);
    if (!bytes) {
      // Name the value the code page cannot carry.
      QString value = line;
      // Looks for the first field that fails on its own; if none does, the message shows the whole
      // line.
      for (const QString& field : line.split(QLatin1Char('|')))
        if (!insurance::EncodeExactly(field, s.codePage)) {
          value = field;
          break;
        }
      return {false, QStringLiteral("提示"),
              QStringLiteral("费用清单的值“") + value + QStringLiteral("”含有") + QString::fromLatin1(s.codePage) +
                  QStringLiteral("字符集不能表示的字符,费用清单未传出!"),
              {}};
    }
    data += *bytes + "\r\n";
  }
  const QString path = QDir(folder).filePath(ChargeListFileName(s.institution, inpatientNo, s.now));
  // Whole or absent: the file replaces one of the same name only once written.
  QSaveFile f(path);
  // The order matters: commit() puts the file in place only after all bytes were accepted, and
  // leaving before it discards the temporary file.
  if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit())
    return {false, QStringLiteral("提示"),
            QStringLiteral("费用清单文件") + QDir::toNativeSeparators(path) + QStringLiteral("写入不成功,费用清单未传出!"), {}};
  return {true, QStringLiteral("系统提示"), QStringLiteral("该病人费用清单已传出!"), path};
}

}  // namespace his::daily_bills
