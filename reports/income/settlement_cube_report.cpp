/*
 * Shows settlement income as a cross table: items and executing departments down the side,
 * ordering wards or departments across, with a total. Each run reads the controls, loads grouped
 * sums into a cube, pivots it and keeps the resulting cells in a state shared by the callbacks.
 * The column callback takes its captions from those cells and the print sends the same cells out,
 * so both depend on a run having filled them. A refused or empty run leaves the cells empty, and
 * both then do nothing.
 */
#include "reports/income/settlement_cube_report.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTimeEdit>
#include <memory>

#include "core/messages/messages.h"
#include "core/session/session_state.h"
#include "report_framework/decision_print_form.h"
#include "report_framework/income_cube_service.h"

namespace his::income {

using report_framework::Control;
using report_framework::ReportSpec;
using report_framework::TfrmReportWindow;

namespace {

bool byAccountingItem(const TfrmReportWindow& w) { return Control<QRadioButton>(w, "RBtHSXM")->isChecked(); }
bool byDepartment(const TfrmReportWindow& w) { return Control<QRadioButton>(w, "RBtKDKS")->isChecked(); }

// The amount of the chosen part: the whole, self-paid, billed or reduced.
QString amountColumn(const TfrmReportWindow& w) {
  // The positions match the ids of the part buttons. With no button checked the id is -1, which
  // falls back to the whole amount like any other id out of range.
  static const char* const columns[] = {"HJJE00", "ZFJE00", "JZJE00", "GFJE00"};
  const int part = w.RadioGroup1Items->checkedId();
  return QString::fromLatin1(columns[part >= 0 && part < 4 ? part : 0]);
}

// The pivot of the last run, kept for the print.
struct Shown {
  std::vector<QStringList> cells;
  QString condition;
};

report_framework::IncomeCube loadCube(const TfrmReportWindow& w, Database& db) {
  const report_framework::ReportPeriod p = w.period();
  const QString from = p.fromDate.toString(QStringLiteral("yyyyMMdd")), to = p.toDate.toString(QStringLiteral("yyyyMMdd"));
  // The same column must appear in the select list and in the group clause, which is why it is
  // held in one variable and put into both.
  const QString place = byDepartment(w) ? QStringLiteral("KDKSMC") : QStringLiteral("KDBQMC");
  // The date pair limits the days, and the joined date and time pair cuts the first and last day
  // at the chosen times. From 08:00:00 on 1 March 2024 the bound is 2024030108:00:00, so a row at
  // 07:59:00 that day passes the date test but fails this one. The comparison is between texts and
  // works because both parts have a fixed width with the larger units first.
  QString sql = QStringLiteral("select FPXMMC, %1, ZXKSMC, count(*), sum(%2) from %3 where JZRQ00 >= :lvFrom and JZRQ00 <= :lvTo"
                               " and JZRQ00 || JZSJ00 >= :lvFromAt and JZRQ00 || JZSJ00 <= :lvToAt")
                    .arg(place, amountColumn(w),
                         byAccountingItem(w) ? QStringLiteral("VW_ZY_YYJSSR_HSXM00") : QStringLiteral("VW_ZY_YYJSSR_FPXM00"));
  Binds binds{{QStringLiteral(":lvFrom"), from},
              {QStringLiteral(":lvTo"), to},
              {QStringLiteral(":lvFromAt"), from + p.fromTime.toString(QStringLiteral("HH:mm:ss"))},
              {QStringLiteral(":lvToAt"), to + p.toTime.toString(QStringLiteral("HH:mm:ss"))}};
  // Position 0 means no category is chosen and adds no condition. Any other entry is matched by
  // its displayed text, not by a code.
  if (w.edYBZXMC->currentIndex() > 0) {
    sql += QStringLiteral(" and YBMC00 = :lvYBMC00");
    binds.push_back({QStringLiteral(":lvYBMC00"), w.edYBZXMC->currentText()});
  }
  sql += QStringLiteral(" group by FPXMMC, %1, ZXKSMC").arg(place);
  report_framework::IncomeCube cube;
  // The order of the dimensions must match the order of the keys read below: 0 the item, 1 the
  // ordering place, 2 the executing department. The pivot call refers to them by these numbers.
  cube.dimensions = {QStringLiteral("项目名称"), byDepartment(w) ? QStringLiteral("开单科室") : QStringLiteral("开单病区"),
                     QStringLiteral("执行科室")};
  QSqlQuery q = db.select(sql, binds);
  while (q.next()) {
    report_framework::CubeRow r;
    // Trimmed so that padding in the stored names does not become part of the keys, and later of
    // the captions.
    r.keys = {q.value(0).toString().trimmed(), q.value(1).toString().trimmed(), q.value(2).toString().trimmed()};
    r.count = q.value(3).toLongLong();
    r.amount = Money::fromVariant(q.value(4));
    cube.rows.push_back(std::move(r));
  }
  q.finish();
  return cube;
}

// The condition of the print: the category and the part in brackets, or nothing.
QString conditionOf(const TfrmReportWindow& w) {
  static const char* const parts[] = {"", " 自付", " 记账", " 减免"};
  QString inner;
  if (w.edYBZXMC->currentIndex() > 0) inner += w.edYBZXMC->currentText();
  // Part 0, the whole amount, adds no text. A category with part 1 gives the category name and 自付
  // in one pair of brackets; with neither chosen the result is empty and no brackets are printed.
  const int part = w.RadioGroup1Items->checkedId();
  if (part > 0 && part < 4) inner += QString::fromUtf8(parts[part]);
  return inner.isEmpty() ? QString() : QLatin1Char('(') + inner + QLatin1Char(')');
}

}  // namespace

ReportSpec SettlementCubeSpec() {
  auto shown = std::make_shared<Shown>();
  ReportSpec s;
  s.caption = QStringLiteral("医院结算收入报表");
  s.failureCaption = QStringLiteral("医院结算收入报表统计失败!");
  s.period = report_framework::PeriodDefault::P1;
  s.periodLabel = QStringLiteral("统计日期:从");
  s.insuranceCategory = true;
  s.amountPart = true;
  s.run = report_framework::RunKind::R2;
  s.addControls = [](TfrmReportWindow& w, QBoxLayout* box) {
    // Makes one framed pair of radio buttons and checks the first. Each pair has its own button
    // group, so the choice of item and the choice of place do not switch each other off. The names
    // set here are the ones byAccountingItem and byDepartment look for.
    const auto group = [&](const char* title, const char* first, const char* firstName, const char* second, const char* secondName) {
      auto* frame = new QGroupBox(QString::fromUtf8(title), w.GroupBox1);
      auto* row = new QHBoxLayout(frame);
      auto* buttons = new QButtonGroup(frame);
      for (const auto& [caption, name] : {std::pair{first, firstName}, std::pair{second, secondName}}) {
        auto* b = new QRadioButton(QString::fromUtf8(caption), frame);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addButton(b);
        row->addWidget(b);
      }
      Control<QRadioButton>(w, firstName)->setChecked(true);
      box->addWidget(frame);
    };
    group("", "发票项目", "RBtFPXM", "核算项目", "RBtHSXM");
    group("按", "开单病区", "RBtKDBQ", "开单科室", "RBtKDKS");
  };
  s.fillControls = [](TfrmReportWindow& w) {
    // The period starts 30 days before today; the end date is not touched here.
    w.edFromDate->setDate(QDate::currentDate().addDays(-30));
    w.edFromDate->setToolTip(QStringLiteral("费用发生日期"));
  };
  s.computeRows = [shown](const TfrmReportWindow& w, Database& db) {
    const report_framework::IncomeCube cube = loadCube(w, db);
    QString refusal;
    // Dimensions 0 and 2, item and executing department, are nested as rows, and dimension 1, the
    // ordering place, is spread over the columns.
    const std::optional<report_framework::CubePivot> pivot =
        report_framework::NestedPivot(cube, 0, 2, 1, report_framework::CubeSummary::Amount, &refusal);
    // Cleared before the outcome is known, so that a refused or empty run cannot leave the last
    // table behind for the print.
    shown->cells.clear();
    shown->condition = conditionOf(w);
    if (!pivot) {
      ShowCaptionedBox(QStringLiteral("提示"), refusal, BoxInfo);
      return GridRowSet();
    }
    if (cube.rows.empty()) return GridRowSet();
    shown->cells = report_framework::CrossTableCells(*pivot);
    // The grid: the item and the executing department, a column for each
    // ward or department, the total; its field names stand for the columns.
    QStringList names{QStringLiteral("FPXMMC"), QStringLiteral("ZXKSMC")};
    // Three ordering places give six columns: the two texts, K0 to K2 and the total. Numbered
    // names are used because the real captions are data and are put on later by adjustColumns.
    for (int c = 0; c < pivot->columnKeys.size(); ++c) names << QStringLiteral("K%1").arg(c);
    names << QStringLiteral("HJJE00");
    std::vector<GridValueType> types(size_t(names.size()), GridValueType::Money);
    types[0] = types[1] = GridValueType::Text;
    std::vector<QStringList> rows;
    // Row 0 of the cells holds the captions, so the data starts at 1.
    for (size_t r = 1; r < shown->cells.size(); ++r) rows.push_back(shown->cells[r]);
    return GridRowSet::FromTexts(names, types, rows);
  };
  s.adjustColumns = [shown](const TfrmReportWindow&, Database&, qint64, std::vector<GridColumnSpec>& columns) {
    if (shown->cells.empty()) return;
    const QStringList& head = shown->cells.front();
    // Stops at the shorter of the two lists, so a grid with more columns than captions keeps its
    // own settings for the rest. The pivot's "Sum" caption is replaced by 合计金额 in the grid only;
    // the stored cells are not changed.
    for (size_t c = 0; c < columns.size() && int(c) < head.size(); ++c) {
      columns[c].caption = head[int(c)] == QLatin1String("Sum") ? QStringLiteral("合计金额") : head[int(c)];
      columns[c].width = c < 2 ? 120 : 90;
      if (c >= 2) columns[c].displayFormat = QStringLiteral("#,##0.00");
    }
  };
  s.print = [shown](TfrmReportWindow& w) {
    // Without cells from a successful run there is nothing to print, even if the button is
    // enabled.
    if (!w.BtnPrint->isEnabled() || shown->cells.empty()) return;
    const report_framework::ReportPeriod p = w.period();
    auto* print = new report_framework::TfrmZYSF_DecisionPrint;
    print->setWindowTitle(QStringLiteral("医院结算收入报表打印"));
    print->FillCrossTable(QStringLiteral("医院结算收入报表"),
                          QStringLiteral("日期：") + p.fromDate.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("至") +
                              p.toDate.toString(QStringLiteral("yyyy-MM-dd")) + shown->condition + QStringLiteral("  打印日期：") +
                              QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("  打印人：") +
                              Session().OperatorName,
                          shown->cells, true);
    report_framework::ShowBeside(&w, print);
  };
  return s;
}

TfrmReportWindow* NewSettlementCubeReport(Database& db) {
  auto* w = new TfrmReportWindow(db, SettlementCubeSpec());
  w->setObjectName(QStringLiteral("frmZYSF_YYJSSRBB"));
  return w;
}

}  // namespace his::income
