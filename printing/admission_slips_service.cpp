/*
 * Reads from the database what three kinds of admission paper show and hands it back as label
 * texts, without printing anything. The notice, the front page and the charge slip are plain
 * reads, which return nullopt when their base row is not found. Treatment slips take an order of
 * calls: ReadSlipGroups gives the item codes, then for each code LockSlip reads and locks the
 * serial and AdvanceSlipSerial raises it, both inside one transaction of the caller. The database
 * handle is the only thing the functions share, so what they see depends on the transaction they
 * are called in.
 */
#include "printing/admission_slips_service.h"

#include "core/base/app_paths.h"
#include "core/base/ini_file.h"
#include "core/base/text_helpers.h"
#include "core/db/stored_proc.h"
#include "printing/query_data_set.h"

namespace his::printing {

namespace {

// Turns a NULL column into an empty string and trims the rest, so padded codes compare equal to
// literals and blank checks work on the result.
QString text(const DataSet& d, const char* column, size_t row = 0) {
  const QVariant v = d.value(row, QString::fromLatin1(column));
  return v.isNull() ? QString() : v.toString().trimmed();
}

// The age comes from a database function, so the front page and the charge slip word it alike for
// the same birth date.
QString ageOf(Database& db, const QString& birth) {
  return callFunction(db, QStringLiteral("SF_ZS_CSRQTONL_SYT"), {birth}).toString();
}

}  // namespace

// --- self-discharge notice -------------------------------------------------

QString PlainAmount(const Money& amount) {
  // Zeros are stripped only behind a decimal point; without that check "200" would shrink to "2".
  // With a point, "150.50" becomes "150.5" and "200.00" first becomes "200." and then "200".
  QString s = amount.toString(Money::kScale);
  if (s.contains('.')) {
    while (s.endsWith('0')) s.chop(1);
    if (s.endsWith('.')) s.chop(1);
  }
  // Stripping a negative zero such as "-0.00" would leave "-0", which is shown as plain "0".
  return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

std::optional<SZLYNoticeLines> ReadSZLYNotice(Database& db, qint64 stay) {
  const Binds byStay{{QStringLiteral(":lvZYID00"), stay}};
  const DataSet s = QueryDataSet(db, QStringLiteral("select ZYH000, XM0000, CYRQ00 from ZY_BRXXB0 where ZYID00 = :lvZYID00"),
                                 byStay);
  if (s.rows.empty()) return std::nullopt;
  SZLYNoticeLines lines;
  lines.stayLine = QStringLiteral("住院号：") + text(s, "ZYH000") + QStringLiteral("、姓名：") + text(s, "XM0000") +
                   QStringLiteral("已于") + text(s, "CYRQ00") + QStringLiteral("进行擅自离院处理,");
  // The highest settlement number of the stay counts as its last settlement. NVL turns "no
  // settlement" into 0, which the next test relies on.
  const qint64 last =
      db.scalar(QStringLiteral("select NVL(max(JZDH00), 0) from ZY_JZB000 where ZYID00 = :lvZYID00"), byStay).toLongLong();
  // A stay without a settlement still yields a notice: the stay line stays filled and the second
  // line says that there is no invoice. Only an unknown stay returns nullopt.
  if (last == 0) {
    lines.settlementLine = QStringLiteral("没有结算的票据信息！");
    return lines;
  }
  const Binds bySettlement{{QStringLiteral(":lvJZDH00"), last}};
  const DataSet paper = QueryDataSet(
      db,
      QStringLiteral("select B.PJXH00, NVL(B.XJJE00, 0) + NVL(B.ZZJE00, 0) + NVL(B.YHKJE0, 0) as JE0000 "
                     "from ZY_JZB000 A, ZY_PJSYQK B where A.PJH000 = B.PJH000 and A.JZDH00 = :lvJZDH00"),
      bySettlement);
  // A settlement without a matching paper row counts as zero, so the notice still prints with "0元"
  // as the invoice amount.
  const Money paid = paper.rows.empty() ? Money() : Money::fromVariant(paper.value(0, QStringLiteral("JE0000")));
  // The settlement's own money documents (rows of no account): what the
  // patient still owes (+) or was given back (-). The deposits it took carry
  // its number too but are no money of the settlement.
  const Money deposits = Money::fromVariant(db.scalar(
      QStringLiteral("select sum(JFJE00) from ZY_BRJFB0 where JZDH00 = :lvJZDH00 and COALESCE(JFLBID, 0) = 0"),
      bySettlement));
  // Zero falls on the 欠费 side. A negative sum changes the caption but keeps its sign: 35.5 reads
  // "欠费：35.5元" and -200 reads "退还：-200元".
  lines.settlementLine = QStringLiteral("结算的票据序号：") + text(paper, "PJXH00") + QStringLiteral("、票据金额：") +
                         PlainAmount(paid) + QStringLiteral("元") +
                         (deposits >= Money() ? QStringLiteral("欠费：") : QStringLiteral("退还：")) +
                         PlainAmount(deposits) + QStringLiteral("元");
  return lines;
}

// --- front page -------------------------------------------------------------

FrontPageMargins FrontPageMarginsOf(const QString& sfdybasy) {
  // Works on at most ten characters after the first two. "Y,12.5,100" leaves "12.5,100": top 12.5,
  // and left 10, because just two characters after the comma are read. Without a comma the whole
  // rest is the top margin and left keeps its 0.
  const QString s = sfdybasy.mid(2, 10);
  const int comma = s.indexOf(',');
  FrontPageMargins m;
  m.top = StrToFloatOrZero(comma < 0 ? s : s.left(comma));
  if (comma >= 0) m.left = StrToFloatOrZero(s.mid(comma + 1, 2));
  return m;
}

QStringList FrontPageInsuranceIdSites() {
  return IniFile(programFile(QStringLiteral("Login.INI"))).listValue(QStringLiteral("ZYSF"), QStringLiteral("BASYYBIDSITES"));
}

std::optional<QHash<QString, QString>> ReadFrontPageValues(Database& db, qint64 stay, const QString& siteId,
                                                          const QStringList& insuranceIdSites) {
  // All joins are inner, so a stay lacking any one of the joined rows, for instance the account
  // row in ZY_BRZHXX, gives no result at all. BM_BMBM00 is joined twice: as C for the admission
  // ward and as G for the admission department.
  const DataSet p = QueryDataSet(
      db,
      QStringLiteral(
          "select C.BMMC00 as DQBQMC, G.BMMC00 as RYKSMC, A.MRN000, B.BRRYCS, A.BRXM00, A.BRXB00, A.BRCSRQ, A.BRHYZK, "
          "A.BRZY00, A.BRDYFW, A.BRMZ00, A.BRGJ00, A.BRZJBH, A.TYDWMC, A.BRYB00, A.BRDH00, A.BRJTDZ, A.BRYB01, "
          "A.YBKH00, A.YBID00, A.FBBH00, D.YBMC00, E.FBMC00 as RYFBMC, F.YZCS00, F.YZYBJE "
          "from VW_SF_BRXX00 A, ZY_BRXXB0 B, BM_BMBM00 C, IC_YBBRLB D, BM_BRFBB0 E, ZY_BRZHXX F, BM_BMBM00 G "
          "where A.BRID00 = B.BRID00 and B.RYBQ00 = C.BMBH00 and B.RZKS00 = G.BMBH00 and A.YBLB00 = D.YBLB00 "
          "and A.FBBH00 = D.FBBH00 and A.FBBH00 = E.FBBH00 and A.BRID00 = F.BRID00 and B.ZYID00 = :lvZYID00"),
      {{QStringLiteral(":lvZYID00"), stay}});
  if (p.rows.empty()) return std::nullopt;
  QHash<QString, QString> v;
  const QString birth = text(p, "BRCSRQ");
  const QString category = text(p, "YBMC00");
  const QString card = text(p, "YBKH00");
  v[QStringLiteral("qrlbbah")] = text(p, "MRN000");
  v[QStringLiteral("qrlbc")] = text(p, "BRRYCS");
  v[QStringLiteral("qrlbxm")] = text(p, "BRXM00");
  v[QStringLiteral("qrlbxb")] = text(p, "BRXB00");
  // The birth date is cut by position and so must be YYYYMMDD: "19800215" becomes "1980年02月15日". A
  // blank date stays blank instead of printing the three unit characters alone.
  v[QStringLiteral("qrlbcs")] = birth.isEmpty() ? QString()
                                                : birth.mid(0, 4) + QStringLiteral("年") + birth.mid(4, 2) +
                                                      QStringLiteral("月") + birth.mid(6, 2) + QStringLiteral("日");
  v[QStringLiteral("qrlbnl")] = ageOf(db, birth);
  v[QStringLiteral("qrlbfh")] = text(p, "BRHYZK");
  // The first match wins, so a category name containing both 省 and 市 is marked 省. A name with none
  // of the three characters leaves the label blank.
  v[QStringLiteral("qrlbss")] = category.contains(QStringLiteral("省"))   ? QStringLiteral("省")
                                : category.contains(QStringLiteral("市")) ? QStringLiteral("市")
                                : category.contains(QStringLiteral("铁")) ? QStringLiteral("铁")
                                                                          : QString();
  v[QStringLiteral("qrlbzy")] = text(p, "BRZY00");
  v[QStringLiteral("qrlbcsd")] = text(p, "BRDYFW");
  v[QStringLiteral("qrlbmz")] = text(p, "BRMZ00");
  v[QStringLiteral("qrlbgj")] = text(p, "BRGJ00");
  QString identity = text(p, "BRZJBH");
  // Both conditions must hold: the site is on the list and the patient's fee category is "3".
  // Everyone else keeps the identity number from BRZJBH.
  if (insuranceIdSites.contains(siteId.trimmed()) && text(p, "FBBH00") == QLatin1String("3")) {
    const QString insured = text(p, "YBID00");
    // An insurance number starting with six zeros is not shown, and the label then stays blank; it
    // does not fall back to BRZJBH.
    identity = insured.left(6) == QLatin1String("000000") ? QString() : insured;
  }
  v[QStringLiteral("qrlbsfz")] = identity;
  v[QStringLiteral("qrlbgzdw")] = text(p, "TYDWMC");
  v[QStringLiteral("qrlbdwyb")] = text(p, "BRYB00");
  v[QStringLiteral("qrlbdwdh")] = text(p, "BRDH00");
  v[QStringLiteral("qrlbjtdz")] = text(p, "BRJTDZ");
  v[QStringLiteral("qrlbdzyb")] = text(p, "BRYB01");
  // This compares text, not numbers: an empty card and "0" leave the label blank, while "0123"
  // sorts after "0" and is printed with its caption.
  v[QStringLiteral("qrlbybkh")] = card > QLatin1String("0") ? QStringLiteral("医保卡号:") + card : QString();
  // These labels are put in the map with empty text rather than left out, so a caller that goes
  // through the map also blanks them.
  for (const char* handWritten : {"qrlblxxm", "qrlbgx", "qrlblxdz", "qrlblxdh", "qrlbrybq", "qrlbryrq", "qrlbrykb"})
    v[QString::fromLatin1(handWritten)] = QString();
  return v;
}

// --- treatment slips and charge slip ---------------------------------------

QStringList ReadSlipGroups(Database& db, PatientId patient, ChargeDocumentNo document) {
  const DataSet g = QueryDataSet(
      db,
      QStringLiteral("select BH0000, max(MXID00) as MXID00 from VW_ZY_YYHSXM where BRID00 = :lvBRID00 "
                     "and SFDJH0 = :lvDJH000 group by BH0000 order by MXID00"),
      {{QStringLiteral(":lvBRID00"), patient.value}, {QStringLiteral(":lvDJH000"), document.value}});
  QStringList codes;
  for (size_t r = 0; r < g.rows.size(); ++r) codes << text(g, "BH0000", r);
  return codes;
}

std::optional<QHash<QString, QString>> LockSlip(Database& db, PatientId patient, ChargeDocumentNo document,
                                                const QString& itemCode, const QString& operatorBadge) {
  // The serial is read before the slip's lines, and the fixed order with limit 1 makes every desk
  // lock the same row of an item. The lock is held until the caller's transaction ends, also when
  // this function then returns nullopt, so the caller has to end the transaction in that case too.
  const QVariant serial = db.scalar(
      QStringLiteral("select XMXLH0 from BM_YYHSXM where BH0000 = :lvBH0000 order by HSXMID limit 1 for update"),
      {{QStringLiteral(":lvBH0000"), itemCode}});
  const DataSet s = QueryDataSet(
      db,
      QStringLiteral("select HXXMMC, BRXM00, ZYHGHH, sum(JE0000) as JE0000, DQBQMC from VW_ZY_YYHSXM "
                     "where BRID00 = :lvBRID00 and SFDJH0 = :lvDJH000 and BH0000 = :lvBH0000 "
                     "group by HXXMMC, BRXM00, ZYHGHH, DQBQMC"),
      {{QStringLiteral(":lvBRID00"), patient.value},
       {QStringLiteral(":lvDJH000"), document.value},
       {QStringLiteral(":lvBH0000"), itemCode}});
  if (s.rows.empty()) return std::nullopt;
  QHash<QString, QString> v;
  // The slip shows the serial as it stands before it is raised. A NULL serial prints as 0,
  // matching AdvanceSlipSerial, which counts NULL as 0 and stores 1.
  v[QStringLiteral("hsxm01")] = QStringLiteral("序列号:") + QString::number(serial.toLongLong());
  // The date is the database server's, so a wrong workstation clock does not reach the slip.
  v[QStringLiteral("hsxm02")] = QStringLiteral("日期： ") + db.serverNow().date().toString(QStringLiteral("yyyy-MM-dd"));
  v[QStringLiteral("hsxm03")] = QStringLiteral("住院号:") + text(s, "ZYHGHH");
  v[QStringLiteral("hsxm04")] = QStringLiteral("姓名： ") + text(s, "BRXM00");
  v[QStringLiteral("brxzbq")] = QStringLiteral("病区：") + text(s, "DQBQMC");
  v[QStringLiteral("hsxm05")] = QStringLiteral("项目:  ") + text(s, "HXXMMC");
  v[QStringLiteral("hsxm06")] = QStringLiteral("金额:  ") + Money::fromVariant(s.value(0, QStringLiteral("JE0000"))).toString(2);
  v[QStringLiteral("hsxm07")] = QStringLiteral("操作员:") + operatorBadge;
  return v;
}

// Call this after LockSlip in the same transaction; otherwise another desk could read the same
// serial in between. The update covers all rows of the item code, not just the one LockSlip
// locked.
void AdvanceSlipSerial(Database& db, const QString& itemCode) {
  db.exec(QStringLiteral("update BM_YYHSXM set XMXLH0 = NVL(XMXLH0, 0) + 1 where BH0000 = :lvBH0000"),
          {{QStringLiteral(":lvBH0000"), itemCode}});
}

std::optional<ChargeSlip> ReadChargeSlip(Database& db, PatientId patient, ChargeDocumentNo document,
                                         const QString& hospitalName) {
  // The inner query folds the document's charge lines into one row. Date and time are joined
  // before max, so JZSJ00 is the latest moment and not the latest date paired with the latest time
  // of another line. For an unknown document the aggregates are NULL, the join on ZYID00 finds
  // nothing and the result is nullopt.
  const DataSet m = QueryDataSet(
      db,
      QStringLiteral("select A.RYCWH0, A.XM0000, A.ZYH000, A.RYBQMC, A.XB0000, A.CSRQ00, B.CZYXM0, B.JZSJ00, B.DJH000 "
                     "from VW_ZY_JZDBRX A, (select max(CZYXM0) as CZYXM0, max(CZRQ00 || ' ' || CZSJ00) as JZSJ00, "
                     "max(DJH000) as DJH000, max(BRID00) as BRID00, max(ZYID00) as ZYID00 "
                     "from ZY_BRFY00 where DJH000 = :lvDJH000) B "
                     "where A.ZYID00 = B.ZYID00 and A.BRID00 = :lvBRID00"),
      {{QStringLiteral(":lvDJH000"), document.value}, {QStringLiteral(":lvBRID00"), patient.value}});
  if (m.rows.empty()) return std::nullopt;
  ChargeSlip slip;
  // These columns double as label names, so renaming one in the query also changes the key the
  // layout is filled by.
  for (const char* c : {"RYCWH0", "XM0000", "ZYH000", "RYBQMC", "XB0000", "DJH000", "JZSJ00"})
    slip.header[QString::fromLatin1(c)] = text(m, c);
  slip.header[QStringLiteral("NL0000")] = ageOf(db, text(m, "CSRQ00"));
  slip.header[QStringLiteral("qrlbJZR")] = text(m, "CZYXM0");
  slip.header[QStringLiteral("qrlbTitle")] = hospitalName + QStringLiteral("住院记帐单");
  // The lines are filtered by patient as well as document. An empty result does not cancel the
  // slip; it is returned with its header alone.
  slip.lines = QueryDataSet(db,
                            QStringLiteral("select * from VW_ZY_JZDMX0 where BRID00 = :lvBRID00 and DJH000 = :lvDJH000 "
                                           "order by MXID00"),
                            {{QStringLiteral(":lvBRID00"), patient.value}, {QStringLiteral(":lvDJH000"), document.value}});
  return slip;
}

}  // namespace his::printing
