// The charges of a scheduled admission moved onto the stay: from the menu on
// the demo by inpatient number, the four lists reloaded by the serial, the
// books to the cent after the move and a second press refused; the moves in
// the second view; a window without registrations; what never moves; a
// refusal in the middle rolled back whole; the first stay not settled found
// by card; two workstations moving one patient's charges.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <QtTest/QTest>
#include <memory>

#include "charges/list_grid.h"
#include "charges/tests/list_grid_support.h"
#include "charges/scheduled_admission_form.h"
#include "charges/scheduled_admission_service.h"
#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "core/session/session_state.h"
#include "core/shell/main_window.h"
#include "schema/schema.h"
#include "testing/db_fixture.h"
#include "testing/workstations.h"

namespace his::charges {
namespace {

using testing::GridAmounts;
using testing::GridColumn;
using testing::ChargeListTest;

// The demo's patient admitted from a scheduled-admission registration.
constexpr qint64 kPatient = 90060;
constexpr qint64 kStay = 560;
constexpr qint64 kRegistration = 660001;
const char* const kNumber = "0000000160";

class ScheduledAdmissionTest : public ChargeListTest {
 protected:
  void SetUp() override {
    ChargeListTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    schema::seedChargeViewsDemo(db());
    today_ = db().serverNow().date().toString("yyyyMMdd");
  }

  // 费用管理 → 门诊病人择日住院费用处理 on the main window.
  TFrmZYSF_ZRZYFY* Open() { return ChargeListTest::Open<TFrmZYSF_ZRZYFY>("Action_ZY_ZRZYFYZH"); }
  static void FindByNumber(TFrmZYSF_ZRZYFY* f, const QString& number) {
    f->rbzyh000->setChecked(true);
    f->edICKH00->setText(number);
    QTest::keyClick(f->edICKH00, Qt::Key_Return);
  }
  Money Sum(const QString& sql, const Binds& b = {}) { return Money::fromVariant(db().scalar(sql, b)); }
  int Count(const QString& sql, const Binds& b = {}) { return db().scalar(sql, b).toInt(); }
  // What every move of the patient stamped.
  int Stamped() {
    return Count("select count(*) from SF_FYMX00 where BRID00 = :b and ZRZYLS <> 0", {{":b", kPatient}}) +
           Count("select count(*) from SF_BRJFB0 where BRID00 = :b and ZRZYLS <> 0", {{":b", kPatient}}) +
           Count("select count(*) from YJ_YW0000 where BRID00 = :b and ZRZYLS <> 0", {{":b", kPatient}}) +
           Count("select count(*) from SF_ZRZYMX where BRID00 = :b", {{":b", kPatient}});
  }
  MoveResult Move(Database& on, QList<qint64> registrations = {kRegistration}) {
    return MoveScheduledCharges(on, {kNumber, kPatient, registrations, 1001, 101});
  }

  QString today_;
};

TEST_P(ScheduledAdmissionTest, TheMoveFromTheMenuBalancesToTheCent) {
  TFrmZYSF_ZRZYFY* f = Open();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->edJSRQ00->date().toString("yyyyMMdd"), today_);
  EXPECT_EQ(f->edksrq00->date().daysTo(f->edJSRQ00->date()), 7);
  // 就诊卡 first: the card is read, not typed.
  EXPECT_TRUE(f->rbickh00->isChecked());
  EXPECT_TRUE(f->TBtnReadICK->isEnabled());
  EXPECT_FALSE(f->edICKH00->isEnabled());
  EXPECT_FALSE(f->bt_Query->isEnabled());

  FindByNumber(f, kNumber);
  EXPECT_EQ(f->edBRXM00->text(), "谢敏");
  EXPECT_EQ(f->edcwh000->text(), "WK08");
  EXPECT_EQ(GridColumn(f->DBEH_MZZYGH, "GHID00"), QStringList{QString::number(kRegistration)});
  // The registration fee (an item of 9999999990 and above) is not offered.
  EXPECT_EQ(GridColumn(f->DBGridEh1, "XMMC00"), (QStringList{"心电图检查", "血常规"}));
  EXPECT_EQ(f->lblMZFY->text(), "合计    金额：45.00");
  EXPECT_TRUE(f->Bt_ZRZYFYCL->isEnabled());

  messages.clear();
  messages.yesNoAnswers = {true};
  f->Bt_ZRZYFYCLClick();
  ASSERT_EQ(messages.texts(), (QStringList{"确定要把该病人的门诊择日费用转为住院费用?", "择日住院费用转换成功！"}));
  EXPECT_EQ(messages.shown[0].caption, "费用转化提示");
  const qint64 serial = f->LastSerial();
  ASSERT_GT(serial, 0);
  const QString s = QString::number(serial);
  // The four lists of the move's serial, and the registration with it.
  EXPECT_EQ(GridColumn(f->DBEH_MZYJJZC, "ZRZYLS"), QStringList{s});
  EXPECT_EQ(GridAmounts(f->DBEH_ZYYJJZR, "JFJE00"), QStringList{"200.00"});
  EXPECT_EQ(GridColumn(f->DBEH_ZRZYZYFY, "XMMC00"), (QStringList{"心电图检查", "血常规"}));
  EXPECT_EQ(GridAmounts(f->DBGridEh1, "HJJE00"), (QStringList{"25.00", "20.00", "-25.00", "-20.00"}));
  EXPECT_EQ(f->lblZYFY->text(), "合计    金额：45.00");
  EXPECT_EQ(GridColumn(f->DBEH_MZZYGH, "ZRZYLS"), QStringList{s});

  // To the cent: the lines moved are the stay's new lines, the deposits moved
  // out are the payments moved in, the balance is the open payments, and the
  // pre-deducted balance is the balance less what is charged and unsettled.
  const Binds b{{":b", kPatient}, {":s", serial}};
  const Money movedOut = Sum("select sum(HJJE00) from SF_FYMX00 where BRID00 = :b and ZRZYLS = :s and HJJE00 > 0", b);
  EXPECT_EQ(movedOut, Money::fromCents(4500));
  EXPECT_EQ(Sum("select sum(HJJE00) from SF_FYMX00 where BRID00 = :b and ZRZYLS = :s", b), Money());
  EXPECT_EQ(Sum("select sum(HJJE00) from ZY_FYMX00 where BRID00 = :b and ZRZYLS = :s", b), movedOut);
  EXPECT_EQ(Sum("select sum(JFJE00) from SF_BRJFB0 where BRID00 = :b and ZRZYLS = :s", b),
            Sum("select sum(JFJE00) from ZY_BRJFB0 where BRID00 = :b and ZRZYLS = :s", b));
  const Money balance = Sum("select ZYE000 from ZY_BRZHXX where BRID00 = :b and JFLBID = 2", b);
  EXPECT_EQ(balance, Sum("select sum(JFJE00) from ZY_BRJFB0 where BRID00 = :b and JFLBID = 2 and JZDH00 = 0", b));
  EXPECT_EQ(balance, Money::fromCents(20000));
  EXPECT_EQ(Sum("select XJYE00 from ZY_BRZHXX where BRID00 = :b and JFLBID = 2", b), balance);  // paid in cash
  EXPECT_EQ(Sum("select YKZYE0 from ZY_BRZHXX where BRID00 = :b and JFLBID = 2", b),
            balance - Sum("select sum(ZFJE00) from ZY_FYMX00 where ZYID00 = :z and JZDH00 = 0", {{":z", kStay}}));
  EXPECT_EQ(Sum("select sum(HJJE00) from SF_ZRZYMX where ZRZYLS = :s", b), movedOut);
  // The payment moved in was handed in at the outpatient desk.
  EXPECT_EQ(Count("select count(*) from ZY_BRJFB0 where ZRZYLS = :s and CZLX00 = '2' and JKBID0 = -1", b), 1);
  EXPECT_FALSE(db().holdsWrites());

  // A second press finds nothing left and changes nothing.
  const int stamped = Stamped();
  messages.clear();
  messages.yesNoAnswers = {true};
  f->Bt_ZRZYFYCLClick();
  ASSERT_EQ(messages.shown.size(), 2);
  EXPECT_EQ(messages.shown[1].what, "dialog");
  EXPECT_EQ(messages.shown[1].caption, "操作失败");
  EXPECT_EQ(messages.shown[1].text, "该病人的门诊择日费用已经处理,没有可以转为住院的费用!");
  EXPECT_EQ(Stamped(), stamped);
  EXPECT_FALSE(db().holdsWrites());

  // The second view: the move button goes, the lists close until a search.
  f->Bt_ZYZRCXClick();
  EXPECT_TRUE(f->Bt_ZRZYFYCL->isHidden());
  EXPECT_EQ(ListRowCount(f->DBGridEh1), 0);
  FindByNumber(f, kNumber);
  EXPECT_EQ(GridColumn(f->dbeh_zyzrgh, "ZRZYLS"), (QStringList{s, s}));
  EXPECT_EQ(GridAmounts(f->dbeh_zyzrgh, "HJJE00"), (QStringList{"25.00", "20.00"}));
  EXPECT_EQ(ListRowCount(f->DBGridEh1), 4);
  EXPECT_EQ(ListRowCount(f->DBEH_ZRZYZYFY), 2);
  EXPECT_EQ(ListRowCount(f->DBEH_MZYJJZC), 1);
  EXPECT_EQ(ListRowCount(f->DBEH_ZYYJJZR), 1);
  f->Bt_MZZRCXClick();
  EXPECT_FALSE(f->Bt_ZRZYFYCL->isHidden());
}

TEST_P(ScheduledAdmissionTest, WithoutRegistrationsThereIsNothingToMove) {
  TFrmZYSF_ZRZYFY* f = Open();
  ASSERT_NE(f, nullptr);
  // Before any search, and for 陈明, who has no registration.
  for (const char* number : {"", "0000000101"}) {
    SCOPED_TRACE(number);
    if (*number) FindByNumber(f, number);
    EXPECT_EQ(ListRowCount(f->DBEH_MZZYGH), 0);
    EXPECT_FALSE(f->Bt_ZRZYFYCL->isEnabled());
    messages.clear();
    messages.yesNoAnswers = {true};
    f->Bt_ZRZYFYCLClick();
    EXPECT_EQ(messages.texts(),
              (QStringList{"确定要把该病人的门诊择日费用转为住院费用?", "未找到有效的挂号,无法继续找到费用处理！"}));
  }
  // No stay, no lists.
  FindByNumber(f, "9999999999");
  EXPECT_TRUE(messages.sawText("未找到有效的住院病人基本信息！"));
  EXPECT_EQ(f->Stay(), 0);
  messages.clear();
  f->edICKH00->clear();
  f->bt_QueryClick();
  EXPECT_EQ(messages.texts(), QStringList{"请输入住院号"});
}

// What may not move stays where it is, whatever the registration list holds.
TEST_P(ScheduledAdmissionTest, OnlyDoneChargedUnreversedDocumentsBelowTheFeeItemsMove) {
  // Beside the demo's two: a document not done, one reversed, one of kind
  // '3', one not charged, and one of another registration of the patient.
  struct Exam { qint64 no; const char* state; double reversed; const char* kind; qint64 charged; qint64 registration; };
  db().exec("insert into MZ_ZRZYGH (GHID00, BRID00, GHRQ00, GHH000, ZRZYLS) values (660009, :b, :d, 'MZ0009', 0)",
            {{":b", kPatient}, {":d", today_}});
  const Exam exams[] = {{880111, "1", 0, "1", 7700111, kRegistration},
                        {880112, "3", 1, "1", 7700112, kRegistration},
                        {880113, "3", 0, "3", 7700113, kRegistration},
                        {880114, "2", 0, "1", 0, kRegistration},
                        {880115, "3", 0, "1", 7700115, 660009}};
  for (const Exam& x : exams) {
    db().exec("insert into YJ_YW0000 (YJDJH0, BRID00, ZYGHID, MZZYBZ, XMMC00, SL0000, ZJE000, SFDJH0, XMZT00, CXSL00, "
              "FJDJBZ, KDRQ00, ZRZYLS) values (:n, :b, :g, '0', '尿常规', 1, 10, :sf, :zt, :cx, :k, :d, 0)",
              {{":n", x.no}, {":b", kPatient}, {":g", x.registration}, {":sf", x.charged}, {":zt", x.state},
               {":cx", x.reversed}, {":k", x.kind}, {":d", today_}});
    if (x.charged) {
      db().exec("insert into SF_BRFY00 (DJH000, BRID00, JZDH00) values (:d, :b, 1)", {{":d", x.charged}, {":b", kPatient}});
      db().exec("insert into SF_FYMX00 (MXID00, DJH000, BRID00, CZRQ00, XMBH00, XMMC00, XMDJ00, XMSL00, HJJE00, ZRZYLS) "
                "values (:id, :d, :b, :rq, 11, '尿常规', 10, 1, 10, 0)",
                {{":id", x.charged + 1}, {":d", x.charged}, {":b", kPatient}, {":rq", today_}});
    }
  }
  db().commit();
  const MoveResult r = Move(db());
  ASSERT_TRUE(r.ok) << r.message.toStdString();
  // The demo's two documents moved, nothing else; the fee line stayed.
  EXPECT_EQ(Count("select count(*) from YJ_YW0000 where MZZYBZ = '0' and BRID00 = :b and ZRZYLS = :s "
                  "and CXDJH0 is null",
                  {{":b", kPatient}, {":s", r.serial}}),
            2);
  EXPECT_EQ(Count("select count(*) from SF_FYMX00 where DJH000 between 7700101 and 7799999 and ZRZYLS <> 0"), 0);
  EXPECT_EQ(Count("select count(*) from SF_FYMX00 where XMBH00 >= 9999999990 and ZRZYLS <> 0"), 0);
  EXPECT_EQ(Sum("select sum(HJJE00) from ZY_FYMX00 where ZYID00 = :z", {{":z", kStay}}), Money::fromCents(4500));
  // The other registration's document moves when its registration is listed.
  const MoveResult second = Move(db(), {kRegistration, 660009});
  ASSERT_TRUE(second.ok) << second.message.toStdString();
  EXPECT_EQ(Sum("select sum(HJJE00) from ZY_FYMX00 where ZYID00 = :z and ZRZYLS = :s", {{":z", kStay}, {":s", second.serial}}),
            Money::fromCents(1000));
}

TEST_P(ScheduledAdmissionTest, ARefusalRollsTheWholeMoveBack) {
  struct Case {
    const char* what;
    QList<qint64> registrations;
    QString sql;  // what makes it fail
    QString message;
  };
  const Case cases[] = {
      {"a line of an unknown item", {kRegistration},
       "update SF_FYMX00 set XMBH00 = 999999 where DJH000 = 7700002", "收费项目不存在,不能登记费用!"},
      {"another patient's registration", {kRegistration, 660077},
       "insert into MZ_ZRZYGH (GHID00, BRID00, GHRQ00, ZRZYLS) values (660077, 90001, '20260101', 0)",
       "挂号信息不属于该病人,无法进行择日费用处理!"},
      {"an unknown registration", {kRegistration, 660078}, "", "未找到有效的挂号,无法继续找到费用处理！"},
      {"no registration", {}, "", "未找到有效的挂号,无法继续找到费用处理！"},
  };
  const Money account = Sum("select ZYE000 from ZY_BRZHXX where BRID00 = :b and JFLBID = 2", {{":b", kPatient}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.sql.isEmpty()) {
      db().exec(c.sql);
      db().commit();
    }
    const MoveResult r = Move(db(), c.registrations);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, c.message);
    EXPECT_EQ(Stamped(), 0);
    EXPECT_EQ(Count("select count(*) from ZY_FYMX00 where ZYID00 = :z", {{":z", kStay}}), 0);
    EXPECT_EQ(Sum("select ZYE000 from ZY_BRZHXX where BRID00 = :b and JFLBID = 2", {{":b", kPatient}}), account);
    EXPECT_FALSE(db().holdsWrites());
  }
  // The window says it under 操作失败 and lists what it listed.
  TFrmZYSF_ZRZYFY* f = Open();
  ASSERT_NE(f, nullptr);
  FindByNumber(f, kNumber);
  messages.clear();
  messages.yesNoAnswers = {true};
  f->Bt_ZRZYFYCLClick();
  ASSERT_EQ(messages.shown.size(), 2);
  EXPECT_EQ(messages.shown[1].caption, "操作失败");
  EXPECT_EQ(messages.shown[1].text, "收费项目不存在,不能登记费用!");
  EXPECT_EQ(ListRowCount(f->DBGridEh1), 2);
  EXPECT_EQ(ListRowCount(f->DBEH_ZRZYZYFY), 0);
}

// By card, the patient's first stay not settled; settled and cancelled stays
// are passed over.
TEST_P(ScheduledAdmissionTest, ACardFindsThePatientsFirstStayNotSettled) {
  for (const auto& [stay, state] : {std::pair<qint64, const char*>{555, "4"}, {558, "9"}, {570, "2"}})
    db().exec("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, XM0000, BRZT00, RYCWH0) values (:z, :b, :n, '谢敏', :s, 'WK08')",
              {{":z", stay}, {":b", kPatient}, {":n", QString("00000001%1").arg(stay)}, {":s", state}});
  db().commit();
  const auto found = FindScheduledStayByCard(db(), " P0160 ");
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->stay, kStay);
  EXPECT_EQ(found->inpatientNo, kNumber);
  EXPECT_FALSE(FindScheduledStayByCard(db(), "P9999").has_value());
  EXPECT_FALSE(FindScheduledStayByCard(db(), "P0160' or '1'='1").has_value());
  db().exec("update IC_YHXX00 set ZT0000 = '2' where ICKH00 = 'P0160'");
  db().commit();
  EXPECT_FALSE(FindScheduledStayByCard(db(), "P0160").has_value());
}

// Two workstations move one patient's charges at once: the second waits for
// the first, then finds nothing left.
TEST_P(ScheduledAdmissionTest, TwoWorkstationsMoveOnePatientOnce) {
  if (engine() != Engine::PostgreSQL) GTEST_SKIP() << "row locks between connections are the server's";
  StoredProc first(db(), "SP_ZY_MZZRFYCL");
  first.set("ad_ZYH000", kNumber).set("ad_BRID00", kPatient).set("ad_GHID00", QString::number(kRegistration))
      .set("ad_CZY000", 1001).set("ad_CZYKS0", 101);
  first.exec();
  ASSERT_TRUE(first.succeeded()) << first.userMessage().toStdString();
  MoveResult second;
  QThread* desk = QThread::create([&] {
    his::testing::OnWorkstation(db().settings(), "desk2", [&](Database& other) { second = Move(other); });
  });
  desk->start();
  EXPECT_TRUE(his::testing::OneWorkstationWaitsOnALock(db().settings(), db().sessionId(), 10000));
  db().commit();
  desk->wait();
  delete desk;
  EXPECT_FALSE(second.ok);
  EXPECT_EQ(second.message, "该病人的门诊择日费用已经处理,没有可以转为住院的费用!");
  EXPECT_EQ(Count("select count(*) from SF_ZRZYMX where BRID00 = :b", {{":b", kPatient}}), 2);
  EXPECT_EQ(Sum("select sum(HJJE00) from ZY_FYMX00 where ZYID00 = :z", {{":z", kStay}}), Money::fromCents(4500));
  EXPECT_EQ(Sum("select ZYE000 from ZY_BRZHXX where BRID00 = :b and JFLBID = 2", {{":b", kPatient}}), Money::fromCents(20000));
}

HIS_INSTANTIATE_DB_TEST(ScheduledAdmissionTest);

}  // namespace
}  // namespace his::charges
