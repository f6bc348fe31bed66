/*
 * Runs a stored procedure over a period and lays its result out sideways: a block of six columns
 * for the whole hospital, then the same six for each ward. runRows regroups the flat result in
 * memory and leaves the ward names in a list that the column callback reads to title the blocks.
 * The rows must therefore be computed before the columns are adjusted. The order of the six fields
 * is shared by the data, the column types and the titles, so all of them have to change together.
 */
#include "reports/income/rural_settlements_report.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>
#include <map>
#include <memory>

#include "core/messages/messages.h"
#include "core/session/session_state.h"
#include "printing/print_grid_form.h"

namespace his::income {

using report_framework::Control;
using report_framework::ReportSpec;
using report_framework::TfrmReportWindow;

namespace {

// The two arrays run in parallel, and their positions carry meaning elsewhere: 0 is the row's
// label and 2 the head count, which get no money format. The other four are amounts.
const char* const kBlock[] = {"BEIZHU", "XMHJ00", "GHKS11", "GHKS14", "GHKS12", "GHKS13"};
const char* const kTitles[] = {"病区", "总费用", "人数", "平均费用", "自付金额", "医保支付"};

// The batch read and laid out in memory: the hospital's block, then each
// ward's, a row per row key of the hospital's block (a ward without that
// key shows empty cells).
GridRowSet runRows(const TfrmReportWindow& w, Database& db, QStringList& wardNames) {
  const report_framework::ReportPeriod p = w.period();
  report_framework::BatchRequest r;
  r.procedure = QStringLiteral("SP_ZY_XNHBRJSTJ");
  r.kind = report_framework::RunKind::R1b;
  // The box's position itself is the parameter: 0 all, 1 trauma, 2 not trauma. A box with nothing
  // selected reports -1, which is raised to 0 and so means all.
  r.inputs = {{QStringLiteral("as_KSRQ00"), p.fromDate.toString(QStringLiteral("yyyyMMdd"))},
              {QStringLiteral("as_JSRQ00"), p.toDate.toString(QStringLiteral("yyyyMMdd"))},
              {QStringLiteral("as_KSSJ00"), p.fromTime.toString(QStringLiteral("HH:mm:ss"))},
              {QStringLiteral("as_JSSJ00"), p.toTime.toString(QStringLiteral("HH:mm:ss"))},
              {QStringLiteral("as_WSQK00"), QString::number(std::max(0, Control<QComboBox>(w, "EdtWSQK")->currentIndex()))}};
  r.select = QStringLiteral("select DYID00, GHRQ00, GHKS01, BEIZHU, XMHJ00, GHKS11, GHKS14, GHKS12, GHKS13 from BM_GHKSTJ"
                            " where ID0000 = :lvID0000 order by DYID00, GHKS01");
  r.scratchTables = {QStringLiteral("BM_GHKSTJ")};
  const report_framework::BatchResult out = report_framework::RunReportBatch(db, r);
  // A failed batch shows its message here and returns an empty set. The ward names go too, so that
  // titles of an earlier run cannot outlive its rows.
  if (!out.ok()) {
    ShowMessageDialog(QStringLiteral("统计失败!"), out.userMessage, out.systemMessage);
    wardNames.clear();
    return GridRowSet();
  }
  const GridRowSet& got = out.rows;
  // Each block's rows by key, and the wards in their places.
  std::map<int, std::map<int, QStringList>> blocks;
  // An ordered map, so the wards come out by ascending place wherever it is walked. The column
  // names, the ward names and the cells rely on that same order.
  std::map<int, QString> wards;
  std::vector<int> keys;
  for (int row = 0; row < got.rowCount(); ++row) {
    const int place = got.text(row, got.fieldIndex(QStringLiteral("DYID00"))).toInt();
    const int key = got.text(row, got.fieldIndex(QStringLiteral("GHKS01"))).toInt();
    QStringList values;
    // The label and the head count are kept as read. An amount without a value becomes a default
    // Money, so only a key the ward lacks altogether leaves blank cells.
    for (const char* f : kBlock) {
      const int at = got.fieldIndex(QString::fromLatin1(f));
      values << (QLatin1String(f) == QLatin1String("BEIZHU") || QLatin1String(f) == QLatin1String("GHKS11")
                     ? got.text(row, at)
                     : got.money(row, at).value_or(Money()).toString(2));
    }
    blocks[place][key] = values;
    // Place 0 is the whole hospital, and its keys, in the order of the query, decide which rows
    // exist. Any other place is a ward, named by GHRQ00.
    if (place == 0) keys.push_back(key);
    else wards[place] = got.text(row, got.fieldIndex(QStringLiteral("GHRQ00")));
  }
  QStringList names;
  std::vector<GridValueType> types;
  wardNames.clear();
  // Blocks are numbered without gaps even if the places are not: wards at places 2 and 5 become
  // blocks 1 and 2, and with the hospital's block make 18 columns, B0_BEIZHU to B2_GHKS13.
  for (int block = 0; block <= int(wards.size()); ++block)
    for (int i = 0; i < 6; ++i) {
      names << QStringLiteral("B%1_%2").arg(block).arg(QString::fromLatin1(kBlock[i]));
      types.push_back(i == 0 ? GridValueType::Text : i == 2 ? GridValueType::Integer : GridValueType::Money);
    }
  for (const auto& [place, name] : wards) wardNames << name;
  std::vector<QStringList> rows;
  for (int key : keys) {
    QStringList row = blocks[0][key];
    for (const auto& [place, name] : wards) {
      const auto found = blocks[place].find(key);
      // Six empty cells stand in for a missing key; without them the cells of the following wards
      // would slide left under the wrong titles.
      row << (found != blocks[place].end() ? found->second : QStringList(6, QString()));
    }
    rows.push_back(row);
  }
  return GridRowSet::FromTexts(names, types, rows);
}

// The period line of the prints: "统计时间:" and the two instants.
QString periodText(const TfrmReportWindow& w) { return report_framework::PeriodText(QStringLiteral("统计时间"), w.period()); }

}  // namespace

ReportSpec RuralSettlementsSpec() {
  // The wards of the last run, for the blocks' titles.
  auto wards = std::make_shared<QStringList>();
  ReportSpec s;
  s.caption = QStringLiteral("农合结算分区统计报表");
  s.failureCaption = QStringLiteral("统计失败!");
  s.period = report_framework::PeriodDefault::P1;
  s.hasPrint = false;
  s.hasSpecial = true;
  s.run = report_framework::RunKind::R2;
  s.computeRows = [wards](const TfrmReportWindow& w, Database& db) { return runRows(w, db, *wards); };
  s.addControls = [](TfrmReportWindow& w, QBoxLayout* box) {
    auto* label = new QLabel(QStringLiteral("外伤情况:"), w.GroupBox1);
    auto* trauma = new QComboBox(w.GroupBox1);
    trauma->setObjectName(QStringLiteral("EdtWSQK"));
    trauma->addItems({QStringLiteral("全部"), QStringLiteral("外伤"), QStringLiteral("非外伤")});
    label->setBuddy(trauma);
    box->addWidget(label);
    box->addWidget(trauma);
  };
  s.fillControls = [](TfrmReportWindow& w) {
    // The whole of today, whatever the statistics times are.
    w.edFromTime->setTime(QTime(0, 0, 0));
    w.edToTime->setTime(QTime(23, 59, 59));
    Control<QComboBox>(w, "EdtWSQK")->setCurrentIndex(0);
  };
  s.adjustColumns = [wards](const TfrmReportWindow&, Database&, qint64, std::vector<GridColumnSpec>& columns) {
    for (size_t c = 0; c < columns.size(); ++c) {
      // Column 8, for example, is block 1 and field 2: the head count of the first ward, whose
      // name is at index 0 of the list. An index past the end of the list gives an empty name
      // instead of failing.
      const int block = int(c / 6), i = int(c % 6);
      const QString title = QString::fromUtf8(kTitles[i]);
      columns[c].caption = block == 0 ? title : wards->value(block - 1) + QLatin1Char('|') + title;
      columns[c].width = report_framework::CharacterPixels(10);
      columns[c].alignment = Qt::AlignCenter;
      columns[c].visible = true;
      columns[c].displayFormat = i == 0 || i == 2 ? QString() : QStringLiteral("0.00");
    }
  };
  s.special = [](TfrmReportWindow& w) {
    // With hasPrint off, this is the one print set up for the report, and it does nothing while
    // its button is disabled.
    if (!w.BtnTSDY->isEnabled()) return;
    printing::PrintGrid(w.DBGridEh1, Session().HospitalShortName + w.windowTitle(), periodText(w),
                        QStringLiteral("统计人: ") + Session().OperatorName + QStringLiteral("   打印日期:") +
                            QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")),
                        QString(), QString(), QString());
  };
  return s;
}

TfrmReportWindow* NewRuralSettlementsReport(Database& db) {
  auto* w = new TfrmReportWindow(db, RuralSettlementsSpec());
  w->setObjectName(QStringLiteral("frmZYSF_XNHJSTJ"));
  return w;
}

}  // namespace his::income
