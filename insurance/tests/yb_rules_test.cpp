// Insurance codes and rules, and the default disease code, over their
// parameters on both engines.
#include <gtest/gtest.h>

#include "insurance/default_disease_service.h"
#include "insurance/yb_rules_service.h"
#include "testing/db_fixture.h"

namespace his::insurance {
namespace {

// Checks, through table-driven cases, how insurance settings, a stay's scheme and its rows in the
// database decide codes, names, dates and yes/no answers. SetUp adds four schemes and a two-row
// category mapping; each test then inserts its own stays and supporting rows, sets fields of the
// shared settings object and compares the service functions' results with literals. Those settings
// carry over from one case to the next within a test, so a loop has to set each field its cases
// vary. Expected values that depend on the current day are worked out from the database server's
// clock.
class YBRulesTest : public his::testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // A skip raised in the base SetUp only returns from that function, so without this check the
    // inserts below would still run.
    if (IsSkipped()) return;
    // Schemes: city, province, rural cooperative, railway.
    const QList<QStringList> schemes = {
        {"C1", "市医保", "0"}, {"P1", "省医保", "0"}, {"N1", "新农合", "1"}, {"Z", "铁路医保", "0"}};
    // The third value goes to SFXNH0, the rural flag: only N1 carries "1". Every scheme gets fee
    // category 3, which is also the default for patients and stays in Stay().
    for (const QStringList& r : schemes)
      db().exec("insert into IC_YBBRLB (YBLB00, YBMC00, SFXNH0, FBBH00) values (:a, :b, :c, 3)",
                {{":a", r[0]}, {":b", r[1]}, {":c", r[2]}});
    // The mapping under test, in place of the demo hospital's.
    db().exec("delete from BM_TYZD00 where ZDMC00 = '医保入院类别对应'");
    // Only these two names are mapped. The case "mapped, no row" relies on 工伤 having no row, so
    // adding one here would break it.
    for (const auto& [name, code] : QList<std::pair<QString, QString>>{{"普通", "M01"}, {"生育", "M11"}})
      db().exec("insert into BM_TYZD00 (NBBH00, ZDMC00, BH0000, MC0000, BZDYBH, YXBZ00) "
                "values (:id, '医保入院类别对应', :bh, :mc, :code, '1')",
                {{":id", db().nextVal("SQ_BM_TYZD00_NBBH00")}, {":bh", code}, {":mc", name}, {":code", code}});
  }

  // A patient with one stay in a scheme; returns the stay id (patient id = stay id + 1000).
  qint64 Stay(qint64 stay, const QString& scheme, const QString& category, int patientFee = 3, int stayFee = 3,
              const QString& card = "K", const QString& id = "I") {
    // The offset keeps the two ids distinct, and tests use the result as a literal: stay 11
    // belongs to patient 1011.
    const qint64 patient = stay + 1000;
    db().exec("insert into BM_BRXXB0 (BRID00, YBKH00, YBID00, YBLB00, FBBH00) values (:p, :k, :i, :l, :f)",
              {{":p", patient}, {":k", card}, {":i", id}, {":l", scheme}, {":f", patientFee}});
    // The scheme goes into both the patient row and the stay row, while the fee category is given
    // separately for each, so a test can make the two disagree.
    db().exec("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, XM0000, RYLB00, FBBH00, YBLB00, BRZT00, RYRQ00, RYSJ00) "
              "values (:z, :p, :h, '测试', :c, :f, :l, '1', '20261201', '08:00:00')",
              {{":z", stay}, {":p", patient}, {":h", QString::number(stay)}, {":c", category}, {":f", stayFee},
               {":l", scheme}});
    return stay;
  }

  // GoogleTest builds a new fixture object for each test, so changes to these two members never
  // reach another test.
  YBExchangeSettings s;
  YBExchangeValues v;
};

TEST_P(YBRulesTest, AdmissionCategoryCodes) {
  Stay(1, "C1", "普通");
  Stay(2, "Z", "普通");
  Stay(3, "N1", "普通");
  struct Case {
    const char* what;
    bool codes;         // ZY_SFQZGSYB
    QString byName;     // RYLBMC
    QString mapping;    // ZY_RYLBSFFSBM
    bool cardIsId;
    QString name;
    qint64 stay;
    // plain is expected from the call that knows no stay, forStay from the one that also gets the
    // stay id.
    QString plain, forStay;
  };
  // With M, P, Q and R only the stay variant looks at the scheme: under M, stay 2 (railway) keeps
  // 普通 while the plain call gives M01. Stay 0 skips that restriction and maps. With codes on, the
  // variants can differ too: 家庭病床 gives 02 plain but 01 for a stay.
  const QList<Case> cases = {
      {"names as they are", false, "N", "N", false, "生育", 1, "生育", "生育"},
      {"codes", true, "N", "N", false, "家庭病床", 1, "02", "01"},
      {"codes of maternity", true, "N", "N", false, "生育实时刷卡住院", 1, "13", "13"},
      {"codes, unknown name", true, "N", "N", false, "外伤", 1, "01", "01"},
      {"rural reply sends the name", true, "N", "N", true, "生育", 1, "生育", "生育"},
      {"name wins", true, "Y", "N", false, "生育", 1, "生育", "生育"},
      {"mapped always", false, "N", "Y", false, "生育", 1, "M11", "M11"},
      {"mapped, no row", false, "N", "Y", false, "工伤", 1, "工伤", "工伤"},
      {"M: not railway", false, "N", "M", false, "普通", 2, "M01", "普通"},
      {"M: city", false, "N", "M", false, "普通", 1, "M01", "M01"},
      {"P: not rural", false, "N", "P", false, "普通", 3, "M01", "普通"},
      {"Q: only rural", false, "N", "Q", false, "普通", 3, "M01", "M01"},
      {"Q: city keeps the name", false, "N", "Q", false, "普通", 1, "M01", "普通"},
      {"R: only railway", false, "N", "R", false, "普通", 2, "M01", "M01"},
      {"no stay maps", false, "N", "R", false, "普通", 0, "M01", "M01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    s.paramSFQZGSYB = c.codes;
    s.paramRYLBMC = c.byName;
    s.paramRYLBSFFSBM = c.mapping;
    v.YBReplyCardNo = "K";
    // Making the id equal to the card number "K" is what turns a reply into the rural one, and the
    // name is then sent even though codes are on.
    v.YBReplyId = c.cardIsId ? "K" : "I";
    EXPECT_EQ(GetYBAdmissionCategoryCode(db(), s, v, c.name), c.plain);
    EXPECT_EQ(GetStayYBAdmissionCategoryCode(db(), s, v, c.name, c.stay), c.forStay);
  }
  // Flag "1" puts 全部 ahead of the mapped names, "0" leaves it out, and another value such as "2"
  // gives an empty list.
  EXPECT_EQ(YBAdmissionCategoryNames(db(), "1"), QStringList({"全部", "普通", "生育"}));
  EXPECT_EQ(YBAdmissionCategoryNames(db(), "0"), QStringList({"普通", "生育"}));
  EXPECT_TRUE(YBAdmissionCategoryNames(db(), "2").isEmpty());
}

TEST_P(YBRulesTest, SchemeSwitches) {
  Stay(11, "C1", "普通");
  Stay(12, "P1", "普通");
  Stay(13, "N1", "普通");
  // Differs from patient 1011 only in the patient's fee category, 1 instead of 3, which is enough
  // to make every selector answer false.
  Stay(14, "C1", "普通", /*patientFee*/ 1);
  Stay(15, "Z", "生育");
  struct Case {
    QString selector;
    QList<bool> answers;  // patients 1011..1014
  };
  // Selector 1 accepts city, province and rural; 2 city and province; 3 rural; 4 province; 5 city.
  // Both 0 and 9 accept nobody.
  const QList<Case> cases = {
      {"0", {false, false, false, false}}, {"1", {true, true, true, false}}, {"2", {true, true, false, false}},
      {"3", {false, false, true, false}},  {"4", {false, true, false, false}}, {"5", {true, false, false, false}},
      {"9", {false, false, false, false}},
  };
  for (const Case& c : cases) {
    // One column of answers serves both functions, so both settings get the same selector.
    s.paramSFQYSYJK = c.selector;
    s.paramCYZTLXSFFSBM = c.selector;
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(UsesSYInterface(db(), s, 1011 + i), c.answers[i]) << c.selector.toStdString() << " " << i;
      EXPECT_EQ(SendsCYZTCode(db(), s, 1011 + i), c.answers[i]) << c.selector.toStdString() << " " << i;
    }
  }
  EXPECT_TRUE(IsRailwayYBPatient(db(), 1015));
  EXPECT_FALSE(IsRailwayYBPatient(db(), 1011));
  EXPECT_EQ(GetStayRuralFlag(db(), 13), "1");
  // Stay 999 does not exist: the rural flag falls back to "0" and, below, the fee category to "1".
  EXPECT_EQ(GetStayRuralFlag(db(), 999), "0");
  EXPECT_EQ(GetStayYBFeeCategory(db(), 11), "3");
  EXPECT_EQ(GetStayYBFeeCategory(db(), 999), "1");
  // Stay 15 has category 生育 and gets the prefix; stay 11 is 普通 and gets none.
  EXPECT_EQ(GetYBSectionPrefix(db(), s, 15), "sy");
  EXPECT_EQ(GetYBSectionPrefix(db(), s, 11), "");
  s.paramGSSYJKQY = "N";
  EXPECT_EQ(GetYBSectionPrefix(db(), s, 15), "");
  // Switched back on so that the empty prefix below can only come from paramSFQZGSYB.
  s.paramGSSYJKQY = "Y";
  s.paramSFQZGSYB = true;
  EXPECT_EQ(GetYBSectionPrefix(db(), s, 15), "");
}

TEST_P(YBRulesTest, SchemeList) {
  // The scheme is judged by its name, not by the IC_YBBRLB rows. "2, 1" accepts 铁路 though "2"
  // alone does not, so the 1 counts despite the blank before it. 省医保农合 goes with 4 (rural) and not
  // with 2, although it begins with 省医保.
  const QList<std::tuple<QString, QString, bool>> cases = {
      {"0", "省医保", false}, {"1", "新农合", true},    {"2,3", "省医保", true},  {"2,3", "新农合", false},
      {"4", "新农合", true},  {"3", "市医保", true},    {"2, 1", "铁路", true},   {"2", "铁路", false},
      {"4", "省医保农合", true}, {"2", "省医保农合", false},
  };
  for (const auto& [param, name, want] : cases) {
    s.paramYBSFFSYYTS = param;
    EXPECT_EQ(IsYBSchemeInList(s, name), want) << param.toStdString() << " " << name.toStdString();
  }
}

TEST_P(YBRulesTest, AnnualSettlement) {
  Stay(21, "C1", "普通");
  Stay(22, "N1", "普通");
  Stay(23, "C1", "普通", 3, /*stayFee*/ 1);
  // Taken from the server, since the expected dates must agree with the database's day even if the
  // test machine's clock differs.
  const QDate today = db().serverNow().date();
  const QString todayText = today.toString("yyyyMMdd");
  struct Case {
    // param holds a rule number and a date separated by a comma. Question "1" asks whether the
    // rule covers the stay, "2" asks for the settlement date.
    QString param, question;
    qint64 stay;
    QString want;
  };
  // Rule 1 covers rural, 2 city, 3 both, 0 none; stay 23 is refused under 3 because its own fee
  // category is 1. For the date, 20200101 has passed and is returned as it is, while a future
  // date, "0" and the unreadable 2020013X all give today.
  const QList<Case> cases = {
      {"1,0", "1", 22, "Y"}, {"1,0", "1", 21, "N"}, {"2,0", "1", 21, "Y"}, {"2,0", "1", 22, "N"},
      {"3,0", "1", 21, "Y"}, {"3,0", "1", 23, "N"}, {"0,0", "1", 21, "N"},
      {"1,20200101", "2", 21, "20200101"}, {"1,20991231", "2", 21, todayText}, {"1,0", "2", 21, todayText},
      {"1,2020013X", "2", 21, todayText},
  };
  for (const Case& c : cases) {
    s.paramYBNDJSLXJZRQ = c.param;
    EXPECT_EQ(GetYBAnnualSettleRule(db(), s, c.question, c.stay), c.want) << c.param.toStdString();
  }
  // The period after an annual settlement (the stay's own category "1").
  s.paramYBNDJSLXJZRQ = "1,0";
  auto settle = [&](qint64 no, const QString& date) {
    db().exec("insert into ZY_JZB000 (JZDH00, ZYID00, FBBH00, YBSM03) values (:n, 23, 3, :d)",
              {{":n", no}, {":d", date}});
  };
  EXPECT_EQ(GetYBAnnualSettleStartDate(db(), s, 23), "");  // no settlement
  // The period starts the day after the settlement, so yesterday gives today and 31 December last
  // year gives 1 January. The result is empty when that start falls in an earlier year or after
  // today, or when the date cannot be read.
  const QList<std::pair<QString, QString>> dates = {
      {today.addDays(-1).toString("yyyyMMdd"), todayText},
      {QDate(today.year() - 1, 12, 31).toString("yyyyMMdd"), QDate(today.year(), 1, 1).toString("yyyyMMdd")},
      {QDate(today.year() - 2, 12, 31).toString("yyyyMMdd"), ""},
      {todayText, ""},
      {"2026XX01", ""},
  };
  // Rows pile up on stay 23, so the newest must decide: the third case expects an empty result
  // although two usable settlements were added before it.
  qint64 no = 5000;
  for (const auto& [date, want] : dates) {
    settle(++no, date);
    EXPECT_EQ(GetYBAnnualSettleStartDate(db(), s, 23), want) << date.toStdString();
  }
  s.paramYBNDJSLXJZRQ = "0,0";
  EXPECT_EQ(GetYBAnnualSettleStartDate(db(), s, 23), "");
  s.paramYBNDJSLXJZRQ = "1,0";
  EXPECT_EQ(GetYBAnnualSettleStartDate(db(), s, 21), "");  // the stay's category is not "1"
}

TEST_P(YBRulesTest, DischargeOutcome) {
  Stay(31, "C1", "普通");
  Stay(32, "C1", "普通");
  // The outcome codes of this hospital's insurer, in place of the demo's.
  db().exec("delete from XT_ZLXG00");
  // 治愈 and code 1 are left out on purpose of these rows, so a "1" expected below is the fallback
  // and not a lookup.
  db().exec("insert into XT_ZLXG00 (DM0000, MC0000, JKBH00) values ('2', '好转', '2'), ('4', '死亡', '4')");
  // Only stay 31 gets a diagnosis; stay 32 shows what happens without one.
  db().exec("insert into BQ_BRZDXX (ID0000, ZYID00, ZDLB00, ZDM000, ZDMC00, ZLXG00) values (1, 31, '3', 'J18', '肺炎', '4')");
  struct Case {
    QString name, mode, codes;
    qint64 stay;
    QString want;
  };
  // With "N" the answer is a name, and 中途结算 gives 其他 even when 好转 is passed. With "Y" it is a
  // code: 好转 is looked up as 2, an unknown name gives 1 without trying the diagnosis, and an empty
  // name takes the diagnosis outcome, 4 for stay 31, or 1 when there is none.
  const QList<Case> cases = {
      {"", "出院结算", "N", 31, "治愈"},        {"好转", "出院结算", "N", 31, "好转"},
      {"好转", "中途结算", "N", 31, "其他"},    {"", "医保病人年度结算", "N", 31, "结转出院"},
      {"", "中途结算", "Y", 31, "7"},           {"好转", "出院结算", "Y", 31, "2"},
      {"未知", "出院结算", "Y", 31, "1"},       {"", "出院结算", "Y", 31, "4"},
      {"", "出院结算", "Y", 32, "1"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GetYBDischargeOutcome(db(), c.name, c.mode, c.codes, c.stay), c.want)
        << c.name.toStdString() << "/" << c.mode.toStdString();
  EXPECT_EQ(GetStayDischargeOutcomeCode(db(), 31), "4");
  EXPECT_EQ(GetStayDischargeOutcomeCode(db(), 32), "1");
  EXPECT_EQ(GetMainDiagnosisCode(db(), 31, 1031), "J18");
  // With stay 0 the diagnosis is found through the patient id, 1031.
  EXPECT_EQ(GetMainDiagnosisCode(db(), 0, 1031), "J18");
  EXPECT_EQ(GetMainDiagnosisCode(db(), 32, 1032), "");
}

TEST_P(YBRulesTest, SmallRules) {
  db().exec("insert into BM_TYZD00 (NBBH00, ZDMC00, BH0000, MC0000, YXBZ00) values (800001, '生育病种名称维护', 'O80', '顺产', '1')");
  // Blanks around the code are ignored, so this matches the O80 row just added.
  EXPECT_TRUE(IsSYDisease(db(), s, " O80 "));
  EXPECT_FALSE(IsSYDisease(db(), s, "J18"));
  EXPECT_FALSE(IsSYDisease(db(), s, ""));
  s.paramGSSYJKQY = "N";
  EXPECT_FALSE(IsSYDisease(db(), s, "O80"));
  s.paramYBZYHWLXZ = "N";
  // " 0 " counts as no number once trimmed. The last argument picks the text: "Y" for admission,
  // "N" for the change of fee category. The two texts differ in punctuation, an ASCII comma here
  // after 有误 and a full-width one in the other, and the comparison is exact.
  EXPECT_EQ(GetYBZYHErrorText(s, " 0 ", "Y"),
            "医保住院号取值有误,入院登记失败，请在医保管理端冲销医保住院信息后再次操作!");
  EXPECT_EQ(GetYBZYHErrorText(s, "", "N"), "医保住院号取值有误，转费别失败，请在医保管理端冲销医保住院信息后再次操作!");
  EXPECT_EQ(GetYBZYHErrorText(s, "Z1", "Y"), "");
  s.paramYBZYHWLXZ = "Y";
  EXPECT_EQ(GetYBZYHErrorText(s, "0", "Y"), "");
  EXPECT_EQ(GetYBInvoiceText(db(), "1 or 1=1", "5"), "");
  EXPECT_EQ(GetYBSendType(db(), "市医保", 1), "0");
  // The birth date is characters 7 to 14 of the 18-character number.
  EXPECT_EQ(GetYBBirthDate(db(), "330102198103150011", "45"), "19810315");
  EXPECT_EQ(GetYBDiseaseCode(db(), "J18", "0", 1), "J18");
  EXPECT_EQ(GetYBDiagnosisCode(db(), " J18 ", 1, 1), "J18");
  EXPECT_TRUE(IsValidYBCardStateName(db(), ""));
  EXPECT_TRUE(IsValidYBCardStateName(db(), "有效"));
  EXPECT_FALSE(IsValidYBCardStateName(db(), "挂失"));
}

TEST_P(YBRulesTest, PendingSettleReply) {
  const QString today = db().serverNow().date().toString("yyyyMMdd");
  // Ten days back lies outside the normal window for a discharge reply but inside the wide one.
  const QString old = db().serverNow().date().addDays(-10).toString("yyyyMMdd");
  struct Row {
    qint64 id;
    QString category, date, baby, doc;
    qint64 first, last;
    QString state;
  };
  const QList<Row> rows = {
      {1, "住院结算_住院收费_住院收费", today, "", "", 10, 20, "1"},
      {2, "住院重新结算_住院收费_住院收费冲销", today, "小明", "D9", 0, 0, "1"},
      {3, "住院结算_出院登记_出院登记", old, "", "", 0, 0, "1"},
      {4, "住院结算_住院收费_住院收费", today, "", "", 30, 40, "2"},
  };
  // An empty baby name is stored as null, which marks the mother's own record. All rows belong to
  // patient 7 with inpatient flag '1', the values the query builder below fixes.
  for (const Row& r : rows)
    db().exec("insert into BM_YBJS00 (ID0000, BRID00, MZZYBZ, CZLBMC, CZRQ00, YEXM00, YBDJH0, QSDJH0, JSDJH0, JSZT00) "
              "values (:id, 7, '1', :c, :d, :y, :doc, :f, :l, :s)",
              {{":id", r.id}, {":c", r.category}, {":d", r.date}, {":y", r.baby.isEmpty() ? QVariant() : r.baby},
               {":doc", r.doc}, {":f", r.first}, {":l", r.last}, {":s", r.state}});
  struct Case {
    const char* what;
    PendingSettleQuery q;
    bool want;
  };
  auto q = [](QString cat, QString baby, QString doc, qint64 f, qint64 l, QString wide = {}) {
    PendingSettleQuery p;
    p.category = cat;
    p.inpatientFlag = "1";
    p.patientId = 7;
    p.babyItem = baby;
    p.documentNo = doc;
    p.firstDoc = f;
    p.lastDoc = l;
    p.wideWindow = wide;
    return p;
  };
  // Rows 1 and 4 differ in document range and state, so 30 to 40 fails only because its state is
  // "2". 母亲 does not match row 2, which names a baby, and 全部 leaves the baby name open. The quoted
  // name has to be compared as plain text: spliced into the SQL, its always-true part would let
  // row 2 match.
  const QList<Case> cases = {
      {"range matches", q("住院结算_住院收费_住院收费", "全部", "", 10, 20), true},
      {"other range", q("住院结算_住院收费_住院收费", "全部", "", 10, 21), false},
      {"used reply", q("住院结算_住院收费_住院收费", "全部", "", 30, 40), false},
      {"mother's", q("住院结算_住院收费_住院收费", "母亲", "", 10, 20), true},
      {"baby by name", q("住院重新结算_住院收费_住院收费冲销", "小明", "D9", 0, 0), true},
      {"baby, other document", q("住院重新结算_住院收费_住院收费冲销", "小明", "D8", 0, 0), false},
      {"mother has no reversal", q("住院重新结算_住院收费_住院收费冲销", "母亲", "D9", 0, 0), false},
      {"hostile name", q("住院重新结算_住院收费_住院收费冲销", "x' or '1'='1", "D9", 0, 0), false},
      {"discharge too old", q("住院结算_出院登记_出院登记", "全部", "", 0, 0), false},
      {"discharge, wide window", q("住院结算_出院登记_出院登记", "全部", "", 0, 0, "Y"), true},
  };
  for (const Case& c : cases) EXPECT_EQ(FindPendingYBSettleRecord(db(), c.q), c.want) << c.what;
}

TEST_P(YBRulesTest, DefaultDiseaseCode) {
  Stay(41, "C1", "工伤");
  Stay(42, "C1", "生育");
  Stay(43, "C1", "生育", 3, 3, "R", "R");  // card equal to id
  Stay(44, "N1", "普通", 3, 3, "R2", "R2");
  Stay(45, "C1", "普通");
  // Stay 44 alone has a diagnosis, which the rural dialog must hand back as the old code and name.
  db().exec("insert into BQ_BRZDXX (ID0000, ZYID00, ZDLB00, ZDM000, ZDMC00) values (2, 44, '3', 'K35.900', '阑尾炎')");
  struct Case {
    const char* what;
    bool codes;
    QString askDelivery;   // ZY_SFCSSYFMBQBM
    QString ruralDialog;   // ZY_NHCYSFCXSRZD
    qint64 stay;
    QString code;
    bool delivery, dialog;
  };
  // Work injury and maternity each have a fixed code when codes are on. Stay 43 has its card equal
  // to its id, so with the delivery question on it asks and leaves the code empty, whereas stay 42
  // under the same settings still gets the fixed code.
  const QList<Case> cases = {
      {"work injury", true, "N", "N", 41, "000003000006", false, false},
      {"maternity", true, "N", "N", 42, "000003000007", false, false},
      {"maternity, card equal to id asks", true, "Y", "N", 43, "", true, false},
      {"maternity, card differs", true, "Y", "N", 42, "000003000007", false, false},
      {"ordinary", true, "N", "N", 45, "", false, false},
      {"no codes: maternity asks", false, "Y", "N", 43, "", true, false},
      {"no codes: nothing", false, "N", "N", 43, "", false, false},
      {"rural dialog", false, "N", "Y", 44, "", false, true},
      {"rural dialog off", false, "N", "N", 44, "", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    s.paramSFQZGSYB = c.codes;
    s.paramSFCSSYFMBQBM = c.askDelivery;
    s.paramNHCYSFCXSRZD = c.ruralDialog;
    const DefaultDiseaseDecision d = DecideYBDefaultDiseaseCode(db(), s, c.stay + 1000, c.stay);
    EXPECT_EQ(d.code, c.code);
    EXPECT_EQ(d.askDelivery, c.delivery);
    EXPECT_EQ(d.askDiagnosis, c.dialog);
    // The old code and name are compared only where the dialog is expected; for the other cases
    // nothing is asserted about them.
    if (c.dialog) {
      EXPECT_EQ(d.oldCode, "K35.900");
      EXPECT_EQ(d.oldName, "阑尾炎");
    }
  }
}

// TEST_P bodies run only once their suite is instantiated, so this line has to stay for any test
// above to execute.
HIS_INSTANTIATE_DB_TEST(YBRulesTest);

}  // namespace
}  // namespace his::insurance
