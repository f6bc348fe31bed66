// The schema's functions behind the settlement's lookups. What each computes
// is this schema's own definition, fixed by what its callers do with the
// answer:
//
// SF_ZY_SFQYDBZJK(stay)      the stay's single-disease interface flag: the
//     insurance centre (IC_YBBRLB.YBZXLB) of an insured stay (fee category 3)
//     whose centre keeps single-disease quotas (BM_DBZDEB rows keyed by that
//     centre as both YBZXLB and YBBRLB); "-1" for any other stay.
// SF_ZY_DBZJE00(stay, code, kind)  a disease's amount under the stay's flag:
//     kind "1" the quota the insurer pays at most (YBHDJE), kind "4" the part
//     the hospital bears (YYCDJE); 0 for another kind or an unknown disease.
// SF_ZY_YBJSDBZJE(stay, flag, BCBXF0, JJZFE0, ZHZFE0, GRZFE0, GWYBZ0, BCYLJZ,
//     SJGRZF, DBZXE0, HJJE00, DBZBM0)  the split of a single-disease
//     settlement. What the insurer does not pay of the in-hospital total,
//     R = HJJE00 - (JJZFE0 + ZHZFE0 + BCYLJZ + GWYBZ0), is shared between the
//     patient and the hospital: the patient pays what the quota leaves after
//     the insurer's payments (at most R, at most the personal payment SJGRZF
//     the insurer asked for; all of R when there is no quota), the hospital
//     bears the rest. Flag 0 gives the patient's part P, flag 1 the hospital's
//     part R - SJGRZF (callers pass P as SJGRZF), so that the two add up to R;
//     flag 2 gives -P, the amount a pre-settlement asks the patient to pay in.
//     A quota of 0 is looked up from the disease's code. Never below 0 for
//     flags 0 and 1.
// SF_ZY_CHECK_CYJSDATA(mode, patient, stay, inpatient number, cut-off)  the
//     data check before a settlement: "Y,<text>" refuses (no such stay, an
//     inpatient number not the stay's, an unsettled document whose lines do
//     not add up to it), "M,<text>" asks (a negative unsettled total), ""
//     lets the settlement go on.
// SF_ZY_ZTJMJY(start, cut-off, stay)  the reduction check of an interim
//     settlement: "1,<text>" refuses (a cut-off before the admission, a
//     reduction application still awaiting review), "0,<text>" warns (reduced
//     charges after the cut-off stay for a later settlement), "" otherwise.
// SF_SF_SFXMZMYHJM(patient, flag)  "1" when the patient's inpatient charges
//     (flag "1") carry item reductions (lines marked '4') not yet settled, so
//     that the settlement sums them; "0" otherwise.
// SF_ZY_CXJSJE(stay, document, amount)  a re-settlement's total: the amount
//     of the settlement re-settled plus the stay's unsettled charge documents
//     up to the given one.
// SF_ZY_CXJS00_JE0000(stay, settlement, kind)  the money a settlement gave
//     back (cash and transfer: what its deposits left after the patient's
//     part; below 0 what the patient paid in), read from its own row, so the
//     settlement a re-settlement replaced keeps the amount it gave. Kind 0
//     asks it of the settlement re-settled, kind 1 of the new one; a
//     settlement of another stay, or another kind, gives 0. The old minus the
//     new is what the cashier collects (above 0) or pays back.
// SF_ZY_GETDBZXX(stay, kind)  the quota text of the single disease the stay
//     is registered for (ZY_BRXXB0.DBZBM0), under its interface flag: kind
//     "1" "<name> 定额<YBHDJE>元 医院承担<YYCDJE>元"; "" for another kind, a
//     stay without a registration or a disease without a quota row.
// SF_SF_XTCS00(patient, parameter)  a parameter's value for a patient: the
//     general dictionary named by the parameter, entry of the patient's
//     insurance category (BZDYBH); else the parameter's own value (XT_XTCS00);
//     else "N".
#include <QSqlQuery>
#include <algorithm>

#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "schema/procedures/procedures.h"

namespace his::schema::procedures {

namespace {

QString Arg(const QVariantList& a, int i) {
  return i < a.size() && !a[i].isNull() ? a[i].toString().trimmed() : QString();
}

qint64 IdArg(const QVariantList& a, int i) { return i < a.size() ? qRound64(a[i].toDouble()) : 0; }

Money MoneyArg(const QVariantList& a, int i) { return i < a.size() ? Money::fromVariant(a[i]) : Money(); }

QString DBZInterfaceFlag(Database& db, qint64 stayId) {
  const QString centre =
      db.scalar("select C.YBZXLB from ZY_BRXXB0 B, IC_YBBRLB C"
                " where B.FBBH00 = C.FBBH00 and B.YBLB00 = C.YBLB00 and B.FBBH00 = 3 and B.ZYID00 = :lvZYID00",
                {{":lvZYID00", stayId}})
          .toString()
          .trimmed();
  if (centre.isEmpty()) return QStringLiteral("-1");
  const bool quotas = db.scalar("select count(*) from BM_DBZDEB where YBZXLB = :lvC and YBBRLB = :lvC",
                                {{":lvC", centre}})
                          .toInt() > 0;
  return quotas ? centre : QStringLiteral("-1");
}

Money DBZAmount(Database& db, qint64 stayId, const QString& code, const QString& kind) {
  const char* column = kind == "1" ? "YBHDJE" : kind == "4" ? "YYCDJE" : nullptr;
  if (!column || code.isEmpty()) return {};
  const QString flag = DBZInterfaceFlag(db, stayId);
  return Money::fromVariant(db.scalar(QString("select %1 from BM_DBZDEB where YBZXLB = YBBRLB and YBBRLB = :lvF"
                                              " and trim(DBZBM0) = :lvDBZBM0 limit 1")
                                          .arg(column),
                                      {{":lvF", flag}, {":lvDBZBM0", code}}));
}

QVariant SettleDBZAmount(Database& db, const QVariantList& a) {
  const qint64 stayId = IdArg(a, 0);
  const QString flag = Arg(a, 1);
  const Money insurerPaid = MoneyArg(a, 3) + MoneyArg(a, 4) + MoneyArg(a, 6) + MoneyArg(a, 7);
  const Money asked = MoneyArg(a, 8);
  Money quota = MoneyArg(a, 9);
  const Money total = MoneyArg(a, 10);
  if (quota <= Money()) quota = DBZAmount(db, stayId, Arg(a, 11), "1");
  const Money rest = std::max(Money(), total - insurerPaid);
  if (flag == "1") return std::max(Money(), rest - asked).toVariant();
  Money patient = quota > Money() ? std::clamp(quota - insurerPaid, Money(), rest) : rest;
  if (flag == "0" || flag == "2") {
    if (flag == "0" && patient > asked) patient = std::max(Money(), asked);
    return (flag == "2" ? -patient : patient).toVariant();
  }
  return Money().toVariant();
}

QVariant CheckSettleData(Database& db, const QVariantList& a) {
  const qint64 patientId = IdArg(a, 1), stayId = IdArg(a, 2);
  const QString number = Arg(a, 3);
  QSqlQuery q = db.select("select ZYH000 from ZY_BRXXB0 where ZYID00 = :lvZYID00 and BRID00 = :lvBRID00",
                          {{":lvZYID00", stayId}, {":lvBRID00", patientId}});
  if (!q.next()) return QStringLiteral("Y,找不到该病人的住院记录!");
  if (q.value(0).toString().trimmed() != number) return QStringLiteral("Y,住院号与病人的住院记录不符!");
  QSqlQuery d = db.select(
      "select F.DJH000 from ZY_BRFY00 F where F.ZYID00 = :lvZYID00 and F.JZDH00 + 0 = 0"
      " and abs(F.HJJE00 - (select coalesce(sum(M.HJJE00), 0) from ZY_FYMX00 M where M.DJH000 = F.DJH000)) >= 0.00005"
      " order by F.DJH000 limit 1",
      {{":lvZYID00", stayId}});
  if (d.next())
    return QStringLiteral("Y,病人费用单据%1的明细金额与单据金额不符,请先更正!").arg(d.value(0).toLongLong());
  const Money unsettled = Money::fromVariant(
      db.scalar("select coalesce(sum(HJJE00), 0) from ZY_BRFY00 where ZYID00 = :lvZYID00 and JZDH00 + 0 = 0",
                {{":lvZYID00", stayId}}));
  if (unsettled < Money()) return QStringLiteral("M,病人未结算费用合计为负数(%1)!").arg(unsettled.toString());
  return QString();
}

QVariant CheckInterimReductions(Database& db, const QVariantList& a) {
  const QString start = Arg(a, 0), cutoff = Arg(a, 1);
  const qint64 stayId = IdArg(a, 2);
  if (start.size() >= 8 && cutoff.size() >= 8 && cutoff.left(8) < start.left(8))
    return QStringLiteral("1,结算截止日期不能早于入院日期!");
  if (db.scalar("select count(*) from ZY_FYJMSQ where ZYID00 = :lvZYID00 and SQZT00 = '0'", {{":lvZYID00", stayId}})
          .toInt() > 0)
    return QStringLiteral("1,该病人有未审核的费用减免申请,不能中途结算!");
  const Money later = Money::fromVariant(db.scalar(
      "select coalesce(sum(M.JMJE00), 0) from ZY_FYMX00 M, ZY_BRFY00 F"
      " where M.DJH000 = F.DJH000 and F.ZYID00 = :lvZYID00 and F.JZDH00 + 0 = 0"
      " and coalesce(M.JMBZ00, '0') <> '0' and F.CZRQ00 > :lvJSRQ00",
      {{":lvZYID00", stayId}, {":lvJSRQ00", cutoff}}));
  if (!later.isZero())
    return QStringLiteral("0,结算截止日期之后的费用有减免(%1元),本次中途结算不包含这些减免!").arg(later.toString());
  return QString();
}

QVariant SumsItemReductions(Database& db, const QVariantList& a) {
  if (Arg(a, 1) != "1") return QStringLiteral("0");
  const int n = db.scalar("select count(*) from ZY_FYMX00 M, ZY_BRFY00 F"
                          " where M.DJH000 = F.DJH000 and F.BRID00 = :lvBRID00 and F.JZDH00 + 0 = 0"
                          " and M.JMBZ00 = '4'",
                          {{":lvBRID00", IdArg(a, 0)}})
                    .toInt();
  return n > 0 ? QStringLiteral("1") : QStringLiteral("0");
}

QVariant ResettleTotal(Database& db, const QVariantList& a) {
  const Money added = Money::fromVariant(
      db.scalar("select coalesce(sum(HJJE00), 0) from ZY_BRFY00"
                " where ZYID00 = :lvZYID00 and JZDH00 + 0 = 0 and DJH000 <= :lvDJH000",
                {{":lvZYID00", IdArg(a, 0)}, {":lvDJH000", IdArg(a, 1)}}));
  return (MoneyArg(a, 2) + added).toVariant();
}

QVariant SettlementMoneyDueBack(Database& db, const QVariantList& a) {
  const QString kind = Arg(a, 2);
  if (kind != QLatin1String("0") && kind != QLatin1String("1")) return Money().toVariant();
  return Money::fromVariant(db.scalar("select coalesce(XJYE00, 0) + coalesce(ZZYE00, 0) from ZY_JZB000"
                                      " where JZDH00 = :lvJZDH00 and ZYID00 = :lvZYID00",
                                      {{":lvJZDH00", IdArg(a, 1)}, {":lvZYID00", IdArg(a, 0)}}))
      .toVariant();
}

QVariant PatientParameter(Database& db, const QVariantList& a) {
  const QString name = Arg(a, 1);
  const QString category =
      db.scalar("select YBLB00 from BM_BRXXB0 where BRID00 = :lvBRID00", {{":lvBRID00", IdArg(a, 0)}})
          .toString()
          .trimmed();
  if (!category.isEmpty()) {
    const QString v = db.scalar("select BZDYBH from BM_TYZD00 where ZDMC00 = :lvZDMC00 and trim(BH0000) = :lvBH0000"
                                " and YXBZ00 = '1' limit 1",
                                {{":lvZDMC00", name}, {":lvBH0000", category}})
                          .toString()
                          .trimmed();
    if (!v.isEmpty()) return v;
  }
  const QString own = db.scalar("select VALUE0 from XT_XTCS00 where upper(NAME00) = upper(:lvNAME00)"
                                " and coalesce(trim(VALUE0), '') <> '' limit 1",
                                {{":lvNAME00", name}})
                          .toString()
                          .trimmed();
  return own.isEmpty() ? QStringLiteral("N") : own;
}

}  // namespace

QVariant SingleDiseaseQuotaText(Database& db, const QVariantList& a) {
  const qint64 stay = IdArg(a, 0);
  if (Arg(a, 1) != QLatin1String("1")) return QString();
  const QString code =
      db.scalar("select DBZBM0 from ZY_BRXXB0 where ZYID00 = :lvZYID00", {{":lvZYID00", stay}}).toString().trimmed();
  if (code.isEmpty() || code == QLatin1String("0")) return QString();
  QSqlQuery q = db.select("select DBZMC0, YBHDJE, YYCDJE from BM_DBZDEB where DBZBM0 = :lvDBZBM0 "
                          "and YBZXLB = :lvFlag and YBBRLB = :lvFlag",
                          {{":lvDBZBM0", code}, {":lvFlag", DBZInterfaceFlag(db, stay)}});
  if (!q.next()) return QString();
  return q.value(0).toString().trimmed() + QStringLiteral(" 定额") + Money::fromVariant(q.value(1)).toString(2) +
         QStringLiteral("元 医院承担") + Money::fromVariant(q.value(2)).toString(2) + QStringLiteral("元");
}

void registerSettlementFunctions() {
  procs::registerFunction({"SF_ZY_SFQYDBZJK", [](Database& db, const QVariantList& a) -> QVariant {
                             return DBZInterfaceFlag(db, IdArg(a, 0));
                           }});
  procs::registerFunction({"SF_ZY_DBZJE00", [](Database& db, const QVariantList& a) -> QVariant {
                             return DBZAmount(db, IdArg(a, 0), Arg(a, 1), Arg(a, 2)).toVariant();
                           }});
  procs::registerFunction({"SF_ZY_YBJSDBZJE", SettleDBZAmount});
  procs::registerFunction({"SF_ZY_CHECK_CYJSDATA", CheckSettleData});
  procs::registerFunction({"SF_ZY_ZTJMJY", CheckInterimReductions});
  procs::registerFunction({"SF_SF_SFXMZMYHJM", SumsItemReductions});
  procs::registerFunction({"SF_ZY_CXJSJE", ResettleTotal});
  procs::registerFunction({"SF_ZY_CXJS00_JE0000", SettlementMoneyDueBack});
  procs::registerFunction({"SF_SF_XTCS00", PatientParameter});
  procs::registerFunction({"SF_ZY_GETDBZXX", SingleDiseaseQuotaText});
}

}  // namespace his::schema::procedures
