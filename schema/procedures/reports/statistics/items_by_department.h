#pragma once
// SP_ZY_ZYKSXM_RBB000 (quantities) and SP_ZY_ZYKSSR_SRRBB0 (income): the
// charges of a period (as_KSRQ00 as_KSSJ00 … as_JSRQ00 as_JSSJ00, by charge
// time) crossed by chargeable item and department into a batch of
// BM_YYSFTJ. The lines are the charged income's
// (reports/income/income_lines.h).
//
// A row per chargeable item the lines touch (BMBH00 its SFXMID, YPHJ00 its
// catalogue price, XMHJ00 its whole), then the total row (BMBH00 999999999,
// BMMC00 "总 计"), there even when no line counts. The department of a line
// is its ordering one (as_TJLB00 "0") or its executing one ("1"); the
// departments the lines touch take the columns SFXM01 … SFXM400 in code
// order, the column map under the same batch in BM_GHKSTJ_KSDY00 (BH0000 the
// column's number as the field writes it, GHKSBH and GHKSMC the department);
// a line of a department past the 400th counts in XMHJ00 alone. The cells
// sum the lines' XMSL00 (quantities) or HJJE00 (income).
//
// Narrowed by as_KSMC00 (a department's name, the line's department of the
// chosen kind; "所有科室" or blank: any), as_YYID00 (the ordering
// department's branch; "0" any) and as_FPXMID (the item's invoice item; "0"
// any). Out ad_ID0000, as_YHMSG0, as_SYSMSG; the rows stay in the caller's
// transaction.
namespace his::schema::procedures {

void registerItemsByDepartment();

}  // namespace his::schema::procedures
