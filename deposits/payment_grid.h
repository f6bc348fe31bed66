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
class QEvent;
class QLabel;
class QLineEdit;
class QObject;
class QPushButton;
class QTableWidget;
class QWidget;

namespace his::deposits {

struct GridColumn {
  const char* title;
  const char* field;
};

void SetupPaymentGrid(QTableWidget* grid, const QList<GridColumn>& columns);
// A new grid under `parent`, named as the form names it, set up as above.
QTableWidget* NewPaymentGrid(QWidget* parent, const char* name, const QList<GridColumn>& columns);
void FillPaymentGrid(QTableWidget* grid, const QList<GridColumn>& columns, const Rows& rows,
                     const std::function<QColor(const QVariantMap&)>& colour = {});
// The sum of JFJE00 over the rows, voided receipts (JFBZ00 '2') left out.
Money PaymentSum(const Rows& rows);
// "<countLabel><n>    <sumLabel><sum>" under the grid.
QString PaymentFooter(const QString& countLabel, const QString& sumLabel, const Rows& rows);

// The ward list: the first entry (value "-1") and the inpatient wards.
void FillWardCombo(QComboBox* combo, const QString& first, const QList<QPair<QString, int>>& wards);
// The chosen ward's number; -1 for the first entry.
int ChosenWard(const QComboBox* combo);

// The buttons a settings list offers, made in this order: 增加(&A), 删除(&D),
// 保存(&S), 刷新(&R), 退出(&X); the form lays them out.
void MakeSettingsButtons(QWidget* parent, QPushButton*& add, QPushButton*& del, QPushButton*& save,
                         QPushButton*& refresh, QPushButton*& exit);

// Reads the patient card ("读卡(&R)") into the edit; true when a number came
// back (a reader that fails reads nothing).
bool ReadCardInto(QLineEdit* edit);
// True when `event` is a key pressed in the card-number edit that the
// magnetic card reader took (Enter there reads the card into it).
bool CardReaderTookKey(QObject* watched, QEvent* event, QLineEdit* cardEdit);

}  // namespace his::deposits
