/*
 * Passes the forms' print requests to routines held in one process-wide table of std::function
 * members, which start empty. Each wrapper tests its member before the call, because calling an
 * empty std::function throws; without a routine it does nothing or gives nullptr.
 * PrintDepositLists builds on this: it fills each deposit grid, totals its rows and sends it
 * through PrintListReport.
 */
#include "cashier/hand_in_print_routines.h"

#include <QTableWidget>

#include "cashier/hand_in_grids.h"
#include "core/db/money.h"
#include "core/session/session_state.h"

namespace his::cashier {

HandInPrintRoutines& HandInPrinters() {
  // Made on the first call and returned by reference, so routines assigned through it at any time
  // serve the calls that follow.
  static HandInPrintRoutines routines;
  return routines;
}

void PrintJKD(const QString& handIn, const QString& slipNo) {
  if (HandInPrinters().printJKD) HandInPrinters().printJKD(handIn, slipNo);
}

void PrintSFYDailyReport(const QString& handIn, const QString& slipNo) {
  if (HandInPrinters().printSFYDailyReport) HandInPrinters().printSFYDailyReport(handIn, slipNo);
}

QWidget* PrintListReport(const HandInListReport& report) {
  return HandInPrinters().printList ? HandInPrinters().printList(report) : nullptr;
}

QWidget* PrintStatisticsReport(const HandInStatisticsReport& report) {
  return HandInPrinters().printStatistics ? HandInPrinters().printStatistics(report) : nullptr;
}

QWidget* PrintAuditSheet(const QString& templateName, const QMap<QString, QString>& values,
                         const QList<QVariantMap>& lines) {
  return HandInPrinters().printAuditSheet ? HandInPrinters().printAuditSheet(templateName, values, lines) : nullptr;
}

void PrintGrid(QTableView* grid, const QString& title, const QString& subtitle, const QString& footer) {
  if (HandInPrinters().printGrid) HandInPrinters().printGrid(grid, title, subtitle, footer);
}

QList<QWidget*> PrintDepositLists(QTableWidget* income, const QList<QVariantMap>& incomeRows, QTableWidget* withdrawal,
                                  const QList<QVariantMap>& withdrawalRows, const QString& period,
                                  const QString& cashier) {
  QList<QWidget*> previews;
  // Pointers to the rows avoid copying the lists; the array's order is the order of the previews.
  const std::pair<QTableWidget*, const QList<QVariantMap>*> lists[] = {{income, &incomeRows},
                                                                        {withdrawal, &withdrawalRows}};
  for (const auto& [grid, rows] : lists) {
    if (rows->isEmpty()) continue;
    // The report carries only a pointer to the grid, so the grid must hold its rows before it is
    // printed.
    FillHandInGrid(grid, *rows);
    Money sum;
    // Summed from the rows' values, not from the grid's text. Rows of 100.00 and 50.50 give
    // "张数:2、合计金额:" and "150.50元".
    for (const QVariantMap& row : *rows) sum += Money::fromVariant(row.value(QStringLiteral("JFJE00")));
    HandInListReport report;
    report.grid = grid;
    report.title = Session().HospitalShortName +
                   (grid == income ? QStringLiteral("住院预交金收入明细表") : QStringLiteral("住院预交金退出明细表"));
    report.labels = {{QStringLiteral("qrlbHJJE00_L"),
                      QStringLiteral("张数:") + QString::number(rows->size()) + QStringLiteral("、合计金额:")},
                     {QStringLiteral("qrlbHJJE00_V"), sum.toString(2) + QStringLiteral("元")},
                     {QStringLiteral("lblYY"), period},
                     {QStringLiteral("QRLabel10"), QStringLiteral("操作员:")},
                     {QStringLiteral("lblSFY"), cashier.trimmed()}};
    // A null preview is left out, so the result can be shorter than the number of lists that held
    // rows.
    if (QWidget* preview = PrintListReport(report)) previews << preview;
  }
  return previews;
}

}  // namespace his::cashier
