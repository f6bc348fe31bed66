/*
 * Finds papers by kind name, serial and owner, and exchanges the serials of two of them. What
 * FindPaperToSwap returns is only an expectation by the time the cashier has answered, so
 * SwapSerials reads both rows again under lock and compares them with it before writing. Each
 * refusal returns before the commit.
 */
#include "cashier/receipt_swap_service.h"

#include <QSqlQuery>

#include "core/db/transaction_guard.h"

namespace his::cashier {

PaperToSwap FindPaperToSwap(Database& db, const QString& kindName, const QString& serial, int operatorId,
                            const QString& which) {
  PaperToSwap out;
  out.serial = serial;
  QSqlQuery q = db.select(QStringLiteral("select PJH000, XM0000, CZYXM0, CZY000, JKDID0 from ZY_PJSYQK where "
                                         "PLMC00 = :kind and PJXH00 = :x and CZY000 = :op and SFDY00 = 'Y'"),
                          {{":kind", kindName.trimmed()}, {":x", serial}, {":op", operatorId}});
  int found = 0;
  while (q.next()) {
    // A second row is enough to know the serial is ambiguous, so the rest is not read.
    if (++found > 1) break;
    out.paper = q.value(0).toLongLong();
    out.patient = q.value(1).toString().trimmed();
    out.owner = q.value(2).toString().trimmed() + QStringLiteral("(") + q.value(3).toString().trimmed() +
                QStringLiteral(")");
    out.handIn = q.value(4).toLongLong();
  }
  q.finish();
  // Drops the first row's key and patient when there were duplicates, so they cannot pass for a
  // found paper. The other fields may keep that row's values: test refusal first.
  if (found != 1) {
    out.paper = 0;
    out.patient.clear();
  }
  if (found > 1)
    out.refusal = QStringLiteral("系统找到重复的互换的票据序号%1(%2)的信息，系统无法操作！").arg(which, serial);
  else if (found == 0)
    out.refusal = QStringLiteral("未找到您输入的互换的票据序号%1(%2)对应的信息，请重新输入！").arg(which, serial);
  return out;
}

QString CheckSameHandIn(const PaperToSwap& a, const PaperToSwap& b) {
  // A null JKDID0 was read as 0, so two papers not yet handed in are equal here.
  if (a.handIn == b.handIn) return {};
  return QStringLiteral("要互换的票据不属于同一批上缴的票据，请重新输入票据序号！\n\r互换的票据序号a的上缴号:%1"
                        "互换的票据序号b的上缴号:%2")
      .arg(a.handIn)
      .arg(b.handIn);
}

StockOutcome SwapSerials(Database& db, const PaperToSwap& a, const PaperToSwap& b, int operatorId) {
  // Without this test one paper given twice would yield a single row below and be reported as
  // changed meanwhile.
  if (a.paper == b.paper) return {QStringLiteral("提示"), QStringLiteral("互换的票据序号a与b是同一张票据,请重新输入！")};
  TransactionGuard tx(db);
  // The papers in key order, as every writer of both takes them.
  QSqlQuery q = db.select(QStringLiteral("select PJH000, PJXH00, CZY000, SFDY00, JKDID0 from ZY_PJSYQK where PJH000 in "
                                         "(:a, :b) order by PJH000 for update"),
                          {{":a", a.paper}, {":b", b.paper}});
  int rows = 0;
  QList<qint64> handIns;
  bool unchanged = true;
  while (q.next()) {
    ++rows;
    // The row's key tells which serial to expect, because key order may bring b first.
    const bool isA = q.value(0).toLongLong() == a.paper;
    const QString expected = isA ? a.serial : b.serial;
    unchanged = unchanged && q.value(1).toString() == expected && q.value(2).toLongLong() == operatorId &&
                q.value(3).toString().trimmed() == QLatin1String("Y");
    handIns << q.value(4).toLongLong();
  }
  q.finish();
  if (rows != 2 || !unchanged)
    return {QStringLiteral("提示"), QStringLiteral("要互换的票据已被修改,请重新输入票据序号！")};
  if (handIns[0] != handIns[1]) {
    PaperToSwap x = a, y = b;
    // handIns follows key order, not a and b. With a.paper 20 and b.paper 10, handIns[0] is b's.
    // The copies carry the numbers just read into the message.
    x.handIn = a.paper < b.paper ? handIns[0] : handIns[1];
    y.handIn = a.paper < b.paper ? handIns[1] : handIns[0];
    return {QStringLiteral("提示"), CheckSameHandIn(x, y)};
  }
  // For a moment both rows carry b's serial; the second update goes by key, so it still hits only
  // paper b.
  db.exec(QStringLiteral("update ZY_PJSYQK set PJXH00 = :x where PJH000 = :p"), {{":x", b.serial}, {":p", a.paper}});
  db.exec(QStringLiteral("update ZY_PJSYQK set PJXH00 = :x where PJH000 = :p"), {{":x", a.serial}, {":p", b.paper}});
  tx.commit();
  return {};
}

}  // namespace his::cashier
