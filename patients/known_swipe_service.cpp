#include "patients/known_swipe_service.h"

#include "patients/identity_service.h"

namespace his::patients {

namespace {
QString T(const QString& v) { return v.trimmed(); }
}  // namespace

KnownSwipeResult TakeKnownSwipeReply(Database& db, const KnownSwipeEntry& entry, const YBReplyPerson& r,
                                     const KnownSwipeRules& rules) {
  KnownSwipeResult out;
  KnownSwipeEntry& p = out.taken;
  p = entry;
  out.insurerName = T(r.name);
  if (entry.centreChanged) {
    // A new centre brings the card and insured numbers the centre holds.
    p.cardNo = T(r.cardNo);
    p.insuredNo = T(r.insuredId);
    if (!T(r.branchCentre).isEmpty()) p.centre = T(r.branchCentre);
  }
  // The insurer's number replaces a recorded number that is not a valid one,
  // as long as the patient's record allows the change.
  const QString insured = T(r.insuredId);
  if (!insured.isEmpty() &&
      CheckBRZJBHChange(db, T(entry.identityNo), T(entry.birthDate), QString::number(entry.patientId)) == 1 &&
      CheckSFZHCode(db, T(entry.identityNo)) != SfzhValid && CheckSFZHCode(db, insured) == SfzhValid) {
    p.identityNo = insured;
    p.identitySource = QStringLiteral("1");
  }
  const QString birth = YBBirthDate(db, r);
  if (!birth.isEmpty()) p.birthDate = birth;
  if (!T(r.workStatus).isEmpty()) p.workStatus = T(r.workStatus);
  out.employer = T(r.employer);
  if (!out.employer.isEmpty()) p.unit = out.employer;
  out.region = T(r.region);
  // Without a sex code the reply says nothing about the sex.
  if (!T(r.sexCode).isEmpty()) p.sex = YBSexText(r, rules.sex);

  const QString name = T(entry.name);
  if (!out.insurerName.isEmpty() && out.insurerName != name) {
    out.nameText = QStringLiteral("病人院内姓名:[") + name + QStringLiteral("]与医保中心所登记的姓名:[") +
                   out.insurerName + QStringLiteral("]不一致!");
    out.nameAsked = rules.nameMismatchAllowed;
    out.nameText += rules.nameMismatchAllowed ? QStringLiteral("是否继续办理入院登记?")
                                              : QStringLiteral("无法办理入院登记...");
  }
  out.wrongCardText = WrongCardText(T(p.cardNo), T(r.cardNo));
  return out;
}

std::optional<QString> CentreRuralFlag(Database& db, const QString& feeCategory, const QString& centre) {
  const QVariant v = db.scalar(
      "select A.SFXNH0 from IC_YBBRLB A, BM_BRFBB0 B where A.FBBH00 = B.FBBH00 and B.FBMC00 = :lvFBMC00"
      " and A.YBMC00 = :lvYBMC00",
      {{":lvFBMC00", feeCategory.trimmed()}, {":lvYBMC00", centre.trimmed()}});
  if (v.isNull()) return std::nullopt;
  return v.toString().trimmed();
}

}  // namespace his::patients
