/*
 * Posts reversals as negative lines in ZY_FYMX00 and keeps the document's totals and the account
 * balance in step. A caller first locks through lockDocument, then charges the counter-lines, and
 * last calls resumDocument, since the charging functions touch neither totals nor balance. CXBZ00
 * carries the state between the steps: 'Z' is a line still open to reversal, '-' a counter-line
 * and '1' a reversed line. Counter-lines built from a reversal's own rows split their amount in
 * the proportions of the open lines they match, while reverseLineInFull negates the stored amounts
 * of one line.
 */
#include "schema/procedures/charges/counter_lines.h"

#include <QSqlRecord>
#include <utility>

#include "charges/charge_amounts.h"
#include "core/session/stay_money_lock.h"

namespace his::schema::procedures {

// The values fill Correction by position, so reordering its members would silently swap texts such
// as approver and reason. The ward's drug returns don't pass through here: they set only the
// operator, and their counter-lines carry no approver or reason from the call.
Correction correctionOf(ProcCall& c) {
  return {c.integer("AD_CZY000"), c.integer("AD_CZYKS0"), c.text("AS_CZYXM0"), c.text("AS_SHRXM0"), c.text("AS_SHRYY0")};
}


// Reads which stay and account the document belongs to, locks the stay, the
// account and the document, and reads the document again under the locks.
LockedDocument lockDocument(Database& db, qint64 document) {
  LockedDocument d;
  const QVariantList first =
      db.firstRowKept("select ZYID00 from ZY_BRFY00 where DJH000 = :d", {{":d", document}});
  // An early return leaves found unset, which callers test before they look at settled or charge
  // anything.
  if (first.isEmpty()) return d;
  LockStayMoney(db, first.value(0).toLongLong());
  // The first read was made without a lock and served only to learn which stay to lock. The
  // document may have gone or changed account while this call waited, so the account is taken from
  // a fresh read.
  const QVariantList owner =
      db.firstRowKept("select BRID00, JFLBID from ZY_BRFY00 where DJH000 = :d", {{":d", document}});
  if (owner.isEmpty()) return d;
  // Category 0 means there is no account row to lock, and resumDocument skips the balance on the
  // same test. The selected balance is not used; the select is there for its row lock.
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
  // A nonzero JZDH00 marks the document as settled. It is read with the document row locked, so
  // the callers' refusal rests on the current state.
  d.settled = row.value(3).toLongLong() != 0;
  return d;
}

// The document's totals summed from its lines again; the account's
// pre-deducted balance follows the change of the self-paid total.
void resumDocument(Database& db, qint64 document, const LockedDocument& d) {
  // The old self-paid total must be read before the update below overwrites it, because the
  // balance moves by the difference.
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
  // A reversal makes the change negative, and subtracting it raises the balance: self-paid going
  // from 100.00 to 70.00 gives -30.00, so YKZYE0 grows by 30.00. An empty YKZYE0 starts from
  // ZYE000.
  const Money change = selfPaid - Money::fromVariant(before.value(0));
  if (d.category != 0 && !change.isZero())
    db.exec("update ZY_BRZHXX set YKZYE0 = NVL(YKZYE0, ZYE000) - :je where BRID00 = :br and JFLBID = :lb",
            {{":je", change.toVariant()}, {":br", d.patient}, {":lb", d.category}});
}


// Splits amount in the proportions selfPaid and billed have in whole. With -30.00 of a whole of
// 100.00 that was 20.00 self-paid and 70.00 billed, the shares are -6.00, -21.00 and -3.00. A zero
// whole gives no proportion to follow and would divide by zero, so the full amount becomes
// self-paid.
SharedAmount ShareLike(const Money& amount, const Money& whole, const Money& selfPaid, const Money& billed) {
  if (whole.isZero()) return {amount, Money(), Money()};
  SharedAmount s;
  // The product of two unit counts can exceed 64 bits, so it is formed in 128 bits and narrowed
  // only after the division.
  s.selfPaid = Money::fromUnits(std::int64_t(__int128(amount.units()) * selfPaid.units() / whole.units())).rounded(2);
  s.billed = Money::fromUnits(std::int64_t(__int128(amount.units()) * billed.units() / whole.units())).rounded(2);
  // The remainder absorbs the rounding, so the three shares add up to amount exactly: -10.00 split
  // by thirds gives -3.33, -3.33 and -3.34.
  s.other = amount - s.selfPaid - s.billed;
  return s;
}

// The reversed document's lines of the item still uncorrected: their
// self-paid and account shares give the counter-line's. Where none is left
// the counter-line is wholly self-paid.
void chargeCounterLine(Database& db, qint64 reversed, qint64 into, const LockedDocument& d, const CounterLine& l,
                       const QString& match, const Binds& matchBinds, const Correction& who) {
  // match is pasted into the SQL as text and must stay a fixed condition from the code; its values
  // travel as binds.
  Binds b = matchBinds;
  b.push_back({":d", reversed});
  // Several open lines may match, so their amounts are summed and max picks one value per column
  // for the departments and doctors, which need not all come from the same line. An aggregate
  // without grouping yields one row even when nothing matches.
  QSqlQuery o = db.select("select sum(HJJE00), sum(ZFJE00), sum(JZJE00), max(ZYH000), max(KDKS00), max(KDYS00), "
                          "max(ZXKS00), max(ZXYS00) from ZY_FYMX00 where DJH000 = :d and CXBZ00 = 'Z' and " +
                              match,
                          b);
  o.next();
  const Money origTotal = Money::fromVariant(o.value(0)), origSelf = Money::fromVariant(o.value(1)),
              origBilled = Money::fromVariant(o.value(2));
  const auto [selfPaid, billed, other] = ShareLike(l.amount, origTotal, origSelf, origBilled);
  const QString inpatientNo = o.value(3).toString();
  const QVariant orderDept = o.value(4), orderDoctor = o.value(5), execDept = o.value(6), execDoctor = o.value(7);
  o.finish();
  // The self-paid ratio stored with the line, for example -6.00 of -30.00 gives 0.2. A zero amount
  // would divide by zero and is given the ratio 1.
  const Money ratio = l.amount.isZero() ? Money::fromUnits(Money::kUnit)
                                        : Money::fromUnits(std::int64_t(__int128(selfPaid.units()) * Money::kUnit / l.amount.units()));
  // With CXBZ00 '-' the new line stays out of later share sums and markings, which look for 'Z',
  // yet it counts in resumDocument, which sums all lines of the document.
  db.exec("insert into ZY_FYMX00 (MXID00, DJH000, ZYID00, BRID00, ZYH000, XMBH00, XMMC00, XMGG00, XMDW00, XMDJ00, XMSL00, "
          "HJJE00, ZFJE00, JZJE00, GFJE00, ZFBL00, KDKS00, KDYS00, ZXKS00, ZXYS00, SFYDJ0, CXBZ00, CXDJH0, CXPJR0, CXYY00, "
          "JMBZ00, JMJE00, JZDH00, SFYP00, CZRQ00, CZSJ00, CZYXM0) "
          "values (:id, :d, :zy, :br, :zyh, :xm, :mc, :gg, :dw, :dj, :sl, :hj, :zf, :jz, :gf, :bl, :kdks, :kdys, :zxks, "
          ":zxys, '0', '-', :cx, :shr, :yy, '0', 0, 0, :yp, SERVER_DATE(), SERVER_TIME(), :czy)",
          {{":id", db.nextVal("SQ_ZY_FYMX00_MXID00")}, {":d", into}, {":zy", d.stay}, {":br", d.patient},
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
  // The test on 'Z' leaves counter-lines alone and keeps the approver and reason of lines reversed
  // earlier. Matching lines are marked whole, whatever quantity the reversal covers.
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
    // The column count decides the source of the amount: the prescription select has seven columns
    // and brings its own, the medical-tech select has six and is priced here. A quantity of 3 or
    // -3 ends as -3 either way, while the price keeps its sign.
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
void chargeByItem(Database& db, qint64 reversed, qint64 into, const LockedDocument& d,
                  const std::vector<CounterLine>& lines, const Correction& who) {
  // Charging and marking are separate passes because two lines may name the same item. Marking
  // after the first would leave the second no 'Z' lines to take its shares from, and it would
  // become wholly self-paid.
  for (const CounterLine& x : lines)
    chargeCounterLine(db, reversed, into, d, x, QStringLiteral("XMBH00 = :xm"), {{":xm", x.item}}, who);
  for (const CounterLine& x : lines) markReversed(db, reversed, QStringLiteral("XMBH00 = :xm"), {{":xm", x.item}}, who);
}

// Copies the stored line with quantity, amounts and reduction negated, so the pair sums to zero
// without any new split or rounding. CXDJH0 holds the reversed line's own MXID00 here, not the
// number of a reversal document.
void reverseLineInFull(Database& db, qint64 line, qint64 into, const Correction& who) {
  db.exec("insert into ZY_FYMX00 (MXID00, DJH000, ZYID00, BRID00, ZYH000, XMBH00, XMMC00, XMGG00, XMDW00, XMDJ00, XMSL00, "
          "HJJE00, ZFJE00, JZJE00, GFJE00, ZFBL00, KDKS00, KDYS00, KDBQ00, ZXKS00, ZXYS00, SFYDJ0, CXBZ00, CXDJH0, "
          "CXPJR0, CXYY00, JMBZ00, JMJE00, JZDH00, YEXM00, SFYP00, CZRQ00, CZSJ00, CZYXM0) "
          "select :id, :into, ZYID00, BRID00, ZYH000, XMBH00, XMMC00, XMGG00, XMDW00, XMDJ00, -XMSL00, -HJJE00, -ZFJE00, "
          "-JZJE00, -GFJE00, ZFBL00, KDKS00, KDYS00, KDBQ00, ZXKS00, ZXYS00, '0', '-', MXID00, :shr, :yy, JMBZ00, -JMJE00, "
          "0, YEXM00, SFYP00, SERVER_DATE(), SERVER_TIME(), :czy from ZY_FYMX00 where MXID00 = :m",
          {{":id", db.nextVal("SQ_ZY_FYMX00_MXID00")}, {":into", into}, {":shr", who.approver}, {":yy", who.reason},
           {":czy", who.operatorName}, {":m", line}});
  // This update does not test CXBZ00, so the caller must have seen 'Z' on the locked line
  // beforehand, as correctDeskLine does; otherwise a line could be reversed twice.
  db.exec("update ZY_FYMX00 set CXBZ00 = '1', CXPJR0 = :shr, CXYY00 = :yy where MXID00 = :m",
          {{":shr", who.approver}, {":yy", who.reason}, {":m", line}});
}

// Follows CXPCID from the return batch to the batch it returns and takes the highest document
// number there. The result is 0 when no such batch exists or it was never charged.
qint64 returnedDocument(Database& db, qint64 batch) {
  return db.firstRowKept("select max(E.DJH000) from YF_YZYPSQ A, YF_YZYPSQ E where A.YPQLPC = :p and E.YPQLPC = A.CXPCID",
                         {{":p", batch}})
      .value(0)
      .toLongLong();
}

// Returns the number of counter-lines charged, or 0 when the batch has no row left in state '0' or
// '5', which the ward procedure reports as a refusal. With undispensedOnly, a row in state '0'
// qualifies only while FYRQ00 of the returned batch is empty or '20991231'; state '5' qualifies
// regardless.
int chargeReturnBatch(Database& db, qint64 batch, qint64 document, qint64 into, const LockedDocument& d,
                      const Correction& who, bool undispensedOnly) {
  QSqlQuery a = db.select(QStringLiteral("select A.SQID00, A.YPMC00, A.YPGG00, A.QLDW00, A.LSDJ00, A.YPZSL0, E.YPMC00 "
                                         "from YF_YZYPSQ A, YF_YZYPSQ E where A.YPQLPC = :p and E.YPQLPC = A.CXPCID "
                                         "and A.QLZT00 in ('0', '5') ") +
                              (undispensedOnly ? QStringLiteral("and (A.QLZT00 = '0' and NVL(E.FYRQ00, '20991231') = "
                                                                "'20991231' or A.QLZT00 <> '0') ")
                                               : QString()) +
                              QStringLiteral("order by A.SQID00 for update"),
                          {{":p", batch}});
  std::vector<std::pair<qint64, CounterLine>> lines;
  // Runs parallel to lines, one name per entry. It holds the name from the returned batch, since
  // that is what the charged lines are matched by, while the counter-line shows the return's own
  // name.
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
  if (lines.empty()) return 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    CounterLine x = lines[i].second;
    // The item number is looked up on the charged document by drug name, as the rows read above
    // carry none; without a match it becomes 0.
    x.item = db.scalar("select max(XMBH00) from ZY_FYMX00 where DJH000 = :d and XMMC00 = :mc",
                       {{":d", document}, {":mc", reversedNames.at(int(i))}})
                 .toLongLong();
    chargeCounterLine(db, document, into, d, x, QStringLiteral("XMMC00 = :mc"), {{":mc", reversedNames.at(int(i))}}, who);
    // State '1' takes the row out of the select above, so a repeated call for the same batch finds
    // nothing to charge.
    db.exec("update YF_YZYPSQ set QLZT00 = '1', DJH000 = :d where SQID00 = :id", {{":d", into}, {":id", lines[i].first}});
  }
  // Marking waits until the whole batch is charged, so returns sharing a drug name all take their
  // shares from the same open lines. A repeated name finds no 'Z' lines the second time and
  // changes nothing.
  for (const QString& name : reversedNames)
    markReversed(db, document, QStringLiteral("XMMC00 = :mc"), {{":mc", name}}, who);
  return int(lines.size());
}

}  // namespace his::schema::procedures
