// The schema's side of an insured stay's pre-settlement.
//
// SP_ZY_ZYSFYB_YJS000  the batch of the stay's unsettled charges, every
//     owner's: one prepared line per charge line and the totals per invoice
//     item and coverage.
// SP_ZY_YBYJS0_ERROR0  records why a stay's pre-settlement failed: a
//     pre-settlement record of the stay without amounts, its remark the text,
//     so that the stay's latest record says what happened.
// SP_ZY_YBBRDXTZ_QFDX  the arrears notice after a run; this schema keeps no
//     such notices, so it does nothing.
#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "schema/procedures/procedures.h"
#include "schema/procedures/settlement/yb_request_procs.h"

namespace his::schema::procedures {

namespace {

void PreSettleBatch(ProcCall& c) {
  YBBatchRange r;
  r.stay = c.integer("AD_ZYID00");
  c.set("AD_ID0000", PrepareYBBatch(c.db(), r));
}

void RecordPreSettleError(ProcCall& c) {
  Database& db = c.db();
  const qint64 stay = c.integer("AD_ZYID00");
  const Money deposits = Money::fromVariant(db.scalar(
      "select nvl(sum(JFJE00), 0) from ZY_BRJFB0 where ZYID00 = :lvZYID00 and JZDH00 + 0 = 0 and ZFFS00 in (1, 2, 8)",
      {{":lvZYID00", stay}}));
  db.exec("insert into ZY_YBYJS0 (ID0000, ZYID00, YJJ000, HJJE00, GRZFJE, DBXJZF, YE0000, BZ0000)"
          " values (:id, :zy, :yj, 0, 0, 0, :yj, :bz)",
          {{":id", db.nextVal("SQ_ZY_TEMP00_ID0000")},
           {":zy", stay},
           {":yj", deposits.toVariant()},
           {":bz", c.rawText("AS_YJSJG0")}});
}

}  // namespace

void registerYBPreSettleProcedures() {
  procs::registerProcedure({"SP_ZY_ZYSFYB_YJS000", PreSettleBatch, false, false});
  procs::registerProcedure({"SP_ZY_YBYJS0_ERROR0", RecordPreSettleError, false, false});
  procs::registerProcedure({"SP_ZY_YBBRDXTZ_QFDX", [](ProcCall&) {}, false, false});
}

}  // namespace his::schema::procedures
