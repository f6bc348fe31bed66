#pragma once
// The small documents around admission and charge entry: service half.
// The finance office's notice about a patient who left without settling,
// the identity block overprinted on the medical-record front page, and the
// treatment slips and charge slip of a saved charge document: what each
// prints, read from the database, and the treatment-slip serials.
// No widgets, no session globals: the caller passes the database, the stay
// or document and the session values a document shows. Throws DbError.

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "core/db/database.h"
#include "core/db/money.h"
#include "core/devices/print_routines.h"
#include "printing/report_filler.h"

namespace his::printing {

// --- self-discharge notice -------------------------------------------------

// The two text lines of the notice (QRLabel5, QRLabel6); nullopt when the
// stay does not exist.
struct SZLYNoticeLines {
  QString stayLine;
  QString settlementLine;
};
std::optional<SZLYNoticeLines> ReadSZLYNotice(Database& db, qint64 stay);

// An amount written as the database hands a sum out: no trailing zeros, a
// negative amount with its sign ("-200", "150.5", "0").
QString PlainAmount(const Money& amount);

// --- front page -------------------------------------------------------------

// The margins of the front page in millimetres from ZY_SFDYBASY: after its
// first two characters, the top margin up to the first comma and the left
// margin in the two characters after it ("Y,15,08": top 15, left 8); what is
// blank or no number counts 0.
struct FrontPageMargins {
  double top = 0;
  double left = 0;
};
FrontPageMargins FrontPageMarginsOf(const QString& sfdybasy);

// The sites whose insured patients show their insurance number in place of
// the identity number: Login.INI [ZYSF] BASYYBIDSITES, a comma list of site
// ids (none unless set).
QStringList FrontPageInsuranceIdSites();

// The values of the front page's labels by name; nullopt when the stay (with
// its patient, wards, insurance category, fee category and account) is not
// found. siteId and insuranceIdSites decide the identity-number label.
std::optional<QHash<QString, QString>> ReadFrontPageValues(Database& db, qint64 stay, const QString& siteId,
                                                          const QStringList& insuranceIdSites);

// --- treatment slips and charge slip ---------------------------------------

// One treatment slip per accounting item of the document, in the order of
// each item's highest charge line.
QStringList ReadSlipGroups(Database& db, PatientId patient, ChargeDocumentNo document);

// One slip's values by label name (hsxm01..hsxm07, brxzbq) with the serial
// locked for the caller's transaction: the item's serial row is read "for
// update", so a second desk waits until this slip is printed and its serial
// raised. nullopt when the group has no lines.
std::optional<QHash<QString, QString>> LockSlip(Database& db, PatientId patient, ChargeDocumentNo document,
                                                const QString& itemCode, const QString& operatorBadge);
// Raises the item's serial by one (inside the caller's transaction).
void AdvanceSlipSerial(Database& db, const QString& itemCode);

// The charge slip: its header values by label name and its lines; nullopt
// when the document of that patient has no header.
struct ChargeSlip {
  QHash<QString, QString> header;
  DataSet lines;
};
std::optional<ChargeSlip> ReadChargeSlip(Database& db, PatientId patient, ChargeDocumentNo document,
                                         const QString& hospitalName);

}  // namespace his::printing
