// SP_ZY_XFBXDJ: a settlement's blood-fee reimbursement registered with the
// blood service. Every call adds a row to ZY_XFBXDJ (AD_CZLX00 '0' the query
// before the settlement, '1' reimbursed, '2' reversed after it). A
// reimbursement ('1') also marks the settlement with the amount and the
// service's record id; it needs a settlement of the stay, and a reversal
// ('2') clears a mark it finds. The caller's AD_COMMIT decides the commit.
#include "core/db/stored_proc.h"
#include "schema/procedures/procedures.h"

namespace his::schema::procedures {

namespace {

void registerBloodFee(ProcCall& c) {
  Database& db = c.db();
  const QString kind = c.text("AD_CZLX00");
  const qint64 stay = c.integer("AD_ZYID00");
  const qint64 settlement = c.integer("AD_JZDH00");
  if (kind != QLatin1String("0") && kind != QLatin1String("1") && kind != QLatin1String("2")) {
    c.fail(QStringLiteral("血费报销登记的操作类型不正确!"), QStringLiteral("SP_ZY_XFBXDJ: AD_CZLX00 = ") + kind);
    return;
  }
  if (kind != QLatin1String("0")) {
    const int found = db.scalar(QStringLiteral("select count(*) from ZY_JZB000 where JZDH00 = :lvJZDH00 and ZYID00 = :lvZYID00"),
                                {{QStringLiteral(":lvJZDH00"), settlement}, {QStringLiteral(":lvZYID00"), stay}})
                          .toInt();
    if (found == 0) {
      c.fail(QStringLiteral("血费报销登记找不到该病人的结算记录!"),
             QStringLiteral("SP_ZY_XFBXDJ: ZYID00 = %1, JZDH00 = %2").arg(stay).arg(settlement));
      return;
    }
  }
  db.exec(QStringLiteral("insert into ZY_XFBXDJ (ID0000, ZYID00, JZY000, JZDH00, XFBXJE, XFBXID, XFBXJG, CZLX00, CZRQ00, CZSJ00)"
                         " values (:lvID0000, :lvZYID00, :lvJZY000, :lvJZDH00, :lvXFBXJE, :lvXFBXID, :lvXFBXJG, :lvCZLX00,"
                         " SERVER_DATE(), SERVER_TIME())"),
          {{QStringLiteral(":lvID0000"), db.nextVal(QStringLiteral("SQ_ZY_XFBXDJ_ID0000"))},
           {QStringLiteral(":lvZYID00"), stay},
           {QStringLiteral(":lvJZY000"), c.integer("AD_JZY000")},
           {QStringLiteral(":lvJZDH00"), settlement},
           {QStringLiteral(":lvXFBXJE"), c.money("AD_XFBXJE").toVariant()},
           {QStringLiteral(":lvXFBXID"), c.text("AD_XFBXID")},
           {QStringLiteral(":lvXFBXJG"), c.text("AD_XFBXJG")},
           {QStringLiteral(":lvCZLX00"), kind}});
  if (kind == QLatin1String("1"))
    db.exec(QStringLiteral("update ZY_JZB000 set XFBXJE = :lvXFBXJE, XFBXID = :lvXFBXID"
                           " where JZDH00 = :lvJZDH00 and ZYID00 = :lvZYID00"),
            {{QStringLiteral(":lvXFBXJE"), c.money("AD_XFBXJE").toVariant()},
             {QStringLiteral(":lvXFBXID"), c.text("AD_XFBXID")},
             {QStringLiteral(":lvJZDH00"), settlement},
             {QStringLiteral(":lvZYID00"), stay}});
  else if (kind == QLatin1String("2"))
    db.exec(QStringLiteral("update ZY_JZB000 set XFBXJE = 0, XFBXID = null where JZDH00 = :lvJZDH00 and ZYID00 = :lvZYID00"),
            {{QStringLiteral(":lvJZDH00"), settlement}, {QStringLiteral(":lvZYID00"), stay}});
}

}  // namespace

void registerBloodFeeProcedures() {
  procs::registerProcedure({"SP_ZY_XFBXDJ", registerBloodFee, true, false});
}

}  // namespace his::schema::procedures
