#pragma once
// TFrmPJFPDY "发票明细对应" (command "新发票项目对应维护") and TFrmSF_PJFSXX
// "票据发送情况查询" (command "新发票接口发送查询"): the field mapping of the
// electronic-bill service's content, and its send records with the upload of
// bills made in emergency mode.
#include <QDialog>
#include <QList>
#include <QVariantMap>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace his {
class TInputEditBDE;
}

namespace his::cashier {

class TFrmPJFPDY : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmPJFPDY(QWidget* parent = nullptr);

  QTableWidget* DBGrid1;
  QComboBox* cbPJBH00;     // 票据编号
  QLineEdit* edZDBH00;     // 字段编号
  QLineEdit* edZDMC00;     // 字段名称
  QComboBox* cbZDLX00;     // 字段类型
  QLineEdit* edSJLYMC;     // 字段来源
  QCheckBox* ckSFFS00;     // 是否发送
  QLineEdit* edPXXH00;     // 排序序号
  QPushButton *BtnAdd, *BtnSave, *BtnDelete, *BtnRefresh, *BtnPrint;

  void Reload(qint64 keepId = 0, bool last = false);
  void RowChanged();
  void BtnAddClick();
  void BtnSaveClick();
  void BtnDeleteClick();

 private:
  QList<QVariantMap> rows_;
  qint64 currentId_ = 0;
  bool adding_ = false;
};

class TFrmSF_PJFSXX : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmSF_PJFSXX(QWidget* parent = nullptr);

  QTabWidget* PageControl1;  // "数据查询", "应急开票数据上传"
  QDateEdit *dtpKSRQ1, *dtpJSRQ1, *dtpKSRQ2, *dtpJSRQ2;
  TInputEditBDE *edSFY1, *edSFY2;  // the cashier
  QComboBox* cbJKLX;           // the emergency type
  QPushButton *BtnQuery, *BtnUpload, *BtnUploadAll;
  QTableWidget* DBGrid1;       // the records
  QTableWidget* DBGridMX;      // the values sent
  QTableWidget* DBGridFP;      // the invoice items
  QTabWidget* PageDetail;      // "明细内容", "发送内容"
  QPlainTextEdit *mmPJNR00, *mmPJFHNR;

  void Query();
  void RowChanged();
  void BtnUploadClick();
  void BtnUploadAllClick();

 private:
  void upload(const QList<qint64>& ids, const QString& refusal);
  QList<QVariantMap> rows_;
};

}  // namespace his::cashier
