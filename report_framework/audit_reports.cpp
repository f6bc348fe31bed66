/*
 * Builds three audit windows over inpatient charge lines, payments and hand-ins, each from a
 * ReportSpec whose lambdas the report window runs. compose turns the window's controls into a
 * select and its binds, and print hands the grid to PrintAuditList. Controls added by a spec are
 * found again through Control by object name, so a name set in addControls or addBelow must match
 * the one read later. The hand-in audit does the most: its select, totals and slip rows come from
 * the audit service, and its detail grid follows the current row of the main one.
 */
#include "report_framework/audit_reports.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>

#include "cashier/hand_in_print_routines.h"
#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "core/widgets/grid_model.h"
#include "core/widgets/lookup_edit.h"
#include "printing/grid_report.h"
#include "report_framework/audit_service.h"

namespace his::report_framework {

namespace {

QString param(const char* name, const char* fallback) {
  return StoreParam(QString::fromLatin1(name), QString::fromLatin1(fallback));
}

// The date is read from the workstation's clock at each call, so a window left open overnight
// still prints the current day.
QString auditFooter() {
  return QStringLiteral("制表人:") + Session().OperatorName.trimmed() + QStringLiteral("  制表时间:") +
         QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

}  // namespace

void PrintAuditList(TfrmReportWindow& w, const QString& header, const QString& left) {
  printing::PrintGridOnKSSRLayout(w.DBGridEh1, header, left, auditFooter());
}

// Lists charge lines by executing department. The period and an optional department narrow one
// view, and compose adds the department's condition together with its bind so that the two stay in
// step.
ReportSpec DepartmentIncomeAuditSpec() {
  ReportSpec s;
  s.caption = QStringLiteral("住院科室收入稽核");
  s.failureCaption = QStringLiteral("住院科室收入稽核统计失败!");
  s.enterMovesFocus = true;
  s.period = PeriodDefault::P1;
  s.periodLabel = QStringLiteral("统计时间");
  s.run = RunKind::R2;
  s.checkEmpty = true;
  s.emptyText = QStringLiteral("系统查找不到符合条件的信息！");
  s.addControls = [](TfrmReportWindow& w, QBoxLayout* box) {
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("执行科室"), w.GroupBox1));
    auto* department = new QComboBox(w.GroupBox1);
    department->setObjectName(QStringLiteral("edZXKSMC"));
    // Editable, so a department can be typed. compose compares the whole name; there is no search
    // by part of it.
    department->setEditable(true);
    department->setMinimumWidth(140);
    row->addWidget(department);
    box->addLayout(row);
  };
  s.fillControls = [](TfrmReportWindow& w) {
    auto* department = Control<QComboBox>(w, "edZXKSMC");
    department->clear();
    department->addItem(QStringLiteral("所有科室"));
    QSqlQuery q = w.db().select(QStringLiteral("select BMMC00 from VW_ZY_KSSRMC order by BH0000, BMBH00"));
    while (q.next()) department->addItem(q.value(0).toString().trimmed());
    // No entry is chosen at first, which leaves the text empty; compose reads that as every
    // department, the same as 所有科室.
    department->setCurrentIndex(-1);
  };
  s.compose = [](const TfrmReportWindow& w, QString& sql, Binds& binds) {
    // The condition that is true for every row lets the later ones start with "and", whichever of
    // them are present.
    sql = QStringLiteral(" select * from VW_ZY_KSSRJH where 1 = 1 ");
    const QString department = Control<QComboBox>(w, "edZXKSMC")->currentText().trimmed();
    if (!department.isEmpty() && department != QStringLiteral("所有科室")) {
      sql += QStringLiteral(" and ZXKSMC = :lvZXKSMC");
      binds.emplace_back(QStringLiteral(":lvZXKSMC"), department);
    }
    AddPeriodConditions(sql, binds, QStringLiteral("ZXRQ00"), QStringLiteral("ZXSJ00"), QStringLiteral("ZXRQ"), w.period());
    sql += QStringLiteral(" order by ZXRQ00, ZXSJ00, DJH000");
  };
  s.captions.named = {{QStringLiteral("DJH000"), QStringLiteral("单据号")},     {QStringLiteral("XMMC00"), QStringLiteral("收费项目名称"), 20},
                      {QStringLiteral("XMDJ00"), QStringLiteral("单价")},       {QStringLiteral("XMSL00"), QStringLiteral("数量")},
                      {QStringLiteral("HJJE00"), QStringLiteral("合计金额")},   {QStringLiteral("KDKSMC"), QStringLiteral("开单科室")},
                      {QStringLiteral("KDYSXM"), QStringLiteral("开单医生")},   {QStringLiteral("CZRQ00"), QStringLiteral("开单日期")},
                      {QStringLiteral("CZSJ00"), QStringLiteral("开单时间")},   {QStringLiteral("ZXKSMC"), QStringLiteral("执行科室")},
                      {QStringLiteral("ZXRQ00"), QStringLiteral("执行日期")},   {QStringLiteral("ZXSJ00"), QStringLiteral("执行时间")},
                      {QStringLiteral("JMBZ00"), QStringLiteral("标志")}};
  s.captions.unformatted = {QStringLiteral("DJH000")};
  s.print = [](TfrmReportWindow& w) {
    const QString department = Control<QComboBox>(w, "edZXKSMC")->currentText().trimmed();
    // An empty text and 所有科室 both stand for no condition in compose, so the header prints 所有科室 for
    // either.
    PrintAuditList(w, QStringLiteral("住院科室收入稽核"),
                   QStringLiteral("科室名称: ") + (department.isEmpty() ? QStringLiteral("所有科室") : department));
  };
  return s;
}

// Lists the payments taken in the period, for one operator or for all. It adds no controls of its
// own; the operator comes from the window's operatorText.
ReportSpec CashTakingsAuditSpec() {
  ReportSpec s;
  s.caption = QStringLiteral("住院现金收入稽核");
  s.failureCaption = QStringLiteral("住院现金收入稽核统计失败!");
  s.enterMovesFocus = true;
  s.period = PeriodDefault::P1;
  s.periodLabel = QStringLiteral("交款时间");
  s.operatorLookup = true;
  s.run = RunKind::R2;
  s.checkEmpty = true;
  s.compose = [](const TfrmReportWindow& w, QString& sql, Binds& binds) {
    // Only cash, cheques and bank cards: an insurer's share is no takings.
    sql = QStringLiteral("select * from VW_ZY_XJSRJH where ZFFS00 in (1, 2, 8) ");
    AddPeriodConditions(sql, binds, QStringLiteral("JFRQ00"), QStringLiteral("JFSJ00"), QStringLiteral("JFRQ"), w.period());
    // Without an operator the condition and its bind are both left out, as a bind needs its
    // placeholder in the statement.
    if (!w.operatorText().isEmpty()) {
      sql += QStringLiteral(" and CZYXM0 = :lvCZYXM");
      binds.emplace_back(QStringLiteral(":lvCZYXM"), w.operatorText());
    }
    sql += QStringLiteral(" order by JFRQ00, JFSJ00, DJH000");
  };
  s.captions.named = {{QStringLiteral("DJH000"), QStringLiteral("单据号")},   {QStringLiteral("JFRQ00"), QStringLiteral("交款日期")},
                      {QStringLiteral("JFSJ00"), QStringLiteral("交款时间")}, {QStringLiteral("CZYXM0"), QStringLiteral("操作员")},
                      {QStringLiteral("JFJE00"), QStringLiteral("交款金额")}, {QStringLiteral("JFLBMC"), QStringLiteral("交款类别")},
                      {QStringLiteral("ZFFSMC"), QStringLiteral("支付方式")}, {QStringLiteral("ZPH000"), QStringLiteral("支票号")},
                      {QStringLiteral("ZPDWMC"), QStringLiteral("支票单位")}, {QStringLiteral("ZPZH00"), QStringLiteral("单位账号")},
                      {QStringLiteral("JZDH00"), QStringLiteral("结算单号")}};
  s.captions.unformatted = {QStringLiteral("DJH000"), QStringLiteral("JZDH00")};
  // These two come along with the select *; the readable ZFFSMC and JFLBMC are shown in their
  // place.
  s.captions.hidden = {QStringLiteral("ZFFS00"), QStringLiteral("JFLBID")};
  s.print = [](TfrmReportWindow& w) { PrintAuditList(w, QStringLiteral("住院现金收入稽核")); };
  return s;
}

// Lists the handed-in payments, adds up their amounts by way of payment and shows the slip behind
// the current row. checkEmpty is not set here; afterRun answers an empty result itself.
ReportSpec HandedInPaymentsAuditSpec() {
  ReportSpec s;
  s.caption = QStringLiteral("住院收费员缴款稽核");
  s.failureCaption = QStringLiteral("住院收费员缴款稽核统计失败!");
  s.enterMovesFocus = true;
  s.period = PeriodDefault::P1;
  s.periodLabel = QStringLiteral("收费时间");
  s.operatorLookup = true;
  s.run = RunKind::R2;
  s.printCaption = QStringLiteral("打印列表(&P)");
  // Starts on the signed-in operator. Clearing the field drops the cashier condition and lists
  // everyone's payments.
  s.fillControls = [](TfrmReportWindow& w) { w.edSFY000->setText(Session().OperatorName); };
  s.compose = [](const TfrmReportWindow& w, QString& sql, Binds& binds) {
    // The cashier as typed: a text of blanks is a cashier nobody is.
    ComposeHandedInPayments(HandedInFilter{w.period(), w.edSFY000->text()}, sql, binds);
  };
  s.captions.named = {{QStringLiteral("JKBID0"), QStringLiteral("缴款单号")}, {QStringLiteral("MRN000"), QStringLiteral("住院号")},
                      {QStringLiteral("BRXM00"), QStringLiteral("病人姓名")}, {QStringLiteral("BRXB00"), QStringLiteral("性别")},
                      {QStringLiteral("JFRQ00"), QStringLiteral("操作日期")}, {QStringLiteral("JFSJ00"), QStringLiteral("操作时间")},
                      {QStringLiteral("JFJE00"), QStringLiteral("收费金额")}, {QStringLiteral("ZFFSMC"), QStringLiteral("支付方式")},
                      {QStringLiteral("CZYXM0"), QStringLiteral("收费员")},   {QStringLiteral("PJXH00"), QStringLiteral("票据序号")},
                      {QStringLiteral("PLMC00"), QStringLiteral("票据类别")}};
  s.captions.unformatted = {QStringLiteral("JKBID0")};
  // Builds the totals label, the detail switch and the slip grid below the main grid. DBGridEh1
  // must already have its model when this runs: Qt creates the selection model along with it, and
  // a later setModel would leave the connection below on the old one.
  s.addBelow = [](TfrmReportWindow& w, QBoxLayout* root) {
    // The window as parent deletes these widgets with itself; afterRun finds this label by its
    // object name.
    auto* total = new QLabel(QStringLiteral("合计:"), &w);
    total->setObjectName(QStringLiteral("lblTotal"));
    auto* show = new QCheckBox(QStringLiteral("显示缴款明细信息(&I)"), &w);
    show->setObjectName(QStringLiteral("chkShowDetail"));
    auto* bar = new QHBoxLayout;
    bar->addWidget(total, 1);
    bar->addWidget(show);
    root->addLayout(bar);
    // Parented to the window, which is also the context of the connection that fills it, so the
    // model is there as long as that connection can fire.
    auto* model = new GridModel(&w);
    model->setObjectName(QStringLiteral("SlipDetail"));
    auto* grid = new TDBGridEh(&w);
    grid->setObjectName(QStringLiteral("DBGridEh2"));
    grid->setGridModel(model);
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Hidden at first, in line with the unticked state a QCheckBox starts in.
    grid->setVisible(false);
    root->addWidget(grid);
    QObject::connect(show, &QCheckBox::toggled, grid, &QWidget::setVisible);
    // Moving to a row shows its slip below.
    QObject::connect(w.DBGridEh1->selectionModel(), &QItemSelectionModel::currentRowChanged, &w, [&w, model] {
      // Runs on a change of row even while the detail grid is hidden, so ticking the box shows the
      // current slip at once. Text that is no number gives 0, a slip number the list itself leaves
      // out.
      const qint64 slip = w.CurrentValue(QStringLiteral("JKBID0")).toLongLong();
      try {
        model->setRows(HandInSlipRows(w.db(), slip));
        // The field names are plain ASCII, but the captions are Chinese and need fromUtf8;
        // fromLatin1 would turn each byte into a character of its own.
        auto col = [](const char* field, const char* caption) {
          GridColumnSpec c;
          c.field = QString::fromLatin1(field);
          c.caption = QString::fromUtf8(caption);
          c.width = 90;
          return c;
        };
        model->setColumns({col("JKDH00", "缴款单号"), col("SFYXM0", "收费员"), col("CZYXM0", "操作员"), col("JKRQ00", "缴款日期"),
                           col("JKSJ00", "缴款时间"), col("PJMC00", "票据名称"), col("PJQSH0", "票据起始号"),
                           col("PJZZH0", "票据终止号"), col("XJJE00", "现金金额"), col("ZZJE00", "转账金额"),
                           col("PJZFH0", "票据作废数")});
      } catch (const DbError& e) {
        // The error is dealt with here because an exception must not leave a slot and pass through
        // Qt's event handling.
        ShowDbError(w.windowTitle(), QStringLiteral("读取缴款单失败!"), e.text());
      }
    });
  };
  s.afterRun = [](TfrmReportWindow& w) {
    auto* total = Control<QLabel>(w, "lblTotal");
    // Reset first, so that neither an empty result nor failed totals leave the sums of an earlier
    // run on screen.
    total->setText(QStringLiteral("合计:"));
    // With no rows there is nothing to add up and no row to select, so the focus goes back to the
    // first date for another try.
    if (w.Result->shownRowCount() == 0) {
      ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("系统查找不到收费员的收费记录！"), BoxInfo);
      w.edFromDate->setFocus();
      return;
    }
    try {
      // The same period and untrimmed cashier text that compose uses, so the totals follow the
      // list's conditions.
      const HandedInFilter f{w.period(), w.edSFY000->text()};
      // With the parameter at Y, which is also its fallback, the sums come from another view than
      // the list, so they can differ from adding up the rows shown.
      total->setText(HandedInTotalText(HandedInTotals(w.db(), f, param("ZY_YJJYHKTCSFYXJTC", "Y") == QLatin1String("Y"))));
    } catch (const DbError& e) {
      // A failure here costs the totals only: the list stays, and its first row is still selected
      // below.
      ShowDbError(w.windowTitle(), QStringLiteral("统计合计失败!"), e.text());
    }
    w.DBGridEh1->setFocus();
    // If this moves the current row, currentRowChanged fires and loads the first row's slip into
    // the detail grid.
    w.DBGridEh1->setCurrentIndex(w.Result->index(0, 0));
  };
  s.rowButtons = {{QStringLiteral("显示缴款单详细信息(&R)"), QStringLiteral("btnSlip"), [](TfrmReportWindow& w) {
                     const QString slip = w.CurrentValue(QStringLiteral("JKBID0"));
                     // Without a slip on the current row, or without a print routine set, the
                     // button does nothing; an unset routine cannot be called.
                     if (slip.isEmpty() || !cashier::HandInPrinters().printSFYDailyReport) return;
                     const QString label =
                         param("ZY_JKJHSFXSJKDH", "N") == QLatin1String("N") ? QStringLiteral("查询浏览") : slip;
                     try {
                       cashier::HandInPrinters().printSFYDailyReport(slip, label);
                     } catch (const DbError& e) {
                       ShowDbError(w.windowTitle(), QStringLiteral("显示缴款单信息失败!"), e.text());
                     }
                   }}};
  s.print = [](TfrmReportWindow& w) { PrintAuditList(w, QStringLiteral("住院收费员缴款稽核")); };
  return s;
}

namespace {
// Returns the pointer it was given, so a factory can create, name and hand over its window in one
// expression.
TfrmReportWindow* named(TfrmReportWindow* w, const char* name) {
  w->setObjectName(QString::fromLatin1(name));
  return w;
}
}  // namespace

TfrmReportWindow* NewDepartmentIncomeAudit(Database& db) {
  return named(new TfrmReportWindow(db, DepartmentIncomeAuditSpec()), "frmZYSF_KSSR00_JH0000");
}
TfrmReportWindow* NewCashTakingsAudit(Database& db) {
  return named(new TfrmReportWindow(db, CashTakingsAuditSpec()), "frmZYSF_YJJ000_JH0000");
}
TfrmReportWindow* NewHandedInPaymentsAudit(Database& db) {
  return named(new TfrmReportWindow(db, HandedInPaymentsAuditSpec()), "frmZYSF_SFY000_JH0000");
}

}  // namespace his::report_framework
