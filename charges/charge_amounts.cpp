/*
 * Does decimal arithmetic on 128-bit integers paired with a scale, so that a result is rounded
 * once, from its exact value. ParseExactDecimal and FromMoney produce such values, Multiply
 * combines them, and the rounding functions turn them back into Money units. Those differ in how
 * they treat ties and negative values.
 */
#include "charges/charge_amounts.h"

#include <algorithm>

namespace his::charges {

namespace {

__int128 Pow10(int n) {
  __int128 p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

}  // namespace

std::optional<ExactDecimal> ParseExactDecimal(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return std::nullopt;
  int i = 0;
  bool negative = false;
  if (t[0] == QLatin1Char('-') || t[0] == QLatin1Char('+')) {
    negative = t[0] == QLatin1Char('-');
    i = 1;
  }
  ExactDecimal d;
  bool digits = false, point = false;
  int significant = 0;
  for (; i < t.size(); ++i) {
    const QChar c = t[i];
    if (c == QLatin1Char('.') && !point) {
      point = true;
      continue;
    }
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    digits = true;
    if (d.value != 0 || c != QLatin1Char('0')) ++significant;
    // Leading zeros do not count: "0.00125" has three significant digits and gives value 125,
    // scale 5. With 18 digits at most, the product of two parsed values stays below 10^36 and fits
    // __int128.
    if (significant > 18) return std::nullopt;
    d.value = d.value * 10 + (c.unicode() - '0');
    if (point) ++d.scale;
  }
  // Turns away a lone sign or point.
  if (!digits) return std::nullopt;
  if (negative) d.value = -d.value;
  return d;
}

ExactDecimal Multiply(const ExactDecimal& a, const ExactDecimal& b) { return {a.value * b.value, a.scale + b.scale}; }

ExactDecimal FromMoney(Money m) { return {m.units(), Money::kScale}; }

Money RoundHalfEven(const ExactDecimal& d, int decimals) {
  __int128 v = d.value;
  int scale = d.scale;
  if (scale <= decimals) {
    v *= Pow10(decimals - scale);
  } else {
    const __int128 step = Pow10(scale - decimals);
    // Division truncates towards zero, so the correction below moves away from zero. For 0.125 to
    // two decimals q is 12 and r is 5, a tie with q even, giving 0.12; 0.135 has q 13 and goes to
    // 0.14.
    __int128 q = v / step, r = v % step;
    if (r < 0) r = -r;
    const __int128 twice = r * 2;
    if (twice > step || (twice == step && q % 2 != 0)) q += v < 0 ? -1 : 1;
    v = q;
  }
  return Money::fromUnits(static_cast<std::int64_t>(v * Pow10(Money::kScale - decimals)));
}

Money RoundHalfEven(Money m, int decimals) { return RoundHalfEven(FromMoney(m), decimals); }

Money LineAmount(Money price, Money quantity) { return RoundHalfEven(Multiply(FromMoney(price), FromMoney(quantity)), 2); }

namespace {

// a / b rounded down (towards minus infinity); b > 0.
__int128 FloorDiv(__int128 a, __int128 b) {
  __int128 q = a / b;
  // C++ truncates: -7 / 2 is -3, and the step down makes it -4.
  if (a % b != 0 && a < 0) --q;
  return q;
}

Money FromScaled(__int128 v, int decimals) {
  return Money::fromUnits(static_cast<std::int64_t>(v * Pow10(Money::kScale - decimals)));
}

}  // namespace

Money RoundNumberExact(int mode, int decimals, const ExactDecimal& value) {
  const int d = std::clamp(decimals, 0, Money::kScale);
  if (mode != 0 && mode != 1) return Money();
  if (value.scale <= d) return FromScaled(value.value * Pow10(d - value.scale), d);
  const __int128 step = Pow10(value.scale - d);
  // Adding half a step before the floor sends ties upwards: 0.125 to two decimals gives 260 / 20 =
  // 13, so 0.13, while -0.125 gives -240 / 20 = -12, so -0.12.
  if (mode == 0) return FromScaled(FloorDiv(value.value * 2 + step, step * 2), d);
  // The negated floor of the negated value is a ceiling: 0.121 gives 13, so 0.13.
  return FromScaled(-FloorDiv(-value.value, step), d);
}

std::optional<Money> DivideHalfUp(const ExactDecimal& num, const ExactDecimal& den, int decimals) {
  if (den.value == 0) return std::nullopt;
  const int d = std::clamp(decimals, 0, Money::kScale);
  // num / den * 10^d = (num.value * 10^(d + den.scale)) / (den.value * 10^num.scale)
  __int128 n = num.value * Pow10(d + den.scale), q = den.value * Pow10(num.scale);
  // FloorDiv needs a positive divisor, so the sign moves to the numerator.
  if (q < 0) {
    n = -n;
    q = -q;
  }
  return FromScaled(FloorDiv(n * 2 + q, q * 2), d);
}

}  // namespace his::charges
