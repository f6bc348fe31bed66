#pragma once
// Free routines that convert and format values everywhere in the system:
// safe number conversions, the installation's money format, amounts in
// Chinese capital figures, the 'YYYYMMDD' date and 'HH24:MI:SS' time texts,
// patient ages, padding, field splitting, long SQL IN lists and a grid column
// fitter. None keeps state.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <stdexcept>

#include "core/db/money.h"

class QTableView;

namespace his {

// --- numbers ---------------------------------------------------------------

// The trimmed text as a number; 0 when it does not convert (blank, "1,5", "abc").
double StrToFloatSafe(const QString& text);
// The same: a blank text counts as "0".
double StrToFloatOrZero(const QString& text);
// The value in the shortest general number format; the fallback for a value
// that has no text (not a number, infinite).
QString FloatToStrSafe(double value, const QString& fallback);
// The number of the text in the general format when it is above 0, else "1".
QString ToPositiveNumberText(const QString& text);
// "0" for a blank text, else the text unchanged.
QString ReplaceBlankWithZero(const QString& text);

// Mode 0: rounded to `decimals`, exact halves up; mode 1: the smallest
// multiple of 10^-decimals not below the value; any other mode: 0.
double RoundNumber(int mode, int decimals, double value);

// --- money -----------------------------------------------------------------

// The amount rounded and written with the session's MoneyFormat ("0.0" when
// the installation rounds to 角, else "0.00"). An amount is raised to the next
// unit as soon as it exceeds a multiple of it by more than a thousandth of
// the unit; negative amounts move towards zero the same way.
QString FormatMoney(double amount);
QString FormatMoney(const Money& amount);
QString FormatMoney(double amount, const QString& moneyFormat);
QString FormatMoney(const Money& amount, const QString& moneyFormat);
// The amount to the 分 (half away from zero) with a number picture of the
// printed documents: "0.00" always writes the integer digit, "#.00" leaves a
// zero integer part out ("0.5" -> ".50", "0" -> ".00", "-0.5" -> "-.50"),
// "#,###.00" does the same and groups the thousands ("1234567.8" ->
// "1,234,567.80").
// Anything after the picture (a trailing blank) is copied as it stands.
// Throws std::invalid_argument for any other picture.
QString FormatMoneyPicture(const Money& amount, const QString& picture);

// The absolute amount in capital figures for receipts ("壹佰元零伍角整"); "零元"
// for 0. Above 9999999999999.99 the error box "金额溢出." is shown and the
// result is empty. Amounts are taken to the 分 (half away from zero).
QString FormatAmountCapitals(double amount);
QString FormatAmountCapitals(const Money& amount);

// --- dates and times ---------------------------------------------------------

// The date of a 'YYYYMMDD' text; now for a blank text. Throws
// std::invalid_argument when a part is no number or the date does not exist.
QDateTime ParseDateYMD(const QString& text);
// 'YYYYMMDD' -> "YYYY年MM月DD日"; "2000年01月01日" for a blank text.
QString FormatDateCn(const QString& text);
// Typed digits of HHMMSS completed to "HH:MM:SS" ("083" -> "08:30:00").
QString CompleteTimeText(const QString& text);
// 'yyyymmdd HH24:MI:SS' one second later; the text unchanged when it is no time.
QString AddOneSecond(const QString& text);

// --- ages ----------------------------------------------------------------------
// Ages count whole years and months from the birthday (a year is complete on
// the birthday, a month on the same day of the month or the month's last day)
// and never come out negative: a birth date after today is "0天".
// Invalid birth dates throw std::invalid_argument.

// "N岁" from one whole year, else "N月" above six whole months, else "N天".
// Today is the server's date. Empty when the trimmed text is not 8 characters.
QString GetAgeText(const QString& birth);
QString GetAgeTextOn(const QString& birth, const QDate& today);
// Years and months: "N岁MM月" (months 0 left out) for a birth in an earlier
// year, "MM月" within the birth year, "N天" under one whole month.
QString GetAgeYearsMonthsText(const QString& birth);
QString GetAgeYearsMonthsTextOn(const QString& birth, const QDate& today);
// Kind 1: the years part of GetAgeYearsMonthsText (text before "岁"); any other
// kind: the two characters before "月". Empty when the text has no such mark.
QString GetAgePart(int kind, const QDate& birth);
QString GetAgePartOn(int kind, const QDate& birth, const QDate& today);
// The database's age (SF_BQ_CSRQTONL) up to "岁"; empty under one year.
QString GetAgeYears(const QString& birth);

// --- texts -----------------------------------------------------------------------

QString PadRight(const QString& text, int length, QChar fill = QLatin1Char(' '));
QString PadLeft(const QString& text, int length, QChar fill = QLatin1Char(' '));
// The n-th field (from 1) of the trimmed text split by the separator; empty
// when there are fewer fields or n is below 1.
QString GetNthField(const QString& text, const QString& separator, int n);

template <typename T>
T ChooseVariant(bool flag, const T& whenTrue, const T& whenFalse) {
  return flag ? whenTrue : whenFalse;
}
inline QVariant ChooseVariant(bool flag, const QVariant& whenTrue, const QVariant& whenFalse) {
  return flag ? whenTrue : whenFalse;
}

// "( col in (-9999)  or col in (a,b) or col in (c) )": the comma-separated
// values in IN lists of at most `perList` values each. The values are pasted
// into SQL, so each must be a number or a quoted code of letters, digits, "_",
// "-" and "."; anything else (and a column that is no plain name) throws
// std::invalid_argument. A list of quoted codes uses the dummy '-9999'.
QString BuildSqlInList(const QString& list, const QString& column, int perList);

// --- widgets ---------------------------------------------------------------------

// The one-line input box with a masked edit; the result as ShowInputBox.
bool ShowPasswordBox(const QString& prompt, QString* text);

}  // namespace his
