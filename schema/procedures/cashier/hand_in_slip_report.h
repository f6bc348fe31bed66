#pragma once
// SP_ZY_SFYJK0_RBB000: the cashiers' hand-in slips of a period, one row a
// slip, as a batch of BM_GHKSTJ.
//
// In AS_KSRQ00, AS_KSSJ00 (start "YYYYMMDD", "HH:NN:SS"), AS_JSRQ00,
// AS_JSSJ00 (end), AS_YGXM00 (the cashier's name as the slip keeps it in
// SFYXM0, "0" for every cashier); out AD_ID0000 (the batch), AS_YHMSG0,
// AS_SYSMSG. A malformed period is refused.
//
// The slips are the inpatient hand-ins (MZBZ00 1) whose JKRQ00 || JKSJ00
// lies in the period, bounds included. Over the payments a slip took in
// (ZY_BRJFB0.JKBID0 = JKDH00), amounts exact to the cent:
//   GHRQ00  收费员        SFYXM0
//   GHKS04  缴款单号      JKDH00
//   GHKS01  预交金收入    deposits collected: JFLBID 2, JFJE00 > 0
//   GHKS02  预交金退回    deposits given back: JFLBID 2, JFJE00 < 0, as a positive sum
//   GHKS03  业务收入      other income (settlements): JFLBID 0
//   XMHJ00  缴款金额      GHKS01 - GHKS02 + GHKS03, every payment of the slip
//   GHKS09  银行收入      transfers in: ZFFS00 2, JFJE00 > 0
//   GHKS10  医保结算      the slip's insurance shares GRZHZF + TJJJZF + SBGRZH + SBTCJJ
//   GHKS11  实交金额      cash: ZFFS00 1
//   GHKS12  应退还转帐    transfers and cheques given back: ZFFS00 2 or 3, JFJE00 < 0, positive
//   GHKS13  现金暂存      money held on the hospital's mobile accounts: ZFFS00 30 or 31
//   GHKS14  支票收入      cheques in: ZFFS00 3, JFJE00 > 0
//   GHKS15  银行卡收入    bank cards in: ZFFS00 8, JFJE00 > 0
//   GHKS16  记账金额      on account: ZFFS00 9 or 20
//   GHKS17  应退还POS     bank cards given back: ZFFS00 8, JFJE00 < 0, positive
//   BEIZHU  收费起止时间  the first and last payment: "YYYYMMDD HH:NN:SS至YYYYMMDD HH:NN:SS"
// A slip without payments has zero amounts and an empty BEIZHU. The rows
// stay in the caller's transaction, which reads and removes them.
namespace his::schema::procedures {

void registerHandInSlipReport();

}  // namespace his::schema::procedures
