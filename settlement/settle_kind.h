#pragma once
// The insurer's admission registration of a stay being settled: moving an
// insured stay between the ordinary and the maternity registration (the old
// one cancelled, the stay registered anew) and registering it in the third
// folder before a settlement of that kind. Service half: the request lines,
// the folder a request goes to and the serials kept afterwards. Throws
// DbError.
#include <QString>
#include <QStringList>
#include <QTime>

#include "core/db/database.h"
#include "insurance/yb_exchange.h"
#include "insurance/yb_exchange_service.h"

namespace his::settlement {

// Admission kind switches.
inline const QString kSwitchToMaternity = QStringLiteral("0");
inline const QString kSwitchToOrdinary = QStringLiteral("1");

// What a registration tells the insurer of the stay.
struct YBAdmissionStay {
  qint64 stay = 0;
  QString ruralFlag;          // SFXNH0
  QString name;               // the name shown on the form
  QString admissionDate;      // RYRQ00
  QString admissionCategory;  // RYLB00
  QString deptName;           // of the admission ward or department, as configured
};

// The lines after the section and "request=TRUE": the identity (the card
// number, or for a rural-scheme patient the insured id and the hospital's
// stay serial), the admission date and time (hours and minutes), the
// department and the admission category. Card number and insured id are
// the reply set's.
QStringList YBAdmissionLines(Database& db, const insurance::YBExchangeSettings& s,
                             const insurance::YBExchangeValues& v, const YBAdmissionStay& stay, const QTime& now);

// The folder of a cancel or registration request: the insurance folder
// unless the patient is a rural-scheme one (card number equal to the
// insured id, or the rural flag "1") with an insured id.
QString YBAdmissionFolder(const insurance::YBExchangeSettings& s, const insurance::YBExchangeValues& v,
                          const QString& ruralFlag);

// The message when a folder the exchange needs cannot be made (one level:
// the parent must exist); empty when both are there.
QString CheckYBAdmissionFolders(const insurance::YBExchangeSettings& s);

// Keeps the serials of a new registration on the stay: its insurance stay
// serial, its maternity serial and the insured stays count the insurer
// reported (not a number counts 0). The caller commits.
void StoreYBAdmissionSerials(Database& db, qint64 stay, const QString& serial, const QString& maternitySerial,
                             const QString& stayCount);

}  // namespace his::settlement
