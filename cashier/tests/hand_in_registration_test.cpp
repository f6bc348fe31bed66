// SP_ZY_JKB000_REG000 on seeded payments, papers and a settlement of the
// demo cashier 王收费 (1001): what one hand-in takes and writes, its
// refusals (nothing written, no slip drawn) and two workstations registering
// one cashier.
#include <QSqlQuery>
#include <atomic>
#include <stdexcept>
#include <gtest/gtest.h>
#include <thread>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QThread>
#include <QTimeEdit>

#include "cashier/hand_in_confirmation_service.h"
#include "core/db/money.h"
#include "cashier/hand_in_print_routines.h"
#include "cashier/hand_in_query_form.h"
#include "cashier/hand_in_query_service.h"
#include "cashier/hand_in_statement_form.h"
#include "cashier/hand_in_registration_form.h"
#include "cashier/hand_in_registration_service.h"
#include "cashier/register.h"
#include "core/db/money.h"
#include "core/params/system_params.h"
#include "core/rights/form_registry.h"
#include "core/session/session_state.h"
#include "core/db/stored_proc.h"
#include "core/widgets/lookup_edit.h"
#include "testing/db_fixture.h"
#include "testing/workstations.h"

using namespace his;
using namespace his::cashier;
using his::testing::OneWorkstationWaitsOnALock;
using his::testing::OnWorkstation;

namespace {

constexpr int kCashier = 1001;
// The procedures and forms take a cashier as name, underscore and badge. The same text is typed
// into the form's cashier box and bound as AS_SFY000.
const QString kKey = QStringLiteral("王收费_1001");
// The id of the slip range that SetUp creates for operator 0. slipCurrent() reads its next number
// to tell whether a slip was drawn.
constexpr qint64 kSlipRange = 960;

class HandInRegistrationTest : public his::testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // The demo's own open takings stay out of these hand-ins.
    db().exec("update ZY_BRJFB0 set JKBID0 = 1 where JKBID0 = 0");
    db().exec("update ZY_PJSYQK set JKDID0 = 1 where JKDID0 = 0");
    // The other slip ranges are switched off, so the range added below, with 000010 as its current
    // number, is the one that operator 0 draws from.
    db().exec("update BM_PJLYQK set SYBZ00 = 'N' where PJLXBM = 6");
    db().exec("insert into XT_XTCS00 (NAME00, VALUE0) select 'ZY_PJHSC0', '1' from dual "
              "where not exists (select 1 from XT_XTCS00 where NAME00 = 'ZY_PJHSC0')");
    // The insert adds the setting only where it is missing; this update covers a database that
    // already has it with another value.
    db().exec("update XT_XTCS00 set VALUE0 = '1' where NAME00 = 'ZY_PJHSC0'");
    db().exec("insert into BM_PJLYQK (PJLYID, PJLXBM, PJSYR0, PJQZMC, PJQSH0, PJZZH0, PJDQH0, SYBZ00, PJFFRQ, CZY000) "
              "values (:id, 6, 0, ' ', '000001', '000500', '000010', 'Y', '20261201', 0)",
              {{":id", kSlipRange}});
    db().exec("insert into BM_BRXXB0 (BRID00, MRN000, BRXM00) values (990001, '0000990001', '测试病人')");
    // Deposit receipts 0000011..0000013 (the last voided), an invoice 00000001.
    const struct { qint64 id; int kind; const char* serial; const char* state; const char* time; } papers[] = {
        {810001, 8, "0000011", "0", "08:00:00"}, {810002, 8, "0000012", "0", "09:00:00"},
        {810003, 8, "0000013", "1", "10:00:00"}, {810004, 3, "00000001", "0", "11:00:00"},
        {810005, 8, "0000014", "0", "18:00:00"},  // after the cut-off
    };
    for (const auto& p : papers)
      db().exec("insert into ZY_PJSYQK (PJH000, PLBH00, PJXH00, PJZT00, CZY000, DYRQ00, DYSJ00, SFDY00, JKDID0) "
                "values (:id, :k, :xh, :st, 1001, '20261214', :t, 'Y', 0)",
                {{":id", p.id}, {":k", p.kind}, {":xh", p.serial}, {":st", p.state}, {":t", p.time}});
    // The settlement hangs on invoice paper 810004. Its 120, 80, 10 and 5.50 return as the
    // insurance figures of the hand-in's head row, and 120 and 5.50 in the row of receipt kind 3.
    db().exec("insert into ZY_JZB000 (JZDH00, BRID00, PJH000, HJJE00, GRZHZF, TCJJZF, SBGRZH, SBTCJJ, JZY000, JZRQ00) "
              "values (880001, 990001, 810004, 900, 120, 80, 10, 5.5, 1001, '20261214')");
    // Up to 17:30 the cashier has nine open rows. Cash is 600 + 100 - 100 - 200 + 300.25 = 700.25;
    // with bank card 400, WeChat 50, cheque 70 and unit account 40 the sum is 1260.25. Most
    // expected amounts below derive from these, so changing a row here means working them out
    // again.
    const struct { qint64 no; int kind; int method; const char* flag; const char* amount; const char* time;
                   qint64 paper; int cashier; qint64 handIn; } payments[] = {
        {700001, 2, 1, "0", "600", "08:00:00", 810001, kCashier, 0},
        {700002, 2, 8, "0", "400", "09:00:00", 810002, kCashier, 0},
        {700003, 2, 1, "2", "100", "10:00:00", 810003, kCashier, 0},      // voided:
        {700012, 2, 1, "2", "-100", "10:05:00", 810003, kCashier, 0},     // its counter-row
        {700004, 2, 1, "1", "-200", "10:30:00", 0, kCashier, 0},
        {700005, 0, 1, "0", "300.25", "11:00:00", 810004, kCashier, 0},
        {700006, 0, 30, "0", "50", "11:10:00", 0, kCashier, 0},
        {700007, 0, 3, "0", "70", "11:20:00", 0, kCashier, 0},
        {700008, 0, 20, "0", "40", "11:30:00", 0, kCashier, 0},
        {700009, 2, 1, "0", "999", "18:00:00", 810005, kCashier, 0},  // after the cut-off
        {700010, 2, 1, "0", "777", "09:00:00", 0, 0, 0},               // another cashier
        {700011, 2, 1, "0", "555", "07:00:00", 0, kCashier, 4000},     // handed in before
    };
    for (const auto& p : payments)
      db().exec("insert into ZY_BRJFB0 (DJH000, BRID00, JFLBID, ZFFS00, ZFFSMC, JFBZ00, JFJE00, JFRQ00, JFSJ00, "
                "JFCZY0, PJH000, JKBID0, JZDH00) values (:no, 990001, :k, :m, "
                "(select ZFFSMC from BM_BRZFFS where ZFFSBH = :mn), :f, :a, '20261214', :t, :c, :p, :jk, 0)",
                {{":no", p.no}, {":k", p.kind}, {":m", p.method}, {":mn", p.method}, {":f", p.flag}, {":a", p.amount}, {":t", p.time},
                 {":p", p.paper}, {":c", p.cashier}, {":jk", p.handIn}});
    // Committed so that a second connection sees the seed, and so that a rollback in a test does
    // not take the seed with it.
    db().exec("commit");
  }

  // AS_COMMIT "N" leaves the transaction open for the caller. Tests commit to make a hand-in
  // final, or hold it open to keep its row locks while another workstation tries the same cashier.
  StoredProc reg(Database& conn, const QString& key = kKey, const QString& serial = "000010",
                 const QString& time = "17:30:00", qint64 operatorId = 0, const QString& date = "20261214") {
    StoredProc p(conn, "SP_ZY_JKB000_REG000");
    p.set("AS_JSRQ00", date).set("AS_JSSJ00", time).set("AD_CZY000", operatorId).set("AS_CZYXM0", "系统管理员");
    p.set("AS_SFY000", key).set("AS_YJJXH0", serial).set("AS_COMMIT", "N");
    p.exec();
    return p;
  }
  StoredProc reg() { return reg(db()); }

  // :slip is bound only when a slip is given, since a statement without that placeholder must not
  // receive it. :jk is always bound, which is why queries that do not need it carry the condition
  // ":jk = :jk".
  QList<qint64> ids(const QString& sql, qint64 handIn, qint64 slip = 0) {
    QList<qint64> out;
    Binds binds{{":jk", handIn}};
    if (slip) binds.push_back({":slip", slip});
    QSqlQuery q = db().select(sql, binds);
    while (q.next()) out << q.value(0).toLongLong();
    return out;
  }
  QString money(const QString& sql, const Binds& binds) {
    return Money::fromVariant(db().scalar(sql, binds)).toString();
  }
  // Reads one accounting line of a hand-in by its two-digit code, normalised through Money so that
  // both database engines give the same text.
  QString line(qint64 handIn, const char* code) {
    return money("select XMJE00 from BM_JKKJMX where JKDH00 = :jk and XMBH00 = :c", {{":jk", handIn}, {":c", code}});
  }
  // The argument is placed right behind "from", so callers can pass a table name followed by a
  // where clause.
  int count(const QString& table) { return db().scalar("select count(*) from " + table).toInt(); }
  QString slipCurrent() {
    return db().scalar("select PJDQH0 from BM_PJLYQK where PJLYID = :id", {{":id", kSlipRange}}).toString().trimmed();
  }
};

TEST_P(HandInRegistrationTest, TakesExactlyTheCashiersOpenRowsUpToTheCutOff) {
  const StoredProc p = reg();
  ASSERT_TRUE(p.succeeded()) << p.userMessage().toStdString() << p.systemMessage().toStdString();
  db().exec("commit");
  const qint64 jk = p.text("AS_JKDH00").toLongLong();
  ASSERT_GT(jk, 0);
  // Both the voided payment 700003 and its counter-row 700012 are taken. Left open are 700009
  // (after the cut-off), 700010 (another cashier) and 700011 (already in hand-in 4000).
  EXPECT_EQ(ids("select DJH000 from ZY_BRJFB0 where JKBID0 = :jk order by DJH000", jk),
            (QList<qint64>{700001, 700002, 700003, 700004, 700005, 700006, 700007, 700008, 700012}));
  QSqlQuery slip = db().select("select PJH000, PJXH00 from BM_JKB000 where JKDH00 = :jk", {{":jk", jk}});
  ASSERT_TRUE(slip.next());
  const qint64 slipPaper = slip.value(0).toLongLong();
  EXPECT_EQ(slip.value(1).toString(), "000010");
  slip.finish();
  // The slip drawn for the hand-in is itself a paper that belongs to it, so it is excluded here
  // and checked on its own next. Receipt 810005, printed at 18:00, must not appear.
  EXPECT_EQ(ids("select PJH000 from ZY_PJSYQK where JKDID0 = :jk and PJH000 <> :slip order by PJH000", jk, slipPaper),
            (QList<qint64>{810001, 810002, 810003, 810004}));
  EXPECT_EQ(db().scalar("select JKDID0 from ZY_PJSYQK where PJH000 = :p", {{":p", slipPaper}}).toLongLong(), jk);
  // Exactly one number was drawn: the range has moved from 000010 to 000011.
  EXPECT_EQ(slipCurrent(), "000011");

  QSqlQuery row = db().select("select JKRQ00, JKSJ00, SFY000, SFYXM0, CZY000, MZBZ00, XJJE00, ZZJE00, YHKJE0, "
                              "WXZF00, ZFBZF0, GRZHZF, TJJJZF, SBGRZH, SBTCJJ from BM_JKB000 where JKDH00 = :jk",
                              {{":jk", jk}});
  ASSERT_TRUE(row.next());
  QStringList got;
  for (int i = 0; i < 6; ++i) got << row.value(i).toString();
  for (int i = 6; i < 15; ++i) got << Money::fromVariant(row.value(i)).toString();
  // The cashier 1001 and the operator 0 are stored separately. The amounts are cash, cheque, bank
  // card, WeChat and Alipay, then the four insurance figures of the settlement; the 40 on the unit
  // account has no place among them.
  EXPECT_EQ(got, (QStringList{"20261214", "17:30:00", "1001", "王收费", "0", "1", "700.25", "70.00", "400.00",
                              "50.00", "0.00", "120.00", "80.00", "10.00", "5.50"}));
}

// The query's payments of a hand-in: its own rows, and none for a number
// that names no hand-in, though unhanded payments of the cashier exist.
TEST_P(HandInRegistrationTest, TheQueryListsAHandInsOwnPaymentsAndNoneForANumberThatIsNone) {
  // Open payments must exist, or the empty results below would prove nothing: a text that is no
  // number, read as 0, would match exactly those rows.
  ASSERT_GT(db().scalar("select count(*) from ZY_BRJFB0 where coalesce(JKBID0, 0) = 0").toInt(), 0);
  for (const char* none : {"", "abc", "12x", "0", "-3", "1e3"})
    EXPECT_TRUE(LoadHandInPayments(db(), QString::fromLatin1(none)).isEmpty()) << none;
  const StoredProc p = reg();
  ASSERT_TRUE(p.succeeded()) << p.userMessage().toStdString();
  db().exec("commit");
  EXPECT_EQ(LoadHandInPayments(db(), p.text("AS_JKDH00")).size(), 9);
  // Blanks around a valid number are tolerated, unlike the texts above.
  EXPECT_EQ(LoadHandInPayments(db(), " " + p.text("AS_JKDH00") + " ").size(), 9);
}

TEST_P(HandInRegistrationTest, AccountingLinesBalanceByTheLayoutsRules) {
  const StoredProc p = reg();
  ASSERT_TRUE(p.succeeded()) << p.userMessage().toStdString();
  const qint64 jk = p.text("AS_JKDH00").toLongLong();
  const struct { const char* code; const char* amount; } expected[] = {
      {"01", "1000.00"},  // 600 + 400 collected, 100 issued and voided
      {"40", "1100.00"}, {"41", "-100.00"}, {"02", "460.25"}, {"13", "200.00"},
      {"24", "1260.25"},  // A: 01 + 02 - 13
      {"25", "70.00"},
      {"26", "490.00"},  // bank card 400, WeChat 50, unit account 40
      {"28", "0.00"},    {"29", "0.00"}, {"54", "50.00"}, {"55", "0.00"},
      {"35", "700.25"},  // B: the cash the payments took: 600 - 200 + 300.25
      {"36", "1260.25"}, {"03", "0.00"},   {"20", "0.00"},
  };
  for (const auto& e : expected) EXPECT_EQ(line(jk, e.code), e.amount) << e.code;
  // Every code the cash income sheets and the audit sheet place, once each.
  QStringList codes;
  // Sorted by code, so the list can be compared with the literal one below; a code written twice
  // would show up as an extra entry.
  QSqlQuery all = db().select("select XMBH00 from BM_JKKJMX where JKDH00 = :jk order by XMBH00", {{":jk", jk}});
  while (all.next()) codes << all.value(0).toString().trimmed();
  all.finish();
  QStringList placed;
  for (const char* c : {"01", "02", "03", "04", "05", "06", "08", "09", "10", "12", "13", "14", "15", "16", "17",
                        "19", "20", "21", "22", "23", "24", "25", "26", "27", "28", "29", "30", "31", "32", "33",
                        "34", "35", "36", "38", "39", "40", "41", "42", "43", "44", "45", "54", "55", "77", "91", "92"})
    placed << c;
  // The list has 46 codes. Other tests count 46 lines for a hand-in, so a code added to the
  // procedure changes those numbers too.
  EXPECT_EQ(codes, placed);
  // The balancing rules printed on the format "3" sheet, over its own lines:
  // A: 7=1+2-3+3(3)+3(4)-6 and B: 14=7-8-9-10-11-12+13.
  const auto at = [&](const char* code) { return Money::fromVariant(db().scalar(
      "select XMJE00 from BM_JKKJMX where JKDH00 = :jk and XMBH00 = :c", {{":jk", jk}, {":c", code}})); };
  // With this seed 1000 + 460.25 - 200 = 1260.25; the remaining terms add nothing. The rule is
  // calculated from the stored lines, so it also catches a line that is wrong in a way the fixed
  // amounts miss.
  EXPECT_EQ((at("01") + at("02") - at("13") + at("16") + at("17") - at("20")).toString(), at("24").toString());
  // Here 1260.25 - 70 - 490 = 700.25, which must equal the cash counted directly from the
  // payments.
  EXPECT_EQ((at("24") - at("25") - at("26") - at("29") - at("33") - at("32") + at("34")).toString(),
            at("35").toString());
  // The remark is the range of valid receipts, so it ends at 0000012 although the voided 0000013
  // belongs to the same hand-in.
  EXPECT_EQ(db().scalar("select BEIZHU from BM_JKKJMX where JKDH00 = :jk and XMBH00 = '01'", {{":jk", jk}}).toString(),
            "0000011-0000012");
  EXPECT_EQ(db().scalar("select BEIZHU from BM_JKKJMX where JKDH00 = :jk and XMBH00 = '02'", {{":jk", jk}}).toString(),
            "00000001-00000001");
  // Per receipt kind: the range of valid papers, the voided ones and the insurance of the settlement.
  QSqlQuery k = db().select("select PLBH00, PJQSH0, PJZZH0, PJZFH0, PJZFJE, XJJE00, GRZHZF, SBTCJJ from BM_JKPJMX "
                            "where JKDH00 = :jk order by PLBH00",
                            {{":jk", jk}});
  // Each text reads kind, range, voided serials in brackets, voided amount, cash and two insurance
  // figures. The cash column adds up to -200 + 300.25 + 0 + 600 = 700.25, where kind 0 holds the
  // refund that has no paper and kind 6 is the slip itself.
  QStringList kinds;
  while (k.next())
    kinds << QString("%1 %2-%3 [%4] %5 %6 %7 %8")
                 .arg(k.value(0).toString(), k.value(1).toString(), k.value(2).toString(), k.value(3).toString(),
                      Money::fromVariant(k.value(4)).toString(), Money::fromVariant(k.value(5)).toString(),
                      Money::fromVariant(k.value(6)).toString(), Money::fromVariant(k.value(7)).toString());
  // What came on no paper of the hand-in is a kind of its own: the kinds add
  // up to the hand-in's cash.
  EXPECT_EQ(kinds, (QStringList{"0 - [] 0.00 -200.00 0.00 0.00", "3 00000001-00000001 [] 0.00 300.25 120.00 5.50",
                                "6 000010-000010 [] 0.00 0.00 0.00 0.00",
                                "8 0000011-0000012 [0000013] 100.00 600.00 0.00 0.00"}));
  EXPECT_EQ(money("select sum(XMJE00) from BM_JKMXB0 where JKDH00 = :jk", {{":jk", jk}}), "1260.25");
  db().exec("commit");
}

TEST_P(HandInRegistrationTest, ADayOfManyVoidedPapersIsHandedInWithEveryNumber) {
  // Forty more voided deposit receipts than the fixture's one, as a busy
  // desk's cancelled settlements and taken-back deposits leave them.
  QStringList voided{"0000013"};
  // The serials run from 0000100 to 0000139. With 0000013 that makes 41 numbers of seven digits,
  // 327 characters with their commas, all of which have to fit into the one field PJZFH0.
  for (int i = 0; i < 40; ++i) {
    const QString serial = QString::number(100 + i).rightJustified(7, '0');
    db().exec("insert into ZY_PJSYQK (PJH000, PLBH00, PJXH00, PJZT00, CZY000, DYRQ00, DYSJ00, SFDY00, JKDID0) "
              "values (:id, 8, :xh, '1', 1001, '20261214', '12:00:00', 'Y', 0)",
              {{":id", 820000 + i}, {":xh", serial}});
    voided << serial;
  }
  db().exec("commit");
  const StoredProc p = reg();
  ASSERT_TRUE(p.succeeded()) << p.userMessage().toStdString() << p.systemMessage().toStdString();
  const QString listed =
      db().scalar("select PJZFH0 from BM_JKPJMX where JKDH00 = :jk and PLBH00 = 8", {{":jk", p.text("AS_JKDH00")}})
          .toString();
  // The comparison keeps the order, so the numbers must be listed by ascending serial and without
  // any being cut off at the end.
  EXPECT_EQ(listed.split(',', Qt::SkipEmptyParts), voided);
  db().exec("commit");
}

TEST_P(HandInRegistrationTest, RefusalsWriteNothingAndDrawNoSlip) {
  db().exec("insert into BM_YGBM00 (YGBH00, XKH000, XM0000, ZWXM00, BMBH00, CZBZ00) "
            "values (1002, 'wxpn', '维护', '维护', 101, '1')");
  // Slip ranges belong to one operator, so operator 1002 needs a range of his own before he can
  // register a hand-in.
  db().exec("insert into BM_PJLYQK (PJLYID, PJLXBM, PJSYR0, PJQZMC, PJQSH0, PJZZH0, PJDQH0, SYBZ00, PJFFRQ, CZY000) "
            "values (962, 6, 1002, ' ', '000001', '000500', '000001', 'Y', '20261201', 0)");
  db().exec("commit");
  // Each case breaks one condition and is otherwise valid, so the message can be traced to that
  // condition. The expected text is only a part of the refusal and is looked for with contains.
  const struct {
    const char* name;
    const char* setting;  // ZY_SFYJS0_BZ0000
    QString key, serial, time, date;
    qint64 operatorId;
    const char* message;  // a part of the refusal
  } cases[] = {
      {"malformed cut-off", "0", kKey, "000010", "17:30", "20261214", 0, "缴款截止时间不正确"},
      {"unknown cashier", "0", "王收费_9999", "000010", "17:30:00", "20261214", 0, "不存在"},
      {"another cashier's takings", "1", kKey, "000010", "17:30:00", "20261214", 0, "ZY_SFYJS0_BZ0000"},
      {"nothing left", "0", kKey, "000010", "07:59:59", "20261214", 0, "系统查找不到收费员未缴款的记录！"},
      {"serial not the current", "0", kKey, "000011", "17:30:00", "20261214", 0, "000010"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The setting is deleted and inserted again so that exactly one row with this case's value
    // exists, whatever the previous case left.
    db().exec("delete from XT_XTCS00 where NAME00 = 'ZY_SFYJS0_BZ0000'");
    db().exec("insert into XT_XTCS00 (NAME00, VALUE0) values ('ZY_SFYJS0_BZ0000', :v)", {{":v", c.setting}});
    const StoredProc p = reg(db(), c.key, c.serial, c.time, c.operatorId, c.date);
    EXPECT_TRUE(p.userMessage().contains(c.message)) << p.userMessage().toStdString();
    // Committing after the refusal makes anything the procedure might have written permanent, so
    // the counts below would find it.
    db().exec("commit");
    EXPECT_EQ(count("BM_JKB000 where JKDH00 <> 4000"), 0);
    // Marks up to 4000 come from the seed: 1 for the demo's own rows and 4000 for the earlier
    // hand-in. Anything above would have been written by the refused call.
    EXPECT_EQ(count("ZY_BRJFB0 where JKBID0 > 4000"), 0);
    EXPECT_EQ(count("ZY_PJSYQK where JKDID0 > 1"), 0);
    EXPECT_EQ(count("BM_JKKJMX"), 0);
    EXPECT_EQ(slipCurrent(), "000010");
  }
  // Under the setting the support badge (any case) may hand in for another cashier.
  const StoredProc support = reg(db(), kKey, "000001", "17:30:00", 1002);
  EXPECT_TRUE(support.succeeded()) << support.userMessage().toStdString();
  db().exec("commit");
}

TEST_P(HandInRegistrationTest, ASecondHandInTakesOnlyWhatCameAfterTheFirst) {
  const StoredProc first = reg();
  ASSERT_TRUE(first.succeeded());
  db().exec("commit");
  // The same cut-off finds nothing more. That this refusal drew no slip shows in the next call,
  // which still registers with 000011.
  const StoredProc again = reg(db(), kKey, "000011");
  EXPECT_EQ(again.userMessage(), "系统查找不到收费员未缴款的记录！");
  db().exec("commit");
  const StoredProc later = reg(db(), kKey, "000011", "18:30:00");
  ASSERT_TRUE(later.succeeded()) << later.userMessage().toStdString();
  db().exec("commit");
  const qint64 jk = later.text("AS_JKDH00").toLongLong();
  // Moving the cut-off to 18:30 brings in only the 18:00 payment of 999; nothing from the first
  // hand-in is taken a second time.
  EXPECT_EQ(ids("select DJH000 from ZY_BRJFB0 where JKBID0 = :jk", jk), (QList<qint64>{700009}));
  EXPECT_EQ(line(jk, "24"), "999.00");
}

TEST_P(HandInRegistrationTest, TwoWorkstationsOnOneCashierMakeDisjointHandInsCoveringEveryPayment) {
  if (engine() != Engine::PostgreSQL) GTEST_SKIP() << "row locks between workstations";
  // The second workstation registers as operator 1001 with a range of its own, so the two do not
  // compete for the same slip range row.
  db().exec("insert into BM_PJLYQK (PJLYID, PJLXBM, PJSYR0, PJQZMC, PJQSH0, PJZZH0, PJDQH0, SYBZ00, PJFFRQ, CZY000) "
            "values (961, 6, 1001, ' ', '000001', '000500', '000100', 'Y', '20261201', 0)");
  db().exec("commit");
  // Keeping this transaction open holds the locks on the cashier's rows. The second registration
  // has to run into them for the test to mean anything.
  const StoredProc first = reg();  // held, not committed
  ASSERT_TRUE(first.succeeded());
  const QString myPid = db().sessionId();
  // A payment that arrives after the first took its rows, before it commits.
  OnWorkstation(db().settings(), "desk_pay", [](Database& conn) {
    conn.exec("insert into ZY_BRJFB0 (DJH000, BRID00, JFLBID, ZFFS00, JFBZ00, JFJE00, JFRQ00, JFSJ00, JFCZY0, "
              "JKBID0, JZDH00) values (700020, 990001, 2, 1, '0', 123.45, '20261214', '12:00:00', 1001, 0, 0)");
    conn.commit();
  });
  // Atomic because the test thread reads it while the other one may be writing. The two strings
  // need no such care: they are read only after the join.
  std::atomic<bool> finished{false};
  QString secondMessage, secondHandIn;
  std::thread t([&] {
    OnWorkstation(db().settings(), "desk_reg", [&](Database& conn) {
      StoredProc p(conn, "SP_ZY_JKB000_REG000");
      p.set("AS_JSRQ00", "20261214").set("AS_JSSJ00", "17:30:00").set("AD_CZY000", kCashier);
      p.set("AS_CZYXM0", "王收费").set("AS_SFY000", kKey).set("AS_YJJXH0", "000100").set("AS_COMMIT", "N");
      p.exec();
      secondMessage = p.userMessage();
      secondHandIn = p.text("AS_JKDH00");
      conn.commit();
    });
    finished = true;
  });
  // Waiting for the lock to be visible in the database, instead of sleeping, proves that the
  // second registration is really blocked by this session before the first one commits.
  EXPECT_TRUE(OneWorkstationWaitsOnALock(db().settings(), myPid, 30000));
  EXPECT_FALSE(finished.load());
  db().exec("commit");
  // The checks between the thread's start and this join are EXPECTs: an ASSERT would leave the
  // function with a joinable thread, whose destructor ends the whole program.
  t.join();
  ASSERT_TRUE(secondMessage.isEmpty()) << secondMessage.toStdString();
  const qint64 jk1 = first.text("AS_JKDH00").toLongLong(), jk2 = secondHandIn.toLongLong();
  // After the wait the second registration must look at the rows anew. The first one's nine
  // payments are gone by then, and only the 123.45 that arrived in between is left for it.
  EXPECT_EQ(ids("select DJH000 from ZY_BRJFB0 where JKBID0 = :jk", jk2), (QList<qint64>{700020}));
  EXPECT_EQ(ids("select count(*) from ZY_BRJFB0 where JKBID0 = :jk", jk1), (QList<qint64>{9}));
  // Together the two hand-ins cover everything up to the cut-off, so no payment was lost between
  // them.
  EXPECT_EQ(count("ZY_BRJFB0 where JFCZY0 = 1001 and JKBID0 = 0 and JFSJ00 <= '17:30:00'"), 0);
  EXPECT_EQ(line(jk1, "24"), "1260.25");
  EXPECT_EQ(line(jk2, "24"), "123.45");
}

// The form on the same seed, worked by the operator 0 for the cashier 王收费.
class HandInRegistrationFormTest : public HandInRegistrationTest {
 protected:
  void SetUp() override {
    HandInRegistrationTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    his::testing::ensureApplication();
    // Session and parameters are global to the program, so they are saved here and put back in
    // TearDown; otherwise later tests would run as this operator.
    session_ = Session();
    params_ = Params();
    Session().OperatorId = 0;
    Session().OperatorName = "系统管理员";
    Session().OperatorBadge = "ADMIN";
    Session().DeptHospitalId = "1001";
    Params().ReceiptNoMode = "1";
    // The lead in minutes: a cut-off must lie at least this long before the server's time. The
    // refusal text quotes the same 5.
    Params().ParamJKTQSJ = "5";
    Params().ParamJKSFAJJBSJ = "N";
    // The automatic hand-in time of branch 1001, the branch set in the session above. The form
    // takes it over as Params().AutoHandInTime.
    db().exec("update XT_YYXX00 set ZDJKSJ = '17:30:00' where YYID00 = '1001'");
    db().exec("commit");
    // Printing goes through replaceable functions, so the tests record what would be printed, here
    // as "hand-in/slip", and no printer is needed.
    HandInPrinters().printJKD = [this](const QString& handIn, const QString& slip) { printed << handIn + "/" + slip; };
    // Records title, labels and number of rows, with -1 standing for a report without a grid. It
    // returns no preview window.
    HandInPrinters().printList = [this](const HandInListReport& r) -> QWidget* {
      QStringList labels;
      for (const auto& [name, text] : r.labels) labels << name + "=" + text;
      lists.push_back({r.title, labels, r.grid ? r.grid->model()->rowCount() : -1});
      return nullptr;
    };
  }
  void TearDown() override {
    // A skipped SetUp never saved the globals, so restoring would overwrite them with default
    // values.
    if (!IsSkipped()) {
      SysParams.reset();
      Session() = session_;
      Params() = params_;
      // The recording functions capture this fixture, and some tests add ones that capture local
      // variables. They must be removed before those objects are gone.
      HandInPrinters() = {};
    }
    HandInRegistrationTest::TearDown();
  }
  // A fresh form set to the cashier and the cut-off 2026-12-14 17:30:00.
  QPointer<TfrmZYSF_SFY000_Settle> open(const QString& time = "17:30:00") {
    // The form deletes itself when it closes, hence the plain new. The QPointer becomes null at
    // that moment, which lets a test check whether the form closed and makes a later delete
    // harmless.
    auto* f = new TfrmZYSF_SFY000_Settle;
    f->edSFY000->setEditText(kKey);
    f->edToSFDate->setDate(QDate(2026, 12, 14));
    f->edToTime->setTime(QTime::fromString(time, "HH:mm:ss"));
    return f;
  }
  int handIns() { return count("BM_JKB000 where JKDH00 <> 4000"); }

  SessionState session_;
  SystemParamValues params_;
  QStringList printed;
  struct ListPrinted {
    QString title;
    QStringList labels;
    int rows;
  };
  std::vector<ListPrinted> lists;
};

TEST_P(HandInRegistrationFormTest, TheMainWindowsCommandOpensTheFormWithTheShiftTimeAndTheSlipInUse) {
  RegisterCashierForms();
  std::unique_ptr<QWidget> w(CreateRegisteredForm("TfrmZYSF_SFY000_Settle"));
  auto* f = qobject_cast<TfrmZYSF_SFY000_Settle*>(w.get());
  ASSERT_NE(f, nullptr);
  // The unique_ptr owns the form, so deleting itself on close has to be switched off, or it would
  // be destroyed twice.
  f->setAttribute(Qt::WA_DeleteOnClose, false);
  EXPECT_EQ(f->windowTitle(), "住院收费员缴款设置");
  // The latest cut-off allowed, whether the shift's 17:30 lies ahead or
  // behind: after it, an evening's takings are not left out.
  const QDateTime limit = HandInTimeLimit(db(), "5");
  const QDateTime offered(f->edToSFDate->date(), f->edToTime->time());
  // The server's clock moves on between the opening of the form and the reading of the limit, so
  // two seconds of difference are allowed.
  EXPECT_LE(qAbs(offered.secsTo(limit)), 2);
  EXPECT_EQ(Params().AutoHandInTime, "17:30:00");
  EXPECT_EQ(f->edSFY000->currentText(), "系统管理员_ADMIN");
  EXPECT_EQ(f->edYJJXH0->text(), "000010");
  EXPECT_TRUE(f->edYJJXH0->isReadOnly());
  // Registering is possible only after a query has listed payments; a freshly opened form has
  // none.
  EXPECT_FALSE(f->btnOK->isEnabled());
  // Dropping the box down lists the cashiers with open takings; the typed key stays.
  EXPECT_EQ(f->edSFY000->findText(kKey), -1);
  f->edSFY000->showPopup();
  f->edSFY000->hidePopup();
  EXPECT_GE(f->edSFY000->findText(kKey), 0);
  EXPECT_EQ(f->edSFY000->currentText(), "系统管理员_ADMIN");
}

TEST_P(HandInRegistrationFormTest, ListsRegistersAndPrintsTheDocumentOnTheDrawnSlip) {
  QPointer<TfrmZYSF_SFY000_Settle> f = open();
  f->BtnQueryClick();
  ASSERT_EQ(f->DBGrid1->rowCount(), 9);
  EXPECT_EQ(f->DBGrid1->item(0, 0)->text(), "700008");  // latest first
  EXPECT_EQ(f->DBGrid1->horizontalHeaderItem(2)->text(), "病人姓名");
  EXPECT_EQ(f->DBGrid1->columnWidth(2), f->DBGrid1->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 10);
  // The 18:00 payment lies after the cut-off: the totals say it is left out.
  EXPECT_EQ(f->Label3->text(),
            "现金:700.25元; 支票:70元; 银行卡:400元; 单位记账:40元; 微信支付:50元; 应退Pos金额:0元\n"
            "截止时间之后还有1笔未缴款记录(合计999.00元),本次缴款不包括它们!")
      << f->Label3->text().toStdString();
  ASSERT_TRUE(f->btnOK->isEnabled());
  Session().HospitalShortName = "市一院";
  // The answer is set before the click because the question comes up inside it, after the hand-in
  // has been registered.
  messages.yesNoAnswers = {true};
  f->btnOKClick();
  EXPECT_EQ(messages.texts(), QStringList{"是否要打印预交金的收入、退出明细信息吗?"});
  EXPECT_EQ(messages.shown.value(0).caption, "明细打印");
  const QString jk = db().scalar("select max(JKDH00) from BM_JKB000").toString();
  EXPECT_EQ(printed, QStringList{jk + "/000010"});
  // The deposit income list is previewed; no receipt was taken back, so the
  // second list is not.
  const int deposits = count("ZY_BRJFB0 A join ZY_PJSYQK C on C.PJH000 = A.PJH000 where C.PLBH00 in (4, 8) and "
                             "A.ZFFS00 in (1, 2, 8) and A.JZDH00 <> 1 and A.JKBID0 = " + jk);
  // The query repeats the list's own conditions. With this seed it finds 700001, 700002, 700003
  // and 700012, together 600 + 400 + 100 - 100 = 1000. The refund 700004 has no paper and the
  // invoice payment is of another kind.
  ASSERT_GT(deposits, 0);
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists[0].title, "市一院住院预交金收入明细表");
  EXPECT_EQ(lists[0].rows, deposits);
  EXPECT_TRUE(lists[0].labels.contains("qrlbHJJE00_L=张数:" + QString::number(deposits) + "、合计金额:"))
      << lists[0].labels.join("|").toStdString();
  const Money sum = Money::fromVariant(db().scalar(
      "select sum(A.JFJE00) from ZY_BRJFB0 A join ZY_PJSYQK C on C.PJH000 = A.PJH000 where C.PLBH00 in (4, 8) and "
      "A.ZFFS00 in (1, 2, 8) and A.JZDH00 <> 1 and A.JKBID0 = " + jk));
  EXPECT_TRUE(lists[0].labels.contains("qrlbHJJE00_V=" + sum.toString(2) + "元"));
  EXPECT_TRUE(lists[0].labels.contains("lblYY=统计截止时间:2026-12-14 17:30:00"));
  EXPECT_TRUE(lists[0].labels.contains("QRLabel10=操作员:"));
  EXPECT_TRUE(lists[0].labels.contains("lblSFY=" + QString(kKey)));
  EXPECT_EQ(count("ZY_BRJFB0 where JKBID0 = " + jk), 9);
  EXPECT_EQ(slipCurrent(), "000011");
  // No event loop runs in the test, so the deletion that closing the form requested has to be
  // delivered by hand before the pointer can be checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(f.isNull());  // closed and freed after printing
}

TEST_P(HandInRegistrationFormTest, RefusalsInOrderShowTheirTextsAndWriteNothing) {
  // A hand-in of the cashier at 12:00 of that day.
  db().exec("insert into BM_JKB000 (JKDH00, JKRQ00, JKSJ00, SFY000, MZBZ00) values (4001, '20261214', '12:00:00', "
            "1001, 1)");
  db().exec("commit");
  const struct {
    const char* name;
    const char* shiftRule;  // ZY_JKSFAJJBSJ
    QString time;
    bool dayAfterLimit;
    const char* serial;
    const char* message;
  } cases[] = {
      {"not the shift time", "Y", "17:00:00", false, "000010", "操作无效,系统要求缴款的截至时间必须是交接班时间(17:30:00)!"},
      {"later than the server time allows", "N", "17:30:00", true, "000010", "操作无效,缴款的截至时间必须比服务器时间早5分钟"},
      {"not after the cashier's last hand-in", "N", "12:00:00", false, "000010", "结算截止时间输入有误，请重新输入！"},
      {"empty serial", "N", "17:30:00", false, " ", "请先输入缴款单序号！"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    messages.clear();
    Params().ParamJKSFAJJBSJ = c.shiftRule;
    QPointer<TfrmZYSF_SFY000_Settle> f = open(c.time);
    // Two days ahead of today is past the limit at any hour the test runs, since the limit is
    // always behind the server's time.
    if (c.dayAfterLimit) f->edToSFDate->setDate(QDate::currentDate().addDays(2));
    f->edYJJXH0->setText(c.serial);
    f->btnOKClick();
    // A single message is expected: the first check that fails ends the command, and the checks
    // behind it stay silent.
    EXPECT_EQ(messages.texts(), QStringList{c.message});
    EXPECT_EQ(count("BM_JKB000 where JKDH00 not in (4000, 4001)"), 0);
    EXPECT_EQ(count("ZY_BRJFB0 where JKBID0 > 4001"), 0);
    EXPECT_EQ(slipCurrent(), "000010");
    // A refused form stays open so that the user can correct the entry, so the test has to delete
    // it.
    delete f.data();
  }
  // The procedure's own refusal comes in its dialog.
  messages.clear();
  Params().ParamJKSFAJJBSJ = "N";
  QPointer<TfrmZYSF_SFY000_Settle> f = open("17:30:00");
  // The serial is not blank and passes the form's own checks, but it is not the range's current
  // number, so the refusal comes from the procedure.
  f->edYJJXH0->setText("000099");
  f->btnOKClick();
  ASSERT_EQ(messages.shown.size(), 1);
  EXPECT_EQ(messages.shown[0].caption, "缴款操作失败");
  EXPECT_FALSE(f.isNull());
  delete f.data();
}

// Every check of "缴款结算(&Q)" in the window's order, each case also
// breaking the later form checks (an empty serial), so that only its own
// text shows; the procedure's refusals (unknown or locked cashier, nothing
// left) come in its dialog. Nothing is written and no slip is drawn. The
// limit case opens the window without an automatic time, so the picker holds
// the limit itself: it passes, one second later does not.
TEST_P(HandInRegistrationFormTest, EachRefusalInThePartsOrderShowsOnlyItsOwnText) {
  // At types the case's own time, Limit keeps what the window offered on opening, and AfterLimit
  // moves that value on to a later one.
  enum Cut { At, Limit, AfterLimit };
  const struct {
    const char* name;
    const char* shiftRule;  // ZY_JKSFAJJBSJ
    const char* manual;     // ZY_ZDJKYXSDJK
    Cut cut;
    const char* time;
    const char* serial;
    QString key;
    const char* ownOnly;  // ZY_SFYJS0_BZ0000
    bool earlierHandIn;   // the cashier handed in at 12:00
    const char* caption;
    QString text;
  } cases[] = {
      {"not the shift time", "Y", "N", At, "17:00:00", " ", kKey, "0", true, "提示",
       "操作无效,系统要求缴款的截至时间必须是交接班时间(17:30:00)!"},
      {"payments wait for the automatic hand-in", "N", "N", At, "17:30:00", " ", kKey, "0", true, "提示",
       "系统参数ZY_ZDJKYXSDJK设置手动缴款如果在自动缴款时间点之前有数据不允许手动缴款！"},
      {"past the limit", "N", "Y", AfterLimit, nullptr, " ", kKey, "0", false, "提示",
       "操作无效,缴款的截至时间必须比服务器时间早5分钟"},
      {"the limit itself passes", "N", "Y", Limit, nullptr, " ", kKey, "0", false, "提示", "请先输入缴款单序号！"},
      {"not after the cashier's last hand-in", "N", "Y", At, "12:00:00", " ", kKey, "0", true, "提示",
       "结算截止时间输入有误，请重新输入！"},
      {"empty serial", "N", "Y", At, "17:30:00", " ", kKey, "0", false, "提示", "请先输入缴款单序号！"},
      {"unknown cashier", "N", "Y", At, "17:30:00", "000010", "王收费_9999", "0", false, "缴款操作失败",
       "收费员[王收费_9999]不存在!"},
      {"another cashier's takings", "N", "Y", At, "17:30:00", "000010", kKey, "1", false, "缴款操作失败",
       "系统参数ZY_SFYJS0_BZ0000设置收费员只能缴自己的款,不能为收费员[王收费_1001]缴款!"},
      {"nothing left", "N", "Y", At, "07:59:59", "000010", kKey, "0", false, "缴款操作失败",
       "系统查找不到收费员未缴款的记录！"},
  };
  // Monday's automatic time becomes 08:30, later than the payment of 08:00. Under ZY_ZDJKYXSDJK
  // "N" that open payment is enough to block a manual hand-in at 17:30.
  db().exec("update XT_MRJKSJ set MRJKSJ = '08:30:00' where XQXH00 = 1");  // 2026-12-14 is a Monday
  db().exec("commit");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    db().exec("delete from XT_XTCS00 where NAME00 in ('ZY_ZDJKYXSDJK', 'ZY_SFYJS0_BZ0000')");
    db().exec("insert into XT_XTCS00 (NAME00, VALUE0, SYXT00, YYID00) values ('ZY_ZDJKYXSDJK', :v, '999', '0')",
              {{":v", c.manual}});
    db().exec("insert into XT_XTCS00 (NAME00, VALUE0, SYXT00, YYID00) values ('ZY_SFYJS0_BZ0000', :v, '999', '0')",
              {{":v", c.ownOnly}});
    db().exec("delete from BM_JKB000 where JKDH00 = 4001");
    if (c.earlierHandIn)
      db().exec("insert into BM_JKB000 (JKDH00, JKRQ00, JKSJ00, SFY000, MZBZ00) "
                "values (4001, '20261214', '12:00:00', 1001, 1)");
    db().exec("update XT_YYXX00 set ZDJKSJ = :t where YYID00 = '1001'",
              {{":t", c.cut == At ? QVariant("17:30:00") : QVariant(QMetaType(QMetaType::QString))}});
    db().exec("commit");
    // Rebuilt after the settings have been rewritten, so that the form works with this case's
    // values and not with the previous ones.
    SysParams = std::make_unique<Tparameter>("5");
    Params().ParamJKSFAJJBSJ = c.shiftRule;
    messages.clear();
    QPointer<TfrmZYSF_SFY000_Settle> f =
        c.cut == At ? open(c.time) : QPointer<TfrmZYSF_SFY000_Settle>(new TfrmZYSF_SFY000_Settle);
    // open() has already entered the usual cashier; this replaces it by the key of the case, and
    // fills it in for the forms that were created without open().
    f->edSFY000->setEditText(c.key);
    if (c.cut == AfterLimit) {
      // Ten seconds past the limit the form offered: the limit moves on with
      // the server's clock while the test runs, a slow machine's second with it.
      const QDateTime later = QDateTime(f->edToSFDate->date(), f->edToTime->time()).addSecs(10);
      f->edToSFDate->setDate(later.date());
      f->edToTime->setTime(later.time());
    }
    f->edYJJXH0->setText(c.serial);
    f->btnOKClick();
    // Stops here unless there is exactly one message, because the next lines read the first entry.
    ASSERT_EQ(messages.shown.size(), 1) << messages.texts().join("|").toStdString();
    EXPECT_EQ(messages.shown[0].caption, c.caption);
    EXPECT_EQ(messages.shown[0].text, c.text);
    EXPECT_EQ(count("BM_JKB000 where JKDH00 not in (4000, 4001)"), 0);
    EXPECT_EQ(count("ZY_BRJFB0 where JKBID0 > 4001"), 0);
    EXPECT_EQ(count("ZY_PJSYQK where JKDID0 > 1"), 0);
    EXPECT_EQ(slipCurrent(), "000010");
    delete f.data();
  }
}

TEST_P(HandInRegistrationFormTest, TheManualCutOffWaitsForTheAutomaticOneByWeekdayNumber) {
  // 2026-12-14 is a Monday (17:30 for every branch); only the rows of weekday 1 decide.
  db().exec("update XT_MRJKSJ set MRJKSJ = '08:30:00' where XQXH00 = 1");
  // All weekday names are made the same and foreign, so a lookup that went by the name could not
  // find the right day; the number in XQXH00 has to decide.
  db().exec("update XT_MRJKSJ set XQMC00 = 'Monday'");
  db().exec("commit");
  const OpenPaymentFilter late{kKey, "20261214", "17:30:00"};
  const OpenPaymentFilter early{kKey, "20261214", "08:30:00"};
  EXPECT_TRUE(CanHandInManually(db(), "Y", late));
  EXPECT_FALSE(CanHandInManually(db(), "n", late));  // the 08:00 payment waits for 08:30
  // A cut-off equal to the automatic time is allowed; only a later one has to wait while payments
  // from before it are open. The line above also shows that a lower-case setting counts.
  EXPECT_TRUE(CanHandInManually(db(), "N", early));
  // The next day is a Tuesday, so Monday's 08:30 must not apply to it: the date of the cut-off
  // picks the row, not the date of the payments.
  EXPECT_TRUE(CanHandInManually(db(), "N", {"王收费_1001", "20261215", "17:30:00"}));
}

TEST_P(HandInRegistrationFormTest, TheLimitPassesAtTheServerTimeLessTheLeadAndASecondLaterNot) {
  const QDateTime limit = HandInTimeLimit(db(), "5");
  // Read after the limit, so the distance is never less than the five minutes of lead; the five
  // extra seconds allow for a slow machine.
  const QDateTime server = db().serverNow();
  EXPECT_LE(limit.secsTo(server), 5 * 60 + 5);
  EXPECT_GE(limit.secsTo(server), 5 * 60);
  EXPECT_EQ(HandInTimeLimit(db(), "5 or 1=1").secsTo(server) / 60, 5);  // no number: the default
  // The form's check is a comparison of these texts. Equal texts pass because the test is "greater
  // than", and a single second more is enough to be refused.
  EXPECT_FALSE(CutOffText(limit) > CutOffText(limit));
  EXPECT_TRUE(CutOffText(limit.addSecs(1)) > CutOffText(limit));
}

// The cut-off the window offers is one it accepts: the hospital's hand-in
// time while it lies behind the limit (server time less the lead), the limit
// itself while the hand-in time is still ahead, unless the cut-off must be
// the shift time.
TEST_P(HandInRegistrationFormTest, TheOfferedCutOffIsNeverPastTheLimit) {
  // Without the shift rule the limit is offered both for a time already past, 00:00:00, and for
  // one still ahead, 23:59:59. With the rule the automatic time itself is offered, on the limit's
  // date, even if that is later than the limit.
  const struct {
    const char* autoTime;
    const char* shiftRule;
    bool limitOffered;
  } cases[] = {{"00:00:00", "N", true}, {"23:59:59", "N", true}, {"23:59:59", "Y", false}, {"00:00:00", "Y", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.autoTime) + " " + c.shiftRule);
    db().exec("update XT_YYXX00 set ZDJKSJ = :t where YYID00 = '1001'", {{":t", c.autoTime}});
    db().exec("commit");
    Params().ParamJKSFAJJBSJ = c.shiftRule;
    std::unique_ptr<TfrmZYSF_SFY000_Settle> f(new TfrmZYSF_SFY000_Settle);
    f->setAttribute(Qt::WA_DeleteOnClose, false);
    const QDateTime limit = HandInTimeLimit(db(), "5");
    const QDateTime offered(f->edToSFDate->date(), f->edToTime->time());
    // The automatic time is loaded in each case, also when the picker shows the limit instead.
    EXPECT_EQ(Params().AutoHandInTime, c.autoTime);
    if (c.limitOffered) {
      EXPECT_LE(qAbs(offered.secsTo(limit)), 2) << offered.toString().toStdString();
    } else {
      EXPECT_EQ(offered.time().toString("HH:mm:ss"), c.autoTime);
      EXPECT_EQ(offered.date(), limit.date());
    }
  }
}

// The limit is the server's time when 缴款结算 is pressed, not when the window
// opened: a cut-off that has become allowed since then passes.
TEST_P(HandInRegistrationFormTest, TheLimitFollowsTheServerClockWhileTheWindowStaysOpen) {
  // Without an automatic time the window offers the limit, so the cut-off chosen below is later
  // than anything valid when it opened.
  db().exec("update XT_YYXX00 set ZDJKSJ = null where YYID00 = '1001'");
  db().exec("commit");
  std::unique_ptr<TfrmZYSF_SFY000_Settle> f(new TfrmZYSF_SFY000_Settle);
  f->setAttribute(Qt::WA_DeleteOnClose, false);
  f->edSFY000->setEditText(kKey);
  const QDateTime opened = HandInTimeLimit(db(), "5");
  // Waits until the server-based limit has moved past the one read at opening. A form that
  // remembered its opening limit would refuse the cut-off taken from here.
  QDateTime now;
  while ((now = HandInTimeLimit(db(), "5")) <= opened) QThread::msleep(50);
  f->edToSFDate->setDate(now.date());
  f->edToTime->setTime(now.time());
  // The blank serial makes the check after the limit answer, so passing the limit can be seen
  // without registering anything.
  f->edYJJXH0->setText(" ");
  messages.clear();
  f->btnOKClick();
  // Past the limit check, the next one speaks.
  EXPECT_EQ(messages.texts(), QStringList{"请先输入缴款单序号！"});
}

// Nothing before the cut-off but payments after it: the refusal says they
// are there, with their count and sum, instead of finding nothing at all.
TEST_P(HandInRegistrationFormTest, PaymentsAfterTheCutOffAreSaidWhenNothingCameBefore) {
  // At 07:30 nothing of the cashier is open: the payment of 07:00 already belongs to hand-in 4000.
  // The ten later ones are the usual nine with 1260.25 and the 999 of 18:00, which gives 2259.25.
  QPointer<TfrmZYSF_SFY000_Settle> f = open("07:30:00");
  messages.clear();
  f->BtnQueryClick();
  EXPECT_EQ(f->DBGrid1->rowCount(), 0);
  EXPECT_FALSE(f->btnOK->isEnabled());
  ASSERT_EQ(messages.texts().size(), 1);
  EXPECT_EQ(messages.texts()[0],
            "系统查找不到收费员未缴款的记录！\n截止时间之后还有10笔未缴款记录(合计2259.25元),本次缴款不包括它们!");
  // With the regular cut-off only the 18:00 payment is later, so the count is 1 and the total
  // 99900 cents.
  const LaterPayments later = OpenPaymentsAfterCutOff(db(), {kKey, "20261214", "17:30:00"});
  EXPECT_EQ(later.count, 1);
  EXPECT_EQ(later.total, Money::fromCents(99900));
  delete f;
}

// Digits typed into the cut-off's time replace the section they are typed into.
TEST_P(HandInRegistrationFormTest, DigitsTypedIntoTheCutOffTimeSetIt) {
  std::unique_ptr<TfrmZYSF_SFY000_Settle> f(new TfrmZYSF_SFY000_Settle);
  f->setAttribute(Qt::WA_DeleteOnClose, false);
  f->show();
  f->activateWindow();
  f->edToTime->setFocus();
  f->edToTime->setCurrentSection(QDateTimeEdit::HourSection);
  f->edToTime->setTime(QTime(9, 0, 0));
  // Selected again after setTime, so that the typed digits replace the whole hour and 09 becomes
  // 16.
  f->edToTime->setSelectedSection(QDateTimeEdit::HourSection);
  QTest::keyClicks(f->edToTime, "16");
  // Leaving the field ends the entry, so the value read next is the finished one.
  QTest::keyClick(f->edToTime, Qt::Key_Tab);
  EXPECT_EQ(f->edToTime->time().hour(), 16);
}

TEST_P(HandInRegistrationFormTest, ConfirmingFirstPrintsOnlyWhenTheConfirmationSucceeds) {
  db().exec("insert into XT_XTCS00 (NAME00, VALUE0, SYXT00, YYID00) values ('ZY_SFYJKSFQRHCNDY', 'Y', '999', '0')");
  db().exec("commit");
  Session().SystemCode = "5";
  SysParams = std::make_unique<Tparameter>("5");
  // Declined: registered, not confirmed, not printed, the form closes.
  messages.yesNoAnswers = {false};
  // The three cut-offs of this test, 10:00, 11:00 and 17:30, each leave payments open for the next
  // one, so all three registrations have something to take.
  QPointer<TfrmZYSF_SFY000_Settle> f = open("10:00:00");
  f->btnOKClick();
  const QString first = db().scalar("select max(JKDH00) from BM_JKB000").toString();
  EXPECT_TRUE(printed.isEmpty());
  EXPECT_EQ(db().scalar("select JKQRBZ from BM_JKB000 where JKDH00 = " + first).toString(), "0");
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(f.isNull());
  // Accepted by an operator without the confirmation right: the failure is shown, nothing printed, the form stays.
  db().exec("insert into BM_PJLYQK (PJLYID, PJLXBM, PJSYR0, PJQZMC, PJQSH0, PJZZH0, PJDQH0, SYBZ00, PJFFRQ, CZY000) "
            "values (963, 6, 1001, ' ', '000001', '000500', '000001', 'Y', '20261201', 0)");
  db().exec("commit");
  // Cashier 1001 can register thanks to the range just added, but may not confirm. The failure
  // therefore comes after the hand-in has been written.
  Session().OperatorId = 1001;
  Session().OperatorName = "王收费";
  messages.clear();
  messages.yesNoAnswers = {true};
  f = open("11:00:00");
  f->btnOKClick();
  // The first message is the question whether to confirm, the second the failure.
  ASSERT_EQ(messages.shown.size(), 2) << messages.texts().join("|").toStdString();
  EXPECT_EQ(messages.shown[1].caption, "住院收费员缴款确认操作失败,要打印请走收费员缴款确认界面");
  EXPECT_EQ(messages.shown[1].text, "您没有收费员缴款确认的权限!");
  EXPECT_TRUE(printed.isEmpty());
  EXPECT_FALSE(f.isNull());
  // The hand-in exists already, so the form stays open for reading but must not let the same
  // takings be registered again.
  EXPECT_FALSE(f->btnOK->isEnabled());
  delete f.data();
  // The administrator confirms every hand-in of the cashier up to the cut-off, then prints.
  Session().OperatorId = 0;
  messages.clear();
  messages.yesNoAnswers = {true};
  db().exec("update BM_PJLYQK set PJDQH0 = '000011' where PJLYID = :id", {{":id", kSlipRange}});
  db().exec("commit");
  f = open("17:30:00");
  f->edYJJXH0->setText("000011");
  f->btnOKClick();
  const QString last = db().scalar("select max(JKDH00) from BM_JKB000").toString();
  EXPECT_EQ(printed, QStringList{last + "/000011"});
  // Nothing of the cashier awaits confirmation any more: the declined hand-in and the one that
  // failed were confirmed along with the last.
  EXPECT_EQ(db().scalar("select count(*) from vw_zy_brjkqr where SFY000 = 1001").toInt(), 0);
  EXPECT_EQ(db().scalar("select JKQRRY from BM_JKB000 where JKDH00 = " + first).toInt(), 0);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_P(HandInRegistrationTest, ConfirmationAndAmountRefuseWhatTheyMustAndWriteTheirMarks) {
  const StoredProc p = reg();
  ASSERT_TRUE(p.succeeded());
  db().exec("commit");
  const QString jk = p.text("AS_JKDH00");
  // The flag confirm chooses the call, ConfirmHandIn or SetPaidInAmount; the amount is used only
  // by the second.
  const struct {
    const char* name;
    QString handIn;
    int operatorId;
    QString amount;
    bool confirm;
    const char* message;
  } refusals[] = {
      {"no right", jk, 1001, "0", true, "您没有收费员缴款确认的权限!"},
      {"unknown hand-in", "999999", 0, "0", true, "缴款单[999999]不存在或已作废!"},
      {"amount no number", jk, 0, "12a", false, "今日上缴金额[12a]不是数字!"},
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.name);
    const HandInResult out = r.confirm ? ConfirmHandIn(db(), r.handIn, r.operatorId)
                                       : SetPaidInAmount(db(), r.handIn, r.operatorId, r.amount);
    EXPECT_EQ(out.userMessage, r.message);
  }
  EXPECT_EQ(count("BM_JKKJMX where XMBH00 = '80'"), 0);
  EXPECT_TRUE(SetPaidInAmount(db(), jk, 0, "1000").ok());
  EXPECT_TRUE(SetPaidInAmount(db(), jk, 0, "1160.25").ok());
  EXPECT_EQ(line(jk.toLongLong(), "80"), "1160.25");
  EXPECT_EQ(count("BM_JKKJMX where XMBH00 = '80'"), 1);
  // The last argument is date and time joined without a blank, the form in which the upper bound
  // is compared.
  EXPECT_EQ(HandInsAwaitingConfirmation(db(), "王收费", "20261214", "2026121417:30:00"), QStringList{jk});
  EXPECT_TRUE(ConfirmHandIn(db(), jk, 0).ok());
  EXPECT_TRUE(HandInsAwaitingConfirmation(db(), "王收费", "20261214", "2026121417:30:00").isEmpty());
  EXPECT_EQ(ConfirmHandIn(db(), jk, 0).userMessage, "缴款单[" + jk + "]已确认!");
  EXPECT_EQ(SetPaidInAmount(db(), jk, 0, "5").userMessage, "缴款单[" + jk + "]已确认!");
  EXPECT_EQ(line(jk.toLongLong(), "80"), "1160.25");
}

TEST_P(HandInRegistrationTest, ACancelFreesExactlyItsOwnWhileALaterHandInExists) {
  // Up to 10:00 this takes 700001 to 700003. The counter-row of the voided 700003 is from 10:05
  // and falls into the later hand-in.
  const StoredProc early = reg(db(), kKey, "000010", "10:00:00");
  ASSERT_TRUE(early.succeeded());
  db().exec("commit");
  const StoredProc later = reg(db(), kKey, "000011", "17:30:00");
  ASSERT_TRUE(later.succeeded());
  db().exec("commit");
  const qint64 jk1 = early.text("AS_JKDH00").toLongLong(), jk2 = later.text("AS_JKDH00").toLongLong();
  const QList<qint64> laterPayments = ids("select DJH000 from ZY_BRJFB0 where JKBID0 = :jk order by DJH000", jk2);
  // Read before the cancel, which removes the head row that names the slip.
  const qint64 slip1 = db().scalar("select PJH000 from BM_JKB000 where JKDH00 = :jk", {{":jk", jk1}}).toLongLong();
  CancelHandIn(db(), QString::number(jk1), 0);
  EXPECT_EQ(ids("select DJH000 from ZY_BRJFB0 where JFCZY0 = 1001 and JKBID0 = 0 and JFSJ00 <= '10:00:00' "
                "and :jk = :jk order by DJH000", jk1),
            (QList<qint64>{700001, 700002, 700003}));
  EXPECT_EQ(ids("select DJH000 from ZY_BRJFB0 where JKBID0 = :jk order by DJH000", jk2), laterPayments);
  // Receipts 810001 to 810003 are freed, while 810005 was never handed in. The invoice 810004 is
  // missing because the later hand-in still holds it.
  EXPECT_EQ(ids("select PJH000 from ZY_PJSYQK where JKDID0 = 0 and PJH000 between 810001 and 810005 "
                "and :jk = :jk order by PJH000", jk1),
            (QList<qint64>{810001, 810002, 810003, 810005}));
  for (const char* table : {"BM_JKB000", "BM_JKPJMX", "BM_JKMXB0", "BM_JKKJMX"})
    EXPECT_EQ(count(QString("%1 where JKDH00 = %2").arg(table).arg(jk1)), 0) << table;
  EXPECT_EQ(count(QString("BM_JKKJMX where JKDH00 = %1").arg(jk2)), 46);
  // The slip is not freed with the other papers: it becomes void, so its number cannot be used
  // again. That is why the next registration needs 000012.
  EXPECT_EQ(db().scalar("select PJZT00 from ZY_PJSYQK where PJH000 = :p", {{":p", slip1}}).toString(), "1");
  EXPECT_EQ(count(QString("XT_XTCZRZ where CZTable = 'BM_JKB000' and DATAID = %1").arg(jk1)), 1);
  // The freed rows go to the next hand-in.
  const StoredProc again = reg(db(), kKey, "000012", "17:30:00");
  ASSERT_TRUE(again.succeeded()) << again.userMessage().toStdString();
  db().exec("commit");
  // 600 + 400, and the 100 voided only after this hand-in's cut-off: its
  // counter-row went to the later hand-in.
  EXPECT_EQ(line(again.text("AS_JKDH00").toLongLong(), "24"), "1100.00");
}

TEST_P(HandInRegistrationTest, ACancelRefusesAnUnknownConfirmedOrAuditedHandInAndChangesNothing) {
  const StoredProc p = reg();
  ASSERT_TRUE(p.succeeded());
  db().exec("commit");
  const QString jk = p.text("AS_JKDH00");
  const struct { const char* name; const char* mark; QString handIn; const char* message; } cases[] = {
      {"unknown", nullptr, "999999", "缴款单[999999]不存在!"},
      {"confirmed", "JKQRBZ", jk, "已确认,不能取消!"},
      {"audited", "QRBZ00", jk, "已审核,不能取消!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both marks are cleared first, so that the refusal of each case comes from its own mark and
    // not from the one before.
    db().exec("update BM_JKB000 set JKQRBZ = '0', QRBZ00 = '0'");
    // A column name cannot be bound as a value, so it is put into the text; it comes from the
    // fixed table above.
    if (c.mark) db().exec(QString("update BM_JKB000 set %1 = '1' where JKDH00 = %2").arg(c.mark, jk));
    db().exec("commit");
    try {
      CancelHandIn(db(), c.handIn, 0);
      // CancelHandIn reports a refusal by throwing DbError, not through a result, so reaching this
      // line means that it cancelled.
      ADD_FAILURE() << "cancelled";
    } catch (const DbError& e) {
      EXPECT_TRUE(e.text().contains(c.message)) << e.text().toStdString();
    }
    // All nine payments still belong to the hand-in, its head row exists and no log entry was
    // written, so a refusal leaves no partial cancel.
    EXPECT_EQ(count("ZY_BRJFB0 where JKBID0 = " + jk), 9);
    EXPECT_EQ(count("BM_JKB000 where JKDH00 = " + jk), 1);
    EXPECT_EQ(count("XT_XTCZRZ where CZTable = 'BM_JKB000'"), 0);
  }
}

TEST_P(HandInRegistrationTest, ACancelRacingARegistrationOfTheCashierWaitsForIt) {
  if (engine() != Engine::PostgreSQL) GTEST_SKIP() << "row locks between workstations";
  const StoredProc early = reg(db(), kKey, "000010", "10:00:00");
  ASSERT_TRUE(early.succeeded());
  db().exec("commit");
  const QString jk1 = early.text("AS_JKDH00");
  // The open registration keeps its locks, and the cancel of the earlier hand-in must queue behind
  // it, although the two concern different payments.
  const StoredProc later = reg(db(), kKey, "000011", "17:30:00");  // held, not committed
  ASSERT_TRUE(later.succeeded());
  const QString myPid = db().sessionId();
  std::atomic<bool> finished{false};
  QString failure;
  std::thread t([&] {
    OnWorkstation(db().settings(), "desk_cancel", [&](Database& conn) {
      try {
        CancelHandIn(conn, jk1, 0);
      } catch (const DbError& e) {
        // An exception leaving the thread's function would end the program, so the text is kept
        // and checked after the join.
        failure = e.text();
      }
    });
    finished = true;
  });
  EXPECT_TRUE(OneWorkstationWaitsOnALock(db().settings(), myPid, 30000));
  EXPECT_FALSE(finished.load());
  db().exec("commit");
  t.join();
  EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
  const qint64 jk2 = later.text("AS_JKDH00").toLongLong();
  EXPECT_EQ(count("ZY_BRJFB0 where JKBID0 = " + jk1), 0);
  // The registration keeps its six payments. The three that the cancel freed afterwards stay open,
  // because the registration had already chosen its rows.
  EXPECT_EQ(ids("select DJH000 from ZY_BRJFB0 where JKBID0 = :jk order by DJH000", jk2),
            (QList<qint64>{700004, 700005, 700006, 700007, 700008, 700012}));
  EXPECT_EQ(ids("select DJH000 from ZY_BRJFB0 where JFCZY0 = 1001 and JKBID0 = 0 and JFSJ00 <= '17:30:00' "
                "and :jk = :jk order by DJH000", jk2),
            (QList<qint64>{700001, 700002, 700003}));
}

// The hand-in query on two hand-ins of the cashier (10:00 and 17:30).
TEST_P(HandInRegistrationFormTest, TheQueryShowsTotalsAndFiguresAndReprintsTheSlipOnANewPaper) {
  const StoredProc early = reg(db(), kKey, "000010", "10:00:00");
  ASSERT_TRUE(early.succeeded());
  db().exec("commit");
  ASSERT_TRUE(reg(db(), kKey, "000011", "17:30:00").succeeded());
  db().exec("commit");
  const QString jk1 = early.text("AS_JKDH00");
  // Remembered before the reprint, which makes the hand-in's head row point to a new paper.
  const qint64 oldSlip = db().scalar("select PJH000 from BM_JKB000 where JKDH00 = " + jk1).toLongLong();
  TfrmZYSF_SFY000_Cir000 f;
  // The form lives on the stack, so it must not delete itself when it closes.
  f.setAttribute(Qt::WA_DeleteOnClose, false);
  EXPECT_EQ(f.edYJJXH0->text(), "000012");
  // The cashier filter starts at the operator and looks cashiers up by name,
  // badge or abbreviation; a pick leaves the name the list is kept to.
  EXPECT_EQ(f.edSFY000->text(), "系统管理员");
  auto* cashier = qobject_cast<TInputEditBDE*>(f.edSFY000);
  ASSERT_NE(cashier, nullptr);
  EXPECT_EQ(cashier->QueryOption.TableName, "VW_SF_SFY000");
  cashier->InputFieldIndex = svPYM;
  cashier->EnterBh = true;
  const QString pinyin =
      db().scalar("select PYSM00 from VW_SF_SFY000 where XKH000 = '1001'").toString().trimmed();
  // An empty abbreviation would make the lookup below meaningless, so the test stops here if the
  // database has none.
  ASSERT_FALSE(pinyin.isEmpty());
  ASSERT_TRUE(cashier->LookupUnique(pinyin));
  EXPECT_EQ(f.edSFY000->text(), "王收费");
  f.edFromDate->setDate(QDate(2026, 12, 14));
  f.edToDate->setDate(QDate(2026, 12, 14));
  for (int pass = 0; pass < 2; ++pass) f.BtnQueryClick();  // the second query's totals only
  // The kinds of both hand-ins, what came on no paper of theirs among them,
  // add up to their cash.
  EXPECT_EQ(f.windowTitle(), "住院收费员缴款查询   合计：  现金:700.25元  、银行卡或转账:70元    微信:50元  、支付宝:0元 ");
  ASSERT_FALSE(f.rows().isEmpty());
  EXPECT_EQ(f.rows()[0].value("JKDH00").toString(), jk1);
  // The figures belong to the selected 10:00 hand-in alone: 400 by bank card, and 600 + 100 in
  // cash, since the void of the 100 came later.
  EXPECT_EQ(f.StatusBar1->text(), "(缴款单号：" + jk1 + ")  银行收入：400.00 ,微信：0.00 ,支付宝：0.00 ,医保结算：0.00 ,实交金额：700.00");
  EXPECT_EQ(f.DBGrid2->rowCount(), 3);
  f.BtnPrintClick();
  EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join("|").toStdString();
  EXPECT_EQ(printed, QStringList{jk1 + "/000012"});
  const qint64 newSlip = db().scalar("select PJH000 from BM_JKB000 where JKDH00 = " + jk1).toLongLong();
  // A reprint uses up a new slip number. The old paper is voided and refers to the new one through
  // NEWPJH, and the new one is a paper of kind 6 tied to the same hand-in.
  EXPECT_NE(newSlip, oldSlip);
  EXPECT_EQ(db().scalar("select PJXH00 from BM_JKB000 where JKDH00 = " + jk1).toString(), "000012");
  EXPECT_EQ(db().scalar("select PJZT00 || '/' || cast(NEWPJH as varchar(20)) from ZY_PJSYQK where PJH000 = :p",
                        {{":p", oldSlip}}).toString(),
            "1/" + QString::number(newSlip));
  EXPECT_EQ(db().scalar("select PLBH00 || '/' || cast(JKDID0 as varchar(20)) from ZY_PJSYQK where PJH000 = :p",
                        {{":p", newSlip}}).toString(),
            "6/" + jk1);
  EXPECT_EQ(f.edYJJXH0->text(), "000013");
  // The voided slip cannot be reprinted again.
  EXPECT_EQ(ReprintHandInSlip(db(), oldSlip, "000013", 0, "系统管理员").userMessage, "该票据不是缴款单或已补打,补打失败!");
  // A day without hand-ins must also clear what the previous query showed: printing is switched
  // off and the status line emptied.
  f.edFromDate->setDate(QDate(2026, 12, 15));
  f.edToDate->setDate(QDate(2026, 12, 15));
  messages.clear();
  f.BtnQueryClick();
  EXPECT_EQ(messages.texts(), QStringList{"系统查找不到满足条件的收费员缴款的记录！"});
  EXPECT_FALSE(f.BtnPrint->isEnabled());
  EXPECT_EQ(f.StatusBar1->text(), "");
}

// "显示缴款信息(&R)": the daily report in place of the sheet under
// ZY_JKDSFSYFR3XS "N", else the audit sheet on the template ZY_SFXMYBJK names.
TEST_P(HandInRegistrationFormTest, TheDetailShowsTheDailyReportOrTheAuditSheet) {
  const StoredProc done = reg(db(), kKey, "000010", "17:30:00");
  ASSERT_TRUE(done.succeeded());
  db().exec("commit");
  const QString jk = done.text("AS_JKDH00");
  Session().HospitalShortName = "市一院";
  QStringList daily, sheets;
  HandInPrinters().printSFYDailyReport = [&daily](const QString& handIn, const QString& mode) {
    daily << handIn + "/" + mode;
    throw std::runtime_error("printer");  // ignored
  };
  // The sheet's template is offered the hand-in's audit lines as well, in order.
  HandInPrinters().printAuditSheet = [&sheets](const QString& name, const QMap<QString, QString>& v,
                                               const QList<QVariantMap>& lines) -> QWidget* {
    sheets << name + "|" + v.value("qrlbRPName") + "|" + v.value("qrlbJKXH00") + "|" + v.value("qrlb_SFY000") + "|" +
                  QString::number(lines.size()) + "|" + lines.value(0).value("XMBH00").toString().trimmed() + "|" +
                  lines.value(0).value("XMMC00").toString().trimmed();
    return nullptr;
  };
  TfrmZYSF_SFY000_Cir000 f;
  f.setAttribute(Qt::WA_DeleteOnClose, false);
  f.edSFY000->setText("王收费");
  f.edFromDate->setDate(QDate(2026, 12, 14));
  f.edToDate->setDate(QDate(2026, 12, 14));
  f.BtnQueryClick();
  ASSERT_TRUE(f.btnDetail->isEnabled());
  // ZY_JKDSFSYFR3XS decides between the daily report and the sheet, so exactly one of the two
  // lists is filled. ZY_SFXMYBJK only changes the template's name; the 46 lines, starting with 01,
  // are the same.
  const struct { const char* fr3; const char* itemInsurance; QStringList daily, sheets; } cases[] = {
      {"N", "N", {jk + "/查询浏览"}, {}},
      {"Y", "N", {}, {"住院收费员缴款单信息.fr3|市一院住院现金收入审核表|查询浏览|王收费|46|01|预交金收入"}},
      {"Y", "Y", {}, {"住院收费员缴款单信息(Quessan中医院).fr3|市一院住院现金收入审核表|查询浏览|王收费|46|01|预交金收入"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.fr3) + c.itemInsurance);
    Params().ParamJKDSFSYFR3XS = c.fr3;
    db().exec("delete from XT_XTCS00 where NAME00 = 'ZY_SFXMYBJK'");
    db().exec("insert into XT_XTCS00 (NAME00, VALUE0, SYXT00, YYID00) values ('ZY_SFXMYBJK', :v, '999', '0')",
              {{":v", c.itemInsurance}});
    db().exec("commit");
    SysParams = std::make_unique<Tparameter>("5");
    daily.clear();
    sheets.clear();
    messages.clear();
    f.btnDetailClick();
    EXPECT_EQ(daily, c.daily);
    EXPECT_EQ(sheets, c.sheets);
    // The recorder for the daily report throws on purpose, so an empty message list shows that a
    // printing error does not reach the user.
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join("|").toStdString();
  }
}

TEST_P(HandInRegistrationFormTest, OnlyTheCancelCommandsModeCancelsAndItAsksFirst) {
  ASSERT_TRUE(reg(db(), kKey, "000010", "17:30:00").succeeded());
  db().exec("commit");
  RegisterCashierForms();
  // The first case gives the button the cancel caption but leaves the form in query mode, where it
  // just closes. The last one queries again after cancelling and therefore also reports that
  // nothing is found.
  const struct { const char* mode; const char* caption; bool answer; int handInsLeft; QStringList said; } cases[] = {
      {"0", "取消", true, 1, {}},  // a caption alone does not cancel
      {"1", nullptr, false, 1, {"是否取消缴款单[%1]?"}},
      {"1", nullptr, true, 0, {"是否取消缴款单[%1]?", "取消缴款成功!", "系统查找不到满足条件的收费员缴款的记录！"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    messages.clear();
    messages.yesNoAnswers = {c.answer};
    const QString jk = db().scalar("select max(JKDH00) from BM_JKB000").toString();
    QPointer<QWidget> w(CreateRegisteredForm("TfrmZYSF_SFY000_Cir000"));
    auto* f = qobject_cast<TfrmZYSF_SFY000_Cir000*>(w.data());
    ASSERT_NE(f, nullptr);
    // The mode is set after creation, through the registry, as a separate step from opening the
    // form.
    ASSERT_TRUE(SetFormMode("TfrmZYSF_SFY000_Cir000", f, c.mode));
    if (c.caption) f->BtnExit->setText(c.caption);
    f->edSFY000->setText("王收费");
    f->edFromDate->setDate(QDate(2026, 12, 14));
    f->edToDate->setDate(QDate(2026, 12, 14));
    f->BtnQueryClick();
    f->BtnExitClick();
    QStringList said;
    // The hand-in number is not known when the table is written, so it is filled in here, and only
    // where a text has the placeholder.
    for (const QString& s : c.said) said << (s.contains("%1") ? s.arg(jk) : s);
    EXPECT_EQ(messages.texts(), said);
    EXPECT_EQ(count("BM_JKB000 where JKDH00 <> 4000"), c.handInsLeft);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Only the query mode closes the form. In cancel mode it stays open and is deleted by the next
    // line, which does nothing when the pointer is already null.
    EXPECT_EQ(w.isNull(), QString(c.mode) == "0");  // closed in query mode
    delete w.data();
  }
}

TEST_P(HandInRegistrationTest, StatisticsSumEachAccountingLinePerCashierOfTheWindow) {
  ASSERT_TRUE(reg(db(), kKey, "000010", "10:00:00").succeeded());
  ASSERT_TRUE(reg(db(), kKey, "000011", "17:30:00").succeeded());
  db().exec("insert into BM_YGBM00 (YGBH00, XKH000, XM0000, ZWXM00, BMBH00, CZBZ00) "
            "values (1003, '1003', '李收费', '李收费', 101, '1')");
  db().exec("insert into BM_JKB000 (JKDH00, JKRQ00, JKSJ00, SFY000, SFYXM0, MZBZ00) "
            "values (6002, '20261214', '12:00:00', 1003, '李收费', 1)");
  db().exec("insert into BM_JKKJMX (JKDH00, XMXH00, XMBH00, XMMC00, XMJE00, BZ0000) "
            "values (6002, 1, '01', '预交金收入', 50, '1')");
  // Marked '0', unlike the line above, so the statistics must leave it out; the check for code 80
  // below expects no row.
  db().exec("insert into BM_JKKJMX (JKDH00, XMXH00, XMBH00, XMMC00, XMJE00, BZ0000) "
            "values (6002, 80, '80', '今日上缴金额', 50, '0')");  // not a sheet line
  db().exec("commit");
  // The cashier "0" stands for all of them; any other value limits the statistics to one. The
  // period refers to the time of the hand-in, not of its payments.
  const auto run = [&](const QString& cashier, const QString& to = "23:59:59") {
    StoredProc p(db(), "SP_ZY_SFJKQR_TJ0000");
    p.set("AS_KSRQ00", "20261214").set("AS_KSSJ00", "00:00:00").set("AS_JSRQ00", "20261214");
    p.set("AS_JSSJ00", to).set("AS_SFY000", cashier).set("AS_YYID00", "0");
    p.exec();
    return p;
  };
  // The accounting code is stored as a number in DJH000, so "01" is looked up as 1. The columns
  // GHKS01 and GHKS02 follow the order of the cashier titles, and "-" marks a cashier who has no
  // such line.
  const auto cells = [&](const StoredProc& p, const char* code) {
    QSqlQuery q = db().select("select GHRQ00, XMHJ00, GHKS01, GHKS02 from BM_GHKSTJ where ID0000 = :id and DJH000 = :c",
                              {{":id", p.get("AD_ID0000")}, {":c", QString(code).toLongLong()}});
    if (!q.next()) return QString("none");
    return QString("%1 %2 %3 %4").arg(q.value(0).toString(), Money::fromVariant(q.value(1)).toString(),
                                      Money::fromVariant(q.value(2)).toString(),
                                      q.value(3).isNull() ? QString("-") : Money::fromVariant(q.value(3)).toString());
  };
  const auto titles = [&](const StoredProc& p) {
    QStringList out;
    QSqlQuery q = db().select("select BH0000, GHKSMC from BM_GHKSTJ_KSDY00 where ID0000 = :id order by BH0000",
                              {{":id", p.get("AD_ID0000")}});
    while (q.next()) out << q.value(0).toString() + " " + q.value(1).toString();
    return out;
  };
  const StoredProc all = run("0");
  ASSERT_TRUE(all.succeeded()) << all.userMessage().toStdString();
  EXPECT_EQ(titles(all), (QStringList{"01 王收费", "02 李收费"}));
  // 王收费's 10:00 hand-in took the 100 voided later, his 17:30 one its void.
  EXPECT_EQ(cells(all, "01"), "预交金收入 1050.00 1000.00 50.00");
  EXPECT_EQ(cells(all, "24"), "应缴金额 1260.25 1260.25 -");
  EXPECT_EQ(cells(all, "80"), "none");
  EXPECT_EQ(all.text("AS_KSSJSJ"), "2026-12-14 00:00:00 至 2026-12-14 23:59:59");
  const StoredProc one = run("1001", "11:00:00");
  EXPECT_EQ(titles(one), QStringList{"01 王收费"});
  // By 11:00 only the 10:00 hand-in exists, with 600 + 400 + 100. The -100 that belongs to the
  // second hand-in is outside the period.
  EXPECT_EQ(cells(one, "01"), "预交金收入 1100.00 1100.00 -");
  EXPECT_EQ(cells(one, "02"), "住院票据金额 0.00 0.00 -");
  StoredProc bad(db(), "SP_ZY_SFJKQR_TJ0000");
  bad.set("AS_KSRQ00", "2026-12-14").set("AS_KSSJ00", "00:00:00").set("AS_JSRQ00", "20261214");
  bad.set("AS_JSSJ00", "23:59:59").set("AS_SFY000", "0");
  bad.exec();
  EXPECT_EQ(bad.userMessage(), "统计时间不正确!");
  // The procedure leaves its batch rows in the open transaction; rolling back removes them.
  db().exec("rollback");
}

TEST_P(HandInRegistrationFormTest, TheStatementShowsTheOperatorsOwnLinesAndLeavesNoBatchBehind) {
  ASSERT_TRUE(reg(db(), kKey, "000010", "17:30:00").succeeded());
  // A hand-in of operator 0 in the same period. Its 5000 must not appear once the session belongs
  // to cashier 1001.
  db().exec("insert into BM_JKB000 (JKDH00, JKRQ00, JKSJ00, SFY000, SFYXM0, MZBZ00) "
            "values (6002, '20261214', '12:00:00', 0, '系统管理员', 1)");
  db().exec("insert into BM_JKKJMX (JKDH00, XMXH00, XMBH00, XMMC00, XMJE00, BZ0000) "
            "values (6002, 1, '01', '预交金收入', 5000, '1')");
  db().exec("commit");
  Session().OperatorId = 1001;
  TfrmZYSF_BRJKQR_cx0000 f;
  f.setAttribute(Qt::WA_DeleteOnClose, false);
  f.DateTimePicker1->setDate(QDate(2026, 12, 14));
  f.DateTimePicker2->setDate(QDate(2026, 12, 14));
  EXPECT_FALSE(f.BtnPrint->isEnabled());
  EXPECT_FALSE(f.BtnSpecial->isEnabled());
  f.BtnTJClick();
  EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join("|").toStdString();
  EXPECT_TRUE(f.BtnPrint->isEnabled());
  EXPECT_TRUE(f.BtnSpecial->isEnabled());
  QStringList titles;
  for (int c = 0; c < f.DBGrid3->columnCount(); ++c) titles << f.DBGrid3->horizontalHeaderItem(c)->text();
  EXPECT_EQ(titles, (QStringList{"DJH000", "项目名称", "合计", "王收费"}));
  ASSERT_EQ(f.DBGrid3->rowCount(), 46);
  EXPECT_EQ(f.DBGrid3->item(0, 1)->text(), "预交金收入");
  EXPECT_EQ(f.DBGrid3->item(0, 3)->text(), "1,000.00");
  // The row is found by its name because its position depends on the order of the 46 lines; -1
  // stops the test at the assertion below.
  const int cash = [&] {
    for (int r = 0; r < f.DBGrid3->rowCount(); ++r)
      if (f.DBGrid3->item(r, 1)->text() == "应缴金额") return r;
    return -1;
  }();
  ASSERT_GE(cash, 0);
  EXPECT_EQ(f.DBGrid3->item(cash, 2)->text(), "1,260.25");
  EXPECT_EQ(f.DBGrid3->item(1, 3)->text(), "1,100.00");  // 收预交金
  EXPECT_EQ(f.period(), "2026-12-14 00:00:00 至 2026-12-14 23:59:59");
  // Its two prints: the list on the generic report, the grid printer.
  Session().HospitalShortName = "市一院";
  Session().OperatorName = "王收费";
  f.BtnPrintClick();
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists[0].title, "市一院收费员缴款报表");
  EXPECT_EQ(lists[0].rows, 46);
  // The statement has no totals or cashier line, but the labels are still passed, as empty texts,
  // so that the generic report does not keep any content of its own there.
  EXPECT_EQ(lists[0].labels, (QStringList{"qrlbHJJE00_L=", "qrlbHJJE00_V=", "lblSFY=",
                                          "lblYY=缴款时间:2026-12-14 00:00:00 至 2026-12-14 23:59:59"}));
  QStringList grid;
  HandInPrinters().printGrid = [&grid](QTableView* g, const QString& title, const QString& subtitle,
                                       const QString& footer) {
    grid = {QString::number(g->model()->rowCount()), title, subtitle, footer};
  };
  f.BtnSpecialClick();
  EXPECT_EQ(grid, (QStringList{"46", "市一院收费员缴款报表", "缴款时间:2026-12-14 00:00:00 至 2026-12-14 23:59:59",
                               "审核人:_________    制表人: 王收费   制表时间:" +
                                   QDate::currentDate().toString("yyyy-MM-dd")}));
  // Both batch tables are empty although the grid and the prints were filled from them, so the
  // form keeps its own copy of the figures.
  EXPECT_EQ(count("BM_GHKSTJ"), 0);
  EXPECT_EQ(count("BM_GHKSTJ_KSDY00"), 0);
  // An amount below one is shown without a leading zero, and the sign stands before the grouped
  // digits.
  EXPECT_EQ(GroupedAmount(QVariant("0")), ".00");
  EXPECT_EQ(GroupedAmount(QVariant("-1234567.5")), "-1,234,567.50");
}

HIS_INSTANTIATE_DB_TEST(HandInRegistrationTest);
// TEST_P cases belong to the fixture they name, so this derived fixture needs its own line and
// does not run the cases of its base class again.
HIS_INSTANTIATE_DB_TEST(HandInRegistrationFormTest);

}  // namespace
