#pragma once
// TfrmZYSF_ZYPJCXZR "票据重新转入打印或作废": service half. The failed
// attempts at the invoicing system of one operator, and one of them sent
// again: a failed issue is printed (issued) again, a failed void voided
// again. The old row is closed ("2") only when the retry left an attempt row
// of its own, so a failure before the system was reached keeps it listed.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include "core/db/database.h"
#include "printing/invoicing_link.h"
#include "printing/settlement_invoice_print.h"

namespace his::printing {

struct RetransferFilter {
  QString operatorName;
  QDateTime from, to;
  int state = -1;  // -1 all, 0 failed issues, 1 failed voids
};
// The operator's failed attempts (CGBZ00 '0') in the period.
QList<QVariantMap> FailedKPTransfers(Database& db, const RetransferFilter& f);

enum class RetransferOutcome {
  NotConnected,  // said; nothing changed
  Retried,       // the retry ran; the old row closed when it left an attempt
  Failed         // the retry failed (rolled back, said); the old row closed when it left an attempt
};
struct RetransferRow {
  qint64 id = 0, settlement = 0;
  QString state, number;
};
RetransferOutcome RetransferKPRow(Database& db, const KPSettings& s, const InvoicePrintSettings& print,
                                  const RetransferRow& row);

}  // namespace his::printing
