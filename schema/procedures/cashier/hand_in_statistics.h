#pragma once
// The hand-ins of a period summed by accounting line, one column per cashier,
// as a batch of BM_GHKSTJ with its column map in BM_GHKSTJ_KSDY00. Three
// procedures make the one computation:
//
// SP_ZY_SFJKQR_TJ0000: in AS_KSRQ00, AS_KSSJ00 (start "YYYYMMDD",
// "HH:NN:SS"), AS_JSRQ00, AS_JSSJ00 (end), AS_SFY000 (a cashier's number,
// "0" for all), AS_YYID00 (a branch, "0" or absent for all); out AD_ID0000,
// AS_KSSJSJ ("YYYY-MM-DD HH:NN:SS 至 YYYY-MM-DD HH:NN:SS"), AS_YHMSG0,
// AS_SYSMSG.
//
// SP_ZY_SFYJK0_TJ0000: the same with AS_TJLB00 ("1": the hand-ins confirmed
// in the period, by JKQRRQ || JKQRSJ, instead of those made in it) and
// AS_SFYXZ0, the chosen cashiers: "-1" followed by ",id" for each ("-1"
// alone: every cashier); anything but numbers is refused.
//
// SP_ZY_JKKJXX_TJ0000: in AS_KSRQ00, AS_JSRQ00, AS_KSSJ00, AS_JSSJ00,
// AS_SFY000 (a cashier key ZWXM00 + "_" + XKH000, or "所有收费员"; a key
// nobody carries is refused), AS_YYID00, AS_TJFS00 ("1": only cashiers with
// an amount); out AD_ID0000, AS_YHMSG0, AS_SYSMSG. Each row's DYID00 is its
// line code as a number (35 the cash actually paid in); one more row,
// GHRQ00 '999999', holds each column's sum over the lines. With one cashier
// BEIZHU holds the receipt ranges behind the line.
//
// The hand-ins counted are the inpatient ones (MZBZ00 1) whose time lies in
// the period, bounds included, of the chosen cashiers and of the cashiers of
// the branch's departments when given. One column per cashier (GHKS01 ...,
// by cashier number; at most 79), its caption the cashier's name; one row
// per accounting line code of the sheet (BZ0000 '1'): GHRQ00 the line's
// name, DJH000 its code, GHKSnn the cashier's sum of it, XMHJ00 the row
// total, GHKS80 the row's order. Amounts exact to the cent. A malformed
// period is refused. The rows stay in the caller's transaction, which reads
// and removes them.
namespace his::schema::procedures {

void registerHandInStatistics();

}  // namespace his::schema::procedures
