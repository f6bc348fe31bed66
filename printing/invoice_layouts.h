#pragma once
// The inpatient invoice layouts: three for the preview (plain-paper look,
// every caption drawn) and three for printing straight onto pre-printed
// invoice stock (values only). A fill routine creates one, blanks and sets
// its fields, applies the invoice paper and previews or prints a page.
//
//   TfrmZYSF_PreviewZYZhiFeiSheet "住院发票": QuickRep1 invoice, QuickRep2
//     second receipt, QuickRep3 refund notice
//   TfrmZYSF_PrintZYZhiFeiSheet "打印住院发票": QuickRepZYFP, QuickRep2
//   TfrmZYSF_PreviewZYZhiFeiSheet_GQ "住院发票": QuickRep1 (insurance split)
//   TfrmZYSF_PrintZYZhiFeiSheet_GQ "打印住院发票": QuickRepZYFP
//   TfrmZYSf_PreviewZYZhiFeiSheet_1 " 住院发票": QuickRep1, QuickRep2
//   TfrmZYSf_PrintZYZhiFeiSheet_1 "住院发票": QuickRepZYFP, QuickRep2

#include "printing/layout_form.h"

namespace his::printing {

// The invoice paper of the session (ZY_FPWidth, ZY_FPHeigh, ZY_FPTOP,
// ZY_FPLEFT); withMargins false keeps the layout's margins.
PageSetup InvoicePaperSetup(bool withMargins = true);

class TfrmZYSF_PreviewZYZhiFeiSheet : public LayoutForm {
 public:
  TfrmZYSF_PreviewZYZhiFeiSheet() : LayoutForm(QStringLiteral("TfrmZYSF_PreviewZYZhiFeiSheet")) {}

  double FPJZDH00 = 0;
  QString FPDocMode;  // "2" certificate, "3" stored-record invoice

  void SetDBZFlag(const QString& flag) { dbzFlag_ = flag; }
  void SetOverprintArg1(double number) { arg1_ = number; }
  void SetOverprintArg2(double number) { arg2_ = number; }
  // The direct print of this bill, run by the window's overprint.
  void SetOverprintRoutine(OverprintRoutine routine) { routine_ = std::move(routine); }
  void ApplyInvoicePage() { SetPageSetup(QStringLiteral("QuickRep1"), InvoicePaperSetup()); }

  TFormRpPreview* QuickRep1Preview();
  TFormRpPreview* QuickRep2Preview();

 private:
  QString dbzFlag_;
  double arg1_ = 0, arg2_ = 0;
  OverprintRoutine routine_;
};

class TfrmZYSF_PrintZYZhiFeiSheet : public LayoutForm {
 public:
  TfrmZYSF_PrintZYZhiFeiSheet() : LayoutForm(QStringLiteral("TfrmZYSF_PrintZYZhiFeiSheet")) {}
  double FPJZDH00 = 0;
  void ApplyInvoicePage() { SetPageSetup(QStringLiteral("QuickRepZYFP"), InvoicePaperSetup()); }
};

class TfrmZYSF_PreviewZYZhiFeiSheet_GQ : public LayoutForm {
 public:
  TfrmZYSF_PreviewZYZhiFeiSheet_GQ() : LayoutForm(QStringLiteral("TfrmZYSF_PreviewZYZhiFeiSheet_GQ")) {}
  double FPJZDH00 = 0;
  QString Mode;  // "2": certificate
  void SetOverprintRoutine(OverprintRoutine routine) { routine_ = std::move(routine); }
  void ApplyInvoicePage() { SetPageSetup(QStringLiteral("QuickRep1"), InvoicePaperSetup()); }
  TFormRpPreview* QuickRep1Preview();

 private:
  OverprintRoutine routine_;
};

class TfrmZYSF_PrintZYZhiFeiSheet_GQ : public LayoutForm {
 public:
  TfrmZYSF_PrintZYZhiFeiSheet_GQ() : LayoutForm(QStringLiteral("TfrmZYSF_PrintZYZhiFeiSheet_GQ")) {}
  double FPJZDH00 = 0;
  // Only width and length: the margins stay as designed.
  void ApplyInvoicePage() { SetPageSetup(QStringLiteral("QuickRepZYFP"), InvoicePaperSetup(false)); }
};

class TfrmZYSf_PreviewZYZhiFeiSheet_1 : public LayoutForm {
 public:
  TfrmZYSf_PreviewZYZhiFeiSheet_1() : LayoutForm(QStringLiteral("TfrmZYSf_PreviewZYZhiFeiSheet_1")) {}
  double FPJZDH00 = 0;
  void SetOverprintRoutine(OverprintRoutine routine) { routine_ = std::move(routine); }
  void ApplyInvoicePage() { SetPageSetup(QStringLiteral("QuickRep1"), InvoicePaperSetup()); }
  TFormRpPreview* QuickRep1Preview();
  // The variant's second receipt opens no preview window.
  TFormRpPreview* QuickRep2Preview() { return nullptr; }

 private:
  OverprintRoutine routine_;
};

class TfrmZYSf_PrintZYZhiFeiSheet_1 : public LayoutForm {
 public:
  TfrmZYSf_PrintZYZhiFeiSheet_1() : LayoutForm(QStringLiteral("TfrmZYSf_PrintZYZhiFeiSheet_1")) {}
  double FPJZDH00 = 0;
  void ApplyInvoicePage() { SetPageSetup(QStringLiteral("QuickRepZYFP"), InvoicePaperSetup()); }
};

}  // namespace his::printing
