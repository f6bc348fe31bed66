#pragma once
// SP_ZY_SFJKQR_TJ0000: the hand-in statistics, accounting lines per cashier.
//
// In AS_KSRQ00, AS_KSSJ00 (start "YYYYMMDD", "HH:NN:SS"), AS_JSRQ00,
// AS_JSSJ00 (end), AS_SFY000 (a cashier's number, "0" for all), AS_YYID00
// (a branch hospital, "0" or absent for all); out AD_ID0000 (the batch),
// AS_KSSJSJ ("YYYY-MM-DD HH:NN:SS 至 YYYY-MM-DD HH:NN:SS"), AS_YHMSG0,
// AS_SYSMSG. A malformed window is refused.
//
// The hand-ins counted are the inpatient ones (MZBZ00 1) whose JKRQ00 ||
// JKSJ00 lies in the window, bounds included, of the cashier and of the
// cashiers of the branch's departments when given. One column per cashier
// (GHKS01 ..., by cashier number; at most 79), its caption the cashier's name
// in BM_GHKSTJ_KSDY00; one row per accounting line code of the sheet
// (BZ0000 '1'): GHRQ00 the line's name, DJH000 its code, GHKSnn the
// cashier's sum of it, XMHJ00 the row total, GHKS80 the row's order (the
// lines' own order). The rows stay in the caller's transaction, which reads
// and removes them.
namespace his::schema::procedures {

void registerHandInStatistics();

}  // namespace his::schema::procedures
