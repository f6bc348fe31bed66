/*
 * Builds a dialog where a report's template is drawn on a sheet and the report's definition and
 * parameter rows are maintained in the database. Choosing a tree node reads the report into
 * report_ and params_, loads its template and refills the summary page and placeholder menu.
 * Storing writes the sheet to the template file and then that file's bytes to the database. The
 * maintenance page works on its own list, definitions_ with the index current_, and mode_ decides
 * whether its fields can be edited. The database reads made here end with a rollback, whether they
 * succeed or fail.
 */
#include "report_framework/report_designer_form.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/base/app_paths.h"
#include "core/messages/messages.h"
#include "core/session/session_state.h"
#include "report_framework/database_report_form.h"

namespace his::report_framework {

namespace {

using printing::BorderStyle;
using printing::CellRange;
using printing::Workbook;

// The sheet of the designer: it shows the templates the designer loads,
// never a grid of its own.
class DesignSheet : public printing::TfrmPrintGrid {
 public:
  // Qt::Widget drops window flags, so the sheet sits inside the template tab as a child instead of
  // opening as a window of its own.
  explicit DesignSheet(QWidget* parent) : TfrmPrintGrid(parent) { setWindowFlags(Qt::Widget); }
  void BuildWorkbook() override {}
};

// What the sheet shows beyond the template's own cells, so any cell can be drawn on.
constexpr int kSheetRows = 60, kSheetCols = 26;

// The last row and column holding text, a format or a line.
std::pair<int, int> UsedExtent(const Workbook& book) {
  // A book with nothing drawn gives {0, 0}. Text in row 5, column 3 together with a merge ending
  // at row 6, column 8 gives {6, 8}: the two maxima are taken separately and need not belong to
  // one cell.
  int rows = 0, cols = 0;
  const printing::Cell blank;
  for (int r = 1; r <= book.maxRow; ++r)
    for (int c = 1; c <= book.maxCol; ++c) {
      const printing::Cell* cell = book.find(r, c);
      if (!cell) continue;
      // Lines and alignment are compared with a default-built cell, so a cell that exists but was
      // left at its defaults does not count. Of the format, fill, boldness and horizontal
      // alignment are looked at; a different font size alone does not extend the used area.
      const bool used = !cell->text.isEmpty() || cell->left != blank.left || cell->top != blank.top ||
                        cell->right != blank.right || cell->bottom != blank.bottom ||
                        cell->format.fillPattern != 0 || cell->format.bold ||
                        cell->format.hAlign != blank.format.hAlign;
      if (!used) continue;
      rows = std::max(rows, r);
      cols = std::max(cols, c);
    }
  // A merged range can reach past the last cell with content, and an extent that stopped inside it
  // would cut the range.
  for (const CellRange& m : book.merges()) {
    rows = std::max(rows, m.row2);
    cols = std::max(cols, m.col2);
  }
  return {rows, cols};
}

// Text and tooltip start out the same. A caller that wants a shorter caption, as btnShow does,
// sets the text afterwards on the returned button.
QToolButton* Tool(QToolBar* bar, const QString& name, const QString& hint) {
  auto* b = new QToolButton(bar);
  b->setObjectName(name);
  b->setToolTip(hint);
  b->setText(hint);
  bar->addWidget(b);
  return b;
}

// QSpinBox forces values into its range, so a row of 0 becomes 1 in the box. StoreTemplate writes
// back what the box holds.
QSpinBox* NumberBox(QWidget* parent, const QString& name) {
  auto* box = new QSpinBox(parent);
  box->setObjectName(name);
  box->setRange(1, 99);
  return box;
}

}  // namespace

TfrmReportBuild::TfrmReportBuild(Database& db, QWidget* parent) : QDialog(parent), db_(db) {
  setObjectName(QStringLiteral("frmReportBuild"));
  setWindowTitle(QStringLiteral("报表设计"));
  setWindowState(Qt::WindowMaximized);
  // PreviewReport goes through this function member, so the way a report is opened can be replaced
  // without changing the button's handler.
  preview_ = [this](const QString& name) { OpenReportByName(db_, name); };
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  MainMenu = new QMenuBar(this);
  layout->setMenuBar(MainMenu);

  auto* bar = new QToolBar(this);
  layout->addWidget(bar);
  btnOpen = Tool(bar, QStringLiteral("btnOpen"), QStringLiteral("打开"));
  btnStore = Tool(bar, QStringLiteral("btnStore"), QStringLiteral("保存"));
  btnPreview = Tool(bar, QStringLiteral("btnPreview"), QStringLiteral("报表预览"));
  btnRefresh = Tool(bar, QStringLiteral("btnRefresh"), QStringLiteral("刷新"));
  bar->addSeparator();
  struct Edge {
    const char* name;
    const char* hint;
    RangeEdges edges;
  };
  constexpr auto thin = BorderStyle::Thin;
  constexpr auto none = BorderStyle::None;
  // The four values stand for top, left, bottom and right. nullopt gives no style for an edge,
  // while none is passed on as a style: 下边框 names one edge, but 上下边框 names four, two of them thin
  // and two none.
  const Edge edges[] = {
      {"btnBottom", "下边框", {std::nullopt, std::nullopt, thin, std::nullopt}},
      {"btnTop", "上边框", {thin, std::nullopt, std::nullopt, std::nullopt}},
      {"btnLeft", "左边框", {std::nullopt, thin, std::nullopt, std::nullopt}},
      {"btnRight", "右边框", {std::nullopt, std::nullopt, std::nullopt, thin}},
      {"btnTopBottom", "上下边框", {thin, none, thin, none}},
      {"btnOpenRight", "左上下边框", {thin, thin, thin, none}},
      {"btnOpenLeft", "右上下边框", {thin, none, thin, thin}},
  };
  for (const Edge& e : edges) {
    QToolButton* b = Tool(bar, QString::fromLatin1(e.name), QString::fromUtf8(e.hint));
    // Copied because the lambda runs long after the constructor has returned, when the edges table
    // no longer exists.
    const RangeEdges set = e.edges;
    connect(b, &QToolButton::clicked, this, [this, set] {
      Sheet->ChangeSelectedRanges([&](Workbook& book, const CellRange& r) { SetRangeEdges(book, r, set); });
    });
  }
  connect(Tool(bar, QStringLiteral("btnMerge"), QStringLiteral("合并单元格")), &QToolButton::clicked, this,
          [this] { Sheet->MergeSelection(); });
  connect(Tool(bar, QStringLiteral("btnSplit"), QStringLiteral("取消合并")), &QToolButton::clicked, this,
          [this] { Sheet->UnmergeSelection(); });
  QToolButton* shown = Tool(bar, QStringLiteral("btnShow"), QStringLiteral("显示列数"));
  shown->setText(QStringLiteral("显示"));
  connect(shown, &QToolButton::clicked, this, [this] {
    Sheet->ChangeSelectedRanges([](Workbook& book, const CellRange& r) { MarkCellsShown(book, r, true); });
  });
  connect(Tool(bar, QStringLiteral("btnHide"), QStringLiteral("隐藏")), &QToolButton::clicked, this, [this] {
    Sheet->ChangeSelectedRanges([](Workbook& book, const CellRange& r) { MarkCellsShown(book, r, false); });
  });
  connect(Tool(bar, QStringLiteral("btnInsertRow"), QStringLiteral("插入一行")), &QToolButton::clicked, this,
          [this] { ChangeRowsOrColumns(true, true); });
  connect(Tool(bar, QStringLiteral("btnDeleteRow"), QStringLiteral("删除一行")), &QToolButton::clicked, this,
          [this] { ChangeRowsOrColumns(true, false); });
  connect(Tool(bar, QStringLiteral("btnInsertCol"), QStringLiteral("插入一列")), &QToolButton::clicked, this,
          [this] { ChangeRowsOrColumns(false, true); });
  connect(Tool(bar, QStringLiteral("btnDeleteCol"), QStringLiteral("删除一列")), &QToolButton::clicked, this,
          [this] { ChangeRowsOrColumns(false, false); });
  bar->addSeparator();
  QToolButton* exit = Tool(bar, QStringLiteral("btnExit"), QStringLiteral("退出"));
  connect(exit, &QToolButton::clicked, this, &QDialog::close);

  auto* split = new QSplitter(this);
  layout->addWidget(split, 1);
  tvReport = new QTreeWidget(split);
  tvReport->setObjectName(QStringLiteral("tvReport"));
  tvReport->setHeaderHidden(true);
  PageControl1 = new QTabWidget(split);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  split->setStretchFactor(1, 1);

  // 报表模板信息: the sheet with its own formatting bar, the edit box over it.
  tsTemplate = new QWidget(PageControl1);
  auto* templateLayout = new QVBoxLayout(tsTemplate);
  templateLayout->setContentsMargins(0, 0, 0, 0);
  Sheet = new DesignSheet(tsTemplate);
  // The sheet brings its own menu and its own open, save, print and exit buttons. They are hidden
  // because the designer's commands work on the chosen report; the sheet's remaining buttons stay
  // available for formatting.
  Sheet->MainMenu->hide();
  for (QToolButton* own : {Sheet->ToolBtnOpen, Sheet->ToolBtnSave, Sheet->ToolBtnReply, Sheet->ToolBtnPrint, Sheet->ToolBtnExit})
    own->hide();
  templateLayout->addWidget(Sheet, 1);
  Sheet->F1Book1->setToolTip(QStringLiteral("双击单元格可以设置报表参数......\n详细操作请参阅《报表参数信息》页面的说明。"));
  // The box is a child of the viewport, not of the table, so the rectangle that visualRect returns
  // can be used for its geometry without conversion.
  edtCellEdit = new QLineEdit(Sheet->F1Book1->viewport());
  edtCellEdit->setObjectName(QStringLiteral("edtCellEdit"));
  edtCellEdit->hide();
  edtCellEdit->setContextMenuPolicy(Qt::CustomContextMenu);
  edtCellEdit->installEventFilter(this);
  pmPlaceholders = new QMenu(this);
  connect(edtCellEdit, &QLineEdit::customContextMenuRequested, this,
          [this](const QPoint& at) { pmPlaceholders->exec(edtCellEdit->mapToGlobal(at)); });
  // Model indexes count from 0 and workbook cells from 1, so a double click on index (0, 2) edits
  // row 1, column 3.
  connect(Sheet->F1Book1, &QTableView::doubleClicked, this,
          [this](const QModelIndex& i) { EditCell(i.row() + 1, i.column() + 1); });
  PageControl1->addTab(tsTemplate, QStringLiteral("报表模板信息"));

  // 报表参数信息: the summary and the notes.
  tsSummary = new QWidget(PageControl1);
  auto* summary = new QVBoxLayout(tsSummary);
  auto* form = new QFormLayout;
  summary->addLayout(form);
  edtRepotName = new QLineEdit(tsSummary);
  edtProcedure = new QLineEdit(tsSummary);
  cmbParam = new QComboBox(tsSummary);
  edtListSource = new QPlainTextEdit(tsSummary);
  edtOrder = new QLineEdit(tsSummary);
  // These fields just show what the database holds. On this page the four number boxes below can
  // be changed, and StoreTemplate saves them together with the template.
  for (QLineEdit* e : {edtRepotName, edtProcedure, edtOrder}) e->setReadOnly(true);
  edtListSource->setReadOnly(true);
  edtBeginTitle = NumberBox(tsSummary, QStringLiteral("edtBeginTitle"));
  edtBeginRow = NumberBox(tsSummary, QStringLiteral("edtBeginRow"));
  edtBeginCol = NumberBox(tsSummary, QStringLiteral("edtBeginCol"));
  edtShowCount = NumberBox(tsSummary, QStringLiteral("edtShowCount"));
  form->addRow(QStringLiteral("报表名称："), edtRepotName);
  form->addRow(QStringLiteral("调用过程："), edtProcedure);
  form->addRow(QStringLiteral("参数列表："), cmbParam);
  form->addRow(QStringLiteral("显示数据源：\n（SQL语句）"), edtListSource);
  form->addRow(QStringLiteral("排序 字段："), edtOrder);
  form->addRow(QStringLiteral("标题起始行："), edtBeginTitle);
  form->addRow(QStringLiteral("数据起始行："), edtBeginRow);
  form->addRow(QStringLiteral("数据起始列："), edtBeginCol);
  form->addRow(QStringLiteral("显示列列数："), edtShowCount);
  btnAdvanced = new QPushButton(QStringLiteral("高级设置..."), tsSummary);
  summary->addWidget(btnAdvanced);
  for (const char* line :
       {"说明：", "（1）在报表头可以输入带参数的标题或注脚。参数用[]引起来。参数的情况请双击单元格，然后看右键弹",
        "     出的菜单。[]内的内容只能为指定的参数名称。",
        "（2）注脚的内容请另外做标志。注脚标志的为：{起始注脚}和{结束注脚}，注脚内容在{起始注脚}和{结束",
        "     注脚}之间。该标志最好另起一行。",
        "（3）请在数据显示区的第一行（标题的下一行）设置各个列的对齐方式、字体、高度、以及边框。"})
    summary->addWidget(new QLabel(QString::fromUtf8(line), tsSummary));
  summary->addStretch(1);
  PageControl1->addTab(tsSummary, QStringLiteral("报表参数信息"));

  // 高级参数设置: the report row and its parameter rows.
  tsAdvanced = new QWidget(PageControl1);
  auto* advanced = new QVBoxLayout(tsAdvanced);
  auto* tools = new QHBoxLayout;
  advanced->addLayout(tools);
  auto button = [&](QPushButton*& b, const char* name, const char* caption) {
    b = new QPushButton(QString::fromUtf8(caption), tsAdvanced);
    b->setObjectName(QString::fromLatin1(name));
    b->setFocusPolicy(Qt::NoFocus);  // the last focused control stays the edit or the grid
    tools->addWidget(b);
  };
  button(btnAdd, "btnAdd", "增加(&A)");
  button(btnDelete, "btnDelete", "删除(&D)");
  button(btnEdit, "btnEdit", "修改(&E)");
  button(btnSave, "btnSave", "保存(&S)");
  button(btnCancel, "btnCancel", "取消(&C)");
  button(btnReload, "btnReload", "刷新(&R)");
  button(btnFirst, "btnFirst", "首记录");
  button(btnPrior, "btnPrior", "上一记录");
  button(btnNext, "btnNext", "下一记录");
  button(btnLast, "btnLast", "末记录");
  tools->addStretch(1);
  auto* basics = new QGroupBox(QStringLiteral("报表基本信息"), tsAdvanced);
  auto* basicsForm = new QFormLayout(basics);
  auto edit = [&](QLineEdit*& e, const char* name, const char* caption) {
    e = new QLineEdit(basics);
    e->setObjectName(QString::fromLatin1(name));
    // The filter turns Enter in these fields into a move to the next control.
    e->installEventFilter(this);
    basicsForm->addRow(QString::fromUtf8(caption), e);
  };
  edit(edtBBXH00, "edtBBXH00", "报表序号");
  edit(edtBBMC00, "edtBBMC00", "报表名称");
  edit(edtBBLX00, "edtBBLX00", "报表类型");
  edit(edtMBMC00, "edtMBMC00", "模板名称");
  edit(edtSJLY00, "edtSJLY00", "数据来源");
  edtXSSJY0 = new QPlainTextEdit(basics);
  edtXSSJY0->setObjectName(QStringLiteral("edtXSSJY0"));
  edtXSSJY0->installEventFilter(this);
  basicsForm->addRow(QStringLiteral("显示数据源\n（SQL语句）"), edtXSSJY0);
  edit(edtPXZD00, "edtPXZD00", "排序字段");
  edit(edtQSHS00, "edtQSHS00", "数据起始行数");
  edit(edtQSLS00, "edtQSLS00", "数据起始列数");
  edit(edtSYBZ00, "edtSYBZ00", "使用标志");
  edit(edtQSBT00, "edtQSBT00", "标题起始行数");
  edit(edtXSLS00, "edtXSLS00", "显示列数");
  advanced->addWidget(basics);
  auto* paramsBox = new QGroupBox(QStringLiteral("报表参数信息"), tsAdvanced);
  auto* paramsLayout = new QVBoxLayout(paramsBox);
  // The column count follows the title list. Column 6 is the yes/no column, shown as 是 or 否 and
  // kept as 1 or 0; showParams, editedParams, paramCellChanged and AdvancedAdd rely on that index,
  // so reordering the titles means changing them too.
  grdParams = new QTableWidget(0, ReportParamColumnTitles().size(), paramsBox);
  grdParams->setObjectName(QStringLiteral("grdParams"));
  grdParams->setHorizontalHeaderLabels(ReportParamColumnTitles());
  grdParams->installEventFilter(this);
  paramsLayout->addWidget(grdParams);
  advanced->addWidget(paramsBox, 1);
  PageControl1->addTab(tsAdvanced, QStringLiteral("高级参数设置"));
  // Tab 2 stays hidden until ShowAdvanced opens it. The index comes from the order of the addTab
  // calls above, and the currentChanged handler uses the same numbering.
  PageControl1->setTabVisible(2, false);

  // Menus.
  QMenu* file = MainMenu->addMenu(QStringLiteral("文件(&F)"));
  connect(file->addAction(QStringLiteral("打开(&O)")), &QAction::triggered, this, &TfrmReportBuild::OpenTemplate);
  connect(file->addAction(QStringLiteral("另存为(&A)")), &QAction::triggered, this, &TfrmReportBuild::SaveAs);
  connect(file->addAction(QStringLiteral("设置打印纸张")), &QAction::triggered, Sheet, &printing::TfrmPrintGrid::SetPrinter);
  connect(file->addAction(QStringLiteral("设置打印标题")), &QAction::triggered, this, &TfrmReportBuild::SetPrintTitles);
  connect(file->addAction(QStringLiteral("清除打印标题")), &QAction::triggered, this, &TfrmReportBuild::ClearPrintTitles);
  connect(file->addAction(QStringLiteral("退出(&X)")), &QAction::triggered, this, &QDialog::close);
  QMenu* editMenu = MainMenu->addMenu(QStringLiteral("编辑(&E)"));
  connect(editMenu->addAction(QStringLiteral("字体(&F)...")), &QAction::triggered, Sheet, &printing::TfrmPrintGrid::ChooseFont);
  QMenu* horizontal = editMenu->addMenu(QStringLiteral("水平对齐方式(&H)"));
  const std::pair<const char*, printing::CellHAlign> hs[] = {{"左对齐(&L)", printing::CellHAlign::Left},
                                                             {"居中(&M)", printing::CellHAlign::Center},
                                                             {"右对齐(&R)", printing::CellHAlign::Right}};
  // The lambdas copy align into a variable of their own, because a structured binding cannot be
  // captured directly before C++20. The two similar loops below do the same.
  for (const auto& [caption, align] : hs)
    connect(horizontal->addAction(QString::fromUtf8(caption)), &QAction::triggered, this,
            [this, a = align] { Sheet->AlignHorizontal(a); });
  QMenu* vertical = editMenu->addMenu(QStringLiteral("垂直对齐方式(&V)"));
  const std::pair<const char*, printing::CellVAlign> vs[] = {{"上对齐(&T)", printing::CellVAlign::Top},
                                                             {"居中(&M)", printing::CellVAlign::Center},
                                                             {"下对齐(&B)", printing::CellVAlign::Bottom}};
  for (const auto& [caption, align] : vs)
    connect(vertical->addAction(QString::fromUtf8(caption)), &QAction::triggered, this,
            [this, a = align] { Sheet->AlignVertical(a); });
  QMenu* insert = editMenu->addMenu(QStringLiteral("插入(&I)"));
  connect(insert->addAction(QStringLiteral("插入行(&R)")), &QAction::triggered, this, [this] { ChangeRowsOrColumns(true, true); });
  connect(insert->addAction(QStringLiteral("插入列(&C)")), &QAction::triggered, this, [this] { ChangeRowsOrColumns(false, true); });
  QMenu* remove = editMenu->addMenu(QStringLiteral("删除(&D)"));
  connect(remove->addAction(QStringLiteral("删除行(&R)")), &QAction::triggered, this, [this] { ChangeRowsOrColumns(true, false); });
  connect(remove->addAction(QStringLiteral("删除列(&C)")), &QAction::triggered, this, [this] { ChangeRowsOrColumns(false, false); });
  QMenu* format = MainMenu->addMenu(QStringLiteral("格式(&O)"));
  connect(format->addAction(QStringLiteral("字体(&F)...")), &QAction::triggered, Sheet, &printing::TfrmPrintGrid::ChooseFont);
  const std::pair<const char*, printing::CellNumberFormat> numbers[] = {
      {"普通格式(G)", printing::CellNumberFormat::General},
      {"货币格式(&C)", printing::CellNumberFormat::Currency},
      {"千位分隔符(&S)", printing::CellNumberFormat::Fixed},
      {"百分数(&P)", printing::CellNumberFormat::Percent}};
  for (const auto& [caption, number] : numbers)
    connect(format->addAction(QString::fromUtf8(caption)), &QAction::triggered, this,
            [this, n = number] { Sheet->SetNumberFormat(n); });
  actRowHeading = format->addAction(QStringLiteral("显示行标题"));
  actColHeading = format->addAction(QStringLiteral("显示列标题"));
  // The handler hangs on triggered, which a user's click emits but setChecked does not.
  // ensureSheetRoom can therefore set the ticks from the book without calling SetHeadings again.
  for (QAction* a : {actRowHeading, actColHeading}) {
    a->setCheckable(true);
    a->setChecked(true);
    connect(a, &QAction::triggered, this,
            [this] { Sheet->SetHeadings(actRowHeading->isChecked(), actColHeading->isChecked()); });
  }
  connect(MainMenu->addAction(QStringLiteral("退出(&X)")), &QAction::triggered, this, &QDialog::close);

  connect(btnOpen, &QToolButton::clicked, this, &TfrmReportBuild::OpenTemplate);
  connect(btnStore, &QToolButton::clicked, this, &TfrmReportBuild::StoreTemplate);
  connect(btnPreview, &QToolButton::clicked, this, &TfrmReportBuild::PreviewReport);
  connect(btnRefresh, &QToolButton::clicked, this, &TfrmReportBuild::BuildTree);
  // A click or the arrow keys choose a node.
  connect(tvReport, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node) {
    if (node && node != chosen_) ChooseNode(node);
  });
  // Opening the summary page fills it afresh from report_ and params_. Leaving the maintenance
  // page hides its tab again, so the way back leads through ShowAdvanced, which reloads the
  // definitions.
  connect(PageControl1, &QTabWidget::currentChanged, this, [this](int page) {
    if (page == 1) {
      fillSummary();
      rebuildPlaceholderMenu();
    }
    if (page != 2) PageControl1->setTabVisible(2, false);
  });
  connect(btnAdvanced, &QPushButton::clicked, this, &TfrmReportBuild::ShowAdvanced);
  // Add and delete act either on a parameter row or on the whole report, depending on where the
  // focus last was on this page. The lambda asks at the moment of the click.
  connect(btnAdd, &QPushButton::clicked, this, [this] { AdvancedAdd(lastFocusWasGrid()); });
  connect(btnEdit, &QPushButton::clicked, this, &TfrmReportBuild::AdvancedEdit);
  connect(btnSave, &QPushButton::clicked, this, &TfrmReportBuild::AdvancedSave);
  connect(btnCancel, &QPushButton::clicked, this, &TfrmReportBuild::AdvancedCancel);
  connect(btnDelete, &QPushButton::clicked, this, [this] { AdvancedDelete(lastFocusWasGrid()); });
  connect(btnReload, &QPushButton::clicked, this, &TfrmReportBuild::AdvancedReload);
  connect(btnFirst, &QPushButton::clicked, this, [this] { Navigate(0); });
  // At the first record this asks for index -1, which Navigate limits to 0, so the buttons need no
  // range check of their own.
  connect(btnPrior, &QPushButton::clicked, this, [this] { Navigate(current_ - 1); });
  connect(btnNext, &QPushButton::clicked, this, [this] { Navigate(current_ + 1); });
  connect(btnLast, &QPushButton::clicked, this, [this] { Navigate(int(definitions_.size()) - 1); });
  connect(grdParams, &QTableWidget::cellChanged, this, &TfrmReportBuild::paramCellChanged);
  // Focus that goes outside the page, for example to a message box, leaves lastFocused_ as it was.
  // Giving this as the context ends the connection with the dialog, which matters because qApp
  // outlives it.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    if (now && tsAdvanced->isAncestorOf(now)) lastFocused_ = now;
  });

  // No report has been read yet, so the menu starts with the built-in placeholders. The tree is
  // filled last, once the controls and handlers it works with exist.
  rebuildPlaceholderMenu();
  setMode(QStringLiteral("BROWSE"));
  BuildTree();
}

// OpenTemplate and the sheet share one chooser. The copy for chooser_ must be taken before the
// move, which may leave the argument empty. Without a chooser, OpenTemplate falls back to Qt's
// file dialog.
void TfrmReportBuild::SetFileChooser(std::function<QString(bool)> chooser) {
  chooser_ = chooser;
  Sheet->SetFileChooser(std::move(chooser));
}

QString TfrmReportBuild::templateFolder() const { return QDir(programDir()).filePath(QStringLiteral("Templet")); }

// Gives no path when no report is chosen, and then leaves why untouched. Callers that want to show
// a reason should check report_ first, as StoreTemplate does.
std::optional<QString> TfrmReportBuild::templatePath(QString* why) const {
  return report_ ? TemplateFilePath(programDir(), report_->templateFile, why) : std::nullopt;
}

// The number is also the node's kind: 2 is a heading, 1 a report whose template is stored in the
// database, 3 a report without one. isReportNode and ReportNode read it back, so changing the
// image can change how a node is treated.
void TfrmReportBuild::setImage(QTreeWidgetItem* node, int image) {
  if (!node) return;
  node->setData(0, kImageRole, image);
  const QStyle::StandardPixmap pixmaps[] = {QStyle::SP_FileIcon, QStyle::SP_FileIcon, QStyle::SP_DirIcon,
                                            QStyle::SP_FileLinkIcon};
  // A number outside the table takes the nearest icon: 7 would show the icon of 3, while the role
  // above still holds 7.
  node->setIcon(0, style()->standardIcon(pixmaps[std::clamp(image, 0, 3)]));
}

// A node without the role reads as 0 and so counts as a report. Null does not, which lets callers
// pass chosen_ unchecked.
bool TfrmReportBuild::isReportNode(QTreeWidgetItem* node) const {
  return node && node->data(0, kImageRole).toInt() != 2;
}

void TfrmReportBuild::BuildTree() {
  PageControl1->setTabVisible(2, false);
  tvReport->clear();
  // clear() has deleted the nodes, so chosen_ would point to freed memory if it were kept. The
  // report goes with it, so that storing is refused until a node is chosen again.
  chosen_ = nullptr;
  report_.reset();
  auto* root = new QTreeWidgetItem(tvReport, {Session().HospitalName + QStringLiteral("--报表一览表")});
  setImage(root, 2);
  try {
    for (const DesignerSystem& s : ReportTreeBySystem(db_)) {
      auto* system = new QTreeWidgetItem(root, {s.name});
      setImage(system, 2);
      for (const DesignerReportNode& r : s.reports) {
        auto* node = new QTreeWidgetItem(system, {r.name});
        node->setData(0, kNumberRole, r.number);
        // A report without a stored template is still listed and can be chosen; loadReportTemplate
        // then looks for its file on disk.
        setImage(node, r.storedTemplate ? 1 : 3);
      }
    }
    db_.rollback();
  } catch (const DbError& e) {
    // The report list is read completely before the loop adds its first node, so a failed read
    // leaves a tree with just the root heading.
    db_.rollback();
    ShowDbError(windowTitle(), QStringLiteral("读取报表失败!"), e.text());
  }
  tvReport->expandAll();
  tvReport->setMinimumWidth(200);
  editRow_ = 100;
  editCol_ = 1;
}

// Searches the whole tree for an exact name and returns the first hit that is not a heading, so a
// system with the same name as a report is passed over. Returns null when nothing fits.
QTreeWidgetItem* TfrmReportBuild::ReportNode(const QString& name) const {
  for (QTreeWidgetItem* node : tvReport->findItems(name, Qt::MatchExactly | Qt::MatchRecursive))
    if (node->data(0, kImageRole).toInt() != 2) return node;
  return nullptr;
}

// Must run after the sheet's book has been replaced or has lost rows. It only enlarges: a book of
// 10 rows is shown with 60, one of 80 rows keeps 80. The two heading ticks in the menu are then
// set to match the book.
void TfrmReportBuild::ensureSheetRoom() {
  Workbook& book = Sheet->Book();
  book.maxRow = std::max(book.maxRow, kSheetRows);
  book.maxCol = std::max(book.maxCol, kSheetCols);
  book.showEditBar = false;
  book.showSheetTabs = false;
  Sheet->Refresh();
  actRowHeading->setChecked(book.showRowHeading);
  actColHeading->setChecked(book.showColHeading);
}

void TfrmReportBuild::ChooseNode(QTreeWidgetItem* node) {
  edtCellEdit->hide();
  // The folder has to be there before a template file can be written into it.
  QDir().mkpath(templateFolder());
  chosen_ = node;
  // A heading has no template. With report_ empty, OpenTemplate and StoreTemplate refuse to work
  // on it. Blanking the sheet removes texts but leaves cell formats and lines in place.
  if (!isReportNode(node)) {
    report_.reset();
    params_.clear();
    Workbook& book = Sheet->Book();
    // The find test keeps the loop from creating up to 5000 empty cells just to clear them.
    for (int r = 1; r <= 50; ++r)
      for (int c = 1; c <= 100; ++c)
        if (book.find(r, c)) book.cell(r, c).text.clear();
    ensureSheetRoom();
    fillSummary();
    rebuildPlaceholderMenu();
    return;
  }
  try {
    // The report is looked up by the node's text, not by the number kept on the node. If none is
    // found, the parameter list is emptied too and loadReportTemplate returns without touching the
    // sheet.
    report_ = ReadDatabaseReport(db_, node->text(0));
    params_ = report_ ? ListReportParamDefinitions(db_, report_->number) : std::vector<ReportParamDefinition>{};
    db_.rollback();
  } catch (const DbError& e) {
    db_.rollback();
    ShowDbError(node->text(0), QStringLiteral("读取报表失败!"), e.text());
    return;
  }
  loadReportTemplate(node);
  fillSummary();
  rebuildPlaceholderMenu();
}

void TfrmReportBuild::loadReportTemplate(QTreeWidgetItem* node) {
  if (!report_) return;
  QString why;
  std::optional<QString> path;
  // "1" means the database holds the template: it is written out to a file first and the sheet
  // loads that file. Otherwise the file already on disk is used, and the node's icon shows which
  // case applied.
  if (report_->inUse == QLatin1String("1")) {
    setImage(node, 1);
    path = WriteReportTemplate(programDir(), *report_, &why);
  } else {
    setImage(node, 3);
    path = templatePath(&why);
  }
  std::optional<Workbook> loaded = path ? Workbook::load(*path, &why) : std::nullopt;
  if (loaded) {
    Sheet->Book() = *loaded;
  } else {
    // Without a readable template the sheet gets an empty book, so that the cells of the
    // previously chosen report are not taken for this one's.
    Sheet->Book() = Workbook();
    ShowMessageDialog(QStringLiteral("提示"), QStringLiteral("请设置并保存模板！"),
                      QStringLiteral("模板文件: ") +
                          (path ? *path : QDir(templateFolder()).filePath(report_->templateFile)));
  }
  ensureSheetRoom();
}

void TfrmReportBuild::fillSummary() {
  const bool report = report_.has_value();
  edtRepotName->setText(report ? report_->name : QString());
  // These two texts are read directly from the table by report number, while the other fields are
  // filled from report_.
  QString source, sortFields;
  if (report) {
    try {
      source = db_.scalar("select SJLY00 from XT_BBMC00 where BBXH00 = :n", {{":n", report_->number}}).toString().trimmed();
      sortFields = db_.scalar("select PXZD00 from XT_BBMC00 where BBXH00 = :n", {{":n", report_->number}}).toString().trimmed();
      db_.rollback();
    } catch (const DbError&) {
      // A failed read shows no message here. The rest of the page is still filled, and a text that
      // could not be read stays empty.
      db_.rollback();
    }
  }
  edtProcedure->setText(source);
  edtOrder->setText(sortFields);
  edtListSource->setPlainText(report ? report_->sql : QString());
  edtBeginTitle->setValue(report ? std::max(1, report_->titleRow) : 1);
  edtBeginRow->setValue(report ? report_->firstRow : 1);
  edtBeginCol->setValue(report ? report_->firstColumn : 1);
  edtShowCount->setValue(report ? std::max(1, report_->columnsShown) : 1);
  if (!report) {
    // A spin box has no empty value, so its text is blanked after the value has been set. In the
    // opposite order setValue would show a 1 again.
    edtBeginTitle->clear();
    edtBeginRow->clear();
    edtBeginCol->clear();
    edtShowCount->clear();
  }
  cmbParam->clear();
  // Drops the brackets around the placeholder: [ABC] has 5 characters, and taking 3 from position
  // 1 gives ABC.
  for (const QString& item : ParamPlaceholderItems(params_)) cmbParam->addItem(item.mid(1, item.size() - 2));
  if (cmbParam->count() > 0) cmbParam->setCurrentIndex(0);
}

// Returns the menu as plain texts in menu order, with "-" standing for a separator.
QStringList TfrmReportBuild::PlaceholderItems() const {
  QStringList items;
  for (QAction* a : pmPlaceholders->actions()) items << (a->isSeparator() ? QStringLiteral("-") : a->text());
  return items;
}

// clear() deletes the old actions together with their connections, so the menu can be rebuilt as
// often as needed without one choice inserting twice. It has to run again when params_ changes,
// because the report's own placeholders come from there.
void TfrmReportBuild::rebuildPlaceholderMenu() {
  pmPlaceholders->clear();
  QStringList items = BuiltInPlaceholderItems();
  // The empty text marks the place of the separator between the built-in placeholders and those of
  // the report; the loop below turns it into one.
  items << QString();
  items << ParamPlaceholderItems(params_);
  for (const QString& item : items) {
    if (item.isEmpty()) {
      pmPlaceholders->addSeparator();
      continue;
    }
    QAction* a = pmPlaceholders->addAction(item);
    connect(a, &QAction::triggered, this, [this, item] { InsertPlaceholder(item); });
  }
}

void TfrmReportBuild::InsertPlaceholder(const QString& item) {
  // The position is read first because setText moves the cursor to the end.
  const int at = edtCellEdit->cursorPosition();
  QString text = edtCellEdit->text();
  text.insert(at, item);
  edtCellEdit->setText(text);
  // The new position is limited to the text length. Inserting 5 characters at the end of a text of
  // 4 gives 9 characters, so the computed 11 becomes 9.
  edtCellEdit->setCursorPosition(std::min(int(text.size()), at + int(item.size()) + 2));
}

// Writes the box into the cell at editRow_ and editCol_. An empty box over a cell the book does
// not hold changes nothing, so opening and closing a blank cell does not create one.
void TfrmReportBuild::writeEditBox() {
  Workbook& book = Sheet->Book();
  if (edtCellEdit->text().isEmpty() && !book.find(editRow_, editCol_)) return;
  book.cell(editRow_, editCol_).text = edtCellEdit->text();
  // UsedExtent looks no further than maxRow and maxCol, so a text written beyond them would be
  // missing from the stored template.
  book.maxRow = std::max(book.maxRow, editRow_);
  book.maxCol = std::max(book.maxCol, editCol_);
}

void TfrmReportBuild::EditCell(int row, int col) {
  writeEditBox();
  editRow_ = row;
  editCol_ = col;
  Sheet->Refresh();
  QTableView* view = Sheet->F1Book1;
  // Back from workbook to model counting: cell (3, 2) is index (2, 1). The sheet was refreshed
  // before this, so the rectangle matches the book's current layout.
  const QRect cell = view->visualRect(view->model()->index(row - 1, col - 1));
  edtCellEdit->setGeometry(cell.left() + 1, cell.top() + 1, cell.width() + 2, cell.height() + 1);
  const Workbook& book = Sheet->Book();
  const printing::CellFormat f = book.format(row, col);
  // The box takes over the cell's font so that the text looks the same while it is being typed. A
  // cell without a font name uses the book's default font.
  QFont font(f.fontName.isEmpty() ? book.defaultFont : f.fontName);
  font.setPointSizeF(f.fontSize);
  font.setBold(f.bold);
  edtCellEdit->setFont(font);
  edtCellEdit->setText(book.text(row, col));
  edtCellEdit->show();
  edtCellEdit->raise();
  edtCellEdit->setFocus();
}

// hide() takes the focus from the box, which leads back here through eventFilter. The box already
// counts as hidden by then, so the text is written once. For the same reason callers may use this
// when no cell is being edited.
void TfrmReportBuild::FinishCellEdit() {
  if (edtCellEdit->isHidden()) return;
  writeEditBox();
  edtCellEdit->hide();
  Sheet->Refresh();
}

bool TfrmReportBuild::eventFilter(QObject* watched, QEvent* event) {
  // Leaving the box finishes the edit, except when a popup takes the focus. Without that exception
  // the right-click menu would close the box before the chosen placeholder could be inserted.
  if (watched == edtCellEdit && event->type() == QEvent::FocusOut &&
      static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
    FinishCellEdit();
  } else if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // Returning true swallows Enter. If it went on to QDialog, it could press a default button of
    // the dialog.
    if (watched == edtCellEdit && enter) {
      FinishCellEdit();
      return true;
    }
    // Enter leaves the SQL field for the grid instead of adding a line break. The grid keeps its
    // current row, or starts at row 0 when it has none.
    if (watched == edtXSSJY0 && enter) {
      grdParams->setFocus();
      if (grdParams->rowCount() > 0) grdParams->setCurrentCell(grdParams->currentRow() < 0 ? 0 : grdParams->currentRow(), 0);
      return true;
    }
    // The qobject_cast has to stand first: it proves that watched is a widget before the
    // static_cast treats it as one.
    if (qobject_cast<QLineEdit*>(watched) && tsAdvanced->isAncestorOf(static_cast<QWidget*>(watched)) && enter) {
      focusNextChild();
      return true;
    }
    // Moves one column to the right and wraps within the same row: with 7 columns, column 6 leads
    // back to column 0. Without a current row the key gets its normal handling.
    if (watched == grdParams && (enter || key->key() == Qt::Key_Tab) && grdParams->currentRow() >= 0) {
      const int next = (grdParams->currentColumn() + 1) % grdParams->columnCount();
      grdParams->setCurrentCell(grdParams->currentRow(), next);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TfrmReportBuild::OpenTemplate() {
  // A template belongs to a report, so none is opened without one. The sheet then shows the
  // general F1Book1.VTS, or keeps its content if that file cannot be loaded.
  if (!isReportNode(chosen_) || !report_) {
    ShowErrorBox(QStringLiteral("请选中您要打开的报表名称，然后点击该按钮！"));
    if (auto loaded = Workbook::load(QDir(templateFolder()).filePath(QStringLiteral("F1Book1.VTS")))) Sheet->Book() = *loaded;
    ensureSheetRoom();
    return;
  }
  const QString path = chooser_ ? chooser_(false)
                                : QFileDialog::getOpenFileName(this, QStringLiteral("请选择正确的报表模板"),
                                                               QDir(templateFolder()).filePath(report_->templateFile),
                                                               QStringLiteral("*.VTS"));
  // Cancelling the choice loads the report's own template again, which replaces drawing that has
  // not been stored.
  if (path.isEmpty()) return loadReportTemplate(chosen_);
  QString why;
  // Loaded into a separate book first, so a file that cannot be read leaves the sheet as it was.
  std::optional<Workbook> loaded = Workbook::load(path, &why);
  if (!loaded) {
    ShowMessageDialog(QStringLiteral("提示"), QStringLiteral("打开文件失败！"), why);
    return;
  }
  // Stored only by 保存.
  Sheet->Book() = *loaded;
  ensureSheetRoom();
}

void TfrmReportBuild::StoreTemplate() {
  // Text still in the edit box is not yet part of the book, so it has to be written before the
  // book is copied and saved.
  FinishCellEdit();
  if (!isReportNode(chosen_) || !report_) {
    ShowErrorBox(QStringLiteral("请选中您要保存的报表名称，然后点击该按钮！"));
    return;
  }
  Sheet->SelectRange({1, 1, 1, 1});
  QString why;
  try {
    const std::optional<QString> path = templatePath(&why);
    // File problems are thrown as the same error type that StoreReportTemplate may raise, so one
    // handler rolls back, changes the icon and shows the reason.
    if (!path) throw ReportDefinitionError(why);
    // The template keeps what was drawn, not the room the sheet shows.
    Workbook book = Sheet->Book();
    // A sheet shown with 60 rows and 26 columns whose last drawing is in row 12, column 8 is saved
    // as 12 by 8. The copy is trimmed, so the sheet on screen keeps its room.
    const auto [rows, cols] = UsedExtent(book);
    book.maxRow = rows;
    book.maxCol = cols;
    if (!book.save(*path)) throw ReportDefinitionError(QStringLiteral("不能写入模板文件 ") + *path);
    // The file just written is read back, so the database receives the same bytes that lie on
    // disk.
    QFile f(*path);
    if (!f.open(QIODevice::ReadOnly)) throw ReportDefinitionError(f.errorString());
    StoreReportTemplate(db_, report_->number, f.readAll(),
                        {edtBeginTitle->value(), edtBeginRow->value(), edtBeginCol->value(), edtShowCount->value()});
    // Changed only after the database call has succeeded, so report_ does not run ahead of the
    // table. With "1" the next choice of this node loads the template from the database.
    report_->inUse = QStringLiteral("1");
    report_->titleRow = edtBeginTitle->value();
    report_->firstRow = edtBeginRow->value();
    report_->firstColumn = edtBeginCol->value();
    report_->columnsShown = edtShowCount->value();
    setImage(chosen_, 1);
  } catch (const ReportDefinitionError& e) {
    db_.rollback();
    setImage(chosen_, 3);
    ShowMessageDialog(QString(), QStringLiteral("保存模板时失败!") + e.text());
  } catch (const DbError& e) {
    db_.rollback();
    setImage(chosen_, 3);
    ShowMessageDialog(QString(), QStringLiteral("保存模板时失败!") + e.text());
  }
}

void TfrmReportBuild::SaveAs() { Sheet->SaveFile(); }

void TfrmReportBuild::PreviewReport() {
  // Closes an open cell edit first, so that its text is in the sheet when the preview takes over.
  FinishCellEdit();
  if (!isReportNode(chosen_)) {
    ShowMessageDialog(QStringLiteral("提示"), QStringLiteral("请您选择您要显示的报表"));
    return;
  }
  // Only the name is handed over, not the sheet, so the preview gets nothing of a drawing that has
  // not been stored.
  preview_(chosen_->text(0));
}

void TfrmReportBuild::SetPrintTitles() {
  const QList<CellRange> ranges = Sheet->Selection();
  if (ranges.isEmpty()) return;
  // The last row of the first selected range decides. With rows 2 to 4 selected, 4 is passed on;
  // further ranges are ignored, and without a selection nothing changes.
  SetPrintTitlesAbove(Sheet->Book(), ranges.first().row2);
}

void TfrmReportBuild::ClearPrintTitles() {
  Sheet->SelectRange({1, 1, 1, 1});
  // The qualified name is needed because the member function of the same name hides the free one.
  report_framework::ClearPrintTitles(Sheet->Book());
}

// The two flags choose one of four sheet operations: rows with insert adds rows, rows without
// insert deletes them, and columns work the same way.
void TfrmReportBuild::ChangeRowsOrColumns(bool rows, bool insert) {
  if (rows && insert) Sheet->InsertRowsAtSelection();
  if (rows && !insert) Sheet->DeleteRowsAtSelection();
  if (!rows && insert) Sheet->InsertColsAtSelection();
  if (!rows && !insert) Sheet->DeleteColsAtSelection();
  // Deleting can leave the sheet smaller than its usual room, so it is filled up again.
  ensureSheetRoom();
  // The start numbers are not moved along. If the data begins in row 5 and a row is inserted above
  // it, the data now begins in row 6 while the box still says 5, so the user is told to adjust it.
  const QString what = QString(insert ? QStringLiteral("插入") : QStringLiteral("删除")) +
                       (rows ? QStringLiteral("行将引起数据起始行数的变化，") : QStringLiteral("列将引起数据起始列数的变化，"));
  ShowMessageDialog(QStringLiteral("提示"), what + QStringLiteral("\n请在报表参数设置页中对它进行修改！"));
}

// ---- the maintenance page ----------------------------------------------------------

void TfrmReportBuild::setMode(const QString& mode) {
  // BROWSE locks the fields and the grid and frees navigation; another mode, here Add or Edit,
  // does the opposite. btnDelete is in neither list because it also works while editing, where it
  // takes rows out of the grid.
  mode_ = mode;
  const bool browse = mode == QLatin1String("BROWSE");
  for (QPushButton* b : {btnAdd, btnEdit, btnReload, btnFirst, btnPrior, btnNext, btnLast}) b->setEnabled(browse);
  for (QPushButton* b : {btnSave, btnCancel}) b->setEnabled(!browse);
  for (QLineEdit* e : {edtBBXH00, edtBBMC00, edtBBLX00, edtMBMC00, edtSJLY00, edtPXZD00, edtQSHS00, edtQSLS00,
                       edtSYBZ00, edtQSBT00, edtXSLS00})
    e->setReadOnly(browse);
  edtXSSJY0->setReadOnly(browse);
  grdParams->setEditTriggers(browse ? QAbstractItemView::NoEditTriggers : QAbstractItemView::AllEditTriggers);
}

void TfrmReportBuild::ShowAdvanced() {
  // The tab must be visible before it is made current. AdvancedReload then sets BROWSE, without
  // which the Navigate call below would do nothing.
  PageControl1->setTabVisible(2, true);
  PageControl1->setCurrentWidget(tsAdvanced);
  AdvancedReload();
  // Jumps to the report chosen in the tree, comparing names without regard to case. If none fits,
  // for example for a heading, the record picked by the reload stays.
  if (chosen_)
    for (size_t i = 0; i < definitions_.size(); ++i)
      if (definitions_[i].name.compare(chosen_->text(0).trimmed(), Qt::CaseInsensitive) == 0) Navigate(int(i));
}

void TfrmReportBuild::AdvancedReload() {
  // The number is remembered rather than the index, because positions can shift when the list is
  // read again. If record 7 is gone afterwards, the page shows the first record.
  const QString number = current_ >= 0 && size_t(current_) < definitions_.size() ? definitions_[size_t(current_)].number
                                                                                 : QString();
  try {
    definitions_ = ListReportDefinitions(db_);
    db_.rollback();
  } catch (const DbError& e) {
    db_.rollback();
    ShowDbError(windowTitle(), QStringLiteral("读取报表失败!"), e.text());
    definitions_.clear();
  }
  // -1 stands for an empty list, also after a failed read; showDefinition then shows blank fields.
  current_ = definitions_.empty() ? -1 : 0;
  for (size_t i = 0; i < definitions_.size(); ++i)
    if (definitions_[i].number == number) current_ = int(i);
  // Reloading ends an Add or Edit that is still open, and its unsaved input is replaced by the
  // record shown next.
  setMode(QStringLiteral("BROWSE"));
  showDefinition();
}

// Does nothing while a record is being added or edited, so moving on cannot overwrite the input.
// With 5 records, index 5 becomes 4 and index -1 becomes 0.
void TfrmReportBuild::Navigate(int index) {
  if (mode_ != QLatin1String("BROWSE") || definitions_.empty()) return;
  current_ = std::clamp(index, 0, int(definitions_.size()) - 1);
  showDefinition();
}

void TfrmReportBuild::showDefinition() {
  const ReportDefinition d = current_ >= 0 ? definitions_[size_t(current_)] : ReportDefinition{};
  // Keeps the number under which the record was read. The number field itself can be edited, so
  // AdvancedSave passes both the old and the new number. An empty original_ means there is no
  // record in the database behind the page.
  original_ = current_ >= 0 ? std::optional<qint64>(d.number.toLongLong()) : std::nullopt;
  edtBBXH00->setText(d.number);
  edtBBMC00->setText(d.name);
  edtBBLX00->setText(d.type);
  edtMBMC00->setText(d.templateFile);
  edtSJLY00->setText(d.source);
  edtXSSJY0->setPlainText(d.sql);
  edtPXZD00->setText(d.sortFields);
  edtQSHS00->setText(d.firstRow);
  edtQSLS00->setText(d.firstColumn);
  edtSYBZ00->setText(d.inUse);
  edtQSBT00->setText(d.titleRow);
  edtXSLS00->setText(d.columnsShown);
  std::vector<ReportParamDefinition> params;
  if (original_) {
    try {
      params = ListReportParamDefinitions(db_, *original_);
      db_.rollback();
    } catch (const DbError& e) {
      db_.rollback();
      ShowDbError(windowTitle(), QStringLiteral("读取报表参数失败!"), e.text());
    }
  }
  // After a failed read the list is empty, so the grid is cleared and does not keep the rows of
  // the previous report.
  showParams(params);
}

void TfrmReportBuild::showParams(const std::vector<ReportParamDefinition>& params) {
  // Filling cells emits cellChanged as typing does. The flag keeps paramCellChanged from checking
  // values that come from the database, and it must be reset at the end or typing would go
  // unchecked.
  fillingGrid_ = true;
  grdParams->setRowCount(int(params.size()));
  for (int r = 0; r < int(params.size()); ++r) {
    // A copy, because ReportParamField returns a reference that can be written through, as
    // editedParams does.
    ReportParamDefinition p = params[size_t(r)];
    for (int c = 0; c < grdParams->columnCount(); ++c)
      grdParams->setItem(r, c, new QTableWidgetItem(c == 6 ? (ReportParamField(p, c) == QLatin1String("1") ? QStringLiteral("是") : QStringLiteral("否"))
                                                             : ReportParamField(p, c)));
  }
  fillingGrid_ = false;
}

std::vector<ReportParamDefinition> TfrmReportBuild::editedParams() const {
  std::vector<ReportParamDefinition> out;
  for (int r = 0; r < grdParams->rowCount(); ++r) {
    ReportParamDefinition p;
    // Column 6 does not count here, since it yields 1 or 0 even for an untouched row. A row that
    // was added and left blank, showing just 否, is therefore not saved.
    bool any = false;
    for (int c = 0; c < grdParams->columnCount(); ++c) {
      const QTableWidgetItem* item = grdParams->item(r, c);
      QString v = item ? item->text() : QString();
      // Both the shown 是 and a typed 1 become 1; anything else, an empty cell included, becomes 0.
      if (c == 6) v = v == QStringLiteral("是") || v == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0");
      else any = any || !v.trimmed().isEmpty();
      ReportParamField(p, c) = v;
    }
    if (any) out.push_back(p);
  }
  return out;
}

ReportDefinition TfrmReportBuild::editedDefinition() const {
  // The values follow the order of the fields in ReportDefinition, which is not the order on the
  // page: the title row comes before the first data row. Since they are all texts, a swapped pair
  // would compile without complaint.
  return {edtBBXH00->text(),  edtBBMC00->text(), edtBBLX00->text(), edtMBMC00->text(),
          edtSJLY00->text(),  edtXSSJY0->toPlainText(), edtPXZD00->text(), edtQSBT00->text(),
          edtQSHS00->text(),  edtQSLS00->text(), edtSYBZ00->text(), edtXSLS00->text()};
}

void TfrmReportBuild::paramCellChanged(int row, int col) {
  if (fillingGrid_) return;
  QTableWidgetItem* item = grdParams->item(row, col);
  if (!item) return;
  QString value = item->text();
  // The shown words are accepted before the general check, which is meant for the stored form of
  // the value.
  if (col == 6 && (value == QStringLiteral("是") || value == QStringLiteral("否"))) return;
  if (ReportParamValueFits(col, value)) return;
  ShowErrorBox(ReportParamColumnTitles().value(col) + QStringLiteral("输入有误!"));
  // Emptying the cell emits cellChanged again; the flag stops that second call.
  fillingGrid_ = true;
  item->setText(QString());
  fillingGrid_ = false;
}

// While a cell is being edited, the focus is in an editor inside the grid, so children of the grid
// count as well.
bool TfrmReportBuild::lastFocusWasGrid() const {
  return lastFocused_ && (lastFocused_ == grdParams || grdParams->isAncestorOf(lastFocused_));
}

void TfrmReportBuild::AdvancedAdd(bool paramRow) {
  if (!paramRow) {
    const ReportDefinition d = NewReportDefinition();
    // Marks the input as a new record for AdvancedSave. current_ is left alone, so cancelling
    // returns to the record shown before.
    original_.reset();
    edtBBXH00->clear();
    edtBBMC00->setText(d.name);
    edtBBLX00->setText(d.type);
    edtMBMC00->setText(d.templateFile);
    edtSJLY00->setText(d.source);
    edtQSBT00->setText(d.titleRow);
    edtQSHS00->setText(d.firstRow);
    edtQSLS00->setText(d.firstColumn);
    edtSYBZ00->setText(d.inUse);
    edtXSSJY0->setPlainText(d.sql);
    edtPXZD00->clear();
    edtXSLS00->clear();
    showParams({});
    setMode(QStringLiteral("Add"));
    edtBBXH00->setFocus();
    edtBBXH00->selectAll();
    return;
  }
  // A parameter row needs a report to belong to. While browsing, that must be one read from the
  // database, and adding the row switches to Edit so that it can be typed and saved. In Add or
  // Edit mode the row simply joins the others.
  if (mode_ == QLatin1String("BROWSE")) {
    if (!original_) {
      ShowErrorBox(QStringLiteral("修改失败！"));
      return;
    }
    setMode(QStringLiteral("Edit"));
  }
  fillingGrid_ = true;
  const int row = grdParams->rowCount();
  grdParams->insertRow(row);
  for (int c = 0; c < grdParams->columnCount(); ++c)
    grdParams->setItem(row, c, new QTableWidgetItem(c == 6 ? QStringLiteral("否") : QString()));
  fillingGrid_ = false;
  grdParams->setFocus();
  grdParams->setCurrentCell(row, 0);
}

void TfrmReportBuild::AdvancedEdit() {
  // Empty when the list holds no record, so there is nothing to change.
  if (!original_) {
    ShowErrorBox(QStringLiteral("修改失败！"));
    return;
  }
  setMode(QStringLiteral("Edit"));
}

void TfrmReportBuild::AdvancedSave() {
  const ReportDefinition d = editedDefinition();
  // The number identifies the record, so saving without it is refused before the database is
  // touched.
  if (d.number.trimmed().isEmpty()) {
    ShowMessageDialog(QStringLiteral("提示"), QStringLiteral("请输入报表序号。"));
    return;
  }
  try {
    SaveReportDefinition(db_, original_, d, editedParams());
  } catch (const ReportDefinitionError& e) {
    // The mode is not changed on failure, so the input stays on the page and can be corrected and
    // saved again.
    db_.rollback();
    ShowMessageDialog(QStringLiteral("出错"), QStringLiteral("存盘时出错!"), e.text());
    return;
  } catch (const DbError& e) {
    db_.rollback();
    ShowMessageDialog(QStringLiteral("出错"), QStringLiteral("存盘时出错!"), e.text());
    return;
  }
  setMode(QStringLiteral("BROWSE"));
  const QString saved = d.number.trimmed();
  AdvancedReload();
  // The reload returns to the record that was current before. When 12 has been added while 7 was
  // current, it stops at 7 and this loop moves on to 12.
  for (size_t i = 0; i < definitions_.size(); ++i)
    if (definitions_[i].number == saved) Navigate(int(i));
}

// Nothing was written while editing, so showing the current record again is enough. This also
// restores original_ after an Add.
void TfrmReportBuild::AdvancedCancel() {
  setMode(QStringLiteral("BROWSE"));
  showDefinition();
}

void TfrmReportBuild::AdvancedDelete(bool paramRow) {
  // Remembered before the dialogs and the refilling move the focus, and given back at the end.
  QWidget* back = lastFocused_;
  if (!paramRow) {
    // Also the case while a new report is being added: it has no record in the database yet, and
    // AdvancedCancel is the way out.
    if (!original_) {
      ShowErrorBox(QStringLiteral("无记录可删除！"));
      return;
    }
    if (!AskYesNo(QStringLiteral("真得要删除整个报表(包括参数信息)吗?"), QStringLiteral("确认"))) return;
    try {
      DeleteReportDefinition(db_, *original_);
    } catch (const DbError&) {
      db_.rollback();
      ShowErrorBox(QStringLiteral("    保存失败！    "));
      return;
    }
    setMode(QStringLiteral("BROWSE"));
    // The deleted number is no longer found, so the page moves to the first remaining record, or
    // goes blank if there is none.
    AdvancedReload();
  } else {
    const int row = grdParams->currentRow();
    if (row < 0 || row >= grdParams->rowCount()) {
      ShowErrorBox(QStringLiteral("无记录可删除！"));
      return;
    }
    if (!AskYesNo(QStringLiteral("真得要删除报表参数信息吗?"), QStringLiteral("确认"))) return;
    // While editing, the row leaves just the grid, and the change reaches the database with
    // AdvancedSave or is undone by AdvancedCancel. While browsing, the row is deleted from the
    // database at once.
    if (mode_ != QLatin1String("BROWSE")) {
      grdParams->removeRow(row);
    } else {
      // Column 0 holds the parameter's number, which together with the report number tells the
      // database which row to delete.
      const QString number = grdParams->item(row, 0) ? grdParams->item(row, 0)->text() : QString();
      try {
        if (original_) DeleteReportParamDefinition(db_, *original_, number);
      } catch (const DbError&) {
        db_.rollback();
        ShowErrorBox(QStringLiteral("    保存失败！    "));
        return;
      }
      // Reads the parameter rows again, so the grid shows what the database now holds.
      showDefinition();
    }
  }
  if (back) back->setFocus();
}

}  // namespace his::report_framework
