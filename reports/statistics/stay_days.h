#pragma once
// The day rules every statistic of stays counts by, once in C++ and once as
// SQL over the stored "YYYYMMDD" days (an open discharge is null, blank or
// "20991231"):
//
//   days in hospital   from the admission day to the discharge day, or to
//                      the reference day while the stay is open; the
//                      admission day counts, the discharge day not; at
//                      least one day;
//   in hospital at the end of day d  admitted on or before d and not
//                      discharged on or before d;
//   kept-bed days      from the first to the last day of a kept bed, or to
//                      the period's last day while it is kept, both ends
//                      counted: a bed is paid for the day it is freed too,
//                      the one count of days that takes both ends.
#include <QDate>
#include <QString>
#include <optional>

namespace his::statistics {

int StayDays(const QDate& admission, const std::optional<QDate>& discharge, const QDate& reference);
bool InHospitalAtEndOf(const QDate& admission, const std::optional<QDate>& discharge, const QDate& day);
int KeptBedDays(const QDate& first, const std::optional<QDate>& last, const QDate& periodEnd);

// The discharge column as a day, the bound reference day while it is open.
QString OpenDaySql(const QString& dischargeColumn, const QString& referenceBind);
QString StayDaysSql(const QString& admissionColumn, const QString& dischargeColumn, const QString& referenceBind);
// A condition.
QString InHospitalAtEndOfSql(const QString& admissionColumn, const QString& dischargeColumn, const QString& dayBind);
QString KeptBedDaysSql(const QString& firstColumn, const QString& lastColumn, const QString& periodEndBind);

}  // namespace his::statistics
