// The report framework's desks on the demo as shipped, reached from the main
// window as a cashier reaches them: the menu template of deposit payments
// under 报表 (its parameters cancelled, then filled, then its preview and
// export), and 住院动态分析查询 over a month of charges (查询, 停止, again,
// dates reversed).
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDate>
#include <QCheckBox>
#include <QComboBox>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QDateEdit>
#include <QTimeEdit>
#include <QMenuBar>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

#include "app/tests/cashier_desks.h"
#include "printing/rp_preview_form.h"
#include "printing/templates/template_param_form.h"
#include "printing/templates/template_preview_form.h"
#include "printing/tests/xlsx_reader.h"
#include "report_framework/income_cube_form.h"
#include "report_framework/database_report_form.h"
#include "report_framework/integrated_report_form.h"
#include "report_framework/report_designer_form.h"
#include "report_framework/charge_audit_forms.h"
#include "report_framework/receipt_audit_form.h"
#include "report_framework/receipt_usage_reports.h"
#include "report_framework/report_window.h"
#include "reports/income/receipt_takeback_report.h"
#include "reports/income/equipment_income_report.h"
#include "reports/income/income_totals_form.h"
#include "reports/income/deposit_holding_forms.h"
#include "reports/statistics/statistics_window.h"
#include "reports/statistics/account_statistics.h"
#include "reports/statistics/admission_counts.h"
#include "report_framework/chart_form.h"
#include "reports/statistics/borrowed_beds.h"
#include "reports/statistics/department_accounting.h"
#include "reports/statistics/discharge_averages.h"
#include "reports/statistics/discharge_survey.h"
#include "reports/statistics/discharged_charges.h"
#include "reports/statistics/settled_charges.h"
#include "reports/statistics/items_by_department.h"
#include "reports/statistics/finance_charges.h"
#include "reports/statistics/elective_operations.h"
#include "reports/statistics/insurance_account_payments.h"
#include "reports/statistics/insured_charge_query.h"
#include "reports/statistics/insured_discharge_statistics.h"
#include "reports/statistics/single_disease_groups.h"
#include "reports/statistics/insured_cost_monitor.h"
#include "reports/statistics/insured_over_limit.h"
#include "reports/statistics/insured_settlement_report.h"
#include "reports/statistics/patient_flow.h"
#include "reports/statistics/retired_cadres.h"
#include "core/rights/form_registry.h"
#include "reports/statistics/stay_charge_statistics.h"
#include "reports/statistics/ward_patient_charges.h"
#include "charges/charge_detail_form.h"
#include "core/db/money.h"
#include "report_framework/decision_print_form.h"
#include "core/widgets/input_controls.h"
#include <QTabWidget>
#include <QTimer>
#include <QLabel>
#include "core/widgets/grid_model.h"
#include "core/widgets/lookup_edit.h"
#include "printing/print_grid_form.h"

namespace his::acceptance {
namespace {

// Drives the report windows through the main window's menu and compares what they show, print and
// save with the demo database or with their own totals. The class adds helpers to CashierDesks:
// finding a menu action, printing a visible list preview to text, saving the grid printer's sheet
// and reading it back, and setting a wide period. Tests run a coroutine inside runProgram that
// logs in, works the windows and copies results into the test's locals, often as a list of fault
// texts. The expectations follow once that run has ended, and hooks a test installs are removed
// before them.
class ReportDesks : public CashierDesks {
 protected:
  // A menu item of the main window by its caption, in sub-menus too.
  static QAction* menuItem(const QString& caption) {
    // The lambda calls itself for sub-menus, so it needs a named std::function type that it can
    // capture by reference; a plain auto lambda could not refer to itself here. The search goes
    // depth first and stops at the first hit.
    std::function<QAction*(QMenu*)> search = [&](QMenu* m) -> QAction* {
      for (QAction* a : m->actions()) {
        // QAction::text() keeps an ampersand that marks a shortcut letter, and the comparison is
        // for the whole text. A caption passed in must therefore be written exactly as the action
        // holds it.
        if (a->text() == caption) return a;
        // An action's own caption is compared before its sub-menu is entered, so a sub-menu's
        // title can be the match as well as a leaf item. The sub-menu is left as soon as something
        // is found in it.
        if (a->menu())
          if (QAction* found = search(a->menu())) return found;
      }
      return nullptr;
    };
    // The titles of the menu bar itself are not compared; the search starts inside each drop-down,
    // from left to right. If two menus held the same caption, the leftmost one would be returned.
    for (QAction* top : frmMain->menuBar()->actions())
      if (top->menu())
        if (QAction* found = search(top->menu())) return found;
    // Null means that no menu holds the caption. The callers test for it together with isEnabled()
    // and stop the scenario with a readable reason instead of dereferencing it.
    return nullptr;
  }
  // The visible list preview, printed on the demo's printer: what its PDF says.
  Step<QString> printListPreview(Cashier& c) {
    // The list preview is an ordinary top-level window and not necessarily the active modal one,
    // so it is looked for among the application's top-level widgets. Hidden previews left from
    // earlier prints are skipped by the isVisible() test.
    HIS_STEP(c.until("the list's preview", [] {
      for (QWidget* t : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<printing::TFormRpPreview*>(t); p && p->isVisible()) return true;
      // A message box in place of the preview also ends the wait. The preview is then missing in
      // the second search below, and the scenario stops there with its own message.
      return Cashier::activeModal() != nullptr;
    }));
    printing::TFormRpPreview* preview = nullptr;
    // The wait above yields just true or false, so the window is looked up again to get its
    // pointer. The loop does not break, which means that with several visible previews the last
    // one in Qt's list is taken.
    for (QWidget* t : QApplication::topLevelWidgets())
      if (auto* p = qobject_cast<printing::TFormRpPreview*>(t); p && p->isVisible()) preview = p;
    // Throwing ends the scenario at this point, before the null pointer is used. The tests print
    // stopped() next to their exit code check, which is where such a reason is meant to be read.
    if (!preview) throw ScenarioStopped{"no list preview"};
    // The count has to be taken before the print button is clicked. It is the mark against which
    // the wait and printedSince() below tell this list's PDF from those printed earlier in the
    // same run.
    const int before = printed();
    preview->cdPrintPart->setChecked(false);
    HIS_STEP(c.click(preview->btnPrint));
    // Either a new PDF or a modal box ends the wait. In the second case nothing may have been
    // printed, which the next lines turn into an empty result rather than a crash.
    HIS_STEP(c.until("the list's PDF", [&] { return printed() > before || Cashier::activeModal(); }));
    const QStringList texts = printedSince(before);
    // An empty string stands for "nothing was printed". The callers look for a title or a number
    // in the text, so an empty one fails their check and shows up among the faults; with several
    // new PDFs the last one counts.
    co_return texts.isEmpty() ? QString() : texts.last();
  }
  // The grid printer's sheet, saved and read back: its title and the text of
  // every cell.
  static Step<QString> exportSheet(Cashier& c, QPushButton* button, QString file) {
    // This coroutine is usually created in one statement and awaited in the next, when temporaries
    // of the call are already gone. That is why the file name is a value parameter, which the
    // coroutine keeps as its own copy; a const reference to dir.filePath(...) would dangle.
    HIS_STEP(c.click(button));
    auto grid_step = c.modal<printing::TfrmPrintGrid>("the grid printer");
    auto* g = co_await grid_step;
    // The chooser takes the place of a file dialog, which nobody could answer here. It has to be
    // set before the save button is clicked, it ignores its flag, and it holds its own copy of the
    // name.
    g->SetFileChooser([file](bool) { return file; });
    HIS_STEP(c.click(g->ToolBtnSave));
    HIS_STEP(c.click(g->ToolBtnExit));
    // The workbook is read from disk after the grid printer has been left, so the checks cover
    // what was really saved and not what the printer held in memory.
    const printing::testing::XlsxSheet sheet = printing::testing::ReadXlsx(file);
    QStringList texts;
    // Cell positions are dropped and the texts are joined with a bar in the container's own order.
    // Callers can therefore look for a text or split on the bar to compare amounts, but they
    // cannot tell from the result where a cell stood.
    for (auto it = sheet.cells.begin(); it != sheet.cells.end(); ++it) texts << it.value().text;
    co_return texts.join('|');
  }
  // Sets a report window's period to every day since 2000.
  static void wholePeriod(report_framework::TfrmReportWindow* w) {
    // Four edits make up a period. The start is fixed, while the end moves with the clock, so the
    // demo's rows stay inside the period however late the test is run.
    w->edFromDate->setDate(QDate(2000, 1, 1));
    // A year past today takes in rows dated after the current day as well, such as charges entered
    // for tomorrow. A period ending today would leave them out and break the comparisons with
    // counts taken over a whole table.
    w->edToDate->setDate(QDate::currentDate().addYears(1));
    // Some report windows have dates but no time fields, and their pointers are null then. Where
    // the fields exist, the pair runs from the first to the last second of the day, so nothing on
    // either border day is cut off.
    if (w->edFromTime) w->edFromTime->setTime(QTime(0, 0, 0));
    if (w->edToTime) w->edToTime->setTime(QTime(23, 59, 59));
  }
};

// One run opens the template twice. The first opening is cancelled and must leave no modal window;
// the second gives the page count, the printed ranges and an exported workbook, which are judged
// after the program has ended.
TEST_P(ReportDesks, TheMenuTemplateAsksItsParametersAndPreviewsThePayments) {
  // The directory and its files are deleted when this object goes out of scope. It belongs to the
  // test and not to the coroutine, because the workbook is read again after runProgram has
  // returned.
  QTemporaryDir dir;
  const QString xlsx = dir.filePath(QStringLiteral("payments.xlsx"));
  // The demo's payments from 2000 on, 20 rows a page.
  const int payments = value("select count(*) from VW_ZY_BRJFPJ where JFLBID = 2 and JFRQ00 >= '20000101'").toInt();
  // Adding 19 before the integer division rounds up: 20 payments give 39 / 20 = 1 page and 21 give
  // 40 / 20 = 2. With no payments the division gives 0, and std::max raises it to the single page
  // an empty report still has.
  const int expectedPages = std::max(1, (payments + 19) / 20);
  // The pages a typed range prints go to a sink here, not to the PDF printer.
  printing::SetTemplatePrintSink([](const printing::PreparedReport&) { return QString(); });
  // Pairs a typed text with what came out of the printer for it. The member printed is filled in
  // the run and compared after it, so the entries must outlive the coroutine.
  struct Range {
    QString text;
    // The default is the same pair that the helper "within" returns for an inverted range. A range
    // that prints nothing can then simply be left untouched and still compare equal to its
    // expected value.
    std::pair<int, int> printed{0, -1};  // from, to; to < from: nothing
  };
  // The order matters: the array of expected pairs further down is matched with this list by
  // index. The entries cover a normal range, a reversed one, one with an open start, an empty text
  // and page 0.
  std::vector<Range> ranges = {{QStringLiteral("5-12")}, {QStringLiteral("12-5")}, {QStringLiteral("-4")},
                               {QString()},              {QStringLiteral("0")}};
  int pages = 0;
  bool exportShown = false;
  // The lambda is a coroutine that reads its captures through the closure object. That object is a
  // temporary of this call and lives until runProgram returns, as do the locals captured by
  // reference, so results can be written straight into them.
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    QAction* item = menuItem(QStringLiteral("预交金收款清单"));
    // A missing item and a disabled one are treated alike. Checking here gives a clear reason,
    // where the pick below would otherwise be handed a null or dead action.
    if (!item || !item->isEnabled()) throw ScenarioStopped{"the template is not on the 报表 menu"};
    // Cancelled parameters: nothing opens.
    HIS_STEP(c.pick(item));
    // The parameters dialog must be seen before it can be cancelled. After the cancel the wait is
    // for no modal window at all, which would not come about if the preview opened regardless.
    auto cancel_step = c.modal<printing::TFrm_Tpl_ParamValue>("the template's parameters");
    auto* params = co_await cancel_step;
    HIS_STEP(c.click(params->BtnCancel));
    HIS_STEP(c.until("the parameters to close", [] { return !Cashier::activeModal(); }));
    // Again, from 2000 to today: the preview.
    HIS_STEP(c.pick(item));
    auto params_step = c.modal<printing::TFrm_Tpl_ParamValue>("the template's parameters");
    params = co_await params_step;
    // Control(0) is the first parameter, the start of the period. It is returned as a general
    // widget, so the cast guards against another kind of control; the end date is left at the
    // default the dialog proposes.
    if (auto* from = qobject_cast<QDateEdit*>(params->Control(0))) from->setDate(QDate(2000, 1, 1));
    HIS_STEP(c.click(params->BtnOk));
    auto preview_step = c.modal<printing::TFrm_Tpl_Preview>("the preview");
    auto* preview = co_await preview_step;
    pages = preview->PageCount();
    exportShown = preview->TlBtnExport->isVisible();
    // 打印指定页: each range typed into the page-range dialog.
    for (Range& r : ranges) {
      // LastPrintedFrom and LastPrintedTo describe the most recent print that took place. Without
      // this counter a range that printed nothing would be credited with the pages of the range
      // before it, for instance "12-5" with those of "5-12".
      const int before = preview->PrintCount();
      HIS_STEP(c.pick(preview->actPrintNo));
      // The preview is modal itself, so a non-null active modal proves nothing here. The dialog is
      // recognised by its object name, and it must also be visible before its children are
      // clicked.
      HIS_STEP(c.until("the page-range dialog", [] {
        QWidget* m = Cashier::activeModal();
        return m && m->isVisible() && m->objectName() == QLatin1String("pnlPrintPageDialog");
      }));
      QWidget* dialog = Cashier::activeModal();
      HIS_STEP(c.click(dialog->findChild<QRadioButton*>(QStringLiteral("rbRange"))));
      // The text is set directly rather than typed, which lets the empty text go the same way as
      // the others. The range button was chosen first, so that the dialog goes by this field.
      dialog->findChild<QLineEdit*>(QStringLiteral("edtPageRange"))->setText(r.text);
      HIS_STEP(c.click(dialog->findChild<QPushButton*>(QStringLiteral("btnPrint"))));
      // Closing the dialog makes the preview the active modal window again. Waiting for null, as
      // after the parameters dialog, would never succeed while the preview is open.
      HIS_STEP(c.until("the page-range dialog to close", [preview] { return Cashier::activeModal() == preview; }));
      // Storing happens only when the counter moved. The entry otherwise keeps its "nothing"
      // default, which is the expected result for a reversed range in a long enough document.
      if (preview->PrintCount() != before) r.printed = {preview->LastPrintedFrom(), preview->LastPrintedTo()};
    }
    preview->SetFileChooser([&] { return xlsx; });
    HIS_STEP(c.click(preview->TlBtnExport));
    HIS_STEP(c.pick(preview->actClose));
    HIS_STEP(c.until("the preview to close", [] { return !Cashier::activeModal(); }));
    HIS_STEP(exitProgram(c));
  });
  // The sink is taken out before the first expectation, because the ASSERT further down leaves the
  // function early. A sink still in place then would swallow the template prints of the tests that
  // follow.
  printing::SetTemplatePrintSink({});
  EXPECT_EQ(code, 0) << stopped().toStdString();
  EXPECT_EQ(pages, expectedPages);
  EXPECT_TRUE(exportShown);
  // Ranges keep within the document: 5-12, 12-5 (nothing once both ends lie
  // in it), -4 the first four, an empty text all, page 0 the first.
  const int n = expectedPages;
  // Both ends are first pulled into 1..n and only then compared. With n = 20, "12-5" stays
  // reversed and gives nothing; with n = 3 both ends become 3, so the same text prints page 3.
  const auto within = [n](int from, int to) {
    from = std::clamp(from, 1, n);
    to = std::clamp(to, 1, n);
    return to < from ? std::pair{0, -1} : std::pair{from, to};
  };
  // These pairs follow the order of the typed ranges. An open start means page 1, an empty text
  // means the whole document, and the 0 of the last entry is pulled up to page 1.
  const std::pair<int, int> expected[] = {within(5, 12), within(12, 5), within(1, 4), within(1, n), within(1, 1)};
  // The typed text is added to the message, since the pairs alone would not tell which range
  // failed. The empty text shows up as an empty message.
  for (size_t i = 0; i < ranges.size(); ++i)
    EXPECT_EQ(ranges[i].printed, expected[i]) << ranges[i].text.toStdString();
  // The export read back: the title, the two caption levels and the payments.
  const printing::testing::XlsxSheet sheet = printing::testing::ReadXlsx(xlsx);
  // An ASSERT and not an EXPECT: with an unreadable workbook the cell checks below would add a row
  // of failures that say nothing new.
  ASSERT_TRUE(sheet.ok);
  EXPECT_EQ(sheet.text("A1"), QStringLiteral("预交金收款清单"));
  QStringList texts;
  // The cells are flattened into a list, and QStringList::contains compares whole elements. The
  // expected captions must therefore fill their cell entirely; a caption that is part of a longer
  // text would not be found.
  for (const printing::testing::XlsxCell& cell : sheet.cells) texts << cell.text;
  EXPECT_TRUE(texts.contains(QStringLiteral("住院号"))) << texts.join('|').toStdString();
  EXPECT_TRUE(texts.contains(QStringLiteral("金额")));  // a column takes its lowest caption
  EXPECT_TRUE(texts.contains(QStringLiteral("合计")));
  // The alphabetically first payer serves as a sample of the rows. The name is trimmed because it
  // has to equal a whole cell, and the check is skipped without payments, when the query has no
  // name to give.
  const QString someone = value("select min(BRXM00) from VW_ZY_BRJFPJ where JFLBID = 2 and JFRQ00 >= '20000101'").toString();
  if (payments > 0) EXPECT_TRUE(texts.contains(someone.trimmed())) << someone.toStdString();
}

// The cube is queried four times in one window: a normal month, the stop button that empties it,
// the same month again, and a reversed period. The row counts are noted after each step and
// compared at the end.
TEST_P(ReportDesks, TheIncomeCubeQueriesAMonthStopsAndQueriesAgain) {
  const QString last = value("select max(CZRQ00) from ZY_FYMX00").toString();
  // The month of the latest charge is used, so that the cube has something to show on whatever day
  // the demo data was made. The date is stored as eight digits; an empty table falls back to
  // today.
  const QDate day = last.isEmpty() ? QDate::currentDate() : QDate::fromString(last, QStringLiteral("yyyyMMdd"));
  // The first day of the month is the base for both ends of the period. Adding a month and taking
  // off a day gives the last day for any month length: 1 February 2024 leads to 1 March and back
  // to 29 February.
  const QDate first(day.year(), day.month(), 1);
  // The expected number is the count of different department names within the same month in the
  // view. The cube's rows are compared with it plus one, for the totals row.
  const int expected = value("select count(distinct coalesce(BMMC00, '')) from VW_ZY_KSSRFX where CZRQ00 >= :a and CZRQ00 <= :b",
                             {{":a", first.toString("yyyyMMdd")}, {":b", first.addMonths(1).addDays(-1).toString("yyyyMMdd")}})
                           .toInt();
  // The counters start at -1 because 0 is a real result here: a stopped cube is expected to have
  // no rows. If the scenario broke off early, a start value of 0 would let that check pass without
  // having been run.
  int rows = -1, stoppedRows = -1, again = -1, reversed = -1;
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    HIS_STEP(openDesk(c, "Action_TJ_DTFX", "frmZYSF_SRCUBE_FX0000"));
    // The desk is found by its object name and comes back as a general widget. The cast is
    // unchecked, so the name and the type written here have to belong together.
    auto* cube = static_cast<report_framework::TfrmZYSF_SRCUBE_FX0000*>(desk("frmZYSF_SRCUBE_FX0000"));
    cube->edFromDate->setDate(first);
    cube->edToDate->setDate(first.addMonths(1).addDays(-1));
    HIS_STEP(c.click(cube->BitBtnStart));
    // The count is read as soon as the click step is over, with no further wait. This relies on
    // the query filling the grid within the click; a query that ran on in the background would
    // need an until step here.
    rows = cube->DecisionGrid1->model()->rowCount();
    HIS_STEP(c.click(cube->BitBtn1));
    stoppedRows = cube->DecisionGrid1->model()->rowCount();
    HIS_STEP(c.click(cube->BitBtnStart));
    again = cube->DecisionGrid1->model()->rowCount();
    // The start is now the first of the following month and the end the first of this one. The
    // window is expected to accept that and show an empty cube, not to refuse the period.
    cube->edFromDate->setDate(first.addMonths(1));
    cube->edToDate->setDate(first);
    HIS_STEP(c.click(cube->BitBtnStart));
    reversed = cube->DecisionGrid1->model()->rowCount();
    HIS_STEP(c.click(cube->BtnExit));
    HIS_STEP(c.until("the cube to close", [] { return desk("frmZYSF_SRCUBE_FX0000") == nullptr; }));
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0) << stopped().toStdString();
  EXPECT_EQ(rows, expected + 1);  // a row per department and the totals
  EXPECT_EQ(stoppedRows, 0);
  // Equality with the first result shows that stopping the cube left nothing behind that changes a
  // later query of the same month.
  EXPECT_EQ(again, rows);
  EXPECT_EQ(reversed, 1);  // an empty cube: its totals row alone
}

// 集成报表 from the 报表 menu: the cashier's group's reports, the payments
// report refused without its required name, then run and previewed.
TEST_P(ReportDesks, TheIntegratedReportsListRunAndPreview) {
  // The saved workbook is read after the program has ended, so its directory is owned by the test
  // itself and goes away with it.
  QTemporaryDir dir;
  const QString xlsx = dir.filePath(QStringLiteral("integrated.xlsx"));
  QString savedSaid;
  QStringList groups;
  // Starts false, so that a scenario that breaks off before the refusal is seen cannot satisfy the
  // expectation below.
  bool refused = false;
  QString previewed;
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    QAction* item = menuItem(QStringLiteral("集成报表"));
    if (!item || !item->isEnabled()) throw ScenarioStopped{"集成报表 is not on the 报表 menu"};
    HIS_STEP(c.pick(item));
    HIS_STEP(c.until("the integrated reports", [] { return desk("FrmBB_FORM") != nullptr; }));
    auto* f = static_cast<report_framework::TFrmBB_FORM*>(desk("FrmBB_FORM"));
    // Only the top level of the tree is listed, which holds the report groups. The list is later
    // compared as a whole, so an additional group or another order fails as well as a missing one.
    for (int g = 0; g < f->Treereport->topLevelItemCount(); ++g) groups << f->Treereport->topLevelItem(g)->text(0);
    // The reports are children of the groups, hence the recursive search; without that flag just
    // the top level would be looked through. The name must match exactly, and the first hit is
    // used.
    const auto found = f->Treereport->findItems(QStringLiteral("预交金收款明细"), Qt::MatchExactly | Qt::MatchRecursive);
    if (found.isEmpty()) throw ScenarioStopped{"the payments report is not in the tree"};
    // visualItemRect() gives a position in the coordinates of the tree's viewport. The click
    // therefore goes to the viewport and not to the tree widget, whose own coordinates can be
    // shifted by its frame and header.
    HIS_STEP(c.clickAt(f->Treereport->viewport(), f->Treereport->visualItemRect(found.front()).center()));
    // The parameter controls belong to the chosen report and appear after the click. Waiting for
    // number 4, which is the name and the highest one used here, makes sure that the date under
    // number 1 exists as well.
    HIS_STEP(c.until("the report's parameters", [f] { return f->Control(4) != nullptr; }));
    // The report is run while the name is still empty. The refusal has to come as a message box,
    // whose text is kept for the check after the run.
    HIS_STEP(c.click(f->BitBtn1));
    auto refusal_step = c.answer("确定");
    const BoxSeen box = co_await refusal_step;
    refused = box.text.contains(QStringLiteral("请输入正确的值!"));
    // The form stays open after the refusal, so the same controls can be filled in now. The date
    // is set directly, while the name below goes through the keyboard.
    static_cast<QDateEdit*>(f->Control(1))->setDate(QDate(2000, 1, 1));
    // walkTo gets a condition for the widget it should arrive at. The typing that follows names no
    // target and goes where the focus is, so this step must come first.
    HIS_STEP(c.walkTo("the name", [f](QWidget* w) { return w == f->Control(4); }));
    HIS_STEP(c.type(QStringLiteral("%")));
    HIS_STEP(c.click(f->BitBtn1));
    // Unlike the waits in the shared helper, this one does not end at a message box. The preview
    // is a top-level window beside the form, found by its type and visibility.
    HIS_STEP(c.until("the report's preview", [&] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<printing::TFormRpPreview*>(w); p && p->isVisible()) return true;
      return false;
    }));
    printing::TFormRpPreview* preview = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* p = qobject_cast<printing::TFormRpPreview*>(w); p && p->isVisible()) preview = p;
    // The text of the first page is taken from the form, which keeps the pages it last rendered.
    // With no pages at all the result is an empty string, and the title check below reports it.
    previewed = f->LastPages().pages.empty() ? QString() : f->LastPages().pages.front().texts().join('|');
    // 保存: the rows as an .xlsx workbook.
    preview->SetFileChooser([&](bool) { return xlsx; });
    // The save button has no public member here and is found by its object name. The chooser was
    // set just before, so the click leads straight to saving and to the message that is answered
    // next.
    HIS_STEP(c.click(preview->findChild<QAbstractButton*>(QStringLiteral("SpeedButton1"))));
    auto saved_step = c.answer("确定");
    const BoxSeen saved = co_await saved_step;
    savedSaid = saved.text;
    // The preview is a window of its own and is closed before the form behind it. The wait
    // afterwards is for the form's desk to be gone, so that the program exits from a clean main
    // window.
    preview->close();
    HIS_STEP(c.click(f->BitBtn2));
    HIS_STEP(c.until("the integrated reports to close", [] { return desk("FrmBB_FORM") == nullptr; }));
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0) << stopped().toStdString();
  // The comparison is with the complete list in its order, which shows both that the cashier sees
  // these two groups and that he sees no others.
  EXPECT_EQ(groups, (QStringList{QStringLiteral("收费报表"), QStringLiteral("统计报表")}));
  EXPECT_TRUE(refused);
  EXPECT_TRUE(previewed.contains(QStringLiteral("预交金收款明细"))) << previewed.toStdString();
  EXPECT_TRUE(previewed.contains(QStringLiteral("2000.01.01"))) << previewed.toStdString();
  EXPECT_EQ(savedSaid, QStringLiteral("存盘成功!"));
  const printing::testing::XlsxSheet sheet = printing::testing::ReadXlsx(xlsx);
  ASSERT_TRUE(sheet.ok);
  EXPECT_EQ(sheet.text("A1"), QStringLiteral("预交金收款明细"));
  // The row under the title holds the field names of the report and not their captions, so the
  // first column is headed ZYH000 in the file.
  EXPECT_EQ(sheet.text("A2"), QStringLiteral("ZYH000"));
  QStringList texts;
  for (const printing::testing::XlsxCell& cell : sheet.cells) texts << cell.text;
  // The parameters go into the workbook too. The date set as 1 January 2000 comes out as one cell
  // with its caption, written with dots and two-digit month and day.
  EXPECT_TRUE(texts.contains(QStringLiteral("开始日期: 2000.01.01"))) << texts.join('|').toStdString();
}

// The report designer is opened by Ctrl+Shift+F12 only with its right: the
// cashier is refused.
TEST_P(ReportDesks, TheReportDesignerIsRefusedWithoutItsRight) {
  // Filled with the text of the message box inside the run. It stays empty if no box was met, and
  // the containment check then fails.
  QString said;
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    // The designer is reached by a key combination and not through a menu item, so there is no
    // action whose enabled state could be looked at. What counts is the refusal that appears after
    // the keys.
    HIS_STEP(c.key(Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier));
    auto refusal_step = c.answer("确定");
    said = (co_await refusal_step).text;
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0) << stopped().toStdString();
  EXPECT_TRUE(said.contains(QStringLiteral("您没有使用报表设计的权限！"))) << said.toStdString();
}

// The administrator opens the designer, chooses the demo's database-defined
// report, previews it: its parameters asked (the date normalised), the
// viewer renders the stored template with the rows, the titles' and the
// footnote's placeholders replaced; closing goes back the way it came.
TEST_P(ReportDesks, TheReportDesignerPreviewsADatabaseReport) {
  // The texts are copied out while the designer and the viewer are open. Both are modal windows
  // that are closed before the run ends, so their workbooks cannot be read afterwards.
  QString title, dateLine, footnote, firstRow, templateTitle;
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c, "ADMIN", "Admin@2026"));
    HIS_STEP(c.key(Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier));
    auto designer_step = c.modal<report_framework::TfrmReportBuild>("the report designer");
    auto* d = co_await designer_step;
    // The node is looked up by the report's name, wherever it stands in the tree. A null result
    // means that the demo does not define the report, and nothing further could be tested.
    QTreeWidgetItem* node = d->ReportNode(QStringLiteral("在院病人一览"));
    if (!node) throw ScenarioStopped{"the demo's report is not in the designer's tree"};
    // An item that the view has not laid out yet has an invalid rectangle, and the middle of such
    // a rectangle is no place to click. The wait closes the gap between finding the node and its
    // being drawn.
    HIS_STEP(c.until("the tree laid out", [d, node] { return d->tvReport->visualItemRect(node).isValid(); }));
    HIS_STEP(c.clickAt(d->tvReport->viewport(), d->tvReport->visualItemRect(node).center()));
    // Choosing the node loads the template into the designer's sheet. The top left cell is its
    // title, so a text there is the sign that the template has arrived.
    HIS_STEP(c.until("the report's template", [d] { return !d->Sheet->Book().text(1, 1).isEmpty(); }));
    // Taken before the preview, this is the raw template title with its placeholder in square
    // brackets. Together with the viewer's title below, which must hold no bracket, it shows that
    // the replacement took place in the rendered report.
    templateTitle = d->Sheet->Book().text(1, 1);
    HIS_STEP(c.click(d->btnPreview));
    auto form_step = c.modal<report_framework::TfrmParamForm>("the report's parameters");
    auto* p = co_await form_step;
    // Control(0) is the date and Control(1) the remark. Both are reached by walking the focus and
    // typing, since the point is how the typed date is normalised; a date set by code would skip
    // that.
    HIS_STEP(c.walkTo("the date", [p](QWidget* w) { return w == p->Control(0); }));
    // Month and day are typed with one digit on purpose. The report's date line is expected to
    // show 2026.01.05, so the form has to pad both parts before the value reaches the report.
    HIS_STEP(c.type(QStringLiteral("2026.1.5")));
    HIS_STEP(c.walkTo("the remark", [p](QWidget* w) { return w == p->Control(1); }));
    HIS_STEP(c.type(QStringLiteral("演示")));
    HIS_STEP(c.click(p->btnYes));
    auto viewer_step = c.modal<report_framework::TfrmShowReport>("the report");
    auto* v = co_await viewer_step;
    // Rows and columns count from 1. Row 1 is the title, row 2 the date line, and the first stay
    // is in row 4 with its number in column 2.
    title = v->Book().text(1, 1);
    dateLine = v->Book().text(2, 1);
    firstRow = v->Book().text(4, 2);
    // The footnote stands below the data, so its row depends on how many stays there are. It is
    // found by its opening characters instead, and if several cells in the first column match, the
    // last one is kept.
    for (int r = 1; r <= v->Book().maxRow; ++r)
      if (v->Book().text(r, 1).startsWith(QStringLiteral("注:"))) footnote = v->Book().text(r, 1);
    HIS_STEP(c.click(v->ToolBtnExit));
    // The windows lie on top of one another, and closing one must bring back the one below.
    // Comparing the active modal with the remembered pointer proves that it is the same parameters
    // form and not a new one.
    HIS_STEP(c.until("the parameters again", [p] { return Cashier::activeModal() == p; }));
    HIS_STEP(c.click(p->btnExit));
    HIS_STEP(c.until("the designer again", [d] { return Cashier::activeModal() == d; }));
    HIS_STEP(c.click(d->findChild<QToolButton*>(QStringLiteral("btnExit"))));
    // After the designer nothing modal may be left. The way back was viewer, parameters, designer,
    // main window, and the program can be left from there.
    HIS_STEP(c.until("the designer to close", [] { return Cashier::activeModal() == nullptr; }));
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0) << stopped().toStdString();
  EXPECT_EQ(templateTitle, QStringLiteral("[医院名称]在院病人一览"));
  // Just the end of the title is fixed, because the front is the hospital's name that replaced the
  // placeholder. The missing bracket shows that the replacement was complete.
  EXPECT_TRUE(title.endsWith(QStringLiteral("在院病人一览")) && !title.contains('[')) << title.toStdString();
  EXPECT_TRUE(dateLine.startsWith(QStringLiteral("统计日期:2026.01.05"))) << dateLine.toStdString();
  EXPECT_TRUE(footnote.contains(QStringLiteral("演示")) && !footnote.contains('[')) << footnote.toStdString();
  // This query repeats the report's selection and order: stays without a discharge date, whether
  // that is null or empty, by ward name and then by number. Stays without a ward sort under a name
  // of their own, which is why the join is a left one.
  const QString firstStay = value("select ZYH000 from ZY_BRXXB0 A left join BM_BMBM00 B on B.BMBH00 = A.DQBQ00"
                                  " where A.CYRQ00 is null or A.CYRQ00 = '' order by NVL(B.BMMC00, '未分病区'), A.ZYH000")
                                .toString()
                                .trimmed();
  EXPECT_EQ(firstRow, firstStay);
}

// 住院收费员缴款统计 from the 统计 menu: every inpatient slip since 2000, a
// slip's document shown again, the list through the grid printer; then
// 住院收费员现金缴款报表 of all cashiers, its total the payments' sum.
TEST_P(ReportDesks, TheHandInReportsListTheSlipsAndTheDayReport) {
  // Both reference values are read straight from the tables before the program starts. The windows
  // are then checked against the database and not merely against their own totals.
  const int slips = value("select count(*) from BM_JKB000 where MZBZ00 = 1").toInt();
  // The sum is turned into text with two decimals, and the window's total gets the same treatment
  // at the end. That way two differently formatted numbers can be compared as strings.
  const QString paid = QString::number(value("select round(sum(JFJE00), 2) from ZY_BRJFB0 where JFRQ00 >= '20000101'").toDouble(), 'f', 2);
  int listed = -1;
  bool previewed = false;
  QString gridTitle, dayTotal, sentCashier;
  QStringList dayRows;
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c, "ADMIN", "Admin@2026"));
    HIS_STEP(openDesk(c, "Action_BB_YJJSFYJK", "frmZYSF_SFYJK_BaoBiao"));
    // The window is handled through its base type, which provides the period fields, the query
    // button, the result model and the row buttons. The same type serves for the day report
    // further down.
    auto* w = static_cast<report_framework::TfrmReportWindow*>(desk("frmZYSF_SFYJK_BaoBiao"));
    w->edFromDate->setDate(QDate(2000, 1, 1));
    w->edFromTime->setTime(QTime(0, 0, 0));
    w->edToDate->setDate(QDate::currentDate().addYears(1));
    w->edToTime->setTime(QTime(23, 59, 59));
    HIS_STEP(c.click(w->BtnQuery));
    // The last condition lets the wait end at once if the database has no slips. Rows could never
    // appear then, and the separate expectation that the demo does have slips reports the real
    // reason.
    HIS_STEP(c.until("the slips", [w, slips] { return Cashier::activeModal() || w->Result->rowCount() > 0 || slips == 0; }));
    listed = w->Result->rowCount();
    // Without a row there is no current slip for the row button to show, so this part is left out.
    // The flags it would have set stay at their defaults and fail the later checks.
    if (listed > 0) {
      HIS_STEP(c.click(w->RowButton("btnDetail")));
      HIS_STEP(c.until("the slip's document", [&] {
        for (QWidget* t : QApplication::topLevelWidgets())
          if (auto* p = qobject_cast<printing::TFormRpPreview*>(t); p && p->isVisible()) return true;
        return Cashier::activeModal() != nullptr;
      }));
      // Every visible preview is closed here, not just one, so that none stays open in front of
      // the grid printer that follows. The flag records that there was at least one.
      for (QWidget* t : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<printing::TFormRpPreview*>(t); p && p->isVisible()) {
          previewed = true;
          p->close();
        }
      HIS_STEP(c.click(w->BtnTSDY));
      auto grid_step = c.modal<printing::TfrmPrintGrid>("the grid printer");
      auto* g = co_await grid_step;
      // The title is read from the grid printer's own workbook while the dialog is open. Nothing
      // is saved here, in contrast to the tests that use exportSheet.
      gridTitle = g->Book().text(1, 1);
      HIS_STEP(c.click(g->ToolBtnExit));
    }
    HIS_STEP(c.click(w->BtnExit));
    HIS_STEP(openDesk(c, "Action_BB_SFYXJJKB", "frmMZSF_SFYJKB_RBB000"));
    auto* d = static_cast<report_framework::TfrmReportWindow*>(desk("frmMZSF_SFYJKB_RBB000"));
    d->edFromDate->setDate(QDate(2000, 1, 1));
    d->edFromTime->setTime(QTime(0, 0, 0));
    d->edToDate->setDate(QDate::currentDate().addYears(1));
    d->edToTime->setTime(QTime(23, 59, 59));
    // An empty cashier field asks for everyone's payments. After the query the field is expected
    // to spell that out, and the text is read back for this purpose below.
    d->edCZY000->setEditText(QString());
    HIS_STEP(c.click(d->BtnQuery));
    HIS_STEP(c.until("the day report", [d] { return Cashier::activeModal() || d->Result->rowCount() > 0; }));
    sentCashier = d->edCZY000->currentText();
    // The column is looked up by its field name once, before the loop. Positions are not written
    // down in the tests, so a moved column does not disturb them.
    const int name = d->Result->columnOfField("XMMC00");
    for (int r = 0; r < d->Result->rowCount(); ++r) {
      // The list of rows is kept for the failure message only. If the total is wrong, it shows
      // what each line of the report held without the test having to be run again.
      dayRows << d->Result->displayText(r, name) + "=" + d->Result->editText(r, d->Result->columnOfField("XMBH01"));
      // The total row is recognised by its caption and not by its position. Its amount is kept as
      // text and formatted to two decimals in the comparison.
      if (d->Result->displayText(r, name) == QStringLiteral("合计"))
        dayTotal = d->Result->editText(r, d->Result->columnOfField("XMBH01"));
    }
    HIS_STEP(c.click(d->BtnExit));
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0) << stopped().toStdString();
  EXPECT_GT(slips, 0) << "the demo has hand-in slips";
  // A count that matches the table shows that the wide period hides no slip. The initial -1 cannot
  // match by accident, as a count is never negative.
  EXPECT_EQ(listed, slips);
  EXPECT_TRUE(previewed);
  EXPECT_TRUE(gridTitle.endsWith(QStringLiteral("住院缴款统计表"))) << gridTitle.toStdString();
  EXPECT_EQ(sentCashier, QStringLiteral("所有收费员"));
  EXPECT_EQ(QString::number(dayTotal.toDouble(), 'f', 2), paid) << dayRows.join('|').toStdString();
}

// 住院票据使用情况报表 from the 报表 menu: the demo's papers since 2000 in runs
// of serials, the first row's papers in the detail, the list printed to PDF.
TEST_P(ReportDesks, TheReceiptUsageReportListsRunsAndTheirPapers) {
  // Counts the papers of four kinds whose serial does not begin with a minus sign. This has to
  // follow the selection of the report, because the sum over its runs is compared with it.
  const int papers = value("select count(*) from ZY_PJSYQK where PLBH00 in (3, 4, 8, 10) and PJXH00 not like '-%'").toInt();
  // The two start values differ on purpose. They are compared with each other at the end, and
  // equal defaults would let the check pass if the detail had never been opened.
  int counted = 0, detailRows = -1, firstRow = -2;
  QString pdf;
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c, "ADMIN", "Admin@2026"));
    HIS_STEP(openDesk(c, "Action_BB_PJSYQK", "frmZYSF_ZYPJQK_RBB000"));
    auto* w = static_cast<report_framework::TfrmReportWindow*>(desk("frmZYSF_ZYPJQK_RBB000"));
    wholePeriod(w);
    HIS_STEP(c.click(w->BtnQuery));
    HIS_STEP(c.until("the runs", [w] { return Cashier::activeModal() || w->Result->rowCount() > 0; }));
    // A row stands for a run of consecutive serials, and GHKS04 holds the number of papers in it.
    // The sum over the rows must therefore reach the number of papers, even though there are fewer
    // rows than papers.
    for (int r = 0; r < w->Result->rowCount(); ++r)
      counted += w->Result->editText(r, w->Result->columnOfField("GHKS04")).toInt();
    // The size of the first run is noted before the detail is opened, to be compared with the
    // number of papers listed there.
    firstRow = w->Result->editText(0, w->Result->columnOfField("GHKS04")).toInt();
    // A double click on the first row opens the detail in a second desk. The row has to be the one
    // whose count was just noted, so both use row 0.
    HIS_STEP(c.doubleClick(w->DBGridEh1, 0, 0));
    HIS_STEP(c.until("the detail", [&] { return desk("frmZYSF_ZYPJQK_RBB0MX") != nullptr; }));
    auto* d = static_cast<report_framework::TfrmZYSF_ZYPJQK_RBB0MX*>(desk("frmZYSF_ZYPJQK_RBB0MX"));
    detailRows = d->Result->rowCount();
    HIS_STEP(c.click(d->BtnExit));
    HIS_STEP(c.click(w->BtnPrint));
    // The helper is a member and not static because it needs printed() and printedSince() of the
    // running test. Its step is kept in a variable and awaited on the next line.
    auto pdf_step = printListPreview(c);
    pdf = co_await pdf_step;
    HIS_STEP(c.click(w->BtnExit));
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0) << stopped().toStdString();
  EXPECT_GT(papers, 0);
  EXPECT_EQ(counted, papers);
  EXPECT_EQ(detailRows, firstRow);
  EXPECT_TRUE(pdf.contains(QStringLiteral("住院票据使用情况报表"))) << pdf.toStdString();
  EXPECT_TRUE(pdf.contains(QStringLiteral("票据起始号"))) << pdf.toStdString();
}

// The audit menu and the accounting reports from the main window on the
// demo: each window queried since 2000 shows rows and prints its list to a
// PDF; the grid printer takes the special print.
TEST_P(ReportDesks, TheAuditAndAccountingWindowsListAndPrint) {
  // One entry names a window by the action that opens it and by its object name, and gives the
  // title its printed list must carry.
  struct Desk {
    const char *action, *form, *title;
  };
  // The last two entries share one form that is opened by different actions. What tells them apart
  // is the title, so the check of the printed title also shows that the action chose the right
  // mode.
  const Desk desks[] = {
      {"Action_JE_KS", "frmZYSF_KSSR00_JH0000", "住院科室收入稽核"},
      {"Action_JE_YJJ", "frmZYSF_YJJ000_JH0000", "住院现金收入稽核"},
      {"Action_JE_SFY", "frmZYSF_SFY000_JH0000", "住院收费员缴款稽核"},
      {"Action_BB_SFYXJSRSHB", "frmZYSF_XJSRRBB_KJPZ00", "收费员现金收入审核表"},
      {"Action_TJ_SFYJKTJ", "frmZYSF_SFYJKTJ", "收费员缴款汇总"},
      {"act_TJ_AllSfyJkTj", "frmZYSF_SFYJKTJ", "全院收费员缴款收入统计"},
  };
  // Results are collected as "action=value" texts and judged after the run. A failure then names
  // the window it came from, although the loop treats them all alike.
  QStringList rows, pdfs, grids;
  bool slipShown = false;
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c, "ADMIN", "Admin@2026"));
    for (const Desk& d : desks) {
      HIS_STEP(openDesk(c, d.action, d.form));
      auto* w = static_cast<report_framework::TfrmReportWindow*>(desk(d.form));
      wholePeriod(w);
      // Some windows have one kind of cashier field and some the other, and a null pointer means
      // there is none. Emptying them lifts the restriction to a single cashier, so the demo's rows
      // can appear.
      if (w->edSFY000) w->edSFY000->setText(QString());
      if (w->edCZY000) w->edCZY000->setEditText(QString());
      HIS_STEP(c.click(w->BtnQuery));
      HIS_STEP(c.until(d.title, [w] { return Cashier::activeModal() || w->Result->rowCount() > 0; }));
      // The count is written behind an equals sign, which makes "no rows" easy to find later as
      // the ending "=0". A count such as 10 ends in "=10" and is not mistaken for it.
      rows << QString::fromUtf8(d.action) + "=" + QString::number(w->Result->rowCount());
      HIS_STEP(c.click(w->BtnPrint));
      auto pdf_step = printListPreview(c);
      const QString pdf = co_await pdf_step;
      // If the title is missing, the beginning of the PDF's text is stored in place of "ok". The
      // failure message then shows what was printed.
      pdfs << QString::fromUtf8(d.action) + (pdf.contains(QString::fromUtf8(d.title)) ? "=ok" : "=" + pdf.left(200));
      // RowButton is asked in each window, and a null answer skips the block. It is enough that
      // one window shows a slip; the flag is checked once, after the loop.
      if (QPushButton* slip = w->RowButton("btnSlip")) {
        // The current payment's hand-in slip shown again.
        HIS_STEP(c.click(slip));
        HIS_STEP(c.until("the slip's document", [&] {
          for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<printing::TFormRpPreview*>(t); p && p->isVisible()) return true;
          return Cashier::activeModal() != nullptr;
        }));
        // The previews are closed here because the loop goes on to the exit button of the window
        // behind them. One left open would also be found by printListPreview in the next round.
        for (QWidget* t : QApplication::topLevelWidgets())
          if (auto* p = qobject_cast<printing::TFormRpPreview*>(t); p && p->isVisible()) {
            slipShown = true;
            p->close();
          }
      }
      // Windows without the special print have no such button. The number of collected titles,
      // three, is checked at the end, so a button that disappeared would be noticed.
      if (w->BtnTSDY) {
        HIS_STEP(c.click(w->BtnTSDY));
        auto grid_step = c.modal<printing::TfrmPrintGrid>("the grid printer");
        auto* g = co_await grid_step;
        grids << QString::fromUtf8(d.action) + "=" + g->Book().text(1, 1);
        HIS_STEP(c.click(g->ToolBtnExit));
      }
      HIS_STEP(c.click(w->BtnExit));
    }
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0) << stopped().toStdString();
  for (const QString& r : rows) EXPECT_FALSE(r.endsWith("=0")) << r.toStdString();
  // The size is checked as well as the contents. If the scenario stopped half way, the loop above
  // would go over the few rows gathered so far and find nothing wrong with them.
  EXPECT_EQ(rows.size(), 6) << rows.join(' ').toStdString();
  for (const QString& p : pdfs) EXPECT_TRUE(p.endsWith("=ok")) << p.toStdString();
  EXPECT_EQ(grids.size(), 3) << grids.join(' ').toStdString();
  EXPECT_TRUE(slipShown);
}

// 住院收费项目稽核 and 住院费用变动稽核: the demo's charge items summed and
// listed, the summary printed to a PDF; the changes asked for a kind first,
// then each kind of change listed since 2000 (the pending reductions
// whatever the days) and the reductions printed to a PDF.
TEST_P(ReportDesks, TheChargeAuditsSumTheDemosItems) {
  // Summary and detail are counted from two models of the same window. The detail is compared with
  // the whole charge table, which works because the period below takes in every date from 2000 on.
  int summary = 0, detail = 0;
  QString pdf, asked, changesPdf;
  QStringList kinds;
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c, "ADMIN", "Admin@2026"));
    HIS_STEP(openDesk(c, "Action_CW_XMJH", "frmZYSF_YLXM00_JH0000"));
    auto* w = static_cast<report_framework::TfrmZYSF_YLXM00_JH0000*>(desk("frmZYSF_YLXM00_JH0000"));
    // This window is handled through its own type, since its two models are not part of the common
    // report window. Its period is set here with dates alone.
    w->edFromDate->setDate(QDate(2000, 1, 1));
    w->edToDate->setDate(QDate::currentDate().addYears(1));
    HIS_STEP(c.click(w->BtnQuery));
    HIS_STEP(c.until("the items", [w] { return Cashier::activeModal() || w->Summary->rowCount() > 0; }));
    summary = w->Summary->rowCount();
    detail = w->Detail->rowCount();
    HIS_STEP(c.click(w->BtnPrint));
    auto pdf_step = printListPreview(c);
    pdf = co_await pdf_step;
    HIS_STEP(c.click(w->BtnExit));
    HIS_STEP(openDesk(c, "Action_TJ_YH", "frmZYSF_FYYHTJ"));
    auto* t = static_cast<report_framework::TfrmReportWindow*>(desk("frmZYSF_FYYHTJ"));
    // The query is started before a kind of change has been chosen. The window must refuse, and
    // the wording of the refusal is compared exactly after the run.
    HIS_STEP(c.click(t->BtnQuery));
    auto asked_step = c.answer("确定", true);
    asked = (co_await asked_step).text;
    t->edFromDate->setDate(QDate(2000, 1, 1));
    t->edToDate->setDate(QDate::currentDate().addYears(1));
    auto* kind = t->findChild<QComboBox*>("edBDYY00");
    // The kinds are taken from the drop-down itself. Their number is fixed by a later expectation,
    // so one that is added or lost shows up there.
    for (int k = 0; k < kind->count(); ++k) {
      kind->setCurrentIndex(k);
      // The old rows are removed before each query. Otherwise those of the previous kind would
      // satisfy the wait at once, and their number would be noted for a kind that may have found
      // nothing.
      t->Result->setRows(GridRowSet());
      HIS_STEP(c.click(t->BtnQuery));
      HIS_STEP(c.until(kind->currentText(), [t] { return Cashier::activeModal() || t->Result->rowCount() > 0; }));
      // A box at this point means that the kind has no changes to list. It is answered so that the
      // loop can go on, and the count of 0 recorded next makes the test fail with the name of the
      // kind.
      if (Cashier::activeModal()) HIS_STEP(c.answer("确定"));
      kinds << kind->currentText() + "=" + QString::number(t->Result->rowCount());
      // One kind is enough to test the print. The printed title carries the chosen kind in
      // brackets, which the expectation at the end looks for.
      if (kind->currentText() == QStringLiteral("费用减免") && t->Result->rowCount() > 0) {
        HIS_STEP(c.click(t->BtnPrint));
        auto changes_step = printListPreview(c);
        changesPdf = co_await changes_step;
      }
    }
    HIS_STEP(c.click(t->BtnExit));
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0) << stopped().toStdString();
  EXPECT_GT(summary, 0);
  // The detail lists charge lines one by one, so over an unlimited period it must be as long as
  // the table. The summary above groups them and can just be asked to hold something.
  EXPECT_EQ(detail, value("select count(*) from ZY_FYMX00").toInt());
  EXPECT_TRUE(pdf.contains(QStringLiteral("住院收费项目汇总表"))) << pdf.toStdString();
  EXPECT_EQ(asked, QStringLiteral("请先输入变动原因后再进行查询!"));
  EXPECT_EQ(kinds.size(), 6) << kinds.join(' ').toStdString();
  // The texts end in "=0" for a kind without rows. The demo is expected to contain at least one
  // change of each kind.
  for (const QString& k : kinds) EXPECT_FALSE(k.endsWith("=0")) << k.toStdString();
  EXPECT_TRUE(changesPdf.contains(QStringLiteral("费用变动(费用减免)统计表"))) << changesPdf.toStdString();
}

// 住院票据使用稽核 from the audit menu: the demo's invoices since 2000 listed
// and printed to a PDF, its voided and its virtual ones apart; its hand-in
// slips, one audited and one open, and the administrator's own slip refused
// an audit mark.
TEST_P(ReportDesks, TheReceiptAuditListsPapersAndGuardsTheAuditMark) {
  // The start values of -1 cannot equal a count from the database, so a run that stops early fails
  // both comparisons.
  int invoices = -1, slips = -1;
  QString pdf, refusal;
  QStringList states;
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c, "ADMIN", "Admin@2026"));
    // The helper from the shared base opens the audit window and lists the invoices in the given
    // state. It hands back the window, which is then used for the rest of the test.
    auto listed_step = receiptAuditInvoices(c, QStringLiteral("所有"));
    auto* w = co_await listed_step;
    invoices = w->Result->rowCount();
    HIS_STEP(c.click(w->BtnPrint));
    auto pdf_step = printListPreview(c);
    pdf = co_await pdf_step;
    // Each state apart: the state drop-down lists again at once.
    for (const char* state : {"作废", "虚拟"}) {
      // Setting the text starts a new listing, so no query button is needed and the count is read
      // on the following line. That holds as long as the listing is done inside the change of the
      // drop-down.
      w->edPJZTMC->setCurrentText(QString::fromUtf8(state));
      states << QString::fromUtf8(state) + "=" + QString::number(w->Result->rowCount());
    }
    w->edPJZTMC->setCurrentText(QStringLiteral("所有"));
    w->edPLMC00->setCurrentText(QStringLiteral("收费员缴款单"));
    // The grid still shows the invoices when the paper kind changes, so a simple "more than no
    // rows" would be true at once. The wait is for another number of rows, which requires that the
    // demo does not hold equally many slips and invoices.
    HIS_STEP(c.until("the slips", [w, &invoices] { return Cashier::activeModal() || w->Result->rowCount() != invoices; }));
    slips = w->Result->rowCount();
    const int mark = w->Result->columnOfField("QRBZ00");
    // Looks for a slip that is not audited yet, with the mark 0. The loop runs to the end, so the
    // last such slip becomes the current row that the menu acts on.
    for (int r = 0; r < slips; ++r)
      if (w->Result->editText(r, mark).trimmed() == QLatin1String("0")) w->DBGridEh1->setCurrentIndex(w->Result->index(r, 0));
    // Called directly in place of a right click, so that the menu's entries are brought up to date
    // for the current row before one of them is picked.
    w->PopupMenuOpening();
    HIS_STEP(c.pick(w->N_Audit));
    auto refused_step = c.answer("确定", true);
    // The administrator may not audit his own slip, and the message says so. Its text is compared
    // as a whole, which keeps another refusal from passing for this one.
    refusal = (co_await refused_step).text;
    HIS_STEP(c.click(w->BtnExit));
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0) << stopped().toStdString();
  // The numbers 3 and 6 are the paper kinds of the invoices and of the hand-in slips. Both lists
  // are compared with the full count of their kind, as the period reaches back to 2000.
  EXPECT_EQ(invoices, value("select count(*) from ZY_PJSYQK where PLBH00 = 3").toInt());
  EXPECT_EQ(slips, value("select count(*) from ZY_PJSYQK where PLBH00 = 6").toInt());
  EXPECT_GE(slips, 2);
  EXPECT_TRUE(pdf.contains(QStringLiteral("住院票据使用稽核"))) << pdf.toStdString();
  EXPECT_EQ(refusal, QStringLiteral("不能审核自己的缴款单!"));
  // Counts the invoices in one state, given by its code. The codes 1 and 2 are compared below with
  // what the window listed as voided and as virtual.
  const auto count = [&](const char* state) {
    return value("select count(*) from ZY_PJSYQK where PLBH00 = 3 and PJZT00 = :z", {{":z", state}}).toInt();
  };
  // At least one of each must exist. Without this a database with neither would give 0 on both
  // sides, and the comparison would pass without testing the filter.
  EXPECT_GE(count("1"), 1);
  EXPECT_GE(count("2"), 1);
  EXPECT_EQ(states, (QStringList{"作废=" + QString::number(count("1")), "虚拟=" + QString::number(count("2"))}));
}

// The income reports from the 报表 and 统计 menus on the demo's last two
// days (the department sharing in both its modes, the doctors' and the
// transferred stays' income):
// each window's total equals the sum of its rows, its list prints to a PDF
// under its title (the doctors' and the transfers' print on the grid
// printer unless split), and the grid printer's sheet saved as .xlsx reads back with the
// title and the same total. A cashier finds the items disabled.
TEST_P(ReportDesks, TheIncomeReportsRunPrintAndExport) {
  // One directory serves all windows of the loop. The file names are made from the form names; two
  // entries share a form, so the second overwrites the first, which is harmless because a file is
  // read as soon as it is saved.
  QTemporaryDir dir;
  // Describes a report window and how its total is found. The flag tells whether the ordinary
  // print button leads to a list preview.
  struct Desk {
    const char *action, *form, *title;
    const char* totalField;  // the field of the total row's amount
    bool listPrint = true;   // "打印" previews a list
  };
  // The two department sharing entries open the same form by different actions. The last two have
  // listPrint false, so for them the test goes straight to the grid printer.
  const Desk desks[] = {
      {"Action_BB_BQSRTJ", "frmZYSF_KDBQ00_RBB000", "住院病区收入报表", "XMHJ00"},
      {"Action_BB_ZYSR00", "frmZYSF_ZYSR00_BB", "住院收入报表", "XMJE01"},
      {"Action_SR_FHTJ", "frmMZSF_SRFH00_TJ0000", "住院收入复核表", "HJ"},
      {"Action_BB_PLMXXFGASRBB", "Frmzysf_PLMXXFGASRBB", "住院收入报表(消防公安)", "XMJE01"},
      {"Action_BB_ZYKSSRFCBB", "frmZYSF_ZYKSSRFCBB", "住院科室收入分成报表", "XMHJ00"},
      {"Action_BB_ZYKSJJSRFPBB", "frmZYSF_ZYKSSRFCBB", "住院科室奖金收入分配报表", "XMHJ00"},
      {"Action_BB_YSHSXMSRBB", "FrmZYSF_YSHSXMSR_BB", "住院医生核算项目", "XMHJ01", false},
      {"Action_BB_ZQBRSR", "FrmZYSF_BQHSXMSR_ZQBR00", "转区病人核算项目", "XMHJ01", false},
  };
  QStringList faults, disabledForCashier;
  // A separate run for the cashier comes first, because the rights depend on who is logged in. It
  // opens nothing and only notes which actions are disabled.
  const int cashierCode = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    for (const char* a : {"Action_BB_BQSRTJ", "Action_BB_ZYSRHZ", "Action_BB_ZYSR00", "Action_SR_FHTJ", "Action_BB_PLMXXFGASRBB",
                          "Action_BB_ZYKSSRFCBB", "Action_BB_ZYKSJJSRFPBB", "Action_BB_YSHSXMSRBB", "Action_BB_ZQBRSR"})
      if (!frmMain->action(a)->isEnabled()) disabledForCashier << QString::fromLatin1(a);
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(cashierCode, 0) << stopped().toStdString();
  // Nine actions were asked about: the eight of the table and the income totals window, which is
  // handled on its own below. The message lists those found disabled, so the missing one can be
  // worked out.
  EXPECT_EQ(disabledForCashier.size(), 9) << disabledForCashier.join(' ').toStdString();

  // A missing column and a text that is no amount both give zero. That alone could make 0 equal 0,
  // so the comparisons further down also treat a zero total as a fault.
  const auto money = [](const GridModel* m, int r, const QString& field) {
    const int col = m->columnOfField(field);
    return col < 0 ? Money() : Money::parse(m->editText(r, col)).value_or(Money());
  };
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c, "ADMIN", "Admin@2026"));
    for (const Desk& d : desks) {
      const QString name = QString::fromUtf8(d.title);
      HIS_STEP(openDesk(c, d.action, d.form));
      auto* w = static_cast<report_framework::TfrmReportWindow*>(desk(d.form));
      // The period is from yesterday's first second to today's last. The demo has income on both
      // days, and the borders are set in full so that the hour of the test run does not matter.
      w->edFromDate->setDate(QDate::currentDate().addDays(-1));
      w->edFromTime->setTime(QTime(0, 0, 0));
      w->edToDate->setDate(QDate::currentDate());
      w->edToTime->setTime(QTime(23, 59, 59));
      // One window has this extra drop-down for the fee category. The entry is chosen by its
      // stored code, since Values runs parallel to the entries, and windows without the control
      // are passed over.
      if (auto* fee = w->findChild<TExpandComboBox*>("ExpComBRFB")) fee->setCurrentIndex(fee->Values.indexOf("14"));
      HIS_STEP(c.click(w->BtnQuery));
      HIS_STEP(c.until(d.title, [w] { return Cashier::activeModal() || w->Result->rowCount() > 0; }));
      const GridModel* m = w->Result;
      const QString field = QString::fromLatin1(d.totalField);
      Money total, rows;
      // This layout puts everything in a single row: the total in one column and its parts in four
      // others. The sum therefore runs across the columns, not down the rows.
      if (field == "HJ") {
        total = money(m, 0, "HJ");
        for (const char* f : {"XY", "CY", "ZCY", "YL"}) rows += money(m, 0, f);
      } else {
        // In the other layouts the last row is the total and the rows above it are the parts. The
        // loop stops one row early for that reason; adding the total as well would give twice the
        // amount.
        total = money(m, m->rowCount() - 1, field);
        for (int r = 0; r + 1 < m->rowCount(); ++r) {
          rows += money(m, r, field);
          // Windows with this field print two item columns side by side, and the second amount of
          // a row is in XMJE02. The total row has the whole in the first column, so both columns
          // must be added up to reach it.
          if (field == "XMJE01") rows += money(m, r, "XMJE02");
        }
      }
      // A zero total is a fault even if the rows agree with it. It would mean an empty period or a
      // field name that no longer exists.
      if (total.isZero() || total != rows)
        faults << name + QStringLiteral(": total ") + total.toString() + QStringLiteral(" rows ") + rows.toString();
      if (d.listPrint) {
        HIS_STEP(c.click(w->BtnPrint));
        auto pdf_step = printListPreview(c);
        const QString pdf = co_await pdf_step;
        if (!pdf.contains(name)) faults << name + QStringLiteral(": list ") + pdf.left(120);
      }
      // The sheet is exported for all the windows of the table, also for those whose list print
      // was skipped. The button is the special print, which opens the grid printer.
      auto sheet_step = exportSheet(c, w->BtnTSDY, dir.filePath(QString::fromLatin1(d.form) + ".xlsx"));
      const QString sheet = co_await sheet_step;
      bool totalThere = false;
      // The cells are compared as amounts, so that thousands separators or trailing zeros in the
      // sheet make no difference. A cell that holds no amount parses to nothing and cannot equal
      // the total.
      for (const QString& text : sheet.split('|')) totalThere = totalThere || Money::parse(text) == total;
      // Only the first six characters of the title are required. For the title with a bracketed
      // addition that is the part in front of the bracket, so a sheet that heads the report
      // without the addition passes.
      if (!sheet.contains(name.left(6)) || !totalThere)
        faults << name + QStringLiteral(": sheet ") + sheet.left(200);
      HIS_STEP(c.click(w->BtnExit));
    }
    // 住院收入汇总报表: each page run on its own; the total row first.
    HIS_STEP(openDesk(c, "Action_BB_ZYSRHZ", "frmMZSF_MZSR00_BB"));
    // This window has three pages with a result model each and shares no base with the loop above,
    // so it is handled separately through its own type.
    auto* t = static_cast<income::TfrmMZSF_MZSR00_BB*>(desk("frmMZSF_MZSR00_BB"));
    t->edFromDate->setDate(QDate::currentDate().addDays(-1));
    t->edFromTime->setTime(QTime(0, 0, 0));
    // The end date is left as the window proposes it; just its time is moved to the end of the
    // day. The start is again yesterday at midnight.
    t->edToTime->setTime(QTime(23, 59, 59));
    // The print of a page not run yet is refused (the button is enabled by
    // its rows only, so the refusal is asked for directly).
    QTimer::singleShot(0, t, [t] { t->BtnPrintClick(); });
    // The handler was put on the event loop instead of being called here. It shows a message box
    // that has to be answered, and the coroutine must be free to wait for the box and read it.
    HIS_STEP(c.until("the page not run yet", [] { return Cashier::activeModal() != nullptr; }));
    // The box is read without being closed. The answer that dismisses it comes two lines later,
    // after the text has been checked.
    const QString refusal = Cashier::read(Cashier::activeModal()).text;
    if (!refusal.contains(QStringLiteral("请先统计后再进行打印"))) faults << "住院收入汇总报表: " + refusal;
    HIS_STEP(c.answer("确定"));
    for (int page = 0; page < 3; ++page) {
      t->PageControl1->setCurrentIndex(page);
      HIS_STEP(c.click(t->BtnQuery));
      // Each page has its own model, and the pointer is taken for the current page. Reading
      // another page's model would show the rows of an earlier query or none.
      const GridModel* m = t->results[size_t(page)];
      // More than one row is required because the total comes first in this window. A single row
      // would be a total without anything to compare it with.
      HIS_STEP(c.until("the page's rows", [m] { return Cashier::activeModal() || m->rowCount() > 1; }));
      Money rows;
      // The rows are added from index 1 on, since row 0 holds the total. This is the reverse of
      // the windows in the loop above, where the total is last.
      for (int r = 1; r < m->rowCount(); ++r) rows += money(m, r, "HJJE00");
      if (money(m, 0, "HJJE00").isZero() || money(m, 0, "HJJE00") != rows)
        faults << QStringLiteral("住院收入汇总报表 page %1: ").arg(page) + money(m, 0, "HJJE00").toString() + " " + rows.toString();
    }
    HIS_STEP(c.click(t->BtnPrint));
    auto pdf_step = printListPreview(c);
    const QString pdf = co_await pdf_step;
    if (!pdf.contains(QStringLiteral("住院收入汇总报表"))) faults << "住院收入汇总报表: list " + pdf.left(120);
    auto sheet_step = exportSheet(c, t->BtnTSDY, dir.filePath("totals.xlsx"));
    const QString sheet = co_await sheet_step;
    // The last page visited is still in front, so the sheet must carry the title of that page. The
    // bracketed part differs from page to page and shows which one was printed.
    if (!sheet.contains(QStringLiteral("住院收入汇总报表(二级核算项目)"))) faults << "住院收入汇总报表: sheet " + sheet.left(200);
    HIS_STEP(c.click(t->BtnExit));
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0) << stopped().toStdString();
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

// 住院收入分科报表 and 住院科室收入报表 from the menu on the demo as shipped:
// yesterday's and today's income by ward with the departments under each
// and their summary, and by department as a list and a cross-tab; each
// total equal to its rows, the list previews printed, the split prints on
// the demo's settings, the grid printer's sheets saved and read back.
TEST_P(ReportDesks, TheIncomeCrossTabsRunPrintAndSplit) {
  // Files of several windows are saved here under different names, and the directory outlives the
  // run that writes them.
  QTemporaryDir dir;
  QStringList faults;
  // The department sharing splits too: its 导出Excel saves the split sheet.
  execute("update XT_XTCS00 set VALUE0 = 'Y' where NAME00 = 'ZY_EJBBSFCF'");
  // The split sheet is saved without the grid printer, so exportSheet cannot catch its file name.
  // This chooser supplies it, and being set through a free function it must be removed again at
  // the end.
  const QString splitFile = dir.filePath(QStringLiteral("sharing_split.xlsx"));
  report_framework::SetSplitSaveChooser([splitFile] { return splitFile; });
  // Holds a copy of each workbook that a split print sends out. The number of entries shows how
  // often something was printed, and the last one is the sheet to look at.
  std::vector<printing::Workbook> sheets;
  // The sink captures a local by reference. It must therefore be reset before the test returns, or
  // a later split print would write into a vector that no longer exists.
  report_framework::SetSplitPrintSink([&](const printing::Workbook& b) {
    sheets.push_back(b);
    return QString();
  });
  const auto money = [](const GridModel* m, int r, const char* field) {
    const int col = m->columnOfField(QString::fromLatin1(field));
    return col < 0 ? Money() : Money::parse(m->editText(r, col)).value_or(Money());
  };
  // The three windows of this test get the same two days. Their totals are compared with one
  // another, which makes sense only for the same period.
  const auto yesterdayToToday = [](report_framework::TfrmReportWindow* w) {
    w->edFromDate->setDate(QDate::currentDate().addDays(-1));
    w->edFromTime->setTime(QTime(0, 0, 0));
    w->edToDate->setDate(QDate::currentDate());
    w->edToTime->setTime(QTime(23, 59, 59));
  };
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c, "ADMIN", "Admin@2026"));
    HIS_STEP(openDesk(c, "Action_TJ_ZYSR", "frmMZSF_MZSR00_RBB000"));
    auto* w = static_cast<report_framework::TfrmReportWindow*>(desk("frmMZSF_MZSR00_RBB000"));
    // The window is expected to fill the main window's area when it opens. The check is made
    // before anything else changes its state.
    if (!frmMain->activeChild()->isMaximized()) faults << "住院收入分科报表: not maximised";
    yesterdayToToday(w);
    HIS_STEP(c.click(w->BtnQuery));
    HIS_STEP(c.until("the wards' rows", [w] { return Cashier::activeModal() || w->Result->rowCount() > 0; }));
    const GridModel* m = w->Result;
    const int last = m->rowCount() - 1;
    const Money total = money(m, last, "XMHJ00");
    Money wards;
    // Ward rows carry a caption in GHRQ, while the departments under a ward have a blank one.
    // Adding just the rows with a caption avoids counting the same money twice, once for the ward
    // and once for its departments.
    for (int r = 0; r < last; ++r)
      if (!m->editText(r, m->columnOfField("GHRQ")).trimmed().isEmpty()) wards += money(m, r, "XMHJ00");
    if (total.isZero() || wards != total) faults << "住院收入分科报表: total " + total.toString() + " wards " + wards.toString();
    // Ticking the box adds a summary of the departments below the wards. The total noted before
    // stays the yardstick, since the same charges are merely grouped in another way.
    HIS_STEP(c.click(w->findChild<QCheckBox*>("chk_BQKSHZ")));
    Money departments;
    bool under = false;
    // The flag turns on at the summary's heading row and off at the next row with a caption.
    // Blank-caption rows in between are the summarised departments; those under a ward come
    // earlier, while the flag is still off, and are not added.
    for (int r = 0; r + 1 < w->Result->rowCount(); ++r) {
      const QString caption = w->Result->editText(r, w->Result->columnOfField("GHRQ")).trimmed();
      if (!caption.isEmpty()) under = caption == QStringLiteral("科室汇总");
      else if (under) departments += money(w->Result, r, "XMHJ00");
    }
    if (departments != total) faults << "住院收入分科报表: departments " + departments.toString();
    HIS_STEP(c.click(w->BtnPrint));
    auto pdf_step = printListPreview(c);
    const QString pdf = co_await pdf_step;
    if (!pdf.contains(QStringLiteral("住院收入分科汇总统计表"))) faults << "住院收入分科报表: list " + pdf.left(120);
    HIS_STEP(c.click(w->BtnTSDY));
    // Exactly one workbook must have come, with a page mark in its second row. The minimum of 58
    // rows shows that the table was split into at least two blocks one below the other.
    if (sheets.size() != 1 || !sheets.back().text(2, 1).contains(QStringLiteral("第1页,共")) ||
        sheets.back().maxRow < 2 * 29)
      faults << QStringLiteral("住院收入分科报表: split %1").arg(sheets.size());
    // In this window the Excel button leads to the grid printer, so the common helper can save and
    // read the sheet. In the sharing window further down the same button saves directly.
    auto sheet_step = exportSheet(c, w->btnExcel, dir.filePath("by_ward.xlsx"));
    const QString sheet = co_await sheet_step;
    bool totalThere = false;
    for (const QString& text : sheet.split('|')) totalThere = totalThere || Money::parse(text) == total;
    if (!sheet.contains(QStringLiteral("住院收入分科汇总统计表")) || !totalThere)
      faults << "住院收入分科报表: sheet " + sheet.left(200);
    // The command again brings the same window forward.
    HIS_STEP(c.pick(frmMain->action("Action_TJ_ZYSR")));
    int windows = 0;
    // The sub-windows of the main window are counted by the object name of their content. A second
    // window of the same name would mean that the command opened a new one instead of raising the
    // old.
    for (QMdiSubWindow* sub : frmMain->findChildren<QMdiSubWindow*>())
      windows += sub->widget() && sub->widget()->objectName() == QLatin1String("frmMZSF_MZSR00_RBB000") ? 1 : 0;
    if (windows != 1) faults << QStringLiteral("住院收入分科报表: %1 windows").arg(windows);
    HIS_STEP(c.click(w->BtnExit));

    HIS_STEP(openDesk(c, "Action_TJ_ZYKSHZ", "frmMZSF_MZSRHZ_RBB000"));
    auto* d = static_cast<report_framework::TfrmReportWindow*>(desk("frmMZSF_MZSRHZ_RBB000"));
    yesterdayToToday(d);
    HIS_STEP(c.click(d->BtnQuery));
    HIS_STEP(c.until("the list's rows", [d] { return Cashier::activeModal() || d->Result->rowCount() > 0; }));
    // The variable now points to the second window's model. The first window has been closed, so
    // its model must not be read any more; the total kept from it is a plain value.
    m = d->Result;
    Money items;
    // The list contains items as well as subtotals. Just the subtotal rows are added, and their
    // caption begins with a space that belongs to the comparison.
    for (int r = 0; r + 1 < m->rowCount(); ++r)
      if (m->editText(r, m->columnOfField("XMMC02")) == QStringLiteral(" 小计")) items += money(m, r, "XMJE01");
    const Money listed = money(m, m->rowCount() - 1, "XMJE01");
    // Both the list's last row and the sum of its subtotals are compared with the total from the
    // ward report. Two separate reports on the same days must come to the same money.
    if (listed != total || items != total) faults << "住院科室收入报表: list " + listed.toString() + " items " + items.toString();
    HIS_STEP(c.click(d->BtnPrint));
    auto list_step = printListPreview(c);
    const QString listPdf = co_await list_step;
    if (!listPdf.contains(QStringLiteral("住院科室收入报表")) || !listPdf.contains(QStringLiteral("制表员")))
      faults << "住院科室收入报表: template " + listPdf.left(160);
    HIS_STEP(c.click(d->findChild<QRadioButton*>("rb_ks")));
    HIS_STEP(c.click(d->BtnQuery));
    // The rows of the list are still in the model when the cross-tab is asked for, so counting
    // rows would end the wait too soon. The department column exists in the cross-tab and is a
    // sure sign of the change.
    HIS_STEP(c.until("the departments' rows", [d] {
      return Cashier::activeModal() || d->Result->columnOfField("BMMC00") >= 0;
    }));
    m = d->Result;
    Money rows;
    for (int r = 0; r + 1 < m->rowCount(); ++r) rows += money(m, r, "XMHJ00");
    if (money(m, m->rowCount() - 1, "XMHJ00") != total || rows != total)
      faults << "住院科室收入报表: cross-tab " + money(m, m->rowCount() - 1, "XMHJ00").toString() + " rows " + rows.toString();
    // Emptying the vector lets the next check ask for exactly one workbook. The split print of the
    // first window would otherwise be counted too.
    sheets.clear();
    HIS_STEP(c.click(d->BtnTSDY));
    if (sheets.size() != 1 || sheets.back().text(3, 1) != QStringLiteral("科室名称"))
      faults << QStringLiteral("住院科室收入报表: split %1").arg(sheets.size());
    auto cross_step = exportSheet(c, d->btnExcel, dir.filePath("departments.xlsx"));
    const QString crossSheet = co_await cross_step;
    if (!crossSheet.contains(QStringLiteral("住院科室收入报表")) || !crossSheet.contains(QStringLiteral("总 计")))
      faults << "住院科室收入报表: sheet " + crossSheet.left(200);
    HIS_STEP(c.click(d->BtnExit));

    HIS_STEP(openDesk(c, "Action_BB_ZYKSSRFCBB", "frmZYSF_ZYKSSRFCBB"));
    // The third window is opened for its split save alone. Its totals are covered by the test of
    // the income reports.
    auto* sharing = static_cast<report_framework::TfrmReportWindow*>(desk("frmZYSF_ZYKSSRFCBB"));
    yesterdayToToday(sharing);
    // The second-level items: wide enough to split.
    sharing->findChild<TExpandComboBox*>(QStringLiteral("ExpandComboBox1"))->setCurrentIndex(1);
    HIS_STEP(c.click(sharing->BtnQuery));
    HIS_STEP(c.until("the sharing's rows", [sharing] { return Cashier::activeModal() || sharing->Result->rowCount() > 0; }));
    HIS_STEP(c.click(sharing->btnExcel));
    // A modal window here means that the grid printer or a message came up, so the sheet was not
    // split. It is noted with its title and closed, because the exit button behind it could not be
    // reached.
    if (Cashier::activeModal()) {
      faults << "住院科室收入分成报表: not split, " + Cashier::activeModal()->windowTitle();
      Cashier::activeModal()->close();
    } else {
      const printing::testing::XlsxSheet saved = printing::testing::ReadXlsx(splitFile);
      // The title is in A1 and the column heads start in A3. The file must also have been
      // readable, since the cells of an unreadable one say nothing.
      if (!saved.ok || !saved.text(QStringLiteral("A1")).contains(QStringLiteral("住院科室收入分成报表")) ||
          saved.text(QStringLiteral("A3")) != QStringLiteral("科室名称"))
        faults << "住院科室收入分成报表: split save " + saved.text(QStringLiteral("A1"));
    }
    HIS_STEP(c.click(sharing->BtnExit));
    HIS_STEP(exitProgram(c));
  });
  // Both hooks are cleared before the expectations. An empty function takes the place of the
  // lambdas, which refer to locals of this test.
  report_framework::SetSplitSaveChooser({});
  report_framework::SetSplitPrintSink({});
  EXPECT_EQ(code, 0) << stopped().toStdString();
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

// 住院预交金余额明细报表 from the menu on the demo as shipped, over every
// day: each patient's closing is his opening, received and taken back; the
// footer's totals agree; the per-day view closes on the same balance; the
// list preview printed, the grid printer's sheet saved and read back.
TEST_P(ReportDesks, TheDepositBalanceDetailAddsUp) {
  // The sheet is read while the program runs, but its directory is still made outside so that one
  // object cleans up at the end.
  QTemporaryDir dir;
  QStringList faults;
  const auto money = [](const GridModel* m, int r, const char* field) {
    const int col = m->columnOfField(QString::fromLatin1(field));
    return col < 0 ? Money() : Money::parse(m->editText(r, col)).value_or(Money());
  };
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c, "ADMIN", "Admin@2026"));
    HIS_STEP(openDesk(c, "Action_BB_ZYYJJBB", "frmZYSF_ZYYJJYEMX_RBB000"));
    auto* w = static_cast<report_framework::TfrmReportWindow*>(desk("frmZYSF_ZYYJJYEMX_RBB000"));
    wholePeriod(w);
    HIS_STEP(c.click(w->BtnQuery));
    HIS_STEP(c.until("the patients' rows", [w] { return Cashier::activeModal() || w->Result->rowCount() > 0; }));
    const GridModel* m = w->Result;
    // The sum is built from the rows while the per-patient view is shown. It is a value of its own
    // and stays valid when the same model is later refilled with the per-day view.
    Money closing;
    for (int r = 0; r < m->rowCount(); ++r) {
      // Opening plus received minus taken back gives the closing. With nothing before the period,
      // 500.00 received and 200.00 taken back would have to close at 300.00.
      const Money expected = money(m, r, "SQJS00") + money(m, r, "BQSR00") - money(m, r, "BQTC00");
      if (money(m, r, "BQJC00") != expected) faults << "row " + QString::number(r) + ": " + money(m, r, "BQJC00").toString();
      closing += money(m, r, "BQJC00");
    }
    // The footer is a text, so the sum is formatted with the same Money class before the
    // comparison. A zero closing counts as a fault, since the demo's accounts are not all empty.
    if (closing.isZero() || m->footerValue(m->columnOfField("BQJC00")) != closing.toString())
      faults << "closing " + closing.toString() + " footer " + m->footerValue(m->columnOfField("BQJC00"));
    // 周芳's two stays: her account once, with her second stay's deposit
    // (the first was taken back, the second's take-back cancelled).
    QStringList zhou;
    // The patient has two stays but must appear once. Collecting the closings in a list checks
    // both the number of rows and the amount in a single comparison.
    for (int r = 0; r < m->rowCount(); ++r)
      if (m->editText(r, m->columnOfField("XM0000")) == QStringLiteral("周芳")) zhou << money(m, r, "BQJC00").toString();
    if (zhou != QStringList{"300.00"}) faults << "周芳: " + zhou.join(", ");
    HIS_STEP(c.click(w->BtnPrint));
    auto pdf_step = printListPreview(c);
    const QString pdf = co_await pdf_step;
    if (!pdf.contains(QStringLiteral("住院预交金余额明细报表按病人显示"))) faults << "list " + pdf.left(120);
    auto sheet_step = exportSheet(c, w->BtnTSDY, dir.filePath("deposits.xlsx"));
    const QString sheet = co_await sheet_step;
    if (!sheet.contains(QStringLiteral("统计日期:20000101 00:00:00至"))) faults << "sheet " + sheet.left(200);
    // A patient's row opens his ledger.
    const QString zyh = m->editText(0, m->columnOfField("ZYH000"));
    w->DBGridEh1->setCurrentIndex(w->Result->index(0, m->columnOfField("ZYH000")));
    w->DBGridEh1DblClick();
    HIS_STEP(c.until("the ledger", [] { return desk("frmZYSF_YJJMXZ") || Cashier::activeModal(); }));
    // The pointer is declared inside the condition, so a missing desk goes to the branch that
    // notes a fault. The wait before it can also have ended at a message box.
    if (auto* ledger = static_cast<report_framework::TfrmReportWindow*>(desk("frmZYSF_YJJMXZ"))) {
      // The ledger must have rows, and its status bar must name the stay that was double-clicked.
      // This shows that the current row was passed on and not some default.
      if (ledger->Result->rowCount() == 0 || !ledger->findChild<QStatusBar*>("StatusBar1")->currentMessage().contains(zyh.trimmed()))
        faults << "ledger of " + zyh;
      HIS_STEP(c.click(ledger->BtnExit));
    } else {
      faults << "no ledger";
    }
    // Leaving the ledger does not by itself make this window the active one again. It is brought
    // to the front before its controls are used further.
    frmMain->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(w->parentWidget()));
    // The days end on the same balance.
    w->findChild<TExpandComboBox*>("edTJLB00")->setCurrentIndex(1);
    // The grid has rows throughout, so the sign that the per-day view has arrived is its own
    // column. The new choice starts the listing without a click on the query button.
    HIS_STEP(c.until("the days", [w] { return Cashier::activeModal() || w->Result->columnOfField("GHKS10") >= 0; }));
    // The per-day view carries a running balance, so the last row is the balance at the end of the
    // period. It must equal the closing added up over the patients.
    if (money(w->Result, w->Result->rowCount() - 1, "GHKS10") != closing)
      faults << "days close on " + money(w->Result, w->Result->rowCount() - 1, "GHKS10").toString();
    HIS_STEP(c.click(w->BtnExit));
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0) << stopped().toStdString();
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

// The deposit ledgers from the menu on the demo as shipped: a patient's
// ledger by his number, the in-hospital patients' account movements and the
// discharged stays' summary over every day, each printed.
TEST_P(ReportDesks, TheDepositLedgersFromTheMenu) {
  // The files of all the ledgers in this test go to this one directory, each under its own name.
  QTemporaryDir dir;
  QStringList faults;
  // The grid printer's sheet of a window, saved and read back: it names the report.
  const auto sheetNames = [&](Cashier& c, QPushButton* special, QString file, QString name) -> Step<> {
    // The file name and the title are value parameters, because the callers create this step in
    // one statement and await it in the next. The title is still read after the wait inside, so a
    // reference to a temporary would no longer be valid then.
    auto step = exportSheet(c, special, dir.filePath(file));
    const QString sheet = co_await step;
    if (!sheet.contains(name)) faults << file + ": " + sheet.left(160);
  };
  const auto money = [](const GridModel* m, int r, const char* field) {
    const int col = m->columnOfField(QString::fromLatin1(field));
    return col < 0 ? Money() : Money::parse(m->editText(r, col)).value_or(Money());
  };
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c, "ADMIN", "Admin@2026"));
    HIS_STEP(openDesk(c, "Action_TJ_YJJFHMXTJ", "frmZYSF_ZYYJJFHZ_TJ0000"));
    // The window is queried with the period it proposes. What matters is that it lists something,
    // as its first row supplies the stay for the next part.
    auto* moves = static_cast<report_framework::TfrmReportWindow*>(desk("frmZYSF_ZYYJJFHZ_TJ0000"));
    HIS_STEP(c.click(moves->BtnQuery));
    HIS_STEP(c.until("the movements", [moves] { return Cashier::activeModal() || moves->Result->rowCount() > 0; }));
    // The stay number is taken from the data and not written into the test. It is typed into the
    // ledger below, which ties the two windows together.
    const QString zyh = moves->Result->editText(0, moves->Result->columnOfField("ZYH000"));
    HIS_STEP(c.click(moves->BtnPrint));
    auto moves_step = printListPreview(c);
    const QString movesPdf = co_await moves_step;
    if (!movesPdf.contains(QStringLiteral("住院病人帐户业务流水查询"))) faults << "movements " + movesPdf.left(120);
    auto movesSheet = sheetNames(c, moves->BtnTSDY, "moves.xlsx", QStringLiteral("住院病人分户明细统计表"));
    co_await movesSheet;
    HIS_STEP(c.click(moves->BtnExit));

    HIS_STEP(openDesk(c, "Action_BB_YJJMXZ", "frmZYSF_YJJMXZ"));
    auto* ledger = static_cast<report_framework::TfrmReportWindow*>(desk("frmZYSF_YJJMXZ"));
    // The number goes through the keyboard, so the field needs the focus first. Unlike the period
    // fields, it is thus entered the way a user would do it.
    ledger->findChild<QLineEdit*>("edZYH000")->setFocus();
    HIS_STEP(c.type(zyh.trimmed()));
    HIS_STEP(c.click(ledger->BtnQuery));
    HIS_STEP(c.until("the ledger", [ledger] { return Cashier::activeModal() || ledger->Result->rowCount() > 0; }));
    // Adds up the received amounts row by row for the comparison with the footer. A sum of zero is
    // a fault too, for the stay was chosen because it has movements.
    Money in;
    for (int r = 0; r < ledger->Result->rowCount(); ++r) in += money(ledger->Result, r, "SRJE00");
    if (in.isZero() || ledger->Result->footerValue(ledger->Result->columnOfField("SRJE00")) != in.toString())
      faults << "ledger " + in.toString();
    HIS_STEP(c.click(ledger->BtnPrint));
    auto ledger_step = printListPreview(c);
    const QString ledgerPdf = co_await ledger_step;
    // The printed ledger must name the stay as well as carry its title. A title alone would also
    // be printed for the wrong patient.
    if (!ledgerPdf.contains(QStringLiteral("住院病人预交金明细账")) || !ledgerPdf.contains(zyh.trimmed()))
      faults << "ledger list " + ledgerPdf.left(120);
    auto ledgerSheet = sheetNames(c, ledger->BtnTSDY, "ledger.xlsx", QStringLiteral("住院病人预交金明细账"));
    co_await ledgerSheet;
    HIS_STEP(c.click(ledger->BtnExit));

    // The payments one by one: each list's footer is the sum of its rows.
    struct Listing {
      const char *action, *form, *title;
    };
    // The three windows differ in their action, form and title and are otherwise handled alike.
    // The form name also serves as the text of the wait and as the name of the saved file.
    for (const Listing& l : {Listing{"Action_BB_YJJSR", "frmZYSF_YJJSRMX_BaoBiao", "住院病人预交金收入统计表"},
                             Listing{"Action_BB_YJJHS", "frmZYSF_YJJHSMX_BaoBiao", "住院病人预交金退出统计表"},
                             Listing{"Action_BB_YJJZF", "frmZYSF_YJJZFMX_BaoBiao", "住院病人预交金作废统计表"}}) {
      HIS_STEP(openDesk(c, l.action, l.form));
      auto* list = static_cast<report_framework::TfrmReportWindow*>(desk(l.form));
      wholePeriod(list);
      HIS_STEP(c.click(list->BtnQuery));
      HIS_STEP(c.until(l.form, [list] { return Cashier::activeModal() || list->Result->rowCount() > 0; }));
      // A message box means that the demo has no payments of this kind, which is allowed here. It
      // is answered and the checks are skipped, but the window is still closed in the ordinary
      // way.
      if (Cashier::activeModal()) {
        HIS_STEP(c.answer("确定"));  // nothing of that kind in the demo
      } else {
        Money rows;
        for (int r = 0; r < list->Result->rowCount(); ++r) rows += money(list->Result, r, "JFJE00");
        // The footer is compared as text with the formatted sum of the rows. This also holds for
        // one row or many, as the footer has no row of its own in the model.
        if (list->Result->footerValue(list->Result->columnOfField("JFJE00")) != rows.toString())
          faults << QString::fromLatin1(l.form) + " " + rows.toString();
        HIS_STEP(c.click(list->BtnPrint));
        auto list_step = printListPreview(c);
        const QString listPdf = co_await list_step;
        if (!listPdf.contains(QString::fromUtf8(l.title))) faults << QString::fromLatin1(l.form) + " list " + listPdf.left(120);
        auto listSheet = sheetNames(c, list->BtnTSDY, QString::fromLatin1(l.form) + ".xlsx", QString::fromUtf8(l.title));
        co_await listSheet;
      }
      HIS_STEP(c.click(list->BtnExit));
    }
    // Today's default period: 孙磊's deposit, paid at its first second, is
    // today's and taken back today; 周芳's, paid at yesterday's last second,
    // only taken back today; her second stay's take-back was cancelled.
    const auto listed = [](const report_framework::TfrmReportWindow* w) {
      QStringList out;
      for (int r = 0; r < w->Result->rowCount(); ++r)
        out << w->Result->editText(r, w->Result->columnOfField("BRXM00")) + " " +
                   Money::parse(w->Result->editText(r, w->Result->columnOfField("JFJE00"))).value_or(Money()).toString();
      return out;
    };
    HIS_STEP(openDesk(c, "Action_BB_YJJHS", "frmZYSF_YJJHSMX_BaoBiao"));
    auto* back = static_cast<report_framework::TfrmReportWindow*>(desk("frmZYSF_YJJHSMX_BaoBiao"));
    HIS_STEP(c.click(back->BtnQuery));
    HIS_STEP(c.until("today's take-backs", [back] { return Cashier::activeModal() || back->Result->rowCount() > 0; }));
    // The comparison takes in both the rows and their order. A third row, such as the cancelled
    // take-back, would make it fail.
    if (listed(back) != QStringList{"孙磊 500.00", "周芳 600.00"}) faults << "taken back today: " + listed(back).join(", ");
    HIS_STEP(c.click(back->BtnExit));
    HIS_STEP(openDesk(c, "Action_BB_YJJSR", "frmZYSF_YJJSRMX_BaoBiao"));
    auto* today = static_cast<report_framework::TfrmReportWindow*>(desk("frmZYSF_YJJSRMX_BaoBiao"));
    HIS_STEP(c.click(today->BtnQuery));
    HIS_STEP(c.until("today's collections", [today] { return Cashier::activeModal() || today->Result->rowCount() > 0; }));
    // Collections of other patients may be listed too, so single entries are looked for here and
    // not the whole list. The payment from yesterday's last second must be absent, which tests the
    // border at midnight.
    if (!listed(today).contains(QStringLiteral("孙磊 500.00")) || !listed(today).contains(QStringLiteral("周芳 300.00")) ||
        listed(today).contains(QStringLiteral("周芳 600.00")))
      faults << "collected today: " + listed(today).join(", ");
    HIS_STEP(c.click(today->BtnExit));

    // The position by way of payment, and the check's one row: the same total.
    Money summaryClosing;
    for (const char* action : {"Action_BB_YYJYEHZB", "Action_BB_YJJYEHDB"}) {
      // Both actions open a form of the same name. The first window is closed at the end of its
      // round, so that the lookup by name finds the second one and not the first.
      HIS_STEP(openDesk(c, action, "frmZYSF_YJJYEHDB_TJ0000"));
      auto* sum = static_cast<report_framework::TfrmReportWindow*>(desk("frmZYSF_YJJYEHDB_TJ0000"));
      wholePeriod(sum);
      HIS_STEP(c.click(sum->BtnQuery));
      HIS_STEP(c.until("the position", [sum] { return Cashier::activeModal() || sum->Result->rowCount() > 0; }));
      const GridModel* m = sum->Result;
      const int last = m->rowCount() - 1;
      Money ways;
      for (int r = 0; r < last; ++r) ways += money(m, r, "BQJC00");
      const Money closing = money(m, last, "BQJC00");
      // The closing must follow from the opening, the increase and the decrease of the same row.
      // The sum over the ways of payment is compared only if there are rows above the last, since
      // the check consists of a single row.
      if (closing != money(m, last, "QQJC00") + money(m, last, "BQZJ00") - money(m, last, "BQJS00") || (last > 0 && ways != closing))
        faults << QString::fromLatin1(action) + " " + closing.toString();
      // The summary stores its closing and the check compares with it. The two windows calculate
      // the position in different shapes, and the money must be the same.
      if (QLatin1String(action) == QLatin1String("Action_BB_YYJYEHZB")) summaryClosing = closing;
      else if (closing != summaryClosing) faults << "check " + closing.toString() + " summary " + summaryClosing.toString();
      HIS_STEP(c.click(sum->BtnPrint));
      auto sum_step = printListPreview(c);
      const QString sumPdf = co_await sum_step;
      // The printed title is compared with the window's own title and not with a fixed text,
      // because the two actions set different titles on the same form.
      if (!sumPdf.contains(sum->windowTitle())) faults << QString::fromLatin1(action) + " list " + sumPdf.left(120);
      HIS_STEP(c.click(sum->BtnExit));
    }

    // Ward by ward: the deposits and the receivables, each total its wards'.
    for (const char* action : {"Action_BB_YJJHZBB", "Action_BB_YSZYFYFQB"}) {
      HIS_STEP(openDesk(c, action, "frmZYSF_BQYJHZ_RBB000"));
      auto* wards = static_cast<report_framework::TfrmReportWindow*>(desk("frmZYSF_BQYJHZ_RBB000"));
      wholePeriod(wards);
      HIS_STEP(c.click(wards->BtnQuery));
      HIS_STEP(c.until("the wards", [wards] { return Cashier::activeModal() || wards->Result->rowCount() > 0; }));
      const GridModel* m = wards->Result;
      const int last = m->rowCount() - 1;
      Money closing;
      for (int r = 0; r < last; ++r) closing += money(m, r, "BQJC00");
      // Having no ward row above the total is a fault, as the sum of nothing would say little.
      // Then the wards must add up to the total, and the total must follow from its own opening,
      // received and taken back amounts.
      if (last < 1 || closing != money(m, last, "BQJC00") ||
          closing != money(m, last, "SQJS00") + money(m, last, "BQSR00") - money(m, last, "BQTC00"))
        faults << QString::fromLatin1(action) + " " + closing.toString();
      HIS_STEP(c.click(wards->BtnPrint));
      auto wards_step = printListPreview(c);
      const QString wardsPdf = co_await wards_step;
      if (!wardsPdf.contains(wards->windowTitle())) faults << QString::fromLatin1(action) + " layout " + wardsPdf.left(120);
      auto wardsSheet = sheetNames(c, wards->BtnTSDY, QString::fromLatin1(action) + ".xlsx", wards->windowTitle());
      co_await wardsSheet;
      HIS_STEP(c.click(wards->BtnExit));
    }
    // The two windows of nothing but their layout.
    HIS_STEP(openDesk(c, "Action_BB_YJJZCBB", "frmZYSF_YJJZC0_RBB000"));
    auto* holding = static_cast<income::TfrmZYSF_YJJZC0_RBB000*>(desk("frmZYSF_YJJZC0_RBB000"));
    // The query is clicked although it has nothing to bring. The point of the check is that the
    // print buttons stay disabled after it.
    HIS_STEP(c.click(holding->BtnQuery));
    if (holding->BtnPrint->isEnabled() || holding->BtnTSDY->isEnabled()) faults << "暂存明细表 prints";
    HIS_STEP(c.click(holding->BtnExit));
    HIS_STEP(openDesk(c, "Action_BB_ZYYJJYEBB", "FrmZYSF_ZYYJJYEBB"));
    // This window is closed directly and not by a button. The settle step afterwards lets the
    // close be worked off before the next window is opened.
    desk("FrmZYSF_ZYYJJYEBB")->close();
    HIS_STEP(c.settle());

    HIS_STEP(openDesk(c, "Action_BB_YJJMXHZ", "frmZYSF_BB_YJJMXHZB"));
    auto* out = static_cast<report_framework::TfrmReportWindow*>(desk("frmZYSF_BB_YJJMXHZB"));
    wholePeriod(out);
    HIS_STEP(c.click(out->BtnQuery));
    // The total is in the first row, so a filled list has at least two. With the limit at 0 the
    // wait could end before there is a stay to add up.
    HIS_STEP(c.until("the discharged", [out] { return Cashier::activeModal() || out->Result->rowCount() > 1; }));
    Money paid, selfPaid;
    // Starts at row 1 to leave out the total. Two columns are summed in the same pass, the
    // deposits and the patients' own share, and each is compared with its field in row 0.
    for (int r = 1; r < out->Result->rowCount(); ++r) {
      paid += money(out->Result, r, "JFJE00");
      selfPaid += money(out->Result, r, "ZFJE00");
    }
    // Only the patients' own share must be different from zero. The deposits are merely compared
    // with the total row, as they may cancel out.
    if (selfPaid.isZero() || money(out->Result, 0, "ZFJE00") != selfPaid || money(out->Result, 0, "JFJE00") != paid)
      faults << "discharged " + paid.toString() + " " + selfPaid.toString();
    HIS_STEP(c.click(out->BtnPrint));
    auto out_step = printListPreview(c);
    const QString outPdf = co_await out_step;
    if (!outPdf.contains(QStringLiteral("出院病人预交金明细账汇总表"))) faults << "discharged list " + outPdf.left(120);
    auto outSheet = sheetNames(c, out->BtnTSDY, "discharged.xlsx", QStringLiteral("出院病人预交金明细账汇总表"));
    co_await outSheet;
    HIS_STEP(c.click(out->BtnExit));
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0) << stopped().toStdString();
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

// The settlement income windows from the menu on the demo as shipped: over
// three and two days ago each item's total in 住院结算收入报表(费别-财务项目)
// is its fee categories' and the arrears', and the payers' bar holds the
// demo's shares; the list, the grid printer's sheet and the layout printed;
// the item's income by department and ward and the cube agree with
// it; the non-cash parts per scheme add up and print.
TEST_P(ReportDesks, TheSettlementIncomeAndTheNonCashItems) {
  QTemporaryDir dir;
  QStringList faults;
  // Takes a column index, unlike the helper of the same name in the neighbouring tests that takes
  // a field name. The columns are partly made from the data here, and the loop goes through them
  // by position.
  const auto money = [](const GridModel* m, int r, int c) { return Money::parse(m->editText(r, c)).value_or(Money()); };
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c, "ADMIN", "Admin@2026"));
    HIS_STEP(openDesk(c, "Action_BB_ZYRSRBB", "frmZYSF_BB_JSSRBB"));
    auto* w = static_cast<report_framework::TfrmReportWindow*>(desk("frmZYSF_BB_JSSRBB"));
    // The settlements of three and two days ago.
    w->edFromDate->setDate(QDate::currentDate().addDays(-3));
    w->edFromTime->setTime(QTime(0, 0, 0));
    w->edToDate->setDate(QDate::currentDate().addDays(-2));
    w->edToTime->setTime(QTime(23, 59, 59));
    HIS_STEP(c.click(w->BtnQuery));
    HIS_STEP(c.until("the items", [w] { return Cashier::activeModal() || w->Result->rowCount() > 0; }));
    const GridModel* m = w->Result;
    // The total, the reductions and the discounts are found by name in advance. The latter two
    // have names like the fee categories but are not part of the total, so they must be left out
    // of the sum.
    const int total = m->columnOfField("XMHJ00"), reductions = m->columnOfField("GHKS99"), discounts = m->columnOfField("GHKS97");
    Money all;
    for (int r = 0; r < m->rowCount(); ++r) {
      Money parts;
      // The fee category columns share the prefix GHKS, and how many there are is not assumed. The
      // prefix test lets the loop pick them out of the other columns.
      for (int col = 0; col < m->columnCount(); ++col)
        if (m->column(col).field.startsWith(QLatin1String("GHKS")) && col != reductions && col != discounts) parts += money(m, r, col);
      // This check runs across a row, item by item. The message names the item by the first
      // column, so a fault can be traced to its line.
      if (parts != money(m, r, total)) faults << m->editText(r, 0) + ": " + parts.toString() + " of " + money(m, r, total).toString();
      // The sum over the items is kept beyond this window. It is the reference for the report by
      // department and for the cube, which cover the same two days.
      all += money(m, r, total);
    }
    if (all.isZero()) faults << "no settled income";
    // The demo's shares: the city-insured stay's account, the rural fund,
    // the district stay's arrears.
    const auto panel = [w](int i) { return w->findChild<QLabel*>(QStringLiteral("SBJe_%1").arg(i))->text(); };
    // Three labels of the payers' bar are compared with the amounts the demo settles. The text
    // must match to the last digit, including the two decimals.
    if (panel(3) != QStringLiteral("30.00") || panel(17) != QStringLiteral("500.00") || panel(1) != QStringLiteral("40.00"))
      faults << "payers " + panel(1) + " " + panel(3) + " " + panel(17);
    HIS_STEP(c.click(w->BtnPrint));
    auto list_step = printListPreview(c);
    const QString list = co_await list_step;
    // The printed list must show a payer's amount as well as the title, because the payers' bar is
    // part of what is printed.
    if (!list.contains(QStringLiteral("住院结算收入报表(费别－财务项目)")) || !list.contains(QStringLiteral("新农合：500.00元")))
      faults << "list " + list.left(200);
    auto sheet_step = exportSheet(c, w->BtnTSDY, dir.filePath("income.xlsx"));
    const QString sheet = co_await sheet_step;
    if (!sheet.contains(QStringLiteral("住院结算收入报表(发票项目)"))) faults << "sheet " + sheet.left(200);
    // The row button prints the same figures on a prepared layout. It comes up in the same kind of
    // preview as the list, so the common helper handles it.
    HIS_STEP(c.click(w->RowButton(QStringLiteral("BtnFr3"))));
    auto layout_step = printListPreview(c);
    const QString layout = co_await layout_step;
    if (!layout.contains(QStringLiteral("床位费")) || !layout.contains(QStringLiteral("自费"))) faults << "layout " + layout.left(200);
    HIS_STEP(c.click(w->BtnExit));

    // The item's income of the same days by department and ward:
    // the total row first, the departments' own rows adding up to it.
    HIS_STEP(openDesk(c, "Action_BB_KSXMTJ_JSBB", "frmZYSF_TDXMTJ_JSBB000"));
    // The same days are set again by hand, since a new window starts with its own period. A
    // different period would make the comparison with the first window meaningless.
    auto* byDepartment = static_cast<report_framework::TfrmReportWindow*>(desk("frmZYSF_TDXMTJ_JSBB000"));
    byDepartment->edFromDate->setDate(QDate::currentDate().addDays(-3));
    byDepartment->edFromTime->setTime(QTime(0, 0, 0));
    byDepartment->edToDate->setDate(QDate::currentDate().addDays(-2));
    byDepartment->edToTime->setTime(QTime(23, 59, 59));
    HIS_STEP(c.click(byDepartment->BtnQuery));
    HIS_STEP(c.until("the departments", [byDepartment] { return Cashier::activeModal() || byDepartment->Result->rowCount() > 1; }));
    const GridModel* d = byDepartment->Result;
    Money departments;
    // Rows marked 1 in GHKS199 are the departments' own; the rest break the income down further
    // and would count it again. Row 0 is the total and is skipped.
    for (int r = 1; r < d->rowCount(); ++r)
      if (d->editText(r, d->columnOfField("GHKS199")) == QLatin1String("1")) departments += money(d, r, d->columnOfField("XMHJ00"));
    // Three things are tested together: the first row is the total, the departments add up to it,
    // and the amount is the one from the settlement report.
    if (d->editText(0, d->columnOfField("BMMC")) != QStringLiteral("合计") || departments != money(d, 0, d->columnOfField("XMHJ00")) ||
        departments != all)
      faults << "item by department " + departments.toString() + " of " + all.toString();
    auto department_step = exportSheet(c, byDepartment->BtnTSDY, dir.filePath("byDepartment.xlsx"));
    const QString departmentSheet = co_await department_step;
    if (!departmentSheet.contains(QStringLiteral("收入分科报表")) || !departmentSheet.contains(QStringLiteral("内科病区")))
      faults << "byDepartment sheet " + departmentSheet.left(200);
    HIS_STEP(c.click(byDepartment->BtnExit));

    // The cube of the same days: its grand total is the statement's.
    HIS_STEP(openDesk(c, "Action_BB_YYJSSR", "frmZYSF_YYJSSRBB"));
    auto* cube = static_cast<report_framework::TfrmReportWindow*>(desk("frmZYSF_YYJSSRBB"));
    cube->edFromDate->setDate(QDate::currentDate().addDays(-3));
    cube->edFromTime->setTime(QTime(0, 0, 0));
    cube->edToDate->setDate(QDate::currentDate().addDays(-2));
    cube->edToTime->setTime(QTime(23, 59, 59));
    HIS_STEP(c.click(cube->BtnQuery));
    HIS_STEP(c.until("the cube", [cube] { return Cashier::activeModal() || cube->Result->rowCount() > 0; }));
    const GridModel* k = cube->Result;
    // The grand total of the cube is in the bottom right corner, in the last row and the last
    // column. The row count is tested first, since there is no such cell in an empty cube.
    if (k->rowCount() == 0 || money(k, k->rowCount() - 1, k->columnCount() - 1) != all)
      faults << "cube " + (k->rowCount() ? money(k, k->rowCount() - 1, k->columnCount() - 1).toString() : QString());
    HIS_STEP(c.click(cube->BtnPrint));
    // The cube is printed through a window of its own that belongs to the main window and is not
    // modal. It is found by its type among the main window's children.
    HIS_STEP(c.until("the cube's print", [] {
      for (QWidget* t : frmMain->findChildren<report_framework::TfrmZYSF_DecisionPrint*>())
        if (t->isVisible()) return true;
      return false;
    }));
    // The print window is checked and closed in one loop. It has to be gone before the exit button
    // of the cube is used.
    for (auto* t : frmMain->findChildren<report_framework::TfrmZYSF_DecisionPrint*>()) {
      if (t->Book().text(1, 1) != QStringLiteral("医院结算收入报表")) faults << "cube print " + t->Book().text(1, 1);
      t->close();
    }
    HIS_STEP(c.click(cube->BtnExit));

    HIS_STEP(openDesk(c, "Action_ZY_FXJXMBB", "FrmZYSF_FXJXMBB"));
    auto* nonCash = static_cast<report_framework::TfrmReportWindow*>(desk("FrmZYSF_FXJXMBB"));
    wholePeriod(nonCash);
    HIS_STEP(c.click(nonCash->BtnQuery));
    HIS_STEP(c.until("the schemes", [nonCash] { return Cashier::activeModal() || nonCash->Result->rowCount() > 0; }));
    const GridModel* n = nonCash->Result;
    for (int r = 0; r < n->rowCount(); ++r) {
      Money parts;
      // Seven fields make up the total that is not paid in cash. They are listed by name because
      // other columns of the row do not belong to the sum.
      for (const char* f : {"GRZHZF", "TCJJZF", "SBGRZH", "SBTCJJ", "GWYBZ0", "YBYL18", "YBYL05"})
        parts += money(n, r, n->columnOfField(QString::fromLatin1(f)));
      if (parts != money(n, r, n->columnOfField("HJJE00"))) faults << "scheme " + n->editText(r, 0);
    }
    // In this window the ordinary print button opens the grid printer. The sheet helper is
    // therefore given BtnPrint and not the special print button.
    auto cash_step = exportSheet(c, nonCash->BtnPrint, dir.filePath("noncash.xlsx"));
    const QString cashSheet = co_await cash_step;
    if (!cashSheet.contains(QStringLiteral("非现金项目报表")) || !cashSheet.contains(QStringLiteral("新农合")))
      faults << "non-cash sheet " + cashSheet.left(200);
    HIS_STEP(c.click(nonCash->BtnExit));
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0) << stopped().toStdString();
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

// The department settlement income's three windows from the menu on the
// demo as shipped, over three and two days ago: each total row is its
// rows' sum; the department window's and the special form's grid printer
// sheets saved and read back, the ward window's list printed.
TEST_P(ReportDesks, TheDepartmentSettlementIncomeWindows) {
  // The sheets of the department window and the special form are saved here. The ward window has
  // its list printed instead.
  QTemporaryDir dir;
  QStringList faults;
  const auto money = [](const GridModel* m, int r, int c) { return Money::parse(m->editText(r, c)).value_or(Money()); };
  // Opens a window, queries two fixed days, checks its total row and hands the window back for
  // printing. Action and form are plain pointers, which is enough because the callers pass string
  // literals that outlive the wait.
  const auto run = [&](Cashier& c, const char* action, const char* form) -> Step<report_framework::TfrmReportWindow*> {
    HIS_STEP(openDesk(c, action, form));
    auto* w = static_cast<report_framework::TfrmReportWindow*>(desk(form));
    w->edFromDate->setDate(QDate::currentDate().addDays(-3));
    w->edFromTime->setTime(QTime(0, 0, 0));
    w->edToDate->setDate(QDate::currentDate().addDays(-2));
    w->edToTime->setTime(QTime(23, 59, 59));
    HIS_STEP(c.click(w->BtnQuery));
    // Two rows are the least that makes sense, one department and the total. The form's name
    // doubles as the description of the wait.
    HIS_STEP(c.until(form, [w] { return Cashier::activeModal() || w->Result->rowCount() > 1; }));
    const GridModel* m = w->Result;
    const int total = m->columnOfField("XMHJ00");
    Money rows;
    for (int r = 0; r + 1 < m->rowCount(); ++r) rows += money(m, r, total);
    // The caption of the last row is checked before its amount counts as the total. Too few rows
    // are tested first, so that an empty list becomes a fault and not a read from a missing row.
    if (m->rowCount() < 2 || m->editText(m->rowCount() - 1, m->columnOfField("BMMC00")) != QStringLiteral("合计") ||
        rows != money(m, m->rowCount() - 1, total))
      faults << QString::fromLatin1(form) + " " + rows.toString();
    co_return w;
  };
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c, "ADMIN", "Admin@2026"));
    // The step is stored and awaited separately, as elsewhere in the tests. The check of the
    // totals has been made by the time the window comes back, so what follows concerns the
    // printouts.
    auto department_step = run(c, "Action_BB_KSHSXMSR", "FrmZYSF_KSHSXMSR");
    auto* department = co_await department_step;
    // The department window prints on the grid printer from its ordinary print button, and the
    // special form from its special one. The button handed over differs for that reason.
    auto department_sheet = exportSheet(c, department->BtnPrint, dir.filePath("department.xlsx"));
    const QString sheet = co_await department_sheet;
    if (!sheet.contains(QStringLiteral("住院科室核算项目结算收入报表(发票项目)"))) faults << "department sheet " + sheet.left(200);
    HIS_STEP(c.click(department->BtnExit));
    auto special_step = run(c, "Action_BB_KSHSXMSR_TS", "FrmZYSF_KSHSXMSR_TS");
    auto* special = co_await special_step;
    auto special_sheet = exportSheet(c, special->BtnTSDY, dir.filePath("special.xlsx"));
    const QString specialText = co_await special_sheet;
    if (!specialText.contains(QStringLiteral("内科病区"))) faults << "special sheet " + specialText.left(200);
    HIS_STEP(c.click(special->BtnExit));
    auto ward_step = run(c, "Action_BB_BQKSHSXMSR_TS", "frmZYSF_BQKSHSXMSR_TS");
    auto* ward = co_await ward_step;
    // The ward window is the one of the three that previews a list, so the list helper is used and
    // nothing is saved.
    HIS_STEP(c.click(ward->BtnPrint));
    auto list_step = printListPreview(c);
    const QString list = co_await list_step;
    if (!list.contains(QStringLiteral("住院病区科室结算收入报表"))) faults << "ward list " + list.left(200);
    HIS_STEP(c.click(ward->BtnExit));
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0) << stopped().toStdString();
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

// 住院收费减免统计报表 from the menu on the demo as shipped, over every day:
// 卢敏's material reduction by item, 5.00 approved by 马主任; the footer its
// rows' sum; the list printed, the grid printer's sheet read back.
TEST_P(ReportDesks, TheReductionsStatisticsFromTheMenu) {
  // Receives the grid printer's sheet, which is read back before the window is closed.
  QTemporaryDir dir;
  QStringList faults;
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c, "ADMIN", "Admin@2026"));
    HIS_STEP(openDesk(c, "Action_BB_BRFYJMTJB", "frmZYSF_FYJM00_RBB000"));
    auto* w = static_cast<report_framework::TfrmReportWindow*>(desk("frmZYSF_FYJM00_RBB000"));
    wholePeriod(w);
    HIS_STEP(c.click(w->BtnQuery));
    HIS_STEP(c.until("the reductions", [w] { return Cashier::activeModal() || w->Result->rowCount() > 0; }));
    const GridModel* m = w->Result;
    Money rows;
    // Becomes true as soon as one row has both the expected patient and the expected approver. The
    // two are tested on the same row, so a match spread over two rows does not count.
    bool material = false;
    for (int r = 0; r < m->rowCount(); ++r) {
      rows += Money::parse(m->editText(r, m->columnOfField("JMJE00"))).value_or(Money());
      material = material || (m->editText(r, m->columnOfField("XM0000")) == QStringLiteral("卢敏") &&
                              m->editText(r, m->columnOfField("JMSHR0")) == QStringLiteral("马主任"));
    }
    // The footer is parsed before it is compared, so its format is of no concern here. The
    // expected row must be present too, since an empty list would also have equal sums.
    if (!material || Money::parse(m->footerValue(m->columnOfField("JMJE00"))).value_or(Money()) != rows)
      faults << "reductions " + rows.toString();
    HIS_STEP(c.click(w->BtnPrint));
    auto list_step = printListPreview(c);
    const QString list = co_await list_step;
    if (!list.contains(QStringLiteral("住院收费减免统计报表"))) faults << "list " + list.left(200);
    auto sheet_step = exportSheet(c, w->BtnTSDY, dir.filePath("reductions.xlsx"));
    const QString sheet = co_await sheet_step;
    // The sheet is checked for the item's text and not for its title, which shows that the rows
    // were carried over.
    if (!sheet.contains(QStringLiteral("卫生材料费减免"))) faults << "sheet " + sheet.left(200);
    HIS_STEP(c.click(w->BtnExit));
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0) << stopped().toStdString();
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

// 农合结算分区统计报表 and 住院单病种结算报表 by name from their menu items on
// the demo as shipped, over every day: 孙农's rural settlement in the
// hospital's block and in 外科病区's; 严单's two settlements under one quota
// one row; each printed on the grid printer and read back.
TEST_P(ReportDesks, TheRuralAndSingleDiseaseSettlements) {
  // The sheets of both reports are saved under this directory.
  QTemporaryDir dir;
  QStringList faults;
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c, "ADMIN", "Admin@2026"));
    HIS_STEP(openDesk(c, "Action_ZY_XNHJSTJ", "frmZYSF_XNHJSTJ"));
    auto* rural = static_cast<report_framework::TfrmReportWindow*>(desk("frmZYSF_XNHJSTJ"));
    wholePeriod(rural);
    HIS_STEP(c.click(rural->BtnQuery));
    HIS_STEP(c.until("the rural blocks", [rural] { return Cashier::activeModal() || rural->Result->rowCount() > 0; }));
    // The columns of this report depend on the wards that had settlements. Their captions are
    // gathered in order to look for the block of one ward.
    QStringList captions;
    for (int col = 0; col < rural->Result->columnCount(); ++col) captions << rural->Result->column(col).caption;
    // A bar inside a caption separates the levels of the heading, here the ward and the column
    // under it. The full path must match, which proves that the column belongs to that ward's
    // block.
    if (!captions.contains(QStringLiteral("外科病区|总费用")) || rural->Result->editText(0, 0) != QStringLiteral("新农合"))
      faults << "rural " + captions.join(',');
    auto rural_sheet = exportSheet(c, rural->BtnTSDY, dir.filePath("rural.xlsx"));
    const QString ruralText = co_await rural_sheet;
    if (!ruralText.contains(QStringLiteral("农合结算分区统计报表"))) faults << "rural sheet " + ruralText.left(200);
    HIS_STEP(c.click(rural->BtnExit));

    HIS_STEP(openDesk(c, "Action_ZY_DBZJSBB", "FrmZYSF_DBZJSBB"));
    auto* disease = static_cast<report_framework::TfrmReportWindow*>(desk("FrmZYSF_DBZJSBB"));
    wholePeriod(disease);
    HIS_STEP(c.click(disease->BtnQuery));
    HIS_STEP(c.until("the single diseases", [disease] { return Cashier::activeModal() || disease->Result->rowCount() > 0; }));
    const GridModel* m = disease->Result;
    // Counts the rows of one patient who was settled twice under the same quota. The report is
    // expected to merge the two settlements, so the count must end at 1.
    int yan = 0;
    for (int r = 0; r < m->rowCount(); ++r)
      if (m->editText(r, m->columnOfField("XM0000")) == QStringLiteral("严单")) {
        ++yan;
        // 86000 cents are 860.00, the sum of both settlements. A row with just one of them would
        // fail here even though the number of rows was right.
        if (Money::parse(m->editText(r, m->columnOfField("HJJE00"))).value_or(Money()) != Money::fromCents(86000))
          faults << "严单 " + m->editText(r, m->columnOfField("HJJE00"));
      }
    if (yan != 1) faults << "严单's rows " + QString::number(yan);
    auto disease_sheet = exportSheet(c, disease->BtnTSDY, dir.filePath("disease.xlsx"));
    const QString diseaseText = co_await disease_sheet;
    if (!diseaseText.contains(QStringLiteral("住院单病种结算报表"))) faults << "disease sheet " + diseaseText.left(200);
    HIS_STEP(c.click(disease->BtnExit));
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0) << stopped().toStdString();
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

// The receivable charges from the menu on the demo as shipped, over every
// day: the summary's closing is its opening, increase and decrease, and the
// stays' closings add up to it; the check has the finance office's lines;
// the list printed, the detail's sheet read back.
TEST_P(ReportDesks, TheReceivablesFromTheMenu) {
  // Holds the sheet of the detail window; the summary is printed to a PDF.
  QTemporaryDir dir;
  QStringList faults;
  const auto money = [](const GridModel* m, int r, const char* field) {
    return Money::parse(m->editText(r, m->columnOfField(QString::fromLatin1(field)))).value_or(Money());
  };
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c, "ADMIN", "Admin@2026"));
    HIS_STEP(openDesk(c, "Action_BB_YSZYFYHZB", "frmZYSF_YSZYBRFY_RBB000"));
    // The same form serves for the summary and for the check that follows. It is closed in
    // between, so that the lookup by name cannot return the old window.
    auto* summary = static_cast<report_framework::TfrmReportWindow*>(desk("frmZYSF_YSZYBRFY_RBB000"));
    wholePeriod(summary);
    HIS_STEP(c.click(summary->BtnQuery));
    HIS_STEP(c.until("the balance", [summary] { return Cashier::activeModal() || summary->Result->rowCount() > 0; }));
    const GridModel* m = summary->Result;
    // The closing of the single row is kept as the reference for the list of stays below. It must
    // not be zero, or the later comparison would prove little.
    const Money closing = money(m, 0, "BQJC00");
    // The balance has to follow from its own row: opening plus increase minus decrease. The three
    // fields are read from the same row 0 as the closing.
    if (closing.isZero() || closing != money(m, 0, "QQJC00") + money(m, 0, "BQZJ00") - money(m, 0, "BQJS00"))
      faults << "summary " + closing.toString();
    HIS_STEP(c.click(summary->BtnPrint));
    auto list_step = printListPreview(c);
    const QString list = co_await list_step;
    if (!list.contains(QStringLiteral("应收住院病人费用汇总报表"))) faults << "summary list " + list.left(200);
    HIS_STEP(c.click(summary->BtnExit));

    HIS_STEP(openDesk(c, "Action_BB_YSZYFYHDB", "frmZYSF_YSZYBRFY_RBB000"));
    auto* check = static_cast<report_framework::TfrmReportWindow*>(desk("frmZYSF_YSZYBRFY_RBB000"));
    wholePeriod(check);
    HIS_STEP(c.click(check->BtnQuery));
    HIS_STEP(c.until("the check", [check] { return Cashier::activeModal() || check->Result->rowCount() > 0; }));
    // The title shows which mode the form was opened in. The four rows are the fixed lines of the
    // check, so this number does not depend on the demo's data.
    if (check->windowTitle() != QStringLiteral("应收住院病人费用核对报表") || check->Result->rowCount() != 4)
      faults << "check " + check->windowTitle();
    HIS_STEP(c.click(check->BtnExit));

    HIS_STEP(openDesk(c, "Action_BB_YSZYFYMXB", "frmZYSF_YSZYBRFYMX_RBB000"));
    auto* detail = static_cast<report_framework::TfrmReportWindow*>(desk("frmZYSF_YSZYBRFYMX_RBB000"));
    wholePeriod(detail);
    HIS_STEP(c.click(detail->BtnQuery));
    HIS_STEP(c.until("the stays", [detail] { return Cashier::activeModal() || detail->Result->rowCount() > 0; }));
    // Adds the closings of the single stays, which must reach the closing of the summary window.
    // The period is the same wide one in both.
    Money stays;
    for (int r = 0; r < detail->Result->rowCount(); ++r) stays += money(detail->Result, r, "BQJC00");
    if (stays != closing) faults << "stays " + stays.toString() + " of " + closing.toString();
    auto sheet_step = exportSheet(c, detail->BtnTSDY, dir.filePath("receivables.xlsx"));
    const QString sheet = co_await sheet_step;
    if (!sheet.contains(QStringLiteral("应收住院病人费用明细报表"))) faults << "detail sheet " + sheet.left(200);
    HIS_STEP(c.click(detail->BtnExit));
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0) << stopped().toStdString();
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

// What discharged patients owe, from the menu on the demo as shipped, over
// every day: 郑区's 40.00 and 陆欠's 476.00, 陆欠 settled by an operator of
// no employee row yet in the rows; the total row their sum, the by-item and
// the by-ward totals the same; the list printed, the sheet read back, the
// split prints to the test's sink.
TEST_P(ReportDesks, TheDischargeArrearsFromTheMenu) {
  // Takes the exported sheet of the first window. The other two windows print through the split
  // sink and leave no file.
  QTemporaryDir dir;
  QStringList faults;
  std::vector<printing::Workbook> sheets;
  // Split prints are caught here and not sent to a printer. The sink fills a local vector, so it
  // has to be removed before the test ends.
  report_framework::SetSplitPrintSink([&](const printing::Workbook& b) {
    sheets.push_back(b);
    return QString();
  });
  const auto money = [](const GridModel* m, int r, const char* field) {
    return Money::parse(m->editText(r, m->columnOfField(QString::fromLatin1(field)))).value_or(Money());
  };
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c, "ADMIN", "Admin@2026"));
    HIS_STEP(openDesk(c, "Action_BB_CYQFBRBB", "FrmZYSF_BB_CYQFBRBB"));
    auto* list = static_cast<report_framework::TfrmReportWindow*>(desk("FrmZYSF_BB_CYQFBRBB"));
    wholePeriod(list);
    HIS_STEP(c.click(list->BtnQuery));
    HIS_STEP(c.until("the patients owing", [list] { return Cashier::activeModal() || list->Result->rowCount() > 1; }));
    const GridModel* m = list->Result;
    Money rows;
    bool night = false, zheng = false;
    // The last row is the total and is left out of the sum. The same pass looks for the two
    // patients whose arrears are known.
    for (int r = 0; r + 1 < m->rowCount(); ++r) {
      rows += money(m, r, "QFJE00");
      const QString name = m->editText(r, m->columnOfField("XM0000"));
      // The amounts are given in cents, so 47600 stands for 476.00 and 4000 in the next line for
      // 40.00. Name and amount must meet in the same row.
      night = night || (name == QStringLiteral("陆欠") && money(m, r, "QFJE00") == Money::fromCents(47600));
      zheng = zheng || (name == QStringLiteral("郑区") && money(m, r, "QFJE00") == Money::fromCents(4000));
    }
    // The total of this first list is the yardstick for the reports by item and by ward. All three
    // use the same wide period.
    const Money total = money(m, m->rowCount() - 1, "QFJE00");
    if (!night || !zheng || rows != total) faults << "list " + rows.toString() + " of " + total.toString();
    HIS_STEP(c.click(list->BtnPrint));
    auto list_step = printListPreview(c);
    const QString listText = co_await list_step;
    if (!listText.contains(QStringLiteral("出院欠费病人报表"))) faults << "list print " + listText.left(200);
    auto sheet_step = exportSheet(c, list->BtnTSDY, dir.filePath("arrears.xlsx"));
    const QString sheet = co_await sheet_step;
    if (!sheet.contains(QStringLiteral("陆欠"))) faults << "list sheet " + sheet.left(200);
    HIS_STEP(c.click(list->BtnExit));

    HIS_STEP(openDesk(c, "Action_BB_CYBRQFXM", "FrmZYSF_BB_CYBRQFXM"));
    auto* items = static_cast<report_framework::TfrmReportWindow*>(desk("FrmZYSF_BB_CYBRQFXM"));
    wholePeriod(items);
    HIS_STEP(c.click(items->BtnQuery));
    HIS_STEP(c.until("the arrears by item", [items] { return Cashier::activeModal() || items->Result->rowCount() > 1; }));
    const GridModel* im = items->Result;
    const Money byItem = money(im, im->rowCount() - 1, "XMHJ00");
    Money bed;
    // One item column is added up by itself in addition to the grand total. This catches a report
    // whose total is right while its columns are not.
    for (int r = 0; r + 1 < im->rowCount(); ++r) bed += money(im, r, "SFXM01");
    if (byItem != total || bed != money(im, im->rowCount() - 1, "SFXM01")) faults << "by item " + byItem.toString();
    HIS_STEP(c.click(items->BtnPrint));
    // The print leaves at least one workbook, and its title must end in the report's name. The
    // beginning is not compared, as it can carry the hospital's name.
    if (sheets.empty() || !sheets.back().text(1, 1).endsWith(QStringLiteral("出院病人欠费明细报表")))
      faults << "by item split";
    HIS_STEP(c.click(items->BtnExit));

    HIS_STEP(openDesk(c, "Action_BB_CYBRQFBQ", "FrmZYSF_BB_CYBRQFBQ"));
    auto* wards = static_cast<report_framework::TfrmReportWindow*>(desk("FrmZYSF_BB_CYBRQFBQ"));
    wholePeriod(wards);
    HIS_STEP(c.click(wards->BtnQuery));
    // This report fills a workbook and not the grid model, so the wait looks at the book's number
    // of rows. More than two rows means that something stands below the headings.
    HIS_STEP(c.until("the arrears by ward", [wards] { return Cashier::activeModal() || wards->F1Book1.maxRow > 2; }));
    const printing::Workbook& book = wards->F1Book1;
    Money byWard;
    // The totals are in the last row but one, with the whole in column 2 and one ward per column
    // from 3 on. The wards must add up to the whole, and the whole must equal the total of the
    // list.
    for (int col = 3; col <= book.maxCol; ++col) byWard += Money::parse(book.text(book.maxRow - 1, col)).value_or(Money());
    if (byWard != total || Money::parse(book.text(book.maxRow - 1, 2)).value_or(Money()) != total)
      faults << "by ward " + byWard.toString();
    // The vector already holds the split print of the window before. Comparing with the size noted
    // here shows that this click added exactly one workbook.
    const size_t before = sheets.size();
    HIS_STEP(c.click(wards->BtnPrint));
    if (sheets.size() != before + 1 || !sheets.back().text(1, 1).endsWith(QStringLiteral("出院病人欠费报表（按病区）")))
      faults << "by ward print";
    HIS_STEP(c.click(wards->BtnExit));
    HIS_STEP(exitProgram(c));
  });
  // The sink is cleared as soon as the run is over, because the lambda refers to the vector of
  // this test.
  report_framework::SetSplitPrintSink({});
  EXPECT_EQ(code, 0) << stopped().toStdString();
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

// 万元以上医疗设备收入汇总报表 by name from its menu item on the demo as
// shipped, over every day: 陆欠's head CT and abdominal ultrasound by the
// function room, the total its departments' subtotals; the grid printer's
// sheet read back; the mapping dialog from its button: an item mapped with
// ">" and taken back with a double click, the chargeable items of a search
// mapped with ">>" and all of them taken back with "<<", the
// diagnosis-and-treatment items kept.
TEST_P(ReportDesks, TheEquipmentIncomeAndItsMapping) {
  // The report's sheet is saved here. The mapping dialog that follows writes no file.
  QTemporaryDir dir;
  QStringList faults;
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c, "ADMIN", "Admin@2026"));
    HIS_STEP(openDesk(c, "act_ZY_SBSHHZBB", "FrmZYSF_BB_YLSBHZTJ"));
    auto* w = static_cast<report_framework::TfrmReportWindow*>(desk("FrmZYSF_BB_YLSBHZTJ"));
    wholePeriod(w);
    HIS_STEP(c.click(w->BtnQuery));
    HIS_STEP(c.until("the equipment income", [w] { return Cashier::activeModal() || w->Result->rowCount() > 0; }));
    const GridModel* m = w->Result;
    // Subtotals and total are rows of the same list, told apart by their captions. The
    // departments' subtotals must add up to the total; the item rows are not added.
    Money subtotals, total;
    bool ct = false;
    for (int r = 0; r < m->rowCount(); ++r) {
      const QString item = m->editText(r, m->columnOfField("XMMC00"));
      const Money amount = Money::parse(m->editText(r, m->columnOfField("XMHJ00"))).value_or(Money());
      if (item == QStringLiteral("小计")) subtotals += amount;
      if (item == QStringLiteral("合计")) total = amount;
      // The examination must be listed with at least 200.00. A lower limit is used because other
      // charges of the same item may fall into the wide period.
      ct = ct || (item == QStringLiteral("CT平扫(头颅)") && amount >= Money::fromCents(20000));
    }
    if (!ct || total.isZero() || total != subtotals) faults << "equipment " + total.toString() + " of " + subtotals.toString();
    auto sheet_step = exportSheet(c, w->BtnPrint, dir.filePath("equipment.xlsx"));
    const QString sheet = co_await sheet_step;
    if (!sheet.contains(QStringLiteral("万元以上医疗设备收入情况汇总报表(住院)"))) faults << "sheet " + sheet.left(200);

    HIS_STEP(c.click(w->findChild<QPushButton*>(QStringLiteral("BitBtn1"))));
    auto dialog_step = c.modal<income::TFrmZYSF_YLSBXMWH>("the equipment items' mapping");
    auto* d = co_await dialog_step;
    // The number of mapped items at the start is the reference for all that follows. Each pair of
    // steps maps something and takes it back, so the number must return to this value.
    const int mapped = d->Mapped->rowCount();
    // A double click on the left list maps the first item. The count must grow by exactly one,
    // which also excludes a double click that works twice.
    HIS_STEP(c.doubleClick(d->DBGridEh1, 0, 1));
    if (d->Mapped->rowCount() != mapped + 1) faults << "mapped by a double click";
    // The last row of the mapped list is double-clicked to take an item back. The row is worked
    // out from the current count, since the list has just grown.
    HIS_STEP(c.doubleClick(d->DBGridEh2, d->Mapped->rowCount() - 1, 1));
    if (d->Mapped->rowCount() != mapped) faults << "taken back by a double click";
    // The buttons work on the current row, so a row is chosen before each of them. One item goes
    // over and one comes back, and the count is checked once, after both.
    d->DBGridEh1->setCurrentIndex(d->Unmapped->index(0, 0));
    HIS_STEP(c.click(d->BTXZDG));
    d->DBGridEh2->setCurrentIndex(d->Mapped->index(0, 0));
    HIS_STEP(c.click(d->BTFXZDG));
    if (d->Mapped->rowCount() != mapped) faults << "> and <";
    // The other item type has a mapping of its own. From here on the counts belong to that type,
    // and the first type is looked at again at the end.
    d->CBXMLX->setCurrentIndex(1);
    d->CXMC->setText(QStringLiteral("XT"));
    // The number found is taken after the search text has narrowed the left list, and the number
    // mapped before the transfer. Their sum is what the mapped list must hold afterwards.
    const int found = d->Unmapped->rowCount();
    const int chargeable = d->Mapped->rowCount();
    HIS_STEP(c.click(d->BTXZSY));
    // A search that finds nothing would make the comparison true without any transfer, so it
    // counts as a fault of its own.
    if (found == 0 || d->Mapped->rowCount() != chargeable + found) faults << ">> " + QString::number(found);
    HIS_STEP(c.click(d->BTFXZSY));
    if (d->Mapped->rowCount() != 0) faults << "<<";
    d->CBXMLX->setCurrentIndex(0);
    // Going back to the first type must show the number from the beginning. It proves that taking
    // everything back was limited to the type that was chosen at the time.
    if (d->Mapped->rowCount() != mapped) faults << "the treatment items kept";
    HIS_STEP(c.click(d->Button2));
    HIS_STEP(c.click(w->BtnExit));
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0) << stopped().toStdString();
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

// The cashiers' takings from the menu on the demo as shipped, over every day:
// by way of payment each row's total its ways, printed on its layout to
// PDF; by invoice item the total row the sum of the cashiers', the grid
// printer's sheet read back.
TEST_P(ReportDesks, TheCashiersTakingsFromTheMenu) {
  // Used by the report by invoice item, whose sheet is exported. The report by way of payment is
  // printed on its layout.
  QTemporaryDir dir;
  QStringList faults;
  const auto money = [](const GridModel* m, int r, const char* field) {
    return Money::parse(m->editText(r, m->columnOfField(QString::fromLatin1(field)))).value_or(Money());
  };
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c, "ADMIN", "Admin@2026"));
    HIS_STEP(openDesk(c, "Action_BB_SFRBB", "frmMZSF_SFYSF0_BB"));
    auto* ways = static_cast<report_framework::TfrmReportWindow*>(desk("frmMZSF_SFYSF0_BB"));
    wholePeriod(ways);
    HIS_STEP(c.click(ways->BtnQuery));
    HIS_STEP(c.until("the takings by way", [ways] { return Cashier::activeModal() || ways->Result->rowCount() > 0; }));
    const GridModel* m = ways->Result;
    // Becomes true if the known cashier has a cash amount other than zero. It guards against a
    // list in which each row adds up just because it is empty.
    bool wang = false;
    for (int r = 0; r < m->rowCount(); ++r) {
      Money parts;
      // The six ways of payment are added across the row and compared with the row's total. The
      // columns are named one by one because the total has a different kind of name.
      for (const char* f : {"GHKS01", "GHKS02", "GHKS03", "GHKS04", "GHKS05", "GHKS06"}) parts += money(m, r, f);
      if (parts != money(m, r, "XMHJ00")) faults << "row " + m->editText(r, 0);
      wang = wang || (m->editText(r, m->columnOfField("GHRQ00")) == QStringLiteral("王收费") && !money(m, r, "GHKS01").isZero());
    }
    if (!wang) faults << "王收费's cash";
    HIS_STEP(c.click(ways->BtnPrint));
    auto layout_step = printListPreview(c);
    const QString layout = co_await layout_step;
    // The layout must show the heading of a payment way besides its title. A page with the title
    // alone would mean that the table is missing.
    if (!layout.contains(QStringLiteral("收费员分支付方式统计表")) || !layout.contains(QStringLiteral("商保基金")))
      faults << "layout " + layout.left(200);
    HIS_STEP(c.click(ways->BtnExit));

    HIS_STEP(openDesk(c, "Action_BB_SFYMXBB", "frmMZSF_SFYMX0_BB"));
    auto* items = static_cast<report_framework::TfrmReportWindow*>(desk("frmMZSF_SFYMX0_BB"));
    wholePeriod(items);
    HIS_STEP(c.click(items->BtnQuery));
    HIS_STEP(c.until("the takings by item", [items] { return Cashier::activeModal() || items->Result->rowCount() > 1; }));
    const GridModel* im = items->Result;
    Money cashiers;
    // The total is in row 0 of this report, so the cashiers start at row 1. The wait above asked
    // for more than one row for the same reason.
    for (int r = 1; r < im->rowCount(); ++r) cashiers += money(im, r, "XMHJ00");
    // The caption of the total row has a space on both sides, and the comparison includes them.
    // The sum must also be different from zero.
    if (im->editText(0, im->columnOfField("ZWXM00")) != QStringLiteral(" 合计 ") || cashiers != money(im, 0, "XMHJ00") ||
        cashiers.isZero())
      faults << "by item " + cashiers.toString();
    auto sheet_step = exportSheet(c, items->BtnTSDY, dir.filePath("takings.xlsx"));
    const QString sheet = co_await sheet_step;
    if (!sheet.contains(QStringLiteral("收费员分会计科目统计表"))) faults << "sheet " + sheet.left(200);
    HIS_STEP(c.click(items->BtnExit));
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0) << stopped().toStdString();
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

// The cash journal and the charge lines from the menu on the demo as
// shipped, over every day: every cashier's cash, the footer's sum its rows';
// the charge lines' footer likewise; both printed, the grid printer's sheets
// read back.
TEST_P(ReportDesks, TheCashJournalAndTheChargeLinesFromTheMenu) {
  // Two windows save a sheet here, the journal and the charge lines.
  QTemporaryDir dir;
  QStringList faults;
  // Adds one column over all rows of a model. It suits lists whose total is in the footer and not
  // in a row; with a total row the sum would come out double.
  const auto sumOf = [](const GridModel* m, const char* field) {
    Money rows;
    for (int r = 0; r < m->rowCount(); ++r) rows += Money::parse(m->editText(r, m->columnOfField(QString::fromLatin1(field)))).value_or(Money());
    return rows;
  };
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c, "ADMIN", "Admin@2026"));
    HIS_STEP(openDesk(c, "Action_BB_SFYXJRJZ", "frmMZSF_SFYXJRJZ"));
    auto* journal = static_cast<report_framework::TfrmReportWindow*>(desk("frmMZSF_SFYXJRJZ"));
    wholePeriod(journal);
    // The field starts with a cashier filled in, and emptying it asks for everyone. It is set
    // after the period and before the query.
    journal->findChild<QComboBox*>(QStringLiteral("edSFYXM0"))->setEditText(QString());
    HIS_STEP(c.click(journal->BtnQuery));
    HIS_STEP(c.until("the cash journal", [journal] { return Cashier::activeModal() || journal->Result->rowCount() > 0; }));
    const GridModel* m = journal->Result;
    const Money cash = sumOf(m, "JFJE00");
    // A sum of zero is refused first. Then the footer is parsed and compared as an amount, so its
    // format does not matter.
    if (cash.isZero() || Money::parse(m->footerValue(m->columnOfField("JFJE00"))).value_or(Money()) != cash)
      faults << "journal " + cash.toString();
    HIS_STEP(c.click(journal->BtnPrint));
    auto list_step = printListPreview(c);
    const QString list = co_await list_step;
    // The printed journal is recognised by its closing line with the total paid in. This line
    // comes after the rows, so the print must have reached the end.
    if (!list.contains(QStringLiteral("交款合计:"))) faults << "journal list " + list.left(200);
    auto sheet_step = exportSheet(c, journal->BtnTSDY, dir.filePath("journal.xlsx"));
    const QString sheet = co_await sheet_step;
    if (!sheet.contains(QStringLiteral("收费员现金日记账"))) faults << "journal sheet " + sheet.left(200);
    HIS_STEP(c.click(journal->BtnExit));

    HIS_STEP(openDesk(c, "Action_BB_SFYTJ", "frmZYSF_SFYMX0_LLXMTJ"));
    auto* lines = static_cast<report_framework::TfrmReportWindow*>(desk("frmZYSF_SFYMX0_LLXMTJ"));
    wholePeriod(lines);
    HIS_STEP(c.click(lines->BtnQuery));
    HIS_STEP(c.until("the charge lines", [lines] { return Cashier::activeModal() || lines->Result->rowCount() > 0; }));
    const Money charged = sumOf(lines->Result, "HJJE00");
    // The charge lines are checked like the journal, with another amount field. Their footer
    // covers the same wide period.
    if (charged.isZero() ||
        Money::parse(lines->Result->footerValue(lines->Result->columnOfField("HJJE00"))).value_or(Money()) != charged)
      faults << "charge lines " + charged.toString();
    auto lines_step = exportSheet(c, lines->BtnTSDY, dir.filePath("lines.xlsx"));
    const QString linesSheet = co_await lines_step;
    if (!linesSheet.contains(QStringLiteral("分收费项目统计表"))) faults << "lines sheet " + linesSheet.left(200);
    HIS_STEP(c.click(lines->BtnExit));
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0) << stopped().toStdString();
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

// The deposit receipts from the menu on the demo as shipped, over every day:
// the collections' status line the sum of the listed rows, printed; the
// receipts taken back in their own mode; the summary's two rows, its total
// the rows' and its grid printer's sheet read back.
TEST_P(ReportDesks, TheDepositReceiptsFromTheMenu) {
  // Only the summary at the end is saved as a sheet.
  QTemporaryDir dir;
  QStringList faults;
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c, "ADMIN", "Admin@2026"));
    HIS_STEP(openDesk(c, "Action_BB_SFYZYYJJSR", "frmMZSF_MZYJJSK_BB"));
    // The two receipt actions open the same form in different modes. The window title is what
    // tells them apart, so it is checked in both parts.
    auto* list = static_cast<report_framework::TfrmReportWindow*>(desk("frmMZSF_MZYJJSK_BB"));
    wholePeriod(list);
    HIS_STEP(c.click(list->BtnQuery));
    HIS_STEP(c.until("the collections", [list] { return Cashier::activeModal() || list->Result->rowCount() > 0; }));
    Money listed;
    for (int r = 0; r < list->Result->rowCount(); ++r)
      listed += Money::parse(list->Result->editText(r, list->Result->columnOfField("JFJE00"))).value_or(Money());
    // The sum is shown in a label under the list and not in a footer. The text is read after the
    // rows have arrived, as it belongs to the current query.
    const QString totals = list->findChild<QLabel*>(QStringLiteral("StatusPanel0"))->text();
    // The line must begin with the sum of the listed rows, written with two decimals. Further text
    // may follow, hence the comparison of the beginning only.
    if (list->windowTitle() != QStringLiteral("住院预交金收入日报表") ||
        !totals.startsWith(QStringLiteral("合计:") + listed.toString(2) + QStringLiteral("元")))
      faults << "collections " + totals;
    HIS_STEP(c.click(list->BtnPrint));
    auto list_step = printListPreview(c);
    const QString printed = co_await list_step;
    if (!printed.contains(QStringLiteral("住院预交金收入日报表"))) faults << "collections print " + printed.left(200);
    HIS_STEP(c.click(list->BtnExit));

    HIS_STEP(openDesk(c, "Action_BB_SFYZYYJJHS", "frmMZSF_MZYJJSK_BB"));
    auto* back = static_cast<report_framework::TfrmReportWindow*>(desk("frmMZSF_MZYJJSK_BB"));
    wholePeriod(back);
    HIS_STEP(c.click(back->BtnQuery));
    HIS_STEP(c.until("the receipts taken back", [back] { return Cashier::activeModal() || back->Result->rowCount() > 0; }));
    // For the receipts taken back it is enough that the list has rows and the title is that of the
    // second mode. The sums were checked in the first mode.
    if (back->windowTitle() != QStringLiteral("住院预交金退出日报表")) faults << "taken back " + back->windowTitle();
    HIS_STEP(c.click(back->BtnExit));

    HIS_STEP(openDesk(c, "Action_ZY_YJJSTHZB", "frmZYSF_YJJST0_HZ0000"));
    auto* summary = static_cast<report_framework::TfrmReportWindow*>(desk("frmZYSF_YJJST0_HZ0000"));
    wholePeriod(summary);
    HIS_STEP(c.click(summary->BtnQuery));
    HIS_STEP(c.until("the summary", [summary] { return Cashier::activeModal() || summary->Result->rowCount() > 0; }));
    const GridModel* m = summary->Result;
    Money rows;
    for (int r = 0; r < m->rowCount(); ++r) rows += Money::parse(m->editText(r, m->columnOfField("HJ"))).value_or(Money());
    // The summary consists of exactly two rows, one for the money received and one for the money
    // returned. Their sum must be in the footer.
    if (m->rowCount() != 2 || rows.isZero() || Money::parse(m->footerValue(m->columnOfField("HJ"))).value_or(Money()) != rows)
      faults << "summary " + rows.toString();
    auto sheet_step = exportSheet(c, summary->BtnTSDY, dir.filePath("summary.xlsx"));
    const QString sheet = co_await sheet_step;
    if (!sheet.contains(QStringLiteral("住院预交金收退汇总表"))) faults << "summary sheet " + sheet.left(200);
    HIS_STEP(c.click(summary->BtnExit));
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0) << stopped().toStdString();
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

// The receipt and invoice usage from the menu on the demo as shipped, over
// every day: the invoice amounts' footer their rows' sum; the invoices of
// every serial by cashier; the deposit receipts used, each printed on the
// grid printer and read back.
TEST_P(ReportDesks, TheReceiptAndInvoiceUsageFromTheMenu) {
  // Holds the sheets of the usage list and of the deposit receipts. The invoice amounts are
  // printed as a list.
  QTemporaryDir dir;
  QStringList faults;
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c, "ADMIN", "Admin@2026"));
    HIS_STEP(openDesk(c, "Action_TJ_ZYPJMXTJ", "frmZYSF_PJSYQK_TJBB00"));
    auto* amounts = static_cast<report_framework::TfrmReportWindow*>(desk("frmZYSF_PJSYQK_TJBB00"));
    wholePeriod(amounts);
    HIS_STEP(c.click(amounts->BtnQuery));
    HIS_STEP(c.until("the invoice amounts", [amounts] { return Cashier::activeModal() || amounts->Result->rowCount() > 0; }));
    Money items;
    for (int r = 0; r < amounts->Result->rowCount(); ++r)
      items += Money::parse(amounts->Result->editText(r, amounts->Result->columnOfField("JE0000"))).value_or(Money());
    // The window keeps the number of papers in a dynamic property, which is read as text and then
    // as a number. Like the sum of the amounts, it must not be zero.
    if (items.isZero() || amounts->property("count").toString().toInt() == 0 ||
        Money::parse(amounts->Result->footerValue(amounts->Result->columnOfField("JE0000"))).value_or(Money()) != items)
      faults << "amounts " + items.toString();
    HIS_STEP(c.click(amounts->BtnPrint));
    auto list_step = printListPreview(c);
    const QString list = co_await list_step;
    if (!list.contains(QStringLiteral("合计票据张数："))) faults << "amounts list " + list.left(200);
    HIS_STEP(c.click(amounts->BtnExit));

    HIS_STEP(openDesk(c, "Action_BB_ZYFPSYQK", "frmZYSF_ZYPJQK_TJ0000"));
    auto* usage = static_cast<report_framework::TfrmReportWindow*>(desk("frmZYSF_ZYPJQK_TJ0000"));
    // This window selects by serial number and not by date. From 0 to 999999999 the range is wide
    // enough to take in the demo's invoices.
    usage->findChild<QLineEdit*>(QStringLiteral("UMEdtQspjh"))->setText(QStringLiteral("0"));
    usage->findChild<QLineEdit*>(QStringLiteral("UMEdtZzpjh"))->setText(QStringLiteral("999999999"));
    HIS_STEP(c.click(usage->BtnQuery));
    HIS_STEP(c.until("the invoice usage", [usage] { return Cashier::activeModal() || usage->Result->rowCount() > 0; }));
    auto usage_step = exportSheet(c, usage->BtnTSDY, dir.filePath("usage.xlsx"));
    const QString usageSheet = co_await usage_step;
    if (!usageSheet.contains(QStringLiteral("住院发票使用情况统计表"))) faults << "usage sheet " + usageSheet.left(200);
    HIS_STEP(c.click(usage->BtnExit));

    HIS_STEP(openDesk(c, "Action_BB_YJJFPRTJB", "frmZYSF_BB_YJJFPRTJB"));
    auto* receipts = static_cast<report_framework::TfrmReportWindow*>(desk("frmZYSF_BB_YJJFPRTJB"));
    wholePeriod(receipts);
    HIS_STEP(c.click(receipts->BtnQuery));
    HIS_STEP(c.until("the deposit receipts used", [receipts] { return Cashier::activeModal() || receipts->Result->rowCount() > 0; }));
    auto receipts_step = exportSheet(c, receipts->BtnTSDY, dir.filePath("receipts.xlsx"));
    const QString receiptsSheet = co_await receipts_step;
    // The title goes on after the opening bracket with a text that depends on the period, so the
    // comparison ends at the bracket.
    if (!receiptsSheet.contains(QStringLiteral("预交金发票日统计表("))) faults << "receipts sheet " + receiptsSheet.left(200);
    HIS_STEP(c.click(receipts->BtnExit));
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0) << stopped().toStdString();
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

// The receipts taken back and voided from the menu on the demo as shipped:
// 周收费's reprinted receipt beside its replacement, the voided payment and
// receipts with a status line that sums the rows, each printed and read
// back; the void log lists the voided number.
TEST_P(ReportDesks, TheReceiptsTakenBackAndVoidedFromTheMenu) {
  // The sheets of the returned and of the voided receipts are saved here.
  QTemporaryDir dir;
  QStringList faults;
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c, "ADMIN", "Admin@2026"));
    HIS_STEP(openDesk(c, "Action_BB_ZYPJSTMX", "frmZYSF_ZYPJHS_RBB000"));
    auto* back = static_cast<report_framework::TfrmReportWindow*>(desk("frmZYSF_ZYPJHS_RBB000"));
    wholePeriod(back);
    HIS_STEP(c.click(back->BtnQuery));
    HIS_STEP(c.until("the receipts taken back", [back] { return Cashier::activeModal() || back->Result->rowCount() > 0; }));
    const GridModel* m = back->Result;
    // The differences between the old and the new receipts are added up for the print. The printed
    // line below names this sum next to the number of papers.
    Money difference;
    for (int r = 0; r < m->rowCount(); ++r)
      difference += Money::parse(m->editText(r, m->columnOfField("CE0000"))).value_or(Money());
    // The footer of this column holds the number of rows and not a sum. The first row must name
    // the cashier whose receipt was reprinted in the demo.
    if (m->footerValue(m->columnOfField("JCZY00")) != QString::number(m->rowCount()) ||
        m->editText(0, m->columnOfField("HSCZXM")).trimmed() != QStringLiteral("周收费"))
      faults << "taken back " + m->footerValue(m->columnOfField("JCZY00"));
    HIS_STEP(c.click(back->BtnPrint));
    auto back_step = printListPreview(c);
    const QString backList = co_await back_step;
    // The line is put together from the model's row count and the sum of the differences. It must
    // be in the print word for word, with two decimals.
    if (!backList.contains(QStringLiteral("共%1张、合计差额:%2元").arg(m->rowCount()).arg(difference.toString(2))))
      faults << "taken back list " + backList.left(300);
    auto back_sheet_step = exportSheet(c, back->BtnTSDY, dir.filePath("back.xlsx"));
    const QString backSheet = co_await back_sheet_step;
    if (!backSheet.contains(QStringLiteral("住院票据回收明细报表"))) faults << "taken back sheet " + backSheet.left(200);
    HIS_STEP(c.click(back->BtnExit));

    HIS_STEP(openDesk(c, "Action_BB_ZYPJZFQK", "frmZYSF_PJZFMX_BB"));
    auto* voids = static_cast<report_framework::TfrmReportWindow*>(desk("frmZYSF_PJZFMX_BB"));
    wholePeriod(voids);
    HIS_STEP(c.click(voids->BtnQuery));
    HIS_STEP(c.until("the voids", [voids] { return Cashier::activeModal() || voids->Result->rowCount() > 0; }));
    Money voided;
    for (int r = 0; r < voids->Result->rowCount(); ++r)
      voided += Money::parse(voids->Result->editText(r, voids->Result->columnOfField("JFJE00"))).value_or(Money());
    // The status label is checked against the rows first and then looked for in the print. Both
    // places must show the same text.
    const QString totals = voids->findChild<QLabel*>(QStringLiteral("StatusPanel0"))->text();
    // At least two rows are needed, since the demo has a voided payment as well as voided
    // receipts. The label has to match completely here, not just at its beginning.
    if (voids->windowTitle() != QStringLiteral("发票作废日报表") || voids->Result->rowCount() < 2 ||
        totals != QStringLiteral("合计:%1元").arg(voided.toString(2)))
      faults << "voids " + totals;
    HIS_STEP(c.click(voids->BtnPrint));
    auto voids_step = printListPreview(c);
    const QString voidsList = co_await voids_step;
    if (!voidsList.contains(totals)) faults << "voids list " + voidsList.left(300);
    auto voids_sheet_step = exportSheet(c, voids->BtnTSDY, dir.filePath("voids.xlsx"));
    const QString voidsSheet = co_await voids_sheet_step;
    if (!voidsSheet.contains(QStringLiteral("发票作废日报表"))) faults << "voids sheet " + voidsSheet.left(200);
    HIS_STEP(c.click(voids->BtnExit));

    HIS_STEP(openDesk(c, "Action_CX_ZYPJZFCZCX", "FrmZYSF_PJZFCZCX"));
    // The log is a window of its own type. It is queried with the period it proposes, as the void
    // was made recently in the demo.
    auto* log = static_cast<income::TFrmZYSF_PJZFCZCX*>(desk("FrmZYSF_PJZFCZCX"));
    HIS_STEP(c.click(log->BtnQuery));
    HIS_STEP(c.until("the void log", [log] { return Cashier::activeModal() || log->Result->rowCount() > 0; }));
    // The cashier's name is compared by its displayed text, that is, the way the grid shows it.
    // The message gives the voided number of the same row.
    if (log->Result->displayText(0, log->Result->columnOfField("CZYXM0")) != QStringLiteral("周收费"))
      faults << "void log " + log->Result->displayText(0, log->Result->columnOfField("PJXH00"));
    HIS_STEP(c.click(log->BtnExit));
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0) << stopped().toStdString();
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

// The bank-card journal from the menu on the demo as shipped: 周收费's
// terminal rows, their footer the rows' sum, "已撤销" the cancelled one, the
// grid printer's sheet read back.
TEST_P(ReportDesks, TheBankCardJournalFromTheMenu) {
  // The journal is exported once, after it has been narrowed down to the cancelled row.
  QTemporaryDir dir;
  QStringList faults;
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c, "ADMIN", "Admin@2026"));
    HIS_STEP(openDesk(c, "Action_POS_LSZCX", "FrmMZSF_POSLSZCX"));
    auto* pos = static_cast<report_framework::TfrmReportWindow*>(desk("FrmMZSF_POSLSZCX"));
    wholePeriod(pos);
    HIS_STEP(c.click(pos->BtnQuery));
    HIS_STEP(c.until("the journal", [pos] { return Cashier::activeModal() || pos->Result->rowCount() > 0; }));
    const GridModel* m = pos->Result;
    Money sum;
    for (int r = 0; r < m->rowCount(); ++r) sum += Money::parse(m->editText(r, m->columnOfField("JYJE00"))).value_or(Money());
    // Six rows are the least that the demo's terminal entries give. The footer must be the sum of
    // the rows, cancelled ones included.
    if (m->rowCount() < 6 || Money::parse(m->footerValue(m->columnOfField("JYJE00"))).value_or(Money()) != sum)
      faults << "journal " + sum.toString();
    auto* kind = pos->findChild<QComboBox*>(QStringLiteral("CB_JYLX00"));
    // The entry is found by its caption, so its position in the list does not matter. The choice
    // filters the journal without another query.
    kind->setCurrentIndex(kind->findText(QStringLiteral("已撤销")));
    // The wait is for exactly one row, because the full journal already has more than none. The
    // state text of that row is then compared.
    HIS_STEP(c.until("the cancelled", [pos] { return Cashier::activeModal() || pos->Result->rowCount() == 1; }));
    if (pos->Result->editText(0, pos->Result->columnOfField("ZTMCOO")) != QStringLiteral("已撤销")) faults << "cancelled";
    auto sheet_step = exportSheet(c, pos->BtnTSDY, dir.filePath("pos.xlsx"));
    const QString sheet = co_await sheet_step;
    // The sheet must have its title and must not contain this run of digits from the demo's card
    // numbers. The second half checks that the number is not written out in full.
    if (!sheet.contains(QStringLiteral("住院收费员预交金交款POS流水帐")) || sheet.contains(QStringLiteral("6222020")))
      faults << "journal sheet " + sheet.left(200);
    HIS_STEP(c.click(pos->BtnExit));
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0) << stopped().toStdString();
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

// The settlement statements from the menu on the demo as shipped: each
// statement opens with its number and heads its items and its summary.
TEST_P(ReportDesks, TheSettlementStatementsFromTheMenu) {
  // Receives the exported statements, which are read back before the window is closed.
  QTemporaryDir dir;
  QStringList faults;
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c, "ADMIN", "Admin@2026"));
    HIS_STEP(openDesk(c, "Action_ZY_ZYJSDCX", "FrmMZSF_SFJSD0"));
    auto* st = static_cast<report_framework::TfrmReportWindow*>(desk("FrmMZSF_SFJSD0"));
    wholePeriod(st);
    HIS_STEP(c.click(st->BtnQuery));
    HIS_STEP(c.until("the statements", [st] { return Cashier::activeModal() || st->Result->rowCount() > 0; }));
    const GridModel* m = st->Result;
    // A statement takes up several rows of one list. Its first row and its summary row are
    // recognised by the text in the first column and counted separately.
    int starts = 0, summaries = 0;
    for (int r = 0; r < m->rowCount(); ++r) {
      const QString first = m->editText(r, m->columnOfField("BZSM01"));
      if (first == QStringLiteral("结算单号")) ++starts;
      if (first == QStringLiteral("摘要")) ++summaries;
    }
    // Each statement must have both parts, so the two numbers have to be equal. Zero is excluded,
    // as it would also be equal on both sides.
    if (starts == 0 || starts != summaries) faults << QStringLiteral("statements %1 %2").arg(starts).arg(summaries);
    auto sheet_step = exportSheet(c, st->BtnTSDY, dir.filePath("statements.xlsx"));
    const QString sheet = co_await sheet_step;
    if (!sheet.contains(QStringLiteral("住院结算单查询")) || !sheet.contains(QStringLiteral("结算单号"))) faults << "sheet " + sheet.left(200);
    HIS_STEP(c.click(st->BtnExit));
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0) << stopped().toStdString();
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

// The cashiers' workload from the menu on the demo as shipped: the total row
// the sum of the cashiers' rows, the list printed with its signature line.
TEST_P(ReportDesks, TheCashierWorkloadFromTheMenu) {
  // Collects what went wrong in the run as texts. An empty list at the end means success, and a
  // full one is printed in one go.
  QStringList faults;
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c, "ADMIN", "Admin@2026"));
    HIS_STEP(openDesk(c, "Action_BB_SYYGZLTJ", "frmZYSF_BB_SYYGZLTJ"));
    auto* w = static_cast<report_framework::TfrmReportWindow*>(desk("frmZYSF_BB_SYYGZLTJ"));
    wholePeriod(w);
    HIS_STEP(c.click(w->BtnQuery));
    HIS_STEP(c.until("the workload", [w] { return Cashier::activeModal() || w->Result->rowCount() > 0; }));
    const GridModel* m = w->Result;
    Money cashiers, total;
    int counted = 0, all = 0;
    for (int r = 0; r < m->rowCount(); ++r) {
      const Money sum = Money::parse(m->editText(r, m->columnOfField("HJ0000"))).value_or(Money());
      const int n = m->editText(r, m->columnOfField("NUM")).toInt();
      // The total row is recognised by its caption, which has two spaces in the middle. A single
      // space would not match, and the total would then be added to the cashiers.
      if (m->editText(r, m->columnOfField("ZWXM00")) == QStringLiteral("合  计")) {
        total = sum;
        all = n;
      } else {
        cashiers += sum;
        counted += n;
      }
    }
    // Three rows mean the total and at least two cashiers. Money and number of transactions are
    // compared separately, and the number must not be zero.
    if (m->rowCount() < 3 || total != cashiers || all != counted || all == 0)
      faults << QStringLiteral("workload %1 %2 %3 %4").arg(total.toString(), cashiers.toString()).arg(all).arg(counted);
    HIS_STEP(c.click(w->BtnPrint));
    auto list_step = printListPreview(c);
    const QString list = co_await list_step;
    // The signature line is at the foot of the list, so it shows that the print is complete. The
    // title alone would already be there with the first lines.
    if (!list.contains(QStringLiteral("收银员工作量统计表")) || !list.contains(QStringLiteral("分管院长:"))) faults << "list " + list.left(200);
    HIS_STEP(c.click(w->BtnExit));
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0) << stopped().toStdString();
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

// The insured settlements by cashier from the menu on the demo as shipped:
// the total row the sum of the cashiers' rows, payer by payer; the grid
// printer's sheet read back.
TEST_P(ReportDesks, TheInsuredTakingsFromTheMenu) {
  // The sheet of the insured takings is saved under this directory.
  QTemporaryDir dir;
  QStringList faults;
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c, "ADMIN", "Admin@2026"));
    HIS_STEP(openDesk(c, "Action_TJ_SFYYBSF", "frmZYSF_YBSFMX_SFYTJ0"));
    auto* w = static_cast<report_framework::TfrmReportWindow*>(desk("frmZYSF_YBSFMX_SFYTJ0"));
    wholePeriod(w);
    HIS_STEP(c.click(w->BtnQuery));
    HIS_STEP(c.until("the insured takings", [w] { return Cashier::activeModal() || w->Result->rowCount() > 0; }));
    const GridModel* m = w->Result;
    // The whole and three payers are checked one after another. Testing the columns separately
    // finds an error that cancels out in the grand total.
    for (const char* field : {"XMHJ00", "SFXM78", "SFXM79", "SFXM80"}) {
      // Both sums are set up anew for each column. If they were declared outside the loop, the
      // amounts of the previous column would be carried along.
      Money cashiers, total;
      for (int r = 0; r < m->rowCount(); ++r) {
        const Money v = Money::parse(m->editText(r, m->columnOfField(field))).value_or(Money());
        (m->editText(r, m->columnOfField("ZWXM00")) == QStringLiteral(" 合计 ") ? total : cashiers) += v;
      }
      if (total != cashiers) faults << QStringLiteral("%1 %2 %3").arg(field, total.toString(), cashiers.toString());
    }
    auto sheet_step = exportSheet(c, w->BtnTSDY, dir.filePath("insured.xlsx"));
    const QString sheet = co_await sheet_step;
    if (!sheet.contains(QStringLiteral("医保收费分收费员统计表"))) faults << "sheet " + sheet.left(200);
    HIS_STEP(c.click(w->BtnExit));
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0) << stopped().toStdString();
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

// The workload summary from the menu on the demo as shipped, printed on its
// layout.
TEST_P(ReportDesks, TheWorkloadSummaryFromTheMenu) {
  // Collects the faults of the run. No directory is needed, because this window is printed on its
  // layout and saves nothing.
  QStringList faults;
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c, "ADMIN", "Admin@2026"));
    HIS_STEP(openDesk(c, "Action_BB_SFYGZLHZ", "FrmZYSF_SFYGZLHZ"));
    auto* w = static_cast<report_framework::TfrmReportWindow*>(desk("FrmZYSF_SFYGZLHZ"));
    wholePeriod(w);
    HIS_STEP(c.click(w->BtnQuery));
    HIS_STEP(c.until("the summary", [w] { return Cashier::activeModal() || w->Result->rowCount() > 0; }));
    // The number of charge entries is added up over the rows. The printed layout must show this
    // sum, which the window calculates for the print by itself.
    int entries = 0;
    for (int r = 0; r < w->Result->rowCount(); ++r) entries += w->Result->editText(r, w->Result->columnOfField("FYDJCS")).toInt();
    if (entries == 0) faults << "no charge entries";
    HIS_STEP(c.click(w->BtnPrint));
    auto print_step = printListPreview(c);
    const QString printed = co_await print_step;
    // The sum is looked for as plain digits in the text of the PDF. Together with the title it
    // ties the print to the rows on the screen.
    if (!printed.contains(QStringLiteral("住院收费员工作量统计")) || !printed.contains(QString::number(entries)))
      faults << "print " + printed.left(300);
    HIS_STEP(c.click(w->BtnExit));
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0) << stopped().toStdString();
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

// The statistics of stays from the menu on the demo as shipped: hidden from
// the cashier, run by the administrator over this month, each list printed,
// the special prints read back, and the front page of the stay settled twice.
TEST_P(ReportDesks, TheStayStatisticsFromTheMenu) {
  // Receives the sheets of those windows that have a special print. The file names come from the
  // table below.
  QTemporaryDir dir;
  // One entry describes a statistics window: how it is opened, what it prints and how many rows
  // the demo gives it. A null file name means that no sheet is exported.
  struct Desk {
    const char *action, *form, *title;
    int rows;             // this month's rows of the demo's own (-1: at least one)
    const char* special;  // the special print's sheet file, or nullptr
    const char* sheetTitle = nullptr;  // the sheet's own title; nullptr: the list's
  };
  // The exact row counts fit the demo's own entries of the current month. Where stays of other
  // tests or earlier months come in, -1 asks for at least one row.
  const Desk desks[] = {
      {"Action_TJ_QXRCYBR", "frmZYSF_QXRCY0_TJ0000", "病人取消出入院信息统计表", 2, "cancels.xlsx"},
      {"Action_TJ_BQZQCX", "frmZYSF_BQLDQK", "转区病人统计表", 1, "transfers.xlsx"},
      {"Action_BB_ZYQK", "frmZYSF_BRZYQK_BB0000", "病人住院情况统计", -1, nullptr},
      {"Action_TJ_SZCYBRXX", "frmZYSF_SZCYBR_TJ0000", "擅自出院病人统计", 1, nullptr},
      {"action_brfbxg_cx", "frmZYSF_BRFBXG_CX", "住院病人费别修改查询报表", 2, "fees.xlsx"},
      {"Action_ZY_BCMXCX", "FrmZYSF_bcmxcx", "住院包床明细查询", 2, nullptr},
      {"Action_TJ_ZYBR", "frmZYSF_ZYTJ00", "在院病人统计表", -1, "stays.xlsx", "在院病人报表"},
  };
  QStringList faults, shownToCashier;
  // This run just reads the state of the actions for the cashier and leaves again. The
  // administrator's run below needs a login of its own.
  const int cashierCode = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    for (const Desk& d : desks)
      if (frmMain->action(d.action)->isEnabled()) shownToCashier << QString::fromLatin1(d.action);
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(cashierCode, 0) << stopped().toStdString();
  EXPECT_TRUE(shownToCashier.isEmpty()) << shownToCashier.join(' ').toStdString();

  const QDate today = QDate::currentDate();
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c, "ADMIN", "Admin@2026"));
    for (const Desk& d : desks) {
      const QString title = QString::fromUtf8(d.title);
      HIS_STEP(openDesk(c, d.action, d.form));
      auto* w = static_cast<statistics::TfrmStatisticsWindow*>(desk(d.form));
      // The month so far is the period, from its first day to today. The demo places its entries
      // relative to the current date, so fixed dates would soon be empty.
      w->edFromDate->setDate(QDate(today.year(), today.month(), 1));
      w->edToDate->setDate(today);
      HIS_STEP(c.click(w->BtnQuery));
      HIS_STEP(c.until(d.title, [w] { return Cashier::activeModal() || w->Result->rowCount() > 0; }));
      const int rows = w->Result->rowCount();
      // A negative number in the table means "at least one", and a number from 0 on must be met
      // exactly. The message gives the count that was found.
      if ((d.rows < 0 && rows == 0) || (d.rows >= 0 && rows != d.rows))
        faults << title + QStringLiteral(": %1 rows").arg(rows);
      HIS_STEP(c.click(w->BtnPrint));
      auto pdf_step = printListPreview(c);
      const QString pdf = co_await pdf_step;
      if (!pdf.contains(title)) faults << title + QStringLiteral(": list ") + pdf.left(160);
      if (d.special) {
        auto sheet_step = exportSheet(c, w->BtnTSDY, dir.filePath(QString::fromLatin1(d.special)));
        const QString sheet = co_await sheet_step;
        // Most sheets carry the title of the list. Where the table names another title for the
        // sheet, that one is looked for instead.
        if (!sheet.contains(d.sheetTitle ? QString::fromUtf8(d.sheetTitle) : title))
          faults << title + QStringLiteral(": sheet ") + sheet.left(160);
      }
      if (QString::fromLatin1(d.form) == QLatin1String("frmZYSF_ZYTJ00")) {
        // The discharged stays, and the front page of the one settled twice.
        auto* kind = w->findChild<QComboBox*>(QStringLiteral("edTJLB00"));
        // The drop-down starts the listing by itself, without the query button. The stays
        // discharged in the period then take the place of those in hospital.
        kind->setCurrentText(QStringLiteral("出院病人"));
        HIS_STEP(c.until("the discharged stays", [w] { return Cashier::activeModal() || w->Result->rowCount() > 0; }));
        const int number = w->Result->columnOfField(QStringLiteral("ZYH000"));
        // The row is searched for by the stay number, as the order of the list is not assumed. A
        // value of -1 after the loop means that the stay is not listed.
        int row = -1;
        for (int r = 0; r < w->Result->rowCount(); ++r)
          if (w->Result->editText(r, number).trimmed() == QLatin1String("2612807")) row = r;
        if (row < 0) {
          faults << QStringLiteral("2612807 is not among the discharged stays");
        } else {
          // The row button works on the current row, so the stay must be made current first. The
          // number of prints is noted right after it, before the click.
          w->DBGridEh1->setCurrentIndex(w->Result->index(row, number));
          const int before = printed();
          HIS_STEP(c.click(w->RowButton(QStringLiteral("BitPrint_BASY"))));
          // Set inside the wait as soon as a visible preview is found. It stays null if the front
          // page is printed without a preview.
          printing::TFormRpPreview* page = nullptr;
          HIS_STEP(c.until("the front page", [&] {
            for (QWidget* t : QApplication::topLevelWidgets())
              if (auto* p = qobject_cast<printing::TFormRpPreview*>(t); p && p->isVisible()) page = p;
            // Any of three events ends the wait: a preview, a finished print or a message box. The
            // window may show the page or print it at once, depending on its settings, and both
            // ways are accepted.
            return page || printed() > before || Cashier::activeModal();
          }));
          QStringList texts;
          // The text comes from the preview's pages if there is one, and from the PDF otherwise.
          // The preview is closed, since the loop goes on with the window behind it.
          if (page) {
            for (const auto& p : page->Pages().pages) texts << p.texts();
            page->close();
          } else {
            texts = printedSince(before);
          }
          // The page is checked for a charge group and for part of the patient's name. Both must
          // be in the text, wherever they stand on the page.
          if (!texts.join('|').contains(QStringLiteral("其他")) || !texts.join('|').contains(QStringLiteral("两次结")))
            faults << QStringLiteral("front page: ") + texts.join('|').left(200);
        }
      }
      HIS_STEP(c.click(w->BtnExit));
    }
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0) << stopped().toStdString();
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

// The charge statistics of stays from the menu on the demo as shipped, this
// month: the stays' charges by item (one window however often it is asked
// for) with a cell's lines, the ward's patients and a baby's lines, the
// accounts in arrears, a stay's ledger, the unsettled charges with the
// hospital's own print, and the lines by receipt.
TEST_P(ReportDesks, TheChargeStatisticsFromTheMenu) {
  // Only the charges by item are exported here; the other windows are checked on the screen or in
  // their preview.
  QTemporaryDir dir;
  QStringList faults;
  const QDate today = QDate::currentDate();
  // The first day of the current month serves as the start for several of the windows below. They
  // keep their own end date unless it is set.
  const QDate first(today.year(), today.month(), 1);
  // Gives a whole column as trimmed texts. An unknown field yields an empty list, so a lookup in
  // it fails with -1 or an empty value and not with a wrong column.
  const auto column = [](report_framework::TfrmReportWindow* w, const char* field) {
    QStringList out;
    const int c = w->Result->columnOfField(QString::fromLatin1(field));
    for (int r = 0; c >= 0 && r < w->Result->rowCount(); ++r) out << w->Result->editText(r, c).trimmed();
    return out;
  };
  // Counts the report windows of a given object name among all widgets. The cast leaves out other
  // widgets that happen to have the same name.
  const auto openWindows = [](const char* name) {
    int n = 0;
    for (QWidget* w : QApplication::allWidgets())
      if (w->objectName() == QLatin1String(name) && qobject_cast<report_framework::TfrmReportWindow*>(w)) ++n;
    return n;
  };
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c, "ADMIN", "Admin@2026"));
    // 住院病人费用统计: asked for twice, one window.
    HIS_STEP(openDesk(c, "Action_BB_BRFYTJ", "frmZYSF_ZYBRFY_TJ0000"));
    // The command is given a second time while the window is open. It must come forward again, and
    // the count below has to stay at one.
    HIS_STEP(c.pick(frmMain->action("Action_BB_BRFYTJ")));
    HIS_STEP(c.until("the same window", [] { return desk("frmZYSF_ZYBRFY_TJ0000") != nullptr; }));
    if (openWindows("frmZYSF_ZYBRFY_TJ0000") != 1) faults << QStringLiteral("two charge statistics windows");
    {
      auto* w = static_cast<statistics::TfrmZYSF_ZYBRFY_TJ0000*>(desk("frmZYSF_ZYBRFY_TJ0000"));
      w->edFromDate->setDate(first);
      w->edToDate->setDate(today);
      // Both boxes are ticked before the query. They decide how the charges are grouped into
      // columns, and the bed column read below depends on it.
      w->CKTotal->setChecked(true);
      w->ckFPXM->setChecked(true);
      HIS_STEP(c.click(w->BtnQuery));
      HIS_STEP(c.until("the stays' charges", [w] { return Cashier::activeModal() || w->Result->rowCount() > 0; }));
      // The position in the column list is the row number of the model, because the column helper
      // leaves no row out. A missing stay gives -1.
      const int row = int(column(w, "ZYH000").indexOf(QStringLiteral("2612811")));
      if (row < 0) {
        faults << QStringLiteral("2612811 is not among the stays charged");
      } else {
        const int bed = w->Result->columnOfField(QStringLiteral("SFXM01"));
        // The cell's text is copied before the detail is opened. The detail gets the focus, and
        // its lines are compared with this copy.
        const QString cell = w->Result->editText(row, bed);
        w->DBGridEh1->setCurrentIndex(w->Result->index(row, bed));
        // Called directly in place of the menu entry or key that leads here. It goes by the
        // current cell, which was set to the stay's row and the bed column just before.
        w->ShowItemDetail();
        HIS_STEP(c.until("the cell's lines", [] { return deskOf("TfrmZYSF_ZYBRFY_TJMX00") != nullptr; }));
        // The detail is found by its class name and not by its object name, which is why another
        // lookup function is used.
        auto* lines = static_cast<charges::TfrmZYSF_ZYBRFY_TJMX00*>(deskOf("TfrmZYSF_ZYBRFY_TJMX00"));
        Money sum;
        // The model is taken from the grid, as the window offers no member for it. A null model
        // leaves the sum at zero, which shows up as a difference from the cell.
        auto* m = GridModelOf(lines->DBGridEh1);
        const int amount = m ? m->columnOfField(QStringLiteral("HJJE00")) : -1;
        for (int r = 0; m && r < m->rowCount(); ++r) sum += Money::parse(m->editText(r, amount)).value_or(Money());
        // The lines behind a cell must add up to the amount in it. Both are compared as amounts,
        // so an empty cell counts as zero.
        if (sum != Money::parse(cell).value_or(Money())) faults << QStringLiteral("the bed cell %1, its lines %2").arg(cell, sum.toString(2));
        HIS_STEP(c.click(lines->BtnExit));
      }
      // After the detail is closed, the statistics window must be the front desk again. The print
      // button is not used before that.
      HIS_STEP(c.until("the statistics in front", [] { return desk("frmZYSF_ZYBRFY_TJ0000") != nullptr; }));
      HIS_STEP(c.click(w->BtnPrint));
      auto pdf_step = printListPreview(c);
      const QString pdf = co_await pdf_step;
      if (!pdf.contains(QStringLiteral("病人费用统计表"))) faults << QStringLiteral("charge list: ") + pdf.left(160);
      auto sheet_step = exportSheet(c, w->BtnTSDY, dir.filePath(QStringLiteral("stay_charges.xlsx")));
      const QString sheet = co_await sheet_step;
      if (!sheet.contains(QStringLiteral("病人费用统计表")) || !sheet.contains(QStringLiteral("2612811")))
        faults << QStringLiteral("charge sheet: ") + sheet.left(160);
      HIS_STEP(c.click(w->BtnExit));
    }
    // 住院病人费用查询: the ward's patients, a baby's lines.
    HIS_STEP(openDesk(c, "Action_TJ_fycir", "frmZYSF_CWXX00"));
    {
      auto* w = static_cast<statistics::TfrmZYSF_CWXX00*>(desk("frmZYSF_CWXX00"));
      w->edFromDate->setDate(first);
      // This window has two lists. The patients of the ward are in a model of their own, and the
      // charge lines of the chosen patient are in the common result.
      const int number = w->Patients->columnOfField(QStringLiteral("ZYH000"));
      int row = -1;
      for (int r = 0; r < w->Patients->rowCount(); ++r)
        if (w->Patients->editText(r, number).trimmed() == QLatin1String("2612811")) row = r;
      if (row < 0) {
        faults << QStringLiteral("2612811 is not among the patients in hospital");
      } else {
        // Making a patient current loads his charges, and the drop-down then restricts them. The
        // order matters, since the restriction applies to the chosen patient.
        w->DBGrdCWTJ->setCurrentIndex(w->Patients->index(row, 0));
        w->ECBMY->setCurrentIndex(2);
        // The mother's stay also covers the baby's charges, and with this choice just the baby's
        // lines may remain. Two are expected, each with the baby's name.
        if (column(w, "YEXM00") != QStringList{QStringLiteral("婴儿甲"), QStringLiteral("婴儿甲")})
          faults << QStringLiteral("the baby's lines: ") + column(w, "YEXM00").join(',');
      }
      HIS_STEP(c.click(w->BtnExit));
    }
    // 住院病人账户信息查询: the stay in arrears in red.
    HIS_STEP(openDesk(c, "Action_BB_BRZHTJ", "frmZYSF_ZYBR00_ZHXXTJ"));
    {
      auto* w = static_cast<statistics::TfrmStatisticsWindow*>(desk("frmZYSF_ZYBR00_ZHXXTJ"));
      HIS_STEP(c.click(w->BtnQuery));
      HIS_STEP(c.until("the accounts", [w] { return Cashier::activeModal() || w->Result->rowCount() > 0; }));
      const int row = int(column(w, "ZYH000").indexOf(QStringLiteral("2612812")));
      // The balance and the colour are both checked, as the red text is how the window marks
      // arrears. QStringList::value() returns an empty text for a row that does not exist.
      if (row < 0 || column(w, "ZYE000").value(row) != QStringLiteral("-400.00") ||
          statistics::AccountRowColours(*w->Result, row).text != statistics::kRowRed)
        faults << QStringLiteral("the account in arrears: ") + column(w, "ZYE000").value(row);
      HIS_STEP(c.click(w->BtnExit));
    }
    // 住院病人费用明细账: 费用甲's days.
    HIS_STEP(openDesk(c, "Action_BB_ZYBRFYMXZ", "frmZYSF_ZYFYMX_CIR000"));
    {
      auto* w = static_cast<statistics::TfrmStatisticsWindow*>(desk("frmZYSF_ZYFYMX_CIR000"));
      // The number is set in the field without typing. The query button then reads it from there.
      w->findChild<QLineEdit*>(QStringLiteral("edZYH000"))->setText(QStringLiteral("2612811"));
      HIS_STEP(c.click(w->BtnQuery));
      HIS_STEP(c.until("the ledger", [w] { return Cashier::activeModal() || w->Result->rowCount() > 0; }));
      const QStringList kinds = column(w, "CZBZ00");
      // The stay must have a corrected entry and an interim settlement among its kinds of
      // movement. Other kinds may be present, so the list is searched and not compared.
      if (!kinds.contains(QStringLiteral("更正")) || !kinds.contains(QStringLiteral("中途结算")))
        faults << QStringLiteral("the ledger: ") + kinds.join(',');
      HIS_STEP(c.click(w->BtnExit));
    }
    // 在院病人未结算费用(月)报表: the wards, the comparisons, the hospital's print.
    HIS_STEP(openDesk(c, "Action_BB_BQWJSFY", "FrmZYSF_BB_BQWJSFY"));
    {
      auto* w = static_cast<statistics::TfrmStatisticsWindow*>(desk("FrmZYSF_BB_BQWJSFY"));
      HIS_STEP(c.click(w->BtnQuery));
      HIS_STEP(c.until("the unsettled charges", [w] { return Cashier::activeModal() || w->Result->rowCount() > 0; }));
      const QStringList names = column(w, "BMMC00");
      // The last three rows are the comparison with the month before, in a fixed order. The wards
      // above them depend on the data and are not compared.
      if (names.mid(names.size() - 3) != QStringList{QStringLiteral("本期合计数"), QStringLiteral("上月合计数"), QStringLiteral("与上月差额")})
        faults << QStringLiteral("the unsettled charges: ") + names.join(',');
      w->DBGridEh1->setCurrentIndex(w->Result->index(0, 0));
      HIS_STEP(c.click(w->RowButton(QStringLiteral("BtnPrint_ZDY"))));
      HIS_STEP(c.until("the template's preview", [] { return Cashier::activeModal() != nullptr; }));
      // The active modal window may be a message as well as the preview. The cast tells them
      // apart, and in the first case the message's text is noted before it is closed.
      auto* preview = qobject_cast<printing::TFrm_Tpl_Preview*>(Cashier::activeModal());
      if (!preview) {
        faults << QStringLiteral("not the template's preview: ") + Cashier::read(Cashier::activeModal()).text;
        Cashier::activeModal()->close();
      } else {
        // Closing the preview is enough here. Its contents come from the demo's template and are
        // tested elsewhere by way of the payments template.
        preview->reject();
      }
      HIS_STEP(c.click(w->BtnExit));
    }
    // 住院病人费用综合查询: the month's lines by receipt.
    HIS_STEP(openDesk(c, "Act_CX_ZYFYZHCX", "FrmMZSF_FYZHCX"));
    {
      auto* w = static_cast<statistics::TfrmStatisticsWindow*>(desk("FrmMZSF_FYZHCX"));
      w->edFromDate->setDate(first);
      HIS_STEP(c.click(w->BtnQuery));
      HIS_STEP(c.until("the lines by receipt", [w] { return Cashier::activeModal() || w->Result->rowCount() > 0; }));
      bool found = false;
      // The group text joins number, name and further parts with backslashes. Its beginning
      // identifies the stay, and what follows differs from receipt to receipt.
      for (const QString& group : column(w, "BZSM01")) found = found || group.startsWith(QStringLiteral("2612811\\费用甲\\"));
      if (!found) faults << QStringLiteral("费用甲 is not among the lines by receipt");
      HIS_STEP(c.click(w->BtnExit));
    }
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0) << stopped().toStdString();
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

// Two reports on the insured settlements of the last week are run with one query each. Their tabs
// must then be filled without a further run, a changed period must empty them, and the list and
// the grid printer's sheet are checked for both.
TEST_P(ReportDesks, TheInsuredSettlementReportsFromTheMenu) {
  // The sheets of both reports are written here under different names.
  QTemporaryDir dir;
  QStringList faults;
  const QDate today = QDate::currentDate();
  const QDate first = today.addDays(-7);  // the demo's insured settlements are of the last week
  // The field is looked up in the model of the tab in front, because Result follows the current
  // tab. The same call can therefore give different rows after a tab change.
  const auto column = [](report_framework::TfrmReportWindow* w, const char* field) {
    QStringList out;
    const int c = w->Result->columnOfField(QString::fromLatin1(field));
    for (int r = 0; c >= 0 && r < w->Result->rowCount(); ++r) out << w->Result->editText(r, c).trimmed();
    return out;
  };
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c, "ADMIN", "Admin@2026"));
    // 住院医保病人结算报表: the last week's insured settlements on every tab.
    HIS_STEP(c.pick(frmMain->action("Action_BB_YBJSBB")));
    HIS_STEP(c.until("the insured settlement report", [] { return desk("frmZYSF_YBBRJS_RBB000") != nullptr; }));
    {
      // The window is handled through its own type, which gives access to the tabs and to the
      // record of the batches that were run.
      auto* w = static_cast<statistics::TfrmZYSF_YBBRJS_RBB000*>(desk("frmZYSF_YBBRJS_RBB000"));
      w->edFromDate->setDate(first);
      w->edToDate->setDate(today);
      w->edFromTime->setTime(QTime(0, 0, 0));
      w->edToTime->setTime(QTime(23, 59, 59));
      // The box is examined before the query and without touching it, since its initial state is
      // what is being tested.
      if (!w->findChild<QCheckBox*>(QStringLiteral("CBGFBR"))->isChecked())
        faults << QStringLiteral("the publicly funded are not left out by default");
      HIS_STEP(c.click(w->BtnQuery));
      HIS_STEP(c.until("the cashiers' sums", [w] { return Cashier::activeModal() || w->Result->rowCount() > 0; }));
      // A copy of the batches run so far is kept. It is compared after all the tabs have been
      // visited, so it must be taken right after the query.
      const auto batches = w->batches();
      for (int t = 0; t < statistics::TfrmZYSF_YBBRJS_RBB000::kTabCount; ++t) {
        // Some tabs are hidden and cannot be chosen by the user. They are passed over, as they
        // need not have rows.
        if (!w->PageControl1->isTabVisible(t)) continue;
        w->PageControl1->setCurrentIndex(t);
        if (w->Result->rowCount() == 0) faults << QStringLiteral("no rows on ") + w->PageControl1->tabText(t);
      }
      // If the record is unchanged, the tabs were filled from the results already at hand. A tab
      // that ran its own query would have added to it.
      if (w->batches() != batches) faults << QStringLiteral("a tab change ran the procedures");
      // The loop has left the last tab in front. The print works on the current tab, so the
      // cashiers' tab is chosen again.
      w->PageControl1->setCurrentIndex(statistics::TfrmZYSF_YBBRJS_RBB000::kCashiers);
      HIS_STEP(c.click(w->BtnPrint));
      auto pdf_step = printListPreview(c);
      const QString pdf = co_await pdf_step;
      if (!pdf.contains(QStringLiteral("住院医保病人结算统计表"))) faults << QStringLiteral("cashier list: ") + pdf.left(160);
      w->PageControl1->setCurrentIndex(statistics::TfrmZYSF_YBBRJS_RBB000::kDetail);
      // The detail tab lists the single settlements. The known stay must be among them, and it is
      // looked for in the exported sheet as well.
      if (!column(w, "MRN000").contains(QStringLiteral("2612821"))) faults << QStringLiteral("2612821 is not in the detail");
      auto sheet_step = exportSheet(c, w->BtnTSDY, dir.filePath(QStringLiteral("insured.xlsx")));
      const QString sheet = co_await sheet_step;
      if (!sheet.contains(QStringLiteral("住院医保病人结算统计表")) || !sheet.contains(QStringLiteral("2612821")))
        faults << QStringLiteral("detail sheet: ") + sheet.left(160);
      // A changed period empties the tabs.
      w->edToTime->setTime(QTime(23, 59, 58));
      // Moving the end by a single second already counts as a new period. The old rows must go at
      // once, so that nobody prints them under the changed dates.
      if (w->Result->rowCount() != 0) faults << QStringLiteral("the detail stayed after a period change");
      HIS_STEP(c.click(w->BtnExit));
    }
    // 住院医保病人报表: the classed report's four tabs filled by one run.
    HIS_STEP(c.pick(frmMain->action("Action_BB_YBJSBB_NEW")));
    HIS_STEP(c.until("the classed report", [] { return desk("FrmZYSF_YBBRJS_RBBNEW") != nullptr; }));
    {
      // This is the newer report with four tabs and a type of its own. The period and the checks
      // follow the first one.
      auto* w = static_cast<statistics::TFrmZYSF_YBBRJS_RBBNEW*>(desk("FrmZYSF_YBBRJS_RBBNEW"));
      w->edFromDate->setDate(first);
      w->edToDate->setDate(today);
      w->edFromTime->setTime(QTime(0, 0, 0));
      w->edToTime->setTime(QTime(23, 59, 59));
      HIS_STEP(c.click(w->BtnQuery));
      HIS_STEP(c.until("the centres' sums", [w] { return Cashier::activeModal() || w->Result->rowCount() > 0; }));
      // The first tab groups by insurance class. One known class is enough to show that the
      // classes were worked out.
      if (!column(w, "BEIZHU").contains(QStringLiteral("职工医保"))) faults << QStringLiteral("classes: ") + column(w, "BEIZHU").join(',');
      for (int t = 0; t < statistics::TFrmZYSF_YBBRJS_RBBNEW::kTabCount; ++t) {
        w->PageControl1->setCurrentIndex(t);
        if (w->Result->rowCount() == 0) faults << QStringLiteral("no rows on ") + w->PageControl1->tabText(t);
      }
      // The cashiers' tab is put in front for both printouts. The sheet is then checked for a
      // cashier's name, which would not be on the other tabs.
      w->PageControl1->setCurrentIndex(statistics::TFrmZYSF_YBBRJS_RBBNEW::kCashiers);
      HIS_STEP(c.click(w->BtnPrint));
      auto pdf_step = printListPreview(c);
      const QString pdf = co_await pdf_step;
      if (!pdf.contains(QStringLiteral("住院医保病人结算统计表"))) faults << QStringLiteral("classed list: ") + pdf.left(160);
      auto sheet_step = exportSheet(c, w->BtnTSDY, dir.filePath(QStringLiteral("classed.xlsx")));
      const QString sheet = co_await sheet_step;
      if (!sheet.contains(QStringLiteral("住院医保病人结算统计表")) || !sheet.contains(QStringLiteral("周收费")))
        faults << QStringLiteral("classed sheet: ") + sheet.left(160);
      HIS_STEP(c.click(w->BtnExit));
    }
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0) << stopped().toStdString();
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

// The insurance office's three cost windows on the demo's insured stays in
// hospital: the monitor of the provincial category (one stay at its ceiling
// red, one a cent below not), the charge query up to today's end with its
// template print, and the stays over the limits, opened twice as one window,
// printed to a sheet, a discharged stay found by its number and the order
// query opened on a double click.
TEST_P(ReportDesks, TheInsuredCostWindowsFromTheMenu) {
  // Only the over-limit list is exported to a sheet here.
  QTemporaryDir dir;
  QStringList faults;
  const auto column = [](report_framework::TfrmReportWindow* w, const char* field) {
    QStringList out;
    const int c = w->Result->columnOfField(QString::fromLatin1(field));
    for (int r = 0; c >= 0 && r < w->Result->rowCount(); ++r) out << w->Result->editText(r, c).trimmed();
    return out;
  };
  // Receives the stay number with which the order query was asked. It stays empty until the form
  // registered below is used, and the wait further down watches it.
  QString asked;
  // A small form is registered under the class name by which the order query is opened. It has the
  // two controls that the caller fills and clicks, and it just records the number it was asked
  // for.
  RegisterForm(QStringLiteral("TfrmBQ_CYBRFYLSCX"), [&asked] {
    // The form has no parent when it is made; whoever asks the registry for it takes it over. Its
    // controls and the connection belong to it and go with it.
    auto* f = new QWidget;
    auto* number = new QLineEdit(f);
    number->setObjectName(QStringLiteral("EditZYH"));
    auto* query = new QPushButton(QStringLiteral("查询(&Q)"), f);
    query->setObjectName(QStringLiteral("BtnQuery"));
    // The click notes the number and closes the form at once, so that nothing stays open in front
    // of the program. The recorded text lives in the test and is captured by reference.
    QObject::connect(query, &QPushButton::clicked, f, [&asked, number, f] {
      asked = number->text();
      f->close();
    });
    return f;
  });
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c, "ADMIN", "Admin@2026"));
    // 医保病人费用监控: the provincial stays against their class's ceiling.
    HIS_STEP(c.pick(frmMain->action("Action_FY_BRFYJK")));
    HIS_STEP(c.until("the cost monitor", [] { return desk("frmZYSF_YBBRFYJK") != nullptr; }));
    {
      auto* w = static_cast<statistics::TfrmZYSF_YBBRFYJK*>(desk("frmZYSF_YBBRFYJK"));
      // The category is chosen by its caption. The limit shown in the status bar and the marks in
      // the list both depend on it.
      w->edYBZXMC->setCurrentIndex(w->edYBZXMC->findText(QStringLiteral("省医保")));
      HIS_STEP(c.click(w->BtnQuery));
      HIS_STEP(c.until("the provincial patients", [w] { return Cashier::activeModal() || w->Result->rowCount() > 0; }));
      if (w->StatusPanel[1]->text() != QLatin1String("2000.00")) faults << QStringLiteral("ceiling ") + w->StatusPanel[1]->text();
      const QStringList numbers = column(w, "ZYH000");
      // The two stays are a cent apart, one exactly at the limit and the other just under it. They
      // test on which side the border itself falls.
      const int at = numbers.indexOf(QStringLiteral("2612832")), below = numbers.indexOf(QStringLiteral("2612833"));
      if (at < 0 || below < 0) faults << QStringLiteral("monitor rows: ") + numbers.join(',');
      else if (!w->Marked(*w->Result, at) || w->Marked(*w->Result, below)) faults << QStringLiteral("the red rows");
      HIS_STEP(c.click(w->BtnPrint));
      auto pdf_step = printListPreview(c);
      const QString pdf = co_await pdf_step;
      if (!pdf.contains(QStringLiteral("分病人监控报表")) || !pdf.contains(QStringLiteral("2612832")))
        faults << QStringLiteral("monitor list: ") + pdf.left(160);
      HIS_STEP(c.click(w->BtnExit));
    }
    // 住院医保病人费用查询: up to today's end, tomorrow's CT left out.
    HIS_STEP(c.pick(frmMain->action("Action_CX_ZYYBBRFYCX")));
    HIS_STEP(c.until("the charge query", [] { return desk("frmZYSF_ZYYBBRFYCX") != nullptr; }));
    {
      auto* w = static_cast<statistics::TfrmZYSF_ZYYBBRFYCX*>(desk("frmZYSF_ZYYBBRFYCX"));
      // The number typed, then Enter to the centre list and Enter there runs the query.
      w->edZYH->setFocus();
      // The number is typed and the query started from the keyboard. The first Enter moves on to
      // the list of centres, and the second one there runs the query.
      HIS_STEP(c.type(QStringLiteral("2612831")));
      HIS_STEP(c.key(Qt::Key_Return));
      HIS_STEP(c.key(Qt::Key_Return));
      HIS_STEP(c.until("the insured stays", [w] { return Cashier::activeModal() || w->Result->rowCount() > 0; }));
      // The typed number must reduce the list to this one stay. The whole column is compared, so a
      // second row would be noticed.
      if (column(w, "ZYH000") != QStringList{QStringLiteral("2612831")}) faults << QStringLiteral("typed number: ") + column(w, "ZYH000").join(',');
      const int row = column(w, "ZYH000").indexOf(QStringLiteral("2612831"));
      // The amount leaves out a charge dated tomorrow. It shows that the period ends with today,
      // even though the stay goes on.
      if (row < 0 || column(w, "FYZJE0").value(row) != QLatin1String("523.20"))
        faults << QStringLiteral("2612831's charges: ") + column(w, "FYZJE0").value(row);
      HIS_STEP(c.click(w->BtnPrint));
      auto pdf_step = printListPreview(c);
      const QString pdf = co_await pdf_step;
      // Besides the title and the stay, the print must name the selection "all wards". This text
      // comes from the window's settings and not from the rows.
      if (!pdf.contains(QStringLiteral("医保病人费用查询")) || !pdf.contains(QStringLiteral("2612831")) ||
          !pdf.contains(QStringLiteral("所有病区")))
        faults << QStringLiteral("charge query print: ") + pdf.left(200);
      HIS_STEP(c.click(w->BtnExit));
    }
    // 医保病人费用超界查询, twice: one window.
    HIS_STEP(c.pick(frmMain->action("Action_CX_YBBRFYCJCX")));
    HIS_STEP(c.until("the over-limit query", [] { return desk("FrmZYSF_YBBRFYCJCX") != nullptr; }));
    // The same command again, without a wait for a new window. The count that follows must find a
    // single one.
    HIS_STEP(c.pick(frmMain->action("Action_CX_YBBRFYCJCX")));
    {
      int open = 0;
      for (QMdiSubWindow* sub : frmMain->findChildren<QMdiSubWindow*>())
        if (sub->widget() && sub->widget()->objectName() == QLatin1String("FrmZYSF_YBBRFYCJCX")) ++open;
      if (open != 1) faults << QStringLiteral("over-limit windows: %1").arg(open);
      auto* w = static_cast<statistics::TFrmZYSF_YBBRFYCJCX*>(desk("FrmZYSF_YBBRFYCJCX"));
      HIS_STEP(c.click(w->BtnQuery));
      HIS_STEP(c.until("the stays over the limits", [w] { return Cashier::activeModal() || w->Result->rowCount() > 0; }));
      // The stays are sorted before the comparison, as the order of the list is not part of the
      // test. What matters is that these two are there and no others.
      QStringList over = column(w, "ZYH000");
      over.sort();
      if (over != QStringList({QStringLiteral("2612834"), QStringLiteral("2612835")})) faults << QStringLiteral("over: ") + over.join(',');
      auto sheet_step = exportSheet(c, w->BtnTSDY, dir.filePath(QStringLiteral("over.xlsx")));
      const QString sheet = co_await sheet_step;
      if (!sheet.contains(QStringLiteral("住院医保病人费用超界统计表")) || !sheet.contains(QStringLiteral("2612835")))
        faults << QStringLiteral("over sheet: ") + sheet.left(160);
      // The order query on the stay double-clicked.
      w->DBGridEh1->setCurrentIndex(w->Result->index(column(w, "ZYH000").indexOf(QStringLiteral("2612835")), 0));
      // Called directly in place of a real double click. The stay was made the current row just
      // before, and its number must arrive in the registered form.
      w->DBGridEh1DblClick();
      // The form closes itself so quickly that it could be missed. The wait therefore looks at the
      // recorded number and not at the window.
      HIS_STEP(c.until("the order query asked", [&asked] { return Cashier::activeModal() || !asked.isEmpty(); }));
      if (asked != QLatin1String("2612835")) faults << QStringLiteral("order query asked ") + asked;
      // A discharged stay by its number, typed.
      w->edtZYH->setFocus();
      HIS_STEP(c.type(QStringLiteral("2612836")));
      HIS_STEP(c.click(w->BtnQuery));
      HIS_STEP(c.until("the discharged stay", [w] { return Cashier::activeModal() || w->Result->rowCount() > 0; }));
      // A number goes before the limits and the state of the stay. The discharged patient is found
      // in this way, although he was not in the first list.
      if (column(w, "ZYH000") != QStringList{QStringLiteral("2612836")}) faults << QStringLiteral("by number: ") + column(w, "ZYH000").join(',');
      HIS_STEP(c.click(w->BtnExit));
    }
    HIS_STEP(exitProgram(c));
  });
  // The registration is removed before the test ends. Its factory refers to a local of this test
  // and must not be called afterwards.
  UnregisterForm(QStringLiteral("TfrmBQ_CYBRFYLSCX"));
  EXPECT_EQ(code, 0) << stopped().toStdString();
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

// Goes through the discharge and income statistics of the menu in one long run, mostly on last
// month's demo stays. The windows are opened, queried, compared with known figures and closed one
// after the other, and a fault in one does not keep the others from being tested.
TEST_P(ReportDesks, TheDischargeStatisticsWindowsFromTheMenu) {
  // The many sheets of this test are saved here, each under its own name.
  QTemporaryDir dir;
  QStringList faults;
  const auto column = [](report_framework::TfrmReportWindow* w, const char* field) {
    QStringList out;
    const int c = w->Result->columnOfField(QString::fromLatin1(field));
    for (int r = 0; c >= 0 && r < w->Result->rowCount(); ++r) out << w->Result->editText(r, c).trimmed();
    return out;
  };
  // Gives the footer of a column by its field name. An unknown field gives an empty text, which
  // does not match any of the expected figures.
  const auto footer = [](report_framework::TfrmReportWindow* w, const char* field) {
    const int c = w->Result->columnOfField(QString::fromLatin1(field));
    return c < 0 ? QString() : w->Result->footerValue(c);
  };
  // Counts the sub-windows whose content has the given name. It is used after a command was given
  // twice, when the answer must be 1.
  const auto windows = [](const char* name) {
    int open = 0;
    for (QMdiSubWindow* sub : frmMain->findChildren<QMdiSubWindow*>())
      if (sub->widget() && sub->widget()->objectName() == QLatin1String(name)) ++open;
    return open;
  };
  // The cashier sees none of them.
  QStringList shownToCashier;
  // The cashier's run comes first and opens nothing. It collects the actions he could use, and the
  // list must stay empty.
  const int cashierCode = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    for (const char* action : {"Action_CYBRDCB", "Action_ZY_ZYBRJCFYTJB", "Action_TJ_ZYBRCWFY", "Action_BB_CYBRFYBB",
                               "Action_BB_JSBRFYBB", "Action_BB_ZYKSXMBB", "Action_CLXMTJ", "Action_CX_FYFKTJ", "Action_BB_RCYQKBB", "Action_BQ_Brldtj", "ACTION_ZQSSPJSQZYTS"})
      if (frmMain->action(action)->isEnabled()) shownToCashier << QString::fromLatin1(action);
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(cashierCode, 0) << stopped().toStdString();
  EXPECT_TRUE(shownToCashier.isEmpty()) << shownToCashier.join(' ').toStdString();
  const QDate today = QDate::currentDate();
  // The first of the current month less one month gives the first of last month: on 31 March that
  // is 1 March and then 1 February. Going back from today's date instead could end on a day that
  // has to be adjusted.
  const QDate lastMonth = QDate(today.year(), today.month(), 1).addMonths(-1);
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c, "ADMIN", "Admin@2026"));
    // 医保出院病人结算统计表: last month's employees' discharges, 市保一 and
    // 单病六 in 内科病区 (568.00, 996.80), 省保二 and 单病七 in 外科病区
    // (1,107.20, 292.40).
    HIS_STEP(c.pick(frmMain->action("Action_BB_YBCYBRJSTJB")));
    HIS_STEP(c.until("the insured discharge statistics", [] { return desk("FrmZYSF_YBCYBRJSTJB") != nullptr; }));
    {
      auto* w = static_cast<statistics::TFrmZYSF_YBCYBRJSTJB*>(desk("FrmZYSF_YBCYBRJSTJB"));
      w->edFromDate->setDate(lastMonth);
      // The period ends with the last day of last month, found by going a month ahead and a day
      // back. This works for every month length.
      w->edToDate->setDate(lastMonth.addMonths(1).addDays(-1));
      auto* centre = report_framework::Control<QComboBox>(*w, "ECB_YBDQFL");
      centre->setCurrentIndex(centre->findText(QStringLiteral("职工医保")));
      HIS_STEP(c.click(w->BtnQuery));
      HIS_STEP(c.until("the wards", [w] { return Cashier::activeModal() || w->Result->rowCount() > 0; }));
      // Four discharges come to 568.00 + 996.80 + 1,107.20 + 292.40 = 2,964.40, and divided by
      // four that is 741.10 on average. The footers hold the count, the sum and the average.
      if (footer(w, "GHKS11") != QLatin1String("4") || footer(w, "XMHJ00") != QLatin1String("2964.40") ||
          footer(w, "GHKS22") != QLatin1String("741.10"))
        faults << QStringLiteral("by ward: %1 %2 %3").arg(footer(w, "GHKS11"), footer(w, "XMHJ00"), footer(w, "GHKS22"));
      // The patients' tab runs by itself.
      w->PageControl1->setCurrentIndex(statistics::TFrmZYSF_YBCYBRJSTJB::kPatients);
      // The wards' rows may still be there when the tab changes, so the rows are no sign of
      // completion. The window records which view it ran last, and that is what the wait looks at.
      HIS_STEP(c.until("the patients", [w] { return Cashier::activeModal() || w->lastView() == QLatin1String("1"); }));
      QStringList names = column(w, "BEIZH2");
      names.sort();
      QStringList want{QStringLiteral("市保一"), QStringLiteral("省保二"), QStringLiteral("单病六"), QStringLiteral("单病七")};
      want.sort();
      // Both lists are sorted in the same way before they are compared, since the order of the
      // patients is not tested. The footer must state the number of people as text.
      if (names != want || footer(w, "BEIZH1") != QStringLiteral("人数:4"))
        faults << QStringLiteral("by patient: ") + names.join(",") + footer(w, "BEIZH1") + QStringLiteral(" want ") + want.join(",");
      HIS_STEP(c.click(w->BtnPrint));
      auto pdf_step = printListPreview(c);
      const QString pdf = co_await pdf_step;
      // The title names both the chosen class and the grouping, so it shows that the print follows
      // the current tab. A patient and the count under the list are looked for as well.
      if (!pdf.contains(QStringLiteral("医保出院病人结算统计表 (全部)-按病人")) || !pdf.contains(QStringLiteral("市保一")) ||
          !pdf.contains(QStringLiteral("人数:4")))
        faults << QStringLiteral("discharge list: ") + pdf.left(200);
      auto sheet_step = exportSheet(c, w->BtnTSDY, dir.filePath(QStringLiteral("discharges.xlsx")));
      const QString sheet = co_await sheet_step;
      if (!sheet.contains(QStringLiteral("医保出院病人结算统计表 (全部)-按病人")) || !sheet.contains(QStringLiteral("省保二")))
        faults << QStringLiteral("discharge sheet: ") + sheet.left(200);
      HIS_STEP(c.click(w->BtnExit));
    }
    // 住院病人医保支付查询: on the 26th of last month 单病六 and 单病七 paid
    // 550.00 from their accounts (a refund of 50.00, a cheque of nothing
    // left out).
    HIS_STEP(c.pick(frmMain->action("Action_TJ_YBZH")));
    HIS_STEP(c.until("the account payments", [] { return desk("frmZYSF_YBLBTJ") != nullptr; }));
    {
      auto* w = static_cast<statistics::TfrmZYSF_YBLBTJ*>(desk("frmZYSF_YBLBTJ"));
      // Twenty-five days after the first is the 26th, which exists in every month. Start and end
      // are the same, so the period is a single day.
      w->edFromDate->setDate(lastMonth.addDays(25));
      w->edToDate->setDate(lastMonth.addDays(25));
      HIS_STEP(c.click(w->BtnQuery));
      HIS_STEP(c.until("the payments", [w] { return Cashier::activeModal() || w->Result->rowCount() > 0; }));
      // Five rows are expected, one of them a refund, and the sum is 550.00 after it has been
      // deducted. The cheque without an amount is not among them.
      if (w->Result->rowCount() != 5 || footer(w, "JFJE00") != QLatin1String("550.00"))
        faults << QStringLiteral("payments: %1 %2").arg(w->Result->rowCount()).arg(footer(w, "JFJE00"));
      // The parts 250, 200 and 100 make up the 550 of the list. The space behind each number
      // belongs to the comparison, so that 250 is not found in 2500.
      for (const char* part : {"医保个人账户:250 ", "医保卡:200 ", "异地医保账户:100 "})
        if (!w->statusText().contains(QString::fromUtf8(part))) faults << QStringLiteral("status: ") + w->statusText();
      // Exactly one payment has no insurance category. The cells are trimmed, and an empty text
      // equals a default QString in this count.
      if (column(w, "YBMC00").count(QString()) != 1) faults << QStringLiteral("categories: ") + column(w, "YBMC00").join(',');
      // The chart: one series whose points are the status totals.
      HIS_STEP(c.click(w->RowButton(QStringLiteral("btnGraph"))));
      auto chart_step = c.modal<report_framework::TFrmMZSF_Chart>("the chart");
      auto* chart = co_await chart_step;
      // The points are added up from the totals that the window passes to the chart. Their sum
      // must be the amount of the list, 550.
      double points = 0;
      for (int r = 0; r < w->totals().rowCount(); ++r)
        points += w->totals().money(r, w->totals().fieldIndex(QStringLiteral("JFJE00"))).value_or(Money()).toDouble();
      // The chart must consist of one series of the expected kind. The sum is compared exactly,
      // which is possible because the amounts are whole numbers.
      if (chart->SeriesRecords().size() != 1 || chart->SeriesRecords().front().kind != 1 || points != 550.0)
        faults << QStringLiteral("chart: %1 series, %2").arg(chart->SeriesRecords().size()).arg(points);
      HIS_STEP(c.click(chart->BtnExit));
      HIS_STEP(c.click(w->BtnPrint));
      auto payments_pdf_step = printListPreview(c);
      const QString paymentsPdf = co_await payments_pdf_step;
      if (!paymentsPdf.contains(QStringLiteral("住院病人医保账户统计表")) || !paymentsPdf.contains(QStringLiteral("单病六")))
        faults << QStringLiteral("payments list: ") + paymentsPdf.left(200);
      auto sheet_step = exportSheet(c, w->BtnTSDY, dir.filePath(QStringLiteral("payments.xlsx")));
      const QString sheet = co_await sheet_step;
      // The refund must appear in the sheet with its minus sign. If it were exported as a positive
      // amount, the sheet would no longer add up.
      if (!sheet.contains(QStringLiteral("病人医保支付统计表")) || !sheet.contains(QStringLiteral("-50")))
        faults << QStringLiteral("payments sheet: ") + sheet.left(200);
      HIS_STEP(c.click(w->BtnExit));
    }
    // 住院诊断单病种组统计报表, twice: one window; the settlements of the 26th of last month.
    HIS_STEP(c.pick(frmMain->action("Action_ZY_ZDDBZBB")));
    HIS_STEP(c.until("the single-disease groups", [] { return desk("FrmZYSF_ZDDBZBBTJ") != nullptr; }));
    HIS_STEP(c.pick(frmMain->action("Action_ZY_ZDDBZBB")));
    // The command was given twice, and the window must still be there just once. The check comes
    // before the window is used.
    if (windows("FrmZYSF_ZDDBZBBTJ") != 1) faults << QStringLiteral("single-disease windows: %1").arg(windows("FrmZYSF_ZDDBZBBTJ"));
    {
      auto* w = static_cast<statistics::TFrmZYSF_ZDDBZBBTJ*>(desk("FrmZYSF_ZDDBZBBTJ"));
      w->edFromDate->setDate(lastMonth.addDays(25));
      w->edToDate->setDate(lastMonth.addDays(25));
      // The tab is chosen before the query, because the query fills the tab that is in front. The
      // summary further down needs a query of its own for the same reason.
      w->PageControl1->setCurrentIndex(statistics::TFrmZYSF_ZDDBZBBTJ::kDetail);
      HIS_STEP(c.click(w->BtnQuery));
      HIS_STEP(c.until("the single-disease settlements", [w] { return Cashier::activeModal() || w->Result->rowCount() > 0; }));
      const QStringList names = column(w, "BZSM19"), ages = column(w, "BZSM21"), operations = column(w, "BZSM07");
      // The two patients are found by name, and their ages and operations are then read at the
      // same positions. The columns all come from the same rows, so the positions fit.
      const int six = names.indexOf(QStringLiteral("单病六")), seven = names.indexOf(QStringLiteral("单病七"));
      // One patient had an operation and the other must have an empty cell. The ages are compared
      // with their unit, as the report writes them.
      if (six < 0 || seven < 0 || ages.value(six) != QStringLiteral("45岁") || ages.value(seven) != QStringLiteral("72岁") ||
          operations.value(six) != QStringLiteral("腹腔镜下阑尾切除术") || !operations.value(seven).isEmpty())
        faults << QStringLiteral("single-disease detail: ") + names.join(',') + ages.join(',') + operations.join(',');
      w->PageControl1->setCurrentIndex(statistics::TFrmZYSF_ZDDBZBBTJ::kSummary);
      HIS_STEP(c.click(w->BtnQuery));
      HIS_STEP(c.until("the groups", [w] { return Cashier::activeModal() || w->Result->rowCount() > 0; }));
      // The summary divides the settlements into those with and those without an operation. Each
      // of the two patients stands for one of the groups.
      const QStringList groups = column(w, "BZSM07");
      if (!groups.contains(QStringLiteral("有手术")) || !groups.contains(QStringLiteral("无手术")))
        faults << QStringLiteral("single-disease groups: ") + groups.join(',');
      auto sheet_step = exportSheet(c, w->BtnTSDY, dir.filePath(QStringLiteral("groups.xlsx")));
      const QString sheet = co_await sheet_step;
      if (!sheet.contains(QStringLiteral("住院医保病人结算统计表(单病种汇总)")) || !sheet.contains(QStringLiteral("60岁及以上")))
        faults << QStringLiteral("groups sheet: ") + sheet.left(200);
      HIS_STEP(c.click(w->BtnExit));
    }
    // 出院病人次均费用报表, twice: one window; last month against a year before.
    HIS_STEP(c.pick(frmMain->action("action_ZYSF_CYBRCJFYXX")));
    HIS_STEP(c.until("the averages per discharge", [] { return desk("FrmZYSF_CYBRCJFYXX") != nullptr; }));
    HIS_STEP(c.pick(frmMain->action("action_ZYSF_CYBRCJFYXX")));
    if (windows("FrmZYSF_CYBRCJFYXX") != 1) faults << QStringLiteral("average windows: %1").arg(windows("FrmZYSF_CYBRCJFYXX"));
    {
      auto* w = static_cast<statistics::TFrmZYSF_CYBRCJFYXX*>(desk("FrmZYSF_CYBRCJFYXX"));
      // The window proposes last month by itself. The date is compared before anything is changed,
      // and the query below relies on this default.
      if (w->edFromDate->date() != lastMonth) faults << QStringLiteral("default month ") + w->edFromDate->date().toString();
      auto* doctors = report_framework::Control<QCheckBox>(*w, "chkSFYSTJ");
      // The box switches from departments to doctors. It is clicked before the query, so the first
      // result is already by doctor.
      HIS_STEP(c.click(doctors));
      HIS_STEP(c.click(w->BtnQuery));
      HIS_STEP(c.until("the doctors", [w] { return Cashier::activeModal() || w->Result->rowCount() > 0; }));
      // 李明: 市保一 and 单病六 (1,564.80) against 市保四 346.80; 张华:
      // 省保二 and 单病七 (1,399.60) against 省保五 1,040.00; 农合三 (484.00)
      // under no doctor.
      const QStringList names = column(w, "BMMC00"), now = column(w, "BQPJFY"), growth = column(w, "RJZZBL");
      // The first two positions depend on the sort order and are just looked up. The rows without
      // a doctor and the total have fixed places at the end, which the check below requires.
      const int li = names.indexOf(QStringLiteral("李明")), zhang = names.indexOf(QStringLiteral("张华"));
      const int none = names.indexOf(QStringLiteral("未知医生")), total = names.indexOf(QStringLiteral("合计"));
      // For the first doctor, 1,564.80 over two patients is 782.40, against 346.80 a year before:
      // (782.40 - 346.80) / 346.80 = 125.61 %. The second goes from 1,040.00 to 699.80, which is
      // -32.71 %.
      if (li < 0 || zhang < 0 || none != names.size() - 2 || total != names.size() - 1 || now.value(li) != QLatin1String("782.4") ||
          growth.value(li) != QLatin1String("125.61") || growth.value(zhang) != QLatin1String("-32.71") ||
          now.value(none) != QLatin1String("484"))
        faults << QStringLiteral("by doctor: ") + names.join(',') + '|' + now.join(',') + '|' + growth.join(',');
      // The threshold re-reads the kept batch.
      HIS_STEP(c.click(report_framework::Control<QRadioButton>(*w, "RBQT")));
      auto* threshold = report_framework::Control<QLineEdit>(*w, "edt_RJZZBL");
      // The text change alone filters the list anew, without a query. With a limit of 10 the
      // doctor at 125.61 % remains, and the one at -32.71 % drops out.
      threshold->setText(QStringLiteral("10"));
      if (column(w, "BMMC00") != QStringList{QStringLiteral("李明")}) faults << QStringLiteral("over 10%: ") + column(w, "BMMC00").join(',');
      auto sheet_step = exportSheet(c, w->BtnTSDY, dir.filePath(QStringLiteral("averages.xlsx")));
      const QString sheet = co_await sheet_step;
      // The sheet must state the limit in force, since the list is incomplete without that note.
      // The signature line shows that the foot of the sheet was written too.
      if (!sheet.contains(QStringLiteral("出院病人次均费用报表")) || !sheet.contains(QStringLiteral("人均增长比例>= 10 %")) ||
          !sheet.contains(QStringLiteral("单位负责人:")))
        faults << QStringLiteral("averages sheet: ") + sheet.left(240);
      HIS_STEP(c.click(w->BtnExit));
    }
    // 病人出入院次数统计: the discharges of the 26th of last month, 单病六 from
    // 内科病区 and 单病七 from 外科病区.
    HIS_STEP(c.pick(frmMain->action("Action_BB_RCYQKBB")));
    HIS_STEP(c.until("the admission counts", [] { return desk("frmZYSF_BQBRRCY_BB0000") != nullptr; }));
    {
      auto* w = static_cast<statistics::TfrmZYSF_BQBRRCY_BB0000*>(desk("frmZYSF_BQBRRCY_BB0000"));
      w->edFromDate->setDate(lastMonth.addDays(25));
      w->edToDate->setDate(lastMonth.addDays(25));
      // The window can count admissions or discharges. The second button chooses the discharges,
      // and the printed title below confirms it.
      HIS_STEP(c.click(report_framework::Control<QRadioButton>(*w, "RadioButton2")));
      HIS_STEP(c.click(w->BtnQuery));
      HIS_STEP(c.until("the counts", [w] { return Cashier::activeModal() || w->Result->rowCount() > 0; }));
      const QStringList totals = column(w, "XMHJ00");
      // Two rows with 2 each are expected although there are two wards with one patient each. The
      // wards are columns of this report, and the column read here is their total.
      if (totals != QStringList({QStringLiteral("2"), QStringLiteral("2")}))
        faults << QStringLiteral("counts: ") + totals.join(',');
      HIS_STEP(c.click(w->BtnPrint));
      auto counts_step = printListPreview(c);
      const QString counts = co_await counts_step;
      if (!counts.contains(QStringLiteral("出院病人出入院次数报表")) || !counts.contains(QStringLiteral("单位: 次")) ||
          !counts.contains(QStringLiteral("外科病区")))
        faults << QStringLiteral("counts list: ") + counts.left(200);
      HIS_STEP(c.click(w->BtnExit));
    }
    // 择期手术平均术前住院天数查询: last month 单病六's elective operation a day
    // after his admission; 单病七's with a temporary charge left out.
    HIS_STEP(c.pick(frmMain->action("ACTION_ZQSSPJSQZYTS")));
    HIS_STEP(c.until("the elective operations", [] { return desk("frmZYSF_ZQSSPJSQZYTS") != nullptr; }));
    {
      auto* w = static_cast<statistics::TfrmZYSF_ZQSSPJSQZYTS*>(desk("frmZYSF_ZQSSPJSQZYTS"));
      w->edFromDate->setDate(lastMonth);
      w->edToDate->setDate(lastMonth.addMonths(1).addDays(-1));
      HIS_STEP(c.click(w->BtnQuery));
      HIS_STEP(c.until("the operations", [w] { return Cashier::activeModal() || w->Result->rowCount() > 0; }));
      // The second row has no name and carries the average. A single operation a day after
      // admission gives 1 in both rows, and the stay with the temporary charge is missing.
      if (column(w, "XM0000") != QStringList({QStringLiteral("单病六"), QString()}) ||
          column(w, "SQTS00") != QStringList({QStringLiteral("1"), QStringLiteral("1")}))
        faults << QStringLiteral("elective: ") + column(w, "XM0000").join(',') + '|' + column(w, "SQTS00").join(',');
      // The summary goes to the printer without a preview, so printListPreview cannot be used. The
      // counter is noted first and then watched.
      const int before = printed();
      HIS_STEP(c.click(report_framework::Control<QPushButton>(*w, "BtnTJ")));
      HIS_STEP(c.until("the summary printed", [&] { return Cashier::activeModal() || printed() > before; }));
      const QStringList summary = printedSince(before);
      // An empty list is tested before its last element is read. The ward must be in the text, as
      // the summary is grouped by wards.
      if (summary.isEmpty() || !summary.last().contains(QStringLiteral("择期手术平均术前住院天数")) ||
          !summary.last().contains(QStringLiteral("内科病区")))
        faults << QStringLiteral("elective summary: ") + summary.join('|').left(200);
      auto sheet_step = exportSheet(c, w->BtnTSDY, dir.filePath(QStringLiteral("elective.xlsx")));
      const QString sheet = co_await sheet_step;
      if (!sheet.contains(QStringLiteral("择期手术平均术前住院天数一览表")) || !sheet.contains(QStringLiteral("单病六")))
        faults << QStringLiteral("elective sheet: ") + sheet.left(200);
      HIS_STEP(c.click(w->BtnExit));
    }
    // 本院离休病人统计, by patient and by ward: last month's retired cadres
    // 农合三 (内科病区, 484.00) and 单病七 (外科病区, 292.40).
    HIS_STEP(c.pick(frmMain->action("Action_TJ_BYLXBRTJBR")));
    HIS_STEP(c.until("the retired cadres by patient", [] { return desk("FrmZYSF_TJ_BYLXBRTJBR") != nullptr; }));
    {
      auto* w = static_cast<statistics::TFrmZYSF_TJ_BYLXBRTJBR*>(desk("FrmZYSF_TJ_BYLXBRTJBR"));
      w->edFromDate->setDate(lastMonth);
      // The times are set along with the dates, so that the last day of the month is covered up to
      // its last second.
      w->edFromTime->setTime(QTime(0, 0, 0));
      w->edToDate->setDate(lastMonth.addMonths(1).addDays(-1));
      w->edToTime->setTime(QTime(23, 59, 59));
      HIS_STEP(c.click(w->BtnQuery));
      HIS_STEP(c.until("the retired cadres", [w] { return Cashier::activeModal() || w->Result->rowCount() > 0; }));
      QStringList names = column(w, "XM0000");
      // Both the found and the wanted names are sorted, because their order in the report is not
      // tested.
      names.sort();
      QStringList want{QStringLiteral("农合三"), QStringLiteral("单病七")};
      want.sort();
      if (names != want) faults << QStringLiteral("retired: ") + names.join(',');
      // The print button of this window opens the grid printer. One patient's amount is looked for
      // in the sheet, next to the title.
      auto sheet_step = exportSheet(c, w->BtnPrint, dir.filePath(QStringLiteral("retired.xlsx")));
      const QString sheet = co_await sheet_step;
      if (!sheet.contains(QStringLiteral("本院住院离休病人统计（按病人）")) || !sheet.contains(QStringLiteral("484")))
        faults << QStringLiteral("retired sheet: ") + sheet.left(200);
      HIS_STEP(c.click(w->BtnExit));
    }
    HIS_STEP(c.pick(frmMain->action("Action_TJ_BYLXBRTJBQ")));
    HIS_STEP(c.until("the retired cadres by ward", [] { return desk("FrmZYSF_TJ_BYLXBRTJBQ") != nullptr; }));
    {
      auto* w = static_cast<statistics::TFrmZYSF_TJ_BYLXBRTJBQ*>(desk("FrmZYSF_TJ_BYLXBRTJBQ"));
      w->edFromDate->setDate(lastMonth);
      w->edFromTime->setTime(QTime(0, 0, 0));
      w->edToDate->setDate(lastMonth.addMonths(1).addDays(-1));
      w->edToTime->setTime(QTime(23, 59, 59));
      HIS_STEP(c.click(w->BtnQuery));
      // This window fills a sheet and not the grid. It has its own count of rows for the wait, as
      // the common result model would stay empty.
      HIS_STEP(c.until("the sheet", [w] { return Cashier::activeModal() || w->resultRows() > 0; }));
      const printing::Workbook& s = w->Sheet();
      // The wards are the columns of the sheet, with their names in row 3 from column 3 on. The
      // first item must stand below them in row 4.
      if (s.text(3, 3) != QStringLiteral("内科病区") || s.text(3, 4) != QStringLiteral("外科病区") ||
          s.text(4, 1).isEmpty())
        faults << QStringLiteral("retired sheet by ward: ") + s.text(3, 3) + s.text(3, 4);
      int total = 0;
      // The total row is searched for by its caption, since the number of items above it varies.
      // The caption has a space between its two characters.
      for (int r = 4; r < s.maxRow; ++r)
        if (s.text(r, 1) == QStringLiteral("合 计")) total = r;
      // 484.00 and 292.40 make 776.40, the two patients of the list before. The whole is in column
      // 2, next to the caption.
      if (total == 0 || s.text(total, 2) != QStringLiteral("776.40")) faults << QStringLiteral("retired total: ") + s.text(total, 2);
      const int before = printed();
      // Here the sheet is sent to the printer at once. The heading of the first column in the PDF
      // shows that the table was printed.
      HIS_STEP(c.click(w->BtnPrint));
      HIS_STEP(c.until("the sheet printed", [&] { return Cashier::activeModal() || printed() > before; }));
      const QStringList sheetPdf = printedSince(before);
      if (sheetPdf.isEmpty() || !sheetPdf.last().contains(QStringLiteral("发票项目")))
        faults << QStringLiteral("retired sheet print: ") + sheetPdf.join('|').left(200);
      HIS_STEP(c.click(w->BtnExit));
    }
    // 病人流动统计: today the temporary stay 省保壬 in 内科病区; last month's
    // figures add up ward by ward.
    HIS_STEP(c.pick(frmMain->action("Action_BQ_Brldtj")));
    HIS_STEP(c.until("the patient flow", [] { return desk("frmBq_Brldtj") != nullptr; }));
    {
      auto* w = static_cast<statistics::TfrmBq_Brldtj*>(desk("frmBq_Brldtj"));
      auto* kind = report_framework::Control<TExpandComboBox>(*w, "ExpandComboBox1");
      // The drop-down decides which stays are counted. The third entry restricts the view to the
      // temporary ones, of which the demo has one today.
      kind->setCurrentIndex(2);
      HIS_STEP(c.click(w->BtnQuery));
      HIS_STEP(c.until("today's flow", [w] { return Cashier::activeModal() || w->Result->rowCount() > 0; }));
      const int internal = int(column(w, "BMMC00").indexOf(QStringLiteral("内科病区")));
      // The ward must show the one temporary stay, and the footer must show 1 too. If the stay
      // were counted in a second ward as well, the footer would be 2.
      if (internal < 0 || column(w, "TEMP01").value(internal) != QLatin1String("1") || footer(w, "TEMP01") != QLatin1String("1"))
        faults << QStringLiteral("temporary today: ") + column(w, "TEMP01").join(',');
      kind->setCurrentIndex(0);
      // The second tab covers a period instead of the current day. The drop-down goes back to its
      // first entry beforehand, so that the figures are not limited to temporary stays.
      w->PageControl1->setCurrentIndex(statistics::TfrmBq_Brldtj::kPeriod);
      w->edFromDate->setDate(lastMonth);
      w->edToDate->setDate(lastMonth.addMonths(1).addDays(-1));
      HIS_STEP(c.click(w->BtnQuery));
      HIS_STEP(c.until("last month's flow", [w] { return Cashier::activeModal() || w->Result->rowCount() > 0; }));
      // Reads one figure of a row as a number. An empty cell counts as 0, which fits a ward
      // without movements.
      const auto n = [&](const char* f, int r) { return column(w, f).value(r).toInt(); };
      // The number at the end must be the number at the start plus those who came in two ways and
      // less those who left in two ways. The test is made for each ward, so an error cannot cancel
      // out between wards.
      for (int r = 0; r < w->Result->rowCount(); ++r)
        if (n("TEMP06", r) != n("TEMP01", r) + n("TEMP02", r) + n("TEMP04", r) - n("TEMP03", r) - n("TEMP05", r))
          faults << QStringLiteral("flow of ") + column(w, "BMMC00").value(r);
      HIS_STEP(c.click(w->BtnPrint));
      auto flow_step = printListPreview(c);
      const QString flow = co_await flow_step;
      if (!flow.contains(QStringLiteral("病人流动统计")) || !flow.contains(QStringLiteral("期末在院人数")))
        faults << QStringLiteral("flow list: ") + flow.left(200);
      HIS_STEP(c.click(w->BtnExit));
    }
    // 医院出院病人调查表: last month's discharges of 外科, 省保二 and 单病七,
    // each on a form of its own with its diagnosis and charges.
    HIS_STEP(c.pick(frmMain->action("Action_CYBRDCB")));
    // This window is found by its type among the main window's children, and not by its name
    // through desk(). Its closing is later watched for in the same way.
    HIS_STEP(c.until("the survey form", [] { return frmMain->findChild<statistics::TFrmZYSF_CYBRDCB*>() != nullptr; }));
    {
      auto* w = frmMain->findChild<statistics::TFrmZYSF_CYBRDCB*>();
      w->edFromDate->setDate(lastMonth);
      w->edToDate->setDate(lastMonth.addMonths(1).addDays(-1));
      // The department is given by its name as a text. It limits the list to the discharges of
      // that department.
      w->edKSMC->setText(QStringLiteral("外科"));
      HIS_STEP(c.click(w->BtnQuery));
      HIS_STEP(c.until("the discharges", [w] { return Cashier::activeModal() || w->Result->rowCount() > 0; }));
      QStringList names;
      for (int r = 0; r < w->Result->rowCount(); ++r)
        names << w->Result->editText(r, w->Result->columnOfField(QStringLiteral("XM0000"))).trimmed();
      if (!names.contains(QStringLiteral("省保二")) || !names.contains(QStringLiteral("单病七")))
        faults << QStringLiteral("survey list: ") + names.join(',');
      HIS_STEP(c.click(w->BtallPrint));
      auto survey_step = printListPreview(c);
      const QString survey = co_await survey_step;
      // The button prints a form for each patient into one document. Both names, the diagnosis
      // with its code and the number of the form must be in it; what is missing is reported one by
      // one.
      for (const QString& part : {QStringLiteral("省保二"), QStringLiteral("单病七"), QStringLiteral("急性阑尾炎"),
                                  QStringLiteral("47.0901"), QStringLiteral("卫统4表")})
        if (!survey.contains(part)) faults << QStringLiteral("survey form lacks ") + part + QStringLiteral(": ") + survey.left(200);
      HIS_STEP(c.click(w->BtnExit));
      HIS_STEP(c.until("the survey form closed", [] { return frmMain->findChild<statistics::TFrmZYSF_CYBRDCB*>() == nullptr; }));
    }
    // 住院病人借床费用统计表: 借床八 of 内科 on a bed of 外科病区 last month,
    // 253.50 by accounting item; the sheet read back.
    HIS_STEP(c.pick(frmMain->action("Action_ZY_ZYBRJCFYTJB")));
    HIS_STEP(c.until("the borrowed beds", [] { return desk("frmZYSF_ZYBRJCFYTJ") != nullptr; }));
    {
      auto* w = static_cast<statistics::TfrmZYSF_ZYBRJCFYTJ*>(desk("frmZYSF_ZYBRJCFYTJ"));
      w->edFromDate->setDate(lastMonth);
      w->edFromTime->setTime(QTime(0, 0, 0));
      w->edToDate->setDate(lastMonth.addMonths(1).addDays(-1));
      w->edToTime->setTime(QTime(23, 59, 59));
      // Chooses the charge table instead of the other layout. It has to happen before the query,
      // which builds its columns accordingly.
      report_framework::Control<QRadioButton>(*w, "rb_FYMXB")->setChecked(true);
      HIS_STEP(c.click(w->BtnQuery));
      HIS_STEP(c.until("the borrowed stays", [w] { return Cashier::activeModal() || w->Result->rowCount() > 0; }));
      const QStringList stays = column(w, "BZSM01");
      // The stay must be listed and the total must come last. 253.5 can be stored exactly as a
      // double, so the direct comparison is sound.
      if (!stays.contains(QStringLiteral("2612851")) || stays.value(stays.size() - 1) != QStringLiteral("合计") ||
          column(w, "XMHJ00").value(stays.indexOf(QStringLiteral("2612851"))).toDouble() != 253.5)
        faults << QStringLiteral("borrowed beds: ") + stays.join(',') + QLatin1Char('/') + column(w, "XMHJ00").join(',');
      auto sheet_step = exportSheet(c, w->BtnTSDY, dir.filePath(QStringLiteral("borrowed.xlsx")));
      const QString sheet = co_await sheet_step;
      if (!sheet.contains(QStringLiteral("住院病人借床费用统计")) || !sheet.contains(QStringLiteral("2612851")))
        faults << QStringLiteral("borrowed sheet: ") + sheet.left(200);
      HIS_STEP(c.click(w->BtnExit));
    }
    // 在院病人(财务)费用报表: today's patients in hospital by ward, the whole
    // their sum, each patient on the second tab; the list printed.
    HIS_STEP(c.pick(frmMain->action("Action_TJ_ZYBRCWFY")));
    HIS_STEP(c.until("the finance charges", [] { return desk("frmZYSF_ZYBRCWFYTJ") != nullptr; }));
    {
      auto* w = static_cast<statistics::TfrmZYSF_ZYBRCWFYTJ*>(desk("frmZYSF_ZYBRCWFYTJ"));
      HIS_STEP(c.click(w->BtnQuery));
      HIS_STEP(c.until("the wards' charges", [w] { return Cashier::activeModal() || w->Result->rowCount() > 1; }));
      const QStringList wards = column(w, "BMMC00"), totals = column(w, "XMHJ00"), deposits = column(w, "SFXM97");
      double charged = 0, paid = 0;
      // Charges and deposits are added in the same loop by means of the comma operator. The last
      // row is the whole and is not included.
      for (int r = 0; r + 1 < totals.size(); ++r) charged += totals[r].toDouble(), paid += deposits[r].toDouble();
      // The amounts were added as floating point numbers, so small rounding errors are allowed
      // for. The limit of a tenth of a cent is below the smallest real difference.
      if (wards.value(wards.size() - 1) != QStringLiteral("总 计") || qAbs(totals.last().toDouble() - charged) > 0.001 ||
          qAbs(deposits.last().toDouble() - paid) > 0.001 || charged <= 0)
        faults << QStringLiteral("finance wards: ") + wards.join(',') + QLatin1Char('/') + totals.join(',');
      // The patients of the second tab come from the query already made. There must be at least as
      // many as there are ward rows, the total included.
      w->ShowPage(statistics::TfrmZYSF_ZYBRCWFYTJ::kPatients);
      if (w->Result->rowCount() < wards.size()) faults << QStringLiteral("finance patients: %1").arg(w->Result->rowCount());
      HIS_STEP(c.click(w->BtnPrint));
      auto finance_step = printListPreview(c);
      const QString finance = co_await finance_step;
      if (!finance.contains(QStringLiteral("在院病人(财务)费用统计表")) || !finance.contains(QStringLiteral("住院号")))
        faults << QStringLiteral("finance list: ") + finance.left(200);
      HIS_STEP(c.click(w->BtnExit));
    }
    // 出院病人费用报表: last month's discharges by invoice item, 借床八's
    // 253.50 among them, 市保一 blue and 农合三 green, the total row last.
    HIS_STEP(c.pick(frmMain->action("Action_BB_CYBRFYBB")));
    HIS_STEP(c.until("the discharged charges", [] { return desk("frmZYSF_CYBRFY_BB") != nullptr; }));
    {
      auto* w = static_cast<statistics::TfrmZYSF_CYBRFY_BB*>(desk("frmZYSF_CYBRFY_BB"));
      w->edFromDate->setDate(lastMonth);
      w->edFromTime->setTime(QTime(0, 0, 0));
      w->edToDate->setDate(lastMonth.addMonths(1).addDays(-1));
      w->edToTime->setTime(QTime(23, 59, 59));
      // The button groups the charges by invoice item. It is clicked before the query, as the
      // columns are built from this choice.
      HIS_STEP(c.click(report_framework::Control<QRadioButton>(*w, "rbFPXM")));
      HIS_STEP(c.click(w->BtnQuery));
      HIS_STEP(c.until("the discharged patients", [w] { return Cashier::activeModal() || w->Result->rowCount() > 1; }));
      const QStringList numbers = column(w, "ZYH000"), names = column(w, "XM0000"), totals = column(w, "XMHJ00");
      const int borrowed = numbers.indexOf(QStringLiteral("2612851"));
      const int city = names.indexOf(QStringLiteral("市保一")), rural = names.indexOf(QStringLiteral("农合三"));
      // The stay's total, the caption of the last row and the colours of two patients are tested
      // together. The colours stand for the kind of insurance and come from the function that the
      // grid uses.
      if (borrowed < 0 || totals.value(borrowed).toDouble() != 253.5 || numbers.last() != QStringLiteral("合   计") ||
          city < 0 || rural < 0 || statistics::DischargedRowColours(*w->Result, city).text != statistics::kRowBlue ||
          statistics::DischargedRowColours(*w->Result, rural).text != QColor(0, 128, 0))
        faults << QStringLiteral("discharged charges: ") + numbers.join(',') + QLatin1Char('/') + totals.join(',');
      HIS_STEP(c.click(w->BtnPrint));
      auto discharged_step = printListPreview(c);
      const QString discharged = co_await discharged_step;
      if (!discharged.contains(QStringLiteral("出院病人费用报表")) || !discharged.contains(QStringLiteral("2612851")))
        faults << QStringLiteral("discharged list: ") + discharged.left(200);
      HIS_STEP(c.click(w->BtnExit));
    }
    // 病人结算费用报表: last month's settlements per patient, 借床八's 253.50
    // among them and the count under the list; per ward the same whole.
    HIS_STEP(c.pick(frmMain->action("Action_BB_JSBRFYBB")));
    HIS_STEP(c.until("the settled charges", [] { return desk("frmZYSF_BB_JSBRFY") != nullptr; }));
    {
      auto* w = static_cast<statistics::TfrmZYSF_BB_JSBRFY*>(desk("frmZYSF_BB_JSBRFY"));
      w->edFromDate->setDate(lastMonth);
      w->edFromTime->setTime(QTime(0, 0, 0));
      w->edToDate->setDate(lastMonth.addMonths(1).addDays(-1));
      w->edToTime->setTime(QTime(23, 59, 59));
      HIS_STEP(c.click(w->BtnQuery));
      HIS_STEP(c.until("the settled patients", [w] { return Cashier::activeModal() || w->Result->rowCount() > 1; }));
      const QStringList numbers = column(w, "ZYH000"), totals = column(w, "XMHJ00");
      const int borrowed = numbers.indexOf(QStringLiteral("2612851"));
      // The label under the list states the number of patients. It is kept because the print must
      // repeat it word for word.
      const QString count = report_framework::Control<QLabel>(*w, "StatusPanel0")->text();
      // The list has one row more than there are patients, namely the total. The number in the
      // label must therefore be the length of the list less one.
      if (borrowed < 0 || totals.value(borrowed).toDouble() != 253.5 || numbers.last() != QStringLiteral("合计") ||
          count != QStringLiteral("合计人数:%1人").arg(numbers.size() - 1))
        faults << QStringLiteral("settled charges: ") + numbers.join(',') + QLatin1Char('/') + totals.join(',') + count;
      HIS_STEP(c.click(w->BtnPrint));
      auto settled_step = printListPreview(c);
      const QString settled = co_await settled_step;
      if (!settled.contains(QStringLiteral("病人结算费用报表")) || !settled.contains(QStringLiteral("2612851")) ||
          !settled.contains(count))
        faults << QStringLiteral("settled list: ") + settled.left(200);
      auto* shape = report_framework::Control<TExpandComboBox>(*w, "EX_TJFS00");
      // The grouping is chosen by its caption, but it takes effect with the next query.
      shape->setCurrentIndex(shape->findText(QStringLiteral("按病区统计")));
      HIS_STEP(c.click(w->BtnQuery));
      // The patients' rows are still there after the click, so the wait is for the ward name
      // column, which the new grouping brings with it.
      HIS_STEP(c.until("the settled wards", [w] { return Cashier::activeModal() || w->Result->columnOfField(QStringLiteral("BMMC00")) >= 0; }));
      const QStringList units = column(w, "BMMC00"), unitTotals = column(w, "XMHJ00");
      // The totals were copied from the first listing, so they are still at hand. Both groupings
      // cover the same settlements, and the two grand totals must match to the character.
      if (units.value(units.size() - 1) != QStringLiteral("合计") || unitTotals.value(unitTotals.size() - 1) != totals.last())
        faults << QStringLiteral("settled wards: ") + units.join(',') + QLatin1Char('/') + unitTotals.join(',');
      auto settled_sheet_step = exportSheet(c, w->BtnTSDY, dir.filePath(QStringLiteral("settled.xlsx")));
      const QString settledSheet = co_await settled_sheet_step;
      if (!settledSheet.contains(QStringLiteral("病人结算费用报表")) || !settledSheet.contains(QStringLiteral("病区名称")))
        faults << QStringLiteral("settled sheet: ") + settledSheet.left(200);
      HIS_STEP(c.click(w->BtnExit));
    }
    // 住院科室项目统计: since last month by executing department, the total
    // row first and equal to the items' rows; the quantities' list in 次.
    HIS_STEP(c.pick(frmMain->action("Action_BB_ZYKSXMBB")));
    HIS_STEP(c.until("the items by department", [] { return desk("frmZYSF_ZYKSXM_BB") != nullptr; }));
    {
      auto* w = static_cast<statistics::TfrmZYSF_ZYKSXM_BB*>(desk("frmZYSF_ZYKSXM_BB"));
      // Just the start is set, and the end date stays at the window's proposal. The period runs
      // from last month up to now.
      w->edFromDate->setDate(lastMonth);
      w->edFromTime->setTime(QTime(0, 0, 0));
      w->edToTime->setTime(QTime(23, 59, 59));
      HIS_STEP(c.click(w->BtnQuery));
      HIS_STEP(c.until("the items", [w] { return Cashier::activeModal() || w->Result->rowCount() > 1; }));
      const QStringList names = column(w, "XMMC00"), totals = column(w, "XMHJ00");
      Money items;
      // The amounts are shown with thousands separators, which are removed before parsing. A text
      // such as 1,234.50 might not be read as an amount otherwise.
      for (int r = 1; r < totals.size(); ++r) items += Money::parse(QString(totals[r]).remove(',')).value_or(Money());
      int named = 0;
      // The departments are columns with a common prefix, and unused ones are hidden. At least two
      // visible ones are required, so that the division by department is really tested.
      for (int col = 0; col < w->Result->columnCount(); ++col)
        if (w->Result->column(col).field.startsWith(QStringLiteral("SFXM"), Qt::CaseInsensitive) && w->Result->column(col).visible) ++named;
      // The total comes first in this report. Its amount must equal the sum of the item rows below
      // it.
      if (names.value(0) != QStringLiteral("总 计") || totals.size() < 2 ||
          Money::parse(QString(totals[0]).remove(',')).value_or(Money()) != items || named < 2)
        faults << QStringLiteral("items by department: ") + names.join(',') + QLatin1Char('/') + totals.join(',');
      // The window now counts quantities and not money. The printed list must state the unit and
      // the kind of counting, as the numbers alone would not show the difference.
      HIS_STEP(c.click(report_framework::Control<QRadioButton>(*w, "ckSLTJ")));
      HIS_STEP(c.click(w->BtnQuery));
      HIS_STEP(c.until("the quantities", [w] { return Cashier::activeModal() || w->Result->rowCount() > 1; }));
      HIS_STEP(c.click(w->BtnPrint));
      auto items_step = printListPreview(c);
      const QString listed = co_await items_step;
      if (!listed.contains(QStringLiteral("住院科室项目报表")) || !listed.contains(QStringLiteral("单位: 次")) ||
          !listed.contains(QStringLiteral("按执行科室统计数量")))
        faults << QStringLiteral("items list: ") + listed.left(200);
      auto items_sheet_step = exportSheet(c, w->BtnTSDY, dir.filePath(QStringLiteral("items.xlsx")));
      const QString itemsSheet = co_await items_sheet_step;
      if (!itemsSheet.contains(QStringLiteral("住院科室项目报表")) || !itemsSheet.contains(QStringLiteral("总 计")))
        faults << QStringLiteral("items sheet: ") + itemsSheet.left(200);
      HIS_STEP(c.click(w->BtnExit));
    }
    // 医院材料项目查询: the common materials since last month, 借床八's
    // among them, each department's column summed.
    HIS_STEP(c.pick(frmMain->action("Action_CLXMTJ")));
    HIS_STEP(c.until("the material items", [] { return desk("frm_clcxtj") != nullptr; }));
    {
      auto* w = static_cast<statistics::Tfrm_clcxtj*>(desk("frm_clcxtj"));
      w->edFromDate->setDate(lastMonth);
      w->edFromTime->setTime(QTime(0, 0, 0));
      w->edToTime->setTime(QTime(23, 59, 59));
      HIS_STEP(c.click(w->BtnQuery));
      HIS_STEP(c.until("the materials", [w] { return Cashier::activeModal() || w->Result->rowCount() > 0; }));
      const QStringList names = column(w, "XMMC00");
      Money departments;
      // The sum runs over the footers of the visible department columns, not over rows. It must
      // equal the footer of the total column.
      for (int col = 0; col < w->Result->columnCount(); ++col)
        if (w->Result->column(col).field.startsWith(QStringLiteral("SFXM"), Qt::CaseInsensitive) && w->Result->column(col).visible)
          departments += Money::parse(QString(w->Result->footerValue(col)).remove(',')).value_or(Money());
      // The material used by the known stay must be listed. A sum of zero is a fault, as it would
      // also equal an empty total.
      if (!names.contains(QStringLiteral("医用纱布")) || departments.isZero() ||
          departments != Money::parse(QString(footer(w, "XMHJ00")).remove(',')).value_or(Money()))
        faults << QStringLiteral("material items: ") + names.join(',') + QLatin1Char('/') + footer(w, "XMHJ00");
      HIS_STEP(c.click(w->BtnPrint));
      auto materials_step = printListPreview(c);
      const QString materials = co_await materials_step;
      if (!materials.contains(QStringLiteral("住院科室项目报表")) || !materials.contains(QStringLiteral("医用纱布")))
        faults << QStringLiteral("materials list: ") + materials.left(200);
      HIS_STEP(c.click(w->BtnExit));
    }
    // 科室费用分科核算统计, twice: one window; last month's charges by
    // ordering and executing department, the departments' totals adding up
    // to the whole; the sheet read back.
    HIS_STEP(c.pick(frmMain->action("Action_CX_FYFKTJ")));
    HIS_STEP(c.until("the department accounting", [] { return desk("FrmZYSF_KSFYHSTJ") != nullptr; }));
    HIS_STEP(c.pick(frmMain->action("Action_CX_FYFKTJ")));
    // The second command must have raised the window that was already open. The check is made
    // before the window is queried.
    if (windows("FrmZYSF_KSFYHSTJ") != 1) faults << QStringLiteral("accounting windows: %1").arg(windows("FrmZYSF_KSFYHSTJ"));
    {
      auto* w = static_cast<statistics::TFrmZYSF_KSFYHSTJ*>(desk("FrmZYSF_KSFYHSTJ"));
      w->edFromDate->setDate(lastMonth);
      w->edToDate->setDate(lastMonth.addMonths(1).addDays(-1));
      HIS_STEP(c.click(w->BtnQuery));
      HIS_STEP(c.until("the departments", [w] { return Cashier::activeModal() || w->Result->rowCount() > 1; }));
      const QStringList first = column(w, "KDKSMC"), second = column(w, "KDYSKS"), totals = column(w, "XMHJ00");
      double departments = 0;
      // The rows are grouped by ordering department, and each group closes with a row of its own
      // total. Adding just these rows gives the whole without counting the details again.
      for (int r = 0; r < second.size(); ++r)
        if (second[r] == QStringLiteral("合计")) departments += totals[r].toDouble();
      // The last row is the summary of the report. The departments' totals must reach it within a
      // tenth of a cent and must be more than zero.
      if (first.value(first.size() - 1) != QStringLiteral("汇总") || departments <= 0 ||
          qAbs(departments - totals.last().toDouble()) > 0.001)
        faults << QStringLiteral("department accounting: ") + first.join(',') + QLatin1Char('/') + totals.join(',');
      auto sheet_step = exportSheet(c, w->BtnTSDY, dir.filePath(QStringLiteral("accounting.xlsx")));
      const QString sheet = co_await sheet_step;
      if (!sheet.contains(QStringLiteral("科室分科核算汇总统计报表")) || !sheet.contains(QStringLiteral("汇总")))
        faults << QStringLiteral("accounting sheet: ") + sheet.left(200);
      HIS_STEP(c.click(w->BtnExit));
    }
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0) << stopped().toStdString();
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

// TEST_P only defines the cases; they get their parameters from an instantiation. Without this
// line none of the tests above would be run.
HIS_INSTANTIATE_DB_TEST(ReportDesks);

}  // namespace
}  // namespace his::acceptance
