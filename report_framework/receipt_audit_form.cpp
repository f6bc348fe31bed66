/*
 * Lets an auditor list the inpatient papers used in a period and act on one row of that list. A
 * query turns the choices in the top box into SQL and binds, loads the rows into the grid model
 * and keeps the SQL so that a click on a column title can run it again in another order. The row
 * actions read the current row into a PaperRow, ask the service what it stands for, and show its
 * refusal or hand the answer to the replaceable functions in AuditPaperPrinters. The choice lists
 * are filled at the first show, before a change in them may start a query.
 */
#include "report_framework/receipt_audit_form.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QStyledItemDelegate>
#include <QTimeEdit>

#include "cashier/hand_in_print_routines.h"
#include "cashier/hzyl_data_file.h"
#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/rights/form_registry.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"
#include "core/widgets/base_forms.h"
#include "core/widgets/grid_filter.h"
#include "core/widgets/grid_model.h"
#include "core/widgets/grid_sort.h"
#include "core/widgets/input_controls.h"
#include "core/widgets/lookup_edit.h"
#include "daily_bills/bill_detail_form.h"
#include "daily_bills/bill_detail_print.h"
#include "daily_bills/invoice_charges_service.h"
#include "printing/grid_report.h"
#include "printing/invoice_templates.h"
#include "printing/print_grid_form.h"
#include "printing/settlement_invoice_print.h"
#include "report_framework/report_window.h"

namespace his::report_framework {

namespace {

// Used twice: to hide the menu item when no such form is registered, and to create the form by
// name. Both must ask for the same text.
const QString kSettlementForm = QStringLiteral("TfrmZYSF_SHOW00_JZXX00");

// The callers compare the answer with a capital "Y" exactly, so other texts, a small "y" included,
// count as switched off.
QString param(const char* name, const char* fallback) {
  return StoreParam(QString::fromLatin1(name), QString::fromLatin1(fallback));
}

// The caption is read as UTF-8 because it holds Chinese text; the object name is passed on as it
// stands.
QPushButton* button(QWidget* parent, const char* caption, const char* name) {
  return ReportButton(parent, QString::fromUtf8(caption), name);
}

// The list's colours by what became of each paper.
class PaperColourDelegate : public QStyledItemDelegate {
 public:
  // The model is borrowed, not owned: the form is the parent of both the model and the grid that
  // owns this delegate.
  PaperColourDelegate(GridModel* model, QObject* parent) : QStyledItemDelegate(parent), model_(model) {}
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    // Finds a column by field name on each call, since a query sets the columns anew; a field that
    // is not there reads as empty text. The view's row is taken as the model's row, as in
    // CurrentPaper, so a proxy model put between them would colour the wrong papers.
    auto value = [&](const char* field) {
      const int c = model_->columnOfField(QString::fromLatin1(field));
      return c < 0 ? QString() : model_->editText(index.row(), c);
    };
    // Several of these fields are in hidden columns, which BtnQueryClick has to keep loading for
    // the colours to work. An empty PLBH00 becomes kind 0.
    const PaperColours c = PaperRowColours(value("JZDH00"), value("SFYBBZ"), value("XM0000"), value("PJZT00"),
                                           value("PJZTMC"), value("PLBH00").toInt(), value("QRBZ00"));
    // An invalid colour means no opinion, and the grid's own colour stays. Only the normal text
    // role is changed, so a selected row keeps its highlight text.
    if (c.background.isValid()) option->backgroundBrush = c.background;
    if (c.text.isValid()) option->palette.setColor(QPalette::Text, c.text);
  }

 private:
  GridModel* model_;
};


}  // namespace

// The table is built on the first call and handed out by reference, so a function replaced by a
// test stays replaced until it is put back. The default functions ask for HisDb() and the session
// settings when they run, not when the table is built.
PaperPrinters& AuditPaperPrinters() {
  static PaperPrinters printers = [] {
    PaperPrinters p;
    p.previewInvoice = [](qint64 settlement, qint64 paper, const QString& numberText) {
      printing::PreviewJSFP(HisDb(), printing::SessionInvoicePrintSettings(HisDb()), numberText, QStringLiteral("0"),
                            settlement, paper);
    };
    p.printSplit = [](qint64 settlement, qint64 paper, const QString& serial, const QString& mark, int mode) {
      printing::PrintSplitFP(HisDb(), printing::SessionTemplateSettings(HisDb()), QString::number(settlement),
                             QString::number(paper), serial, Params().InvoicePrintMode, mode, mark);
    };
    p.printPublicExpense = [](const QString& serialText, qint64 settlement) {
      printing::PrintGFFP(HisDb(), printing::SessionInvoicePrintSettings(HisDb()), serialText, settlement);
    };
    p.depositReceipt = [](bool refund, const printing::DepositReceiptTexts& texts) {
      if (refund)
        printing::PrintYJJRefundReceipt(HisDb(), texts);
      else
        printing::PrintYJJReceipt(HisDb(), texts);
    };
    p.writeHZYLDataFile = [](qint64 patient, qint64 stay, qint64 settlement) {
      cashier::WriteHZYLDataFile(QString::number(patient), QString::number(stay), QString::number(settlement));
    };
    // Fills the heading of the bill from the settlement's stay, then prints. Without a matching
    // row the heading fields keep their defaults and only the settlement number is set.
    p.billDetail = [](qint64 settlement) {
      // The bill of the settlement's whole chain on the summary layout.
      daily_bills::InvoiceRow row;
      row.settlementNo = settlement;
      // The values are read by position below, so the order of the selected columns must match.
      // Ward and department are left joins: a stay whose code has no entry in BM_BMBM00 still
      // gives its row, with that name empty.
      QSqlQuery q = HisDb().select(QStringLiteral("select J.ZYID00, J.XM0000, B.ZYH000, W.BMMC00, B.RYCWH0, K.BMMC00"
                                                  " from ZY_JZB000 J join ZY_BRXXB0 B on B.ZYID00 = J.ZYID00"
                                                  " left join BM_BMBM00 W on W.BMBH00 = B.RYBQ00"
                                                  " left join BM_BMBM00 K on K.BMBH00 = B.RZKS00 where J.JZDH00 = :j"),
                                   {{QStringLiteral(":j"), settlement}});
      if (q.next()) {
        row.stayId = q.value(0).toLongLong();
        row.name = q.value(1).toString().trimmed();
        row.inpatientNo = q.value(2).toString().trimmed();
        row.ward = q.value(3).toString().trimmed();
        row.bed = q.value(4).toString().trimmed();
        row.department = q.value(5).toString().trimmed();
      }
      q.finish();
      daily_bills::OutputBill(
          daily_bills::FillInvoiceChargesQR(HisDb(), daily_bills::SessionBillPrintSettings(), row, QString()), false);
      // The work here is reading for a printout, so the transaction is ended with a rollback.
      HisDb().rollback();
    };
    return p;
  }();
  return printers;
}

// Builds the widgets, then the layout and tab order, and connects the signals last. The database
// is kept as a reference and must outlive the form. No data is read here; that waits for FormShow.
TfrmZYSF_PJ0000_JH0000::TfrmZYSF_PJ0000_JH0000(Database& db, QWidget* parent) : QWidget(parent), db_(db) {
  // Closing destroys the form, so it has to be created with new, and pointers to it must not be
  // used after a close.
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName(QStringLiteral("frmZYSF_PJ0000_JH0000"));
  setWindowTitle(QStringLiteral("住院票据使用稽核"));
  auto* box = new QGroupBox(QStringLiteral("查询(&S)"), this);
  auto* grid = new QGridLayout(box);
  const PeriodInputs period = AddPeriodInputs(box, grid, QStringLiteral("使用时间"));
  edFromDate = period.fromDate;
  edToDate = period.toDate;
  edFromTime = period.fromTime;
  edToTime = period.toTime;
  edPLMC00 = new QComboBox(box);
  edPLMC00->setObjectName(QStringLiteral("edPLMC00"));
  edPJZTMC = new QComboBox(box);
  edPJZTMC->setObjectName(QStringLiteral("edPJZTMC"));
  // These captions are also values: the chosen text goes into the query's filter as it stands, and
  // BtnTSDYClick compares it with "所有". A new wording here must be followed in both places.
  edPJZTMC->addItems({QStringLiteral("所有"), QStringLiteral("有效"), QStringLiteral("作废"), QStringLiteral("虚拟")});
  edPJZTMC->setCurrentIndex(1);
  edYYJC00 = new TExpandComboBox(box);
  edYYJC00->setObjectName(QStringLiteral("edYYJC00"));
  edCZYXM0 = new TInputEditBDE(box);
  edCZYXM0->setObjectName(QStringLiteral("edCZYXM0"));
  edCZYXM0->QueryOption = StaffLookupOver(QStringLiteral("VW_ZY_YGBM00"));
  grid->addWidget(new QLabel(QStringLiteral("票据类型"), box), 0, 3);
  grid->addWidget(edPLMC00, 0, 4);
  grid->addWidget(new QLabel(QStringLiteral("操作员"), box), 1, 3);
  grid->addWidget(edCZYXM0, 1, 4);
  grid->addWidget(new QLabel(QStringLiteral("票据状态"), box), 0, 5);
  grid->addWidget(edPJZTMC, 0, 6);
  grid->addWidget(new QLabel(QStringLiteral("分院"), box), 1, 5);
  grid->addWidget(edYYJC00, 1, 6);
  BtnQuery = button(box, "统计(&U)", "BtnQuery");
  BtnExit = button(box, "退出(&X)", "BtnExit");
  grid->addWidget(BtnQuery, 0, 7);
  grid->addWidget(BtnExit, 1, 7);
  auto* bar = new QHBoxLayout;
  bar->addStretch(1);
  BtnPrint = button(this, "打印(&P)", "BtnPrint");
  BtnDetail = button(this, "详细信息(&R)", "BtnDetail");
  BtnBill = button(this, "清单明细(&Q)", "BtnBill");
  BtnTSDY = button(this, "特殊打印", "BtnTSDY");
  for (QPushButton* b : {BtnPrint, BtnDetail, BtnBill, BtnTSDY}) bar->addWidget(b);
  Result = new GridModel(this);
  DBGridEh1 = new TDBGridEh(this);
  DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
  DBGridEh1->setGridModel(Result);
  DBGridEh1->verticalHeader()->hide();
  DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
  DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DBGridEh1->setItemDelegate(new PaperColourDelegate(Result, DBGridEh1));
  // Mouse events of a scroll area arrive at its viewport, not at the grid itself, so the filter
  // has to be installed there.
  DBGridEh1->viewport()->installEventFilter(this);
  DBGridEh1->setContextMenuPolicy(Qt::DefaultContextMenu);
  Filter = new TDbGridEhFilter(DBGridEh1);
  PopupMenu1 = new QMenu(this);
  N_JZXX = PopupMenu1->addAction(QStringLiteral("显示结账详细信息..."), this, &TfrmZYSF_PJ0000_JH0000::ShowSettlementClick);
  N_QDMX = PopupMenu1->addAction(QStringLiteral("显示清单明细信息..."), this, &TfrmZYSF_PJ0000_JH0000::BtnBillClick);
  N_Filter = PopupMenu1->addAction(QStringLiteral("过滤..."), this, [this] { Filter->ShowFilterDialog(); });
  N_Refresh = PopupMenu1->addAction(QStringLiteral("刷新..."), this, [this] { Filter->ClearFilter(); });
  N_Audit = PopupMenu1->addAction(QStringLiteral("审核"), this, [this] { AuditClick(true); });
  N_Cancel = PopupMenu1->addAction(QStringLiteral("取消审核"), this, [this] { AuditClick(false); });
  N_HZYL = PopupMenu1->addAction(QStringLiteral("生成合作医疗数据接口"), this, &TfrmZYSF_PJ0000_JH0000::HZYLClick);
  // The audit actions are set each time the menu is about to open, because the current row may
  // have changed since.
  connect(PopupMenu1, &QMenu::aboutToShow, this, &TfrmZYSF_PJ0000_JH0000::PopupMenuOpening);
  StatusBar1 = new QLabel(QStringLiteral("提示  红色:已作废的票据,浅绿色:该票据已回收,浅兰色:医保打印的票据,"
                                         "紫色:未打印就作废的票据,灰色:虚拟的票据"),
                          this);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  auto* root = new QVBoxLayout(this);
  root->addWidget(box);
  root->addLayout(bar);
  root->addWidget(DBGridEh1, 1);
  root->addWidget(StatusBar1);
  // Enter walks the query box as it reads: the period, then kind, operator,
  // state and branch, then 统计.
  const QList<QWidget*> order{edFromDate, edFromTime, edToDate, edToTime, edPLMC00, edCZYXM0, edPJZTMC, edYYJC00, BtnQuery};
  // setTabOrder links just two widgets, so the chain is made pair by pair from the front: nine
  // widgets give eight links.
  for (int i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
  EnterMovesFocus(this);
  setButtons(false);
  connect(BtnQuery, &QPushButton::clicked, this, &TfrmZYSF_PJ0000_JH0000::BtnQueryClick);
  connect(BtnExit, &QPushButton::clicked, this, &QWidget::close);
  connect(BtnPrint, &QPushButton::clicked, this, &TfrmZYSF_PJ0000_JH0000::BtnPrintClick);
  connect(BtnDetail, &QPushButton::clicked, this, &TfrmZYSF_PJ0000_JH0000::BtnDetailClick);
  connect(BtnBill, &QPushButton::clicked, this, &TfrmZYSF_PJ0000_JH0000::BtnBillClick);
  connect(BtnTSDY, &QPushButton::clicked, this, &TfrmZYSF_PJ0000_JH0000::BtnTSDYClick);
  // Sorting runs the last composed query again with its own binds, not with what the inputs show
  // now. A date changed since then therefore has no effect until the next 统计.
  connect(DBGridEh1, &TDBGridEh::sortMarkingChanged, this, [this] {
    // Before the first query there is nothing to run again.
    if (sql_.isEmpty()) return;
    try {
      ReloadSortedByGridTitles(db_, *Result, sql_, binds_, SortColumnsOf(*Result));
      db_.rollback();
    } catch (const DbError& e) {
      db_.rollback();
      ShowDbError(windowTitle(), QStringLiteral("排序失败!"), e.text());
    }
  });
  // The cast gives the braced list a single element type, which the loop needs. A new choice in
  // one of these lists queries at once, while dates, times and the operator wait for 统计.
  for (QComboBox* c : {edPLMC00, edPJZTMC, static_cast<QComboBox*>(edYYJC00)})
    connect(c, &QComboBox::currentIndexChanged, this, [this] {
      // Filling the lists in FormShow changes their current index too; without this test the form
      // would query, and perhaps report an empty result, while it is still opening.
      if (shown_) BtnQueryClick();
    });
}

// A widget can be shown more than once, but the lists must be filled only the first time, or their
// entries would double. shown_ is set after FormShow, so that the index changes made there are
// ignored.
void TfrmZYSF_PJ0000_JH0000::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!shown_) FormShow();
  shown_ = true;
}

void TfrmZYSF_PJ0000_JH0000::FormShow() {
  // The inputs are given by position, both dates and then both times. Swapping two of the same
  // type would still compile, here and in the other places that build a PeriodInputs.
  PeriodInputs{edFromDate, edToDate, edFromTime, edToTime}.set(DefaultPeriod(
      db_, PeriodDefault::P1, QDate::currentDate(), Params().StatStartTime, Params().StatEndTime, Session().DeptHospitalId));
  N_HZYL->setVisible(param("ZY_HZYL_SFQYHZYLJK", "N") == QLatin1String("Y"));
  N_JZXX->setVisible(IsFormRegistered(kSettlementForm));
  try {
    QSqlQuery k = db_.select(QStringLiteral("select PLMC00 from VW_BM_PJLXB0 where PLBH00 in (3, 4, 8, 10, 6) order by PLBH00"));
    while (k.next()) edPLMC00->addItem(k.value(0).toString().trimmed());
    k.finish();
    // Entry i of this list belongs to item i of the combo box, so the two must grow together. "0"
    // stands beside "全 部"; a branch carries its YYID00, which currentValue() hands to the query.
    QStringList values{QStringLiteral("0")};
    edYYJC00->addItem(QStringLiteral("全 部"));
    QSqlQuery b = db_.select(QStringLiteral("select YYJC00, YYID00 from XT_YYXX00 where 1=1"));
    while (b.next()) {
      edYYJC00->addItem(b.value(0).toString().trimmed());
      values << b.value(1).toString().trimmed();
    }
    b.finish();
    edYYJC00->setValues(values);
    db_.rollback();
  } catch (const DbError& e) {
    db_.rollback();
    ShowDbError(windowTitle(), QStringLiteral("读取查询条件失败!"), e.text());
  }
  // shown_ is still false here, so choosing the first entries starts no query.
  edPLMC00->setCurrentIndex(0);
  edYYJC00->setCurrentIndex(0);
}

// These four buttons need a list to work on: they are off from the start and then follow whether
// the last loaded result has rows.
void TfrmZYSF_PJ0000_JH0000::setButtons(bool on) {
  for (QPushButton* b : {BtnPrint, BtnDetail, BtnBill, BtnTSDY}) b->setEnabled(on);
}

// Takes the inputs as they are now, loads the rows, then sets columns, buttons and focus to suit
// them. It also runs after a change in the choice lists and after an audit mark is changed.
void TfrmZYSF_PJ0000_JH0000::BtnQueryClick() {
  // Cleared before the rows change, so that a filter chosen for the old list is not carried over
  // to the new one.
  Filter->ClearFilter();
  PaperFilter f;
  f.period = PeriodInputs{edFromDate, edToDate, edFromTime, edToTime}.period();
  f.kindName = edPLMC00->currentText();
  f.operatorName = edCZYXM0->text();
  f.state = edPJZTMC->currentText();
  f.branch = edYYJC00->currentValue();
  // Kept as members, not locals, because the title sort runs the same text and binds again.
  sql_.clear();
  binds_.clear();
  ComposePapers(f, sql_, binds_);
  try {
    Result->setRows(RunComposedSelect(db_, sql_, binds_));
  } catch (const DbError& e) {
    ShowDbError(windowTitle(), QStringLiteral("住院票据使用稽核统计失败!"), e.text());
    return;
  }
  auto col = [](const char* field, const char* caption, int width = 80, const char* format = "") {
    GridColumnSpec c;
    c.field = QString::fromLatin1(field);
    c.caption = QString::fromUtf8(caption);
    c.width = width;
    c.displayFormat = QString::fromLatin1(format);
    return c;
  };
  const bool slips = edPLMC00->currentText() == QStringLiteral("收费员缴款单");
  std::vector<GridColumnSpec> columns{
      col("PLMC00", "票据类别", 100), col("PJLSH0", "票据流水号"), col("PJXH00", "票据序号", 90), col("DYRQ00", "打印日期"),
      col("DYSJ00", "打印时间", 70),  col("CZYXM0", "操作员", 70),  col("ZYH000", "住院号", 90), col("XM0000", "病人姓名", 70),
      col("XJJE00", "现金金额", 80, "#,###.00"), col("ZZJE00", "转账金额", 80, "#,###.00"),
      col("YHKJE0", "银行卡金额", 80, "#,###.00"), col("PJZTMC", "状态", 50), col("SFDY00", "是否打印", 60),
      col("SFBD00", "是否补打", 60), col("HSRQ00", "回收日期"), col("HSSJ00", "回收时间", 70), col("HSCZXM", "回收操作员", 70),
      col("YHTKJE", "应退还POS", 80, "#,###.00")};
  // Index 6, counted from 0, is ZYH000, the inpatient number, which is hidden for hand-in slips. A
  // column inserted before it shifts this number.
  columns[6].visible = !slips;
  // back() is YHTKJE only while the hidden columns have not been added, so this line must stay
  // before the loop below. The column is shown for 住院发票 alone.
  columns.back().visible = edPLMC00->currentText() == QStringLiteral("住院发票");
  // Carried along unseen. The row colours and CurrentPaper look up fields such as PJH000, PJZT00
  // and QRBZ00 by name, so one that seems unused on screen may still decide what an action does.
  for (const char* hidden : {"PLBH00", "PJH000", "FZPJH0", "OLDPJH", "PJZT00", "PJBH00", "SFYBBZ", "JZDH00", "QRBZ00",
                             "BDBZ00", "CZYKS0", "CZY000", "JKDH00"}) {
    GridColumnSpec c = col(hidden, hidden);
    c.visible = false;
    columns.push_back(c);
  }
  Result->setColumns(columns);
  // Set before the test for an empty list, so that finding nothing also switches the buttons off.
  setButtons(Result->rowCount() > 0);
  if (Result->rowCount() == 0) {
    ShowCaptionedBox(QStringLiteral("系统提示"), QStringLiteral("系统查找不到满足条件的信息!"), BoxInfo);
    edFromDate->setFocus();
    return;
  }
  // Making the first row current gives the row actions a paper to work on at once; CurrentPaper
  // needs a valid current index.
  DBGridEh1->setFocus();
  DBGridEh1->setCurrentIndex(Result->index(0, 0));
}

// Turns the current grid row into the record the service functions take. With no current row it
// returns a PaperRow as constructed, which the callers pass on or test themselves.
PaperRow TfrmZYSF_PJ0000_JH0000::CurrentPaper() const {
  PaperRow r;
  const QModelIndex current = DBGridEh1->currentIndex();
  if (!current.isValid() || Result->rowCount() == 0) return r;
  auto value = [&](const char* field) {
    const int c = Result->columnOfField(QString::fromLatin1(field));
    // Trimmed so that padding from the database cannot spoil exact comparisons, such as the audit
    // mark with "0" or "1".
    return c < 0 ? QString() : Result->editText(current.row(), c).trimmed();
  };
  r.kind = value("PLBH00").toInt();
  r.paper = value("PJH000").toLongLong();
  // A paper that names no main paper is its own. PJH000 500 with an empty FZPJH0 gives 500; with
  // FZPJH0 480 it gives 480.
  r.mainPaper = value("FZPJH0").isEmpty() ? r.paper : value("FZPJH0").toLongLong();
  // Tells whether the list has the column, not whether this row has a value in it. An empty OLDPJH
  // reads as 0 below, and the flag keeps that apart from a missing column.
  r.hasOldSettlement = Result->columnOfField(QStringLiteral("OLDPJH")) >= 0;
  r.oldSettlement = value("OLDPJH").toLongLong();
  r.serial = value("PJXH00");
  r.number = value("PJBH00");
  r.state = value("PJZT00");
  r.split = value("BDBZ00");
  r.name = value("XM0000");
  r.inpatientNo = value("ZYH000");
  r.auditMark = value("QRBZ00");
  return r;
}

// The service decides which document the paper stands for, and the switch only sends it to the
// matching printer. Invoices, split or not, leave the switch with break, as a public expense paper
// may follow; the other kinds return.
void TfrmZYSF_PJ0000_JH0000::BtnDetailClick() {
  const PaperRow row = CurrentPaper();
  // Paper number 0 means no usable row, and the click is ignored without a message.
  if (row.paper == 0) return;
  PaperDocument d;
  try {
    d = ResolvePaperDocument(db_, row, param("ZY_PJJHYJJSFXSCXLL", "N") == QLatin1String("Y"));
  } catch (const DbError& e) {
    db_.rollback();
    ShowDbError(windowTitle(), QStringLiteral("显示票据信息失败!"), e.text());
    return;
  }
  PaperPrinters& p = AuditPaperPrinters();
  switch (d.kind) {
    case PaperDocument::Kind::Refused:
      ShowCaptionedBox(QStringLiteral("系统提示"), d.message, BoxInfo);
      return;
    case PaperDocument::Kind::Invoice:
      // Calling an empty std::function throws std::bad_function_call, so each printer is tested
      // first; one left empty simply shows nothing.
      if (p.previewInvoice) p.previewInvoice(d.settlement, d.paper, d.numberText);
      break;
    case PaperDocument::Kind::SplitInvoice:
      if (p.printSplit) p.printSplit(d.settlement, d.paper, row.serial, d.mark, d.splitMode);
      break;
    case PaperDocument::Kind::Deposit:
      // One receipt for each entry in the list: method and amount differ, while name, receipt
      // number and document number are shared.
      for (const PaperDocument::Deposit& dep : d.deposits) {
        printing::DepositReceiptTexts t;
        t.payMethod = dep.method;
        t.patientName = row.name;
        t.inpatientNo = d.inpatientNo;
        t.receiptNo = d.numberText;
        t.documentNo = d.documentNo;
        t.amount = dep.amount.toString();
        // The sign chooses the form: an amount of -50 is printed as a refund, 50 or 0 as a
        // deposit. The amount text is made from the same signed value.
        if (p.depositReceipt) p.depositReceipt(dep.amount < Money(), t);
      }
      return;
    case PaperDocument::Kind::Slip:
      if (cashier::HandInPrinters().printSFYDailyReport)
        cashier::HandInPrinters().printSFYDailyReport(d.slip, QStringLiteral("查询浏览"));
      return;
  }
  // Reached only by the two invoice kinds. The serial is marked as an audit copy: "A12" is passed
  // as "[稽核]A12".
  if (d.publicExpense && p.printPublicExpense) p.printPublicExpense(QStringLiteral("[稽核]") + row.serial, d.settlement);
}

// A message from the service means there is no settlement to show, and it is displayed instead.
// Only with an empty message is s.settlement used.
void TfrmZYSF_PJ0000_JH0000::ShowSettlementClick() {
  const PaperRow row = CurrentPaper();
  InvoiceSettlement s;
  try {
    s = SettlementOfInvoice(db_, row, QStringLiteral("该票据已作废,系统不再显示其详细信息!"));
  } catch (const DbError& e) {
    db_.rollback();
    ShowDbError(windowTitle(), QStringLiteral("显示结账信息失败!"), e.text());
    return;
  }
  if (!s.message.isEmpty()) {
    ShowCaptionedBox(QStringLiteral("提示"), s.message, BoxInfo);
    return;
  }
  QWidget* form = CreateRegisteredForm(kSettlementForm);
  if (!form) return;
  // The method is found by name at run time, so the compiler will not notice if ShowJZXX is
  // renamed or takes another type. It must be a slot or invokable with a qint64. On the same
  // thread it runs at once, so the form is loaded before it is shown.
  QMetaObject::invokeMethod(form, "ShowJZXX", Q_ARG(qint64, s.settlement));
  ShowBeside(this, form);
}

// Follows the same steps as ShowSettlementClick, but passes its own wording for a voided paper and
// gives the settlement to the bill printer. Serves both the button and the menu item.
void TfrmZYSF_PJ0000_JH0000::BtnBillClick() {
  const PaperRow row = CurrentPaper();
  InvoiceSettlement s;
  try {
    s = SettlementOfInvoice(db_, row, QStringLiteral("该票据已作废,系统不再显示其清单明细!"));
  } catch (const DbError& e) {
    db_.rollback();
    ShowDbError(windowTitle(), QStringLiteral("显示清单明细失败!"), e.text());
    return;
  }
  if (!s.message.isEmpty()) {
    ShowCaptionedBox(QStringLiteral("提示"), s.message, BoxInfo);
    return;
  }
  if (AuditPaperPrinters().billDetail) AuditPaperPrinters().billDetail(s.settlement);
}

// Handles both directions, marking and taking the mark back. An empty refusal means it was done;
// otherwise the text says why not, and the list stays as it is.
void TfrmZYSF_PJ0000_JH0000::AuditClick(bool audited) {
  const PaperRow row = CurrentPaper();
  QString refusal;
  try {
    refusal = MarkSlipAudited(db_, row, audited, Session().OperatorId);
  } catch (const DbError& e) {
    db_.rollback();
    ShowDbError(windowTitle(), audited ? QStringLiteral("审核失败!") : QStringLiteral("取消审核失败!"), e.text());
    return;
  }
  if (!refusal.isEmpty()) {
    ShowCaptionedBox(QStringLiteral("提示"), refusal, BoxInfo);
    return;
  }
  // The list is read again, not patched, so marks and colours come from the database. The
  // selection moves back to the first row if there are rows.
  BtnQueryClick();
}

void TfrmZYSF_PJ0000_JH0000::HZYLClick() {
  const PaperRow row = CurrentPaper();
  const QString failed = QStringLiteral("生成农村合作医疗数据接口文件失败!,请与管理员联系");
  HZYLTarget t;
  try {
    t = HZYLTargetOfInvoice(db_, row);
    if (!t.message.isEmpty()) {
      ShowCaptionedBox(QStringLiteral("提示"), t.message, BoxInfo);
      return;
    }
    // Kept inside the try because the writer may throw DbError as well, and that gets the same
    // message as a failed look-up.
    if (AuditPaperPrinters().writeHZYLDataFile) AuditPaperPrinters().writeHZYLDataFile(t.patient, t.stay, t.settlement);
  } catch (const DbError& e) {
    db_.rollback();
    ShowDbError(QStringLiteral("操作失败"), failed, e.text());
  }
}

// Mark "0" allows 审核 only and mark "1" allows 取消审核 only, so the action offered is the one that
// would change the row.
void TfrmZYSF_PJ0000_JH0000::PopupMenuOpening() {
  const QString mark = CurrentPaper().auditMark;
  if (mark == QLatin1String("0")) {
    N_Audit->setEnabled(true);
    N_Cancel->setEnabled(false);
  } else if (mark == QLatin1String("1")) {
    N_Audit->setEnabled(false);
    N_Cancel->setEnabled(true);
  }
}

void TfrmZYSF_PJ0000_JH0000::BtnPrintClick() {
  printing::PrintGridOnKSSRLayout(DBGridEh1, QStringLiteral("住院票据使用稽核"), QString(),
                                  QStringLiteral("制表人:") + Session().OperatorName.trimmed() + QStringLiteral("  制表时间:") +
                                      QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
}

void TfrmZYSF_PJ0000_JH0000::BtnTSDYClick() {
  // Entry 0 is "全 部" and no branch name, so the hospital's short name takes its place.
  QString title = edYYJC00->currentIndex() > 0 ? edYYJC00->currentText() : Session().HospitalShortName;
  title += edPLMC00->currentText();
  // With no branch chosen, 住院发票 and 有效 give the short name followed by "住院发票(有效)"; with 所有 the
  // brackets are left out.
  if (edPJZTMC->currentText() != QStringLiteral("所有")) title += QStringLiteral("(") + edPJZTMC->currentText() + QStringLiteral(")");
  const ReportPeriod p = PeriodInputs{edFromDate, edToDate, edFromTime, edToTime}.period();
  printing::PrintGrid(DBGridEh1, title, PeriodText(QStringLiteral("使用时间"), p),
                      ReportFooter(Session().OperatorName, QDate::currentDate()), QString(), QString(), QString());
}

// Returning true ends the event here, so the grid does not also act on the double click or the
// menu request. Other events go on to the base class.
bool TfrmZYSF_PJ0000_JH0000::eventFilter(QObject* watched, QEvent* event) {
  if (watched == DBGridEh1->viewport()) {
    if (event->type() == QEvent::MouseButtonDblClick) {
      Filter->ShowFilterDialog();
      return true;
    }
    if (event->type() == QEvent::ContextMenu) {
      // popup() returns at once, unlike exec(), so the filter does not wait for the menu to close.
      PopupMenu1->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TfrmZYSF_PJ0000_JH0000::closeEvent(QCloseEvent* event) {
  // Done while the grid and its model still exist: an accepted close leads to the form's deletion.
  Filter->ClearFilter();
  QWidget::closeEvent(event);
}

}  // namespace his::report_framework
