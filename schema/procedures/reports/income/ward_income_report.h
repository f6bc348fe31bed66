#pragma once
// SP_ZY_ZYBQSR_RBB000 and SP_ZY_ZYHSSR_RBB000: the inpatient income of a
// period, one row a ward (or a ward and ordering department), as a batch of
// BM_YYSFTJ; the first by invoice items, the second by first- or
// second-level accounting items with a column map.
//
// In as_CKBQKS ("Y": a row per ward and ordering department, SFXM99 the
// department), as_KSRQ00, as_KSSJ00, as_JSRQ00, as_JSSJ00 (the period,
// "YYYYMMDD", "HH:NN:SS"), as_KSMC00 (a ward's name, "所有病区" every ward),
// as_SFYB00 ("0" all, "1" insured stays, "2" the others), as_SFZY00 ("0" all,
// "1" in hospital, "2" discharged), as_SFJZSJ ("Y" by charge time; "N" by
// stay: the stays in hospital at the period's start and what they were
// charged up to it; the end is not used), as_jzlb00 (the amount: "0" HJJE00,
// "1" ZFJE00, "2" JZJE00, "3" GFJE00), [as_tjlb00 "1" first-level, "2"
// second-level items], as_YYID00 (the ordering department's branch, "0" all).
// Out ad_ID0000 (the batch), [ad_ID0001 (the column map's batch)],
// as_YHMSG0, as_SYSMSG. A malformed period or an unknown ward is refused.
//
// The lines and their ward are those of reports/income/income_lines.h
// (the ward that ordered a line, else the stay's). Each row:
//   BMBH00   the ward; the total row's number 999999 has no department row
//   SFXM99   the ordering department (as_CKBQKS "Y")
//   SFXM01…SFXM30, SFXM80   (invoice run) the amount of the invoice item of
//            that code; an item of another code counts in XMHJ00 only
//   SFXM01…SFXM98   (accounting run) the amount of the n-th item of the
//            column map, which lists the items the lines touch in code order
//   XMHJ00   the row's whole amount
//   YPHJ00, SFXM111   the drugs' amount: lines whose invoice item is of a
//            drug class (BM_FPXM00.TJLB00 'XY', 'ZCY', 'CY')
//   SFXM66, SFXM101   admissions: the stays whose lines the row counts
//   SFXM77, SFXM102   bed-days: for each such stay, the days from its
//            admission (or the period's first day, if later) to its discharge
//            (or the period's last day, if earlier or still in hospital),
//            one at least
// The total row sums the ward rows; a stay counted in two wards counts once
// in it. The rows stay in the caller's transaction.
namespace his::schema::procedures {

void registerWardIncomeReports();

}  // namespace his::schema::procedures
