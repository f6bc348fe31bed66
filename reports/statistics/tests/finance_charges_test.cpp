// The in-hospital charges for the finance office, counted from the test's
// own stays, lines and deposits: who is in hospital at the moment, each
// patient's items, deposits and balance, the wards' sums and the whole,
// before and after a deposit, and the prints' titles.
#include <QLabel>
#include <QTimeEdit>
#include <gtest/gtest.h>
#include <map>

#include "core/session/session_state.h"
#include "core/widgets/input_controls.h"
#include "printing/print_grid_form.h"
#include "reports/statistics/finance_charges.h"
#include "reports/statistics/tests/stay_statistics_support.h"
#include "testing/dialog_answerer.h"

namespace his::statistics {
namespace {

using namespace testing_support;
using Finance = TfrmZYSF_ZYBRCWFYTJ;

// Stays: ward, admitted (09:00), discharged (15:00) or not, deposit in
// cents (paid 2025-03-01 09:30). The hospital's own stays came a year later.
struct Stay { qint64 stay; int ward; QDate admitted, left; qint64 deposit; };
const Stay kStays[] = {
    {771, 301, {2025, 2, 20}, {}, 50000},
    {772, 302, {2025, 2, 25}, {2025, 3, 1}, 0},
    {773, 302, {2025, 3, 2}, {}, 0},
    {774, 301, {2025, 2, 26}, {}, 10000},
    {775, 302, {2025, 2, 10}, {}, 20000},
};
// Lines: stay, day, item, invoice item, cents, quantity.
struct Line { qint64 stay; QDate day; int item, invoice; qint64 cents; int qty; };
const Line kLines[] = {
    {771, {2025, 2, 21}, 1, 1, 3000, 5}, {771, {2025, 2, 21}, 9, 3, 20000, 1}, {771, {2025, 3, 2}, 1, 1, 3000, 1},
    {772, {2025, 2, 26}, 10, 4, 2000, 2}, {773, {2025, 3, 3}, 1, 1, 3000, 1}, {775, {2025, 2, 11}, 19, 6, 80000, 1},
};

class FinanceChargesTest : public StayStatisticsTest {
 protected:
  void SetUp() override {
    StayStatisticsTest::SetUp();
    if (IsSkipped()) return;
    for (const Stay& s : kStays) {
      admit(s.stay, s.left.isValid() ? "4" : "2", s.admitted, s.left, s.ward);
      if (s.deposit) deposit(s.stay, s.deposit);
      db().exec("update ZY_BRJFB0 set JFRQ00 = '20250301' where ZYID00 = :z", {{":z", s.stay}});
    }
    for (const Line& l : kLines) charge(l.stay, l.day, {{l.item, "项目", "次", l.cents, l.qty}});
  }
  std::unique_ptr<Finance> window(const QDateTime& at) {
    auto w = std::make_unique<Finance>(db());
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    w->edFromDate->setDate(at.date());
    w->edFromTime->setTime(at.time());
    return w;
  }
  static QString cell(const Finance& w, int row, const QString& field) {
    const int c = w.Result->columnOfField(field);
    return c < 0 ? QStringLiteral("<none>") : w.Result->displayText(row, c).trimmed();
  }
  static QString money(Money m) { return FormatGridNumber(m.toDouble(), QStringLiteral("#,###.00")); }
  QString wardName(int ward) {
    return db().scalar("select BMMC00 from BM_BMBM00 where BMBH00 = :b", {{":b", ward}}).toString().trimmed();
  }
};

// A patient's or a ward's figures as the test counts them.
struct Figures {
  std::map<int, Money> items;
  Money total, deposits;
};

TEST_P(FinanceChargesTest, EachPatientAndEachWardAtTheMoment) {
  struct Case {
    const char* what;
    QDateTime at;
  };
  const Case cases[] = {
      {"before the deposits were paid", {{2025, 3, 1}, {9, 0, 0}}},
      {"after them, 772 still in", {{2025, 3, 1}, {12, 0, 0}}},
      {"772 gone, 771's next line not yet", {{2025, 3, 1}, {23, 59, 59}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString at = c.at.toString(QStringLiteral("yyyyMMddHH:mm:ss"));
    std::map<qint64, Figures> patients;
    std::map<int, Figures> wards;
    Figures all;
    for (const Stay& s : kStays) {
      const QString in = Day(s.admitted) + QStringLiteral("09:00:00");
      if (in > at || (s.left.isValid() && Day(s.left) + QStringLiteral("15:00:00") < at)) continue;
      Figures& p = patients[s.stay];
      if (at >= QStringLiteral("2025030109:30:00")) p.deposits = Money::fromCents(s.deposit);
      for (const Line& l : kLines)
        if (l.stay == s.stay && Day(l.day) < at.left(8)) {
          const Money m = Money::fromCents(l.cents * l.qty);
          p.items[l.invoice] += m;
          p.total += m;
        }
      for (Figures* f : {&wards[s.ward], &all}) {
        for (const auto& [item, m] : p.items) f->items[item] += m;
        f->total += p.total;
        f->deposits += p.deposits;
      }
    }
    auto w = window(c.at);
    w->BtnQueryClick();
    const auto check = [&](int row, const Figures& f) {
      for (int item = 1; item <= 13; ++item) {
        const QString field = QStringLiteral("SFXM%1").arg(item, 2, 10, QLatin1Char('0'));
        const auto it = f.items.find(item);
        const QString shown = cell(*w, row, field);
        if (it == f.items.end()) EXPECT_TRUE(shown.isEmpty() || shown == QLatin1String(".00")) << field.toStdString() << shown.toStdString();
        else EXPECT_EQ(shown, money(it->second)) << field.toStdString();
      }
      EXPECT_EQ(cell(*w, row, "XMHJ00"), money(f.total));
      EXPECT_EQ(cell(*w, row, "SFXM97"), money(f.deposits));
      EXPECT_EQ(cell(*w, row, "YJJYE0"), money(f.deposits - f.total));
    };
    // By ward: the wards in order, the whole last.
    ASSERT_EQ(w->currentPage(), Finance::kWards);
    ASSERT_EQ(w->Result->rowCount(), int(wards.size()) + 1);
    int r = 0;
    for (const auto& [ward, f] : wards) {
      EXPECT_EQ(cell(*w, r, "BMMC00"), wardName(ward));
      check(r++, f);
    }
    EXPECT_EQ(cell(*w, r, "BMMC00"), QStringLiteral("总 计"));
    check(r, all);
    // By patient: each stay in hospital at the moment, the whole last.
    w->ShowPage(Finance::kPatients);
    ASSERT_EQ(w->Result->rowCount(), int(patients.size()) + 1);
    for (int row = 0; row + 1 < w->Result->rowCount(); ++row) {
      const qint64 stay = cell(*w, row, "ZYH000").mid(1).toLongLong();
      ASSERT_TRUE(patients.count(stay)) << stay;
      EXPECT_EQ(cell(*w, row, "XM0000"), QStringLiteral("病人%1").arg(stay));
      check(row, patients[stay]);
    }
    check(w->Result->rowCount() - 1, all);
  }
}

TEST_P(FinanceChargesTest, CaptionsTitlesAndWhatClosesTheResult) {
  {
    Finance shown(db());
    shown.setAttribute(Qt::WA_DeleteOnClose, false);
    shown.show();
    EXPECT_EQ(shown.edFromDate->date(), QDate::currentDate());
    EXPECT_EQ(shown.edFromTime->time(), QTime(23, 59, 59));
  }
  auto w = window({{2025, 3, 1}, {12, 0, 0}});
  EXPECT_FALSE(w->BtnTSDY->isEnabled());
  w->BtnQueryClick();
  ASSERT_GT(w->Result->rowCount(), 0);
  EXPECT_TRUE(w->BtnTSDY->isEnabled());
  // Items in use under their names, the others hidden; the deposits and
  // the balance named.
  const auto column = [&](const char* field) { return w->Result->column(w->Result->columnOfField(QLatin1String(field))); };
  EXPECT_EQ(column("SFXM01").caption, QStringLiteral("床位费"));
  EXPECT_TRUE(column("SFXM01").visible);
  EXPECT_FALSE(column("SFXM14").visible);
  EXPECT_FALSE(column("SFXM80").visible);
  EXPECT_EQ(column("SFXM97").caption, QStringLiteral("预交总额"));
  EXPECT_EQ(column("YJJYE0").caption, QStringLiteral("预交金余额"));
  EXPECT_FALSE(column("BMBH00").visible);
  EXPECT_EQ(w->InvoiceItemCaption(QStringLiteral("SFXM06")), QStringLiteral("手术费"));
  // An item taken out of use captions nothing.
  db().exec("update BM_FPXM00 set SYBZ00 = '1' where BH0000 = '06'");
  db().commit();
  EXPECT_EQ(w->InvoiceItemCaption(QStringLiteral("SFXM06")), QString());
  w->BtnQueryClick();
  EXPECT_FALSE(column("SFXM06").visible);
  // The list of the page shown: its texts and its figures.
  w->ShowPage(Finance::kPatients);
  w->BtnPrint->click();
  const QString listed = printedList().join('|');
  for (const char* part : {"病区", "住院号", "姓名", "预交总额", "预交金余额", "病人771", "在院时间:2025-03-01 12:00:00"})
    EXPECT_TRUE(listed.contains(QString::fromUtf8(part))) << part << listed.toStdString();
  // The prints: every branch, the moment, the signatures.
  EXPECT_EQ(w->ListTitle(), Session().HospitalShortName + QStringLiteral("(全部)在院病人(财务)费用统计表"));
  {
    his::testing::DialogAnswerer answerer;
    answerer.answer({});
    w->BtnTSDY->click();
  }
  EXPECT_EQ(printing::PrintGridData().title, Session().HospitalShortName + QStringLiteral("(全部)在院病人(财务)费用统计表"));
  EXPECT_EQ(printing::PrintGridData().subtitle, QStringLiteral("在院时间:2025-03-01 12:00:00"));
  // Another time keeps the result; another day closes it.
  w->edFromTime->setTime(QTime(13, 0, 0));
  EXPECT_GT(w->Result->rowCount(), 0);
  w->edFromDate->setDate({2025, 3, 2});
  EXPECT_EQ(w->Result->rowCount(), 0);
  // Nobody in hospital: nothing, and no message.
  messages.clear();
  w->edFromDate->setDate({2020, 1, 1});
  w->BtnQueryClick();
  EXPECT_EQ(w->Result->rowCount(), 0);
  EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('|').toStdString();
}

HIS_INSTANTIATE_DB_TEST(FinanceChargesTest);

}  // namespace
}  // namespace his::statistics
