#pragma once
// TfrmZYSF_CYDJ00_Cancel "取消病人出院记录": service half. The stays the
// office discharged in a range of discharge days, the days after discharge
// within which a discharge may be cancelled, and the cancel itself:
// SP_ZY_CANCEL_CYDJ00 and the insurers' cancellations ("出院登记_取消出院登记",
// kinds "" and "1", or for a work injury "工伤出院登记_取消" then
// "工伤住院收费_冲销"; the third folder's "出院登记_取消出院登记" kind "3")
// in one transaction, committed only after the last one confirmed.
// No widgets, no session globals. Database errors of the reads pass as DbError.
#include <QDate>
#include <QString>
#include <QStringList>

#include "core/db/database.h"
#include "core/pickers/pick_list_service.h"
#include "patients/admission_peers.h"
#include "patients/admission_service.h"

namespace his::patients {

struct DischargeSearch {
  QString fromDay, toDay;  // "YYYYMMDD", the discharge day
  QString inpatientNo;     // a prefix; blank: any
  int operWard = 0;        // the desk's ward, 0 none
};
// Stays in "4" or "5" of VW_ZY_ZYZH00 discharged in the range.
PickRows SearchCancellableDischarges(Database& db, const DischargeSearch& s);

// ZY_QXCYQX: a discharge on `dischargeDay` may be cancelled `today` when it
// lies at most `days` days back.
bool WithinDischargeCancelDays(const QString& dischargeDay, int days, const QDate& today);

struct DischargeCancel {
  qint64 patientId = 0, stayId = 0;
  Operator cashier;
  bool keepInsurer = false;  // "不发送医保冲销请求", a supervisor allowed it
  QString interfaceKind;     // "sy" for a maternity stay through the maternity interface
  int reviewDays = 5;        // ZY_SBGSJZFYSPTS
  QDate today;               // the server's day
};
struct DischargeCancelOutcome {
  bool ok = false;
  QString caption, message, detail;
  QStringList notices;    // told to the cashier after the end (a filing still in review)
  QStringList confirmed;  // the operations the insurers confirmed
};
// One transaction; every failure rolls back, and a failure after an insurer
// confirmed names what the insurer now holds.
DischargeCancelOutcome CancelDischarge(Database& db, const DischargeCancel& run, const StayExchanger& exchange);

// Logs in XT_XTCZRZ that `supervisor` let the operator keep the insurer
// uninformed of a stay's change (`what`, e.g. "取消出院不发送医保冲销请求"),
// committed on `own`, a connection of its own.
void RecordKeptInsurerStay(Database& own, int operatorId, int supervisor, qint64 stayId, const QString& what);

}  // namespace his::patients
