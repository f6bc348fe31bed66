/*
 * Plays a replay day's cashier work through the service layer. The setup functions put cashiers,
 * receipt books, a ward and beds into the database; a Workstation then carries out one Op at a
 * time through Run, which picks a handler by kind. A handler finds its stay, fills in the
 * service's request as a cashier's form would, and reports ok, refusal, cash and document in an
 * OpOutcome. Numbers and beds are computed from the seed and the stay index, so separate steps
 * agree without handing them on. Setup has to come first, since the handlers draw serials from
 * those books and admit into those beds.
 */
#include "tools/replay_desks.h"

#include <QDir>

#include <QElapsedTimer>
#include <QSqlQuery>

#include "cashier/hand_in_registration_service.h"
#include "core/base/app_paths.h"
#include "core/params/system_params.h"
#include "charges/charge_entry_service.h"
#include "core/session/session_state.h"
#include "deposits/deposit_correction_service.h"
#include "deposits/deposit_desk_service.h"
#include "insurance/yb_exchange.h"
#include "patients/admission_peers.h"
#include "patients/admission_service.h"
#include "settlement/settle_cancel_service.h"
#include "settlement/settle_checks.h"
#include "settlement/settle_engine.h"
#include "settlement/settle_form_service.h"
#include "tools/replay_bills.h"

namespace his::replay {

namespace {

// Receipt kinds as stored in PJLXBM. They have to stay below 10, because a book's id leaves one
// decimal digit for the kind.
constexpr int kDepositReceipt = 8, kRefundReceipt = 4, kInvoice = 3, kSlip = 6;
constexpr int kFirstCashier = 1101;
// Where the replay's books are numbered: apart from the demo's cashiers'.
constexpr int kFirstBookId = 5000;

// A settlement run needs a person's answers; the replay's cashier takes the
// money due back in cash, tops nothing up and says no to every question.
// What the run says is kept: the first message of a run that did not settle
// is its refusal.
class ReplayPrompts : public settlement::SettlePrompts {
 public:
  void AskRequestInputs(settlement::SettlementRun& run) override {
    run.request.OrdinaryBedDays = QStringLiteral("0");
    run.request.InfectiousBedDays = QStringLiteral("0");
  }
  settlement::RQDDiseaseAmounts AskDBZAmounts(const settlement::SettlementRun&) override { return {}; }
  settlement::TopUpAsked AskTopUp(Database&, const settlement::TopUpRequest&) override { return {}; }
  // Cash due back is taken whole: a cashRefund of 120 is answered with 120 in cash, while zero or
  // a negative amount is answered with zero.
  settlement::RefundChoice AskRefundWays(Database&, const settlement::DueBackRequest& request) override {
    settlement::RefundChoice cash;
    cash.cash = request.cashRefund > Money() ? request.cashRefund : Money();
    return cash;
  }
  // The question is kept in said although the answer is fixed, so a run that stops because of a
  // "no" can still show the question as its refusal.
  bool AskYesNo(const QString& text, const QString&) override {
    said << text;
    return false;
  }
  void Box(const QString&, const QString& text, int) override { said << text; }
  void Info(const QString& text) override { said << text; }
  void Dialog(const QString&, const QString& message, const QString&) override { said << message; }
  void DbErrorDialog(const QString&, const QString& message, const QString&) override { said << message; }
  // Announcements are not kept in said, so one can't be mistaken for the reason a run failed.
  void Announce(const QString&, const QString&) override {}
  void UsePrinter(const QString&) override {}

  // Messages in the order the run gave them; Settle reads entry 0 when the run fails, so the order
  // matters.
  QStringList said;
};

// Tells Run which refusals are worth another try: a text naming a deadlock in any letter case, or
// one for which operatorLine returns something. Run counts the second group as lock waits.
bool Retryable(const QString& text) {
  return text.contains(QLatin1String("deadlock"), Qt::CaseInsensitive) || !operatorLine(text).isEmpty();
}

// Expects a day written as eight digits: 20240305 becomes 2024-03-05. The approval in Correct
// needs this form, while today_ is kept without dashes.
QString Dashed(const QString& day) { return day.left(4) + "-" + day.mid(4, 2) + "-" + day.mid(6, 2); }

}  // namespace

// Derives a desk's cashier from its index alone, so setup and the Workstation constructor arrive
// at the same person without a lookup. Index 0 gives id and badge 1101 and a name ending in 01.
Cashier WorkstationCashier(int w) {
  Cashier c;
  c.id = kFirstCashier + w;
  c.name = QStringLiteral("回放收费%1").arg(w + 1, 2, 10, QLatin1Char('0'));
  c.badge = QString::number(c.id);
  return c;
}

// Creates a cashier with copied rights, copied payment ways and four receipt books for each desk.
// Book ids and serial ranges are computed from the desk index. The serials put a two-digit prefix
// in front, 20 + w for refund receipts and 50 + w for the rest, so the two seven-digit kinds stay
// apart for up to 30 desks; at w = 30 the refund prefix would reach 50.
void SetUpWorkstations(Database& db, int count) {
  struct Book {
    int kind, width;
    qint64 size;
  };
  // A day's deposits of one desk fit in its receipt book.
  const Book books[] = {{kInvoice, 8, 5000}, {kRefundReceipt, 7, 5000}, {kSlip, 6, 1000}, {kDepositReceipt, 7, 9000}};
  const int model = 1001;  // the demo's cashier: his rights and payment ways
  for (int w = 0; w < count; ++w) {
    const Cashier c = WorkstationCashier(w);
    // The cashier's row stands for the whole desk: when it exists, rights, payment ways and books
    // are skipped too. Running the setup again therefore leaves a partly used book at its current
    // serial.
    if (db.scalar("select count(*) from BM_YGBM00 where YGBH00 = :n", {{":n", c.id}}).toLongLong() > 0) continue;
    // No password gives this digest: the cashier cannot log in.
    db.exec("insert into BM_YGBM00 (YGBH00, XKH000, XM0000, ZWXM00, BMBH00, CZBZ00, YHKL00, DLMM00, PYSM00, WBSM00, "
            "MMQRRQ) values (:n, :b, :m, :m, 101, '1', '!', '', 'HFSF', 'HFSF', SERVER_DATE())",
            {{":n", c.id}, {":b", c.badge}, {":m", c.name}});
    db.exec("insert into XT_YHZB00 (YGBH00, ZBDM00) select :n, ZBDM00 from XT_YHZB00 where YGBH00 = :d",
            {{":n", c.id}, {":d", model}});
    db.exec("insert into BM_YGZFFS (YGBH00, FHLX00, ZFFSBH) select :n, FHLX00, ZFFSBH from BM_YGZFFS where YGBH00 = :d",
            {{":n", c.id}, {":d", model}});
    for (const Book& b : books) {
      // base is the power of ten that leaves two leading digits for the prefix. For desk 0, a
      // width of 7 gives 100000, so deposit receipts run from 5000001 to 5009000 and refund
      // receipts from 2000001 to 2005000.
      qint64 base = 1;
      for (int i = 0; i < b.width - 2; ++i) base *= 10;
      // Refund receipts and deposit receipts share a width: their serials
      // are kept apart too.
      const qint64 first = qint64((b.kind == kRefundReceipt ? 20 : 50) + w) * base + 1, last = first + b.size - 1;
      // The current serial PJDQH0 starts equal to the first one; Serial reads that column. The id
      // is unique per desk and kind: desk 2's deposit book is 5000 + 20 + 8 = 5028.
      db.exec("insert into BM_PJLYQK (PJLYID, PJLXBM, PJSYR0, PJQZMC, PJQSH0, PJZZH0, PJDQH0, SYBZ00, PJFFRQ, CZY000, "
              "FSJKBZ) values (:id, :k, :n, ' ', :f, :l, :f, 'Y', SERVER_DATE(), 0, '0')",
              {{":id", kFirstBookId + 10 * w + b.kind},
               {":k", b.kind},
               {":n", c.id},
               {":f", QString::number(first).rightJustified(b.width, QLatin1Char('0'))},
               {":l", QString::number(last).rightJustified(b.width, QLatin1Char('0'))}});
    }
  }
  // One commit after the loop, so a cashier's row isn't committed here ahead of the books that the
  // existence check takes for granted.
  db.commit();
}

namespace {
constexpr int kReplayWard = 309;
const QString kReplayWardName = QStringLiteral("回放病区");
}  // namespace

// The path depends only on seed and ward, so printing the same ward again under the same seed
// names the same file. ward indexes kDayWards and must lie within it.
QString DayBillsPdf(quint32 seed, int ward) {
  return QDir(programDir()).filePath(QStringLiteral("prints/replay-%1/%2.pdf").arg(seed).arg(QString::fromUtf8(kDayWards[ward])));
}

// The insured number, the card number and the bed all drop the first character of the inpatient
// number and put their own prefix in front. An inpatient number X12345 would give 330112345,
// YB330112345 and H12345.
QString DayInsuredNo(quint32 seed, int stay) { return QStringLiteral("3301") + DayInpatientNo(seed, stay).mid(1); }
QString DayInsuranceCard(quint32 seed, int stay) { return QStringLiteral("YB") + DayInsuredNo(seed, stay); }

// Called by SetUpReplayWard, Admit and Settle alike; a change here moves all three together, but
// beds already stored keep their old codes.
QString DayBed(quint32 seed, int stay) { return QStringLiteral("H") + DayInpatientNo(seed, stay).mid(1); }

// Adds the ward if it is missing, then one bed per stay index. Bed codes depend on the seed, so a
// new seed adds its own beds beside the earlier ones, and a repeated seed adds only what is
// missing.
void SetUpReplayWard(Database& db, const DayOptions& day) {
  if (db.scalar("select count(*) from BM_BMBM00 where BMBH00 = :n", {{":n", kReplayWard}}).toLongLong() == 0)
    db.exec("insert into BM_BMBM00 (BMBH00, BMMC00, YYID00, BMXZ00, PYSM00, WBSM00) "
            "values (:n, :m, '1001', '9', 'HFBQ', 'MYUA')",
            {{":n", kReplayWard}, {":m", kReplayWardName}});
  // Admit takes the bed of its own stay index, so there must be at least as many beds as
  // admissions; 20 is the floor for a small day.
  for (int b = 0; b < std::max(20, day.admissions); ++b) {
    const QString bed = DayBed(day.seed, b);
    if (db.scalar("select count(*) from BM_CWK000 where CH0000 = :c", {{":c", bed}}).toLongLong() > 0) continue;
    // Four beds share a room: beds 0 to 3 go to room 01, and bed 9 goes to 9 / 4 + 1 = 3, written
    // 03.
    db.exec("insert into BM_CWK000 (CH0000, BQH000, FJH000, CWDJMC, CWF000, CWZT00) values (:c, :w, :r, '普通', 30, '0')",
            {{":c", bed}, {":w", kReplayWard}, {":r", QString::number(b / 4 + 1).rightJustified(2, QLatin1Char('0'))}});
  }
  db.commit();
}

Workstation::Workstation(Database& db, const DayOptions& options, int index, std::map<int, qint64> documents,
                         const QString& exchange)
    : db_(db), options_(options), cashier_(WorkstationCashier(index)), documents_(std::move(documents)) {
  // The operator is written into the session state as well as kept in cashier_, so a later
  // Workstation working on the same session state would replace it.
  Session().OperatorId = cashier_.id;
  Session().OperatorName = cashier_.name;
  // With an exchange directory given, the insurers' folders are pointed below it and leftover
  // interface values are cleared. With none, the session's settings stay as they are.
  if (!exchange.isEmpty()) {
    SessionState& s = Session();
    s.YBExchangeDir = s.YBExchangeDirOrig = QDir(exchange).filePath(QStringLiteral("yb"));
    s.NHExchangeDir = QDir(exchange).filePath(QStringLiteral("nh"));
    s.BJExchangeDir.clear();
    s.YBInterfaceKind.clear();
    insurance::YB() = insurance::YBExchangeValues{};
  }
  // The fixed order makes op.pick choose the same item on the same catalogue. Only flagged items
  // with a price above zero are read, up to 500; an empty result is left for Charge to refuse.
  QSqlQuery q = db_.select("select SFXMID, XMMC00, DW0000, SFJE00 from BM_YYSFXM where FLAG00 = '1' and SFJE00 > 0 "
                           "order by SFXMID limit 500");
  while (q.next())
    items_.push_back({q.value(0).toLongLong(), q.value(1).toString().trimmed(), q.value(2).toString().trimmed(),
                      Money::fromVariant(q.value(3))});
  q.finish();
  QSqlQuery e = db_.select(
      "select b.ZYID00, b.BRID00, b.ZYH000, b.XM0000 from ZY_BRXXB0 b where b.BRZT00 = '2' and b.FBBH00 = 1 "
      "and b.ZYH000 not like 'R%' and exists (select 1 from ZY_BRZHXX z where z.BRID00 = b.BRID00 and z.JFLBID = 2) "
      "order by b.ZYID00");
  // These values fill the stay, patient, inpatient number and name; the fee category and the
  // insurer's stay number keep the defaults of Stay.
  while (e.next())
    existing_.push_back({e.value(0).toLongLong(), e.value(1).toLongLong(), e.value(2).toString().trimmed(),
                         e.value(3).toString().trimmed()});
  e.finish();
  // Read once, so admissions, settlements, bills and the hand-in carry the same day even if the
  // work runs past midnight.
  today_ = db_.scalar("select SERVER_DATE() from DUAL").toString().trimmed();
  db_.commit();
  // The admission desk is open before the day's first patient, as a
  // cashier's window is: its statements are prepared then.
  patients::PrepareAdmissionStatements(db_);
}

// Reads the stay afresh from the database by its computed number, so it also finds one admitted by
// another workstation. Without a row, stay keeps its default, which Missing tests against zero. A
// null insurer's stay number is read as "0".
Workstation::Stay Workstation::FindStay(int index) {
  Stay s;
  s.inpatientNo = DayInpatientNo(options_.seed, index);
  QSqlQuery q = db_.select("select ZYID00, BRID00, XM0000, coalesce(YBZYH0, '0'), FBBH00 from ZY_BRXXB0 "
                           "where ZYH000 = :n",
                           {{":n", s.inpatientNo}});
  if (q.next()) {
    s.stay = q.value(0).toLongLong();
    s.patient = q.value(1).toLongLong();
    s.name = q.value(2).toString().trimmed();
    s.insuredStayNo = q.value(3).toString().trimmed();
    s.fee = q.value(4).toInt();
  }
  q.finish();
  return s;
}

// Looks up the current serial of this cashier's book in use for that kind. It only reads the
// number and doesn't advance it. Handlers call it inside each attempt, so a retry picks up the
// serial that is current by then.
QString Workstation::Serial(int kind) {
  const QString serial = db_.scalar("select PJDQH0 from BM_PJLYQK where PJLXBM = :k and PJSYR0 = :h and SYBZ00 = 'Y'",
                                    {{":k", kind}, {":h", cashier_.id}})
                             .toString()
                             .trimmed();
  db_.commit();
  return serial;
}

// The day's stay an operation names was not admitted (its admission was
// refused): the operation is refused too.
bool Workstation::Missing(const Stay& s, OpOutcome& out) {
  if (s.stay != 0) return false;
  out.ok = false;
  out.refusal = QStringLiteral("the stay was not admitted");
  return true;
}

// Runs one operation to its end, with at most four attempts: the first and three retries. Two lock
// waits followed by success return ok with lockWaits 2 and retries 2. A refusal that isn't
// retryable ends the loop at once.
OpOutcome Workstation::Run(const Op& op) {
  OpOutcome out;
  QElapsedTimer clock;
  clock.start();
  // A cashier whose work met a deadlock or a lock wait presses again.
  for (int attempt = 0;; ++attempt) {
    // The result fields are cleared for each attempt, so cash or a refusal from a failed one
    // doesn't carry over. The counters are left alone, because they add up across attempts.
    out.ok = true;
    out.refusal.clear();
    out.cash = Money();
    try {
      switch (op.kind) {
        case OpKind::Admission: Admit(op, out); break;
        case OpKind::Deposit: Deposit(op, out); break;
        case OpKind::Charge: Charge(op, out); break;
        case OpKind::Refund:
        case OpKind::Void: Correct(op, out); break;
        case OpKind::Interim:
        case OpKind::Discharge:
        case OpKind::Resettle: Settle(op, out); break;
        case OpKind::Cancel: CancelSettlement(op, out); break;
        case OpKind::Bills: PrintBills(op, out); break;
        case OpKind::HandIn: HandIn(out); break;
      }
    } catch (const DbError& e) {
      // Whatever the failed attempt left open is undone before the next one starts. Without this,
      // a retry would continue inside the old transaction.
      if (db_.inTransaction()) db_.rollback();
      out.ok = false;
      out.refusal = e.text();
    }
    // This test also covers refusals that a service returned without throwing, since both paths
    // leave their text in out.refusal.
    if (out.ok || !Retryable(out.refusal) || attempt >= 3) break;
    if (out.refusal.contains(QLatin1String("deadlock"), Qt::CaseInsensitive)) ++out.deadlocks;
    else ++out.lockWaits;
    ++out.retries;
  }
  // A refused operation moves no cash, whatever its handler had set before failing. Only the first
  // line of the refusal is kept.
  if (!out.ok) {
    out.cash = Money();
    out.refusal = out.refusal.section('\n', 0, 0).trimmed();
  }
  // The time covers all attempts together, waits included, in milliseconds with a fraction.
  out.ms = clock.nsecsElapsed() / 1e6;
  return out;
}

// Builds the patient and the admission from the seed and stay index and books them with the first
// deposit in one service call. That deposit is always cash, so on success the whole amount counts
// as cash taken in.
void Workstation::Admit(const Op& op, OpOutcome& out) {
  patients::NewPatient p;
  p.recordNo = DayRecordNo(options_.seed, op.stay);
  p.name = QStringLiteral("回放%1").arg(op.stay + 1);
  p.sex = op.stay % 2 == 0 ? QStringLiteral("女") : QStringLiteral("男");
  p.birthDate = QStringLiteral("19700101");
  p.feeCategory = QStringLiteral("自费");
  p.accountType = QStringLiteral("住院预交金");
  // Insured stays differ only in fee category, insured number, card number and centre; the rest of
  // the admission is the same for both kinds.
  if (InsuredStay(options_, op.stay)) {
    // Registered with the insurer through the workstation's client.
    p.feeCategory = QStringLiteral("医保");
    p.insuredNo = DayInsuredNo(options_.seed, op.stay);
    p.insuranceCardNo = DayInsuranceCard(options_.seed, op.stay);
    p.centreName = QStringLiteral("市医保");
  }
  patients::Admission a;
  a.inpatientNo = DayInpatientNo(options_.seed, op.stay);
  a.wardName = kReplayWardName;
  a.deptName = QStringLiteral("内科");
  a.bed = DayBed(options_.seed, op.stay);
  a.diagnosisCode = QStringLiteral("J18.9");
  a.diagnosisName = QStringLiteral("肺炎");
  a.admissionDate = today_;
  a.admissionTime = QStringLiteral("08:00:00");
  a.deposit = op.amount;
  a.payMethod = QStringLiteral("现金");
  a.receiptSerial = Serial(kDepositReceipt);
  patients::AdmissionSettings settings;
  const patients::AdmissionOutcome done = patients::ExecBRSYDEAndRYDJ(
      db_, p, a, {cashier_.id, cashier_.name, 101}, settings, patients::MakeAdmissionPeers(db_));
  out.ok = done.ok;
  if (!done.ok) out.refusal = done.message.isEmpty() ? done.detail : done.message;
  else out.cash = op.amount;
}

void Workstation::Deposit(const Op& op, OpOutcome& out) {
  const Stay s = FindStay(op.stay);
  if (Missing(s, out)) return;
  deposits::DepositPosting p;
  p.patientId = s.patient;
  p.operatorId = cashier_.id;
  p.operatorName = cashier_.name;
  p.category = QStringLiteral("住院预交金");
  p.method = op.card ? QStringLiteral("银行卡") : QStringLiteral("现金");
  p.amount = op.amount;
  // A card payment carries a reference made of seed and stay, such as R7-12 for seed 7 and stay
  // 12; a cash payment has none.
  p.number = op.card ? QStringLiteral("R%1-%2").arg(options_.seed).arg(op.stay) : QString();
  p.operation = QStringLiteral("0");
  p.serial = Serial(kDepositReceipt);
  const deposits::PostingResult r = deposits::PostDeposit(db_, p);
  out.ok = r.ok;
  if (!r.ok) {
    out.refusal = r.message;
    return;
  }
  out.document = deposits::PaymentOfPaper(db_, r.paperId);
  db_.commit();
  // Cash is counted from the drawer's side: money taken in is positive, money paid out negative. A
  // card deposit leaves the drawer unchanged.
  if (!op.card) out.cash = op.amount;
}

// Charges a set of catalogue items to one stay, either one that was in the house before the replay
// or one of the day's own. If no existing stays were found, an operation meant for them falls back
// to the day's stay, and Missing refuses it if that one isn't there.
void Workstation::Charge(const Op& op, OpOutcome& out) {
  const Stay s = op.existing && !existing_.empty() ? existing_[op.pick % existing_.size()] : FindStay(op.stay);
  if (Missing(s, out)) return;
  if (items_.empty()) {
    out.ok = false;
    out.refusal = QStringLiteral("the catalogue has no priced item");
    return;
  }
  charges::SaveRequest r;
  r.stay = s.stay;
  r.patient = s.patient;
  r.inpatientNo = s.inpatientNo;
  r.patientName = s.name;
  r.categoryName = QStringLiteral("住院预交金");
  r.feeCategory = s.fee;
  r.insured = s.insured();
  r.operatorId = cashier_.id;
  r.operatorName = cashier_.name;
  r.operatorDept = 101;
  for (int i = 0; i < op.items; ++i) {
    // Steps through the list by 7919, a prime above the 500-item limit, so lines don't repeat an
    // item until the list has been gone through, as long as the sum doesn't wrap. With 500 items
    // and pick 10, the first three lines take entries 10, 429 and 348.
    const Item& item = items_[(op.pick + quint32(i) * 7919u) % items_.size()];
    charges::ChargeRow row;
    row.itemId = QString::number(item.id);
    row.itemName = item.name;
    row.unit = item.unit;
    row.price = item.price.toString(4);
    row.quantity = QString::number(op.days);
    row.deptNo = QStringLiteral("201");
    row.doctorNo = QStringLiteral("3001");
    row.deptName = QStringLiteral("内科");
    row.doctorName = QStringLiteral("李明");
    row.registered = QStringLiteral("1");
    r.rows.push_back(row);
  }
  // An insured stay's lines are wholly self-paid until the insurer settles them.
  charges::RecalcGrid(r.rows, r.insured);
  const charges::SaveResult saved = charges::SaveCharges(db_, r);
  out.ok = saved.status == charges::SaveStatus::Saved;
  if (!out.ok) out.refusal = saved.message.isEmpty() ? saved.detail : saved.message;
  out.document = saved.document;
}

// Refunds or voids an earlier deposit. Its document comes from the map handed to the constructor,
// which this class doesn't add to when it takes a deposit itself. An absent entry and a zero both
// mean there is nothing to correct.
void Workstation::Correct(const Op& op, OpOutcome& out) {
  const auto it = documents_.find(op.deposit);
  if (it == documents_.end() || it->second == 0) {
    out.ok = false;
    out.refusal = QStringLiteral("the deposit was not taken");
    return;
  }
  const deposits::Approval approval{QStringLiteral("病人要求"), cashier_.name, Dashed(today_)};
  deposits::CorrectionResult r;
  // A refund is paid in cash however the deposit came in, so a refund of 500 always gives -500. A
  // void gives -500 only for a cash deposit and zero for a card one.
  if (op.kind == OpKind::Refund) {
    deposits::ReceiptRefund refund;
    refund.document = it->second;
    refund.operatorId = cashier_.id;
    refund.operatorName = cashier_.name;
    refund.serial = Serial(kRefundReceipt);
    refund.approval = approval;
    refund.inCash = true;
    r = deposits::RefundDepositReceipt(db_, refund);
    if (r.ok) out.cash = Money() - op.amount;
  } else {
    r = deposits::VoidDepositPayment(db_, it->second, approval);
    // The money goes back the way it came.
    if (r.ok && !op.card) out.cash = Money() - op.amount;
  }
  out.ok = r.ok;
  if (!r.ok) out.refusal = r.message.isEmpty() ? r.detail : r.message;
}

// Prepares a settlement run, lets ExecuteSettlement carry it out with scripted answers, and
// records the result for a later cancellation. What the settlement form would supply is filled in
// here from the stay, the patient and the session's day.
void Workstation::Settle(const Op& op, OpOutcome& out) {
  const Stay s = FindStay(op.stay);
  if (Missing(s, out)) return;
  // Resettle runs exactly like an interim settlement; only Discharge gets the discharge mode and
  // CZBZ 1.
  const bool interim = op.kind == OpKind::Interim || op.kind == OpKind::Resettle;
  settlement::SettlementRun run;
  run.ZYID00 = s.stay;
  run.BRID00 = s.patient;
  run.JFLBID = 2;
  run.inpatientNo = s.inpatientNo;
  run.patientName = s.name;
  // Has to follow the same even and odd rule as Admit, because FindStay doesn't read the sex back.
  run.patientSex = op.stay % 2 == 0 ? QStringLiteral("女") : QStringLiteral("男");
  run.mode = run.modeOrig = interim ? settlement::kModeInterim : settlement::kModeDischarge;
  run.CZBZ = interim ? QStringLiteral("0") : QStringLiteral("1");
  run.JSZZRQ = today_;
  // An insured stay is settled with the insurer through the workstation's
  // client, as the settlement form offers it.
  const bool insured = s.insured();
  run.settleType = insured ? settlement::kSettleInsurance : settlement::kSettleSelfPay;
  run.YBZYH0 = insured ? s.insuredStayNo : QStringLiteral("0");
  run.withoutInsurer = !insured;
  run.ledgerOn = StoreParam(QStringLiteral("ZY_SFBCYBJKRZ"), QStringLiteral("N")) == QLatin1String("Y");
  run.bedNo = DayBed(options_.seed, op.stay);
  run.dischargeDiagnosis = QStringLiteral("肺炎");
  // Patient and category are looked up in turn, the second by values from the first. If either is
  // not found, the run keeps its own defaults for those fields.
  if (const std::optional<settlement::SettlePatient> p = settlement::ReadSettlePatient(db_, s.patient)) {
    run.FBBH00 = run.ViewFBBH00 = p->FBBH00;
    run.YBLB00 = p->YBLB00;
    run.YBKH00 = run.CardNo2 = p->YBKH00;
    run.YBID00 = run.InsuredId2 = p->YBID00;
    if (const std::optional<settlement::SettleCategory> c = settlement::ReadSettleCategory(db_, run.YBLB00, run.FBBH00)) {
      run.SFXNH0 = c->SFXNH0;
      run.YBMC00 = c->YBMC00;
      run.YBZXLB = c->YBZXLB;
    }
  }
  // Every open deposit of the stay is ticked, as the cashier's receipts
  // dialog lists them.
  QStringList ticked;
  QSqlQuery q = db_.select("select DJH000 from ZY_BRJFB0 where ZYID00 = :z and JFLBID = 2 and JZDH00 = 0 "
                           "and JFBZ00 = '0' order by DJH000",
                           {{":z", s.stay}});
  while (q.next()) ticked << q.value(0).toString();
  q.finish();
  db_.commit();
  // The closing 0 keeps the list from being empty: receipts 12 and 15 give "12,15,0", and a stay
  // without open deposits gives "0".
  ticked << QStringLiteral("0");
  run.depositReceipts = ticked.join(',');
  run.invoiceNo = QStringLiteral("0");
  run.PrintFormalInvoice = QStringLiteral("N");
  run.PrintPaperInvoice = QStringLiteral("N");
  // Made anew for each run, so the first message in said belongs to this settlement and not to an
  // earlier one.
  ReplayPrompts prompts;
  // An interim settlement's money due back goes back onto the account.
  settlement::RefundsFollowDeposits() = interim;
  const bool settled = settlement::ExecuteSettlement(db_, run, prompts);
  settlement::RefundsFollowDeposits() = false;
  out.ok = settled;
  if (!settled) {
    out.refusal = prompts.said.value(0, QStringLiteral("not settled"));
    return;
  }
  out.document = run.settlementNo;
  // The booking's cash due back is paid out (a shortfall, below zero, taken
  // in); an interim settlement's goes back onto the account instead.
  if (!interim || run.cashDue < Money()) out.cash = Money() - run.cashDue;
  // Kept per stay for CancelSettlement; a later settlement of the same stay replaces the entry.
  // With 120 due back, a discharge stores -120 and an interim settlement stores zero. With 80
  // short, both store +80.
  settled_[op.stay] = {run.settlementNo, out.cash};
}

// Cancels the latest settlement this workstation made for the stay; one made elsewhere isn't in
// settled_ and is refused. The cash is reversed: a discharge that paid out 120 was stored as -120,
// so cancelling it brings +120 into the drawer.
void Workstation::CancelSettlement(const Op& op, OpOutcome& out) {
  const auto it = settled_.find(op.stay);
  if (it == settled_.end()) {
    out.ok = false;
    out.refusal = QStringLiteral("the settlement was not made");
    return;
  }
  const qint64 n = it->second.settlement;
  // The cash its money documents took across this desk goes with them (the
  // money due back an interim settlement put onto the account comes off it
  // again, no cash crossing).
  const Money cash = it->second.cash;
  const settlement::ProcMessage m = settlement::CancelSettlementRecord(db_, n, cashier_.id, cashier_.name);
  // The transaction is closed here in both cases. After a refusal the entry stays in settled_, so
  // another attempt still finds the settlement.
  if (!m.ok()) {
    db_.rollback();
    out.ok = false;
    out.refusal = m.user.trimmed();
    return;
  }
  db_.commit();
  // Erased only after the commit, so a commit that throws leaves the entry for the retry. The
  // number and the cash were copied beforehand, because erasing makes the iterator unusable.
  settled_.erase(it);
  out.cash = Money() - cash;
  out.document = n;
}

void Workstation::PrintBills(const Op& op, OpOutcome& out) {
  const WardBills b = PrintWardBills(db_, QString::fromUtf8(kDayWards[op.ward]), today_, cashier_.name,
                                     DayBillsPdf(options_.seed, op.ward));
  out.ok = b.ok;
  out.refusal = b.refusal;
  out.document = b.bills;
}

// Hands in this cashier's takings up to the last second of the day in today_, under the current
// slip serial. The hand-in number is text; if it isn't a number, document becomes 0.
void Workstation::HandIn(OpOutcome& out) {
  cashier::HandInRequest r;
  r.filter = {cashier_.key(), today_, QStringLiteral("23:59:59")};
  r.operatorId = cashier_.id;
  r.operatorName = cashier_.name;
  r.slipSerial = cashier::CurrentSlipSerial(db_, cashier_.id);
  const cashier::HandInResult done = cashier::RegisterHandIn(db_, r);
  out.ok = done.ok();
  if (!out.ok) out.refusal = done.userMessage;
  out.document = done.handIn.toLongLong();
}

}  // namespace his::replay
