#pragma once
// How far an insured stay's charges run outside the insurance, up to a
// moment: for each stay in the ward of fee category 3 with charge documents
// dated up to it, the charges booked (FYZJE0, the documents' totals), the
// drug charges (YPZJE0, the lines of a drug invoice item), the self-paid
// parts of the drug lines (YPZFJE) and of the others (FYZFJE), each the
// lines' ZFJE00, and the stay's insurance centre (YBZXMC, its category's
// name); with what the insurance carries and the five shares beside them.
#include <QString>

#include "core/db/database.h"
#include "core/db/money.h"
#include "core/widgets/grid_model.h"

namespace his::statistics {

// The insured patients asked for: every one, those of an ordinary scheme
// (their category's centre YBZXLB not '@') or those of the rural
// cooperative scheme ('@'). A stay whose category is missing from IC_YBBRLB
// counts only under All.
enum class InsuredScheme { All, Ordinary, Rural };

struct InsuredShareQuery {
  QString endDay;          // "YYYYMMDD": documents dated up to it
  QString endTime;         // "HH:NN:SS": and on that day up to this time
  qint64 ward = 0;         // the stay's present ward; 0 every ward
  QString category;        // the stay's YBLB00; empty or "-1" every one
  InsuredScheme scheme = InsuredScheme::All;
  QString stayNumber;      // the stay's ZYH000; empty or "0" every stay
};

// The stay S is in the ward: its state begins with '2' (the range lets the
// state's index find the few stays in hospital among a year's).
QString InWardCondition();

// The charges of the stay S as the account views count them (VW_ZY_BRFYHJ:
// FYZJE0 all its documents, WJSJE0 those no settlement took), as a subquery
// of that one stay: the view sums every stay of the year, a window reads a
// few hundred.
QString StayChargedSql();
QString StayUnsettledSql();

// A share as the lists show it: the quotient rounded half away from zero to
// four decimals, as a percentage with two ("45.45%"); a zero divisor counts
// as 1.
QString SharePercent(const Money& part, const Money& whole);

// One row a stay (no order): ZYH000, BQMC00, XM0000, YBZXMC (its first 50
// characters), FYZJE0, ZFJE00 (FYZFJE + YPZFJE), YPZFJE, YPZJE0, FYZFJE,
// FYYBJE (FYZJE0 - FYZFJE - YPZJE0), YPYBJE (YPZJE0 - YPZFJE) and the
// shares ZFBL00 (self-paid of all), YPZFBL (self-paid of the drugs), YBBL00
// (insured of all), YPYBBL (insured of the drugs), YPFYBL (drugs of all).
// Reads in the caller's transaction.
GridRowSet InsuredChargeShares(Database& db, const InsuredShareQuery& query);

}  // namespace his::statistics
