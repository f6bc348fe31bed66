#include "insurance/yb_field_map.h"

#include <QHash>
#include <QSqlField>
#include <QSqlQuery>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>

#include "core/db/money.h"

namespace his::insurance {

QString YBFieldMapFlagColumn(const QString& sendKind) {
  const QString k = sendKind.trimmed();
  if (k == "1") return QStringLiteral("YBFS00");
  if (k == "2") return QStringLiteral("SYBFS0");
  if (k == "3") return QStringLiteral("XNHFS0");
  if (k == "4") return QStringLiteral("TLYB00");
  return QStringLiteral("MRFS00");
}

std::vector<YBFieldMapRow> ReadYBFieldMap(Database& db, const QString& sendKind) {
  // The flag column comes from the fixed list above, never from the caller.
  QSqlQuery q = db.select(QStringLiteral("select ZDBH00, KZMRZ0 from ZY_XMFSDY where %1 = '1' order by PXXH00, ZDBH00")
                              .arg(YBFieldMapFlagColumn(sendKind)));
  std::vector<YBFieldMapRow> map;
  while (q.next())
    map.push_back({q.value(0).toString().trimmed().toUpper(), q.value(1).toString().trimmed()});
  return map;
}

QStringList YBPreparedLineColumns(Database& db) {
  QSqlQuery q = db.select(QStringLiteral("select * from BM_ZYCFMX_TEMP00 where 1 = 0"));
  const QSqlRecord r = q.record();
  QStringList columns;
  for (int i = 0; i < r.count(); ++i) columns << r.fieldName(i).toUpper();
  return columns;
}

namespace {

int IndexOf(const QSqlRecord& record, const QString& column) {
  for (int i = 0; i < record.count(); ++i)
    if (record.fieldName(i).compare(column, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

}  // namespace

QString CheckYBFieldMap(const std::vector<YBFieldMapRow>& map, const QSqlRecord& record) {
  for (const YBFieldMapRow& m : map)
    if (IndexOf(record, m.column) < 0)
      return QStringLiteral("医保明细项目发送维护中的字段编码“%1”不是明细数据的字段!").arg(m.column);
  return {};
}

namespace {

QString WithoutTrailingZeros(QString t) {
  if (t.contains('.')) {
    qsizetype n = t.size();
    while (n > 0 && t.at(n - 1) == QLatin1Char('0')) --n;
    if (n > 0 && t.at(n - 1) == QLatin1Char('.')) --n;
    t.truncate(n);
  }
  return t == QLatin1String("-0") ? QStringLiteral("0") : t;
}

bool IsFloating(QMetaType type) {
  return type.id() == QMetaType::Double || type.id() == QMetaType::Float;
}

// An amount as the insurer reads it: at most four decimals, no trailing
// zeros, no "-0". A request carries tens of thousands of them, so the text
// is made in one go, its ASCII written backwards from the end of `buf`.
QByteArrayView AmountBytes(Money m, char (&buf)[32]) {
  const std::int64_t u = m.units();
  if (u == 0) return QByteArrayView("0", 1);
  const std::uint64_t a = u < 0 ? std::uint64_t(0) - std::uint64_t(u) : std::uint64_t(u);
  char* p = buf + sizeof buf;
  std::uint64_t frac = a % std::uint64_t(Money::kUnit);
  int decimals = Money::kScale;
  while (decimals > 0 && frac % 10 == 0) {
    frac /= 10;
    --decimals;
  }
  for (int i = 0; i < decimals; ++i, frac /= 10) *--p = char('0' + frac % 10);
  if (decimals > 0) *--p = '.';
  std::uint64_t whole = a / std::uint64_t(Money::kUnit);
  do {
    *--p = char('0' + whole % 10);
    whole /= 10;
  } while (whole > 0);
  if (u < 0) *--p = '-';
  return QByteArrayView(p, buf + sizeof buf - p);
}

QString AmountText(Money m) {
  char buf[32];
  return QString::fromLatin1(AmountBytes(m, buf));
}

}  // namespace

QString YBPreparedValueText(const QSqlField& field) {
  const QVariant value = field.value();
  if (value.isNull()) return {};
  // A decimal column: a double on SQLite, exact text on PostgreSQL.
  if (IsFloating(value.metaType())) return AmountText(Money::fromVariant(value));
  if (IsFloating(field.metaType())) return WithoutTrailingZeros(value.toString().trimmed());
  return value.toString().trimmed();
}

YBFieldMapCursor::YBFieldMapCursor(const std::vector<YBFieldMapRow>& map, const QSqlRecord& record) {
  for (const YBFieldMapRow& m : map) {
    const int i = IndexOf(record, m.column);
    columns_.push_back({i, i >= 0 && IsFloating(record.field(i).metaType()), m.defaultValue});
  }
  repeats_.resize(columns_.size());
}

QStringList YBFieldMapCursor::Lines(const RowCells& row) const {
  QStringList lines;
  AppendLines(row, lines);
  return lines;
}

namespace {

// A cell as the request writes it (empty for none): as YBPreparedValueText
// has it, without a QVariant where the cell's text is at hand as the driver
// would give it.
QString CellText(const RowCells& row, int column, bool floating) {
  if (row.readsResultText(column)) {
    if (row.isNull(column)) return {};
    // (A SQLite cell held as a floating-point number has no text: its value
    // reads as the driver's.)
    if (!row.resultText(column).isNull()) {
      QString text = row.text(column).trimmed();
      return floating ? WithoutTrailingZeros(std::move(text)) : text;
    }
  }
  const QVariant v = row.value(column);
  if (v.isNull()) return {};
  if (IsFloating(v.metaType())) return AmountText(Money::fromVariant(v));
  if (floating) return WithoutTrailingZeros(v.toString().trimmed());
  return v.toString().trimmed();
}

}  // namespace

YBFieldMapCursor::Seen* YBFieldMapCursor::Remember(Repeats& r, QByteArrayView cell, const RowCells& row, int column,
                                                   bool floating) {
  // A column past a few dozen texts repeats too little to be worth the look.
  constexpr size_t kKept = 32;
  constexpr int kMissesBeforeGivingUp = 256;
  if (r.misses > kMissesBeforeGivingUp) return nullptr;
  for (Seen& s : r.seen)
    if (s.cell.size() == cell.size() && std::memcmp(s.cell.constData(), cell.data(), size_t(cell.size())) == 0)
      return &s;
  if (r.seen.size() >= kKept) {
    ++r.misses;
    return nullptr;
  }
  r.seen.push_back({cell.toByteArray(), CellText(row, column, floating)});
  return &r.seen.back();
}

QString YBFieldMapCursor::Text(const RowCells& row, size_t at) const {
  const Column& c = columns_[at];
  if (c.index < 0) return {};
  if (!row.readsResultText(c.index)) return CellText(row, c.index, c.floating);
  const QByteArrayView cell = row.resultText(c.index);
  if (cell.isNull()) return CellText(row, c.index, c.floating);
  if (const Seen* s = Remember(repeats_[at], cell, row, c.index, c.floating)) return s->text;
  return CellText(row, c.index, c.floating);
}

void YBFieldMapCursor::AppendLines(const RowCells& row, QStringList& lines,
                                   const std::vector<const QString*>* given) const {
  for (size_t at = 0; at < columns_.size(); ++at) {
    const Column& c = columns_[at];
    if (given && c.index >= 0 && (*given)[size_t(c.index)]) {
      const QString& value = *(*given)[size_t(c.index)];
      lines.append(value.isEmpty() ? c.defaultValue : value);
      continue;
    }
    QString value = Text(row, at);
    lines.append(value.isEmpty() ? c.defaultValue : std::move(value));
  }
}

namespace {

bool IsAsciiSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A cell of ASCII alone as CellText makes it (trimmed, a number without
// trailing zeros), its UTF-8 bytes being the code page's. False where the
// cell holds more than ASCII or a line break: the text's way decides.
bool AsciiCellBytes(QByteArrayView cell, bool floating, QByteArrayView* out) {
  const char* const p = cell.data();
  const qsizetype n = cell.size();
  bool plain = true;
  for (qsizetype i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(p[i]);
    plain &= (c < 0x80) & (c != '\r') & (c != '\n');
  }
  if (!plain) return false;
  qsizetype b = 0, e = n;
  while (b < e && IsAsciiSpace(p[b])) ++b;
  while (e > b && IsAsciiSpace(p[e - 1])) --e;
  if (floating) {
    if (std::memchr(p + b, '.', size_t(e - b))) {
      while (e > b && p[e - 1] == '0') --e;
      if (e > b && p[e - 1] == '.') --e;
    }
    if (e - b == 2 && p[b] == '-' && p[b + 1] == '0') {
      *out = QByteArrayView("0", 1);
      return true;
    }
  }
  *out = QByteArrayView(p + b, e - b);
  return true;
}

// Whether a cell's UTF-8 holds more than ASCII, no line break, and no
// blank at either end (trimmed, it would stay as it is).
bool OutsideAsciiAndUntrimmed(QByteArrayView cell) {
  const auto* p = reinterpret_cast<const unsigned char*>(cell.data());
  const qsizetype n = cell.size();
  if (n == 0 || (p[0] < 0x80 && IsAsciiSpace(char(p[0]))) || (p[n - 1] < 0x80 && IsAsciiSpace(char(p[n - 1]))))
    return false;
  bool wide = false, breaks = false;
  for (qsizetype i = 0; i < n; ++i) {
    wide |= p[i] >= 0x80;
    breaks |= (p[i] == '\r') | (p[i] == '\n');
  }
  if (!wide || breaks) return false;
  // The first and last characters, where wide: a blank of them is trimmed.
  // (A sequence that is no UTF-8 reads as a blank here: the text's way
  // takes it.)
  const auto blankAt = [&](qsizetype i) {
    const unsigned char b = p[i];
    char32_t c;
    if (b >= 0xC2 && b <= 0xDF && i + 1 < n) c = char32_t(((b & 0x1F) << 6) | (p[i + 1] & 0x3F));
    else if (b >= 0xE0 && b <= 0xEF && i + 2 < n)
      c = char32_t(((b & 0x0F) << 12) | ((p[i + 1] & 0x3F) << 6) | (p[i + 2] & 0x3F));
    else return true;
    return QChar::isSpace(c);
  };
  if (p[0] >= 0x80 && blankAt(0)) return false;
  qsizetype last = n - 1;
  while (last > 0 && (p[last] & 0xC0) == 0x80) --last;
  return !(p[last] >= 0x80 && blankAt(last));
}

// A text as one line of the request in the code page.
bool AppendEncodedLine(QStringView text, CodePageEncoder& encoder, ByteWriter& out) {
  const char16_t* p = text.utf16();
  bool breaks = false;
  for (qsizetype i = 0, n = text.size(); i < n; ++i) breaks |= (p[i] == u'\r') | (p[i] == u'\n');
  if (breaks) return false;
  char* end = encoder.Write(text, out.Room(4 * text.size() + 2));
  if (!end) return false;
  *end++ = '\r';
  *end++ = '\n';
  out.Wrote(end);
  return true;
}

// ASCII bytes as one line.
void AppendAsciiLine(QByteArrayView bytes, ByteWriter& out) {
  char* const p = out.Room(bytes.size() + 2);
  std::memcpy(p, bytes.data(), size_t(bytes.size()));
  p[bytes.size()] = '\r';
  p[bytes.size() + 1] = '\n';
  out.Wrote(p + bytes.size() + 2);
}

}  // namespace

bool YBFieldMapCursor::Encode(const RowCells& row, int column, bool floating, const QString* text,
                              const QString& defaultValue, CodePageEncoder& encoder, ByteWriter& out) const {
  if (text) return AppendEncodedLine(text->isEmpty() ? defaultValue : *text, encoder, out);
  if (column < 0) return AppendEncodedLine(defaultValue, encoder, out);
  if (row.readsResultText(column)) {
    const QByteArrayView cell = row.resultText(column);
    if (cell.isNull()) {
      if (row.isNull(column)) return AppendEncodedLine(defaultValue, encoder, out);
      // A SQLite cell held as a floating-point number: an amount.
      const QVariant v = row.value(column);
      if (IsFloating(v.metaType())) {
        char buf[32];
        AppendAsciiLine(AmountBytes(Money::fromVariant(v), buf), out);
        return true;
      }
      const QString t = CellText(row, column, floating);
      return AppendEncodedLine(t.isEmpty() ? defaultValue : t, encoder, out);
    }
    QByteArrayView ascii;
    if (AsciiCellBytes(cell, floating, &ascii)) {
      if (ascii.isEmpty()) return AppendEncodedLine(defaultValue, encoder, out);
      AppendAsciiLine(ascii, out);
      return true;
    }
    if (!floating && OutsideAsciiAndUntrimmed(cell)) {
      // Straight from the cell's UTF-8 (names: thousands of texts, each
      // character's bytes looked up once), into room for four bytes a byte.
      if (char* end = encoder.WriteUtf8(cell, out.Room(4 * cell.size() + 2))) {
        *end++ = '\r';
        *end++ = '\n';
        out.Wrote(end);
        return true;
      }
    }
  }
  const QString t = CellText(row, column, floating);
  return AppendEncodedLine(t.isEmpty() ? defaultValue : t, encoder, out);
}

bool YBFieldMapCursor::AppendEncoded(const RowCells& row, CodePageEncoder& encoder, ByteWriter& out,
                                     const std::vector<const QString*>* given) const {
  for (size_t at = 0; at < columns_.size(); ++at) {
    const Column& c = columns_[at];
    const QString* text = given && c.index >= 0 ? (*given)[size_t(c.index)] : nullptr;
    if (!Encode(row, c.index, c.floating, text, c.defaultValue, encoder, out)) return false;
  }
  return true;
}

bool YBFieldMapCursor::AppendEncodedCell(const RowCells& row, int column, CodePageEncoder& encoder,
                                         ByteWriter& out) const {
  return Encode(row, column, false, nullptr, QString(), encoder, out);
}

YBBatchLines ReadYBBatchLines(Database& db, qint64 batch, const QString& sendKind, bool withDate) {
  QSqlQuery q = db.select(" select * from BM_ZYCFMX_TEMP00 where ID0000 = :lvID0000 order by DJH000, MXID00",
                          {{":lvID0000", batch}});
  YBLinesRead how;
  how.withDate = withDate;
  RowCells rows(q);
  return ReadYBLines(rows, ReadYBFieldMap(db, sendKind), how);
}

YBBatchLines ReadYBLines(RowCells& q, const std::vector<YBFieldMapRow>& map, const YBLinesRead& how) {
  YBBatchLines out;
  std::optional<YBFieldMapCursor> cursor;
  int amount = -1, date = -1, item = -1, covered = -1, document = -1, line = -1, itemId = -1;
  // With the items read apart: by column, the row's item values the cursor
  // takes in place of the row's own.
  int nationalCodeAt = -1, invoiceItemAt = -1, coveredAt = -1;
  std::vector<const QString*> given;
  QString itemCode;
  const QString* invoiceItem = nullptr;
  const QString* coveredText = nullptr;
  const QString kOtherFees = QStringLiteral("其他费"), kYes = QStringLiteral("Y"), kNo = QStringLiteral("N"), kNone;
  // By invoice item: covered, not covered. A stay's lines fall under a dozen
  // or so invoice items, found faster by a look along the list than by
  // hashing every line's name.
  std::vector<std::pair<QString, Money>> totals[2];
  const auto addTo = [](std::vector<std::pair<QString, Money>>& list, const QString& name, Money m) {
    // Lines of one invoice item mostly share its name's text: looked for
    // first by that, then by the name.
    for (auto& [n, sum] : list) {
      if (n.constData() == name.constData() && n.size() == name.size()) {
        sum += m;
        return;
      }
    }
    for (auto& [n, sum] : list) {
      if (n == name) {
        sum += m;
        return;
      }
    }
    list.emplace_back(name, m);
  };
  // Where each row's lines start, by its document and line, when the rows
  // may come in another order.
  struct Row {
    qint64 document, line;
    qsizetype first, end;  // in the lines, or in the bytes when encoded
  };
  // The rows' places and the lines' bytes (megabytes on a long stay) go
  // where the thread's last read put its own, once that read's are let go:
  // pages already the process's, where fresh ones would cost more than what
  // is written into them.
  thread_local std::vector<Row> rows;
  thread_local QByteArray keptBytes;
  rows.clear();
  bool ordered = true;
  std::optional<CodePageEncoder> encoder;
  std::optional<ByteWriter> bytes;
  if (how.codePage) {
    encoder.emplace(*how.codePage);
    keptBytes.resize(0);
  }
  // The lines' room at once where the driver knows the number of rows.
  const qsizetype perRow = qsizetype(map.size()) + (how.withDate ? 1 : 0);
  if (q.size() > 0 && encoder) keptBytes.reserve(q.size() * perRow * 8);
  else if (q.size() > 0) out.lines.reserve(q.size() * perRow);
  if (encoder) bytes.emplace(keptBytes);
  if (q.size() > 0 && !how.inDocumentOrder) rows.reserve(size_t(q.size()));
  while (q.next()) {
    if (!cursor) {
      const QSqlRecord& record = q.record();
      out.refusal = CheckYBFieldMap(map, record);
      if (!out.refusal.isEmpty()) return out;
      cursor.emplace(map, record);
      amount = IndexOf(record, QStringLiteral("XMJE00"));
      date = IndexOf(record, QStringLiteral("CZRQ00"));
      item = IndexOf(record, QStringLiteral("FPXMMC"));
      covered = IndexOf(record, QStringLiteral("SFYB00"));
      document = IndexOf(record, QStringLiteral("DJH000"));
      line = IndexOf(record, QStringLiteral("MXID00"));
      if (how.items) {
        itemId = IndexOf(record, QStringLiteral("XMBH00"));
        nationalCodeAt = IndexOf(record, QStringLiteral("YBBM00"));
        invoiceItemAt = IndexOf(record, QStringLiteral("FPXMMC"));
        coveredAt = IndexOf(record, QStringLiteral("SFYB00"));
        given.assign(size_t(record.count()), nullptr);
      }
    }
    ++out.rows;
    if (!how.inDocumentOrder) {
      const Row r{q.number(document), q.number(line), bytes ? bytes->size() : out.lines.size(), 0};
      if (!rows.empty() && std::pair(r.document, r.line) < std::pair(rows.back().document, rows.back().line))
        ordered = false;
      rows.push_back(r);
    }
    if (how.items) {
      // An item the catalogue lacks goes by its number, under "其他费";
      // a line without an item has no code.
      const size_t row = size_t(out.rows - 1);
      const int place = row < how.items->ofRow.size() ? how.items->ofRow[row] : -1;
      const YBLineItem* item = place >= 0 ? &how.items->items[size_t(place)] : nullptr;
      const YBLineItem* known = item && item->known ? item : nullptr;
      if (known) {
        given[size_t(itemId)] = &known->code;
      } else {
        itemCode = q.isNull(itemId) ? QString() : q.text(itemId);
        given[size_t(itemId)] = &itemCode;
      }
      invoiceItem = known ? &known->invoiceItem : &kOtherFees;
      coveredText = known && known->covered ? &kYes : &kNo;
      if (nationalCodeAt >= 0) given[size_t(nationalCodeAt)] = known ? &known->nationalCode : &kNone;
      if (invoiceItemAt >= 0) given[size_t(invoiceItemAt)] = invoiceItem;
      if (coveredAt >= 0) given[size_t(coveredAt)] = coveredText;
    }
    if (encoder) {
      if (!cursor->AppendEncoded(q, *encoder, *bytes, how.items ? &given : nullptr) ||
          (how.withDate && !cursor->AppendEncodedCell(q, date, *encoder, *bytes))) {
        YBBatchLines unencoded;
        unencoded.unencoded = true;
        return unencoded;
      }
    } else {
      cursor->AppendLines(q, out.lines, how.items ? &given : nullptr);
      if (how.withDate) out.lines << q.text(date).trimmed();
    }
    const Money m = q.money(amount);
    out.total += m;
    if (how.itemTotals) {
      if (how.items) addTo(totals[coveredText == &kYes ? 0 : 1], *invoiceItem, m);
      else addTo(totals[q.text(covered) == QLatin1String("Y") ? 0 : 1], q.text(item).trimmed(), m);
    }
  }
  if (bytes) {
    bytes->Finish();
    out.encoded = keptBytes;
  }
  if (!ordered) {
    // A row's lines end where the next one read starts.
    for (size_t i = 0; i < rows.size(); ++i)
      rows[i].end = i + 1 < rows.size() ? rows[i + 1].first : encoder ? out.encoded.size() : out.lines.size();
    std::stable_sort(rows.begin(), rows.end(), [](const Row& x, const Row& y) {
      return std::pair(x.document, x.line) < std::pair(y.document, y.line);
    });
    if (encoder) {
      QByteArray sorted;
      sorted.reserve(out.encoded.size());
      for (const Row& r : rows) sorted.append(out.encoded.constData() + r.first, r.end - r.first);
      out.encoded = std::move(sorted);
    } else {
      QStringList sorted;
      sorted.reserve(out.lines.size());
      for (const Row& r : rows)
        for (qsizetype i = r.first; i < r.end; ++i) sorted << out.lines[i];
      out.lines = sorted;
    }
  }
  // In the order of the names' bytes, as the batch's totals are read back by
  // name.
  for (int i = 0; i < 2; ++i) {
    std::map<QByteArray, std::pair<QString, QString>> byName;
    for (const auto& [name, sum] : totals[i]) byName[name.toUtf8()] = {name, AmountText(sum)};
    for (const auto& [bytes, total] : byName) (i == 0 ? out.covered : out.uncovered).push_back(total);
  }
  return out;
}

void AppendYBSummarySections(Database& db, qint64 batch, bool rural, QStringList& l) {
  auto rows = [&](const char* flag) {
    QSqlQuery q = db.select(QStringLiteral(" select NAME00, VALUE0 from BM_ZYCF00_TEMP00 where ID0000 = :lvID0000"
                                           " and BZ0000 = '%1' order by NAME00")
                                .arg(QLatin1String(flag)),
                            {{":lvID0000", batch}});
    std::vector<std::pair<QString, QString>> r;
    while (q.next()) r.emplace_back(q.value(0).toString().trimmed(), YBPreparedValueText(q.record().field(1)));
    return r;
  };
  AppendYBSummarySections(rows("Y"), rows("N"), rural, l);
}

void AppendYBSummarySections(const std::vector<std::pair<QString, QString>>& covered,
                             const std::vector<std::pair<QString, QString>>& uncovered, bool rural, QStringList& l) {
  l << (rural ? "[nh0000]" : "[yb0000]");
  if (!covered.empty())
    for (const auto& [n, v] : covered) l << n + "=" + v;
  else
    for (const auto& [n, v] : uncovered) l << n + "=0";
  if (!uncovered.empty()) {
    l << (rural ? "[fnh000]" : "[fyb000]");
    for (const auto& [n, v] : uncovered) l << n + "=" + v;
  }
}

}  // namespace his::insurance
