/*
 * Runs the hand-in statistics procedure and turns its scratch batch into columns and rows that a
 * window can show without knowing the tables. RunHandInStatistics first reads the batch's
 * captions, then uses them to choose which columns of the result to keep. Everything is copied
 * into the returned struct while the transaction is still open, because the batch is gone after
 * it. GroupedAmount formats one amount for display.
 */
#include "cashier/hand_in_statement_service.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <map>

#include "cashier/hand_in_grids.h"
#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "core/db/transaction_guard.h"

namespace his::cashier {

HandInStatistics RunHandInStatistics(Database& db, const QDateTime& from, const QDateTime& to, qint64 cashier,
                                     const QString& branch) {
  HandInStatistics out;
  // The batch is scratch: read, then rolled back with the call.
  TransactionGuard tx(db);
  StoredProc p(db, QStringLiteral("SP_ZY_SFJKQR_TJ0000"));
  p.set(QStringLiteral("AS_KSRQ00"), from.toString(QStringLiteral("yyyyMMdd")))
      .set(QStringLiteral("AS_KSSJ00"), from.toString(QStringLiteral("HH:mm:ss")))
      .set(QStringLiteral("AS_JSRQ00"), to.toString(QStringLiteral("yyyyMMdd")))
      .set(QStringLiteral("AS_JSSJ00"), to.toString(QStringLiteral("HH:mm:ss")))
      .set(QStringLiteral("AS_SFY000"), QString::number(cashier))
      .set(QStringLiteral("AS_YYID00"), branch);
  p.exec();
  out.userMessage = p.userMessage();
  out.systemMessage = p.systemMessage();
  // On a refusal the caller gets the two messages only; period, columns and rows stay empty.
  if (!out.ok()) return out;
  out.period = p.text(QStringLiteral("AS_KSSJSJ"));
  const Binds batch{{QStringLiteral(":id"), p.get(QStringLiteral("AD_ID0000"))}};
  // Captions by the two-digit number as text, trimmed on both sides so that padding cannot spoil
  // the match below.
  std::map<QString, QString> titles;
  QSqlQuery t = db.select(QStringLiteral("select BH0000, GHKSMC from BM_GHKSTJ_KSDY00 where ID0000 = :id"), batch);
  while (t.next()) titles[t.value(0).toString().trimmed()] = t.value(1).toString().trimmed();
  t.finish();
  QSqlQuery q = db.select(QStringLiteral("select * from BM_GHKSTJ where ID0000 = :id order by GHKS80"), batch);
  const QSqlRecord r = q.record();
  // Columns are taken in the table's order, and one that fits no branch is left out. GHKS07 looks
  // up "07" and is shown only if the batch has a caption for it.
  for (int i = 0; i < r.count(); ++i) {
    const QString field = r.fieldName(i).toUpper();
    if (field == "GHRQ00") out.columns << StatisticsColumn{field, QStringLiteral("项目名称"), false};
    else if (field == "XMHJ00") out.columns << StatisticsColumn{field, QStringLiteral("合计"), true};
    else if (field == "DJH000") out.columns << StatisticsColumn{field, field, false};
    // A cashier column is GHKS and its two-digit number; the scratch table's
    // wider columns (GHKS100 on) would otherwise borrow a title by their
    // first two digits.
    else if (field.startsWith("GHKS") && field.size() == 6 && titles.count(field.mid(4, 2)))
      out.columns << StatisticsColumn{field, titles[field.mid(4, 2)], true};
  }
  out.rows = RowsByName(q);
  return out;
}

// 1234567.5 becomes "1,234,567.50", 0.5 becomes ".50", -0.5 becomes "-.50" and null an empty text.
// The sign is taken off first so that it is not counted as a digit when grouping.
QString GroupedAmount(const QVariant& value) {
  if (value.isNull()) return {};
  const QString plain = Money::fromVariant(value).toString(2);
  const bool negative = plain.startsWith('-');
  QString whole = plain.mid(negative ? 1 : 0).section('.', 0, 0);
  const QString cents = plain.section('.', 1, 1);
  if (whole == "0") whole.clear();
  // Commas go in from the right, so the positions still to come do not shift: "1234567" gets one
  // at 4, then one at 1. The bound i > 0 keeps "123" from becoming ",123".
  for (int i = int(whole.size()) - 3; i > 0; i -= 3) whole.insert(i, ',');
  return (negative ? "-" : "") + whole + "." + cents;
}

}  // namespace his::cashier
