#pragma once
// SP_ZY_FKHSTJ and SP_ZY_FKHSTJ_CYBRTJ: the charges of a period (as_KSRQ00
// as_KSSJ00 … as_JSRQ00 as_JSSJ00, by charge time) broken down by a first
// and a second department, into a batch of BM_YYSFTJ. The lines are the
// charged income's (reports/income/income_lines.h).
//
// as_KDZXKS "0": the first department (SFXM101) is the ordering one, the
// second (SFXM99) the executing one; "1" the other way round (0 a line
// without one). as_SFCY00 "1" only stays in hospital, "2" only discharged
// ones (SP_ZY_FKHSTJ_CYBRTJ always); as_BQBH00 the lines' ward and as_KSBH00
// the first department (each "-1" any). as_TJFS00 "1" (detail) breaks each
// pair down by the ordering doctor (BMBH00, 0 none).
//
// Items as_TJHSFS "0": SFXMnn the invoice item of code nn (1 to 60); "1"
// and "2" the accounting items of the first or second level in code order,
// the column map under the same batch in BM_GHKSTJ_KSDY00 (GHKSBH the
// column's number, GHKSMC the item's code; the last column gathers those
// past it). XMHJ00 the row's whole; SFXM103, SFXM104, SFXM105 its western,
// patent and herbal drugs (the invoice item's class 'XY', 'ZCY', 'CY').
//
// Rows and their order (SFXM102 within a first department, or within a
// pair in the detail): each pair; in the detail each doctor of it and then
// the pair's subtotal (BMBH00 9999); each first department's total
// (SFXM99 99999, BMBH00 99999); last the whole (SFXM101, SFXM99 and BMBH00
// 999999). Each total the sum of its rows. Out ad_ID0000, as_YHMSG0,
// as_SYSMSG; the rows stay in the caller's transaction.
namespace his::schema::procedures {

void registerDepartmentAccounting();

}  // namespace his::schema::procedures
