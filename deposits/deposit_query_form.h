#pragma once
// TfrmMZSF_MZYJJ0_Cir000 "住院病人预交金查询": the inpatient deposit payments,
// refunds and voids of a period under many conditions, and the reprint of one
// deposit or deposit-refund receipt on the cashier's next paper (the old paper
// voided, the payment moved to the new one, "补打:" before the serial).
#include <QPointer>
#include <QString>

#include "deposits/deposit_correction_service.h"
#include "deposits/payment_search_form.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;

namespace his {
class TDbGridEhFilter;
}

namespace his::deposits {

class TfrmMZSF_MZYJJ0_Cir000 : public PaymentSearchForm {
  Q_OBJECT
 public:
  explicit TfrmMZSF_MZYJJ0_Cir000(QWidget* parent = nullptr);

  void ShowReceiptNumbers();
  void RunSearch();
  void LoadPayments();
  void ReprintReceipt();
  QuerySort sort() const { return sort_; }
  // The preview window the list print opened last.
  QWidget* listPreview() const { return listPreview_; }
  // Selects the row of that document; false when the list does not hold it.
  bool selectDocument(qint64 document);

  QDateEdit* edFromDate;
  QDateEdit* edToDate;
  QLineEdit* edICKH00;
  QPushButton* BitBtn1;  // 读卡(&R)
  QLineEdit* edXM0000;
  QComboBox* edBRXB00;
  QLineEdit* edMRN000;
  QLineEdit* edTOMRN;
  QLineEdit* edZYH000;
  QLineEdit* edFromJE;
  QLineEdit* edToJE;
  QLineEdit* edSFY000;
  QComboBox* EcombBQ;
  QLineEdit* EdtCH;
  QCheckBox* ckYJJSK;
  QCheckBox* ckYJJTK;
  QCheckBox* ckYJJZF;
  QLineEdit* edYJJPJH;
  QLineEdit* edYJJPJH_TK;
  QPushButton* BitBtn2;  // 查询(&U)
  QPushButton* btnPrintLB;
  QPushButton* btnPrint;
  QPushButton* BitBtn3;  // 退出(&X)
  QTableWidget* DBGridEh1;
  TDbGridEhFilter* DbGridEhFilter1;  // a double click on the grid narrows its rows
  QLabel* lblFooter;
  QMenu* pmSort;
  QAction *pm_DJH, *pm_MRN, *pm_PJXH, *pm_JKSJ;

 public slots:
  void BitBtn1Click();
  void BitBtn2Click() { RunSearch(); }
  void ckYJJSKClick();
  void BtnPrintClick();
  void btnPrintLBClick();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void sortBy(QAction* chosen, QuerySort sort);
  // The rows the grid shows under its filter.
  Rows shownRows() const;
  void showFooter();

  QuerySort sort_ = QuerySort::Document;
  QPointer<QWidget> listPreview_;
};

}  // namespace his::deposits
