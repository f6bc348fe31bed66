#pragma once
// The self-pay admission the admission tests and the admission benchmark
// both run on the demo hospital: a new patient on the medical ward, bed N09,
// pneumonia, a cash deposit of 500.00 on the demo cashier's current deposit
// receipt, and an automatic guarantee of 200.00.
#include <QString>

#include "core/db/money.h"
#include "patients/admission_service.h"

namespace his::testing {

// The demo cashier, who holds deposit receipts "0000001".."0005000".
inline constexpr int kDemoCashier = 1001;

inline patients::Operator DemoCashier() { return {kDemoCashier, QStringLiteral("王收费"), 101}; }

struct SelfPayAdmission {
  patients::NewPatient patient;
  patients::Admission admission;
  patients::AdmissionSettings settings;
};

// recordNo and inpatientNo name this admission's numbers; the receipt serial
// is left to the stock (the caller may name the one the desk showed).
inline SelfPayAdmission DemoSelfPayAdmission(const QString& recordNo, const QString& inpatientNo) {
  SelfPayAdmission s;
  s.patient.recordNo = recordNo;
  s.patient.name = QStringLiteral("钱进");
  s.patient.sex = QStringLiteral("女");
  s.patient.birthDate = QStringLiteral("19790505");
  s.patient.feeCategory = QStringLiteral("自费");
  s.patient.accountType = QStringLiteral("住院预交金");
  s.admission.inpatientNo = inpatientNo;
  s.admission.wardName = QStringLiteral("内科病区");
  s.admission.deptName = QStringLiteral("内科");
  s.admission.bed = QStringLiteral("N09");
  s.admission.diagnosisCode = QStringLiteral("J18.9");
  s.admission.diagnosisName = QStringLiteral("肺炎");
  s.admission.admissionDate = QStringLiteral("20261214");
  s.admission.admissionTime = QStringLiteral("10:05:00");
  s.admission.deposit = Money::fromCents(50000);
  s.admission.payMethod = QStringLiteral("现金");
  s.admission.receiptSerial = QString();
  s.settings.autoGuaranteeAmount = Money::fromCents(20000);
  return s;
}

}  // namespace his::testing
