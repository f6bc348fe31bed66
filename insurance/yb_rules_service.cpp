/*
 * Works out the codes and yes/no answers an insurance exchange needs from three sources: parameter
 * strings in the exchange settings, dictionary and stay tables, and database functions. The
 * functions keep no state of their own; each call reads the database again, so an answer follows
 * the stay as it is at that moment. Database values pass through one helper that turns NULL into
 * an empty string and trims the rest, and many callers then replace an empty result with a default
 * code. The small helpers at the top carry the logic that several public functions share.
 */
#include "insurance/yb_rules_service.h"

#include <QComboBox>
#include <QDate>
#include <QSqlQuery>

#include "core/db/stored_proc.h"

namespace his::insurance {

namespace {

QString Text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

bool IsMaternityOrInjury(const QString& category) {
  return category == "工伤" || category == "生育" || category == "生育实时刷卡住院";
}

// A category without a dictionary entry, or with a blank one, is sent under its own name.
QString MappedCategory(Database& db, const QString& name) {
  const QString m = Text(db.scalar("select BZDYBH from BM_TYZD00 where ZDMC00='医保入院类别对应' and MC0000=:lvMC0000",
                                   {{":lvMC0000", name}}));
  return m.isEmpty() ? name : m;
}

// The scheme row of a patient's current stay: rural flag, fee category, scheme name.
struct SchemeRow {
  bool found = false;
  QString rural, feeCategory, schemeName;
};

SchemeRow CurrentSchemeRow(Database& db, qint64 patientId) {
  SchemeRow r;
  // The highest ZYID00 counts as the current stay. A patient without stays gives NULL, which is
  // bound as 0; the join then finds no row and `found` stays false.
  const QVariant stay = db.scalar("select max(ZYID00) from ZY_BRXXB0 where BRID00 = :lvBRID00",
                                  {{":lvBRID00", patientId}});
  QSqlQuery q = db.select(
      " select C.SFXNH0,A.FBBH00,c.YBMC00 from bm_brxxb0 A,zy_brxxb0 B ,IC_YBBRLB C "
      " where A.BRID00=B.BRID00 and B.FBBH00 = C.FBBH00 and B.YBLB00 = C.YBLB00 and B.BRID00=:lvBRID00 "
      "and B.ZYID00=:LvZYID00",
      {{":lvBRID00", patientId}, {":LvZYID00", stay.isNull() ? QVariant(0) : stay}});
  if (q.next()) {
    r.found = true;
    r.rural = Text(q.value(0));
    r.feeCategory = Text(q.value(1));
    r.schemeName = Text(q.value(2));
  }
  return r;
}

// The scheme selector of ZY_SFQYSYJK and ZY_CYZTLXSFFSBM.
bool SchemeSelected(Database& db, const QString& selector, qint64 patientId) {
  // "0" answers without touching the database. The other values need a scheme row with fee
  // category "3": "1" takes them all, "2" the non-rural, "3" the rural, "4" and "5" go by the
  // scheme's name. An unknown or empty selector means no.
  if (selector == "0") return false;
  const SchemeRow r = CurrentSchemeRow(db, patientId);
  if (!r.found || r.feeCategory != "3") return false;
  if (selector == "1") return true;
  if (selector == "2") return r.rural != "1";
  if (selector == "3") return r.rural == "1";
  if (selector == "4") return r.schemeName.contains("省医保");
  if (selector == "5") return r.schemeName.contains("市医保");
  return false;
}

QDate ServerToday(Database& db) { return db.serverNow().date(); }

// The outcome code of the stay's main discharge diagnosis; "1" when missing.
QString DiagnosisOutcomeCode(Database& db, qint64 stayId) {
  const QVariant zlxg = db.scalar("select ZLXG00 from BQ_BRZDXX where ZYID00 = :lvZYID00 AND ZDLB00='3' limit 1",
                                  {{":lvZYID00", stayId}});
  if (zlxg.isNull()) return "1";
  const QVariant code =
      db.scalar("select JKBH00 from XT_ZLXG00 where DM0000 = :lvDM0000", {{":lvDM0000", Text(zlxg)}});
  // A dictionary row holding an empty, non-NULL code comes back empty here; GetYBDischargeOutcome
  // turns that into "1", GetStayDischargeOutcomeCode passes it on.
  if (code.isNull()) return "1";
  return Text(code);
}

}  // namespace

bool IsRailwayYBCategory(const QString& yblb00) { return yblb00.trimmed().toUpper() == QLatin1String("Z"); }

bool IsRailwayYBPatient(Database& db, qint64 patientId) {
  return IsRailwayYBCategory(
      Text(db.scalar("select YBLB00 from BM_BRXXB0 where BRID00 = :lvBRID00", {{":lvBRID00", patientId}})));
}

QString GetYBAdmissionCategoryCode(Database& db, const YBExchangeSettings& s, const YBExchangeValues& v,
                                   const QString& name) {
  // The numeric code survives only if neither parameter below overrides it. For "工伤" it is "12",
  // but paramRYLBMC "Y" gives back "工伤" and a paramRYLBSFFSBM other than "N" gives the
  // dictionary's value.
  QString r = name;
  if (s.paramSFQZGSYB && v.YBReplyId != v.YBReplyCardNo && s.paramGSSYJKQY != "N") {
    static const QHash<QString, QString> codes = {
        {"普通", "01"}, {"家庭病床", "02"}, {"生育", "11"}, {"工伤", "12"}, {"生育实时刷卡住院", "13"}};
    // A name outside the table is sent as "01", the code of "普通".
    r = codes.value(name, "01");
  }
  if (s.paramRYLBMC.toUpper() == "Y") return name;
  if (s.paramRYLBSFFSBM != "N") return MappedCategory(db, name);
  return r;
}

QString GetStayYBAdmissionCategoryCode(Database& db, const YBExchangeSettings& s, const YBExchangeValues& v,
                                       const QString& name, qint64 stayId) {
  // Unlike GetYBAdmissionCategoryCode, this one does not look at paramGSSYJKQY, and "家庭病床" gets
  // "01" instead of "02".
  QString r = name;
  if (s.paramSFQZGSYB && v.YBReplyId != v.YBReplyCardNo) {
    static const QHash<QString, QString> codes = {{"生育", "11"}, {"工伤", "12"}, {"生育实时刷卡住院", "13"}};
    r = codes.value(name, "01");
  }
  if (s.paramRYLBMC.toUpper() == "Y") {
    r = name;
  } else if (s.paramRYLBSFFSBM != "N") {
    QString scheme;
    // Stay id 0 skips the query and leaves the scheme empty, as does a stay without a matching
    // scheme row.
    if (stayId != 0) {
      QSqlQuery q = db.select(
          "select b.SFXNH0,b.YBMC00 from ZY_BRXXB0 a,IC_YBBRLB b where a.ZYID00=:lvZYID00 and a.FBBH00=b.FBBH00 "
          "and a.YBLB00=b.YBLB00 ",
          {{":lvZYID00", stayId}});
      if (q.next()) scheme = Text(q.value(1));
    }
    const QString p = s.paramRYLBSFFSBM;
    const bool railway = scheme.contains("铁路"), rural = scheme.contains("农合");
    // The parameter's letter picks which schemes use the dictionary: "Y" all, "M" all but railway,
    // "P" neither railway nor rural, "Q" rural, "R" railway. With "Q", a scheme name containing
    // "农合" is mapped while one containing "铁路" keeps the value built above. An empty scheme is
    // mapped whatever the letter, "N" excepted.
    if (scheme.isEmpty() || p == "Y" || (p == "M" && !railway) || (p == "P" && !railway && !rural) ||
        (p == "Q" && rural) || (p == "R" && railway))
      r = MappedCategory(db, name);
  }
  return r.isEmpty() ? name : r;
}

QStringList YBAdmissionCategoryNames(Database& db, const QString& mode) {
  if (mode != "0" && mode != "1") return {};
  QStringList names;
  if (mode == "1") names << "全部";
  // Entries with a display number sort by it, padded to ten digits so that 2 comes before 12 in a
  // text sort; those with 0 or NULL sort by BH0000 among them.
  QSqlQuery q = db.select(
      "select MC0000 from BM_TYZD00 where ZDMC00='医保入院类别对应' "
      "order by case when coalesce(XSXH00,0)=0 then BH0000 else lpad(cast(XSXH00 as varchar(20)),10,'0') end");
  while (q.next()) names << Text(q.value(0));
  return names;
}

void FillYBAdmissionCategoryCombo(Database& db, QComboBox* combo, const QString& mode) {
  if (mode != "0" && mode != "1") return;
  // The old items go first, so filling the same combo again does not double the names.
  combo->clear();
  combo->addItems(YBAdmissionCategoryNames(db, mode));
}

QString GetStayAdmissionCategory(Database& db, const QString& text, qint64 stayId) {
  return Text(callFunction(db, "SF_ZY_BRRYLBXX", {text, QString::number(stayId)}));
}

QString GetYBSectionPrefix(Database& db, const YBExchangeSettings& s, qint64 stayId) {
  // With paramSFQZGSYB set there is no prefix at all, whatever the stay's category.
  if (s.paramSFQZGSYB) return {};
  const QString c = Text(db.scalar(" select trim(RYLB00) rylb00 from ZY_BRXXB0 where ZYID00=:lvZYID00",
                                   {{":lvZYID00", stayId}}));
  return IsMaternityOrInjury(c) && s.paramGSSYJKQY != "N" ? QStringLiteral("sy") : QString();
}

bool IsYBSchemeInList(const YBExchangeSettings& s, const QString& schemeName) {
  const QString p = s.paramYBSFFSYYTS.trimmed();
  if (p == "0") return false;
  if (p == "1") return true;
  QStringList list;
  for (const QString& e : p.split(',')) list << e.trimmed();
  // A "1" anywhere in the comma list accepts every scheme, just as the lone "1" does.
  if (list.contains("1")) return true;
  // The later test wins when a name holds several of the words. With "2,4", a name containing
  // "省医保" gives 2 and passes, while "市医保" gives 3 and fails.
  int n = 0;
  if (schemeName.contains("省医保")) n = 2;
  if (schemeName.contains("市医保")) n = 3;
  if (schemeName.contains("农合")) n = 4;
  return list.contains(QString::number(n));
}

bool UsesSYInterface(Database& db, const YBExchangeSettings& s, qint64 patientId) {
  return SchemeSelected(db, s.paramSFQYSYJK.trimmed(), patientId);
}

bool SendsCYZTCode(Database& db, const YBExchangeSettings& s, qint64 patientId) {
  return SchemeSelected(db, s.paramCYZTLXSFFSBM.trimmed(), patientId);
}

QString GetStayYBFeeCategory(Database& db, qint64 stayId) {
  // Fee category and insurance category must both match a scheme row; a stay without one falls
  // back to "1", which GetYBAnnualSettleRule answers with "N".
  const QString f = Text(db.scalar(
      "select b.FBBH00 from ZY_BRXXB0 a, IC_YBBRLB b where a.ZYID00=:lvZYID00 and a.FBBH00=b.FBBH00 "
      "and a.YBLB00=b.YBLB00",
      {{":lvZYID00", stayId}}));
  return f.isEmpty() ? QStringLiteral("1") : f;
}

QString GetStayRuralFlag(Database& db, qint64 stayId) {
  const QString f = Text(db.scalar(
      "select b.SFXNH0 from ZY_BRXXB0 a, IC_YBBRLB b where a.ZYID00=:lvZYID00 and a.FBBH00=b.FBBH00 "
      "and a.YBLB00=b.YBLB00",
      {{":lvZYID00", stayId}}));
  return f.isEmpty() ? QStringLiteral("0") : f;
}

QString GetYBAnnualSettleRule(Database& db, const YBExchangeSettings& s, const QString& question, qint64 stayId) {
  // The parameter has the form mode, comma, date: for "2,YYYYMMDD" the mode is "2" and the eight
  // characters from index 2 are the date.
  const QString p = s.paramYBNDJSLXJZRQ;
  const QString mode = p.left(1);
  const QString date = p.mid(2, 8);
  const QDate today = ServerToday(db);
  if (question == "1") {
    // Only fee category "3" can qualify; mode "1" then wants a rural stay, "2" a non-rural one,
    // and "3" takes both.
    if (GetStayYBFeeCategory(db, stayId) != "3") return "N";
    if (mode == "1") return GetStayRuralFlag(db, stayId) == "1" ? "Y" : "N";
    if (mode == "2") return GetStayRuralFlag(db, stayId) != "1" ? "Y" : "N";
    return mode == "3" ? "Y" : "N";
  }
  const QDate d = QDate::fromString(date, "yyyyMMdd");
  // A configured cut-off counts only once it has been reached; a missing, malformed or future date
  // gives way to today.
  if (date.size() == 8 && d.isValid() && d <= today) return date;
  return today.toString("yyyyMMdd");
}

QString GetYBAnnualSettleStartDate(Database& db, const YBExchangeSettings& s, qint64 stayId) {
  if (s.paramYBNDJSLXJZRQ.trimmed() == "0,0") return {};
  const QVariant fb = db.scalar("select FBBH00 from ZY_BRXXB0 where ZYID00 = :lvZYID00", {{":lvZYID00", stayId}});
  const QString feeCategory = fb.isNull() ? QStringLiteral("1") : Text(fb);
  // A start date exists only for a stay whose own fee category is now "1" (NULL counts as "1") and
  // whose latest settlement was made under category 3.
  if (feeCategory != "1") return {};
  const QVariant last = db.scalar("select max(JZDH00) from zy_jzb000 where zyid00 = :lvzyid00", {{":lvzyid00", stayId}});
  if (last.isNull()) return {};
  // If the latest settlement has another category, max() yields NULL, the date is empty and the
  // length check below ends the search.
  const QString date = Text(db.scalar(
      "Select max(YBSM03)NDJSRQ from zy_jzb000  where zyid00=:lvzyid00 and  JZDH00=:lvJZDH00 and fbbh00=3",
      {{":lvzyid00", stayId}, {":lvJZDH00", last}}));
  const QDate d = QDate::fromString(date, "yyyyMMdd");
  if (date.size() != 8 || !d.isValid()) return {};
  const QDate today = ServerToday(db);
  // The settled date must lie before today, in this year or the last. A settlement up to 31
  // December of last year gives 1 January of this year.
  if (d < today && (d.year() == today.year() || d.year() == today.year() - 1))
    return d.addDays(1).toString("yyyyMMdd");
  return {};
}

QString GetYBDischargeOutcome(Database& db, const QString& outcomeName, const QString& settleMode,
                              const QString& codesFlag, qint64 stayId) {
  // Without the "Y" flag the result is a name: the two interim settlement modes override the given
  // outcome, and an empty one becomes "治愈".
  if (codesFlag != "Y") {
    QString r = outcomeName;
    if (settleMode == "医保病人年度结算") r = "结转出院";
    else if (settleMode == "中途结算") r = "其他";
    return r.isEmpty() ? QStringLiteral("治愈") : r;
  }
  if (settleMode == "医保病人年度结算" || settleMode == "中途结算") return "7";
  QString r;
  // A given outcome name is looked up directly; only without one does the stay's main diagnosis
  // decide.
  if (!outcomeName.isEmpty()) {
    const QVariant c = db.scalar("select  JKBH00  from  XT_ZLXG00  where  MC0000 = :lvMC0000 ",
                                 {{":lvMC0000", outcomeName}});
    r = c.isNull() ? QStringLiteral("1") : Text(c);
  } else {
    r = DiagnosisOutcomeCode(db, stayId);
  }
  return r.isEmpty() ? QStringLiteral("1") : r;
}

QString GetStayDischargeOutcomeCode(Database& db, qint64 stayId) { return DiagnosisOutcomeCode(db, stayId); }

bool IsSYDisease(Database& db, const YBExchangeSettings& s, const QString& code) {
  if (code.isEmpty() || s.paramGSSYJKQY == "N") return false;
  return db.scalar("select count(1) num from BM_TYZD00 where ZDMC00='生育病种名称维护' and trim(BH0000)=:lvBH0000",
                   {{":lvBH0000", code.trimmed()}})
             .toLongLong() > 0;
}

QString GetMainDiagnosisCode(Database& db, qint64 stayId, qint64 patientId) {
  // Without a stay id, the patient's newest stay that has a main diagnosis is used, which need not
  // be the newest stay.
  if (stayId == 0) {
    return Text(db.scalar("select A.ZDM000 from BQ_BRZDXX A, ZY_BRXXB0 B where A.ZYID00 = B.ZYID00 and "
                          "B.BRID00 = :lvBRID00 and A.ZDLB00='3' order by A.ZYID00 desc limit 1",
                          {{":lvBRID00", patientId}}));
  }
  return Text(db.scalar("select A.ZDM000 from BQ_BRZDXX A, ZY_BRXXB0 B where A.ZYID00 = B.ZYID00 and "
                        "B.BRID00 = :lvBRID00 and A.ZYID00 = :lvZYID00 and A.ZDLB00='3' limit 1",
                        {{":lvBRID00", patientId}, {":lvZYID00", stayId}}));
}

QString GetYBDiseaseCode(Database& db, const QString& code, const QString& kind, qint64 patientId) {
  // The database function takes kind, patient and code in that order, not in the order of this
  // function's parameters.
  return Text(callFunction(db, "SF_SF_YBBZBM", {kind, patientId, code}));
}

QString GetYBDiagnosisCode(Database& db, const QString& code, qint64 patientId, qint64 stayId) {
  const QString r = Text(callFunction(db, "SF_ZY_YBZDBM", {patientId, stayId, code.trimmed()}));
  // When the function has no answer, the caller's code goes back as it came, untrimmed.
  return r.isEmpty() ? code : r;
}

QString GetRequestBQBM00(Database& db, const QString& code, const QString& dbzCode, const QString& kind,
                         qint64 stayId, qint64 patientId) {
  return Text(callFunction(db, "SF_ZY_BQBM00", {kind, stayId, patientId, code, dbzCode}));
}

QString GetYBDeptCode(Database& db, int kind, qint64 id) {
  return Text(callFunction(db, "SF_ZY_GetYYKSBM", {id, kind}));
}

QString GetDBZInterfaceFlag(Database& db, qint64 stayId) {
  const QString flag = Text(callFunction(db, "SF_ZY_SFQYDBZJK", {stayId}));
  return flag.isEmpty() ? QStringLiteral("-1") : flag;
}

QString GetYBSendType(Database& db, const QString& schemeName, qint64 patientId) {
  const QString r = Text(callFunction(db, "SF_ZY_FSDYLX", {patientId, schemeName}));
  return r.isEmpty() ? QStringLiteral("0") : r;
}

QString GetYBBirthDate(Database& db, const QString& insuredId, const QString& age) {
  return Text(callFunction(db, "SF_SF_YBCSRQ", {insuredId, age}));
}

QString GetPatientICCardNo(Database& db, qint64 patientId) {
  return Text(db.scalar("select ICKH00 from ic_yhxx00 where BRID00 = :lvBRID00 and ZT0000 = '1' limit 1",
                        {{":lvBRID00", patientId}}));
}

QString GetYBZYHErrorText(const YBExchangeSettings& s, const QString& number, const QString& use) {
  // The number is checked only while the parameter is "N"; a blank or "0" then counts as missing.
  // `use` merely picks the wording: "Y" for admission, anything else for a change of fee category.
  if (s.paramYBZYHWLXZ != "N" || !(number.trimmed().isEmpty() || number.trimmed() == "0")) return {};
  return use == "Y" ? QStringLiteral("医保住院号取值有误,入院登记失败，请在医保管理端冲销医保住院信息后再次操作!")
                    : QStringLiteral("医保住院号取值有误，转费别失败，请在医保管理端冲销医保住院信息后再次操作!");
}

bool IsValidYBCardStateName(Database& db, const QString& state) {
  if (state.trimmed().isEmpty()) return true;
  return db.scalar("select count(*) from BM_TYZD00 where ZDMC00='医保接口IC状态有效名称维护' and "
                   "trim(MC0000)=:lvMC0000 and YXBZ00='1'",
                   {{":lvMC0000", state.trimmed()}})
             .toLongLong() > 0;
}

bool FindPendingYBSettleRecord(Database& db, const PendingSettleQuery& p) {
  // The days are added to the server's date, so the window opens one day back, or 30 for a
  // discharge registration with `wideWindow` filled.
  const bool wide = p.category == "住院结算_出院登记_出院登记" && !p.wideWindow.isEmpty();
  QString sql =
      " select count(*) from BM_YBJS00 where CZRQ00>=ADD_DAYS(SERVER_DATE(), :lvDays)"
      " and trim(CZLBMC)=:lvCZLBMC and MZZYBZ=:lvMZZYBZ and jszt00='1' and brid00=:lvBRID00";
  Binds b{{":lvDays", wide ? -30 : -1},
          {":lvCZLBMC", p.category},
          {":lvMZZYBZ", p.inpatientFlag},
          {":lvBRID00", p.patientId}};
  // "全部" adds no condition on the newborn's name.
  if (p.babyItem == "母亲") {
    sql += " and nvl(yexm00,'') = ''";
  } else if (p.babyItem != "全部") {
    sql += " and yexm00=:lvYEXM00";
    b.push_back({":lvYEXM00", p.babyItem});
  }
  // Each extra condition is appended together with its bind, so the SQL and the bind list stay in
  // step.
  if (p.category == "住院重新结算_住院收费_住院收费冲销") {
    sql += " and YBDJH0=:lvYBDJH0";
    b.push_back({":lvYBDJH0", p.documentNo});
  }
  if (p.category == "住院重新结算_住院收费_住院收费" || p.category == "住院结算_住院收费_住院收费") {
    sql += " and QSDJH0=:lvQSDJH0 and JSDJH0=:lvJSDJH0";
    b.push_back({":lvQSDJH0", p.firstDoc});
    b.push_back({":lvJSDJH0", p.lastDoc});
  }
  return db.scalar(sql, b).toLongLong() > 0;
}

}  // namespace his::insurance

namespace his::insurance {

QString YBReplySexName(bool railway, const QString& sexCode, const QString& cardNo, const QString& insuredNo,
                       const QString& maleCode, const QString& ruralMaleCode) {
  // Each branch tests one code only: a railway reply with an empty code is "男", and an ordinary
  // reply is "女" for whatever differs from the male code.
  if (railway) return sexCode == "2" ? QStringLiteral("女") : QStringLiteral("男");
  const QString male = cardNo != insuredNo ? maleCode : ruralMaleCode;
  return sexCode == male ? QStringLiteral("男") : QStringLiteral("女");
}

}  // namespace his::insurance
