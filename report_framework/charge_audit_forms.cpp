/*
 * Builds two audit windows over inpatient charges in two different ways. The charge item audit is
 * a widget laid out by hand: it reads its filter inputs, runs a summary query and, if that finds
 * rows, a detail query, then prints or adjusts the grid on the front tab. The charge change audit
 * is a ReportSpec whose lambdas plug extra inputs, a pre-run check, the SQL and the print texts
 * into the shared report window. Those lambdas keep no state of their own; they work on the window
 * passed in and find the added inputs by object name.
 */
#include "report_framework/charge_audit_forms.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTimeEdit>

#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "core/widgets/column_chooser.h"
#include "core/widgets/grid_filter.h"
#include "core/widgets/grid_model.h"
#include "core/widgets/lookup_edit.h"
#include "printing/grid_report.h"
#include "printing/print_grid_form.h"
#include "report_framework/audit_service.h"

namespace his::report_framework {

namespace {

// One text does two jobs: it is the first entry of the ward list and the value put back when the
// ward box is left blank. It then reaches the queries as the ward filter and the printed title as
// the ward name.
const QString kAllWards = QStringLiteral("所有病区");

QPushButton* button(QWidget* parent, const char* caption, const char* name) {
  return ReportButton(parent, QString::fromUtf8(caption), name);
}

// The grid is read-only and selects whole rows. It gets no columns here; BtnQueryClick sets them
// on the model with each result.
TDBGridEh* grid(QWidget* parent, GridModel* model, const char* name) {
  auto* g = new TDBGridEh(parent);
  g->setObjectName(QString::fromLatin1(name));
  g->setGridModel(model);
  g->verticalHeader()->hide();
  g->setSelectionBehavior(QAbstractItemView::SelectRows);
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  return g;
}

// Field names and formats are plain Latin-1, while captions are Chinese and must go through UTF-8.
// Choosing the StaticText footer is enough to get the total label under a column, so callers never
// pass that text themselves.
GridColumnSpec column(const char* field, const char* caption, int width = 80, GridFooter footer = GridFooter::None,
                      const char* format = "") {
  GridColumnSpec c;
  c.field = QString::fromLatin1(field);
  c.caption = QString::fromUtf8(caption);
  c.width = width;
  c.footer = footer;
  c.displayFormat = QString::fromLatin1(format);
  if (footer == GridFooter::StaticText) c.footerText = QStringLiteral("合计:");
  return c;
}

// Read from the clock at each call, so a window left open past midnight prints the new date.
QString today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }

}  // namespace

// Creates the inputs, models, grids and buttons and wires them up, but reads nothing from the
// database; the default period and the ward list wait for the first show.
TfrmZYSF_YLXM00_JH0000::TfrmZYSF_YLXM00_JH0000(Database& db, QWidget* parent) : QWidget(parent), db_(db) {
  // Closing deletes the window, so it has to be created with new, and a pointer to it must not be
  // used after the close.
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName(QStringLiteral("frmZYSF_YLXM00_JH0000"));
  setWindowTitle(QStringLiteral("住院收费项目稽核"));
  auto* box = new QGroupBox(QStringLiteral("查询(&S)"), this);
  auto* filters = new QGridLayout(box);
  const PeriodInputs period = AddPeriodInputs(box, filters, QStringLiteral("操作时间"));
  edFromDate = period.fromDate;
  edToDate = period.toDate;
  edFromTime = period.fromTime;
  edToTime = period.toTime;
  edBQMC00 = new QComboBox(box);
  edBQMC00->setObjectName(QStringLiteral("edBQMC00"));
  edBQMC00->setEditable(true);
  edCZYXM0 = new TInputEditBDE(box);
  edCZYXM0->setObjectName(QStringLiteral("edCZYXM0"));
  edCZYXM0->QueryOption = StaffLookupOver(QStringLiteral("VW_ZY_SFY000"));
  filters->addWidget(new QLabel(QStringLiteral("病区名称"), box), 0, 3);
  filters->addWidget(edBQMC00, 0, 4);
  filters->addWidget(new QLabel(QStringLiteral("操作员"), box), 1, 3);
  filters->addWidget(edCZYXM0, 1, 4);
  BtnQuery = button(box, "统计(&U)", "BtnQuery");
  BtnExit = button(box, "退出(&X)", "BtnExit");
  filters->addWidget(BtnQuery, 0, 5);
  filters->addWidget(BtnExit, 1, 5);
  auto* bar = new QHBoxLayout;
  bar->addStretch(1);
  BtnPrint = button(this, "打印列表(&P)", "BtnPrint");
  BtnTSDY = button(this, "特殊打印(&T)", "BtnTSDY");
  btnShow = button(this, "显示设置(&O)", "btnShow");
  for (QPushButton* b : {BtnPrint, BtnTSDY, btnShow}) bar->addWidget(b);
  Summary = new GridModel(this);
  Detail = new GridModel(this);
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  DBGridEh1 = grid(PageControl1, Summary, "DBGridEh1");
  DBGridEh2 = grid(PageControl1, Detail, "DBGridEh2");
  PageControl1->addTab(DBGridEh1, QStringLiteral("按汇总显示 "));
  PageControl1->addTab(DBGridEh2, QStringLiteral("按明细显示 "));
  // Mouse events of a scrolling view arrive at its viewport, not at the view itself, so the filter
  // has to sit there for eventFilter to see double clicks.
  DBGridEh2->viewport()->installEventFilter(this);
  DetailFilter = new TDbGridEhFilter(DBGridEh2);
  Agent = new TDBgridEhAgent(this);
  auto* root = new QVBoxLayout(this);
  root->addWidget(box);
  root->addLayout(bar);
  root->addWidget(PageControl1, 1);
  EnterMovesFocus(this);
  // Printing and the column chooser stay disabled until a query has returned rows.
  setButtons(false);
  connect(BtnQuery, &QPushButton::clicked, this, &TfrmZYSF_YLXM00_JH0000::BtnQueryClick);
  connect(BtnExit, &QPushButton::clicked, this, &QWidget::close);
  connect(BtnPrint, &QPushButton::clicked, this, &TfrmZYSF_YLXM00_JH0000::BtnPrintClick);
  connect(BtnTSDY, &QPushButton::clicked, this, &TfrmZYSF_YLXM00_JH0000::BtnTSDYClick);
  connect(btnShow, &QPushButton::clicked, this, &TfrmZYSF_YLXM00_JH0000::btnShowClick);
}

// Qt sends a show event each time the window is shown, not just the first time. The flag keeps
// FormShow to one run, so a period or ward the user has entered isn't reset when the window is
// hidden and shown again.
void TfrmZYSF_YLXM00_JH0000::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!shown_) FormShow();
  shown_ = true;
}

void TfrmZYSF_YLXM00_JH0000::FormShow() {
  // PeriodInputs is a temporary bundle of the four date and time editors; set() writes the default
  // period into them, worked out from today, the configured start and end times and the
  // department's hospital.
  PeriodInputs{edFromDate, edToDate, edFromTime, edToTime}.set(DefaultPeriod(
      db_, PeriodDefault::P1, QDate::currentDate(), Params().StatStartTime, Params().StatEndTime, Session().DeptHospitalId));
  edBQMC00->clear();
  // Added before the query, so the list has a usable first entry even when reading the wards
  // fails.
  edBQMC00->addItem(kAllWards);
  try {
    QSqlQuery q = db_.select(QStringLiteral("select BMMC00 from VW_ZY_BQMC00 where BMXZ00 = '9' order by BH0000"));
    while (q.next()) edBQMC00->addItem(q.value(0).toString().trimmed());
    // The statement is finished before the transaction it read in is ended. Nothing was written,
    // so the rollback loses nothing.
    q.finish();
    db_.rollback();
  } catch (const DbError& e) {
    // The transaction is ended before the message appears, so it isn't held open while the user
    // reads it.
    db_.rollback();
    ShowDbError(windowTitle(), QStringLiteral("读取病区失败!"), e.text());
  }
  edBQMC00->setCurrentIndex(0);
}

void TfrmZYSF_YLXM00_JH0000::setButtons(bool on) {
  for (QPushButton* b : {BtnPrint, BtnTSDY, btnShow}) b->setEnabled(on);
}

// The call needs its namespace prefix: inside the class the plain name finds this member, which
// takes no arguments and hides the free function.
QString TfrmZYSF_YLXM00_JH0000::PeriodText() const {
  const ReportPeriod p = PeriodInputs{edFromDate, edToDate, edFromTime, edToTime}.period();
  return report_framework::PeriodText(QStringLiteral("统计时间"), p);
}

// Both queries get the same filter object, so the two tabs describe the same selection. The
// summary runs first and decides whether the detail query is needed at all.
void TfrmZYSF_YLXM00_JH0000::BtnQueryClick() {
  // The ward box is editable and can be emptied. Putting the text back in the box, not just in the
  // filter, makes the screen and the printed title show it too.
  if (edBQMC00->currentText().trimmed().isEmpty()) edBQMC00->setEditText(kAllWards);
  // The filter was chosen against the previous rows, so it is dropped before new ones arrive.
  DetailFilter->ClearFilter();
  ChargeItemFilter f;
  f.period = PeriodInputs{edFromDate, edToDate, edFromTime, edToTime}.period();
  f.operatorName = edCZYXM0->text();
  f.ward = edBQMC00->currentText();
  try {
    Summary->setRows(ChargeItemSummary(db_, f));
    Summary->setColumns({column("XMBH00", "项目编码", 90, GridFooter::StaticText), column("XMMC00", "项目名称", 180, GridFooter::Count),
                         column("SL0000", "次数", 70, GridFooter::Sum), column("HJJE00", "合计金额", 90, GridFooter::Sum, "#,###.00"),
                         column("JMBZ00", "标志", 50)});
    // With no summary rows the detail query is skipped. The detail model may still hold an earlier
    // result, so it is emptied, and the buttons are disabled because there is nothing to print.
    if (Summary->rowCount() == 0) {
      Detail->setRows(GridRowSet());
      setButtons(false);
      ShowCaptionedBox(QStringLiteral("系统提示"), QStringLiteral("系统查找不到满足条件的信息!"), BoxInfo);
      edFromDate->setFocus();
      return;
    }
    Detail->setRows(ChargeItemDetail(db_, f));
    // Unit price, quantity and reduction carry no footer; the amount is the one summed column.
    // BtnPrintClick looks up HJJE00 in whichever model is in front, so both column sets must keep
    // that field and its Sum footer.
    Detail->setColumns({column("BMMC00", "病区名称", 90, GridFooter::StaticText), column("ZYH000", "住院号", 90, GridFooter::Count),
                        column("RYCWH0", "床号", 50), column("XM0000", "姓名", 70), column("XMMC00", "项目名称", 160),
                        column("XMDJ00", "单价", 70, GridFooter::None, "#,###.00"), column("XMSL00", "数量", 60),
                        column("HJJE00", "合计金额", 90, GridFooter::Sum, "#,###.00"), column("CZYXM0", "操作员", 70),
                        column("CZRQ00", "操作日期", 80), column("CZSJ00", "操作时间", 70),
                        column("JMJE00", "减免金额", 80, GridFooter::None, "#,###.00"), column("JMSHR0", "减免审核人", 80),
                        column("JMYY00", "减免原因", 120), column("CXBZ00", "标志", 50)});
    setButtons(true);
  } catch (const DbError& e) {
    ShowDbError(windowTitle(), QStringLiteral("住院收费项目稽核统计失败!"), e.text());
  }
}

// Index 0 is the summary because its tab is added first. Both print handlers make the same test
// for their titles, so a change of tab order has to be carried into all three.
TDBGridEh* TfrmZYSF_YLXM00_JH0000::FrontGrid() const {
  return PageControl1->currentIndex() == 0 ? DBGridEh1 : DBGridEh2;
}

// The total is taken from the grid's own footer text, not calculated again, so paper and screen
// agree. For all wards the title reads as the hospital name followed by 所有病区住院收费项目汇总表.
void TfrmZYSF_YLXM00_JH0000::BtnPrintClick() {
  const bool summary = PageControl1->currentIndex() == 0;
  GridModel* model = summary ? Summary : Detail;
  const int amount = model->columnOfField(QStringLiteral("HJJE00"));
  // A negative index means the model has no such column; the total is then printed blank.
  const QString total = amount >= 0 ? model->footerValue(amount) : QString();
  const QString title = Session().HospitalShortName + edBQMC00->currentText().trimmed() +
                        (summary ? QStringLiteral("住院收费项目汇总表") : QStringLiteral("住院收费项目明细表"));
  const QString period = PeriodText();
  // The callback captures the locals by reference, so it is valid only while this method is
  // running.
  printing::PrintGridReport([&](printing::TfrmMZSF_PreviewSFRBB& f) {
    f.qrlbHJJE00_L = QStringLiteral("合计金额:");
    f.qrlbHJJE00_V = total;
    f.lblSFY = Session().OperatorName;
    f.lblYY = period;
    printing::BuildQuickRepFromGridEh(FrontGrid(), f, title);
  });
}

void TfrmZYSF_YLXM00_JH0000::BtnTSDYClick() {
  const bool summary = PageControl1->currentIndex() == 0;
  printing::PrintGrid(FrontGrid(),
                      Session().HospitalShortName +
                          (summary ? QStringLiteral("住院收费项目汇总表") : QStringLiteral("住院收费项目明细表")),
                      PeriodText(), ReportFooter(Session().OperatorName, QDate::currentDate()), QString(), QString(), QString());
}

void TfrmZYSF_YLXM00_JH0000::btnShowClick() {
  try {
    // One agent serves both grids, so it is pointed at the front grid on each click before it is
    // set up and opened.
    Agent->Source = FrontGrid();
    Agent->AgentCreate();
    Agent->ShowOptions();
  } catch (const std::exception&) {
    // The chooser is a convenience: whatever fails leaves the grid as it is.
  }
}

// A double click on the detail grid opens the filter dialog and is swallowed, so the grid does not
// act on it as well. Other events pass on to the base class.
bool TfrmZYSF_YLXM00_JH0000::eventFilter(QObject* watched, QEvent* event) {
  if (watched == DBGridEh2->viewport() && event->type() == QEvent::MouseButtonDblClick) {
    DetailFilter->ShowFilterDialog();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void TfrmZYSF_YLXM00_JH0000::closeEvent(QCloseEvent* event) {
  DetailFilter->ClearFilter();
  QWidget::closeEvent(event);
}

// ---------------------------------------------------------------- changes

namespace {

// Finds the combo box by the object name given in addControls, so the two names must stay the
// same. The text is empty while nothing is selected.
QString changeKind(const TfrmReportWindow& w) { return Control<QComboBox>(w, "edBDYY00")->currentText(); }

// Depends on adjustColumns having given HJJE00 its Sum footer; without that column the result is
// an empty string.
QString amountTotal(const TfrmReportWindow& w) {
  const int c = w.Result->columnOfField(QStringLiteral("HJJE00"));
  return c >= 0 ? w.Result->footerValue(c) : QString();
}

QString changeTitle(const TfrmReportWindow& w) {
  return Session().HospitalShortName + QStringLiteral("费用变动(") + changeKind(w) + QStringLiteral(")统计表");
}

}  // namespace

// Gathers the settings and callbacks for one report. The callbacks take the window as an argument
// instead of capturing one, so each window can be given a spec of its own from this function.
ReportSpec ChargeChangeAuditSpec() {
  ReportSpec s;
  s.caption = QStringLiteral("住院费用变动情况稽核");
  s.failureCaption = QStringLiteral("住院费用变动情况稽核统计失败!");
  s.period = PeriodDefault::P3;
  s.periodLabel = QStringLiteral("操作日期");
  s.operatorLookup = true;
  s.operatorView = QStringLiteral("VW_ZY_YGBM00");
  s.enterMovesFocus = true;
  s.branch = true;
  s.run = RunKind::R2;
  s.checkEmpty = true;
  s.emptyText = QStringLiteral("没有满足条件的信息,请重新输入查询条件进行统计!");
  s.emptyCaption = QStringLiteral("信息提示");
  s.printCaption = QStringLiteral("打印列表");
  s.hasSpecial = true;
  s.specialCaption = QStringLiteral("特殊打印");
  s.addControls = [](TfrmReportWindow& w, QBoxLayout* box) {
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("变动原因"), w.GroupBox1));
    auto* kind = new QComboBox(w.GroupBox1);
    kind->setObjectName(QStringLiteral("edBDYY00"));
    kind->addItems(ChargeChangeKinds());
    // Filling an empty combo box selects its first item. Clearing the selection forces a
    // deliberate choice, since beforeRun refuses an empty kind.
    kind->setCurrentIndex(-1);
    row->addWidget(kind);
    row->addWidget(new QLabel(QStringLiteral("住院号"), w.GroupBox1));
    auto* number = new QLineEdit(w.GroupBox1);
    number->setObjectName(QStringLiteral("edZYH000"));
    row->addWidget(number);
    // 刷新 shows every row of the run again, whatever the filter hid.
    auto* refresh = new QPushButton(QStringLiteral("刷新"), w.GroupBox1);
    refresh->setObjectName(QStringLiteral("btnRefresh"));
    refresh->setAutoDefault(false);
    // The window is passed as context object, so Qt drops the connection when the window is
    // destroyed and the captured reference is not used after that.
    QObject::connect(refresh, &QPushButton::clicked, &w, [&w] { w.DbGridEhFilter1->ClearFilter(); });
    row->addWidget(refresh);
    box->addLayout(row);
    // The pending reductions carry no day or operator: those inputs rest.
    QObject::connect(kind, &QComboBox::currentTextChanged, &w, [&w](const QString& text) {
      const bool pending = text == kPendingItemReductions;
      // Choosing another kind enables the inputs again. Disabling does not clear them: compose
      // still passes on the dates and operator they hold. The list type is spelled out because the
      // inputs are of different widget classes.
      for (QWidget* input : std::initializer_list<QWidget*>{w.edFromDate, w.edToDate, w.edSFY000}) input->setEnabled(!pending);
    });
  };
  // Returns false when no kind is chosen, after telling the user and moving the focus to the combo
  // box. The grid filter is cleared first, so that happens even when the run is refused.
  s.beforeRun = [](TfrmReportWindow& w) {
    w.DbGridEhFilter1->ClearFilter();
    if (changeKind(w).isEmpty()) {
      ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("请先输入变动原因后再进行查询!"), BoxInfo);
      Control<QComboBox>(w, "edBDYY00")->setFocus();
      return false;
    }
    return true;
  };
  // Collects the window's inputs into a filter; the SQL text and its bind values come back through
  // the two reference parameters. Only whole days are passed here, without the times of day that
  // the charge item audit uses.
  s.compose = [](const TfrmReportWindow& w, QString& sql, Binds& binds) {
    ChargeChangeFilter f;
    f.kind = changeKind(w);
    f.fromDate = w.edFromDate->date();
    f.toDate = w.edToDate->date();
    f.operatorName = w.operatorText();
    f.inpatientNo = Control<QLineEdit>(w, "edZYH000")->text();
    f.branch = w.as_YYID00();
    ComposeChargeChanges(f, sql, binds);
  };
  s.captions.named = {{QStringLiteral("ZYH000"), QStringLiteral("住院号")},   {QStringLiteral("XM0000"), QStringLiteral("姓名")},
                      {QStringLiteral("CZRQ00"), QStringLiteral("操作日期")}, {QStringLiteral("CZSJ00"), QStringLiteral("操作时间")},
                      {QStringLiteral("SQCZYM"), QStringLiteral("操作员")},   {QStringLiteral("XMMC00"), QStringLiteral("项目名称"), 20},
                      {QStringLiteral("HJJE00"), QStringLiteral("金额")},     {QStringLiteral("JMSHR0"), QStringLiteral("审批人")},
                      {QStringLiteral("JMYY00"), QStringLiteral("审批原因")}, {QStringLiteral("ZXRQ00"), QStringLiteral("审批日期")},
                      {QStringLiteral("DQBQMC"), QStringLiteral("病区")},     {QStringLiteral("RYCWH0"), QStringLiteral("床号")}};
  // The operator caption above belongs to SQCZYM; CZYXM0 is kept out of the grid.
  s.captions.hidden = {QStringLiteral("CZYXM0"), QStringLiteral("YYID00")};
  // Field names are matched without regard to case, and a field that is absent is simply passed
  // over. The Sum footer set here is the source of the total in both printed forms.
  s.adjustColumns = [](const TfrmReportWindow&, Database&, qint64, std::vector<GridColumnSpec>& columns) {
    for (GridColumnSpec& c : columns) {
      if (c.field.compare(QLatin1String("ZYH000"), Qt::CaseInsensitive) == 0) {
        c.footer = GridFooter::StaticText;
        c.footerText = QStringLiteral("合计:");
      }
      if (c.field.compare(QLatin1String("HJJE00"), Qt::CaseInsensitive) == 0) c.footer = GridFooter::Sum;
    }
  };
  s.print = [](TfrmReportWindow& w) {
    const QString total = amountTotal(w);
    const QString title = changeTitle(w);
    printing::PrintGridReport([&](printing::TfrmMZSF_PreviewSFRBB& f) {
      // The label carries the whole phrase, so a footer of 1234.50 prints as 合计: 1234.50 元, and
      // the separate value field is cleared to keep the amount from appearing twice.
      f.qrlbHJJE00_L = QStringLiteral("合计: ") + total + QStringLiteral(" 元");
      f.qrlbHJJE00_V.clear();
      f.lblSFY = Session().OperatorName;
      f.lblYY = QStringLiteral("统计时间:") + today();
      printing::BuildQuickRepFromGridEh(w.DBGridEh1, f, title);
    });
  };
  s.titleOf = [](const TfrmReportWindow& w) { return changeTitle(w); };
  // Shows the chosen days, for example 统计时间:2024-03-01 至 2024-03-31.
  s.gridSubtitle = [](const TfrmReportWindow& w) {
    return QStringLiteral("统计时间:") + w.edFromDate->date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 至 ") +
           w.edToDate->date().toString(QStringLiteral("yyyy-MM-dd"));
  };
  s.gridFooter = [](const TfrmReportWindow& w) {
    return QStringLiteral("审核人:_________ 合计: ") + amountTotal(w) + QStringLiteral(" 元") + QStringLiteral("   制表人: ") +
           Session().OperatorName + QStringLiteral("   制表时间:") + today();
  };
  s.specialRoute = PrintRoute::G;
  return s;
}

// The window is created without a parent and is not shown here; both are left to the caller. The
// object name is set after construction, so code in the constructor cannot rely on it.
TfrmReportWindow* NewChargeChangeAudit(Database& db) {
  auto* w = new TfrmReportWindow(db, ChargeChangeAuditSpec());
  w->setObjectName(QStringLiteral("frmZYSF_FYYHTJ"));
  return w;
}

}  // namespace his::report_framework
