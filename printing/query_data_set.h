#pragma once
// The rows of a select as a data set a layout page prints from (column names
// in upper case, so a page finds them on either engine).

#include <QString>

#include "core/db/database.h"
#include "printing/report_filler.h"

namespace his::printing {

// Runs the select and reads every row. Throws DbError.
DataSet QueryDataSet(Database& db, const QString& sql, const Binds& binds = {});

}  // namespace his::printing
