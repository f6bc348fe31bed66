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
#include "daily_bills/bill_detail_print.h"
#include "daily_bills/bill_query_service.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace his {
class TDBGridEh;
class TExpandComboBox;
}

namespace his::daily_bills {

struct ReceiptQueryInput {
  QString serial;       // Edit_pjh: the receipt serial PJXH00
  QString inpatientNo;  // edZYH
  QString name;         // edXM
  QString ward;         // EcombBQ's name, empty for <全部>
  QString bed;          // EdtCH
  QString bedPrefix;    // the chosen ward's prefix, put before the bed
};
// At least one condition given.
bool ReceiptQueryGiven(const ReceiptQueryInput& input);
// BuildWhereClause: exact matches over VW_ZY_FPPJQD A.
BillWhere BuildReceiptWhere(const ReceiptQueryInput& input);
// QueryReceipts' statement: the receipt columns with BRXM00 the patient's
// name, XM0000 the baby's for a baby's invoice and YEXM00 the baby's name
// (empty for the mother's), ordered by inpatient number and receipt number
// descending.
BillListingSql ReceiptsSql(const BillWhere& where);

// The part of the charges an invoice stands for, by its BDBZ00: "8" the
// insured items (kind "Y"), "9" the others (kind "N"), else every line.
enum class InvoicePart { Every, Insured, Other };
InvoicePart InvoicePartOf(const QString& bdbz);

// The chosen invoice row as the prints read it.
struct InvoiceRow {
  qint64 stayId = 0;
  qint64 settlementNo = 0;  // JZDH00
  QString serial;           // PJXH00
  QString name;             // XM0000 (the baby's for a baby's invoice)
  QString inpatientNo, ward, bed, department;
  QString part;             // BDBZ00
};
// The summary list's lines: the chain's lines of the part summed per item,
// by national code, with the line's ratio ZFBL00 and YBZFBL the centre's
// ratio (the line's own without a centre), and ZFJE_RATIO the self-paid
// amount of the ratio the column shows.
printing::DataSet InvoiceChargeLines(Database& db, const InvoiceRow& row, InvoicePart part, const QString& centre,
                                     bool insuranceRatio);
// PrintSummaryQR on the summary layout.
FilledBill FillInvoiceChargesQR(Database& db, const BillPrintSettings& settings, const InvoiceRow& row,
                                const QString& centre);
// PrintSummaryFR on "ZYFPFYHZQD.fr3": BRXX the receipt row, QDMX the lines
// per item (with a centre and ZY_QDDYGJBMXSFS other than "1", its item codes
// and ratios); `order` ZY_HZRQDDYMXYXAGJBMPX.
inline const QString kInvoiceChargesTemplate = QStringLiteral("ZYFPFYHZQD.fr3");
inline const QString kInvoiceChargesTemplateMissing =
    QStringLiteral("住院发票费用汇总清单打印模板[ZYFPFYHZQD.fr3]不存在，请和管理员联系！");
struct InvoiceTemplateRequest {
  QString centre;
  bool centreCodes = true;  // ZY_QDDYGJBMXSFS other than "1"
  QString order = QStringLiteral("Y");
  printing::DataSet receipt;  // BRXX: the chosen row
};
FilledBill FillInvoiceChargesFR(Database& db, const BillPrintSettings& settings, const InvoiceRow& row,
                                const InvoiceTemplateRequest& request);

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
