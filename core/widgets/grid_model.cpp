/*
 * Holds a grid's fetched rows as typed columns, presents them through a table model and shows them
 * in a view whose first columns can stay fixed. Values are converted once while the row set fills,
 * and equal texts of a column are shared; texts for display are made only when asked for. The
 * model ties its column specs to fields by name and reads through the list of accepted rows while
 * a filter is on, so footers and cells follow the filter. New rows drop the filter, and
 * rowsReplaced lets others set it again. View and model tell each other about widths, with
 * syncing_ breaking the circle.
 */
#include "core/widgets/grid_model.h"

#include "core/db/row_cells.h"
#include "core/widgets/grid_layouts.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QWheelEvent>
#include <QScrollBar>
#include <QLocale>
#include <QSqlField>
#include <QSqlRecord>
#include <charconv>
#include <optional>
#include <cmath>

namespace his {

namespace {

const char* const kDateTimeText = "yyyy-MM-dd HH:mm:ss";
const char* const kDateText = "yyyy-MM-dd";

// Types without a case of their own, such as booleans, plain times and numerics delivered as
// strings, are kept as text. A caller who wants Money or a number there passes the type to
// FromQuery.
GridValueType TypeOfField(const QSqlField& f) {
  switch (f.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
      return GridValueType::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
      return GridValueType::Real;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
      return GridValueType::DateTime;
    default:
      return GridValueType::Text;
  }
}

// A number the driver hands over as text (PostgreSQL's numeric columns):
// QString::toDouble goes through the locale's number parser, which took most
// of the time of filling a grid of a million lines. The text is plain ASCII
// digits, read here directly; anything else takes the general way.
std::optional<double> AsciiToDouble(const char* p, qsizetype n) {
  if (n <= 0 || n >= 64) return std::nullopt;
  for (qsizetype i = 0; i < n; ++i) {
    const char c = p[i];
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == 'e' || c == 'E')) return std::nullopt;
  }
  double d = 0;
  // from_chars stops at the first character that does not fit, so the end must be checked as well:
  // \"1.2.3\" reads as 1.2 with two characters left, and is refused. A number out of range is
  // refused too and goes the general way.
  const auto [end, error] = std::from_chars(p, p + n, d);
  if (error != std::errc() || end != p + n) return std::nullopt;
  return d;
}

double TextToDouble(const QVariant& v, bool* ok) {
  if (v.metaType().id() == QMetaType::QString) {
    // Looks at the string inside the variant without copying it. The copy into the buffer stops at
    // the first character outside ASCII, and a text of 64 characters or more is not copied at all.
    const QString& s = *static_cast<const QString*>(v.constData());
    char buffer[64];
    const qsizetype n = s.size();
    bool ascii = n > 0 && n < qsizetype(sizeof buffer);
    for (qsizetype i = 0; ascii && i < n; ++i) {
      const char16_t c = s.at(i).unicode();
      ascii = c < 0x80;
      buffer[i] = char(c);
    }
    if (ascii) {
      if (const auto d = AsciiToDouble(buffer, n)) {
        *ok = true;
        return *d;
      }
    }
  }
  return v.toDouble(ok);
}

// A whole number as the server writes one: an optional minus and at most
// eighteen digits (anything else is read the general way).
std::optional<qint64> AsciiToWhole(QByteArrayView b) {
  const qsizetype first = !b.isEmpty() && b[0] == '-' ? 1 : 0;
  // Eighteen digits stay below the limit of a 64-bit integer, about 9.22 * 10^18, so the sum below
  // cannot overflow. An empty text and a lone minus are refused here as well.
  if (b.size() == first || b.size() - first > 18) return std::nullopt;
  qint64 v = 0;
  for (qsizetype i = first; i < b.size(); ++i) {
    if (b[i] < '0' || b[i] > '9') return std::nullopt;
    v = v * 10 + (b[i] - '0');
  }
  return first ? -v : v;
}

// Finds the texts a column already holds while it fills, so that each
// distinct text is made and kept once. On PostgreSQL a cell is looked up by
// its bytes in the fetched result, and a text is made only for a value not
// seen yet. A column whose values keep being new (a serial, a name a row)
// is looked up no more once it holds many, each further text kept as it
// comes; a value equal to the row before it is still shared.
class TextInterner {
 public:
  // Takes a finished string, first trying the row before, then the table of known texts. Empty
  // texts bypass both and have a slot of their own for each of the two kinds.
  void add(GridTextColumn& column, QString text) {
    if (text.isEmpty()) {
      // A null text and an empty one stay apart, as they were read.
      quint32& slot = text.isNull() ? nullText_ : emptyText_;
      if (slot) column.appendIndex(slot);
      else slot = column.appendNew(std::move(text));
      return;
    }
    // Index 0 names no text, so it is excluded before the previous row's text is fetched and
    // compared.
    if (!column.empty() && column.indexAt(column.size() - 1) != 0 &&
        column.distinct(column.indexAt(column.size() - 1)) == text) {
      column.appendIndex(column.indexAt(column.size() - 1));
      return;
    }
    if (!lookingUp_) {
      column.appendNew(std::move(text));
      return;
    }
    if (const auto it = texts_.constFind(QStringView(text)); it != texts_.cend()) {
      column.appendIndex(*it);
      return;
    }
    const quint32 index = column.appendNew(std::move(text));
    // The key is a view of the string kept in the column, not of the argument, which has been
    // moved away by now.
    texts_.insert(QStringView(column.distinct(index)), index);
    checkHits(column);
  }

  // `bytes` (UTF-8) stays valid until the column is filled.
  void addUtf8(GridTextColumn& column, QByteArrayView bytes) {
    // A null view compares equal to an empty one, so the data pointer is tested too. Without it an
    // empty text after a null row would take over the null's index.
    if (!column.empty() && lastBytes_.data() && lastBytes_ == bytes) {
      column.appendIndex(column.indexAt(column.size() - 1));
      return;
    }
    lastBytes_ = bytes;
    if (lookingUp_) {
      if (const auto it = bytes_.constFind(bytes); it != bytes_.cend()) {
        column.appendIndex(*it);
        return;
      }
    }
    const quint32 index = column.appendNew(QString::fromUtf8(bytes));
    if (!lookingUp_) return;
    bytes_.insert(bytes, index);
    checkHits(column);
  }

  void addNull(GridTextColumn& column) {
    column.appendNull();
    // Forgets the last bytes, because the previous row is now a null and its index must not be
    // reused for a value equal to the one before it.
    lastBytes_ = {};
  }

 private:
  void checkHits(const GridTextColumn& column) {
    const size_t distinct = column.distinctCount();
    // Looking up ends once at least 65,536 distinct texts make up more than half of the rows. With
    // exactly 65,536 of them it goes on at 131,072 rows and stops at 131,071. It is not resumed
    // for that column, and the tables are emptied to free their memory.
    if (distinct < kLookedUpAtLeast || distinct * 2 <= column.size()) return;
    lookingUp_ = false;
    texts_ = {};
    bytes_ = {};
  }

  static constexpr size_t kLookedUpAtLeast = 1 << 16;
  QHash<QStringView, quint32> texts_;
  QHash<QByteArrayView, quint32> bytes_;
  QByteArrayView lastBytes_;
  quint32 nullText_ = 0, emptyText_ = 0;  // 0: none read yet
  bool lookingUp_ = true;
};

// Adds one value to the null flags and one to the store of the field's type in every case, a null
// or unreadable value getting a placeholder. That keeps both at the same length, so a row number
// can index either.
void Append(GridRowSet::Field& f, TextInterner& interner, const QVariant& v) {
  const bool null = v.isNull();
  f.nulls.push_back(null);
  switch (f.type) {
    case GridValueType::Integer: {
      bool ok = false;
      const qint64 n = null ? 0 : v.toLongLong(&ok);
      // A value that is present but does not convert is stored as null, so readers see no value
      // and not a zero.
      if (!null && !ok) f.nulls.back() = true;
      f.whole.push_back(n);
      break;
    }
    case GridValueType::Money: {
      const Money m = null ? Money() : Money::fromVariant(v);
      f.whole.push_back(m.units());
      break;
    }
    case GridValueType::Real: {
      bool ok = false;
      const double d = null ? 0 : TextToDouble(v, &ok);
      if (!null && !ok) f.nulls.back() = true;
      f.reals.push_back(d);
      break;
    }
    case GridValueType::DateTime: {
      qint64 ms = 0;
      if (!null) {
        QDateTime d;
        bool withTime = false;
        if (v.metaType().id() == QMetaType::QDateTime) {
          d = v.toDateTime();
          // A date-time from the driver counts as having a time only when it is not midnight,
          // whereas a text counts as soon as it is written with a clock. One such value switches
          // the whole column to the long format.
          withTime = d.time() != QTime(0, 0);
        } else if (v.metaType().id() == QMetaType::QDate) {
          d = QDateTime(v.toDate(), QTime(0, 0));
        } else if (auto parsed = ParseGridDateTime(v.toString(), &withTime)) {
          d = *parsed;
        }
        if (d.isValid()) {
          ms = d.toMSecsSinceEpoch();
          f.timeOfDay = f.timeOfDay || withTime;
        } else {
          f.nulls.back() = true;
        }
      }
      f.whole.push_back(ms);
      break;
    }
    case GridValueType::Text:
      if (null) interner.addNull(f.texts);
      else interner.add(f.texts, v.toString());
      break;
  }
}

// The shortest text of a real, without exponent.
QString ShortReal(double v) {
  // Rounds to six decimals, then strips zeros up to the point: 1.500000 gives \"1.5\" and
  // 100.000000 gives \"100\", as the loop ends with the point and leaves the zeros of the whole
  // part. A tiny negative that rounds away would read \"-0\", hence the last line.
  QString s = QString::number(v, 'f', 6);
  while (s.contains('.') && (s.endsWith('0') || s.endsWith('.'))) {
    const bool dot = s.endsWith('.');
    s.chop(1);
    if (dot) break;
  }
  return s == "-0" ? QStringLiteral("0") : s;
}

// 12.5000 becomes \"12.50\" and 3.1250 becomes \"3.125\".
QString MoneyText(Money m) {
  // Two decimals at least, the ten-thousandths when the value has them.
  QString s = m.toString(4);
  while (s.endsWith('0') && s.size() - s.indexOf('.') > 3) s.chop(1);
  return s;
}

}  // namespace

// Tries the formats with a clock first, then the plain dates, which yield midnight. withTime may
// be null and is written only on success, so a caller must set its own starting value.
std::optional<QDateTime> ParseGridDateTime(const QString& text, bool* withTime) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return std::nullopt;
  static const char* const withClock[] = {"yyyy-MM-dd HH:mm:ss", "yyyyMMdd HH:mm:ss", "yyyy.MM.dd HH:mm:ss",
                                          "yyyy/MM/dd HH:mm:ss", "yyyy-MM-dd HH:mm",  "yyyy-MM-ddTHH:mm:ss"};
  static const char* const dateOnly[] = {"yyyy-MM-dd", "yyyyMMdd", "yyyy.MM.dd", "yyyy/MM/dd"};
  for (const char* f : withClock) {
    const QDateTime d = QDateTime::fromString(t, QString::fromLatin1(f));
    if (d.isValid()) {
      if (withTime) *withTime = true;
      return d;
    }
  }
  for (const char* f : dateOnly) {
    const QDate d = QDate::fromString(t, QString::fromLatin1(f));
    if (d.isValid()) {
      if (withTime) *withTime = false;
      return QDateTime(d, QTime(0, 0));
    }
  }
  return std::nullopt;
}

std::optional<double> ParseGridNumber(const QString& text) {
  QString t = text.trimmed();
  // Thousands separators are dropped, so \"1,234.50\" reads as 1234.5. An empty text is no number
  // and gives nullopt, not 0.
  t.remove(',');
  bool ok = false;
  const double v = t.toDouble(&ok);
  return ok ? std::optional<double>(v) : std::nullopt;
}

// ---- the row set --------------------------------------------------------------------

void GridRowSet::reserve(int rows) {
  for (Field& f : fields_) {
    f.nulls.reserve(size_t(rows));
    if (f.type == GridValueType::Text) f.texts.reserve(size_t(rows));
    else if (f.type == GridValueType::Real) f.reals.reserve(size_t(rows));
    else f.whole.reserve(size_t(rows));
  }
}

GridRowSet GridRowSet::FromQuery(QSqlQuery& query, const QHash<QString, GridValueType>& types) {
  GridRowSet set;
  RowCells cells(query);
  const QSqlRecord& record = cells.record();
  for (int i = 0; i < record.count(); ++i) {
    Field f;
    f.name = record.fieldName(i).toUpper();
    // The name is already in upper case when it is looked up, so the keys of types must be in
    // upper case to have an effect.
    f.type = types.value(f.name, TypeOfField(record.field(i)));
    set.fields_.push_back(std::move(f));
  }
  const int n = int(set.fields_.size());
  // A driver that cannot tell the size of a result gives no positive number; the columns then grow
  // as the rows come.
  if (const int size = cells.size(); size > 0) set.reserve(size);
  std::vector<TextInterner> interners(static_cast<size_t>(n));
  std::vector<bool> raw(static_cast<size_t>(n));
  // A text is kept by pointing at its bytes until the column is filled, so
  // it is read from them only where the whole result stays fetched; a
  // number is parsed at once and may come from a row's passing bytes.
  for (int i = 0; i < n; ++i)
    raw[size_t(i)] = cells.readsResultText(i) &&
                     (set.fields_[size_t(i)].type != GridValueType::Text || cells.keepsResultText());
  while (cells.next()) {
    for (int i = 0; i < n; ++i) {
      Field& f = set.fields_[size_t(i)];
      if (raw[size_t(i)]) {
        // The cell's text where the client library keeps it: a number is
        // read from it, and a text made of it only the first time it comes.
        const QByteArrayView b = cells.resultText(i);
        // A text field read from raw bytes is handled completely here, so its interner sees bytes
        // only and does not mix them with the strings that Append hands over.
        if (f.type == GridValueType::Text) {
          f.nulls.push_back(b.isNull());
          if (b.isNull()) interners[size_t(i)].addNull(f.texts);
          else interners[size_t(i)].addUtf8(f.texts, b);
          continue;
        }
        // Only a plain number takes the short way. A null, or a text the parser refuses, falls
        // through to Append, which reads the cell again as a variant.
        if (f.type == GridValueType::Real && !b.isNull()) {
          if (const auto d = AsciiToDouble(b.data(), b.size())) {
            f.nulls.push_back(false);
            f.reals.push_back(*d);
            continue;
          }
        }
        if (f.type == GridValueType::Integer && !b.isNull()) {
          if (const auto w = AsciiToWhole(b)) {
            f.nulls.push_back(false);
            f.whole.push_back(*w);
            continue;
          }
        }
      }
      Append(f, interners[size_t(i)], cells.value(i));
    }
    ++set.rows_;
  }
  return set;
}

GridRowSet GridRowSet::FromTexts(const QStringList& names, const std::vector<GridValueType>& types,
                                 const std::vector<QStringList>& rows) {
  GridRowSet set;
  for (int i = 0; i < names.size(); ++i) {
    Field f;
    f.name = names[i].toUpper();
    // Fields beyond the end of types are text.
    f.type = i < int(types.size()) ? types[size_t(i)] : GridValueType::Text;
    set.fields_.push_back(std::move(f));
  }
  set.reserve(int(rows.size()));
  std::vector<TextInterner> interners(static_cast<size_t>(names.size()));
  for (const QStringList& row : rows) {
    for (int i = 0; i < names.size(); ++i) {
      // A row shorter than the names yields a null string for each missing cell, which a typed
      // field stores as null.
      const QString v = row.value(i);
      // An empty text is a null value of a typed field.
      Append(set.fields_[size_t(i)], interners[size_t(i)],
             v.isEmpty() && set.fields_[size_t(i)].type != GridValueType::Text ? QVariant() : QVariant(v));
    }
    ++set.rows_;
  }
  return set;
}

void GridRowSet::addField(const QString& name, GridValueType type, const std::vector<QVariant>& values) {
  Field f;
  f.name = name.toUpper();
  f.type = type;
  TextInterner interner;
  // Rows beyond the end of values get null, and surplus values are ignored. The field is added
  // last, so the indexes of the existing fields stay the same.
  for (int r = 0; r < rows_; ++r) Append(f, interner, r < int(values.size()) ? values[size_t(r)] : QVariant());
  fields_.push_back(std::move(f));
}

// The first match wins when a result has two columns of the same name.
int GridRowSet::fieldIndex(const QString& name) const {
  for (int i = 0; i < int(fields_.size()); ++i)
    if (fields_[size_t(i)].name.compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

QString GridRowSet::text(int row, int f) const {
  const Field& field = fields_[size_t(f)];
  if (field.nulls[size_t(row)]) return {};
  switch (field.type) {
    case GridValueType::Text:
      return field.texts[size_t(row)];
    case GridValueType::Integer:
      return QString::number(field.whole[size_t(row)]);
    case GridValueType::Money:
      return MoneyText(Money::fromUnits(field.whole[size_t(row)]));
    case GridValueType::Real:
      return ShortReal(field.reals[size_t(row)]);
    case GridValueType::DateTime:
      return QDateTime::fromMSecsSinceEpoch(field.whole[size_t(row)])
          .toString(QString::fromLatin1(field.timeOfDay ? kDateTimeText : kDateText));
  }
  return {};
}

// Dates have no number here, and a text is parsed at every call, giving nullopt when it is not
// numeric.
std::optional<double> GridRowSet::number(int row, int f) const {
  const Field& field = fields_[size_t(f)];
  if (field.nulls[size_t(row)]) return std::nullopt;
  switch (field.type) {
    case GridValueType::Integer:
      return double(field.whole[size_t(row)]);
    case GridValueType::Money:
      return Money::fromUnits(field.whole[size_t(row)]).toDouble();
    case GridValueType::Real:
      return field.reals[size_t(row)];
    case GridValueType::Text:
      return ParseGridNumber(field.texts[size_t(row)]);
    case GridValueType::DateTime:
      break;
  }
  return std::nullopt;
}

std::optional<Money> GridRowSet::money(int row, int f) const {
  const Field& field = fields_[size_t(f)];
  if (field.nulls[size_t(row)]) return std::nullopt;
  switch (field.type) {
    case GridValueType::Money:
      return Money::fromUnits(field.whole[size_t(row)]);
    case GridValueType::Integer:
      // Money is held as a count of units, kUnit of them to one, so a whole number is scaled
      // before it can be taken as units.
      return Money::fromUnits(field.whole[size_t(row)] * Money::kUnit);
    case GridValueType::Real:
      return Money::fromDouble(field.reals[size_t(row)]);
    case GridValueType::Text:
      return Money::parse(field.texts[size_t(row)].trimmed());
    case GridValueType::DateTime:
      break;
  }
  return std::nullopt;
}

std::optional<QDateTime> GridRowSet::dateTime(int row, int f) const {
  const Field& field = fields_[size_t(f)];
  if (field.nulls[size_t(row)]) return std::nullopt;
  if (field.type == GridValueType::DateTime) return QDateTime::fromMSecsSinceEpoch(field.whole[size_t(row)]);
  if (field.type == GridValueType::Text) return ParseGridDateTime(field.texts[size_t(row)]);
  return std::nullopt;
}

QVariant GridRowSet::value(int row, int f) const {
  const Field& field = fields_[size_t(f)];
  if (field.nulls[size_t(row)]) return {};
  switch (field.type) {
    case GridValueType::Integer:
      return field.whole[size_t(row)];
    case GridValueType::Real:
      return field.reals[size_t(row)];
    case GridValueType::Money:
      return Money::fromUnits(field.whole[size_t(row)]).toVariant();
    case GridValueType::DateTime:
      return QDateTime::fromMSecsSinceEpoch(field.whole[size_t(row)]);
    case GridValueType::Text:
      return field.texts[size_t(row)];
  }
  return {};
}

// ---- the model ----------------------------------------------------------------------

QString FormatGridNumber(double value, const QString& format) {
  if (format.isEmpty()) return ShortReal(value);
  const qsizetype dot = format.indexOf('.');
  int fixed = 0, optional = 0;
  if (dot >= 0)
    for (qsizetype i = dot + 1; i < format.size(); ++i) {
      if (format[i] == '0') ++fixed;
      else if (format[i] == '#') ++optional;
      else break;
    }
  QString s = QString::number(value, 'f', fixed + optional);
  // Removes at most as many zeros as there are '#' decimals, so required decimals and the zeros of
  // the whole part stay: 100 with \"0.##\" goes from \"100.00\" to \"100.\" and then loses the
  // point.
  for (int i = 0; i < optional && s.endsWith('0'); ++i) s.chop(1);
  if (s.endsWith('.')) s.chop(1);
  // A whole part of '#' alone shows no zero: "#,###.00" gives ".00" and "-.50".
  if (!(dot >= 0 ? format.left(dot) : format).contains('0')) {
    const int sign = s.startsWith('-') ? 1 : 0;
    if (s.mid(sign) == QLatin1String("0")) s.clear();
    else if (s.mid(sign, 2) == QLatin1String("0.")) s.remove(sign, 1);
  }
  if (format.contains(',')) {
    const qsizetype point = s.indexOf('.');
    QString whole = point < 0 ? s : s.left(point);
    const QString rest = point < 0 ? QString() : s.mid(point);
    const bool negative = whole.startsWith('-');
    // The sign is set aside while commas go in from the right; left in place, -123456 would come
    // out as \"-,123,456\" instead of \"-123,456\".
    if (negative) whole.remove(0, 1);
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3) whole.insert(i, ',');
    s = (negative ? QStringLiteral("-") : QString()) + whole + rest;
  }
  return s;
}

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {}

// Looks up each column's field index once, with -1 for a column whose field the rows lack. It has
// to run again whenever the rows or the columns are replaced, since fieldOf_ runs parallel to
// columns_.
void GridModel::bindFields() {
  fieldOf_.clear();
  for (const GridColumnSpec& c : columns_) fieldOf_.push_back(rows_.fieldIndex(c.field));
}

void GridModel::setRows(GridRowSet rows) {
  beginResetModel();
  rows_ = std::move(rows);
  shown_.clear();
  filtered_ = false;
  bindFields();
  endResetModel();
  // Sent after the reset is complete, so a listener that filters again works on the new rows and
  // may start a reset of its own.
  emit rowsReplaced();
}

void GridModel::setColumns(std::vector<GridColumnSpec> columns) {
  beginResetModel();
  columns_ = std::move(columns);
  bindFields();
  endResetModel();
  emit columnsChanged();
}

int GridModel::columnOfField(const QString& field) const {
  for (int c = 0; c < int(columns_.size()); ++c)
    if (columns_[size_t(c)].field.compare(field, Qt::CaseInsensitive) == 0) return c;
  return -1;
}

void GridModel::setFixedColumns(int count) {
  fixedColumns_ = std::max(0, count);
  emit columnsChanged();
}

void GridModel::setColumnVisible(int column, bool visible) {
  // An unchanged value sends no signal, which keeps views that answer columnsChanged from being
  // set off for nothing. A column out of range is ignored.
  if (column < 0 || column >= int(columns_.size()) || columns_[size_t(column)].visible == visible) return;
  columns_[size_t(column)].visible = visible;
  emit columnsChanged();
}

void GridModel::setColumnWidth(int column, int width) {
  if (column < 0 || column >= int(columns_.size()) || columns_[size_t(column)].width == width) return;
  columns_[size_t(column)].width = width;
  emit columnsChanged();
}

void GridModel::setSortMarker(int column, SortMarker marker) {
  if (column < 0 || column >= int(columns_.size())) return;
  columns_[size_t(column)].marker = marker;
  // The arrow is part of the header text, so the header must be told to read it again.
  emit headerDataChanged(Qt::Horizontal, column, column);
  emit columnsChanged();
}

// Markers come in column order, not in the order of the clicks, and a hidden column's marker is
// left out.
QList<std::pair<int, SortMarker>> GridModel::sortMarkers() const {
  QList<std::pair<int, SortMarker>> out;
  for (int c = 0; c < int(columns_.size()); ++c)
    if (columns_[size_t(c)].visible && columns_[size_t(c)].marker != SortMarker::None)
      out.push_back({c, columns_[size_t(c)].marker});
  return out;
}

// Adds up in Money, not in double, over the rows the filter lets through. Nulls and values that
// are no amount are skipped, so a column without any sums to zero, while a column without a Sum
// footer or a field gives nullopt.
std::optional<Money> GridModel::footerSum(int column) const {
  const GridColumnSpec& spec = columns_[size_t(column)];
  const int f = fieldOf_[size_t(column)];
  if (spec.footer != GridFooter::Sum || f < 0) return std::nullopt;
  Money total;
  const int n = shownRowCount();
  for (int r = 0; r < n; ++r)
    if (const auto m = rows_.money(sourceRow(r), f)) total += *m;
  return total;
}

QString GridModel::footerValue(int column) const {
  const GridColumnSpec& spec = columns_[size_t(column)];
  switch (spec.footer) {
    case GridFooter::Sum:
      // A column shown as whole numbers (days, counts: format "0") sums whole.
      return footerSum(column).value_or(Money()).toString(spec.displayFormat == QLatin1String("0") ? 0 : 2);
    case GridFooter::Count:
      return QString::number(shownRowCount());
    case GridFooter::StaticText:
      return spec.footerText;
    case GridFooter::None:
    case GridFooter::FieldValue:
      break;
  }
  return {};
}

bool GridModel::hasFooters() const {
  for (const GridColumnSpec& c : columns_)
    if (c.footer != GridFooter::None) return true;
  return false;
}

void GridModel::setRowFilter(const std::function<bool(int)>& accepts) {
  beginResetModel();
  shown_.clear();
  // An empty function takes the filter off. The flag is needed beside the list, since an empty
  // shown_ means all rows without a filter and none with one. The function receives row numbers of
  // the full row set.
  filtered_ = bool(accepts);
  if (filtered_) {
    const int n = rows_.rowCount();
    shown_.reserve(size_t(n));
    for (int r = 0; r < n; ++r)
      if (accepts(r)) shown_.push_back(r);
  }
  endResetModel();
}

bool GridModel::numeric(int column) const {
  const int f = fieldOf_[size_t(column)];
  if (f < 0) return false;
  const GridValueType t = rows_.field(f).type;
  return t == GridValueType::Integer || t == GridValueType::Real || t == GridValueType::Money;
}

bool GridModel::rightAligned(int column) const {
  const Qt::Alignment a = columns_[size_t(column)].alignment;
  // An alignment set on the column decides; only a column with no horizontal alignment follows its
  // type, numbers to the right.
  if (a & Qt::AlignHorizontal_Mask) return bool(a & Qt::AlignRight);
  return numeric(column);
}

QString GridModel::editText(int row, int column) const {
  const int f = fieldOf_[size_t(column)];
  return f < 0 ? QString() : rows_.text(sourceRow(row), f);
}

QString GridModel::displayText(int row, int column) const {
  const int f = fieldOf_[size_t(column)];
  if (f < 0) return {};
  const QString& format = columns_[size_t(column)].displayFormat;
  // The format applies to typed numbers only. A text column holding digits, such as a code with
  // leading zeros, is shown as it was read.
  if (format.isEmpty() || !numeric(column)) return rows_.text(sourceRow(row), f);
  const auto v = rows_.number(sourceRow(row), f);
  return v ? FormatGridNumber(*v, format) : QString();
}

int GridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : shownRowCount(); }

int GridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(columns_.size()); }

QVariant GridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  switch (role) {
    case Qt::DisplayRole:
      return displayText(index.row(), index.column());
    case Qt::EditRole:
      return editText(index.row(), index.column());
    case Qt::TextAlignmentRole:
      return int((rightAligned(index.column()) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    default:
      return {};
  }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // Row headings, and sections out of range, are left to the base class, which numbers the rows.
  if (orientation != Qt::Horizontal || section < 0 || section >= int(columns_.size()))
    return QAbstractTableModel::headerData(section, orientation, role);
  const GridColumnSpec& c = columns_[size_t(section)];
  // Gives GridColumnFieldName a stable name, so stored layouts match by field and not by caption.
  if (role == GridFieldNameRole) return c.field;
  if (role == Qt::DisplayRole) {
    QString caption = c.caption;
    caption.replace('|', '\n');
    if (c.marker == SortMarker::Ascending) caption += QStringLiteral(" ▲");
    if (c.marker == SortMarker::Descending) caption += QStringLiteral(" ▼");
    return caption;
  }
  return {};
}

// ---- the view -----------------------------------------------------------------------

TDBGridEh::TDBGridEh(QWidget* parent) : QTableView(parent) {
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  horizontalHeader()->setSectionsClickable(true);
  connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &TDBGridEh::titleClicked);
  connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int width) {
    // Hiding a section reports a width of 0, which must not replace the width kept for the column.
    // During syncColumns the new width came from the model, so it is not sent back.
    if (model_ && !syncing_ && width > 0) {
      // The view has the width already: the model only learns it, and the
      // columns the view hid itself (a kept layout, the chooser) stay hidden.
      syncing_ = true;
      model_->setColumnWidth(column, width);
      syncing_ = false;
    }
    placeFixedView();
  });

  // A second view of the same model lies over the left edge and shows only the fixed columns. It
  // takes no focus, so the keyboard stays with the main view, and it has no visible scroll bars of
  // its own.
  fixed_ = new QTableView(this);
  fixed_->setObjectName("fixedColumns");
  fixed_->setFocusPolicy(Qt::NoFocus);
  fixed_->setSelectionBehavior(QAbstractItemView::SelectRows);
  fixed_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  fixed_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  fixed_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  fixed_->verticalHeader()->hide();
  fixed_->setFrameShape(QFrame::NoFrame);
  fixed_->horizontalHeader()->setSectionsClickable(true);
  fixed_->hide();
  connect(fixed_->horizontalHeader(), &QHeaderView::sectionClicked, this, &TDBGridEh::titleClicked);
  // The two views scroll their rows together.
  connect(verticalScrollBar(), &QAbstractSlider::valueChanged, fixed_->verticalScrollBar(), &QAbstractSlider::setValue);
  // The two connections form a circle that ends by itself, as a scroll bar signals only when its
  // value really changes.
  connect(fixed_->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(), &QAbstractSlider::setValue);
}

// Each click moves the title from none to ascending to descending and back to none. Only the
// marker changes here; the rows keep their order, and sortMarkingChanged tells the listeners.
void TDBGridEh::titleClicked(int column) {
  if (!model_) return;
  const SortMarker now = model_->column(column).marker;
  model_->setSortMarker(column, now == SortMarker::None        ? SortMarker::Ascending
                                : now == SortMarker::Ascending ? SortMarker::Descending
                                                               : SortMarker::None);
  emit sortMarkingChanged();
}

void TDBGridEh::setGridModel(GridModel* model) {
  if (model_) disconnect(model_, nullptr, this, nullptr);
  model_ = model;
  setModel(model);
  fixed_->setModel(model);
  if (!model) {
    fixed_->hide();
    return;
  }
  // Sharing the selection makes both views mark the same row. This must follow both setModel
  // calls, since each of them gives its view a new selection model.
  fixed_->setSelectionModel(selectionModel());
  connect(model, &GridModel::columnsChanged, this, &TDBGridEh::syncColumns);
  connect(model, &QAbstractItemModel::modelReset, this, &TDBGridEh::syncColumns);
  syncColumns();
}

void TDBGridEh::syncColumns() {
  if (!model_ || syncing_) return;
  // Setting widths below makes the header report resizes, and the flag keeps the handler from
  // writing them back to the model.
  syncing_ = true;
  const int fixedCount = std::clamp(model_->fixedColumns(), 0, model_->columnCount());
  for (int c = 0; c < model_->columnCount(); ++c) {
    const GridColumnSpec& spec = model_->column(c);
    setColumnHidden(c, !spec.visible);
    if (spec.visible && spec.width > 0 && columnWidth(c) != spec.width) setColumnWidth(c, spec.width);
    // With two fixed columns out of five, the overlay hides columns 2, 3 and 4. A hidden fixed
    // column is hidden in both views.
    fixed_->setColumnHidden(c, c >= fixedCount || !spec.visible);
    if (c < fixedCount && spec.visible) fixed_->setColumnWidth(c, columnWidth(c));
  }
  fixed_->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
  syncing_ = false;
  fixed_->setVisible(fixedCount > 0);
  placeFixedView();
}

void TDBGridEh::placeFixedView() {
  // isVisibleTo holds even while the grid itself has not been shown yet, so the overlay is already
  // in place when the window opens.
  if (!model_ || !fixed_->isVisibleTo(this)) return;
  int width = 0;
  for (int c = 0; c < std::min(model_->fixedColumns(), model_->columnCount()); ++c)
    if (!isColumnHidden(c)) {
      width += columnWidth(c);
      if (fixed_->columnWidth(c) != columnWidth(c)) fixed_->setColumnWidth(c, columnWidth(c));
    }
  // Starts to the right of the row headings and covers the header as well as the rows, so the
  // fixed titles hide those scrolling beneath them.
  fixed_->setGeometry(verticalHeader()->width() + frameWidth(), frameWidth(), width,
                      viewport()->height() + horizontalHeader()->height());
  fixed_->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
  fixed_->raise();
}

void TDBGridEh::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  placeFixedView();
}

void TDBGridEh::scrollTo(const QModelIndex& index, ScrollHint hint) {
  // A cell of a fixed column is always in view; moving to it scrolls nothing sideways.
  if (model_ && index.column() < model_->fixedColumns()) {
    const int keep = horizontalScrollBar()->value();
    QTableView::scrollTo(index, hint);
    // The base class may have scrolled sideways to bring out a cell that the overlay shows anyway;
    // only the vertical part of its move is kept.
    horizontalScrollBar()->setValue(keep);
    return;
  }
  QTableView::scrollTo(index, hint);
}

GridModel* GridModelOf(const QTableView* view) { return view ? qobject_cast<GridModel*>(view->model()) : nullptr; }

void SetGridColumnVisible(QTableView* view, int column, bool visible) {
  // The model is told first, so that a later syncColumns does not undo the change. The direct call
  // then serves grids with other models. The view must not be null.
  if (GridModel* m = GridModelOf(view)) m->setColumnVisible(column, visible);
  view->setColumnHidden(column, !visible);
}

namespace {

class WheelToArrowKeys : public QObject {
 public:
  explicit WheelToArrowKeys(QTableView* grid) : QObject(grid), grid_(grid) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Wheel) return false;
    const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
    // A wheel event without vertical movement is swallowed too. Otherwise each event moves one row
    // whatever its size, and returning true keeps the view from scrolling on top of that.
    if (delta == 0) return true;
    const int key = delta < 0 ? Qt::Key_Down : Qt::Key_Up;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    // sendEvent delivers at once and does not take ownership, so both events can live on the
    // stack.
    QCoreApplication::sendEvent(grid_, &press);
    QCoreApplication::sendEvent(grid_, &release);
    return true;
  }

 private:
  QTableView* grid_;
};

}  // namespace

// Wheel events arrive at the viewport, not at the grid, so the filter is installed there. The grid
// is its parent and frees it.
void WheelMovesCurrentRow(QTableView* grid) { grid->viewport()->installEventFilter(new WheelToArrowKeys(grid)); }

}  // namespace his
