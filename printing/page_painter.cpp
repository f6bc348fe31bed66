/*
 * Draws prepared pages onto a painter, a printer or a PDF. WritePdf() sets up a PDF device and
 * passes it to PaintReport(), which sets each page's paper size and calls PaintPage() for its
 * items. Positions and font sizes are first turned into tenths of a millimetre, and one painter
 * scale then maps these to device pixels, so the same page comes out alike at different
 * resolutions.
 */
#include "printing/page_painter.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <algorithm>

namespace his::printing {

namespace {
// The painter works in tenths of a millimetre: fine enough for text sizes
// given as whole pixels, coarse enough to keep numbers readable.
constexpr double kUnitsPerMm = 10.0;

// A point is 1/72 inch: 9 pt is 3.175 mm, or 31.75 units, rounded to 32. The minimum of 1 is there
// because Qt rejects a pixel size of zero.
int pixelsFor(double sizePt) { return qMax(1, qRound(sizePt * 25.4 / 72.0 * kUnitsPerMm)); }

QFont printFont(const QString& family, int pixels, bool bold, bool italic) {
  QFont f(family);
  f.setPixelSize(pixels);
  f.setBold(bold);
  f.setItalic(italic);
  return f;
}

// The offset shifts the position only, never the size: x = 20 mm with an offset of 1.5 mm becomes
// 215 units.
QRectF units(const QRectF& mm, QPointF offset) {
  return QRectF((mm.x() + offset.x()) * kUnitsPerMm, (mm.y() + offset.y()) * kUnitsPerMm, mm.width() * kUnitsPerMm,
                mm.height() * kUnitsPerMm);
}

// QPageSize takes the upright size and the orientation turns it, so a 297 x 210 page is passed as
// 210 x 297 with Landscape. A square page counts as portrait.
QPageLayout layoutFor(const PreparedPage& page) {
  const double w = page.size.width(), h = page.size.height();
  const bool landscape = w > h;
  const QPageSize size(landscape ? QSizeF(h, w) : QSizeF(w, h), QPageSize::Millimeter, QString(),
                       QPageSize::ExactMatch);
  return QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                     QPageLayout::Millimeter);
}
}  // namespace

void PaintPage(QPainter& painter, const PreparedPage& page, double pxPerMm, QPointF offsetMm) {
  painter.save();
  painter.scale(pxPerMm / kUnitsPerMm, pxPerMm / kUnitsPerMm);
  // A page of bill lines sets the same font thousands of times: the font is
  // set only when it changes, as is the text pen.
  struct FontKey {
    QString family;
    // No real size is -1, so the first text always sets its font.
    int pixels = -1;
    bool bold = false, italic = false;
    bool operator==(const FontKey&) const = default;
  } current;
  bool textPen = false;
  for (const PreparedItem& i : page.items) {
    const QRectF r = units(i.rect, offsetMm);
    switch (i.kind) {
      case PreparedKind::Line: {
        // Lines and frames change the pen, so the next text must set its own again.
        textPen = false;
        painter.setPen(QPen(Qt::black, i.lineWidth * kUnitsPerMm));
        painter.drawLine(r.topLeft(), r.bottomRight());
        break;
      }
      case PreparedKind::Frame: {
        textPen = false;
        painter.setPen(QPen(Qt::black, i.lineWidth * kUnitsPerMm));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r);
        break;
      }
      case PreparedKind::Picture:
        painter.drawImage(r, i.image);
        break;
      case PreparedKind::Text: {
        if (i.text.isEmpty()) break;
        const FontKey key{i.family, pixelsFor(i.size), i.bold, i.italic};
        if (!(key == current)) {
          painter.setFont(printFont(key.family, key.pixels, key.bold, key.italic));
          current = key;
        }
        if (!textPen) {
          painter.setPen(Qt::black);
          textPen = true;
        }
        int flags = i.align | (i.wrap ? Qt::TextWordWrap : Qt::TextSingleLine);
        // Labels print whole even where the text is wider than its box.
        flags |= Qt::TextDontClip;
        painter.drawText(r, flags, i.text);
        break;
      }
    }
  }
  painter.restore();
}

double TextWidthMm(const QString& text, double sizePt, const QString& family, bool bold) {
  if (text.isEmpty()) return 0;
  const QFontMetricsF metrics(printFont(family, pixelsFor(sizePt), bold, false));
  double widest = 0;
  for (const QString& line : text.split('\n')) widest = std::max(widest, metrics.horizontalAdvance(line));
  return widest / kUnitsPerMm;
}

bool PaintReport(QPagedPaintDevice& device, const PreparedReport& report, QPointF offsetMm) {
  if (report.pages.empty()) return true;
  if (auto* printer = dynamic_cast<QPrinter*>(&device)) printer->setFullPage(true);
  // The first page's layout must be set before the painter begins, and each later one before
  // newPage(), since it applies to the page about to start.
  device.setPageLayout(layoutFor(report.pages.front()));
  QPainter painter;
  if (!painter.begin(&device)) return false;
  painter.setRenderHint(QPainter::Antialiasing);
  // At 1200 dpi this is about 47.2 pixels per millimetre.
  const double pxPerMm = device.logicalDpiX() / 25.4;
  for (size_t p = 0; p < report.pages.size(); ++p) {
    if (p > 0) {
      device.setPageLayout(layoutFor(report.pages[p]));
      if (!device.newPage()) return false;
    }
    PaintPage(painter, report.pages[p], pxPerMm, offsetMm);
  }
  return painter.end();
}

bool WritePdf(const PreparedReport& report, const QString& path, QPointF offsetMm) {
  QPdfWriter writer(path);
  // Must come before PaintReport(), which reads the resolution to work out its scale.
  writer.setResolution(1200);
  writer.setTitle(report.title);
  writer.setCreator(QStringLiteral("Wardfold"));
  return PaintReport(writer, report, offsetMm);
}

}  // namespace his::printing
