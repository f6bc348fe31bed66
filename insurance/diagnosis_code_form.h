#pragma once
// TFrmInputDialog_ZDBM "诊断输入框": the cashier confirms the diagnosis code
// a rural-cooperative stay sends. The old code and name are shown; the new
// code is chosen from the disease catalogue (vw_zs_icd900). OK gives the new
// code, any other close an empty one. GetYBDefaultDiseaseCode is the default
// disease code of a stay, asking where its rules say so.

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace his {
class TInputEditBDE;
}

namespace his::insurance {

class TFrmInputDialog_ZDBM : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmInputDialog_ZDBM(QWidget* parent = nullptr);

  void SetOldCode(const QString& code);
  void SetOldName(const QString& name);
  // The code of ed_zdbm00_new after OK; empty otherwise.
  QString NewCode() const;

  QLineEdit* ed_zdbm00_ord;
  QLineEdit* ed_zdmc00_ord;
  TInputEditBDE* ed_zdbm00_new;
  QLineEdit* ed_zdmc00_new;
  QPushButton* btnOK;
  QPushButton* btnCancel;

 public slots:
  // Leaving the lookup: the chosen row's code and name, or both cleared.
  void LookupLeft();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// The default disease code of a stay (the session's connection and
// parameters); may ask the delivery question or show the dialog.
QString GetYBDefaultDiseaseCode(qint64 patientId, qint64 stayId);

}  // namespace his::insurance
