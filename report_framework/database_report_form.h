#pragma once
// The spreadsheet reports kept in the database, on screen:
// TfrmParamForm "请输入报表参数" (its caption the report's name) asks a
// report's parameters, one control a row by its type, checks dates and
// numbers on "确定(&Q)" and shows the report, staying open under it;
// TfrmShowReport (caption the report's name) renders the report into its
// workbook, with the grid printer's formatting, file, print and "重新统计"
// commands. OpenReportByName opens a report by its name: through the
// parameter form when it has parameters, else straight to the viewer.
#include <QDialog>
#include <map>

#include "core/db/database.h"
#include "printing/print_grid_form.h"
#include "report_framework/database_report_service.h"

class QComboBox;
class QPushButton;
class QWidget;

namespace his::report_framework {

class TfrmShowReport : public printing::TfrmPrintGrid {
  Q_OBJECT
 public:
  explicit TfrmShowReport(Database& db, QWidget* parent = nullptr);
  // Renders the current report (ReportInfo()) into the workbook.
  void BuildWorkbook() override;

 private:
  Database& db_;
};

class TfrmParamForm : public QDialog {
  Q_OBJECT
 public:
  TfrmParamForm(Database& db, const QString& reportName, QWidget* parent = nullptr);

  QComboBox* cmbReportName = nullptr;
  QPushButton* btnYes = nullptr;   // 确定(&Q)
  QPushButton* btnExit = nullptr;  // 退出(&X)
  QWidget* pnlParams = nullptr;

  // Loads the report's rows and lays out their controls; false when the report is missing.
  bool LoadReport();
  // The control of parameter n ("DATETIME_n", "NUMBER_n", "CHAR_n", "COMBOBOX_n").
  QWidget* Control(int number) const;
  void btnYesClick();
  // The viewer shown by 确定 (a test answers it); by default ShowReportViewer.
  void SetViewer(std::function<void(const QString&)> viewer) { viewer_ = std::move(viewer); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void storeValue(int number);
  Database& db_;
  QString name_;
  std::vector<ReportParamRow> rows_;
  std::map<int, QWidget*> controls_;
  std::function<void(const QString&)> viewer_;
};

// The entry points: a report by its name ("无此报表，请退出！" when it is
// missing), the viewer and the parameter form, each shown modally.
bool OpenReportByName(Database& db, const QString& name);
void ShowReportViewer(Database& db, const QString& name);
void ShowReportParams(Database& db, const QString& name);

}  // namespace his::report_framework
