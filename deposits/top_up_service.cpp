/*
 * Finds the stay and account behind an inpatient number, judges the typed amount, and posts the
 * top-up inside the caller's transaction. PostTopUpEntry builds on PostTopUp, which posts first
 * and then looks up the document and serial by the new paper's id. A refusal comes back in the
 * posting result, with the receipt left empty.
 */
#include "deposits/top_up_service.h"

#include <QSqlQuery>

#include "deposits/account_service.h"

namespace his::deposits {

// Should several stays match, the highest ZYID00 wins. A stay whose patient row is missing also
// gives nullopt, while a patient without a known fee category is kept with an empty feeName.
std::optional<TopUpStay> LoadTopUpStay(Database& db, const QString& inpatientNo) {
  QSqlQuery s = db.select(
      "select BRID00, ZYID00 from ZY_BRXXB0 where ZYH000 = :lvZYH000 and CYRQ00 is null "
      "and substr(BRZT00, 1, 1) in ('1', '2', '3', '8') order by ZYID00 desc limit 1",
      {{":lvZYH000", inpatientNo.trimmed()}});
  if (!s.next()) return std::nullopt;
  TopUpStay t;
  t.patientId = s.value(0).toLongLong();
  t.stayId = s.value(1).toLongLong();
  s.finish();
  QSqlQuery p = db.select(
      "select A.BRXM00, A.BRXB00, A.BRCSRQ, B.FBMC00, A.BRZJBH, A.BRZJLX, A.MRN000 from BM_BRXXB0 A "
      "left join BM_BRFBB0 B on B.FBBH00 = A.FBBH00 where A.BRID00 = :lvBRID00",
      {{":lvBRID00", t.patientId}});
  if (!p.next()) return std::nullopt;
  t.name = p.value(0).toString().trimmed();
  t.sex = p.value(1).toString().trimmed();
  t.birthDate = p.value(2).toString().trimmed();
  t.feeName = p.value(3).toString().trimmed();
  t.certNo = p.value(4).toString().trimmed();
  t.certType = p.value(5).toString().trimmed();
  t.recordNo = p.value(6).toString().trimmed();
  p.finish();
  const AccountView a = LoadAccount(db, t.patientId, false);
  t.cash = a.cash;
  t.transfer = a.transfer;
  t.alarm = a.alarm;
  t.stop = a.stop;
  t.arrears = a.arrears;
  t.available = a.available;
  return t;
}

TopUpRefusal CheckTopUpAmount(const QString& typed, const QString& leastText) {
  if (typed.trimmed().isEmpty()) return TopUpRefusal::Blank;
  const auto amount = ParseDepositAmount(typed.trimmed());
  if (!amount) return TopUpRefusal::NotANumber;
  // A least that is not a number asks for nothing more than a positive amount.
  const Money least = Money::parse(leastText.trimmed()).value_or(Money());
  // Compared before zero: with a least of 50.00, both 30 and 0 are BelowLeast. With a blank least,
  // 0 is Zero. Negative is reached only under a least below zero, such as -5 against -10.
  if (*amount < least) return TopUpRefusal::BelowLeast;
  if (amount->isZero()) return TopUpRefusal::Zero;
  if (*amount < Money()) return TopUpRefusal::Negative;
  return TopUpRefusal::None;
}

TopUpPosted PostTopUp(Database& db, const DepositPosting& posting) {
  TopUpPosted out;
  out.posting = PostDepositInOpenWork(db, posting);
  // Without a posted paper there is no id to look the document and serial up by.
  if (!out.posting.ok) return out;
  out.document = PaymentOfPaper(db, out.posting.paperId);
  out.serial = PaperSerial(db, out.posting.paperId);
  return out;
}

TopUpEntryPosted PostTopUpEntry(Database& db, const TopUpEntry& e) {
  TopUpEntryPosted out;
  out.posted = PostTopUp(db, e.posting);
  if (!out.posted.posting.ok) return out;
  DepositReceipt& r = out.receipt;
  r.method = e.posting.method;
  r.patientName = e.patientName;
  r.number = e.recordNo;
  r.amount = e.posting.amount.toString(2);
  r.unit = e.posting.unit;
  r.bank = e.posting.bank;
  r.chequeNo = e.posting.number;
  r.paperNo = QString::number(out.posted.posting.paperId);
  // The serial really drawn comes before the one typed; the typed one serves only when the paper
  // shows none.
  r.serial = out.posted.serial.isEmpty() ? e.posting.serial : out.posted.serial;
  r.documentNo = QString::number(out.posted.document);
  // The balance after the top-up: 50.00 onto a shown 100.00 prints 150.00.
  r.balance = (e.posting.amount + e.cashBalance).toString(2);
  r.stayNo = e.inpatientNo.trimmed();
  // Stay 0: the receipt finds the stay by its medical-record number.
  r.stayId = 0;
  return out;
}

}  // namespace his::deposits

namespace his::deposits {

QStringList ListAllPayMethods(Database& db) {
  QStringList out;
  QSqlQuery q = db.select("select ZFFSMC from vw_bm_brzffs order by ZFFSBH");
  while (q.next()) out << q.value(0).toString().trimmed();
  return out;
}

}  // namespace his::deposits
