// An insured charge settled at once: the request the insurer's client
// program gets, and what the save does with its reply (or without one).
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "charges/charge_entry_form.h"
#include "charges/charge_request_service.h"
#include "core/session/session_state.h"
#include "testing/insurance_sim_process.h"
#include "testing/test_paths.h"
#include "charges/tests/charge_test_support.h"
#include "testing/db_fixture.h"

namespace his::charges {
namespace {

using testing::MoneyAt;
using testing::SeedPrescription;
using testing::SeedStay;
using testing::StaySpec;

// Builds a row that goes into the insurer's request. The quantity is 1, so one figure serves as
// price and amount. Fields such as the self-paid ratio are left at their defaults, which the
// request tests do not look at.
ChargeRow InsuredRow(const QString& name, const QString& invoiceName, const QString& covered, const QString& amount) {
  ChargeRow r;
  r.itemId = QStringLiteral("1");
  r.itemName = name;
  r.ybItemCode = QStringLiteral("YB-1");
  r.ybInvoiceName = invoiceName;
  r.ybCovered = covered;
  r.invoiceCode = QStringLiteral("01");
  r.medicalRelevant = QStringLiteral("Y");
  r.price = amount;
  r.quantity = QStringLiteral("1");
  r.amount = amount;
  r.deptName = QStringLiteral("内科");
  r.doctorName = QStringLiteral("李明");
  return r;
}

// A bed day of 100.00 the cashier typed, wholly self-paid, of the demo
// department and doctor.
ChargeRow TypedBedRow() {
  ChargeRow r = InsuredRow(QStringLiteral("普通床位费"), "床位费", "Y", "100.00");
  r.registered = QStringLiteral("1");
  // Ratio 1 with no reduction puts the whole 100.00 on the patient, which is the figure the
  // settlement tests start from before any insurer's split.
  r.selfRatio = QStringLiteral("1");
  r.reductionRatio = QStringLiteral("0");
  r.deptNo = QStringLiteral("201");
  r.doctorNo = QStringLiteral("3001");
  return r;
}

// Needs no detail rows: the lines under test stand at the head of the request, so an empty list is
// enough.
TEST(ChargeRequestLines, TheCardOrIdLinesFollowThePatientAndTheSwitches) {
  struct Case {
    const char* name;
    bool ordinary;
    const char* sendsCard;
    const char* cslxSwitch;
    const char* cslx;
    QStringList expected;  // the lines after "request=TRUE" up to "zylsh0="
  };
  // The ordinary patient is identified by card, the rural one by insured id. Sending the card adds
  // the card number, the name and the settlement number around the id, in that order. A cslx00
  // line appears in the two cases whose switch is "YN".
  const Case cases[] = {
      {"ordinary", true, "N", "N", "", {"cardno=C1"}},
      {"rural", false, "N", "N", "", {"id0000=I1"}},
      {"rural sending the card", false, "Y", "N", "", {"cardno=C1", "id0000=I1", "yy_xming0=张三", "yy_djlsh0=77"}},
      {"rural asked to settle now", false, "N", "YN", "S", {"id0000=I1", "cslx00=S"}},
      {"rural sending the lines", false, "N", "YN", "M", {"id0000=I1", "cslx00=M"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChargeRequestInput in;
    // The prefix goes straight before the section name, so "sy" turns [zysf] into the [syzysf]
    // expected below.
    in.prefix = QStringLiteral("sy");
    in.ordinary = c.ordinary;
    in.cardNo = QStringLiteral("C1");
    in.insuredId = QStringLiteral("I1");
    in.patientName = QStringLiteral("张三");
    in.settlement = 77;
    in.ruralSendsCard = QString::fromLatin1(c.sendsCard);
    in.ruralCslx = QString::fromLatin1(c.cslxSwitch);
    in.cslx = QString::fromLatin1(c.cslx);
    std::vector<ChargeRow> rows;
    const QStringList lines = BuildChargeRequest(rows, in).file.lines();
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0], "[syzysf]");
    EXPECT_EQ(lines[1], "request=TRUE");
    // The lines between the fixed start and zylsh0= are compared as one list, so an extra line or
    // a changed order fails as well as a missing one. For the ordinary patient zylsh0= stands at
    // index 3 and mid(2, 1) takes the card line.
    const int stay = int(lines.indexOf(QRegularExpression("^zylsh0=.*")));
    EXPECT_EQ(lines.mid(2, stay - 2), c.expected);
  }
}

// One large request checks the counts, the totals per invoice name and the layout of the detail
// lines together. The positions used below depend on the order in which the rows are added here.
TEST(ChargeRequestLines, RowsItemNamesAndInvoiceTotals) {
  const QString sixty(60, QChar(0x836F));  // 60 double-byte characters
  std::vector<ChargeRow> rows = {
      InsuredRow(sixty, "西药费", "Y", "10.00"),
      InsuredRow(QStringLiteral("A") + QString(30, QChar(0x836F)), "西药费", "Y", "5.00"),
      InsuredRow(QStringLiteral("床位"), "床位费", "N", "30.00"),
  };
  // Makes sure the third row starts without a strength, whatever the default is, for the check of
  // the filled-in value at the end.
  rows[2].strength.clear();
  ChargeRow typedOnly = InsuredRow(QStringLiteral("不相关"), "其他", "N", "7.00");
  // A row that is not relevant stays out of the request. Its 7.00 is expected in otherTotal and
  // not in relevantTotal or the row count.
  typedOnly.medicalRelevant = QStringLiteral("N");
  rows.push_back(typedOnly);
  // Sixty invoice names, none dropped.
  for (int i = 0; i < 60; ++i) rows.push_back(InsuredRow(QStringLiteral("项%1").arg(i), QStringLiteral("项目%1").arg(i), "Y", "1.00"));
  ChargeRequestInput in;
  in.printYBInvoice = true;
  const ChargeRequest r = BuildChargeRequest(rows, in);
  const QStringList& l = r.file.lines();
  // Three rows at the start plus the sixty from the loop. Their amounts are 10.00 + 5.00 + 30.00 =
  // 45.00 and 60 times 1.00, together 105.00.
  EXPECT_EQ(r.relevantRows, 63);
  EXPECT_EQ(r.relevantTotal, Money::fromCents(4500 + 6000));
  EXPECT_EQ(r.otherTotal, Money::fromCents(700));
  EXPECT_TRUE(l.contains("cfxms0=63"));
  // The covered section is followed directly by the uncovered one, so the distance between the two
  // headings gives the number of covered totals.
  const int covered = int(l.indexOf("[yb0000]")), uncovered = int(l.indexOf("[fyb000]"));
  ASSERT_GE(covered, 0);
  // Rows with the same invoice name are added up: 10.00 and 5.00 become one line of 15.00.
  EXPECT_EQ(l[covered + 1], "西药费=15.00");
  // One line for 西药费 and sixty for the names from the loop.
  EXPECT_EQ(uncovered - covered - 1, 61);
  EXPECT_EQ(l[uncovered + 1], "床位费=30.00");
  // The names cut to 50 bytes of the code page, never inside a character.
  const int detail = int(l.indexOf("[zysfmx]"));
  // A row takes ten lines after the heading, with the item name on the fourth and the strength on
  // the fifth. Sixty characters are 120 bytes, and 25 of them fill the 50 exactly.
  EXPECT_EQ(l[detail + 4], QString(25, QChar(0x836F)));
  // One byte for the A and 48 for 24 characters make 49. A 25th character would end at byte 51, so
  // the name stops one byte short of the limit.
  EXPECT_EQ(l[detail + 10 + 4], QStringLiteral("A") + QString(24, QChar(0x836F)));
  // A blank 规格 is sent, and kept, as "次".
  EXPECT_EQ(l[detail + 20 + 5], "次");
  EXPECT_EQ(rows[2].strength, "次");
  EXPECT_EQ(l.mid(l.size() - 2), (QStringList{"[sfdyfp]", "fpsfdy=N"}));
}

// Adds to the database fixture a ready-made insured save. The tests supply the exchange callback
// themselves, because that is where the insurer's answer, or its absence, comes in.
class InsuredSettleTest : public his::testing::DbTest {
 protected:
  // Takes the rows by value and moves them on, so a test can reuse its own row for the next
  // request.
  SaveRequest InsuredRequest(const StaySpec& s, std::vector<ChargeRow> rows) {
    SaveRequest r = testing::StayRequest(s, std::move(rows));
    r.categoryName = QStringLiteral("无账户");
    r.insured = true;
    r.insuranceCategory = QStringLiteral("01");
    testing::ReadyToSave(db(), r);
    // The save calls this with its settlement number, which has to be part of the request, so the
    // file cannot be prepared beforehand. The file and the relevant total go back through the
    // references. The callback captures nothing and its row parameter is the save's own list, so
    // values filled in while building reach the save.
    r.buildRequest = [](std::vector<ChargeRow>& rows, qint64 settlement, insurance::YBRequestFile& file, Money& relevant) {
      ChargeRequestInput in;
      in.settlement = settlement;
      const ChargeRequest request = BuildChargeRequest(rows, in);
      file = request.file;
      relevant = request.relevantTotal;
    };
    return r;
  }
};

// The cases run one after another on the same stay and prescription. A saved case changes the
// data, so the prescription is put back at the end of it, and row counts are compared with those
// taken just before the case.
TEST_P(InsuredSettleTest, TheReplyIsBookedOrItsAbsenceLeavesNothing) {
  StaySpec s;
  s.account = 0;
  s.insurance = QStringLiteral("01");
  s.insuranceStayNo = QStringLiteral("YB2601");
  SeedStay(db(), s);
  SeedPrescription(db(), "9601", s.stay, {Money::fromCents(420)});
  const ChargeRow typed = TypedBedRow();
  // The prescription row carries its document number but no amount: the 4.20 comes from the
  // prescription seeded above.
  ChargeRow rx;
  rx.docNo = QStringLiteral("9601");
  rx.kind = QStringLiteral("0");
  rx.itemName = QStringLiteral("氯化钠注射液");
  rx.deptName = QStringLiteral("内科");
  rx.doctorName = QStringLiteral("李明");
  insurance::YBExchangeValues reply;
  reply.YBReplySuccess = QStringLiteral("TRUE");
  reply.YBReplyDjlsh = QStringLiteral(" YB0001 ");
  // The insurer's split adds up to the whole charge: 60.00 + 20.00 + 24.20 = 104.20, the bed day
  // of 100.00 and the prescription of 4.20.
  reply.YBReplyJjzfe = Money::fromCents(6000);
  reply.YBReplyZhzfe = Money::fromCents(2000);
  reply.YBReplyGrzfe = Money::fromCents(2420);
  struct Case {
    const char* name;
    bool relevant;    // a row goes into the request
    bool answered;    // the wait ended with OK
    SaveStatus status;
    bool waited;
    Money cashDue;
    const char* registration;
  };
  // Without a relevant row the patient owes the full 104.20; with the reply booked, only the 24.20
  // left by the split.
  const Case cases[] = {
      {"no relevant row: no wait, the self-paid total", false, true, SaveStatus::Saved, false, Money::fromCents(10420), "0"},
      {"cancelled wait: nothing stays", true, false, SaveStatus::ExchangeCancelled, true, Money(), nullptr},
      {"the reply booked", true, true, SaveStatus::Saved, true, Money::fromCents(2420), "YB0001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Read anew for each case, because an earlier saved case leaves its settlement and documents
    // in the tables.
    const int settlements = db().scalar("select count(*) from ZY_JZB000").toInt();
    const int documents = db().scalar("select count(*) from ZY_BRFY00").toInt();
    ChargeRow row = typed;
    if (!c.relevant) row.medicalRelevant = QStringLiteral("N");
    SaveRequest req = InsuredRequest(s, {row, rx});
    req.specialDiseaseCodes = QStringLiteral("M01;M02");
    int calls = 0;
    bool waited = false;
    QStringList sent;
    // Plays the insurer's side and records how it was called. An empty optional means that the
    // wait ended without an answer, which the save must treat as a reason to undo its work.
    req.exchange = [&](const insurance::YBRequestFile& file, bool, bool wait) -> std::optional<insurance::YBExchangeValues> {
      ++calls;
      waited = wait;
      sent = file.lines();
      if (!c.answered) return std::nullopt;
      // The first case gets this reply too, although the save did not ask to wait. Its expected
      // figures show that the split is then ignored.
      return reply;
    };
    const SaveResult r = SaveCharges(db(), req);
    EXPECT_EQ(r.status, c.status) << r.message.toStdString() << r.detail.toStdString();
    // The exchange runs once in all three cases, including the one without a relevant row; only
    // the wait flag differs.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(waited, c.waited);
    // Holds for both outcomes: the save has to end its transaction whether it keeps the charge or
    // gives it up.
    EXPECT_FALSE(db().inTransaction());
    EXPECT_TRUE(sent.contains(QStringLiteral("zylsh0=")) || !sent.isEmpty());
    if (c.status != SaveStatus::Saved) {
      EXPECT_EQ(db().scalar("select count(*) from ZY_JZB000").toInt(), settlements);
      EXPECT_EQ(db().scalar("select count(*) from ZY_BRFY00").toInt(), documents);
      // The prescription must still be unclaimed, so that it can be charged at a later attempt.
      // The value '0' relies on the reset after the saved case before.
      EXPECT_EQ(db().scalar("select CFZT00 from YF_ZYCF00 where CFLSH0 = 9601").toString(), "0");
      continue;
    }
    EXPECT_EQ(r.cashDue, c.cashDue);
    QSqlQuery j = db().select("select YBDJH0, ZFJE00, TCJJZF, GRZHZF, TSBZBH from ZY_JZB000 where JZDH00 = :j",
                              {{":j", r.settlement}});
    ASSERT_TRUE(j.next());
    // A settlement without an insurer's reply is stored with registration "0", not with a blank.
    EXPECT_EQ(j.value(0).toString().trimmed(), QString::fromLatin1(c.registration));
    EXPECT_EQ(Money::fromVariant(j.value(1)), c.cashDue);
    EXPECT_EQ(Money::fromVariant(j.value(2)), c.relevant ? Money::fromCents(6000) : Money());
    EXPECT_EQ(Money::fromVariant(j.value(3)), c.relevant ? Money::fromCents(2000) : Money());
    // The codes are passed in for all the cases but are only expected in the settlement when a
    // relevant row went to the insurer.
    EXPECT_EQ(j.value(4).toString().trimmed(), c.relevant ? QStringLiteral("M01;M02") : QString());
    // The cash taken and the paper's cash are the insurer's figure.
    EXPECT_EQ(MoneyAt(db(), "select JFJE00 from ZY_BRJFB0 where DJH000 = :d", {{":d", r.payment}}), c.cashDue);
    EXPECT_EQ(MoneyAt(db(), "select XJJE00 from ZY_PJSYQK where PJH000 = :p", {{":p", r.paper}}), c.cashDue);
    // Each settled case takes the prescription; the next one brings it back.
    db().exec("update YF_ZYCF00 set CFZT00 = '0', DJH000 = null where CFLSH0 = 9601");
    db().commit();
  }
}

// The same save through the insurance client program: the request it takes
// and the split it answers, or its refusal.
TEST_P(InsuredSettleTest, ThroughTheInsuranceClientProgram) {
  his::testing::ensureApplication();
  QTemporaryDir dir;
  const QString yb = dir.path() + "/yb", nh = dir.path() + "/nh";
  QDir().mkpath(yb);
  QDir().mkpath(nh);
  // The session is shared state, so a copy is kept here and put back at the end; otherwise other
  // tests would go on with these temporary directories.
  const SessionState saved = Session();
  Session().YBExchangeDir = yb;
  Session().YBExchangeDirOrig = yb;
  Session().NHExchangeDir = nh;
  // The other directories and the interface kind are emptied so that values already in the session
  // cannot steer the exchange away from the two directories made here.
  Session().BJExchangeDir.clear();
  Session().TLExchangeDir.clear();
  Session().YBInterfaceKind.clear();
  StaySpec s;
  s.account = 0;
  s.insurance = QStringLiteral("01");
  s.insuranceStayNo = QStringLiteral("YB2602");
  SeedStay(db(), s);
  his::testing::InsuranceSimProcess sim{his::testing::InsuranceSimProgram(), dir.path() + "/script.txt"};
  struct Case {
    const char* what;
    const char* answer;
    SaveStatus status;
  };
  const Case cases[] = {
      {"answered", "next ok", SaveStatus::Saved},
      {"refused by the insurer", "next error 卡已挂失", SaveStatus::ExchangeCancelled},
  };
  // The answers are handed over once, in the order of the cases, and used up one per save.
  // Reordering the cases is harmless only because the script is built from the same table.
  QStringList script;
  for (const Case& c : cases) script << QString::fromUtf8(c.answer);
  sim.Start({yb, nh}, script);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int settlements = db().scalar("select count(*) from ZY_JZB000").toInt();
    const ChargeRow row = TypedBedRow();
    SaveRequest req = InsuredRequest(s, {row});
    insurance::YBWaitFailure failure;
    // The save decides whether to wait, and that flag is passed through. The failure is declared
    // inside the loop, so a message from one case cannot show up in the next.
    req.exchange = [&failure](const insurance::YBRequestFile& file, bool, bool wait) {
      return RunChargeExchange(file, false, wait, &failure);
    };
    const SaveResult r = SaveCharges(db(), req);
    EXPECT_EQ(r.status, c.status) << r.message.toStdString() << failure.message.toStdString();
    // Exactly one request is expected in each round, not a list growing over the cases. No prefix
    // was set, so the section name stands alone.
    EXPECT_EQ(sim.Requests(), QStringList{"[zysf]"});
    EXPECT_FALSE(db().inTransaction());
    // A refusal reaches the save as a missing reply and so has the same status as a cancelled
    // wait. The insurer's reason is only found in the failure message.
    if (c.status != SaveStatus::Saved) {
      EXPECT_FALSE(failure.message.isEmpty());
      EXPECT_EQ(db().scalar("select count(*) from ZY_JZB000").toInt(), settlements);
      continue;
    }
    // The client splits the 100.00: 60 % fund, 10 % account, the rest the patient's.
    EXPECT_EQ(r.cashDue, Money::fromCents(3000));
    QSqlQuery j = db().select("select YBDJH0, ZFJE00, TCJJZF, GRZHZF from ZY_JZB000 where JZDH00 = :j", {{":j", r.settlement}});
    ASSERT_TRUE(j.next());
    // The client program chooses the number itself, so the test can only require one that is
    // neither blank nor "0", the value of a settlement without a reply.
    EXPECT_FALSE(j.value(0).toString().trimmed().isEmpty());
    EXPECT_NE(j.value(0).toString().trimmed(), "0");
    EXPECT_EQ(Money::fromVariant(j.value(1)), Money::fromCents(3000));
    EXPECT_EQ(Money::fromVariant(j.value(2)), Money::fromCents(6000));
    EXPECT_EQ(Money::fromVariant(j.value(3)), Money::fromCents(1000));
  }
  sim.Stop();
  Session() = saved;
}

// Only the settlement tests need the database. The ChargeRequestLines tests are plain tests and
// run without this.
HIS_INSTANTIATE_DB_TEST(InsuredSettleTest);

}  // namespace
}  // namespace his::charges
