#pragma once
// The age rules of the admission desk: the years, months and days the age
// edits show for a birth date, the birth date that typed ages stand for, and
// the whole years that rules (the under-14 contact rule, a card's years)
// compare, counted in months of 30.4375 days.
// Plain values only; today and now are given by the caller (the server's).
#include <QDate>
#include <QDateTime>
#include <QString>

namespace his::patients {

struct AgeParts {
  int years = 0;
  int months = 0;
  int days = 0;
};

// The age edits of a birth date: whole years and the months and days past
// the last birthday and monthly birthday, the days counted across the
// previous month when today's day is before the birth day.
AgeParts ShowAgeParts(const QDate& birth, const QDate& today);

// The birth date of typed ages: today less years × 12 + months months, then
// less the days; a text that is not a number counts as 0.
QDate BirthDateFromAge(const QString& years, const QString& months, const QString& days, const QDate& today);

// The average month the rules count in.
inline constexpr double kRuleMonthDays = 30.4375;
// Whole years for rules: the time from birth (midnight) to now in whole
// months of 30.4375 days, integer-divided by 12.
int YearsForRules(const QDate& birth, const QDateTime& now);

// What the desk remembers to give back a birth date rather than a computed
// one when the typed years agree with it: the birth date of a card read and
// the one the cashier last left the birth date field with (dtptemp), each
// with its years for rules.
struct RememberedBirthDates {
  QDate cardBirth;
  int cardYears = -1;
  QDate dtptemp;
  int dtptempYears = -1;
};

// The birth date a change of the age edits sets: the card's birth date when
// the typed years equal its years, else dtptemp when they equal its years,
// else BirthDateFromAge.
QDate BirthDateForTypedAge(const QString& years, const QString& months, const QString& days, const QDate& today,
                           const RememberedBirthDates& remembered);

}  // namespace his::patients
