#pragma once
// The wristband code of a stay: service half. Whether a band is due, the
// code row made and stored by the database, the row the band prints from
// and the band's layout (the site's own file when it has one, else the
// compiled-in design).
// No widgets, no session globals: the caller passes the database, the stay
// and the operator. Throws DbError.

#include <QString>
#include <optional>

#include "core/db/database.h"
#include "printing/layout.h"
#include "printing/report_filler.h"

namespace his::printing {

// The site's layout file of the band (in layouts/); without it the
// compiled-in design prints.
inline constexpr char kPatientCodeLayout[] = "病人身份标识码";

// CheckBRBSPrint: "1" when the stay's band is due (SF_ZY_CHECKDYWD).
QString CheckBRBSPrint(Database& db, const QString& stayId);

// The stored code of a new row for the stay (ZY_BQ_GETBRBSM), committed in a
// transaction of its own before anything prints, so a band never carries a
// code the database does not hold. Returns the row's id. A refusal of the
// procedure or a database error rolls back and throws DbError (a refusal
// with the procedure's message).
qint64 MakePatientCode(Database& db, qint64 stay, int operatorId, const QString& reason);

// The band's data: one row of the code text (BRBSM0), every column of the
// stay, the names of its current ward (BQMC00) and department (KSMC00) and
// its age text (NL0000); no rows when the code row does not exist.
DataSet ReadPatientCodeRow(Database& db, qint64 codeId);

// The layout of the band: the site's file, else the compiled-in design
// (240 x 50 mm, the code picture Picture1 with a quiet zone around it, then
// "住院号：" and "姓名：" with the stay's values). Throws LayoutError for a
// site file that cannot be read.
Layout PatientCodeLayout();

}  // namespace his::printing
