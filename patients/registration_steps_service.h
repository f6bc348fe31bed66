#pragma once
// The new-patient desk's checks between the cashier's last Yes and the
// registration of the patient: the child's contact, the deposit amount and
// the payment details, whether the insurance category asks for the other
// admission data (the insured patient's stays of this year are
// insured_stays_service.h's, which both desks share). No widgets:
// the form reads its edits into plain values, asks these functions and shows
// what they answer.
#include <QDate>
#include <QDateTime>
#include <QString>

#include "core/db/database.h"
#include "patients/admission_desk_service.h"

namespace his::patients {

// A patient under 14 (months since birth truncated, then whole years) needs a
// contact: the refusal when the contact is empty.
ConfirmRefusal CheckChildContact(const QDate& birth, const QDateTime& now, const QString& contact);

// The deposit amount as the registration reads it. `ask` is the question
// whether a deposit is taken first (an amount below 1, when the operator may
// take deposits here and the unit is no group-admission unit); the refusal
// follows a No. A blank amount takes no deposit.
struct RegistrationDeposit {
  bool ask = false;
  ConfirmRefusal refusal;
};
RegistrationDeposit CheckRegistrationDeposit(const QString& amountText, bool depositQuestion);

// The number, bank and unit a transfer needs, the number a bank card needs.
ConfirmRefusal CheckPaymentDetails(const QString& payMethod, const QString& number, const QString& bank,
                                   const QString& unit);

// True when the insurance category of the fee category and centre is not
// settled through the hospital (SFJSDW 'N'): the desk then asks for the
// number of earlier stays and the amount the insurance already paid.
bool AsksOtherAdmissionData(Database& db, const QString& feeCategory, const QString& centre);

}  // namespace his::patients
