#include "core/db/money.h"

#include <cmath>

namespace his {

Money Money::fromDouble(double v) {
  const double x = v * kUnit;
  // The nudge keeps a stored 2.675 (really 2.67499999...) at 2.675.
  return fromUnits(static_cast<std::int64_t>(std::llround(x + (x >= 0 ? 1e-6 : -1e-6))));
}

std::optional<Money> Money::parse(const QString& text) {
  QString s = text.trimmed();
  s.remove(',');
  if (s.isEmpty()) return std::nullopt;
  bool neg = false;
  if (s.startsWith('-') || s.startsWith('+')) {
    neg = s.startsWith('-');
    s.remove(0, 1);
  }
  const int dot = s.indexOf('.');
  const QString whole = dot < 0 ? s : s.left(dot);
  QString frac = dot < 0 ? QString() : s.mid(dot + 1);
  if (whole.isEmpty() && frac.isEmpty()) return std::nullopt;
  for (QChar c : QString(whole + frac))
    if (!c.isDigit() || c.unicode() > '9') return std::nullopt;
  if (whole.size() > 14) return std::nullopt;
  std::int64_t units = whole.isEmpty() ? 0 : whole.toLongLong() * kUnit;
  // Digits beyond the fourth decimal round the last one half away from zero.
  const bool roundUp = frac.size() > kScale && frac.at(kScale) >= '5';
  frac = frac.left(kScale).leftJustified(kScale, '0');
  units += frac.toLongLong() + (roundUp ? 1 : 0);
  return fromUnits(neg ? -units : units);
}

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
  return (r.units_ < 0 ? "-" : "") + s;
}

Money Money::operator*(double factor) const {
  return fromDouble(toDouble() * factor);
}

Money Money::times(Money other) const {
  const __int128 product = static_cast<__int128>(units_) * other.units_;
  const __int128 half = kUnit / 2;
  const __int128 q = (product >= 0 ? product + half : product - half) / kUnit;
  return fromUnits(static_cast<std::int64_t>(q));
}

}  // namespace his
