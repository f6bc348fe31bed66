#pragma once
// A newborn's insurance data, the database side: the newborns recorded on an
// insured mother's stay (BQ_JSXX00) are registered with the insurer and have
// their own settlements' charges uploaded there, both under the mother's
// card. Four exchanges carry it: the registration "0" ([xserydj]), its
// reversal "0.0" ([xserydjcx]), the charges "1" ([xsezysf] with the item
// lines [xsezysfmx]) and their reversal "1.1" ([xsezysfcx]). The insurer's
// answers are kept on the newborn (BQ_JSXX00.YBZYH0, its serial) and on the
// newborn's settlement (ZY_JZB000.YBSM04, the document of its charges).
//
// Everything here takes the database and plain values; the exchanges
// themselves are in newborn_insurance.h.
#include <QString>
#include <QStringList>
#include <vector>

#include "core/db/database.h"
#include "core/db/money.h"
#include "core/pickers/pick_list_service.h"

namespace his::insurance {

inline const QString kNewbornRegister = QStringLiteral("0");
inline const QString kNewbornRegisterReversal = QStringLiteral("0.0");
inline const QString kNewbornCharge = QStringLiteral("1");
inline const QString kNewbornChargeReversal = QStringLiteral("1.1");

// Kinds of GetNewbornJZDH: the settlement to upload, the one to reverse.
inline const QString kNewbornToUpload = QStringLiteral("0");
inline const QString kNewbornToReverse = QStringLiteral("1");

struct Newborn {
  QString name;       // YEXM00, the newborn's key within the stay
  QString serial;     // YBZYH0, empty until registered
  QString sex;        // YEXB00
  QString birthDate;  // YYYYMMDD
};
// The newborns of a stay in the order the table gives them; only the named
// one when `name` is given.
std::vector<Newborn> ReadStayNewborns(Database& db, qint64 stay, const QString& name = {});

// The mother's stay and insurance data as the requests send them.
struct NewbornMother {
  bool found = false;
  qint64 patient = 0;
  QString ruralFlag;  // SFXNH0 of the stay's insurance category
  QString cardNo, insuredId;
  QString admitted, admittedAt, discharged, dischargedAt;  // dates YYYYMMDD, times HH:MM:SS
  QString operatorName;  // the stay's operator CZYXM0
  QString deptName, deptCode;  // the current department and its insurer's code
  QString schemeName;          // YBMC00, which picks the field map's send type
};
NewbornMother ReadNewbornMother(Database& db, qint64 stay);

// A settlement of the stay with its cashier's name.
struct NewbornSettlementRow {
  bool found = false;
  qint64 no = 0;
  QString date, time, cashierName, document, bckbcs;
};
NewbornSettlementRow ReadNewbornSettlement(Database& db, qint64 stay, qint64 settlement);

// SF_ZY_YEJZDH: the newborn's settlement that goes with `settlement` of the
// stay, to upload (kNewbornToUpload) or to reverse (kNewbornToReverse); 0
// when there is none.
qint64 GetNewbornJZDH(Database& db, const QString& newborn, const QString& kind, qint64 settlement, qint64 stay);

// SF_ZY_CheckS_ICZTMC: the question the admission asks last for a card
// state the insurer's list does not call valid; empty for a valid one.
QString CheckYBCardState(Database& db, const QString& stateName, qint64 patient);

// The lines of a newborn's settlement prepared as a batch
// (SP_ZY_YBJK00_YEFJ00) and committed, with their count and sum. A refused
// preparation leaves id 0 and the procedure's messages.
struct NewbornBatch {
  qint64 id = 0;
  int lines = 0;
  Money total;
  QString message, detail;
};
NewbornBatch PrepareNewbornBatch(Database& db, qint64 stay, qint64 settlement, const QString& newborn);

// Everything one newborn exchange sends.
struct NewbornExchange {
  QString code;  // kNewbornRegister ... kNewbornChargeReversal
  qint64 stay = 0;
  NewbornMother mother;  // cardNo and insuredId as the request sends them
  Newborn newborn;
  NewbornSettlementRow settlement;  // the newborn's settlement (charges and their reversal)
  QString bckbcs;                   // the stay's count of this charge, from the settlement uploaded with
  QString deptCode, doctorIdNo;     // GetYBDeptCode kinds 0 and 1
  NewbornBatch batch;
  QString document;  // the charges' document to reverse
};
// The request's lines (the section first), or the refusal of a field map
// naming no column of the prepared lines.
struct NewbornRequest {
  QStringList lines;
  QString refusal;
};
NewbornRequest NewbornRequestLines(Database& db, const NewbornExchange& x, const QString& sendKind);

// The folder a newborn request goes to: the rural scheme's when the mother
// counts as one of its members (her card number is her insured number, or her
// category's SFXNH0 is "1"), her insured number is set and that folder is
// configured; the insurer's otherwise.
QString NewbornFolder(const QString& ybDir, const QString& nhDir, const NewbornMother& mother);

// "2" for a sex text holding "女", else "1".
QString NewbornSexCode(const QString& sex);
// The hour and minute of "HH:MM:SS" as four digits.
QString NewbornTime(const QString& time);

// What the insurer confirmed, kept at once. `inWork`: the caller's open
// transaction carries it; otherwise it is committed here. Throws DbError.
void KeepNewbornSerial(Database& db, qint64 stay, const QString& newborn, const QString& serial, bool inWork = false);
void KeepNewbornDocument(Database& db, qint64 stay, qint64 settlement, const QString& document, bool inWork = false);

// The settlements of a newborn whose uploaded charges a cancel reverses:
// only `settlement` when `one`, else every uploaded settlement of the
// newborn; each with its stored document.
struct UploadedNewbornSettlement {
  qint64 no = 0;
  QString document;
};
std::vector<UploadedNewbornSettlement> UploadedNewbornSettlements(Database& db, qint64 stay, const QString& newborn,
                                                                  qint64 settlement, bool one);

// The newborns of insured mothers (VW_ZY_YEJSXX, fee category 3) born from
// `fromDate` to `toDate` (YYYYMMDD), only the stay's when an inpatient number
// is typed.
PickRows QueryNewbornRows(Database& db, const QString& fromDate, const QString& toDate, const QString& inpatientNo);
// A newborn's settlements whose invoice is valid, by settlement date, with
// the cashier's name.
PickRows QueryNewbornSettlementRows(Database& db, qint64 stay, const QString& newborn);
// The exchange of a newborn row of those (the mother's card and data from
// it), with the settlement row for the charges and their reversal: the
// settlement is the newborn's and the source of BCKBCS alike. Throws DbError.
NewbornExchange NewbornExchangeOfRow(Database& db, const QString& code, const QVariantMap& newborn,
                                     const QVariantMap& settlement = {});

}  // namespace his::insurance
