/*
 * Works out a period's deposit position from one grouped SQL query and describes the window that
 * shows and prints it. figuresByWay reads the sums for three ways of payment, summaryRows adds
 * them up and lays them out as four rows or as one, and the spec hands summaryRows to the report
 * framework as the source of its rows. SetMode leaves the choice of rows in the window's "title"
 * property, so it has to be called before the report is run. The field names in summaryRows tie
 * the figures to the columns listed in adjustColumns, so the two change together.
 */
#include "reports/income/deposit_summary.h"

#include <QDate>
#include <QPushButton>
#include <QSqlQuery>
#include <array>

#include "core/messages/messages.h"
#include "core/session/session_state.h"
#include "core/widgets/input_controls.h"
#include "printing/grid_report.h"
#include "reports/income/deposit_figures.h"
#include "reports/income/income_reports.h"
#include "reports/income/list_print.h"

namespace his::income {

using report_framework::ReportSpec;
using report_framework::TfrmReportWindow;

namespace {

// summaryRows compares the title with this text exactly: one changed character or space turns the
// four rows into one.
const char* const kSummaryTitle = "住院预交金余额汇总报表";
// Where the site shows the difference in place of the decrease.
const char* const kDifferenceSwitch = "YJJYEHDB_BQCE";

// figuresByWay fills this by position, so the fields must keep the order of selected columns 1 to
// 5. The increase is a sum of its own from the query, not worked out from collected and refunded.
struct Figures {
  Money opening, increase, collected, refunded, decrease;
  // With opening 1000.00, increase 300.00 and decrease 200.00 this gives 1100.00, and difference()
  // gives 100.00.
  Money closing() const { return opening + increase - decrease; }
  Money difference() const { return increase - decrease; }
};

// The period's figures by way of payment: 1 cash (and every way but 2 and
// 8), 2 cheque and transfer, 3 bank card.
std::array<Figures, 3> figuresByWay(const TfrmReportWindow& w, Database& db) {
  const report_framework::ReportPeriod p = w.period();
  Binds binds;
  // The same binds pass through this call and BookedBranch and then into the one select, so both
  // calls must come before the query.
  const DepositSums s = DepositFigureSums(DepositInstant(p.fromDate, p.fromTime), DepositInstant(p.toDate, p.toTime), binds, QStringLiteral("dp"));
  const QString branch = BookedBranch(w.as_YYID00(), binds, QStringLiteral("dp"));
  // The text is both the first selected column and the group key, which limits the result to three
  // rows. A null ZFFS00 matches neither comparison and counts as 1.
  const QString way = QStringLiteral("case when P.ZFFS00 = 2 then 2 when P.ZFFS00 = 8 then 3 else 1 end");
  QSqlQuery q = db.select(QStringLiteral("select %1, %2, %3, %4, %5, %6").arg(way, s.opening, s.received, s.collected, s.refunded, s.takenBack) +
                              DepositRows(!branch.isEmpty()) + (branch.isEmpty() ? QString() : QStringLiteral(" where ") + branch) +
                              QStringLiteral(" group by ") + way,
                          binds);
  std::array<Figures, 3> out;
  while (q.next()) {
    // Way 1, 2 or 3 becomes index 0, 1 or 2; the clamp keeps any other number inside the array.
    const int g = std::clamp(q.value(0).toInt(), 1, 3) - 1;
    // Each figure to the cent; what follows from them is exact.
    out[size_t(g)] = {Money::fromVariant(q.value(1)).rounded(2), Money::fromVariant(q.value(2)).rounded(2),
                      Money::fromVariant(q.value(3)).rounded(2), Money::fromVariant(q.value(4)).rounded(2),
                      Money::fromVariant(q.value(5)).rounded(2)};
  }
  // The query is closed before the transaction ends. The function has only read, so the rollback
  // loses no work of its own.
  q.finish();
  db.rollback();
  return out;
}

GridRowSet summaryRows(const TfrmReportWindow& w, Database& db) {
  const std::array<Figures, 3> ways = figuresByWay(w, db);
  Figures total;
  for (const Figures& f : ways) {
    // Adds figures already rounded, so the total agrees with the rows above it to the cent: 10.01,
    // 20.02 and 30.03 give 60.06.
    total.opening += f.opening;
    total.increase += f.increase;
    total.collected += f.collected;
    total.refunded += f.refunded;
    total.decrease += f.decrease;
  }
  const auto row = [](const QString& name, const Figures& f) {
    return QStringList{name, f.opening.toString(), f.increase.toString(), f.decrease.toString(), f.closing().toString(),
                       f.difference().toString(), f.collected.toString(), f.refunded.toString()};
  };
  std::vector<QStringList> rows;
  // A window without the property reads as an empty text here and gets the single row.
  if (w.property("title").toString() == QString::fromUtf8(kSummaryTitle)) {
    rows = {row(QStringLiteral("现  金"), ways[0]), row(QStringLiteral("支票转帐"), ways[1]), row(QStringLiteral("银行卡"), ways[2]),
            row(QStringLiteral("合  计"), total)};
  } else {
    rows = {row(QStringLiteral("预交金"), total)};
  }
  // Names, types and the texts built by row must agree in number and order, eight of each.
  const QStringList names{QStringLiteral("XMMC00"), QStringLiteral("QQJC00"), QStringLiteral("BQZJ00"), QStringLiteral("BQJS00"),
                          QStringLiteral("BQJC00"), QStringLiteral("BQYE00"), QStringLiteral("YJJSR0"), QStringLiteral("YJJTC0")};
  std::vector<GridValueType> types(names.size(), GridValueType::Money);
  types[0] = GridValueType::Text;
  return GridRowSet::FromTexts(names, types, rows);
}

}  // namespace

// Both are set together because summaryRows reads the property while the printed heading takes the
// window title.
void TfrmZYSF_YJJYEHDB_TJ0000::SetMode(TfrmReportWindow& w, const QString& title) {
  w.setProperty("title", title);
  w.setWindowTitle(title);
}

ReportSpec DepositSummarySpec() {
  ReportSpec s;
  s.caption = QStringLiteral("预交金余额汇总报表");
  s.failureCaption = QStringLiteral("预交金余额汇总报表统计失败!");
  s.period = report_framework::PeriodDefault::P2;
  s.periodLabel = QStringLiteral("开始时间:");
  s.branch = true;
  s.branchOwnersOnly = true;
  s.printCaption = QStringLiteral("打印列表(&P)");
  s.run = report_framework::RunKind::R2;
  s.computeRows = summaryRows;
  s.adjustColumns = [](const TfrmReportWindow&, Database&, qint64, std::vector<GridColumnSpec>& columns) {
    // A site that shows the difference in the decrease's place.
    const bool difference = HospitalSwitchOn(QString::fromLatin1(kDifferenceSwitch), Session().HospitalId);
    ShowListedColumns(columns,
                      {{"XMMC00", "项目", 90},
                       {"QQJC00", "前期结存", 100},
                       {"BQZJ00", "本期增加|小计", 80},
                       {"YJJSR0", "本期增加|收预交金", 100},
                       {"YJJTC0", "本期增加|退预交金", 100},
                       {difference ? "BQYE00" : "BQJS00", difference ? "本期差额" : "本期减少", 100},
                       {"BQJC00", "本期结存", 100},
                       {"BQYE00", "本期差额", 100}},
                      {QStringLiteral("QQJC00"), QStringLiteral("BQZJ00"), QStringLiteral("YJJSR0"), QStringLiteral("YJJTC0"),
                       QStringLiteral("BQJS00"), QStringLiteral("BQJC00"), QStringLiteral("BQYE00")});
  };
  s.print = [](TfrmReportWindow& w) {
    if (!w.BtnPrint->isEnabled()) return;
    // Any standard exception thrown while the report is built ends in one general message instead
    // of leaving the handler.
    try {
      printing::PrintGridReport([&](printing::TfrmMZSF_PreviewSFRBB& f) {
        f.qrlbHJJE00_L.clear();
        f.qrlbHJJE00_V.clear();
        f.lblSFY = Session().OperatorName;
        f.lblYY = report_framework::PeriodText(QStringLiteral("统计时间"), w.period());
        printing::BuildQuickRepFromGridEhWithSums(
            w.DBGridEh1, f,
            report_framework::BranchTitle(w.edYYJC00->currentText(), w.edYYJC00->currentIndex() <= 0, Session().HospitalShortName) +
                w.windowTitle(),
            QStringList());
      });
    } catch (const std::exception&) {
      ShowCaptionedBox(QStringLiteral("警告"), QStringLiteral("系统出现故障!请稍后重试!"), BoxError);
    }
  };
  return s;
}

TfrmReportWindow* NewDepositSummary(Database& db) {
  auto* w = new TfrmReportWindow(db, DepositSummarySpec());
  w->setObjectName(QStringLiteral("frmZYSF_YJJYEHDB_TJ0000"));
  return w;
}

}  // namespace his::income
