#pragma once
// 住院结算收入报表(费别－财务项目) (TfrmZYSF_BB_JSSRBB): the settlement income
// of a period by finance item and fee category (SP_ZY_JSSRBB), its run
// rolled back once its rows are fetched; the payers' shares of the period's
// settlements (VW_ZY_JSBBXX) in the status bar under it, and where the
// hospital wants it the deposit balance and the cash taken (Panel3); printed
// on the list report, the grid printer and the report's layout
// "住院结算收入报表(费别财务项目)".
#include <QString>

#include "core/db/database.h"
#include "core/db/money.h"
#include "report_framework/report_window.h"

namespace his::income {

// ZY_BRJSSRBBHJJE: "N" (any case) or blank keeps the total as the procedure
// writes it; otherwise a sum of signed terms J (the reductions) and Y (the
// discounts), the first sign optional ("-J-Y": the total less both). The
// counts of each term are added to the total; anything else is refused.
struct TotalAdjustment {
  bool ok = true;
  int reductions = 0, discounts = 0;
};
TotalAdjustment ParseTotalAdjustment(const QString& value);

// The payers' shares of the settlements of a period ("YYYYMMDDHH:NN:SS"
// instants, both included), over every branch.
struct SettlementPayers {
  Money arrears, account, rural, fund, commercialAccount, commercialFund, cash, publicSelfPaid, civilServant,
      civilAid, hospital, arrearsPaid, arrearsBack;
  bool any = false;  // the period has settlements
};
SettlementPayers SettlementPayerSums(Database& db, const QString& from, const QString& to);

report_framework::ReportSpec SettlementIncomeSpec();
report_framework::TfrmReportWindow* NewSettlementIncomeReport(Database& db);

}  // namespace his::income
