#pragma once
// Exact amounts. Every amount the system computes, stores or prints passes
// through Money: ten-thousandths of a yuan held in a 64-bit integer, so that
// sums over a long stay never drift by a fen.

#include <QString>
#include <QVariant>
#include <compare>
#include <cstdint>
#include <optional>

namespace his {

class Money {
 public:
  static constexpr int kScale = 4;
  static constexpr std::int64_t kUnit = 10000;
  // The most a money column (numeric(14, 4)) holds either side of zero.
  static constexpr std::int64_t kColumnLimitUnits = 99'999'999'999'999;
  // The most one typed or reported amount may be: a hundred million yuan
  // less a fen, so that an account's columns still hold the balance of a
  // hundred such postings.
  static constexpr std::int64_t kLargestEntryUnits = 999'999'999'900;

  constexpr Money() = default;
  static constexpr Money fromUnits(std::int64_t units) { Money m; m.units_ = units; return m; }
  static constexpr Money fromCents(std::int64_t cents) { return fromUnits(cents * 100); }
  static Money fromDouble(double v);  // rounded half away from zero to 4 decimals
  // Parses "123", "-0.05", "1,234.50". Empty or malformed text gives nullopt.
  static std::optional<Money> parse(const QString& text);
  // From a database value: exact text on PostgreSQL, a double on SQLite.
  static Money fromVariant(const QVariant& v);

  constexpr std::int64_t units() const { return units_; }
  double toDouble() const { return static_cast<double>(units_) / kUnit; }
  // Rounded half away from zero to the given number of decimals (0..4).
  Money rounded(int decimals) const;
  // Fixed text with the given decimals, e.g. "-12.30"; no grouping.
  QString toString(int decimals = 2) const;
  // The value to bind: exact decimal text, which both engines take for a
  // numeric column or expression.
  QVariant toVariant() const { return toString(kScale); }

  bool isZero() const { return units_ == 0; }
  bool fitsColumn() const { return units_ >= -kColumnLimitUnits && units_ <= kColumnLimitUnits; }
  bool fitsEntry() const { return units_ >= -kLargestEntryUnits && units_ <= kLargestEntryUnits; }
  Money abs() const { return fromUnits(units_ < 0 ? -units_ : units_); }

  constexpr Money operator-() const { return fromUnits(-units_); }
  constexpr Money operator+(Money o) const { return fromUnits(units_ + o.units_); }
  constexpr Money operator-(Money o) const { return fromUnits(units_ - o.units_); }
  Money& operator+=(Money o) { units_ += o.units_; return *this; }
  Money& operator-=(Money o) { units_ -= o.units_; return *this; }
  // Quantity times price, rounded to 4 decimals.
  Money operator*(double factor) const;
  // The exact product of two decimals (an amount and a ratio), rounded half
  // away from zero to 4 decimals; no double in between.
  Money times(Money other) const;
  constexpr auto operator<=>(const Money&) const = default;

 private:
  std::int64_t units_ = 0;
};

}  // namespace his
