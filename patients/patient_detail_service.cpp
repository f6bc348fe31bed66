/*
 * Runs the queries behind the patient detail window and turns their results into display text. The
 * list functions pass rows from ReadPickRows straight on, while the header and the receipt are
 * filled field by field with trimmed strings and amounts written to two decimals. They keep no
 * state between calls and share just the Database passed in. The receipt is the involved part: it
 * joins paper serial, invoice row, insurance texts and items, and some of its steps depend on
 * their order.
 */
#include "patients/patient_detail_service.h"

#include <QSqlQuery>

#include "core/base/text_helpers.h"
#include "core/session/invoice_texts.h"

namespace his::patients {

namespace {

// A null value, such as a column of an unmatched left join, comes out as an empty string.
QString Trimmed(const QVariant& v) { return v.toString().trimmed(); }
QString Amount(const QVariant& v) { return Money::fromVariant(v).toString(2); }

}  // namespace

// Stay 0 is answered without a query. The left join keeps the header when the ward code has no
// match; just the ward name is then empty.
DetailHeader ReadDetailHeader(Database& db, qint64 stayId) {
  DetailHeader h;
  if (stayId == 0) return h;
  QSqlQuery q = db.select("select A.ZYH000, B.BMMC00 DQBQMC, A.RYRQ00, A.CYRQ00, A.RYCWH0, A.YBLB00"
                          " from ZY_BRXXB0 A left join BM_BMBM00 B on A.DQBQ00 = B.BMBH00 where A.ZYID00 = :lvZYID00",
                          {{":lvZYID00", stayId}});
  if (!q.next()) return h;
  h.inpatientNo = Trimmed(q.value(0));
  h.ward = Trimmed(q.value(1));
  h.admissionDate = Trimmed(q.value(2));
  h.dischargeDate = Trimmed(q.value(3));
  h.bed = Trimmed(q.value(4));
  h.insuranceCategory = Trimmed(q.value(5));
  // The discharge date is tested first because a discharged stay normally has an admission date
  // too. Admission "20240102" with an empty discharge date gives "在院"; with both dates empty the
  // state stays empty.
  h.state = !h.dischargeDate.isEmpty() ? kStateDischarged
            : !h.admissionDate.isEmpty() ? QStringLiteral("在院")
                                         : QString();
  return h;
}

PickRows PatientAccounts(Database& db, qint64 patientId) {
  return ReadPickRows(db, "select * from VW_ZY_BRZH00 where BRID00 = :lvBRID00 order by JFLBID",
                      {{":lvBRID00", patientId}});
}

PickRows PatientPayments(Database& db, qint64 patientId, bool openOnly) {
  // The left joins keep a payment whose account type, operator or receipt has no match. BRYE00 is
  // a typed null, so the column exists in the result without a value. The operator's name falls
  // back from ZWXM00 to XM0000 and then to the name stored with the payment.
  QString sql = QStringLiteral(
      "select A.DJH000, A.BRID00, A.ZYID00, A.JFLBID, B.JFLBMC,"
      " case A.JFBZ00 when '0' then '交费' when '1' then '退费' when '2' then '作废' else '未知' end JFBZMC,"
      " P.PJXH00, A.ZFFS00, A.ZFFSMC, A.JFJE00, cast(null as numeric(14, 4)) BRYE00, A.JFRQ00, A.JFSJ00,"
      " coalesce(Y.ZWXM00, Y.XM0000, A.CZYXM0) CZYXM0, A.ZPH000, A.ZPKHYH, A.ZPDWMC, A.JZDH00, A.JKBID0"
      " from ZY_BRJFB0 A left join BM_BRJFLB B on B.JFLBID = A.JFLBID"
      " left join BM_YGBM00 Y on Y.YGBH00 = A.JFCZY0"
      " left join ZY_PJSYQK P on P.PJH000 = A.PJH000"
      " where A.BRID00 = :lvBRID00 and A.JFJE00 <> 0");
  // Must be appended before the order by clause; the leading space separates it from the text
  // before it.
  if (openOnly) sql += QStringLiteral(" and A.JZDH00 = 0");
  return ReadPickRows(db, sql + QStringLiteral(" order by A.DJH000 desc"), {{":lvBRID00", patientId}});
}

// Patient and stay must both match, so a stay number combined with another patient's id yields no
// rows. The flag chooses between two fixed conditions; the ids themselves are bound as parameters.
PickRows StayChargeDocuments(Database& db, qint64 patientId, qint64 stayId, bool settled) {
  return ReadPickRows(db,
                      QStringLiteral("select * from VW_ZY_BRFYXX where ZYID00 = :lvZYID00 and BRID00 = :lvBRID00 and ") +
                          (settled ? QStringLiteral("JZDH00 <> 0") : QStringLiteral("JZDH00 = 0")) +
                          QStringLiteral(" order by CZRQ00 desc, CZSJ00 desc, DJH000 desc"),
                      {{":lvZYID00", stayId}, {":lvBRID00", patientId}});
}

// Lines of the same date follow MXID00 upwards, which keeps their order steady between reads.
PickRows ChargeDocumentLines(Database& db, qint64 documentNo) {
  return ReadPickRows(db, "select * from ZY_FYMX00 where DJH000 = :lvDJH000 order by CZRQ00 desc, MXID00",
                      {{":lvDJH000", documentNo}});
}

PickRows StaySettlements(Database& db, qint64 patientId, qint64 stayId) {
  return ReadPickRows(db, "select * from VW_ZY_JZXX00 where BRID00 = :lvBRID00 and ZYID00 = :lvZYID00 order by JZDH00",
                      {{":lvBRID00", patientId}, {":lvZYID00", stayId}});
}

// The serial is read before the invoice row, so a settlement without that row still returns its
// serial, with found false and the other texts at their defaults.
SettlementReceipt BuildSettlementReceipt(Database& db, qint64 settlementNo, const QString& paperId,
                                         bool countSplitOnly) {
  SettlementReceipt r;
  r.serial = QStringLiteral("NO: ") +
             Trimmed(db.scalar("select PJXH00 from ZY_PJSYQK where PJH000 = :lvPJH000", {{":lvPJH000", paperId}}));
  QSqlQuery f = db.select("select * from VW_ZY_FP0000 where JZDH00 = :lvJZDH00", {{":lvJZDH00", settlementNo}});
  if (!f.next()) return r;
  r.found = true;
  // Reads from the current row of f by column name, so it can be used just until f.finish() below.
  const auto v = [&f](const char* column) { return f.value(QString::fromLatin1(column)); };
  r.name = Trimmed(v("XM0000"));
  r.inpatientNo = Trimmed(v("ZYH000"));
  r.advanceCash = Amount(v("YSZJE0"));
  r.advanceTransfer = Amount(v("ZZZJE0"));
  const Money cashBack = Money::fromVariant(v("XJYE00"));
  const Money transferBack = Money::fromVariant(v("ZZYE00"));
  r.refundCash = cashBack.toString(2);
  r.refundTransfer = transferBack.toString(2);
  r.number = Trimmed(v("JZDH00"));
  r.date = FormatDateCn(Trimmed(v("JZRQ00")));
  r.cashier = Trimmed(v("JZYXM0"));
  r.dept = Trimmed(v("DQBQMC"));
  const Money publicPart = Money::fromVariant(v("GFJE00"));
  // The public part replaces the fund amount when SFJSDW is "Y" and GFJE00 is not zero: 120.5
  // shows as "120.50(减免)". Otherwise TCJJZF is shown.
  r.fund = Trimmed(v("SFJSDW")) == QLatin1String("Y") && !publicPart.isZero()
               ? publicPart.toString(2) + QStringLiteral("(减免)")
               : Amount(v("TCJJZF"));
  // The added commas make 14 match as a whole list entry: "3,14" becomes ",3,14," and matches,
  // "114" becomes ",114," and does not. Without a match SBGRZH is added to GRZHZF.
  r.personalAccount = (QStringLiteral(",") + Trimmed(v("YBBHSB")) + QStringLiteral(",")).contains(QStringLiteral(",14,"))
                          ? Amount(v("GRZHZF"))
                          : (Money::fromVariant(v("GRZHZF")) + Money::fromVariant(v("SBGRZH"))).toString(2);
  r.selfPaid = Amount(v("ZFJE00"));
  // Ends the invoice cursor before further queries run on the same database; v must not be called
  // after this.
  f.finish();
  const QString number = QString::number(settlementNo);
  r.insurerText = GetYBInvoiceText(db, QStringLiteral("2"), number);
  // The refund ways: the transfer refund, and the bank-card refund in its place when there is one.
  const QString terminal = GetYBInvoiceText(db, QStringLiteral("7"), number);
  // Needs the plain amount still held in refundTransfer, so it has to run before the next
  // statement overwrites that field with the formatted text.
  r.transferText = transferBack.isZero() ? QString() : FormatRefundWayText(QString(), r.refundTransfer, terminal, "0");
  r.refundTransfer = FormatRefundWayText(QString(), r.refundTransfer, terminal, "1");

  // One rule for the total and the items: with split invoices only the
  // items with a ratio count.
  QSqlQuery items = db.select(QStringLiteral("select XMMC00, XMJE00 from ZY_JZMX00 where JZDH00 = :lvJZDH00") +
                                  (countSplitOnly ? QStringLiteral(" and ZFBL00 <> 0") : QString()) +
                                  QStringLiteral(" order by XMBH00"),
                              {{":lvJZDH00", settlementNo}});
  // Sums the amounts as read, not the two-decimal texts made for the items.
  Money total;
  while (items.next()) {
    const Money amount = Money::fromVariant(items.value(1));
    total += amount;
    r.items.append({Trimmed(items.value(0)), amount.toString(2)});
  }
  r.total = total.toString(2);
  // The capitals are formed from the absolute amount and the suffix carries the sign: a total of
  // -35.20 gives the capitals of 35.20 followed by "(退款)".
  r.totalCapitals = FormatAmountCapitals(total < Money() ? -total : total);
  if (total < Money()) r.totalCapitals += QStringLiteral("(退款)");

  // What the patient still pays in shows as due, not as a negative refund.
  if (cashBack < Money()) {
    // A cashBack of -50 gives 50.00 due and 0.00 to refund; at zero or above, dueCash keeps its
    // default "0.00".
    r.dueCash = (-cashBack).toString(2);
    r.refundCash = QStringLiteral("0.00");
  }
  if (transferBack < Money()) {
    // Has to follow the formatting of refundTransfer above, which would otherwise overwrite the
    // "0.00" set here.
    r.dueTransfer = (-transferBack).toString(2);
    r.refundTransfer = QStringLiteral("0.00");
  }
  return r;
}

}  // namespace his::patients
