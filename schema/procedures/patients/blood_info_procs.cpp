// SP_ZY_XYBRXXDJ records a blood donation for a stay (ZY_XYBRXX): P_CZZT00
// "0" adds a row numbered from SQ_ZY_XYBRXX_ID0000, "1" changes the row
// P_ID0000. It reports through P_YHMSG0 (empty on success) and P_SYSMSG, and
// never commits: the blood form sends "commit" or "rollback" after it.
// The inpatient number is stored without trailing blanks.
#include "core/db/stored_proc.h"
#include "schema/procedures/patients/patients_procedures.h"

namespace his::schema::procedures {

namespace {

// The failure is also set through the common pair, so that the call's own
// writes are undone like those of every other procedure.
void refuse(ProcCall& c, const QString& message, const QString& detail = {}) {
  c.fail(message, detail);
  c.set("P_YHMSG0", message);
  c.set("P_SYSMSG", detail);
}

QVariant textOrNull(const QString& v) { return v.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(v); }

void recordDonation(ProcCall& c) {
  Database& db = c.db();
  c.set("P_YHMSG0", QString());
  c.set("P_SYSMSG", QString());
  const QString mode = c.text("P_CZZT00");
  if (mode != QLatin1String("0") && mode != QLatin1String("1"))
    return refuse(c, QStringLiteral("操作状态不对,只能是增加或修改!"), QStringLiteral("P_CZZT00=") + mode);
  if (c.text("P_XM0000").isEmpty()) return refuse(c, QStringLiteral("献血人姓名不能为空!"));
  const Binds values = {{":lvBRID00", c.integer("P_BRID00")},  {":lvZYID00", c.integer("P_ZYID00")},
                        {":lvZYH000", c.text("P_ZYH000")},     {":lvXM0000", c.text("P_XM0000")},
                        {":lvBRZJBH", c.text("P_BRZJBH")},     {":lvBRLXDH", c.text("P_BRLXDH")},
                        {":lvBRJSGX", c.text("P_BRJSGX")},     {":lvXXSL00", c.number("P_XXSL00")},
                        {":lvXXDW00", c.text("P_XXDW00")},     {":lvXXRQ00", c.text("P_XXRQ00")},
                        {":lvBXRQ00", textOrNull(c.text("P_BXRQ00"))}};
  if (mode == QLatin1String("0")) {
    Binds binds = values;
    binds.push_back({":lvID0000", db.nextVal("SQ_ZY_XYBRXX_ID0000")});
    db.exec("insert into ZY_XYBRXX (ID0000, BRID00, ZYID00, ZYH000, XM0000, BRZJBH, BRLXDH, BRJSGX, XXSL00, XXDW00,"
            " XXRQ00, BXRQ00) values (:lvID0000, :lvBRID00, :lvZYID00, :lvZYH000, :lvXM0000, :lvBRZJBH, :lvBRLXDH,"
            " :lvBRJSGX, :lvXXSL00, :lvXXDW00, :lvXXRQ00, :lvBXRQ00)",
            binds);
    return;
  }
  const qint64 id = c.integer("P_ID0000");
  if (db.scalar("select count(*) from ZY_XYBRXX where ID0000 = :lvID0000", {{":lvID0000", id}}).toLongLong() == 0)
    return refuse(c, QStringLiteral("该献血记录已不存在,请刷新后再修改!"), QStringLiteral("ID0000=%1").arg(id));
  Binds binds = values;
  binds.push_back({":lvID0000", id});
  db.exec("update ZY_XYBRXX set BRID00 = :lvBRID00, ZYID00 = :lvZYID00, ZYH000 = :lvZYH000, XM0000 = :lvXM0000,"
          " BRZJBH = :lvBRZJBH, BRLXDH = :lvBRLXDH, BRJSGX = :lvBRJSGX, XXSL00 = :lvXXSL00, XXDW00 = :lvXXDW00,"
          " XXRQ00 = :lvXXRQ00, BXRQ00 = :lvBXRQ00 where ID0000 = :lvID0000",
          binds);
}

}  // namespace

void registerBloodInfoProcedures() { procs::registerProcedure({"SP_ZY_XYBRXXDJ", recordDonation, false}); }

}  // namespace his::schema::procedures
