// The forced discharge of an insured stay: the stays a card or the start of
// an inpatient number lists, the checks in their order (a table over fresh
// stays, with the uncorrected-entry switch on and off), the closing writes,
// two desks closing one stay at once, and the demo's settled insured stay
// closed from the main window's menu.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QThread>
#include <QtTest/QTest>
#include <functional>
#include <gtest/gtest.h>

#include "core/db/stored_proc.h"
#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "core/session/stay_money_lock.h"
#include "insurance/yb_forced_discharge_form.h"
#include "insurance/yb_forced_discharge_service.h"
#include "schema/schema.h"
#include "schema/seed/demo_stays.h"
#include "insurance/tests/office_desk_support.h"
#include "testing/db_fixture.h"
#include "testing/workstations.h"

namespace his::insurance {
namespace {

class ForcedDischargeTest : public his::testing::DbTest {
 protected:
  void TearDown() override {
    Session() = saved_;
    DbTest::TearDown();
  }

  // A fresh insured stay in ward 302 with its number "00000007" + n.
  qint64 Stay(int n, const char* bed = "WK07") {
    const qint64 stay = 700 + n;
    numbers_[n] = QStringLiteral("000000070%1").arg(n);
    const QByteArray number = numbers_[n].toLatin1();
    schema::SeedDemoStay(db(), {91000 + n, stay, number.constData(), "测试", "男", "19800101", 302, bed, true});
    db().commit();
    return stay;
  }
  QString State(qint64 stay) {
    return db().scalar("select BRZT00 from ZY_BRXXB0 where ZYID00 = :z", {{":z", stay}}).toString().trimmed();
  }
  qint64 UnsettledDocument(qint64 stay) {
    Money total;
    const qint64 document = schema::SeedDemoDocument(db(), {stay, nullptr, "20260302", {{1, "普通床位费", "日", 3000, 1}}}, &total);
    db().commit();
    return document;
  }

  QHash<int, QString> numbers_;
  const SessionState saved_ = Session();
};

const QString kFeeOne = QStringLiteral("该住院病人是普通病人,不能执行强行出院操作!");
const QString kDischarged = QStringLiteral("该住院病人已经出院,无须执行强行出院操作!");
const QString kOpenDocuments = QStringLiteral("该住院病人存在费用未结束,不能执行强行出院操作!");
QString OpenKind(const char* kind) {
  return QStringLiteral("该住院病人有") + QString::fromUtf8(kind) + QStringLiteral("的信息未更正,病人不能强行出院操作!");
}

// Each check in its order, with the uncorrected-entry switch on ("Y") and
// off: the first that fails refuses and nothing is written; a stay that
// passes is closed.
TEST_P(ForcedDischargeTest, TheChecksRefuseInTheirOrder) {
  struct Case {
    const char* what;
    std::function<void(qint64)> make;
    QString whenChecked, whenNotChecked;  // the refusal; empty: closed
  };
  auto exec = [this](const QString& sql, const Binds& b) {
    db().exec(sql, b);
    db().commit();
  };
  const Case cases[] = {
      {"nothing open", [](qint64) {}, "", ""},
      {"fee category 1",
       [&](qint64 z) { exec("update ZY_BRXXB0 set FBBH00 = 1 where ZYID00 = :z", {{":z", z}}); },
       kFeeOne, kFeeOne},
      {"fee category 10, another self-pay one",
       [&](qint64 z) { exec("update ZY_BRXXB0 set FBBH00 = 10 where ZYID00 = :z", {{":z", z}}); },
       "", ""},
      {"fee category 1 and discharged: the category first",
       [&](qint64 z) {
         exec("update ZY_BRXXB0 set FBBH00 = 1, CYRQ00 = '20260305' where ZYID00 = :z", {{":z", z}});
       },
       kFeeOne, kFeeOne},
      {"discharged",
       [&](qint64 z) { exec("update ZY_BRXXB0 set CYRQ00 = '20260305' where ZYID00 = :z", {{":z", z}}); },
       kDischarged, kDischarged},
      {"an uncorrected order",
       [&](qint64 z) {
         exec("insert into YF_YZYPSQ (SQID00, ZYID00, QLZT00, CXBZ00) values (:id, :z, '5', 'N')",
              {{":id", z * 10}, {":z", z}});
       },
       OpenKind("医嘱项目"), ""},
      {"a returned prescription not yet corrected",
       [&](qint64 z) {
         const qint64 d = UnsettledDocument(z);
         exec("insert into YF_ZYCF00 (CFLSH0, ZYID00, CFZT00, DJH000) values (:c, :z, '1', :d)",
              {{":c", z * 10 + 1}, {":z", z}, {":d", d}});
         exec("insert into YF_ZYCF00 (CFLSH0, ZYID00, CFZT00, BCCFH0) values (:c, :z, '0', :e)",
              {{":c", z * 10 + 2}, {":z", z}, {":e", z * 10 + 1}});
       },
       OpenKind("处方项目"), kOpenDocuments},
      {"a returned medical-technology item not yet corrected",
       [&](qint64 z) {
         const qint64 d = UnsettledDocument(z);
         exec("insert into YJ_YW0000 (YJDJH0, ZYID00, ZYGHID, SFDJH0) values (:y, :z, :z2, :d)",
              {{":y", z * 10 + 3}, {":z", z}, {":z2", z}, {":d", d}});
         exec("insert into YJ_YW0000 (YJDJH0, ZYID00, CXDJH0, SFDJH0) values (:y, :z, :x, 0)",
              {{":y", z * 10 + 4}, {":z", z}, {":x", z * 10 + 3}});
       },
       OpenKind("医技项目"), kOpenDocuments},
      {"an order and an unsettled document: the order first",
       [&](qint64 z) {
         UnsettledDocument(z);
         exec("insert into YF_YZYPSQ (SQID00, ZYID00, QLZT00, CXBZ00) values (:id, :z, '0', 'N')",
              {{":id", z * 10}, {":z", z}});
       },
       OpenKind("医嘱项目"), kOpenDocuments},
      {"an unsettled document of no amount",
       [&](qint64 z) {
         const qint64 d = UnsettledDocument(z);
         exec("update ZY_BRFY00 set HJJE00 = 0, ZFJE00 = 0 where DJH000 = :d", {{":d", d}});
       },
       kOpenDocuments, kOpenDocuments},
  };
  int n = 0;
  for (const Case& c : cases) {
    for (const bool checked : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (checked ? " (checked)" : " (not checked)"));
      const qint64 stay = Stay(++n, "WK07");
      c.make(stay);
      const QString before = State(stay);
      const ForcedDischargeOutcome out = ForceDischargeStay(db(), stay, checked);
      const QString& refusal = checked ? c.whenChecked : c.whenNotChecked;
      EXPECT_EQ(out.refusal, refusal);
      EXPECT_TRUE(out.userMessage.isEmpty()) << out.userMessage.toStdString();
      EXPECT_FALSE(db().inTransaction());
      if (refusal.isEmpty()) {
        EXPECT_TRUE(out.done());
        EXPECT_EQ(State(stay), "4");
        EXPECT_EQ(db().scalar("select CYRQ00 from ZY_BRXXB0 where ZYID00 = :z", {{":z", stay}}).toString(),
                  db().serverNow().toString("yyyyMMdd"));
        EXPECT_EQ(db().scalar("select count(*) from BM_CWK000 where ZYID00 = :z", {{":z", stay}}).toInt(), 0);
        EXPECT_EQ(db().scalar("select CWZT00 from BM_CWK000 where CH0000 = 'WK07'").toString(), "0");
      } else {
        EXPECT_EQ(State(stay), before);
      }
      // The next stay takes the bed again.
      db().exec("update BM_CWK000 set CWZT00 = '0', ZYID00 = null where CH0000 = 'WK07'");
      db().commit();
    }
  }
}

// The procedure's own refusal reaches the window as its messages: a stay
// that is not there.
TEST_P(ForcedDischargeTest, TheProcedureMessageComesBack) {
  const ForcedDischargeOutcome out = ForceDischargeStay(db(), 999999, true);
  EXPECT_TRUE(out.refusal.isEmpty());
  EXPECT_EQ(out.userMessage, "找不到该病人的住院记录!");
  EXPECT_TRUE(out.systemMessage.contains("SP_ZY_YBQXCY"));
  EXPECT_FALSE(out.done());
  EXPECT_FALSE(db().inTransaction());
}

// The card finds the stays of the patient who holds it live; a part of an
// inpatient number every stay whose number starts with it.
TEST_P(ForcedDischargeTest, TheLookupFindsByCardOrByTheStartOfTheNumber) {
  Stay(1, "WK07");
  Stay(2, "WK08");
  db().exec("insert into IC_YHXX00 (ICKH00, ICKNBH, BRID00, ZT0000) values ('LOST1', 'LOST1', 91001, '2')");
  db().commit();
  auto numbers = [](const PickRows& rows) {
    QStringList out;
    for (int i = 0; i < rows.size(); ++i) out << rows.value(i, "ZYH000").toString();
    return out;
  };
  bool asked = true;
  EXPECT_EQ(QueryForcedDischargeStays(db(), " ", "", &asked).size(), 0);
  EXPECT_FALSE(asked);
  EXPECT_EQ(numbers(QueryForcedDischargeStays(db(), "", "00000007")), QStringList({"0000000701", "0000000702"}));
  EXPECT_EQ(numbers(QueryForcedDischargeStays(db(), "", "0000000702")), QStringList({"0000000702"}));
  EXPECT_EQ(numbers(QueryForcedDischargeStays(db(), "P0702", "")), QStringList({"0000000702"}));
  // A card that is not live finds nothing; a quote is a character like any other.
  EXPECT_EQ(QueryForcedDischargeStays(db(), "LOST1", "").size(), 0);
  EXPECT_EQ(QueryForcedDischargeStays(db(), "P0701' or '1'='1", "").size(), 0);
  const PickRows one = QueryForcedDischargeStays(db(), "", "0000000701");
  EXPECT_EQ(one.value(0, "XM0000").toString(), "测试");
  EXPECT_EQ(one.value(0, "DQBQMC").toString(), "外科病区");
  EXPECT_EQ(one.value(0, "RYCWH0").toString(), "WK07");
}

// Two desks closing one stay at once: the second waits for the first's lock
// and then finds the stay discharged.
TEST_P(ForcedDischargeTest, TwoDesksCloseOneStayOnce) {
  if (engine() != Engine::PostgreSQL) GTEST_SKIP() << "row locks of two workstations: PostgreSQL";
  const qint64 stay = Stay(1, "WK07");
  LockStayMoney(db(), stay);  // the first desk holds the stay
  ForcedDischargeOutcome second;
  QThread* other = QThread::create([&] {
    his::testing::OnWorkstation(db().settings(), "second_desk", [&](Database& conn) {
      second = ForceDischargeStay(conn, stay, true);
    });
  });
  other->start();
  ASSERT_TRUE(his::testing::OneWorkstationWaitsOnALock(db().settings(), db().sessionId(), 10000));
  const ForcedDischargeOutcome first = ForceDischargeStay(db(), stay, true);
  other->wait();
  delete other;
  EXPECT_TRUE(first.done());
  EXPECT_EQ(second.refusal, kDischarged);
  EXPECT_EQ(State(stay), "4");
}

// The demo's settled insured stay, from the main window's menu: found by its
// card, closed, its bed freed, and listed again with its discharge day.
TEST_P(ForcedDischargeTest, TheMenuClosesTheDemosSettledInsuredStay) {
  schema::seedSettlementStays(db());
  schema::seedPrescriptionDemo(db());
  schema::seedInsuranceAdministrationDemo(db());
  insurance::testing::OfficeMainWindow office;
  auto* f = office.Open<TFrmZYSF_YBBRQXCY>("Action_ZH_YBBRQXCY");
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->StatusBar1->text().startsWith("注意：此模块是用于处理医保住院病人"));
  EXPECT_FALSE(f->btnQXCY->isEnabled());
  // A number that finds nothing says so.
  f->edZYH000->setText("99999");
  QTest::mouseClick(f->btnQuery, Qt::LeftButton);
  EXPECT_TRUE(messages.sawText("病人信息输入不正确！请重新输入病人信息!"));
  // 吴刚's card.
  f->edICKH00->setText("P0111");
  EXPECT_TRUE(f->edZYH000->text().isEmpty());
  QTest::mouseClick(f->btnQuery, Qt::LeftButton);
  ASSERT_EQ(f->Stays().size(), 1);
  EXPECT_EQ(f->CurrentStay().value("XM0000").toString(), "吴刚");
  ASSERT_TRUE(f->btnQXCY->isEnabled());
  messages.clear();
  QTest::mouseClick(f->btnQXCY, Qt::LeftButton);
  EXPECT_EQ(messages.texts(), QStringList({"该住院病人强行出院成功!"}));
  EXPECT_EQ(State(511), "4");
  EXPECT_EQ(db().scalar("select CWZT00 from BM_CWK000 where CH0000 = 'WK05'").toString(), "0");
  ASSERT_EQ(f->Stays().size(), 1);
  EXPECT_EQ(f->CurrentStay().value("CYRQ00").toString(), db().serverNow().toString("yyyyMMdd"));
  // Again: it is discharged now.
  messages.clear();
  QTest::mouseClick(f->btnQXCY, Qt::LeftButton);
  EXPECT_EQ(messages.texts(), QStringList({kDischarged}));
}

HIS_INSTANTIATE_DB_TEST(ForcedDischargeTest);

}  // namespace
}  // namespace his::insurance
