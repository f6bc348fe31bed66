#pragma once
// The insurance card change and the self-pay link of the inpatient
// information form: a card read for the patient is registered to him
// (SP_ZY_ICK000_CHANGE) unless it is his already, the insurer's card and
// number the swipe brings are kept on his record, and his record is linked
// to his own self-pay record (BM_BRXTB0, links in force by their window).
// Each write is a transaction of its own, committed before the next step
// asks anyone anything. No widgets, no session globals; database errors pass
// to the caller as DbError.
#include <QString>
#include <optional>

#include "core/db/database.h"
#include "patients/admission_service.h"

namespace his::patients {

// --- card change ---

struct CardRegistration {
  bool registered = false;  // a card change was made (the card was not his)
  QString message, detail;  // a refusal
  bool ok() const { return message.isEmpty(); }
};
// Registers the card to the patient when he does not hold it yet, his card
// of the highest kind made void; a card valid for another patient is
// refused, naming him. Committed.
CardRegistration RegisterCardForPatient(Database& db, const QString& cardNo, qint64 patientId, const Operator& op);
// The insurer's card number and insured number on the patient's record. Committed.
void StoreInsuranceCard(Database& db, qint64 patientId, const QString& cardNo, const QString& insuredNo);

// --- self-pay link ---

// Whether the operator may link self-pay records: he holds the module "5Z4"
// of the system (operator 0 every module there is).
bool MayLinkSelfPayAccounts(Database& db, const QString& systemCode, int operatorId);

struct SelfPayAccount {
  qint64 patientId = 0;            // 0: none
  QString fee = QStringLiteral("-1");  // FBBH00; "-1" none
};
// The patient of a valid card with his fee category; nothing when the card
// finds no patient.
std::optional<SelfPayAccount> FindSelfPayAccount(Database& db, const QString& cardNo);

enum class LinkRefusal { None, NoAccount, SameAccount, NotSelfPay, AlreadyLinked, AccountTaken };
QString LinkRefusalText(LinkRefusal r);
// The checks in the form's order and the link, in one transaction with both
// patients locked; committed when linked.
LinkRefusal LinkSelfPayAccount(Database& db, qint64 patientId, const SelfPayAccount& account);

}  // namespace his::patients
