// The desks beside charge entry on the demo's prescriptions and documents:
// the refund application of a charged prescription not yet dispensed, the
// narcotic prescriptions charged in one press, and the confirmation of
// charged medical-tech documents; each also with a second workstation
// doing the same at once.
#include <gtest/gtest.h>

#include <QSqlQuery>
#include <thread>

#include "charges/medtech_confirmation_service.h"
#include "charges/narcotic_charging_service.h"
#include "charges/prescription_refund_service.h"
#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "schema/schema.h"
#include "testing/db_fixture.h"
#include "testing/workstations.h"

namespace his::charges {
namespace {

// The services are called without any window. Tests shape the demo rows with direct updates,
// commit them, call a service and then read the tables back. The codes they rely on are CFXZ00 for
// the kind (0 ordinary, 1 narcotic) and CFZT00 for the state (0 not charged, 1 charged, 2
// dispensed), while BCCFH0 names the prescription a reversal reverses.
class PrescriptionDesksTest : public testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    schema::seedPrescriptionDemo(db());
  }
  QVariant Value(const QString& sql, const Binds& b = {}) { return db().scalar(sql, b); }
  QString Amount(const QString& sql, const Binds& b = {}) { return Money::fromVariant(Value(sql, b)).toString(2); }
  // The demo's prescriptions of a stay by kind and state.
  QList<qint64> Prescriptions(qint64 stay, const QString& kind, const QString& state) {
    // Reversals carry BCCFH0 and are left out, so a caller gets only original prescriptions,
    // lowest serial first.
    QSqlQuery q = db().select("select CFLSH0 from YF_ZYCF00 where ZYID00 = :z and CFXZ00 = :k and CFZT00 = :s "
                              "and BCCFH0 is null order by CFLSH0",
                              {{":z", stay}, {":k", kind}, {":s", state}});
    QList<qint64> out;
    while (q.next()) out << q.value(0).toLongLong();
    return out;
  }
  static QList<qint64> Serials(const PickRows& rows) {
    QList<qint64> out;
    for (const PickRow& r : rows) out << r.value("CFLSH0").toLongLong();
    return out;
  }
  // A copy of 刘芳's charged prescription in another state or role.
  qint64 Copy(qint64 from, const QString& state, const QVariant& reverses = QVariant(QMetaType(QMetaType::LongLong))) {
    // The highest serial plus one is enough here because no other desk writes prescriptions during
    // the copy.
    const qint64 to = Value("select max(CFLSH0) from YF_ZYCF00").toLongLong() + 1;
    // Copies the header alone, not its lines, and keeps the source's charge document number. The
    // default for the reversed serial is a typed null, so an ordinary copy is not taken for a
    // reversal.
    db().exec("insert into YF_ZYCF00 (CFLSH0, ZYID00, BRID00, ZYH000, CFZJE0, CFZT00, BCCFH0, CFXZ00, KDYS00, DJH000) "
              "select :to, ZYID00, BRID00, ZYH000, CFZJE0, :st, :bc, CFXZ00, KDYS00, DJH000 from YF_ZYCF00 where CFLSH0 = :f",
              {{":to", to}, {":st", state}, {":bc", reverses}, {":f", from}});
    db().commit();
    return to;
  }
};

TEST_P(PrescriptionDesksTest, OnlyChargedUndispensedPrescriptionsAreListedForRefund) {
  const QList<qint64> charged = Prescriptions(502, "0", "1");
  ASSERT_EQ(charged.size(), 1);
  const qint64 serial = charged.first();
  // The four kinds never listed: not charged, dispensed, a reversal, and one reversed.
  const qint64 uncharged = Copy(serial, "0");
  // All the copies share one stay and patient with the listed prescription, so each lookup below
  // has to tell them apart by state and by reversal.
  const qint64 dispensed = Copy(serial, "2");
  const qint64 reversed = Copy(serial, "1");
  // This row plays two parts: it is a reversal itself, and by pointing at the charged copy it
  // takes that one off the list as well.
  const qint64 reversal = Copy(serial, "0", reversed);
  const PickRows byNumber = RefundableByNumber(db(), QString::number(serial));
  ASSERT_EQ(Serials(byNumber), QList<qint64>{serial});
  EXPECT_EQ(byNumber[0].value("BRXM00").toString(), "刘芳");
  EXPECT_EQ(byNumber[0].value("ZYH000").toString(), "0000000102");
  EXPECT_EQ(byNumber[0].value("YSXM00").toString(), "李明");
  EXPECT_EQ(byNumber[0].value("ZTMC00").toString(), "已记账");
  EXPECT_EQ(Money::fromVariant(byNumber[0].value("CFZJE0")).toString(2), "34.00");  // 2 x 12.80 + 2 x 4.20
  EXPECT_FALSE(byNumber[0].value("JZRQ00").toString().isEmpty());
  // Asks for each by its exact number, so an empty answer comes from the prescription's condition
  // and not from a number that failed to match.
  for (const qint64 never : {uncharged, dispensed, reversed, reversal})
    EXPECT_TRUE(RefundableByNumber(db(), QString::number(never)).empty()) << never;
  // The three ways of searching must agree: by inpatient number and by patient, the four copies
  // are left out just as they are by number.
  EXPECT_EQ(Serials(RefundableByInpatientNo(db(), "0000000102")), QList<qint64>{serial});
  EXPECT_EQ(Serials(RefundableByPatient(db(), 90002)), QList<qint64>{serial});
  EXPECT_TRUE(RefundableByInpatientNo(db(), "0000000104").empty());
  // Typed text is matched as a value, so quotes in it find nothing instead of widening the search.
  EXPECT_TRUE(RefundableByNumber(db(), "1' or '1'='1").empty());
  EXPECT_TRUE(InpatientNoKnown(db(), "0000000102"));
  EXPECT_FALSE(InpatientNoKnown(db(), "0000000199"));
  // A typed tail takes the leading digits of the counter's newest number.
  const QString newest = Value("select VALUE0 from XT_SEQ000 where NAME00 = 'ZYYF_ZYCFH'").toString();
  // With a newest number of 123456, for example, typing 7 gives 123457. A number already of full
  // length, or one containing a letter, comes back as typed.
  EXPECT_EQ(CompletePrescriptionNumber(db(), "7"), newest.left(newest.size() - 1) + "7");
  EXPECT_EQ(CompletePrescriptionNumber(db(), newest), newest);
  EXPECT_EQ(CompletePrescriptionNumber(db(), "12a"), "12a");
  // The lines, and what one costs by the line rounding.
  const std::vector<RefundLine> lines = RefundLines(db(), serial);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].name, "头孢曲松钠");
  EXPECT_EQ(lines[0].dose, "2支");
  // 2 x 12.80 for the first medicine. Nothing has been reversed yet, so the remaining quantity is
  // still the full 2.
  EXPECT_EQ(RefundLineAmount(lines[0], PrescriptionRounding{}).toString(2), "25.60");
  EXPECT_EQ(lines[0].remaining.toString(0), "2");
}

// An application does not pay anything back. It writes a second prescription with negative
// quantities and amounts, linked to the first and left uncharged, and notes the reversed quantity
// on the original's lines.
TEST_P(PrescriptionDesksTest, TheApplicationWritesTheReversingPrescription) {
  const qint64 serial = Prescriptions(502, "0", "1").first();
  // The third argument is the state the desk read from the list; the service compares it with the
  // stored one.
  ApplyForRefund(db(), QString::number(serial), "1", 1001);
  EXPECT_FALSE(db().inTransaction());
  QSqlQuery r = db().select("select CFLSH0, CFZT00, CFZJE0, ZYID00, CZY000 from YF_ZYCF00 where BCCFH0 = :s", {{":s", serial}});
  ASSERT_TRUE(r.next());
  const qint64 reversal = r.value(0).toLongLong();
  EXPECT_EQ(r.value(1).toString(), "0");  // for correction or refund to carry out
  EXPECT_EQ(Money::fromVariant(r.value(2)).toString(2), "-34.00");
  EXPECT_EQ(r.value(3).toLongLong(), 502);
  EXPECT_EQ(r.value(4).toInt(), 1001);
  // Exactly one reversal may exist for the prescription. The query is then finished before other
  // statements run on the connection.
  EXPECT_FALSE(r.next());
  r.finish();
  EXPECT_EQ(Amount("select sum(YPJE00) from YF_ZYCFMX where CFLSH0 = :r", {{":r", reversal}}), "-34.00");
  // Two of each of the two medicines make 4, negative on the reversal's lines and positive as the
  // reversed quantity on the original's.
  EXPECT_EQ(Amount("select sum(YPSL00) from YF_ZYCFMX where CFLSH0 = :r", {{":r", reversal}}), "-4.00");
  EXPECT_EQ(Amount("select sum(ZCXSL0) from YF_ZYCFMX where CFLSH0 = :s", {{":s", serial}}), "4.00");
  // The applied one leaves the list, and the stay's uncorrected changes name it.
  EXPECT_TRUE(RefundableByInpatientNo(db(), "0000000102").empty());
  EXPECT_EQ(Value("select count(*) from VW_ZY_WGZFYMX where ZYID00 = 502 and WGZLB0 = 'CF'").toInt(), 1);

  // Applied already, not charged, dispensed, a reversal itself, a state changed since read.
  struct Case { const char* what; qint64 serial; const char* state; const char* refusal; };
  // These copies come from a prescription already applied for, but the link is held by the
  // reversal's row, so the copies themselves count as not applied for.
  const qint64 dispensed = Copy(serial, "2");
  const qint64 uncharged = Copy(serial, "0");
  const qint64 other = Copy(serial, "1");
  // Apart from the changed state, each case passes the state its row really has, so the refusal
  // comes from the condition named. The copy in state 1 is passed as 0, as if the list had been
  // read before it was charged.
  const Case cases[] = {{"applied", serial, "1", "已经申请退费"},  {"dispensed", dispensed, "2", "已发药"},
                        {"uncharged", uncharged, "0", "未记账"},   {"reversal", reversal, "0", "冲销处方"},
                        {"state", other, "0", "状态已改变"},       {"missing", 99999999, "1", "不存在"}};
  for (const Case& c : cases) {
    // Reaching the line after the call means no refusal was raised, so it records a failure
    // itself.
    try {
      ApplyForRefund(db(), QString::number(c.serial), c.state, 1001);
      ADD_FAILURE() << c.what << " was applied for";
    } catch (const DbError& e) {
      EXPECT_TRUE(e.text().contains(QString::fromUtf8(c.refusal))) << c.what << ": " << e.text().toStdString();
    }
    // A refusal must also end its transaction, otherwise its locks would stay and the next case
    // would start inside it.
    EXPECT_FALSE(db().inTransaction());
  }
  // The single reversal is still the one from the successful application, so none of the six
  // refusals left a row behind.
  EXPECT_EQ(Value("select count(*) from YF_ZYCF00 where BCCFH0 is not null").toInt(), 1);
}

TEST_P(PrescriptionDesksTest, TwoDesksApplyingForOnePrescriptionWriteOneReversal) {
  if (engine() != Engine::PostgreSQL) GTEST_SKIP() << "two workstations need the server";
  const qint64 serial = Prescriptions(502, "0", "1").first();
  // The first desk runs the procedure itself instead of ApplyForRefund, which would end the
  // transaction. The reversal stays uncommitted and the second desk has to wait for it.
  StoredProc p(db(), "SP_ZY_LSCFTFSQ");
  p.set("P_CFLSH0", QString::number(serial)).set("P_CZY000", 1001).set("P_CFZT00", "1");
  p.exec();
  QString refusal;
  std::thread desk([&] {
    testing::OnWorkstation(db().settings(), "desk2", [&](Database& conn) {
      // Caught inside the thread, because an exception leaving a thread's function ends the
      // program. The text is kept for checking after the join.
      try {
        ApplyForRefund(conn, QString::number(serial), "1", 1001);
      } catch (const DbError& e) {
        refusal = e.text();
      }
    });
  });
  // Not an ASSERT: returning here would skip the join below. The commit that follows frees the
  // second desk, which then sees the reversal and is refused.
  EXPECT_TRUE(testing::OneWorkstationWaitsOnALock(db().settings(), db().sessionId(), 10000));
  db().commit();
  desk.join();
  EXPECT_TRUE(refusal.contains("已经申请退费")) << refusal.toStdString();
  EXPECT_EQ(Value("select count(*) from YF_ZYCF00 where BCCFH0 = :s", {{":s", serial}}).toInt(), 1);
}

TEST_P(PrescriptionDesksTest, NarcoticPrescriptionsAreFoundByNumberWardAndBed) {
  // The search takes an inpatient number, a ward, a bed and the ward's bed prefix, with -1
  // standing for all wards.
  const auto byNumber = FindNarcoticStay(db(), {"0000000103", -1, "", ""});
  ASSERT_TRUE(byNumber);
  EXPECT_EQ(byNumber->stay, 503);
  EXPECT_EQ(byNumber->name, "黄强");
  EXPECT_EQ(byNumber->wardName, "外科病区");
  // The ward's prefix before the typed bed; "<全部>" takes the bed as typed.
  const auto byBed = FindNarcoticStay(db(), {"", 302, "01", "WK"});
  ASSERT_TRUE(byBed);
  EXPECT_EQ(byBed->stay, 503);
  EXPECT_EQ(byBed->bedCode, "WK01");
  EXPECT_TRUE(FindNarcoticStay(db(), {"", -1, "WK01", ""}));
  // The same typed bed 01 means another stay once the ward and prefix change: NK01 belongs to stay
  // 501, WK01 to 503.
  EXPECT_EQ(FindNarcoticStay(db(), {"", 301, "01", "NK"})->stay, 501);  // bed 01 of the other ward
  EXPECT_FALSE(FindNarcoticStay(db(), {"0000000103", 301, "", ""}));  // not in that ward
  EXPECT_FALSE(FindNarcoticStay(db(), {"", -1, "", ""}));             // nothing given finds nothing
  const PickRows listed = NarcoticPrescriptions(db(), 503);
  ASSERT_EQ(listed.size(), 2u);
  // The order of the list matters to the tests below, which take the first entry as the 30.00 one
  // of department 202 and the second as that of 201.
  EXPECT_EQ(listed[0].value("DQKS00").toInt(), 202);
  EXPECT_EQ(listed[1].value("DQKS00").toInt(), 201);
  EXPECT_EQ(Money::fromVariant(listed[0].value("CFZJE0")).toString(2), "30.00");
  const PickRows lines = NarcoticLines(db(), listed[0].value("CFLSH0").toLongLong());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].value("YPMC00").toString(), "盐酸哌替啶注射液");
  EXPECT_EQ(Money::fromVariant(lines[0].value("ZFJE00")).toString(2), "30.00");
  // Ordinary prescriptions and the psychotropic kind are not this desk's.
  db().exec("update YF_ZYCF00 set CFXZ00 = '2' where CFLSH0 = :s", {{":s", listed[1].value("CFLSH0")}});
  db().commit();
  // Changing the kind from 1 to 2 takes the second prescription off the list while its state stays
  // uncharged, so the kind alone decides.
  EXPECT_EQ(NarcoticPrescriptions(db(), 503).size(), 1u);
  EXPECT_TRUE(NarcoticPrescriptions(db(), 504).empty());
}

// One call charges several prescriptions, yet each gets its own charge document under the
// department it came with, and the account is lowered by their sum.
TEST_P(PrescriptionDesksTest, OnePressChargesEachNarcoticUnderItsOwnDepartment) {
  const PickRows listed = NarcoticPrescriptions(db(), 503);
  ASSERT_EQ(listed.size(), 2u);
  // The balance is read before charging because the check further down is on the difference, not
  // on a seeded figure.
  const Money before = Money::fromVariant(Value("select YKZYE0 from ZY_BRZHXX where BRID00 = 90003 and JFLBID = 2"));
  QList<NarcoticCharge> both;
  for (const PickRow& r : listed) both << NarcoticCharge{r.value("CFLSH0").toString(), r.value("DQKS00").toInt()};
  ChargeNarcotics(db(), both, 1001);
  EXPECT_FALSE(db().inTransaction());
  // Each prescription is joined to its charge document by the number charging wrote into it. One
  // left uncharged would drop out of the join and shorten the lists compared below.
  QSqlQuery d = db().select("select f.DJH000, f.CZYKS0, f.HJJE00, f.ZFJE00, f.JFLBID, f.CZYXM0, c.CFZT00 from YF_ZYCF00 c "
                            "join ZY_BRFY00 f on f.DJH000 = c.DJH000 where c.ZYID00 = 503 and c.CFXZ00 = '1' order by c.CFLSH0");
  QList<int> departments;
  QStringList totals;
  while (d.next()) {
    departments << d.value(1).toInt();
    totals << Money::fromVariant(d.value(2)).toString(2);
    EXPECT_EQ(d.value(4).toInt(), 2);
    EXPECT_EQ(d.value(5).toString(), "王收费");
    EXPECT_EQ(d.value(6).toString(), "1");
  }
  d.finish();
  EXPECT_EQ(departments, (QList<int>{202, 201}));
  EXPECT_EQ(totals, (QStringList{"30.00", "18.00"}));
  EXPECT_EQ(Amount("select sum(HJJE00) from ZY_FYMX00 where ZYID00 = 503"), "48.00");
  const Money after = Money::fromVariant(Value("select YKZYE0 from ZY_BRZHXX where BRID00 = 90003 and JFLBID = 2"));
  // 30.00 and 18.00 make 48.00, the same sum as the charge lines, so the account and the lines
  // agree.
  EXPECT_EQ((before - after).toString(2), "48.00");
  EXPECT_TRUE(NarcoticPrescriptions(db(), 503).empty());
}

// All prescriptions of one press stand in a single transaction: when the second is refused, the
// first, chargeable by itself, must be undone too.
TEST_P(PrescriptionDesksTest, AFailingNarcoticLeavesNoneOfThePressCharged) {
  const PickRows listed = NarcoticPrescriptions(db(), 503);
  ASSERT_EQ(listed.size(), 2u);
  // The second was charged on another desk meanwhile.
  db().exec("update YF_ZYCF00 set CFZT00 = '1' where CFLSH0 = :s", {{":s", listed[1].value("CFLSH0")}});
  db().commit();
  // Built from the list read before the other desk's change, so the second entry is stale when it
  // is charged.
  const QList<NarcoticCharge> both{{listed[0].value("CFLSH0").toString(), 202}, {listed[1].value("CFLSH0").toString(), 201}};
  try {
    ChargeNarcotics(db(), both, 1001);
    ADD_FAILURE() << "a charged prescription was charged again";
  } catch (const DbError& e) {
    EXPECT_TRUE(e.text().contains("已经记账")) << e.text().toStdString();
  }
  EXPECT_FALSE(db().inTransaction());
  // State, charge documents and charge lines are each checked, since a partial undo could leave
  // one of them behind.
  EXPECT_EQ(Value("select CFZT00 from YF_ZYCF00 where CFLSH0 = :s", {{":s", listed[0].value("CFLSH0")}}).toString(), "0");
  EXPECT_EQ(Value("select count(*) from ZY_BRFY00 where ZYID00 = 503").toInt(), 0);
  EXPECT_EQ(Value("select count(*) from ZY_FYMX00 where ZYID00 = 503").toInt(), 0);

  // A stay whose charges are settled at once, and a discharged one, are refused.
  struct Case { const char* what; const char* update; const char* refusal; } cases[] = {
      {"no account", "update ZY_BRXXB0 set LBBH00 = '0' where ZYID00 = 503", "记账账户"},
      {"discharged", "update ZY_BRXXB0 set CYRQ00 = '20260304' where ZYID00 = 503", "已出院"}};
  for (const Case& c : cases) {
    // Each case changes one column of the stay and charges a prescription that is still
    // chargeable, so the refusal can come only from the stay.
    db().exec(QString::fromLatin1(c.update));
    db().commit();
    try {
      ChargeNarcotics(db(), {both[0]}, 1001);
      ADD_FAILURE() << c.what;
    } catch (const DbError& e) {
      EXPECT_TRUE(e.text().contains(QString::fromUtf8(c.refusal))) << c.what << ": " << e.text().toStdString();
    }
    // Puts back both columns whichever case ran, so the next case meets only its own condition.
    db().exec("update ZY_BRXXB0 set LBBH00 = '2', CYRQ00 = null where ZYID00 = 503");
    db().commit();
  }
  EXPECT_EQ(Value("select CFZT00 from YF_ZYCF00 where CFLSH0 = :s", {{":s", listed[0].value("CFLSH0")}}).toString(), "0");
}

TEST_P(PrescriptionDesksTest, TwoDesksChargingOneNarcoticChargeItOnce) {
  if (engine() != Engine::PostgreSQL) GTEST_SKIP() << "two workstations need the server";
  // The first listed is the 30.00 prescription of department 202, and both desks charge it under
  // that department.
  const QString serial = NarcoticPrescriptions(db(), 503)[0].value("CFLSH0").toString();
  StoredProc p(db(), "SP_ZY_DMQFJZ");
  // Charging through the procedure leaves the transaction open, so the prescription stays locked
  // until the commit below.
  p.set("P_CFLSH0", serial).set("P_CZYBH0", 1001).set("P_BMBH00", 202);
  p.exec();
  QString refusal;
  std::thread desk([&] {
    testing::OnWorkstation(db().settings(), "desk2", [&](Database& conn) {
      try {
        ChargeNarcotics(conn, {{serial, 202}}, 1001);
      } catch (const DbError& e) {
        refusal = e.text();
      }
    });
  });
  EXPECT_TRUE(testing::OneWorkstationWaitsOnALock(db().settings(), db().sessionId(), 10000));
  db().commit();
  desk.join();
  EXPECT_TRUE(refusal.contains("已经记账")) << refusal.toStdString();
  // One document and 30.00 in lines: a second charge would show as two documents or 60.00.
  EXPECT_EQ(Value("select count(*) from ZY_BRFY00 where ZYID00 = 503").toInt(), 1);
  EXPECT_EQ(Amount("select sum(HJJE00) from ZY_FYMX00 where ZYID00 = 503"), "30.00");
}

// Covers finding the stay, listing its documents and confirming them. Unlike the narcotic press, a
// confirmation does not fail as a whole when one document was already taken; it reports that one
// and confirms the rest.
TEST_P(PrescriptionDesksTest, ChargedDocumentsAreConfirmedOnceEach) {
  // By number: the latest stay of the number; a desk bound to another ward finds none.
  const auto stay = FindConfirmStayByNumber(db(), "0000000102", 0);
  ASSERT_TRUE(stay);
  // The last argument is the ward the desk is bound to, with 0 for a desk bound to none.
  EXPECT_EQ(stay->stay, 502);
  EXPECT_EQ(stay->bed, "NK02");
  EXPECT_TRUE(FindConfirmStayByNumber(db(), "0000000102", 301));
  EXPECT_FALSE(FindConfirmStayByNumber(db(), "0000000102", 302));
  // A later stay of the same number (in the other ward) is the one found.
  db().exec("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, XM0000, XB0000, DQBQ00, DQKS00, RYCWH0, BRZT00, LBBH00) "
            "values (600502, 90002, '0000000102', '刘芳', '女', 302, 202, 'WK08', '2', '2')");
  db().commit();
  EXPECT_EQ(FindConfirmStayByNumber(db(), "0000000102", 0)->stay, 600502);
  // The latest stay is chosen before the ward is compared: the older stay 502 does lie in ward
  // 301, but it is not offered in place of the newer one.
  EXPECT_FALSE(FindConfirmStayByNumber(db(), "0000000102", 301));
  // Removed again so that the checks below work with the demo's own stays.
  db().exec("delete from ZY_BRXXB0 where ZYID00 = 600502");
  db().commit();
  // By bed: the ward's prefix and the bed, only a stay lying in the ward.
  EXPECT_EQ(FindConfirmStayByBed(db(), "NK02", 0)->stay, 502);
  EXPECT_FALSE(FindConfirmStayByBed(db(), "WK02", 301));
  // The bed must come with its prefix; the bare 02 matches nothing even at a desk bound to no
  // ward.
  EXPECT_FALSE(FindConfirmStayByBed(db(), "02", 0));
  // A stay its ward has discharged (state 3) is no longer found by its bed.
  db().exec("update ZY_BRXXB0 set BRZT00 = '3' where ZYID00 = 504");
  db().commit();
  EXPECT_FALSE(FindConfirmStayByBed(db(), "WK02", 0));

  // Three to confirm, newest first; the ward's syringes go with the ECG.
  PickRows open = ConfirmationDocuments(db(), 502, false, true);
  // The first flag asks for confirmed or unconfirmed documents, the second whether the ward's own
  // items are counted in.
  ASSERT_EQ(open.size(), 3u);
  EXPECT_EQ(open[0].value("YJDJH0").toLongLong(), 880003);
  EXPECT_EQ(open[2].value("YJDJH0").toLongLong(), 880001);
  EXPECT_EQ(Money::fromVariant(open[2].value("ZJE000")).toString(2), "27.00");
  // Without the ward's items the same document comes to 25.00 instead of 27.00, so the syringes
  // account for 2.00. The item lists below follow the same flag, with two lines against one.
  EXPECT_EQ(Money::fromVariant(ConfirmationDocuments(db(), 502, false, false)[2].value("ZJE000")).toString(2), "25.00");
  EXPECT_EQ(open[2].value("LRXM00").toString(), "李明");
  EXPECT_EQ(open[2].value("ZXBMMC").toString(), "功能检查科");
  EXPECT_EQ(ConfirmationItems(db(), open[2].toMap(), true).size(), 2u);
  EXPECT_EQ(ConfirmationItems(db(), open[2].toMap(), false).size(), 1u);
  const PickRows confirmedBefore = ConfirmationDocuments(db(), 502, true, false);
  ASSERT_EQ(confirmedBefore.size(), 1u);
  EXPECT_EQ(confirmedBefore[0].value("QRRXM0").toString(), "王收费");

  // The day is taken from the database, as the confirmation is expected to carry the server's date
  // and not the workstation's.
  const QString day = Value("select SERVER_DATE() from DUAL").toString();
  const ConfirmResult r = ConfirmDocuments(db(), {880001, 880002, 880003}, 1001);
  EXPECT_EQ(r.confirmed, 3);
  EXPECT_TRUE(r.already.isEmpty());
  EXPECT_TRUE(r.error.isEmpty());
  EXPECT_FALSE(db().inTransaction());
  QSqlQuery q = db().select("select JZQRR0, JZQRRQ, JZQRSJ from YJ_YW0000 where YJDJH0 in (880001, 880002, 880003)");
  int rows = 0;
  while (q.next()) {
    ++rows;
    EXPECT_EQ(q.value(0).toInt(), 1001);
    EXPECT_EQ(q.value(1).toString(), day);
    // The time is text of eight characters, in the form of 12:00:00.
    EXPECT_EQ(q.value(2).toString().size(), 8);
  }
  q.finish();
  EXPECT_EQ(rows, 3);
  EXPECT_TRUE(ConfirmationDocuments(db(), 502, false, true).empty());
  // The one confirmed beforehand and the three confirmed now make four.
  EXPECT_EQ(ConfirmationDocuments(db(), 502, true, true).size(), 4u);

  // Confirmed meanwhile by another: its confirmer stays, and the cashier is told.
  db().exec("update YJ_YW0000 set JZQRR0 = null where YJDJH0 = 880002");
  db().commit();
  // Document 880004 already has a confirmer and 880002 has just lost its own, so one of the two
  // lands. The operator number 0 is accepted, since an open document is one whose confirmer is
  // null.
  const ConfirmResult again = ConfirmDocuments(db(), {880004, 880002}, 0);
  EXPECT_EQ(again.confirmed, 1);
  // The report joins the document's number with the name of whoever confirmed it first, so the
  // cashier knows whom to ask.
  EXPECT_EQ(again.already, QStringList{"880004(王收费)"});
  EXPECT_EQ(Value("select JZQRR0 from YJ_YW0000 where YJDJH0 = 880004").toInt(), 1001);
  EXPECT_EQ(Value("select JZQRR0 from YJ_YW0000 where YJDJH0 = 880002").toInt(), 0);
}

TEST_P(PrescriptionDesksTest, TwoDesksConfirmingOneDocumentKeepTheFirstConfirmer) {
  if (engine() != Engine::PostgreSQL) GTEST_SKIP() << "two workstations need the server";
  // Stands in for the first desk's confirmation. Left uncommitted, it locks the row, so the second
  // desk cannot decide until it sees the final confirmer.
  db().exec("update YJ_YW0000 set JZQRR0 = 3001, JZQRRQ = SERVER_DATE(), JZQRSJ = SERVER_TIME() "
            "where YJDJH0 = 880001 and JZQRR0 is null");
  ConfirmResult other;
  std::thread desk([&] {
    testing::OnWorkstation(db().settings(), "desk2", [&](Database& conn) { other = ConfirmDocuments(conn, {880001}, 1001); });
  });
  EXPECT_TRUE(testing::OneWorkstationWaitsOnALock(db().settings(), db().sessionId(), 10000));
  db().commit();
  desk.join();
  // Nothing is confirmed twice: the second desk gets the first confirmer's name in its result
  // instead of an exception, and operator 3001 stays on the document.
  EXPECT_EQ(other.confirmed, 0);
  EXPECT_EQ(other.already, QStringList{"880001(李明)"});
  EXPECT_EQ(Value("select JZQRR0 from YJ_YW0000 where YJDJH0 = 880001").toInt(), 3001);
}

// Gives the fixture its parameters. The two-desk tests skip themselves on engines other than
// PostgreSQL, while the others run on each engine supplied.
HIS_INSTANTIATE_DB_TEST(PrescriptionDesksTest);

}  // namespace
}  // namespace his::charges
