#pragma once
// SP_ZY_SFYXJ0_JKRBB0: the cashier hand-in day report of a period, one batch
// of BM_JKRBTJ rows.
//
// In AS_KSRQ00, AS_KSSJ00 (start "YYYYMMDD", "HH24:MI:SS"), AS_JSRQ00,
// AS_JSSJ00 (end), AS_SFY000 (the cashier key ZWXM00 + "_" + XKH000, or
// "所有收费员" for every cashier); out AS_YHMSG0, AS_SYSMSG, AD_ID0000.
// A malformed period or a key no employee carries is refused with a message.
//
// The payments counted are the deposit payments (ZY_BRJFB0) the cashier took
// (JFCZY0) whose JFRQ00 || JFSJ00 lies within the period, bounds included.
// Per item: XMBH01 = XMHJ00 the amount (sum of JFJE00), XMBH02 the number of
// papers behind the payments, FJXMMC their range "first-last" by serial
// (PJXH00 of ZY_PJSYQK), SFY001 the number of payments, SFY020 the order:
//   1   预交金收入   deposit income collected (JFLBID 2, JFBZ00 '0')
//   2   预交金退款   deposit income refunded (JFLBID 2, JFBZ00 '1')
//   3   预交金作废   deposit income voided (JFLBID 2, JFBZ00 '2')
//   4   其它收入     other income (JFLBID 0)
//   100 + method     every payment by way of payment (ZFFSMC)
//   999 合计         every payment
// Items without payments are left out; 合计 is always written. The rows stay
// in the caller's transaction, which reads and removes them.
#include <QString>
#include <optional>

namespace his {
class Database;
class ProcCall;
}

namespace his::schema::procedures {

void registerHandInDayReport();

// The report window of AS_KSRQ00, AS_KSSJ00, AS_JSRQ00, AS_JSSJ00 ("YYYYMMDD",
// "HH:NN:SS"): false, with the call failed as "统计时间不正确!", when malformed.
bool CheckReportWindow(ProcCall& c, const QString& procedure);

// The employee a cashier key ZWXM00 (or XM0000) + "_" + XKH000 names; nullopt
// for an empty key or one nobody carries.
std::optional<qint64> EmployeeOfKey(Database& db, const QString& key);

}  // namespace his::schema::procedures
