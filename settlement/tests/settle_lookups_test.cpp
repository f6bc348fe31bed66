// The settlement's lookups and the schema functions behind them, on seeded
// stays: a town-insured stay with single-disease quotas, a rural one and a
// self-pay one, on both engines.
#include <QSqlQuery>
#include <gtest/gtest.h>

#include "core/db/money.h"
#include "insurance/trauma_registration_service.h"
#include "insurance/yb_exchange.h"
#include "schema/schema.h"
#include "settlement/settle_lookups.h"
#include "settlement/settle_session.h"
#include "testing/db_fixture.h"

using namespace his;
using namespace his::settlement;

namespace {

// Each number serves as both the stay's and the patient's id, which is why the tests can bind one
// value to ZYID00 and BRID00 alike.
constexpr qint64 kTown = 810001, kRural = 810002, kSelfPay = 810003;
// Never seeded; it shows what the lookups answer for a stay that does not exist.
constexpr qint64 kUnknownStay = 819999;

// Dereferences the parse result without looking at it, so the text must be a well-formed amount;
// meant for literals only.
Money Yuan(const char* text) { return *Money::parse(QString::fromLatin1(text)); }

// Seeds the same three stays and two quotas for every test. What a lookup needs beyond that, such
// as charges, diagnoses or orders, the test adds itself, so expected counts and sums can be read
// from the test body alone.
class SettleLookupsTest : public his::testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // The base class may have skipped or failed the test, and its return does not end this
    // function; seeding would then run without a usable database.
    if (IsSkipped() || HasFatalFailure()) return;
    // Fee kind 3 with a centre code makes an insured stay, fee kind 1 a self-pay one. Only the
    // town stay's code "01" matches the quotas below.
    AddStay(kTown, 3, "01", "Z810001");
    AddStay(kRural, 3, "NH", "Z810002");
    AddStay(kSelfPay, 1, "0", "Z810003");
    // Quotas of the town centre "01"; the rural centre keeps none.
    db().exec("insert into BM_DBZDEB (DBZBM0, DBZMC0, YBZXLB, YBBRLB, YBHDJE, YYCDJE)"
              " values ('D01', '阑尾炎', '01', '01', 3000, 500)");
    // The half yuan checks that a quota keeps its decimals.
    db().exec("insert into BM_DBZDEB (DBZBM0, DBZMC0, YBZXLB, YBBRLB, YBHDJE, YYCDJE)"
              " values ('D02', '剖宫产', '01', '01', 4000.5, 0)");
  }

  // A patient and stay of the same id; the stay's inpatient number is kept
  // without trailing blanks.
  void AddStay(qint64 id, int fee, const char* insurance, const char* number) {
    db().exec("insert into BM_BRXXB0 (BRID00, BRXM00, FBBH00, YBLB00) values (:id, '测试', :fb, :yb)",
              {{":id", id}, {":fb", fee}, {":yb", QString::fromLatin1(insurance)}});
    db().exec("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, FBBH00, YBLB00, RYRQ00) values (:id, :id, :zyh, :fb, :yb,"
              " '20261201')",
              {{":id", id}, {":zyh", QString::fromLatin1(number)}, {":fb", fee}, {":yb", QString::fromLatin1(insurance)}});
  }

  // A charge document with one line per amount; settled when jzdh is not 0.
  void AddCharge(qint64 stay, qint64 doc, const QList<Money>& lines, qint64 jzdh = 0, const char* date = "20261205",
                 const char* reduction = "0", Money reduced = {}) {
    // The document's total is summed from its lines, so it always agrees with them. CheckCYJSData
    // refuses a document that doesn't add up, and the test that needs such a document changes the
    // total afterwards.
    Money total;
    for (const Money& m : lines) total += m;
    db().exec("insert into ZY_BRFY00 (DJH000, ZYID00, BRID00, JZDH00, HJJE00, CZRQ00) values (:d, :z, :z, :j, :h, :r)",
              {{":d", doc}, {":z", stay}, {":j", jzdh}, {":h", total.toVariant()}, {":r", QString::fromLatin1(date)}});
    // The reduction flag and amount are written on each line, not shared out, so a document with
    // two lines would carry the reduction twice.
    for (const Money& m : lines)
      db().exec("insert into ZY_FYMX00 (MXID00, DJH000, ZYID00, HJJE00, JMBZ00, JMJE00) values (:m, :d, :z, :h, :b, :j)",
                {{":m", ++line_}, {":d", doc}, {":z", stay}, {":h", m.toVariant()},
                 {":b", QString::fromLatin1(reduction)}, {":j", reduced.toVariant()}});
  }

  // Incremented before use, so the first line is 880001. It belongs to the fixture, which is built
  // anew for each test, and keeps line ids unique across several AddCharge calls in one test.
  qint64 line_ = 880000;
};

// "-1" is the answer for no interface. It covers three different reasons: a centre without quotas,
// a self-pay stay and an unknown stay, and none of them is an error.
TEST_P(SettleLookupsTest, InterfaceFlagIsTheCentreOfAnInsuredStayWithQuotas) {
  EXPECT_EQ(GetDBZInterfaceFlag(db(), kTown), "01");
  EXPECT_EQ(GetDBZInterfaceFlag(db(), kRural), "-1");
  EXPECT_EQ(GetDBZInterfaceFlag(db(), kSelfPay), "-1");
  EXPECT_EQ(GetDBZInterfaceFlag(db(), kUnknownStay), "-1");
}

TEST_P(SettleLookupsTest, DiseaseAmountByKind) {
  struct Case {
    const char* code;
    const char* kind;
    qint64 stay;
    Money expected;
  };
  // Kind "1" reads YBHDJE and kind "4" YYCDJE. Another kind, an unknown disease or a stay whose
  // centre keeps no quota gives zero, so a caller can't tell a missing quota from a zero one.
  const Case cases[] = {
      {"D01", "1", kTown, Yuan("3000")},  {"D01", "4", kTown, Yuan("500")},  {"D02", "1", kTown, Yuan("4000.5")},
      {"D01", "2", kTown, Money()},       {"D99", "1", kTown, Money()},      {"D01", "1", kRural, Money()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + "/" + c.kind);
    EXPECT_EQ(GetDBZAmount(db(), c.code, c.kind, c.stay), c.expected);
  }
}

TEST_P(SettleLookupsTest, QuotaSettlementAndExcessSwitchesFollowTheScheme) {
  struct Case {
    const char* param;
    qint64 stay;
    bool quota;   // IsDBZQuotaSettle with a flag other than "-1"
    bool excess;  // SendsDBZExcessToYB of kind "1"
  };
  // "Y" covers both insured stays, "M" the town stay but not the rural one, "P" the reverse, and
  // "N" or an unknown letter nothing. The two switches differ for the self-pay stay under "Y": no
  // quota settlement, but the excess is still sent.
  const Case cases[] = {
      {"Y", kTown, true, true},   {"Y", kRural, true, true},    {"Y", kSelfPay, false, true},
      {"M", kTown, true, true},   {"M", kRural, false, false},  {"M", kSelfPay, false, false},
      {"P", kTown, false, false}, {"P", kRural, true, true},    {"N", kTown, false, false},
      {"X", kTown, false, false}, {"M", kUnknownStay, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.param) + " " + std::to_string(c.stay));
    SettleLookupParams p;
    p.dbzQuotaSettle = c.param;
    p.dbzExcessToYB = c.param;
    // The flag is fixed at "01" even for the rural and self-pay stays, so the scheme letter and
    // the stay alone decide the result; the next line shows that "-1" overrules them both.
    EXPECT_EQ(IsDBZQuotaSettle(db(), p, "01", c.stay), c.quota);
    EXPECT_FALSE(IsDBZQuotaSettle(db(), p, "-1", c.stay));
    EXPECT_EQ(SendsDBZExcessToYB(db(), p, "1", c.stay), c.excess);
    // Kind "0" is sent under every letter tried here, even for a stay that doesn't exist, so the
    // scheme limits only the other kind.
    EXPECT_TRUE(SendsDBZExcessToYB(db(), p, "0", kUnknownStay));
  }
}

TEST_P(SettleLookupsTest, SplitSettlementsCountOnlyWithBothSwitches) {
  // Two split settlements that belong to the same main settlement, 5000.
  for (qint64 jzdh : {5001, 5002})
    db().exec("insert into ZY_JZB000_DBZ000 (JZDH00, ZCJZDH, ZYID00) values (:j, 5000, :z)", {{":j", jzdh}, {":z", kTown}});
  struct Case {
    const char* quota;
    const char* split;
    qint64 main;
    int expected;
  };
  // The count of 2 needs the split switch "M" together with a quota scheme that covers the town
  // stay, "Y" or "M". With either switch off the rows are still there but count as 0, and main
  // number 4999 has none.
  const Case cases[] = {{"Y", "M", 5000, 2}, {"M", "M", 5000, 2}, {"N", "M", 5000, 0},
                        {"Y", "N", 5000, 0}, {"Y", "M", 4999, 0}};
  for (const Case& c : cases) {
    SettleLookupParams p;
    p.dbzQuotaSettle = c.quota;
    p.dbzSplitInterface = c.split;
    EXPECT_EQ(CountDBZSplitSettlements(db(), p, kTown, c.main), c.expected) << c.quota << c.split << c.main;
  }
}

TEST_P(SettleLookupsTest, ChargeTotalOfASplitDocumentOrOfABatch) {
  db().exec("insert into ZY_BRFY00_DBZ000 (DJH000, ZYID00, HJJE00) values (70, :z, 120.25)", {{":z", kTown}});
  // A second split document of the same stay; its 9 must stay out of the total asked for document
  // 70.
  db().exec("insert into ZY_BRFY00_DBZ000 (DJH000, ZYID00, HJJE00) values (71, :z, 9)", {{":z", kTown}});
  db().exec("insert into BM_ZYCFMX_TEMP00 (ID0000, YBSXCE) values (44, 0.1)");
  // 0.1 and 0.2 add up to exactly 0.3 only in decimal arithmetic; a sum in binary floating point
  // would miss it.
  db().exec("insert into BM_ZYCFMX_TEMP00 (ID0000, YBSXCE) values (44, 0.2)");
  EXPECT_EQ(GetDBZChargeTotal(db(), kTown, 70, 44), Yuan("120.25"));
  // Document number 0 means that there is no split document, and the batch is summed instead.
  EXPECT_EQ(GetDBZChargeTotal(db(), kTown, 0, 44), Yuan("0.3"));
  EXPECT_EQ(GetDBZChargeTotal(db(), kTown, 0, 45), Money());
  // Document 70 belongs to the town stay, so the rural stay gets zero. A document number that
  // finds nothing does not fall back to batch 44, which has rows.
  EXPECT_EQ(GetDBZChargeTotal(db(), kRural, 70, 44), Money());
}

// The patient's and the hospital's parts, asked as the amounts dialog asks
// them, add up to what the insurer left of the in-hospital total.
TEST_P(SettleLookupsTest, PatientAndHospitalPartsAddUpToWhatTheInsurerLeft) {
  struct Case {
    const char* name;
    DBZSettleInputs in;
    const char* code;
    Money patient, hospital;
  };
  // The insurer paid 2000 + 300 + 100 = 2400 of 5000. The remaining 2600 is also what the insurer
  // asks of the patient, and the quota is 3000.
  DBZSettleInputs base;
  base.jjzfe0 = Yuan("2000");
  base.zhzfe0 = Yuan("300");
  base.bcyljz = Yuan("100");
  base.grzfe0 = base.sjgrzf = Yuan("2600");
  base.hjje00 = Yuan("5000");
  base.dbzxe0 = Yuan("3000");
  DBZSettleInputs lookedUp = base;
  // A zero quota in the inputs makes the function look it up by disease code. D01 has 3000, so
  // this case must give the same parts as the base.
  lookedUp.dbzxe0 = Money();
  DBZSettleInputs underQuota = base;
  // 2800.004 is below the quota, so the patient bears all that is left, 2800.004 - 2400 = 400.004,
  // and the hospital nothing. The thousandths must not be rounded away.
  underQuota.hjje00 = Yuan("2800.004");
  DBZSettleInputs askedLess = base;
  // The insurer's figure of 250 is below the 600 left up to the quota, so it limits the patient's
  // part; the hospital takes 2600 - 250 = 2350.
  askedLess.grzfe0 = askedLess.sjgrzf = Yuan("250");
  // Has the same inputs as lookedUp; the difference lies in the code D99, for which no quota is
  // found. Without a quota there is no excess, and the patient bears the whole 2600.
  DBZSettleInputs noQuota = lookedUp;
  const Case cases[] = {
      // 5000 - 2400 paid = 2600 left: 600 up to the quota, 2000 over it.
      {"over the quota", base, "D01", Yuan("600"), Yuan("2000")},
      {"quota looked up", lookedUp, "D01", Yuan("600"), Yuan("2000")},
      {"under the quota", underQuota, "D01", Yuan("400.004"), Money()},
      {"insurer asked less", askedLess, "D01", Yuan("250"), Yuan("2350")},
      {"no quota", noQuota, "D99", Yuan("2600"), Money()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Kind 0 gives the patient's part. It has to be asked first, because its result goes into the
    // inputs of the hospital's question, kind 1.
    const Money p0 = GetYBDBZSettleAmount(db(), kTown, 0, c.in, c.code);
    DBZSettleInputs second = c.in;
    second.grzfe0 = second.sjgrzf = p0;
    const Money h0 = GetYBDBZSettleAmount(db(), kTown, 1, second, c.code);
    EXPECT_EQ(p0, c.patient);
    EXPECT_EQ(h0, c.hospital);
    // Checks the sum apart from the single values: whatever the split, both parts together equal
    // the total less all insurer payments, and never fall below zero.
    EXPECT_EQ(p0 + h0, std::max(Money(), c.in.hjje00 - c.in.jjzfe0 - c.in.zhzfe0 - c.in.bcyljz - c.in.gwybz0));
  }
  // A pre-settlement asks the patient for the quota's share.
  EXPECT_EQ(GetYBDBZSettleAmount(db(), kTown, 2, lookedUp, "D01"), -Yuan("600"));
  // An unknown kind gives zero although the inputs hold amounts.
  EXPECT_EQ(GetYBDBZSettleAmount(db(), kTown, 7, base, "D01"), Money());
}

// The demo's single-disease stay answers from the demo's quotas.
TEST_P(SettleLookupsTest, DemoSingleDiseaseStay) {
  // These rows come from the schema's own demo seeding, not from the fixture, so a change to the
  // demo's stay 507 or its quotas shows up here.
  schema::seedSettlementStays(db());
  EXPECT_EQ(GetDBZInterfaceFlag(db(), 507), "01");
  EXPECT_EQ(GetDBZAmount(db(), "K35.800", "1", 507), Yuan("6000"));
  EXPECT_EQ(GetDBZAmount(db(), "K35.800", "4", 507), Yuan("800"));
  EXPECT_EQ(GetDBZAmount(db(), "K80.200", "1", 507), Money());  // another centre's disease
  // An empty text means that the check has no objection.
  EXPECT_EQ(CheckCYJSData(db(), "出院结算", "0000000107", "20261215", 90007, 507), "");
  DiagCodeParams p;
  p.dbzCodeFirst = "N";
  EXPECT_EQ(ChooseSettleDiagCode(db(), p, "A01", "K35.800", 90007, 507), "K35.800");
}

TEST(SettleLookupsPure, YNFlagByKind) {
  struct Case {
    const char* flag;
    const char* first;
    const char* second;
    const char* kind;
    const char* expected;
  };
  // Kind "0" looks at the first code only and kind "1" at the second only, so the same pair of
  // codes gives opposite answers. Any other kind is "N", and so is the flag "-1" even with both
  // codes filled.
  const Case cases[] = {{"-1", "D01", "D01", "0", "N"}, {"01", "D01", "", "0", "Y"}, {"01", "", "D01", "0", "N"},
                        {"01", "", "D01", "1", "Y"},    {"01", "D01", "", "1", "N"}, {"01", "D01", "D01", "2", "N"}};
  for (const Case& c : cases)
    EXPECT_EQ(GetYNFlagByKind(c.flag, c.first, c.second, c.kind), c.expected) << c.flag << c.first << c.second << c.kind;
}

TEST_P(SettleLookupsTest, DataCheckBeforeASettlement) {
  // The document totals 15.5; the later steps rely on this figure.
  AddCharge(kTown, 1, {Yuan("10"), Yuan("5.5")});
  struct Case {
    const char* name;
    qint64 patient, stay;
    const char* number;
    const char* start;  // the answer's first two characters; "" none
  };
  // Trailing blanks in the inpatient number do not matter. The number has to belong to the very
  // stay asked about, and so does the patient. A number containing quotes is compared as plain
  // text and simply matches no stay.
  const Case cases[] = {
      {"sound stay, number padded to 12", kTown, kTown, "Z810001     ", ""},
      {"another patient's stay", kRural, kTown, "Z810001", "Y,"},
      {"number of another stay", kTown, kTown, "Z810002", "Y,"},
      {"a quote in the number", kTown, kTown, "Z810001' or '1'='1", "Y,"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the leading mark is compared, so the wording after it may change: "Y," refuses the
    // settlement, "M," asks the cashier, and an empty text lets it through.
    EXPECT_EQ(CheckCYJSData(db(), "出院结算", c.number, "20261215", c.patient, c.stay).left(2), c.start);
  }
  // A document whose lines no longer add up to it refuses; a negative open
  // total asks.
  db().exec("update ZY_BRFY00 set HJJE00 = 15.49 where DJH000 = 1");
  EXPECT_EQ(CheckCYJSData(db(), "出院结算", "Z810001", "20261215", kTown, kTown).left(2), "Y,");
  // The total is put back first; otherwise the mismatch would go on refusing with "Y," and hide
  // the question about the negative total. With the next document the open total is 15.5 - 20 =
  // -4.5.
  db().exec("update ZY_BRFY00 set HJJE00 = 15.5 where DJH000 = 1");
  AddCharge(kTown, 2, {-Yuan("20")});
  EXPECT_EQ(CheckCYJSData(db(), "出院结算", "Z810001", "20261215", kTown, kTown).left(2), "M,");
}

TEST_P(SettleLookupsTest, TraumaRegistrationCheck) {
  // SFWS00 marks a diagnosis as trauma: 1 for the town stay's code, 0 for the rural stay's. Both
  // stays have a recorded diagnosis, so only this mark separates their results.
  db().exec("insert into ZS_ICD900 (ICD900, JBMC00, SFWS00) values ('S72.0', '股骨颈骨折', 1)");
  db().exec("insert into ZS_ICD900 (ICD900, JBMC00, SFWS00) values ('K35.9', '阑尾炎', 0)");
  db().exec("insert into BQ_BRZDXX (ID0000, BRID00, ZYID00, ZDLB00, ZDM000) values (880001, :z, :z, '3', 'S72.0')",
            {{":z", kTown}});
  db().exec("insert into BQ_BRZDXX (ID0000, BRID00, ZYID00, ZDLB00, ZDM000) values (880002, :z, :z, '3', 'K35.9')",
            {{":z", kRural}});
  SettleLookupParams off;
  // "N" is the value that makes the check refuse. The default parameters below let the same stay
  // pass.
  off.traumaSettles = "N";
  const QString refusal = QStringLiteral("该病人诊断信息为外伤，在院内未做外伤登记。请先做外伤登记后方可出院结算！");
  EXPECT_EQ(CheckTraumaRegistration(db(), off, kTown, 3), refusal);
  // Same stay and same trauma diagnosis, but fee kind 1: the check concerns insured settlements
  // only.
  EXPECT_EQ(CheckTraumaRegistration(db(), off, kTown, 1), "");
  EXPECT_EQ(CheckTraumaRegistration(db(), SettleLookupParams{}, kTown, 3), "");
  EXPECT_EQ(CheckTraumaRegistration(db(), off, kRural, 3), "");
  // Registered at the trauma registration: the check passes.
  ASSERT_TRUE(insurance::RegisterTraumaTexts(db(), {{kTown, "Z810001", QStringLiteral("摔伤")}}, 1001).ok());
  EXPECT_EQ(CheckTraumaRegistration(db(), off, kTown, 3), "");
}

TEST_P(SettleLookupsTest, OpenOrdersCountOnlyWhileTheirChargesAreUnsettled) {
  // Three unsettled charge documents, one for each sort of order below: 11 for the prescriptions,
  // 12 for the medical-tech documents and 13 for the drug request. The orders point to them by
  // number.
  AddCharge(kTown, 11, {Yuan("8")});
  AddCharge(kTown, 12, {Yuan("9")});
  AddCharge(kTown, 13, {Yuan("7")});
  // A prescription not yet dispensed, with its refund prescription.
  db().exec("insert into YF_ZYCF00 (CFLSH0, ZYID00, CFZT00, BCCFH0, CZY000, DJH000) values (1, :z, '0', 2, 1001, 11)",
            {{":z", kTown}});
  db().exec("insert into YF_ZYCF00 (CFLSH0, ZYID00, CFZT00, BCCFH0, CZY000, DJH000, FYRQ00)"
            " values (2, :z, '1', 0, 1001, 11, '20991231')",
            {{":z", kTown}});
  // A medical-tech document charged by an unsettled document and its
  // correction not yet charged.
  db().exec("insert into YJ_YW0000 (YJDJH0, ZYID00, ZYGHID, SFDJH0) values (31, :z, :z, 12)", {{":z", kTown}});
  db().exec("insert into YJ_YW0000 (YJDJH0, ZYID00, ZYGHID, CXDJH0, SFDJH0) values (32, :z, :z, 31, 0)", {{":z", kTown}});
  // One the charge desk wrote, which names the stay only as ZYID00.
  db().exec("insert into YJ_YW0000 (YJDJH0, ZYID00, SFDJH0) values (33, :z, 12)", {{":z", kTown}});
  db().exec("insert into YJ_YW0000 (YJDJH0, ZYID00, CXDJH0, SFDJH0) values (34, :z, 33, 0)", {{":z", kTown}});
  // A drug request not yet drawn.
  db().exec("insert into YF_YZYPSQ (SQID00, ZYID00, QLZT00, CXPCID, YPQLPC, CZY000, DJH000)"
            " values (41, :z, '5', 77, 77, 1001, 13)",
            {{":z", kTown}});
  // Seven order rows give a count of four, so an order and the entry that refunds or corrects it
  // are not simply counted row by row.
  EXPECT_EQ(CountOpenOrdersBeforeCY(db(), kTown), 4);
  EXPECT_EQ(CountOpenOrdersBeforeCY(db(), kRural), 0);
  // Only the charge documents change here, getting a settlement number; the order rows stay as
  // they were. That alone takes the count to zero.
  db().exec("update ZY_BRFY00 set JZDH00 = 9000 where ZYID00 = :z", {{":z", kTown}});
  EXPECT_EQ(CountOpenOrdersBeforeCY(db(), kTown), 0);
}

TEST_P(SettleLookupsTest, InterimReductionCheck) {
  struct Case {
    const char* name;
    const char* start;
    const char* cutoff;
    const char* flag;  // first character; "" for no text
  };
  // One unsettled charge of 10 December with a reduction of 5; the cut-off dates below are placed
  // around that day.
  AddCharge(kTown, 21, {Yuan("50")}, 0, "20261210", "4", Yuan("5"));
  // A cut-off before the admission gives "1" and a reduction left outside the cut-off gives "0". A
  // cut-off on the day of the charge itself includes it, so the last case has no text.
  const Case cases[] = {
      {"cut-off before admission", "20261201", "20261130", "1"},
      {"reduction after the cut-off", "20261201", "20261205", "0"},
      {"reduction within the cut-off", "20261201", "20261210", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GetZTJMCheckText(db(), c.start, c.cutoff, kTown).left(1), c.flag);
  }
  // An application with SQZT00 '0' brings "1," back, although the cut-off of 15 December takes in
  // the reduction and would pass without it.
  db().exec("insert into ZY_FYJMSQ (SQID00, ZYID00, SQZT00) values (1, :z, '0')", {{":z", kTown}});
  EXPECT_EQ(GetZTJMCheckText(db(), "20261201", "20261215", kTown).left(2), "1,");
}

TEST_P(SettleLookupsTest, ItemReductionsAndResettlementTotal) {
  AddCharge(kTown, 51, {Yuan("30")}, 0, "20261205", "4", Yuan("3"));
  AddCharge(kTown, 52, {Yuan("12.34")});
  AddCharge(kTown, 53, {Yuan("1")});
  // Document 50 is already settled and 53 lies above the limit of 52, so both stay out of the
  // re-settlement total. That leaves 100 + 30 + 12.34 = 142.34; the reduction of 3 on document 51
  // is not taken off.
  AddCharge(kTown, 50, {Yuan("99")}, 7000);
  // The first argument switches the check: "0" answers false for the very stay that "1" finds. The
  // rural stay has no reduced line, so it is false even with the check on.
  EXPECT_TRUE(CheckSFXMZMYHJM(db(), "1", kTown));
  EXPECT_FALSE(CheckSFXMZMYHJM(db(), "0", kTown));
  EXPECT_FALSE(CheckSFXMZMYHJM(db(), "1", kRural));
  // The settlement re-settled (100) with the unsettled documents up to 52.
  EXPECT_EQ(GetCXJSAmount(db(), kTown, 52, Yuan("100")), Yuan("142.34"));
  // Without charges of its own the stay gets back just the amount passed in.
  EXPECT_EQ(GetCXJSAmount(db(), kRural, 52, Yuan("100")), Yuan("100"));
}

TEST_P(SettleLookupsTest, DiagnosisCodeOfASettlementRequest) {
  db().exec("insert into BQ_BRZDXX (ID0000, BRID00, ZYID00, ZDLB00, ZDM000) values (880003, :z, :z, '3', 'K35.9')",
            {{":z", kTown}});
  // This row carries the town stay's centre code "01". The rural stay has neither such a row nor a
  // stored diagnosis, so it shows the fallback to the code passed in.
  db().exec("insert into BM_TYZD00 (NBBH00, ZDMC00, BH0000, MC0000, BZDYBH, YXBZ00)"
            " values (990001, 'ZY_CYJSBQZDFS', '01', '市医保', 'Y', '1')");
  struct Case {
    const char* mode;
    const char* dbzFirst;
    const char* diag;
    const char* dbz;
    qint64 stay;
    const char* expected;
  };
  // In mode "0" a given disease code wins under "Y", while under "N" the stored K35.9 replaces
  // even a given diagnosis. Mode "1" keeps a given diagnosis and turns to the other two only when
  // it is empty. With nothing to choose from the answer is empty.
  const Case cases[] = {
      {"0", "Y", "A01", "", kTown, "A01"},     {"0", "Y", "A01", "D01", kTown, "D01"},
      {"0", "N", "A01", "D01", kTown, "K35.9"}, {"0", "N", "A01", "D01", kRural, "A01"},
      {"1", "Y", "", "D01", kTown, "D01"},     {"1", "N", "", "D01", kTown, "K35.9"},
      {"1", "N", "A01", "D01", kTown, "A01"},  {"1", "Y", "", "", kRural, ""},
  };
  for (const Case& c : cases) {
    DiagCodeParams p;
    p.mode = c.mode;
    p.dbzCodeFirst = c.dbzFirst;
    EXPECT_EQ(ChooseSettleDiagCode(db(), p, c.diag, c.dbz, c.stay, c.stay), c.expected)
        << c.mode << c.dbzFirst << c.diag << c.dbz << c.stay;
  }
}

TEST(SettleLookupsPure, RefundWayText) {
  struct Case {
    const char* text;
    const char* transfer;
    const char* terminal;
    const char* mode;
    const char* expected;
  };
  // Mode "0" trims the text and appends the transfer only when it isn't zero or empty. Mode "1"
  // ignores the text and prefers the terminal amount; with a terminal of "0" it returns the
  // transfer as typed, 12.5. Mode "2" always names the transfer with two decimals, so an empty one
  // becomes 0.00.
  const Case cases[] = {
      {" 现金退款 ", "0", "", "0", "现金退款"},
      {"现金退款", "", "", "0", "现金退款"},
      {"现金退款", "12.5", "", "0", "现金退款 退转账:12.50"},
      {"", "12.5", "30", "1", "退POS:30"},
      {"", "12.5", "0", "1", "12.5"},
      {"", "", "", "2", "退转账:0.00"},
      {"", "7", "", "2", "退转账:7.00"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatRefundWayText(QString::fromUtf8(c.text), c.transfer, c.terminal, c.mode), QString::fromUtf8(c.expected))
        << c.text << "|" << c.transfer << "|" << c.terminal << "|" << c.mode;
}

TEST(SettleSession, ClearingResetsTypeSerialsAndStageAmounts) {
  // A reference to the shared session, not a copy, so the clearing below is seen through s.
  SettleSessionValues& s = SettleSession();
  s.SettleType = kSettleInsurance;
  s.YBUploadZylsh = s.YBMaternityDjlsh = s.YBThirdReversalDjlsh = "Z9";
  // This serial lives in the insurance module's values, not in the settlement session, yet the
  // same clearing call has to reset it.
  insurance::YB().YBRequestThirdZylsh = "B7";
  s.BJStageOneAmounts.jjzfe0 = Money::fromCents(5);
  // One entry well inside the reply amounts is set, so that clearing only the named fields of a
  // stage would be noticed.
  s.BJStageTwoAmounts.replyAmounts[30] = Money::fromCents(7);
  s.DBZCode = "D01";
  ClearSettleSessionValues();
  // The cleared state is not empty: the type goes back to "-1" and the serials to "0", so code
  // that tests for no serial must compare with "0".
  EXPECT_EQ(s.SettleType, "-1");
  EXPECT_EQ(s.YBUploadZylsh, "0");
  EXPECT_EQ(s.YBMaternityDjlsh, "0");
  EXPECT_EQ(s.YBThirdReversalDjlsh, "0");
  EXPECT_EQ(insurance::YB().YBRequestThirdZylsh, "0");
  EXPECT_TRUE(s.BJStageOneAmounts.jjzfe0.isZero());
  EXPECT_TRUE(s.BJStageTwoAmounts.replyAmounts[30].isZero());
}

// Needed for the TEST_P cases to run at all; the plain TEST cases above take no database and run
// once without it.
HIS_INSTANTIATE_DB_TEST(SettleLookupsTest);

}  // namespace
