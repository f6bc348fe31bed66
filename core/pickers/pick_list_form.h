#pragma once
// What the two pick lists of admission share (TfrmZYSF_ShowBRXX00 and
// TfrmMZSF_ShowTYDWMC): a grid of captioned columns over rows read whole, a
// current row the input edit moves, and the choice: OK only with a current
// row; without one "没有发送的记录!" and the list stays open, so a caller
// never reads a row that is not there.
#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariantMap>

#include "core/pickers/pick_list_service.h"

class QStandardItemModel;
class QTableView;

namespace his {

inline const QString kNothingToChoose = QStringLiteral("没有发送的记录!");

class PickListDialog : public QDialog {
  Q_OBJECT
 public:
  // Column captions and the field each shows, in grid order.
  using Columns = QList<QPair<QString, QString>>;
  PickListDialog(const Columns& columns, QWidget* parent);

  QTableView* Grid() const { return grid_; }
  // The current row by column name (upper case); empty without one.
  QVariantMap CurrentRow() const;
  int CurrentIndex() const;
  int RowCount() const { return rows_.size(); }
  // True once a search has filled the list.
  bool ListOpen() const { return listOpen_; }

 protected:
  void ShowRows(PickRows rows);
  // Moves the current row by delta, kept inside the list.
  void MoveRow(int delta);
  // Closes with OK on the current row, or says there is none and stays.
  void ChooseCurrent();
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Columns columns_;
  PickRows rows_;
  bool listOpen_ = false;
  QTableView* grid_;
  QStandardItemModel* model_;
};

}  // namespace his
