/*
 * Reports the charges of patients discharged in a period, by ward or department, with one column
 * per charge item. The window is mostly a specification: dischargedSpec fills it with callbacks
 * that build the controls, choose the procedure and its inputs, caption the columns and count the
 * patients, and the base window is constructed from it. Controls are found by object name, so a
 * name is shared between the code that creates a control and the code that reads it. The chosen
 * kind of item decides the procedure, its inputs and the source of the column captions, so these
 * have to change together.
 */
#include "reports/statistics/discharged_charges.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSqlQuery>

#include "core/session/session_state.h"
#include "core/widgets/grid_filter.h"
#include "core/widgets/input_controls.h"
#include "report_framework/report_run_service.h"

namespace his::statistics {

namespace rf = report_framework;
using rf::Control;
using rf::TfrmReportWindow;
using Self = TfrmZYSF_CYBRFY_BB;

namespace {

// The name is the key by which Control<QRadioButton> finds the button later. The parent matters
// too: Qt makes radio buttons with the same parent exclusive.
QRadioButton* radio(QWidget* parent, QBoxLayout* row, const char* caption, const char* name) {
  auto* b = new QRadioButton(QString::fromUtf8(caption), parent);
  b->setObjectName(QLatin1String(name));
  row->addWidget(b);
  return b;
}

// The unit, item and order choices each get a container widget of their own. With one common
// parent, choosing a sort order would clear the chosen ward or item kind.
void addControls(TfrmReportWindow& w, QBoxLayout* layout) {
  QWidget* g = w.GroupBox1;
  auto* first = new QHBoxLayout;
  first->addWidget(new QLabel(QStringLiteral("病人类别："), g));
  auto* category = new TExpandComboBox(g);
  category->setObjectName(QStringLiteral("EX_BRLB"));
  first->addWidget(category);
  auto* unitBox = new QWidget(g);
  auto* units = new QHBoxLayout(unitBox);
  units->setContentsMargins(0, 0, 0, 0);
  radio(unitBox, units, "病区名称", "RB_BQ");
  auto* wards = new QComboBox(unitBox);
  wards->setObjectName(QStringLiteral("edBQMC00"));
  // The ward box accepts typed text, and unitText() passes on whatever it shows; the department
  // box offers its list only.
  wards->setEditable(true);
  wards->setMaxVisibleItems(12);
  units->addWidget(wards);
  radio(unitBox, units, "科室名称", "RB_KS");
  auto* departments = new QComboBox(unitBox);
  departments->setObjectName(QStringLiteral("CB_KSMC"));
  departments->setMaxVisibleItems(12);
  units->addWidget(departments);
  first->addWidget(unitBox);
  first->addStretch();
  layout->addLayout(first);
  auto* second = new QHBoxLayout;
  auto* itemBox = new QWidget(g);
  auto* kinds = new QHBoxLayout(itemBox);
  kinds->setContentsMargins(0, 0, 0, 0);
  radio(itemBox, kinds, "按票据项目显示(&F)", "rbFPXM");
  radio(itemBox, kinds, "按病案项目显示(&B)", "ckBAXM")->setChecked(true);
  radio(itemBox, kinds, "按核算项目显示(&H)", "ckHSXM");
  auto* label = new QLabel(QStringLiteral("核算项目"), itemBox);
  label->setObjectName(QStringLiteral("Label6"));
  kinds->addWidget(label);
  auto* level = new TExpandComboBox(itemBox);
  level->setObjectName(QStringLiteral("ExpandComboBox1"));
  level->addItems({QStringLiteral("一级核算项目"), QStringLiteral("二级核算项目")});
  // The values run parallel to the items above: the first level sends "1", the second "2". Both
  // lists must keep the same order.
  level->setValues({QStringLiteral("1"), QStringLiteral("2")});
  level->setCurrentIndex(-1);
  kinds->addWidget(level);
  // The level matters only for accounting items, so it stays hidden until ckHSXM is switched on;
  // the constructor connects that.
  label->hide();
  level->hide();
  second->addWidget(itemBox);
  auto* orderBox = new QWidget(g);
  auto* order = new QHBoxLayout(orderBox);
  order->setContentsMargins(0, 0, 0, 0);
  radio(orderBox, order, "按住院号排序", "RbZyh")->setChecked(true);
  radio(orderBox, order, "按出院时间排序", "RbCysj");
  second->addWidget(orderBox);
  second->addStretch();
  layout->addLayout(second);
}

void fillControls(TfrmReportWindow& w) {
  auto* wards = Control<QComboBox>(w, "edBQMC00");
  auto* departments = Control<QComboBox>(w, "CB_KSMC");
  FillListWithAll(w.db(), Control<TExpandComboBox>(w, "EX_BRLB"), QStringLiteral("所有病人"), QStringLiteral("-1"),
                  QStringLiteral("select YBMC00, YBLB00 from IC_YBBRLB"));
  // Puts a blank row before the names read from BMMC00. Blank means all units, which unitText()
  // turns into words for the procedure.
  const auto fill = [&](QComboBox* box, const QString& sql) {
    box->clear();
    box->addItem(QString());
    QSqlQuery r = w.db().select(sql);
    while (r.next()) box->addItem(r.value(QStringLiteral("BMMC00")).toString().trimmed());
    box->setCurrentIndex(0);
  };
  // Units with BMXZ00 '9' fill the ward list, those with '0', '1' or '5' the department list. A
  // ward whose CZBZ00 is null is left out as well, since in SQL null <> '2' is not true.
  fill(wards, QStringLiteral("select * from VW_ZY_BQMC00 where BMXZ00 = '9' and CZBZ00 <> '2' order by BH0000"));
  fill(departments, QStringLiteral("select * from BM_BMBM00 where BMXZ00 in ('0', '1', '5') order by BH0000"));
  Control<QRadioButton>(w, "RbZyh")->setChecked(true);
  // The cast holds because this callback is installed only by dischargedSpec, whose one user here
  // is the Self constructor. Called after both lists are filled, it leaves wards chosen and the
  // department box disabled.
  static_cast<Self&>(w).ChooseWards(true);
}

}  // namespace

// Works on the row as shown, so it is mapped to its source row before the fields are read. A row
// matching neither test keeps the default colour.
rf::RowColours DischargedRowColours(const GridModel& m, int row) {
  rf::RowColours c;
  const GridRowSet& rows = m.rows();
  const int source = m.sourceRow(row);
  // SFXNH0 is tested first, so a row with SFXNH0 "1" and FBBH00 "3" is green, not blue.
  if (rows.text(source, rows.fieldIndex(QStringLiteral("SFXNH0"))).trimmed() == QLatin1String("1")) c.text = QColor(0, 128, 0);
  else if (rows.text(source, rows.fieldIndex(QStringLiteral("FBBH00"))).trimmed() == QLatin1String("3")) c.text = kRowBlue;
  return c;
}

// Called from the constructor's initializer list, when the base part of self does not exist yet.
// Here the pointer may only be stored in the callbacks; calling a method through it in this
// function would be undefined behaviour.
StatisticsSpec dischargedSpec(Self* self) {
  StatisticsSpec s = StatisticsOf(QStringLiteral("出院病人费用报表"));
  s.report.failureCaption = QStringLiteral("出院病人费用统计失败!");
  s.period = PeriodDefault::D2;
  s.change = ConditionChange::K1;
  s.list = ListPrint::L2;
  s.special = SpecialPrint::S1;
  s.close = CloseVariant::C3;
  s.report.periodLabel = QStringLiteral("出院日期");
  s.report.hasShow = false;
  s.report.hasSpecial = true;
  s.report.printCaption = QStringLiteral("打印列表");
  s.report.specialCaption = QStringLiteral("特殊打印");
  s.report.addControls = addControls;
  s.report.fillControls = fillControls;
  s.report.run = rf::RunKind::R1;
  s.report.scratchTables = {QStringLiteral("BM_YYSFTJ"), QStringLiteral("BM_GHKSTJ_KSDY00")};
  s.report.captions.named = {{QStringLiteral("ZYH000"), QStringLiteral("住院号"), 10},
                             {QStringLiteral("XM0000"), QStringLiteral("姓名"), 8},
                             {QStringLiteral("FBMC00"), QStringLiteral("费别"), 8},
                             {QStringLiteral("BRGFZH"), QStringLiteral("公费证号"), 8},
                             {QStringLiteral("CYDJYS"), QStringLiteral("出院登记医生"), 13},
                             {QStringLiteral("JZY000"), QStringLiteral("结账员"), 13},
                             {QStringLiteral("CYRQ00"), QStringLiteral("出院日期"), 8},
                             {QStringLiteral("ZYTS00"), QStringLiteral("住院天数"), 6},
                             {QStringLiteral("RYCWH0"), QStringLiteral("床号"), 0},
                             {QStringLiteral("XMHJ00"), QStringLiteral("合计"), 0},
                             {QStringLiteral("SFXM96"), QStringLiteral("药品比例%"), 0},
                             {QStringLiteral("SFXM97"), QStringLiteral("自付金额"), 0},
                             {QStringLiteral("SFXM98"), QStringLiteral("记帐金额"), 0},
                             {QStringLiteral("SFXM99"), QStringLiteral("减免金额"), 0},
                             {QStringLiteral("BMMC00"), QStringLiteral("病区名称"), 10}};
  // Hidden but still needed in the select: the row colours read FBBH00 and SFXNH0, and ZYID00
  // tells the total row from the patients.
  s.report.captions.hidden = {QStringLiteral("ZYID00"), QStringLiteral("FBBH00"), QStringLiteral("SFXNH0")};
  s.report.captions.floatFormat = QStringLiteral("#,##0.00");
  // The length of stay is a number of days, so it is kept out of the two-decimal format.
  s.report.captions.unformatted = {QStringLiteral("ZYTS00")};
  rf::TypeItemColumnsAsMoney(s.report.captions, 99);
  s.report.captions.types.insert(QStringLiteral("XMHJ00"), GridValueType::Money);
  // SFXM96 is a percentage worked out in Select(), not an amount, so its type is set after the
  // item columns have been typed as money.
  s.report.captions.types.insert(QStringLiteral("SFXM96"), GridValueType::Real);
  // The procedure and the select are chosen from the radio buttons as they stand for this run:
  // medical record items have a procedure of their own, while invoice and accounting items share
  // the other.
  s.report.prepareRun = [self](const TfrmReportWindow&, rf::ReportSpec& spec) {
    spec.procedure = self->items() == Self::Items::MedicalRecord ? QStringLiteral("SP_ZY_CYBRFY_BABB00") : QStringLiteral("SP_ZY_CYBRFY");
    spec.select = self->Select();
  };
  s.report.beforeRun = [](TfrmReportWindow& w) {
    // Clears the grid's filter, so that one set on the last result does not hide rows of the new
    // one.
    w.DbGridEhFilter1->ClearFilter();
    return true;
  };
  s.report.inputs = [self](const TfrmReportWindow&) {
    std::vector<rf::ProcInput> in{{QStringLiteral("AS_KSMC00"), self->unitText()},
                                  {QStringLiteral("AS_DWLB00"), self->byWard() ? QStringLiteral("0") : QStringLiteral("1")},
                                  {QStringLiteral("AS_BRLB00"), Control<TExpandComboBox>(*self, "EX_BRLB")->currentValue()}};
    // Only the shared procedure takes these two inputs, so the condition must match the choice in
    // prepareRun. Second-level accounting items send "1" and "2"; invoice items send "0" for the
    // kind, with the level still included.
    if (self->items() != Self::Items::MedicalRecord) {
      in.push_back({QStringLiteral("AS_XXLB00"), self->items() == Self::Items::Accounting ? QStringLiteral("1") : QStringLiteral("0")});
      in.push_back({QStringLiteral("AS_HSXMLB"), self->accountingLevel()});
    }
    return in;
  };
  // The item columns under their items' names, hidden without one; the
  // fixed columns' captions win.
  s.report.adjustColumns = [self](const TfrmReportWindow&, Database&, qint64 batch, std::vector<GridColumnSpec>& columns) {
    // Must come before the captions are fetched: GetItemCaption looks up accounting items by this
    // batch.
    self->runBatch_ = batch;
    static const QRegularExpression item(QStringLiteral("^SFXM(\\d{2})$"), QRegularExpression::CaseInsensitiveOption);
    for (GridColumnSpec& c : columns) {
      const auto m = item.match(c.field);
      // SFXM07 goes on to the lookup, while SFXM97 is skipped and keeps its fixed caption, as do
      // fields such as XMHJ00 that do not match the pattern.
      if (!m.hasMatch() || m.captured(1).toInt() >= 96) continue;
      c.caption = self->GetItemCaption(c.field);
      c.visible = !c.caption.isEmpty();
    }
  };
  s.report.afterRun = [self](TfrmReportWindow& w) {
    // The last row is the total and not a patient: 26 rows mean 25 patients. An empty result has
    // no total row either, and max() then gives 0 instead of -1.
    self->patients_ = std::max(0, w.Result->rowCount() - 1);
    Control<QLabel>(w, "StatusPanel0")->setText(QStringLiteral("合计人数:%1人").arg(self->patients_));
  };
  s.report.addBelow = [](TfrmReportWindow& w, QBoxLayout* box) { rf::AddTotalsPanel(w, box); };
  // Reads the patient category when the title is made, not when the run was. They agree because
  // choosing another category closes the result.
  const auto title = [self](const TfrmStatisticsWindow& w) {
    return Session().HospitalShortName.trimmed() + w.spec().caption + Control<TExpandComboBox>(*self, "EX_BRLB")->currentText();
  };
  s.listTitle = title;
  s.specialTitle = title;
  s.specialTitleWhole = true;
  s.periodLine = [](const TfrmStatisticsWindow& w) { return rf::PeriodText(QStringLiteral("出院时间"), w.period()); };
  s.listLabels = [](const TfrmStatisticsWindow& w, printing::TfrmMZSF_PreviewSFRBB& f) {
    // Prints the patient count exactly as afterRun left it in the panel, so screen and paper show
    // the same figure.
    f.qrlbHJJE00_L = Control<QLabel>(w, "StatusPanel0")->text().trimmed();
    f.QRLabel8 = QStringLiteral("单位: 元");
  };
  return s;
}

// The body looks up controls by name, so it relies on the base constructor having built them from
// the specification.
TfrmZYSF_CYBRFY_BB::TfrmZYSF_CYBRFY_BB(Database& db, QWidget* parent) : TfrmStatisticsWindow(db, dischargedSpec(this), parent) {
  setObjectName(QStringLiteral("frmZYSF_CYBRFY_BB"));
  setWindowTitle(QStringLiteral("出院病人费用报表"));
  BtnQuery->setText(QStringLiteral("统计(&U)"));
  setWindowState(windowState() | Qt::WindowMaximized);
  rf::ColourRows(*this, DischargedRowColours);
  // clicked comes from the user alone, not from setChecked(), so the setChecked() inside
  // ChooseWards does not call it again.
  connect(Control<QRadioButton>(*this, "RB_BQ"), &QRadioButton::clicked, this, [this] { ChooseWards(true); });
  connect(Control<QRadioButton>(*this, "RB_KS"), &QRadioButton::clicked, this, [this] { ChooseWards(false); });
  auto* level = Control<TExpandComboBox>(*this, "ExpandComboBox1");
  // toggled, unlike clicked, also fires when another button takes the choice away, and that is
  // what hides the level again. Each switch to accounting items starts at the first level.
  connect(Control<QRadioButton>(*this, "ckHSXM"), &QRadioButton::toggled, this, [this, level](bool on) {
    level->setVisible(on);
    Control<QLabel>(*this, "Label6")->setVisible(on);
    if (on) level->setCurrentIndex(0);
  });
  // Another category or order closes the result until the next run.
  connect(Control<TExpandComboBox>(*this, "EX_BRLB"), &QComboBox::currentIndexChanged, this, [this] { CloseResult(); });
  // The order is part of the SQL, so it takes a new run to apply it. As clicked ignores
  // setChecked(), the default set in fillControls closes nothing.
  for (const char* name : {"RbZyh", "RbCysj"})
    connect(Control<QRadioButton>(*this, name), &QRadioButton::clicked, this, [this] { CloseResult(); });
}

TfrmZYSF_CYBRFY_BB::~TfrmZYSF_CYBRFY_BB() = default;

// Keeps the two boxes exclusive: the one not chosen goes back to its blank row and is disabled, so
// no stale unit remains in it. It checks the radio button too, so code can call it as well as a
// click.
void TfrmZYSF_CYBRFY_BB::ChooseWards(bool wards) {
  Control<QRadioButton>(*this, wards ? "RB_BQ" : "RB_KS")->setChecked(true);
  auto* w = Control<QComboBox>(*this, "edBQMC00");
  auto* d = Control<QComboBox>(*this, "CB_KSMC");
  (wards ? d : w)->setCurrentIndex(0);
  if (wards) d->setEditText(QString());
  else w->setEditText(QString());
  w->setEnabled(wards);
  d->setEnabled(!wards);
}

Self::Items TfrmZYSF_CYBRFY_BB::items() const {
  if (Control<QRadioButton>(*this, "rbFPXM")->isChecked()) return Items::Invoice;
  if (Control<QRadioButton>(*this, "ckHSXM")->isChecked()) return Items::Accounting;
  // Medical record items are the fallback, which matches the button checked at the start.
  return Items::MedicalRecord;
}

QString TfrmZYSF_CYBRFY_BB::accountingLevel() const {
  auto* level = Control<TExpandComboBox>(*this, "ExpandComboBox1");
  // No selection (-1) and the first row (0) both mean level "1"; only the second row reads its own
  // value, "2".
  return level->currentIndex() <= 0 ? QStringLiteral("1") : level->currentValue();
}

bool TfrmZYSF_CYBRFY_BB::byWard() const { return Control<QRadioButton>(*this, "RB_BQ")->isChecked(); }

// A blank box becomes the words for all wards or all departments, depending on the chosen side, so
// the procedure never gets an empty unit.
QString TfrmZYSF_CYBRFY_BB::unitText() const {
  const QString text = Control<QComboBox>(*this, byWard() ? "edBQMC00" : "CB_KSMC")->currentText().trimmed();
  if (!text.isEmpty()) return text;
  return byWard() ? QStringLiteral("所有病区") : QStringLiteral("所有科室");
}

// One row per stay of the batch: descriptive fields by max(), amounts by sum(). SFXM96 is the
// share of YPHJ00 in the total: 30 out of 120 gives 25.00. A zero or null total is replaced by 1,
// which avoids a division by zero.
QString TfrmZYSF_CYBRFY_BB::Select() const {
  // ZYID00 999999999 marks the total row, and the first sort key puts it last in either order;
  // afterRun counts on one such row. The chosen order fills %1 and sorts the patients before it.
  return QStringLiteral(
             "select ID0000, ZYH000, ZYID00, max(BMMC00) BMMC00, XM0000, max(FBMC00) FBMC00, max(FBBH00) FBBH00,"
             " max(SFXNH0) SFXNH0, max(trim(RYCWH0)) RYCWH0, max(BRGFZH) BRGFZH, max(CYDJYS) CYDJYS, max(JZY000) JZY000,"
             " max(CYRQ00) CYRQ00, max(ZYTS00) ZYTS00, sum(XMHJ00) XMHJ00, round(coalesce(sum(YPHJ00), 0) * 100.0 /"
             " case when coalesce(sum(XMHJ00), 0) = 0 then 1 else sum(XMHJ00) end, 2) SFXM96, sum(SFXM01) SFXM01, sum(SFXM02) SFXM02, sum(SFXM03) SFXM03, sum(SFXM04) SFXM04, sum(SFXM05) SFXM05, sum(SFXM06) SFXM06, sum(SFXM07) SFXM07, sum(SFXM08) SFXM08, sum(SFXM09) SFXM09, sum(SFXM10) SFXM10, sum(SFXM11) SFXM11, sum(SFXM12) SFXM12, sum(SFXM13) SFXM13, sum(SFXM14) SFXM14, sum(SFXM15) SFXM15, sum(SFXM16) SFXM16, sum(SFXM17) SFXM17, sum(SFXM18) SFXM18, sum(SFXM19) SFXM19, sum(SFXM20) SFXM20, sum(SFXM21) SFXM21, sum(SFXM22) SFXM22, sum(SFXM23) SFXM23, sum(SFXM24) SFXM24, sum(SFXM25) SFXM25, sum(SFXM26) SFXM26, sum(SFXM27) SFXM27, sum(SFXM28) SFXM28, sum(SFXM29) SFXM29, sum(SFXM30) SFXM30, sum(SFXM31) SFXM31, sum(SFXM32) SFXM32, sum(SFXM33) SFXM33, sum(SFXM34) SFXM34, sum(SFXM35) SFXM35, sum(SFXM36) SFXM36, sum(SFXM37) SFXM37, sum(SFXM38) SFXM38, sum(SFXM39) SFXM39, sum(SFXM40) SFXM40, sum(SFXM41) SFXM41, sum(SFXM42) SFXM42, sum(SFXM43) SFXM43, sum(SFXM44) SFXM44, sum(SFXM45) SFXM45, sum(SFXM46) SFXM46, sum(SFXM47) SFXM47, sum(SFXM48) SFXM48, sum(SFXM49) SFXM49, sum(SFXM50) SFXM50,"
             " sum(SFXM97) SFXM97, sum(SFXM98) SFXM98, sum(SFXM99) SFXM99 from vw_zy_brjsbb_0000001"
             " where ID0000 = :lvID0000 group by ID0000, ZYH000, XM0000, ZYID00"
             " order by case when ZYID00 = 999999999 then 1 else 0 end, %1")
      .arg(Control<QRadioButton>(*this, "RbCysj")->isChecked() ? QStringLiteral("max(CYRQ00), ZYH000") : QStringLiteral("ZYH000"));
}

// An empty result is meaningful here: adjustColumns hides a column that gets no caption.
QString TfrmZYSF_CYBRFY_BB::GetItemCaption(const QString& field) const {
  // The item number is the two digits after "SFXM", so "SFXM07" gives "07".
  const QString nn = field.mid(4, 2);
  switch (items()) {
    case Items::Invoice:
      if (nn == QLatin1String("96")) return QStringLiteral("药品比例%");
      return statistics::InvoiceItemCaption(db(), field);
    case Items::Accounting:
      // During a run adjustColumns has already stored the batch in runBatch_; while that is 0, the
      // window's own batch is used.
      return statistics::AccountingItemCaption(db(), field, accountingLevel() == QLatin1String("2"), runBatch_ ? runBatch_ : batch());
    case Items::MedicalRecord:
      // min() makes the query return one row in any case. For a number without an item its value
      // is null, which becomes an empty caption.
      return db().scalar(QStringLiteral("select min(BAXMMC) from BM_BAXM00 where trim(BH0000) = :bh"), {{QStringLiteral(":bh"), nn}})
          .toString()
          .trimmed();
  }
  return {};
}

}  // namespace his::statistics
