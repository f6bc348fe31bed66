#pragma once
// The birth date and age edits of the new-patient form (TfrmMZSF_BuyCardInfo
// "住院病人首页登记"): the years, months and days edits (edBRLL00_2,
// edBRYY00_2, edBRTT00_2) show the age of the birth date (edBRCSRQ), and
// ages typed into them set the birth date, giving back a card's birth date
// or the one the cashier last left (dtptemp) when the typed years agree with
// it. The form hands over its edits; AgeEdits keeps dtptemp and the card's
// date.
#include <QDate>
#include <QObject>
#include <functional>

#include "patients/age_service.h"

class QDateEdit;
class QLineEdit;

namespace his::patients {

class AgeEdits : public QObject {
  Q_OBJECT
 public:
  AgeEdits(QDateEdit* birthDate, QLineEdit* years, QLineEdit* months, QLineEdit* days, QObject* parent = nullptr);

  // Today and now as the server gives them; the workstation's clock unless set.
  void SetClock(std::function<QDateTime()> now) { now_ = std::move(now); }
  // Leaving the birth date remembers it only while this answers false (the
  // insured first visit takes the date from the insurer instead).
  void SetInsuredFirstVisit(std::function<bool()> chosen) { insuredFirstVisit_ = std::move(chosen); }

  // The birth date a card read gave (none: an invalid date).
  void SetCardBirthDate(const QDate& birth);
  // dtptemp: the birth date the cashier last left the field with.
  QDate dtptemp() const { return remembered_.dtptemp; }
  void SetDtptemp(const QDate& date);

  // Refills the age edits from the birth date.
  void ShowAgeParts();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void AgeTyped();
  bool AgeEditFocused() const;
  bool IsBirthDatePart(const QObject* o) const;
  QDateTime Now() const;

  QDateEdit* birth_;
  QLineEdit* years_;
  QLineEdit* months_;
  QLineEdit* days_;
  std::function<QDateTime()> now_;
  std::function<bool()> insuredFirstVisit_;
  RememberedBirthDates remembered_;
  bool setting_ = false;
};

}  // namespace his::patients
