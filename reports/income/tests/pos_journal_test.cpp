// The bank-card journal on what the deposit desk writes to it today through
// its procedure: 王收费's completed and pending card payments and refunds, a
// pending payment cancelled by its void, and one card payment of 周收费's.
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimeEdit>
#include <gtest/gtest.h>
#include <memory>

#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "core/widgets/lookup_edit.h"
#include "deposits/tests/deposit_test_support.h"
#include "printing/print_grid_form.h"
#include "reports/income/pos_journal_report.h"
#include "testing/dialog_answerer.h"

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the global
// namespace, where QString lives. Without it a failed comparison would not show the text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace his::income {
namespace {

using namespace deposits::testing_support;
using report_framework::TfrmReportWindow;

class PosJournalTest : public DepositDbTest {
 protected:
  // An aggregate: the two trailing members have defaults, so an ordinary row names four values and
  // the void or the second cashier adds the rest. Amounts are whole cents, so no rounding enters.
  struct Row {
    const char* kind;  // JYLX00
    qint64 cents;
    qint64 document;  // 0: not yet booked
    const char* terminalSerial;
    const char* cancels = "";  // the terminal serial a void cancels
    int cashier = kCashier;
  };
  // Books one journal row through the procedure and commits it. Every row belongs to the stay
  // kStayCash, which is why the number filter T19001 finds all seven. A failed ASSERT leaves this
  // helper but not the calling test; the row count asserted after the first query stops the test
  // then.
  void write(const Row& r) {
    StoredProc sp(db(), "SP_ZY_POSLSZ");
    // The procedure gets the amount as text with two decimals: 50000 cents go in as "500.00", for
    // both amount parameters.
    const QString amount = Money::fromCents(r.cents).toString(2);
    sp.set("AD_BRID00", PatientOf(kStayCash)).set("AD_ZYID00", kStayCash).set("AD_ZYH000", "T19001");
    sp.set("AD_BRXM00", "张一").set("AD_CZY000", r.cashier).set("AD_CZYXM0", r.cashier == kCashier ? "王收费" : "周收费");
    sp.set("AD_CZLX00", "0").set("AD_JYLX00", QString::fromLatin1(r.kind)).set("AD_SKJE00", amount).set("AD_JYJE00", amount);
    sp.set("AD_ZDLSH0", QString::fromLatin1(r.terminalSerial)).set("AD_YZDLSH", QString::fromLatin1(r.cancels));
    sp.set("AD_KTH000", "622202020001234").set("AD_PBHKH0", "6222****4567").set("AD_XFJFJE", "0").set("AD_XJYE00", "0");
    sp.set("AD_CZBZ00", 0).set("AS_DJH000", r.document).set("as_commit", "Y");
    sp.exec();
    ASSERT_TRUE(sp.succeeded()) << sp.userMessage().toStdString();
    db().commit();
  }
  // Shows a journal window over the whole of today, 00:00:00 to 23:59:59, without querying. The
  // caller owns the window and sets its filters before BtnQueryClick.
  std::unique_ptr<TfrmReportWindow> open() {
    std::unique_ptr<TfrmReportWindow> w(NewPosJournal(db()));
    w->show();
    w->edFromDate->setDate(QDate::currentDate());
    w->edFromTime->setTime(QTime(0, 0, 0));
    w->edToDate->setDate(QDate::currentDate());
    w->edToTime->setTime(QTime(23, 59, 59));
    return w;
  }
};

TEST_P(PosJournalTest, TheChoicesAndFiltersSelectTheirTransactions) {
  db().exec("insert into BM_YGBM00 (YGBH00, XKH000, XM0000, ZWXM00, BMBH00, CZBZ00) values (1009, '1009', '周收费', '周收费', 951, '1')");
  db().commit();
  // Kind 00 is a payment, 02 a refund and 01 a void. Documents 7001, 7002 and 7003 make three
  // booked rows; the other four carry 0. Row 000006 voids 000005, which moves 000005 from the
  // unpaid choice to the cancelled one, so 未交款 finds just 000002.
  const Row rows[] = {{"00", 50000, 7001, "000001"}, {"00", 20000, 0, "000002"}, {"02", 10000, 7002, "000003"},
                      {"02", 5000, 0, "000004"},     {"00", 3000, 0, "000005"},  {"01", 3000, 0, "000006", "000005"},
                      {"00", 800, 7003, "000007", "", 1009}};
  for (const Row& r : rows) write(r);

  auto w = open();
  auto* kind = w->findChild<QComboBox*>(QStringLiteral("CB_JYLX00"));
  EXPECT_EQ(kind->currentText(), QStringLiteral("全部"));
  w->BtnQueryClick();
  ASSERT_EQ(w->Result->rowCount(), 7);
  // The test's own sum of every amount it wrote.
  Money all;
  // Amounts are added without a sign, refunds and the void included: 500 + 200 + 100 + 50 + 30 +
  // 30 + 8 = 918.00. The footer is expected to do the same.
  for (const Row& r : rows) all += Money::fromCents(r.cents);
  // Footer text that does not parse becomes zero here, so it fails the comparison instead of
  // reading an empty optional.
  EXPECT_EQ(Money::parse(w->Result->footerValue(w->Result->columnOfField("JYJE00"))).value_or(Money()), all);
  EXPECT_EQ(w->Result->columnOfField("KTH000"), -1) << "the full card number is never in the result";

  // One combination of filters and the row count it must give. The filters narrow together: 已撤销
  // with rbSuccess gives 0, because the cancelled payment has no document. 交款 gives 5, the four
  // rows of kind 00 plus the void of kind 01. The stay number must match whole, so T1900 finds
  // nothing.
  struct Case {
    const char* choice;
    const char* way;
    const char* state;  // rbAll, rbSuccess, rbFault
    const char* number;
    const char* settlement;
    const char* cashier;
    int rows;
  } cases[] = {
      {"已交款", "全部", "rbAll", "", "", "", 2},     {"未交款", "全部", "rbAll", "", "", "", 1},
      {"已退款", "全部", "rbAll", "", "", "", 1},     {"未退款", "全部", "rbAll", "", "", "", 1},
      {"已撤销", "全部", "rbAll", "", "", "", 1},     {"全部", "交款", "rbAll", "", "", "", 5},
      {"全部", "退款", "rbAll", "", "", "", 2},       {"全部", "全部", "rbSuccess", "", "", "", 3},
      {"全部", "全部", "rbFault", "", "", "", 4},     {"已撤销", "全部", "rbSuccess", "", "", "", 0},
      {"刷卡", "全部", "rbAll", "", "", "", 0},       {"全部", "全部", "rbAll", "T19001", "", "", 7},
      {"全部", "全部", "rbAll", "T1900", "", "", 0},  {"全部", "全部", "rbAll", "", "12", "", 0},
      {"全部", "全部", "rbAll", "", "1' or '1'='1", "", 0}, {"全部", "全部", "rbAll", "", "", "周收费", 1},
      {"全部", "全部", "rbAll", "", "", "无此人", 0},
  };
  // Each pass sets all six controls, so no filter carries over from the case before.
  for (const Case& c : cases) {
    kind->setEditText(QString::fromUtf8(c.choice));
    // findText gives -1 for a choice missing from the list, and index -1 clears the text of an
    // editable box. The next line therefore types the choice again, so that the query sees the
    // unknown text rather than a blank.
    kind->setCurrentIndex(kind->findText(QString::fromUtf8(c.choice)));
    if (kind->currentIndex() < 0) kind->setEditText(QString::fromUtf8(c.choice));
    auto* way = w->findChild<QComboBox*>(QStringLiteral("CB_TJFS00"));
    way->setCurrentIndex(way->findText(QString::fromUtf8(c.way)));
    w->findChild<QRadioButton*>(QString::fromLatin1(c.state))->setChecked(true);
    w->findChild<QLineEdit*>(QStringLiteral("ed_zyh000"))->setText(QString::fromUtf8(c.number));
    w->findChild<QLineEdit*>(QStringLiteral("ed_JZDH00"))->setText(QString::fromUtf8(c.settlement));
    w->edSFY000->setText(QString::fromUtf8(c.cashier));
    w->BtnQueryClick();
    EXPECT_EQ(w->Result->rowCount(), c.rows) << c.choice << ' ' << c.way << ' ' << c.state << ' ' << c.number << ' '
                                            << c.settlement << ' ' << c.cashier;
  }

  // The special print: the branch in the title, the period and cashier below.
  kind->setCurrentIndex(0);
  // The last case matched no row, so the filters go back to their widest and the query runs again
  // before printing.
  w->edSFY000->setText(QString());
  w->findChild<QLineEdit*>(QStringLiteral("ed_zyh000"))->clear();
  w->findChild<QLineEdit*>(QStringLiteral("ed_JZDH00"))->clear();
  w->findChild<QRadioButton*>(QStringLiteral("rbAll"))->setChecked(true);
  w->findChild<QComboBox*>(QStringLiteral("CB_TJFS00"))->setCurrentIndex(0);
  w->BtnQueryClick();
  // Qt ignores click() on a disabled button, and the print data checked below would then not come
  // from this window.
  ASSERT_TRUE(w->BtnTSDY->isEnabled());
  {
    // The answerer must exist before the click, and it goes at the closing brace, so it covers
    // this one print.
    his::testing::DialogAnswerer answerer;
    answerer.answer({});
    w->BtnTSDY->click();
  }
  EXPECT_EQ(printing::PrintGridData().title, QStringLiteral("医院简称(全 部)住院收费员预交金交款POS流水帐"));
  EXPECT_TRUE(printing::PrintGridData().subtitle.startsWith(QStringLiteral("交费时间:") +
                                                            QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) +
                                                            QStringLiteral(" 00:00:00 至 ")));
}

// Needs no database, so it is a plain TEST outside the fixture. "-1" leaves that side open: 全部
// limits neither kind nor state, 已撤销 limits the state alone. An unknown or empty choice gives two
// empty codes, which fits the zero rows 刷卡 finds in the journal test.
TEST(PosChoices, EachChoiceGivesItsKindAndState) {
  const struct {
    const char *choice, *kind, *state;
  } cases[] = {{"全部", "-1", "-1"}, {"已交款", "00", "1"}, {"未交款", "00", "0"}, {"已退款", "02", "1"},
               {"未退款", "02", "0"}, {"已撤销", "-1", "2"}, {"刷卡", "", ""},    {"", "", ""}};
  for (const auto& c : cases) {
    const auto [kind, state] = PosChoiceCodes(QString::fromUtf8(c.choice));
    EXPECT_EQ(kind, QString::fromLatin1(c.kind)) << c.choice;
    EXPECT_EQ(state, QString::fromLatin1(c.state)) << c.choice;
  }
}

// A TEST_P body runs only once its suite is instantiated, so this line is what makes the journal
// test run.
HIS_INSTANTIATE_DB_TEST(PosJournalTest);

}  // namespace
}  // namespace his::income
