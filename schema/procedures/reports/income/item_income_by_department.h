#pragma once
// SP_ZY_TDXMTJ_JSBB00 (rows by ordering department, optionally split into
// the ordering doctors' groups) and SP_ZY_TDXMTJ_JSBB01 (rows by executing
// department): the income of one item, or of all, by department and ward,
// as a batch of BM_GHKSTJ with its column map in BM_GHKSTJ_KSDY00 (the same
// batch number).
//
// In AS_KSRQ00, AS_KSSJ00, AS_JSRQ00, AS_JSSJ00 (the period), AS_JSJZ00 ("0"
// the lines of the settlements of the period, a cancelled one on its day
// and back on its cancel's; "1" the lines charged in it), AS_BH0000 (the
// item's code at the level, "00" every item), AS_TJLB00 ("01" invoice items,
// "02" first-level, "03" second-level accounting items), AS_YYID00 (the
// branch of the line's ordering department, "0" all), and for JSBB00
// AS_YSZBZ0 ("1" the doctor groups); out AD_ID0000, AS_YHMSG0, AS_SYSMSG.
// A malformed period is refused.
//
// Columns: the wards in use (BMXZ00 '9', FLAG00 '1') in code order take
// GHKS01 to GHKS98, the map's rows (BH0000 the two digits, GHKSBH the ward's
// number, GHKSMC its name) saying which; a line of no such ward counts in
// GHKS99 (其他). The line's amount is its whole HJJE00; its ward the one
// that ordered it, else the stay's.
// Rows: DYID00 1 the total; each department its own (DYID00 its number,
// GHKS199 1) and, with the groups, a row per group of its lines' ordering
// doctors (GHKS199 2, GHKS200 the group's YSZID0, null for doctors of no
// group); DYID00 0 the lines of no department. XMHJ00 the row's total;
// GHRQ00 orders a department's rows: its own first, then its groups by
// their display order. The rows stay in the caller's transaction.
namespace his::schema::procedures {

void registerItemIncomeReports();

}  // namespace his::schema::procedures
