#pragma once
// SP_ZY_RCYCS0_RBB000 (by ward) and SP_ZY_RCYCS0_RBB000_KS (by department):
// the admissions or discharges of each day of a period into a batch of
// BM_GHKSTJ, with its column map in BM_GHKSTJ_KSDY00 under the same number.
//
//   AS_KSRQ00, AS_JSRQ00  the period's first and last day ("YYYYMMDD");
//   AS_BQMC00 / AS_KSMC00 a ward's or department's name, "0" every one;
//   AS_RCYLB0             "0" admissions (the stay's admission day, in its
//                         admitting ward or department), "1" discharges
//                         (the discharge day, in the ward or department it
//                         left from);
//   AS_BRLB00             "0" every stay, "1" the insured (fee category 3),
//                         "2" the others.
// A cancelled stay (state '9') counts nowhere. The columns: every ward in
// use (kind '9', not stopped) by its order, or every department a ward
// belongs to (BM_BQKS00) by its order, GHKS01 on; the map's BH0000 the
// column's two digits, GHKSBH the ward's or department's number, GHKSMC its
// name. A row for every day of the period (GHRQ00 "YYYY-MM-DD"), the day's
// count under each column and XMHJ00 its total; a last row "合计" the sum
// of the days. Out AD_ID0000, AS_YHMSG0, AS_SYSMSG; the rows stay in the
// caller's transaction.
namespace his::schema::procedures {

void registerAdmissionCounts();

}  // namespace his::schema::procedures
