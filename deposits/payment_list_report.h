#pragma once
// The list print of the deposit query: the grid's columns and rows as it
// shows them, on pages of the operator's report paper, under the title, with
// the operator, the date of the print, the page count and, on the last page,
// the count and sum of the list.
#include <QSizeF>
#include <QString>

#include "printing/prepared_report.h"

class QTableWidget;

namespace his::deposits {

struct ListReportHead {
  QString title;
  QString operatorName;
  QString period;  // "  制表时间:" and the date
  QString total;   // "次数:  n     合计:   sum元"
  QSizeF paper;    // millimetres as the paper lies
};

// The operator's report paper: the width and length (millimetres) of the
// settings when they are numbers, else A4; "0" portrait, anything else
// landscape.
QSizeF ReportPaper(const QString& width, const QString& height, const QString& orientation);

printing::PreparedReport BuildPaymentListReport(const QTableWidget* grid, const ListReportHead& head);

}  // namespace his::deposits
