#pragma once
// The patient information query: the condition the criteria form builds
// from what the cashier typed (every value bound), the stays it finds, one
// row per stay with its insurance state, and the pages of the patient's
// accounts, payments, charges and stays.
#include <QString>
#include <QMap>
#include <QStringList>

#include "core/db/database.h"
#include "core/widgets/grid_model.h"

namespace his::settlement {

// A date range of the criteria form; `on` when its start picker is checked.
struct DateRange {
  bool on = false;
  QString from, to;  // "YYYYMMDD"
};

// What the criteria form holds. Texts are taken as typed (not trimmed);
// an empty text adds nothing.
struct PatientCriteria {
  QString recordNo, inpatientNo, cardNo, feeName, bed, name, sex, birthDate, marital, idType, idNo, patientType,
      phone, region, health, occupation, nation, address, postcode, bloodType, unitName, retirement, nationality,
      contact, contactPhone, contactRelation;
  qint64 ward = -1;      // "<全部>" -1
  QString bedPrefix;     // the chosen ward's bed-number prefix
  DateRange admitted, discharged, dischargeRegistered, wardEntered;
  int sendState = 0;     // cbbYBFS: 0 "全部", 1 "未发送"
  bool ruralWithUnsent = true;  // ZY_ZYBRXXWFSBASFBHXNH other than "N"
};

// A condition beginning with " and" (or empty) and its binds.
struct PatientCondition {
  QString text;
  Binds binds;
};
PatientCondition BuildPatientCondition(const PatientCriteria& c);
// The bed as it is sought: prefix and bed trimmed, padded with blanks to
// ten characters (a longer text kept whole).
QString PaddedBedText(const QString& prefix, const QString& bed);

// The extra clause of the insurance-kind box (0 全部, 1 农保, 2 医保, 3 自费).
QString InsuranceKindFilter(int index);

// The stays the condition finds, newest first, one row per stay: the stay,
// its patient, ward, insurance category and fee category, the inpatient
// account's columns when there is one, DBZDJ0, BAFSBZ, ZDLRBZ, YSZJHM,
// RYBQMC, DQKSMC, DQBQMC, RYFBMC, YBMC00, SFXNH0.
GridRowSet QueryPatientRows(Database& db, const PatientCondition& condition, const QString& kindFilter);
// The one stay, read again the same way.
GridRowSet QueryStayRow(Database& db, qint64 stay);

// How a row of the list is drawn.
enum class StayRowColour { Default, Purple, Red, Grey };
StayRowColour RowColourOf(const QString& feeCategory, const QString& sent, const QString& diagnosed);

// The patient's pages.
GridRowSet PatientAccountRows(Database& db, qint64 patient);
GridRowSet PatientPaymentRows(Database& db, qint64 patient);
GridRowSet PatientChargeDocumentRows(Database& db, qint64 patient);
GridRowSet ChargeDocumentLineRows(Database& db, qint64 document);
GridRowSet PatientStayRows(Database& db, qint64 patient);

// The wards of the ward box: BMMC00, BMBH00.
QList<std::pair<QString, qint64>> QueryWards(Database& db);
// FBMC00 of the fee categories.
QStringList QueryFeeNames(Database& db);

}  // namespace his::settlement

namespace his::settlement {

// A ledger of a settled stay read from its procedure's batch (the batch
// deleted once read, in one short transaction). A refusal leaves the rows
// empty and gives the procedure's messages.
struct StayLedger {
  QString userMessage, systemMessage;
  GridRowSet rows;
  // The charge ledger's item columns: SFXMnn -> the invoice item's name
  // (FeeColumnCaption); a column without one is hidden.
  QMap<QString, QString> captions;
  // The batch, when the caller keeps it to print it (DropChargeLedger then).
  qint64 batch = 0;
};
// 预收医疗款明细账: JFRQ00, PJXH00, CZYXM0 (the summary), JFJE00, DFJE00, YE0000.
StayLedger ReadPrepaidLedger(Database& db, qint64 stay);
// 医院费用明细账: BMBH00 (the day, blank on totals), ZAIYAO, XMHJ00, YPHJ00,
// SFXM98 and SFXM01..SFXM40.
// keepBatch: the batch stays for a template to print (committed, so no
// transaction is open while the preview shows); the caller drops it.
StayLedger ReadChargeLedger(Database& db, qint64 stay, bool keepBatch = false);
void DropChargeLedger(Database& db, qint64 batch);

}  // namespace his::settlement

namespace his::settlement {

// What the single-disease exchange reads of a stay.
struct SingleDiseaseStay {
  bool found = false;
  QString cardNo, insuredId, insuredCategory, insurerSerial, name, code, diseaseName, ruralFlag;
};
SingleDiseaseStay ReadSingleDiseaseStay(Database& db, qint64 stay);
// BQBMID of the disease code; empty without one.
QString DiseaseSerial(Database& db, const QString& code);

// The stay's registrations as the insurer confirmed them, each one short
// transaction of its own. Throw DbError (nothing kept) when the write fails.
void StampSingleDisease(Database& db, qint64 stay, const QString& code, const QString& name);
void StampWorkInjury(Database& db, qint64 stay, const QString& number);

}  // namespace his::settlement
