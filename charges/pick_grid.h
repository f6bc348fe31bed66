#pragma once
// The grid the charge pickers show their rows in: captioned columns over
// rows read whole, one current row that the search edit's arrow keys move,
// rows marked red by a flag column (insurance-covered items).
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTableView>
#include <QVariantMap>
#include <vector>

#include "charges/picker_lists_service.h"
#include "core/db/money.h"

class QStandardItemModel;

namespace his::charges {

class PickGrid : public QTableView {
  Q_OBJECT
 public:
  using Columns = QList<QPair<QString, QString>>;  // caption, field
  PickGrid(const Columns& columns, QWidget* parent);

  // Rows the cashier can mark with a check in the first column.
  void setMarkable(bool markable) { markable_ = markable; }
  QList<int> markedRows() const;
  void setMarked(int row, bool marked);
  // Fields shown as amounts with two decimals.
  void setMoneyFields(const QStringList& fields) { moneyFields_ = fields; }
  // Rows whose field has the value "Y" are drawn red.
  void setRedFlagField(const QString& field) { redField_ = field; }
  void setRows(PickRows rows);
  const PickRows& rows() const { return rows_; }
  int currentIndex() const;
  QVariantMap currentRowValues() const;
  // The sum of an amount field over the rows.
  Money Sum(const QString& field) const;
  // -1 leaves no row current.
  void setCurrent(int row);
  // From no current row, a step down lands on the first row.
  void moveCurrent(int delta);

 signals:
  void chosen();           // Enter, space or double-click on a row
  void currentChanged2();  // the current row changed

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  Columns columns_;
  QString redField_;
  QStringList moneyFields_;
  bool markable_ = false;
  PickRows rows_;
  QStandardItemModel* model_;
};

}  // namespace his::charges
