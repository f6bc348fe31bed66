#pragma once
// What the known-patient desk takes from an insurance card swipe before it
// admits the patient: the patient as the centre knows him (identity number,
// sex, birth date, work status, and card and insured numbers when the
// patient's centre was changed at the desk), and the two checks that end the
// save - a name the centre registered otherwise, and a card that is not the
// patient's. Also the rural-scheme flag of the centre chosen at the desk.
#include <QString>
#include <optional>

#include "core/db/database.h"
#include "patients/admission_desk_service.h"

namespace his::patients {

// The patient as the desk holds him when the reply comes.
struct KnownSwipeEntry {
  qint64 patientId = 0;
  QString name, sex, birthDate, identityNo, identitySource, workStatus, unit;
  QString cardNo, insuredNo, centre;  // as loaded
  bool centreChanged = false;         // the cashier changed the centre
};

struct KnownSwipeRules {
  YBSexSettings sex;
  bool nameMismatchAllowed = false;  // ZY_ZYSQRYXMJY "Y": the cashier may go on
};

struct KnownSwipeResult {
  KnownSwipeEntry taken;  // the entry with the reply's values (the name is replaced only once the checks pass)
  QString insurerName, employer, region;
  // The name differs from a non-empty insurer's name: the question (allowed)
  // or the refusal, with its ending; empty when the names agree.
  QString nameText;
  bool nameAsked = false;  // nameText is a question, not a refusal
  QString wrongCardText;  // the card is not the loaded one; empty when it is
};

KnownSwipeResult TakeKnownSwipeReply(Database& db, const KnownSwipeEntry& entry, const YBReplyPerson& reply,
                                     const KnownSwipeRules& rules);

// SFXNH0 of the centre among the fee category's centres; nothing when the
// hospital has not maintained that centre for the category.
std::optional<QString> CentreRuralFlag(Database& db, const QString& feeCategory, const QString& centre);

}  // namespace his::patients
