/*
 * Keeps a birth date edit and three age edits in step, in both directions. A changed date refills
 * the years, months and days, while an age typed by the user goes through AgeTyped and
 * BirthDateForTypedAge to set the date. The setting_ flag and the focus test keep one direction
 * from starting the other. Leaving the date edit stores its date in remembered_, which later typed
 * ages are compared with.
 */
#include "patients/age_form.h"

#include <QDateEdit>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace his::patients {

AgeEdits::AgeEdits(QDateEdit* birthDate, QLineEdit* years, QLineEdit* months, QLineEdit* days, QObject* parent)
    : QObject(parent), birth_(birthDate), years_(years), months_(months), days_(days) {
  connect(birth_, &QDateEdit::dateChanged, this, [this] {
    // While an age edit has the focus the user is still typing, and a refill would overwrite the
    // text under the cursor.
    if (!setting_ && !AgeEditFocused()) ShowAgeParts();
  });
  for (QLineEdit* e : {years_, months_, days_}) {
    e->installEventFilter(this);
    // textEdited fires for the user's edits only, so the setText calls in ShowAgeParts do not come
    // back here.
    connect(e, &QLineEdit::textEdited, this, [this] { AgeTyped(); });
  }
  // The date edit's own line edit may be the one that loses the focus.
  birth_->installEventFilter(this);
  if (QLineEdit* inner = birth_->findChild<QLineEdit*>()) inner->installEventFilter(this);
}

bool AgeEdits::IsBirthDatePart(const QObject* o) const {
  return o == birth_ || (o && o->parent() == birth_ && qobject_cast<const QLineEdit*>(o));
}

QDateTime AgeEdits::Now() const { return now_ ? now_() : QDateTime::currentDateTime(); }

bool AgeEdits::AgeEditFocused() const { return years_->hasFocus() || months_->hasFocus() || days_->hasFocus(); }

void AgeEdits::SetCardBirthDate(const QDate& birth) {
  remembered_.cardBirth = birth;
  remembered_.cardYears = birth.isValid() ? YearsForRules(birth, Now()) : -1;
}

void AgeEdits::SetDtptemp(const QDate& date) {
  remembered_.dtptemp = date;
  remembered_.dtptempYears = date.isValid() ? YearsForRules(date, Now()) : -1;
}

void AgeEdits::ShowAgeParts() {
  const AgeParts a = patients::ShowAgeParts(birth_->date(), Now().date());
  years_->setText(QString::number(a.years));
  months_->setText(QString::number(a.months));
  days_->setText(QString::number(a.days));
}

void AgeEdits::AgeTyped() {
  const QDate birth =
      BirthDateForTypedAge(years_->text(), months_->text(), days_->text(), Now().date(), remembered_);
  setting_ = true;
  birth_->setDate(birth);
  setting_ = false;
}

bool AgeEdits::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && !IsBirthDatePart(watched)) {
    // The age edits take digits and backspace only; moving keys pass.
    auto* k = static_cast<QKeyEvent*>(event);
    const QString t = k->text();
    // Backspace and similar keys carry empty or unprintable text, so the digit test lets them
    // through.
    const bool printable = !t.isEmpty() && t.at(0).isPrint();
    if (printable && !(t.at(0) >= QLatin1Char('0') && t.at(0) <= QLatin1Char('9'))) return true;
  }
  if (event->type() == QEvent::FocusOut && IsBirthDatePart(watched) && !birth_->hasFocus()) {
    if (!insuredFirstVisit_ || !insuredFirstVisit_()) SetDtptemp(birth_->date());
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace his::patients
