#pragma once
// TFrmMZSF_YBLSZ0 "医保接口数据交换流水账查询": service half. The exchange
// ledger (VW_ZY_YBLSZ0) of a period, by patient name and cashier, newest
// first; the titles of its printout.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariantList>
#include <vector>

#include "core/db/database.h"

namespace his::settlement {

struct LedgerQuery {
  QDate from, to;
  QTime fromTime = QTime(0, 0, 0), toTime = QTime(23, 59, 59);
  QString name, cashier;  // empty: any
};

// The ledger's columns in the order shown, and their titles.
const QStringList& LedgerColumns();
const QStringList& LedgerTitles();
std::vector<QVariantList> QueryLedger(Database& db, const LedgerQuery& q);

struct LedgerPrintTexts {
  QString title, subtitle, footer;
};
LedgerPrintTexts LedgerPrint(const QString& hospital, const QString& caption, const LedgerQuery& q,
                             const QString& operatorName, const QDate& today);

}  // namespace his::settlement
