#pragma once
// SP_ZY_CYBRFY and SP_ZY_CYBRFY_BABB00: the charges of the stays discharged
// in a period (AS_KSRQ00 AS_KSSJ00 … AS_JSRQ00 AS_JSSJ00, by the stay's
// discharge day and time; a cancelled stay never) into a batch of
// BM_YYSFTJ, a row per stay (BMBH00 the stay) and the total row (999999999,
// BZSM01 "人数: " and the stays). The lines are the charged income's
// (reports/income/income_lines.h), whenever charged.
//
// Narrowed by AS_DWLB00 "0" the stay's present ward, "1" its department,
// named by AS_KSMC00 ("所有病区", "所有科室" or blank: any), and by the stay's
// insurance category AS_BRLB00 ("-1" any).
//
// SFXMnn (1 to 50) by item: SP_ZY_CYBRFY with AS_XXLB00 "0" the invoice item
// of code nn; "1" the accounting items of the level AS_HSXMLB ("1" first,
// "2" second) in code order, the column map under the same batch in
// BM_GHKSTJ_KSDY00 (the last column gathering those past it);
// SP_ZY_CYBRFY_BABB00 the medical-record item (BM_BAXM00) of code nn. A line
// of an item that takes no column counts in XMHJ00 alone. YPHJ00 the drugs
// (the invoice item's drug class), SFXM97 the self-paid, SFXM98 the billed,
// SFXM99 the reduced amounts, SFXM100 the days of stay (the day rule; the
// total row their sum). Out AD_ID0000, AS_YHMSG0, AS_SYSMSG; the rows stay in
// the caller's transaction.
namespace his::schema::procedures {

void registerDischargedCharges();

}  // namespace his::schema::procedures
