// SP_ZY_BRFB00_EDIT00 moves a stay and its patient to another fee category
// and insurance centre: the fee category by name, the centre by the name of
// one of that category's insurance schemes (IC_YBBRLB.YBMC00), with the
// insurer's card, insured number, serial and visit count, the name the
// centre registered, the admission category, the work-injury number, the
// transfer type and the insurer's category. It refuses a stay that is not
// the patient's, an unknown fee category and a centre the category does not
// know, and writes nothing then. It never commits when called with
// as_COMMIT "N". A change of the fee category is logged (BM_BRCZRZ, kind
// 'FB', the old and new categories' names) with the operator.
//
// SP_ZY_ZFZQYB_EDIT00 is the same change between self-pay (1) and the
// district insurance (10) only, for a stay still in hospital, locked first;
// the earlier stays and the insurer's amount already paid this year go onto
// the deposit account (YZCS00, YZYBJE).
#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "core/session/stay_money_lock.h"
#include "schema/procedures/patients/patients_procedures.h"

namespace his::schema::procedures {

namespace {

bool Given(const QString& v) { return !v.isEmpty() && v != QLatin1String("0"); }

void changeFeeCategory(ProcCall& c) {
  Database& db = c.db();
  const qint64 patient = c.integer("ad_BRID00");
  const qint64 stay = c.integer("ad_ZYID00");
  if (db.scalar("select count(*) from ZY_BRXXB0 where ZYID00 = :lvZYID00 and BRID00 = :lvBRID00",
                {{":lvZYID00", stay}, {":lvBRID00", patient}}).toLongLong() == 0)
    return c.fail(QStringLiteral("病人住院信息不存在,不能修改费别!"), QString("%1/%2").arg(patient).arg(stay));
  const QString feeName = c.text("as_FBMC00");
  const QVariant fee = db.scalar("select FBBH00 from BM_BRFBB0 where FBMC00 = :lvFBMC00", {{":lvFBMC00", feeName}});
  if (fee.isNull()) return c.fail(QStringLiteral("请所输入的费别不是有效的费别,请重新输入!"), feeName);
  const QString centre = c.text("as_YBLB00");
  QString category = QStringLiteral("0");
  if (Given(centre)) {
    const QVariant code = db.scalar("select YBLB00 from IC_YBBRLB where FBBH00 = :lvFBBH00 and YBMC00 = :lvYBMC00",
                                    {{":lvFBBH00", fee}, {":lvYBMC00", centre}});
    if (code.isNull())
      return c.fail(QStringLiteral("投保中心[%1]不是费别[%2]的投保中心,费别修改失败!").arg(centre, feeName));
    category = code.toString().trimmed();
  }
  const QVariant before = db.scalar("select F.FBMC00 from ZY_BRXXB0 A left join BM_BRFBB0 F on F.FBBH00 = A.FBBH00"
                                    " where A.ZYID00 = :lvZYID00",
                                    {{":lvZYID00", stay}});
  if (before.toString().trimmed() != feeName)
    db.exec("insert into BM_BRCZRZ (BRID00, ZYID00, CZLB00, OLDXX0, NEWXX0, CZRQ00, CZSJ00, CZY000, CZYXM0)"
            " values (:lvBRID00, :lvZYID00, 'FB', :lvOLD, :lvNEW, SERVER_DATE(), SERVER_TIME(), :lvCZY000, :lvCZYXM0)",
            {{":lvBRID00", patient}, {":lvZYID00", stay}, {":lvOLD", before.toString().trimmed()}, {":lvNEW", feeName},
             {":lvCZY000", c.integer("ad_CZY000")}, {":lvCZYXM0", c.text("as_CZYXM0")}});
  const QString serial = Given(c.text("as_ZYLSH0")) ? c.text("as_ZYLSH0") : QStringLiteral("0");
  const QString name = c.text("as_XM0000");
  db.exec("update ZY_BRXXB0 set FBBH00 = :lvFBBH00, YBLB00 = :lvYBLB00, YBKH00 = :lvYBKH00, YBZYH0 = :lvYBZYH0,"
          " YBZYCS = :lvYBZYCS, XM0000 = NVL(:lvXM0000, XM0000), RYLB00 = NVL(:lvRYLB00, RYLB00),"
          " GSDJH0 = :lvGSDJH0, CSLX00 = :lvCSLX00, DBLB00 = :lvDBLB00, DBLBMC = :lvDBLBMC where ZYID00 = :lvZYID00",
          {{":lvFBBH00", fee}, {":lvYBLB00", category}, {":lvYBKH00", c.text("as_YBKH00")}, {":lvYBZYH0", serial},
           {":lvYBZYCS", c.text("as_BCKBCS")}, {":lvXM0000", name}, {":lvRYLB00", c.text("as_rylb00")},
           {":lvGSDJH0", c.text("as_GSDJH0")}, {":lvCSLX00", c.text("as_CSLX00")}, {":lvDBLB00", c.text("as_DBLB00")},
           {":lvDBLBMC", c.text("as_DBLBMC")}, {":lvZYID00", stay}});
  db.exec("update BM_BRXXB0 set FBBH00 = :lvFBBH00, YBLB00 = :lvYBLB00, YBKH00 = :lvYBKH00, YBID00 = :lvYBID00,"
          " BRZTQK = :lvBRZTQK, BRXM00 = NVL(:lvBRXM00, BRXM00), TYDWMC = NVL(:lvTYDWMC, TYDWMC),"
          " XZQH00 = NVL(:lvXZQH00, XZQH00) where BRID00 = :lvBRID00",
          {{":lvFBBH00", fee}, {":lvYBLB00", category}, {":lvYBKH00", c.text("as_YBKH00")},
           {":lvYBID00", c.text("as_YBID00")}, {":lvBRZTQK", c.text("as_BRZTQK")}, {":lvBRXM00", name},
           {":lvTYDWMC", c.text("as_DWMC00")}, {":lvXZQH00", c.text("as_XZQH00")}, {":lvBRID00", patient}});
}

void switchSelfPayDistrict(ProcCall& c) {
  Database& db = c.db();
  const qint64 patient = c.integer("ad_BRID00");
  const qint64 stay = c.integer("ad_ZYID00");
  const QString detail = QString("SP_ZY_ZFZQYB_EDIT00: BRID00=%1 ZYID00=%2").arg(patient).arg(stay);
  const LockedStay s = LockStayMoney(db, stay);
  if (!s.found || s.patient != patient || !s.dischargeDay.isEmpty() || s.state == QLatin1String("9"))
    return c.fail(QStringLiteral("病人不在院,不能修改费别!"), detail);
  const int current = db.scalar("select FBBH00 from ZY_BRXXB0 where ZYID00 = :lvZYID00", {{":lvZYID00", stay}}).toInt();
  const QVariant next = db.scalar("select FBBH00 from BM_BRFBB0 where FBMC00 = :lvFBMC00", {{":lvFBMC00", c.text("as_FBMC00")}});
  const auto switchable = [](int fee) { return fee == 1 || fee == 10; };
  if (!switchable(current) || next.isNull() || !switchable(next.toInt()))
    return c.fail(QStringLiteral("只能在自费与区医保之间转换!"), detail);
  changeFeeCategory(c);
  if (c.failed()) return;
  const Money amount = c.money("ad_YZYBJE");
  if (!amount.fitsColumn()) return c.fail(QStringLiteral("医保已统筹支付金额超出范围!"), detail);
  db.exec("update ZY_BRZHXX set YZCS00 = :lvYZCS00, YZYBJE = :lvYZYBJE where BRID00 = :lvBRID00 and JFLBID = 2",
          {{":lvYZCS00", c.integer("ad_YZCS00")}, {":lvYZYBJE", amount.toVariant()}, {":lvBRID00", patient}});
}

}  // namespace

void registerFeeCategoryProcedures() {
  procs::registerProcedure({"SP_ZY_BRFB00_EDIT00", changeFeeCategory, true});
  procs::registerProcedure({"SP_ZY_ZFZQYB_EDIT00", switchSelfPayDistrict, true});
}

}  // namespace his::schema::procedures
