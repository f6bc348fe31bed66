#pragma once
// TfrmZysf_YJDSFQR "诊疗单记账确认" (诊疗单记帐确认, F6): modal. The cashier
// finds a stay by inpatient number or by ward and bed, sees its charged
// medical-tech documents still to be confirmed (or, with 已确认, those
// confirmed) with the items of the current one, selects documents and
// confirms them: 确认(&O).
#include <QDialog>
#include <QString>

#include "charges/medtech_confirmation_service.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace his::charges {

class PickGrid;

class TfrmZysf_YJDSFQR : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmZysf_YJDSFQR(QWidget* parent = nullptr);

  void FindByNumber();
  void FindByBed();
  void TBtnYqrClick();
  void btnSelectClick();
  qint64 Stay() const { return stay_; }

  QLineEdit *edZYH000, *edCWH000, *EditXM, *EditXB;
  QComboBox* EcombBQ;
  QCheckBox* TBtnYqr;
  QPushButton *btnSelect, *BitBtn4;
  PickGrid *DBGridEh1, *DBGridEh2;
  QLabel *lblDocuments, *lblItems;  // the grids' footers

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void ShowStay(const std::optional<ConfirmStay>& stay, QLineEdit* from, const QString& refusal);
  void ReadDocuments();
  void CloseLists();
  void CurrentChanged();
  bool WithWardItems() const;

  qint64 stay_ = 0;
  bool shown_ = false;
  bool filling_ = false;
};

}  // namespace his::charges
