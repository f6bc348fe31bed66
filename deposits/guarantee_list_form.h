#pragma once
// TfrmZYSF_DanBaoCir "住院预交金担保管理" and TfrmZYSF_QianFeiGL "住院预交金欠费管理":
// the guarantees and the allowed arrears of the stays, found by card,
// inpatient number, ward and bed, those no longer in force in red; new ones
// through the registration dialog, a guarantee cancelled through
// TfrmZYSF_DanBao_Cancel "取消担保病人", an allowed arrears after a question.
// Each load first lapses the records whose end has passed.
#include <QDialog>
#include <QPointer>
#include <QVariantMap>

#include "core/db/database.h"
#include "core/widgets/base_forms.h"
#include "deposits/payment_grid.h"
#include "deposits/payment_list_service.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace his {
class TDbGridEhFilter;
}

namespace his::deposits {

class TfrmZYSF_DanBao_Cancel : public QDialog {
  Q_OBJECT
 public:
  TfrmZYSF_DanBao_Cancel(Database& db, const QVariantMap& record, QWidget* parent = nullptr);

  QLineEdit *edYGXM00, *edXKH000, *edZYH000, *edXM0000, *edXB0000, *edMRN000, *edDBJE00, *edDBRQ00;
  QPushButton* BtnSave;
  QPushButton* BtnExit;

 public slots:
  void BtnSaveClick();

 private:
  Database& db_;
  QVariantMap record_;
};

class GuaranteeListForm : public TfrmOperateModel {
  Q_OBJECT
 public:
  void setDatabase(Database* db) { db_ = db; }
  const Rows& rows() const { return rows_; }
  // Loads the list as every load button does.
  void LoadRecords();

  QLineEdit* edICKH00;
  QPushButton* SpeedButton1;  // 读卡(&R)
  QLineEdit* edZYH000;
  QComboBox* edRZBQMC;
  QLineEdit* EdtCH;
  QPushButton *BtnQuery, *BtnRefresh, *BtnAdd, *BtnDelete, *BtnFilter, *BtnExit;
  QCheckBox* ckYX;
  QTableWidget* grid;

 public slots:
  void BtnAddClick();
  void BtnDeleteClick();

 protected:
  // kind "1" guarantees, "2" allowed arrears.
  GuaranteeListForm(const QString& kind, QWidget* parent);
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Esc closes the list, as it closes the other desks.
  void FormKeyDown(int& key, Qt::KeyboardModifiers modifiers) override;
  Database& database() const;
  std::optional<QVariantMap> currentRecord() const;

  QString kind_;
  Database* db_ = nullptr;
  Rows rows_;
  QList<GridColumn> columns_;
  TDbGridEhFilter* filter_ = nullptr;  // the arrears list's
};

class TfrmZYSF_DanBaoCir : public GuaranteeListForm {
  Q_OBJECT
 public:
  explicit TfrmZYSF_DanBaoCir(QWidget* parent = nullptr);
};

class TfrmZYSF_QianFeiGL : public GuaranteeListForm {
  Q_OBJECT
 public:
  explicit TfrmZYSF_QianFeiGL(QWidget* parent = nullptr);
};

}  // namespace his::deposits
