#pragma once
// Printing the small documents around admission and charge entry on the
// layouts TfrmZYSF_PrintSZLYTZSheet (self-discharge notice, treatment slips,
// charge slip) and TfrmZYSF_PrintCYTZD0 (front-page identity block). The
// notice, the front page and the charge slip open in the preview window
// without its overprint box; treatment slips print at once on the current
// printer, one transaction a slip.
//
// Callers do not look at the outcome, so every failure is shown here; work
// the caller committed before stays as it is.

#include <QString>
#include <QStringList>

#include "core/db/database.h"
#include "core/devices/print_routines.h"

namespace his::printing {

// PrintSZLYNotice: previews the notice of the stay; operatorName signs it.
void PrintSZLYNotice(Database& db, qint64 stay, const QString& operatorName);

// PrintBASYPatientInfo: previews the identity block of the stay with the
// margins of ZY_SFDYBASY.
struct FrontPageSettings {
  QString sfdybasy;           // ZY_SFDYBASY
  QString siteId;             // the installation's site id
  QStringList insuranceIdSites;  // sites printing the insurance number as identity
};
void PrintBASYPatientInfo(Database& db, qint64 stay, const FrontPageSettings& settings);

// PrintJZDSlips: the treatment slips (when printSlips) and the charge slip
// preview (when previewChargeSlip) of a document. The charge slip follows
// its own switch alone, also for a document without slip groups.
struct ChargeSlipSettings {
  bool printSlips = false;         // ZY_SFDYZLD
  bool previewChargeSlip = false;  // ZY_SFDYJZD
  QString operatorBadge;
  QString hospitalName;
};
void PrintJZDSlips(Database& db, PatientId patient, ChargeDocumentNo document, const ChargeSlipSettings& settings);

}  // namespace his::printing
