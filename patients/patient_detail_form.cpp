/*
 * Shows one stay of a patient on five tabs: accounts, payments, unsettled and settled charge
 * documents, and settlements with a copy of the receipt. The constructor builds the widgets and
 * ties the detail views to their lists. LoadBR then fills the header and the lists from the
 * database; it reads stayId_, which must be set before the call. From there the current row drives
 * the rest: a document row loads its lines and a settlement row rebuilds the receipt. Database
 * errors are caught where the reading happens and shown in a message, so they do not escape into
 * the signal handlers.
 */
#include "patients/patient_detail_form.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/rights/form_registry.h"
#include "core/rights/settlement_bill_call.h"
#include "core/session/data_module.h"

namespace his::patients {

namespace {

const QList<RecordListColumn> kAccountColumns = {
    {"病人姓名", "BRXM00"},       {"账户名称", "JFLBMC"},         {"总余额", "ZYE000", true},
    {"现金余额", "XJYE00", true}, {"转账余额", "ZZYE00", true},   {"允许欠费金额", "YXQFJE", true},
    {"报警金额", "BJJE00", true}, {"停用金额", "TYJE00", true},   {"医保账户余额", "YBZHYE", true},
    {"开户日期", "KHRQ00"},       {"开户时间", "KHSJ00"},         {"操作员", "CZYXM0"},
    {"停户日期", "THRQ00"},       {"停户时间", "THSJ00"},         {"本年住院次数", "YZCS00"},
    {"本年医保金额", "YZYBJE", true}, {"本次医保支付总额", "YBTCJE", true}, {"本次医保个人帐户支付总额", "YBZFJE", true}};

// JZDH00 is more than a column here: the colour rule of the payments list reads it to tell settled
// payments from open ones.
const QList<RecordListColumn> kPaymentColumns = {
    {"账户名称", "JFLBMC"}, {"标志", "JFBZMC"},       {"单据号", "DJH000"},         {"票据序号", "PJXH00"},
    {"支付方式", "ZFFSMC"}, {"交费金额", "JFJE00", true}, {"病人余额", "BRYE00", true}, {"交费日期", "JFRQ00"},
    {"交费时间", "JFSJ00"}, {"操作员", "CZYXM0"},     {"支票号", "ZPH000"},         {"支票开户银行", "ZPKHYH"},
    {"支票单位名称", "ZPDWMC"}, {"结算单号", "JZDH00"}, {"缴款单号", "JKBID0"}};

QList<RecordListColumn> DocumentColumns(bool settled) {
  QList<RecordListColumn> c = {{"住院号", "ZYH000"},         {"单据号", "DJH000"},         {"合计金额", "HJJE00", true},
                           {"现金支付", "ZFJE00", true}, {"记账金额", "JZJE00", true}, {"其它支付", "GFJE00", true},
                           {"病人余额", "BRYE00"},        {"操作员", "CZYXM0"},         {"操作日期", "CZRQ00"},
                           {"操作时间", "CZSJ00"},        {"冲销单号", "CXDJH0"},       {"冲销批准人", "CXPJR0"},
                           {"冲销原因", "CXYY00"}};
  // The two document lists differ in their first column alone: the settlement number for settled
  // documents, the account name for open ones.
  c.prepend(settled ? RecordListColumn{"结账单号", "JZDH00"} : RecordListColumn{"账户名称", "ZYZHMC"});
  return c;
}

const QList<RecordListColumn> kLineColumns = {
    {"单据号", "DJH000"},         {"名称", "XMMC00"},           {"规格", "XMGG00"},           {"单位", "XMDW00"},
    {"单价", "XMDJ00", true},     {"数量", "XMSL00"},           {"合计金额", "HJJE00", true}, {"现金支付", "ZFJE00", true},
    {"记账金额", "JZJE00", true}, {"其它支付", "GFJE00", true}, {"减免金额", "JMJE00", true}, {"减免审核人", "JMSHR0"},
    {"减免原因", "JMYY00"}};

// The records behind this list must carry more than these columns. The receipt needs JZDH00 and
// PJH000, and the bill request also reads ZYH000, XM0000, DQBQMC, RYCWH0 and ZYID00, so a query
// trimmed to the visible fields would break both.
const QList<RecordListColumn> kSettlementColumns = {
    {"结算日期", "JZRQ00"}, {"结算人", "JZYXM0"}, {"金额", "BRZJE0", true}, {"开始日期", "JZKSRQ"}, {"截止日期", "JZJSRQ"}};

// The receipt panel's item grid: three item and amount pairs a row under one
// title row; the six rows of the printed receipt, more when a settlement has
// more items.
constexpr int kItemPairs = 3;
// The grid is created with one row more for the titles, so the items start at row 1 and the
// standard size holds 6 x 3 = 18 of them.
constexpr int kReceiptRows = 6;

// Takes two grid columns, the label at col and the edit at col + 1, so neighbours in a row must be
// two apart (0, 2, 4, 6). The edit is read-only; labelOut hands back the label to a caller that
// keeps it.
QLineEdit* HeaderEdit(QWidget* parent, QGridLayout* grid, int row, int col, const char* label, const char* name,
                      QLabel** labelOut = nullptr) {
  auto* l = new QLabel(QString::fromUtf8(label), parent);
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  e->setReadOnly(true);
  grid->addWidget(l, row, col);
  grid->addWidget(e, row, col + 1);
  if (labelOut) *labelOut = l;
  return e;
}

QLabel* Named(QWidget* parent, const char* name, const QString& text = {}) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(QString::fromLatin1(name));
  return l;
}

}  // namespace

TfrmMZSF_BRXX00_ZHXX00::TfrmMZSF_BRXX00_ZHXX00(QWidget* parent) : TfrmOperateModel(parent) {
  setObjectName(QStringLiteral("frmMZSF_BRXX00_ZHXX00"));
  setWindowTitle(QStringLiteral("病人详细信息"));
  // Closing the window deletes it, so it must be created with new, and a pointer to it must not be
  // used after the close.
  setAttribute(Qt::WA_DeleteOnClose);
  // Read once when the window is built and handed to each receipt; a parameter changed later does
  // not reach a window already open.
  countSplitOnly_ = Params().ParamSFCFFP.trimmed() == QLatin1String("Y");
  auto* root = new QVBoxLayout(this);

  auto* header = new QGridLayout;
  edBRXM00 = HeaderEdit(this, header, 0, 0, "姓    名", "edBRXM00");
  edBRXB00 = HeaderEdit(this, header, 0, 2, "性别", "edBRXB00");
  edBRCSRQ = HeaderEdit(this, header, 0, 4, "出生日期", "edBRCSRQ", &Label3);
  Label3->setObjectName(QStringLiteral("Label3"));
  edMRN000 = HeaderEdit(this, header, 0, 6, "病 案 号", "edMRN000");
  edZYH000 = HeaderEdit(this, header, 1, 0, "住院号", "edZYH000");
  edBQMC00 = HeaderEdit(this, header, 1, 2, "病  区", "edBQMC00");
  edCWH000 = HeaderEdit(this, header, 1, 4, "床号", "edCWH000");
  edBRZT00 = HeaderEdit(this, header, 1, 6, "病人状态", "edBRZT00");
  edRYRQ00 = HeaderEdit(this, header, 2, 0, "入院日期", "edRYRQ00");
  edCYRQ00 = HeaderEdit(this, header, 2, 2, "出院日期", "edCYRQ00");
  BitBtn1 = new QPushButton(QStringLiteral("退出(&X)"), this);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  header->addWidget(BitBtn1, 2, 7);
  root->addLayout(header);

  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  root->addWidget(PageControl1, 1);
  const auto tab = [this](const char* name, const char* caption) {
    auto* page = new QWidget(PageControl1);
    page->setObjectName(QString::fromLatin1(name));
    PageControl1->addTab(page, QString::fromUtf8(caption));
    return page;
  };

  // 1: accounts.
  auto* t1 = tab("TabSheet1", "病人账户信息(&Z) ");
  accounts = new RecordListModel(kAccountColumns, this);
  DBGrid1 = NewRecordGrid(t1, "DBGrid1", accounts);
  (new QVBoxLayout(t1))->addWidget(DBGrid1);

  // 2: payments, settled ones in red.
  auto* t2 = tab("TabSheet2", "病人交费信息(&G) ");
  auto* l2 = new QVBoxLayout(t2);
  auto* radios = new QHBoxLayout;
  rbShowWJS = new QRadioButton(QStringLiteral("只显示未结算的交费信息(&J)"), t2);
  rbShowWJS->setObjectName(QStringLiteral("rbShowWJS"));
  RadioButton2 = new QRadioButton(QStringLiteral("显示所有交费信息(&A)"), t2);
  RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
  rbShowWJS->setChecked(true);
  auto* red = new QLabel(QStringLiteral("红色:该交费记录已结算"), t2);
  red->setStyleSheet(QStringLiteral("color: red"));
  radios->addWidget(rbShowWJS);
  radios->addWidget(RadioButton2);
  radios->addStretch();
  radios->addWidget(red);
  l2->addLayout(radios);
  payments = new RecordListModel(kPaymentColumns, this, QStringLiteral("合计"));
  // A settlement number other than 0 means settled. A null or empty value converts to 0 and stays
  // black.
  payments->setColour([](const PickRows& rows, int row) {
    return rows.value(row, "JZDH00").toLongLong() != 0 ? QColor(Qt::red) : QColor(Qt::black);
  });
  DBGrid2 = NewRecordGrid(t2, "DBGrid2", payments);
  l2->addWidget(DBGrid2, 1);
  paymentFooter = Named(t2, "paymentFooter");
  l2->addWidget(paymentFooter);

  // 3 and 4: the documents with their lines.
  const auto documentsTab = [&](const char* name, const char* caption, bool settled, RecordListModel*& docs,
                                RecordListModel*& lines, TDBGridEh*& docGrid, TDBGridEh*& lineGrid, QLabel*& footer,
                                const char* docName, const char* lineName) {
    // Builds one documents page, with the documents and their total above and the lines of the
    // current document below. The models, grids and footer come back through the reference
    // parameters, so both tabs share this layout while keeping their own members.
    auto* page = tab(name, caption);
    auto* split = new QSplitter(Qt::Vertical, page);
    auto* top = new QWidget(split);
    auto* lt = new QVBoxLayout(top);
    lt->setContentsMargins(0, 0, 0, 0);
    docs = new RecordListModel(DocumentColumns(settled), this, QStringLiteral("合计"));
    docGrid = NewRecordGrid(top, docName, docs);
    lt->addWidget(docGrid, 1);
    footer = Named(top, settled ? "settledFooter" : "openFooter");
    lt->addWidget(footer);
    lines = new RecordListModel(kLineColumns, this);
    lineGrid = NewRecordGrid(split, lineName, lines);
    (new QVBoxLayout(page))->addWidget(split);
  };
  documentsTab("TabSheet3", "病人未结算费用信息(&F) ", false, openDocuments, openLines, DBGrid3, DBGrid4, openFooter,
               "DBGrid3", "DBGrid4");
  documentsTab("TabSheet4", "病人已结算的费用(&S) ", true, settledDocuments, settledLines, DBGrid5, DBGrid6,
               settledFooter, "DBGrid5", "DBGrid6");
  pmenu_show = new QAction(QStringLiteral("显示病人结账的信息..."), this);
  pmenu_show->setObjectName(QStringLiteral("pmenu_show"));
  // With this policy a right click offers the actions added to the grid itself, so no menu has to
  // be built or shown by hand.
  DBGrid5->setContextMenuPolicy(Qt::ActionsContextMenu);
  DBGrid5->addAction(pmenu_show);

  // 5: settlements and the receipt panel.
  auto* t5 = tab("TabSheet5", "病人结算信息(&J) ");
  auto* l5 = new QHBoxLayout(t5);
  settlements = new RecordListModel(kSettlementColumns, this);
  DBGrid7 = NewRecordGrid(t5, "DBGrid7", settlements);
  p_QDMX00 = new QAction(QStringLiteral("显示该结算对应的清单信息..."), this);
  p_QDMX00->setObjectName(QStringLiteral("p_QDMX00"));
  DBGrid7->setContextMenuPolicy(Qt::ActionsContextMenu);
  DBGrid7->addAction(p_QDMX00);
  l5->addWidget(DBGrid7, 2);
  auto* panel = new QWidget(t5);
  panel->setObjectName(QStringLiteral("Panel2"));
  auto* p = new QGridLayout(panel);
  p->addWidget(new QLabel(QStringLiteral("Varnesh省医疗机构住院收费票据"), panel), 0, 0, 1, 6, Qt::AlignHCenter);
  p->addWidget(new QLabel(QStringLiteral("注册号码 Orvinde财(99)票字第01号"), panel), 1, 0, 1, 3);
  lb_PJXH00 = Named(panel, "lb_PJXH00");
  p->addWidget(lb_PJXH00, 1, 4, 1, 2);
  int row = 2;
  const auto pair = [&](int r, int c, const char* caption, QLabel*& value, const char* name) {
    // The caption goes into column c and the value label into c + 1; the label is handed back
    // through the reference so that the receipt code can fill it later.
    p->addWidget(new QLabel(QString::fromUtf8(caption), panel), r, c);
    value = Named(panel, name);
    p->addWidget(value, r, c + 1);
  };
  pair(row, 0, "姓名", lb_XM0000, "lb_XM0000");
  pair(row, 2, "住院号", lb_ZYH000, "lb_ZYH000");
  pair(row, 4, "科别", lb_KSMC00, "lb_KSMC00");
  ++row;
  pair(row, 0, "流水号", lb_FPH000, "lb_FPH000");
  p->addWidget(new QLabel(QStringLiteral("保险号"), panel), row, 2);
  lb_CZRQ00 = Named(panel, "lb_CZRQ00");
  p->addWidget(lb_CZRQ00, row, 4, 1, 2);
  ++row;
  StringGrid = new QTableWidget(kReceiptRows + 1, 2 * kItemPairs, panel);
  StringGrid->setObjectName(QStringLiteral("StringGrid"));
  StringGrid->horizontalHeader()->hide();
  StringGrid->verticalHeader()->hide();
  StringGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  for (int c = 0; c < 2 * kItemPairs; ++c)
    StringGrid->setItem(0, c, new QTableWidgetItem(c % 2 == 0 ? QStringLiteral("项目") : QStringLiteral("金额")));
  p->addWidget(StringGrid, row++, 0, 1, 6);
  p->addWidget(new QLabel(QStringLiteral("合计人民币(大写): "), panel), row, 0);
  lb_HJDXJE = Named(panel, "lb_HJDXJE");
  p->addWidget(lb_HJDXJE, row, 1, 1, 3);
  lb_HJJE00 = Named(panel, "lb_HJJE00");
  p->addWidget(lb_HJJE00, row++, 4, 1, 2);
  p->addWidget(new QLabel(QStringLiteral("付款方式"), panel), row, 0);
  p->addWidget(new QLabel(QStringLiteral("现金：￥"), panel), row, 1);
  p->addWidget(new QLabel(QStringLiteral("转账：￥"), panel), row++, 2);
  const auto wayRow = [&](const char* caption, QLabel*& cash, const char* cashName, QLabel*& transfer,
                          const char* transferName) {
    // Works on the shared row counter: cash and transfer sit on the same line, and the counter
    // moves on only with the last of the three widgets.
    p->addWidget(new QLabel(QString::fromUtf8(caption), panel), row, 0);
    cash = Named(panel, cashName);
    transfer = Named(panel, transferName);
    p->addWidget(cash, row, 1);
    p->addWidget(transfer, row++, 2);
  };
  wayRow("预收款", lb_YSXJ00, "lb_YSXJ00", lb_ZZYSJE, "lb_ZZYSJE");
  wayRow("应退还", lb_YTXJ00, "lb_YTXJ00", lb_YTZZ00, "lb_YTZZ00");
  wayRow("应补交", lb_YBXJ00, "lb_YBXJ00", lb_YBZZ00, "lb_YBZZ00");
  pair(row++, 0, "个人账户支付：", lb_YBZHZF, "lb_YBZHZF");
  pair(row++, 0, "统筹基金支付：", lb_TJJJZF, "lb_TJJJZF");
  pair(row++, 0, "自        付：", lb_ZFJE00, "lb_ZFJE00");
  qrlbSBTCJJ = Named(panel, "qrlbSBTCJJ");
  qrlbSBZFE0 = Named(panel, "qrlbSBZFE0");
  qrlbBJZFE0 = Named(panel, "qrlbBJZFE0");
  p->addWidget(qrlbSBTCJJ, row, 0, 1, 2);
  p->addWidget(qrlbSBZFE0, row, 2, 1, 2);
  p->addWidget(qrlbBJZFE0, row++, 4, 1, 2);
  p->addWidget(new QLabel(QStringLiteral("收费员："), panel), row, 0);
  lb_SFY000 = Named(panel, "lb_SFY000");
  p->addWidget(lb_SFY000, row, 1);
  p->addWidget(new QLabel(QStringLiteral("医疗单位收费章:"), panel), row, 2);
  p->addWidget(new QLabel(QStringLiteral("(未经收费单位盖章无效)"), panel), row, 4, 1, 2);
  l5->addWidget(panel, 3);
  // The window opens on the settlements tab although it is added last.
  PageControl1->setCurrentWidget(t5);

  connect(BitBtn1, &QPushButton::clicked, this, &QWidget::close);
  // The clicked signal comes from the user's click alone. With toggled, one switch would fire for
  // both buttons and load the payments twice.
  connect(rbShowWJS, &QRadioButton::clicked, this, &TfrmMZSF_BRXX00_ZHXX00::LoadPayments);
  connect(RadioButton2, &QRadioButton::clicked, this, &TfrmMZSF_BRXX00_ZHXX00::LoadPayments);
  connect(pmenu_show, &QAction::triggered, this, &TfrmMZSF_BRXX00_ZHXX00::pmenu_showClick);
  connect(p_QDMX00, &QAction::triggered, this, &TfrmMZSF_BRXX00_ZHXX00::p_QDMX00Click);
  // The lines and the receipt follow the current row of their lists.
  const auto follow = [this](TDBGridEh* grid, auto slot) {
    // Both signals are needed. A model reset clears the current index without a currentRowChanged,
    // so without the second connection the details of the former list would stay on screen. The
    // selection model is fetched here once, so the grid must already have its model, and giving it
    // another one later would cut the first connection.
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, slot);
    connect(grid->model(), &QAbstractItemModel::modelReset, this, slot);
  };
  follow(DBGrid3, [this] { showLines(DBGrid3, openLines); });
  follow(DBGrid5, [this] { showLines(DBGrid5, settledLines); });
  follow(DBGrid7, [this] { ShowSettlementReceipt(); });
  // The settlement display belongs to the settlement desk; its item shows once it is there.
  pmenu_show->setVisible(IsFormRegistered(QStringLiteral("TfrmZYSF_SHOW00_JZXX00")));
  // Visibility is settled once, here, so the other desks must be registered before this window is
  // built. Whether the items are enabled is decided separately in LoadBR, by whether their lists
  // have rows.
  p_QDMX00->setVisible(IsSettlementBillOpenerRegistered());
  pmenu_show->setEnabled(false);
  p_QDMX00->setEnabled(false);
  // Must come after the receipt labels and the grid are created, since it uses them all; it also
  // puts the first empty cells below the title row.
  clearReceipt();
}

// A connection set on the form takes precedence; without one the shared HisDb() is used.
Database& TfrmMZSF_BRXX00_ZHXX00::database() const { return db_ ? *db_ : HisDb(); }

// Gives the index into records() for the row the user is on, translating the shown position
// through sourceRow. With no current row it falls back to the first one shown, and it returns -1
// for an empty list, which the callers must test before reading a record.
int TfrmMZSF_BRXX00_ZHXX00::currentRow(TDBGridEh* grid) const {
  auto* model = static_cast<RecordListModel*>(grid->gridModel());
  const QModelIndex i = grid->currentIndex();
  if (i.isValid()) return model->sourceRow(i.row());
  return model->shownRowCount() > 0 ? model->sourceRow(0) : -1;
}

void TfrmMZSF_BRXX00_ZHXX00::LoadBR(double patientId) {
  // The id arrives as a double and is rounded, not cut off, so a value a hair below a whole number
  // still gives that number.
  patientId_ = qRound64(patientId);
  try {
    Database& db = database();
    const DetailHeader h = ReadDetailHeader(db, stayId_);
    edZYH000->setText(h.inpatientNo);
    edBQMC00->setText(h.ward);
    edRYRQ00->setText(h.admissionDate);
    edCYRQ00->setText(h.dischargeDate);
    edCWH000->setText(h.bed);
    edBRZT00->setText(h.state);
    insuranceCategory_ = h.insuranceCategory;
    if (h.state != kStateDischarged) {
      accounts->setRecords(PatientAccounts(db, patientId_));
      // LoadPayments catches its own database errors, so a failure there does not keep the
      // documents and settlements below from loading.
      LoadPayments();
    } else {
      // For a discharged stay both lists are emptied rather than left alone, as they may still
      // hold an earlier load. LoadPayments does not run in this branch, so the footer has to be
      // refreshed here.
      accounts->setRecords({});
      payments->setRecords({});
      paymentFooter->setText(payments->footerLine());
    }
    openDocuments->setRecords(StayChargeDocuments(db, patientId_, stayId_, false));
    openFooter->setText(openDocuments->footerLine());
    settledDocuments->setRecords(StayChargeDocuments(db, patientId_, stayId_, true));
    settledFooter->setText(settledDocuments->footerLine());
    pmenu_show->setEnabled(settledDocuments->rowCount() > 0);
    settlements->setRecords(StaySettlements(db, patientId_, stayId_));
    p_QDMX00->setEnabled(settlements->rowCount() > 0);
    // Making the first row current runs the connected slots, which load the lines and the receipt.
    // Empty lists are passed over, having no row to select.
    for (TDBGridEh* g : {DBGrid3, DBGrid5, DBGrid7})
      if (g->model()->rowCount() > 0) g->selectRow(0);
  } catch (const DbError& e) {
    // An error ends the loading at that point: what was already set stays on screen, and the lists
    // after it are not touched.
    ShowDbError(QStringLiteral("病人详细信息"), QStringLiteral("读取病人信息失败!"), e.text());
  }
}

void TfrmMZSF_BRXX00_ZHXX00::LoadPayments() {
  try {
    payments->setRecords(PatientPayments(database(), patientId_, rbShowWJS->isChecked()));
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("病人详细信息"), QStringLiteral("读取交费信息失败!"), e.text());
  }
  // Runs after a failure too. A read that throws never reaches setRecords, so the footer is then
  // recomputed from the rows still in the list.
  paymentFooter->setText(payments->footerLine());
}

void TfrmMZSF_BRXX00_ZHXX00::showLines(TDBGridEh* documents, RecordListModel* lines) {
  auto* docs = static_cast<RecordListModel*>(documents->gridModel());
  const int row = currentRow(documents);
  try {
    // No current document empties the lines. Otherwise the document number is taken from the
    // record and not from the grid cell, so it does not depend on how the column is displayed.
    lines->setRecords(row < 0 ? PickRows{}
                              : ChargeDocumentLines(database(), docs->records().value(row, "DJH000").toLongLong()));
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("病人详细信息"), QStringLiteral("读取费用明细失败!"), e.text());
  }
}

// Brings the receipt back to its blank state. ShowSettlementReceipt relies on it for more than
// looks: it leaves an item in each cell below the titles, and the later item() calls would return
// null without one.
void TfrmMZSF_BRXX00_ZHXX00::clearReceipt() {
  for (QLabel* l : {lb_XM0000, lb_ZYH000, lb_KSMC00, lb_FPH000, lb_CZRQ00, lb_PJXH00, lb_SFY000, lb_HJDXJE, lb_HJJE00,
                    lb_YSXJ00, lb_YTXJ00, lb_ZZYSJE, lb_YTZZ00, lb_YBZHZF, lb_TJJJZF, lb_ZFJE00, qrlbSBTCJJ,
                    qrlbSBZFE0, qrlbBJZFE0})
    l->clear();
  // The two amounts still to be paid read "0.00" on a blank receipt, while the other values are
  // left empty.
  lb_YBXJ00->setText(QStringLiteral("0.00"));
  lb_YBZZ00->setText(QStringLiteral("0.00"));
  // Drops the extra rows a longer settlement may have added, back to the title row and six item
  // rows. The loop below starts at 1 to keep the titles, and setItem deletes the cell it replaces.
  StringGrid->setRowCount(kReceiptRows + 1);
  for (int r = 1; r < StringGrid->rowCount(); ++r)
    for (int c = 0; c < StringGrid->columnCount(); ++c) StringGrid->setItem(r, c, new QTableWidgetItem);
}

void TfrmMZSF_BRXX00_ZHXX00::ShowSettlementReceipt() {
  // Clearing first means that an empty list, a failed read and a settlement not found all leave a
  // blank receipt instead of the previous one.
  clearReceipt();
  const int row = currentRow(DBGrid7);
  if (row < 0) return;
  const PickRows& rows = settlements->records();
  SettlementReceipt r;
  try {
    r = BuildSettlementReceipt(database(), rows.value(row, "JZDH00").toLongLong(),
                               rows.value(row, "PJH000").toString().trimmed(), countSplitOnly_);
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("病人详细信息"), QStringLiteral("读取结算信息失败!"), e.text());
    return;
  }
  // The serial is shown before the found test, so it appears even when the rest of the receipt
  // stays blank.
  lb_PJXH00->setText(r.serial);
  if (!r.found) return;
  lb_XM0000->setText(r.name);
  lb_ZYH000->setText(r.inpatientNo);
  lb_KSMC00->setText(r.dept);
  lb_FPH000->setText(r.number);
  lb_CZRQ00->setText(r.date);
  lb_SFY000->setText(r.cashier);
  lb_YSXJ00->setText(r.advanceCash);
  lb_ZZYSJE->setText(r.advanceTransfer);
  lb_YTXJ00->setText(r.refundCash);
  lb_YTZZ00->setText(r.refundTransfer);
  lb_YBXJ00->setText(r.dueCash);
  lb_YBZZ00->setText(r.dueTransfer);
  lb_YBZHZF->setText(r.personalAccount);
  lb_TJJJZF->setText(r.fund);
  lb_ZFJE00->setText(r.selfPaid);
  qrlbSBTCJJ->setText(r.insurerText);
  qrlbSBZFE0->setText(r.transferText);
  qrlbBJZFE0->setText(r.otherText);
  lb_HJJE00->setText(r.total);
  lb_HJDXJE->setText(r.totalCapitals);
  // A settlement with more items than the printed receipt holds gets more rows.
  const int rowsNeeded = int((r.items.size() + kItemPairs - 1) / kItemPairs);
  if (rowsNeeded > kReceiptRows) {
    StringGrid->setRowCount(rowsNeeded + 1);
    // Rows 1 to 6 already have their cells from clearReceipt, so only the added ones are filled.
    // For 19 items the grid grows to 8 rows with the titles, and this loop runs for row 7 alone.
    for (int rr = kReceiptRows + 1; rr <= rowsNeeded; ++rr)
      for (int c = 0; c < StringGrid->columnCount(); ++c) StringGrid->setItem(rr, c, new QTableWidgetItem);
  }
  for (int i = 0; i < r.items.size(); ++i) {
    // Items run left to right, then down. For i = 4 the row is 1 + 4 / 3 = 2 and the column 2 * (4
    // % 3) = 2, so the name goes into column 2 and the amount into column 3.
    const int gridRow = 1 + i / kItemPairs, col = 2 * (i % kItemPairs);
    StringGrid->item(gridRow, col)->setText(r.items[i].first);
    StringGrid->item(gridRow, col + 1)->setText(r.items[i].second);
  }
}

void TfrmMZSF_BRXX00_ZHXX00::pmenu_showClick() {
  const int row = currentRow(DBGrid5);
  if (row < 0) return;
  QWidget* w = CreateRegisteredForm(QStringLiteral("TfrmZYSF_SHOW00_JZXX00"));
  if (!w) return;
  // The method is found by its name at run time, so the compiler does not check it: the form must
  // offer ShowJZXX as a slot or invokable method taking a qint64. The direct connection runs it at
  // once, before the window is shown.
  QMetaObject::invokeMethod(w, "ShowJZXX", Qt::DirectConnection,
                            Q_ARG(qint64, settledDocuments->records().value(row, "JZDH00").toLongLong()));
  // No pointer to the window is kept here, so it has to delete itself when the user closes it.
  w->setAttribute(Qt::WA_DeleteOnClose);
  w->show();
}

void TfrmMZSF_BRXX00_ZHXX00::p_QDMX00Click() {
  const int row = currentRow(DBGrid7);
  if (row < 0) return;
  const PickRows& rows = settlements->records();
  SettlementBillRequest request;
  // The request is filled from the settlement's own record, including the stay id, and not from
  // the header edits or stayId_. Text fields are trimmed so that padding from the database does
  // not travel on.
  request.inpatientNo = rows.value(row, "ZYH000").toString().trimmed();
  request.name = rows.value(row, "XM0000").toString().trimmed();
  request.ward = rows.value(row, "DQBQMC").toString().trimmed();
  request.bed = rows.value(row, "RYCWH0").toString().trimmed();
  request.stayId = rows.value(row, "ZYID00").toLongLong();
  request.settlementNo = rows.value(row, "JZDH00").toLongLong();
  OpenSettlementBill(request);
}

}  // namespace his::patients
