#pragma once
// TfrmZYSF_ZYPJQK_RBB0MX "住院票据使用情况日报表明细": service half. The
// papers behind one row of the receipt usage report: the row's kind and
// cashier, printed within the report's period (its dates with their times),
// their serial of the row's prefix with a number between the row's first and
// last, serials starting with '-' left out; so the detail holds exactly the
// papers the row counts. Nothing is written.
#include <QDate>
#include <QString>
#include <QTime>

#include "core/db/database.h"
#include "core/widgets/grid_model.h"

namespace his::report_framework {

struct UsageRowKey {
  int kind = 0;          // GHKS10
  qint64 cashier = 0;    // GHKS01
  QString first, last;   // BEIZH1, BEIZH2
  QDate fromDate, toDate;
  QTime fromTime, toTime;
};

// Fields PLMC00, ZWXM00, PJXH00, PJJE00, PJZTMC ("作废" for PJZT00 '1', else
// "正常"), ordered by kind, cashier name and serial number. Throws DbError.
GridRowSet ReceiptUsageDetail(Database& db, const UsageRowKey& key);

}  // namespace his::report_framework
