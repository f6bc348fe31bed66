/*
 * Finds failed transfers to the invoicing system and repeats one of them. RetransferKPRow connects
 * first, notes the highest attempt id, then issues or voids again and commits, or rolls back on an
 * exception. Afterwards it looks for a newer attempt of the same settlement and state, and closes
 * the old row only if there is one. The caller gets the outcome, and connection and retry failures
 * have already been shown to the user.
 */
#include "printing/retransfer_service.h"

#include <QSqlQuery>

#include "cashier/hand_in_grids.h"
#include "core/messages/messages.h"

namespace his::printing {

namespace {

// The newest attempt row so far.
qint64 lastAttempt(Database& db) {
  // An empty table gives 0, so the first attempt ever recorded still counts as newer.
  return db.scalar(QStringLiteral("select coalesce(max(ZRKPID), 0) from ZY_ZRKPQK")).toLongLong();
}

// Attempts of the row's settlement and kind recorded after `since`.
qint64 attemptsSince(Database& db, const RetransferRow& row, qint64 since) {
  return db
      .scalar(QStringLiteral("select count(*) from ZY_ZRKPQK where ZRKPID > :lvZRKPID and JZDH00 = :lvJZDH00 "
                             "and PJZT00 = :lvPJZT00"),
              {{QStringLiteral(":lvZRKPID"), since},
               {QStringLiteral(":lvJZDH00"), row.settlement},
               {QStringLiteral(":lvPJZT00"), row.state}})
      .toLongLong();
}

}  // namespace

QList<QVariantMap> FailedKPTransfers(Database& db, const RetransferFilter& f) {
  // Date and time are compared as one joined text. This works because both parts have a fixed
  // width: "20300105" and "08:00:00" join to "2030010508:00:00", which sorts in time order. Both
  // ends of the period are included.
  QString sql = QStringLiteral(
      "select * from ZY_ZRKPQK where CGBZ00 = '0' and CZYXM0 = :lvCZYXM0 and ZRRQ00 >= :lvKSRQ and ZRRQ00 <= :lvJSRQ "
      "and ZRRQ00 || ZRSJ00 >= :lvKSSJ and ZRRQ00 || ZRSJ00 <= :lvJSSJ");
  Binds binds{{QStringLiteral(":lvCZYXM0"), f.operatorName.trimmed()},
              {QStringLiteral(":lvKSRQ"), f.from.toString(QStringLiteral("yyyyMMdd"))},
              {QStringLiteral(":lvJSRQ"), f.to.toString(QStringLiteral("yyyyMMdd"))},
              {QStringLiteral(":lvKSSJ"), f.from.toString(QStringLiteral("yyyyMMddHH:mm:ss"))},
              {QStringLiteral(":lvJSSJ"), f.to.toString(QStringLiteral("yyyyMMddHH:mm:ss"))}};
  // Any other state, such as the default -1, leaves issues and voids together.
  if (f.state == 0 || f.state == 1) {
    sql += QStringLiteral(" and PJZT00 = :lvPJZT00");
    binds.push_back({QStringLiteral(":lvPJZT00"), QString::number(f.state)});
  }
  return cashier::RowsByName(db.select(sql + QStringLiteral(" order by ZRKPID"), binds));
}

RetransferOutcome RetransferKPRow(Database& db, const KPSettings& s, const InvoicePrintSettings& print,
                                  const RetransferRow& row) {
  if (s.inUse() && ConnectKP(db, s) == 0) {
    ShowCaptionedBox(QStringLiteral("错误"), QStringLiteral("连接开票系统不成功,请检查系统！"), BoxError);
    return RetransferOutcome::NotConnected;
  }
  RetransferOutcome outcome = RetransferOutcome::Retried;
  // Must be read before the retry, or the retry's own attempt would not count as new.
  const qint64 since = lastAttempt(db);
  try {
    // Only a connected system gives a number to write back.
    const QString number = s.inUse() ? GetKPCurrentNumber(s.ZY_KP_ZYFPDYPLBH.trimmed()) : QString();
    if (row.state == QLatin1String("0")) {
      PrintJSFP(db, print, QStringLiteral("0"), QString(), QStringLiteral("0"), row.settlement, 0);
      // With no number to write back, the paper's PJXH00 stays as it is.
      if (!number.isEmpty()) {
        const QVariant paper = db.scalar(QStringLiteral("select PJH000 from ZY_JZB000 where JZDH00 = :lvJZDH00"),
                                         {{QStringLiteral(":lvJZDH00"), row.settlement}});
        db.exec(QStringLiteral("update ZY_PJSYQK set PJXH00 = :lvPJXH00 where PJH000 = :lvPJH000"),
                {{QStringLiteral(":lvPJXH00"), number}, {QStringLiteral(":lvPJH000"), paper}});
      }
    } else {
      VoidKPInvoice(db, s, s.ZY_KP_ZYFPDYPLBH, row.number, row.settlement);
    }
    db.commit();
  } catch (const std::exception&) {
    // The transaction may already have ended inside the calls above, so it is checked first.
    if (db.inTransaction()) db.rollback();
    ShowCaptionedBox(QStringLiteral("错误"), QStringLiteral("转入异常错误,请检查设置！"), BoxError);
    outcome = RetransferOutcome::Failed;
  }
  // Runs after success and failure alike, and sees only what survived a rollback. With since =
  // 120, a new row 121 for the same settlement and state sets the old row to "2", which takes it
  // off the list; without such a row the old one stays listed for another try.
  if (attemptsSince(db, row, since) > 0) {
    db.exec(QStringLiteral("update ZY_ZRKPQK set CGBZ00 = '2' where ZRKPID = :lvZRKPID"),
            {{QStringLiteral(":lvZRKPID"), row.id}});
    db.commit();
  }
  return outcome;
}

}  // namespace his::printing
