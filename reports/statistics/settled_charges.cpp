/*
 * Drives a report window over settled inpatient charges by packing its behaviour into the lambdas
 * of a StatisticsSpec. A run stores the chosen grouping and cashier in asked_ and askedCashier_,
 * passes them with the other choices to a stored procedure, and reads the resulting batch back
 * through one of two selects. The column captions and the patient count then follow asked_, so
 * they fit the rows even if the grouping box has changed since. The constructor gives the spec to
 * the base class first and connects its own signals afterwards, because the controls must exist by
 * then.
 */
#include "reports/statistics/settled_charges.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTimeEdit>
#include <set>

#include "core/messages/messages.h"
#include "core/session/session_state.h"
#include "core/widgets/grid_filter.h"
#include "core/widgets/input_controls.h"
#include "core/widgets/lookup_edit.h"
#include "reports/income/income_lines.h"
#include "report_framework/report_run_service.h"

namespace his::statistics {

namespace rf = report_framework;
using rf::Control;
using rf::TfrmReportWindow;
using Self = TfrmZYSF_BB_JSBRFY;

namespace {

// The numbered item columns run from SFXM01 to SFXM80. Numbers from 95 on have fixed meanings, so
// a larger count must stay below that.
constexpr int kItems = 80;

// The columns of both results from the total on: the first item, the
// antibiotics, the other items, the drug share and the three parts. The
// drug share is the drugs by their class over the total (a zero or empty
// total divides by 1), a fraction.
QString amountColumns() {
  // SFXM01 is placed here by hand so that SFXM95 can follow it directly, which is why the loop
  // below starts at 2.
  QString out = QStringLiteral("a.XMHJ00 as XMHJ00, a.SFXM01 as SFXM01, a.SFXM95 as SFXM95");
  // One arg call fills both places of %1, so each column comes back under its own name, which
  // adjustColumns later matches by its two digits.
  for (int n = 2; n <= kItems; ++n) out += QStringLiteral(", a.SFXM%1 as SFXM%1").arg(income::ColumnDigits(n));
  // The factor 1.0 keeps the division from dropping its fraction on whole-number columns. Drugs of
  // 30 in a total of 120 give 0.25, and a total of 0 gives the drug amount over 1 instead of a
  // division error.
  return out + QStringLiteral(
                   ", coalesce(a.YPHJ00, 0) * 1.0 / case when coalesce(a.XMHJ00, 1) = 0 then 1 else coalesce(a.XMHJ00, 1) end"
                   " as SFXM96, a.SFXM97 as SFXM97, a.SFXM98 as SFXM98, a.SFXM99 as SFXM99");
}

// The batch with its stays and patients, the total row (no stay) last.
const QString kFrom = QStringLiteral(
    " from BM_YYSFTJ a left join ZY_BRXXB0 b on b.ZYID00 = cast(coalesce(a.SFXM199, 0) as bigint)"
    " left join BM_BRXXB0 c on c.BRID00 = b.BRID00 where a.ID0000 = :lvID0000"
    " order by case when coalesce(a.SFXM199, 0) = 999999999 then 1 else 0 end, b.ZYH000, a.BMBH00");

// Puts a caption and its box at the end of a row. The object name set here is the key by which
// Control finds the box later, and the box comes back as a plain QComboBox, so a caller needing
// TExpandComboBox casts it.
QComboBox* labelled(QWidget* parent, QBoxLayout* row, const char* label, QComboBox* box, const char* name) {
  row->addWidget(new QLabel(QString::fromUtf8(label), parent));
  box->setObjectName(QLatin1String(name));
  row->addWidget(box);
  return box;
}

// Builds the three rows of conditions inside GroupBox1. Apart from the two fixed lists the boxes
// stay empty here, and fillControls reads their contents from the database.
void addControls(TfrmReportWindow& w, QBoxLayout* layout) {
  QWidget* g = w.GroupBox1;
  auto* first = new QHBoxLayout;
  labelled(g, first, "病人类别：", new TExpandComboBox(g), "EX_BRLB");
  labelled(g, first, "病区名称", new QComboBox(g), "edBQMC00")->setMaxVisibleItems(12);
  labelled(g, first, "科室名称", new TExpandComboBox(g), "edKSMC00")->setMaxVisibleItems(12);
  first->addStretch();
  layout->addLayout(first);
  auto* second = new QHBoxLayout;
  second->addWidget(new QLabel(QStringLiteral("操作员:"), g));
  // The cashier lookup goes over a view of staff with the badge number as code and the name as
  // name field. The run later sends the text of this edit, not a code taken from the choice.
  second->addWidget(NewLookup(g, w.db(), QStringLiteral("VW_ZY_SFY000"), "edCZY000",
                              {{"ZWXM00", "姓名", 100},
                               {"XKH000", "胸卡号", 50},
                               {"PYSM00", "拼音编码", 80},
                               {"WBSM00", "五笔编码", 80},
                               {"BMMC00", "所在部门", 120}},
                              QStringLiteral("XKH000"), QStringLiteral("ZWXM00")));
  labelled(g, second, "费别：", new TExpandComboBox(g), "EX_FB");
  auto* shape = static_cast<TExpandComboBox*>(labelled(g, second, "统计方式", new TExpandComboBox(g), "EX_TJFS00"));
  // Texts and values are matched by position, so both lists must keep the same order: the third
  // text, by ordering department, stands for "1". These values go to the procedure unchanged and
  // are compared as strings throughout.
  shape->addItems({QStringLiteral("按病人统计"), QStringLiteral("按病区统计"), QStringLiteral("按开单科室统计"), QStringLiteral("按执行科室统计")});
  shape->setValues({QStringLiteral("-1"), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")});
  second->addStretch();
  layout->addLayout(second);
  auto* third = new QHBoxLayout;
  // Both buttons share the parent g, so Qt makes them exclusive and checking one clears the other.
  // That is why accountingItems needs to read ckHSXM alone.
  for (const auto& [caption, name] : {std::pair{"按票据项目显示(&F)", "rbFPXM"}, std::pair{"按核算项目显示(&H)", "ckHSXM"}}) {
    auto* b = new QRadioButton(QString::fromUtf8(caption), g);
    b->setObjectName(QLatin1String(name));
    third->addWidget(b);
  }
  Control<QRadioButton>(w, "rbFPXM")->setChecked(true);
  auto* label = new QLabel(QStringLiteral("特定核算项目:"), g);
  label->setObjectName(QStringLiteral("Label6"));
  third->addWidget(label);
  auto* level = new TExpandComboBox(g);
  level->setObjectName(QStringLiteral("ExpandComboBox1"));
  level->addItems({QStringLiteral("一级核算项目"), QStringLiteral("二级核算项目")});
  level->setValues({QStringLiteral("1"), QStringLiteral("2")});
  // No level is selected until accounting items are chosen. accountingLevel reads this index of -1
  // as the first level.
  level->setCurrentIndex(-1);
  third->addWidget(level);
  // The level matters for accounting items only, so label and box stay hidden until the toggled
  // handler in the constructor shows them.
  label->hide();
  level->hide();
  third->addStretch();
  layout->addLayout(third);
}

// Reads the lists of patient kinds, fee kinds and wards, each headed by an entry for all, and
// lastly the departments that depend on the ward.
void fillControls(TfrmReportWindow& w) {
  Database& db = w.db();
  const QString all = QStringLiteral("-1");
  FillListWithAll(db, Control<TExpandComboBox>(w, "EX_BRLB"), QStringLiteral("所有病人"), all, QStringLiteral("select YBMC00, YBLB00 from IC_YBBRLB"));
  FillListWithAll(db, Control<TExpandComboBox>(w, "EX_FB"), QStringLiteral("所有费别"), all, QStringLiteral("select FBMC00, FBBH00 from BM_BRFBB0"));
  Control<TExpandComboBox>(w, "EX_TJFS00")->setCurrentIndex(0);
  // This box is a plain QComboBox, so FillListWithAll keeps no ward codes for it. The ward is
  // therefore handled by its name, both in the department list and in the procedure's input.
  FillWardList(db, Control<QComboBox>(w, "edBQMC00"), QStringLiteral("所有病区"));
  // FillListWithAll blocks the signals of the box it fills, so the ward's change signal does not
  // fire and the departments have to be read by this direct call.
  static_cast<Self&>(w).edBQMC00Change();
}

}  // namespace

// Describes the report for the base classes. It runs while the base class is being initialised,
// before asked_ and the other members of self are constructed, so self is only captured here and
// its members are read inside the lambdas, when those are called.
StatisticsSpec settledSpec(Self* self) {
  StatisticsSpec s = StatisticsOf(QStringLiteral("病人结算费用报表"));
  s.report.failureCaption = QStringLiteral("出院病人费用统计失败!");
  s.period = PeriodDefault::D2;
  s.change = ConditionChange::K1;
  s.list = ListPrint::L1;
  s.special = SpecialPrint::S1;
  s.close = CloseVariant::C3;
  // Makes the base window keep the run's select and binds, so that a click on a column title can
  // read the same batch again in another order.
  s.titleSort = true;
  s.report.periodLabel = QStringLiteral("结算日期");
  s.report.printCaption = QStringLiteral("打印(&P)");
  s.report.addControls = addControls;
  s.report.fillControls = fillControls;
  s.report.run = rf::RunKind::R1;
  s.report.procedure = QStringLiteral("SP_ZY_JSBRFY");
  // The first table holds the rows of a run and the second the item behind each numbered column.
  // Both are read by the batch number in ID0000.
  s.report.scratchTables = {QStringLiteral("BM_YYSFTJ"), QStringLiteral("BM_GHKSTJ_KSDY00")};
  s.report.captions.named = {{QStringLiteral("ZYH000"), QStringLiteral("住院号"), 10},
                             {QStringLiteral("XM0000"), QStringLiteral("姓名"), 8},
                             {QStringLiteral("RYRQ00"), QStringLiteral("入院日期"), 8},
                             {QStringLiteral("CYRQ00"), QStringLiteral("出院日期"), 8},
                             {QStringLiteral("BRGFZH"), QStringLiteral("公费证号"), 8},
                             {QStringLiteral("ZYTS00"), QStringLiteral("住院天数"), 8},
                             {QStringLiteral("RYCWH0"), QStringLiteral("床号"), 0},
                             {QStringLiteral("XMHJ00"), QStringLiteral("合计"), 0},
                             {QStringLiteral("SFXM95"), QStringLiteral("抗菌药品费用"), 8},
                             {QStringLiteral("SFXM96"), QStringLiteral("药品比例"), 0},
                             {QStringLiteral("SFXM97"), QStringLiteral("自付金额"), 0},
                             {QStringLiteral("SFXM98"), QStringLiteral("记帐金额"), 0},
                             {QStringLiteral("SFXM99"), QStringLiteral("公费金额"), 0},
                             {QStringLiteral("BMMC00"), QStringLiteral("病区名称"), 13}};
  s.report.captions.hidden = {QStringLiteral("BMBH00")};
  s.report.captions.floatFormat = QStringLiteral("#,##0.00");
  // The days of stay are a count, for which the two decimals of floatFormat make no sense.
  s.report.captions.unformatted = {QStringLiteral("ZYTS00")};
  rf::TypeItemColumnsAsMoney(s.report.captions, 99);
  s.report.captions.types.insert(QStringLiteral("XMHJ00"), GridValueType::Money);
  // The drug share is a fraction such as 0.25 and not an amount, so its type is set after the call
  // that types the item columns.
  s.report.captions.types.insert(QStringLiteral("SFXM96"), GridValueType::Real);
  // The days of a stay not yet registered out run to today.
  s.report.selectBinds = [self](const TfrmReportWindow&) {
    // Only the select per patient contains :lvToday, so the grouped select gets no extra bind. The
    // base window calls this again after a run to collect the binds for a title sort.
    if (self->asked_ != QLatin1String("-1")) return Binds();
    return Binds{{QStringLiteral(":lvToday"), QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))}};
  };
  // Stores the conditions at the start of a run. The inputs, the columns and the closing steps
  // read asked_, so it has to be set before they are called.
  s.report.prepareRun = [self](const TfrmReportWindow&, rf::ReportSpec& spec) {
    self->asked_ = self->grouping();
    self->askedCashier_ = Control<TInputEditBDE>(*self, "edCZY000")->text().trimmed();
    // The two selects differ in their columns: one has the days of stay, the other the department
    // name. The choice is therefore made anew for each run.
    spec.select = self->asked_ == QLatin1String("-1") ? Self::ByPatientSelect() : Self::ByGroupSelect();
  };
  s.report.beforeRun = [](TfrmReportWindow& w) {
    // A filter set on the previous result must not hide rows of the new one, whose columns may
    // also differ. Returning true lets the run go on.
    w.DbGridEhFilter1->ClearFilter();
    return true;
  };
  s.report.inputs = [self](const TfrmReportWindow&) {
    // The ward is sent by name, and a blank box counts as the entry for all wards.
    const QString ward = Control<QComboBox>(*self, "edBQMC00")->currentText().trimmed();
    // The accounting level is sent for invoice items too, where AS_XXLB00 is "0". Grouping and
    // cashier come from the values stored by prepareRun, the rest from the controls as they stand
    // now.
    return std::vector<rf::ProcInput>{
        {QStringLiteral("AS_KSMC00"), ward.isEmpty() ? QStringLiteral("所有病区") : ward},
        {QStringLiteral("AS_XXLB00"), self->accountingItems() ? QStringLiteral("1") : QStringLiteral("0")},
        {QStringLiteral("AS_BRLB00"), Control<TExpandComboBox>(*self, "EX_BRLB")->currentValue()},
        {QStringLiteral("AS_FBBH00"), Control<TExpandComboBox>(*self, "EX_FB")->currentValue()},
        {QStringLiteral("AS_HSXMLB"), self->accountingLevel()},
        {QStringLiteral("as_KSBH00"), Control<TExpandComboBox>(*self, "edKSMC00")->currentValue()},
        {QStringLiteral("as_TJFS00"), self->asked_},
        {QStringLiteral("as_CZYXM0"), self->askedCashier_}};
  };
  // The item columns under their items' names, hidden without one; the
  // fixed columns' captions win; the unit by the grouping, the public-funding
  // number only per patient.
  s.report.adjustColumns = [self](const TfrmReportWindow&, Database& db, qint64 batch, std::vector<GridColumnSpec>& columns) {
    // Stored before the loop below, because GetItemCaption looks up the item names of this batch.
    self->runBatch_ = batch;
    // Exactly two digits are accepted, so SFXM07 matches while a longer name such as SFXM199 does
    // not.
    static const QRegularExpression item(QStringLiteral("^SFXM(\\d{2})$"), QRegularExpression::CaseInsensitiveOption);
    const bool accounting = self->accountingItems();
    // The invoice names are read once for the whole grid, which saves a query per column.
    const QHash<QString, QString> invoiceItems = accounting ? QHash<QString, QString>() : InvoiceItemsInUse(db);
    std::set<QString> mapped;
    // Collects the column numbers the batch has mapped, so that GetItemCaption and its query are
    // run for those only. With "07" in the set SFXM07 is looked up, and an SFXM08 without an entry
    // is hidden at once.
    if (accounting) {
      QSqlQuery q = db.select(QStringLiteral("select BH0000 from BM_GHKSTJ_KSDY00 where ID0000 = :id"), {{QStringLiteral(":id"), batch}});
      while (q.next()) mapped.insert(q.value(0).toString().trimmed());
    }
    const bool byPatient = self->asked_ == QLatin1String("-1");
    for (GridColumnSpec& c : columns) {
      // Only the grouped select returns BMMC00, so the grouping here is not by patient and the
      // last branch stands for "2", the executing department.
      if (c.field.compare(QStringLiteral("BMMC00"), Qt::CaseInsensitive) == 0) {
        c.caption = self->asked_ == QLatin1String("0")   ? QStringLiteral("病区名称")
                    : self->asked_ == QLatin1String("1") ? QStringLiteral("开单科室")
                                                         : QStringLiteral("执行科室");
      } else if (c.field.compare(QStringLiteral("BRGFZH"), Qt::CaseInsensitive) == 0) {
        c.visible = byPatient;
      }
      const auto m = item.match(c.field);
      // Columns from SFXM95 on hold the antibiotics, the drug share and the parts paid. They keep
      // their fixed captions and are never hidden for lack of an item.
      if (!m.hasMatch() || m.captured(1).toInt() >= 95) continue;
      c.caption = accounting ? (mapped.count(m.captured(1)) ? self->GetItemCaption(c.field) : QString())
                             : invoiceItems.value(m.captured(1));
      c.visible = !c.caption.isEmpty();
    }
  };
  s.report.afterRun = [self](TfrmReportWindow& w) {
    // The cashier moves over only now, so until this point a printed title still names the cashier
    // of the earlier result.
    self->runCashier_ = self->askedCashier_;
    // From here on the keepShow handler enables the column chooser again whenever the period
    // changes.
    self->ran_ = true;
    w.btnShow->setEnabled(true);
    const bool byPatient = self->asked_ == QLatin1String("-1");
    Control<QStatusBar>(w, "StatusBar1")->setVisible(byPatient);
    // The total row is no patient, so 26 rows mean 25 people, and max keeps an empty result from
    // showing -1. For grouped results the text is cleared, which also empties the printed label.
    Control<QLabel>(w, "StatusPanel0")
        ->setText(byPatient ? QStringLiteral("合计人数:%1人").arg(std::max(0, w.Result->rowCount() - 1)) : QString());
  };
  s.report.addBelow = [](TfrmReportWindow& w, QBoxLayout* box) { rf::AddTotalsPanel(w, box); };
  // Starts with the hospital's name and ends with the patient kind selected at the time of
  // printing. The list print adds the cashier of the last run to it.
  const auto title = [self](const TfrmStatisticsWindow& w) {
    return Session().HospitalShortName.trimmed() + w.spec().caption + Control<TExpandComboBox>(*self, "EX_BRLB")->currentText();
  };
  s.listTitle = [self, title](const TfrmStatisticsWindow& w) { return title(w) + self->runCashier_; };
  s.specialTitle = title;
  // The title already contains the hospital's name, and without this flag SpecialTitle would put
  // it in front a second time.
  s.specialTitleWhole = true;
  s.periodLine = [](const TfrmStatisticsWindow& w) { return rf::PeriodText(QStringLiteral("结算时间"), w.period()); };
  s.listLabels = [](const TfrmStatisticsWindow& w, printing::TfrmMZSF_PreviewSFRBB& f) {
    // ListPrintClick empties this label before calling here, so a grouped report prints it blank
    // and one per patient prints the head count.
    f.qrlbHJJE00_L = Control<QLabel>(w, "StatusPanel0")->text().trimmed();
    f.QRLabel8 = QStringLiteral("单位: 元");
  };
  return s;
}

// The base class builds the window from the spec, so the controls can be looked up by name in the
// body below.
TfrmZYSF_BB_JSBRFY::TfrmZYSF_BB_JSBRFY(Database& db, QWidget* parent) : TfrmStatisticsWindow(db, settledSpec(this), parent) {
  setObjectName(QStringLiteral("frmZYSF_BB_JSBRFY"));
  setWindowTitle(QStringLiteral("病人结算费用报表"));
  BtnQuery->setText(QStringLiteral("统计(&U)"));
  resize(763, 452);
  // There is nothing to choose columns from before the first run. afterRun enables the button.
  btnShow->setEnabled(false);
  ApplyFrameLookupDefaults(this);
  auto* level = Control<TExpandComboBox>(*this, "ExpandComboBox1");
  // Each switch to accounting items starts again at the first level. Switching back hides the box
  // but leaves its index as it was.
  connect(Control<QRadioButton>(*this, "ckHSXM"), &QRadioButton::toggled, this, [this, level](bool on) {
    level->setVisible(on);
    Control<QLabel>(*this, "Label6")->setVisible(on);
    if (on) level->setCurrentIndex(0);
  });
  connect(Control<QComboBox>(*this, "edBQMC00"), &QComboBox::currentTextChanged, this, [this] { edBQMC00Change(); });
  // The frame re-reads in the order of every marked column first; then only
  // the first of them keeps its marker.
  connect(DBGridEh1, &TDBGridEh::sortMarkingChanged, this, [this] {
    // The base constructor connected TitleSort to this signal earlier, and Qt calls slots in the
    // order of connection. The rows are thus read again by all marked columns before the extra
    // markers go.
    const auto marked = Result->sortMarkers();
    for (int i = 1; i < marked.size(); ++i) Result->setSortMarker(marked[i].first, SortMarker::None);
  });
  // A changed period stops the prints, never the column chooser once a run has shown.
  const auto keepShow = [this] { btnShow->setEnabled(ran_); };
  for (QDateEdit* d : {edFromDate, edToDate}) connect(d, &QDateEdit::dateChanged, this, keepShow);
  for (QTimeEdit* t : {edFromTime, edToTime})
    if (t) connect(t, &QTimeEdit::timeChanged, this, keepShow);
}

TfrmZYSF_BB_JSBRFY::~TfrmZYSF_BB_JSBRFY() = default;

// Fills the department list with the departments of the ward shown. It serves both the first
// filling and each later change of the ward's text.
void TfrmZYSF_BB_JSBRFY::edBQMC00Change() {
  const QString ward = Control<QComboBox>(*this, "edBQMC00")->currentText().trimmed();
  // Without a ward's name the department list stays as it is.
  if (ward.isEmpty()) return;
  // The clinical departments: the hospital files them under kinds '0', '1' and '5'.
  QString sql = QStringLiteral("select BMMC00, BMBH00 from VW_ZY_KSMC00 a where BMXZ00 in ('0', '1', '5')");
  Binds binds;
  // A named ward narrows the list through the ward and department pairs in BM_BQKS00. The exists
  // test only filters, so a department paired more than once is still listed once.
  if (ward != QStringLiteral("所有病区")) {
    sql += QStringLiteral(" and exists (select 1 from BM_BQKS00 b, BM_BMBM00 c where b.BQH000 = c.BMBH00 and b.KSH000 = a.BMBH00"
                          " and trim(c.BMMC00) = :ward)");
    binds.emplace_back(QStringLiteral(":ward"), ward);
  }
  try {
    FillListWithAll(db(), Control<TExpandComboBox>(*this, "edKSMC00"), QStringLiteral("所有科室"), QStringLiteral("-1"),
                    sql + QStringLiteral(" order by BH0000"), binds);
    // The select changed nothing, so the rollback merely ends the transaction it was read in.
    db().rollback();
  } catch (const DbError& e) {
    db().rollback();
    ShowDbError(windowTitle(), QStringLiteral("读取科室失败!"), e.text());
  }
}

bool TfrmZYSF_BB_JSBRFY::accountingItems() const { return Control<QRadioButton>(*this, "ckHSXM")->isChecked(); }

QString TfrmZYSF_BB_JSBRFY::accountingLevel() const {
  auto* level = Control<TExpandComboBox>(*this, "ExpandComboBox1");
  // Both no selection (-1) and the first entry (0) mean the first level.
  return level->currentIndex() <= 0 ? QStringLiteral("1") : level->currentValue();
}

QString TfrmZYSF_BB_JSBRFY::grouping() const {
  const QString v = Control<TExpandComboBox>(*this, "EX_TJFS00")->currentValue();
  // A box without a value counts as grouping by patient, the same default as asked_ has.
  return v.isEmpty() ? QStringLiteral("-1") : v;
}

// One row per patient with the days of stay up to :lvToday when no discharge is registered. The
// total row is marked by 999999999 in SFXM199 and takes its caption in the column of the hospital
// number.
QString TfrmZYSF_BB_JSBRFY::ByPatientSelect() {
  return QStringLiteral("select a.BMBH00 as BMBH00,"
                        " case when coalesce(a.SFXM199, 0) = 999999999 then '合计' else b.ZYH000 end as ZYH000,"
                        " b.XM0000 as XM0000, b.RYCWH0 as RYCWH0, b.RYRQ00 as RYRQ00, b.CYRQ00 as CYRQ00, c.BRGFZH as BRGFZH, ") +
         income::StayDaysSql(QStringLiteral("b.RYRQ00"), QStringLiteral("b.CYDJRQ"), QStringLiteral(":lvToday")) +
         QStringLiteral(" as ZYTS00, ") + amountColumns() + kFrom;
}

// Leads with the department name in place of the code and has no days of stay, so it must be run
// without the :lvToday bind.
QString TfrmZYSF_BB_JSBRFY::ByGroupSelect() {
  return QStringLiteral("select a.BMMC00 as BMMC00, b.ZYH000 as ZYH000, b.XM0000 as XM0000, b.RYCWH0 as RYCWH0,"
                        " b.RYRQ00 as RYRQ00, b.CYRQ00 as CYRQ00, c.BRGFZH as BRGFZH, ") +
         amountColumns() + kFrom;
}

QString TfrmZYSF_BB_JSBRFY::GetItemCaption(const QString& field) const {
  // Takes the two digits after "SFXM", so SFXM07 gives "07".
  const QString nn = field.mid(4, 2);
  if (!accountingItems()) return nn == QLatin1String("96") ? QStringLiteral("药品比例") : InvoiceItemCaption(db(), field);
  // runBatch_ is 0 until a run has set its columns, and the window's current batch serves instead.
  return AccountingItemCaption(db(), field, accountingLevel() == QLatin1String("2"), runBatch_ ? runBatch_ : batch());
}

}  // namespace his::statistics
