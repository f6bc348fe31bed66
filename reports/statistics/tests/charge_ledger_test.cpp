// A stay's ledger on what the test booked: charges, a deposit, a correction,
// a refund and an interim settlement on five days.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <gtest/gtest.h>
#include <map>

#include "charges/charge_detail_form.h"
#include "charges/tests/list_grid_support.h"
#include "printing/print_grid_form.h"
#include "reports/statistics/charge_ledger_window.h"
#include "reports/statistics/tests/stay_statistics_support.h"
#include "testing/dialog_answerer.h"

namespace his::statistics {
namespace {

using namespace testing_support;
using report_framework::Control;

// Checks one stay's day-by-day ledger twice, through the stored procedure and through the ledger
// window. SetUp books charges, a deposit, a correction, a refund and a settlement on the five days
// before kDay and commits them, so both tests start from the same figures. The first test compares
// the procedure's rows amount by amount; the second runs the window, follows a cell down to its
// charge lines and prints.
const QDate kDay(2020, 5, 20);

class ChargeLedgerTest : public StayStatisticsTest {
 protected:
  void SetUp() override {
    StayStatisticsTest::SetUp();
    // A skip raised in the base SetUp returns only from the base, so without this check the
    // bookings below would still run.
    if (IsSkipped()) return;
    admit(451, "2", kDay.addDays(-10), {}, 301, "NK51");
    charge(451, kDay.addDays(-5), {{1, "普通床位费", "日", 3000, 2}, {26, "氯化钠注射液", "支", 420, 2}});
    deposit(451, 10000);
    // deposit() is given no date, so its row is moved to day-4 here; that gives it a ledger day of
    // its own, where the balance goes from -68.40 to 31.60.
    db().exec("update ZY_BRJFB0 set JFRQ00 = :d where ZYID00 = 451", {{":d", Day(kDay.addDays(-4))}});
    const qint64 doc = db().scalar("select min(DJH000) from ZY_BRFY00 where ZYID00 = 451").toLongLong();
    // A correction reversing the drug on day-3, a refund of a bed day on day-2.
    line(doc, 26, "氯化钠注射液", "-8.40", kDay.addDays(-3), doc);
    line(doc, 1, "普通床位费", "-30.00", kDay.addDays(-2), 0);
    // Settling comes after both negative lines because the expected settlement row holds their
    // net: 68.40 - 8.40 - 30.00 = 30.00. The flag set afterwards goes with the expected kind 1,
    // captioned 中途结算.
    const qint64 settlement = settle(451, kDay.addDays(-1));
    db().exec("update ZY_JZB000 set CZBZ00 = '0' where JZDH00 = :j", {{":j", settlement}});
    db().commit();
  }
  // Inserts one negative line directly. The quantity is fixed at -1 and the price is the amount
  // without its first character, so "-8.40" becomes 8.40 times -1; the amount must therefore start
  // with a minus sign. A reversed of 0 is stored as a null CXDJH0, which sets the refund apart
  // from the correction.
  void line(qint64 doc, int item, const char* name, const char* amount, const QDate& day, qint64 reversed) {
    db().exec("insert into ZY_FYMX00 (MXID00, DJH000, ZYID00, BRID00, ZYH000, XMBH00, XMMC00, XMDJ00, XMSL00, HJJE00, ZFJE00,"
              " CXBZ00, CXDJH0, JZDH00, CZRQ00, CZSJ00) values (:m, :d, 451, 90451, 'T451', :xm, :mc, :je, -1, :je2, :je3, '-',"
              " :cx, 0, :rq, '11:00:00')",
              {{":m", db().nextVal("SQ_ZY_FYMX00_MXID00")}, {":d", doc}, {":xm", item}, {":mc", QString::fromUtf8(name)},
               {":je", QString::fromLatin1(amount).mid(1)}, {":je2", QString::fromLatin1(amount)}, {":je3", QString::fromLatin1(amount)},
               {":cx", reversed ? QVariant(reversed) : QVariant(QMetaType(QMetaType::LongLong))}, {":rq", Day(day)}});
  }
  // One ledger row. A null item column gets no key in the map, so a missing key is not the same as
  // "0.00": the deposit day has only 41 and 42, while the settlement day holds 9 as 0.00.
  struct Entry {
    QString day;
    int kind;
    QString total;
    std::map<int, QString> items;  // with 41 deposits and 42 balance
  };
  // Runs the procedure and reads the rows filed under the batch number it returns. The rollback
  // drops what the run left uncommitted; SetUp's data stays because it was committed.
  std::vector<Entry> ledger(const QString& number, const char* kind) {
    StoredProc p(db(), QStringLiteral("SP_ZY_BRMXZ0_TJ0000"));
    p.set(QStringLiteral("as_ZYH000"), number);
    p.set(QStringLiteral("as_TJBZ00"), QString::fromLatin1(kind));
    p.exec();
    EXPECT_TRUE(p.userMessage().isEmpty());
    std::vector<Entry> out;
    QStringList items;
    for (int n = 1; n <= 80; ++n) items << QStringLiteral("GHKS%1").arg(n, 2, 10, QLatin1Char('0'));
    QSqlQuery q = db().select(QStringLiteral("select GHRQ00, DYID00, XMHJ00, ") + items.join(',') +
                                  QStringLiteral(" from BM_GHKSTJ where ID0000 = :b order by GHRQ00, DYID00"),
                              {{":b", p.get(QStringLiteral("AD_ID0000"))}});
    while (q.next()) {
      Entry e{q.value(0).toString(), q.value(1).toInt(), Money::fromVariant(q.value(2)).toString(2), {}};
      // Three columns precede the items in the select, so GHKS01 sits at index 3, which is 2 + n
      // for n = 1.
      for (int n = 1; n <= 80; ++n)
        if (!q.value(2 + n).isNull()) e.items[n] = Money::fromVariant(q.value(2 + n)).toString(2);
      out.push_back(e);
    }
    q.finish();
    db().rollback();
    return out;
  }
};

TEST_P(ChargeLedgerTest, EachDayShowsItsKindsOfEntryAndTheBalanceAfterIt) {
  const auto rows = ledger(QStringLiteral("T451"), "0");
  // Column 42 is deposits less charges so far: -68.40, then +100.00 gives 31.60, the -8.40
  // correction lifts it to 40.00 and the -30.00 refund to 70.00. The settlement shows the 30.00
  // net as its total but leaves the balance at 70.00.
  const std::vector<std::tuple<QDate, int, const char*, std::map<int, QString>>> expected = {
      {kDay.addDays(-5), 0, "68.40", {{1, "60.00"}, {9, "8.40"}, {41, "0.00"}, {42, "-68.40"}}},
      {kDay.addDays(-4), -1, "0.00", {{41, "100.00"}, {42, "31.60"}}},
      {kDay.addDays(-3), 3, "-8.40", {{9, "-8.40"}, {41, "0.00"}, {42, "40.00"}}},
      {kDay.addDays(-2), 2, "-30.00", {{1, "-30.00"}, {41, "0.00"}, {42, "70.00"}}},
      {kDay.addDays(-1), 1, "30.00", {{1, "30.00"}, {9, "0.00"}, {41, "0.00"}, {42, "70.00"}}},
  };
  ASSERT_EQ(rows.size(), expected.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    const auto& [day, kind, total, items] = expected[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i].day, Day(day));
    EXPECT_EQ(rows[i].kind, kind);
    EXPECT_EQ(rows[i].total, QString::fromLatin1(total));
    EXPECT_EQ(rows[i].items, items);
  }
  // By accounting item: the bed's and the drugs' items.
  const auto accounting = ledger(QStringLiteral("T451"), "1");
  EXPECT_EQ(accounting.front().items.at(1), QStringLiteral("60.00"));
  EXPECT_EQ(accounting.front().items.at(9), QStringLiteral("8.40"));
  // Every stay: the same days among the others'.
  const auto all = ledger(QStringLiteral("0"), "0");
  EXPECT_TRUE(std::any_of(all.begin(), all.end(), [](const Entry& e) { return e.day == Day(kDay.addDays(-3)) && e.kind == 3; }));
}

TEST_P(ChargeLedgerTest, TheWindowNamesThePatientAndDrillsDownToTheDaysLines) {
  std::unique_ptr<TfrmStatisticsWindow> w(NewChargeLedger(db()));
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  w->show();
  EXPECT_FALSE(w->edFromDate->isVisible());
  w->BtnQueryClick();  // no number: every stay
  EXPECT_EQ(Control<QLabel>(*w, "StatusPanel0")->text(), QStringLiteral("全部病人统计"));
  Control<QLineEdit>(*w, "edZYH000")->setText(QStringLiteral("T451"));
  w->BtnQueryClick();
  EXPECT_EQ(column(*w, "CZBZ00"), (QStringList{"当日费用", "", "更正", "退费", "中途结算"}));
  EXPECT_EQ(column(*w, "YJJYE0").at(1), QStringLiteral("31.60"));
  const int bed = w->Result->columnOfField(QStringLiteral("GHKS01"));
  EXPECT_EQ(w->Result->column(bed).caption, QStringLiteral("床位费"));
  EXPECT_FALSE(w->Result->column(w->Result->columnOfField(QStringLiteral("GHKS41"))).visible);
  const QString status = Control<QLabel>(*w, "StatusPanel0")->text();
  EXPECT_TRUE(status.startsWith(QStringLiteral("病区名称:内科病区、住院号:T451、病人:病人451、入出院时间:") + Day(kDay.addDays(-10)) + "至"))
      << status.toStdString();
  // The first day's bed cell: its lines of that day.
  w->DBGridEh1->setCurrentIndex(w->Result->index(0, bed));
  ShowDayDetail(*w);
  QStringList amounts;
  // The detail window is looked up among the open top-level widgets and its amounts are copied
  // before it closes. If none opened, the list stays empty and the comparison below fails.
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<charges::TfrmZYSF_ZYBRFY_TJMX00*>(top); d && d->isVisible()) {
      amounts = charges::testing::GridColumn(d->DBGridEh1, "HJJE00");
      EXPECT_EQ(d->edXM0000->text(), QStringLiteral("病人451"));
      d->close();
    }
  EXPECT_EQ(amounts, QStringList{QStringLiteral("60.0000")});
  {
    his::testing::DialogAnswerer answerer;
    answerer.answer({});
    w->BtnTSDY->click();
  }
  EXPECT_EQ(printing::PrintGridData().title, Session().HospitalShortName.trimmed() + QStringLiteral("住院病人费用明细账"));
  EXPECT_EQ(printing::PrintGridData().subtitle, status);
}

HIS_INSTANTIATE_DB_TEST(ChargeLedgerTest);

}  // namespace
}  // namespace his::statistics
