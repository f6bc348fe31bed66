/*
 * Builds a bill request for one ward and one day, has daily_bills fill it from the database, and
 * renders the resulting form to a PDF. A reported failure, a layout error or an unwritable file
 * comes back as ok = false with its text in refusal; other exceptions pass through to the caller.
 */
#include "tools/replay_bills.h"

#include <QDir>
#include <QFileInfo>

#include "daily_bills/all_bills_print.h"
#include "printing/layout.h"
#include "printing/page_painter.h"

namespace his::replay {

WardBills PrintWardBills(Database& db, const QString& ward, const QString& day, const QString& operatorName,
                         const QString& pdf) {
  WardBills out;
  daily_bills::BillQueryInput in;
  in.ward = ward;
  in.fromDate = day;
  in.toDate = day;
  daily_bills::AllBillsRequest r;
  r.where = daily_bills::BuildBillQueryWhere(in);
  r.order = QStringLiteral("2");  // by bed
  daily_bills::QueryBillContext& c = r.context;
  c.settings.layoutFamily = QStringLiteral("N");
  c.settings.pageOrientation = QStringLiteral("0");
  c.settings.hospitalName = QStringLiteral("演示市第一人民医院");
  c.settings.hospitalShortName = QStringLiteral("市一院");
  c.settings.operatorName = operatorName;
  c.fromDate = c.toDate = day;
  c.fromTime = QStringLiteral("00:00:00");
  c.toTime = QStringLiteral("23:59:59");
  // Reslices the compact day with dashes: 20240315 becomes 2024-03-15.
  c.today = day.left(4) + QLatin1Char('-') + day.mid(4, 2) + QLatin1Char('-') + day.mid(6, 2);
  try {
    const daily_bills::AllBills all = daily_bills::FillAllBills(db, r);
    db.commit();
    if (!all.bill.failure.isEmpty() || !all.bill.message.isEmpty()) {
      out.ok = false;
      out.refusal = all.bill.failure.isEmpty() ? all.bill.message : all.bill.failure;
      return out;
    }
    out.bills = all.bills;
    // Returns before the folder is made, so a ward without bills leaves nothing on disk.
    if (all.bills == 0 || !all.bill.form) return out;
    QDir().mkpath(QFileInfo(pdf).absolutePath());
    if (!printing::WritePdf(all.bill.form->Prepare(all.bill.page), pdf)) {
      out.ok = false;
      out.refusal = QStringLiteral("the PDF could not be written: ") + pdf;
    }
  } catch (const printing::LayoutError& e) {
    // The try block spans both sides of the commit, so a transaction may or may not be open here.
    if (db.inTransaction()) db.rollback();
    out.ok = false;
    out.refusal = e.text();
  }
  return out;
}

}  // namespace his::replay
