#pragma once
// The read-only lists of the hand-in forms: columns by title and field, rows
// filled from maps of field values.
#include <QList>
#include <QSqlQuery>
#include <QStringList>
#include <QTableWidget>
#include <QVariantMap>

#include "cashier/hand_in_statement_service.h"

namespace his::cashier {

// The dates of the hand-in windows, as the cashier reads them whatever the
// desktop's language.
inline const QString kHandInDateFormat = QStringLiteral("yyyy-MM-dd");

struct GridColumnDef {
  const char* title;
  const char* field;
  bool money = false;  // shown with two decimals, as the office reads amounts
};

QTableWidget* NewHandInGrid(QWidget* parent, const char* name, std::initializer_list<GridColumnDef> columns);
// The hidden deposit lists of a hand-in that its forms print: payments, and
// the receipts taken back.
QTableWidget* NewDepositIncomeGrid(QWidget* parent);
QTableWidget* NewDepositWithdrawalGrid(QWidget* parent);
// Fills the grid from the rows by its columns' fields; red text for a
// voided payment (JFBZ00 "2") and blue for a refund ("1") when asked.
void FillHandInGrid(QTableWidget* grid, const QList<QVariantMap>& rows, bool markPayments = false);
// Every row of the query as a map of its upper-cased column names.
QList<QVariantMap> RowsByName(QSqlQuery query);

// Shows a statistics run: its columns by title, amounts grouped; many
// columns are fitted to their contents.
void ShowHandInStatistics(QTableWidget* grid, const HandInStatistics& statistics);

}  // namespace his::cashier
