/*
 * Pivots the accounting lines of inpatient hand-ins into a table with one row per line code and
 * one column per cashier. Three procedures share one writer: each checks its window, fills a
 * CrossRequest with its own filters and passes it to writeCrossTable. The writer gathers
 * everything in memory first, because columns can be numbered only when the cashiers in the result
 * are known. It returns the batch number, or 0 when it has already failed the call, and then the
 * procedures stop without setting their outputs.
 */
#include "schema/procedures/cashier/hand_in_statistics.h"

#include <QDateTime>
#include <QSqlQuery>
#include <map>
#include <optional>
#include <vector>

#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "schema/procedures/cashier/hand_in_day_report.h"

namespace his::schema::procedures {

namespace {

constexpr int kMaxColumns = 79;  // GHKS80 keeps the row order
// Goes into GHRQ00, where the other rows carry the line's name; the totals row has code 0.
const QString kTotalRow = QStringLiteral("999999");

// The defaults ask for every cashier by cut-off date, with no totals row and no notes.
struct CrossRequest {
  QString procedure;
  QString from, fromTime, to, toTime;
  bool byConfirmation = false;
  std::vector<qint64> cashiers;  // empty: every cashier
  QString branch;
  bool onlyWithAmounts = false;
  bool totalRow = false;
  bool notes = false;  // BEIZHU: the lines' receipt ranges (one cashier)
};

// Writes the batch; 0 (the call failed) when there are too many cashiers.
qint64 writeCrossTable(ProcCall& c, const CrossRequest& r) {
  Database& db = c.db();
  const QString day = r.byConfirmation ? QStringLiteral("J.JKQRRQ") : QStringLiteral("J.JKRQ00");
  const QString time = r.byConfirmation ? QStringLiteral("J.JKQRSJ") : QStringLiteral("J.JKSJ00");
  // Only the fixed column names chosen above are spliced in; the values are bound. When counting
  // by confirmation, a hand-in whose confirmation date and time are still empty fails the lower
  // bound and stays out.
  QString where = QStringLiteral(" where J.MZBZ00 = 1 and %1 || %2 >= :f and %1 || %2 <= :t").arg(day, time);
  Binds binds{{QStringLiteral(":f"), r.from + r.fromTime}, {QStringLiteral(":t"), r.to + r.toTime}};
  // Each id gets its own placeholder. An empty list must add no condition, as it stands for every
  // cashier.
  if (!r.cashiers.empty()) {
    QStringList marks;
    for (size_t i = 0; i < r.cashiers.size(); ++i) {
      marks << QStringLiteral(":c%1").arg(i);
      binds.emplace_back(marks.back(), r.cashiers[i]);
    }
    where += QStringLiteral(" and J.SFY000 in (%1)").arg(marks.join(QStringLiteral(", ")));
  }
  // The branch is found through the employee's department as recorded when the report runs, not
  // through anything kept on the hand-in.
  if (!r.branch.isEmpty() && r.branch != QLatin1String("0")) {
    where += QStringLiteral(" and J.SFY000 in (select YGBH00 from BM_YGBM00 where BMBH00 in "
                            "(select BMBH00 from BM_BMBM00 where YYID00 = :b))");
    binds.emplace_back(QStringLiteral(":b"), r.branch);
  }
  struct Row {
    QString name;
    int order = 0;
    std::map<qint64, Money> amounts;  // by cashier
    QStringList notes;
  };
  std::map<QString, Row> rows;
  std::map<qint64, QString> names;
  std::map<qint64, bool> hasAmount;
  QSqlQuery q = db.select(QStringLiteral("select K.XMBH00, K.XMMC00, K.XMXH00, J.SFY000, J.SFYXM0, K.XMJE00, K.BEIZHU "
                                         "from BM_JKB000 J join BM_JKKJMX K on K.JKDH00 = J.JKDH00") +
                              where + QStringLiteral(" and K.BZ0000 = '1' order by J.JKDH00, K.XMXH00"),
                          binds);
  while (q.next()) {
    Row& row = rows[q.value(0).toString().trimmed()];
    row.name = q.value(1).toString().trimmed();
    // 0 means no order seen yet; after that the smallest wins, so 5 followed by 3 gives 3.
    row.order = row.order == 0 ? q.value(2).toInt() : std::min(row.order, q.value(2).toInt());
    const qint64 cashier = q.value(3).toLongLong();
    // emplace keeps the first name met, so a cashier whose name differs between hand-ins is shown
    // under the one on the first hand-in in JKDH00 order.
    names.emplace(cashier, q.value(4).toString().trimmed());
    const Money amount = Money::fromVariant(q.value(5));
    row.amounts[cashier] += amount;
    // Tested line by line before adding up, so a cashier with +50 and -50 on a line still counts
    // as having amounts.
    hasAmount[cashier] = hasAmount[cashier] || !amount.isZero();
    const QString note = q.value(6).toString().trimmed();
    if (r.notes && !note.isEmpty() && !row.notes.contains(note)) row.notes << note;
  }
  q.finish();
  // Columns are numbered from 1 without gaps, in ascending id order: ids 7, 12 and 30 get 1, 2 and
  // 3, and if 12 is left out for having no amounts, 30 gets 2.
  std::map<qint64, int> columnOf;
  for (const auto& [id, name] : names)
    if (!r.onlyWithAmounts || hasAmount[id]) columnOf.emplace(id, int(columnOf.size()) + 1);
  // Checked before the batch number is drawn and before the first insert, so a refusal leaves no
  // rows behind.
  if (columnOf.size() > size_t(kMaxColumns)) {
    c.fail(QStringLiteral("统计的收费员超过%1个,请缩小统计范围!").arg(kMaxColumns), r.procedure + QStringLiteral(": columns"));
    return 0;
  }
  const qint64 batch = db.nextVal(QStringLiteral("SQ_BM_GHKSTJ_ID0000"));
  // One heading row per column links it to its cashier: column 3 is stored as "03" and "3" beside
  // the name.
  for (const auto& [id, column] : columnOf)
    db.exec(QStringLiteral("insert into BM_GHKSTJ_KSDY00 (ID0000, BH0000, GHKSBH, GHKSMC) values (:id, :bh, :n, :mc)"),
            {{QStringLiteral(":id"), batch},
             {QStringLiteral(":bh"), QString::number(column).rightJustified(2, '0')},
             {QStringLiteral(":n"), QString::number(column)},
             {QStringLiteral(":mc"), names[id]}});
  // Columns, placeholders and values must grow in step. A cashier without an amount entry for the
  // line is left out of the insert, and the row total adds up just the amounts passed in.
  auto insert = [&](const QString& code, const QString& name, int order, const std::map<int, Money>& amounts,
                    const QString& note) {
    QStringList columns{QStringLiteral("ID0000"), QStringLiteral("DJH000"), QStringLiteral("DYID00"),
                        QStringLiteral("GHRQ00"), QStringLiteral("XMHJ00"), QStringLiteral("GHKS80"),
                        QStringLiteral("BEIZHU")};
    QStringList marks{QStringLiteral(":id"), QStringLiteral(":code"), QStringLiteral(":code"), QStringLiteral(":name"),
                      QStringLiteral(":total"), QStringLiteral(":order"), QStringLiteral(":note")};
    Money total;
    for (const auto& [column, amount] : amounts) total += amount;
    Binds values{{QStringLiteral(":id"), batch},         {QStringLiteral(":code"), code.toLongLong()},
                 {QStringLiteral(":name"), name},        {QStringLiteral(":total"), total.toVariant()},
                 {QStringLiteral(":order"), order},      {QStringLiteral(":note"), note}};
    for (const auto& [column, amount] : amounts) {
      // Column names come from our own numbering, never from outside.
      columns << QStringLiteral("GHKS%1").arg(column, 2, 10, QLatin1Char('0'));
      marks << QStringLiteral(":c%1").arg(column);
      values.emplace_back(QStringLiteral(":c%1").arg(column), amount.toVariant());
    }
    db.exec(QStringLiteral("insert into BM_GHKSTJ (%1) values (%2)").arg(columns.join(", "), marks.join(", ")), values);
  };
  std::map<int, Money> sums;
  // The map runs in text order of the codes; the display order travels in GHKS80 instead.
  for (const auto& [code, row] : rows) {
    std::map<int, Money> amounts;
    // Cashiers without a column are skipped. They had only zero amounts, so neither the row totals
    // nor the sums lose anything.
    for (const auto& [cashier, amount] : row.amounts)
      if (const auto col = columnOf.find(cashier); col != columnOf.end()) {
        amounts[col->second] += amount;
        sums[col->second] += amount;
      }
    insert(code, row.name, row.order, amounts, row.notes.join(QStringLiteral(";")));
  }
  // Order 9999 places the totals after lines with a smaller order. With no hand-ins found, this
  // row is still written, with a total of zero.
  if (r.totalRow) insert(QStringLiteral("0"), kTotalRow, 9999, sums, QString());
  return batch;
}

CrossRequest periodOf(ProcCall& c, const QString& procedure) {
  CrossRequest r;
  r.procedure = procedure;
  r.from = c.text(QStringLiteral("AS_KSRQ00"));
  r.fromTime = c.text(QStringLiteral("AS_KSSJ00"));
  r.to = c.text(QStringLiteral("AS_JSRQ00"));
  r.toTime = c.text(QStringLiteral("AS_JSSJ00"));
  r.branch = c.text(QStringLiteral("AS_YYID00"));
  return r;
}

// Turns "20240131" and "08:00:00" into "2024-01-31 08:00:00". It relies on the window check done
// earlier, because an unreadable date would come out empty.
QString shownPeriod(const CrossRequest& r) {
  const auto shown = [](const QString& d, const QString& t) {
    return QDate::fromString(d, QStringLiteral("yyyyMMdd")).toString(QStringLiteral("yyyy-MM-dd")) + " " + t;
  };
  return shown(r.from, r.fromTime) + QStringLiteral(" 至 ") + shown(r.to, r.toTime);
}

void handInStatistics(ProcCall& c) {
  const QString proc = QStringLiteral("SP_ZY_SFJKQR_TJ0000");
  if (!CheckReportWindow(c, proc)) return;
  CrossRequest r = periodOf(c, proc);
  // An id of 0 leaves the list empty, which selects every cashier.
  if (const qint64 cashier = c.text(QStringLiteral("AS_SFY000")).toLongLong(); cashier != 0) r.cashiers = {cashier};
  const qint64 batch = writeCrossTable(c, r);
  if (batch == 0) return;
  c.set(QStringLiteral("AD_ID0000"), batch);
  c.set(QStringLiteral("AS_KSSJSJ"), shownPeriod(r));
}

// "-1,12,15": the ids after the leading -1; nullopt for anything else.
std::optional<std::vector<qint64>> chosenCashiers(const QString& text) {
  const QStringList parts = text.trimmed().split(QLatin1Char(','));
  // The marker must be there even when no one is chosen: "-1" alone gives an empty list, hence
  // every cashier, while empty text is refused.
  if (parts.isEmpty() || parts.front().trimmed() != QLatin1String("-1")) return std::nullopt;
  std::vector<qint64> ids;
  for (qsizetype i = 1; i < parts.size(); ++i) {
    bool ok = false;
    const qint64 id = parts[i].trimmed().toLongLong(&ok);
    // One bad part rejects the whole choice, so "-1,12,x" and "-1,12," both fail instead of
    // reporting on fewer cashiers than were asked for.
    if (!ok) return std::nullopt;
    ids.push_back(id);
  }
  return ids;
}

void accountingFormat(ProcCall& c) {
  const QString proc = QStringLiteral("SP_ZY_SFYJK0_TJ0000");
  if (!CheckReportWindow(c, proc)) return;
  CrossRequest r = periodOf(c, proc);
  r.byConfirmation = c.text(QStringLiteral("AS_TJLB00")) == QLatin1String("1");
  // A caller that doesn't pass the parameter gets every cashier; one that passes it empty is
  // refused below.
  const QString chosen = c.has(QStringLiteral("AS_SFYXZ0")) ? c.text(QStringLiteral("AS_SFYXZ0")) : QStringLiteral("-1");
  const auto ids = chosenCashiers(chosen);
  if (!ids) {
    c.fail(QStringLiteral("收费员选择不正确!"), proc + QStringLiteral(": AS_SFYXZ0 ") + chosen);
    return;
  }
  r.cashiers = *ids;
  const qint64 batch = writeCrossTable(c, r);
  if (batch == 0) return;
  c.set(QStringLiteral("AD_ID0000"), batch);
  c.set(QStringLiteral("AS_KSSJSJ"), shownPeriod(r));
}

void cashIncomeSheet(ProcCall& c) {
  const QString proc = QStringLiteral("SP_ZY_JKKJXX_TJ0000");
  if (!CheckReportWindow(c, proc)) return;
  CrossRequest r = periodOf(c, proc);
  const QString key = c.text(QStringLiteral("AS_SFY000"));
  // Any text other than this literal, which means all cashiers, must be the key of an employee.
  // Notes are switched on only for a single cashier, since a row has one BEIZHU for all its
  // columns.
  if (key != QStringLiteral("所有收费员")) {
    const auto id = EmployeeOfKey(c.db(), key);
    if (!id) {
      c.fail(QStringLiteral("收费员[%1]不存在!").arg(key), proc + QStringLiteral(": no employee key"));
      return;
    }
    r.cashiers = {*id};
    r.notes = true;
  }
  // "1" hides cashiers whose lines are all zero; any other value keeps them as columns.
  r.onlyWithAmounts = c.text(QStringLiteral("AS_TJFS00")) == QLatin1String("1");
  r.totalRow = true;
  const qint64 batch = writeCrossTable(c, r);
  if (batch == 0) return;
  c.set(QStringLiteral("AD_ID0000"), batch);
}

}  // namespace

void registerHandInStatistics() {
  procs::registerProcedure({QStringLiteral("SP_ZY_SFJKQR_TJ0000"), handInStatistics});
  procs::registerProcedure({QStringLiteral("SP_ZY_SFYJK0_TJ0000"), accountingFormat});
  procs::registerProcedure({QStringLiteral("SP_ZY_JKKJXX_TJ0000"), cashIncomeSheet});
}

}  // namespace his::schema::procedures
