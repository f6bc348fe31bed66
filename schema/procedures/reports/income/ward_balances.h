#pragma once
// SP_ZY_YJJYE0_BQRBB0 and SP_ZY_YSBRFY_BQRBB0: ward by ward, the deposit
// balances and the receivable charges of a period, as a batch of BM_GHKSTJ.
//
// In AS_KSRQ00, AS_KSSJ00, AS_JSRQ00, AS_JSSJ00 (the period); the deposits
// also AS_YYID00 (the booked department's branch, "0" all); out AD_ID0000,
// AS_YHMSG0, AS_SYSMSG. A malformed period is refused.
//
// A row a ward (DYID00 the ward, GHRQ00 its name; 0 "无病区"), then the
// total row (DYID00 999999999, "合计"); wards whose figures are all 0 are
// left out. GHKS01…04 the opening, GHKS05…08 the increase, GHKS09…12 the
// decrease, each as its subtotal, what occurred, what was transferred in and
// what was transferred out; GHKS13 the closing (opening + increase -
// decrease). This schema keeps no ward transfers: a patient's money lies in
// his ward, so everything occurred there and "转入"/"转出" are 0.
//   deposits     the deposit figures of reports/income/deposit_figures.h,
//                a patient in the ward of his latest stay
//   receivables  the charge lines (HJJE00) by the line's ward, else the
//                stay's: opening = charged before the period less settled
//                before it, increase = charged within it, decrease =
//                settled within it (the settlement's JZRQ00 || JZSJ00)
// The rows stay in the caller's transaction.
namespace his::schema::procedures {

void registerWardBalances();

}  // namespace his::schema::procedures
