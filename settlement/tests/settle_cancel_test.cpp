// Cancelling a settlement as the cashier does it from "取消病人结算记录": the
// list of today's settlements with a valid invoice, the two questions, the
// database cancel and the insurer's reversals in one transaction. Each case
// starts from a seeded settlement: charge documents and lines stamped with
// it, the deposits it took, the money document it wrote, its invoice paper
// and items, and the account as the settlement left it.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/base/ini_file.h"
#include "core/db/stored_proc.h"
#include "core/params/system_params.h"
#include "core/rights/form_registry.h"
#include "core/session/session_state.h"
#include "insurance/yb_exchange.h"
#include "insurance/yb_wait_form.h"
#include "settlement/settle_cancel_form.h"
#include "settlement/settle_cancel_service.h"
#include "settlement/tests/settle_test_support.h"
#include "testing/db_fixture.h"
#include "testing/dialog_answerer.h"
#include "testing/insurance_sim_process.h"
#include "testing/test_paths.h"

namespace his::settlement {
void RegisterSettlementForms();

namespace {

using testing::SeedDeposit;
using testing::SeedDocument;
using testing::SeedSettleStay;
using testing::SettleStaySpec;

constexpr qint64 kSettlement = 60001;
constexpr qint64 kOwnCashDocument = 9301;

struct SettledSpec {
  int fee = 1;                 // 3 insured
  QString ybdjh = "0";         // the insurer's document of the charges and the settlement
  QString bjzyh, bjdjh;        // the third folder's stay number and registration
  QString state = "2";         // the stay's state after the settlement
  bool ownDocumentHandedIn = false;
  QString baby;
};

class SettleCancelTest : public his::testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    his::testing::ensureApplication();
    RegisterSettlementForms();
    saved_ = Session();
    Session().OperatorId = 1001;
    Session().OperatorName = QStringLiteral("王收费");
    Session().NonTaxBillOn.clear();
    SysParams = std::make_unique<Tparameter>(Session().SystemCode);
    today_ = db().serverNow().date().toString("yyyyMMdd");
  }
  void TearDown() override {
    QList<QPointer<QWidget>> forms;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<TfrmZYSF_CANCEL_JS0000*>(w)) forms << w;
    for (const QPointer<QWidget>& w : forms) delete w.data();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    sim_.reset();
    Session() = saved_;
    insurance::YB() = insurance::YBExchangeValues{};
    SysParams.reset();
    ResetSystemParams();
    DbTest::TearDown();
  }
  void setParam(const QString& name, const QString& value) { testing::SetSystemParam(db(), name, value); }

  // The account before the settlement: cash 500.00 and transfer 200.00, the
  // open self-paid charges (130.00) pre-deducted. The settlement took a cash
  // deposit of 300.00 and a transfer of 100.00 and settled the charges.
  SettleStaySpec SeedSettled(const SettledSpec& x) {
    SettleStaySpec s = testing::NthStay(1, QStringLiteral("C"));
    s.fee = x.fee;
    s.insurance = x.fee == 3 ? QStringLiteral("01") : QStringLiteral("0");
    s.insuranceStayNo = x.fee == 3 ? QStringLiteral("YB0001") : QStringLiteral("0");
    s.cash = Money::fromCents(50000 - 30000);
    s.transfer = Money::fromCents(20000 - 10000);
    SeedSettleStay(db(), s);
    db().exec("update ZY_BRZHXX set YKZYE0 = :yk where BRID00 = :b",
              {{":yk", Money::fromCents(55000 - 40000 + 13000).toVariant()}, {":b", s.patient}});
    db().exec("update ZY_BRXXB0 set BRZT00 = :st, BJZYH0 = :bj where ZYID00 = :z",
              {{":st", x.state}, {":bj", x.bjzyh}, {":z", s.stay}});
    SeedDocument(db(), s, {9001, "20261205", {{1, "普通床位费", Money::fromCents(3000), 3, Money()}}, x.baby, {},
                           kSettlement});
    SeedDocument(db(), s, {9002, "20261206", {{10, "血常规", Money::fromCents(2000), 2, Money()}}, x.baby, {},
                           kSettlement});
    // One open document the settlement did not take.
    SeedDocument(db(), s, {9003, "20261207", {{10, "血常规", Money::fromCents(2000), 1, Money()}}});
    db().exec("update ZY_BRFY00 set YBDJH0 = :d where JZDH00 = :n", {{":d", x.ybdjh}, {":n", kSettlement}});
    SeedDeposit(db(), s, 9101, Money::fromCents(30000), 8, kSettlement);
    SeedDeposit(db(), s, 9102, Money::fromCents(10000), 8, kSettlement);
    db().exec("update ZY_BRJFB0 set ZFFS00 = 2, ZFFSMC = '支票', HSRQ00 = '20261208', HSCZY0 = 1001 where DJH000 = 9102");
    db().exec("update ZY_BRJFB0 set HSRQ00 = '20261208', HSCZY0 = 1001 where DJH000 = 9101");
    // The settlement's own cash document: 270.00 back to the patient.
    db().exec("insert into ZY_BRJFB0 (DJH000, BRID00, ZYID00, JFLBID, PJH000, JFRQ00, JFSJ00, ZFFS00, ZFFSMC, JFJE00, "
              "JFBZ00, JKBID0, JZDH00) values (:d, :b, :z, 2, 0, '20261208', '10:00:00', 1, '现金', -270, '1', :jk, :n)",
              {{":d", kOwnCashDocument}, {":b", s.patient}, {":z", s.stay}, {":jk", x.ownDocumentHandedIn ? 77 : 0},
               {":n", kSettlement}});
    db().exec("insert into ZY_PJSYQK (PJH000, PLBH00, PJXH00, PJZT00, JZDH00) values (7001, 3, 'FP0001', '0', :n)",
              {{":n", kSettlement}});
    db().exec("insert into ZY_JZB000 (JZDH00, ZYID00, BRID00, ZYH000, XM0000, XB0000, JFLBID, FBBH00, YEXM00, QSDJH0, "
              "ZZDJH0, BRZJE0, HJJE00, ZFJE00, PJH000, JZRQ00, JZSJ00, JZY000, JZYXM0, YBDJH0, XJDJH0, BJDJH0) "
              "values (:n, :z, :b, :zyh, :xm, '女', 2, :fb, :ye, 9001, 9002, 130, 130, 130, 7001, :rq, '10:00:00', "
              "1001, '王收费', :ybdjh, :xj, :bjdjh)",
              {{":n", kSettlement}, {":z", s.stay}, {":b", s.patient}, {":zyh", s.inpatientNo}, {":xm", s.name},
               {":fb", x.fee}, {":ye", x.baby.isEmpty() ? QVariant(QString()) : QVariant(x.baby)}, {":rq", today_},
               {":ybdjh", x.ybdjh}, {":xj", kOwnCashDocument},
               {":bjdjh", x.bjdjh.isEmpty() ? QVariant(0) : QVariant(x.bjdjh.toLongLong())}});
    db().exec("insert into ZY_JZMX00 (JZDH00, XMBH00, XMMC00, XMJE00, ZFJE00) values (:n, '01', '床位费', 90, 90)",
              {{":n", kSettlement}});
    db().commit();
    return s;
  }

  TfrmZYSF_CANCEL_JS0000* Open() {
    auto* f = qobject_cast<TfrmZYSF_CANCEL_JS0000*>(CreateRegisteredForm(QStringLiteral("TfrmZYSF_CANCEL_JS0000")));
    f->show();
    f->edZYH000->setText(QStringLiteral("C"));
    f->BtnRefreshClick();
    return f;
  }

  // What the cancel leaves: the open documents, the open deposits, the
  // account (cash, transfer, total, pre-deducted), the paper's state and the
  // settlement's mark.
  struct Outcome {
    int openDocuments, openLines, openDeposits;
    QString cash, transfer, total, preDeducted, paper, mark;
    bool operator==(const Outcome&) const = default;
  };
  Outcome Now(const SettleStaySpec& s) {
    auto count = [&](const char* sql) { return db().scalar(sql, {{":z", s.stay}}).toInt(); };
    QSqlQuery a = db().select("select XJYE00, ZZYE00, ZYE000, YKZYE0 from ZY_BRZHXX where BRID00 = :b", {{":b", s.patient}});
    a.next();
    auto m = [&](int i) { return Money::fromVariant(a.value(i)).toString(2); };
    Outcome o{count("select count(*) from ZY_BRFY00 where ZYID00 = :z and JZDH00 = 0"),
              count("select count(*) from ZY_FYMX00 where ZYID00 = :z and JZDH00 = 0"),
              count("select count(*) from ZY_BRJFB0 where ZYID00 = :z and JZDH00 = 0 and HSRQ00 is null"),
              m(0), m(1), m(2), m(3),
              // The invoice voided, stamped with who took it back (for the voided receipts' list).
              db().scalar("select PJZT00 || '/' || coalesce(cast(HSCZY0 as varchar(10)), '') || case when HSRQ00 = SERVER_DATE()"
                          " then ' today' else '' end from ZY_PJSYQK where PJH000 = 7001").toString(),
              db().scalar("select coalesce(QXBZ00, '0') from ZY_JZB000 where JZDH00 = :n", {{":n", kSettlement}}).toString()};
    a.finish();
    return o;
  }
  const Outcome kSettled{1, 1, 0, "200.00", "100.00", "300.00", "280.00", "0/", "0"};
  const Outcome kCancelled{3, 3, 2, "500.00", "200.00", "700.00", "550.00", "1/1001 today", "1"};

  // Takes the seeded settlement and its stay away for the next case.
  void ResetDatabase() {
    const SettleStaySpec s = testing::NthStay(1, QStringLiteral("C"));
    const Binds z{{":z", s.stay}};
    for (const char* table : {"ZY_BRFY00", "ZY_FYMX00", "ZY_BRJFB0", "ZY_JZB000", "ZY_YBLSZ0", "ZY_JZB000_DBZ000",
                              "ZY_BRXXB0"})
      db().exec(QStringLiteral("delete from %1 where ZYID00 = :z").arg(QString::fromLatin1(table)), z);
    db().exec("delete from ZY_BRZHXX where BRID00 = :b", {{":b", s.patient}});
    db().exec("delete from BM_BRXXB0 where BRID00 = :b", {{":b", s.patient}});
    db().exec("delete from BM_YBJS00 where BRID00 = :b", {{":b", s.patient}});
    db().exec("delete from ZY_PJSYQK where PJH000 in (7001, 5009101, 5009102)");
    db().exec("delete from ZY_JZMX00 where JZDH00 = :n", {{":n", kSettlement}});
    db().exec("delete from XT_XTCZRZ where CZTable = 'ZY_JZB000'");
    db().commit();
  }

  // The insurance client simulator on fresh exchange folders.
  void StartInsurer(const QStringList& script) {
    dir_ = std::make_unique<QTemporaryDir>();
    const QString yb = dir_->path() + "/yb", bj = dir_->path() + "/bj";
    QDir().mkpath(yb);
    QDir().mkpath(bj);
    Session().YBExchangeDir = yb;
    Session().YBExchangeDirOrig = yb;
    Session().BJExchangeDir = bj;
    Session().NHExchangeDir.clear();
    Session().TLExchangeDir.clear();
    Session().YBInterfaceKind.clear();
    sim_ = std::make_unique<his::testing::InsuranceSimProcess>(his::testing::InsuranceSimProgram(),
                                                                dir_->path() + "/script.txt");
    sim_->Start({yb, bj}, script);
  }
  void SeedLedger(const SettleStaySpec& s, const char* kind) {
    db().exec("insert into ZY_YBLSZ0 (ID0000, ZYID00, JZDH00, YBJSLX, YBJSZT) values (:id, :z, :n, :k, '2')",
              {{":id", db().nextVal("SQ_ZY_YBLSZ0_ID0000")}, {":z", s.stay}, {":n", kSettlement}, {":k", kind}});
    db().commit();
  }
  // kind:step:reversal of each ledger row (a reversal row's own document).
  QStringList LedgerReversals(const SettleStaySpec& s) {
    QStringList out;
    QSqlQuery q = db().select("select YBJSLX, YBJSZT, coalesce(YBCXDH, ''), coalesce(YBDJH0, '') from ZY_YBLSZ0 "
                              "where ZYID00 = :z order by ID0000",
                              {{":z", s.stay}});
    while (q.next()) {
      const QString reversal = q.value(1).toString() == "4" ? q.value(3).toString() : q.value(2).toString();
      out << q.value(0).toString() + ':' + q.value(1).toString() + ':' + (reversal.startsWith("CX") ? "CX" : reversal);
    }
    return out;
  }

  QString today_;
  SessionState saved_;
  std::unique_ptr<QTemporaryDir> dir_;
  std::unique_ptr<his::testing::InsuranceSimProcess> sim_;
};

// A self-pay settlement: nothing goes to the insurer; the charges, the
// deposits and the account are as before the settlement, the paper is
// voided, the settlement kept and marked; the money document the settlement
// wrote goes, or, once handed in, stays with a counter-row of today.
TEST_P(SettleCancelTest, TheCancelPutsChargesDepositsAndAccountBack) {
  struct Case {
    const char* what;
    bool handedIn;
    QString state, stateAfter;
  } cases[] = {
      {"interim settlement", false, "2", "2"},
      {"its cash document handed in", true, "2", "2"},
      {"annual settlement", false, "6", "2"},
      {"ward discharged", false, "3", "3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SettledSpec x;
    x.ownDocumentHandedIn = c.handedIn;
    x.state = c.state;
    const SettleStaySpec s = SeedSettled(x);
    ASSERT_EQ(Now(s), kSettled);
    TfrmZYSF_CANCEL_JS0000* f = Open();
    ASSERT_EQ(f->RowCount(), 1);
    EXPECT_TRUE(f->cbYBCX->isChecked());
    EXPECT_FALSE(f->cbYBCX->isEnabled());
    QPointer<TfrmZYSF_CANCEL_JS0000> form = f;
    messages.clear();
    messages.yesNoAnswers = {true, true};
    EXPECT_TRUE(f->btnOKClick()) << messages.texts().join('|').toStdString();
    EXPECT_EQ(messages.texts(), (QStringList{"确定对该病人进行取消结算记录吗?",
                                             "请收回病人手中的原发票及其它相关的票据,确认已收回了吗?"}));
    EXPECT_EQ(Now(s), kCancelled);
    EXPECT_EQ(db().scalar("select BRZT00 from ZY_BRXXB0 where ZYID00 = :z", {{":z", s.stay}}).toString(), c.stateAfter);
    EXPECT_EQ(db().scalar("select count(*) from ZY_BRJFB0 where DJH000 = :d", {{":d", kOwnCashDocument}}).toInt(),
              c.handedIn ? 1 : 0);
    QSqlQuery counter = db().select("select JFJE00, JFRQ00, JKBID0, JZDH00 from ZY_BRJFB0 where CZLX00 = 'Q'");
    if (c.handedIn) {
      ASSERT_TRUE(counter.next());
      EXPECT_EQ(Money::fromVariant(counter.value(0)), Money::fromCents(27000));
      EXPECT_EQ(counter.value(1).toString(), today_);
      EXPECT_EQ(counter.value(2).toLongLong(), 0);
      EXPECT_EQ(counter.value(3).toLongLong(), kSettlement);
    } else {
      EXPECT_FALSE(counter.next());
    }
    counter.finish();
    EXPECT_FALSE(db().holdsWrites());
    // The list no longer offers it.
    TfrmZYSF_CANCEL_JS0000* again = Open();
    EXPECT_EQ(again->RowCount(), 0);
    delete again;
    delete form.data();
    ResetDatabase();
  }
}

// The procedure refuses a settlement cancelled already and a stay settled
// out or absconded meanwhile, and leaves all as it was.
TEST_P(SettleCancelTest, TheProcedureRefusesWhatMayNotBeCancelled) {
  struct Case {
    const char* what;
    QString state;
    bool cancelledBefore;
    QString message;
  } cases[] = {
      {"cancelled already", "2", true, "该结算记录已经取消,不能再次取消!"},
      {"settled out", "4", false, "该病人已经办理出院,不能取消结算!"},
      {"absconded", "5", false, "该病人已经办理出院,不能取消结算!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SettledSpec x;
    x.state = c.state;
    const SettleStaySpec s = SeedSettled(x);
    if (c.cancelledBefore) {
      db().exec("update ZY_JZB000 set QXBZ00 = '1' where JZDH00 = :n", {{":n", kSettlement}});
      db().commit();
    }
    const Outcome before = Now(s);
    const ProcMessage m = CancelSettlementRecord(db(), kSettlement, 1001, QStringLiteral("王收费"));
    EXPECT_EQ(m.user, c.message);
    db().rollback();
    EXPECT_EQ(Now(s), before);
    ResetDatabase();
  }
}

// Two desks list the same settlement; the first cancels it, the second is
// refused by the procedure and changes nothing.
TEST_P(SettleCancelTest, OfTwoDesksCancellingOneSettlementOneCancels) {
  const SettleStaySpec s = SeedSettled({});
  TfrmZYSF_CANCEL_JS0000* first = Open();
  ASSERT_EQ(first->RowCount(), 1);
  auto other = openSecondConnection("desk2");
  messages.yesNoAnswers = {true, true};
  ASSERT_TRUE(first->btnOKClick());
  const Outcome cancelled = Now(s);
  EXPECT_EQ(cancelled, kCancelled);
  const ProcMessage m = CancelSettlementRecord(*other, kSettlement, 1002, QStringLiteral("李收费"));
  EXPECT_EQ(m.user, "该结算记录已经取消,不能再次取消!");
  other->rollback();
  EXPECT_EQ(Now(s), cancelled);
  EXPECT_EQ(db().scalar("select QXCZY0 from ZY_JZB000 where JZDH00 = :n", {{":n", kSettlement}}).toInt(), 1001);
}

// While one desk's cancel is open, the other's call waits for it and, once
// it committed, is refused.
TEST_P(SettleCancelTest, ASecondCancelWaitsForTheFirstAndIsRefused) {
  if (engine() != Engine::PostgreSQL) GTEST_SKIP() << "one writer at a time on SQLite";
  SeedSettled({});
  auto other = openSecondConnection("desk2");
  ASSERT_TRUE(CancelSettlementRecord(db(), kSettlement, 1001, QStringLiteral("王收费")).ok());
  // The first desk still holds the settlement: the second one's wait ends
  // with the lock-wait error, not with a second cancel.
  EXPECT_THROW(CancelSettlementRecord(*other, kSettlement, 1002, QStringLiteral("李收费")), DbError);
  other->rollback();
  db().commit();
  EXPECT_EQ(CancelSettlementRecord(*other, kSettlement, 1002, QStringLiteral("李收费")).user,
            "该结算记录已经取消,不能再次取消!");
  other->rollback();
}

// An insured settlement's cancel sends the insurer's reversal of its
// document, a third-folder registration a second one of kind "3", a split
// into two parts one reversal per part; a failed reversal rolls all back.
TEST_P(SettleCancelTest, TheInsurerReversesWhatItSettled) {
  struct Case {
    const char* what;
    QString bjzyh, bjdjh;
    bool split;
    QStringList script;
    bool cancels;
    QStringList requests;
    QStringList ledger;  // kind:reversal after the cancel
    bool toldConfirmed;  // the cashier told of reversals the insurer holds
  };
  const Case cases[] = {
      {"whole settlement", "", "", false, {"next ok"}, true, {"[zysfcx]"}, {"0:2:CX"}, false},
      {"with the third folder", "BJ01", "8801", false, {"next ok", "next ok"}, true, {"[zysfcx]", "[zysfcx]"},
       {"0:2:CX", "3:2:CX"}, false},
      {"two split parts", "", "", true, {"next ok", "next ok"}, true, {"[zysfcx]", "[zysfcx]"}, {"0:2:"}, false},
      {"the insurer refuses", "", "", false, {"next error 单据已冲销"}, false, {"[zysfcx]"}, {"0:2:"}, false},
      {"the second part is refused", "", "", true, {"next ok", "next error 单据已冲销"}, false,
       {"[zysfcx]", "[zysfcx]"}, {"0:2:", "0:4:CX"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setParam("ZY_SFBCYBJKRZ", "Y");
    setParam("ZY_DBZCEFKJS", c.split ? "Y" : "N");
    setParam("ZY_YBDBZJSJK", c.split ? "M" : "N");
    SettledSpec x;
    x.fee = 3;
    x.ybdjh = "DJ5001";
    x.bjzyh = c.bjzyh;
    x.bjdjh = c.bjdjh;
    const SettleStaySpec s = SeedSettled(x);
    SeedLedger(s, "0");
    if (!c.bjzyh.isEmpty()) SeedLedger(s, "3");
    if (c.split) {
      for (int i = 1; i <= 2; ++i)
        db().exec("insert into ZY_JZB000_DBZ000 (JZDH00, ZCJZDH, ZYID00, BRID00, DJH000, DBZBM0, YBDJH0, YBDHCX) "
                  "values (:j, :n, :z, :b, :d, :bm, :yb, '0')",
                  {{":j", kSettlement + i}, {":n", kSettlement}, {":z", s.stay}, {":b", s.patient}, {":d", 9400 + i},
                   {":bm", i == 1 ? QStringLiteral("K35.800") : QString()}, {":yb", QStringLiteral("DBZ%1").arg(i)}});
      db().commit();
    }
    StartInsurer(c.script);
    TfrmZYSF_CANCEL_JS0000* f = Open();
    ASSERT_EQ(f->RowCount(), 1);
    EXPECT_FALSE(f->cbYBCX->isChecked());
    messages.clear();
    messages.yesNoAnswers = {true, true};
    EXPECT_EQ(f->btnOKClick(), c.cancels) << messages.texts().join('|').toStdString();
    EXPECT_EQ(sim_->Requests(), c.requests);
    EXPECT_EQ(Now(s), c.cancels ? kCancelled : kSettled);
    EXPECT_EQ(LedgerReversals(s), c.ledger);
    EXPECT_EQ(messages.sawText("医保中心已冲销该结算"), c.toldConfirmed) << messages.texts().join('|').toStdString();
    if (c.split) {
      const int marked =
          db().scalar("select count(*) from ZY_JZB000_DBZ000 where ZCJZDH = :n and YBDHCX like 'CX%'", {{":n", kSettlement}})
              .toInt();
      const int replies = db().scalar("select count(*) from BM_YBJS00 where CZLBMC like '住院重新结算_住院收费_住院收费冲销_%'").toInt();
      EXPECT_EQ(marked, c.cancels ? 2 : 0);
      EXPECT_EQ(replies, c.cancels ? 2 : 0);
    }
    EXPECT_FALSE(db().holdsWrites());
    if (!c.cancels) delete f;
    sim_.reset();
    ResetDatabase();
  }
}

// The reversal carries the document of the settled charges.
TEST_P(SettleCancelTest, TheReversalCarriesTheSettledChargesDocument) {
  SettledSpec x;
  x.fee = 3;
  x.ybdjh = "DJ5001";
  SeedSettled(x);
  StartInsurer({"next ok"});
  TfrmZYSF_CANCEL_JS0000* f = Open();
  messages.yesNoAnswers = {true, true};
  ASSERT_TRUE(f->btnOKClick());
  // The simulator answers with the document it was asked to reverse.
  EXPECT_EQ(insurance::YB().YBReplyCxdjh, "DJ5001");
  EXPECT_EQ(f->ConfirmedReversals().size(), 1);
}

// A newborn's settlement whose charges the insurer holds: the cancel takes
// them back there inside its work and empties the document. A reversal the
// insurer refuses stops the cancel with the document kept; a cancel that
// fails after the insurer took them back still marks them not uploaded.
TEST_P(SettleCancelTest, ANewbornsUploadIsTakenBackWithItsSettlement) {
  struct Case {
    const char* what;
    QStringList script;
    bool nonTaxRefuses;
    bool cancels;
    const char* document;  // YBSM04 after
    const char* told;
  } cases[] = {
      {"taken back", {"* ok"}, false, true, "", ""},
      {"the insurer refuses", {"next error 单据不存在", "* ok"}, false, false, "XSEDJ9001", "新生儿医保费用冲销未成功"},
      {"the cancel fails afterwards", {"* ok"}, true, false, "", "取消结算未完成"},
  };
  const QString baby = QStringLiteral("林秀之女");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setParam("ZY_XSEYBDJ", "Y");
    SettledSpec x;
    x.fee = 3;
    x.baby = baby;
    const SettleStaySpec s = SeedSettled(x);
    db().exec("insert into BQ_JSXX00 (ZYID00, YEXM00, YEXB00, CSRQ00, YBZYH0) values (:z, :n, '女', '20261204', 'XSEZY9')",
              {{":z", s.stay}, {":n", baby}});
    db().exec("update ZY_JZB000 set YBSM04 = 'XSEDJ9001' where JZDH00 = :n", {{":n", kSettlement}});
    db().commit();
    if (c.nonTaxRefuses) {
      Session().NonTaxBillOn = QStringLiteral("M");
      setLoginIni("NONTAX", "STANDIN", "nontax.ini");
      IniFile::writeValue(QDir(programDir()).filePath("nontax.ini"), "SEND", "RESULT", "3");
    }
    StartInsurer(QStringList{"known XSEDJ9001"} + c.script);
    TfrmZYSF_CANCEL_JS0000* f = Open();
    messages.clear();
    messages.yesNoAnswers = {true, true};
    EXPECT_EQ(f->btnOKClick(), c.cancels) << messages.texts().join('|').toStdString();
    const QList<his::testing::InsuranceSimProcess::Taken> taken = sim_->TakenRequests();
    ASSERT_EQ(taken.size(), 1);
    EXPECT_EQ(taken[0].lines.value(0), "[xsezysfcx]");
    EXPECT_TRUE(taken[0].lines.contains("cxdjh0=XSEDJ9001")) << taken[0].lines.join('|').toStdString();
    EXPECT_EQ(Now(s), c.cancels ? kCancelled : kSettled);
    EXPECT_EQ(db().scalar("select coalesce(YBSM04, '') from ZY_JZB000 where JZDH00 = :n", {{":n", kSettlement}})
                  .toString()
                  .trimmed(),
              QString::fromUtf8(c.document));
    if (*c.told) EXPECT_TRUE(messages.sawText(QString::fromUtf8(c.told))) << messages.texts().join('|').toStdString();
    EXPECT_FALSE(db().holdsWrites());
    delete f;
    setParam("ZY_XSEYBDJ", "N");
    Session().NonTaxBillOn.clear();
    setLoginIni("NONTAX", "STANDIN", "");
    db().exec("delete from BQ_JSXX00 where ZYID00 = :z", {{":z", s.stay}});
    ResetDatabase();
  }
}

// The bill services at a cancel: the electronic bill voided (kind 2, or 12
// in emergency mode) inside the cancel, the non-tax platform told "100009",
// the invoicing system's void after the cancel is kept. A refusing service
// leaves the settlement as it was; an unreachable one in mode "M" stops the
// cancel before anything is written.
TEST_P(SettleCancelTest, TheBillServicesVoidTheInvoiceOrStopTheCancel) {
  const auto script = [&](const char* file, const char* section, const char* key, const char* value) {
    IniFile::writeValue(QDir(programDir()).filePath(QString::fromLatin1(file)), QString::fromLatin1(section),
                        QString::fromLatin1(key), QString::fromUtf8(value));
  };
  const auto calls = [&](const char* file) {
    QFile f(QDir(programDir()).filePath(QString::fromLatin1(file)));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  };
  struct Case {
    const char* what;
    std::function<void()> setUp;
    bool cancels;
    const char* text;       // a message the cashier sees ("" none asked for)
    const char* callsFile;  // the service's calls file and what it holds
    const char* call;
  } cases[] = {
      {"electronic bills unreachable in mode M", [&] { setParam("ZY_SFQYXPJJK", "M"); }, false,
       "新财政发票远程连接失败,无法正常打印发票！", nullptr, nullptr},
      {"the electronic bill voided",
       [&] {
         setParam("ZY_SFQYXPJJK", "Y");
         setLoginIni("EBILL", "STANDIN", "ebill.ini");
         script("ebill.ini", "CONNECT", "RESULT", "0");
         script("ebill.ini", "CALL", "RESULT", "0");
       },
       true, "", "ebill_calls.txt", "|2|1|"},
      {"the electronic bill voided in emergency mode",
       [&] {
         setParam("ZY_SFQYXPJJK", "Y");
         setLoginIni("EBILL", "STANDIN", "ebill.ini");
         script("ebill.ini", "CONNECT", "RESULT", "4");
         script("ebill.ini", "CALL", "RESULT", "0");
       },
       true, "", "ebill_calls.txt", "|12|1|"},
      {"the electronic bill refused",
       [&] {
         setParam("ZY_SFQYXPJJK", "Y");
         setLoginIni("EBILL", "STANDIN", "ebill.ini");
         script("ebill.ini", "CONNECT", "RESULT", "0");
         script("ebill.ini", "CALL", "RESULT", "5");
       },
       false, "", "ebill_calls.txt", "|2|1|"},
      {"the non-tax void",
       [&] {
         Session().NonTaxBillOn = QStringLiteral("Y");
         setLoginIni("NONTAX", "STANDIN", "nontax.ini");
         script("nontax.ini", "SEND", "RESULT", "0");
       },
       true, "", "nontax_calls.txt", "|100009|取消结算作废|"},
      {"the non-tax void refused",
       [&] {
         Session().NonTaxBillOn = QStringLiteral("M");
         setLoginIni("NONTAX", "STANDIN", "nontax.ini");
         script("nontax.ini", "SEND", "RESULT", "3");
         script("nontax.ini", "SEND", "ERROR", "票据号不存在");
       },
       false, "取消结算已使用发票作废错误:票据号不存在", "nontax_calls.txt", "|100009|"},
      {"the invoicing system's void after the cancel",
       [&] {
         setParam("ZY_SFQYCZPJKPJK", "Y");
         Params().ParamSFQYCZPJKPJK = QStringLiteral("Y");
         Params().InvoicingSystemOn = QStringLiteral("Y");
         setLoginIni("KPJK", "STANDIN", "kpjk.ini");
         script("kpjk.ini", "CONNECT", "RESULT", "1");
         script("kpjk.ini", "VOID", "REPLY", "作废成功");
       },
       true, "", "kpjk_calls.txt", "PDelPj|"},
      {"the invoicing system unreachable", [&] {
         setParam("ZY_SFQYCZPJKPJK", "Y");
         Params().ParamSFQYCZPJKPJK = QStringLiteral("Y");
         Params().InvoicingSystemOn = QStringLiteral("Y");
       },
       false, "连接开票系统不成功,请检查系统！", nullptr, nullptr},
      {"a newborn's settlement the insurer never had", [&] { setParam("ZY_XSEYBDJ", "Y"); }, true, "", nullptr,
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* f : {"ebill_calls.txt", "nontax_calls.txt", "kpjk_calls.txt"})
      QFile::remove(QDir(programDir()).filePath(QString::fromLatin1(f)));
    c.setUp();
    SettledSpec x;
    if (QString::fromUtf8(c.what).contains(QStringLiteral("newborn"))) x.baby = QStringLiteral("林秀之子");
    const SettleStaySpec s = SeedSettled(x);
    TfrmZYSF_CANCEL_JS0000* f = Open();
    messages.clear();
    messages.yesNoAnswers = {true, true};
    EXPECT_EQ(f->btnOKClick(), c.cancels);
    if (*c.text) EXPECT_TRUE(messages.sawText(QString::fromUtf8(c.text))) << messages.texts().join('|').toStdString();
    if (c.callsFile) EXPECT_TRUE(calls(c.callsFile).contains(QString::fromUtf8(c.call))) << calls(c.callsFile).toStdString();
    EXPECT_EQ(Now(s), c.cancels ? kCancelled : kSettled);
    EXPECT_FALSE(db().holdsWrites());
    delete f;
    for (const char* p : {"ZY_SFQYXPJJK", "ZY_XSEYBDJ", "ZY_SFQYCZPJKPJK"}) setParam(p, "N");
    Session().NonTaxBillOn.clear();
    Params().ParamSFQYCZPJKPJK = Params().InvoicingSystemOn = QStringLiteral("N");
    for (const char* section : {"EBILL", "NONTAX", "KPJK"}) setLoginIni(section, "STANDIN", "");
    ResetDatabase();
  }
}

// Keeping the insurer's settlement of an insured stay needs a supervisor
// with the right; it is logged, and without one nothing is cancelled.
TEST_P(SettleCancelTest, KeepingTheInsurersSettlementNeedsASupervisor) {
  for (bool verified : {false, true}) {
    SCOPED_TRACE(verified);
    SettledSpec x;
    x.fee = 3;
    x.ybdjh = "DJ5001";
    const SettleStaySpec s = SeedSettled(x);
    TfrmZYSF_CANCEL_JS0000* f = Open();
    QPointer<TfrmZYSF_CANCEL_JS0000> form = f;
    f->cbYBCX->setChecked(true);
    his::testing::DialogAnswerer dialogs;
    dialogs.answer({[verified](QDialog* d) {
      if (verified) static_cast<insurance::TfrmZYSF_CZYHD0*>(d)->SetVerifiedUser(0);
      d->accept();
    }});
    messages.clear();
    messages.yesNoAnswers = {true, true};
    EXPECT_EQ(f->btnOKClick(), verified) << messages.texts().join('|').toStdString();
    EXPECT_EQ(dialogs.titles, QStringList{"用户验证"});
    EXPECT_EQ(Now(s), verified ? kCancelled : kSettled);
    EXPECT_EQ(db().scalar("select count(*) from XT_XTCZRZ where CZTable = 'ZY_JZB000' and DATAID = :n",
                          {{":n", kSettlement}})
                  .toInt(),
              verified ? 1 : 0);
    delete form.data();
    ResetDatabase();
  }
}

// Split parts reversed without a request to the insurer are marked as
// reversed here, one part or all that are still open; a part the insurer
// reversed keeps its document.
TEST_P(SettleCancelTest, SplitPartsReversedWithoutARequestAreMarked) {
  struct Case {
    const char* what;
    bool all;
    QStringList marks;  // of parts 1, 2 and 3
  } cases[] = {{"every part", true, {"BDCX", "CX0009", "BDCX"}}, {"the first part", false, {"BDCX", "CX0009", "0"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SettledSpec x;
    x.fee = 3;
    const SettleStaySpec s = SeedSettled(x);
    for (int i = 1; i <= 3; ++i)
      db().exec("insert into ZY_JZB000_DBZ000 (JZDH00, ZCJZDH, ZYID00, BRID00, DJH000, YBDJH0, YBDHCX) "
                "values (:j, :n, :z, :b, :d, :yb, :cx)",
                {{":j", kSettlement + i}, {":n", kSettlement}, {":z", s.stay}, {":b", s.patient}, {":d", 9400 + i},
                 {":yb", QStringLiteral("DBZ%1").arg(i)}, {":cx", i == 2 ? QStringLiteral("CX0009") : QStringLiteral("0")}});
    db().commit();
    TfrmZYSF_CANCEL_JS0000* f = Open();
    EXPECT_TRUE(f->ReverseSplitSettlements(c.all, false, s.stay, s.patient, c.all ? kSettlement : kSettlement + 1));
    db().commit();
    QStringList marks;
    QSqlQuery q = db().select("select YBDHCX from ZY_JZB000_DBZ000 where ZCJZDH = :n order by JZDH00", {{":n", kSettlement}});
    while (q.next()) marks << q.value(0).toString();
    EXPECT_EQ(marks, c.marks);
    delete f;
    ResetDatabase();
  }
}

// The round trip: the settlement engine books a stay's open charges against
// its deposits, the cancel takes the settlement back; the charges, deposits,
// account and stay are as they were, for the whole stay, the mother only and
// an annual settlement.
TEST_P(SettleCancelTest, SettleThenCancelLeavesTheStayAsBefore) {
  struct Case {
    const char* what;
    const char* owner;
    const char* state;  // the stay's state as the settlement leaves it
  } cases[] = {{"all charges", "全部", "2"}, {"the mother's", "母亲", "2"}, {"annual settlement", "全部", "6"}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ++n;
    SettleStaySpec s = testing::NthStay(10 + n, QStringLiteral("R"));
    s.fee = 1;
    s.insurance = "0";
    s.insuranceStayNo = "0";
    s.cash = Money::fromCents(100000);
    s.transfer = Money::fromCents(30000);
    SeedSettleStay(db(), s);
    const qint64 first = 81000 + 10 * n;
    SeedDocument(db(), s, {first, "20261203", {{1, "床位费", Money::fromCents(40000), 1, Money()}}});
    SeedDocument(db(), s, {first + 1, "20261204", {{2, "检查费", Money::fromCents(41234), 1, Money()}}, "R之子"});
    SeedDeposit(db(), s, 82000 + 10 * n, Money::fromCents(100000));
    SeedDeposit(db(), s, 82001 + 10 * n, Money::fromCents(30000));
    db().exec("update ZY_BRJFB0 set ZFFS00 = 2, ZFFSMC = '支票' where DJH000 = :d", {{":d", 82001 + 10 * n}});
    db().exec("update ZY_BRZHXX set YKZYE0 = 481.66 where BRID00 = :b", {{":b", s.patient}});
    db().commit();

    auto snapshot = [&] {
      QStringList rows;
      const Binds z{{":z", s.stay}};
      for (const char* sql : {"select DJH000, JZDH00 from ZY_BRFY00 where ZYID00 = :z order by DJH000",
                              "select MXID00, JZDH00 from ZY_FYMX00 where ZYID00 = :z order by MXID00",
                              "select DJH000, JZDH00, coalesce(HSRQ00, ''), JFJE00 from ZY_BRJFB0 where ZYID00 = :z "
                              "order by DJH000",
                              "select BRZT00, coalesce(CYRQ00, '') from ZY_BRXXB0 where ZYID00 = :z"}) {
        QSqlQuery q = db().select(QString::fromUtf8(sql), z);
        while (q.next()) {
          QStringList cells;
          for (int i = 0; i < q.record().count(); ++i)
            cells << (i == 3 ? Money::fromVariant(q.value(i)).toString(2) : q.value(i).toString());
          rows << cells.join(',');
        }
      }
      QSqlQuery a = db().select("select XJYE00, ZZYE00, ZYE000, YKZYE0 from ZY_BRZHXX where BRID00 = :b",
                                {{":b", s.patient}});
      a.next();
      for (int i = 0; i < 4; ++i) rows << Money::fromVariant(a.value(i)).toString(2);
      return rows;
    };
    const QStringList before = snapshot();

    const bool mother = QString::fromUtf8(c.owner) == QStringLiteral("母亲");
    const Money total = mother ? Money::fromCents(40000) : Money::fromCents(81234);
    StoredProc p(db(), "SP_ZY_BRFY00_JS0000");
    p.set("AS_QSDJH0", first).set("AS_ZZDJH0", first + 1).set("AS_YBDJH0", "0").set("AS_ZYH000", s.inpatientNo);
    p.set("AD_ZYID00", s.stay).set("AD_BRID00", s.patient).set("AD_JFLBID", s.account);
    p.set("AS_XM0000", s.name).set("AS_XB0000", "女").set("AD_BRFB00", s.account);
    p.set("AD_BRZJE0", total.toVariant()).set("AD_JZJE00", 0).set("AD_GFJE00", 0).set("AD_HJJE00", total.toVariant());
    p.set("AD_JMJE00", 0).set("AS_ZPZH00", s.insurance).set("AD_GRZHZF", 0).set("AD_TCJJZF", 0);
    p.set("AD_ZFJE00", total.toVariant()).set("AD_JZY000", 1001).set("AS_JZYXM0", "王收费").set("AD_JZYKS0", 101);
    p.set("AS_JMYY00", "").set("AS_YJJXH0", "0").set("AS_CZBZ00", "1").set("AS_SFYB00", "N");
    p.set("AS_JFDJHS", QStringLiteral("%1,%2").arg(82000 + 10 * n).arg(82001 + 10 * n)).set("AS_JSZZRQ", "20261210");
    p.set("AS_TSBZBH", "").set("ad_YEXM00", QString::fromUtf8(c.owner)).set("ad_DBZBM0", "").set("ad_XFBXJE", 0);
    p.set("ad_XFBXID", "").set("ad_YBJKLX", "-1");
    p.exec();
    ASSERT_TRUE(p.succeeded()) << p.userMessage().toStdString();
    const qint64 settlement = p.get("AD_JZDH00").toLongLong();
    db().exec("update ZY_BRXXB0 set BRZT00 = :st where ZYID00 = :z", {{":st", c.state}, {":z", s.stay}});
    db().commit();
    ASSERT_NE(snapshot(), before);

    const ProcMessage m = CancelSettlementRecord(db(), settlement, 1001, QStringLiteral("王收费"));
    ASSERT_TRUE(m.ok()) << m.user.toStdString();
    db().commit();
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(db().scalar("select QXBZ00 from ZY_JZB000 where JZDH00 = :n", {{":n", settlement}}).toString(), "1");
  }
}

HIS_INSTANTIATE_DB_TEST(SettleCancelTest);

}  // namespace
}  // namespace his::settlement
