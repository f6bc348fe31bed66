// The settlement query, its taken-back flags and item panel, the insured
// person's statement, and the insured list with its reimbursement
// confirmation, on settlements seeded over the demo hospital.
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTimeEdit>
#include <gtest/gtest.h>
#include <thread>

#include "charges/list_grid.h"
#include "core/db/transaction_guard.h"
#include "core/session/session_state.h"
#include "core/widgets/input_controls.h"
#include "core/widgets/lookup_edit.h"
#include "printing/layout_form.h"
#include "printing/rp_preview_form.h"
#include "settlement/insured_list_form.h"
#include "settlement/insured_statement.h"
#include "settlement/settle_query_form.h"
#include "settlement/settle_query_service.h"
#include "testing/db_fixture.h"
#include "testing/test_paths.h"
#include "testing/workstations.h"

namespace his::settlement {
namespace {

constexpr int kOwn = 1001;    // 王收费, the demo cashier
constexpr int kOther = 9002;  // O'Neil, another cashier

// Filled by position in the tests, so the order of the fields is part of their meaning: inserting
// one in the middle would shift the values of existing calls. Fields left out give a self-pay
// settlement of 100.00 by the demo cashier.
struct Settled {
  // The other keys are derived from this number: settlement 2 gets patient 600002, stay 700002 and
  // paper 800002. Numbers must differ within a test.
  qint64 no;
  QString inpatientNo;
  QString name;
  int fee = 1;
  QString centre = QStringLiteral("0");
  QString patientClass = QStringLiteral("0");
  QString day = QStringLiteral("20261210");
  QString time = QStringLiteral("10:00:00");
  int cashier = kOwn;
  QString serial;
  // Whole cents. What the patient did not pay goes to the fund, so 30000 and 5000 store a total of
  // 300.00, 50.00 self-paid and 250.00 from the fund.
  std::int64_t totalCents = 10000, selfPaidCents = 10000;
  QString flag = QStringLiteral("0");
  qint64 patient = 0;  // 0: one of its own
  qint64 replaced = 0;
};

class SettleQueryTest : public testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    testing::ensureApplication();
    // The name contains a quote on purpose, doubled here for SQL, so the cashier filter and lookup
    // are tried with one.
    db().exec("insert into BM_YGBM00 (YGBH00, XKH000, XM0000, BMBH00, CZBZ00) values (9002, 'K9002', 'O''Neil', 101, '1')");
    // Class 11 gets a name of its own while the centre's other classes take the name 市医保. The
    // suffix tests depend on both: a class with its own name is added to the title, one named like
    // its centre is not repeated.
    db().exec("update BM_YBBRLB set FBBH00 = 3, BRLBMC = case YBBRLB when '11' then '市医保在职' else '市医保' end "
              "where YBZXLB = '01'");
    db().commit();
    // The windows take the operator from the session, so this decides whose settlements count as
    // one's own.
    Session().OperatorId = kOwn;
    Session().OperatorName = QStringLiteral("王收费");
    Session().HospitalName = QStringLiteral("演示市第一人民医院");
    Session().HospitalShortName = QStringLiteral("市一院");
  }

  // Writes the rows a settlement needs to show up in the listings: patient, stay, settlement and
  // invoice paper, committed together at the end. A new stay is inserted on each call, so a second
  // settlement of the same stay has to be written by hand.
  void seed(const Settled& s) {
    const qint64 patient = s.patient ? s.patient : 600000 + s.no;
    const qint64 stay = 700000 + s.no;
    // Several settlements may name the same patient, as the statement test does, so the patient is
    // inserted the first time only.
    if (db().scalar("select count(*) from BM_BRXXB0 where BRID00 = :b", {{":b", patient}}).toInt() == 0)
      db().exec("insert into BM_BRXXB0 (BRID00, BRXM00, BRZJBH, BRZTQK, YBKH00) values (:b, :n, '110101199001011234', "
                "'在职', 'K1')",
                {{":b", patient}, {":n", s.name}});
    // Every stay gets the same dates, 1 to 5 December 2026, whatever day it is settled on. Tests
    // that tell years or days apart therefore do so by the settlement date.
    db().exec("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, XM0000, XB0000, FBBH00, YBLB00, YBBRLB, RYRQ00, RYSJ00, "
              "CYRQ00, CYDJRQ, CYXJ00, BRZT00, DQBQ00, RYCWH0, SZYSXM) values (:z, :b, :zyh, :n, '女', :fb, :yb, :lb, "
              "'20261201', '09:00:00', '20261205', '20261205', '好转出院', '4', 301, 'NK01', '李医生')",
              {{":z", stay}, {":b", patient}, {":zyh", s.inpatientNo}, {":n", s.name}, {":fb", s.fee},
               {":yb", s.centre}, {":lb", s.patientClass}});
    const qint64 paper = 800000 + s.no;
    // The cashier's name is looked up from the number, so the employee has to exist already;
    // O'Neil is added in SetUp. The fixed 1.5 and 2.25 return as 3.75 in the statement test.
    db().exec("insert into ZY_JZB000 (JZDH00, ZYID00, BRID00, ZYH000, XM0000, XB0000, FBBH00, YBLB00, HJJE00, ZFJE00, "
              "TCJJZF, JZJE00, FYBFY0, SYBXZF, GWYBZ0, YBYL01, YBYL03, PJH000, JZRQ00, JZSJ00, JZY000, JZYXM0, FPHSBZ, "
              "CXJZDH, YBDJH0) values (:n, :z, :b, :zyh, :xm, '女', :fb, :yb, :hj, :zf, :tc, 0, 0, 0, 0, 1.5, 2.25, :pj, "
              ":rq, :sj, :czy, (select XM0000 from BM_YGBM00 where YGBH00 = :czy), :hs, :cx, 'YB1')",
              {{":n", s.no}, {":z", stay}, {":b", patient}, {":zyh", s.inpatientNo}, {":xm", s.name}, {":fb", s.fee},
               {":yb", s.centre}, {":hj", Money::fromCents(s.totalCents).toVariant()},
               {":zf", Money::fromCents(s.selfPaidCents).toVariant()},
               {":tc", Money::fromCents(s.totalCents - s.selfPaidCents).toVariant()}, {":pj", paper}, {":rq", s.day},
               {":sj", s.time}, {":czy", s.cashier}, {":hs", s.flag}, {":cx", s.replaced}});
    db().exec("insert into ZY_PJSYQK (PJH000, PLBH00, PJXH00, PJZT00, JZDH00, ZYID00, BRID00) "
              "values (:pj, 3, :xh, '0', :n, :z, :b)",
              {{":pj", paper}, {":xh", s.serial}, {":n", s.no}, {":z", stay}, {":b", patient}});
    db().commit();
  }

  // Items are independent of the settlement's own totals. Nothing here makes them add up, so a
  // test that compares the two has to seed matching amounts.
  void item(qint64 settlement, const QString& code, const QString& name, std::int64_t cents, std::int64_t selfCents) {
    db().exec("insert into ZY_JZMX00 (JZDH00, XMBH00, XMMC00, XMJE00, ZFJE00) values (:n, :bh, :mc, :je, :zf)",
              {{":n", settlement}, {":bh", code}, {":mc", name}, {":je", Money::fromCents(cents).toVariant()},
               {":zf", Money::fromCents(selfCents).toVariant()}});
    db().commit();
  }

  // The inpatient numbers a listing gives, in order.
  QStringList numbers(const ListingSql& s) {
    const GridRowSet rows = LoadListing(db(), s.sql, s.binds);
    QStringList out;
    const int f = rows.fieldIndex("ZYH000");
    for (int r = 0; r < rows.rowCount(); ++r) out << rows.text(r, f);
    return out;
  }

  QString flagOf(qint64 settlement) {
    return db().scalar("select FPHSBZ from ZY_JZB000 where JZDH00 = :n", {{":n", settlement}}).toString();
  }

  // The four differ so that each filter picks its own set: Q1 is self-pay, Q2 and Q3 share a
  // centre but not a class or cashier, and Q4 falls on the next day. The times 08:00, 12:00 and
  // 16:00 let a window single out Q2.
  void seedFour() {
    seed({1, "Q1", "甲", 1, "0", "0", "20261210", "08:00:00", kOwn, "00001001"});
    seed({2, "Q2", "乙", 3, "01", "11", "20261210", "12:00:00", kOwn, "00001002", 30000, 5000});
    seed({3, "Q3", "丙", 3, "01", "0", "20261210", "16:00:00", kOther, "00001003", 20000, 4000});
    seed({4, "Q4", "丁", 2, "0", "0", "20261211", "09:00:00", kOther, "00001004"});
  }

  // Covers 10 December 2026, so Q4 of the 11th stays outside unless a test changes the dates.
  static SettleQueryFilter day(const QString& from = "00:00:00", const QString& to = "23:59:59") {
    SettleQueryFilter f;
    f.fromDate = f.toDate = QDate(2026, 12, 10);
    f.fromTime = QTime::fromString(from, "HH:mm:ss");
    f.toTime = QTime::fromString(to, "HH:mm:ss");
    return f;
  }
};

// One row per settlement with the columns the windows show, each by its rule.
TEST_P(SettleQueryTest, TheViewShowsEachSettlementWithItsColumns) {
  // The items add up to the settlement: 100 + 120 + 80 = 300 in total and 0 + 30 + 20 = 50
  // self-paid, so the amounts below can be checked against both.
  seed({1, "Q1", "甲", 3, "01", "11", "20261210", "08:30:00", kOwn, "00001001", 30000, 5000});
  item(1, "01", "床位费", 10000, 0);
  item(1, "02", "西药费", 12000, 3000);
  item(1, "03", "检查费", 8000, 2000);
  QSqlQuery q = db().select("select PJXH00, CZYXM0, JZRQSJ, YBMC00, ZYTS00, JCHJJE, YPHJJE, NLHJJE, BCHJJE, FPHSBZ, "
                            "SZYSMC, CYZDMC, DQBQMC, YBBRLB, YBKH00 from VW_ZY_ZYJSCX where JZDH00 = 1");
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toString(), "00001001");
  EXPECT_EQ(q.value(1).toString(), "王收费");
  EXPECT_EQ(q.value(2).toString(), "2026-12-10 08:30:00");
  EXPECT_EQ(q.value(3).toString(), "市医保");
  // From 1 to 5 December counts as 4 days; the day of leaving is not added.
  EXPECT_EQ(q.value(4).toInt(), 4);
  // The amounts come from the items: 80.00 is the 检查费 line, 120.00 the 西药费 line, 300.00 the sum of
  // the three, and 250.00 that sum less the 50.00 self-paid.
  EXPECT_EQ(Money::fromVariant(q.value(5)).toString(2), "80.00");
  EXPECT_EQ(Money::fromVariant(q.value(6)).toString(2), "120.00");
  EXPECT_EQ(Money::fromVariant(q.value(7)).toString(2), "300.00");
  EXPECT_EQ(Money::fromVariant(q.value(8)).toString(2), "250.00");
  EXPECT_EQ(q.value(9).toString(), "0");
  EXPECT_EQ(q.value(10).toString(), "李医生");
  EXPECT_EQ(q.value(12).toString(), "内科病区");
  EXPECT_EQ(q.value(13).toString(), "11");
  EXPECT_EQ(q.value(14).toString(), "K1");
  // The cashier lookup lists the active employees by name.
  EXPECT_EQ(db().scalar("select XKH000 from VW_SF_YGBM00 where ZWXM00 = 'O''Neil'").toString(), "K9002");
}

// Each filter bound, with the title suffix it gives.
TEST_P(SettleQueryTest, TheQueryFiltersByEachBoxAndNamesItInTheSuffix) {
  seedFour();
  // The rows show how the suffix is built. A cashier's name is trimmed and comes first, the centre
  // takes the place of the category, and each of the later parts is preceded by two spaces. Text
  // with quotes is compared as a name, so it finds nobody instead of changing the condition.
  struct Case {
    const char* what;
    std::function<void(SettleQueryFilter&)> set;
    QStringList rows;
    QString suffix;
  };
  const Case cases[] = {
      {"default boxes", [](SettleQueryFilter&) {}, {"Q1", "Q2", "Q3"}, ""},
      {"a cashier with a quote", [](SettleQueryFilter& f) { f.cashier = " O'Neil "; }, {"Q3"}, "O'Neil"},
      {"a quote that is no name", [](SettleQueryFilter& f) { f.cashier = "' or '1'='1"; }, {}, "' or '1'='1"},
      {"self-pay", [](SettleQueryFilter& f) { f.category = "1"; f.categoryName = "自费"; }, {"Q1"}, "  自费"},
      {"another category",
       [](SettleQueryFilter& f) { f.category = "3"; f.categoryName = "医保"; }, {"Q2", "Q3"}, "  医保"},
      {"a centre",
       [](SettleQueryFilter& f) {
         f.category = "3"; f.categoryName = "医保"; f.centre = "01"; f.centreName = "市医保";
       },
       {"Q2", "Q3"}, "  市医保"},
      {"a class",
       [](SettleQueryFilter& f) {
         f.category = "3"; f.centre = "01"; f.centreName = "市医保"; f.patientClass = "11"; f.className = "市医保在职";
         f.cashier = "王收费";
       },
       {"Q2"}, "王收费  市医保  市医保在职"},
      {"a class named as its centre",
       [](SettleQueryFilter& f) {
         f.category = "3"; f.centre = "01"; f.centreName = "市医保"; f.patientClass = "0"; f.className = "市医保";
       },
       {"Q3"}, "  市医保"},
      {"a time window", [](SettleQueryFilter& f) { f.fromTime = QTime(10, 0); f.toTime = QTime(13, 0); }, {"Q2"}, ""},
      {"a range ending before it starts",
       [](SettleQueryFilter& f) { f.fromTime = QTime(17, 0); f.toTime = QTime(7, 0); }, {}, ""},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh filter, so a box set by one does not carry over into the next.
    SettleQueryFilter f = day();
    c.set(f);
    const ListingSql s = BuildSettleQuery(f);
    EXPECT_EQ(numbers(s), c.rows) << c.what;
    EXPECT_EQ(s.suffix, c.suffix) << c.what;
  }
  // Days before the start day give nothing either.
  SettleQueryFilter f = day();
  // The start day is now after the end day of the 10th. Q4 lies on the 11th and must still not
  // appear.
  f.fromDate = QDate(2026, 12, 11);
  EXPECT_TRUE(numbers(BuildSettleQuery(f)).isEmpty());
  // The boxes' entries: the centres of a category, a centre's classes.
  EXPECT_EQ(InsuranceCentres(db(), "3").size(), 3u);  // 市医保, 省医保, 新农合
  EXPECT_TRUE(InsuranceCentres(db(), "").empty());
  const auto classes = PatientClasses(db(), "3", "01");
  ASSERT_EQ(classes.size(), 2u);
  EXPECT_EQ(classes[1].name, "市医保在职");
}

TEST_P(SettleQueryTest, TakenBackFlagsAreSavedForTheOperatorsOwnSettlementsOnly) {
  seedFour();
  // Reads the rows as the window would hold them, with the stored flag both as the original and as
  // the current value. Ordering by settlement number makes row 0 settlement 1, which the ticked
  // indexes rely on.
  auto rows = [&] {
    std::vector<TakenBackRow> v;
    QSqlQuery q = db().select("select PJH000, PJXH00, JZY000, FPHSBZ from VW_ZY_ZYJSCX order by JZDH00");
    while (q.next())
      v.push_back({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toInt(), q.value(3).toString(),
                   q.value(3).toString()});
    return v;
  };
  struct Case {
    const char* what;
    std::vector<int> ticked;  // rows ticked (0-based)
    TakenBackResult::Status status;
    QString serial;
    QStringList flags;  // the stored flags after
  };
  // Saving is all or nothing. Ticking rows 0 and 2 is refused because row 2 is O'Neil's, and row 0
  // stays at 0 although it is the operator's own. The result names the serial that stood in the
  // way.
  const Case cases[] = {
      {"no change", {}, TakenBackResult::NoChange, "", {"0", "0", "0", "0"}},
      {"another's row besides one's own", {0, 2}, TakenBackResult::NotOwn, "00001003", {"0", "0", "0", "0"}},
      {"own rows", {0, 1}, TakenBackResult::Saved, "", {"1", "1", "0", "0"}},
  };
  for (const Case& c : cases) {
    // The flags are reset before each case, since a saved case would otherwise leave its ticks for
    // the next one.
    db().exec("update ZY_JZB000 set FPHSBZ = '0'");
    db().commit();
    std::vector<TakenBackRow> v = rows();
    for (int r : c.ticked) v[size_t(r)].flagNow = "1";
    const TakenBackResult result = SaveTakenBackFlags(db(), v, kOwn);
    EXPECT_EQ(result.status, c.status) << c.what;
    EXPECT_EQ(result.serial, c.serial) << c.what;
    QStringList flags;
    for (qint64 n = 1; n <= 4; ++n) flags << flagOf(n);
    EXPECT_EQ(flags, c.flags) << c.what;
  }
  // A row another desk changed meanwhile fails the save, and nothing is kept.
  db().exec("update ZY_JZB000 set FPHSBZ = '0'");
  db().commit();
  std::vector<TakenBackRow> v = rows();
  v[0].flagNow = "1";
  v[1].flagNow = "1";
  // The change comes after the rows were read, so the second row still claims an original flag of
  // 0 while 1 is stored.
  db().exec("update ZY_JZB000 set FPHSBZ = '1' where JZDH00 = 2");
  db().commit();
  EXPECT_THROW(SaveTakenBackFlags(db(), v, kOwn), DbError);
  // The first row was valid in itself. It has to stay at 0, because the failure on the second
  // undoes the whole save.
  EXPECT_EQ(flagOf(1), "0");
}

TEST_P(SettleQueryTest, TheItemPanelShowsTheFirstTwentyFourItemsFourARow) {
  seed({1, "Q1", "甲"});
  // 26 items are seeded, two more than the panel holds. The codes are padded to two digits so that
  // they sort as text in the same order as the numbers.
  for (int i = 1; i <= 26; ++i)
    item(1, QString::asprintf("%02d", i), QStringLiteral("项目%1").arg(i), i * 100, 0);
  const std::vector<ItemPanelCell> cells = ItemPanelCells(SettlementInvoiceItems(db(), 1));
  ASSERT_EQ(cells.size(), 24u);
  EXPECT_EQ(cells[0].name, "项目1");
  // The fifth item opens the second row: index 4 gives row 4 / 4 = 1 and pair 0. The last, index
  // 23, gives row 5 and pair 3.
  EXPECT_EQ(cells[4].row, 1);
  EXPECT_EQ(cells[4].pair, 0);
  EXPECT_EQ(cells[4].amount, "5.00");
  EXPECT_EQ(cells[23].row, 5);
  EXPECT_EQ(cells[23].pair, 3);
  EXPECT_EQ(cells[23].name, "项目24");
}

// The window as the cashier works it: today's settlements, a tick on his own
// row saved (red), another's refused, the item panel following the row.
TEST_P(SettleQueryTest, TheWindowListsTicksSavesAndFollowsTheRow) {
  // The window is queried with the dates it opens with, so the settlements are dated by the
  // database server's day and not by the test machine's clock.
  const QString today = db().serverNow().date().toString("yyyyMMdd");
  seed({1, "Q1", "甲", 1, "0", "0", today, "08:00:00", kOwn, "00001001"});
  seed({2, "Q2", "乙", 3, "01", "11", today, "09:00:00", kOther, "00001002", 30000, 5000});
  item(2, "01", "床位费", 10000, 0);
  TfrmZYSF_BRJSCX form;
  form.show();
  form.BtnQueryClick();
  ASSERT_EQ(form.RowCount(), 2);
  const GridModel* m = form.DBGridEhGetJZQK->gridModel();
  // The footers cover both rows: a count of 2, 100 + 300 = 400.00 in total and 100 + 50 = 150.00
  // self-paid.
  EXPECT_EQ(m->footerValue(m->columnOfField("ZYH000")), "2");
  EXPECT_EQ(m->footerValue(m->columnOfField("HJJE00")), "400.00");
  EXPECT_EQ(m->footerValue(m->columnOfField("ZFJE00")), "150.00");

  form.SetTicked(1, true);
  form.BitBtn1Click();
  EXPECT_TRUE(messages.sawText("票据号:00001002发票非本人结算记录，不能回收！"));
  EXPECT_EQ(flagOf(2), "0");
  EXPECT_EQ(form.FlagAt(1), "1");  // the tick stays on screen
  // The refused tick has to be taken off first, or the next save would be refused again for the
  // same row.
  form.SetTicked(1, false);
  form.SetTicked(0, true);
  // Cleared so that the check below can be met only by a message from the second save.
  messages.clear();
  form.BitBtn1Click();
  EXPECT_TRUE(messages.sawText("发票回收标志修改成功！"));
  EXPECT_EQ(flagOf(1), "1");
  EXPECT_EQ(form.FlagAt(0), "1");
  EXPECT_EQ(form.DBGridEhGetJZQK->model()->index(0, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));

  form.CheckBox1->setChecked(true);
  // Settlement 2 is the one with an item, so finding 床位费 in the panel shows that it followed the
  // row. The null check before the text guards the dereference.
  form.DBGridEhGetJZQK->setCurrentIndex(form.DBGridEhGetJZQK->model()->index(1, 1));
  ASSERT_NE(form.StringGrid->item(0, 0), nullptr);
  EXPECT_EQ(form.StringGrid->item(0, 0)->text(), "床位费");
  EXPECT_EQ(form.StringGrid->item(0, 1)->text(), "100.00");
  EXPECT_TRUE(form.PeriodText().startsWith("结算时间:"));
  form.close();
}

class InsuredStatementTest : public SettleQueryTest {
 protected:
  // The preview reads its template from the layouts directory beside the program, so the template
  // is copied there from the source tree before each test.
  void SetUp() override {
    SettleQueryTest::SetUp();
    QDir(programDir()).mkpath("layouts");
    QFile::copy(his::testing::SourceDir() + "/layouts/" + kInsuredStatementTemplate + ".layout",
                programDir() + "/layouts/" + kInsuredStatementTemplate + ".layout");
  }
};

TEST_P(InsuredStatementTest, TheStatementFillsItsMemosAndCountsTheCalendarYear) {
  // December of one year, then January and March of the next, one patient.
  seed({1, "Q1", "甲", 3, "01", "11", "20251230", "10:00:00", kOwn, "00002001", 30000, 5000, "0", 600100});
  seed({2, "Q2", "甲", 3, "01", "11", "20260105", "10:00:00", kOwn, "00002002", 20000, 4000, "0", 600100});
  seed({3, "Q3", "甲", 3, "01", "11", "20260310", "10:00:00", kOwn, "00002003", 12000, 3000, "0", 600100});
  // The items differ from the settlement's totals on purpose. This settlement has 250.00 left
  // after its self-paid part, but its item is worth 500.00, so the 500.00 expected further down
  // shows that the yearly figure is taken from the items.
  item(1, "01", "西药费", 50000, 0);
  item(2, "01", "床位费", 20000, 4000);
  // The trailing spaces are deliberate: the amount still has to reach the memos for 西药费.
  item(3, "01", "西药费   ", 9000, 2000);
  item(3, "02", "取暖费", 3000, 1000);
  const QHash<QString, QString> v = InsuredStatementValues(db(), "00002003", "演示市第一人民医院");
  EXPECT_EQ(v.value("MemoXM"), "甲");
  EXPECT_EQ(v.value("MemoYLJGMC"), "演示市第一人民医院");
  EXPECT_EQ(v.value("MemoSFZHM"), "110101199001011234");
  EXPECT_EQ(v.value("MemoGZZT"), "在职");
  EXPECT_EQ(v.value("MemoJSRQ"), "2026-03-10");
  EXPECT_EQ(v.value("MemoZYRQ"), "2026-12-01");
  EXPECT_EQ(v.value("MemoCYRQ"), "2026-12-05");
  EXPECT_EQ(v.value("MemoCYZD"), "好转出院");
  EXPECT_EQ(v.value("MemoICKZT"), "未知");
  // This settlement's insured cost, then the year's: January's and March's, not December's.
  EXPECT_EQ(v.value("MemoYBFYXJ"), "90.00");
  EXPECT_EQ(v.value("MemoYBFYLJ"), "250.00");
  EXPECT_EQ(v.value("MemoYLFYZE"), "120.00");
  EXPECT_EQ(v.value("MemoGRXJZF"), "30.00");
  EXPECT_EQ(v.value("MemoQZDBZCBZ"), "3.75");
  // The first memo of the pair holds the insured part, 90 - 20 = 70.00, the second the self-paid
  // 20.00.
  EXPECT_EQ(v.value("MemoXY1"), "70.00");
  EXPECT_EQ(v.value("MemoXY2"), "20.00");
  // A name not among the statement's fills nothing.
  EXPECT_FALSE(v.contains("MemoQT1"));
  EXPECT_EQ(InsuredStatementValues(db(), "00002001", "").value("MemoYBFYLJ"), "500.00");
  // An unknown serial gives an empty set of values, not a statement with blank memos.
  EXPECT_TRUE(InsuredStatementValues(db(), "nope", "").isEmpty());

  // Previewed on the template, its texts drawn.
  printing::TFormRpPreview* preview = PreviewInsuredStatement(db(), "00002003", "演示市第一人民医院");
  ASSERT_NE(preview, nullptr);
  // The texts are read from the drawn page, so this also covers the step from the values to the
  // template's fields.
  const QStringList drawn = preview->Pages().pages.at(0).texts();
  for (const char* t : {"参保人员住院费用结算表", "甲", "250.00", "70.00", "2026-03-10"})
    EXPECT_TRUE(drawn.contains(QString::fromUtf8(t))) << t << ": " << drawn.join("|").toStdString();
  preview->close();
}

TEST_P(InsuredStatementTest, AMissingOrIncompleteTemplateIsRefused) {
  seed({1, "Q1", "甲", 3, "01", "11", "20261210", "10:00:00", kOwn, "00002001"});
  const QString path = programDir() + "/layouts/" + kInsuredStatementTemplate + ".layout";
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The template is read before it is removed, since the second half of the test writes a changed
  // copy of it.
  const QString text = QString::fromUtf8(f.readAll());
  f.close();
  QFile::remove(path);
  EXPECT_EQ(PreviewInsuredStatement(db(), "00002001", ""), nullptr);
  EXPECT_TRUE(messages.sawText("模板不存在，请与管理员联系"));
  messages.clear();
  QFile out(path);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  // One field is turned into plain text, so the template still exists but lacks a field the
  // statement needs. The message has to name that field.
  out.write(QString(text).replace("field MemoGRZHZF", "text").toUtf8());
  out.close();
  EXPECT_EQ(PreviewInsuredStatement(db(), "00002001", ""), nullptr);
  EXPECT_TRUE(messages.sawText("MemoGRZHZF"));
}

class InsuredListTest : public SettleQueryTest {
 protected:
  // Hides the base class's function of the same name, because the insured list takes a filter type
  // of its own.
  InsuredListFilter day() const {
    InsuredListFilter f;
    f.fromDate = f.toDate = QDate(2026, 12, 10);
    f.fromTime = QTime(0, 0);
    f.toTime = QTime(23, 59, 59);
    return f;
  }
};

TEST_P(InsuredListTest, OnlyInsuredSettlementsAreListedWithWhatWasReimbursed) {
  seedFour();
  InsuredListFilter f = day();
  EXPECT_EQ(numbers(BuildInsuredList(f)), QStringList({"Q2", "Q3"}));
  // The surrounding spaces must be trimmed both for the search and for the suffix.
  f.inpatientNo = " Q3 ";
  const ListingSql s = BuildInsuredList(f);
  EXPECT_EQ(numbers(s), QStringList({"Q3"}));
  EXPECT_EQ(s.suffix, "Q3");
  f.inpatientNo = "Q1";  // self-pay: never listed
  EXPECT_TRUE(numbers(BuildInsuredList(f)).isEmpty());
  // A self-pay settlement is refused by the confirmation itself, not just left out of the list.
  // The 10 is within what was paid, so the amount is not the reason.
  EXPECT_EQ(ConfirmReimbursement(db(), 1, "10", "王收费").status, ReimbursementResult::NotInsured);

  EXPECT_EQ(ConfirmReimbursement(db(), 2, "12.5", "王收费").status, ReimbursementResult::Saved);
  // The list is loaded again after the confirmation. Q2 shows 12.50, while Q3 has a null amount,
  // so a settlement not yet confirmed can be told from one reimbursed with 0.
  const GridRowSet rows = LoadListing(db(), BuildInsuredList(day()).sql, BuildInsuredList(day()).binds);
  EXPECT_EQ(rows.money(0, rows.fieldIndex("BXJE00"))->toString(2), "12.50");
  EXPECT_TRUE(rows.isNull(1, rows.fieldIndex("BXJE00")));
  // The confirmation keeps the patient, the self-paid amount and the paper number from the
  // settlement; the caller passes just the settlement, the amount and the operator's name.
  QSqlQuery q = db().select("select XM0000, ZFJE00, BXCZY0, BXQRRQ, PJH000 from ZY_BXQRB0 where JZDH00 = 2");
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toString(), "乙");
  EXPECT_EQ(Money::fromVariant(q.value(1)).toString(2), "50.00");
  EXPECT_EQ(q.value(2).toString(), "王收费");
  EXPECT_EQ(q.value(3).toString(), db().serverNow().date().toString("yyyyMMdd"));
  EXPECT_EQ(q.value(4).toLongLong(), 800002);
}

TEST_P(InsuredListTest, AReimbursementIsCheckedInExactCentsAndKeptOnce) {
  seedFour();  // Q2 (settlement 2) paid 50.00 itself
  struct Case {
    const char* typed;
    ReimbursementResult::Status status;
  };
  // The order matters. The refused entries come first and must store nothing, or 50.00 could not
  // be saved after them; the 1 comes last and finds the settlement confirmed. 50.00 equals what
  // was paid and is allowed, 50.01 is a cent above, and 0.001 is finer than a cent.
  const Case cases[] = {
      {"", ReimbursementResult::Blank},          {"  ", ReimbursementResult::Blank},
      {"50.01", ReimbursementResult::OverSelfPaid}, {"1.2.3", ReimbursementResult::NotAmount},
      {"abc", ReimbursementResult::NotAmount},   {"0.001", ReimbursementResult::NotAmount},
      {"50.00", ReimbursementResult::Saved},     {"1", ReimbursementResult::AlreadyConfirmed},
  };
  for (const Case& c : cases) {
    const ReimbursementResult r = ConfirmReimbursement(db(), 2, c.typed, "王收费");
    EXPECT_EQ(r.status, c.status) << c.typed;
    // Each outcome, refused or saved, has to leave no transaction open on the connection.
    EXPECT_FALSE(db().inTransaction()) << c.typed;
  }
  EXPECT_EQ(db().scalar("select count(*) from ZY_BXQRB0").toInt(), 1);
  EXPECT_EQ(ConfirmedReimbursement(db(), 2)->toString(2), "50.00");
}

// The confirmation books the settlement it was opened for, whatever row the
// list shows when 确定 is pressed; a confirmed one opens closed to input.
TEST_P(InsuredListTest, TheConfirmationFormIsBoundToItsSettlement) {
  const QString today = db().serverNow().date().toString("yyyyMMdd");
  seed({2, "Q2", "乙", 3, "01", "11", today, "08:00:00", kOwn, "00001002", 30000, 5000});
  seed({3, "Q3", "丙", 3, "01", "0", today, "09:00:00", kOther, "00001003", 20000, 4000});
  TfrmZYSF_BYZGBXCXBB list;
  list.show();
  EXPECT_FALSE(list.BtnBXQR->isEnabled());
  list.BtnQueryClick();
  ASSERT_EQ(list.RowCount(), 2);
  EXPECT_TRUE(list.BtnBXQR->isEnabled());
  list.BtnBXQRClick();
  // A guarded pointer becomes null when the window is destroyed, so the check below would catch a
  // confirmation that is already gone.
  QPointer<TfrmZYSF_BYZGBXQR> confirm = list.Confirmation();
  ASSERT_TRUE(confirm);
  EXPECT_EQ(confirm->Settlement(), 2);
  // The list is moved to Q3 before the amount is entered. The 20 must still be booked to
  // settlement 2, and settlement 3 must stay without a confirmation.
  list.DBGridEhGetJZQK->setCurrentIndex(list.DBGridEhGetJZQK->model()->index(1, 0));
  confirm->edBXJE00->setText("20");
  confirm->BtnEnterClick();
  EXPECT_EQ(ConfirmedReimbursement(db(), 2)->toString(2), "20.00");
  EXPECT_FALSE(ConfirmedReimbursement(db(), 3).has_value());
  // The list ran again and shows the amount.
  const GridModel* m = list.DBGridEhGetJZQK->gridModel();
  EXPECT_EQ(m->footerValue(m->columnOfField("BXJE00")), "20.00");

  // Going back to the first row and opening it again meets a confirmed settlement: the input and
  // the button are disabled and the labels give the stored amount.
  list.DBGridEhGetJZQK->setCurrentIndex(list.DBGridEhGetJZQK->model()->index(0, 0));
  list.BtnBXQRClick();
  confirm = list.Confirmation();
  ASSERT_TRUE(confirm);
  EXPECT_FALSE(confirm->edBXJE00->isEnabled());
  EXPECT_FALSE(confirm->BtnEnter->isEnabled());
  EXPECT_EQ(confirm->Label2->text(), "该病人本次结算已报销确认，不能再报销！");
  EXPECT_EQ(confirm->Label3->text(), "本次报销金额为：20.00");
  confirm->close();

  // The detail grid: the settlement's lines (none seeded), shown on demand.
  list.CheckBox1->setChecked(true);
  EXPECT_TRUE(list.DBGridEh1->isVisibleTo(&list));
}

// A settlement's lines over the settlements it replaced, summed by item.
TEST_P(InsuredListTest, TheDetailFollowsTheReplacedSettlements) {
  seed({1, "Q1", "甲", 3, "01", "11", "20261208", "10:00:00", kOwn, "00003001"});
  // The second replaces the first within the same stay.
  db().exec("insert into ZY_JZB000 (JZDH00, ZYID00, BRID00, ZYH000, XM0000, FBBH00, JZRQ00, JZSJ00, CXJZDH) "
            "values (5, 700001, 600001, 'Q1', '甲', 3, '20261210', '10:00:00', 1)");
  // One document for each settlement and one not settled at all. Each gets a line of the same item
  // at 30, so the sum shows which documents were included.
  db().exec("insert into ZY_BRFY00 (DJH000, ZYID00, JZDH00) values (91, 700001, 1)");
  db().exec("insert into ZY_BRFY00 (DJH000, ZYID00, JZDH00) values (92, 700001, 5)");
  db().exec("insert into ZY_BRFY00 (DJH000, ZYID00, JZDH00) values (93, 700001, 0)");
  int id = 1;
  for (const auto& [doc, settlement] : {std::pair{91, 1}, std::pair{92, 5}, std::pair{93, 0}})
    db().exec("insert into ZY_FYMX00 (MXID00, DJH000, JZDH00, XMBH00, XMMC00, XMDJ00, XMSL00, HJJE00, CZRQ00) "
              "values (:id, :d, :n, 1, '普通床位费', 30, 1, 30, '20261205')",
              {{":id", id++}, {":d", doc}, {":n", settlement}});
  db().commit();
  const GridRowSet lines = InsuredSettlementLines(db(), 5, "Q1");
  ASSERT_EQ(lines.rowCount(), 1);
  EXPECT_EQ(lines.text(0, lines.fieldIndex("XMMC00")), "普通床位费");
  // 30 from settlement 5 and 30 from settlement 1, which it replaced; the unsettled document would
  // have made it 90. The link runs one way, so asking for settlement 1 gives its own 30.00.
  EXPECT_EQ(lines.money(0, lines.fieldIndex("HJJE00"))->toString(2), "60.00");
  EXPECT_EQ(InsuredSettlementLines(db(), 1, "Q1").money(0, lines.fieldIndex("HJJE00"))->toString(2), "30.00");
}

// Two desks confirming one settlement at once: one row, the other told.
TEST_P(InsuredListTest, TwoDesksConfirmingOneSettlementKeepOneRow) {
  if (engine() != Engine::PostgreSQL) GTEST_SKIP() << "two connections at once need the server";
  seedFour();
  // The first desk's confirmation is in, not yet committed, when the second books.
  db().exec("insert into ZY_BXQRB0 (JZDH00, BXJE00) values (2, 10)");
  const ConnectionSettings settings = db().settings();
  ReimbursementResult second;
  // The second desk works on its own connection in a thread of its own, because its call blocks
  // until this one commits. Its result is read after the join, when the thread has finished
  // writing it.
  std::thread desk([&] {
    testing::OnWorkstation(settings, "second_desk",
                           [&](Database& c) { second = ConfirmReimbursement(c, 2, "20", "李收费"); });
  });
  // The second desk waits on the first's key, then finds its row.
  EXPECT_TRUE(testing::OneWorkstationWaitsOnALock(settings, db().sessionId(), 10000));
  // The commit has to come before the join; the other way round, this thread would wait for a desk
  // that is itself waiting for this transaction.
  db().commit();
  desk.join();
  EXPECT_EQ(second.status, ReimbursementResult::AlreadyConfirmed);
  // The desk that came second is told the stored 10.00, not the 20 it tried to book.
  EXPECT_EQ(second.stored.toString(2), "10.00");
  EXPECT_EQ(db().scalar("select count(*) from ZY_BXQRB0 where JZDH00 = 2").toInt(), 1);
}

// The derived fixtures are suites of their own and do not inherit the tests written for the base,
// so each one is instantiated separately.
HIS_INSTANTIATE_DB_TEST(SettleQueryTest);
HIS_INSTANTIATE_DB_TEST(InsuredStatementTest);
HIS_INSTANTIATE_DB_TEST(InsuredListTest);

}  // namespace
}  // namespace his::settlement
