/*
 * Converts amounts between text, doubles, database values and whole ten-thousandths, and does the
 * arithmetic that has to round. Rounding goes half away from zero throughout. Text is read digit
 * by digit without a double, and fromVariant picks the exact path wherever the value's type allows
 * one.
 */
#include "core/db/money.h"

#include <algorithm>
#include <cmath>

namespace his {

// llround takes halves away from zero, and the nudge carries the sign of the value, so negative
// amounts mirror positive ones.
Money Money::fromDouble(double v) {
  const double x = v * kUnit;
  // The nudge keeps a stored 2.675 (really 2.67499999...) at 2.675.
  return fromUnits(static_cast<std::int64_t>(std::llround(x + (x >= 0 ? 1e-6 : -1e-6))));
}

std::optional<Money> Money::parse(const QString& text) {
  // One pass over the trimmed text without copies (amounts are read by the
  // tens of thousands): commas anywhere are skipped, one leading sign, digits
  // with at most one point, at most 14 whole digits.
  const QStringView t = QStringView(text).trimmed();
  bool seen = false, neg = false, point = false, roundUp = false;
  int wholeDigits = 0, fracDigits = 0;
  std::int64_t whole = 0, frac = 0;
  for (const QChar c : t) {
    if (c == QLatin1Char(',')) continue;
    // A sign is taken only as the first character that is no comma; "1-2" is refused.
    if (!seen) {
      seen = true;
      if (c == QLatin1Char('-') || c == QLatin1Char('+')) {
        neg = c == QLatin1Char('-');
        continue;
      }
    }
    if (!point && c == QLatin1Char('.')) {
      point = true;
      continue;
    }
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    const int d = c.unicode() - '0';
    if (!point) {
      // Fourteen digits times kUnit stay below 10^18, which a 64-bit integer holds.
      if (++wholeDigits > 14) return std::nullopt;
      whole = whole * 10 + d;
    } else {
      // Digits beyond the fourth decimal round the last one half away from zero.
      if (fracDigits < kScale) frac = frac * 10 + d;
      else if (fracDigits == kScale) roundUp = d >= 5;
      ++fracDigits;
    }
  }
  if (wholeDigits == 0 && fracDigits == 0) return std::nullopt;
  // Scales a short fraction: "12.5" has frac 5, made 5000, so 125000 units.
  for (int k = std::min(fracDigits, kScale); k < kScale; ++k) frac *= 10;
  const std::int64_t units = whole * kUnit + frac + (roundUp ? 1 : 0);
  return fromUnits(neg ? -units : units);
}

// Null reads as zero, and so does a text that is no number.
Money Money::fromVariant(const QVariant& v) {
  if (v.isNull() || !v.isValid()) return {};
  switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
      return fromUnits(v.toLongLong() * kUnit);
    case QMetaType::Double:
    case QMetaType::Float:
      return fromDouble(v.toDouble());
    default: {
      const auto m = parse(v.toString());
      if (m) return *m;
      // Exponent forms ("1e-05") from a text column.
      bool ok = false;
      const double d = v.toString().toDouble(&ok);
      return ok ? fromDouble(d) : Money{};
    }
  }
}

Money Money::rounded(int decimals) const {
  if (decimals >= kScale) return *this;
  if (decimals < 0) decimals = 0;
  std::int64_t step = 1;
  for (int i = decimals; i < kScale; ++i) step *= 10;
  const std::int64_t a = units_ < 0 ? -units_ : units_;
  // Works on the magnitude: 12.3456 to 2 decimals has step 100, and (123456 + 50) / 100 * 100 =
  // 123500, or 12.35.
  const std::int64_t r = (a + step / 2) / step * step;
  return fromUnits(units_ < 0 ? -r : r);
}

QString Money::toString(int decimals) const {
  if (decimals > kScale) decimals = kScale;
  if (decimals < 0) decimals = 0;
  const Money r = rounded(decimals);
  const std::int64_t a = r.units_ < 0 ? -r.units_ : r.units_;
  QString s = QString::number(a / kUnit);
  if (decimals > 0) {
    const QString frac = QString::number(a % kUnit).rightJustified(kScale, '0');
    s += '.' + frac.left(decimals);
  }
  // The sign comes from the rounded value, so -0.004 prints "0.00" without a minus.
  return (r.units_ < 0 ? "-" : "") + s;
}

Money Money::operator*(double factor) const {
  return fromDouble(toDouble() * factor);
}

Money Money::times(Money other) const {
  const __int128 product = static_cast<__int128>(units_) * other.units_;
  const __int128 half = kUnit / 2;
  // Division truncates toward zero, so half a unit is added in the product's direction: 1.0001
  // times 0.5 is 50005000, plus 5000, over 10000 = 5001, or 0.5001. The 128-bit product cannot
  // overflow.
  const __int128 q = (product >= 0 ? product + half : product - half) / kUnit;
  return fromUnits(static_cast<std::int64_t>(q));
}

}  // namespace his
