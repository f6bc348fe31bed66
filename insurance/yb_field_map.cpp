#include "insurance/yb_field_map.h"

#include <QSqlField>
#include <QSqlQuery>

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

QStringList YBFieldMapLines(const std::vector<YBFieldMapRow>& map, const QSqlRecord& row) {
  QStringList lines;
  for (const YBFieldMapRow& m : map) {
    const int i = IndexOf(row, m.column);
    const QString value = i < 0 ? QString() : YBPreparedValueText(row.field(i));
    lines << (value.isEmpty() ? m.defaultValue : value);
  }
  return lines;
}

}  // namespace his::insurance
