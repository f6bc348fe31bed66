// SP_ZY_HZYLXMWH: the rural cooperative scheme's mapping of one item or drug
// (PSFXMID with PSFYP00 "Y" drug, "N" item) for the scheme's fee category
// (PHZYLFB): the BM_YBSFDY row gets the scheme's invoice category
// (YBZYFP), the insured flag (SFYBXM) and the self-pay ratio (BZ0000),
// added when there is none. Refused: a fee category not configured ("-2"),
// a category the scheme does not have, a ratio outside 0 to 1. The caller
// commits.
#include "core/db/stored_proc.h"
#include "schema/procedures/procedures.h"

namespace his::schema::procedures {

namespace {

void mapRuralItem(ProcCall& c) {
  Database& db = c.db();
  const qint64 item = c.integer("PSFXMID");
  const QString drug = c.text("PSFYP00").toUpper() == QLatin1String("Y") ? QStringLiteral("Y") : QStringLiteral("N");
  const QString category = c.text("PFPBH00");
  const QString insured = c.text("PSFYB00").toUpper() == QLatin1String("Y") ? QStringLiteral("Y") : QStringLiteral("N");
  const Money ratio = c.money("PZFBL00");
  const qint64 fee = c.integer("PHZYLFB");
  const QString detail = QStringLiteral("SP_ZY_HZYLXMWH: SFXMID=%1, SFYP00=%2, FBBH00=%3").arg(item).arg(drug).arg(fee);
  if (fee <= 0) return c.fail(QStringLiteral("没有设置合作医疗费别的参数!"), detail);
  if (item == 0) return c.fail(QStringLiteral("请输入药品或项目名称!"), detail);
  if (ratio < Money() || ratio > Money::fromCents(100)) return c.fail(QStringLiteral("自付比例必须在0到1之间!"), detail);
  if (db.scalar("select count(*) from BM_HZYLFP where BH0000 = :lvBH0000", {{":lvBH0000", category}}).toInt() == 0)
    return c.fail(QStringLiteral("BM_HZYLFP表没有找到对应的发票项目"), detail);
  const Binds key{{":lvSFXMID", item}, {":lvSFYP00", drug}, {":lvFBBH00", fee}};
  const int rows = db.scalar("select count(*) from BM_YBSFDY where SFXMID = :lvSFXMID and SFYP00 = :lvSFYP00 "
                             "and FBBH00 = :lvFBBH00",
                             key)
                       .toInt();
  Binds values = key;
  values.push_back({":lvYBZYFP", category});
  values.push_back({":lvSFYBXM", insured});
  values.push_back({":lvBZ0000", ratio.toVariant()});
  if (rows > 0)
    db.exec("update BM_YBSFDY set YBZYFP = :lvYBZYFP, SFYBXM = :lvSFYBXM, BZ0000 = :lvBZ0000 "
            "where SFXMID = :lvSFXMID and SFYP00 = :lvSFYP00 and FBBH00 = :lvFBBH00",
            values);
  else
    db.exec("insert into BM_YBSFDY (SFXMID, SFYP00, FBBH00, YBZYFP, SFYBXM, BZ0000) "
            "values (:lvSFXMID, :lvSFYP00, :lvFBBH00, :lvYBZYFP, :lvSFYBXM, :lvBZ0000)",
            values);
}

}  // namespace

void registerRuralSchemeProcedures() {
  procs::registerProcedure({"SP_ZY_HZYLXMWH", mapRuralItem, false, false});
}

}  // namespace his::schema::procedures
