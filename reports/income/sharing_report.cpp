/*
 * Builds the window that shares out inpatient income or bonuses among wards, ordering departments
 * or doctor groups. One spec describes it: its controls feed the inputs of a database procedure,
 * and the rows of that run are then read from BM_YYSFTJ by their ID0000. The mode lives in the
 * window property reportKind, which the inputs and the failure caption read. At each run beforeRun
 * stores the time basis and the grouping as window properties for the titles of later prints,
 * while prepareRun sets the captions and the select that fit the current choices.
 */
#include "reports/income/sharing_report.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTimeEdit>

#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "core/widgets/input_controls.h"
#include "printing/grid_report.h"
#include "printing/print_grid_form.h"
#include "reports/income/list_print.h"

namespace his::income {

using report_framework::Control;
using report_framework::ProcInput;
using report_framework::ItemColumns;
using report_framework::ReportSpec;
using report_framework::TfrmReportWindow;

namespace {

// The id is the radio's position in addControls: 0 ward, 1 ordering department, 2 doctor group.
// QButtonGroup answers -1 when nothing is checked; that and a missing group both become 0, the
// ward.
int grouping(const TfrmReportWindow& w) {
  auto* group = w.findChild<QButtonGroup*>(QStringLiteral("Rgroup_cxfs"));
  return group ? std::max(0, group->checkedId()) : 0;
}

// A combo without a value counts as the first item level, so the procedure and the captions are
// not given a blank level.
QString levelValue(const TfrmReportWindow& w) {
  const QString v = Control<TExpandComboBox>(w, "ExpandComboBox1")->currentValue();
  return v.isEmpty() ? QStringLiteral("1") : v;
}

// A reportKind that is unset or holds any other text counts as income sharing.
bool bonus(const TfrmReportWindow& w) { return w.property("reportKind").toString() == QLatin1String("1"); }

// The list's, the grid printer's and the split sheet's title: the short
// name, the caption, the time basis and the item level of the last run.
QString title(const TfrmReportWindow& w) {
  // The basis comes from the marker kept by beforeRun, but the level is read from the combo as it
  // stands. That works because a change of level calls CloseResult, so no rows of the earlier
  // level should be left to print under the new one.
  return Session().HospitalShortName + w.windowTitle() + w.property("basisMarker").toString() + QLatin1Char('(') +
         Control<TExpandComboBox>(w, "ExpandComboBox1")->currentText() + QLatin1Char(')');
}

// groupingPhrase begins with its own blank, so it can follow the period directly, as in " 按医生组
// 体现".
QString periodLine(const TfrmReportWindow& w) { return w.PeriodText() + w.property("groupingPhrase").toString(); }


// Serves both the special print and the Excel button. `save` matters only on the split path; a
// report that does not split goes to the grid printer either way. An empty result does nothing.
void specialOrSave(TfrmReportWindow& w, bool save) {
  if (w.Result->shownRowCount() == 0) return;
  if (SplitsBySetting(w)) return w.SplitPrint(save);
  printing::PrintGrid(w.DBGridEh1, title(w), periodLine(w), w.Footer(), QString(), QString(), QString());
}

// BMBH00 holds a doctor group's id or a department's number depending on the grouping of the run,
// so the select must join the table that fits, or names would come from the wrong list. Both forms
// return the name as BMMC00, which lets one set of captions serve both. The left joins keep rows
// whose number has no match, so their amounts stay in the list.
QString sharingSelect(bool byGroup) {
  const QStringList items = ItemColumns(QStringLiteral("A."), 80);
  // Sorting by BMBH00 first puts row 0, shown with a blank name, before the groups with positive
  // ids, and the total 999999999 after all smaller ids.
  if (byGroup)
    return QStringLiteral("select A.BMBH00, A.ID0000, case when A.BMBH00 = 999999999 then '总 计' when A.BMBH00 = 0 then ' '"
                          " else NVL(B.YSZMC0, '无对应医生组') end BMMC00, A.XMHJ00, %1 from BM_YYSFTJ A"
                          " left join ZS_YSZ000 B on B.YSZID0 = A.BMBH00 where A.ID0000 = :lvID0000"
                          " order by A.BMBH00, B.XSXH00, B.YSZMC0")
        .arg(items.join(QStringLiteral(", ")));
  // The rows of no department (0 and the total) last, "其 它" before "总 计".
  return QStringLiteral("select A.BMBH00, A.ID0000, case when A.BMBH00 = 999999999 then '总 计' when A.BMBH00 = 0 then '其 它'"
                        " else NVL(B.BMMC00, '无对应科室') end BMMC00, A.XMHJ00, %1 from BM_YYSFTJ A"
                        " left join BM_BMBM00 B on B.BMBH00 = A.BMBH00 where A.ID0000 = :lvID0000"
                        " order by case when B.BMBH00 is null then 1 else 0 end, B.PXXH00, B.BMXZ00, B.BH0000, A.BMBH00")
      .arg(items.join(QStringLiteral(", ")));
}

}  // namespace

// Any text but "科室收入" selects the bonus kind. "科室收入" gives the title "住院科室收入分成报表", "奖金收入" gives
// "住院科室奖金收入分配报表". A call between runs is enough to switch the window, since inputs and prepareRun
// read the kind and the title again.
void SetReportMode(TfrmReportWindow& w, const QString& mode) {
  const bool income = mode.trimmed() == QStringLiteral("科室收入");
  w.setProperty("reportKind", income ? QStringLiteral("0") : QStringLiteral("1"));
  w.setWindowTitle(income ? QStringLiteral("住院") + mode.trimmed() + QStringLiteral("分成报表")
                          : QStringLiteral("住院科室") + mode.trimmed() + QStringLiteral("分配报表"));
}

ReportSpec DepartmentSharingSpec() {
  ReportSpec s;
  // This caption and the next are only starting values; prepareRun replaces both with those of the
  // current mode.
  s.caption = QStringLiteral("住院科室收入分成报表");
  s.failureCaption = QStringLiteral("住院科室收入分成报表统计失败!");
  s.period = report_framework::PeriodDefault::P1;
  s.departmentCode = true;
  s.printCaption = QStringLiteral("打印列表(&P)");
  s.hasSpecial = true;
  s.specialCaption = QStringLiteral("特殊打印");
  s.hasExcel = true;
  s.hasShow = true;
  s.procedure = QStringLiteral("SP_ZY_ZYKSSRFCBB");
  s.addControls = [](TfrmReportWindow& w, QBoxLayout* box) {
    auto* row = new QHBoxLayout;
    auto* level = new TExpandComboBox(w.GroupBox1);
    // The handlers below find these controls by object name through Control and findChild, so a
    // renamed control must be renamed there too.
    level->setObjectName(QStringLiteral("ExpandComboBox1"));
    level->addItems({QStringLiteral("一级核算项目"), QStringLiteral("二级核算项目")});
    // The values run parallel to the captions and are what AS_HSLB00 receives, so the two lists
    // must keep the same order and length.
    level->setValues({QStringLiteral("1"), QStringLiteral("2")});
    level->setCurrentIndex(0);
    row->addWidget(level);
    auto* groups = new TExpandComboBox(w.GroupBox1);
    groups->setObjectName(QStringLiteral("EcombYSZ"));
    groups->setMinimumWidth(110);
    row->addWidget(groups);
    box->addLayout(row);
    auto* grouping = new QGroupBox(w.GroupBox1);
    grouping->setObjectName(QStringLiteral("Rgroup_cxfs_box"));
    auto* radios = new QHBoxLayout(grouping);
    auto* choice = new QButtonGroup(grouping);
    choice->setObjectName(QStringLiteral("Rgroup_cxfs"));
    // Ids are given explicitly because QButtonGroup would otherwise assign negative ones. They go
    // to the procedure as AS_CXFS00 and are tested against 2 for the doctor groups, so the order
    // of the captions is part of the contract.
    int id = 0;
    for (const char* caption : {"按所在病区", "按开单科室", "按医生组"}) {
      auto* r = new QRadioButton(QString::fromUtf8(caption), grouping);
      choice->addButton(r, id++);
      radios->addWidget(r);
    }
    choice->button(0)->setChecked(true);
    box->addWidget(grouping);
    auto* basis = new QHBoxLayout;
    auto* charged = new QRadioButton(QStringLiteral("记账时间"), w.GroupBox1);
    charged->setObjectName(QStringLiteral("ckJZSJ"));
    charged->setChecked(true);
    auto* settled = new QRadioButton(QStringLiteral("结算时间"), w.GroupBox1);
    settled->setObjectName(QStringLiteral("ckJSSJ"));
    basis->addWidget(charged);
    basis->addWidget(settled);
    box->addLayout(basis);
    // By doctor group the department list stays at "所有科室", and the other
    // way round.
    QObject::connect(choice, &QButtonGroup::idClicked, &w, [&w, groups](int index) {
      const bool byGroup = index == 2;
      groups->setEnabled(byGroup);
      w.edKDKSMC->setEnabled(!byGroup);
      // Index 0 is the "all" entry with the value -1 in both lists, so a choice left in the
      // disabled list cannot narrow the run unseen.
      if (byGroup) w.edKDKSMC->setCurrentIndex(0);
      else groups->setCurrentIndex(0);
    });
    QObject::connect(level, &QComboBox::currentIndexChanged, &w, [&w] { w.CloseResult(); });
  };
  s.fillControls = [](TfrmReportWindow& w) {
    w.BtnQuery->setText(QStringLiteral("统计"));
    w.BtnExit->setText(QStringLiteral("退出"));
    // The departments a charge can be credited to: those that order and
    // execute charges, and the wards.
    w.edKDKSMC->clear();
    // The values must line up with the items: -1 belongs to "所有科室", and each row read adds one
    // item and one value.
    QStringList values{QStringLiteral("-1")};
    w.edKDKSMC->addItem(QStringLiteral("所有科室"));
    QSqlQuery d = w.db().select(QStringLiteral("select BMMC00, BMBH00 from VW_ZY_KSSRMC union all"
                                               " select BMMC00, BMBH00 from VW_ZY_BQMC00 order by 2"));
    while (d.next()) {
      w.edKDKSMC->addItem(d.value(0).toString().trimmed());
      values << d.value(1).toString().trimmed();
    }
    d.finish();
    w.edKDKSMC->setValues(values);
    w.edKDKSMC->setCurrentIndex(0);
    auto* groups = Control<TExpandComboBox>(w, "EcombYSZ");
    groups->clear();
    QStringList ids{QStringLiteral("-1")};
    groups->addItem(QStringLiteral("全 部"));
    QSqlQuery g = w.db().select(QStringLiteral("select YSZMC0, YSZID0 from ZS_YSZ000 order by XSXH00, YSZMC0"));
    while (g.next()) {
      groups->addItem(g.value(0).toString().trimmed());
      ids << g.value(1).toString().trimmed();
    }
    groups->setValues(ids);
    groups->setCurrentIndex(0);
    // The ward radio was checked by code, which does not emit idClicked, so the handler that
    // disables this list has not run yet.
    groups->setEnabled(false);
    // A changed period stops the two prints only: the shown rows can still
    // be exported and their columns chosen.
    const auto keep = [&w] {
      // With no rows both buttons stay off, whatever the period is changed to.
      const bool rows = w.Result->shownRowCount() > 0;
      w.btnExcel->setEnabled(rows);
      w.btnShow->setEnabled(rows);
    };
    for (QDateEdit* d : {w.edFromDate, w.edToDate}) QObject::connect(d, &QDateEdit::dateChanged, &w, keep);
    for (QTimeEdit* t : {w.edFromTime, w.edToTime}) QObject::connect(t, &QTimeEdit::timeChanged, &w, keep);
  };
  s.beforeRun = [](TfrmReportWindow& w) {
    // The markers of the data shown: a print after a change of the choices
    // still says what was run.
    const bool settled = Control<QRadioButton>(w, "ckJSSJ")->isChecked();
    w.setProperty("basisMarker", settled ? QStringLiteral("(结算)") : QStringLiteral("(记帐)"));
    // Relies on addControls having checked one radio; the group is exclusive, so a click can move
    // the choice but not clear it, and checkedButton is not null.
    auto* choice = w.findChild<QButtonGroup*>(QStringLiteral("Rgroup_cxfs"));
    w.setProperty("groupingPhrase", QStringLiteral(" ") + choice->checkedButton()->text() + QStringLiteral(" 体现"));
    return true;
  };
  s.inputs = [](const TfrmReportWindow& w) {
    const QString group = Control<TExpandComboBox>(w, "EcombYSZ")->currentValue();
    // For example, doctor groups at the second level by charge time in income mode send AS_TJLB00
    // "0", AS_BBLB00 "0", AS_HSLB00 "2" and AS_CXFS00 "2". An empty group value is sent as -1, the
    // same as "全 部".
    return std::vector<ProcInput>{
        {QStringLiteral("AS_KSBH00"), w.departmentValue().toLongLong()},
        {QStringLiteral("AS_TJLB00"), Control<QRadioButton>(w, "ckJSSJ")->isChecked() ? QStringLiteral("1") : QStringLiteral("0")},
        {QStringLiteral("AS_BBLB00"), bonus(w) ? QStringLiteral("1") : QStringLiteral("0")},
        {QStringLiteral("AS_HSLB00"), levelValue(w)},
        {QStringLiteral("AS_CXFS00"), QString::number(grouping(w))},
        {QStringLiteral("AD_YSZID0"), group.isEmpty() ? qint64(-1) : group.toLongLong()}};
  };
  s.prepareRun = [](const TfrmReportWindow& w, ReportSpec& spec) {
    spec.caption = w.windowTitle();
    spec.failureCaption = bonus(w) ? QStringLiteral("住院科室奖金收入分配报表统计失败!") : QStringLiteral("住院科室收入分成报表统计失败!");
    // Wards and ordering departments both take their names from BM_BMBM00, so only grouping 2
    // needs the other select.
    spec.select = sharingSelect(grouping(w) == 2);
    spec.captions.items = levelValue(w) == QLatin1String("2") ? report_framework::ItemCaptions::SecondLevelMap
                                                              : report_framework::ItemCaptions::FirstLevelMap;
  };
  s.select = sharingSelect(false);
  s.scratchTables = {QStringLiteral("BM_YYSFTJ")};
  s.mapTables = {QStringLiteral("BM_GHKSTJ_KSDY00")};
  s.captions.items = report_framework::ItemCaptions::FirstLevelMap;
  s.captions.itemWidth = 14;
  s.captions.named = {{QStringLiteral("BMMC00"), QStringLiteral("科室名称"), 10}, {QStringLiteral("XMHJ00"), QStringLiteral("合 计"), 14}};
  s.captions.hidden = {QStringLiteral("BMBH00"), QStringLiteral("ID0000")};
  s.adjustColumns = [](const TfrmReportWindow& w, Database&, qint64, std::vector<GridColumnSpec>& columns) {
    // The name column is BMMC00 in both selects, so its heading has to follow the grouping; the
    // field is compared without regard to case.
    for (GridColumnSpec& c : columns)
      if (c.field.toUpper() == QLatin1String("BMMC00") && grouping(w) == 2) c.caption = QStringLiteral("医生组");
  };
  s.titleOf = title;
  s.gridSubtitle = periodLine;
  s.print = [](TfrmReportWindow& w) {
    if (!w.printEnabled()) return;
    printing::PrintGridOnKSSRLayout(w.DBGridEh1, title(w), periodLine(w), w.Footer());
  };
  s.special = [](TfrmReportWindow& w) { specialOrSave(w, false); };
  s.excel = [](TfrmReportWindow& w) { specialOrSave(w, true); };
  // Settings of 0 or less fall back to 8 columns and 25 rows, so a page size is at least 1. They
  // are read when the spec is built, not again by the handlers above.
  s.split.columnsPerSheet = std::max(1, Params().ParamEJBBCFLS > 0 ? Params().ParamEJBBCFLS : 8);
  s.split.rowsPerSheet = Params().ParamEJBBCFHS > 0 ? Params().ParamEJBBCFHS : 25;
  s.split.repeatedColumns = 1;
  s.split.columnsCountRepeated = false;
  return s;
}

// The mode is set after construction because it is kept on the window itself. Income is the
// default; a caller wanting the bonus report calls SetReportMode again. The window has no parent
// here, so the caller takes it over.
TfrmReportWindow* NewDepartmentSharingReport(Database& db) {
  auto* w = new TfrmReportWindow(db, DepartmentSharingSpec());
  w->setObjectName(QStringLiteral("frmZYSF_ZYKSSRFCBB"));
  SetReportMode(*w, QStringLiteral("科室收入"));
  return w;
}

}  // namespace his::income
