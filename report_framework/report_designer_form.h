#pragma once
// TfrmReportBuild "报表设计": the designer of the spreadsheet reports kept in
// the database. A tree of the reports by system; "报表模板信息" draws a
// report's template on the sheet (the cell edit box with its placeholder
// menu, fonts, alignment, number formats, borders, merges, the shown and
// hidden marks, rows and columns, print titles) and stores it with its four
// layout numbers; "报表参数信息" sums the report up; "高级参数设置" edits the
// report row and its parameter rows. "报表预览" opens the report through
// OpenReportByName.
#include <QDialog>
#include <functional>
#include <optional>
#include <vector>

#include "core/db/database.h"
#include "printing/print_grid_form.h"
#include "report_framework/database_report_service.h"
#include "report_framework/report_designer_service.h"

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace his::report_framework {

class TfrmReportBuild : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmReportBuild(Database& db, QWidget* parent = nullptr);

  // The node images: 2 the root and the systems, 1 a report on its stored
  // template, 3 a report on the folder's file.
  static constexpr int kImageRole = Qt::UserRole + 1;
  static constexpr int kNumberRole = Qt::UserRole + 2;

  QMenuBar* MainMenu = nullptr;
  QTreeWidget* tvReport = nullptr;
  QTabWidget* PageControl1 = nullptr;
  QWidget* tsTemplate = nullptr;
  QWidget* tsSummary = nullptr;
  QWidget* tsAdvanced = nullptr;
  printing::TfrmPrintGrid* Sheet = nullptr;
  QLineEdit* edtCellEdit = nullptr;
  QMenu* pmPlaceholders = nullptr;
  QToolButton *btnOpen = nullptr, *btnStore = nullptr, *btnPreview = nullptr, *btnRefresh = nullptr;
  QAction *actRowHeading = nullptr, *actColHeading = nullptr;
  // 报表参数信息
  QLineEdit *edtRepotName = nullptr, *edtProcedure = nullptr, *edtOrder = nullptr;
  QComboBox* cmbParam = nullptr;
  QPlainTextEdit* edtListSource = nullptr;
  QSpinBox *edtBeginTitle = nullptr, *edtBeginRow = nullptr, *edtBeginCol = nullptr, *edtShowCount = nullptr;
  QPushButton* btnAdvanced = nullptr;
  // 高级参数设置
  QLineEdit *edtBBXH00 = nullptr, *edtBBMC00 = nullptr, *edtBBLX00 = nullptr, *edtMBMC00 = nullptr,
            *edtSJLY00 = nullptr, *edtPXZD00 = nullptr, *edtQSHS00 = nullptr, *edtQSLS00 = nullptr,
            *edtSYBZ00 = nullptr, *edtQSBT00 = nullptr, *edtXSLS00 = nullptr;
  QPlainTextEdit* edtXSSJY0 = nullptr;
  QTableWidget* grdParams = nullptr;
  QPushButton *btnAdd = nullptr, *btnDelete = nullptr, *btnEdit = nullptr, *btnSave = nullptr, *btnCancel = nullptr,
              *btnReload = nullptr, *btnFirst = nullptr, *btnPrior = nullptr, *btnNext = nullptr, *btnLast = nullptr;

  // File names for "打开" and "另存为"; by default the file dialogs.
  void SetFileChooser(std::function<QString(bool save)> chooser);
  // The preview of a report by name; by default OpenReportByName.
  void SetPreview(std::function<void(const QString&)> preview) { preview_ = std::move(preview); }

  void BuildTree();
  QTreeWidgetItem* ReportNode(const QString& name) const;
  void ChooseNode(QTreeWidgetItem* node);
  void OpenTemplate();
  void StoreTemplate();
  void SaveAs();
  void PreviewReport();
  void SetPrintTitles();
  void ClearPrintTitles();
  // The rows or columns inserted or deleted at the selection, with the warning.
  void ChangeRowsOrColumns(bool rows, bool insert);
  // A double-click on the sheet's cell (1-based), and leaving the edit box.
  void EditCell(int row, int col);
  void FinishCellEdit();
  void InsertPlaceholder(const QString& item);
  QStringList PlaceholderItems() const;

  // The maintenance page.
  QString Mode() const { return mode_; }
  void ShowAdvanced();
  // paramRow: the parameter grid was the last focused control.
  void AdvancedAdd(bool paramRow);
  void AdvancedEdit();
  void AdvancedSave();
  void AdvancedCancel();
  void AdvancedDelete(bool paramRow);
  void AdvancedReload();
  void Navigate(int index);
  int CurrentDefinition() const { return current_; }
  const std::vector<ReportDefinition>& Definitions() const { return definitions_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QString templateFolder() const;
  std::optional<QString> templatePath(QString* why) const;
  void loadReportTemplate(QTreeWidgetItem* node);
  void fillSummary();
  void rebuildPlaceholderMenu();
  void setImage(QTreeWidgetItem* node, int image);
  bool isReportNode(QTreeWidgetItem* node) const;
  void ensureSheetRoom();
  void writeEditBox();
  void setMode(const QString& mode);
  void showDefinition();
  void showParams(const std::vector<ReportParamDefinition>& params);
  ReportDefinition editedDefinition() const;
  std::vector<ReportParamDefinition> editedParams() const;
  void paramCellChanged(int row, int col);
  bool lastFocusWasGrid() const;

  Database& db_;
  std::function<QString(bool)> chooser_;
  std::function<void(const QString&)> preview_;
  QTreeWidgetItem* chosen_ = nullptr;
  std::optional<DatabaseReport> report_;
  std::vector<ReportParamDefinition> params_;
  int editRow_ = 100, editCol_ = 1;
  QString mode_ = QStringLiteral("BROWSE");
  std::vector<ReportDefinition> definitions_;
  int current_ = -1;
  std::optional<qint64> original_;
  QWidget* lastFocused_ = nullptr;
  bool fillingGrid_ = false;
};

}  // namespace his::report_framework
