/*
 * Selects the stays to bill and sends them one after another. For each stay WriteRequest prepares
 * a batch of charge lines and saves the request, SendOne commits it, waits for the reply and
 * records the receiving batch, and RunStays drives the loop. The reply values in v_ are shared by
 * all stays of a run, so SendOne clears the ones it judges before each request. Results leave
 * through the log and caption hooks.
 */
#include "settlement/yb_daily_bill_service.h"

#include <QDate>
#include <QSqlQuery>

#include "core/db/stored_proc.h"
#include "insurance/yb_field_map.h"
#include "insurance/yb_pre_settle_error.h"
#include "insurance/yb_rules_service.h"

namespace his::settlement {

namespace {

const QString kSending = QStringLiteral("请稍候,正在与医保进行通信中...");
// Same text as the title set in the form's constructor, so putting it back after a stay restores
// the window's own caption.
const QString kCaption = QStringLiteral("医保病人日清单发送");

}  // namespace

// A stay whose YBZYH0 is null also drops out, because the comparison with '0' is then not true.
// Running again on the same date picks up just the stays that still have no record.
std::vector<PreSettleStay> HospitalDailyBillStays(Database& db, const QString& billDate) {
  return ReadRunStays(db,
                      " select A.ZYID00, A.BRID00, A.YBZYH0, A.ZYH000 from ZY_BRXXB0 A where A.CYRQ00 is null"
                      " and A.YBZYH0 <> '0' and not exists (select 1 from BM_RQDFS0 where ZYID00 = A.ZYID00"
                      " and QDRQ00 = :lvQDRQ00) order by A.ZYID00",
                      {{":lvQDRQ00", billDate}});
}

// The condition text is joined straight after the last fixed clause, so it has to begin with its
// own " and", and its values travel in the binds. Unlike the whole-hospital list, this one does
// not look at BM_RQDFS0, so a stay already recorded for the date is selected again.
std::vector<PreSettleStay> GroupDailyBillStays(Database& db, const BoundClause& condition) {
  requireBoundCondition(condition.text);
  return ReadRunStays(db,
                      "select A.ZYID00, A.BRID00, A.YBZYH0, A.ZYH000 from ZY_BRXXB0 A, BM_BMBM00 B, BM_BRXXB0 C,"
                      " IC_YBBRLB D where A.BRID00 = C.BRID00 and C.YBLB00 = D.YBLB00 and C.FBBH00 = D.FBBH00"
                      " and A.DQBQ00 = B.BMBH00 and A.CYRQ00 is null and A.YBZYH0 <> '0'" +
                          condition.text + " order by A.ZYID00",
                      condition.binds);
}

// Adds no separator between the stay number and the reason; a caller that wants a comma puts it at
// the start of why.
QString DailyBillRun::Failed(const PreSettleStay& stay, const QString& why) const {
  return "●×失败! 住院号: " + stay.ZYH000 + why;
}

// On true the prepared batch is still uncommitted and the caller must commit it. The refusals
// after the batch is prepared roll it back, so its lines do not remain for a request that was
// never sent.
bool DailyBillRun::WriteRequest(const PreSettleStay& stay) {
  RequestLines.clear();
  QString card, insured, scheme, schemeName;
  {
    QSqlQuery q = db_.select(
        " select a.YBKH00, a.YBID00, b.SFXNH0, b.YBMC00 from BM_BRXXB0 a, IC_YBBRLB b where a.FBBH00 = b.FBBH00"
        " and a.YBLB00 = b.YBLB00 and a.BRID00 = :lvBRID00 ",
        {{":lvBRID00", stay.BRID00}});
    // Without a matching row card stays empty, and the check further down refuses the stay.
    if (q.next()) {
      card = q.value(0).toString().trimmed();
      insured = q.value(1).toString().trimmed();
      scheme = q.value(2).toString().trimmed();
      schemeName = q.value(3).toString().trimmed();
    }
  }
  v_.YBSendKind = insurance::GetYBSendType(db_, schemeName, stay.BRID00);
  v_.YBDeptCode.clear();
  v_.YBDeptCode = insurance::GetYBDeptCode(db_, 0, stay.ZYID00);
  const QString serial = stay.YBZYH0.trimmed();
  // "0" stands for no number here, just like an empty value, both for the card and for the serial.
  if (card.isEmpty() || card == "0" || serial.isEmpty() || serial == "0") {
    h_.log(Failed(stay, QStringLiteral(",该病人的医保卡号无法得到!")));
    return false;
  }
  // Either test is enough: card and insured both "A1" give true whatever the scheme is. The result
  // picks the directory the request is saved in.
  Rural = card == insured || scheme == "1";

  StoredProc p(db_, "SP_ZY_ZYSFYB_RQDFS0");
  p.set("ad_ZYID00", stay.ZYID00).set("as_RQDRQ0", BillDate).set("ad_ID0000", 0);
  p.set("as_YHMSG0", QString()).set("as_SYSMSG", QString());
  p.exec();
  if (!p.succeeded()) {
    const QString text = p.userMessage() + p.systemMessage();
    const QString saved = insurance::SaveYBPreSettleError(db_, text, stay.ZYID00);
    db_.commit();  // the stay's error record
    h_.log(Failed(stay, ",医保接口文件生成失败!" + text));
    if (!saved.isEmpty()) h_.log(saved);
    return false;
  }
  // ad_ID0000 went in as 0 and comes back as the key of the batch the procedure prepared; the
  // count and the item lines are read by it.
  const qint64 batch = p.get("ad_ID0000").toLongLong();
  const int count = db_.scalar(" select COUNT(*) NUM from BM_ZYCFMX_TEMP00 where ID0000 = :lvID0000",
                               {{":lvID0000", batch}})
                        .toInt();
  if (count < 1) {
    db_.rollback();
    h_.log(Failed(stay, QStringLiteral(",系统查找不到该病人的本日未发送的费用!")));
    return false;
  }
  const QString prefix = insurance::GetYBSectionPrefix(db_, s_, stay.ZYID00);
  // The header section announces the number of items that follow, so 12 prepared rows give
  // "rqdxms=12".
  QStringList l{"[" + prefix + "rqdfs]", "request=TRUE", "id0000=" + insured, "cardno=" + card,
                "zylsh0=" + stay.YBZYH0, "ksbm00=" + v_.YBDeptCode, "rqdxms=" + QString::number(count)};
  const insurance::YBBatchLines items = insurance::ReadYBBatchLines(db_, batch, v_.YBSendKind, false);
  if (!items.refusal.isEmpty()) {
    db_.rollback();
    h_.log(Failed(stay, ",医保接口文件生成失败!" + items.refusal));
    return false;
  }
  l << "[" + prefix + "rqdmx]" << items.lines;
  RequestLines = l;
  if (!ex_.SaveRequest(l, Rural ? s_.nhDir : s_.ybDir)) {
    db_.rollback();
    return false;
  }
  return true;
}

void DailyBillRun::SendOne(const PreSettleStay& stay) {
  // Cleared so that the line logged at the end cannot repeat the previous stay's failure.
  v_.YBFailText.clear();
  // Only what this stay's reply carries counts: the reply set keeps these
  // between cycles.
  v_.YBReplyFsrq.clear();
  v_.YBReplyFssj.clear();
  v_.YBReplyJspc.clear();
  BillDate = QDate::currentDate().toString("yyyyMMdd");
  if (h_.caption) h_.caption(kSending);
  if (!WriteRequest(stay)) return;
  // The prepared lines are kept: the wait holds nothing.
  db_.commit();
  insurance::YBWaitOptions o;
  o.inpatientNo = stay.ZYH000;
  o.stayId = stay.ZYID00;
  // Without a good reply nothing is recorded in BM_RQDFS0, so the whole-hospital list still offers
  // the stay.
  if (h_.wait(o) != insurance::YBWaitResult::Ok) return;
  const QString batch = v_.YBReplyJspc.trimmed(), date = v_.YBReplyFsrq.trimmed(), time = v_.YBReplyFssj.trimmed();
  // The record needs all three values; one blank among them makes the reply a failure even though
  // the wait succeeded.
  if (batch.isEmpty() || date.isEmpty() || time.isEmpty()) {
    v_.YBFailText = Failed(stay, QStringLiteral("医保接口返回错误! 无法得到对应的日清单的接收批次!"));
  } else {
    try {
      StoredProc r(db_, "SP_ZY_RQDFS0_YBJG00");
      r.set("ad_ZYID00", stay.ZYID00).set("as_QDRQ00", BillDate).set("as_JSPC00", batch);
      r.set("as_FSRQ00", date).set("as_FSSJ00", time).set("as_YHMSG0", QString()).set("as_SYSMSG", QString());
      r.exec();
      if (r.succeeded()) {
        db_.commit();
      } else {
        db_.rollback();
        v_.YBFailText = Failed(stay, r.userMessage() + r.systemMessage());
      }
    } catch (const DbError& e) {
      // Another desk recorded the day meanwhile, or the record could not be
      // written: the bill the insurer took is not this stay's record.
      db_.rollback();
      v_.YBFailText = Failed(stay, "医保病人日清单发送记录保存失败! 原因： " + e.text());
    }
  }
  if (h_.caption) h_.caption(kCaption);
  h_.log(v_.YBFailText.trimmed());
}

// A refusal inside SendOne returns normally and the loop goes on, but a database error stops it.
// If the second of three stays raises one, the first stay's record remains and the third is not
// tried.
void DailyBillRun::RunStays(const std::vector<PreSettleStay>& stays) {
  for (const PreSettleStay& stay : stays) {
    try {
      // Done before the request is written, because it can change the directory the request goes
      // to, and inside the try, because the lookup reads the database.
      if (railway_ && h_.pointRailway) h_.pointRailway(insurance::IsRailwayYBPatient(db_, stay.BRID00));
      SendOne(stay);
    } catch (const DbError& e) {
      db_.rollback();
      if (h_.caption) h_.caption(kCaption);
      if (!LogRunErrors) throw;
      h_.log(Failed(stay, "系统操作失败!" + e.text()));
      return;
    }
  }
}

}  // namespace his::settlement
