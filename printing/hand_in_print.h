#pragma once
// The hand-in documents on their layouts: PrintJKD after a hand-in and
// PrintSFYDailyReport for a reprint choose the document (ZY_ZYJKDGS0, the
// operator's ZYJKD0); PrintJKDSlip prints the slip straight onto the
// pre-printed stock of the operator's other-documents printer; the two daily
// reports preview as hand-in slips whose overprint ("套打(&T)") prints the
// slip; the cash income sheets preview as reports. The values come from
// cashier/hand_in_documents.h. Every routine reads the session's parameters
// and runs on the session's database.
#include <QString>

#include "core/db/database.h"

namespace his::printing {

class TFormRpPreview;

// Shows a failed document to the operator (the hand-in stays registered).
// The caller goes on.
void PrintJKD(Database& db, const QString& handIn, const QString& slipNo);
// Failures reach the caller.
void PrintSFYDailyReport(Database& db, const QString& handIn, const QString& slipNo);
void PrintJKDSlip(Database& db, const QString& handIn, const QString& slipNo);
// The previews return their window (nullptr when nothing is shown).
TFormRpPreview* PrintCashierDailyReport(Database& db, const QString& handIn, const QString& slipNo);
TFormRpPreview* PrintJKDailyReport(Database& db, const QString& handIn, const QString& slipNo);
TFormRpPreview* PrintCashIncomeSheet(Database& db, const QString& handIn, const QString& slipNo);

// Puts PrintJKD and PrintSFYDailyReport into the cashier's routines.
void InstallHandInPrintRoutines();

}  // namespace his::printing
