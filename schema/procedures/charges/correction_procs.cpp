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
#include "schema/procedures/procedures.h"

namespace his::schema::procedures {

namespace {

// Who corrects, and why: every procedure of the correction takes them.
struct Correction {
  qint64 operatorId = 0, operatorDept = 0;
  QString operatorName, approver, reason;
};

Correction correctionOf(ProcCall& c) {
  return {c.integer("AD_CZY000"), c.integer("AD_CZYKS0"), c.text("AS_CZYXM0"), c.text("AS_SHRXM0"), c.text("AS_SHRYY0")};
}

// A charge document and its account, locked in the stay-money order.
struct LockedDocument {
  bool found = false;
  bool settled = false;
  qint64 stay = 0, patient = 0;
  int category = 0;
};

// Reads which stay and account the document belongs to, locks the stay, the
// account and the document, and reads the document again under the locks.
LockedDocument lockDocument(Database& db, qint64 document) {
  LockedDocument d;
  const QVariantList first =
      db.firstRowKept("select ZYID00 from ZY_BRFY00 where DJH000 = :d", {{":d", document}});
  if (first.isEmpty()) return d;
  LockStayMoney(db, first.value(0).toLongLong());
  const QVariantList owner =
      db.firstRowKept("select BRID00, JFLBID from ZY_BRFY00 where DJH000 = :d", {{":d", document}});
  if (owner.isEmpty()) return d;
  if (owner.value(1).toInt() != 0)
    db.select("select YKZYE0 from ZY_BRZHXX where BRID00 = :br and JFLBID = :lb for update",
              {{":br", owner.value(0)}, {":lb", owner.value(1)}});
  const QVariantList row = db.firstRowKept("select ZYID00, BRID00, JFLBID, JZDH00 from ZY_BRFY00 where DJH000 = :d for update",
                                       {{":d", document}});
  if (row.isEmpty()) return d;
  d.found = true;
  d.stay = row.value(0).toLongLong();
  d.patient = row.value(1).toLongLong();
  d.category = row.value(2).toInt();
  d.settled = row.value(3).toLongLong() != 0;
  return d;
}

// The document's totals summed from its lines again; the account's
// pre-deducted balance follows the change of the self-paid total.
void resumDocument(Database& db, qint64 document, const LockedDocument& d) {
  const QVariantList before = db.firstRowKept("select ZFJE00 from ZY_BRFY00 where DJH000 = :d", {{":d", document}});
  QSqlQuery t = db.select("select sum(HJJE00), sum(ZFJE00), sum(JZJE00), sum(GFJE00) from ZY_FYMX00 where DJH000 = :d",
                          {{":d", document}});
  t.next();
  const Money total = Money::fromVariant(t.value(0)), selfPaid = Money::fromVariant(t.value(1)),
              billed = Money::fromVariant(t.value(2)), other = Money::fromVariant(t.value(3));
  t.finish();
  db.exec("update ZY_BRFY00 set HJJE00 = :hj, ZFJE00 = :zf, JZJE00 = :jz, GFJE00 = :gf where DJH000 = :d",
          {{":hj", total.toVariant()}, {":zf", selfPaid.toVariant()}, {":jz", billed.toVariant()},
           {":gf", other.toVariant()}, {":d", document}});
  const Money change = selfPaid - Money::fromVariant(before.value(0));
  if (d.category != 0 && !change.isZero())
    db.exec("update ZY_BRZHXX set YKZYE0 = NVL(YKZYE0, ZYE000) - :je where BRID00 = :br and JFLBID = :lb",
            {{":je", change.toVariant()}, {":br", d.patient}, {":lb", d.category}});
}

// One counter-line of a reversal: the item as it was charged, a negative
// quantity and amount, and the self-paid share of the line it reverses.
struct CounterLine {
  qint64 item = 0;
  QString name, strength, unit, drug = QStringLiteral("N");
  Money price, quantity, amount;
  qint64 reversing = 0;  // CXDJH0
};

// The reversed document's lines of the item still uncorrected: their
// self-paid and account shares give the counter-line's. Where none is left
// the counter-line is wholly self-paid.
void chargeCounterLine(Database& db, qint64 document, const LockedDocument& d, const CounterLine& l,
                       const QString& match, const Binds& matchBinds, const Correction& who) {
  Binds b = matchBinds;
  b.push_back({":d", document});
  QSqlQuery o = db.select("select sum(HJJE00), sum(ZFJE00), sum(JZJE00), max(ZYH000), max(KDKS00), max(KDYS00), "
                          "max(ZXKS00), max(ZXYS00) from ZY_FYMX00 where DJH000 = :d and CXBZ00 = 'Z' and " +
                              match,
                          b);
  o.next();
  const Money origTotal = Money::fromVariant(o.value(0)), origSelf = Money::fromVariant(o.value(1)),
              origBilled = Money::fromVariant(o.value(2));
  Money selfPaid = l.amount, billed, other;
  if (!origTotal.isZero()) {
    selfPaid = Money::fromUnits(std::int64_t(__int128(l.amount.units()) * origSelf.units() / origTotal.units())).rounded(2);
    billed = Money::fromUnits(std::int64_t(__int128(l.amount.units()) * origBilled.units() / origTotal.units())).rounded(2);
    other = l.amount - selfPaid - billed;
  }
  const QString inpatientNo = o.value(3).toString();
  const QVariant orderDept = o.value(4), orderDoctor = o.value(5), execDept = o.value(6), execDoctor = o.value(7);
  o.finish();
  const Money ratio = l.amount.isZero() ? Money::fromUnits(Money::kUnit)
                                        : Money::fromUnits(std::int64_t(__int128(selfPaid.units()) * Money::kUnit / l.amount.units()));
  db.exec("insert into ZY_FYMX00 (MXID00, DJH000, ZYID00, BRID00, ZYH000, XMBH00, XMMC00, XMGG00, XMDW00, XMDJ00, XMSL00, "
          "HJJE00, ZFJE00, JZJE00, GFJE00, ZFBL00, KDKS00, KDYS00, ZXKS00, ZXYS00, SFYDJ0, CXBZ00, CXDJH0, CXPJR0, CXYY00, "
          "JMBZ00, JMJE00, JZDH00, SFYP00, CZRQ00, CZSJ00, CZYXM0) "
          "values (:id, :d, :zy, :br, :zyh, :xm, :mc, :gg, :dw, :dj, :sl, :hj, :zf, :jz, :gf, :bl, :kdks, :kdys, :zxks, "
          ":zxys, '0', '-', :cx, :shr, :yy, '0', 0, 0, :yp, SERVER_DATE(), SERVER_TIME(), :czy)",
          {{":id", db.nextVal("SQ_ZY_FYMX00_MXID00")}, {":d", document}, {":zy", d.stay}, {":br", d.patient},
           {":zyh", inpatientNo}, {":xm", l.item}, {":mc", l.name}, {":gg", l.strength}, {":dw", l.unit},
           {":dj", l.price.toVariant()}, {":sl", l.quantity.toVariant()}, {":hj", l.amount.toVariant()},
           {":zf", selfPaid.toVariant()}, {":jz", billed.toVariant()}, {":gf", other.toVariant()},
           {":bl", ratio.toVariant()}, {":kdks", orderDept}, {":kdys", orderDoctor}, {":zxks", execDept},
           {":zxys", execDoctor}, {":cx", l.reversing}, {":shr", who.approver}, {":yy", who.reason}, {":yp", l.drug},
           {":czy", who.operatorName}});
}

// The reversed lines, once every counter-line of the reversal is charged.
void markReversed(Database& db, qint64 document, const QString& match, const Binds& matchBinds, const Correction& who) {
  Binds b = matchBinds;
  b.push_back({":d", document});
  b.push_back({":shr", who.approver});
  b.push_back({":yy", who.reason});
  db.exec("update ZY_FYMX00 set CXBZ00 = '1', CXPJR0 = :shr, CXYY00 = :yy where DJH000 = :d and CXBZ00 = 'Z' and " + match,
          b);
}

// A reversal's amount is negative whatever sign its department wrote.
Money negative(const Money& m) { return Money() - m.abs(); }

// The counter-lines of a reversal's lines as a select gives them (item,
// name, strength, unit, price, quantity and, where the department priced
// the line itself, its amount in a seventh column).
std::vector<CounterLine> readCounterLines(QSqlQuery& q, qint64 reversing, const QString& drug) {
  std::vector<CounterLine> lines;
  while (q.next()) {
    CounterLine x;
    x.item = q.value(0).toLongLong();
    x.name = q.value(1).toString().trimmed();
    x.strength = q.value(2).toString().trimmed();
    x.unit = q.value(3).toString().trimmed();
    x.price = Money::fromVariant(q.value(4));
    x.quantity = negative(Money::fromVariant(q.value(5)));
    x.amount = negative(q.record().count() > 6 ? Money::fromVariant(q.value(6))
                                               : charges::LineAmount(x.price, Money::fromVariant(q.value(5))));
    x.drug = drug;
    x.reversing = reversing;
    lines.push_back(x);
  }
  q.finish();
  return lines;
}

// The counter-lines charged, then the reversed lines of their items marked.
void chargeByItem(Database& db, qint64 document, const LockedDocument& d, const std::vector<CounterLine>& lines,
                  const Correction& who) {
  for (const CounterLine& x : lines)
    chargeCounterLine(db, document, d, x, QStringLiteral("XMBH00 = :xm"), {{":xm", x.item}}, who);
  for (const CounterLine& x : lines) markReversed(db, document, QStringLiteral("XMBH00 = :xm"), {{":xm", x.item}}, who);
}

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
    chargeByItem(db, document, d, lines, who);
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
  chargeByItem(db, document, d, lines, who);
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
  db.exec("insert into ZY_FYMX00 (MXID00, DJH000, ZYID00, BRID00, ZYH000, XMBH00, XMMC00, XMGG00, XMDW00, XMDJ00, XMSL00, "
          "HJJE00, ZFJE00, JZJE00, GFJE00, ZFBL00, KDKS00, KDYS00, KDBQ00, ZXKS00, ZXYS00, SFYDJ0, CXBZ00, CXDJH0, "
          "CXPJR0, CXYY00, JMBZ00, JMJE00, JZDH00, YEXM00, SFYP00, CZRQ00, CZSJ00, CZYXM0) "
          "select :id, DJH000, ZYID00, BRID00, ZYH000, XMBH00, XMMC00, XMGG00, XMDW00, XMDJ00, -XMSL00, -HJJE00, -ZFJE00, "
          "-JZJE00, -GFJE00, ZFBL00, KDKS00, KDYS00, KDBQ00, ZXKS00, ZXYS00, '0', '-', MXID00, :shr, :yy, JMBZ00, -JMJE00, "
          "0, YEXM00, SFYP00, SERVER_DATE(), SERVER_TIME(), :czy from ZY_FYMX00 where MXID00 = :m",
          {{":id", db.nextVal("SQ_ZY_FYMX00_MXID00")}, {":shr", who.approver}, {":yy", who.reason},
           {":czy", who.operatorName}, {":m", line}});
  db.exec("update ZY_FYMX00 set CXBZ00 = '1', CXPJR0 = :shr, CXYY00 = :yy where MXID00 = :m",
          {{":shr", who.approver}, {":yy", who.reason}, {":m", line}});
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
    const QVariantList e = db.firstRowKept("select max(E.DJH000) from YF_YZYPSQ A, YF_YZYPSQ E where A.YPQLPC = :p "
                                       "and E.YPQLPC = A.CXPCID",
                                       {{":p", batch}});
    const qint64 document = e.value(0).toLongLong();
    if (document == 0)
      throw procedureError(QStringLiteral("SP_ZY_BQTYSQQR"), QStringLiteral("退药申请%1所退的药品未记账!").arg(batch));
    const LockedDocument d = lockDocument(db, document);
    if (!d.found || d.settled)
      throw procedureError(QStringLiteral("SP_ZY_BQTYSQQR"),
                           QStringLiteral("退药申请%1所退药品的费用已经结算,不能更正,请做退款处理!").arg(batch));
    QSqlQuery a = db.select("select A.SQID00, A.YPMC00, A.YPGG00, A.QLDW00, A.LSDJ00, A.YPZSL0, E.YPMC00 from YF_YZYPSQ A, "
                            "YF_YZYPSQ E where A.YPQLPC = :p and E.YPQLPC = A.CXPCID and A.QLZT00 in ('0', '5') "
                            "and (A.QLZT00 = '0' and NVL(E.FYRQ00, '20991231') = '20991231' or A.QLZT00 <> '0') "
                            "order by A.SQID00 for update",
                            {{":p", batch}});
    std::vector<std::pair<qint64, CounterLine>> lines;
    QList<QString> reversedNames;
    while (a.next()) {
      CounterLine x;
      x.name = a.value(1).toString().trimmed();
      x.strength = a.value(2).toString().trimmed();
      x.unit = a.value(3).toString().trimmed();
      x.price = Money::fromVariant(a.value(4));
      x.quantity = negative(Money::fromVariant(a.value(5)));
      x.amount = negative(charges::LineAmount(x.price, Money::fromVariant(a.value(5))));
      x.drug = QStringLiteral("Y");
      x.reversing = batch;
      lines.push_back({a.value(0).toLongLong(), x});
      reversedNames << a.value(6).toString().trimmed();
    }
    a.finish();
    if (lines.empty())
      throw procedureError(QStringLiteral("SP_ZY_BQTYSQQR"), QStringLiteral("退药申请%1已经确认或不存在!").arg(batch));
    for (size_t i = 0; i < lines.size(); ++i) {
      CounterLine x = lines[i].second;
      x.item = db.scalar("select max(XMBH00) from ZY_FYMX00 where DJH000 = :d and XMMC00 = :mc",
                         {{":d", document}, {":mc", reversedNames.at(int(i))}})
                   .toLongLong();
      chargeCounterLine(db, document, d, x, QStringLiteral("XMMC00 = :mc"), {{":mc", reversedNames.at(int(i))}}, who);
      db.exec("update YF_YZYPSQ set QLZT00 = '1', DJH000 = :d where SQID00 = :id", {{":d", document}, {":id", lines[i].first}});
    }
    for (const QString& name : reversedNames)
      markReversed(db, document, QStringLiteral("XMMC00 = :mc"), {{":mc", name}}, who);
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
