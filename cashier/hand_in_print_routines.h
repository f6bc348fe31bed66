#pragma once
// The print routines of the hand-in documents that the cashier's forms call
// (registration, query, confirmation, audits). The documents are laid out by
// the printing subsystem, which lies above this one and installs the
// routines at start; until it has, each call does nothing.
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <utility>

class QTableView;
class QTableWidget;
class QWidget;

namespace his::cashier {

// A list printed on the generic report form: the grid as it shows, its
// title, the form's labels to set by name (an empty text blanks one) and
// whether the plain grid's builder lays it out.
struct HandInListReport {
  const QTableView* grid = nullptr;
  bool plainGrid = false;
  QString title;
  QList<std::pair<QString, QString>> labels;
  // The form's own print setting turns the operator's paper; unset, the
  // operator's page orientation stands.
  std::optional<bool> landscape;
};

// The hand-in statistics on the site's template: the rows by column, each
// column's header text and the period line.
struct HandInStatisticsReport {
  QStringList columns, headers;
  QList<QVariantMap> rows;
  QString period;
  bool landscape = true;  // the page's print setting, given to the template's page
};

struct HandInPrintRoutines {
  // PrintJKD: the document ZY_ZYJKDGS0 chooses after a hand-in; a failure is
  // shown to the operator and the caller goes on.
  std::function<void(const QString& handIn, const QString& slipNo)> printJKD;
  // PrintSFYDailyReport: the reprint of a hand-in's document; failures reach the caller.
  std::function<void(const QString& handIn, const QString& slipNo)> printSFYDailyReport;
  // The generic list print: prepared, counted and previewed; a failure is
  // shown and gives nullptr.
  std::function<QWidget*(const HandInListReport& report)> printList;
  // PrintGrid: the grid printer, modal, with title, subtitle and first footer.
  std::function<void(QTableView* grid, const QString& title, const QString& subtitle, const QString& footer)>
      printGrid;
  // The audit sheet on the template of that name, its fields set and the
  // hand-in's audit lines offered as its data; a missing template is said
  // and gives nullptr.
  std::function<QWidget*(const QString& templateName, const QMap<QString, QString>& values,
                         const QList<QVariantMap>& lines)>
      printAuditSheet;
  // The statistics on the template 住院收费员缴款单.fr3, previewed with its
  // print button; a missing template or a failure is said and gives nullptr.
  std::function<QWidget*(const HandInStatisticsReport& report)> printStatistics;
};

HandInPrintRoutines& HandInPrinters();

void PrintJKD(const QString& handIn, const QString& slipNo);
void PrintSFYDailyReport(const QString& handIn, const QString& slipNo);
QWidget* PrintListReport(const HandInListReport& report);
QWidget* PrintAuditSheet(const QString& templateName, const QMap<QString, QString>& values,
                         const QList<QVariantMap>& lines = {});
QWidget* PrintStatisticsReport(const HandInStatisticsReport& report);
void PrintGrid(QTableView* grid, const QString& title, const QString& subtitle, const QString& footer);

// The deposit lists of a hand-in, each only when it holds rows: the income
// list, then the receipts taken back. `period` is the report's period line and
// `cashier` the operator line. Gives the previews opened.
QList<QWidget*> PrintDepositLists(QTableWidget* income, const QList<QVariantMap>& incomeRows, QTableWidget* withdrawal,
                                  const QList<QVariantMap>& withdrawalRows, const QString& period,
                                  const QString& cashier);

}  // namespace his::cashier
