/*
 * Describes the inpatient receipt usage report to the general report window and provides the
 * detail window opened from one of its rows. ReceiptUsageReportSpec fills a ReportSpec with
 * settings, SQL and callbacks that reach the extra inputs by object name. A double click turns the
 * current row and the window's period into a UsageRowKey; the detail window keeps that key, loads
 * its papers on first show, and offers filtering and two ways of printing.
 */
#include "report_framework/receipt_usage_reports.h"

#include <QBoxLayout>
#include <QDateEdit>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSqlQuery>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "core/messages/messages.h"
#include "core/session/session_state.h"
#include "core/widgets/base_forms.h"
#include "core/widgets/grid_filter.h"
#include "core/widgets/grid_model.h"
#include "core/widgets/input_controls.h"
#include "core/widgets/lookup_edit.h"
#include "printing/grid_report.h"
#include "printing/print_grid_form.h"

namespace his::report_framework {

namespace {

const QString kUsageTitle = QStringLiteral("住院票据使用情况报表");

// Accepts digits or nothing; the text is passed on as text, so leading zeros survive. The
// validator belongs to the edit.
QLineEdit* numberEdit(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
  return e;
}


// Returns 0 when no cashier is chosen. The text is tested too, so emptying the box counts as no
// choice whatever ResultFields still holds, and the size test protects the read of the sixth
// field.
qint64 chosenCashier(const TfrmReportWindow& w) {
  auto* edit = Control<TInputEditBDE>(w, "edCZY000");
  if (!edit || edit->text().trimmed().isEmpty() || edit->ResultFields.size() < 6) return 0;
  return edit->ResultFields.at(5).trimmed().toLongLong();
}

}  // namespace

// The callbacks without captures get the window as a parameter, so one spec holds no state of a
// particular window.
ReportSpec ReceiptUsageReportSpec() {
  ReportSpec s;
  s.caption = QStringLiteral("住院票据使用情况日报表");
  s.failureCaption = QStringLiteral("住院票据使用情况统计失败!");
  s.period = PeriodDefault::P1;
  s.branch = true;
  s.hasSpecial = true;
  s.specialCaption = QStringLiteral("特殊打印(&P)");
  s.procedure = QStringLiteral("SP_ZY_PJSYQK_RBB000");
  // Nothing reads the runs again once the grid holds them (the detail reads
  // the papers): the run rolls its batch back instead of keeping it for a
  // delete at the next run.
  s.run = RunKind::R1b;
  // The object names given here are the keys by which chosenCashier and the callbacks below find
  // the inputs; renaming one means changing its lookups as well.
  s.addControls = [](TfrmReportWindow& w, QBoxLayout* box) {
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("收费员"), w.GroupBox1));
    auto* cashier = new TInputEditBDE(w.GroupBox1);
    cashier->setObjectName(QStringLiteral("edCZY000"));
    cashier->QueryOption = StaffLookupOver(QStringLiteral("VW_SF_YGBM00"), {"YGBH00", "员工编号", "0", "否"});
    row->addWidget(cashier);
    row->addWidget(new QLabel(QStringLiteral("票据类型"), w.GroupBox1));
    auto* kind = new TExpandComboBox(w.GroupBox1);
    kind->setObjectName(QStringLiteral("edPJLXMC"));
    row->addWidget(kind);
    box->addLayout(row);
    auto* numbers = new QHBoxLayout;
    numbers->addWidget(new QLabel(QStringLiteral("开始票据"), w.GroupBox1));
    numbers->addWidget(numberEdit(w.GroupBox1, "UMEdtQspjh"));
    numbers->addWidget(new QLabel(QStringLiteral("结束票据"), w.GroupBox1));
    numbers->addWidget(numberEdit(w.GroupBox1, "UMEdtZzpjh"));
    box->addLayout(numbers);
  };
  // Items and values are built in parallel, starting with an empty item that stands for no choice
  // of kind. Clearing first keeps a repeated call from doubling the list.
  s.fillControls = [](TfrmReportWindow& w) {
    auto* kind = Control<TExpandComboBox>(w, "edPJLXMC");
    kind->clear();
    QStringList values{QString()};
    kind->addItem(QString());
    QSqlQuery q = w.db().select(QStringLiteral("select PLMC00, PLBH00 from VW_BM_PJLXB0 where PLBH00 in (3, 4, 8, 10)"
                                               " order by PLBH00"));
    while (q.next()) {
      kind->addItem(q.value(0).toString().trimmed());
      values << q.value(1).toString();
    }
    kind->setValues(values);
    kind->setCurrentIndex(0);
  };
  // The two numbers must be given together or both left empty. Returning false after the message
  // refuses the run; which number is larger is not compared here.
  s.beforeRun = [](TfrmReportWindow& w) {
    const bool start = !Control<QLineEdit>(w, "UMEdtQspjh")->text().trimmed().isEmpty();
    const bool end = !Control<QLineEdit>(w, "UMEdtZzpjh")->text().trimmed().isEmpty();
    if (end && !start) {
      ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("终止号不为空，起始号不能为空！"), BoxWarning);
      return false;
    }
    if (start && !end) {
      ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("起始号不为空，终止号不能为空！"), BoxWarning);
      return false;
    }
    return true;
  };
  // The kind is passed by its displayed name, with "0" when none is chosen, and the cashier by
  // number, again 0 for none. Empty serial numbers go through as empty texts.
  s.inputs = [](const TfrmReportWindow& w) {
    const QString kind = Control<TExpandComboBox>(w, "edPJLXMC")->currentText().trimmed();
    return std::vector<ProcInput>{{QStringLiteral("AS_PJQS00"), Control<QLineEdit>(w, "UMEdtQspjh")->text().trimmed()},
                                  {QStringLiteral("AS_PJZZ00"), Control<QLineEdit>(w, "UMEdtZzpjh")->text().trimmed()},
                                  {QStringLiteral("AS_PJLXMC"), kind.isEmpty() ? QStringLiteral("0") : kind},
                                  {QStringLiteral("AD_SFY000"), chosenCashier(w)}};
  };
  // The aliases, such as YXPJZS for GHKS08, are the field names the captions below refer to.
  // GHKS10 and GHKS01 are selected for CurrentUsageRow, which reads kind and cashier from them.
  s.select = QStringLiteral(
      "select A.GHRQ00, A.BEIZH5 PJQZMC, B.ZWXM00, A.BEIZH1, A.BEIZH3, A.BEIZH2, A.BEIZH4, cast(A.GHKS04 as integer) GHKS04,"
      " A.GHKS05, cast(A.GHKS06 as integer) GHKS06, A.GHKS07, cast(A.GHKS08 as integer) YXPJZS, A.GHKS09 YXPJJE,"
      " cast(A.GHKS10 as integer) GHKS10, cast(A.GHKS01 as integer) GHKS01"
      " from BM_GHKSTJ A left join BM_YGBM00 B on A.GHKS01 = B.YGBH00 where A.ID0000 = :lvID0000"
      " order by A.DYID00, A.GHRQ00, B.ZWXM00, A.BEIZH1");
  s.scratchTables = {QStringLiteral("BM_GHKSTJ")};
  s.captions.named = {{QStringLiteral("GHRQ00"), QStringLiteral("票据类型")},
                      {QStringLiteral("PJQZMC"), QStringLiteral("票据前缀")},
                      {QStringLiteral("ZWXM00"), QStringLiteral("收费员")},
                      {QStringLiteral("BEIZH1"), QStringLiteral("票据起始号")},
                      {QStringLiteral("BEIZH3"), QStringLiteral("起始时间")},
                      {QStringLiteral("BEIZH2"), QStringLiteral("票据终止号")},
                      {QStringLiteral("BEIZH4"), QStringLiteral("终止时间")},
                      {QStringLiteral("GHKS04"), QStringLiteral("票据张数")},
                      {QStringLiteral("GHKS05"), QStringLiteral("票据金额")},
                      {QStringLiteral("GHKS06"), QStringLiteral("作废张数")},
                      {QStringLiteral("GHKS07"), QStringLiteral("作废金额")},
                      {QStringLiteral("YXPJZS"), QStringLiteral("有效票据张数")},
                      {QStringLiteral("YXPJJE"), QStringLiteral("有效票据金额")}};
  s.captions.unformatted = {QStringLiteral("GHKS04"), QStringLiteral("GHKS06"), QStringLiteral("YXPJZS")};
  // Hidden, not dropped: the double click still needs both values from the row.
  s.captions.hidden = {QStringLiteral("GHKS10"), QStringLiteral("GHKS01")};
  s.titleOf = [](const TfrmReportWindow&) { return Session().HospitalShortName + kUsageTitle; };
  s.listOperator = [](const TfrmReportWindow&) { return Session().OperatorName; };
  // The date printed here is the workstation's date at the time of printing, not the report's
  // period.
  s.gridFooter = [](const TfrmReportWindow&) {
    return QStringLiteral("制表人签名：        复核员签名：         制表时间:") +
           QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
  };
  s.printRoute = PrintRoute::L;
  s.specialRoute = PrintRoute::G;
  // With no row shown there is no key to build, so nothing opens. The key is a copy, which means
  // later changes in the report do not alter a detail window already open.
  s.doubleClick = [](TfrmReportWindow& w) {
    if (w.Result->shownRowCount() == 0) return;
    ShowBeside(&w, new TfrmZYSF_ZYPJQK_RBB0MX(w.db(), CurrentUsageRow(w)));
  };
  return s;
}

TfrmReportWindow* NewReceiptUsageReport(Database& db) {
  auto* w = new TfrmReportWindow(db, ReceiptUsageReportSpec());
  w->setObjectName(QStringLiteral("frmZYSF_ZYPJQK_RBB000"));
  return w;
}

// Kind, cashier and the two end serials come from the current row, while dates and times come from
// the window's period, as the row holds no period in a form the detail query could use.
UsageRowKey CurrentUsageRow(const TfrmReportWindow& w) {
  UsageRowKey k;
  k.kind = w.CurrentValue(QStringLiteral("GHKS10")).toInt();
  k.cashier = w.CurrentValue(QStringLiteral("GHKS01")).toLongLong();
  k.first = w.CurrentValue(QStringLiteral("BEIZH1"));
  k.last = w.CurrentValue(QStringLiteral("BEIZH2"));
  const ReportPeriod p = w.period();
  k.fromDate = p.fromDate;
  k.toDate = p.toDate;
  k.fromTime = p.fromTime;
  k.toTime = p.toTime;
  return k;
}

// Builds the buttons, grid and filter but reads nothing; the papers are loaded at the first show,
// using the key stored here.
TfrmZYSF_ZYPJQK_RBB0MX::TfrmZYSF_ZYPJQK_RBB0MX(Database& db, UsageRowKey key, QWidget* parent)
    : QWidget(parent), db_(db), key_(std::move(key)) {
  setObjectName(QStringLiteral("frmZYSF_ZYPJQK_RBB0MX"));
  setWindowTitle(QStringLiteral("住院票据使用情况日报表明细"));
  auto* bar = new QHBoxLayout;
  bar->addStretch(1);
  // The tuples carry the addresses of the button members, so the loop can create each button and
  // store it in its member in one go.
  for (auto [b, caption, name] : {std::tuple{&BtnPrint, "打印(&P)", "BtnPrint"},
                                  std::tuple{&BtnTSDY, "特殊打印(&T)", "BtnTSDY"},
                                  std::tuple{&BtnExit, "退出(&X)", "BtnExit"}}) {
    *b = new QPushButton(QString::fromUtf8(caption), this);
    (*b)->setObjectName(QString::fromLatin1(name));
    (*b)->setAutoDefault(false);
    bar->addWidget(*b);
  }
  Result = new GridModel(this);
  DBGrid1 = new TDBGridEh(this);
  DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
  DBGrid1->setGridModel(Result);
  DBGrid1->verticalHeader()->hide();
  DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Mouse events of an item view arrive at its viewport, so the event filter has to sit there and
  // not on the grid itself to see double clicks.
  DBGrid1->viewport()->installEventFilter(this);
  Filter = new TDbGridEhFilter(DBGrid1);
  auto* root = new QVBoxLayout(this);
  root->addLayout(bar);
  root->addWidget(DBGrid1, 1);
  connect(BtnPrint, &QPushButton::clicked, this, &TfrmZYSF_ZYPJQK_RBB0MX::BtnPrintClick);
  connect(BtnTSDY, &QPushButton::clicked, this, &TfrmZYSF_ZYPJQK_RBB0MX::BtnTSDYClick);
  connect(BtnExit, &QPushButton::clicked, this, &TfrmZYSF_ZYPJQK_RBB0MX::BtnExitClick);
  // Ties both print buttons to the rows currently shown, so they go off when no row is left and
  // come back with the rows. It runs whenever the model resets or replaces rows, and once below to
  // set the state of the still empty grid.
  auto follow = [this] {
    const bool any = Result->shownRowCount() > 0;
    BtnPrint->setEnabled(any);
    BtnTSDY->setEnabled(any);
  };
  connect(Result, &GridModel::modelReset, this, follow);
  connect(Result, &GridModel::rowsReplaced, this, follow);
  follow();
}

void TfrmZYSF_ZYPJQK_RBB0MX::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!shown_) FormShow();
  // Set after the load whether or not it succeeded, so a failed read is not tried again when this
  // window is shown a second time.
  shown_ = true;
}

void TfrmZYSF_ZYPJQK_RBB0MX::FormShow() {
  // Cleared before the new rows arrive, so that an old filter cannot hide some of them.
  Filter->ClearFilter();
  try {
    Result->setRows(ReceiptUsageDetail(db_, key_));
  } catch (const DbError& e) {
    ShowDbError(windowTitle(), QStringLiteral("读取票据明细失败!"), e.text());
    // Leaves without setting columns; the user has seen the error and the buttons keep their
    // state.
    return;
  }
  // Makes one column with a common width; the format defaults to none and is given for the amount
  // alone, so 1234.5 shows as 1,234.50.
  auto col = [](const char* field, const char* caption, const char* format = "") {
    GridColumnSpec c;
    c.field = QString::fromLatin1(field);
    c.caption = QString::fromUtf8(caption);
    c.width = 110;
    c.displayFormat = QString::fromLatin1(format);
    return c;
  };
  Result->setColumns({col("PLMC00", "票据类型"), col("ZWXM00", "收费员"), col("PJXH00", "票据号"),
                      col("PJJE00", "票据金额", "#,###.00"), col("PJZTMC", "票据状态")});
  const bool any = Result->shownRowCount() > 0;
  BtnPrint->setEnabled(any);
  BtnTSDY->setEnabled(any);
}

void TfrmZYSF_ZYPJQK_RBB0MX::BtnPrintClick() {
  // The callback prepares the report form: the total's label and value and the lblYY text are
  // emptied, the operator is entered, and then the grid's content is built in under the same title
  // as the summary report.
  printing::PrintGridReport([&](printing::TfrmMZSF_PreviewSFRBB& f) {
    f.qrlbHJJE00_L.clear();
    f.qrlbHJJE00_V.clear();
    f.lblSFY = Session().OperatorName;
    f.lblYY.clear();
    printing::BuildQuickRepFromGridEh(DBGrid1, f, Session().HospitalShortName + kUsageTitle);
  });
}

// Goes through the general grid printer instead, with the detail title, no subtitle and a footer
// made from the operator and today's date.
void TfrmZYSF_ZYPJQK_RBB0MX::BtnTSDYClick() {
  printing::PrintGrid(DBGrid1, Session().HospitalShortName + QStringLiteral("住院票据使用情况明细表"), QString(),
                      ReportFooter(Session().OperatorName, QDate::currentDate()), QString(), QString(), QString());
}

void TfrmZYSF_ZYPJQK_RBB0MX::DBGrid1DblClick() { Filter->ShowFilterDialog(); }

void TfrmZYSF_ZYPJQK_RBB0MX::BtnExitClick() {
  // The filter is cleared before closing, while the grid it works on is still in use.
  Filter->ClearFilter();
  close();
}

// Handles a double click on the grid's viewport by opening the filter dialog and returns true,
// which keeps the grid from handling the same click. Everything else goes on to the base class.
bool TfrmZYSF_ZYPJQK_RBB0MX::eventFilter(QObject* watched, QEvent* event) {
  if (watched == DBGrid1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
    DBGrid1DblClick();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace his::report_framework
