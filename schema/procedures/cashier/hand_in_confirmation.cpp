/*
 * Lets the finance office confirm a hand-in or record the amount paid in for it, through one
 * procedure with two operations. The checks run from cheap to costly: operation, right, amount,
 * then the locked BM_JKB000 row. Both operations need a hand-in that is not yet confirmed, so the
 * amount has to be set before the confirmation, after which it is fixed. Refusals go through
 * c.fail and return before the first write.
 */
#include "schema/procedures/cashier/hand_in_confirmation.h"

#include <QDateTime>
#include <QSqlQuery>

#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "core/rights/rights.h"

namespace his::schema::procedures {

namespace {

const QString kProc = QStringLiteral("SP_ZY_BRJKQR_EDIT00");

// The right hangs on a module number that is looked up by its internal name. If no such module is
// set up, the lookup gives an empty text and everybody is refused.
bool holdsConfirmationRight(Database& db, int operatorId) {
  const QString module = db.scalar(QStringLiteral("select MKDM00 from XT_XTMK00 where XTDM00 = '5' "
                                                  "and MKNBMC = 'Action_FY_JkQR'"))
                             .toString()
                             .trimmed();
  return !module.isEmpty() && HoldsModuleRight(db, QStringLiteral("5"), operatorId, module);
}

void confirmHandIn(ProcCall& c) {
  Database& db = c.db();
  const qint64 handIn = c.integer("AD_JKDH00");
  const int operatorId = int(c.integer("AD_CZY000"));
  const QString operation = c.text("AD_CZBZ00");
  if (operation != "1" && operation != "2") {
    c.fail(QStringLiteral("操作标志[%1]不正确!").arg(operation), kProc + QStringLiteral(": AD_CZBZ00"));
    return;
  }
  if (!holdsConfirmationRight(db, operatorId)) {
    c.fail(QStringLiteral("您没有收费员缴款确认的权限!"), kProc + QStringLiteral(": operator %1").arg(operatorId));
    return;
  }
  // Parsed for both operations, so a confirmation with a malformed amount is refused too, although
  // it does not store it. An empty amount counts as 0, and operation "2" then writes a line of 0.
  const std::optional<Money> amount = Money::parse(c.text("AD_JRJE00").isEmpty() ? QStringLiteral("0")
                                                                                  : c.text("AD_JRJE00"));
  if (!amount) {
    c.fail(QStringLiteral("今日上缴金额[%1]不是数字!").arg(c.rawText("AD_JRJE00")), kProc + QStringLiteral(": AD_JRJE00"));
    return;
  }
  // The hand-in's row is locked so that a cancel or a second confirmation waits.
  QSqlQuery q = db.select(QStringLiteral("select COALESCE(JKQRBZ, '0') from BM_JKB000 where JKDH00 = :jk "
                                         "and MZBZ00 = 1 for update"),
                          {{QStringLiteral(":jk"), handIn}});
  // Registration writes MZBZ00 as 1; a row with another value is treated like a missing one.
  if (!q.next()) {
    c.fail(QStringLiteral("缴款单[%1]不存在或已作废!").arg(handIn), kProc + QStringLiteral(": no hand-in"));
    return;
  }
  const bool confirmed = q.value(0).toString().trimmed() == "1";
  q.finish();
  if (confirmed) {
    c.fail(QStringLiteral("缴款单[%1]已确认!").arg(handIn), kProc + QStringLiteral(": confirmed"));
    return;
  }
  if (operation == "1") {
    // Date and time come from one reading of the clock, so they still belong together when the
    // call runs across midnight.
    const QDateTime now = db.serverNow();
    db.exec(QStringLiteral("update BM_JKB000 set JKQRBZ = '1', JKQRRQ = :d, JKQRSJ = :t, JKQRRY = :op "
                           "where JKDH00 = :jk"),
            {{QStringLiteral(":d"), now.toString(QStringLiteral("yyyyMMdd"))},
             {QStringLiteral(":t"), now.toString(QStringLiteral("HH:mm:ss"))},
             {QStringLiteral(":op"), operatorId},
             {QStringLiteral(":jk"), handIn}});
    return;
  }
  db.exec(QStringLiteral("delete from BM_JKKJMX where JKDH00 = :jk and XMBH00 = '80'"), {{QStringLiteral(":jk"), handIn}});
  db.exec(QStringLiteral("insert into BM_JKKJMX (JKDH00, XMXH00, XMBH00, XMMC00, XMJE00, BZ0000) "
                         "values (:jk, 80, '80', '今日上缴金额', :a, '0')"),
          {{QStringLiteral(":jk"), handIn}, {QStringLiteral(":a"), amount->toVariant()}});
}

}  // namespace

void registerHandInConfirmation() {
  ProcInfo info;
  info.name = kProc;
  info.body = confirmHandIn;
  info.takesCommitFlag = true;
  procs::registerProcedure(info);
}

}  // namespace his::schema::procedures
