// The report framework's desks on the demo as shipped, reached from the main
// window as a cashier reaches them: the menu template of deposit payments
// under 报表 (its parameters cancelled, then filled, then its preview and
// export), and 住院动态分析查询 over a month of charges (查询, 停止, again,
// dates reversed).
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDateEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include "app/tests/cashier_desks.h"
#include "printing/templates/template_param_form.h"
#include "printing/templates/template_preview_form.h"
#include "report_framework/income_cube_form.h"

namespace his::acceptance {
namespace {

class ReportDesks : public CashierDesks {
 protected:
  // A menu item of the main window by its caption, in sub-menus too.
  static QAction* menuItem(const QString& caption) {
    std::function<QAction*(QMenu*)> search = [&](QMenu* m) -> QAction* {
      for (QAction* a : m->actions()) {
        if (a->text() == caption) return a;
        if (a->menu())
          if (QAction* found = search(a->menu())) return found;
      }
      return nullptr;
    };
    for (QAction* top : frmMain->menuBar()->actions())
      if (top->menu())
        if (QAction* found = search(top->menu())) return found;
    return nullptr;
  }
};

TEST_P(ReportDesks, TheMenuTemplateAsksItsParametersAndPreviewsThePayments) {
  QTemporaryDir dir;
  const QString xlsx = dir.filePath(QStringLiteral("payments.xlsx"));
  int pages = 0;
  bool exportShown = false;
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    QAction* item = menuItem(QStringLiteral("预交金收款清单"));
    if (!item || !item->isEnabled()) throw ScenarioStopped{"the template is not on the 报表 menu"};
    // Cancelled parameters: nothing opens.
    HIS_STEP(c.pick(item));
    auto cancel_step = c.modal<printing::TFrm_Tpl_ParamValue>("the template's parameters");
    auto* params = co_await cancel_step;
    HIS_STEP(c.click(params->BtnCancel));
    HIS_STEP(c.until("the parameters to close", [] { return !Cashier::activeModal(); }));
    // Again, from 2000 to today: the preview.
    HIS_STEP(c.pick(item));
    auto params_step = c.modal<printing::TFrm_Tpl_ParamValue>("the template's parameters");
    params = co_await params_step;
    if (auto* from = qobject_cast<QDateEdit*>(params->Control(0))) from->setDate(QDate(2000, 1, 1));
    HIS_STEP(c.click(params->BtnOk));
    auto preview_step = c.modal<printing::TFrm_Tpl_Preview>("the preview");
    auto* preview = co_await preview_step;
    pages = preview->PageCount();
    exportShown = preview->TlBtnExport->isVisible();
    preview->SetFileChooser([&] { return xlsx; });
    HIS_STEP(c.click(preview->TlBtnExport));
    HIS_STEP(c.pick(preview->actClose));
    HIS_STEP(c.until("the preview to close", [] { return !Cashier::activeModal(); }));
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0) << stopped().toStdString();
  EXPECT_GE(pages, 1);
  EXPECT_TRUE(exportShown);
  EXPECT_TRUE(QFile::exists(xlsx));
}

TEST_P(ReportDesks, TheIncomeCubeQueriesAMonthStopsAndQueriesAgain) {
  const QString last = value("select max(CZRQ00) from ZY_FYMX00").toString();
  const QDate day = last.isEmpty() ? QDate::currentDate() : QDate::fromString(last, QStringLiteral("yyyyMMdd"));
  const QDate first(day.year(), day.month(), 1);
  const int expected = value("select count(distinct coalesce(BMMC00, '')) from VW_ZY_KSSRFX where CZRQ00 >= :a and CZRQ00 <= :b",
                             {{":a", first.toString("yyyyMMdd")}, {":b", first.addMonths(1).addDays(-1).toString("yyyyMMdd")}})
                           .toInt();
  int rows = -1, stoppedRows = -1, again = -1, reversed = -1;
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    HIS_STEP(openDesk(c, "Action_TJ_DTFX", "frmZYSF_SRCUBE_FX0000"));
    auto* cube = static_cast<report_framework::TfrmZYSF_SRCUBE_FX0000*>(desk("frmZYSF_SRCUBE_FX0000"));
    cube->edFromDate->setDate(first);
    cube->edToDate->setDate(first.addMonths(1).addDays(-1));
    HIS_STEP(c.click(cube->BitBtnStart));
    rows = cube->DecisionGrid1->model()->rowCount();
    HIS_STEP(c.click(cube->BitBtn1));
    stoppedRows = cube->DecisionGrid1->model()->rowCount();
    HIS_STEP(c.click(cube->BitBtnStart));
    again = cube->DecisionGrid1->model()->rowCount();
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
  EXPECT_EQ(again, rows);
  EXPECT_EQ(reversed, 1);  // an empty cube: its totals row alone
}

HIS_INSTANTIATE_DB_TEST(ReportDesks);

}  // namespace
}  // namespace his::acceptance
