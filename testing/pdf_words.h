#pragma once
// Reads back what a PDF shows, word by word with the box each word takes on
// its page (poppler's pdftotext), so a test can say that no two texts of a
// print lie over one another.

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace his::testing {

struct PdfWord {
  int page = 0;
  QRectF box;  // millimetres from the page's top-left corner
  QString text;
};

bool HavePdfTools();
QList<PdfWord> PdfWords(const QString& pdf);
// Pairs of words on one page whose boxes overlap by more than a hair, as
// "page: a / b" lines; empty when the print is legible.
QStringList OverlappingWords(const QList<PdfWord>& words);
// The pages' sizes in millimetres (width × height), in order.
QList<QSizeF> PdfPageSizes(const QString& pdf);

}  // namespace his::testing
