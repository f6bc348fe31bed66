#pragma once
// The deposit figures, written once for every deposit report (the windows'
// composed selects and the report procedures alike), so that two reports
// over the same payments show the same balances.
//
// A payment row is a row of ZY_BRJFB0 (alias P) with its receipt ZY_PJSYQK
// (R), its cashier BM_YGBM00 (Y) and the department it is booked to
// BM_BMBM00 (K): its CZYKS0, or its cashier's department when that is 0; the
// booked department's YYID00 is its branch. A refund is a row of a negative
// amount.
//   counted deposit    a receipt of kind 4 or 8 whose serial does not begin
//                      with "-", not voided (JZDH00 other than 1); dated by
//                      the payment's JFRQ00 || JFSJ00
//   taken back         a receipt of kind 4 or 8 whose payment a settlement
//                      took (JZDH00 above 2), printed or not;
//                      dated by the receipt's take-back HSRQ00 || HSSJ00,
//                      which the settlement stamps and its cancel clears
//   void               JZDH00 1, counted nowhere
// For a period of two instants ("YYYYMMDDHH:NN:SS", both included):
//   opening   counted deposits before the start less those taken back before it
//   received  counted deposits within the period (its positive and its
//             negative amounts apart: collected and refunded)
//   taken     taken back within the period
//   closing   counted deposits up to the end less those taken back up to it,
//             so that closing = opening + received - taken, exactly
// Every value a caller gives reaches SQL as a bind.
#include <QDate>
#include <QString>
#include <QTime>

#include "core/db/database.h"

namespace his::income {

// An instant of a period as the figures compare it: "YYYYMMDDHH:NN:SS".
QString DepositInstant(const QDate& day, const QTime& time);

// " from ZY_BRJFB0 P join ZY_PJSYQK R … left join BM_BMBM00 K …"; without
// the cashier and the booked department where nothing asks for them.
QString DepositRows(bool booked = true);
QString CountedDeposit();    // a condition on P and R
QString TakenBackDeposit();  // a condition on P and R
QString PaidAt();            // "P.JFRQ00 || P.JFSJ00"
QString TakenBackAt();       // "R.HSRQ00 || R.HSSJ00"
// A branch other than "0" or empty: the booked department's, bound trimmed;
// empty text for every branch.
QString BookedBranch(const QString& branch, Binds& binds, const QString& prefix);

// The six figures as sum expressions over DepositRows(), their bounds bound
// under names that begin with `prefix`.
struct DepositSums {
  QString opening, received, collected, refunded, takenBack, closing;
};
DepositSums DepositFigureSums(const QString& from, const QString& to, Binds& binds, const QString& prefix);

}  // namespace his::income
