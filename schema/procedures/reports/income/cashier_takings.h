#pragma once
// The cashiers' takings of a period, a row a cashier:
//   SP_ZY_SFYSF0_RBB000  by way of payment, as a batch of BM_GHKSTJ
//   SP_ZY_SFYMX0_BB0000  by invoice item, as a batch of BM_YYSFTJ
//   SP_ZY_YBSFMX_SFYTJ0  the insured settlements by invoice item and payer
//
// In as_KSRQ00, as_KSSJ00, as_JSRQ00, as_JSSJ00 (the period), as_CZYXM0 (the
// cashier's name, "0" every cashier), and for the first as_TJBZ00 ("0", the
// only kind); out ad_ID0000, as_YHMSG0, as_SYSMSG. A malformed period or
// kind is refused.
//
// A cashier's money is the payments he booked (ZY_BRJFB0.JFCZY0) whose
// JFRQ00 || JFSJ00 lies in the period, both ends included, as the hand-in
// takes them in: deposits, refunds, voids and their counter-rows, and the
// settlements' money rows alike. By way of payment (BM_GHKSTJ):
//   DYID00  the cashier (YGBH00)      GHRQ00  his name (ZWXM00, else XM0000,
//                                             else the payments' CZYXM0)
//   GHKS01  现金支付  ZFFS00 1
//   GHKS02  转账支付  every other way of money: not cash, and not the
//                     amounts left owing or put on account (ZFFS00 9, 20)
//   GHKS03  医疗保险账户支付  GRZHZF of the settlements he made in the period
//   GHKS04  医疗保险统筹基金  TCJJZF of them
//   GHKS05  商业保险账户支付  SBGRZH of them
//   GHKS06  商业保险商保基金  SBTCJJ of them
//   XMHJ00  GHKS01 + … + GHKS06
// A settlement he made counts on its day; one cancelled counts again,
// negated, for the operator who cancelled it on the cancel's day.
// By invoice item (BM_YYSFTJ): BMBH00 the cashier, SFXMnn what the
// settlements he made settled of the invoice item whose code BH0000 is nn
// (ZY_JZSRMX, the whole amount of each line; a cancelled one back as
// above), XMHJ00 their sum; the total row 9999999999. An item whose code is
// no number from 1 to 80 counts in XMHJ00 alone.
// SP_ZY_YBSFMX_SFYTJ0 (also AS_YBZXMC, the insurance centre's name, "0"
// every centre) does the same over the insured settlements (YBLB00 other
// than "0") of the centre, items 1 to 77, with their payers: SFXM78 the
// patient's own part ZFJE00, SFXM79 GRZHZF, SFXM80 TCJJZF, SFXM81 SBGRZH,
// SFXM82 SBTCJJ, SFXM83 BJZFE0, SFXM84 SYBXZF. The rows stay in the
// caller's transaction.
namespace his::schema::procedures {

void registerCashierTakings();

}  // namespace his::schema::procedures
