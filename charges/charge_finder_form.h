#pragma once
// TfrmZYSF_FYXX00_Search "查询" (opened by "住院病人费用登记" and the other
// charge and settlement commands with their mode word): finds stays by
// patient card or by stay data, refuses on the first row of the result as
// the mode asks, and opens the mode's working form for the chosen stay.
#include <QString>
#include <QVariantMap>

#include "charges/charge_finder_service.h"
#include "core/widgets/base_forms.h"

class QDateEdit;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTimeEdit;
class QWidget;

namespace his {
class TInputEditBDE;
}

namespace his::charges {

class PickGrid;

class TfrmZYSF_FYXX00_Search : public TfrmOperateModel {
  Q_OBJECT
 public:
  explicit TfrmZYSF_FYXX00_Search(QWidget* parent = nullptr);

  void SetMode(const QString& mode);
  const QString& Mode() const { return mode_; }
  void Search();
  // Opens the mode's form for the current row and closes the finder; false
  // when nothing was opened (the finder stays).
  bool OpenSelected();
  // "按单据号(&D)": charge entry from a document's number.
  void btnDJHClick();

  // XT_ZYXTSFSYZLK and the desk's ward, read from the session when shown.
  QString TabSetting;
  int OperWardNo = 0;
  // Whether the operator may allow arrears in charge entry (Action_YW_FYDJYXQF).
  bool AllowArrearsRight = false;

  QTabWidget* PageControl1;
  QWidget *TabCard, *TabStay;
  QLineEdit* edICKH00;
  QPushButton *btnReadCard, *btnFindCard;
  QLineEdit *edZYH000, *edMRN000, *edCWH000;
  TInputEditBDE* edSZBQ;
  QPushButton* btnFindStay;
  PickGrid* DBGrid1;
  QPushButton *btnSelect, *btnDJH, *btnExit;
  QWidget* PanelJZRQ;
  QDateEdit* edJZRQ00;
  QTimeEdit* edJZSJ00;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void UpdateFindButtons();
  QWidget* OpenChargeEntry(const QVariantMap& row);
  // What a dispatch gave: the form opened, or a stop the cashier was told.
  struct Opened {
    QWidget* form = nullptr;
    bool stopped = false;
  };
  Opened OpenInterimSettlement(const QVariantMap& row);
  QWidget* OpenResettlement(const QVariantMap& row);
  Opened OpenRefund(const QVariantMap& row);
  QString mode_;
  bool shown_ = false;
};

}  // namespace his::charges
