/*
 * Turns a drug picked in the lookup into a priced prescription line, checks the lines against
 * stock, and stores or deletes the prescription. DrugLookupFor sets up the lookup from the
 * patient's context, DrugRowOf reads the chosen row by position, and FillDrugLine prices it into a
 * line. CheckLines must pass before saving, because the later steps count an unreadable quantity
 * as 0 instead of refusing it. SavePrescription takes the total and the dose factor as given in
 * its request, so the caller works them out first with SumLineAmounts and PrescriptionTotal.
 * Arithmetic stays in exact decimals until one final rounding. Nothing is kept between calls:
 * state lives in the caller's lines, its unit counter and the database.
 */
#include "charges/prescription_pricing_service.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include "charges/charge_amounts.h"
#include "core/base/text_helpers.h"
#include "core/db/stored_proc.h"
#include "core/db/transaction_guard.h"

namespace his::charges {

namespace {

// The drug lookup's fields: column, caption, width, shown.
struct LookupField {
  const char* column;
  const char* caption;
  const char* width;
  bool shown;
};
// The order here is the contract with DrugField: DrugRowOf picks values by position, not by column
// name. A field added, moved or removed must change in both places, or for example a retail price
// would be read as a ratio. Hidden fields are listed because pricing and the stock test need them.
const LookupField kDrugFields[] = {
    {"YPMC00", "药品名称", "160", true}, {"YPGG00", "规格", "100", true},   {"YPBM00", "编码", "70", true},
    {"PYSM00", "拼音", "70", true},      {"WBSM00", "五笔", "70", true},    {"YPNM00", "内码", "60", false},
    {"MZFYDW", "单位", "40", false},     {"K2J000", "K2J000", "40", false}, {"LSJ000", "LSJ000", "40", false},
    {"Z2J000", "Z2J000", "40", false},   {"M2J000", "M2J000", "40", false}, {"GJJ000", "GJJ000", "40", false},
    {"YKBMBH", "YKBMBH", "40", false},   {"LBBH00", "类别", "40", false},   {"YKKC00", "库存", "60", true},
    {"YBLBMC", "医保", "50", true},      {"ZFBL00", "比率", "50", true},    {"YBLB00", "YBLB00", "40", false},
    {"SJKCSL", "SJKCSL", "40", false},   {"YFBMBH", "YFBMBH", "40", false}, {"YFBMMC", "药房名称", "90", true},
};
enum DrugField {
  fName = 0, fStrength, fCode, fPinyin, fWubi, fDrug, fUnit, fStockRatio, fRetail, fInpatientRatio, fUnitRatio,
  fPurchase, fStore, fCategory, fStockShown, fClassName, fSelfRatio, fClass, fStock, fPharmacy, fPharmacyName
};

std::optional<ExactDecimal> Exact(const QString& text) { return ParseExactDecimal(text.trimmed()); }

// The exact value of a database number (exact text on PostgreSQL, a double
// rounded to the column's four places on SQLite).
ExactDecimal ExactOf(const QVariant& v) { return FromMoney(Money::fromVariant(v)); }

// a <=> b on exact values.
int Compare(const ExactDecimal& a, const ExactDecimal& b) {
  // Brings both numbers to the larger scale before comparing the integers. For 1.5 (15, scale 1)
  // against 1.25 (125, scale 2), x becomes 150 and y stays 125, so the result is 1.
  const int scale = std::max(a.scale, b.scale);
  __int128 x = a.value, y = b.value;
  for (int i = a.scale; i < scale; ++i) x *= 10;
  for (int i = b.scale; i < scale; ++i) y *= 10;
  return x < y ? -1 : (x > y ? 1 : 0);
}

QString Text(const QVariant& v) { return v.toString().trimmed(); }

// The quantity as a money value: at most four places, not negative.
std::optional<Money> QuantityOf(const QString& text) {
  // Too many decimals are refused, not rounded away: "0.12345" has scale 5 and gives nullopt. The
  // rounding below therefore changes no digit and only converts the type. Zero is accepted here;
  // CheckLines refuses it with a message of its own.
  const std::optional<ExactDecimal> q = Exact(text);
  if (!q || q->scale > Money::kScale || q->value < 0) return std::nullopt;
  const Money m = RoundHalfEven(*q, Money::kScale);
  if (!m.fitsColumn()) return std::nullopt;
  return m;
}

// Text that is no number, such as a blank self-pay ratio, is bound as a null, so the column can
// tell "not given" from a ratio of 0.
QVariant MoneyOrNull(const QString& text) {
  const std::optional<ExactDecimal> v = Exact(text);
  if (!v) return QVariant(QMetaType(QMetaType::QString));
  return RoundHalfEven(*v, Money::kScale).toVariant();
}

// Builds the values shared by the insert and the update in SavePrescription; the caller appends
// the one bind that differs, the new or the old line id. The total quantity is worked out again
// from factor and quantity and not taken from the line's totalQuantity: factor 3 and quantity
// "2.5" store 7.5. An unreadable quantity would be stored as 0, which is why CheckLines has to run
// first.
Binds LineBinds(const PrescriptionLine& l, qint64 serial, const Money& factor, const PrescriptionRounding& r) {
  return {{":CFLSH0", serial},
          {":YPNM00", l.drug},
          {":YPMC00", l.name.trimmed()},
          {":YPGG00", l.strength.trimmed()},
          {":GJDJ00", l.purchase.toVariant()},
          {":LSDJ00", l.price.toVariant()},
          {":PFDJ00", l.wholesale.toVariant()},
          {":CSL000", QuantityOf(l.quantity).value_or(Money()).toVariant()},
          {":ZHL000", l.ratio.toVariant()},
          {":JLDW00", l.unit.trimmed()},
          {":ZFBL00", MoneyOrNull(l.selfRatio)},
          {":YBLB00", l.insuranceClass.trimmed()},
          {":YPZSL0", RoundHalfEven(Multiply(FromMoney(factor), FromMoney(QuantityOf(l.quantity).value_or(Money()))),
                                    Money::kScale).toVariant()},
          {":CFDW00", l.unit.trimmed()},
          {":YPJE00", StoredLineAmount(l, factor, r).toVariant()}};
}

}  // namespace

QString CategoryOfPharmacy(const QString& name) {
  // The first match wins, so the order of the tests matters: "中西药房" is western because "西" is
  // tested before anything else.
  if (name.contains(QStringLiteral("西")) || name.contains(QStringLiteral("心")) || name.contains(QStringLiteral("住")))
    return kWesternDrug;
  if (name.contains(QStringLiteral("成"))) return kPatentDrug;
  if (name.contains(QStringLiteral("草")) || name.contains(QStringLiteral("中药"))) return kHerbalDrug;
  return kWesternDrug;
}

QString CategoryOfHeader(const QString& ypdlbh) {
  const QString c = ypdlbh.trimmed();
  // The || binds tighter than the ?:, so this reads (herbal or patent) ? c : western. A blank or
  // unknown header category falls to western.
  return c == kHerbalDrug || c == kPatentDrug ? c : kWesternDrug;
}

PricingContext ReadPricingContext(Database& db, qint64 patient) {
  PricingContext c;
  QSqlQuery q = db.select("SELECT C.FBBH00, C.FBMC00, B.YBZXLB AS YBLB00, A.YBBRLB FROM BM_BRXXB0 A, IC_YBBRLB B, BM_BRFBB0 C "
                          "WHERE A.YBLB00 = B.YBLB00 AND A.FBBH00 = C.FBBH00 AND A.FBBH00 = B.FBBH00 AND A.BRID00 = :lvBRID00",
                          {{":lvBRID00", patient}});
  // The joins are inner joins, so a patient without a matching fee category and insurance row gets
  // no row at all. The defaults then stand: fee category "1", not insured, and an empty fee name.
  if (!q.next()) return c;
  c.feeName = Text(q.value(1));
  // A null number reads "0" on some engines: blanks are tested before the text.
  auto given = [&](int i) { return !q.value(i).isNull() && !Text(q.value(i)).isEmpty(); };
  if (given(0)) c.feeCategory = Text(q.value(0));
  if (given(2)) c.insurance = Text(q.value(2));
  if (given(3)) c.patientCategory = Text(q.value(3));
  return c;
}

// Insurance changes two things together: the view that is read and the two extra conditions on
// insurance centre and patient category. Each placeholder put in the condition needs its bind
// pushed beside it, so change them in pairs. With threeCategories set, the category argument is
// not used.
DrugLookup DrugLookupFor(const PricingContext& context, const QString& category, int pharmacy, bool threeCategories) {
  DrugLookup l;
  l.table = context.insured() ? QStringLiteral("VW_SF_YF_YBYPSRTS") : QStringLiteral("VW_SF_YF_YPSRTS");
  for (const LookupField& f : kDrugFields)
    l.fields << QString::fromLatin1(f.column) << QString::fromUtf8(f.caption) << QString::fromLatin1(f.width)
             << (f.shown ? QStringLiteral("是") : QStringLiteral("否"));
  // Table and fields are already filled at this point, so a lookup without a pharmacy still works
  // as an unfiltered one, with an empty condition and no binds.
  if (pharmacy == 0) return l;
  QStringList parts{QStringLiteral("FBBH00 = :lvFBBH00")};
  l.binds.push_back({":lvFBBH00", context.feeCategory.toLongLong()});
  if (threeCategories) {
    parts << QStringLiteral("LBBH00 in (:lvLB0, :lvLB1, :lvLB3)");
    l.binds.push_back({":lvLB0", QStringLiteral("0")});
    l.binds.push_back({":lvLB1", QStringLiteral("1")});
    l.binds.push_back({":lvLB3", QStringLiteral("3")});
  } else {
    parts << QStringLiteral("LBBH00 = :lvLBBH00");
    l.binds.push_back({":lvLBBH00", category});
  }
  if (context.insured()) {
    parts << QStringLiteral("YBZXLB = :lvYBZXLB") << QStringLiteral("YBBRLB = :lvYBBRLB");
    l.binds.push_back({":lvYBZXLB", context.insurance});
    l.binds.push_back({":lvYBBRLB", context.patientCategory});
  }
  parts << QStringLiteral("YFBMBH = :lvYFBMBH");
  l.binds.push_back({":lvYFBMBH", pharmacy});
  l.condition = parts.join(QStringLiteral(" and "));
  return l;
}

// QStringList::value gives an empty string for an index past the end, so a short list yields zeros
// and blanks instead of a crash. Ratios, prices and stock stay text on purpose: FillDrugLine can
// then refuse an unreadable number, where a conversion here would turn it into 0.
DrugRow DrugRowOf(const QStringList& f) {
  DrugRow r;
  r.drug = f.value(fDrug).trimmed().toLongLong();
  r.name = f.value(fName).trimmed();
  r.strength = f.value(fStrength).trimmed();
  r.unit = f.value(fUnit).trimmed();
  r.stockRatio = f.value(fStockRatio).trimmed();
  r.retail = f.value(fRetail).trimmed();
  r.unitRatio = f.value(fUnitRatio).trimmed();
  r.purchase = f.value(fPurchase).trimmed();
  r.category = f.value(fCategory).trimmed();
  r.insuranceClass = f.value(fClass).trimmed();
  r.selfRatio = f.value(fSelfRatio).trimmed();
  r.stock = f.value(fStock).trimmed();
  r.pharmacy = f.value(fPharmacy).trimmed().toInt();
  r.pharmacyName = f.value(fPharmacyName).trimmed();
  return r;
}

std::optional<UnitPrices> PricesOf(const QString& stockPrice, const QString& purchasePrice, const QString& stockRatio,
                                   const QString& unitRatio) {
  const auto retail = Exact(stockPrice), ratio = Exact(stockRatio), unit = Exact(unitRatio);
  // A blank purchase price is 0.
  const auto purchase = purchasePrice.trimmed().isEmpty() ? std::optional<ExactDecimal>(ExactDecimal{}) : Exact(purchasePrice);
  if (!retail || !ratio || !unit || !purchase) return std::nullopt;
  // Multiplies before dividing so that only the final result is rounded. With a retail price of
  // 10, a stock ratio of 24 and a unit ratio of 12, this gives 120 / 24 = 5.0000; dividing first
  // would give 0.4167 and then 5.0004.
  const auto price = DivideHalfUp(Multiply(*unit, *retail), *ratio, 4);
  const auto cost = DivideHalfUp(Multiply(*unit, *purchase), *ratio, 4);
  if (!price || !cost) return std::nullopt;
  return UnitPrices{*price, *cost};
}

// Every refusal comes before the first assignment, so a refused drug never leaves a half-filled
// line. The line's id is not touched either: choosing another drug on a stored line makes
// SavePrescription update that same row instead of inserting a new one.
FillRefusal FillDrugLine(PrescriptionLine& line, const DrugRow& row) {
  const auto stock = Exact(row.stock);
  if (!stock || stock->value == 0) return FillRefusal::NoStock;
  const auto prices = PricesOf(row.retail, row.purchase, row.stockRatio, row.unitRatio);
  const auto ratio = Exact(row.unitRatio);
  if (!prices || !ratio) return FillRefusal::BadNumber;
  line.drug = row.drug;
  line.name = row.name;
  line.strength = row.strength;
  line.unit = row.unit;
  line.ratio = RoundHalfEven(*ratio, Money::kScale);
  line.purchase = prices->purchase;
  line.price = prices->price;
  line.selfRatio = row.selfRatio;
  line.insuranceClass = row.insuranceClass;
  return FillRefusal::None;
}

std::optional<UnitChoice> ReadUnitKind(Database& db, qint64 drug, int kind) {
  QSqlQuery q = db.select("select ZYFYDW, KCDW00, JLDW00, MZFYDW, Z2J000, K2J000, M2J000, LSJ000, GJJ000 "
                          "from BM_YD0000 where YPNM00 = :lvYPNM00",
                          {{":lvYPNM00", drug}});
  // The range test on kind also protects the index into ratios below. An unknown drug and a kind
  // outside 0 to 3 give the same nullopt.
  if (!q.next() || kind < 0 || kind > 3) return std::nullopt;
  const Money stockRatio = Money::fromVariant(q.value(5));
  // Base units per unit, indexed by kind; the base unit itself is 1 by definition. The order must
  // match the choice of the unit name below and the kinds SwitchUnit cycles through.
  const Money ratios[4] = {Money::fromVariant(q.value(4)), stockRatio, Money::fromUnits(Money::kUnit),
                           Money::fromVariant(q.value(6))};
  UnitChoice c;
  c.unit = Text(q.value(kind == 0 ? 0 : kind == 1 ? 1 : kind == 2 ? 2 : 3));
  c.ratio = ratios[kind];
  const Money retail = Money::fromVariant(q.value(7)), purchase = Money::fromVariant(q.value(8));
  // The dictionary prices are per stock unit, so this kind takes them as they are. It needs no
  // division and so still works when the stock ratio is 0, where the other kinds give nullopt.
  if (kind == 1) {
    c.price = retail;
    c.purchase = purchase;
    return c;
  }
  // With a stock ratio of 24 and a retail price of 10, a unit of ratio 12 costs 5.0000 and the
  // base unit 10 / 24 = 0.4167.
  const auto price = DivideHalfUp(Multiply(FromMoney(c.ratio), FromMoney(retail)), FromMoney(stockRatio), 4);
  const auto cost = DivideHalfUp(Multiply(FromMoney(c.ratio), FromMoney(purchase)), FromMoney(stockRatio), 4);
  if (!price || !cost) return std::nullopt;
  c.price = *price;
  c.purchase = *cost;
  return c;
}

// The counter belongs to the caller and moves on with every try, so the next call goes on after
// the kind taken last. Starting at 3 the kinds are tried in the order 3, 0, 1, 2. The quantity is
// left as typed, so the line's amount and its stock need change with the unit and have to be
// worked out again.
bool SwitchUnit(Database& db, PrescriptionLine& line, int& counter) {
  if (line.drug == 0 || line.blank()) return false;
  for (int tries = 0; tries < 4; ++tries) {
    const int kind = counter;
    counter = (counter + 1) % 4;
    const std::optional<UnitChoice> c = ReadUnitKind(db, line.drug, kind);
    // Kinds that cannot be priced are passed over, as are those whose unit name equals the line's.
    // Without the name test, a drug dispensed in its stock unit would seem not to react to the
    // switch.
    if (!c || c->unit == line.unit.trimmed()) continue;
    line.unit = c->unit;
    line.ratio = c->ratio;
    line.price = c->price;
    line.purchase = c->purchase;
    return true;
  }
  return false;
}

std::optional<Money> LineAmountOf(const PrescriptionLine& line, const PrescriptionRounding& r) {
  const std::optional<Money> q = QuantityOf(line.quantity);
  if (!q) return std::nullopt;
  return RoundNumberExact(r.lineMode, r.lineDecimals, Multiply(FromMoney(line.price), FromMoney(*q)));
}

// Rounds once, after multiplying by the doses. At price 0.125, quantity 1 and 3 doses, the exact
// 0.375 is rounded, which can differ from three times the rounded one-dose amount that
// LineAmountOf gives. A quantity that cannot be read counts as 0 here, while LineAmountOf returns
// nullopt.
Money StoredLineAmount(const PrescriptionLine& line, const Money& doses, const PrescriptionRounding& r) {
  const Money q = QuantityOf(line.quantity).value_or(Money());
  return RoundNumberExact(r.lineMode, r.lineDecimals,
                          Multiply(Multiply(FromMoney(doses), FromMoney(q)), FromMoney(line.price)));
}

std::optional<StayForPricing> FindStayForPricing(Database& db, const QString& inpatientNo) {
  QSqlQuery q = db.select("select ZYID00, BRID00, ZYH000, XM0000, XB0000, CSRQ00 from VW_ZY_SF_BRZYXX "
                          "where ZYH000 = :lvZYH000 order by ZYID00 desc",
                          {{":lvZYH000", inpatientNo.trimmed()}});
  // One inpatient number can have several stays; the descending stay id puts the newest first and
  // only that row is used.
  if (!q.next()) return std::nullopt;
  return StayForPricing{q.value(0).toLongLong(), q.value(1).toLongLong(), Text(q.value(2)), Text(q.value(3)),
                        Text(q.value(4)), Text(q.value(5))};
}

QString LatestInpatientNo(Database& db, qint64 patient) {
  QSqlQuery q = db.select("select ZYH000 from ZY_BRXXB0 where BRID00 = :lvBRID00 order by ZYID00 desc",
                          {{":lvBRID00", patient}});
  return q.next() ? Text(q.value(0)) : QString();
}

bool EnteredAtDesk(const QString& cfsrbz) {
  const QString e = cfsrbz.trimmed();
  // SavePrescription writes these same two marks, and OpenDeskPrescription repeats them in its
  // SQL. A new desk mark has to be added in all three places, or a saved prescription could not be
  // found again or deleted.
  return e == QLatin1String("2") || e == QLatin1String("4");
}

qint64 OpenDeskPrescription(Database& db, qint64 stay) {
  QSqlQuery q = db.select("select CFLSH0 from YF_ZYCF00 where ZYID00 = :lvZYID00 and CFSRBZ in ('2', '4') "
                          "and CFZT00 = '0' and BCCFH0 is null order by CFLSH0 desc",
                          {{":lvZYID00", stay}});
  return q.next() ? q.value(0).toLongLong() : 0;
}

// The pharmacy is an inner join, so a prescription whose pharmacy number is not in BM_BMBM00 is
// reported as not found. Department and doctor are left joins: if they are missing, only their
// names stay blank.
std::optional<PrescriptionHead> LoadCFHead(Database& db, qint64 serial) {
  // A reversal (BCCFH0) is the refund's, never the desk's to edit.
  QSqlQuery q = db.select(
      "select C.YFBH00, H.BMMC00 as YFBMMC, C.KDYS00, NVL(Y.ZWXM00, Y.XM0000) as YSXM00, F.BMMC00, C.ZYTS00, C.ZYDJS0, "
      "C.BRID00, C.ZYH000, C.ZYID00, C.BRXM00, C.XB0000, C.CSRQ00, C.YPDLBH, C.CFSRBZ, C.CFZJE0 "
      "from YF_ZYCF00 C join BM_BMBM00 H on H.BMBH00 = C.YFBH00 "
      "left join VW_YF_YPCKFX F on F.BMBH00 = C.KDKS00 left join BM_YGBM00 Y on Y.YGBH00 = C.KDYS00 "
      "where C.CFZT00 = '0' and NVL(C.CFXZ00, '0') = '0' and C.BRID00 is not null and C.BCCFH0 is null "
      "and C.CFLSH0 = :lvCFLSH0",
      {{":lvCFLSH0", serial}});
  if (!q.next()) return std::nullopt;
  PrescriptionHead h;
  h.serial = serial;
  h.pharmacy = q.value(0).toInt();
  h.pharmacyName = Text(q.value(1));
  h.doctor = q.value(2).toLongLong();
  h.doctorName = Text(q.value(3));
  h.departmentName = Text(q.value(4));
  // A null converts to 0, which would mean no doses at all, so a missing count is read as one
  // dose.
  h.doses = q.value(5).isNull() ? 1 : q.value(5).toInt();
  h.decoctions = q.value(6).toInt();
  h.patient = q.value(7).toLongLong();
  h.inpatientNo = Text(q.value(8));
  h.stay = q.value(9).toLongLong();
  h.name = Text(q.value(10));
  h.sex = Text(q.value(11));
  h.birth = Text(q.value(12));
  h.category = Text(q.value(13));
  h.entry = Text(q.value(14));
  h.total = Money::fromVariant(q.value(15));
  return h;
}

std::vector<PrescriptionLine> LoadCFLines(Database& db, qint64 serial) {
  std::vector<PrescriptionLine> lines;
  QSqlQuery q = db.select("select CFID00, YPNM00, YPMC00, YPGG00, JLDW00, GJDJ00, YPDJ00, PFDJ00, CSL000, ZHL000, "
                          "ZFBL00, YBLB00, YPSL00, YPDW00 from YF_ZYCFMX where CFLSH0 = :lvCFLSH0 and CSL000 > 0 "
                          "order by CFID00",
                          {{":lvCFLSH0", serial}});
  while (q.next()) {
    PrescriptionLine l;
    l.id = q.value(0).toLongLong();
    l.drug = q.value(1).toLongLong();
    l.name = Text(q.value(2));
    l.strength = Text(q.value(3));
    l.unit = Text(q.value(4));
    l.purchase = Money::fromVariant(q.value(5));
    l.price = Money::fromVariant(q.value(6));
    l.wholesale = Money::fromVariant(q.value(7));
    // "2.5000" is shown as typed: "2.5".
    l.quantity = FloatToStrSafe(Money::fromVariant(q.value(8)).toDouble(), QStringLiteral("0"));
    // A null ratio is taken as 1. Read as 0, it would make the need in CheckLines 0 and let the
    // line pass whatever the stock.
    l.ratio = q.value(9).isNull() ? Money::fromUnits(Money::kUnit) : Money::fromVariant(q.value(9));
    // A null stays an empty string so that MoneyOrNull writes it back as null when the line is
    // saved again.
    l.selfRatio = q.value(10).isNull() ? QString() : Money::fromVariant(q.value(10)).toString(4);
    l.insuranceClass = Text(q.value(11));
    l.totalQuantity = Money::fromVariant(q.value(12));
    l.totalUnit = Text(q.value(13));
    lines.push_back(l);
  }
  return lines;
}

std::vector<std::pair<QString, int>> PharmacyList(Database& db) {
  std::vector<std::pair<QString, int>> list;
  QSqlQuery q = db.select("select BMMC00, BMBH00 from BM_BMBM00 where BMXZ00 in ('3', '2') and FLAG00 = '1' order by BMBH00");
  while (q.next()) list.emplace_back(Text(q.value(0)), q.value(1).toInt());
  return list;
}

std::optional<PrescriptionLine> SurchargeLine(Database& db, const QString& drugNo) {
  bool ok = false;
  const qint64 drug = drugNo.trimmed().toLongLong(&ok);
  // A blank, non-numeric or zero drug number means there is no surcharge drug, and the dictionary
  // is not queried.
  if (!ok || drug == 0) return std::nullopt;
  QSqlQuery q = db.select("select YPMC00, YPGG00, MZFYDW, M2J000, GJJ000, LSJ000 from BM_YD0000 where YPNM00 = :lvYPNM00",
                          {{":lvYPNM00", drug}});
  if (!q.next()) return std::nullopt;
  PrescriptionLine l;
  l.drug = drug;
  l.name = Text(q.value(0));
  l.strength = Text(q.value(1));
  l.unit = Text(q.value(2));
  l.ratio = Money::fromVariant(q.value(3));
  // The dictionary's stock-unit prices as they stand.
  l.purchase = Money::fromVariant(q.value(4));
  l.price = Money::fromVariant(q.value(5));
  // One unit per dose: on a herbal prescription of 5 doses, the check and the save turn this into
  // a total of 5. The id stays 0, so the line is inserted like one that was typed.
  l.quantity = QStringLiteral("1");
  l.selfRatio = QStringLiteral("1");
  l.insuranceClass = QStringLiteral("7");
  return l;
}

QString NewPrescriptionNumber(Database& db) {
  // The number is drawn in a transaction of its own, so a later save that fails does not give it
  // back and leaves a gap in the numbering.
  TransactionGuard tx(db);
  const QString n = callFunction(db, QStringLiteral("SF_YK_GETLSH"), {QStringLiteral("ZYYF_ZYCFH")}).toString().trimmed();
  tx.commit();
  return n;
}

// Stops at the first failure and returns its message with the field and line to go to. Lines that
// passed before it keep the total quantity and unit they were given, so the vector may be partly
// updated after a refusal.
LineCheck CheckLines(Database& db, const CheckInput& in, std::vector<PrescriptionLine>& lines) {
  LineCheck c;
  if (in.doctorText.trimmed().isEmpty()) {
    c.message = QStringLiteral("医生不能为空!");
    c.field = CheckField::Doctor;
    return c;
  }
  // Blank or non-numeric text counts as 0. Both fields blank therefore pass (0 is not more than
  // 0), while 1 decoction with blank doses is refused. The comparison also runs when the
  // prescription is not herbal.
  const int doses = in.dosesText.trimmed().toInt(), decoctions = in.decoctionsText.trimmed().toInt();
  if (decoctions > doses) {
    c.message = QStringLiteral("无效代煎数!");
    c.field = CheckField::Decoctions;
    return c;
  }
  // Only a herbal prescription multiplies by its doses; otherwise the factor is 1, whatever text
  // the doses field still holds.
  const Money factor = Money::fromUnits(std::int64_t(in.herbal ? doses : 1) * Money::kUnit);
  const ExactDecimal largest{999999999, 0};
  for (size_t i = 0; i < lines.size(); ++i) {
    PrescriptionLine& l = lines[i];
    c.line = int(i);
    if (l.blank()) {
      c.message = QStringLiteral("药品名称不能为空!");
      c.field = CheckField::DrugColumn;
      return c;
    }
    // Set once here because every check further down the loop points to the quantity column.
    c.field = CheckField::QuantityColumn;
    if (l.quantity.trimmed().isEmpty()) {
      c.message = QStringLiteral("数量不能为空!");
      return c;
    }
    const std::optional<ExactDecimal> typed = Exact(l.quantity);
    if (!typed) {
      c.message = QStringLiteral("数量不是有效的数值!");
      return c;
    }
    if (typed->value == 0) {
      c.message = QStringLiteral("数量不能为0!");
      return c;
    }
    // Text such as "0.12345" is a number but has more places than the column holds, so it ends in
    // this range message. Past this test quantity surely has a value, and the code below relies on
    // that.
    const std::optional<Money> quantity = QuantityOf(l.quantity);
    if (typed->value < 0 || Compare(*typed, largest) > 0 || !quantity) {
      c.message = QStringLiteral("数量超过有效范围[0..999999999]!");
      return c;
    }
    const QVariant stock = db.scalar("SELECT YKKCSL FROM YF_YPKCXX WHERE YFBMBH = :lvYFBMBH AND YPNM00 = :lvYPNM00",
                                     {{":lvYFBMBH", in.pharmacy}, {":lvYPNM00", l.drug}});
    // Stock is counted in base units, so the need is quantity times doses times ratio: 2.5 x 5 x
    // 12 = 150. It is compared unrounded, and a need equal to the stock passes.
    const ExactDecimal need = Multiply(Multiply(FromMoney(*quantity), FromMoney(factor)), FromMoney(l.ratio));
    if (Compare(need, ExactOf(stock)) > 0) {
      c.message = QStringLiteral("药品\"%1\"库存不足!").arg(l.name.trimmed());
      return c;
    }
    l.totalQuantity = RoundHalfEven(Multiply(FromMoney(factor), FromMoney(*quantity)), Money::kScale);
    l.totalUnit = l.unit;
  }
  // A fresh result is returned because c still holds the last line and the quantity column from
  // the loop.
  return LineCheck{};
}

// Adds amounts that are already rounded, so the sum agrees with the YPJE00 values SavePrescription
// stores, provided doses equals the request's factor and the rounding is the same. No lines give
// 0.
std::optional<Money> SumLineAmounts(const std::vector<PrescriptionLine>& lines, const Money& doses,
                                    const PrescriptionRounding& r) {
  Money sum;
  for (const PrescriptionLine& l : lines) {
    if (!QuantityOf(l.quantity)) return std::nullopt;
    sum += StoredLineAmount(l, doses, r);
  }
  return sum;
}

// A second rounding on top of the line rounding, with separate settings for insured patients. The
// argument should be the result of SumLineAmounts, not an unrounded sum.
Money PrescriptionTotal(const Money& linesTotal, bool insured, const PrescriptionRounding& r) {
  return insured ? RoundNumberExact(r.insuredTotalMode, r.insuredTotalDecimals, FromMoney(linesTotal))
                 : RoundNumberExact(r.totalMode, r.totalDecimals, FromMoney(linesTotal));
}

// Compares the lines now in the request with the ids that were loaded and writes the difference.
// The request is changed only after the commit, so after a failure it can be corrected and passed
// in again.
PrescriptionSaveResult SavePrescription(Database& db, PrescriptionSave& request) {
  PrescriptionSaveResult result;
  if (request.lines.empty()) {
    result.outcome = SaveOutcome::Emptied;
    if (!request.change) return result;
    // Runs before this function opens its own transaction, because DeletePrescription opens and
    // commits one itself. It also checks again that the prescription is still open; if not, the
    // outcome becomes Refused.
    const DeleteOutcome d = DeletePrescription(db, request.serial);
    if (d != DeleteOutcome::Deleted) {
      result.outcome = SaveOutcome::Refused;
      result.message = DeleteRefusalText(d);
    }
    return result;
  }
  // Both failure returns below leave without a commit, so the guard drops what the procedure and
  // the lines wrote up to then.
  TransactionGuard tx(db);
  try {
    StoredProc p(db, QStringLiteral("SP_BQ_ZYCF00"));
    p.set("P_MODE00", request.change ? 1 : 0)
        .set("P_CFLSH0", QString::number(request.serial))
        .set("P_YFBMBH", request.pharmacy)
        .set("P_ZYID00", request.stay)
        .set("P_YSGZH0", request.doctor)
        .set("P_YPDLBH", request.category)
        .set("P_CFXZ00", QStringLiteral("0"))
        .set("P_ZYTS00", request.doses)
        .set("P_ZYDJS0", request.decoctions)
        .set("P_CZY000", request.operatorId)
        .set("P_CFZJE0", request.total.toVariant())
        .set("P_PSZT00", QStringLiteral("0"))
        .set("P_SFKSLY", QStringLiteral("N"))
        .set("P_CFSRBZ", request.change ? QStringLiteral("4") : QStringLiteral("2"));
    p.exec();
  } catch (const DbError& e) {
    result.outcome = SaveOutcome::ProcedureFailed;
    result.message = e.text();
    return result;
  }
  // New ids are collected here and not put into the lines at once. If a later write failed, a line
  // would otherwise carry the id of a row that was never stored, and the next save would update
  // nothing instead of inserting it.
  std::vector<qint64> ids;
  try {
    QList<qint64> kept;
    for (const PrescriptionLine& l : request.lines)
      if (l.id != 0) kept << l.id;
    for (const qint64 id : request.loadedLines)
      if (!kept.contains(id))
        db.exec("delete from YF_ZYCFMX where CFID00 = :OLD_CFID00 and CFLSH0 = :CFLSH0",
                {{":OLD_CFID00", id}, {":CFLSH0", request.serial}});
    for (const PrescriptionLine& l : request.lines) {
      Binds b = LineBinds(l, request.serial, request.factor, request.rounding);
      if (l.id != 0) {
        b.push_back({":OLD_CFID00", l.id});
        db.exec("update YF_ZYCFMX set YPNM00 = :YPNM00, YPMC00 = :YPMC00, YPGG00 = :YPGG00, GJDJ00 = :GJDJ00, "
                "YPDJ00 = :LSDJ00, PFDJ00 = :PFDJ00, CSL000 = :CSL000, ZHL000 = :ZHL000, JLDW00 = :JLDW00, "
                "ZFBL00 = :ZFBL00, YBLB00 = :YBLB00, YPSL00 = :YPZSL0, YPDW00 = :CFDW00, YPJE00 = :YPJE00 "
                "where CFID00 = :OLD_CFID00 and CFLSH0 = :CFLSH0",
                b);
        ids.push_back(l.id);
        continue;
      }
      const qint64 id = db.nextVal(QStringLiteral("SQ_YS_CFMX00_CFID00"));
      b.push_back({":CFID00", id});
      db.exec("insert into YF_ZYCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, GJDJ00, YPDJ00, PFDJ00, CSL000, ZHL000, "
              "JLDW00, ZFBL00, YBLB00, YPSL00, YPDW00, YPJE00) values (:CFID00, :CFLSH0, :YPNM00, :YPMC00, :YPGG00, "
              ":GJDJ00, :LSDJ00, :PFDJ00, :CSL000, :ZHL000, :JLDW00, :ZFBL00, :YBLB00, :YPZSL0, :CFDW00, :YPJE00)",
              b);
      ids.push_back(id);
    }
    // The commit stands inside the try, so a DbError it raises is reported as WriteFailed, like
    // that of a line.
    tx.commit();
  } catch (const DbError& e) {
    result.outcome = SaveOutcome::WriteFailed;
    result.lineError = e.text();
    result.message = e.text();
    return result;
  }
  // Each line pushed exactly one id, in order, so the positions match. Resetting loadedLines makes
  // a further save of the same request compare against what is now stored.
  for (size_t i = 0; i < ids.size(); ++i) request.lines[i].id = ids[i];
  request.loadedLines.clear();
  for (const qint64 id : ids) request.loadedLines << id;
  return result;
}

DeleteOutcome DeletePrescription(Database& db, qint64 serial) {
  TransactionGuard tx(db);
  // The row is locked before its state is judged, so it cannot be charged between the check and
  // the deletes. Each early return ends the transaction without a commit.
  QSqlQuery q = db.select("select CFZT00, CFSRBZ, BCCFH0 from YF_ZYCF00 where CFLSH0 = :lvCFLSH0 for update",
                          {{":lvCFLSH0", serial}});
  if (!q.next()) return DeleteOutcome::Missing;
  const bool open = Text(q.value(0)) == QLatin1String("0") && EnteredAtDesk(Text(q.value(1))) && q.value(2).isNull();
  // The values were read into open first, because finishing the query gives up its row. Finishing
  // also frees the statement, which on SQLite could otherwise stand in the way of the following
  // writes.
  q.finish();
  if (!open) return DeleteOutcome::NotDeskUncharged;
  // The lines refer to the header by CFLSH0, so they go first, and the single commit makes both
  // deletes take effect together.
  db.exec("delete from YF_ZYCFMX where CFLSH0 = :lvCFLSH0", {{":lvCFLSH0", serial}});
  db.exec("delete from YF_ZYCF00 where CFLSH0 = :lvCFLSH0", {{":lvCFLSH0", serial}});
  tx.commit();
  return DeleteOutcome::Deleted;
}

// Deleted gives an empty text. SavePrescription shows the other texts as its message when an
// emptied prescription may not be deleted.
QString DeleteRefusalText(DeleteOutcome o) {
  switch (o) {
    case DeleteOutcome::Missing: return QStringLiteral("该处方单不存在！");
    case DeleteOutcome::NotDeskUncharged: return QStringLiteral("该处方单已记账或不是收费处输入的处方,不能删除!");
    case DeleteOutcome::Deleted: break;
  }
  return {};
}

}  // namespace his::charges
