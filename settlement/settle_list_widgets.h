#pragma once
// What the settlement lists (住院病人结算查询, 住院医保病人结算情况表) share: the
// period boxes (two days, two times), the print texts read from them, and
// the two prints of a list's grid: the report form with the footer sums and
// the grid printer with the checker's line.
#include <QString>

#include "core/widgets/grid_model.h"
#include "settlement/settle_query_service.h"

class QDateEdit;
class QTimeEdit;
class QWidget;

namespace his::settlement {

struct PeriodBoxes {
  QDateEdit* fromDate = nullptr;
  QTimeEdit* fromTime = nullptr;
  QDateEdit* toDate = nullptr;
  QTimeEdit* toTime = nullptr;
  // Both days today, from 00:00:00 to 23:59:59.
  void ShowToday();
  // The print texts of the session's hospital and operator, today.
  ListPrintTexts Texts(const QString& titleTail, const QString& suffix) const;
};
// The boxes named edBeginDate, edBeginTime, edEndDate, edEndTime.
PeriodBoxes NewPeriodBoxes(QWidget* parent);

// "打印(&P)": the grid on the report form with its footer sums, previewed.
QWidget* PreviewSettleList(const TDBGridEh* grid, const ListPrintTexts& texts);
// "特殊打印(&T)": the grid printer.
void PrintSettleListGrid(TDBGridEh* grid, const ListPrintTexts& texts);

}  // namespace his::settlement
