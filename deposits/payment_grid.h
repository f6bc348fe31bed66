#pragma once
// The payment grid the refund, void and query forms share: rows of the
// payments view under the forms' captions, whole rows selected, amounts to
// the cent, a row colour each form chooses, and the footer's count and sum.
#include <QColor>
#include <QList>
#include <QString>
#include <functional>

#include "core/db/money.h"
#include "deposits/payment_list_service.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QTableWidget;

namespace his::deposits {

struct GridColumn {
  const char* title;
  const char* field;
};

void SetupPaymentGrid(QTableWidget* grid, const QList<GridColumn>& columns);
void FillPaymentGrid(QTableWidget* grid, const QList<GridColumn>& columns, const Rows& rows,
                     const std::function<QColor(const QVariantMap&)>& colour = {});
// The sum of JFJE00 over the rows.
Money PaymentSum(const Rows& rows);
// "<countLabel><n>    <sumLabel><sum>" under the grid.
QString PaymentFooter(const QString& countLabel, const QString& sumLabel, const Rows& rows);

// The ward list: the first entry (value "-1") and the inpatient wards.
void FillWardCombo(QComboBox* combo, const QString& first, const QList<QPair<QString, int>>& wards);
// The chosen ward's number; -1 for the first entry.
int ChosenWard(const QComboBox* combo);

// Reads the patient card ("读卡(&R)") into the edit; true when a number came
// back (a reader that fails reads nothing).
bool ReadCardInto(QLineEdit* edit);

}  // namespace his::deposits
