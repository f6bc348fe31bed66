/*
 * Specs and windows for two income reports that share one family: the doctors' income and the
 * income of stays charged in several wards. A run hands the time basis and item level to a stored
 * procedure, and the report's select then reads the BM_YYSFTJ rows of that batch back through
 * :lvID0000. The level also picks the item captions before the run, and columns left blank are
 * hidden after it. The basis word is kept as a window property at the start of a run, so that
 * titles printed later still name the basis the figures were made with.
 */
#include "reports/income/doctor_income_report.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QDate>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>

#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "core/widgets/grid_filter.h"
#include "core/widgets/input_controls.h"
#include "printing/print_grid_form.h"
#include "reports/income/list_print.h"

namespace his::income {

using report_framework::Control;
using report_framework::ProcInput;
using report_framework::ItemColumns;
using report_framework::ReportSpec;
using report_framework::TfrmReportWindow;

namespace {

// Looks the radio button up by its object name, which only DoctorIncomeSpec creates, so it must
// not be called for the transfer report's window.
bool byGroup(const TfrmReportWindow& w) { return Control<QRadioButton>(w, "RBYSZFZXS")->isChecked(); }

// Composes the select over one batch in three shapes: doctors under their group rows, doctors
// alone, or one doctor. The text of oneDoctor only switches the filter on; the number itself is
// the :doctor bind, which the caller has to supply.
QString doctorSelect(bool grouped, const QString& oneDoctor = {}) {
  const QStringList items = ItemColumns(QStringLiteral("B."), 70);
  // The drug ratio: the drugs over the row's total, 0 for a total of 0.
  // Grouped, the doctors' names stand indented under their group's row (the
  // total row is no doctor's).
  QString s = grouped ? QStringLiteral("select case when B.BMBH00 in (-1, 999999999) then B.BZSM01 else '     ' || B.BZSM01 end BMMC00,")
                      : QStringLiteral("select B.BZSM01 BMMC00,");
  // The two totals are selected twice, under the names ending in 01 for display and again under
  // their own names, which the report hides. The factor 1.0 keeps the division from being done in
  // integers: drugs of 50 in a total of 200 give 0.25, not 0.
  s += QStringLiteral(" B.BZSM02 YSSSBM, B.XMHJ00 XMHJ01, B.YPHJ00 YPHJ01,"
                      " case when NVL(B.XMHJ00, 0) = 0 then 0 else round(B.YPHJ00 * 1.0 / B.XMHJ00, 2) end YPBL00, %1,"
                      " B.SFXM98, B.XMHJ00, B.YPHJ00, B.BMBH00 from BM_YYSFTJ B where B.ID0000 = :lvID0000")
           .arg(items.join(QStringLiteral(", ")));
  // A single row needs no order, and this filter replaces the one that drops the rows numbered -1.
  if (!oneDoctor.isEmpty()) return s + QStringLiteral(" and B.BMBH00 = :doctor");
  // Grouped, a group's row carries -1 and so comes ahead of the positive doctor numbers that share
  // its BZSM05. Ungrouped, those rows are left out and BZSM04 is sorted as a number, so that 10
  // follows 9; a null counts as 0.
  return grouped ? s + QStringLiteral(" order by B.BZSM05, B.BMBH00")
                 : s + QStringLiteral(" and B.BMBH00 <> -1 order by cast(NVL(B.BZSM04, '0') as integer), B.BMBH00 desc");
}

// The word stored by beforeRun, not the present state of the radio buttons, which may have been
// switched since the result was made. Until a run has stored one, the property is empty and 结算 is
// used.
QString basisWord(const TfrmReportWindow& w) {
  const QString word = w.property("basisWord").toString();
  return word.isEmpty() ? QStringLiteral("结算") : word;
}

// "住院医生核算项目" or "转区病人核算项目", with the time basis of the last run.
QString title(const TfrmReportWindow& w) {
  // Both reports share this function, so the procedure name in the spec tells them apart. Renaming
  // the transfer procedure in its spec without changing it here would give that report the
  // doctors' title.
  const QString word = w.spec().procedure == QLatin1String("SP_ZY_BQHSXMSR_ZQBR00") ? QStringLiteral("转区病人核算项目")
                                                                                    : QStringLiteral("住院医生核算项目");
  return Session().HospitalShortName + word + basisWord(w) + QStringLiteral("收入报表(") + w.ExpandComboBox1->currentText() +
         QLatin1Char(')');
}

QString subtitle(const TfrmReportWindow& w) { return report_framework::PeriodText(QStringLiteral("统计时间"), w.period()); }

QString today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }

// The date is taken anew at each call, so a print made the next day carries that day's date.
QString specialFooter() {
  return QStringLiteral("制单：       出纳：       会计：        复核：       制表时间:") + today();
}

// Prints the whole grid unsplit. It serves the special button and is also what the normal print
// falls back to when the settings ask for no split.
void special(TfrmReportWindow& w) {
  if (!w.printEnabled()) return;
  printing::PrintGrid(w.DBGridEh1, title(w), subtitle(w), specialFooter(), QString(), QString(), QString());
}

// 单人打印(&D): the current doctor's row of the shown batch, on a grid of
// its own with the main grid's columns.
void printOneDoctor(TfrmReportWindow& w) {
  // The number comes from the hidden BMBH00 column, so the select has to keep returning it. An
  // empty value means there is no current row, and batch 0 that there is no result to read from.
  const QString doctor = w.CurrentValue(QStringLiteral("BMBH00"));
  if (doctor.isEmpty() || w.batch() == 0) return;
  try {
    // The row is read again from the batch instead of being taken from the grid. The ungrouped
    // select is used even when the grid shows groups, so the name prints without its indent.
    GridRowSet rows = report_framework::RunComposedSelect(
        w.db(), doctorSelect(false, doctor),
        {{QStringLiteral(":lvID0000"), w.batch()}, {QStringLiteral(":doctor"), doctor.toLongLong()}});
    auto* model = new GridModel(&w);
    model->setRows(std::move(rows));
    // Both selects return the same field names, so the main grid's columns fit here as they stand,
    // including those hidden for being blank.
    model->setColumns(w.Result->columns());
    auto* grid = new TDBGridEh(&w);
    grid->setObjectName(QStringLiteral("dbgrdhDRDY"));
    grid->setGridModel(model);
    // The grid exists only to be printed and is never shown. Grid and model are children of the
    // window, so they are freed with it if an exception skips the deleteLater calls below.
    grid->hide();
    // The 51 blanks push the date towards the right of its line.
    printing::PrintGrid(grid, title(w), subtitle(w), QString(51, QLatin1Char(' ')) + today(), QString(), QString(), QString());
    grid->deleteLater();
    model->deleteLater();
  } catch (const DbError& e) {
    ShowDbError(w.windowTitle(), QStringLiteral("单人打印失败!"), e.text());
  }
}


// What the doctors' and the transferred stays' reports share: the period by
// the hand-in cut-off, the item level, the time basis, the prints.
ReportSpec ItemIncomeFamily() {
  // Callers add the captions, the procedure, the select and the controls. Their addControls must
  // call addBasis, because beforeRun and inputs look for ckCYSJ by name.
  ReportSpec s;
  s.period = report_framework::PeriodDefault::P2;
  s.periodLabel = QStringLiteral("操作日期");
  s.itemKind = true;
  s.hasSpecial = true;
  s.hasShow = true;
  // Fixes the basis word for the titles of this result; returning true lets the run go on in every
  // case.
  s.beforeRun = [](TfrmReportWindow& w) {
    w.setProperty("basisWord", Control<QRadioButton>(w, "ckCYSJ")->isChecked() ? QStringLiteral("结算") : QStringLiteral("记帐"));
    return true;
  };
  // Settlement time is passed as "0" and charging time as "1". The level goes as a number although
  // itemKind gives text.
  s.inputs = [](const TfrmReportWindow& w) {
    return std::vector<ProcInput>{
        {QStringLiteral("AS_JSJZ00"), Control<QRadioButton>(w, "ckCYSJ")->isChecked() ? QStringLiteral("0") : QStringLiteral("1")},
        {QStringLiteral("AS_TJLB00"), w.itemKind().toInt()}};
  };
  s.scratchTables = {QStringLiteral("BM_YYSFTJ")};
  s.mapTables = {QStringLiteral("BM_GHKSTJ_KSDY00")};
  // Only a starting value: prepareRun in both reports replaces it with the captions of the level
  // chosen.
  s.captions.items = report_framework::ItemCaptions::InvoiceMap;
  s.captions.itemWidth = 15;
  s.captions.types.insert(QStringLiteral("YPBL00"), GridValueType::Money);
  s.titleOf = title;
  s.gridSubtitle = subtitle;
  s.gridFooter = [](const TfrmReportWindow&) { return specialFooter(); };
  // A setting that is zero or negative counts as not set, which gives 8 columns and 25 rows a
  // sheet.
  s.split.columnsPerSheet = Params().ParamEJBBCFLS > 0 ? Params().ParamEJBBCFLS : 8;
  s.split.rowsPerSheet = Params().ParamEJBBCFHS > 0 ? Params().ParamEJBBCFHS : 25;
  // The first column, naming the doctor or the ward, is repeated on the sheets and stands outside
  // the column limit, so a limit of 8 leaves room for 8 further columns beside it.
  s.split.repeatedColumns = 1;
  s.split.columnsCountRepeated = false;
  s.split.footer = QStringLiteral("分管院长:       科主任:       制单：       出纳：       会计：       复核：       制表时间:") + today();
  s.print = [](TfrmReportWindow& w) {
    if (!w.printEnabled()) return;
    if (SplitsBySetting(w)) return w.SplitPrint(false);
    special(w);
  };
  s.special = special;
  return s;
}

// Other code reads ckCYSJ alone: whenever it is not checked, the run goes by charging time. The
// object names are the link to those lookups and must not change.
void addBasis(TfrmReportWindow& w, QBoxLayout* box) {
  auto* basis = new QHBoxLayout;
  auto* charged = new QRadioButton(QStringLiteral("记账时间"), w.GroupBox1);
  charged->setObjectName(QStringLiteral("ckJZSJ"));
  charged->setChecked(true);
  auto* settled = new QRadioButton(QStringLiteral("结算时间"), w.GroupBox1);
  settled->setObjectName(QStringLiteral("ckCYSJ"));
  basis->addWidget(charged);
  basis->addWidget(settled);
  box->addLayout(basis);
}

// The captions of the item columns by the level run.
report_framework::ItemCaptions itemCaptions(const TfrmReportWindow& w) {
  // Any level other than 0 or 1 falls to the second-level captions.
  const QString level = w.itemKind();
  return level == QLatin1String("0")   ? report_framework::ItemCaptions::InvoiceMap
         : level == QLatin1String("1") ? report_framework::ItemCaptions::FirstLevelMap
                                       : report_framework::ItemCaptions::SecondLevelMap;
}

// A column blank in every row says nothing: hidden (the first, and those
// named, stay).
void hideBlankColumns(TfrmReportWindow& w, const QStringList& kept) {
  // Works on a copy of the columns and sets it back only if something was hidden. Names in kept
  // must be in upper case, since the field is upper-cased before an exact comparison.
  std::vector<GridColumnSpec> columns = w.Result->columns();
  bool changed = false;
  for (int c = 1; c < int(columns.size()); ++c) {
    if (!columns[size_t(c)].visible || kept.contains(columns[size_t(c)].field.toUpper())) continue;
    bool blank = true;
    // Judged by the text as displayed, so whether a zero counts as blank depends on the column's
    // format. The search of a column ends at its first row with text.
    for (int r = 0; r < w.Result->rowCount() && blank; ++r) blank = w.Result->displayText(r, c).trimmed().isEmpty();
    // With no rows the loop above leaves blank true for each column; the row count keeps an empty
    // result from losing its headings.
    if (blank && w.Result->rowCount() > 0) {
      columns[size_t(c)].visible = false;
      changed = true;
    }
  }
  if (changed) w.Result->setColumns(columns);
}

}  // namespace

ReportSpec DoctorIncomeSpec() {
  ReportSpec s = ItemIncomeFamily();
  s.caption = QStringLiteral("住院医生记帐(结算)收入报表");
  s.failureCaption = QStringLiteral("住院医生核算项目统计失败!");
  s.showCaption = QStringLiteral("显示设置");
  s.procedure = QStringLiteral("SP_ZY_YSHSXMSR_BB");
  s.addControls = [](TfrmReportWindow& w, QBoxLayout* box) {
    addBasis(w, box);
    auto* shown = new QHBoxLayout;
    auto* byDoctor = new QRadioButton(QStringLiteral("按医生显示"), w.GroupBox1);
    byDoctor->setObjectName(QStringLiteral("RBYSXS"));
    byDoctor->setChecked(true);
    auto* grouped = new QRadioButton(QStringLiteral("按医生组分组显示"), w.GroupBox1);
    grouped->setObjectName(QStringLiteral("RBYSZFZXS"));
    auto* display = new QButtonGroup(w.GroupBox1);
    display->addButton(byDoctor);
    display->addButton(grouped);
    shown->addWidget(byDoctor);
    shown->addWidget(grouped);
    box->addLayout(shown);
  };
  // The display choice and the level are turned into select and captions at this point, from the
  // controls as they stand when the run is prepared.
  s.prepareRun = [](const TfrmReportWindow& w, ReportSpec& spec) {
    spec.select = doctorSelect(byGroup(w));
    spec.captions.items = itemCaptions(w);
  };
  s.select = doctorSelect(false);
  s.captions.named = {{QStringLiteral("BMMC00"), QStringLiteral("医  生"), 20},
                      {QStringLiteral("XMHJ01"), QStringLiteral("合  计"), 15},
                      {QStringLiteral("YPHJ01"), QStringLiteral("药品小计"), 15},
                      {QStringLiteral("YPBL00"), QStringLiteral("药品比率"), 15},
                      {QStringLiteral("YSSSBM"), QStringLiteral("医生所在部门"), 20},
                      {QStringLiteral("SFXM98"), QStringLiteral("出院人数"), 10}};
  // A head count, so it is kept out of the number format of the amounts around it.
  s.captions.unformatted = {QStringLiteral("SFXM98")};
  s.captions.hidden = {QStringLiteral("BMBH00"), QStringLiteral("ID0000"), QStringLiteral("YPHJ00"), QStringLiteral("XMHJ00"),
                       QStringLiteral("YGBH00")};
  s.adjustColumns = [](const TfrmReportWindow&, Database&, qint64, std::vector<GridColumnSpec>& columns) {
    // The column appears only if the parameter is Y; a parameter not set counts as N.
    const bool discharged = StoreParam(QStringLiteral("ZY_ZYYSJZSRXSCYRS"), QStringLiteral("N")).trimmed() == QLatin1String("Y");
    for (GridColumnSpec& c : columns) {
      // The discharged count is an item column by its name but not one by its meaning.
      if (c.field.toUpper() == QLatin1String("SFXM98")) {
        c.caption = QStringLiteral("出院人数");
        c.visible = discharged;
      }
    }
  };
  // No column is named to stay, so even the discharged count disappears when it is blank in all
  // rows.
  s.afterRun = [](TfrmReportWindow& w) { hideBlankColumns(w, {}); };
  s.rowButtons = {{QStringLiteral("单人打印(&D)"), QStringLiteral("btnDRDY"), printOneDoctor}};
  return s;
}

ReportSpec TransferIncomeSpec() {
  ReportSpec s = ItemIncomeFamily();
  s.caption = QStringLiteral("转区病人收入报表");
  s.failureCaption = QStringLiteral("转区病人核算项目统计失败!");
  s.showCaption = QStringLiteral("显示设置(&O)");
  s.procedure = QStringLiteral("SP_ZY_BQHSXMSR_ZQBR00");
  s.addControls = [](TfrmReportWindow& w, QBoxLayout* box) {
    addBasis(w, box);
    // 过滤刷新: the grid's filter cleared, once there are rows to filter.
    auto* refresh = new QPushButton(QStringLiteral("过滤刷新"), w.GroupBox1);
    refresh->setObjectName(QStringLiteral("btnGLSX"));
    refresh->setAutoDefault(false);
    // The window is the context object of the connection, so the handler, which holds a reference
    // to it, is dropped when the window is destroyed.
    QObject::connect(refresh, &QPushButton::clicked, &w, [&w] {
      if (w.Result->rowCount() == 0) return ShowWarningBox(QStringLiteral("请先点统计操作"));
      w.DbGridEhFilter1->ClearFilter();
    });
    box->addWidget(refresh);
  };
  const QStringList items = ItemColumns(QStringLiteral("B."), 70);
  // The total row last (the engines order a missing ward apart).
  s.select = QStringLiteral(
                 "select case when B.SFXM99 = 999999999 then '合计' else C.BMMC00 end BMMC00, D.ZYH000, D.XM0000, D.RYBQ00,"
                 " (select BMMC00 from BM_BMBM00 where BMBH00 = D.RYBQ00) RYBQMC, NVL(B.BZSM01, '  ') GZZT00, B.SFXM100 ZYTS00,"
                 " B.XMHJ00 XMHJ01, B.YPHJ00 YPHJ01,"
                 " case when NVL(B.XMHJ00, 0) = 0 then 0 else round(B.YPHJ00 * 1.0 / B.XMHJ00, 2) end YPBL00,"
                 " case substr(D.BRZT00, 1, 1) when '2' then '在院' when '3' then '出院登记' when '4' then '出院'"
                 " when '5' then '出院' else '其他' end BRZT00, %1, B.BMBH00, B.SFXM99, B.XMHJ00, B.YPHJ00, B.ID0000"
                 " from BM_YYSFTJ B left join BM_BMBM00 C on C.BMBH00 = B.SFXM99 left join ZY_BRXXB0 D on D.ZYID00 = B.BMBH00"
                 " where B.ID0000 = :lvID0000"
                 " order by case when B.SFXM99 = 999999999 then 1 else 0 end, C.PXXH00, D.ZYID00, C.BMBH00 desc")
                 .arg(items.join(QStringLiteral(", ")));
  // Only the captions depend on the level; the select stays the same for all runs.
  s.prepareRun = [](const TfrmReportWindow& w, ReportSpec& spec) { spec.captions.items = itemCaptions(w); };
  s.captions.named = {{QStringLiteral("BMMC00"), QStringLiteral("病 区"), 20},   {QStringLiteral("ZYH000"), QStringLiteral("住院号"), 15},
                      {QStringLiteral("RYBQMC"), QStringLiteral("入院病区"), 20}, {QStringLiteral("XM0000"), QStringLiteral("姓 名"), 15},
                      {QStringLiteral("GZZT00"), QStringLiteral("工作状态"), 15}, {QStringLiteral("ZYTS00"), QStringLiteral("住院天数"), 15},
                      {QStringLiteral("XMHJ01"), QStringLiteral("小 计"), 15},   {QStringLiteral("YPHJ01"), QStringLiteral("药品小计"), 15},
                      {QStringLiteral("YPBL00"), QStringLiteral("药品比率"), 15}, {QStringLiteral("BRZT00"), QStringLiteral("病人状态"), 15}};
  s.captions.unformatted = {QStringLiteral("ZYTS00")};
  s.captions.hidden = {QStringLiteral("BMBH00"), QStringLiteral("RYBQ00"), QStringLiteral("ID0000"), QStringLiteral("YPHJ00"),
                       QStringLiteral("XMHJ00"), QStringLiteral("SFXM99")};
  s.captions.types.insert(QStringLiteral("ZYTS00"), GridValueType::Integer);
  s.adjustColumns = [](const TfrmReportWindow& w, Database&, qint64, std::vector<GridColumnSpec>& columns) {
    for (GridColumnSpec& c : columns) {
      const QString f = c.field.toUpper();
      // The patient's status is shown at level 2 alone.
      if (f == QLatin1String("BRZT00")) c.visible = w.itemKind() == QLatin1String("2");
      // SFXM99 is named like an item column but holds the ward number, so it must not appear among
      // the amounts.
      if (f == QLatin1String("SFXM99")) c.visible = false;
    }
  };
  // GZZT00 is named to stay because the select turns a null into two blanks, which would otherwise
  // count as an empty column.
  s.afterRun = [](TfrmReportWindow& w) { hideBlankColumns(w, {QStringLiteral("GZZT00")}); };
  return s;
}

TfrmReportWindow* NewTransferIncomeReport(Database& db) {
  auto* w = new TfrmReportWindow(db, TransferIncomeSpec());
  w->setObjectName(QStringLiteral("FrmZYSF_BQHSXMSR_ZQBR00"));
  return w;
}

TfrmReportWindow* NewDoctorIncomeReport(Database& db) {
  auto* w = new TfrmReportWindow(db, DoctorIncomeSpec());
  w->setObjectName(QStringLiteral("FrmZYSF_YSHSXMSR_BB"));
  return w;
}

}  // namespace his::income
