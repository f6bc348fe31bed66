/*
 * Shows the patients now in hospital on the left and the current patient's charge lines on the
 * right, with a pie chart of bed use for that patient's ward. Data flows one way: LoadPatients
 * fills the list, a change of the current row leads to LoadCharges, and that runs the inherited
 * query, whose SQL compose builds from the controls and the current patient. Two members link the
 * steps: patientsOpen_ tells whether a list was ever loaded, chartedWard_ which ward the chart
 * shows. The pop-up commands open detail windows from the current rows of the two grids.
 */
#include "reports/statistics/ward_patient_charges.h"

#include <QAction>
#include <QBoxLayout>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QSqlQuery>

#include "charges/charge_detail_form.h"
#include "core/base/text_helpers.h"
#include "core/messages/messages.h"
#include "core/session/db_lookups.h"
#include "core/session/session_state.h"
#include "core/widgets/grid_filter.h"
#include "core/widgets/input_controls.h"
#include "printing/print_grid_form.h"
#include "reports/statistics/patient_detail_link.h"

namespace his::statistics {

using report_framework::Control;
using report_framework::TfrmReportWindow;

namespace {

// Serves both as the entry handed to FillWardList and as the text LoadPatients compares with, so
// the ward condition is left out just when this entry is chosen.
const QString kAllWards = QStringLiteral("所有病区");

// The hooks receive the base window. The cast holds because the spec that carries them is built
// for this class by its own constructor.
TfrmZYSF_CWXX00& self(const TfrmReportWindow& w) { return static_cast<TfrmZYSF_CWXX00&>(const_cast<TfrmReportWindow&>(w)); }

// Runs while the base class is being built, before this class's members can be used. The controls
// are therefore left under object names, and the constructor body picks them up by those same
// names.
void addControls(TfrmReportWindow& w, QBoxLayout* box) {
  QWidget* g = w.GroupBox1;
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("病区"), g));
  auto* ward = new QComboBox(g);
  ward->setObjectName(QStringLiteral("edBQMC00"));
  ward->setEditable(true);
  ward->setMaxVisibleItems(15);
  ward->setMinimumWidth(120);
  row->addWidget(ward);
  row->addWidget(new QLabel(QStringLiteral("床号"), g));
  auto* bed = new QLineEdit(g);
  bed->setObjectName(QStringLiteral("EdtCH"));
  row->addWidget(bed);
  auto* baby = new TExpandComboBox(g);
  baby->setObjectName(QStringLiteral("ECBMY"));
  baby->addItems({QStringLiteral("全部"), QStringLiteral("母亲"), QStringLiteral("婴儿")});
  // The values repeat the captions; compose compares the caption, so these words must match the
  // ones it tests for.
  baby->setValues({QStringLiteral("全部"), QStringLiteral("母亲"), QStringLiteral("婴儿")});
  baby->setCurrentIndex(0);
  row->addWidget(baby);
  auto* refresh = report_framework::ReportButton(g, QStringLiteral("刷新(&R)"), "BtnRefresh");
  row->addWidget(refresh);
  box->addLayout(row);
}

// Can run only once the constructor has finished, because LoadPatients needs the patient grid, its
// model and its filter, which are made after the base class.
void fillControls(TfrmReportWindow& w) {
  auto* ward = Control<QComboBox>(w, "edBQMC00");
  // Filling the box moves its index, and each move would clear the bed number and load the
  // patients. With the signals held back, the one load at the end is enough.
  const QSignalBlocker quiet(ward);
  FillWardList(w.db(), ward, kAllWards);
  ward->setCurrentIndex(0);
  w.db().rollback();
  self(w).LoadPatients();
}

// The current patient's lines in the charge days, the mother's or the baby's.
void compose(const TfrmReportWindow& w, QString& sql, Binds& binds) {
  const TfrmZYSF_CWXX00& s = self(w);
  // The confirming date and person come from subqueries with min, which yield one value each. A
  // join to YJ_YW0000 would repeat a charge line for every matching row and inflate the summed
  // amount.
  sql = QStringLiteral(
      "select A.*, B.CZYXM0,"
      " (select min(M.JZQRRQ) from YJ_YW0000 M where M.ZYGHID = B.ZYID00 and M.SFDJH0 = B.DJH000 and M.MZZYBZ = '1') JZQRRQ,"
      " (select min(N.ZWXM00) from YJ_YW0000 M join BM_YGBM00 N on M.JZQRR0 = N.YGBH00 where M.ZYGHID = B.ZYID00"
      " and M.SFDJH0 = B.DJH000 and M.MZZYBZ = '1') JZQRRY"
      " from ZY_FYMX00 A join ZY_BRFY00 B on A.DJH000 = B.DJH000"
      " where B.CZRQ00 >= :lvCZRQ00 and B.CZRQ00 <= :lvCZRQ01 and B.ZYID00 = :lvZYID00");
  // The dates are compared as yyyyMMdd text with both ends included, so 10 to 20 May 2020 becomes
  // "20200510" to "20200520".
  binds = {{QStringLiteral(":lvCZRQ00"), w.edFromDate->date().toString(QStringLiteral("yyyyMMdd"))},
           {QStringLiteral(":lvCZRQ01"), w.edToDate->date().toString(QStringLiteral("yyyyMMdd"))},
           {QStringLiteral(":lvZYID00"), s.CurrentPatient(QStringLiteral("ZYID00")).toLongLong()}};
  // A line is the mother's when YEXM00 is null, "全部" or "母亲"; any other name is a baby's. The two
  // conditions exclude each other and together cover every line, and the choice "全部" adds neither.
  const QString baby = s.ECBMY->currentText();
  if (baby == QStringLiteral("母亲"))
    sql += QStringLiteral(" and ((A.YEXM00 is null) or (A.YEXM00 = '全部') or (A.YEXM00 = '母亲'))");
  else if (baby == QStringLiteral("婴儿"))
    sql += QStringLiteral(" and ((A.YEXM00 <> '全部') and (A.YEXM00 is not null) and (A.YEXM00 <> '母亲'))");
  // Newest documents come first, while MXID00 keeps the lines of one document in ascending order.
  sql += QStringLiteral(" order by B.CZRQ00 desc, B.CZSJ00 desc, A.MXID00");
}

}  // namespace

// Called with this before the base class exists, so self may be stored but not used here. The
// afterRun lambda keeps the pointer and follows it when a query has run, by which time the window
// is complete.
StatisticsSpec TfrmZYSF_CWXX00::Declaration(TfrmZYSF_CWXX00* self) {
  StatisticsSpec s = StatisticsOf(QStringLiteral("在院病人费用信息"));
  s.period = PeriodDefault::D1;
  s.close = CloseVariant::C2;
  s.special = SpecialPrint::S1;
  s.report.periodLabel = QStringLiteral("记账时间");
  s.report.hasPrint = false;
  s.report.hasShow = false;
  s.report.specialCaption = QStringLiteral("打印(&P)");
  s.report.run = report_framework::RunKind::R2;
  s.report.compose = compose;
  s.report.addControls = addControls;
  s.report.fillControls = fillControls;
  s.report.captions.types.insert(QStringLiteral("HJJE00"), GridValueType::Money);
  s.report.captions.types.insert(QStringLiteral("XMDJ00"), GridValueType::Money);
  s.report.captions.types.insert(QStringLiteral("JMJE00"), GridValueType::Money);
  // The footer labels stand to the left of their figures: "次数:" before the count under the item
  // name, "合计:" before the sum under the amount.
  s.columns = {{"DJH000", "流水号", 44, GridFooter::StaticText, "次数:"},
               {"YEXM00", "婴儿", 41},
               {"XMMC00", "项目名称", 129, GridFooter::Count},
               {"XMDJ00", "收费标准", 60, GridFooter::StaticText, "合计:"},
               {"XMSL00", "数量", 32},
               {"HJJE00", "金额", 52, GridFooter::Sum, "", {}, "#,##0.00"},
               {"CZYXM0", "操作员", 44},
               {"CZRQ00", "操作日期", 58},
               {"CZSJ00", "操作时间", 64},
               {"JMJE00", "减免金额", 59},
               {"JMSHR0", "减免审核", 59},
               {"JMYY00", "减免原因", 71},
               {"CXBZ00", "冲销标志", 58},
               {"JZQRRY", "确认人", 50},
               {"JZQRRQ", "确认日期", 60}};
  s.specialTitle = [](const TfrmStatisticsWindow&) {
    return Session().HospitalShortName.trimmed() + QStringLiteral("在院病人费用明细信息");
  };
  s.specialTitleWhole = true;
  // The count is of shown rows, so a run that brings no lines leaves the print button disabled.
  s.report.afterRun = [self](TfrmReportWindow&) { self->BtnTSDY->setEnabled(self->Result->shownRowCount() > 0); };
  (void)self;
  return s;
}

// The base constructor takes the spec and creates the condition controls; the body then looks them
// up, adds the patient panel and connects the signals last, so building the window triggers no
// load through them.
TfrmZYSF_CWXX00::TfrmZYSF_CWXX00(Database& db, QWidget* parent) : TfrmStatisticsWindow(db, Declaration(this), parent) {
  setObjectName(QStringLiteral("frmZYSF_CWXX00"));
  edBQMC00 = Control<QComboBox>(*this, "edBQMC00");
  EdtCH = Control<QLineEdit>(*this, "EdtCH");
  ECBMY = Control<TExpandComboBox>(*this, "ECBMY");
  BtnRefresh = Control<QPushButton>(*this, "BtnRefresh");
  // No run button: the lists follow the conditions and the current patient.
  BtnQuery->hide();
  // The left panel: the patients, the admission-day condition and the bed chart.
  auto* left = new QWidget(this);
  auto* column = new QVBoxLayout(left);
  column->setContentsMargins(0, 0, 0, 0);
  DBGrdCWTJ = new TDBGridEh(left);
  DBGrdCWTJ->setObjectName(QStringLiteral("DBGrdCWTJ"));
  DBGrdCWTJ->setToolTip(QStringLiteral("鼠标右键显示病人详细住院信息"));
  // The model and the filter have the grid as parent, and the grid is a child of the left panel,
  // so Qt frees them all with the window.
  Patients = new GridModel(DBGrdCWTJ);
  DBGrdCWTJ->setGridModel(Patients);
  DbGridFilter1 = new TDbGridFilter(DBGrdCWTJ);
  column->addWidget(DBGrdCWTJ, 3);
  auto* admitted = new QHBoxLayout;
  chkRYRQ = new QCheckBox(QStringLiteral("入院日期"), left);
  chkRYRQ->setObjectName(QStringLiteral("chkRYRQ"));
  edFDate = new QDateEdit(QDate::currentDate(), left);
  edFDate->setObjectName(QStringLiteral("edFDate"));
  edTDate = new QDateEdit(QDate::currentDate(), left);
  edTDate->setObjectName(QStringLiteral("edTDate"));
  btn1 = report_framework::ReportButton(left, QStringLiteral("查询"), "btn1");
  // Matches the unticked box; from here on the box's toggled signal switches the button.
  btn1->setEnabled(false);
  for (QWidget* x : std::initializer_list<QWidget*>{chkRYRQ, edFDate, edTDate, btn1}) admitted->addWidget(x);
  column->addLayout(admitted);
  Series1 = new QPieSeries(this);
  Series1->setPieSize(0.7);
  // Adding the series hands it to the chart, and the view below takes the chart, so neither needs
  // deleting here.
  auto* chart = new QChart();
  chart->addSeries(Series1);
  chart->legend()->setAlignment(Qt::AlignRight);
  chart->setTitleBrush(QBrush(Qt::blue));
  ChartCWXX = new QChartView(chart, left);
  ChartCWXX->setObjectName(QStringLiteral("ChartCWXX"));
  ChartCWXX->setMinimumHeight(180);
  column->addWidget(ChartCWXX, 2);
  if (auto* root = qobject_cast<QBoxLayout*>(layout())) {
    auto* split = new QSplitter(Qt::Horizontal, this);
    // The splitter takes the charge grid's place. The grid's index is read while it still sits in
    // the layout, because adding it to the splitter moves it out.
    root->insertWidget(root->indexOf(DBGridEh1), split, 1);
    split->addWidget(left);
    split->addWidget(DBGridEh1);
    split->setStretchFactor(1, 2);
  }
  // Only the display is limited to these columns. The query selects all fields, and patientValue
  // reads others such as ZYID00, BRID00 and MRN000 from the row set.
  Patients->setColumns({{QStringLiteral("DQBQMC"), QStringLiteral("病区名称"), 61},
                        {QStringLiteral("RYCWH0"), QStringLiteral("床号"), 44},
                        {QStringLiteral("ZYH000"), QStringLiteral("住院号"), 52},
                        {QStringLiteral("XM0000"), QStringLiteral("姓名"), 47},
                        {QStringLiteral("XB0000"), QStringLiteral("性别"), 33},
                        {QStringLiteral("RYRQ00"), QStringLiteral("入院日期"), 59},
                        {QStringLiteral("RYSJ00"), QStringLiteral("入院时间"), 64}});
  // The pop-up commands.
  auto* patientDetail = new QAction(QStringLiteral("显示病人详细信息..."), DBGrdCWTJ);
  DBGrdCWTJ->addAction(patientDetail);
  // With this policy Qt builds the right-click menu from the actions added to the grid.
  DBGrdCWTJ->setContextMenuPolicy(Qt::ActionsContextMenu);
  connect(patientDetail, &QAction::triggered, this, &TfrmZYSF_CWXX00::ShowPatient);
  auto* lines = new QAction(QStringLiteral("显示该费用详细信息..."), DBGridEh1);
  auto* separator = new QAction(DBGridEh1);
  separator->setSeparator(true);
  auto* vouchers = new QAction(QStringLiteral("显示原始单据信息..."), DBGridEh1);
  DBGridEh1->addActions({lines, separator, vouchers});
  DBGridEh1->setContextMenuPolicy(Qt::ActionsContextMenu);
  connect(lines, &QAction::triggered, this, &TfrmZYSF_CWXX00::ShowDocumentLines);
  connect(vouchers, &QAction::triggered, this, &TfrmZYSF_CWXX00::ShowSourceVouchers);
  // The conditions.
  connect(edBQMC00, &QComboBox::currentIndexChanged, this, [this] {
    // A bed number belongs to the ward it was typed for, so it goes before the load and cannot
    // narrow the new ward's list. clear() sends no returnPressed, so the patients load once.
    EdtCH->clear();
    LoadPatients();
  });
  connect(EdtCH, &QLineEdit::returnPressed, this, &TfrmZYSF_CWXX00::LoadPatients);
  connect(chkRYRQ, &QCheckBox::toggled, btn1, &QPushButton::setEnabled);
  connect(btn1, &QPushButton::clicked, this, [this] {
    if (chkRYRQ->isChecked()) LoadPatients();
  });
  connect(BtnRefresh, &QPushButton::clicked, this, &TfrmZYSF_CWXX00::LoadCharges);
  connect(ECBMY, &QComboBox::currentIndexChanged, this, &TfrmZYSF_CWXX00::LoadCharges);
  // The selection model is asked for after the grid has its model, since a Qt view gets a new one
  // when a model is set and a connection to the earlier one would no longer fire.
  connect(DBGrdCWTJ->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { patientMoved(); });
  connect(DBGrdCWTJ, &QTableView::doubleClicked, this, [this] { DbGridFilter1->ShowFilterDialog(); });
  connect(DBGridEh1, &QTableView::doubleClicked, this, [this] { DbGridEhFilter1->ShowFilterDialog(); });
}

QString TfrmZYSF_CWXX00::CurrentPatient(const QString& field) const { return patientValue(field.toLatin1().constData()); }

// Falls back to the first shown row when none is current. Shown rows are mapped through sourceRow,
// because a filter can make shown row 0 a later row of the loaded set. An empty list or an unknown
// field gives empty text, which callers turning it into a number read as 0.
QString TfrmZYSF_CWXX00::patientValue(const char* field) const {
  if (Patients->shownRowCount() == 0) return {};
  const QModelIndex at = DBGrdCWTJ->currentIndex();
  const int f = Patients->rows().fieldIndex(QString::fromLatin1(field));
  return f < 0 ? QString() : Patients->rows().text(Patients->sourceRow(at.isValid() ? at.row() : 0), f);
}

// Collects the conditions into one select, replaces the list and moves to its first patient. An
// empty ward text loads nothing and sends the focus back to the ward box.
void TfrmZYSF_CWXX00::LoadPatients() {
  if (edBQMC00->currentText().trimmed().isEmpty()) {
    edBQMC00->setFocus();
    return;
  }
  DbGridFilter1->ClearFilter();
  // The prefix is shared through the session, so the last ward's must go first. With all wards
  // chosen it stays empty and the bed number has to be typed in full, as NK52; within the ward 52
  // is enough.
  Session().BedNoPrefix.clear();
  const QString ward = edBQMC00->currentText().trimmed();
  QString sql = QStringLiteral("select * from VW_ZY_BRZY00 where (CYRQ00 is null and BRZT00 not in ('4', '5', '9'))");
  Binds binds;
  try {
    if (ward != kAllWards) {
      LoadBedNoPrefix(ward, QString());
      sql += QStringLiteral(" and DQBQMC = :lvDQBQMC");
      binds.push_back({QStringLiteral(":lvDQBQMC"), edBQMC00->currentText()});
    }
    if (!EdtCH->text().trimmed().isEmpty()) {
      // Who lies in the bed now, by the ward's prefix.
      sql += QStringLiteral(" and ZYID00 in (select ZYID00 from BM_CWK000 where CH0000 = :lvBed)");
      // The prefix and the typed number are joined before padding and trimming, so NK and 52 ask
      // for bed NK52. A bed that no stay is entered for leaves the list empty.
      binds.push_back(
          {QStringLiteral(":lvBed"), PadRight((Session().BedNoPrefix + EdtCH->text().trimmed()).trimmed(), 10).trimmed()});
    }
    // The dates count only while the box is ticked, whichever control started the load; both days
    // are included.
    if (chkRYRQ->isChecked()) {
      sql += QStringLiteral(" and RYRQ00 >= :lvRYRQ00 and RYRQ00 <= :lvRYRQ01");
      binds.push_back({QStringLiteral(":lvRYRQ00"), edFDate->date().toString(QStringLiteral("yyyyMMdd"))});
      binds.push_back({QStringLiteral(":lvRYRQ01"), edTDate->date().toString(QStringLiteral("yyyyMMdd"))});
    }
    sql += QStringLiteral(" order by DQBQMC, ZYH000");
    // The query runs before the model is touched, so when it throws, the earlier list stays on
    // screen.
    GridRowSet rows = report_framework::RunComposedSelect(db(), sql, binds);
    Patients->setRows(std::move(rows));
    // Must be set before patientMoved below: while it is false, LoadCharges calls back into this
    // method.
    patientsOpen_ = true;
    chartedWard_.clear();  // a reload reads the beds again
  } catch (const DbError& e) {
    db().rollback();
    ShowDbError(windowTitle(), QStringLiteral("查询病人信息失败!"), e.text());
    return;
  }
  if (Patients->shownRowCount() > 0) {
    DBGrdCWTJ->setCurrentIndex(Patients->index(0, 0));
    // Called directly because setCurrentIndex reports nothing when the first row is already
    // current.
    patientMoved();
  }
}

void TfrmZYSF_CWXX00::patientMoved() { LoadCharges(); }

// Reached from the patient list, the refresh button and the mother or baby choice. Before a list
// has ever loaded it turns to LoadPatients, which comes back here for the first patient.
void TfrmZYSF_CWXX00::LoadCharges() {
  // A filter set on another patient's lines could hide this one's, so it is cleared before the
  // query.
  DbGridEhFilter1->ClearFilter();
  if (!patientsOpen_) return LoadPatients();
  if (patientValue("ZYID00").trimmed().isEmpty()) return;
  // The query button is hidden, but its handler still does the work: it runs the SQL from compose
  // and then the afterRun hook.
  BtnQueryClick();
  // The bed use of the current patient's ward, read again only for another ward.
  const QString ward = patientValue("DQBQMC").trimmed();
  // Moving between patients of one ward skips both counts. LoadPatients empties chartedWard_, so a
  // reloaded list reads them again.
  if (ward == chartedWard_) return;
  try {
    const Binds binds{{QStringLiteral(":lvBMMC00"), ward}};
    const int beds = db().scalar(QStringLiteral("select count(A.CH0000) NUM from BM_CWK000 A join BM_BMBM00 B on A.BQH000 = B.BMBH00"
                                                " where B.BMMC00 = :lvBMMC00"),
                                 binds)
                         .toInt();
    const int used = db().scalar(QStringLiteral("select count(A.CH0000) NUM from BM_CWK000 A join BM_BMBM00 B on A.BQH000 = B.BMBH00"
                                                " where A.CWZT00 in ('1', '2') and B.BMMC00 = :lvBMMC00"),
                                 binds)
                         .toInt();
    db().rollback();
    ++bedReads_;
    // Noted only after both counts succeeded; after a failure the next LoadCharges tries the ward
    // again.
    chartedWard_ = ward;
    // The free beds are what remains of the total: 5 beds with 2 in use draw 2 and 3.
    Chart(used, beds - used, ward);
  } catch (const DbError& e) {
    db().rollback();
    ShowDbError(windowTitle(), QStringLiteral("读取床位信息失败!"), e.text());
  }
}

// Rebuilds the pie each time; clear() deletes the old slices, so no pointer to a slice may be kept
// between calls. The beds in use always come first.
void TfrmZYSF_CWXX00::Chart(int used, int free, const QString& ward) {
  Series1->clear();
  QPieSlice* inUse = Series1->append(QStringLiteral("使用床位"), used);
  inUse->setBrush(QColor(0x00, 0x80, 0x00));
  QPieSlice* empty = Series1->append(QStringLiteral("空闲床位"), free);
  empty->setBrush(QColor(0x00, 0x00, 0xFF));
  const int all = used + free;
  for (QPieSlice* s : {inUse, empty}) {
    s->setLabelVisible(true);
    // With 2 beds used and 3 free the labels end in 40.0% and 60.0%. A ward without beds shows
    // 0.0% twice, as the test on all avoids dividing by zero.
    s->setLabel(s->label() + QStringLiteral(" %1%").arg(all ? s->value() * 100.0 / all : 0.0, 0, 'f', 1));
  }
  ChartCWXX->chart()->setTitle(ward + QStringLiteral("床位使用情况"));
}

void TfrmZYSF_CWXX00::ShowPatient() {
  if (Patients->shownRowCount() == 0) return;
  // The row's stay goes along, so the stay pages of the detail show.
  ShowPatientDetail(this, db(), patientValue("BRID00").toLongLong(), patientValue("ZYID00").toLongLong(), patientValue("MRN000"));
}

void TfrmZYSF_CWXX00::ShowDocumentLines() {
  if (Result->shownRowCount() == 0) return;
  auto* detail = new charges::TfrmZYSF_ZYBRFY_TJMX00();
  detail->edZYH000->setText(patientValue("ZYH000"));
  detail->edXM0000->setText(patientValue("XM0000"));
  detail->edCWH000->setText(patientValue("RYCWH0"));
  // Set before ShowByDJH so that it applies to the lines fetched there. It goes by item name: of a
  // document with a blood count and a consultation fee, just the chosen item's lines appear.
  detail->SetExtraCondition(QStringLiteral("XMMC00 = :dItem"), {{QStringLiteral(":dItem"), CurrentValue(QStringLiteral("XMMC00"))}});
  if (detail->ShowByDJH(CurrentValue(QStringLiteral("DJH000")).toLongLong())) report_framework::ShowBeside(this, detail);
}

// Works from the same charge line as ShowDocumentLines, but passes the document number without an
// item condition; the item's name is merely put into a field of the window.
void TfrmZYSF_CWXX00::ShowSourceVouchers() {
  if (Result->shownRowCount() == 0) return;
  auto* vouchers = new charges::TfrmZYSF_ZYBRFY_YSDJXX();
  vouchers->edZYH000->setText(patientValue("ZYH000"));
  vouchers->edXM0000->setText(patientValue("XM0000"));
  vouchers->edCWH000->setText(patientValue("RYCWH0"));
  vouchers->edHZFY00->setText(CurrentValue(QStringLiteral("XMMC00")));
  if (vouchers->ShowByDJH(CurrentValue(QStringLiteral("DJH000")).toLongLong())) report_framework::ShowBeside(this, vouchers);
}

}  // namespace his::statistics
