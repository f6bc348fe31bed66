/*
 * Builds the replay's day as one flat list of operations and works out when each falls due.
 * GenerateDay draws from a single generator seeded by the options and appends stage after stage,
 * later stages referring to earlier ones by stay number or by position in the list. The timing
 * functions draw nothing: they split a compressed day by the stages' minutes and spread a
 * workstation's operations over its stage. AloneOptions and AloneDayMs shrink the day and its
 * clock for a single workstation.
 */
#include "tools/replay_plan.h"

#include <QRandomGenerator>
#include <algorithm>

namespace his::replay {

QString StageName(Stage s) {
  switch (s) {
    case Stage::Admissions: return QStringLiteral("admissions");
    case Stage::Deposits: return QStringLiteral("deposits");
    case Stage::Charges: return QStringLiteral("charges");
    case Stage::Corrections: return QStringLiteral("corrections");
    case Stage::Settlements: return QStringLiteral("settlements");
    case Stage::Bills: return QStringLiteral("daily bills");
    case Stage::HandIns: return QStringLiteral("hand-ins");
  }
  return {};
}

QString OpKindName(OpKind k) {
  switch (k) {
    case OpKind::Admission: return QStringLiteral("admission");
    case OpKind::Deposit: return QStringLiteral("deposit");
    case OpKind::Charge: return QStringLiteral("charge");
    case OpKind::Refund: return QStringLiteral("deposit refund");
    case OpKind::Void: return QStringLiteral("deposit void");
    case OpKind::Interim: return QStringLiteral("interim settlement");
    case OpKind::Discharge: return QStringLiteral("discharge settlement");
    case OpKind::Cancel: return QStringLiteral("settlement cancel");
    case OpKind::Resettle: return QStringLiteral("re-settlement");
    case OpKind::Bills: return QStringLiteral("daily bills");
    case OpKind::HandIn: return QStringLiteral("hand-in");
  }
  return {};
}

namespace {

// Minutes of the nine-hour shift each stage has, in the stages' order.
int StageMinutes(Stage s) {
  switch (s) {
    case Stage::Admissions: return 90;
    case Stage::Deposits: return 90;
    case Stage::Charges: return 180;
    case Stage::Corrections: return 30;
    case Stage::Settlements: return 90;
    case Stage::Bills: return 30;
    case Stage::HandIns: return 30;
  }
  return 0;
}

// The sum of StageMinutes over all stages (90 + 90 + 180 + 30 + 90 + 30 + 30); change both
// together, or the windows no longer fill the day exactly.
constexpr int kShiftMinutes = 540;

}  // namespace

qint64 StageWindowMs(Stage stage, qint64 dayMs) { return dayMs * StageMinutes(stage) / kShiftMinutes; }

// Adds up the minutes of the stages before this one in kStages: charges come after 90 + 90
// minutes, so a day of 540000 ms starts them at 180000.
qint64 StageStartMs(Stage stage, qint64 dayMs) {
  int before = 0;
  for (Stage s : kStages) {
    if (s == stage) break;
    before += StageMinutes(s);
  }
  return dayMs * before / kShiftMinutes;
}

qint64 DueOffsetMs(qint64 windowMs, int k, int n, int workstation, int workstations) {
  if (n <= 0 || workstations <= 0) return 0;
  // The half keeps each workstation in the middle of its share of the slot. With a window of 1000
  // ms, two operations each and two workstations, the first is due at 125 and 625, the second at
  // 375 and 875.
  const double place = (double(workstation) + 0.5) / double(workstations);
  return qint64(double(windowMs) * (double(k) + place) / double(n));
}

namespace {
// The one workstation's day is this share of the day.
constexpr int kAloneShare = 20;
}  // namespace

DayOptions AloneOptions(const DayOptions& d) {
  DayOptions a = d;
  // Inpatient numbers carry the seed modulo 1000, so a shift of 500 gives this day numbers other
  // than the full day's.
  a.seed = d.seed + 500;
  a.workstations = 1;
  a.admissions = std::max(4, d.admissions / kAloneShare);
  a.deposits = std::max(4, d.deposits / kAloneShare);
  a.chargeDocuments = std::max(8, d.chargeDocuments / kAloneShare);
  a.settlements = std::max(3, d.settlements / kAloneShare);
  a.corrections = std::max(2, d.corrections / kAloneShare);
  a.cancels = std::max(1, d.cancels / kAloneShare);
  return a;
}

qint64 AloneDayMs(const DayOptions& day, qint64 dayMs) {
  // With 16 workstations and 20000 charges, each desk has 1250 in its window; alone, one desk has
  // 1000 in 16/20 of that window, which is the same spacing.
  return dayMs * std::max(1, day.workstations) / kAloneShare;
}

QString DayInpatientNo(quint32 seed, int stay) {
  // Seed 1 and stay 7 give R00100007. Seeds that differ by a multiple of 1000 give the same
  // numbers.
  return QStringLiteral("R%1%2").arg(seed % 1000, 3, 10, QLatin1Char('0')).arg(stay, 5, 10, QLatin1Char('0'));
}

QString DayRecordNo(quint32 seed, int stay) { return QStringLiteral("B") + DayInpatientNo(seed, stay).mid(1); }

// With insuredEvery 3, stays 2, 5, 8 and so on are insured; the test for zero comes first because
// it guards the remainder.
bool InsuredStay(const DayOptions& o, int stay) { return o.insuredEvery > 0 && stay % o.insuredEvery == o.insuredEvery - 1; }

std::vector<Op> GenerateDay(const DayOptions& o) {
  // Every draw shifts the ones after it, so adding, dropping or reordering one changes the rest of
  // the day for the same seed.
  QRandomGenerator rng(o.seed);
  const int n = std::max(1, o.workstations);
  const int stays = std::max(1, o.admissions);
  std::vector<Op> day;
  // Whole hundreds, as deposits are mostly taken.
  const auto hundreds = [&](int low, int high) { return Money::fromCents(qint64(rng.bounded(low, high + 1)) * 10000); };

  for (int s = 0; s < stays; ++s) {
    Op a;
    a.stage = Stage::Admissions;
    a.kind = OpKind::Admission;
    a.workstation = s % n;
    a.stay = s;
    a.amount = hundreds(5, 30);
    day.push_back(a);
  }
  std::vector<int> depositsAt;  // the day's index of each further deposit
  for (int i = 0; i < o.deposits; ++i) {
    Op d;
    d.stage = Stage::Deposits;
    d.kind = OpKind::Deposit;
    d.workstation = int(rng.bounded(n));
    d.stay = int(rng.bounded(stays));
    d.amount = hundreds(1, 20);
    d.card = rng.bounded(5) == 0;
    depositsAt.push_back(int(day.size()));
    day.push_back(d);
  }
  for (int i = 0; i < o.chargeDocuments; ++i) {
    Op c;
    c.stage = Stage::Charges;
    c.kind = OpKind::Charge;
    c.workstation = int(rng.bounded(n));
    c.stay = int(rng.bounded(stays));
    c.items = std::max(1, o.linesPerDocument);
    c.pick = rng.generate();
    c.days = int(rng.bounded(1, 4));
    // The wards charge the patients already in hospital as much as the day's.
    c.existing = rng.bounded(2) == 0;
    day.push_back(c);
  }
  // Corrections: distinct deposits, each by the desk that took it.
  std::vector<int> pool = depositsAt;
  for (int i = 0; i < o.corrections && !pool.empty(); ++i) {
    const int at = int(rng.bounded(int(pool.size())));
    const int deposit = pool[at];
    // Taking the deposit out of the pool keeps it from being both refunded and voided; the loop
    // ends early when the deposits run out.
    pool.erase(pool.begin() + at);
    Op r;
    r.stage = Stage::Corrections;
    r.kind = i % 2 == 0 ? OpKind::Refund : OpKind::Void;
    r.workstation = day[deposit].workstation;
    r.stay = day[deposit].stay;
    r.deposit = deposit;
    r.amount = day[deposit].amount;
    r.card = day[deposit].card;
    day.push_back(r);
  }
  // Settlements: distinct stays, a third of them interim.
  std::vector<int> order(stays);
  for (int s = 0; s < stays; ++s) order[s] = s;
  // A shuffle from the end down, so that taking the first entries of the order picks random stays
  // without repeats.
  for (int s = stays - 1; s > 0; --s) std::swap(order[s], order[int(rng.bounded(s + 1))]);
  int cancelled = 0;
  for (int i = 0; i < std::min(o.settlements, stays); ++i) {
    Op t;
    t.stage = Stage::Settlements;
    t.kind = i % 3 == 2 ? OpKind::Interim : OpKind::Discharge;
    t.workstation = int(rng.bounded(n));
    t.stay = order[i];
    day.push_back(t);
    // A cancel follows its interim settlement on the same desk (a
    // self-paying stay's: the insurer's would have to take its settlement
    // back first).
    if (t.kind == OpKind::Interim && !InsuredStay(o, t.stay) && cancelled < o.cancels) {
      // The copy keeps the stay and the desk, and being appended directly behind the interim
      // settlement keeps the three in order. Cancels 0, 2, 4 and so on are settled again.
      Op x = t;
      x.kind = OpKind::Cancel;
      day.push_back(x);
      if (cancelled % 2 == 0) {
        x.kind = OpKind::Resettle;
        day.push_back(x);
      }
      ++cancelled;
    }
  }
  // Each ward's bills of the day, printed by one desk.
  for (int w = 0; w < int(std::size(kDayWards)); ++w) {
    Op b;
    b.stage = Stage::Bills;
    b.kind = OpKind::Bills;
    b.workstation = w % n;
    b.ward = w;
    day.push_back(b);
  }
  for (int w = 0; w < n; ++w) {
    Op h;
    h.stage = Stage::HandIns;
    h.kind = OpKind::HandIn;
    h.workstation = w;
    day.push_back(h);
  }
  return day;
}

}  // namespace his::replay
