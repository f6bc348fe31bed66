/*
 * Looks up texts on a prepared page and moves whole reports to and from a binary file. Saving
 * writes a magic number, a version, the title and the page count, then each page's size, item
 * count and items. Loading reads the same sequence and gives up at the first value that does not
 * fit, so a caller gets a complete report or nothing. The two functions must change together.
 */
#include "printing/prepared_report.h"

#include <QDataStream>
#include <QFile>
#include <QSaveFile>

namespace his::printing {

namespace {
// "WFQR": the start of every prepared-report file of this program.
constexpr quint32 kMagic = 0x57465152;
// Loading accepts this exact number, so raise it whenever the written fields or their order
// change.
constexpr quint16 kVersion = 1;
// Far above any real document; a damaged count must not allocate the world.
constexpr quint32 kMaxPages = 100000;
constexpr quint32 kMaxItems = 100000;
}  // namespace

// The pointer leads into items and is invalid once that vector is changed or destroyed.
const PreparedItem* PreparedPage::find(const QString& name) const {
  for (const PreparedItem& i : items)
    if (i.kind == PreparedKind::Text && i.name.compare(name, Qt::CaseInsensitive) == 0) return &i;
  return nullptr;
}

QStringList PreparedPage::texts() const {
  QStringList out;
  for (const PreparedItem& i : items)
    if (i.kind == PreparedKind::Text) out << i.text;
  return out;
}

bool SavePreparedReport(const PreparedReport& report, const QString& path) {
  // QSaveFile writes to a temporary file and replaces the target in commit(), so a failed save
  // leaves an existing file as it was.
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return false;
  QDataStream out(&f);
  // Pinned to the same value in both functions, so that rectangles, images and strings keep one
  // encoding whichever Qt 6 release runs.
  out.setVersion(QDataStream::Qt_6_0);
  out << kMagic << kVersion << report.title << quint32(report.pages.size());
  for (const PreparedPage& p : report.pages) {
    out << p.size << quint32(p.items.size());
    for (const PreparedItem& i : p.items) {
      out << qint32(i.kind) << i.name << i.value << i.rect << i.text << i.family << i.size << i.bold << i.italic
          << qint32(i.align) << i.wrap << i.lineWidth << i.image;
    }
  }
  if (out.status() != QDataStream::Ok) {
    f.cancelWriting();
    return false;
  }
  return f.commit();
}

std::optional<PreparedReport> LoadPreparedReport(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  QDataStream in(&f);
  in.setVersion(QDataStream::Qt_6_0);
  quint32 magic = 0;
  quint16 version = 0;
  in >> magic >> version;
  if (in.status() != QDataStream::Ok || magic != kMagic || version != kVersion) return std::nullopt;
  PreparedReport r;
  quint32 pages = 0;
  in >> r.title >> pages;
  if (in.status() != QDataStream::Ok || pages > kMaxPages) return std::nullopt;
  for (quint32 pi = 0; pi < pages; ++pi) {
    PreparedPage p;
    quint32 items = 0;
    in >> p.size >> items;
    // Tested before the loop, because after a failed read the count means nothing. Items are then
    // added one by one, so a count that is too high ends at the stream's error, not in one huge
    // allocation.
    if (in.status() != QDataStream::Ok || items > kMaxItems) return std::nullopt;
    for (quint32 ii = 0; ii < items; ++ii) {
      PreparedItem i;
      qint32 kind = 0, align = 0;
      in >> kind >> i.name >> i.value >> i.rect >> i.text >> i.family >> i.size >> i.bold >> i.italic >> align >>
          i.wrap >> i.lineWidth >> i.image;
      // Checked before the cast to PreparedKind. Picture is the last enumerator; a kind added
      // after it needs this bound moved.
      if (in.status() != QDataStream::Ok || kind < 0 || kind > int(PreparedKind::Picture)) return std::nullopt;
      i.kind = PreparedKind(kind);
      i.align = align;
      p.items.push_back(std::move(i));
    }
    r.pages.push_back(std::move(p));
  }
  // Bytes left after the last page mean that the counts and the content disagree.
  if (!in.atEnd()) return std::nullopt;
  return r;
}

}  // namespace his::printing
