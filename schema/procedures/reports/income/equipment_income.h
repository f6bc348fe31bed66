#pragma once
// SP_ZY_YLSBTJ: the income of the equipment worth ten thousand yuan, as a
// batch of BM_YYSFTJ with a column per equipment item.
//
// In AS_KSRQ00, AS_KSSJ00, AS_JSRQ00, AS_JSSJ00 (the period), ad_TJLX00 ("-1"
// all, "0" outpatients, "1" inpatients), ad_TJFS00 ("0" by chargeable item,
// "1" by diagnosis-and-treatment item); out ad_ID0000, as_YHMSG0,
// as_SYSMSG. A malformed period or choice is refused.
//
// The equipment items are the mapping rows of BM_TYZD00 ("万元设备诊疗项目
// 对应") of the kind chosen (LBBZ00 "0" chargeable, "1" diagnosis-and-
// treatment), column n the n-th by item id (1 to 129; an item past them is
// counted in its rows' XMHJ00 alone). A chargeable item counts in its own
// column; a diagnosis-and-treatment item gathers the chargeable items
// ZS_ZLXMSF maps it to (a chargeable item mapped to several gathers under
// the lowest of them). The charge lines of the period by their charge time
// (the lines of the income reports), by executing department, else the
// ordering one. This schema keeps no outpatient charges: "0" counts nothing.
//
// Rows:
//   SFXM199 1: a caption, SFXM198 the column n, BMMC00 the item's name
//   SFXM199 0, SFXM198 0: a department's item (BMBH00 the department,
//     BMMC00 the item's name, SJYSXM its price, SFXMn and XMHJ00 its income)
//   SFXM199 0, SFXM198 1: the department's subtotal ("小计")
//   SFXM199 0, SFXM198 2: the total, BMBH00 999999 ("合计")
// The rows stay in the caller's transaction.
namespace his::schema::procedures {

void registerEquipmentIncome();

}  // namespace his::schema::procedures
