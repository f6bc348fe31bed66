/*
 * Confirms hand-ins, sets their paid-in amount, and reads the lists and accounting lines from
 * which a hand-in is picked. Both writes share one helper that runs the stored procedure in a
 * transaction and hands back its messages with the hand-in number. The reads are plain selects on
 * the session passed in and keep no state between calls. Windows are compared as text, since the
 * date and time columns joined together sort in time order.
 */
#include "cashier/hand_in_confirmation_service.h"

#include <QSqlQuery>

#include "cashier/cut_off_times_service.h"
#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "core/db/transaction_guard.h"
#include "core/rights/rights.h"

namespace his::cashier {

namespace {

// The procedure is told not to commit (AS_COMMIT "N"), so the transaction ends here: commit when
// the result is ok, rollback otherwise. `operation` selects the action, "1" to confirm and "2" to
// set the amount.
HandInResult edit(Database& db, const QString& handIn, int operatorId, const QString& amount, const char* operation) {
  TransactionGuard tx(db);
  StoredProc p(db, QStringLiteral("SP_ZY_BRJKQR_EDIT00"));
  p.set(QStringLiteral("AD_JKDH00"), handIn)
      .set(QStringLiteral("AD_JRJE00"), amount)
      .set(QStringLiteral("AD_CZY000"), operatorId)
      .set(QStringLiteral("AD_CZBZ00"), QString::fromLatin1(operation))
      .set(QStringLiteral("AS_COMMIT"), QStringLiteral("N"));
  p.exec();
  HandInResult r{p.userMessage(), p.systemMessage(), handIn};
  if (r.ok())
    tx.commit();
  else
    tx.rollback();
  return r;
}

}  // namespace

// Operation "1" has no amount of its own to give, so "0" fills the parameter.
HandInResult ConfirmHandIn(Database& db, const QString& handIn, int operatorId) {
  return edit(db, handIn, operatorId, QStringLiteral("0"), "1");
}

HandInResult SetPaidInAmount(Database& db, const QString& handIn, int operatorId, const QString& amount) {
  return edit(db, handIn, operatorId, amount, "2");
}

// `dateTime` must be the date directly followed by the time, with no blank, because it is compared
// as text with JKRQ00 || JKSJ00.
QStringList HandInsAwaitingConfirmation(Database& db, const QString& cashierName, const QString& date,
                                        const QString& dateTime) {
  QSqlQuery q = db.select(QStringLiteral("select distinct JKDH00 from vw_zy_brjkqr where JKRQ00 || JKSJ00 <= :dt "
                                         "and JKRQ00 <= :d and SFYXM0 = :name order by JKDH00"),
                          {{QStringLiteral(":dt"), dateTime}, {QStringLiteral(":d"), date}, {QStringLiteral(":name"), cashierName}});
  QStringList out;
  while (q.next()) out << q.value(0).toString();
  return out;
}

bool OwnHandInsOnly(Database& db, const QString& systemCode, int operatorId) {
  // Without the module right the list is not restricted, and the employee table is not read.
  if (!HoldsModuleRight(db, systemCode, operatorId, QStringLiteral("5JKQR0"))) return false;
  // The name is not used; what counts is whether the query gave a value at all.
  return db.scalar(QStringLiteral("select ZWXM00 from BM_YGBM00 where YGBH00 = :op and YGXZ00 not like '%5%'"),
                   {{QStringLiteral(":op"), operatorId}})
      .isValid();
}

ConfirmationPeriod DefaultConfirmationPeriod(Database& db, const QDate& today, const QString& branchId) {
  if (db.scalar(QStringLiteral("select count(*) from XT_MRJKSJ where MZZYBZ = '1'")).toInt() < 1)
    return {QDateTime(today, QTime(0, 0, 0)), QDateTime(today, QTime(23, 59, 59))};
  // The window ends with the day, not at its cut-off time: a hand-in made
  // after the cut-off (an evening's) is one of the day's to confirm.
  const QDate yesterday = today.addDays(-1);
  // With a cut-off of 17:30:00 yesterday the window starts at 17:30:01, so a hand-in made exactly
  // at the cut-off stays out.
  const std::optional<QTime> from = DailyHandInTime(db, yesterday, branchId);
  return {QDateTime(yesterday, from ? from->addSecs(1) : QTime(0, 0, 0)), QDateTime(today, QTime(23, 59, 59))};
}

QList<HandInListRow> LoadHandInsAwaitingConfirmation(Database& db, const QDateTime& from, const QDateTime& to,
                                                     const QString& ownName, const QString& branch) {
  // The bare date bounds follow from the joined ones and must change with them: a start of
  // 20240304 17:30:01 gives :f "2024030417:30:01" and :fd "20240304".
  QString sql = QStringLiteral("select JKDH00, SFYXM0, JKRQ00, JKSJ00 from vw_zy_brjkqr where JKRQ00 || JKSJ00 >= :f "
                               "and JKRQ00 || JKSJ00 <= :t and JKRQ00 >= :fd and JKRQ00 <= :td");
  Binds binds{{QStringLiteral(":f"), from.toString(QStringLiteral("yyyyMMddHH:mm:ss"))},
              {QStringLiteral(":t"), to.toString(QStringLiteral("yyyyMMddHH:mm:ss"))},
              {QStringLiteral(":fd"), from.toString(QStringLiteral("yyyyMMdd"))},
              {QStringLiteral(":td"), to.toString(QStringLiteral("yyyyMMdd"))}};
  // Each optional condition is added together with its bind, so that placeholders and values stay
  // matched.
  if (!ownName.isEmpty()) {
    sql += QStringLiteral(" and SFYXM0 = :name");
    binds.emplace_back(QStringLiteral(":name"), ownName);
  }
  if (!branch.trimmed().isEmpty() && branch.trimmed() != "0") {
    sql += QStringLiteral(" and YYID00 = :branch");
    binds.emplace_back(QStringLiteral(":branch"), branch.trimmed());
  }
  QSqlQuery q = db.select(sql + QStringLiteral(" order by JKDH00"), binds);
  QList<HandInListRow> out;
  while (q.next())
    out << HandInListRow{q.value(0).toString(), q.value(1).toString().trimmed(), q.value(2).toString(),
                         q.value(3).toString()};
  return out;
}

// A number that does not parse becomes 0 here and is looked up as such; nothing is thrown for it.
QList<AccountingLine> LoadAccountingLines(Database& db, const QString& handIn) {
  QSqlQuery q = db.select(QStringLiteral("select XMMC00, XMJE00 from BM_JKKJMX where XMBH00 <> '81' and JKDH00 = :jk "
                                         "order by XMXH00"),
                          {{QStringLiteral(":jk"), handIn.toLongLong()}});
  QList<AccountingLine> out;
  while (q.next()) out << AccountingLine{q.value(0).toString().trimmed(), Money::fromVariant(q.value(1)).toString()};
  return out;
}

QString PaidInAmount(Database& db, const QString& handIn) {
  const QVariant v = db.scalar(QStringLiteral("select XMJE00 from BM_JKKJMX where XMBH00 = '80' and JKDH00 = :jk "
                                              "order by XMXH00"),
                               {{QStringLiteral(":jk"), handIn.toLongLong()}});
  // An absent or null amount gives an empty string, which keeps it apart from a real "0.00".
  return v.isNull() ? QString() : Money::fromVariant(v).toString();
}

}  // namespace his::cashier
