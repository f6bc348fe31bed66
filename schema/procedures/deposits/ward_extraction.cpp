// SP_BQ_YPYZTQ_DBRYTQ: extracts a stay's running drug orders into a batch of
// drug requests (BQ_YZYPSQ) and marks the orders it took (BQ_ZBTQYZ), so that
// the desk can show what the next dispensing will charge. Returns the batch
// (PBCTQID) and its amount (PCFJE00). The caller commits.
#include <QSqlQuery>

#include "core/db/stored_proc.h"
#include "schema/procedures/deposits/deposit_procs.h"

namespace his::schema::procedures {

namespace {

void extractOrders(ProcCall& c) {
  Database& db = c.db();
  const qint64 stay = c.integer("PZYID00");
  const qint64 batch = db.nextVal("SQ_BQ_YZYPSQ_ID0000");
  db.exec("insert into BQ_YZYPSQ (ID0000, ZYID00, YZID00, YPMC00, YPGG00, YPZSL0, LSDJ00) "
          "select :id, ZYID00, YZID00, YPMC00, YPGG00, YPZSL0, LSDJ00 from BQ_YPYZ00 where ZYID00 = :z and YZZT00 = '1'",
          {{":id", batch}, {":z", stay}});
  db.exec("insert into BQ_ZBTQYZ (ID0000, YZID00, SJBZ00) "
          "select :id, YZID00, '1' from BQ_YPYZ00 where ZYID00 = :z and YZZT00 = '1'",
          {{":id", batch}, {":z", stay}});
  const Money amount = Money::fromVariant(db.scalar(
      "select coalesce(sum(LSDJ00 * YPZSL0), 0) from BQ_YZYPSQ where ID0000 = :id", {{":id", batch}}));
  c.set("PBCTQID", batch);
  c.set("PCFJE00", amount.toVariant());
  c.set("AS_YHMSG0", QString());
}

}  // namespace

void registerWardExtraction() { procs::registerProcedure({"SP_BQ_YPYZTQ_DBRYTQ", extractOrders, false, false}); }

}  // namespace his::schema::procedures
