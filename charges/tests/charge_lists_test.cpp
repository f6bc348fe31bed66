// The searches behind the charge finder and the pickers: each search kind
// and match, classes, the restricted-use rule, sub-departments, typed
// wildcards and quotes, the finder's modes, refusals and ward binding.
#include <gtest/gtest.h>

#include <QSet>

#include "charges/charge_finder_service.h"
#include "charges/item_picker_service.h"
#include "charges/picker_lists_service.h"
#include "charges/tests/charge_test_support.h"
#include "testing/db_fixture.h"

namespace his::charges {
namespace {

using testing::SeedStay;
using testing::StaySpec;

// Collects one column as a set of trimmed texts, so padding of stored codes does not matter. Order
// and repeated values are lost too: a test that cares about either has to look at the rows
// themselves.
QSet<QString> Values(const PickRows& rows, const char* column) {
  QSet<QString> out;
  for (const PickRow& r : rows) out.insert(r.value(QString::fromLatin1(column)).toString().trimmed());
  return out;
}

// Empty on purpose: what the tests need, above all db(), comes from DbTest. The tests are
// value-parameterised, so they run through the instantiation at the end.
class ChargeListsTest : public his::testing::DbTest {};

// Runs one table of cases through the same build-and-run path. Item 904 shares its abbreviations
// with 901 but has FLAG00 '0', so its absence from every expected set shows that such items are
// left out.
TEST_P(ChargeListsTest, ItemSearchByKindMatchAndClass) {
  // Items with codes and abbreviations that tell prefix from contains.
  db().exec("insert into BM_YYSFXM (SFXMID, BH0000, XMMC00, SFJE00, PYSM00, WBSM00, FLAG00, JSXM00) values "
            "(901, 'AB01', '甲', 1, 'PAB', 'WAB', '1', '0'), (902, 'XAB2', '乙', 1, 'XPAB', 'WXAB', '1', '0'), "
            "(903, 'Q%1', '丙', 1, 'Q''T', 'W%', '1', '0'), (904, 'AB03', '停用', 1, 'PAB', 'WAB', '0', '0'), "
            "(905, 'AC05', '丁', 1, 'PAC', 'WAC', '1', '0'), (906, 'AZ06', '戊', 1, 'PA', 'WA', '1', '0')");
  // The class is chosen by name, but its code is what ties items to it: 'AB' begins AB01 and only
  // sits inside XAB2, so the class case expects AB01 alone.
  db().exec("insert into BM_SFXMLB (BH0000, XMMC00) values ('AB', 'AB类')");
  db().commit();
  struct Case {
    const char* what;
    ItemSearchKind kind;
    QString text;
    bool prefix;
    QString itemClass;
    QSet<QString> codes;  // among the items above and the demo's
  };
  // Typed text is matched without regard to case: "ab" finds AB01. With "W%B" the wildcard spans
  // any run of characters, so WAB and WXAB both match, while WAC and "W%" have no B to end on.
  // "a_05" lets exactly one character differ and reaches AC05, but not AB03 or AZ06.
  const Case cases[] = {
      {"code prefix", ItemSearchKind::Code, "ab", true, "", {"AB01"}},
      {"code contains", ItemSearchKind::Code, "ab", false, "", {"AB01", "XAB2"}},
      {"pinyin prefix", ItemSearchKind::Pinyin, "PAB", true, "", {"AB01"}},
      {"pinyin contains", ItemSearchKind::Pinyin, "pab", false, "", {"AB01", "XAB2"}},
      {"wubi prefix", ItemSearchKind::Wubi, "WX", true, "", {"XAB2"}},
      {"sequence", ItemSearchKind::Sequence, "902", true, "", {"XAB2"}},
      {"class", ItemSearchKind::Code, "", true, "AB类", {"AB01"}},
      {"typed % stays a wildcard", ItemSearchKind::Code, "q%", true, "", {"Q%1"}},
      {"a quote is a character", ItemSearchKind::Pinyin, "Q'", true, "", {"Q%1"}},
      {"typed % matches across", ItemSearchKind::Wubi, "W%B", true, "", {"AB01", "XAB2"}},
      {"typed _ stays a wildcard", ItemSearchKind::Code, "a_05", true, "", {"AC05"}},
      {"a prefix takes every longer abbreviation", ItemSearchKind::Pinyin, "pa", true, "", {"AB01", "AC05", "AZ06"}},
      {"a prefix stops before the next letter", ItemSearchKind::Pinyin, "pab", true, "", {"AB01"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ItemSearch s;
    // These terms stay the same for all the cases, so a difference in the result can only come
    // from the kind, the text, the match or the class.
    s.centre = "0";
    s.patientCategory = "0";
    s.feeCategory = "1";
    s.kind = c.kind;
    s.text = c.text;
    s.prefixMatch = c.prefix;
    s.itemClass = c.itemClass;
    QSet<QString> got = Values(RunItemQuery(db(), BuildItemSearch(db(), s)), "BH0000");
    // The demo items live in the same table and may match as well, so only this test's codes are
    // compared. AB03 belongs in this list although no case expects it: without it a wrongly listed
    // AB03 would be cut away unnoticed.
    got.intersect({"AB01", "XAB2", "Q%1", "AB03", "AC05", "AZ06"});
    EXPECT_EQ(got, c.codes);
  }
}

// Follows one item from the search to the full read with the same ItemSearch, then reads it again
// under other terms. The item id is all that passes from the list to ReadItemRow; the terms come
// from the search object.
TEST_P(ChargeListsTest, ItemListCarriesTheCentresTermsAndTheFirstList) {
  ItemSearch s;
  s.centre = "01";
  s.patientCategory = "11";
  s.feeCategory = "3";
  s.kind = ItemSearchKind::Code;
  s.text = "SF001";
  const auto rows = RunItemQuery(db(), BuildItemSearch(db(), s));
  // Stops the test here if the count is wrong, because the lines below index the first row.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].value("SFYBXM").toString(), "Y");
  // Money units are ten-thousandths, so 1000 is a self-paid share of 0.1 and the 10000 expected
  // further down is 1, the whole amount.
  EXPECT_EQ(Money::fromVariant(rows[0].value("ZFBL00")), Money::fromUnits(1000));
  EXPECT_EQ(rows[0].value("YBFPMC").toString(), "床位费");
  // The chosen item is read whole, under the terms of the centre it was
  // listed in; another centre's list gives that centre's terms.
  const qint64 item = rows[0].value("SFXMID").toLongLong();
  const QVariantMap whole = ReadItemRow(db(), s, item);
  EXPECT_EQ(whole.value("BH0000").toString().trimmed(), "SF001");
  EXPECT_EQ(Money::fromVariant(whole.value("ZFBL00")), Money::fromUnits(1000));
  EXPECT_EQ(whole.value("SFYBXM").toString(), "Y");
  // Only the presence of these columns is checked, not their values. Reading a missing key from a
  // QVariantMap gives an invalid value without complaint, so a dropped column would otherwise go
  // unseen.
  for (const char* column : {"JSXM00", "GJBM00", "LSCL00", "YBXMBH", "YBFPXM", "SFYLXM", "JMBL00"})
    EXPECT_TRUE(whole.contains(column)) << column;
  // Only the fee category is set. The same item id then comes back as not covered, with a share of
  // 1 instead of 0.1.
  ItemSearch elsewhere;
  elsewhere.feeCategory = "1";
  const QVariantMap plainTerms = ReadItemRow(db(), elsewhere, item);
  EXPECT_EQ(plainTerms.value("SFYBXM").toString(), "N");
  EXPECT_EQ(Money::fromVariant(plainTerms.value("ZFBL00")), Money::fromUnits(10000));
  // An id that no item has gives an empty map, which is how a caller can tell that nothing was
  // read.
  EXPECT_TRUE(ReadItemRow(db(), s, -1).isEmpty());
  // Without terms an item is self-paid and uncovered; a blank centre is '0'.
  ItemSearch plain;
  plain.feeCategory = "1";
  const auto first = RunItemQuery(db(), BuildFirstItemList(plain));
  // The test adds no items of its own, so this count rests on the data the fixture provides and
  // has to move with it.
  EXPECT_EQ(first.size(), 32u);
  for (const PickRow& r : first) {
    EXPECT_EQ(r.value("SFYBXM").toString(), "N");
    EXPECT_EQ(Money::fromVariant(r.value("ZFBL00")), Money::fromUnits(10000));
  }
}

// Runs the same search three times: restricted with the stay alone, restricted with a grid, and
// unrestricted. The seven items differ in JSXM00, GJBM00 and LSCL00 so that each branch of the
// rule has an item that passes or fails it.
TEST_P(ChargeListsTest, RestrictedUseRuleOffersWhatTheStayAndTheGridAllow) {
  StaySpec s;
  SeedStay(db(), s);
  // 911 unrestricted, eligible for the stay, national code 110203, goes with materials 330102.
  // 912 class-1 item whose code prefixes the eligible one; 913 class-1 that does not.
  // 914 class-2 item whose national code starts with a listed material; 915 one that does not.
  // 916 unrestricted, on the grid, goes with 440000; 917 class-2 item coded 4400xx.
  db().exec("insert into BM_YYSFXM (SFXMID, BH0000, XMMC00, SFJE00, FLAG00, JSXM00, GJBM00, LSCL00) values "
            "(911, 'R911', 'a', 1, '1', '0', '110203', '330102'), (912, 'R912', 'b', 1, '1', '1', '1102', ''), "
            "(913, 'R913', 'c', 1, '1', '1', '9999', ''), (914, 'R914', 'd', 1, '1', '2', '33010299', ''), "
            "(915, 'R915', 'e', 1, '1', '2', '55555555', ''), (916, 'R916', 'f', 1, '1', '0', '660000', '440000'), "
            "(917, '440000X', 'g', 1, '1', '2', '77777777', '')");
  // This row alone makes 911 eligible for the stay; its codes 110203 and 330102 are what the other
  // items are measured against in the first run.
  db().exec("insert into BQ_YXJSXM (ZYID00, SFXMID) values (:zy, 911)", {{":zy", s.stay}});
  db().commit();
  ItemSearch q;
  q.centre = "0";
  q.patientCategory = "0";
  q.feeCategory = "1";
  q.restrict = true;
  q.stay = s.stay;
  const QSet<QString> ours{"R911", "R912", "R913", "R914", "R915", "R916", "440000X"};
  QSet<QString> got = Values(RunItemQuery(db(), BuildItemSearch(db(), q)), "BH0000");
  got.intersect(ours);
  // R911 and R916 have JSXM00 '0' and pass freely. R912 passes because its 1102 begins 110203,
  // R914 because its 33010299 begins with 330102. R913, R915 and 440000X match neither.
  EXPECT_EQ(got, (QSet<QString>{"R911", "R912", "R914", "R916"}));
  // The first grid row repeats item 916 in the order GJBM00, LSCL00, JSXM00, SFXMID. Its material
  // 440000 lets in 440000X, which matches by its own item code and not by its national code
  // 77777777. The row of "-1" values adds nothing to the result.
  q.grid = {{"660000", "440000", "0", "916"}, {"-1", "-1", "-1", "-1"}};
  got = Values(RunItemQuery(db(), BuildItemSearch(db(), q)), "BH0000");
  got.intersect(ours);
  EXPECT_EQ(got, (QSet<QString>{"R911", "R912", "R914", "R916", "440000X"}));
  // The stay and the grid stay filled in, which shows that the switch alone decides whether they
  // count.
  q.restrict = false;
  got = Values(RunItemQuery(db(), BuildItemSearch(db(), q)), "BH0000");
  got.intersect(ours);
  EXPECT_EQ(got, ours);
}

// The department name given as the last argument narrows a search by itself: with the typed text
// left empty, it still selects rows.
TEST_P(ChargeListsTest, DoctorAndDepartmentPickersAndCombinations) {
  // The new department's name contains 内科 without starting with it, and its code 1002 starts with
  // 100. It therefore appears in both department searches below, by name part and by code prefix.
  db().exec("insert into BM_BMBM00 (BMBH00, BMMC00, BMXZ00, PYSM00, WBSM00, BH0000) values (203, '心内科', '1', 'XNK', 'NMT', '1002')");
  db().commit();
  EXPECT_EQ(Values(SearchDepartments(db(), PickKind::Pinyin, "", true, "内科"), "BMMC00"),
            (QSet<QString>{"内科", "心内科", "内科病区"}));
  EXPECT_EQ(Values(SearchDepartments(db(), PickKind::Code, "100", true, ""), "BMMC00"),
            (QSet<QString>{"内科病区", "心内科"}));
  // The doctor searches return names from the column ZWXM00; the kind decides whether "Z" is held
  // against the abbreviation or, in the next line, "3001" against the code.
  EXPECT_EQ(Values(SearchDoctors(db(), PickKind::Pinyin, "Z", true, ""), "ZWXM00"), QSet<QString>{"张华"});
  EXPECT_EQ(Values(SearchDoctors(db(), PickKind::Code, "3001", false, ""), "ZWXM00"), QSet<QString>{"李明"});
  EXPECT_EQ(Values(SearchDoctors(db(), PickKind::Pinyin, "", true, "外科"), "ZWXM00"),
            (QSet<QString>{"张华", "郭主治", "马主任", "林护士"}));  // 外科 and 外科病区
  EXPECT_EQ(Values(SearchCombinations(db(), PickKind::Code, "zh02", true), "ZHXMMC"), QSet<QString>{"入院检查"});
  const PickRows lines = CombinationLines(db(), 1, "0");
  // The lines are read by position below, so both their number and their order are part of what is
  // tested.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2].value("XMMC00").toString(), "氯化钠注射液");
  EXPECT_EQ(Money::fromVariant(lines[2].value("SFCS00")), Money::fromCents(200));
  // The pair is the department's name and its number as text. A combination without a department
  // gives two empty strings rather than an error.
  EXPECT_EQ(CombinationDepartment(db(), 2), std::make_pair(QString("内科"), QString("201")));
  EXPECT_EQ(CombinationDepartment(db(), 1), std::make_pair(QString(), QString()));
}

// Seeds four stays in different states, then checks two things per query: which stays the search
// finds, and what FirstRowRefusal says about the rows. They are separate steps, so a stay can be
// found and still be refused.
TEST_P(ChargeListsTest, FinderModesConditionsAndFirstRowRefusals) {
  StaySpec a;  // in hospital, ward 301, bed A12
  StaySpec b = testing::AnotherStay(2);
  b.ward = 302;
  b.bed = "B7";
  b.state = "3";
  b.fee = 3;
  StaySpec c = testing::AnotherStay(3);  // absconded
  c.state = "5";
  c.discharged = "20261201";
  StaySpec d = testing::AnotherStay(4);  // cancelled
  d.state = "9";
  for (const StaySpec& s : {a, b, c, d}) SeedStay(db(), s);
  // Gives ward 301 the bed prefix that WardBedPrefix reads back below.
  db().exec("update BM_BMBM00 set CHQZ00 = 'A' where BMBH00 = 301");
  // C100 belongs to the second stay's patient and has status '1'. C200 has status '0' and is
  // expected to find nothing.
  db().exec("insert into IC_YHXX00 (ICKH00, BRID00, ZT0000) values ('C100', 500002, '1'), ('C200', 500001, '0')");
  db().commit();
  struct Case {
    const char* what;
    StayQuery q;
    QSet<QString> found;
    FinderRefusal refusal;
  };
  // Sets the mode alone, so each query built from it shows the effect of the conditions added
  // afterwards.
  auto query = [](QString mode) {
    StayQuery q;
    q.mode = mode;
    return q;
  };
  // All four seeded numbers begin with Z000, yet charge mode is expected to list only Z0001 and
  // Z0002: the states "5" and "9" of the other two keep them out.
  StayQuery byNo = query(kModeCharge);
  byNo.inpatientNo = "Z000";
  StayQuery byBed = query(kModeCharge);
  // The bed number is trimmed and joined to the ward's prefix: " 12 " with "A" finds bed A12.
  byBed.bed = " 12 ";
  byBed.bedPrefix = WardBedPrefix(db(), 301);
  StayQuery byWard = query(kModeCharge);
  byWard.ward = "外科";
  StayQuery byCard = query(kModeCharge);
  byCard.byCard = true;
  byCard.cardNo = "C100";
  StayQuery invalidCard = byCard;
  invalidCard.cardNo = "C200";
  // Copies the query that finds two stays and binds it to ward 302, which leaves only Z0002. The
  // restriction works on top of the typed condition.
  StayQuery bound = byNo;
  bound.operWardNo = 302;
  StayQuery absconded = query(kModeAbsconded);
  absconded.inpatientNo = "Z000";
  // The prefix and number spell A12, the bed of the first stay. That stay is in hospital, so this
  // mode must not return it.
  StayQuery abscondedBed = query(kModeAbsconded);
  abscondedBed.bed = "12";
  abscondedBed.bedPrefix = "A";
  // The second stay has state "3". The search still lists it, and it is the check of the first row
  // that turns it down.
  StayQuery interim = query(kModeInterim);
  interim.inpatientNo = "Z0002";
  // The same stay is refused here for another reason, its fee category 3, so the mode decides
  // which check applies.
  StayQuery approval = query(kModeApprovedCharge);
  approval.inpatientNo = "Z0002";
  StayQuery quote = query(kModeCharge);
  quote.inpatientNo = "Z'";
  const Case cases[] = {
      {"inpatient number prefix", byNo, {"Z0001", "Z0002"}, FinderRefusal::None},
      {"bed with the ward's prefix", byBed, {"Z0001"}, FinderRefusal::None},
      {"ward name", byWard, {"Z0002"}, FinderRefusal::None},
      {"valid card", byCard, {"Z0002"}, FinderRefusal::None},
      {"card not valid", invalidCard, {}, FinderRefusal::NothingFound},
      {"desk bound to a ward", bound, {"Z0002"}, FinderRefusal::None},
      {"absconded by number", absconded, {"Z0003"}, FinderRefusal::None},
      {"absconded by bed finds nothing", abscondedBed, {}, FinderRefusal::NothingFound},
      {"interim after the ward's discharge", interim, {"Z0002"}, FinderRefusal::DischargedByWard},
      {"approval of an insured fee category", approval, {"Z0002"}, FinderRefusal::NoApproval},
      {"a quote is only a character", quote, {}, FinderRefusal::NothingFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto rows = SearchStays(db(), c.q);
    QSet<QString> found;  // among this test's stays
    // The database may hold other stays, so only the numbers starting with Z are compared.
    // FirstRowRefusal below gets the unfiltered rows, so a NothingFound case also requires that no
    // other stay matches.
    for (const QString& no : Values(rows, "ZYH000"))
      if (no.startsWith('Z')) found.insert(no);
    EXPECT_EQ(found, c.found);
    EXPECT_EQ(FirstRowRefusal(c.q.mode, rows), c.refusal);
  }
  EXPECT_EQ(FinderRefusalText(FinderRefusal::NothingFound), QStringLiteral("没有找到符合条件的记录！"));
  EXPECT_EQ(FinderCaption(kModeCharge), QStringLiteral("查找 -> 收费登记的住院病人"));
  // The view gives charge entry what it shows.
  const auto rows = SearchStays(db(), byBed);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].value("DQBQMC").toString(), "内科病区");
  EXPECT_EQ(rows[0].value("DQKSMC").toString(), "内科");
  EXPECT_EQ(rows[0].value("JFLBMC").toString(), "住院预交金");
  EXPECT_EQ(rows[0].value("SFJSDW").toString(), "Y");
  EXPECT_EQ(rows[0].value("FBMC00").toString(), "自费");
}

// PreselectedRow works on the rows SearchStays returned and gives an index into them, or -1 when
// the cashier has to choose. Its answer therefore depends on the search putting the exact number
// first.
TEST_P(ChargeListsTest, ATypedInpatientNumberListsItsOwnStayFirstAndOnlyItIsPreselected) {
  // The longer number was admitted first.
  StaySpec longer;
  longer.inpatientNo = "Z000101";
  StaySpec own;
  // Both stays start from the same StaySpec defaults, so the second needs its own patient, stay
  // and bed to be a separate record.
  own.patient = 500002;
  own.stay = 600002;
  own.inpatientNo = "Z0001";
  own.bed = "A13";
  for (const StaySpec& s : {longer, own}) SeedStay(db(), s);
  struct Case {
    const char* typed;
    QString first;
    int preselected;
  };
  // "Z0001" is also the beginning of Z000101, so the search returns both and the exact one has to
  // lead, even though it was seeded second. Blanks around the typed number do not count.
  const Case cases[] = {
      {"Z0001", "Z0001", 0},
      {" Z0001 ", "Z0001", 0},
      {"Z000101", "Z000101", 0},
      {"Z000", "", -1},  // no stay has it: the cashier picks
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    StayQuery q;
    q.mode = kModeCharge;
    q.inpatientNo = c.typed;
    const PickRows rows = SearchStays(db(), q);
    ASSERT_FALSE(rows.empty());
    // An empty expectation leaves the order open: "Z000" equals neither number, so neither has a
    // claim to the first place.
    if (!c.first.isEmpty()) EXPECT_EQ(rows.front().value("ZYH000").toString().trimmed(), c.first);
    EXPECT_EQ(PreselectedRow(q, rows), c.preselected);
  }
  // Without a typed number the first row is current, as before.
  StayQuery byBed;
  byBed.mode = kModeCharge;
  byBed.bed = "A1";
  EXPECT_EQ(PreselectedRow(byBed, SearchStays(db(), byBed)), 0);
}

// The number 0 is the case that matters: an employee with that number exists, so a plain lookup
// would name a doctor the stay does not have.
TEST_P(ChargeListsTest, TheStaysDoctorIsNamedOnlyWhenTheStayHasOne) {
  const std::pair<qint64, QString> cases[] = {
      {3001, QStringLiteral("李明")},
      {0, QString()},  // an admission without a doctor: not the administrator
      {-1, QString()},
      {99999, QString()},
  };
  for (const auto& [doctor, name] : cases) {
    SCOPED_TRACE(doctor);
    EXPECT_EQ(StayDoctorName(db(), doctor), name);
  }
  // Guards the case for 0 above. If employee 0 had no name in the data, the empty result would
  // prove nothing about the rule.
  ASSERT_FALSE(db().scalar("select ZWXM00 from BM_YGBM00 where YGBH00 = 0").toString().trimmed().isEmpty());
}

HIS_INSTANTIATE_DB_TEST(ChargeListsTest);

}  // namespace
}  // namespace his::charges
