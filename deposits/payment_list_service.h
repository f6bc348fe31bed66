#pragma once
// The rows of the payment list: a patient's open deposit payments and the
// patient's bank-terminal ledger rows under a state filter.
#include <QList>
#include <QString>
#include <QVariantMap>

#include "core/db/database.h"

class QSqlQuery;

namespace his::deposits {

using Rows = QList<QVariantMap>;

// The rows a select gives, by upper-case column name.
Rows RowsOf(QSqlQuery& q);

// Open payments (JZDH00 0), newest first, with the receipt serial and the
// patient's name and record number.
Rows LoadPaymentRows(Database& db, qint64 patientId);

// The ledger filter names: "全部", "已交款", "未交款", "已退款", "未退款", "已撤销".
QStringList LedgerFilters();
// Ledger rows of the patient under the filter, newest first; with
// refundableOnly only sales with money left to refund.
Rows LoadLedgerRows(Database& db, qint64 patientId, const QString& filter, bool refundableOnly);

// What the list shows for a mode word (see the payment-list form).
struct PaymentListMode {
  bool ledgerOnly = false;     // the ledger modes
  bool paymentsOnly = false;   // the empty mode
  QString filter;              // preset; empty: unchanged
  bool filterEditable = true;
  bool refundable = false;     // "可退款银行交易信息" ticked and shown
  bool okShown = false;
};
PaymentListMode PaymentListModeOf(const QString& mode);

}  // namespace his::deposits
