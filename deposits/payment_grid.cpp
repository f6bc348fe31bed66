/*
 * Shared helpers for the payment and guarantee lists. A list of GridColumn pairs titles with field
 * names and drives both the header setup and the filling, so the same list must be passed to both.
 * The rest covers footer sums, the ward combo, the settings buttons and card reading.
 */
#include "deposits/payment_grid.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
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

QTableWidget* NewPaymentGrid(QWidget* parent, const char* name, const QList<GridColumn>& columns) {
  auto* grid = new QTableWidget(parent);
  grid->setObjectName(QString::fromLatin1(name));
  SetupPaymentGrid(grid, columns);
  return grid;
}

void FillPaymentGrid(QTableWidget* grid, const QList<GridColumn>& columns, const Rows& rows,
                     const std::function<QColor(const QVariantMap&)>& colour) {
  // Keeps selection handlers from running while the grid is only partly filled.
  QSignalBlocker block(grid);
  // Dropping to zero rows first discards the old items along with their colours.
  grid->setRowCount(0);
  grid->setRowCount(int(rows.size()));
  QStringList fields;
  for (const GridColumn& c : columns) fields << QString::fromLatin1(c.field);
  for (int r = 0; r < rows.size(); ++r) {
    const QColor c = colour ? colour(rows[r]) : QColor(Qt::black);
    for (int i = 0; i < columns.size(); ++i) {
      const QString& field = fields[i];
      const QVariant v = rows[r].value(field);
      // Only JFJE00 is formatted as money; a caller with other amount columns formats them
      // afterwards.
      auto* item = new QTableWidgetItem(field == "JFJE00" ? Money::fromVariant(v).toString(2) : v.toString().trimmed());
      item->setForeground(c);
      grid->setItem(r, i, item);
    }
  }
}

// Receipts of 100 and 50 plus a voided one of 20 give 150.
Money PaymentSum(const Rows& rows) {
  Money sum;
  // A voided receipt (JFBZ00 '2') is listed, in red, but is no money.
  for (const QVariantMap& r : rows)
    if (r.value("JFBZ00").toString().trimmed() != QLatin1String("2")) sum += Money::fromVariant(r.value("JFJE00"));
  return sum;
}

// The count includes voided receipts while the sum leaves them out: those three rows show 3 and
// 150.00.
QString PaymentFooter(const QString& countLabel, const QString& sumLabel, const Rows& rows) {
  return countLabel + QString::number(rows.size()) + QStringLiteral("    ") + sumLabel + PaymentSum(rows).toString(2);
}

void FillWardCombo(QComboBox* combo, const QString& first, const QList<QPair<QString, int>>& wards) {
  QSignalBlocker block(combo);
  combo->clear();
  // The leading entry carries -1, the value ChosenWard also returns when nothing is selected, so
  // callers need only one test for "no particular ward".
  combo->addItem(first, -1);
  for (const auto& w : wards) combo->addItem(w.first, w.second);
  combo->setCurrentIndex(0);
}

int ChosenWard(const QComboBox* combo) {
  const QVariant v = combo->currentData();
  // An empty combo has no current data; without this check toInt would give 0, which could be
  // taken for a ward number.
  return v.isValid() ? v.toInt() : -1;
}

// The buttons belong to parent, but the caller must still place them in a layout and connect them.
void MakeSettingsButtons(QWidget* parent, QPushButton*& add, QPushButton*& del, QPushButton*& save,
                         QPushButton*& refresh, QPushButton*& exit) {
  add = new QPushButton(QStringLiteral("增加(&A)"), parent);
  del = new QPushButton(QStringLiteral("删除(&D)"), parent);
  save = new QPushButton(QStringLiteral("保存(&S)"), parent);
  refresh = new QPushButton(QStringLiteral("刷新(&R)"), parent);
  exit = new QPushButton(QStringLiteral("退出(&X)"), parent);
}

bool ReadCardInto(QLineEdit* edit) {
  QString card;
  try {
    card = insurance::ReadPatientCard(QStringLiteral("1")).trimmed();
  } catch (const std::exception&) {
    // A failed read leaves the text in the field as it was, whereas a read that yields a blank
    // number clears it; both return false.
    return false;
  }
  edit->setText(card);
  return !card.isEmpty();
}

bool CardReaderTookKey(QObject* watched, QEvent* event, QLineEdit* cardEdit) {
  // The order of the tests matters: the cast to QKeyEvent is valid only after the type check, and
  // the reader is consulted only for keys in the card field.
  return event->type() == QEvent::KeyPress && watched == cardEdit &&
         insurance::ReadMagneticCardOnEnter(QStringLiteral("1"), QStringLiteral("1"), cardEdit,
                                            static_cast<QKeyEvent*>(event)->key());
}

}  // namespace his::deposits
