#pragma once
// TFrmZYSF_TYDWCZ "特约单位预交金充值": service half. The contracted units and
// their patients, a stay's charge lines and deposit payments; one amount
// credited to (or the whole transfer balance paid back from) the deposit
// account of every chosen patient in one transaction; patients taken out of
// their unit or their records made invalid, each change logged.
#include <QList>
#include <QPair>
#include <QString>

#include "core/db/database.h"
#include "core/db/money.h"
#include "deposits/payment_list_service.h"

namespace his::deposits {

// The units in use, name and id, by their number.
QList<QPair<QString, QString>> ListContractedUnits(Database& db);

struct UnitPatientSearch {
  QString unitId;
  QString name, stayNo, bed;
  bool byAdmission = false;
  QString from, to;  // YYYYMMDD
  QString state;     // "全部", "在院" or "出院"
};
Rows LoadUnitPatients(Database& db, const UnitPatientSearch& s);
Rows LoadStayChargeLines(Database& db, qint64 stayId);
Rows LoadStayDeposits(Database& db, qint64 stayId);

struct UnitWorkResult {
  bool ok = false;
  QString message, detail;
};

struct UnitOperator {
  int id = 0;
  QString name;
  bool receiptNoFromStock = false;  // ReceiptNoMode "1"
};

// The amount as transfer money onto every patient's deposit account, in list
// order, one commit; the first refusal rolls all back. The amount must be
// above 0 (the caller refuses anything else).
UnitWorkResult TopUpUnitPatients(Database& db, const Rows& patients, const Money& amount, const UnitOperator& op);
// Each patient's transfer balance paid back, those without one skipped; one
// commit, the first refusal rolls all back.
UnitWorkResult VoidUnitBalances(Database& db, const Rows& patients, const UnitOperator& op);

// Takes the patients out of their unit; one commit.
UnitWorkResult RemoveFromUnit(Database& db, const QList<qint64>& patientIds, int operatorId);
// Makes the patient records invalid; refused, with nothing written, for a
// patient still in hospital or with money on an account.
UnitWorkResult DeleteUnitPatients(Database& db, const QList<qint64>& patientIds, int operatorId);

}  // namespace his::deposits
