/*
 * Sets up a window that counts admissions or discharges by day through a stored procedure and
 * scratch tables. specOf supplies the fixed settings and the callbacks; for a run, prepareRun
 * picks the procedure and captions while inputs turns the choices into parameters. FillUnits sets
 * byDepartment_ in the constructor and again on showing, and that flag decides the visible combo
 * box, the procedure and the name of the first parameter, so these stay in step.
 */
#include "reports/statistics/admission_counts.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QRadioButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSqlQuery>

#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/session_state.h"

namespace his::statistics {

namespace rf = report_framework;
using rf::Control;
using rf::TfrmReportWindow;
using Self = TfrmZYSF_BQBRRCY_BB0000;

namespace {

// The cast is unchecked. It holds because specOf is used only by this class's constructor, but the
// callbacks using it must not run until the base class is fully built.
const Self& window(const TfrmReportWindow& w) { return static_cast<const Self&>(w); }

void addControls(TfrmReportWindow& w, QBoxLayout* layout) {
  QWidget* g = w.GroupBox1;
  auto* row = new QHBoxLayout;
  auto* label = new QLabel(QStringLiteral("病区："), g);
  label->setObjectName(QStringLiteral("lbSFY"));
  row->addWidget(label);
  // Both boxes are created side by side and FillUnits shows one of them. They are editable, so the
  // unit sent may be typed text or blank.
  for (const char* name : {"edBQMC00", "edKsmc00"}) {
    auto* box = new QComboBox(g);
    box->setObjectName(QString::fromLatin1(name));
    box->setEditable(true);
    box->setMaxVisibleItems(12);
    box->setMinimumWidth(120);
    row->addWidget(box);
  }
  // The two buttons have no button group; they exclude each other because they share the parent g.
  // discharges() needs that, as it looks at this button alone.
  auto* admissions = new QRadioButton(QStringLiteral("显示入院病人(&F)"), g);
  admissions->setObjectName(QStringLiteral("rbFPXM"));
  admissions->setChecked(true);
  auto* leaving = new QRadioButton(QStringLiteral("显示出院病人(&H)"), g);
  leaving->setObjectName(QStringLiteral("RadioButton2"));
  row->addWidget(admissions);
  row->addWidget(leaving);
  for (const auto& [caption, name] : {std::pair{"医保病人", "ckYB"}, std::pair{"非医保病人(&F)", "ckFYB"}}) {
    auto* box = new QCheckBox(QString::fromUtf8(caption), g);
    box->setObjectName(QString::fromLatin1(name));
    // Both boxes start checked, which patientKind reports as "0", every stay.
    box->setChecked(true);
    row->addWidget(box);
  }
  row->addStretch();
  layout->addLayout(row);
}

StatisticsSpec specOf() {
  StatisticsSpec s = StatisticsOf(QStringLiteral("病人出入院次数统计"));
  s.report.failureCaption = QStringLiteral("病人出入院次数统计失败!");
  s.period = PeriodDefault::D1;
  s.change = ConditionChange::K1;
  s.list = ListPrint::L3;
  s.special = SpecialPrint::None;
  s.close = CloseVariant::C3;
  s.report.periodLabel = QStringLiteral("入院日期");
  s.report.hasShow = false;
  s.report.hasSpecial = false;
  s.report.addControls = addControls;
  s.report.doubleClick = [](TfrmReportWindow&) {};
  s.report.run = rf::RunKind::R1;
  s.report.scratchTables = {QStringLiteral("BM_GHKSTJ"), QStringLiteral("BM_GHKSTJ_KSDY00")};
  // The bound ID0000 limits the read to one set of rows in the table, and GHRQ00 puts the days in
  // order.
  s.report.select = QStringLiteral("select A.*  from  BM_GHKSTJ A where  A.ID0000 =:lvID0000  order  by  A.GHRQ00  ");
  s.report.captions.items = rf::ItemCaptions::DepartmentMap;
  // The spec is adjusted for a run instead of once, because the radio buttons and byDepartment_
  // can change while the window lives.
  s.report.prepareRun = [](const TfrmReportWindow& w, rf::ReportSpec& spec) {
    const Self& r = window(w);
    spec.procedure = r.byDepartment() ? QStringLiteral("SP_ZY_RCYCS0_RBB000_KS") : QStringLiteral("SP_ZY_RCYCS0_RBB000");
    spec.captions.named = {{QStringLiteral("GHRQ00"), r.discharges() ? QStringLiteral("出院日期") : QStringLiteral("入院日期"), 10},
                           {QStringLiteral("XMHJ00"), QStringLiteral("合计"), 0}};
    // The counts are whole numbers.
    spec.captions.unformatted = {QStringLiteral("XMHJ00")};
    // The numbers are padded to two digits: 7 gives GHKS07, and the loop ends with GHKS98. Without
    // the padding the first nine names would not have the two-digit form.
    for (int n = 1; n <= 98; ++n) spec.captions.unformatted << QStringLiteral("GHKS%1").arg(n, 2, 10, QLatin1Char('0'));
  };
  s.report.inputs = [](const TfrmReportWindow& w) {
    // The first parameter's name must match the procedure prepareRun chose; both ask
    // byDepartment(), so they agree within a run.
    const Self& r = window(w);
    return std::vector<rf::ProcInput>{
        {r.byDepartment() ? QStringLiteral("AS_KSMC00") : QStringLiteral("AS_BQMC00"), r.unitText()},
        {QStringLiteral("AS_RCYLB0"), r.discharges() ? QStringLiteral("1") : QStringLiteral("0")},
        {QStringLiteral("AS_BRLB00"), r.patientKind()}};
  };
  s.periodLine = [](const TfrmStatisticsWindow& w) { return PeriodLine(QStringLiteral("日期:"), w.edFromDate->date(), w.edToDate->date()); };
  s.listTitle = [](const TfrmStatisticsWindow& w) { return window(w).PrintTitle(); };
  s.listLabels = [](const TfrmStatisticsWindow&, printing::TfrmMZSF_PreviewSFRBB& f) { f.QRLabel8 = QStringLiteral("单位: 次"); };
  return s;
}

}  // namespace

TfrmZYSF_BQBRRCY_BB0000::TfrmZYSF_BQBRRCY_BB0000(Database& db, QWidget* parent) : TfrmStatisticsWindow(db, specOf(), parent) {
  setObjectName(QStringLiteral("frmZYSF_BQBRRCY_BB0000"));
  setWindowTitle(QStringLiteral("病人出入院次数统计"));
  BtnQuery->setText(QStringLiteral("统计(&U)"));
  resize(711, 425);
  // Both buttons are connected, and a switch toggles each of them. The slot asks discharges()
  // instead of using the signal's argument, which is opposite for the two.
  for (const char* name : {"rbFPXM", "RadioButton2"})
    connect(Control<QRadioButton>(*this, name), &QRadioButton::toggled, this,
            [this] { SetPeriodLabel(discharges() ? QStringLiteral("出院日期") : QStringLiteral("入院日期")); });
  FillUnits();
}

TfrmZYSF_BQBRRCY_BB0000::~TfrmZYSF_BQBRRCY_BB0000() = default;

// Show events from the window system, such as a restore after minimising, are spontaneous. They
// are skipped so that a unit already chosen is not cleared.
void TfrmZYSF_BQBRRCY_BB0000::showEvent(QShowEvent* event) {
  TfrmStatisticsWindow::showEvent(event);
  if (!event->spontaneous()) FillUnits();
}

// Reads the parameter afresh, switches label and boxes to that mode and reloads the units. Both
// boxes are emptied, so the previous choice is lost and unitText gives "0" until a new one is
// made.
void TfrmZYSF_BQBRRCY_BB0000::FillUnits() {
  byDepartment_ = Params().ParamCRYTJSFAKS.trimmed() == QLatin1String("Y");
  Control<QLabel>(*this, "lbSFY")->setText(byDepartment_ ? QStringLiteral("科室：") : QStringLiteral("病区："));
  auto* wards = Control<QComboBox>(*this, "edBQMC00");
  auto* departments = Control<QComboBox>(*this, "edKsmc00");
  wards->setVisible(!byDepartment_);
  departments->setVisible(byDepartment_);
  // The blockers live to the end of the function, so they cover the refill and the reset of the
  // index too.
  const QSignalBlocker quiet1(wards), quiet2(departments);
  wards->clear();
  departments->clear();
  try {
    QSqlQuery q = byDepartment_
                      ? db().select(QStringLiteral(
                            " Select distinct t1.KSH000 ksh000 ,t3.BMMC00 KS0000 from BM_BQKS00 t1,BM_BMBM00 t2,BM_BMBM00 t3"
                            " where t1.BQH000=t2.BMBH00 and t1.KSH000=t3.BMBH00 and t2.BMXZ00='9' and t3.BMXZ00='0' "))
                      : db().select(QStringLiteral(
                            "select  *  from  VW_ZY_BQMC00  where BMXZ00 = '9' AND  CZBZ00 <> '2' order  by  BH0000  "));
    // If the field is not found by name, column 1 is read, which in the department query is the
    // name after the number.
    const int field = q.record().indexOf(byDepartment_ ? QStringLiteral("KS0000") : QStringLiteral("BMMC00"));
    QComboBox* box = byDepartment_ ? departments : wards;
    while (q.next()) box->addItem(q.value(field < 0 ? 1 : field).toString().trimmed());
    q.finish();
    db().rollback();
    // Adding the first item to an empty combo box selects it. Index -1 and an empty text undo
    // that, so that no unit is preselected.
    box->setCurrentIndex(-1);
    box->setEditText(QString());
  } catch (const DbError& e) {
    // A failed read is rolled back like a good one. The boxes then lack units, but typed text
    // still works.
    db().rollback();
    ShowDbError(spec().failureCaption, QStringLiteral("统计失败!"), e.text());
  }
}

// Equal boxes mean no restriction, so both unchecked gives "0" just as both checked does. Insured
// alone gives "1", the others alone "2".
QString TfrmZYSF_BQBRRCY_BB0000::patientKind() const {
  const bool insured = Control<QCheckBox>(*this, "ckYB")->isChecked(), others = Control<QCheckBox>(*this, "ckFYB")->isChecked();
  if (insured == others) return QStringLiteral("0");
  return insured ? QStringLiteral("1") : QStringLiteral("2");
}

bool TfrmZYSF_BQBRRCY_BB0000::discharges() const { return !Control<QRadioButton>(*this, "rbFPXM")->isChecked(); }

// A text of blanks alone counts as no unit and is sent as "0"; other text is sent as it stands in
// the box.
QString TfrmZYSF_BQBRRCY_BB0000::unitText() const {
  const QString text = Control<QComboBox>(*this, byDepartment_ ? "edKsmc00" : "edBQMC00")->currentText();
  return text.trimmed().isEmpty() ? QStringLiteral("0") : text;
}

// The mark "(医保)" appears only when the insured are chosen alone; both kinds, the others alone or
// no box checked leave it out.
QString TfrmZYSF_BQBRRCY_BB0000::PrintTitle() const {
  const bool onlyInsured = Control<QCheckBox>(*this, "ckYB")->isChecked() && !Control<QCheckBox>(*this, "ckFYB")->isChecked();
  return Session().HospitalShortName.trimmed() + (discharges() ? QStringLiteral("出院") : QStringLiteral("入院")) +
         (onlyInsured ? QStringLiteral("(医保)") : QString()) + QStringLiteral("病人出入院次数报表");
}

// An unknown field and a hidden column both give an empty text, so a caller cannot tell one from
// the other.
QString TfrmZYSF_BQBRRCY_BB0000::ColumnCaption(const QString& field) const {
  const int c = Result->columnOfField(field);
  return c >= 0 && Result->column(c).visible ? Result->column(c).caption : QString();
}

}  // namespace his::statistics
