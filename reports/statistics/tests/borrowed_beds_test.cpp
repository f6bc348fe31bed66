// The charges of stays on borrowed beds by accounting item, counted from
// the test's own stays and lines: which stays lie on a borrowed bed, the
// cells per stay and per department and ward, the total row, the period by
// charge or by settlement, the captions and the special print.
#include <QDir>
#include <QRadioButton>
#include <QTimeEdit>
#include <gtest/gtest.h>
#include <map>
#include <set>

#include "core/session/session_state.h"
#include "core/widgets/input_controls.h"
#include "printing/print_grid_form.h"
#include "reports/statistics/borrowed_beds.h"
#include "reports/statistics/tests/stay_statistics_support.h"
#include "testing/dialog_answerer.h"

namespace his::statistics {
namespace {

using namespace testing_support;
using report_framework::Control;
using Borrowed = TfrmZYSF_ZYBRJCFYTJ;

const QDate kFrom(2021, 5, 1), kTo(2021, 5, 31);

// Stays: ward and department; borrowed when the ward serves another.
struct Stay { qint64 stay; int ward, department; bool borrowed; };
const Stay kStays[] = {{761, 302, 201, true}, {762, 301, 201, false}, {763, 301, 202, true}, {764, 302, 201, true}};

// Lines: stay, day, item, its accounting item, cents, quantity.
struct Line { qint64 stay; QDate day; int item, accounting; qint64 cents; int qty; };
const Line kLines[] = {
    {761, {2021, 5, 3}, 1, 1, 3000, 4},     {761, {2021, 5, 3}, 19, 6, 80000, 2},  {761, {2021, 5, 4}, 9, 3, 20000, 1},
    {761, {2021, 5, 5}, 9, 3, 20000, -1},   {762, {2021, 5, 3}, 1, 1, 3000, 9},    {763, {2021, 5, 6}, 10, 4, 2000, 3},
    {763, {2021, 5, 6}, 26, 9, 420, 10},    {764, {2021, 4, 30}, 1, 1, 3000, 7},   {764, {2021, 5, 31}, 21, 7, 2000, 2},
};

class BorrowedBedsTest : public StayStatisticsTest {
 protected:
  void SetUp() override {
    StayStatisticsTest::SetUp();
    if (IsSkipped()) return;
    for (const Stay& s : kStays) {
      admit(s.stay, "2", {2021, 4, 20}, {}, s.ward);
      db().exec("update ZY_BRXXB0 set DQKS00 = :k where ZYID00 = :z", {{":k", s.department}, {":z", s.stay}});
    }
    db().commit();
    for (const Line& l : kLines) charge(l.stay, l.day, {{l.item, "项目", "次", l.cents, l.qty}});
  }
  std::unique_ptr<Borrowed> window(bool summary = false) {
    auto w = std::make_unique<Borrowed>(db());
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    w->edFromDate->setDate(kFrom);
    w->edFromTime->setTime(QTime(0, 0, 0));
    w->edToDate->setDate(kTo);
    w->edToTime->setTime(QTime(23, 59, 59));
    Control<QRadioButton>(*w, summary ? "rb_fyhzb" : "rb_FYMXB")->setChecked(true);
    return w;
  }
  // The accounting items the counted lines touch, in code order: their
  // columns.
  static std::vector<int> items(const std::function<bool(const Line&)>& counted) {
    std::set<int> used;
    for (const Line& l : kLines)
      if (counted(l)) used.insert(l.accounting);
    return {used.begin(), used.end()};
  }
  QString name(int department) {
    return db().scalar("select BMMC00 from BM_BMBM00 where BMBH00 = :b", {{":b", department}}).toString().trimmed();
  }
  static QString cell(const Borrowed& w, int row, const QString& field) {
    const int c = w.Result->columnOfField(field);
    return c < 0 ? QString() : w.Result->displayText(row, c).trimmed();
  }
  static QString money(Money m) { return FormatGridNumber(m.toDouble(), QStringLiteral("#,###.00")); }
};

bool borrowed(qint64 stay) {
  for (const Stay& s : kStays)
    if (s.stay == stay) return s.borrowed;
  return false;
}

TEST_P(BorrowedBedsTest, EachBorrowedStayAndEachDepartmentAndWardByAccountingItem) {
  const auto inPeriod = [](const Line& l) { return borrowed(l.stay) && l.day >= kFrom && l.day <= kTo; };
  const std::vector<int> columns = items(inPeriod);
  for (const bool summary : {false, true}) {
    SCOPED_TRACE(summary);
    auto w = window(summary);
    w->BtnQueryClick();
    // The test's own sums by row key and accounting item.
    std::map<QString, std::map<int, Money>> expected;
    std::map<QString, std::set<qint64>> staysOf;
    for (const Line& l : kLines) {
      if (!inPeriod(l)) continue;
      const Stay& s = *std::find_if(std::begin(kStays), std::end(kStays), [&](const Stay& x) { return x.stay == l.stay; });
      const QString key = summary ? name(s.department) + QLatin1Char('|') + name(s.ward) : QStringLiteral("T%1").arg(l.stay);
      expected[key][l.accounting] += Money::fromCents(l.cents * l.qty);
      expected[QStringLiteral("合计")][l.accounting] += Money::fromCents(l.cents * l.qty);
      staysOf[key].insert(l.stay);
    }
    ASSERT_EQ(w->Result->rowCount(), int(expected.size()));
    for (int r = 0; r < w->Result->rowCount(); ++r) {
      const bool total = r == w->Result->rowCount() - 1;
      const QString key = total ? cell(*w, r, "BZSM01")
                        : summary ? cell(*w, r, "BZSM01") + QLatin1Char('|') + cell(*w, r, "BZSM02")
                                  : cell(*w, r, "BZSM01");
      SCOPED_TRACE(key.toStdString());
      ASSERT_TRUE(expected.count(key));
      Money whole;
      for (size_t i = 0; i < columns.size(); ++i) {
        const Money m = expected[key][columns[i]];
        whole += m;
        EXPECT_EQ(cell(*w, r, QStringLiteral("SFXM") + QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'))), money(m));
      }
      EXPECT_EQ(cell(*w, r, "XMHJ00"), money(whole));
      if (summary && !total) EXPECT_EQ(cell(*w, r, "BZSM03"), QString::number(staysOf[key].size()));
      // The department the borrowed ward serves.
      if (!summary && !total) EXPECT_EQ(cell(*w, r, "BZSM03"), name(key == QLatin1String("T763") ? 201 : 202));
    }
    EXPECT_EQ(cell(*w, w->Result->rowCount() - 1, "BZSM01"), QStringLiteral("合计"));
    EXPECT_EQ(cell(*w, w->Result->rowCount() - 1, "BZSM03"), summary ? QStringLiteral("3") : QString());
    // Each item column under its item's name, the rest hidden; a zero
    // reads ".00", a thousand and more grouped.
    for (int n = 1; n <= 80; ++n) {
      const int c = w->Result->columnOfField(QStringLiteral("SFXM%1").arg(n, 2, 10, QLatin1Char('0')));
      ASSERT_GE(c, 0);
      const bool used = n <= int(columns.size());
      EXPECT_EQ(w->Result->column(c).visible, used) << n;
      if (used) {
        const QString caption = db().scalar("select HSXMMC from BM_YYHSXM where HSXMID = :h", {{":h", columns[size_t(n - 1)]}}).toString();
        EXPECT_EQ(w->Result->column(c).caption, caption.trimmed());
        EXPECT_EQ(w->AccountingItemCaption(QStringLiteral("SFXM%1").arg(n, 2, 10, QLatin1Char('0')), w->batch()), caption.trimmed());
      }
    }
    EXPECT_EQ(w->AccountingItemCaption(QStringLiteral("SFXM%1").arg(columns.size() + 1, 2, 10, QLatin1Char('0')), w->batch()), QString());
    if (!summary) {
      EXPECT_EQ(cell(*w, 0, "SFXM02"), QStringLiteral(".00"));  // 761's examination charged and taken back
      EXPECT_EQ(cell(*w, 0, "XMHJ00"), QStringLiteral("1,720.00"));
    }
  }
}

TEST_P(BorrowedBedsTest, ThePeriodByChargeOrSettlementTheCaptionsAndThePrint) {
  // 761 settled within the period, 763 after it.
  settle(761, {2021, 5, 20});
  settle(763, {2021, 6, 2});
  auto w = window();
  Control<QRadioButton>(*w, "ckJSSJ")->setChecked(true);
  w->BtnQueryClick();
  ASSERT_EQ(w->Result->rowCount(), 2);
  EXPECT_EQ(cell(*w, 0, "BZSM01"), QStringLiteral("T761"));
  EXPECT_EQ(cell(*w, 1, "XMHJ00"), QStringLiteral("1,720.00"));
  // The captions follow the table chosen only at the next run.
  EXPECT_EQ(w->Result->column(w->Result->columnOfField("BZSM01")).caption, QStringLiteral("住院号"));
  Control<QRadioButton>(*w, "rb_fyhzb")->setChecked(true);
  EXPECT_EQ(w->Result->column(w->Result->columnOfField("BZSM01")).caption, QStringLiteral("住院号"));
  w->BtnQueryClick();
  EXPECT_EQ(w->Result->column(w->Result->columnOfField("BZSM01")).caption, QStringLiteral("所在科室"));
  EXPECT_EQ(w->Result->column(w->Result->columnOfField("BZSM03")).caption, QStringLiteral("人次"));
  // The second level carries the same sums (every item here is of both).
  Control<TExpandComboBox>(*w, "ExpandComboBox1")->setCurrentIndex(1);
  w->BtnQueryClick();
  EXPECT_EQ(cell(*w, w->Result->rowCount() - 1, "XMHJ00"), QStringLiteral("1,720.00"));
  // The special print: the short name and caption, the period with times, the signatures.
  ASSERT_TRUE(w->BtnTSDY->isEnabled());
  {
    his::testing::DialogAnswerer answerer;
    answerer.answer({});
    w->BtnTSDY->click();
  }
  EXPECT_EQ(printing::PrintGridData().title, Session().HospitalShortName + QStringLiteral("住院病人借床费用统计"));
  EXPECT_EQ(printing::PrintGridData().subtitle, QStringLiteral("统计时间:2021-05-01 00:00:00 至 2021-05-31 23:59:59"));
  EXPECT_TRUE(printing::PrintGridData().footer1.startsWith(QStringLiteral("审核人:_________    制表人: ") + Session().OperatorName));
  // A period without a borrowed stay's line: an empty list, no message, no print.
  messages.clear();
  w->edFromDate->setDate({2021, 7, 1});
  w->edToDate->setDate({2021, 7, 31});
  w->BtnQueryClick();
  EXPECT_EQ(w->Result->rowCount(), 0);
  EXPECT_FALSE(w->BtnTSDY->isEnabled());
  EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('|').toStdString();
  // The procedure's refusal comes under its own names.
  StoredProc p(db(), QStringLiteral("SP_ZY_JCFYTJBB"));
  p.set("AS_KSRQ00", "20210501").set("AS_KSSJ00", "00:00:00").set("AS_JSRQ00", "20210531").set("AS_JSSJ00", "23:59:59");
  p.set("AS_TJLB00", "0").set("AS_HSLB00", "3").set("AD_CXFS00", "0").set("AS_KSBH00", -1).set("ad_YSZID0", -1);
  p.exec();
  EXPECT_EQ(p.text("AD_YHMSG0"), QStringLiteral("统计条件不正确!"));
  db().rollback();
}

HIS_INSTANTIATE_DB_TEST(BorrowedBedsTest);

}  // namespace
}  // namespace his::statistics
