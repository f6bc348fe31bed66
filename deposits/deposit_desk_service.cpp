/*
 * Answers a deposit desk's questions from the database and books its payments. FindStay turns the
 * search boxes into a patient and a stay number, and the reads that follow take those numbers.
 * ParseDepositAmount turns typed text into the Money that a DepositPosting carries. PostDeposit
 * opens a transaction around PostDepositInOpenWork, which checks a bank-card reference first and
 * then runs the procedure. Nothing is kept between calls, so each function depends on its
 * arguments and the database alone.
 */
#include "deposits/deposit_desk_service.h"

#include <QRegularExpression>
#include <QSqlQuery>

#include "core/base/crypto.h"
#include "core/base/text_helpers.h"
#include "core/db/stored_proc.h"
#include "core/db/transaction_guard.h"

namespace his::deposits {

QList<QPair<QString, int>> ListWards(Database& db) {
  QList<QPair<QString, int>> out;
  QSqlQuery q = db.select("select BMMC00, BMBH00 from BM_BMBM00 where BMXZ00 = '9' and FLAG00 = '1' order by BMBH00");
  while (q.next()) out.append({q.value(0).toString().trimmed(), q.value(1).toInt()});
  return out;
}

std::optional<QString> WardBedPrefix(Database& db, int ward) {
  QSqlQuery q = db.select("select CHQZ00 from BM_BMBM00 where BMBH00 = :w", {{":w", ward}});
  if (!q.next()) return std::nullopt;
  return q.value(0).toString().trimmed();
}

QString PaddedStayNo(const QString& typed) { return PadRight(typed.trimmed(), 12); }
QString PaddedBed(const QString& prefix, const QString& bed) { return PadRight(prefix.trimmed() + bed.trimmed(), 10); }

FoundStay FindStay(Database& db, const StaySearch& s) {
  // Each criterion given adds one more "and", so a card and an inpatient number have to point to
  // the same stay. With no criterion at all the query still runs and returns the lowest ZYID00 in
  // hospital, so the caller has to make sure that something was entered.
  QString sql = "select a.BRID00, a.ZYID00, a.ZYH000, a.RYCWH0, a.RYRQ00, "
                "(select b.BMMC00 from BM_BMBM00 b where b.BMBH00 = a.DQBQ00) DQBQMC "
                "from ZY_BRXXB0 a where a.CYRQ00 is null";
  Binds binds;
  if (!s.cardNo.trimmed().isEmpty()) {
    sql += " and a.BRID00 in (select BRID00 from IC_YHXX00 where ICKH00 = :lvICKH00 and ZT0000 = '1')";
    binds.push_back({":lvICKH00", s.cardNo.trimmed()});
  }
  // Only the bed search leaves out stays whose BRZT00 is '3'; the same stay is still found by card
  // or inpatient number.
  if (!s.bedNo.trimmed().isEmpty()) {
    // Code columns are stored without trailing blanks: the padded text of
    // the bed and the inpatient number is bound trimmed.
    sql += " and a.BRZT00 <> '3' and a.RYCWH0 = :lvRYCWH0";
    binds.push_back({":lvRYCWH0", PaddedBed(s.bedPrefix, s.bedNo).trimmed()});
  }
  if (!s.stayNo.trimmed().isEmpty()) {
    sql += " and a.ZYH000 = :lvZYH000";
    binds.push_back({":lvZYH000", PaddedStayNo(s.stayNo).trimmed()});
  }
  if (s.ward != -1) {
    sql += " and a.DQBQ00 = :lvDQBQ00";
    binds.push_back({":lvDQBQ00", s.ward});
  }
  FoundStay f;
  // The order makes the choice repeatable: of several matching stays the one with the lowest
  // ZYID00 is taken.
  QSqlQuery q = db.select(sql + " order by a.ZYID00 limit 1", binds);
  // No match returns the struct with its zero ids, and callers test patientId for that.
  if (!q.next()) return f;
  f.patientId = q.value(0).toLongLong();
  f.stayId = q.value(1).toLongLong();
  f.stayNo = q.value(2).toString().trimmed();
  f.bed = q.value(3).toString().trimmed();
  f.admissionDate = q.value(4).toString().trimmed();
  f.wardName = q.value(5).toString().trimmed();
  return f;
}

std::optional<PatientView> LoadPatientRow(Database& db, qint64 patientId, int deskWard) {
  // The stay conditions sit in a subquery, so a patient with several matching stays still gives
  // one patient row. A deskWard of 0 leaves the ward condition out.
  QString sql =
      "select a.BRXM00, a.BRXB00, a.BRCSRQ, f.FBMC00, y.YBMC00, a.MRN000, a.BRZJLX, a.BRZJBH, a.FBBH00 "
      "from BM_BRXXB0 a left join BM_BRFBB0 f on f.FBBH00 = a.FBBH00 "
      "left join IC_YBBRLB y on y.FBBH00 = a.FBBH00 and y.YBLB00 = a.YBLB00 "
      "where a.BRID00 in (select BRID00 from ZY_BRXXB0 where BRID00 = :lvBRID00";
  Binds binds{{":lvBRID00", patientId}};
  if (deskWard != 0) {
    sql += " and DQBQ00 = :lvDQBQ00";
    binds.push_back({":lvDQBQ00", deskWard});
  }
  sql += " and CYRQ00 is null and substr(BRZT00, 1, 1) in ('1', '2', '3', '8'))";
  QSqlQuery q = db.select(sql, binds);
  if (!q.next()) return std::nullopt;
  PatientView p;
  p.name = q.value(0).toString().trimmed();
  p.sex = q.value(1).toString().trimmed();
  p.birthDate = q.value(2).toString().trimmed();
  p.feeName = q.value(3).toString().trimmed();
  p.insuranceName = q.value(4).toString().trimmed();
  p.recordNo = q.value(5).toString().trimmed();
  p.certType = q.value(6).toString().trimmed();
  p.certNo = q.value(7).toString().trimmed();
  p.feeCategory = q.value(8).toString().trimmed();
  q.finish();
  // Without a valid card row both card fields stay blank and holdsCard() is false.
  QSqlQuery c = db.select("select ICKH00, ICKMM0 from IC_YHXX00 where BRID00 = :b and ZT0000 = '1' limit 1",
                          {{":b", patientId}});
  if (c.next()) {
    p.cardNo = c.value(0).toString().trimmed();
    p.cardPassword = DecodePassword(c.value(1).toString().trimmed());
  }
  return p;
}

std::optional<Money> InsuranceBalance(Database& db, qint64 patientId, const QString& subCategoryList,
                                      const Money& insurerPaid, const Money& insurerSettled) {
  const QString list = subCategoryList.trimmed();
  if (list != "N") {
    // The list is a parameter's text: it is matched item by item, never
    // pasted into the statement.
    QStringList items;
    for (const QString& i : list.split(',')) items << i.trimmed();
    // A patient may have several stays with FBBH00 = 3; the loop ends at the first one whose
    // sub-category is in the list.
    QSqlQuery q = db.select("select YBZXLB from ZY_BRXXB0 where BRID00 = :b and FBBH00 = 3", {{":b", patientId}});
    bool selected = false;
    while (q.next() && !selected) selected = items.contains(q.value(0).toString().trimmed());
    if (!selected) return std::nullopt;
  }
  // The sum runs over the patient's payments, not over one stay, and is 0 when there are none.
  // With 500.00 paid, 200.00 from the insurer and 650.00 settled, the result is 50.00.
  const Money paid = Money::fromVariant(
      db.scalar("select coalesce(sum(JFJE00), 0) from ZY_BRJFB0 where BRID00 = :b and ZFFS00 in (1, 2, 8)", {{":b", patientId}}));
  return paid + insurerPaid - insurerSettled;
}

QString AccountSummaryLine(Database& db, qint64 stayId) {
  return callFunction(db, "SF_ZY_BRZHFYXX", {stayId}).toString().trimmed();
}

bool IsInHospital(Database& db, qint64 patientId) {
  return db.scalar("select 1 from ZY_BRXXB0 where BRID00 = :b and CYRQ00 is null limit 1", {{":b", patientId}}).isValid();
}

namespace {
// Accepts "12", "+12.5", ".50" and "-3.25"; refuses "12.", "1,000", "1.234" and blank text.
const QRegularExpression kAmount(R"(^\s*[+-]?(\d+(\.\d{1,2})?|\.\d{1,2})\s*$)");
}  // namespace

// Call this only after ParseDepositAmount has refused the text: whatever fits the pattern is
// reported as too large, without being measured again.
QString DepositAmountRefusal(const QString& text) {
  if (!kAmount.match(text).hasMatch()) return QStringLiteral("您所输入的金额不是有效的数值型数据，请重新输入！!");
  return QStringLiteral("您所输入的金额超过了单笔最大金额") +
         Money::fromUnits(Money::kLargestEntryUnits).toString(2) + QStringLiteral("元，请重新输入！");
}

std::optional<Money> ParseDepositAmount(const QString& text) {
  if (!kAmount.match(text).hasMatch()) return std::nullopt;
  QString digits = text.trimmed();
  const QString sign = digits.startsWith('+') || digits.startsWith('-') ? digits.left(1) : QString();
  // The sign is set aside so that leading zeros can be dropped. "-007.50" becomes "7.50" and is
  // parsed as "-7.50"; "0.50" keeps its zero because a point follows it.
  digits = digits.mid(sign.size());
  while (digits.size() > 1 && digits.startsWith('0') && digits.at(1).isDigit()) digits = digits.mid(1);
  const std::optional<Money> m = Money::parse(sign + digits);
  if (!m || !m->fitsEntry()) return std::nullopt;
  return m;
}

// The first row's state chooses the message, while rows counts them all. Callers tell two refusals
// apart by it: a message with rows 0 means an unknown reference, a message with rows above 0 a
// booked or voided one.
ReferenceCheck CheckPOSReference(Database& db, qint64 patientId, const QString& reference, bool refunding) {
  ReferenceCheck r;
  QSqlQuery q = db.select("select ZT0000 from VW_ZY_POSLSZ where BRID00 = :lvbrid00 and XTCKH0 = :lvXTCKH0 and JYLX00 = :t",
                          {{":lvbrid00", patientId}, {":lvXTCKH0", reference}, {":t", refunding ? "02" : "00"}});
  QString state;
  while (q.next()) {
    if (r.rows == 0) state = q.value(0).toString().trimmed();
    ++r.rows;
  }
  if (r.rows == 0) {
    r.message = "该银行交易流水号[" + reference + "]所对应POS刷卡记录未找到,无法操作！";
  } else if (state == "1") {
    r.message = "该银行交易流水号[" + reference + (refunding ? "]已退款,无法操作！" : "]已交款,无法操作！");
  } else if (state == "2") {
    r.message = "该系统参考号[" + reference + "]已撤销,无法操作！";
  }
  return r;
}

namespace {

// The reference of a bank-card posting, checked inside the posting's
// transaction with its ledger rows locked: a desk that checked it a moment
// ago, or a caller that never did, cannot book it a second time.
QString TerminalReferenceRefusal(Database& db, const DepositPosting& p) {
  if (!p.terminalLedger || p.method.trimmed() != QStringLiteral("银行卡")) return {};
  const QString reference = p.number.trimmed();
  // Operations "1" and "3" both count as refunds and look for ledger type "02"; a collection looks
  // for "00".
  const bool refunding = p.operation != QStringLiteral("0");
  // The lock comes before the state is read, so a second posting of the same reference waits here
  // and then sees what the first one left. finish() ends the result, while the row locks last
  // until the transaction ends.
  db.select("select XTGZH0 from ZY_POSLSZ where BRID00 = :b and XTCKH0 = :r and JYLX00 = :t for update",
            {{":b", p.patientId}, {":r", reference}, {":t", refunding ? "02" : "00"}})
      .finish();
  const ReferenceCheck check = CheckPOSReference(db, p.patientId, reference, refunding);
  // The cashier's confirmation excuses only a reference without rows. One that is booked or voided
  // is refused even when unlistedReferenceConfirmed is set.
  if (check.message.isEmpty() || (check.rows == 0 && p.unlistedReferenceConfirmed)) return {};
  return check.message;
}

}  // namespace

PostingResult PostDepositInOpenWork(Database& db, const DepositPosting& p) {
  if (const QString refusal = TerminalReferenceRefusal(db, p); !refusal.isEmpty()) {
    PostingResult r;
    r.message = refusal;
    return r;
  }
  // The whole amount goes into one of two parameters: a card refund of 50.00 passes 0 as AD_XJYE00
  // and -50.00 as AD_ZZYE00. The procedure gets as_commit "N" because the commit belongs to the
  // caller.
  const bool cash = p.method.trimmed() == QStringLiteral("现金");
  StoredProc sp(db, "SP_ZY_BRZHXX");
  sp.set("AD_BRID00", p.patientId)
      .set("AD_CZY000", p.operatorId)
      .set("AS_CZYXM0", p.operatorName)
      .set("AS_JFLBMC", p.category.trimmed())
      .set("AD_XJYE00", (cash ? p.amount : Money()).toVariant())
      .set("AD_ZZYE00", (cash ? Money() : p.amount).toVariant())
      .set("AD_BJJE00", p.alarm.toVariant())
      .set("AD_TYJE00", p.stop.toVariant())
      .set("AD_YXQFJE", p.arrears.toVariant())
      .set("AS_ZFFSMC", p.method.trimmed())
      .set("AS_ZPH000", p.number.trimmed())
      .set("AS_ZPKHYH", p.bank.trimmed())
      .set("AS_ZPDWMC", p.unit.trimmed())
      .set("AS_YJJXH0", p.serial.trimmed())
      .set("AS_PJLX00", "0")
      .set("AS_CZBZ00", p.operation)
      .set("AD_JZDH00", 0)
      .set("as_commit", "N")
      .set("AD_PJH000", 0)
      .set("AS_YHMSG0", QString())
      .set("AS_SYSMSG", QString());
  sp.exec();
  PostingResult r;
  if (!sp.succeeded()) {
    r.message = sp.userMessage();
    r.detail = sp.systemMessage();
    return r;
  }
  r.paperId = sp.get("AD_PJH000").toLongLong();
  r.ok = true;
  return r;
}

PostingResult PostDeposit(Database& db, const DepositPosting& p) {
  TransactionGuard tx(db);
  // A DbError thrown here skips both branches, and the guard goes out of scope without a commit.
  const PostingResult r = PostDepositInOpenWork(db, p);
  if (r.ok)
    tx.commit();
  else
    tx.rollback();
  return r;
}

QString PaperSerial(Database& db, qint64 paperId) {
  return db.scalar("select PJXH00 from ZY_PJSYQK where PJH000 = :p", {{":p", paperId}}).toString().trimmed();
}

// A paper without a payment row gives 0, since min() is then null.
qint64 PaymentOfPaper(Database& db, qint64 paperId) {
  // The payment the paper was issued for; a void adds its counter-row on it later.
  return db.scalar("select min(DJH000) from ZY_BRJFB0 where PJH000 = :p", {{":p", paperId}}).toLongLong();
}

}  // namespace his::deposits
