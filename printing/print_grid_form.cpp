/*
 * Shows a workbook in a modal window and prints it. The entry functions store a grid snapshot and
 * its texts in one shared GridData, then run the window, whose first show event builds book_ from
 * that data. The table view holds no cells: its model and delegate read the workbook through a
 * pointer whenever a cell is painted. A command that alters formats or borders therefore only asks
 * for a repaint, while one that alters sizes, merges, headings or the number of rows goes through
 * ShowBook, which lays the sheet out again. Workbook rows and columns count from 1 and Qt's from
 * 0, so each crossing adds or takes off one.
 */
#include "printing/print_grid_form.h"

#include <QApplication>
#include <QBrush>
#include <QColor>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/base/app_paths.h"
#include "core/messages/messages.h"
#include "printing/page_painter.h"
#include "printing/workbook_xlsx.h"

namespace his::printing {

// The workbook as the sheet on screen reads it: texts, fonts and alignment
// asked for when a cell is painted.
class WorkbookModel : public QAbstractTableModel {
 public:
  // Keeps the pointer only, so the workbook must outlive the model. The window passes the address
  // of its own member and later assigns new contents into it, which leaves the pointer valid.
  WorkbookModel(const Workbook* book, QObject* parent) : QAbstractTableModel(parent), book_(book) {}
  // Nothing stands between the two calls because the workbook has already changed by then. The
  // pair makes the view ask for the row and column counts again, and it also drops the selection.
  void reset() {
    beginResetModel();
    endResetModel();
  }
  // Announces new cell contents without a reset, so the selection survives. An empty sheet has no
  // first or last cell to name, hence the test.
  void changed() {
    if (rowCount() > 0 && columnCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
  }
  // A valid parent would mean children below a cell; a table has none, so the answer is 0 there.
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : book_->maxRow; }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : book_->maxCol; }
  // A place with no cell gives an empty value for whichever role is asked, and the view then falls
  // back on its own font, colours and alignment.
  QVariant data(const QModelIndex& index, int role) const override {
    const Cell* cell = book_->find(index.row() + 1, index.column() + 1);
    if (!cell) return {};
    switch (role) {
      case Qt::DisplayRole:
        return book_->displayText(index.row() + 1, index.column() + 1);
      case Qt::FontRole: {
        QFont font(cell->format.fontName.isEmpty() ? book_->defaultFont : cell->format.fontName);
        // The text zooms with the sheet: 9 points at a view scale of 50 become 4.5. The floor of 1
        // is there because Qt refuses a point size of zero or less.
        font.setPointSizeF(std::max(1.0, cell->format.fontSize * book_->viewScale / 100.0));
        font.setBold(cell->format.bold);
        font.setItalic(cell->format.italic);
        font.setUnderline(cell->format.underline);
        font.setStrikeOut(cell->format.strikeOut);
        return font;
      }
      case Qt::TextAlignmentRole:
        return CellAlignment(cell->format);
      case Qt::ForegroundRole:
        return QColor::fromRgba(cell->format.fontColor);
      case Qt::BackgroundRole:
        // A fill colour of 0 means no fill. Patterns 0 and 1 both paint solid, and any higher
        // number is shown with the same dotted brush, whatever its value.
        if (cell->format.fillColor == 0) return {};
        return cell->format.fillPattern <= 1
                   ? QBrush(QColor::fromRgba(cell->format.fillColor))
                   : QBrush(QColor::fromRgba(cell->format.fillColor), Qt::Dense5Pattern);
      default:
        return {};
    }
  }

 private:
  const Workbook* book_;
};

namespace {

// Column widths are kept in units of 1/38 pixel, so 3800 units are 100 pixels. The page layout
// divides by the same number, and the two must stay equal.
constexpr int kUnitsPerPixel = 38;
// Row heights are in twips, 1440 to the inch; at 96 pixels to the inch that makes 15 for a pixel,
// so a height of 300 is 20 pixels.
constexpr int kTwipsPerPixel = 15;
// Both margins of a cell on screen, as the workbook's builder allows for them.
constexpr int kCellMarginsPx = 10;

// Draws the workbook's cell borders over the cells.
class BorderDelegate : public QStyledItemDelegate {
 public:
  BorderDelegate(const Workbook* book, QObject* parent) : QStyledItemDelegate(parent), book_(book) {}
  // The base class paints background and text first, so the borders come out on top of them.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyledItemDelegate::paint(painter, option, index);
    const Cell* cell = book_->find(index.row() + 1, index.column() + 1);
    if (!cell) return;
    // Pulls the right and bottom lines in by one more pixel to keep them inside the cell: with a
    // cell 100 pixels wide starting at 0, the right line is drawn at x = 98.
    const QRect r = option.rect.adjusted(0, 0, -1, -1);
    // The view uses one painter for many cells, so the black pen must not be left behind for the
    // next one.
    painter->save();
    painter->setPen(Qt::black);
    // Draws one side from a to b. The inward vector is one pixel long and points into the cell, so
    // a double border gets its second line two pixels further in.
    auto edge = [&](BorderStyle style, QPoint a, QPoint b, QPoint inward) {
      if (style == BorderStyle::None) return;
      painter->drawLine(a, b);
      if (style == BorderStyle::Double) painter->drawLine(a + 2 * inward, b + 2 * inward);
    };
    edge(cell->top, r.topLeft(), r.topRight(), {0, 1});
    edge(cell->bottom, r.bottomLeft(), r.bottomRight(), {0, -1});
    edge(cell->left, r.topLeft(), r.bottomLeft(), {1, 0});
    edge(cell->right, r.topRight(), r.bottomRight(), {-1, 0});
    painter->restore();
  }

 private:
  const Workbook* book_;
};

// An empty caption makes the hint serve as the button's text as well. The bar is the button's
// parent and deletes it.
QToolButton* ToolButton(QToolBar* bar, const QString& name, const QString& hint, const QString& caption) {
  auto* b = new QToolButton(bar);
  b->setObjectName(name);
  b->setToolTip(hint);
  b->setText(caption.isEmpty() ? hint : caption);
  bar->addWidget(b);
  return b;
}

}  // namespace

// One object for the whole program, created at the first call. The recount button reads it again
// long after the window opened, so it has to outlive the call that filled it.
GridData& PrintGridData() {
  static GridData data;
  return data;
}

namespace {
void ShowPrintGrid(std::optional<GridSnapshot> grid, const QString& title, const QString& subtitle,
                   const QString& footer1, const QString& footer2, const QString& text6, const QString& text7) {
  // The data must be complete before the window runs, because the window's first show event builds
  // the workbook from it. exec returns only when the window is closed.
  GridData& data = PrintGridData();
  data.grid = std::move(grid);
  data.title = title;
  data.subtitle = subtitle;
  data.footer1 = footer1;
  data.footer2 = footer2;
  data.text6 = text6;
  data.text7 = text7;
  TfrmPrintGrid window(QApplication::activeWindow());
  window.exec();
}
}  // namespace

void PrintGrid(QTableView* grid, const QString& title, const QString& subtitle, const QString& footer1,
               const QString& footer2, const QString& text6, const QString& text7) {
  // A null grid is passed on as no snapshot. The build then clears the workbook and reports
  // NoGrid, for which the window shows an empty sheet and no message.
  ShowPrintGrid(grid ? std::optional<GridSnapshot>(SnapshotGrid(*grid)) : std::nullopt, title, subtitle, footer1,
                footer2, text6, text7);
}

void PrintGridSnapshot(const GridSnapshot& grid, const QString& title, const QString& subtitle,
                       const QString& footer1, const QString& footer2, const QString& text6, const QString& text7) {
  ShowPrintGrid(grid, title, subtitle, footer1, footer2, text6, text7);
}

bool PrintWorkbook(const Workbook& book, QPrinter& printer) {
  // Takes the whole sheet of paper in its current orientation, not the printable part, since
  // LayOutWorkbook takes its own margins off this size.
  const QSizeF page = printer.pageLayout().fullRect(QPageLayout::Millimeter).size();
  return PaintReport(printer, LayOutWorkbook(book, page));
}

// Only builds the widgets and connects them; book_ is still empty afterwards. Menu entries and
// tool buttons mostly lead to the same commands, so a change to a command reaches both.
TfrmPrintGrid::TfrmPrintGrid(QWidget* parent) : QDialog(parent) {
  setObjectName("frmPrintGrid");
  setWindowTitle(QString());
  setWindowState(Qt::WindowMaximized);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  MainMenu = new QMenuBar(this);
  layout->setMenuBar(MainMenu);
  auto* bar = new QToolBar(this);
  layout->addWidget(bar);
  ToolBtnOpen = ToolButton(bar, "ToolBtnOpen", "打开文件", {});
  ToolBtnSave = ToolButton(bar, "ToolBtnSave", "保存文件", "保存(&S)...");
  ToolBtnReply = ToolButton(bar, "ToolBtnReply", "重新统计", {});
  ToolBtnSetPrinter = ToolButton(bar, "ToolBtnSetPrinter", "打印设置", {});
  ToolBtnPrint = ToolButton(bar, "ToolBtnPrint", "打印", "打印");
  bar->addSeparator();
  bar->addWidget(new QLabel("显示比例：", bar));
  cmbScale = new QComboBox(bar);
  cmbScale->addItems({"10", "25", "50", "75", "100", "150", "200", "400"});
  // No zoom is preselected; the box stays blank until the operator picks one.
  cmbScale->setCurrentIndex(-1);
  bar->addWidget(cmbScale);
  bar->addWidget(new QLabel("%", bar));
  bar->addSeparator();
  ToolBtnFont = ToolButton(bar, "ToolBtnFont", "设置字体", {});
  ToolBtnLeft = ToolButton(bar, "ToolBtnLeft", "左对齐", {});
  ToolBtnCenter = ToolButton(bar, "ToolBtnCenter", "居中", {});
  ToolBtnRight = ToolButton(bar, "ToolBtnRight", "右对齐", {});
  ToolBtnGeneral = ToolButton(bar, "ToolBtnGeneral", "一般格式", {});
  ToolBtnCurrency = ToolButton(bar, "ToolBtnCurrency", "货币格式", {});
  ToolBtnFixed = ToolButton(bar, "ToolBtnFixed", "千分符格式", {});
  ToolBtnPercent = ToolButton(bar, "ToolBtnPercent", "百分数格式", {});
  ToolBtnNoBorder = ToolButton(bar, "ToolBtnNoBorder", "清除边框", {});
  ToolBtnFillBorder = ToolButton(bar, "ToolBtnFillBorder", "生成内外边框", {});
  ToolBtnBorder = ToolButton(bar, "ToolBtnBorder", "生成外边框", {});
  ToolBtnCenterBorder = ToolButton(bar, "ToolBtnCenterBorder", "生成内边框", {});
  bar->addSeparator();
  ToolBtnExit = ToolButton(bar, "ToolBtnExit", "退出", {});

  F1Book1 = new QTableView(this);
  F1Book1->setObjectName("F1Book1");
  // sheet_ and the view's model must be the same object: SelectRange and ChangeSelection go
  // through sheet_, while ShowWorkbookOn resets whatever model it finds on the view.
  sheet_ = new WorkbookModel(&book_, this);
  F1Book1->setModel(sheet_);
  F1Book1->setItemDelegate(new BorderDelegate(&book_, F1Book1));
  F1Book1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Allows several separate ranges at once; the format and border commands work on each of them.
  F1Book1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  layout->addWidget(F1Book1, 1);

  QMenu* file = MainMenu->addMenu("文件(&F)");
  connect(file->addAction("打开(&O)"), &QAction::triggered, this, &TfrmPrintGrid::OpenFile);
  connect(file->addAction("保存(&S)"), &QAction::triggered, this, &TfrmPrintGrid::SaveFile);
  connect(file->addAction("退出(&X)"), &QAction::triggered, this, &QDialog::close);
  QMenu* edit = MainMenu->addMenu("编辑(&E)");
  QMenu* horizontal = edit->addMenu("水平对齐方式(&H)");
  connect(horizontal->addAction("左对齐(&L)"), &QAction::triggered, this, [this] { AlignHorizontal(CellHAlign::Left); });
  connect(horizontal->addAction("居中(&M)"), &QAction::triggered, this, [this] { AlignHorizontal(CellHAlign::Center); });
  connect(horizontal->addAction("右对齐(&R)"), &QAction::triggered, this, [this] { AlignHorizontal(CellHAlign::Right); });
  QMenu* vertical = edit->addMenu("垂直对齐方式(&V)");
  connect(vertical->addAction("上对齐(&T)"), &QAction::triggered, this, [this] { AlignVertical(CellVAlign::Top); });
  connect(vertical->addAction("居中(&M)"), &QAction::triggered, this, [this] { AlignVertical(CellVAlign::Center); });
  connect(vertical->addAction("下对齐(&B)"), &QAction::triggered, this, [this] { AlignVertical(CellVAlign::Bottom); });
  QMenu* format = MainMenu->addMenu("格式(&O)");
  connect(format->addAction("字体(&F)..."), &QAction::triggered, this, &TfrmPrintGrid::ChooseFont);
  connect(format->addAction("普通格式(G)"), &QAction::triggered, this,
          [this] { SetNumberFormat(CellNumberFormat::General); });
  connect(format->addAction("货币格式(&C)"), &QAction::triggered, this,
          [this] { SetNumberFormat(CellNumberFormat::Currency); });
  connect(format->addAction("千位分隔符(&S)"), &QAction::triggered, this,
          [this] { SetNumberFormat(CellNumberFormat::Fixed); });
  connect(format->addAction("百分数(&P)"), &QAction::triggered, this,
          [this] { SetNumberFormat(CellNumberFormat::Percent); });
  connect(MainMenu->addAction("退出(&X)"), &QAction::triggered, this, &QDialog::close);

  connect(ToolBtnOpen, &QToolButton::clicked, this, &TfrmPrintGrid::OpenFile);
  connect(ToolBtnSave, &QToolButton::clicked, this, &TfrmPrintGrid::SaveFile);
  // BuildWorkbook is virtual, and the connection calls it as such, so a derived window's own
  // version runs here too.
  connect(ToolBtnReply, &QToolButton::clicked, this, &TfrmPrintGrid::BuildWorkbook);
  connect(ToolBtnSetPrinter, &QToolButton::clicked, this, &TfrmPrintGrid::SetPrinter);
  connect(ToolBtnPrint, &QToolButton::clicked, this, &TfrmPrintGrid::PrintBook);
  connect(ToolBtnExit, &QToolButton::clicked, this, &QDialog::close);
  // The activated signal comes from the operator's choice only, not from setting the index in
  // code.
  connect(cmbScale, &QComboBox::activated, this, [this](int i) { SetScale(cmbScale->itemText(i).toInt()); });
  connect(ToolBtnFont, &QToolButton::clicked, this, &TfrmPrintGrid::ChooseFont);
  connect(ToolBtnLeft, &QToolButton::clicked, this, [this] { AlignFromToolBar(CellHAlign::Left); });
  connect(ToolBtnCenter, &QToolButton::clicked, this, [this] { AlignFromToolBar(CellHAlign::Center); });
  connect(ToolBtnRight, &QToolButton::clicked, this, [this] { AlignFromToolBar(CellHAlign::Right); });
  connect(ToolBtnGeneral, &QToolButton::clicked, this, [this] { SetNumberFormat(CellNumberFormat::General); });
  connect(ToolBtnCurrency, &QToolButton::clicked, this, [this] { SetNumberFormat(CellNumberFormat::Currency); });
  connect(ToolBtnFixed, &QToolButton::clicked, this, [this] { SetNumberFormat(CellNumberFormat::Fixed); });
  connect(ToolBtnPercent, &QToolButton::clicked, this, [this] { SetNumberFormat(CellNumberFormat::Percent); });
  connect(ToolBtnNoBorder, &QToolButton::clicked, this, &TfrmPrintGrid::ClearBorders);
  connect(ToolBtnFillBorder, &QToolButton::clicked, this, &TfrmPrintGrid::FillBorders);
  connect(ToolBtnBorder, &QToolButton::clicked, this, &TfrmPrintGrid::OuterBorder);
  connect(ToolBtnCenterBorder, &QToolButton::clicked, this, &TfrmPrintGrid::InnerBorders);
}

// Building waits for the first show, since a virtual call in the constructor would not reach a
// derived window's BuildWorkbook. The flag is set before the build, which may open a message, so a
// further show event does not build again and overwrite the operator's changes.
void TfrmPrintGrid::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (built_) return;
  built_ = true;
  BuildWorkbook();
}

void TfrmPrintGrid::BuildWorkbook() {
  // The namespace must be named, because the method of the same name hides the free function. The
  // result replaces book_ in place, so earlier edits are lost; only a template that fails to load
  // leaves the old contents.
  const BuildResult result = printing::BuildWorkbook(PrintGridData(), &book_, workingDir());
  // The sheet is laid out before the status is looked at, so a message appears over the current
  // state. With NoRows that is the title and heading without records.
  ShowBook();
  switch (result.status) {
    case BuildStatus::UnknownGrid:
      ShowMessageDialog("提示", "参数Grid传入有误！或无法识别的Grid");
      break;
    case BuildStatus::TemplateFailed:
      ShowMessageDialog("提示", "找不到模板！", result.error);
      break;
    case BuildStatus::NoRows:
      ShowErrorBox("没有您要的统计结果！");
      break;
    case BuildStatus::Built:
      SelectRange({1, 1, 1, 1});
      break;
    case BuildStatus::NoGrid:
      break;
  }
  // Unlike a report of old, the build never ends the session's open work:
  // the list window that called may hold some.
}

void ShowWorkbookOn(QTableView* view, const Workbook& book) {
  // The reset comes first, because the widths, heights and spans set below need the view to know
  // the new row and column counts.
  if (auto* model = dynamic_cast<WorkbookModel*>(view->model())) model->reset();
  // The view stores spans itself, so those of the previous layout have to go before the current
  // merges are set.
  view->clearSpans();
  view->setShowGrid(book.showGridLines);
  view->horizontalHeader()->setVisible(book.showColHeading);
  view->verticalHeader()->setVisible(book.showRowHeading);
  const double scale = book.viewScale / 100.0;
  for (int c = 1; c <= book.maxCol; ++c) {
    const int width = book.colWidth(c);
    // Width 0 stands for a hidden column. The call is made for the others too, since a column
    // hidden by an earlier layout must come back.
    view->setColumnHidden(c - 1, width == 0);
    // The text zooms, the cell's margins stay: a column that shows its text
    // whole at 100 % does so at every zoom.
    if (width > 0)
      view->setColumnWidth(
          c - 1, std::max(1, int(std::ceil(std::max(0.0, width / double(kUnitsPerPixel) - kCellMarginsPx) * scale +
                                          std::min(double(width) / kUnitsPerPixel, double(kCellMarginsPx))))));
  }
  // Rows of the standard height need no call of their own.
  QHeaderView* rows = view->verticalHeader();
  // A standard height of 300 twips is 20 pixels, or 15 at 75 %. The floor keeps a row from being
  // sized to nothing at a small zoom.
  rows->setDefaultSectionSize(std::max(1, int(book.standardRowHeight / kTwipsPerPixel * scale)));
  // The spare row at the end, 2 twips high, comes to 0 pixels here and is raised to 1.
  for (int r = 1; r <= book.maxRow; ++r)
    if (book.rowHeight(r) != book.standardRowHeight)
      view->setRowHeight(r - 1, std::max(1, int(book.rowHeight(r) / kTwipsPerPixel * scale)));
  // Merges reaching past the sheet are passed over, as are those of a single cell, which need no
  // span. A merge of row 1, columns 1 to 5, becomes a span at 0, 0 of one row and five columns.
  for (const CellRange& m : book.merges())
    if (m.row2 <= book.maxRow && m.col2 <= book.maxCol && (m.row2 > m.row1 || m.col2 > m.col1))
      view->setSpan(m.row1 - 1, m.col1 - 1, m.row2 - m.row1 + 1, m.col2 - m.col1 + 1);
}

// Model and delegate belong to the view and go with it; the workbook does not, and must outlive
// the view. Widths, heights and spans are set only once ShowWorkbookOn is called.
QTableView* NewWorkbookView(const Workbook* book, QWidget* parent) {
  auto* view = new QTableView(parent);
  view->setModel(new WorkbookModel(book, view));
  view->setItemDelegate(new BorderDelegate(book, view));
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  return view;
}

void TfrmPrintGrid::ShowBook() { ShowWorkbookOn(F1Book1, book_); }

// Selected rows 2 to 4 and columns 0 to 1 in Qt's count come out as {3, 1, 5, 2}. The list is
// empty when there is neither a selection nor a current cell, so callers that use its first entry
// must test for that.
QList<CellRange> TfrmPrintGrid::Selection() const {
  QList<CellRange> ranges;
  for (const QItemSelectionRange& s : F1Book1->selectionModel()->selection())
    ranges << CellRange{s.top() + 1, s.left() + 1, s.bottom() + 1, s.right() + 1};
  const QModelIndex current = F1Book1->currentIndex();
  if (ranges.isEmpty() && current.isValid())
    ranges << CellRange{current.row() + 1, current.column() + 1, current.row() + 1, current.column() + 1};
  return ranges;
}

void TfrmPrintGrid::SelectRange(const CellRange& range) {
  F1Book1->clearSelection();
  // A range outside the sheet leaves nothing selected, which also covers a sheet without any rows.
  if (range.row2 > sheet_->rowCount() || range.col2 > sheet_->columnCount()) return;
  F1Book1->selectionModel()->select(
      QItemSelection(sheet_->index(range.row1 - 1, range.col1 - 1), sheet_->index(range.row2 - 1, range.col2 - 1)),
      QItemSelectionModel::Select);
}

// Runs the change on each selected range and repaints without a reset, so the operator can apply
// several commands to the same cells. A change that touches sizes, merges or counts needs ShowBook
// instead, because the view would keep its old layout.
template <typename Change>
void TfrmPrintGrid::ChangeSelection(Change change) {
  const QList<CellRange> ranges = Selection();
  for (const CellRange& range : ranges) change(range);
  // Formats only: the sheet repaints its cells, selection and all.
  sheet_->changed();
  F1Book1->viewport()->update();
}

void TfrmPrintGrid::OpenFile() {
  const QString path =
      chooser_ ? chooser_(false) : QFileDialog::getOpenFileName(this, "打开文件", QString(), "工作簿 (*.VTS *.vts)");
  if (path.isEmpty()) return;
  QString error;
  std::optional<Workbook> loaded = Workbook::load(path, &error);
  if (!loaded) {
    // The workbook stays as it was; the operator learns why.
    ShowMessageDialog("提示", "打开文件失败！", error);
    return;
  }
  // Assigned only after the whole file was read, and into the same object the model points to.
  book_ = *loaded;
  ShowBook();
}

void TfrmPrintGrid::SaveFile() {
  // The spare row is dropped before the name is asked, so it is gone from the sheet even when the
  // dialog is cancelled. A second save finds no spare row and removes nothing.
  book_.removeSpareRow();
  ShowBook();
  QString selected;
  QString path = chooser_ ? chooser_(true)
                          : QFileDialog::getSaveFileName(this, "保存文件", QString(),
                                                         "工作簿 (*.VTS);;Excel 工作簿 (*.xlsx)", &selected);
  if (path.isEmpty()) return;
  // A name typed without a suffix gets one from the filter picked in the dialog. With a chooser
  // set, no filter is reported and the suffix becomes .VTS.
  if (QFileInfo(path).suffix().isEmpty()) path += selected.contains("xlsx") ? ".xlsx" : ".VTS";
  QString error;
  // The suffix decides, not the filter: "list.xlsx" is written as a spreadsheet even under the
  // .VTS filter.
  const bool xlsx = QFileInfo(path).suffix().compare("xlsx", Qt::CaseInsensitive) == 0;
  const bool saved = xlsx ? SaveWorkbookXlsx(book_, path, &error) : book_.save(path);
  // A list the operator believes saved must be saved.
  if (!saved) ShowMessageDialog("提示", "保存文件失败！", error.isEmpty() ? path : error);
}

void TfrmPrintGrid::SetPrinter() {
  // The printer is created at first use and then kept, so what is set here still holds when
  // PrintBook runs later.
  if (!printer_) printer_ = std::make_unique<QPrinter>();
  QPageSetupDialog dialog(printer_.get(), this);
  dialog.exec();
}

void TfrmPrintGrid::PrintBook() {
  if (!printer_) printer_ = std::make_unique<QPrinter>();
  QPrintDialog dialog(printer_.get(), this);
  if (dialog.exec() != QDialog::Accepted) return;
  PrintWorkbook(book_, *printer_);
}

void TfrmPrintGrid::SetScale(int percent) {
  // Text that is not a number arrives as 0 and is ignored. The scale affects the screen only;
  // LayOutWorkbook does not read it.
  if (percent <= 0) return;
  book_.viewScale = percent;
  ShowBook();
}

void TfrmPrintGrid::ChooseFont() {
  const QList<CellRange> ranges = Selection();
  if (ranges.isEmpty()) return;
  // The dialog starts from the top left cell of the first range, even if the selection mixes
  // fonts. Accepting it sets all six font properties on the whole selection; colour, alignment and
  // number format stay.
  const CellFormat current = book_.format(ranges.first().row1, ranges.first().col1);
  QFont preset(current.fontName.isEmpty() ? book_.defaultFont : current.fontName);
  preset.setPointSizeF(current.fontSize);
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, preset, this);
  if (!ok) return;
  ChangeSelection([&](const CellRange& range) {
    ChangeFormat(book_, range, [&](CellFormat& f) {
      f.fontName = chosen.family();
      f.fontSize = chosen.pointSizeF();
      f.bold = chosen.bold();
      f.italic = chosen.italic();
      f.underline = chosen.underline();
      f.strikeOut = chosen.strikeOut();
    });
  });
}

void TfrmPrintGrid::AlignFromToolBar(CellHAlign align) {
  ChangeSelection([&](const CellRange& range) {
    ChangeFormat(book_, range, [&](CellFormat& f) {
      f.hAlign = align;
      f.wrap = true;
      f.vAlign = CellVAlign::Bottom;
    });
  });
}

void TfrmPrintGrid::AlignHorizontal(CellHAlign align) {
  ChangeSelection([&](const CellRange& range) {
    ChangeFormat(book_, range, [&](CellFormat& f) {
      f.hAlign = align;
      f.wrap = true;
    });
  });
}

void TfrmPrintGrid::AlignVertical(CellVAlign align) {
  ChangeSelection([&](const CellRange& range) {
    ChangeFormat(book_, range, [&](CellFormat& f) {
      f.vAlign = align;
      f.wrap = true;
    });
  });
}

// Stores the format and leaves the cell's text alone; displayText applies it each time the text is
// shown or laid out.
void TfrmPrintGrid::SetNumberFormat(CellNumberFormat format) {
  ChangeSelection([&](const CellRange& range) {
    ChangeFormat(book_, range, [&](CellFormat& f) { f.number = format; });
  });
}

// BorderStyle::None erases lines, unlike std::nullopt, which leaves them as they are.
void TfrmPrintGrid::ClearBorders() {
  ChangeSelection([&](const CellRange& r) { SetBorders(book_, r, BorderStyle::None, BorderStyle::None); });
}

void TfrmPrintGrid::FillBorders() {
  ChangeSelection([&](const CellRange& r) { SetBorders(book_, r, BorderStyle::Double, BorderStyle::Thin); });
}

// The std::nullopt keeps whatever lines the range has inside; InnerBorders does the reverse and
// keeps the outline.
void TfrmPrintGrid::OuterBorder() {
  ChangeSelection([&](const CellRange& r) { SetBorders(book_, r, BorderStyle::Thin, std::nullopt); });
}

void TfrmPrintGrid::InnerBorders() {
  ChangeSelection([&](const CellRange& r) { SetBorders(book_, r, std::nullopt, BorderStyle::Thin); });
}

void TfrmPrintGrid::ChangeSelectedRanges(const std::function<void(Workbook&, const CellRange&)>& change) {
  ChangeSelection([&](const CellRange& r) { change(book_, r); });
}

// Merging leaves the covered cells' texts in the workbook, so they show again after
// UnmergeSelection. Single cells are skipped, and ShowBook drops the selection.
void TfrmPrintGrid::MergeSelection() {
  for (const CellRange& r : Selection())
    if (r.row2 > r.row1 || r.col2 > r.col1) book_.merge(r);
  ShowBook();
}

void TfrmPrintGrid::UnmergeSelection() {
  for (const CellRange& r : Selection()) book_.unmerge(r);
  ShowBook();
}

// Works on the first range only. With rows 3 to 5 selected, three empty rows go in before row 3
// and the old row 3 becomes row 6.
void TfrmPrintGrid::InsertRowsAtSelection() {
  const QList<CellRange> ranges = Selection();
  if (ranges.isEmpty()) return;
  book_.insertRows(ranges.first().row1, ranges.first().row2 - ranges.first().row1 + 1);
  ShowBook();
}

void TfrmPrintGrid::DeleteRowsAtSelection() {
  const QList<CellRange> ranges = Selection();
  if (ranges.isEmpty()) return;
  book_.deleteRows(ranges.first().row1, ranges.first().row2 - ranges.first().row1 + 1);
  ShowBook();
}

void TfrmPrintGrid::InsertColsAtSelection() {
  const QList<CellRange> ranges = Selection();
  if (ranges.isEmpty()) return;
  book_.insertCols(ranges.first().col1, ranges.first().col2 - ranges.first().col1 + 1);
  ShowBook();
}

void TfrmPrintGrid::DeleteColsAtSelection() {
  const QList<CellRange> ranges = Selection();
  if (ranges.isEmpty()) return;
  book_.deleteCols(ranges.first().col1, ranges.first().col2 - ranges.first().col1 + 1);
  ShowBook();
}

void TfrmPrintGrid::SetHeadings(bool rowHeading, bool colHeading) {
  book_.showRowHeading = rowHeading;
  book_.showColHeading = colHeading;
  ShowBook();
}

}  // namespace his::printing
