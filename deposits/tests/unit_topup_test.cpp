// The contracted unit's top-up on both engines: one amount onto every ticked
// patient in one commit on consecutive serials, one refusal rolling all back;
// the balance void skipping accounts without a transfer balance; patients
// taken out of the unit or made invalid, never one in hospital or with money.
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>
#include <thread>
#include <gtest/gtest.h>

#include "correction_test_support.h"
#include "deposits/unit_topup_form.h"
#include "deposits/unit_topup_service.h"

namespace his::deposits {
namespace {

using namespace testing_support;

// Cases drive the real form on the fixture's own connection and then read the tables. Each case
// starts from five patients placed in one contracted unit, with the form already shown.
class UnitTopUpTest : public CorrectionDbTest {
 protected:
  // The base set-up may skip the test, and then form stays null. setDatabase has to come before
  // show, because the form's showEvent fills the unit list from that connection.
  void SetUp() override {
    CorrectionDbTest::SetUp();
    if (IsSkipped()) return;
    db().exec("insert into BM_TYDWB0 (DWID00, DWBH00, DWMC00, SFYX00) values ('U9', '09', '测试单位', 'Y')");
    for (int stay : {kStayCash, kStayNew, kStayCard, kStayFrozen, kStayGone})
      db().exec("update BM_BRXXB0 set TYDWID = 'U9', TYDWMC = '测试单位' where BRID00 = :b", {{":b", PatientOf(stay)}});
    db().commit();
    form = new TFrmZYSF_TYDWCZ;
    form->setDatabase(&db());
    form->show();
  }
  // The form holds a pointer to db(), so it goes before the base takes the connection down. After
  // a skipped set-up this deletes a null pointer, which does nothing.
  void TearDown() override {
    delete form.data();
    CorrectionDbTest::TearDown();
  }
  // Lists the unit's patients in hospital and ticks those of the stays.
  void tick(const QList<int>& stays) {
    form->Com_dwmc->setCurrentIndex(form->Com_dwmc->findText("测试单位"));
    // The form's state filter still stands on "在院", so a discharged patient is not listed and
    // cannot be ticked here.
    form->LoadPatients(false);
    for (int r = 0; r < form->patients().size(); ++r)
      form->setTicked(r, stays.contains(form->patients()[r].value("ZYID00").toInt()));
  }
  QStringList serials(int kind) {
    QStringList out;
    QSqlQuery q = db().select("select PJXH00 from ZY_PJSYQK where PLBH00 = :k order by PJXH00", {{":k", kind}});
    while (q.next()) out << q.value(0).toString().trimmed();
    return out;
  }
  QPointer<TFrmZYSF_TYDWCZ> form;
};

TEST_P(UnitTopUpTest, OneAmountOntoEveryTickedPatientInOneCommit) {
  tick({kStayCash, kStayNew, kStayCard});
  EXPECT_EQ(form->patients().size(), 4);  // the discharged one is not in hospital
  // Read before the top-up, as the posting moves the stock on. The three serials drawn must then
  // be first, first + 1 and first + 2.
  const QString first = stockAt(8);
  form->Edit_je->setText("200");
  form->Bitn_okClick();
  EXPECT_TRUE(messages.sawText("住院预交金操作充值成功！")) << messages.texts().join('|').toStdString();
  // This account already held 100.00 in transfers, so 200.00 more makes 300.00; the other two
  // start from nothing.
  EXPECT_EQ(transferOf(kStayCash), Money::fromCents(30000));
  EXPECT_EQ(transferOf(kStayNew), Money::fromCents(20000));
  EXPECT_EQ(transferOf(kStayCard), Money::fromCents(20000));
  const QStringList drawn = serials(8);
  ASSERT_EQ(drawn.size(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(drawn[i].toLongLong(), first.toLongLong() + i);
  EXPECT_EQ(count("select count(*) from ZY_BRJFB0 where ZFFSMC = '转账' and ZPDWMC = '测试单位' and JFJE00 = 200"), 3);
  EXPECT_TRUE(form->tickedRows().isEmpty());  // searched again, ticks cleared
}

TEST_P(UnitTopUpTest, ARefusalOrABadAmountWritesNothing) {
  struct Case {
    const char* what;
    QList<int> stays;
    const char* amount;
    const char* text;
  };
  // The frozen account stands among good ones, so a posting that kept its earlier patients would
  // show up. The last case needs a valid amount, because the form checks the amount before the
  // ticks.
  const Case cases[] = {
      {"a frozen account among them", {kStayCash, kStayFrozen, kStayCard}, "200", "病人的账户已冻结,不能进行预交金操作!"},
      {"zero", {kStayCash}, "0", "充值金额有错,请重新输入！"},
      {"negative", {kStayCash}, "-5", "充值金额有错,请重新输入！"},
      {"not a number", {kStayCash}, "2o0", "充值金额有错,请重新输入！"},
      {"nobody ticked", {}, "200", "请选中要充值的病人！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages.clear();
    // Taken inside the loop, so each case is measured against its own start.
    const int written = rowsWritten();
    tick(c.stays);
    form->Edit_je->setText(QString::fromUtf8(c.amount));
    // Called directly and not through the button, which the form disables for an amount such as
    // "0"; this reaches the handler's own check.
    form->Bitn_okClick();
    EXPECT_TRUE(messages.sawText(QString::fromUtf8(c.text))) << messages.texts().join('|').toStdString();
    EXPECT_EQ(rowsWritten(), written);
    EXPECT_EQ(transferOf(kStayCash), Money::fromCents(10000));
  }
}

// Only one of the three ticked accounts has a transfer balance, so one void row and one serial of
// kind 4 are expected, and its 200.00 in cash stays.
TEST_P(UnitTopUpTest, TheBalanceVoidPaysBackOnlyTransferBalancesAboveZero) {
  tick({kStayCash, kStayCard, kStayNew});
  form->BitBtn2Click();
  EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();
  EXPECT_EQ(transferOf(kStayCash), Money());
  EXPECT_EQ(cashOf(kStayCash), Money::fromCents(20000));
  EXPECT_EQ(count("select count(*) from ZY_BRJFB0 where JFBZ00 = '1'"), 1);
  EXPECT_EQ(serials(4).size(), 1);
}

TEST_P(UnitTopUpTest, PatientsLeaveTheUnitButOnlyIdleOnesAreDeleted) {
  // One answer for each confirmation: the refused delete, the move out of the unit and the final
  // delete.
  messages.yesNoAnswers = {true, true, true};
  tick({kStayCash});
  form->BtSCClick();
  EXPECT_TRUE(messages.sawText("病人张一在院或账户还有余额,不能删除!")) << messages.texts().join('|').toStdString();
  EXPECT_EQ(at("select SFYX00 from BM_BRXXB0 where BRID00 = :b", {{":b", PatientOf(kStayCash)}}), "Y");
  // The refused delete did not reload the list, so the tick is still there and this click acts on
  // the same patient.
  form->BTYCClick();
  EXPECT_EQ(at("select NVL(TYDWID, 'none') from BM_BRXXB0 where BRID00 = :b", {{":b", PatientOf(kStayCash)}}), "none");
  // Four patients were in hospital under the unit; one has left it.
  EXPECT_EQ(form->patients().size(), 3);
  // The discharged patient without money left is made invalid.
  db().exec("update ZY_BRZHXX set XJYE00 = 0, ZZYE00 = 0, ZYE000 = 0 where BRID00 = :b", {{":b", PatientOf(kStayGone)}});
  db().commit();
  form->CBBRZT00->setCurrentText("出院");
  form->LoadPatients(true);
  ASSERT_EQ(form->patients().size(), 1);
  form->BtSCClick();
  EXPECT_EQ(at("select SFYX00 from BM_BRXXB0 where BRID00 = :b", {{":b", PatientOf(kStayGone)}}), "N");
  // Three clicks, one of them refused, leave two log rows.
  EXPECT_EQ(count("select count(*) from XT_XTCZRZ where CZTable = 'BM_BRXXB0'"), 2);
}

// A unit top-up and a desk's posting on one account at once both land.
TEST_P(UnitTopUpTest, AUnitTopUpAndADeskPostingOnOneAccountBothLand) {
  if (engine() != Engine::PostgreSQL) GTEST_SKIP() << "two writers at once need the server";
  // The thread posts as operator 1002 and draws one receipt of kind 8 a round, so that operator
  // gets numbers of his own. They are committed because the second connection sees committed rows
  // only.
  db().exec("insert into BM_PJLYQK (PJLYID, PJLXBM, PJSYR0, PJQZMC, PJQSH0, PJZZH0, PJDQH0, SYBZ00, CZY000) "
            "values (77, 8, 1002, ' ', '0000500', '0000600', '0000500', 'Y', 0)");
  db().commit();
  constexpr int kRounds = 10;
  const Rows unitRows = {{{"BRID00", PatientOf(kStayCash)}, {"TYDWMC", "测试单位"}}};
  QString failure;
  // The thread opens its own connection, since a Qt database connection belongs to the thread that
  // made it. The main thread reads failure only after join, so the string needs no lock.
  std::thread unit([&] {
    Database conn("unit");
    conn.connect(db().settings());
    for (int n = 0; n < kRounds && failure.isEmpty(); ++n) {
      try {
        const UnitWorkResult r = TopUpUnitPatients(conn, unitRows, Money::fromCents(300), {1002, "李收费", true});
        if (!r.ok) failure = r.message;
      } catch (const DbError& e) {
        // An exception leaving a thread's function would end the whole program, so it is kept as
        // text and checked after the join.
        failure = e.text();
      }
    }
    conn.disconnect();
  });
  for (int n = 0; n < kRounds; ++n) pay(kStayCash, "现金", 100);
  unit.join();
  EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
  // Ten rounds of 3.00 lift transfers from 100.00 to 130.00, and ten of 1.00 lift cash from 200.00
  // to 210.00. The total must reach 340.00; a lost update would leave one of the sums short.
  EXPECT_EQ(transferOf(kStayCash), Money::fromCents(10000 + kRounds * 300));
  EXPECT_EQ(cashOf(kStayCash), Money::fromCents(20000 + kRounds * 100));
  EXPECT_EQ(balanceOf(kStayCash), Money::fromCents(30000 + kRounds * 400));
}

HIS_INSTANTIATE_DB_TEST(UnitTopUpTest);

}  // namespace
}  // namespace his::deposits
