#pragma once
// SP_ZY_ZYYYF0_CWTJ00: the patients in hospital at a moment (as_JSRQ00
// "YYYYMMDD", as_JSSJ00 "HH:NN:SS": admitted at or before it, not
// discharged before it) with their charges and deposits up to it, for the
// finance office, into a batch of BM_YYSFTJ: a row per stay (BMBH00 its
// present ward, SFXM99 the stay), XMHJ00 every line charged up to the moment
// (the charged income of reports/income/income_lines.h, settled or not),
// SFXMnn the lines of invoice item nn (1 to 96; an item of another code in
// XMHJ00 alone), SFXM97 the deposits paid up to the moment (the deposit
// figures' counted deposits, refunds less); then the row of the whole
// (BMBH00 999999999, no department) with their sums, none without a stay.
// as_YYID00 other than "0" or empty: only the stays whose present ward
// belongs to that branch. Out ad_ID0000, as_YHMSG0, as_SYSMSG; the rows stay
// in the caller's transaction.
namespace his::schema::procedures {

void registerFinanceCharges();

}  // namespace his::schema::procedures
