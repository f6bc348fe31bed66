#pragma once
// TfrmMain "主窗口": service half. The reads and writes of the main window's
// first showing and start checks: the schema's integrity triggers, the idle
// lock setting, the expiry of lapsed guarantees and the rollback at exit.
// Plain database work: no widgets, no session values. Throws DbError.

#include <QString>
#include <QStringList>

#include "core/db/database.h"

namespace his {

// The names of the triggers the start checks require (one of them listed twice).
const QStringList& RequiredTriggerList();
// How many of the required triggers exist and are enabled in the schema;
// sqlText (optional) receives the statement as the operator's report shows it.
int CountEnabledRequiredTriggers(Database& db, QString* sqlText = nullptr);

// SF_XTZDZXSJJG as stored ("" without a row): the idle-lock minutes in its
// fifth comma field.
QString ReadAutoLockSetting(Database& db);

// Guarantees whose end date and time have passed are no longer valid. Runs
// in the caller's transaction.
void ExpireLapsedGuarantees(Database& db);

}  // namespace his
