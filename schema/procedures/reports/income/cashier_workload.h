#pragma once
// SP_ZY_SYYGZLTJ: each cashier's money taken in and paid out at the desk in
// a period, and the number of his transactions, as a batch of BM_YYSFTJ.
//
// In as_KSRQ00, as_KSSJ00, as_JSRQ00, as_JSSJ00 (the period), as_SFYDM0 (the
// cashier's employee number, -1 every cashier); out ad_ID0000, as_YHMSG0,
// as_SYSMSG.
//
// A transaction is a money row of ZY_BRJFB0 the cashier (JFCZY0) booked in the
// period (JFRQ00, JFSJ00) in a way other than 3 and 4, as the hand-in counts
// the desk's money: deposits, refunds, voids and the settlements' payments
// and pay-outs. Rows: BMBH00 the cashier, SFXM01 what came in (the positive
// amounts), SFXM02 what went out (the negative ones, as negative), SFXM03
// their sum, XMHJ00 the number of transactions; the total row BMBH00 9999.
//
// SP_ZY_SFYGZLHZTJ: each cashier's charge entries, discharges handled and
// their charges over whole days. In as_KSRQ00, as_JSRQ00 ("YYYYMMDD"),
// ad_SFY000 (the employee number, "-1" every cashier); out ad_ID0000. A
// charge entry is a charge document he entered (ZY_BRFY00.CZY000, its day
// CZRQ00); a discharge handled a discharge settlement (CZBZ00 "1") he made
// that stands, its charges its HJJE00. Rows: BMBH00 the cashier, BMMC00 and
// SJYSXM (the order) his name, SFXM01 the entries, SFXM02 the discharges,
// SFXM03 their charges.
// The rows stay in the caller's transaction.
namespace his::schema::procedures {

void registerCashierWorkload();

}  // namespace his::schema::procedures
