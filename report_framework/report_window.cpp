/*
 * Turns a ReportSpec into a working report window: the spec decides which filter controls exist,
 * how the rows are obtained and where the print buttons lead. The constructor builds the controls,
 * the first show event sets the default period and fills the lists, and a query sends its rows
 * through showRows into Result, which the print routes then read. Controls the spec leaves out are
 * absent, so code tests their pointers before use. The ids of the last stored batch stay in the
 * window until a later run replaces them or dropBatch deletes the batch. Free helpers lay out
 * split sheets and serve specs that add controls of their own.
 */
#include "report_framework/report_window.h"

#include <QStyledItemDelegate>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QStatusBar>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <array>

#include "cashier/cut_off_times_service.h"
#include "core/db/database.h"
#include "core/db/transaction_guard.h"
#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "core/widgets/base_forms.h"
#include "core/widgets/column_chooser.h"
#include "core/widgets/grid_filter.h"
#include "core/widgets/grid_layouts.h"
#include "core/widgets/input_controls.h"
#include "core/widgets/lookup_edit.h"
#include "printing/grid_report.h"
#include "printing/layout.h"
#include "printing/print_grid_form.h"
#include "printing/workbook_xlsx.h"

namespace his::report_framework {

namespace {
// The program name the operators' grid layouts are kept under.
const QString kGridLayoutSystem = QStringLiteral("Wardfold");
}  // namespace

namespace {

// Kept inside a function so that it is constructed on first use, whatever the order in which
// translation units initialise. While it holds no function, PrintSplitBook falls back to the
// printer dialog.
SplitPrintSink& splitSink() {
  static SplitPrintSink sink;
  return sink;
}

// Returns an empty string both after printing and when the operator cancels the dialog. Text comes
// back only for a failed print, which is how SplitPrint can stay silent on a cancel.
QString printOnDialog(const printing::Workbook& book) {
  QPrinter printer(QPrinter::HighResolution);
  // The sheet's own page: the dialog opens on it, the operator may change it.
  if (book.paperCode == 8) printer.setPageSize(QPageSize(QPageSize::A3));
  else if (book.paperCode == 9) printer.setPageSize(QPageSize(QPageSize::A4));
  if (book.landscape) printer.setPageOrientation(QPageLayout::Landscape);
  QPrintDialog dialog(&printer);
  if (dialog.exec() != QDialog::Accepted) return QString();
  return printing::PrintWorkbook(book, printer) ? QString() : QStringLiteral("打印失败");
}

QPushButton* button(QWidget* parent, const QString& caption, const char* name) {
  return ReportButton(parent, caption, name);
}

// Starts checked, so a fresh pair reads as "0" in pairFlag, the value for both groups together.
QCheckBox* check(QWidget* parent, const QString& caption, const char* name) {
  auto* c = new QCheckBox(caption, parent);
  c->setObjectName(QString::fromLatin1(name));
  c->setChecked(true);
  return c;
}

// A pair of check boxes both cleared counts both: they are checked again.
QString pairFlag(QCheckBox* first, QCheckBox* second) {
  // A pair the spec did not ask for reads like a fully checked one, so a report without these
  // boxes is not narrowed by them.
  if (!first || !second) return QStringLiteral("0");
  if (!first->isChecked() && !second->isChecked()) {
    first->setChecked(true);
    second->setChecked(true);
  }
  // Both checked gives "0", the first alone "1", the second alone "2". With cbYB checked and cbFYB
  // cleared the result is "1"; with both cleared, the step above has checked them again and the
  // result is "0".
  if (first->isChecked() && second->isChecked()) return QStringLiteral("0");
  return first->isChecked() ? QStringLiteral("1") : QStringLiteral("2");
}

}  // namespace

// Passing an empty function brings the printer dialog back.
void SetSplitPrintSink(SplitPrintSink sink) { splitSink() = std::move(sink); }

// A sink has to keep printOnDialog's convention: empty text for done or cancelled, any other text
// for a failure, because SplitPrint looks at nothing else.
QString PrintSplitBook(const printing::Workbook& book) { return splitSink() ? splitSink()(book) : printOnDialog(book); }

// Stands in for the save dialog in SplitPrint when set. An empty path from it counts as a
// cancelled save.
static SplitSaveChooser& splitSaveChooser() {
  static SplitSaveChooser chooser;
  return chooser;
}
void SetSplitSaveChooser(SplitSaveChooser chooser) { splitSaveChooser() = std::move(chooser); }

// Auto-default is switched off because inside a QDialog the Enter key would otherwise press such a
// button, which would get in the way of Enter moving the focus between fields.
QPushButton* ReportButton(QWidget* parent, const QString& caption, const char* name) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setAutoDefault(false);
  return b;
}

ReportPeriod PeriodInputs::period() const {
  ReportPeriod p;
  p.fromDate = fromDate->date();
  p.toDate = toDate->date();
  p.fromTime = fromTime->time();
  p.toTime = toTime->time();
  return p;
}

// Can be const since only the pointed-to widgets change, not the pointers. The setters emit the
// widgets' change signals, so slots connected to them run during this call.
void PeriodInputs::set(const ReportPeriod& p) const {
  fromDate->setDate(p.fromDate);
  toDate->setDate(p.toDate);
  fromTime->setTime(p.fromTime);
  toTime->setTime(p.toTime);
}

// Takes rows 0 and 1 and columns 0 to 2 of the caller's grid, so those cells must be free. The
// widgets belong to box; the returned struct merely points at them and must not be used after box
// is gone. The object names match those buildControls gives its own period fields.
PeriodInputs AddPeriodInputs(QWidget* box, QGridLayout* grid, const QString& label) {
  PeriodInputs in{new QDateEdit(box), new QDateEdit(box), new QTimeEdit(box), new QTimeEdit(box)};
  for (QDateEdit* d : {in.fromDate, in.toDate}) {
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy年MM月dd日"));
  }
  for (QTimeEdit* t : {in.fromTime, in.toTime}) t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
  in.fromDate->setObjectName(QStringLiteral("edFromDate"));
  in.toDate->setObjectName(QStringLiteral("edToDate"));
  in.fromTime->setObjectName(QStringLiteral("edFromTime"));
  in.toTime->setObjectName(QStringLiteral("edToTime"));
  grid->addWidget(new QLabel(label, box), 0, 0);
  grid->addWidget(in.fromDate, 0, 1);
  grid->addWidget(in.fromTime, 0, 2);
  grid->addWidget(new QLabel(QStringLiteral("至"), box), 1, 0);
  grid->addWidget(in.toDate, 1, 1);
  grid->addWidget(in.toTime, 1, 2);
  return in;
}

namespace {

// Colours rows by adjusting the style option and leaves the painting itself to the base class. The
// callback is asked anew for each cell being drawn, so it should be cheap, and it must not be
// empty, since calling an empty std::function throws.
class RowColourDelegate : public QStyledItemDelegate {
 public:
  RowColourDelegate(std::function<RowColours(const GridModel&, int)> colours, QObject* parent)
      : QStyledItemDelegate(parent), colours_(std::move(colours)) {}

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    // The base class has to fill the option first: it writes the brush and palette from the
    // model's own roles and would overwrite the colours if it ran last.
    QStyledItemDelegate::initStyleOption(option, index);
    // A view over some other model, such as a proxy, keeps its normal colours, because the row
    // number would not be one of a GridModel.
    const auto* m = qobject_cast<const GridModel*>(index.model());
    if (!m) return;
    const RowColours c = colours_(*m, index.row());
    // The two colours are independent: one that is not set leaves the default in place.
    if (c.text) option->palette.setColor(QPalette::Text, *c.text);
    if (c.background) option->backgroundBrush = QBrush(*c.background);
  }

 private:
  std::function<RowColours(const GridModel&, int)> colours_;
};

}  // namespace

// A view does not take ownership of its delegate, so the grid is made its parent to free it. Call
// this from addBelow or later: addControls runs before DBGridEh1 has been created.
void ColourRows(TfrmReportWindow& w, std::function<RowColours(const GridModel&, int row)> colours) {
  w.DBGridEh1->setItemDelegate(new RowColourDelegate(std::move(colours), w.DBGridEh1));
}

// Nothing is returned, so the code that writes the totals has to find the label by its object
// name, StatusPanel0. The stretch of 1 lets the label fill the bar, which keeps the centred text
// in the middle of the window.
void AddTotalsPanel(TfrmReportWindow& w, QBoxLayout* box) {
  auto* bar = new QStatusBar(&w);
  bar->setObjectName(QStringLiteral("StatusBar1"));
  bar->setSizeGripEnabled(false);
  auto* totals = new QLabel(&w);
  totals->setObjectName(QStringLiteral("StatusPanel0"));
  totals->setAlignment(Qt::AlignCenter);
  bar->addWidget(totals, 1);
  box->addWidget(bar);
}

void EnterMovesFocus(QWidget* form) {
  auto* keys = new TFormKey(form);
  keys->Options = TMoveOptions(moEnter);
  keys->Active = true;
}

// The option takes one flat list with four strings per column, so the five columns here make 20
// entries. Whatever is passed in extra must keep to the same groups of four, or the later columns
// shift. The view has to supply the five fields named here.
TQueryOption StaffLookupOver(const QString& view, const QStringList& extra) {
  // The look-up's columns: field, caption, width, shown.
  static const char* const kColumns[][4] = {{"ZWXM00", "姓名", "80", "是"},
                                            {"XKH000", "胸卡号", "60", "是"},
                                            {"PYSM00", "拼音编码", "60", "是"},
                                            {"WBSM00", "五笔编码", "60", "是"},
                                            {"BMMC00", "所在部门", "100", "是"}};
  QStringList fields;
  for (const auto& f : kColumns)
    for (const char* part : f) fields << QString::fromUtf8(part);
  fields << extra;
  return TQueryOption::Over(view, fields, QStringLiteral("XKH000"), QStringLiteral("ZWXM00"), QStringLiteral("PYSM00"),
                            QStringLiteral("WBSM00"));
}

// Opens form as a sibling of the report: in a sub-window of its own when the report sits in an MDI
// area, otherwise as a separate window. Either way the form deletes itself on closing, so callers
// must not keep a plain pointer to it.
void ShowBeside(QWidget* report, QWidget* form) {
  form->setAttribute(Qt::WA_DeleteOnClose);
  if (auto* sub = qobject_cast<QMdiSubWindow*>(report->parentWidget()); sub && sub->mdiArea()) {
    QMdiSubWindow* frame = sub->mdiArea()->addSubWindow(form);
    // The frame needs the attribute as well as the form, or an empty sub-window would stay behind
    // in the MDI area's list after closing.
    frame->setAttribute(Qt::WA_DeleteOnClose);
    CloseFrameWithForm(frame, form);
    form->show();
    frame->show();
    sub->mdiArea()->setActiveSubWindow(frame);
  } else {
    // Qt::Window keeps the form a window of its own although it has a parent, and that parent
    // frees it if it goes first. Changing the parent hides a widget, so show() has to come
    // afterwards.
    form->setParent(report->window(), Qt::Window);
    form->show();
  }
}

// The limit itself already splits: with columnsPerSheet 8, a grid of 8 columns is split and one of
// 7 is not. Zero or less switches splitting off.
bool TakesSplitPrint(const SplitSpec& spec, int columns) {
  return spec.columnsPerSheet > 0 && columns >= spec.columnsPerSheet;
}

// Lays the grid out as blocks of equal height, one under the other on a single sheet, each block
// being one printed page. Example: 10 visible columns, 5 per sheet with 2 repeated and counted,
// leave 3 further columns a page, so the other 8 need 3 column pages. 45 rows at 20 per sheet need
// 3 row pages. That makes 9 blocks of 24 rows, 216 sheet rows and 5 columns in all.
printing::Workbook BuildSplitSheet(const printing::GridSnapshot& grid, const SplitSpec& spec, const QString& title,
                                   const QString& subtitle, const QString& footer) {
  using printing::BorderStyle;
  printing::Workbook book;
  // Holds positions in grid.columns rather than the columns themselves, because the row values are
  // addressed by those same positions, hidden columns included.
  std::vector<int> shown;
  for (int c = 0; c < int(grid.columns.size()); ++c)
    if (grid.columns[size_t(c)].visible) shown.push_back(c);
  // Capped at the visible columns, since the repeated ones are copied below with shown.begin() +
  // repeated, which must not run past the end.
  const int repeated = std::min<int>(spec.repeatedColumns, int(shown.size()));
  // At least one further column a page: it is the divisor of the page count below. The same goes
  // for rowsPerSheet on the next line.
  const int further = std::max(1, spec.columnsPerSheet - (spec.columnsCountRepeated ? repeated : 0));
  const int rowsPerSheet = std::max(1, spec.rowsPerSheet);
  const int rest = int(shown.size()) - repeated;
  // A site may count the repeated column among the paged ones (an empty
  // last page where they fill the others exactly).
  const int paged = spec.pageRepeatedToo ? rest + repeated : rest;
  // Division rounded up. With 3 further columns a page, 6 remaining columns give (6 + 2) / 3 = 2
  // pages. If 2 repeated columns are counted as well, (8 + 2) / 3 = 3 pages, and the third holds
  // the repeated columns alone. The lower limit of 1 keeps a page when no further column exists.
  const int columnPages = std::max(1, (paged + further - 1) / further);
  // Rounded up in the same way. An empty grid still gets one row page, with headings and blank
  // framed rows.
  const int rowPages = std::max(1, (int(grid.rows.size()) + rowsPerSheet - 1) / rowsPerSheet);
  // The four extra rows are title, subtitle, column headings and footer.
  const int blockRows = rowsPerSheet + 4;
  const int pages = rowPages * columnPages;
  // The full page width, even where the last column page has fewer columns. It must be set before
  // spread is first called, since spread merges its row as far as book.maxCol.
  book.maxCol = repeated + further;
  book.maxRow = pages * blockRows;
  auto framed = [&](int row, int col, const QString& text, bool number = false) {
    printing::Cell& cell = book.cell(row, col);
    cell.text = text;
    cell.number = number;
    cell.left = cell.top = cell.right = cell.bottom = BorderStyle::Thin;
  };
  // A general spec.fontSize wins over the size of the single part and also fixes the font. If
  // neither is above zero, the cell keeps its default format.
  const auto sized = [&](printing::Cell& cell, double part) {
    const double size = spec.fontSize > 0 ? spec.fontSize : part;
    if (size > 0) cell.format.fontSize = size;
    if (spec.fontSize > 0) cell.format.fontName = QStringLiteral("宋体");
  };
  // Writes one line of text across the block: the text goes into column 1 and the row is merged to
  // the full width. The bold flag also decides the centring, so a line that is not bold keeps the
  // default alignment.
  const auto spread = [&](int row, const QString& text, double size, bool bold) {
    printing::Cell& cell = book.cell(row, 1);
    cell.text = text;
    cell.format.fontName = QStringLiteral("宋体");
    cell.format.bold = bold;
    if (bold) cell.format.hAlign = printing::CellHAlign::Center;
    sized(cell, size);
    book.merge({row, 1, row, book.maxCol});
  };
  for (int i = 1; i <= rowPages; ++i) {
    for (int j = 1; j <= columnPages; ++j) {
      // Pages are numbered across the column pages first, then down the rows. With 3 column pages,
      // i = 2 and j = 1 give page 4, and with blocks of 24 rows its top is 24 * 3 + 1 = 73.
      const int n = (i - 1) * columnPages + j;
      const int top = blockRows * (n - 1) + 1;
      spread(top, title, spec.titleSize, true);
      QString page = subtitle + QStringLiteral("  第") + QString::number(n) + QStringLiteral("页");
      if (spec.pageTotal) page += QStringLiteral(",共") + QString::number(pages) + QStringLiteral("页");
      // The subtitle is bold and centred only when a size has been configured for it or for the
      // whole sheet; the footer below follows the same rule.
      spread(top + 1, page, spec.subtitleSize, spec.subtitleSize > 0 || spec.fontSize > 0);
      // Each page starts with the repeated columns and then takes its own slice of the others.
      // With 2 repeated and 3 further, page j = 2 adds positions 5, 6 and 7 of shown. The upper
      // bound is cut at the end of shown, so the last slice may be shorter or empty.
      std::vector<int> columns(shown.begin(), shown.begin() + repeated);
      for (int k = repeated + (j - 1) * further; k < std::min<int>(int(shown.size()), repeated + j * further); ++k)
        columns.push_back(shown[size_t(k)]);
      for (int c = 0; c < int(columns.size()); ++c) {
        const printing::GridColumn& gc = grid.columns[size_t(columns[size_t(c)])];
        framed(top + 2, c + 1, gc.title);
        sized(book.cell(top + 2, c + 1), spec.bodySize);
        // Runs over the full page height, not just the rows that are left, so that the blocks stay
        // equally high and the footer position holds.
        for (int r = 0; r < rowsPerSheet; ++r) {
          // Row of the grid for this line. With 20 rows a sheet, i = 3 and r = 5 give record 45;
          // in a grid of 45 rows that is one past the last, so the cell is framed but blank.
          const int record = (i - 1) * rowsPerSheet + r;
          const bool any = record < int(grid.rows.size());
          // The number mark depends on a record being there, so padding cells are not marked
          // numeric with an empty text.
          framed(top + 3 + r, c + 1, any ? grid.rows[size_t(record)].value(columns[size_t(c)]) : QString(),
                 any && gc.numeric);
          printing::Cell& cell = book.cell(top + 3 + r, c + 1);
          sized(cell, spec.bodySize);
          // Touches the body cells only; the heading above them keeps its own alignment.
          if (spec.alignFurtherRight)
            cell.format.hAlign = c < repeated ? printing::CellHAlign::Left : printing::CellHAlign::Right;
        }
      }
      // This is the last row of the block: top + 3 + rowsPerSheet equals blockRows * n. SplitPrint
      // relies on it when it drops row maxRow from a saved copy.
      spread(top + 3 + rowsPerSheet, footer, spec.footerSize, spec.footerSize > 0 || spec.fontSize > 0);
    }
  }
  book.printArea = {1, 1, book.maxRow, book.maxCol};
  book.paperCode = spec.paperCode;
  book.landscape = spec.landscape;
  return book;
}

// Reads no data: the default period and the lists wait for the first show. spec_ must be in place
// before buildControls, which reads it throughout, and the Enter handling is attached once the
// fields exist.
TfrmReportWindow::TfrmReportWindow(Database& db, ReportSpec spec, QWidget* parent)
    : QWidget(parent), db_(db), spec_(std::move(spec)) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(spec_.caption);
  buildControls();
  if (spec_.enterMovesFocus) EnterMovesFocus(this);
}

// After an orderly close the ids are already zero and dropBatch returns at once. If the deletion
// failed during closeEvent, they are still set and it is tried again here. A DbError is swallowed
// because an exception leaving a destructor would end the program.
TfrmReportWindow::~TfrmReportWindow() {
  // A window freed without closing (its MDI area gone) leaves no batch behind either.
  try {
    dropBatch();
  } catch (const DbError&) {
  }
}

// Creates the widgets in layout order and connects most signals at the end. The spec's hooks run
// at fixed points: addControls while the filter box is being filled, before the grid and buttons
// exist, and addBelow once the grid is in the layout. A hook that needs DBGridEh1 or Result
// therefore belongs in addBelow.
void TfrmReportWindow::buildControls() {
  GroupBox1 = new QGroupBox(QStringLiteral("查询(&S)"), this);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  auto* filters = new QHBoxLayout(GroupBox1);
  auto* periodBox = new QVBoxLayout;
  auto* fromRow = new QHBoxLayout;
  auto* toRow = new QHBoxLayout;
  lblPeriod = new QLabel(spec_.periodLabel, GroupBox1);
  lblPeriod->setObjectName(QStringLiteral("lblPeriod"));
  fromRow->addWidget(lblPeriod);
  edFromDate = new QDateEdit(GroupBox1);
  edFromDate->setObjectName(QStringLiteral("edFromDate"));
  edToDate = new QDateEdit(GroupBox1);
  edToDate->setObjectName(QStringLiteral("edToDate"));
  for (QDateEdit* d : {edFromDate, edToDate}) {
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy年MM月dd日"));
  }
  fromRow->addWidget(edFromDate);
  auto* until = new QLabel(QStringLiteral("至"), GroupBox1);
  until->setObjectName(QStringLiteral("lblUntil"));
  toRow->addWidget(until);
  toRow->addWidget(edToDate);
  // Under P3 the time fields are not created, and period() answers 00:00:00 and 23:59:59 in their
  // place.
  if (spec_.period != PeriodDefault::P3) {
    edFromTime = new QTimeEdit(QTime(0, 0, 0), GroupBox1);
    edFromTime->setObjectName(QStringLiteral("edFromTime"));
    edToTime = new QTimeEdit(QTime(23, 59, 59), GroupBox1);
    edToTime->setObjectName(QStringLiteral("edToTime"));
    for (QTimeEdit* t : {edFromTime, edToTime}) t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    fromRow->addWidget(edFromTime);
    toRow->addWidget(edToTime);
  }
  periodBox->addLayout(fromRow);
  periodBox->addLayout(toRow);
  filters->addLayout(periodBox);
  // The period fields are hidden rather than left out, because period(), FormShow and
  // SetPeriodLabel use the date fields and the label without testing them. The list may contain
  // null time fields, hence the check inside the loop.
  if (spec_.noPeriod)
    for (QWidget* x : std::initializer_list<QWidget*>{lblPeriod, edFromDate, edToDate, until, edFromTime, edToTime})
      if (x) x->hide();

  auto* options = new QVBoxLayout;
  if (spec_.ward != ReportSpec::Ward::None) {
    edZXKSMC = new QComboBox(GroupBox1);
    edZXKSMC->setObjectName(QStringLiteral("edZXKSMC"));
    // Has to be editable: wardText puts the first entry back with setEditText when the operator
    // has cleared the field.
    edZXKSMC->setEditable(true);
    options->addWidget(edZXKSMC);
  }
  if (spec_.departmentCode) {
    edKDKSMC = new TExpandComboBox(GroupBox1);
    edKDKSMC->setObjectName(QStringLiteral("edKDKSMC"));
    options->addWidget(edKDKSMC);
  }
  if (spec_.insuranceCategory) {
    edYBZXMC = new QComboBox(GroupBox1);
    edYBZXMC->setObjectName(QStringLiteral("edYBZXMC"));
    options->addWidget(edYBZXMC);
  }
  if (spec_.branch) {
    edYYJC00 = new TExpandComboBox(GroupBox1);
    edYYJC00->setObjectName(QStringLiteral("edYYJC00"));
    options->addWidget(edYYJC00);
    // Another branch is another report: the grid empties.
    connect(edYYJC00, &QComboBox::currentIndexChanged, this, [this] {
      // shown_ stays false until FormShow has finished, so changes made while the window is being
      // filled do not touch the grid.
      if (shown_) showRows(GridRowSet(), {});
    });
  }
  if (spec_.itemKind) {
    ExpandComboBox1 = new TExpandComboBox(GroupBox1);
    ExpandComboBox1->setObjectName(QStringLiteral("ExpandComboBox1"));
    ExpandComboBox1->addItems({QStringLiteral("发票项目"), QStringLiteral("一级核算项目"), QStringLiteral("二级核算项目")});
    // Runs parallel to the captions added above: itemKind() returns the value at the chosen
    // position, so both lists must change together.
    ExpandComboBox1->setValues({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")});
    ExpandComboBox1->setCurrentIndex(0);
    options->addWidget(ExpandComboBox1);
    connect(ExpandComboBox1, &QComboBox::currentIndexChanged, this, [this] {
      if (shown_) showRows(GridRowSet(), {});
    });
  }
  if (spec_.operatorLookup) {
    edSFY000 = new TInputEditBDE(GroupBox1);
    edSFY000->setObjectName(QStringLiteral("edSFY000"));
    edSFY000->QueryOption = StaffLookupOver(spec_.operatorView);
    options->addWidget(edSFY000);
  }
  if (spec_.cashierCombo) {
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("收费员"), GroupBox1));
    edCZY000 = new QComboBox(GroupBox1);
    edCZY000->setObjectName(QStringLiteral("edCZY000"));
    // Editable because the text is not bound to the list: fillCombos enters the operator's own
    // name and badge, and cashierText may enter the wording for all cashiers.
    edCZY000->setEditable(true);
    edCZY000->setMinimumWidth(160);
    row->addWidget(edCZY000);
    options->addLayout(row);
  }
  if (spec_.addControls) spec_.addControls(*this, options);
  filters->addLayout(options);
  if (spec_.amountPart) {
    RadioGroup1 = new QGroupBox(GroupBox1);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1Items = new QButtonGroup(RadioGroup1);
    auto* l = new QHBoxLayout(RadioGroup1);
    // The ids follow the order of the captions, 0 to 3. as_jzlb00 passes the id on as text and
    // TitleNamed picks the title suffix by it, so reordering the captions changes what a report
    // selects.
    int id = 0;
    for (const char* text : {"全部", "自付", "记账", "减免"}) {
      auto* r = new QRadioButton(QString::fromUtf8(text), RadioGroup1);
      RadioGroup1Items->addButton(r, id++);
      l->addWidget(r);
    }
    RadioGroup1Items->button(0)->setChecked(true);
    filters->addWidget(RadioGroup1);
  }
  if (spec_.insuredPair || spec_.inHospitalPair) {
    auto* pairs = new QVBoxLayout;
    if (spec_.insuredPair) {
      auto* row = new QHBoxLayout;
      row->addWidget(cbYB = check(GroupBox1, QStringLiteral("医  保(&Y)"), "cbYB"));
      row->addWidget(cbFYB = check(GroupBox1, QStringLiteral("非医保(&F)"), "cbFYB"));
      pairs->addLayout(row);
    }
    if (spec_.inHospitalPair) {
      auto* row = new QHBoxLayout;
      row->addWidget(cbZY = check(GroupBox1, QStringLiteral("在院病人(&Z)"), "cbZY"));
      row->addWidget(cbCY = check(GroupBox1, QStringLiteral("出院病人(&C)"), "cbCY"));
      pairs->addLayout(row);
    }
    filters->addLayout(pairs);
  }
  BtnQuery = button(GroupBox1, QStringLiteral("统计(&U)"), "BtnQuery");
  BtnExit = button(GroupBox1, QStringLiteral("退出(&X)"), "BtnExit");
  filters->addWidget(BtnQuery);
  filters->addWidget(BtnExit);
  filters->addStretch(1);

  auto* bar = new QHBoxLayout;
  lblResult = new QLabel(spec_.resultLabel, this);
  bar->addWidget(lblResult);
  bar->addStretch(1);
  if (spec_.hasPrint) bar->addWidget(BtnPrint = button(this, spec_.printCaption, "BtnPrint"));
  if (spec_.hasSpecial) bar->addWidget(BtnTSDY = button(this, spec_.specialCaption, "BtnTSDY"));
  for (const ReportSpec::RowButton& b : spec_.rowButtons) {
    // The temporary byte array lives until the end of this statement, and ReportButton copies the
    // name into a QString before that. Names must fit Latin-1, or RowButton would not find the
    // button again.
    QPushButton* own = button(this, b.caption, b.name.toLatin1().constData());
    bar->addWidget(own);
    // Registered so that setPrintButtons switches these buttons together with the built-in ones.
    rowButtons_.push_back(own);
    // The handler is copied into the lambda, so the connection does not depend on the spec's list
    // of buttons staying as it is.
    connect(own, &QPushButton::clicked, this, [this, click = b.click] {
      if (click) click(*this);
    });
  }
  if (spec_.hasShow) bar->addWidget(btnShow = button(this, spec_.showCaption, "btnShow"));
  if (spec_.hasExcel) bar->addWidget(btnExcel = button(this, QStringLiteral("导出Excel"), "btnExcel"));

  Result = new GridModel(this);
  DBGridEh1 = new TDBGridEh(this);
  DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
  DBGridEh1->setGridModel(Result);
  DBGridEh1->verticalHeader()->hide();
  DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
  DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Mouse events of an item view arrive at its viewport, so the filter that catches double clicks
  // sits there and not on the grid itself.
  DBGridEh1->viewport()->installEventFilter(this);
  DbGridEhFilter1 = new TDbGridEhFilter(DBGridEh1);
  DBgridEhAgent1 = new TDBgridEhAgent(this);
  DBgridEhAgent1->Source = DBGridEh1;

  auto* root = new QVBoxLayout(this);
  root->addWidget(GroupBox1);
  root->addLayout(bar);
  root->addWidget(DBGridEh1, 1);
  if (spec_.addBelow) spec_.addBelow(*this, root);
  // There is no result yet, so nothing can be printed, except through BtnPrint where the spec sets
  // printAlways.
  setPrintButtons(false);

  connect(BtnQuery, &QPushButton::clicked, this, &TfrmReportWindow::BtnQueryClick);
  connect(BtnExit, &QPushButton::clicked, this, &QWidget::close);
  if (BtnPrint) connect(BtnPrint, &QPushButton::clicked, this, &TfrmReportWindow::BtnPrintClick);
  if (BtnTSDY) connect(BtnTSDY, &QPushButton::clicked, this, &TfrmReportWindow::BtnTSDYClick);
  if (btnShow) connect(btnShow, &QPushButton::clicked, this, &TfrmReportWindow::btnShowClick);
  if (btnExcel) connect(btnExcel, &QPushButton::clicked, this, &TfrmReportWindow::btnExcelClick);
  // These slots return at once while shown_ is false, so the default dates set by FormShow cause
  // no further database reads.
  connect(edFromDate, &QDateEdit::dateChanged, this, [this] { edFromDateChange(true); });
  connect(edToDate, &QDateEdit::dateChanged, this, [this] { edFromDateChange(false); });
  // A changed time means the rows in the grid no longer belong to the period on screen, so
  // printing is blocked until the next query.
  if (edFromTime) connect(edFromTime, &QTimeEdit::timeChanged, this, [this] { setPrintButtons(false); });
  if (edToTime) connect(edToTime, &QTimeEdit::timeChanged, this, [this] { setPrintButtons(false); });
  // The buttons follow the result: enabled exactly while it holds a row.
  connect(Result, &GridModel::modelReset, this, [this] { setPrintButtons(Result->shownRowCount() > 0); });
  connect(Result, &GridModel::rowsReplaced, this, [this] { setPrintButtons(Result->shownRowCount() > 0); });
}

// Qt sends show events again when a window is hidden and shown. The flag keeps a later one from
// resetting the period the operator has chosen.
void TfrmReportWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!shown_) FormShow();
}

// Sets the default period, fills the lists and only then lets changes count. A DbError while the
// lists load is reported but does not keep the window from opening.
void TfrmReportWindow::FormShow() {
  shown_ = false;  // the period's own changes do not count as the operator's
  const QDate today = QDate::currentDate();
  const ReportPeriod p = DefaultPeriod(db_, spec_.period, today, Params().StatStartTime, Params().StatEndTime,
                                       Session().DeptHospitalId, edFromTime ? edFromTime->time() : QTime(0, 0, 0),
                                       edToTime ? edToTime->time() : QTime(23, 59, 59));
  edFromDate->setDate(p.fromDate);
  edToDate->setDate(p.toDate);
  if (edFromTime) edFromTime->setTime(p.fromTime);
  if (edToTime) edToTime->setTime(p.toTime);
  try {
    fillCombos();
    // Runs after the built-in lists are filled, so a spec can change the selection they start
    // with.
    if (spec_.fillControls) spec_.fillControls(*this);
    db_.rollback();
  } catch (const DbError& e) {
    ShowDbError(spec_.failureCaption, QStringLiteral("读取查询条件失败!"), e.text());
  }
  setPrintButtons(false);
  // Must come last: from here on a changed date or branch is taken as the operator's own.
  shown_ = true;
}

// Reloads the lists the spec asked for, clearing each one first so that a second call does not
// double the entries. The closing rollback ends the transaction the reads were made in.
void TfrmReportWindow::fillCombos() {
  if (edZXKSMC) {
    edZXKSMC->clear();
    const bool wards = spec_.ward == ReportSpec::Ward::Wards;
    // The entry for all must stay first: wardText falls back to item 0 when the field is blank.
    edZXKSMC->addItem(wards ? QStringLiteral("所有病区") : QStringLiteral("所有科室"));
    // One combo serves two lists: kind "9" when the spec asks for wards, otherwise "0", the same
    // kind the department combo below reads.
    QSqlQuery q = db_.select(QStringLiteral("select BMMC00 from BM_BMBM00 where BMXZ00 = :kind order by BH0000, BMBH00"),
                             {{QStringLiteral(":kind"), wards ? QStringLiteral("9") : QStringLiteral("0")}});
    while (q.next()) edZXKSMC->addItem(q.value(0).toString().trimmed());
    edZXKSMC->setCurrentIndex(0);
  }
  if (edKDKSMC) {
    edKDKSMC->clear();
    // Starts with the value of the entry for all, so that values and items stay in step.
    // departmentValue() gives the same "-1" when the combo is absent or has no value.
    QStringList values{QStringLiteral("-1")};
    edKDKSMC->addItem(QStringLiteral("所有科室"));
    QSqlQuery q = db_.select(QStringLiteral("select BMMC00, BMBH00 from BM_BMBM00 where BMXZ00 = '0' order by BH0000, BMBH00"));
    while (q.next()) {
      edKDKSMC->addItem(q.value(0).toString().trimmed());
      values << q.value(1).toString().trimmed();
    }
    edKDKSMC->setValues(values);
    edKDKSMC->setCurrentIndex(0);
  }
  if (edYBZXMC) {
    edYBZXMC->clear();
    edYBZXMC->addItem(QStringLiteral("所有病人"));
    QSqlQuery q = db_.select(QStringLiteral("select YBMC00 from IC_YBBRLB"));
    while (q.next()) edYBZXMC->addItem(q.value(0).toString().trimmed());
    edYBZXMC->setCurrentIndex(0);
  }
  if (edCZY000) {
    edCZY000->clear();
    // Each entry is a name, an underscore and a badge number, the form in which the operator's own
    // entry is put together below.
    QSqlQuery q = db_.select(QStringLiteral("select distinct B.ZWXM00 || '_' || B.XKH000 from ZY_BRJFB0 A"
                                            " join BM_YGBM00 B on B.YGBH00 = A.JFCZY0 where A.ZFFS00 not in (3, 4)"
                                            " order by 1"));
    while (q.next()) edCZY000->addItem(q.value(0).toString().trimmed());
    // Set as text rather than selected, so the operator's own entry appears even when the query
    // did not return it.
    edCZY000->setEditText(Session().OperatorName.trimmed() + QStringLiteral("_") + Session().OperatorBadge.trimmed());
  }
  if (edYYJC00) {
    // Clearing and refilling changes the current index, and the slot connected to that signal
    // empties the grid.
    const QSignalBlocker quiet(edYYJC00);
    edYYJC00->clear();
    // "0" stands for all branches, which is also what as_YYID00() answers when there is no combo
    // or no value.
    QStringList values{QStringLiteral("0")};
    edYYJC00->addItem(QStringLiteral("全 部"));
    // With branchOwnersOnly, a branch is listed only if BM_BMBM00 holds at least one row with its
    // YYID00.
    QSqlQuery q = db_.select(spec_.branchOwnersOnly
                                 ? QStringLiteral("select YYJC00, YYID00 from XT_YYXX00 a"
                                                  " where exists (select 1 from BM_BMBM00 where YYID00 = a.YYID00)")
                                 : QStringLiteral("select YYJC00, YYID00 from XT_YYXX00 where 1=1"));
    while (q.next()) {
      edYYJC00->addItem(q.value(0).toString().trimmed());
      values << q.value(1).toString().trimmed();
    }
    edYYJC00->setValues(values);
    edYYJC00->setCurrentIndex(0);
  }
  db_.rollback();
}

// Empties the grid, which also turns the print buttons off. The stored batch is kept; ForgetBatch
// removes that too.
void TfrmReportWindow::CloseResult() {
  if (shown_) showRows(GridRowSet(), {});
}

// The label is stored in the spec as well, because PeriodText() builds the printed line from
// spec_.periodLabel and would otherwise keep the old wording.
void TfrmReportWindow::SetPeriodLabel(const QString& label) {
  spec_.periodLabel = label;
  lblPeriod->setText(label);
}

// Without time fields the period covers whole days, and withTimes tells the receiver that the
// times were filled in here rather than entered.
ReportPeriod TfrmReportWindow::period() const {
  ReportPeriod p;
  p.fromDate = edFromDate->date();
  p.toDate = edToDate->date();
  p.withTimes = edFromTime != nullptr;
  p.fromTime = edFromTime ? edFromTime->time() : QTime(0, 0, 0);
  p.toTime = edToTime ? edToTime->time() : QTime(23, 59, 59);
  return p;
}

// Although const, this may check both boxes of a cleared pair again through pairFlag.
// BtnQueryClick calls it for that effect, so that the screen shows what the query really counts.
QString TfrmReportWindow::as_SFYB00() const { return pairFlag(cbYB, cbFYB); }
QString TfrmReportWindow::as_SFZY00() const { return pairFlag(cbZY, cbCY); }
// checkedId() is -1 when no button is checked; the lower limit turns that into 0, the first
// choice.
QString TfrmReportWindow::as_jzlb00() const {
  return RadioGroup1Items ? QString::number(std::max(0, RadioGroup1Items->checkedId())) : QStringLiteral("0");
}
QString TfrmReportWindow::as_YYID00() const {
  if (!edYYJC00) return QStringLiteral("0");
  const QString v = edYYJC00->currentValue();
  return v.isEmpty() ? QStringLiteral("0") : v;
}
// A blank field gets the first entry written back, so the caller and the operator see the same
// choice.
QString TfrmReportWindow::wardText() const {
  if (!edZXKSMC) return QString();
  if (edZXKSMC->currentText().trimmed().isEmpty()) edZXKSMC->setEditText(edZXKSMC->itemText(0));
  return edZXKSMC->currentText();
}
QString TfrmReportWindow::departmentValue() const {
  if (!edKDKSMC) return QStringLiteral("-1");
  const QString v = edKDKSMC->currentValue();
  return v.isEmpty() ? QStringLiteral("-1") : v;
}
QString TfrmReportWindow::insuranceText() const { return edYBZXMC ? edYBZXMC->currentText() : QString(); }
QString TfrmReportWindow::itemKind() const {
  return ExpandComboBox1 && !ExpandComboBox1->currentValue().isEmpty() ? ExpandComboBox1->currentValue()
                                                                       : QStringLiteral("0");
}
QString TfrmReportWindow::operatorText() const { return edSFY000 ? edSFY000->text().trimmed() : QString(); }

QString TfrmReportWindow::Title() const { return TitleNamed(spec_.caption); }

// Joins the branch, the report name and the suffix for the chosen amount part. An index of 0 or
// below, the entry for all or no selection, is passed to BranchTitle as all branches, with the
// hospital's short name at hand.
QString TfrmReportWindow::TitleNamed(const QString& name) const {
  QString branch;
  if (edYYJC00)
    branch = BranchTitle(edYYJC00->currentText(), edYYJC00->currentIndex() <= 0, Session().HospitalShortName);
  else
    branch = Session().HospitalShortName;
  const int part = RadioGroup1Items ? RadioGroup1Items->checkedId() : 0;
  return branch + name + AmountPartSuffix(part);
}

QString TfrmReportWindow::PeriodText() const {
  // The namespace is needed: without it the name would resolve to this member function, which
  // takes no arguments.
  return report_framework::PeriodText(spec_.periodLabel, period());
}

// The date is that of the moment of printing, not of the query.
QString TfrmReportWindow::Footer() const { return ReportFooter(Session().OperatorName, QDate::currentDate()); }

// Takes the first existing button of the three as the sign that there is something to print. Where
// that is BtnPrint and the spec sets printAlways, the answer is true even over an empty grid.
bool TfrmReportWindow::printEnabled() const {
  QPushButton* first = BtnPrint ? BtnPrint : BtnTSDY ? BtnTSDY : btnExcel;
  return first && first->isEnabled();
}

// printAlways exempts BtnPrint alone; the other buttons, the spec's own included, follow the flag.
void TfrmReportWindow::setPrintButtons(bool on) {
  for (QPushButton* b : {BtnPrint, BtnTSDY, btnShow, btnExcel})
    if (b) b->setEnabled(on || (b == BtnPrint && spec_.printAlways));
  for (QPushButton* b : rowButtons_) b->setEnabled(on);
}

QPushButton* TfrmReportWindow::RowButton(const QString& name) const {
  for (QPushButton* b : rowButtons_)
    if (b->objectName() == name) return b;
  return nullptr;
}

// Without a current cell the first row is used. An empty result or an unknown field gives an empty
// string, so callers cannot tell these cases from a blank value.
QString TfrmReportWindow::CurrentValue(const QString& field) const {
  const QModelIndex current = DBGridEh1->currentIndex();
  const int row = current.isValid() ? current.row() : 0;
  const int column = Result->columnOfField(field);
  if (row >= Result->rowCount() || column < 0) return QString();
  return Result->editText(row, column);
}

// Handles a blank field as wardText does, but writes a fixed wording, since this list has no entry
// for all.
QString TfrmReportWindow::cashierText() const {
  if (!edCZY000) return QString();
  if (edCZY000->currentText().trimmed().isEmpty()) edCZY000->setEditText(QStringLiteral("所有收费员"));
  return edCZY000->currentText();
}

// fromPicker tells which of the two dates changed, and only the time next to that date is
// adjusted. Printing is blocked first, whether or not a time follows.
void TfrmReportWindow::edFromDateChange(bool fromPicker) {
  if (!shown_) return;
  setPrintButtons(false);
  // Under P2 a day brings its hand-in time along.
  if (spec_.period != PeriodDefault::P2 || !spec_.followCutOff) return;
  QTimeEdit* time = fromPicker ? edFromTime : edToTime;
  const QDate day = fromPicker ? edFromDate->date() : edToDate->date();
  if (!time) return;
  // Where no time comes back for the day, the field keeps what it shows. Setting it fires
  // timeChanged, which merely turns the print buttons off once more.
  if (const auto t = FollowCutOff(db_, day, fromPicker, Session().DeptHospitalId)) time->setTime(*t);
  db_.rollback();
}

// The common way for rows into the grid, also used with empty arguments to clear it. The order
// matters: the old filter goes first because it was made for the previous rows and columns, and
// the saved layout comes after setColumns because it needs columns to apply to.
void TfrmReportWindow::showRows(GridRowSet rows, std::vector<GridColumnSpec> columns) {
  DbGridEhFilter1->ClearFilter();
  Result->setRows(std::move(rows));
  Result->setColumns(columns);
  ApplyGridLayouts();
  setPrintButtons(Result->shownRowCount() > 0);
}

void TfrmReportWindow::ApplyGridLayouts() {
  // The operator's own column choice, when the report keeps one.
  // An empty result has no columns a layout could fit.
  if (!spec_.layoutForm.isEmpty() && Result->columnCount() > 0) LoadGridLayouts(kGridLayoutSystem, this);
}

// Runs the query in one of two ways. Under R2 the rows come straight from a select or from
// computeRows, and no batch is stored. Otherwise a procedure fills a batch, whose id is kept for
// ReselectBatch and for the later deletion. Both ways end in showRows, followed by the spec's
// afterRun.
void TfrmReportWindow::BtnQueryClick() {
  // The options first: cleared pairs are checked again, an empty ward named.
  wardText();
  as_SFYB00();
  as_SFZY00();
  // A false answer stops the run here, with the grid and the stored batch as they were.
  if (spec_.beforeRun && !spec_.beforeRun(*this)) return;
  if (spec_.prepareRun) spec_.prepareRun(*this, spec_);
  try {
    if (spec_.run == RunKind::R2) {
      GridRowSet rows;
      // computeRows takes precedence. Without it compose must be set, because it is called
      // unchecked to supply the statement and its binds.
      if (spec_.computeRows) {
        rows = spec_.computeRows(*this, db_);
      } else {
        QString sql;
        Binds binds;
        spec_.compose(*this, sql, binds);
        rows = RunComposedSelect(db_, sql, binds, spec_.captions.types);
      }
      // No batch belongs to this kind of run, so both ids are given as 0.
      std::vector<GridColumnSpec> columns = ReportColumns(db_, rows, spec_.captions, 0, 0);
      if (spec_.adjustColumns) spec_.adjustColumns(*this, db_, 0, columns);
      // The rows are already in memory, so the read transaction can end before the grid is redrawn
      // and before a message box waits for the operator.
      db_.rollback();
      showRows(std::move(rows), std::move(columns));
      if (spec_.checkEmpty) {
        // Counted in Result, since rows has been moved from by now.
        if (Result->shownRowCount() == 0) {
          ShowCaptionedBox(spec_.emptyCaption, spec_.emptyText, BoxInfo);
          edFromDate->setFocus();
        } else {
          DBGridEh1->setFocus();
        }
      }
      if (spec_.afterRun) spec_.afterRun(*this);
      return;
    }
    BatchRequest r;
    r.procedure = spec_.procedure;
    r.kind = spec_.run;
    const ReportPeriod p = period();
    // Dates go out as eight digits and times as HH:mm:ss, under the names the procedure's inputs
    // carry. They are sent even when the spec hides the period fields. The spec's own inputs
    // follow.
    r.inputs = {{QStringLiteral("AS_KSRQ00"), p.fromDate.toString(QStringLiteral("yyyyMMdd"))},
                {QStringLiteral("AS_KSSJ00"), p.fromTime.toString(QStringLiteral("HH:mm:ss"))},
                {QStringLiteral("AS_JSRQ00"), p.toDate.toString(QStringLiteral("yyyyMMdd"))},
                {QStringLiteral("AS_JSSJ00"), p.toTime.toString(QStringLiteral("HH:mm:ss"))}};
    if (spec_.inputs)
      for (ProcInput& in : spec_.inputs(*this)) r.inputs.push_back(std::move(in));
    // Sent only where the branch combo exists, so reports without it do not pass this extra input
    // to their procedure.
    if (edYYJC00) r.inputs.push_back({QStringLiteral("AS_YYID00"), as_YYID00()});
    r.select = spec_.select;
    if (spec_.selectBinds) r.selectBinds = spec_.selectBinds(*this);
    r.scratchTables = spec_.scratchTables;
    r.mapTables = spec_.mapTables;
    // Hands the ids of the last successful run to the new one. They are replaced further down only
    // after the run has reported success.
    r.previousBatch = batch_;
    r.previousMapBatch = mapBatch_;
    // A pointer into spec_, valid because the request lives no longer than this call.
    r.captions = &spec_.captions;
    if (spec_.adjustColumns)
      r.adjustColumns = [this](Database& db, qint64 batch, std::vector<GridColumnSpec>& columns) {
        spec_.adjustColumns(*this, db, batch, columns);
      };
    BatchResult out = RunReportBatch(db_, r);
    if (!out.ok()) {
      // The grid keeps what it showed.
      ShowMessageDialog(spec_.failureCaption, out.userMessage, out.systemMessage);
      return;
    }
    // Stored before the rows are shown, so that an afterRun hook can already call ReselectBatch on
    // the new batch.
    batch_ = out.batch;
    mapBatch_ = out.mapBatch;
    showRows(std::move(out.rows), std::move(out.columns));
    if (spec_.afterRun) spec_.afterRun(*this);
  } catch (const DbError& e) {
    // The rollback comes before the message, so no transaction stays open while the box waits.
    db_.rollback();
    ShowDbError(spec_.failureCaption, QStringLiteral("统计失败!"), e.text());
  }
}

void TfrmReportWindow::runRoute(PrintRoute route) {
  switch (route) {
    case PrintRoute::None: break;
    case PrintRoute::L: routeL(); break;
    case PrintRoute::G: routeG(); break;
    case PrintRoute::S: routeS(); break;
    case PrintRoute::F: routeF(); break;
  }
}

// A handler in the spec replaces the route altogether; the special button follows the same rule.
void TfrmReportWindow::BtnPrintClick() {
  if (spec_.print) return spec_.print(*this);
  runRoute(spec_.printRoute);
}
void TfrmReportWindow::BtnTSDYClick() {
  if (spec_.special) return spec_.special(*this);
  runRoute(spec_.specialRoute);
}
// There is no route setting for this button: without a handler it opens the same grid print as
// routeG.
void TfrmReportWindow::btnExcelClick() {
  if (spec_.excel) return spec_.excel(*this);
  routeG();
}

// The two steps fail differently: a failing column chooser is passed over silently, while a choice
// that could not be saved is reported.
void TfrmReportWindow::btnShowClick() {
  try {
    DBgridEhAgent1->AgentCreate();
    DBgridEhAgent1->ShowOptions();
  } catch (const std::exception&) {
    // The chooser is a convenience: whatever fails leaves the grid as it is.
    return;
  }
  // Without a layout form the choice holds for this window's grid but is not stored. A stored one
  // is asked for again by ApplyGridLayouts at the next non-empty result.
  if (spec_.layoutForm.isEmpty()) return;
  try {
    SaveGridLayout(DBGridEh1, kGridLayoutSystem, spec_.layoutForm, QStringLiteral("0"));
  } catch (const DbError& e) {
    ShowDbError(windowTitle(), QStringLiteral("保存显示设置失败!"), e.text());
  }
}

void TfrmReportWindow::DBGridEh1DblClick() {
  if (spec_.doubleClick) return spec_.doubleClick(*this);
  DbGridEhFilter1->ShowFilterDialog();
}

// Prints the grid as a list. For the title, titleOf wins, then listTitle with branch and amount
// part added, then the report's caption; routeG applies the same order with gridTitle.
void TfrmReportWindow::routeL() {
  const QString title = spec_.titleOf                ? spec_.titleOf(*this)
                        : spec_.listTitle.isEmpty() ? Title()
                                                    : TitleNamed(spec_.listTitle);
  const QString periodText = PeriodText();
  const QString who = spec_.listOperator ? spec_.listOperator(*this) : Session().OperatorName;
  printing::PrintGridReport([&](printing::TfrmMZSF_PreviewSFRBB& f) {
    f.qrlbHJJE00_L.clear();
    f.qrlbHJJE00_V.clear();
    f.lblSFY = who;
    f.lblYY = periodText;
    if (spec_.listSums) {
      QStringList footers;
      // Takes one footer per column, hidden ones included, so that a footer's position equals its
      // column index.
      for (int c = 0; c < Result->columnCount(); ++c) footers << Result->footerValue(c);
      printing::BuildQuickRepFromGridEhWithSums(DBGridEh1, f, title, footers);
    } else {
      printing::BuildQuickRepFromGridEh(DBGridEh1, f, title);
    }
  });
}

void TfrmReportWindow::routeG() {
  const QString title = spec_.titleOf                ? spec_.titleOf(*this)
                        : spec_.gridTitle.isEmpty() ? Title()
                                                    : TitleNamed(spec_.gridTitle);
  printing::PrintGrid(DBGridEh1, title,
                      spec_.gridSubtitle ? spec_.gridSubtitle(*this) : PeriodText(),
                      spec_.gridFooter ? spec_.gridFooter(*this) : Footer(), QString(), QString(), QString());
}

void TfrmReportWindow::routeS() { SplitPrint(false); }

// Rebuilds F1Book1 from the grid and returns false after telling the operator why nothing came.
// For example, 4 columns per sheet with 4 counted repeated columns is refused. On failure the
// earlier sheet stays, since F1Book1 is assigned only once the new one is complete.
bool TfrmReportWindow::FillSplitSheet() {
  // A sheet of no rows, or one whose repeated columns leave no room for the
  // others, cannot be laid out.
  if (spec_.split.rowsPerSheet <= 0 ||
      (spec_.split.columnsCountRepeated && spec_.split.repeatedColumns >= spec_.split.columnsPerSheet)) {
    ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("拆分打印失败!"), BoxInfo);
    return false;
  }
  try {
    // The rows as the grid shows them (filter and display formats applied).
    printing::GridSnapshot grid;
    // Hidden columns are copied too, marked as such: the row values below use the same positions,
    // and BuildSplitSheet does the skipping.
    for (int c = 0; c < Result->columnCount(); ++c) {
      printing::GridColumn gc;
      gc.title = Result->column(c).caption;
      gc.visible = Result->column(c).visible;
      gc.numeric = Result->numeric(c);
      grid.columns.push_back(gc);
    }
    for (int r = 0; r < Result->shownRowCount(); ++r) {
      QStringList row;
      for (int c = 0; c < Result->columnCount(); ++c) row << Result->displayText(r, c);
      grid.rows.push_back(row);
    }
    // A new sheet each time: nothing of an earlier fill stays.
    F1Book1 = BuildSplitSheet(grid, spec_.split, spec_.titleOf ? spec_.titleOf(*this) : Title(),
                              spec_.gridSubtitle ? spec_.gridSubtitle(*this) : PeriodText(),
                              spec_.split.footer.isEmpty() ? Footer() : spec_.split.footer);
  } catch (const std::exception&) {
    ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("拆分打印失败!"), BoxInfo);
    return false;
  }
  // An open view is redrawn, as it would otherwise go on showing the earlier sheet.
  if (SheetView && SheetView->isVisible()) printing::ShowWorkbookOn(SheetView, F1Book1);
  return true;
}

// Counts visible columns only, as BuildSplitSheet does. Hiding columns in the chooser can thus
// take a report below the limit and send it to the ordinary grid print.
bool TfrmReportWindow::SplitApplies() const {
  int shown = 0;
  for (int c = 0; c < Result->columnCount(); ++c) shown += Result->column(c).visible ? 1 : 0;
  return TakesSplitPrint(spec_.split, shown);
}

// Swaps between the grid and the sheet view. The view is created on first use and then kept,
// hidden or shown. The sheet is not built here, so FillSplitSheet has to run first for it to have
// current content.
void TfrmReportWindow::ShowSplitSheet(bool show) {
  if (show && !SheetView) {
    SheetView = printing::NewWorkbookView(&F1Book1, this);
    SheetView->setObjectName(QStringLiteral("F1Book1"));
    // The sheet takes the grid's place in the window.
    if (auto* box = qobject_cast<QBoxLayout*>(layout())) box->insertWidget(box->indexOf(DBGridEh1), SheetView, 1);
  }
  // Hiding a view that has not been created leaves the grid alone.
  if (!SheetView) return;
  SheetView->setVisible(show);
  DBGridEh1->setVisible(!show);
  if (show) {
    printing::ShowWorkbookOn(SheetView, F1Book1);
    SheetView->setFocus();
  }
}

// Prints the split sheet, or saves it when save is set. With too few visible columns both requests
// go to routeG, and a sheet that cannot be laid out ends here, FillSplitSheet having shown the
// message.
void TfrmReportWindow::SplitPrint(bool save) {
  if (!SplitApplies()) return routeG();
  if (!FillSplitSheet()) return;
  if (save) {
    // The save leaves out the last block's footer row; a cancelled choice
    // or a failed write says nothing.
    printing::Workbook book = F1Book1;
    // Works on a copy, so the sheet on screen keeps its footer. The last row is the footer of the
    // last block: a sheet of 216 rows is saved with 215, while the footers of the earlier blocks
    // remain.
    if (book.maxRow > 0) {
      book.deleteRow(book.maxRow);
      book.maxRow -= 1;
    }
    const QString path = splitSaveChooser()
                             ? splitSaveChooser()()
                             : QFileDialog::getSaveFileName(this, QStringLiteral("保存文件"), QString(),
                                                            QStringLiteral("Excel 工作簿 (*.xlsx)"));
    if (!path.isEmpty()) printing::SaveWorkbookXlsx(book, path);
    return;
  }
  // Only whether the text is empty matters; the operator sees a fixed message.
  const QString why = PrintSplitBook(F1Book1);
  if (!why.isEmpty()) ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("拆分打印失败!"), BoxInfo);
}

// Prints through a template. A layout file on disk takes precedence over the template built into
// the spec, so a site's own layout is used where there is one. With neither, the operator gets the
// spec's message.
void TfrmReportWindow::routeF() {
  const QString layout = printing::TemplateLayoutName(spec_.templateFile);
  std::unique_ptr<printing::LayoutForm> form;
  if (QFileInfo::exists(printing::LayoutFilePath(layout))) {
    form = printing::OpenLayoutForm<printing::LayoutForm>(layout);
  } else if (!spec_.builtInTemplate.isEmpty()) {
    try {
      form = std::make_unique<printing::LayoutForm>(printing::ParseLayout(spec_.builtInTemplate, spec_.templateFile));
    } catch (const printing::LayoutError& e) {
      printing::ShowLayoutError(e);
      return;
    }
  } else {
    ShowCaptionedBox(QStringLiteral("提示"), spec_.missingTemplateText, BoxInfo);
    return;
  }
  // The form may be null when the file could not be opened as a layout, and without fillTemplate
  // there would be nothing to put on the page.
  if (!form || !spec_.fillTemplate) return;
  // Clears the values before the spec fills in its own, so nothing left in the layout shows
  // through in a field the spec skips. The filler returns the page to preview.
  form->ClearValues();
  const QString page = spec_.fillTemplate(*this, *form);
  try {
    form->Preview(page, printing::BillPreviewRequest{});
  } catch (const printing::LayoutError& e) {
    printing::ShowLayoutError(e);
  }
}

// Ctrl+F12 opens the template for editing, provided the spec names a template file and allows the
// designer. Other modifiers held at the same time do not matter.
void TfrmReportWindow::FormKeyDown(int key, Qt::KeyboardModifiers modifiers) {
  if (key != Qt::Key_F12 || !(modifiers & Qt::ControlModifier) || spec_.templateFile.isEmpty() || !spec_.templateDesigner) return;
  const QString path = printing::LayoutFilePath(printing::TemplateLayoutName(spec_.templateFile));
  // The editor works on a file, so a report that has only the built-in template gets the message,
  // even though routeF can print it.
  if (!QFileInfo::exists(path)) {
    ShowCaptionedBox(QStringLiteral("提示"), spec_.missingTemplateText, BoxInfo);
    return;
  }
  if (editor_) editor_(path);
}

// The event is still passed to the base class, so the shortcut does not swallow keys that Qt or a
// parent widget handles.
void TfrmReportWindow::keyPressEvent(QKeyEvent* event) {
  FormKeyDown(event->key(), event->modifiers());
  QWidget::keyPressEvent(event);
}

bool TfrmReportWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == DBGridEh1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
    DBGridEh1DblClick();
    // Marks the double click as handled, so the grid does not react to it as well.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

// Reads the stored batch again without running the procedure, for when just the select's binds
// have changed. Without a batch, as after an R2 run alone, it does nothing.
void TfrmReportWindow::ReselectBatch() {
  if (batch_ == 0) return;
  try {
    TransactionGuard tx(db_);
    Binds binds = spec_.selectBinds ? spec_.selectBinds(*this) : Binds();
    // The spec's select must contain this placeholder: it ties the statement to the window's own
    // batch.
    binds.push_back({QStringLiteral(":lvID0000"), batch_});
    QSqlQuery q = db_.select(spec_.select, binds);
    GridRowSet rows = GridRowSet::FromQuery(q, spec_.captions.types);
    // Releases the cursor before ReportColumns and adjustColumns use the same connection and
    // before the rollback.
    q.finish();
    std::vector<GridColumnSpec> columns = ReportColumns(db_, rows, spec_.captions, batch_, mapBatch_);
    if (spec_.adjustColumns) spec_.adjustColumns(*this, db_, batch_, columns);
    tx.rollback();
    showRows(std::move(rows), std::move(columns));
  } catch (const DbError& e) {
    db_.rollback();
    ShowDbError(spec_.failureCaption, QStringLiteral("统计失败!"), e.text());
  }
}

// Empties the grid before the batch is deleted, so that it does not offer rows whose stored source
// is gone. The grid stays empty even if the deletion fails.
void TfrmReportWindow::ForgetBatch() {
  CloseResult();
  try {
    dropBatch();
  } catch (const DbError& e) {
    db_.rollback();
    ShowDbError(spec_.failureCaption, QStringLiteral("清除统计结果失败!"), e.text());
  }
}

// The ids are reset only after the deletion has returned. If it throws, they stay, and the next
// caller, at the latest the destructor, tries again. With both at zero there is no database
// access.
void TfrmReportWindow::dropBatch() {
  if (batch_ == 0 && mapBatch_ == 0) return;
  DeleteReportBatch(db_, spec_.scratchTables, batch_, spec_.mapTables, mapBatch_);
  batch_ = mapBatch_ = 0;
}

// A failed deletion is reported but does not keep the window open. The ids are then still set, so
// the destructor makes another attempt.
void TfrmReportWindow::closeEvent(QCloseEvent* event) {
  DbGridEhFilter1->ClearFilter();
  try {
    dropBatch();
  } catch (const DbError& e) {
    db_.rollback();
    ShowDbError(spec_.failureCaption, QStringLiteral("清除统计结果失败!"), e.text());
  }
  QWidget::closeEvent(event);
}

}  // namespace his::report_framework
