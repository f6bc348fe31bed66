/*
 * Shows the insurance payments of inpatients for a period as a list, with a total per payment
 * method in the status bar and in a chart. The constructor hands the base window a spec whose
 * callbacks come back here: a run takes its select from Compose, and ReadTotals then repeats the
 * same conditions grouped by method. The totals stay in totals_, which ShowChart draws without
 * another query. The two combo boxes are reached by object name, and their text, not their index,
 * decides the conditions.
 */
#include "reports/statistics/insurance_account_payments.h"

#include <QAction>
#include <QActionGroup>
#include <QBoxLayout>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSqlQuery>

#include "core/messages/messages.h"
#include "core/session/session_state.h"
#include "core/widgets/grid_filter.h"
#include "report_framework/chart_form.h"

namespace his::statistics {

namespace rf = report_framework;
using rf::Control;
using rf::TfrmReportWindow;
using GF = GridFooter;

namespace {

const QString kCaption = QStringLiteral("住院病人医保支付查询");

// The cast is unchecked, so it holds only while the spec built here is given to this window class
// and no other.
TfrmZYSF_YBLBTJ& payments(const TfrmReportWindow& w) {
  return const_cast<TfrmZYSF_YBLBTJ&>(static_cast<const TfrmZYSF_YBLBTJ&>(w));
}

// A sum as the plain number format shows it: no grouping, no trailing zeros.
QString plainNumber(const Money& m) {
  QString text = m.toString(Money::kScale);
  // The test for a point protects whole numbers: without it "100" would lose its own zeros and
  // become "1".
  if (text.contains(QLatin1Char('.'))) {
    while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    // "12.5000" has already become "12.5"; "100.0000" has become "100." and loses its point here.
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
  }
  return text;
}

// Runs during the base constructor, since the derived constructor already looks these boxes up.
// The object names are the link: Compose, FillLists and the list title find the boxes by them, so
// a renamed box must be renamed there too.
void addControls(TfrmReportWindow& w, QBoxLayout* layout) {
  QWidget* g = w.GroupBox1;
  auto* row = new QHBoxLayout;
  for (const auto& [caption, name] : {std::pair{"医保类别", "edTJLB00"}, std::pair{"支付方式", "edZFFSMC"}}) {
    auto* box = new QComboBox(g);
    box->setObjectName(QString::fromLatin1(name));
    // Being editable, a box can be emptied again, which is how a condition is taken off.
    box->setEditable(true);
    box->setMinimumWidth(120);
    auto* label = new QLabel(QString::fromUtf8(caption), g);
    label->setBuddy(box);
    row->addWidget(label);
    row->addWidget(box);
  }
  row->addStretch();
  layout->addLayout(row);
}

// Called while the base is still being constructed, so self is only captured here, not used. The
// callbacks that use it must not run before the derived constructor has begun its work.
StatisticsSpec specOf(TfrmZYSF_YBLBTJ* self) {
  StatisticsSpec s = StatisticsOf(kCaption);
  s.period = PeriodDefault::D1;
  s.change = ConditionChange::K2;
  s.list = ListPrint::L1;
  s.special = SpecialPrint::S1;
  s.close = CloseVariant::C1;
  s.report.periodLabel = QStringLiteral("操作日期");
  s.report.printCaption = QStringLiteral("打印列表(&P)");
  s.report.specialCaption = QStringLiteral("特殊打印(&T)");
  s.report.showCaption = QStringLiteral("显示设置(&O)");
  s.report.resultLabel = QString();
  s.report.addControls = addControls;
  s.report.run = rf::RunKind::R2;
  // False asks for the list; ReadTotals asks the same method for the totals.
  s.report.compose = [](const TfrmReportWindow& w, QString& sql, Binds& binds) { payments(w).Compose(false, sql, binds); };
  s.report.captions.types.insert(QStringLiteral("JFJE00"), GridValueType::Money);
  // The field names must match those of the list's select in Compose. The two fixed footer texts
  // are captions for the figure in the column to their right: the count of documents and the sum
  // of the amounts.
  s.columns = {{"YBMC00", "医保类别", 77, GF::StaticText, "数量:", Qt::AlignCenter},
               {"DJH000", "单据号", 51, GF::Count},
               {"JFRQ00", "交费日期", 60},
               {"JFSJ00", "交费时间", 62},
               {"YBKH00", "医保卡号", 94},
               {"BRXM00", "姓名", 50},
               {"MRN000", "病案号", 53},
               {"ZFFSMC", "支付方式", 91, GF::StaticText, "合计:", Qt::AlignCenter},
               {"JFJE00", "交费金额", 63, GF::Sum},
               {"CZYXM0", "操作员", 58},
               {"PJH000", "票据内部号", 71}};
  s.report.addBelow = [](TfrmReportWindow& w, QBoxLayout* box) { rf::AddTotalsPanel(w, box); };
  // A filter left from the previous rows would otherwise go on hiding rows of the new result.
  s.report.beforeRun = [](TfrmReportWindow& w) {
    w.DbGridEhFilter1->ClearFilter();
    return true;
  };
  // The totals are read anew after a run so that the status bar and the chart follow the list.
  s.report.afterRun = [self](TfrmReportWindow&) { self->ReadTotals(); };
  s.report.rowButtons.push_back(
      {QStringLiteral("图形显示(&G)"), QStringLiteral("btnGraph"), [self](TfrmReportWindow&) { self->ShowChart(1); }});
  // The category's text leads the title; with the box empty only the fixed words remain.
  s.listTitle = [](const TfrmStatisticsWindow& w) {
    return Control<QComboBox>(w, "edTJLB00")->currentText().trimmed() + QStringLiteral("住院病人医保账户统计表");
  };
  s.specialTitle = [](const TfrmStatisticsWindow&) {
    return Session().HospitalShortName.trimmed() + QStringLiteral("病人医保支付统计表");
  };
  s.specialTitleWhole = true;
  return s;
}

}  // namespace

TfrmZYSF_YBLBTJ::TfrmZYSF_YBLBTJ(Database& db, QWidget* parent) : TfrmStatisticsWindow(db, specOf(this), parent) {
  setObjectName(QStringLiteral("frmZYSF_YBLBTJ"));
  setWindowTitle(kCaption);
  BtnQuery->setText(QStringLiteral("统计(&U)"));
  // The chart's kinds: the button draws bars; its menu (a right click) the others.
  QPushButton* graph = RowButton(QStringLiteral("btnGraph"));
  auto* menu = new QMenu(graph);
  // An action group is exclusive by default, so one kind is ticked at a time.
  auto* kinds = new QActionGroup(menu);
  for (const auto& [caption, name, kind] : {std::tuple{"圆柱状显示", "pmenuZ", 1}, std::tuple{"圆饼状显示", "pmenuB", 0},
                                            std::tuple{"曲线显示", "pmenuX", 3}}) {
    QAction* a = menu->addAction(QString::fromUtf8(caption));
    a->setObjectName(QString::fromLatin1(name));
    a->setCheckable(true);
    kinds->addAction(a);
    connect(a, &QAction::triggered, this, [this, kind] { ShowChart(kind); });
  }
  // The first action is the bars, the kind the button draws. Setting the tick from code does not
  // emit triggered, so no chart opens here.
  menu->actions().front()->setChecked(true);
  graph->setContextMenuPolicy(Qt::CustomContextMenu);
  // The signal gives the position within the button, while popup wants screen coordinates.
  connect(graph, &QWidget::customContextMenuRequested, menu, [graph, menu](const QPoint& at) { menu->popup(graph->mapToGlobal(at)); });
  FillLists();
  // A category or method typed or chosen runs at once.
  for (const char* name : {"edTJLB00", "edZFFSMC"})
    connect(Control<QComboBox>(*this, name), &QComboBox::currentTextChanged, this, [this] { BtnQueryClick(); });
}

TfrmZYSF_YBLBTJ::~TfrmZYSF_YBLBTJ() = default;

// Rebuilds both lists and leaves both boxes empty, so that a run afterwards is not narrowed by
// either. A failed read is reported and still ends with empty boxes.
void TfrmZYSF_YBLBTJ::FillLists() {
  auto* categories = Control<QComboBox>(*this, "edTJLB00");
  auto* methods = Control<QComboBox>(*this, "edZFFSMC");
  // Clearing and filling change the current text; unblocked, that would start a query for each
  // change once the constructor has connected the boxes.
  const QSignalBlocker quiet1(categories), quiet2(methods);
  categories->clear();
  methods->clear();
  try {
    QSqlQuery q = db().select(QStringLiteral("select YBMC00 from IC_YBBRLB where YBLB00 <> '0'"));
    while (q.next()) categories->addItem(q.value(0).toString().trimmed());
    q.finish();
    q = db().select(QStringLiteral("select ZFFSMC from BM_BRZFFS where ZFFSBH > 2"));
    while (q.next()) methods->addItem(q.value(0).toString().trimmed());
    q.finish();
    // Nothing was written; the rollback just ends the read transaction.
    db().rollback();
  } catch (const DbError& e) {
    db().rollback();
    ShowDbError(spec().failureCaption, QStringLiteral("统计失败!"), e.text());
  }
  // Qt selects the first item added to an empty box, so without this reset the first category and
  // method would silently narrow the next query.
  categories->setCurrentIndex(-1);
  methods->setCurrentIndex(-1);
  categories->setEditText(QString());
  methods->setEditText(QString());
}

// The list and the totals share one where clause and one set of binds, so a new condition belongs
// in the common part. The binds are replaced, not added to, on entry.
void TfrmZYSF_YBLBTJ::Compose(bool totals, QString& sql, Binds& binds) const {
  // Both days are included: the same date in both inputs gives that one day.
  binds = {{QStringLiteral(":fromDay"), edFromDate->date().toString(QStringLiteral("yyyyMMdd"))},
           {QStringLiteral(":toDay"), edToDate->date().toString(QStringLiteral("yyyyMMdd"))}};
  QString where = QStringLiteral(
      " where A.ZFFS00 in (3, 4, 5, 6) and A.JFJE00 <> 0 and A.JFRQ00 >= :fromDay and A.JFRQ00 <= :toDay");
  // The name must match in full apart from outer blanks. It may stand for several codes, and
  // payments under any of them count.
  if (const QString category = Control<QComboBox>(*this, "edTJLB00")->currentText().trimmed(); !category.isEmpty()) {
    where += QStringLiteral(" and trim(A.ZPZH00) in (select trim(Y.YBLB00) from IC_YBBRLB Y where Y.YBMC00 = :category)");
    binds.push_back({QStringLiteral(":category"), category});
  }
  if (const QString method = Control<QComboBox>(*this, "edZFFSMC")->currentText().trimmed(); !method.isEmpty()) {
    where += QStringLiteral(" and A.ZFFSMC = :method");
    binds.push_back({QStringLiteral(":method"), method});
  }
  // Grouping is by name, so two method numbers with the same name give one total.
  if (totals) {
    sql = QStringLiteral("select M.ZFFSMC, sum(A.JFJE00) as JFJE00 from ZY_BRJFB0 A join BM_BRXXB0 B on B.BRID00 = A.BRID00"
                         " join BM_BRZFFS M on M.ZFFSBH = A.ZFFS00") +
          where + QStringLiteral(" group by M.ZFFSMC");
    return;
  }
  // The category's name: the first (by name) of the patient's fee category
  // whose code is the payment's account code without its trailing blanks.
  sql = QStringLiteral(
            "select B.YBKH00, B.BRXM00, B.MRN000, A.*, (select min(Y.YBMC00) from IC_YBBRLB Y where Y.FBBH00 = B.FBBH00"
            " and Y.YBLB00 = rtrim(A.ZPZH00)) as YBMC00 from ZY_BRJFB0 A join BM_BRXXB0 B on B.BRID00 = A.BRID00") +
        where;
}

// Fills totals_ and writes them to the status bar as name and sum pairs, for example "A:120.5 B:30
// ". A null sum is shown as 0.
void TfrmZYSF_YBLBTJ::ReadTotals() {
  auto* status = Control<QLabel>(*this, "StatusPanel0");
  status->clear();
  try {
    QString sql;
    Binds binds;
    Compose(true, sql, binds);
    totals_ = rf::RunComposedSelect(db(), sql, binds, {{QStringLiteral("JFJE00"), GridValueType::Money}});
    db().rollback();
  } catch (const DbError& e) {
    db().rollback();
    // After a failure the older totals must not stay, or the chart would draw figures of another
    // run. The empty set also leaves the status text empty.
    totals_ = GridRowSet();
    ShowDbError(spec().failureCaption, QStringLiteral("统计失败!"), e.text());
  }
  QString text;
  const int name = totals_.fieldIndex(QStringLiteral("ZFFSMC")), sum = totals_.fieldIndex(QStringLiteral("JFJE00"));
  for (int r = 0; r < totals_.rowCount(); ++r)
    text += totals_.value(r, name).toString().trimmed() + QLatin1Char(':') +
            plainNumber(totals_.money(r, sum).value_or(Money())) + QLatin1Char(' ');
  status->setText(text);
}

QString TfrmZYSF_YBLBTJ::statusText() const { return Control<QLabel>(*this, "StatusPanel0")->text(); }

// Moves the menu's tick to the kind drawn, whether the button or the menu asked for it, then shows
// the chart until it is closed.
void TfrmZYSF_YBLBTJ::ShowChart(int kind) {
  const char* names[] = {"pmenuB", "pmenuZ", "pmenuX"};
  // Any kind other than 0 and 3 ticks the bars, though the number itself goes on to the chart
  // unchanged.
  const char* chosen = kind == 0 ? "pmenuB" : kind == 3 ? "pmenuX" : "pmenuZ";
  for (const char* n : names)
    if (auto* a = findChild<QAction*>(QString::fromLatin1(n))) a->setChecked(qstrcmp(n, chosen) == 0);
  rf::TFrmMZSF_Chart chart(this);
  // The chart is given the address of totals_, a member that outlives this local dialog.
  chart.SetSource(&totals_, QStringLiteral("ZFFSMC"), QStringLiteral("JFJE00"), QStringLiteral("JFJE00"));
  chart.AddSeries(kind, QStringLiteral("Series1"), QStringLiteral("医保账户支付"));
  if (chartShown) chartShown(chart);
  chart.exec();
}

}  // namespace his::statistics
