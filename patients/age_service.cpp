/*
 * Converts between birth dates and ages. ShowAgeParts counts calendar years, months and days,
 * while YearsForRules counts average months, so the two can differ around a birthday.
 */
#include "patients/age_service.h"

#include <algorithm>
#include <cmath>

namespace his::patients {

namespace {

int NumberOrZero(const QString& text) {
  bool ok = false;
  const int n = text.trimmed().toInt(&ok);
  return ok ? n : 0;
}

}  // namespace

// Born 2000-05-20 and seen on 2024-03-10: 24 years less 1, 3 - 5 + 12 - 1 = 9 months, and 29 - 20
// + 10 = 19 days.
AgeParts ShowAgeParts(const QDate& birth, const QDate& today) {
  AgeParts a;
  const bool beforeBirthDay = today.day() < birth.day();
  a.years = today.year() - birth.year();
  if (today.month() < birth.month() || (today.month() == birth.month() && beforeBirthDay)) --a.years;
  a.months = today.month() - birth.month() + 12;
  if (beforeBirthDay) --a.months;
  if (a.months >= 12) a.months -= 12;
  if (beforeBirthDay) {
    const int previousMonthDays = today.addMonths(-1).daysInMonth();
    // A birth day past the end of the previous month (the 31st against February) adds 0 instead of
    // a negative count.
    a.days = std::max(0, previousMonthDays - birth.day()) + today.day();
  } else {
    a.days = today.day() - birth.day();
  }
  return a;
}

QDate BirthDateFromAge(const QString& years, const QString& months, const QString& days, const QDate& today) {
  const int totalMonths = NumberOrZero(years) * 12 + NumberOrZero(months);
  // Months go first because addMonths clamps to the month's end: 2024-03-31 less 1 month and 1 day
  // is 02-28, but days first would give 02-29.
  return today.addMonths(-totalMonths).addDays(-NumberOrZero(days));
}

int YearsForRules(const QDate& birth, const QDateTime& now) {
  const QDateTime from(birth, QTime(0, 0));
  const double elapsedDays = static_cast<double>(from.msecsTo(now)) / 86400000.0;
  // 365 days make 11.99, cut to 11 months and 0 years; 366 make 12.02 and 1 year.
  const int months = static_cast<int>(std::trunc(elapsedDays / kRuleMonthDays));
  return months / 12;
}

QDate BirthDateForTypedAge(const QString& years, const QString& months, const QString& days, const QDate& today,
                           const RememberedBirthDates& remembered) {
  const int typedYears = NumberOrZero(years);
  if (remembered.cardBirth.isValid() && typedYears == remembered.cardYears) return remembered.cardBirth;
  if (remembered.dtptemp.isValid() && typedYears == remembered.dtptempYears) return remembered.dtptemp;
  return BirthDateFromAge(years, months, days, today);
}

}  // namespace his::patients
