#pragma once
// The department settlement income by item, as cross-tab batches of
// BM_YYSFTJ (BMBH00 the row's key, 999999999 the total row, XMHJ00 the
// row's total, SFXM01 to SFXM97 the items the run's column map gives them,
// AD_ID0001 the map's batch in BM_GHKSTJ_KSDY00: GHKSBH the column's number,
// GHKSMC the item's code, "*" the items past the last column):
//
// SP_ZY_KSHSXMSR   rows by ordering department (as_KDZX00 0), executing
//     department (1), the ordering doctor's department (2) or doctor group
//     (3, 0 the doctors of none); AS_FYFSLB the amount ("0" whole, "1"
//     self-paid, "2" billed, "3" reduced); as_HSBH00 a first-level
//     accounting item's code, the lines under it only ("00" all); as_TJFS00
//     "1" the ordinary stays, "2" the temporary ones (admitted as "临时",
//     RYLB00), "0" both. YPHJ00 the arrears: the amount of the lines of
//     settlements that left the patient owing. SFXM98 the sanitary
//     materials (lines of an invoice item of class CL), of which the item
//     columns hold them too.
// SP_ZY_KSHSXMSR_TS  rows by ordering ward (BZSM01 its name, SFXM400 0) or,
//     as_YSZBZ0 "1", by the ordering doctors' group (BZSM01 its name or
//     "其他", SFXM400 its display order); as_YYID00 the ordering
//     department's branch ("0" all); the whole amount; YPHJ00 the arrears.
// SP_ZY_BQKSHSXMSR   rows by ordering department (as_XXLB00 0) or ward (1);
//     as_KDBQ00 one ward's lines (-1 all); the whole amount; YPHJ00 the
//     arrears.
//
// All take AS_KSRQ00, AS_KSSJ00, AS_JSRQ00, AS_JSSJ00 (the period) and
// as_TJLB00 (0 invoice, 1 first-level, 2 second-level accounting items);
// the first two as_JSJZ00 ("0" the lines the settlements of the period
// settled, a cancelled one on its day and back on its cancel's; "1" the
// lines charged in it; the third always the settled lines); out AD_ID0000,
// AD_ID0001, AS_YHMSG0, AS_SYSMSG. A malformed period is refused. The rows
// stay in the caller's transaction.
namespace his::schema::procedures {

void registerDepartmentSettlementIncome();

}  // namespace his::schema::procedures
