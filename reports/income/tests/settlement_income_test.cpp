// The settlement income by fee category and finance item on a small set of
// settlements whose figures are counted by hand, over 2031-03-01 08:00:00 to
// 2031-03-02 17:00:00 (fee categories in FBBH00 order: 1 自费 GHKS01, 2 公费
// GHKS02, 3 医保 GHKS03):
//   S1 self-pay   03-01 10:00  bed 90.00; blood count 20.00 of which 5.00
//                              reduced; saline 10.00 of which 2.00 a
//                              discount
//   S2 city       03-02 09:00  bed 30.00; patent pills 18.00 ordered by the
//                              east branch; 10.00 account, 30.00 fund
//   S3 self-pay   03-01 11:00  ECG 25.00, 15.00 of it left owing
//   S4 self-pay   02-28 10:00  bed 60.00, cancelled 03-02 10:00
//   S5 self-pay   03-01 12:00  nursing 20.00, cancelled 03-03 10:00
//   S6 rural      03-02 10:00  bed 40.00, 25.00 from the rural fund
//   S7 self-pay   03-01 07:59:59  bed 30.00 (before the period)
//   S8 self-pay   03-02 17:00:00  blood count 20.00 (the end second)
// Lines are ordered by 内科 (201) in 内科病区 (301) unless said: S1's bed by
// doctor 3001 of 内科一组, its blood count done by 外科 (202); S2's
// bed in 外科病区 (302), its pills ordered by the east branch's 东院内科 (299).
// By invoice item: 床位费 30.00 self-pay (90 - 60 cancelled) and 70.00
// insured, 100.00; 检查费 25.00 of arrears; 化验费 40.00 self-pay, 5.00
// reduced; 护理费 20.00; 西药费 10.00, 2.00 discount; 中成药费 18.00 insured.
#include <QApplication>
#include <QButtonGroup>
#include <QPointer>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QCheckBox>
#include <QLineEdit>
#include <QTableView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <gtest/gtest.h>
#include <memory>

#include "core/base/app_paths.h"
#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "core/widgets/input_controls.h"
#include "printing/layout_form.h"
#include "printing/print_grid_form.h"
#include "printing/rp_preview_form.h"
#include "printing/tests/printing_test_support.h"
#include "reports/income/non_cash_items_report.h"
#include "reports/income/department_settlement_report.h"
#include "reports/income/settlement_cube_report.h"
#include "reports/income/rural_settlements_report.h"
#include "reports/income/settlement_income_report.h"
#include "reports/income/single_disease_report.h"
#include "report_framework/decision_print_form.h"
#include "reports/income/item_income_report.h"
#include "schema/procedures/settlement/settlement_procs.h"
#include "settlement/tests/settle_test_support.h"
#include "testing/db_fixture.h"
#include "testing/dialog_answerer.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace his::income {
namespace {

struct Line {
  int item;
  const char* amount;
  const char* other = "0";    // GFJE00
  const char* reduced = "0";  // JMJE00 of a reduced line
  int department = 201;
  int ward = 301;       // the ward that ordered it
  int executing = 0;    // ZXKS00, 0 none
  int doctor = 0;       // KDYS00, 0 none
};

class SettlementIncomeTest : public his::testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    his::testing::ensureApplication();
    session_ = Session();
    params_ = Params();
    Session().HospitalShortName = QStringLiteral("市一院");
    db().exec("insert into XT_YYXX00 (YYID00, YYMC00, YYJC00) values ('1002', '东院', '东院')");
    db().exec("insert into BM_BMBM00 (BMBH00, BMMC00, YYID00, BMXZ00) values (299, '东院内科', '1002', '1')");
    // The drugs' second-level accounting items.
    db().exec("insert into BM_YYHSXM (HSXMID, BH0000, HSXMMC, XSXLH0, XMXLH0) values (13, '0901', '西药', '0901', 1)");
    db().exec("insert into BM_YYHSXM (HSXMID, BH0000, HSXMMC, XSXLH0, XMXLH0) values (14, '0902', '中成药', '0902', 1)");
    db().exec("update BM_YYSFXM set HSXMID = 13 where SFXMID = 26");
    db().exec("update BM_YYSFXM set HSXMID = 14 where SFXMID = 30");
    db().exec("insert into ZS_YSZ000 (YSZID0, YSZMC0, XSXH00) values (1, '内科一组', 1)");
    db().exec("insert into ZS_YSZYS0 (YGBH00, YSZID0) values (3001, 1)");
    settle(1, 1, "0", "20310301", "10:00:00",
           {{1, "90", "0", "0", 201, 301, 0, 3001}, {10, "20", "5", "5", 201, 301, 202}, {26, "10", "2"}});
    settle(2, 3, "01", "20310302", "09:00:00", {{1, "30", "0", "0", 201, 302}, {30, "18", "0", "0", 299}});
    db().exec("update ZY_JZB000 set GRZHZF = 10, TCJJZF = 30 where JZDH00 = 9002");
    settle(3, 1, "0", "20310301", "11:00:00", {{6, "25"}});
    db().exec("update ZY_JZB000 set CYQFJE = 15 where JZDH00 = 9003");
    settle(4, 1, "0", "20310228", "10:00:00", {{1, "60"}});
    cancel(4, "20310302", "10:00:00");
    settle(5, 1, "0", "20310301", "12:00:00", {{21, "20"}});
    cancel(5, "20310303", "10:00:00");
    settle(6, 3, "NH", "20310302", "10:00:00", {{1, "40"}});
    db().exec("update ZY_JZB000 set TCJJZF = 25 where JZDH00 = 9006");
    settle(7, 1, "0", "20310301", "07:59:59", {{1, "30"}});
    settle(8, 1, "0", "20310302", "17:00:00", {{10, "20"}});
    db().commit();
  }
  void TearDown() override {
    Session() = session_;
    Params() = params_;
    SysParams.reset();
    DbTest::TearDown();
  }

  // Settlement 9000 + n of stay 9100 + n, its lines written as a settlement
  // leaves them and its income lines kept.
  void settle(int n, int fee, const char* category, const char* day, const char* time, const std::vector<Line>& lines) {
    const qint64 settlement = 9000 + n, stay = 9100 + n;
    Money total;
    for (const Line& l : lines) total += *Money::parse(QString::fromLatin1(l.amount));
    db().exec("insert into ZY_JZB000 (JZDH00, ZYID00, BRID00, FBBH00, YBLB00, JZRQ00, JZSJ00, BRZJE0, HJJE00, ZFJE00, QXBZ00)"
              " values (:n, :z, :b, :f, :c, :d, :t, :m, :m2, :m3, '0')",
              {{":n", settlement}, {":z", stay}, {":b", stay}, {":f", fee}, {":c", QString::fromLatin1(category)},
               {":d", QString::fromLatin1(day)}, {":t", QString::fromLatin1(time)}, {":m", total.toVariant()},
               {":m2", total.toVariant()}, {":m3", total.toVariant()}});
    db().exec("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, XM0000, DQBQ00, BRZT00) values (:z, :b, :no, :name, 301, '2')",
              {{":z", stay}, {":b", stay}, {":no", QString::number(stay)}, {":name", QStringLiteral("病人%1").arg(n)}});
    for (const Line& l : lines)
      db().exec("insert into ZY_FYMX00 (MXID00, DJH000, ZYID00, BRID00, XMBH00, HJJE00, ZFJE00, GFJE00, JMBZ00, JMJE00, KDKS00,"
                " KDBQ00, ZXKS00, KDYS00, JZDH00) values (:id, :d, :z, :b, :item, :a, :a2, :g, :jb, :jm, :k, :w, :x, :y, :n)",
                {{":id", db().nextVal("SQ_ZY_FYMX00_MXID00")}, {":d", settlement}, {":z", stay}, {":b", stay},
                 {":item", l.item}, {":a", QString::fromLatin1(l.amount)}, {":a2", QString::fromLatin1(l.amount)},
                 {":g", QString::fromLatin1(l.other)},
                 {":jb", QString::fromLatin1(l.reduced) == QLatin1String("0") ? "0" : "1"},
                 {":jm", QString::fromLatin1(l.reduced)}, {":k", l.department}, {":w", l.ward},
                 {":x", l.executing ? QVariant(l.executing) : QVariant(QMetaType(QMetaType::Int))},
                 {":y", l.doctor ? QVariant(l.doctor) : QVariant(QMetaType(QMetaType::Int))}, {":n", settlement}});
    // Charged at the instant it was settled.
    db().exec("insert into ZY_BRFY00 (DJH000, ZYID00, BRID00, JFLBID, FBBH00, JZDH00, HJJE00, ZFJE00, CZRQ00, CZSJ00)"
              " values (:d, :z, :b, 2, :f, :n, :m, :m2, :day, :time)",
              {{":d", settlement}, {":z", stay}, {":b", stay}, {":f", fee}, {":n", settlement}, {":m", total.toVariant()},
               {":m2", total.toVariant()}, {":day", QString::fromLatin1(day)}, {":time", QString::fromLatin1(time)}});
    schema::procedures::WriteSettlementItems(db(), settlement);
  }
  // Taken back as the cancel leaves a settlement: its lines open again.
  void cancel(int n, const char* day, const char* time) {
    db().exec("update ZY_FYMX00 set JZDH00 = 0 where JZDH00 = :n", {{":n", 9000 + n}});
    db().exec("update ZY_BRFY00 set JZDH00 = 0 where JZDH00 = :n", {{":n", 9000 + n}});
    db().exec("update ZY_JZB000 set QXBZ00 = '1', QXRQ00 = :d, QXSJ00 = :t where JZDH00 = :n",
              {{":d", QString::fromLatin1(day)}, {":t", QString::fromLatin1(time)}, {":n", 9000 + n}});
  }

  // The procedure's rows: "name total c1 c2 c3 98 99 97".
  QStringList procedureRows(const char* level, const char* branch = "0", const char* from = "20310301",
                            const char* fromTime = "08:00:00") {
    StoredProc p(db(), "SP_ZY_JSSRBB");
    p.set("as_KSRQ00", from).set("as_JSRQ00", "20310302").set("as_KSSJ00", fromTime).set("as_JSSJ00", "17:00:00");
    p.set("as_XXLB00", level).set("as_YYID00", branch);
    p.exec();
    EXPECT_TRUE(p.succeeded()) << p.userMessage().toStdString();
    QStringList out;
    QSqlQuery q = db().select("select GHRQ00, XMHJ00, GHKS01, GHKS02, GHKS03, GHKS98, GHKS99, GHKS97"
                              " from BM_GHKSTJ where ID0000 = :b order by DYID00",
                              {{":b", p.get("AD_ID0000")}});
    while (q.next()) {
      QStringList row{q.value(0).toString()};
      for (int i = 1; i < 8; ++i) row << Money::fromVariant(q.value(i)).toString(2);
      out << row.join(' ');
    }
    q.finish();
    db().rollback();
    return out;
  }

  std::unique_ptr<report_framework::TfrmReportWindow> window() {
    std::unique_ptr<report_framework::TfrmReportWindow> w(NewSettlementIncomeReport(db()));
    w->show();
    w->edFromDate->setDate(QDate(2031, 3, 1));
    w->edFromTime->setTime(QTime(8, 0, 0));
    w->edToDate->setDate(QDate(2031, 3, 2));
    w->edToTime->setTime(QTime(17, 0, 0));
    return w;
  }
  // The grid's rows as shown: "name total category… 98 99 97".
  static QStringList shown(const GridModel* m) {
    QStringList out;
    for (int r = 0; r < m->rowCount(); ++r) {
      QStringList row;
      for (int c = 0; c < m->columnCount(); ++c) row << m->editText(r, c);
      out << row.join(' ');
    }
    return out;
  }
  void storeParam(const char* name, const char* value) {
    db().exec("delete from XT_XTCS00 where NAME00 = :n", {{":n", QString::fromLatin1(name)}});
    db().exec("insert into XT_XTCS00 (NAME00, VALUE0, SYXT00, YYID00, SM0000) values (:n, :v, :s, '0', '')",
              {{":n", QString::fromLatin1(name)}, {":v", QString::fromLatin1(value)}, {":s", Session().SystemCode}});
    db().commit();
    SysParams = std::make_unique<Tparameter>(Session().SystemCode);
  }
  static QString panelText(const report_framework::TfrmReportWindow& w, int i) {
    return w.findChild<QLabel*>(QStringLiteral("SBJe_%1").arg(i))->text();
  }

  SessionState session_;
  SystemParamValues params_;
};

TEST(SettlementIncomeTotal, TheParameterIsParsedIntoCountsOrRefused) {
  struct Case {
    const char* value;
    bool ok;
    int reductions, discounts;
  } const cases[] = {
      {"N", true, 0, 0},    {"n", true, 0, 0},      {"", true, 0, 0},     {"J", true, 1, 0},
      {"+Y", true, 0, 1},   {"-J-Y", true, -1, -1}, {"J-J+J", true, 1, 0}, {"J*2", false, 0, 0},
      {"JY", false, 0, 0},  {"J+", false, 0, 0},    {"--J", false, 0, 0}, {"j", false, 0, 0},
      {"1;drop", false, 0, 0},
  };
  for (const Case& c : cases) {
    const TotalAdjustment a = ParseTotalAdjustment(QString::fromLatin1(c.value));
    EXPECT_EQ(a.ok, c.ok) << c.value;
    EXPECT_EQ(a.reductions, c.reductions) << c.value;
    EXPECT_EQ(a.discounts, c.discounts) << c.value;
  }
}

// Each level's items, the cancelled settlements on their own day and their
// cancel's, the end second counted and the second before the start not,
// arrears apart, and the branch of the ordering department.
TEST_P(SettlementIncomeTest, TheProcedureCountsEachItemByFeeCategory) {
  EXPECT_EQ(procedureRows("0"), (QStringList{"床位费 100.00 30.00 0.00 70.00 0.00 0.00 0.00",
                                             "检查费 25.00 0.00 0.00 0.00 25.00 0.00 0.00",
                                             "化验费 40.00 40.00 0.00 0.00 0.00 5.00 0.00",
                                             "护理费 20.00 20.00 0.00 0.00 0.00 0.00 0.00",
                                             "西药费 10.00 10.00 0.00 0.00 0.00 0.00 2.00",
                                             "中成药费 18.00 0.00 0.00 18.00 0.00 0.00 0.00"}));
  // First-level accounting items: both drugs under 药品.
  const QStringList first = procedureRows("1");
  EXPECT_TRUE(first.contains(QStringLiteral("药品 28.00 10.00 0.00 18.00 0.00 0.00 2.00"))) << first.join('\n').toStdString();
  const QStringList second = procedureRows("2");
  EXPECT_TRUE(second.contains(QStringLiteral("西药 10.00 10.00 0.00 0.00 0.00 0.00 2.00"))) << second.join('\n').toStdString();
  EXPECT_TRUE(second.contains(QStringLiteral("中成药 18.00 0.00 0.00 18.00 0.00 0.00 0.00")));
  // The east branch ordered the patent pills only.
  EXPECT_EQ(procedureRows("0", "1002"), QStringList{"中成药费 18.00 0.00 0.00 18.00 0.00 0.00 0.00"});
  // From 07:59:59 the settlement of that second counts.
  EXPECT_TRUE(procedureRows("0", "0", "20310301", "07:59:59").first().startsWith(QStringLiteral("床位费 130.00 60.00")));
  // The day S4 was settled keeps its 60.00 whatever came after.
  StoredProc p(db(), "SP_ZY_JSSRBB");
  p.set("as_KSRQ00", "20310228").set("as_JSRQ00", "20310228").set("as_KSSJ00", "00:00:00").set("as_JSSJ00", "23:59:59");
  p.set("as_XXLB00", "0").set("as_YYID00", "0");
  p.exec();
  EXPECT_EQ(Money::fromVariant(db().scalar("select sum(XMHJ00) from BM_GHKSTJ where ID0000 = :b", {{":b", p.get("AD_ID0000")}})),
            Money::fromCents(6000));
  db().rollback();
  // A malformed period is refused.
  StoredProc bad(db(), "SP_ZY_JSSRBB");
  bad.set("as_KSRQ00", "2031-03-01").set("as_JSRQ00", "20310302").set("as_KSSJ00", "08:00:00").set("as_JSSJ00", "17:00:00");
  bad.set("as_XXLB00", "0").set("as_YYID00", "0");
  bad.exec();
  EXPECT_FALSE(bad.succeeded());
  db().rollback();
}

// The window: captions by fee category, the adjusted total, the payers'
// bar, nothing left of the run in the scratch table.
TEST_P(SettlementIncomeTest, TheWindowShowsTheRowsThePayersAndTheAdjustedTotal) {
  auto w = window();
  w->BtnQueryClick();
  const GridModel* m = w->Result;
  QStringList captions;
  for (int c = 0; c < m->columnCount(); ++c) captions << m->column(c).caption;
  EXPECT_EQ(captions, (QStringList{"项目名称", "合计", "自费", "公费", "医保", "出院欠费结算", "其中减免", "其中优惠"}));
  ASSERT_EQ(m->rowCount(), 6);
  EXPECT_EQ(shown(m).at(2), QStringLiteral("化验费 40.00 40.00 0.00 0.00 0.00 5.00 0.00"));
  EXPECT_TRUE(w->BtnPrint->isEnabled());
  EXPECT_TRUE(w->RowButton(QStringLiteral("BtnFr3"))->isEnabled());
  EXPECT_EQ(db().scalar("select count(*) from BM_GHKSTJ").toInt(), 0) << "the run's rows were rolled back";
  db().rollback();
  // The payers of the period: the rural fund apart from the city fund, the
  // arrears, nothing of the cancelled self-pay settlements.
  EXPECT_EQ(panelText(*w, 1), QStringLiteral("15.00"));
  EXPECT_EQ(panelText(*w, 3), QStringLiteral("10.00"));
  EXPECT_EQ(panelText(*w, 5), QStringLiteral("30.00"));
  EXPECT_EQ(panelText(*w, 17), QStringLiteral("25.00"));
  EXPECT_EQ(panelText(*w, 21), QStringLiteral("0.00"));

  // The total less reductions and discounts, still "合计".
  storeParam("ZY_BRJSSRBBHJJE", "-J-Y");
  w->BtnQueryClick();
  EXPECT_EQ(shown(w->Result).at(2).section(' ', 0, 2), QStringLiteral("化验费 35.00 40.00"));
  EXPECT_EQ(shown(w->Result).at(4).section(' ', 0, 2), QStringLiteral("西药费 8.00 10.00"));
  storeParam("ZY_BRJSSRBBHJJE", "J*2");
  w->BtnQueryClick();
  EXPECT_TRUE(messages.sawText(QStringLiteral("系统参数ZY_BRJSSRBBHJJE的值[J*2]不正确,只能是N,或由J、Y和正负号组成(如-J-Y)!")));
  EXPECT_EQ(w->Result->rowCount(), 0);
  EXPECT_FALSE(w->BtnPrint->isEnabled());
  storeParam("ZY_BRJSSRBBHJJE", "N");

  // The arrears split on its panel; another item kind or a date stops the prints.
  storeParam("ZY_JSBBQFJECFXS", "Y");
  w->BtnQueryClick();
  EXPECT_EQ(panelText(*w, 1), QStringLiteral("15.00(正数:0.00,负数:0.00)"));
  w->findChild<QComboBox*>(QStringLiteral("ComboBox1"))->setCurrentIndex(1);
  EXPECT_FALSE(w->BtnPrint->isEnabled());
  EXPECT_FALSE(w->RowButton(QStringLiteral("BtnFr3"))->isEnabled());
  // Another branch empties the grid.
  w->BtnQueryClick();
  ASSERT_GT(w->Result->rowCount(), 0);
  w->edYYJC00->setCurrentIndex(1);
  EXPECT_EQ(w->Result->rowCount(), 0);
}

// The deposit balance panel, counted as the deposit reports count it, and
// the three prints with their payer and balance lines.
TEST_P(SettlementIncomeTest, ThePrintsCarryThePayersAndTheBalance) {
  // 300.00 paid in before the period, 100.00 within it, 50.00 of the first
  // taken back within it; 120.00 of cash crossing the desk in the period.
  const auto pay = [&](qint64 doc, const char* day, const char* amount, qint64 settlement, const char* back) {
    db().exec("insert into ZY_PJSYQK (PJH000, PLBH00, PJXH00, SFDY00, HSRQ00, HSSJ00) values (:p, 8, :x, 'Y', :d, :t)",
              {{":p", doc}, {":x", QStringLiteral("B%1").arg(doc)},
               {":d", back ? QVariant(QString::fromLatin1(back)) : QVariant(QMetaType(QMetaType::QString))},
               {":t", back ? QVariant(QStringLiteral("12:00:00")) : QVariant(QMetaType(QMetaType::QString))}});
    db().exec("insert into ZY_BRJFB0 (DJH000, BRID00, ZYID00, JFLBID, PJH000, JFRQ00, JFSJ00, ZFFS00, ZFFSMC, JFJE00, JFBZ00,"
              " JFCZY0, CZYXM0, CZYKS0, JZDH00) values (:d, 9101, 9101, 2, :p, :day, '12:00:00', 1, '现金', :a, '0', 1001,"
              " '王收费', 101, :s)",
              {{":d", doc}, {":p", doc}, {":day", QString::fromLatin1(day)}, {":a", QString::fromLatin1(amount)}, {":s", settlement}});
  };
  pay(880001, "20310220", "250", 0, nullptr);
  pay(880002, "20310220", "50", 9001, "20310301");
  pay(880003, "20310301", "100", 0, nullptr);
  db().exec("insert into ZY_BRJFB0 (DJH000, BRID00, ZYID00, JFLBID, PJH000, JFRQ00, JFSJ00, ZFFS00, ZFFSMC, JFJE00, JFBZ00, JZDH00)"
            " values (880004, 9101, 9101, 0, 0, '20310301', '13:00:00', 1, '现金', 20, '0', 9001)");
  db().commit();
  Params().ParamJSBBSFXSJCJE = QStringLiteral("Y");
  auto w = window();
  ASSERT_FALSE(w->findChild<QWidget*>(QStringLiteral("Panel3"))->isHidden());
  w->BtnQueryClick();
  const auto label = [&](const char* name) { return w->findChild<QLabel*>(QString::fromLatin1(name))->text(); };
  EXPECT_EQ(label("LabelBQJC00"), QStringLiteral("350.00元"));  // 300 + 100 - 50
  EXPECT_EQ(label("lblBQYE"), QStringLiteral("50.00元"));
  EXPECT_EQ(label("LabelJKJE00"), QStringLiteral("120元"));

  // The list: the payers and the balance in QRLabel7, the signature line.
  w->BtnPrint->click();
  QString printed;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* p = qobject_cast<printing::TFormRpPreview*>(top); p && p->isVisible()) {
      for (const auto& page : p->Pages().pages) printed += page.texts().join('|');
      p->close();
    }
  for (const char* text : {"市一院(全部)住院结算收入报表(费别－财务项目)", "出院欠费合计：15.00元 医保帐户：10.00元 新农合：25.00元",
                           "本期结存：350.00元 本期差额: 50.00元  缴款金额：120元", "统计时间:2031-03-01 08:00:00 至 2031-03-02 17:00:00"})
    EXPECT_TRUE(printed.contains(QString::fromUtf8(text))) << text << " in " << printed.toStdString();

  // The grid printer: the line with balance, then the signature and the date.
  {
    his::testing::DialogAnswerer answerer;
    answerer.answer({});
    w->BtnTSDY->click();
  }
  EXPECT_EQ(printing::PrintGridData().title, QStringLiteral("市一院(全部)住院结算收入报表(发票项目)"));
  EXPECT_TRUE(printing::PrintGridData().footer1.startsWith(QStringLiteral("本期结存:350.00元 缴款金额:120元 本期差额:50.00元 出院欠费:15.00元 ")))
      << printing::PrintGridData().footer1.toStdString();
  EXPECT_TRUE(printing::PrintGridData().footer2.startsWith(QStringLiteral("制单:            出纳:            会计：")));

  // The layout: the program's own copy without the file; twelve category
  // titles, the spare ones empty; the file's Ctrl+F12 message.
  const QString file = printing::LayoutFilePath(QStringLiteral("住院结算收入报表(费别财务项目)"));
  QFile::remove(file);
  w->RowButton(QStringLiteral("BtnFr3"))->click();
  QString layout;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* p = qobject_cast<printing::TFormRpPreview*>(top); p && p->isVisible()) {
      for (const auto& page : p->Pages().pages) layout += page.texts().join('|');
      p->close();
    }
  for (const char* text : {"市一院(全部)住院结算收入报表(发票项目)", "自费", "医保", "床位费", "100.00", "本期结存:350.00元"})
    EXPECT_TRUE(layout.contains(QString::fromUtf8(text))) << text << " in " << layout.toStdString();
  QKeyEvent f12(QEvent::KeyPress, Qt::Key_F12, Qt::ControlModifier);
  QApplication::sendEvent(w.get(), &f12);
  EXPECT_TRUE(messages.sawText(QStringLiteral("【住院结算收入报表(费别财务项目).fr3】  打印模板不存在，请和管理员联系！")));
  // With the file the designer opens on it.
  printing::testing::InstallShippedLayouts(programDir());
  QString opened;
  w->SetTemplateEditor([&](const QString& path) {
    opened = path;
    return true;
  });
  QApplication::sendEvent(w.get(), &f12);
  EXPECT_EQ(opened, file);
}

// The non-cash parts per scheme: a sub-centre under its centre's name, or
// apart where the site shows sub-centres; the rural fund with the fund;
// both ends of the period counted; one scheme chosen.
TEST_P(SettlementIncomeTest, TheNonCashPartsAddUpPerScheme) {
  db().exec("insert into IC_YBBRLB (YBLB00, FBBH00, YBMC00, YBZXLB, SFXNH0, PXH000) values ('QZ', 3, '市医保分中心', '01', '0', 30)");
  settle(9, 3, "QZ", "20310301", "08:00:00", {});
  db().exec("update ZY_JZB000 set GRZHZF = 5 where JZDH00 = 9009");
  db().exec("update ZY_JZB000 set YBYL05 = 3 where JZDH00 = 9001");
  db().exec("update ZY_JZB000 set YBYL18 = 2 where JZDH00 = 9008");
  db().commit();
  const auto rows = [](const GridModel* m) {
    QStringList out;
    for (int r = 0; r < m->rowCount(); ++r) {
      QStringList row;
      row << m->editText(r, m->columnOfField(QStringLiteral("YBMC00")));
      for (const char* f : {"GRZHZF", "TCJJZF", "GWYBZ0", "YBYL18", "YBYL05", "HJJE00"})
        row << Money::parse(m->editText(r, m->columnOfField(QString::fromLatin1(f)))).value_or(Money()).toString(2);
      out << row.join(' ');
    }
    return out;
  };
  const auto open = [&] {
    std::unique_ptr<report_framework::TfrmReportWindow> w(NewNonCashItemsReport(db()));
    w->show();
    w->edFromDate->setDate(QDate(2031, 3, 1));
    w->edFromTime->setTime(QTime(8, 0, 0));
    w->edToDate->setDate(QDate(2031, 3, 2));
    w->edToTime->setTime(QTime(17, 0, 0));
    return w;
  };
  auto w = open();
  EXPECT_EQ(w->BtnQuery->text(), QStringLiteral("统计"));
  w->BtnQueryClick();
  EXPECT_EQ(rows(w->Result), (QStringList{"市医保 15.00 30.00 0.00 0.00 0.00 45.00", "新农合 0.00 25.00 0.00 0.00 0.00 25.00",
                                          "自费 0.00 0.00 0.00 2.00 3.00 5.00"}));
  storeParam("ZY_FXJXMBBSFXXFZX", "Y");
  auto apart = open();
  apart->BtnQueryClick();
  EXPECT_EQ(rows(apart->Result), (QStringList{"市医保 10.00 30.00 0.00 0.00 0.00 40.00", "市医保分中心 5.00 0.00 0.00 0.00 0.00 5.00",
                                              "新农合 0.00 25.00 0.00 0.00 0.00 25.00", "自费 0.00 0.00 0.00 2.00 3.00 5.00"}));
  auto* scheme = apart->findChild<TExpandComboBox*>(QStringLiteral("edYBZXMC"));
  scheme->setCurrentIndex(int(scheme->Values.indexOf(QStringLiteral("NH"))));
  apart->BtnQueryClick();
  EXPECT_EQ(rows(apart->Result), QStringList{"新农合 0.00 25.00 0.00 0.00 0.00 25.00"});
  {
    his::testing::DialogAnswerer answerer;
    answerer.answer({});
    apart->BtnPrint->click();
  }
  EXPECT_EQ(printing::PrintGridData().title, QStringLiteral("非现金项目报表"));
  EXPECT_EQ(printing::PrintGridData().subtitle, QStringLiteral(" "));
  EXPECT_TRUE(printing::PrintGridData().footer1.startsWith(QStringLiteral("审核人:                制表人: ")));
  // A period that ends before it starts: nothing, and nothing to print.
  apart->edToDate->setDate(QDate(2031, 2, 1));
  apart->BtnQueryClick();
  EXPECT_EQ(apart->Result->rowCount(), 0);
  his::testing::DialogAnswerer answerer;
  answerer.answer({});
  apart->BtnPrint->click();
  answerer.stop();
  EXPECT_TRUE(answerer.titles.isEmpty());
}

// Through the settling desk's booking and its cancel, today: what a
// settlement settled is kept with it, and its cancel takes it back on the
// cancel's day, so only the settlement that stands is left.
TEST_P(SettlementIncomeTest, ABookedSettlementCountsAndItsCancelTakesItBack) {
  using settlement::testing::SettleStaySpec;
  const auto book = [&](SettleStaySpec s, qint64 document, const settlement::testing::Line& line, const Money& total) {
    s.fee = 1;
    s.insurance = QStringLiteral("0");
    s.insuranceStayNo = QStringLiteral("0");
    s.cash = total;
    s.transfer = Money();
    settlement::testing::SeedSettleStay(db(), s);
    settlement::testing::SeedDocument(db(), s, {document, QDate::currentDate().toString(QStringLiteral("yyyyMMdd")), {line}});
    StoredProc p(db(), "SP_ZY_BRFY00_JS0000");
    p.set("AS_QSDJH0", document).set("AS_ZZDJH0", document).set("AS_YBDJH0", "0").set("AS_ZYH000", s.inpatientNo);
    p.set("AD_ZYID00", s.stay).set("AD_BRID00", s.patient).set("AD_JFLBID", s.account);
    p.set("AS_XM0000", s.name).set("AS_XB0000", "女").set("AD_BRFB00", s.account);
    p.set("AD_BRZJE0", total.toVariant()).set("AD_JZJE00", 0).set("AD_GFJE00", 0).set("AD_HJJE00", total.toVariant());
    p.set("AD_JMJE00", 0).set("AS_ZPZH00", s.insurance).set("AD_GRZHZF", 0).set("AD_TCJJZF", 0);
    p.set("AD_ZFJE00", total.toVariant()).set("AD_JZY000", 1001).set("AS_JZYXM0", "王收费").set("AD_JZYKS0", 101);
    p.set("AS_JMYY00", "").set("AS_YJJXH0", "0").set("AS_CZBZ00", "1").set("AS_SFYB00", "N");
    p.set("AS_JFDJHS", "0").set("AS_JSZZRQ", QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))).set("AS_TSBZBH", "");
    p.set("ad_YEXM00", "全部").set("ad_DBZBM0", "").set("ad_XFBXJE", 0).set("ad_XFBXID", "").set("ad_YBJKLX", "-1");
    p.exec();
    EXPECT_TRUE(p.succeeded()) << p.userMessage().toStdString();
    db().commit();
    return p.get("AD_JZDH00").toLongLong();
  };
  book(settlement::testing::NthStay(1, QStringLiteral("SI")), 62001, {1, QStringLiteral("床位费"), Money::fromCents(9000), 1, Money()},
       Money::fromCents(9000));
  const qint64 second = book(settlement::testing::NthStay(2, QStringLiteral("SI")), 62002,
                             {6, QStringLiteral("心电图"), Money::fromCents(2500), 1, Money()}, Money::fromCents(2500));
  const auto today = [&] {
    auto w = window();
    w->edFromDate->setDate(QDate::currentDate());
    w->edFromTime->setTime(QTime(0, 0, 0));
    w->edToDate->setDate(QDate::currentDate());
    w->edToTime->setTime(QTime(23, 59, 59));
    w->BtnQueryClick();
    return shown(w->Result);
  };
  EXPECT_EQ(today(), (QStringList{"床位费 90.00 90.00 0.00 0.00 0.00 0.00 0.00", "检查费 25.00 25.00 0.00 0.00 0.00 0.00 0.00"}));
  StoredProc cancel(db(), "SP_ZY_ZYFYJS_CANCEL");
  cancel.set("AD_JZDH00", second).set("AD_CZY000", 1001).set("AS_CZYXM0", QStringLiteral("王收费"));
  cancel.exec();
  ASSERT_TRUE(cancel.succeeded()) << cancel.userMessage().toStdString();
  db().commit();
  EXPECT_EQ(today(), (QStringList{"床位费 90.00 90.00 0.00 0.00 0.00 0.00 0.00", "检查费 0.00 0.00 0.00 0.00 0.00 0.00 0.00"}));
}

// The item's income by department and ward (settled lines, a
// cancelled settlement on its day and back on its cancel's): the total row
// first, the departments, the doctor groups under theirs, the lines of no
// department last; one item, one branch, the executing departments, the
// charge time.
TEST_P(SettlementIncomeTest, TheItemIncomeProcedureCountsByDepartmentAndWard) {
  // "name total ward301 ward302 other", the rows in their order.
  const auto run = [&](const char* procedure, const char* basis, const char* item, const char* level, const char* branch,
                       const char* groups) {
    StoredProc p(db(), procedure);
    p.set("as_KSRQ00", "20310301").set("as_KSSJ00", "08:00:00").set("as_JSRQ00", "20310302").set("as_JSSJ00", "17:00:00");
    p.set("as_JSJZ00", basis).set("as_BH0000", item).set("as_TJLB00", level).set("as_YYID00", branch);
    if (groups) p.set("as_YSZBZ0", groups);
    p.exec();
    EXPECT_TRUE(p.succeeded()) << p.userMessage().toStdString();
    const qint64 batch = p.get("AD_ID0000").toLongLong();
    // The column map names the wards this run numbered.
    QStringList map;
    QSqlQuery m = db().select("select BH0000, GHKSBH from BM_GHKSTJ_KSDY00 where ID0000 = :b order by BH0000", {{":b", batch}});
    while (m.next()) map << m.value(0).toString() + "=" + m.value(1).toString().trimmed();
    m.finish();
    EXPECT_EQ(map, (QStringList{"01=301", "02=302"}));
    QStringList out;
    QSqlQuery q = db().select(report_framework::TfrmReportWindow(db(), ItemIncomeSpec()).spec().select, {{":lvID0000", batch}});
    while (q.next()) {
      QStringList row{q.value("BMMC").toString()};
      for (const char* f : {"XMHJ00", "GHKS01", "GHKS02", "GHKS99"}) row << Money::fromVariant(q.value(f)).toString(2);
      out << row.join(' ');
    }
    q.finish();
    db().rollback();
    return out;
  };
  EXPECT_EQ(run("SP_ZY_TDXMTJ_JSBB00", "0", "00", "01", "0", "0"),
            (QStringList{"合计 213.00 183.00 30.00 0.00", "内科 195.00 165.00 30.00 0.00", "东院内科 18.00 18.00 0.00 0.00"}));
  EXPECT_EQ(run("SP_ZY_TDXMTJ_JSBB00", "0", "00", "01", "0", "1"),
            (QStringList{"合计 213.00 183.00 30.00 0.00", "内科 195.00 165.00 30.00 0.00", "    内科一组 90.00 90.00 0.00 0.00",
                         "    其他 105.00 75.00 30.00 0.00", "东院内科 18.00 18.00 0.00 0.00", "    其他 18.00 18.00 0.00 0.00"}));
  // 床位费 alone: 90 + 30 + 40 less the 60.00 cancelled.
  EXPECT_EQ(run("SP_ZY_TDXMTJ_JSBB00", "0", "01", "01", "0", "0"),
            (QStringList{"合计 100.00 70.00 30.00 0.00", "内科 100.00 70.00 30.00 0.00"}));
  // 药品 at the first level: the saline and the pills.
  EXPECT_EQ(run("SP_ZY_TDXMTJ_JSBB00", "0", "09", "02", "0", "0"),
            (QStringList{"合计 28.00 28.00 0.00 0.00", "内科 10.00 10.00 0.00 0.00", "东院内科 18.00 18.00 0.00 0.00"}));
  EXPECT_EQ(run("SP_ZY_TDXMTJ_JSBB00", "0", "00", "01", "1002", "0"),
            (QStringList{"合计 18.00 18.00 0.00 0.00", "东院内科 18.00 18.00 0.00 0.00"}));
  // By the executing department: the blood count done by 外科, the rest of
  // no department, last.
  EXPECT_EQ(run("SP_ZY_TDXMTJ_JSBB01", "0", "00", "01", "0", nullptr),
            (QStringList{"合计 213.00 183.00 30.00 0.00", "外科 20.00 20.00 0.00 0.00", "无科室 193.00 163.00 30.00 0.00"}));
  // By charge time: every line charged in the period, the cancelled
  // settlement's 20.00 of nursing too, S4's bed charged before it not.
  EXPECT_EQ(run("SP_ZY_TDXMTJ_JSBB00", "1", "00", "01", "0", "0"),
            (QStringList{"合计 273.00 243.00 30.00 0.00", "内科 255.00 225.00 30.00 0.00", "东院内科 18.00 18.00 0.00 0.00"}));
}

// The window: ward columns titled from the run's own map, the split sheet
// shown in the grid's place and saved, the split edits checked, the grid
// printer's texts; the doctor groups only with the ordering departments.
TEST_P(SettlementIncomeTest, TheItemIncomeWindowShowsWardsAndSplitsOverSheets) {
  Params().ParamJSSRTDXXTJBBSFCF = QStringLiteral("Y");
  Params().ParamJSSRTDXXTJBBCFLS = 2;
  Params().ParamJSSRTDXXTJBBCFHS = 2;
  std::unique_ptr<report_framework::TfrmReportWindow> w(NewItemIncomeReport(db()));
  w->show();
  w->edFromDate->setDate(QDate(2031, 3, 1));
  w->edFromTime->setTime(QTime(8, 0, 0));
  w->edToDate->setDate(QDate(2031, 3, 2));
  w->edToTime->setTime(QTime(17, 0, 0));
  auto* groups = w->findChild<QCheckBox*>(QStringLiteral("ChkYSZ"));
  w->findChild<QRadioButton*>(QStringLiteral("ckZXTJ"))->setChecked(true);
  EXPECT_FALSE(groups->isEnabled());
  w->findChild<QRadioButton*>(QStringLiteral("ckKDTJ"))->setChecked(true);
  EXPECT_TRUE(groups->isEnabled());
  // The split edits: blank, then 0, refused with their messages.
  auto* columns = w->findChild<QLineEdit*>(QStringLiteral("edcfls"));
  auto* rows = w->findChild<QLineEdit*>(QStringLiteral("edcfhs"));
  EXPECT_EQ(columns->text(), QStringLiteral("2"));
  columns->clear();
  w->BtnQueryClick();
  EXPECT_TRUE(messages.sawText(QStringLiteral("拆分列数不能为空，请重新输入！")));
  columns->setText(QStringLiteral("2"));
  rows->setText(QStringLiteral("0"));
  w->BtnQueryClick();
  EXPECT_TRUE(messages.sawText(QStringLiteral("拆分行数不能为0，请重新输入！")));
  EXPECT_EQ(w->Result->rowCount(), 0);
  // A point cannot be typed.
  QTest::keyClicks(rows, QStringLiteral("2.5"));
  EXPECT_EQ(rows->text(), QStringLiteral("025"));
  rows->setText(QStringLiteral("2"));
  w->BtnQueryClick();
  const GridModel* m = w->Result;
  QStringList captions;
  for (int c = 0; c < m->columnCount(); ++c)
    if (m->column(c).visible) captions << m->column(c).caption;
  EXPECT_EQ(captions, (QStringList{"科室/病区", "合计", "内科病区", "外科病区", "其他"}));
  ASSERT_EQ(m->rowCount(), 3);
  EXPECT_EQ(m->editText(0, m->columnOfField("BMMC")), QStringLiteral("合计"));
  // Five columns at two a page: two column pages of two row pages, shown.
  ASSERT_TRUE(w->SheetView);
  EXPECT_TRUE(w->SheetView->isVisible());
  EXPECT_FALSE(w->DBGridEh1->isVisible());
  EXPECT_TRUE(w->findChild<QCheckBox*>(QStringLiteral("CBCFHSJ"))->isChecked());
  EXPECT_EQ(w->F1Book1.maxCol, 3);
  EXPECT_EQ(w->F1Book1.maxRow, 4 * 6);
  EXPECT_EQ(w->F1Book1.text(1, 1), QStringLiteral("市一院(全部)(所有项目)住院科室核算项目结算收入报表 按(发票项目)统计"));
  EXPECT_TRUE(w->F1Book1.text(2, 1).endsWith(QStringLiteral("  第1页")));
  // The sheet saved, less the last block's footer.
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("special.xlsx"));
  report_framework::SetSplitSaveChooser([file] { return file; });
  w->BtnPrint->click();
  report_framework::SetSplitSaveChooser({});
  EXPECT_TRUE(QFile::exists(file));
  // The grid again; "导出Execl" now goes to the grid printer.
  w->findChild<QCheckBox*>(QStringLiteral("CBCFHSJ"))->click();
  EXPECT_FALSE(w->SheetView->isVisible());
  EXPECT_TRUE(w->DBGridEh1->isVisible());
  {
    his::testing::DialogAnswerer answerer;
    answerer.answer({});
    w->BtnPrint->click();
  }
  EXPECT_EQ(printing::PrintGridData().title, QStringLiteral("市一院(全部)(所有项目)住院结算收入分科报表"));
  EXPECT_EQ(printing::PrintGridData().subtitle,
            QStringLiteral("统计时间:2031-03-01 08:00:00至2031-03-02 17:00:00 按(开单科室 发票项目)统计"));
  EXPECT_TRUE(printing::PrintGridData().footer1.startsWith(QStringLiteral("审核人:_________    制表人: ")));
  // Another branch empties the grid.
  w->edYYJC00->setCurrentIndex(1);
  EXPECT_EQ(w->Result->rowCount(), 0);
}

// Two PostgreSQL connections running the window's procedure at once each
// see and delete only their own batch.
TEST_P(SettlementIncomeTest, TwoConnectionsRunningTheItemIncomeEachKeepTheirOwnBatch) {
  if (engine() != Engine::PostgreSQL) GTEST_SKIP() << "one connection writes at a time on SQLite";
  std::unique_ptr<Database> other = openSecondConnection(QStringLiteral("item_income_second"));
  const auto start = [](Database& db) {
    StoredProc p(db, "SP_ZY_TDXMTJ_JSBB00");
    p.set("as_KSRQ00", "20310301").set("as_KSSJ00", "08:00:00").set("as_JSRQ00", "20310302").set("as_JSSJ00", "17:00:00");
    p.set("as_JSJZ00", "0").set("as_BH0000", "00").set("as_TJLB00", "01").set("as_YYID00", "0").set("as_YSZBZ0", "0");
    p.exec();
    EXPECT_TRUE(p.succeeded());
    return p.get("AD_ID0000").toLongLong();
  };
  const qint64 mine = start(db());
  const qint64 theirs = start(*other);
  ASSERT_NE(mine, theirs);
  EXPECT_EQ(db().scalar("select count(*) from BM_GHKSTJ where ID0000 = :b", {{":b", theirs}}).toInt(), 0);
  db().commit();
  other->commit();
  // Each run's next deletes only its own batch.
  report_framework::DeleteReportBatch(db(), {QStringLiteral("BM_GHKSTJ"), QStringLiteral("BM_GHKSTJ_KSDY00")}, mine, {}, 0);
  EXPECT_EQ(other->scalar("select count(*) from BM_GHKSTJ where ID0000 = :b", {{":b", theirs}}).toInt(), 3);
  EXPECT_EQ(other->scalar("select count(*) from BM_GHKSTJ_KSDY00 where ID0000 = :b", {{":b", theirs}}).toInt(), 2);
  EXPECT_EQ(db().scalar("select count(*) from BM_GHKSTJ where ID0000 = :b", {{":b", mine}}).toInt(), 0);
  other->rollback();
  db().rollback();
}

// The settled income as a cube: the items down with their executing
// departments and a subtotal each, the ordering wards across, the totals
// last; one amount part and one insurance category; the print's condition.
TEST_P(SettlementIncomeTest, TheCubeNestsTheExecutingDepartmentsUnderTheItems) {
  std::unique_ptr<report_framework::TfrmReportWindow> w(NewSettlementCubeReport(db()));
  w->show();
  EXPECT_EQ(w->edFromDate->date(), QDate::currentDate().addDays(-30));
  w->edFromDate->setDate(QDate(2031, 3, 1));
  w->edFromTime->setTime(QTime(8, 0, 0));
  w->edToDate->setDate(QDate(2031, 3, 2));
  w->edToTime->setTime(QTime(17, 0, 0));
  w->BtnQueryClick();
  const auto rows = [&] {
    QStringList out;
    const GridModel* m = w->Result;
    for (int r = 0; r < m->rowCount(); ++r) {
      QStringList row{m->editText(r, 0), m->editText(r, 1)};
      for (int c = 2; c < m->columnCount(); ++c) row << Money::parse(m->editText(r, c)).value_or(Money()).toString(2);
      out << row.join(' ');
    }
    return out;
  };
  QStringList captions;
  for (int c = 0; c < w->Result->columnCount(); ++c) captions << w->Result->column(c).caption;
  EXPECT_EQ(captions, (QStringList{"项目名称", "执行科室", "内科病区", "外科病区", "合计金额"}));
  EXPECT_EQ(rows(), (QStringList{"中成药费 无科室 18.00 0.00 18.00", "中成药费 Sum 18.00 0.00 18.00",
                                 "化验费 外科 20.00 0.00 20.00", "化验费 无科室 20.00 0.00 20.00", "化验费 Sum 40.00 0.00 40.00",
                                 "床位费 无科室 70.00 30.00 100.00", "床位费 Sum 70.00 30.00 100.00",
                                 "护理费 无科室 20.00 0.00 20.00", "护理费 Sum 20.00 0.00 20.00",
                                 "检查费 无科室 25.00 0.00 25.00", "检查费 Sum 25.00 0.00 25.00",
                                 "西药费 无科室 10.00 0.00 10.00", "西药费 Sum 10.00 0.00 10.00", "Sum  183.00 30.00 213.00"}));
  EXPECT_TRUE(w->BtnPrint->isEnabled());
  // The reductions of the city-insured: none; the insured's own lines.
  w->RadioGroup1Items->button(3)->setChecked(true);
  w->BtnQueryClick();
  EXPECT_EQ(rows().last(), QStringLiteral("Sum  7.00 0.00 7.00"));
  w->edYBZXMC->setCurrentIndex(w->edYBZXMC->findText(QStringLiteral("市医保")));
  w->RadioGroup1Items->button(0)->setChecked(true);
  w->BtnQueryClick();
  EXPECT_EQ(rows(), (QStringList{"中成药费 无科室 18.00 0.00 18.00", "中成药费 Sum 18.00 0.00 18.00", "床位费 无科室 0.00 30.00 30.00",
                                 "床位费 Sum 0.00 30.00 30.00", "Sum  18.00 30.00 48.00"}));
  // The print: the title, the period with the condition, "Sum" as 小计 and 合计.
  w->RadioGroup1Items->button(3)->setChecked(true);
  w->BtnQueryClick();
  EXPECT_EQ(rows().last(), QStringLiteral("Sum  0.00 0.00 0.00")) << "the city-insured's lines were not reduced";
  w->BtnPrint->click();
  report_framework::TfrmZYSF_DecisionPrint* print = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* p = qobject_cast<report_framework::TfrmZYSF_DecisionPrint*>(top)) print = p;
  if (!print) print = w->window()->findChild<report_framework::TfrmZYSF_DecisionPrint*>();
  ASSERT_TRUE(print);
  EXPECT_EQ(print->windowTitle(), QStringLiteral("医院结算收入报表打印"));
  QStringList cells;
  for (int r = 1; r <= print->Book().maxRow; ++r)
    for (int c = 1; c <= print->Book().maxCol; ++c) cells << print->Book().text(r, c);
  const QString sheet = cells.join('|');
  EXPECT_TRUE(sheet.contains(QStringLiteral("医院结算收入报表"))) << sheet.toStdString();
  EXPECT_TRUE(sheet.contains(QStringLiteral("日期：2031-03-01至2031-03-02(市医保 减免)  打印日期："))) << sheet.toStdString();
  EXPECT_TRUE(sheet.contains(QStringLiteral("小计")));
  EXPECT_TRUE(sheet.contains(QStringLiteral("合计")));
  const QPointer<report_framework::TfrmZYSF_DecisionPrint> first(print);
  print->close();
  // Every patient and every amount: no brackets.
  w->edYBZXMC->setCurrentIndex(0);
  w->RadioGroup1Items->button(0)->setChecked(true);
  w->BtnQueryClick();
  w->BtnPrint->click();
  report_framework::TfrmZYSF_DecisionPrint* plain = nullptr;
  for (auto* p : w->window()->findChildren<report_framework::TfrmZYSF_DecisionPrint*>())
    if (p != first.data()) plain = p;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* p = qobject_cast<report_framework::TfrmZYSF_DecisionPrint*>(top); p && p != first.data()) plain = p;
  ASSERT_TRUE(plain);
  EXPECT_TRUE(plain->Book().text(2, 1).startsWith(QStringLiteral("日期：2031-03-01至2031-03-02  打印日期：")))
      << plain->Book().text(2, 1).toStdString();
  plain->close();
}

// The department settlement income's procedures: rows by ordering,
// executing department or doctor group, the arrears, one amount part, one
// first-level item, the temporary stays; the special by ward; the ward
// window one ward's lines.
TEST_P(SettlementIncomeTest, TheDepartmentIncomeProceduresCountByRowAndItem) {
  // "key total arrears" per row, and the item columns' codes.
  const auto run = [&](const char* procedure, std::vector<std::pair<const char*, const char*>> inputs, QStringList* map = nullptr) {
    StoredProc p(db(), procedure);
    p.set("AS_KSRQ00", "20310301").set("AS_KSSJ00", "08:00:00").set("AS_JSRQ00", "20310302").set("AS_JSSJ00", "17:00:00");
    for (const auto& [name, value] : inputs) p.set(name, value);
    p.exec();
    EXPECT_TRUE(p.succeeded()) << p.userMessage().toStdString();
    QStringList out;
    QSqlQuery q = db().select("select BMBH00, XMHJ00, YPHJ00, BZSM01 from BM_YYSFTJ where ID0000 = :b order by BMBH00",
                              {{":b", p.get("AD_ID0000")}});
    while (q.next())
      out << q.value(0).toString() + " " + Money::fromVariant(q.value(1)).toString(2) + " " + Money::fromVariant(q.value(2)).toString(2) +
                 (q.value(3).toString().isEmpty() ? QString() : QLatin1Char(' ') + q.value(3).toString());
    q.finish();
    if (map) {
      QSqlQuery m = db().select("select GHKSMC from BM_GHKSTJ_KSDY00 where ID0000 = :b order by BH0000", {{":b", p.get("AD_ID0001")}});
      while (m.next()) *map << m.value(0).toString().trimmed();
    }
    db().rollback();
    return out;
  };
  QStringList map;
  EXPECT_EQ(run("SP_ZY_KSHSXMSR", {{"as_JSJZ00", "0"}, {"as_TJLB00", "0"}, {"AS_FYFSLB", "0"}, {"as_KDZX00", "0"},
                                   {"as_HSBH00", "00"}, {"as_TJFS00", "0"}},
                &map),
            (QStringList{"201 195.00 25.00", "299 18.00 0.00", "999999999 213.00 25.00"}));
  EXPECT_EQ(map, (QStringList{"01", "03", "04", "07", "09", "10"}));
  EXPECT_EQ(run("SP_ZY_KSHSXMSR", {{"as_JSJZ00", "0"}, {"as_TJLB00", "0"}, {"AS_FYFSLB", "0"}, {"as_KDZX00", "1"},
                                   {"as_HSBH00", "00"}, {"as_TJFS00", "0"}}),
            (QStringList{"0 193.00 25.00", "202 20.00 0.00", "999999999 213.00 25.00"}));
  EXPECT_EQ(run("SP_ZY_KSHSXMSR", {{"as_JSJZ00", "0"}, {"as_TJLB00", "0"}, {"AS_FYFSLB", "0"}, {"as_KDZX00", "3"},
                                   {"as_HSBH00", "00"}, {"as_TJFS00", "0"}}),
            (QStringList{"0 123.00 25.00", "1 90.00 0.00", "999999999 213.00 25.00"}));
  // The reductions and discounts (the other payment) alone.
  EXPECT_EQ(run("SP_ZY_KSHSXMSR", {{"as_JSJZ00", "0"}, {"as_TJLB00", "0"}, {"AS_FYFSLB", "3"}, {"as_KDZX00", "0"},
                                   {"as_HSBH00", "00"}, {"as_TJFS00", "0"}}).last(),
            QStringLiteral("999999999 7.00 25.00"));
  // Under 药品 at the first level: the saline and the pills.
  EXPECT_EQ(run("SP_ZY_KSHSXMSR", {{"as_JSJZ00", "0"}, {"as_TJLB00", "1"}, {"AS_FYFSLB", "0"}, {"as_KDZX00", "0"},
                                   {"as_HSBH00", "09"}, {"as_TJFS00", "0"}}),
            (QStringList{"201 10.00 0.00", "299 18.00 0.00", "999999999 28.00 0.00"}));
  // No stay was admitted as temporary.
  EXPECT_EQ(run("SP_ZY_KSHSXMSR", {{"as_JSJZ00", "0"}, {"as_TJLB00", "0"}, {"AS_FYFSLB", "0"}, {"as_KDZX00", "0"},
                                   {"as_HSBH00", "00"}, {"as_TJFS00", "2"}}),
            QStringList{"999999999 0.00 0.00"});
  EXPECT_EQ(run("SP_ZY_KSHSXMSR_TS", {{"as_JSJZ00", "0"}, {"as_TJLB00", "1"}, {"as_YYID00", "0"}, {"as_YSZBZ0", "0"}}),
            (QStringList{"301 183.00 25.00 内科病区", "302 30.00 0.00 外科病区", "999999999 213.00 25.00"}));
  EXPECT_EQ(run("SP_ZY_KSHSXMSR_TS", {{"as_JSJZ00", "0"}, {"as_TJLB00", "1"}, {"as_YYID00", "0"}, {"as_YSZBZ0", "1"}}),
            (QStringList{"0 123.00 25.00 其他", "1 90.00 0.00 内科一组", "999999999 213.00 25.00"}));
  EXPECT_EQ(run("SP_ZY_BQKSHSXMSR", {{"as_TJLB00", "0"}, {"as_XXLB00", "0"}, {"as_KDBQ00", "302"}}),
            (QStringList{"201 30.00 0.00", "999999999 30.00 0.00"}));
}

// The three windows: captions, the order of the rows, the special window's
// zero columns hidden, the ward window's title; the department window
// split over sheets where the site splits.
TEST_P(SettlementIncomeTest, TheDepartmentIncomeWindowsShowAndPrintTheirRows) {
  const auto open = [&](DepartmentIncomeWindow kind) {
    std::unique_ptr<report_framework::TfrmReportWindow> w(NewDepartmentSettlementReport(db(), kind));
    w->show();
    w->edFromDate->setDate(QDate(2031, 3, 1));
    w->edFromTime->setTime(QTime(8, 0, 0));
    w->edToDate->setDate(QDate(2031, 3, 2));
    w->edToTime->setTime(QTime(17, 0, 0));
    return w;
  };
  const auto shownCaptions = [](const GridModel* m) {
    QStringList out;
    for (int c = 0; c < m->columnCount(); ++c)
      if (m->column(c).visible) out << m->column(c).caption;
    return out;
  };
  const auto names = [](const GridModel* m) {
    QStringList out;
    for (int r = 0; r < m->rowCount(); ++r) out << m->editText(r, m->columnOfField("BMMC00"));
    return out;
  };
  auto d = open(DepartmentIncomeWindow::Department);
  EXPECT_FALSE(d->BtnTSDY->isVisible()) << "no split: no special print";
  d->BtnQueryClick();
  EXPECT_EQ(shownCaptions(d->Result), (QStringList{"编号", "科  室", "合 计", "欠 费", "床位费", "检查费", "化验费", "护理费", "西药费",
                                                   "中成药费", "卫 材"}));
  EXPECT_EQ(names(d->Result), (QStringList{"内科", "东院内科", "合计"}));
  {
    his::testing::DialogAnswerer answerer;
    answerer.answer({});
    d->BtnPrint->click();
  }
  EXPECT_EQ(printing::PrintGridData().title, QStringLiteral("市一院住院科室核算项目结算收入报表(发票项目)"));
  EXPECT_TRUE(printing::PrintGridData().footer1.startsWith(QStringLiteral("制单：       出纳：")));
  // Where the site splits: three columns a page, the sheet to the sink.
  Params().ParamEJBBSFCF = QStringLiteral("Y");
  Params().ParamEJBBCFLS = 3;
  Params().ParamEJBBCFHS = 2;
  auto split = open(DepartmentIncomeWindow::Department);
  EXPECT_TRUE(split->BtnTSDY->isVisible());
  split->BtnQueryClick();
  std::vector<printing::Workbook> sheets;
  report_framework::SetSplitPrintSink([&](const printing::Workbook& b) {
    sheets.push_back(b);
    return QString();
  });
  split->BtnPrint->click();
  report_framework::SetSplitPrintSink({});
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_EQ(sheets[0].text(1, 1), QStringLiteral("市一院住院科室核算项目结算收入报表(发票项目)"));
  EXPECT_EQ(sheets[0].text(3, 1), QStringLiteral("编号"));
  EXPECT_TRUE(sheets[0].text(6, 1).startsWith(QStringLiteral("分管院长:")));

  // The special window: the wards, the zero columns hidden but 欠费.
  Params().ParamEJBBSFCF = QStringLiteral("N");
  auto special = open(DepartmentIncomeWindow::Special);
  special->BtnQueryClick();
  EXPECT_EQ(names(special->Result), (QStringList{"内科病区", "外科病区", "合计"}));
  const QStringList specialCaptions = shownCaptions(special->Result);
  EXPECT_TRUE(specialCaptions.contains(QStringLiteral("欠费")));
  EXPECT_FALSE(specialCaptions.contains(QStringLiteral("卫 材")));
  EXPECT_EQ(specialCaptions.first(), QStringLiteral("开单病区"));

  auto ward = open(DepartmentIncomeWindow::Ward);
  auto* wards = ward->findChild<TExpandComboBox*>(QStringLiteral("edBQMC00"));
  wards->setCurrentIndex(int(wards->Values.indexOf(QStringLiteral("302"))));
  ward->BtnQueryClick();
  EXPECT_EQ(names(ward->Result), (QStringList{"内科", "合计"}));
  EXPECT_EQ(shownCaptions(ward->Result).first(), QStringLiteral("开单科室"));
  {
    his::testing::DialogAnswerer answerer;
    answerer.answer({});
    ward->BtnTSDY->click();
  }
  EXPECT_EQ(printing::PrintGridData().title, QStringLiteral("市一院住院病区(外科病区)结算收入报表"));
  EXPECT_TRUE(printing::PrintGridData().subtitle.endsWith(QStringLiteral("  (发票项目)")));
}

// Thirteen fee categories: the grid shows them all, the layout the first
// twelve.
TEST_P(SettlementIncomeTest, ThirteenFeeCategoriesInTheGridTwelveInTheLayout) {
  for (int n = 20; n < 30; ++n)
    db().exec("insert into BM_BRFBB0 (FBBH00, FBMC00, SFYX00) values (:n, :name, 'Y')",
              {{":n", n}, {":name", QStringLiteral("费别%1").arg(n)}});
  db().commit();
  auto w = window();
  w->BtnQueryClick();
  QStringList captions;
  for (int c = 0; c < w->Result->columnCount(); ++c) captions << w->Result->column(c).caption;
  EXPECT_EQ(captions.size(), 2 + 13 + 3);
  EXPECT_EQ(captions.at(14), QStringLiteral("费别29"));
  w->RowButton(QStringLiteral("BtnFr3"))->click();
  QString layout;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* p = qobject_cast<printing::TFormRpPreview*>(top); p && p->isVisible()) {
      for (const auto& page : p->Pages().pages) layout += page.texts().join('|');
      p->close();
    }
  EXPECT_TRUE(layout.contains(QStringLiteral("费别28"))) << layout.toStdString();
  EXPECT_FALSE(layout.contains(QStringLiteral("费别29"))) << layout.toStdString();
}

// The hospitals' switches: all of yesterday by default, and the special
// item window's caption as the site's income by department.
TEST_P(SettlementIncomeTest, TheHospitalSwitchesSetThePeriodAndTheCaption) {
  Session().DeptHospitalId = QStringLiteral("1001");
  setLoginIni(QStringLiteral("SWITCHES"), QStringLiteral("JSSRBB_ZR"), QStringLiteral("1003,1001"));
  std::unique_ptr<report_framework::TfrmReportWindow> w(NewSettlementIncomeReport(db()));
  w->show();
  const QDate yesterday = QDate::currentDate().addDays(-1);
  EXPECT_EQ(w->edFromDate->date(), yesterday);
  EXPECT_EQ(w->edToDate->date(), yesterday);
  EXPECT_EQ(w->edFromTime->time(), QTime(0, 0, 0));
  EXPECT_EQ(w->edToTime->time(), QTime(23, 59, 59));
  Params().SiteIdCopy = QStringLiteral("1001");
  std::unique_ptr<report_framework::TfrmReportWindow> plain(NewItemIncomeReport(db()));
  plain->show();
  EXPECT_EQ(plain->windowTitle(), QStringLiteral("结算(记帐)收入特定项目统计报表"));
  setLoginIni(QStringLiteral("SWITCHES"), QStringLiteral("TDXMTJ_FKBB"), QStringLiteral("1001"));
  std::unique_ptr<report_framework::TfrmReportWindow> site(NewItemIncomeReport(db()));
  site->show();
  EXPECT_EQ(site->windowTitle(), QStringLiteral("住院结算收入分科报表"));
}

// A ward added before a run takes the first column: every amount stays
// under its own ward's title.
TEST_P(SettlementIncomeTest, AWardAddedTakesItsColumnAndTheAmountsKeepTheirTitles) {
  db().exec("insert into BM_BMBM00 (BMBH00, BMMC00, BH0000, BMXZ00, FLAG00) values (309, '新病区', '0001', '9', '1')");
  db().commit();
  std::unique_ptr<report_framework::TfrmReportWindow> w(NewItemIncomeReport(db()));
  w->show();
  w->edFromDate->setDate(QDate(2031, 3, 1));
  w->edFromTime->setTime(QTime(8, 0, 0));
  w->edToDate->setDate(QDate(2031, 3, 2));
  w->edToTime->setTime(QTime(17, 0, 0));
  w->BtnQueryClick();
  const GridModel* m = w->Result;
  QStringList shown;
  for (int c = 0; c < m->columnCount(); ++c)
    if (m->column(c).visible && m->column(c).field.startsWith(QLatin1String("GHKS")))
      shown << m->column(c).caption + "=" + Money::parse(m->editText(0, c)).value_or(Money()).toString(2);
  EXPECT_EQ(shown, (QStringList{"新病区=0.00", "内科病区=183.00", "外科病区=30.00", "其他=0.00"}));
}

// The single-disease settlements: a stay settled twice under one disease
// and quota is one row; a settlement of no charges and a cancelled one are
// none; the cashier by name, and a name nobody bears matches nothing.
TEST_P(SettlementIncomeTest, TheSingleDiseaseSettlementsByStay) {
  db().exec("insert into BM_DBZDEB (DBZBM0, DBZMC0) values ('K35.800', '急性阑尾炎')");
  settle(10, 3, "01", "20310301", "10:00:00", {{19, "800"}});
  settle(11, 3, "01", "20310302", "10:00:00", {{1, "60"}});
  settle(12, 3, "01", "20310302", "11:00:00", {});
  settle(13, 3, "01", "20310302", "12:00:00", {{1, "30"}});
  for (int n = 11; n <= 13; ++n) db().exec("update ZY_JZB000 set ZYID00 = 9110 where JZDH00 = :n", {{":n", 9000 + n}});
  db().exec("update ZY_JZB000 set QXBZ00 = '1' where JZDH00 = 9013");
  db().exec("update ZY_BRXXB0 set FBBH00 = 3, YBLB00 = '01' where ZYID00 in (9110)");
  db().exec("update ZY_JZB000 set DBZBM0 = 'K35.800', YBYL04 = -1000, TCJJZF = 600, GRZHZF = 50, ZFJE00 = 150, YBYL19 = 20,"
            " YBYL05 = 10, JZY000 = 1001 where JZDH00 between 9010 and 9013");
  db().commit();
  std::unique_ptr<report_framework::TfrmReportWindow> w(NewSingleDiseaseReport(db()));
  w->show();
  w->edFromDate->setDate(QDate(2031, 3, 1));
  w->edToDate->setDate(QDate(2031, 3, 2));
  w->BtnQueryClick();
  const auto rows = [&] {
    QStringList out;
    const GridModel* m = w->Result;
    for (int r = 0; r < m->rowCount(); ++r) {
      QStringList row{m->editText(r, m->columnOfField("ZYH000")), m->editText(r, m->columnOfField("DBZMC0"))};
      for (const char* f : {"HDJE00", "HJJE00", "TCJJZF", "YBDEZF", "YBTCCE"})
        row << Money::parse(m->editText(r, m->columnOfField(QString::fromLatin1(f)))).value_or(Money()).toString(2);
      out << row.join(' ');
    }
    return out;
  };
  // 9110: 800.00 and 60.00 under one quota; the fund 600.00 twice, the
  // patient's quota part 150 - 20 twice, the fund short of the quota 400.00 twice.
  EXPECT_EQ(rows(), QStringList{"9110 急性阑尾炎 1000.00 860.00 1200.00 260.00 800.00"});
  EXPECT_TRUE(w->BtnTSDY->isEnabled());
  w->edSFY000->setText(QStringLiteral("无此人"));
  w->BtnQueryClick();
  EXPECT_EQ(w->Result->rowCount(), 0);
  EXPECT_FALSE(w->BtnTSDY->isEnabled());
  const QString cashier = db().scalar("select ZWXM00 from BM_YGBM00 where YGBH00 = 1001").toString().trimmed();
  db().rollback();
  w->edSFY000->setText(cashier);
  w->BtnQueryClick();
  EXPECT_EQ(w->Result->rowCount(), 1);
  {
    his::testing::DialogAnswerer answerer;
    answerer.answer({});
    w->BtnTSDY->click();
  }
  EXPECT_EQ(printing::PrintGridData().title, QStringLiteral("市一院住院单病种结算报表"));
  EXPECT_EQ(printing::PrintGridData().subtitle, QStringLiteral("统计时间:2031-03-01 至 2031-03-02   收费员:") + cashier);
  EXPECT_TRUE(printing::PrintGridData().footer1.endsWith(QStringLiteral("       审核:")));
}

// The rural scheme's settlements: the hospital's block and a block a ward,
// the rows lined up by category; trauma by the stay's diagnosis.
TEST_P(SettlementIncomeTest, TheRuralSettlementsByWardAndTrauma) {
  db().exec("insert into ZS_ICD900 (ICD900, JBMC00, SFWS00) values ('X99.901', '测试外伤', '1')");
  settle(14, 3, "NH", "20310301", "09:00:00", {{1, "50", "0", "0", 201, 302}});
  db().exec("update ZY_BRXXB0 set DQBQ00 = 302, CYZD00 = 'X99.901' where ZYID00 = 9114");
  db().commit();
  std::unique_ptr<report_framework::TfrmReportWindow> w(NewRuralSettlementsReport(db()));
  w->show();
  EXPECT_EQ(w->edFromTime->time(), QTime(0, 0, 0));
  EXPECT_EQ(w->edToTime->time(), QTime(23, 59, 59));
  w->edFromDate->setDate(QDate(2031, 3, 1));
  w->edToDate->setDate(QDate(2031, 3, 2));
  const auto grid = [&] {
    QStringList out;
    const GridModel* m = w->Result;
    QStringList head;
    for (int c = 0; c < m->columnCount(); ++c) head << m->column(c).caption;
    out << head.join(',');
    for (int r = 0; r < m->rowCount(); ++r) {
      QStringList row;
      for (int c = 0; c < m->columnCount(); ++c) row << m->editText(r, c);
      out << row.join(',');
    }
    return out;
  };
  w->BtnQueryClick();
  const QStringList all = grid();
  ASSERT_EQ(all.size(), 3) << all.join('\n').toStdString();
  EXPECT_EQ(all.at(0), QStringLiteral("病区,总费用,人数,平均费用,自付金额,医保支付,内科病区|病区,内科病区|总费用,内科病区|人数,"
                                      "内科病区|平均费用,内科病区|自付金额,内科病区|医保支付,外科病区|病区,外科病区|总费用,"
                                      "外科病区|人数,外科病区|平均费用,外科病区|自付金额,外科病区|医保支付"));
  EXPECT_TRUE(all.at(1).startsWith(QStringLiteral("新农合,90.00,2,45.00,90.00,25.00,新农合,40.00,1,40.00,40.00,25.00,新农合,50.00,1,50.00,50.00,0.00")))
      << all.at(1).toStdString();
  EXPECT_TRUE(all.at(2).startsWith(QStringLiteral("合计,90.00,2,")));
  auto* trauma = w->findChild<QComboBox*>(QStringLiteral("EdtWSQK"));
  trauma->setCurrentIndex(1);
  w->BtnQueryClick();
  EXPECT_EQ(grid().at(1), QStringLiteral("新农合,50.00,1,50.00,50.00,0.00,新农合,50.00,1,50.00,50.00,0.00"));
  trauma->setCurrentIndex(2);
  w->BtnQueryClick();
  EXPECT_TRUE(grid().at(1).startsWith(QStringLiteral("新农合,40.00,1,40.00,40.00,25.00,新农合,40.00")));
  {
    his::testing::DialogAnswerer answerer;
    answerer.answer({});
    w->BtnTSDY->click();
  }
  EXPECT_EQ(printing::PrintGridData().title, QStringLiteral("市一院农合结算分区统计报表"));
  EXPECT_TRUE(printing::PrintGridData().footer1.startsWith(QStringLiteral("统计人: ")));
}

HIS_INSTANTIATE_DB_TEST(SettlementIncomeTest);

}  // namespace
}  // namespace his::income

