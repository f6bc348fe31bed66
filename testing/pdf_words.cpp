/*
 * Runs pdftotext, picks the page and word tags out of its output by regular expression and turns
 * their points into millimetres. PdfWords and PdfPageSizes each start the tool anew, while
 * OverlappingWords works on the word list alone. If the tool gives no output the lists are empty,
 * so ask HavePdfTools first.
 */
#include "testing/pdf_words.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QStandardPaths>

namespace his::testing {

namespace {

// A point is 1/72 inch: a page 595 points wide comes out as about 209.9 mm.
constexpr double kMmPerPt = 25.4 / 72;

QString BoxesOf(const QString& pdf) {
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
  p.waitForFinished(60000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

// The ampersand must come last: "&amp;lt;" stands for the printed text "&lt;", and replacing it
// first would end in "<".
QString Unescaped(QString text) {
  return text.replace(QLatin1String("&lt;"), QLatin1String("<"))
      .replace(QLatin1String("&gt;"), QLatin1String(">"))
      .replace(QLatin1String("&quot;"), QLatin1String("\""))
      .replace(QLatin1String("&amp;"), QLatin1String("&"));
}

}  // namespace

bool HavePdfTools() { return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(); }

QList<PdfWord> PdfWords(const QString& pdf) {
  static const QRegularExpression tag(QStringLiteral(
      "<page width=\"[0-9.]+\" height=\"[0-9.]+\">|<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
      "yMax=\"([0-9.]+)\">([^<]*)</word>"));
  QList<PdfWord> words;
  int page = -1;
  for (auto it = tag.globalMatch(BoxesOf(pdf)); it.hasNext();) {
    const auto m = it.next();
    // Only the word branch of the pattern has groups, so an empty first group means a page tag.
    // Counting from -1 makes the first page 0.
    if (m.captured(1).isEmpty()) {
      ++page;
      continue;
    }
    PdfWord w;
    w.page = page;
    w.box = QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()) * kMmPerPt,
                   QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()) * kMmPerPt);
    w.text = Unescaped(m.captured(5));
    words << w;
  }
  return words;
}

QStringList OverlappingWords(const QList<PdfWord>& words) {
  QStringList out;
  for (qsizetype i = 0; i < words.size(); ++i)
    for (qsizetype j = i + 1; j < words.size(); ++j) {
      const PdfWord &a = words[i], &b = words[j];
      if (a.page != b.page) continue;
      // Glyph boxes of neighbouring lines touch; a tenth of a millimetre is no overlap.
      const QRectF both = a.box.adjusted(0.1, 0.1, -0.1, -0.1).intersected(b.box.adjusted(0.1, 0.1, -0.1, -0.1));
      // Both boxes were shrunk on every side, so words must overlap by more than 0.2 mm in both
      // directions to be listed. The two texts go in with one arg call, so a "%3" inside a word is
      // not replaced.
      if (!both.isEmpty()) out << QStringLiteral("%1: %2 / %3").arg(a.page + 1).arg(a.text, b.text);
    }
  return out;
}

QList<QSizeF> PdfPageSizes(const QString& pdf) {
  static const QRegularExpression page(QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\">"));
  QList<QSizeF> sizes;
  for (auto it = page.globalMatch(BoxesOf(pdf)); it.hasNext();) {
    const auto m = it.next();
    sizes << QSizeF(m.captured(1).toDouble() * kMmPerPt, m.captured(2).toDouble() * kMmPerPt);
  }
  return sizes;
}

}  // namespace his::testing
