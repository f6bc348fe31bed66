#pragma once
// The yardstick of the print benchmarks: the texts of prepared pages drawn
// one by one with a bare QPainter on QPdfWriter, with no layout, no filling
// and no prepared-page painter.
#include <QPainter>
#include <QPdfWriter>

#include "printing/prepared_report.h"

namespace his::bench {

inline void PaintBare(const printing::PreparedReport& r, const QString& path) {
  QPdfWriter w(path);
  w.setResolution(1200);
  w.setPageSize(QPageSize(QPageSize::A4));
  w.setPageMargins(QMarginsF(0, 0, 0, 0));
  QPainter p(&w);
  p.scale(1200 / 25.4 / 10, 1200 / 25.4 / 10);
  QFont f(QStringLiteral("WenQuanYi Micro Hei"));
  f.setPixelSize(32);
  p.setFont(f);
  for (size_t i = 0; i < r.pages.size(); ++i) {
    if (i > 0) w.newPage();
    for (const printing::PreparedItem& it : r.pages[i].items)
      p.drawText(QRectF(it.rect.x() * 10, it.rect.y() * 10, it.rect.width() * 10, it.rect.height() * 10),
                 it.align | Qt::TextSingleLine | Qt::TextDontClip, it.text);
  }
}

}  // namespace his::bench
