#pragma once
// TFrmMZSF_DJZMXB "待记账明细": the items of a stay not yet charged, behind the
// deposit desk's "待记账" panel, with the drug orders the desk extracted and
// their extra fee. While it exists, turning the mouse wheel over any grid of
// the program moves that grid's current row by one instead of scrolling.
#include <QDialog>

#include "core/db/database.h"
#include "core/db/money.h"

class QPushButton;
class QTableWidget;

namespace his::deposits {

class TFrmMZSF_DJZMXB : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmMZSF_DJZMXB(QWidget* parent = nullptr);

  void setDatabase(Database* db) { db_ = db; }
  void SetExtraFee(const Money& amount) { extraFee_ = amount; }
  void SetBatchId(qint64 batchId) { batchId_ = batchId; }
  void SetZYID00(qint64 stayId) { stayId_ = stayId; }
  void LoadItems(qint64 patientId);

  QTableWidget* grid;
  QPushButton* BtnExit;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Database* db_ = nullptr;
  Money extraFee_;
  qint64 batchId_ = 0;
  qint64 stayId_ = 0;
  qint64 patientId_ = 0;
};

}  // namespace his::deposits
