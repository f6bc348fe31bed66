#pragma once
// The template prints of the daily-bill query window: the bill template
// "ZYFYRQD.fr3" (bill family "FYQD") and the two-column template
// "住院病人费用清单(双列).fr3" (family "Y" with ZY_FYQDSFFR3GS "Y"). Both walk
// the listed bills they are given (data set BRXX, one row per bill) and print
// each bill's lines under it (QDMX, linked by QDHZYH), summed per item, price
// and ratio, lines whose quantity sums to 0 left out. Templates are layouts
// of the program's layouts folder named after the template.
// No widgets, no session globals; database errors reach the caller as DbError.
#include <QString>

#include "core/db/database.h"
#include "daily_bills/bill_detail_print.h"
#include "printing/report_filler.h"

namespace his::daily_bills {

inline const QString kBillTemplate = QStringLiteral("ZYFYRQD.fr3");
inline const QString kTwoColumnTemplate = QStringLiteral("住院病人费用清单(双列).fr3");
inline const QString kBillTemplateMissing = QStringLiteral("住院费用日清单打印模板[ZYFYRQD.fr3]不存在，请和管理员联系！");
inline const QString kTwoColumnTemplateMissing =
    QStringLiteral("[住院病人费用清单(双列).fr3]打印模板不存在，请和管理员联系！");
inline const QString kNoContentChosen = QStringLiteral("打印医疗清单和伙食代办费清单最少要选择一个！");
inline const QString kNoBillTicked = QStringLiteral("最少要选择一个清单号,请在清单号前打(√)！");
inline const QString kNoPrintContent = QStringLiteral("没找到满足所选条件的打印内容，请重新选择！");

struct TemplatePrint {
  printing::DataSet bills;  // the listing's rows to print (QDHZYH, QDH000, ZYID00, YEXM00, YBZXLB, FBBH00 ...)
  QString operatorName;
  QString hospitalName;
  bool motherInfantShown = false;
  // The centre whose ratios and item codes print: empty, the bill's own
  // centre when the chooser is on (`centreRatios`), or the chosen one.
  bool centreRatios = false;   // ZY_QDZFBLSFYBBL "Y" and ZY_QDDYGJBMXSFS not "1"
  bool centreChosen = false;   // "按选定医保中心打印" ticked
  QString chosenCentre;
  // "打印医疗清单" and "打印伙食/代办费" (the bill template only).
  bool medical = true, mealAgency = true;
  QString billNote;  // MemoFJXX: the current bill's note (one-bill print only)
};

// "FYQD": checks in the order the print makes them; without a form the
// message says why nothing prints.
FilledBill FillBillTemplate(Database& db, const TemplatePrint& print);
// The two-column template.
FilledBill FillTwoColumnTemplate(Database& db, const TemplatePrint& print);

// The rows of `listing` whose FLAG00 is "1", in order.
printing::DataSet TickedBills(const printing::DataSet& listing);

}  // namespace his::daily_bills
