#include "insurance/yb_field_map.h"

#include <QSqlField>
#include <QSqlQuery>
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
    while (t.endsWith('0')) t.chop(1);
    if (t.endsWith('.')) t.chop(1);
  }
  return t == "-0" ? QStringLiteral("0") : t;
}

bool IsFloating(QMetaType type) {
  return type.id() == QMetaType::Double || type.id() == QMetaType::Float;
}

}  // namespace

QString YBPreparedValueText(const QSqlField& field) {
  const QVariant value = field.value();
  if (value.isNull()) return {};
  // A decimal column: a double on SQLite, exact text on PostgreSQL.
  if (IsFloating(value.metaType())) return WithoutTrailingZeros(Money::fromVariant(value).toString(Money::kScale));
  if (IsFloating(field.metaType())) return WithoutTrailingZeros(value.toString().trimmed());
  return value.toString().trimmed();
}

YBFieldMapCursor::YBFieldMapCursor(const std::vector<YBFieldMapRow>& map, const QSqlRecord& record) {
  for (const YBFieldMapRow& m : map) {
    const int i = IndexOf(record, m.column);
    columns_.push_back({i, i >= 0 && IsFloating(record.field(i).metaType()), m.defaultValue});
  }
}

QStringList YBFieldMapCursor::Lines(const QSqlQuery& row) const {
  QStringList lines;
  lines.reserve(int(columns_.size()));
  for (const Column& c : columns_) {
    QString value;
    if (c.index >= 0) {
      const QVariant v = row.value(c.index);
      if (v.isNull()) value.clear();
      else if (IsFloating(v.metaType())) value = WithoutTrailingZeros(Money::fromVariant(v).toString(Money::kScale));
      else if (c.floating) value = WithoutTrailingZeros(v.toString().trimmed());
      else value = v.toString().trimmed();
    }
    lines << (value.isEmpty() ? c.defaultValue : value);
  }
  return lines;
}


YBBatchLines ReadYBBatchLines(Database& db, qint64 batch, const QString& sendKind, bool withDate) {
  YBBatchLines out;
  QSqlQuery q = db.select(" select * from BM_ZYCFMX_TEMP00 where ID0000 = :lvID0000 order by DJH000, MXID00",
                          {{":lvID0000", batch}});
  std::optional<YBFieldMapCursor> cursor;
  int amount = -1, date = -1;
  while (q.next()) {
    if (!cursor) {
      const QSqlRecord record = q.record();
      const std::vector<YBFieldMapRow> map = ReadYBFieldMap(db, sendKind);
      out.refusal = CheckYBFieldMap(map, record);
      if (!out.refusal.isEmpty()) return out;
      cursor.emplace(map, record);
      amount = IndexOf(record, QStringLiteral("XMJE00"));
      date = IndexOf(record, QStringLiteral("CZRQ00"));
    }
    ++out.rows;
    out.lines << cursor->Lines(q);
    if (withDate) out.lines << q.value(date).toString().trimmed();
    out.total += Money::fromVariant(q.value(amount));
  }
  return out;
}

}  // namespace his::insurance
