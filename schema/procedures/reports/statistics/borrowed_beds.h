#pragma once
// SP_ZY_JCFYTJBB: the charges of the inpatients on a borrowed bed, by
// accounting item, into a batch of BM_YYSFTJ. A stay lies on a borrowed bed
// when its present ward serves departments (BM_BQKS00) but not the stay's
// present one. Its lines are the charged income's (reports/income/
// income_lines.h) of the period AS_KSRQ00 AS_KSSJ00 … AS_JSRQ00 AS_JSSJ00,
// by charge time (AS_TJLB00 "0") or by the settlement that took them ("1");
// narrowed by the stay's department AS_KSBH00 and the ordering doctor's
// group ad_YSZID0 (each -1 any).
//
// The items of the level AS_HSLB00 ("1" first, "2" second) take the columns
// SFXM01 … SFXM80 in code order (past them the last gathers the rest), the
// column map under the same batch in BM_GHKSTJ_KSDY00 (GHKSBH the column's
// number, GHKSMC the item's code); XMHJ00 the whole.
// AD_CXFS00 "0": a row per stay (BZSM01 the inpatient number, BZSM02 its
// department, BZSM03 the department the ward serves); "1": a row per
// department and ward (BZSM01 the department, BZSM02 the ward, BZSM03 the
// stays as text). Then the row "合计" (BMBH00 999999999, BZSM03 the stays
// in the summary), their sum; none when no stay was charged. YSZID0 the
// doctor group asked (0 for all), 999999999 on the total row, which so sorts
// last. Out AD_ID0000, AD_YHMSG0, AD_SYSMSG; the rows stay in the caller's
// transaction.
namespace his::schema::procedures {

void registerBorrowedBeds();

}  // namespace his::schema::procedures
