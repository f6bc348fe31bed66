#pragma once
// A stay to settle on top of the demo hospital's master data: the patient,
// the stay, its deposit account, charge documents with their lines (an owner
// per document: the mother or a baby by name), and deposit receipts (card
// ones through the stand-in terminal, whose journal tells its refunds).
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <QLineEdit>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <memory>

#include "core/db/database.h"
#include "core/db/money.h"
#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "deposits/terminal_ledger_service.h"
#include "insurance/devices/bank_pos_terminal.h"
#include "settlement/settle_engine.h"
#include "settlement/settle_form.h"
#include "settlement/settle_form_service.h"
#include "testing/db_fixture.h"

namespace his::settlement::testing {

struct SettleStaySpec {
  qint64 patient = 700001;
  qint64 stay = 800001;
  QString inpatientNo = QStringLiteral("S0001");
  QString name = QStringLiteral("林秀");
  int fee = 3;
  QString insurance = QStringLiteral("01");
  QString insuranceStayNo = QStringLiteral("YB0001");
  int account = 2;
  Money cash = Money::fromCents(-12000), transfer = Money::fromCents(5000);
  QString admitted = QStringLiteral("20261201");
  QString admissionCategory = QStringLiteral("普通");
  QString dbzCode, dbzName;  // a registered single disease
  QString workInjuryNo;      // GSDJH0
  int ward = 301, dept = 201;
};

// The n-th stay of a table of cases: its own patient, stay and inpatient
// number (the prefix and n).
inline SettleStaySpec NthStay(qint64 n, const QString& prefix) {
  SettleStaySpec s;
  s.patient += n;
  s.stay += n;
  s.inpatientNo = prefix + QString::number(n);
  return s;
}

inline void SeedSettleStay(Database& db, const SettleStaySpec& s) {
  db.exec("insert into BM_BRXXB0 (BRID00, BRXM00, BRXB00, FBBH00, YBLB00, YBBRLB, MRN000, BRZJBH, BRDH00, YBKH00, "
          "YBID00, SFBJ00) values (:br, :xm, '女', :fb, :yb, '0', :mrn, '110101199001011234', '13800000000', "
          "'K0001', 'I0001', '0')",
          {{":br", s.patient}, {":xm", s.name}, {":fb", s.fee}, {":yb", s.insurance},
           {":mrn", QStringLiteral("M") + s.inpatientNo}});
  db.exec("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, MRN000, XM0000, XB0000, FBBH00, YBLB00, YBBRLB, YBZYH0, "
          "LBBH00, RYRQ00, RYCWH0, RYBQ00, DQBQ00, RZKS00, DQKS00, SXYS00, BRZT00, RYLB00, DBZBM0, DBZMC0, GSDJH0) "
          "values (:zy, :br, :zyh, :mrn, :xm, '女', :fb, :yb, '0', :ybzyh, :jf, :ry, 'A01', :bq, :bq, :ks, :ks, 3001, "
          "'2', :lb, :dbz, :dbzmc, :gs)",
          {{":zy", s.stay}, {":br", s.patient}, {":zyh", s.inpatientNo}, {":mrn", QStringLiteral("M") + s.inpatientNo},
           {":xm", s.name}, {":fb", s.fee}, {":yb", s.insurance}, {":ybzyh", s.insuranceStayNo},
           {":jf", QString::number(s.account)}, {":ry", s.admitted}, {":bq", s.ward}, {":ks", s.dept},
           {":lb", s.admissionCategory}, {":dbz", s.dbzCode}, {":dbzmc", s.dbzName}, {":gs", s.workInjuryNo}});
  db.exec("update ZY_BRXXB0 set CYRQ00 = null where ZYID00 = :zy", {{":zy", s.stay}});
  db.exec("insert into ZY_BRZHXX (BRID00, JFLBID, SFDJ00, XJYE00, ZZYE00, ZYE000, YXQFJE, YKZYE0) "
          "values (:br, :jf, '0', :xj, :zz, :ye, 0, :ye)",
          {{":br", s.patient}, {":jf", s.account}, {":xj", s.cash.toVariant()}, {":zz", s.transfer.toVariant()},
           {":ye", (s.cash + s.transfer).toVariant()}});
  db.commit();
}

// One charge line: a demo item (BM_YYSFXM.SFXMID), its price and quantity.
struct Line {
  int item;
  QString name;
  Money price;
  int quantity;
  Money billed;  // the insurer's part of the line; the rest is cash
};

struct Document {
  qint64 no;
  QString date;
  QList<Line> lines;
  QString baby;                     // empty: the mother's
  QString inpatientNo;              // empty: the stay's
  qint64 settlement = 0;            // JZDH00
};

inline void SeedDocument(Database& db, const SettleStaySpec& s, const Document& d) {
  Money total, billed;
  static qint64 line = 910000;
  for (const Line& l : d.lines) {
    const Money amount = l.price * double(l.quantity);
    total += amount;
    billed += l.billed;
    db.exec("insert into ZY_FYMX00 (MXID00, DJH000, ZYID00, BRID00, ZYH000, XMBH00, XMMC00, XMDW00, XMDJ00, XMSL00, "
            "HJJE00, ZFJE00, JZJE00, GFJE00, JZDH00, YEXM00, CZRQ00, CZSJ00) "
            "values (:id, :dj, :zy, :br, :zyh, :xm, :mc, '次', :dj0, :sl, :je, :zf, :jz, 0, :jzdh, :ye, :rq, '10:00:00')",
            {{":id", ++line}, {":dj", d.no}, {":zy", s.stay}, {":br", s.patient},
             {":zyh", d.inpatientNo.isEmpty() ? s.inpatientNo : d.inpatientNo}, {":xm", l.item}, {":mc", l.name},
             {":dj0", l.price.toVariant()}, {":sl", l.quantity}, {":je", amount.toVariant()},
             {":zf", (amount - l.billed).toVariant()}, {":jz", l.billed.toVariant()}, {":jzdh", d.settlement},
             {":ye", d.baby.isEmpty() ? QVariant(QString()) : QVariant(d.baby)}, {":rq", d.date}});
  }
  db.exec("insert into ZY_BRFY00 (DJH000, ZYID00, BRID00, ZYH000, XM0000, JFLBID, FBBH00, JZDH00, HJJE00, ZFJE00, "
          "JZJE00, GFJE00, YEXM00, CZRQ00, CZSJ00, CZYXM0) "
          "values (:dj, :zy, :br, :zyh, :xm, :jf, :fb, :jzdh, :je, :zf, :jz, 0, :ye, :rq, '10:00:00', '王收费')",
          {{":dj", d.no}, {":zy", s.stay}, {":br", s.patient},
           {":zyh", d.inpatientNo.isEmpty() ? s.inpatientNo : d.inpatientNo}, {":xm", s.name}, {":jf", s.account},
           {":fb", s.fee}, {":jzdh", d.settlement}, {":je", total.toVariant()}, {":zf", (total - billed).toVariant()},
           {":jz", billed.toVariant()}, {":ye", d.baby.isEmpty() ? QVariant(QString()) : QVariant(d.baby)},
           {":rq", d.date}});
  db.commit();
}

// A deposit receipt of the patient on a paper of the kind (8 deposit, 4
// deposit refund), settled under `settlement` (0 open), cancelled when JFBZ00 '2'.
inline void SeedDeposit(Database& db, const SettleStaySpec& s, qint64 document, const Money& amount,
                        int paperKind = 8, qint64 settlement = 0, const QString& state = QStringLiteral("0"),
                        int account = 2) {
  db.exec("insert into ZY_PJSYQK (PJH000, PLBH00, PJXH00, PJZT00) values (:pj, :kind, :xh, '0')",
          {{":pj", document + 5000000}, {":kind", paperKind}, {":xh", QStringLiteral("X%1").arg(document)}});
  db.exec("insert into ZY_BRJFB0 (DJH000, BRID00, ZYID00, JFLBID, PJH000, JFRQ00, JFSJ00, ZFFS00, ZFFSMC, JFJE00, "
          "JFBZ00, JZDH00) values (:dj, :br, :zy, :jf, :pj, '20261202', '09:00:00', 1, '现金', :je, :bz, :jz)",
          {{":dj", document}, {":br", s.patient}, {":zy", s.stay}, {":jf", account}, {":pj", document + 5000000},
           {":je", amount.toVariant()}, {":bz", state}, {":jz", settlement}});
  db.commit();
}

// A bank-card deposit paid today through the terminal: the sale on the
// stand-in terminal, its ledger row (paid in, on the payment) and the card
// payment it booked (method 8, the sale's reference), settled under
// `settlement` (0 open).
inline void SeedCardDeposit(Database& db, const SettleStaySpec& s, insurance::StandInBankTerminal& terminal,
                            qint64 document, const Money& amount, qint64 settlement = 0) {
  insurance::POSRecord sale;
  insurance::POSRequest request;
  request.type = QStringLiteral("00");
  request.amount = insurance::FormatPOSAmount(amount.toString(2));
  request.operatorId = QStringLiteral("1001");
  insurance::FillPOSRequest(sale, request);
  QByteArray response;
  terminal.bankcbc(sale.request(), &response);
  sale.setResponse(response);
  deposits::LedgerOwner owner;
  owner.patientId = s.patient;
  owner.stayId = s.stay;
  owner.stayNo = s.inpatientNo;
  owner.patientName = s.name;
  owner.operatorId = 1001;
  owner.kind = QStringLiteral("0");
  const deposits::LedgerOutcome written = deposits::WriteTerminalLedger(db, sale, owner);
  ASSERT_TRUE(written.ok()) << written.message.toStdString();
  db.exec("insert into ZY_PJSYQK (PJH000, PLBH00, PJXH00, PJZT00) values (:pj, 8, :xh, '0')",
          {{":pj", document + 5000000}, {":xh", QStringLiteral("X%1").arg(document)}});
  db.exec("insert into ZY_BRJFB0 (DJH000, BRID00, ZYID00, JFLBID, PJH000, JFRQ00, JFSJ00, ZFFS00, ZFFSMC, JFJE00, "
          "JFBZ00, JZDH00, ZPH000) values (:dj, :br, :zy, :jf, :pj, SERVER_DATE(), '09:00:00', 8, '银行卡', :je, '0', "
          ":jz, :ref)",
          {{":dj", document}, {":br", s.patient}, {":zy", s.stay}, {":jf", s.account}, {":pj", document + 5000000},
           {":je", amount.toVariant()}, {":jz", settlement}, {":ref", sale.field(QStringLiteral("XTCKH0"))}});
  db.exec("update ZY_POSLSZ set DJH000 = :d, ZT0000 = '1' where XTGZH0 = :x", {{":d", document}, {":x", written.ledgerNo}});
  db.commit();
}

// The refunds the stand-in terminal of that script has made (its journal).
inline int TerminalJournalRefunds(const QString& script) {
  QFile f(QFileInfo(script).absoluteDir().filePath(QStringLiteral("pos_journal.txt")));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  int n = 0;
  for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
    if (line.startsWith(QLatin1String("02|"))) ++n;
  return n;
}

// A run's prompts as a test answers them: the request's inputs without bed
// days, no single-disease amounts and no top-up, the money due back in
// cash, every question answered No; what is said is kept.
class RunAnswers : public SettlePrompts {
 public:
  void AskRequestInputs(SettlementRun& run) override {
    run.request.OrdinaryBedDays = QStringLiteral("0");
    run.request.InfectiousBedDays = QStringLiteral("0");
  }
  RQDDiseaseAmounts AskDBZAmounts(const SettlementRun&) override { return {}; }
  TopUpAsked AskTopUp(Database&, const TopUpRequest&) override { return {}; }
  RefundChoice AskRefundWays(Database&, const DueBackRequest& request) override {
    RefundChoice cash;
    cash.cash = request.cashRefund > Money() ? request.cashRefund : Money();
    return cash;
  }
  bool AskYesNo(const QString& text, const QString&) override {
    said << text;
    return false;
  }
  void Box(const QString&, const QString& text, int) override { said << text; }
  void Info(const QString& text) override { said << text; }
  void Dialog(const QString&, const QString& message, const QString&) override { said << message; }
  void DbErrorDialog(const QString&, const QString& message, const QString& detail) override {
    said << message + " " + detail;
  }
  void Announce(const QString&, const QString&) override {}
  void UsePrinter(const QString&) override {}
  QString all() const { return said.join(" | "); }
  QStringList said;
};

// The books of the patient's settlements (those cancelled or settled again
// aside) and account after a flow: each settlement's deposits taken back less
// the patient's part are its money due back, which its money documents pay
// out; its total is its documents', its invoice items' and its lines'; the
// account holds the open deposits, less the open charges' self-paid part as
// pre-deducted. `settled`: the patient has a settlement standing (not so
// once one was taken back and the stay awaits settling).
inline void ExpectBooksAgree(Database& db, const SettleStaySpec& s, bool settled = true) {
  const auto money = [&db](const QString& sql, const Binds& binds) { return Money::fromVariant(db.scalar(sql, binds)); };
  QSqlQuery q = db.select("select JZDH00, YSZJE0, ZZZJE0, ZFJE00, XJYE00, ZZYE00, BRZJE0 from ZY_JZB000 "
                          "where BRID00 = :b and coalesce(QXBZ00, '0') <> '1'",
                          {{":b", s.patient}});
  int n = 0;
  while (q.next()) {
    ++n;
    const qint64 jz = q.value(0).toLongLong();
    SCOPED_TRACE(jz);
    const Money taken = Money::fromVariant(q.value(1)) + Money::fromVariant(q.value(2));
    EXPECT_EQ(taken - Money::fromVariant(q.value(3)), Money::fromVariant(q.value(4)) + Money::fromVariant(q.value(5)));
    EXPECT_EQ(taken, money("select coalesce(sum(JFJE00), 0) from ZY_BRJFB0 where JZDH00 = :n and JFLBID <> 0", {{":n", jz}}));
    EXPECT_EQ(Money::fromVariant(q.value(4)) + Money::fromVariant(q.value(5)),
              -money("select coalesce(sum(JFJE00), 0) from ZY_BRJFB0 where JZDH00 = :n and JFLBID = 0", {{":n", jz}}));
    const Money total = Money::fromVariant(q.value(6));
    EXPECT_EQ(total, money("select coalesce(sum(HJJE00), 0) from ZY_BRFY00 where JZDH00 = :n", {{":n", jz}}));
    EXPECT_EQ(total, money("select coalesce(sum(XMJE00), 0) from ZY_JZMX00 where JZDH00 = :n", {{":n", jz}}));
    EXPECT_EQ(total, money("select coalesce(sum(HJJE00), 0) from ZY_FYMX00 where JZDH00 = :n", {{":n", jz}}));
  }
  q.finish();
  if (settled) EXPECT_GT(n, 0);
  const Binds b{{":b", s.patient}};
  const Money balance = money("select ZYE000 from ZY_BRZHXX where BRID00 = :b and JFLBID = 2", b);
  EXPECT_EQ(balance, money("select coalesce(sum(JFJE00), 0) from ZY_BRJFB0 where BRID00 = :b and JFLBID = 2 "
                           "and JZDH00 = 0 and JFBZ00 <> '2'",
                           b));
  EXPECT_EQ(money("select YKZYE0 from ZY_BRZHXX where BRID00 = :b and JFLBID = 2", b),
            balance - money("select coalesce(sum(ZFJE00), 0) from ZY_BRFY00 where BRID00 = :b and JZDH00 = 0", b));
  EXPECT_FALSE(db.holdsWrites());
}

// The settlement form opened in discharge mode on the stay, as the
// discharge list hands it over.
inline std::unique_ptr<TfrmZYSF_FYJS00> OpenSettleForm(const SettleStaySpec& s) {
  auto f = std::make_unique<TfrmZYSF_FYJS00>();
  f->setAttribute(Qt::WA_DeleteOnClose, false);
  f->show();
  f->SetJSMode(kModeDischarge);
  f->edZYH000->setText(s.inpatientNo);
  f->ZYID00 = s.stay;
  f->YBZYH0 = s.insuranceStayNo;
  f->JFLBID = s.account;
  f->LoadJSPatient(s.patient);
  return f;
}

// A system parameter of the hospital (XT_XTCS00), read again by the session.
inline void SetSystemParam(Database& db, const QString& name, const QString& value) {
  db.exec("delete from XT_XTCS00 where NAME00 = :n", {{":n", name}});
  db.exec("insert into XT_XTCS00 (NAME00, VALUE0, SYXT00, YYID00) values (:n, :v, '999', '0')",
          {{":n", name}, {":v", value}});
  db.commit();
  SysParams = std::make_unique<Tparameter>(Session().SystemCode);
}

// The demo items a single-disease stay is charged: the operation and the
// antibiotic are the disease's (D01 lists them), the bed and the head CT are
// not.
constexpr int kOperation = 19, kAntibiotic = 28, kBed = 1, kHeadCT = 9;

// An insured stay registered for D01 with 1128.41 of charges in two
// documents (838.40 of them the disease's) and a 2000.00 deposit, the ward's
// discharge notice given. The n-th such stay of the prefix (0 the first) has
// numbers of its own.
inline SettleStaySpec SeedDBZSplitStay(Database& db, qint64 n = 0, const QString& prefix = QStringLiteral("P")) {
  SettleStaySpec s = n == 0 ? SettleStaySpec{} : NthStay(n, prefix);
  const qint64 docs = 61000 + n * 10;
  s.dbzCode = QStringLiteral("D01");
  s.dbzName = QStringLiteral("阑尾炎");
  s.cash = Money::fromCents(200000);
  s.transfer = Money();
  SeedSettleStay(db, s);
  const auto m = [](const char* text) { return *Money::parse(QString::fromLatin1(text)); };
  SeedDocument(db, s, {docs + 1, "20261203", {{kOperation, "阑尾切除术", m("800"), 1, Money()},
                                              {kBed, "普通床位费", m("30"), 3, Money()}}});
  SeedDocument(db, s, {docs + 2, "20261204", {{kAntibiotic, "头孢曲松钠", m("12.8"), 3, Money()},
                                              {kHeadCT, "头颅CT平扫", m("200.01"), 1, Money()}}});
  SeedDeposit(db, s, 71001 + n, s.cash);
  if (db.scalar("select count(*) from BM_DBZXM0 where DBZBM0 = 'D01'").toInt() == 0) {
    for (int item : {kOperation, kAntibiotic})
      db.exec("insert into BM_DBZXM0 (DBZBM0, SFXMID) values ('D01', :i)", {{":i", item}});
    db.exec("insert into BM_DBZDEB (YBZXLB, YBBRLB, DBZBM0, DBZMC0, YBHDJE, YYCDJE) "
            "values ('01', '01', 'D01', '阑尾炎', 0, 0)");
  }
  db.exec("update ZY_BRZHXX set YKZYE0 = 871.59 where BRID00 = :b", {{":b", s.patient}});
  db.exec("update ZY_BRXXB0 set BRZT00 = '3' where ZYID00 = :z", {{":z", s.stay}});
  db.commit();
  return s;
}

// The discharge settlement of a stay SeedDBZSplitStay seeded, as the
// discharge list builds it with D01's quota settled apart.
inline SettlementRun DBZSplitRun(Database& db, const SettleStaySpec& s, qint64 deposit = 71001) {
  SettlementRun run;
  run.ZYID00 = s.stay;
  run.BRID00 = s.patient;
  run.JFLBID = s.account;
  run.inpatientNo = s.inpatientNo;
  run.patientName = s.name;
  run.patientSex = QStringLiteral("女");
  run.mode = run.modeOrig = kModeDischarge;
  run.CZBZ = QStringLiteral("1");
  run.JSZZRQ = QStringLiteral("20261231");
  run.settleType = kSettleInsurance;
  const std::optional<SettlePatient> p = ReadSettlePatient(db, s.patient);
  run.FBBH00 = run.ViewFBBH00 = p->FBBH00;
  run.YBLB00 = p->YBLB00;
  run.YBKH00 = run.CardNo2 = p->YBKH00;
  run.YBID00 = run.InsuredId2 = p->YBID00;
  if (const std::optional<SettleCategory> c = ReadSettleCategory(db, run.YBLB00, run.FBBH00)) {
    run.SFXNH0 = c->SFXNH0;
    run.YBMC00 = c->YBMC00;
    run.YBZXLB = c->YBZXLB;
  }
  db.commit();
  run.YBZYH0 = s.insuranceStayNo;
  run.depositReceipts = QString::number(deposit) + QStringLiteral(",0");
  run.invoiceNo = QStringLiteral("0");
  run.PrintFormalInvoice = run.PrintPaperInvoice = QStringLiteral("N");
  run.values.DBZInterfaceFlag = QStringLiteral("01");
  run.values.DBZQuotaSettleOn = true;
  run.values.CurInpatient.DBZStayCode = QStringLiteral("D01");
  return run;
}

// What a split settlement asks, answered: D01 chosen, the split answered
// `choice`, the disease's amounts left, the money due back in cash.
class SplitPrompts : public SettlePrompts {
 public:
  void AskRequestInputs(SettlementRun& run) override {
    said << "inputs";
    run.values.DBZCode = run.values.CurInpatient.DBZChosenCode = QStringLiteral("D01");
    run.values.DBZName = QStringLiteral("阑尾炎");
    run.request.OrdinaryBedDays = run.request.InfectiousBedDays = QStringLiteral("0");
  }
  QString AskDBZSplit(const SettlementRun& run) override {
    said << "split " + run.split.docsText;
    inTransaction = inTransaction || db->inTransaction();
    return choice;
  }
  RQDDiseaseAmounts AskDBZAmounts(const SettlementRun&) override {
    said << "disease amounts";
    return {};
  }
  TopUpAsked AskTopUp(Database&, const TopUpRequest&) override { return {}; }
  RefundChoice AskRefundWays(Database& d, const DueBackRequest& request) override {
    if (beforeBooking) beforeBooking(d);
    RefundChoice cash;
    cash.cash = request.cashRefund > Money() ? request.cashRefund : Money();
    return cash;
  }
  bool AskYesNo(const QString& text, const QString&) override {
    said << text;
    return false;
  }
  void Box(const QString&, const QString& text, int) override { said << text; }
  void Info(const QString& text) override { said << text; }
  void Dialog(const QString&, const QString& message, const QString&) override { said << message; }
  void DbErrorDialog(const QString&, const QString& message, const QString&) override { said << message; }
  void Announce(const QString&, const QString&) override {}
  void UsePrinter(const QString&) override {}

  Database* db = nullptr;
  QString choice = QStringLiteral("2");
  std::function<void(Database&)> beforeBooking;
  bool inTransaction = false;
  QStringList said;
};

// A database test of the settlement form: a widget application, the
// cashier 1001 and the money picture; the parameters of a test are put back.
class SettleFormDbTest : public his::testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    his::testing::ensureApplication();
    Session().OperatorId = 1001;
    Session().MoneyFormat = QStringLiteral("0.00");
  }
  void TearDown() override {
    SysParams.reset();
    ResetSystemParams();
    DbTest::TearDown();
  }
};

}  // namespace his::settlement::testing
