#pragma once
// SP_ZY_JKB000_REG000: registers a cashier's inpatient hand-in.
//
// In AS_JSRQ00 (cut-off date "YYYYMMDD"), AS_JSSJ00 (cut-off time
// "HH:NN:SS"), AD_CZY000 (the operator), AS_CZYXM0 (the operator's name),
// AS_SFY000 (the cashier key ZWXM00 + "_" + XKH000), AS_YJJXH0 (the slip's
// paper number as shown), AS_COMMIT ("N" leaves the commit to the caller);
// out AS_YHMSG0, AS_SYSMSG, AS_JKDH00 (the new hand-in).
//
// One call is one unit. It locks the cashier's employee row (a row lock on
// PostgreSQL, the write lock on SQLite), so a second workstation registering
// the same cashier waits for the first one's commit and then finds only what
// is left. It takes, by a conditional update, the cashier's payments
// (ZY_BRJFB0.JFCZY0) and papers (ZY_PJSYQK.CZY000, all kinds but the hand-in
// slip 6) not yet handed in (JKBID0 / JKDID0 = 0) up to the cut-off, and sums
// only the rows it took. With nothing to take it refuses with
// "系统查找不到收费员未缴款的记录！": nothing written, no slip drawn.
//
// Refused as well: a malformed cut-off, a key no employee carries, and under
// ZY_SFYJS0_BZ0000 "1" a cashier other than the operator unless the
// operator's badge is the support badge (ZY_JKWHRYGH, "WXPN" unless set).
//
// What it writes:
//  - BM_JKB000: JKRQ00/JKSJ00 the cut-off, JSRQ00/JSSJ00 the server clock,
//    SFY000/SFYXM0 the cashier, CZY000/CZYXM0 the operator, MZBZ00 1,
//    PJH000/PJXH00 the slip (kind 6) drawn from the operator's stock with the
//    shown serial, and per way of payment of the taken payments: XJJE00 cash
//    (1), ZZJE00 transfer and cheque (2, 3), YHKJE0 bank card (8), WXZF00
//    WeChat (30), ZFBZF0 Alipay (31); GRZHZF, TJJJZF, SBGRZH, SBTCJJ the
//    insurance parts of the settlements whose papers it took (TCJJZF into
//    TJJJZF).
//  - BM_JKPJMX: per paper kind taken, its name, first and last serial of the
//    papers not voided, the voided serials (PJZT00 '1' or a serial starting
//    with '-') joined by ',', and the payments on the kind's papers by way of
//    payment; settlements' insurance parts on the settlement kinds.
//  - BM_JKMXB0: one line per way of payment of the taken payments, in the
//    order of the method's code (XMBH00 the code, XMMC00 its name).
//  - BM_JKKJMX, the accounting lines (BZ0000 '1'):
//      01 deposit income: deposit payments collected or voided (JFLBID 2,
//         JFBZ00 '0', '2'); BEIZHU the deposit receipts' range
//      40 collected deposits (JFBZ00 '0'); 41 voided deposits, as a positive sum
//      02 other income: every taken payment that is no deposit (JFLBID <> 2);
//         BEIZHU the invoices' range
//      13 deposits paid out: the deposit refunds (JFBZ00 '1'), positive
//      24 to hand in: 01 + 02 - 13 (rule A of format "3",
//         7=1+2-3+3(3)+3(4)-6; its lines 3(3), 3(4) and 6, codes 16, 17
//         and 20, are 0)
//      25 cheque (3) and transfer (2)
//      26 bank income: bank card (8), WeChat (30), Alipay (31) and every
//         other way that is not cash, cheque, transfer or insurance (unit
//         account 20, ...): format "3" prints no line for those ways
//      29 insurance (18)
//      54 WeChat (30) and 55 Alipay (31): parts of 26, shown apart
//      35 cash paid in: 24 - 25 - 26 - 29 (rule B of format "3",
//         14=7-8-9-10-11-12+13, with 11 (33), 12 (32) and 13 (34) at 0),
//         which is what the cash payments took
//      36 total: as 24
//    The settlements' insurance parts are in BM_JKB000 and BM_JKPJMX only:
//    they are no payment the cashier holds.
//    Codes 03-06, 08-10, 12, 14-17, 19-23, 27, 28, 30-34, 38, 39, 42-45,
//    77, 91 and 92 are written as 0: nothing of ours feeds them yet. Every
//    code the cash income sheets and the audit sheet place is written once. 80, the amount
//    actually paid in, is written by the confirmation.
//  - ZY_BRJFB0.JKBID0 and ZY_PJSYQK.JKDID0 on the rows taken.
#include <vector>

namespace his::schema::procedures {

void registerHandInRegistration();

// The accounting lines a registration writes, in the order of the cash
// income sheet: code and name.
struct HandInAccountingLine {
  const char* code;
  const char* name;
};
const std::vector<HandInAccountingLine>& HandInAccountingLines();

}  // namespace his::schema::procedures
