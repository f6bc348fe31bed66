/*
 * Finds stays and patients, checks a planned correction and then carries it out. The check
 * functions only read, so a form can ask them before its question to the cashier. Each writing
 * function opens its own TransactionGuard and commits as its last step, so an early return or an
 * exception leaves the work uncommitted. The merge goes through CheckMerge twice, first without
 * locks for the form and then under row locks inside the transaction.
 */
#include "patients/stay_corrections_service.h"

#include <QSqlQuery>

#include "core/db/stored_proc.h"
#include "core/db/transaction_guard.h"

namespace his::patients {

namespace {

QString Trimmed(const QVariant& v) { return v.toString().trimmed(); }

CorrectionOutcome OutcomeOf(const StoredProc& sp) { return {sp.userMessage(), sp.systemMessage()}; }

struct PatientFacts {
  QString name;
  bool inHospital = false;
};
// In hospital: a stay not yet discharged and not cancelled. The patient's own
// flag (ZYZT00) is set by the admission, but no discharge clears it.
std::optional<PatientFacts> ReadPatient(Database& db, qint64 patient, bool lock) {
  // With lock set, the patient's row stays locked until the transaction ends, so that mode belongs
  // inside a TransactionGuard. A missing row gives nullopt, which CheckMerge reports as NoPatient.
  QSqlQuery q = db.select(QStringLiteral("select BRXM00 from BM_BRXXB0 where BRID00 = :lvBRID00") +
                              (lock ? QStringLiteral(" for update") : QString()),
                          {{":lvBRID00", patient}});
  if (!q.next()) return std::nullopt;
  PatientFacts f{Trimmed(q.value(0))};
  q.finish();
  // NVL is needed because a null BRZT00 compared with '9' is neither true nor false in SQL, and
  // the stay would drop out of the count.
  f.inHospital = db.scalar("select count(*) from ZY_BRXXB0 where BRID00 = :lvBRID00 and CYRQ00 is null"
                           " and NVL(BRZT00, '0') <> '9'",
                           {{":lvBRID00", patient}})
                     .toInt() > 0;
  return f;
}

// The order of the tests decides which refusal is shown. One patient given twice who is in
// hospital gets InHospital when that is not allowed, and SameId only otherwise.
MergeRefusal CheckMerge(Database& db, qint64 cardPatient, qint64 recordPatient, bool inHospitalAllowed, bool lock) {
  if (cardPatient <= 0 || recordPatient <= 0) return MergeRefusal::NoPatient;
  // Both rows in one order whoever asks, so that two merges never wait on each other crosswise.
  const qint64 first = std::min(cardPatient, recordPatient), second = std::max(cardPatient, recordPatient);
  // Ids 52 and 17 are read as 17, then 52, whichever of them is the card's. The tests below treat
  // a and b alike, so nothing has to be mapped back to card and record.
  const auto a = ReadPatient(db, first, lock);
  const auto b = ReadPatient(db, second, lock);
  if (!a || !b) return MergeRefusal::NoPatient;
  if (a->name != b->name) return MergeRefusal::NamesDiffer;
  if (!inHospitalAllowed && (a->inHospital || b->inHospital))
    return MergeRefusal::InHospital;
  if (cardPatient == recordPatient) return MergeRefusal::SameId;
  return MergeRefusal::None;
}

}  // namespace

PickRows SearchStays(Database& db, const StaySearch& s) {
  // The inner join leaves out a stay whose fee category has no row in BM_BRFBB0. With all boxes
  // blank, the remaining undischarged stays are all returned.
  QString sql = QStringLiteral(
      "select A.*, B.FBMC00 from ZY_BRXXB0 A, BM_BRFBB0 B where A.FBBH00 = B.FBBH00 and A.CYRQ00 is null");
  Binds binds;
  // Adds a condition and its bind together, so the statement never holds a placeholder without a
  // value. What the user typed goes only into the bind, never into the SQL text.
  const auto add = [&](const QString& value, const QString& condition, const QString& bind) {
    if (value.trimmed().isEmpty()) return;
    sql += condition;
    binds.emplace_back(bind, value.trimmed());
  };
  // Only a card row with ZT0000 '1' counts here, unlike in PatientOfAnyCard, which takes a card of
  // any state.
  add(s.cardNo, " and A.BRID00 in (select BRID00 from IC_YHXX00 where ICKH00 = :lvICKH00 and ZT0000 = '1')",
      ":lvICKH00");
  add(s.name, " and A.XM0000 = :lvXM0000", ":lvXM0000");
  add(s.sex, " and A.XB0000 = :lvXB0000", ":lvXB0000");
  add(s.recordNo, " and A.MRN000 = :lvMRN000", ":lvMRN000");
  add(s.inpatientNo, " and A.ZYH000 = :lvZYH000", ":lvZYH000");
  return ReadPickRows(db, sql + " order by A.ZYID00", binds);
}

RenumberQuestion CheckRenumber(Database& db, qint64 stayId, const QString& currentNo, const QString& newNo) {
  const QString number = newNo.trimmed();
  if (number.isEmpty()) return {RenumberCheck::Blank, {}};
  if (number == currentNo.trimmed()) return {RenumberCheck::SameNumber, {}};
  const qint64 patient =
      db.scalar("select BRID00 from ZY_BRXXB0 where ZYID00 = :lvZYID00", {{":lvZYID00", stayId}}).toLongLong();
  // Holders of another patient sort first (0 before 1), so the first row alone settles the answer.
  // If patient 7 wants a number held by an earlier stay of his own and by patient 9, the row of 9
  // comes first and the answer is OtherPatient. AskSamePatient therefore means that no other
  // patient holds it. Discharged and cancelled stays count as holders too.
  QSqlQuery q = db.select("select BRID00, XM0000, XB0000, CSRQ00 from ZY_BRXXB0 where ZYH000 = :lvZYH000"
                          " and ZYID00 <> :lvZYID00 order by case when BRID00 = :lvBRID00 then 1 else 0 end, ZYID00",
                          {{":lvZYH000", number}, {":lvZYID00", stayId}, {":lvBRID00", patient}});
  if (!q.next()) return {RenumberCheck::Go, {}};
  const QString holder = Trimmed(q.value(0)) + ' ' + Trimmed(q.value(1)) + ' ' + Trimmed(q.value(2)) + ' ' +
                         Trimmed(q.value(3));
  return {q.value(0).toLongLong() == patient ? RenumberCheck::AskSamePatient : RenumberCheck::OtherPatient, holder};
}

QString OtherPatientNumberText(const QString& number, const QString& holder) {
  return QStringLiteral("住院号") + number.trimmed() + QStringLiteral("已被其他病人使用：") + holder +
         QStringLiteral(",不能修改!");
}

CorrectionOutcome RenumberStay(Database& db, qint64 stayId, const QString& newNo) {
  TransactionGuard tx(db);
  StoredProc sp(db, "SP_ZY_BRZYH0_EDIT00");
  // The id travels as a double, which is exact for whole numbers up to 2^53. AS_COMMIT is passed
  // as "N" because the commit is made by the guard below.
  sp.set("as_olzyid", double(stayId)).set("as_newzyh", newNo.trimmed()).set("AS_COMMIT", "N");
  sp.exec();
  // Leaves before the commit, with the procedure's own texts as the outcome.
  if (!sp.succeeded()) return OutcomeOf(sp);
  tx.commit();
  return {};
}

StayDoctor CurrentAdmittingDoctor(Database& db, qint64 stayId) {
  // The inner join finds nothing when the stay has no doctor or the doctor has no employee row;
  // the caller then gets id 0 and an empty name.
  QSqlQuery q = db.select("select A.SZYS00, B.ZWXM00 from ZY_BRXXB0 A, BM_YGBM00 B where A.SZYS00 = B.YGBH00"
                          " and A.ZYID00 = :lvZYID00",
                          {{":lvZYID00", stayId}});
  if (!q.next()) return {};
  return {q.value(0).toInt(), Trimmed(q.value(1))};
}

void ChangeAdmittingDoctor(Database& db, qint64 stayId, int doctorId) {
  TransactionGuard tx(db);
  // The name column follows the number, so that no list shows the old doctor's name.
  db.exec("update ZY_BRXXB0 set SZYS00 = :lvSZYS00, SZYSXM = (select NVL(ZWXM00, XM0000) from BM_YGBM00"
          " where YGBH00 = :lvYGBH00) where ZYID00 = :lvZYID00",
          {{":lvSZYS00", doctorId}, {":lvYGBH00", doctorId}, {":lvZYID00", stayId}});
  tx.commit();
}

std::optional<qint64> PatientOfAnyCard(Database& db, const QString& cardNo) {
  // One card number may have several rows; the descending order puts state '1' ahead of '0', and
  // the first row answers.
  QSqlQuery q = db.select("select BRID00 from IC_YHXX00 where ICKH00 = :lvICKH00 order by ZT0000 desc",
                          {{":lvICKH00", cardNo.trimmed()}});
  if (!q.next()) return std::nullopt;
  return q.value(0).toLongLong();
}

std::optional<qint64> PatientOfRecordNo(Database& db, const QString& recordNo) {
  // Discharged stays count as well; the lowest ZYID00 decides when several stays share the record
  // number.
  QSqlQuery q = db.select("select BRID00 from ZY_BRXXB0 where MRN000 = :lvMRN000 order by ZYID00",
                          {{":lvMRN000", recordNo.trimmed()}});
  if (!q.next()) return std::nullopt;
  return q.value(0).toLongLong();
}

QString MergeRefusalText(MergeRefusal r) {
  switch (r) {
    case MergeRefusal::None: return {};
    case MergeRefusal::NoPatient: return QStringLiteral("病人的病人ID不能为空,请检查后在操作!");
    case MergeRefusal::NamesDiffer: return QStringLiteral("病人名字不同,不能转换,请查是不是同一个病人!");
    case MergeRefusal::InHospital: return QStringLiteral("病人正在住院,不能进行转换,请核对后再操作!");
    case MergeRefusal::SameId: return QStringLiteral("病人ID相同,病案号与就诊卡已对应无需在对应");
  }
  // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
  // when a new refusal lacks its text.
  return {};
}

MergeRefusal CheckPatientMerge(Database& db, qint64 cardPatient, qint64 recordPatient, bool inHospitalAllowed) {
  // Nothing is locked here, so the answer can be out of date by the time the cashier confirms;
  // MergePatientIds checks again for that reason.
  return CheckMerge(db, cardPatient, recordPatient, inHospitalAllowed, false);
}

CorrectionOutcome MergePatientIds(Database& db, qint64 cardPatient, qint64 recordPatient, bool inHospitalAllowed) {
  TransactionGuard tx(db);
  // The money of both is locked in the usual order, stays before accounts,
  // then the two patient rows, on which the checks are made again.
  const Binds both{{":lvA", cardPatient}, {":lvB", recordPatient}};
  // The rows are not read: opening a "for update" query already locks them, and the locks outlast
  // finish() until the transaction ends. The sorting makes concurrent merges take shared rows in
  // the same order.
  db.select("select ZYID00 from ZY_BRXXB0 where BRID00 in (:lvA, :lvB) order by ZYID00 for update", both).finish();
  db.select("select BRID00, JFLBID from ZY_BRZHXX where BRID00 in (:lvA, :lvB) order by BRID00, JFLBID for update",
            both)
      .finish();
  // Must follow the locks above and precede the procedure, so that the names and stays checked are
  // those being merged.
  if (const MergeRefusal r = CheckMerge(db, cardPatient, recordPatient, inHospitalAllowed, true);
      r != MergeRefusal::None)
    return {MergeRefusalText(r), {}};
  StoredProc sp(db, "SP_ZY_CHANGEBRID00");
  // The card's patient goes first and the record's second. Both are plain numbers, so a swap would
  // compile and turn the merge round.
  sp.set("as_Vmzbrid", double(cardPatient)).set("as_Vzybrid", double(recordPatient)).set("AS_COMMIT", "N");
  sp.exec();
  if (!sp.succeeded()) return OutcomeOf(sp);
  tx.commit();
  return {};
}

}  // namespace his::patients
