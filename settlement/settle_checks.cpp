/*
 * Answers the settlement form's questions about a stay and makes the two changes that need a
 * transaction of their own. The checks count rows or compare parameter values and hand back a
 * number, a flag or a ready Chinese text, where an empty text means nothing stands in the way;
 * showing it is left to the caller. The switches are loaded once into DischargeCheckParams and
 * passed from check to check, so one discharge is judged by one set of values. LooseCondition is
 * shared by the prescription queries to keep them agreed on which rows count.
 */
#include "settlement/settle_checks.h"

#include <QDate>
#include <QSqlQuery>

#include "core/db/stored_proc.h"
#include "core/db/transaction_guard.h"
#include "core/params/system_params.h"

namespace his::settlement {

// The first test ignores mergeParam: owner "0" must wait while there are two or more owners. The
// second concerns "-1", the combined choice: ("-1", 2, "N", false) is refused, but the same call
// with selfPayChosen true passes. With one owner neither test applies.
QString OwnerRefusal(const QString& ownerValue, int ownerCount, const QString& mergeParam, bool selfPayChosen) {
  if (ownerValue == QLatin1String("0") && ownerCount > 1) return QStringLiteral("母亲无法先结算，请先结算婴儿费用！");
  if (mergeParam == QLatin1String("N") && ownerCount > 1 && !selfPayChosen && ownerValue == QLatin1String("-1"))
    return QStringLiteral("婴儿和母亲费用不能合并一起结算,请先结算婴儿费用！");
  return {};
}

// The flag is asked first, and at zero or below both lists stay empty without the item query being
// run.
HighPriceItems ReadHighPriceItems(Database& db, qint64 stay, const QString& priceFloor, const QString& today) {
  HighPriceItems out;
  out.flag = callFunction(db, QStringLiteral("SF_ZY_SFXYYBSP"), {stay}).toInt();
  if (out.flag <= 0) return out;
  // A floor that cannot be parsed counts as zero, which widens the list to items of any price from
  // zero up.
  const Money floor = Money::parse(priceFloor.trimmed()).value_or(Money());
  // The inner query takes documents not yet settled (JZDH00 = 0), and its grouping turns repeated
  // charge lines of one item into a single name. The subquery counts that item's approvals for
  // this stay whose JSSYRQ is today or later.
  QSqlQuery q = db.select(
      "select d.XMMC00, coalesce((select count(*) from YK_YBMLSP s where s.ZYID00 = d.ZYID00 and s.SFXMID = d.XMBH00 "
      "and s.ZFRQ00 = '20991231' and s.JSSYRQ >= :lvToday), 0) SPBZ00 from "
      "(select b.ZYID00, a.XMBH00, a.XMMC00 from ZY_FYMX00 a, ZY_BRFY00 b, BM_YYSFXM c where b.ZYID00 = :lvZYID00 "
      "and a.DJH000 = b.DJH000 and a.XMBH00 = c.SFXMID and c.JSXM00 = '2' and b.JZDH00 = 0 and a.XMDJ00 >= :lvFloor "
      "group by b.ZYID00, a.XMBH00, a.XMMC00) d order by d.XMMC00",
      {{":lvToday", today}, {":lvZYID00", stay}, {":lvFloor", floor.toVariant()}});
  while (q.next()) {
    const QString name = q.value(0).toString().trimmed();
    (q.value(1).toInt() == 0 ? out.unapproved : out.approved) << name;
  }
  return out;
}

// Approved items alone give no warning; they are added just to complete the picture beside
// unapproved ones. With A and B unapproved and C approved the text has five lines parted by "\r":
// heading, A, B, second heading, C.
QString HighPriceWarning(const QString& priceFloor, const HighPriceItems& items) {
  if (items.unapproved.isEmpty()) return {};
  QString text = QStringLiteral("存在如下单价超") + priceFloor + QStringLiteral("元的项目未审批:") + QStringLiteral("\r") +
                 items.unapproved.join(QStringLiteral("\r"));
  if (!items.approved.isEmpty())
    text += QStringLiteral("\r") + QStringLiteral("如下项目已审批:") + QStringLiteral("\r") + items.approved.join(QStringLiteral("\r"));
  return text;
}

// Values are trimmed because the checks compare them with bare letters. looseRx is also put in
// upper case here; the others are compared as stored.
DischargeCheckParams LoadDischargeCheckParams() {
  DischargeCheckParams p;
  p.mainDiagnosis = StoreParam("BQ_YBCYSFBXLRCYZD", "N").trimmed();
  p.auditedOnly = StoreParam("ZY_BRCYJSSFXXCYSH", "N").trimmed();
  p.wardLeftOk = StoreParam("ZY_WCKSFYXCYJS", "N").trimmed();
  p.looseRx = StoreParam("ZY_CZWFYLSCFBNCYJS", "N").trimmed().toUpper();
  p.listItems = StoreParam("ZY_CYJSWJZSFTSMX", "N").trimmed();
  p.unbilledStops = StoreParam("ZY_WJZBNCY", "N").trimmed();
  p.cancelAllowed = StoreParam("ZY_SFYXQXRYDJ", "Y").trimmed();
  p.zeroSelfPay = StoreParam("ZY_YXLFYZFBRCYJS", "N").trimmed();
  p.askDiagnoses = StoreParam("ZY_CYSFTSSRJBZD", "N").trimmed();
  return p;
}

// The parameter chooses which arguments matter: "Y" looks at fee alone, "H" at category or rural
// and not at fee. Any other value requires no diagnosis.
bool MainDiagnosisRequired(const DischargeCheckParams& p, const QString& fee, const QString& category,
                           const QString& rural) {
  if (p.mainDiagnosis == QLatin1String("Y")) return fee == QLatin1String("3");
  if (p.mainDiagnosis == QLatin1String("H")) return category == QLatin1String("@") || rural == QLatin1String("1");
  return false;
}

namespace {

// Binds just :lvZYID00, so the statement passed in must use that placeholder and no other.
int Count(Database& db, const QString& sql, qint64 stay) {
  return db.scalar(sql, {{":lvZYID00", stay}}).toInt();
}

// The text starts with " and", so it has to follow an existing where condition. Under "M" it drops
// prescriptions with CFSRBZ '5'; for other values it adds nothing.
QString LooseCondition(const DischargeCheckParams& p) {
  return p.looseRx == QLatin1String("M") ? QStringLiteral(" and CFSRBZ not in ('5')") : QString();
}

// Takes the first selected column in the query's own order, so a statement that needs sorted
// output must bring its order by.
QStringList Column(Database& db, const QString& sql, qint64 stay) {
  QStringList out;
  QSqlQuery q = db.select(sql, {{":lvZYID00", stay}});
  while (q.next()) out << q.value(0).toString().trimmed();
  return out;
}

}  // namespace

bool HasMainDiagnosis(Database& db, qint64 stay) {
  return Count(db, "select count(*) from bq_brzdxx where zdlb00 = '3' and zyid00 = :lvZYID00", stay) > 0;
}

bool HasOperationRecord(Database& db, qint64 stay) {
  return Count(db, "select count(*) from bq_ssmzxx where zyid00 = :lvZYID00", stay) > 0;
}

// auditedOnly outranks wardLeftOk: with both at "Y" a stay in state '3' is refused, as just '8'
// counts. The wardLeftOk branch looks at the first character, so a state such as '31' would pass
// there, while the default branch wants exactly '3'.
bool StayMaySettle(Database& db, const DischargeCheckParams& p, qint64 stay) {
  QString sql;
  if (p.auditedOnly == QLatin1String("Y"))
    sql = "select count(*) NUM from zy_brxxb0 where ZYID00 = :lvZYID00 and BRZT00 = '8'";
  else if (p.wardLeftOk == QLatin1String("Y"))
    sql = "select count(*) NUM from zy_brxxb0 where ZYID00 = :lvZYID00 and substr(BRZT00, 1, 1) in ('1', '2', '3')";
  else
    sql = "select count(*) NUM from zy_brxxb0 where ZYID00 = :lvZYID00 and BRZT00 = '3'";
  return Count(db, sql, stay) >= 1;
}

// With the switch off this reports 0 without a query. The same prescriptions still turn up in
// OpenItemsText, where the cashier may be allowed to go on.
int LoosePrescriptions(Database& db, const DischargeCheckParams& p, qint64 stay) {
  if (p.looseRx != QLatin1String("Y") && p.looseRx != QLatin1String("M")) return 0;
  return Count(db,
               "select count(*) NUM from yf_zycf00 where ZYID00 = :lvZYID00" + LooseCondition(p) +
                   " and CFZT00 = '1' and SFKSLY = 'N'",
               stay);
}

// The four fragments begin at "from" so that the listing and the counting mode test the same rows.
// An unbilled prescription 1001 gives "处方号:1001,未记账," when listed and "处方单未记账," when counted. The
// text ends in a comma because the form appends its own sentence.
QString OpenItemsText(Database& db, const DischargeCheckParams& p, qint64 stay) {
  const QString unbilledRx = "from yf_zycf00 where BCCFH0 is null and ZYID00 = :lvZYID00 and CFZT00 = '0'";
  const QString undispensedRx =
      "from yf_zycf00 where ZYID00 = :lvZYID00" + LooseCondition(p) + " and CFZT00 = '1' and SFKSLY = 'N'";
  const QString unbilledTech = "from VW_ZY_YJYW00 where cxdjh0 is null and ZYID00 = :lvZYID00 and ZJE000 <> 0";
  const QString unbilledDrugs = "from YF_YZYPSQ where ZYID00 = :lvZYID00 and QLZT00 = '0' and CXBZ00 = 'Z'";
  QString text;
  if (p.listItems == QLatin1String("Y")) {
    for (const QString& n : Column(db, "select CFLSH0 " + unbilledRx + " order by CFLSH0", stay))
      text += QStringLiteral("处方号:") + n + QStringLiteral(",") + QStringLiteral("未记账,");
    for (const QString& n : Column(db, "select CFLSH0 " + undispensedRx + " order by CFLSH0", stay))
      text += QStringLiteral("处方号:") + n + QStringLiteral(",") + QStringLiteral("未发药,");
    for (const QString& n : Column(db, "select ZLXMJC " + unbilledTech + " order by YJDJH0", stay))
      text += QStringLiteral("医技项目:") + n + QStringLiteral(",") + QStringLiteral("未记账,");
    // distinct names an order once even if several of its drug rows are open.
    for (const QString& n : Column(db, "select distinct YZID00 " + unbilledDrugs + " order by YZID00", stay))
      text += QStringLiteral("医嘱号:") + n + QStringLiteral(",") + QStringLiteral("医嘱药品未记账,");
    return text;
  }
  if (Count(db, "select count(*) NUM " + unbilledRx, stay) > 0) text += QStringLiteral("处方单未记账,");
  if (Count(db, "select count(*) NUM " + undispensedRx, stay) > 0) text += QStringLiteral("处方单未发药,");
  if (Count(db, "select count(*) NUM " + unbilledTech, stay) > 0) text += QStringLiteral("医技单未记账,");
  if (Count(db, "select count(*) NUM " + unbilledDrugs, stay) > 0) text += QStringLiteral("医嘱药品未记账,");
  return text;
}

// Repeats three of the OpenItemsText conditions, narrowed to departments with bmxz00 '5'; the drug
// orders of YF_YZYPSQ are not looked at. What it finds is therefore part of the open items too,
// which is why the form can test it inside that branch.
QString OtherDeptItemsText(Database& db, const DischargeCheckParams& p, qint64 stay, bool otherDept) {
  if (!otherDept) return {};
  const QString techDepts = QStringLiteral("(select bmbh00 from bm_bmbm00 where bmxz00 = '5')");
  QString text;
  if (Count(db,
            "select count(*) NUM from yf_zycf00 where BCCFH0 is null and ZYID00 = :lvZYID00 and dqks00 in " + techDepts +
                " and CFZT00 = '0'",
            stay) > 0)
    text += QStringLiteral("处方单未记账,");
  if (Count(db,
            "select count(*) NUM from yf_zycf00 where ZYID00 = :lvZYID00" + LooseCondition(p) + " and dqks00 in " +
                techDepts + " and CFZT00 = '1' and SFKSLY = 'N'",
            stay) > 0)
    text += QStringLiteral("处方单未发药,");
  if (Count(db,
            "select count(*) NUM from VW_ZY_YJYW00 where cxdjh0 is null and KDKSBH in " + techDepts +
                " and ZYID00 = :lvZYID00 and ZJE000 <> 0",
            stay) > 0)
    text += QStringLiteral("医技单未记账,");
  return text;
}

int OpenAccountCount(Database& db, qint64 patient) {
  return db
      .scalar("select count(*) NUM from ZY_BRZHXX where BRID00 = :lvBRID00 and SFDJ00 <> '2' and JFLBID <> 0",
              {{":lvBRID00", patient}})
      .toInt();
}

// Calendar days decide first, then the time of day. Admitted Monday at 10:00:00, a stay is not
// older on Tuesday at 10:00:00, is older at 10:00:01, and is older at any time on Wednesday.
bool OlderThanADay(const QString& admitDate, const QString& admitTime, const QString& today, const QString& now) {
  const QDate admitted = QDate::fromString(admitDate.trimmed(), QStringLiteral("yyyyMMdd"));
  const QDate day = QDate::fromString(today.trimmed(), QStringLiteral("yyyyMMdd"));
  // A date that cannot be read gives false, so the form does not refuse the stay for its age.
  if (!admitted.isValid() || !day.isValid()) return false;
  const qint64 days = admitted.daysTo(day);
  if (days >= 2) return true;
  // Comparing the times as text works because HH:MM:SS has a fixed width with leading zeros.
  return days == 1 && now.trimmed() > admitTime.trimmed();
}

// An unknown stay gives two empty texts, which OlderThanADay then answers with false.
std::pair<QString, QString> StayAdmittedAt(Database& db, qint64 stay) {
  QSqlQuery q = db.select("select RYRQ00, RYSJ00 from ZY_BRXXB0 where ZYID00 = :lvZYID00", {{":lvZYID00", stay}});
  if (!q.next()) return {};
  return {q.value(0).toString().trimmed(), q.value(1).toString().trimmed()};
}

// Does not check that the charges are zero; the caller must have done so. The sequence number is
// drawn first because the later statements carry it, and it is also the return value.
qint64 CloseStayWithoutCharges(Database& db, qint64 stay, qint64 patient, int operatorId) {
  TransactionGuard tx(db);
  const qint64 n = db.nextVal(QStringLiteral("SQ_ZY_JZB000_JZDH00"));
  // The JZDH00 = 0 condition leaves documents of earlier settlements with their own number.
  db.exec("update ZY_BRFY00 set JZDH00 = :lvJZDH00 where ZYID00 = :lvZYID00 and JZDH00 = 0",
          {{":lvJZDH00", n}, {":lvZYID00", stay}});
  db.exec("update BQ_BRLDXX set YXBZ00 = '0' where ZYID00 = :lvZYID00", {{":lvZYID00", stay}});
  // State '1' takes the stay out of what StayMaySettle accepts under the default switches.
  db.exec("update ZY_BRXXB0 set CYDJRQ = null, CYDJSJ = null, BRZT00 = '1' where ZYID00 = :lvZYID00",
          {{":lvZYID00", stay}});
  // Selecting from ZY_BRXXB0 supplies the stay's current DQBQ00 for JZBQH0.
  db.exec("insert into ZY_JZB000 (JZDH00, BRID00, ZYID00, BRZJE0, JZJE00, GFJE00, HJJE00, JMJE00, GRZHZF, TCJJZF, "
          "ZFJE00, PJH000, JZRQ00, JZSJ00, XJFKJE, ZZFKJE, JZY000, YSZJE0, ZZZJE0, CYYSK0, CYYTK0, JZBQH0) "
          "select :lvJZDH00, :lvBRID00, :lvZYID00, 0, 0, 0, 0, 0, 0, 0, 0, -1, SERVER_DATE(), SERVER_TIME(), 0, 0, "
          ":lvJZY000, 0, 0, 0, 0, DQBQ00 from ZY_BRXXB0 where ZYID00 = :lvZYID00",
          {{":lvJZDH00", n}, {":lvBRID00", patient}, {":lvZYID00", stay}, {":lvJZY000", operatorId}});
  db.exec("insert into ZY_JZMXXM (JZDH00, MXID00, JSBZ00) select :lvJZDH00, a.MXID00, 1 from ZY_FYMX00 a, ZY_BRFY00 b "
          "where b.ZYID00 = :lvZYID00 and a.DJH000 = b.DJH000",
          {{":lvJZDH00", n}, {":lvZYID00", stay}});
  tx.commit();
  return n;
}

// Reads the old stay before the transaction starts, then admits and resets the patient within it.
// An empty message in the result is what ok() takes as success.
ReadmitResult ReadmitAsSelfPay(Database& db, const ReadmitInput& in) {
  ReadmitResult out;
  const qint64 current = callFunction(db, QStringLiteral("SF_ZY_ZYID00"), {in.patient}).toLongLong();
  // SF_ZY_ZYID00's answer is preferred, and in.stay is used when it gives 0. Both department joins
  // are inner joins, so a stay whose RYBQ00 or RZKS00 has no match in BM_BMBM00 is also reported
  // as not found.
  QSqlQuery q = db.select(
      "select A.MRN000, A.BRCSRQ, A.BRMZ00, A.BRGJ00, A.YBLB00, A.BRZJBH, A.TYDWMC, A.BRJTDZ, A.BRLXXM, A.BRDH00, "
      "B.RYSQK0, B.RYLB00, C.BMMC00 DQBQMC, D.BMMC00 RYKSMC, B.RYCWH0, B.ZRYS00, B.ZRYSXM, B.SXYS00, B.SXYSXM, "
      "B.BRRYCS from BM_BRXXB0 A, ZY_BRXXB0 B, BM_BMBM00 C, BM_BMBM00 D "
      "where A.BRID00 = B.BRID00 and B.RYBQ00 = C.BMBH00 and B.RZKS00 = D.BMBH00 and A.BRID00 = :lvBRID00 "
      "and B.ZYID00 = :LvZYID00",
      {{":lvBRID00", in.patient}, {":LvZYID00", current ? current : in.stay}});
  if (!q.next()) {
    out.message = QStringLiteral("找不到病人的住院信息,不能重新入院!");
    return out;
  }
  // The indexes follow the select list, from 0 for MRN000 to 18 for SXYSXM; inserting a column
  // there shifts the arguments below.
  auto v = [&](int i) { return q.value(i).toString().trimmed(); };
  TransactionGuard tx(db);
  StoredProc sp(db, QStringLiteral("SP_ZY_BRRYDJ"));
  // AD_YZCS00 is the old BRRYCS plus one, so 2 becomes 3 and an empty value 1. AS_COMMIT "N"
  // leaves the commit to tx, which keeps the admission and the reset below together.
  sp.set("AD_BRID00", in.patient)
      .set("AS_MRN000", v(0))
      .set("AS_ZYH000", in.inpatientNo.trimmed())
      .set("AS_YBZYH0", "0")
      .set("AS_XM0000", in.name.trimmed())
      .set("AS_XB0000", in.sex.trimmed())
      .set("AS_CSRQ00", v(1))
      .set("AD_FBBH00", 1)
      .set("AS_RYRQ00", in.today)
      .set("AS_RYSJ00", in.now)
      .set("AD_RYCZY0", in.operatorId)
      .set("AS_CZYXM0", in.operatorName)
      .set("AD_BRMZ00", v(2))
      .set("AD_BRGJ00", v(3))
      .set("AD_TBZX00", v(4))
      .set("AD_ZJHM00", v(5))
      .set("AD_DWMC00", v(6))
      .set("AD_BRJTDZ", v(7))
      .set("AD_LXR000", v(8))
      .set("AD_BRLXDH", v(9))
      .set("AS_RYZD00", QString())
      .set("AS_RYSQK0", v(10))
      .set("AS_RYLB00", v(11))
      .set("AS_RYBQMC", v(12))
      .set("AS_RZKSMC", v(13))
      .set("AS_RYCWH0", v(14))
      .set("AS_BRZT00", "1")
      .set("AD_ZZYS00", QString())
      .set("AD_ZRYS00", v(15))
      .set("AS_ZRYSXM", v(16))
      .set("AD_SXYS00", v(17))
      .set("AS_SXYSXM", v(18))
      .set("AS_JFBZ00", "0")
      .set("AS_JFLBMC", QStringLiteral("住院预交金"))
      .set("AD_XJYE00", 0)
      .set("AD_ZZYE00", 0)
      .set("AS_ZFFSMC", QStringLiteral("现金"))
      .set("AS_ZPH000", QString())
      .set("AS_ZPKHYH", QString())
      .set("AS_ZPDWMC", QString())
      .set("AS_YJJXH0", "0")
      .set("AS_BRRYCS", 1)
      .set("AD_YZCS00", q.value(19).toInt() + 1)
      .set("AD_YZYBJE", 0)
      .set("AD_SZYS00", 0)
      .set("AS_GSDJH0", "0")
      .set("AS_COMMIT", "N");
  // Releases the cursor before the procedure runs; values from q must be read above this line.
  q.finish();
  sp.exec();
  if (!sp.succeeded()) {
    out.message = sp.userMessage();
    out.detail = sp.systemMessage();
    return out;  // the guard rolls back
  }
  // Must come after the select: AD_TBZX00 was filled from the old YBLB00, which this sets to '0'.
  db.exec("update BM_BRXXB0 set FBBH00 = 1, YBKH00 = '0', YBID00 = '0', YBLB00 = '0', YBBRLB = '0' "
          "where BRID00 = :lvBRID00",
          {{":lvBRID00", in.patient}});
  tx.commit();
  return out;
}

// Hands out a reference to one static flag, so the same call serves for reading and for setting
// it.
bool& RefundsFollowDeposits() {
  static bool on = false;
  return on;
}

}  // namespace his::settlement
