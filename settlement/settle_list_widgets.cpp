/*
 * Gives the settlement list windows their period boxes and both ways of printing a grid. A window
 * calls NewPeriodBoxes once, ShowToday when it opens, and passes the result of Texts to either
 * print function, so both prints take their title and period from the same source.
 */
#include "settlement/settle_list_widgets.h"

#include <QDateEdit>
#include <QTimeEdit>

#include "charges/list_grid.h"
#include "core/session/session_state.h"
#include "printing/grid_report.h"
#include "printing/print_grid_form.h"
#include "printing/rp_preview_form.h"

namespace his::settlement {

PeriodBoxes NewPeriodBoxes(QWidget* parent) {
  PeriodBoxes b;
  b.fromDate = charges::RangeDateEdit(parent, "edBeginDate");
  b.toDate = charges::RangeDateEdit(parent, "edEndDate");
  // The time boxes belong to parent; PeriodBoxes holds plain pointers and must not be used after
  // parent is gone.
  b.fromTime = new QTimeEdit(QTime(0, 0, 0), parent);
  b.fromTime->setObjectName(QStringLiteral("edBeginTime"));
  b.toTime = new QTimeEdit(QTime(23, 59, 59), parent);
  b.toTime->setObjectName(QStringLiteral("edEndTime"));
  for (QTimeEdit* t : {b.fromTime, b.toTime}) t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
  return b;
}

void PeriodBoxes::ShowToday() {
  const QDate today = charges::ServerToday();
  // Only the days change; the times keep the values of NewPeriodBoxes or whatever was typed since.
  fromDate->setDate(today);
  toDate->setDate(today);
}

ListPrintTexts PeriodBoxes::Texts(const QString& titleTail, const QString& suffix) const {
  return SettleListPrintTexts(Session().HospitalShortName, titleTail, fromDate->date(), fromTime->time(),
                              toDate->date(), toTime->time(), suffix, Session().OperatorName, QDate::currentDate());
}

QWidget* PreviewSettleList(const TDBGridEh* grid, const ListPrintTexts& texts) {
  QStringList footers;
  const GridModel* m = grid->gridModel();
  // One entry for each column, blank footers included, so a footer's position is its column
  // number.
  for (int c = 0; c < m->columnCount(); ++c) footers << m->footerValue(c);
  return printing::PrintGridReport([&](printing::TfrmMZSF_PreviewSFRBB& form) {
    form.qrlbHJJE00_L.clear();
    form.qrlbHJJE00_V.clear();
    form.lblSFY = Session().OperatorName;
    form.lblYY = texts.period;
    printing::BuildQuickRepFromGridEhWithSums(grid, form, texts.title, footers);
  });
}

void PrintSettleListGrid(TDBGridEh* grid, const ListPrintTexts& texts) {
  printing::PrintGrid(grid, texts.title, texts.period, texts.footer, {}, {}, {});
}

}  // namespace his::settlement
