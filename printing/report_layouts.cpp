/*
 * Names the fixed report layouts and opens a filled one in the bill preview window. Both openers
 * pack a request and hand it to Preview; the kind in it picks the window's status text and
 * overprint box.
 */
#include "printing/report_layouts.h"

namespace his::printing {

QStringList ReportLayoutNames() {
  return {QStringLiteral("TfrmZYSF_PrintJKDSheet"),          QStringLiteral("TfrmJKD_PrintSheet"),
          QStringLiteral("TfrmJKD_PrintSheet_TLMRH"),         QStringLiteral("TfrmZYSF_PrintJKDSheet_NEW"),
          QStringLiteral("TfrmMZSF_PrintJKDSheet_KDWH_NEW"),  QStringLiteral("TfrmZYSF_PrintSZLYTZSheet"),
          QStringLiteral("TfrmZYSF_PrintCYTZD0"),             QStringLiteral("TfrmZYSF_PrintDanBaoTZS"),
          QStringLiteral("TFrmZYSF_dybasy"),                  QStringLiteral("TfrmZYSF_PrintBRYJHZ_RBB000"),
          QStringLiteral("TfrmMZSF_SFYSF0_BBPrint")};
}

TFormRpPreview* ReportLayoutForm::PreviewReport(const QString& page) const {
  BillPreviewRequest r;
  r.kind = QStringLiteral("9");
  return Preview(page, r);
}

// The number and serial are read at the call, so both must be filled in before. Without a routine,
// printing falls back to the pages as shown, even with the box ticked.
TFormRpPreview* ReportLayoutForm::PreviewHandIn(const QString& page, OverprintRoutine routine) const {
  BillPreviewRequest r;
  r.kind = QStringLiteral("3");
  r.numberText = Value(QStringLiteral("qrlbPJH000"));
  r.serialText = Value(QStringLiteral("qrlbJKDNO0"));
  r.routine = std::move(routine);
  return Preview(page, r);
}

}  // namespace his::printing
