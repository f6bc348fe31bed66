// The correction of a stay's unsettled charges: each procedure carries out
// one reversal against a charge document not yet settled, as one unit.
//
// SP_ZY_BRTF00_CFD000: the pending reversing prescriptions of one charged
//   prescription (AS_CFLSH0, the prescription they reverse).
// SP_ZY_YJGZ00_YJD000: one reversing medical-tech order (AD_YJDJH0) of the
//   order it reverses (AD_CXDJH0).
// SP_ZY_BRTF00_REG000: one charge line the cashier's desk entered
//   (AD_FYMXID on AD_DJH000), reversed in full.
// SP_ZY_BQTYSQQR: the ward's drug returns of the batches in P_YPQLPC (a list
//   of numbers joined by ","); no message pair, a refusal raises.
//
// Each charges the reversal's counter-lines onto the reversed item's
// document, marks the reversed lines and the reversal (see the migration
// that indexes the reversals), sums the document again and moves the
// account's pre-deducted balance YKZYE0 by the self-paid difference. The
// stay, its account and the document are locked in that order before
// anything is checked, so of two desks correcting one item one lands and
// the other is refused by what it then reads. An item corrected meanwhile,
// or a document settled meanwhile, is refused. They take AS_COMMIT.
#include <QSqlQuery>
#include <QSqlRecord>

#include "charges/charge_amounts.h"
#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "core/session/stay_money_lock.h"
#include "schema/procedures/charges/counter_lines.h"
#include "schema/procedures/procedures.h"

namespace his::schema::procedures {

namespace {

void correctPrescription(ProcCall& c) {
  Database& db = c.db();
  const Correction who = correctionOf(c);
  bool numeric = false;
  const qint64 reversed = c.text("AS_CFLSH0").toLongLong(&numeric);
  const QString detail = QStringLiteral("SP_ZY_BRTF00_CFD000: CFLSH0=%1").arg(c.text("AS_CFLSH0"));
  const QVariantList e = numeric ? db.firstRowKept("select DJH000 from YF_ZYCF00 where CFLSH0 = :s", {{":s", reversed}})
                                 : QVariantList{};
  if (e.isEmpty() || e.value(0).toLongLong() == 0) return c.fail(QStringLiteral("被冲销的处方不存在或未记账!"), detail);
  const qint64 document = e.value(0).toLongLong();
  const LockedDocument d = lockDocument(db, document);
  if (!d.found) return c.fail(QStringLiteral("被冲销处方的记账单据不存在!"), detail);
  if (d.settled) return c.fail(QStringLiteral("该处方的费用已经结算,不能更正,请做退款处理!"), detail);
  QSqlQuery a = db.select("select A.CFLSH0 from YF_ZYCF00 A, YF_ZYCF00 E where A.BCCFH0 = :s and E.CFLSH0 = A.BCCFH0 "
                          "and A.CFZT00 in ('0', '5') and (A.CFZT00 = '0' and NVL(E.FYRQ00, '20991231') = '20991231' "
                          "or A.CFZT00 <> '0') order by A.CFLSH0 for update",
                          {{":s", reversed}});
  QList<qint64> reversals;
  while (a.next()) reversals << a.value(0).toLongLong();
  a.finish();
  if (reversals.isEmpty()) return c.fail(QStringLiteral("该处方没有待更正的冲销处方,可能已被更正!"), detail);
  for (const qint64 r : reversals) {
    QSqlQuery l = db.select("select YPNM00, YPMC00, YPGG00, YPDW00, YPDJ00, YPSL00, YPJE00 from YF_ZYCFMX "
                            "where CFLSH0 = :r order by CFID00",
                            {{":r", r}});
    const std::vector<CounterLine> lines = readCounterLines(l, r, QStringLiteral("Y"));
    if (lines.empty())
      return c.fail(QStringLiteral("冲销处方%1没有明细,不能更正!").arg(r), detail + QStringLiteral(" reversal=%1").arg(r));
    chargeByItem(db, document, document, d, lines, who);
    db.exec("update YF_ZYCF00 set CFZT00 = '1', DJH000 = :d where CFLSH0 = :r", {{":d", document}, {":r", r}});
  }
  resumDocument(db, document, d);
}

void correctMedicalOrder(ProcCall& c) {
  Database& db = c.db();
  const Correction who = correctionOf(c);
  const qint64 reversal = c.integer("AD_YJDJH0"), reversed = c.integer("AD_CXDJH0");
  const QString detail = QStringLiteral("SP_ZY_YJGZ00_YJD000: YJDJH0=%1 CXDJH0=%2").arg(reversal).arg(reversed);
  const QVariantList r = db.firstRowKept("select CXDJH0 from YJ_YW0000 where YJDJH0 = :n", {{":n", reversal}});
  if (r.isEmpty() || r.value(0).toLongLong() != reversed || reversed == 0)
    return c.fail(QStringLiteral("医技冲销单据不存在!"), detail);
  const qint64 document = db.scalar("select SFDJH0 from YJ_YW0000 where YJDJH0 = :n", {{":n", reversed}}).toLongLong();
  if (document == 0) return c.fail(QStringLiteral("被冲销的医技单据未记账!"), detail);
  const LockedDocument d = lockDocument(db, document);
  if (!d.found) return c.fail(QStringLiteral("被冲销医技单的记账单据不存在!"), detail);
  if (d.settled) return c.fail(QStringLiteral("该医技单的费用已经结算,不能更正,请做退款处理!"), detail);
  const QVariantList again = db.firstRowKept("select SFDJH0 from YJ_YW0000 where YJDJH0 = :n for update", {{":n", reversal}});
  if (again.value(0).toLongLong() != 0) return c.fail(QStringLiteral("该医技冲销单据已经更正!"), detail);
  QSqlQuery l = db.select("select a.SFXMID, a.XMMC00, a.XMGG00, a.DW0000, COALESCE(m.XMDJ00, a.SFJE00, 0), m.XMSL00 "
                          "from YJ_YWMX00 m join BM_YYSFXM a on a.SFXMID = m.SFXMID where m.YJDJH0 = :n order by m.YJMXID",
                          {{":n", reversal}});
  const std::vector<CounterLine> lines = readCounterLines(l, reversal, QStringLiteral("N"));
  if (lines.empty()) return c.fail(QStringLiteral("医技冲销单据没有收费项目,不能更正!"), detail);
  chargeByItem(db, document, document, d, lines, who);
  db.exec("update YJ_YW0000 set SFDJH0 = :d where YJDJH0 = :n", {{":d", document}, {":n", reversal}});
  resumDocument(db, document, d);
}

void correctDeskLine(ProcCall& c) {
  Database& db = c.db();
  const Correction who = correctionOf(c);
  const qint64 line = c.integer("AD_FYMXID"), document = c.integer("AD_DJH000");
  const QString detail = QStringLiteral("SP_ZY_BRTF00_REG000: FYMXID=%1 DJH000=%2").arg(line).arg(document);
  if (db.scalar("select count(*) from ZY_FYMX00 where MXID00 = :m and DJH000 = :d", {{":m", line}, {":d", document}})
          .toInt() == 0)
    return c.fail(QStringLiteral("该费用明细不存在!"), detail);
  const LockedDocument d = lockDocument(db, document);
  if (!d.found) return c.fail(QStringLiteral("该费用的记账单据不存在!"), detail);
  if (d.settled) return c.fail(QStringLiteral("该费用已经结算,不能更正,请做退款处理!"), detail);
  const QVariantList m = db.firstRowKept("select CXBZ00, SFYDJ0 from ZY_FYMX00 where MXID00 = :m for update", {{":m", line}});
  if (m.value(0).toString().trimmed() != QLatin1String("Z")) return c.fail(QStringLiteral("该费用已经更正,不能重复更正!"), detail);
  if (m.value(1).toString().trimmed() != QLatin1String("1"))
    return c.fail(QStringLiteral("该费用不是收费处登记的,不能在此更正!"), detail);
  reverseLineInFull(db, line, document, who);
  resumDocument(db, document, d);
}

// The batch list as numbers; anything else in it is refused.
QList<qint64> batchList(const QString& text) {
  QList<qint64> out;
  for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    bool ok = false;
    const qint64 n = part.trimmed().toLongLong(&ok);
    if (!ok) throw procedureError(QStringLiteral("SP_ZY_BQTYSQQR"), QStringLiteral("退药批次号不正确: ") + part.trimmed());
    if (!out.contains(n)) out << n;
  }
  return out;
}

void correctWardReturns(ProcCall& c) {
  Database& db = c.db();
  Correction who;
  who.operatorId = c.integer("P_CZYBH0");
  who.operatorName = db.scalar("select XM0000 from BM_YGBM00 where YGBH00 = :y", {{":y", who.operatorId}}).toString().trimmed();
  const QList<qint64> batches = batchList(c.rawText("P_YPQLPC"));
  if (batches.isEmpty()) throw procedureError(QStringLiteral("SP_ZY_BQTYSQQR"), QStringLiteral("没有要确认的退药申请!"));
  qint64 lastDocument = 0;
  for (const qint64 batch : batches) {
    const qint64 document = returnedDocument(db, batch);
    if (document == 0)
      throw procedureError(QStringLiteral("SP_ZY_BQTYSQQR"), QStringLiteral("退药申请%1所退的药品未记账!").arg(batch));
    const LockedDocument d = lockDocument(db, document);
    if (!d.found || d.settled)
      throw procedureError(QStringLiteral("SP_ZY_BQTYSQQR"),
                           QStringLiteral("退药申请%1所退药品的费用已经结算,不能更正,请做退款处理!").arg(batch));
    if (chargeReturnBatch(db, batch, document, document, d, who, true) == 0)
      throw procedureError(QStringLiteral("SP_ZY_BQTYSQQR"), QStringLiteral("退药申请%1已经确认或不存在!").arg(batch));
    resumDocument(db, document, d);
    lastDocument = document;
  }
  c.set("P_CKDH00", lastDocument);
}

}  // namespace

void registerCorrectionProcedures() {
  procs::registerProcedure({"SP_ZY_BRTF00_CFD000", correctPrescription, true, false});
  procs::registerProcedure({"SP_ZY_YJGZ00_YJD000", correctMedicalOrder, true, false});
  procs::registerProcedure({"SP_ZY_BRTF00_REG000", correctDeskLine, true, false});
  procs::registerProcedure({"SP_ZY_BQTYSQQR", correctWardReturns, true, false});
}

}  // namespace his::schema::procedures
