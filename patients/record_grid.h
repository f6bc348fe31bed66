#pragma once
// The lists of the patient-record windows: rows the services read whole
// (PickRows) shown through the shared grid model, one column per field under
// its caption, amounts as money to the cent with their sums in the footer,
// and a colour per row where a window asks for one. The rows stay at hand by
// column name for the window's own use.
#include <QColor>
#include <QList>
#include <functional>

#include "core/pickers/pick_list_service.h"
#include "core/widgets/grid_model.h"

namespace his::patients {

struct RecordListColumn {
  const char* title;
  const char* field;
  bool amount = false;  // money, "0.00", summed in the footer
};

class RecordListModel : public GridModel {
  Q_OBJECT
 public:
  // `footerTitle`, when given, is the first column's footer text ("合计").
  RecordListModel(const QList<RecordListColumn>& columns, QObject* parent = nullptr, const QString& footerTitle = {});

  void setRecords(PickRows rows);
  const PickRows& records() const { return records_; }
  // The row's text colour; the view's own without one.
  void setColour(std::function<QColor(const PickRows&, int)> colour) { colour_ = std::move(colour); }
  // The footer as one line: the title, then each sum under its caption.
  QString footerLine() const;

  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

 private:
  QList<RecordListColumn> columns_;
  PickRows records_;
  std::function<QColor(const PickRows&, int)> colour_;
};

// A read-only list of whole rows, named as the window names it.
TDBGridEh* NewRecordGrid(QWidget* parent, const char* name, RecordListModel* model);

}  // namespace his::patients
