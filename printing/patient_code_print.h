#pragma once
// Printing a patient's wristband: the code made and stored by the database,
// drawn as a Data Matrix picture and printed with the inpatient number and
// name on the wristband printer (mode "0": shown in the preview instead).
//
// Callers do not look at the outcome, so every failure is shown here: no
// code library, a code the database would not make, a code row that cannot
// be read, a picture that cannot be drawn, a band that does not print. A
// code once stored stays stored, whatever happens to the print.

#include <QString>

#include "core/db/database.h"

namespace his::printing {

// PrintBRBSLabel: the band of one stay on the current printer. operatorId is
// the operator number as text (as the desks hand it on).
void PrintBRBSLabel(Database& db, const QString& stayId, const QString& operatorId, const QString& mode,
                    const QString& reason);

// PrintBRBSCode: PrintBRBSLabel on the wristband printer of the session, the
// saved default printer current again afterwards, also after a failure.
void PrintBRBSCode(const QString& stayId, const QString& reason, const QString& mode);

}  // namespace his::printing
