/*
 * Describes one patient's deposit account as a ReportSpec whose callbacks the generic report
 * window uses. An inpatient number typed in an added box leads to the patient, and the patient to
 * the movements of all his stays. After a run a status bar holds a line about the stay, and both
 * prints take their second heading from that bar rather than querying again. Another window can
 * open the ledger and run it through RunDepositLedger, which fills the same box and uses the same
 * query click.
 */
#include "reports/income/deposit_ledger.h"

#include <QBoxLayout>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QStatusBar>

#include "core/messages/messages.h"
#include "core/session/session_state.h"
#include "core/widgets/input_controls.h"
#include "printing/grid_report.h"
#include "printing/print_grid_form.h"
#include "reports/income/list_print.h"

namespace his::income {

using report_framework::Control;
using report_framework::ReportSpec;
using report_framework::TfrmReportWindow;

namespace {

// The name has to match the one given to the edit in addControls; the spec keeps no pointer to it.
QLineEdit* number(const TfrmReportWindow& w) { return Control<QLineEdit>(w, "edZYH000"); }

// An index of 0 (the first entry) or -1 (nothing selected) is passed on as "no single branch
// chosen".
QString heading(const TfrmReportWindow& w) {
  return report_framework::BranchTitle(w.edYYJC00->currentText(), w.edYYJC00->currentIndex() <= 0, Session().HospitalShortName);
}

// Gives the text afterRun put there, so a print shows the stay of the last run even if the number
// box has been edited since.
QString statusLine(const TfrmReportWindow& w) { return Control<QStatusBar>(w, "StatusBar1")->currentMessage(); }

// The stay's heading line: its ward, number, name, admission and discharge
// and its days in hospital (to today while in hospital).
QString stayLine(Database& db, const QString& inpatientNumber) {
  // Only the first row is read, so the descending order picks the stay with the highest ZYID00
  // when a number occurs more than once.
  QSqlQuery q = db.select(QStringLiteral("select W.BMMC00, S.ZYH000, S.XM0000, S.RYRQ00, S.CYRQ00 from ZY_BRXXB0 S"
                                         " left join BM_BMBM00 W on W.BMBH00 = S.DQBQ00 where S.ZYH000 = :zyh"
                                         " order by S.ZYID00 desc"),
                          {{QStringLiteral(":zyh"), inpatientNumber}});
  QString ward, no, name, in, out, days;
  if (q.next()) {
    ward = q.value(0).toString().trimmed();
    no = q.value(1).toString().trimmed();
    name = q.value(2).toString().trimmed();
    in = q.value(3).toString().trimmed();
    out = q.value(4).toString().trimmed();
    const QDate admitted = QDate::fromString(in, QStringLiteral("yyyyMMdd"));
    // A blank discharge date counts up to today. Admission 20240301 and discharge 20240305 give 4
    // days, and the same day gives 0; a date that does not parse leaves the day count blank.
    const QDate left = out.isEmpty() ? QDate::currentDate() : QDate::fromString(out, QStringLiteral("yyyyMMdd"));
    if (admitted.isValid() && left.isValid()) days = QString::number(admitted.daysTo(left));
  }
  q.finish();
  // With no stay found the labels still appear, each followed by an empty value.
  return QStringLiteral("病区名称:") + ward + QStringLiteral("、住院号:") + no + QStringLiteral("、病人:") + name +
         QStringLiteral("、入出院时间:") + in + QStringLiteral("至") + out + QStringLiteral(" 、住院天数:") + days;
}

}  // namespace

ReportSpec DepositLedgerSpec() {
  ReportSpec s;
  s.caption = QStringLiteral("住院病人预交金明细账");
  s.failureCaption = QStringLiteral("住院病人预交金明细账统计失败!");
  s.noPeriod = true;
  s.branch = true;
  s.printCaption = QStringLiteral("打印列表(&P)");
  s.hasSpecial = true;
  s.run = report_framework::RunKind::R2;
  s.addControls = [](TfrmReportWindow& w, QBoxLayout* box) {
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("住院号:"), w.GroupBox1));
    auto* edit = new QLineEdit(w.GroupBox1);
    edit->setObjectName(QStringLiteral("edZYH000"));
    row->addWidget(edit);
    box->insertLayout(0, row);
  };
  s.addBelow = [](TfrmReportWindow& w, QBoxLayout* box) {
    auto* bar = new QStatusBar(&w);
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(false);
    box->addWidget(bar);
  };
  // A blank number shows the hint, puts the cursor back in the box and returns false; any other
  // text returns true.
  s.beforeRun = [](TfrmReportWindow& w) {
    if (!number(w)->text().trimmed().isEmpty()) return true;
    ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("请先输入住院号后再进行统计!"), BoxInfo);
    number(w)->setFocus();
    return false;
  };
  // Every stay of the patient: his movements by any of his inpatient numbers.
  s.compose = [](const TfrmReportWindow& w, QString& sql, Binds& binds) {
    // K is the department a movement is booked under: its own CZYKS0, or the operator's department
    // when that is null or 0. It serves the branch condition below.
    sql = QStringLiteral("select V.* from VW_ZY_YJJFHZ V left join BM_YGBM00 Y on Y.YGBH00 = V.CZY000"
                         " left join BM_BMBM00 K on K.BMBH00 = case when coalesce(V.CZYKS0, 0) <> 0 then V.CZYKS0 else Y.BMBH00 end"
                         " where V.BRID00 in (select BRID00 from ZY_BRXXB0 where ZYH000 = :zyh)");
    binds.emplace_back(QStringLiteral(":zyh"), number(w)->text());
    const QString branch = w.as_YYID00().trimmed();
    // An empty id or "0" means every branch. With a real id, movements without a matching
    // department drop out, because K.YYID00 is null for them despite the left join.
    if (!branch.isEmpty() && branch != QLatin1String("0")) {
      sql += QStringLiteral(" and K.YYID00 = :branch");
      binds.emplace_back(QStringLiteral(":branch"), branch);
    }
    sql += QStringLiteral(" order by V.CZRQ00, V.CZSJ00, V.DJH000, V.XH0000");
  };
  s.captions.types = {{QStringLiteral("SRJE00"), GridValueType::Money},
                      {QStringLiteral("TCJE00"), GridValueType::Money},
                      {QStringLiteral("BRYE00"), GridValueType::Money}};
  s.adjustColumns = [](const TfrmReportWindow&, Database&, qint64, std::vector<GridColumnSpec>& columns) {
    ShowListedColumns(columns,
                      {{"CZRQ00", "操作日期", 68, GridFooter::StaticText, "合计"},
                       {"CZSJ00", "操作时间", 68, GridFooter::Count},
                       {"ZAIYAO", "摘要", 80},
                       {"SRJE00", "收入金额", 97, GridFooter::Sum},
                       {"TCJE00", "退出金额", 80, GridFooter::Sum},
                       {"ZFFSMC", "支付方式", 62},
                       {"PJXH00", "票据序号", 72},
                       {"PLMC00", "票据类别", 105}},
                      {QStringLiteral("SRJE00"), QStringLiteral("TCJE00")});
    columns.front().alignment = Qt::AlignCenter;  // "合计" centred
  };
  // The stay is read before the rollback. The rollback would also discard uncommitted changes made
  // on this connection, so nothing that must last may be written here.
  s.afterRun = [](TfrmReportWindow& w) {
    Control<QStatusBar>(w, "StatusBar1")->showMessage(stayLine(w.db(), number(w)->text()));
    w.db().rollback();
  };
  s.print = [](TfrmReportWindow& w) {
    if (!w.BtnPrint->isEnabled()) return;
    PrintIncomeList(w.DBGridEh1, heading(w) + QStringLiteral("住院病人预交金明细账"), statusLine(w));
  };
  s.special = [](TfrmReportWindow& w) {
    if (!w.BtnTSDY->isEnabled()) return;
    printing::PrintGrid(w.DBGridEh1, heading(w) + QStringLiteral("住院病人预交金明细账"), statusLine(w), w.Footer(), QString(),
                        QString(), QString());
  };
  return s;
}

TfrmReportWindow* NewDepositLedger(Database& db) {
  auto* w = new TfrmReportWindow(db, DepositLedgerSpec());
  w->setObjectName(QStringLiteral("frmZYSF_YJJMXZ"));
  return w;
}

// Setting the text first matters, since beforeRun and compose both read the number from the box
// and not from an argument.
void RunDepositLedger(TfrmReportWindow& ledger, const QString& inpatientNumber) {
  number(ledger)->setText(inpatientNumber);
  ledger.BtnQueryClick();
}

}  // namespace his::income
