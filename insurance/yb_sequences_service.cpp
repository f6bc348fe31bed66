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
  return result == YBWaitResult::Ok;
}

bool ReverseYBUploads(Database& db, YBExchangeValues& v, const YBCycle& c, const QString& cardNo,
                      qint64 settlementNo, qint64 stayId) {
  try {
    const QString flag = GetStayRuralFlag(db, stayId);
    QStringList uploads;
    {
      QSqlQuery q = db.select(
          " select YBFSDH from zy_ybfs00 where cxbz00='0' and zyid00=:lvZYID00 and ybfsdh in "
          "(select distinct ybfsdh from zy_brfy00 where zyid00=:lvZYID00 and (jzdh00+0=:lvJZDH00 or jzdh00+0=0))"
          " order by ybfsdh desc",
          {{":lvZYID00", stayId}, {":lvJZDH00", settlementNo}});
      while (q.next()) uploads << q.value(0).toString();
    }
    for (const QString& upload : uploads) {
      v.YBReplyCardNo = cardNo;
      v.YBReplyCxdjh = upload.trimmed();
      if (!c.write("住院收费_住院收费冲销", QString::number(stayId), flag, "")) {
        db.exec("rollback");
        c.notice("提示", "向医保中心请求冲销时，生成医保接口请求文件失败!");
        return false;
      }
      const bool answered = c.wait("Timer_ZYCX") == YBWaitResult::Ok;
      if (!answered && !c.ask("向医保中心请求冲销时，医保中心冲销失败！如果确认医保端已经冲消，请选择\"是\"继续！",
                              "医保接口提示")) {
        db.exec("rollback");
        return false;
      }
      // Marked only when the reply named the upload.
      db.exec("update zy_ybfs00 set cxbz00='1' where cxbz00='0' and trim(ybfsdh)=:lvYBFSDH and zyid00=:lvZYID00",
              {{":lvYBFSDH", v.YBReplyCxdjh.trimmed()}, {":lvZYID00", stayId}});
    }
    v.YBReplyCxdjh.clear();
    return true;
  } catch (const DbError&) {
    try {
      db.exec("rollback");
    } catch (const DbError&) {
    }
    return false;
  }
}

}  // namespace his::insurance
