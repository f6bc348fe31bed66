// SP_ZY_BASYXX_REG000: keeps the front page last sent for a stay in
// ZY_BASYXX, one row per stay (a later send replaces it): the values the
// insurer was sent, AS_FSCGBZ '1' taken or '0' refused with the insurer's
// error AS_ERROR0, and the server's date and time of the send. It commits
// nothing; the caller's transaction keeps the row.
#include <QDateTime>

#include "core/db/stored_proc.h"
#include "schema/procedures/procedures.h"

namespace his::schema::procedures {

namespace {

QStringList FrontPageColumns() {
  QStringList c = {"ZYLSH0", "CARDNO", "YYBAH0", "RYKB00", "RYBS00", "ZKKB00", "CYKB00", "CYBS00", "RYQK00", "RYZDQK",
                   "CYZD00", "ZDMC00", "CYQK00"};
  for (int i = 1; i <= 5; ++i)
    for (const char* f : {"CYZD%1", "ZDMC%1", "CYQK%1"})
      c << QString::fromLatin1(f).arg(i, 2, 10, QLatin1Char('0'));
  c << "BLZD00" << "ZZYSXM";
  for (int i = 1; i <= 8; ++i)
    for (const char* f : {"SSBH%1", "SSMC%1", "SSRQ%1", "MZFS%1"})
      c << QString::fromLatin1(f).arg(i, 2, 10, QLatin1Char('0'));
  c << "FSCGBZ" << "ERROR0";
  return c;
}

void registerFrontPage(ProcCall& c) {
  Database& db = c.db();
  const qint64 stay = c.integer("AD_ZYID00");
  if (db.scalar("select count(*) from ZY_BRXXB0 where ZYID00 = :lvZYID00", {{":lvZYID00", stay}}).toInt() == 0) {
    c.fail(QStringLiteral("住院病人不存在!"), QStringLiteral("ZYID00=%1").arg(stay));
    return;
  }
  const QStringList columns = FrontPageColumns();
  QStringList binds;
  Binds values{{":ZYID00", stay}};
  for (const QString& col : columns) {
    binds << ":" + col;
    // The insurer's error is kept as far as the column holds it.
    const QString v = c.rawText("AS_" + col);
    values.emplace_back(":" + col, col == QLatin1String("ERROR0") ? v.left(500) : v);
  }
  const QDateTime now = db.serverNow();
  values.emplace_back(":FSRQ00", now.date().toString(QStringLiteral("yyyyMMdd")));
  values.emplace_back(":FSSJ00", now.time().toString(QStringLiteral("HH:mm:ss")));
  db.exec("delete from ZY_BASYXX where ZYID00 = :lvZYID00", {{":lvZYID00", stay}});
  db.exec(QStringLiteral("insert into ZY_BASYXX (ZYID00, %1, FSRQ00, FSSJ00) values (:ZYID00, %2, :FSRQ00, :FSSJ00)")
              .arg(columns.join(", "), binds.join(", ")),
          values);
}

}  // namespace

void registerFrontPageProcedures() {
  procs::registerProcedure({"SP_ZY_BASYXX_REG000", registerFrontPage, false, false});
}

}  // namespace his::schema::procedures
