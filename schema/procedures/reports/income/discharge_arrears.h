#pragma once
// The arrears of discharged patients by invoice item, as batches of
// BM_YYSFTJ:
//   SP_ZY_CYBRQFTJ    a row a stay (BMBH00 its ZYID00)
//   SP_ZY_CYBRQFTJBQ  a row a ward (BMBH00 the stay's ward DQBQ00)
// and the total row 999999999 in both.
//
// In AS_KSRQ00, AS_KSSJ00, AS_JSRQ00, AS_JSSJ00 (the period), AS_BQDM00 (the
// stay's ward, -1 all); out AD_ID0000, AS_YHMSG0, AS_SYSMSG. A malformed
// period is refused.
//
// The arrears are those of VW_ZY_BRQFXX whose settlement falls in the period
// (JZRQ00 || JZSJ00, both ends included). A settlement's arrears are spread
// over the invoice items of what it settled (ZY_JZSRMX) in proportion to
// each item's amount, whole cents (the remainders to the largest
// fractions, of equal ones to the lower item code), so a row's item columns
// add up to its arrears exactly. Column
// SFXMnn holds the invoice item whose code BH0000 is the number nn (1 to
// 129); an item of another code counts in XMHJ00 only. XMHJ00 the arrears,
// YPHJ00 their part on drug items (BM_FPXM00.TJLB00). A settlement that
// settled no line keeps its arrears in XMHJ00 alone. The rows stay in the
// caller's transaction.
namespace his::schema::procedures {

void registerDischargeArrears();

}  // namespace his::schema::procedures
