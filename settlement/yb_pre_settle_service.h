#pragma once
// TfrmZYSF_YBBRYJS "医保病人费用预结算": service half. For each insured stay
// in hospital the unsettled charges go to the insurance client as a
// pre-settlement (request section zysfyjs, or zysf for rural stays under
// the newer interface); the answer lands in the inpatient account (YBYJS0,
// YBYZF0) and in a pre-settlement record (ZY_YBYJS0), one run-log line per
// stay.
//
// Each stay is its own work: the prepared batch is committed once the
// request is written, so the wait holds nothing another workstation could
// wait for (and a supervisor may end a hanging one), and the stay's error
// record, account update and record are one transaction ended with the
// stay. A failed write gives the stay a failure line and undoes only that
// stay.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "core/db/database.h"
#include "core/db/money.h"
#include "insurance/yb_exchange.h"
#include "insurance/yb_exchange_service.h"
#include "settlement/settle_lookups.h"

namespace his::settlement {

struct PreSettleParams {
  QString ZYYBYJSXJKSFQY = "N";      // read when the form is shown
  QString XNHBRYJSSFSYXJKBZ = "N";
  QString XNHBRSFCSICKH = "N";
  QString SFFSDBZBM0 = "Y";
  QString SFFSXM = "N";
  QString YBYJSBFS = "1";
  QString CLXMSPDJSX = "0";
  QString DBZJSFPDYGS = "N";
  QString QYQFDXTZ = "N";
  bool hasRailwayYB = false;
  QString hospitalId;
  QStringList hospitalsWithoutDBZLine;
  DiagCodeParams diag;
};

// One stay of a run.
struct PreSettleStay {
  qint64 ZYID00 = 0, BRID00 = 0;
  QString YBZYH0, ZYH000;
};

// The approval check before a stay: the stay's approval mode and its
// unsettled items that need an approval, priced from the threshold up.
struct PreSettleApprovals {
  int mode = 0;
  QStringList unapproved, approved;
  // 2 skips the stay; a warning is shown whenever an item lacks approval.
  int result() const { return unapproved.isEmpty() ? 0 : mode; }
  QString warning(const QString& threshold) const;
};
PreSettleApprovals CheckPreSettleApprovals(Database& db, qint64 stay, const QString& threshold);

// The schemes ZY_YBYJSBFS leaves out: a clause on `column` with one bound
// code each; empty for "N" or no valid code. Codes are letters and digits.
struct BoundClause {
  QString text;
  Binds binds;
};
BoundClause PreSettleSchemeFilter(const QString& param, const QString& column);

// The stays a query gives (its first four columns: ZYID00, BRID00, YBZYH0,
// ZYH000), in its order.
std::vector<PreSettleStay> ReadRunStays(Database& db, const QString& sql, const Binds& binds);

// The stays of the whole-hospital run, and of a group run under the
// group dialog's condition (bound clauses over A, B and D).
std::vector<PreSettleStay> HospitalPreSettleStays(Database& db, const PreSettleParams& p);
std::vector<PreSettleStay> GroupPreSettleStays(Database& db, const PreSettleParams& p, const BoundClause& condition);

// What the pre-settlement of one stay needs from outside the database.
struct PreSettleHooks {
  std::function<insurance::YBWaitResult(const insurance::YBWaitOptions&)> wait;  // Timer_ZYSFYJS
  std::function<void(const QString&)> log;                                     // a run-log line
  std::function<void(const QString&)> warning;                                 // the approval warning
  std::function<void(const QString&)> errorBox;
  std::function<void(const QString& caption, const QString& text)> box;
  std::function<bool(const QString& text, const QString& caption)> askYesNo;
  std::function<QString(qint64 patient, qint64 stay)> defaultDiseaseCode;     // GetYBDefaultDiseaseCode
  std::function<void(bool railway)> pointRailway;  // the railway directory switch
};

class PreSettleRun {
 public:
  PreSettleRun(Database& db, insurance::YBExchangeService& exchange, insurance::YBExchangeSettings& settings,
               insurance::YBExchangeValues& reply, const PreSettleParams& params, const PreSettleHooks& hooks)
      : db_(db), ex_(exchange), s_(settings), v_(reply), p_(params), h_(hooks) {}

  // Pre-settles one stay in a run mode ("0", "1", "2"); the stay's
  // registered single disease is read from the stay.
  void PreSettleOne(const PreSettleStay& stay, const QString& mode);
  // The whole hospital's stays, each after the railway switch; a stay that
  // raises an error has its pre-settled figures cleared and the run goes on.
  void RunStays(const std::vector<PreSettleStay>& stays, const QString& mode);

  // The request of one stay (exposed for its exact lines): true when it was
  // written; the lines and the detail sum stay for the caller.
  bool WriteRequest(const PreSettleStay& stay);
  QStringList RequestLines;
  Money DetailSum;
  bool Rural = false;
  bool IsRailwayYB = false;

 private:
  void SaveOutcome(const PreSettleStay& stay, const QString& dbzCode, const QString& mode);
  Money ChargeTotal(qint64 stay);

  Database& db_;
  insurance::YBExchangeService& ex_;
  insurance::YBExchangeSettings& s_;
  insurance::YBExchangeValues& v_;
  const PreSettleParams& p_;
  const PreSettleHooks& h_;
  QString dbzCode_;
};

}  // namespace his::settlement
