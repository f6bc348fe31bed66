// The pricing desk's rules on the demo's pharmacies: exact prices and
// amounts, the categories pharmacy names stand for, the drug lookup's view
// and filter, the unit switch, the checks before a save, and the save,
// change and delete of a prescription with its lines in one transaction.
#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QThread>
#include <thread>

#include "charges/charge_amounts.h"
#include "charges/prescription_pricing_service.h"
#include "core/db/stored_proc.h"
#include "schema/schema.h"
#include "testing/db_fixture.h"
#include "testing/workstations.h"

namespace his::charges {
namespace {

// For literals that are known to parse, since the result is dereferenced without a look.
ExactDecimal D(const char* text) { return *ParseExactDecimal(QString::fromLatin1(text)); }

TEST(PrescriptionAmountsTest, RoundNumberExactRoundsTheExactValue) {
  // Mode 0 rounds halves towards the larger value, so 1.235 gives 1.24 but -1.235 gives -1.23.
  // Mode 1 rounds any remainder up and leaves an exact 1.23 alone. The unknown mode 7 gives zero.
  // More than four decimals are cut to four: with six asked for, 1.23456 becomes 1.2346.
  struct Case { int mode, decimals; const char* value; const char* expected; } cases[] = {
      {0, 2, "1.234", "1.23"},   {0, 2, "1.235", "1.24"},   {0, 2, "3.702", "3.70"},  {0, 4, "0.00005", "0.0001"},
      {0, 0, "2.5", "3.00"},     {1, 2, "1.231", "1.24"},   {1, 2, "1.23", "1.23"},   {1, 1, "2.1", "2.10"},
      {0, 2, "-1.235", "-1.23"}, {7, 2, "1.23", "0.00"},    {0, 6, "1.23456", "1.2346"}};
  for (const Case& c : cases)
    EXPECT_EQ(RoundNumberExact(c.mode, c.decimals, D(c.value)).toString(c.decimals > 2 ? 4 : 2), c.expected)
        << c.mode << " " << c.decimals << " " << c.value;
}

TEST(PrescriptionAmountsTest, UnitPricesAreRoundedHalfUpAtFourPlaces) {
  // The unit price is the stock unit's price times the unit ratio divided by the stock ratio: 9.6
  // x 12 / 24 = 4.8000. The cases around 0.00005 and 0.00004 are the two sides of the half at four
  // places, and 10 / 3 and 20 / 3 show an endless fraction going down and up.
  struct Case { const char *retail, *purchase, *stockRatio, *unitRatio, *price, *cost; } cases[] = {
      {"12.5", "10", "100", "10", "1.2500", "1.0000"},
      {"0.0005", "", "10", "1", "0.0001", "0.0000"},  // 0.00005 rounds up; a blank purchase price is 0
      {"0.0004", "0.0004", "10", "1", "0.0000", "0.0000"},
      {"9.6", "8", "24", "12", "4.8000", "4.0000"},
      {"10", "3", "3", "1", "3.3333", "1.0000"},
      {"20", "0", "3", "1", "6.6667", "0.0000"},
  };
  for (const Case& c : cases) {
    const auto p = PricesOf(c.retail, c.purchase, c.stockRatio, c.unitRatio);
    ASSERT_TRUE(p) << c.retail;
    EXPECT_EQ(p->price.toString(4), c.price) << c.retail << "/" << c.stockRatio;
    EXPECT_EQ(p->purchase.toString(4), c.cost) << c.purchase;
  }
  // A price that cannot be worked out comes back as an empty optional, not as zero, so callers can
  // tell it from a free drug.
  EXPECT_FALSE(PricesOf("12.5", "1", "0", "10"));    // no stock ratio
  EXPECT_FALSE(PricesOf("12,5", "1", "100", "10"));  // unreadable
}

TEST(PrescriptionAmountsTest, CategoryFollowsThePharmacysName) {
  // Containing 中药房 is not enough to be herbal: 住院部中药房 counts as western and only the plain name as
  // herbal. 门诊药房, which names no kind of drug, falls to western too.
  struct Case { const char* name; QString category; } cases[] = {
      {"住院西药房", kWesternDrug}, {"心内科药房", kWesternDrug}, {"住院部中药房", kWesternDrug},
      {"成药房", kPatentDrug},      {"中药房", kHerbalDrug},       {"草药房", kHerbalDrug},
      {"门诊药房", kWesternDrug}};
  for (const Case& c : cases) EXPECT_EQ(CategoryOfPharmacy(QString::fromUtf8(c.name)), c.category) << c.name;
  // The category code stored with a prescription is read back here; a blank one stands for
  // western.
  EXPECT_EQ(CategoryOfHeader("2"), kHerbalDrug);
  EXPECT_EQ(CategoryOfHeader("1"), kPatentDrug);
  EXPECT_EQ(CategoryOfHeader(""), kWesternDrug);
}

// The helpers build the same inputs the desk would, from the seeded drugs, so that each test
// changes only the field it is about. Most tests save through Request and then read the rows back
// with Value.
class PrescriptionPricingTest : public testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    schema::seedPrescriptionDemo(db());
  }
  // The drugs a lookup's view and filter give, in number order.
  QList<qint64> LookupDrugs(const DrugLookup& l) {
    // An empty condition must leave out the where clause altogether, as happens for a lookup
    // without a pharmacy.
    QSqlQuery q = db().select("select YPNM00 from " + l.table + (l.condition.isEmpty() ? "" : " where " + l.condition) +
                                  " order by YPNM00",
                              l.binds);
    QList<qint64> out;
    while (q.next()) out << q.value(0).toLongLong();
    return out;
  }
  // Builds a line from the drug's own record, with the price worked out by PricesOf: M2J000 serves
  // as the unit ratio and K2J000 as the stock ratio. The purchase price is passed as "0" because
  // only the selling price is used. The drug must exist. The quantity stays text, so that a test
  // can also pass "" or "1.2.3".
  PrescriptionLine Line(qint64 drug, const QString& quantity) {
    QSqlQuery q = db().select("select YPMC00, MZFYDW, M2J000, LSJ000, K2J000 from BM_YD0000 where YPNM00 = :n", {{":n", drug}});
    q.next();
    PrescriptionLine l;
    l.drug = drug;
    l.name = q.value(0).toString();
    l.unit = q.value(1).toString();
    l.ratio = Money::fromVariant(q.value(2));
    l.price = PricesOf(q.value(3).toString(), "0", q.value(4).toString(), q.value(2).toString())->price;
    l.quantity = quantity;
    l.insuranceClass = QStringLiteral("4");
    return l;
  }
  // Each call draws a fresh serial. The lines need readable quantities, since the sum is
  // dereferenced at once; a test that wants a bad value sets it afterwards. Changing the lines
  // later does not change the total, so it has to be worked out again.
  PrescriptionSave Request(qint64 stay, const std::vector<PrescriptionLine>& lines, const QString& category = kWesternDrug,
                           int doses = 1) {
    PrescriptionSave s;
    s.serial = NewPrescriptionNumber(db()).toLongLong();
    // In the demo 402 is the herbal pharmacy and 401 the western one; a drug is only found in
    // stock where it is kept.
    s.pharmacy = category == kHerbalDrug ? 402 : 401;
    s.stay = stay;
    s.doctor = 3002;
    s.category = category;
    s.doses = doses;
    s.operatorId = 1001;
    // The factor is the number of doses as a Money value, so three doses are 3 x kUnit. It
    // multiplies the exact amounts before they are rounded.
    s.factor = Money::fromUnits(std::int64_t(doses) * Money::kUnit);
    s.lines = lines;
    s.total = PrescriptionTotal(*SumLineAmounts(lines, s.factor, s.rounding), false, s.rounding);
    return s;
  }
  QVariant Value(const QString& sql, const Binds& b = {}) { return db().scalar(sql, b); }
};

TEST_P(PrescriptionPricingTest, TheLookupTakesThePatientsViewAndFilter) {
  // 周静: not insured, fee category 2.
  const PricingContext plain = ReadPricingContext(db(), 90004);
  EXPECT_FALSE(plain.insured());
  EXPECT_EQ(plain.feeCategory, "2");
  DrugLookup l = DrugLookupFor(plain, kWesternDrug, 401, false);
  EXPECT_EQ(l.table, "VW_SF_YF_YPSRTS");
  EXPECT_FALSE(l.condition.contains("YBZXLB"));
  // Drug 30 is absent here and appears in the next check, where the last argument lets patent
  // drugs into the western list.
  EXPECT_EQ(LookupDrugs(l), (QList<qint64>{26, 27, 28, 29, 37, 38}));
  // XT_XYCYTCF "Y": the patent drug of the western pharmacy too.
  EXPECT_EQ(LookupDrugs(DrugLookupFor(plain, kWesternDrug, 401, true)), (QList<qint64>{26, 27, 28, 29, 30, 37, 38}));
  EXPECT_EQ(LookupDrugs(DrugLookupFor(plain, kHerbalDrug, 402, false)), (QList<qint64>{33, 34, 35, 36}));
  // Category and pharmacy must both fit, so herbal drugs asked for in the western pharmacy give
  // nothing.
  EXPECT_TRUE(LookupDrugs(DrugLookupFor(plain, kHerbalDrug, 401, false)).isEmpty());
  // No pharmacy: no filter at all, every pharmacy's drug for every fee category.
  const DrugLookup open = DrugLookupFor(plain, kWesternDrug, 0, false);
  EXPECT_TRUE(open.condition.isEmpty());
  EXPECT_TRUE(open.binds.empty());
  // The two pharmacies' own lists came to 7 and 4 drugs above. More than 11 rows shows that
  // nothing holds the lookup to one of them any longer.
  EXPECT_GT(LookupDrugs(open).size(), 11);

  // 刘芳: city insurance (centre 01); the insurer's self-pay ratio where it sets one.
  const PricingContext insured = ReadPricingContext(db(), 90002);
  ASSERT_TRUE(insured.insured());
  EXPECT_EQ(insured.insurance, "01");
  l = DrugLookupFor(insured, kWesternDrug, 401, false);
  EXPECT_EQ(l.table, "VW_SF_YF_YBYPSRTS");
  EXPECT_TRUE(l.condition.contains("YBZXLB") && l.condition.contains("YBBRLB"));
  // The insured patient gets the same drugs as before; what changes is the view they are read from
  // and the self-pay ratio that comes with each.
  EXPECT_EQ(LookupDrugs(l), (QList<qint64>{26, 27, 28, 29, 37, 38}));
  QSqlQuery q = db().select("select YPNM00, ZFBL00 from " + l.table + " where " + l.condition + " order by YPNM00", l.binds);
  QMap<qint64, QString> ratios;
  while (q.next()) ratios[q.value(0).toLongLong()] = Money::fromVariant(q.value(1)).toString(2);
  EXPECT_EQ(ratios.value(26), "0.00");  // the insurer's terms
  EXPECT_EQ(ratios.value(28), "0.30");
  EXPECT_EQ(ratios.value(29), "0.00");  // the drug's own
}

TEST_P(PrescriptionPricingTest, ADrugFillsTheLineUnlessItsStockIsZero) {
  const DrugLookup l = DrugLookupFor(ReadPricingContext(db(), 90004), kWesternDrug, 401, false);
  // Reads one drug through the lookup's own view and filter and passes the values on as the lookup
  // would deliver them. The extra condition is joined with "and", so this works only for a lookup
  // that has a filter.
  auto rowOf = [&](qint64 drug) {
    QStringList columns;
    // The field list is made of groups of four, with the column name first in each.
    for (int i = 0; i < l.fields.size(); i += 4) columns << l.fields.at(i);
    QSqlQuery q = db().select("select " + columns.join(", ") + " from " + l.table + " where " + l.condition +
                                  " and YPNM00 = :d",
                              [&] { Binds b = l.binds; b.push_back({":d", drug}); return b; }());
    EXPECT_TRUE(q.next());
    QStringList fields;
    for (int i = 0; i < columns.size(); ++i) fields << q.value(i).toString();
    return DrugRowOf(fields);
  };
  PrescriptionLine line;
  // Set before the fill, to show that choosing a drug does not overwrite a quantity already typed.
  line.quantity = "3";
  EXPECT_EQ(FillDrugLine(line, rowOf(29)), FillRefusal::None);
  EXPECT_EQ(line.drug, 29);
  EXPECT_EQ(line.unit, "粒");
  EXPECT_EQ(line.price.toString(4), "0.4000");
  // The stock unit is bought at 8 and holds 24 capsules, so one costs 0.3333.
  EXPECT_EQ(line.purchase.toString(4), "0.3333");
  EXPECT_EQ(line.ratio.toString(0), "1");
  EXPECT_EQ(line.quantity, "3");  // left to the cashier
  EXPECT_EQ(rowOf(29).pharmacyName, "住院西药房");
  PrescriptionLine untouched = line;
  // A refused fill changes nothing: the copy still holds drug 29 after both refusals, so the
  // cashier's former choice stays on the line.
  EXPECT_EQ(FillDrugLine(untouched, rowOf(27)), FillRefusal::NoStock);
  EXPECT_EQ(untouched.drug, 29);
  DrugRow unreadable = rowOf(28);
  // Drug 28 has stock, so the fill gets past that check and stops at the ratio it cannot read.
  unreadable.stockRatio = "x";
  EXPECT_EQ(FillDrugLine(untouched, unreadable), FillRefusal::BadNumber);
  EXPECT_EQ(untouched.drug, 29);
}

TEST_P(PrescriptionPricingTest, F4StepsThroughTheUnitsThatDiffer) {
  PrescriptionLine line = Line(29, "1");  // amoxicillin by the capsule (kind 3)
  // The counter belongs to the caller and is kept between presses. SwitchUnit moves it on to the
  // kind it has settled on, and after 3 it comes round to 1 again.
  int counter = 0;
  // The price follows the ratio: 12 capsules cost 12 x 0.40 = 4.80 and 24 cost 9.60, and going
  // back to one capsule gives exactly 0.4000 again with no rounding carried along.
  struct Step { const char* unit; const char* ratio; const char* price; int counterAfter; } steps[] = {
      {"板", "12", "4.8000", 1}, {"盒", "24", "9.6000", 2}, {"粒", "1", "0.4000", 3},
      // kind 3 is the capsule the line holds: skipped.
      {"板", "12", "4.8000", 1}};
  for (const Step& s : steps) {
    EXPECT_TRUE(SwitchUnit(db(), line, counter));
    EXPECT_EQ(line.unit, QString::fromUtf8(s.unit));
    EXPECT_EQ(line.ratio.toString(0), s.ratio);
    EXPECT_EQ(line.price.toString(4), s.price);
    EXPECT_EQ(counter, s.counterAfter);
  }
  // The surcharge has one unit for all four kinds: four tries, the line unchanged.
  PrescriptionLine same = Line(36, "1");
  const PrescriptionLine before = same;
  // Starting at 2, four tries go once round and end at 2 again, so a press without effect also
  // leaves the counter as it was.
  counter = 2;
  EXPECT_FALSE(SwitchUnit(db(), same, counter));
  EXPECT_EQ(counter, 2);
  EXPECT_EQ(same.unit, before.unit);
  EXPECT_EQ(same.price, before.price);
  // A line without a drug has no units to step through.
  PrescriptionLine blank;
  EXPECT_FALSE(SwitchUnit(db(), blank, counter));
}

TEST_P(PrescriptionPricingTest, TheChecksStopAtTheFirstFault) {
  // The line is -1 when the fault lies in a field outside the grid. An empty message marks a case
  // that must pass.
  struct Case {
    const char* what;
    QString doctor = "李明", doses = "1", decoctions = "0";
    bool herbal = false;
    std::vector<PrescriptionLine> lines;
    QString message;
    CheckField field;
    int line;
  };
  auto line = [&](qint64 drug, const QString& q) { return Line(drug, q); };
  PrescriptionLine blank;
  // The quantity is filled in, so the only thing wrong with this line is its drug.
  blank.quantity = "1";
  // Stock is compared in base units: quantity times unit ratio times doses. 101 boxes of 24 make
  // 2424 of 2400 capsules and are refused, and six doses of 1000 g need 6000 of 5000 g. Taking
  // exactly the 2400 in stock passes.
  std::vector<Case> cases = {
      {"doctor", "", "1", "0", false, {line(29, "2")}, "医生不能为空!", CheckField::Doctor, -1},
      {"decoctions", "李明", "2", "3", true, {line(33, "10")}, "无效代煎数!", CheckField::Decoctions, -1},
      // the hidden herbal fields still count for a western prescription
      {"hidden decoctions", "李明", "1", "2", false, {line(29, "2")}, "无效代煎数!", CheckField::Decoctions, -1},
      {"blank drug", "李明", "1", "0", false, {line(29, "2"), blank, line(28, "1")}, "药品名称不能为空!",
       CheckField::DrugColumn, 1},
      {"blank quantity", "李明", "1", "0", false, {line(29, "")}, "数量不能为空!", CheckField::QuantityColumn, 0},
      {"zero", "李明", "1", "0", false, {line(29, "2"), line(28, "0")}, "数量不能为0!", CheckField::QuantityColumn, 1},
      {"too large", "李明", "1", "0", false, {line(29, "1000000000")}, "数量超过有效范围[0..999999999]!",
       CheckField::QuantityColumn, 0},
      {"no number", "李明", "1", "0", false, {line(29, "1.2.3")}, "数量不是有效的数值!", CheckField::QuantityColumn, 0},
      // 2400 capsules in stock: 2401 are too many
      {"stock", "李明", "1", "0", false, {line(29, "2401")}, "药品\"阿莫西林胶囊\"库存不足!", CheckField::QuantityColumn, 0},
      // doses times the quantity times the base units: 3 x 1000 g of 5000 g
      {"herbal stock", "李明", "3", "0", true, {line(33, "1000")}, "", CheckField::None, -1},
      {"herbal short", "李明", "6", "0", true, {line(33, "1000")}, "药品\"黄芪\"库存不足!", CheckField::QuantityColumn, 0},
      // a box of 24 capsules: 100 boxes are 2400 capsules
      {"unit ratio", "李明", "1", "0", false, {[&] { auto l = line(29, "101"); l.ratio = Money::fromUnits(24 * Money::kUnit); return l; }()},
       "药品\"阿莫西林胶囊\"库存不足!", CheckField::QuantityColumn, 0},
      {"passes", "李明", "1", "0", false, {line(29, "2400"), line(28, "1")}, "", CheckField::None, -1},
  };
  for (Case& c : cases) {
    CheckInput in;
    in.doctorText = c.doctor;
    in.dosesText = c.doses;
    in.decoctionsText = c.decoctions;
    in.herbal = c.herbal;
    in.pharmacy = c.herbal ? 402 : 401;
    // The lines are passed to be changed, not just read: a passing check fills in their totals, as
    // the end of this test shows.
    const LineCheck r = CheckLines(db(), in, c.lines);
    EXPECT_EQ(r.message, c.message) << c.what;
    EXPECT_EQ(r.field, c.field) << c.what;
    if (!c.message.isEmpty()) EXPECT_EQ(r.line, c.line) << c.what;
  }
  // A line that passes takes its total quantity and unit.
  std::vector<PrescriptionLine> herbal = {line(33, "10")};
  // The values are given by position: doctor, doses, decoctions, herbal, pharmacy.
  CheckInput in{"李明", "3", "0", true, 402};
  ASSERT_TRUE(CheckLines(db(), in, herbal).passed());
  // 10 g in each of three doses make 30, which is what leaves the stock, while the quantity on the
  // line stays that of one dose.
  EXPECT_EQ(herbal[0].totalQuantity.toString(0), "30");
  EXPECT_EQ(herbal[0].totalUnit, "g");
}

TEST_P(PrescriptionPricingTest, AHerbalPrescriptionStoresWhatItsDosesCost) {
  // 10 units at 0.1234, three doses: the grid shows one dose (1.23), the
  // total is the rounded 3.702, and the stored line covers all three.
  PrescriptionLine l = Line(33, "10");
  // Money counts in ten-thousandths, so 1234 units are 0.1234.
  l.price = Money::fromUnits(1234);
  const PrescriptionRounding r;
  EXPECT_EQ(LineAmountOf(l, r)->toString(2), "1.23");
  PrescriptionSave s = Request(504, {l}, kHerbalDrug, 3);
  // Rounding comes after the doses are applied: 3 x 1.234 = 3.702 gives 3.70. Multiplying the
  // shown 1.23 by three would give 3.69 and no longer agree with the stored line.
  EXPECT_EQ(s.total.toString(2), "3.70");
  ASSERT_EQ(SavePrescription(db(), s).outcome, SaveOutcome::Saved);
  const Binds key{{":s", s.serial}};
  EXPECT_EQ(Money::fromVariant(Value("select CFZJE0 from YF_ZYCF00 where CFLSH0 = :s", key)).toString(2), "3.70");
  EXPECT_EQ(Money::fromVariant(Value("select sum(YPJE00) from YF_ZYCFMX where CFLSH0 = :s", key)).toString(2), "3.70");
  EXPECT_EQ(Value("select ZYTS00 from YF_ZYCF00 where CFLSH0 = :s", key).toInt(), 3);
  EXPECT_EQ(Value("select YPDLBH from YF_ZYCF00 where CFLSH0 = :s", key).toString(), "2");
  // Rounding upwards at one place: each line and the total round up.
  PrescriptionRounding up;
  up.lineMode = 1;
  up.lineDecimals = 1;
  EXPECT_EQ(LineAmountOf(l, up)->toString(2), "1.30");
  // The same order holds when rounding up: 3.702 becomes 3.80 at one place, whereas three times
  // the shown 1.30 would be 3.90.
  EXPECT_EQ(SumLineAmounts({l}, Money::fromUnits(3 * Money::kUnit), up)->toString(2), "3.80");
  // One unreadable quantity leaves the whole sum empty, so no partial total is formed.
  EXPECT_FALSE(SumLineAmounts({Line(33, "x")}, Money::fromUnits(Money::kUnit), r));
  up.totalMode = 1;
  up.totalDecimals = 0;
  // The two calls differ only in the insured flag. The total's mode and decimals set above reach
  // only the uninsured, so 3.70 becomes 4.00 for them and stays 3.70 for the insured.
  EXPECT_EQ(PrescriptionTotal(Money::fromCents(370), false, up).toString(2), "4.00");
  EXPECT_EQ(PrescriptionTotal(Money::fromCents(370), true, up).toString(2), "3.70");  // the insured's own parameters
}

TEST_P(PrescriptionPricingTest, ANewPrescriptionIsWrittenWithItsLinesInOneCommit) {
  PrescriptionSave s = Request(504, {Line(29, "2"), Line(28, "1")});
  const PrescriptionSaveResult r = SavePrescription(db(), s);
  ASSERT_EQ(r.outcome, SaveOutcome::Saved) << r.message.toStdString();
  // SavePrescription ends its own transaction; the caller neither begins nor commits one.
  EXPECT_FALSE(db().inTransaction());
  const Binds key{{":s", s.serial}};
  QSqlQuery h = db().select("select CFSRBZ, CFZT00, CFXZ00, ZYID00, BRID00, ZYH000, BRXM00, YFBH00, KDYS00, CFZJE0, BCCFH0 "
                            "from YF_ZYCF00 where CFLSH0 = :s", key);
  ASSERT_TRUE(h.next());
  EXPECT_EQ(h.value(0).toString(), "2");
  EXPECT_EQ(h.value(1).toString(), "0");
  EXPECT_EQ(h.value(2).toString(), "0");
  EXPECT_EQ(h.value(3).toLongLong(), 504);
  EXPECT_EQ(h.value(4).toLongLong(), 90004);
  EXPECT_EQ(h.value(5).toString(), "0000000104");
  EXPECT_EQ(h.value(6).toString(), "周静");
  EXPECT_EQ(h.value(7).toInt(), 401);
  EXPECT_EQ(h.value(8).toInt(), 3002);
  EXPECT_EQ(Money::fromVariant(h.value(9)).toString(2), "13.60");  // 2 x 0.40 + 12.80
  // BCCFH0 names the original on a refund, so it has to be null on an ordinary prescription.
  EXPECT_TRUE(h.value(10).isNull());
  // Closes the open result before the connection is used for further reads and for the next save.
  h.finish();
  EXPECT_EQ(Value("select count(*) from YF_ZYCFMX where CFLSH0 = :s", key).toInt(), 2);
  EXPECT_EQ(Money::fromVariant(Value("select sum(YPJE00) from YF_ZYCFMX where CFLSH0 = :s", key)).toString(2), "13.60");
  ASSERT_EQ(s.lines.size(), 2u);
  // The save writes back into the request: every line gets its id, and loadedLines holds what is
  // now stored. The change below reuses the same request, so this is what tells a kept line from a
  // new or dropped one.
  EXPECT_NE(s.lines[0].id, 0);
  EXPECT_EQ(s.loadedLines.size(), 2);
  // Charge entry's view prices it as the desk did.
  EXPECT_EQ(Money::fromVariant(Value("select CFZJE0 from VW_ZY_YFMZCF where CFLSH0 = :s", key)).toString(2), "13.60");

  // The change: one line dropped, one changed, one added; marked "4", and
  // the desk still finds it.
  s.change = true;
  s.lines.erase(s.lines.begin());
  s.lines[0].quantity = "2";
  s.lines.push_back(Line(26, "3"));
  // The stored total is the one in the request, so it must be worked out again after the lines
  // change. Here 2 x 12.80 and 3 x 4.20 make 38.20.
  s.total = PrescriptionTotal(*SumLineAmounts(s.lines, s.factor, s.rounding), false, s.rounding);
  ASSERT_EQ(SavePrescription(db(), s).outcome, SaveOutcome::Saved);
  EXPECT_EQ(Value("select CFSRBZ from YF_ZYCF00 where CFLSH0 = :s", key).toString(), "4");
  EXPECT_EQ(Money::fromVariant(Value("select CFZJE0 from YF_ZYCF00 where CFLSH0 = :s", key)).toString(2), "38.20");
  EXPECT_EQ(Value("select count(*) from YF_ZYCFMX where CFLSH0 = :s", key).toInt(), 2);
  EXPECT_EQ(Money::fromVariant(Value("select sum(YPJE00) from YF_ZYCFMX where CFLSH0 = :s", key)).toString(2), "38.20");
  EXPECT_EQ(OpenDeskPrescription(db(), 504), s.serial);
  ASSERT_TRUE(LoadCFHead(db(), s.serial));
  // A changed prescription carries "4" and not "2", and both must count as the desk's own.
  // Otherwise it could not be opened again after its first change.
  EXPECT_TRUE(EnteredAtDesk(LoadCFHead(db(), s.serial)->entry));
  EXPECT_EQ(LoadCFLines(db(), s.serial).size(), 2u);
}

TEST_P(PrescriptionPricingTest, EmptyPrescriptionsWriteNothingOrGo) {
  PrescriptionSave fresh = Request(504, {});
  fresh.total = Money();
  // Emptied is the outcome in both halves of this test. For a new prescription nothing is written;
  // for a change, the stored header and its lines are removed.
  EXPECT_EQ(SavePrescription(db(), fresh).outcome, SaveOutcome::Emptied);
  EXPECT_EQ(Value("select count(*) from YF_ZYCF00 where CFLSH0 = :s", {{":s", fresh.serial}}).toInt(), 0);

  PrescriptionSave s = Request(504, {Line(29, "2")});
  ASSERT_EQ(SavePrescription(db(), s).outcome, SaveOutcome::Saved);
  s.change = true;
  s.lines.clear();
  EXPECT_EQ(SavePrescription(db(), s).outcome, SaveOutcome::Emptied);
  EXPECT_EQ(Value("select count(*) from YF_ZYCF00 where CFLSH0 = :s", {{":s", s.serial}}).toInt(), 0);
  EXPECT_EQ(Value("select count(*) from YF_ZYCFMX where CFLSH0 = :s", {{":s", s.serial}}).toInt(), 0);
}

TEST_P(PrescriptionPricingTest, AFailingProcedureLeavesNothingAndTheSameNumberSavesAgain) {
  PrescriptionSave s = Request(504, {Line(29, "2")});
  // The fault is one that only the stored procedure reports, so the save fails after it has
  // already begun its work.
  s.doctor = 0;  // no such doctor: the procedure refuses
  const PrescriptionSaveResult r = SavePrescription(db(), s);
  EXPECT_EQ(r.outcome, SaveOutcome::ProcedureFailed);
  EXPECT_TRUE(r.message.contains("开单医生")) << r.message.toStdString();
  EXPECT_FALSE(db().inTransaction());
  EXPECT_EQ(Value("select count(*) from YF_ZYCF00 where CFLSH0 = :s", {{":s", s.serial}}).toInt(), 0);
  // The ids are handed out only by a save that succeeds. The line still counts as new, which is
  // what lets the second attempt insert it under the same serial.
  EXPECT_EQ(s.lines[0].id, 0);
  s.doctor = 3002;
  ASSERT_EQ(SavePrescription(db(), s).outcome, SaveOutcome::Saved);
  EXPECT_EQ(Value("select count(*) from YF_ZYCFMX where CFLSH0 = :s", {{":s", s.serial}}).toInt(), 1);
  // A line too long for its column fails the write: nothing of the save stays.
  PrescriptionSave bad = Request(504, {Line(29, "2")});
  bad.lines[0].unit = "一二三四五六七";
  const PrescriptionSaveResult w = SavePrescription(db(), bad);
  EXPECT_EQ(w.outcome, SaveOutcome::WriteFailed);
  // A failed line write is reported in lineError, apart from the procedure's own refusal in
  // message.
  EXPECT_FALSE(w.lineError.isEmpty());
  EXPECT_EQ(Value("select count(*) from YF_ZYCF00 where CFLSH0 = :s", {{":s", bad.serial}}).toInt(), 0);
}

TEST_P(PrescriptionPricingTest, OnlyAnUnchargedDeskPrescriptionIsChangedOrDeleted) {
  PrescriptionSave s = Request(504, {Line(29, "2")});
  ASSERT_EQ(SavePrescription(db(), s).outcome, SaveOutcome::Saved);
  // Charged at F5 on another desk meanwhile.
  db().exec("update YF_ZYCF00 set CFZT00 = '1' where CFLSH0 = :s", {{":s", s.serial}});
  db().commit();
  s.change = true;
  s.lines[0].quantity = "3";
  const PrescriptionSaveResult r = SavePrescription(db(), s);
  EXPECT_EQ(r.outcome, SaveOutcome::ProcedureFailed);
  EXPECT_TRUE(r.message.contains("已经记账")) << r.message.toStdString();
  // The new quantity 3 was refused together with the header, so the line still holds 2.
  EXPECT_EQ(Money::fromVariant(Value("select YPSL00 from YF_ZYCFMX where CFLSH0 = :s", {{":s", s.serial}})).toString(0), "2");
  EXPECT_EQ(DeletePrescription(db(), s.serial), DeleteOutcome::NotDeskUncharged);
  EXPECT_EQ(DeletePrescription(db(), 99999999), DeleteOutcome::Missing);
  // The charged prescription can no longer be loaded at the desk, although its row still exists.
  EXPECT_FALSE(LoadCFHead(db(), s.serial));

  // A ward's prescription is not the desk's; the desk's own goes with its lines.
  PrescriptionSave mine = Request(504, {Line(29, "2")});
  ASSERT_EQ(SavePrescription(db(), mine).outcome, SaveOutcome::Saved);
  // Only the entry mark differs from a prescription the desk may delete, so the refusal rests on
  // it alone. With "4", the mark of a changed desk prescription, the same delete goes through.
  db().exec("update YF_ZYCF00 set CFSRBZ = '1' where CFLSH0 = :s", {{":s", mine.serial}});
  db().commit();
  EXPECT_EQ(DeletePrescription(db(), mine.serial), DeleteOutcome::NotDeskUncharged);
  db().exec("update YF_ZYCF00 set CFSRBZ = '4' where CFLSH0 = :s", {{":s", mine.serial}});
  db().commit();
  EXPECT_EQ(DeletePrescription(db(), mine.serial), DeleteOutcome::Deleted);
  EXPECT_EQ(Value("select count(*) from YF_ZYCFMX where CFLSH0 = :s", {{":s", mine.serial}}).toInt(), 0);
}

TEST_P(PrescriptionPricingTest, TheStayAndTheDesksOpenPrescriptionAreFound) {
  const auto stay = FindStayForPricing(db(), "0000000104");
  ASSERT_TRUE(stay);
  EXPECT_EQ(stay->stay, 504);
  EXPECT_EQ(stay->name, "周静");
  EXPECT_FALSE(FindStayForPricing(db(), "0000000105"));  // settled and discharged
  // The number is compared as a plain value, quotes and all, so this text matches no stay instead
  // of widening the search.
  EXPECT_FALSE(FindStayForPricing(db(), "0000000104' or '1'='1"));
  EXPECT_EQ(LatestInpatientNo(db(), 90004), "0000000104");
  // The demo's desk prescription of 周静; a newer one wins.
  const qint64 seeded = OpenDeskPrescription(db(), 504);
  ASSERT_NE(seeded, 0);
  PrescriptionSave s = Request(504, {Line(29, "2")});
  ASSERT_EQ(SavePrescription(db(), s).outcome, SaveOutcome::Saved);
  EXPECT_EQ(OpenDeskPrescription(db(), 504), s.serial);
  // Serials rise with each new prescription, so the newest open one is the one with the highest
  // number.
  EXPECT_GT(s.serial, seeded);
  // 0 stands for no open desk prescription, on which the form starts a new one.
  EXPECT_EQ(OpenDeskPrescription(db(), 503), 0);  // the narcotic ones are the ward's
  const auto head = LoadCFHead(db(), seeded);
  ASSERT_TRUE(head);
  EXPECT_EQ(head->pharmacyName, "住院西药房");
  EXPECT_EQ(head->doctorName, "张华");
  EXPECT_EQ(head->inpatientNo, "0000000104");
  EXPECT_EQ(LoadCFLines(db(), seeded).size(), 1u);
  // The surcharge drug, at its stock-unit prices.
  const auto surcharge = SurchargeLine(db(), "36");
  ASSERT_TRUE(surcharge);
  EXPECT_EQ(surcharge->price.toString(2), "2.00");
  EXPECT_EQ(surcharge->insuranceClass, "7");
  // "0" as the drug number gives no surcharge line at all.
  EXPECT_FALSE(SurchargeLine(db(), "0"));
  const auto pharmacies = PharmacyList(db());
  ASSERT_EQ(pharmacies.size(), 2u);
  EXPECT_EQ(pharmacies[0].first, "住院西药房");
}

// Two workstations: the change of a prescription another desk charges
// meanwhile is refused once the charge commits.
TEST_P(PrescriptionPricingTest, AChangeWaitsForAChargeAndIsRefused) {
  if (engine() != Engine::PostgreSQL) GTEST_SKIP() << "two workstations need the server";
  PrescriptionSave s = Request(504, {Line(29, "2")});
  ASSERT_EQ(SavePrescription(db(), s).outcome, SaveOutcome::Saved);
  const qint64 document = db().nextVal("SQ_ZY_BRJFB0_DJH000");
  StoredProc charge(db(), "SP_ZY_YFCF00");
  // The charge has run but is not committed, so this connection holds its lock on the prescription
  // until the commit further down.
  charge.set("AS_CFLSH0", QString::number(s.serial)).set("AD_DJH000", document);
  charge.exec();
  ASSERT_TRUE(charge.succeeded());
  const QString holder = db().sessionId();
  PrescriptionSaveResult other;
  // The second desk works on its own thread and its own connection, with a copy of the request. It
  // writes other, which is read here only after the join.
  std::thread desk([&] {
    testing::OnWorkstation(db().settings(), "desk2", [&](Database& conn) {
      PrescriptionSave change = s;
      change.change = true;
      change.lines[0].quantity = "5";
      other = SavePrescription(conn, change);
    });
  });
  // The commit comes only once the other desk is seen waiting, or the change might simply start
  // after the charge and prove nothing about the lock. It is an EXPECT on purpose: a fatal
  // assertion would return with the thread unjoined, and destroying a running std::thread ends the
  // whole program.
  EXPECT_TRUE(testing::OneWorkstationWaitsOnALock(db().settings(), holder, 10000));
  db().commit();
  desk.join();
  // Once the lock is released, the waiting change has to see the charged state and not the one
  // from before its wait. The quantity therefore stays 2 and does not become 5.
  EXPECT_EQ(other.outcome, SaveOutcome::ProcedureFailed);
  EXPECT_TRUE(other.message.contains("已经记账")) << other.message.toStdString();
  EXPECT_EQ(Money::fromVariant(Value("select YPSL00 from YF_ZYCFMX where CFLSH0 = :s", {{":s", s.serial}})).toString(0), "2");
}

// Instantiates the TEST_P cases only. The amount tests at the top are plain TESTs and run once,
// without a database.
HIS_INSTANTIATE_DB_TEST(PrescriptionPricingTest);

}  // namespace
}  // namespace his::charges
