#pragma once
// TfrmReportWindow (the caption its report gives): the shape every income
// and statistics report window of the cashier office stands on. A query box
// "查询(&S)" with the period and the filters the report declares, "统计(&U)"
// and "退出(&X)"; a result bar with the print buttons; the result grid
// DBGridEh1 below. A run fills the grid from the report's procedure and
// scratch batch (R1, R1b, R1c) or from its composed select (R2); captions and
// widths follow the field names; the print routes are the list report (L),
// the grid printer (G, also "导出Excel"), the split print on the window's
// sheet (S) and the report's own layout (F, Ctrl+F12 its designer).
//
// A report is a ReportSpec (title, controls, procedure and inputs in order or
// its select, captions, totals keys and routes) plus its handlers; the window
// deletes its batch at its next run and when it closes.
#include <QColor>
#include <QDate>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QWidget>

#include "core/db/database.h"
#include "core/widgets/grid_model.h"
#include "core/widgets/lookup_edit.h"
#include "printing/layout_form.h"
#include "printing/print_grid_service.h"
#include "report_framework/report_run_service.h"

class QBoxLayout;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QGroupBox;
class QLabel;
class QPushButton;
class QTableView;
class QTimeEdit;

namespace his {
class TDBgridEhAgent;
class TDbGridEhFilter;
class TExpandComboBox;
class TInputEditBDE;
}  // namespace his

namespace his::report_framework {

class TfrmReportWindow;

enum class PrintRoute { None, L, G, S, F };

// Route S: the configured sheet of a cross-tab wider than a page.
struct SplitSpec {
  int columnsPerSheet = 0;  // 0: no split print, route G instead
  int rowsPerSheet = 0;
  int repeatedColumns = 1;  // the leading columns every sheet repeats
  bool columnsCountRepeated = true;  // the configured columns per sheet include the repeated ones
  bool pageTotal = false;            // the subtitle adds ",共" n "页"
  QString footer;                    // each block's last line; empty: the window's footer
  // Font sizes in points (0: the sheet's default): every cell of a block, or
  // the title, the page line, the captions and rows, and the footer apart.
  double fontSize = 0;
  double titleSize = 0, subtitleSize = 0, bodySize = 0, footerSize = 0;
  bool alignFurtherRight = false;    // repeated columns left, the further ones right
  int paperCode = 0;                 // the sheet's paper (8 A3); 0 the printer's
  bool landscape = false;
  // The column pages count the repeated columns too: (all shown ÷ per
  // sheet) rounded up.
  bool pageRepeatedToo = false;
};

struct ReportSpec {
  QString caption;         // the window's caption, the report's name in titles
  QString failureCaption;  // ends in "统计失败!"
  QString resultLabel = QStringLiteral("统计结果列表:");
  QString printCaption = QStringLiteral("打印(&P)");

  PeriodDefault period = PeriodDefault::P3;
  QString periodLabel = QStringLiteral("统计时间");
  bool noPeriod = false;  // a report of no period: the period's inputs hidden
  bool followCutOff = true;  // P2: a changed day brings its hand-in time along

  // The filters the window has.
  enum class Ward { None, Wards, Departments } ward = Ward::None;
  bool departmentCode = false;      // edKDKSMC: "所有科室" "-1", then the departments
  bool insuranceCategory = false;   // edYBZXMC
  bool branch = false;              // edYYJC00
  bool branchOwnersOnly = false;    // only hospitals that own departments
  bool amountPart = false;          // RadioGroup1
  bool itemKind = false;            // ExpandComboBox1
  bool insuredPair = false;         // 医  保(&Y) / 非医保(&F)
  bool inHospitalPair = false;      // 在院病人(&Z) / 出院病人(&C)
  bool operatorLookup = false;      // edSFY000 on operatorView
  QString operatorView = QStringLiteral("VW_ZY_SFY000");
  bool cashierCombo = false;        // edCZY000: name_badge of the cashiers who took deposits, free text allowed
  bool hasPrint = true, hasSpecial = false, hasShow = false, hasExcel = false;
  bool enterMovesFocus = false;     // Enter moves on to the next control, as Tab does
  bool printAlways = false;         // the print button stays enabled; its handler checks the result
  QString showCaption = QStringLiteral("显示设置(&O)");
  // The column chooser's choice is kept as the operator's grid layout of
  // the form of this name, and applied when the window is shown.
  QString layoutForm;
  // Buttons of the report's own beside the print buttons, enabled exactly
  // while the result has rows.
  struct RowButton {
    QString caption, name;
    std::function<void(TfrmReportWindow&)> click;
  };
  std::vector<RowButton> rowButtons;

  RunKind run = RunKind::R1;
  // R1: the procedure, its report inputs after the period's four (in the
  // order the report declares them; as_YYID00 is sent last when the window
  // has a branch), the select over its batch and the tables it lies in.
  QString procedure;
  std::function<std::vector<ProcInput>(const TfrmReportWindow&)> inputs;
  QString select;
  // Further values the select binds beside its batch (":lvID0000").
  std::function<Binds(const TfrmReportWindow&)> selectBinds;
  QStringList scratchTables = {QStringLiteral("BM_YYSFTJ")};
  QStringList mapTables;
  // R2: the select with its conditions and binds.
  std::function<void(const TfrmReportWindow&, QString& sql, Binds& binds)> compose;
  // R2 whose figures the report's service computes: the rows themselves, in
  // place of a composed select.
  std::function<GridRowSet(const TfrmReportWindow&, Database&)> computeRows;
  // A report whose run follows its inputs (another procedure, select or
  // item captions by what is chosen) sets them here before each run.
  std::function<void(const TfrmReportWindow&, ReportSpec&)> prepareRun;
  bool checkEmpty = false;  // E
  QString emptyText = QStringLiteral("系统查找不到满足条件的记录!");  // E's message
  QString emptyCaption = QStringLiteral("提示");

  CaptionSpec captions;
  // The names in the list's and the grid printer's titles after the
  // hospital's short name; empty: the caption.
  QString listTitle, gridTitle;
  // The list's operator line; empty function: the session's operator.
  std::function<QString(const TfrmReportWindow&)> listOperator;
  PrintRoute printRoute = PrintRoute::L;
  PrintRoute specialRoute = PrintRoute::G;
  bool listSums = false;  // route L with the grid's footer sums
  SplitSpec split;
  QString templateFile;         // route F: the ".fr3" named after the report
  QString missingTemplateText;  // route F's message when it is missing
  // Route F's layout kept in the program (the layout file's text), printed
  // when the file is missing; empty: the missing file's message instead.
  QString builtInTemplate;
  bool templateDesigner = true;  // Ctrl+F12 opens route F's layout in the designer
  // Route F: fills the layout's memos from the window and names the page to preview.
  std::function<QString(const TfrmReportWindow&, printing::LayoutForm&)> fillTemplate;

  // A report's own pieces beside the shared ones.
  QString specialCaption = QStringLiteral("特殊打印(&T)");
  // Builds the report's own inputs into the query box (found again by their
  // object names) and fills them when the window is shown.
  std::function<void(TfrmReportWindow&, QBoxLayout*)> addControls;
  std::function<void(TfrmReportWindow&)> fillControls;
  // Checks the inputs before a run; false stops it (the check said why).
  std::function<bool(TfrmReportWindow&)> beforeRun;
  // Adjusts the columns of a run's rows while its batch is still there
  // (hidden or retitled by what the batch holds).
  std::function<void(const TfrmReportWindow&, Database&, qint64 batch, std::vector<GridColumnSpec>&)> adjustColumns;
  // A double click on a row; empty: the grid filter.
  std::function<void(TfrmReportWindow&)> doubleClick;
  // The grid printer's (and the split sheet's) period line and first footer
  // line; empty: the window's own.
  std::function<QString(const TfrmReportWindow&)> gridSubtitle, gridFooter;
  // The list's and the grid printer's whole title; empty: the branch title and name.
  std::function<QString(const TfrmReportWindow&)> titleOf;
  // Widgets of the report's own under the result grid.
  std::function<void(TfrmReportWindow&, QBoxLayout*)> addBelow;
  // After a run has shown its rows.
  std::function<void(TfrmReportWindow&)> afterRun;
  // Prints of the report's own in place of a route; "导出Excel"'s own.
  std::function<void(TfrmReportWindow&)> print, special, excel;
};

// A report's own control by its object name (nullptr when it has none).
template <class T>
T* Control(const QWidget& w, const char* name) {
  return w.findChild<T*>(QString::fromLatin1(name));
}
// A button of the report desks: named, and never the default of a dialog.
QPushButton* ReportButton(QWidget* parent, const QString& caption, const char* name);

// The period inputs of a query box of the audits: the label and the from
// date and time on row 0 of the box's grid, "至" and the to date and time on
// row 1 (columns 0 to 2).
struct PeriodInputs {
  QDateEdit *fromDate = nullptr, *toDate = nullptr;
  QTimeEdit *fromTime = nullptr, *toTime = nullptr;
  ReportPeriod period() const;
  void set(const ReportPeriod& p) const;
};
PeriodInputs AddPeriodInputs(QWidget* box, QGridLayout* grid, const QString& label);

// Enter in the form's controls moves the focus on to the next one, as Tab
// does (the arrow keys stay the controls' own).
void EnterMovesFocus(QWidget* form);

// A status bar under the result whose one centred panel ("StatusPanel0")
// shows a list's totals line.
void AddTotalsPanel(TfrmReportWindow& w, QBoxLayout* box);

// The colours a report draws a result row in (none: the grid's own).
struct RowColours {
  std::optional<QColor> text, background;
};
// Draws the result grid's rows in the colours the report gives each.
void ColourRows(TfrmReportWindow& w, std::function<RowColours(const GridModel&, int row)> colours);

// The staff look-up the report desks share over a view of the staff
// (VW_ZY_SFY000 the cashiers, VW_ZY_YGBM00 everyone, ...): name, badge,
// pinyin, wubi and department shown, typed by badge, name, pinyin or wubi;
// `extra` adds columns after those (four entries each, as FieldList).
TQueryOption StaffLookupOver(const QString& view, const QStringList& extra = {});

// Shows a window a report opens: an MDI child beside the report's own frame,
// else a window of its own; freed when it closes, its frame with it.
void ShowBeside(QWidget* report, QWidget* form);

// Where a split print's sheet goes; by default the print dialog and the
// printer. "" when printed, else why not.
using SplitPrintSink = std::function<QString(const printing::Workbook&)>;
void SetSplitPrintSink(SplitPrintSink sink);
// A sheet a report laid out itself printed where the split prints go; "" when
// printed, else why not.
QString PrintSplitBook(const printing::Workbook& book);

// Where route S's save ("导出Excel") goes: the file the operator chooses
// (by default the save dialog); "" cancels.
using SplitSaveChooser = std::function<QString()>;
void SetSplitSaveChooser(SplitSaveChooser chooser);

// The sheet of route S: blocks of title, subtitle with the page, captions,
// rows and footer, row pages by column pages.
printing::Workbook BuildSplitSheet(const printing::GridSnapshot& grid, const SplitSpec& spec, const QString& title,
                                   const QString& subtitle, const QString& footer);
// Whether a grid of `columns` shown columns is printed split over pages (route S).
bool TakesSplitPrint(const SplitSpec& spec, int columns);

class TfrmReportWindow : public QWidget {
  Q_OBJECT
 public:
  TfrmReportWindow(Database& db, ReportSpec spec, QWidget* parent = nullptr);
  ~TfrmReportWindow() override;

  const ReportSpec& spec() const { return spec_; }
  Database& db() const { return db_; }

  // The controls (those the report does not declare stay nullptr).
  QGroupBox* GroupBox1 = nullptr;  // 查询(&S)
  QDateEdit *edFromDate = nullptr, *edToDate = nullptr;
  QTimeEdit *edFromTime = nullptr, *edToTime = nullptr;
  QComboBox* edZXKSMC = nullptr;
  TExpandComboBox* edKDKSMC = nullptr;
  QComboBox* edYBZXMC = nullptr;
  TExpandComboBox* edYYJC00 = nullptr;
  QGroupBox* RadioGroup1 = nullptr;
  QButtonGroup* RadioGroup1Items = nullptr;
  TExpandComboBox* ExpandComboBox1 = nullptr;
  QCheckBox *cbYB = nullptr, *cbFYB = nullptr, *cbZY = nullptr, *cbCY = nullptr;
  TInputEditBDE* edSFY000 = nullptr;
  QComboBox* edCZY000 = nullptr;
  QPushButton *BtnQuery = nullptr, *BtnExit = nullptr;
  QLabel *lblResult = nullptr, *lblPeriod = nullptr;
  QPushButton *BtnPrint = nullptr, *BtnTSDY = nullptr, *btnShow = nullptr, *btnExcel = nullptr;
  TDBGridEh* DBGridEh1 = nullptr;
  GridModel* Result = nullptr;
  TDBgridEhAgent* DBgridEhAgent1 = nullptr;
  TDbGridEhFilter* DbGridEhFilter1 = nullptr;
  printing::Workbook F1Book1;  // route S's sheet

  // Handlers.
  void FormShow();
  void BtnQueryClick();
  void BtnPrintClick();
  void BtnTSDYClick();
  void btnExcelClick();
  void btnShowClick();
  void DBGridEh1DblClick();
  void edFromDateChange(bool fromPicker);
  void FormKeyDown(int key, Qt::KeyboardModifiers modifiers);

  // What the filters send.
  ReportPeriod period() const;
  QString as_SFYB00() const;
  QString as_SFZY00() const;
  QString as_jzlb00() const;
  QString as_YYID00() const;
  QString wardText() const;        // the shown name, "所有病区" for an empty one
  QString departmentValue() const; // edKDKSMC's value, "-1" all
  QString insuranceText() const;
  QString itemKind() const;        // "0", "1", "2"
  QString operatorText() const;    // empty: all
  QString cashierText() const;     // edCZY000's text, "所有收费员" for a blank one
  // The current row's value of a field (the result's edit text).
  QString CurrentValue(const QString& field) const;
  QPushButton* RowButton(const QString& name) const;
  // Title parts.
  QString Title() const;  // branch text, report name and the amount part's suffix
  QString TitleNamed(const QString& name) const;
  QString PeriodText() const;
  QString Footer() const;

  // The period's label, in the window and in the period lines.
  void SetPeriodLabel(const QString& label);
  // Closes the result (a changed input): the grid empties, printing stops.
  void CloseResult();
  // The operator's column choice kept for the window (layoutForm, the
  // window's object name) applied to the grid as it now is.
  void ApplyGridLayouts();

  // One of the print routes, as the report's own handlers choose it.
  void runRoute(PrintRoute route);
  // Route S: the grid's rows split over sheet pages, printed, or saved as
  // ".xlsx" less the last block's footer row; the grid printer when the grid
  // is not wider than a page.
  void SplitPrint(bool save);
  // Route S's sheet built from the grid as it shows (F1Book1), not printed;
  // false when it cannot be (said to the operator).
  bool FillSplitSheet();
  // Whether the grid's shown columns take a split print.
  bool SplitApplies() const;
  // The sheet shown in the grid's place, or the grid again.
  void ShowSplitSheet(bool show);
  QTableView* SheetView = nullptr;
  // Shows the held batch again through the report's select (another row
  // filter of the same run); nothing without a batch.
  void ReselectBatch();
  // Deletes the held batch and closes the result (an input that makes the
  // batch meaningless, such as another grouping).
  void ForgetBatch();
  // What a report changes of its declaration as its inputs change (its
  // select, captions).
  ReportSpec& mutableSpec() { return spec_; }

  qint64 batch() const { return batch_; }
  qint64 mapBatch() const { return mapBatch_; }
  bool printEnabled() const;

  // Route F's designer (Ctrl+F12); tests catch what it opens.
  void SetTemplateEditor(std::function<bool(const QString&)> editor) { editor_ = std::move(editor); }

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildControls();
  void fillCombos();
  void setPrintButtons(bool on);
  void showRows(GridRowSet rows, std::vector<GridColumnSpec> columns);
  std::vector<QPushButton*> rowButtons_;
  void routeL();
  void routeG();
  void routeS();
  void routeF();
  void dropBatch();
  Database& db_;
  ReportSpec spec_;
  qint64 batch_ = 0, mapBatch_ = 0;
  bool shown_ = false;
  std::function<bool(const QString&)> editor_;
};

}  // namespace his::report_framework
