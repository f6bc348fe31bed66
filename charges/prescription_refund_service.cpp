/*
 * Holds the database side of the refund window. The three finders add one condition each to a
 * shared query, so the rule for what is refundable stands in one place. RefundLines reads the
 * lines of one prescription, RefundLineAmount prices them, and ApplyForRefund runs the stored
 * procedure in its own transaction.
 */
#include "charges/prescription_refund_service.h"

#include <QSqlQuery>

#include "charges/charge_amounts.h"
#include "core/base/text_helpers.h"
#include "core/db/stored_proc.h"
#include "core/db/transaction_guard.h"

namespace his::charges {

namespace {

// A prescription qualifies while it is charged, reverses none and nothing
// reverses it. Ward prescriptions may leave their patient columns empty:
// the stay's stand in.
const char kRefundable[] =
    "select C.CFLSH0, NVL(C.ZYH000, Z.ZYH000) as ZYH000, NVL(C.BRXM00, Z.XM0000) as BRXM00, "
    "NVL(C.XB0000, Z.XB0000) as XB0000, Z.BRID00, NVL(C.CSRQ00, Z.CSRQ00) as CSRQ00, "
    "NVL(Y.ZWXM00, Y.XM0000) as YSXM00, C.ZYTS00, C.ZYDJS0, C.CFXZ00, C.CFSRBZ, C.BCCFH0, C.SRRQ00, "
    "F.CZRQ00 as JZRQ00, C.FYRQ00, C.CFZJE0, C.CFZT00, C.YPDLBH, R.XM0000 as FYR000, "
    "case C.CFZT00 when '0' then '未记账' when '1' then '已记账' when '2' then '已发药' else C.CFZT00 end as ZTMC00 "
    "from YF_ZYCF00 C join ZY_BRXXB0 Z on Z.ZYID00 = C.ZYID00 "
    "left join BM_YGBM00 Y on Y.YGBH00 = C.KDYS00 left join BM_YGBM00 R on R.YGBH00 = C.FYR000 "
    "left join ZY_BRFY00 F on F.DJH000 = C.DJH000 "
    "where C.CFZT00 = '1' and C.BCCFH0 is null "
    "and not exists (select 1 from YF_ZYCF00 D where D.BCCFH0 = C.CFLSH0) ";

// The condition is appended to an open where clause, so it must begin with "and", and its
// placeholder must be the one named in binds.
PickRows Refundable(Database& db, const QString& condition, const Binds& binds) {
  QSqlQuery q = db.select(QString::fromUtf8(kRefundable) + condition + QStringLiteral(" order by C.CFLSH0"), binds);
  return ReadRows(q);
}

QString Text(const QVariant& v) { return v.toString().trimmed(); }

}  // namespace

QString CompletePrescriptionNumber(Database& db, const QString& typed) {
  return callFunction(db, QStringLiteral("SF_YK_GETDJH"), {QStringLiteral("ZYYF_ZYCFH_CX"), typed.trimmed()})
      .toString()
      .trimmed();
}

// Text that is not a whole number gives an empty list without a query: " 123 " searches for 123,
// "12a" finds nothing.
PickRows RefundableByNumber(Database& db, const QString& serial) {
  bool ok = false;
  const qint64 n = serial.trimmed().toLongLong(&ok);
  if (!ok) return {};
  return Refundable(db, QStringLiteral("and C.CFLSH0 = :lvCFLSH0"), {{":lvCFLSH0", n}});
}

// Matches the stay's own number, while the list shows the prescription's number first and the
// stay's only where that is null.
PickRows RefundableByInpatientNo(Database& db, const QString& inpatientNo) {
  return Refundable(db, QStringLiteral("and Z.ZYH000 = :lvZYH000"), {{":lvZYH000", inpatientNo.trimmed()}});
}

PickRows RefundableByPatient(Database& db, qint64 patient) {
  return Refundable(db, QStringLiteral("and Z.BRID00 = :lvBRID00"), {{":lvBRID00", patient}});
}

bool InpatientNoKnown(Database& db, const QString& inpatientNo) {
  return db.scalar("select count(*) from ZY_BRXXB0 where ZYH000 = :lvZYH000", {{":lvZYH000", inpatientNo.trimmed()}})
             .toInt() > 0;
}

std::vector<RefundLine> RefundLines(Database& db, qint64 serial) {
  std::vector<RefundLine> lines;
  // The values are read by position below, so a column added in the middle shifts every index
  // after it. A null SFZBY0 counts as 'N' and keeps its line.
  QSqlQuery q = db.select("select CFID00, YPMC00, YPGG00, YPDW00, YPDJ00, YPSL00, CSL000, JLDW00, PCMC00, YFSMMC, YPYFMC, "
                          "ZJYFMC, XMYFMC, YYSJ00, YYSJDW, ZB0000, ZCXSL0, BCCXSL from YF_ZYCFMX "
                          "where CFLSH0 = :lvCFLSH0 and NVL(SFZBY0, 'N') = 'N' order by ZB0000, CFID00",
                          {{":lvCFLSH0", serial}});
  while (q.next()) {
    RefundLine l;
    l.id = q.value(0).toLongLong();
    l.name = Text(q.value(1));
    l.strength = Text(q.value(2));
    l.unit = Text(q.value(3));
    l.price = Money::fromVariant(q.value(4));
    l.quantity = Money::fromVariant(q.value(5));
    // A null dose leaves the text empty instead of showing a zero with a unit.
    if (!q.value(6).isNull()) {
      l.dose = FloatToStrSafe(Money::fromVariant(q.value(6)).toDouble(), QStringLiteral("0")) + Text(q.value(7));
    }
    l.frequency = Text(q.value(8));
    l.usage = Text(q.value(9)) + Text(q.value(10)) + Text(q.value(11)) + Text(q.value(12));
    l.days = Text(q.value(13)) + Text(q.value(14));
    l.group = q.value(15).toInt();
    // With a quantity of 10 and a ZCXSL0 of 3, 7 remain.
    l.remaining = l.quantity - Money::fromVariant(q.value(16));
    l.reversed = Money::fromVariant(q.value(17));
    lines.push_back(l);
  }
  return lines;
}

// Rounds once, after the multiplication: a price of 0.125 and a quantity of 3 give 0.375, and only
// that is rounded.
Money RefundLineAmount(const RefundLine& line, const PrescriptionRounding& r) {
  return RoundNumberExact(r.lineMode, r.lineDecimals, Multiply(FromMoney(line.price), FromMoney(line.quantity)));
}

// The state goes along as it was when the list was read. If exec throws, commit is not reached and
// the error passes to the caller.
void ApplyForRefund(Database& db, const QString& serial, const QString& state, int operatorId) {
  TransactionGuard tx(db);
  StoredProc p(db, QStringLiteral("SP_ZY_LSCFTFSQ"));
  p.set("P_CFLSH0", serial.trimmed()).set("P_CZY000", operatorId).set("P_CFZT00", state.trimmed());
  p.exec();
  tx.commit();
}

}  // namespace his::charges
