// The daily bill of an insured stay sent to the insurer.
//
// SP_ZY_ZYSFYB_RQDFS0  the batch of the stay's unsettled charge lines dated
//     the bill date (as_RQDRQ0): one prepared line per charge line. A stay
//     whose bill of that date was already recorded gets an empty batch; an
//     unknown stay is refused.
// SP_ZY_RQDFS0_YBJG00  records that the insurer accepted the bill of a stay
//     and date under its receiving batch; a second record of one stay and
//     date is refused.
#include "core/db/stored_proc.h"
#include "schema/procedures/procedures.h"
#include "schema/procedures/settlement/yb_request_procs.h"

namespace his::schema::procedures {

namespace {

bool BillRecorded(Database& db, qint64 stay, const QString& date) {
  return db.scalar("select count(*) from BM_RQDFS0 where ZYID00 = :lvZYID00 and QDRQ00 = :lvQDRQ00",
                   {{":lvZYID00", stay}, {":lvQDRQ00", date}})
             .toInt() > 0;
}

void DailyBillBatch(ProcCall& c) {
  const qint64 stay = c.integer("AD_ZYID00");
  const QString date = c.text("AS_RQDRQ0");
  if (!c.db().scalar("select count(*) from ZY_BRXXB0 where ZYID00 = :lvZYID00", {{":lvZYID00", stay}}).toInt()) {
    c.fail(QStringLiteral("该病人的住院信息不存在!"));
    return;
  }
  if (date.isEmpty() || BillRecorded(c.db(), stay, date)) {
    c.set("AD_ID0000", c.db().nextVal("SQ_ZY_TEMP00_ID0000"));
    return;
  }
  YBBatchRange r;
  r.stay = stay;
  r.fromDate = date;
  r.toDate = date;
  c.set("AD_ID0000", PrepareYBBatch(c.db(), r));
}

void RecordDailyBill(ProcCall& c) {
  Database& db = c.db();
  const qint64 stay = c.integer("AD_ZYID00");
  const QString date = c.text("AS_QDRQ00");
  if (date.isEmpty() || c.text("AS_JSPC00").isEmpty()) {
    c.fail(QStringLiteral("日清单的清单日期或接收批次为空,无法保存发送记录!"));
    return;
  }
  if (BillRecorded(db, stay, date)) {
    c.fail(QStringLiteral("该病人") + date + QStringLiteral("的日清单已经发送过!"));
    return;
  }
  db.exec("insert into BM_RQDFS0 (ZYID00, QDRQ00, JSPC00, FSRQ00, FSSJ00) values (:zy, :rq, :pc, :fr, :fs)",
          {{":zy", stay},
           {":rq", date},
           {":pc", c.text("AS_JSPC00")},
           {":fr", c.text("AS_FSRQ00")},
           {":fs", c.text("AS_FSSJ00")}});
}

}  // namespace

void registerDailyBillProcedures() {
  procs::registerProcedure({"SP_ZY_ZYSFYB_RQDFS0", DailyBillBatch, false, false});
  procs::registerProcedure({"SP_ZY_RQDFS0_YBJG00", RecordDailyBill, false, false});
}

}  // namespace his::schema::procedures
