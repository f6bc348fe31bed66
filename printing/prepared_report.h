#pragma once
// Prepared pages: what a filled layout looks like, page by page, every item
// at its place on the paper in millimetres. One painter puts them on a
// printer, a PDF or the preview; tests read them as texts with positions; the
// preview window saves and opens them as ".QR" files of this program.

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>
#include <vector>

namespace his::printing {

enum class PreparedKind { Text, Line, Frame, Picture };

struct PreparedItem {
  PreparedKind kind = PreparedKind::Text;
  QString name;      // the layout item's name (may be empty)
  bool value = false;  // a filled value (not a caption or ruling)
  QRectF rect;       // millimetres from the paper's top-left corner; a line runs from topLeft to bottomRight
  QString text;
  QString family;
  double size = 9;   // points
  bool bold = false;
  bool italic = false;
  int align = 0;     // Qt::Alignment
  bool wrap = false;
  double lineWidth = 0.2;
  QImage image;
};

struct PreparedPage {
  QSizeF size;  // millimetres, as the paper lies in the printer
  std::vector<PreparedItem> items;

  // The first text item of that name (case-insensitive); nullptr when none.
  const PreparedItem* find(const QString& name) const;
  // Every text drawn on the page, in drawing order.
  QStringList texts() const;
};

struct PreparedReport {
  QString title;
  std::vector<PreparedPage> pages;
};

// Writes our ".QR" file. False when the file cannot be written.
bool SavePreparedReport(const PreparedReport& report, const QString& path);
// Reads a file written by SavePreparedReport; nullopt for any other or a
// damaged file.
std::optional<PreparedReport> LoadPreparedReport(const QString& path);

}  // namespace his::printing
