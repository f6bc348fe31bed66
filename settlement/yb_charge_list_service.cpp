/*
 * Sends one stay's unsent charges to the insurer, stores the answer, and runs the queries and the
 * reversal request behind the pickers and the upload list. A send goes through Ask, which fills
 * Asked and the shared reply values, then WriteChargeListRequest, which locks the documents and
 * saves the request, then the wait, and last StoreUpload and the commit. QSDJH0 and ZZDJH0 carry
 * the document range from the request to the stored upload. Once the documents are locked, each
 * return of the send follows a commit or a rollback. The list functions build their SQL from
 * shared fragments and read rows by column position.
 */
#include "settlement/yb_charge_list_service.h"

#include <QDate>
#include <QSqlQuery>
#include <algorithm>

#include "core/base/code_page.h"
#include "core/base/text_helpers.h"
#include "insurance/yb_field_map.h"
#include "insurance/yb_rules_service.h"
#include "settlement/settle_session.h"
#include "settlement/yb_daily_upload.h"
#include "settlement/yb_settle_request.h"

namespace his::settlement {

namespace {

const QString kSending = QStringLiteral("请稍候,正在与医保进行通信中...");
const QString kAll = QStringLiteral("全部");

QString Text(const QSqlQuery& q, int i) { return q.value(i).toString().trimmed(); }

}  // namespace

// What the cashier answered before anything is locked.
struct ChargeListSend::Asked {
  // scheme holds SFXNH0, where "1" marks a rural stay; insured holds YBID00, which Ask compares
  // with the card for the same purpose.
  QString card, insured, name, scheme, schemeName;
  bool province = false;  // 是否省农保病人？ answered Yes
  QStringList identity;   // the identity lines
  // Both day counts stay "0" when the bed-day dialog is not shown or is cancelled, and the request
  // then carries that "0".
  QString diagCode, ordinaryDays = "0", infectiousDays = "0";
  QString accountDeduction;  // "sfzhdk=" line, or empty
};

// `why` follows the inpatient number directly, so a caller that wants a comma between them puts it
// in `why`.
QString ChargeListSend::Failed(const ChargeListStay& stay, const QString& why) const {
  return "●×失败! 住院号: " + stay.ZYH000 + why;
}

// Gathers the patient's insurance identity and the cashier's answers into `a` and the reply
// values. It returns false only for an unusable card or insurance serial; a cancelled dialog does
// not stop the send but falls back to a default. It must run before the documents are locked.
bool ChargeListSend::Ask(const ChargeListStay& stay, Asked& a) {
  {
    QSqlQuery q = db_.select(
        " select a.YBKH00, a.YBID00, a.BRXM00, b.SFXNH0, b.YBMC00 from BM_BRXXB0 a, IC_YBBRLB b"
        " where a.FBBH00 = b.FBBH00 and a.YBLB00 = b.YBLB00 and a.BRID00 = :lvBRID00 ",
        {{":lvBRID00", stay.BRID00}});
    // Without a matching row the fields stay empty, and the card check below ends the send.
    if (q.next()) {
      a.card = Text(q, 0);
      a.insured = Text(q, 1);
      a.name = Text(q, 2);
      a.scheme = Text(q, 3);
      a.schemeName = Text(q, 4);
    }
  }
  if (!p_.older) v_.YBSendDeptInfo = insurance::IsYBSchemeInList(s_, a.schemeName);
  v_.YBSendKind = insurance::GetYBSendType(db_, a.schemeName, stay.BRID00);
  v_.YBDeptCode.clear();
  v_.YBDeptCode = insurance::GetYBDeptCode(db_, 0, stay.ZYID00);
  const QString serial = stay.YBZYH0.trimmed();
  // "0" counts as missing, like a blank value. Nothing is locked yet, so this exit needs no
  // rollback.
  if (a.card.isEmpty() || a.card == "0" || serial.isEmpty() || serial == "0") {
    h_.log(Failed(stay, QStringLiteral(",该病人的医保卡号无法得到!")));
    return false;
  }
  // A card number equal to the insured number makes the stay rural even when the scheme flag is
  // not "1". The result steers the identity lines here, and later the dated lines, the summary
  // sections and the request folder.
  Rural = a.card == a.insured || a.scheme == "1";
  // Put to the cashier in two of the rural cases below; elsewhere province stays false and no
  // cslx00 line is written. With XNHCSLX "YN", Yes writes cslx00=S and No writes cslx00=M.
  auto questions = [&] {
    if (p_.CYJSSFTSSNBBR == "Y") a.province = h_.ask(QStringLiteral("是否省农保病人？"), QStringLiteral("选择"));
    if (p_.XNHCSLX == "YN")
      a.identity << (h_.ask(QStringLiteral("农合病人是否实时结算: 是(Y) 实时结算,否(N) 传明细？"),
                            QStringLiteral("选择"))
                         ? QStringLiteral("cslx00=S")
                         : QStringLiteral("cslx00=M"));
  };
  // The identity lines differ in number and order by case. A stay that is not rural sends the card
  // alone. The older form sends the insured number, then the card. The newer form sends the
  // insured number alone, unless XNHBRSFCSICKH is "Y": then the card comes first, and the name and
  // an empty yy_djlsh0 follow.
  if (!Rural) {
    a.identity << "cardno=" + a.card;
  } else if (p_.older) {
    a.identity << "id0000=" + a.insured << "cardno=" + a.card;
    questions();
  } else if (p_.XNHBRSFCSICKH != "Y") {
    a.identity << "id0000=" + a.insured;
  } else {
    a.identity << "cardno=" + a.card << "id0000=" + a.insured << "yy_xming0=" + a.name << "yy_djlsh0=";
    questions();
  }

  // The older form shows the dialogs whatever FQDFSSFTCZD says; the parameter switches them for
  // the newer form alone.
  const bool dialogs = p_.older || p_.FQDFSSFTCZD == "Y";
  if (dialogs) {
    const std::optional<QString> chosen = h_.chooseDiseases(stay.YBZXLB, p_.older ? 0 : stay.ZYID00);
    v_.YBDiagCode = chosen ? *chosen : QString();
    // Cancel and a blank choice end alike: the default code for the patient and stay is taken and
    // the send goes on.
    if (v_.YBDiagCode.trimmed().isEmpty()) v_.YBDiagCode = h_.defaultDiseaseCode(stay.BRID00, stay.ZYID00);
  }
  if (!p_.older)
    v_.YBDiagCode = insurance::GetRequestBQBM00(db_, v_.YBDiagCode.trimmed(), QString(), QStringLiteral("0"),
                                                stay.ZYID00, stay.BRID00);
  // Copied only after GetRequestBQBM00 has had its turn, so the request line and the reply values
  // hold the same code.
  a.diagCode = v_.YBDiagCode;
  if (dialogs) {
    if (const auto days = h_.bedDays()) {
      a.ordinaryDays = days->first;
      a.infectiousDays = days->second;
    }
  }
  v_.YBReplyPtbcts = a.ordinaryDays;
  v_.YBReplyCrbcts = a.infectiousDays;
  // Asked now, not where the line goes: no question waits on the cashier
  // while the stay's documents are locked.
  if (!p_.older && p_.YBJKSFJHZHDK == "Y")
    a.accountDeduction = h_.ask(QStringLiteral("是否医保代扣个人账户？"), QStringLiteral("询问")) ? "sfzhdk=Y" : "sfzhdk=N";
  return true;
}

// On true the transaction is left open with the documents locked, and SendChargeList must end it.
// Each false return has rolled back first, which frees the documents.
bool ChargeListSend::WriteChargeListRequest(const ChargeListStay& stay, const Asked& a) {
  // The unsent documents of the range are locked: another workstation
  // sending the stay waits here, then finds them carried by this upload.
  {
    Binds b{{":lvZYID00", stay.ZYID00}, {":lvTO", stay.toDate}};
    QString where = " from ZY_BRFY00 where ZYID00 = :lvZYID00 and CZRQ00 <= :lvTO and JZDH00 + 0 = 0 and YBFSDH = '0'";
    // The newer form has no lower date here: it locks everything unsent and unsettled up to the
    // cut-off.
    if (p_.older) {
      where += " and CZRQ00 >= :lvFROM";
      b.push_back({":lvFROM", stay.fromDate});
    }
    QSqlQuery locked = db_.select("select DJH000" + where + " for update", b);
    // The rows are read through without being used; the select is run for its locks.
    while (locked.next()) {
    }
    QSqlQuery q = db_.select("select nvl(min(DJH000), 0), nvl(max(DJH000), 0)" + where, b);
    QSDJH0 = ZZDJH0 = 0;
    // The aggregate gives one row even when no document matches, and nvl turns its nulls into 0.
    // So a first number of 0 means there is nothing to send.
    if (q.next()) {
      QSDJH0 = q.value(0).toLongLong();
      ZZDJH0 = q.value(1).toLongLong();
    }
  }
  if (QSDJH0 == 0) {
    db_.rollback();
    return false;
  }
  // The range's lines go from one read of the charge lines into the request
  // (as the settlement's regional upload reads them); nothing reads them from
  // a batch later, so none is written. Its number is drawn all the same.
  const qint64 batch = db_.nextVal("SQ_ZY_TEMP00_ID0000");
  YBBatchRange range;
  range.stay = stay.ZYID00;
  range.firstDoc = QSDJH0;
  range.lastDoc = ZZDJH0;
  range.fromDate = stay.fromDate;
  range.toDate = stay.toDate;
  // The older form reads the lines of owner 母亲 and the newer those of 全部, but SendChargeList
  // stores the upload under 全部 for both.
  range.owner = p_.older ? QStringLiteral("母亲") : kAll;
  // First and last number alone can enclose documents outside the selection. With 501 and 512
  // unsent and 507 already sent, the range still runs from 501 to 512, so the read is told to take
  // unsent ones only.
  range.unsentOnly = true;
  // Dated lines need a rural stay with XNHCSLX "Y", or "YN" together with XNHCSLX_SFRQ "Y". A Yes
  // to the province question turns them off again. For example, "YN" with XNHCSLX_SFRQ "N" gives
  // undated lines whatever the cashier answered.
  const bool dated = Rural &&
                     (p_.XNHCSLX == "Y" || (p_.XNHCSLX == "YN" && p_.XNHCSLX_SFRQ == "Y")) &&
                     (p_.CYJSSFTSSNBBR != "Y" || !a.province);
  // The lines go into the file's code page as they are read (tens of
  // thousands of them on a long stay), unless a value cannot be written so:
  // read again as text, the lines name it for the refusal.
  const bool encode = EncodesCharacterByCharacter(s_.codePage);
  insurance::YBBatchLines items =
      ReadYBRangeLines(db_, range, v_.YBSendKind, batch, dated, encode ? &s_.codePage : nullptr);
  if (items.unencoded) items = ReadYBRangeLines(db_, range, v_.YBSendKind, batch, dated);
  if (!items.refusal.isEmpty()) {
    db_.rollback();
    h_.log(Failed(stay, ",医保接口文件生成失败!" + items.refusal));
    return false;
  }
  // Documents were found but gave no lines. No request is written, and unlike a refusal this ends
  // without a log line.
  if (items.rows < 1) {
    db_.rollback();
    return false;
  }
  const QString prefix = insurance::GetYBSectionPrefix(db_, s_, stay.ZYID00);
  QStringList l{"[" + prefix + "zysf]", "request=TRUE"};
  l << a.identity << "zylsh0=" + stay.YBZYH0;
  l << "bqbm00=" + a.diagCode << "ptbcts=" + a.ordinaryDays << "crbcts=" + a.infectiousDays;
  // cfxms0 announces the number of item lines in the zysfmx section below, so it is taken from the
  // same read that produced them.
  l << "ksbm00=" + v_.YBDeptCode << "cfxms0=" + QString::number(items.rows);
  if (!a.accountDeduction.isEmpty()) l << a.accountDeduction;
  if (!IsRailwayYB) {
    const bool ruralSections = Rural && (p_.older || p_.XNHBRSFCSICKH != "Y");
    insurance::AppendYBSummarySections(items.covered, items.uncovered, ruralSections, l);
  }
  l << "[" + prefix + "zysfmx]";
  l.append(std::move(items.lines));  // a long stay's lines moved, not copied one by one
  RequestLines = l;
  // Item lines already encoded travel as a part of their own beside the text lines. Rural stays
  // are written to nhDir, the others to ybDir.
  if (!ex_.SaveRequest(insurance::YBRequestParts{l, std::move(items.encoded), {}}, Rural ? s_.nhDir : s_.ybDir)) {
    db_.rollback();
    return false;
  }
  return true;
}

// Sent is returned only after the commit, and Cancelled for any wait that did not end in Ok; other
// endings are Failed. YBFailText and RequestLines are cleared first so that nothing from an
// earlier send remains in them.
ChargeListResult ChargeListSend::SendChargeList(const ChargeListStay& stay) {
  v_.YBFailText.clear();
  RequestLines.clear();
  if (h_.caption) h_.caption(kSending);
  Asked a;
  // The order matters: the request is written, and the documents locked, only if Ask succeeded.
  if (!Ask(stay, a) || !WriteChargeListRequest(stay, a)) return ChargeListResult::Failed;
  insurance::YBWaitFailure held;
  if (h_.wait(&held) != insurance::YBWaitResult::Ok) {
    // The rollback comes before the failure window, so the stay's documents are not kept locked
    // while the cashier reads it.
    db_.rollback();
    if (!held.caption.isEmpty() && h_.showWaitFailure) h_.showWaitFailure(held);
    return ChargeListResult::Cancelled;
  }
  const QString djlsh = v_.YBReplyDjlsh.trimmed();
  // The insurer's number identifies the upload, both for storing it and for TakeBackUpload, so an
  // answer without one is not stored.
  if (djlsh.isEmpty()) {
    db_.rollback();
    v_.YBFailText = Failed(stay, QStringLiteral("医保接口返回的上传结果缺少djlsh0,本次上传未保存!"));
    h_.log(v_.YBFailText);
    return ChargeListResult::Failed;
  }
  RQDUploadHooks rqd;
  rqd.reverseUpload = h_.reverseUpload;
  rqd.box = h_.box;
  // This send belongs to no settlement, so the upload step gets empty run values.
  SettleRunValues none;
  YBSettleRequestState request;
  RQDUploadStep step(db_, v_, none, request, rqd, 0);
  RQDUploadForm form;
  form.BRID00 = stay.BRID00;
  form.ZYID00 = stay.ZYID00;
  form.ownerText = kAll;
  RQDUploadStep::Unsent range;
  range.first = QSDJH0;
  range.last = ZZDJH0;
  try {
    step.StoreUpload(form, range);
    db_.commit();
  } catch (const DbError& e) {
    // The local work is undone first, which leaves the documents unsent and unlocked; only then is
    // the insurer asked to take the upload back. Line feeds are removed from the database message
    // before it goes to the log.
    db_.rollback();
    v_.YBFailText = Failed(stay, QString(e.text()).remove(QLatin1Char('\n')));
    h_.log(v_.YBFailText);
    step.TakeBackUpload(djlsh);
    return ChargeListResult::Failed;
  }
  // YBFailText carries the success message too, so text in it does not by itself mean failure; the
  // returned result tells.
  v_.YBFailText = "住院号: " + stay.ZYH000 + "医保发送成功!";
  if (h_.caption) h_.caption(QStringLiteral("发送成功"));
  h_.log(v_.YBFailText);
  return ChargeListResult::Sent;
}

// ---- the lists ----

namespace {

// The search of a list: by inpatient number, name or bed, and the ward.
QString Search(const UploadListFilter& f, bool unsent, Binds& b) {
  // Builds conditions that start with " and" and appends their binds to `b`, so the caller's SQL
  // must already have a where clause and use the aliases A and B.
  QString w;
  if (!f.text.isEmpty()) {
    if (f.by == 1) {
      w += " and A.XM0000 like :lvTEXT";
      b.push_back({":lvTEXT", f.text + "%"});
    } else if (f.by == 2) {
      // The unsent list compares the stay's own RYCWH0 by its beginning: ward prefix "3-" and text
      // "12" search for "3-12%", which also finds 3-121. The sent list instead looks up the stay
      // that BM_CWK000 holds for exactly bed 3-12.
      if (unsent) {
        w += " and A.RYCWH0 like :lvTEXT";
        b.push_back({":lvTEXT", f.bedPrefix.trimmed() + f.text + "%"});
      } else {
        w += " and A.ZYID00 = (select ZYID00 from BM_CWK000 where CH0000 = :lvTEXT)";
        b.push_back({":lvTEXT", PadRight((f.bedPrefix + f.text).trimmed(), 10, ' ').trimmed()});
      }
    } else if (unsent) {
      // The unsent list wants the full inpatient number, while the sent list accepts its
      // beginning: "1002" finds 10023 there but not here.
      w += " and A.ZYH000 = :lvTEXT";
      b.push_back({":lvTEXT", f.text});
    } else {
      w += " and A.ZYH000 like :lvTEXT";
      b.push_back({":lvTEXT", f.text + "%"});
    }
  }
  if (!f.ward.trimmed().isEmpty() && f.ward != kAllWards) {
    w += unsent ? " and B.BMMC00 = :lvWARD" : " and B.BMMC00 like :lvWARD";
    b.push_back({":lvWARD", f.ward.trimmed()});
  }
  return w;
}

// Both pickers list the insured stays in hospital with these columns first,
// read back by StayOfRow.
const QString kStayColumns =
    "A.ZYID00, A.BRID00, B.BMMC00, A.RYCWH0, A.ZYH000, A.RYZD00, A.RYZDMC, A.XM0000, A.XB0000,"
    " A.CSRQ00, A.RYRQ00, A.RYSJ00, A.YBZYH0, D.YBZXLB";
// An empty CYRQ00 keeps the stays still in hospital. The text ends inside the where clause, and
// the pickers append conditions on its aliases A, B and D.
const QString kInsuredStaysInHospital =
    " from ZY_BRXXB0 A, BM_BMBM00 B, IC_YBBRLB D where A.DQBQ00 = B.BMBH00 and A.CYRQ00 is null"
    " and A.FBBH00 = 3 and A.FBBH00 = D.FBBH00 and A.YBLB00 = D.YBLB00";

// Reads by position, so a change to kStayColumns must be made here too. The shared columns take 0
// to 13, and each picker reads its own extra column at 14.
UnsentStay StayOfRow(const QSqlQuery& q) {
  UnsentStay s;
  s.ZYID00 = q.value(0).toLongLong();
  s.BRID00 = q.value(1).toLongLong();
  s.BMMC00 = Text(q, 2);
  s.RYCWH0 = Text(q, 3);
  s.ZYH000 = Text(q, 4);
  s.RYZD00 = Text(q, 5);
  s.RYZDMC = Text(q, 6);
  s.XM0000 = Text(q, 7);
  s.XB0000 = Text(q, 8);
  s.CSRQ00 = Text(q, 9);
  s.RYRQ00 = Text(q, 10);
  s.RYSJ00 = Text(q, 11);
  s.YBZYH0 = q.value(12).toString();
  s.YBZXLB = Text(q, 13);
  return s;
}

}  // namespace

std::vector<UnsentStay> LoadUnsentStays(Database& db, const UploadListFilter& f) {
  Binds b{{":lvCUT", f.cutoff}};
  // The same condition feeds both the sum and the exists test, so a stay is listed exactly when it
  // has charges that its WFSJE0 adds up. Charges dated before the admission date are left out of
  // both.
  const QString unsent = " from ZY_BRFY00 c where c.ZYID00 = A.ZYID00 and c.CZRQ00 >= A.RYRQ00 and c.CZRQ00 <= :lvCUT"
                         " and c.JZDH00 + 0 = 0 and c.YBFSDH = '0'";
  QString sql = "select " + kStayColumns + ", (select sum(c.HJJE00)" + unsent + ") WFSJE0" + kInsuredStaysInHospital;
  if (f.centre != "-1") {
    sql += " and D.YBZXLB = :lvCENTRE";
    b.push_back({":lvCENTRE", f.centre});
  }
  sql += Search(f, true, b) + " and exists (select 1" + unsent + ") order by A.ZYH000, A.RYCWH0";
  // The sort marks name columns by their place in the grid, so this list must keep the grid's
  // column order.
  static const QStringList shown{"B.BMMC00", "A.RYCWH0", "A.ZYH000", "A.RYZDMC", "A.XM0000", "A.XB0000",
                                 "A.CSRQ00", "A.RYRQ00", "A.RYSJ00", "WFSJE0"};
  QSqlQuery q = db.select(SortedByMarks(sql, shown, f.marks), b);
  std::vector<UnsentStay> rows;
  while (q.next()) {
    UnsentStay s = StayOfRow(q);
    s.WFSJE0 = Money::fromVariant(q.value(14));
    rows.push_back(s);
  }
  return rows;
}

std::vector<UnsentStay> LoadOlderPickerStays(Database& db, const OlderPickerFilter& f) {
  Binds b{{":lvFROM", f.from}, {":lvTO", f.to}};
  QString sql = "select " + kStayColumns + ", A.MRN000" + kInsuredStaysInHospital;
  if (!f.text.isEmpty()) {
    static const char* const columns[] = {"A.ZYH000", "A.XM0000", "A.RYCWH0"};
    // The column name comes from the fixed list and only the search text is bound. The clamp keeps
    // the index inside the list: -1 searches ZYH000 and 5 searches RYCWH0.
    sql += QStringLiteral(" and %1 like :lvTEXT").arg(QLatin1String(columns[std::clamp(f.by, 0, 2)]));
    b.push_back({":lvTEXT", f.text + "%"});
  }
  if (!f.ward.trimmed().isEmpty() && f.ward != kAllWards) {
    sql += " and B.BMMC00 like :lvWARD";
    b.push_back({":lvWARD", f.ward.trimmed() + "%"});
  }
  if (!f.rural) sql += " and D.YBLB00 <> '@'";
  sql += " and exists (select 1 from ZY_BRFY00 c where c.ZYID00 = A.ZYID00 and c.CZRQ00 >= :lvFROM"
         " and c.CZRQ00 <= :lvTO and c.JZDH00 + 0 = 0 and c.YBFSDH = '0') order by A.RYCWH0";
  QSqlQuery q = db.select(sql, b);
  std::vector<UnsentStay> rows;
  while (q.next()) {
    UnsentStay s = StayOfRow(q);
    s.MRN000 = Text(q, 14);
    rows.push_back(s);
  }
  return rows;
}

// CXBZ00 is selected but not filtered on, so reversed uploads are listed beside the valid ones.
std::vector<SentUpload> LoadSentUploads(Database& db, const UploadListFilter& f) {
  Binds b;
  QString sql = "select A.ZYID00, A.BRID00, E.QSDJH0, E.ZZDJH0, B.BMMC00, A.RYCWH0, A.ZYH000, A.MRN000, A.XM0000,"
                " A.XB0000, D.YBZXLB, D.SFXNH0, H.YBKH00, H.YBID00, E.YBFSDH, E.FSRQ00, E.FSSJ00, E.ZFJE00, E.GRZHZF,"
                " E.TCJJZF, E.SBGRZH, E.SBTCJJ, E.CXBZ00"
                " from ZY_BRXXB0 A, BM_BMBM00 B, IC_YBBRLB D, ZY_YBFS00 E, BM_BRXXB0 H"
                " where A.DQBQ00 = B.BMBH00 and A.ZYID00 = E.ZYID00 and A.CYRQ00 is null and A.FBBH00 = 3"
                " and A.FBBH00 = D.FBBH00 and A.YBLB00 = D.YBLB00 and A.BRID00 = H.BRID00" +
                Search(f, false, b);
  // Unless datesAlways is set, the send dates apply only to a number search without text. Entering
  // text, or choosing name or bed, lifts them and finds uploads of any date.
  if (f.datesAlways || (f.by == 0 && f.text.isEmpty())) {
    sql += " and E.FSRQ00 between :lvFROM and :lvTO";
    b.push_back({":lvFROM", f.from});
    b.push_back({":lvTO", f.to});
  }
  sql += f.datesAlways ? " order by A.RYCWH0, E.FSRQ00, E.FSSJ00" : " order by A.ZYH000 desc, E.FSRQ00 desc, E.FSSJ00 desc";
  static const QStringList shown{"E.CXBZ00", "B.BMMC00", "A.RYCWH0", "A.ZYH000", "A.MRN000", "A.XM0000",
                                 "A.XB0000", "E.QSDJH0", "E.ZZDJH0", "E.YBFSDH", "E.FSRQ00", "E.FSSJ00",
                                 "E.ZFJE00", "E.GRZHZF", "E.TCJJZF", "E.SBGRZH", "E.SBTCJJ"};
  QSqlQuery q = db.select(SortedByMarks(sql, shown, f.marks), b);
  std::vector<SentUpload> rows;
  while (q.next()) {
    SentUpload u;
    u.ZYID00 = q.value(0).toLongLong();
    u.BRID00 = q.value(1).toLongLong();
    u.QSDJH0 = q.value(2).toLongLong();
    u.ZZDJH0 = q.value(3).toLongLong();
    u.BMMC00 = Text(q, 4);
    u.RYCWH0 = Text(q, 5);
    u.ZYH000 = Text(q, 6);
    u.MRN000 = Text(q, 7);
    u.XM0000 = Text(q, 8);
    u.XB0000 = Text(q, 9);
    u.YBZXLB = Text(q, 10);
    u.SFXNH0 = Text(q, 11);
    u.YBKH00 = Text(q, 12);
    u.YBID00 = Text(q, 13);
    u.YBFSDH = Text(q, 14);
    u.FSRQ00 = Text(q, 15);
    u.FSSJ00 = Text(q, 16);
    u.ZFJE00 = Money::fromVariant(q.value(17));
    u.GRZHZF = Money::fromVariant(q.value(18));
    u.TCJJZF = Money::fromVariant(q.value(19));
    u.SBGRZH = Money::fromVariant(q.value(20));
    u.SBTCJJ = Money::fromVariant(q.value(21));
    u.CXBZ01 = Text(q, 22);
    rows.push_back(u);
  }
  return rows;
}

// The unsent mark sits on the document, so each line is traced through its MXID00 to the document
// that holds it. Price and ZFBL00 are part of the grouping: two units at 5.00 and one at 6.00 of
// the same item give two rows, not one. No cut-off date applies.
std::vector<UnsentItem> LoadUnsentItems(Database& db, qint64 stay) {
  QSqlQuery q = db.select(
      "select a.GJBM00, a.XMMC00, a.XMGG00, a.XMDW00, a.XMDJ00, sum(a.XMSL00), sum(a.HJJE00), a.FPXMMC, a.ZFBL00"
      " from VW_ZY_RQDMX8 a where a.ZYID00 = :lvZYID00 and a.JZDH00 + 0 = 0 and exists (select 1 from ZY_FYMX00 m"
      " join ZY_BRFY00 d on d.DJH000 = m.DJH000 where m.MXID00 = a.MXID00 and d.YBFSDH = '0')"
      " group by a.GJBM00, a.XMMC00, a.XMGG00, a.XMDW00, a.XMDJ00, a.ZFBL00, a.FPXMMC, a.FPXMBH"
      " order by a.FPXMBH, a.GJBM00, a.XMGG00, a.XMDW00",
      {{":lvZYID00", stay}});
  std::vector<UnsentItem> rows;
  while (q.next())
    rows.push_back({Text(q, 0), Text(q, 1), Text(q, 2), Text(q, 3), Text(q, 7), Money::fromVariant(q.value(4)),
                    Money::fromVariant(q.value(5)), Money::fromVariant(q.value(6)), Money::fromVariant(q.value(8))});
  return rows;
}

// One settled document between the two numbers, both included, is enough for true.
bool UploadRangeSettled(Database& db, qint64 stay, qint64 first, qint64 last) {
  return db.select("select 1 from ZY_BRFY00 where ZYID00 = :lvZYID00 and JZDH00 + 0 <> 0"
                   " and DJH000 between :lvQS and :lvZZ",
                   {{":lvZYID00", stay}, {":lvQS", first}, {":lvZZ", last}})
      .next();
}

// `u` is the given upload and `e` the stay's others that are not reversed. Send time counts only
// within the same date, so an upload from the morning of that day is not later than one from its
// afternoon, but any from the next day is. Uploads with equal date and time do not count, and an
// unknown upload number gives 0.
int CountLaterUploads(Database& db, qint64 stay, const QString& upload) {
  return db
      .scalar("select count(*) from ZY_YBFS00 e, ZY_YBFS00 u where u.ZYID00 = :lvZYID00 and trim(u.YBFSDH) = :lvYBFSDH"
              " and e.ZYID00 = u.ZYID00 and e.CXBZ00 = '0' and trim(e.YBFSDH) <> :lvYBFSDH"
              " and (e.FSRQ00 > u.FSRQ00 or (e.FSRQ00 = u.FSRQ00 and e.FSSJ00 > u.FSSJ00))",
              {{":lvZYID00", stay}, {":lvYBFSDH", upload.trimmed()}})
      .toInt();
}

bool WriteReversalRequest(Database& db, insurance::YBExchangeService& exchange,
                                const insurance::YBExchangeSettings& settings, insurance::YBExchangeValues& v,
                                const QString& ruralFlag, bool withoutPrefix, bool maternityRealTime) {
  QString prefix;
  if (!withoutPrefix) {
    auto maternity = [&](const QString& kind) {
      return kind == QStringLiteral("工伤") || kind == QStringLiteral("生育") ||
             (maternityRealTime && kind == QStringLiteral("生育实时刷卡住院"));
    };
    QSqlQuery q = db.select(
        " select b.RYLB00 from BM_BRXXB0 a, ZY_BRXXB0 b where a.BRID00 = b.BRID00 and a.YBKH00 = :lvYBKH00"
        " order by b.ZYID00 desc",
        {{":lvYBKH00", v.YBReplyCardNo.trimmed()}});
    // The first row is the card's stay with the highest ZYID00. Either its RYLB00 or the reply's
    // category can bring the "sy" prefix, but a card without any stay keeps the prefix empty.
    if (q.next() && (maternity(Text(q, 0)) || maternity(v.YBReplyRylb.trimmed()))) prefix = QStringLiteral("sy");
  }
  const QStringList l{"[" + prefix + "zysfcx]", "request=TRUE", "cardno=" + v.YBReplyCardNo,
                      "id0000=" + v.YBReplyId, "cxdjh0=" + v.YBReplyCxdjh};
  const QString id = v.YBReplyId.trimmed();
  // Chooses the folder. A card equal to the insured number, or the rural flag "1", leads to nhDir;
  // an insured number that is empty or "0" overrides both and leads to ybDir.
  const bool insured = (v.YBReplyCardNo != v.YBReplyId && ruralFlag != "1") || id.isEmpty() || id == "0";
  return exchange.SaveRequest(l, insured ? settings.ybDir : settings.nhDir);
}

}  // namespace his::settlement
