#pragma once
// Bill texts and totals: the small figures and printed lines that the daily
// bill prints, the summary bills and the settlement-chain views ask of the
// database (a stay's deposits, balance, the day's deposit movement and
// balance, charges up to a bill date, the chain of settlements a
// re-settlement replaced, the single-disease restriction). Each is one read;
// none writes. Amount texts are "0.00" followed by "元"; a null from a stored
// function counts as 0; "today" is the server's date.
// No widgets, no session globals; database errors reach the caller as DbError.
#include <QHash>
#include <QList>
#include <QString>

#include "core/db/database.h"
#include "core/db/money.h"

namespace his::daily_bills {

// The settlement and every settlement it replaced, newest first, joined by
// ","; the number unchanged when no settlement has it. A chain that loops
// back on itself (damaged data) raises DbError instead of running on.
QString GetCXJSChain(Database& db, const QString& settlementNo);

// The stay's deposits up to today, e.g. "1200.00元".
QString GetQDYJJEText(Database& db, qint64 stayId);
// The stay's deposits for a bill: kind "2" up to the first date (the balance
// line), "3" the deposits not yet settled; the second date, when given, ends
// the period instead.
Money GetQDYJJE(Database& db, const QString& firstDate, const QString& secondDate, const QString& kind,
                qint64 stayId);

// The balance of the stay's inpatient deposit account, e.g. "300.00元"; with
// `addInsurancePrepayment` (a hospital variant) an insured stay's insurance
// prepayment is added. No account: "0.00元".
QString GetZHYEText(Database& db, qint64 stayId, bool addInsurancePrepayment);
// Whether the balance variant is on for this session: the login hospital or
// the department's hospital is one the installation configured for it; with
// nothing configured it is off.
bool BalanceVariantApplies(const QString& hospitalId, const QString& deptHospitalId,
                           const QString& configuredHospitalId, const QString& configuredDeptHospitalId);

// "当日交款:120.00元", or "当日退款:-50.00元" when refunds exceed payments that day.
QString GetDayYJJText(Database& db, const QString& billDate, qint64 stayId);
// "当日余额:…元", the balance at the end of the bill's day (minus kept).
QString GetDayZHYEText(Database& db, const QString& billDate, qint64 stayId);

// The stay's charges up to the first date (or over the period to the second
// date). The count flag pairs with the deposit kind: 1 or 0 with kind "2",
// 3 with kind "3" (charges not yet settled).
Money GetQDZFY(Database& db, const QString& firstDate, const QString& secondDate, int countFlag, qint64 stayId);

// The message that forbids printing the stay's bill, trimmed; empty when
// printing is allowed.
QString GetDBZRestriction(Database& db, qint64 stayId, qint64 settlementNo, int restrictionKind);
// The refusal of an itemised daily bill for a stay registered for a
// single-disease quota (`code` its DBZBM0, `name` its DBZMC0); empty when
// `code` is blank.
QString SingleDiseaseBillRefusal(const QString& code, const QString& name);

// What a ward's bills need of each of their stays: its fee category FBBH00
// and the refusal of its itemised bill (GetDBZRestriction kind 1). A ward
// prints hundreds of stays, so they are read together, a few statements for
// all of them; a stay not found has category 0 and no refusal.
struct StayBillFacts {
  int feeCategory = 0;
  QString refusal;
};
QHash<qint64, StayBillFacts> ReadStayBillFacts(Database& db, const QList<qint64>& stays);

// "0.00" followed by "元".
QString YuanText(Money amount);

// The balance lines of a bill for XT_QDXXZHYE ("on") and its kind
// XT_QDXXZHYE_LX: kind "1" the day's deposit and balance, "2" the running
// statement up to the bill day's end time (ZY_RQDSJD) with the arrears notice
// when the stay owes, any other the deposits and balance at print time
// (`today` "YYYY-MM-DD"). `first` is the short line, `second` the statement,
// `warning` the arrears notice; all empty when the lines are off.
struct BalanceLines {
  QString first, second, warning;
};
BalanceLines BillBalanceLines(Database& db, bool on, const QString& kind, const QString& billDate, qint64 stayId,
                              const QString& dayEnd, const QString& today);
inline const QString kArrearsNotice = QStringLiteral("您已经欠款,请尽快到收费处缴款,以免影响您的治疗,谢谢!");
// The hospital variants' balance notes.
inline const QString kInsuredBalanceNotice = QStringLiteral("医保病人打印时余额不包含需扣除的起付线和分担比例");
inline const QString kInsuredEstimateNote = QStringLiteral("(医保病人的余额为预估值，以最后结算为准.)");
// The hospital variant's balance at the end of a bill day: "截止到20240105
// 23:59:59你的账户余额为…" over the deposits and charges not yet settled.
QString DayEndBalanceText(Database& db, const QString& billDate, qint64 stayId);

}  // namespace his::daily_bills
