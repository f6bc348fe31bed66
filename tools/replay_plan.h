#pragma once
// A hospital's day for the replay, generated from a seed: the operations of
// every desk in the order a day runs them (admissions with their first
// deposits in the morning, further deposits and the charges through the day,
// the corrections of deposits taken in error, the interim and discharge
// settlements (some interim ones cancelled and done again), every ward's
// daily bills, each cashier's hand-in at the
// shift's end), each given to one
// of the day's workstations. The same options give the same day on every
// engine and in every process, so a workstation process finds its share by
// generating the day again.
#include <QString>
#include <vector>

#include "core/db/money.h"

namespace his::replay {

// The day's stages; every workstation finishes one before any starts the next.
enum class Stage { Admissions, Deposits, Charges, Corrections, Settlements, Bills, HandIns };
inline constexpr Stage kStages[] = {Stage::Admissions,  Stage::Deposits, Stage::Charges, Stage::Corrections,
                                    Stage::Settlements, Stage::Bills,    Stage::HandIns};
QString StageName(Stage s);

enum class OpKind { Admission, Deposit, Charge, Refund, Void, Interim, Discharge, Cancel, Resettle, Bills, HandIn };
inline constexpr OpKind kOpKinds[] = {OpKind::Admission, OpKind::Deposit,  OpKind::Charge,   OpKind::Refund,
                                      OpKind::Void,      OpKind::Interim,  OpKind::Discharge, OpKind::Cancel,
                                      OpKind::Resettle,  OpKind::Bills,    OpKind::HandIn};

// The wards whose daily bills the day prints: the demo's two and the
// replay's own.
inline const char* const kDayWards[] = {"内科病区", "外科病区", "回放病区"};
QString OpKindName(OpKind k);

struct DayOptions {
  quint32 seed = 1;
  int workstations = 16;
  // A day of the scale-1 demo hospital's size.
  int admissions = 300;
  int deposits = 2000;
  int chargeDocuments = 20000;
  int linesPerDocument = 10;
  int settlements = 300;  // interim and discharge; at most one per stay
  int corrections = 60;   // refunds and voids of the day's deposits
  // Interim settlements cancelled by the desk that made them, every other
  // one settled again at once.
  int cancels = 40;
  // One admission in this many is an insured patient's (0: none), admitted,
  // charged and settled with the insurer through the workstation's
  // insurance client.
  int insuredEvery = 3;
};

// Whether the day's admission `stay` is an insured patient's.
bool InsuredStay(const DayOptions& options, int stay);

struct Op {
  Stage stage = Stage::Admissions;
  OpKind kind = OpKind::Admission;
  int workstation = 0;  // 0 .. workstations - 1
  int stay = -1;        // the day's admission it works on (its index)
  Money amount;         // a deposit's (the admission's first one too)
  bool card = false;    // a deposit paid by bank card: no cash crosses the desk
  int deposit = -1;     // a correction: the index (in the day) of the deposit it takes back
  int items = 0;        // a charge: its number of lines
  quint32 pick = 0;     // a charge: where its lines start in the item list
  bool existing = false;  // a charge on one of the demo's own stays in hospital (pick chooses it)
  int days = 1;         // a charge: the quantity of each line
  int ward = -1;        // daily bills: the ward (its index in kDayWards)
};

std::vector<Op> GenerateDay(const DayOptions& options);

// The day on its own clock: a cashier's shift of nine hours in which each
// stage has its hours, one after another in the stages' order (admissions
// and deposits in the morning, charges through the middle of the day, the
// settlements, then the daily bills and the hand-ins at the shift's end).
// `dayMs` is the whole day compressed; the stage's share of it in ms, and
// where the stage starts on that clock.
qint64 StageWindowMs(Stage stage, qint64 dayMs);
qint64 StageStartMs(Stage stage, qint64 dayMs);

// When a workstation's operation is due, in ms after its stage started: its
// `n` operations of the stage share the window in equal slots, the `k`-th
// (from 0) at the workstation's place in its slot, so that the workstations
// take turns through the window instead of starting together.
qint64 DueOffsetMs(qint64 windowMs, int k, int n, int workstation, int workstations);

// The day of one workstation the single-workstation figures come from: a
// twentieth of `day` (at least a few of each operation), on its first
// workstation, its own stays (numbered by a seed of its own).
DayOptions AloneOptions(const DayOptions& day);

// The one workstation's day of AloneOptions(day) on its own clock, so that
// its operations come with the pauses a workstation of `day` on the clock
// `dayMs` has between its operations of a stage: the day's stages in the
// one workstation's `dayMs * workstations / 20`. On this machine an
// operation after a pause is slower than the same one straight after
// another, with one workstation as with many; the figure to set an action
// under load beside is the same action alone at the same pace.
qint64 AloneDayMs(const DayOptions& day, qint64 dayMs);

// The inpatient and record numbers of the day's admission `stay` (unique to
// the seed, so two replays on one demo keep apart).
QString DayInpatientNo(quint32 seed, int stay);
QString DayRecordNo(quint32 seed, int stay);

}  // namespace his::replay
