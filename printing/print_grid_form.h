#pragma once
// TfrmPrintGrid (no caption): the grid printer. PrintGrid copies what a list
// window's grid shows into a workbook with a title, a subtitle, a sums row
// and footer lines, and shows it in this modal window, where the operator
// changes fonts, alignment, number formats and borders, saves the workbook
// as ".VTS" or as an ".xlsx" file a spreadsheet program opens, opens a
// ".VTS" workbook, sets up the printer and prints. The sheet on screen is a
// view over the workbook (no item per cell), so a year's list opens at once.

#include <QDialog>
#include <QPrinter>
#include <functional>
#include <memory>

#include "printing/print_grid_service.h"

class QComboBox;
class QMenuBar;
class QTableView;
class QToolButton;

namespace his::printing {

// The grid data PrintGrid fills before the window opens; it stays set until
// the next call.
GridData& PrintGridData();

// Shows the grid printer modally for the grid with the titles and footers;
// any text may be empty; text6 and text7 are kept but never printed.
void PrintGrid(QTableView* grid, const QString& title, const QString& subtitle, const QString& footer1,
               const QString& footer2, const QString& text6, const QString& text7);

// The same for a grid snapshot the caller completed (a window whose grid
// shows footers hands them in the snapshot's sums row).
void PrintGridSnapshot(const GridSnapshot& grid, const QString& title, const QString& subtitle,
                       const QString& footer1, const QString& footer2, const QString& text6, const QString& text7);

// Prints the workbook's pages on the printer. False when it cannot paint.
bool PrintWorkbook(const Workbook& book, QPrinter& printer);

class WorkbookModel;

// A read-only view of the workbook (a report's split sheet shown in place of
// its grid); ShowWorkbookOn lays it out again after the book changed.
QTableView* NewWorkbookView(const Workbook* book, QWidget* parent);
void ShowWorkbookOn(QTableView* view, const Workbook& book);

class TfrmPrintGrid : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmPrintGrid(QWidget* parent = nullptr);

  const Workbook& Book() const { return book_; }
  Workbook& Book() { return book_; }

  // Builds the workbook from PrintGridData() and shows it ("重新统计" too); a
  // window showing another workbook builds its own.
  virtual void BuildWorkbook();
  // The selected ranges of the sheet (the current cell when nothing is selected).
  QList<CellRange> Selection() const;
  void SelectRange(const CellRange& range);

  QMenuBar* MainMenu;
  QTableView* F1Book1;
  QComboBox* cmbScale;
  QToolButton* ToolBtnOpen;
  QToolButton* ToolBtnSave;
  QToolButton* ToolBtnReply;
  QToolButton* ToolBtnSetPrinter;
  QToolButton* ToolBtnPrint;
  QToolButton* ToolBtnExit;
  QToolButton* ToolBtnFont;
  QToolButton* ToolBtnLeft;
  QToolButton* ToolBtnCenter;
  QToolButton* ToolBtnRight;
  QToolButton* ToolBtnGeneral;
  QToolButton* ToolBtnCurrency;
  QToolButton* ToolBtnFixed;
  QToolButton* ToolBtnPercent;
  QToolButton* ToolBtnNoBorder;
  QToolButton* ToolBtnFillBorder;
  QToolButton* ToolBtnBorder;
  QToolButton* ToolBtnCenterBorder;

  // File names for "打开" and "保存"; by default the file dialogs. The name
  // saved decides the format: ".xlsx" a spreadsheet file, else ".VTS".
  void SetFileChooser(std::function<QString(bool save)> chooser) { chooser_ = std::move(chooser); }

  // The commands (tool bar and menu).
  void OpenFile();
  void SaveFile();
  void SetPrinter();
  void PrintBook();
  void SetScale(int percent);
  void ChooseFont();
  // Tool bar: horizontal alignment, wrap on, vertical bottom.
  void AlignFromToolBar(CellHAlign align);
  // Menu: one direction changed, wrap on, the other kept.
  void AlignHorizontal(CellHAlign align);
  void AlignVertical(CellVAlign align);
  void SetNumberFormat(CellNumberFormat format);
  void ClearBorders();
  void FillBorders();
  void OuterBorder();
  void InnerBorders();
  // Applies a change to every selected range of the workbook and repaints
  // (formats, borders, fills).
  void ChangeSelectedRanges(const std::function<void(Workbook&, const CellRange&)>& change);
  // Merges the selected cells, or undoes the merges they lie in.
  void MergeSelection();
  void UnmergeSelection();
  // Whole rows or columns inserted at the selection (as many as it spans) or removed.
  void InsertRowsAtSelection();
  void DeleteRowsAtSelection();
  void InsertColsAtSelection();
  void DeleteColsAtSelection();
  void SetHeadings(bool rowHeading, bool colHeading);
  // Shows the workbook again after it was changed outside the commands.
  void Refresh() { ShowBook(); }

 protected:
  void showEvent(QShowEvent* event) override;
  // Shows Book() on the sheet.
  void ShowBook();

 private:
  template <typename Change>
  void ChangeSelection(Change change);

  Workbook book_;
  WorkbookModel* sheet_ = nullptr;
  std::function<QString(bool)> chooser_;
  bool built_ = false;
  std::unique_ptr<QPrinter> printer_;
};

}  // namespace his::printing
