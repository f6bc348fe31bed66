#include "deposits/payment_grid.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>

#include "insurance/devices/card_reading_service.h"

namespace his::deposits {

void SetupPaymentGrid(QTableWidget* grid, const QList<GridColumn>& columns) {
  grid->setColumnCount(int(columns.size()));
  QStringList titles;
  for (const GridColumn& c : columns) titles << QString::fromUtf8(c.title);
  grid->setHorizontalHeaderLabels(titles);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void FillPaymentGrid(QTableWidget* grid, const QList<GridColumn>& columns, const Rows& rows,
                     const std::function<QColor(const QVariantMap&)>& colour) {
  QSignalBlocker block(grid);
  grid->setRowCount(0);
  grid->setRowCount(int(rows.size()));
  QStringList fields;
  for (const GridColumn& c : columns) fields << QString::fromLatin1(c.field);
  for (int r = 0; r < rows.size(); ++r) {
    const QColor c = colour ? colour(rows[r]) : QColor(Qt::black);
    for (int i = 0; i < columns.size(); ++i) {
      const QString& field = fields[i];
      const QVariant v = rows[r].value(field);
      auto* item = new QTableWidgetItem(field == "JFJE00" ? Money::fromVariant(v).toString(2) : v.toString().trimmed());
      item->setForeground(c);
      grid->setItem(r, i, item);
    }
  }
}

Money PaymentSum(const Rows& rows) {
  Money sum;
  for (const QVariantMap& r : rows) sum += Money::fromVariant(r.value("JFJE00"));
  return sum;
}

QString PaymentFooter(const QString& countLabel, const QString& sumLabel, const Rows& rows) {
  return countLabel + QString::number(rows.size()) + QStringLiteral("    ") + sumLabel + PaymentSum(rows).toString(2);
}

void FillWardCombo(QComboBox* combo, const QString& first, const QList<QPair<QString, int>>& wards) {
  QSignalBlocker block(combo);
  combo->clear();
  combo->addItem(first, -1);
  for (const auto& w : wards) combo->addItem(w.first, w.second);
  combo->setCurrentIndex(0);
}

int ChosenWard(const QComboBox* combo) {
  const QVariant v = combo->currentData();
  return v.isValid() ? v.toInt() : -1;
}

bool ReadCardInto(QLineEdit* edit) {
  QString card;
  try {
    card = insurance::ReadPatientCard(QStringLiteral("1")).trimmed();
  } catch (const std::exception&) {
    return false;
  }
  edit->setText(card);
  return !card.isEmpty();
}

}  // namespace his::deposits
