#pragma once
// The rules of the exchange wait window, apart from the window: the table of
// its timers (one per exchange operation: caption, message prefix, checks,
// whether F5 may end it), what one tick decides, and the supervisor's end of a
// hanging wait (verification, the right Action_ZY_YBJKJHZZ, the record in
// ZY_QXYBFS).

#include <QString>
#include <optional>

#include "core/db/database.h"
#include "insurance/yb_exchange.h"

namespace his::insurance {

// How a timer judges a reply that is ready.
enum class YBTimerCheck {
  Plain,          // success "TRUE" or the failure dialog
  Charge,         // Timer_ZYSF: also an empty error
  Registration,   // Timer_RYDJ, Timer_gsrydj: also valid0 "TRUE"
  AdmissionSwipe, // Timer_ZYSK: valid0 and the card state
  InjurySwipe,    // Timer_gsrydjsk: valid0
  DailyBill,      // Timer_ZYRQDFS: always OK, YBFailText
  Newborn,        // TimerComn: the operation by code; failed reversals pass
  Swipe,          // Timer_SFSK: the caller's swipe operation, plain check
  BloodFee,       // TimerXFBX: the blood service's reply file; never fails
  PreSettle,      // Timer_ZYSFYJS: always OK, YBFailText of the stay
};

struct YBTimer {
  QString name;       // "Timer_ZYSK"
  QString operation;  // the operation waited for ("" for Timer_SFSK, TimerComn)
  QString caption;
  QString prefix;
  YBTimerCheck check = YBTimerCheck::Plain;
  // Registration and swipe checks: the texts of a refusal.
  QString refusedCaption;
  QString refusedPrefix;
  QString refusedDetailPrefix;
  QString failedDetailPrefix;
};

const YBTimer* FindYBTimer(const QString& name);

// The name F5 gives the wait: the operation for the named timers, 住院收费_刷卡
// for Timer_SFSK, the timer's own name for the rest.
QString YBWaitName(const YBTimer& timer);
// Whether F5 may end the wait (never for a settlement charge or a swipe).
bool SupervisorMayEnd(const YBTimer& timer);

// What a tick found once the reply was read.
struct YBTickOutcome {
  bool ready = false;     // false: tick again later
  bool ok = false;        // close with OK (else Cancel)
  bool showError = false;
  QString caption, message, detail;
};

// The judgement of a read reply (the values are those ReadYBReplyFile left).
// isValidCardState answers the card-state test of an admission swipe.
YBTickOutcome JudgeYBReply(const YBTimer& timer, YBExchangeValues& values, const YBWaitOptions& options,
                           bool cardStateValid);
// The operation a timer reads (the swipe or newborn operation where it depends on the options).
QString YBTimerOperation(const YBTimer& timer, const YBWaitOptions& options);

// ---- the supervisor's end of a wait ----

// The dialog "用户验证": the employee number of the badge whose stored
// password digest matches; nullopt with the edit to focus otherwise.
enum class SupervisorCheck { Verified, UnknownUser, WrongPassword };
struct SupervisorVerification {
  SupervisorCheck result = SupervisorCheck::UnknownUser;
  int employeeNo = 0;
};
SupervisorVerification VerifySupervisor(Database& db, const QString& badge, const QString& password);
// Whether the user holds Action_ZY_YBJKJHZZ in the system.
bool HasYBWaitEndRight(Database& db, const QString& systemCode, int user);
// Writes the ZY_QXYBFS row with the server's date and time and commits it on
// `own` (a connection of its own, never the caller's). Throws DbError.
void RecordSupervisorEnd(Database& own, const QString& cardNo, const QString& operation, int operatorId,
                         int supervisor);

// The deposit total and names SetStay shows for a stay.
struct SplashStay {
  QString wardName, bed, patientName;
  Money depositTotal;
};
SplashStay LoadSplashStay(Database& db, qint64 stayId);

// The pre-settlement's outcome as its run-log line (into YBFailText); the
// error to record for the stay when it failed (empty on success). A reply
// without bcbxf0 fails, naming the key.
QString JudgeYBPreSettleReply(YBExchangeValues& v, const QString& inpatientNo, const SplashStay& stay);
// The failure line of a pre-settlement.
QString PreSettleFailureText(const QString& inpatientNo, const QString& error);

}  // namespace his::insurance
