#pragma once
// The income of a period as a list of items, two a line, as a batch of
// BM_MZSRTJ, and the check of the income statistics' item set-up.
//
// SP_ZY_ZYFPSR_TJ0000 (lines dated by their charge document) and
// SP_ZY_ZYFPSR_TJJZRQ (settled lines, dated by their settlement). In
// as_KSRQ00, as_KSSJ00, as_JSRQ00, as_JSSJ00 (the period), as_HSXMMC ("所有项目",
// or one item of the set-up as "name(code)"), as_XXLB00 ("0" invoice items,
// "1" the accounting items of the set-up BM_PARAMS), as_TJLB00 (the payment
// kind: "0" every line, "1" cash, "2" deposits; see income_lines.h),
// AS_FYFSLB (the amount: "0" HJJE00, "1" ZFJE00, "2" JZJE00, "3" GFJE00),
// as_BRFBMC ("所有病人", or an insurance category's YBMC00), as_YYJC00 ("0", or
// a branch's short name: the ordering departments of that branch),
// as_SFDZX0 ("Y": as_BRFBMC names a centre and takes every category under
// it); out ad_ID0000, as_YHMSG0, as_SYSMSG.
//
// SP_ZY_VORDAXXFGA_TJ0000: the patients of one fee category. In as_KSRQ00,
// as_JSRQ00 (whole days), as_XXLB00, as_TJLB00, AS_FYFSLB as above,
// as_YBLB00 (an insurance category of the fee category, "全" all),
// as_RQTJFS ("0" by charge date, "1" the stays discharged in the period),
// as_BRFB00 (the fee category FBBH00); out ad_ID0000, as_YHMSG0, as_SYSMSG.
//
// Each line of the batch:
//   ORDER0   "1" an item line, "2" the total line after them
//   XMBH01   the line's number ("0001" …), XMBH02 empty
//   XMMC01, XMJE01   an item (in code order; set-up items in their serial
//            order) and the amount of its lines
//   XMMC02, XMJE02   the next item on the same line; left empty when the
//            list is one item a line: an amount part other than "0", or a
//            payment kind with one accounting item chosen
//   XMJE03, XMJE04   of the line's items, what settlements paid from
//            deposits and what settlements the patient paid at the desk
//            (income_lines.h, PaidAtDesk); unsettled lines count in neither
// The total line "合计" carries the whole amount in XMJE01 and the two paid
// parts in XMJE03, XMJE04. The rows stay in the caller's transaction.
//
// SF_SF_CHECKHSXM(): 1 when the set-up BM_PARAMS holds exactly the
// accounting items of BM_YYHSXM, 0 when it is empty or out of step.
namespace his::schema::procedures {

void registerIncomeItemLists();

}  // namespace his::schema::procedures
