/*
 * Works out charge rows, checks them against the patient's account and books them as one charge
 * document. The cashier's grid goes through the row and grid recalculations, then CheckRows and
 * CheckBalance, and its contents reach SaveCharges in a request. SaveCharges writes lines,
 * prescriptions, medical-tech documents and the document itself in one transaction. A charge that
 * cannot stay on the account is also settled there, with the insurer's reply brought in before the
 * commit. Amounts travel between these steps as two-decimal text in the rows, so a recalculation
 * has to come before the checks and the save.
 */
#include "charges/charge_entry_service.h"

#include <algorithm>
#include <QSet>

#include "charges/charge_amounts.h"
#include "core/db/stored_proc.h"
#include "core/db/transaction_guard.h"
#include "core/session/stay_money_lock.h"

namespace his::charges {

namespace {

const QString kZero2 = QStringLiteral("0.00");

// Text that does not parse gives zero, so a caller that must tell a bad entry from a zero one has
// to parse it itself, as RecalcGrid does for price and quantity.
Money MoneyOf(const QString& text) {
  const auto d = ParseExactDecimal(text);
  return d ? RoundHalfEven(*d, Money::kScale) : Money();
}

QString Fmt(Money m) { return m.toString(2); }

}  // namespace

// Amount is price times quantity; billed and other are rounded shares of it and self-paid is what
// remains, so the three add up to the amount to the cent. With amount 0.05, self ratio 0.5 and no
// reduction, billed is 0.025 rounded half to even, 0.02, and self-paid 0.03. An unreadable price
// or quantity leaves the earlier amount and shares standing.
void RecalcRow(ChargeRow& row) {
  if (row.price.trimmed().isEmpty()) row.price = QStringLiteral("0");
  if (row.quantity.trimmed().isEmpty()) row.quantity = QStringLiteral("1");
  if (row.amount.trimmed().isEmpty()) row.amount = QStringLiteral("0");
  const auto price = ParseExactDecimal(row.price);
  const auto quantity = ParseExactDecimal(row.quantity);
  if (!price || !quantity) return;  // the grid's recalculation reports it
  const Money amount = RoundHalfEven(Multiply(*price, *quantity), 2);
  row.amount = Fmt(amount);
  // A zero amount has nothing to split; the ratios are left as they are, even blank.
  if (amount.isZero()) {
    row.selfPaid = row.billed = row.other = kZero2;
    return;
  }
  if (row.selfRatio.trimmed().isEmpty()) row.selfRatio = QStringLiteral("1");
  if (row.reductionRatio.trimmed().isEmpty()) row.reductionRatio = QStringLiteral("0");
  const ExactDecimal a = FromMoney(amount);
  const ExactDecimal ratio = ParseExactDecimal(row.selfRatio).value_or(ExactDecimal{1, 0});
  const ExactDecimal reduction = ParseExactDecimal(row.reductionRatio).value_or(ExactDecimal{0, 0});
  // 1 - ratio, at the ratio's scale.
  ExactDecimal billedShare = ratio;
  // Brings 1 to the ratio's scale so the integers can be subtracted: 0.35 is value 35 at scale 2,
  // one becomes 100, and the billed share is 65 at scale 2, or 0.65.
  __int128 one = 1;
  for (int i = 0; i < ratio.scale; ++i) one *= 10;
  billedShare.value = one - ratio.value;
  const Money billed = RoundHalfEven(Multiply(a, billedShare), 2);
  const Money other = RoundHalfEven(Multiply(a, reduction), 2);
  row.billed = Fmt(billed);
  row.other = Fmt(other);
  // Taken as the remainder and not as amount times ratio, because three separately rounded shares
  // could miss the amount by a cent.
  row.selfPaid = Fmt(amount - billed - other);
}

// The reverse of RecalcRow: the approved self-paid amount is the input, billed is the remainder
// and the ratio is derived. Amount 80.00, approved 20 and reduction 0.1 give other 8.00, self-paid
// 20.00, billed 52.00 and ratio 0.25. Returns false when the approved amount was not acceptable
// and has been put back to 0; the row is still fully computed then.
bool RecalcApprovedRow(ChargeRow& row) {
  if (row.price.trimmed().isEmpty()) row.price = QStringLiteral("0");
  if (row.quantity.trimmed().isEmpty()) row.quantity = QStringLiteral("1");
  if (row.amount.trimmed().isEmpty()) row.amount = QStringLiteral("0");
  Money amount = MoneyOf(row.amount);
  // A document row keeps the amount it came with; for a typed row the amount follows price and
  // quantity.
  if (!row.isDocumentRow()) {
    const auto price = ParseExactDecimal(row.price);
    const auto quantity = ParseExactDecimal(row.quantity);
    if (!price || !quantity) return true;  // the grid's recalculation reports it
    amount = RoundHalfEven(Multiply(*price, *quantity), 2);
    row.amount = amount.toString(2);
  }
  // Leaving here also keeps the ratio's division further down from having a zero divisor.
  if (amount.isZero()) {
    row.selfPaid = row.billed = row.other = kZero2;
    return true;
  }
  if (row.selfRatio.trimmed().isEmpty()) row.selfRatio = QStringLiteral("1");
  if (row.reductionRatio.trimmed().isEmpty()) row.reductionRatio = QStringLiteral("0");
  if (row.approvedSelfPaid.trimmed().isEmpty()) row.approvedSelfPaid = QStringLiteral("0");
  const auto approved = ParseExactDecimal(row.approvedSelfPaid);
  bool kept = true;
  Money self;
  // The limit is tested on the rounded value and may be reached: for an amount of 80.00, 80.004
  // passes as 80.00 and 80.01 is refused. After a refusal self stays zero.
  if (!approved || approved->value < 0 || RoundHalfEven(*approved, 2) > amount) {
    row.approvedSelfPaid = QStringLiteral("0");
    kept = false;
  } else {
    self = RoundHalfEven(*approved, 2);
  }
  const ExactDecimal reduction = ParseExactDecimal(row.reductionRatio).value_or(ExactDecimal{0, 0});
  const Money other = RoundHalfEven(Multiply(FromMoney(amount), reduction), 2);
  row.other = Fmt(other);
  row.selfPaid = Fmt(self);
  // Approved and reduction together can exceed the amount: 95.00 approved of 100.00 with a
  // reduction of 0.1 gives billed -5.00. It is not stopped here; CheckRows refuses the negative
  // figure.
  row.billed = Fmt(amount - self - other);
  // The ratio to two decimals, half to even on the exact quotient.
  ExactDecimal quotient{__int128(self.units()) * 10000 / amount.units(), 4};
  row.selfRatio = RoundHalfEven(quotient, 2).toString(2);
  return kept;
}

// Passes false for wholeSelfPaid, so billed and other stay as RecalcApprovedRow left them and
// self-paid is again the remainder. The approved column is brought to two decimals only once the
// whole grid has been read without error.
RecalcResult RecalcApprovedGrid(std::vector<ChargeRow>& rows) {
  RecalcResult r = RecalcGrid(rows, false);
  if (r.error != RecalcError::None) return r;
  for (ChargeRow& row : rows) {
    if (!row.hasItem()) continue;
    const auto d = ParseExactDecimal(row.approvedSelfPaid);
    row.approvedSelfPaid = d ? RoundHalfEven(*d, 2).toString(2) : kZero2;
  }
  return r;
}

// Normalises and computes the rows, sums them, collects the document numbers and finally clears
// rows without an item. It stops at the first bad price or quantity, having replaced it with its
// default, and returns that row's index; rows before it are already normalised, and totals and
// lists are still empty. With wholeSelfPaid the patient carries the full amount and any billed or
// other share is dropped.
RecalcResult RecalcGrid(std::vector<ChargeRow>& rows, bool wholeSelfPaid) {
  RecalcResult result;
  for (size_t i = 0; i < rows.size(); ++i) {
    ChargeRow& r = rows[i];
    // These defaults go onto rows without an item too, so that they compute to a plain zero; the
    // last loop takes them off again.
    if (r.strength.trimmed().isEmpty()) r.strength = QStringLiteral("次");
    if (r.unit.trimmed().isEmpty()) r.unit = QStringLiteral("次");
    if (r.price.trimmed().isEmpty()) r.price = QStringLiteral("0");
    if (r.quantity.trimmed().isEmpty()) r.quantity = QStringLiteral("1");
    for (QString* f : {&r.amount, &r.selfPaid, &r.billed, &r.other})
      if (f->trimmed().isEmpty()) *f = kZero2;
    const auto price = ParseExactDecimal(r.price);
    if (!price) {
      r.price = QStringLiteral("0");
      result.error = RecalcError::BadPrice;
      result.row = int(i);
      return result;
    }
    const auto quantity = ParseExactDecimal(r.quantity);
    if (!quantity) {
      r.quantity = QStringLiteral("1");
      result.error = RecalcError::BadQuantity;
      result.row = int(i);
      return result;
    }
    const Money amount = RoundHalfEven(Multiply(*price, *quantity), 2);
    // The amount above uses the price as typed; rounding to four decimals affects just the text
    // kept in the row. The loop below then drops trailing zeros but leaves two decimals: 12.5000
    // becomes 12.50, 0.1230 becomes 0.123, and 0.1234 stays.
    r.price = RoundHalfEven(*price, 4).toString(4);
    // A price shown with its four decimals only where it has them.
    while (r.price.endsWith(QLatin1Char('0')) && r.price.indexOf(QLatin1Char('.')) >= 0 &&
           r.price.size() - r.price.indexOf(QLatin1Char('.')) > 3)
      r.price.chop(1);
    r.amount = Fmt(amount);
    if (wholeSelfPaid) {
      r.selfPaid = r.amount;
      r.billed = r.other = kZero2;
    } else {
      // The ratios are not applied here. Billed and other are taken from the row as the row
      // recalculation left them, so a changed price or quantity needs that recalculation first, or
      // the whole difference lands on self-paid.
      const Money billed = RoundHalfEven(MoneyOf(r.billed), 2);
      const Money other = RoundHalfEven(MoneyOf(r.other), 2);
      r.billed = Fmt(billed);
      r.other = Fmt(other);
      r.selfPaid = Fmt(amount - billed - other);
    }
  }
  for (ChargeRow& r : rows) {
    result.totals.total += MoneyOf(r.amount);
    result.totals.selfPaid += MoneyOf(r.selfPaid);
    result.totals.billed += MoneyOf(r.billed);
    result.totals.other += MoneyOf(r.other);
  }
  // The document lists share one count of 200.
  QSet<QString> seenPrescriptions, seenDocuments;
  // Reduces the rows to distinct document numbers in grid order, since the save books a document
  // once however many rows it has: rows of P1, P1, P2 give the list P1, P2. Each kind has its own
  // set, so a prescription and a medical-tech document sharing a number are both kept.
  for (const ChargeRow& r : rows) {
    const QString no = r.docNo.trimmed();
    if (no.isEmpty()) continue;
    if (result.prescriptions.size() + result.documents.size() >= kMaxChargeRows) break;
    if (r.kind == QLatin1String("0") && !seenPrescriptions.contains(no)) {
      seenPrescriptions.insert(no);
      result.prescriptions << no;
    } else if (r.kind == QLatin1String("1") && !seenDocuments.contains(no)) {
      seenDocuments.insert(no);
      result.documents << no;
    }
  }
  // Resetting the whole row removes the unit, price and quantity defaults filled in above, so an
  // empty line shows as empty again.
  for (ChargeRow& r : rows) {
    if (r.hasItem()) continue;
    const ChargeRow blank;
    r = blank;
  }
  return result;
}

QString RecalcErrorText(RecalcError e) {
  switch (e) {
    case RecalcError::BadPrice: return QStringLiteral("您所输入的金额不是有效的金额,请重新输入!");
    case RecalcError::BadQuantity: return QStringLiteral("您所输入的数量不是有效的数值,请核对后重新输入!");
    case RecalcError::None: break;
  }
  return {};
}

namespace {

// The insurance patient category's terms within its centre, when it has any.
void ReadCentreTerms(Database& db, StayInsurance& s) {
  // The terms belong to the pair of centre category and patient category, so both must already be
  // in s. Without a matching row the prefix and the restriction keep their initial values.
  QSqlQuery b = db.select("select FBMGZ0, SFMLXZ from BM_YBBRLB where YBZXLB = :lvYBZXLB and YBBRLB = :lvYBBRLB",
                          {{":lvYBZXLB", s.centreCategory}, {":lvYBBRLB", s.patientCategory}});
  if (b.next()) {
    s.unlistedPrefix = b.value(0).toString().trimmed();
    s.listRestriction = b.value(1).toInt();
  }
}

// The patient's insurance card, insured id, insurance category and insured
// patient category, and the fee category when the reading needs it.
StayInsurance ReadInsuredPatient(Database& db, qint64 patient, bool withFeeCategory) {
  // An unknown patient gives empty fields and not an error; the category lookups that follow then
  // run with empty keys.
  StayInsurance s;
  QSqlQuery p = db.select("select YBKH00, YBID00, YBLB00, YBBRLB, FBBH00 from BM_BRXXB0 where BRID00 = :lvBRID00",
                          {{":lvBRID00", patient}});
  if (p.next()) {
    s.cardNo = p.value(0).toString().trimmed();
    s.insuredId = p.value(1).toString().trimmed();
    s.insuranceCategory = p.value(2).toString().trimmed();
    s.patientCategory = p.value(3).toString().trimmed();
    if (withFeeCategory) s.feeCategory = p.value(4).toString().trimmed();
  }
  return s;
}

}  // namespace

// The insurance category is looked up together with the patient's fee category. Without a match
// the patient's own card and ids are still returned, categoryFound stays false and the centre's
// terms are not read, so callers should test that flag before using the centre fields.
StayInsurance LoadStayInsurance(Database& db, qint64 patient) {
  StayInsurance s = ReadInsuredPatient(db, patient, true);
  // A blank or non-numeric fee category turns into 0 in the lookup.
  QSqlQuery c = db.select("select SFXNH0, YBMC00, YBZXLB, YBBHSB from IC_YBBRLB where YBLB00 = :lvYBLB00 and FBBH00 = :lvFBBH00",
                          {{":lvYBLB00", s.insuranceCategory}, {":lvFBBH00", s.feeCategory.toInt()}});
  if (!c.next()) return s;
  s.categoryFound = true;
  s.ruralFlag = c.value(0).toString().trimmed();
  s.centreName = c.value(1).toString().trimmed();
  s.centreCategory = c.value(2).toString().trimmed();
  s.amountKeys = c.value(3).toString().trimmed();
  ReadCentreTerms(db, s);
  return s;
}

// Matches on the insurance category alone and takes the row with the lowest FBBH00 when there are
// several. The fee category, rural flag and amount keys are not filled on this path, so code
// shared with ordinary entry must not count on them.
StayInsurance LoadApprovedStayInsurance(Database& db, qint64 patient) {
  StayInsurance s = ReadInsuredPatient(db, patient, false);
  QSqlQuery c = db.select("select YBMC00, YBZXLB from IC_YBBRLB where YBLB00 = :lvYBLB00 order by FBBH00",
                          {{":lvYBLB00", s.insuranceCategory}});
  if (c.next()) {
    s.categoryFound = true;
    s.centreName = c.value(0).toString().trimmed();
    s.centreCategory = c.value(1).toString().trimmed();
  }
  ReadCentreTerms(db, s);
  return s;
}

// The figure comes from a database function and not from a column of the account row. Both account
// readers below pass 0 as the stay.
Money UsableAmount(Database& db, qint64 stay, qint64 patient) {
  return Money::fromVariant(callFunction(db, QStringLiteral("SF_BQ_KYJE00"), {stay, patient}));
}

// Without an account row the result comes back with found false and the usable amount is not asked
// for.
AccountBalance ReadAccountBalance(Database& db, int categoryId, qint64 patient) {
  AccountBalance a;
  QSqlQuery q = db.select("select YKZYE0, XJYE00, ZZYE00, YXQFJE, ZYE000 from ZY_BRZHXX where JFLBID = :lvJFLBID "
                          "and BRID00 = :lvBRID00",
                          {{":lvJFLBID", categoryId}, {":lvBRID00", patient}});
  if (!q.next()) return a;
  a.found = true;
  a.categoryId = categoryId;
  // Falls back to ZYE000 just for a null: a stored 0 is a real figure and stays 0, while a null
  // beside a ZYE000 of 500.00 gives 500.00.
  a.preDeducted = q.value(0).isNull() ? Money::fromVariant(q.value(4)) : Money::fromVariant(q.value(0));
  a.balance = Money::fromVariant(q.value(1)) + Money::fromVariant(q.value(2));
  a.arrears = Money::fromVariant(q.value(3));
  a.usable = UsableAmount(db, 0, patient);
  return a;
}

// Finds the account by category name and hands back its id. The balance here is the ZYE000 column,
// whereas ReadAccountBalance adds XJYE00 and ZZYE00.
AccountBalance ReadAccountByCategoryName(Database& db, const QString& categoryName, qint64 patient) {
  AccountBalance a;
  QSqlQuery q = db.select("select A.ZYE000, A.YXQFJE, A.JFLBID, A.YKZYE0 from ZY_BRZHXX A, BM_BRJFLB B "
                          "where A.JFLBID = B.JFLBID and B.JFLBMC = :lvJFLBMC and A.BRID00 = :lvBRID00",
                          {{":lvJFLBMC", categoryName.trimmed()}, {":lvBRID00", patient}});
  if (!q.next()) return a;
  a.found = true;
  a.balance = Money::fromVariant(q.value(0));
  a.arrears = Money::fromVariant(q.value(1));
  a.categoryId = q.value(2).toInt();
  a.preDeducted = q.value(3).isNull() ? a.balance : Money::fromVariant(q.value(3));
  a.usable = UsableAmount(db, 0, patient);
  return a;
}

// Ordered by id, so a position in the list follows the ids and not the names.
QStringList AccountCategoryNames(Database& db) {
  QStringList names;
  QSqlQuery q = db.select("select JFLBMC from VW_ZY_BRJFLB order by JFLBID");
  while (q.next()) names << q.value(0).toString().trimmed();
  return names;
}

// Limited to category id 2; the list is empty when the view does not have it.
QStringList DepositAccountCategoryNames(Database& db) {
  QStringList names;
  QSqlQuery q = db.select("select JFLBMC from VW_ZY_BRJFLB where JFLBID = 2");
  while (q.next()) names << q.value(0).toString().trimmed();
  return names;
}

QStringList NewbornNames(Database& db, qint64 stay) {
  QStringList names;
  QSqlQuery q = db.select("select YEXM00 from BQ_JSXX00 where ZYID00 = :ZYID00 order by YEXM00", {{":ZYID00", stay}});
  while (q.next()) names << q.value(0).toString().trimmed();
  return names;
}

// Decides from the input alone, without touching the database, and sets at most one of the refusal
// and the two questions. Nothing is checked without an account category or when the patient pays
// nothing.
BalanceCheck CheckBalance(const BalanceCheckInput& in) {
  BalanceCheck c;
  if (in.categoryId == 0 || in.selfPaid.isZero()) return c;
  if (in.approved) {
    // Approved charges: no exemption, no usable amount, no display.
    const AccountBalance& a = in.account;
    // The refusal needs an uninsured patient and the Y flag. Every other approved charge, insured
    // ones included, can at most raise the question about the pre-deducted balance.
    c.refuseShortfall = !in.insured && in.sfjsdw.trimmed() == QLatin1String("Y") && in.selfPaid > a.balance + a.arrears;
    c.askPreDeducted = !c.refuseShortfall && in.selfPaid > a.preDeducted + a.arrears;
    return c;
  }
  // Just the first letter counts and the test is case-sensitive: an empty parameter acts as N and
  // the checks run, while Y or a small n skips them.
  const QString param = in.noCheckParam.isEmpty() ? QStringLiteral("N") : in.noCheckParam;
  if (param.left(1) != QLatin1String("N")) return c;
  const AccountBalance& a = in.account;
  if (in.insured) {
    // An insured patient is measured against the usable amount and is asked about, not refused.
    // Usable 100.00 against self-paid 150.00 displays -50.00; equal figures pass.
    if (in.selfPaid > a.usable) {
      c.askInsuredShortfall = true;
      c.displayText = Fmt(a.usable - in.selfPaid);
    }
    return c;
  }
  // With balance 200.00 and allowed arrears 100.00, self-paid 300.00 passes and 350.00 is refused,
  // displaying -50.00. Without the Y flag the same 350.00 goes on to the pre-deducted test below,
  // which can only ask.
  if (in.selfPaid > a.balance + a.arrears && in.sfjsdw.trimmed() == QLatin1String("Y")) {
    c.refuseShortfall = true;
    c.displayText = Fmt(a.balance + a.arrears - in.selfPaid);
    return c;
  }
  c.askPreDeducted = in.selfPaid > a.preDeducted + a.arrears;
  return c;
}

// Returns the first refusal in row order, with a zero-based row. The amount needs no test of its
// own: after RecalcGrid the three shares add up to it, so a negative amount shows in at least one
// of them. Text that does not parse is passed over here, which is why RecalcGrid must have run.
RowCheck CheckRows(const std::vector<ChargeRow>& rows) {
  for (size_t i = 0; i < rows.size(); ++i) {
    const ChargeRow& r = rows[i];
    if (!r.hasItem()) continue;
    for (const QString* f : {&r.quantity, &r.selfPaid, &r.billed, &r.other}) {
      const auto d = ParseExactDecimal(*f);
      if (d && d->value < 0) return {RowRefusal::Negative, int(i)};
    }
    if (r.deptName.trimmed().isEmpty()) return {RowRefusal::NoDepartment, int(i)};
    if (r.doctorName.trimmed().isEmpty()) return {RowRefusal::NoDoctor, int(i)};
  }
  return {};
}

// Rows are counted from 1 in the messages, so index 0 reads as row 1. The text for a negative
// amount names no row.
QString RowRefusalText(const RowCheck& check) {
  switch (check.refusal) {
    case RowRefusal::Negative: return QStringLiteral("金额出现负值，非法操作！请重新输入！");
    case RowRefusal::NoDepartment: return QStringLiteral("请在第%1行输入科室名称！").arg(check.row + 1);
    case RowRefusal::NoDoctor: return QStringLiteral("请在第%1行输入医生名称！").arg(check.row + 1);
    case RowRefusal::None: break;
  }
  return {};
}

namespace {

// Where a charge's money goes, in one statement: whether the stay is in
// hospital in the database, and the category id of the patient's account of
// the category named (0 without one).
struct ChargeTarget {
  // Both conditions are needed for a charge to stay on the account: a discharged stay, or a
  // patient without an account of the category, has to settle at once.
  bool inHospital = false;
  int categoryId = 0;
  bool staysOnAccount() const { return inHospital && categoryId != 0; }
};

// A null, empty or blank CYRQ00 counts as in hospital, and an unknown stay counts as not. The min
// over no account is null, which reads as category 0.
ChargeTarget ReadChargeTarget(Database& db, qint64 stay, qint64 patient, const QString& categoryName) {
  QSqlQuery q = db.select(
      "select (select count(*) from ZY_BRXXB0 where ZYID00 = :lvZYID00 and coalesce(trim(CYRQ00), '') = ''), "
      "(select min(A.JFLBID) from ZY_BRZHXX A, BM_BRJFLB B where A.JFLBID = B.JFLBID and B.JFLBMC = :lvJFLBMC "
      "and A.BRID00 = :lvBRID00) from DUAL",
      {{":lvZYID00", stay}, {":lvJFLBMC", categoryName.trimmed()}, {":lvBRID00", patient}});
  ChargeTarget t;
  if (!q.next()) return t;
  t.inHospital = q.value(0).toInt() > 0;
  t.categoryId = q.value(1).toInt();
  return t;
}

}  // namespace

// Tells the outcome ahead of the save without holding anything. SaveCharges reads the target
// again, so the answer may have changed by then.
bool ChargeStaysOnAccount(Database& db, qint64 stay, qint64 patient, const QString& categoryName) {
  return ReadChargeTarget(db, stay, patient, categoryName).staysOnAccount();
}

namespace {

// The document number survives a failed save: on PostgreSQL the sequence is
// outside the transaction; on SQLite the number is committed before the
// save's own work begins.
qint64 TakeDocumentNumber(Database& db) {
  // Read before the number is drawn, so that the commit below cannot end a transaction the caller
  // had already opened. A save that fails afterwards leaves a gap in the numbers.
  const bool open = db.inTransaction();
  const qint64 no = db.nextVal(QStringLiteral("SQ_ZY_BRJFB0_DJH000"));
  if (db.engine() == Engine::SQLite && !open) db.commit();
  return no;
}

QString OrZero(const QString& s) { return s.trimmed().isEmpty() ? QStringLiteral("0") : s.trimmed(); }

}  // namespace

namespace {

// The insurer's figures of the reply onto the settlement: the patient's
// cash share by SF_ZY_YBFYJS, the split by SP_ZY_YBSF00_BCREG0, the cash
// payment and the invoice paper brought to that share, the special
// diseases chosen. False (with the result's message) when the booking said no.
bool RegisterInsurerShare(Database& db, const SaveRequest& request, const insurance::YBExchangeValues& y,
                          SaveResult& result) {
  const QString registration = y.YBReplyDjlsh.trimmed();
  const Money fund = y.YBReplyJjzfe, account = y.YBReplyZhzfe;
  // The function's arguments go by position: 10 here, then 13 amounts, 5 more values and 17
  // amounts make 45, zeros fill up to 66 and an empty string is the 67th. Leaving one out would
  // raise no error at this point, because the padding would make up the count while the later
  // values moved one place.
  QVariantList values{y.YBReplyBcbxf.toVariant(),  fund.toVariant(),          account.toVariant(),
                      y.YBReplyDbzhzf.toVariant(), y.YBReplyDbjjzf.toVariant(), y.YBReplyBjjjzf.toVariant(),
                      y.YBReplyGwybz.toVariant(),  y.YBReplyDbgrzf.toVariant(), y.YBReplyGrzfe.toVariant(),
                      request.patient};
  // The reply's amounts are used from index 1 to 30, so the array must hold at least 31 entries.
  for (int i = 1; i <= 13; ++i) values << y.YBReplyAmounts[size_t(i)].toVariant();
  values << y.YBReplySybxzf.toVariant() << y.YBReplyBjzfe.toVariant() << 1 << 1 << y.YBReplySbzfe.toVariant();
  for (int i = 14; i <= 30; ++i) values << y.YBReplyAmounts[size_t(i)].toVariant();
  // The function's further values are the settlement engine's: none here.
  while (values.size() < 66) values << 0;
  values << QString();
  result.cashDue = Money::fromVariant(callFunction(db, QStringLiteral("SF_ZY_YBFYJS"), values));
  StoredProc p(db, QStringLiteral("SP_ZY_YBSF00_BCREG0"));
  // AD_DJH000 takes the payment's number in this procedure, not the charge document's as in the
  // line procedures. The payment, fund, account and settlement numbers must therefore have been
  // filled by the settlement step before.
  p.set("AS_YBDJH0", registration)
      .set("AD_DJH000", result.payment)
      .set("AD_TJDJH0", result.fundDocument)
      .set("AD_GZDJH0", result.accountDocument)
      .set("AD_JZDH00", result.settlement)
      .set("AS_YBLB00", request.insuranceCategory.trimmed())
      .set("AD_ZFJE00", result.cashDue.toVariant())
      .set("AD_TCJJZF", fund.toVariant())
      .set("AD_GRZHZF", account.toVariant())
      .set("AD_YBXJZF", y.YBReplyGrzfe.toVariant())
      .set("AD_SBTJDH", 0)
      .set("AD_SBZHDH", 0)
      .set("AD_SBZFJE", y.YBReplyDbgrzf.toVariant())
      .set("AD_SBTJJE", y.YBReplyDbjjzf.toVariant())
      .set("AD_SBZHJE", y.YBReplyDbzhzf.toVariant())
      .set("AS_YBJZRQ", y.YBReplySfrq)
      .set("AS_YBJZSJ", y.YBReplySfsj)
      .set("AD_YBZHYE", Money::parse(y.YBReplyAccountBalance.trimmed()).value_or(Money()).toVariant())
      .set("AD_GWYBZ0", y.YBReplyGwybz.toVariant())
      .set("AD_JJZFE0", y.YBReplyBjjjzf.toVariant())
      .set("AD_JJDJH0", 0)
      .set("AS_BJJBIE", y.YBReplyBjjbie.trimmed())
      .set("AD_SYBXZF", y.YBReplySybxzf.toVariant())
      .set("AD_SYDJH0", 0)
      .set("AD_FYBFY0", y.YBReplyFybfy.toVariant())
      .set("AD_YLZFJE", y.YBReplyYlzfje.toVariant())
      .set("AD_CFDXJE", y.YBReplyCfdxje.toVariant())
      .set("AD_SBZFE0", y.YBReplySbzfe.toVariant())
      .set("AD_SBDJH0", 0)
      .set("AD_BJZFE0", y.YBReplyBjzfe.toVariant())
      .set("AD_BJDJH0", 0)
      .set("AD_GWYDJH", 0)
      .set("ad_CFXMS0", Money::parse(y.YBReplyCfxms.trimmed()).value_or(Money()).toVariant())
      .set("ad_BCBXF0", y.YBReplyBcbxf.toVariant());
  // The number is padded to two digits, giving ad_YBYL01 to ad_YBYL30; the remarks below run the
  // same way from ad_YBSM01 to ad_YBSM08.
  for (int i = 1; i <= 30; ++i)
    p.set(QStringLiteral("ad_YBYL%1").arg(i, 2, 10, QLatin1Char('0')), y.YBReplyAmounts[size_t(i)].toVariant());
  for (int i = 1; i <= 8; ++i) p.set(QStringLiteral("ad_YBSM%1").arg(i, 2, 10, QLatin1Char('0')), y.YBRemarks[size_t(i)]);
  p.exec();
  // Reports the failure without rolling back; SaveCharges, which owns the transaction, does that.
  if (!p.succeeded()) {
    result.status = SaveStatus::SettlementFailed;
    result.message = p.userMessage();
    result.detail = p.systemMessage();
    return false;
  }
  // The cash taken is the insurer's figure: the payment and the paper say so.
  if (result.payment != 0) {
    // Payment and paper were written before the reply, with the document's whole self-paid total.
    // If that was 300.00 and the cash share now comes to 120.00, both are corrected to 120.00.
    db.exec("update ZY_BRJFB0 set JFJE00 = :je where DJH000 = :d",
            {{":je", result.cashDue.toVariant()}, {":d", result.payment}});
    db.exec("update ZY_PJSYQK set XJJE00 = :je where PJH000 = :p",
            {{":je", result.cashDue.toVariant()}, {":p", result.paper}});
  }
  if (!request.specialDiseaseCodes.trimmed().isEmpty()) {
    try {
      db.exec("update ZY_JZB000 set TSBZBH = :codes, FYQSRQ = SERVER_DATE(), FYJZRQ = SERVER_DATE() where JZDH00 = :jz",
              {{":codes", request.specialDiseaseCodes.trimmed()}, {":jz", result.settlement}});
    } catch (const DbError&) {
      // The special diseases are a note on the settlement: without them it stands.
    }
  }
  return true;
}

}  // namespace

// Writes the request's rows as they stand: text that does not parse is booked as zero, so
// RecalcGrid and CheckRows belong before the call. A refusal or failed procedure after the
// transaction has begun rolls back and returns its status; result.document stays filled even then,
// so its presence does not mean success.
SaveResult SaveCharges(Database& db, const SaveRequest& request) {
  SaveResult result;
  // Decided from the stay as the database holds it, not from the header.
  const ChargeTarget target = ReadChargeTarget(db, request.stay, request.patient, request.categoryName);
  // In hospital with an account of the category, the charge stays on the account; discharged or
  // without such an account, it is settled now. An approved charge is not settled here in either
  // case.
  result.settled = !request.approved && !target.staysOnAccount();
  const int categoryId = target.categoryId;
  // Checked before a number is drawn or a transaction begun, so a bad entry costs neither. Blank
  // entries pass and are skipped when the documents are booked. Prescription serials go to their
  // procedure as text and need no such test.
  for (const QString& doc : request.documents) {
    bool ok = false;
    doc.trimmed().toLongLong(&ok);
    if (!doc.trimmed().isEmpty() && !ok) {
      result.status = SaveStatus::BadDocumentNumber;
      result.message = QStringLiteral("医技的单据号不是合法的数值!请与系统管理员联系!");
      return result;
    }
  }
  // Has to come before the guard: with a transaction already open, the number would not be
  // committed on its own on SQLite and would be lost with a failed save.
  result.document = TakeDocumentNumber(db);
  TransactionGuard tx(db);
  // The stay first, as every writer of its money takes it: a discharge
  // settled since the decision above has counted the stay's open charges
  // already, so a charge meant for the account must not come after it.
  const LockedStay stay = LockStayMoney(db, request.stay);
  // A desk that prepared no invoice meant the charge for the account: a stay
  // discharged meanwhile is the reason it cannot be saved, not the paper.
  const QString invoice = request.invoiceText.trimmed();
  const bool noInvoice = invoice.isEmpty() || invoice == QLatin1String("0");
  // A discharged stay can still take a charge that was to be settled from the start and has an
  // invoice. It is refused when the charge was meant for the account, or when the invoice is blank
  // or 0.
  if (!request.approved && stay.discharged() && (!result.settled || noInvoice)) {
    result.status = SaveStatus::StayDischarged;
    result.message = QStringLiteral("该病人已出院结算,不能再记费!");
    result.detail = QStringLiteral("ZYID00=%1").arg(request.stay);
    tx.rollback();
    return result;
  }
  // Fills the result from the procedure and rolls back. Callers either return its value directly
  // or, like approveLines, use it for that effect and then return result.
  auto failed = [&](StoredProc& p, SaveStatus status) {
    result.status = status;
    result.message = p.userMessage();
    result.detail = p.systemMessage();
    tx.rollback();
    return result;
  };
  // The typed lines' numbers in one step of the sequence; each line's
  // procedure takes the next of them.
  db.reserveVals(QStringLiteral("SQ_ZY_FYMX00_MXID00"),
                 int(std::count_if(request.rows.begin(), request.rows.end(),
                                   [](const ChargeRow& r) { return r.hasItem() && !r.isDocumentRow(); })));
  // Document rows are left out because the prescription and medical-tech procedures below book
  // them; writing them here as well would charge them twice.
  for (const ChargeRow& r : request.rows) {
    if (!r.hasItem() || r.isDocumentRow()) continue;
    StoredProc p(db, QStringLiteral("SP_ZY_FYMX00_REG000"));
    // The row's one department and one doctor fill both the KD and the ZX parameters. Blank
    // numbers and a blank ratio go in as 0, and a blank registered flag as 1.
    p.set("AD_DJH000", result.document)
        .set("AD_ZYID00", request.stay)
        .set("AD_XMBH00", r.itemId.trimmed().toLongLong())
        .set("AS_XMMC00", r.itemName.trimmed())
        .set("AS_XMGG00", r.strength.trimmed())
        .set("AS_XMDW00", r.unit.trimmed())
        .set("AD_XMDJ00", MoneyOf(r.price).toVariant())
        .set("AD_XMSL00", MoneyOf(r.quantity).toVariant())
        .set("AD_HJJE00", MoneyOf(r.amount).toVariant())
        .set("AD_ZFJE00", MoneyOf(r.selfPaid).toVariant())
        .set("AD_JZJE00", MoneyOf(r.billed).toVariant())
        .set("AD_GFJE00", MoneyOf(r.other).toVariant())
        .set("AD_ZFBL00", MoneyOf(OrZero(r.selfRatio)).toVariant())
        .set("AD_KDKS00", OrZero(r.deptNo).toLongLong())
        .set("AD_KDYS00", OrZero(r.doctorNo).toLongLong())
        .set("AD_ZXKS00", OrZero(r.deptNo).toLongLong())
        .set("AD_ZXYS00", OrZero(r.doctorNo).toLongLong())
        .set("AS_SFYDJ0", r.registered.trimmed().isEmpty() ? QStringLiteral("1") : r.registered.trimmed())
        .set("as_yexm00", request.newborn);
    p.exec();
    if (!p.succeeded()) return failed(p, SaveStatus::ProcedureFailed);
  }
  // Approved-charge entry stores each document line's approved amount first.
  auto approveLines = [&](const QString& number, const QString& kind) -> bool {
    // Rows must match in both kind and number, as the two kinds may share a number. On false the
    // save is already rolled back and result filled, so the caller has to return at once.
    for (const ChargeRow& r : request.rows) {
      if (r.kind != kind || r.docNo.trimmed() != number.trimmed()) continue;
      const qint64 line = r.documentLineId.trimmed().toLongLong();
      if (line == 0) continue;  // the decoction row has no line of its own
      StoredProc a(db, QStringLiteral("SP_ZY_YJCF00_QZFJE0"));
      a.set("AD_ID0000", line).set("AD_JE0000", MoneyOf(r.approvedSelfPaid).toVariant()).set("AS_BZ0000", kind);
      a.exec();
      if (!a.succeeded()) {
        failed(a, SaveStatus::ProcedureFailed);
        return false;
      }
    }
    return true;
  };
  // An approved prescription takes three steps in order: FYSP00 opens it, the approved amounts of
  // its lines are stored, and FYSP01 books it. An ordinary one takes a single procedure.
  for (const QString& serial : request.prescriptions) {
    if (serial.trimmed().isEmpty()) continue;
    if (request.approved) {
      StoredProc start(db, QStringLiteral("SP_ZY_YFCF00_FYSP00"));
      start.set("AS_CFLSH0", serial.trimmed()).set("AD_DJH000", result.document);
      start.exec();
      if (!start.succeeded()) return failed(start, SaveStatus::ProcedureFailed);
      if (!approveLines(serial, QStringLiteral("0"))) return result;
    }
    StoredProc p(db, request.approved ? QStringLiteral("SP_ZY_YFCF00_FYSP01") : QStringLiteral("SP_ZY_YFCF00"));
    p.set("AS_CFLSH0", serial.trimmed()).set("AD_DJH000", result.document);
    p.exec();
    if (!p.succeeded()) return failed(p, SaveStatus::ProcedureFailed);
  }
  for (const QString& doc : request.documents) {
    if (doc.trimmed().isEmpty()) continue;
    if (request.approved && !approveLines(doc, QStringLiteral("1"))) return result;
    // The executing department and doctor of the last row of the document.
    QString dept = QStringLiteral("0"), doctor = QStringLiteral("0");
    // The loop has no break, so a later row overrides an earlier one; if no row carries the
    // number, both go in as 0.
    for (const ChargeRow& r : request.rows)
      if (r.docNo.trimmed() == doc.trimmed()) {
        dept = OrZero(r.deptNo);
        doctor = OrZero(r.doctorNo);
      }
    StoredProc p(db, QStringLiteral("SP_ZY_YJDJ00"));
    p.set("AD_YJDJH0", doc.trimmed().toLongLong())
        .set("AD_DJH000", result.document)
        .set("AD_ZXKS00", dept.toLongLong())
        .set("AD_ZXYS00", doctor.toLongLong());
    p.exec();
    if (!p.succeeded()) return failed(p, SaveStatus::ProcedureFailed);
  }
  // Runs after the lines, prescriptions and medical-tech documents under the same number. The
  // totals it returns, not those of the grid, are what the settlement below uses.
  StoredProc doc(db, QStringLiteral("SP_ZY_BRFY00_REG000"));
  doc.set("AS_YBDJH0", QStringLiteral("0"))
      .set("AS_ZYH000", request.inpatientNo)
      .set("AD_ZYID00", request.stay)
      .set("AS_JFLBMC", request.categoryName.trimmed())
      .set("AD_BRID00", request.patient)
      .set("AS_XM0000", request.patientName)
      .set("AD_BRFB00", request.feeCategory)
      .set("AD_CZY000", request.operatorId)
      .set("AS_CZYXM0", request.operatorName)
      .set("AD_CZYKS0", request.operatorDept)
      .set("AD_DJH000", result.document)
      .set("as_yexm00", request.newborn);
  doc.exec();
  if (!doc.succeeded()) {
    // The cashier gets the fixed message set below; the procedure's system message remains in
    // detail.
    failed(doc, SaveStatus::DocumentFailed);
    result.message = QStringLiteral("病人费用登记失败,请核对病人的账户金额是否足够或查看详细信息查找登记失败原因!");
    return result;
  }
  result.totals.total = Money::fromVariant(doc.get("AD_HJJE00"));
  result.totals.selfPaid = Money::fromVariant(doc.get("AD_ZFJE00"));
  result.totals.billed = Money::fromVariant(doc.get("AD_JZJE00"));
  result.totals.other = Money::fromVariant(doc.get("AD_GFJE00"));
  if (result.settled) {
    result.cashDue = result.totals.selfPaid;
    // Settling does not by itself mean cash: a discharged patient who has an account of the
    // category goes in as N, one without such an account as Y.
    result.cashPayment = categoryId == 0;
    StoredProc j(db, QStringLiteral("SP_ZY_JFJZB0_REG000"));
    j.set("AD_BRID00", request.patient)
        .set("AS_JFLBMC", request.categoryName.trimmed())
        .set("AD_TCJJZF", Money().toVariant())
        .set("AD_GRZHZF", Money().toVariant())
        .set("AD_ZFJE00", result.cashDue.toVariant())
        .set("AS_ZPZH00", request.insuranceCategory.trimmed())
        .set("AD_JFCZY0", request.operatorId)
        .set("AS_CZYXM0", request.operatorName)
        .set("AS_SFJF00", result.cashPayment ? QStringLiteral("Y") : QStringLiteral("N"))
        .set("AS_SFYB00", request.insured ? QStringLiteral("Y") : QStringLiteral("N"));
    j.exec();
    if (!j.succeeded()) return failed(j, SaveStatus::SettlementFailed);
    // These four numbers link the later steps: payment and settlement go into the detail
    // procedure, and RegisterInsurerShare needs all four.
    result.payment = j.get("AD_DJH000").toLongLong();
    result.fundDocument = j.get("AD_TJDJH0").toLongLong();
    result.accountDocument = j.get("AD_GZDJH0").toLongLong();
    result.settlement = j.get("AD_JZDH00").toLongLong();
    StoredProc m(db, QStringLiteral("SP_ZY_JZMX00_REG000"));
    // Booked at first as if the patient paid the whole self-paid total, with the insurer's parts
    // at zero; RegisterInsurerShare corrects this afterwards. AD_HJJE00 takes the cash due here,
    // while the full total goes into AD_BRZJE0.
    m.set("AD_BRID00", request.patient)
        .set("AD_ZYID00", request.stay)
        .set("AD_JFDJH0", result.payment)
        .set("AD_DJH000", result.document)
        .set("AD_JZDH00", result.settlement)
        .set("AS_YJJXH0", request.invoiceText.trimmed())
        .set("AD_JFCZY0", request.operatorId)
        .set("AS_CZYXM0", request.operatorName)
        .set("AD_BRZJE0", result.totals.total.toVariant())
        .set("AD_JZJE00", result.totals.billed.toVariant())
        .set("AD_GFJE00", result.totals.other.toVariant())
        .set("AD_HJJE00", result.cashDue.toVariant())
        .set("AD_JMJE00", Money().toVariant())
        .set("AD_GRZHZF", Money().toVariant())
        .set("AD_TCJJZF", Money().toVariant())
        .set("AD_ZFJE00", result.cashDue.toVariant())
        .set("AD_XJFKJE", result.cashDue.toVariant())
        .set("AD_ZZFKJE", Money().toVariant())
        .set("AS_JMYY00", QString());
    m.exec();
    if (!m.succeeded()) return failed(m, SaveStatus::SettlementFailed);
    result.paper = m.get("AD_PJH000").toLongLong();
    // Needs an insured patient and both callbacks; otherwise the settlement stands without an
    // exchange. The builder gets the settlement number, so it cannot run earlier, and it works on
    // a copy so that the request's rows stay unchanged.
    if (request.insured && request.buildRequest && request.exchange) {
      std::vector<ChargeRow> rows = request.rows;
      insurance::YBRequestFile file{QString()};
      Money relevant;
      request.buildRequest(rows, result.settlement, file, relevant);
      // The wait runs inside the save: it is bounded, and anything but OK
      // leaves nothing of the save.
      const auto reply = request.exchange(file, false, !relevant.isZero());
      // This holds without a wait too: when relevant is zero the exchange is still called, and an
      // empty result still cancels the whole save.
      if (!reply) {
        result.status = SaveStatus::ExchangeCancelled;
        tx.rollback();
        return result;
      }
      // With nothing relevant to the insurer the reply is not registered and the cash due remains
      // the self-paid total. On failure the status and message have already been set.
      if (!relevant.isZero() && !RegisterInsurerShare(db, request, *reply, result)) {
        tx.rollback();
        return result;
      }
    }
  }
  tx.commit();
  return result;
}

// Raises the account's allowed arrears to kAllowedArrears. Returns false, with nothing written,
// when there is no category or the patient has no account of it.
bool AllowArrears(Database& db, qint64 patient, int categoryId, int operatorId) {
  if (categoryId == 0 || db.scalar("select count(*) from ZY_BRZHXX where BRID00 = :lvBRID00 and JFLBID = :lvJFLBID",
                                   {{":lvBRID00", patient}, {":lvJFLBID", categoryId}}).toInt() == 0)
    return false;
  // Keeps the new limit and its log entry together, so that neither is stored without the other.
  TransactionGuard tx(db);
  // The limit is raised but not lowered: a null or smaller value is replaced, an equal or higher
  // one stays. The log entry is written and true returned in either case.
  db.exec("update ZY_BRZHXX set YXQFJE = :lvYXQFJE where BRID00 = :lvBRID00 and JFLBID = :lvJFLBID "
          "and (YXQFJE is null or YXQFJE < :lvLimit)",
          {{":lvYXQFJE", kAllowedArrears.toVariant()}, {":lvLimit", kAllowedArrears.toVariant()},
           {":lvBRID00", patient}, {":lvJFLBID", categoryId}});
  db.exec("insert into XT_XTCZRZ (CZID00, CZTable, CZLX00, CZRYBM, CZNR00, DATAID, CZRQ00, CZSJ00) "
          "values (:id, 'ZY_BRZHXX', 2, :op, :nr, :br, SERVER_DATE(), SERVER_TIME())",
          {{":id", db.nextVal(QStringLiteral("SQ_XT_XTCZRZ_ID0000"))}, {":op", operatorId},
           {":nr", QStringLiteral("允许欠费录入: 账户类别%1 允许欠费金额%2").arg(categoryId).arg(kAllowedArrears.toString(2))},
           {":br", patient}});
  tx.commit();
  return true;
}

}  // namespace his::charges
