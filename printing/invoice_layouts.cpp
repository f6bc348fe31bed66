/*
 * Turns filled layouts into preview requests and supplies the paper size they print on. Each
 * preview method copies the number and serial texts out of the layout's fields at the moment it is
 * called, so the fields must be filled and the overprint routine set beforehand. The kind code in
 * the request tells the variants of a bill apart.
 */
#include "printing/invoice_layouts.h"

#include "core/params/system_params.h"
#include "printing/preview_state.h"

namespace his::printing {

PageSetup InvoicePaperSetup(bool withMargins) {
  const SystemParamValues& p = Params();
  PageSetup s;
  s.width = p.ParamFPWidth;
  s.height = p.ParamFPHeigh;
  // Without margins, top and left stay as PageSetup initialises them, and only width and height
  // come from the session.
  if (withMargins) {
    s.top = double(p.ParamFPTOP);
    s.left = p.ParamFPLEFT;
  }
  return s;
}

namespace {
// The one-shot request to hide the overprint box holds for one preview only,
// also when opening it fails.
struct ClearNoOverprintOnExit {
  // A destructor runs on a normal return and on an exception alike, so the request cannot leak
  // into the next bill.
  ~ClearNoOverprintOnExit() { FPNoOverprint() = false; }
};

QString numberFieldSetting() {
  // Before the parameters are loaded SysParams is null, and the setting then counts as "N".
  return SysParams ? SysParams->GetCS(QStringLiteral("ZY_FPXHSFXSZYSJ"), QStringLiteral("N")) : QStringLiteral("N");
}
}  // namespace

TFormRpPreview* TfrmZYSF_PreviewZYZhiFeiSheet::QuickRep1Preview() {
  // Must be declared ahead of the Preview call: it clears the flag when the method ends, after
  // hideOverprintBox has taken its value.
  ClearNoOverprintOnExit clear;
  BillPreviewRequest r;
  r.hideOverprintBox = FPNoOverprint();
  r.arg1 = arg1_;
  r.dbzFlag = dbzFlag_;
  r.arg2 = arg2_;
  // FPDocMode "2" gives "1-1" and "3" gives "2-1"; an empty or other mode falls back to the plain
  // invoice, "1".
  r.kind = FPDocMode == QLatin1String("2")   ? QStringLiteral("1-1")
           : FPDocMode == QLatin1String("3") ? QStringLiteral("2-1")
                                             : QStringLiteral("1");
  r.numberText = Value(QStringLiteral("qrlbFPH"));
  // The setting is trimmed but case-sensitive: "Y " selects qrlbFPXH01, "y" selects qrlbFPXH00.
  r.serialText = Value(numberFieldSetting().trimmed() == QLatin1String("Y") ? QStringLiteral("qrlbFPXH01")
                                                                             : QStringLiteral("qrlbFPXH00"));
  r.routine = routine_;
  return Preview(QStringLiteral("QuickRep1"), r);
}

// Does not itself read or clear the one-shot hide request, unlike the first receipt above.
TFormRpPreview* TfrmZYSF_PreviewZYZhiFeiSheet::QuickRep2Preview() {
  BillPreviewRequest r;
  r.kind = QStringLiteral("6");
  r.numberText = Value(QStringLiteral("qrlbFPH"));
  r.serialText = Value(QStringLiteral("qrlbFPXH00"));
  r.routine = routine_;
  return Preview(QStringLiteral("QuickRep2"), r);
}

TFormRpPreview* TfrmZYSF_PreviewZYZhiFeiSheet_GQ::QuickRep1Preview() {
  BillPreviewRequest r;
  // Only "2" is told apart here; a Mode of "3" would preview as kind "1".
  r.kind = Mode == QLatin1String("2") ? QStringLiteral("1-1") : QStringLiteral("1");
  r.numberText = Value(QStringLiteral("qrlbFPH"));
  r.serialText = Value(QStringLiteral("qrlbFPXH00"));
  r.routine = routine_;
  return Preview(QStringLiteral("QuickRep1"), r);
}

TFormRpPreview* TfrmZYSf_PreviewZYZhiFeiSheet_1::QuickRep1Preview() {
  ClearNoOverprintOnExit clear;
  BillPreviewRequest r;
  r.hideOverprintBox = FPNoOverprint();
  r.kind = QStringLiteral("1");
  r.numberText = Value(QStringLiteral("qrlbFPH"));
  r.serialText = Value(QStringLiteral("qrlbFPXH00"));
  r.routine = routine_;
  return Preview(QStringLiteral("QuickRep1"), r);
}

}  // namespace his::printing
