#pragma once
// TfrmZYSF_DecisionPrint "立方体报表打印": the print shell of a cross table.
// A statistics window fills its workbook (title in row 1, the period, print
// date and operator in row 2, the cross table below, the pivot's "Sum" shown
// as "小计", or "合计" in the last row or column) and shows it; the operator
// prints it, previews it, sets the page up or saves it as ".xlsx" (or our
// ".VTS"). Failures are said.
#include <QPageLayout>
#include <QWidget>
#include <functional>
#include <vector>

#include "printing/print_grid_service.h"

class QToolButton;

namespace his::report_framework {

class TfrmZYSF_DecisionPrint : public QWidget {
  Q_OBJECT
 public:
  explicit TfrmZYSF_DecisionPrint(QWidget* parent = nullptr);

  // Fills the workbook from a cross table's cells (heading row and column
  // included, "Sum" where totals stand); the second row is the period line
  // with the print date and the operator after it, or, `wholeLine`, the
  // period line as the caller wrote it.
  void FillCrossTable(const QString& title, const QString& periodLine, const std::vector<QStringList>& cells,
                      bool wholeLine = false);
  const printing::Workbook& Book() const { return book_; }

  // The save dialog (a test answers it); "" cancels.
  void SetFileChooser(std::function<QString()> chooser) { chooser_ = std::move(chooser); }

  void PrintClick();    // "打印(&P)"
  void SaveClick();     // "另存(A)"
  void PreviewClick();  // "预览(&V)"
  void SetupClick();    // "设置(&S)"

  QToolButton* btnPrint = nullptr;
  QToolButton* btnSave = nullptr;
  QToolButton* btnPreview = nullptr;
  QToolButton* btnSetup = nullptr;
  QToolButton* btnExit = nullptr;

 private:
  printing::PreparedReport pages() const;
  printing::Workbook book_;
  QPageLayout page_;
  std::function<QString()> chooser_;
};

}  // namespace his::report_framework
