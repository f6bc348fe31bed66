// The settlement statements of a self-pay settlement the settling procedure
// books today: 林秀's 812.34 of charges (bed 612.34, tests 200.00) against
// her 1000.00 of deposits, 187.66 paid back.
#include <QDateEdit>
#include <QTimeEdit>
#include <gtest/gtest.h>
#include <memory>

#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "core/session/session_state.h"
#include "core/widgets/lookup_edit.h"
#include "printing/print_grid_form.h"
#include "reports/income/settlement_statements_report.h"
#include "settlement/tests/settle_test_support.h"
#include "testing/dialog_answerer.h"

// GoogleTest finds this overload through QString's namespace, so a failed comparison prints
// readable text in quotes.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace his::income {
namespace {

using settlement::testing::SettleStaySpec;

class SettlementStatementsTest : public his::testing::DbTest {
 protected:
  // Seeds one stay with its document and deposit, commits, runs the settling procedure and returns
  // the number it hands back in AD_JZDH00. The EXPECT on success doesn't stop the helper, so the
  // caller has to check the number before using it.
  qint64 settle() {
    SettleStaySpec s;
    s.fee = 1;
    s.insurance = "0";
    s.insuranceStayNo = "0";
    s.cash = Money::fromCents(100000);
    s.transfer = Money();
    settlement::testing::SeedSettleStay(db(), s);
    // 612.34 + 200.00 gives the 812.34 passed below as text in AD_BRZJE0, AD_HJJE00 and AD_ZFJE00.
    // Change an amount here and those parameters and the expected rows must change too.
    settlement::testing::SeedDocument(db(), s, {61001, "20261203", {{1, "床位费", Money::fromCents(61234), 1, Money()},
                                                                  {10, "血常规", Money::fromCents(20000), 1, Money()}}});
    settlement::testing::SeedDeposit(db(), s, 71001, Money::fromCents(100000));
    db().commit();
    StoredProc p(db(), "SP_ZY_BRFY00_JS0000");
    p.set("AS_QSDJH0", 61001).set("AS_ZZDJH0", 61001).set("AS_YBDJH0", "0").set("AS_ZYH000", s.inpatientNo);
    p.set("AD_ZYID00", s.stay).set("AD_BRID00", s.patient).set("AD_JFLBID", s.account);
    p.set("AS_XM0000", s.name).set("AS_XB0000", "女").set("AD_BRFB00", s.account);
    p.set("AD_BRZJE0", "812.34").set("AD_JZJE00", 0).set("AD_GFJE00", 0).set("AD_HJJE00", "812.34");
    p.set("AD_JMJE00", 0).set("AS_ZPZH00", s.insurance).set("AD_GRZHZF", 0).set("AD_TCJJZF", 0);
    p.set("AD_ZFJE00", "812.34").set("AD_JZY000", 1001).set("AS_JZYXM0", "王收费").set("AD_JZYKS0", 101);
    p.set("AS_JMYY00", "").set("AS_YJJXH0", "0").set("AS_CZBZ00", "1").set("AS_SFYB00", "N");
    // 71001 is the number of the deposit seeded above; the two must stay the same.
    p.set("AS_JFDJHS", "71001,0").set("AS_JSZZRQ", "20261210").set("AS_TSBZBH", "");
    p.set("ad_YEXM00", "全部").set("ad_DBZBM0", "").set("ad_XFBXJE", 0).set("ad_XFBXID", "").set("ad_YBJKLX", "-1");
    p.exec();
    EXPECT_TRUE(p.succeeded()) << p.userMessage().toStdString();
    db().commit();
    return p.get("AD_JZDH00").toLongLong();
  }
  // The application object must exist before any widget is built. The caller owns the window.
  std::unique_ptr<report_framework::TfrmReportWindow> open() {
    his::testing::ensureApplication();
    std::unique_ptr<report_framework::TfrmReportWindow> w(NewSettlementStatements(db()));
    w->show();
    return w;
  }
  // Flattens each grid row to the text of BZSM01 to BZSM09 joined by bars. Only trailing blanks
  // are dropped, so a leading blank still shows as a bar at the start, as in "|退款|187.66".
  static QStringList rows(const GridModel* m) {
    QStringList out;
    for (int r = 0; r < m->rowCount(); ++r) {
      QStringList row;
      for (int c = 1; c <= 9; ++c) row << m->editText(r, m->columnOfField(QStringLiteral("BZSM0%1").arg(c)));
      while (!row.isEmpty() && row.last().isEmpty()) row.removeLast();
      out << row.join('|');
    }
    return out;
  }
};

TEST_P(SettlementStatementsTest, AStatementListsItsItemsAndWhatCrossedTheDesk) {
  const qint64 settlement = settle();
  ASSERT_GT(settlement, 2);
  auto w = open();
  EXPECT_EQ(w->edFromTime->time(), QTime(0, 0, 0));
  EXPECT_EQ(w->edToTime->time(), QTime(23, 59, 59));
  // The dates stay as the window opened them, so the default range has to cover the settlement
  // just booked.
  w->BtnQueryClick();
  const QStringList got = rows(w->Result);
  // Stops here on a short result, since the fixed positions read below would be out of range.
  ASSERT_GE(got.size(), 5) << got.join('\n').toStdString();
  EXPECT_TRUE(got.at(0).startsWith(QStringLiteral("结算单号|%1|住院号|S0001|姓名|林秀|结算时间|").arg(settlement))) << got.at(0).toStdString();
  EXPECT_TRUE(got.at(0).endsWith(QStringLiteral("收费员:王收费")));
  EXPECT_EQ(got.at(1), QStringLiteral("项目|金额|自付|项目|金额|自付|项目|金额|自付"));
  // The items' amounts add up to the charges.
  Money items;
  // Skips the heading and caption rows at the top and the two summary rows at the end.
  for (int r = 2; r < got.size() - 2; ++r) {
    const QStringList cells = got.at(r).split('|');
    // Items sit three to a row as name, amount and own share, so the amounts are cells 1, 4 and 7.
    // An amount that can't be parsed counts as zero and makes the total fall short.
    for (int i = 1; i < cells.size(); i += 3) items += Money::parse(cells.at(i)).value_or(Money());
  }
  EXPECT_EQ(items, Money::fromCents(81234));
  EXPECT_EQ(got.at(got.size() - 2), QStringLiteral("摘要|费用合计|812.34|自付|812.34|减免|0.00|预交金|1000.00"));
  EXPECT_EQ(got.last(), QStringLiteral("|退款|187.66"));
  EXPECT_EQ(w->Result->columns().front().caption, QString());
  EXPECT_TRUE(w->BtnTSDY->isEnabled());
  {
    // The answerer must be in place before the click, which runs its handler before returning.
    his::testing::DialogAnswerer answerer;
    answerer.answer({});
    w->BtnTSDY->click();
  }
  EXPECT_TRUE(printing::PrintGridData().title.endsWith(QStringLiteral("住院结算单查询")));

  // The cashier by name: his own statements; a name nobody bears, none.
  const struct {
    const char* name;
    // The quoted name would match every row if it were spliced into the SQL text; as a plain value
    // it matches nobody. An empty name sets no cashier filter, so the statement is found.
    bool found;
  } cases[] = {{"王收费", true}, {"无此人", false}, {"1' or '1'='1", false}, {"", true}};
  for (const auto& c : cases) {
    w->edSFY000->setText(QString::fromUtf8(c.name));
    w->BtnQueryClick();
    EXPECT_EQ(w->Result->rowCount() > 0, c.found) << c.name;
  }
}

// The TEST_P body above runs only through this instantiation.
HIS_INSTANTIATE_DB_TEST(SettlementStatementsTest);

}  // namespace
}  // namespace his::income
