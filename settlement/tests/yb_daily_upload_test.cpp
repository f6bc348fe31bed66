// The regional scheme's upload of a stay's unsent charges before its
// settlement, with the insurance client simulator as a separate process: what
// is uploaded, what is kept, what the engine will find, and every way the
// step fails without keeping anything.
#include <QSqlQuery>
#include <QThread>
#include <gtest/gtest.h>

#include "core/db/stored_proc.h"
#include "insurance/tests/yb_test_support.h"
#include "insurance/yb_rules_service.h"
#include "settlement/tests/settle_test_support.h"
#include "settlement/yb_daily_upload.h"
#include "testing/insurance_sim_process.h"
#include "testing/test_paths.h"

namespace his::settlement {
namespace {

using his::settlement::testing::Document;
using his::settlement::testing::Line;
using his::settlement::testing::SettleStaySpec;

// Runs RQDUploadStep::SendRQDBeforeJS with the real request writer and reply reader, while hooks
// replace the cashier's windows and the reversals. Seed fills the database, the stay and the form;
// Run starts the step, whose request goes to the simulator and whose reply comes back through
// values. A successful step adds a ZY_YBFS00 row, stamps the charges' YBFSDH and registers the
// upload in BM_YBJS00, leaving the last commit to the caller. The hooks append to shown in call
// order, so the tests can check which messages appeared and when. Start must come before a Run
// that sends.
class RQDUploadTest : public insurance::testing::ExchangeFixture {
 protected:
  void SetUp() override {
    ExchangeFixture::SetUp();
    if (IsSkipped()) return;
    ui.errorBox = [this](const QString& t) { shown << "error:" + t; };
    ui.notice = [this](const QString& t) { shown << "notice:" + t; };
    ui.dialog = [this](const QString& c, const QString& m, const QString&) { shown << "dialog:" + c + "|" + m; };
    // The writer works on a copy of stay, so changes it makes there do not reach the next Run. It
    // shares request with the step.
    hooks.writeRequest = [this] {
      auto svc = service();
      YBSettleRequestWriter w(db(), svc, settings, params, ui);
      YBSettleRequestStay st = stay;
      return w.WriteYBSettleRequest("1", "0", st, ctx, request);
    };
    hooks.wait = [this](insurance::YBWaitFailure* held) {
      // The client answers within a few seconds; one that never does ends
      // the wait as a cashier's Cancel would.
      auto svc = service();
      // Polls 100 times with 50 ms between, about five seconds in all, so a simulator that does
      // not answer cannot hang the test.
      for (int i = 0; i < 100; ++i) {
        if (svc.IsYBReplyReady("住院收费_住院收费", "")) {
          svc.ReadYBReplyFile("住院收费_住院收费", "");
          // Both conditions are needed: a reply that reports TRUE but also carries an error text
          // counts as a failure.
          if (values.YBReplySuccess.trimmed() == "TRUE" && values.YBReplyError.trimmed().isEmpty())
            return insurance::YBWaitResult::Ok;
          // Hands the insurer's text to the step, which reports it through showWaitFailure. A
          // timeout leaves held empty, so no wait failure is shown for it.
          held->caption = "医保接口";
          held->message = values.YBReplyError;
          return insurance::YBWaitResult::Cancel;
        }
        QThread::msleep(50);
      }
      return insurance::YBWaitResult::Cancel;
    };
    hooks.ledgerReply = [this](const QString& d) { shown << "ledger:" + d; };
    // Reports success without touching the database, so seeded uploads stay as they were after a
    // Yes.
    hooks.reverseUploads = [this] {
      shown << "reverse all";
      return true;
    };
    // The return value is the insurer's confirmation: 1 for a reversal that went through, 0 for
    // one that was not confirmed.
    hooks.reverseUpload = [this](const QString& d) {
      shown << "reverse:" + d;
      return reverseConfirmed;
    };
    hooks.askYesNo = [this](const QString& text, const QString&) {
      shown << "ask:" + text;
      return answerYes;
    };
    hooks.box = [this](const QString& c, const QString& t) { shown << "box:" + c + "|" + t; };
    hooks.dialog = [this](const QString& c, const QString& m, const QString&) { shown << "dialog:" + c + "|" + m; };
    hooks.showWaitFailure = [this](const insurance::YBWaitFailure& f) { shown << "wait failure:" + f.message; };
    hooks.enableConfirm = [this] { shown << "confirm enabled"; };
    hooks.restorePrinter = [] {};
    sim = std::make_unique<his::testing::InsuranceSimProcess>(his::testing::InsuranceSimProgram(),
                                                              root.path() + "/script.txt");
  }
  void TearDown() override {
    // Ends the simulator before the base fixture is torn down, since it works on that fixture's
    // folders.
    sim.reset();
    ExchangeFixture::TearDown();
  }

  // The stay n with a bed day on the 2nd (document 1), a blood test on the
  // 3rd (document 2) and a baby's meal on the 4th (document 3).
  SettleStaySpec Seed(qint64 n) {
    const SettleStaySpec s = testing::NthStay(n, "U");
    testing::SeedSettleStay(db(), s);
    testing::SeedDocument(db(), s, Document{s.stay * 10 + 1, "20261202", {Line{1, "普通床位费", Money::fromCents(3000), 2, {}}}});
    testing::SeedDocument(db(), s, Document{s.stay * 10 + 2, "20261203", {Line{10, "血常规", Money::fromCents(2000), 1, {}}}});
    // The trailing name makes the baby the owner of this document; the other two have none and
    // count as the mother's.
    testing::SeedDocument(db(), s, Document{s.stay * 10 + 3, "20261204", {Line{31, "伙食费", Money::fromCents(1500), 1, {}}}, "小明"});
    stay = {};
    stay.ZYID00 = s.stay;
    stay.BRID00 = s.patient;
    stay.YBZYH0 = s.insuranceStayNo;
    stay.YBKH00 = "K0001";
    stay.YBID00 = "I0001";
    stay.SFXNH0 = "0";
    stay.inpatientNo = s.inpatientNo;
    // Owner, mode and cutoff return to their defaults here, so a test that changes them must do so
    // after Seed.
    form = {};
    form.BRID00 = s.patient;
    form.ZYID00 = s.stay;
    form.JSMode = "出院结算";
    form.YBKH00 = "K0001";
    form.FBBH00 = "3";
    form.QSDJH0 = s.stay * 10 + 1;
    form.ZZDJH0 = s.stay * 10 + 3;
    // The sum of the three documents: 2 x 3000 + 2000 + 1500 = 9500 fen.
    form.total = Money::fromCents(9500);
    stay.ownerText = form.ownerText;
    return s;
  }

  QString Run(const QString& type = "0") {
    request = {};
    session = {};
    // Applied after the reset above, which would otherwise wipe the prepared values. This is why
    // tests pass a function instead of filling session directly.
    if (sessionSetup) sessionSetup(session);
    RQDUploadStep step(db(), values, session, request, hooks, 1001);
    // Copied again because a test may have changed the form's owner since Seed, and the request
    // writer reads it from stay.
    stay.ownerText = form.ownerText;
    return step.SendRQDBeforeJS(true, type, form, &syzyh);
  }

  // Counts reversed uploads as well, since CXBZ00 is not looked at.
  int Uploads(qint64 stay) {
    return db().scalar("select count(*) from ZY_YBFS00 where ZYID00 = :z", {{":z", stay}}).toInt();
  }
  // Sorted by document number, so entry d - 1 belongs to document d. A stamp of 0 means the charge
  // was not uploaded.
  QStringList Stamps(qint64 stay) {
    QSqlQuery q = db().select("select YBFSDH from ZY_BRFY00 where ZYID00 = :z order by DJH000", {{":z", stay}});
    QStringList l;
    while (q.next()) l << q.value(0).toString();
    return l;
  }
  // Uses the settlement engine's own lookup, so a registration under a wrong owner, patient or
  // document range counts as missing. Owner value -1 is looked up as 全部, other owners by their
  // text.
  bool Pending() {
    insurance::PendingSettleQuery f;
    f.category = "住院结算_住院收费_住院收费";
    f.inpatientFlag = "1";
    f.patientId = form.BRID00;
    f.firstDoc = form.QSDJH0;
    f.lastDoc = form.ZZDJH0;
    f.babyItem = form.ownerValue == "-1" ? QStringLiteral("全部") : form.ownerText;
    return insurance::FindPendingYBSettleRecord(db(), f);
  }
  void Start(const QStringList& script) { sim->Start({ybDir, nhDir}, script); }

  std::unique_ptr<his::testing::InsuranceSimProcess> sim;
  YBSettleRequestParams params;
  YBSettleRequestContext ctx;
  YBSettleRequestUi ui;
  YBSettleRequestStay stay;
  YBSettleRequestState request;
  SettleSessionValues session;
  RQDUploadForm form;
  RQDUploadHooks hooks;
  QStringList shown;
  QString syzyh;
  bool answerYes = false;
  int reverseConfirmed = 1;
  std::function<void(SettleSessionValues&)> sessionSetup;
};

TEST_P(RQDUploadTest, AnUploadIsKeptStampedAndRegisteredForTheEngine) {
  Start({"* ok"});
  const SettleStaySpec s = Seed(1);
  EXPECT_EQ(Run(), kRQDRegistered) << shown.join("\n").toStdString();
  // The step leaves its work open for the settlement to finish, so the test commits in the
  // caller's place.
  db().commit();
  EXPECT_EQ(sim->Requests(), QStringList{"[zysf]"});
  const QString djlsh = session.YBUploadDjlsh;
  EXPECT_TRUE(djlsh.startsWith("JS")) << djlsh.toStdString();
  // Comparing the whole list also proves that no error, question or reversal came up on the way.
  EXPECT_EQ(shown, QStringList{"ledger:" + djlsh});
  EXPECT_EQ(session.YBUploadZylsh, s.insuranceStayNo);
  EXPECT_EQ(Uploads(s.stay), 1);
  EXPECT_EQ(Stamps(s.stay), QStringList(3, djlsh));
  QSqlQuery q = db().select("select QSDJH0, ZZDJH0, CXBZ00, HJJE00 from ZY_YBFS00 where ZYID00 = :z", {{":z", s.stay}});
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toLongLong(), s.stay * 10 + 1);
  EXPECT_EQ(q.value(1).toLongLong(), s.stay * 10 + 3);
  EXPECT_EQ(q.value(2).toString(), "0");
  EXPECT_TRUE(Pending());
  // A fresh upload is registered under the insurer's number. When an earlier upload is taken up
  // again below, YBDJH0 is 0 instead.
  EXPECT_EQ(db().scalar("select YBDJH0 from BM_YBJS00 where BRID00 = :b", {{":b", s.patient}}).toString(), djlsh);
  // The upload range of all valid uploads is the engine's.
  EXPECT_EQ(request.UploadQSDJH0, s.stay * 10 + 1);
  EXPECT_EQ(request.UploadZZDJH0, s.stay * 10 + 3);

  // Nothing is left unsent: the next settlement registers the same upload
  // again without sending anything.
  shown.clear();
  // Without this the first registration would still be found, and the second Run could pass
  // without registering anything.
  db().exec("delete from BM_YBJS00");
  db().commit();
  EXPECT_EQ(Run(), kRQDRegistered);
  EXPECT_TRUE(sim->Requests().isEmpty());
  EXPECT_TRUE(Pending());
  EXPECT_EQ(db().scalar("select YBDJH0 from BM_YBJS00 where BRID00 = :b", {{":b", s.patient}}).toString(), "0");
  EXPECT_EQ(Uploads(s.stay), 1);
}

TEST_P(RQDUploadTest, NothingUnsentAndNoUploadRegistersNothing) {
  Start({"* ok"});
  const SettleStaySpec s = Seed(1);
  // A JZDH00 other than 0 takes the charges out of the unsent ones, and there is no earlier upload
  // to take up either.
  db().exec("update ZY_BRFY00 set JZDH00 = 5 where ZYID00 = :z", {{":z", s.stay}});
  db().commit();
  EXPECT_EQ(Run(), kRQDNothing);
  EXPECT_TRUE(sim->Requests().isEmpty());
  EXPECT_FALSE(Pending());
  EXPECT_TRUE(shown.isEmpty());
}

TEST_P(RQDUploadTest, OwnerAndCutoffPickTheDocumentsUploaded) {
  Start({"* ok"});
  struct Case {
    const char* name;
    QString value, text, mode, cutoff;
    QList<int> stamped;  // documents 1..3 carried by the upload
  };
  // The cutoff day itself is included: with 20261202 the bed day of the 2nd goes up, while the
  // charges of the 3rd and 4th stay behind.
  const std::vector<Case> cases = {
      {"the mother", "0", "母亲", "出院结算", "", {1, 2}},
      {"the baby", "1", "小明", "出院结算", "", {3}},
      {"interim up to the 2nd", "-1", "全部", "中途结算", "20261202", {1}},
  };
  qint64 n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SettleStaySpec s = Seed(++n);
    form.ownerValue = c.value;
    form.ownerText = c.text;
    form.JSMode = c.mode;
    form.JSZZRQ = c.cutoff;
    ASSERT_EQ(Run(), kRQDRegistered) << shown.join("\n").toStdString();
    db().commit();
    const QStringList stamps = Stamps(s.stay);
    for (int d = 1; d <= 3; ++d)
      EXPECT_EQ(stamps[d - 1] != "0", c.stamped.contains(d)) << "document " << d;
    EXPECT_TRUE(Pending());
  }
}

TEST_P(RQDUploadTest, ARefusedOrCutAnswerKeepsNothing) {
  struct Case {
    const char* name;
    QString answer;
    QString shownLast;
  };
  // The cut answer gets past the wait because its success line arrived, and is then refused for
  // lacking djlsh0. In the first two cases the message comes after the confirm button is enabled;
  // in the last no message follows.
  const std::vector<Case> cases = {
      {"refused", "next error 拒绝上传", "wait failure:拒绝上传"},
      {"cut after the success line", "next garbled short", "box:提示框|医保接口返回的上传结果缺少djlsh0,本次上传未保存!"},
      {"never answered", "next never", "confirm enabled"},
  };
  QStringList script;
  // One answer per case in the same order. This stays aligned because every case sends exactly one
  // request.
  for (const Case& c : cases) script << c.answer;
  Start(script);
  qint64 n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SettleStaySpec s = Seed(++n);
    shown.clear();
    EXPECT_EQ(Run(), kRQDFailed);
    // Would make permanent anything the failed step had left open, so the zero counts below show
    // that it left nothing.
    db().commit();
    EXPECT_EQ(sim->Requests(), QStringList{"[zysf]"});
    EXPECT_EQ(Uploads(s.stay), 0);
    EXPECT_EQ(Stamps(s.stay), QStringList(3, "0"));
    EXPECT_FALSE(Pending());
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.last(), c.shownLast);
    EXPECT_TRUE(shown.contains("confirm enabled"));
  }
}

TEST_P(RQDUploadTest, ANegativeBatchAsksToReverseBeforeSendingAnything) {
  Start({"* ok"});
  struct Case {
    const char* name;
    int returned;  // bed days returned after the two uploaded
    bool yes;
    QString result;
  };
  // Two bed days are already in the batch. Returning three leaves -1 day, or -30 yuan, and brings
  // up the question; returning one leaves +1 day and does not.
  const std::vector<Case> cases = {{"No leaves the uploads", -3, false, kRQDNothing},
                                   {"Yes reverses them all", -3, true, kRQDNothing},
                                   {"a return leaving the batch above zero asks nothing", -1, false, kRQDRegistered}};
  qint64 n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SettleStaySpec s = Seed(++n);
    // The bed days were uploaded, then some were returned in the same batch.
    db().exec("insert into ZY_YBFS00 (YBFSDH, ZYID00, QSDJH0, ZZDJH0, CXBZ00) values ('UP1', :z, :d, :d, '0')",
              {{":z", s.stay}, {":d", s.stay * 10 + 1}});
    db().exec("update ZY_BRFY00 set YBFSDH = 'UP1' where DJH000 = :d", {{":d", s.stay * 10 + 1}});
    db().commit();
    testing::SeedDocument(db(), s,
                          Document{s.stay * 10 + 4, "20261205", {Line{1, "普通床位费", Money::fromCents(3000), c.returned, {}}}});
    db().exec("update ZY_BRFY00 set YBFSDH = 'UP1' where DJH000 = :d", {{":d", s.stay * 10 + 4}});
    db().commit();
    shown.clear();
    answerYes = c.yes;
    // Yes also ends in kRQDNothing: after the reversal this call does not go on to send the
    // remaining charges.
    EXPECT_EQ(Run(), c.result) << shown.join("\n").toStdString();
    db().commit();
    if (c.result == kRQDRegistered) {
      // The rest of the stay went up as usual.
      EXPECT_TRUE(shown.filter("ask:").isEmpty());
      EXPECT_EQ(sim->Requests(), QStringList{"[zysf]"});
      // Documents 1 and 4 keep the old batch number, and just the unsent 2 and 3 receive the new
      // one.
      EXPECT_EQ(Stamps(s.stay), (QStringList{"UP1", session.YBUploadDjlsh, session.YBUploadDjlsh, "UP1"}));
      continue;
    }
    EXPECT_TRUE(sim->Requests().isEmpty());
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown[0].startsWith("ask:日清单发送冲销提示")) << shown[0].toStdString();
    EXPECT_EQ(shown.contains("reverse all"), c.yes);
  }
}

TEST_P(RQDUploadTest, AReversedUploadsDocumentsAreSentAgain) {
  Start({"* ok"});
  const SettleStaySpec s = Seed(1);
  // CXBZ00 '1' marks the upload as reversed, so the OLD stamp on document 1 must not keep it from
  // being sent again.
  db().exec("insert into ZY_YBFS00 (YBFSDH, ZYID00, QSDJH0, ZZDJH0, CXBZ00, HJJE00) values ('OLD', :z, :d, :d, '1', 60)",
            {{":z", s.stay}, {":d", s.stay * 10 + 1}});
  db().exec("update ZY_BRFY00 set YBFSDH = 'OLD' where DJH000 = :d", {{":d", s.stay * 10 + 1}});
  db().commit();
  ASSERT_EQ(Run(), kRQDRegistered) << shown.join("\n").toStdString();
  db().commit();
  EXPECT_EQ(Stamps(s.stay), QStringList(3, session.YBUploadDjlsh));
  // The sum the engine settles with is the new upload's alone.
  EXPECT_EQ(Money::fromVariant(db().scalar("select BCBXF0 from BM_YBJS00 where BRID00 = :b", {{":b", s.patient}})),
            Money::fromVariant(db().scalar("select HJJE00 from ZY_YBFS00 where CXBZ00 = '0' and ZYID00 = :z",
                                           {{":z", s.stay}})));
}

TEST_P(RQDUploadTest, AnUploadThatCannotBeKeptIsTakenBackAtTheInsurer) {
  struct Case {
    const char* name;
    int confirmed;
    QString serialAfter;  // "" the upload's own number
  };
  const std::vector<Case> cases = {{"confirmed", 1, "0"}, {"not confirmed", 0, ""}};
  Start({"* ok"});
  // The procedure registry is shared by the whole process, so the real entry is copied and put
  // back at the end. The loop checks with EXPECT, which lets a failed check still reach that
  // restore.
  const ProcInfo saved = *procs::findProcedure("SP_ZY_VKYBFS_YBJG00");
  procs::registerProcedure({"SP_ZY_VKYBFS_YBJG00", [](ProcCall& c) { c.fail("上传记录保存失败", "test"); }, false, false});
  qint64 n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SettleStaySpec s = Seed(++n);
    shown.clear();
    reverseConfirmed = c.confirmed;
    EXPECT_EQ(Run(), kRQDFailed);
    db().commit();
    EXPECT_EQ(Uploads(s.stay), 0);
    EXPECT_FALSE(Pending());
    const QStringList sent = sim->Requests();
    // The upload is the sole request: the reversal goes through the hook and not through the
    // simulator.
    EXPECT_EQ(sent, QStringList{"[zysf]"});
    // Cuts off the 8 characters of "reverse:" to leave the number. With no such entry value(0) is
    // empty, and the next check fails cleanly.
    const QString reversed = shown.filter("reverse:").value(0).mid(8);
    EXPECT_TRUE(reversed.startsWith("JS"));
    EXPECT_TRUE(shown.contains("dialog:医保接口返回记录保存失败|上传记录保存失败"));
    // A confirmed reversal sets the number to 0. An unconfirmed one keeps it, because the insurer
    // may still hold that upload.
    EXPECT_EQ(session.YBUploadDjlsh, c.serialAfter.isEmpty() ? reversed : c.serialAfter);
  }
  procs::registerProcedure(saved);
}

TEST_P(RQDUploadTest, QuotedReplyValuesAreKeptAsText) {
  // Reports success and an error text together, so the failure comes from the error alone.
  Start({"* ok djlsh0=x'_or_'1'='1 error=x'_or_'1'='1"});
  const SettleStaySpec s = Seed(1);
  // The simulator's words carry no blank: the reply holds the quotes as sent.
  ASSERT_EQ(Run(), kRQDFailed);  // an insurer's error text is a failed upload
  db().commit();
  EXPECT_EQ(Uploads(s.stay), 0);
  sim->Stop();
  Start({"* ok djlsh0=x'_or_'1'='1"});
  ASSERT_EQ(Run(), kRQDRegistered) << shown.join("\n").toStdString();
  db().commit();
  EXPECT_EQ(Stamps(s.stay), QStringList(3, "x'_or_'1'='1"));
  // Counted over the whole table: the quoted number was stored as one plain value in one row, and
  // the stamps above carry it unchanged.
  EXPECT_EQ(db().scalar("select count(*) from ZY_YBFS00").toInt(), 1);
  EXPECT_EQ(db().scalar("select YBDJH0 from BM_YBJS00 where BRID00 = :b", {{":b", s.patient}}).toString(),
            "x'_or_'1'='1");
}

TEST_P(RQDUploadTest, TwoWorkstationsSettlingOneStayUploadItOnce) {
  // The test holds one writer's transaction open while a second connection works on the same stay.
  if (engine() != Engine::PostgreSQL) GTEST_SKIP() << "two writers at once need the server";
  Start({"* ok"});
  const SettleStaySpec s = Seed(1);
  auto other = openSecondConnection("rqd_second_desk");
  // The first desk uploads and keeps its work open (its settlement goes on).
  ASSERT_EQ(Run(), kRQDRegistered) << shown.join("\n").toStdString();
  // Reading the requests also clears them, so the empty list at the end covers what both desks did
  // afterwards.
  ASSERT_EQ(sim->Requests(), QStringList{"[zysf]"});
  // The second desk waits for the first one's documents and gives up
  // without sending anything.
  YBSettleRequestState otherRequest;
  SettleSessionValues otherSession;
  insurance::YBExchangeValues otherValues;
  // The copied hooks still write to the same shown list. Just the request writer is replaced, to
  // reveal an attempt to send.
  RQDUploadHooks otherHooks = hooks;
  otherHooks.writeRequest = [&] {
    shown << "second desk wrote a request";
    return false;
  };
  RQDUploadStep second(*other, otherValues, otherSession, otherRequest, otherHooks, 1002);
  QString result;
  // Giving up may show as a database error from the lock or as kRQDFailed, and both are accepted.
  try {
    result = second.SendRQDBeforeJS(true, "0", form, nullptr);
  } catch (const DbError& e) {
    result = "lock: " + e.text();
    // PostgreSQL refuses further statements in a failed transaction, so it must be rolled back
    // before the second desk can try again.
    other->rollback();
  }
  EXPECT_TRUE(result.startsWith("lock: ") || result == kRQDFailed) << result.toStdString();
  EXPECT_FALSE(shown.contains("second desk wrote a request"));
  // Once the first desk has committed, the second finds nothing unsent and
  // takes up the same upload.
  db().commit();
  EXPECT_EQ(second.SendRQDBeforeJS(true, "0", form, nullptr), kRQDRegistered);
  other->commit();
  EXPECT_FALSE(shown.contains("second desk wrote a request"));
  EXPECT_TRUE(sim->Requests().isEmpty());
  EXPECT_EQ(Uploads(s.stay), 1);
}

TEST_P(RQDUploadTest, TheSingleDiseaseDialogSetsOrClearsItsAmounts) {
  struct Case {
    const char* name;
    bool ok;
    Money yl04, yl05;
    QString code;  // DBZBM0 kept with the upload
  };
  // When confirmed, YBYL04 takes the quota of 300000 fen, YBYL05 the hospital's 1234 fen, and the
  // code is kept. When cancelled, both amounts are zero and the code is empty.
  const std::vector<Case> cases = {
      {"confirmed", true, Money::fromCents(300000), Money::fromCents(1234), "K35.800"},
      {"cancelled", false, Money(), Money(), ""},
  };
  Start({"* ok"});
  qint64 n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SettleStaySpec s = Seed(++n);
    sessionSetup = [](SettleSessionValues& v) {
      v.DBZCode = "K35.800";
      v.DBZInterfaceFlag = "01";
      v.DBZQuotaAmount = Money::fromCents(300000);
    };
    // Captures the current case by reference, which holds because the hook is set anew in each
    // round before Run uses it.
    hooks.diseaseDialog = [&] {
      // The cashier may take his time: nothing of the upload is left open
      // for another workstation to wait on.
      EXPECT_FALSE(db().holdsWrites());
      EXPECT_FALSE(db().inTransaction());
      shown << "disease dialog";
      RQDDiseaseAmounts a;
      a.ok = c.ok;
      // The amounts are filled in even for a cancelled dialog, so the zeros expected there show
      // that ok decides and not the amounts.
      a.hospitalPaid = Money::fromCents(1234);
      a.personal = Money::fromCents(500);
      return a;
    };
    ASSERT_EQ(Run(), kRQDRegistered) << shown.join("\n").toStdString();
    db().commit();
    QSqlQuery q = db().select("select YBYL04, YBYL05, DBZBM0, GRZFE0 from ZY_YBFS00 where ZYID00 = :z", {{":z", s.stay}});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(Money::fromVariant(q.value(0)), c.yl04);
    EXPECT_EQ(Money::fromVariant(q.value(1)), c.yl05);
    EXPECT_EQ(q.value(2).toString().trimmed(), c.code);
    if (c.ok) EXPECT_EQ(Money::fromVariant(q.value(3)), Money::fromCents(500));
    // Cancelling also clears the code in the session, so the rest of the settlement no longer sees
    // a single disease.
    EXPECT_EQ(session.DBZCode, c.code);
    EXPECT_TRUE(shown.contains("disease dialog"));
  }
}

TEST_P(RQDUploadTest, AnUploadKeptBeforeTheDiseaseDialogOutlivesAFailedRegistration) {
  Start({"* ok"});
  const SettleStaySpec s = Seed(1);
  sessionSetup = [](SettleSessionValues& v) {
    v.DBZCode = "K35.800";
    v.DBZInterfaceFlag = "01";
    v.DBZQuotaAmount = Money::fromCents(300000);
  };
  hooks.diseaseDialog = [] {
    RQDDiseaseAmounts a;
    a.ok = true;
    a.hospitalPaid = Money::fromCents(1234);
    a.personal = Money::fromCents(500);
    return a;
  };
  const ProcInfo saved = *procs::findProcedure("SP_ZY_YBREPLY_REG000");
  // Makes the registration fail, a later step than saving the upload, which by then has been
  // committed ahead of the dialog.
  procs::registerProcedure({"SP_ZY_YBREPLY_REG000", [](ProcCall& c) { c.fail("登记失败", "test"); }, false, false});
  EXPECT_EQ(Run(), kRQDFailed);
  // Restored right after the Run, before any check, because the second Run below needs the real
  // procedure.
  procs::registerProcedure(saved);
  db().commit();
  EXPECT_EQ(sim->Requests(), QStringList{"[zysf]"});
  EXPECT_TRUE(shown.contains("dialog:医保接口返回记录保存失败|登记失败"));
  // The insurer keeps the upload and so does the hospital: it is not taken
  // back, and the dialog's amounts went with the failed settlement.
  EXPECT_TRUE(shown.filter("reverse:").isEmpty());
  EXPECT_EQ(Uploads(s.stay), 1);
  EXPECT_EQ(Stamps(s.stay), QStringList(3, session.YBUploadDjlsh));
  EXPECT_FALSE(Pending());
  // The hospital's amount from the dialog belongs to the part that was rolled back, so the kept
  // row must not show 1234 fen.
  EXPECT_NE(Money::fromVariant(db().scalar("select YBYL05 from ZY_YBFS00 where ZYID00 = :z", {{":z", s.stay}})),
            Money::fromCents(1234));
  // The next settlement takes the kept upload up without sending anything.
  shown.clear();
  hooks.diseaseDialog = [this] {
    shown << "disease dialog";
    return RQDDiseaseAmounts{};
  };
  // Run resets the session and applies sessionSetup again, so this attempt starts with the disease
  // code set, as the first one did.
  EXPECT_EQ(Run(), kRQDRegistered) << shown.join("\n").toStdString();
  db().commit();
  EXPECT_TRUE(sim->Requests().isEmpty());
  EXPECT_TRUE(Pending());
  EXPECT_EQ(Uploads(s.stay), 1);
}

HIS_INSTANTIATE_DB_TEST(RQDUploadTest);

}  // namespace
}  // namespace his::settlement
