#pragma once
// TfrmMZSF_ShowInput "辅助输入医生信息" and TfrmMZSF_ShowBMMC "选择部门名称":
// the modal doctor and department lists charge entry opens from a row's
// doctor and department columns. One pattern: a search edit, search-kind
// radio buttons, a department filter and a grid; after OK the caller reads
// ChosenRow() (YGBH00 and ZWXM00, or BMBH00 and BMMC00).
#include <QDialog>
#include <QList>
#include <QPair>
#include <QVariantMap>

#include "charges/picker_lists_service.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace his::charges {

class PickGrid;

class StaffPickerBase : public QDialog {
  Q_OBJECT
 public:
  QVariantMap ChosenRow() const;
  void Search();
  // The key the cashier opened the picker with stands in the search box.
  void SetInitialText(const QString& text);
  // Shown modally with the keys typed behind the opening one, in order.
  int ExecTypedAhead();

  QString SearchKindSetting;  // FZSRF0
  QString MatchModeSetting;   // IPTDRT

  QComboBox* edSFXMLB = nullptr;
  QLineEdit* edSRM = nullptr;
  QRadioButton* CKCode = nullptr;  // CKXKH for doctors, CKBM for departments
  QRadioButton* CKPYM = nullptr;
  QRadioButton* CKWBM = nullptr;
  QPushButton* BitBtn2 = nullptr;
  PickGrid* DBGrid1 = nullptr;

 protected:
  StaffPickerBase(const QString& caption, const QString& codeCaption, const QList<QPair<QString, QString>>& columns,
                  QWidget* parent);
  virtual PickRows Rows(PickKind kind, const QString& text, bool prefix, const QString& filter) = 0;
  virtual QStringList FilterNames() = 0;
  void showEvent(QShowEvent* event) override;
  void setVisible(bool visible) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool filling_ = false;
};

class TfrmMZSF_ShowInput : public StaffPickerBase {
  Q_OBJECT
 public:
  explicit TfrmMZSF_ShowInput(QWidget* parent = nullptr);

 protected:
  PickRows Rows(PickKind kind, const QString& text, bool prefix, const QString& filter) override;
  QStringList FilterNames() override;
};

class TfrmMZSF_ShowBMMC : public StaffPickerBase {
  Q_OBJECT
 public:
  explicit TfrmMZSF_ShowBMMC(QWidget* parent = nullptr);

 protected:
  PickRows Rows(PickKind kind, const QString& text, bool prefix, const QString& filter) override;
  QStringList FilterNames() override;
};

}  // namespace his::charges
