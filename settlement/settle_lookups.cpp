/*
 * Answers the single questions a settlement asks, from parameters, direct queries and stored
 * functions. The Load functions read the switches and the rule functions take them as arguments,
 * so the switches stay the same for as long as the caller keeps the struct. IsDBZQuotaSettle and
 * SendsDBZExcessToYB share SchemeSwitchOn for the per-scheme values. The checks return a text, a
 * count or a yes or no and leave the refusal to the caller.
 */
#include "settlement/settle_lookups.h"

#include <QSqlQuery>

#include "core/db/stored_proc.h"
#include "core/params/system_params.h"
#include "insurance/yb_rules_service.h"

namespace his::settlement {

namespace {

// Null and blank-padded columns come out as plain trimmed text, which the comparisons with 1 or 3
// below rely on.
QString Text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

QString UpperParam(const char* name, const char* def) {
  return StoreParam(QString::fromLatin1(name), QString::fromLatin1(def)).trimmed().toUpper();
}

// The stay's insurance category: whether it is insured (fee category 3) and
// whether its scheme is the rural cooperative one; nullopt-like `found`.
struct StayScheme {
  // Stays false when the join yields no row, and SchemeSwitchOn then answers no.
  bool found = false;
  QString feeCategory, rural;
};

// The fee category is taken from the patient row, while the scheme is found through the stay's own
// category and class, so the two come from different records. The values are read by position and
// must follow the select list.
StayScheme ReadStayScheme(Database& db, qint64 stayId) {
  QSqlQuery q = db.select(
      " select A.YBBRLB,C.SFXNH0,A.FBBH00,C.YBZXLB  from  bm_brxxb0 A,zy_brxxb0 B ,IC_YBBRLB C "
      " where A.BRID00=B.BRID00 and B.FBBH00 = C.FBBH00 and B.YBLB00 = C.YBLB00 and B.ZYID00=:lvzyid00 ",
      {{":lvzyid00", stayId}});
  StayScheme s;
  if (!q.next()) return s;
  s.found = true;
  s.rural = Text(q.value(1));
  s.feeCategory = Text(q.value(2));
  return s;
}

// Steps 2 and 3 of the quota rules: an insured stay, and the switch's value
// for its scheme (Y both, M town only, P rural only).
bool SchemeSwitchOn(Database& db, const QString& value, qint64 stayId) {
  const StayScheme s = ReadStayScheme(db, stayId);
  if (!s.found || s.feeCategory != "3") return false;
  // Town means any rural flag but 1, an empty one included: for a stay with flag 0, M gives true
  // and P false. A value outside Y, M and P switches the rule off.
  if (value == "Y") return true;
  if (value == "M") return s.rural != "1";
  if (value == "P") return s.rural == "1";
  return false;
}

Money MoneyOf(const QVariant& v) { return Money::fromVariant(v); }

}  // namespace

SettleLookupParams LoadSettleLookupParams() {
  SettleLookupParams p;
  p.dbzQuotaSettle = UpperParam("ZY_DBZCEFKJS", "N");
  p.dbzExcessToYB = UpperParam("ZY_DBZJSCESFFSYB", "Y");
  p.dbzSplitInterface = UpperParam("ZY_YBDBZJSJK", "N");
  p.traumaSettles = UpperParam("ZY_ZDWSWDJSFJS", "Y");
  return p;
}

DiagCodeParams LoadDiagCodeParams() {
  DiagCodeParams p;
  p.mode = UpperParam("ZY_CYJSBQZDFS", "0");
  p.dbzCodeFirst = UpperParam("ZY_DBZJSBQBMFS", "Y");
  return p;
}

Money GetDBZAmount(Database& db, const QString& code, const QString& kind, qint64 stayId) {
  // The stored function takes the stay first, unlike the C++ parameter order.
  return MoneyOf(callFunction(db, QStringLiteral("SF_ZY_DBZJE00"), {stayId, code, kind}));
}

bool IsDBZQuotaSettle(Database& db, const SettleLookupParams& p, const QString& flag, qint64 stayId) {
  if (p.dbzQuotaSettle == "N" || flag == "-1") return false;
  return SchemeSwitchOn(db, p.dbzQuotaSettle, stayId);
}

bool SendsDBZExcessToYB(Database& db, const SettleLookupParams& p, const QString& kind, qint64 stayId) {
  // Kind 0 is sent whatever the switch says. Y also holds here for a stay that is not insured,
  // which SchemeSwitchOn would turn down.
  if (kind == "0" || p.dbzExcessToYB == "Y") return true;
  return SchemeSwitchOn(db, p.dbzExcessToYB, stayId);
}

int CountDBZSplitSettlements(Database& db, const SettleLookupParams& p, qint64 stayId, qint64 mainSettlementNo) {
  if (p.dbzQuotaSettle == "N" || p.dbzSplitInterface != "M") return 0;
  return db
      .scalar(" select  count(1)num  from  ZY_JZB000_DBZ000  where  zyid00= :lvZYID00 and ZCJZDH = :lvZCJZDH ",
              {{":lvZYID00", stayId}, {":lvZCJZDH", mainSettlementNo}})
      .toInt();
}

Money GetDBZChargeTotal(Database& db, qint64 stayId, qint64 documentNo, qint64 batchId) {
  // A nonzero document is summed within its stay; with 0 only the batch counts and the stay plays
  // no part.
  if (documentNo != 0)
    return MoneyOf(db.scalar("select sum(HJJE00)HJJE00 from ZY_BRFY00_DBZ000 Where zyid00=:LVZYID00 and DJH000=:LVDJH000",
                             {{":LVZYID00", stayId}, {":LVDJH000", documentNo}}));
  return MoneyOf(db.scalar("select nvl(sum(YBSXCE),0) HJJE00 from  BM_ZYCFMX_TEMP00 where id0000=:lvid0000",
                           {{":lvid0000", batchId}}));
}

Money GetYBDBZSettleAmount(Database& db, qint64 stayId, int flag, const DBZSettleInputs& in, const QString& code) {
  // Nothing but position tells the nine amounts apart, so their order has to match the function's
  // parameters.
  return MoneyOf(callFunction(db, QStringLiteral("SF_ZY_YBJSDBZJE"),
                              {stayId, flag, in.bcbxf0.toVariant(), in.jjzfe0.toVariant(), in.zhzfe0.toVariant(),
                               in.grzfe0.toVariant(), in.gwybz0.toVariant(), in.bcyljz.toVariant(),
                               in.sjgrzf.toVariant(), in.dbzxe0.toVariant(), in.hjje00.toVariant(), code}));
}

QString GetYNFlagByKind(const QString& flag, const QString& first, const QString& second, const QString& kind) {
  // With kind 0 only the first text matters, with kind 1 only the second: kind 1, first filled and
  // second empty gives N.
  if (flag == "-1") return QStringLiteral("N");
  if ((kind == "0" && !first.isEmpty()) || (kind == "1" && !second.isEmpty())) return QStringLiteral("Y");
  return QStringLiteral("N");
}

QString CheckCYJSData(Database& db, const QString& mode, const QString& inpatientNo, const QString& cutoff,
                      qint64 patientId, qint64 stayId) {
  return Text(callFunction(db, QStringLiteral("SF_ZY_CHECK_CYJSDATA"),
                           {mode, patientId, stayId, inpatientNo.trimmed(), cutoff}));
}

QString CheckTraumaRegistration(Database& db, const SettleLookupParams& p, qint64 stayId, int feeCategory) {
  if (feeCategory != 3 || p.traumaSettles != "N") return {};
  const Binds stay{{":lvzyid00", stayId}};
  if (db.scalar("select count(1) num000 from bq_brzdxx a,xt_icd900 b where a.zdm000=b.icd900 and b.SFWS00=1 and  "
                "a.zyid00=:lvzyid00",
                stay)
          .toInt() <= 0)
    return {};
  if (db.scalar("select count(1)num000 from ZY_RYDJB0 where zyid00=:lvzyid00 and JLLB00='1'", stay).toInt() > 0)
    return {};
  return QStringLiteral("该病人诊断信息为外伤，在院内未做外伤登记。请先做外伤登记后方可出院结算！");
}

// Adds three counts, so the result says how many entries are open, not of which sort. An entry
// counts when the record it refers to has a charge with settlement number 0. Adding 0 to JZDH00
// changes no value; in Oracle it keeps an index on that column out of the plan.
int CountOpenOrdersBeforeCY(Database& db, qint64 stayId) {
  const Binds stay{{":lvZYID00", stayId}};
  // Status 5 counts at once; status 0 counts only while FYRQ00 of the referred prescription is
  // null or 20991231. The drug requests below follow the same rule.
  int n = db.scalar(
                " select count(*)Num from  YF_ZYCF00 A,BM_YGBM00 B  where  A.CZY000 = B.YGBH00  and  A.ZYID00 = :lvZYID00"
                " and  A.CFZT00 in('0','5') and  A.BCCFH0  in (select E.CFLSH0 from  yf_zycf00 E,zy_brfy00 F"
                " where E.DJH000 = F.DJH000 and F.JZDH00+0 = 0 and F.ZYID00=A.ZYID00 "
                " and (A.CFZT00='0' and nvl(E.FYRQ00,'20991231')='20991231' or A.CFZT00<>'0') ) ",
                stay)
              .toInt();
  // The stay is matched through ZYGHID when the item has one and through ZYID00 otherwise.
  n += db.scalar("select count(*)Num from  VW_ZY_YJYW00 A where  A.ZYID00 = :lvZYID00"
                 " and  A.CXDJH0 in ( select YJDJH0  from  YJ_YW0000 where COALESCE(ZYGHID, ZYID00) = A.ZYID00  and  SFDJH0 in"
                 " ( select DJH000 from ZY_BRFY00  where ZYID00=A.ZYID00 and JZDH00+0 = 0 )) "
                 " and  A.SFDJH0 = 0 ",
                 stay)
           .toInt();
  n += db.scalar(
                 " select  count(*)Num from  YF_YZYPSQ A,BM_YGBM00 B  where  A.CZY000 = B.YGBH00  and  A.ZYID00 = :lvZYID00"
                 " and  A.QLZT00 in ('0','5') and  A.CXPCID  in (select E.YPQLPC from  YF_YZYPSQ E,ZY_BRFY00 F"
                 " where E.DJH000 = F.DJH000 and F.JZDH00+0 = 0 and F.ZYID00=A.ZYID00 "
                 "  and (A.QLZT00='0' and nvl(E.FYRQ00,'20991231')='20991231' or A.QLZT00<>'0') ) ",
                 stay)
           .toInt();
  return n;
}

QString GetZTJMCheckText(Database& db, const QString& startDate, const QString& endDate, qint64 stayId) {
  return Text(callFunction(db, QStringLiteral("SF_ZY_ZTJMJY"), {startDate, endDate, stayId}));
}

bool CheckSFXMZMYHJM(Database& db, const QString& inpatientFlag, qint64 patientId) {
  // Any other answer, a null included, counts as no.
  return Text(callFunction(db, QStringLiteral("SF_SF_SFXMZMYHJM"), {patientId, inpatientFlag})) == "1";
}

Money GetCXJSAmount(Database& db, qint64 stayId, qint64 documentNo, Money amount) {
  return MoneyOf(callFunction(db, QStringLiteral("SF_ZY_CXJSJE"), {stayId, documentNo, amount.toVariant()}));
}

QString ChooseSettleDiagCode(Database& db, const DiagCodeParams& p, const QString& diagCode, const QString& dbzCode,
                             qint64 patientId, qint64 stayId) {
  // Mode 0 looks at the single-disease code alone: switch Y sends it, N sends the main diagnosis,
  // and another value keeps diagCode. In other modes Y works the same, but the main diagnosis is
  // taken only when diagCode is empty and the patient's own parameter says Y.
  QString result = diagCode;
  const bool dbzFirst = !dbzCode.isEmpty() && p.dbzCodeFirst == "Y";
  if (p.mode != "0") {
    const QString perPatient =
        diagCode.isEmpty()
            ? Text(callFunction(db, QStringLiteral("SF_SF_XTCS00"), {patientId, QStringLiteral("ZY_CYJSBQZDFS")}))
                  .toUpper()
            : QStringLiteral("N");
    if (dbzFirst) result = dbzCode;
    else if (perPatient == "Y") result = insurance::GetMainDiagnosisCode(db, stayId, patientId);
  } else if (!dbzCode.isEmpty()) {
    if (dbzFirst) result = dbzCode;
    else if (p.dbzCodeFirst == "N") result = insurance::GetMainDiagnosisCode(db, stayId, patientId);
  }
  // A lookup that finds no main diagnosis falls back to the caller's code: in mode 0 with a
  // single-disease code and switch N, a given K35 is still sent.
  return result.isEmpty() ? diagCode : result;
}

}  // namespace his::settlement
