#pragma once
// Amounts of a charge row, exact: a typed price or quantity is read as the
// decimal it spells (no binary fraction in between), products are formed
// exactly, and rounding is half to even on the exact value (0.125 -> 0.12,
// 12.34567 -> 12.3457), as the cashier office rounds charges.

#include <QString>
#include <optional>

#include "core/db/money.h"

namespace his::charges {

// An exact decimal: value / 10^scale.
struct ExactDecimal {
  __int128 value = 0;
  int scale = 0;
};

// "12.5", " -3 ", "0.125"; at most 18 significant digits. Nothing else
// (no exponent, no grouping, no blank text).
std::optional<ExactDecimal> ParseExactDecimal(const QString& text);
ExactDecimal Multiply(const ExactDecimal& a, const ExactDecimal& b);
ExactDecimal FromMoney(Money m);
// Rounded half to even to 0..4 decimals.
Money RoundHalfEven(const ExactDecimal& d, int decimals);
Money RoundHalfEven(Money m, int decimals);
// Price times quantity to the fen, half to even on the exact product.
Money LineAmount(Money price, Money quantity);

// RoundNumber's rounding on an exact value, to 0..4 decimals (more are
// taken as 4): mode 0 to the nearest with halves upwards, mode 1 upwards;
// any other mode gives 0. The pharmacy's prescription amounts round so.
Money RoundNumberExact(int mode, int decimals, const ExactDecimal& value);
// num / den to the given decimals (0..4), halves upwards; nullopt for a
// zero divisor.
std::optional<Money> DivideHalfUp(const ExactDecimal& num, const ExactDecimal& den, int decimals);

}  // namespace his::charges
