#pragma once
// TfrmMZSF_SFYYJS_SHOW00 "交款信息明细查询": a patient's open deposit payments
// and bank-terminal ledger rows. The deposit desk opens it to show the
// payments and to pick an unbooked terminal transaction; the mode word sets
// which tab shows, the preset state filter and whether a row may be chosen.
#include <QColor>
#include <QDialog>
#include <QVariantMap>

#include "core/db/database.h"
#include "deposits/payment_list_service.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QWidget;

namespace his::deposits {

// Ledger rows: voided red, booked black, not yet booked blue.
QColor LedgerRowColour(const QString& state);

class TfrmMZSF_SFYYJS_SHOW00 : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmMZSF_SFYYJS_SHOW00(QWidget* parent = nullptr);

  void setDatabase(Database* db) { db_ = db; }
  void SetMode(const QString& mode) { mode_ = mode; }
  void LoadBR(qint64 patientId);
  void LoadPayments(qint64 patientId);
  void LoadPOSRows();
  // The chosen ledger row after OK.
  QVariantMap CurrentPOSRow() const;

  QTabWidget* PageControl1;
  QWidget* TB_YN;
  QWidget* TB_POS;
  QTableWidget* DBGridEh1;
  QTableWidget* DBGridEh2;
  QComboBox* CB_JYLX00;
  QCheckBox* CBKTKJE0;
  QPushButton* BtnQuery;
  QPushButton* btnOK;
  QPushButton* BtnExit;

 public slots:
  void BtnQueryClick();

 private:
  Database& database() const;
  Database* db_ = nullptr;
  QString mode_;
  qint64 patientId_ = 0;
  Rows ledger_;
};

}  // namespace his::deposits
