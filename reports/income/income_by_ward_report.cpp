/*
 * Describes the ward and department income report as a ReportSpec: the extra controls, their
 * lists, the inputs of the two procedures, the select over their batch and the texts of the
 * printouts. The grouping radio buttons pick the procedure, while the department summary changes
 * just the select, so a held batch can be read again without another run. The callbacks share no
 * variables: they find the controls by object name and the split print's setting in dynamic
 * properties of the window. fillControls stores those properties, so it has to come before the
 * period line, footer and sheet that depend on them.
 */
#include "reports/income/income_by_ward_report.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDate>
#include <QLabel>
#include <QRadioButton>
#include <QSqlQuery>

#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "core/widgets/input_controls.h"
#include "printing/print_grid_form.h"
#include "reports/income/list_print.h"

namespace his::income {

using report_framework::Control;
using report_framework::ProcInput;
using report_framework::ReportSpec;
using report_framework::TfrmReportWindow;

namespace {

bool byWard(const TfrmReportWindow& w) { return Control<QRadioButton>(w, "RadioButton1")->isChecked(); }
// The check box counts only by ward: fillNames hides it for departments but leaves its tick, which
// would otherwise pick the summary select for a department batch.
bool summarised(const TfrmReportWindow& w) { return byWard(w) && Control<QCheckBox>(w, "chk_BQKSHZ")->isChecked(); }

// The rows of the batch: a caption row's text under "项目", a department's
// (or ward's) name under "科室", "本科室" for a ward's own; the plain view
// leaves out the department summary, the summarised view the departments
// under each ward.
QString wardSelect(bool summary) {
  // The number is padded to two digits to match the table's column names, so column 7 is A.GHKS07.
  QStringList items;
  for (int n = 1; n <= 80; ++n) items << QStringLiteral("A.GHKS%1").arg(n, 2, 10, QLatin1Char('0'));
  // GHKS99 marks the rows that one view leaves out: the plain view drops 3, the summary drops 2.
  // The null test is needed because null <> 3 is not true in SQL, and rows without a mark would
  // vanish. The left join keeps rows whose DYID00 matches no department. The summary tests GHKS81
  // instead of DYID00 when it chooses the name.
  return QStringLiteral("select case when A.DYID00 in (0, 1) then A.GHRQ00 end GHRQ,"
                        " case when A.%1 in (0, 1) then ' ' when A.%1 = 9999999990 then '本科室' else B.BMMC00 end BMMC,"
                        " A.XMHJ00, %2, A.BEIZH1 from BM_GHKSTJ A left join BM_BMBM00 B on B.BMBH00 = A.DYID00"
                        " where A.ID0000 = :lvID0000 and (A.GHKS99 <> %3 or A.GHKS99 is null) order by A.BEIZH1, A.DYID00")
      .arg(summary ? QStringLiteral("GHKS81") : QStringLiteral("DYID00"), items.join(QStringLiteral(", ")),
           summary ? QStringLiteral("2") : QStringLiteral("3"));
}

// Reads back what fillControls stored. An unset property converts to false or 0, so until then the
// split counts as off.
WardSplitSetting setting(const TfrmReportWindow& w) {
  WardSplitSetting s;
  s.on = w.property("splitOn").toBool();
  s.fixedColumns = w.property("splitFixed").toInt();
  s.fontSize = w.property("splitSize").toInt();
  s.landscape = w.property("splitSwitch").toInt();
  return s;
}

QString title(const TfrmReportWindow& w) {
  return Session().HospitalShortName + QStringLiteral("住院收入分科汇总统计表(") + w.insuranceText() +
         report_framework::AmountPartSuffix(w.RadioGroup1Items->checkedId()) + QLatin1Char(')');
}

// The period line; with the split print on it carries the auditor's line.
QString periodLine(const TfrmReportWindow& w) {
  const bool settled = Control<QRadioButton>(w, "ckCYSJ")->isChecked();
  QString line = report_framework::PeriodText(settled ? QStringLiteral("出院时间") : QStringLiteral("记账时间"), w.period());
  if (setting(w).on) line += QStringLiteral("    审核人:_________");
  return line;
}

// With the split on, the footer names the operator and the day of the call; beforeRun copies it
// into the sheet settings, so the sheets carry the day of the run.
QString splitFooter(const TfrmReportWindow& w) {
  if (!setting(w).on) return w.Footer();
  return QStringLiteral("制表人: ") + Session().OperatorName + QStringLiteral("   制表时间:") +
         QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

// The ward or department list of the grouping: the wards, or every
// department a charge can be credited to (those that order and the wards).
void fillNames(TfrmReportWindow& w) {
  // The list is rebuilt from empty, so an earlier choice is lost and entry 0, which stands for
  // all, is current again.
  const bool wards = byWard(w);
  w.edZXKSMC->clear();
  w.edZXKSMC->addItem(wards ? QStringLiteral("所有病区") : QStringLiteral("所有科室"));
  // A union is sorted by column position, so its two selects carry BH0000 and BMBH00 for the order
  // alone; the loop reads just the name.
  QSqlQuery q = w.db().select(wards ? QStringLiteral("select BMMC00 from VW_ZY_BQMC00 order by BH0000, BMBH00")
                                    : QStringLiteral("select BMMC00, BH0000, BMBH00 from VW_ZY_KSSRMC union all"
                                                     " select BMMC00, BH0000, BMBH00 from VW_ZY_BQMC00 order by 2, 3"));
  while (q.next()) w.edZXKSMC->addItem(q.value(0).toString().trimmed());
  // The query is finished before the rollback that ends the read, so no cursor is still open on
  // it.
  q.finish();
  w.db().rollback();
  w.edZXKSMC->setCurrentIndex(0);
  Control<QLabel>(w, "Label3")->setText(wards ? QStringLiteral("病区") : QStringLiteral("科室"));
  Control<QCheckBox>(w, "chk_BQKSHZ")->setVisible(wards);
}

// The three columns are the first of wardSelect: GHRQ, BMMC and XMHJ00. A change in the order of
// that select has to be followed here.
void fixColumns(TfrmReportWindow& w) { w.Result->setFixedColumns(3); }

}  // namespace

// "3,9,1" gives three fixed columns, size 9 and landscape 1; "3,9" leaves landscape at 0. "3",
// "3,,1" and "3,9,1,2" all give the default, which is off.
WardSplitSetting ParseWardSplitSetting(const QString& value) {
  WardSplitSetting s;
  const QString text = value.trimmed();
  if (text == QLatin1String("N") || !text.contains(QLatin1Char(','))) return s;
  const QStringList parts = text.split(QLatin1Char(','));
  if (parts.size() < 2 || parts.size() > 3) return s;
  int numbers[3] = {0, 0, 0};
  for (int i = 0; i < int(parts.size()); ++i) {
    bool ok = false;
    numbers[i] = parts.at(i).trimmed().toInt(&ok);
    if (!ok) return s;
  }
  // The result is filled only after every part has parsed, so a setting that is off never carries
  // half-read numbers.
  s.on = true;
  s.fixedColumns = numbers[0];
  s.fontSize = numbers[1];
  s.landscape = numbers[2];
  return s;
}

ReportSpec IncomeByWardSpec() {
  ReportSpec s;
  s.caption = QStringLiteral("住院收入分科汇总报表");
  s.failureCaption = QStringLiteral("住院收入分科汇总统计失败!");
  s.period = report_framework::PeriodDefault::P1;
  s.run = report_framework::RunKind::R1c;
  s.ward = ReportSpec::Ward::Wards;
  s.insuranceCategory = true;
  s.amountPart = true;
  s.itemKind = true;
  s.branch = true;
  s.printCaption = QStringLiteral("打印统计列表(&P)");
  s.hasSpecial = true;
  s.hasShow = true;
  s.hasExcel = true;
  s.resultLabel = QStringLiteral("结果列表:");
  // Starting values for the procedure and the select: prepareRun sets both again from the
  // controls.
  s.procedure = QStringLiteral("SP_ZY_BQSRMX_RBB000");
  s.select = wardSelect(false);
  // The rows and the column captions lie under one batch number.
  s.scratchTables = {QStringLiteral("BM_GHKSTJ"), QStringLiteral("BM_GHKSTJ_KSDY00")};
  s.captions.items = report_framework::ItemCaptions::ColumnMap;
  s.captions.named = {{QStringLiteral("GHRQ"), QStringLiteral("项目"), 12},
                      {QStringLiteral("BMMC"), QStringLiteral("科室"), 0},
                      {QStringLiteral("XMHJ00"), QStringLiteral("合计"), 16}};
  // BEIZH1 comes with the select as its first sort key and is not meant to be seen.
  s.captions.hidden = {QStringLiteral("BEIZH1")};
  s.addControls = [](TfrmReportWindow& w, QBoxLayout* box) {
    // The object names given below are the keys by which byWard, summarised, fillNames, periodLine
    // and inputs find the controls, so a name must change in both places.
    auto* grouping = new QHBoxLayout;
    auto* wards = new QRadioButton(QStringLiteral("按病区统计"), w.GroupBox1);
    wards->setObjectName(QStringLiteral("RadioButton1"));
    wards->setChecked(true);
    auto* departments = new QRadioButton(QStringLiteral("按科室统计"), w.GroupBox1);
    departments->setObjectName(QStringLiteral("RadioButton3"));
    grouping->addWidget(wards);
    grouping->addWidget(departments);
    // Each pair its own choice: radio buttons of one box exclude each other otherwise.
    auto* groupingChoice = new QButtonGroup(w.GroupBox1);
    groupingChoice->addButton(wards);
    groupingChoice->addButton(departments);
    auto* label = new QLabel(QStringLiteral("病区"), w.GroupBox1);
    label->setObjectName(QStringLiteral("Label3"));
    grouping->addWidget(label);
    box->insertLayout(0, grouping);
    auto* items = new QHBoxLayout;
    auto* itemLabel = new QLabel(QStringLiteral("核算项目"), w.GroupBox1);
    itemLabel->setObjectName(QStringLiteral("Label6"));
    auto* firstLevel = new TExpandComboBox(w.GroupBox1);
    firstLevel->setObjectName(QStringLiteral("ExpandComboBox2"));
    items->addWidget(itemLabel);
    items->addWidget(firstLevel);
    box->addLayout(items);
    auto* basis = new QHBoxLayout;
    auto* charged = new QRadioButton(QStringLiteral("记账时间"), w.GroupBox1);
    charged->setObjectName(QStringLiteral("ckJZSJ"));
    charged->setChecked(true);
    auto* settled = new QRadioButton(QStringLiteral("结算时间"), w.GroupBox1);
    settled->setObjectName(QStringLiteral("ckCYSJ"));
    auto* basisChoice = new QButtonGroup(w.GroupBox1);
    basisChoice->addButton(charged);
    basisChoice->addButton(settled);
    auto* summary = new QCheckBox(QStringLiteral("科室汇总"), w.GroupBox1);
    summary->setObjectName(QStringLiteral("chk_BQKSHZ"));
    basis->addWidget(charged);
    basis->addWidget(settled);
    basis->addWidget(summary);
    box->addLayout(basis);
    // Another grouping is another run: the held batch goes.
    for (QRadioButton* r : {wards, departments})
      QObject::connect(r, &QRadioButton::clicked, &w, [&w] {
        // Connected to clicked, which setChecked does not emit, so only an operator's click drops
        // the batch. The name list is read again because wards and departments have different
        // lists.
        w.ForgetBatch();
        try {
          fillNames(w);
        } catch (const DbError& e) {
          // A failed read may leave its transaction open, so it is ended before the message waits
          // for the operator.
          w.db().rollback();
          ShowDbError(w.spec().failureCaption, QStringLiteral("读取查询条件失败!"), e.text());
        }
      });
    for (QRadioButton* r : {charged, settled})
      QObject::connect(r, &QRadioButton::toggled, &w, [&w](bool on) {
        // Both buttons of the pair emit toggled when the choice changes; only the one switched on
        // acts, so the result is closed once.
        if (on) w.CloseResult();
      });
    QObject::connect(summary, &QCheckBox::toggled, &w, [&w] {
      // Without a batch there is nothing to read again; prepareRun looks at the check box for the
      // next run.
      if (w.batch() == 0) return;
      w.mutableSpec().select = wardSelect(summarised(w));
      w.ReselectBatch();
      // The fixed columns are set again here because afterRun does so after a run, and this path
      // runs no procedure.
      fixColumns(w);
    });
  };
  s.fillControls = [](TfrmReportWindow& w) {
    fillNames(w);
    auto* firstLevel = Control<TExpandComboBox>(w, "ExpandComboBox2");
    firstLevel->clear();
    // The values run parallel to the entries: the blank entry at index 0 goes with "00", and each
    // row read adds one to both lists, which must stay in step.
    QStringList values{QStringLiteral("00")};
    firstLevel->addItem(QStringLiteral("       "));
    QSqlQuery q = w.db().select(QStringLiteral("select distinct HSXMMC, YJHSBH from VW_BM_YJHSXM order by 2"));
    while (q.next()) {
      firstLevel->addItem(q.value(0).toString().trimmed());
      values << q.value(1).toString().trimmed();
    }
    q.finish();
    w.db().rollback();
    firstLevel->setValues(values);
    firstLevel->setCurrentIndex(0);
    // The first-level item is offered only while the item kind is not "0". It is run once below
    // for the initial state, then on each change of the kind.
    const auto showFirstLevel = [&w, firstLevel] {
      const bool accounting = w.itemKind() != QLatin1String("0");
      firstLevel->setVisible(accounting);
      Control<QLabel>(w, "Label6")->setVisible(accounting);
    };
    showFirstLevel();
    QObject::connect(w.ExpandComboBox1, &QComboBox::currentIndexChanged, &w, showFirstLevel);
    // The split setting, read as the window is shown.
    const WardSplitSetting split = ParseWardSplitSetting(StoreParam(QStringLiteral("ZY_EJBBCFGDLSYJMXZTDX"), QStringLiteral("N")));
    w.setProperty("splitOn", split.on);
    w.setProperty("splitFixed", split.fixedColumns);
    w.setProperty("splitSize", split.fontSize);
    w.setProperty("splitSwitch", split.landscape);
    report_framework::SplitSpec& sheet = w.mutableSpec().split;
    // Zero columns a sheet stands for no split; the fixed columns and font size are then 0 as
    // well, from the parser's default.
    sheet.columnsPerSheet = split.on ? Params().ParamEJBBCFLS : 0;
    sheet.rowsPerSheet = Params().ParamEJBBCFHS;
    sheet.repeatedColumns = split.fixedColumns;
    sheet.columnsCountRepeated = true;
    sheet.pageTotal = true;
    sheet.fontSize = split.fontSize;
    sheet.alignFurtherRight = true;
    sheet.paperCode = 8;
    // Only 1 means landscape; every other number, and a setting of two parts, leaves it false.
    sheet.landscape = split.landscape == 1;
  };
  s.beforeRun = [](TfrmReportWindow& w) {
    // The footer depends on the split properties and on today's date, so it is made afresh before
    // the run rather than once when the window is filled.
    w.mutableSpec().split.footer = splitFooter(w);
    return true;
  };
  s.prepareRun = [](const TfrmReportWindow& w, ReportSpec& spec) {
    // The procedure and the select are chosen together from the same controls, so the rows a
    // procedure writes are read by the select that fits its grouping.
    spec.procedure = byWard(w) ? QStringLiteral("SP_ZY_BQSRMX_RBB000") : QStringLiteral("SP_ZY_KSSRMX_RBB000");
    spec.select = wardSelect(summarised(w));
  };
  s.inputs = [](const TfrmReportWindow& w) {
    // An index of 0 is the blank entry and -1 is no choice at all; both are passed as "00".
    auto* firstLevel = Control<TExpandComboBox>(w, "ExpandComboBox2");
    std::vector<ProcInput> in{
        {QStringLiteral("as_TJLB00"), Control<QRadioButton>(w, "ckCYSJ")->isChecked() ? QStringLiteral("1") : QStringLiteral("0")},
        {QStringLiteral("as_KSMC00"), w.wardText()},
        {QStringLiteral("as_YBMC00"), w.insuranceText()},
        {QStringLiteral("as_jzlb00"), w.as_jzlb00()},
        {QStringLiteral("as_tjlb01"), w.itemKind()},
        {QStringLiteral("AS_YJHSXM"), firstLevel->currentIndex() <= 0 ? QStringLiteral("00") : firstLevel->currentValue()}};
    // Only the ward grouping passes this input, so it is added last and left out for the
    // department procedure.
    if (byWard(w)) in.push_back({QStringLiteral("as_TXICU0"), StoreParam(QStringLiteral("ZY_SFTXICUSR"), QStringLiteral("Y"))});
    return in;
  };
  s.afterRun = fixColumns;
  s.titleOf = title;
  s.gridSubtitle = periodLine;
  s.gridFooter = splitFooter;
  s.print = [](TfrmReportWindow& w) {
    if (!w.printEnabled()) return;
    PrintIncomeList(w.DBGridEh1, title(w), periodLine(w));
  };
  s.specialRoute = report_framework::PrintRoute::S;
  s.excel = [](TfrmReportWindow& w) {
    if (!w.printEnabled()) return;
    // Unlike the list print above, this goes to the grid printer and takes the window's own
    // footer, not splitFooter.
    printing::PrintGrid(w.DBGridEh1, title(w), periodLine(w), w.Footer(), QString(), QString(), QString());
  };
  return s;
}

TfrmReportWindow* NewIncomeByWardReport(Database& db) {
  auto* w = new TfrmReportWindow(db, IncomeByWardSpec());
  w->setObjectName(QStringLiteral("frmMZSF_MZSR00_RBB000"));
  w->setWindowState(Qt::WindowMaximized);
  return w;
}

}  // namespace his::income
