#pragma once
// The one routine that paints prepared pages, on a printer, a PDF file or the
// preview, so that what the cashier sees is what the paper gets.

#include <QPointF>
#include <QString>

#include "printing/prepared_report.h"

class QPainter;
class QPagedPaintDevice;

namespace his::printing {

// Paints one page with its top-left corner at the painter's origin, one
// millimetre being pxPerMm device units; offset (mm) shifts every item.
void PaintPage(QPainter& painter, const PreparedPage& page, double pxPerMm, QPointF offsetMm = {});

// Paints every page on a printer or PDF writer, each page on paper of its
// own size with no margins. False when the device cannot be painted on.
bool PaintReport(QPagedPaintDevice& device, const PreparedReport& report, QPointF offsetMm = {});

// How wide (mm) a text item of that font prints: what a layout needs so that
// its box shows the text whole. Needs the application's fonts.
double TextWidthMm(const QString& text, double sizePt, const QString& family = {}, bool bold = false);

// Writes the pages as a PDF file (fonts embedded). False on failure.
bool WritePdf(const PreparedReport& report, const QString& path, QPointF offsetMm = {});

}  // namespace his::printing
