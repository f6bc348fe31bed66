#pragma once
// SP_ZY_KSSRHZ_RBB000 and SP_ZY_KSSRHZ_RBB001: the inpatient income of a
// period by department or doctor group, as a two-level list of items and
// departments (RBB000, a batch of BM_MZSRTJ) or as a cross-tab with a row a
// department and a column an item (RBB001, a batch of BM_YYSFTJ with its
// column map in BM_GHKSTJ_KSDY00).
//
// In as_KSRQ00, as_KSSJ00, as_JSRQ00, as_JSSJ00 (the period; lines by their
// charge time), as_TJLB00 ("0" invoice items, "1" first-level, "2"
// second-level accounting items), as_KSLB00 (credited to: "0" the ordering
// department KDKS00, "1" the executing department ZXKS00, "2" the group of
// the ordering doctor KDYS00, ZS_YSZYS0), as_KSBH00 (one department of the
// first two, "-1" all), as_YBMC00 (the stays of one insurance category by
// its name, or "所有病人"), as_JZLB00 (the amount counted: "0" the whole
// HJJE00, "1" the self-paid ZFJE00, "2" the billed JZJE00, "3" the
// reduction GFJE00), as_YYID00 (the ordering department's branch, "0" all),
// ad_YSZID0 (one doctor group, -1 all); out ad_ID0000, AD_ID0001 (RBB001:
// the column map's own batch, numbered from another sequence than the
// rows'), as_YHMSG0, as_SYSMSG. A malformed period or a code out of its
// list is refused. 0 stands for a line credited to none (no department, a
// doctor in no group).
//
// RBB000's rows: for each item in code order a row for each department (or
// group) with its amount (XMMC01 the item, XMMC02 the department, XMJE01),
// then the item's subtotal (XMMC02 " 小计"); last the total (XMMC01 "合 计").
// XMBH01 and XMBH02 order them. This schema keeps no purchase prices, so
// XMJE02 stays empty and BZ0000 is "N" (the purchase amounts not shown).
//
// RBB001's rows: BMBH00 the department or group, 999999999 the total row;
// SFXM01…SFXM75 and SFXM87…SFXM98 the items the lines touch in code order
// (GHKSBH the column's number, GHKSMC the item's code; past the 87th they
// share column 98, GHKSMC "*"), the columns 76 to 86 left to the window;
// XMHJ00 the row's whole amount, SFXM100 1 on the total row (the order).
// The rows stay in the caller's transaction.
namespace his::schema::procedures {

void registerDepartmentIncomeReports();

}  // namespace his::schema::procedures
