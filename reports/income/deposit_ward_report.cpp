/*
 * Describes a ward-by-ward balance report whose figures a stored procedure leaves in BM_GHKSTJ
 * under a batch number. The window title decides between two procedures, and since prepareRun
 * reads it at each run, a title given through SetMode counts from the next run on. Before a run,
 * beforeRun puts the recorded hand-in times into the hidden time controls, so that the period ends
 * where the money was handed in. The grid and the printed layout read the same batch through
 * select(), each with its own order of rows.
 */
#include "reports/income/deposit_ward_report.h"

#include <QDate>
#include <QPushButton>
#include <QSqlQuery>
#include <QTimeEdit>

#include "core/messages/messages.h"
#include "core/session/session_state.h"
#include "core/widgets/input_controls.h"
#include "printing/print_grid_form.h"
#include "printing/report_layouts.h"

namespace his::income {

using report_framework::ReportSpec;
using report_framework::TfrmReportWindow;

namespace {

const char* const kDepositTitle = "住院预交金余额分区报表";

bool deposits(const TfrmReportWindow& w) { return w.windowTitle() == QString::fromUtf8(kDepositTitle); }

// The caller chooses the form of the date: the layout gets 20240131, the grid printer 2024-01-31.
// The times come from the hidden controls, so the line shows the hand-in times in use.
QString periodLine(const TfrmReportWindow& w, const QString& dateFormat) {
  const report_framework::ReportPeriod p = w.period();
  return QStringLiteral("统计时间:") + p.fromDate.toString(dateFormat) + QLatin1Char(' ') + p.fromTime.toString(QStringLiteral("HH:mm:ss")) +
         QStringLiteral(" 至 ") + p.toDate.toString(dateFormat) + QLatin1Char(' ') + p.toTime.toString(QStringLiteral("HH:mm:ss"));
}

// The fourteen columns of the batch; the wards in their order, what names
// no ward after them.
QString select(const QString& order) {
  // Gives the general columns GHRQ00 and GHKS01 to GHKS13 the names that the captions and the
  // layout go by. The left join keeps batch rows whose DYID00 matches no ward. The order is joined
  // in as SQL text, so pass only text written in the code.
  return QStringLiteral("select A.GHRQ00 BMMC00, A.GHKS01 SQJS00, A.GHKS02 SQJS01, A.GHKS03 SQJS02, A.GHKS04 SQJS03,"
                        " A.GHKS05 BQSR00, A.GHKS06 BQSR01, A.GHKS07 BQSR02, A.GHKS08 BQSR03, A.GHKS09 BQTC00,"
                        " A.GHKS10 BQTC01, A.GHKS11 BQTC02, A.GHKS12 BQTC03, A.GHKS13 BQJC00 from BM_GHKSTJ A"
                        " left join BM_BMBM00 B on B.BMBH00 = A.DYID00 where A.ID0000 = :lvID0000 order by ") +
         order;
}

}  // namespace

void TfrmZYSF_BQYJHZ_RBB000::SetMode(TfrmReportWindow& w, const QString& title) { w.setWindowTitle(title); }

ReportSpec WardBalanceSpec() {
  ReportSpec s;
  s.caption = QString::fromUtf8(kDepositTitle);
  s.failureCaption = s.caption + QStringLiteral("统计失败!");
  s.period = report_framework::PeriodDefault::P1;
  s.periodLabel = QStringLiteral("统计时间:");
  s.branch = true;
  s.printCaption = QStringLiteral("打印(&P)");
  s.hasSpecial = true;
  s.run = report_framework::RunKind::R1;
  s.procedure = QStringLiteral("SP_ZY_YJJYE0_BQRBB0");
  // The two flags settle where nulls go without relying on the database's own rule. Rows with
  // PXXH00 5, 2 and null and one matching no ward come out as 2, 5, null and then the unmatched
  // row.
  s.select = select(QStringLiteral("case when B.BMBH00 is null then 1 else 0 end, case when B.PXXH00 is null then 1 else 0 end,"
                                   " B.PXXH00, B.BH0000, A.DYID00"));
  s.scratchTables = {QStringLiteral("BM_GHKSTJ")};
  const char* const figures[] = {"SQJS00", "SQJS01", "SQJS02", "SQJS03", "BQSR00", "BQSR01", "BQSR02",
                                 "BQSR03", "BQTC00", "BQTC01", "BQTC02", "BQTC03", "BQJC00"};
  // Covers the thirteen figures; BMMC00 is left out because it holds the ward's name.
  for (const char* f : figures) s.captions.types.insert(QString::fromLatin1(f), GridValueType::Money);
  s.captions.named = {{QStringLiteral("BMMC00"), QStringLiteral("病区名称"), 9},
                      {QStringLiteral("SQJS00"), QStringLiteral("上期结存|小计"), 9},
                      {QStringLiteral("SQJS01"), QStringLiteral("上期结存|发生"), 9},
                      {QStringLiteral("SQJS02"), QStringLiteral("上期结存|转入"), 7},
                      {QStringLiteral("SQJS03"), QStringLiteral("上期结存|转出"), 7},
                      {QStringLiteral("BQSR00"), QStringLiteral("本期增加|小计"), 9},
                      {QStringLiteral("BQSR01"), QStringLiteral("本期增加|发生"), 9},
                      {QStringLiteral("BQSR02"), QStringLiteral("本期增加|转入"), 7},
                      {QStringLiteral("BQSR03"), QStringLiteral("本期增加|转出"), 7},
                      {QStringLiteral("BQTC00"), QStringLiteral("本期减少|小计"), 8},
                      {QStringLiteral("BQTC01"), QStringLiteral("本期减少|发生"), 8},
                      {QStringLiteral("BQTC02"), QStringLiteral("本期减少|转入"), 6},
                      {QStringLiteral("BQTC03"), QStringLiteral("本期减少|转出"), 6},
                      {QStringLiteral("BQJC00"), QStringLiteral("本期结存"), 9}};
  s.fillControls = [](TfrmReportWindow& w) {
    // The times follow the days' hand-ins: not the operator's to type.
    w.edFromTime->hide();
    w.edToTime->hide();
    // The branch is held at the first entry; disabling the box keeps the operator from choosing
    // another.
    w.edYYJC00->setCurrentIndex(0);
    w.edYYJC00->setEnabled(false);
  };
  s.beforeRun = [](TfrmReportWindow& w) {
    // Each day's hand-in time, where the day has one.
    try {
      // Runs once for the start day and once for the end day, each with its own time control. A
      // JKSJ00 of "17:30:00" stored for 20240131 sets that control to 17:30:00.
      for (auto [day, time] : {std::pair{w.edFromDate, w.edFromTime}, std::pair{w.edToDate, w.edToTime}}) {
        const QVariant at = w.db().scalar(QStringLiteral("select JKSJ00 from ZY_MRJKSJ where JKRQ00 = :d"),
                                          {{QStringLiteral(":d"), day->date().toString(QStringLiteral("yyyyMMdd"))}});
        const QTime t = QTime::fromString(at.toString().trimmed(), QStringLiteral("HH:mm:ss"));
        // A missing or malformed time parses as invalid and leaves the control as it is.
        if (t.isValid()) time->setTime(t);
      }
      w.db().rollback();
    } catch (const DbError& e) {
      w.db().rollback();
      ShowDbError(w.windowTitle() + QStringLiteral("统计失败!"), QStringLiteral("读取缴款时间失败!"), e.text());
      // False tells the framework that the run is not to go on, since the period could not be
      // settled.
      return false;
    }
    return true;
  };
  s.prepareRun = [](const TfrmReportWindow& w, ReportSpec& spec) {
    const bool d = deposits(w);
    // Replaces the procedure set in WardBalanceSpec, so a choice made there alone has no effect on
    // a run.
    spec.procedure = d ? QStringLiteral("SP_ZY_YJJYE0_BQRBB0") : QStringLiteral("SP_ZY_YSBRFY_BQRBB0");
    spec.failureCaption = w.windowTitle() + QStringLiteral("统计失败!");
  };
  s.print = [](TfrmReportWindow& w) {
    // Batch 0 means that there are no rows to select.
    if (!w.BtnPrint->isEnabled() || w.batch() == 0) return;
    try {
      printing::ReportLayoutForm form(QStringLiteral("TfrmZYSF_PrintBRYJHZ_RBB000"));
      form.ClearValues();
      form.SetValue(QStringLiteral("QRLabel1"), w.windowTitle());
      form.SetValue(QStringLiteral("qrlbZBR"), Session().OperatorName);
      form.SetValue(QStringLiteral("qrlbTJSJ"), periodLine(w, QStringLiteral("yyyyMMdd")));
      // Reads the batch from the table again instead of taking the grid's rows, and sorts by
      // DYID00 alone, so paper and grid can differ in order.
      QSqlQuery q = w.db().select(select(QStringLiteral("A.DYID00")), {{QStringLiteral(":lvID0000"), w.batch()}});
      printing::DataSet rows = printing::ReadDataSet(q);
      // The rows are in memory by now, so the transaction ends before the preview opens and is not
      // held while the operator looks at it.
      w.db().rollback();
      form.SetData(QStringLiteral("QuickRep1"), std::move(rows));
      form.PreviewReport(QStringLiteral("QuickRep1"));
    } catch (const std::exception&) {
      // Also ends the transaction when the select or the reading of its rows threw before the
      // rollback above.
      w.db().rollback();
      ShowCaptionedBox(QStringLiteral("警告"), QStringLiteral("系统出现故障!请稍后重试!"), BoxError);
    }
  };
  s.special = [](TfrmReportWindow& w) {
    if (!w.BtnTSDY->isEnabled()) return;
    printing::PrintGrid(w.DBGridEh1, Session().HospitalShortName + w.windowTitle(), periodLine(w, QStringLiteral("yyyy-MM-dd")),
                        w.Footer(), QString(), QString(), QString());
  };
  return s;
}

TfrmReportWindow* NewWardBalanceReport(Database& db) {
  auto* w = new TfrmReportWindow(db, WardBalanceSpec());
  w->setObjectName(QStringLiteral("frmZYSF_BQYJHZ_RBB000"));
  return w;
}

}  // namespace his::income
