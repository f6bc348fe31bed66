#pragma once
// The admission's two outside peers as the desks wire them:
// - the first deposit, posted by the deposit desk's posting (SP_ZY_BRZHXX,
//   its receipt drawn from the cashier's stock) inside the admission's open
//   transaction, never committed there;
// - the insured stay's registration with the insurance client program
//   ("住院登记_住院登记", work-injury stays "工伤住院登记") and its
//   cancellation ("住院登记_取消住院登记" / "工伤住院登记_取消"), through the
//   exchange files.
//
//   AdmissionPeers peers = MakeAdmissionPeers(HisDb());
//   ExecBRSYDEAndRYDJ(HisDb(), patient, admission, op, settings, peers);
#include <functional>

#include "core/db/database.h"
#include "insurance/yb_exchange_service.h"
#include "patients/admission_service.h"

namespace his::patients {

// Asked between two looks at the exchange folder (every 100 ms) while the
// reply is awaited; false gives the wait up (the outcome is a cancelled wait).
using ExchangeWaitHook = std::function<bool()>;

// yb == nullptr: the session's exchange - its folders and parameters, the
// program-wide reply set, its questions and the modal wait window (db must be
// the session's connection); a notice or a failure of the registration, which
// runs inside the admission's open work, is the failure's text for the desk
// to show after the rollback. yb given: those settings, a reply set of the
// peers' own, every question answered No, notices kept as the failure's text,
// and a wait that polls the folder until a reply comes or keepWaiting says no.
// The peers keep what they need; the settings may go after the call.
AdmissionPeers MakeAdmissionPeers(Database& db, const insurance::YBExchangeSettings* yb = nullptr,
                                  ExchangeWaitHook keepWaiting = {});

// One more exchange operation of a stay's desk, through the same exchange:
// the request written with the reply set's values the caller fills, the
// reply awaited (bounded while the caller's work is open). `interfaceKind`
// is the section prefix ("sy") for this operation only; `kind` "3" the third
// folder.
struct StayExchange {
  QString operation, timer, kind, ruralFlag, interfaceKind;
  qint64 stayId = 0;
  std::function<void(insurance::YBExchangeValues&)> fill;
  std::function<void(const insurance::YBExchangeValues&)> take;  // the reply, once confirmed
};
struct StayExchangeEnd {
  enum Kind { Confirmed, NotWritten, Failed, Abandoned } kind = Abandoned;
  QString message;  // what went wrong, for the desk to show after its rollback
  bool confirmed() const { return kind == Confirmed; }
};
using StayExchanger = std::function<StayExchangeEnd(const StayExchange&)>;
// The exchanger of the peers made by MakeAdmissionPeers with the same arguments.
StayExchanger MakeStayExchanger(Database& db, const insurance::YBExchangeSettings* yb = nullptr,
                                ExchangeWaitHook keepWaiting = {});

// The railway patient's exchange folder (when the hospital has railway
// insurance) for one exchange of a stay's desk: the workstation's folder and
// flag come back when the guard goes.
class RailwayFolderForOneExchange {
 public:
  RailwayFolderForOneExchange(Database& db, qint64 patientId);
  ~RailwayFolderForOneExchange();
  RailwayFolderForOneExchange(const RailwayFolderForOneExchange&) = delete;
  RailwayFolderForOneExchange& operator=(const RailwayFolderForOneExchange&) = delete;

 private:
  QString dir_;
  bool railway_;
};

}  // namespace his::patients
