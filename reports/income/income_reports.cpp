/*
 * Builds four inpatient income windows, each from a ReportSpec that joins fixed captions and
 * columns with lambdas run against the window. addControls creates the report's own controls and
 * names them; the later lambdas find them again by those names, so a name must be spelt the same
 * in both places. Three reports name a stored procedure and a select that reads one batch of a
 * scratch table by ID0000, and two of these pick both in prepareRun from the controls. The review
 * report has no procedure: computeRows sums a view and makes its three rows in memory.
 */
#include "reports/income/income_reports.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTimeEdit>
#include <map>

#include "core/base/app_paths.h"
#include "core/base/ini_file.h"
#include "core/db/stored_proc.h"
#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "core/widgets/input_controls.h"
#include "printing/grid_report.h"
#include "reports/income/income_lines.h"
#include "reports/income/list_print.h"
#include "report_framework/statistics_items_service.h"

namespace his::income {

using report_framework::Control;
using report_framework::PrintRoute;
using report_framework::ProcInput;
using report_framework::ReportSpec;
using report_framework::TfrmReportWindow;

namespace {

// The object name is the key by which Control and chosen look the button up later, so it must
// match the text they are given.
QRadioButton* radio(QWidget* parent, const QString& caption, const char* name, bool checked = false) {
  auto* r = new QRadioButton(caption, parent);
  r->setObjectName(QString::fromLatin1(name));
  r->setChecked(checked);
  return r;
}

// A null from Control counts as not chosen, so asking for a button the window does not have gives
// false and no crash.
bool chosen(const TfrmReportWindow& w, const char* name) {
  auto* b = Control<QAbstractButton>(w, name);
  return b && b->isChecked();
}

// The "至" of the period's second row.
QLabel* toLabel(TfrmReportWindow& w) {
  // The match is on the exact caption. If the caption changes, the result is null and the caller
  // leaves the label as it is.
  for (QLabel* l : w.GroupBox1->findChildren<QLabel*>())
    if (l->text() == QStringLiteral("至")) return l;
  return nullptr;
}


// ---- 住院病区收入报表 ------------------------------------------------------

// The patient-kind part of the titles: "(医保在院)", or empty for everyone.
QString patientKind(const TfrmReportWindow& w) {
  // The two flags add up: insured "2" with stay "1" gives "(非医保在院)". Any other flag value, such as
  // "0", adds no word, and with no words at all the brackets go too.
  QString words;
  const QString insured = w.as_SFYB00(), stay = w.as_SFZY00();
  if (insured == QLatin1String("1")) words += QStringLiteral("医保");
  if (insured == QLatin1String("2")) words += QStringLiteral("非医保");
  if (stay == QLatin1String("1")) words += QStringLiteral("在院");
  if (stay == QLatin1String("2")) words += QStringLiteral("出院");
  return words.isEmpty() ? QString() : QLatin1Char('(') + words + QLatin1Char(')');
}

// Reads the ward report's own button; the inpatient report names its button ckHSXM00 and asks for
// it directly.
bool byAccountingItems(const TfrmReportWindow& w) { return chosen(w, "ckHSXM"); }

// Builds the query for both layouts of BM_YYSFTJ, whose drug total and stay counts sit in
// different columns, so `accounting` must agree with the procedure that filled the batch. The
// ratios are worked out in the query: a total of 1000 with 400 of drugs, 20 admissions and 80 days
// gives YPFY00 400, YLF000 600, YPBL00 40, RJS000 50 and RTS000 12.5.
QString wardSelect(bool accounting, bool withDepartment) {
  // A row whose BMBH00 matches no department gets the total's name, as the cross-tab's total row
  // 999999999 does.
  QString s = QStringLiteral("select A.BMBH00, A.ID0000, NVL(B.BMMC00, ' 总 计') BMMC00,");
  if (withDepartment) s += QStringLiteral(" C.BMMC00 KSBMMC,");
  s += QStringLiteral(" A.XMHJ00,");
  // 98 is the most columns a column map holds. SFXM99 stays out of the item columns because the
  // department join below reads it as a department number. ColumnDigits pads the number, so 7 asks
  // for SFXM07.
  const int last = accounting ? 98 : 30;
  if (!accounting) s += QStringLiteral(" A.SFXM80,");
  for (int n = 1; n <= last; ++n) s += QStringLiteral(" A.SFXM%1,").arg(ColumnDigits(n));
  // An empty drug total counts as 0, which leaves the whole of XMHJ00 as the medical fee. The same
  // care is taken with the divisors below: an empty or zero total, admission count or day count
  // shows 0 where the division would fail.
  const QString drugs = accounting ? QStringLiteral("NVL(A.SFXM111, 0)") : QStringLiteral("NVL(A.YPHJ00, 0)");
  const QString admissions = accounting ? QStringLiteral("SFXM101") : QStringLiteral("SFXM66");
  const QString days = accounting ? QStringLiteral("SFXM102") : QStringLiteral("SFXM77");
  // 100.0 and 1.0: a division of two whole amounts stays a decimal one.
  s += QStringLiteral(" %1 YPFY00, NVL(A.XMHJ00, 0) - %1 YLF000,"
                      " case when NVL(A.XMHJ00, 0) = 0 then 0 else round(%1 * 100.0 / A.XMHJ00, 2) end YPBL00,"
                      " case when NVL(A.%2, 0) = 0 then 0 else round(A.XMHJ00 * 1.0 / A.%2, 2) end RJS000,"
                      " case when NVL(A.%3, 0) = 0 then 0 else round(A.XMHJ00 * 1.0 / A.%3, 2) end RTS000,"
                      " cast(NVL(A.%2, 0) as integer) ZYRS00, cast(NVL(A.%3, 0) as integer) ZYTS00")
           .arg(drugs, admissions, days);
  // A left join keeps the rows that have no department; an inner join would drop the total row.
  // Sorting by BMBH00 puts that row after the wards with smaller numbers.
  s += QStringLiteral(" from BM_YYSFTJ A left join BM_BMBM00 B on B.BMBH00 = A.BMBH00");
  if (withDepartment) s += QStringLiteral(" left join BM_BMBM00 C on C.BMBH00 = A.SFXM99");
  s += QStringLiteral(" where A.ID0000 = :lvID0000 order by A.BMBH00, B.PXXH00 desc");
  return s;
}

}  // namespace

// The spec starts out as the invoice-item report, and prepareRun rewrites the procedure, select,
// map table and item captions from the buttons. The invoice layout's procedure and captions
// therefore stand in two places, here and in prepareRun, and a change must reach both.
ReportSpec WardIncomeSpec() {
  ReportSpec s;
  s.caption = QStringLiteral("住院病区收入报表");
  s.failureCaption = QStringLiteral("住院病区收入报表统计失败!");
  s.period = report_framework::PeriodDefault::P1;
  s.periodLabel = QStringLiteral("记账时间");
  s.ward = ReportSpec::Ward::Wards;
  s.branch = true;
  s.amountPart = true;
  s.insuredPair = true;
  s.inHospitalPair = true;
  s.hasSpecial = true;
  s.printRoute = PrintRoute::L;
  s.specialRoute = PrintRoute::G;
  s.addControls = [](TfrmReportWindow& w, QBoxLayout* box) {
    auto* ward = new QCheckBox(QStringLiteral("显示病区及科室"), w.GroupBox1);
    ward->setObjectName(QStringLiteral("CKBQKS"));
    box->addWidget(ward);
    auto* kinds = new QHBoxLayout;
    auto* byCharge = radio(w.GroupBox1, QStringLiteral("按记账时间(&J)"), "rbJZSJ", true);
    auto* byStay = radio(w.GroupBox1, QStringLiteral("按在院时间(&K)"), "rbZYSJ");
    // All four radio buttons have GroupBox1 as parent, and Qt lets ungrouped radio buttons of one
    // parent exclude each other. The first pair joins its group before ckFPXM is created checked,
    // so that button does not clear rbJZSJ.
    auto* kindGroup = new QButtonGroup(w.GroupBox1);
    kindGroup->addButton(byCharge);
    kindGroup->addButton(byStay);
    kinds->addWidget(byCharge);
    kinds->addWidget(byStay);
    box->addLayout(kinds);
    auto* items = new QHBoxLayout;
    auto* invoice = radio(w.GroupBox1, QStringLiteral("按票据项目显示(&M)"), "ckFPXM", true);
    auto* accounting = radio(w.GroupBox1, QStringLiteral("按核算项目显示(&N)"), "ckHSXM");
    auto* itemGroup = new QButtonGroup(w.GroupBox1);
    itemGroup->addButton(invoice);
    itemGroup->addButton(accounting);
    // The values run parallel to the captions. The current value is sent as AS_TJLB00, and
    // prepareRun compares it with "2" to choose the captions, so a new level needs an entry in
    // both lists and a case there.
    auto* level = new TExpandComboBox(w.GroupBox1);
    level->setObjectName(QStringLiteral("ExpandComboBox1"));
    level->addItems({QStringLiteral("一级核算项目"), QStringLiteral("二级核算项目")});
    level->setValues({QStringLiteral("1"), QStringLiteral("2")});
    level->setCurrentIndex(0);
    level->setVisible(false);
    auto* swap = new QCheckBox(QStringLiteral("行列对调"), w.GroupBox1);
    swap->setObjectName(QStringLiteral("CheckBox1"));
    swap->setVisible(false);
    items->addWidget(invoice);
    items->addWidget(accounting);
    items->addWidget(level);
    items->addWidget(swap);
    box->addLayout(items);
    // The level box returns to the first level each time accounting items are picked. When they
    // are not, the box is hidden and its value is ignored, since inputs and prepareRun read it
    // only in the accounting case.
    QObject::connect(accounting, &QRadioButton::toggled, level, [level](bool on) {
      level->setVisible(on);
      if (on) level->setCurrentIndex(0);
    });
    // By stay the period is a moment: the end and the stay boxes go, both
    // stay kinds counted; the hidden end keeps its value and is still sent.
    QObject::connect(byStay, &QRadioButton::toggled, &w, [&w](bool stay) {
      w.SetPeriodLabel(stay ? QStringLiteral("在院时间") : QStringLiteral("记账时间"));
      // Both boxes are checked on a switch in either direction, so going back to charge time shows
      // them again both checked and does not restore an earlier choice.
      w.cbZY->setChecked(true);
      w.cbCY->setChecked(true);
      w.cbZY->setVisible(!stay);
      w.cbCY->setVisible(!stay);
      // The casts give the list one element type, which three different widget classes would not
      // deduce. The null test is for toLabel, which may find nothing.
      for (QWidget* c : {static_cast<QWidget*>(toLabel(w)), static_cast<QWidget*>(w.edToDate), static_cast<QWidget*>(w.edToTime)})
        if (c) c->setVisible(!stay);
    });
  };
  s.inputs = [](const TfrmReportWindow& w) {
    std::vector<ProcInput> in{
        {QStringLiteral("AS_CKBQKS"), chosen(w, "CKBQKS") ? QStringLiteral("Y") : QStringLiteral("N")},
        {QStringLiteral("AS_KSMC00"), w.wardText()},
        {QStringLiteral("AS_SFYB00"), w.as_SFYB00()},
        {QStringLiteral("AS_SFZY00"), w.as_SFZY00()},
        {QStringLiteral("AS_SFJZSJ"), chosen(w, "rbJZSJ") ? QStringLiteral("Y") : QStringLiteral("N")},
        {QStringLiteral("AS_JZLB00"), w.as_jzlb00()}};
    // Only the accounting procedure is given AS_TJLB00. The test is the one prepareRun uses to
    // pick the procedure, so the inputs and the procedure stay in step.
    if (byAccountingItems(w))
      in.push_back({QStringLiteral("AS_TJLB00"), Control<TExpandComboBox>(w, "ExpandComboBox1")->currentValue()});
    return in;
  };
  s.prepareRun = [](const TfrmReportWindow& w, ReportSpec& spec) {
    const bool accounting = byAccountingItems(w);
    const bool second = accounting && Control<TExpandComboBox>(w, "ExpandComboBox1")->currentValue() == QLatin1String("2");
    spec.procedure = accounting ? QStringLiteral("SP_ZY_ZYHSSR_RBB000") : QStringLiteral("SP_ZY_ZYBQSR_RBB000");
    // The select has to change together with the procedure: the accounting batch is read for
    // admissions in SFXM101 and the invoice batch in SFXM66, so a mismatched pair would show wrong
    // averages.
    spec.select = wardSelect(accounting, chosen(w, "CKBQKS"));
    spec.mapTables = accounting ? QStringList{QStringLiteral("BM_GHKSTJ_KSDY00")} : QStringList{};
    // The item headings come from the invoice items or, for accounting runs, from the column map
    // at the chosen level. That is why the map table is listed for accounting runs and left empty
    // otherwise.
    spec.captions.items = !accounting ? report_framework::ItemCaptions::InvoiceItems
                          : second    ? report_framework::ItemCaptions::SecondLevelMap
                                      : report_framework::ItemCaptions::FirstLevelMap;
    spec.captions.itemWidth = accounting ? 14 : 12;
  };
  // These are the values for the invoice layout without the department column, in place until
  // prepareRun replaces them.
  s.procedure = QStringLiteral("SP_ZY_ZYBQSR_RBB000");
  s.select = wardSelect(false, false);
  s.scratchTables = {QStringLiteral("BM_YYSFTJ")};
  s.captions.items = report_framework::ItemCaptions::InvoiceItems;
  // KSBMMC is in the select only when CKBQKS is ticked; the other named fields are in both
  // layouts.
  s.captions.named = {{QStringLiteral("BMMC00"), QStringLiteral("病区名称"), 10},
                      {QStringLiteral("KSBMMC"), QStringLiteral("科室名称"), 10},
                      {QStringLiteral("XMHJ00"), QStringLiteral("合计"), 14},
                      {QStringLiteral("YPFY00"), QStringLiteral("药品费"), 12},
                      {QStringLiteral("YLF000"), QStringLiteral("医疗费"), 12},
                      {QStringLiteral("YPBL00"), QStringLiteral("药品比率%"), 10},
                      {QStringLiteral("RJS000"), QStringLiteral("人均费用"), 12},
                      {QStringLiteral("RTS000"), QStringLiteral("人天费用"), 10},
                      {QStringLiteral("ZYRS00"), QStringLiteral("住院人次"), 10},
                      {QStringLiteral("ZYTS00"), QStringLiteral("住院天数"), 10}};
  s.captions.unformatted = {QStringLiteral("ZYRS00"), QStringLiteral("ZYTS00")};
  for (const char* f : {"YPFY00", "YLF000", "YPBL00", "RJS000", "RTS000"})
    s.captions.types.insert(QString::fromLatin1(f), GridValueType::Money);
  // The select casts these two counts to integer, and they are also listed as unformatted above,
  // so people and days do not appear as amounts.
  s.captions.types.insert(QStringLiteral("ZYRS00"), GridValueType::Integer);
  s.captions.types.insert(QStringLiteral("ZYTS00"), GridValueType::Integer);
  s.captions.hidden = {QStringLiteral("BMBH00"), QStringLiteral("ID0000")};
  // The admission and day counts are shown only for a run by charge time. The `&&` can hide a
  // column but does not bring back one that is already hidden, and the upper-casing makes the
  // comparison independent of how the database spells the field.
  s.adjustColumns = [](const TfrmReportWindow& w, Database&, qint64, std::vector<GridColumnSpec>& columns) {
    const bool byCharge = chosen(w, "rbJZSJ");
    for (GridColumnSpec& c : columns) {
      const QString f = c.field.toUpper();
      if (f == QLatin1String("ZYRS00") || f == QLatin1String("ZYTS00")) c.visible = c.visible && byCharge;
    }
  };
  // The patient kind goes inside the report's name: for insured patients in hospital the middle
  // reads 住院病区收入(医保在院)报表, followed by the suffix of the amount part.
  s.titleOf = [](const TfrmReportWindow& w) {
    return report_framework::BranchTitle(w.edYYJC00->currentText(), w.edYYJC00->currentIndex() <= 0,
                                         Session().HospitalShortName) +
           QStringLiteral("住院病区收入") + patientKind(w) + QStringLiteral("报表") +
           report_framework::AmountPartSuffix(w.RadioGroup1Items->checkedId());
  };
  return s;
}

// No parent is given to the window here, and the caller receives the plain pointer. The object
// name is set after construction, so the constructor cannot depend on it.
TfrmReportWindow* NewWardIncomeReport(Database& db) {
  auto* w = new TfrmReportWindow(db, WardIncomeSpec());
  w->setObjectName(QStringLiteral("frmZYSF_KDBQ00_RBB000"));
  return w;
}

// ---- 住院收入报表 ----------------------------------------------------------


namespace {

// Site switch read by inpatientSelect: when it is on, the full list also shows the deposit and
// cash amounts, XMJE03 and XMJE04.
const char* const kPaidPartsSwitch = "ZYSRBB_YJJXJ";

// Gives the same codes as IncomeScope::paymentKind. The comparison is with the captions put into
// edZFLBMC, so renaming one there without changing it here would quietly turn the choice into "0",
// every line.
QString paymentKind(const TfrmReportWindow& w) {
  const QString kind = Control<QComboBox>(w, "edZFLBMC")->currentText().trimmed();
  return kind == QStringLiteral("现金") ? QStringLiteral("1") : kind == QStringLiteral("预交金") ? QStringLiteral("2") : QStringLiteral("0");
}

// Id 0 is the whole amount and needs no words; -1 is what QButtonGroup returns when nothing is
// checked. A positive id comes from the group itself, so its button exists.
QString amountTitle(const TfrmReportWindow& w) {
  const int part = w.RadioGroup1Items->checkedId();
  return part <= 0 ? QString() : QLatin1Char('(') + w.RadioGroup1Items->button(part)->text() + QLatin1Char(')');
}

QString dateKindText(const TfrmReportWindow& w) {
  return chosen(w, "RBJZRQ") ? QStringLiteral("(按结算日期)") : QStringLiteral("(按费用日期)");
}

// The blank first entry, or no entry at all, stands for every branch and gives the hospital's
// short name with "(全部)".
QString branchText(const TfrmReportWindow& w) {
  auto* box = Control<QComboBox>(w, "edYYJC00");
  return box->currentIndex() > 0 && !box->currentText().trimmed().isEmpty() ? box->currentText().trimmed()
                                                                           : Session().HospitalShortName + QStringLiteral("(全部)");
}

// Refills the box and leaves it on the blank entry, which inputs sends as all patients. The
// blocker matters because the box is wired to CloseResult, which clear and addItem would otherwise
// set off. The caller ends the read transaction.
void fillInsuranceCategories(TfrmReportWindow& w) {
  auto* box = Control<QComboBox>(w, "edFBMC00");
  const QSignalBlocker quiet(box);
  box->clear();
  box->addItem(QString());
  // With the centre box ticked, only the categories that are their own centre (YBLB00 equal to
  // YBZXLB) are listed, one name for each centre.
  QSqlQuery q = w.db().select(chosen(w, "chk_dzx")
                                  ? QStringLiteral("select YBMC00 from IC_YBBRLB where YBLB00 = YBZXLB order by YBZXLB")
                                  : QStringLiteral("select YBMC00 from IC_YBBRLB"));
  while (q.next()) box->addItem(q.value(0).toString().trimmed());
}

// Entries read "name(code)", and inputs sends that whole text as AS_HSXMMC, so the format is part
// of what the procedure receives. The blank first entry means all items.
void fillSetUpItems(TfrmReportWindow& w) {
  auto* box = Control<QComboBox>(w, "edHSXM00");
  const QSignalBlocker quiet(box);
  box->clear();
  box->addItem(QString());
  QSqlQuery q = w.db().select(QStringLiteral("select XMMC00, BH0000 from BM_PARAMS order by BH0000"));
  while (q.next())
    box->addItem(q.value(0).toString().trimmed() + QLatin1Char('(') + q.value(1).toString().trimmed() + QLatin1Char(')'));
}

// Before an accounting-item run: a set-up out of step with the accounting
// items is rebuilt from them, in code order, as one transaction of its own.
void checkSetUpItems(TfrmReportWindow& w) {
  Database& db = w.db();
  try {
    // Any result but 0 means the set-up is in step and nothing is written. The rollback ends the
    // transaction of the check before either way out.
    const int checked = callFunction(db, QStringLiteral("SF_SF_CHECKHSXM")).toInt();
    db.rollback();
    if (checked != 0) return;
    QStringList codes;
    QSqlQuery q = db.select(QStringLiteral("select BH0000 from BM_YYHSXM order by BH0000"));
    while (q.next()) codes << q.value(0).toString().trimmed();
    // The query is finished and its transaction ended before SaveStatisticsItems, so the rebuild
    // does not run inside a read begun here.
    q.finish();
    db.rollback();
    report_framework::SaveStatisticsItems(db, codes);
    fillSetUpItems(w);
    db.rollback();
  } catch (const DbError& e) {
    // The rollback comes before the message, so no transaction stays open while the dialog waits
    // for the user. The error ends here and is not passed on to beforeRun.
    db.rollback();
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("门诊核算统计项目设置失败,请稍候再试！"),
                QStringLiteral("执行添加表BM_PARAMS操作失败,") + e.text());
  }
}

// Chooses how many columns of BM_MZSRTJ the list shows; the table, the batch and the row order are
// the same in each case.
QString inpatientSelect(const TfrmReportWindow& w) {
  const bool accounting = chosen(w, "ckHSXM00");
  const bool oneItem = accounting && !Control<QComboBox>(w, "edHSXM00")->currentText().trimmed().isEmpty();
  QString list;
  // The narrow case is tested first, so the site switch has no effect on it. Cash with one
  // accounting item, or any amount part other than the whole, shows one name and one amount. Cash
  // over all items with the whole amount shows four columns, or six with the switch on.
  if ((paymentKind(w) != QLatin1String("0") && oneItem) || w.RadioGroup1Items->checkedId() > 0)
    list = QStringLiteral("select XMMC01, XMJE01 ");
  else if (SiteSwitchOn(QString::fromLatin1(kPaidPartsSwitch)))
    list = QStringLiteral("select XMMC01, XMJE01, XMMC02, XMJE02, XMJE03, XMJE04 ");
  else
    list = QStringLiteral("select XMMC01, XMJE01, XMMC02, XMJE02 ");
  return list + QStringLiteral("from BM_MZSRTJ where ID0000 = :lvID0000 order by ORDER0, XMBH01, XMBH02");
}

// Shared by the two reports that read BM_MZSRTJ. It assigns the named captions and the scratch
// tables and does not add to them, so entries set before the call are lost. Captions for XMJE03
// and XMJE04 are given even though only the six-column list selects them.
void listCaptions(ReportSpec& s, int nameWidth) {
  s.captions.named = {{QStringLiteral("XMMC01"), QStringLiteral("项目名称"), nameWidth},
                      {QStringLiteral("XMMC02"), QStringLiteral("项目名称"), nameWidth},
                      {QStringLiteral("XMJE01"), QStringLiteral("金额"), 15},
                      {QStringLiteral("XMJE02"), QStringLiteral("金额"), 15},
                      {QStringLiteral("XMJE03"), QStringLiteral("预交金"), 15},
                      {QStringLiteral("XMJE04"), QStringLiteral("现金"), 15}};
  s.captions.floatFormat = QStringLiteral("#,##0.00");
  s.scratchTables = {QStringLiteral("BM_MZSRTJ")};
}

}  // namespace

// A changed choice calls CloseResult, so that rows counted under other settings do not stay on
// show. The wiring is in two places: addControls for the controls made there, fillControls for the
// window's own pickers and amount part. A new control that affects the figures needs the same
// connection.
ReportSpec InpatientIncomeSpec() {
  ReportSpec s;
  s.caption = QStringLiteral("住院收入报表");
  s.failureCaption = QStringLiteral("门诊收入报表统计失败!");
  s.period = report_framework::PeriodDefault::P1;
  s.periodLabel = QStringLiteral("费用日期");
  s.amountPart = true;
  s.hasSpecial = true;
  s.specialCaption = QStringLiteral("特殊打印");
  s.addControls = [](TfrmReportWindow& w, QBoxLayout* box) {
    auto* dates = new QHBoxLayout;
    auto* byCharge = radio(w.GroupBox1, QStringLiteral("按费用日期统计"), "RBFYRQ", true);
    auto* bySettlement = radio(w.GroupBox1, QStringLiteral("按结算日期统计"), "RBJZRQ");
    dates->addWidget(byCharge);
    dates->addWidget(bySettlement);
    box->addLayout(dates);
    auto* row = new QHBoxLayout;
    // This lambda holds `row` by reference and can be called only while addControls runs. The
    // connected slot keeps just the window, which is also the connection's context, so Qt drops
    // the connection when the window goes.
    const auto combo = [&](const char* label, const char* name) {
      row->addWidget(new QLabel(QString::fromUtf8(label), w.GroupBox1));
      auto* c = new QComboBox(w.GroupBox1);
      c->setObjectName(QString::fromLatin1(name));
      c->setMinimumWidth(110);
      row->addWidget(c);
      QObject::connect(c, &QComboBox::currentIndexChanged, &w, [&w] { w.CloseResult(); });
      return c;
    };
    combo("费别", "edFBMC00");
    // These captions are compared word for word in paymentKind and printed in the title.
    combo("统计类别", "edZFLBMC")->addItems({QString(), QStringLiteral("现金"), QStringLiteral("预交金")});
    combo("医院简称", "edYYJC00");
    box->addLayout(row);
    auto* items = new QHBoxLayout;
    auto* invoice = radio(w.GroupBox1, QStringLiteral("按票据项目(&F)"), "ckFPXM", true);
    auto* accounting = radio(w.GroupBox1, QStringLiteral("按核算项目(&S)"), "ckHSXM00");
    auto* item = new QComboBox(w.GroupBox1);
    item->setObjectName(QStringLiteral("edHSXM00"));
    item->setMaxVisibleItems(20);
    item->setMinimumWidth(140);
    item->setEnabled(false);
    auto* centre = new QCheckBox(QStringLiteral("按大中心查询"), w.GroupBox1);
    centre->setObjectName(QStringLiteral("chk_dzx"));
    items->addWidget(invoice);
    items->addWidget(accounting);
    items->addWidget(item);
    items->addWidget(centre);
    box->addLayout(items);
    QObject::connect(item, &QComboBox::currentIndexChanged, &w, [&w] { w.CloseResult(); });
    // The picker keeps its text when it is disabled. That does no harm, because inputs and
    // inpatientSelect look at it only while accounting items are chosen.
    QObject::connect(accounting, &QRadioButton::toggled, &w, [&w, item](bool on) {
      item->setEnabled(on);
      w.CloseResult();
    });
    QObject::connect(bySettlement, &QRadioButton::toggled, &w, [&w](bool on) {
      w.SetPeriodLabel(on ? QStringLiteral("结算日期") : QStringLiteral("费用日期"));
      w.CloseResult();
    });
    // The error is caught here because Qt does not support exceptions leaving a slot. Both ways
    // out roll back, so the read leaves no transaction open.
    QObject::connect(centre, &QCheckBox::toggled, &w, [&w] {
      try {
        fillInsuranceCategories(w);
        w.db().rollback();
      } catch (const DbError& e) {
        w.db().rollback();
        ShowDbError(w.windowTitle(), QStringLiteral("读取费别失败!"), e.text());
      }
    });
  };
  s.fillControls = [](TfrmReportWindow& w) {
    w.BtnQuery->setText(QStringLiteral("统计"));
    // The amount part is built after the report's own controls.
    QObject::connect(w.RadioGroup1Items, &QButtonGroup::idClicked, &w, [&w] { w.CloseResult(); });
    fillInsuranceCategories(w);
    fillSetUpItems(w);
    auto* hospitals = Control<QComboBox>(w, "edYYJC00");
    // The box was already connected to CloseResult in addControls, so it is filled with its
    // signals blocked.
    const QSignalBlocker quiet(hospitals);
    hospitals->clear();
    hospitals->addItem(QString());
    QSqlQuery q = w.db().select(QStringLiteral("select YYJC00 from XT_YYXX00"));
    while (q.next()) hospitals->addItem(q.value(0).toString().trimmed());
    // Any picker's change closes the result.
    for (QObject* p : {static_cast<QObject*>(w.edFromDate), static_cast<QObject*>(w.edToDate)})
      QObject::connect(static_cast<QDateEdit*>(p), &QDateEdit::dateChanged, &w, [&w] { w.CloseResult(); });
    for (QTimeEdit* t : {w.edFromTime, w.edToTime})
      QObject::connect(t, &QTimeEdit::timeChanged, &w, [&w] { w.CloseResult(); });
  };
  // The set-up check is only for accounting runs. The answer is true in every case, so a failed
  // rebuild shows its message and does not stop the run.
  s.beforeRun = [](TfrmReportWindow& w) {
    if (chosen(w, "ckHSXM00")) checkSetUpItems(w);
    return true;
  };
  // A blank picker is sent as an explicit value and not as empty text: 所有项目 for the item, 所有病人 for
  // the category, "0" for the hospital. An item still selected from an earlier accounting run is
  // left out when invoice items are chosen.
  s.inputs = [](const TfrmReportWindow& w) {
    const bool accounting = chosen(w, "ckHSXM00");
    const QString item = Control<QComboBox>(w, "edHSXM00")->currentText().trimmed();
    const QString category = Control<QComboBox>(w, "edFBMC00")->currentText().trimmed();
    const QString hospital = Control<QComboBox>(w, "edYYJC00")->currentText().trimmed();
    return std::vector<ProcInput>{
        {QStringLiteral("AS_HSXMMC"), accounting && !item.isEmpty() ? item : QStringLiteral("所有项目")},
        {QStringLiteral("AS_XXLB00"), accounting ? QStringLiteral("1") : QStringLiteral("0")},
        {QStringLiteral("AS_TJLB00"), paymentKind(w)},
        {QStringLiteral("AS_FYFSLB"), w.as_jzlb00()},
        {QStringLiteral("AS_BRFBMC"), category.isEmpty() ? QStringLiteral("所有病人") : category},
        {QStringLiteral("AS_YYJC00"), hospital.isEmpty() ? QStringLiteral("0") : hospital},
        {QStringLiteral("AS_SFDZX0"), chosen(w, "chk_dzx") ? QStringLiteral("Y") : QStringLiteral("N")}};
  };
  // Settlement dates and charge dates have a procedure each. Both are given the same inputs, so an
  // input added for one also reaches the other.
  s.prepareRun = [](const TfrmReportWindow& w, ReportSpec& spec) {
    spec.procedure = chosen(w, "RBJZRQ") ? QStringLiteral("SP_ZY_ZYFPSR_TJJZRQ") : QStringLiteral("SP_ZY_ZYFPSR_TJ0000");
    spec.select = inpatientSelect(w);
  };
  s.procedure = QStringLiteral("SP_ZY_ZYFPSR_TJ0000");
  listCaptions(s, 24);
  // The printed title also names the payment kind, which the window's titleOf leaves out. Nothing
  // is printed while printing is disabled.
  s.print = [](TfrmReportWindow& w) {
    if (!w.printEnabled()) return;
    const QString kind = Control<QComboBox>(w, "edZFLBMC")->currentText().trimmed();
    const QString title = branchText(w) + (kind.isEmpty() ? QString() : QLatin1Char('(') + kind + QLatin1Char(')')) +
                          w.windowTitle() + amountTitle(w) + dateKindText(w);
    PrintIncomeList(w.DBGridEh1, title, report_framework::PeriodText(QStringLiteral("日期"), w.period()));
  };
  s.titleOf = [](const TfrmReportWindow& w) { return branchText(w) + w.windowTitle() + amountTitle(w) + dateKindText(w); };
  s.gridSubtitle = [](const TfrmReportWindow& w) { return report_framework::PeriodText(QStringLiteral("统计时间"), w.period()); };
  s.specialRoute = PrintRoute::G;
  return s;
}

TfrmReportWindow* NewInpatientIncomeReport(Database& db) {
  auto* w = new TfrmReportWindow(db, InpatientIncomeSpec());
  w->setObjectName(QStringLiteral("frmZYSF_ZYSR00_BB"));
  return w;
}

// ---- 住院收入复核统计 ------------------------------------------------------

ReviewFigures IncomeReviewFigures(Database& db, const QString& from, const QString& to) {
  // `from` and `to` are "YYYYMMDDHH:NN:SS" texts, both ends included; being of fixed width, they
  // compare as text in time order. The two day conditions do not change the result, since a row
  // between the instants also has its day between theirs, but they give the database a plain
  // column to narrow by.
  ReviewFigures f;
  QSqlQuery q = db.select(QStringLiteral("select TJLB00, NVL(sum(JE0000), 0), NVL(sum(SRJE00), 0) from VW_ZY_SFFHB0"
                                         " where CZRQ00 >= :fromDay and CZRQ00 <= :toDay"
                                         " and CZRQ00 || CZSJ00 >= :from and CZRQ00 || CZSJ00 <= :to group by TJLB00"),
                          {{QStringLiteral(":fromDay"), from.left(8)},
                           {QStringLiteral(":toDay"), to.left(8)},
                           {QStringLiteral(":from"), from},
                           {QStringLiteral(":to"), to}});
  while (q.next()) {
    // An empty kind, like every code other than XY, CY and ZCY, falls into the last branch and
    // counts as other income.
    const QString kind = q.value(0).toString().trimmed();
    const Money charged = Money::fromVariant(q.value(1)), income = Money::fromVariant(q.value(2));
    // The drugs' columns show what they took in, as the statistics row does.
    if (kind == QLatin1String("XY")) f.western += income;
    else if (kind == QLatin1String("CY")) f.herbal += income;
    else if (kind == QLatin1String("ZCY")) f.patent += income;
    else {
      // Only here are both sums kept, so a difference between the charged and the income figures
      // can come from this group alone.
      f.otherCharged += charged;
      f.otherIncome += income;
    }
  }
  return f;
}

// Both rows show the same drug amounts, so their differences are written as plain zeros. In the
// last column, 500 charged against 480 of income gives a difference of 20.
GridRowSet IncomeReviewRows(const ReviewFigures& f) {
  const auto text = [](const Money& m) { return m.toString(); };
  const Money zero;
  // Each row must give its texts in the order of the field names, six for six, because the cells
  // are matched by position.
  return GridRowSet::FromTexts(
      {QStringLiteral("XM"), QStringLiteral("HJ"), QStringLiteral("XY"), QStringLiteral("CY"), QStringLiteral("ZCY"), QStringLiteral("YL")},
      {GridValueType::Text, GridValueType::Money, GridValueType::Money, GridValueType::Money, GridValueType::Money, GridValueType::Money},
      {{QStringLiteral("统计数"), text(f.statisticsTotal()), text(f.western), text(f.herbal), text(f.patent), text(f.otherCharged)},
       {QStringLiteral("收入数"), text(f.incomeTotal()), text(f.western), text(f.herbal), text(f.patent), text(f.otherIncome)},
       {QStringLiteral("差异  "), text(f.statisticsTotal() - f.incomeTotal()), text(zero), text(zero), text(zero),
        text(f.otherCharged - f.otherIncome)}});
}

// The rows come from computeRows, so this spec sets no procedure, select or scratch table.
ReportSpec IncomeReviewSpec() {
  ReportSpec s;
  s.caption = QStringLiteral("住院收入复核统计");
  s.failureCaption = QStringLiteral("住院收入复核统计失败!");
  s.period = report_framework::PeriodDefault::P1;
  s.run = report_framework::RunKind::R2;
  s.printCaption = QStringLiteral("打印列表(&P)");
  s.hasSpecial = true;
  s.computeRows = [](const TfrmReportWindow& w, Database& db) {
    const report_framework::ReportPeriod p = w.period();
    // Hours and months are padded to two digits, which the text comparison in IncomeReviewFigures
    // depends on: "9:00:00" would sort after "10:00:00".
    const QString from = p.fromDate.toString(QStringLiteral("yyyyMMdd")) + p.fromTime.toString(QStringLiteral("HH:mm:ss"));
    const QString to = p.toDate.toString(QStringLiteral("yyyyMMdd")) + p.toTime.toString(QStringLiteral("HH:mm:ss"));
    const ReviewFigures f = IncomeReviewFigures(db, from, to);
    // The figures are already held in `f`, so the read transaction can end before the rows are
    // made.
    db.rollback();
    return IncomeReviewRows(f);
  };
  s.captions.named = {{QStringLiteral("XM"), QStringLiteral("项目名称")}, {QStringLiteral("HJ"), QStringLiteral("合计")},
                      {QStringLiteral("XY"), QStringLiteral("西药收入")},  {QStringLiteral("CY"), QStringLiteral("草药收入")},
                      {QStringLiteral("ZCY"), QStringLiteral("中成药收入")}, {QStringLiteral("YL"), QStringLiteral("医疗收入")}};
  // The review's grid is laid out in pixels.
  s.adjustColumns = [](const TfrmReportWindow&, Database&, qint64, std::vector<GridColumnSpec>& columns) {
    // The keys are upper case, hence the toUpper in the lookup. A field without an entry keeps the
    // width it came with.
    static const std::map<QString, int> widths{{QStringLiteral("XM"), 88},  {QStringLiteral("HJ"), 121},
                                               {QStringLiteral("XY"), 82},  {QStringLiteral("CY"), 95},
                                               {QStringLiteral("ZCY"), 94}, {QStringLiteral("YL"), 108}};
    for (GridColumnSpec& c : columns)
      if (auto it = widths.find(c.field.toUpper()); it != widths.end()) c.width = it->second;
  };
  // One lambda serves as the grid's title and as the printed one. The print lambda captures a
  // copy, since it is called after this function has returned.
  const auto title = [](const TfrmReportWindow&) { return Session().HospitalShortName + QStringLiteral("住院收入复核表"); };
  s.titleOf = title;
  s.gridSubtitle = [](const TfrmReportWindow& w) { return report_framework::PeriodText(QStringLiteral("统计时间"), w.period()); };
  s.print = [title](TfrmReportWindow& w) {
    if (!w.printEnabled()) return;
    // The signature line relabelled: the operator who printed it.
    PrintIncomeList(w.DBGridEh1, title(w), report_framework::PeriodText(QStringLiteral("统计时间"), w.period()), [](printing::TfrmMZSF_PreviewSFRBB& f) {
      f.QRLabel10 = QStringLiteral("操作员:");
      f.lblFHY = Session().OperatorName;
    });
  };
  s.specialRoute = PrintRoute::G;
  return s;
}

TfrmReportWindow* NewIncomeReview(Database& db) {
  auto* w = new TfrmReportWindow(db, IncomeReviewSpec());
  w->setObjectName(QStringLiteral("frmMZSF_SRFH00_TJ0000"));
  return w;
}

// ---- 住院收入报表(消防公安) -------------------------------------------------

namespace {

// Keys reach neither category box: they are chosen with the mouse.
class NoKeys : public QObject {
 public:
  using QObject::QObject;
  // Returning true stops the event before the box sees it; everything else, mouse events included,
  // goes on as usual. ShortcutOverride is stopped as well, because Qt sends it ahead of the key
  // press.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease || event->type() == QEvent::ShortcutOverride)
      return true;
    return QObject::eventFilter(watched, event);
  }
};

// Lists the insurance categories of the chosen fee category. Captions and values are gathered in
// the same loop, so the two lists match by position, and the values are set once all entries are
// in. With no fee category the list stays empty.
void fillFeeCategoryKinds(TfrmReportWindow& w) {
  auto* fee = Control<TExpandComboBox>(w, "ExpComBRFB");
  auto* kind = Control<TExpandComboBox>(w, "ExpComBRLB");
  const QSignalBlocker quiet(kind);
  kind->clear();
  QStringList values;
  const QString chosenFee = fee->currentValue();
  if (!chosenFee.isEmpty()) {
    QSqlQuery q = w.db().select(QStringLiteral("select YBMC00, YBLB00 from IC_YBBRLB where FBBH00 = :fb order by PXH000, YBLB00"),
                                {{QStringLiteral(":fb"), chosenFee.toLongLong()}});
    while (q.next()) {
      kind->addItem(q.value(0).toString().trimmed());
      values << q.value(1).toString().trimmed();
    }
  }
  kind->setValues(values);
  // Adding to an empty combo box selects its first entry. Clearing the index leaves no category
  // chosen, which inputs sends as 全.
  kind->setCurrentIndex(-1);
}

}  // namespace

// One procedure and one select serve every choice, so there is no prepareRun; the choices reach
// the procedure as inputs only. The category box depends on the fee box and is refilled whenever
// that changes.
ReportSpec FeeCategoryIncomeSpec() {
  ReportSpec s;
  s.caption = QStringLiteral("住院收入报表(消防公安)");
  s.failureCaption = QStringLiteral("消防公安收入报表统计失败!");
  s.resultLabel = QStringLiteral("消防公安住院收入报表结果列表:");
  s.period = report_framework::PeriodDefault::P1;
  s.periodLabel = QStringLiteral("操作日期");
  s.hasSpecial = true;
  s.procedure = QStringLiteral("SP_ZY_VORDAXXFGA_TJ0000");
  s.addControls = [](TfrmReportWindow& w, QBoxLayout* box) {
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("统计类别"), w.GroupBox1));
    auto* kind = new QComboBox(w.GroupBox1);
    kind->setObjectName(QStringLiteral("edZFLBMC"));
    kind->addItems({QString(), QStringLiteral("现金"), QStringLiteral("预交金")});
    row->addWidget(kind);
    row->addWidget(new QLabel(QStringLiteral("日期方式"), w.GroupBox1));
    auto* dates = new QComboBox(w.GroupBox1);
    dates->setObjectName(QStringLiteral("cbbRQFS"));
    // inputs compares the caption 记账日期 to send "0"; anything else, including the first entry shown
    // by default, sends "1".
    dates->addItems({QStringLiteral("出院日期"), QStringLiteral("记账日期")});
    row->addWidget(dates);
    box->addLayout(row);
    auto* cats = new QHBoxLayout;
    cats->addWidget(new QLabel(QStringLiteral("病人费别"), w.GroupBox1));
    auto* fee = new TExpandComboBox(w.GroupBox1);
    fee->setObjectName(QStringLiteral("ExpComBRFB"));
    fee->setMinimumWidth(110);
    cats->addWidget(fee);
    cats->addWidget(new QLabel(QStringLiteral("病人类别"), w.GroupBox1));
    auto* category = new TExpandComboBox(w.GroupBox1);
    category->setObjectName(QStringLiteral("ExpComBRLB"));
    category->setMinimumWidth(110);
    cats->addWidget(category);
    box->addLayout(cats);
    for (QComboBox* c : {static_cast<QComboBox*>(fee), static_cast<QComboBox*>(category)})
      c->installEventFilter(new NoKeys(c));
    // Refilling the second box reads the database, so errors are caught inside the slot and the
    // transaction is ended on both paths.
    QObject::connect(fee, &QComboBox::currentIndexChanged, &w, [&w] {
      try {
        fillFeeCategoryKinds(w);
        w.db().rollback();
      } catch (const DbError& e) {
        w.db().rollback();
        ShowDbError(w.windowTitle(), QStringLiteral("读取病人类别失败!"), e.text());
      }
    });
    // Only the start date closes the result.
    QObject::connect(w.edFromDate, &QDateEdit::dateChanged, &w, [&w] { w.CloseResult(); });
  };
  s.fillControls = [](TfrmReportWindow& w) {
    // The time pickers keep the whole day: they only appear in the print texts.
    w.edFromTime->setTime(QTime(0, 0, 0));
    w.edToTime->setTime(QTime(23, 59, 59));
    auto* fee = Control<TExpandComboBox>(w, "ExpComBRFB");
    // Without the blocker, the first addItem would call fillFeeCategoryKinds before setValues has
    // given the entries their codes. It is therefore called once by hand at the end, when the fee
    // box is complete.
    const QSignalBlocker quiet(fee);
    fee->clear();
    QStringList values;
    // Only fee categories with at least one insurance category are offered, so the second box has
    // something to list for each.
    QSqlQuery q = w.db().select(QStringLiteral("select distinct FBMC00, FBBH00 from BM_BRFBB0 a"
                                               " where exists (select 1 from IC_YBBRLB where FBBH00 = a.FBBH00) order by FBBH00"));
    while (q.next()) {
      fee->addItem(q.value(0).toString().trimmed());
      values << q.value(1).toString().trimmed();
    }
    q.finish();
    fee->setValues(values);
    fee->setCurrentIndex(values.isEmpty() ? -1 : 0);
    fillFeeCategoryKinds(w);
  };
  s.inputs = [](const TfrmReportWindow& w) {
    const QString kind = Control<QComboBox>(w, "edZFLBMC")->currentText().trimmed();
    auto* category = Control<TExpandComboBox>(w, "ExpComBRLB");
    const QString fee = Control<TExpandComboBox>(w, "ExpComBRFB")->currentValue();
    // The visible text decides: an empty box counts as no category, whatever value the control
    // would report.
    const QString chosenCategory = category->currentText().trimmed().isEmpty() ? QString() : category->currentValue();
    return std::vector<ProcInput>{
        {QStringLiteral("AS_XXLB00"), QStringLiteral("0")},
        {QStringLiteral("AS_TJLB00"), kind == QStringLiteral("现金")    ? QStringLiteral("1")
                                      : kind == QStringLiteral("预交金") ? QStringLiteral("2")
                                                                        : QStringLiteral("0")},
        {QStringLiteral("AS_FYFSLB"), QStringLiteral("0")},
        {QStringLiteral("AS_YBLB00"), chosenCategory.isEmpty() ? QStringLiteral("全") : chosenCategory},
        {QStringLiteral("AS_RQTJFS"), Control<QComboBox>(w, "cbbRQFS")->currentText() == QStringLiteral("记账日期")
                                          ? QStringLiteral("0")
                                          : QStringLiteral("1")},
        {QStringLiteral("AS_BRFB00"), fee.isEmpty() ? QStringLiteral("14") : fee}};
  };
  // This report always reads two names and two amounts, ordered by XMBH01 alone.
  s.select = QStringLiteral("select XMMC01, XMJE01, XMMC02, XMJE02 from BM_MZSRTJ where ID0000 = :lvID0000 order by XMBH01");
  listCaptions(s, 30);
  s.print = [](TfrmReportWindow& w) {
    if (!w.printEnabled()) return;
    const QString kind = Control<QComboBox>(w, "edZFLBMC")->currentText().trimmed();
    // The payment kind is put in brackets between the hospital's name and the report's; the grid's
    // own title leaves it out.
    PrintIncomeList(w.DBGridEh1, Session().HospitalShortName + (kind.isEmpty() ? QString() : QLatin1Char('(') + kind + QLatin1Char(')')) + w.windowTitle(),
              report_framework::PeriodText(QStringLiteral("日期"), w.period()));
  };
  s.titleOf = [](const TfrmReportWindow& w) { return Session().HospitalShortName + w.windowTitle(); };
  s.gridSubtitle = [](const TfrmReportWindow& w) { return report_framework::PeriodText(QStringLiteral("统计时间"), w.period()); };
  s.specialRoute = PrintRoute::G;
  return s;
}

TfrmReportWindow* NewFeeCategoryIncomeReport(Database& db) {
  auto* w = new TfrmReportWindow(db, FeeCategoryIncomeSpec());
  w->setObjectName(QStringLiteral("Frmzysf_PLMXXFGASRBB"));
  return w;
}

}  // namespace his::income
