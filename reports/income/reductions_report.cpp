/*
 * Builds the window that lists reductions granted to inpatients over a period, as a specification
 * of settings and callbacks handed to the shared report window. compose turns the controls into
 * one query on a view, and the column callback then picks, titles and totals the fields shown. The
 * reason box is created in addControls and later found by its object name, so it must exist before
 * fillControls or compose asks for it. Both prints take the grid as it stands, under the same
 * title and period line.
 */
#include "reports/income/reductions_report.h"

#include <QDate>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>

#include "core/messages/messages.h"
#include "core/session/session_state.h"
#include "core/widgets/input_controls.h"
#include "core/widgets/lookup_edit.h"
#include "printing/grid_report.h"
#include "printing/print_grid_form.h"
#include "reports/income/list_print.h"

namespace his::income {

using report_framework::Control;
using report_framework::ReportSpec;
using report_framework::TfrmReportWindow;

namespace {

// The period line of the prints: "统计时间:" and the two instants.
QString periodText(const TfrmReportWindow& w) { return report_framework::PeriodText(QStringLiteral("统计时间"), w.period()); }

// Each filter appends its own "and" after the base condition 1 = 1, so an unset filter adds
// nothing and needs no special case. The order clause has to stay last.
void compose(const TfrmReportWindow& w, QString& sql, Binds& binds) {
  sql = QStringLiteral("select * from VW_ZY_BRFPJM where 1 = 1");
  const int kind = Control<QComboBox>(w, "edBDYY00")->currentIndex();
  // List position and stored code run in opposite directions: position 1, before charging, selects
  // '4' and position 2, after charging, selects '3'. The blank first entry adds no condition.
  if (kind == 1) sql += QStringLiteral(" and JMBZ00 = '4'");
  if (kind == 2) sql += QStringLiteral(" and JMBZ00 = '3'");
  report_framework::AddPeriodConditions(sql, binds, QStringLiteral("CZRQ00"), QStringLiteral("CZSJ00"), QStringLiteral("CZRQ"), w.period());
  const QString approver = w.edSFY000->text().trimmed();
  if (!approver.isEmpty()) {
    sql += QStringLiteral(" and JMSHR0 = :lvJMSHR0");
    binds.push_back({QStringLiteral(":lvJMSHR0"), approver});
  }
  sql += QStringLiteral(" order by PXXH00");
}

}  // namespace

ReportSpec ReductionsSpec() {
  ReportSpec s;
  s.caption = QStringLiteral("住院收费减免统计报表");
  s.failureCaption = QStringLiteral("住院收费减免统计报表统计失败!");
  s.period = report_framework::PeriodDefault::P1;
  s.periodLabel = QStringLiteral("操作日期");
  // The window's operator lookup serves as the approver filter here: addControls labels it so, and
  // compose compares its text with JMSHR0.
  s.operatorLookup = true;
  s.operatorView = QStringLiteral("VW_SF_YGBM00");
  s.hasSpecial = true;
  s.run = report_framework::RunKind::R2;
  s.compose = compose;
  s.checkEmpty = true;
  s.emptyText = QStringLiteral("没有满足条件的信息,请重新输入查询条件进行统计!");
  s.emptyCaption = QStringLiteral("信息提示");
  s.captions.types = {{QStringLiteral("JMJE00"), GridValueType::Money}, {QStringLiteral("XMSL00"), GridValueType::Real}};
  // Cancelled reductions come as negative amounts, so the amount total is net: 100.00 granted and
  // -100.00 cancelled add up to 0.00 while both rows stay listed.
  s.adjustColumns = [](const TfrmReportWindow&, Database&, qint64, std::vector<GridColumnSpec>& columns) {
    ShowListedColumns(columns,
                      {{"DQBQMC", "病区名称", 60, GridFooter::StaticText, "合计:"},
                       {"RYCWH0", "床位号", 47, GridFooter::Count},
                       {"ZYH000", "住院号", 57},
                       {"XM0000", "姓名", 48},
                       {"CZRQ00", "操作日期", 59},
                       {"CZSJ00", "操作时间", 60},
                       {"CZYXM0", "操作员", 48},
                       {"XMMC00", "项目名称", 135},
                       {"XMSL00", "数量", 41, GridFooter::Sum},
                       {"JMJE00", "金额", 77, GridFooter::Sum},
                       {"JMSHR0", "审批人", 49},
                       {"JMYY00", "审批原因", 60},
                       {"ZXRQ00", "审批日期", 60},
                       {"SQCZYM", "申请操作员", 72}},
                      {QStringLiteral("JMJE00")}, QStringLiteral("0.00"));
  };
  s.addControls = [](TfrmReportWindow& w, QBoxLayout* box) {
    auto* approver = new QLabel(QStringLiteral("审批人"), w.GroupBox1);
    approver->setBuddy(w.edSFY000);
    box->addWidget(approver);
    auto* label = new QLabel(QStringLiteral("变动原因"), w.GroupBox1);
    box->addWidget(label);
    auto* kind = new QComboBox(w.GroupBox1);
    // compose and fillControls look the box up by this name, so a change here must be made in
    // both.
    kind->setObjectName(QStringLiteral("edBDYY00"));
    kind->addItems({QString(), QStringLiteral("事前减免(未记账减免)"), QStringLiteral("事后减免(已记账减免)")});
    label->setBuddy(kind);
    box->addWidget(kind);
  };
  s.addBelow = [](TfrmReportWindow& w, QBoxLayout* box) {
    auto* bar = new QStatusBar(&w);
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->showMessage(QStringLiteral("金额一栏为负数表示该条记录为撤消减免"));
    bar->setSizeGripEnabled(false);
    box->addWidget(bar);
  };
  s.fillControls = [](TfrmReportWindow& w) {
    // Only the object name changes. The member still points to the same widget, which is why
    // compose can go on reading w.edSFY000.
    w.edSFY000->setObjectName(QStringLiteral("edSHR000"));
    Control<QComboBox>(w, "edBDYY00")->setCurrentIndex(0);
  };
  s.print = [](TfrmReportWindow& w) {
    if (!w.BtnPrint->isEnabled()) return;
    PrintIncomeList(w.DBGridEh1, Session().HospitalShortName + w.windowTitle(), periodText(w));
  };
  // Unlike the list print, this one passes a footer made from the operator's name and today's
  // date.
  s.special = [](TfrmReportWindow& w) {
    if (!w.BtnTSDY->isEnabled()) return;
    printing::PrintGrid(w.DBGridEh1, Session().HospitalShortName + w.windowTitle(), periodText(w),
                        report_framework::ReportFooter(Session().OperatorName, QDate::currentDate()), QString(), QString(), QString());
  };
  return s;
}

TfrmReportWindow* NewReductionsReport(Database& db) {
  auto* w = new TfrmReportWindow(db, ReductionsSpec());
  w->setObjectName(QStringLiteral("frmZYSF_FYJM00_RBB000"));
  return w;
}

}  // namespace his::income
