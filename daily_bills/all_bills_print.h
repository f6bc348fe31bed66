#pragma once
// "全部打印" of the daily-bill query window: every bill the window's
// conditions select, or every bill of the stays marked in the grid, as one
// report on the ward layout the bill family chooses, one bill after another
// in the listing's order. Each bill carries its own figures and texts. A stay
// whose bills may not be printed (the single-disease restriction) is left out
// and its message handed back.
// No widgets, no session globals: the window passes what the session knows.
#include <QString>
#include <QStringList>
#include <vector>

#include "core/db/database.h"
#include "daily_bills/bill_query_service.h"
#include "daily_bills/query_bill_print.h"

namespace his::daily_bills {

// " and A.ZYID00 in (:lvZYID_0, ...)" of the marked stays, each bound, as
// long as the list is; " and 1 = 2" when none is marked.
BillWhere MarkedStaysCondition(const std::vector<qint64>& stays);

// Keeps the rows of the stays whose bills may be printed (the single-disease
// restriction); the refusal of each stay left out goes to `restricted` once.
void DropRestrictedStays(Database& db, printing::DataSet& rows, QStringList* restricted);

struct AllBillsRequest {
  QueryBillContext context;
  BillWhere where;        // the query's conditions (WhereSql)
  BillWhere selection;    // the marked stays (SelectedSql), this run only
  QString patientCategory = QStringLiteral("-1");
  int motherInfant = 0;   // 0 全部, 1 母亲, 2 婴儿 (with the chooser shown)
  QString order;          // ZY_RQDBRPXFS
  bool pageEndMark = false;     // ZY_SFXSYJSBZ not "N"
  // The summary window's every-patient print: stays whose discharge the ward
  // registered (BRZT00 '3') are left out, and family "YNY" prints each bill
  // with the stay's deposits, charges and what remains up to it.
  bool everyPatient = false;
};

// The ward layouts of print-all, by family.
enum class AllBillsLayout {
  Plain,      // "N" and any value not listed: TfrmBQ_PreviewRQD.QuickRep
  TwoColumn,  // "Y": TfrmBQ_PreviewRQD_QL.QuickRep
  Coded,      // "YN", "YNNOZFBL", "BVNRK", "YNN", "WUTREL": TfrmBQ_PreviewRQD_NEW.QuickRep
  Template,   // "FYQD", and "Y" with ZY_FYQDSFFR3GS "Y": the listing on its template
  Running,    // "YNY" of the every-patient print: TfrmBQ_PreviewRQD.QuickRep1
  Grouped,    // "NY" (QuickRep) and "NYN" (QuickRep2): TfrmBQ_PreviewRQD1, lines by invoice item
  StaySummary,  // "NY" of the every-patient print: TfrmBQ_PreviewRQD1.QuickRep1, each stay's period per item
};
AllBillsLayout ChooseAllBillsLayout(const QString& family, const QString& twoColumnFr3, bool everyPatient = false);

// The filled report; `restricted` the messages of the stays left out.
struct AllBills {
  FilledBill bill;
  QStringList restricted;
  int bills = 0;  // how many bills it holds
  QStringList billList;  // "QDH000/ZYH000" of each, in the report's order
};
AllBills FillAllBills(Database& db, const AllBillsRequest& request);

}  // namespace his::daily_bills
