#pragma once
// SP_ZY_JSSRBB: the settlement income of a period by finance item and fee
// category, as a batch of BM_GHKSTJ.
//
// In AS_KSRQ00, AS_JSRQ00, AS_KSSJ00, AS_JSSJ00 (the period), AS_XXLB00 ("0"
// invoice items, "1" first-level, "2" second-level accounting items),
// AS_YYID00 (the branch of the line's ordering department, "0" all); out
// AD_ID0000, AS_YHMSG0, AS_SYSMSG. A malformed period is refused.
//
// What is counted: the lines the settlements of the period settled
// (VW_ZY_JSSRMX: a cancelled settlement on its day and back on its
// cancel's), their whole amount HJJE00. A row an item the lines touch, in
// code order (lines of an item of no accounting item last, as "其他"):
//   DYID00  the row's place          GHRQ00  the item's name
//   GHKSnn  the item's amount of the settlements of the nn-th fee category
//           (BM_BRFBB0 in FBBH00 order, from 01), a settlement that left
//           arrears aside
//   GHKS98  the item's amount of the settlements that left arrears
//           (出院欠费结算)
//   XMHJ00  the item's whole amount: the fee categories' and GHKS98
//   GHKS99  of which reductions (JMJE00 of reduced lines)
//   GHKS97  of which discounts: the other payment (GFJE00) that is no reduction
// The rows stay in the caller's transaction.
namespace his::schema::procedures {

void registerSettlementIncomeReport();

}  // namespace his::schema::procedures
