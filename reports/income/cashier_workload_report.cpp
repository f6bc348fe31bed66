/*
 * Builds two windows on the cashiers' work in a period: the money in and out with the number of
 * transactions, and the charge entries and discharges with their charges. Both offer the same list
 * of cashiers, which each spec creates in addControls and fillCashiers then fills; the value "-1"
 * stands for all of them. The first leaves its run to the framework through procedure, inputs and
 * select. The second sets computeRows instead, and summaryRows runs the procedure, reads the batch
 * and rolls back in one go. Its printout therefore takes the rows held by the window and not the
 * database.
 */
#include "reports/income/cashier_workload_report.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>

#include "core/db/stored_proc.h"
#include "core/messages/messages.h"
#include "core/session/session_state.h"
#include "core/widgets/input_controls.h"
#include "printing/grid_report.h"
#include "printing/layout_form.h"
#include "reports/income/list_print.h"

namespace his::income {

using report_framework::Control;
using report_framework::ReportSpec;
using report_framework::TfrmReportWindow;

namespace {

// The blanks between the titles leave room for signatures on paper, so they are part of the text.
const char* const kSignatures = "分管院长:       科主任:       制单：       出纳：      会计：      复核：       ";

// "所有收费员" (-1), then each employee who took money at the desk in a way
// other than 3 and 4, as name_badge with his number.
void fillCashiers(TfrmReportWindow& w) {
  // Texts and values are two parallel lists: entry 0 goes with "-1", and each row adds one to
  // both. Adding to one list alone would give the later cashiers another's number.
  auto* list = Control<TExpandComboBox>(w, "edCZY000");
  list->clear();
  list->addItem(QStringLiteral("所有收费员"));
  QStringList values{QStringLiteral("-1")};
  // distinct covers the number too, so two employees with the same name and badge stay two
  // entries. A payment whose ZFFS00 is null is left out as well, since not in is then unknown and
  // not true.
  QSqlQuery q = w.db().select(QStringLiteral("select distinct B.ZWXM00 || '_' || B.XKH000, B.YGBH00 from ZY_BRJFB0 A"
                                             " join BM_YGBM00 B on B.YGBH00 = A.JFCZY0 where A.ZFFS00 not in (3, 4) order by 1"));
  while (q.next()) {
    list->addItem(q.value(0).toString().trimmed());
    values << q.value(1).toString().trimmed();
  }
  q.finish();
  w.db().rollback();
  // Set once the entries are all there, and before the first is chosen, so that its value "-1" is
  // in place from the start.
  list->setValues(values);
  list->setCurrentIndex(0);
}

}  // namespace

// The money report: the procedure gets one cashier's number or -1, and the select gives the
// general columns of BM_YYSFTJ the names that the types and the column list below use. A name
// changed in the select has to be changed in both.
ReportSpec CashierWorkloadSpec() {
  ReportSpec s;
  s.caption = QStringLiteral("收银员工作量统计表");
  s.failureCaption = QStringLiteral("收银员工作量统计失败!");
  s.period = report_framework::PeriodDefault::P2;
  s.procedure = QStringLiteral("SP_ZY_SYYGZLTJ");
  s.run = report_framework::RunKind::R1;
  s.inputs = [](const TfrmReportWindow& w) {
    auto* list = Control<TExpandComboBox>(w, "edCZY000");
    const QString code = list->currentValue();
    // An empty value sends -1, the same as 所有收费员. A text that is no number would turn into 0 in
    // toLongLong, so the list's values have to stay numeric.
    return std::vector<report_framework::ProcInput>{{QStringLiteral("as_SFYDM0"), code.isEmpty() ? qint64(-1) : code.toLongLong()}};
  };
  // Number 9999 is the total row; the left join keeps it without an employee of that number.
  // XMHJ00, elsewhere an amount, carries the number of transactions here and is cast to an integer
  // for that reason.
  s.select = QStringLiteral(
      "select case when A.BMBH00 = 9999 then '合  计' else B.ZWXM00 end as ZWXM00, A.SFXM01 as SJE000, A.SFXM02 as ZJE000,"
      " A.SFXM03 as HJ0000, cast(A.XMHJ00 as integer) as NUM from BM_YYSFTJ A left join BM_YGBM00 B on A.BMBH00 = B.YGBH00"
      " where A.ID0000 = :lvID0000");
  s.captions.types = {{QStringLiteral("SJE000"), GridValueType::Money},
                      {QStringLiteral("ZJE000"), GridValueType::Money},
                      {QStringLiteral("HJ0000"), GridValueType::Money},
                      {QStringLiteral("NUM"), GridValueType::Integer}};
  s.adjustColumns = [](const TfrmReportWindow&, Database&, qint64, std::vector<GridColumnSpec>& columns) {
    // The last list holds the three amounts only; NUM is a count and stays out of it.
    ShowListedColumns(columns,
                      {{"ZWXM00", "收 银 员", 130},
                       {"SJE000", "收入金额", 130},
                       {"ZJE000", "支出金额", 130},
                       {"HJ0000", "收支金额合计", 130},
                       {"NUM", "业务发生次数合计", 130}},
                      {QStringLiteral("SJE000"), QStringLiteral("ZJE000"), QStringLiteral("HJ0000")});
  };
  s.addControls = [](TfrmReportWindow& w, QBoxLayout* box) {
    auto* label = new QLabel(QStringLiteral("收 费 员:"), w.GroupBox1);
    auto* list = new TExpandComboBox(w.GroupBox1);
    // fillCashiers and the inputs look the list up by this name, and the summary below uses the
    // same one, which lets both windows share fillCashiers.
    list->setObjectName(QStringLiteral("edCZY000"));
    label->setBuddy(list);
    box->addWidget(label);
    box->addWidget(list);
  };
  s.fillControls = fillCashiers;
  s.print = [](TfrmReportWindow& w) {
    if (!w.BtnPrint->isEnabled()) return;
    PrintIncomeList(w.DBGridEh1, Session().HospitalShortName + w.windowTitle(),
                    report_framework::PeriodText(QStringLiteral("日期"), w.period()), [](printing::TfrmMZSF_PreviewSFRBB& f) {
                      // The signature line takes over QRLabel9, and the texts around it are
                      // emptied, so that the foot of the list carries nothing but the places to
                      // sign.
                      f.qrlbHJJE00_L.clear();
                      f.qrlbHJJE00_V.clear();
                      f.lblSFY.clear();
                      f.lblFHY.clear();
                      f.QRLabel9 = QString::fromUtf8(kSignatures);
                      f.QRLabel10.clear();
                    });
  };
  return s;
}

TfrmReportWindow* NewCashierWorkload(Database& db) {
  auto* w = new TfrmReportWindow(db, CashierWorkloadSpec());
  w->setObjectName(QStringLiteral("frmZYSF_BB_SYYGZLTJ"));
  return w;
}

namespace {

// The summary's rows: the procedure's batch read within its run, which
// leaves nothing behind. An error of the run is said as it is.
GridRowSet summaryRows(const TfrmReportWindow& w, Database& db) {
  auto* list = Control<TExpandComboBox>(w, "edCZY000");
  // Two cases fall back to "-1": no text in the box at all, and further down an entry whose value
  // is empty. The number goes to this procedure as text, not as an integer as in the report above.
  const QString code = list->currentText().isEmpty() ? QStringLiteral("-1") : list->currentValue();
  const report_framework::ReportPeriod p = w.period();
  GridRowSet rows;
  try {
    StoredProc sp(db, QStringLiteral("SP_ZY_SFYGZLHZTJ"));
    // The days go as eight digits without a time, so the hours of the window's period play no part
    // in this report.
    sp.set(QStringLiteral("as_KSRQ00"), p.fromDate.toString(QStringLiteral("yyyyMMdd")))
        .set(QStringLiteral("as_JSRQ00"), p.toDate.toString(QStringLiteral("yyyyMMdd")))
        .set(QStringLiteral("ad_SFY000"), code.isEmpty() ? QStringLiteral("-1") : code);
    sp.exec();
    // The rows have to be read before the rollback below, which ends the transaction the procedure
    // wrote them in. The procedure hands back the batch's number in ad_ID0000.
    rows = report_framework::RunComposedSelect(
        db,
        QStringLiteral("select BMMC00, cast(SFXM01 as integer) FYDJCS, cast(SFXM02 as integer) BLCYRS, SFXM03 CYZFY0 from BM_YYSFTJ a"
                       " where ID0000 = :lvID0000 order by SJYSXM"),
        {{QStringLiteral(":lvID0000"), sp.get(QStringLiteral("ad_ID0000")).toLongLong()}},
        {{QStringLiteral("CYZFY0"), GridValueType::Money}, {QStringLiteral("FYDJCS"), GridValueType::Integer},
         {QStringLiteral("BLCYRS"), GridValueType::Integer}});
  } catch (const DbError& e) {
    // The transaction ends before the box waits for the user. The run then yields an empty row
    // set; an exception other than DbError is not caught here and passes on to the caller.
    db.rollback();
    ShowMessageBox(QStringLiteral("统计出错:") + e.text(), BoxPlain);
    return GridRowSet();
  }
  db.rollback();
  return rows;
}

// Reads the layout from the program's Qt resources; if it can't be opened the result is an empty
// text, not an error.
QString summaryLayout() {
  QFile f(QStringLiteral(":/income/住院收费员工作量汇总表.layout"));
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

}  // namespace

ReportSpec WorkloadSummarySpec() {
  ReportSpec s;
  s.caption = QStringLiteral("住院收费员工作量汇总表");
  s.failureCaption = QStringLiteral("统计出错:");
  s.period = report_framework::PeriodDefault::P3;
  s.run = report_framework::RunKind::R2;
  // No procedure, select or inputs are set in this spec, because summaryRows reads the cashier and
  // the period from the window itself.
  s.computeRows = summaryRows;
  s.adjustColumns = [](const TfrmReportWindow&, Database&, qint64, std::vector<GridColumnSpec>& columns) {
    ShowListedColumns(columns,
                      {{"BMMC00", "收费员", 130}, {"FYDJCS", "费用登记次数", 130}, {"BLCYRS", "办理出院人数", 130}, {"CYZFY0", "出院总费用", 130}},
                      {QStringLiteral("CYZFY0")});
  };
  s.addControls = [](TfrmReportWindow& w, QBoxLayout* box) {
    auto* label = new QLabel(QStringLiteral("收 费 员:"), w.GroupBox1);
    auto* list = new TExpandComboBox(w.GroupBox1);
    list->setObjectName(QStringLiteral("edCZY000"));
    label->setBuddy(list);
    box->addWidget(label);
    box->addWidget(list);
  };
  s.fillControls = fillCashiers;
  s.printRoute = report_framework::PrintRoute::F;
  s.templateFile = QStringLiteral("住院收费员工作量汇总表.fr3");
  s.builtInTemplate = summaryLayout();
  s.templateDesigner = false;
  // Fills the layout's heading from the window and hands over the rows, then returns the name of
  // the page they were set on.
  s.fillTemplate = [](const TfrmReportWindow& w, printing::LayoutForm& form) {
    const report_framework::ReportPeriod p = w.period();
    form.SetValue(QStringLiteral("Memo2"), Session().HospitalShortName);
    form.SetValue(QStringLiteral("Memo3"), QStringLiteral("统计时间:") + p.fromDate.toString(QStringLiteral("yyyy-MM-dd")) +
                                               QLatin1Char('-') + p.toDate.toString(QStringLiteral("yyyy-MM-dd")) +
                                               QStringLiteral(" 收费员：") + Control<TExpandComboBox>(w, "edCZY000")->currentText());
    form.SetValue(QStringLiteral("Memo17"), QStringLiteral("制表员:") + Session().OperatorName);
    printing::DataSet rows;
    rows.columns = {QStringLiteral("BMMC00"), QStringLiteral("FYDJCS"), QStringLiteral("BLCYRS"), QStringLiteral("CYZFY0")};
    // The batch went with the rollback in summaryRows, so the rows shown are the only copy left to
    // print.
    const GridRowSet& shown = w.Result->rows();
    for (int r = 0; r < shown.rowCount(); ++r) {
      QVariantList row;
      // Values are found by field name, so the printed order follows rows.columns and does not
      // depend on the order of the fields in the result.
      for (const QString& f : rows.columns) row << shown.value(r, shown.fieldIndex(f));
      rows.rows.push_back(row);
    }
    const QString page = QStringLiteral("Page1");
    // The rows are moved into the form and must not be used after this line.
    form.SetData(page, std::move(rows));
    return page;
  };
  return s;
}

TfrmReportWindow* NewWorkloadSummary(Database& db) {
  auto* w = new TfrmReportWindow(db, WorkloadSummarySpec());
  w->setObjectName(QStringLiteral("FrmZYSF_SFYGZLHZ"));
  return w;
}

}  // namespace his::income
