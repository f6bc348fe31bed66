/*
 * Searches the inpatient deposit payments into a grid and reprints one receipt at a time. A search
 * runs from RunSearch through LoadPayments, which gathers the fields into a PaymentSearch, keeps
 * the result in rows_, paints it and lets showFooter set the totals and the print buttons. The
 * grid's row index doubles as the index into rows_, so filtering, selection and printing all
 * depend on both keeping the same order. A reprint reloads the list first, changes the papers in
 * the database next, and sends the receipt to the printer last.
 */
#include "deposits/deposit_query_form.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "core/widgets/grid_filter.h"
#include "deposits/deposit_desk_service.h"
#include "deposits/payment_grid.h"
#include "printing/grid_report.h"
#include "printing/rp_preview_form.h"
#include "printing/deposit_receipt.h"

namespace his::deposits {

namespace {

// Pairs each heading with the row field shown under it. Positions matter: the constructor gives
// column 3, JFJE00, a numeric filter by index, so a column inserted before it must move that index
// too.
const QList<GridColumn> kColumns = {
    {"单据号", "DJH000"},   {"病案号", "MRN000"},   {"姓名", "BRXM00"},   {"交款金额", "JFJE00"}, {"交款方式", "ZFFSMC"},
    {"交款日期", "JFRQ00"}, {"交款时间", "JFSJ00"}, {"收费员", "CZYXM0"}, {"票据序号", "PJXH00"}, {"状态", "HSBZ00"},
    {"支票单位", "ZPDWMC"}, {"支票号", "ZPH000"},   {"开户银行", "ZPKHYH"}};

// A missing or null field comes back as an empty string. The trimming matters to the JFBZ00 tests,
// which compare for exactly "1" or "2" and would miss a value padded with blanks.
QString text(const QVariantMap& row, const char* field) { return row.value(QString::fromLatin1(field)).toString().trimmed(); }

// The reprint marks of both receipt layouts, set for one reprint and put back
// however the print ends.
struct ReprintMarks {
  // The flag functions return references to shared state, so the assignment reaches the receipt
  // routines directly. Both are set because this object is not told whether a deposit or a refund
  // receipt follows.
  ReprintMarks() { printing::DepositReprintFlag() = printing::RefundReprintFlag() = QStringLiteral("Y"); }
  ~ReprintMarks() { printing::DepositReprintFlag() = printing::RefundReprintFlag() = QStringLiteral("N"); }
};

}  // namespace

TfrmMZSF_MZYJJ0_Cir000::TfrmMZSF_MZYJJ0_Cir000(QWidget* parent)
    : PaymentSearchForm("TfrmMZSF_MZYJJ0_Cir000", QStringLiteral("住院病人预交金查询"), parent) {
  auto* root = new QVBoxLayout(this);
  auto* search = new QGridLayout;
  edFromDate = newDateEdit();
  edFromDate->setObjectName("edFromDate");
  edToDate = newDateEdit();
  edToDate->setObjectName("edToDate");
  edICKH00 = new QLineEdit(this);
  edICKH00->setObjectName("edICKH00");
  BitBtn1 = new QPushButton(QStringLiteral("读卡(&R)"), this);
  BitBtn1->setObjectName("BitBtn1");
  edXM0000 = new QLineEdit(this);
  edXM0000->setObjectName("edXM0000");
  edBRXB00 = new QComboBox(this);
  edBRXB00->setObjectName("edBRXB00");
  edBRXB00->addItems({QString(), QStringLiteral("男"), QStringLiteral("女")});
  edMRN000 = new QLineEdit(this);
  edMRN000->setObjectName("edMRN000");
  edTOMRN = new QLineEdit(this);
  edTOMRN->setObjectName("edTOMRN");
  edZYH000 = new QLineEdit(this);
  edZYH000->setObjectName("edZYH000");
  edFromJE = new QLineEdit(this);
  edFromJE->setObjectName("edFromJE");
  edToJE = new QLineEdit(this);
  edToJE->setObjectName("edToJE");
  edSFY000 = newCashierLookup();
  edSFY000->setObjectName("edSFY000");
  EcombBQ = new QComboBox(this);
  EcombBQ->setObjectName("EcombBQ");
  EdtCH = new QLineEdit(this);
  EdtCH->setObjectName("EdtCH");
  ckYJJSK = new QCheckBox(QStringLiteral("预交金收款单(&S)"), this);
  ckYJJSK->setObjectName("ckYJJSK");
  ckYJJTK = new QCheckBox(QStringLiteral("退款的预交金(&B)"), this);
  ckYJJTK->setObjectName("ckYJJTK");
  ckYJJZF = new QCheckBox(QStringLiteral("作废的预交金单(&F)"), this);
  ckYJJZF->setObjectName("ckYJJZF");
  // Payments and voided slips are listed from the start; refunds join the list once the cashier
  // ticks their box.
  ckYJJSK->setChecked(true);
  ckYJJZF->setChecked(true);
  edYJJPJH = new QLineEdit(this);
  edYJJPJH->setObjectName("edYJJPJH");
  edYJJPJH_TK = new QLineEdit(this);
  edYJJPJH_TK->setObjectName("edYJJPJH_TK");
  // The lambda holds col by reference, so setting it back to 0 between the groups starts the next
  // row at the left edge.
  int col = 0;
  const auto add = [&](int row, const char* label, QWidget* w) { place(search, row, col, label, w); };
  add(0, "交款日期", edFromDate);
  add(0, "至", edToDate);
  add(0, "就诊卡号", edICKH00);
  add(0, nullptr, BitBtn1);
  add(0, "姓名", edXM0000);
  add(0, "性别", edBRXB00);
  col = 0;
  add(1, "病案号", edMRN000);
  add(1, "至", edTOMRN);
  add(1, "住院号", edZYH000);
  add(1, "交款金额", edFromJE);
  add(1, "至", edToJE);
  col = 0;
  add(2, "收费员", edSFY000);
  add(2, "病区", EcombBQ);
  add(2, "床号", EdtCH);
  add(2, nullptr, ckYJJSK);
  add(2, nullptr, ckYJJTK);
  add(2, nullptr, ckYJJZF);
  root->addLayout(search);
  DBGridEh1 = NewPaymentGrid(this, "DBGridEh1", kColumns);
  grid_ = DBGridEh1;
  DbGridEhFilter1 = new TDbGridEhFilter(DBGridEh1);
  // Amounts must be compared as numbers; as text, "90" would sort above "100".
  DbGridEhFilter1->setColumnKind(3, FilterKind::Float, QStringLiteral("JFJE00"));
  connect(DBGridEh1, &QTableWidget::cellDoubleClicked, this, [this] { DbGridEhFilter1->ShowFilterDialog(); });
  // The footer, the list print and the buttons follow the rows shown.
  connect(DbGridEhFilter1, &TDbGridEhFilter::filtered, this, &TfrmMZSF_MZYJJ0_Cir000::showFooter);
  root->addWidget(DBGridEh1);
  lblFooter = new QLabel(this);
  lblFooter->setObjectName("lblFooter");
  auto* legend = new QHBoxLayout;
  auto* red = new QLabel(QStringLiteral("■:作废票据"), this);
  red->setStyleSheet("color: red");
  auto* blue = new QLabel(QStringLiteral("■:退款票据"), this);
  blue->setStyleSheet("color: blue");
  legend->addWidget(lblFooter);
  legend->addStretch();
  legend->addWidget(red);
  legend->addWidget(blue);
  root->addLayout(legend);
  auto* bottom = new QHBoxLayout;
  auto* jkButton = new QPushButton(QStringLiteral("交款单序号(&J)"), this);
  auto* tkButton = new QPushButton(QStringLiteral("退款单序号(&T)"), this);
  BitBtn2 = new QPushButton(QStringLiteral("查询(&U)"), this);
  BitBtn2->setObjectName("BitBtn2");
  btnPrintLB = new QPushButton(QStringLiteral("打印(&L)"), this);
  btnPrintLB->setObjectName("btnPrintLB");
  btnPrint = new QPushButton(QStringLiteral("补打预交金单(&P)"), this);
  btnPrint->setObjectName("btnPrint");
  BitBtn3 = new QPushButton(QStringLiteral("退出(&X)"), this);
  BitBtn3->setObjectName("BitBtn3");
  // Both print buttons stay disabled until showFooter finds at least one row on show.
  btnPrintLB->setEnabled(false);
  btnPrint->setEnabled(false);
  bottom->addWidget(jkButton);
  bottom->addWidget(edYJJPJH);
  bottom->addWidget(tkButton);
  bottom->addWidget(edYJJPJH_TK);
  bottom->addStretch();
  for (QPushButton* b : {BitBtn2, btnPrintLB, btnPrint, BitBtn3}) bottom->addWidget(b);
  root->addLayout(bottom);

  pmSort = new QMenu(QStringLiteral("排序"), this);
  pmSort->setObjectName("pmSort");
  pm_DJH = pmSort->addAction(QStringLiteral("按单据号"));
  pm_MRN = pmSort->addAction(QStringLiteral("按病案号"));
  pm_PJXH = pmSort->addAction(QStringLiteral("按票据序号"));
  pm_JKSJ = pmSort->addAction(QStringLiteral("按交款日期"));
  // The four actions share no action group, so sortBy keeps a single tick among them by hand. The
  // tick set here on pm_DJH has to agree with the initial sort_, which is QuerySort::Document.
  for (QAction* a : {pm_DJH, pm_MRN, pm_PJXH, pm_JKSJ}) a->setCheckable(true);
  pm_DJH->setChecked(true);
  DBGridEh1->setContextMenuPolicy(Qt::CustomContextMenu);
  // For a scroll area Qt reports this point in the viewport's coordinates, so it is mapped from
  // the viewport; mapping from the table would shift the menu by the size of the headers.
  connect(DBGridEh1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { pmSort->popup(DBGridEh1->viewport()->mapToGlobal(p)); });
  connect(pm_DJH, &QAction::triggered, this, [this] { sortBy(pm_DJH, QuerySort::Document); });
  connect(pm_MRN, &QAction::triggered, this, [this] { sortBy(pm_MRN, QuerySort::RecordNo); });
  connect(pm_PJXH, &QAction::triggered, this, [this] { sortBy(pm_PJXH, QuerySort::Serial); });
  connect(pm_JKSJ, &QAction::triggered, this, [this] { sortBy(pm_JKSJ, QuerySort::PayDate); });

  connect(jkButton, &QPushButton::clicked, edYJJPJH, [this] { edYJJPJH->setFocus(); });
  connect(tkButton, &QPushButton::clicked, edYJJPJH_TK, [this] { edYJJPJH_TK->setFocus(); });
  connect(BitBtn1, &QPushButton::clicked, this, &TfrmMZSF_MZYJJ0_Cir000::BitBtn1Click);
  connect(BitBtn2, &QPushButton::clicked, this, &TfrmMZSF_MZYJJ0_Cir000::BitBtn2Click);
  connect(BitBtn3, &QPushButton::clicked, this, &QWidget::close);
  connect(btnPrint, &QPushButton::clicked, this, &TfrmMZSF_MZYJJ0_Cir000::BtnPrintClick);
  connect(btnPrintLB, &QPushButton::clicked, this, &TfrmMZSF_MZYJJ0_Cir000::btnPrintLBClick);
  // The clicked signal comes from the user and not from setChecked, so ticking a box in code
  // starts no query.
  for (QCheckBox* c : {ckYJJSK, ckYJJTK, ckYJJZF})
    connect(c, &QCheckBox::clicked, this, &TfrmMZSF_MZYJJ0_Cir000::ckYJJSKClick);
  // This has to stay at the end of the constructor: findChildren sees just the widgets that exist
  // by now, and a field created later would miss the Enter and card-reader handling in
  // eventFilter.
  for (QWidget* w : findChildren<QWidget*>())
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QDateEdit*>(w))
      w->installEventFilter(this);
}

void TfrmMZSF_MZYJJ0_Cir000::showEvent(QShowEvent* event) {
  PaymentSearchForm::showEvent(event);
  // Spontaneous show events come from the window system, for instance when a minimised window is
  // restored. Skipping them keeps the cashier's conditions from being prepared afresh in the
  // middle of work.
  if (event->spontaneous()) return;
  prepareSearch(edICKH00, BitBtn1, nullptr, EcombBQ, QStringLiteral("<全部>"), edFromDate, edToDate);
  // The hospitals that reprint no deposit receipt here (a list of ids).
  const QStringList hidden = StoreParam("ZY_YJJCXBXSBDYYID", "").split(',', Qt::SkipEmptyParts);
  // Ids are trimmed on both sides, so a list such as "12, 15" still hides the button at hospital
  // 15. Empty parts were dropped above, so a doubled comma cannot match a desk without a hospital
  // id.
  for (const QString& id : hidden)
    if (id.trimmed() == Session().DeptHospitalId.trimmed()) btnPrint->setVisible(false);
  ShowReceiptNumbers();
}

bool TfrmMZSF_MZYJJ0_Cir000::eventFilter(QObject* watched, QEvent* event) {
  // The card reader gets the first look at every event, before Enter is treated as a move to the
  // next field.
  if (CardReaderTookKey(watched, event, edICKH00)) return true;
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // Enter in either record-number field searches at once if that field holds text; when blank
      // it falls through and moves the focus like the other fields. Returning true in both cases
      // stops the key from being handled a second time. The cast holds because both pointers
      // compared are line edits.
      if ((watched == edMRN000 || watched == edTOMRN) && !static_cast<QLineEdit*>(watched)->text().trimmed().isEmpty()) {
        RunSearch();
        return true;
      }
      focusNextChild();
      return true;
    }
  }
  return PaymentSearchForm::eventFilter(watched, event);
}

void TfrmMZSF_MZYJJ0_Cir000::BitBtn1Click() { edICKH00->setText(readCard()); }

// With ZY_PJHSC0 at "1" the numbers come from the operator's paper stock and the fields are
// locked; otherwise they start at "0" and can be typed over. ReprintReceipt takes its serial from
// these fields, so they are read again after a search or a reprint.
void TfrmMZSF_MZYJJ0_Cir000::ShowReceiptNumbers() {
  const bool fromStock = StoreParam("ZY_PJHSC0", "0") == "1";
  edYJJPJH->setReadOnly(fromStock);
  edYJJPJH_TK->setReadOnly(fromStock);
  edYJJPJH->setText(fromStock ? StockNumber(database(), 8, Session().OperatorId) : QStringLiteral("0"));
  edYJJPJH_TK->setText(fromStock ? StockNumber(database(), 4, Session().OperatorId) : QStringLiteral("0"));
}

void TfrmMZSF_MZYJJ0_Cir000::RunSearch() {
  // A search that fails says so: an empty list would read as "nothing paid".
  try {
    // The filter goes first, so that conditions set on the previous result do not hide rows of the
    // new one.
    DbGridEhFilter1->ClearFilter();
    LoadPayments();
    ShowReceiptNumbers();
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("查询病人预交金信息失败!"), e.text());
  }
}

void TfrmMZSF_MZYJJ0_Cir000::LoadPayments() {
  PaymentSearch s;
  fillSearch(s, edFromDate, edToDate, EcombBQ, EdtCH, edSFY000);
  s.deskWard = 0;
  s.name = edXM0000->text();
  s.sex = edBRXB00->currentText();
  s.cardNo = edICKH00->text();
  s.stayNo = edZYH000->text();
  s.recordFrom = edMRN000->text();
  s.recordTo = edTOMRN->text();
  s.amountFrom = edFromJE->text();
  s.amountTo = edToJE->text();
  // An empty refusal means the conditions are acceptable. Otherwise the method leaves before the
  // query, and the rows of the previous search stay in rows_ and in the grid.
  if (const QString refusal = SearchRefusal(s); !refusal.isEmpty()) {
    ShowCaptionedBox(QStringLiteral("信息框"), refusal, BoxInfo);
    return;
  }
  rows_ = LoadDepositQuery(database(), s, {ckYJJSK->isChecked(), ckYJJTK->isChecked(), ckYJJZF->isChecked()}, sort_);
  // The colours match the legend under the grid: "2" is a voided slip in red, "1" a refund in
  // blue, and any other flag is black.
  FillPaymentGrid(DBGridEh1, kColumns, rows_, [](const QVariantMap& r) {
    const QString flag = text(r, "JFBZ00");
    return flag == "2" ? QColor(Qt::red) : flag == "1" ? QColor(Qt::blue) : QColor(Qt::black);
  });
  // Runs before the test for an empty result, so that finding nothing also resets the totals and
  // disables the print buttons.
  showFooter();
  if (rows_.isEmpty()) {
    ShowCaptionedBox(QStringLiteral("信息框"), QStringLiteral("查找不到满足条件的病人预交金的信息!"), BoxInfo);
    edFromDate->setFocus();
    return;
  }
  DBGridEh1->selectRow(0);
  DBGridEh1->setFocus();
}

// VisibleRows yields grid row numbers, used directly as indexes into rows_. If the filter leaves
// rows 0 and 2 of three, the result is rows_[0] and rows_[2]. The bound check skips a grid row
// that has no record behind it.
Rows TfrmMZSF_MZYJJ0_Cir000::shownRows() const {
  Rows out;
  for (int r : VisibleRows(DBGridEh1))
    if (r < rows_.size()) out << rows_[r];
  return out;
}

void TfrmMZSF_MZYJJ0_Cir000::showFooter() {
  const Rows shown = shownRows();
  lblFooter->setText(PaymentFooter(QStringLiteral("次数:"), QStringLiteral("合计:"), shown));
  btnPrintLB->setEnabled(!shown.isEmpty());
  btnPrint->setEnabled(!shown.isEmpty());
}

void TfrmMZSF_MZYJJ0_Cir000::ckYJJSKClick() {
  LoadPayments();
  DBGridEh1->setFocus();
}

// Sorting is done by the query and not in the grid, so a new order means a new search; sort_ must
// be set before RunSearch because LoadPayments passes it on.
void TfrmMZSF_MZYJJ0_Cir000::sortBy(QAction* chosen, QuerySort sort) {
  for (QAction* a : {pm_DJH, pm_MRN, pm_PJXH, pm_JKSJ}) a->setChecked(a == chosen);
  sort_ = sort;
  RunSearch();
}

bool TfrmMZSF_MZYJJ0_Cir000::selectDocument(qint64 document) {
  for (int r = 0; r < rows_.size(); ++r)
    if (rows_[r].value("DJH000").toLongLong() == document) {
      DBGridEh1->selectRow(r);
      return true;
    }
  return false;
}

void TfrmMZSF_MZYJJ0_Cir000::BtnPrintClick() {
  try {
    ReprintReceipt();
    // Reached after a refusal as well, since ReprintReceipt then returns normally; after a
    // successful reprint it replaces the number just used.
    ShowReceiptNumbers();
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("预交金票据补打失败,请重新补打!"), e.text());
  }
}

void TfrmMZSF_MZYJJ0_Cir000::ReprintReceipt() {
  const auto before = selectedRow();
  if (!before) return;
  // The document number is kept because the reload replaces the rows and moves the selection to
  // the first one. The checks below then judge the payment as it stands now, not as it was when
  // listed. If it is no longer in the list, nothing is printed.
  const qint64 document = before->value("DJH000").toLongLong();
  LoadPayments();
  if (!selectDocument(document)) return;
  const QVariantMap row = *selectedRow();
  // Returns void, so each check can show its message and leave the method in one statement; the
  // first check that fails is the only one reported.
  const auto refuse = [this](const QString& message) {
    ShowCaptionedBox(QStringLiteral("非法操作"), message, BoxWarning);
    DBGridEh1->setFocus();
  };
  if (row.value("JFLBID").toInt() != 2)
    return refuse(QStringLiteral("您所要补打的记录不是病人的预交金记录,不能打印!"));
  if (row.value("JFCZY0").toLongLong() != Session().OperatorId)
    return refuse(QStringLiteral("补打预交金票据需要原操作员进行补打,你的身份不合法!"));
  if (row.value("PLBH00").toInt() == 3)
    return refuse(QStringLiteral("您所要补打的预交金记录是打印在住院发票上的,不是在预交金票据上,入口不对!"));
  if (text(row, "JFBZ00") == "2") return refuse(QStringLiteral("您所要补打的预交金票据已作废,系统不能再进行票据补打!"));

  // The sign of the amount decides the kind of receipt: 500.00 is a payment and takes the serial
  // in edYJJPJH, while -200.00 is a refund and takes the one in edYJJPJH_TK. Zero counts as a
  // refund.
  const bool payment = Money::fromVariant(row.value("JFJE00")) > Money();
  ReceiptReprint r;
  r.paper = row.value("PJH000").toLongLong();
  r.serial = payment ? edYJJPJH->text() : edYJJPJH_TK->text();
  r.operatorId = Session().OperatorId;
  r.operatorName = Session().OperatorName;
  r.refund = !payment;
  // The paper is exchanged in the database before anything prints, because the receipt needs the
  // serial of the new paper. On failure the message is shown and the printer is not called.
  const CorrectionResult result = ReprintDepositReceipt(database(), r);
  if (!result.ok) {
    ShowMessageDialog(QStringLiteral("操作失败"), result.message, result.detail);
    return;
  }
  printing::DepositReceiptTexts t;
  t.payMethod = text(row, "ZFFSMC");
  t.patientName = text(row, "BRXM00");
  // The record number the receipt routines find the stay's ward and bed by,
  // and the one the desk printed: a reprint prints what the receipt did.
  t.recordNo = text(row, "MRN000");
  t.amount = Money::fromVariant(row.value("JFJE00")).toString(2);
  t.transferUnit = text(row, "ZPDWMC");
  t.bank = text(row, "ZPKHYH");
  t.accountNo = text(row, "ZPH000");
  t.documentNo = text(row, "DJH000");
  // Looked up from the new paper's id rather than copied from the entry field, so the receipt
  // shows the serial that was recorded.
  t.receiptNo = PaperSerial(database(), result.newPaper);
  // The payment's own stay, whatever the search field holds.
  t.inpatientNo = text(row, "ZYH000");
  t.stayId = row.value("ZYID00").toDouble();
  ReprintMarks marks;
  if (payment)
    printing::PrintYJJReceipt(database(), t);
  else
    printing::PrintYJJRefundReceipt(database(), t);
}

void TfrmMZSF_MZYJJ0_Cir000::btnPrintLBClick() {
  // The callback fills the report form: heading texts and totals first, then the grid's contents.
  // listPreview_ is a QPointer and turns null by itself once the preview window is destroyed.
  listPreview_ = printing::PrintGridReport([this](printing::TfrmMZSF_PreviewSFRBB& form) {
    form.qrlbHJJE00_L.clear();
    form.qrlbHJJE00_V.clear();
    form.lblSFY = Session().OperatorName;
    form.lblYY = QStringLiteral("  制表时间:") + QDate::currentDate().toString("yyyy-MM-dd");
    // A filtered grid's footer counts and sums the rows it shows.
    const Rows shown = shownRows();
    form.qrlbHJ = QStringLiteral("次数:  ") + QString::number(shown.size()) + QStringLiteral("     合计:   ") +
                  PaymentSum(shown).toString(2) + QStringLiteral("元");
    printing::BuildQuickRepFromGridEh(DBGridEh1, form,
                                      Session().HospitalShortName + QStringLiteral("住院病人") +
                                          QStringLiteral("预交金信息列表"));
  });
}

}  // namespace his::deposits
