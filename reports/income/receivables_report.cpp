/*
 * Shows what inpatients owe over a period, in a summary window and a detail window. The summary
 * adds up one select in code and builds its rows as texts; the window's "mode" property picks
 * between the plain report and a check variant with extra blank lines. The detail leaves the work
 * to a stored procedure, reads its figures back from a scratch table by run id, and hides stays
 * with a zero closing in memory. Both specs find their controls by object name, so addControls
 * must have created them before the other callbacks look them up.
 */
#include "reports/income/receivables_report.h"

#include <QCheckBox>
#include <QDate>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>

#include "core/base/text_helpers.h"
#include "core/messages/messages.h"
#include "core/session/session_state.h"
#include "core/widgets/input_controls.h"
#include "printing/grid_report.h"
#include "printing/print_grid_form.h"
#include "reports/income/deposit_figures.h"
#include "reports/income/income_lines.h"
#include "reports/income/list_print.h"

namespace his::income {

using report_framework::Control;
using report_framework::ReportSpec;
using report_framework::TfrmReportWindow;

namespace {

// Serves as caption, default mode and test value at once.
const char* const kSummaryMode = "应收住院病人费用汇总报表";

// Any mode other than the summary title selects the check variant. An unset property gives an
// empty text and would count as check too, which is why fillControls puts in the default.
bool checkVariant(const TfrmReportWindow& w) { return w.property("mode").toString() != QString::fromUtf8(kSummaryMode); }

// The four figures of the period, exact; the check variant's as text, with
// the finance office's three empty lines.
GridRowSet summaryRows(const TfrmReportWindow& w, Database& db) {
  const report_framework::ReportPeriod p = w.period();
  Binds binds;
  QString condition;
  // The value -1 belongs to 所有费别 and adds no condition, as does an empty value. Any other value is
  // bound as a number.
  const QString fee = Control<TExpandComboBox>(w, "EXP_BRFB")->currentValue();
  if (!fee.isEmpty() && fee != QLatin1String("-1")) {
    condition = QStringLiteral(" and H.FBBH00 = :rvFee");
    binds.push_back({QStringLiteral(":rvFee"), fee.toLongLong()});
  }
  Money opening, increase, decrease;
  QSqlQuery q = db.select(ReceivablesSelect(QString(), DepositInstant(p.fromDate, p.fromTime), DepositInstant(p.toDate, p.toTime),
                                            condition, binds),
                          binds);
  // Fields 1 to 3 are opening, increase and decrease; field 0 is not read. All rows are added
  // together, so the result does not depend on how many the select returns, and none at all gives
  // zeros.
  while (q.next()) {
    opening += Money::fromVariant(q.value(1));
    increase += Money::fromVariant(q.value(2));
    decrease += Money::fromVariant(q.value(3));
  }
  q.finish();
  // Worked out here, not read from the database: 1000.00 opening, 500.00 more and 300.00 less
  // leave 1200.00.
  const Money closing = opening + increase - decrease;
  const QStringList names{QStringLiteral("XMMC00"), QStringLiteral("QQJC00"), QStringLiteral("BQZJ00"), QStringLiteral("BQJS00"),
                          QStringLiteral("BQJC00")};
  const bool check = checkVariant(w);
  // One type per name, in the same order. The check variant makes all five text, because its blank
  // lines hold no amounts.
  std::vector<GridValueType> types(5, check ? GridValueType::Text : GridValueType::Money);
  types[0] = GridValueType::Text;
  // The check variant shows the numbers' plain text.
  const auto text = [check](const Money& m) { return check ? FloatToStrSafe(m.toDouble(), QStringLiteral("0")) : m.toString(2); };
  // The first row is the only one with figures. The plain report stops there, while the check
  // variant ends with four rows. Each row needs five cells, one per name.
  std::vector<QStringList> rows{{check ? QStringLiteral("住院处") : QStringLiteral("住院费用"), text(opening), text(increase),
                                 text(decrease), text(closing)}};
  if (check)
    for (const char* line : {"财务科", "财务科调拨", "财务科调整数"})
      rows.push_back({QString::fromUtf8(line), QString(), QString(), QString(), QString()});
  return GridRowSet::FromTexts(names, types, rows);
}

}  // namespace

// The mode text doubles as window title and is compared exactly, without trimming. Rows and
// columns read the property when they are built, so a change made later shows only with the next
// run.
void TfrmZYSF_YSZYBRFY_RBB000::SetReportMode(TfrmReportWindow& w, const QString& mode) {
  w.setProperty("mode", mode);
  w.setWindowTitle(mode);
}

// Uses computeRows in place of a composed select, so summaryRows returns the finished rows and the
// columns below must use its field names.
ReportSpec ReceivablesSummarySpec() {
  ReportSpec s;
  s.caption = QString::fromUtf8(kSummaryMode);
  s.failureCaption = QStringLiteral("应收住院病人费用汇总报表统计失败!");
  s.period = report_framework::PeriodDefault::P1;
  s.periodLabel = QStringLiteral("开始时间:");
  s.printCaption = QStringLiteral("打印列表(&P)");
  s.run = report_framework::RunKind::R2;
  s.computeRows = summaryRows;
  s.addControls = [](TfrmReportWindow& w, QBoxLayout* box) {
    auto* label = new QLabel(QStringLiteral("病人费别"), w.GroupBox1);
    auto* fee = new TExpandComboBox(w.GroupBox1);
    fee->setObjectName(QStringLiteral("EXP_BRFB"));
    label->setBuddy(fee);
    box->addWidget(label);
    box->addWidget(fee);
  };
  s.fillControls = [](TfrmReportWindow& w) {
    // Sets the default only if no mode is there yet; otherwise it would overwrite one chosen
    // earlier through SetReportMode.
    if (!w.property("mode").isValid()) w.setProperty("mode", QString::fromUtf8(kSummaryMode));
    auto* fee = Control<TExpandComboBox>(w, "EXP_BRFB");
    // Names and values grow in step and start with the entry for all fee kinds, which index 0
    // selects at the end.
    QStringList names{QStringLiteral("所有费别")}, values{QStringLiteral("-1")};
    QSqlQuery q = w.db().select(QStringLiteral("select FBBH00, FBMC00 from BM_BRFBB0 order by FBBH00"));
    while (q.next()) {
      values << q.value(0).toString().trimmed();
      names << q.value(1).toString().trimmed();
    }
    q.finish();
    fee->clear();
    fee->addItems(names);
    fee->setValues(values);
    fee->setCurrentIndex(0);
  };
  s.adjustColumns = [](const TfrmReportWindow& w, Database&, qint64, std::vector<GridColumnSpec>& columns) {
    // The amount fields are passed only for the plain report. In the check variant these columns
    // are text, so no money format applies to them.
    ShowListedColumns(columns,
                      {{"XMMC00", "项目", 97},
                       {"QQJC00", "前期结存", 118},
                       {"BQZJ00", "本期增加", 114},
                       {"BQJS00", "本期减少", 109},
                       {"BQJC00", "本期结存", 123}},
                      checkVariant(w) ? QStringList()
                                      : QStringList{QStringLiteral("QQJC00"), QStringLiteral("BQZJ00"), QStringLiteral("BQJS00"),
                                                    QStringLiteral("BQJC00")},
                      QStringLiteral("#,###.00"));
  };
  // A finished run yields at least one row, so an empty model means that nothing has been run yet.
  s.print = [](TfrmReportWindow& w) {
    if (w.Result->rowCount() == 0) return;
    printing::PrintGridReport([&](printing::TfrmMZSF_PreviewSFRBB& f) {
      f.qrlbHJJE00_L.clear();
      f.qrlbHJJE00_V.clear();
      f.lblSFY = Session().OperatorName;
      f.lblYY = report_framework::PeriodText(QStringLiteral("统计时间"), w.period());
      // The title comes from the window, so the printout carries the name of the mode in use.
      printing::BuildQuickRepFromGrid(w.DBGridEh1, f, Session().HospitalShortName + w.windowTitle());
    });
  };
  return s;
}

// Leaves the mode alone; the check variant needs a SetReportMode call on the result.
TfrmReportWindow* NewReceivablesSummary(Database& db) {
  auto* w = new TfrmReportWindow(db, ReceivablesSummarySpec());
  w->setObjectName(QStringLiteral("frmZYSF_YSZYBRFY_RBB000"));
  return w;
}

// The procedure computes per stay; the select then reads this run's rows by :lvID0000 and gives
// the numbered amount columns their report names. Its left join keeps a row whose stay is not
// found, with number, name and bed empty.
ReportSpec ReceivablesDetailSpec() {
  ReportSpec s;
  s.caption = QStringLiteral("应收住院病人费用明细报表");
  s.failureCaption = QStringLiteral("应收住院病人费用明细报表统计失败!");
  s.period = report_framework::PeriodDefault::P1;
  s.periodLabel = QStringLiteral("开始时间");
  s.printCaption = QStringLiteral("打印列表(&P)");
  s.hasSpecial = true;
  s.run = report_framework::RunKind::R1;
  s.procedure = QStringLiteral("SP_ZY_YSBRFY_BRMX00");
  s.scratchTables = {QStringLiteral("BM_GHKSTJ")};
  s.select = QStringLiteral("select M.ZYID00, G.GHRQ00 as BMMC00, M.ZYH000, M.XM0000, M.RYCWH0, G.GHKS01 as SQJS00,"
                            " G.GHKS02 as BQSR00, G.GHKS03 as BQTC00, G.GHKS04 as BQJC00 from BM_GHKSTJ G"
                            " left join ZY_BRXXB0 M on M.ZYID00 = G.DYID00 where G.ID0000 = :lvID0000 order by G.BEIZHU, M.ZYH000");
  s.captions.types = {{QStringLiteral("SQJS00"), GridValueType::Money},
                      {QStringLiteral("BQSR00"), GridValueType::Money},
                      {QStringLiteral("BQTC00"), GridValueType::Money},
                      {QStringLiteral("BQJC00"), GridValueType::Money}};
  // Passes the ward's name, not its code. Index 0 is the blank item, so it sends an empty text, as
  // does having no selection.
  s.inputs = [](const TfrmReportWindow& w) {
    auto* ward = Control<TExpandComboBox>(w, "edBQMC00");
    return std::vector<report_framework::ProcInput>{
        {QStringLiteral("AS_BMMC00"), ward->currentIndex() > 0 ? ward->currentText().trimmed() : QString()}};
  };
  s.adjustColumns = [](const TfrmReportWindow&, Database&, qint64, std::vector<GridColumnSpec>& columns) {
    // The footer reads as one phrase across the first three columns: twelve stays give 合计: 12 人,
    // followed by the four sums.
    ShowListedColumns(columns,
                      {{"BMMC00", "病区名称", 90, GridFooter::StaticText, "合计:"},
                       {"ZYH000", "住院号", 80, GridFooter::Count},
                       {"XM0000", "姓名", 70, GridFooter::StaticText, "人"},
                       {"RYCWH0", "床位号", 60},
                       {"SQJS00", "上期结存", 90, GridFooter::Sum},
                       {"BQSR00", "本期收入", 90, GridFooter::Sum},
                       {"BQTC00", "本期退回", 90, GridFooter::Sum},
                       {"BQJC00", "本期结存", 90, GridFooter::Sum}},
                      {QStringLiteral("SQJS00"), QStringLiteral("BQSR00"), QStringLiteral("BQTC00"), QStringLiteral("BQJC00")});
  };
  s.addControls = [](TfrmReportWindow& w, QBoxLayout* box) {
    auto* label = new QLabel(QStringLiteral("病区名称"), w.GroupBox1);
    auto* ward = new TExpandComboBox(w.GroupBox1);
    ward->setObjectName(QStringLiteral("edBQMC00"));
    label->setBuddy(ward);
    box->addWidget(label);
    box->addWidget(ward);
    auto* zeros = new QCheckBox(QStringLiteral("显示结存为0的病人"), w.GroupBox1);
    zeros->setObjectName(QStringLiteral("CheckBox1"));
    // Ticked before the handler is connected, so creating the box does not touch the filter.
    zeros->setChecked(true);
    box->addWidget(zeros);
    // The stays whose closing is 0 shown or not, without a new run.
    QObject::connect(zeros, &QCheckBox::toggled, &w, [&w](bool all) {
      GridModel* m = w.Result;
      // Looked up on each toggle because a run replaces the rows. Without the field, as before the
      // first run, the filter is simply cleared.
      const int closing = m->rows().fieldIndex(QStringLiteral("BQJC00"));
      if (all || closing < 0) return m->setRowFilter({});
      // Hides exact zeros only: a closing of -5.00 stays visible, while an amount that cannot be
      // read counts as zero and is hidden.
      m->setRowFilter([m, closing](int row) { return !m->rows().money(row, closing).value_or(Money()).isZero(); });
    });
  };
  s.afterRun = [](TfrmReportWindow& w) {
    // A new run keeps the choice of the stays shown.
    auto* zeros = Control<QCheckBox>(w, "CheckBox1");
    // The box is already unticked, so setChecked(false) would emit nothing. Sending the signal by
    // hand runs the handler again, which sets the filter anew for the fresh rows.
    if (!zeros->isChecked()) emit zeros->toggled(false);
  };
  s.fillControls = [](TfrmReportWindow& w) {
    auto* ward = Control<TExpandComboBox>(w, "edBQMC00");
    // Both lists begin with an empty entry, the choice of no particular ward that the inputs
    // callback recognises by index 0.
    QStringList names{QString()}, values{QString()};
    QSqlQuery q = w.db().select(QStringLiteral("select BMMC00, BMBH00 from VW_ZY_BQMC00 where BMXZ00 = '9' and CZBZ00 <> '2' order by BH0000"));
    while (q.next()) {
      names << q.value(0).toString().trimmed();
      values << q.value(1).toString().trimmed();
    }
    q.finish();
    ward->clear();
    ward->addItems(names);
    ward->setValues(values);
    ward->setCurrentIndex(0);
  };
  s.print = [](TfrmReportWindow& w) {
    if (!w.BtnPrint->isEnabled()) return;
    // The last argument, the period text, is left empty, so this printout names no period.
    PrintIncomeList(w.DBGridEh1, Session().HospitalShortName + QStringLiteral("应收住院病人费用明细报表"), QString());
  };
  s.special = [](TfrmReportWindow& w) {
    if (!w.BtnTSDY->isEnabled()) return;
    // The date line shows the day of printing, not the period chosen in the window.
    printing::PrintGrid(w.DBGridEh1, Session().HospitalShortName + QStringLiteral("应收住院病人费用明细报表"),
                        QStringLiteral("统计日期:") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")),
                        report_framework::ReportFooter(Session().OperatorName, QDate::currentDate()), QString(), QString(), QString());
  };
  return s;
}

TfrmReportWindow* NewReceivablesDetail(Database& db) {
  auto* w = new TfrmReportWindow(db, ReceivablesDetailSpec());
  w->setObjectName(QStringLiteral("frmZYSF_YSZYBRFYMX_RBB000"));
  return w;
}

}  // namespace his::income
