#pragma once
// SP_ZY_JSBRFY: the charges of the stays settled in a period (AS_KSRQ00
// AS_KSSJ00 … AS_JSRQ00 AS_JSSJ00, by the settlement's day and time) into a
// batch of BM_YYSFTJ. The lines are the charged income's
// (reports/income/income_lines.h) that those settlements took.
//
// as_TJFS00 "-1" a row per stay (BMBH00 and SFXM199 the stay), "0" per ward
// (the line's, WardOf), "1" per ordering and "2" per executing department
// (BMBH00 the unit, BMMC00 its name, 0 none); then the total row (BMBH00 and
// SFXM199 999999999, BMMC00 "合计"), there even when no line counts.
//
// Narrowed by the stay: AS_KSMC00 its ward's name ("所有病区" or blank: any),
// as_KSBH00 its department, AS_BRLB00 its insurance category, AS_FBBH00 its
// fee category (each "-1" any); as_CZYXM0 the settling cashier's name (an
// employee of that name, or the name the settlement recorded; blank: any).
//
// SFXMnn (1 to 80) by item: AS_XXLB00 "0" the invoice item of code nn; "1"
// the accounting items of the level AS_HSXMLB ("1" first, "2" second) in
// code order, the column map under the same batch in BM_GHKSTJ_KSDY00 (the
// last column gathering those past it). A line of an item that takes no
// column counts in XMHJ00 alone. YPHJ00 the drugs (the invoice item's drug
// class), SFXM95 the antibiotics among them (BM_YD0000.KSSJB0 set), SFXM97
// the self-paid, SFXM98 the billed and SFXM99 the reduced amounts. Out
// AD_ID0000, AS_YHMSG0, AS_SYSMSG; the rows stay in the caller's transaction.
namespace his::schema::procedures {

void registerSettledCharges();

}  // namespace his::schema::procedures
