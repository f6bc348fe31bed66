#pragma once
// TfrmZYSF_PrintZYFP "补打住院票据" (住院病人票据补打, 费用管理 menu): the
// inpatient invoices of a date range, the selected one as an image of the
// paper, and its reprint on the next paper of the cashier's stock after the
// old paper was taken back ("补打票据"); the re-settlement receipt and the
// POS refund slip printed again, and the settlement's daily bill. While the
// form is open the invoice road reads its new serial (the voided-number note).
#include <QLabel>
#include <QString>

#include "core/widgets/base_forms.h"
#include "printing/invoice_reprint_service.h"

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace his {
class TInputEditBDE;
}

namespace his::printing {

// The labels and fee grid of the on-screen invoice, shared with the
// certificate form.
class InvoiceImagePanel : public QWidget {
  Q_OBJECT
 public:
  explicit InvoiceImagePanel(QWidget* parent = nullptr);
  void Show(const InvoiceImage& image);
  void Clear();

  QLabel *lb_PJXH00, *Label2, *Label13, *lb_XM0000, *lb_ZYH000, *lb_FPH000, *lb_KSMC00, *lb_SFY000, *lb_CZRQ00;
  QLabel *lb_YSXJ00, *lb_ZZYSJE, *lb_YTXJ00, *lb_YTZZ00, *lb_YBXJ00, *lb_YBZZ00;
  QLabel *lb_TJJJZF, *lb_YBZHZF, *qrlbSBZFE0, *lb_ZFJE00, *lb_HJJE00, *lb_HJDXJE;
  QTableWidget* StringGrid;  // "项目", "金额" three times, 7 rows
};

// The list's rows into its grid (voided papers in red); the certificate
// names the invoice by the settlement's serial.
void FillInvoiceListGrid(QTableWidget* grid, const InvoiceRows& rows, bool certificate);

class TfrmZYSF_PrintZYFP : public TfrmOperateModel {
  Q_OBJECT
 public:
  explicit TfrmZYSF_PrintZYFP(QWidget* parent = nullptr);
  ~TfrmZYSF_PrintZYFP() override;

  void BtnQueryClick();
  void BtnPrintClick();
  void Button1Click();
  void BT_POSTKDClick();
  void btnShowClick();
  void btnHBDY00Click();
  void Button2Click();
  void Button3Click();
  // The split papers of the row's settlement into the split group; the group
  // shows (and 补打票据 is off) while there are any.
  void LoadSplitInvoices(qint64 stay, qint64 receipt);
  void ShowInvoiceImage(const QString& serial, const QString& mode, qint64 stay, qint64 settlement, qint64 paper,
                        int paperKind, const QString& reprintMark);
  // Reads the operator's next invoice serial into edFPXH00.
  void ReadNewSerial();

  const InvoiceRows& Rows() const { return rows_; }
  int CurrentRow() const;
  void SelectRow(int row);

  QLineEdit *edZYH, *edFPXH00;
  TInputEditBDE* edPJSYR0;  // the settling cashier, a lookup over the cashiers
  QDateEdit *edCZRQ00, *edCZRQ00_End;
  QCheckBox *cb_XSZFFP, *CBBSJK;
  QPushButton *BtnQuery, *BtnPrint, *btnShow, *Button1, *BT_POSTKD, *btnHBDY00, *BtnExit;
  QGroupBox* GB_DBZPJCF;  // the split papers of a single-disease settlement
  QTableWidget* DBGridEh1;  // 票据号, 票据序号, 合计金额
  QPushButton* Button2;     // 打印发票: the split paper shown, reprinted
  QPushButton* Button3;     // 打印清单: its part's daily bill
  QTableWidget* DBGrid1;
  InvoiceImagePanel* Image;

 protected:
  // The certificate form: the same list of valid papers and image, one action.
  TfrmZYSF_PrintZYFP(bool certificate, QWidget* parent);
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void printCertificate();
  void printReprinted(qint64 settlement, const QString& reprintMark, const ReprintOutcome& out);

  const bool certificate_;

 private:
  void runQuery();
  void srcGetZYFPDataChange();
  void focusList();
  bool refuse(const ReprintRefusal& r);

  InvoiceRows rows_, splits_;
  int shownSplit_ = -1;  // the split row the image shows, -1 none
  InvoiceImage image_;
  QString issuedFlag_ = QStringLiteral("0");
  bool shown_ = false;
};

// TfrmZYSF_PrintZYFPZMDY "住院病人发票证明打印" (费用管理 menu): a certificate
// of charges for an issued invoice, for a patient who needs proof of payment
// without a second invoice. The valid invoices only, the image with the
// certificate's title and insurance number; "打印发票证明" previews the
// certificate and writes nothing.
class TfrmZYSF_PrintZYFPZMDY : public TfrmZYSF_PrintZYFP {
  Q_OBJECT
 public:
  explicit TfrmZYSF_PrintZYFPZMDY(QWidget* parent = nullptr) : TfrmZYSF_PrintZYFP(true, parent) {}
};

}  // namespace his::printing
