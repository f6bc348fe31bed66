// SP_ZY_QDFPMX: the invoice items of a settlement bill, laid out two to a
// printed row under a batch of their own.
#include <QSqlQuery>

#include "core/db/stored_proc.h"
#include "schema/procedures/daily_bills/bill_functions.h"

namespace his::schema::procedures {

namespace {

// AD_JZDH00 -> AD_ID0000: the settlement's items of ZY_JZMX00, by item code,
// as FPXM00/XMJE00 and FPXM01/XMJE01 of rows 1, 2, ... of a new batch. The
// batch commits on its own (the caller holds nothing else open), so a print
// never rides on another form's work.
void storeInvoiceItemRows(ProcCall& c) {
  Database& db = c.db();
  const qint64 settlement = c.integer(QStringLiteral("AD_JZDH00"));
  const Binds key{{QStringLiteral(":lvJZDH00"), settlement}};
  if (db.scalar(QStringLiteral("select count(*) from ZY_JZB000 where JZDH00 = :lvJZDH00"), key).toInt() == 0) {
    c.fail(QStringLiteral("结账单号[%1]不存在!").arg(settlement),
           QStringLiteral("SP_ZY_QDFPMX: no settlement %1").arg(settlement));
    return;
  }
  struct Item {
    QString name;
    QVariant amount;
  };
  std::vector<Item> items;
  QSqlQuery q = db.select(
      QStringLiteral("select XMMC00, XMJE00 from ZY_JZMX00 where JZDH00 = :lvJZDH00 order by XMBH00"), key);
  while (q.next()) items.push_back({q.value(0).toString().trimmed(), Money::fromVariant(q.value(1)).toVariant()});
  const qint64 batch = db.nextVal(QStringLiteral("SQ_BM_QDFPMX_ID0000"));
  for (size_t i = 0; i < items.size(); i += 2) {
    const bool pair = i + 1 < items.size();
    db.exec(QStringLiteral("insert into BM_QDFPMX (ID0000, XH0000, JZDH00, FPXM00, XMJE00, FPXM01, XMJE01) "
                           "values (:lvID0000, :lvXH0000, :lvJZDH00, :lvFPXM00, :lvXMJE00, :lvFPXM01, :lvXMJE01)"),
            {{QStringLiteral(":lvID0000"), batch},
             {QStringLiteral(":lvXH0000"), static_cast<int>(i / 2 + 1)},
             {QStringLiteral(":lvJZDH00"), settlement},
             {QStringLiteral(":lvFPXM00"), items[i].name},
             {QStringLiteral(":lvXMJE00"), items[i].amount},
             {QStringLiteral(":lvFPXM01"), pair ? items[i + 1].name : QString()},
             {QStringLiteral(":lvXMJE01"), pair ? items[i + 1].amount : QVariant()}});
  }
  c.set(QStringLiteral("AD_ID0000"), batch);
}

}  // namespace

void registerSettlementBillProcedures() {
  procs::registerProcedure({QStringLiteral("SP_ZY_QDFPMX"), storeInvoiceItemRows, /*takesCommitFlag=*/true});
}

}  // namespace his::schema::procedures
