// The settlement-kind panel of each kind of stay, and the insurer's
// admission registration the panel's buttons and the third folder's
// settlement send: the requests through the insurance client simulator, the
// serials kept on the stay, and the lines of a registration.
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QGroupBox>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "insurance/yb_exchange.h"
#include "insurance/yb_session.h"
#include "settlement/settle_form.h"
#include "settlement/resettle_form.h"
#include "settlement/settle_kind.h"
#include "settlement/settle_session.h"
#include "settlement/tests/settle_test_support.h"
#include "testing/db_fixture.h"
#include "testing/insurance_sim_process.h"
#include "testing/test_paths.h"

namespace his::settlement {
namespace {

using testing::Document;
using testing::Line;
using testing::NthStay;
using testing::SeedDocument;
using testing::SeedSettleStay;
using testing::SettleStaySpec;

// Each test gets its own temporary directory with two exchange folders under it. The session is
// pointed at these, and a test passes the same two to sim.Start with the answers it wants, so a
// request from a form and its answer meet on disk without a real insurer.
class SettleKindTest : public testing::SettleFormDbTest {
 protected:
  void SetUp() override {
    SettleFormDbTest::SetUp();
    // The return inside the base SetUp ends only that function, so a skip or fatal failure has to
    // be asked for here before the session is changed.
    if (IsSkipped() || HasFatalFailure()) return;
    yb = dir.path() + "/yb";
    bj = dir.path() + "/bj";
    QDir().mkpath(yb);
    QDir().mkpath(bj);
    Session().YBExchangeDir = yb;
    Session().YBExchangeDirOrig = yb;
    Session().NHExchangeDir.clear();
    Session().BJExchangeDir = bj;
    Session().YBInterfaceKind.clear();
    // YB() hands out one shared object. Assigning a fresh value drops the card number, identity
    // and serials an earlier test left there, which would otherwise end up in this test's
    // requests.
    insurance::YB() = insurance::YBExchangeValues{};
  }
  void TearDown() override {
    // The simulator is stopped while its folders still exist; the temporary directory goes only
    // when the fixture is destroyed. The session is then put back from the copy, so later tests
    // don't inherit paths to a deleted directory.
    sim.Stop();
    Session() = saved;
    SettleFormDbTest::TearDown();
  }
  void setParam(const QString& name, const QString& value) { testing::SetSystemParam(db(), name, value); }
  std::unique_ptr<TfrmZYSF_FYJS00> Open(const SettleStaySpec& s) { return testing::OpenSettleForm(s); }
  // Returns the stay's serials in the order YBZYH0, SYZYH0, YBZYCS, or an empty list for an
  // unknown stay. The tests compare whole lists to prove nothing changed, and read single entries
  // with value(), which gives an empty string past the end.
  QStringList StaySerials(qint64 stay) {
    QSqlQuery q = db().select("select YBZYH0, NVL(SYZYH0, ''), NVL(YBZYCS, '') from ZY_BRXXB0 where ZYID00 = :z",
                              {{":z", stay}});
    if (!q.next()) return {};
    return {q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
  }

  // Must stay declared ahead of sim, whose initializer uses dir.path(). Members are destroyed in
  // reverse order, so the simulator is also gone before the directory is removed.
  QTemporaryDir dir;
  QString yb, bj;
  his::testing::InsuranceSimProcess sim{his::testing::InsuranceSimProgram(), dir.path() + "/script.txt"};
  // Copied when the fixture is constructed, before SetUp redirects the folders, so it holds the
  // session as the test found it.
  const SessionState saved = Session();
};

// What the panel offers each kind of stay; setting it up starts a new
// ledger chain.
TEST_P(SettleKindTest, ThePanelOffersEachKindOfStayItsSettlement) {
  setParam("ZY_SFQYBJYBJK", "Y");
  struct Case {
    const char* what;
    int fee;
    const char* admissionCategory;
    const char* healthCare;  // SFBJ00
    bool baby;
    // A pointer to member lets the table name a button before any form exists; the loop applies it
    // to that case's form with ->*.
    QRadioButton* TfrmZYSF_FYJS00::*checked;
    bool panelShown, switchesOn, preSettleShown;
  };
  const Case cases[] = {
      {"self-pay", 1, "普通", "0", false, &TfrmZYSF_FYJS00::CBJSBFSYB, false, false, false},
      {"insured", 3, "普通", "0", false, &TfrmZYSF_FYJS00::CBSFYBJS, true, true, true},
      {"work injury", 3, "工伤", "0", false, &TfrmZYSF_FYJS00::CBSFSYJS, true, true, true},
      {"health care", 3, "普通", "1", false, &TfrmZYSF_FYJS00::CBSFBJJS, true, true, true},
      {"an insured mother's baby", 3, "普通", "0", true, &TfrmZYSF_FYJS00::CBJSBFSYB, true, true, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The running number gives each case its own stay and, as 9500 + n, its own document (9501 to
    // 9505), so the rows of the five cases never collide.
    SettleStaySpec s = NthStay(++n, "K");
    s.fee = c.fee;
    s.admissionCategory = QString::fromUtf8(c.admissionCategory);
    if (c.fee != 3) s.insuranceStayNo = QStringLiteral("0");
    SeedSettleStay(db(), s);
    db().exec("update BM_BRXXB0 set SFBJ00 = :b where BRID00 = :p",
              {{":b", QString::fromLatin1(c.healthCare)}, {":p", s.patient}});
    db().commit();
    SeedDocument(db(), s, {9500 + n, "20261205", {{1, "普通床位费", Money::fromCents(3000), 1, Money()}}});
    auto f = Open(s);
    // A nonzero value is planted so that the zero expected below proves the panel call reset the
    // chain, not that it was zero from the start.
    f->YBLog.lastId = 41;
    f->SetSettleKindPanel(c.baby ? kOwnerBaby : kOwnerMother, s.admissionCategory, s.patient, c.fee);
    EXPECT_TRUE((f.get()->*c.checked)->isChecked());
    EXPECT_EQ(f->Pl_JSLX00->isVisible(), c.panelShown);
    EXPECT_EQ(f->btZSYRY->isEnabled(), c.switchesOn);
    EXPECT_EQ(f->btZYBRY->isEnabled(), c.switchesOn);
    EXPECT_EQ(f->btnYJS000->isVisible(), c.preSettleShown);
    EXPECT_EQ(f->YBLog.lastId, 0);
    // For the baby the panel is shown and both switch buttons work, yet the three insurer
    // settlements are disabled, which leaves CBJSBFSYB as the checked one.
    if (c.baby)
      for (QRadioButton* r : {f->CBSFYBJS, f->CBSFSYJS, f->CBSFBJJS}) EXPECT_FALSE(r->isEnabled());
  }
}

// The switch between the ordinary and the maternity registration: the
// cashier's answer decides only whether the old one is cancelled; a
// confirmed registration's serials are kept on the stay; a failure keeps the
// stay's serials as they were.
TEST_P(SettleKindTest, TheKindSwitchCancelsThenRegistersAndKeepsTheSerials) {
  struct Case {
    const char* what;
    const char* kind;
    bool cancelFirst;
    QStringList answers;  // the simulator's, one per request
    QStringList requests;
    const char* message;
    bool stored;
  };
  // Kind "0" cancels with [rydjcx] and registers with [syrydj]; kind "1" uses the opposite pair,
  // [syrydjcx] and [rydj]. A failed cancel ends the switch, so that case has one answer and one
  // request although the cashier said yes.
  const Case cases[] = {
      {"to maternity, cancelled first", "0", true, {"next ok", "next ok bckbcs=3"}, {"[rydjcx]", "[syrydj]"},
       "医保转生育入院入院登记成功！", true},
      {"to maternity without cancelling", "0", false, {"next ok bckbcs=3"}, {"[syrydj]"}, "医保转生育入院入院登记成功！", true},
      {"to ordinary, cancelled first", "1", true, {"next ok", "next ok bckbcs=3"}, {"[syrydjcx]", "[rydj]"},
       "生育转医保入院入院登记成功！", true},
      {"the cancel fails", "0", true, {"next error 登记不存在"}, {"[rydjcx]"}, "取消入院登记失败！", false},
      {"the registration fails", "1", false, {"next error 已登记"}, {"[rydj]"}, "生育转医保入院入院登记失败！",
       false},
  };
  // One simulator serves all the cases from a single script of 2 + 1 + 2 + 1 + 1 = 7 answers, used
  // up in order. A case that sent a request too many or too few would shift the answers of the
  // cases after it, so each answers list must match its requests list in length.
  QStringList script;
  for (const Case& c : cases) script << c.answers;
  sim.Start({yb, bj}, script);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SettleStaySpec s = NthStay(++n, "W");
    SeedSettleStay(db(), s);
    auto f = Open(s);
    insurance::YB().YBReplyCardNo = QStringLiteral("K0001");
    insurance::YB().YBReplyId = QStringLiteral("I0001");
    const QStringList before = StaySerials(s.stay);
    messages.clear();
    // The queued answer stands for the cashier's reply to the question about cancelling the old
    // registration; false goes straight to the new one.
    messages.yesNoAnswers = {c.cancelFirst};
    f->SwitchYBAdmissionKind(QString::fromLatin1(c.kind), QStringLiteral("0"), s.stay);
    EXPECT_EQ(sim.Requests(), c.requests);
    EXPECT_TRUE(messages.sawText(QString::fromUtf8(c.message))) << messages.texts().join('|').toStdString();
    const QStringList after = StaySerials(s.stay);
    if (c.stored) {
      EXPECT_TRUE(after.value(0).startsWith("ZY")) << after.value(0).toStdString();
      EXPECT_EQ(after.value(0), f->YBZYH0);
      // After a switch to maternity both serial columns hold the same new serial. After a switch
      // to ordinary the second column must match what the form holds in SYZYH0.
      EXPECT_EQ(after.value(1), QString::fromLatin1(c.kind) == "0" ? after.value(0) : f->SYZYH0);
      // The 3 comes from bckbcs=3 in the simulator's answer to the registration, so this shows the
      // reply was read and stored.
      EXPECT_EQ(after.value(2), "3");
      EXPECT_EQ(f->CBSFSYJS->isChecked(), QString::fromLatin1(c.kind) == "0");
    } else {
      EXPECT_EQ(after, before);
    }
    // Holds on success and on failure alike: the switch must not leave a transaction open behind
    // it.
    EXPECT_FALSE(db().holdsWrites());
  }
}

// The third folder's registration goes to its own folder with the
// patient's identity number, keeps its serial on the form and writes
// nothing; an unconfirmed one keeps nothing.
TEST_P(SettleKindTest, TheThirdFoldersRegistrationKeepsItsSerialOnly) {
  sim.Start({yb, bj}, {"next ok", "next error 未参保"});
  SettleStaySpec s;
  SeedSettleStay(db(), s);
  auto f = Open(s);
  const QStringList before = StaySerials(s.stay);
  insurance::YB().YBReplyCardNo = QStringLiteral("K0001");
  insurance::YB().YBReplyId = QStringLiteral("I0001");
  EXPECT_TRUE(f->RegisterYBAdmission(QStringLiteral("3"), QStringLiteral("0"), s.stay));
  EXPECT_EQ(sim.Requests(), QStringList{"[rydj]"});
  EXPECT_TRUE(f->BJZYH0.startsWith("ZY"));
  // The serial is kept in two places, on the form and in the shared exchange values, and the two
  // must agree.
  EXPECT_EQ(insurance::YB().YBRequestThirdZylsh, f->BJZYH0);
  const QString kept = f->BJZYH0;
  // The simulator refuses this second try. The serial of the first, confirmed registration has to
  // survive it, neither cleared nor replaced.
  EXPECT_FALSE(f->RegisterYBAdmission(QStringLiteral("3"), QStringLiteral("0"), s.stay));
  EXPECT_EQ(f->BJZYH0, kept);
  EXPECT_EQ(StaySerials(s.stay), before);
  EXPECT_FALSE(db().holdsWrites());
}

// The registration's lines: the identity of an insured and of a rural
// patient (with the hospital's serial numbered by the stay's earlier
// insured discharges), and the admission time in hours and minutes.
TEST_P(SettleKindTest, TheRegistrationLinesNameThePatientAndTheAdmission) {
  SettleStaySpec s;
  SeedSettleStay(db(), s);
  struct Case {
    const char* what;
    const char* card;
    const char* id;
    const char* rural;
    const char* ruralCardParam;
    int discharges;
    QStringList identity;
  };
  const QString stay = QString::number(s.stay);
  // A patient counts as rural when the flag is "1" or when card and id are equal. A rural patient
  // is sent by id, and the parameter "Y" adds the card and the name. The hospital's serial is the
  // bare stay number without earlier insured discharges, and gets "_2" after two of them.
  const Case cases[] = {
      {"insured", "K0001", "I0001", "0", "N", 0, {"cardno=K0001"}},
      {"rural by its flag", "K0001", "I0001", "1", "N", 0, {"id0000=I0001", "yy_zylsh0=" + stay}},
      {"rural, card equal to id, sent with the card", "R01", "R01", "0", "Y", 0,
       {"cardno=R01", "id0000=R01", "yy_xming0=林秀", "yy_zylsh0=" + stay}},
      {"rural after two insured discharges", "R01", "R01", "0", "N", 2, {"id0000=R01", "yy_zylsh0=" + stay + "_2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The discharges are counted per stay and all cases share one stay, so rows left by an earlier
    // case would change the suffix of the next serial.
    db().exec("delete from ZY_JZB000 where ZYID00 = :z", {{":z", s.stay}});
    for (int i = 0; i < c.discharges; ++i)
      db().exec("insert into ZY_JZB000 (JZDH00, ZYID00, HJJE00, YBCYRQ, YBZYH0) values (:j, :z, 10, '20261201', 'Y1')",
                {{":j", 6100 + i}, {":z", s.stay}});
    insurance::YBExchangeSettings settings;
    settings.paramXNHBRSFCSICKH = QString::fromLatin1(c.ruralCardParam);
    insurance::YBExchangeValues v;
    v.YBReplyCardNo = QString::fromLatin1(c.card);
    v.YBReplyId = QString::fromLatin1(c.id);
    YBAdmissionStay a;
    a.stay = s.stay;
    a.ruralFlag = QString::fromLatin1(c.rural);
    a.name = QStringLiteral("林秀");
    a.admissionDate = QStringLiteral("20261201");
    a.admissionCategory = QStringLiteral("普通");
    a.deptName = QStringLiteral("心血管内科一病区十一楼");
    // Called directly with plain values, without form or simulator. The time 9:05:37 is passed in
    // so that the result is fixed: "0905", with the hour padded and the seconds dropped.
    const QStringList lines = YBAdmissionLines(db(), settings, v, a, QTime(9, 5, 37));
    EXPECT_EQ(lines.mid(0, c.identity.size()), c.identity);
    // The number of identity lines varies from one to four, so the fixed lines are looked up
    // relative to where the identity ends.
    const QStringList rest = lines.mid(c.identity.size());
    EXPECT_EQ(rest.value(0), "ryrq00=20261201");
    EXPECT_EQ(rest.value(1), "rysj00=0905");
    EXPECT_TRUE(rest.value(2).startsWith("ksbm00="));
    // The department name has eleven characters and only the first ten are sent, so its last one
    // is missing here.
    EXPECT_EQ(rest.value(3), QStringLiteral("ryksmc=心血管内科一病区十一"));
    EXPECT_TRUE(rest.value(4).startsWith("rylb00="));
  }
  db().rollback();
}

// The re-settlement window registers the same way: the third folder, the
// serial kept on the window only, nothing written; a folder that cannot be
// made is named and nothing is sent.
TEST_P(SettleKindTest, TheResettlementWindowRegistersTheAdmissionAgain) {
  sim.Start({yb, bj}, {"next ok", "next error 未参保"});
  SettleStaySpec s;
  SeedSettleStay(db(), s);
  auto* f = new TfrmZYSF_FYXX00_CXJS00;
  // The window gets its stay values first, as the finder would hand them over, and then loads the
  // patient; the registration below works on both.
  f->TakeFinderStay({{"ZYID00", s.stay}, {"BRID00", s.patient}, {"XM0000", s.name}});
  f->LoadCXJSPatient(s.patient);
  const QStringList before = StaySerials(s.stay);
  insurance::YB().YBReplyCardNo = QStringLiteral("K0001");
  insurance::YB().YBReplyId = QStringLiteral("I0001");
  EXPECT_TRUE(f->RegisterYBAdmission(QStringLiteral("3"), QStringLiteral("0"), s.stay));
  EXPECT_EQ(sim.Requests(), QStringList{"[rydj]"});
  // This window has no serial field of its own like the settlement form's BJZYH0; the serial goes
  // into the StayValues map under that name.
  const QString serial = f->StayValues.value("BJZYH0").toString();
  EXPECT_TRUE(serial.startsWith("ZY")) << serial.toStdString();
  EXPECT_EQ(insurance::YB().YBRequestThirdZylsh, serial);
  EXPECT_FALSE(f->RegisterYBAdmission(QStringLiteral("3"), QStringLiteral("0"), s.stay));
  EXPECT_EQ(f->StayValues.value("BJZYH0").toString(), serial);
  EXPECT_EQ(StaySerials(s.stay), before);
  EXPECT_FALSE(db().holdsWrites());

  // The parent "missing" does not exist either. The registration is again of kind "3", yet it is
  // refused over the YBExchangeDir folder, so that folder matters to the third kind as well.
  // TearDown restores the session.
  Session().YBExchangeDir = dir.path() + "/missing/yb";
  messages.clear();
  EXPECT_FALSE(f->RegisterYBAdmission(QStringLiteral("3"), QStringLiteral("0"), s.stay));
  EXPECT_TRUE(messages.sawText("医保交换文件的目录" + dir.path() + "/missing/yb创建不成功,请与系统管理员联系!"))
      << messages.texts().join('|').toStdString();
  delete f;
}

// TEST_P bodies run only for the parameters a suite is instantiated with, so this line is what
// makes the tests above run.
HIS_INSTANTIATE_DB_TEST(SettleKindTest);

}  // namespace
}  // namespace his::settlement
