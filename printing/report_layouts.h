#pragma once
// The fixed report layouts that other parts of the system fill: the cashier's
// daily and hand-in reports, the hand-in slip, the cash-income audit sheet,
// the self-discharge notice and charge slips, the discharge notice, the
// guarantee notice, the front-page charges and the ward deposit balance
// report. Each is a layout file; the fill routines live with their
// documents. The two daily reports preview in the bill preview window as
// hand-in slips (kind "3"), whose overprint prints the slip again; the others
// preview as reports (kind "9") without overprint.

#include <QStringList>

#include "printing/layout_form.h"

namespace his::printing {

// The layouts of this kind, by name.
QStringList ReportLayoutNames();

class ReportLayoutForm : public LayoutForm {
 public:
  explicit ReportLayoutForm(const QString& layoutName) : LayoutForm(layoutName) {}
  // Opens the preview as a report (no overprint).
  TFormRpPreview* PreviewReport(const QString& page) const;
  // Opens the preview as a hand-in slip: the document number from
  // qrlbPJH000, the serial from qrlbJKDNO0, the slip's direct print as the
  // overprint.
  TFormRpPreview* PreviewHandIn(const QString& page, OverprintRoutine routine) const;
};

}  // namespace his::printing
