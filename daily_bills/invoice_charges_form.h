#pragma once
// TfrmZYSF_PJQDCX "住院票据费用查询" (住院发票明细清单打印): the printed
// inpatient invoices found by receipt serial, inpatient number, name, ward or
// bed (each bound), and for the chosen invoice the summary list of the
// charges it settled over its whole settlement chain, summed per item: on
// the summary layout TfrmZYSF_PreviewHZZYRQD_new (the insured or the other
// part alone for an invoice printed in two parts), or on the site's template
// "ZYFPFYHZQD.fr3". The chosen insurance centre belongs to this window.
#include <QString>

#include "core/widgets/base_forms.h"
#include "daily_bills/invoice_charges_service.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace his {
class TDBGridEh;
class TExpandComboBox;
}

namespace his::daily_bills {

class TfrmZYSF_PJQDCX : public TfrmOperateModel {
  Q_OBJECT
 public:
  explicit TfrmZYSF_PJQDCX(QWidget* parent = nullptr);

  QLineEdit* Edit_pjh;
  QLineEdit* edZYH;
  QLineEdit* edXM;
  QLabel* lbYBZX;
  TExpandComboBox* Com_ybzx;
  TExpandComboBox* EcombBQ;
  QLineEdit* EdtCH;
  QPushButton* BtnQuery;
  QPushButton* btnPrintZYRQD;  // 清单打印
  QPushButton* BtnExit;
  TDBGridEh* DBGrid2;

  BillWhere WhereSql;
  QString SortByNationalCode = QStringLiteral("Y");  // ZY_HZRQDDYMXYXAGJBMPX
  // The centre and fee category the last print took ("3" with a centre).
  QString ChosenCentre, ChosenFeeCategory;

  void FormShow();
  void BuildWhereClause();
  void QueryReceipts();
  void BtnQueryClick();
  void BtnExitClick() { close(); }
  void btnPrintZYRQDClick();
  void srcGetHZZYRQDDataChange();
  int RowCount() const;
  // The current row; none without one.
  std::optional<InvoiceRow> CurrentInvoice() const;
  // The print of the current row as the button makes it, not yet shown.
  FilledBill InvoiceChargesBill();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* e) override;

 private:
  bool shownOnce_ = false;
};

}  // namespace his::daily_bills
