#pragma once
// TfrmStatisticsWindow: the shape every statistics and query window of the
// patient, insurance and workload statistics stands on, laid over the report
// window (report_framework/report_window.h). A window is a StatisticsSpec, the
// report's declaration plus the frame's named variants, and its handlers:
//
//   period defaults  D1 both days today (no times), D2 today with the
//                    configured statistics times, D3 the daily hand-in
//                    cut-off (a changed day brings its cut-off along: K3),
//                    D4 today from "00:00:00" to "23:59:59", D0 none of the
//                    window's own (the pickers show today);
//   condition change K1 a changed period stops printing until the next run,
//                    K2 it closes the result, K3 as K1 under D3;
//   list print       L1 the generic list in the operator's orientation
//                    ("0" portrait, anything else landscape), L2 with the
//                    grid's footer sums, L3 as L1, L4 in the layout's own
//                    orientation; a failure says "系统出现故障!请稍后重试!";
//   special print    S1 the grid printer titled with the hospital's short
//                    name, S2 with its full name;
//   closing          C1, C2, C3 all free the window; the grid's filter goes
//                    with it, and a procedure's batch is deleted.
//
// A window's site switches (SiteId, DeptHospitalId, HospitalId against the
// ids Login.INI lists under [SWITCHES]) go through
// report_framework::HospitalSwitchOn and SiteSwitchOn.
//
// The result's columns are declared in order with their titles, widths and
// footers; a field the declaration leaves out is hidden. The print buttons
// are enabled exactly while the shown result holds rows (after a run, a
// filter, a closed result).
#include <QColor>
#include <QComboBox>
#include <QHash>
#include <QTabBar>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "core/db/money.h"
#include "core/widgets/grid_model.h"
#include "printing/grid_report.h"
#include "report_framework/report_window.h"

namespace his::statistics {

enum class PeriodDefault { D0, D1, D2, D3, D4 };
enum class ConditionChange { K1, K2, K3 };
enum class ListPrint { L1, L2, L3, L4 };
enum class SpecialPrint { None, S1, S2 };
enum class CloseVariant { C1, C2, C3 };

class TfrmStatisticsWindow;

// One page (tab) of a result of several: its caption, where its rows come
// from (a select over the run's batch, ":lvID0000", or a select of its own),
// its declared columns and row colours. A run reads every page once; the
// grid shows the chosen page, and the prints, the filter, the column chooser
// and the buttons serve the page shown.
struct ResultPage {
  QString caption;
  QString select;
  std::function<void(const TfrmStatisticsWindow&, QString& sql, Binds& binds)> compose;
  std::vector<report_framework::ListedColumn> columns;
  std::function<report_framework::RowColours(const GridModel&, int row)> rowColours;
  // The page's own changes to its columns once read (captions by what the
  // rows hold).
  std::function<void(const TfrmStatisticsWindow&, Database&, std::vector<GridColumnSpec>&)> adjustColumns;
  bool titleSort = false;  // a title click re-reads the page in the marked order
  // The grid name the page's kept column choice goes under (the grid
  // takes it while the page shows); empty: the grid's own.
  QString gridName;
};

struct StatisticsSpec {
  report_framework::ReportSpec report;
  PeriodDefault period = PeriodDefault::D1;
  ConditionChange change = ConditionChange::K1;
  ListPrint list = ListPrint::L1;
  SpecialPrint special = SpecialPrint::S1;
  CloseVariant close = CloseVariant::C1;
  bool enterNavigation = false;  // Enter moves on to the next input
  bool titleSort = false;        // a title click re-reads the result in the marked order
  // A footer row under the grid for footers the window sets on its columns
  // itself once read (one is there anyway for footers the columns declare).
  bool footerRow = false;
  // The result's pages (tabs); empty: one result.
  std::vector<ResultPage> pages;
  // A run of the window's own (procedures whose batches the pages read) in
  // place of the report's: false stops the run and the pages keep what they
  // showed. The pages are then read as they are first shown, and a closed
  // result (K2) empties them all until the next run.
  std::function<bool(TfrmStatisticsWindow&)> runBatches;
  bool readAllPages = false;  // with runBatches: a run reads every page at once
  // The result's columns in order (report_framework::ShowListedColumns);
  // empty: the result's own.
  std::vector<report_framework::ListedColumn> columns;
  // Number columns of the list shown in this format.
  QStringList moneyColumns;
  QString moneyFormat = QStringLiteral("#,###.00");
  // The period line's prefix ("统计时间:", "日期:", ...).
  QString periodPrefix = QStringLiteral("统计时间:");
  // The list's title; empty: the window's caption.
  std::function<QString(const TfrmStatisticsWindow&)> listTitle;
  // The period line of both prints; empty: the prefix and the days.
  std::function<QString(const TfrmStatisticsWindow&)> periodLine;
  // The special print's title after the hospital's name; empty: the list's title.
  std::function<QString(const TfrmStatisticsWindow&)> specialTitle;
  // The special print's whole title, no hospital name put before it.
  bool specialTitleWhole = false;
  // The list's further labels (totals, unit, operator) once the frame's are set.
  std::function<void(const TfrmStatisticsWindow&, printing::TfrmMZSF_PreviewSFRBB&)> listLabels;
};

// The row styles of the statistics: red text, an aqua background (RGB 00 FF
// FF) and a blue text.
inline const QColor kRowRed{255, 0, 0};
inline const QColor kRowAqua{0, 255, 255};
inline const QColor kRowBlue{0, 0, 255};

// A statistics window's declaration with the frame's defaults: the caption
// and the report's name in the failure caption ("统计失败!"), a composed
// select, the column chooser and the special print.
StatisticsSpec StatisticsOf(const QString& caption);

// A list filled from a select of (shown text, value) rows, the texts
// trimmed, `allItem` first with `allValue` unless empty (nothing chosen
// then), else the first entry chosen; a TExpandComboBox keeps the values. A
// select of one column fills the texts alone. No signal while it fills.
void FillListWithAll(Database& db, QComboBox* box, const QString& allItem, const QString& allValue, const QString& sql,
                     const Binds& binds = {});

// The ward list: the wards not stopped ("select * from VW_ZY_BQMC00 where
// BMXZ00 = '9' AND CZBZ00 <> '2' order by bh0000"), each trimmed name an
// item, its number the value of a TExpandComboBox; `allItem` first (with
// the value `allValue`) unless empty.
void FillWardList(Database& db, QComboBox* box, const QString& allItem, const QString& allValue = QStringLiteral("-1"));

// A lookup edit made on `parent` over a view `db` searches: its listed
// columns (field, caption, pixels), the code and name fields, the pinyin
// and wubi fields PYSM00 and WBSM00.
struct LookupColumn {
  const char* field;
  const char* caption;
  int pixels;
};
TInputEditBDE* NewLookup(QWidget* parent, Database& db, const QString& view, const char* name,
                         std::initializer_list<LookupColumn> columns, const QString& codeField, const QString& nameField);
// A lookup over a view of departments or wards (bmmc00 "部门名称", bmbh00
// "部门编码", pysm00 "拼音首码", wbsm00 "五笔首码", 30, 10, 20 and 20
// characters wide), its code the number.
TInputEditBDE* NewDepartmentLookup(QWidget* parent, Database& db, const QString& view, const char* name);

// The caption of an SFXMnn column: the name of the invoice item in use whose
// code is nn; empty when there is none.
QString InvoiceItemCaption(Database& db, const QString& field);
// Every invoice item in use, its name by its code.
QHash<QString, QString> InvoiceItemsInUse(Database& db);
// The caption of an SFXMnn column of an accounting-item run: the name of
// the first- or second-level accounting item the run's column map (under
// `mapBatch`) puts at nn; empty when none.
QString AccountingItemCaption(Database& db, const QString& field, bool secondLevel, qint64 mapBatch);

// The operator's lookup defaults on every lookup edit of a window: the
// code kind, the row limit (30 when unset) and the match mode.
void ApplyFrameLookupDefaults(QWidget* form);

// Deletes the kept batches of a window's scratch table (0 none), each set to
// 0 after, in a transaction of its own; scratch rows a failure leaves harm
// nothing, the next run's clean-up takes them.
void DropBatches(Database& db, const QString& table, const std::vector<qint64*>& batches);

// The value at `position` of a lookup edit's chosen row: empty for a blank
// edit, nullopt when its text is no entry chosen from its list.
std::optional<QString> ChosenLookupValue(const TInputEditBDE* edit, int position);

// numerator ÷ denominator × factor, rounded half away from zero, "0.00";
// "0.00" when the denominator is 0.
QString QuotientText(Money numerator, Money denominator, int factor = 1);

// "YYYY-MM-DD 至 YYYY-MM-DD" after the prefix.
QString PeriodLine(const QString& prefix, const QDate& from, const QDate& to);

class TfrmStatisticsWindow : public report_framework::TfrmReportWindow {
  Q_OBJECT
 public:
  TfrmStatisticsWindow(Database& db, StatisticsSpec spec, QWidget* parent = nullptr);

  const StatisticsSpec& statistics() const { return stats_; }

  // The period line of the prints.
  QString PeriodLineText() const;
  // The list's title.
  QString ListTitle() const;
  // The special print's title (with the hospital's name).
  QString SpecialTitle() const;

  // The last composed select and its binds, which a title sort re-reads.
  const QString& lastSelect() const { return lastSql_; }

  // The result's pages: the tab bar (nullptr without pages), the page shown.
  QTabBar* PageControl1 = nullptr;
  int currentPage() const;
  void ShowPage(int page);
  // A page's rows of the last run.
  const GridRowSet& pageRows(int page) const { return pageRows_[size_t(page)]; }
  // Whether a page was read since the last run.
  bool pageRead(int page) const { return size_t(page) < pageRead_.size() && pageRead_[size_t(page)]; }
  // Empties every page until the next run.
  void ClosePages();

 private:
  void ReadPages();
  void ReadPage(size_t page);
  std::vector<GridRowSet> pageRows_;
  std::vector<std::vector<GridColumnSpec>> pageColumns_;
  std::vector<bool> pageRead_;
  std::vector<QString> pageSql_;
  std::vector<Binds> pageBinds_;
  bool pagesOpen_ = false;
  static report_framework::ReportSpec Frame(StatisticsSpec& spec, TfrmStatisticsWindow* self);
  void ListPrintClick();
  void SpecialPrintClick();
  void TitleSort();
  StatisticsSpec stats_;
  QString lastSql_;
  Binds lastBinds_;
};

}  // namespace his::statistics
