/*
 * Pre-settles insured stays one after another: checks item approvals, has the database prepare a
 * batch of charges, writes the request, waits for the reply and stores the amounts. WriteRequest()
 * leaves its findings in members (Rural, DetailSum, dbzCode_) that PreSettleOne() reads
 * afterwards, and the insurer's answer arrives in the shared reply values, so the order of the
 * steps matters. The batch is committed before the wait, so no transaction stays open while the
 * insurer works. A database error ends only the stay it occurs in; the loop then goes on with the
 * next.
 */
#include "settlement/yb_pre_settle_service.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

#include "core/base/text_helpers.h"
#include "core/db/stored_proc.h"
#include "insurance/yb_field_map.h"
#include "insurance/yb_pre_settle_error.h"
#include "insurance/yb_rules_service.h"

namespace his::settlement {

namespace {

const QString kRuralCharge = QStringLiteral("住院收费_住院收费");

QString Trimmed(const QSqlQuery& q, const char* column) { return q.value(column).toString().trimmed(); }

}  // namespace

QString PreSettleApprovals::warning(const QString& threshold) const {
  QString t = "存在如下单价超" + threshold + "元的项目未审批:\r" + unapproved.join('\r');
  if (!approved.isEmpty()) t += "\r如下项目已审批:\r" + approved.join('\r');
  return t;
}

// A mode of 0 or less means no check, and both lists stay empty. Otherwise items of unsettled
// documents priced at or above the threshold are listed, once each however many documents carry
// them. A threshold that does not parse counts as 0, so the price then excludes nothing that costs
// 0 or more.
PreSettleApprovals CheckPreSettleApprovals(Database& db, qint64 stay, const QString& threshold) {
  PreSettleApprovals a;
  a.mode = callFunction(db, "SF_ZY_SFXYYBSP", {stay}).toInt();
  if (a.mode <= 0) return a;
  QSqlQuery q = db.select(
      " select XMMC00, nvl((select count(*) from YK_YBMLSP where ZYID00 = d.ZYID00 and SFXMID = d.XMBH00"
      " and ZFRQ00 = '20991231' and JSSYRQ >= SERVER_DATE()), 0) SPBZ00 from"
      " (select b.ZYID00, a.XMBH00, a.XMMC00 from ZY_FYMX00 a, ZY_BRFY00 b, BM_YYSFXM c where b.ZYID00 = :lvZYID00"
      " and a.DJH000 = b.DJH000 and a.XMBH00 = c.SFXMID and c.JSXM00 = '2' and b.JZDH00 = 0 and a.XMDJ00 >= :lvDJ"
      " group by b.ZYID00, a.XMBH00, a.XMMC00) d order by XMMC00",
      {{":lvZYID00", stay}, {":lvDJ", Money::parse(threshold).value_or(Money()).toVariant()}});
  while (q.next()) {
    const QString name = q.value(0).toString().trimmed();
    (q.value(1).toInt() == 0 ? a.unapproved : a.approved) << name;
  }
  return a;
}

// Turns a comma list into a bound exclusion: "1, 2" on b.SFXNH0 gives " AND b.SFXNH0 not in
// (:lvBFS0, :lvBFS1) " with two binds. "N" in either case means no filter, and so does a list
// without a usable code, since parts that are not purely letters and digits are dropped. The
// column goes into the text as it stands, so pass a literal.
BoundClause PreSettleSchemeFilter(const QString& param, const QString& column) {
  BoundClause c;
  if (param.trimmed().toUpper() == "N") return c;
  static const QRegularExpression code(QStringLiteral("^[0-9A-Za-z]+$"));
  QStringList marks;
  for (const QString& raw : param.split(',')) {
    const QString v = raw.trimmed();
    if (!code.match(v).hasMatch()) continue;
    const QString mark = QStringLiteral(":lvBFS%1").arg(marks.size());
    marks << mark;
    c.binds.push_back({mark, v});
  }
  if (!marks.isEmpty()) c.text = QStringLiteral("  AND %1 not in (%2) ").arg(column, marks.join(", "));
  return c;
}

// Columns are read by position: a query must select ZYID00, BRID00, YBZYH0 and ZYH000 in that
// order. The whole list is in memory before the run starts, so the commits and rollbacks between
// stays cannot disturb an open result.
std::vector<PreSettleStay> ReadRunStays(Database& db, const QString& sql, const Binds& binds) {
  QSqlQuery q = db.select(sql, binds);
  std::vector<PreSettleStay> stays;
  while (q.next())
    stays.push_back({q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toString(),
                     q.value(3).toString().trimmed()});
  return stays;
}

std::vector<PreSettleStay> HospitalPreSettleStays(Database& db, const PreSettleParams& p) {
  const BoundClause f = PreSettleSchemeFilter(p.YBYJSBFS, QStringLiteral("b.SFXNH0"));
  return ReadRunStays(db,
                   " select A.ZYID00, A.BRID00, A.YBZYH0, A.ZYH000 from ZY_BRXXB0 a, IC_YBBRLB b"
                   " where a.YBLB00 = b.YBLB00 and a.FBBH00 = b.FBBH00 and a.CYRQ00 is null and a.YBZYH0 <> '0'" +
                       f.text + " order by A.ZYID00",
                   f.binds);
}

// The condition is appended to this where clause, so its text must start with "and", use only the
// aliases A, B and D, and bring bind names other than :lvBFS0, :lvBFS1 and so on.
std::vector<PreSettleStay> GroupPreSettleStays(Database& db, const PreSettleParams& p, const BoundClause& condition) {
  const BoundClause f = PreSettleSchemeFilter(p.YBYJSBFS, QStringLiteral("D.SFXNH0"));
  requireBoundCondition(condition.text);
  Binds b = f.binds;
  b.insert(b.end(), condition.binds.begin(), condition.binds.end());
  return ReadRunStays(db,
                   "select A.ZYID00, A.BRID00, A.YBZYH0, A.ZYH000 from ZY_BRXXB0 A, BM_BMBM00 B, IC_YBBRLB D"
                   " where A.YBLB00 = D.YBLB00 and A.FBBH00 = D.FBBH00 and A.DQBQ00 = B.BMBH00 and A.CYRQ00 is null"
                   "  and A.YBZYH0 <> '0'" +
                       f.text + (condition.text.trimmed().isEmpty() ? QStringLiteral(" and 1=1") : condition.text) +
                       " order by A.ZYID00",
                   b);
}

// The second form needs "union all": a plain union would merge equal amounts and lower the sum.
// Its second half takes item numbers from 9999999990 up without looking them up in the item
// tables.
Money PreSettleRun::ChargeTotal(qint64 stay) {
  // Each document's total once (a join with its lines would count it once
  // per line), so that lines adding up to more than their documents show.
  if (p_.SFFSXM != "Y")
    return Money::fromVariant(db_.scalar(
        " select sum(a.HJJE00) HJJE00 from ZY_BRFY00 a where a.ZYID00 = :lvZYID00 and a.JZDH00 + 0 = 0"
        " and exists (select 1 from ZY_FYMX00 b where b.DJH000 = a.DJH000)",
        {{":lvZYID00", stay}}));
  // Only medical items count: the total is one of lines.
  return Money::fromVariant(db_.scalar(
      "select sum(HJJE00) from (select b.HJJE00 HJJE00 from ZY_BRFY00 a, ZY_FYMX00 b, BM_FPXM00 c, BM_YYSFXM d"
      " where a.ZYID00 = :lvZYID00 and a.JZDH00 + 0 = 0 and b.XMBH00 = d.SFXMID and d.ZYFPID = c.FPXMID"
      " and c.SFYLXM = 'Y' and a.DJH000 = b.DJH000 and b.XMBH00 < 9999999990"
      " union all select b.HJJE00 HJJE00 from ZY_BRFY00 a, ZY_FYMX00 b where a.ZYID00 = :lvZYID00"
      " and a.JZDH00 + 0 = 0 and a.DJH000 = b.DJH000 and b.XMBH00 >= 9999999990) t",
      {{":lvZYID00", stay}}));
}

// Returns true only once the request is saved. DetailSum is set last, so after a failure it is
// still zero; on false the caller rolls back whatever is uncommitted.
bool PreSettleRun::WriteRequest(const PreSettleStay& stay) {
  RequestLines.clear();
  DetailSum = Money();
  QString category, fee;
  {
    QSqlQuery q = db_.select(" select * from ZY_BRXXB0 where ZYID00 = :lvzyID00", {{":lvzyID00", stay.ZYID00}});
    if (!q.next()) return false;
    category = Trimmed(q, "YBLB00");
    fee = Trimmed(q, "FBBH00");
    dbzCode_ = Trimmed(q, "DBZBM0");
  }
  QString schemeName;
  {
    QSqlQuery q = db_.select(" select * from IC_YBBRLB where YBLB00 = :lvYBLB00 and FBBH00 = :lvFBBH00 ",
                             {{":lvYBLB00", category}, {":lvFBBH00", fee}});
    if (!q.next()) {
      h_.box(QStringLiteral("操作失败"),
             QStringLiteral("系统表数据不完整,在IC_YBBRLB表中查找不到该医保病人对应的医保中心名称！"));
      return false;
    }
    schemeName = Trimmed(q, "YBMC00");
  }
  v_.YBSendDeptInfo = insurance::IsYBSchemeInList(s_, schemeName);
  v_.YBSendKind = insurance::GetYBSendType(db_, schemeName, stay.BRID00);
  {
    // Results 2 and 3 stop the stay with the procedure's text, while 1 shows the text and goes on.
    // The empty caption there selects the plain message box.
    StoredProc c(db_, "SP_ZY_WSPYPTS");
    c.set("ad_JZDH00", 0).set("as_qsrq00", QString()).set("as_zzrq00", QString()).set("as_YBMC00", schemeName);
    c.set("as_CLJKGC", "SP_ZY_ZYSFYB_YJS000").set("ad_YEXM00", QStringLiteral("全部")).set("ad_ZYID00", stay.ZYID00);
    c.set("ad_QSDJH0", 0).set("ad_ZZDJH0", 0).set("V_RETURN", 0).set("V_ERROR0", QString());
    c.exec();
    const int r = c.get("V_RETURN").toInt();
    if (r == 2 || r == 3) {
      h_.errorBox(c.get("V_ERROR0").toString());
      return false;
    }
    if (r == 1) h_.box(QString(), c.get("V_ERROR0").toString());
  }
  const Money total = ChargeTotal(stay.ZYID00);
  QString card, insured, name, scheme;
  {
    QSqlQuery q = db_.select(
        " select a.*, b.SFXNH0 from BM_BRXXB0 a, IC_YBBRLB b where a.FBBH00 = b.FBBH00 and a.YBLB00 = b.YBLB00"
        " and a.BRID00 = :lvBRID00 ",
        {{":lvBRID00", stay.BRID00}});
    if (!q.next()) return false;
    card = Trimmed(q, "YBKH00");
    insured = Trimmed(q, "YBID00");
    name = Trimmed(q, "BRXM00");
    scheme = Trimmed(q, "SFXNH0");
  }
  const QString serial = stay.YBZYH0.trimmed();
  if (card.isEmpty() || card == "0" || serial.isEmpty() || serial == "0") return false;
  // Either sign is enough: a card number equal to the insured number, or scheme mark "1". The flag
  // picks the head fields, the request folder and, with the newer interface, the wait's swipe
  // operation.
  Rural = card == insured || scheme == "1";

  StoredProc b(db_, "SP_ZY_ZYSFYB_YJS000");
  b.set("ad_ZYID00", stay.ZYID00).set("ad_ID0000", 0).set("as_YHMSG0", QString()).set("as_SYSMSG", QString());
  b.set("ad_DBZBM0", dbzCode_);
  b.exec();
  if (!b.succeeded()) {
    const QString text = b.userMessage() + b.systemMessage();
    const QString saved = insurance::SaveYBPreSettleError(db_, text, stay.ZYID00);
    // Committed here because the caller rolls back on false, which would undo the error record
    // just saved.
    db_.commit();
    h_.log("●×失败! 医保接口文件生成失败!" + text);
    if (!saved.isEmpty()) h_.log(saved);
    return false;
  }
  const qint64 batch = b.get("ad_ID0000").toLongLong();
  if (v_.YBDiagCode.trimmed().isEmpty() && h_.defaultDiseaseCode)
    v_.YBDiagCode = h_.defaultDiseaseCode(stay.BRID00, stay.ZYID00);

  const QString prefix = insurance::GetYBSectionPrefix(db_, s_, stay.ZYID00);
  const bool newerRural = Rural && p_.XNHBRYJSSFSYXJKBZ == "Y";
  QStringList l;
  // Newer rural requests use [zysf] and add sfyjs0=Y below; the others use [zysfyjs]. The prefix
  // goes inside the bracket, before the name.
  l << "[" + prefix + (newerRural ? "zysf]" : "zysfyjs]") << "request=TRUE";
  if (!Rural) {
    l << "cardno=" + card;
  } else {
    if (p_.XNHBRSFCSICKH == "Y")
      l << "cardno=" + card << "id0000=" + insured << "yy_xming0=" + name << "yy_djlsh0=";
    else
      l << "id0000=" + insured;
    if (p_.XNHBRYJSSFSYXJKBZ == "Y") l << "sfyjs0=Y";
  }
  l << "zylsh0=" + stay.YBZYH0;
  l << "bqbm00=" + ChooseSettleDiagCode(db_, p_.diag, v_.YBDiagCode, dbzCode_, stay.BRID00, stay.ZYID00);
  if (p_.SFFSDBZBM0 == "Y" && !p_.hospitalsWithoutDBZLine.contains(p_.hospitalId.trimmed()))
    l << "dbzbm0=" + insurance::GetYBDiseaseCode(db_, dbzCode_, "2", stay.BRID00);
  l << "ptbcts=0" << "crbcts=0";

  // The same batch number ties count, sum, summary and detail lines together, so all describe the
  // charges prepared above.
  const Binds id{{":lvID0000", batch}};
  QSqlQuery count = db_.select(
      " select COUNT(*) NUM, NVL(SUM(XMJE00),0) AMOUNT from BM_ZYCFMX_TEMP00 where ID0000 = :lvID0000", id);
  count.next();
  const int num = count.value(0).toInt();
  const Money amount = Money::fromVariant(count.value(1));
  if (num < 1) {
    db_.rollback();
    return false;
  }
  // A detail sum at most 0.01999 over the charge total passes.
  if (amount - total >= Money::fromUnits(200)) {
    // Only an excess is refused. With a charge total of 100.00, a batch of 100.02 is 200 units
    // over and stops here, while 100.01 goes on, as does a batch below the total.
    db_.rollback();
    auto plain = [](const Money& m) { return FloatToStrSafe(m.toDouble(), "0"); };
    h_.log("●×失败! 医保接口文件生成失败!住院ID号:" + QString::number(stay.ZYID00) +
           "原因:接口文件生成的明细金额与费用总金额不一致!明细金额与总金额差额:" + plain(amount) + "-" + plain(total) +
           "=" + plain(amount - total));
    return false;
  }
  // Added before the summary and detail sections, because a line belongs to the section heading
  // above it.
  l << "cfxms0=" + QString::number(num);
  if (!IsRailwayYB) insurance::AppendYBSummarySections(db_, batch, Rural && p_.XNHBRSFCSICKH != "Y", l);
  const insurance::YBBatchLines items = insurance::ReadYBBatchLines(db_, batch, v_.YBSendKind, false);
  if (!items.refusal.isEmpty()) {
    db_.rollback();
    h_.errorBox(items.refusal);
    return false;
  }
  if (items.rows > 0) {
    // A railway stay gets zysfmx whatever the switch says; zysfyjsmx is left for stays that are
    // neither railway nor newer rural, with the switch at N.
    const QString detail = newerRural ? "zysfmx]" : (!IsRailwayYB && p_.ZYYBYJSXJKSFQY == "N") ? "zysfyjsmx]" : "zysfmx]";
    l << "[" + prefix + detail << items.lines;
  }
  const Money sum = items.total;
  // Kept before saving, so the lines can still be read when the file could not be written.
  RequestLines = l;
  if (!ex_.SaveRequest(l, Rural ? s_.nhDir : s_.ybDir)) return false;
  DetailSum = sum;
  return true;
}

void PreSettleRun::SaveOutcome(const PreSettleStay& stay, const QString& dbzCode, const QString& mode) {
  Q_UNUSED(dbzCode);
  Q_UNUSED(mode);
  // Adds up the insurer's shares, then takes out those the scheme's marks exclude. Shares of 50,
  // 200, 10 (Dbzhzf) and 20 (Dbjjzf) make 280; with mark 14 the last two go and 250 is stored.
  Money insured = v_.YBReplyZhzfe + v_.YBReplyJjzfe + v_.YBReplyDbzhzf + v_.YBReplyDbjjzf + v_.YBReplyBjjjzf +
                  v_.YBReplyGwybz;
  const QString category =
      db_.scalar(" select YBLB00 from BM_BRXXB0 where BRID00 = :lvBRID00", {{":lvBRID00", stay.BRID00}}).toString();
  // The commas at both ends make each mark match whole: "3,14" becomes ",3,14," and contains
  // ",14,", while "114" does not.
  const QString marks =
      "," + db_.scalar(" select YBBHSB from IC_YBBRLB where YBLB00 = :lvYBLB00 order by FBBH00 limit 1",
                       {{":lvYBLB00", category.trimmed()}})
                .toString()
                .trimmed() +
      ",";
  if (marks.contains(",14,")) insured -= v_.YBReplyDbzhzf + v_.YBReplyDbjjzf;
  if (marks.contains(",15,")) insured -= v_.YBReplyGwybz;
  // Nothing is committed here: the caller commits this update and the insert below together, so
  // both stand or neither does.
  db_.exec(" update ZY_BRZHXX set YBYJS0 = :lvYBYJS0, YBYZF0 = :lvYBYZF0 where BRID00 = :lvBRID00 and JFLBID = 2",
           {{":lvYBYJS0", v_.YBReplyBcbxf.toVariant()}, {":lvYBYZF0", insured.toVariant()}, {":lvBRID00", stay.BRID00}});
  const Money deposits = Money::fromVariant(db_.scalar(
      "select nvl(sum(JFJE00), 0) from ZY_BRJFB0 where ZYID00 = :lvZYID00 and JZDH00 + 0 = 0 and ZFFS00 in (1, 2, 8)",
      {{":lvZYID00", stay.ZYID00}}));
  // YE0000 is what the unsettled deposits leave after the patient's own shares: 1000 less 300 less
  // 50 gives 650. A negative value means the deposits do not cover them.
  db_.exec("insert into ZY_YBYJS0 (ID0000, ZYID00, YJJ000, HJJE00, GRZFJE, DBXJZF, YE0000, BZ0000)"
           " values (:id, :zy, :yj, :hj, :gr, :db, :ye, :bz)",
           {{":id", db_.nextVal("SQ_ZY_TEMP00_ID0000")},
            {":zy", stay.ZYID00},
            {":yj", deposits.rounded(2).toVariant()},
            {":hj", v_.YBReplyBcbxf.toVariant()},
            {":gr", v_.YBReplyGrzfe.rounded(2).toVariant()},
            {":db", v_.YBReplyDbgrzf.rounded(2).toVariant()},
            {":ye", (deposits - v_.YBReplyGrzfe - v_.YBReplyDbgrzf).rounded(2).toVariant()},
            {":bz", v_.YBFailText}});
}

// Unapproved items only bring a warning unless result() is 2, which ends the stay before anything
// is prepared.
void PreSettleRun::PreSettleOne(const PreSettleStay& stay, const QString& mode) {
  const PreSettleApprovals a = CheckPreSettleApprovals(db_, stay.ZYID00, p_.CLXMSPDJSX);
  if (!a.unapproved.isEmpty()) h_.warning(a.warning(p_.CLXMSPDJSX));
  if (a.result() == 2) return;
  // The text is logged at the end, so an earlier stay's message must not remain in it.
  v_.YBFailText.clear();
  if (!WriteRequest(stay)) {
    db_.rollback();
    return;
  }
  // The prepared batch is kept: the wait holds nothing.
  db_.commit();
  // Lines adding up to zero are not waited for and store no outcome.
  if (DetailSum.isZero()) return;
  insurance::YBWaitOptions o;
  o.inpatientNo = stay.ZYH000;
  o.stayId = stay.ZYID00;
  if (Rural && p_.XNHBRYJSSFSYXJKBZ == "Y") o.swipeOperation = kRuralCharge;
  if (h_.wait(o) != insurance::YBWaitResult::Ok) {
    // Undoes only work begun since the commit above; the prepared batch stays.
    db_.rollback();
    return;
  }
  if (v_.YBReplySuccess.trimmed().toUpper() == "TRUE") {
    if (mode == "1" && !dbzCode_.isEmpty() && p_.DBZJSFPDYGS == "Y") {
      DBZSettleInputs in;
      in.bcbxf0 = v_.YBReplyBcbxf;
      in.jjzfe0 = v_.YBReplyJjzfe;
      in.zhzfe0 = v_.YBReplyZhzfe;
      in.grzfe0 = v_.YBReplyGrzfe;
      in.gwybz0 = v_.YBReplyGwybz;
      in.sjgrzf = v_.YBReplyGrzfe;
      in.hjje00 = v_.YBReplyBcbxf;
      const Money due = GetYBDBZSettleAmount(db_, stay.ZYID00, 2, in, dbzCode_);
      if (due < Money()) {
        // Ends the transaction before the question, so nothing is held while the user thinks. A
        // `due` of -120 asks for a payment of 120; answering no leaves the stay without a stored
        // outcome.
        db_.rollback();
        const Money abs = Money() - due;
        if (!h_.askYesNo("该病人为单病种病人需预补交金额:" + abs.toString(2) + "元,[是][否]预结算？",
                         QStringLiteral("单病种预结算提示")))
          return;
      }
    }
    try {
      SaveOutcome(stay, dbzCode_, mode);
      db_.commit();
    } catch (const DbError& e) {
      // Caught here rather than in RunStays(), whose handler would also set the stored amounts to
      // zero. The replaced text reaches the log below.
      db_.rollback();
      v_.YBFailText = "●×失败! 住院号: " + stay.ZYH000 + "医保病人预结算结果保存失败! 原因： " + e.text();
    }
  } else {
    db_.commit();  // the stay's error record
  }
  h_.log(v_.YBFailText.trimmed());
}

void PreSettleRun::RunStays(const std::vector<PreSettleStay>& stays, const QString& mode) {
  for (const PreSettleStay& stay : stays) {
    try {
      if (p_.hasRailwayYB) {
        // Set before the stay is processed, because the choice of sections and the exchange folder
        // depend on it.
        IsRailwayYB = insurance::IsRailwayYBPatient(db_, stay.BRID00);
        if (h_.pointRailway) h_.pointRailway(IsRailwayYB);
      }
      PreSettleOne(stay, mode);
    } catch (const DbError&) {
      db_.rollback();
      try {
        // Clears the patient's amounts so that figures of an earlier run do not pass for this
        // one's. It runs in its own transaction, after the rollback; if it fails too, the loop
        // still continues.
        db_.exec(" update ZY_BRZHXX set YBYJS0 = 0, YBYZF0 = 0 where BRID00 = :lvBRID00 and JFLBID = 2",
                 {{":lvBRID00", stay.BRID00}});
        db_.commit();
      } catch (const DbError&) {
        db_.rollback();
      }
    }
  }
  // Runs once, after the last stay and outside the loop's handlers, so its database error goes to
  // the caller. The stays' results are already committed by then.
  if (p_.QYQFDXTZ == "Y") {
    StoredProc n(db_, "SP_ZY_YBBRDXTZ_QFDX");
    n.exec();
    db_.commit();
  }
}

}  // namespace his::settlement
