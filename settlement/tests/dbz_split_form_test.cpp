// The single-disease split dialog driven offscreen: what it shows of a split
// and the cashier's three answers and the close box.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include "core/db/money.h"
#include "settlement/dbz_split_form.h"
#include "testing/db_fixture.h"

using namespace his;
using namespace his::settlement;

namespace {

// Each test seeds one stay, opens the real dialog through RunSplit and answers it from a timer
// callback while its modal loop is running. What the tests then compare is the text in Result():
// "2" for Button_FKJS, "1" for Button_HBJS, "0" for Button_TC and empty for the close box. The
// amounts handed to the setters are chosen per case, while the seeded rows stay the same.
constexpr qint64 kStay = 820001;

// The parse result is dereferenced unchecked, so callers must pass a literal that parses as an
// amount.
Money Yuan(const char* text) { return *Money::parse(QString::fromLatin1(text)); }

class DBZSplitFormTest : public his::testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that function, so this one must
    // stop itself before using the database.
    if (IsSkipped() || HasFatalFailure()) return;
    his::testing::ensureApplication();
    db().exec("insert into BM_BRXXB0 (BRID00, BRXM00, FBBH00, YBLB00) values (:z, '拆分', 3, '01')", {{":z", kStay}});
    db().exec("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, FBBH00, YBLB00) values (:z, :z, 'Z820001', 3, '01')",
              {{":z", kStay}});
    db().exec("insert into BM_DBZDEB (DBZBM0, DBZMC0, YBZXLB, YBBRLB, YBHDJE) values ('D01', '阑尾炎', '01', '01', 3000.5)");
    // The disease's document 70 and the rest 71; another stay's lines under 70.
    const struct {
      qint64 id, doc, stay, item;
      const char* name;
      const char* amount;
    } lines[] = {{1, 70, kStay, 9, "阑尾切除术", "1200"}, {2, 70, kStay, 3, "麻醉费", "300.5"},
                 {3, 71, kStay, 5, "床位费", "80"},      {4, 70, 820002, 1, "别的病人", "1"}};
    // The disease's lines go in with item 9 before item 3, so a grid that merely kept insertion
    // order would fail the expected order.
    for (const auto& l : lines)
      db().exec("insert into ZY_FYMX00_DBZ000 (MXID00, DJH000, ZYID00, XMBH00, XMMC00, HJJE00) values (:i, :d, :z, :x, :m, :h)",
                {{":i", l.id}, {":d", l.doc}, {":z", l.stay}, {":x", l.item}, {":m", QString::fromUtf8(l.name)},
                 {":h", Yuan(l.amount).toVariant()}});
  }

  // Runs the dialog as its callers do and lets `act` answer it once shown.
  QString RunSplit(const char* code, Money total, Money disease, Money other,
                   const std::function<void(TFrmZYSF_DBZSJCF*)>& act) {
    TFrmZYSF_DBZSJCF d(nullptr, &db());
    d.SetBRZFY0(total);
    d.SetDBZBM0(QString::fromLatin1(code));
    d.SetDBZDJH("70");
    d.SetDBZJE0(disease);
    d.SetFBZDJH("71");
    d.SetFBZJE0(other);
    d.LoadDBZSplit(kStay);
    // Armed before exec(), which blocks until the dialog closes; the callback runs inside that
    // loop, so the reference to d is still valid. An act that leaves the dialog open would hang
    // the test.
    QTimer::singleShot(50, qApp, [&d, act] { act(&d); });
    d.exec();
    return d.Result();
  }

  // Each row must hold an item in the asked column, as it is dereferenced; an empty grid gives an
  // empty list.
  static QStringList Column(QTableWidget* grid, int column) {
    QStringList texts;
    for (int r = 0; r < grid->rowCount(); ++r) texts << grid->item(r, column)->text();
    return texts;
  }
};

TEST_P(DBZSplitFormTest, ShowsTheSplitAndTheDisease) {
  struct Case {
    const char* code;
    const char* name;
    const char* quota;
  };
  // No quota row for the code under the stay's flag: name and quota stay empty.
  const Case cases[] = {{"D01", "阑尾炎", "3000.5"}, {"D99", "", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const QString result =
        RunSplit(c.code, Yuan("1580.5"), Yuan("1500.5"), Yuan("80"), [&c](TFrmZYSF_DBZSJCF* d) {
          // The window may not be active on a busy display; the button it gives focus to is still its focus widget.
          EXPECT_EQ(d->focusWidget(), d->Button_FKJS);
          EXPECT_EQ(d->windowTitle(), "单病种数据拆分");
          EXPECT_EQ(d->Ed_DBZBM0->text(), c.code);
          EXPECT_EQ(d->Ed_DBZMC0->text(), QString::fromUtf8(c.name));
          // The quota is expected without padding, unlike the amounts below, which show two
          // decimals.
          EXPECT_EQ(d->Ed_DBZDE0->text(), c.quota);
          EXPECT_EQ(d->Ed_BRZFY0->text(), "1580.50");
          EXPECT_EQ(d->Ed_DBZFY0->text(), "1500.50");
          EXPECT_EQ(d->Ed_FBZFY0->text(), "80.00");
          EXPECT_EQ(Column(d->Grid_DBZ, 0), QStringList({"麻醉费", "阑尾切除术"}));
          EXPECT_EQ(Column(d->Grid_DBZ, 1), QStringList({"300.50", "1200.00"}));
          EXPECT_EQ(Column(d->Grid_FDBZ, 0), QStringList({"床位费"}));
          d->Button_HBJS->click();
        });
    EXPECT_EQ(result, "1");
  }
}

TEST_P(DBZSplitFormTest, AnswersAndTheCentRule) {
  struct Case {
    const char* name;
    const char* total;
    const char* disease;
    const char* other;
    const char* press;  // FKJS, HBJS, TC or close
    const char* result;
    const char* refusal;  // the difference shown when splitting is refused
  };
  // The parts sum to 1580.5 in every row, so a total of 1580.504 passes and 1580.505 is refused.
  // The "together" row's total of 1 shows that Button_HBJS does not need the parts to add up.
  const Case cases[] = {
      {"parts add up", "1580.5", "1500.5", "80", "FKJS", "2", nullptr},
      {"0.004 off counts as equal", "1580.504", "1500.5", "80", "FKJS", "2", nullptr},
      {"0.004 under counts as equal", "1580.496", "1500.5", "80", "FKJS", "2", nullptr},
      {"half a cent off refuses", "1580.505", "1500.5", "80", "FKJS", "0", "0.005"},
      {"a yuan under refuses", "1579.5", "1500.5", "80", "FKJS", "0", "-1"},
      {"together", "1", "1500.5", "80", "HBJS", "1", nullptr},
      {"cancel", "1580.5", "1500.5", "80", "TC", "0", nullptr},
      {"close box", "1580.5", "1500.5", "80", "close", "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one fixture, so an earlier refusal would otherwise be counted in this case's
    // messages.
    messages.clear();
    const QString press = QString::fromLatin1(c.press);
    const QString result =
        RunSplit("D01", Yuan(c.total), Yuan(c.disease), Yuan(c.other), [&press, &c](TFrmZYSF_DBZSJCF* d) {
          if (press == "close") {
            d->close();
            return;
          }
          (press == "FKJS" ? d->Button_FKJS : press == "HBJS" ? d->Button_HBJS : d->Button_TC)->click();
          if (c.refusal) {
            EXPECT_TRUE(d->isVisible());  // refused: the dialog stays for another answer
            // A refusal leaves exec() running, so this click ends it; the "0" expected in refused
            // rows comes from here.
            d->Button_TC->click();
          }
        });
    EXPECT_EQ(result, c.result);
    if (c.refusal) {
      // Must be fatal, because front() on the next line needs a non-empty list.
      ASSERT_EQ(messages.texts().size(), 1);
      // The message ends with the total minus both parts, unpadded: 1579.5 - 1580.5 gives "-1".
      EXPECT_EQ(messages.texts().front(),
                QStringLiteral("总费用<>单病种费用+非单病种费用,无法分开结算！") + QString::fromLatin1(c.refusal));
    } else {
      EXPECT_TRUE(messages.texts().isEmpty());
    }
  }
}

HIS_INSTANTIATE_DB_TEST(DBZSplitFormTest);

}  // namespace
