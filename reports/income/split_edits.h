#pragma once
// The split edits of the windows whose run sets the session's split settings
// (拆分列数, 拆分行数 and "显示拆分后数据" before the grid, shown where the site
// splits): the edits take digits only, a run refuses a blank or 0 with its
// message, and the values set the session's settings until the program ends;
// the sheet of a run that splits is shown in the grid's place.
#include "report_framework/report_window.h"

namespace his::income {

// Where a window's split settings live in the session.
struct SplitSession {
  QString* on;   // not "N": the site splits
  int* columns;  // columns a page
  int* rows;     // rows a page
  bool splits() const;
};

void AddSplitEdits(report_framework::TfrmReportWindow& w, QBoxLayout* box, SplitSession (*session)());
// At show: the edits and the window's split from the session.
void ShowSplitEdits(report_framework::TfrmReportWindow& w, const SplitSession& s);
// The edits into the session and the window's split; false (said, the edit
// focused) for a blank or 0. Nothing to do where the site does not split.
bool ApplySplitEdits(report_framework::TfrmReportWindow& w, const SplitSession& s);
// After a run: the sheet filled and shown where the split applies, else the grid.
void ShowSplitAfterRun(report_framework::TfrmReportWindow& w, const SplitSession& s);
// Whether the split applies and its sheet is shown ("显示拆分后数据").
bool SplitSheetShown(const report_framework::TfrmReportWindow& w, const SplitSession& s);

}  // namespace his::income
