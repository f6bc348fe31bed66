#pragma once
// The lists of the patient-record windows: rows read whole (PickRows) shown
// through a table model, one column per field under its caption, texts
// trimmed, amounts to the cent, a footer of sums a window may ask for, and a
// colour per row. The model reads the rows in place, so a list of a long
// stay costs no widget per cell.
#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <functional>

#include "core/db/money.h"
#include "core/pickers/pick_list_service.h"

class QTableView;

namespace his::patients {

struct RecordColumn {
  const char* title;
  const char* field;
  bool amount = false;  // shown as "0.00"
};

class RecordGridModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  RecordGridModel(QList<RecordColumn> columns, QObject* parent = nullptr);

  void setRows(PickRows rows);
  const PickRows& rows() const { return rows_; }
  // The row's text colour; black without one.
  void setColour(std::function<QColor(const PickRows&, int)> colour) { colour_ = std::move(colour); }
  // The text the cell shows.
  QString text(int row, int column) const;
  // The sum of a field over the rows.
  Money sum(const char* field) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  QList<RecordColumn> columns_;
  QList<int> positions_;  // each column's place in the rows, -1 when absent
  PickRows rows_;
  std::function<QColor(const PickRows&, int)> colour_;
};

// A read-only list of whole rows, named as the window names it.
QTableView* NewRecordGrid(QWidget* parent, const char* name, RecordGridModel* model);

}  // namespace his::patients
