#include "cashier/hand_in_confirmation_service.h"

#include <QSqlQuery>

#include "core/db/stored_proc.h"
#include "core/db/transaction_guard.h"

namespace his::cashier {

namespace {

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

HandInResult ConfirmHandIn(Database& db, const QString& handIn, int operatorId) {
  return edit(db, handIn, operatorId, QStringLiteral("0"), "1");
}

HandInResult SetPaidInAmount(Database& db, const QString& handIn, int operatorId, const QString& amount) {
  return edit(db, handIn, operatorId, amount, "2");
}

QStringList HandInsAwaitingConfirmation(Database& db, const QString& cashierName, const QString& date,
                                        const QString& dateTime) {
  QSqlQuery q = db.select(QStringLiteral("select distinct JKDH00 from vw_zy_brjkqr where JKRQ00 || JKSJ00 <= :dt "
                                         "and JKRQ00 <= :d and SFYXM0 = :name order by JKDH00"),
                          {{QStringLiteral(":dt"), dateTime}, {QStringLiteral(":d"), date}, {QStringLiteral(":name"), cashierName}});
  QStringList out;
  while (q.next()) out << q.value(0).toString();
  return out;
}

}  // namespace his::cashier
