#pragma once
// A cheap first guess at how wide a text prints, so that a long list's
// columns are measured on the few values that can be their widest rather
// than on every one of a year's rows.
#include <QString>

namespace his::printing {

// Width units: a CJK character two, anything else one.
inline int WidthUnits(const QString& text) {
  int units = 0;
  for (const QChar c : text) units += c.unicode() >= 0x2E80 ? 2 : 1;
  return units;
}

// Whether a text of `units` can be the widest of texts whose widest guess is
// `widest`: proportional fonts differ by well under a factor of 1.7 between
// the texts a column holds.
inline bool MayBeWidest(int units, int widest) { return units * 5 >= widest * 3; }

}  // namespace his::printing
