/*
 * Turns numbers, amounts, dates, ages and code lists into exact texts, and typed text back into
 * values. FormatMoney works in whole numbers: it adds a small bias and lets divideHalfEven pick
 * the unit, for Money from its four decimals and for double from its written digits. The age
 * functions ending in On take today as a parameter; their counterparts fetch it with serverToday
 * and pass it on. Text that is no number becomes 0, while an invalid date, an unknown picture or a
 * bad list part throws std::invalid_argument. Session().MoneyFormat applies when FormatMoney gets
 * no format.
 */
#include "core/base/text_helpers.h"

#include <QAbstractItemModel>
#include <QFontInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QTableView>
#include <algorithm>
#include <cmath>

#include "core/session/data_module.h"
#include "core/db/stored_proc.h"
#include "core/messages/messages.h"
#include "core/session/session_state.h"
#include "core/session/sql_routines.h"

namespace his {

// --- numbers ---------------------------------------------------------------

double StrToFloatSafe(const QString& text) {
  bool ok = false;
  const double v = text.trimmed().toDouble(&ok);
  return ok && std::isfinite(v) ? v : 0.0;
}

double StrToFloatOrZero(const QString& text) {
  const QString t = text.trimmed();
  return StrToFloatSafe(t.isEmpty() ? QStringLiteral("0") : t);
}

QString FloatToStrSafe(double value, const QString& fallback) {
  if (!std::isfinite(value)) return fallback;
  if (value == 0) return QStringLiteral("0");  // no "-0"
  // Fifteen digits hide the binary noise of a double: 0.1 + 0.2 gives "0.3". From 1e15 on this
  // form switches to an exponent.
  return QString::number(value, 'g', 15);
}

QString ToPositiveNumberText(const QString& text) {
  const double v = StrToFloatSafe(text);
  return v > 0 ? FloatToStrSafe(v, QStringLiteral("1")) : QStringLiteral("1");
}

QString ReplaceBlankWithZero(const QString& text) {
  return text.trimmed().isEmpty() ? QStringLiteral("0") : text;
}

double RoundNumber(int mode, int decimals, double value) {
  // Negative decimals count as 0, and the upper bound keeps the power of ten finite.
  const int d = std::clamp(decimals, 0, 255);
  const double f = std::pow(10.0, d);
  // At two decimals 2.675 scales to about 267.504999 and gives 2.68; -2.675 scales to about
  // -267.495001 and gives -2.67.
  if (mode == 0) {
    // The bias of 0.004999 of the last unit rounds an exact half up even when
    // the double holding it is a hair below; the rest rounds to the even neighbour.
    return std::nearbyint((value + 0.004999 / f) * f) / f;
  }
  if (mode == 1) {
    double scaled = value * f;
    // 2.1 × 10 is 21.000000000000004 in doubles: a hair above a whole number
    // is that number, not the next one.
    const double whole = std::nearbyint(scaled);
    // The tolerance grows with the value but is at least 1e-9. 0.0001 at two decimals scales to
    // 0.01, far outside it, so ceil raises it to 1 and the result is 0.01.
    if (std::fabs(scaled - whole) <= 1e-9 * std::max(1.0, std::fabs(scaled))) scaled = whole;
    return std::ceil(scaled) / f;
  }
  // An unknown mode gives 0, not the unrounded value.
  return 0;
}

// --- money -----------------------------------------------------------------

namespace {

// num / 1000 rounded to the nearest whole number, halves to the even neighbour.
std::int64_t divideHalfEven(std::int64_t num) {
  std::int64_t q = num / 1000;
  std::int64_t r = num % 1000;
  // C++ division cuts towards zero. This step makes q the floor and r a value from 0 to 999, so
  // negatives follow the same rule: -123001 becomes q = -124, r = 999 and rounds to -123.
  if (r < 0) { r += 1000; --q; }
  // On a tie just an odd q moves up: 123500 gives 124, but 122500 stays at 122.
  if (r > 500 || (r == 500 && (q % 2 != 0))) ++q;
  return q;
}

// "0.0" selects one decimal; any other format, an empty one included, means two.
bool roundsToJiao(const QString& moneyFormat) { return moneyFormat.trimmed() == QLatin1String("0.0"); }

// n / d (d > 0) rounded to the nearest whole number, halves to the even neighbour.
__int128 divideHalfEven(__int128 n, __int128 d) {
  __int128 q = n / d;
  __int128 r = n % d;
  if (r < 0) { r += d; --q; }
  // Comparing 2 * r with d finds the half without another division.
  if (2 * r > d || (2 * r == d && (q % 2 != 0))) ++q;
  return q;
}

__int128 pow10(int n) {
  // Exponent 0 gives 1. FormatMoney passes k - 5 to k - 1, and decimalOf keeps k at 5 or more, so
  // the exponent is not negative there.
  __int128 p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

// A double as the decimal it was written as (the shortest text that reads
// back as the same double), mantissa / 10^scale with scale >= minScale.
void decimalOf(double x, int minScale, __int128* mantissa, int* scale) {
  // The 'f' form writes no exponent, so the digits can be read by their place.
  const QString t = QString::number(x, 'f', QLocale::FloatingPointShortest);
  const bool negative = t.startsWith('-');
  const QString digits = negative ? t.mid(1) : t;
  const int dot = digits.indexOf('.');
  const QString whole = dot < 0 ? digits : digits.left(dot);
  const QString fraction = dot < 0 ? QString() : digits.mid(dot + 1);
  *scale = std::max(minScale, int(fraction.size()));
  __int128 m = 0;
  // Zeros on the right fill the fraction up to the scale: 12.31 at scale 5 is "12" and "31000", so
  // the mantissa is 1231000.
  for (const QChar c : whole + fraction.leftJustified(*scale, '0')) m = m * 10 + c.digitValue();
  *mantissa = negative ? -m : m;
}

}  // namespace

QString FormatMoney(const Money& amount, const QString& moneyFormat) {
  const std::int64_t u = amount.units();  // ten-thousandths of a yuan
  if (roundsToJiao(moneyFormat)) {
    // Round((x + 0.0499) × 10) / 10, exactly: 0.0499 is 499 units, a 角 is 1000.
    const std::int64_t jiao = divideHalfEven(u + 499);
    return Money::fromUnits(jiao * 1000).toString(1);
  }
  // Round((x + 0.00499) × 100) / 100 in hundred-thousandths: a 分 is 1000 of them.
  const std::int64_t fen = divideHalfEven(u * 10 + 499);
  return Money::fromCents(fen).toString(2);
}

QString FormatMoney(double amount, const QString& moneyFormat) {
  // The rule works on the amount as written: cutting it to Money's four
  // decimals first would carry 0.00002 or 12.30005 across a boundary.
  if (!std::isfinite(amount) || std::fabs(amount) >= 1e15) return FormatMoney(Money::fromDouble(0), moneyFormat);
  __int128 m = 0;
  int k = 0;
  // Scale 5 is the least that can hold the bias 0.00499 as the whole number 499.
  decimalOf(amount, 5, &m, &k);
  // 12.30005 has m = 1230005 and k = 5; plus 4990 makes 1234995, and divided by 10000 that is just
  // under 123.5, so 12.3.
  if (roundsToJiao(moneyFormat)) {
    // Round((x + 0.0499) × 10) / 10
    const __int128 jiao = divideHalfEven(m + 499 * pow10(k - 4), pow10(k - 1));
    return Money::fromUnits(std::int64_t(jiao) * 1000).toString(1);
  }
  // Round((x + 0.00499) × 100) / 100
  const __int128 fen = divideHalfEven(m + 499 * pow10(k - 5), pow10(k - 2));
  return Money::fromCents(std::int64_t(fen)).toString(2);
}

QString FormatMoney(const Money& amount) { return FormatMoney(amount, Session().MoneyFormat); }

QString FormatMoneyPicture(const Money& amount, const QString& picture) {
  // Just the start of the picture is compared; the rest is literal text that is appended at the
  // end.
  const bool grouped = picture.startsWith(QLatin1String("#,###.00"));
  const bool hash = grouped || picture.startsWith(QLatin1String("#.00"));
  if (!hash && !picture.startsWith(QLatin1String("0.00")))
    throw std::invalid_argument("unsupported number picture: " + picture.toStdString());
  // Rounding comes before the sign and the zero are looked at, so both are judged on the text that
  // is shown.
  QString text = amount.rounded(2).toString(2);
  const int sign = text.startsWith(QLatin1Char('-')) ? 1 : 0;
  // "0.50" becomes ".50" and "-0.50" becomes "-.50"; "10.00" does not start with "0." and stays.
  if (hash && text.mid(sign, 2) == QLatin1String("0.")) text.remove(sign, 1);
  // Commas go in from right to left, so an insertion does not shift the places still to come. The
  // bound i > sign prevents a comma right after the minus: -100.00 stays as it is.
  if (grouped)
    for (int i = int(text.indexOf(QLatin1Char('.'))) - 3; i > sign; i -= 3) text.insert(i, QLatin1Char(','));
  // "#,###.00" has eight characters, the other two pictures four.
  return text + picture.mid(grouped ? 8 : 4);
}
QString FormatMoney(double amount) { return FormatMoney(amount, Session().MoneyFormat); }

QString FormatAmountCapitals(const Money& amount) {
  static const QString kDigits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
  // Indexed by the place from the right, starting with 分 at 0. The 15 entries match the 15 digits
  // of the largest accepted number of cents.
  static const QString kUnits = QStringLiteral("分角元拾佰仟万拾佰仟亿拾佰仟万");
  // The sign is dropped, so -1234.56 reads like 1234.56. A unit is a ten-thousandth, hence 100
  // units to a cent.
  const std::int64_t cents = amount.abs().rounded(2).units() / 100;
  // A sixteenth digit would index past the end of kUnits.
  if (cents > 999999999999999LL) {
    ShowErrorBox(QStringLiteral("金额溢出."));
    return {};
  }
  // The loop would turn the single digit 0 into a bare 整.
  if (cents == 0) return QStringLiteral("零元");
  const QString s = QString::number(cents);
  const int n = s.size();
  const QChar zero = kDigits.at(0);
  QString r;
  for (int i = 0; i < n; ++i) {
    const int digit = s.at(i).digitValue();
    const QChar unit = kUnits.at(n - 1 - i);
    if (digit != 0) {
      r += kDigits.at(digit);
      r += unit;
    } else if (unit == QChar(u'亿') || unit == QChar(u'万') || unit == QChar(u'元')) {
      // 亿, 万 and 元 are written even when their digit is 0, and a 零 waiting before them moves
      // behind: 10.10 gives 壹拾元零壹角整.
      if (r.endsWith(zero)) r.chop(1);
      // When all four digits of the 万 group are 0, 万 is left out after 亿: 100000001 gives 壹亿零壹元整.
      if (r.endsWith(QChar(u'亿')) && unit == QChar(u'万')) {
        r += zero;
      } else {
        r += unit;
        r += zero;
      }
    } else if (i == n - 1) {  // 分
      // No digit follows, so a waiting 零 gives way to 整.
      if (r.endsWith(zero)) r.chop(1);
      r += QChar(u'整');
    } else if (!r.endsWith(zero)) {
      // A run of zeros leaves one 零.
      r += zero;
    }
  }
  return r;
}

QString FormatAmountCapitals(double amount) {
  const double a = std::fabs(amount);
  // Checked before the conversion, so infinity and NaN do not reach Money::fromDouble.
  if (!std::isfinite(a) || a > 9999999999999.99) {
    ShowErrorBox(QStringLiteral("金额溢出."));
    return {};
  }
  return FormatAmountCapitals(Money::fromDouble(a));
}

// --- dates and times ---------------------------------------------------------

QDateTime ParseDateYMD(const QString& text) {
  const QString t = text.trimmed();
  // Blank text keeps the current time of day, whereas a given date starts at midnight.
  if (t.isEmpty()) return QDateTime::currentDateTime();
  bool okY = false, okM = false, okD = false;
  // Just the first eight characters count: "20260214 08:30" gives 14 February at midnight.
  const int y = t.mid(0, 4).toInt(&okY);
  const int m = t.mid(4, 2).toInt(&okM);
  const int d = t.mid(6, 2).toInt(&okD);
  const QDate date(y, m, d);
  if (!okY || !okM || !okD || !date.isValid())
    throw std::invalid_argument(QStringLiteral("'%1' is not a valid date").arg(t).toStdString());
  return QDateTime(date, QTime(0, 0));
}

QString FormatDateCn(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return QStringLiteral("2000年01月01日");
  // Nothing is checked here: the text is cut by position, and a short one leaves parts empty.
  return t.mid(0, 4) + QStringLiteral("年") + t.mid(4, 2) + QStringLiteral("月") + t.mid(6, 2) +
         QStringLiteral("日");
}

QString CompleteTimeText(const QString& text) {
  // Completed by its length as typed: a blank stands where a digit would.
  const QString& t = text;
  // Missing digits are filled with 0 on the right and typed ones keep their place, so "083" gives
  // 08:30:00. Whether the characters are digits is not checked.
  switch (t.size()) {
    case 1: return t + "0:00:00";
    case 2: return t + ":00:00";
    case 3: return t.left(2) + ":" + t.mid(2, 1) + "0:00";
    case 4: return t.left(2) + ":" + t.mid(2, 2) + ":00";
    case 5: return t.left(2) + ":" + t.mid(2, 2) + ":" + t.mid(4, 1) + "0";
    case 6: return t.left(2) + ":" + t.mid(2, 2) + ":" + t.mid(4, 2);
    case 7: return t + "0";
    default: return QStringLiteral("01:00:00");
  }
}

QString AddOneSecond(const QString& text) {
  const QStringList parts = text.trimmed().split(' ', Qt::SkipEmptyParts);
  if (parts.size() != 2) return text;
  const QDate d = QDate::fromString(parts[0], "yyyyMMdd");
  // One-digit parts are accepted, but the result has two digits: "8:5:9" becomes 08:05:10.
  const QTime t = QTime::fromString(parts[1], "H:m:s");
  if (!d.isValid() || !t.isValid()) return text;
  // Plain calendar arithmetic: no time zone or daylight saving in between.
  const QDateTime next = QDateTime(d, t, Qt::UTC).addSecs(1);
  return next.toString("yyyyMMdd HH:mm:ss");
}

// --- ages ----------------------------------------------------------------------

namespace {

QDate birthDateOf(const QString& trimmed) {
  bool ok = true;
  // Just the digits 0 to 9 pass, so signs, inner blanks and digits of other scripts throw before
  // the date is parsed.
  for (QChar c : trimmed)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) ok = false;
  const QDate d = ok ? QDate::fromString(trimmed, "yyyyMMdd") : QDate();
  if (!d.isValid())
    throw std::invalid_argument(QStringLiteral("'%1' is not a valid birth date").arg(trimmed).toStdString());
  return d;
}

// Whole months from birth to today: a month is complete on the same day of
// the month, or on the last day of a shorter month.
int wholeMonths(const QDate& birth, const QDate& today) {
  int m = (today.year() - birth.year()) * 12 + (today.month() - birth.month());
  // From 20 February to 14 March the count drops from 1 to 0. From 31 January to 28 February it
  // stays 1, because the 28th is the last day of that month.
  if (today.day() < birth.day() && today.day() != today.daysInMonth()) --m;
  return m;
}

QString twoDigitMonths(int months) {
  // GetAgePartOn cuts two characters before 月, so the leading zero is part of the contract.
  return months >= 10 ? QString::number(months) + "月" : "0" + QString::number(months) + "月";
}

}  // namespace

QString GetAgeTextOn(const QString& birthText, const QDate& today) {
  const QString t = birthText.trimmed();
  if (t.size() != 8) return {};
  const QDate birth = birthDateOf(t);
  // Must come before wholeMonths, which would go negative for a birth after today.
  if (birth > today) return QStringLiteral("0天");
  const int months = wholeMonths(birth, today);
  if (months >= 12) return QString::number(months / 12) + "岁";
  // Six whole months still count in days, so the months shown run from 7 to 11.
  if (months > 6) return QString::number(months) + "月";
  return QString::number(birth.daysTo(today)) + "天";
}

QString GetAgeYearsMonthsTextOn(const QString& birthText, const QDate& today) {
  const QString t = birthText.trimmed();
  if (t.size() != 8) return {};
  const QDate birth = birthDateOf(t);
  if (birth > today) return QStringLiteral("0天");
  const int months = wholeMonths(birth, today);
  if (months <= 0) return QString::number(birth.daysTo(today)) + "天";
  // Births after today have left already, so this means the same calendar year. After New Year the
  // years part is written even when it is 0, as in 0岁04月.
  if (today.year() <= birth.year()) return twoDigitMonths(months);
  const int rest = months % 12;
  return QString::number(months / 12) + "岁" + (rest > 0 ? twoDigitMonths(rest) : QString());
}

namespace {
QDate serverToday() {
  return QDate::fromString(GetServerDateText(QStringLiteral("YYYYMMDD")), "yyyyMMdd");
}
}  // namespace

QString GetAgeText(const QString& birth) {
  // GetAgeTextOn would return an empty text for such a length anyway; leaving here spares fetching
  // the date.
  if (birth.trimmed().size() != 8) return {};
  return GetAgeTextOn(birth, serverToday());
}

QString GetAgeYearsMonthsText(const QString& birth) {
  if (birth.trimmed().size() != 8) return {};
  return GetAgeYearsMonthsTextOn(birth, serverToday());
}

QString GetAgePartOn(int kind, const QDate& birth, const QDate& today) {
  // The parts are read back from the finished text, so a change to its wording or its two-digit
  // months breaks this method.
  const QString text = GetAgeYearsMonthsTextOn(birth.toString("yyyyMMdd"), today);
  if (kind == 1) {
    const int at = text.indexOf(QStringLiteral("岁"));
    return at < 0 ? QString() : text.left(at);
  }
  const int at = text.indexOf(QStringLiteral("月"));
  // In 36岁05月 the sign 月 is at 5, so characters 3 and 4 give "05". In 02月 it is at 2, and the cut
  // starts at 0.
  return at < 0 ? QString() : text.mid(std::max(0, at - 2), std::min(2, at));
}

QString GetAgePart(int kind, const QDate& birth) { return GetAgePartOn(kind, birth, serverToday()); }

QString GetAgeYears(const QString& birth) {
  // Here the database function works out the age, not the code above; a null result gives an empty
  // text.
  const QVariant v = callFunction(HisDb(), QStringLiteral("SF_BQ_CSRQTONL"), {birth, QString()});
  const QString text = v.isNull() ? QString() : v.toString();
  const int at = text.indexOf(QStringLiteral("岁"));
  return at < 0 ? QString() : text.left(at).trimmed();
}

// --- texts -----------------------------------------------------------------------

QString PadRight(const QString& text, int length, QChar fill) {
  // The length counts QChars, so a common Chinese character counts as one, not as two columns.
  return text.size() >= length ? text : text + QString(length - text.size(), fill);
}

QString PadLeft(const QString& text, int length, QChar fill) {
  return text.size() >= length ? text : QString(length - text.size(), fill) + text;
}

QString GetNthField(const QString& text, const QString& separator, int n) {
  if (n < 1) return {};
  QString t = text.trimmed();
  // Without a separator the whole text is field 1.
  if (separator.isEmpty()) return n == 1 ? t : QString();
  // With a closing separator ensured, split gives one piece more than there are fields: "a;b;c"
  // becomes four pieces for three fields.
  if (!t.endsWith(separator)) t += separator;
  const QStringList fields = t.split(separator);
  // The separator closes the last field: the piece after it is no field.
  return n <= fields.size() - 1 ? fields.at(n - 1) : QString();
}

QString BuildSqlInList(const QString& list, const QString& column, int perList) {
  static const QRegularExpression kColumn(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)?$"));
  static const QRegularExpression kNumber(QStringLiteral("^[+-]?[0-9]+(\\.[0-9]+)?$"));
  // No quote is allowed inside the quotes, so a code cannot end early in the SQL text. A comma
  // inside a code splits it below, and the halves are refused.
  static const QRegularExpression kCode(QStringLiteral("^'[\\p{L}\\p{N}_.\\-]*'$"),
                                        QRegularExpression::UseUnicodePropertiesOption);
  const QString col = column.trimmed();
  // A plain name passes, with at most one qualifier as in a.BRID00.
  if (!kColumn.match(col).hasMatch())
    throw std::invalid_argument(QStringLiteral("'%1' is no column name").arg(column).toStdString());
  if (perList < 1) throw std::invalid_argument("an IN list needs room for one value at least");
  QStringList values;
  bool numbers = false, codes = false;
  for (const QString& part : list.split(',')) {
    const QString v = part.trimmed();
    if (v.isEmpty()) continue;
    if (kNumber.match(v).hasMatch()) numbers = true;
    else if (kCode.match(v).hasMatch()) codes = true;
    else throw std::invalid_argument(QStringLiteral("'%1' is no code").arg(v).toStdString());
    values << v;
  }
  // Tested after the loop, because the mix shows once all parts are known.
  if (numbers && codes) throw std::invalid_argument("a list mixes numbers and quoted codes");
  // The -9999 list gives a valid clause even without values, and the lists that follow can all
  // begin with or. It is quoted when the values are.
  QString r = col + " in (" + (codes ? QStringLiteral("'-9999'") : QStringLiteral("-9999")) + ") ";
  for (int i = 0; i < values.size(); i += perList)
    r += " or " + col + " in (" + values.mid(i, perList).join(',') + ")";
  // The outer parentheses hold the or terms together when the caller joins the clause to others
  // with and.
  return "( " + r + " )";
}

// --- widgets ---------------------------------------------------------------------

bool ShowPasswordBox(const QString& prompt, QString* text) {
  QString t;
  const bool ok = Messages().passwordBox(prompt, &t);
  // The pointer may be null. On cancel the caller's text is emptied, so an old value does not pass
  // for a new answer.
  if (text) *text = ok ? t.trimmed() : QString();
  return ok;
}

}  // namespace his
