#pragma once
// SP_ZY_MZJSD0: the settlement statements of a period as a text table, a
// batch of BM_YYSFTJ whose rows BZSM01 to BZSM09 a grid shows as they are.
//
// In AS_KSRQ00, AS_KSSJ00, AS_JSRQ00, AS_JSSJ00 (the period), as_SFYBH0 (the
// settling cashier's employee number, "-1" every cashier), as_YYID00 (the
// branch, "0" every branch: by the cashier's department at settlement, else
// his own); out AD_ID0000, AS_YHMSG0, AS_SYSMSG. A number no employee has
// finds nothing.
//
// The settlements made in the period (by JZRQ00 and JZSJ00) in settlement
// order, one statement each: BMBH00 the statement's place, XMHJ00 the row's
// place in it. Its rows:
//   结算单号 | number | 住院号 | number | 姓名 | name | 结算时间 | day and time |
//     收费员:name (a cancelled settlement's last column "已取消")
//   项目 | 金额 | 自付 (three times): the heading of its items
//   the settled invoice items (ZY_JZMX00), three a row: name, amount, own part
//   摘要 | 费用合计 | total | 自付 | own part | 减免 | reduction | 预交金 | deposits
//   (blank) | 补交 or 退款 | what crossed the desk
//   with insurance, 医保中心名称 | the centre | 统筹支付 | fund | 个人账户 | account
// Amounts "0.00". The rows stay in the caller's transaction.
namespace his::schema::procedures {

void registerSettlementStatements();

}  // namespace his::schema::procedures
