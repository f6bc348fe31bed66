#pragma once
// SaveYBPreSettleError: the record of an exchange error of a stay's
// pre-settlement or daily upload (SP_ZY_YBYJS0_ERROR0, the text's first 255
// bytes). It joins the stay's open work: nothing is committed here.

#include <QString>

#include "core/db/database.h"

namespace his::insurance {

// Empty when recorded; else the run-log line that replaces YBFailText.
QString SaveYBPreSettleError(Database& db, const QString& text, qint64 stayId);

}  // namespace his::insurance
