#pragma once
// SP_ZY_YJJYE0_RQ0000: the deposit balance of a period day by day, as a
// batch of BM_GHKSTJ (the deposit figures of reports/income/deposit_figures.h).
//
// In AS_KSRQ00, AS_KSSJ00, AS_JSRQ00, AS_JSSJ00 (the period), AS_YYID00 (the
// booked department's branch, "0" all), AS_BQMC00 (the patients whose
// latest stay lies in a ward whose name begins with it, "0" all); out
// AD_ID0000, AS_YHMSG0, AS_SYSMSG. A malformed period is refused.
//
// A row a day of the period, GHRQ00 the day ("YYYY-MM-DD"); the first day
// starts at the period's start, the last ends at its end:
//   GHKS09 opening    GHKS03 received    GHKS04 collected   GHKS05 refunded
//   GHKS06 taken back GHKS10 closing (the next day's opening)
//   GHKS01, GHKS02, GHKS07 the number of collections, refunds and take-backs
//   GHKS08 the day's movement (received less taken back)
// The rows stay in the caller's transaction.
namespace his::schema::procedures {

void registerDepositBalanceByDay();

}  // namespace his::schema::procedures
