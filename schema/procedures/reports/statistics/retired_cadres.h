#pragma once
// SP_ZY_BRLXBRTJ (a row per stay) and SP_ZY_BYLXBRTJBQ (a row per ward and a
// total row): the charge lines of retired cadres (the patient's working
// status BRZTQK beginning with "离休") charged in a period (AS_KSRQ00
// AS_KSSJ00 to AS_JSRQ00 AS_JSSJ00, by the charge document's time, as
// income::ChargedIncome dates them), by invoice item, into a batch of
// BM_YYSFTJ: BMBH00 the stay (by stay) or the stay's present ward (by ward;
// 999999999 the total row, the wards' sum), XMHJ00 the total, YPHJ00 the
// drugs (the items of a drug class), SFXMnn the amount of the invoice item
// whose code BH0000 is nn. AS_BQDM00 narrows to the stay's present ward
// (-1 every ward). Out AD_ID0000, AS_YHMSG0, AS_SYSMSG; the rows stay in the
// caller's transaction.
namespace his::schema::procedures {

void registerRetiredCadres();

}  // namespace his::schema::procedures
