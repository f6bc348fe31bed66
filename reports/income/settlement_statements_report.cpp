/*
 * Sets up the query of inpatient settlement statements for a period, branch and cashier: the
 * cashier's name becomes a number for SP_ZY_MZJSD0, and nine text columns come back from
 * BM_YYSFTJ. These rows carry their own headings, so the grid's captions are cleared and the
 * heading rows are recognised by their text and coloured. The grid printer is the only print
 * offered.
 */
#include "reports/income/settlement_statements_report.h"

#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>

#include "core/session/session_state.h"
#include "core/widgets/grid_layouts.h"
#include "core/widgets/lookup_edit.h"
#include "printing/print_grid_form.h"

namespace his::income {

using report_framework::ReportSpec;
using report_framework::TfrmReportWindow;

namespace {

// The cashier asked for: every one for a blank edit; a name no employee
// bears, a number no employee has, so that it finds nothing.
QString cashierNumber(const TfrmReportWindow& w) {
  // The trimmed text only decides whether the edit is blank; the lookup uses the name as typed.
  // "-1" stands for every cashier and "-2" for none, so a mistyped name gives an empty result
  // instead of everyone's statements.
  const QString name = w.edSFY000->text();
  if (name.trimmed().isEmpty()) return QStringLiteral("-1");
  const QVariant found =
      w.db().scalar(QStringLiteral("select YGBH00 from BM_YGBM00 where ZWXM00 = :lvZWXM00"), {{QStringLiteral(":lvZWXM00"), name}});
  return found.isNull() ? QStringLiteral("-2") : found.toString().trimmed();
}

bool headingRow(const GridModel& m, int row) {
  const int first = m.rows().fieldIndex(QStringLiteral("BZSM01"));
  // A result without BZSM01 has no heading rows, so nothing is coloured.
  if (first < 0) return false;
  // The grid's row is translated to the row of the underlying set first, so the colour stays with
  // its heading when the two orders differ.
  const QString t = m.rows().text(m.sourceRow(row), first).trimmed();
  return t == QStringLiteral("项目") || t == QStringLiteral("摘要") || t == QStringLiteral("医保中心名称");
}

}  // namespace

ReportSpec SettlementStatementsSpec() {
  ReportSpec s;
  s.caption = QStringLiteral("住院结算单查询");
  s.failureCaption = QStringLiteral("住院结算单统计失败!");
  s.period = report_framework::PeriodDefault::P1;
  s.periodLabel = QStringLiteral("开始日期");
  s.operatorLookup = true;
  s.operatorView = QStringLiteral("VW_ZY_SFY000");
  s.branch = true;
  s.hasPrint = false;
  s.hasSpecial = true;
  s.specialCaption = QStringLiteral("特殊打印(&V)");
  s.run = report_framework::RunKind::R1;
  s.procedure = QStringLiteral("SP_ZY_MZJSD0");
  // Evaluated from the window when the inputs are asked for, so the name then in the edit counts.
  s.inputs = [](const TfrmReportWindow& w) {
    return std::vector<report_framework::ProcInput>{{QStringLiteral("as_SFYBH0"), cashierNumber(w)}};
  };
  s.select = QStringLiteral(
      "Select BZSM01,BZSM02,BZSM03,BZSM04,BZSM05,BZSM06,BZSM07,BZSM08,BZSM09 from BM_YYSFTJ where ID0000=:lvID0000"
      " order by BMBH00,XMHJ00");
  s.adjustColumns = [](const TfrmReportWindow&, Database&, qint64, std::vector<GridColumnSpec>& columns) {
    const int widths[] = {120, 110, 106, 95, 101, 93, 98, 101, 96};
    for (GridColumnSpec& c : columns) {
      c.caption.clear();
      bool numeric = false;
      // The last two digits of the field name choose the width: BZSM03 gives 3 and so 106. A name
      // without such a number, or outside 1 to 9, keeps its width.
      const int n = c.field.right(2).toInt(&numeric);
      if (numeric && n >= 1 && n <= 9) c.width = widths[n - 1];
    }
  };
  s.addControls = [](TfrmReportWindow& w, QBoxLayout* box) {
    auto* label = new QLabel(QStringLiteral("收 费 员"), w.GroupBox1);
    label->setBuddy(w.edSFY000);
    box->addWidget(label);
  };
  s.fillControls = [](TfrmReportWindow& w) {
    // The times span whole days, from the first second of the first day to the last second of the
    // last.
    w.edFromTime->setTime(QTime(0, 0, 0));
    w.edToTime->setTime(QTime(23, 59, 59));
    report_framework::ColourRows(w, [](const GridModel& m, int row) {
      report_framework::RowColours c;
      if (headingRow(m, row)) c.background = QColor(Qt::cyan);
      return c;
    });
  };
  s.afterRun = [](TfrmReportWindow& w) { AutoFitGridColumns(w.DBGridEh1); };
  s.special = [](TfrmReportWindow& w) {
    if (!w.BtnTSDY->isEnabled()) return;
    QString subtitle = report_framework::PeriodText(QStringLiteral("统计时间"), w.period());
    // The cashier is named only if one was entered; a blank edit, which means every cashier,
    // leaves the period alone in the subtitle.
    if (const QString who = w.edSFY000->text().trimmed(); !who.isEmpty()) subtitle += QStringLiteral("   收费员:") + who;
    printing::PrintGrid(w.DBGridEh1, Session().HospitalShortName + QStringLiteral("住院结算单查询"), subtitle,
                        QStringLiteral("制表人:") + Session().OperatorName + QStringLiteral("              制表时间:") +
                            QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("       审核:"),
                        QString(), QString(), QString());
  };
  return s;
}

TfrmReportWindow* NewSettlementStatements(Database& db) {
  auto* w = new TfrmReportWindow(db, SettlementStatementsSpec());
  w->setObjectName(QStringLiteral("FrmMZSF_SFJSD0"));
  return w;
}

}  // namespace his::income
