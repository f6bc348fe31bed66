/*
 * Runs two insurance exchanges step by step: the card swipe at admission and the taking back of a
 * stay's uploads. The steps that touch files, windows and the cashier are called through YBCycle,
 * while `v` carries values into the request and back from the reply. A reversal builds its scope
 * as SQL with named binds, tests it against the cut-off date, then goes through the uploads,
 * asking the insurer and updating ZY_YBFS00. Depending on releaseDocuments, each upload is
 * committed here or the commit is left to the caller.
 */
#include "insurance/yb_sequences_service.h"

#include <QSqlQuery>

#include "insurance/yb_rules_service.h"

namespace his::insurance {

bool SwipeYBCardForAdmission(YBExchangeValues& v, const YBCycle& c, const SwipeSettings& s) {
  YBWaitResult result;
  if (s.paramSFXMYBJK == "Y" && c.ask("是否社保工伤记帐收费病人,确认吗?", "类型确认")) {
    v.YBReplyAccountBalance = "0";
    QString regNo;
    c.input("请输入工伤登记号:", &regNo);
    v.WorkInjuryRegNo = regNo;
    // A blank number ends the swipe before a request file is written. The result of c.input is not
    // looked at, so this test also covers a prompt left without text.
    if (regNo.trimmed().isEmpty()) return false;
    if (!c.write("工伤住院登记_刷卡", "", "", "")) {
      c.notice("提示", "社保工伤计帐收费接口文件生成不成功,操作失败!");
      return false;
    }
    result = c.wait("Timer_gsrydjsk");
  } else {
    if (s.hasRailwayYB)
      c.pointRailway(s.railwayPatient ? *s.railwayPatient : c.ask("是否铁路医保病人,确认吗?", "类型确认"));
    c.clear();
    v.YBReplyAccountBalance = "0";
    if (!c.write("住院登记_刷卡", "", "", "")) {
      c.notice("提示", "医保接口文件生成不成功,操作失败!");
      return false;
    }
    result = c.wait("Timer_ZYSK");
  }
  // Everything but Ok means no swipe, so a wait ended by a supervisor counts like a cancelled one.
  return result == YBWaitResult::Ok;
}

bool ReverseYBUploads(Database& db, YBExchangeValues& v, const YBCycle& c, const QString& cardNo,
                      qint64 settlementNo, qint64 stayId) {
  UploadReversal r;
  r.cardNo = cardNo;
  r.stayId = stayId;
  r.settlementNo = settlementNo;
  return ReverseUploads(db, v, c, r);
}

namespace {

// The open uploads of the stay (f) that the reversal's scope holds, its
// binds into `b`.
QString ReversalScope(const UploadReversal& r, Binds& b) {
  b.push_back({":lvZYID00", r.stayId});
  // The upload list's reversal leaves out uploads that carried no document.
  QString where = QStringLiteral(" from ZY_YBFS00 f where f.CXBZ00 = '0' and f.ZYID00 = :lvZYID00") +
                  (r.releaseDocuments ? " and f.QSDJH0 > 0" : "") +
                  " and f.YBFSDH in (select distinct YBFSDH from ZY_BRFY00 where ZYID00 = :lvZYID00";
  if (r.uploadNo.trimmed() != "0") {
    where += " and trim(YBFSDH) = :lvYBFSDH";
    b.push_back({":lvYBFSDH", r.uploadNo.trimmed()});
  }
  // The test sits inside the subquery, so one fitting charge is enough to take an upload. With
  // settlementNo 57, an upload with charges under 0 and 58 is taken; one with charges under 58
  // alone is not.
  if (!r.settledToo) {
    where += " and (JZDH00 + 0 = :lvJZDH00 or JZDH00 + 0 = 0)";
    b.push_back({":lvJZDH00", r.settlementNo});
  }
  where += ")";
  if (!r.sentFrom.isEmpty()) {
    where += " and f.FSRQ00 >= :lvFROM";
    b.push_back({":lvFROM", r.sentFrom});
  }
  return where;
}

}  // namespace

QStringList UploadsToReverse(Database& db, const UploadReversal& r) {
  Binds b;
  const QString scope = ReversalScope(r, b);
  QSqlQuery q = db.select("select f.YBFSDH" + scope + " order by f.FSRQ00 desc, f.FSSJ00 desc, f.YBFSDH desc", b);
  QStringList uploads;
  while (q.next()) uploads << q.value(0).toString().trimmed();
  return uploads;
}

QString UploadReversalCutoffText(Database& db, const UploadReversal& r) {
  const QString cutoff = r.cutoff.trimmed();
  if (cutoff.isEmpty()) return {};
  Binds b;
  QString sql = "select f.YBFSDH, f.FSRQ00" + ReversalScope(r, b) + " and f.FSRQ00 <= :lvCUT";
  b.push_back({":lvCUT", cutoff});
  // The binds go by name: :lvZYID00, :lvCUT and, when set, :lvFROM serve both halves of the union,
  // so the scope must have filled `b` first.
  sql += " union all select YBDJH0, JZRQ00 from ZY_JZB000 where ZYID00 = :lvZYID00 and FBBH00 = 3 and YBDJH0 <> '0'"
         " and JZDH00 = :lvJZ and JZRQ00 <= :lvCUT";
  b.push_back({":lvJZ", r.settlementNo});
  if (!r.sentFrom.isEmpty()) sql += " and JZRQ00 >= :lvFROM";
  QSqlQuery q = db.select(sql + " order by 2, 1", b);
  QString rows;
  while (q.next())
    rows += "日期:" + q.value(1).toString().trimmed() + ",医保结算号:" + q.value(0).toString().trimmed() + ";\r";
  if (rows.isEmpty()) return {};
  // The cut positions need the cutoff as yyyymmdd text. The day itself is refused too, since both
  // halves compare with <=.
  return "不能冲销" + cutoff.left(4) + "年" + cutoff.mid(4, 2) + "月" + cutoff.mid(6, 2) + "日" +
         "之前的医保结算记录！\r明细记录如下：\r" + rows;
}

bool ReverseUploads(Database& db, YBExchangeValues& v, const YBCycle& c, const UploadReversal& r) {
  auto rollback = [&db] {
    try {
      db.exec("rollback");
    } catch (const DbError&) {
    }
  };
  try {
    const QString refused = UploadReversalCutoffText(db, r);
    if (!refused.isEmpty()) {
      if (r.warning) r.warning(refused);
      else c.notice("提示", refused);
      return false;
    }
    const QString flag = r.ruralFlag.isEmpty() ? GetStayRuralFlag(db, r.stayId) : r.ruralFlag;
    for (const QString& upload : UploadsToReverse(db, r)) {
      v.YBReplyCardNo = r.cardNo.trimmed();
      if (r.releaseDocuments) v.YBReplyId = r.insuredId.trimmed();
      // Doubles as the key of the update made without releaseDocuments: with tellInsurer off no
      // reply touches it, and it still names this upload.
      v.YBReplyCxdjh = upload;
      if (r.tellInsurer) {
        const bool written = r.write ? r.write() : c.write("住院收费_住院收费冲销", QString::number(r.stayId), flag, "");
        if (!written) {
          rollback();
          c.notice("提示", "向医保中心请求冲销时，生成医保接口请求文件失败!");
          return false;
        }
        // With releaseDocuments a missing answer ends the run at once; the cashier is asked only
        // when it is off.
        const bool answered = c.wait("Timer_ZYCX") == YBWaitResult::Ok;
        if (!answered && (r.releaseDocuments ||
                          !c.ask("向医保中心请求冲销时，医保中心冲销失败！如果确认医保端已经冲消，请选择\"是\"继续！",
                                 "医保接口提示"))) {
          rollback();
          return false;
        }
      }
      if (r.releaseDocuments) {
        db.exec("update ZY_YBFS00 set CXBZ00 = '1' where CXBZ00 = '0' and trim(YBFSDH) = :lvYBFSDH and ZYID00 = :lvZYID00",
                {{":lvYBFSDH", upload}, {":lvZYID00", r.stayId}});
        db.exec("update ZY_BRFY00 set YBFSDH = '0' where trim(YBFSDH) = :lvYBFSDH and ZYID00 = :lvZYID00",
                {{":lvYBFSDH", upload}, {":lvZYID00", r.stayId}});
        // Commits whatever is open on `db`, the caller's work included. If three uploads are due
        // and the second fails, the first stays reversed and a later run finds the other two,
        // since a marked upload has left the scope.
        db.commit();
      } else {
        // Marked only when the reply named the upload.
        db.exec("update zy_ybfs00 set cxbz00='1' where cxbz00='0' and trim(ybfsdh)=:lvYBFSDH and zyid00=:lvZYID00",
                {{":lvYBFSDH", v.YBReplyCxdjh.trimmed()}, {":lvZYID00", r.stayId}});
      }
    }
    v.YBReplyCxdjh.clear();
    return true;
  } catch (const DbError&) {
    rollback();
    return false;
  }
}

}  // namespace his::insurance
