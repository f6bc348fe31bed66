/*
 * Counts the days of stays and kept beds from QDate values and builds SQL expressions for the same
 * counts over stored days; the open-day and stay-day expressions come from the income module. The
 * SQL functions return fragments only, so the statement that takes one in must also bind the day
 * it names.
 */
#include "reports/statistics/stay_days.h"

#include <algorithm>

#include "reports/income/income_lines.h"

namespace his::statistics {

int StayDays(const QDate& admission, const std::optional<QDate>& discharge, const QDate& reference) {
  const QDate end = discharge ? *discharge : reference;
  // Admission and discharge both on 5 May give 0, raised to 1; 5 May to 8 May gives 3.
  return std::max<qint64>(1, admission.daysTo(end));
}

bool InHospitalAtEndOf(const QDate& admission, const std::optional<QDate>& discharge, const QDate& day) {
  return admission <= day && (!discharge || *discharge > day);
}

int KeptBedDays(const QDate& first, const std::optional<QDate>& last, const QDate& periodEnd) {
  return int(first.daysTo(last ? *last : periodEnd)) + 1;
}

QString OpenDaySql(const QString& dischargeColumn, const QString& referenceBind) {
  return income::OpenDaySql(dischargeColumn, referenceBind);
}

QString StayDaysSql(const QString& admissionColumn, const QString& dischargeColumn, const QString& referenceBind) {
  return income::StayDaysSql(admissionColumn, dischargeColumn, referenceBind);
}

QString InHospitalAtEndOfSql(const QString& admissionColumn, const QString& dischargeColumn, const QString& dayBind) {
  // Days stored as "YYYYMMDD" sort as text in date order, so plain comparisons do; the bind name
  // appears twice.
  return QStringLiteral("(%1 <= %3 and (%2 is null or trim(%2) = '' or %2 = '20991231' or %2 > %3))")
      .arg(admissionColumn, dischargeColumn, dayBind);
}

QString KeptBedDaysSql(const QString& firstColumn, const QString& lastColumn, const QString& periodEndBind) {
  return QStringLiteral("(days_between(%1, coalesce(%2, %3)) + 1)").arg(firstColumn, lastColumn, periodEndBind);
}

}  // namespace his::statistics
