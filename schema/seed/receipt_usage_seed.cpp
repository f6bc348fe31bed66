// The receipt usage's demo: the range 王收费's earlier invoices were drawn
// from (00009001 to 00009999, used up), so that the invoice usage finds his
// invoices of the settlement demos under a range of his.
#include "schema/schema.h"

namespace his::schema {

void seedReceiptUsageDemo(Database& db) {
  if (db.scalar("select count(*) from BM_PJLYQK where PJLXBM = 3 and PJSYR0 = 1001 and PJQSH0 = '00009001'").toInt() > 0) return;
  db.exec("insert into BM_PJLYQK (PJLYID, PJLXBM, PJSYR0, PJQZMC, PJQSH0, PJZZH0, PJDQH0, SYBZ00, PJFFRQ, CZY000)"
          " values (:id, 3, 1001, ' ', '00009001', '00009999', '00009999', 'N', '20260101', 0)",
          {{":id", db.nextVal("SQ_BM_PJLYQK_PJLYID")}});
  db.commit();
}

}  // namespace his::schema
