#pragma once
// TfrmZYSF_YBBRRQDFS "医保病人日清单发送": service half. Each insured stay
// in hospital sends the day's charge lines to the insurance client as its
// daily bill (request section rqdfs with the items under rqdmx); a bill the
// insurer accepted, with its receiving batch, is recorded in BM_RQDFS0, and
// the whole-hospital run leaves out the stays recorded for the day.
//
// Each stay is its own work: the prepared batch is committed once the
// request is written, so nothing is held while the insurer is awaited, and
// the record of an accepted bill is committed as soon as it is made. A
// stay's failure is one run-log line and the run goes on.

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "core/db/database.h"
#include "insurance/yb_exchange.h"
#include "insurance/yb_exchange_service.h"
#include "settlement/yb_pre_settle_service.h"

namespace his::settlement {

// The stays of the whole-hospital run: in hospital, with an insurer's
// serial, and no bill recorded for the date.
std::vector<PreSettleStay> HospitalDailyBillStays(Database& db, const QString& billDate);
// The stays of a group run under the group dialog's condition (bound
// clauses over A the stay, B its ward, C the patient, D the category).
std::vector<PreSettleStay> GroupDailyBillStays(Database& db, const BoundClause& condition);

struct DailyBillHooks {
  std::function<insurance::YBWaitResult(const insurance::YBWaitOptions&)> wait;  // Timer_ZYRQDFS
  std::function<void(const QString&)> log;                                     // a run-log line
  std::function<void(const QString&)> caption;                                 // the form's caption
  std::function<void(bool railway)> pointRailway;  // the railway directory switch
};

class DailyBillRun {
 public:
  DailyBillRun(Database& db, insurance::YBExchangeService& exchange, insurance::YBExchangeSettings& settings,
               insurance::YBExchangeValues& reply, bool hasRailwayYB, const DailyBillHooks& hooks)
      : db_(db), ex_(exchange), s_(settings), v_(reply), railway_(hasRailwayYB), h_(hooks) {}

  // The request of one stay for BillDate: true when written. A failure has
  // logged its line.
  bool WriteRequest(const PreSettleStay& stay);
  // Writes, waits and records one stay; BillDate becomes today.
  void SendOne(const PreSettleStay& stay);
  // Each stay after the railway switch. A database error ends the run: with
  // LogRunErrors its stay's failure line is logged, else it reaches the
  // caller.
  void RunStays(const std::vector<PreSettleStay>& stays);
  bool LogRunErrors = true;

  QString BillDate;  // "yyyyMMdd"
  QStringList RequestLines;
  bool Rural = false;

 private:
  QString Failed(const PreSettleStay& stay, const QString& why) const;

  Database& db_;
  insurance::YBExchangeService& ex_;
  insurance::YBExchangeSettings& s_;
  insurance::YBExchangeValues& v_;
  bool railway_;
  const DailyBillHooks& h_;
};

}  // namespace his::settlement
