/*
 * Reads, checks, saves and copies the daily hand-in times kept in XT_MRJKSJ, where a row belongs
 * to a weekday, a side and a branch. Time text passes through one normalising function on its way
 * into an update and again when a stored time is looked up, so both use the same idea of a valid
 * time. Branch '0' holds the general rows: it is the preferred source for a copy and the fallback
 * for a lookup. Nothing here commits; the caller has to.
 */
#include "cashier/cut_off_times_service.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <stdexcept>

namespace his::cashier {

namespace {
const QString kNoBranchName = QStringLiteral("无");
}

QList<BranchChoice> LoadBranchChoices(Database& db) {
  // The entry for branch '0' is put in by hand and stays at index 0, which the form relies on to
  // tell it from a real branch.
  QList<BranchChoice> out{{kNoBranchName, kNoBranchId}};
  QSqlQuery q = db.select(QStringLiteral("select YYJC00, YYID00 from XT_YYXX00 order by YYID00"));
  while (q.next()) out.append({q.value(0).toString().trimmed(), q.value(1).toString().trimmed()});
  return out;
}

QString CutOffSide(const QString& systemCode) {
  return systemCode == QLatin1String("5") ? QStringLiteral("1") : QStringLiteral("0");
}

QList<CutOffRow> LoadCutOffTimes(Database& db, const QString& side, const QString& branchId) {
  QSqlQuery q = db.select(QStringLiteral("select a.XQXH00, a.XQMC00, a.MRJKSJ, a.YYID00, "
                                         "(select YYJC00 from XT_YYXX00 where YYID00 = a.YYID00) as YYJC00 "
                                         "from XT_MRJKSJ a where a.MZZYBZ = :side and a.YYID00 = :branch "
                                         "order by a.XQXH00"),
                          {{QStringLiteral(":side"), side}, {QStringLiteral(":branch"), branchId}});
  QList<CutOffRow> rows;
  while (q.next()) {
    CutOffRow r;
    r.weekday = q.value(0).toInt();
    r.weekdayName = q.value(1).toString().trimmed();
    r.time = q.value(2).toString().trimmed();
    r.branchId = q.value(3).toString().trimmed();
    // Branch '0' gets its fixed name here instead of the one from the subselect. The id is trimmed
    // first, so padding from the database does not spoil the comparison.
    r.branchName = r.branchId == kNoBranchId ? kNoBranchName : q.value(4).toString().trimmed();
    rows.append(r);
  }
  return rows;
}

std::optional<QString> NormalizedTimeText(const QString& text) {
  // Checks only the shape, one or two digits in each of three parts. The range is left to QTime:
  // "5:0:0" becomes "05:00:00", while "24:00:00" fits the pattern and is refused by isValid().
  static const QRegularExpression re(QStringLiteral("^(\\d{1,2}):(\\d{1,2}):(\\d{1,2})$"));
  const QRegularExpressionMatch m = re.match(text.trimmed());
  if (!m.hasMatch()) return std::nullopt;
  const QTime t(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
  if (!t.isValid()) return std::nullopt;
  return t.toString(QStringLiteral("HH:mm:ss"));
}

bool IsValidTimeText(const QString& text) { return NormalizedTimeText(text).has_value(); }

int FirstInvalidTime(const QList<CutOffRow>& rows) {
  for (int i = 0; i < rows.size(); ++i)
    if (!IsValidTimeText(rows.at(i).time)) return i;
  return -1;
}

void SaveCutOffTimes(Database& db, const QString& side, const QList<CutOffRow>& rows) {
  // All rows are checked before the first update, so a bad time in the last row cannot leave the
  // earlier ones written. It also guarantees that the normalised text dereferenced below exists.
  if (FirstInvalidTime(rows) >= 0) throw std::invalid_argument("cut-off time is no time of day");
  // These are updates only: a weekday without a stored row is not created.
  for (const CutOffRow& r : rows)
    db.exec(QStringLiteral("update XT_MRJKSJ set MRJKSJ = :t "
                           "where MZZYBZ = :side and XQXH00 = :day and YYID00 = :branch"),
            {{QStringLiteral(":t"), *NormalizedTimeText(r.time)},
             {QStringLiteral(":side"), side},
             {QStringLiteral(":day"), r.weekday},
             {QStringLiteral(":branch"), r.branchId}});
}

std::optional<int> CopyCutOffTimes(Database& db, const QString& branchId) {
  QString source;
  // Branch '0' wins whenever it has a row. Otherwise, with rows for branches 1 and 3 and a target
  // of 2, the source is 1.
  if (db.scalar(QStringLiteral("select count(*) from XT_MRJKSJ where YYID00 = :b"),
                {{QStringLiteral(":b"), kNoBranchId}})
          .toInt() > 0)
    source = kNoBranchId;
  else
    source = db.scalar(QStringLiteral("select min(YYID00) from XT_MRJKSJ where YYID00 <> :b"),
                       {{QStringLiteral(":b"), branchId}})
                 .toString();
  // min() over no rows is null and reads as an empty string. The source equals the target when
  // branch '0' itself is the target and already has rows.
  if (source.isEmpty() || source == branchId) return std::nullopt;
  // Counted before and after, the difference being the rows inserted: a source of 14 rows and a
  // branch already holding 7 of them gives 14 - 7 = 7.
  const int before = db.scalar(QStringLiteral("select count(*) from XT_MRJKSJ where YYID00 = :b"),
                               {{QStringLiteral(":b"), branchId}})
                         .toInt();
  // The branch id is bound under two names because it appears at two places in the statement. The
  // "not exists" test compares weekday and side, so repeating the copy adds nothing.
  db.exec(QStringLiteral("insert into XT_MRJKSJ (XQXH00, XQMC00, MZZYBZ, MRJKSJ, YYID00) "
                         "select s.XQXH00, s.XQMC00, s.MZZYBZ, s.MRJKSJ, :target from XT_MRJKSJ s "
                         "where s.YYID00 = :source and not exists (select 1 from XT_MRJKSJ t "
                         "where t.YYID00 = :target2 and t.XQXH00 = s.XQXH00 and t.MZZYBZ = s.MZZYBZ)"),
          {{QStringLiteral(":target"), branchId},
           {QStringLiteral(":source"), source},
           {QStringLiteral(":target2"), branchId}});
  return db.scalar(QStringLiteral("select count(*) from XT_MRJKSJ where YYID00 = :b"),
                   {{QStringLiteral(":b"), branchId}})
             .toInt() -
         before;
}

std::optional<QTime> DailyHandInTime(Database& db, const QDate& date, const QString& branchId) {
  if (!date.isValid()) return std::nullopt;
  // The search order is the branch, then '0'. For branch '0' itself the list has one entry, which
  // avoids asking twice.
  QStringList branches{branchId.trimmed()};
  if (branches.first() != kNoBranchId) branches << kNoBranchId;
  for (const QString& b : branches) {
    // Qt numbers Monday 1 to Sunday 7, the same numbering as XQXH00. The side is fixed to '1' here
    // and does not depend on the session.
    QSqlQuery q = db.select(QStringLiteral("select MRJKSJ from XT_MRJKSJ "
                                           "where XQXH00 = :day and MZZYBZ = '1' and YYID00 = :b"),
                            {{QStringLiteral(":day"), date.dayOfWeek()}, {QStringLiteral(":b"), b}});
    if (!q.next()) continue;
    const auto text = NormalizedTimeText(q.value(0).toString());
    // Only a missing row leads on to branch '0'. A row whose text is no time ends the search
    // without a result.
    if (!text) return std::nullopt;
    return QTime::fromString(*text, QStringLiteral("HH:mm:ss"));
  }
  return std::nullopt;
}

}  // namespace his::cashier
