#pragma once
// "打印各病人汇总单(&A)" and "打印各病人汇总单新(双列)" of the daily-bill summary
// window: every listed stay's summary over the period on the site's
// templates "ZYFYHZQD_ALL.fr3" and "ZYFYHZQD_DOUBLE.fr3": one master row per
// stay and person (BRXX0) with its period and total, and its lines summed per
// item (QDMX0, linked by ZYID00 and YEXM00) with the stay's balance as of the
// period's end.
// No widgets, no session globals; database errors reach the caller as DbError.
#include <QString>
#include <vector>

#include "core/db/database.h"
#include "daily_bills/bill_detail_print.h"

namespace his::daily_bills {

inline const QString kEveryStayTemplate = QStringLiteral("ZYFYHZQD_ALL.fr3");
inline const QString kEveryStayDoubleTemplate = QStringLiteral("ZYFYHZQD_DOUBLE.fr3");
inline const QString kEveryStayTemplateMissing = QStringLiteral("住院费用汇总清单打印模板不存在，请和管理员联系！");
inline const QString kEveryStayDoubleTemplateMissing =
    QStringLiteral("住院费用汇总清单打印模板[ZYFYHZQD_DOUBLE.fr3]不存在，请和管理员联系！");

struct EveryStaySummary {
  std::vector<qint64> stays;  // the listed stays, each once
  QString viewName = QStringLiteral("VW_ZY_RQD000");
  bool motherInfantShown = false;
  int motherInfant = 0;       // 0 全部, 1 母亲, 2 婴儿
  QString fromDate, toDate;   // "yyyyMMdd", both days included
  bool unsettledOnly = false;
  QString printMedical = QStringLiteral("1"), printMealAgency = QStringLiteral("1");
  bool centreChosen = false;  // the chosen centre's ratios, fee category 3
  QString centre;
  QString order = QStringLiteral("2");  // ZY_RQDBRPXFS
  QString operatorName, hospitalName, titleSuffix;
};

// The filled template; without a form `message` says why nothing prints
// (an empty message: no stay, nothing to say).
FilledBill FillEveryStaySummary(Database& db, const EveryStaySummary& request, bool twoColumn);

// "截止到<end> 23:59:59 你的账户余额为:<balance>(医保病人的余额为预估值,以最后结算为准.)"
QString StayBalanceText(Database& db, qint64 stayId, const QString& endDate);

}  // namespace his::daily_bills
