#pragma once
// The cash-income audit sheet of one hand-in ("住院现金收入审核表"): the
// values its template's fields take, from the hand-in's audit lines, the
// insurance settlements of its invoices, the bank-card payments it took in
// and its period since the cashier's previous hand-in.
// No widgets, no session globals; database errors reach the caller as DbError.
#include <QList>
#include <QMap>
#include <QVariantMap>
#include <QString>

#include "core/db/database.h"

namespace his::cashier {

struct AuditSheetOptions {
  QString hospitalShortName;
  bool itemInsurance = false;    // ZY_SFXMYBJK "Y"
  bool showInternalShare = false;  // ZY_SFXSNBPFJE "Y"
  bool incomeLine = false;       // ZY_SFGWFTJKD
  // The scheme whose settlements head the insurance line when both switches
  // above are on (a setting; the city's social-insurance centre).
  QString cityScheme = QStringLiteral("Kelduin市社保中心");
};

// Field values by the template's field names.
QMap<QString, QString> HandInAuditSheet(Database& db, qint64 handIn, const AuditSheetOptions& options);

// The hand-in's audit lines (BZ0000 '1'), every column by name in line order,
// which the template is offered besides the field values.
QList<QVariantMap> AuditSheetLines(Database& db, qint64 handIn);

// The template the sheet is printed on.
QString AuditSheetTemplate(bool itemInsurance);

}  // namespace his::cashier
