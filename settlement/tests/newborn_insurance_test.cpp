// A newborn's insurance data with the insurance client simulator, both
// engines: which of the newborn's settlements goes with a settlement of the
// mother, the newborn's lines as a batch, the registration and the upload
// after the mother's settlement (each answer kept at once, taken back at the
// insurer when it cannot be kept), the newborns left out named to the
// cashier, and the reversal before a settlement is undone.
#include <QDate>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include "core/db/stored_proc.h"
#include "core/session/session_state.h"
#include "insurance/newborn_insurance.h"
#include "insurance/newborn_reupload_form.h"
#include "insurance/yb_exchange.h"
#include "settlement/resettle_run.h"
#include "settlement/tests/settle_test_support.h"
#include "testing/insurance_sim_process.h"
#include "testing/test_paths.h"

namespace his::settlement {
namespace {

using testing::SettleStaySpec;
namespace ins = his::insurance;

Money M(const char* text) { return *Money::parse(QString::fromLatin1(text)); }

const QString kDaughter = QStringLiteral("林秀之女");

class NewbornInsuranceTest : public testing::SettleFormDbTest {
 protected:
  void SetUp() override {
    SettleFormDbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    saved = Session();
    ybDir = root.path() + "/yb";
    nhDir = root.path() + "/nh";
    for (const QString& d : {ybDir, nhDir}) QDir().mkpath(d);
    Session().YBExchangeDir = ybDir;
    Session().YBExchangeDirOrig = ybDir;
    Session().NHExchangeDir = nhDir;
    Session().BJExchangeDir.clear();
    Session().TLExchangeDir.clear();
    Session().YBInterfaceKind.clear();
    ins::YB() = ins::YBExchangeValues{};
    sim = std::make_unique<his::testing::InsuranceSimProcess>(his::testing::InsuranceSimProgram(),
                                                              root.path() + "/script.txt");
  }
  void TearDown() override {
    sim.reset();
    if (!IsSkipped()) Session() = saved;
    ins::YB() = ins::YBExchangeValues{};
    SettleFormDbTest::TearDown();
  }
  void StartSim(const QStringList& script) { sim->Start({ybDir, nhDir}, script, 120); }

  // An insured mother admitted at 08:35:10 and discharged at 14:20:00, her
  // daughter (the sex text given) recorded on the stay with the insurer's
  // serial given ("" not registered).
  SettleStaySpec Mother(qint64 n, const QString& serial = QString(), const QString& sex = QStringLiteral("女"),
                        const QString& category = QStringLiteral("01")) {
    SettleStaySpec s = testing::NthStay(n, "NB");
    s.insurance = category;
    testing::SeedSettleStay(db(), s);
    db().exec("update ZY_BRXXB0 set RYSJ00 = '08:35:10', CYRQ00 = '20261206', CYSJ00 = '14:20:00', "
              "CZYXM0 = '王收费' where ZYID00 = :z",
              {{":z", s.stay}});
    db().exec("insert into BQ_JSXX00 (ZYID00, YEXM00, YEXB00, CSRQ00, YBZYH0) values (:z, :n, :x, '20261202', :s)",
              {{":z", s.stay}, {":n", kDaughter}, {":x", sex}, {":s", serial.isEmpty() ? QVariant() : QVariant(serial)}});
    db().commit();
    return s;
  }
  // A settlement of the stay (`owner` empty: the mother's) of 60.00 in two
  // charge lines (none with `lines` false), the insurer's document of its
  // newborn charges and its cancel mark as given.
  void Settlement(const SettleStaySpec& s, qint64 no, const QString& owner, const QString& document = QString(),
                  bool cancelled = false, bool lines = true) {
    db().exec("insert into ZY_JZB000 (JZDH00, ZYID00, BRID00, ZYH000, XM0000, JFLBID, FBBH00, YEXM00, BRZJE0, HJJE00, "
              "ZFJE00, JZRQ00, JZSJ00, JZY000, JZYXM0, YBSM04, QXBZ00, PJH000) values (:n, :z, :b, :zyh, :xm, 2, 3, "
              ":ye, 60, 60, 60, '20261205', '08:35:10', 1001, '王收费', :doc, :qx, :pj)",
              {{":n", no}, {":z", s.stay}, {":b", s.patient}, {":zyh", s.inpatientNo}, {":xm", s.name},
               {":ye", owner}, {":doc", document.isEmpty() ? QVariant() : QVariant(document)},
               {":qx", cancelled ? "1" : "0"}, {":pj", no + 7000000}});
    // Its invoice, voided with a cancelled settlement.
    db().exec("insert into ZY_PJSYQK (PJH000, PLBH00, PJXH00, PJZT00, JZDH00) values (:pj, 3, :xh, :zt, :n)",
              {{":pj", no + 7000000}, {":xh", QStringLiteral("FP%1").arg(no)}, {":zt", cancelled ? "1" : "0"},
               {":n", no}});
    if (lines) {
      testing::Document d{no * 10, "20261203", {{1, "普通床位费", M("30"), 1, Money()}, {10, "血常规", M("30"), 1, Money()}}, {}, {}, 0};
      d.baby = owner;
      d.settlement = no;
      testing::SeedDocument(db(), s, d);
    }
    db().commit();
  }
  QString Text(const QString& sql, const Binds& b) { return db().scalar(sql, b).toString().trimmed(); }
  QString Serial(const SettleStaySpec& s) {
    return Text("select YBZYH0 from BQ_JSXX00 where ZYID00 = :z", {{":z", s.stay}});
  }
  QString Document(qint64 no) { return Text("select YBSM04 from ZY_JZB000 where JZDH00 = :n", {{":n", no}}); }
  // The requests the simulator took, each as "folder section".
  QStringList Taken(QList<his::testing::InsuranceSimProcess::Taken>* all = nullptr) {
    QStringList out;
    const auto taken = sim->TakenRequests();
    for (const auto& t : taken) out << QDir(t.dir).dirName() + " " + t.lines.value(0);
    if (all) *all = taken;
    return out;
  }

  QTemporaryDir root;
  QString ybDir, nhDir;
  SessionState saved;
  std::unique_ptr<his::testing::InsuranceSimProcess> sim;
};

// The newborn's settlement that goes with a settlement of the stay: the
// newborn's own, or for a mother's the newborn's latest since her one
// before; to upload only one not uploaded nor cancelled, to reverse only an
// uploaded one (cancelled or not).
TEST_P(NewbornInsuranceTest, TheNewbornsSettlementOfASettlementOfTheStay) {
  const SettleStaySpec s = Mother(1);
  const SettleStaySpec other = Mother(2);
  Settlement(s, 100, QString());
  Settlement(s, 101, kDaughter);
  Settlement(s, 102, QString());
  Settlement(s, 103, kDaughter, "XSEDJ103");
  Settlement(s, 104, QString());
  Settlement(s, 105, kDaughter, "XSEDJ105", true);
  Settlement(s, 106, QString());
  Settlement(other, 200, QString());
  struct Case {
    const char* what;
    const char* kind;
    qint64 settlement, stay;
    QString newborn;
    qint64 expected;
  } cases[] = {
      {"the mother's, the newborn's before it to upload", "0", 102, s.stay, kDaughter, 101},
      {"the same, nothing uploaded to reverse", "1", 102, s.stay, kDaughter, 0},
      {"the mother's first: the newborn had none before", "0", 100, s.stay, kDaughter, 0},
      {"uploaded already", "0", 104, s.stay, kDaughter, 0},
      {"uploaded, to reverse", "1", 104, s.stay, kDaughter, 103},
      {"the newborn's own, to upload", "0", 101, s.stay, kDaughter, 101},
      {"the newborn's own, uploaded, to reverse", "1", 103, s.stay, kDaughter, 103},
      {"cancelled: not to upload", "0", 106, s.stay, kDaughter, 0},
      {"cancelled: still to reverse", "1", 106, s.stay, kDaughter, 105},
      {"another newborn's name", "0", 102, s.stay, QStringLiteral("林秀之子"), 0},
      {"another kind", "2", 102, s.stay, kDaughter, 0},
      {"a settlement of another stay", "0", 200, s.stay, kDaughter, 0},
      {"an unknown settlement", "0", 999, s.stay, kDaughter, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ins::GetNewbornJZDH(db(), c.newborn, QString::fromLatin1(c.kind), c.settlement, c.stay), c.expected);
  }
}

// The batch holds the newborn settlement's lines only; a settlement that is
// not the newborn's is refused.
TEST_P(NewbornInsuranceTest, TheNewbornsLinesAsABatch) {
  const SettleStaySpec s = Mother(3);
  Settlement(s, 300, QString());
  Settlement(s, 301, kDaughter);
  const ins::NewbornBatch b = ins::PrepareNewbornBatch(db(), s.stay, 301, kDaughter);
  EXPECT_TRUE(b.message.isEmpty()) << b.message.toStdString();
  EXPECT_EQ(b.lines, 2);
  EXPECT_EQ(b.total, M("60"));
  EXPECT_FALSE(db().holdsWrites());
  for (const auto& [settlement, newborn] :
       std::initializer_list<std::pair<qint64, QString>>{{300, kDaughter}, {301, QStringLiteral("林秀之子")}, {999, kDaughter}}) {
    SCOPED_TRACE(settlement);
    const ins::NewbornBatch refused = ins::PrepareNewbornBatch(db(), s.stay, settlement, newborn);
    EXPECT_EQ(refused.id, 0);
    EXPECT_FALSE(refused.message.isEmpty());
  }
}

// The admission's card-state question: none for a state the insurer's list
// calls valid (or none given), whoever the patient.
TEST_P(NewbornInsuranceTest, TheCardStateIsCheckedAgainstTheInsurersList) {
  const SettleStaySpec s = Mother(4);
  const QString lost = QStringLiteral("该医保病人的医保卡状态为[挂失],不是有效的医保卡,确认继续办理入院登记吗?");
  const struct {
    QString state;
    qint64 patient;
    QString question;
  } cases[] = {
      {"", s.patient, ""},
      {QStringLiteral("有效"), s.patient, ""},
      {QStringLiteral(" 有效 "), 0, ""},
      {QStringLiteral("挂失"), s.patient, lost},
      {QStringLiteral("挂失"), 0, lost},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state.toStdString() + " " + std::to_string(c.patient));
    EXPECT_EQ(ins::CheckYBCardState(db(), c.state, c.patient), c.question);
  }
}

// After the mother's settlement the daughter is registered under her card
// (once) and her settlement's charges uploaded; the insurer's serial and
// document are kept. A rural-scheme mother's requests go to the scheme's
// folder.
TEST_P(NewbornInsuranceTest, TheMothersSettlementRegistersAndUploadsHerDaughter) {
  struct Case {
    const char* what;
    QString serial, sex, category;
    QStringList requests;
    QString sexCode;
  } cases[] = {
      {"not registered yet", "", QStringLiteral("女"), "01", {"yb [xserydj]", "yb [xsezysf]"}, "2"},
      {"registered before", "XSEZY0007", QStringLiteral("女"), "01", {"yb [xsezysf]"}, ""},
      {"a boy of a rural-scheme mother", "", QStringLiteral("男"), "NH", {"nh [xserydj]", "nh [xsezysf]"}, "1"},
  };
  qint64 n = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartSim({"* ok"});
    const SettleStaySpec s = Mother(++n, c.serial, c.sex, c.category);
    Settlement(s, n * 10 + 1, kDaughter);
    Settlement(s, n * 10 + 2, QString());
    messages.clear();
    EXPECT_EQ(ins::UploadNewbornYBCharges(n * 10 + 2, s.stay), QStringList{kDaughter})
        << messages.texts().join('\n').toStdString();
    QList<his::testing::InsuranceSimProcess::Taken> taken;
    ASSERT_EQ(Taken(&taken), c.requests);
    const QString serial = c.serial.isEmpty() ? sim->Serials("registered").value(0) : c.serial;
    if (c.serial.isEmpty()) {
      const QStringList& r = taken.front().lines;
      for (const QString& line : {QStringLiteral("mqcard=K0001"), "xbie00=" + c.sexCode, QStringLiteral("csrqi0=20261202"),
                                  QStringLiteral("rysj00=0835"), QStringLiteral("cyrq00=20261206"),
                                  QStringLiteral("cysj00=1420"), QStringLiteral("rydjr0=王收费")})
        EXPECT_TRUE(r.contains(line)) << line.toStdString() << " in " << r.join('|').toStdString();
      EXPECT_EQ(Serial(s), serial);
    }
    const QStringList& up = taken.back().lines;
    for (const QString& line : {"zylsh0=" + serial, QStringLiteral("cfxms0=2"), QStringLiteral("fpzje0=60.00"),
                                QStringLiteral("yydjh0=%1").arg(n * 10 + 1), QStringLiteral("sfsj00=0835"),
                                QStringLiteral("sfren0=王收费"), QStringLiteral("bcsfcs=1"), QStringLiteral("[xsezysfmx]")})
      EXPECT_TRUE(up.contains(line)) << line.toStdString() << " in " << up.join('|').toStdString();
    EXPECT_EQ(Document(n * 10 + 1), sim->Serials("settled").value(0));
    EXPECT_TRUE(Document(n * 10 + 2).isEmpty());
    EXPECT_FALSE(messages.sawText(QStringLiteral("未上传")));
    sim->Stop();
  }
}

// A newborn left out is named to the cashier with why, and nothing of it is
// kept; the insurer hears nothing of a newborn without a settlement or lines.
TEST_P(NewbornInsuranceTest, ANewbornLeftOutIsNamedWithWhy) {
  struct Case {
    const char* what;
    bool newbornSettled, lines;
    QStringList script;
    QStringList requests;
    const char* told;
  } cases[] = {
      {"no settlement of hers", false, true, {"* ok"}, {}, "没有本次结算中未上传的婴儿结算记录"},
      {"a settlement without lines", true, false, {"* ok"}, {}, "没有费用明细"},
      {"the registration refused", true, true, {"next error 母亲医保卡无效", "* ok"}, {"yb [xserydj]"},
       "医保入院登记未成功"},
      {"the upload refused", true, true, {"next ok", "next error 费用明细不符", "* ok"},
       {"yb [xserydj]", "yb [xsezysf]"}, "医保费用上传未成功"},
  };
  qint64 n = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartSim(c.script);
    const SettleStaySpec s = Mother(++n);
    if (c.newbornSettled) Settlement(s, n * 10 + 1, kDaughter, QString(), false, c.lines);
    Settlement(s, n * 10 + 2, QString());
    messages.clear();
    EXPECT_TRUE(ins::UploadNewbornYBCharges(n * 10 + 2, s.stay).isEmpty());
    EXPECT_EQ(Taken(), c.requests);
    EXPECT_TRUE(messages.sawText(QString::fromUtf8(c.told))) << messages.texts().join('\n').toStdString();
    EXPECT_TRUE(messages.sawText(kDaughter));
    EXPECT_EQ(Document(n * 10 + 1), "");
    if (QString::fromUtf8(c.what) != QStringLiteral("the upload refused")) EXPECT_EQ(Serial(s), "");
    EXPECT_FALSE(db().holdsWrites());
    sim->Stop();
  }
}

// What the insurer confirmed and cannot be kept (the newborn or its
// settlement gone from the stay while the insurer answered) is taken back
// there at once and the cashier told.
TEST_P(NewbornInsuranceTest, AnAnswerThatCannotBeKeptIsTakenBackAtTheInsurer) {
  struct Case {
    const char* what;
    QStringList script;
    const char* removal;
    QStringList requests;
    const char* serials;  // what the simulator gave and then took back
  } cases[] = {
      {"the registration", {"next late 2 ok", "* ok"}, "delete from BQ_JSXX00 where ZYID00 = :z",
       {"yb [xserydj]", "yb [xserydjcx]"}, "registered"},
      {"the upload", {"next ok", "next late 2 ok", "* ok"}, "update ZY_JZB000 set ZYID00 = -1 where YEXM00 = :n",
       {"yb [xserydj]", "yb [xsezysf]", "yb [xsezysfcx]"}, "settled"},
  };
  qint64 n = 30;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartSim(c.script);
    const SettleStaySpec s = Mother(++n);
    Settlement(s, n * 10 + 1, kDaughter);
    Settlement(s, n * 10 + 2, QString());
    messages.clear();
    const QString removal = QString::fromUtf8(c.removal);
    // Taken away while the insurer is still answering the late request.
    const bool upload = removal.startsWith(QStringLiteral("update"));
    const QString awaited = upload ? QStringLiteral("[xsezysf]") : QStringLiteral("[xserydj]");
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (!sim->Serials(QStringLiteral("request")).contains(awaited)) return;
      poll.stop();
      db().exec(removal, upload ? Binds{{":n", kDaughter}} : Binds{{":z", s.stay}});
      db().commit();
    });
    poll.start(50);
    EXPECT_TRUE(ins::UploadNewbornYBCharges(n * 10 + 2, s.stay).isEmpty());
    poll.stop();
    EXPECT_EQ(Taken(), c.requests);
    const QStringList given = sim->Serials(c.serials);
    ASSERT_FALSE(given.isEmpty());
    const QStringList back = sim->Serials(upload ? "reversed" : "unregistered");
    EXPECT_EQ(back, QStringList{given.last()});
    EXPECT_TRUE(messages.sawText(QStringLiteral("已在医保中心冲销"))) << messages.texts().join('\n').toStdString();
    EXPECT_FALSE(db().holdsWrites());
    sim->Stop();
  }
}

// Before a settlement is undone the newborn's upload is taken back and its
// document emptied; a reversal the insurer refuses keeps it.
TEST_P(NewbornInsuranceTest, TheReversalEmptiesTheDocumentOnlyWhenTheInsurerTookItBack) {
  for (const bool refused : {false, true}) {
    SCOPED_TRACE(refused);
    StartSim({"known XSEDJ0401 XSEDJ0402", refused ? "next error 单据不存在" : "* ok", "* ok"});
    const SettleStaySpec s = Mother(refused ? 41 : 40, "XSEZY0400");
    Settlement(s, 401 + (refused ? 10 : 0), kDaughter, "XSEDJ0401");
    Settlement(s, 402 + (refused ? 10 : 0), kDaughter, "XSEDJ0402");
    // With no newborn named, every uploaded settlement of every newborn.
    const ins::NewbornCancelResult r = ins::CancelNewbornYBCharges(QString(), "Y", 0, s.stay);
    EXPECT_EQ(Taken(), (QStringList{"yb [xsezysfcx]", "yb [xsezysfcx]"}));
    EXPECT_EQ(r.reversed.size(), refused ? 1 : 2);
    EXPECT_EQ(r.failed.size(), refused ? 1 : 0);
    EXPECT_EQ(Document(401 + (refused ? 10 : 0)), refused ? "XSEDJ0401" : "");
    EXPECT_EQ(Document(402 + (refused ? 10 : 0)), "");
    EXPECT_EQ(Serial(s), "XSEZY0400");
    EXPECT_FALSE(db().holdsWrites());
    sim->Stop();
  }
}

// A newborn's settlement whose charges went up under the mother's card,
// settled again: the upload is taken back at the insurer before anything
// else and its document emptied; a reversal the insurer refuses stops the
// re-settlement, nothing booked and the document kept.
TEST_P(NewbornInsuranceTest, ANewbornsSettlementSettledAgainTakesItsUploadBackFirst) {
  testing::SetSystemParam(db(), "ZY_XSEYBDJ", "Y");
  const struct {
    const char* what;
    qint64 n;
    const char* answer;
    bool settled;
  } cases[] = {{"taken back", 60, "* ok", true}, {"kept by the insurer", 61, "next error 单据不存在", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const qint64 no = c.n * 10 + 1;
    const QString document = QStringLiteral("XSEDJ%1").arg(no);
    StartSim({"known " + document, QString::fromUtf8(c.answer), "* ok"});
    const SettleStaySpec s = Mother(c.n, QStringLiteral("XSEZY%1").arg(c.n));
    Settlement(s, no, kDaughter, document);
    ResettleChoice choice;
    choice.patient = s.patient;
    choice.stay = s.stay;
    choice.settlement = no;
    choice.owner = kOwnerBaby;
    choice.ownerText = kDaughter;
    choice.reason = QStringLiteral("重新结算");
    choice.approver = QStringLiteral("李主任");
    testing::RunAnswers prompts;
    SettlementRun run;
    EXPECT_EQ(RunResettlement(db(), choice, prompts, &run), c.settled) << prompts.all().toStdString();
    EXPECT_FALSE(db().holdsWrites());
    EXPECT_EQ(Taken(), QStringList{"yb [xsezysfcx]"});
    EXPECT_EQ(Document(no), c.settled ? QString() : document);
    EXPECT_EQ(Text("select coalesce(QXBZ00, '0') from ZY_JZB000 where JZDH00 = :n", {{":n", no}}), c.settled ? "1" : "0");
    EXPECT_EQ(db().scalar("select count(*) from ZY_JZB000 where ZYID00 = :z", {{":z", s.stay}}).toInt(), c.settled ? 2 : 1);
    if (c.settled) {
      EXPECT_EQ(db().scalar("select CXJZDH from ZY_JZB000 where JZDH00 = :n", {{":n", run.settlementNo}}).toLongLong(), no);
    } else {
      EXPECT_TRUE(prompts.all().contains(QStringLiteral("新生儿医保费用冲销未成功"))) << prompts.all().toStdString();
      EXPECT_TRUE(prompts.all().contains(kDaughter + QStringLiteral(": ") + document));
    }
    sim->Stop();
  }
}

// The re-upload window: the newborns born in the period with their
// settlements; each button redoes its exchange and keeps the answer, and
// refuses what does not fit the newborn's state before anything is sent.
TEST_P(NewbornInsuranceTest, TheReuploadWindowRedoesEachExchange) {
  StartSim({"* ok"});
  const SettleStaySpec s = Mother(50);
  Settlement(s, 501, kDaughter);
  Settlement(s, 502, kDaughter, QString(), false, false);  // no lines
  ins::TFrmZYSF_XSEYCSJBC f;
  f.edFromDate->setDate(QDate(2026, 12, 1));
  f.edToDate->setDate(QDate(2026, 12, 31));
  f.edZYH000->setText(s.inpatientNo);
  f.btnQueryClick();
  ASSERT_EQ(f.Newborns().size(), 1);
  ASSERT_EQ(f.Settlements().size(), 2);
  EXPECT_TRUE(f.bt_xsrfyfs->isEnabled());
  const auto refused = [&](QPushButton* b, const char* text) {
    messages.clear();
    b->click();
    EXPECT_TRUE(messages.sawText(QString::fromUtf8(text))) << messages.texts().join('|').toStdString();
    EXPECT_TRUE(Taken().isEmpty());
  };
  const auto sent = [&](QPushButton* b, const QStringList& requests) {
    messages.clear();
    b->click();
    EXPECT_EQ(Taken(), requests) << messages.texts().join('|').toStdString();
  };
  refused(f.bt_xsrqxry, "该婴儿医保住院号为空或0,无法进行入院登记冲销！");
  sent(f.bt_xserydj, {"yb [xserydj]"});
  const QString serial = sim->Serials("registered").value(0);
  EXPECT_EQ(Serial(s), serial);
  EXPECT_EQ(f.CurrentNewborn().value("YEZYH0").toString().trimmed(), serial);
  refused(f.bt_xserydj, "该婴儿已在医保办理入院登记,无法进行入院登记！");
  refused(f.bt_xsrfycx, "该笔费用未发送,无法进行费用冲销！");
  sent(f.bt_xsrfyfs, {"yb [xsezysf]"});
  const QString document = sim->Serials("settled").value(0);
  EXPECT_EQ(Document(501), document);
  refused(f.bt_xsrfyfs, "该笔费用已发送,无法进行费用发送！");
  // A reversal the insurer refuses keeps the document; the next one takes it.
  sim->SetScript({"next error 医保中心忙", "* ok"});
  sent(f.bt_xsrfycx, {"yb [xsezysfcx]"});
  EXPECT_EQ(Document(501), document);
  sent(f.bt_xsrfycx, {"yb [xsezysfcx]"});
  EXPECT_EQ(Document(501), "");
  sent(f.bt_xsrqxry, {"yb [xserydjcx]"});
  EXPECT_EQ(Serial(s), "");
  // A preparation the schema refuses is told, and nothing is sent.
  const ProcInfo prepare = *procs::findProcedure("SP_ZY_YBJK00_YEFJ00");
  procs::registerProcedure({"SP_ZY_YBJK00_YEFJ00", [](ProcCall& c) { c.fail("婴儿费用明细生成失败", "test"); },
                            prepare.takesCommitFlag, prepare.autonomous});
  f.SelectSettlement(0);
  refused(f.bt_xsrfyfs, "婴儿费用明细生成失败");
  procs::registerProcedure(prepare);
  EXPECT_EQ(Document(501), "");
  // A settlement without lines is not sent.
  f.SelectSettlement(1);
  refused(f.bt_xsrfyfs, "该笔结算没有费用明细,无法进行费用发送！");
  // Without the mother's discharge date no button acts.
  db().exec("update ZY_BRXXB0 set CYRQ00 = null where ZYID00 = :z", {{":z", s.stay}});
  db().commit();
  f.btnQueryClick();
  for (QPushButton* b : {f.bt_xserydj, f.bt_xsrqxry, f.bt_xsrfyfs, f.bt_xsrfycx})
    refused(b, "母亲的出院日期不能为空！");
}

HIS_INSTANTIATE_DB_TEST(NewbornInsuranceTest);

}  // namespace
}  // namespace his::settlement
