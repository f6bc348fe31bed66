/*
 * Reports the inpatient departments' income in two displays within one window: a list of items and
 * departments from BM_MZSRTJ, or a cross-tab of departments or doctor groups from BM_YYSFTJ.
 * Before a run, beforeRun drops a batch of the other display, and prepareRun rewrites the spec's
 * procedure, select, tables and captions from the radio buttons. Afterwards the spec's procedure
 * tells which display is held, since the buttons may have moved on. Two system parameters are
 * parsed in fillControls and kept as the window's "settings" property, which the cross-tab's
 * captions and the special print read.
 */
#include "reports/income/department_income_report.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QDate>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>

#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "core/widgets/input_controls.h"
#include "printing/layout_form.h"
#include "printing/print_grid_form.h"
#include "reports/income/list_print.h"

namespace his::income {

using report_framework::Control;
using report_framework::ProcInput;
using report_framework::ReportSpec;
using report_framework::TfrmReportWindow;

namespace {

// The two names also mark which display the window holds: listShown and beforeRun compare them
// with the spec's procedure, so they have to differ.
const QString kListProcedure = QStringLiteral("SP_ZY_KSSRHZ_RBB000");
const QString kCrossProcedure = QStringLiteral("SP_ZY_KSSRHZ_RBB001");

// Gives 0, 1 or 2 in the order the buttons are added in addControls. With no button checked
// checkedId() is -1, which counts as 0, as does a missing group.
int grouping(const TfrmReportWindow& w) {
  auto* g = w.findChild<QButtonGroup*>(QStringLiteral("RadioGroup3"));
  return g ? std::max(0, g->checkedId()) : 0;
}
// Tells what is chosen for the next run. Whatever deals with the result already held must ask
// listShown instead.
bool listChosen(const TfrmReportWindow& w) { return Control<QRadioButton>(w, "rb_xm")->isChecked(); }
bool groupsChosen(const TfrmReportWindow& w) { return Control<QRadioButton>(w, "rb_ysz")->isChecked(); }
// What the held result is (the last run's display, whatever is chosen now).
bool listShown(const TfrmReportWindow& w) { return w.spec().procedure == kListProcedure; }

// Until fillControls has stored the property, value() gives a default-made
// DepartmentIncomeSettings.
DepartmentIncomeSettings settings(const TfrmReportWindow& w) {
  return w.property("settings").value<DepartmentIncomeSettings>();
}

// Index 0 and -1, nothing chosen, give BranchTitle the same flag; only a later entry counts as a
// chosen branch.
QString branchText(const TfrmReportWindow& w) {
  return report_framework::BranchTitle(w.edYYJC00->currentText(), w.edYYJC00->currentIndex() <= 0, Session().HospitalShortName);
}

QString title(const TfrmReportWindow& w) {
  return branchText(w) + QStringLiteral("住院科室收入报表(") + w.insuranceText() +
         report_framework::AmountPartSuffix(w.RadioGroup1Items->checkedId()) + QLatin1Char(')');
}

QString periodLine(const TfrmReportWindow& w) { return report_framework::PeriodText(QStringLiteral("统计时间"), w.period()); }

QString listSelect() {
  return QStringLiteral("select XMMC01, XMMC02, XMJE01, XMJE02, BZ0000 from BM_MZSRTJ A where A.ID0000 = :lvID0000"
                        " order by XMBH01, XMBH02");
}

// The cross-tab's rows: the departments (groups) in their order, the row of
// none after them and the total last; the columns 76 to 86 are not the
// items'.
}  // namespace

// Puts together the cross-tab's select for doctor groups or for departments. In both, 999999999 is
// the total row, whose number is shown blank, and 0 is the row of none.
QString DepartmentCrossTabSelect(bool byGroup) {
  QStringList items;
  // The number is padded to two digits, so 1 gives A.SFXM01. Leaving out the eleven columns 76 to
  // 86 makes 87 item columns. SFXM100 is not among them and serves the order by alone.
  for (int n = 1; n <= 98; ++n)
    if (n < 76 || n > 86) items << QStringLiteral("A.SFXM%1").arg(n, 2, 10, QLatin1Char('0'));
  // This text stops inside an open case, right after "then", so what is joined to it has to begin
  // with the name for number 0: a blank for groups, 其 它 for departments.
  const QString head = QStringLiteral("select case when A.BMBH00 = 999999999 then '' else cast(A.BMBH00 as varchar(20)) end BMBH00,"
                                      " case when A.BMBH00 = 999999999 then '总 计' when A.BMBH00 = 0 then ");
  // arg() applies to the second text alone, not to the head. The sort key is 0 for a group that is
  // found, 1 for one that is not and 2 for the total; so a row numbered 0 with no group of that
  // number comes after the known groups and before the total.
  if (byGroup)
    return head + QStringLiteral("' ' else coalesce(B.YSZMC0 || coalesce(A.BZSM01, ''), '无对应医生组') end BMMC00, A.XMHJ00, %1"
                                 " from BM_YYSFTJ A left join ZS_YSZ000 B on B.YSZID0 = A.BMBH00 where A.ID0000 = :lvID0000"
                                 " order by case when A.BMBH00 = 999999999 then 2 when B.YSZID0 is null then 1 else 0 end,"
                                 " B.XSXH00, B.YSZMC0, A.BMBH00, A.SFXM100")
                      .arg(items.join(QStringLiteral(", ")));
  // The same shape for departments. The inner coalesce keeps a null BZSM01 from making the whole
  // name null, which in standard SQL would show a known department as 无对应科室.
  return head + QStringLiteral("'其 它' else coalesce(B.BMMC00 || coalesce(A.BZSM01, ''), '无对应科室') end BMMC00, A.XMHJ00, %1"
                               " from BM_YYSFTJ A left join BM_BMBM00 B on B.BMBH00 = A.BMBH00 where A.ID0000 = :lvID0000"
                               " order by case when A.BMBH00 = 999999999 then 2 when B.BMBH00 is null then 1 else 0 end,"
                               " B.BMXZ00, B.BH0000, A.BMBH00, A.SFXM100")
      .arg(items.join(QStringLiteral(", ")));
}

namespace {

// Used for the spec at the start and again whenever the list is chosen, because a cross-tab run
// puts its own captions in their place.
report_framework::CaptionSpec listCaptions() {
  report_framework::CaptionSpec c;
  c.named = {{QStringLiteral("XMMC01"), QStringLiteral("项目"), 15},
             {QStringLiteral("XMMC02"), QStringLiteral("科室"), 15},
             {QStringLiteral("XMJE01"), QStringLiteral("金额"), 15},
             {QStringLiteral("XMJE02"), QStringLiteral("购进金额"), 15}};
  c.hidden = {QStringLiteral("BZ0000")};
  c.types = {{QStringLiteral("XMJE01"), GridValueType::Money}, {QStringLiteral("XMJE02"), GridValueType::Money}};
  return c;
}

// Built anew for each cross-tab run, since the item names, the heading of the name column and the
// widths depend on the window's choices and settings.
report_framework::CaptionSpec crossCaptions(const TfrmReportWindow& w) {
  report_framework::CaptionSpec c;
  const QString kind = w.itemKind();
  // Any kind other than "1" and "2", an empty one too, takes the invoice items' names.
  c.items = kind == QLatin1String("1")   ? report_framework::ItemCaptions::FirstLevelMap
            : kind == QLatin1String("2") ? report_framework::ItemCaptions::SecondLevelMap
                                         : report_framework::ItemCaptions::InvoiceMap;
  c.floatFormat = QStringLiteral("#,##0.00");
  const DepartmentIncomeSettings s = settings(w);
  // The configured width counts only when the own format is on; a width given beside an "N" has no
  // effect.
  c.itemWidth = s.ownFormat ? s.itemWidth : 14;
  c.named = {{QStringLiteral("BMBH00"), QStringLiteral("科室编号"), 10},
             {QStringLiteral("BMMC00"), groupsChosen(w) ? QStringLiteral("医生组") : QStringLiteral("科室名称"), 10},
             {QStringLiteral("XMHJ00"), QStringLiteral("合 计"), 14}};
  c.hidden = {QStringLiteral("ID0000")};
  // The number column appears only for a capital "Y"; any other value keeps it hidden.
  if (StoreParam(QStringLiteral("ZY_ZYKSSRBBSFXSKSBH"), QStringLiteral("N")).trimmed() != QLatin1String("Y"))
    c.hidden << QStringLiteral("BMBH00");
  // The select casts the number to text and leaves it empty on the total row, so the column can't
  // be typed as a number.
  c.types = {{QStringLiteral("BMBH00"), GridValueType::Text}};
  return c;
}

// One text a copy, side by side.
QString copies(const QString& text, int n, int blanks) {
  // A count below 1 still gives one text. For example, the text A with n = 2 and blanks = 3 gives
  // A, three blanks and A again.
  QStringList out;
  for (int i = 0; i < std::max(1, n); ++i) out << text;
  return out.join(QString(blanks, QLatin1Char(' ')));
}

// Chooses among three ways to print: split over sheets, the plain grid, or several copies side by
// side. Splitting is tested first, so it wins over the own format when both are set and the grid
// is wide enough.
void special(TfrmReportWindow& w) {
  if (!w.BtnTSDY->isEnabled()) return;
  const DepartmentIncomeSettings s = settings(w);
  int shown = 0;
  // Hidden columns don't count towards the limit. With the default of 8, a grid with eight visible
  // columns is split and one with seven is not.
  for (int c = 0; c < w.Result->columnCount(); ++c) shown += w.Result->column(c).visible ? 1 : 0;
  if (s.split && shown >= s.columns) return w.SplitPrint(false);
  if (!s.ownFormat) {
    printing::PrintGrid(w.DBGridEh1, title(w), periodLine(w), w.Footer(), QString(), QString(), QString());
    return;
  }
  // The copies print at the configured size, side by side on one sheet.
  QFont font = w.DBGridEh1->font();
  // The printer is handed the grid itself, so the size is changed on the grid's own font and set
  // to 11 once the print call returns.
  font.setPointSize(s.fontSize);
  w.DBGridEh1->setFont(font);
  // Title, period and footer are repeated by the same number, so that each copy has all three;
  // only the blanks between them differ.
  printing::PrintGrid(w.DBGridEh1, copies(title(w), s.copies, 1), copies(periodLine(w), s.copies, 66),
                      copies(w.Footer(), s.copies, 64), QString(), QString(), QString());
  font.setPointSize(11);
  w.DBGridEh1->setFont(font);
}

// "按医生组" puts the doctor groups in the departments' place and offers
// their cross-tab; the other groupings the departments' and the list.
void groupingChosen(TfrmReportWindow& w, int index) {
  // 2 is the id of 按医生组, the third button made in addControls.
  const bool groups = index == 2;
  Control<TExpandComboBox>(w, "EcombYSZ")->setVisible(groups);
  Control<QLabel>(w, "lblYSZ")->setVisible(groups);
  w.edKDKSMC->setVisible(!groups);
  Control<QLabel>(w, "lblKSMC")->setVisible(!groups);
  Control<QRadioButton>(w, "rb_ks")->setEnabled(!groups);
  // Enabling comes before the choice below, which always falls on a button that is enabled for the
  // new grouping, so a disabled display is not left checked. Changing between the two department
  // groupings also goes back to the list.
  Control<QRadioButton>(w, "rb_ysz")->setEnabled(groups);
  (groups ? Control<QRadioButton>(w, "rb_ysz") : Control<QRadioButton>(w, "rb_xm"))->setChecked(true);
}

// An unreadable resource gives an empty text here, not an error.
QString builtInLayout() {
  QFile f(QStringLiteral(":/income/住院科室收入汇总报表.layout"));
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

}  // namespace

// Reads the two comma-separated parameters; what is missing takes its default. An empty split text
// gives splitting with 8 columns and 25 rows, and "N,10,30" switches it off but keeps 10 and 30.
// "Y,9,12,2" gives the own format with size 9, width 12 and 2 copies.
DepartmentIncomeSettings ParseDepartmentIncomeSettings(const QString& split, const QString& ownFormat) {
  DepartmentIncomeSettings s;
  // A part that is missing, blank or no number gives the fallback. ok tells a given number from
  // the fallback, which the result alone can't show when the two are equal. Zero and negative
  // numbers are passed on as they are.
  const auto number = [](const QStringList& parts, int i, int fallback, bool* ok = nullptr) {
    bool good = false;
    const int n = i < parts.size() ? parts.at(i).trimmed().toInt(&good) : 0;
    if (ok) *ok = good;
    return good ? n : fallback;
  };
  const QStringList a = split.split(QLatin1Char(','));
  // The two switches lean opposite ways: splitting is on unless the part is "N", while the own
  // format below is off unless it is "Y".
  s.split = a.value(0).trimmed() != QLatin1String("N");
  s.columns = number(a, 1, 8);
  s.rows = number(a, 2, 25);
  const QStringList b = ownFormat.split(QLatin1Char(','));
  s.ownFormat = b.value(0).trimmed() == QLatin1String("Y");
  s.fontSize = number(b, 1, 11);
  bool widthGiven = false;
  s.itemWidth = number(b, 2, 14, &widthGiven);
  // The copies count only after a valid width: "Y,9,x,3" gives width 14 and one copy, and
  // "Y,9,12,0" is raised to one copy.
  s.copies = widthGiven ? std::max(1, number(b, 3, 1)) : 1;
  return s;
}

// Describes the window as the list display. What differs for the cross-tab is not set here but
// exchanged by prepareRun at each run.
ReportSpec DepartmentIncomeSpec() {
  ReportSpec s;
  s.caption = QStringLiteral("住院科室收入报表");
  s.failureCaption = QStringLiteral("住院科室收入报表统计失败!");
  s.period = report_framework::PeriodDefault::P1;
  s.departmentCode = true;
  s.insuranceCategory = true;
  s.itemKind = true;
  s.amountPart = true;
  s.branch = true;
  s.branchOwnersOnly = true;
  s.printCaption = QStringLiteral("打印列表(&P)");
  s.hasSpecial = true;
  s.specialCaption = QStringLiteral("特殊打印(&V)");
  s.hasExcel = true;
  // These starting values match rb_xm, which addControls checks, so listShown already gives the
  // right answer before the first run.
  s.procedure = kListProcedure;
  s.select = listSelect();
  s.scratchTables = {QStringLiteral("BM_MZSRTJ")};
  s.captions = listCaptions();
  s.templateFile = QStringLiteral("住院科室收入汇总报表.fr3");
  s.missingTemplateText = QStringLiteral("住院科室收入汇总报表.fr3打印模板不存在，请和管理员联系！");
  s.builtInTemplate = builtInLayout();
  s.addControls = [](TfrmReportWindow& w, QBoxLayout* box) {
    auto* groupingBox = new QGroupBox(w.GroupBox1);
    groupingBox->setObjectName(QStringLiteral("RadioGroup3Box"));
    auto* radios = new QHBoxLayout(groupingBox);
    auto* choice = new QButtonGroup(groupingBox);
    choice->setObjectName(QStringLiteral("RadioGroup3"));
    // The ids follow the order of the captions. They are sent to the procedure as as_KSLB00, and 2
    // is tested for as the doctor groups, so the captions can't be reordered alone.
    int id = 0;
    for (const char* caption : {"按开单科室", "按执行科室", "按医生组"}) {
      auto* r = new QRadioButton(QString::fromUtf8(caption), groupingBox);
      choice->addButton(r, id++);
      radios->addWidget(r);
    }
    choice->button(0)->setChecked(true);
    box->insertWidget(0, groupingBox);
    // The department and doctor-group lists share one place.
    auto* names = new QHBoxLayout;
    auto* departmentLabel = new QLabel(QStringLiteral("科室名称"), w.GroupBox1);
    departmentLabel->setObjectName(QStringLiteral("lblKSMC"));
    auto* groupLabel = new QLabel(QStringLiteral("医生组"), w.GroupBox1);
    groupLabel->setObjectName(QStringLiteral("lblYSZ"));
    auto* groups = new TExpandComboBox(w.GroupBox1);
    groups->setObjectName(QStringLiteral("EcombYSZ"));
    groups->setMinimumWidth(110);
    names->addWidget(departmentLabel);
    names->addWidget(groupLabel);
    names->addWidget(groups);
    box->insertLayout(1, names);
    auto* display = new QGroupBox(w.GroupBox1);
    display->setObjectName(QStringLiteral("DisplayBox"));
    auto* shows = new QHBoxLayout(display);
    auto* items = new QRadioButton(QStringLiteral("显示项目"), display);
    items->setObjectName(QStringLiteral("rb_xm"));
    items->setChecked(true);
    auto* departments = new QRadioButton(QStringLiteral("显示科室"), display);
    departments->setObjectName(QStringLiteral("rb_ks"));
    auto* doctorGroups = new QRadioButton(QStringLiteral("显示医生组"), display);
    doctorGroups->setObjectName(QStringLiteral("rb_ysz"));
    // Doctor groups can be displayed only under 按医生组, and the window starts with 按开单科室.
    doctorGroups->setEnabled(false);
    for (QRadioButton* r : {items, departments, doctorGroups}) shows->addWidget(r);
    box->addWidget(display);
    // The window is also the connection's context, so the lambda, which holds a reference to it,
    // is no longer called once the window is gone.
    QObject::connect(choice, &QButtonGroup::idClicked, &w, [&w](int index) { groupingChosen(w, index); });
  };
  s.fillControls = [](TfrmReportWindow& w) {
    w.BtnQuery->setText(QStringLiteral("统计(&U)"));
    w.btnExcel->setText(QStringLiteral("导出Execl"));
    // The departments an ordering or executing department can be.
    w.edKDKSMC->clear();
    // One value for each entry, in the same order; "-1" belongs to 所有科室 at the top.
    QStringList values{QStringLiteral("-1")};
    w.edKDKSMC->addItem(QStringLiteral("所有科室"));
    QSqlQuery d = w.db().select(QStringLiteral("select BMMC00, BMBH00 from VW_ZY_KSSRMC order by BH0000, BMBH00"));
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
    // Has to stay the first entry, because the inputs take index 0 as no single group.
    groups->addItem(QStringLiteral("全 部"));
    QSqlQuery g = w.db().select(QStringLiteral("select YSZMC0, YSZID0 from ZS_YSZ000 order by coalesce(XSXH00, 0), YSZMC0"));
    while (g.next()) {
      groups->addItem(g.value(0).toString().trimmed());
      ids << g.value(1).toString().trimmed();
    }
    g.finish();
    groups->setValues(ids);
    groups->setCurrentIndex(0);
    // idClicked is sent for clicks only, so the starting state of the labels, lists and display
    // buttons has to be set by hand.
    groupingChosen(w, 0);
    const DepartmentIncomeSettings set = ParseDepartmentIncomeSettings(Params().ParamJZSRKSSRSFCF, Params().ParamJZSRKSSRSFZDZTJKD);
    w.setProperty("settings", QVariant::fromValue(set));
    report_framework::SplitSpec& sheet = w.mutableSpec().split;
    // With splitting off the sheet's column count is 0 and not the parsed number. special() takes
    // its limit from the settings, so both come from the same parse.
    sheet.columnsPerSheet = set.split ? set.columns : 0;
    sheet.rowsPerSheet = set.rows;
    sheet.repeatedColumns = 1;
    sheet.columnsCountRepeated = false;
    sheet.titleSize = 15;
    sheet.subtitleSize = 12;
    sheet.bodySize = 11;
    sheet.footerSize = 14;
  };
  // Works only while the spec still names the last run's procedure and table, that is before
  // prepareRun rewrites them. After a list run with 显示科室 now chosen, the names differ and the
  // list's batch is given up; a second run of the same display keeps it for the framework.
  s.beforeRun = [](TfrmReportWindow& w) {
    // A batch of the other display lies in another table: it goes first.
    if ((listChosen(w) ? kListProcedure : kCrossProcedure) != w.spec().procedure) w.ForgetBatch();
    return true;
  };
  // Sets each of these fields for both displays. One set for a single display only would stay in
  // the spec and be wrong for the next run of the other.
  s.prepareRun = [](const TfrmReportWindow& w, ReportSpec& spec) {
    const bool list = listChosen(w);
    spec.procedure = list ? kListProcedure : kCrossProcedure;
    spec.select = list ? listSelect() : DepartmentCrossTabSelect(groupsChosen(w));
    spec.scratchTables = {list ? QStringLiteral("BM_MZSRTJ") : QStringLiteral("BM_YYSFTJ")};
    spec.mapTables = list ? QStringList() : QStringList{QStringLiteral("BM_GHKSTJ_KSDY00")};
    spec.captions = list ? listCaptions() : crossCaptions(w);
  };
  s.inputs = [](const TfrmReportWindow& w) {
    auto* groups = Control<TExpandComboBox>(w, "EcombYSZ");
    // groupingChosen only hides the group list and does not reset it, so a group picked earlier
    // may still be selected; the grouping is asked as well to keep it from narrowing a department
    // report.
    const bool oneGroup = grouping(w) == 2 && groups->currentIndex() > 0;
    return std::vector<ProcInput>{{QStringLiteral("as_TJLB00"), w.itemKind()},
                                  {QStringLiteral("as_KSLB00"), QString::number(grouping(w))},
                                  {QStringLiteral("as_KSBH00"), w.departmentValue()},
                                  {QStringLiteral("as_YBMC00"), w.insuranceText()},
                                  {QStringLiteral("as_JZLB00"), w.as_jzlb00()},
                                  {QStringLiteral("ad_YSZID0"), oneGroup ? groups->currentValue() : QStringLiteral("-1")}};
  };
  // The list's purchase amounts are shown only where its rows carry them.
  s.adjustColumns = [](const TfrmReportWindow& w, Database& db, qint64 batch, std::vector<GridColumnSpec>& columns) {
    // Only the list's batch lies in BM_MZSRTJ. The spec already describes this run, so listShown
    // is the right question here.
    if (!listShown(w)) return;
    // Sorted as in listSelect, so the row looked at is the first one of the list.
    QSqlQuery q = db.select(QStringLiteral("select BZ0000 from BM_MZSRTJ where ID0000 = :id order by XMBH01, XMBH02"),
                            {{QStringLiteral(":id"), batch}});
    // The first row's mark decides for the whole column; with no rows at all the column stays
    // visible.
    const bool hide = q.next() && q.value(0).toString().trimmed() == QLatin1String("N");
    q.finish();
    for (GridColumnSpec& c : columns)
      if (hide && c.field.compare(QLatin1String("XMJE02"), Qt::CaseInsensitive) == 0) c.visible = false;
  };
  s.titleOf = title;
  s.gridSubtitle = periodLine;
  // The list goes through the template and the cross-tab through the list printer. What is held
  // decides, not the button chosen now, since the template reads BM_MZSRTJ.
  s.print = [](TfrmReportWindow& w) {
    if (!w.printEnabled()) return;
    if (listShown(w)) return w.runRoute(report_framework::PrintRoute::F);
    PrintIncomeList(w.DBGridEh1, branchText(w) + QStringLiteral("住院科室收入报表"), periodLine(w));
  };
  s.special = special;
  s.fillTemplate = [](const TfrmReportWindow& w, printing::LayoutForm& form) {
    form.SetValue(QStringLiteral("MemoTitle"), title(w));
    const report_framework::ReportPeriod p = w.period();
    form.SetValue(QStringLiteral("MemoTJRQ"), p.fromDate.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
                                                  p.fromTime.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral(" 至 ") +
                                                  p.toDate.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
                                                  p.toTime.toString(QStringLiteral("HH:mm:ss")));
    form.SetValue(QStringLiteral("MemoCZY"), Session().OperatorName);
    // An item's subtotal row shows no department.
    printing::DataSet rows;
    rows.columns = {QStringLiteral("XMMC02"), QStringLiteral("XMMC01"), QStringLiteral("XMJE01"), QStringLiteral("XMJE02")};
    try {
      // The values are taken by position, as the case has no name of its own, so the select's
      // order must match rows.columns above: the department comes first, unlike in listSelect.
      QSqlQuery q = w.db().select(QStringLiteral("select case when XMMC02 = ' 小计' then '' else XMMC02 end, XMMC01, XMJE01, XMJE02"
                                                 " from BM_MZSRTJ A where A.ID0000 = :lvID0000 order by XMBH01, XMBH02"),
                                  {{QStringLiteral(":lvID0000"), w.batch()}});
      while (q.next()) rows.rows.push_back({q.value(0), q.value(1), q.value(2), q.value(3)});
      q.finish();
      w.db().rollback();
    } catch (const DbError& e) {
      // The transaction ends before the message is shown, so it isn't held while the user reads
      // it.
      w.db().rollback();
      ShowDbError(w.spec().failureCaption, QStringLiteral("读取统计结果失败!"), e.text());
    }
    const QString page = QStringLiteral("Page1");
    // The rows are moved into the form; the returned name must be that of the page they were set
    // on.
    form.SetData(page, std::move(rows));
    return page;
  };
  return s;
}

TfrmReportWindow* NewDepartmentIncomeReport(Database& db) {
  auto* w = new TfrmReportWindow(db, DepartmentIncomeSpec());
  w->setObjectName(QStringLiteral("frmMZSF_MZSRHZ_RBB000"));
  return w;
}

}  // namespace his::income
