/*
 * Fills one printed summary of a stay's daily bills for a period and one patient class.
 * FillSpecialSummary takes the layout picked by ChooseSpecialSummaryOutput and hands over to one
 * filler per layout; each of them reads the item lines with SpecialSummaryLines and the stay's
 * texts with ReadHeader, writes labels by name, and gives back a FilledBill. A bill without a form
 * carries a message instead. The other functions serve the window's search: its where clause, the
 * list of stays, and the patient classes. Nothing here writes to the database.
 */
#include "daily_bills/class_summary_service.h"

#include <QSqlQuery>

#include "daily_bills/bill_layout_fill.h"
#include "daily_bills/bill_print_frame.h"
#include "daily_bills/bill_text_service.h"
#include "printing/layout_form.h"
#include "printing/query_data_set.h"

namespace his::daily_bills {

using printing::DataSet;
using printing::LayoutForm;

namespace {

// Eight-digit text sorts like the date itself, so the SQL can compare days as text.
QString Day(const QDate& d) { return d.toString(QStringLiteral("yyyyMMdd")); }
// The two dates of a date label, as the bill prints write a day.
QString ShortDate(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// Adds the lines actually read, so a printed total agrees with the lines of that one class;
// ReadHeader's sums cover the stay's bills without regard to class.
Money SumOf(const DataSet& d, const QString& column) {
  Money total;
  for (size_t r = 0; r < d.rows.size(); ++r) total += Money::fromVariant(d.value(r, column));
  return total;
}

// The header row of the stay's bills in the period.
struct Header {
  QString name, inpatientNo, ward, bed, department, firstDay, lastDay;
  Money amount, selfPaid, reduction;
};
Header ReadHeader(Database& db, const SpecialSummaryRequest& r) {
  // Without grouping, the aggregates return one row even when no bill matches; its nulls become
  // empty texts. max() picks one value per column when the bills differ, by text order: of beds 12
  // and 5 it gives 5.
  QSqlQuery q = db.select(
      QStringLiteral("select max(XM0000), max(ZYH000), max(RYBQMC), max(RYCWH0), max(RZKSMC), min(CZRQ00), "
                     "max(CZRQ00), sum(HJJE00), sum(ZFJE00), sum(GFJE00) from VW_ZY_RQDt00 "
                     "where ZYID00 = :lvZYID00 and CZRQ00 >= :lvQSRQ00 and CZRQ00 <= :lvZZRQ00"),
      {{QStringLiteral(":lvZYID00"), r.stayId},
       {QStringLiteral(":lvQSRQ00"), Day(r.from)},
       {QStringLiteral(":lvZZRQ00"), Day(r.to)}});
  Header h;
  if (!q.next()) return h;
  auto text = [&q](int i) { return q.value(i).toString().trimmed(); };
  h.name = text(0);
  h.inpatientNo = text(1);
  h.ward = text(2);
  h.bed = text(3);
  h.department = text(4);
  h.firstDay = text(5);
  h.lastDay = text(6);
  h.amount = Money::fromVariant(q.value(7));
  h.selfPaid = Money::fromVariant(q.value(8));
  h.reduction = Money::fromVariant(q.value(9));
  return h;
}

// error must point to a string, since it is written on every call and not just on failure. The
// caller has to test it before using the page.
printing::PageSetup PageOf(const SpecialSummaryRequest& r, QString* error) {
  const BillLayoutPage page = PageFromRqdgscs(r.settings.rqdgscs);
  *error = page.error;
  printing::PageSetup setup = page.setup;
  setup.landscape = !BillPagePortrait(r.settings.pageOrientation);
  return setup;
}

FilledBill CodedBill(Database& db, const SpecialSummaryRequest& r, const printing::PageSetup& setup) {
  const QString page = QStringLiteral("QuickRep");
  FilledBill out{std::make_unique<LayoutForm>(QStringLiteral("TfrmZYSF_PreviewZYRQD_NEW")), page, {}};
  LayoutForm& f = *out.form;
  f.SetPageSetup(page, setup);
  if (!r.settings.showRatio) RemoveRatioColumn(f, page, QStringLiteral("QRLabel17"), QStringLiteral("QRDBText8"));
  f.SetValue(QStringLiteral("QRLabel1"), r.settings.hospitalName + QStringLiteral("住院费用汇总清单"));
  DataSet lines = SpecialSummaryLines(db, r, true);
  // The lines are prepared before SetData, which takes them by move; after that the local set must
  // not be read.
  PrepareNewLayoutLines(lines);
  const Header h = ReadHeader(db, r);
  for (const char* cleared : {"qrlbBRZHYE", "qrlbBRZHYE_1"}) f.SetValue(QLatin1String(cleared), QString());
  f.SetValue(QStringLiteral("qrlbName"), h.name);
  f.SetValue(QStringLiteral("qrlbMZH"), h.inpatientNo);
  // The label shows the period asked for, such as 2024-03-01~2024-03-31, whether or not its end
  // days have bills.
  f.SetValue(QStringLiteral("qrlbDate"), ShortDate(r.from) + QLatin1Char('~') + ShortDate(r.to));
  f.SetValue(QStringLiteral("qrlbCZYXM"), r.settings.operatorName);
  f.SetValue(QStringLiteral("qrlbCZYXM_1"), r.settings.operatorName);
  f.SetValue(QStringLiteral("qrlbBQ"), h.ward);
  f.SetValue(QStringLiteral("qrlbCH"), h.bed + QStringLiteral("床"));
  f.SetValue(QStringLiteral("qrlbKS"), h.department);
  if (r.reductionShown) {
    f.SetValue(QStringLiteral("QRLabel29"), QStringLiteral("减免金额:"));
    f.SetValue(QStringLiteral("QRLBJmJe"), YuanText(h.reduction));
  }
  NewLayoutSwitches sw;
  sw.reductionShown = r.reductionShown;
  sw.printSelfPaid = r.settings.printSelfPaid;
  // showSelfPaid keeps its default unless the request forces it; the wide layout does not take
  // this over.
  if (r.alwaysSelfPaid) sw.showSelfPaid = QStringLiteral("Y");
  NewLayoutBeforePrint(f, sw);
  f.SetData(page, std::move(lines));
  f.SetValue(QStringLiteral("qrlbZGYS"), kPageCount);
  return out;
}

FilledBill WideBill(Database& db, const SpecialSummaryRequest& r, const printing::PageSetup& setup) {
  const QString page = QStringLiteral("QuickRep2");
  FilledBill out{std::make_unique<LayoutForm>(QStringLiteral("TfrmZYSF_PreviewZYRQD_NEW")), page, {}};
  LayoutForm& f = *out.form;
  f.SetPageSetup(page, setup);
  f.SetValue(QStringLiteral("QRLabel49"), QStringLiteral("Varnesh省") + r.settings.hospitalName + QStringLiteral("住院费用汇总清单"));
  f.SetValue(QStringLiteral("QRLabel54"), QStringLiteral("规格"));
  f.SetValue(QStringLiteral("QRLabel52"), QStringLiteral("起止日期:"));
  DataSet lines = SpecialSummaryLines(db, r, true);
  // The total is taken from the lines as queried, before PrepareNewLayoutLines gets them to work
  // on.
  f.SetValue(QStringLiteral("qrlbSumAmount_1"), BillAmountText(SumOf(lines, QStringLiteral("HJJE00"))));
  PrepareNewLayoutLines(lines, false);
  const Header h = ReadHeader(db, r);
  f.SetValue(QStringLiteral("qrlbBRZHYE11"), QString());
  f.SetValue(QStringLiteral("qrlbName_1"), h.name);
  f.SetValue(QStringLiteral("qrlbMZH_1"), h.inpatientNo);
  f.SetValue(QStringLiteral("qrlbDate_1"), Day(r.from) + QLatin1Char('~') + Day(r.to));
  f.SetValue(QStringLiteral("QRLabel36"), r.settings.operatorName);
  f.SetValue(QStringLiteral("qrlbBQ_1"), h.ward);
  f.SetValue(QStringLiteral("qrlbCH_1"), h.bed + QStringLiteral("床"));
  f.SetValue(QStringLiteral("qrlbKS_1"), h.department + QStringLiteral("科"));
  f.SetValue(QStringLiteral("QRLabel39"), r.todayText);
  NewLayoutSwitches sw;
  sw.reductionShown = r.reductionShown;
  sw.printSelfPaid = r.settings.printSelfPaid;
  NewLayoutBeforePrint(f, sw);
  f.SetData(page, std::move(lines));
  f.SetValue(QStringLiteral("qrlbZGYS1"), kPageCount);
  return out;
}

// The two narrow-family layouts share their title and header lines.
void TwoColumnHeader(LayoutForm& f, const SpecialSummaryRequest& r, const Header& h) {
  f.SetValue(QStringLiteral("QRLabel1"), QStringLiteral("Varnesh省医疗机构住院费用汇总清单"));
  f.SetValue(QStringLiteral("qrlbName"), h.name);
  f.SetValue(QStringLiteral("qrlbMZH"), h.inpatientNo);
  f.SetValue(QStringLiteral("qrlbCZYXM"), r.settings.operatorName);
  f.SetValue(QStringLiteral("qrlbYYMC"), r.settings.hospitalShortName);
  f.SetValue(QStringLiteral("qrlbBQ"), h.ward);
  f.SetValue(QStringLiteral("qrlbCH"), h.bed);
  f.SetValue(QStringLiteral("qrlbKS"), h.department);
  // Here the label shows the first and last day found in the bills, not the period asked for: with
  // March requested and bills from the 3rd to the 20th it reads 20240303~20240320. No bills leave
  // just "~".
  f.SetValue(QStringLiteral("qrlbDate"), h.firstDay + QLatin1Char('~') + h.lastDay);
}

FilledBill TwoColumnBill(Database& db, const SpecialSummaryRequest& r, const printing::PageSetup& setup) {
  const QString page = QStringLiteral("QuickRep");
  FilledBill out{std::make_unique<LayoutForm>(QStringLiteral("TfrmZYSF_PreviewZYRQD_DL2")), page, {}};
  LayoutForm& f = *out.form;
  f.SetPageSetup(page, setup);
  TwoColumnHeader(f, r, ReadHeader(db, r));
  // The ratio stays as stored here; the coded, wide and template layouts ask for it as a
  // percentage.
  const DataSet lines = SpecialSummaryLines(db, r, false);
  f.SetValue(QStringLiteral("qrlbzfamount"), BillAmountText(SumOf(lines, QStringLiteral("ZFJE00"))));
  f.SetValue(QStringLiteral("qrlbSumAmount"), BillAmountText(SumOf(lines, QStringLiteral("HJJE00"))));
  f.SetValue(QStringLiteral("QRLabel23"), QStringLiteral("自付金额:"));
  TwoColumnBillSwitches sw;
  sw.kind = SlotKind::ItemWithCode;
  sw.showRatio = r.settings.showRatio;
  sw.printSelfPaid = r.settings.printSelfPaid;
  // TwoColumnBeforePrint receives the lines itself, so there is no SetData call in this filler.
  TwoColumnBeforePrint(f, page, lines, sw);
  return out;
}

FilledBill NarrowBill(Database& db, const SpecialSummaryRequest& r, const printing::PageSetup& setup) {
  const QString page = QStringLiteral("QuickRep");
  FilledBill out{std::make_unique<LayoutForm>(QStringLiteral("TfrmZYSF_PreviewZYRQD_DL_small")), page, {}};
  LayoutForm& f = *out.form;
  f.SetPageSetup(page, setup);
  TwoColumnHeader(f, r, ReadHeader(db, r));
  DataSet lines = SpecialSummaryLines(db, r, false);
  f.SetValue(QStringLiteral("qrlbSumAmount"), BillAmountText(SumOf(lines, QStringLiteral("HJJE00"))));
  // This layout shows no self-paid sum, so the amount and its caption are both emptied.
  f.SetValue(QStringLiteral("qrlbzfamount"), QString());
  f.SetValue(QStringLiteral("QRLabel23"), QString());
  SmallBillLines(lines);
  f.SetData(page, std::move(lines));
  return out;
}

FilledBill TemplateBill(Database& db, const SpecialSummaryRequest& r) {
  FilledBill out = OpenTemplateBill(kSpecialSummaryTemplate, kSpecialSummaryTemplateMissing, SpecialSummaryTemplateMemos());
  // The template can fail to open; the bill then goes back at once without a form, before anything
  // is written through it.
  if (!out.form) return out;
  // This template prints straight to the printer as the bills do.
  out.previewOnly = false;
  LayoutForm& f = *out.form;
  if (!r.settings.showRatio)
    for (const char* ratio : {"Memo9", "Memo16"}) f.HideItem(out.page, QLatin1String(ratio));
  f.SetValue(QStringLiteral("Memo17"), r.settings.hospitalName + QStringLiteral("住院费用汇总清单"));
  DataSet lines = SpecialSummaryLines(db, r, true);
  PrepareNewLayoutLines(lines, false);
  const Header h = ReadHeader(db, r);
  f.SetValue(QStringLiteral("MemoXM"), h.name);
  f.SetValue(QStringLiteral("MemoZYH"), h.inpatientNo);
  f.SetValue(QStringLiteral("MemoDATE"), ShortDate(r.from) + QLatin1Char('~') + ShortDate(r.to));
  f.SetValue(QStringLiteral("MemoCZYXM"), r.settings.operatorName);
  f.SetValue(QStringLiteral("MemoBQ"), h.ward);
  f.SetValue(QStringLiteral("MemoCWH"), h.bed + QStringLiteral("床"));
  f.SetValue(QStringLiteral("MemoKS"), h.department);
  if (r.reductionShown) {
    f.SetValue(QStringLiteral("Memo30"), QStringLiteral("减免金额:"));
    f.SetValue(QStringLiteral("MemoJMJE"), YuanText(h.reduction));
  }
  f.SetData(out.page, std::move(lines));
  return out;
}

}  // namespace

BillWhere BuildSpecialSummaryWhere(const SpecialSummaryInput& in) {
  BillWhere w;
  AddPrefixCondition(w, QStringLiteral("ZYH000"), QStringLiteral(":lvZYH000"), in.inpatientNo);
  AddPrefixCondition(w, QStringLiteral("XM0000"), QStringLiteral(":lvXM0000"), in.name);
  AddPrefixCondition(w, QStringLiteral("RYBQMC"), QStringLiteral(":lvRYBQMC"), in.ward);
  // The prefix is joined on only when a bed was typed; alone it would still narrow the search.
  // Prefix 3- and bed 1 search for beds starting with 3-1, so 3-1 and 3-12 both match.
  if (!in.bed.trimmed().isEmpty())
    AddPrefixCondition(w, QStringLiteral("RYCWH0"), QStringLiteral(":lvRYCWH0"), in.bedPrefix.trimmed() + in.bed.trimmed());
  AddPrefixCondition(w, QStringLiteral("CZYXM0"), QStringLiteral(":lvCZYXM0"), in.operatorName);
  AddPrefixCondition(w, QStringLiteral("RZKSMC"), QStringLiteral(":lvRZKSMC"), in.department);
  // The end is exclusive at the following day: up to 31 March 2024 becomes CZRQ00 < 20240401, so a
  // value with a time after the day would still count. addDays takes care of month and year ends.
  w.sql += QStringLiteral(" and CZRQ00 >= :lvQSRQ00 and CZRQ00 < :lvZZRQ00");
  w.binds.push_back({QStringLiteral(":lvQSRQ00"), Day(in.from)});
  w.binds.push_back({QStringLiteral(":lvZZRQ00"), Day(in.to.addDays(1))});
  return w;
}

// Gives one row per stay; max() yields a single text where its bills differ, and the sum covers
// just the bills that pass the filter, so searching by operator also narrows the amount.
BillListingSql SpecialSummaryStaysSql(const BillWhere& where) {
  return {QStringLiteral("select max(XM0000) as XM0000, ZYH000, ZYID00, MRN000, max(XB0000) as XB0000, max(CZYXM0) as CZYXM0, "
                     "max(CSRQ00) as CSRQ00, max(RYBQMC) as RYBQMC, max(RYCWH0) as RYCWH0, max(RZKSMC) as RZKSMC, "
                     "sum(HJJE00) as HJJE00 from VW_ZY_RQDt00 where 1 = 1") +
              where.sql + QStringLiteral(" group by ZYID00, ZYH000, MRN000 order by ZYH000, ZYID00"),
          where.binds};
}

QStringList PatientClassNames(Database& db) {
  QStringList names;
  QSqlQuery q = db.select(QStringLiteral("select BRLBMC from BM_YBBRLB order by FBBH00, YBZXLB, YBBRLB"));
  while (q.next()) names << q.value(0).toString().trimmed();
  return names;
}

std::optional<PatientClass> FindPatientClass(Database& db, const QString& name) {
  // If a name stands for several classes, the first by this order is taken, so the result does not
  // vary from call to call.
  QSqlQuery q = db.select(QStringLiteral("select FBBH00, YBZXLB, YBBRLB from BM_YBBRLB where BRLBMC = :lvBRLBMC "
                                         "order by FBBH00, YBZXLB, YBBRLB"),
                          {{QStringLiteral(":lvBRLBMC"), name.trimmed()}});
  if (!q.next()) return std::nullopt;
  return PatientClass{q.value(0).toInt(), q.value(1).toString().trimmed(), q.value(2).toString().trimmed()};
}

QString PatientClassMissingText(const QString& name) {
  return QStringLiteral("病人类别[") + name.trimmed() + QStringLiteral("]没有登记,不能打印汇总清单!");
}

// The order of the tests decides. FYQD with template N is coded, but at the two-column site it
// falls to the last line; with FR3 it is the template even at that site. YN needs separateHospital
// N and another site, else it gets two columns. A family not named here also ends with two
// columns. The family is compared as given, so the caller has to trim it.
SpecialSummaryOutput ChooseSpecialSummaryOutput(const SpecialSummarySwitches& s) {
  const QString& v = s.family;
  const QString tpl = s.summaryTemplate.trimmed();
  if (v == QLatin1String("NY")) return SpecialSummaryOutput::Narrow;
  if ((v == QLatin1String("YN") || v == QLatin1String("YNNOZFBL")) && !s.atTwoColumnSite &&
      s.separateHospital.trimmed() == QLatin1String("N"))
    return SpecialSummaryOutput::Coded;
  if (v == QLatin1String("FYQD") && !s.atTwoColumnSite && tpl == QLatin1String("N")) return SpecialSummaryOutput::Coded;
  if (v == QLatin1String("WUTREL")) return SpecialSummaryOutput::Wide;
  if (v == QLatin1String("FYQD") && tpl == QLatin1String("FR3")) return SpecialSummaryOutput::Template;
  return SpecialSummaryOutput::TwoColumn;
}

bool SpecialSummaryUsesBillPrinter(SpecialSummaryOutput output) {
  return output == SpecialSummaryOutput::Coded || output == SpecialSummaryOutput::Template;
}

// These are the names TemplateBill writes to, so a label added there belongs in this list too.
// Memo9 and Memo16 are merely hidden and are not listed.
QStringList SpecialSummaryTemplateMemos() {
  return {QStringLiteral("Memo17"), QStringLiteral("MemoXM"),    QStringLiteral("MemoZYH"), QStringLiteral("MemoDATE"),
          QStringLiteral("MemoCZYXM"), QStringLiteral("MemoBQ"), QStringLiteral("MemoCWH"), QStringLiteral("MemoKS"),
          QStringLiteral("Memo30"),    QStringLiteral("MemoJMJE")};
}

// Price and ratio are part of the grouping, so an item billed at two prices in the period gives
// two lines: 2 at 5.00 and 3 at 6.00 stay apart. Days are matched on QDRQ00 with both ends
// included, and all three parts of the patient class must agree.
printing::DataSet SpecialSummaryLines(Database& db, const SpecialSummaryRequest& r, bool percent) {
  DataSet d = printing::QueryDataSet(
      db,
      QStringLiteral("select ZYID00, ZYH000, GJBM00, GJBM01, XMBH00, XMMC00, XMGG00, XMDW00, XMDJ00, ZFBL00, FBBH00, "
                     "YBZXLB, YBBRLB, sum(XMSL00) as XMSL00, sum(HJJE00) as HJJE00, sum(ZFJE00) as ZFJE00 "
                     "from VW_ZY_RQDMX1_TS where ZYID00 = :lvZYID00 and QDRQ00 >= :lvQSRQ00 and QDRQ00 <= :lvZZRQ00 "
                     "and FBBH00 = :lvFBBH00 and YBZXLB = :lvYBZXLB and YBBRLB = :lvYBBRLB "
                     "group by ZYID00, ZYH000, GJBM00, GJBM01, XMBH00, XMMC00, XMGG00, XMDW00, XMDJ00, ZFBL00, FBBH00, "
                     "YBZXLB, YBBRLB order by GJBM01, XMMC00, XMDJ00"),
      {{QStringLiteral(":lvZYID00"), r.stayId},
       {QStringLiteral(":lvQSRQ00"), Day(r.from)},
       {QStringLiteral(":lvZZRQ00"), Day(r.to)},
       {QStringLiteral(":lvFBBH00"), r.patientClass.feeCategory},
       {QStringLiteral(":lvYBZXLB"), r.patientClass.centre},
       {QStringLiteral(":lvYBBRLB"), r.patientClass.code}});
  if (percent) {
    const int ratio = d.column(QStringLiteral("ZFBL00"));
    // The ratio is rewritten in place in each row. Its column index is looked up once beforehand,
    // so ZFBL00 has to stay in the select list.
    for (QVariantList& row : d.rows) row[ratio] = Money::fromVariant(row[ratio]).times(Money::fromUnits(1000000)).toVariant();
  }
  return d;
}

FilledBill FillSpecialSummary(Database& db, const SpecialSummaryRequest& r, SpecialSummaryOutput output) {
  // The template brings its own page, so it is filled before the page format is parsed, and an
  // error in that format does not stop it.
  if (output == SpecialSummaryOutput::Template) return TemplateBill(db, r);
  QString error;
  const printing::PageSetup setup = PageOf(r, &error);
  // An error text ends the job before any query is made.
  if (!error.isEmpty()) return {nullptr, {}, error};
  switch (output) {
    case SpecialSummaryOutput::Narrow:
      return NarrowBill(db, r, setup);
    case SpecialSummaryOutput::Coded:
      return CodedBill(db, r, setup);
    case SpecialSummaryOutput::Wide:
      return WideBill(db, r, setup);
    case SpecialSummaryOutput::TwoColumn:
    // Template has already returned at the top, so the path below the switch is the two-column
    // layout's alone.
    case SpecialSummaryOutput::Template:
      break;
  }
  return TwoColumnBill(db, r, setup);
}

}  // namespace his::daily_bills
