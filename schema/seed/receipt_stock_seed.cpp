// The demo cashier's receipt stock: one range in use of each kind the desk
// prints, issued by the administrator, so that the demo's deposits,
// settlements and hand-ins take their numbers from the stock from the start.
#include "schema/schema.h"

namespace his::schema {

void seedReceiptStockDemo(Database& db) {
  struct Range { int id; int kind; const char* first; const char* last; };
  const Range ranges[] = {
      {1, 3, "00000001", "00001000"},  // inpatient invoices
      {2, 4, "0000001", "0005000"},    // deposit-refund receipts
      {3, 6, "000001", "001000"},      // hand-in slips
      {4, 8, "0000001", "0005000"},    // deposit receipts
  };
  for (const Range& r : ranges)
    db.exec("insert into BM_PJLYQK (PJLYID, PJLXBM, PJSYR0, PJQZMC, PJQSH0, PJZZH0, PJDQH0, SYBZ00, PJFFRQ, CZY000, FSJKBZ) "
            "values (:id, :k, 1001, ' ', :f, :l, :c, 'Y', SERVER_DATE(), 0, '0')",
            {{":id", r.id}, {":k", r.kind}, {":f", r.first}, {":l", r.last}, {":c", r.first}});
  // The keeper's list shows every state: a deposit book waiting (not in
  // use), a refund-slip book used up and an invoice book voided, each
  // stopped on its day.
  struct Kept { int id; int kind; const char* first; const char* last; const char* current; const char* stopped; };
  const Kept kept[] = {
      {8801, 8, "0005001", "0006000", "0005001", nullptr},
      {8802, 4, "0005001", "0005010", "0005011", "20261130"},
      {8803, 3, "00001001", "00001100", "00001001", "20261128"},
  };
  for (const Kept& r : kept)
    db.exec("insert into BM_PJLYQK (PJLYID, PJLXBM, PJSYR0, PJQZMC, PJQSH0, PJZZH0, PJDQH0, SYBZ00, PJFFRQ, PJTZRQ, "
            "CZY000, FSJKBZ) values (:id, :k, 1001, ' ', :f, :l, :c, 'N', '20261101', :t, 0, '0')",
            {{":id", r.id}, {":k", r.kind}, {":f", r.first}, {":l", r.last}, {":c", r.current},
             {":t", r.stopped ? QVariant(QString::fromLatin1(r.stopped)) : QVariant(QString())}});
  // A deposit receipt the cashier voided ahead of use (torn in the box): her
  // deposit desk passes over it, recording it voided.
  db.exec("insert into SF_ZFFPXH (PLBH00, PJSYR0, PJXH00, CZRQ00, CZSJ00) values (8, 1001, '0000500', '20261201', "
          "'09:00:00')");
  // The used-up refund-slip book written off by the finance office.
  db.exec("insert into BM_PJHXMX (PJHXID, PJLYID, PJLXBM, PJLXMC, PJQZMC, PJQSH0, PJZZH0, PJZS00, ZJE000, YXPJZS, "
          "YXPJJE, ZFPJZS, ZFPJJE, PJSYR0, CZY000, CZRQ00, SYKSRQ, SYJSRQ) values (:id, 8802, 4, "
          "'预交金退款收据', '', '0005001', '0005010', 10, 1520, 9, 1500, 1, 20, 1001, 0, '20261201', '20261101', "
          "'20261130')",
          {{":id", db.nextVal("SQ_BM_PJHXMX_HXID")}});
}

}  // namespace his::schema
