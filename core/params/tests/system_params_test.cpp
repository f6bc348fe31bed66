/*
 * Checks the way from stored parameter rows to the typed values of the session. The first half
 * needs no database: it examines the catalogue's entries and applies single texts to a copy of the
 * initial values. The second half inserts rows, commits, logs in to create the store, calls
 * LoadSystemParams and compares Params() and Session() with what the rows should give. The order
 * counts, because the store takes its rows when it is created: rows for store reads must be
 * committed before the log-in. Session, typed values, store and hooks are shared by the whole
 * process, so the cases put them back.
 */
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <functional>

#include "core/base/app_paths.h"
#include "core/base/trace_log.h"

#include "core/params/parameter_catalogue.h"
#include "core/session/session_state.h"
#include "core/params/system_params.h"
#include "schema/seed/parameter_seed.h"
#include "testing/db_fixture.h"

namespace his {
namespace {

// ---------------------------------------------------------------------------
// The catalogue itself and its conversions, without a database.

TEST(ParameterCatalogue, EveryEntryHoldsAValueOfItsType) {
  QSet<QString> seen;
  // Indexed by the group's number, so the array must be as long as the list of groups; a further
  // group needs a larger array and a count of its own below.
  int counts[5] = {};
  for (const ParamEntry& e : ParameterCatalogue()) {
    SCOPED_TRACE(e.code);
    ++counts[int(e.group)];
    // The key is the group number followed by the code. The same code may therefore stand in two
    // groups, but a second entry in one group is reported.
    EXPECT_FALSE(seen.contains(QString::number(int(e.group)) + e.code)) << "code twice in one group";
    seen.insert(QString::number(int(e.group)) + e.code);
    // Compares addresses: the lookup has to hand out the catalogue's own entry, not a copy or an
    // earlier entry with the same code.
    EXPECT_EQ(FindParameter(e.group, e.code), &e);
    // A special entry brings its own function and has no single field to write to, so its target
    // stays empty and the type check below does not apply.
    if (e.type == ParamConversion::Special) {
      EXPECT_NE(e.special, nullptr);
      EXPECT_TRUE(std::holds_alternative<std::monostate>(e.target));
      continue;
    }
    // A target is a function that returns a reference to one field of the work copy, and its type
    // must fit what the conversion writes. There is no default branch, so a new conversion needs a
    // case here or its target goes unchecked.
    switch (e.type) {
      case ParamConversion::Text: case ParamConversion::TextTrim: case ParamConversion::TextUpper: case ParamConversion::TextTrimUpper:
        EXPECT_TRUE(std::holds_alternative<QString& (*)(ParamWork&)>(e.target)); break;
      case ParamConversion::Bool: case ParamConversion::BoolTrim: case ParamConversion::BoolTrimUpper:
        EXPECT_TRUE(std::holds_alternative<bool& (*)(ParamWork&)>(e.target)); break;
      case ParamConversion::Integer: case ParamConversion::IntegerOrDefault:
        EXPECT_TRUE(std::holds_alternative<int& (*)(ParamWork&)>(e.target)); break;
      case ParamConversion::Float: case ParamConversion::FloatOrDefault:
        EXPECT_TRUE(std::holds_alternative<double& (*)(ParamWork&)>(e.target)); break;
      case ParamConversion::SmallInt:
        EXPECT_TRUE(std::holds_alternative<quint8& (*)(ParamWork&)>(e.target)); break;
      case ParamConversion::Char: case ParamConversion::CharTrim:
        EXPECT_TRUE(std::holds_alternative<char& (*)(ParamWork&)>(e.target)); break;
      case ParamConversion::Special: break;
    }
    // Store reads always fall back on their default; printers only fill blanks.
    if (e.group == ParamGroup::StoreRead) {
      EXPECT_EQ(e.rule, ParamRule::Reset);
    }
    if (e.rule == ParamRule::FillBlank) {
      EXPECT_EQ(e.group, ParamGroup::Operator);
    }
    EXPECT_FALSE(QString::fromUtf8(e.defaultValue).contains(":\\")) << "a Windows path as default";
  }
  // The totals are fixed on purpose: an entry added, lost or moved to another group shows up here,
  // and the number has to be changed together with the catalogue.
  EXPECT_EQ(counts[int(ParamGroup::Operator)], 18);
  EXPECT_EQ(counts[int(ParamGroup::FirstList)], 110);
  EXPECT_EQ(counts[int(ParamGroup::SingleRead)], 54);
  EXPECT_EQ(counts[int(ParamGroup::SecondList)], 61);
  EXPECT_EQ(counts[int(ParamGroup::StoreRead)], 37);
}

// These are the values a desk works with when no row is stored, so a changed default shows here
// first. An empty stored value can give something else than no row at all: the money format is
// "0.0" here, but an empty XT_JEQZ00 makes it "0.00".
TEST(ParameterCatalogue, ValuesBeforeTheFirstLoad) {
  const SystemParamValues v = InitialSystemParams();
  EXPECT_EQ(v.MoneyFormat, "0.0");
  EXPECT_EQ(v.ReceiptNoMode, "");
  EXPECT_EQ(v.HandInSlipMode, "N");
  EXPECT_EQ(v.LookupRowLimit, 10);
  EXPECT_EQ(v.InvoicingSystemOn, "N");
  EXPECT_DOUBLE_EQ(v.ParamFPWidth, 193.4);
  EXPECT_DOUBLE_EQ(v.ParamFPHeigh, 99.22);
  EXPECT_TRUE(v.ParamZY_SFZDXS);
  EXPECT_TRUE(v.ParamAutoMatch);
  EXPECT_FALSE(v.ParamSFHHXMMX);
  EXPECT_EQ(v.ParamFPTOP, 10);
  EXPECT_EQ(v.ParamCFZJE_SRWS, 2);
  EXPECT_EQ(v.ParamCFMXJE_CZFS, 0);
  EXPECT_EQ(v.ParamTDXMTDKS_YXQF, 'N');
  EXPECT_EQ(v.ParamPJWLYBNSY, 'Y');
  EXPECT_EQ(v.ParamEJBBCFLS, 8);
  EXPECT_EQ(v.ParamSBGSJZFYSPTS, 5);
  EXPECT_EQ(v.ParamRQDSJD, "23:59:59");
  EXPECT_EQ(v.ParamYBCXJZRQ, "20010101");
  EXPECT_EQ(v.ParamCLXMSPDJSX, "0");
  EXPECT_EQ(v.ParamDBZDJXTKZ, "R");
  EXPECT_EQ(v.ParamZYXTSFSYZLKOverride, "-1");
  EXPECT_EQ(v.ParamYJJDTOPLEFT, "-1,-1,-1,-1");
  EXPECT_DOUBLE_EQ(v.YJJReceiptTop, 10);
  EXPECT_DOUBLE_EQ(v.YJJRefundReceiptLeft, 10);
  // The layout without a stored row starts with 215. A stored empty text gives 210 instead, as the
  // layout cases further down show.
  const double layout[6] = {215, 270, 10, 10, 10, 10};
  const double got[6] = {v.RQDLayout1, v.RQDLayout2, v.RQDLayout3, v.RQDLayout4, v.RQDLayout5, v.RQDLayout6};
  for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(got[i], layout[i]) << i;
  EXPECT_TRUE(v.ParamHZYL_DATAPATH.startsWith('/'));
}

// Applies one stored value to a copy of the initial values.
SystemParamValues applied(ParamGroup group, const char* code, const QString& value) {
  ParamWork w{InitialSystemParams(), {}, {}};
  const ParamEntry* e = FindParameter(group, code);
  EXPECT_NE(e, nullptr) << code;
  if (e) ApplyParameterValue(*e, w, value);
  return w.v;
}

// The program's log lines written while `f` runs.
QStringList warningsOf(const std::function<void()>& f) {
  static QStringList* sink = nullptr;
  QStringList lines;
  sink = &lines;
  const QtMessageHandler before =
      qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) { sink->append(m); });
  f();
  // The former handler goes back in before the pointer is cleared; the other way round, a message
  // in between would be written through a null pointer.
  qInstallMessageHandler(before);
  sink = nullptr;
  return lines;
}

// A small integer that 8 bits cannot hold keeps the value it had, and says
// so on the program's log and in the workstation's trace log.
TEST(ParameterCatalogue, ASmallIntegerOutsideEightBitsIsKeptAndLeavesATraceLine) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The trace log goes below the program directory, so a temporary one keeps the test's lines
  // apart from a real log. The switch must be "Y" for the trace file checked below.
  setProgramDir(dir.path());
  const QString savedSwitch = Session().TraceLogOn;
  Session().TraceLogOn = "Y";
  const struct {
    const char* value;
    int kept;  // the value held afterwards
    bool traced;
  } cases[] = {{"300", 2, true}, {"-1", 2, true}, {"256", 2, true}, {"255", 255, false}, {" 0 ", 0, false}};
  int tracedSoFar = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    SystemParamValues v;
    const QStringList lines = warningsOf([&] { v = applied(ParamGroup::FirstList, "YF_CFMXJE_SRWS", c.value); });
    EXPECT_EQ(v.ParamCFMXJE_SRWS, c.kept);
    // Stops the test when the number of lines is wrong, because lines[0] is read below.
    ASSERT_EQ(lines.size(), c.traced ? 1 : 0) << lines.join('|').toStdString();
    if (!c.traced) continue;
    ++tracedSoFar;
    EXPECT_TRUE(lines[0].contains("YF_CFMXJE_SRWS") && lines[0].contains(QString::fromLatin1(c.value)))
        << lines[0].toStdString();
    QFile trace(QDir(TraceLogDir()).filePath("系统参数" + QDate::currentDate().toString("yyyyMMdd") + ".txt"));
    ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(trace.readAll());
    // The cases of one day write to the same file, so its count grows: after "300", "-1" and "256"
    // the code stands there three times.
    EXPECT_EQ(text.count("YF_CFMXJE_SRWS"), tracedSoFar);
    EXPECT_TRUE(text.contains(lines[0])) << text.toStdString();
  }
  Session().TraceLogOn = savedSwitch;
  setProgramDir(QString());
}

// The cases show the rule: five pieces are cut off at commas and the remaining text goes to field
// six. A piece without a comma or without a number gets its fallback, which is 270, 215, 10, 10,
// 10 and 10. For "210,270", field one takes 210, fields two to five find no further comma, and the
// rest, 270, lands in field six. With seven numbers the rest is "6,7", which is no number, so
// field six becomes 10. Empty text has a layout of its own.
TEST(ParameterCatalogue, DailyBillLayoutFields) {
  struct Case {
    const char* value;
    double layout[6];
  };
  const Case cases[] = {
      {"210,270", {210, 215, 10, 10, 10, 270}},
      {"", {210, 270, 10, 10, 10, 10}},
      {"a,b,c,d,e,f", {270, 215, 10, 10, 10, 10}},
      {"1,2,3,4,5,6", {1, 2, 3, 4, 5, 6}},
      {" 200 , 280 ,5,6,7, 8 ", {200, 280, 5, 6, 7, 8}},
      {"1,2,3,4,5,6,7", {1, 2, 3, 4, 5, 10}},
      {"250", {270, 215, 10, 10, 10, 250}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const SystemParamValues v = applied(ParamGroup::FirstList, "ZY_RQDGSCS", QString::fromUtf8(c.value));
    const double got[6] = {v.RQDLayout1, v.RQDLayout2, v.RQDLayout3, v.RQDLayout4, v.RQDLayout5, v.RQDLayout6};
    for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(got[i], c.layout[i]) << "field " << i + 1;
  }
  // Besides the six numbers the entry keeps the text itself, trimmed and in upper case.
  EXPECT_EQ(applied(ParamGroup::FirstList, "ZY_RQDGSCS", " fyqd,1 ").ParamRQDGSCS, "FYQD,1");
}

TEST(ParameterCatalogue, ConversionsBeyondTheType) {
  // The match is exact: only this one character gives one decimal. A trailing blank, an empty
  // value or another unit gives two decimals, which also differs from the initial "0.0".
  EXPECT_EQ(applied(ParamGroup::FirstList, "XT_JEQZ00", "角").MoneyFormat, "0.0");
  for (const char* other : {"元", "", "角 ", "分"})
    EXPECT_EQ(applied(ParamGroup::FirstList, "XT_JEQZ00", QString::fromUtf8(other)).MoneyFormat, "0.00") << other;

  // The top is the number before the comma and the left at most two characters after it, so "345"
  // becomes 34. Without a comma the top is 0 and the two characters are taken from the start, so
  // "567" gives 56. A top that is no number, such as "x", is 0.
  SystemParamValues v = applied(ParamGroup::SingleRead, "ZY_YJJDTOPLEFT", " 12,345 ");
  EXPECT_EQ(v.ParamYJJDTOPLEFT, "12,345");
  EXPECT_DOUBLE_EQ(v.YJJReceiptTop, 12);
  EXPECT_DOUBLE_EQ(v.YJJReceiptLeft, 34);
  v = applied(ParamGroup::SingleRead, "ZY_YJJDTOPLEFT", "567");
  EXPECT_DOUBLE_EQ(v.YJJReceiptTop, 0);
  EXPECT_DOUBLE_EQ(v.YJJReceiptLeft, 56);
  v = applied(ParamGroup::SingleRead, "ZY_YJJTKDTOPLEFT", "x,7");
  EXPECT_DOUBLE_EQ(v.YJJRefundReceiptTop, 0);
  EXPECT_DOUBLE_EQ(v.YJJRefundReceiptLeft, 7);

  // Split at the first comma only, so the second part may contain commas. Without a comma the
  // whole text is the second part and the first stays empty.
  v = applied(ParamGroup::SecondList, "ZY_FPTHBJXX", " 甲,乙,丙 ");
  EXPECT_EQ(v.FPTHBJXXFirst, "甲");
  EXPECT_EQ(v.FPTHBJXXSecond, "乙,丙");
  v = applied(ParamGroup::SecondList, "ZY_FPTHBJXX", "甲");
  EXPECT_EQ(v.FPTHBJXXFirst, "");
  EXPECT_EQ(v.FPTHBJXXSecond, "甲");

  // This kind of number falls back on its default, here 10, when the text is no number. The plain
  // integer and float conversions make the load fail instead.
  EXPECT_EQ(applied(ParamGroup::FirstList, "ZY_FPTOP", "12a").ParamFPTOP, 10);
  EXPECT_EQ(applied(ParamGroup::FirstList, "ZY_FPTOP", "12").ParamFPTOP, 12);
  EXPECT_DOUBLE_EQ(applied(ParamGroup::FirstList, "ZY_FPLEFT", "abc").ParamFPLEFT, 10);
  EXPECT_DOUBLE_EQ(applied(ParamGroup::FirstList, "ZY_FPLEFT", " 7.5 ").ParamFPLEFT, 7.5);
  // The default here is true, so false proves that the lower-case "y" was read and not accepted.
  // Blanks around the letter are removed first.
  EXPECT_FALSE(applied(ParamGroup::FirstList, "YF_AutoMatch", "y").ParamAutoMatch);
  EXPECT_TRUE(applied(ParamGroup::FirstList, "YF_AutoMatch", " Y ").ParamAutoMatch);
  // One character conversion trims before it takes the first character, the other does not: " Yes"
  // gives 'Y', while " Y" gives the blank.
  EXPECT_EQ(applied(ParamGroup::FirstList, "ZYSF_TDXMTDKS_YXQF", " Yes").ParamTDXMTDKS_YXQF, 'Y');
  EXPECT_EQ(applied(ParamGroup::FirstList, "ZY_YBJKSFJHZHDK", " Y").ParamYBJKSFJHZHDK, ' ');
  // Without a first character the built-in one stays.
  EXPECT_EQ(applied(ParamGroup::FirstList, "ZY_PJWLYBNSY", "  ").ParamPJWLYBNSY, 'Y');
}

// ---------------------------------------------------------------------------
// Loading from the database.

class SystemParamsTest : public testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (IsSkipped()) return;
    saved_ = Session();
    // A load keeps values that have no row and no reset, so without this a case would inherit what
    // an earlier one had loaded.
    ResetSystemParams();
    db().exec("delete from XT_XTCS00");
    db().exec("delete from XT_YHCS00");
    db().exec("delete from BM_YBBCLX");
    db().commit();
    loginAs(1001, "1001");
  }
  void TearDown() override {
    if (!IsSkipped()) {
      Session() = saved_;
      ResetSystemParams();
      SysParams.reset();
      // The reader is a hook shared by the process; left in place, it would answer for the cases
      // that expect the schema's function.
      SetAutoHandInTimeReader(nullptr);
    }
    DbTest::TearDown();
  }

  // Operator and hospital are set before the store is created, because the store picks its rows by
  // the login department's hospital. Only the store is filled here; the typed values change when
  // LoadSystemParams runs.
  void loginAs(int operatorId, const QString& hospitalId) {
    Session().OperatorId = operatorId;
    Session().DeptHospitalId = hospitalId;
    SysParams = std::make_unique<Tparameter>(Session().SystemCode);
  }
  // The defaults make a row that serves every hospital ("0") and the system under test ("5");
  // systems is a comma-separated list. Nothing is committed here, so the caller commits after its
  // last row.
  void param(const QString& name, const QString& value, const QString& hospital = "0", const QString& systems = "5") {
    db().exec("insert into XT_XTCS00 (NAME00, VALUE0, SYXT00, YYID00) values (:n, :v, :s, :y)",
              {{":n", name}, {":v", value}, {":s", systems}, {":y", hospital}});
  }
  void setting(int operatorId, const QString& name, const QString& value) {
    db().exec("insert into XT_YHCS00 (YGBH00, NAME00, VALUE0) values (:g, :n, :v)",
              {{":g", operatorId}, {":n", name}, {":v", value}});
  }
  // Removes the rows of this name for all hospitals and systems, and like the inserts it leaves
  // the commit to the caller.
  void drop(const QString& name) { db().exec("delete from XT_XTCS00 where NAME00 = :n", {{":n", name}}); }

  SessionState saved_;
};

// The system list is compared item by item: 5 is found in "1,5,7" but not in "15", and 999 stands
// for all systems. A hospital of "0", an empty one and a null all mean every hospital, while the
// row of 1002 stays out for a log-in at 1001.
TEST_P(SystemParamsTest, StoreServesThisSystemAndTheLoginHospital) {
  param("P_LIST", "a", "0", "1,5,7");
  param("P_FIFTEEN", "b", "0", "15");
  param("P_ALL", "c", "0", "999");
  param("P_OWN", "d", "1001");
  param("P_OTHER", "e", "1002");
  param("P_BLANKHOSP", "f", "");
  db().exec("insert into XT_XTCS00 (NAME00, VALUE0, SYXT00) values ('P_NULLHOSP', 'g', '5')");
  param("P_EMPTY", "", "0");
  param(" p_case ", " first ", "0");
  db().commit();
  Tparameter store(Session().SystemCode);
  EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('\n').toStdString();
  EXPECT_EQ(store.GetCS("P_LIST", "-"), "a");
  EXPECT_EQ(store.GetCS("P_FIFTEEN", "-"), "-");
  EXPECT_EQ(store.GetCS("P_ALL", "-"), "c");
  EXPECT_EQ(store.GetCS("P_OWN", "-"), "d");
  EXPECT_EQ(store.GetCS("P_OTHER", "-"), "-");
  EXPECT_EQ(store.GetCS("P_BLANKHOSP", "-"), "f");
  EXPECT_EQ(store.GetCS("P_NULLHOSP", "-"), "g");
  EXPECT_EQ(store.GetCS("P_EMPTY", "dflt"), "dflt");
  EXPECT_EQ(store.GetCS("  P_Case ", "-"), "first");
  EXPECT_EQ(store.GetCS("P_MISSING", "dflt"), "dflt");
}

TEST_P(SystemParamsTest, GetCsTakesTheFirstEntryOfACode) {
  param("P_TWICE", "", "0");
  param("P_TWICE", "second", "0");
  param("P_DUP", "one", "0");
  param("p_dup", "two", "0");
  db().commit();
  Tparameter store(Session().SystemCode);
  // Rows with equal codes are kept side by side and not merged, so which value counts is decided
  // by the search in GetCS alone.
  ASSERT_EQ(store.entries().size(), 4);
  // The first entry wins even when its value is empty: then the default.
  EXPECT_EQ(store.GetCS("P_TWICE", "dflt"), "dflt");
  EXPECT_EQ(store.GetCS("P_DUP", "-"), "one");
}

// The table is dropped inside the open transaction, the reload fails on it, and the rollback
// brings it back for the cases that follow. The call does not throw: the user gets one plain box
// and the old entries go on serving.
TEST_P(SystemParamsTest, FailedStoreLoadKeepsThePreviousEntries) {
  param("P_ALL", "c", "0", "999");
  db().commit();
  Tparameter store(Session().SystemCode);
  // A view over the settings table would keep it from going on PostgreSQL.
  db().exec(engine() == Engine::PostgreSQL ? "drop table XT_XTCS00 cascade" : "drop table XT_XTCS00");
  store.LoadParameter(Session().SystemCode);
  db().rollback();
  EXPECT_EQ(store.GetCS("P_ALL", "-"), "c");
  ASSERT_EQ(messages.shown.size(), 1);
  EXPECT_EQ(messages.shown[0].kind, BoxPlain);
}

// One stored value per case and where the load puts it.
struct LoadCase {
  const char* code;
  const char* value;
  std::function<QVariant(const SystemParamValues&)> read;
  QVariant expected;
};

TEST_P(SystemParamsTest, LoadsEveryGroupAndType) {
  // The blanks and lower-case letters are deliberate, as they tell the conversions apart: " 1 "
  // keeps its blanks as plain text, "y" leaves a plain switch off, and " y " turns on one that
  // trims and ignores case. For ZY_SFFSDBZBM0 the stored "x" must lose against the "Y" that is set
  // after the store reads.
  const LoadCase cases[] = {
      // first list
      {"ZY_PJHSC0", " 1 ", [](auto& v) { return QVariant(v.ReceiptNoMode); }, " 1 "},
      {"ZY_SFDYBASY", " Y ", [](auto& v) { return QVariant(v.ParamSFDYBASY); }, "Y"},
      {"ZY_SFHHXMMX", "Y", [](auto& v) { return QVariant(v.ParamSFHHXMMX); }, true},
      {"ZY_JSTKAYJJFS", "y", [](auto& v) { return QVariant(v.ParamJSTKAYJJFS); }, false},
      {"ZY_YBRYSFSYDT", " Y ", [](auto& v) { return QVariant(v.ParamYBRYSFSYDT); }, true},
      {"SF_ZHBJJE", "500.5", [](auto& v) { return QVariant(v.ParamZHBJJE); }, 500.5},
      {"ZY_XTDBQX", "30", [](auto& v) { return QVariant(v.ParamXTDBQX); }, 30},
      {"YF_CFMXJE_SRWS", " 3 ", [](auto& v) { return QVariant(int(v.ParamCFMXJE_SRWS)); }, 3},
      {"ZY_YBJKSFJHZHDK", "Y", [](auto& v) { return QVariant(QChar(v.ParamYBJKSFJHZHDK)); }, QChar('Y')},
      {"XT_JEQZ00", "角", [](auto& v) { return QVariant(v.MoneyFormat); }, "0.0"},
      {"ZY_FPTOP", "abc", [](auto& v) { return QVariant(v.ParamFPTOP); }, 10},
      {"ZY_FPLEFT", " 12.5 ", [](auto& v) { return QVariant(v.ParamFPLEFT); }, 12.5},
      {"ZY_SFFSXM", " y ", [](auto& v) { return QVariant(v.ParamSFFSXM); }, "Y"},
      {"ZY_RQDGSCS", "210,270", [](auto& v) { return QVariant(v.RQDLayout6); }, 270.0},
      {"ZY_ZYXTSFSYZLK", "2", [](auto& v) { return QVariant(v.ParamZYXTSFSYZLK); }, "2"},
      // single reads
      {"ZY_SFYDDYJ", " y ", [](auto& v) { return QVariant(v.ParamSFYDDYJ); }, true},
      {"ZY_RQDBRPXFS", " 3 ", [](auto& v) { return QVariant(v.ParamRQDBRPXFS); }, "3"},
      {"ZY_PRINTYJJPJZDY", "7", [](auto& v) { return QVariant(v.ParamPRINTYJJPJZDY); }, 7},
      {"ZY_YJJFXJZFZDXE", "200", [](auto& v) { return QVariant(v.ParamYJJFXJZFZDXE); }, 200.0},
      {"ZY_YJJDTOPLEFT", "12,345", [](auto& v) { return QVariant(v.YJJReceiptLeft); }, 34.0},
      {"ZY_HZYL_DATAPATH", "/srv/hzyl", [](auto& v) { return QVariant(v.ParamHZYL_DATAPATH); }, "/srv/hzyl"},
      // second list
      {"ZY_SFYJKTJLS", "9", [](auto& v) { return QVariant(v.ParamSFYJKTJLS); }, 9},
      {"ZY_NHBRSFFSCYDJRQ", "q", [](auto& v) { return QVariant(v.ParamNHBRSFFSCYDJRQ); }, "Q"},
      {"ZY_FPTHBJXX", "甲,乙", [](auto& v) { return QVariant(v.FPTHBJXXSecond); }, "乙"},
      {"ZY_BASY_LEFTPAGE", "12.5", [](auto& v) { return QVariant(v.ParamBASY_LEFTPAGE); }, 12.5},
      {"SF_TJKSSJ", "07:30:00", [](auto& v) { return QVariant(v.ParamTJKSSJ); }, "07:30:00"},
      // store reads (with the two values fixed after them)
      {"ZY_SFQYPOSJK", "Y", [](auto& v) { return QVariant(v.ParamSFQYPOSJK); }, "Y"},
      {"ZY_YBDBZJSJK", "m", [](auto& v) { return QVariant(v.ParamYBDBZJSJK); }, "M"},
      {"ZY_DBZZFBRJKQY", "Y", [](auto& v) { return QVariant(v.ParamDBZZFBRJKQY); }, "Y"},
      {"ZY_SFFSDBZBM0", "x", [](auto& v) { return QVariant(v.ParamSFFSDBZBM0); }, "Y"},
      {"ZY_CYJSYHKTC", "Y,3", [](auto& v) { return QVariant(v.ParamCYJSYHKTC); }, "Y,3"},
  };
  for (const LoadCase& c : cases) param(c.code, QString::fromUtf8(c.value));
  db().exec("insert into IC_YBBRLB (YBLB00, YBMC00) values ('Z', '铁路医保')");
  // The two digits at the end of the name are the index of the key: YBYL01 fills entry 1 of the
  // amount keys and YBSM08 entry 8 of the text keys. The row YBSM09 must not make the load fail.
  db().exec("insert into BM_YBBCLX (YBYLZD, YBBL00) values ('YBYL01', 'TCZF')");
  db().exec("insert into BM_YBBCLX (YBYLZD, YBBL00) values ('YBYL49', 'LAST')");
  db().exec("insert into BM_YBBCLX (YBYLZD, YBBL00) values ('YBSM08', 'JSLSH')");
  db().exec("insert into BM_YBBCLX (YBYLZD, YBBL00) values ('YBSM09', 'IGNORED')");
  db().commit();
  Session().SiteId = "1001";
  // Answers for hospital 1001 only, so the expected "16:00:00" also shows that the load passed
  // that id on. The lambda captures nothing, as the hook is a plain function pointer.
  SetAutoHandInTimeReader([](const QString& hospital) { return hospital == "1001" ? QString("16:00:00") : QString(); });
  // Logs in again because the store made in SetUp was filled while the table was still empty.
  loginAs(1001, "1001");

  LoadSystemParams();

  const SystemParamValues& v = Params();
  for (const LoadCase& c : cases) EXPECT_EQ(c.read(v), c.expected) << c.code << " = '" << c.value << "'";
  EXPECT_TRUE(v.HasRailwayYB);
  EXPECT_EQ(v.YBExtraAmountKeys[1], "TCZF");
  EXPECT_EQ(v.YBExtraAmountKeys[49], "LAST");
  EXPECT_EQ(v.YBExtraTextKeys[8], "JSLSH");
  EXPECT_EQ(v.AutoHandInTime, "16:00:00");
  EXPECT_EQ(v.SiteIdCopy, "1001");
  // The refund receipt copies the deposit receipt's position when it has none.
  EXPECT_DOUBLE_EQ(v.YJJRefundReceiptTop, 12);
  EXPECT_DOUBLE_EQ(v.YJJRefundReceiptLeft, 34);
}

// Every code of the catalogue reaches its own value: each gets a value of
// its type that no other code and no default has.
TEST_P(SystemParamsTest, EveryCodeReachesItsOwnValue) {
  // Fixed after the store reads, or replaced by another code: tested on their own.
  const QSet<QString> fixedLater = {"ZY_DBZZFBRJKQY", "ZY_SFFSDBZBM0", "XT_ZYXTSFSYZLK"};
  struct Stored {
    const ParamEntry* entry;
    QVariant expected;
  };
  std::vector<Stored> stored;
  int i = 0;
  for (const ParamEntry& e : ParameterCatalogue()) {
    // Counted before the skip, so the number is the entry's position in the catalogue and does not
    // depend on which entries are left out.
    ++i;
    if (e.type == ParamConversion::Special || fixedLater.contains(e.code)) continue;
    // A switch has only two values, so it is given the opposite of its default; otherwise an entry
    // that never arrived would look correct.
    const bool defaultTrue = QByteArray(e.defaultValue) == "true";
    // The store holds its values trimmed.
    const QString text = e.group == ParamGroup::StoreRead ? QString("v%1").arg(i) : QString(" v%1 ").arg(i);
    QString value;
    QVariant expected;
    // The values stay within what each type can hold. A small integer lies between 100 and 249,
    // for instance 150 for entry 200, and so fits eight bits. The quarter in the floats is exact
    // in binary, which allows a plain comparison after the way through text.
    switch (e.type) {
      case ParamConversion::Text: value = text; expected = value; break;
      case ParamConversion::TextTrim: value = text; expected = value.trimmed(); break;
      case ParamConversion::TextUpper: value = text; expected = value.toUpper(); break;
      case ParamConversion::TextTrimUpper: value = text; expected = value.trimmed().toUpper(); break;
      case ParamConversion::Bool: value = defaultTrue ? "N" : "Y"; expected = !defaultTrue; break;
      case ParamConversion::BoolTrim: value = defaultTrue ? " N " : " Y "; expected = !defaultTrue; break;
      case ParamConversion::BoolTrimUpper: value = defaultTrue ? " n " : " y "; expected = !defaultTrue; break;
      case ParamConversion::Integer: case ParamConversion::IntegerOrDefault: value = QString::number(1000 + i); expected = 1000 + i; break;
      case ParamConversion::Float: case ParamConversion::FloatOrDefault: value = QString::number(i + 0.25); expected = i + 0.25; break;
      case ParamConversion::SmallInt: value = QString::number(100 + i % 150); expected = 100 + i % 150; break;
      case ParamConversion::Char: case ParamConversion::CharTrim: value = "Q"; expected = QChar('Q'); break;
      case ParamConversion::Special: break;
    }
    if (e.group == ParamGroup::Operator) setting(1001, e.code, value);
    else param(e.code, value);
    stored.push_back({&e, expected});
  }
  db().commit();
  // Printers are only filled when blank, so a name left from before would keep the stored one out.
  Session().InvoicePrinter.clear();
  Session().OtherPrinter.clear();
  loginAs(1001, "1001");
  LoadSystemParams();

  // The targets work on a ParamWork, so one is put together again from the loaded values and the
  // two printers that the session holds.
  ParamWork w{Params(), Session().InvoicePrinter, Session().OtherPrinter};
  for (const Stored& s : stored) {
    const ParamEntry& e = *s.entry;
    QVariant got;
    // Tries the field types one after another. Small integers and characters are converted to int
    // and QChar, the types in which the expected values were stored.
    if (auto f = std::get_if<QString& (*)(ParamWork&)>(&e.target)) got = (*f)(w);
    else if (auto f = std::get_if<bool& (*)(ParamWork&)>(&e.target)) got = (*f)(w);
    else if (auto f = std::get_if<int& (*)(ParamWork&)>(&e.target)) got = (*f)(w);
    else if (auto f = std::get_if<double& (*)(ParamWork&)>(&e.target)) got = (*f)(w);
    else if (auto f = std::get_if<quint8& (*)(ParamWork&)>(&e.target)) got = int((*f)(w));
    else if (auto f = std::get_if<char& (*)(ParamWork&)>(&e.target)) got = QChar((*f)(w));
    EXPECT_EQ(got, s.expected) << e.code << " held in " << e.holder << ": " << got.toString().toStdString();
  }
  // Makes sure that the loop did not pass over more than the eight entries meant to be left out,
  // which would let the test succeed with less checked.
  EXPECT_EQ(stored.size(), ParameterCatalogue().size() - 8);
}

// Ties the seeded rows to what the session gets from them. The row limit and the invoice printer
// are operator settings, so the log-in must use the operator the seed writes them for, and the
// printer must be blank beforehand.
TEST_P(SystemParamsTest, DemoHospitalParametersLoad) {
  schema::seedParameters(db());
  db().commit();
  Session().InvoicePrinter.clear();
  loginAs(1001, "1001");
  LoadSystemParams();
  const SystemParamValues& v = Params();
  EXPECT_EQ(v.MoneyFormat, "0.00");
  EXPECT_EQ(v.ReceiptNoMode, "1");
  EXPECT_EQ(v.ParamXTDBQX, 30);
  EXPECT_DOUBLE_EQ(v.RQDLayout2, 297);
  EXPECT_DOUBLE_EQ(v.YJJReceiptTop, 8);
  EXPECT_DOUBLE_EQ(v.YJJRefundReceiptLeft, 12);
  EXPECT_EQ(v.ParamSFQYPOSJK, "Y");
  EXPECT_EQ(v.ParamCYJSYHKTC, "Y,3");
  EXPECT_EQ(v.LookupRowLimit, 20);
  EXPECT_EQ(Session().InvoicePrinter, "EPSON_LQ-630K");
  EXPECT_EQ(v.YBExtraAmountKeys[2], "DEBZ");
  EXPECT_EQ(v.YBExtraTextKeys[1], "JSLSH");
}

TEST_P(SystemParamsTest, EmptyTablesGiveEveryDefault) {
  LoadSystemParams();
  // Compares the whole set, so a field that changes without any row is noticed too. Two values do
  // not come from the catalogue: the cut-off used when the hospital has none configured, and the
  // copy of the session's site.
  SystemParamValues expected = InitialSystemParams();
  expected.AutoHandInTime = "17:30:00";
  expected.SiteIdCopy = Session().SiteId;
  EXPECT_TRUE(Params() == expected);
  EXPECT_FALSE(Params().HasRailwayYB);
}

// Here the rows exist but hold nothing, which is not the same as having no row. The layout shows
// it: the empty text gives 210 for field one, where no row would leave 215. Blanks for an integer
// count as not configured and do not stop the load, unlike "3x".
TEST_P(SystemParamsTest, EmptyValues) {
  param("ZY_PJHSC0", "");            // text: empty
  param("ZY_XTDBQX", "  ");          // integer: not configured, keeps 0
  param("ZY_SBGSJZFYSPTS", "");      // integer of a single read with a reset: 5
  param("ZY_PJWLYBNSY", "");         // character: the built-in one
  param("ZY_BRCYFPDYLX", "");        // store read: its default
  param("ZY_RQDGSCS", "");           // layout: the empty layout
  db().commit();
  loginAs(1001, "1001");
  LoadSystemParams();
  const SystemParamValues& v = Params();
  EXPECT_EQ(v.ReceiptNoMode, "");
  EXPECT_EQ(v.ParamXTDBQX, 0);
  EXPECT_EQ(v.ParamSBGSJZFYSPTS, 5);
  EXPECT_EQ(v.ParamPJWLYBNSY, 'Y');
  EXPECT_EQ(v.ParamBRCYFPDYLX, "Y");
  EXPECT_DOUBLE_EQ(v.RQDLayout1, 210);
  EXPECT_DOUBLE_EQ(v.RQDLayout2, 270);
}

// Carried over means that a value without a row keeps what the previous log-in had loaded; reset
// means that it returns to its default before the rows are read. Which one applies is set by the
// rule of the catalogue entry.
TEST_P(SystemParamsTest, ResetAndCarryOverAcrossLoginsOfTwoHospitals) {
  param("ZY_EJBBCFLS", "12");            // first list, carried over
  param("SF_SFCFFP", "Y");               // first list, reset before each load
  param("ZY_PRINTYJJPJZDY", "7");        // single read, carried over
  param("ZY_SBGSJZFYSPTS", "9");         // single read, reset
  param("ZY_SFQYPOSJK", "Y", "1001");    // store read of hospital 1001 only
  param("ZY_XTDBQX", "60", "0");         // one row per hospital and one for all
  param("ZY_XTDBQX", "30", "1001");
  // The hospital's own row wins over the row for all, wherever it stands: for ZY_YJJJKZGXE the row
  // of 1002 was inserted first and that of 1001 last, yet they get 1000 and 3000, never the 2000.
  param("ZY_XTDBQX", "45", "1002");
  param("ZY_YJJJKZGXE", "1000", "1002");  // single read: the own row first
  param("ZY_YJJJKZGXE", "2000", "0");
  param("ZY_YJJJKZGXE", "3000", "1001");
  setting(1001, "QYKPXT", "Y");
  db().commit();

  loginAs(1001, "1001");
  LoadSystemParams();
  EXPECT_EQ(Params().ParamEJBBCFLS, 12);
  EXPECT_EQ(Params().ParamSFCFFP, "Y");
  EXPECT_EQ(Params().ParamPRINTYJJPJZDY, 7);
  EXPECT_EQ(Params().ParamSBGSJZFYSPTS, 9);
  EXPECT_EQ(Params().ParamSFQYPOSJK, "Y");
  EXPECT_EQ(Params().ParamXTDBQX, 30);
  EXPECT_DOUBLE_EQ(Params().ParamYJJJKZGXE, 3000);
  EXPECT_EQ(Params().InvoicingSystemOn, "Y");

  // With the rows gone, the second load shows the difference: 12 and 7 stay from the first log-in,
  // while "Y" and 9 fall back to "N" and 5.
  for (const char* code : {"ZY_EJBBCFLS", "SF_SFCFFP", "ZY_PRINTYJJPJZDY", "ZY_SBGSJZFYSPTS"}) drop(code);
  db().commit();
  // Operator 0 has no settings, so the invoicing switch of operator 1001 must not remain. The new
  // store also leaves out the ZY_SFQYPOSJK row, which belongs to hospital 1001.
  loginAs(0, "1002");
  LoadSystemParams();
  EXPECT_EQ(Params().ParamEJBBCFLS, 12);
  EXPECT_EQ(Params().ParamSFCFFP, "N");
  EXPECT_EQ(Params().ParamPRINTYJJPJZDY, 7);
  EXPECT_EQ(Params().ParamSBGSJZFYSPTS, 5);
  EXPECT_EQ(Params().ParamSFQYPOSJK, "N");
  EXPECT_EQ(Params().ParamXTDBQX, 45);
  EXPECT_DOUBLE_EQ(Params().ParamYJJJKZGXE, 1000);
  EXPECT_EQ(Params().InvoicingSystemOn, "N");
}

// Settings belong to one operator and their codes are compared exactly, unlike the codes in GetCS:
// "rtnrum" with 99 is ignored, and " 20 " is trimmed and used.
TEST_P(SystemParamsTest, OperatorSettings) {
  setting(1001, "RTNRUM", " 20 ");
  setting(1001, "FZSRF0", "拼音码");
  setting(1001, "rtnrum", "99");                  // codes are matched exactly
  setting(1001, "SF_FPPrinterM", "FROM_SETTINGS");
  setting(1001, "SF_QTPrinterM", "OTHER_P");
  setting(1001, "ZY_QDPRINTER", "DAILY_P");
  setting(1002, "ZYJKD0", "Y");                   // another operator's
  db().commit();
  // A printer that the session already has wins over the stored one. Two blanks count as no
  // printer, so the other one is filled from the settings.
  Session().InvoicePrinter = "FROM_LOGIN_INI";
  Session().OtherPrinter = "  ";
  loginAs(1001, "1001");
  LoadSystemParams();
  EXPECT_EQ(Params().LookupRowLimit, 20);
  EXPECT_EQ(Params().LookupCodeKindText, "拼音码");
  EXPECT_EQ(Params().HandInSlipMode, "N");
  EXPECT_EQ(Session().InvoicePrinter, "FROM_LOGIN_INI");
  EXPECT_EQ(Session().OtherPrinter, "OTHER_P");
  EXPECT_EQ(Params().DailyBillPrinter, "DAILY_P");

  // A printer filled once is not blank at the next load.
  db().exec("update XT_YHCS00 set VALUE0 = 'DAILY_2' where NAME00 = 'ZY_QDPRINTER'");
  db().commit();
  LoadSystemParams();
  EXPECT_EQ(Params().DailyBillPrinter, "DAILY_P");
}

// Takes number parameters from the operator settings, both lists and the single reads, since a
// failure at any of these stages must leave the session as it was. For the small integer, "3x"
// stops the load, whereas a number that is merely out of range does not.
TEST_P(SystemParamsTest, BadNumberNamesTheParameterAndKeepsThePreviousSet) {
  struct Bad {
    bool operatorSetting;
    const char* code;
    const char* value;
  };
  const Bad bads[] = {
      {true, "RTNRUM", "abc"},
      {false, "ZY_XTDBQX", "3x"},
      {false, "SF_ZHBJJE", "abc"},
      {false, "YF_CFMXJE_SRWS", "3x"},
      {false, "ZY_SBGSJZFYSPTS", "5天"},
      {false, "ZY_SFYJKTJLS", "x"},
  };
  param("ZY_EJBBCFLS", "12");
  param("XT_JEQZ00", "分");
  db().commit();
  Session().OtherPrinter.clear();
  loginAs(1001, "1001");
  LoadSystemParams();
  // A copy, not a reference, so it still holds the earlier values after the loads below.
  const SystemParamValues good = Params();

  // Values before the bad one in the order change in the database, and the
  // operator's printer setting would fill the blank printer.
  db().exec("update XT_XTCS00 set VALUE0 = '20' where NAME00 = 'ZY_EJBBCFLS'");
  db().exec("update XT_XTCS00 set VALUE0 = '角' where NAME00 = 'XT_JEQZ00'");
  setting(1001, "SF_QTPrinterM", "OTHER_P");
  db().commit();
  for (const Bad& b : bads) {
    SCOPED_TRACE(b.code);
    if (b.operatorSetting) setting(1001, b.code, QString::fromUtf8(b.value));
    else param(b.code, QString::fromUtf8(b.value));
    db().commit();
    try {
      LoadSystemParams();
      ADD_FAILURE() << "the load succeeded";
    } catch (const ParameterLoadError& e) {
      EXPECT_EQ(e.code(), b.code);
      EXPECT_TRUE(e.text().contains(b.code)) << e.text().toStdString();
      EXPECT_TRUE(e.text().contains(QString::fromUtf8(b.value))) << e.text().toStdString();
    }
    EXPECT_TRUE(Params() == good);
    // The printers live in the session and not in Params(), so they need a check of their own:
    // they too must be written only after the whole load has succeeded.
    EXPECT_EQ(Session().OtherPrinter, "");
    // The bad row goes before the next case adds its own, or the load could stop at the old one
    // and name the wrong code.
    db().exec(b.operatorSetting ? "delete from XT_YHCS00 where NAME00 = :n" : "delete from XT_XTCS00 where NAME00 = :n",
              {{":n", b.code}});
    db().commit();
  }
  // Without a bad row the same load takes up the waiting changes, which shows that only the bad
  // value had held them back.
  LoadSystemParams();
  EXPECT_EQ(Params().ParamEJBBCFLS, 20);
  EXPECT_EQ(Params().MoneyFormat, "0.0");
  EXPECT_EQ(Session().OtherPrinter, "OTHER_P");
}

// A small integer outside 0 to 255 cannot be held: it is ignored, and the
// rest of the set still loads, so the operator can log in.
TEST_P(SystemParamsTest, SmallIntegerOutOfRangeKeepsItsValueAndTheLoadGoesOn) {
  // Loads 3 first, because a load starts from the values in use: the number that does not fit must
  // leave this 3, not the initial 2.
  param("YF_CFMXJE_SRWS", "3");
  db().commit();
  loginAs(1001, "1001");
  LoadSystemParams();
  ASSERT_EQ(Params().ParamCFMXJE_SRWS, 3);
  for (const char* value : {"300", "-1", "256"}) {
    SCOPED_TRACE(value);
    db().exec("update XT_XTCS00 set VALUE0 = :v where NAME00 = 'YF_CFMXJE_SRWS'", {{":v", QString(value)}});
    // A second parameter with a good value shows that the load went on after it had ignored the
    // first.
    param("ZY_EJBBCFLS", "17");
    db().commit();
    EXPECT_NO_THROW(LoadSystemParams());
    EXPECT_EQ(Params().ParamCFMXJE_SRWS, 3);
    EXPECT_EQ(Params().ParamEJBBCFLS, 17);
    db().exec("delete from XT_XTCS00 where NAME00 = 'ZY_EJBBCFLS'");
    db().commit();
  }
}

// The update to 20 is waiting when the load reaches the dropped table, so the 12 at the end proves
// that nothing was taken over. For a failed query the error carries the table's name where it
// otherwise has the parameter's code.
TEST_P(SystemParamsTest, DatabaseFailureNamesTheTableAndKeepsThePreviousSet) {
  param("ZY_EJBBCFLS", "12");
  db().commit();
  LoadSystemParams();
  db().exec("update XT_XTCS00 set VALUE0 = '20' where NAME00 = 'ZY_EJBBCFLS'");
  db().exec("drop table BM_YBBCLX");
  try {
    LoadSystemParams();
    ADD_FAILURE() << "the load succeeded";
  } catch (const ParameterLoadError& e) {
    EXPECT_EQ(e.code(), "BM_YBBCLX");
  }
  // Undoes the drop and the update together, as neither was committed, so the next case finds its
  // table again.
  db().rollback();
  EXPECT_EQ(Params().ParamEJBBCFLS, 12);
}

// Without a log-in there is no store to read from. The load then throws instead of filling in
// defaults, and the initial values stay as they were.
TEST_P(SystemParamsTest, LoadWithoutAStoreIsRefused) {
  SysParams.reset();
  EXPECT_THROW(LoadSystemParams(), ParameterLoadError);
  EXPECT_TRUE(Params() == InitialSystemParams());
}

// Runs the TEST_P cases of the fixture; the ParameterCatalogue cases above are plain tests and do
// not depend on it.
HIS_INSTANTIATE_DB_TEST(SystemParamsTest);

}  // namespace
}  // namespace his
