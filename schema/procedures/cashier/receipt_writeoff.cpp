/*
 * Adds, changes or deletes one row of BM_PJHXMX, the mode parameter choosing which. The id's
 * existence is looked up once and compared with the mode before anything is written. A delete ends
 * there; the other two modes convert their parameters into one set of binds that feeds either the
 * insert or the update. Refusals are thrown as procedure errors, so control never reaches the
 * write after one.
 */
#include "schema/procedures/cashier/receipt_writeoff.h"

#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "schema/procedures/cashier/receipt_stock.h"

namespace his::schema::procedures {

namespace {

const QString kProc = QStringLiteral("SP_SF_PJHX00");

void writeOff(ProcCall& c) {
  Database& db = c.db();
  const QString mode = c.text("ad_CZBZ00");
  const qint64 id = c.integer("ad_PJHXID");
  if (mode != "0" && mode != "1" && mode != "2") throw procedureError(kProc, QString("核销操作类型[%1]不正确!").arg(mode));
  const bool exists =
      db.scalar(QStringLiteral("select count(*) from BM_PJHXMX where PJHXID = :id"), {{":id", id}}).toInt() > 0;
  if (mode == "0" && exists) throw procedureError(kProc, QString("核销记录[%1]已存在!").arg(id));
  if (mode != "0" && !exists) throw procedureError(kProc, QString("核销记录[%1]不存在!").arg(id));
  // Deleting needs the id alone, so it returns before the counts, amounts and serials are read;
  // bad values in them cannot stop a delete.
  if (mode == "2") {
    db.exec(QStringLiteral("delete from BM_PJHXMX where PJHXID = :id"), {{":id", id}});
    return;
  }
  // An empty count is stored as 0. Otherwise the whole text must be a whole number not below 0:
  // "12" gives 12, while "1.5" and "-3" are refused.
  const auto count = [&](const char* name) {
    bool ok = false;
    const QString t = c.text(QString::fromLatin1(name));
    const qint64 n = t.isEmpty() ? 0 : t.toLongLong(&ok);
    if (!t.isEmpty() && (!ok || n < 0)) throw procedureError(kProc, QString("票据张数[%1]不正确!").arg(t));
    return n;
  };
  const auto amount = [&](const char* name) {
    const QString t = c.text(QString::fromLatin1(name));
    const std::optional<Money> m = t.isEmpty() ? std::optional<Money>(Money()) : Money::parse(t);
    if (!m) throw procedureError(kProc, QString("金额[%1]不正确!").arg(t));
    return m->toVariant();
  };
  const QString first = c.text("as_PJQSH0"), last = c.text("as_PJZZH0");
  // Only a first serial that compares greater is refused, so a range of one paper, with both
  // numbers equal, passes.
  if (CompareSerials(first, last) > 0) throw procedureError(kProc, QStringLiteral("票据的起始号不能大于终止号!"));
  // Both statements below use these same names, so a column added to one needs its bind here. The
  // count and amount checks run while this list is built, before either write.
  const Binds values{{":id", id},
                     {":ly", c.integer("ad_PJLYID")},
                     {":lx", c.integer("ad_LXBM00")},
                     {":lxmc", c.text("as_PJLXMC")},
                     {":qz", c.rawText("as_PJQZMC").trimmed()},
                     {":qs", first},
                     {":zz", last},
                     {":zs", count("ad_PJZS00")},
                     {":zje", amount("ad_ZJE000")},
                     {":yxzs", count("ad_YXPJZS")},
                     {":yxje", amount("ad_YXPJJE")},
                     {":zfzs", count("ad_ZFPJZS")},
                     {":zfje", amount("ad_ZFPJJE")},
                     {":syr", c.integer("ad_PJSYR0")},
                     {":czy", c.integer("ad_CZY000")},
                     {":ks", c.text("as_SYKSRQ")},
                     {":js", c.text("as_SYJSRQ")}};
  // The mode was checked above, so the else branch can only be "1". A change also overwrites
  // CZRQ00 with the server's current date, so the row keeps the date of its latest write.
  if (mode == "0")
    db.exec(QStringLiteral("insert into BM_PJHXMX (PJHXID, PJLYID, PJLXBM, PJLXMC, PJQZMC, PJQSH0, PJZZH0, PJZS00, "
                           "ZJE000, YXPJZS, YXPJJE, ZFPJZS, ZFPJJE, PJSYR0, CZY000, CZRQ00, SYKSRQ, SYJSRQ) values (:id, "
                           ":ly, :lx, :lxmc, :qz, :qs, :zz, :zs, :zje, :yxzs, :yxje, :zfzs, :zfje, :syr, :czy, "
                           "SERVER_DATE(), :ks, :js)"),
            values);
  else
    db.exec(QStringLiteral("update BM_PJHXMX set PJLYID = :ly, PJLXBM = :lx, PJLXMC = :lxmc, PJQZMC = :qz, "
                           "PJQSH0 = :qs, PJZZH0 = :zz, PJZS00 = :zs, ZJE000 = :zje, YXPJZS = :yxzs, YXPJJE = :yxje, "
                           "ZFPJZS = :zfzs, ZFPJJE = :zfje, PJSYR0 = :syr, CZY000 = :czy, CZRQ00 = SERVER_DATE(), "
                           "SYKSRQ = :ks, SYJSRQ = :js where PJHXID = :id"),
            values);
}

}  // namespace

void registerReceiptWriteOff() {
  ProcInfo info;
  info.name = kProc;
  info.body = writeOff;
  procs::registerProcedure(info);
}

}  // namespace his::schema::procedures
