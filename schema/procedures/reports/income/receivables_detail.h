#pragma once
// SP_ZY_YSBRFY_BRMX00: each stay's receivable charges of a period, as a
// batch of BM_GHKSTJ (the figures of income::ReceivablesSelect).
//
// In AS_KSRQ00, AS_KSSJ00, AS_JSRQ00, AS_JSSJ00 (the period), AS_BMMC00 (the
// name of the stay's ward, empty or null all); out AD_ID0000, AS_YHMSG0,
// AS_SYSMSG. A malformed period is refused.
//
// A row a stay with a figure other than 0: DYID00 the stay, GHRQ00 its
// ward's name, BEIZHU its ward's code (the rows' order), GHKS01 the opening,
// GHKS02 the charges of the period, GHKS03 what its settlements took,
// GHKS04 the closing. The rows stay in the caller's transaction.
namespace his::schema::procedures {

void registerReceivablesDetail();

}  // namespace his::schema::procedures
