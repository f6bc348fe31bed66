// Reductions by application on the demo: 韩雪 (0000000183), discharged by
// her ward, applied for 20.00 a day off her bed for two days. Approved from
// the menu's dialog (a line of the bed's reduction item, 40.00, mark '3'),
// undone while unsettled and refused once settled; an application whose
// invoice item has no unsettled charges offers nothing to reduce, days are
// cut to what the charges still carry, voided ones offer neither button;
// two desks on one application: one lands, the other is refused.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <thread>

#include "charges/list_grid.h"
#include "charges/reduction_applications_form.h"
#include "charges/reduction_applications_service.h"
#include "charges/tests/list_grid_support.h"
#include "core/db/stored_proc.h"
#include "core/session/session_state.h"
#include "schema/schema.h"
#include "testing/dialog_answerer.h"
#include "testing/workstations.h"

namespace his::charges {
namespace {

using testing::ChargeListTest;
using testing::GridColumn;

constexpr qint64 kStay = 583;
constexpr qint64 kPatient = 90083;
// The reduction is booked on an item of its own, so tests can sum it apart from the bed charge it
// lowers.
constexpr qint64 kBedReduction = 9999999901LL;

// Every test works on one stay of one patient, with the same rows read back through SQL after each
// call. The helpers build requests from those rows, so a test states only what it changes.
class ReductionApplicationsTest : public ChargeListTest {
 protected:
  void SetUp() override {
    ChargeListTest::SetUp();
    // A skip or fatal failure inside the base SetUp only returns from that function, so it has to
    // be checked here before the database is seeded.
    if (IsSkipped() || HasFatalFailure()) return;
    schema::seedSettlementStays(db());
    schema::seedReductionsDemo(db());
    Session().OperatorName = QStringLiteral("王收费");
    // Read before any test calls Apply(), so this is the application the demo seeded and not one a
    // test added.
    application_ = db().scalar("select SQID00 from ZY_FYJMSQ where ZYID00 = :z", {{":z", kStay}}).toLongLong();
  }
  Money At(const QString& sql, const Binds& binds = {}) { return Money::fromVariant(db().scalar(sql, binds)); }
  // Trimmed so that a padded character column still compares equal to a one-character state.
  QString State(qint64 id) {
    return db().scalar("select SQZT00 from ZY_FYJMSQ where SQID00 = :id", {{":id", id}}).toString().trimmed();
  }
  // Adds an application for the stay and returns its id. State "0" is waiting, "1" approved, "2"
  // voided. The daily amount is passed as text, so no binary floating point comes between the test
  // and the column. The commit leaves no open insert behind when the service is called next.
  qint64 Apply(int invoiceItem, const char* daily, int days, const char* state = "0") {
    const qint64 id = db().nextVal("SQ_ZY_FYJMSQ_SQID00");
    db().exec("insert into ZY_FYJMSQ (SQID00, ZYID00, BRID00, FPXMID, JMJE00, JMTS00, JMYY00, SQZT00, SQRQ00) "
              "values (:id, :z, :br, :f, :je, :ts, 'x', :zt, SERVER_DATE())",
              {{":id", id}, {":z", kStay}, {":br", kPatient}, {":f", invoiceItem}, {":je", daily}, {":ts", days},
               {":zt", state}});
    db().commit();
    return id;
  }
  // Takes the document and the reduced amount from the row as it stands now, the way a desk would
  // have loaded them. Call it again after each approval or undo; a request kept from earlier
  // carries the old values.
  ApplicationRequest Request(qint64 id) {
    ApplicationRequest r;
    r.application = id;
    r.stay = kStay;
    r.patient = kPatient;
    r.document = db().scalar("select coalesce(DJH000, 0) from ZY_FYJMSQ where SQID00 = :id", {{":id", id}}).toLongLong();
    r.reduced = At("select SJJMJE from ZY_FYJMSQ where SQID00 = :id", {{":id", id}});
    r.operatorId = 1001;
    r.operatorName = QStringLiteral("王收费");
    r.operatorDept = 101;
    return r;
  }
  // Each document equals its lines; YKZYE0 the balance less what is unsettled.
  void ExpectBooksAgree() {
    // Compares HJJE00 and ZFJE00 of each document of the stay, settled or not, with the sums over
    // its own lines.
    QSqlQuery q = db().select("select b.HJJE00, (select sum(HJJE00) from ZY_FYMX00 a where a.DJH000 = b.DJH000), "
                              "b.ZFJE00, (select sum(ZFJE00) from ZY_FYMX00 a where a.DJH000 = b.DJH000) "
                              "from ZY_BRFY00 b where b.ZYID00 = :z",
                              {{":z", kStay}});
    while (q.next()) {
      EXPECT_EQ(Money::fromVariant(q.value(0)), Money::fromVariant(q.value(1)));
      EXPECT_EQ(Money::fromVariant(q.value(2)), Money::fromVariant(q.value(3)));
    }
    // Only documents with JZDH00 = 0 count as unsettled here. With a balance of 200.00 and 50.00
    // unsettled, YKZYE0 has to be 150.00.
    EXPECT_EQ(At("select YKZYE0 from ZY_BRZHXX where BRID00 = :b and JFLBID = 2", {{":b", kPatient}}),
              At("select ZYE000 from ZY_BRZHXX where BRID00 = :b and JFLBID = 2", {{":b", kPatient}}) -
                  At("select coalesce(sum(ZFJE00), 0) from ZY_BRFY00 where ZYID00 = :z and JZDH00 = 0", {{":z", kStay}}));
  }
  qint64 application_ = 0;
};

TEST_P(ReductionApplicationsTest, AWaitingApplicationIsApprovedFromTheMenu) {
  std::unique_ptr<TfrmMain> main;
  ::his::testing::DialogAnswerer answers;
  QStringList listed;
  // Runs while the dialog is open inside the menu call below. What it lists is copied out, because
  // the form is not used after it closes.
  answers.answer({[&](QDialog* d) {
    auto* f = static_cast<TfrmZYSF_FYJMSQSP*>(d);
    listed = GridColumn(f->DBGrid1, "ZYH000");
    EXPECT_TRUE(f->btnApprove->isEnabled());
    EXPECT_FALSE(f->btnUndo->isEnabled());
    // The answer has to be queued before the approval, which asks for confirmation.
    messages.yesNoAnswers.push_back(true);
    f->ApproveApplication();
    EXPECT_EQ(ListRowCount(f->DBGrid1), 0);  // nothing waits any more
    // Closes the dialog so that the menu call can return.
    f->reject();
  }});
  testing::OpenFromMenu<QWidget>(main, messages, "Action_FY_JMSQSP");
  answers.stop();
  EXPECT_EQ(listed, QStringList{"0000000183"});
  EXPECT_TRUE(messages.sawText("费用减免成功！")) << messages.texts().join("|").toStdString();
  EXPECT_EQ(State(application_), "1");
  EXPECT_EQ(db().scalar("select SJJMTS from ZY_FYJMSQ where SQID00 = :id", {{":id", application_}}).toInt(), 2);
  // Two days at 20.00 come to 40.00, recorded as a positive amount on the application; the charge
  // line below carries it as -40.00.
  EXPECT_EQ(At("select SJJMJE from ZY_FYJMSQ where SQID00 = :id", {{":id", application_}}).toString(2), "40.00");
  EXPECT_EQ(At("select sum(HJJE00) from ZY_FYMX00 where ZYID00 = :z and XMBH00 = :x and JMBZ00 = '3'",
               {{":z", kStay}, {":x", kBedReduction}})
                .toString(2),
            "-40.00");
  // The application's DJH000 leads to the document that was written for it, and that document
  // holds just the one line.
  EXPECT_EQ(db().scalar("select count(*) from ZY_FYMX00 a join ZY_FYJMSQ q on q.DJH000 = a.DJH000 "
                        "where q.SQID00 = :id",
                        {{":id", application_}})
                .toInt(),
            1);
  ExpectBooksAgree();
}

TEST_P(ReductionApplicationsTest, ApprovalsTakeWholeDaysWithinTheUnsettledCharges) {
  struct Case {
    const char* what;
    int invoiceItem;
    const char* daily;
    int days;
    const char* message;  // empty: recorded
    int daysTaken;
    const char* amount;
  };
  // The bed comes to 90.00; the nursing (invoice item 7) to 60.00; nothing
  // of laboratory tests (4).
  const Case cases[] = {
      {"two days of the bed", 1, "20", 2, "", 2, "40.00"},
      {"the bed's remaining 50.00 carries one day of 35", 1, "35", 3, "", 1, "35.00"},
      {"15.00 left carries no day of 20", 1, "20", 1, "对不起,没有可减免的费用明细!", 0, "0.00"},
      {"no laboratory charges", 4, "10", 1, "对不起,没有可减免的费用明细!", 0, "0.00"},
      {"nursing, exactly all of it", 7, "20", 3, "", 3, "60.00"},
  };
  // The cases share one stay and build on each other, so their order matters. The bed goes from
  // 90.00 to 50.00 after the first case; 35 fits once into 50.00, not three times, which leaves
  // 15.00; that is less than one day of 20. Nursing is untouched until the last case, where 3 x 20
  // uses up exactly 60.00.
  for (const Case& c : cases) {
    const qint64 id = Apply(c.invoiceItem, c.daily, c.days);
    const ReductionRefusal r = ApproveReductionApplication(db(), Request(id));
    EXPECT_EQ(r.message, QString::fromUtf8(c.message)) << c.what;
    // A refused application stays waiting, with no days and no amount recorded.
    EXPECT_EQ(State(id), *c.message ? "0" : "1") << c.what;
    EXPECT_EQ(db().scalar("select SJJMTS from ZY_FYJMSQ where SQID00 = :id", {{":id", id}}).toInt(), c.daysTaken);
    EXPECT_EQ(At("select SJJMJE from ZY_FYJMSQ where SQID00 = :id", {{":id", id}}).toString(2), c.amount) << c.what;
  }
  // Approved already: not again.
  const ReductionRefusal again = ApproveReductionApplication(db(), Request(
      db().scalar("select min(SQID00) from ZY_FYJMSQ where SQZT00 = '1' and ZYID00 = :z", {{":z", kStay}}).toLongLong()));
  // The lowest approved id is the first case's application, and its request is freshly read, so
  // the state alone causes the refusal.
  EXPECT_TRUE(again.message.contains("已审核")) << again.message.toStdString();
  ExpectBooksAgree();
}

TEST_P(ReductionApplicationsTest, AnApprovalIsUndoneWhileUnsettledOnly) {
  ASSERT_FALSE(ApproveReductionApplication(db(), Request(application_)).refused());
  // The amount the desk read must still be the application's.
  ApplicationRequest stale = Request(application_);
  // The approval recorded 40.00, so a request saying 30.00 no longer matches the row.
  stale.reduced = Money::fromCents(3000);
  EXPECT_TRUE(UndoReductionApplication(db(), stale).refused());
  ASSERT_FALSE(UndoReductionApplication(db(), Request(application_)).refused());
  EXPECT_EQ(State(application_), "0");
  // The mark is left out of the filter, so the sum is zero whether the reduction line is removed
  // or offset; coalesce covers the case of no lines at all.
  EXPECT_EQ(At("select coalesce(sum(HJJE00), 0) from ZY_FYMX00 where ZYID00 = :z and XMBH00 = :x",
               {{":z", kStay}, {":x", kBedReduction}})
                .toString(2),
            "0.00");
  ExpectBooksAgree();

  // Approved again and settled: the dialog refuses before asking.
  ASSERT_FALSE(ApproveReductionApplication(db(), Request(application_)).refused());
  // Any JZDH00 other than 0 makes the document settled. Only the document is changed, not the
  // account, so ExpectBooksAgree() is not called after this point.
  db().exec("update ZY_BRFY00 set JZDH00 = 99 where DJH000 = (select DJH000 from ZY_FYJMSQ where SQID00 = :id)",
            {{":id", application_}});
  db().commit();
  EXPECT_EQ(UndoReductionApplication(db(), Request(application_)).message, "减免金额已经结算,不能撤销!");
  TfrmZYSF_FYJMSQSP f;
  f.show();
  f.ExpComZT->setCurrentIndex(1);  // 已审核
  f.QueryApplications();
  ASSERT_EQ(ListRowCount(f.DBGrid1), 1);
  EXPECT_EQ(f.RowColour(0), QColor(0, 106, 106));
  // The button follows the approved state alone; the settlement is found when it is pressed.
  EXPECT_TRUE(f.btnUndo->isEnabled());
  messages.clear();
  f.UndoApplication();
  // Comparing the whole list of messages also shows that no confirmation was asked.
  EXPECT_EQ(messages.texts(), QStringList{"减免金额已经结算,不能撤销!"});
  EXPECT_EQ(State(application_), "1");
}

TEST_P(ReductionApplicationsTest, TheListFiltersAndVoidedOnesOfferNothing) {
  const qint64 voided = Apply(1, "10", 1, "2");
  TfrmZYSF_FYJMSQSP f;
  // Typed before show(), because the list is counted as soon as the form opens.
  f.edZYH000->setText("00000001");  // a prefix
  f.show();
  EXPECT_EQ(ListRowCount(f.DBGrid1), 1);  // opens on the waiting ones
  f.ExpComZT->setCurrentIndex(3);         // 全部
  f.QueryApplications();
  EXPECT_EQ(ListRowCount(f.DBGrid1), 2);
  f.ExpComZT->setCurrentIndex(2);  // 已作废
  f.QueryApplications();
  ASSERT_EQ(ListRowCount(f.DBGrid1), 1);
  EXPECT_EQ(ListValueAt(f.DBGrid1, 0, "SQID00").toLongLong(), voided);
  EXPECT_FALSE(f.btnApprove->isEnabled());
  EXPECT_FALSE(f.btnUndo->isEnabled());
  EXPECT_EQ(f.RowColour(0), QColor(Qt::darkMagenta));
  f.ApproveApplication();  // nothing happens
  EXPECT_EQ(State(voided), "2");
  // A typed % stays a wildcard; the ward by its name; the card's patient.
  struct Case {
    QString ward, prefix;
    qint64 patient;
    int rows;
  };
  // Both applications belong to the same stay, so a filter finds either 2 rows or none. An empty
  // ward, 所有病区, an empty prefix and patient 0 each leave that condition out.
  const Case cases[] = {{"所有病区", "%183", 0, 2}, {"外科病区", "", 0, 2}, {"内科病区", "", 0, 0},
                        {"", "", kPatient, 2},        {"", "", 90020, 0}};
  for (const Case& c : cases) {
    ApplicationFilter filter;
    filter.ward = c.ward;
    filter.stayPrefix = c.prefix;
    filter.patient = c.patient;
    // "-1" takes applications of every state, so the voided one counts too.
    filter.state = "-1";
    EXPECT_EQ(ReductionApplications(db(), filter).rowCount(), c.rows) << c.ward.toStdString() << c.prefix.toStdString();
  }
  EXPECT_EQ(PatientOfCard(db(), "P0183").value_or(0), kPatient);
  EXPECT_FALSE(PatientOfCard(db(), "P9999"));
}

TEST_P(ReductionApplicationsTest, TwoDesksOnOneApplicationLandOnce) {
  if (engine() != Engine::PostgreSQL) GTEST_SKIP() << "two workstations need the server";
  // Read while the application still waits, so the second desk acts on what it saw before the
  // first approval.
  const ApplicationRequest request = Request(application_);
  StoredProc p(db(), "SP_ZY_BRFYJMSP_LN");
  p.set("AD_BRID00", kPatient).set("AD_ZYID00", kStay).set("AD_JMJE00", 0).set("AD_JMCZY0", 1001);
  // With AS_COMMIT "N" the procedure leaves the transaction open, and its locks hold the second
  // desk until the commit below.
  p.set("AS_JMCZXM", "王收费").set("AD_CZYKS0", 101).set("AD_SQID00", application_).set("AS_COMMIT", "N");
  p.exec();
  ASSERT_TRUE(p.succeeded()) << p.userMessage().toStdString();
  ReductionRefusal second;
  // The second desk works on a connection of its own. It writes its result from the thread, so the
  // result is read only after join().
  std::thread desk([&] {
    ::his::testing::OnWorkstation(db().settings(), "desk2", [&](Database& conn) {
      second = ApproveReductionApplication(conn, request);
    });
  });
  // EXPECT and not ASSERT: an early return here would skip the commit and destroy a thread not yet
  // joined, which ends the whole process.
  EXPECT_TRUE(::his::testing::OneWorkstationWaitsOnALock(db().settings(), db().sessionId(), 10000));
  db().commit();
  desk.join();
  EXPECT_TRUE(second.message.contains("已审核")) << second.message.toStdString();
  EXPECT_EQ(db().scalar("select count(*) from ZY_FYMX00 where ZYID00 = :z and JMBZ00 = '3'", {{":z", kStay}}).toInt(), 1);
  ExpectBooksAgree();
}

HIS_INSTANTIATE_DB_TEST(ReductionApplicationsTest);

}  // namespace
}  // namespace his::charges
